// Helpers of the scene grid tests: an actor whose kind-specific answers are set by hand, and
// a ray caster that answers from a height function and counts its casts.
#pragma once

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "game/objects/actor.h"
#include "game/scene/polygon.h"
#include "game/scene/scene_grid.h"

namespace gridtest {

// Replaces the points of a polygon.
inline void SetPolygonPoints(Polygon& polygon, const std::vector<eng::Vec3>& points) {
  polygon.Clear();
  for (const eng::Vec3& p : points) polygon.AddPoint(p, false);
}

class TestActor : public Actor {
 public:
  TestActor(uint32_t kind, eng::Vec3 min, eng::Vec3 max, int32_t id = 0) : Actor(kind, id) { SetBox(min, max); }

  // A closed polygon; the box follows it.
  void SetPolygon(const std::vector<eng::Vec3>& points) {
    SetPolygonPoints(polygon, points);
    hasPolygon = true;
    SetBox(polygon.mBoundsMin, polygon.mBoundsMax);
  }

  const Polygon* GetPolygon() const override { return hasPolygon ? &polygon : nullptr; }
  bool RaisesTerrain() const override { return raisesTerrain; }
  const VirtualTerrainValues* GetVirtualTerrain() const override { return terrain ? &*terrain : nullptr; }
  bool IsBurning() const override { return burning; }
  bool HasFloors() const override { return floors; }
  bool GetFloorMesh(FloorMesh& out) const override {
    if (!mesh) return false;
    out = *mesh;
    return true;
  }
  bool IsGridBlocking() const override { return blocking; }
  bool IntersectsCollisionBox(const eng::Vec3& centre, const eng::Vec3& half) const override {
    // The footprint is the box itself.
    return centre.x + half.x > GetBoxMin().x && centre.x - half.x < GetBoxMax().x && centre.y + half.y > GetBoxMin().y &&
           centre.y - half.y < GetBoxMax().y;
  }

  Polygon polygon;
  bool hasPolygon = false;
  bool raisesTerrain = false;
  std::optional<VirtualTerrainValues> terrain;
  bool burning = false;
  bool floors = false;
  std::optional<FloorMesh> mesh;
  bool blocking = false;
};

// A square polygon from (x0, y0) to (x1, y1) at height z, counter-clockwise.
inline std::vector<eng::Vec3> Square(float x0, float y0, float x1, float y1, float z = 0.0f) {
  return {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
}

// World coordinate of vertex index i (also the lower-left corner of cell i).
inline float Corner(int i) { return static_cast<float>(i * 128 - 16384); }

class FakeRayCaster : public GridRayCaster {
 public:
  explicit FakeRayCaster(std::function<float(float, float)> height = {}) : heightAt(std::move(height)) {}
  bool CastRay(const eng::Vec3& from, const eng::Vec3& to, GridRayHit& hit) override {
    ++casts;
    lastFrom = from;
    lastTo = to;
    if (!heightAt) return false;
    hit.position = {from.x, from.y, heightAt(from.x, from.y), 1.0f};
    hit.normal = {0.0f, 0.0f, 2.0f, 1.0f};  // not unit length: the grid normalises it
    return true;
  }
  std::function<float(float, float)> heightAt;
  int casts = 0;
  eng::Vec3 lastFrom;
  eng::Vec3 lastTo;
};

}  // namespace gridtest
