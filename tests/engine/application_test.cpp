/*
 * Runs the engine without a display and checks the frame loop, the order of rendering, window
 * changes, entities and shutdown. Tests that need a running engine call InitEngine first, then
 * drive frames with Run or render directly with OnRenderScene. Events, the frame limit,
 * environment variables and the worker threads belong to the process rather than to one
 * Application, so the fixture resets the first two and the frame variable before each test. The
 * helper classes write what they observe into logs and counters that the tests compare.
 */
#include "engine/application.h"
#include "engine/threads.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

eng::VideoConfig Headless() {
  eng::VideoConfig config;
  config.headless = true;
  config.width = 640;
  config.height = 480;
  return config;
}

// Records every render hook with the context it came from.
class HookRecorder : public eng::CallbackHandler {
 public:
  void OnHandleCallback(eng::CallbackData& data) override {
    // An entry reads "context:hook", with "-" for a call that has no context.
    calls.push_back((data.context ? data.context->GetName() : std::string("-")) + ":" +
                    std::to_string(data.renderHook));
  }
  std::vector<std::string> calls;
};

class NamedLoop : public eng::RenderLoop {
 public:
  // Keeps a reference, so the log must outlive the loop. Several contexts can share one loop
  // because the name comes from the context being rendered.
  explicit NamedLoop(std::vector<std::string>& log) : mLog(log) {}
  void Render(eng::RenderContext& context) override { mLog.push_back(context.GetName()); }

 private:
  std::vector<std::string>& mLog;
};

class EngineApplication : public ::testing::Test {
 protected:
  void SetUp() override {
    // A quit event or a frame limit left by an earlier test would end the next loop too soon. A
    // limit of 0 lets the loop run on.
    eng::ClearEvents();
    eng::SetFrameLimit(0);
    unsetenv("ZUN_MAX_FRAMES");
  }
  void TearDown() override { eng::ClearEvents(); }
};

TEST_F(EngineApplication, HeadlessLoopRunsTheFrameLimitAndStops) {
  setenv("ZUN_MAX_FRAMES", "7", 1);
  eng::Application app;
  ASSERT_TRUE(app.InitEngine(Headless())) << app.GetLastError();
  ASSERT_NE(app.GetWindow(), nullptr);
  EXPECT_TRUE(app.GetWindow()->IsHeadless());
  EXPECT_EQ(app.GetMainContext().GetWidth(), 640);
  // With a limit of 7, Run returns true six times and false on the seventh frame, so the loop
  // counts 6 and the line after it adds the last one.
  int frames = 0;
  while (app.Run()) ++frames;
  ++frames;  // the last frame completes and then reports the quit
  EXPECT_EQ(frames, 7);
  EXPECT_TRUE(app.WantsToQuit());
  EXPECT_EQ(app.GetGameFrameCount(), 7);
  EXPECT_TRUE(app.DeInitEngine());
  EXPECT_FALSE(app.DeInitEngine());
  EXPECT_EQ(app.GetWindow(), nullptr);
}

TEST_F(EngineApplication, EnvironmentSelectsTheHeadlessBackEnd) {
  setenv("ZUN_HEADLESS", "1", 1);
  eng::Application app;
  eng::VideoConfig config;  // asks for a window
  ASSERT_TRUE(app.InitEngine(config)) << app.GetLastError();
  EXPECT_TRUE(app.GetWindow()->IsHeadless());
  EXPECT_FALSE(app.InitEngine(config));  // already running
  // SetUp does not clear this variable, so it is removed here to keep it from later tests.
  unsetenv("ZUN_HEADLESS");
}

TEST_F(EngineApplication, QuitSignalEndsTheLoop) {
  eng::Application app;
  ASSERT_TRUE(app.InitEngine(Headless()));
  EXPECT_TRUE(app.Run());
  // The default action of SIGTERM ends the process, so this has to come after InitEngine. raise
  // returns only after the handler has run, so the next Run already sees the request.
  std::raise(SIGTERM);
  EXPECT_FALSE(app.Run());
  app.DeInitEngine();
}

