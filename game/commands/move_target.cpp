// The move target evaluation: whether and how a unit reaches the point or object under a move
// order. Persons are judged by where they are (in a vehicle, in an enterable house, outside),
// vehicles and plain objects by the ground and their function module.
//
// Terms used below:
// - passable: the route finder's speed factor for the caller at the target point is above 0;
// - open to the caller: the target's prototype marks it walkable (flag 0x4000), or its terrain
//   class for its burn state lets the caller's mover column pass;
// - walk-in: the target's prototype has a container volume, the box area units step into;
// - free: the target rides on no transporter and is neither a jump pad nor a road block;
// - a house can be entered: a ground entrance and the cut-away shown;
// - a plain part of a house: neither one of its wall parts, nor a door, nor a part with a state
//   byte; the object itself (part 0) always is.
#include "game/commands/move_target.h"

#include "game/commands/game_script.h"
#include "game/commands/generic_object_handle.h"
#include "game/commands/vehicle_handle.h"
#include "game/objects/open_house.h"
#include "game/objects/prototype.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/scene/scene_grid.h"
#include "game/scene/terrain_class.h"
#include "game/vehicles/function_crane.h"
#include "game/vehicles/vehicle.h"
#include "game/vehicles/vehicle_function.h"

namespace {

// The prototype flag of objects units may walk over.
constexpr uint32_t kMoveTargetWalkableFlag = 0x4000u;

// What one evaluation looks at, gathered once.
struct MoveTargetQuery {
  const GenericObject& caller;
  EGenericObject* self;
  bool hasTarget;          // a valid target of any kind
  EGenericObject* target;  // the valid target as a game object, else null
  int32_t child;
  bool passable;
};

EOpenHouse* MoveTargetHouseOf(const EGenericObject& object) {
  const EScene* scene = EScene::Get();
  if (scene == nullptr || object.mOwnerHouseID == -1) return nullptr;
  return dynamic_cast<EOpenHouse*>(scene->FindOpenHouse(object.mOwnerHouseID));
}

bool MoveTargetOpenTo(const EGenericObject& target, const EGenericObject& caller) {
  const Prototype* prototype = target.GetPrototype();
  if (prototype != nullptr && (prototype->mFlags & kMoveTargetWalkableFlag) != 0) return true;
  return target.GetTerrainFactorFor(&caller) > 0.0f;
}

bool MoveTargetFree(const EGenericObject& target) {
  return !target.mOnTransporter && !target.mIsJumpPad && !target.mIsRoadBlock;
}

bool MoveTargetCanEnter(EOpenHouse& house) {
  const OpenHouse handle(&house);
  return handle.HasGroundEntrance() && handle.IsCutawayShown();
}

bool MoveTargetPlainPart(const EOpenHouse& house, int32_t child) {
  if (child == 0) return true;
  return !house.HasWallPart(child) && !house.HasDoorPart(child) && house.GetChildState(child) == 0;
}

// The terrain class of the target's burn state lets a diver in: closed to cars, open to boats,
// ships or divers.
bool MoveTargetDiverPasses(const EGenericObject& target) {
  const int32_t state = target.mObjectState;
  if (state != 1 && state != 2 && state != 4) return false;
  return target.GetTerrainValue(TC_CAR) <= 0.0f &&
         (target.GetTerrainValue(TC_BOAT) > 0.0f || target.GetTerrainValue(TC_SHIP) > 0.0f ||
          target.GetTerrainValue(TC_DIVER) > 0.0f);
}

// The entrance point of the house set onto the ground: the inner side for leaving, the outer one
// for entering.
eng::Vec3 MoveTargetEntrance(const EOpenHouse& house, bool entering) {
  eng::Vec4 point = house.GetEntrancePosition(entering);
  GameScript::SnapToGround(point);
  return eng::Xyz(point);
}

void MoveTargetLeave(MoveTarget& result, EOpenHouse& house) {
  result.mMode = MT_LEAVE;
  result.mFirstPoint = MoveTargetEntrance(house, false);
  result.mLeaveHouse = OpenHouse(&house);
}

void MoveTargetEnter(MoveTarget& result, EOpenHouse& house) {
  result.mMode = MT_ENTER;
  result.mFirstPoint = MoveTargetEntrance(house, true);
  result.mEnterHouse = OpenHouse(&house);
}

void MoveTargetChangeHouse(MoveTarget& result, EOpenHouse& from, EOpenHouse& to) {
  result.mMode = MT_CHANGE_HOUSE;
  result.mFirstPoint = MoveTargetEntrance(from, false);
  result.mSecondPoint = MoveTargetEntrance(to, true);
  result.mLeaveHouse = OpenHouse(&from);
  result.mEnterHouse = OpenHouse(&to);
}

// A person inside the enterable house `house`.
void MoveTargetFromHouse(const MoveTargetQuery& q, EOpenHouse& house, MoveTarget& result) {
  EGenericObject* target = q.target;
  EOpenHouse* targetHouse = target != nullptr ? MoveTargetHouseOf(*target) : nullptr;
  // A target in the same house: walk there inside.
  if (target == &house || targetHouse == &house) {
    if (!MoveTargetPlainPart(house, q.child)) return;
    if (q.child != 0 || targetHouse == nullptr) {
      result.mMode = MT_DIRECT;
      return;
    }
    // Here any passability other than 0 will do.
    const Prototype* prototype = target->GetPrototype();
    const bool walkable = prototype != nullptr && (prototype->mFlags & kMoveTargetWalkableFlag) != 0;
    if ((target->GetTerrainFactorFor(q.self) != 0.0f || walkable) && q.passable) result.mMode = MT_DIRECT;
    return;
  }
  // Anywhere else the person has to get out first.
  if (!house.HasGroundEntrance()) return;
  if (!q.hasTarget) {
    MoveTargetLeave(result, house);
    return;
  }
  if (target == nullptr) return;
  switch (target->GetKind()) {
    case AK_OPEN_HOUSE: {
      auto* other = static_cast<EOpenHouse*>(target);
      if (MoveTargetPlainPart(*other, q.child) && MoveTargetCanEnter(*other)) MoveTargetChangeHouse(result, house, *other);
      return;
    }
    case AK_OBJECT:
      if (target->HasContainerVolume()) {
        MoveTargetLeave(result, house);
        return;
      }
      if (!MoveTargetFree(*target) || !MoveTargetOpenTo(*target, *q.self) || !q.passable) return;
      if (targetHouse == nullptr)
        MoveTargetLeave(result, house);
      else if (MoveTargetCanEnter(*targetHouse))
        MoveTargetChangeHouse(result, house, *targetHouse);
      return;
    default: return;
  }
}

// A person in no vehicle and no house.
void MoveTargetFromOutside(const MoveTargetQuery& q, const EPerson& person, MoveTarget& result) {
  EGenericObject* target = q.target;
  if (!q.hasTarget) {
    if (q.passable) result.mMode = MT_DIRECT;
    return;
  }
  if (target == nullptr) return;
  const bool holdsHose = q.caller.GetHoseId() != 0;
  switch (target->GetKind()) {
    case AK_OPEN_HOUSE: {
      auto* house = static_cast<EOpenHouse*>(target);
      if (MoveTargetCanEnter(*house) && MoveTargetPlainPart(*house, q.child) && !holdsHose) MoveTargetEnter(result, *house);
      return;
    }
    case AK_OBJECT: {
      if (target->HasContainerVolume()) {
        result.mMode = MT_DIRECT;
        return;
      }
      if (!MoveTargetFree(*target)) return;
      const bool open = MoveTargetOpenTo(*target, *q.self);
      if (EOpenHouse* targetHouse = MoveTargetHouseOf(*target)) {
        if (!holdsHose && MoveTargetCanEnter(*targetHouse) && open && q.passable) MoveTargetEnter(result, *targetHouse);
        return;
      }
      if ((open && q.passable) || (person.IsDiver() && MoveTargetDiverPasses(*target))) result.mMode = MT_DIRECT;
      return;
    }
    default: return;
  }
}

// Vehicles and plain objects: a road block does not stop them. False when the evaluation ends
// here (no target and the point not passable).
bool MoveTargetFromOther(const MoveTargetQuery& q, MoveTarget& result) {
  EGenericObject* target = q.target;
  if (!q.hasTarget) {
    if (!q.passable) return false;
    result.mMode = MT_DIRECT;
    return true;
  }
  if (target != nullptr && target->GetKind() == AK_OBJECT && !target->mOnTransporter &&
      (target->HasContainerVolume() || MoveTargetOpenTo(*target, *q.self)) && q.passable && !target->mIsJumpPad)
    result.mMode = MT_DIRECT;
  return true;
}

// A crane carrying something: objects attached to it, or a load on its hook.
bool MoveTargetCraneLoaded(const Vehicle& vehicle) {
  const EVehicle* owner = vehicle.GetVehicle();
  const auto* crane = dynamic_cast<const EVehicleFunctionBKF*>(owner->GetFunction());
  return !owner->mAttachedObjects.empty() || (crane != nullptr && crane->GetLoad() != nullptr);
}

// What the vehicle's function module says about moving now.
void MoveTargetVehicleChecks(const Vehicle& vehicle, const eng::Vec3& point, MoveTarget& result) {
  switch (vehicle.GetVehicleType()) {
    case VT_BKF:
      if (vehicle.GetVehicle()->mPath != nullptr || !vehicle.IsCraneAtRest() || MoveTargetCraneLoaded(vehicle))
        result.mMode = MT_NONE;
      else if (vehicle.IsInstalled())
        result.mVehicleFlag1 = true;
      return;
    case VT_DLK:
      if (vehicle.IsBasketBusy()) {
        result.mMode = MT_NONE;
        return;
      }
      result.mVehicleFlag1 = vehicle.IsInstalled();
      result.mVehicleFlag2 = vehicle.IsBasketRaised();
      return;
    case VT_FLB:
    case VT_FMB: {
      EScene* scene = EScene::Get();
      if (scene == nullptr || !scene->mGrid.IsInVirtualObjectArea(point.x, point.y, point.z, true)) result.mMode = MT_NONE;
      return;
    }
    case VT_GTF:
      if (vehicle.GetUsedHoseConnectorCount() > 0) result.mMode = MT_NONE;
      return;
    default: return;
  }
}

}  // namespace

