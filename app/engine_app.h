// The application object on the engine's application framework: start-up and shut-down of the
// engine side, and the per-frame run step with its timing, update chain, physics hand-over and
// rendering in priority bands.
#pragma once

#include <memory>
#include <vector>

#include "app/frame_timing.h"
#include "engine/application.h"
#include "engine/camera.h"
#include "engine/color.h"

class ProfilingOverlay;
class VVFileManager;

namespace eng {
class Overlay;
}

class EngineApp : public eng::Application, public eng::CallbackHandler {
 public:
  EngineApp();
  ~EngineApp() override;

  // Starts the core services (BLSystem), then the engine side: the renderer's choice of window
  // (RendererSetup::PrepareVideo), window and engine, core timer, callbacks, worker threads, the
  // graphics singletons (InitGFX), the render chain with the particle pass and the shell
  // services; the world becomes active; then input, audio and physics, and the screenshot key.
  // False when the engine cannot start or the render-hook callback cannot be registered.
  virtual bool Startup();
  // Stops what Startup started, whatever of it exists (the render chain while the window still
  // exists), and the core services last.
  virtual void Shutdown();

  // One frame: the update step, then rendering (unless the frame is skipped) and presentation.
  // False when the engine has been told to quit.
  bool Run() override;
  // The update step of a frame.
  virtual void UpdateFrame();
  // After rendering: collects a threaded physics step.
  void OnFinishScene() override;
  // The main list's contexts below 1e6, the renderer node's contexts (only while the world is
  // active), then the main list's contexts from 1e6 up.
  void OnRenderScene() override;
  // The render hooks go to the renderer set-up (its overlay pass draws DrawOverlay); a video
  // change applies the window style again.
  void OnHandleCallback(eng::CallbackData& data) override;

  // The physics step, through the physics hooks (app/app_hooks.h).
  bool IsPhysicsThreaded() const override;
  void RunPhysics(float seconds) override;
  void FetchPhysicsResults() override;
  void WaitForPhysics() override;

  // A reduced frame for long operations (loading screens, videos): the frame time, timers,
  // messages, input, UI and audio, the engine's update loop, and, when `draw` is set, the main
  // context with the 2D overlay only. The next Run then skips its rendering.
  void RenderOverlayOnly(bool draw = true);
  // One update and one rendered, presented frame of the whole application outside the frame
  // loop (a blocking download shows its progress so, a full-screen video its pictures): the
  // frame time, timers, messages, input, GUI and audio, the engine's update loop and the
  // rendering, without the game step. A call made while one runs returns at once. The next Run
  // then skips its rendering.
  void UpdateAndRenderOnce();
  // The last frame's duration becomes 0 and the next frame measures from now (a full-screen
  // video starts so: its first frame does not carry the time before it).
  void ClearFrameTime();
  // The GUI's update and the 2D overlay drawn and presented at once, without messages, input or
  // the engine's update loop: what a blocking operation shows (the notice during a save) while
  // it runs inside a frame.
  void PresentOverlayNow();

  // While the world is inactive the 3D world is neither updated nor rendered. A change of the
  // flag skips the rendering of the next frame.
  void SetWorldActive(bool active);
  bool IsWorldActive() const { return mWorldActive; }
  // Makes the world active exactly when it should be, touching the flag only on a change.
  void SyncWorldActive(bool shouldBeActive);
  // The next Run performs the update but renders nothing.
  void SkipNextRender() { mSkipRender = true; }
  bool IsRenderSkipped() const { return mSkipRender; }

  // Game time that the game ticks produced since the last physics step. The update step hands
  // it to the physics once per frame and clears it.
  void AddPhysicsTime(float seconds) { mPhysicsTime += seconds; }
  void SetPhysicsTime(float seconds) { mPhysicsTime = seconds; }
  float GetPhysicsTime() const { return mPhysicsTime; }

  // The core timer: seconds since it started (0 before).
  void StartCoreTimer();
  double GetCoreTime();
  int GetCoreTimerMode() const { return mCoreTimerMode; }
  const FrameTiming& GetTiming() const { return mTiming; }
  // The display that the profiling commands drive (null before Startup).
  ProfilingOverlay* GetProfilingOverlay() const { return mProfilingOverlay.get(); }

