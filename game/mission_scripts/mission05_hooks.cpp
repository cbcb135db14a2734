// EMission05's hooks: the timed hints, the cut-scenes and triggers, the rain fade, the sunken
// cars, the damage hooks with their reserves, and the entry points of the incidents.
#include <cstring>

#include "baselib/codepage.h"
#include "baselib/cvar.h"
#include "game/actions/action.h"
#include "game/actions/equipment_use_actions.h"
#include "game/mission_scripts/mission05.h"
#include "game/missions/game_camera.h"
#include "game/missions/mission_host.h"
#include "game/missions/mission_names.h"
#include "game/objects/prototype.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/scene/weather.h"
#include "game/session/game.h"
#include "game/vehicles/function_crane.h"
#include "game/vehicles/vehicle.h"

namespace {

// This match respects case, while Mission05SameText ignores it. A null class name matches nothing.
bool Mission05IsClass(const char* className, const char* name) {
  return className != nullptr && std::strcmp(className, name) == 0;
}

bool Mission05SameText(const char* text, const char* name) {
  return text != nullptr && BLAnsiCompareNoCase(text, name) == 0;
}

EVehicle* Mission05Vehicle(EGenericObject* object) { return dynamic_cast<EVehicle*>(object); }

// The result is -1 for null and for an object that is no vehicle, so callers can compare it with a
// kType value without a null check of their own.
int32_t Mission05VehicleType(EGenericObject* object) {
  const EVehicle* vehicle = Mission05Vehicle(object);
  return vehicle != nullptr ? vehicle->GetFunctionType() : -1;
}

EGenericObject* Mission05Object(int32_t id) {
  EScene* scene = EScene::Get();
  return scene != nullptr && id != -1 ? scene->FindGenericObject(id) : nullptr;
}

// The classes that start without any check of the mission.
constexpr const char* kMission05PlainClasses[] = {
    "EActionFindPath", "EActionTurnTo", "EActionMove", "EActionWait", "EActionShowIfNotColliding",
    "EActionFlyTo", "EActionUnitArrived", "EActionInterruptAnim",
};

}  // namespace

// The flag is set before the hint plays, so each slot of mState.once lets one hint through. Calls
// that share a slot share that one chance. The flag must be a valid index into the array.
void EMission05::PlayHintOnce(int flag, const char* hint) {
  bool& done = mState.once[flag];
  if (done) return;
  done = true;
  PlayHint(hint);
}

// =============================================================================================
// Tick and rain
// =============================================================================================

void EMission05::Tick() {
  ResumeCameraMove();
  EMission::Tick();
  UpdateIncidents();
  UpdateRain();
}

// The rain fades in a straight line from rainStart to zero over rainDuration seconds. With
// rainStart 80, rainDuration 20 and 5 seconds elapsed, 15 seconds remain, which is 75 percent, so
// the intensity is 60.
void EMission05::UpdateRain() {
  State& s = mState;
  if (s.rainFinished) return;
  s.rainElapsed += GetMissionHost().GetTickLength();
  // A fade of no length (or a broken one) ends the rain at once instead of dividing by zero.
  float intensity = 0.0f;
  if (s.rainDuration > 0.0f) {
    float remaining = s.rainDuration - s.rainElapsed;
    // The last tick usually overshoots the duration. Clamping gives an intensity of exactly zero
    // instead of a negative one, which would not be passed on to the scene.
    if (remaining < 0.0f) remaining = 0.0f;
    intensity = s.rainStart * (remaining * 100.0f / s.rainDuration) / 100.0f;
  }
  s.rainIntensity = intensity;
  if (intensity >= 0.0f)
    if (EScene* scene = EScene::Get())
      if (scene->mRain != nullptr) scene->mRain->SetIntensity(intensity);
  // The zero has already gone to the scene at this point, so the rain is not left at the faint
  // value of the tick before.
  if (intensity <= 0.0f) s.rainFinished = true;
}

// =============================================================================================
// Timers
// =============================================================================================

