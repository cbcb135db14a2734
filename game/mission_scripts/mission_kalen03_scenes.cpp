// EMissionKalen03's scripted sequences: the bombs with the countdown and the bomb failure, the
// extremists and the drone, the named timers, the convoy, the escape and rocket scenes and the
// second phase, and the extremists' ambush and attack.
#include "game/mission_scripts/mission_kalen03.h"
#include "game/mission_scripts/mission_kalen03_internal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "audio/music.h"
#include "baselib/archive.h"
#include "baselib/codepage.h"
#include "baselib/console.h"
#include "game/actions/anim_actions.h"
#include "game/actions/fight_actions.h"
#include "game/actions/firearm_actions.h"
#include "game/actions/bomb_actions.h"
#include "game/actions/small_actions.h"
#include "game/actions/use_action.h"
#include "game/actors/path.h"
#include "game/actors/virtual_object.h"
#include "game/missions/game_camera.h"
#include "game/missions/mission_achievements.h"
#include "game/missions/mission_host.h"
#include "game/missions/mission_record.h"
#include "game/objects/generic_object_flags.h"
#include "game/objects/prototype.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/persons/role_gangster.h"
#include "game/routefinder/route_finder.h"
#include "game/scene/scene_grid.h"
#include "game/scene/camera_registry.h"
#include "game/scene/escene.h"
#include "game/scene/scene_annotations.h"
#include "game/scene/scene_seams.h"
#include "game/session/game.h"
#include "game/session/session_cvars.h"
#include "game/vehicles/vehicle.h"

// =============================================================================================
// Bombs, countdown and the bomb failure
// =============================================================================================

int32_t EMissionKalen03::BombIndex(int32_t objectId) const {
  // Returns the bomb's position in mState.bombs, or -1 when the object isn't a bomb; callers only
  // test for a negative result. The identifier -1 stands for no object and is turned away first,
  // since a slot that held -1 would otherwise match it.
  if (objectId == -1) return -1;
  for (int i = 0; i < kBombCount; ++i)
    if (mState.bombs[i] == objectId) return i;
  return -1;
}

// Runs from OnTimer while the countdown timer is active, with the seconds to take off. It only
// drives the text on the navigator: the failure itself comes from a separate timer, which OnTimer
// answers with StartBombFailScene.
void EMissionKalen03::StepCountdown(float seconds) {
  State& s = mState;
  // Once the last bomb is defused, the text is emptied and the timer removes itself here, so the
  // clock disappears on the next step after the defusing and not at once.
  if (s.bombsDefused >= kBombCount) {
    GetMissionHost().SetNavigatorCountdown("");
    mTimers.Remove(kTimerNames[kTimerCountdown]);
    return;
  }
  // The clamp keeps the clock from going negative. The fraction is then cut off, not rounded:
  // 125.9 seconds left becomes 125 and shows as 02:05, and 0.9 seconds left already shows as
  // 00:00.
  s.countdown = std::max(0.0f, s.countdown - seconds);
  const int whole = static_cast<int>(s.countdown);
  char text[16];
  std::snprintf(text, sizeof(text), "%02d:%02d", whole / 60, whole % 60);
  GetMissionHost().SetNavigatorCountdown(text);
}

// Only the "Use" command is ever refused here; other commands, and calls with a null argument,
// pass. The refusal rests on the engineers' current EActionUse, so the target is free again as
// soon as that action is gone.
bool EMissionKalen03::IsCommandAllowed(const char* command, EGenericObject* unit, EGenericObject* target) {
  if (command == nullptr || unit == nullptr || target == nullptr || !kalen03::SameName(command, "Use")) return true;
  // One engineer to a bomb: the other's use of the same target refuses the command.
  for (int32_t id : mState.engineers) {
    const EGenericObject* engineer = kalen03::ObjectById(id);
    const auto* use = engineer != nullptr ? dynamic_cast<const EActionUse*>(engineer->FindAction("EActionUse")) : nullptr;
    if (use != nullptr && use->GetTargetId() == target->GetId()) return false;
  }
  return true;
}

// Looks only at use actions whose parameter 1 is the identifier of a bomb, and overwrites the
// float behind parameter 3 with the mission's own defuse time. The result is 0 on every path, so
// the change reaches the action through that pointer alone.
int32_t EMissionKalen03::OnActionStart(const char* className, EActionInfo* info) {
  if (className == nullptr || info == nullptr || !kalen03::SameName(className, "EActionUse")) return 0;
  if (BombIndex(info->GetInt(1)) < 0) return 0;
  // The use action hands the mission its duration to change.
  if (const void* duration = info->GetPointer(3)) *static_cast<float*>(const_cast<void*>(duration)) = mState.bombDefuseTime;
  // The reveal depends on both the number of defused bombs and an engineer being at work, so it is
  // tested here when a use starts and again in OnObjectUsed when the count rises.
  CheckRevealExtremists();
  return 0;
}

// Counts a finished use as a defused bomb. Hiding the object is also the mark that it is done: the
// IsHidden test stops a second use from counting twice, and StartBombFailScene passes over hidden
// bombs.
void EMissionKalen03::OnObjectUsed(EGenericObject* user, EGenericObject* object) {
  (void)user;
  State& s = mState;
  if (object == nullptr || BombIndex(object->GetId()) < 0) return;
  // While the failure flight or the explosion scene runs, a use that ends late must not count any
  // more, or the objective could be solved in the middle of the failure.
  if (s.stage == kStageBombFlight || s.stage == kStageBombExplosion) return;
  if (object->IsHidden() || static_cast<bool>(object->mBurning)) return;
  object->Hide();
  ++s.bombsDefused;
  mObjectives.SetCurrent(kObjective01, s.bombsDefused);
  if (s.bombsDefused < kBombCount) {
    // Bombs defused within one second play the hint once more when the timer ends.
    if (mTimers.IsRunning(kTimerNames[kTimerBombDefuse])) {
      // The first bomb plays the hint and starts the timer. However many more are defused while it
      // runs, they only set this flag, so OnTimer plays the hint a single time afterwards and
      // clears the flag.
      s.hint20Pending = true;
    } else {
      PlayHint("M03_tvkalen_hint20");
      mTimers.Restart(kTimerNames[kTimerBombDefuse]);
    }
  } else {
    PlaySupervisorMessage("M03_tvkalen_superv_obj01");
    mObjectives.SetSolved(kObjective01, true);
  }
  CheckRevealExtremists();
}