  // Multiplier of entity animation time; animations stand still at 0.001 or less.
  void SetAnimationSpeed(float speed) { mAnimationSpeed = speed; }
  float GetAnimationSpeed() const { return mAnimationSpeed; }
  // True when the machine has more than one processor (known after Startup).
  bool IsMultiCore() const { return mMultiCore; }
  // True only while Startup sets up the new window.
  bool IsWindowSetup() const { return mWindowSetup; }
  // Extra sun brightness of a lightning flash.
  void SetLightningIntensity(float intensity) { mLightningIntensity = intensity; }
  float GetLightningIntensity() const { return mLightningIntensity; }
  void SetSunIntensityFactor(float factor) { mSunIntensityFactor = factor; }
  float GetSunIntensityFactor() const { return mSunIntensityFactor; }
  float GetSunShadowDistance() const { return mSunShadowDistance; }
  void SetSunShadowDistance(float distance) { mSunShadowDistance = distance; }
  eng::Frustum& GetViewFrustum() { return mViewFrustum; }

  // Display services for the options menu and the editor. The gamma is applied by the final
  // picture's shader (RendererSetup::SetGamma), never through the desktop's gamma ramp.
  bool SetGamma(float gamma);
  bool HasFocus() const;
  void EnumDisplayModes(std::vector<eng::DisplayMode>& modes, int minHeight) const;

 protected:
  // The animation step: animated entities that animate always or that the main view saw
  // advance by `seconds`. Answers how many advanced.
  int AnimateEntities(float seconds);
  // The end of every frame, rendered or skipped.
  void EndFrame();

  // Hooks of the frame, empty here.
  virtual void OnFrameTimed() {}
  // The game step; false ends the program.
  virtual bool UpdateGame() { return true; }
  virtual void OnPreRender() {}
  // Called between all steps of the update.
  virtual void OnBetweenSteps() {}
  virtual void OnWindowCreated(eng::Window&) {}
  // Draws the application's part of the 2D overlay, after the text and the screen bitmaps.
  virtual void RenderOverlay(eng::Overlay& /*overlay*/) {}

  // The steps of the update chain after the message pump, through the input, GUI and audio
  // hooks; a false result ends the program.
  virtual bool UpdateInput();
  virtual bool UpdateUI();
  virtual bool UpdateAudio();

  // The 2D content of the overlay pass: text, screen bitmaps, then RenderOverlay.
  void DrawOverlay();
  // The main context with the 2D overlay only, presented.
  void DrawOverlayFrame();
  // The update of a frame outside the frame loop: timers, messages, input, GUI, audio and the
  // engine's update loop (a lost message pump quits).
  void UpdateOutsideFrame();

  // The window and engine that Startup asks for.
  eng::VideoConfig mVideoConfig;

 private:
  bool mSkipRender = false;
  bool mInUpdateAndRender = false;
  eng::Frustum mViewFrustum;
  float mAnimationSpeed = 1.0f;
  bool mMultiCore = false;
  bool mWorldActive = false;
  bool mWindowSetup = false;
  float mLightningIntensity = 0.0f;
  float mSunShadowDistance = 3500.0f;
  int mCoreTimerMode = -1;  // -1 not started, 0 the engine timer
  double mCoreTimerStart = 0.0;
  FrameTiming mTiming;
  float mSunIntensityFactor = 1.0f;
  float mPhysicsTime = 0.0f;
  // Read once per frame: the physics step runs as a threaded task.
  bool mPhysicsThreaded = false;
  // The engine's file access through the program's file system, while the engine runs.
  std::unique_ptr<VVFileManager> mFileManager;
  // The profiling pages of the shell's commands, drawn by the overlay.
  std::unique_ptr<ProfilingOverlay> mProfilingOverlay;
};

// The sun light of a frame: `color` and `intensity` from the time of day (white and 1.0 without
// one), scaled by the sun intensity factor, plus a lightning flash that whitens the colour in
// proportion to its share of the light.
struct SunLight {
  eng::Color color{255, 255, 255, 255};
  float intensity = 1.0f;
};
SunLight MixSunLight(SunLight light, float intensityFactor, float lightningIntensity);

// The application object, once the graphics start-up has made it reachable.
extern EngineApp* gApp;

// The graphics singletons: game clock, view projector, bitmap manager, particle manager, text
// manager and camera manager.
// InitGFX also makes the application reachable through gApp. DestroyGFX destroys what exists
// (except the particle manager, which EngineApp::Shutdown deletes later).
bool InitGFX(EngineApp& app);
void DestroyGFX();
