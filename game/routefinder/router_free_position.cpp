// The free-position searches of the collision environment: 25 candidate points around a wished
// position, tried in a fixed order; the first that passes is taken.
#include <algorithm>
#include <cmath>
#include <vector>

#include "game/objects/actor.h"
#include "game/routefinder/router_environment.h"
#include "game/routefinder/router_polygon.h"
#include "game/routefinder/router_world.h"
#include "game/scene/terrain_class.h"

namespace {

// The wished point, its four neighbours at one step, the four diagonals, the four points at two
// steps, the eight knight's moves and the four far corners.
constexpr int kPattern[25][2] = {{0, 0},  {0, -1},  {0, 1},  {-1, 0}, {1, 0},  {-1, -1}, {1, -1}, {-1, 1}, {1, 1},
                                 {0, -2}, {0, 2},   {-2, 0}, {2, 0},  {-1, -2}, {1, -2},  {-1, 2}, {1, 2},  {-2, -1},
                                 {-2, 1}, {2, -1},  {2, 1},  {-2, -2}, {2, -2}, {-2, 2},  {2, 2}};

bool IsFreeWaterArea(const ECollisionObject& shape) {
  return shape.GetKind() == ECollisionObject::kArea && shape.GetColumn(TC_CAR) <= 0.0f &&
         (shape.GetColumn(TC_BOAT) > 0.0f || shape.GetColumn(TC_SHIP) > 0.0f || shape.GetColumn(TC_DIVER) > 0.0f);
}

// What the searches need to know of the object that looks for a place.
struct Seeker {
  int32_t id = -1;
  uint32_t kind = 0;
  bool person = false;
  bool waterPerson = false;  // a diver or a drowning person
  bool helicopter = false;
  int column = 0;
  int32_t openHouse = -1;
  eng::Vec3 position;
  eng::Mat3 rotation;
  float radius2D = 0.0f;
  float height = 0.0f;

  explicit Seeker(int32_t object) : id(object) {
    const RouterWorld& world = GetRouterWorld();
    kind = world.GetActorKind(object);
    person = (kind & AK_PERSON) != 0;
    if (person) {
      const RouterPersonFacts facts = world.GetPersonFacts(object);
      waterPerson = facts.diver || facts.roleType == 4;
      openHouse = facts.openHouseId;
    }
    helicopter = (kind & AK_VEHICLE) != 0 && world.GetVehicleFacts(object).helicopter;
    column = world.GetTerrainColumn(object);
    world.GetPose(object, position, rotation);
    radius2D = world.GetRadius2D(object);
    height = world.GetBoundsHeight(object);
  }

  // Whether the shape is skipped by both searches' common rules.
  bool Skips(const ECollisionObject& shape, int32_t flags) const {
    const RouterWorld& world = GetRouterWorld();
    const int32_t owner = shape.GetOwner();
    if (owner == id && (flags & ERouterEnvironment::kFreeTestOwnShapes) == 0) return true;
    if ((world.GetActorKind(owner) & AK_PERSON) != 0 && world.GetPersonFacts(owner).linked) return true;
    const bool heli = helicopter && (flags & ERouterEnvironment::kFreeHeliLanding) != 0;
    if (heli ? shape.GetColumn(TC_HELILANDING) > 0.0f : shape.GetTerrainValue(id) > 0.0f) return true;
    return IsFreeWaterArea(shape) && person && waterPerson;
  }
};

// The box-area band: outside the box, a candidate must still lie within its y half extent.
bool OutsideBand(const OrientedBox* area, const eng::Vec3& c) {
  if (area == nullptr || area->IsPointInside(c)) return false;
  const eng::Vec3 axis = area->GetRotation() * eng::Vec3{0.0f, 1.0f, 0.0f};
  const eng::Vec3 d = c - area->GetCentre();
  const float along = (d.x * axis.x + d.y * axis.y + d.z * axis.z) / area->GetExtents().y;
  return along < -1.0f || along > 1.0f;
}

}  // namespace

