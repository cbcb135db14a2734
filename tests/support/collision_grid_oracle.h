// The collision grid's answers worked out by scanning every shape, written straight from the
// rules without cells or stamps: the oracle of the grid's tests and the reference of its
// benchmark. Also a seeded scene of boxes and areas of every owner kind the filters look at.
#pragma once

#include <cmath>
#include <cstdint>
#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "baselib/codepage.h"
#include "game/objects/actor.h"
#include "game/routefinder/collision_grid.h"
#include "game/routefinder/collision_shape.h"
#include "game/scene/terrain_class.h"
#include "tests/support/router_scene.h"

namespace routertest {

// Query objects of the seeded scene.
inline constexpr int32_t kQueryCar = 900001;
inline constexpr int32_t kQueryBoat = 900002;
inline constexpr int32_t kQueryJumper = 900003;
inline constexpr int32_t kQueryHelicopter = 900004;

// What a collision query found, by the rules.
struct OracleCollision {
  // Holds each overlapping shape once; after a scan with `stopAtFirst` it has at most one entry
  // and says nothing of the shapes left unscanned.
  CollisionShapeSet overlapping;
  // Areas open to the boat that hold at least one outline corner, in scan order.
  std::vector<ECollisionObject*> markingAreas;
  // Set when the query has an object, is not a flight query, and the object's terrain column is
  // boat or ship. The two counts below stay 0 otherwise.
  bool boatRule = false;
  int corners = 0;
  // A corner counts once however many areas hold it, so this never exceeds `corners`.
  int marked = 0;
  // The boat collides unless more than half of its corners are marked. Of 4 corners, 2 marked
  // gives 2 >= 2, a collision; 3 marked gives 1 >= 3, none. An outline without corners gives 0 >=
  // 0 and collides.
  bool BoatCollides() const { return boatRule && corners - marked >= marked; }
  bool Collides() const { return !overlapping.empty() || BoatCollides(); }
};

// Answers each query by walking the shape list in its given order. The `...Among` methods do the
// work on any candidate list and the short forms pass `shapes_`, so a caller with its own
// shortlist gets the same rules. The shapes are borrowed: they must outlive the oracle, and their
// owners are looked up in the current router world at each call.
class GridOracle {
 public:
  // `boundsFirst`: test the shapes' bounds before asking the world about their owners (the
  // grid's order of work; the answers are the same).
  explicit GridOracle(std::vector<ECollisionObject*> shapes, bool boundsFirst = false)
      : shapes_(std::move(shapes)), boundsFirst_(boundsFirst) {}

  OracleCollision Collide(int32_t object, ECollisionBox& box, int32_t flags, bool useColumn, int32_t column,
                          bool find) const {
    return CollideAmong(shapes_, object, box, flags, useColumn, column, find, false);
  }

