// FloorGrid: the walkable floor triangles of objects (bridge decks, platforms, ramps, the
// floors of open houses) in buckets of 128 x 128 world units, answering the highest floor at
// or below a point. Member of the scene grid, which registers and removes the objects.
#pragma once

#include <array>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/math.h"

class Actor;

// True when p lies on the left of the edge a -> b, or on it.
bool IsLeftOfEdge(float ax, float ay, float bx, float by, float px, float py);

// One floor triangle in world coordinates, counter-clockwise seen from above.
struct FloorTriangle {
  std::array<eng::Vec4, 3> corners;

  // Inside or on an edge (a clockwise triangle contains only points on all three edges).
  bool Contains(float x, float y) const;
  // The z of the triangle's plane above (x, y).
  float GetHeightAt(float x, float y) const;
};

class FloorGrid {
 public:
  static constexpr int kBucketCount = 257;
  static constexpr int kOffset = 16384;
  static constexpr int kShift = 7;
  // Answer of GetFloorHeightBelow where no floor lies at or below the point.
  static constexpr float kNoFloor = -1e30f;
  // Steepest face that still counts as floor: its unit normal's z must exceed this.
  static constexpr float kMinNormalZ = 0.8f;
  // How far each corner moves outward when a triangle is grown.
  static constexpr float kGrowth = 2.5f;

  FloorGrid();
  FloorGrid(const FloorGrid&) = delete;
  FloorGrid& operator=(const FloorGrid&) = delete;
  ~FloorGrid();

  // Registers the object's floors once; an object that has an entry already is left alone.
  void AddObject(const Actor* object);
  // Unregisters them and frees the triangles; nothing for an object without an entry.
  void RemoveObject(const Actor* object);
  bool HasObject(const Actor* object) const { return mObjects.count(object) != 0; }
  int GetObjectCount() const { return static_cast<int>(mObjects.size()); }

  // The highest floor height at or below the position; kNoFloor when there is none.
  float GetFloorHeightBelow(const eng::Vec3& position) const;

  // Appends the object's floor triangles (level enough, in world space, grown by kGrowth).
  static void CollectModelFloors(const Actor* object, std::vector<std::unique_ptr<FloorTriangle>>& list);

  void InsertTriangle(FloorTriangle* triangle);
  void EraseTriangle(FloorTriangle* triangle);

  // Bucket of a coordinate: trunc(c) + 16384 shifted right by 7, clamped to 0..256.
  static int GetBucketCoord(float c);
  // Index row * 257 + column of the bucket of (x, y).
  static int GetBucketIndex(float x, float y);
  // Clamped bucket rectangle x0, y0, x1, y1 of a box.
  static std::array<int, 4> GetBucketRect(float minX, float minY, float maxX, float maxY);

  const std::vector<FloorTriangle*>& GetBucket(int index) const { return mBuckets[static_cast<size_t>(index)]; }

 private:
  std::unordered_map<const Actor*, std::vector<std::unique_ptr<FloorTriangle>>> mObjects;
  std::vector<std::vector<FloorTriangle*>> mBuckets;
};