void EMission05::OnTimer(const char* name, float seconds) {
  (void)seconds;
  // Timer names are compared without regard to case, and a name not listed here does nothing. Most
  // hints are held back by a flag that records that the player has already done what the hint is
  // about.
  State& s = mState;
  if (Mission05SameText(name, "Hint02Time")) {
    // A dive before this timer runs out ends the chain: Hint03Time is not started either.
    if (s.unitDived) return;
    PlayHint("HINT_M05_02");
    StartTimer("Hint03Time", s.hint03Time);
  } else if (Mission05SameText(name, "Hint03Time")) {
    if (!s.unitDived) PlayHint("HINT_M05_03");
  } else if (Mission05SameText(name, "Hint04Time")) {
    if (!s.craneLiftedCar) PlayHint("HINT_M05_04");
  } else if (Mission05SameText(name, "Hint05Time")) {
    if (!s.jawsUsed) PlayHint("HINT_M05_05");
  } else if (Mission05SameText(name, "Hint06Time")) {
    if (!s.shipPersonRopeLifted) PlayHint("HINT_M05_06");
  } else if (Mission05SameText(name, "SinkingShipTime")) {
    // This only raises a flag. The sinking itself is done tick by tick in UpdateShipSinking.
    StartShipSinking();
  } else if (Mission05SameText(name, "Timer_Cutscene01Waiting")) {
    EndShipCutscene();
  } else if (Mission05SameText(name, "Hint16Time")) {
    if (!s.flbExtinguishing) PlayHint("HINT_M05_16");
  } else if (Mission05SameText(name, "Hint17Time")) {
    if (!s.ropeRescue) PlayHint("HINT_M05_17");
  } else if (Mission05SameText(name, "Hint18aTime")) {
    if (!s.installationStarted) PlayHint("HINT_M05_18");
    // The second timer starts whether or not the hint was played, and tests installationStarted
    // again when it runs out. A player who has still not begun by then gets the same hint a second
    // time.
    StartTimer("Hint18bTime", s.hint18bTime);
  } else if (Mission05SameText(name, "CSCWB")) {
    // OnMoveCollision starts this timer when the colliding ship first touches a boat of a type it
    // records.
    OnCollisionTimer();
  } else if (Mission05SameText(name, "Hint18bTime")) {
    if (!s.installationStarted) PlayHint("HINT_M05_18");
  }
}

// =============================================================================================
// Cut-scenes and triggers
// =============================================================================================

void EMission05::EndIntro() {
  State& s = mState;
  EndLetterbox(0.0f);
  if (GameCamera* camera = GetCameraController()) camera->EndCutscene(false, 0.0f);
  // The state is cleared so that a later finished camera move is not taken for the end of the
  // intro, which would create the objectives again.
  s.cutsceneState = kSceneNone;
  CreateObjectives();
  Game::ShowInfoBar();
  Game::ShowNavigator();
  if (EGenericObject* ship = Mission05Object(s.collidingShip)) ship->SetPathMode(false);
}

// The call does not say which move has finished, so cutsceneState has to tell. In any other state,
// such as kSceneAfterShip, nothing happens.
void EMission05::OnCameraMoveFinished() {
  State& s = mState;
  if (s.cutsceneState == kSceneIntro) {
    EndIntro();
  } else if (s.cutsceneState == kSceneShipMove) {
    // The camera rests on the ship for shipWaitingTime; when the timer runs out, OnTimer calls
    // EndShipCutscene.
    StartTimer("Timer_Cutscene01Waiting", s.shipWaitingTime);
    s.cutsceneState = kSceneNone;
  }
}

void EMission05::BeginShipCutscene() {
  State& s = mState;
  SetMusicLevel(0.2f);
  // This flag keeps the trigger from starting the scene again. It also opens the check in
  // OnActionStart that records the extinguishing.
  s.shipCutsceneStarted = true;
  if (GameCamera* camera = GetCameraController()) camera->BeginCutscene(true, false);
  BeginCutscene(0.0f);
  if (EScene* scene = EScene::Get())
    scene->PlayCameraPoint(BLString(mission05::kCameraPointCutsceneShip.narrow), s.shipTransitionTime, true, false);
  // OnCameraMoveFinished needs this state to start the waiting timer. Without it nothing here
  // would lead on to EndShipCutscene.
  s.cutsceneState = kSceneShipMove;
}