  // The same among the given shapes; `stopAtFirst` ends the scan at the first overlap.
  OracleCollision CollideAmong(const std::vector<ECollisionObject*>& candidates, int32_t object, ECollisionBox& box,
                               int32_t flags, bool useColumn, int32_t column, bool find, bool stopAtFirst) const {
    const RouterWorld& world = GetRouterWorld();
    OracleCollision result;
    // An object of -1 means a query without an object: kind and column become 0 and the world is
    // not asked about it.
    const uint32_t objectKind = object == -1 ? 0u : world.GetActorKind(object);
    const int objectColumn = object == -1 ? 0 : world.GetTerrainColumn(object);
    const bool flight = (flags & 0x20) != 0;
    const bool jumping = (objectKind & AK_PERSON) != 0 && world.GetPersonFacts(object).jumpCounter != 0;
    std::vector<eng::Vec3> corners;
    std::vector<bool> marked;
    if (object != -1 && !flight && (objectColumn == TC_BOAT || objectColumn == TC_SHIP)) {
      // The outline is rebuilt before its corners are copied, so they match the box's present
      // pose. This changes the caller's box, which is why it is not const.
      box.RebuildOutline();
      corners = box.GetOutline().GetPoints();
      marked.assign(corners.size(), false);
      result.boatRule = true;
      result.corners = static_cast<int>(corners.size());
    }
    const eng::Vec3 qmin = box.GetBoundsMin(), qmax = box.GetBoundsMax();
    for (ECollisionObject* shape : candidates) {
      const int32_t owner = shape->GetOwner();
      // The test for -1 matters: without it a query without an object would skip every shape that
      // has no owner.
      if (owner != -1 && owner == object) continue;
      // With the boat rule on, areas are compared in plan only, because marking ignores height.
      // Culling them by z would lose marked corners and change the answer.
      if (boundsFirst_ && !Near(*shape, qmin, qmax, result.boatRule)) continue;
      const uint32_t kind = owner == -1 ? 0u : world.GetActorKind(owner);
      if ((kind & kGameObjectKinds) != 0 && !world.IsAtRest(owner)) continue;
      const RouterPersonFacts person = (kind & AK_PERSON) != 0 ? world.GetPersonFacts(owner) : RouterPersonFacts{};
      const bool isPerson = (kind & AK_PERSON) != 0;
      // Flag 0x2 drops unit physics shapes, except that of a drowning person, which stays an
      // obstacle.
      if ((flags & 0x2) != 0 && shape->GetKind() == ECollisionObject::kUnitPhysics && !(isPerson && person.drowning))
        continue;
      // A flight query replaces all the ground filters and the terrain value: a candidate that
      // passes here goes straight to the overlap test.
      if (flight) {
        if (!IsFlightCandidate(*shape, kind)) continue;
      } else {
        // Facts are fetched only for owners of the matching kind; others keep default facts.
        const RouterObjectFacts facts = (kind & AK_OBJECT) != 0 ? world.GetObjectFacts(owner) : RouterObjectFacts{};
        if ((flags & 0x4) != 0 && facts.barrierTape) continue;
        if ((flags & 0x8) != 0 && IsWater(*shape)) continue;
        if ((flags & 0x10) != 0 && isPerson && person.canBeStartled) continue;
        if ((flags & 0x800) != 0 && (facts.objectFlags & 0x8) != 0) continue;
        // Applies only to the yes/no query, while the jump pad filter below applies only when
        // finding. The check on `object` keeps a `carriedId` of -1, used for nobody, from matching
        // a query without an object.
        if (!find && (flags & 0x10000) != 0 && isPerson && object != -1 && person.carriedId == object) continue;
        if ((flags & 0x100000) != 0 && isPerson && object != -1 && person.leaderId == object) continue;
        if (isPerson && person.linked) continue;
        if (find && jumping && facts.jumpPad) continue;
        // Marking comes after the filters above, so water dropped by flag 0x8 marks nothing, and
        // before the terrain value test below, which would drop an open area before it could mark.
        // It reads the object's own column even when the caller passes another one for the terrain
        // value.
        if (result.boatRule && shape->GetKind() == ECollisionObject::kArea && shape->GetColumn(objectColumn) > 0.0f) {
          bool any = false;
          for (size_t i = 0; i < corners.size(); ++i) {
            if (!shape->GetOutline().Contains(corners[i])) continue;
            // Set even if an earlier area already marked this corner, so the later area still
            // enters `markingAreas` without raising the count.
            any = true;
            if (!marked[i]) {
              marked[i] = true;
              ++result.marked;
            }
          }
          if (any) result.markingAreas.push_back(shape);
        }
        // A column outside 0 to 18 gives 0.0, so the shape is treated as closed and goes on to the
        // overlap test.
        const float value = useColumn ? (column >= 0 && column < 19 ? shape->GetColumn(column) : 0.0f)
                                      : shape->GetTerrainValue(object);
        // Only a value above zero lets the object through. Zero, a negative value and NaN all fail
        // this comparison, so such shapes still count as obstacles: 0.5 is passed over, -1 is not.
        if (value > 0.0f) continue;
      }
      if (!Overlaps(box, *shape)) continue;
      result.overlapping.insert(shape);
      // Stopping here can leave corners unmarked, so the boat counts are then partial. `Collides`
      // is still right, since one overlap already decides it.
      if (stopAtFirst) break;
    }
    return result;
  }

