/*
 * Turns orders for fire crews and their vehicles into queued unit actions: cooling and
 * extinguishing, coupling hoses, switching water, moving the fire boat on and off its transporter,
 * and fetching, dropping and using tools. Each class sets its target filters in the constructor,
 * judges caller and target in its Check methods, and builds the action sequence in PushActions.
 * There the first push normally replaces the unit's queue and the later ones append, so the order
 * of the pushes is the order of execution. The water and boat commands also store what CheckTarget
 * found in a CommandDecision, keyed by caller, target and child id, and PushActions takes it from
 * there. Much of the input is live state of the running mission, the scene and the cursor, so the
 * same test can answer differently a moment later. The classes are local to this translation unit
 * and leave it through the Make functions at the end.
 */
#include "game/commands/fire_commands.h"

#include <cmath>

#include "baselib/codepage.h"
#include "game/commands/command.h"
#include "game/commands/command_cursor.h"
#include "game/commands/command_decision.h"
#include "game/commands/generic_object_handle.h"
#include "game/commands/hose_coupling.h"
#include "game/commands/open_house_handle.h"
#include "game/commands/person_handle.h"
#include "game/commands/vehicle_handle.h"
#include "game/missions/mission.h"
#include "game/objects/actor.h"
#include "game/objects/fire_object.h"
#include "game/objects/object.h"
#include "game/objects/open_house.h"
#include "game/persons/person.h"
#include "game/actors/waiting_point.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/function_cannon.h"
#include "game/vehicles/function_dlk.h"
#include "game/vehicles/vehicle.h"
#include "game/vehicles/vehicle_function.h"

namespace {

// --- Shared tests and pushes of the fire commands ---

// The approach kinds the fire commands pass to the approach points.
enum FireApproach : int32_t {
  kFireApproachSource = 1,
  kFireApproachShears = 2,
  // A point to face, not to stand on: after walking to a vehicle with kFireApproachVehicle, the
  // unit turns towards this one.
  kFireApproachTurnVehicle = 7,
  kFireApproachTarget = 8,
  // Serves two purposes for the ladder vehicle: the place it drives to when the target is out of
  // reach, and the point Cool measures that reach to.
  kFireApproachLadder = 9,
  kFireApproachVehicle = 11,
  kFireApproachSaw = 13,
  kFireApproachStage = 27,
  // The point a person on foot faces while extinguishing. For Extinguish it is also the point the
  // ladder's reach is measured to.
  kFireApproachTurnTarget = 28,
  kFireApproachTurnInside = 30,
  // Where a person extinguishing from outside stands without a freshly coupled hose; with one, the
  // walk goes to kFireApproachTarget and drags the hose along.
  kFireApproachExtinguish = 33,
  kFireApproachInside = 34,
  kFireApproachUse = 37,
  kFireApproachHose = 39,
};

constexpr float kFireTurnTime = 0.0f;
// The strengths the fire commands give their water actions: heat taken a second off each fire
// object the water reaches (the fire materials are balanced against them, media/Tables).
constexpr float kExtinguisherStrength = 12.5f;
// Reheating left aside, 100 units of heat last 5 seconds at this rate, against 8 seconds at the
// hand extinguisher's 12.5.
constexpr float kHoseStrength = 20.0f;
constexpr float kBasketCoolStrength = 100.0f;
constexpr float kBasketExtinguishStrength = 25.0f;

// Null while no mission runs, so callers have to test the result.
EMission* FireMission() { return RunningMission(); }

// A named category list of the running mission is not empty.
bool FireCategoryFilled(const char* name) {
  // Without a running mission the list reads as empty, and the commands that ask for it in
  // CheckCaller are then not offered.
  EMission* mission = FireMission();
  return mission != nullptr && mission->GetCounter(name) > 0;
}

// An invalid object yields kind 0, which matches none of the kind tests below, so these helpers
// can be handed an empty target without a check beforehand.
uint32_t FireKindOf(const GameObject& object) { return object.IsValid() ? object.GetType() : 0; }
bool FireIsPerson(const GameObject& object) { return FireKindOf(object) == AK_PERSON; }
bool FireIsVehicle(const GameObject& object) { return FireKindOf(object) == AK_VEHICLE; }
bool FireIsOpenHouse(const GameObject& object) { return FireKindOf(object) == AK_OPEN_HOUSE; }

// Ids are compared because two handles can stand for the same object; a unit must not become its
// own target here. Commands a unit gives itself test for equal ids instead.
bool FireBothValidAndDifferent(const GameObject& caller, const GameObject& target) {
  return caller.IsValid() && target.IsValid() && caller.GetId() != target.GetId();
}

// Answers -1 for persons, houses and invalid objects, so the result can be compared with any VT_
// type without asking for the kind first.
int32_t FireVehicleType(const GameObject& object) {
  return FireIsVehicle(object) ? Vehicle(object).GetVehicleType() : -1;
}

// The types whose cannon reach is asked before driving. A vehicle of another type drives up to the
// target even when it is already close.
bool FireIsCannonVehicleType(int32_t type) { return type == VT_DLK || type == VT_TLF || type == VT_FLB || type == VT_LPF; }

// A vehicle "has a fire point" when it has not exploded; anything else when it has fire objects.
bool FireHasFirePoint(const GameObject& target) {
  if (FireIsVehicle(target)) return !Vehicle(target).IsDestroyed();
  return GenericObject(target).HasFireObjects();
}

// Hands free in all three senses: carrying no person, leading no companion and carrying nothing
// else. The equipment bits are not part of this test and are checked separately by the callers.
bool FirePersonIsFree(const Person& person) {
  return !person.IsCarryingPerson() && !person.HasCompanion() && !person.IsCarrying();
}

// The two neighbouring ids mark "none" differently: no vehicle is -1, while no hose is 0. Mixing
// them up would put every unit aboard or on a hose.
bool FirePersonAboard(const Person& person) { return person.GetVehicleId() != -1; }
bool FireDragsHose(const GenericObject& unit) { return unit.GetHoseId() != 0; }

bool FireWearsMaskOrSuit(const Person& person) {
  const EPerson* p = person.GetPerson();
  return p != nullptr && (p->IsFirefighterWithMask() || p->IsHazmatFirefighter());
}

// An open house a firefighter may walk into: ground entrance, Accessible, an unlocked entrance door.
bool FireHouseWalkable(const GameObject& target) {
  // The door is looked up before its lock is asked, so a house without an entrance door is refused
  // rather than taken for unlocked.
  if (!FireIsOpenHouse(target)) return false;
  const OpenHouse house(target);
  return house.HasGroundEntrance() && house.HasFlag(OF_ACCESSIBLE) && house.HasDoor(house.GetEntranceDoorId()) &&
         !house.IsEntranceDoorLocked();
}

// A person waits at the object for a turntable-ladder basket: its rescue link (the second link
// name, switched on) is set; the basket's actions switch it off.
bool FireHasRescueLink(const GameObject& target) {
  const auto* object = dynamic_cast<const EGenericObject*>(target.GetObject());
  return object != nullptr && !object->mLinkName2.IsEmpty() && object->mLinkEnabled2;
}

// A person aboard a turntable ladder whose module supports nothing or a burning object.
bool FireIsBasketPerson(const Person& person) {
  // The aboard test comes first, so the id -1 is not looked up as an object. The vehicle type then
  // separates a ladder's crew from passengers of other vehicles.
  return FirePersonAboard(person) && FireVehicleType(GameObject::FromId(person.GetVehicleId())) == VT_DLK &&
         person.IsBasketTargetBurningOrNone();
}

// The common basket test of Cool and Extinguish (the supported object decides).
bool FireBasketAccepts(const Person& person, const GameObject& target, bool extinguish) {
  // While the ladder supports an object, any other target is refused. Cool needs an unsupported
  // ladder and a target not burning outside. Extinguish takes either an unsupported ladder with a
  // target burning outside, or the supported object itself while it burns inside. With the ladder
  // resting on house 7, extinguishing house 7 needs an inside fire, and house 8 is refused
  // whatever its state.
  if (!FireHasFirePoint(target)) return false;
  const int32_t supported = person.GetBasketTargetId();
  if (supported != -1 && supported != target.GetId()) return false;
  if (target.GetId() == person.GetVehicleId() || !person.CanReachFromBasket(&target)) return false;
  const GenericObject object(target);
  if (!extinguish) return supported == -1 && !object.IsBurningOutside();
  return (supported == -1 && object.IsBurningOutside()) || (supported == target.GetId() && object.IsBurningInside());
}

// Where the ladder's reach is measured from: its turntable, else (no parts built) the vehicle.
eng::Vec3 FireLadderBase(const GenericObject& ladder) {
  // Each cast may give null, for a unit that is no vehicle or a vehicle with another module; the
  // chain then ends at the unit's own position.
  const auto* vehicle = dynamic_cast<const EVehicle*>(ladder.GetObject());
  const auto* module = vehicle != nullptr ? dynamic_cast<const EVehicleFunctionDLK*>(vehicle->GetFunction()) : nullptr;
  const EObject* base = module != nullptr ? module->GetPart(EVehicleFunctionDLK::kBase) : nullptr;
  return base != nullptr ? base->mPosition : ladder.GetPosition();
}

// The ladder vehicle's preparation before it cools or extinguishes: drive up and install when the
// target is beyond the mission's water range, else turn (installing first when needed).
void FirePrepareLadder(GenericObject& ladder, const GameObject& target, int32_t distanceApproach) {
  // Each path begins with a replacing push, so this must run before the caller appends its water
  // action; called afterwards, it would throw that action away.
  EMission* mission = FireMission();
  const bool aimFree = mission != nullptr && mission->IsSpecialWaterMode();
  // Outside the special water mode no distance is measured and no ladder step is queued here: the
  // vehicle just moves to the target.
  if (!aimFree) {
    ladder.MoveToObject(APM_REPLACE, &target, kFireApproachTarget);
    return;
  }
  // The sign of the mission's range is dropped. With a range of -3000 the reach is 3000: a target
  // 3500 from the turntable makes the vehicle drive, one at exactly 3000 does not.
  const float reach = std::fabs(mission->GetWaterRange());
  const eng::Vec3 aim = target.GetApproachPoint(&ladder, distanceApproach);
  const float distance = (aim - FireLadderBase(ladder)).Length();
  if (distance > reach) {
    // Drive, install, turn: the ladder is set up at the new place, and the base turns only after
    // that.
    ladder.MoveToObject(APM_REPLACE, &target, kFireApproachLadder);
    ladder.PushActionInstallOn(APM_APPEND, &ladder);
    ladder.PushActionTurnBase(APM_APPEND, &target);
  } else if (Vehicle(ladder).IsInstalled()) {
    ladder.PushActionTurnBase(APM_REPLACE, &target);
  } else {
    ladder.PushActionInstallOn(APM_REPLACE, &ladder);
    ladder.PushActionTurnBase(APM_APPEND, &target);
  }
}

// The basket cannon: turn the base first unless the ladder supports an object.
void FirePushBasketCannon(const Person& person, const GameObject& target, float strength, bool cooling) {
  // The actions go to the person in the basket, not to the ladder vehicle. When the ladder rests
  // on an object, no turn is queued and the cannon order itself replaces the queue; otherwise it
  // has to be appended, or it would wipe out the turn.
  GenericObject self(person);
  EActionPushMode mode = APM_REPLACE;
  if (person.GetBasketTargetId() == -1) {
    self.PushActionTurnBase(APM_REPLACE, &target);
    mode = APM_APPEND;
  }
  self.PushActionCannonExtinguish(mode, &target, strength, cooling ? 1 : 0);
}

// Whether a cannon vehicle's jet reaches the target already.
bool FireCannonInReach(const GameObject& caller, const GameObject& target) {
  // False also for callers that are no vehicles, since their type is -1, so the range is asked of
  // the listed cannon types alone.
  if (!FireIsCannonVehicleType(FireVehicleType(caller))) return false;
  const GenericObject object(target);
  return Vehicle(caller).IsInCannonRange(&object);
}

// --- The decision of Cool's and Extinguish's target test ---
struct FireWaterDecision {
  // The two flags exclude each other in practice: PersonStep settles the answer for a basket
  // person before CarrierStep can ask for a hose. Both false means the plain approach.
  bool useBasketCannon = false;
  bool connectHoseFirst = false;
};

// Cool and Extinguish: the settings they share and the decision their target test hands on.
class FireWaterCommand : public ECommand {
 public:
  FireWaterCommand(const char* name, uint32_t flags, int32_t highlight, int32_t clickPriority) : ECommand(name) {
    mTargetKinds = 0x200e;
    mTargetFlags = flags;
    mHighlightIcon = highlight;
    mClickPriority = clickPriority;
    mStaysArmed = true;
  }