void ERouterEnvironment::CollectCandidates(const eng::Vec3& point, float reach, float reachZ, CollisionShapeSet& out) {
  if (mScanAllShapes) {
    for (const auto& [serial, shape] : mTables.bySerial) out.insert(shape);
    return;
  }
  mObstacles.CollectInBox(point - eng::Vec3{reach, reach, reachZ}, point + eng::Vec3{reach, reach, reachZ}, out, 0);
}

bool ERouterEnvironment::FindFreePositionNear(int32_t object, eng::Vec3& point, const eng::Vec3& approach, float radius,
                                              int32_t flags) {
  const RouterWorld& world = GetRouterWorld();
  const Seeker seeker(object);
  std::vector<ECollisionBox> boxes;
  const float margin = seeker.person ? 3.0f : 8.0f;
  if (seeker.person || (seeker.kind & AK_VEHICLE) != 0) {
    CopyObjectShapes(boxes, object, margin);
  } else {
    CopyObjectShapesAll(boxes, object, margin);
  }
  if (boxes.empty()) return true;
  // The shapes that can block a candidate: the candidates lie up to the radius away along two
  // turned axes (√2 × radius in x or y), a shape blocks within a grown box's 2D radius of one,
  // and in height from 5 below to the object's height above. (Collecting only within the
  // object's 2D radius plus the radius on every axis missed shapes that block the outer
  // candidates, and shapes above a small object's head.)
  float widest = seeker.radius2D, tallest = 0.0f;
  for (const ECollisionBox& b : boxes) {
    widest = std::max(widest, b.GetBox().GetRadius2D());
    tallest = std::max(tallest, b.GetBox().GetRadius());
  }
  const float reachXY = widest + radius * 1.4142136f;
  CollisionShapeSet shapes;
  CollectCandidates(point, reachXY, std::max(reachXY, seeker.height + tallest) + 5.0f, shapes);
  // The ground direction from the object to P; none when it stands at P (every candidate is P).
  eng::Vec3 d{point.x - seeker.position.x, point.y - seeker.position.y, 0.0f};
  const float length = std::hypot(d.x, d.y);
  d = length > 0.0f ? d * (1.0f / length) : eng::Vec3{};
  const eng::Vec3 side{d.y, -d.x, 0.0f};
  const int32_t house = seeker.person ? seeker.openHouse : -1;
  const int32_t areaOwner = GetBoxAreaAt(approach);
  const OrientedBox* area = areaOwner != -1 ? GetBoxArea(areaOwner) : nullptr;
  const bool boat = (seeker.kind & AK_VEHICLE) != 0 && (seeker.column == TC_BOAT || seeker.column == TC_SHIP);

  auto blocks = [&](ECollisionObject& shape, const eng::Vec3& c) {
    if (seeker.Skips(shape, flags)) return false;
    if ((flags & kFreeIgnorePhysicsUnits) != 0 && shape.GetKind() == ECollisionObject::kUnitPhysics) return false;
    for (const ECollisionBox& b : boxes) {
      const float r2 = b.GetBox().GetRadius2D();
      if (shape.GetKind() == ECollisionObject::kArea) {
        if (shape.GetOutline().GetDistance(c) <= r2 && c.z >= shape.GetBoundsMin().z - b.GetBox().GetRadius() &&
            c.z <= shape.GetBoundsMax().z + 5.0f)
          return true;
        continue;
      }
      if (shape.GetOutline().GetDistanceAtBase(c) > r2) continue;
      const float top = shape.GetBoundsMax().z, bottom = shape.GetBoundsMin().z;
      const float h = c.z > top ? c.z - top : (c.z < bottom ? -(bottom - c.z) : 0.0f);
      if (h <= 5.0f && h >= -seeker.height - 5.0f) return true;
    }
    return false;
  };

  for (int entry = radius == 0.0f ? 24 : 0; entry < 25; ++entry) {
    const float f = static_cast<float>(kPattern[entry][0]), g = static_cast<float>(kPattern[entry][1]);
    eng::Vec3 c = point + d * (radius * f * 0.5f) + side * (radius * g * 0.5f);
    c.z = point.z;
    if (radius == 0.0f) c = point;
    if (house != -1 && world.FindObjectBelow(c, false) != house) continue;
    if (OutsideBand(area, c)) continue;
    if (boat && !IsInWater(object, ETransform{c, seeker.rotation}, 0.0f, true)) continue;
    if ((flags & kFreeNothingBelow) != 0 && world.FindObjectBelow(c, false) != -1) continue;
    bool blocked = false;
    for (ECollisionObject* shape : shapes) {
      if (blocks(*shape, c)) {
        blocked = true;
        break;
      }
    }
    if (blocked) continue;
    point = c;
    return true;
  }
  return false;
}