  bool HasCollision(int32_t object, ECollisionBox& box, int32_t flags, bool useColumn, int32_t column) const {
    return CollideAmong(shapes_, object, box, flags, useColumn, column, false, true).Collides();
  }

  // As the grid's FindCollisions, with the last marking area in this oracle's scan order.
  bool FindCollisions(int32_t object, ECollisionBox& box, CollisionShapeSet& out, int32_t flags, bool useColumn,
                      int32_t column) const {
    OracleCollision found = Collide(object, box, flags, useColumn, column, true);
    // Success is measured by growth: if `out` already held every shape found, the size stays the
    // same and the result is false, unless the boat rule applies.
    const size_t before = out.size();
    out.insert(found.overlapping.begin(), found.overlapping.end());
    if (found.BoatCollides()) {
      // A boat with no marked corner collides with no shape to name, so true can be returned with
      // nothing added to `out`.
      if (!found.markingAreas.empty()) out.insert(found.markingAreas.back());
      return true;
    }
    return out.size() != before;
  }

  // The shapes entered in the cells between the two points that pass CollectInBox's filters.
  void CollectInBox(const eng::Vec3& min, const eng::Vec3& max, CollisionShapeSet& out, int32_t flags,
                    bool editor = false) const {
    CollectInBoxAmong(shapes_, min, max, out, flags, editor);
  }

  void CollectInBoxAmong(const std::vector<ECollisionObject*>& candidates, const eng::Vec3& min, const eng::Vec3& max,
                         CollisionShapeSet& out, int32_t flags, bool editor = false) const {
    const RouterWorld& world = GetRouterWorld();
    const int c0 = CollisionGrid::GetColumn(min.x), r0 = CollisionGrid::GetRow(min.y);
    const int c1 = CollisionGrid::GetColumn(max.x), r1 = CollisionGrid::GetRow(max.y);
    // Only the cells both the query's and the shape's rectangles hold can list the shape.
    auto inCells = [&](ECollisionObject& shape) {
      // Intersects the two cell rectangles. Query columns 3 to 6 and shape columns 5 to 9 leave 5
      // to 6; a start beyond its end means they share no cell.
      const int sc0 = std::max(c0, CollisionGrid::GetColumn(shape.GetBoundsMin().x));
      const int sc1 = std::min(c1, CollisionGrid::GetColumn(shape.GetBoundsMax().x));
      const int sr0 = std::max(r0, CollisionGrid::GetRow(shape.GetBoundsMin().y));
      const int sr1 = std::min(r1, CollisionGrid::GetRow(shape.GetBoundsMax().y));
      if (sc0 > sc1 || sr0 > sr1) return false;
      // A box is entered in every cell of its bounds, so one shared cell is enough. An area
      // outside the editor may miss cells of its bounds and has to be tested cell by cell.
      if (shape.GetKind() != ECollisionObject::kArea || editor) return true;
      for (int r = sr0; r <= sr1; ++r)
        for (int c = sc0; c <= sc1; ++c)
          if (InCell(shape, c, r, editor)) return true;
      return false;
    };
    for (ECollisionObject* shape : candidates) {
      if (boundsFirst_ && !inCells(*shape)) continue;
      if ((flags & 0x1) != 0 && shape->GetKind() != ECollisionObject::kStatic) continue;
      const int32_t owner = shape->GetOwner();
      const uint32_t kind = owner == -1 ? 0u : world.GetActorKind(owner);
      const bool isPerson = (kind & AK_PERSON) != 0;
      const RouterPersonFacts person = isPerson ? world.GetPersonFacts(owner) : RouterPersonFacts{};
      if ((flags & 0x2) != 0 && shape->GetKind() == ECollisionObject::kUnitPhysics && !(isPerson && person.drowning))
        continue;
      if ((kind & kGameObjectKinds) != 0 && !world.IsAtRest(owner)) continue;
      // Without a query object, the filters of `CollideAmong` on carrying, leading, linked persons
      // and jump pads have no counterpart here.
      if ((flags & 0x20) != 0) {
        if (!IsFlightCandidate(*shape, kind)) continue;
      } else {
        const RouterObjectFacts facts = (kind & AK_OBJECT) != 0 ? world.GetObjectFacts(owner) : RouterObjectFacts{};
        if ((flags & 0x4) != 0 && facts.barrierTape) continue;
        if ((flags & 0x800) != 0 && (facts.objectFlags & 0x8) != 0) continue;
        if ((flags & 0x10) != 0 && isPerson && person.canBeStartled) continue;
        if ((flags & 0x8) != 0 && IsWater(*shape)) continue;
      }
      // The cell test runs once for each shape that reaches it: at the top of the loop with
      // `boundsFirst_`, here otherwise.
      if (boundsFirst_ || inCells(*shape)) out.insert(shape);
    }
  }