void EMission05::EndShipCutscene() {
  State& s = mState;
  EndLetterbox(0.0f);
  if (GameCamera* camera = GetCameraController()) camera->EndCutscene(true, s.shipTransitionTime);
  // OnCameraMoveFinished does not react to this state, so a camera move that finishes after the
  // scene does not start the wait again.
  s.cutsceneState = kSceneAfterShip;
  StartTimer("Hint16Time", s.hint16Time);
  PlayHint("HINT_M05_12");
  PlayHint("HINT_M05_13");
}

// The hints follow the first cut-scene end only; later calls just return true. In German one
// supervisor message takes the place of the three hints, and one flag covers both branches.
bool EMission05::OnCutsceneEnd() {
  bool& done = mState.once[kNewUnitHintsDone];
  if (done) return true;
  done = true;
  if (s_language.GetWString() == BLWString(u"de")) {
    PlaySupervisorMessage("HINT_M05_NEW_UNIT_01");
  } else {
    PlayHint("HINT_M05_NEW_UNIT_01");
    PlayHint("HINT_M05_NEW_UNIT_02");
    PlayHint("HINT_M05_NEW_UNIT_03");
  }
  return true;
}

void EMission05::OnTrigger(const char* triggerName, EGenericObject* object) {
  State& s = mState;
  if (object == nullptr) return;
  if (mission_names::Equals(mission05::kTriggerHint08aTrigger, triggerName)) {
    const EPerson* person = dynamic_cast<const EPerson*>(object);
    if (person == nullptr || person->GetRoleType() != PRT_DROWNING) return;
    const int32_t id = person->GetId();
    // Each drowning person counts once, however often the trigger fires. If persons 7, 9 and 7
    // enter in turn, the first gives hint 08a and the quieter music, the second gives 08b and the
    // third gives nothing.
    for (int32_t listed : s.triggeredDrowning)
      if (listed == id) return;
    s.triggeredDrowning.push_back(id);
    if (s.triggeredDrowning.size() == 1) {
      PlayHint("HINT_M05_08a");
      SetMusicLevel(0.1f);
    } else {
      PlayHint("HINT_M05_08b");
    }
  } else if (mission_names::Equals(mission05::kTriggerCutscene01trigger, triggerName)) {
    // The test against -1 keeps an object with the id -1 from matching a ship id that is not set.
    if (object->GetId() == s.collidingShip && s.collidingShip != -1 && !s.shipCutsceneStarted) BeginShipCutscene();
  } else if (mission_names::Equals(mission05::kTriggerExplosion01, triggerName)) {
    if (object->GetId() == s.collidingShip && s.collidingShip != -1) OnExplosionTrigger();
  }
}

// =============================================================================================
// The player's actions
// =============================================================================================

void EMission05::OnAfterCommand(const char* command, EGenericObject* unit, EGenericObject* target) {
  (void)unit;
  (void)target;
  // The order alone sets these flags, before the action has run, so hints 02, 03 and 05 stop as
  // soon as the player has given it. OnActionEnd sets the same flags when the work is done.
  if (Mission05SameText(command, "Dive")) mState.unitDived = true;
  if (Mission05SameText(command, "UseShears")) mState.jawsUsed = true;
}

