// EMission08's reactions to the game: house fires and fire jumps, the timers, commands and
// actions, arrivals, wrecks, injuries and burnt houses with their reserve vehicles.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "baselib/rand15.h"
#include "game/actions/action.h"
#include "game/mission_scripts/mission08.h"
#include "game/missions/mission_names.h"
#include "game/objects/fire_object.h"
#include "game/objects/generic_object_flags.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/vehicles/vehicle.h"

namespace {

namespace m08names = mission08;

// Turns a stored identifier back into an object. The value -1 stands for nobody and gives null, as
// does a missing scene, so callers test the result, or the person cast from it, before use.
EGenericObject* Mission08Find(int32_t id) {
  EScene* scene = EScene::Get();
  return scene != nullptr && id != -1 ? scene->FindGenericObject(id) : nullptr;
}

// Either kind bit is enough, so ordinary and open houses are treated alike.
bool Mission08IsHouse(const EGenericObject& object) {
  return (object.GetKind() & (AK_HOUSE | AK_OPEN_HOUSE)) != 0;
}

// The object named like the house with "_sparks" appended, or null.
EGenericObject* Mission08Sparks(const BLWString& houseName) {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return nullptr;
  // House "firejump01" leads to the object "firejump01_sparks"; the name is the only link between
  // the two.
  const BLString name = houseName.ToNarrow() + BLString(m08names::kPartSparks.narrow);
  const Actor* actor = scene->FindObjectByName(name.GetText());
  return actor != nullptr ? scene->FindGenericObject(actor->GetId()) : nullptr;
}

}  // namespace

// =============================================================================================
// House fires and fire jumps
// =============================================================================================

EMission08::HouseRecord* EMission08::FindRecordOfHouse(int32_t houseId) {
  // The pointer returned leads into the vector itself, so it must not be kept across a change of
  // the list, such as the erase in OnObjectExploded.
  for (HouseRecord& record : mState.houses)
    if (record.house == houseId) return &record;
  return nullptr;
}

// Returns true on every path. The two specially named objects return early and so never reach
// OnHouseIgnited, whatever their kind.
bool EMission08::OnObjectIgnited(EGenericObject* object) {
  if (object == nullptr || !mRunning) return true;
  State& s = mState;
  const char16_t* name = object->GetWideName().GetText();
  if (mission_names::Equals(m08names::kIgnitedFireHint01, name)) {
    if (!s.once[kHint06]) {
      s.once[kHint06] = true;
      PlayHint("HINT_M08_06");
      // Tested only at this first ignition: cutting done earlier, as noted by OnActionEnd, drops
      // hint 07 for good.
      if (!s.cuttingDone) PlayHint("HINT_M08_07");
    }
    return true;
  }
  if (mission_names::Equals(m08names::kIgnitedFireHint02, name)) {
    if (!s.once[kHint08]) {
      s.once[kHint08] = true;
      PlayHint("HINT_M08_08");
      SetMusicLevel(0.1f);
      // Left out if the "Cool" command was already given, which OnAfterCommand records.
      if (!s.coolUsed) PlayHint("HINT_M08_09");
    }
    return true;
  }
  if (Mission08IsHouse(*object)) OnHouseIgnited(*object);
  return true;
}

// Works in two independent steps: the fire jump depends only on the house's name and starts at
// each ignition, while the rest needs a record of a trapped person. A house can take part in
// either, both or neither.
void EMission08::OnHouseIgnited(EGenericObject& house) {
  State& s = mState;
  if (mission_names::HasPrefix(house.GetWideName().GetText(), m08names::kPartFirejump)) {
    if (EGenericObject* sparks = Mission08Sparks(house.GetWideName())) SetEffectsRunning(*sparks, true);
    // The timer bears the house's own name. OnTimer knows it by the prefix and passes the name to
    // FireJump, which finds the sparks and the neighbours from it.
    StartTimer(house.GetWideName().ToNarrow().GetText(), s.times[kFireJump]);
  }
  HouseRecord* record = FindRecordOfHouse(house.GetId());
  if (record == nullptr) {
    if (!s.once[kHint10]) {
      s.once[kHint10] = true;
      PlayHint("HINT_M08_10");
    }
    return;
  }
  // The person may be gone from the record (-1) if he has left the house, so the lookup can give
  // null even though the record still exists.
  if (EGenericObject* person = Mission08Find(record->person); person != nullptr && person->IsHidden()) person->Show();
  // Only a house still carrying the start's marker is reset; once both values are -1, a later
  // ignition leaves them alone.
  if (house.mAuxValue2 == kHouseMarker) {
    house.mAuxValue1 = -1;
    house.mAuxValue2 = -1;
  }
  // The record stays while the house stands: its trapped person dies with the house unless he
  // is brought out first. Its first-fire flag is used once.
  const bool firstFire = record->firstFire;
  // Cleared even if another house has already played hint 02: the record's flag is per house, the
  // once flag covers the whole mission.
  record->firstFire = false;
  if (firstFire && !s.once[kHint02]) {
    s.once[kHint02] = true;
    PlayHint("HINT_M08_02");
    SetMusicLevel(0.3f);
    StartTimer(m08names::kTimerHint04Time.narrow, s.times[kHint04]);
  }
}

