#include "app/engine_app.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "app/app_cvars.h"
#include "app/app_hooks.h"
#include "app/bitmap_manager.h"
#include "app/camera.h"
#include "app/debug_text.h"
#include "app/game_clock.h"
#include "app/profiling_display.h"
#include "app/renderer_setup.h"
#include "app/shell_services.h"
#include "app/text_manager.h"
#include "app/view_projector.h"
#include "baselib/console.h"
#include "baselib/enginefiles.h"
#include "baselib/system.h"
#include "baselib/version.h"
#include "engine/filestream.h"
#include "engine/profiling.h"
#include "engine/overlay/overlay.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_object_pass.h"
#include "engine/render/messages3d.h"
#include "engine/render/model_entity.h"
#include "engine/threads.h"
#include "engine/timer.h"
#include "game/actors/screen_mask.h"
#include "particles/particle_render_gl.h"

EngineApp* gApp = nullptr;

namespace {

// Render contexts below this priority render before the renderer node, the others after it.
constexpr float kRendererNodeBand = 1e6f;

// ZUN_FRAME_STEP=seconds (tests only): every frame lasts exactly that long on the application's
// clock however long it takes, so that a run of N frames is N steps of game time on any machine
// (ZUN_MAX_FRAMES=600 with 0.1 is one minute). Anything but a positive number up to a second
// leaves the steady clock.
eng::ManualClock gFrameStepClock;
double gFrameStep = 0.0;
// Where the stepped clock starts, in every run the same whole second: what reads the clock's own
// count rather than the time gone since (the particles' seed, the turning selection rings, the
// haze's phase) then repeats from run to run. Started at the steady clock's time, as before, it
// began at however long the start-up took, which a busy machine lengthens: a windowed play drew
// its fountain from another seed in every run. Later than any start-up, so the clock never goes
// back from what the steady clock gave before.
constexpr double kFrameStepClockStart = 1000.0;

double ReadFrameStep() {
  const char* text = std::getenv("ZUN_FRAME_STEP");
  if (text == nullptr || *text == '\0') return 0.0;
  char* end = nullptr;
  const double step = std::strtod(text, &end);
  return end != nullptr && *end == '\0' && step > 0.0 && step <= 1.0 ? step : 0.0;
}

}  // namespace

EngineApp::EngineApp() {
  mVideoConfig.title = bl::kWindowTitle;
  RegisterEngineClasses();
  // The core's message pump delivers the engine's window and input events.
  BLSystem::SetMessagePump(eng::PumpMessages);
  mTiming.Reset();
}

EngineApp::~EngineApp() {
  if (gApp == this) gApp = nullptr;
  if (mFileManager && eng::GetFileStreamManager() == mFileManager.get())
    eng::SetFileStreamManager(nullptr);
}

