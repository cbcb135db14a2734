// The events of the current edition's second campaign mission that its counts and failures are
// made of: injuries and deaths, fires starting and going out with the spark sets they light, lost
// and replaced vehicles, the civil trucks' hold and the fire plane's reload.
#include <cstring>

#include "baselib/codepage.h"
#include "game/mission_scripts/mission_kalen02.h"
#include "game/objects/generic_object.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/vehicles/vehicle.h"

namespace {

// Engine events are turned here into the counters and flags of the saved progress: persons hurt or
// dead, fires lit or put out, vehicles wrecked, requested again or arriving. Objects are
// recognised by name, ignoring case, and a null name matches nothing. The ignition and destruction
// hooks raise and lower the same burning counts and switch the spark sets on and off; a lit set
// starts a timer under its own name, which comes back through OnTimer to OnSparkTimer. The
// destruction hook is also where game phase 1 gets started.
bool Kalen02SameName(const char* a, const char* b) {
  return a != nullptr && b != nullptr && BLAnsiCompareNoCase(a, b) == 0;
}

// The site and its generator share one count, burningDigging, so both hooks have to go through
// this same test.
bool Kalen02IsDigging(const char* name) {
  return Kalen02SameName(name, EMissionKalen02::kDiggingFire) ||
         Kalen02SameName(name, EMissionKalen02::kDiggingGenerator);
}

// Whether another person of the scene, unhurt, passes the test.
template <class Test>
bool Kalen02AnotherUnhurt(const EPerson* except, Test test) {
  // The person passed in is skipped whatever its state, so the answer does not depend on whether
  // its injury is already entered. Without a scene the answer is false, which the callers read as
  // nobody being left.
  EScene* scene = EScene::Get();
  if (scene == nullptr) return false;
  const ActorRegistry& persons = scene->mPersons;
  for (auto* node = persons.First(); node != nullptr; node = persons.Next(node)) {
    EPerson* person = ToPerson(node->mValue);
    if (person == nullptr || person == except || person->GetInjuryState() > 0) continue;
    if (test(*person)) return true;
  }
  return false;
}

}  // namespace

// =============================================================================================
// Persons
// =============================================================================================

void EMissionKalen02::OnPersonInjured(EPerson* person) {
  if (person == nullptr) return;
  State& s = mState;
  mInjuredThisTick = true;
  if (person->GetRoleType() == PRT_CIVILIAN) ++s.injuredCivilians;
  // One message for each time the flag was raised: it is cleared right after, so further injuries
  // stay silent until it is set again.
  if (s.objective2MessageGiven) PlaySupervisorMessage("M02_tvkalen_superv_obj09");
  s.objective2MessageGiven = false;
  if (person->IsDoctor()) {
    ++s.injuredDoctors;
    // Doctors and paramedics are judged separately. With two doctors, the first injury leaves one
    // unhurt and changes nothing; the second sets medicMissing, even if every paramedic is well.
    if (!Kalen02AnotherUnhurt(person, [](const EPerson& p) { return p.IsDoctor(); })) s.medicMissing = true;
  } else if (person->IsParamedic()) {
    ++s.injuredParamedics;
    if (!Kalen02AnotherUnhurt(person, [](const EPerson& p) { return p.IsParamedic(); })) s.medicMissing = true;
  } else if (person->IsFirefighter()) {
    ++s.injuredFirefighters;
  }
  if (person->GetRoleType() == PRT_SQUAD) PlayHintOnce(0);
  // Every fifth injured firefighter sends one vehicle. Five are taken off instead of zeroing the
  // count, so a surplus would carry over to the next one.
  if (s.injuredFirefighters >= 5) {
    s.injuredFirefighters -= 5;
    DispatchVehicleOfType(7);
    PlayHint("M02_tvkalen_hint_nachschub05");
  }
  // One vehicle replaces a pair. With two doctors and one paramedic hurt, one vehicle goes out and
  // one doctor stays counted until the next paramedic is hurt.
  if (s.injuredDoctors >= 1 && s.injuredParamedics >= 1) {
    --s.injuredDoctors;
    --s.injuredParamedics;
    DispatchVehicleOfType(22);
    PlayHint("M02_tvkalen_hint_nachschub07");
  }
  if (mObjectives.IsSolved(kObjective02)) mObjectives.SetSolved(kObjective02, false);
}

void EMissionKalen02::OnPersonDied(EPerson* person) {
  if (person == nullptr) return;
  // Deaths only set flags, so a second death of the same kind changes nothing.
  if (person->GetRoleType() == PRT_CIVILIAN) mState.civilianDied = true;
  if (person->GetRoleType() == PRT_SQUAD) mState.squadMemberDied = true;
}