// Only the sparks are stopped. The jump timer runs on, and FireJump does nothing at its end if no
// house of that name burns any more.
bool EMission08::OnObjectExtinguished(EGenericObject* object) {
  if (object == nullptr || !mRunning || !Mission08IsHouse(*object)) return true;
  if (!mission_names::HasPrefix(object->GetWideName().GetText(), m08names::kPartFirejump)) return true;
  if (EGenericObject* sparks = Mission08Sparks(object->GetWideName())) SetEffectsRunning(*sparks, false);
  return true;
}

// Spreads fire among objects that share one name. If one house "firejump01" still burns when the
// timer "firejump01" ends, the other objects of exactly that name are lit too.
void EMission08::FireJump(const BLWString& timerName) {
  EGenericObject* sparks = Mission08Sparks(timerName);
  if (sparks == nullptr || !AreEffectsRunning(*sparks)) return;
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  // A house is listed among the houses and among the objects: each is lit once.
  std::vector<int32_t> targets;
  // Identifiers are gathered first and lit afterwards, so no registry is being walked while
  // IgniteAll changes the scene.
  for (const ActorRegistry* registry : {&scene->mHouses, &scene->mOpenHouses, &scene->mGenericObjects}) {
    for (auto* node = registry->First(); node != nullptr; node = registry->Next(node)) {
      const Actor* actor = node->mValue;
      if (actor == nullptr || actor->GetWideName() != timerName) continue;
      if (std::find(targets.begin(), targets.end(), actor->GetId()) == targets.end()) targets.push_back(actor->GetId());
    }
  }
  for (const int32_t id : targets) {
    EGenericObject* object = scene->FindGenericObject(id);
    // Each object is looked up afresh, since lighting an earlier one may have changed the scene.
    // The house the fire comes from is already burning and is skipped here.
    if (object == nullptr || object->IsBurning() || object->mObjectState != 1) continue;
    IgniteAll(*object);
  }
}

void EMission08::SetEffectsRunning(EGenericObject& object, bool running) {
  if (running)
    object.StartEffects();
  else
    object.StopEffects();
}

bool EMission08::AreEffectsRunning(EGenericObject& object) {
  // The sparks run from the fire of a house of their name until that fire goes out; a burst
  // effect may have ended its particles in between, so the houses' fires decide.
  EScene* scene = EScene::Get();
  if (scene == nullptr) return false;
  BLWString name = object.GetWideName();
  const BLWString suffix = BLString(m08names::kPartSparks.narrow).ToWide();
  // Guards the subtraction below: a name shorter than the suffix would give a negative length.
  if (name.GetLength() < suffix.GetLength()) return false;
  // Gets back the house name by length: "firejump01_sparks" has 17 characters, less 7 for the
  // suffix leaves the 10 of "firejump01".
  name = name.Left(name.GetLength() - suffix.GetLength());
  for (const ActorRegistry* registry : {&scene->mHouses, &scene->mOpenHouses}) {
    for (auto* node = registry->First(); node != nullptr; node = registry->Next(node)) {
      const Actor* house = node->mValue;
      if (house != nullptr && house->GetWideName() == name && house->IsBurning()) return true;
    }
  }
  return false;
}

void EMission08::IgniteAll(EGenericObject& object) {
  // Ignition may change the object's list of fire objects: work on a copy.
  const std::vector<Actor*> fires = object.mFireObjects;
  // The cast gives null for anything that is not a fire object, and such entries are passed over.
  for (Actor* actor : fires)
    if (auto* fire = dynamic_cast<EFireObject*>(actor)) fire->Ignite();
}

// =============================================================================================
// Timers and commands
// =============================================================================================

