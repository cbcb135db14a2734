// Approach points of a game object: where a unit coming to act on this object stops, from the
// unit's size and side, this object's collision outline in the route finder, its fire objects
// for the fire-fighting actions, the bridge it spans, and a table of stand-off distances by
// action type and by the unit's vehicle type or carried equipment.
#include <cmath>

#include "game/objects/fire_object.h"
#include "game/objects/generic_object.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"

namespace {

// The unit direction from `from` to `to` in x and y (z 0; the zero vector for one point).
eng::Vec3 Horizontal(const eng::Vec3& from, const eng::Vec3& to) {
  return eng::Vec3{to.x - from.x, to.y - from.y, 0.0f}.Normalized();
}

float Distance(const eng::Vec3& a, const eng::Vec3& b) { return (a - b).Length(); }

// Equipment a person carries.
constexpr uint32_t kFireExtinguisher = 1;
constexpr uint32_t kFireHose = 256;
// Vehicle types of the fire brigade's vehicle functions.
constexpr int kTurntableLadder = 6;  // "FireFighters DLK"
constexpr int kTanker = 8;           // "FireFighters TLF"
constexpr int kFireboat = 10;        // "FireFighters FLB"
constexpr int kFoamTender = 11;      // "FireFighters LPF"

// The stand-off of a person by its equipment: 140 with an extinguisher, 400 with a hose, else 0.
float PersonStandOff(const EGenericObject& person) {
  switch (person.GetEquipment()) {
    case kFireExtinguisher: return 140.0f;
    case kFireHose: return 400.0f;
    default: return 0.0f;
  }
}

// The stand-off of action types 8, 10 and 11 for the approaching unit.
float FireFightingStandOff(const EGenericObject* other) {
  if (other == nullptr) return 0.0f;
  if (other->GetKind() == AK_PERSON) return PersonStandOff(*other);
  if (other->GetKind() != AK_VEHICLE) return 0.0f;
  switch (other->GetVehicleTypeId()) {
    case kTurntableLadder:
    case kTanker: return 650.0f;
    case kFireboat: return 2000.0f;
    case kFoamTender: return 400.0f;
    default: return 0.0f;
  }
}

}  // namespace

