// EMission07's hooks: the timed hints and the intro's start, the tutorial steps from orders,
// selections and the megaphone, the command rules on the first tower, the hurt and casualty hints
// with their reserves, wrecks and damage, and the arrivals.
#include <cstring>

#include "baselib/codepage.h"
#include "game/actions/action.h"
#include "game/mission_scripts/mission07.h"
#include "game/missions/mission_names.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/vehicles/vehicle.h"

namespace {

// A null text compares as different, so callers can pass a hook's string on unchecked; the second
// argument has no such guard and must be non-null. Letter case is ignored.
bool Mission07HookSame(const char* text, const char* name) {
  return text != nullptr && BLAnsiCompareNoCase(text, name) == 0;
}

// Gives -1 for a null object and for anything that is not a vehicle, because dynamic_cast yields
// null in both cases. The hooks can therefore compare the result with a kType constant without
// testing the unit first.
int32_t Mission07HookVehicleType(EGenericObject* object) {
  const EVehicle* vehicle = dynamic_cast<const EVehicle*>(object);
  return vehicle != nullptr ? vehicle->GetFunctionType() : -1;
}

}  // namespace

// The flag is a reference into mState.once, which is part of the saved progress, so a hint played
// before a save stays played after the load. The function does not tell the caller whether it
// played; a caller with more to do on the first occasion has to test the flag itself beforehand.
void EMission07::PlayHintOnce(int flag, const char* hint) {
  bool& done = mState.once[flag];
  if (done) return;
  done = true;
  PlayHint(hint);
}

void EMission07::Tick() { EMission::Tick(); }

bool EMission07::IsTowerOrBridgePart(int32_t id) const {
  // An object that was not found is held as -1, so without this test an id of -1 would match the
  // first missing part and count as a tower or bridge.
  if (id == -1) return false;
  for (int part : {kBridge1, kBridge2, kTower1Part1, kTower1Part2, kTower1Part3, kTower2Part1, kTower2Part2, kTower2Part3})
    if (mState.objects[part] == id) return true;
  return false;
}

// =============================================================================================
// Timers
// =============================================================================================

void EMission07::OnTimer(const char* name, float seconds) {
  (void)seconds;
  State& s = mState;
  // Once the police van has been emptied, or a police officer has been ordered to make an arrest
  // and so on, each lesson has its own flag; this one depends on kEmptyingDone alone, which
  // OnAfterCommand sets. A player who emptied the van before the timer ran out is not told how.
  if (!s.once[kEmptyingDone] && Mission07HookSame(name, mission07::kTimerTutorialHint01.narrow)) {
    // The flag is left alone here: it records that the player emptied the van, not that the hint
    // was played.
    PlayHint("HINT_M07_TUTORIAL_01");
  } else if (Mission07HookSame(name, mission07::kTimerHint13.narrow) && !mObjectives.IsSolved(kObjective02)) {
    PlayHint("HINT_M07_13");
  } else if (Mission07HookSame(name, mission07::kTimerCutSceneMissionStartStart.narrow)) {
    StartIntroFlight();
  }
}

// =============================================================================================
// Tutorial
// =============================================================================================

void EMission07::OnAfterCommand(const char* command, EGenericObject* unit, EGenericObject* target) {
  State& s = mState;
  const int32_t type = Mission07HookVehicleType(unit);
  // Both cannon steps need this result. Step 1 runs first because step 2 sets kCannonOnTowerHint
  // as well, and in the opposite order the first shot at a tower would silence its own hint.
  const bool extinguish = Mission07HookSame(command, "Extinguish");
  // 1. A cannon aimed at a tower or a bridge.
  if (!s.once[kCannonOnTowerHint] && target != nullptr && IsTowerOrBridgePart(target->GetId()) && type != -1 &&
      extinguish && type == kTypeCannon) {
    PlayHint("HINT_M07_TUTORIAL_05");
    s.once[kCannonOnTowerHint] = true;
  }
  // 2. Any order to put out a fire with the cannon ends the cannon lessons.
  if ((!s.once[kTowerTopFireSeen] || s.once[kCannonVehicleHint] || s.once[kCannonOnTowerHint]) && type == kTypeCannon &&
      extinguish) {
    s.once[kTowerTopFireSeen] = true;
    s.once[kCannonVehicleHint] = true;
    s.once[kCannonOnTowerHint] = true;
  }
  // 3. The police van emptied.
  if (!s.once[kEmptyingDone] && Mission07HookSame(command, "EmptyCar") && type == kTypePoliceVan)
    s.once[kEmptyingDone] = true;
  // 4. An arrest by a police officer.
  if (!s.once[kMegaphoneDone] && Mission07HookSame(command, "CatchPerson")) {
    const EPerson* person = dynamic_cast<const EPerson*>(unit);
    if (person != nullptr && person->IsPoliceman()) s.once[kMegaphoneDone] = true;
  }
}

