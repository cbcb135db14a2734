/*
 * Runs a mission's scripted camera from one call per frame: Update steps the bars, the follow ride
 * and the shake, working from start times stored by the calls that began them. Clock, screen,
 * camera and HUD are reached through the installed host. BeginCutscene saves the view, clip
 * distances, speed and running timers, and EndCutscene restores them, the view only on request. An
 * EndCutscene that comes while the bars move out is stored and run by FinishBarsOut once they are
 * gone. The slides in and out exclude each other, since starting one clears the other's flag.
 */
#include "game/missions/game_camera.h"

#include <algorithm>
#include <cmath>

#include "baselib/cvar.h"
#include "baselib/rand15.h"
#include "game/missions/mission.h"
#include "game/missions/mission_observer.h"
#include "game/missions/supervisor.h"

namespace {

int gLiveGameCameras = 0;

// The default host's overlay: it keeps its state and draws nothing.
class GameCameraMemoryMask final : public GameCameraMask {
 public:
  void SetRect(int, int, int, int, int, int, int, int) override {}
  void Show() override { mShown = true; }
  void Hide() override { mShown = false; }
  bool IsShown() const override { return mShown; }

 private:
  bool mShown = false;
};

// Stands in whenever no host is installed, so gGameCameraHost is never null and GetGameCameraHost
// can dereference it without a test.
GameCameraHost gDefaultGameCameraHost;
GameCameraHost* gGameCameraHost = &gDefaultGameCameraHost;

// Looks the variable up by name on each call, so a value changed at the console counts from the
// next call on. Without a manager or without the variable the fallback is used.
float GameCameraCVarOr(const char* name, float fallback) {
  BLCVarManager* manager = BLCVarManager::GetInstance();
  const BLCVar* variable = manager != nullptr ? manager->Find(name) : nullptr;
  return variable != nullptr ? variable->GetFloat() : fallback;
}

// The result is above 0 for any input, because DefaultFadeTime replaces a variable of 0 or less by
// 1. The slide steps divide by it.
float GameCameraSlideSeconds(float seconds) { return seconds > 0.0f ? seconds : GameCamera::DefaultFadeTime(); }

// The w of 0 makes the result an offset rather than a point; SetFollowTarget sets w to 1 itself
// for the offset it keeps.
eng::Vec4 GameCameraDifference(const eng::Vec4& a, const eng::Vec4& b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z, 0.0f};
}

