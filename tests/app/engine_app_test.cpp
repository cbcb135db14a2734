#include "app/app_hooks.h"
#include "app/camera.h"
#include "app/deferred_particle_pass.h"
#include "app/haze_effect.h"
#include "app/engine_app.h"
#include "app/game_clock.h"
#include "app/renderer_setup.h"
#include "app/view_projector.h"
#include "baselib/cvar.h"
#include "engine/filestream.h"
#include "engine/threads.h"
#include "app/profiling_display.h"
#include "app/text_manager.h"
#include "app/utility_engine.h"
#include "baselib/command.h"
#include "engine/overlay/overlay.h"
#include "engine/profiling.h"
#include "engine/render/line_queue.h"
#include "engine/render/mesh_objects.h"
#include "engine/render/model_entity.h"
#include "particles/particle_render_gl.h"
#include "physics/physics_manager.h"
#include "tests/support/skinned_model.h"

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A headless application on a hand-stepped clock that records what the frame does.
class TestApp : public EngineApp {
 public:
  TestApp() {
    mVideoConfig.headless = true;
    mVideoConfig.width = 320;
    mVideoConfig.height = 200;
    SetClock(&clock);
  }

  bool IsPhysicsThreaded() const override { return threadedPhysics; }
  void RunPhysics(float seconds) override {
    steps.push_back(seconds);
    log.push_back("physics");
  }
  void FetchPhysicsResults() override { log.push_back("fetch"); }
  void WaitForPhysics() override { log.push_back("wait"); }

  eng::ManualClock clock{50.0};
  bool threadedPhysics = false;
  std::vector<float> steps;
  std::vector<std::string> log;
  int ticksPerFrame = 0;  // game ticks of 0.05 s that the game step runs
  bool failInput = false;
  bool nestOnce = false;
  int overlays = 0;

 protected:
  bool UpdateInput() override {
    log.push_back("input");
    return !failInput;
  }
  bool UpdateUI() override {
    log.push_back("ui");
    // A blocking operation inside the GUI's step asks for a frame of its own.
    if (nestOnce) {
      nestOnce = false;
      UpdateAndRenderOnce();
    }
    return true;
  }
  bool UpdateAudio() override {
    log.push_back("audio");
    return true;
  }
  bool UpdateGame() override {
    log.push_back("game");
    for (int i = 0; i < ticksPerFrame; ++i) AddPhysicsTime(0.05f);
    return true;
  }
  void RenderOverlay(eng::Overlay&) override {
    ++overlays;
    log.push_back("overlay");
  }
};

// Counts the contexts that render.
class CountingLoop : public eng::RenderLoop {
 public:
  void Render(eng::RenderContext&) override { ++renders; }
  int renders = 0;
};

class EngineAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("ZUN_MAX_FRAMES");
    eng::ClearEvents();
    eng::SetFrameLimit(0);
  }
  void TearDown() override { eng::ClearEvents(); }

  bool Contains(const std::vector<std::string>& log, const char* entry) {
    for (const std::string& e : log)
      if (e == entry) return true;
    return false;
  }
};