int32_t EMission05::OnActionStart(const char* className, EActionInfo* info) {
  if (className == nullptr || info == nullptr) return 0;
  // These classes leave before the vehicle lookup and the incident hook. The result is 0 on every
  // path of this method.
  for (const char* plain : kMission05PlainClasses)
    if (Mission05IsClass(className, plain)) return 0;
  State& s = mState;
  EGenericObject* owner = info->owner;
  const int32_t type = Mission05VehicleType(owner);
  if (Mission05IsClass(className, "EActionDropWithCrane")) {
    // The car on the hook is put ashore: the first listed record of it not yet ashore.
    const EVehicle* crane = Mission05Vehicle(owner);
    const auto* function =
        crane != nullptr && type == kTypeCrane ? dynamic_cast<const EVehicleFunctionBKF*>(crane->GetFunction()) : nullptr;
    EScene* scene = EScene::Get();
    if (function == nullptr || scene == nullptr || function->mLoadId == -1 ||
        scene->FindVehicle(function->mLoadId) == nullptr)
      return 0;
    for (SunkenCar& car : s.sunkenCars) {
      // The record stays in the list and is only marked. If a car is put down, lifted again and
      // put down once more, the second drop finds its record marked and carsAshore does not rise
      // again.
      if (car.id != function->mLoadId || car.ashore) continue;
      car.ashore = true;
      ++s.carsAshore;
      break;
    }
    // This stands outside the loop, so the first vehicle that a crane puts down adds the objective
    // even if it is not among the sunken cars.
    if (!s.craneObjectiveAdded) {
      s.craneObjectiveAdded = true;
      mObjectives.AddWithCounts(kObjective03, 0, s.sunkenCarsAtStart);
      StartTimer("Hint05Time", s.hint05Time);
    }
  } else if (Mission05IsClass(className, "EActionExtinguish")) {
    if (s.shipCutsceneStarted && type == kTypeFLB) s.flbExtinguishing = true;
  } else if (Mission05IsClass(className, "EActionInstall")) {
    if (type == kTypeBLF) s.installationStarted = true;
  } else {
    return OnIncidentActionStart(className, *info);
  }
  return 0;
}

int32_t EMission05::OnActionEnd(const char* className, EActionInfo* info) {
  if (className == nullptr || info == nullptr) return 0;
  State& s = mState;
  if (Mission05IsClass(className, "EActionDive")) {
    s.unitDived = true;
    // Argument 1 is read as the target's id in each branch here, with -1 for no target.
    const int32_t target = info->GetInt(1);
    if (target == -1) return 0;
    for (const SunkenCar& car : s.sunkenCars)
      if (car.id == target) {
        // Dives are counted, not cars: three dives to the same listed car add three.
        ++s.carDives;
        break;
      }
    // The timer does not depend on the target being a listed car; a dive to any target starts it
    // unless the hint is suppressed.
    if (!s.diveHintSuppressed) StartTimer("Hint04Time", s.hint04Time);
  } else if (Mission05IsClass(className, "EActionLiftWithCrane")) {
    if (Mission05VehicleType(info->owner) != kTypeCrane || s.sunkenCars.empty()) return 0;
    const int32_t target = info->GetInt(1);
    for (const SunkenCar& car : s.sunkenCars) {
      if (car.id != target) continue;
      // The flag silences hint 04. The car stays in the list, because the drop that follows still
      // has to find its record.
      s.craneLiftedCar = true;
      if (EGenericObject* effect = Mission05Object(car.effect)) effect->StopEffects();
      break;
    }
  } else if (Mission05IsClass(className, "EActionUseEquipment")) {
    if (static_cast<uint32_t>(info->GetInt(3)) != equipment_use::kJaws) return 0;
    const int32_t target = info->GetInt(1);
    for (auto car = s.sunkenCars.begin(); car != s.sunkenCars.end(); ++car) {
      if (car->id != target) continue;
      ++s.carsOpened;
      s.jawsUsed = true;
      // Erasing invalidates the iterator, so the loop must end here. Later dives, lifts and drops
      // no longer match this record.
      s.sunkenCars.erase(car);
      break;
    }
  } else {
    OnIncidentActionEnd(className, *info);
  }
  return 0;
}

// =============================================================================================
// Arrivals, boats and spawns
// =============================================================================================

void EMission05::OnVehicleArrived(EGenericObject* object) {
  // Only the hint: the crews of reserve vehicles are not reported in this mission.
  const EVehicle* vehicle = Mission05Vehicle(object);
  if (vehicle != nullptr && vehicle->mNoAutoDeploy) PlayHint("HINT_M05_SUPPLY_04");
}

// The list filled here is what UpdateWhirlpoolBoats works through each tick. A boat listed twice
// would be pulled twice in one tick, hence the duplicate check.
void EMission05::OnBoatUnloaded(EGenericObject* vehicle) {
  if (vehicle == nullptr) return;
  const int32_t id = vehicle->GetId();
  for (int32_t listed : mState.unloadedBoats)
    if (listed == id) return;
  mState.unloadedBoats.push_back(id);
}