void EMission08::OnTimer(const char* name, float seconds) {
  (void)seconds;
  if (name == nullptr) return;
  State& s = mState;
  if (mission_names::Equals(m08names::kTimerHint13Time, name)) {
    // The rescue is checked when the time is up, not when the timer starts, so a player who has
    // managed it meanwhile is spared the hint.
    if (!s.ropeRescueDone) PlayHint("HINT_M08_13");
  } else if (mission_names::Equals(m08names::kTimerHint14Time, name)) {
    if (!s.touristLed) PlayHint("HINT_M08_14");
  } else if (mission_names::Equals(m08names::kTimerHint17Time, name)) {
    if (!s.once[kPlaneUsed]) {
      PlayHint("HINT_M08_17");
      // The flag means "used or already hinted": it is set here as well as by the first plane
      // order, so the hint comes at most once.
      s.once[kPlaneUsed] = true;
    }
  } else if (mission_names::Equals(m08names::kTimerIsFirePlaneReadyTime, name)) {
    // Ends the wait begun in OnAfterCommand; IsFirePlaneReady reports true again from here on.
    s.planeReady = true;
    PlayHint("HINT_FIREFIGHTINGPLANE_ON");
  } else if (mission_names::Equals(m08names::kTimerHint04Time, name)) {
    if (!s.once[kJumpRescueSeen]) {
      PlayHint("HINT_M08_04");
      s.once[kJumpRescueSeen] = true;
    }
  } else if (mission_names::HasPrefix(name, m08names::kPartFirejump)) {
    FireJump(BLString(name).ToWide());
  }
}

void EMission08::OnAfterCommand(const char* command, EGenericObject* unit, EGenericObject* target) {
  (void)unit;
  (void)target;
  if (command == nullptr) return;
  State& s = mState;
  if (std::strcmp(command, "Cool") == 0) {
    s.coolUsed = true;
  } else if (std::strcmp(command, "PickSendFirePlanePosition") == 0 && s.planeReady) {
    s.once[kPlaneUsed] = true;
    s.planeReady = false;
    mTimers.Restart(m08names::kTimerIsFirePlaneReadyTime.narrow);
  }
}

// =============================================================================================
// Actions
// =============================================================================================

int32_t EMission08::OnActionStart(const char* className, EActionInfo* info) {
  if (className == nullptr || info == nullptr) return 0;
  State& s = mState;
  EPerson* person = ToPerson(info->owner);
  const bool civilian = person != nullptr && person->GetRoleType() == PRT_CIVILIAN;
  if (std::strcmp(className, "EActionLeaveHouse") == 0 && civilian) {
    // Once the person is out, the record names nobody, and the later loss of the house kills no
    // one.
    for (HouseRecord& record : s.houses)
      if (record.person == person->GetId()) record.person = -1;
  } else if (std::strcmp(className, "EActionEnterHouse") == 0 && civilian) {
    HouseRecord* record = FindRecordOfHouse(info->GetInt(1));
    // Only an empty record takes the person in; one that already names somebody keeps him, so each
    // record holds one person at a time.
    if (record != nullptr && record->person == -1) record->person = person->GetId();
  } else if (std::strcmp(className, "EActionJumpOnPad") == 0) {
    // A jump counts as soon as it starts, and the pending hint 04 is then dropped by OnTimer.
    s.once[kJumpRescueSeen] = true;
  }
  return 0;
}

// Notes what the player has already managed, so that hints 04, 07, 13 and 14 are left out when
// their moment comes. For the actions that have a target, its identifier is the action's value 1.
int32_t EMission08::OnActionEnd(const char* className, EActionInfo* info) {
  if (className == nullptr || info == nullptr) return 0;
  State& s = mState;
  EPerson* person = ToPerson(info->owner);
  if (std::strcmp(className, "EActionUseEquipment") == 0) {
    const EGenericObject* target = Mission08Find(info->GetInt(1));
    if (person != nullptr && person->GetEquipment() == EQUIP_CHAINSAW && target != nullptr &&
        target->HasFlag(OF_CUTABLE)) {
      s.cuttingDone = true;
      return 0;
    }
  }
  if (std::strcmp(className, "EActionLiftWithRope") == 0 && !s.ropeRescueDone) {
    const auto* vehicle = dynamic_cast<const EVehicle*>(info->owner);
    const EPerson* lifted = ToPerson(Mission08Find(info->GetInt(1)));
    // Lifting counts only from a vehicle of type 102 and only for an injured person; an unhurt one
    // leaves hint 13 pending.
    if (vehicle != nullptr && vehicle->GetFunctionType() == 102 && lifted != nullptr && lifted->GetInjuryState() > 0) {
      s.ropeRescueDone = true;
      return 0;
    }
  }
  if (std::strcmp(className, "EActionLinkPerson") == 0 && !s.touristLed && person != nullptr &&
      person->IsFirefighter()) {
    const EPerson* linked = ToPerson(Mission08Find(info->GetInt(1)));
    // The tourist must be unhurt and led by a firefighter. OnPersonFollow sets the same flag by
    // another way, for any leader.
    if (linked != nullptr && linked->GetRoleType() == PRT_CIVILIAN && linked->GetInjuryState() == 0 &&
        mission_names::Equals(m08names::kPersonTourist, linked->GetWideName().GetText())) {
      s.touristLed = true;
      return 0;
    }
  }
  // The ladder basket counts like the jump pad: either one makes hint 04 needless.
  if (std::strcmp(className, "EActionEnterBasket") == 0 && person != nullptr && !s.once[kJumpRescueSeen])
    s.once[kJumpRescueSeen] = true;
  return 0;
}