  // Decide starts from a fresh decision with both flags off, so nothing carries over from an
  // earlier target. The lambda in TakeDecision comes back through this method, which means a rerun
  // also stores its result under the same key.
  bool CheckTarget(const GameObject& caller, const GameObject& target, int32_t childId) override {
    FireWaterDecision decision;
    const bool accepted = Decide(caller, target, decision);
    mDecision.Store(CommandDecisionKey::Of(caller, target, childId), decision);
    return accepted;
  }

 protected:
  virtual bool Decide(const GameObject& caller, const GameObject& target, FireWaterDecision& decision) = 0;

  // The decision for this unit: the stored one, or the target test run again.
  bool TakeDecision(const GameObject& caller, const GameObject& target, int32_t childId, FireWaterDecision& out) {
    // The key must be built from the same three values as in CheckTarget; a different child id,
    // for example, would not find the stored decision. False means the order is to be dropped
    // without pushing anything.
    const CommandDecisionKey key = CommandDecisionKey::Of(caller, target, childId);
    return mDecision.Take(key, [&] { return CheckTarget(caller, target, childId); }, out);
  }

  // Steps common to both tests for a person caller: false refuses, true accepts (basket), and
  // `settled` tells whether the answer is final.
  bool PersonStep(const Person& person, const GameObject& target, bool extinguish, FireWaterDecision& decision,
                  bool& settled) {
    // The return value counts only while settled is true; the last line's false with settled false
    // means "go on with the remaining tests". The order matters: equipment refusals come before
    // the basket test, and the basket test before the general refusal of persons aboard, which
    // would otherwise shut out the ladder's crew.
    settled = true;
    const uint32_t equipment = person.GetEquipment();
    if ((equipment & EQUIP_FIREHOSE) != 0 && target.IsValid() && GenericObject(target).GetOpenHouseId() >= 0)
      return false;
    // A walkable house is handled from inside by masked or suited firefighters. So Cool refuses it
    // to them when they hold an extinguisher, and Extinguish refuses it to any extinguisher
    // carrier unless it burns inside.
    if ((equipment & EQUIP_EXTINGUISHER) != 0 && FireHouseWalkable(target)) {
      if (!extinguish && FireWearsMaskOrSuit(person)) return false;
      if (extinguish && !GenericObject(target).IsBurningInside()) return false;
    }
    if (FireIsBasketPerson(person)) {
      decision.useBasketCannon = true;
      return FireBasketAccepts(person, target, extinguish);
    }
    if (FirePersonAboard(person)) return false;
    settled = false;
    return false;
  }

