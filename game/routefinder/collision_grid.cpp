/*
 * Files collision shapes in the cells of a flat grid and answers box, segment and point queries
 * from the cells a query touches. A shape carries the range of cells it was filed under, so
 * removal and updates go back to those cells whatever its bounds have become since. Queries over
 * several cells take a fresh stamp and leave it on the shapes they meet, so a shape filed in many
 * cells is examined once; a query begun inside another would spoil that. The cells hold bare
 * pointers and own nothing, so a shape must leave the grid before it is deleted. The merge pass
 * keeps to this while it replaces neighbouring boxes with joint ones in both the grid and the
 * owning tables.
 */
#include "game/routefinder/collision_grid.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "baselib/codepage.h"
#include "game/objects/actor.h"
#include "game/routefinder/collision_shape.h"
#include "game/routefinder/router_world.h"
#include "game/scene/terrain_class.h"

namespace {

constexpr int32_t kCellCount = CollisionGrid::kWidth * CollisionGrid::kHeight;

// Owners whose shapes a query skips while their physics body moves.
constexpr uint32_t kRestingKinds = AK_OBJECT | AK_HOUSE | AK_VEHICLE | AK_PERSON | AK_OPEN_HOUSE;
// Owners that have a terrain value for a mover.
constexpr uint32_t kMoverValueKinds = AK_OBJECT | AK_HOUSE | AK_VEHICLE | AK_PERSON;

constexpr uint32_t kBulldozableFlag = 0x8;
// Most outline corners a box has (the ground hull of eight corners).
constexpr int kMaxCorners = 8;
// Slack of the bounds test that runs before the exact tests: the exact tests never find an
// overlap between shapes whose bounds lie further apart than rounding.
constexpr float kBoundsSlack = 0.05f;


// An area closed to cars and open to boats, ships or divers.
bool IsWaterArea(const ECollisionObject& shape) {
  return shape.GetKind() == ECollisionObject::kArea && shape.GetColumn(TC_CAR) <= 0.0f &&
         (shape.GetColumn(TC_BOAT) > 0.0f || shape.GetColumn(TC_SHIP) > 0.0f || shape.GetColumn(TC_DIVER) > 0.0f);
}

// A flight query's candidate: a helicopter in the air or an area named "noflight".
bool IsFlightCandidate(const ECollisionObject& shape, uint32_t ownerKind) {
  // These are the sole obstacles of a flight query: terrain values are not consulted there, and a
  // helicopter standing on the ground does not count.
  const RouterWorld& world = GetRouterWorld();
  if (shape.GetKind() == ECollisionObject::kArea) {
    return BLAnsiCompareNoCase(world.GetActorName(shape.GetOwner()).GetText(), "noflight") == 0;
  }
  if ((ownerKind & AK_VEHICLE) == 0) return false;
  const RouterVehicleFacts vehicle = world.GetVehicleFacts(shape.GetOwner());
  return IsHelicopterType(vehicle.vehicleType) && vehicle.airborne;
}

bool Blocks(float value) { return !(value > 0.0f); }  // ≤ 0 or not a number

// Touching counts as overlapping, and so does a gap up to the slack: a box ending at x = 10 and
// one starting at 10.04 go on to the exact test, one starting at 10.06 does not.
bool BoundsOverlap2D(const eng::Vec3& amin, const eng::Vec3& amax, const eng::Vec3& bmin, const eng::Vec3& bmax) {
  return amin.x <= bmax.x + kBoundsSlack && bmin.x <= amax.x + kBoundsSlack && amin.y <= bmax.y + kBoundsSlack &&
         bmin.y <= amax.y + kBoundsSlack;
}

bool BoundsOverlap3D(const eng::Vec3& amin, const eng::Vec3& amax, const eng::Vec3& bmin, const eng::Vec3& bmax) {
  return BoundsOverlap2D(amin, amax, bmin, bmax) && amin.z <= bmax.z + kBoundsSlack && bmin.z <= amax.z + kBoundsSlack;
}

// The x range of the points a column holds, closed (GetColumn truncates toward zero, so the
// columns below the middle hold (lo − 1, lo + 63] and the others [lo, lo + 64)); the border
// columns reach far beyond the grid.
void ColumnSpan(int32_t column, double& lo, double& hi) {
  // With a pitch of 64 the middle column has base 0 and spans -1 to 64, because -0.5 truncates to
  // 0 and lands there too; the column below it spans -65 to -1. The spans are closed, so
  // neighbours share their border and a shape lying exactly on it is filed on both sides. The
  // border columns are widened because GetColumn clamps far points into them.
  const double base = static_cast<double>(column) * CollisionGrid::kPitch - CollisionGrid::kHalfExtent;
  const int32_t middle = CollisionGrid::kHalfExtent >> CollisionGrid::kShift;
  lo = column <= middle ? base - 1.0 : base;
  hi = column < middle ? base + CollisionGrid::kPitch - 1.0 : base + CollisionGrid::kPitch;
  if (column == 0) lo = -1.0e7;
  if (column == CollisionGrid::kWidth - 1) hi = 1.0e7;
}

}  // namespace

// Ordering by serial instead of by address makes the order of a result set independent of where
// the shapes were allocated. Two shapes with the same serial count as one entry in such a set.
bool CollisionShapeSerialLess::operator()(const ECollisionObject* a, const ECollisionObject* b) const {
  return a->GetSerial() < b->GetSerial();
}