  // The shapes entered in the cells of a line walk (cells listed by the caller).
  void CollectInCells(const std::vector<int32_t>& cells, CollisionShapeSet& out, int32_t flags) const {
    CollectInCellsAmong(shapes_, cells, out, flags);
  }

  void CollectInCellsAmong(const std::vector<ECollisionObject*>& candidates, const std::vector<int32_t>& cells,
                           CollisionShapeSet& out, int32_t flags) const {
    for (ECollisionObject* shape : candidates) {
      // Unlike the two queries above, flag 0x2 makes no exception for a drowning person here.
      if ((flags & 0x2) != 0 && shape->GetKind() == ECollisionObject::kUnitPhysics) continue;
      const int c0 = CollisionGrid::GetColumn(shape->GetBoundsMin().x), c1 = CollisionGrid::GetColumn(shape->GetBoundsMax().x);
      const int r0 = CollisionGrid::GetRow(shape->GetBoundsMin().y), r1 = CollisionGrid::GetRow(shape->GetBoundsMax().y);
      for (int32_t cell : cells) {
        // A cell index is row * kWidth + column, so the remainder is the column and the quotient
        // the row.
        const int c = cell % CollisionGrid::kWidth, r = cell / CollisionGrid::kWidth;
        if (c < c0 || c > c1 || r < r0 || r > r1) continue;
        if (InCell(*shape, c, r, false)) {
          out.insert(shape);
          break;
        }
      }
    }
  }

  // CollectInCells among the shapes whose cell rectangle meets the rectangle of the listed cells
  // (the others meet none of them): the same answers without testing every shape against every
  // cell. The benchmark's reference keeps to the plain scan.
  void CollectInCellsNearby(const std::vector<int32_t>& cells, CollisionShapeSet& out, int32_t flags) const {
    // The rectangle starts inverted so that the first cell sets all four sides. With an empty list
    // nothing is added to `out`, since the final scan has no cell to match.
    int c0 = CollisionGrid::kWidth, c1 = -1, r0 = CollisionGrid::kWidth, r1 = -1;
    for (int32_t cell : cells) {
      c0 = std::min(c0, cell % CollisionGrid::kWidth);
      c1 = std::max(c1, cell % CollisionGrid::kWidth);
      r0 = std::min(r0, cell / CollisionGrid::kWidth);
      r1 = std::max(r1, cell / CollisionGrid::kWidth);
    }
    std::vector<ECollisionObject*> nearby;
    for (ECollisionObject* shape : shapes_) {
      if (CollisionGrid::GetColumn(shape->GetBoundsMax().x) < c0 || CollisionGrid::GetColumn(shape->GetBoundsMin().x) > c1 ||
          CollisionGrid::GetRow(shape->GetBoundsMax().y) < r0 || CollisionGrid::GetRow(shape->GetBoundsMin().y) > r1)
        continue;
      nearby.push_back(shape);
    }
    CollectInCellsAmong(nearby, cells, out, flags);
  }