// Picks the bomb to show, sends the camera along that bomb's path in slow motion and marks the
// mission as failed by a bomb. Without a scene or an armed, visible bomb it returns before
// changing any state, so neither the stage nor bombFailure is set.
void EMissionKalen03::StartBombFailScene() {
  State& s = mState;
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  // Without a camera the search measures from the origin, so a bomb is still chosen.
  eng::Vec4 look{0.0f, 0.0f, 0.0f, 1.0f};
  if (scene->mCamera != nullptr) look = scene->mCamera->GetLookAtPoint();
  // The nearest armed, shown bomb to where the camera looks (the first of equal ones).
  int chosen = -1;
  float best = 0.0f;
  for (int i = 0; i < kBombCount; ++i) {
    const EGenericObject* bomb = kalen03::ObjectById(s.bombs[i]);
    if (bomb == nullptr || bomb->IsHidden() || bomb->FindAction("EActionBomb") == nullptr) continue;
    const float dx = bomb->mPosition.x - look.x;
    const float dy = bomb->mPosition.y - look.y;
    const float dz = bomb->mPosition.z - look.z;
    // Squared distances sort in the same order as real ones, so no root is needed. The strict
    // comparison below is what keeps the earlier bomb on a tie.
    const float distance = dx * dx + dy * dy + dz * dz;
    if (chosen < 0 || distance < best) {
      chosen = i;
      best = distance;
    }
  }
  if (chosen < 0) return;
  EMissionCameraFlight& flight = s.flights[kFlightBomb];
  char path[16];
  // Path names count from 1 while the array counts from 0: a chosen index of 2 gives "bomb03".
  std::snprintf(path, sizeof(path), "bomb%02d", chosen + 1);
  flight.path = BLString(path);
  flight.value1 = 300.0f;
  flight.value2 = 0.0f;
  flight.skip = false;
  flight.flag = false;
  if (GameCamera* camera = GetCameraController()) camera->BeginCutscene(true, false);
  flight.Start(true);
  s.stage = kStageBombFlight;
  zq_gamespeed.SetFloat(s.slowMotionSpeed);
  s.bombFailure = true;
}

// Follows the slow flight of StartBombFailScene: game speed goes back to 1 and each bomb that
// still carries an EActionBomb has it replaced by one with the short time 0.1. The timer restarted
// at the end leads through OnTimer to EndBombCutscene.
void EMissionKalen03::StartBombExplosionScene() {
  State& s = mState;
  if (GameCamera* camera = GetCameraController()) camera->BeginCutscene(true, false);
  s.flights[kFlightExplosion].Start(false);
  s.stage = kStageBombExplosion;
  zq_gamespeed.SetFloat(1.0f);
  for (int32_t id : s.bombs) {
    EGenericObject* bomb = kalen03::ObjectById(id);
    if (bomb != nullptr && bomb->FindAction("EActionBomb") != nullptr)
      bomb->PushAction<EActionBomb>(APM_REPLACE, 0.1f, 1);
  }
  mTimers.Restart(kTimerNames[kTimerShowBombExplosion]);
}

// Undoes what the two bomb scenes set up for the camera and the cursor. Resetting the stage
// matters beyond the display: OnObjectUsed ignores bombs during the bomb stages, and
// StartEscapeScene refuses to start in any stage but kStageNone.
void EMissionKalen03::EndBombCutscene() {
  EndLetterbox(0.0f);
  if (GameCamera* camera = GetCameraController()) camera->EndCutscene(false, 0.0f);
  mState.stage = kStageNone;
  GetMissionHost().ShowMouseCursor();
}

// =============================================================================================
// Extremists and the drone
// =============================================================================================

void EMissionKalen03::CheckRevealExtremists() {
  // Needs at least three defused bombs and an engineer whose one and only action is a use. An
  // engineer with further actions queued doesn't count, so the reveal can wait for a later call
  // even though the number of bombs is reached.
  State& s = mState;
  if (s.bombsDefused < 3 || s.revealed) return;
  int busy = 0;
  for (int32_t id : s.engineers) {
    const EGenericObject* engineer = kalen03::ObjectById(id);
    if (engineer != nullptr && engineer->FindAction("EActionUse") != nullptr && engineer->GetActionCount() == 1)
      ++busy;
  }
  if (busy > 0) RevealExtremists();
}

// Happens once: the flag is set before anything else, so repeated calls can't add the objective
// twice. It also starts the attacker timer, whose end makes OnTimer start the attack if nothing
// else has started it by then.
void EMissionKalen03::RevealExtremists() {
  State& s = mState;
  if (s.revealed) return;
  s.revealed = true;
  PlaySupervisorMessage("M03_tvkalen_superv_obj02");
  mObjectives.AddWithCounts(kObjective02, 0, kExtremistCount);
  // They stay hidden until they find a target or are activated.
  for (const ExtremistRecord& extremist : s.extremists)
    if (EPerson* person = kalen03::PersonById(extremist.personId)) person->ClearFlag(OF_HIDDEN);
  mTimers.Restart(kTimerNames[kTimerHint05]);
  mTimers.Restart(kTimerNames[kTimerAttackerStart]);
  AddProgress(kProgressStep);
}

// Answers the "becomeHidden" tag. An extremist stays visible while stunned or shooting, when
// injured, linked or in a vehicle, once the attack has begun, or while it is the drone's target,
// because the player must be able to see and reach it in these states.
void EMissionKalen03::HideAgain(EPerson& person) {
  if (person.FindAction("EActionSetStunned") != nullptr || person.FindAction("EActionShoot") != nullptr) return;
  if (!kalen03::IsHealthy(person) || person.IsLinked() || person.GetVehicleId() >= 0) return;
  if (mState.attackStarted || person.GetId() == mState.droneTargetId) return;
  person.Hide();
}

// Receives the tags that this mission queues with EActionTag, which lets a step run only when the
// actions queued before it are through. Both known tags and unknown ones return 1.
int32_t EMissionKalen03::OnTag(EGenericObject* unit, const char* tag) {
  if (unit == nullptr || tag == nullptr) return 1;
  if (kalen03::SameName(tag, "becomeHidden")) {
    if (EPerson* person = ToPerson(unit)) HideAgain(*person);
  } else if (kalen03::SameName(tag, "startwheelanimation")) {
    StartWheelScene();
  }
  return 1;
}