// What one HasCollision or FindCollisions call knows about its query.
struct CollisionGrid::QueryState {
  // -1 means that no object asks; the rules about the object itself, its followers and its
  // carriers then do not apply.
  int32_t object = -1;
  ECollisionBox* box = nullptr;
  CollisionShapeSet* out = nullptr;  // FindCollisions only
  int32_t flags = 0;
  // Set when the caller names the terrain column itself; it then takes precedence over the
  // object's own column.
  bool useColumn = false;
  int32_t column = 0;

  // The query object's column when it has terrain values, else −1 (every value is then 0).
  int32_t objectColumn = -1;
  // Lets FindCollisions pass over jump pads; HasCollision does not look at it.
  bool objectIsJumping = false;
  eng::Vec3 boundsMin, boundsMax;

  // The boat rule: outline corners and which of them lie in water open to the boat.
  bool boatRule = false;
  int32_t boatColumn = 0;
  int cornerCount = 0;
  eng::Vec3 corners[kMaxCorners];
  // A corner is marked once even where several water areas overlap, so the marked count cannot
  // exceed the corner count.
  bool marked[kMaxCorners] = {};
  int markedCount = 0;
  // What FindCollisions hands out when the boat rule fails, as in that case there may be no
  // overlapping shape to name.
  ECollisionObject* lastMarkingArea = nullptr;
};

// The occupancy words start at zero through the trailing parentheses. They hold one bit per cell,
// row by row, and a set bit means that the cell is not empty; Append, RemoveFrom and ClearCells
// must keep them in step with the counts.
CollisionGrid::CollisionGrid()
    : mCells(new Cell[kCellCount]), mOccupied(new uint64_t[static_cast<size_t>(kOccupiedWords) * kHeight]()) {}

// Frees the pointer arrays that Append grew with realloc, not the shapes they point to.
CollisionGrid::~CollisionGrid() {
  for (int32_t i = 0; i < kCellCount; ++i) std::free(mCells[i].items);
}

int32_t CollisionGrid::GetColumn(float x) {
  // Far and non-finite values clamp before the conversion (which they would overflow).
  if (!(x > -4.0f * kHalfExtent)) return 0;
  if (x > 4.0f * kHalfExtent) return kWidth - 1;
  // The conversion truncates toward zero, so x = -0.5 falls into the middle column together with x
  // = 0, while x = -1 falls into the one below. Points a little outside the grid give a column
  // below 0 or past the end and are clamped to the border.
  const int32_t column = (static_cast<int32_t>(x) + kHalfExtent) >> kShift;
  return std::clamp(column, 0, kWidth - 1);
}

int32_t CollisionGrid::GetCellIndex(float x, float y) { return GetColumn(x) + GetRow(y) * kWidth; }

CollisionGrid::CellRange CollisionGrid::GetCellRange(const eng::Vec3& min, const eng::Vec3& max) {
  return CellRange{GetColumn(min.x), GetRow(min.y), GetColumn(max.x), GetRow(max.y)};
}

// The pointer arrays keep their capacity for the next filling. Shapes keep their stored ranges
// too; removing one afterwards finds nothing and changes nothing.
void CollisionGrid::ClearCells() {
  for (int32_t i = 0; i < kCellCount; ++i) mCells[i].count = 0;
  std::fill_n(mOccupied.get(), static_cast<size_t>(kOccupiedWords) * kHeight, uint64_t{0});
}

// Capacity goes 4, 8, 16 and so on, so the fifth shape of a cell causes the first regrowth. There
// is no check for duplicates: a shape added twice is listed twice, and one removal takes out one
// entry per cell.
void CollisionGrid::Append(int32_t cellIndex, ECollisionObject* shape) {
  Cell& cell = mCells[cellIndex];
  if (cell.count == cell.capacity) {
    const uint32_t capacity = cell.capacity == 0 ? 4 : cell.capacity * 2;
    void* grown = std::realloc(cell.items, capacity * sizeof(ECollisionObject*));
    if (grown == nullptr) std::abort();
    cell.items = static_cast<ECollisionObject**>(grown);
    cell.capacity = capacity;
  }
  cell.items[cell.count++] = shape;
  const int32_t column = cellIndex % kWidth, row = cellIndex / kWidth;
  // The word is picked by the column divided by 64 and the bit by the remainder: column 70 is bit
  // 6 of the row's word 1.
  mOccupied[row * kOccupiedWords + (column >> 6)] |= uint64_t{1} << (column & 63);
}

// Takes out the first entry of the shape and closes the gap, so the others keep their order; that
// order decides which shape a query meets first. Returns false when the cell does not hold the
// shape, which is normal for areas filed by AddShapeExact.
bool CollisionGrid::RemoveFrom(int32_t cellIndex, const ECollisionObject* shape) {
  Cell& cell = mCells[cellIndex];
  for (uint32_t i = 0; i < cell.count; ++i) {
    if (cell.items[i] != shape) continue;
    std::memmove(cell.items + i, cell.items + i + 1, (cell.count - i - 1) * sizeof(ECollisionObject*));
    if (--cell.count == 0) {
      const int32_t column = cellIndex % kWidth, row = cellIndex / kWidth;
      mOccupied[row * kOccupiedWords + (column >> 6)] &= ~(uint64_t{1} << (column & 63));
    }
    return true;
  }
  return false;
}