TEST_F(EngineAppTest, StartupBringsUpTheEngineSide) {
  TestApp app;
  s_appname = "Torvek Kalen";  // the window takes the application's name
  ASSERT_TRUE(app.Startup()) << app.GetLastError();
  EXPECT_TRUE(app.IsWorldActive());
  EXPECT_EQ(app.GetCoreTimerMode(), 0);
  EXPECT_EQ(gApp, &app);
  EXPECT_NE(GameClock::Get(), nullptr);
  EXPECT_NE(ViewProjector::Get(), nullptr);
  EXPECT_NE(CameraManager::Get(), nullptr);
  EXPECT_EQ(app.IsMultiCore(), eng::ProcessorCount() > 1);
  EXPECT_EQ(eng::WorkerThreads().GetThreadCount(), eng::WorkerThreadCount(eng::ProcessorCount()));
  EXPECT_EQ(app.GetWindow()->GetTitle(), "Torvek Kalen");
  float fovX = -1, fovY = -1;
  app.GetMainContext().GetFieldOfView(fovX, fovY);
  EXPECT_EQ(fovX, 0.0f);
  EXPECT_EQ(fovY, 45.0f);
  app.clock.Advance(3.0);
  EXPECT_DOUBLE_EQ(app.GetCoreTime(), 3.0);

  // The render chain exists without a drawing context too: the renderer node with the sun, the
  // depth fog and the particle pass, and the scaled image's context.
  RendererSetup* renderer = RendererSetup::Get();
  ASSERT_NE(renderer, nullptr);
  EXPECT_TRUE(renderer->IsStarted());
  ASSERT_NE(renderer->GetRendererNode(), nullptr);
  EXPECT_EQ(app.GetRendererNode(), renderer->GetRendererNode());
  EXPECT_TRUE(renderer->GetRendererNode()->HasSun());
  EXPECT_NE(renderer->GetDepthFogComponent(), nullptr);
  EXPECT_NE(renderer->GetRendererNode()->FindComponent<ParticleRenderPass>(), nullptr);
  EXPECT_TRUE(app.GetContexts().Contains(renderer->GetUpscaleContext()));
  // The frame's sun step lights the sun with the intensity factor and a lightning flash.
  app.SetLightningIntensity(1.0f);
  ASSERT_TRUE(app.Run());
  EXPECT_FLOAT_EQ(renderer->GetRendererNode()->GetSunIntensity(), 2.0f);

  app.Shutdown();
  EXPECT_EQ(RendererSetup::Get(), nullptr);
  EXPECT_EQ(app.GetRendererNode(), nullptr);
  EXPECT_EQ(app.GetContexts().GetCount(), 0);
  EXPECT_EQ(GameClock::Get(), nullptr);
  EXPECT_EQ(CameraManager::Get(), nullptr);
  EXPECT_FALSE(app.IsInitialized());
  EXPECT_EQ(eng::WorkerThreads().GetThreadCount(), 0);
}

TEST_F(EngineAppTest, EngineFilesComeThroughTheProgramsFileSystem) {
  TestApp app;
  ASSERT_TRUE(app.Startup());
  eng::FileStreamManager* files = eng::GetFileStreamManager();
  ASSERT_NE(files, nullptr);
  EXPECT_STREQ(files->GetName(), "VVFileManager");
  EXPECT_STREQ(files->GetDataDirectory(0), "../media/vbase/");
  EXPECT_STREQ(files->GetDataDirectory(1), "../media/");
  EXPECT_EQ(files->GetDataDirectory(2), nullptr);
  app.Shutdown();
  EXPECT_EQ(eng::GetFileStreamManager(), nullptr);
}

TEST_F(EngineAppTest, ShutdownAfterAFailedStartupTouchesNothingAbsent) {
  TestApp app;
  eng::VideoConfig config;
  config.headless = true;
  ASSERT_TRUE(app.InitEngine(config));  // running already: Startup cannot start it again
  EXPECT_FALSE(app.Startup());
  EXPECT_EQ(GameClock::Get(), nullptr);
  app.Shutdown();
  EXPECT_FALSE(app.IsInitialized());
}

TEST_F(EngineAppTest, HeadlessLoopRunsTheFrameLimitAndStops) {
  setenv("ZUN_MAX_FRAMES", "12", 1);
  TestApp app;
  ASSERT_TRUE(app.Startup());
  int frames = 1;
  while (app.Run()) ++frames;
  EXPECT_EQ(frames, 12);
  EXPECT_TRUE(app.WantsToQuit());
  app.Shutdown();
}

TEST_F(EngineAppTest, FrameTimesComeFromTheCoreTimer) {
  TestApp app;
  ASSERT_TRUE(app.Startup());
  app.Run();
  EXPECT_FLOAT_EQ(app.GetTiming().GetFrameTime(), 0.0f);
  for (int i = 0; i < 30; ++i) {
    app.clock.Advance(0.1);
    app.Run();
  }
  EXPECT_NEAR(app.GetTiming().GetFrameTime(), 0.1f, 1e-5f);
  EXPECT_NEAR(app.GetTiming().GetSmoothedFrameTime(), 0.1f, 1e-5f);
  EXPECT_NEAR(app.GetTiming().GetClampedSmoothedFrameTime(), 0.05f, 1e-5f);
  EXPECT_NEAR(GetFrameTime(), 0.1f, 1e-5f);
  EXPECT_NEAR(app.GetTiming().GetCurrentTime(), 3.0f, 1e-4f);
  app.Shutdown();
}

