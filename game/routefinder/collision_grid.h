// CollisionGrid: the spatial index of the route finder's collision shapes. A square of 513 × 513
// cells of 64 units from −16384 in x and y; points outside fall into the border cells. Each cell
// lists the shapes entered in it, in the order they were entered (the order is part of the
// answers: box merging and the boat rule's last area depend on it). The grid does not own the
// shapes; a shape leaves the grid before it is deleted.
//
// Every query raises the grid's query counter and stamps each shape it examines with it, so a
// shape lying in many cells costs one test per query. The grid keeps its cell rectangle and the
// stamp in the shape itself.
//
// The collision environment owns two grids: the obstacle grid (every shape) and the
// terrain-area grid (the areas of virtual objects only, for speed factors and terrain values).
// Facts about the shapes' owners come through the router world (router_world.h).
//
// Main thread only; queries reuse scratch storage and are not re-entrant.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "engine/math.h"

class ECollisionBox;
class ECollisionObject;

// Sets of shapes are ordered by serial, never by address, so that results repeat from run to run.
struct CollisionShapeSerialLess {
  bool operator()(const ECollisionObject* a, const ECollisionObject* b) const;
};
using CollisionShapeSet = std::set<ECollisionObject*, CollisionShapeSerialLess>;

// Filter bits of the collision queries.
enum CollisionQueryFlag : int32_t {
  kCollideStaticOnly = 0x1,          // CollectInBox: keep only static shapes
  kCollideIgnoreMoving = 0x2,        // skip units under physics (drowning persons stay)
  kCollideIgnoreBarrierTape = 0x4,   // skip objects marked as barrier tape
  kCollideIgnoreWater = 0x8,         // skip water areas
  kCollideIgnoreStartled = 0x10,     // skip persons that can be startled
  kCollideFlight = 0x20,             // only airborne helicopters and "noflight" areas count
  kCollideIgnoreBulldozable = 0x800, // skip bulldozable objects
  kCollideIgnoreCarriers = 0x10000,  // HasCollision: skip persons carrying the query object
  kCollideIgnoreFollowers = 0x100000 // skip persons following the query object
};

// The environment's tables that box merging rewrites: the shapes of each actor (owned there) and
// every registered shape by serial.
struct CollisionShapeTables {
  std::map<int32_t, std::vector<std::unique_ptr<ECollisionObject>>> byOwner;
  std::map<int32_t, ECollisionObject*> bySerial;
};

class CollisionGrid {
 public:
  static constexpr int32_t kWidth = 513;
  static constexpr int32_t kHeight = 513;
  static constexpr int32_t kHalfExtent = 16384;
  static constexpr int32_t kShift = 6;
  static constexpr int32_t kPitch = 1 << kShift;

  // First column, first row, last column, last row.
  struct CellRange {
    int32_t firstColumn = 0;
    int32_t firstRow = 0;
    int32_t lastColumn = 0;
    int32_t lastRow = 0;
    bool operator==(const CellRange&) const = default;
  };

  CollisionGrid();
  ~CollisionGrid();
  CollisionGrid(const CollisionGrid&) = delete;
  CollisionGrid& operator=(const CollisionGrid&) = delete;

  // Column from x (truncated toward zero, plus the half extent, shifted), row likewise from y,
  // both clamped into the grid; the index is column + row × width.
  static int32_t GetCellIndex(float x, float y);
  static int32_t GetColumn(float x);
  static int32_t GetRow(float y) { return GetColumn(y); }
  // The cells of min and of max (not sorted).
  static CellRange GetCellRange(const eng::Vec3& min, const eng::Vec3& max);

  // Empties every cell, keeping its storage.
  void ClearCells();
  // Enters the shape in every cell of its bounds' rectangle (boxes).
  void AddShape(ECollisionObject& shape);
  // Enters an area: in the editor in every cell of its rectangle, otherwise only in the cells its
  // outline touches (a cell corner inside it, a cell side crossing it, or one of its vertices in
  // the cell).
  void AddShapeExact(ECollisionObject& shape);
  // Takes the shape's first occurrence out of every cell of its stored rectangle.
  void RemoveShape(ECollisionObject& shape);
  // Moves the shape to the cells of its current bounds when their rectangle changed.
  void UpdateShape(ECollisionObject& shape);