void CollisionGrid::AddToRange(ECollisionObject& shape, const CellRange& range) {
  for (int32_t row = range.firstRow; row <= range.lastRow; ++row)
    for (int32_t column = range.firstColumn; column <= range.lastColumn; ++column) Append(column + row * kWidth, &shape);
}

void CollisionGrid::RemoveFromRange(const ECollisionObject& shape, const CellRange& range) {
  for (int32_t row = range.firstRow; row <= range.lastRow; ++row)
    for (int32_t column = range.firstColumn; column <= range.lastColumn; ++column) RemoveFrom(column + row * kWidth, &shape);
}

namespace {

// The order in mCells is first column, first row, last column, last row, the same as StoreRange
// writes.
CollisionGrid::CellRange StoredRange(const ECollisionObject& shape) {
  return CollisionGrid::CellRange{shape.mCells[0], shape.mCells[1], shape.mCells[2], shape.mCells[3]};
}

void StoreRange(ECollisionObject& shape, const CollisionGrid::CellRange& range) {
  shape.mCells[0] = range.firstColumn;
  shape.mCells[1] = range.firstRow;
  shape.mCells[2] = range.lastColumn;
  shape.mCells[3] = range.lastRow;
}

}  // namespace

// Files the shape in the whole rectangle of cells its bounds cover. It must not be in the grid
// already, since its stored range is overwritten here.
void CollisionGrid::AddShape(ECollisionObject& shape) {
  const CellRange range = GetCellRange(shape.GetBoundsMin(), shape.GetBoundsMax());
  StoreRange(shape, range);
  // A stamp left from before the counter last wrapped must not match a later query.
  shape.mVisitStamp = 0;
  AddToRange(shape, range);
}

// If the cell lies wholly inside the area, its first corner does too; if the outline passes
// through the cell, it crosses one of the four sides. The case left over, an area lying wholly
// inside the cell, is caught by the vertex test in AddShapeExact.
bool CollisionGrid::AreaTouchesCell(ECollisionObject& area, int32_t column, int32_t row) {
  const ERouterPolygon& outline = area.GetOutline();
  double x0 = 0.0, x1 = 0.0, y0 = 0.0, y1 = 0.0;
  ColumnSpan(column, x0, x1);
  ColumnSpan(row, y0, y1);
  const float fx0 = static_cast<float>(x0), fx1 = static_cast<float>(x1);
  const float fy0 = static_cast<float>(y0), fy1 = static_cast<float>(y1);
  if (outline.Contains({fx0, fy0, 0.0f})) return true;
  return outline.IntersectSegment(fx0, fy0, fx1, fy0) || outline.IntersectSegment(fx1, fy0, fx1, fy1) ||
         outline.IntersectSegment(fx1, fy1, fx0, fy1) || outline.IntersectSegment(fx0, fy1, fx0, fy0);
}

// Files an area only in cells its outline really reaches, so a long slanted area does not burden
// all the cells of its bounding rectangle. The stored range is still the full rectangle, and
// removal passes over the cells without an entry. While the editor exists the full rectangle is
// filled.
void CollisionGrid::AddShapeExact(ECollisionObject& shape) {
  const CellRange range = GetCellRange(shape.GetBoundsMin(), shape.GetBoundsMax());
  StoreRange(shape, range);
  shape.mVisitStamp = 0;
  if (GetRouterWorld().EditorExists()) {
    AddToRange(shape, range);
    return;
  }
  // The cells that hold a vertex of the outline: an area lying inside one cell touches no cell
  // corner and crosses no cell side, and must still be found there.
  const ERouterPolygon& outline = shape.GetOutline();
  std::vector<int32_t> vertexCells;
  vertexCells.reserve(static_cast<size_t>(outline.GetCount()));
  for (const eng::Vec3& p : outline.GetPoints()) vertexCells.push_back(GetCellIndex(p.x, p.y));
  // Sorted for the binary search below; several vertices in one cell leave repeated entries, which
  // do no harm.
  std::sort(vertexCells.begin(), vertexCells.end());
  for (int32_t row = range.firstRow; row <= range.lastRow; ++row) {
    for (int32_t column = range.firstColumn; column <= range.lastColumn; ++column) {
      const int32_t index = column + row * kWidth;
      if (std::binary_search(vertexCells.begin(), vertexCells.end(), index) || AreaTouchesCell(shape, column, row))
        Append(index, &shape);
    }
  }
}

void CollisionGrid::RemoveShape(ECollisionObject& shape) { RemoveFromRange(shape, StoredRange(shape)); }

// Must be called after the bounds of a filed shape have changed. It reads the old range from the
// shape, so the shape has to have been added before.
void CollisionGrid::UpdateShape(ECollisionObject& shape) {
  const CellRange range = GetCellRange(shape.GetBoundsMin(), shape.GetBoundsMax());
  const CellRange old = StoredRange(shape);
  // A move within the same cells needs no refiling, because the queries read a shape's bounds
  // afresh. When the range differs the shape is entered in the whole new rectangle, even if
  // AddShapeExact had filed it more sparingly.
  if (range == old) return;
  RemoveFromRange(shape, old);
  StoreRange(shape, range);
  shape.mVisitStamp = 0;
  AddToRange(shape, range);
}