TEST_F(EngineAppTest, PhysicsGetsTheAccumulatedTimeOncePerFrame) {
  TestApp app;
  ASSERT_TRUE(app.Startup());
  app.ticksPerFrame = 3;
  app.Run();
  ASSERT_EQ(app.steps.size(), 1u);
  EXPECT_NEAR(app.steps[0], 0.15f, 1e-6f);
  EXPECT_FLOAT_EQ(app.GetPhysicsTime(), 0.0f);
  // Unthreaded: stepped and fetched within the update, after the game step.
  std::vector<std::string> order;
  for (const std::string& e : app.log)
    if (e == "game" || e == "physics" || e == "fetch") order.push_back(e);
  EXPECT_EQ(order, (std::vector<std::string>{"game", "physics", "fetch"}));

  // A frame without ticks still hands over (nothing); the physics decides what 0 means.
  app.ticksPerFrame = 0;
  app.Run();
  ASSERT_EQ(app.steps.size(), 2u);
  EXPECT_FLOAT_EQ(app.steps[1], 0.0f);

  // Threaded: started in the update, collected after rendering.
  app.threadedPhysics = true;
  app.ticksPerFrame = 2;
  app.log.clear();
  app.Run();
  ASSERT_EQ(app.steps.size(), 3u);
  EXPECT_NEAR(app.steps[2], 0.1f, 1e-6f);
  order.clear();
  for (const std::string& e : app.log)
    if (e == "physics" || e == "fetch" || e == "overlay") order.push_back(e);
  EXPECT_EQ(order, (std::vector<std::string>{"physics", "overlay", "fetch"}));
  app.Shutdown();
}

TEST_F(EngineAppTest, InactiveWorldSkipsOneRenderAndStandsStill) {
  TestApp app;
  ASSERT_TRUE(app.Startup());
  CountingLoop sceneLoop;
  eng::RenderContext scene("scene");
  scene.SetRenderLoop(&sceneLoop);
  eng::RendererNode node;
  node.GetContexts().Add(&scene);
  app.SetRendererNode(&node);
  app.threadedPhysics = true;
  app.ticksPerFrame = 1;

  EXPECT_TRUE(app.Run());
  EXPECT_EQ(sceneLoop.renders, 1);
  EXPECT_EQ(app.overlays, 1);

  // The menu opens: the world goes inactive and the next frame renders nothing.
  app.SyncWorldActive(false);
  EXPECT_FALSE(app.IsWorldActive());
  EXPECT_TRUE(app.IsRenderSkipped());
  app.log.clear();
  EXPECT_TRUE(app.Run());
  EXPECT_EQ(sceneLoop.renders, 1);
  EXPECT_EQ(app.overlays, 1);
  EXPECT_FALSE(app.IsRenderSkipped());
  EXPECT_TRUE(Contains(app.log, "wait"));      // a threaded step is waited for...
  EXPECT_FALSE(Contains(app.log, "physics"));  // ...but none starts while inactive
  const float pending = app.GetPhysicsTime();
  EXPECT_NEAR(pending, 0.05f, 1e-6f);

  // Inactive frames draw the GUI and overlay, not the scene; no change, no skip.
  app.SyncWorldActive(false);
  EXPECT_FALSE(app.IsRenderSkipped());
  EXPECT_TRUE(app.Run());
  EXPECT_EQ(sceneLoop.renders, 1);
  EXPECT_EQ(app.overlays, 2);

  // The menu closes: active again after one more skipped frame.
  app.SyncWorldActive(true);
  EXPECT_TRUE(app.IsRenderSkipped());
  EXPECT_TRUE(app.Run());
  EXPECT_EQ(sceneLoop.renders, 1);
  EXPECT_TRUE(app.Run());
  EXPECT_EQ(sceneLoop.renders, 2);
  app.SetRendererNode(nullptr);
  app.Shutdown();
}