bool EngineApp::Startup() {
  BLSystem::Init();
  mTiming.Reset();
  // Presets, resolution and the window the engine opens.
  RendererSetup::Create()->PrepareVideo(*this, mVideoConfig);
  if (!InitEngine(mVideoConfig)) {
    BLConsolePrintf("?Cannot start the engine: %s", GetLastError().c_str());
    return false;
  }
  gFrameStep = ReadFrameStep();
  if (gFrameStep > 0.0) {
    gFrameStepClock.Set(kFrameStepClockStart);
    SetClock(&gFrameStepClock);
  }
  StartCoreTimer();
  BLConsolePrintf("coretimer mode %d\n", mCoreTimerMode);

  mWindowSetup = true;
  OnWindowCreated(*GetWindow());
  mWindowSetup = false;

  if (!GetCallbacks().OnRenderHook.Register(this)) return false;
  GetCallbacks().OnVideoChanged.Register(this);

  // One processor stays with the main thread; the engine gets at most two workers.
  const int processors = eng::ProcessorCount();
  const int threads = eng::WorkerThreadCount(processors);
  eng::WorkerThreads().SetThreadCount(threads);
  BLConsolePrintf("system has %d hw threads, using %d", processors, threads);
  mMultiCore = processors > 1;

  // The engine loads its files through the program's devices, from the data tree.
  if (!mFileManager) mFileManager = std::make_unique<VVFileManager>();
  eng::SetFileStreamManager(mFileManager.get());
  eng::RemoveAllDataDirectories();
  eng::AddDataDirectory("../media/vbase");
  eng::AddDataDirectory("../media");

  SetClearColor(eng::Color{0, 0, 0, 255});
  GetMainContext().SetFieldOfView(0.0f, 45.0f);
  InitGFX(*this);

  // The render chain on the running engine, with the particle pass in it, and the shell's
  // services (the screenshot taker watches the overlay pass registered above).
  RendererSetup* renderer = RendererSetup::Create();
  if (!renderer->Startup(*this)) return false;
  if (eng::DeferredRenderer* node = renderer->GetRendererNode()) {
    auto* particles = node->Add(std::make_unique<ParticleRenderPass>());
    // The haze effect draws the haze layers when there is one, the second G-buffer the lit ones.
    particles->SetHazeLayersTaken(renderer->GetHaze() != nullptr);
    particles->SetLitLayersTaken(renderer->GetParticlePass() != nullptr);
    // The engine's 3D lines (debug drawing) over the finished picture.
    node->AddComponent(std::make_unique<eng::LinePass>());
    // The mesh-buffer objects (the scene's batched marks and icons): in the lit view, and over
    // the finished picture.
    node->AddComponent(std::make_unique<eng::MeshObjectPass>(eng::MeshObjectPass::Kind::World));
    node->AddComponent(std::make_unique<eng::MeshObjectPass>(eng::MeshObjectPass::Kind::Screen));
  }
  InitShellServices(*this);
  if (!mProfilingOverlay) mProfilingOverlay = std::make_unique<ProfilingOverlay>(eng::GetProfiler());
  SetProfilingDisplay(mProfilingOverlay.get());
  mWorldActive = true;

  // Input, audio and physics; their own start-up reports failures, the program runs on.
  const AppHooks& hooks = GetAppHooks();
  BLConsolePrintf("Init Input...");
  CallHook(hooks.input.init, false);
  AskHook(false, hooks.audio.init);  // announces itself ("Init Audio...")
  AskHook(false, hooks.physics.init);
  if (hooks.input.hardBind) hooks.input.hardBind("Keyboard0.PrintScreen", &TakeScreenshot);
  return true;
}

void EngineApp::Shutdown() {
  const AppHooks& hooks = GetAppHooks();
  GetCallbacks().OnRenderHook.Deregister(this);
  GetCallbacks().OnVideoChanged.Deregister(this);
  DeInitShellServices();
  SetProfilingDisplay(nullptr);
  // The render chain goes while the window and its drawing context still exist.
  if (RendererSetup* renderer = RendererSetup::Get()) renderer->Shutdown();
  RendererSetup::Destroy();
  DestroyGFX();
  GetContexts().RemoveAll();
  DeInitEngine();
  mWorldActive = false;
  if (mFileManager && eng::GetFileStreamManager() == mFileManager.get())
    eng::SetFileStreamManager(nullptr);
  mFileManager.reset();
  CallHook(hooks.particles.destroy);
  CallHook(hooks.physics.destroy);
  CallHook(hooks.audio.deInit);  // announces itself ("Destroy Audio...")
  BLConsolePrintf("Destroy Input...");
  CallHook(hooks.input.deInit);
  BLSystem::Shutdown();
}

void EngineApp::StartCoreTimer() {
  mCoreTimerMode = 0;
  mCoreTimerStart = GetTimer().GetTickCount();
}

double EngineApp::GetCoreTime() {
  if (mCoreTimerMode < 0) return 0.0;
  return GetTimer().GetTickCount() - mCoreTimerStart;
}