  float GetSpeedFactor(int32_t object, const eng::Vec3& point) const { return GetSpeedFactorAmong(shapes_, object, point); }

  float GetSpeedFactorAmong(const std::vector<ECollisionObject*>& candidates, int32_t object, const eng::Vec3& point) const {
    const RouterWorld& world = GetRouterWorld();
    const RouterPersonFacts person =
        object != -1 && (world.GetActorKind(object) & AK_PERSON) != 0 ? world.GetPersonFacts(object) : RouterPersonFacts{};
    // The kind is asked again because the default facts of a non-person must not decide this.
    const bool waterMover = object != -1 && (world.GetActorKind(object) & AK_PERSON) != 0 &&
                            (person.diver || person.roleType == 4);
    // The lowest value among the areas holding the point wins, and 1.0 is both the answer outside
    // all areas and the upper limit.
    float result = 1.0f;
    for (ECollisionObject* shape : candidates) {
      if (shape->GetKind() != ECollisionObject::kArea || !shape->ContainsPoint(point)) continue;
      // For a water mover, water counts as 0.8 instead of its terrain value, yet a slower area at
      // the same point still wins: 0.8 and 0.5 give 0.5. A NaN value leaves the result as it was,
      // because `std::min` keeps its first argument when the comparison fails.
      result = std::min(result, waterMover && IsWater(*shape) ? 0.8f : shape->GetTerrainValue(object));
    }
    return result;
  }

  float GetTerrainValue(int column, const eng::Vec3& point) const {
    float result = 1.0f;
    for (ECollisionObject* shape : shapes_)
      if (shape->GetKind() == ECollisionObject::kArea && shape->ContainsPoint(point))
        result = std::min(result, shape->GetColumn(column));
    return result;
  }

  // Whether the shape is entered in cell (c, r): a box in every cell of its bounds, an area in
  // the editor in every cell of its bounds, otherwise where its outline and the cell's square
  // (the points the grid puts in the cell) meet.
  static bool InCell(ECollisionObject& shape, int c, int r, bool editor) {
    const int c0 = CollisionGrid::GetColumn(shape.GetBoundsMin().x), c1 = CollisionGrid::GetColumn(shape.GetBoundsMax().x);
    const int r0 = CollisionGrid::GetRow(shape.GetBoundsMin().y), r1 = CollisionGrid::GetRow(shape.GetBoundsMax().y);
    // This rectangle test also guards the editor's shortcut below, which would otherwise accept
    // any cell.
    if (c < c0 || c > c1 || r < r0 || r > r1) return false;
    if (shape.GetKind() != ECollisionObject::kArea || editor) return true;
    // Outline and square meet in one of three ways: an outline corner lies in the square, the
    // square lies inside the outline, or their edges touch. A large area around the whole cell
    // shows up only in the second test.
    double x0, x1, y0, y1;
    Span(c, x0, x1);
    Span(r, y0, y1);
    const std::vector<eng::Vec3>& p = shape.GetOutline().GetPoints();
    const size_t n = p.size();
    for (const eng::Vec3& v : p)
      if (v.x >= x0 && v.x <= x1 && v.y >= y0 && v.y <= y1) return true;
    // One corner of the square is enough: if no edges meet and no outline corner is inside, the
    // square is wholly inside or wholly outside.
    if (CrossingContains(p, x0, y0)) return true;
    // The first corner is repeated at the end so that `k + 1` closes the square.
    const double sx[5] = {x0, x1, x1, x0, x0}, sy[5] = {y0, y0, y1, y1, y0};
    for (size_t i = 0; i < n; ++i) {
      const eng::Vec3& a = p[i];
      const eng::Vec3& b = p[(i + 1) % n];
      for (int k = 0; k < 4; ++k)
        if (SegmentsMeet(a.x, a.y, b.x, b.y, sx[k], sy[k], sx[k + 1], sy[k + 1])) return true;
    }
    return false;
  }