// When the stun of a listed extremist ends before the attack, a "becomeHidden" tag is queued
// instead of calling HideAgain directly, so its tests are made when the tag is reached. For an
// unlink action, the person in parameter 1 is handed to ActivateExtremist.
int32_t EMissionKalen03::OnActionEnd(const char* className, EActionInfo* info) {
  if (className == nullptr || info == nullptr) return 0;
  if (kalen03::SameName(className, "EActionSetStunned") && !mState.attackStarted) {
    EPerson* person = ToPerson(info->owner);
    if (person != nullptr && FindExtremist(person->GetId()) != nullptr)
      person->PushAction<EActionTag>(APM_REPLACE, "becomeHidden");
  } else if (kalen03::SameName(className, "EActionUnlinkPerson")) {
    ActivateExtremist(ToPerson(info->GetObject(1)));
  }
  return 0;
}

void EMissionKalen03::OnGangsterFound(EPerson* person) {
  State& s = mState;
  // Finding the current target again changes nothing, so the hint isn't repeated on each report. A
  // different person simply takes over the slot; the earlier one then loses its exemption from
  // hiding in HideAgain and UpdateAmbush.
  if (person == nullptr || person->GetId() == s.droneTargetId) return;
  s.droneTargetId = person->GetId();
  PlayHint("M03_tvkalen_hint06");
  s.hints[kHint06] = true;
  person->mSelectable = true;
}

// Mostly marks hints as no longer needed: a player who has already given the command isn't told
// about it when the matching hint timer ends. "Heal" counts only with a person as its target, and
// "Extinguish" only in the second phase.
void EMissionKalen03::OnAfterCommand(const char* command, EGenericObject* unit, EGenericObject* target) {
  (void)unit;
  if (command == nullptr) return;
  State& s = mState;
  if (kalen03::SameName(command, "CallDrone")) {
    if (EGenericObject* hidden = kalen03::ObjectById(s.droneTargetId))
      hidden->PushAction<EActionTag>(APM_APPEND, "becomeHidden");
    // HideAgain refuses to hide the person named here, so the identifier has to be cleared for the
    // tag queued above to have its effect when it is reached.
    s.droneTargetId = -1;
  } else if (kalen03::SameName(command, "SendDrone")) {
    s.hints[kHint05] = true;
  } else if (kalen03::SameName(command, "Heal")) {
    if (ToPerson(target) != nullptr) s.hints[kHint12Timer] = true;
  } else if (kalen03::SameName(command, "Extinguish")) {
    if (s.phaseTwo) s.hints[kHint16] = true;
  } else if (kalen03::SameName(command, "Use")) {
    s.hints[kHint02] = true;
  }
}

// Three kinds of object matter at the end of a path. An extremist's record gets reachedPathEnd,
// without which UpdateAttack ignores it; the terrorist getting there means it escaped; and the
// rocket getting there tells the terrorist's running shot to bring on the impact.
int32_t EMissionKalen03::OnPathEnd(Actor* path, EGenericObject* object) {
  (void)path;
  if (object == nullptr) return 0;
  if (object->GetRoleType() == PRT_GANGSTER)
    if (ExtremistRecord* extremist = FindExtremist(object->GetId())) extremist->reachedPathEnd = true;
  if (object->GetId() == mState.terroristId) mState.failEscaped = true;
  if (object->GetId() == mState.rocketId)
    if (EGenericObject* terrorist = kalen03::ObjectById(mState.terroristId))
      if (auto* shot = dynamic_cast<EActionShootRocket*>(terrorist->FindAction("EActionShootRocket")))
        shot->SetImpactNow(true);
  return 0;
}

void EMissionKalen03::OnPersonTransported(EGenericObject* vehicle, EPerson* person) {
  (void)vehicle;
  UpdateCalmMusic();
  if (person == nullptr) return;
  State& s = mState;
  for (auto it = s.extremists.begin(); it != s.extremists.end(); ++it) {
    if (it->personId != person->GetId()) continue;
    person->SetBehaviour(1);
    // Erasing invalidates the iterator, so the loop must not go on after this; the return below
    // ends it. The record is gone from then on, which also takes the person out of UpdateAmbush
    // and UpdateAttack.
    s.extremists.erase(it);
    ++s.extremistsHandled;
    // Both counts are compared for equality, so each step is tried only on the one delivery that
    // reaches its number. With numKilledAttacker at 2, the second delivery starts the attack
    // unless it is already running; the last of kExtremistCount starts the escape scene unless the
    // convoy has been released.
    if (s.extremistsHandled == s.numKilledAttacker && !s.attackStarted) StartAttack(nullptr);
    if (s.extremistsHandled == kExtremistCount && !s.convoyReleased) StartEscapeScene();
    return;
  }
  if (person->GetId() == s.terroristId) {
    s.terroristInVehicle = true;
    mObjectives.SetSolved(kObjective06, true);
  }
}

// =============================================================================================
// Named timers
// =============================================================================================

