#include "game/routefinder/collision_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "game/objects/actor.h"
#include "game/routefinder/collision_shape.h"
#include "game/scene/terrain_class.h"
#include "tests/support/collision_grid_oracle.h"
#include "tests/support/router_scene.h"

namespace {

using routertest::RouterScene;
using routertest::SceneActor;

constexpr int32_t kQuery = 500;  // the query object of the hand-made scenes

std::vector<eng::Vec3> Square(float x0, float y0, float x1, float y1, float z = -10.0f) {
  return {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
}

// A free-standing query box (no owner) at the centre with the half extents.
ECollisionBox QueryBox(const eng::Vec3& centre, const eng::Vec3& half, const eng::Mat3& rotation = {}) {
  return ECollisionBox(half, centre, rotation, {}, {}, -1, false);
}

std::vector<int32_t> Serials(const CollisionShapeSet& set) {
  std::vector<int32_t> serials;
  for (const ECollisionObject* s : set) serials.push_back(s->GetSerial());
  return serials;
}

// ---------------------------------------------------------------------------------------------
// Cells

TEST(CollisionGridCells, CoordinatesMapToClampedCells) {
  struct Case {
    float x;
    int32_t column;
  } const cases[] = {
      {-16384.0f, 0}, {20000.0f, 512}, {-20000.0f, 0}, {0.0f, 256},      {63.9f, 256},
      {64.0f, 257},   {-0.5f, 256},    {-1.0f, 255},   {-64.5f, 255},   {-65.5f, 254},    {16447.0f, 512},
      {1e30f, 512},   {-1e30f, 0},     {std::nanf(""), 0}, {INFINITY, 512},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CollisionGrid::GetColumn(c.x), c.column) << "x = " << c.x;
    EXPECT_EQ(CollisionGrid::GetCellIndex(c.x, 0.0f), c.column + 256 * CollisionGrid::kWidth) << "x = " << c.x;
    EXPECT_EQ(CollisionGrid::GetCellIndex(0.0f, c.x), 256 + c.column * CollisionGrid::kWidth) << "y = " << c.x;
  }
  const CollisionGrid::CellRange range = CollisionGrid::GetCellRange({-20000.0f, 100.0f, 0.0f}, {70.0f, 20000.0f, 0.0f});
  EXPECT_EQ(range, (CollisionGrid::CellRange{0, 257, 257, 512}));
}

// Counts how often the grid asks about each owner's physics body: one question per examined shape.
class CountingScene : public RouterScene {
 public:
  bool IsAtRest(int32_t id) const override {
    ++asked[id];
    return RouterScene::IsAtRest(id);
  }
  mutable std::map<int32_t, int> asked;
};

TEST(CollisionGridCells, ShapeOverManyCellsIsExaminedOncePerQueryAndLeavesCleanly) {
  CountingScene scene;
  scene.Add(1, AK_OBJECT, {96.0f, 96.0f, 0.0f});
  scene.Actor(1).stageClasses[0] = scene.AddClass("solid", 0.0f);
  ECollisionBox box = scene.MakeBox(1, {90.0f, 90.0f, 20.0f});  // x and y from 6 to 186: 3 × 3 cells
  CollisionGrid grid;
  grid.AddShape(box);
  EXPECT_EQ(box.mCells[0], 256);
  EXPECT_EQ(box.mCells[2], 258);
  int cells = 0;
  for (int32_t r = 255; r <= 259; ++r)
    for (int32_t c = 255; c <= 259; ++c) cells += grid.GetCellCount(c + r * CollisionGrid::kWidth);
  EXPECT_EQ(cells, 9);

  ECollisionBox query = QueryBox({96.0f, 96.0f, 0.0f}, {120.0f, 120.0f, 10.0f});
  CollisionShapeSet found;
  EXPECT_TRUE(grid.FindCollisions(-1, query, found, 0, true, TC_CAR));
  EXPECT_EQ(found.size(), 1u);
  EXPECT_EQ(scene.asked[1], 1);
  EXPECT_TRUE(grid.HasCollision(-1, query, 0, true, TC_CAR));
  EXPECT_EQ(scene.asked[1], 2);

  // Moving within its cells changes nothing; moving away re-enters it; removing empties the cells.
  box.SetPose({100.0f, 100.0f, 0.0f}, {}, true);
  grid.UpdateShape(box);
  EXPECT_EQ(grid.GetCellCount(256 + 256 * CollisionGrid::kWidth), 1);
  box.SetPose({1000.0f, 100.0f, 0.0f}, {}, true);
  grid.UpdateShape(box);
  EXPECT_EQ(grid.GetCellCount(256 + 256 * CollisionGrid::kWidth), 0);
  EXPECT_FALSE(grid.HasCollision(-1, query, 0, true, TC_CAR));
  grid.RemoveShape(box);
  cells = 0;
  for (int32_t r = 250; r <= 280; ++r)
    for (int32_t c = 250; c <= 280; ++c) cells += grid.GetCellCount(c + r * CollisionGrid::kWidth);
  EXPECT_EQ(cells, 0);
}

TEST(CollisionGridCells, RemovalKeepsTheOrderOfTheOthersAndClearKeepsNothing) {
  RouterScene scene;
  std::vector<ECollisionBox> boxes;
  for (int32_t id = 1; id <= 4; ++id) {
    scene.Add(id, AK_OBJECT, {10.0f, 10.0f, 0.0f});
    boxes.push_back(scene.MakeBox(id, {2.0f, 2.0f, 2.0f}));
  }
  CollisionGrid grid;
  for (ECollisionBox& b : boxes) grid.AddShape(b);
  grid.RemoveShape(boxes[1]);
  const int32_t cell = CollisionGrid::GetCellIndex(10.0f, 10.0f);
  ASSERT_EQ(grid.GetCellCount(cell), 3);
  EXPECT_EQ(grid.GetCellShape(cell, 0), &boxes[0]);
  EXPECT_EQ(grid.GetCellShape(cell, 1), &boxes[2]);
  EXPECT_EQ(grid.GetCellShape(cell, 2), &boxes[3]);
  grid.AddShape(boxes[1]);
  EXPECT_EQ(grid.GetCellShape(cell, 3), &boxes[1]);
  grid.ClearCells();
  EXPECT_EQ(grid.GetCellCount(cell), 0);
}

// The box query steps over empty cells by their occupancy bits: after shapes come, go and move
// across the bits' word edges (columns 63 and 64, 127 and 128) and at the grid's last column, it
// finds what a walk over every cell of the rectangle finds.
TEST(CollisionGridCells, BoxQueriesFindWhatAWalkOverEveryCellFinds) {
  RouterScene scene;
  // The centre of cell (column, row): the cells below the middle hold (lo - 1, lo + 63].
  auto centre = [](int32_t column, int32_t row) {
    return eng::Vec3{static_cast<float>(column * 64 - 16384 + 32), static_cast<float>(row * 64 - 16384 + 32), 0.0f};
  };
  const std::pair<int32_t, int32_t> cells[] = {{63, 200}, {64, 200}, {127, 201}, {128, 201}, {300, 300},
                                               {301, 300}, {511, 400}, {512, 400}, {0, 0},     {512, 512}};
  std::vector<ECollisionBox> boxes;
  int32_t id = 1;
  for (const auto& [column, row] : cells) {
    scene.Add(id, AK_OBJECT, centre(column, row));
    boxes.push_back(scene.MakeBox(id, {4.0f, 4.0f, 4.0f}));
    ++id;
  }
  CollisionGrid grid;
  for (ECollisionBox& b : boxes) grid.AddShape(b);
  // Every shape of every cell in the rectangle, once, by serial.
  auto walk = [&](const eng::Vec3& lo, const eng::Vec3& hi) {
    const CollisionGrid::CellRange r = CollisionGrid::GetCellRange(lo, hi);
    std::vector<int32_t> serials;
    for (int32_t row = r.firstRow; row <= r.lastRow; ++row)
      for (int32_t column = r.firstColumn; column <= r.lastColumn; ++column)
        for (int32_t k = 0; k < grid.GetCellCount(column + row * CollisionGrid::kWidth); ++k)
          serials.push_back(grid.GetCellShape(column + row * CollisionGrid::kWidth, k)->GetSerial());
    std::sort(serials.begin(), serials.end());
    serials.erase(std::unique(serials.begin(), serials.end()), serials.end());
    return serials;
  };
  auto collect = [&](const eng::Vec3& lo, const eng::Vec3& hi) {
    std::vector<ECollisionObject*> found;
    grid.CollectInBox(lo, hi, found, 0);
    std::vector<int32_t> serials;
    for (const ECollisionObject* shape : found) serials.push_back(shape->GetSerial());
    return serials;
  };
  struct Query {
    const char* name;
    std::pair<int32_t, int32_t> from, to;  // cells of the rectangle's corners
  };
  const Query queries[] = {
      {"one word's last column", {63, 200}, {63, 200}},
      {"the next word's first column", {64, 200}, {64, 200}},
      {"across the first word edge", {60, 199}, {70, 201}},
      {"across the second word edge", {120, 201}, {130, 201}},
      {"a row of empty words", {130, 250}, {500, 250}},
      {"two neighbours in a word", {300, 300}, {301, 300}},
      {"the last columns", {505, 395}, {512, 405}},
      {"the grid's corners", {0, 0}, {512, 512}},
      {"corners given the other way round", {64, 200}, {63, 200}},
  };
  auto check = [&](const char* stage, size_t expectedSomewhere) {
    size_t total = 0;
    for (const Query& q : queries) {
      const eng::Vec3 lo = centre(q.from.first, q.from.second), hi = centre(q.to.first, q.to.second);
      EXPECT_EQ(collect(lo, hi), walk(lo, hi)) << stage << ": " << q.name;
      total += collect(lo, hi).size();
    }
    EXPECT_EQ(total > 0, expectedSomewhere > 0) << stage;
  };
  check("all entered", boxes.size());
  grid.RemoveShape(boxes[1]);  // column 64 empties
  grid.RemoveShape(boxes[7]);  // the last column empties
  check("two removed", boxes.size() - 2);
  // Column 63's box moves on to column 64 (its cell empties, the other fills).
  scene.Actor(1).position = centre(64, 200);
  boxes[0].SetPose(centre(64, 200), {}, true);
  grid.UpdateShape(boxes[0]);
  EXPECT_EQ(grid.GetCellCount(63 + 200 * CollisionGrid::kWidth), 0);
  EXPECT_EQ(collect(centre(63, 200), centre(63, 200)), std::vector<int32_t>{});
  EXPECT_EQ(collect(centre(64, 200), centre(64, 200)), std::vector<int32_t>{boxes[0].GetSerial()});
  check("one moved", boxes.size() - 2);
  grid.ClearCells();
  check("cleared", 0);
  for (ECollisionBox& b : boxes) grid.AddShape(b);
  check("entered again", boxes.size());
}

// The counter wraps without handing out a stamp a shape still carries.
TEST(CollisionGridCells, QueryCounterWrapClearsTheStamps) {
  RouterScene scene;
  scene.Add(1, AK_OBJECT, {10.0f, 10.0f, 0.0f});
  ECollisionBox box = scene.MakeBox(1, {5.0f, 5.0f, 5.0f});
  CollisionGrid grid;
  grid.AddShape(box);
  ECollisionBox here = QueryBox({10.0f, 10.0f, 0.0f}, {8.0f, 8.0f, 8.0f});
  ECollisionBox elsewhere = QueryBox({5000.0f, 5000.0f, 0.0f}, {8.0f, 8.0f, 8.0f});
  grid.SetQueryCounter(4);
  EXPECT_TRUE(grid.HasCollision(-1, here, 0, true, TC_CAR));  // stamps the box with 5
  grid.SetQueryCounter(INT32_MAX - 1);
  EXPECT_FALSE(grid.HasCollision(-1, elsewhere, 0, true, TC_CAR));
  EXPECT_FALSE(grid.HasCollision(-1, elsewhere, 0, true, TC_CAR));  // wraps
  EXPECT_EQ(grid.GetQueryCounter(), 1);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(grid.HasCollision(-1, elsewhere, 0, true, TC_CAR));
  EXPECT_EQ(grid.GetQueryCounter(), 4);
  EXPECT_TRUE(grid.HasCollision(-1, here, 0, true, TC_CAR));  // stamp 5 again

  // A shape out of the grid at the wrap keeps its stamp until it is entered again.
  grid.RemoveShape(box);
  box.mVisitStamp = 6;
  grid.AddShape(box);
  EXPECT_TRUE(grid.HasCollision(-1, here, 0, true, TC_CAR));
}

// ---------------------------------------------------------------------------------------------
// Filters

// One shape overlapping the query box at the origin, set up by `make`.
struct FilterRow {
  const char* name;
  int32_t flags;
  std::function<void(SceneActor&)> kept;     // a shape the flag keeps
  std::function<void(SceneActor&)> dropped;  // a shape the flag drops
  uint32_t kind;
  bool inFind;     // FindCollisions drops it too
  bool inCollect;  // CollectInBox drops it too
};

TEST(CollisionGridFilters, EachFlagDropsItsShapesAndKeepsOthers) {
  const FilterRow rows[] = {
      {"0x2 units under physics", 0x2, [](SceneActor& a) { a.underPhysics = true, a.person.drowning = true; },
       [](SceneActor& a) { a.underPhysics = true; }, AK_PERSON, true, true},
      {"0x4 barrier tape", 0x4, [](SceneActor&) {}, [](SceneActor& a) { a.object.barrierTape = true; }, AK_OBJECT, true, true},
      {"0x10 startled persons", 0x10, [](SceneActor&) {}, [](SceneActor& a) { a.person.canBeStartled = true; },
       AK_PERSON, true, true},
      {"0x800 bulldozable", 0x800, [](SceneActor& a) { a.object.objectFlags = 0x4; },
       [](SceneActor& a) { a.object.objectFlags = 0x8; }, AK_OBJECT, true, true},
      {"0x10000 carriers", 0x10000, [](SceneActor& a) { a.person.carriedId = 77; },
       [](SceneActor& a) { a.person.carriedId = kQuery; }, AK_PERSON, false, false},
      {"0x100000 followers", 0x100000, [](SceneActor& a) { a.person.leaderId = 77; },
       [](SceneActor& a) { a.person.leaderId = kQuery; }, AK_PERSON, true, false},
      {"always: moving bodies", 0, [](SceneActor&) {}, [](SceneActor& a) { a.moving = true; }, AK_VEHICLE, true, true},
      {"always: linked persons", 0, [](SceneActor&) {}, [](SceneActor& a) { a.person.linked = true; }, AK_PERSON, true, false},
  };
  for (const FilterRow& row : rows) {
    SCOPED_TRACE(row.name);
    for (const bool keep : {true, false}) {
      RouterScene scene;
      const TerrainClass* solid = scene.AddClass("solid", 0.0f);
      scene.Add(kQuery, AK_VEHICLE).column = TC_CAR;
      SceneActor& actor = scene.Add(1, row.kind, {0.0f, 0.0f, 0.0f});
      actor.stageClasses[0] = solid;
      (keep ? row.kept : row.dropped)(actor);
      ECollisionBox shape = scene.MakeBox(1, {5.0f, 5.0f, 5.0f});
      CollisionGrid grid;
      grid.AddShape(shape);
      ECollisionBox query = QueryBox({3.0f, 0.0f, 0.0f}, {4.0f, 4.0f, 4.0f});
      const bool always = row.flags == 0;
      EXPECT_EQ(grid.HasCollision(kQuery, query, row.flags, false, 0), keep) << (keep ? "kept" : "dropped");
      if (!always) {
        EXPECT_TRUE(grid.HasCollision(kQuery, query, 0, false, 0)) << "without the flag";
      }
      CollisionShapeSet found;
      EXPECT_EQ(grid.FindCollisions(kQuery, query, found, row.flags, false, 0), keep || !row.inFind);
      CollisionShapeSet collected;
      grid.CollectInBox({-50.0f, -50.0f, -50.0f}, {50.0f, 50.0f, 50.0f}, collected, row.flags);
      EXPECT_EQ(collected.size(), keep || !row.inCollect ? 1u : 0u) << "CollectInBox";
    }
  }
}

TEST(CollisionGridFilters, OwnShapesWaterJumpPadsAndStaticOnly) {
  RouterScene scene;
  const TerrainClass* solid = scene.AddClass("solid", 0.0f);
  const TerrainClass* water = scene.AddClass("water", 0.0f, {{TC_BOAT, 0.5f}});
  SceneActor& jumper = scene.Add(kQuery, AK_PERSON, {0.0f, 0.0f, 0.0f});
  jumper.column = TC_SQUAD;
  jumper.stageClasses[0] = solid;
  scene.Add(1, AK_OBJECT).stageClasses[0] = solid;
  scene.Actor(1).object.jumpPad = true;
  scene.Add(2, AK_VEHICLE).stageClasses[0] = solid;
  scene.AddArea(3, Square(-20.0f, -20.0f, 20.0f, 20.0f), 50.0f, water);
  ECollisionBox own = scene.MakeBox(kQuery, {5.0f, 5.0f, 5.0f});
  ECollisionBox pad = scene.MakeBox(1, {5.0f, 5.0f, 5.0f});
  ECollisionBox vehicle = scene.MakeBox(2, {5.0f, 5.0f, 5.0f});
  ECollisionVObject area(3);
  CollisionGrid grid;
  grid.AddShape(own);
  grid.AddShape(pad);
  grid.AddShape(vehicle);
  grid.AddShapeExact(area);
  ECollisionBox query = QueryBox({0.0f, 0.0f, 0.0f}, {4.0f, 4.0f, 4.0f});

  // Not jumping: everything but its own box; jumping: the pad goes from FindCollisions only.
  CollisionShapeSet found;
  grid.FindCollisions(kQuery, query, found, 0, false, 0);
  EXPECT_EQ(Serials(found), (std::vector<int32_t>{pad.GetSerial(), vehicle.GetSerial(), area.GetSerial()}));
  scene.Actor(kQuery).person.jumpCounter = 2;
  found.clear();
  grid.FindCollisions(kQuery, query, found, 0x8, false, 0);
  EXPECT_EQ(Serials(found), (std::vector<int32_t>{vehicle.GetSerial()}));
  EXPECT_TRUE(grid.HasCollision(kQuery, query, 0x8, false, 0));

  // CollectInBox: 0x1 keeps static shapes, 0x8 drops the water area.
  CollisionShapeSet collected;
  grid.CollectInBox({-30.0f, -30.0f, -30.0f}, {30.0f, 30.0f, 30.0f}, collected, 0x1);
  EXPECT_EQ(Serials(collected), (std::vector<int32_t>{pad.GetSerial()}));
  collected.clear();
  grid.CollectInBox({-30.0f, -30.0f, -30.0f}, {30.0f, 30.0f, 30.0f}, collected, 0x8);
  EXPECT_EQ(Serials(collected), (std::vector<int32_t>{own.GetSerial(), pad.GetSerial(), vehicle.GetSerial()}));
}

TEST(CollisionGridFilters, TerrainValueDecidesWhatBlocks) {
  struct Case {
    float value;
    bool useColumn;
    int32_t object;
    bool collides;
  } const cases[] = {
      {0.5f, true, -1, false},         {0.0f, true, -1, true},         {-1.0f, true, -1, true},
      {std::nanf(""), true, -1, true}, {0.5f, false, kQuery, false},   {0.0f, false, kQuery, true},
      {0.5f, false, -1, true},  // without an object every value is 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "value " << c.value << " use column " << c.useColumn << " object " << c.object);
    RouterScene scene;
    scene.Add(kQuery, AK_VEHICLE).column = TC_TRUCK;
    scene.Add(1, AK_HOUSE).stageClasses[0] = scene.AddClass("c", 1.0f, {{TC_TRUCK, c.value}});
    ECollisionBox house = scene.MakeBox(1, {5.0f, 5.0f, 5.0f});
    CollisionGrid grid;
    grid.AddShape(house);
    ECollisionBox query = QueryBox({6.0f, 0.0f, 0.0f}, {2.0f, 2.0f, 2.0f});
    EXPECT_EQ(grid.HasCollision(c.object, query, 0, c.useColumn, TC_TRUCK), c.collides);
    CollisionShapeSet found;
    EXPECT_EQ(grid.FindCollisions(c.object, query, found, 0, c.useColumn, TC_TRUCK), c.collides);
    // Apart, nothing collides.
    ECollisionBox apart = QueryBox({20.0f, 0.0f, 0.0f}, {2.0f, 2.0f, 2.0f});
    EXPECT_FALSE(grid.HasCollision(c.object, apart, 0, c.useColumn, TC_TRUCK));
  }
}

TEST(CollisionGridFilters, FlightQuerySeesOnlyAirborneHelicoptersAndNoFlightAreas) {
  RouterScene scene;
  const TerrainClass* free = scene.AddClass("free", 1.0f);
  const TerrainClass* solid = scene.AddClass("solid", 0.0f);
  struct Heli {
    int32_t id;
    int type;
    bool airborne;
  } const helis[] = {{1, 16, true}, {2, 22, true}, {3, 29, true}, {4, 102, true}, {5, 301, true}, {6, 16, false}, {7, 5, true}};
  std::vector<std::unique_ptr<ECollisionBox>> boxes;
  CollisionGrid grid;
  for (const Heli& h : helis) {
    SceneActor& a = scene.Add(h.id, AK_VEHICLE, {static_cast<float>(h.id), 0.0f, 0.0f});
    a.vehicle.vehicleType = h.type;
    a.vehicle.airborne = h.airborne;
    a.stageClasses[0] = free;  // free terrain: a ground query would let it pass
    boxes.push_back(std::make_unique<ECollisionBox>(scene.MakeBox(h.id, {3.0f, 3.0f, 3.0f})));
    grid.AddShape(*boxes.back());
  }
  scene.Add(10, AK_HOUSE).stageClasses[0] = solid;
  boxes.push_back(std::make_unique<ECollisionBox>(scene.MakeBox(10, {3.0f, 3.0f, 3.0f})));
  grid.AddShape(*boxes.back());
  scene.AddArea(11, Square(-30.0f, -30.0f, 30.0f, 30.0f), 60.0f, free);
  scene.Actor(11).name = "NoFlight";
  scene.AddArea(12, Square(-30.0f, -30.0f, 30.0f, 30.0f), 60.0f, solid);
  scene.Actor(12).name = "flight";
  ECollisionVObject noflight(11), other(12);
  grid.AddShapeExact(noflight);
  grid.AddShapeExact(other);

  ECollisionBox query = QueryBox({4.0f, 0.0f, 0.0f}, {10.0f, 10.0f, 10.0f});
  CollisionShapeSet found;
  EXPECT_TRUE(grid.FindCollisions(-1, query, found, 0x20, true, TC_CAR));
  std::vector<int32_t> want;
  for (int i = 0; i < 5; ++i) want.push_back(boxes[static_cast<size_t>(i)]->GetSerial());
  want.push_back(noflight.GetSerial());
  EXPECT_EQ(Serials(found), want);
  CollisionShapeSet collected;
  grid.CollectInBox({-40.0f, -40.0f, -40.0f}, {40.0f, 40.0f, 40.0f}, collected, 0x20);
  EXPECT_EQ(Serials(collected), want);
  // Away from the helicopters only the area counts.
  ECollisionBox away = QueryBox({25.0f, 25.0f, 0.0f}, {2.0f, 2.0f, 2.0f});
  found.clear();
  EXPECT_TRUE(grid.FindCollisions(-1, away, found, 0x20, true, TC_CAR));
  EXPECT_EQ(Serials(found), (std::vector<int32_t>{noflight.GetSerial()}));
}

// ---------------------------------------------------------------------------------------------
// The boat rule

// A boat whose outline has `inside` of its corners in water open to it and the rest on land.
TEST(CollisionGridBoats, BoatCollidesUnlessMoreThanHalfItsOutlineIsInWater) {
  struct Case {
    bool tilted;       // an upright box has 4 outline corners, a tilted one 6
    int inside;        // corners in the water
    bool blocker;      // a blocking box overlaps the boat too
    bool collides;
  } const cases[] = {
      {false, 3, false, false}, {false, 2, false, true}, {false, 4, false, false}, {false, 0, false, true},
      {true, 4, false, false},  {true, 3, false, true},  {true, 6, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "tilted " << c.tilted << " inside " << c.inside << " blocker " << c.blocker);
    RouterScene scene;
    const TerrainClass* water = scene.AddClass("water", 0.0f, {{TC_BOAT, 0.6f}});
    const TerrainClass* solid = scene.AddClass("solid", 0.0f);
    scene.Add(kQuery, AK_VEHICLE).column = TC_BOAT;
    const eng::Mat3 rotation =
        c.tilted ? eng::RotationZ(0.3f) * eng::RotationX(0.5f) * eng::RotationY(0.4f) : eng::RotationZ(0.3f);
    ECollisionBox boat = QueryBox({0.0f, 0.0f, 0.0f}, {20.0f, 8.0f, 5.0f}, rotation);
    boat.RebuildOutline();
    std::vector<float> xs;
    for (const eng::Vec3& p : boat.GetOutline().GetPoints()) xs.push_back(p.x);
    std::sort(xs.begin(), xs.end());
    ASSERT_EQ(xs.size(), c.tilted ? 6u : 4u);
    // Water covers x below a line between the corners: `inside` corners lie in it.
    const float edge = c.inside == 0 ? -100.0f
                                     : (c.inside == static_cast<int>(xs.size()) ? 100.0f
                                                                                  : 0.5f * (xs[c.inside - 1] + xs[c.inside]));
    scene.AddArea(1, Square(-200.0f, -200.0f, edge, 200.0f), 100.0f, water);
    ECollisionVObject area(1);
    CollisionGrid grid;
    grid.AddShapeExact(area);
    scene.Add(2, AK_HOUSE, {0.0f, 0.0f, 0.0f}).stageClasses[0] = solid;
    ECollisionBox block = scene.MakeBox(2, {2.0f, 2.0f, 2.0f});
    if (c.blocker) grid.AddShape(block);
    EXPECT_EQ(grid.HasCollision(kQuery, boat, 0, false, 0), c.collides);
    CollisionShapeSet found;
    EXPECT_EQ(grid.FindCollisions(kQuery, boat, found, 0, false, 0), c.collides);
    // The water area is reported as what the boat collides with when there was too little of it.
    if (c.collides && c.inside > 0 && !c.blocker) {
      EXPECT_EQ(found.count(&area), 1u);
    }
    if (c.blocker) {
      EXPECT_EQ(found.count(&block), 1u);
    }
    if (!c.collides) {
      EXPECT_TRUE(found.empty());
    }
  }
}

TEST(CollisionGridSpeed, WaterMoversGetEightTenthsAndEveryPointIsAnsweredForItself) {
  RouterScene scene;
  const TerrainClass* water = scene.AddClass("water", 0.0f, {{TC_DIVER, 0.3f}, {TC_CIVILIAN, 0.3f}});
  const TerrainClass* slow = scene.AddClass("slow", 0.4f);
  SceneActor& diver = scene.Add(1, AK_PERSON);
  diver.column = TC_DIVER;
  diver.person.diver = true;
  SceneActor& drowning = scene.Add(2, AK_PERSON);
  drowning.column = TC_CIVILIAN;
  drowning.person.roleType = 4;
  scene.Add(3, AK_PERSON).column = TC_CIVILIAN;
  scene.Add(4, AK_VEHICLE).column = TC_CAR;
  // Two areas inside one cell (0..64): water on the left half, slow ground on the right.
  scene.AddArea(10, Square(2.0f, 2.0f, 30.0f, 60.0f), 50.0f, water);
  scene.AddArea(11, Square(34.0f, 2.0f, 62.0f, 60.0f), 50.0f, slow);
  auto waterArea = std::make_unique<ECollisionVObject>(10);
  auto slowArea = std::make_unique<ECollisionVObject>(11);
  CollisionGrid grid;
  grid.AddShapeExact(*waterArea);
  grid.AddShapeExact(*slowArea);
  const eng::Vec3 inWater{10.0f, 10.0f, 0.0f}, onSlow{50.0f, 10.0f, 0.0f}, outside{32.0f, 10.0f, 0.0f};
  EXPECT_FLOAT_EQ(grid.GetSpeedFactor(1, inWater), 0.8f);
  EXPECT_FLOAT_EQ(grid.GetSpeedFactor(2, inWater), 0.8f);
  EXPECT_FLOAT_EQ(grid.GetSpeedFactor(3, inWater), 0.3f);
  EXPECT_FLOAT_EQ(grid.GetSpeedFactor(4, inWater), 0.0f);
  // One cell, three points, three answers for the same object.
  EXPECT_FLOAT_EQ(grid.GetSpeedFactor(3, onSlow), 0.4f);
  EXPECT_FLOAT_EQ(grid.GetSpeedFactor(3, outside), 1.0f);
  EXPECT_FLOAT_EQ(grid.GetSpeedFactor(3, inWater), 0.3f);
  EXPECT_FLOAT_EQ(grid.GetTerrainValue(TC_CIVILIAN, inWater), 0.3f);
  EXPECT_FLOAT_EQ(grid.GetTerrainValue(TC_CAR, onSlow), 0.4f);
  EXPECT_FLOAT_EQ(grid.GetTerrainValue(TC_CAR, outside), 1.0f);
  // Areas that change are seen at once, and a removed area is forgotten.
  grid.RemoveShape(*waterArea);
  waterArea.reset();
  EXPECT_FLOAT_EQ(grid.GetSpeedFactor(3, inWater), 1.0f);
  auto again = std::make_unique<ECollisionVObject>(11);
  grid.AddShapeExact(*again);
  EXPECT_FLOAT_EQ(grid.GetSpeedFactor(3, onSlow), 0.4f);
}

// ---------------------------------------------------------------------------------------------
// Areas in the cells

TEST(CollisionGridAreas, AreasEnterEveryCellTheyTouch) {
  struct Case {
    const char* name;
    std::vector<eng::Vec3> points;
    eng::Vec3 probe;  // a point inside the area a query box sits on
  } const cases[] = {
      {"inside one cell", Square(10.0f, 10.0f, 20.0f, 20.0f), {15.0f, 15.0f, 0.0f}},
      // A thin strip at x 63.9 .. 63.95 crossing rows 256 .. 259: no cell corner inside it, its
      // vertices only in the first and last rows, and left of the 63.8752 the rows' sides were
      // once tested at.
      {"strip by the cell side", Square(63.9f, 10.0f, 63.95f, 250.0f), {63.92f, 100.0f, 0.0f}},
      // Just below zero, where truncation puts points into the column of 0 .. 64.
      {"strip below zero", Square(-0.9f, 10.0f, -0.2f, 250.0f), {-0.5f, 150.0f, 0.0f}},
      {"large", Square(-1000.0f, -1000.0f, 1000.0f, 1000.0f), {500.0f, -700.0f, 0.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RouterScene scene;
    scene.AddArea(1, c.points, 50.0f, scene.AddClass("solid", 0.0f));
    ECollisionVObject area(1);
    for (const bool editor : {false, true}) {
      scene.editorExists = editor;
      CollisionGrid grid;
      grid.AddShapeExact(area);
      ECollisionBox probe = QueryBox(c.probe, {0.01f, 0.01f, 1.0f});
      EXPECT_TRUE(grid.HasCollision(-1, probe, 0, true, TC_CAR)) << "editor " << editor;
      EXPECT_GT(grid.GetCellCount(CollisionGrid::GetCellIndex(c.probe.x, c.probe.y)), 0);
      int cells = 0, rectangle = 0;
      for (int32_t r = area.mCells[1]; r <= area.mCells[3]; ++r)
        for (int32_t col = area.mCells[0]; col <= area.mCells[2]; ++col, ++rectangle)
          cells += grid.GetCellCount(col + r * CollisionGrid::kWidth);
      if (editor) {
        EXPECT_EQ(cells, rectangle);
      }
    }
  }
  // A triangle over a corner of its bounds leaves the far cells of its rectangle out.
  RouterScene scene;
  scene.AddArea(1, {{0.5f, 0.5f, 0.0f}, {600.0f, 0.5f, 0.0f}, {0.5f, 600.0f, 0.0f}}, 50.0f, scene.AddClass("s", 0.0f));
  ECollisionVObject triangle(1);
  CollisionGrid grid;
  grid.AddShapeExact(triangle);
  EXPECT_EQ(grid.GetCellCount(CollisionGrid::GetCellIndex(590.0f, 590.0f)), 0);
  EXPECT_EQ(grid.GetCellCount(CollisionGrid::GetCellIndex(250.0f, 250.0f)), 1);
  EXPECT_EQ(grid.GetCellCount(CollisionGrid::GetCellIndex(280.0f, 300.0f)), 1);  // the hypotenuse crosses it
}

// ---------------------------------------------------------------------------------------------
// Line walks

TEST(CollisionGridSegments, WalkVisitsOneCellPerStepOfTheLongerAxis) {
  struct Case {
    int c0, r0, c1, r1;
    std::vector<std::pair<int, int>> cells;
  } const cases[] = {
      {0, 0, 4, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
      {0, 0, 2, 4, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}}},
      {4, 2, 0, 0, {{4, 2}, {3, 2}, {2, 1}, {1, 1}, {0, 0}}},
      {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      {5, 5, 5, 5, {{5, 5}}},
      {0, 3, 5, 0, {{0, 3}, {1, 2}, {2, 2}, {3, 1}, {4, 1}, {5, 0}}},
      {2, 0, 2, 3, {{2, 0}, {2, 1}, {2, 2}, {2, 3}}},
  };
  for (const Case& c : cases) {
    std::vector<int32_t> got;
    CollisionGrid::WalkCells(c.c0, c.r0, c.c1, c.r1, got);
    std::vector<int32_t> want;
    for (const auto& [col, row] : c.cells) want.push_back(col + row * CollisionGrid::kWidth);
    EXPECT_EQ(got, want) << c.c0 << "," << c.r0 << " -> " << c.c1 << "," << c.r1;
  }
}

TEST(CollisionGridSegments, CollectsTheShapesOfTheWalkedCells) {
  RouterScene scene;
  scene.Add(1, AK_OBJECT, {32.0f, 32.0f, 0.0f});        // cell (256, 256)
  scene.Add(2, AK_VEHICLE, {160.0f, 32.0f, 0.0f});      // cell (258, 256), under physics
  scene.Actor(2).underPhysics = true;
  scene.Add(3, AK_OBJECT, {160.0f, 160.0f, 0.0f});      // off the line
  scene.Add(4, AK_OBJECT, {16384.0f, 32.0f, 0.0f});     // beyond the grid: the border cell
  std::vector<ECollisionBox> boxes;
  for (int32_t id = 1; id <= 4; ++id) boxes.push_back(scene.MakeBox(id, {5.0f, 5.0f, 5.0f}));
  CollisionGrid grid;
  for (ECollisionBox& b : boxes) grid.AddShape(b);
  CollisionShapeSet found;
  grid.CollectAlongSegment({10.0f, 10.0f, 0.0f}, {40000.0f, 10.0f, 0.0f}, found, 0);
  EXPECT_EQ(Serials(found), (std::vector<int32_t>{boxes[0].GetSerial(), boxes[1].GetSerial(), boxes[3].GetSerial()}));
  found.clear();
  grid.CollectAlongSegment({10.0f, 10.0f, 0.0f}, {200.0f, 10.0f, 0.0f}, found, 0x2);
  EXPECT_EQ(Serials(found), (std::vector<int32_t>{boxes[0].GetSerial()}));
}

// ---------------------------------------------------------------------------------------------
// Box merging

struct MergeScene {
  RouterScene scene;
  const TerrainClass* solid = scene.AddClass("solid", 0.0f);
  CollisionShapeTables tables;
  CollisionGrid grid;

  ECollisionBox* AddBox(int32_t id, const eng::Vec3& centre, const eng::Vec3& half, const char* name = "unnamed") {
    SceneActor& a = scene.Add(id, AK_OBJECT, centre);
    a.stageClasses[0] = solid;
    a.name = name;
    auto box = std::make_unique<ECollisionBox>(scene.MakeBox(id, half));
    ECollisionBox* raw = box.get();
    grid.AddShape(*raw);
    tables.bySerial[raw->GetSerial()] = raw;
    tables.byOwner[id].push_back(std::move(box));
    return raw;
  }
};

TEST(CollisionGridMerging, PartnersAreLookedForOneCellLowerOnly) {
  MergeScene m;
  // Three boxes in cells 256, 257 and 259 of row 256 (x 0..64, 64..128, 192..256).
  ECollisionBox* left = m.AddBox(1, {50.0f, 32.0f, 10.0f}, {10.0f, 10.0f, 10.0f});
  ECollisionBox* middle = m.AddBox(2, {70.0f, 32.0f, 10.0f}, {5.0f, 10.0f, 10.0f});
  ECollisionBox* right = m.AddBox(3, {200.0f, 32.0f, 10.0f}, {5.0f, 10.0f, 10.0f});
  ASSERT_EQ(middle->mCells[0], 257);
  ASSERT_EQ(right->mCells[0], 259);
  int32_t cell = -1, position = -1;
  // From the middle box: the left one lies one column lower and is found.
  ASSERT_TRUE(m.grid.FindMergePartner(*middle, cell, position));
  EXPECT_EQ(m.grid.GetCellShape(cell, position), left);
  // From the left box: the middle one lies one column beyond the box's last column and is not.
  EXPECT_FALSE(m.grid.FindMergePartner(*left, cell, position));
  // The right one has nothing in its cell or the one below it.
  EXPECT_FALSE(m.grid.FindMergePartner(*right, cell, position));
}

TEST(CollisionGridMerging, AcceptanceFollowsVolumeGainDistanceAndFootprint) {
  struct Case {
    const char* name;
    eng::Vec3 centreA, halfA, centreB, halfB;
    float ground;
    bool accepted;
  } const cases[] = {
      {"touching, one long box", {10.0f, 32.0f, 10.0f}, {10.0f, 10.0f, 10.0f}, {30.0f, 32.0f, 10.0f}, {10.0f, 10.0f, 10.0f}, 0.0f, true},
      {"too far apart", {0.0f, 32.0f, 10.0f}, {5.0f, 5.0f, 5.0f}, {60.0f, 32.0f, 10.0f}, {5.0f, 5.0f, 5.0f}, 0.0f, false},
      {"too large together", {0.0f, 32.0f, 200.0f}, {300.0f, 300.0f, 200.0f}, {600.0f, 32.0f, 200.0f}, {300.0f, 300.0f, 200.0f}, 0.0f, false},
      // Towers with a gap: 20 % more volume, 1.6e6 more, but only 4,000 more footprint on the ground.
      {"towers on the ground", {0.0f, 32.0f, 200.0f}, {50.0f, 50.0f, 200.0f}, {140.0f, 32.0f, 200.0f}, {50.0f, 50.0f, 200.0f}, 0.0f, true},
      {"towers standing high", {0.0f, 32.0f, 300.0f}, {50.0f, 50.0f, 200.0f}, {140.0f, 32.0f, 300.0f}, {50.0f, 50.0f, 200.0f}, 0.0f, false},
      {"towers over a ground below", {0.0f, 32.0f, 300.0f}, {50.0f, 50.0f, 200.0f}, {140.0f, 32.0f, 300.0f}, {50.0f, 50.0f, 200.0f}, 90.0f, true},
      {"tiny", {0.0f, 32.0f, 0.2f}, {0.2f, 0.2f, 0.2f}, {0.3f, 32.0f, 0.2f}, {0.2f, 0.2f, 0.2f}, 0.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MergeScene m;
    m.scene.groundHeight = c.ground;
    ECollisionBox* a = m.AddBox(1, c.centreA, c.halfA);
    ECollisionBox* b = m.AddBox(2, c.centreB, c.halfB);
    int32_t cell = -1, position = -1;
    // Whichever of the two lies in the higher cells finds the other.
    ECollisionBox* seeker = b->mCells[0] >= a->mCells[0] ? b : a;
    EXPECT_EQ(m.grid.FindMergePartner(*seeker, cell, position), c.accepted);
  }
  // Different terrain values never merge.
  MergeScene m;
  ECollisionBox* a = m.AddBox(1, {10.0f, 32.0f, 10.0f}, {10.0f, 10.0f, 10.0f});
  ECollisionBox* b = m.AddBox(2, {30.0f, 32.0f, 10.0f}, {10.0f, 10.0f, 10.0f});
  b->SetColumn(TC_CAR, 0.5f);
  int32_t cell = -1, position = -1;
  EXPECT_FALSE(m.grid.FindMergePartner(*b, cell, position));
  EXPECT_FALSE(m.grid.FindMergePartner(*a, cell, position));
}

TEST(CollisionGridMerging, MergeBoxesJoinsRowsAndRewritesTheTables) {
  MergeScene m;
  // A row of four touching boxes of one object, a named neighbour that never merges, and an
  // unnamed object far away.
  for (int i = 0; i < 4; ++i) m.AddBox(1 + i, {10.0f + 20.0f * static_cast<float>(i), 32.0f, 10.0f}, {10.0f, 10.0f, 10.0f});
  ECollisionBox* named = m.AddBox(10, {90.0f, 32.0f, 10.0f}, {10.0f, 10.0f, 10.0f}, "Fence");
  ECollisionBox* lonely = m.AddBox(11, {3000.0f, 32.0f, 10.0f}, {10.0f, 10.0f, 10.0f});
  m.grid.MergeBoxes(m.tables);
  ASSERT_EQ(m.tables.bySerial.size(), 3u);
  EXPECT_EQ(m.tables.bySerial.count(named->GetSerial()), 1u);
  EXPECT_EQ(m.tables.bySerial.count(lonely->GetSerial()), 1u);
  ECollisionBox* merged = nullptr;
  for (const auto& [serial, shape] : m.tables.bySerial)
    if (shape != named && shape != lonely) merged = shape->AsBox();
  ASSERT_NE(merged, nullptr);
  EXPECT_NEAR(merged->GetBox().GetExtents().x, 40.0f, 1e-3f);
  EXPECT_NEAR(merged->GetBox().GetCentre().x, 40.0f, 1e-3f);
  // One owner keeps the merged box; the others left the table.
  ASSERT_EQ(m.tables.byOwner.size(), 3u);
  int listed = 0;
  for (const auto& [owner, list] : m.tables.byOwner) {
    ASSERT_EQ(list.size(), 1u);
    listed += list.front().get() == merged ? 1 : 0;
  }
  EXPECT_EQ(listed, 1);
  // The cells hold the merged box where the four were, after what was there before.
  const int32_t cell = CollisionGrid::GetCellIndex(40.0f, 32.0f);
  ASSERT_EQ(m.grid.GetCellCount(cell), 1);
  EXPECT_EQ(m.grid.GetCellShape(cell, 0), merged);
  const int32_t next = CollisionGrid::GetCellIndex(85.0f, 32.0f);
  ASSERT_EQ(m.grid.GetCellCount(next), 2);
  EXPECT_EQ(m.grid.GetCellShape(next, 0), named);
  EXPECT_EQ(m.grid.GetCellShape(next, 1), merged);
  ECollisionBox query = QueryBox({5.0f, 32.0f, 10.0f}, {1.0f, 1.0f, 1.0f});
  EXPECT_TRUE(m.grid.HasCollision(-1, query, 0, true, TC_CAR));
}

// ---------------------------------------------------------------------------------------------
// Oracle: every answer agrees with a scan of all shapes

TEST(CollisionGridOracle, SeededScenesAgreeWithAScanOfEveryShape) {
  for (const uint32_t seed : {1u, 2u}) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    RouterScene scene;
    routertest::GridScene shapes = routertest::BuildSeededGridScene(scene, seed, 5000, 50, 4000.0f, 0.0f);
    CollisionGrid grid, areas;
    std::vector<ECollisionObject*> areaShapes;
    for (ECollisionObject* s : shapes.All()) {
      if (s->GetKind() == ECollisionObject::kArea) {
        grid.AddShapeExact(*s);
        areas.AddShapeExact(*s);
        areaShapes.push_back(s);
      } else {
        grid.AddShape(*s);
      }
    }
    // The scans test each shape's bounds before asking the world about its owner (the answers
    // are the same; the world's answers for the thousands of shapes far from a query were most
    // of the test's time).
    const routertest::GridOracle oracle(shapes.All(), true);
    const routertest::GridOracle areaOracle(areaShapes, true);
    std::mt19937 random(seed * 7919u);
    std::uniform_real_distribution<float> place(-4300.0f, 4300.0f), size(5.0f, 300.0f), turn(0.0f, 6.2831853f);
    const int32_t objects[] = {-1, routertest::kQueryCar, routertest::kQueryBoat, routertest::kQueryJumper,
                               routertest::kQueryHelicopter};
    const int32_t flagSets[] = {0, 0x2, 0x4, 0x8, 0x10, 0x20, 0x800, 0x10000, 0x100000, 0x2 | 0x8 | 0x10 | 0x800};
    int collisions = 0, boatQueries = 0, areaHits = 0;
    for (int i = 0; i < 400; ++i) {
      eng::Mat3 rotation = eng::RotationZ(turn(random));
      if (i % 5 == 0) rotation = rotation * eng::RotationX(0.4f);
      ECollisionBox box = QueryBox({place(random), place(random), size(random) * 0.5f}, {size(random), size(random), size(random) * 0.3f},
                                   rotation);
      const int32_t object = objects[i % 5];
      const int32_t flags = flagSets[(i / 5) % 10];
      const bool useColumn = i % 3 == 0;
      const int32_t column = static_cast<int32_t>(random() % 19);
      SCOPED_TRACE(testing::Message() << "query " << i << " object " << object << " flags " << flags);
      const routertest::OracleCollision want = oracle.Collide(object, box, flags, useColumn, column, true);
      const bool wantHas = oracle.HasCollision(object, box, flags, useColumn, column);
      ASSERT_EQ(grid.HasCollision(object, box, flags, useColumn, column), wantHas);
      CollisionShapeSet found;
      const bool grew = grid.FindCollisions(object, box, found, flags, useColumn, column);
      ASSERT_EQ(grew, !want.overlapping.empty() || want.BoatCollides());
      CollisionShapeSet extra;
      for (ECollisionObject* s : found)
        if (want.overlapping.count(s) == 0) extra.insert(s);
      for (ECollisionObject* s : want.overlapping) ASSERT_EQ(found.count(s), 1u) << "missed serial " << s->GetSerial();
      if (want.BoatCollides() && !want.markingAreas.empty()) {
        // The last area that marked a corner (in the cells' order) is one of those that hold one.
        ASSERT_LE(extra.size(), 1u);
        for (ECollisionObject* s : extra)
          EXPECT_NE(std::find(want.markingAreas.begin(), want.markingAreas.end(), s), want.markingAreas.end());
      } else {
        ASSERT_TRUE(extra.empty());
      }
      collisions += wantHas ? 1 : 0;
      boatQueries += want.boatRule ? 1 : 0;
      for (ECollisionObject* s : want.overlapping) areaHits += s->GetKind() == ECollisionObject::kArea ? 1 : 0;

      // Boxes, segments and points around the same place.
      const eng::Vec3 c = box.GetBox().GetCentre();
      const float r = size(random);
      CollisionShapeSet inBox, inBoxWant;
      const int32_t collectFlags = (i % 7 == 0 ? 0x1 : 0) | flags;
      grid.CollectInBox({c.x - r, c.y - r, -100.0f}, {c.x + r, c.y + r, 100.0f}, inBox, collectFlags);
      oracle.CollectInBox({c.x - r, c.y - r, -100.0f}, {c.x + r, c.y + r, 100.0f}, inBoxWant, collectFlags);
      ASSERT_EQ(Serials(inBox), Serials(inBoxWant)) << "CollectInBox";
      // The vector form holds the set's shapes in the set's order, whatever it held before.
      std::vector<ECollisionObject*> inVector(3, nullptr);
      grid.CollectInBox({c.x - r, c.y - r, -100.0f}, {c.x + r, c.y + r, 100.0f}, inVector, collectFlags);
      ASSERT_EQ(inVector, std::vector<ECollisionObject*>(inBox.begin(), inBox.end())) << "CollectInBox into a vector";
      const eng::Vec3 end{c.x + place(random) * 0.3f, c.y + place(random) * 0.3f, 0.0f};
      CollisionShapeSet along, alongWant;
      grid.CollectAlongSegment(c, end, along, flags & 0x2);
      std::vector<int32_t> cells;
      CollisionGrid::WalkCells(CollisionGrid::GetColumn(c.x), CollisionGrid::GetRow(c.y), CollisionGrid::GetColumn(end.x),
                               CollisionGrid::GetRow(end.y), cells);
      oracle.CollectInCellsNearby(cells, alongWant, flags & 0x2);
      ASSERT_EQ(Serials(along), Serials(alongWant)) << "CollectAlongSegment";
      const eng::Vec3 point{c.x, c.y, 0.0f};
      ASSERT_EQ(areas.GetSpeedFactor(object, point), areaOracle.GetSpeedFactor(object, point));
      ASSERT_EQ(areas.GetTerrainValue(column, point), areaOracle.GetTerrainValue(column, point));
    }
    // The scenes exercise what they are meant to.
    EXPECT_GT(collisions, 100);
    EXPECT_GT(boatQueries, 50);
    EXPECT_GT(areaHits, 10);
  }
}

}  // namespace