 private:
  // The closed x range of the points whose truncated coordinate lands in the column.
  static void Span(int c, double& lo, double& hi) {
    // Truncation toward zero: integer part i lands in column (i + 16384) / 64; the points with
    // integer part i are (i − 1, i] below zero, [i, i + 1) above, (−1, 1) for 0.
    const int firstInt = c * 64 - 16384, lastInt = firstInt + 63;
    // Column 256 has integer parts 0 to 63 and gives -1 to 64; column 255 has -64 to -1 and gives
    // -65 to -1. The range is closed, so a point on the shared edge -1 counts for both columns.
    lo = firstInt <= 0 ? firstInt - 1.0 : firstInt;
    hi = lastInt >= 0 ? lastInt + 1.0 : lastInt;
    // The two border columns reach far outwards, so outline parts beyond the grid's edge still
    // meet a border cell. `InCell` uses this for rows too.
    if (c == 0) lo = -1e7;
    if (c == CollisionGrid::kWidth - 1) hi = 1e7;
  }

  static bool CrossingContains(const std::vector<eng::Vec3>& p, double x, double y) {
    bool inside = false;
    const size_t n = p.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
      const double xi = p[i].x, yi = p[i].y, xj = p[j].x, yj = p[j].y;
      // Each edge crossed to the right of the point flips the answer. The first condition also
      // rules out horizontal edges, so the division never has a zero divisor.
      if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
    }
    return inside;
  }

  static bool SegmentsMeet(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy) {
    auto orient = [](double px, double py, double qx, double qy, double rx, double ry) {
      const double v = (qx - px) * (ry - py) - (qy - py) * (rx - px);
      return v > 0 ? 1 : (v < 0 ? -1 : 0);
    };
    const int o1 = orient(ax, ay, bx, by, cx, cy), o2 = orient(ax, ay, bx, by, dx, dy);
    const int o3 = orient(cx, cy, dx, dy, ax, ay), o4 = orient(cx, cy, dx, dy, bx, by);
    // Each segment's ends must lie on opposite sides of the other's line or touch it. Segments on
    // one line give four zeros and would pass even when apart, such as 0 to 1 and 5 to 6 on one
    // axis, so they are excluded; the square's other sides and the corner test catch a real
    // contact.
    return o1 * o2 <= 0 && o3 * o4 <= 0 && !(o1 == 0 && o2 == 0 && o3 == 0 && o4 == 0);
  }

  // Water is recognised by its terrain columns, not by a class name: closed in column 1 and open
  // in at least one of 5, 6 and 7.
  static bool IsWater(const ECollisionObject& s) {
    return s.GetKind() == ECollisionObject::kArea && s.GetColumn(1) <= 0.0f &&
           (s.GetColumn(5) > 0.0f || s.GetColumn(6) > 0.0f || s.GetColumn(7) > 0.0f);
  }

  // In flight only two things can block: an area whose owner is named "noflight" in any letter
  // case, and an airborne vehicle of one of the listed types. `kind` must be the kind of the
  // shape's owner.
  static bool IsFlightCandidate(const ECollisionObject& shape, uint32_t kind) {
    const RouterWorld& world = GetRouterWorld();
    if (shape.GetKind() == ECollisionObject::kArea)
      return BLAnsiCompareNoCase(world.GetActorName(shape.GetOwner()).GetText(), "noflight") == 0;
    if ((kind & AK_VEHICLE) == 0) return false;
    const RouterVehicleFacts v = world.GetVehicleFacts(shape.GetOwner());
    const int t = v.vehicleType;
    return (t == 16 || t == 22 || t == 29 || t == 102 || t == 301) && v.airborne;
  }