// =============================================================================================
// Fires and sparks
// =============================================================================================

bool EMissionKalen02::IsIgnitionAllowed(EGenericObject* object, Actor* fireObject) {
  (void)fireObject;
  // Only a null object is refused. For the rest this hook counts and reacts but does not forbid
  // the fire.
  if (object == nullptr) return false;
  State& s = mState;
  const BLString narrow = object->GetName();
  const char* name = narrow.GetText();
  // Any object counts here, also one whose name matches none of the tests below.
  if (s.gamePhase == 2) s.ignitionInGamePhase2 = true;
  if (Kalen02IsDigging(name) || Kalen02SameName(name, kCampFire)) s.achievementBlocked = true;
  if (Kalen02IsDigging(name)) {
    // Raised here and lowered in IsDestructionAllowed. Both must test the same names, or the count
    // drifts away from the fires that really burn.
    ++s.burningDigging;
    s.diggingIgnited = true;
    PlayHintOnce(3);
  }
  LightSparks(name);
  if (Kalen02SameName(name, kCampTree)) PlayHintOnce(6);
  if (Kalen02SameName(name, kCampFire)) {
    PlayHintOnce(7);
    ++s.burningCamp;
    s.campIgnited = true;
  }
  return true;
}

bool EMissionKalen02::IsDestructionAllowed(EGenericObject* object) {
  State& s = mState;
  // This stands before the null test, so the step can happen on a call without an object too. With
  // stepThreshold 1, a counter of 2 keeps game phase 0 and a counter of 1 ends it.
  // StartGamePhaseOne sets the phase to 1, which keeps later calls from starting it again.
  if (s.gamePhase == 0 && GetCounter("Burning Objects") <= s.stepThreshold) StartGamePhaseOne();
  if (object == nullptr) return true;
  const BLString narrow = object->GetName();
  const char* name = narrow.GetText();
  if (Kalen02IsDigging(name)) --s.burningDigging;
  if (Kalen02SameName(name, kCampFire)) --s.burningCamp;
  PutOutSparks(name);
  return true;
}

void EMissionKalen02::LightSparks(const char* name) {
  for (SparkRecord& spark : mState.sparks) {
    if (!Kalen02SameName(spark.name.GetText(), name)) continue;
    // A set that is already active keeps its running timer, so a repeated ignition cannot push
    // back the moment its target catches fire.
    if (spark.active) return;
    spark.active = true;
    // The timer is named after the set itself; that name is all OnSparkTimer has to find the
    // record again.
    mTimers.Add(spark.name.GetText(), 1, mState.sparkTime);
    mTimers.Restart(spark.name.GetText());
    if (EScene* scene = EScene::Get()) {
      const ActorRegistry& objects = scene->mGenericObjects;
      for (auto* node = objects.First(); node != nullptr; node = objects.Next(node)) {
        // Unlike the source's name, the effect's name must match in case as well. The walk does
        // not stop at the first match, so several effect objects of one name all start.
        if (node->mValue == nullptr || std::strcmp(node->mValue->GetName().GetText(), spark.effect.GetText()) != 0)
          continue;
        if (EGenericObject* effect = scene->FindGenericObject(node->mValue->GetId())) effect->StartEffects();
      }
    }
    PlayHintOnce(2);
    return;
  }
}

void EMissionKalen02::PutOutSparks(const char* name) {
  for (SparkRecord& spark : mState.sparks) {
    if (!Kalen02SameName(spark.name.GetText(), name)) continue;
    if (!spark.active) return;
    spark.active = false;
    // Removing the timer is what saves the target: with a sparkTime of 5, a source put out after 3
    // lights nothing. A later ignition adds the timer afresh and waits the full time.
    mTimers.Stop(spark.name.GetText());
    mTimers.Remove(spark.name.GetText());
    if (EScene* scene = EScene::Get()) {
      const ActorRegistry& objects = scene->mGenericObjects;
      for (auto* node = objects.First(); node != nullptr; node = objects.Next(node)) {
        if (node->mValue == nullptr || std::strcmp(node->mValue->GetName().GetText(), spark.effect.GetText()) != 0)
          continue;
        if (EGenericObject* effect = scene->FindGenericObject(node->mValue->GetId())) effect->StopEffects();
      }
    }
    return;
  }
}