void EMissionKalen03::OnTimer(const char* name, float seconds) {
  // Dispatches on the timer's name, ignoring case. Only the countdown uses the seconds; for the
  // others the call itself is the signal.
  if (name == nullptr) return;
  State& s = mState;
  auto is = [&](Timer timer) { return kalen03::SameName(name, kTimerNames[timer]); };
  // Sets the flag whether or not the hint was played, so a timer started again later doesn't
  // repeat it.
  auto hintUnlessFlagged = [&](Hint flag, const char* textId) {
    if (!s.hints[flag]) PlayHint(textId);
    s.hints[flag] = true;
  };
  const bool bombsLeft = s.bombsDefused < kBombCount;
  if (is(kTimerCountdown)) {
    StepCountdown(seconds);
  } else if (is(kTimerBombFail)) {
    if (bombsLeft) StartBombFailScene();
  } else if (is(kTimerShowBombExplosion)) {
    EndBombCutscene();
  } else if (is(kTimerHint16)) {
    hintUnlessFlagged(kHint16, "M03_tvkalen_hint16");
  } else if (is(kTimerHint02)) {
    hintUnlessFlagged(kHint02, "M03_tvkalen_hint02");
  } else if (is(kTimerHint03)) {
    if (bombsLeft) PlayHint("M03_tvkalen_hint03");
    s.hints[kHint03] = true;
  } else if (is(kTimerHint04)) {
    if (bombsLeft) PlayHint("M03_tvkalen_hint04");
    s.hints[kHint04] = true;
  } else if (is(kTimerHint05)) {
    hintUnlessFlagged(kHint05, "M03_tvkalen_hint05");
  } else if (is(kTimerHint10)) {
    if (!s.phaseTwo) PlayHint("M03_tvkalen_hint10");
    s.hints[kHint10] = true;
  } else if (is(kTimerHint11)) {
    hintUnlessFlagged(kHint11, "M03_tvkalen_hint11");
  } else if (is(kTimerHint12)) {
    hintUnlessFlagged(kHint12Timer, "M03_tvkalen_hint12");
  } else if (is(kTimerBombDefuse)) {
    if (s.hint20Pending) {
      PlayHint("M03_tvkalen_hint20");
      s.hint20Pending = false;
    }
  } else if (is(kTimerAttackerStart)) {
    if (!s.attackStarted) StartAttack(nullptr);
  }
  else if (is(kTimerShooterIdleCutscene)) {
    if (EGenericObject* terrorist = kalen03::ObjectById(s.terroristId))
      terrorist->PushAction<EActionSwitchAnim>(APM_NEXT, "rocketlauncher_aming", true);
  } else if (is(kTimerShooterIdle)) {
    // The terrorist acts only when present (the scene ends without it all the same).
    if (EPerson* terrorist = kalen03::PersonById(s.terroristId)) {
      terrorist->SetEquipment(64);
      PlayHint("M03_tvkalen_hint14");
    }
  } else if (kalen03::HasPrefix(name, "action0") && std::strlen(name) == 8 && name[7] >= '1' && name[7] <= '7') {
    // The tests above guarantee eight characters with a last digit from 1 to 7, so the index stays
    // within 0 to 6: "action03" shows the effects of group 2.
    const int index = name[7] - '1';
    EScene* scene = EScene::Get();
    for (int32_t id : s.effects[index])
      if (EGenericObject* effect = kalen03::ObjectById(id)) {
        effect->Show();
        effect->StartEffects();
      }
    // The first action also takes away the front car of the collapse. Its entry is erased even if
    // the actor wasn't found, and StartSecondPhase later removes the cars that remain in the list.
    if (index == 0 && !s.carAction.empty() && scene != nullptr) {
      if (Actor* car = scene->FindActor(s.carAction.front())) scene->RemoveGenericObject(car);
      s.carAction.erase(s.carAction.begin());
    }
  } else if (is(kTimerActionWorker)) {
    for (int32_t id : s.actionWorkers)
      if (EPerson* worker = kalen03::PersonById(id)) worker->SetEscaping(true, true, true);
  } else if (is(kTimerSoundConvoyHitWheel)) {
    Game::PlaySample2D("mod:Audio/FX/destruction/explosion05.wav");
    Game::PlaySample2D("mod:Audio/FX/destruction/bigwheel_crash.wav");
  } else if (is(kTimerSoundWheelOnGround)) {
    Game::PlaySample2D("mod:Audio/FX/destruction/traincrash02.wav");
  } else if (is(kTimerCamShake)) {
    if (GameCamera* camera = GetCameraController()) camera->Shake(s.shakeDuration, s.shakeStrength, false);
  } else if (is(kTimerCameraWait)) {
    // Here the rocket scene really begins: StartRocketScene only starts the wait. The slow motion
    // set below lasts until EndRocketScene puts the speed back.
    if (GameCamera* camera = GetCameraController()) camera->BeginCutscene(false, false);
    s.flights[kFlightWheel].Start(false);
    zq_gamespeed.SetFloat(s.sceneTwoSlowMotionSpeed);
    s.stage = kStageRocket;
  } else if (is(kTimerCameraWaitAfter)) {
    // The scene closes in two steps: the picture goes to the letterbox first, and the timer
    // restarted here then calls EndRocketScene, so the jump of the camera and the change of
    // objects come after it.
    if (GameCamera* camera = GetCameraController()) camera->StartLetterbox(0.0f, true, s.blackScreen);
    mTimers.Restart(kTimerNames[kTimerBlackBars]);
  } else if (is(kTimerBlackBars)) {
    EndRocketScene();
  } else if (is(kTimerStartFire)) {
    for (int32_t id : s.sceneTwoBurn)
      if (EGenericObject* object = kalen03::ObjectById(id)) object->IgniteHeatedFireObjects();
    if (EGenericObject* house = kalen03::ObjectById(s.houseId)) house->IgniteHeatedFireObjects();
  }
}

// =============================================================================================
// Convoy, escape scene and rocket scene
// =============================================================================================

int32_t EMissionKalen03::ConvoyPosition(const EGenericObject* object) const {
  // Position 0 is the lead vehicle; -1 means null or not part of the convoy. OnMoveCollision
  // relies on neighbours in the list differing by exactly 1.
  if (object == nullptr) return -1;
  for (size_t i = 0; i < mState.convoy.size(); ++i)
    if (mState.convoy[i] == object->GetId()) return static_cast<int32_t>(i);
  return -1;
}

// Tracks one jam at a time in blockedConvoyPosition. Say an outside object meets vehicle 2: the
// jam is 2, the hint timer starts over, and vehicles 0 and 1 get path mode true. When vehicles 1
// and 2 later meet, vehicle 1 gets path mode false and the jam is over.
int32_t EMissionKalen03::OnMoveCollision(EGenericObject* mover, EGenericObject* obstacle, int32_t step) {
  (void)step;
  State& s = mState;
  const int32_t a = ConvoyPosition(mover);
  const int32_t b = ConvoyPosition(obstacle);
  const int32_t k = b >= 0 ? b : a;
  const char* hint10 = kTimerNames[kTimerHint10];
  auto convoyVehicle = [&](int32_t position) { return kalen03::ObjectById(s.convoy[static_cast<size_t>(position)]); };
  if (s.blockedConvoyPosition < 0) {
    // True when exactly one of the two belongs to the convoy. A contact of two convoy vehicles, or
    // of two outsiders, takes the other branch and cancels a hint timer that is still running.
    if ((a >= 0) != (b >= 0)) {
      // The lead has no vehicle ahead of it whose contact could end a jam, so position 0 records
      // none. It only starts the hint timer, and leaves a running one alone so that repeated
      // contacts don't keep putting the hint off.
      if (k > 0) {
        s.blockedConvoyPosition = k;
        mTimers.Stop(hint10);
        mTimers.Restart(hint10);
        for (int32_t i = 0; i < k; ++i)
          if (EGenericObject* vehicle = convoyVehicle(i)) vehicle->SetPathMode(true);
      } else if (!mTimers.IsRunning(hint10)) {
        mTimers.Stop(hint10);
        mTimers.Restart(hint10);
      }
    } else if (mTimers.IsRunning(hint10)) {
      mTimers.Remove(hint10);
    }
  } else if (a >= 0 && b >= 0) {
    const int32_t jam = s.blockedConvoyPosition;
    // Only contact between the jammed vehicle and the one directly ahead of it ends the jam,
    // whichever of them is the mover. Other collisions leave the state as it is.
    if ((a == jam && b == jam - 1) || (a == jam - 1 && b == jam)) {
      if (EGenericObject* vehicle = convoyVehicle(jam - 1)) vehicle->SetPathMode(false);
      s.blockedConvoyPosition = -1;
    }
  }
  return 0;
}