bool ERouterEnvironment::FindFreePosition(int32_t object, eng::Vec3& point, float radius, float margin, int32_t flags,
                                          const OrientedBox* boxArea) {
  const RouterWorld& world = GetRouterWorld();
  const Seeker seeker(object);
  std::vector<ECollisionBox> boxes;
  if (seeker.person || (seeker.kind & AK_VEHICLE) != 0) {
    CopyObjectShapes(boxes, object, margin);
  } else {
    CopyObjectShapesAll(boxes, object, margin);
  }
  if (boxes.empty()) return true;
  // The shapes that can overlap a box placed at a candidate: up to the radius away on each axis,
  // plus how far a box reaches from the object's position (its offset and 3D radius); in height
  // as far again, since the ground placement moves the candidate up or down.
  float widest = seeker.radius2D;
  for (const ECollisionBox& b : boxes) widest = std::max(widest, b.GetLocalOffset().Length() + b.GetBox().GetRadius());
  CollisionShapeSet shapes;
  CollectCandidates(point, widest + radius, widest + radius + seeker.height, shapes);
  if (!seeker.person) flags |= kFreeNoFloorRule;
  if ((seeker.kind & AK_VEHICLE) != 0) flags |= kFreeNoFloorRule | kFreeNothingBelow;
  const OrientedBox* area = boxArea;
  if (area == nullptr) {
    const int32_t owner = GetBoxAreaAt(point);
    area = owner != -1 ? GetBoxArea(owner) : nullptr;
  }
  // The map boundary holds when P lies inside it.
  ERouterPolygon boundary;
  const std::span<const eng::Vec3> boundaryPoints = world.GetMapBoundary();
  boundary.SetPoints(std::vector<eng::Vec3>(boundaryPoints.begin(), boundaryPoints.end()));
  const bool keepInside = boundary.GetCount() > 0 && boundary.Contains(point);
  const bool floorRule = (flags & (kFreeNoFloorRule | kFreeNothingBelow)) == 0;

  for (const auto& entry : kPattern) {
    eng::Vec3 c{point.x + radius * static_cast<float>(entry[0]) * 0.5f,
                point.y - radius * static_cast<float>(entry[1]) * 0.5f, point.z};
    eng::Mat3 rotation = seeker.rotation;
    world.PlaceOnGround(object, c, rotation);
    if (keepInside && !boundary.Contains(c)) continue;
    if (floorRule && world.FindObjectBelow(c, false) != seeker.openHouse) continue;
    if (OutsideBand(area, c)) continue;
    if ((flags & kFreeNothingBelow) != 0 && world.FindObjectBelow(c, false) != -1) continue;
    for (ECollisionBox& b : boxes) b.SetPose(c, rotation, false);
    bool blocked = false;
    for (ECollisionObject* shape : shapes) {
      if (seeker.Skips(*shape, flags)) continue;
      if ((flags & kFreeIgnoreWater) != 0 && IsFreeWaterArea(*shape)) continue;
      for (ECollisionBox& b : boxes) {
        if (Overlaps(b, *shape)) {
          blocked = true;
          break;
        }
      }
      if (blocked) break;
    }
    if (blocked) continue;
    point = c;
    return true;
  }
  return false;
}
