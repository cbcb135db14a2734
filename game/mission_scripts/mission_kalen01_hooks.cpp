// EMissionKalen01's answers to the game's events: fires lit and put out (the end of part one, the
// platform's timer and the camp fires), the commands that teach a hint, injuries and deaths,
// wrecked and arriving vehicles with the reinforcements they bring, and the second wave held
// back until part two.
#include <algorithm>
#include <cstring>

#include "audio/music.h"
#include "baselib/codepage.h"
#include "game/actions/small_actions.h"
#include "game/mission_scripts/mission_kalen01.h"
#include "game/objects/fire_object.h"
#include "game/missions/mission_host.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/vehicles/vehicle.h"

namespace {

// Matches the whole name regardless of case. A null object matches nothing, so callers pass theirs
// on unchecked.
bool Kalen01HookNamed(const EGenericObject* object, const char* name) {
  return object != nullptr && BLAnsiCompareNoCase(object->GetName().GetText(), name) == 0;
}

// Finds the part anywhere in the name, but here case counts: "fire_camp" matches "fire_camp_03"
// and not "Fire_Camp_03".
bool Kalen01HookNameHas(const EGenericObject* object, const char* part) {
  return object != nullptr && std::strstr(object->GetName().GetText(), part) != nullptr;
}

// Whether a fire of the object burns on beside the one going out: that one has stopped burning
// (spent) or was cooled below zero (put out) when the mission is asked.
bool Kalen01BurnsOn(const EGenericObject& object) {
  for (const Actor* actor : object.mFireObjects) {
    const EFireObject* fire = ToFireObject(actor);
    // A temperature of exactly 0 still counts as burning; only a value below it means put out.
    if (fire != nullptr && fire->mActive && fire->mBurning && fire->mTemperature >= 0.0f) return true;
  }
  return false;
}

bool Kalen01Holds(const std::vector<int32_t>& list, int32_t id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

}  // namespace

// The caller's flag is raised before the hint plays, so a further call with the same flag does
// nothing.
void EMissionKalen01::PlayFlaggedHint(bool& flag, const char* textId) {
  if (flag) return;
  flag = true;
  PlayHint(textId);
}

// =============================================================================================
// Fires
// =============================================================================================

bool EMissionKalen01::IsDestructionAllowed(EGenericObject* object) {
  // The answer is always yes. The question serves as the signal that a fire is going out, and it
  // is passed on only once the mission has started.
  if (mStarted) OnFireOut(object);
  return true;
}

// Runs for each fire that goes out and decides whether it was the last one: the first time this
// ends part one, in part two it solves objective 1.
void EMissionKalen01::OnFireOut(EGenericObject* object) {
  State& s = mState;
  const int32_t burning = GetMissionCounter("Burning Vehicles") + GetMissionCounter("Burning Objects") +
                          GetMissionCounter("Burning Houses");
  const char* platformTimer = kTimerNames[kTimerPlatformBurning];
  // The platform counts as put out once none of its fires burns on.
  if (Kalen01HookNamed(object, kPlatform) && mTimers.IsRunning(platformTimer) && !Kalen01BurnsOn(*object))
    mTimers.Stop(platformTimer);
  // The fire going out still counts among the burning ones.
  if (burning > 1 || s.cutscenePhase != kPhaseNone) {
    // With a count of 2, one other fire is left, so the objective is set back to unsolved; with a
    // count of 1 this is the last fire and the code goes on. During a cut-scene even the last fire
    // stops here.
    mObjectives.SetSolved(kObjective01, false);
    return;
  }
  // The end of part one gives 30 percent and starts the flight, but returns before objective 1 is
  // marked solved; that takes a last fire put out in part two.
  if (!s.partTwoReached) {
    AddProgress(kStepPartOne);
    StartHotelFlight();
    return;
  }
  mObjectives.SetSolved(kObjective01, true);
  // Objective 1 can be lost and solved again when something reignites. The flag keeps the 25
  // percent and the message to the first time.
  if (!s.objective1ProgressGiven) {
    s.objective1ProgressGiven = true;
    AddProgress(kStepObjective1);
    PlaySupervisorMessage("M01_tvkalen_superv_obj01");
  }
}

bool EMissionKalen01::IsIgnitionAllowed(EGenericObject* object, Actor* fireObject) {
  (void)fireObject;
  // The map's fires light while it loads, before the mission has its lists and tuning: they are
  // taken up once it has started.
  if (!mStarted) {
    // The identifier is kept rather than the pointer, because the object may be gone by the time
    // the start takes it up.
    if (object != nullptr) mIgnitedBeforeStart.push_back(object->GetId());
    return true;
  }
  OnIgnition(object);
  return true;
}

void EMissionKalen01::TakeUpEarlyIgnitions() {
  std::vector<int32_t> ids;
  // The swap empties the member before any object is handled, so the same ignitions can't be taken
  // up twice.
  ids.swap(mIgnitedBeforeStart);
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  for (int32_t id : ids) {
    EGenericObject* object = scene->FindGenericObject(id);
    // A fire that went out between loading and the start is left out.
    if (object != nullptr && object->IsBurning()) OnIgnition(object);
  }
}

void EMissionKalen01::OnIgnition(EGenericObject* object) {
  State& s = mState;
  // Stands apart from the chain below, so the camp fires are counted anew at every camp ignition,
  // whether or not a hint is still due.
  if (Kalen01HookNameHas(object, kCampFire)) OnCampFireIgnited();
  if (Kalen01HookNameHas(object, kDrillingFire) && !s.hintPlayed[kHintDrillingFire]) {
    PlayHintOnce(kHintDrillingFire);
  } else if (Kalen01HookNamed(object, kPlatform)) {
    if (!s.hintPlayed[kHintPlatformIgnited]) {
      PlayHintOnce(kHintPlatformIgnited);
      if (MusicPlayer* music = MusicPlayer::Get()) music->SetLevel(0.1f);
    }
    const char* platformTimer = kTimerNames[kTimerPlatformBurning];
    // A further fire on a platform that already burns doesn't restart the timer, so the time
    // allowed runs from the first one. OnFireOut stops the timer once no fire is left there.
    if (!mTimers.IsRunning(platformTimer)) mTimers.Restart(platformTimer);
  }
}

void EMissionKalen01::OnCampFireIgnited() {
  State& s = mState;
  EScene* scene = EScene::Get();
  int32_t count = 0;
  for (int32_t id : s.campFires) {
    const EGenericObject* fire = scene != nullptr ? scene->FindGenericObject(id) : nullptr;
    if (fire != nullptr && fire->IsBurning()) ++count;
  }
  // Hint and failure are tested separately on the same count, so one ignition can bring both. With
  // a limit of 4, three burning fires pass and the fourth sets the failure flag.
  if (count >= s.campFireHintThreshold && !s.hintPlayed[kHintCampFires]) PlayHintOnce(kHintCampFires);
  if (count >= s.campFireLimit) s.failed[kFailCampFires] = true;
}

// =============================================================================================
// Commands
// =============================================================================================

void EMissionKalen01::OnAfterCommand(const char* command, EGenericObject* unit, EGenericObject* target) {
  (void)unit;
  (void)target;
  if (command == nullptr) return;
  State& s = mState;
  struct Taught {
    const char* command;
    int hint;
    bool partTwo;
  };
  // Commands that make a hint needless: using one raises the hint's flag without playing it. The
  // last two count only once part two is reached, so an earlier use leaves their hints open.
  static constexpr Taught kTaught[] = {{"Extinguish", kHintExtinguish, false},
                                       {"ShipDropWater", kHintShipDropWater, false},
                                       {"LiftWithCrane", kHintLiftWithCrane, true},
                                       {"Pull", kHintPull, true}};
  for (const Taught& taught : kTaught) {
    if (std::strcmp(command, taught.command) != 0) continue;
    if (taught.partTwo && !s.partTwoReached) continue;
    if (s.hintPlayed[taught.hint]) continue;
    s.hintPlayed[taught.hint] = true;
    return;
  }
}

// =============================================================================================
// Persons
// =============================================================================================

void EMissionKalen01::OnPersonInjured(EPerson* person) {
  if (person == nullptr) return;
  State& s = mState;
  // 1.
  if (person->GetRoleType() == PRT_SQUAD) PlayHintOnce(kHintSquadInjured);
  // 2. Who is left to treat the injured.
  bool doctorLeft = false;
  bool paramedicLeft = false;
  if (EScene* scene = EScene::Get()) {
    for (auto* node = scene->mPersons.First(); node != nullptr; node = scene->mPersons.Next(node)) {
      EPerson* other = ToPerson(node->mValue);
      // The person just injured is left out whatever state they report, as are all who are already
      // injured.
      if (other == nullptr || other == person || other->GetInjuryState() > 0) continue;
      if (other->IsDoctor())
        doctorLeft = true;
      else if (other->IsParamedic())
        paramedicLeft = true;
    }
  }
  // One missing profession is enough. The first time, a reserve ambulance is sent instead of a
  // failure; after that, any injury that finds no doctor or no paramedic sets the flag of the
  // missing one.
  if (!doctorLeft || !paramedicLeft) {
    if (!s.reserveAmbulanceSent) {
      s.reserveAmbulanceSent = true;
      DispatchVehicleOfType(kAmbulanceType);
      PlayHint("M01_tvkalen_hint_nachschub04");
    } else {
      if (!doctorLeft) s.failed[kFailNoDoctor] = true;
      if (!paramedicLeft) s.failed[kFailNoParamedic] = true;
    }
  }
  // 3.
  if (person->IsFirefighter()) {
    if (++s.injuredFirefighters >= kFirefighterSupplyEvery) {
      // Taking off 5 starts the next count: the fifth injury brings an engine, and so does the
      // tenth.
      s.injuredFirefighters -= kFirefighterSupplyEvery;
      DispatchVehicleOfType(kFirefighterSupplyType);
      PlayHint("M01_tvkalen_hint_nachschub02");
    }
  }
  // 4.
  if (mObjectives.IsSolved(kObjective02)) {
    // A new injury takes objective 2 back. Clearing the solved message's flag lets that message
    // play again, but only together with the first loss message, which itself plays once.
    mObjectives.SetSolved(kObjective02, false);
    if (!s.objective2LostMessagePlayed) {
      s.objective2MessagePlayed = false;
      s.objective2LostMessagePlayed = true;
      PlaySupervisorMessage("M01_tvkalen_superv_obj02b");
    }
  }
}

void EMissionKalen01::OnPersonDied(EPerson* person) {
  if (person == nullptr) return;
  State& s = mState;
  const int32_t id = person->GetId();
  const int role = person->GetRoleType();
  // A death in the ship's crew ends here; the squad and guest checks below are independent of each
  // other.
  if (role == PRT_DROWNING && Kalen01Holds(s.shipCrew, id)) {
    s.failed[kFailShipCrew] = true;
    return;
  }
  if (role == PRT_SQUAD) s.failed[kFailSquad] = true;
  // The search gives an index, so 0 is a valid hit and only a negative value means no guest.
  if (FindFrozenGuest(id) >= 0) s.failed[kFailGuest] = true;
}

void EMissionKalen01::OnPersonHealthBelow15(EPerson* person) {
  if (person == nullptr) return;
  // A name holding the crew part never reaches the "s2" test, so each person brings at most one of
  // the two hints.
  if (Kalen01HookNameHas(person, kShipCrew)) {
    if (!mState.hintPlayed[kHintShipCrewHealth]) PlayHintOnce(kHintShipCrewHealth);
  } else if (Kalen01HookNameHas(person, "s2")) {
    PlayHintOnce(kHintGuestHealth);
  }
}

// =============================================================================================
// Vehicles
// =============================================================================================

void EMissionKalen01::OnVehicleWrecked(EGenericObject* vehicle) {
  if (vehicle != nullptr && vehicle->GetVehicleFunctionType() == kWreckHintType) PlayHintOnce(kHintWreck);
}

void EMissionKalen01::OnVehicleArrived(EGenericObject* vehicle) {
  // Only the reinforcements the mission sent in carry the waiting mark.
  const auto* unit = dynamic_cast<const EVehicle*>(vehicle);
  // No flag guards this hint here: each marked vehicle that arrives asks for it again.
  if (unit != nullptr && unit->mNoAutoDeploy) PlayHint("HINT_M11_SUPPLY_06");
}

// Gives an empty label for every vehicle; its real work is to register a supply request for the
// vehicle's type, so a call has side effects.
BLString EMissionKalen01::GetVehicleLabel(EGenericObject* vehicle) {
  if (vehicle == nullptr) return BLString();
  const int32_t type = vehicle->GetVehicleFunctionType();
  RequestSupply(type);
  // The two ambulance types share one rule that may come again and again.
  if ((type == kAmbulanceType || type == kAmbulanceTypeB) && GetSupplyCount(kAmbulanceType) > 0 &&
      GetSupplyCount(kAmbulanceTypeB) > 0) {
    // Whichever of the two types completed the pair, the hint and the vehicle are those of type
    // 24. Counts of 1 and 0 bring nothing; 1 and 1 do.
    PlayHint(GetSupplyHint(kAmbulanceType).ToNarrow().GetText());
    DispatchVehicleOfType(kAmbulanceType);
    // Both counts must be cleared, or the next request for either type would meet the rule again
    // at once.
    ResetSupplyCount(kAmbulanceType);
    ResetSupplyCount(kAmbulanceTypeB);
  }
  return BLString();
}

bool EMissionKalen01::IsShowAllowed(int32_t objectId) {
  std::vector<int32_t>& wave = mState.secondWave;
  const auto found = std::find(wave.begin(), wave.end(), objectId);
  if (found == wave.end()) return true;
  // Until part two is reached and its cut-scenes are over, the vehicle stays on the list and every
  // request to show it is refused.
  if (!mState.partTwoReached || mState.cutscenePhase != kPhaseNone) return false;
  // Released with one more wait before it shows (the wait goes before the show that asked).
  EScene* scene = EScene::Get();
  auto* vehicle = scene != nullptr ? dynamic_cast<EVehicle*>(scene->FindVehicle(objectId)) : nullptr;
  // The added wait lasts the vehicle's own start delay. This show is still refused, but with the
  // identifier off the list the next request finds nothing and is allowed.
  if (vehicle != nullptr) vehicle->PushAction<EActionWait>(APM_NEXT, vehicle->mStartDelay);
  wave.erase(found);
  return false;
}