// Runs once. The convoyReleased flag also keeps OnPersonTransported from starting the escape scene
// afterwards.
void EMissionKalen03::ShowConvoy() {
  State& s = mState;
  if (s.convoyReleased) return;
  s.convoyReleased = true;
  for (int32_t id : s.convoy)
    if (EGenericObject* vehicle = kalen03::ObjectById(id)) vehicle->Show();
  kalen03::SetMusicLevel(0.2f);
}

// Starts only when no other scene holds the stage. The terrorist and the launcher are made
// visible, set to their idle animations and given an EActionNOP; if either is missing, the rest of
// the scene still goes ahead.
void EMissionKalen03::StartEscapeScene() {
  State& s = mState;
  if (s.stage != kStageNone) return;
  if (GameCamera* camera = GetCameraController()) camera->BeginCutscene(false, false);
  s.flights[kFlightRocket].Start(true);
  s.stage = kStageEscape;
  EScene* scene = EScene::Get();
  if (EPerson* terrorist = kalen03::PersonById(s.terroristId)) {
    terrorist->SetRole(PRT_GANGSTER, true);
    auto* path = scene != nullptr && s.terroristPathId != -1 ? dynamic_cast<EPath*>(scene->FindPath(s.terroristPathId))
                                                              : nullptr;
    if (path != nullptr) terrorist->SetPath(path, true, 0.0f, false);
    terrorist->Show();
    terrorist->ClearFlag(OF_HIDDEN);
    terrorist->SetAnimation(BLString("rocketlauncher_idle"), true, false, false);
    terrorist->PushAction<EActionNOP>(APM_NEXT);
  }
  if (EGenericObject* launcher = kalen03::ObjectById(s.launcherId)) {
    launcher->Show();
    launcher->ClearFlag(OF_HIDDEN);
    launcher->SetAnimation(BLString("idle"), true, false, false);
    launcher->PushAction<EActionNOP>(APM_NEXT);
  }
  TeleportUnits();
}

// Clears the units out of the area the scene needs, then changes the terrain classes around the
// wheel. The second part runs even if the two areas for the move are missing.
void EMissionKalen03::TeleportUnits() {
  State& s = mState;
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  auto* away = dynamic_cast<VirtualObject*>(scene->FindVirtualObject(s.teleportAwayId));
  auto* to = dynamic_cast<VirtualObject*>(scene->FindVirtualObject(s.teleportToId));
  if (away != nullptr && to != nullptr && to->GetPolygon() != nullptr) {
    away->CheckObjects(AK_PERSON | AK_VEHICLE);
    // The area's results are first reduced to identifiers, and each object is looked up again
    // before it is moved, so one that has gone in the meantime is skipped.
    std::vector<int32_t> found;
    for (Actor* actor : away->GetFoundObjects())
      if (actor != nullptr) found.push_back(actor->GetId());
    const eng::Vec3 centre = to->GetPolygon()->GetCenter();
    const EGenericObject* terrorist = kalen03::ObjectById(s.terroristId);
    for (int32_t id : found) {
      EGenericObject* object = kalen03::ObjectById(id);
      if (object == nullptr) continue;
      EPerson* person = ToPerson(object);
      EVehicle* vehicle = ToVehicle(object);
      eng::Vec3 around = centre;
      eng::Mat3 rotation = object->mRotation;
      if (person != nullptr) {
        // Only healthy squad members are moved; other people and injured ones stay where they are.
        if (person->GetRoleType() != PRT_SQUAD || !kalen03::IsHealthy(*person)) continue;
      } else if (vehicle != nullptr) {
        if (vehicle->IsWrecked() || vehicle->GetFunctionType() == 0) continue;
        vehicle->ClearActions();
        // Vehicles look for room around their own mTargetPosition, while persons look around the
        // centre of the destination area. Their actions are cleared first so that an earlier order
        // doesn't drive them back.
        around = {vehicle->mTargetPosition.x, vehicle->mTargetPosition.y, vehicle->mTargetPosition.z};
      } else {
        continue;
      }
      // A unit without room anywhere stays where it is: the player keeps it.
      for (float radius : {200.0f, 700.0f, 1000.0f}) {
        // The search starts from a fresh copy for each radius, as FindFreePosition also returns
        // the place it found through this argument. The radii grow from 200 to 700 to 1000, and
        // the first success ends the loop, so a unit lands as near as the steps allow.
        eng::Vec3 point = around;
        if (!GetSceneRouteFinder().FindFreePosition(object, point, radius, 50.0f, 0)) continue;
        if (person != nullptr && terrorist != nullptr) {
          // Turned to look at the terrorist.
          const float heading = std::atan2(terrorist->mPosition.y - point.y, terrorist->mPosition.x - point.x);
          // The heading comes from atan2 of the y and x differences: a terrorist straight along +y
          // from the new place gives half a turn of pi, about 1.57. Vehicles keep the rotation
          // they had.
          rotation = eng::RotationZ(heading);
        }
        object->SetTransformAndPlace(point, rotation);
        break;
      }
    }
  }
  for (int zone = 0; zone < 2; ++zone)
    for (int32_t id : s.wheelZones[zone])
      if (auto* wheel = dynamic_cast<VirtualObject*>(scene->FindVirtualObject(id))) {
        // Zone 0 is opened and zone 1 closed. The route finder has to be told after each change,
        // or it would go on planning with the old class.
        wheel->AddTerrainClass(BLString(zone == 0 ? "Freely accessible" : "Barricade"));
        GetSceneRouteFinder().UpdateTerrainClass(wheel);
      }
}

// Only the lead vehicle can set off the rocket scene, and only before the second phase; the other
// vehicles cross the same trigger without effect.
void EMissionKalen03::OnTrigger(const char* triggerName, EGenericObject* object) {
  if (triggerName == nullptr) return;
  State& s = mState;
  if (kalen03::SameName(triggerName, "startcutscene")) {
    if (!s.phaseTwo && object != nullptr && !s.convoy.empty() && object->GetId() == s.convoy.front())
      StartRocketScene();
  } else if (kalen03::SameName(triggerName, "escape")) {
    PlayHintOnce(kHint15, "M03_tvkalen_hint15");
  }
}