// A frame the drawing hook leaves undrawn renders nothing and presents nothing, unless the views
// hook asks for the GUI's views: then the standalone contexts of the engine's list render alone,
// and the scene, the contexts that are not standalone, the overlay and the present stay out. A
// drawn frame renders all of them whatever the views hook says.
TEST_F(EngineAppTest, AnUndrawnFrameRendersTheStandaloneViewsOnlyWhenAskedTo) {
  struct Case {
    const char* name;
    bool drawn, views;
    int sceneRenders, viewRenders, otherRenders, overlays;
  };
  const Case cases[] = {
      {"drawn", true, false, 1, 1, 1, 1},
      {"drawn, views asked too", true, true, 1, 1, 1, 1},
      {"undrawn", false, false, 0, 0, 0, 0},
      {"undrawn with the views", false, true, 0, 1, 0, 0},
  };
  static bool drawn = true, views = false;
  AppHooks::Game& hooks = GetAppHooks().game;
  const AppHooks::Game saved = hooks;
  hooks.drawsFrame = [] { return drawn; };
  hooks.drawsViews = [] { return views; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    drawn = c.drawn;
    views = c.views;
    TestApp app;
    ASSERT_TRUE(app.Startup());
    CountingLoop sceneLoop, viewLoop, otherLoop, offLoop;
    eng::RenderContext scene("scene"), view("view"), other("other"), off("off view");
    scene.SetRenderLoop(&sceneLoop);
    view.SetRenderLoop(&viewLoop);
    other.SetRenderLoop(&otherLoop);
    off.SetRenderLoop(&offLoop);
    view.SetStandalone(true);
    off.SetStandalone(true);
    off.SetEnabled(false);
    eng::RendererNode node;
    node.GetContexts().Add(&scene);
    app.SetRendererNode(&node);
    app.GetContexts().Add(&view);
    app.GetContexts().Add(&other);
    app.GetContexts().Add(&off);
    const long presents = app.GetPresentCount();
    EXPECT_TRUE(app.Run());
    EXPECT_EQ(sceneLoop.renders, c.sceneRenders);
    EXPECT_EQ(viewLoop.renders, c.viewRenders);
    EXPECT_EQ(otherLoop.renders, c.otherRenders);
    EXPECT_EQ(offLoop.renders, 0);
    EXPECT_EQ(app.overlays, c.overlays);
    EXPECT_EQ(app.GetPresentCount() - presents, c.drawn ? 1 : 0);
    EXPECT_EQ(app.GetCurrentContext(), nullptr);
    app.GetContexts().Remove(&view);
    app.GetContexts().Remove(&other);
    app.GetContexts().Remove(&off);
    app.SetRendererNode(nullptr);
    app.Shutdown();
  }
  hooks = saved;
}

TEST_F(EngineAppTest, AFailedStepEndsTheProgramAfterTheFrame) {
  TestApp app;
  ASSERT_TRUE(app.Startup());
  app.failInput = true;
  EXPECT_FALSE(app.Run());
  EXPECT_TRUE(Contains(app.log, "input"));
  EXPECT_FALSE(Contains(app.log, "ui"));
  EXPECT_FALSE(Contains(app.log, "game"));
  EXPECT_TRUE(Contains(app.log, "overlay"));  // the frame still completes
  app.Shutdown();
}

TEST_F(EngineAppTest, AQuitMessageSkipsTheChain) {
  TestApp app;
  ASSERT_TRUE(app.Startup());
  eng::PostEvent(eng::Event::Of(eng::EventType::Quit));
  EXPECT_FALSE(app.Run());
  EXPECT_FALSE(Contains(app.log, "input"));
  EXPECT_FALSE(Contains(app.log, "game"));
  app.Shutdown();
}