  // The last step: vehicles and carriers of an extinguisher or a hose.
  static bool CarrierStep(const GameObject& caller, FireWaterDecision& decision) {
    // Vehicles pass without any equipment test. For persons the hose is looked at first, so a unit
    // with both hose and extinguisher is treated as a hose carrier and gets connectHoseFirst; one
    // with neither is refused.
    if (FireIsVehicle(caller)) return true;
    const uint32_t equipment = GenericObject(caller).GetEquipment();
    if ((equipment & EQUIP_FIREHOSE) != 0) {
      decision.connectHoseFirst = true;
      return true;
    }
    return (equipment & EQUIP_EXTINGUISHER) != 0;
  }

  CommandDecision<FireWaterDecision> mDecision;
};

// Strength is handed over for the basket cannon alone; PushActionCool takes none, so the other
// callers' cooling power is not set here.
class CoolCommand : public FireWaterCommand {
 public:
  CoolCommand() : FireWaterCommand("Cool", CTF_NOT_BURNING | CTF_COOLABLE, 3, 0) {}

  // Adds a mission check for cold targets ahead of the base test. If the mean temperature is below
  // 0.01, the mission must allow this command on the target, and without a mission the marker is
  // refused. Warmer targets, other kinds and the time while input is locked go straight to the
  // base test.
  bool CheckTargetForMarker(EGenericObject* caller, EGenericObject* target, int32_t childId) override {
    EMission* mission = FireMission();
    if ((mission == nullptr || !mission->IsInputLocked()) && target != nullptr &&
        (target->GetKind() & (AK_OBJECT | AK_HOUSE | AK_VEHICLE | AK_PERSON | AK_OPEN_HOUSE)) != 0 &&
        MeanFireTemperature(*target) < 0.01f) {
      if (mission == nullptr || !mission->IsCommandTargetAllowed(caller, target, childId)) return false;
    }
    return ECommand::CheckTargetForMarker(caller, target, childId);
  }

  void PushActions(const GameObject& caller, const GameObject& target, int32_t childId) override {
    FireWaterDecision decision;
    if (!TakeDecision(caller, target, childId, decision)) return;
    GenericObject unit(caller);
    // The short circuit matters: PushHoseCoupling queues actions, so it must run for a person with
    // a hose and nobody else. Its result decides below whether the walk may replace the queue.
    const bool coupled = FireIsPerson(caller) && decision.connectHoseFirst && PushHoseCoupling(unit, GenericObject(target), childId);
    if (decision.useBasketCannon) {
      FirePushBasketCannon(Person(caller), target, kBasketCoolStrength, true);
      return;
    }
    const int32_t type = FireVehicleType(caller);
    if (type == VT_DLK) {
      // The preparation has already replaced the queue, so the cooling is appended and starts once
      // the ladder has driven, been installed or turned.
      FirePrepareLadder(unit, target, kFireApproachLadder);
      unit.PushActionCool(APM_APPEND, &target);
      return;
    }
    if (FireIsVehicle(caller)) {
      // A jet that already reaches the target saves the drive, and the cooling then becomes the
      // first action and has to do the replacing itself.
      if (FireCannonInReach(caller, target)) {
        unit.PushActionCool(APM_REPLACE, &target);
      } else {
        unit.MoveToObject(APM_REPLACE, &target, FireIsVehicle(target) ? kFireApproachVehicle : kFireApproachTarget);
        unit.PushActionCool(APM_APPEND, &target);
      }
      return;
    }
    // After a coupling has been queued, a replacing walk would delete it and the unit would arrive
    // without water.
    const EActionPushMode first = coupled ? APM_APPEND : APM_REPLACE;
    if (FireIsVehicle(target)) {
      // At a vehicle the unit faces a separate approach point, while at other targets it turns to
      // the object itself.
      unit.MoveToObject(first, &target, kFireApproachVehicle);
      unit.PushActionTurnToPosition(APM_APPEND, target.GetApproachPoint(&unit, kFireApproachTurnVehicle), kFireTurnTime);
    } else {
      unit.MoveToObject(first, &target, kFireApproachTarget);
      unit.PushActionTurnTo(APM_APPEND, &target, kFireTurnTime);
    }
    unit.PushActionCool(APM_APPEND, &target);
  }

 protected:
  // The stages run from target to caller: target validity and kind, then the person's special
  // cases, then ladder and home base refusals, and finally the equipment. A person settled by
  // PersonStep, such as one in a basket, does not reach the later refusals.
  bool Decide(const GameObject& caller, const GameObject& target, FireWaterDecision& decision) override {
    if (!FireBothValidAndDifferent(caller, target) || FireIsPerson(target)) return false;
    if (!FireHasFirePoint(target)) return false;
    if (FireIsVehicle(target)) {
      const int32_t type = FireVehicleType(target);
      // Vehicles have to pass two filters: civil, and one of the five listed types. A civil
      // vehicle of another type is refused as well.
      if (!Vehicle(target).IsCivil()) return false;
      if (type != VT_NONE && type != VT_TAXI && type != VT_BUS && type != VT_DRIVER_CAR && type != VT_GETAWAY_CAR)
        return false;
    }
    if (FireIsPerson(caller)) {
      bool settled = false;
      const bool answer = PersonStep(Person(caller), target, false, decision, settled);
      if (settled) return answer;
    }
    decision.useBasketCannon = false;
    // A ladder vehicle may not cool a house while someone waits on its rescue link, or while squad
    // units or other persons are inside. Other vehicles and persons on foot are not held back by
    // this.
    if (FireVehicleType(caller) == VT_DLK && FireIsOpenHouse(target)) {
      const OpenHouse house(target);
      if (FireHasRescueLink(target) || house.GetSquadUnitCount() > 0 || house.GetOtherPersonCount() > 0) return false;
    }
    if (target.HasName("home_base")) return false;
    return CarrierStep(caller, decision);
  }

 private:
  // The mean temperature of the object's fire points over all of them (0 without any).
  static float MeanFireTemperature(const EGenericObject& object) {
    // Prevents a division by zero. An object without fire points therefore counts as cold for the
    // marker check.
    if (object.mFireObjects.empty()) return 0.0f;
    float sum = 0.0f;
    for (Actor* actor : object.mFireObjects)
      if (const auto* fire = dynamic_cast<const EFireObject*>(actor)) sum += fire->mTemperature;
    // The divisor is the full list length, including entries that are no fire objects. Two fire
    // points at 0 and 0.01 give 0.005, which is below the marker's limit of 0.01.
    return sum / static_cast<float>(object.mFireObjects.size());
  }
};

// Differs from Cool in carrying a strength for each caller: the basket's constant, the vehicle
// type's value from CannonStrength, or the hand tool's in PushOnFoot. It is also the one of the
// two that sends a firefighter into a house.
class ExtinguishCommand : public FireWaterCommand {
 public:
  ExtinguishCommand() : FireWaterCommand("Extinguish", CTF_BURNING, 4, 50) {}