// A value in [-1, 1] from the 15-bit generator.
float GameCameraShakeRandom() {
  return static_cast<float>(BLRand15()) * 2.0f / static_cast<float>(kBLRand15Max) - 1.0f;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Host
// ---------------------------------------------------------------------------------------------

std::unique_ptr<GameCameraMask> GameCameraHost::CreateMask(GameCameraMaskKind kind) {
  (void)kind;
  return std::make_unique<GameCameraMemoryMask>();
}

float GameCameraHost::GetGameSpeed() const { return GameCameraCVarOr("zq_gamespeed", 1.0f); }

void GameCameraHost::SetGameSpeed(float speed) {
  BLCVarManager* manager = BLCVarManager::GetInstance();
  if (BLCVar* variable = manager != nullptr ? manager->Find("zq_gamespeed") : nullptr) variable->SetFloat(speed);
}

// The pointer is kept, not owned: an installed host has to live until another one, or null,
// replaces it. Masks made by the earlier host stay with their controllers.
void SetGameCameraHost(GameCameraHost* host) { gGameCameraHost = host != nullptr ? host : &gDefaultGameCameraHost; }

GameCameraHost& GetGameCameraHost() { return *gGameCameraHost; }

// ---------------------------------------------------------------------------------------------
// Life
// ---------------------------------------------------------------------------------------------

GameCamera::GameCamera(EMission& owner) : mOwner(owner) {
  ++gLiveGameCameras;
  GameCameraHost& host = GetGameCameraHost();
  mBlack = host.CreateMask(GameCameraMaskKind::kBlack);
  mTopBar = host.CreateMask(GameCameraMaskKind::kTopBar);
  mBottomBar = host.CreateMask(GameCameraMaskKind::kBottomBar);
  // A host may answer null for a mask. This loop and the later uses test for that, so a missing
  // overlay is simply not drawn.
  for (GameCameraMask* mask : {mBlack.get(), mTopBar.get(), mBottomBar.get()}) {
    if (mask != nullptr) mask->Hide();
  }
  mShakeEnabled = true;
  mShakeActive = false;
  mShakeDuration = 0.0f;
  mShakeStrength = 0.0f;
  mShakeStart = 0.0;
  // Reset leaves the shake fields alone, which is why they are set one by one above.
  Reset();
}

GameCamera::~GameCamera() { --gLiveGameCameras; }

int GameCamera::CountLive() { return gLiveGameCameras; }

void GameCamera::Reset() {
  mFollowId = -1;
  mCutsceneActive = false;
  mBarsIn = false;
  mBarsOut = false;
  mCloseToBlack = false;
  mTransitionStart = 0.0;
  mHoldStart = 0.0;
  mHoldRunning = false;
  mDeferredEnd = false;
  mDeferredMoveBack = false;
  mDeferredSeconds = 0.0f;
}

float GameCamera::DefaultFadeTime() {
  const float seconds = GameCameraCVarOr("zq_blackbar_fadetime", 1.0f);
  return seconds > 0.0f ? seconds : 1.0f;
}

float GameCamera::BarReferenceHeight() { return GameCameraCVarOr("zq_blackbar_height", 128.0f); }

// ---------------------------------------------------------------------------------------------
// Cut-scenes
// ---------------------------------------------------------------------------------------------

void GameCamera::BeginCutscene(bool keepClip, bool delayedReturn) {
  // A second begin would save the scene's own view and speed over those from before it, so it is
  // ignored until EndCutscene has finished.
  if (mCutsceneActive) return;
  GameCameraHost& host = GetGameCameraHost();
  host.EndRectangleDrag();
  // Also drops a stored end and any slide left from an earlier scene, so that they cannot act on
  // this one.
  Reset();
  host.SetInputBlocked(true);
  mKeepClip = keepClip;
  // Saved in either case, but EndCutscene writes them back only when mKeepClip is false.
  host.GetClipDistances(mSavedNear, mSavedFar);
  if (!keepClip) host.SetClipDistances(kCutsceneNearClip, kCutsceneFarClip);
  host.GetCameraView(mSavedPosition, mSavedOrientation);
  mCutsceneActive = true;
  mMovedBack = false;
  // A cut-scene begun during a pause leaves the game at speed 1 after it.
  mSavedSpeed = host.IsPaused() ? 1.0f : host.GetGameSpeed();
  host.SetGameSpeed(1.0f);
  ENamedTimers& timers = mOwner.GetTimers();
  // Just these names are resumed at the end, so a timer that was already paused before the scene
  // stays paused.
  timers.GetRunningNames(mPausedTimers);
  for (const BLString& name : mPausedTimers) timers.Pause(name.GetText());
  host.SetMessageQueueHeld(true);
  if (ESupervisor* supervisor = ESupervisor::Get()) supervisor->Hold();
  mDelayedReturn = delayedReturn;
  GetMissionObserver().OnCutscene(true);
}

bool GameCamera::EndCutscene(bool moveBack, float seconds) {
  if (!mCutsceneActive) return false;
  GameCameraHost& host = GetGameCameraHost();
  mFollowId = -1;
  host.SleepTutorialInstruction();
  // mMovedBack keeps the camera from being sent back twice: a deferred end passes through here
  // again with the same arguments.
  if (moveBack && !mMovedBack) {
    if (seconds > 0.0f) {
      host.AddCameraMove(mSavedPosition, mSavedOrientation, seconds);
    } else {
      host.SetCameraView(mSavedPosition, mSavedOrientation);
    }
    mMovedBack = true;
  }
  // The rest waits until the bars are gone; the bars-out step calls again.
  if (mBarsOut) {
    mDeferredEnd = true;
    mDeferredMoveBack = moveBack;
    mDeferredSeconds = seconds;
    return false;
  }
  host.SetInputBlocked(false);
  host.SetGameSpeed(mSavedSpeed);
  mDeferredEnd = false;
  if (!mKeepClip) host.SetClipDistances(mSavedNear, mSavedFar);
  mCutsceneActive = false;
  mMovedBack = false;
  ENamedTimers& timers = mOwner.GetTimers();
  for (const BLString& name : mPausedTimers) {
    // A timer that is no longer paused by now, for example because the scene resumed it, is left
    // as it is.
    if (timers.IsPaused(name.GetText())) timers.Resume(name.GetText());
  }
  mPausedTimers.clear();
  // Once the mission's finish flag is set, the message queue and the supervisor stay held.
  if (!mOwner.IsFinishFlagSet()) {
    host.SetMessageQueueHeld(false);
    if (ESupervisor* supervisor = ESupervisor::Get())
      supervisor->Release(mDelayedReturn ? kDelayedReleaseSeconds : 0.0f);
  }
  GetMissionObserver().OnCutscene(false);
  // The hook runs last, when input, speed and timers are already back and the camera counts as
  // inactive.
  return mOwner.OnCutsceneEnd();
}

void GameCamera::SetFollowTarget(EGenericObject* object, const eng::Vec4* offset) {
  GameCameraHost& host = GetGameCameraHost();
  const int32_t id = object != nullptr ? host.GetObjectId(object) : -1;
  eng::Vec4 at;
  // A null object, one without an identifier and one that is already gone all end the following.
  if (id < 0 || !host.GetObjectPosition(id, at)) {
    mFollowId = -1;
    return;
  }
  mFollowId = id;
  if (offset != nullptr) {
    mFollowOffset = {offset->x, offset->y, offset->z, 1.0f};
    return;
  }
  eng::Vec4 position;
  eng::Vec4 orientation;
  host.GetCameraView(position, orientation);
  // With the camera at (10, 0, 50) and the object at (4, 0, 0) the offset is (6, 0, 50), so the
  // ride starts without a jump.
  mFollowOffset = GameCameraDifference(position, at);
  mFollowOffset.w = 1.0f;
}

void GameCamera::StepFollow() {
  if (mFollowId < 0) return;
  GameCameraHost& host = GetGameCameraHost();
  eng::Vec4 at;
  // A target that left the scene ends the ride.
  if (!host.GetObjectPosition(mFollowId, at)) {
    mFollowId = -1;
    return;
  }
  const eng::Vec4& o = mFollowOffset;
  // The look-at distance is the length of the offset: (3, 4, 0) gives 5.
  host.SetCameraPosition({at.x + o.x, at.y + o.y, at.z + o.z, 1.0f}, std::sqrt(o.x * o.x + o.y * o.y + o.z * o.z));
  // The placement replaced the position a shake had offset.
  mShakeApplied = {0.0f, 0.0f, 0.0f, 0.0f};
}

// ---------------------------------------------------------------------------------------------
// Cinema bars and fades
// ---------------------------------------------------------------------------------------------

void GameCamera::ShowLetterbox(float seconds) {
  if (mBarsIn) return;
  GetGameCameraHost().HideHud();
  mTransitionStart = GetGameCameraHost().GetAppTime();
  mBarsIn = true;
  // Clearing this flag stops StepBarsOut, also when it is holding the bars closed without an end.
  mBarsOut = false;
  mTransitionDuration = GameCameraSlideSeconds(seconds);
  // Bars coming in over a hold or a fade back end them: the bars-out step that would take the
  // black away no longer runs.
  if (mHoldRunning) {
    mHoldRunning = false;
    mHoldStart = 0.0;
    if (mBlack != nullptr) mBlack->Hide();
  }
}

void GameCamera::StartLetterbox(float seconds, bool close, float hold) {
  if (mBarsOut) return;
  mTransitionStart = GetGameCameraHost().GetAppTime();
  mBarsOut = true;
  mBarsIn = false;
  mCloseToBlack = close;
  mTransitionDuration = GameCameraSlideSeconds(seconds);
  // A hold of 2 gives a total of 3.5 s. A hold below -1.5 makes the total negative, which
  // StepBarsOut takes as no hold, leaving the bars closed.
  mHoldTotal = hold + kFadeBackSeconds;
  mHoldStart = 0.0;
  mHoldRunning = false;
}

void GameCamera::HideLetterboxBars() { HideBars(); }

bool GameCamera::AreBarsShown() const { return mTopBar != nullptr && mTopBar->IsShown(); }

int GameCamera::GetBarHeight() const { return AreBarsShown() ? mBarHeight : 0; }

bool GameCamera::IsBlackShown() const { return mBlack != nullptr && mBlack->IsShown(); }

void GameCamera::SetBars(float h) {
  float width = 0.0f;
  float height = 0.0f;
  GetGameCameraHost().GetScreenSize(width, height);
  const int w = static_cast<int>(width);
  const int screenH = static_cast<int>(height);
  mBarHeight = static_cast<int>(h);
  if (mTopBar != nullptr) {
    mTopBar->SetRect(0, 0, w, mBarHeight, 0, 0, 0, 255);
    mTopBar->Show();
  }
  if (mBottomBar != nullptr) {
    // The rectangle runs upwards from the lower edge: on a screen of 768 pixels a bar of 128 has
    // its corners at 768 and 640.
    mBottomBar->SetRect(0, screenH, w, screenH - mBarHeight, 0, 0, 0, 255);
    mBottomBar->Show();
  }
}

void GameCamera::HideBars() {
  if (mTopBar != nullptr) mTopBar->Hide();
  if (mBottomBar != nullptr) mBottomBar->Hide();
  mBarHeight = 0;
}

void GameCamera::StepBarsIn(double now) {
  const float e = static_cast<float>(now - mTransitionStart);
  // While no time has passed since the start nothing is drawn, so the bars first appear on a later
  // frame.
  if (e <= 0.0f) return;
  float width = 0.0f;
  float height = 0.0f;
  GetGameCameraHost().GetScreenSize(width, height);
  const float p = std::min(e, mTransitionDuration) / mTransitionDuration;
  // On a screen 1536 pixels high with a reference bar of 128, half the slide time gives 1536 / 768
  // * 128 * 0.5 = 128 pixels.
  SetBars(height / kReferenceHeight * BarReferenceHeight() * p);
  // Tested after drawing: p is capped at 1, so the last step has put the bars at exactly their
  // full height.
  if (e >= mTransitionDuration) mBarsIn = false;
}

void GameCamera::FinishBarsOut(bool hideBlack) {
  if (hideBlack && mBlack != nullptr) mBlack->Hide();
  GetGameCameraHost().ShowHud(mDelayedReturn);
  mBarsOut = false;
  HideBars();
  // mBarsOut has to be false by now, or EndCutscene would defer itself again.
  if (mDeferredEnd) EndCutscene(mDeferredMoveBack, mDeferredSeconds);
  mDeferredEnd = false;
  // Cleared only after EndCutscene, which reads it for the supervisor's release delay.
  mDelayedReturn = false;
}

void GameCamera::StepBarsOut(double now) {
  GameCameraHost& host = GetGameCameraHost();
  float width = 0.0f;
  float height = 0.0f;
  host.GetScreenSize(width, height);
  // During the hold the closed bars themselves are the black; the mask takes over for the fade
  // back.
  if (mHoldRunning && mHoldTotal > 0.0f) {
    const float d = static_cast<float>(now - mHoldStart);
    if (d > mHoldTotal) {
      mHoldRunning = false;
      mHoldStart = 0.0;
      mCloseToBlack = false;
      FinishBarsOut(true);
    } else if (d > mHoldTotal - kFadeBackSeconds) {
      // The last 1.5 s fade from black back to the scene.
      HideBars();
      // The opaque bars had to go first, or they would cover the fade. With a hold of 2 the total
      // is 3.5, so d = 2.75 gives left = 0.5 and alpha 127.
      const float left = 1.0f - (d - (mHoldTotal - kFadeBackSeconds)) / kFadeBackSeconds;
      const int alpha = std::clamp(static_cast<int>(left * 255.0f), 0, 255);
      if (mBlack != nullptr) {
        mBlack->SetRect(0, 0, static_cast<int>(width), static_cast<int>(height), 0, 0, 0, alpha);
        mBlack->Show();
      }
      mCloseToBlack = false;
    }
    // The slide below must not run during the hold, as it would draw the bars again.
    return;
  }
  const float e = static_cast<float>(now - mTransitionStart);
  if (e <= 0.0f) return;
  const float p = std::min(e, mTransitionDuration) / mTransitionDuration;
  const float s = height / kReferenceHeight;
  const float b = BarReferenceHeight();
  const float half = kReferenceHeight / 2.0f;
  // Both slides start from the full bar height. With b = 128 and p = 0.5 closing gives 256 and
  // sliding out gives 64, before scaling by s. At p = 1 closing reaches 384, half the reference
  // height, so the bars meet.
  SetBars(mCloseToBlack ? ((half - b) * p + b) * s : b * s * (1.0f - p));
  if (e < mTransitionDuration) return;
  if (!mCloseToBlack) {
    FinishBarsOut(false);
  } else if (mHoldTotal < 0.0f) {
    // No hold: the bars keep covering the screen.
    mHoldRunning = false;
    // mBarsOut and mCloseToBlack stay set, so each frame draws the closed bars again until
    // ShowLetterbox or Reset clears mBarsOut. StartLetterbox is ignored meanwhile.
    mHoldStart = 0.0;
  } else {
    // The bars met: the screen is black for the hold.
    mHoldStart = now;
    mHoldRunning = true;
    mCloseToBlack = false;
    // Called once, when the screen has just gone black and the fade back is still to come; bars
    // that slide out or stay closed do not reach it.
    mOwner.OnLetterboxEnd();
  }
}

// ---------------------------------------------------------------------------------------------
// Shake
// ---------------------------------------------------------------------------------------------

void GameCamera::Shake(float duration, float strength, bool localOnly) {
  if (!mShakeEnabled) return;
  GameCameraHost& host = GetGameCameraHost();
  // Peers are sent the requested values, not the ones merged below.
  if (!localOnly && host.IsHostingPeers()) host.SendShake(duration, strength);
  const double now = host.GetAppTime();
  if (mShakeActive) {
    mShakeDuration = std::max(duration, static_cast<float>(now - mShakeStart));
    mShakeStrength = std::max(strength, mShakeStrength);
  } else {
    mShakeDuration = duration;
    mShakeStrength = strength;
  }
  // The clock restarts, so the fall-off begins again at full strength.
  mShakeStart = now;
  mShakeActive = true;
}

// Subtracts what the shake has added to the camera, then zeroes the record so that a second call
// moves nothing.
void GameCamera::TakeBackShake() {
  const eng::Vec4& a = mShakeApplied;
  if (a.x != 0.0f || a.y != 0.0f || a.z != 0.0f) GetGameCameraHost().TranslateCamera({-a.x, -a.y, -a.z, 0.0f});
  mShakeApplied = {0.0f, 0.0f, 0.0f, 0.0f};
}

void GameCamera::StopShake() {
  TakeBackShake();
  mShakeActive = false;
}

void GameCamera::StepShake(double now) {
  const float e = static_cast<float>(now - mShakeStart);
  // A duration of 0 ends here too, before the division by it below.
  if (!(e < mShakeDuration)) {
    StopShake();
    return;
  }
  // The strength falls off linearly: duration 2, strength 10 and e = 0.5 give 1.5 * 10 / 2 = 7.5.
  const float a = (mShakeDuration - e) * mShakeStrength / mShakeDuration;
  const float r1 = GameCameraShakeRandom();
  const float r2 = GameCameraShakeRandom();
  const float r3 = GameCameraShakeRandom();
  GameCameraHost& host = GetGameCameraHost();
  // The random offset is made along the camera's own axes, but TranslateCamera and mShakeApplied
  // work in world units, so it is converted first.
  const eng::Vec4 offset = host.CameraAxesToWorld({r1 * a, r2 * a, r3 * a, 0.0f});
  // Each step replaces the last step's offset, so the shake never drifts the camera away.
  host.TranslateCamera(GameCameraDifference(offset, mShakeApplied));
  mShakeApplied = {offset.x, offset.y, offset.z, 0.0f};
}

// ---------------------------------------------------------------------------------------------
// Frame
// ---------------------------------------------------------------------------------------------

void GameCamera::Update() {
  GameCameraHost& host = GetGameCameraHost();
  const double now = host.GetAppTime();
  if (mBarsIn) StepBarsIn(now);
  if (mBarsOut) StepBarsOut(now);
  // Following comes before the shake: it places the camera anew and zeroes mShakeApplied, and the
  // shake then adds its whole offset on top. In the other order the placement would wipe out the
  // shake.
  if (mCutsceneActive) StepFollow();
  // A pause freezes the shake but not its clock. A shake whose time runs out during the pause ends
  // on the first step after it, which takes the last offset back.
  if (mShakeActive && !host.IsPaused()) StepShake(now);
}