void EMission08::OnPersonFollow(EPerson* person, int32_t leaderId) {
  if (person == nullptr) return;
  // Any class with the lowest bit set becomes 2, for example 1 or 3; even values stay as they are.
  if ((person->mTerrainClass & 1) != 0) person->mTerrainClass = 2;
  // A person given as his own leader is not being led, so that case is left out.
  if (leaderId != person->GetId() && mission_names::Equals(m08names::kPersonTourist, person->GetWideName().GetText()))
    mState.touristLed = true;
}

bool EMission08::IsJumpPadHandled(EGenericObject* object, int32_t value) {
  (void)object;
  (void)value;
  // With a random value from 0 to 32767, results up to 9830 fall below 0.3 and go on to return
  // true, about three in ten if evenly spread.
  if (static_cast<float>(Random()) / 32767.0f >= 0.3f) return false;
  if (!mState.once[kHint03]) {
    mState.once[kHint03] = true;
    PlayHint("HINT_M08_03");
  }
  return true;
}

// =============================================================================================
// Arrivals, losses and reserves
// =============================================================================================

void EMission08::OnVehicleArrived(EGenericObject* object) {
  State& s = mState;
  const auto* vehicle = dynamic_cast<const EVehicle*>(object);
  if (vehicle != nullptr && vehicle->mNoAutoDeploy) PlayHint("HINT_M08_SUPPLY_13");
  ++s.vehiclesArrived;
  // Equality makes the message come once: with 4 squad vehicles it plays at the fourth arrival,
  // and later reserves take the count past it.
  if (s.vehiclesArrived != s.squadVehicles) return;
  if (IsGermanLanguage()) {
    PlaySupervisorMessage("HINT_M08_NEW_UNIT_01");
  } else {
    PlayHint("HINT_M08_NEW_UNIT_01");
    PlayHint("HINT_M08_NEW_UNIT_02");
  }
}

// Books one loss and sends a reserve vehicle when the counter runs out. A counter of 2 goes to 1
// on the first loss without effect; the second finds 1, leaves 0 and sends the vehicle. Further
// losses go below zero and send nothing more. A sentFlag of -1 means that the vehicle type has no
// shared limit.
void EMission08::Supply(int kind, const char* hint, int32_t vehicleType, int sentFlag) {
  State& s = mState;
  // Vehicle losses and crew injuries share these flags. With the default counters the first wreck
  // of type 21 sends a reserve at once, and injured doctors then bring no second one.
  if (sentFlag >= 0 && s.sent[sentFlag]) return;
  int32_t& count = s.supply[kind];
  const bool last = count == 1;
  --count;
  if (!last) return;
  if (sentFlag >= 0) s.sent[sentFlag] = true;
  if (hint != nullptr) PlayHint(hint);
  DispatchVehicleOfType(vehicleType);
}

void EMission08::OnVehicleWrecked(EGenericObject* object) {
  auto* vehicle = dynamic_cast<EVehicle*>(object);
  // Civil vehicles neither play the wreck hint nor use up a reserve.
  if (vehicle == nullptr || vehicle->IsCivil()) return;
  State& s = mState;
  if (!s.once[kFirstWreckHint]) {
    s.once[kFirstWreckHint] = true;
    PlayHint("HINT_M08_01");
  }
  struct Row {
    int32_t type;
    int kind;
    const char* hint;
    int sent;
  };
  // Maps each vehicle type to its counter, hint and shared flag. The row without a hint still
  // sends its vehicle, only silently; a type not listed has no reserve.
  static constexpr Row kRows[] = {
      {21, kSupplyNEF, "HINT_M08_SUPPLY_01", kSent21}, {24, kSupplyRTW, "HINT_M08_SUPPLY_02", kSent24},
      {6, kSupplyDLK, "HINT_M08_SUPPLY_03", -1},       {201, kSupplyLFKF, "HINT_M08_SUPPLY_04", -1},
      {7, kSupplyRW, "HINT_M08_SUPPLY_05", kSent7},    {8, kSupplyTLF, "HINT_M08_SUPPLY_06", -1},
      {300, kSupplyGTW, nullptr, -1},                  {200, kSupplyGTF, "HINT_M08_SUPPLY_07", -1},
      {102, kSupplyBH, "HINT_M08_SUPPLY_08", -1},
  };
  const int32_t type = vehicle->GetFunctionType();
  for (const Row& row : kRows) {
    if (row.type != type) continue;
    Supply(row.kind, row.hint, row.type, row.sent);
    return;
  }
}