  void PushActions(const GameObject& caller, const GameObject& target, int32_t childId) override {
    FireWaterDecision decision;
    if (!TakeDecision(caller, target, childId, decision)) return;
    GenericObject unit(caller);
    const bool coupled = FireIsPerson(caller) && decision.connectHoseFirst && PushHoseCoupling(unit, GenericObject(target), childId);
    if (decision.useBasketCannon) {
      FirePushBasketCannon(Person(caller), target, kBasketExtinguishStrength, false);
      return;
    }
    if (!FireIsVehicle(caller)) {
      PushOnFoot(unit, target, coupled);
      return;
    }
    const int32_t type = FireVehicleType(caller);
    const float strength = CannonStrength(type);
    if (type == VT_DLK) {
      // The ladder's reach is measured to the turn point here, not to the ladder approach as for
      // Cool. The water action follows as a cannon order, whereas the other vehicles get the
      // ordinary extinguish order.
      FirePrepareLadder(unit, target, kFireApproachTurnTarget);
      unit.PushActionCannonExtinguish(APM_APPEND, &target, strength, 0);
    } else if (FireCannonInReach(caller, target)) {
      unit.PushActionExtinguish(APM_REPLACE, &target, strength);
    } else {
      unit.MoveToObject(APM_REPLACE, &target, kFireApproachTarget);
      unit.PushActionExtinguish(APM_APPEND, &target, strength);
    }
  }

  // The strength of a fire-fighting vehicle's water.
  static float CannonStrength(int32_t type) {
    switch (type) {
      case VT_DLK:
      case VT_TLF:
      case VT_LPF:
        return 25.0f;
      case VT_FLB:
        return 30.0f;
      default:
        return 70.0f;
    }
  }

 protected:
  bool Decide(const GameObject& caller, const GameObject& target, FireWaterDecision& decision) override {
    if (!FireBothValidAndDifferent(caller, target) || FireIsPerson(target)) return false;
    if (!GenericObject(target).IsBurning() || !FireHasFirePoint(target)) {
      if (!FireIsVehicle(target)) return false;
      if (!Vehicle(target).IsWreck()) return true;
    }
    if (FireIsPerson(caller)) {
      bool settled = false;
      const bool answer = PersonStep(Person(caller), target, true, decision, settled);
      if (settled) return answer;
    }
    decision.useBasketCannon = false;
    // Other persons inside stop a ladder vehicle from spraying the house. Squad units and the
    // rescue link, which Cool also looks at, do not matter here.
    if (FireVehicleType(caller) == VT_DLK && FireIsOpenHouse(target) && OpenHouse(target).GetOtherPersonCount() > 0)
      return false;
    return CarrierStep(caller, decision);
  }

 private:
  void PushOnFoot(GenericObject& unit, const GameObject& target, bool coupled) {
    if (FireIsVehicle(target) && coupled) {
      unit.MoveToObject(APM_APPEND, &target, kFireApproachVehicle);
      unit.PushActionTurnToPosition(APM_APPEND, target.GetApproachPoint(&unit, kFireApproachTurnVehicle), kFireTurnTime);
    }
    const Person person(unit);
    const uint32_t equipment = unit.GetEquipment();
    // The way in is for a masked or suited firefighter with an extinguisher, at a walkable house
    // that burns inside, as long as he is not in it already. Without the last test a unit inside
    // would be sent back out to the door.
    if (FireIsPerson(unit) && (equipment & EQUIP_EXTINGUISHER) != 0 && FireWearsMaskOrSuit(person) &&
        FireHouseWalkable(target) && GenericObject(target).IsBurningInside() &&
        person.GetOpenHouseId() != target.GetId()) {
      const OpenHouse house(target);
      // The sequence is fixed: stand at one entrance position, face the other, enter, then walk
      // and turn to the inside points before extinguishing. The inside approach makes sense after
      // the enter action alone, so these pushes must not be reordered.
      unit.MoveToPosition(APM_REPLACE, house.GetEntrancePositionAt(true, 0.0f), true);
      unit.PushActionTurnToPosition(APM_APPEND, house.GetEntrancePositionAt(false, 0.0f), kFireTurnTime);
      unit.PushActionEnterHouse(APM_APPEND, &target);
      unit.MoveToObject(APM_APPEND, &target, kFireApproachInside);
      unit.PushActionTurnToPosition(APM_APPEND, target.GetApproachPoint(&unit, kFireApproachTurnInside), kFireTurnTime);
      unit.PushActionExtinguish(APM_APPEND, &target, kExtinguisherStrength);
      return;
    }
    // With a coupling queued the walk is appended and drags the hose; otherwise a plain walk
    // replaces whatever the unit was doing.
    if (coupled)
      unit.PushActionMoveWithHose(APM_APPEND, target.GetApproachPoint(&unit, kFireApproachTarget));
    else
      unit.MoveToObject(APM_REPLACE, &target, kFireApproachExtinguish);
    unit.PushActionTurnToPosition(APM_APPEND, target.GetApproachPoint(&unit, kFireApproachTurnTarget), kFireTurnTime);
    // The hose bit decides the strength, so a unit holding both tools extinguishes with 20, not
    // 12.5.
    const bool hose = (equipment & EQUIP_FIREHOSE) != 0;
    unit.PushActionExtinguish(APM_APPEND, &target, hose ? kHoseStrength : kExtinguisherStrength);
  }
};

// --- Coupling a hose ---
class AttachFireHoseCommand : public ECommand {
 public:
  AttachFireHoseCommand() : ECommand("AttachFireHose") {
    mTargetKinds = AK_OBJECT | AK_VEHICLE;
    mTargetFlags2 = CTF2_HYDRANT;
    mGroup = 2;
    mGroupLeader = true;
    mHighlightIcon = -1;
    mClickPriority = 220;
  }
  bool CheckGroupVisibility(const GameObject& caller) override {
    // The button depends on the caller not dragging a hose yet. Whether he holds one at all is
    // left to CheckTarget.
    return FireIsPerson(caller) && !FireDragsHose(GenericObject(caller));
  }
  bool CheckTarget(const GameObject& caller, const GameObject& target, int32_t childId) override {
    (void)childId;
    if (!FireBothValidAndDifferent(caller, target) || !FireIsPerson(caller)) return false;
    const Person person(caller);
    if (FirePersonAboard(person) || FireDragsHose(person) || (person.GetEquipment() & EQUIP_FIREHOSE) == 0) return false;
    if (FireIsVehicle(target)) {
      const Vehicle vehicle(target);
      // The limit is strict: with a maximum energy of 1000 the vehicle needs more than 100, and
      // exactly 100 is refused.
      return vehicle.GetVehicleType() == VT_GTF && vehicle.GetEnergy() > 0.1f * vehicle.GetMaxEnergy() &&
             vehicle.HasFreeHoseConnector();
    }
    const auto* object = dynamic_cast<const EGenericObject*>(target.GetObject());
    // A hydrant serves one hose at a time: any positive mHoseCoupled means it is taken.
    return object != nullptr && object->mIsHydrant && object->mHoseCoupled <= 0;
  }
  void PushActions(const GameObject& caller, const GameObject& target, int32_t childId) override {
    GenericObject unit(caller);
    unit.MoveToObject(APM_REPLACE, &target, kFireApproachHose);
    // The connector was free when the target was tested, but another unit can take it during the
    // walk. The check is therefore queued between arriving and coupling.
    if (FireIsVehicle(target)) unit.PushActionCheckFreeConnector(APM_APPEND, &target);
    PushFireUseEquipment(unit, target, childId, 1.0f, APM_APPEND);
  }
};

// --- The water-cannon truck's water ---
class WaterSwitchCommand : public ECommand {
 public:
  WaterSwitchCommand(const char* name, bool on) : ECommand(name), mOn(on) {
    mTargetKinds = AK_VEHICLE;
    mTargetFlags = CTF_SELF;
    mGroup = 7;
    mGroupLeader = on;
    mHighlightIcon = on ? 14 : 15;
    mClickPriority = 200;
    mPreferredByClickScheme = true;
  }
  bool CheckGroupVisibility(const GameObject& caller) override { return FireIsVehicle(caller) && Fits(caller); }
  bool CheckTarget(const GameObject& caller, const GameObject& target, int32_t childId) override {
    (void)childId;
    // Fits is asked again for the target, because the water may have been switched since the
    // button was shown.
    return FireIsVehicle(caller) && target.IsValid() && target.mId == caller.GetId() && Fits(caller);
  }
  void PushActions(const GameObject& caller, const GameObject& target, int32_t childId) override {
    (void)target;
    (void)childId;
    GenericObject unit(caller);
    if (mOn)
      unit.PushActionWaterOn(APM_REPLACE);
    else
      unit.PushActionWaterOff(APM_REPLACE);
  }