TEST_F(EngineAppTest, OverlayOnlyFrameSkipsTheNextRender) {
  TestApp app;
  ASSERT_TRUE(app.Startup());
  app.clock.Advance(1.0);
  app.RenderOverlayOnly();
  EXPECT_EQ(app.overlays, 1);
  EXPECT_TRUE(app.IsRenderSkipped());
  EXPECT_TRUE(Contains(app.log, "audio"));
  EXPECT_FALSE(Contains(app.log, "game"));
  EXPECT_TRUE(app.Run());
  EXPECT_EQ(app.overlays, 1);
  // A quit request during a long operation is kept.
  eng::PostEvent(eng::Event::Of(eng::EventType::Quit));
  app.RenderOverlayOnly();
  EXPECT_TRUE(app.WantsToQuit());
  app.Shutdown();
}

// With a fixed frame step the application's clock starts at the same time in every run, however
// long the program ran before its start-up, and moves by the step a frame: what reads the clock's
// count (the particles' seed, the selection rings' turn) repeats from run to run on a busy
// machine too.
TEST_F(EngineAppTest, AFixedFrameStepStartsTheClockAtTheSameTimeInEveryRun) {
  setenv("ZUN_FRAME_STEP", "0.05", 1);
  std::vector<double> starts;
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    // The second start-up comes later on the steady clock than the first.
    const double until = eng::SystemClock().Now() + 0.02;
    while (eng::SystemClock().Now() < until) {
    }
    TestApp app;
    ASSERT_TRUE(app.Startup()) << app.GetLastError();
    const double start = app.GetTimer().GetTickCount();
    starts.push_back(start);
    EXPECT_GE(start, eng::SystemClock().Now()) << "the clock went back at the start-up";
    app.Run();
    app.Run();
    EXPECT_NEAR(app.GetTimer().GetTickCount(), start + 0.1, 1e-9);
    app.Shutdown();
  }
  unsetenv("ZUN_FRAME_STEP");
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_EQ(starts[0], starts[1]);
}

TEST_F(EngineAppTest, AFrameOutsideTheLoopRunsAllButTheGameStepAndMeasuresItsOwnTime) {
  TestApp app;
  ASSERT_TRUE(app.Startup());
  app.ticksPerFrame = 2;
  app.clock.Advance(0.1);
  ASSERT_TRUE(app.Run());
  ASSERT_TRUE(Contains(app.log, "game"));
  app.log.clear();
  app.steps.clear();

  // A full-screen video begins: the frame time is 0 and the next frame measures from now, not
  // from the frame before the wait.
  app.clock.Advance(5.0);
  app.ClearFrameTime();
  EXPECT_FLOAT_EQ(app.GetTiming().GetFrameTime(), 0.0f);
  app.clock.Advance(0.04);
  app.nestOnce = true;
  app.UpdateAndRenderOnce();
  EXPECT_NEAR(app.GetTiming().GetFrameTime(), 0.04f, 1e-5f);
  // Input, GUI, audio and the drawn overlay once each (the call made inside it returned at
  // once), no game step, no physics, and the next frame of the loop draws nothing new.
  EXPECT_EQ(app.log, (std::vector<std::string>{"input", "ui", "audio", "overlay"}));
  EXPECT_TRUE(app.steps.empty());
  EXPECT_FLOAT_EQ(app.GetPhysicsTime(), 0.0f);
  EXPECT_TRUE(app.IsRenderSkipped());
  // The undrawn frames between a video's pictures measure their time too.
  app.clock.Advance(0.02);
  app.RenderOverlayOnly(false);
  EXPECT_NEAR(app.GetTiming().GetFrameTime(), 0.02f, 1e-5f);
  EXPECT_FALSE(Contains(app.log, "game"));
  app.Shutdown();
}