void EMissionKalen03::StartRocketScene() {
  State& s = mState;
  const char* cameraWait = kTimerNames[kTimerCameraWait];
  // The trigger reports the lead vehicle on every tick it stays inside, and it stays: it stops
  // at the big wheel. Once the timer has fired, the scene's own stage keeps it from starting
  // again, which would replace the terrorist's shot before it is fired, over and over.
  if (mTimers.IsRunning(cameraWait) || s.stage == kStageRocket) return;
  mTimers.Restart(cameraWait);
  if (EPerson* terrorist = kalen03::PersonById(s.terroristId)) {
    // The queue carries the scene: wait, shoot, then the tag that makes OnTag call
    // StartWheelScene, then an idle action. The first entry replaces whatever the terrorist was
    // doing and the others are appended, so the wheel can't start to fall before the shot is
    // through.
    terrorist->PushAction<EActionWait>(APM_REPLACE, s.shooterIdle);
    EActionShootRocket::Setup setup;
    setup.flightObjectIds = s.rocketTrail;
    setup.launchObjectIds = s.rocketTrail2;
    setup.rocketId = s.rocketId;
    setup.targetId = s.convoy.empty() ? -1 : s.convoy.front();
    setup.launcherId = s.launcherId;
    setup.impactObjectIds = s.rocketTargetExplosion;
    setup.pathId = s.rocketPathId;
    terrorist->PushAction<EActionShootRocket>(APM_APPEND, s.shooterAiming, setup);
    terrorist->PushAction<EActionTag>(APM_APPEND, "startwheelanimation");
    terrorist->PushAction<EActionNOP>(APM_APPEND);
    terrorist->SetRole(PRT_GANGSTER, true);
    terrorist->SetBehaviour(1);
  }
  if (EGenericObject* launcher = kalen03::ObjectById(s.launcherId)) launcher->PushAction<EActionWait>(APM_REPLACE, s.shooterIdle);
  mTimers.Restart(kTimerNames[kTimerShooterIdleCutscene]);
}

void EMissionKalen03::OnCollision(EGenericObject* first, EGenericObject* second, const eng::Vec4& point,
                                  const eng::Vec4& normal, float force) {
  (void)point;
  (void)normal;
  (void)force;
  State& s = mState;
  // The rocket's contact with the lead vehicle counts only during the rocket stage. The pair can
  // arrive in either order, so both are tested below.
  if (s.stage != kStageRocket || first == nullptr || second == nullptr || s.convoy.empty()) return;
  const int32_t lead = s.convoy.front();
  const bool touch = (first->GetId() == s.rocketId && second->GetId() == lead) ||
                     (second->GetId() == s.rocketId && first->GetId() == lead);
  if (!touch) return;
  for (int32_t id : s.rocketTargetExplosion)
    if (EGenericObject* effect = kalen03::ObjectById(id)) effect->Show();
}

// Swaps the intact scenery for its animated counterparts and starts the timers for the effects,
// sounds, fire and camera shake. It is reached through the tag behind the terrorist's shot.
void EMissionKalen03::StartWheelScene() {
  State& s = mState;
  auto show = [](const std::vector<int32_t>& ids, bool shown) {
    for (int32_t id : ids)
      if (EGenericObject* object = kalen03::ObjectById(id)) {
        if (shown)
          object->Show();
        else
          object->Hide();
      }
  };
  show(s.wheelBefore, false);
  for (int32_t id : s.wheelAction)
    if (EGenericObject* wheel = kalen03::ObjectById(id)) {
      wheel->Show();
      // The "none" animation holds the wheel still during the wait; the queued switch then plays
      // "action" once the delay has passed. The house below works the same way with a delay of its
      // own.
      wheel->SetAnimation(BLString("none"), true, false, false);
      wheel->PushAction<EActionWait>(APM_REPLACE, s.wheelDelay);
      wheel->PushAction<EActionSwitchAnim>(APM_APPEND, "action", false);
    }
  if (EGenericObject* house = kalen03::ObjectById(s.houseId)) {
    house->SetAnimation(BLString("none"), true, false, false);
    house->PushAction<EActionWait>(APM_REPLACE, s.houseDelay);
    house->PushAction<EActionSwitchAnim>(APM_APPEND, "action", false);
  }
  // The real lead vehicle disappears in the same step in which the animated cars are shown.
  if (!s.convoy.empty())
    if (EGenericObject* lead = kalen03::ObjectById(s.convoy.front())) lead->Hide();
  for (int32_t id : s.carAction)
    if (EGenericObject* car = kalen03::ObjectById(id)) {
      car->Show();
      car->ResumeAnimations();
    }
  show(s.rocketDebris, true);
  for (int32_t id : s.sceneOne)
    if (EPerson* person = kalen03::PersonById(id)) person->Hide();
  for (int32_t id : s.convoy)
    if (EGenericObject* vehicle = kalen03::ObjectById(id)) vehicle->SetPathMode(true);
  show(s.treeBefore, false);
  show(s.treeAction, true);
  show(s.actionWorkers, true);
  // Walks the enumeration by number, so the seven action timers must stay next to each other and
  // in order.
  for (int i = kTimerAction01; i <= kTimerAction07; ++i) mTimers.Restart(kTimerNames[i]);
  for (int i : {kTimerStartFire, kTimerCamShake, kTimerActionWorker, kTimerSoundConvoyHitWheel, kTimerSoundWheelOnGround})
    mTimers.Restart(kTimerNames[i]);
  Game::PlaySample2D("mod:Audio/FX/destruction/explosion03.wav");
}