TEST_F(EngineApplication, ContextsRenderInPriorityBandsAroundTheRendererNode) {
  std::vector<std::string> log;
  NamedLoop loop(log);
  eng::RenderContext early("early"), late("late"), nodeA("nodeA"), nodeB("nodeB"), off("off");
  early.SetPriority(-100.0f);
  // Lower than nodeB's 2e9, yet late renders after nodeB. Priorities sort the node's contexts
  // among themselves, and the node's whole group runs between early and late.
  late.SetPriority(1e8f);
  nodeA.SetPriority(5.0f);
  nodeB.SetPriority(2e9f);
  off.SetPriority(0.0f);
  off.SetEnabled(false);
  // The disabled context gets the loop as well, so its absence from the log is due to SetEnabled
  // alone.
  for (eng::RenderContext* c : {&early, &late, &nodeA, &nodeB, &off}) c->SetRenderLoop(&loop);

  eng::Application app;
  ASSERT_TRUE(app.InitEngine(Headless()));
  eng::RendererNode node;
  // Contexts are added in the reverse of the expected order, here and for the application, so that
  // only sorting by priority can give the right log.
  node.GetContexts().Add(&nodeB);
  node.GetContexts().Add(&nodeA);
  app.GetContexts().Add(&late);
  app.GetContexts().Add(&early);
  app.GetContexts().Add(&off);
  app.SetRendererNode(&node);

  HookRecorder hooks;
  ASSERT_TRUE(app.GetCallbacks().OnRenderHook.Register(&hooks));
  EXPECT_FALSE(app.GetCallbacks().OnRenderHook.Register(&hooks));
  app.OnRenderScene();
  EXPECT_EQ(log, (std::vector<std::string>{"early", "nodeA", "nodeB", "late"}));
  // The main context has no render loop: it presents and draws the overlay, in that order.
  EXPECT_EQ(hooks.calls, (std::vector<std::string>{"main:" + std::to_string(eng::kRenderHookPresent),
                                                   "main:" + std::to_string(eng::kRenderHookOverlay)}));
  // A current context is set only while rendering is under way.
  EXPECT_EQ(app.GetCurrentContext(), nullptr);
  EXPECT_TRUE(app.GetCallbacks().OnRenderHook.Deregister(&hooks));
  // The node is declared after app and so is destroyed before it. Shutting down here ends the
  // engine while the node and the contexts still exist.
  app.DeInitEngine();
}

TEST_F(EngineApplication, ResizingTheWindowResizesTheMainContext) {
  struct VideoWatcher : eng::CallbackHandler {
    void OnHandleCallback(eng::CallbackData&) override { ++changes; }
    int changes = 0;
  } watcher;
  eng::Application app;
  ASSERT_TRUE(app.InitEngine(Headless()));
  app.GetCallbacks().OnVideoChanged.Register(&watcher);
  EXPECT_TRUE(app.GetWindow()->SetSize(800, 600));
  EXPECT_FALSE(app.GetWindow()->SetSize(0, 600));
  EXPECT_TRUE(app.Run());
  EXPECT_EQ(app.GetMainContext().GetWidth(), 800);
  EXPECT_EQ(app.GetMainContext().GetHeight(), 600);
  // The accepted size counts once and the refused width of 0 not at all. The switch to fullscreen
  // comes after this check.
  EXPECT_EQ(watcher.changes, 1);
  app.GetWindow()->SetTitle("Torvek Kalen");
  EXPECT_EQ(app.GetWindow()->GetTitle(), "Torvek Kalen");
  EXPECT_TRUE(app.GetWindow()->SetFullscreen(true));
  EXPECT_TRUE(app.GetWindow()->IsFullscreen());
  const std::uint8_t pixel[4] = {255, 0, 0, 255};
  EXPECT_TRUE(app.GetWindow()->SetIcon(1, 1, pixel));
  EXPECT_FALSE(app.GetWindow()->SetIcon(0, 1, pixel));
  app.DeInitEngine();
}

// Moves one unit along x per think and removes itself at 3. The pointer deinits must be set before
// the entity is removed, because DeInitFunction writes through it.
class Walker : public eng::Entity {
 public:
  void InitFunction() override { ++inits; }
  void ThinkFunction() override {
    SetPosition(GetPosition() + eng::Vec3{1, 0, 0});
    if (GetPosition().x >= 3.0f) Remove();  // removes itself while thinking
  }
  void DeInitFunction() override { ++*deinits; }
  int inits = 0;
  int* deinits = nullptr;
};

// Global so that the creator lambda can reach it without a capture. The test sets it to 0 before
// creating entities.
int gDeinits = 0;