  static bool Near(ECollisionObject& shape, const eng::Vec3& qmin, const eng::Vec3& qmax, bool groundOnly) {
    const eng::Vec3 smin = shape.GetBoundsMin(), smax = shape.GetBoundsMax();
    // The margin keeps the shortcut from dropping shapes that just touch the query: with a query
    // ending at 10, a shape starting at 10.04 stays and one at 10.06 goes.
    const float e = 0.05f;
    const bool flat = smin.x <= qmax.x + e && qmin.x <= smax.x + e && smin.y <= qmax.y + e && qmin.y <= smax.y + e;
    if (groundOnly && shape.GetKind() == ECollisionObject::kArea) return flat;
    return flat && smin.z <= qmax.z + e && qmin.z <= smax.z + e;
  }

  std::vector<ECollisionObject*> shapes_;
  bool boundsFirst_ = false;
};

// A seeded scene: boxes of objects, houses, persons and vehicles (helicopters among them) with
// every fact the filters read, and areas of every kind of terrain, some lying inside one cell.
struct GridScene {
  // Owns the shapes. The pointers from `All` stay valid when the scene is moved, since each shape
  // has its own allocation, but not after it is destroyed.
  std::vector<std::unique_ptr<ECollisionObject>> shapes;
  std::vector<ECollisionObject*> All() const {
    std::vector<ECollisionObject*> all;
    for (const auto& s : shapes) all.push_back(s.get());
    return all;
  }
};

