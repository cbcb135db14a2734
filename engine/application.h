// The engine's application framework. A program derives its application class from
// `Application`, starts the engine with `InitEngine`, calls `Run` once per frame until it returns
// false, and stops the engine with `DeInitEngine`. The base class owns the window, the main
// camera and render context, the render-context list, the entities, the engine timer and the
// engine callbacks, and offers the pieces of a frame (update loop, physics hooks, rendering of
// contexts by priority, presentation) for the program's own run step to put together.
#pragma once

#include <limits>
#include <memory>
#include <string>

#include "engine/callback.h"
#include "engine/camera.h"
#include "engine/entity.h"
#include "engine/events.h"
#include "engine/render_context.h"
#include "engine/timer.h"
#include "engine/window.h"

namespace eng {

// A renderer attached to the engine: it renders the scene through contexts of its own.
class RendererNode {
 public:
  virtual ~RendererNode() = default;
  RenderContextList& GetContexts() { return mContexts; }

 private:
  RenderContextList mContexts;
};

// The callbacks that the engine triggers during a frame.
struct EngineCallbacks {
  Callback OnUpdateSceneBegin;  // the world's update of a frame begins
  Callback OnRenderBegin;       // rendering begins (data.rendererNode: the node about to render)
  Callback OnBeforeRender;      // the update is done and rendering follows
  Callback OnRenderHook;        // data.renderHook reached while data.context renders
  Callback OnVideoChanged;      // the window's size or mode changed
};

inline constexpr float kLowestPriority = -std::numeric_limits<float>::infinity();
inline constexpr float kHighestPriority = std::numeric_limits<float>::infinity();
// The main context shows the frame after every scene context has rendered.
inline constexpr float kMainContextPriority = 1e9f;

class Application {
 public:
  Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;
  // Stops the engine when the program has not (without calling the derived class's hooks).
  virtual ~Application();

  // Starts the engine: opens the window (or the headless stand-in), sets up the main camera and
  // context, starts the timer, installs the quit-signal handlers and reads ZUN_MAX_FRAMES.
  // False when the engine already runs or the window cannot be opened (see GetLastError).
  virtual bool InitEngine(const VideoConfig& config);
  // Stops the engine; false when it does not run.
  virtual bool DeInitEngine();
  bool IsInitialized() const { return mInitialized; }
  const std::string& GetLastError() const { return mLastError; }

  // One frame: timer, messages, update loop, removed entities, rendering, presentation.
  // False once the program wants to quit.
  virtual bool Run();

  // The entities' pre-think and think passes.
  void RunUpdateLoop();
  virtual void RunPreThink();
  virtual void RunThink();

  // Physics stepping, for the program to drive. `RunPhysics` advances the simulation by the
  // given time; a threaded step only starts there and ends in `FetchPhysicsResults`, which
  // applies the results; `WaitForPhysics` ends a started step without applying them.
  virtual bool IsPhysicsThreaded() const { return false; }
  virtual void RunPhysics(float) {}
  virtual void FetchPhysicsResults() {}
  virtual void WaitForPhysics() {}

  // Rendering. `OnRenderScene` renders the contexts of the engine's list below 1e6, then those of
  // the renderer node, then the rest of the list.
  virtual void OnRenderScene();
  virtual void OnFinishScene() {}
  // True while the drawing device can render.
  bool IsDeviceUsable() const { return mInitialized; }
  // Renders the enabled contexts of `list` with lowest <= priority < highest in order.
  void RenderContexts(RenderContextList& list, float lowest, float highest);
  // Renders only the enabled standalone contexts of the engine's list, in order: the views a
  // frame that is otherwise left undrawn still keeps up to date.
  void RenderStandaloneContexts();
  // Makes `context` the one being rendered: its viewport is set and, when it asks for it, its
  // target cleared. Null ends the context being rendered.
  void ActivateContext(RenderContext* context);
  // Triggers OnRenderHook for the context being rendered.
  void TriggerRenderHook(std::uint32_t hook);
  RenderContext* GetCurrentContext() const { return mCurrentContext; }
  // Shows the rendered frame.
  void UpdateScreen();
  // The frames shown so far (calls of UpdateScreen with a window).
  long GetPresentCount() const { return mPresents; }
  void SetUpdateScreen(bool on) { mUpdateScreen = on; }
  bool GetUpdateScreen() const { return mUpdateScreen; }

  void Quit() { mQuit = true; }
  bool WantsToQuit() const { return mQuit; }

  // Before InitEngine: the clock of the engine timer (null: the system clock).
  void SetClock(const Clock* clock) { mTimer.SetClock(clock); }
  Timer& GetTimer() { return mTimer; }
  Window* GetWindow() const { return mWindow.get(); }
  Camera& GetMainCamera() { return mMainCamera; }
  RenderContext& GetMainContext() { return mMainContext; }
  RenderContextList& GetContexts() { return mContexts; }
  EntityManager& GetEntities() { return mEntities; }
  EngineCallbacks& GetCallbacks() { return mCallbacks; }
  // The colour the main context clears the window to each frame.
  void SetClearColor(const Color& color) { mMainContext.SetClear(true, color); }

  void SetRendererNode(RendererNode* node) { mRendererNode = node; }
  RendererNode* GetRendererNode() const { return mRendererNode; }
  // The node whose contexts are rendering right now, or null.
  void SetCurrentRendererNode(RendererNode* node) { mCurrentRendererNode = node; }
  RendererNode* GetCurrentRendererNode() const { return mCurrentRendererNode; }

  // Frames in which the world was updated.
  void AdvanceGameFrame() { ++mGameFrames; }
  long GetGameFrameCount() const { return mGameFrames; }

 protected:
  virtual void OnInitEngine() {}
  virtual void OnDeInitEngine() {}

 private:
  class WindowListener final : public EventListener {
   public:
    explicit WindowListener(Application& app) : mApp(app) {}
    void OnEvent(const Event& event) override;

   private:
    Application& mApp;
  };

  void StopEngine();

  bool mInitialized = false;
  bool mQuit = false;
  bool mUpdateScreen = true;
  std::string mLastError;
  Timer mTimer;
  std::unique_ptr<Window> mWindow;
  Camera mMainCamera;
  RenderContext mMainContext{"main"};
  RenderContextList mContexts;
  EntityManager mEntities;
  EngineCallbacks mCallbacks;
  RendererNode* mRendererNode = nullptr;
  RendererNode* mCurrentRendererNode = nullptr;
  RenderContext* mCurrentContext = nullptr;
  long mGameFrames = 0;
  long mPresents = 0;
  WindowListener mListener{*this};
};

}  // namespace eng