TEST_F(EngineApplication, EntitiesAreCreatedByClassThinkAndAreFreedAfterRemoval) {
  eng::EntityClassRegistry classes;
  EXPECT_TRUE(classes.Register({"Walker_cl", "", [] {
                                  auto w = std::make_unique<Walker>();
                                  w->deinits = &gDeinits;
                                  return w;
                                }, ""}));
  // A name already taken is refused and the first creator stays in force, the one that connects
  // the counter.
  EXPECT_FALSE(classes.Register({"Walker_cl", "", [] { return std::make_unique<Walker>(); }, ""}));
  EXPECT_FALSE(classes.Register({"NoCreator", "", nullptr, ""}));
  EXPECT_TRUE(classes.Register({"FastWalker_cl", "Walker_cl", [] { return std::make_unique<Walker>(); }, ""}));
  EXPECT_TRUE(classes.IsDerivedFrom("FastWalker_cl", "Walker_cl"));
  EXPECT_FALSE(classes.IsDerivedFrom("Walker_cl", "FastWalker_cl"));
  EXPECT_TRUE(classes.IsRegistered("Walker_cl"));
  // Class names are case-sensitive.
  EXPECT_FALSE(classes.IsRegistered("walker_cl"));

  gDeinits = 0;
  eng::EntityManager entities(classes);
  EXPECT_EQ(entities.CreateEntity("Unknown", {}), nullptr);
  auto* walker = static_cast<Walker*>(entities.CreateEntity("Walker_cl", {0, 0, 0}, {90, 0, 0}));
  ASSERT_NE(walker, nullptr);
  EXPECT_EQ(walker->inits, 1);
  EXPECT_EQ(walker->GetClass()->name, "Walker_cl");
  // A first angle of 90 degrees turns the x axis (1, 0, 0) onto (0, 1, 0), which is column 0 of
  // the matrix.
  EXPECT_NEAR(walker->GetRotationMatrix().Column(0).y, 1.0f, 1e-6f);
  auto* idle = static_cast<Walker*>(entities.CreateEntity("Walker_cl", {0, 0, 0}));
  // Without thinking, this entity stays at x = 0 and is the one left over after the other is
  // freed.
  idle->SetThinkFunctionStatus(false);

  // The class record outlives its registration for the entities made from it.
  EXPECT_TRUE(classes.Unregister("Walker_cl"));
  EXPECT_EQ(walker->GetClass()->name, "Walker_cl");

  // After these two frames the walker is at x = 2, so there is nothing to free yet.
  for (int frame = 0; frame < 2; ++frame) {
    entities.RunThink();
    EXPECT_EQ(entities.FreeRemovedEntities(), 0);
  }
  entities.RunThink();  // reaches x = 3 and removes itself
  // Remove only marks the entity: it still counts until FreeRemovedEntities, so the object is not
  // destroyed inside its own think function. After that call the walker pointer must not be used.
  EXPECT_EQ(entities.GetCount(), 2);
  EXPECT_EQ(entities.FreeRemovedEntities(), 1);
  EXPECT_EQ(gDeinits, 1);
  ASSERT_EQ(entities.GetCount(), 1);
  EXPECT_EQ(entities.Get(0), idle);
  EXPECT_FLOAT_EQ(idle->GetPosition().x, 0.0f);
  entities.RemoveAll();
  // RemoveAll runs DeInitFunction for the remaining entity without a separate free step, so the
  // counter goes from 1 to 2.
  EXPECT_EQ(gDeinits, 2);
}

TEST_F(EngineApplication, SetRotationKeepsEulerAnglesInStep) {
  eng::Entity e;
  // Setting the matrix has to derive the angles back from it. The tolerance is wider than for the
  // matrix test, as the values pass through float trigonometry twice.
  e.SetRotationMatrix(eng::EulerToMatrix({-90, 30, 0}));
  EXPECT_NEAR(e.GetOrientation().x, -90.0f, 1e-3f);
  EXPECT_NEAR(e.GetOrientation().y, 30.0f, 1e-3f);
}

TEST_F(EngineApplication, DeInitStopsTheWorkerThreadsAndFreesEntities) {
  eng::Application app;
  ASSERT_TRUE(app.InitEngine(Headless()));
  // The pool is reached without the application, so its threads would live on past this test if
  // DeInitEngine did not stop them.
  eng::WorkerThreads().SetThreadCount(2);
  app.GetEntities().AddEntity(std::make_unique<eng::Entity>());
  EXPECT_EQ(app.GetEntities().GetCount(), 1);
  app.DeInitEngine();
  EXPECT_EQ(eng::WorkerThreads().GetThreadCount(), 0);
  // The manager and the context list are still read through app, so both must remain usable, but
  // empty, after shutdown.
  EXPECT_EQ(app.GetEntities().GetCount(), 0);
  EXPECT_EQ(app.GetContexts().GetCount(), 0);
}

}  // namespace