// Brings the game back from the scene: stage, speed, camera and cursor first, then the new
// objectives, then the terrorist, and StartSecondPhase last. The new objective for the injured
// takes its total from the "Injured Persons" counter at this moment.
void EMissionKalen03::EndRocketScene() {
  State& s = mState;
  if (GameCamera* camera = GetCameraController()) camera->EndCutscene(false, 0.0f);
  s.stage = kStageNone;
  // The rocket flight ran in slow motion: the game goes on at normal speed.
  zq_gamespeed.SetFloat(1.0f);
  EScene* scene = EScene::Get();
  if (scene != nullptr && scene->mCamera != nullptr)
    if (const CameraPoint* point = scene->FindCameraPoint("start2")) {
      scene->mCamera->SetPosition(eng::Vec3{point->mPosition.x, point->mPosition.y, point->mPosition.z});
      scene->mCamera->SetOrientation(point->mAngles.x, point->mAngles.y, point->mAngles.z);
    }
  GetMissionHost().ShowMouseCursor();
  mObjectives.AddWithCounts(kObjective03, 0, GetCounter("Injured Persons"));
  mObjectives.Add(kObjective06);
  // Without the terrorist its steps are skipped and the scene still ends.
  if (EPerson* terrorist = kalen03::PersonById(s.terroristId)) {
    // The terrorist waits while the timer below runs; when that ends, OnTimer gives it its
    // equipment and plays the hint.
    terrorist->PushAction<EActionWait>(APM_REPLACE, s.shooterIdleTime);
    mTimers.Restart(kTimerNames[kTimerShooterIdle]);
    if (scene != nullptr)
      if (auto* escape = dynamic_cast<EPath*>(scene->FindPathByCString("teroroist_escapepath"))) {
        const eng::Vec4 start = escape->GetStartPoint();
        terrorist->SetPositionVector(eng::Vec3{start.x, start.y, start.z});
      }
  }
  AddProgress(kProgressStep);
  StartSecondPhase();
}

// Puts the aftermath in place and clears away what the scenes used. The phaseTwo guard makes it
// run once, and the same flag stops the lead vehicle's trigger from starting the rocket scene
// again.
void EMissionKalen03::StartSecondPhase() {
  State& s = mState;
  if (s.phaseTwo) return;
  s.phaseTwo = true;
  s.secondPhaseBegun = true;
  for (int i : {kTimerHint11, kTimerHint12, kTimerHint16}) mTimers.Restart(kTimerNames[i]);
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  if (auto* away = dynamic_cast<VirtualObject*>(scene->FindVirtualObject(s.teleportAwayId))) {
    away->AddTerrainClass(BLString("Freely accessible"));
    GetSceneRouteFinder().UpdateTerrainClass(away);
  }
  for (int32_t id : s.sceneTwo)
    if (EGenericObject* object = kalen03::ObjectById(id)) {
      object->Show();
      object->ClearFlag(OF_HIDDEN);
    }
  // Injured people get back the life drain that was saved for them. A negative saved value becomes
  // 0, so -1 results in no drain and not in a gain of life.
  for (const SavedRate& saved : s.savedRates)
    if (EPerson* person = kalen03::PersonById(saved.personId)) person->mInjuredLifeDrain = std::max(0.0f, saved.rate);
  for (int32_t id : s.wheelAfter)
    if (EGenericObject* object = kalen03::ObjectById(id)) object->Show();
  for (int32_t id : s.carAction)
    if (Actor* car = scene->FindActor(id)) scene->RemoveGenericObject(car);
  s.carAction.clear();
  for (int32_t id : s.carAfter)
    if (EGenericObject* object = kalen03::ObjectById(id)) object->Show();
  for (int32_t id : s.civilWorkers) {
    EPerson* worker = kalen03::PersonById(id);
    if (worker != nullptr && kalen03::SameName(worker->GetName().GetText(), "gazer") && !worker->IsHidden() &&
        kalen03::IsHealthy(*worker))
      worker->SetCivilianBehaviour(1);
  }
  // The identifiers are gathered from all the lists before anything is removed, and each one is
  // looked up again just before its removal, so those already gone are passed over.
  std::vector<int32_t> removed;
  for (const std::vector<int32_t>* list : {&s.sceneOne, &s.wheelBefore, &s.wheelAction, &s.rocketTrail})
    removed.insert(removed.end(), list->begin(), list->end());
  for (const std::vector<int32_t>& list : s.effects) removed.insert(removed.end(), list.begin(), list.end());
  for (int32_t id : removed)
    if (Actor* actor = scene->FindActor(id); actor != nullptr && kalen03::ObjectById(id) != nullptr)
      scene->RemoveGenericObject(actor);
  // Emptied so that later code finds no identifiers of removed objects; an action timer still
  // running then simply has no effects to show.
  for (std::vector<int32_t>* list : {&s.sceneOne, &s.wheelBefore, &s.wheelAction, &s.rocketTrail}) list->clear();
  for (std::vector<int32_t>& list : s.effects) list.clear();
}

// =============================================================================================
// The extremists' ambush and attack
// =============================================================================================

namespace {

constexpr int32_t kSightLayer = 16;
constexpr uint32_t kSightKinds = 8222;

// Compares the whole equipment value, not single bits: 64 or 128 counts, 192 doesn't. The result
// decides whether a weapon has to be equipped before the shot.
bool Kalen03HoldsFirearm(const EPerson& person) {
  const uint32_t equipment = person.GetEquipment();
  return equipment == 64 || equipment == 128;
}

// The middle of the bounding box, used as both ends of the sight line: a box from 0 to 180 in
// height gives 90, so the line doesn't run along the ground.
eng::Vec3 Kalen03Centre(const Actor& actor) { return (actor.mBoxMin + actor.mBoxMax) * 0.5f; }

}  // namespace

// Adds the tick to the extremist's timer on each call, so it must be called once per tick for each
// one. With an interval of 1 and ticks of 0.25 it returns null three times and answers on the
// fourth. The caller resets the timer when it acts; until then the extremist stays ready.
EPerson* EMissionKalen03::GetReadyExtremist(ExtremistRecord& extremist) {
  extremist.timer += GetMissionHost().GetTickLength();
  if (extremist.timer < mState.attackInterval) return nullptr;
  EPerson* person = kalen03::PersonById(extremist.personId);
  if (person == nullptr || !kalen03::IsHealthy(*person) || person->IsLinked() || person->GetVehicleId() >= 0)
    return nullptr;
  return person;
}