 private:
  // WaterOn offers itself while the water is off, WaterOff while it runs; a vehicle without the
  // water-cannon truck's module counts as off.
  bool Fits(const GameObject& caller) const {
    // A missing vehicle object, another function type or a failed cast all leave truck null, which
    // makes running false: WaterOn then fits and WaterOff does not.
    const EVehicle* vehicle = Vehicle(caller).GetVehicle();
    const auto* truck = vehicle != nullptr && vehicle->GetFunctionType() == VT_WAW
                            ? dynamic_cast<const EVehicleFunctionWaW*>(vehicle->GetFunction())
                            : nullptr;
    const bool running = truck != nullptr && truck->IsActive();
    return mOn ? !running : running;
  }
  bool mOn;
};

class StopUseCannonCommand : public ECommand {
 public:
  StopUseCannonCommand() : ECommand("StopUseCannon") {
    mTargetKinds = AK_PERSON;
    mTargetFlags = CTF_SELF;
    mPreferredByClickScheme = true;
    mShowHighlight = false;
  }
  bool CheckCaller(const GameObject& caller) override {
    return FireIsPerson(caller) && Person(caller).IsBasketCannonActive();
  }
  bool CheckTarget(const GameObject& caller, const GameObject& target, int32_t childId) override {
    (void)childId;
    // Repeating the caller test refuses the order when the cannon has stopped in the meantime.
    return target.IsValid() && target.mId == caller.GetId() && CheckCaller(caller);
  }
  void PushActions(const GameObject& caller, const GameObject& target, int32_t childId) override {
    (void)target;
    (void)childId;
    GenericObject(caller).PushActionStopUseCannon(APM_REPLACE);
  }
};

// --- The fire boat and its transporter ---
constexpr int32_t kFireBoatType = VT_FMB;
constexpr int32_t kFireBoatTransporterType = 13;
constexpr int32_t kFireLandingStageType = 6;

// The nearest active landing stage of the transporters whose radius reaches the point; -1 none.
int32_t FireLandingStageAt(const GameObject& unit, const eng::Vec3& point) {
  // The search gets a copy, so the caller's point stays as it was whatever the search does with
  // its argument.
  eng::Vec3 at = point;
  return Vehicle(unit).FindLandingStageAt(true, at, 0.0f);
}

bool FireSceneHasLandingStage() {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return false;
  // Stops at the first active stage, since the question is whether the command can be offered at
  // all. Which stage is used is found later from a position.
  for (auto* node = scene->mWaitingPoints.First(); node != nullptr; node = scene->mWaitingPoints.Next(node)) {
    const auto* stage = dynamic_cast<const WaitingPoint*>(node->mValue);
    if (stage != nullptr && stage->mType == kFireLandingStageType && stage->mActive) return true;
  }
  return false;
}

bool FireClickInVirtualArea() {
  EScene* scene = EScene::Get();
  // Reads the cursor at the moment of the call, not the position of a given target. A test that
  // uses it can change its answer when the mouse moves.
  const eng::Vec4 q = GetCursorPosition();
  return scene != nullptr && scene->mGrid.IsInVirtualObjectArea(q.x, q.y, q.z, true);
}

// Sets the loaded boat down at a landing stage near the click. The stage is found from the cursor,
// so its id is stored for PushActions rather than searched again when the order is carried out.
class ShipDropWaterCommand : public ECommand {
 public:
  ShipDropWaterCommand() : ECommand("ShipDropWater") {
    mTargetKinds = AK_UNKNOWN | AK_VEHICLE;
    mGroup = 11;
    mGroupLeader = true;
    mHighlightIcon = 5;
  }
  bool CheckGroupVisibility(const GameObject& caller) override {
    return FireIsVehicle(caller) && Vehicle(caller).IsBoatLoaded();
  }
  bool CheckCaller(const GameObject& caller) override { return FireIsVehicle(caller) && FireSceneHasLandingStage(); }
  bool CheckTarget(const GameObject& caller, const GameObject& target, int32_t childId) override {
    const CommandDecisionKey key = CommandDecisionKey::Of(caller, target, childId);
    // Storing -1 first makes sure that a refusal further down does not leave an older stage id
    // behind for the same key.
    mLandingStageId.Store(key, -1);
    const bool self = target.IsValid() && target.mId == caller.GetId();
    // Two clicks are accepted: on the transporter itself, or on no object at all within the
    // virtual area. A click on any other object is refused.
    if (!self && (target.IsValid() || !FireClickInVirtualArea())) return false;
    if (FireVehicleType(caller) != kFireBoatTransporterType || !Vehicle(caller).IsBoatLoaded()) return false;
    const eng::Vec4 q = GetCursorPosition();
    const int32_t stage = FireLandingStageAt(caller, {q.x, q.y, q.z});
    mLandingStageId.Store(key, stage);
    return stage != -1;
  }
  void PushActions(const GameObject& caller, const GameObject& target, int32_t childId) override {
    int32_t stage = -1;
    const CommandDecisionKey key = CommandDecisionKey::Of(caller, target, childId);
    // The second test is needed even after a successful take, because -1 is a legal stored value
    // and must not reach the walk as an actor id.
    if (!mLandingStageId.Take(key, [&] { return CheckTarget(caller, target, childId); }, stage) || stage == -1) return;
    GenericObject unit(caller);
    unit.MoveToActor(APM_REPLACE, stage, kFireApproachStage);
    unit.PushActionUnload(APM_APPEND, stage);
  }