// Gives a number that no filed shape bears yet. When the counter reaches its maximum, the filed
// shapes are set back to 0 and counting starts again at 1, so 0 stays free to mean not visited;
// shapes outside the grid at that moment are reset when they are added.
int32_t CollisionGrid::NextStamp() {
  if (mQueryCounter == INT32_MAX) {
    for (int32_t i = 0; i < kCellCount; ++i) {
      const Cell& cell = mCells[i];
      for (uint32_t k = 0; k < cell.count; ++k) cell.items[k]->mVisitStamp = 0;
    }
    mQueryCounter = 0;
  }
  return ++mQueryCounter;
}

// The shared core of HasCollision and FindCollisions. Without an output set it returns true at the
// first blocking overlap; with one it gathers them all and returns false, and the caller judges by
// the set. Along the way it marks the boat's corners, and these marks are complete only if the
// scan was not cut short, which is fine because an early return already means a collision.
bool CollisionGrid::Scan(QueryState& q) {
  const RouterWorld& world = GetRouterWorld();
  const bool find = q.out != nullptr;
  const bool flight = (q.flags & kCollideFlight) != 0;
  const int32_t stamp = NextStamp();
  const CellRange range = GetCellRange(q.boundsMin, q.boundsMax);
  for (int32_t row = range.firstRow; row <= range.lastRow; ++row) {
    for (int32_t column = range.firstColumn; column <= range.lastColumn; ++column) {
      const Cell& cell = mCells[column + row * kWidth];
      for (uint32_t k = 0; k < cell.count; ++k) {
        ECollisionObject& shape = *cell.items[k];
        if (shape.mVisitStamp == stamp) continue;
        shape.mVisitStamp = stamp;
        const int32_t owner = shape.GetOwner();
        // An object does not collide with its own shapes. The test for -1 is needed because a
        // query without an object would otherwise skip the shapes that have no owner.
        if (owner != -1 && owner == q.object) continue;
        const bool area = shape.GetKind() == ECollisionObject::kArea;
        // Shapes whose bounds lie apart from the box's can neither overlap it nor (areas, in the
        // ground plane) hold a corner of its outline.
        const eng::Vec3 smin = shape.GetBoundsMin(), smax = shape.GetBoundsMax();
        // Height is left out for areas under the boat rule: a water area must be able to mark the
        // corners above it even when its bounds and the box's do not meet vertically.
        if (area && q.boatRule && !flight) {
          if (!BoundsOverlap2D(smin, smax, q.boundsMin, q.boundsMax)) continue;
        } else if (!BoundsOverlap3D(smin, smax, q.boundsMin, q.boundsMax)) {
          continue;
        }
        const uint32_t ownerKind = owner == -1 ? 0u : world.GetActorKind(owner);
        // Owners of these kinds take part only while their body rests, whatever the flags say.
        if ((ownerKind & kRestingKinds) != 0 && !world.IsAtRest(owner)) continue;
        const bool person = (ownerKind & AK_PERSON) != 0;
        RouterPersonFacts personFacts;
        if (person) personFacts = world.GetPersonFacts(owner);
        // A drowning person stays in the query although other unit shapes are ignored.
        if ((q.flags & kCollideIgnoreMoving) != 0 && shape.GetKind() == ECollisionObject::kUnitPhysics &&
            !(person && personFacts.drowning))
          continue;
        if (flight) {
          if (!IsFlightCandidate(shape, ownerKind)) continue;
        } else {
          // The object's facts are fetched only when a flag or the jump rule will use them.
          if ((ownerKind & AK_OBJECT) != 0 &&
              ((q.flags & (kCollideIgnoreBarrierTape | kCollideIgnoreBulldozable)) != 0 || (find && q.objectIsJumping))) {
            const RouterObjectFacts objectFacts = world.GetObjectFacts(owner);
            if ((q.flags & kCollideIgnoreBarrierTape) != 0 && objectFacts.barrierTape) continue;
            if ((q.flags & kCollideIgnoreBulldozable) != 0 && (objectFacts.objectFlags & kBulldozableFlag) != 0) continue;
            if (find && q.objectIsJumping && objectFacts.jumpPad) continue;
          }
          if ((q.flags & kCollideIgnoreWater) != 0 && IsWaterArea(shape)) continue;
          if (person) {
            if ((q.flags & kCollideIgnoreStartled) != 0 && personFacts.canBeStartled) continue;
            // Applies to HasCollision alone: someone carrying the query object does not stand in
            // its way there, but FindCollisions still reports him.
            if (!find && (q.flags & kCollideIgnoreCarriers) != 0 && q.object != -1 && personFacts.carriedId == q.object)
              continue;
            if ((q.flags & kCollideIgnoreFollowers) != 0 && q.object != -1 && personFacts.leaderId == q.object) continue;
            if (personFacts.linked) continue;
          }
          // An area open to the boat marks the outline corners that lie in it.
          if (q.boatRule && area && shape.GetColumn(q.boatColumn) > 0.0f) {
            const ERouterPolygon& polygon = shape.GetOutline();
            bool markedOne = false;
            for (int i = 0; i < q.cornerCount; ++i) {
              // An already marked corner skips the polygon test and is not counted again.
              if (q.marked[i] || !polygon.Contains(q.corners[i])) continue;
              q.marked[i] = true;
              ++q.markedCount;
              markedOne = true;
            }
            if (markedOne) q.lastMarkingArea = &shape;
          }
          // A value above 0 lets the mover through, so terrain at 0.5 is no collision. An explicit
          // column outside the table and an object without terrain values both leave 0, and then
          // any overlapping shape that passed the filters blocks.
          float value = 0.0f;
          if (q.useColumn) {
            value = q.column >= 0 && q.column < ECollisionObject::kColumnCount ? shape.GetColumn(q.column) : 0.0f;
          } else if (q.objectColumn >= 0) {
            value = shape.GetColumn(q.objectColumn);
          }
          if (!Blocks(value)) continue;
        }
        // The exact test comes last, after the bounds, flags and terrain values have dropped what
        // they can.
        if (!Overlaps(*q.box, shape)) continue;
        if (!find) return true;
        q.out->insert(&shape);
      }
    }
  }
  return false;
}

