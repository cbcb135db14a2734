// GameCamera: the cut-scene camera controller that every mission owns (made by the mission's
// reset, deleted by EMission::DeleteCameraController). Mission scripts play scripted scenes with
// it: cut-scene mode (input blocked, speed 1, named timers and supervisor held), a camera that
// rides along with an object, cinema bars that slide in and out or close to black and fade back,
// and camera shakes.
//
// All its times are seconds of the application clock, which runs on during a pause. What it
// needs of the game (the clock, the screen, the scene camera, the HUD, the session's input
// block, the peers) goes through the installed GameCameraHost; the session installs its own.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "baselib/blstring.h"
#include "engine/math.h"

class EGenericObject;
class EMission;

// One screen overlay of the controller: a cinema bar or the black mask.
class GameCameraMask {
 public:
  virtual ~GameCameraMask() = default;
  // Corners in pixels (either order) and colour bytes.
  virtual void SetRect(int x1, int y1, int x2, int y2, int r, int g, int b, int a) = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual bool IsShown() const = 0;
};

enum class GameCameraMaskKind : int32_t { kTopBar, kBottomBar, kBlack };

// The black mask's texture, blend mode and colour (opaque black).
inline constexpr const char* kGameCameraBlackTexture = "base:/Textures/black.dds";
inline constexpr int32_t kGameCameraBlackBlendMode = 2;
inline constexpr uint32_t kGameCameraBlackColor = 0xFF000000u;

class GameCameraHost {
 public:
  virtual ~GameCameraHost() = default;

  // Seconds of the application clock.
  virtual double GetAppTime() const { return 0.0; }
  // The render size in pixels.
  virtual void GetScreenSize(float& width, float& height) const {
    width = 1024.0f;
    height = 768.0f;
  }
  // A hidden overlay of the kind (the default keeps its rectangle in memory only).
  virtual std::unique_ptr<GameCameraMask> CreateMask(GameCameraMaskKind kind);

  // --- The session ---
  virtual bool IsPaused() const { return false; }
  virtual bool IsHostingPeers() const { return false; }
  // Queues the shake event to the peers.
  virtual void SendShake(float duration, float strength) {
    (void)duration;
    (void)strength;
  }
  // Ends a running rectangle drag and hides its frame.
  virtual void EndRectangleDrag() {}
  virtual void SetInputBlocked(bool blocked) { (void)blocked; }
  // zq_gamespeed (the default reads and writes the console variable when it exists).
  virtual float GetGameSpeed() const;
  virtual void SetGameSpeed(float speed);

  // --- The in-game interface ---
  virtual void HideHud() {}
  // Shows the HUD again; `delayedReturn` is the cut-scene's delayed-return flag.
  virtual void ShowHud(bool delayedReturn) { (void)delayedReturn; }
  // The hold flag of the HUD's on-screen message queue.
  virtual void SetMessageQueueHeld(bool held) { (void)held; }
  // Puts the tutorial instruction window to sleep unless it already sleeps.
  virtual void SleepTutorialInstruction() {}

  // --- The scene camera ---
  virtual void GetClipDistances(float& nearClip, float& farClip) const {
    nearClip = 0.0f;
    farClip = 0.0f;
  }
  virtual void SetClipDistances(float nearClip, float farClip) {
    (void)nearClip;
    (void)farClip;
  }
  // Position (w = 1) and orientation (yaw, pitch, roll in degrees, w = 0).
  virtual void GetCameraView(eng::Vec4& position, eng::Vec4& orientation) const {
    position = eng::Vec4{0.0f, 0.0f, 0.0f, 1.0f};
    orientation = eng::Vec4{0.0f, 0.0f, 0.0f, 0.0f};
  }
  virtual void SetCameraView(const eng::Vec4& position, const eng::Vec4& orientation) {
    (void)position;
    (void)orientation;
  }
  // Queues a camera move to the view over the seconds, with its fade-in.
  virtual void AddCameraMove(const eng::Vec4& position, const eng::Vec4& orientation, float seconds) {
    (void)position;
    (void)orientation;
    (void)seconds;
  }
  // Puts the camera at the position (orientation unchanged) with the look-at distance.
  virtual void SetCameraPosition(const eng::Vec4& position, float lookAtDistance) {
    (void)position;
    (void)lookAtDistance;
  }
  // The offset along the camera's own axes (x forward, y left, z up) in world units.
  virtual eng::Vec4 CameraAxesToWorld(const eng::Vec4& local) const { return local; }
  // Moves the camera by the world offset without turning it.
  virtual void TranslateCamera(const eng::Vec4& offset) { (void)offset; }

  // --- Objects, by identifier ---
  virtual int32_t GetObjectId(EGenericObject* object) const {
    (void)object;
    return -1;
  }
  // The position of the object of the identifier; false when it is gone.
  virtual bool GetObjectPosition(int32_t id, eng::Vec4& position) const {
    (void)id;
    (void)position;
    return false;
  }
};

// Installs the host (null puts the default back).
void SetGameCameraHost(GameCameraHost* host);
GameCameraHost& GetGameCameraHost();

class GameCamera {
 public:
  // The owner outlives the controller (it owns it). Creates the black mask and the two bars
  // hidden, enables shaking, clears the shake, then Reset.
  explicit GameCamera(EMission& owner);
  ~GameCamera();
  GameCamera(const GameCamera&) = delete;
  GameCamera& operator=(const GameCamera&) = delete;