// Returns the first candidate in the grid's order that passes all tests, which need not be the
// nearest. Null means no gangster role, no grid or nobody suitable.
EPerson* EMissionKalen03::FindVisibleTarget(EPerson& person) {
  auto* role = dynamic_cast<PersonRoleGangster*>(person.GetRole());
  SceneGrid* grid = Actor::GetSceneGrid();
  if (role == nullptr || grid == nullptr) return nullptr;
  const float range = role->mReactionRange * PersonRoleGangster::kRangeUnit;
  // The query uses nine tenths of the range, and the loop then drops those beyond the range less
  // 10. For a range of 1000 these are 900 and 990; below 100 the second limit is the tighter one.
  if (!grid->FindObjects(person.mPosition.x, person.mPosition.y, person.mPosition.z, 0.9f * range, AK_PERSON))
    return nullptr;
  // The grid's list is reused by the next query: take the candidates first.
  std::vector<int32_t> candidates;
  for (Actor* actor : grid->GetResults())
    if (actor != nullptr && actor != &person) candidates.push_back(actor->GetId());
  const ERouteFinder* finder = ERouteFinder::Get();
  for (int32_t id : candidates) {
    EPerson* candidate = kalen03::PersonById(id);
    if (candidate == nullptr || !kalen03::IsHealthy(*candidate)) continue;
    if ((candidate->mPosition - person.mPosition).Length() > range - 10.0f) continue;
    if (candidate->GetOpenHouse() != person.GetOpenHouse()) continue;
    // Squad members are valid targets; anyone else is only if the role already has that person as
    // its target.
    if (candidate->GetRoleType() != PRT_SQUAD && candidate->GetId() != role->mTargetId) continue;
    // A hit on the line between the two centres rules the candidate out. Without a route finder
    // the test is skipped and the candidate counts as visible.
    if (finder != nullptr) {
      int32_t hitObject = -1;
      eng::Vec3 hitPoint{0.0f, 0.0f, 0.0f};
      if (finder->FindNearestIntersection(Kalen03Centre(person), Kalen03Centre(*candidate), kSightLayer, 0, kSightKinds,
                                          &hitObject, &hitPoint, &person, candidate))
        continue;
    }
    return candidate;
  }
  return nullptr;
}

// One step of the time before the attack: an extremist that sees a target shows itself and shoots,
// and one with neither target nor actions goes back into hiding.
void EMissionKalen03::UpdateAmbush() {
  State& s = mState;
  // By identifier: the actions pushed may change the records.
  std::vector<int32_t> ids;
  for (const ExtremistRecord& extremist : s.extremists) ids.push_back(extremist.personId);
  for (int32_t id : ids) {
    ExtremistRecord* extremist = FindExtremist(id);
    EPerson* person = extremist != nullptr ? GetReadyExtremist(*extremist) : nullptr;
    if (person == nullptr) continue;
    auto* role = dynamic_cast<PersonRoleGangster*>(person->GetRole());
    EPerson* target = FindVisibleTarget(*person);
    if (target != nullptr) {
      // A busy extremist isn't interrupted unless its next action is the idle EActionNOP. Its
      // timer isn't reset here, so it tries again on the next tick.
      if (person->HasActions() && !person->IsNextAction("EActionNOP")) continue;
      extremist->timer = 0.0f;
      person->Show();
      // With a firearm in hand the shot replaces the current actions. Otherwise equipping replaces
      // them and the shot is appended, since it can only follow the drawn weapon; the shot timer
      // is 4 instead of 3 in that case.
      if (Kalen03HoldsFirearm(*person)) {
        person->PushAction<EActionShoot>(APM_REPLACE, target, -1);
        if (role != nullptr) role->mShotTimer = 3.0f;
      } else {
        person->PushAction<EActionEquipWeapon>(APM_REPLACE, true);
        person->PushAction<EActionShoot>(APM_APPEND, target, -1);
        if (role != nullptr) role->mShotTimer = 4.0f;
      }
      person->PlayIdleAnim();
      person->SetPath(nullptr, true, 0.0f, false);
      person->SetAimTarget(target);
    } else if (!person->HasActions()) {
      person->SetAimTarget(nullptr);
      // The drone's target stays visible and selectable even when idle, so the player can still
      // act on it.
      if (id != s.droneTargetId) {
        person->Hide();
        person->mSelectable = false;
      }
    }
  }
}

// Picks among the healthy civil workers by edge distance on the ground, or returns null when there
// are none.
EPerson* EMissionKalen03::FindNearestWorker(EPerson& person) {
  const auto* role = dynamic_cast<const PersonRoleGangster*>(person.GetRole());
  EPerson* nearest = nullptr;
  float best = 0.0f;
  for (int32_t id : mState.civilWorkers) {
    EPerson* worker = kalen03::PersonById(id);
    if (worker == nullptr || !kalen03::IsHealthy(*worker)) continue;
    // The worker already targeted counts as distance 0, so the extremist doesn't change over to
    // one who comes closer: a target 500 away wins against another worker at 100.
    const float distance = role != nullptr && role->mTargetId == id ? 0.0f : person.GetEdgeDistance2D(*worker);
    if (nearest == nullptr || distance < best) {
      nearest = worker;
      best = distance;
    }
  }
  return nearest;
}

// One step of the attack, for extremists whose path has ended. Unlike the ambush, it chooses
// workers by distance with no test of sight, and it leaves anyone who still has actions alone.
void EMissionKalen03::UpdateAttack() {
  std::vector<int32_t> ids;
  for (const ExtremistRecord& extremist : mState.extremists)
    if (extremist.reachedPathEnd) ids.push_back(extremist.personId);
  for (int32_t id : ids) {
    ExtremistRecord* extremist = FindExtremist(id);
    EPerson* person = extremist != nullptr ? GetReadyExtremist(*extremist) : nullptr;
    if (person == nullptr) continue;
    auto* role = dynamic_cast<PersonRoleGangster*>(person->GetRole());
    if (role == nullptr || person->HasActions()) continue;
    EPerson* worker = FindNearestWorker(*person);
    // Without a worker the aim is dropped but the timer stays full, so the search is repeated on
    // the next tick.
    if (worker == nullptr) {
      person->SetAimTarget(nullptr);
      continue;
    }
    extremist->timer = 0.0f;
    float timing = 3.0f;
    if (Kalen03HoldsFirearm(*person)) {
      // Either this move or the equipping below replaces the old actions, so the shot can be
      // appended in both cases.
      person->MoveToObject(APM_REPLACE, worker, 24, 0, 50, 200);
    } else {
      person->PushAction<EActionEquipWeapon>(APM_REPLACE, true);
      timing = 4.0f;
    }
    person->PushAction<EActionShoot>(APM_APPEND, worker, -1);
    role->mShotTimer = timing;
    // The wait keeps the action list filled after the shot, and the HasActions test above
    // therefore holds back the next round until it is over, even if attackInterval has already
    // passed.
    person->PushAction<EActionWait>(APM_APPEND, 2.0f);
    person->PlayIdleAnim();
    person->SetPath(nullptr, true, 0.0f, false);
    person->SetAimTarget(worker);
  }
}