namespace {

// Fills in what the queries need to know of the query object and the box.
void PrepareQuery(int32_t object, ECollisionBox& box, int32_t flags, bool useColumn, int32_t column,
                  CollisionShapeSet* out, auto& q) {
  // Must run before Scan. For boats and ships it also rebuilds the outline of the caller's box.
  const RouterWorld& world = GetRouterWorld();
  q.object = object;
  q.box = &box;
  q.out = out;
  q.flags = flags;
  q.useColumn = useColumn;
  q.column = column;
  q.boundsMin = box.GetBoundsMin();
  q.boundsMax = box.GetBoundsMax();
  if (object == -1) return;
  const uint32_t kind = world.GetActorKind(object);
  const int objectColumn = world.GetTerrainColumn(object);
  // For other kinds, or a column out of range, the object's column stays -1 and terrain values let
  // nothing through.
  if ((kind & kMoverValueKinds) != 0 && objectColumn >= 0 && objectColumn < ECollisionObject::kColumnCount)
    q.objectColumn = objectColumn;
  if ((kind & AK_PERSON) != 0) q.objectIsJumping = world.GetPersonFacts(object).jumpCounter != 0;
  // Boats and ships collide unless more than half of their outline lies in water open to them.
  if ((objectColumn == TC_BOAT || objectColumn == TC_SHIP) && (flags & kCollideFlight) == 0) {
    // The corners are read from the outline, so it has to match the box's present position first.
    // The count is capped to the size of the corner array.
    box.RebuildOutline();
    const ERouterPolygon& outline = box.GetOutline();
    q.boatRule = true;
    q.boatColumn = objectColumn;
    q.cornerCount = std::min(outline.GetCount(), kMaxCorners);
    for (int i = 0; i < q.cornerCount; ++i) q.corners[i] = outline.GetPoint(i);
  }
}

}  // namespace

bool CollisionGrid::HasCollision(int32_t queryObject, ECollisionBox& box, int32_t flags, bool useColumn, int32_t column) {
  QueryState q;
  PrepareQuery(queryObject, box, flags, useColumn, column, nullptr, q);
  if (Scan(q)) return true;
  if (!q.boatRule) return false;
  // With four corners and two in open water, 2 >= 2 is a collision; with three in water, 1 >= 3 is
  // not. No marked corner at all also collides, so a boat wholly on land is blocked even where no
  // shape overlaps it.
  return q.cornerCount - q.markedCount >= q.markedCount;
}

bool CollisionGrid::FindCollisions(int32_t queryObject, ECollisionBox& box, CollisionShapeSet& out, int32_t flags,
                                   bool useColumn, int32_t column) {
  QueryState q;
  PrepareQuery(queryObject, box, flags, useColumn, column, &out, q);
  // The set is added to, not cleared, and success is measured by its growth: a shape that was
  // already in it does not count as a new collision.
  const size_t before = out.size();
  Scan(q);
  // A boat out of its water returns true even when nothing was inserted, so a caller must not
  // expect the set to hold a shape whenever the result is true.
  if (q.boatRule && q.cornerCount - q.markedCount >= q.markedCount) {
    if (q.lastMarkingArea != nullptr) out.insert(q.lastMarkingArea);
    return true;
  }
  return out.size() != before;
}

