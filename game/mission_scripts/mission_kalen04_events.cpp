// The events of the current edition's fourth campaign mission: the reminders the player's
// commands silence, the supply units sent for lost vehicles and injured staff, the trapped persons
// freed by crane lifts, the fires and the casualties that set the fail flags.
#include <cstring>

#include "baselib/codepage.h"
#include "game/actors/virtual_object.h"
#include "game/mission_scripts/mission_kalen04.h"
#include "game/objects/generic_object.h"
#include "game/objects/generic_object_flags.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/vehicles/vehicle.h"

namespace {

// A null command matches nothing, and case does not matter, so the callers need no test of their
// own.
bool Kalen04Command(const char* command, const char* name) {
  return command != nullptr && BLAnsiCompareNoCase(command, name) == 0;
}

// The kinds the zone contents are collected for: vehicles and persons.
constexpr uint32_t kKalen04ZoneKinds = 8 + 16;

}  // namespace

// =============================================================================================
// Commands
// =============================================================================================

void EMissionKalen04::OnAfterCommand(const char* command, EGenericObject* unit, EGenericObject* target) {
  (void)unit;
  // The branches are exclusive, and each tests its flag before the name. A reminder already
  // silenced costs no comparison, and its timer is removed a single time.
  State& s = mState;
  if (!s.flags[kFlagDogSent] && Kalen04Command(command, "SendDog")) {
    s.flags[kFlagDogSent] = true;
    mTimers.Remove("M04_tvkalen_hint02");
  } else if (!s.flags[kFlagCraneUsed] && Kalen04Command(command, "LiftWithCrane")) {
    s.flags[kFlagCraneUsed] = true;
    mTimers.Remove("M04_tvkalen_hint03");
  } else if (!s.flags[kFlagRopeLiftDone] && Kalen04Command(command, "LiftWithRope") && s.magmaPhase) {
    // A rope lift counts during the magma phase when its target is a person standing in the zone
    // at the moment of the command. If the zone or the person is missing, or the person stands
    // outside, the flag stays clear and a later lift is tested again.
    EScene* scene = EScene::Get();
    Actor* actor = scene != nullptr && s.magmaZone != -1 ? scene->FindActor(s.magmaZone) : nullptr;
    auto* zone = dynamic_cast<VirtualObject*>(actor);
    if (zone == nullptr || target == nullptr || ToPerson(target) == nullptr) return;
    zone->CheckObjects(kKalen04ZoneKinds);
    for (Actor* found : zone->GetFoundObjects()) {
      if (found != target) continue;
      s.flags[kFlagRopeLiftDone] = true;
      break;
    }
  }
}

// =============================================================================================
// Arrivals, deliveries and crane lifts
// =============================================================================================

void EMissionKalen04::OnVehicleArrived(EGenericObject* vehicle) {
  // A supply unit sent in; the crew's arrival hook of the base does not run.
  EVehicle* unit = ToVehicle(vehicle);
  if (unit != nullptr && unit->mNoAutoDeploy) PlayHint("HINT_M11_SUPPLY_06");
}

void EMissionKalen04::OnUnloaded(EGenericObject* vehicle, EGenericObject* unloaded) {
  (void)vehicle;
  State& s = mState;
  // The -1 test keeps a mission without a chosen "BB" person from matching an unloaded object that
  // has no identifier either.
  if (unloaded == nullptr || s.chosenBB == -1 || unloaded->GetId() != s.chosenBB) return;
  if (s.flags[kFlagProgressBBPerson]) return;
  // Set before the points are added, so unloading the same person again brings no second 30.
  s.flags[kFlagProgressBBPerson] = true;
  AddProgress(30);
}

void EMissionKalen04::OnLiftedWithCrane(EGenericObject* object) {
  State& s = mState;
  // An object counts as debris over a person when it has both a link name and the link flag; other
  // lifted objects leave the trapped count alone.
  if (object == nullptr || object->mLinkName.IsEmpty() || !object->mLinkFlag) return;
  EGenericObject* person = object->FindLinkedObject();
  if (person == nullptr) return;
  // The count falls for each linked person found, chosen or not. Clearing OF_HIDDEN also applies
  // to both, while Show below is kept for the chosen ones.
  --s.trappedRemaining;
  person->ClearFlag(OF_HIDDEN);
  const int32_t id = person->GetId();
  bool chosen = id == s.chosenBB;
  for (int32_t ba : s.chosenBA) chosen = chosen || ba == id;
  if (chosen) person->Show();
}

// =============================================================================================
// Fires and lost vehicles
// =============================================================================================

bool EMissionKalen04::IsIgnitionAllowed(EGenericObject* object, Actor* fireObject) {
  (void)object;
  (void)fireObject;
  State& s = mState;
  // The flag is stored with the progress, so a load does not add the objective a second time.
  if (!s.objective3Added) {
    s.objective3Added = true;
    mObjectives.Add(kObjective03);
  }
  // Burning vehicles are left out of this count. Reaching the limit is enough: with a limit of 12,
  // a count of 12 already sets the flag.
  if (GetFireCount() >= s.failMaxBurning) s.failed[kFailTooManyFires] = true;
  return true;
}