MoveTarget GameScript::EvaluateMoveTarget(const GenericObject& caller, const GameObject* target, int32_t childIndex) {
  MoveTarget result;
  EGenericObject* self = caller.GetGenericObject();
  if (self == nullptr) return result;
  const eng::Vec4 point = GetTargetPosition();
  result.mTargetPoint = eng::Xyz(point);
  if (IsInZoneArea(point)) return result;

  const bool hasTarget = target != nullptr && target->IsValid();
  const MoveTargetQuery q{caller, self, hasTarget, hasTarget ? AsGameObject(target->GetObject()) : nullptr, childIndex,
                          caller.GetSpeedFactorAt(result.mTargetPoint) > 0.0f};
  if (self->GetKind() == AK_PERSON) {
    const EPerson* person = ToPerson(self);
    if (person == nullptr || person->GetVehicleId() >= 0) return result;
    if (EOpenHouse* house = person->GetOccupiedHouse())
      MoveTargetFromHouse(q, *house, result);
    else
      MoveTargetFromOutside(q, *person, result);
    return result;
  }
  if (!MoveTargetFromOther(q, result)) return result;
  const Vehicle vehicle(caller);
  if (vehicle.IsValid()) MoveTargetVehicleChecks(vehicle, result.mTargetPoint, result);
  return result;
}