template <class Take>
void CollisionGrid::VisitInBox(const eng::Vec3& min, const eng::Vec3& max, int32_t flags, Take take) {
  // Hands over the shapes filed in the touched cells that pass the flags, without testing their
  // bounds or their exact form against the box, so callers get candidates and must test them
  // themselves. There is no query object, hence no rules for carriers, followers or terrain. The
  // callback must not change the grid or start another query.
  const RouterWorld& world = GetRouterWorld();
  const int32_t stamp = NextStamp();
  const CellRange range = GetCellRange(min, max);
  for (int32_t row = range.firstRow; row <= range.lastRow; ++row) {
    const uint64_t* occupied = &mOccupied[row * kOccupiedWords];
    // The row's cells in column order, as the plain walk takes them, the empty ones skipped.
    for (int32_t column = range.firstColumn; column <= range.lastColumn; ++column) {
      // Shifting drops the columns before the current one, so the count of trailing zeros is the
      // distance to the next filled cell. At column 70 with only column 75 filled, bit 11 of word
      // 1 moves to bit 5 and the walk jumps 5 ahead. With nothing left, column 70 becomes 127 and
      // the loop's increment leads to 128, the start of the next word.
      const uint64_t bits = occupied[column >> 6] >> (column & 63);
      if (bits == 0) {
        column = (column | 63);  // on to the next word
        continue;
      }
      column += std::countr_zero(bits);
      // The next filled cell may share the word and still lie past the range.
      if (column > range.lastColumn) break;
      const Cell& cell = mCells[column + row * kWidth];
      for (uint32_t k = 0; k < cell.count; ++k) {
        ECollisionObject& shape = *cell.items[k];
        if (shape.mVisitStamp == stamp) continue;
        shape.mVisitStamp = stamp;
        if ((flags & kCollideStaticOnly) != 0 && shape.GetKind() != ECollisionObject::kStatic) continue;
        const int32_t owner = shape.GetOwner();
        const uint32_t ownerKind = owner == -1 ? 0u : world.GetActorKind(owner);
        const bool person = (ownerKind & AK_PERSON) != 0;
        if ((flags & kCollideIgnoreMoving) != 0 && shape.GetKind() == ECollisionObject::kUnitPhysics &&
            !(person && world.GetPersonFacts(owner).drowning))
          continue;
        if ((ownerKind & kRestingKinds) != 0 && !world.IsAtRest(owner)) continue;
        if ((flags & kCollideFlight) != 0) {
          if (!IsFlightCandidate(shape, ownerKind)) continue;
        } else {
          if ((ownerKind & AK_OBJECT) != 0 && (flags & (kCollideIgnoreBarrierTape | kCollideIgnoreBulldozable)) != 0) {
            const RouterObjectFacts objectFacts = world.GetObjectFacts(owner);
            if ((flags & kCollideIgnoreBarrierTape) != 0 && objectFacts.barrierTape) continue;
            if ((flags & kCollideIgnoreBulldozable) != 0 && (objectFacts.objectFlags & kBulldozableFlag) != 0) continue;
          }
          if ((flags & kCollideIgnoreStartled) != 0 && person && world.GetPersonFacts(owner).canBeStartled) continue;
          if ((flags & kCollideIgnoreWater) != 0 && IsWaterArea(shape)) continue;
        }
        take(shape);
      }
    }
  }
}

// Adds to what the set already holds, unlike the vector form below, which starts empty.
void CollisionGrid::CollectInBox(const eng::Vec3& min, const eng::Vec3& max, CollisionShapeSet& out, int32_t flags) {
  VisitInBox(min, max, flags, [&](ECollisionObject& shape) { out.insert(&shape); });
}

void CollisionGrid::CollectInBox(const eng::Vec3& min, const eng::Vec3& max, std::vector<ECollisionObject*>& out,
                                 int32_t flags) {
  out.clear();
  VisitInBox(min, max, flags, [&](ECollisionObject& shape) { out.push_back(&shape); });
  // The set's order and its rule for equal serials (the first shape entered stays). A query finds
  // a few dozen shapes at most: sorted by insertion in place (stable, like std::stable_sort, which
  // would take a buffer from the heap at every query), larger lists by the library.
  constexpr size_t kInsertionSortUpTo = 32;
  if (out.size() <= kInsertionSortUpTo) {
    // Shapes met with serials 5, 3 and 5 become 3, 5, 5 with the two fives in the order they were
    // met, and the erase below keeps the first of them. The strict comparison is what leaves equal
    // serials in place.
    for (size_t i = 1; i < out.size(); ++i) {
      ECollisionObject* shape = out[i];
      size_t j = i;
      for (; j > 0 && CollisionShapeSerialLess{}(shape, out[j - 1]); --j) out[j] = out[j - 1];
      out[j] = shape;
    }
  } else {
    std::stable_sort(out.begin(), out.end(), CollisionShapeSerialLess{});
  }
  out.erase(std::unique(out.begin(), out.end(),
                        [](const ECollisionObject* a, const ECollisionObject* b) {
                          return !CollisionShapeSerialLess{}(a, b) && !CollisionShapeSerialLess{}(b, a);
                        }),
            out.end());
}

// Appends the cells from start to end, both included, one more than the longer distance. From
// (0,0) to (3,1) the error runs 2, then 4, which exceeds 3, so the row steps up and the error
// falls to -2: the cells are (0,0), (1,0), (2,1), (3,1). A diagonal step does not list the two
// cells it passes between.
void CollisionGrid::WalkCells(int32_t c0, int32_t r0, int32_t c1, int32_t r1, std::vector<int32_t>& cellsOut) {
  const int32_t dc = std::abs(c1 - c0), dr = std::abs(r1 - r0);
  const int32_t sc = c1 >= c0 ? 1 : -1, sr = r1 >= r0 ? 1 : -1;
  // One cell per step along the longer axis; the error term decides when the shorter steps.
  const bool byColumns = dc >= dr;
  const int32_t longer = byColumns ? dc : dr, shorter = byColumns ? dr : dc;
  const int32_t stepAlong = byColumns ? sc : sr, stepAcross = byColumns ? sr : sc;
  int32_t c = c0, r = r0, error = 0;
  // These are references to c and r, so one loop serves both directions while the index is still
  // built from column and row.
  int32_t& along = byColumns ? c : r;
  int32_t& across = byColumns ? r : c;
  for (int32_t i = 0; i <= longer; ++i) {
    cellsOut.push_back(c + r * kWidth);
    error += 2 * shorter;
    if (error > longer) {
      across += stepAcross;
      error -= 2 * longer;
    }
    along += stepAlong;
  }
}