void EMission08::OnPersonInjured(EPerson* person) {
  if (person == nullptr) return;
  State& s = mState;
  int kind = -1;
  if (person->IsFirefighter())
    kind = kFirefighters;
  else if (person->IsDoctor())
    kind = kDoctors;
  else if (person->IsParamedic())
    kind = kParamedics;
  else if (person->IsPoliceman())
    kind = kPolicemen;
  // Keeps the count of units present in step with the injury; people of no counted kind leave it
  // unchanged.
  if (kind >= 0) --s.units[kind];
  if (person->GetRoleType() == PRT_SQUAD && !s.once[kSquadInjuryHint]) {
    s.once[kSquadInjuryHint] = true;
    PlayHint("HINT_M08_00");
  }
  // Each profession brings the vehicle type given here, not the person himself. The first three
  // share a flag with wrecks of that type; police have none, so only their own counter limits
  // them.
  if (person->IsDoctor())
    Supply(kSupplyDoctor, "HINT_M08_SUPPLY_09", 21, kSent21);
  else if (person->IsParamedic())
    Supply(kSupplyParamedic, "HINT_M08_SUPPLY_10", 24, kSent24);
  else if (person->IsFirefighter())
    Supply(kSupplyFirefighter, "HINT_M08_SUPPLY_11", 7, kSent7);
  else if (person->IsPoliceman())
    Supply(kSupplyPolice, "HINT_M08_SUPPLY_12", 16, -1);
}

void EMission08::OnPersonDied(EPerson* person) {
  (void)person;
  State& s = mState;
  // The person is not looked at, only the mission's counter. The flag keeps the hint from
  // repeating if the counter still stands at the same number on a later call.
  if (s.once[kHint16] || GetCounter("Person deaths") != s.hint16Deaths) return;
  s.once[kHint16] = true;
  PlayHint("HINT_M08_16");
  SetMusicLevel(0.5f);
}

void EMission08::OnPersonHealthBelow10(EPerson* person) {
  (void)person;
  if (mState.once[kHint15]) return;
  mState.once[kHint15] = true;
  PlayHint("HINT_M08_15");
  SetMusicLevel(0.4f);
}

// Settles the trapped person's fate first and then looks at the burnt houses, which is done for
// any exploded object, recorded or not.
void EMission08::OnObjectExploded(EGenericObject* object) {
  if (object == nullptr) return;
  State& s = mState;
  for (size_t i = 0; i < s.houses.size(); ++i) {
    if (s.houses[i].house != object->GetId()) continue;
    // Fetched before the erase below, which destroys the record holding the identifier.
    EPerson* person = ToPerson(Mission08Find(s.houses[i].person));
    // The house is gone, and its record with it.
    s.houses.erase(s.houses.begin() + static_cast<std::ptrdiff_t>(i));
    // A person who was brought out is no longer in the record and gives null here; one already in
    // injury state 3 is not counted a second time.
    if (person != nullptr && person->GetInjuryState() != 3) {
      // Killed without an injury of a kind, so that only this count books the death.
      person->Kill(-1, -1);
      AddToCounterByName("Person deaths", 1);
      // The burning object's own update may be running: the person goes once it has ended.
      if (EScene* scene = EScene::Get()) scene->RemoveActorAfterTick(person->GetId());
      ++s.diedInHouse;
      PlayHint("HINT_M08_05");
    }
    // The erase has shifted the later records, so the loop must not go on with this index.
    break;
  }
  const int32_t burnt = GetCounter("Burnt Houses");
  // The comparison still holds if the counter skips a value. With the defaults of 3 and 5, a count
  // of 4 plays only hint 11, and a first look at 5 plays both.
  if (!s.once[kHint11] && burnt >= s.hint11Houses) {
    s.once[kHint11] = true;
    PlayHint("HINT_M08_11");
    SetMusicLevel(0.2f);
  }
  if (!s.once[kHint12] && burnt >= s.hint12Houses) {
    s.once[kHint12] = true;
    PlayHint("HINT_M08_12");
  }
}