// Used as a moment to teach and not as a rule: it returns true for each unit, and selecting a
// cannon or ladder vehicle may play a hint on the way.
bool EMission07::IsSelectionAllowed(EGenericObject* unit) {
  State& s = mState;
  const int32_t type = Mission07HookVehicleType(unit);
  if (type == kTypeCannon) {
    // The cannon hint waits for kTowerTopFireSeen. Selecting the cannon earlier leaves
    // kCannonVehicleHint unset, so a later selection can still play it.
    if (s.once[kTowerTopFireSeen] && !s.once[kCannonVehicleHint]) {
      PlayHint("HINT_M07_TUTORIAL_04");
      s.once[kCannonVehicleHint] = true;
    }
  } else if (type == kTypeLadder) {
    PlayHintOnce(kLadderHint, "HINT_M07_TUTORIAL_06");
  }
  return true;
}

int32_t EMission07::OnActionEnd(const char* className, EActionInfo* info) {
  State& s = mState;
  // The flag is tested first, so after the lesson is done the remaining checks are skipped. The
  // class name is compared with its exact letter case, unlike the command names.
  if (s.once[kMegaphoneDone] || info == nullptr || className == nullptr ||
      std::strcmp(className, "EActionGetEquipment") != 0)
    return 0;
  const EPerson* person = dynamic_cast<const EPerson*>(info->owner);
  // The equipment value is a set of bits, so the megaphone is tested with a mask and other
  // equipment carried at the same time does not matter.
  if (person != nullptr && person->IsPoliceman() && (person->GetEquipment() & kMegaphoneBit) != 0) {
    s.once[kMegaphoneDone] = true;
    PlayHint("HINT_M07_TUTORIAL_02");
  }
  return 0;
}

// =============================================================================================
// Command rules
// =============================================================================================

bool EMission07::IsCommandAllowed(const char* command, EGenericObject* unit, EGenericObject* target) {
  (void)command;
  // The rules below concern a unit acting on a target, so an order that lacks either is allowed.
  if (unit == nullptr || target == nullptr) return true;
  const State& s = mState;
  const int32_t id = target->GetId();
  const bool upper = id == s.objects[kTower1Part2] || id == s.objects[kTower1Part3];
  const bool tower1 = upper || id == s.objects[kTower1Part1];
  // The cannon is refused on parts 2 and 3 only and may still be used on part 1. Persons are
  // refused on all three parts by the next line.
  if (upper && Mission07HookVehicleType(unit) == kTypeCannon) return false;
  if (tower1 && dynamic_cast<const EPerson*>(unit) != nullptr) return false;
  return true;
}

// =============================================================================================
// Casualties, hurt persons, vehicles and arrivals
// =============================================================================================

void EMission07::OnPersonInjured(EPerson* person) {
  if (person == nullptr) return;
  State& s = mState;
  const int32_t role = person->GetRoleType();
  // 1-2.
  if (role == PRT_SQUAD) PlayHintOnce(kFirstSquadCasualtyHint, "HINT_M07_02");
  if (role == PRT_CIVILIAN) {
    // The first civilian casualty plays HINT_M07_10, and each later one plays HINT_M07_11 with no
    // limit.
    if (s.once[kFirstCivilianCasualtyHint]) {
      PlayHint("HINT_M07_11");
    } else {
      s.once[kFirstCivilianCasualtyHint] = true;
      PlayHint("HINT_M07_10");
    }
  }
  // 3. The reserves: a count that reaches 0 sends its reserve and ends the step.
  struct Rule {
    bool applies;
    int count;
    const char* hint;
    int32_t vehicleType;
  };
  const Rule rules[] = {
      {person->IsDoctor(), kDoctors, "HINT_M07_SUPPLY_01", kTypeDoctor},
      {person->IsParamedic(), kParamedics, "HINT_M07_SUPPLY_02", kTypeAmbulance},
      {person->IsPoliceman(), kPolicemen, "HINT_M07_SUPPLY_03", kTypePoliceVan},
      {person->IsFirefighter(), kFirefighters, "HINT_M07_SUPPLY_04", kTypeFirefighters},
  };
  for (const Rule& rule : rules) {
    // A reference into the saved reserve counts, so the decrement below outlives a save.
    int32_t& count = s.reserve[rule.count];
    // A count at 0 is spent. Skipping it keeps the number from going negative and keeps the same
    // reserve from being sent twice.
    if (!rule.applies || count <= 0) continue;
    --count;
    // With the default of 3 firefighters, the first two casualties only lower the count to 2 and
    // 1; the third brings it to 0 and sends the vehicle.
    if (count == 0) {
      PlayHint(rule.hint);
      DispatchVehicleOfType(rule.vehicleType);
      return;
    }
  }
}