  // The hold of a fade to black ends with this many seconds of fading back.
  static constexpr float kFadeBackSeconds = 1.5f;
  // The bar height and the screen height it is given for.
  static constexpr float kReferenceHeight = 768.0f;
  // The clip distances of a cut-scene that does not keep its own.
  static constexpr float kCutsceneNearClip = 100.0f;
  static constexpr float kCutsceneFarClip = 100000.0f;
  // The supervisor's release delay after a cut-scene with delayed return.
  static constexpr float kDelayedReleaseSeconds = 3.0f;

  // Clears the follow target, the cut-scene flag, the slides and the close flag, the transition
  // start, the hold and a deferred end. The shake and the overlays stay as they are.
  void Reset();

  // In cut-scene mode: the session updates the controller every frame and then calls the
  // mission's cut-scene hook.
  bool IsActive() const { return mCutsceneActive; }
  // Sets the flag alone (tests of the flag's readers).
  void SetActive(bool active) { mCutsceneActive = active; }
  // Enters cut-scene mode (keep the clip distances, hand back the HUD and the supervisor only
  // after the bars); ignored while active.
  void BeginCutscene(bool keepClip, bool delayedReturn);
  // Leaves cut-scene mode, moving the camera back (over the seconds when above 0); while the
  // bars move out the rest waits until they are gone. Answers the mission's OnCutsceneEnd;
  // false and ignored when not active.
  bool EndCutscene(bool moveBack, float seconds);

  // Null stops following; otherwise the camera rides with the object at the offset (absent:
  // where the camera stands now relative to the object). The object is kept by its identifier.
  void SetFollowTarget(EGenericObject* object, const eng::Vec4* offset = nullptr);
  int32_t GetFollowTargetId() const { return mFollowId; }

  // --- Cinema bars and fades ---
  // Hides the HUD and slides the bars in over the seconds (0 or less: zq_blackbar_fadetime);
  // ignored while they slide in. A hold or fade back of a close to black ends (black hidden).
  void ShowLetterbox(float seconds);
  // Slides the bars out, or with `close` closes them over the screen, holds black for `hold`
  // seconds and fades back over 1.5 s; ignored while they move out.
  void StartLetterbox(float seconds, bool close, float hold);
  // Hides both bars at once.
  void HideLetterboxBars();
  bool AreBarsShown() const;
  bool AreBarsSlidingIn() const { return mBarsIn; }
  bool AreBarsSlidingOut() const { return mBarsOut; }
  // The height last given to the bars in pixels (0 while hidden).
  int GetBarHeight() const;
  bool IsBlackShown() const;
  // The requested hold of the last StartLetterbox (its total less the fade back).
  float GetLetterboxHold() const { return mHoldTotal - kFadeBackSeconds; }
  // The slide time when none is given (zq_blackbar_fadetime, 1 s without it).
  static float DefaultFadeTime();
  // The bars' full height at a screen height of 768 (zq_blackbar_height, 128 without it).
  static float BarReferenceHeight();

  // --- Shake ---
  // Starts a shake, or merges it with the running one (the larger duration and strength); a
  // host tells its peers unless `localOnly`.
  void Shake(float duration, float strength, bool localOnly);
  // Ends the shake at once; the camera returns to where it would be without it.
  void StopShake();
  bool IsShaking() const { return mShakeActive; }
  float GetShakeDuration() const { return mShakeDuration; }
  float GetShakeStrength() const { return mShakeStrength; }

  // Once per frame: bars in, bars out, follow, shake.
  void Update();

  // How many controllers exist (each mission owns exactly one).
  static int CountLive();

 private:
  void StepBarsIn(double now);
  void StepBarsOut(double now);
  void StepFollow();
  void StepShake(double now);
  // Both bars at height h (from the top and from the bottom), shown.
  void SetBars(float h);
  void HideBars();
  // The HUD back, the slide over, a deferred end run, the bars hidden.
  void FinishBarsOut(bool hideBlack);
  // Takes the last shake offset back.
  void TakeBackShake();

  EMission& mOwner;

  // Follow mode.
  bool mCutsceneActive = false;
  int32_t mFollowId = -1;
  eng::Vec4 mFollowOffset{0.0f, 0.0f, 0.0f, 1.0f};

  // Cut-scene.
  bool mKeepClip = false;
  float mSavedNear = 0.0f;
  float mSavedFar = 0.0f;
  eng::Vec4 mSavedPosition{0.0f, 0.0f, 0.0f, 1.0f};
  eng::Vec4 mSavedOrientation{0.0f, 0.0f, 0.0f, 0.0f};
  bool mMovedBack = false;
  float mSavedSpeed = 1.0f;
  std::vector<BLString> mPausedTimers;
  bool mDelayedReturn = false;

  // Letterbox and fade.
  bool mBarsIn = false;
  bool mBarsOut = false;
  bool mCloseToBlack = false;
  double mTransitionStart = 0.0;
  float mTransitionDuration = 1.0f;
  float mHoldTotal = 0.0f;
  double mHoldStart = 0.0;
  bool mHoldRunning = false;
  bool mDeferredEnd = false;
  bool mDeferredMoveBack = false;
  float mDeferredSeconds = 0.0f;
  int mBarHeight = 0;
  std::unique_ptr<GameCameraMask> mTopBar;
  std::unique_ptr<GameCameraMask> mBottomBar;
  std::unique_ptr<GameCameraMask> mBlack;

  // Shake.
  bool mShakeEnabled = true;
  bool mShakeActive = false;
  float mShakeDuration = 0.0f;
  float mShakeStrength = 0.0f;
  double mShakeStart = 0.0;
  // The world offset the last shake step added to the camera.
  eng::Vec4 mShakeApplied{0.0f, 0.0f, 0.0f, 0.0f};
};