bool EngineApp::Run() {
  eng::GetProfiler().BeginFrame();
  {
    eng::ProfileScope scope("Update");
    UpdateFrame();
  }
  if (mSkipRender) {
    if (mPhysicsThreaded) WaitForPhysics();
    mSkipRender = false;
    EndFrame();
    return true;
  }
  // A frame left undrawn (a scripted play in a window draws only some) runs everything else of
  // a frame, the physics results included, so the game plays exactly as when it is drawn.
  const bool draw = AskHook(true, GetAppHooks().game.drawsFrame);
  if (draw && IsDeviceUsable()) {
    eng::ProfileScope scope("Render");
    OnRenderScene();
    if (RendererSetup* renderer = RendererSetup::Get()) renderer->FinishScene();
  } else if (!draw && IsDeviceUsable() && AskHook(false, GetAppHooks().game.drawsViews)) {
    // The GUI's views render as on a drawn frame, each into its own target; the scene's passes,
    // the overlay and the present are left out.
    eng::ProfileScope scope("Render views");
    RenderStandaloneContexts();
  }
  OnFinishScene();
  if (draw && GetUpdateScreen()) {
    eng::ProfileScope scope("Present");
    UpdateScreen();
  }
  EndFrame();
  return !WantsToQuit();
}

void EngineApp::EndFrame() {
  // Text and 3D lines that no pass showed this frame must not reach the next one.
  if (TextManager* text = TextManager::Get()) text->EndFrame();
  eng::GetLineQueue().Clear();
  eng::GetMessageQueue3D().Clear();
  // Nor the meshes handed to the haze and the second G-buffer: after a skipped render they would
  // be drawn twice, and their owners may free them before the next frame.
  if (RendererSetup* renderer = RendererSetup::Get()) renderer->ClearFrameCollections();
}

int EngineApp::AnimateEntities(float seconds) {
  // What the main view saw when it was last drawn decides who animates.
  const RendererSetup* renderer = RendererSetup::Get();
  const eng::DeferredRenderer* node = renderer != nullptr ? renderer->GetRendererNode() : nullptr;
  return eng::AdvanceAnimations(eng::GetRenderWorld(), node != nullptr ? node->GetReferenceCollector() : nullptr,
                                seconds);
}

void EngineApp::UpdateFrame() {
  std::this_thread::sleep_for(std::chrono::milliseconds(1));

  if (&GetTimer().GetClock() == &gFrameStepClock) gFrameStepClock.Advance(gFrameStep);
  mTiming.Update(GetCoreTime());
  OnFrameTimed();
  // Lines that worker threads printed since the last frame reach the console and the log.
  BLConsoleFlushPending();
  mPhysicsThreaded = IsPhysicsThreaded();

  GetTimer().Update();
  if (GameClock* clock = GameClock::Get()) clock->Update();

  if (mWorldActive) {
    AdvanceGameFrame();
    eng::CallbackData data;
    GetCallbacks().OnUpdateSceneBegin.Trigger(data);
  }
  GetEntities().FreeRemovedEntities();

  // The update chain: each step runs only when every earlier one succeeded.
  OnBetweenSteps();
  bool ok = BLSystem::PumpMessages();
  OnBetweenSteps();
  if (ok) {
    eng::ProfileScope scope("Input");
    ok = UpdateInput();
  }
  OnBetweenSteps();
  if (ok) {
    eng::ProfileScope scope("GUI");
    ok = UpdateUI();
  }
  OnBetweenSteps();
  if (ok) {
    eng::ProfileScope scope("Audio");
    ok = UpdateAudio();
  }
  OnBetweenSteps();
  if (ok) {
    eng::ProfileScope scope("Game");
    ok = UpdateGame();
  }

  const AppHooks& hooks = GetAppHooks();
  if (mWorldActive) {
    eng::ProfileScope scope("Particles");
    CallHook(hooks.particles.update);
    OnBetweenSteps();
    if (RendererSetup* renderer = RendererSetup::Get()) renderer->UpdateSun(*this);
  }

  OnBetweenSteps();
  if (!ok || !BLSystem::IsRunning()) {
    // This frame still completes; Run then reports the quit.
    BLSystem::Quit();
    Quit();
  }

  OnBetweenSteps();
  if (mWorldActive && mAnimationSpeed > 0.001f) {
    eng::ProfileScope scope("Animation");
    AnimateEntities(mAnimationSpeed * mTiming.GetFrameTime());
  }

  OnBetweenSteps();
  if (mWorldActive) {
    eng::ProfileScope scope("Physics and entities");
    // Physics advances by exactly the game time the ticks produced since the last step.
    if (!mPhysicsThreaded) {
      RunPhysics(mPhysicsTime);
      FetchPhysicsResults();
    }
    RunUpdateLoop();
    if (mPhysicsThreaded) RunPhysics(mPhysicsTime);  // runs during rendering
    mPhysicsTime = 0.0f;
  }

  OnBetweenSteps();
  if (mWorldActive) {
    eng::CallbackData data;
    GetCallbacks().OnBeforeRender.Trigger(data);
    CallHook(hooks.particles.collectRenderObjects);
    OnPreRender();
  }
}