// Boxes lie within ±`spread`, areas within ±`areaSpread` (±`spread` when 0).
inline GridScene BuildSeededGridScene(RouterScene& scene, uint32_t seed, int boxCount, int areaCount, float spread,
                                      float groundZ, float areaSpread = 0.0f) {
  if (areaSpread <= 0.0f) areaSpread = spread;
  // All draws come from this one generator in sequence, so adding, removing or reordering a draw
  // changes everything after it for the same seed.
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  auto range = [&](float a, float b) { return a + (b - a) * unit(random); };
  auto chance = [&](float p) { return unit(random) < p; };
  const float nan = std::nanf("");
  // The classes cover the edges of the `value > 0` test: zero, positive, negative, NaN, and one
  // closed in general but open to the car column.
  const TerrainClass* boxClasses[] = {
      scene.AddClass("solid", 0.0f),          scene.AddClass("half", 0.5f),
      scene.AddClass("negative", -1.0f),      scene.AddClass("unknown", nan),
      scene.AddClass("carfree", 0.0f, {{TC_CAR, 1.0f}}),
  };
  const TerrainClass* areaClasses[] = {
      scene.AddClass("water", 0.0f, {{TC_BOAT, 0.3f}, {TC_SHIP, 0.3f}, {TC_DIVER, 0.3f}}),
      scene.AddClass("slow", 0.5f),
      scene.AddClass("closed", 0.0f),
      scene.AddClass("mud", 0.4f, {{TC_CAR, 0.0f}}),
  };
  const int32_t queries[] = {kQueryCar, kQueryBoat, kQueryJumper, kQueryHelicopter};
  scene.Add(kQueryCar, AK_VEHICLE).column = TC_CAR;
  scene.Add(kQueryBoat, AK_VEHICLE).column = TC_BOAT;
  SceneActor& jumper = scene.Add(kQueryJumper, AK_PERSON);
  jumper.column = TC_SQUAD;
  // A counter other than 0 makes this person count as jumping, which the jump pad filter needs.
  jumper.person.jumpCounter = 1;
  scene.Add(kQueryHelicopter, AK_VEHICLE).column = TC_AIRPLANE;

  GridScene out;
  for (int i = 0; i < boxCount; ++i) {
    const int32_t id = 1 + i;
    const float pick = unit(random);
    // Gives about 40% objects and 20% each of houses, persons and vehicles; a pick of 0.65 is a
    // person.
    const uint32_t kind = pick < 0.4f ? AK_OBJECT : (pick < 0.6f ? AK_HOUSE : (pick < 0.8f ? AK_PERSON : AK_VEHICLE));
    const eng::Vec3 half{range(10.0f, 150.0f), range(10.0f, 150.0f), range(10.0f, 150.0f)};
    eng::Mat3 rotation = eng::RotationZ(range(0.0f, 2.0f * eng::kPi));
    if (chance(0.2f)) rotation = rotation * eng::RotationX(range(-0.6f, 0.6f));
    // The centre is raised by the half height, so an untilted box stands exactly on `groundZ`.
    SceneActor& a = scene.Add(id, kind, {range(-spread, spread), range(-spread, spread), groundZ + half.z}, rotation);
    a.stageClasses[0] = boxClasses[random() % 5];
    a.moving = chance(0.05f);
    a.underPhysics = chance(0.15f);
    // Facts of every kind are set whatever the owner's kind is; the oracle reads only those that
    // belong to it.
    a.object.barrierTape = chance(0.1f);
    a.object.objectFlags = chance(0.1f) ? 0x8u : 0u;
    a.object.jumpPad = chance(0.05f);
    a.person.drowning = chance(0.1f);
    a.person.canBeStartled = chance(0.3f);
    a.person.linked = chance(0.1f);
    a.person.carriedId = chance(0.1f) ? queries[random() % 4] : -1;
    a.person.leaderId = chance(0.1f) ? queries[random() % 4] : -1;
    const int types[] = {16, 22, 29, 102, 301, 5};
    // Five of the six types are ones the flight filter accepts, so a vehicle passes it with a
    // chance of 0.3 * 5/6 * 0.5, or one in eight.
    a.vehicle.vehicleType = chance(0.3f) ? types[random() % 6] : 0;
    a.vehicle.airborne = chance(0.5f);
    out.shapes.push_back(std::make_unique<ECollisionBox>(scene.MakeBox(id, half)));
  }
  for (int j = 0; j < areaCount; ++j) {
    // Boxes count from 1, areas from 100001 and query objects from 900001, so ids stay distinct up
    // to 100000 boxes and 800000 areas.
    const int32_t id = 100001 + j;
    const bool tiny = chance(0.15f);
    // A tiny area is at most 50 across, less than the 64 of a cell, so it can lie inside one cell
    // without touching its edges.
    const float radius = tiny ? range(3.0f, 25.0f) : range(40.0f, 900.0f);
    const eng::Vec3 centre{range(-areaSpread, areaSpread), range(-areaSpread, areaSpread), 0.0f};
    const int n = 3 + static_cast<int>(random() % 6);
    std::vector<float> angles;
    for (int k = 0; k < n; ++k) angles.push_back(range(0.0f, 2.0f * eng::kPi));
    // Sorted angles take the outline once round the centre; in drawn order it would jump back and
    // forth across itself.
    std::sort(angles.begin(), angles.end());
    std::vector<eng::Vec3> points;
    for (float angle : angles) {
      // Each corner has its own distance, 40 to 100% of the radius, so outlines can be concave.
      const float r = radius * range(0.4f, 1.0f);
      points.push_back({centre.x + r * std::cos(angle), centre.y + r * std::sin(angle), groundZ - 50.0f});
    }
    scene.AddArea(id, points, 400.0f, areaClasses[random() % 4]);
    // Two spellings are used so that the comparison of names without regard to case is exercised.
    if (chance(0.1f)) scene.Actor(id).name = chance(0.5f) ? "noflight" : "NoFlight";
    out.shapes.push_back(std::make_unique<ECollisionVObject>(id));
  }
  return out;
}

}  // namespace routertest
