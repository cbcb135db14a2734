// ERouterEnvironment: the route finder's picture of the world. For every registered game object
// it keeps the collision shapes that stand for it (built from the object's kind: a person's box,
// the boxes of its physics geoms, a vehicle's merged box) and enters them in the obstacle grid;
// a virtual object's area goes to the terrain-area grid too. It keeps the street graphs of both
// street types and the box areas of objects with a container volume, and answers the collision
// questions of placement, movement and searches.
//
// Objects are keyed by actor identifier and shape sets by serial, so "the first box area" and
// "the first collision found" repeat from run to run. Facts about the objects come through the
// router world (router_world.h).
//
// Main thread only; the queries reuse scratch boxes and are not re-entrant.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "game/routefinder/collision_grid.h"
#include "game/routefinder/collision_shape.h"
#include "game/routefinder/router_geometry.h"
#include "game/routefinder/street_graph.h"
#include "game/routefinder/street_type.h"
#include "game/scene/oriented_box.h"

class BLArchive;

using ShapeList = std::vector<std::unique_ptr<ECollisionObject>>;

class ERouterEnvironment {
 public:
  static constexpr int32_t kStreetTypeCount = 2;

  ERouterEnvironment();
  ~ERouterEnvironment();
  ERouterEnvironment(const ERouterEnvironment&) = delete;
  ERouterEnvironment& operator=(const ERouterEnvironment&) = delete;

  // --- Registration ---
  // Builds and enters the object's shapes; an object already registered keeps its list. None
  // when the object gets no shapes (it stays unregistered).
  const ShapeList* AddObject(int32_t object);
  // Every shape leaves the grid and the serial map and is deleted; the box area goes too.
  void RemoveObject(int32_t object);
  // A virtual object's area, unless its terrain class is fully free (it restricts nobody).
  const ShapeList* AddVirtualObject(int32_t virtualObject);
  void RemoveVirtualObject(int32_t virtualObject);
  void UpdateVirtualObject(int32_t virtualObject);
  bool IsRegistered(int32_t object) const { return mTables.byOwner.count(object) != 0; }
  const ShapeList* GetObjectShapes(int32_t object) const;
  ECollisionObject* GetShapeBySerial(int32_t serial) const;
  // The object's shape count, its i-th shape, and its first shape (none when unregistered).
  int GetShapeCount(int32_t object) const;
  ECollisionObject* GetShape(int32_t object, int i) const;
  ECollisionObject* GetCollisionObject(int32_t object) const { return GetShape(object, 0); }
  // The object moved or turned: its shapes take its pose (outlines marked stale), their kinds
  // again and their cells. While the editor exists the shapes are built anew instead. Whether
  // shapes were moved.
  bool UpdateObject(int32_t object);
  // A registered object's shapes built anew from its current state; none when unregistered.
  const ShapeList* ReregisterObject(int32_t object);
  // Every shape of the object rebuilds its ground outline.
  void RebuildOutlines(int32_t object);
  // Every shape of the object takes the class.
  void SetTerrainClass(int32_t object, const TerrainClass* terrainClass);
  // Every shape's kind again (units under physics or at rest), and its stamp.
  void UpdateKinds();
  // Every shape's class again from its owner.
  void RefreshTerrainClasses();

  // The shapes an object of that kind gets (a person's box, the boxes of its physics geoms, a
  // vehicle's merged box), placed at its pose; appended.
  static void BuildShapes(int32_t object, ShapeList& out);
  // The one box a search moves for an object that has no registered shapes: the first of its
  // built shapes while its collision is on; else, whatever the collision setting (a drone in the
  // air has it off), a person's box or the box of its engine entity's bounds at its pose.
  // Appended; nothing for an object without either.
  static void BuildSearchBox(int32_t object, ShapeList& out);

