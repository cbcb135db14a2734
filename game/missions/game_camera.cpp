#include "game/missions/game_camera.h"

#include <algorithm>

#include "baselib/cvar.h"
#include "game/missions/mission_observer.h"

namespace {

int gLiveGameCameras = 0;

float GameCameraFadeTimeOr(float seconds) { return seconds > 0.0f ? seconds : GameCamera::DefaultFadeTime(); }

}  // namespace

GameCamera::GameCamera() { ++gLiveGameCameras; }

GameCamera::~GameCamera() { --gLiveGameCameras; }

int GameCamera::CountLive() { return gLiveGameCameras; }

// --- sandbox mission ---
void GameCamera::BeginCutscene(bool keepClip, bool delayedReturn) {
  (void)keepClip;
  (void)delayedReturn;
  if (mCutsceneActive) return;
  mCutsceneActive = true;
  GetMissionObserver().OnCutscene(true);
}

bool GameCamera::EndCutscene(bool moveBack, float seconds) {
  (void)moveBack;
  (void)seconds;
  if (!mCutsceneActive) return false;
  mCutsceneActive = false;
  GetMissionObserver().OnCutscene(false);
  return true;
}
// --- end of sandbox mission ---

float GameCamera::DefaultFadeTime() {
  BLCVarManager* manager = BLCVarManager::GetInstance();
  const BLCVar* variable = manager != nullptr ? manager->Find("zq_blackbar_fadetime") : nullptr;
  const float seconds = variable != nullptr ? variable->GetFloat() : 1.0f;
  return seconds > 0.0f ? seconds : 1.0f;
}

void GameCamera::ShowLetterbox(float seconds) {
  if (mBarsIn) return;
  mBarsIn = true;
  mBarsOut = false;
  mBarsShown = true;
  mBarElapsed = 0.0f;
  mBarDuration = GameCameraFadeTimeOr(seconds);
}

void GameCamera::StartLetterbox(float seconds, float hold) {
  if (mBarsOut) return;
  mBarsOut = true;
  mBarsIn = false;
  mBarElapsed = 0.0f;
  mBarDuration = GameCameraFadeTimeOr(seconds);
  mHold = hold;
}

bool GameCamera::UpdateBars(float frameTime) {
  if (!mBarsIn && !mBarsOut) return false;
  mBarElapsed += std::max(frameTime, 0.0f);
  const float p = std::min(mBarElapsed, mBarDuration) / mBarDuration;
  if (mBarsIn) {
    mBarFraction = p;
    if (mBarElapsed >= mBarDuration) mBarsIn = false;
    return false;
  }
  // Sliding out from where the bars stand now would jump; they shrink from full height.
  mBarFraction = 1.0f - p;
  if (mBarElapsed < mBarDuration) return false;
  mBarsOut = false;
  mBarsShown = false;
  mBarFraction = 0.0f;
  return true;
}