bool EMissionKalen02::OnSparkTimer(const char* name) {
  EScene* scene = EScene::Get();
  for (const SparkRecord& spark : mState.sparks) {
    if (!Kalen02SameName(spark.name.GetText(), name)) continue;
    Actor* target = scene != nullptr ? scene->FindObjectByName(spark.target.GetText()) : nullptr;
    EGenericObject* object = target != nullptr ? scene->FindGenericObject(target->GetId()) : nullptr;
    // A target that already burns is left alone. The record stays active afterwards, so the set is
    // not timed again until PutOutSparks has run for its source.
    if (object != nullptr && !object->IsBurning()) object->IgniteHeatedFireObjects();
    // A known set answers true even when its target is gone, which keeps OnTimer from trying the
    // name as a cloud timer.
    return true;
  }
  return false;
}

// =============================================================================================
// Vehicles and traffic
// =============================================================================================

void EMissionKalen02::OnVehicleWrecked(EGenericObject* vehicle) {
  if (vehicle == nullptr) return;
  if (!vehicle->IsCivil()) PlayHintOnce(1);
  const int type = vehicle->GetVehicleFunctionType();
  // Types 22 and 24 stand in for each other: as long as one vehicle of either type is not wrecked,
  // the loss is not counted.
  if (type != 22 && type != 24) return;
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  const ActorRegistry& vehicles = scene->mVehicles;
  for (auto* node = vehicles.First(); node != nullptr; node = vehicles.Next(node)) {
    EGenericObject* other = scene->FindGenericObject(node->mValue != nullptr ? node->mValue->GetId() : -1);
    // The vehicle reported here is skipped by identity, so it does not matter whether it already
    // answers as wrecked.
    if (other == nullptr || other == vehicle || other->IsWrecked()) continue;
    const int otherType = other->GetVehicleFunctionType();
    if (otherType == 22 || otherType == 24) return;
  }
  // As the rule stands: with anybody injured on the map the loss is not counted.
  const ActorRegistry& persons = scene->mPersons;
  for (auto* node = persons.First(); node != nullptr; node = persons.Next(node)) {
    EPerson* person = ToPerson(node->mValue);
    if (person != nullptr && person->GetInjuryState() >= 1) return;
  }
  mState.ambulanceLost = true;
}

BLString EMissionKalen02::GetVehicleLabel(EGenericObject* vehicle) {
  if (vehicle == nullptr) return BLString();
  const int32_t type = vehicle->GetVehicleFunctionType();
  RequestSupply(type);
  // Types 8 and 200 share one tally: one request for each makes 2 and sends a single vehicle of
  // type 8. Both counts are then reset, as leaving one standing would let the next request trigger
  // too early.
  if ((type == 8 || type == 200) && GetSupplyCount(200) + GetSupplyCount(8) >= 2) {
    PlayHint(GetSupplyHint(8).ToNarrow().GetText());
    DispatchVehicleOfType(8);
    ResetSupplyCount(8);
    ResetSupplyCount(200);
  }
  return BLString();
}

void EMissionKalen02::OnVehicleArrived(EGenericObject* vehicle) {
  // A supply unit sent in; the crew's arrival hook of the base does not run.
  EVehicle* unit = ToVehicle(vehicle);
  if (unit != nullptr && unit->mNoAutoDeploy) PlayHint("HINT_M11_SUPPLY_06");
}

void EMissionKalen02::OnTrigger(const char* triggerName, EGenericObject* object) {
  // Other triggers, and objects that are not vehicles, are dropped before the traffic hold sees
  // them.
  if (!Kalen02SameName(triggerName, kTruckWait) || ToVehicle(object) == nullptr) return;
  GetTrafficHold().OnVehicle(triggerName, object);
}

// =============================================================================================
// Fire plane and reminders
// =============================================================================================

void EMissionKalen02::OnAfterCommand(const char* command, EGenericObject* unit, EGenericObject* target) {
  (void)unit;
  (void)target;
  State& s = mState;
  if (Kalen02SameName(command, "PickSendFirePlanePosition")) {
    // A command given while the plane is still reloading does not restart the timer, so it cannot
    // lengthen the wait. OnTimer sets the plane ready again.
    if (s.firePlaneReady) {
      s.firePlaneReady = false;
      mTimers.Restart(kTimerFirePlane);
    }
  } else if (!Kalen02SameName(command, "Extinguish")) {
    return;
  }
  if (!s.hintPlayed[4]) {
    // The reminder is marked as played without being played, since the player has just done what
    // it would suggest. Its timer is dropped as well.
    s.hintPlayed[4] = true;
    mTimers.Stop(kTimerHint04);
    mTimers.Remove(kTimerHint04);
  }
  // The second reminder is cancelled only in game phase 2; extinguishing something earlier leaves
  // it untouched.
  if (s.gamePhase == 2 && !s.hintPlayed[8]) {
    s.hintPlayed[8] = true;
    mTimers.Stop(kTimerHint08);
    mTimers.Remove(kTimerHint08);
  }
}