 private:
  CommandDecision<int32_t> mLandingStageId;
};

struct FireShipUpDecision {
  // Starts at -1, meaning no stage found; PushActions gives up on that value.
  int32_t landingStageId = -1;
  bool callerIsBoat = false;
};

// Can be ordered from either side: the transporter picks a boat, or the boat picks a transporter.
// Both lead to the same result, in which the transporter drives to the stage nearest the boat and
// loads it.
class ShipUpWaterCommand : public ECommand {
 public:
  ShipUpWaterCommand() : ECommand("ShipUpWater") {
    mTargetKinds = AK_VEHICLE;
    mGroup = 11;
    mHighlightIcon = 6;
  }
  bool CheckGroupVisibility(const GameObject& caller) override {
    const int32_t type = FireVehicleType(caller);
    return (type == kFireBoatTransporterType && !Vehicle(caller).IsBoatLoaded()) || type == kFireBoatType;
  }
  bool CheckCaller(const GameObject& caller) override {
    const int32_t type = FireVehicleType(caller);
    // Each side asks for its counterpart: the transporter needs an entry in the list of free
    // boats, the boat one in the list of free transporters.
    if (type == kFireBoatTransporterType) return FireCategoryFilled("Free FMB");
    if (type == kFireBoatType) return FireCategoryFilled("Free TFMB");
    return false;
  }
  bool CheckTarget(const GameObject& caller, const GameObject& target, int32_t childId) override {
    const CommandDecisionKey key = CommandDecisionKey::Of(caller, target, childId);
    FireShipUpDecision decision;
    // A default decision without a stage is stored before the tests, so an early return leaves -1
    // under this key.
    mDecision.Store(key, decision);
    if (!FireBothValidAndDifferent(caller, target) || !FireIsVehicle(caller)) return false;
    const int32_t type = FireVehicleType(caller);
    GameObject boat;
    if (type == kFireBoatTransporterType) {
      // The virtual area is tested only when the transporter gives the order and the click is on
      // the boat. When the boat gives it, the click is on the transporter and the cursor place
      // does not matter.
      if (!FireClickInVirtualArea() || FireVehicleType(target) != kFireBoatType) return false;
      if (Vehicle(caller).IsBoatLoaded() || GenericObject(caller).HasAttachedObjects()) return false;
      boat = target;
    } else if (type == kFireBoatType) {
      if (FireVehicleType(target) != kFireBoatTransporterType || Vehicle(target).IsBoatLoaded()) return false;
      if (GenericObject(caller).HasAttachedObjects()) return false;
      boat = caller;
      decision.callerIsBoat = true;
    } else {
      return false;
    }
    const Vehicle boatVehicle(boat);
    // The boat has to be intact and empty: both passengers and transported persons rule out
    // loading it.
    if (boatVehicle.IsDestroyed() || boatVehicle.GetPassengerCount() > 0 || boatVehicle.GetTransportedCount() > 0)
      return false;
    // The stage is searched at the boat's position in both directions, since that is where the
    // loading has to happen, wherever the transporter stands now.
    decision.landingStageId = FireLandingStageAt(caller, boat.GetPosition());
    mDecision.Store(key, decision);
    return decision.landingStageId != -1;
  }
  void PushActions(const GameObject& caller, const GameObject& target, int32_t childId) override {
    FireShipUpDecision decision;
    const CommandDecisionKey key = CommandDecisionKey::Of(caller, target, childId);
    if (!mDecision.Take(key, [&] { return CheckTarget(caller, target, childId); }, decision) ||
        decision.landingStageId == -1)
      return;
    // The actions go to the transporter even when the boat received the order. In that case it is
    // the target's queue that is replaced, not the caller's.
    GenericObject transporter(decision.callerIsBoat ? target : caller);
    const GameObject boat = decision.callerIsBoat ? caller : target;
    transporter.MoveToActor(APM_REPLACE, decision.landingStageId, kFireApproachStage);
    transporter.PushActionLoadUp(APM_APPEND, &boat);
  }

 private:
  CommandDecision<FireShipUpDecision> mDecision;
};

// --- Fetching equipment ---
struct FireEquipmentRow {
  const char* name;
  const char16_t* icon;
  uint32_t kind;
  // The flag a source object must carry to hand out this tool; CheckTarget tests it on the target.
  uint32_t sourceFlag;
  uint32_t targetFlags;
  // The mission's list of possible sources. The button disappears while it is empty.
  const char* category;
  bool noLaidHose;   // the caller may not drag a laid hose
  bool cursorTest;   // refused while the panel has an object under the cursor
  bool hoseAware;    // a coupled carrier lays its hose down first
  bool intactSource; // a source vehicle must not have exploded
};

// noLaidHose and hoseAware are opposites in each row: a tool either refuses a caller who drags a
// hose, or lets him lay it down first. The commands keep references into this table, so its rows
// must live as long as they do, which static storage ensures.
constexpr FireEquipmentRow kFireEquipmentRows[] = {
    {"GetChainsaw", u"chainsaw", EQUIP_CHAINSAW, OF_WITH_CHAINSAW, 0x808800, "nb Objects with chainsaw", false, true, true, false},
    {"GetExtinguisher", u"extinguisher", EQUIP_EXTINGUISHER, OF_WITH_FIREEXTINGUISHER, 0x802800,
     "nb Objects with fireextinguisher", false, true, true, false},
    {"GetFirehose", u"firehose", EQUIP_FIREHOSE, OF_WITH_HOSE, 0x900800, "nb Objects with hose", true, true, false, false},
    {"GetJumppad", u"jumppad", EQUIP_JUMPPAD, OF_WITH_JUMPPAD, 0x810800, "nb Objects with jumppad", false, true, true, false},
    {"GetRoadBlock", u"roadblock", EQUIP_ROADBLOCK, OF_WITH_ROADBLOCK, 0x820800, "nb Objects with roadblock", true, false,
     false, true},
    {"GetShears", u"cutter", EQUIP_JAWS, OF_WITH_SHEARS, 0x804800, "nb Objects with shears", false, true, true, false},
};

// One class covers all tools of the table, and the differences lie in the row. The tool already
// being held, a person or load being carried, or a companion being led rules out the order.
class GetEquipmentCommand : public ECommand {
 public:
  explicit GetEquipmentCommand(const FireEquipmentRow& row) : ECommand(row.name), mRow(row) {
    SetIcon(BLWString(row.icon));
    mTargetKinds = AK_OBJECT | AK_VEHICLE;
    mTargetFlags = row.targetFlags;
    mGroup = 100;
    mEquipmentSource = row.sourceFlag;
  }
  int GetCursorPriority() const override { return -1; }
  // A button command: its button shows only while every selected unit could fetch.
  bool CheckGroupVisibility(const GameObject& caller) override { return CheckCaller(caller); }
  // Being aboard a vehicle is not tested here, so the button can show for a passenger; CheckTarget
  // then refuses the individual order.
  bool CheckCaller(const GameObject& caller) override {
    if (!FireIsPerson(caller)) return false;
    const Person person(caller);
    return (person.GetEquipment() & mRow.kind) == 0 && FirePersonIsFree(person) &&
           (!mRow.noLaidHose || !FireDragsHose(person)) && FireCategoryFilled(mRow.category);
  }
  bool CheckTarget(const GameObject& caller, const GameObject& target, int32_t childId) override {
    (void)childId;
    if (!FireBothValidAndDifferent(caller, target)) return false;
    if (mRow.cursorTest && IsCommandPanelObjectUnderCursor()) return false;
    if (!FireIsPerson(caller)) return false;
    const Person person(caller);
    if ((person.GetEquipment() & mRow.kind) != 0) return false;
    if (!GenericObject(target).HasFlag(mRow.sourceFlag)) return false;
    // Applies to vehicles alone: with intactSource set, an object that is no vehicle passes
    // regardless.
    if (mRow.intactSource && FireIsVehicle(target) && Vehicle(target).IsDestroyed()) return false;
    return FirePersonIsFree(person) && (!mRow.noLaidHose || !FireDragsHose(person)) && !FirePersonAboard(person);
  }
  void PushActions(const GameObject& caller, const GameObject& target, int32_t childId) override {
    GenericObject unit(caller);
    const eng::Vec3 at = target.GetApproachPoint(&unit, kFireApproachSource);
    // Invalid when the row is not hose-aware, and also when the unit has no hose connection; both
    // cases take the direct walk below.
    const GenericObject end = mRow.hoseAware && FireIsPerson(caller) ? unit.GetHoseConnection() : GenericObject();
    if (end.IsValid()) {
      // The hose is still in hand on the way to its connection, hence the special move. Using the
      // connection has to come before the walk to the source, or the unit would drag the hose
      // there. This first move replaces the queue, so the later walk must append.
      unit.PushActionMoveWithHose(APM_REPLACE, end.GetPosition());
      PushFireUseEquipment(unit, end, childId, 1.0f, APM_APPEND);
      unit.PushActionGetEquipment(APM_APPEND, nullptr, EQUIP_GLOVES);
      unit.MoveToPosition(APM_APPEND, at, false);
    } else {
      unit.MoveToPosition(APM_REPLACE, at, false);
    }
    unit.PushActionTurnTo(APM_APPEND, &target, kFireTurnTime);
    unit.PushActionGetEquipment(APM_APPEND, &target, static_cast<int32_t>(mRow.kind));
  }

