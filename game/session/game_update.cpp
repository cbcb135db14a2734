// The session's frame update and its fixed-step simulation loop, the per-tick mission result
// check, and the flag and speed steps of pausing and resuming.
#include <algorithm>

#include "audio/ambient.h"
#include "audio/music.h"
#include "audio/registry.h"
#include "baselib/cvar.h"
#include "game/missions/game_camera.h"
#include "game/missions/mission.h"
#include "game/missions/supervisor.h"
#include "game/objects/fire_object.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "game/scene/session_kind.h"
#include "game/session/game.h"
#include "game/session/mp_performance_monitor.h"
#include "game/session/order_stack.h"
#include "game/session/script_hud.h"
#include "game/session/session_cvars.h"
#include "game/session/session_game_camera.h"
#include "game/session/session_host.h"
#include "game/session/session_mission_services.h"
#include "game/session/session_network.h"
#include "game/session/session_save.h"
#include "game/session/unit_catalogue.h"
#include "game/session/session_supervisor.h"
#include "particles/particle_effect.h"
#include "particles/particle_manager.h"

namespace {

// The ticks per second of game time, at least 1.
float SessionTicksPerSecond() { return static_cast<float>(std::max(1, zq_tickspersecond.GetInt())); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Frame update

void Game::Update(bool runTicks) {
  SessionHost& host = GetSessionHost();
  // 1. A pending campaign mission ends the frame.
  if (mPendingMission != 0) {
    if (MusicPlayer* music = MusicPlayer::Get()) music->PauseAll();
    const int32_t mission = mPendingMission;
    const bool hudFlag = mPendingMissionArg != 0;
    mPendingMission = 0;
    mPendingMissionArg = 0;
    host.LoadCampaignMission(mission, hudFlag);
    return;
  }
  // 3. The frame's time, at most a thirtieth of a second (the camera and cursor steps take it).
  const double now = Now();
  if (mPreviousFrameTime < 0.0) mPreviousFrameTime = now;
  mFrameTime = static_cast<float>(std::min(now - mPreviousFrameTime, static_cast<double>(kMaxFrameTime)));
  mPreviousFrameTime = now;
  // 4-9. The start fade, the camera and listener, music, supervisor and direction cursor.
  StartFade();
  host.UpdateCameraAndListener(mFrameTime);
  UpdateRectangleDrag();
  // The supervisor presents its next hint or message once the last one has ended.
  if (ESupervisor* supervisor = ESupervisor::Get()) supervisor->Update(mFrameTime);
  // The mission's cut-scene controller (bars, fades, following, shake), then the mission's
  // cut-scene hook while the controller plays a cut-scene.
  UpdateSessionGameCamera(mMission);
  host.UpdateFrameServices();
  // 10. Real time: the timed text counts down by it, and at most one tick length of it enters
  // the tick accumulator, which never holds more than ten ticks at the current speed.
  const double nowMs = now * 1000.0;
  if (mPreviousTimerMs < 0.0) mPreviousTimerMs = nowMs;
  const float delta = static_cast<float>((nowMs - mPreviousTimerMs) / 1000.0);
  DrawTimedText(delta);
  mPreviousTimerMs = nowMs;
  const float ticks = SessionTicksPerSecond();
  mTickTime += std::clamp(delta, 0.0f, 1.0f / ticks);
  // (Never below ten of the shortest tick intervals: at speeds above 200 the bound would fall
  // under one interval and no tick could ever run.)
  mTickTime = std::min(mTickTime, std::max(10.0f / ticks / zq_gamespeed.GetFloat(), 10.0f * kMinTickInterval));
  // 11. Paused: the mission may still tick once per frame.
  const bool simulates = !mPaused && session_kind::IsGameRunning(mSessionKind);
  if (mPaused && mTickMissionWhilePaused && mMission != nullptr) {
    mMission->Tick();
    EndRequestedMission();
  }
  if (!simulates && session_kind::IsMultiplayer(mSessionKind)) {
    // 13. Paused or not simulating: a multiplayer session still pumps its messages, and a host
    // waiting for its players starts the match once every one has loaded the map.
    ReceiveNetwork();
    SendNetwork();
    if (mSessionKind == session_kind::kHostLoading && AllPlayersMapLoaded()) GetSessionNetwork().StartMatch();
  }
  if (simulates) {
    // 12. The kinds that simulate.
    if (runTicks) RunTicks();
    ++mFrameCount;
    if (zq_autosave.GetBool() && !mInputBlocked && mAutosaveCountdown < 0.0f) {
      mAutosaveCountdown = zq_autosave_time.GetFloat();
      host.WriteAutosave(kAutosaveUrl);
    }
    if (zq_autoplaygame.GetBool() && !mInputBlocked && mAutoplayCountdown < 0.0f) {
      mAutoplayCountdown = zq_autoplaygame_time.GetFloat();
      host.LoadFollowingCampaignMission();
    }
  }
  // 14. Effects that ended leave the session.
  PurgeFinishedEffects();
}

void Game::PurgeFinishedEffects() {
  ParticleManager* particles = ParticleManager::Get();
  std::vector<ParticleEffect*> finished;
  for (ParticleEffect* effect : mEffects)
    if (effect->IsFinished()) finished.push_back(effect);
  for (ParticleEffect* effect : finished) {
    std::erase(mEffects, effect);
    if (particles != nullptr) particles->ReleaseEffect(effect);
  }
}

// ---------------------------------------------------------------------------------------------
// Tick loop

float Game::GetTickInterval() const {
  const float interval = 1.0f / SessionTicksPerSecond() / zq_gamespeed.GetFloat() / GetClientSpeedFactor();
  return std::max(interval, kMinTickInterval);
}

int Game::RunTicks() {
  // 1. Only the kinds that simulate tick.
  if (!session_kind::IsGameRunning(mSessionKind)) return 0;
  // 2. Paused, or a client too far ahead of the host: nothing runs, the messages still flow.
  if (mPaused || IsTooFarAhead()) {
    if (session_kind::IsMultiplayer(mSessionKind)) {
      ReceiveNetwork();
      SendNetwork();
    }
    return 0;
  }
  // 3. Real time per tick; a tick always simulates h of game time.
  const float interval = GetTickInterval();
  const float h = 1.0f / SessionTicksPerSecond();
  int ran = 0;
  while (mTickTime >= interval) {
    // 4.2-4.3 Messages first; without a mission the ticks stop.
    ReceiveNetwork();
    if (mMission == nullptr) return ran;
    if (IsTooFarAhead()) {
      // 4.4 A client waits for the host.
      if (MPPerformanceMonitor* monitor = MPPerformanceMonitor::Get()) monitor->OnTickStalled();
    } else {
      if (MPPerformanceMonitor* monitor = MPPerformanceMonitor::Get()) monitor->OnTickRun();
      RunOneTick(h);
      ++ran;
    }
    SendNetwork();
    mTickTime -= interval;
  }
  return ran;
}

void Game::RunOneTick(float h) {
  SessionHost& host = GetSessionHost();
  ++mTickCount;
  host.AddPhysicsTime(h);
  EScene* scene = EScene::Get();
  host.TickInterface(h);
  // Vehicle orders count down and at most one arrives.
  mOrderStack->Update(h);
  if (scene != nullptr && !GetSceneEditor().Exists()) scene->AdvanceTime(h);
  if (mMission != nullptr && mMission->GetResult() == 0) mMission->UpdateTriggers();
  StepRecording();
  // The objects' pass (their ticks, the removals, the spawn points, the counters), then the fire
  // turn and the liquids' effects.
  UpdateObjects();
  UpdateFireObjects();
  UpdateLiquidEffects();
  CheckMissionResult();
  if (zq_autosave.GetBool()) mAutosaveCountdown -= h;
  if (zq_autoplaygame.GetBool()) mAutoplayCountdown -= h;
  // The clock.
  const double now = Now();
  ++mClock.tickCount;
  mClock.tickLength = h;
  mClock.gameTime += h;
  mClock.realTimeBetweenTicks = static_cast<float>(now - mClock.previousTickTime);
  mClock.previousTickTime = now;
  const float speed = zq_gamespeed.GetFloat();
  if (speed > 0.1f) mClock.scaledTime += static_cast<double>(h / speed);
}

void Game::CheckMissionResult() {
  if (mMission == nullptr) return;
  RunMissionStep();
  // A mission that asked to end (from a hook of this step) ends now that its code has returned.
  EndRequestedMission();
}

void Game::RunMissionStep() {
  // A cached result other than 0 stops the steps.
  if (mLastMissionResult != 0) return;
  // 1.
  mMission->Tick();
  // The result member, or the objectives' answer while it is 0 (asked once per step).
  int32_t result = -1;
  const auto currentResult = [&]() {
    if (result < 0) {
      const int32_t member = mMission->GetResult();
      result = member != 0 ? member : mMission->UpdateObjectives();
    }
    return result;
  };
  if (mIsFreeplay || mMission->IsInputLocked()) {
    // 2. A won tutorial phase (input locked) switches to the next campaign mission at the next
    // frame, without a result screen.
    if (mMission->IsInputLocked() && mMission->GetResult() == 0 && currentResult() == 1) {
      mPendingMission = 1;
      mPendingMissionArg = 1;
      return;
    }
  } else {
    // 3.
    const int32_t shown = currentResult();
    if (shown == 1 || shown == 2) {
      if (GameCamera* camera = mMission->GetCameraController()) camera->HideLetterboxBars();
      GetSessionHost().ShowMissionResult(shown);
      Pause(false, true);
    }
  }
  // 4.
  mLastMissionResult = currentResult();
}

void Game::EndRequestedMission() {
  if (mMission == nullptr || !mMission->IsEndRequested()) return;
  const bool loadDefaultMap = mMission->EndLoadsDefaultMap();
  EndMission();
  if (loadDefaultMap) LoadMap(BLWString(kDefaultMapUrl));
}

// ---------------------------------------------------------------------------------------------
// Pause

void Game::Pause(bool showPauseWindow, bool pauseAllSounds) {
  SessionSaveHost& save = GetSessionSaveHost();
  if (!mPaused) mSpeedBeforePause = zq_gamespeed.GetFloat();
  zq_gamespeed.SetFloat(kPausedSpeed);
  save.PauseServices();
  if (UnitCatalogueFreeplay* freeplay = GetUnitCatalogueFreeplay()) freeplay->PauseAmbientSounds(true);
  // The supervisor's talking head holds still while the game is paused.
  if (SupervisorWindowHud* window = GetSupervisorWindowHud()) window->PauseVideo(true);
  // A tutorial message waits with its voice.
  GetScriptHud().SetTutorialVoicePaused(true);
  if (pauseAllSounds) {
    if (ASoundRegistry* sounds = ASoundRegistry::Get()) sounds->PauseAll(true);
    if (EAmbientSounds* ambient = EAmbientSounds::GetSceneInstance()) ambient->Pause();
  }
  mInputBlocked = true;
  mCameraVelocity.x = mCameraVelocity.y = mCameraVelocity.z = 0.0f;
  mPauseCameraFree = showPauseWindow && zq_difficulty.GetInt() == 0;
  mPaused = true;
  save.SetPauseHidden(true);
}

void Game::Resume() {
  SessionSaveHost& save = GetSessionSaveHost();
  if (mPaused) zq_gamespeed.SetFloat(std::max(mSpeedBeforePause, 1.0f));
  save.ResumeServices();
  if (UnitCatalogueFreeplay* freeplay = GetUnitCatalogueFreeplay()) freeplay->PauseAmbientSounds(false);
  if (ASoundRegistry* sounds = ASoundRegistry::Get()) sounds->PauseAll(false);
  if (EAmbientSounds* ambient = EAmbientSounds::GetSceneInstance()) ambient->Resume();
  // A running cut-scene keeps the input blocked.
  const GameCamera* cutScene = mMission != nullptr ? mMission->GetCameraController() : nullptr;
  mInputBlocked = cutScene != nullptr && cutScene->IsActive();
  mPauseCameraFree = false;
  mPaused = false;
  save.SetPauseHidden(false);
  save.ResumeSupervisorVideo();
  if (SupervisorWindowHud* window = GetSupervisorWindowHud()) window->PauseVideo(false);
  GetScriptHud().SetTutorialVoicePaused(false);
}