bool EngineApp::UpdateInput() { return AskHook(true, GetAppHooks().input.update); }

bool EngineApp::UpdateUI() { return AskHook(true, GetAppHooks().ui.update); }

bool EngineApp::UpdateAudio() { return AskHook(true, GetAppHooks().audio.update); }

bool EngineApp::IsPhysicsThreaded() const { return AskHook(false, GetAppHooks().physics.isThreaded); }

void EngineApp::RunPhysics(float seconds) { CallHook(GetAppHooks().physics.simulate, seconds); }

void EngineApp::FetchPhysicsResults() { CallHook(GetAppHooks().physics.fetchResults); }

void EngineApp::WaitForPhysics() { CallHook(GetAppHooks().physics.waitForStep); }

void EngineApp::OnFinishScene() {
  if (mPhysicsThreaded) FetchPhysicsResults();
}

void EngineApp::OnRenderScene() {
  SetCurrentRendererNode(nullptr);
  eng::CallbackData begin;
  GetCallbacks().OnRenderBegin.Trigger(begin);
  RenderContexts(GetContexts(), eng::kLowestPriority, kRendererNodeBand);
  if (mWorldActive && GetRendererNode()) {
    SetCurrentRendererNode(GetRendererNode());
    eng::CallbackData nodeBegin;
    nodeBegin.rendererNode = GetRendererNode();
    GetCallbacks().OnRenderBegin.Trigger(nodeBegin);
    RenderContexts(GetRendererNode()->GetContexts(), eng::kLowestPriority, eng::kHighestPriority);
  }
  SetCurrentRendererNode(nullptr);
  RenderContexts(GetContexts(), kRendererNodeBand, eng::kHighestPriority);
}

void EngineApp::OnHandleCallback(eng::CallbackData& data) {
  RendererSetup* renderer = RendererSetup::Get();
  if (data.sender == &GetCallbacks().OnRenderHook) {
    if (renderer != nullptr && renderer->IsStarted()) {
      renderer->OnRenderHook(data, [this] { DrawOverlay(); });
    } else if (data.renderHook == eng::kRenderHookOverlay && data.context == &GetMainContext()) {
      DrawOverlay();
    }
  } else if (data.sender == &GetCallbacks().OnVideoChanged) {
    if (renderer != nullptr) renderer->ApplyWindowStyle();
  }
}

void EngineApp::DrawOverlay() {
  DrawMessages3D();
  ProfilingOverlay* profiling = mProfilingOverlay.get();
  if (profiling) profiling->QueueText(r_xres.GetInt());
  DrawScreenOverlay(r_xres.GetInt(), r_yres.GetInt(), [this, profiling](eng::Overlay& overlay) {
    DrawScreenMasks(overlay);
    RenderOverlay(overlay);
    if (profiling) profiling->Draw(overlay);
  });
}

void EngineApp::UpdateOutsideFrame() {
  // A frame of its own: the frame time measures it, so that what the GUI animates (a video, a
  // fade) goes on at the clock's pace while the frame loop waits.
  if (&GetTimer().GetClock() == &gFrameStepClock) gFrameStepClock.Advance(gFrameStep);
  mTiming.Update(GetCoreTime());
  GetTimer().Update();
  if (GameClock* clock = GameClock::Get()) clock->Update();
  GetEntities().FreeRemovedEntities();

  const bool pumped = BLSystem::PumpMessages();
  bool ok = pumped;
  if (ok) ok = UpdateInput();
  if (ok) ok = UpdateUI();
  if (ok) ok = UpdateAudio();
  // A quit request that arrives during a long operation must not get lost.
  if (!pumped) Quit();
  RunUpdateLoop();
}