TEST(SunLight, LightningWhitensInProportionToItsShare) {
  SunLight light;
  light.color = {100, 200, 255, 255};
  light.intensity = 0.8f;
  const SunLight calm = MixSunLight(light, 1.25f, 0.0f);
  EXPECT_EQ(calm.color, light.color);
  EXPECT_FLOAT_EQ(calm.intensity, 1.0f);

  const SunLight flash = MixSunLight(light, 1.25f, 1.0f);  // half of the light is the flash
  EXPECT_FLOAT_EQ(flash.intensity, 2.0f);
  EXPECT_EQ(flash.color.r, 100 + 77);  // trunc(155 × 0.5)
  EXPECT_EQ(flash.color.g, 200 + 27);
  EXPECT_EQ(flash.color.b, 255);
  // A flash that makes all of the light (or more) turns the sun white, never past it.
  const SunLight all = MixSunLight(light, 0.0f, 3.0f);
  EXPECT_EQ(all.color, (eng::Color{255, 255, 255, 255}));
  const SunLight odd = MixSunLight(light, -10.0f, 0.5f);
  EXPECT_EQ(odd.color, (eng::Color{255, 255, 255, 255}));
}


// ---- the animation step -------------------------------------------------------------------------

// The height of the skinned square's corners under the entity's pose.
float SquareHeight(const eng::ModelEntity& entity, int boundJoint) {
  const std::vector<eng::Mat4>& skinning = entity.GetSkinningMatrices();
  return skinning.empty() ? -1.0f : skinning[static_cast<std::size_t>(boundJoint)].Translation().z;
}

TEST_F(EngineAppTest, TheFrameAdvancesTheAnimationsItShould) {
  // A skin of 64 joints (more than a shader's uniform array holds) whose square follows joint 60.
  constexpr int kBound = 60;
  const auto model = testsupport::SkinnedSquareModel(64, kBound, 40.0f, 100.0f);
  struct Case {
    const char* what;
    bool alwaysAnimate;
    bool inView;
    float speed;
    bool worldActive;
    float expectedRise;  // over a frame of 0.25 s
  } cases[] = {
      {"always animated, behind the camera", true, false, 1.0f, true, 25.0f},
      {"seen by the main view", false, true, 1.0f, true, 25.0f},
      {"seen, at double animation speed", false, true, 2.0f, true, 50.0f},
      {"neither always animated nor seen", false, false, 1.0f, true, 0.0f},
      {"animation speed at the threshold", true, true, 0.001f, true, 0.0f},
      {"world inactive", true, true, 1.0f, false, 0.0f},
  };
  TestApp app;
  ASSERT_TRUE(app.Startup());
  app.GetMainCamera().Set(eng::LookAtRotation({1, 0, 0}), {0, 0, 0});
  for (const Case& c : cases) {
    eng::ModelEntity entity;
    entity.SetModel(model);
    ASSERT_TRUE(entity.SetAnimation("rise"));
    entity.SetAlwaysAnimate(c.alwaysAnimate);
    entity.SetPosition({c.inView ? 500.0f : -500.0f, 0, 0});
    app.SetAnimationSpeed(c.speed);
    app.SetWorldActive(true);
    // The first frame draws: the main view sees what is in front of it.
    app.clock.Advance(0.1);
    ASSERT_TRUE(app.Run());
    app.clock.Advance(0.1);
    ASSERT_TRUE(app.Run());
    if (!c.worldActive) app.SetWorldActive(false);
    const float before = SquareHeight(entity, kBound);
    app.clock.Advance(0.25);
    ASSERT_TRUE(app.Run());
    EXPECT_NEAR(SquareHeight(entity, kBound) - before, c.expectedRise, 0.05f) << c.what;
  }
  app.SetAnimationSpeed(1.0f);
  app.Shutdown();
}

// ---- text across frames ------------------------------------------------------------------------

TEST_F(EngineAppTest, EveryFrameEndsTheFramesText) {
  TestApp app;
  ASSERT_TRUE(app.Startup());
  TextManager* text = TextManager::Get();
  ASSERT_NE(text, nullptr);
  for (const bool skipped : {true, false, true}) {
    // Text drawn during the frame (as the GUI draws it): the frame's text has begun.
    text->DrawText(0, 0, 0, u"x");
    ASSERT_FALSE(text->IsRecyclePending());
    if (skipped) app.SkipNextRender();
    ASSERT_TRUE(app.Run());
    // Shown or not, the next text starts a new frame instead of adding to this one.
    EXPECT_TRUE(text->IsRecyclePending()) << (skipped ? "skipped rendering" : "rendered frame");
  }
  app.Shutdown();
}