// For a prototype of type PT_OBJECT the column is set to 0 and the result is true. For null or any
// other type the caller's column is left untouched.
bool EMission05::IsSpawnBlocked(Actor* spawnPoint, Prototype* prototype, int32_t& column) {
  (void)spawnPoint;
  if (prototype == nullptr || prototype->GetType() != Prototype::PT_OBJECT) return false;
  column = 0;
  return true;
}

// =============================================================================================
// Damage and reserves
// =============================================================================================

void EMission05::DiverSupplyStep() {
  State& s = mState;
  if (s.supplyDiver <= 0 || s.once[kDiverSupplySent]) return;
  // This is a countdown shared by diver deaths and injuries. Starting from 2, the first call
  // leaves 1 and returns, and the second reaches 0 and sends the vehicle. A start value of zero or
  // less sends none.
  if (--s.supplyDiver > 0) return;
  s.once[kDiverSupplySent] = true;
  PlayHint("HINT_M03D_SUPPLY_11");
  DispatchVehicleOfType(kTypeRW);
}

void EMission05::OnPersonDied(EPerson* person) {
  if (person == nullptr || !person->IsDiver()) return;
  --mState.diversAlive;
  DiverSupplyStep();
}

void EMission05::OnPersonInjured(EPerson* person) {
  if (person == nullptr) return;
  State& s = mState;
  if (person->IsDiver()) {
    --s.diversUnhurt;
    // The supply step ends the hook once it sends the reserve.
    const bool sentBefore = s.once[kDiverSupplySent];
    DiverSupplyStep();
    // The injury that sends the reserve skips the hints below; other diver injuries still reach
    // them.
    if (!sentBefore && s.once[kDiverSupplySent]) return;
  }
  if (person->GetRoleType() == PRT_SQUAD) PlayHintOnce(kSquadInjuryHintDone, "HINT_M05_00");
  if (person->GetRoleType() == PRT_CIVILIAN && s.highriseB3 != -1) {
    for (const HighrisePerson& pair : s.highrisePersons)
      if (pair.person == person->GetId() && pair.house == s.highriseB3) {
        PlayHintOnce(kHighriseBInjuryHintDone, "HINT_M05_14");
        break;
      }
  }
}

// Besides being a hook, this is called directly by UpdateCaughtBoats and UpdateCollisionBoat
// before they remove a sunk boat, so such boats count towards the reserves too.
void EMission05::OnVehicleWrecked(EGenericObject* object) {
  EVehicle* vehicle = Mission05Vehicle(object);
  if (vehicle == nullptr) return;
  State& s = mState;
  if (!vehicle->IsCivil()) PlayHintOnce(kFirstWreckHintDone, "HINT_M05_01");
  const int32_t type = vehicle->GetFunctionType();
  // A lost vehicle of this type uses up the reserve count only while something is burning.
  if (s.supplyFLB > 0 && GetCounter("Burning Objects") > 0 && type == kTypeFLB) {
    // The vehicle is sent when the count reaches exactly 0. From then on the test above fails, so
    // it is sent once.
    if (--s.supplyFLB == 0) {
      PlayHint("HINT_M05_SUPPLY_01");
      DispatchVehicleOfType(kTypeFLB);
    }
  } else if (s.supplyFMB > 0 && type == kTypeFMB) {
    --s.fmbInService;
    if (--s.supplyFMB == 0) {
      PlayHint("HINT_M05_SUPPLY_02");
      DispatchVehicleOfType(kTypeTFMB);
    }
  }
}

// Ignition is never refused here. The call serves as the notice that one of the two houses is
// catching fire, and the flag lets each house start its injury wave once.
bool EMission05::IsIgnitionAllowed(EGenericObject* object, Actor* fireObject) {
  (void)fireObject;
  State& s = mState;
  if (object == nullptr) return true;
  const int32_t id = object->GetId();
  if (id == s.highriseB3 && id != -1 && !s.highriseB3WaveStarted) {
    s.highriseB3WaveStarted = true;
    StartHighriseInjuryWave(id);
  } else if (id == s.highriseA3 && id != -1 && !s.highriseA3WaveStarted) {
    s.highriseA3WaveStarted = true;
    StartHighriseInjuryWave(id);
  }
  return true;
}