  // Whether the box, placed for the query object (−1 for none), collides with a shape that
  // blocks it. With `useColumn` the shapes' values in `column` decide what blocks, else their
  // values for the query object.
  bool HasCollision(int32_t queryObject, ECollisionBox& box, int32_t flags, bool useColumn, int32_t column);
  // Adds every shape the box collides with to the set; true when the set grew (or the boat rule
  // found the boat outside water).
  bool FindCollisions(int32_t queryObject, ECollisionBox& box, CollisionShapeSet& out, int32_t flags, bool useColumn,
                      int32_t column);
  // Adds the shapes of the cells between the two points that pass the filters (no overlap test).
  void CollectInBox(const eng::Vec3& min, const eng::Vec3& max, CollisionShapeSet& out, int32_t flags);
  // The same shapes in the vector (emptied first), in the set's order: by serial, the first
  // shape entered kept of equal serials. The vector keeps its storage from query to query.
  void CollectInBox(const eng::Vec3& min, const eng::Vec3& max, std::vector<ECollisionObject*>& out, int32_t flags);
  // Adds the shapes of the cells a line walk from a's cell to b's cell visits.
  void CollectAlongSegment(const eng::Vec3& a, const eng::Vec3& b, CollisionShapeSet& out, int32_t flags);
  // The object's speed factor at the point: the smallest value of the areas containing it (0.8
  // in water for divers and drowning persons), 1 outside every area.
  float GetSpeedFactor(int32_t object, const eng::Vec3& point) const;
  // The smallest value in the column of the shapes containing the point; 1 outside every shape.
  float GetTerrainValue(int32_t column, const eng::Vec3& point) const;

  // The first box near `box` (its cells and one cell towards lower columns and rows) that merges
  // with it into one box; its cell index and position in that cell.
  bool FindMergePartner(ECollisionBox& box, int32_t& cellIndex, int32_t& position);
  // Merges neighbouring static boxes of unnamed objects and houses into fewer, larger boxes,
  // rewriting the environment's tables; merged-away boxes are deleted.
  void MergeBoxes(CollisionShapeTables& tables);

  // The cells a line walk from cell (c0, r0) to cell (c1, r1) visits, in order.
  static void WalkCells(int32_t c0, int32_t r0, int32_t c1, int32_t r1, std::vector<int32_t>& cellsOut);

  // The shapes of a cell, in the order they were entered.
  int32_t GetCellCount(int32_t cellIndex) const { return static_cast<int32_t>(mCells[cellIndex].count); }
  ECollisionObject* GetCellShape(int32_t cellIndex, int32_t position) const {
    return mCells[cellIndex].items[position];
  }
  int32_t GetQueryCounter() const { return mQueryCounter; }
  // Sets the counter (tests use it to reach the wrap).
  void SetQueryCounter(int32_t value) { mQueryCounter = value; }
  // Bytes the grid holds: the cell table and every cell's storage.
  size_t GetMemoryBytes() const;

 private:
  // Calls `take` with each shape of the cells between the two points that passes the filters,
  // once per shape.
  template <class Take>
  void VisitInBox(const eng::Vec3& min, const eng::Vec3& max, int32_t flags, Take take);
  // A cell's shapes: a growable array, empty cells hold no storage.
  struct Cell {
    ECollisionObject** items = nullptr;
    uint32_t count = 0;
    uint32_t capacity = 0;
  };

  struct QueryState;

  // The next stamp; on the counter's wrap every listed shape's stamp is cleared first, so no live
  // stamp is ever given again.
  int32_t NextStamp();
  void Append(int32_t cellIndex, ECollisionObject* shape);
  bool RemoveFrom(int32_t cellIndex, const ECollisionObject* shape);
  void AddToRange(ECollisionObject& shape, const CellRange& range);
  void RemoveFromRange(const ECollisionObject& shape, const CellRange& range);
  // Whether the area's outline touches the cell (see AddShapeExact).
  static bool AreaTouchesCell(ECollisionObject& area, int32_t column, int32_t row);
  // The common scan of HasCollision and FindCollisions.
  bool Scan(QueryState& query);

  std::unique_ptr<Cell[]> mCells;
  // One bit per cell, set while the cell holds a shape, rows of kOccupiedWords words: the box
  // queries step over empty cells without reading their records (37 KiB against 4 MiB).
  static constexpr int32_t kOccupiedWords = (kWidth + 63) / 64;
  std::unique_ptr<uint64_t[]> mOccupied;
  int32_t mQueryCounter = 0;
};