  // --- Collision queries (flags: the grid's filter bits) ---
  // Whether the object placed at the pose collides: its shapes widened by the margin in x and y.
  bool HasCollision(int32_t object, const ETransform& pose, int32_t flags, float margin, bool useColumn = false,
                    int32_t column = 0);
  // Every shape the object placed at the pose collides with: widened in x, y and z.
  bool FindCollisions(int32_t object, const ETransform& pose, CollisionShapeSet& out, int32_t flags, float margin);
  // A box of the half extents without owner, tested with the column's values.
  bool HasBoxCollision(const eng::Vec3& halfExtents, const ETransform& pose, int32_t column, int32_t flags);
  bool FindBoxCollisions(const eng::Vec3& halfExtents, const ETransform& pose, CollisionShapeSet& out, int32_t column,
                         int32_t flags);
  // A shape as it stands, for the object (its own shapes skipped): the obstacle grid's tests.
  bool HasShapeCollision(int32_t object, ECollisionBox& shape, int32_t flags, bool useColumn, int32_t column);
  bool FindShapeCollisions(int32_t object, ECollisionBox& shape, CollisionShapeSet& out, int32_t flags);
  void CollectCollisionObjects(const eng::Vec3& min, const eng::Vec3& max, CollisionShapeSet& out, int32_t flags);
  // The same shapes in the vector (emptied first, its storage kept), ordered as the set.
  void CollectCollisionObjects(const eng::Vec3& min, const eng::Vec3& max, std::vector<ECollisionObject*>& out,
                               int32_t flags);
  float GetSpeedFactor(int32_t object, const eng::Vec3& point) const;
  float GetTerrainValue(int32_t column, const eng::Vec3& point) const;
  // Copies of the object's boxes with the margin added to x and y (all three for the second).
  void CopyObjectShapes(std::vector<ECollisionBox>& out, int32_t object, float margin) const;
  void CopyObjectShapesAll(std::vector<ECollisionBox>& out, int32_t object, float margin) const;
  // Whether more than half of the outline corners of the object's box at the pose lie in water
  // (square: a square of the box's 2D radius).
  bool IsInWater(int32_t object, const ETransform& pose, float margin, bool square);
  // Over the object's registered shapes (areas left out), each placed at the pose when one is
  // given: the offset from the nearest point of the nearest one to the point (zero inside) and
  // its length. False, nothing written, without such shapes.
  bool GetObjectDistance(int32_t object, const ETransform* pose, const eng::Vec3& point, eng::Vec3& offset,
                         float* distance);
  // The nearest hit along a–b on a shape that blocks the column, whose owner's kind is in the
  // mask and that is neither ignored actor.
  bool FindNearestIntersection(const eng::Vec3& a, const eng::Vec3& b, int32_t column, uint32_t kindMask,
                               int32_t* objectOut, eng::Vec3* pointOut, int32_t ignore1, int32_t ignore2);

  // --- Free positions (router_free_position.cpp) ---
  // Flags the searches test themselves.
  enum FreePositionFlag : int32_t {
    kFreeIgnorePhysicsUnits = 0x2,   // FindFreePositionNear: shapes of units under physics do not block
    kFreeIgnoreWater = 0x8,          // FindFreePosition: water areas do not block
    kFreeNoFloorRule = 0x400,        // FindFreePosition: no floor-object rule
    kFreeNothingBelow = 0x2000,      // no game object below the candidate
    kFreeHeliLanding = 0x4000,       // a helicopter takes the helilanding values
    kFreeTestOwnShapes = 0x80000,    // the object's own shapes block too
  };
  // The first of 25 candidates around P (laid out along the direction from the object to P, a
  // step of half the radius) where the object fits by distance to the shapes; P takes it. False,
  // P unchanged, when none fits; true at once for an object without boxes.
  bool FindFreePositionNear(int32_t object, eng::Vec3& point, const eng::Vec3& approach, float radius, int32_t flags);
  // The first of 25 candidates around P (on the axes, fitted to the ground) where the object's
  // boxes, grown by the margin, overlap no shape; P takes it.
  bool FindFreePosition(int32_t object, eng::Vec3& point, float radius, float margin, int32_t flags,
                        const OrientedBox* boxArea);