// Gathers what is filed in the cells along the line, without testing whether the segment hits it.
// Of the flags only kCollideIgnoreMoving is looked at, here without the exception for drowning
// persons, and owners in motion are not left out. Results are added to the set.
void CollisionGrid::CollectAlongSegment(const eng::Vec3& a, const eng::Vec3& b, CollisionShapeSet& out, int32_t flags) {
  // Kept between calls so that its memory is reused; calls must therefore not overlap.
  static std::vector<int32_t> cells;
  cells.clear();
  WalkCells(GetColumn(a.x), GetRow(a.y), GetColumn(b.x), GetRow(b.y), cells);
  const int32_t stamp = NextStamp();
  for (const int32_t index : cells) {
    const Cell& cell = mCells[index];
    for (uint32_t k = 0; k < cell.count; ++k) {
      ECollisionObject& shape = *cell.items[k];
      if (shape.mVisitStamp == stamp) continue;
      shape.mVisitStamp = stamp;
      if ((flags & kCollideIgnoreMoving) != 0 && shape.GetKind() == ECollisionObject::kUnitPhysics) continue;
      out.insert(&shape);
    }
  }
}

// The lowest value among the shapes containing the point, never above 1: inside areas of 0.8 and
// 0.5 the result is 0.5, and outside all shapes it is 1. A single cell is enough for one point, so
// no stamp is taken and the method can be const.
float CollisionGrid::GetSpeedFactor(int32_t object, const eng::Vec3& point) const {
  const RouterWorld& world = GetRouterWorld();
  bool waterMover = false;
  if (object != -1 && (world.GetActorKind(object) & AK_PERSON) != 0) {
    const RouterPersonFacts person = world.GetPersonFacts(object);
    waterMover = person.diver || person.roleType == 4;
  }
  float result = 1.0f;
  const Cell& cell = mCells[GetCellIndex(point.x, point.y)];
  for (uint32_t k = 0; k < cell.count; ++k) {
    const ECollisionObject& shape = *cell.items[k];
    if (!shape.ContainsPoint(point)) continue;
    // For these persons 0.8 replaces the water area's own value; a slower shape at the same point
    // still wins through the minimum.
    const float value = waterMover && IsWaterArea(shape) ? 0.8f : shape.GetTerrainValue(object);
    result = std::min(result, value);
  }
  return result;
}

float CollisionGrid::GetTerrainValue(int32_t column, const eng::Vec3& point) const {
  float result = 1.0f;
  // An unknown column counts as free ground here, whereas the box queries treat one as blocked.
  if (column < 0 || column >= ECollisionObject::kColumnCount) return result;
  const Cell& cell = mCells[GetCellIndex(point.x, point.y)];
  for (uint32_t k = 0; k < cell.count; ++k) {
    const ECollisionObject& shape = *cell.items[k];
    if (shape.ContainsPoint(point)) result = std::min(result, shape.GetColumn(column));
  }
  return result;
}

// ---------------------------------------------------------------------------------------------
// Box merging

namespace {

// The box stands upright and its bottom lies less than 50 above the ground beneath it.
bool StandsFlat(const OrientedBox& box) {
  if (box.GetTopFace(0.9f) == -1) return false;
  const eng::Vec3 centre = box.GetCentre();
  // The bounds are refreshed on a copy, as the caller's box is const.
  OrientedBox copy = box;
  copy.UpdateBounds();
  return copy.GetBoundsMin().z - GetRouterWorld().GetGroundHeight(centre) < 50.0f;
}

bool AcceptMerge(const ECollisionBox& b, const ECollisionBox& c) {
  const eng::Vec3& eb = b.GetBox().GetExtents();
  const eng::Vec3& ec = c.GetBox().GetExtents();
  // Extents are half sizes, so their lengths are half diagonals: boxes whose bounding spheres lie
  // more than 40 apart are turned down before the costlier measure.
  if ((b.GetBox().GetCentre() - c.GetBox().GetCentre()).Length() > eb.Length() + ec.Length() + 40.0f) return false;
  const float v = 8.0f * eb.x * eb.y * eb.z + 8.0f * ec.x * ec.y * ec.z;
  eng::Vec3 halfExtents;
  float footprint = -1.0f;
  const float m = ECollisionBox::MergedMeasure(b, c, halfExtents, &footprint);
  // Written as a negation so that a value that is not a number is refused too. The upper limit on
  // the joint volume is that of a cube with sides of 500.
  if (!(v > 1.0f && v < 1.25e8f && m > 1.0f)) return false;
  // Two boxes of 1,000,000 each give v = 2,000,000. A merged 2,200,000 is accepted, being 1.1
  // times as much; 2,500,000 is 1.25 times as much and adds 500,000, so it fails both tests and
  // goes on to the footprint rule.
  if ((m / v < 1.15f && m - v < 3000000.0f) || m - v < 400000.0f) return true;
  // Two flat boxes side by side on the ground merge when the merged footprint adds little.
  if (footprint < 0.0f || !StandsFlat(b.GetBox()) || !StandsFlat(c.GetBox())) return false;
  const float fb = b.GetBox().GetTopFaceArea(0.9f), fc = c.GetBox().GetTopFaceArea(0.9f);
  // Two tops of 10,000 under a merged footprint of 24,000 add 4,000 and merge; at 25,000 they
  // would not.
  return footprint - fb - fc < 4900.0f;
}

}  // namespace