void EngineApp::RenderOverlayOnly(bool draw) {
  UpdateOutsideFrame();
  if (draw) DrawOverlayFrame();
  mSkipRender = true;
}

void EngineApp::UpdateAndRenderOnce() {
  if (mInUpdateAndRender) return;
  mInUpdateAndRender = true;
  UpdateOutsideFrame();
  if (IsDeviceUsable()) {
    OnRenderScene();
    if (RendererSetup* renderer = RendererSetup::Get()) renderer->FinishScene();
    if (GetUpdateScreen()) UpdateScreen();
  }
  EndFrame();
  mSkipRender = true;
  mInUpdateAndRender = false;
}

void EngineApp::ClearFrameTime() { mTiming.Restart(GetCoreTime()); }

void EngineApp::PresentOverlayNow() {
  if (!UpdateUI()) Quit();
  DrawOverlayFrame();
}

void EngineApp::DrawOverlayFrame() {
  if (IsDeviceUsable()) {
    SetCurrentRendererNode(nullptr);
    ActivateContext(&GetMainContext());
    RendererSetup* renderer = RendererSetup::Get();
    if (renderer != nullptr && renderer->IsStarted()) {
      renderer->DrawOverlayPass([this] { DrawOverlay(); });
    } else {
      DrawOverlay();
    }
    ActivateContext(nullptr);
    UpdateScreen();
  }
}

void EngineApp::SetWorldActive(bool active) {
  mWorldActive = active;
  mSkipRender = true;
}

void EngineApp::SyncWorldActive(bool shouldBeActive) {
  if (shouldBeActive != mWorldActive) SetWorldActive(shouldBeActive);
}

bool EngineApp::SetGamma(float gamma) {
  // The final picture's shader applies the gamma; the desktop's ramp stays as it is.
  if (RendererSetup* renderer = RendererSetup::Get()) return renderer->SetGamma(gamma);
  BLConsolePrintf("!failed to set gamma %.4f", static_cast<double>(gamma));
  return false;
}

bool EngineApp::HasFocus() const { return GetWindow() != nullptr && GetWindow()->HasFocus(); }

void EngineApp::EnumDisplayModes(std::vector<eng::DisplayMode>& modes, int minHeight) const {
  modes.clear();
  if (GetWindow()) modes = GetWindow()->EnumDisplayModes(minHeight);
}

SunLight MixSunLight(SunLight light, float intensityFactor, float lightningIntensity) {
  const float total = intensityFactor * light.intensity + lightningIntensity;
  if (lightningIntensity > 0.0f) {
    // The flash's share of the light; within 0..1 for every sensible input.
    float t = total > 0.0f ? lightningIntensity / total : 1.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    for (std::uint8_t* c : {&light.color.r, &light.color.g, &light.color.b, &light.color.a}) {
      const int whitened = *c + static_cast<int>(std::trunc((255 - *c) * t));
      *c = static_cast<std::uint8_t>(std::min(255, whitened));
    }
  }
  light.intensity = total;
  return light;
}

bool InitGFX(EngineApp& app) {
  BLConsolePrintf("Init GFX...");
  // Reachable first: the game clock starts the application's engine timer when it is made.
  gApp = &app;
  GameClock::Create();
  ViewProjector::Create();
  BitmapManager::Create();
  const AppHooks& hooks = GetAppHooks();
  CallHook(hooks.particles.create);
  TextManager::Create();
  CameraManager::Create();
  CallHook(hooks.particles.setDetail);
  return true;
}

void DestroyGFX() {
  BLConsolePrintf("Destroy GFX...");
  CameraManager::Destroy();
  ViewProjector::Destroy();
  TextManager::Destroy();
  BitmapManager::Destroy();
  GameClock::Destroy();
}