// ---- the passes' collections across frames -------------------------------------------------------

// What the haze and the second G-buffer were handed for a frame goes with the frame, drawn or
// skipped: a skipped render must not leave them for the next frame (the haze would draw its meshes
// twice, and the particle host may free them before then).
TEST_F(EngineAppTest, EveryFrameEndsThePassesCollections) {
  start_postdetail.SetInt(3);
  start_effectdetail.SetInt(3);
  r_second_gbuffer.SetBool(true);
  TestApp app;
  ASSERT_TRUE(app.Startup());
  RendererSetup* setup = RendererSetup::Get();
  ASSERT_NE(setup, nullptr);
  HazeEffect* haze = setup->GetHaze();
  DeferredParticlePass* pass = setup->GetParticlePass();
  ASSERT_NE(haze, nullptr);
  ASSERT_NE(pass, nullptr);
  auto buffer = std::make_shared<eng::VertexMeshBuffer>("layer");
  eng::MeshBufferObject mesh(buffer, eng::Vec3{});
  eng::ModelEntity entity;
  for (const bool skipped : {true, false, true}) {
    haze->AddMesh(&mesh);
    pass->AddEntity(&entity);
    pass->AddMesh(&mesh);
    pass->AddParticleMesh(&mesh);
    ASSERT_FALSE(pass->IsEmpty());
    if (skipped) app.SkipNextRender();
    ASSERT_TRUE(app.Run());
    const char* frame = skipped ? "skipped rendering" : "rendered frame";
    EXPECT_TRUE(haze->GetMeshes().empty()) << frame;
    EXPECT_TRUE(pass->GetEntities().empty()) << frame;
    EXPECT_TRUE(pass->GetMeshes().empty()) << frame;
    EXPECT_TRUE(pass->GetParticleMeshes().empty()) << frame;
  }
  app.Shutdown();
  start_postdetail.SetInt(0);
  start_effectdetail.SetInt(0);
}

// ---- engine hooks of the utilities ---------------------------------------------------------------

TEST_F(EngineAppTest, ThePickRayThroughTheCentreHitsWhatTheCameraLooksAt) {
  TestApp app;
  ASSERT_TRUE(app.Startup());
  InstallEngineUtilityHooks();
  PhysicsManager::CreateInstance();
  PhysicsManager* physics = PhysicsManager::GetInstance();
  ASSERT_NE(physics, nullptr);
  // The ground: the plane z = 0.
  btStaticPlaneShape plane(btVector3(0, 0, 1), 0);
  btCollisionObject ground;
  ground.setCollisionShape(&plane);
  physics->GetWorld()->addCollisionObject(&ground);
  struct Case {
    eng::Vec3 eye;
    eng::Vec3 lookAt;
  } cases[] = {
      {{-900, -650, 620}, {0, 20, 0}},
      {{0, 0, 2000}, {300, -200, 0}},
      {{500, 500, 100}, {900, 100, 0}},
  };
  for (const Case& c : cases) {
    app.GetMainCamera().Set(eng::LookAtRotation(c.lookAt - c.eye), c.eye);
    const eng::Vec3 forward = GetCameraForwardHit();
    EXPECT_NEAR((forward - c.lookAt).Length(), 0.0f, 1.0f);
    TraceHit hit;
    ASSERT_TRUE(TraceFromScreen(r_xres.GetFloat() / 2, r_yres.GetFloat() / 2, kTracePhysics, &hit, -1, nullptr));
    EXPECT_NEAR((hit.point - c.lookAt).Length(), 0.0f, 1.0f);
    // The world trace answers through the same ray cast, naming the body it hit.
    TraceHit world;
    ASSERT_TRUE(TraceFromScreen(r_xres.GetFloat() / 2, r_yres.GetFloat() / 2, kTraceWorldGeometry, &world, -1, nullptr));
    EXPECT_NEAR((world.point - c.lookAt).Length(), 0.0f, 1.0f);
    EXPECT_NE(world.hitObject, nullptr);
    // The projection of the point is the screen centre again; a point behind the camera has none.
    float x = -1, y = -1;
    ASSERT_TRUE(ProjectToScreen(c.lookAt, x, y));
    EXPECT_NEAR(x, r_xres.GetFloat() / 2, 0.5f);
    EXPECT_NEAR(y, r_yres.GetFloat() / 2, 0.5f);
    EXPECT_FALSE(ProjectToScreen(c.eye - (c.lookAt - c.eye), x, y));
    // A corner of the screen projects back where its ray meets the ground.
    eng::Vec3 corner;
    if (IntersectLineWithHeight(10.0f, r_yres.GetFloat() - 10.0f, 0.0f, corner)) {
      ASSERT_TRUE(ProjectToScreen(corner, x, y));
      EXPECT_NEAR(x, 10.0f, 0.5f);
      EXPECT_NEAR(y, r_yres.GetFloat() - 10.0f, 0.5f);
    }
  }
  // Lines of the utilities go to the engine's line renderer.
  eng::GetLineQueue().Clear();
  DrawGroundCircle({0, 0, 0}, 100.0f, 12, 255, 0, 0, 2.0f);
  EXPECT_EQ(eng::GetLineQueue().GetLines().size(), 12u);
  eng::GetLineQueue().Clear();
  physics->GetWorld()->removeCollisionObject(&ground);
  PhysicsManager::DestroyInstance();
  app.Shutdown();
}