  // --- Box areas ---
  // The first actor (by identifier) whose box area holds the point; −1 for none.
  int32_t GetBoxAreaAt(const eng::Vec3& point) const;
  int32_t GetBoxAreaAt2D(const eng::Vec3& point) const;
  const OrientedBox* GetBoxArea(int32_t actor) const;

  // --- Maintenance ---
  void MergeBoxes() { mObstacles.MergeBoxes(mTables); }
  // Limits how far detours move each corner of a static shape out: half the distance to the
  // nearest other static shape whose outline, grown by 493.5, holds the corner moved out as far.
  void OptimizeAvoidance();
  // Benchmarks only: the free-position searches test every registered shape instead of those the
  // obstacle grid collects around the point (the same answers, without the grid).
  void SetScanAllShapes(bool scan) { mScanAllShapes = scan; }
  // How many shapes are registered (tests and benchmarks count them).
  size_t GetShapeTotal() const { return mTables.bySerial.size(); }
  // Empties both grids, deletes every shape and box area, clears both street graphs; the side
  // flag follows the running mission.
  void Clear();
  // Every shape, every box area (cyan) and both street graphs.
  void DebugDraw();
  bool GetSideFlag() const { return mSideFlag; }
  // The environment's record is empty: after a load the scene registers the objects again and
  // the shapes are rebuilt.
  bool SerializeTo(BLArchive& archive) const {
    (void)archive;
    return true;
  }
  bool SerializeFrom(BLArchive& archive) {
    (void)archive;
    return true;
  }
  // Every registered shape by owner and by serial.
  const CollisionShapeTables& GetTables() const { return mTables; }
  // The shapes' part of the route finder's record: every registered shape by owner (identifier
  // order) in its list's order, each with its kind byte (1 box, 2 area) and its own record; the
  // serials in an order in which the shapes entered the grids (each cell lists its shapes in the
  // order they entered); the serial counter.
  bool WriteShapes(BLArchive& archive) const;
  // Reads such a part and puts its shapes in place of those the objects' registration built, so
  // that a loaded game has the saved game's shapes: their serials, stamps (when each last
  // changed, which path followers compare with when they planned), merged boxes, cell order and
  // the serial counter. A damaged part ("?ERouterEnvironment: stored shapes: ...") fails the
  // archive and leaves the registered shapes as they were.
  bool ReadShapes(BLArchive& archive);
  // The serials of every registered shape in an order in which they entered the grids: each
  // cell's order kept, the smaller serial first where the cells leave the choice.
  std::vector<int32_t> GetEntryOrder() const;

  // The graph of a street type; none for a type outside 0 and 1.
  ERouterStreetGraph* GetStreetGraph(int32_t streetType);
  const ERouterStreetGraph* GetStreetGraph(int32_t streetType) const;
  CollisionGrid& GetObstacleGrid() { return mObstacles; }
  CollisionGrid& GetTerrainGrid() { return mTerrain; }
  const CollisionGrid& GetTerrainGrid() const { return mTerrain; }

 private:
  // Each of the object's boxes copied into the scratch box, grown and placed at the pose, is
  // handed to `call`; stops at the first that answers true unless `all`. Whether any did.
  template <class Call>
  bool ForPlacedBoxes(int32_t object, const ETransform& pose, const eng::Vec3& grow, bool all, Call call);
  // The object's registered shapes, or shapes built for the occasion into `scratch`.
  const ShapeList& ShapesFor(int32_t object, ShapeList& scratch) const;
  void Enter(ShapeList& shapes, bool area);
  void Leave(ShapeList& shapes, bool area);
  // The free-position searches' candidate shapes: the grid's within the reaches of the point, or
  // all.
  void CollectCandidates(const eng::Vec3& point, float reach, float reachZ, CollisionShapeSet& out);

  CollisionShapeTables mTables;
  std::map<int32_t, OrientedBox> mBoxAreas;
  ERouterStreetGraph mStreets[kStreetTypeCount];
  CollisionGrid mObstacles;
  CollisionGrid mTerrain;
  bool mSideFlag = false;
  bool mScanAllShapes = false;
  ECollisionBox mScratch;
};
