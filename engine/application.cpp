/*
 * Takes the engine from start to stop and runs its frames. InitEngine sets up the window,
 * contexts, timer and listener; each Run then pumps messages, updates the entities, renders and
 * presents, and StopEngine undoes the setup. mInitialized guards both ends: a second start fails
 * and a second stop does nothing. While a context renders, mCurrentContext holds it, and the
 * render hooks pass it on to their callbacks.
 */
#include "engine/application.h"

#include <cerrno>
#include <cstdlib>

#include "engine/threads.h"

namespace eng {

namespace {

// ZUN_MAX_FRAMES=N stops the program after N frames (for tests); anything but a positive
// number is ignored.
void ReadFrameLimit() {
  const char* text = std::getenv("ZUN_MAX_FRAMES");
  if (!text || !*text) return;
  char* end = nullptr;
  errno = 0;
  const long frames = std::strtol(text, &end, 10);
  // "60" sets a limit, while "60x", "0" and "-5" are ignored. An out-of-range number makes strtol
  // return LONG_MAX, which would pass as positive, so errno is cleared beforehand and tested here.
  if (errno == 0 && end && *end == '\0' && frames > 0) SetFrameLimit(frames);
}

// The priority that separates the contexts rendered before the renderer node from those after.
constexpr float kRendererNodeBand = 1e6f;

}  // namespace

Application::Application() {
  mMainContext.SetPriority(kMainContextPriority);
  mMainContext.SetCamera(&mMainCamera);
  mMainContext.SetClear(true, Color{0, 0, 0, 255});
}

// The derived part is already destroyed here, so a call to OnDeInitEngine could not reach its
// override.
Application::~Application() { StopEngine(); }

bool Application::InitEngine(const VideoConfig& config) {
  if (mInitialized) {
    mLastError = "the engine already runs";
    return false;
  }
  // Comes before any registration, so a failed start leaves nothing to undo.
  mWindow = Window::Create(config, mLastError);
  if (!mWindow) return false;
  mLastError.clear();
  ReadFrameLimit();
  mMainContext.SetSize(mWindow->GetWidth(), mWindow->GetHeight());
  mContexts.Add(&mMainContext);
  mTimer.Init();
  mQuit = false;
  InstallQuitSignalHandlers();
  AddEventListener(&mListener);
  mInitialized = true;
  OnInitEngine();
  return true;
}

bool Application::DeInitEngine() {
  if (!mInitialized) return false;
  // The hook runs while the window, entities and contexts are still in place.
  OnDeInitEngine();
  StopEngine();
  return true;
}

void Application::StopEngine() {
  if (!mInitialized) return;
  WorkerThreads().SetThreadCount(0);
  mEntities.RemoveAll();
  mContexts.RemoveAll();
  mRendererNode = mCurrentRendererNode = nullptr;
  RemoveEventListener(&mListener);
  RemoveQuitSignalHandlers();
  mWindow.reset();
  mInitialized = false;
}

bool Application::Run() {
  mTimer.Update();
  // Quitting does not cut the frame short: it still updates and renders, and only the return value
  // ends the loop.
  if (!PumpMessages()) Quit();
  AdvanceGameFrame();
  CallbackData data;
  mCallbacks.OnUpdateSceneBegin.Trigger(data);
  RunUpdateLoop();
  mEntities.FreeRemovedEntities();
  CallbackData before;
  mCallbacks.OnBeforeRender.Trigger(before);
  if (IsDeviceUsable()) OnRenderScene();
  OnFinishScene();
  if (mUpdateScreen) UpdateScreen();
  return !mQuit;
}

void Application::RunUpdateLoop() {
  RunPreThink();
  RunThink();
}

void Application::RunPreThink() { mEntities.RunPreThink(); }

void Application::RunThink() { mEntities.RunThink(); }

void Application::OnRenderScene() {
  CallbackData data;
  mCallbacks.OnRenderBegin.Trigger(data);
  // The main context, at 1e9, falls in the last band and so renders after the node's contexts.
  RenderContexts(mContexts, kLowestPriority, kRendererNodeBand);
  if (mRendererNode) {
    mCurrentRendererNode = mRendererNode;
    CallbackData nodeData;
    nodeData.rendererNode = mRendererNode;
    // With a node attached, OnRenderBegin fires a second time in the frame, now carrying the node.
    mCallbacks.OnRenderBegin.Trigger(nodeData);
    RenderContexts(mRendererNode->GetContexts(), kLowestPriority, kHighestPriority);
    mCurrentRendererNode = nullptr;
  }
  RenderContexts(mContexts, kRendererNodeBand, kHighestPriority);
}

void Application::RenderContexts(RenderContextList& list, float lowest, float highest) {
  for (RenderContext* context : list.GetRange(lowest, highest)) {
    if (!context->IsEnabled()) continue;
    ActivateContext(context);
    if (RenderLoop* loop = context->GetRenderLoop()) {
      loop->Render(*context);
    } else {
      TriggerRenderHook(kRenderHookPresent);
      TriggerRenderHook(kRenderHookOverlay);
    }
    ActivateContext(nullptr);
  }
}

void Application::RenderStandaloneContexts() {
  for (RenderContext* context : mContexts.GetRange(kLowestPriority, kHighestPriority)) {
    if (!context->IsEnabled() || !context->IsStandalone()) continue;
    ActivateContext(context);
    if (RenderLoop* loop = context->GetRenderLoop()) loop->Render(*context);
    ActivateContext(nullptr);
  }
}

void Application::ActivateContext(RenderContext* context) {
  mCurrentContext = context;
  if (!context || !mWindow) return;
  // Each side falls back by itself: a 0 x 300 context in an 800 x 600 window gets an 800 x 300
  // viewport.
  const int width = context->GetWidth() > 0 ? context->GetWidth() : mWindow->GetWidth();
  const int height = context->GetHeight() > 0 ? context->GetHeight() : mWindow->GetHeight();
  mWindow->SetViewport(0, 0, width, height);
  if (context->GetClear()) mWindow->Clear(context->GetClearColor(), true);
}

void Application::TriggerRenderHook(std::uint32_t hook) {
  CallbackData data;
  data.renderHook = hook;
  data.context = mCurrentContext;
  mCallbacks.OnRenderHook.Trigger(data);
}

void Application::UpdateScreen() {
  if (!mWindow) return;
  mWindow->Present();
  ++mPresents;
}

void Application::WindowListener::OnEvent(const Event& event) {
  if (event.type != EventType::Resized) return;
  // Resized before the callback, so its handlers already read the new size.
  mApp.mMainContext.SetSize(event.width, event.height);
  CallbackData data;
  mApp.mCallbacks.OnVideoChanged.Trigger(data);
}

}  // namespace eng