// ---- profiling --------------------------------------------------------------------------------------

TEST_F(EngineAppTest, TheProfilingCommandsDriveTheDisplayOfTheFramesSections) {
  TestApp app;
  ASSERT_TRUE(app.Startup());
  ProfilingOverlay* display = app.GetProfilingOverlay();
  ASSERT_NE(display, nullptr);
  for (int i = 0; i < 3; ++i) {
    app.clock.Advance(0.05);
    ASSERT_TRUE(app.Run());
  }
  // The frame's steps are sections of the engine's profiling.
  for (const char* name : {"Update", "Input", "GUI", "Audio", "Game", "Render"})
    EXPECT_NE(eng::GetProfiler().Find(name), nullptr) << name;
  BLCommandRegistry* commands = BLCommandRegistry::GetInstance();
  EXPECT_FALSE(display->IsShown());
  commands->Execute("profiling");
  EXPECT_TRUE(display->IsShown());
  commands->Execute("toggleframerate");
  EXPECT_TRUE(display->IsFrameRateShown());
  const int pages = display->GetPageCount();
  commands->Execute("prevprof");
  EXPECT_EQ(display->GetPage(), pages - 1);
  commands->Execute("nextprof");
  EXPECT_EQ(display->GetPage(), 0);

  // Drawn: one cyan bar per section of the page over a dark panel.
  eng::RecordingOverlay overlay;
  overlay.Begin(640, 480);
  display->Draw(overlay);
  overlay.End();
  int bars = 0;
  for (const auto& batch : overlay.GetBatches())
    for (std::size_t v = 0; v + 5 < batch.vertices.size(); v += 6)
      if (batch.vertices[v].color == (eng::Color{0, 255, 255, 255})) ++bars;
  EXPECT_EQ(bars, std::min<int>(ProfilingOverlay::kSectionsPerPage,
                                static_cast<int>(eng::GetProfiler().GetSections().size())));
  commands->Execute("profiling");
  EXPECT_FALSE(display->IsShown());
  app.Shutdown();
}

TEST(ProfilingBars, GrowWithTheSectionsTimeUpToAFullFrame) {
  struct Case {
    double seconds;
    float length;
  } cases[] = {{0.0, 0.0f}, {1.0 / 60.0, ProfilingOverlay::kBarWidth / 2}, {1.0 / 30.0, ProfilingOverlay::kBarWidth},
               {1.0, ProfilingOverlay::kBarWidth}, {-1.0, 0.0f}};
  for (const Case& c : cases) EXPECT_NEAR(ProfilingOverlay::BarLength(c.seconds), c.length, 1e-3f) << c.seconds;
}

}  // namespace