 private:
  // A reference, not a copy: the row passed to the constructor has to outlive the command.
  const FireEquipmentRow& mRow;
};

ECommand* MakeFireEquipmentCommand(const char* name) {
  // The comparison ignores case. A name without a row gives null, so renaming a row means changing
  // the matching Make function as well.
  for (const FireEquipmentRow& row : kFireEquipmentRows)
    if (BLAnsiCompareNoCase(row.name, name) == 0) return new GetEquipmentCommand(row);
  return nullptr;
}

// Needs no source object: the grenade is taken on the spot with a null source. There is
// accordingly no mission list to ask and no walk to queue.
class GetFlashgrenadeCommand : public ECommand {
 public:
  GetFlashgrenadeCommand() : ECommand("GetFlashgrenade") {
    SetIcon(u"grenade");
    mGroup = 100;
  }
  int GetCursorPriority() const override { return -1; }
  bool CheckGroupVisibility(const GameObject& caller) override { return CheckCaller(caller); }
  bool CheckCaller(const GameObject& caller) override {
    if (!FireIsPerson(caller)) return false;
    const Person person(caller);
    return (person.GetEquipment() & EQUIP_FLASHGRENADE) == 0 && FirePersonIsFree(person) && !FireDragsHose(person);
  }
  bool CheckTarget(const GameObject& caller, const GameObject& target, int32_t childId) override {
    (void)childId;
    // Accepts an empty target or the caller himself, and refuses a click on any other object.
    if (target.IsValid() && target.mId != caller.GetId()) return false;
    if (!FireIsPerson(caller)) return false;
    const Person person(caller);
    return !FirePersonAboard(person) && !person.HasCompanion() && (person.GetEquipment() & EQUIP_FLASHGRENADE) == 0;
  }
  void PushActions(const GameObject& caller, const GameObject& target, int32_t childId) override {
    (void)target;
    (void)childId;
    GenericObject(caller).PushActionGetEquipment(APM_REPLACE, nullptr, EQUIP_FLASHGRENADE);
  }
};

// --- Putting equipment away and using it ---
class RemoveEquipmentCommand : public ECommand {
 public:
  RemoveEquipmentCommand() : ECommand("RemoveEquipment") {
    SetIcon(u"drop");
    SetCursor(u"drop");
    mTargetKinds = AK_PERSON;
    mTargetFlags = CTF_SELF;
    mClickPriority = 600;
    mPreferredByClickScheme = true;
  }
  bool CheckCaller(const GameObject& caller) override { return FireIsPerson(caller) && Removable(GenericObject(caller)); }
  bool CheckTarget(const GameObject& caller, const GameObject& target, int32_t childId) override {
    (void)childId;
    if (!FireIsPerson(caller) || !target.IsValid() || target.mId != caller.GetId()) return false;
    const Person person(caller);
    return !FireDragsHose(person) && !FirePersonAboard(person) && Removable(person) && person.GetEquipment() != 0;
  }
  void PushActions(const GameObject& caller, const GameObject& target, int32_t childId) override {
    (void)target;
    (void)childId;
    GenericObject unit(caller);
    // The hose leaves the scene with the equipment (the order takes a held hose up first).
    unit.PushActionRemoveEquipment(APM_REPLACE);
  }