// Returns the first acceptable partner, not the best one, as a cell and a position that hold only
// until that cell changes.
bool CollisionGrid::FindMergePartner(ECollisionBox& box, int32_t& cellIndex, int32_t& position) {
  const int32_t stamp = NextStamp();
  // Stamping the box itself keeps it from being found as its own partner.
  box.mVisitStamp = stamp;
  const CellRange range = StoredRange(box);
  // The search reaches one cell back but not forward; a neighbour in the next cell finds this box
  // when its own turn comes, since settled boxes can still be chosen as partners.
  const int32_t firstColumn = std::max(range.firstColumn - 1, 0), firstRow = std::max(range.firstRow - 1, 0);
  for (int32_t row = firstRow; row <= range.lastRow; ++row) {
    for (int32_t column = firstColumn; column <= range.lastColumn; ++column) {
      const int32_t index = column + row * kWidth;
      const Cell& cell = mCells[index];
      for (uint32_t k = 0; k < cell.count; ++k) {
        ECollisionObject& shape = *cell.items[k];
        if (shape.mVisitStamp == stamp) continue;
        shape.mVisitStamp = stamp;
        if (shape.GetKind() == ECollisionObject::kArea) continue;
        const ECollisionBox* candidate = shape.AsBox();
        if (candidate == nullptr || !ECollisionBox::IsMergeable(*candidate) || !box.SameTerrainValues(*candidate)) continue;
        if (!AcceptMerge(box, *candidate)) continue;
        cellIndex = index;
        position = static_cast<int32_t>(k);
        return true;
      }
    }
  }
  return false;
}

namespace {

// The owned entry of the shape in its owner's list; null when the tables do not hold it.
std::unique_ptr<ECollisionObject>* FindOwned(CollisionShapeTables& tables, const ECollisionObject* shape) {
  // The result points into the owner's list and must be used before that list is changed.
  const auto list = tables.byOwner.find(shape->GetOwner());
  if (list == tables.byOwner.end()) return nullptr;
  for (auto& owned : list->second)
    if (owned.get() == shape) return &owned;
  return nullptr;
}

}  // namespace

// Repeats merging until no box has a partner left. It ends because a merge leaves one shape fewer
// and a turn without a merge settles one. Boxes the tables do not own are settled unmerged, since
// they could not be replaced there.
void CollisionGrid::MergeBoxes(CollisionShapeTables& tables) {
  // Settled shapes by serial (an address may be given again to a merged box).
  std::set<int32_t> settled;
  for (int32_t index = 0; index < kCellCount; ++index) {
    uint32_t k = 0;
    while (k < mCells[index].count) {
      ECollisionObject* shape = mCells[index].items[k];
      if (settled.count(shape->GetSerial()) != 0) {
        ++k;
        continue;
      }
      ECollisionBox* box = shape->GetKind() == ECollisionObject::kArea ? nullptr : shape->AsBox();
      int32_t partnerCell = 0, partnerPosition = 0;
      std::unique_ptr<ECollisionObject>* ownedBox = nullptr;
      std::unique_ptr<ECollisionObject>* ownedPartner = nullptr;
      ECollisionObject* partner = nullptr;
      if (box != nullptr && ECollisionBox::IsMergeable(*box) && FindMergePartner(*box, partnerCell, partnerPosition)) {
        partner = mCells[partnerCell].items[partnerPosition];
        ownedBox = FindOwned(tables, box);
        ownedPartner = FindOwned(tables, partner);
      }
      if (ownedBox == nullptr || ownedPartner == nullptr) {
        settled.insert(shape->GetSerial());
        ++k;
        continue;
      }
      // Built while both originals are still alive; they then leave the grid and the serial table
      // before either is deleted.
      auto merged = std::make_unique<ECollisionBox>(ECollisionBox::Merge(*box, *partner->AsBox()));
      ECollisionBox* mergedBox = merged.get();
      RemoveShape(*box);
      RemoveShape(*partner);
      tables.bySerial.erase(box->GetSerial());
      tables.bySerial.erase(partner->GetSerial());
      const int32_t partnerOwner = partner->GetOwner();
      *ownedBox = std::move(merged);  // deletes the box
      auto& partnerList = tables.byOwner[partnerOwner];
      // Erased only after the merged box has been stored: both may belong to the same owner, and
      // erasing first could shift the entry that ownedBox points to. The partner is looked up
      // again by address, and it is still alive at this point.
      partnerList.erase(std::find_if(partnerList.begin(), partnerList.end(),
                                     [partner](const auto& owned) { return owned.get() == partner; }));
      if (partnerList.empty()) tables.byOwner.erase(partnerOwner);
      AddShape(*mergedBox);
      tables.bySerial.emplace(mergedBox->GetSerial(), mergedBox);
      // The new box may merge again: the cell's scan starts over.
      k = 0;
    }
  }
}

// Counts the capacity the cells have reserved, not what they use, and leaves out the shapes, which
// the grid does not own.
size_t CollisionGrid::GetMemoryBytes() const {
  size_t bytes = sizeof(*this) + sizeof(Cell) * static_cast<size_t>(kCellCount) +
                 sizeof(uint64_t) * static_cast<size_t>(kOccupiedWords) * kHeight;
  for (int32_t i = 0; i < kCellCount; ++i) bytes += mCells[i].capacity * sizeof(ECollisionObject*);
  return bytes;
}