// Called for its side effect, as the returned label is empty. Types 8 and 200 share one allowance:
// with counts of 1 and 1 the sum is 2, so one vehicle of type 8 is sent and both counts are reset.
// Resetting just one would let the next loss trigger a dispatch too early.
BLString EMissionKalen04::GetVehicleLabel(EGenericObject* vehicle) {
  if (vehicle == nullptr) return BLString();
  const int32_t type = vehicle->GetVehicleFunctionType();
  RequestSupply(type);
  if ((type == 8 || type == 200) && GetSupplyCount(200) + GetSupplyCount(8) >= 2) {
    // Played through the supply record's own hint text; a load keeps the record's hint set.
    const BLWString hint = GetSupplyHint(8);
    if (!hint.IsEmpty()) PlayHint(hint.ToNarrow().GetText());
    DispatchVehicleOfType(8);
    ResetSupplyCount(8);
    ResetSupplyCount(200);
  }
  return BLString();
}

void EMissionKalen04::OnVehicleWrecked(EGenericObject* vehicle) {
  if (vehicle == nullptr) return;
  State& s = mState;
  // The wreck of a type 2 vehicle costs the achievement for good here, while its hint plays once.
  if (vehicle->GetVehicleFunctionType() == 2) {
    PlayHintOnce(kFlagWreckHint, "M04_tvkalen_hint01");
    s.achievementPossible = false;
  }
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  bool ambulanceLeft = false;
  bool craneLeft = false;
  const ActorRegistry& vehicles = scene->mVehicles;
  // The walk ends as soon as both kinds are found.
  for (auto* node = vehicles.First(); node != nullptr && !(ambulanceLeft && craneLeft); node = vehicles.Next(node)) {
    EGenericObject* other = scene->FindGenericObject(node->mValue != nullptr ? node->mValue->GetId() : -1);
    // The wrecked vehicle is excluded by pointer, so the result does not depend on whether it is
    // already marked as wrecked. Hidden vehicles do not count either, which includes those held
    // back for the magma phase while they stay hidden.
    if (other == nullptr || other == vehicle || other->HasFlag(OF_HIDDEN) || other->IsWrecked()) continue;
    const int type = other->GetVehicleFunctionType();
    if (type == 22 || type == 24) ambulanceLeft = true;
    if (type == 1) craneLeft = true;
  }
  // Losing the last vehicle of a kind fails the mission if somebody still needs it at this moment:
  // injured persons for types 22 and 24, trapped persons for type 1.
  if (!ambulanceLeft && GetInjuredCount() > 0) s.failed[kFailNoAmbulance] = true;
  if (!craneLeft && GetTrappedCount() > 0) s.failed[kFailNoCrane] = true;
}

// =============================================================================================
// Persons
// =============================================================================================

void EMissionKalen04::OnPersonDied(EPerson* person) {
  if (person == nullptr) return;
  // The flags are just raised here; CurrentFailReason turns them into the reason shown.
  if (person->GetRoleType() == PRT_CIVILIAN) mState.failed[kFailCivilianDied] = true;
  if (person->GetRoleType() == PRT_SQUAD) mState.failed[kFailSquadDied] = true;
}

void EMissionKalen04::OnPersonInjured(EPerson* person) {
  if (person == nullptr) return;
  State& s = mState;
  // 1.
  const bool squad = person->GetRoleType() == PRT_SQUAD;
  if (squad) PlayHintOnce(kFlagSquadInjuryHint, "M04_tvkalen_hint00");
  if (person->IsFirefighter()) {
    ++s.injuredFirefighters;
    if (s.injuredFirefighters == s.supplyInjuredFirefighters) {
      // Stepping back by 5 makes the supply repeat after five more injuries. With a threshold of 3
      // the third injury sends a vehicle and leaves -2, and the eighth reaches 3 again.
      s.injuredFirefighters -= 5;
      DispatchVehicleOfType(7);
      PlayHint("M04_tvkalen_hint_nachschub03");
    }
  }
  if (squad || person->IsFirefighter()) s.achievementPossible = false;
  // 2.
  bool doctor = false;
  bool paramedic = false;
  if (EScene* scene = EScene::Get()) {
    const ActorRegistry& persons = scene->mPersons;
    for (auto* node = persons.First(); node != nullptr; node = persons.Next(node)) {
      EPerson* other = ToPerson(node->mValue);
      // The person just injured is skipped by pointer, whatever the injury state says by now;
      // other injured staff cannot help either.
      if (other == nullptr || other == person || other->GetInjuryState() >= 1) continue;
      if (other->IsDoctor())
        doctor = true;
      else if (other->IsParamedic())
        paramedic = true;
    }
  }
  // Both a doctor and a paramedic must be fit. The first shortage sends a type 22 vehicle, and
  // medicSupplySent then stays set, so the next injury that still finds one of them missing raises
  // the fail flag.
  if ((!doctor || !paramedic) && GetInjuredCount() > 0) {
    if (!s.medicSupplySent) {
      s.medicSupplySent = true;
      DispatchVehicleOfType(22);
      PlayHint("M04_tvkalen_hint_nachschub04");
    } else {
      s.failed[kFailNoMedic] = true;
    }
  }
  // 3.
  if (GetCounter("Person injuries") >= s.failMaxInjured) s.failed[kFailTooManyInjuries] = true;
}

// Other roles are ignored, and the flag keeps the hint to one playing however many civilians fall
// this low.
void EMissionKalen04::OnPersonHealthBelow15(EPerson* person) {
  if (person != nullptr && person->GetRoleType() == PRT_CIVILIAN)
    PlayHintOnce(kFlagCivilianHealthHint, "M04_tvkalen_hint04");
}