 private:
  static bool Removable(const GenericObject& person) {
    const uint32_t equipment = person.GetEquipment();
    // These are comparisons of the whole equipment value, not bit tests. A redirect sign alone
    // cannot be dropped, but together with another item it no longer matches. A gun alone stays if
    // the person has the HolsterWeapon command; without that command it can be dropped.
    if (equipment == 0 || equipment == EQUIP_REDIRECTSIGN) return false;
    return !(equipment == EQUIP_GUN && person.HasCommand("HolsterWeapon"));
  }
};

// The carried tool and the category list of the tool commands.
bool FireCarriesOnFoot(const GameObject& caller, uint32_t tool) {
  if (!FireIsPerson(caller)) return false;
  const Person person(caller);
  // Tests a single bit, so other equipment held at the same time does not matter.
  return (person.GetEquipment() & tool) != 0 && !FirePersonAboard(person);
}

// Combines two conditions: the person holds the saw on foot, and the mission lists at least one
// object that can be cut. The target test repeats the first, since the person may have dropped the
// saw or boarded a vehicle by then.
class UseChainSawCommand : public ECommand {
 public:
  UseChainSawCommand() : ECommand("UseChainSaw") {
    SetCursor(u"chainsaw");
    mTargetKinds = AK_OBJECT;
    mTargetFlags = CTF_NOT_BURNING | CTF_CUTABLE;
    mHighlightIcon = 36;
  }
  bool CheckCaller(const GameObject& caller) override {
    return FireCarriesOnFoot(caller, EQUIP_CHAINSAW) && FireCategoryFilled("Cutable_Objects");
  }
  bool CheckTarget(const GameObject& caller, const GameObject& target, int32_t childId) override {
    (void)childId;
    return FireBothValidAndDifferent(caller, target) && FireCarriesOnFoot(caller, EQUIP_CHAINSAW);
  }
  void PushActions(const GameObject& caller, const GameObject& target, int32_t childId) override {
    GenericObject unit(caller);
    // Walk, turn, use: the saw works on the target in front of the person, so the use action stays
    // last.
    unit.MoveToObject(APM_REPLACE, &target, kFireApproachSaw);
    unit.PushActionTurnTo(APM_APPEND, &target, kFireTurnTime);
    PushFireUseEquipment(unit, target, childId, 10.0f, APM_APPEND);
  }
};

class UseShearsCommand : public ECommand {
 public:
  UseShearsCommand() : ECommand("UseShears") {
    SetCursor(u"cutter");
    mTargetKinds = AK_VEHICLE;
    mTargetFlags = CTF_VEHICLE_INTACT;
    mHighlightIcon = 33;
  }
  bool CheckCaller(const GameObject& caller) override {
    return FireCarriesOnFoot(caller, EQUIP_JAWS) && FireCategoryFilled("Car with enclosed person");
  }
  bool CheckTarget(const GameObject& caller, const GameObject& target, int32_t childId) override {
    (void)childId;
    if (!FireBothValidAndDifferent(caller, target) || !FireCarriesOnFoot(caller, EQUIP_JAWS) || !FireIsVehicle(target))
      return false;
    const Vehicle vehicle(target);
    const auto* object = vehicle.GetVehicle();
    // The trapped person: a vehicle holds him as its enclosed person (what the counter of cars
    // with an enclosed person and the cutting itself look at), or through its object link.
    const bool trapped = vehicle.HasEnclosedPerson() || vehicle.HasLinkedObject();
    // A crushed car is cut open whatever its model; one still smoking from its defect fire (not
    // yet cooled down) or burnt out in an explosion is not.
    const bool cuttable = !vehicle.IsDestroyed() && !vehicle.IsWreck();
    // Besides the state and the trapped person, the vehicle must be out of the water and not
    // attached to another object; an attached-to id of 0 or below means free.
    return cuttable && trapped && object != nullptr && !object->mInWater && vehicle.GetAttachedToId() <= 0;
  }
  void PushActions(const GameObject& caller, const GameObject& target, int32_t childId) override {
    GenericObject unit(caller);
    // The approach point is worked out now, when the order is given, and the walk goes to that
    // fixed position.
    unit.MoveToPosition(APM_REPLACE, target.GetApproachPoint(&unit, kFireApproachShears), false);
    unit.PushActionTurnTo(APM_APPEND, &target, kFireTurnTime);
    PushFireUseEquipment(unit, target, childId, 6.0f, APM_APPEND);
  }
};

class UseJumppadCommand : public ECommand {
 public:
  UseJumppadCommand() : ECommand("UseJumppad") {
    SetCursor(u"jumppad");
    mTargetKinds = AK_OPEN_HOUSE;
    mHighlightIcon = 32;
  }
  bool CheckCaller(const GameObject& caller) override {
    return FireCarriesOnFoot(caller, EQUIP_JUMPPAD) && FireCategoryFilled("Houses for jumppad");
  }
  bool CheckTarget(const GameObject& caller, const GameObject& target, int32_t childId) override {
    (void)childId;
    if (!FireBothValidAndDifferent(caller, target) || !FireCarriesOnFoot(caller, EQUIP_JUMPPAD)) return false;
    if (!FireIsOpenHouse(target)) return false;
    const OpenHouse house(target);
    // Refuses a house that is already in its second jump pad state, as well as one without a place
    // for the pad.
    return !house.IsJumpPadState2() && house.HasJumpPadPlace();
  }
  void PushActions(const GameObject& caller, const GameObject& target, int32_t childId) override {
    const OpenHouse house(target);
    // Both positions are read when the order is given: the unit places the pad at j, and the line
    // from k to j gives the direction in which it leaves.
    const eng::Vec3 j = house.GetJumpPadPosition();
    const eng::Vec3 k = house.GetJumpPadApproachPosition();
    GenericObject unit(caller);
    unit.MoveToPosition(APM_REPLACE, j, false);
    PushFireUseEquipment(unit, target, childId, 3.0f, APM_APPEND);
    // Queued after the use action, so the person clears the spot once the pad has been handled.
    unit.MoveToPosition(APM_APPEND, JumpPadLeavePoint(j, k), false);
  }
};

// Starts a second step rather than an action: nothing is pushed to the queue here, and the unit
// goes on with what it was doing until a place is picked.
class UseRoadBlockCommand : public ECommand {
 public:
  UseRoadBlockCommand() : ECommand("UseRoadBlock") {
    SetCursor(u"placeroadblock");
    mTargetKinds = AK_PERSON;
    mTargetFlags = CTF_SELF;
    mHighlightIcon = 39;
    mClickPriority = 700;
  }
  bool CheckCaller(const GameObject& caller) override {
    return FireIsPerson(caller) && (GenericObject(caller).GetEquipment() & EQUIP_ROADBLOCK) != 0;
  }
  bool CheckTarget(const GameObject& caller, const GameObject& target, int32_t childId) override {
    (void)childId;
    return target.IsValid() && target.mId == caller.GetId() && CheckCaller(caller);
  }
  void PushActions(const GameObject& caller, const GameObject& target, int32_t childId) override {
    (void)target;
    (void)childId;
    // The person picks the place next: every other command waits until the mode ends.
    if (auto* person = dynamic_cast<EGenericObject*>(caller.GetObject()))
      person->DisableOtherCommands("PickUseRoadblockPosition");
  }
};

class UseCommand : public ECommand {
 public:
  UseCommand() : ECommand("Use") {
    mTargetKinds = 0x200e;
    mTargetFlags = CTF_USABLE;
    mHighlightIcon = 53;
    mClickPriority = 700;
    mNeedsPickedTarget = true;
  }
  bool CheckCaller(const GameObject& caller) override {
    return FireIsPerson(caller) && FireCategoryFilled("Usable Objects");
  }
  bool CheckTarget(const GameObject& caller, const GameObject& target, int32_t childId) override {
    (void)childId;
    // Asks merely for a valid object other than the caller; neither the caller's kind nor a tool
    // is tested at this point.
    return FireBothValidAndDifferent(caller, target);
  }
  void PushActions(const GameObject& caller, const GameObject& target, int32_t childId) override {
    (void)childId;
    GenericObject unit(caller);
    // The use action comes after walking and turning, so the unit stands at the object's use point
    // and faces it first.
    unit.MoveToObject(APM_REPLACE, &target, kFireApproachUse);
    unit.PushActionTurnTo(APM_APPEND, &target, kFireTurnTime);
    unit.PushActionUse(APM_APPEND, &target);
  }
};

}  // namespace

// The result lies 500 units from k in the direction of j. With k at (0,0,0) and j at (100,0,0) the
// length is 100, the factor 5 and the result (500,0,0), which is 400 past j. If j is more than 500
// away, the point falls short of it.
eng::Vec3 JumpPadLeavePoint(const eng::Vec3& j, const eng::Vec3& k) {
  const eng::Vec3 along = j - k;
  const float length = along.Length();
  // With both points equal there is no direction and the division would be by zero, so k itself is
  // returned.
  if (length <= 0.0f) return k;
  return k + along * (500.0f / length);
}

// Each maker creates a new command and keeps no pointer to it, so ownership passes to whoever
// calls it.
ECommand* MakeCoolCommand() { return new CoolCommand(); }
ECommand* MakeExtinguishCommand() { return new ExtinguishCommand(); }
ECommand* MakeAttachFireHoseCommand() { return new AttachFireHoseCommand(); }
// The name and the flag have to agree: true gives the command that starts the water, false the one
// that stops it.
ECommand* MakeWaterOnCommand() { return new WaterSwitchCommand("WaterOn", true); }
ECommand* MakeWaterOffCommand() { return new WaterSwitchCommand("WaterOff", false); }
ECommand* MakeStopUseCannonCommand() { return new StopUseCannonCommand(); }
ECommand* MakeShipDropWaterCommand() { return new ShipDropWaterCommand(); }
ECommand* MakeShipUpWaterCommand() { return new ShipUpWaterCommand(); }
// The string has to match a name in kFireEquipmentRows, otherwise this returns null instead of a
// command.
ECommand* MakeGetChainsawCommand() { return MakeFireEquipmentCommand("GetChainsaw"); }
ECommand* MakeGetExtinguisherCommand() { return MakeFireEquipmentCommand("GetExtinguisher"); }
ECommand* MakeGetFirehoseCommand() { return MakeFireEquipmentCommand("GetFirehose"); }
ECommand* MakeGetFlashgrenadeCommand() { return new GetFlashgrenadeCommand(); }
ECommand* MakeGetJumppadCommand() { return MakeFireEquipmentCommand("GetJumppad"); }
ECommand* MakeGetRoadBlockCommand() { return MakeFireEquipmentCommand("GetRoadBlock"); }
ECommand* MakeGetShearsCommand() { return MakeFireEquipmentCommand("GetShears"); }
ECommand* MakeRemoveEquipmentCommand() { return new RemoveEquipmentCommand(); }
ECommand* MakeUseChainSawCommand() { return new UseChainSawCommand(); }
ECommand* MakeUseShearsCommand() { return new UseShearsCommand(); }
ECommand* MakeUseJumppadCommand() { return new UseJumppadCommand(); }
ECommand* MakeUseRoadBlockCommand() { return new UseRoadBlockCommand(); }
ECommand* MakeUseCommand() { return new UseCommand(); }