void EMission07::OnInjuryAdded(EPerson* person, int32_t cause) {
  if (person == nullptr) return;
  State& s = mState;
  const int32_t role = person->GetRoleType();
  // The squad and civilian hints need cause 0 or 1, while the doctor hint below takes any cause.
  const bool plain = cause == 0 || cause == 1;
  // The flags are tested in the conditions as well as in PlayHintOnce, so that a spent hint lets
  // the chain go on. A doctor whose role is PRT_SQUAD can get HINT_M07_00 on one injury and
  // HINT_M07_00b on the next.
  if (!s.once[kSquadHurtHint] && role == PRT_SQUAD && plain) {
    PlayHintOnce(kSquadHurtHint, "HINT_M07_00");
  } else if (!s.once[kCivilianHurtHint] && role == PRT_CIVILIAN && plain) {
    PlayHintOnce(kCivilianHurtHint, "HINT_M07_09");
  } else if (!s.once[kDoctorHurtHint] && person->IsDoctor()) {
    PlayHintOnce(kDoctorHurtHint, "HINT_M07_00b");
  }
}

void EMission07::OnPersonHealthBelow15(EPerson* person) {
  (void)person;
  // Without this test the music level would be set again for each person who falls this low, since
  // PlayHintOnce only holds back the hint.
  if (mState.once[kLowLifeHint]) return;
  PlayHintOnce(kLowLifeHint, "HINT_M07_12");
  SetMusicLevel(0.1f);
}

void EMission07::OnVehicleWrecked(EGenericObject* vehicle) {
  if (vehicle == nullptr) return;
  State& s = mState;
  if (!vehicle->IsCivil()) PlayHintOnce(kFirstWreckHint, "HINT_M07_03");
  int32_t& ambulances = s.reserve[kAmbulances];
  // With the default reserve of 1, the first wrecked ambulance brings the replacement. The count
  // is then 0, so losing the replacement sends nothing more.
  if (ambulances > 0 && Mission07HookVehicleType(vehicle) == kTypeAmbulance) {
    --ambulances;
    if (ambulances == 0) {
      PlayHint("HINT_M07_SUPPLY_05");
      DispatchVehicleOfType(kTypeAmbulance);
    }
  }
}

void EMission07::OnVehicleDamaged(EGenericObject* vehicle) {
  if (vehicle == nullptr || vehicle->IsCivil() || mState.once[kVehicleDamagedHint]) return;
  PlayHintOnce(kVehicleDamagedHint, "HINT_M07_01");
  SetMusicLevel(0.1f);
}

void EMission07::OnVehicleArrived(EGenericObject* object) {
  // The crews of arriving vehicles are not reported in this mission.
  State& s = mState;
  const EVehicle* vehicle = dynamic_cast<const EVehicle*>(object);
  if (vehicle != nullptr && vehicle->mNoAutoDeploy) PlayHint("HINT_M07_SUPPLY_06");
  ++s.vehicleArrivals;
  // The counter goes up by one for each arrival and is compared for equality, so the announcement
  // comes once: with 4 vehicles at the start it is made on the fourth arrival and not on the
  // fifth.
  if (s.vehicleArrivals != s.vehiclesAtStart) return;
  if (IsGermanLanguage()) {
    PlaySupervisorMessage("HINT_M07_NEW_UNIT_01");
  } else {
    PlayHint("HINT_M07_NEW_UNIT_01");
    PlayHint("HINT_M07_NEW_UNIT_02");
  }
}