eng::Vec4 EGenericObject::GetApproachPoint(eng::Vec4& out, const Actor* other, int actionType,
                                           eng::Vec4* direction) const {
  const eng::Vec3 c = Xyz(GetCenter());
  const float radius = GetRadius2D();
  out = Point(c);
  if (other == nullptr) return out;

  const EGenericObject* unit =
      IsGameObjectKind(other->GetKind()) ? static_cast<const EGenericObject*>(other) : nullptr;
  const eng::Vec3 otherCentre = Xyz(other->GetCenter());
  eng::Vec3 d = Horizontal(otherCentre, c);
  if (direction != nullptr) *direction = {d.x, d.y, 0.0f, 0.0f};
  const eng::Vec3 a{c.x - 1.1f * radius * d.x, c.y - 1.1f * radius * d.y, c.z};

  // The base point: the nearest point of the collision outline, or the touching distance.
  eng::Vec3 result;
  eng::Vec3 offset;
  if (GetSceneRouteFinder().GetNearestShapeOffset(this, a, offset)) {
    result = a - offset;
  } else {
    const float reach = radius + other->GetRadius2D();
    result = {c.x - reach * d.x, c.y - reach * d.y, c.z};
  }
  const auto stepBack = [&](float distance) { result -= d * distance; };
  const bool person = other->GetKind() == AK_PERSON;
  const bool personInside = person && unit != nullptr && unit->GetOpenHouse() == this;

  // The fire object on one side (indoor or outdoor) whose extinguishing position for the unit
  // lies nearest to A; `all` takes fire objects that do not burn too. False without one.
  const auto nearestFire = [&](bool indoor, bool all, int askType, eng::Vec3& found) {
    float best = 1e30f;
    bool any = false;
    for (const Actor* actor : mFireObjects) {
      if (actor == nullptr || actor->GetKind() != AK_FIRE_OBJECT) continue;
      const auto* fire = static_cast<const EFireObject*>(actor);
      if (fire->mInHouse != indoor || (!all && !fire->mBurning)) continue;
      eng::Vec4 position;
      fire->GetExtinguishPosition(position, other, askType, nullptr);
      const float distance = Distance(Xyz(position), a);
      if (distance < best) {
        best = distance;
        found = Xyz(position);
        any = true;
      }
    }
    return any;
  };

  switch (actionType) {
    case 8:
    case 10:
    case 11:
      stepBack(FireFightingStandOff(unit));
      break;
    case 9:
      if (unit != nullptr && unit->GetKind() == AK_VEHICLE && unit->GetVehicleTypeId() == kTurntableLadder) {
        stepBack(5000.0f);
      } else {
        stepBack(FireFightingStandOff(unit));
      }
      break;
    case 12:
    case 13:
    case 17:
    case 36:
    case 37:
    case 38:
      result = c;
      break;
    case 15:
      stepBack(200.0f);
      break;
    case 20:
      if (mKind == AK_PERSON && GetInjuryState() > 0) {
        const eng::Vec3 left = result + mRotation * eng::Vec3{10.0f, 37.0f, 0.0f};
        const eng::Vec3 right = result + mRotation * eng::Vec3{10.0f, -37.0f, 0.0f};
        result = Distance(left, otherCentre) < Distance(right, otherCentre) ? left : right;
      } else {
        stepBack(25.0f);
      }
      break;
    case 23:
      if (mApproachTarget != nullptr) {
        eng::Vec4 bridge;
        mApproachTarget->GetApproachPoint(bridge, other, 23, direction);
        result = Xyz(bridge);
      }
      break;
    case 28:
    case 29: {
      eng::Vec3 found;
      if (nearestFire(personInside, actionType == 29, actionType, found)) {
        out = Point(found);
        return out;
      }
      break;
    }
    case 30: {
      eng::Vec3 found;
      if (person && nearestFire(true, false, 28, found)) {
        out = Point(found);
        return out;
      }
      break;
    }
    case 31:
      if (const auto* bridge =
              dynamic_cast<const GridBridgePoint*>(Actor::AsKind(mApproachTarget, AK_BRIDGE_INSTALL_POINT))) {
        d = {};
        const EScene* scene = EScene::Get();
        const uint8_t area = scene != nullptr ? scene->mGrid.GetAreaAt(mPosition) : 0;
        eng::Vec4 end;
        if (area == bridge->GetEndArea(0)) {
          mApproachTarget->GetApproachPoint(end, other, 35, direction);
          result = Xyz(end);
        } else if (area == bridge->GetEndArea(1)) {
          mApproachTarget->GetApproachPoint(end, other, 32, direction);
          result = Xyz(end);
        } else {
          eng::Vec4 nearA;
          eng::Vec4 nearB;
          mApproachTarget->GetApproachPoint(nearA, other, 35, direction);
          mApproachTarget->GetApproachPoint(nearB, other, 32, nullptr);
          result = Distance(Xyz(nearA), otherCentre) < Distance(Xyz(nearB), otherCentre) ? Xyz(nearA) : Xyz(nearB);
        }
      }
      break;
    case 33: {
      eng::Vec3 found;
      const bool foundFire = nearestFire(personInside, false, 28, found);
      if (foundFire) result = found;
      if (person) {
        if (foundFire && (mKind == AK_HOUSE || mKind == AK_OPEN_HOUSE)) {
          d = Horizontal(found, c);
          if (personInside) d = -d;
        }
        stepBack(PersonStandOff(*unit));
      } else if (unit != nullptr && unit->GetKind() == AK_VEHICLE) {
        switch (unit->GetVehicleTypeId()) {
          case kTanker: stepBack(650.0f); break;
          case kFireboat: stepBack(2000.0f); break;
          case kFoamTender: stepBack(400.0f); break;
          default: break;
        }
      }
      break;
    }
    case 34: {
      eng::Vec3 found;
      if (person && nearestFire(true, false, 28, found)) {
        result = found;
        d = Horizontal(c, found);
        stepBack(PersonStandOff(*unit));
      }
      break;
    }
    case 41:
      stepBack(500.0f);
      break;
    default:
      break;
  }

  // Down to the ground or floor below the point.
  if (EScene* scene = EScene::Get()) {
    result.z += 100.0f;
    result.z = scene->mGrid.GetGroundHeight(result);
  }
  out = Point(result);
  return out;
}
