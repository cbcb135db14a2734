// Scene grid cells: registration by kind, the rectangle rule at the edges, the remove protocol,
// the scan order and de-duplication of the collecting queries, and the query stamp.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "grid_test_support.h"

namespace {

using gridtest::Corner;
using gridtest::Square;
using gridtest::TestActor;

class GridCells : public ::testing::Test {
 protected:
  // An actor covering cells (i0, j0) .. (i1, j1), kept inside by half a unit.
  TestActor& Add(uint32_t kind, int i0, int j0, int i1, int j1) {
    actors_.push_back(std::make_unique<TestActor>(kind, eng::Vec3{Corner(i0) + 0.5f, Corner(j0) + 0.5f, 0.0f},
                                                  eng::Vec3{Corner(i1 + 1) - 0.5f, Corner(j1 + 1) - 0.5f, 10.0f}));
    grid_.AddObject(actors_.back().get());
    return *actors_.back();
  }
  std::vector<Actor*> Results() const { return grid_.GetResults(); }

  SceneGrid grid_;
  std::vector<std::unique_ptr<TestActor>> actors_;
};

TEST_F(GridCells, QueriesFollowScanOrderAndReturnEachActorOnce) {
  // b spans four cells; a lies in the row above; c shares b's first cell and was added later.
  TestActor& a = Add(AK_PERSON, 100, 101, 100, 101);
  TestActor& b = Add(AK_VEHICLE, 100, 100, 101, 101);
  TestActor& c = Add(AK_PERSON, 100, 100, 100, 100);
  TestActor& decal = Add(AK_DECAL, 101, 100, 101, 100);

  ASSERT_TRUE(grid_.FindObjectsInRect(100, 100, 2, 2, AK_PERSON | AK_VEHICLE));
  // Row 100 first (c at the head of cell (100,100), then b), then row 101 (b already stamped, a).
  EXPECT_EQ(Results(), (std::vector<Actor*>{&c, &b, &a}));
  // The decal did not match and keeps its stamp; the others carry the query's.
  EXPECT_EQ(decal.mGridStamp, 0);
  EXPECT_EQ(b.mGridStamp, grid_.GetQueryStamp());

  // A square query over the same cells, then a second query overwrites the answer.
  ASSERT_TRUE(grid_.FindObjects(Corner(101), Corner(101), 0.0f, 100.0f, AK_VEHICLE));
  EXPECT_EQ(Results(), (std::vector<Actor*>{&b}));
  ASSERT_TRUE(grid_.FindObjects(Corner(101), Corner(101), 0.0f, 100.0f, AK_DECAL));
  EXPECT_EQ(Results(), (std::vector<Actor*>{&decal}));
  // A query that finds nothing leaves an empty list.
  EXPECT_FALSE(grid_.FindObjects(Corner(10), Corner(10), 0.0f, 10.0f, ~0u));
  EXPECT_EQ(grid_.GetResultCount(), 0);
}

TEST_F(GridCells, NearObjectQueryNeverReturnsTheAskingActor) {
  TestActor& self = Add(AK_PERSON, 50, 50, 51, 51);
  TestActor& twin = Add(AK_PERSON, 50, 50, 51, 51);
  ASSERT_TRUE(grid_.FindObjectsNearObject(&self, 10.0f, AK_PERSON));
  EXPECT_EQ(Results(), (std::vector<Actor*>{&twin}));
  EXPECT_TRUE(grid_.AnyObjectNearObject(&self, 0.0f, AK_PERSON));
  EXPECT_FALSE(grid_.AnyObjectNearObject(&self, 0.0f, AK_VEHICLE));
  EXPECT_FALSE(grid_.FindObjectsNearObject(nullptr, 10.0f, AK_PERSON));
  EXPECT_EQ(grid_.GetResultCount(), 0);
}

TEST_F(GridCells, RectangleRuleAtTheEdges) {
  struct Case {
    float minX, maxX;
    int x0, x1;  // -1: not registered
  };
  const Case cases[] = {
      {-20000.0f, -16300.0f, 0, 0},      // overhangs the low edge: column 0 only
      {-16500.0f, -16400.0f, 0, 0},      // a little below -16384 still falls into column 0
      {-20000.0f, -16513.0f, -1, -1},    // wholly below -16512: not registered
      {16384.0f, 17000.0f, -1, -1},      // +16384 is index 256: outside
      {16300.0f, 20000.0f, 255, 255},    // reaches beyond the high edge: clamped to 255
      {-100.0f, 100.0f, 127, 128},
  };
  for (const Case& c : cases) {
    TestActor actor(AK_OBJECT, {c.minX, 0.0f, 0.0f}, {c.maxX, 10.0f, 10.0f});
    grid_.AddObject(&actor);
    EXPECT_EQ(actor.mGridRect[0], c.x0) << c.minX << ".." << c.maxX;
    EXPECT_EQ(actor.mGridRect[2], c.x1) << c.minX << ".." << c.maxX;
    EXPECT_EQ(grid_.ContainsObject(&actor), c.x0 >= 0);
    EXPECT_TRUE(grid_.RemoveObject(&actor, true));
    EXPECT_FALSE(grid_.ContainsObject(&actor));
  }
  // Queries wholly outside answer false; beyond the edge they are clamped.
  TestActor& edge = Add(AK_OBJECT, 255, 0, 255, 0);
  EXPECT_FALSE(grid_.FindObjects(20000.0f, Corner(0), 0.0f, 100.0f, ~0u));
  EXPECT_TRUE(grid_.FindObjects(16400.0f, Corner(0) + 5.0f, 0.0f, 100.0f, ~0u));
  EXPECT_EQ(Results(), (std::vector<Actor*>{&edge}));
  EXPECT_FALSE(grid_.FindObjectsInRect(256, 0, 5, 5, ~0u));
  EXPECT_TRUE(grid_.FindObjectsInRect(250, -3, 100, 5, ~0u));
}

TEST_F(GridCells, RemoveProtocolKeepsRegistrationWithinTheSameCells) {
  TestActor& actor = Add(AK_VEHICLE, 10, 10, 11, 10);
  const std::vector<Actor*> before = grid_.GetCellObjects(10, 10);

  // A move inside the same cells: RemoveObject(false) keeps it and answers false.
  actor.SetBox(actor.GetBoxMin() + eng::Vec3{20.0f, 20.0f, 0.0f}, actor.GetBoxMax() - eng::Vec3{20.0f, 20.0f, 0.0f});
  EXPECT_FALSE(grid_.RemoveObject(&actor, false));
  EXPECT_EQ(grid_.GetCellObjects(10, 10), before);
  EXPECT_EQ(actor.mGridRect[0], 10);

  // A move into a new cell: removed, and the caller registers it again.
  actor.SetBox(actor.GetBoxMin() + eng::Vec3{0.0f, 128.0f, 0.0f}, actor.GetBoxMax() + eng::Vec3{0.0f, 128.0f, 0.0f});
  EXPECT_TRUE(grid_.RemoveObject(&actor, false));
  EXPECT_EQ(actor.mGridRect[0], -1);
  EXPECT_TRUE(grid_.GetCellObjects(10, 10).empty());
  grid_.AddObject(&actor);
  EXPECT_EQ(grid_.GetCellObjects(10, 11), (std::vector<Actor*>{&actor}));
  EXPECT_EQ(grid_.GetCellObjects(11, 11), (std::vector<Actor*>{&actor}));

  // An actor overhanging the edge never compares equal, so it is always re-registered.
  TestActor over(AK_OBJECT, {-16500.0f - 200.0f, 0.0f, 0.0f}, {-16400.0f, 10.0f, 10.0f});
  grid_.AddObject(&over);
  EXPECT_TRUE(grid_.RemoveObject(&over, false));
  // An unregistered actor: nothing to do, true.
  EXPECT_TRUE(grid_.RemoveObject(&over, false));
  EXPECT_TRUE(grid_.RemoveObject(nullptr, true));
}

TEST_F(GridCells, LiquidsAndVirtualObjectsListOnlyCellsWhoseCornerIsInside) {
  // A triangle over a 4 x 4 cell box: only cells whose lower-left corner lies inside list it.
  for (uint32_t kind : {AK_LIQUID, AK_VIRTUAL_OBJECT}) {
    TestActor area(kind, {}, {});
    area.SetPolygon({{Corner(20) - 1.0f, Corner(20) - 1.0f, 0.0f},
                     {Corner(24), Corner(20) - 1.0f, 0.0f},
                     {Corner(20) - 1.0f, Corner(24), 0.0f}});
    grid_.AddObject(&area);
    for (int j = 20; j <= 23; ++j) {
      for (int i = 20; i <= 23; ++i) {
        const bool inside = area.polygon.Contains(Corner(i), Corner(j));
        EXPECT_EQ(grid_.GetCellObjects(i, j).size(), inside ? 1u : 0u) << kind << " cell " << i << "," << j;
      }
    }
    // A point in an outer cell of its box does not find it.
    EXPECT_FALSE(grid_.FindObjects(Corner(23) + 64.0f, Corner(23) + 64.0f, 0.0f, 1.0f, kind));
    EXPECT_TRUE(grid_.FindObjects(Corner(20) + 64.0f, Corner(20) + 64.0f, 0.0f, 1.0f, kind));
    EXPECT_TRUE(grid_.RemoveObject(&area, true));

    // So small that no corner lies inside: listed nowhere.
    TestActor tiny(kind, {}, {});
    tiny.SetPolygon(Square(Corner(30) + 10.0f, Corner(30) + 10.0f, Corner(30) + 50.0f, Corner(30) + 50.0f));
    grid_.AddObject(&tiny);
    EXPECT_FALSE(grid_.ContainsObject(&tiny));
    EXPECT_FALSE(grid_.FindObjects(Corner(30) + 30.0f, Corner(30) + 30.0f, 0.0f, 1.0f, ~0u));
    grid_.RemoveObject(&tiny, true);
  }
}

// A sparsely listed actor (a liquid) among persons in a query of several rows and columns: it
// is found once, in the first cell of the scan that lists it, whether that cell is in the
// query's first row or column or further in; once removed, no cell gives it again.
TEST_F(GridCells, SparseActorsAreFoundOnceAnywhereInTheRectangle) {
  TestActor liquid(AK_LIQUID, {}, {});
  liquid.SetPolygon(Square(Corner(60) - 1.0f, Corner(60) - 1.0f, Corner(63) - 1.0f, Corner(63) - 1.0f));
  grid_.AddObject(&liquid);  // listed in cells 60..62 both ways, its rectangle starts at 59
  TestActor& first = Add(AK_PERSON, 61, 60, 61, 60);
  TestActor& later = Add(AK_PERSON, 60, 62, 61, 62);

  ASSERT_TRUE(grid_.FindObjectsInRect(59, 59, 4, 4, AK_LIQUID | AK_PERSON));
  EXPECT_EQ(Results(), (std::vector<Actor*>{&liquid, &first, &later}));
  // Starting inside the liquid's cells: its first cell is the query's corner.
  ASSERT_TRUE(grid_.FindObjectsInRect(61, 61, 2, 2, AK_LIQUID | AK_PERSON));
  EXPECT_EQ(Results(), (std::vector<Actor*>{&liquid, &later}));
  // A query whose first row and column miss the liquid's cells meets it further in.
  ASSERT_TRUE(grid_.FindObjectsInRect(58, 58, 4, 4, AK_LIQUID));
  EXPECT_EQ(Results(), (std::vector<Actor*>{&liquid}));

  EXPECT_TRUE(grid_.RemoveObject(&liquid, true));
  ASSERT_TRUE(grid_.FindObjectsInRect(58, 58, 6, 6, AK_LIQUID | AK_PERSON));
  EXPECT_EQ(Results(), (std::vector<Actor*>{&first, &later}));
  EXPECT_FALSE(grid_.FindObjectsInRect(58, 58, 6, 6, AK_LIQUID));
  // The persons' own first cells are emptied on removal too.
  EXPECT_TRUE(grid_.RemoveObject(&later, true));
  EXPECT_FALSE(grid_.FindObjectsInRect(59, 61, 4, 4, AK_PERSON));
}

TEST_F(GridCells, SquareTestsStopAtTheFirstMatch) {
  Add(AK_DECAL, 40, 40, 40, 40);
  TestActor& person = Add(AK_PERSON, 42, 40, 42, 40);
  const float x = Corner(40) + 64.0f;
  const float y = Corner(40) + 64.0f;
  EXPECT_FALSE(grid_.HasObjectInSquare(x, y, 0.0f, 10.0f, AK_VEHICLE));
  EXPECT_TRUE(grid_.HasObjectInSquare(x, y, 0.0f, 10.0f, AK_DECAL));
  // Without an excluded actor any actor counts, whatever the mask asks for.
  EXPECT_TRUE(grid_.AnyObjectInSquare(x, y, 0.0f, 10.0f, nullptr, AK_VEHICLE));
  EXPECT_FALSE(grid_.AnyObjectInSquare(x, y, 0.0f, 10.0f, &person, AK_VEHICLE));
  EXPECT_TRUE(grid_.AnyObjectInSquare(x, y, 0.0f, 300.0f, &person, AK_DECAL));
  EXPECT_FALSE(grid_.AnyObjectInSquare(Corner(42) + 64.0f, y, 0.0f, 10.0f, &person, AK_PERSON));
  // None of them touched the stamps.
  EXPECT_EQ(grid_.GetQueryStamp(), 0);
}

// A query passes over cells that list none of its kinds: a kind that leaves a cell, comes back
// or is listed there again after a clear is found again, in a cell's whole list (the query's
// first row) and in its owner list (further rows) alike.
TEST_F(GridCells, KindsLeavingAndComingBackAreFoundAgain) {
  TestActor& crowd = Add(AK_PERSON, 60, 60, 62, 62);
  TestActor& point = Add(AK_WAITING_POINT, 61, 61, 61, 61);
  Add(AK_OBJECT, 61, 61, 61, 61);
  const auto found = [&](int i, int j, uint32_t kinds) {
    return grid_.FindObjectsInRect(i, j, 3, 3, kinds) ? Results() : std::vector<Actor*>{};
  };
  EXPECT_EQ(found(60, 60, AK_WAITING_POINT), (std::vector<Actor*>{&point}));  // an owner list
  EXPECT_EQ(found(61, 61, AK_WAITING_POINT), (std::vector<Actor*>{&point}));  // a whole list

  EXPECT_TRUE(grid_.RemoveObject(&point, true));
  EXPECT_TRUE(found(60, 60, AK_WAITING_POINT).empty());
  EXPECT_TRUE(found(61, 61, AK_WAITING_POINT).empty());
  EXPECT_EQ(found(61, 61, AK_PERSON), (std::vector<Actor*>{&crowd}));
  TestActor& again = Add(AK_WAITING_POINT, 61, 61, 61, 61);
  EXPECT_EQ(found(60, 60, AK_WAITING_POINT), (std::vector<Actor*>{&again}));
  EXPECT_EQ(found(61, 61, AK_WAITING_POINT), (std::vector<Actor*>{&again}));

  // The crowd leaves: its kind is gone from every cell it covered, the others stay.
  EXPECT_TRUE(grid_.RemoveObject(&crowd, true));
  EXPECT_TRUE(found(60, 60, AK_PERSON).empty());
  EXPECT_EQ(found(60, 60, AK_WAITING_POINT | AK_PERSON), (std::vector<Actor*>{&again}));

  grid_.Clear();
  EXPECT_TRUE(found(60, 60, ~0u).empty());
  grid_.AddObject(&crowd);
  EXPECT_EQ(found(61, 61, AK_PERSON), (std::vector<Actor*>{&crowd}));
  EXPECT_TRUE(found(61, 61, AK_WAITING_POINT).empty());
}

// Marks are asked for like kinds: set or taken away, every listed entry of the actor follows (in
// whole lists and owner lists), the cell's other actors keep theirs, and an actor marked while
// not registered carries its marks into the cells it enters.
TEST_F(GridCells, MarksFollowTheActorsEntries) {
  TestActor& fire = Add(AK_FIRE_OBJECT, 70, 70, 72, 72);
  TestActor& neighbour = Add(AK_FIRE_OBJECT, 71, 71, 71, 71);
  const auto found = [&](int i, int j, uint32_t kinds) {
    return grid_.FindObjectsInRect(i, j, 3, 3, kinds) ? Results() : std::vector<Actor*>{};
  };
  EXPECT_TRUE(found(70, 70, kGridHeatTaker).empty());
  grid_.SetMarks(&fire, kGridHeatTaker);
  grid_.SetMarks(&neighbour, kGridHeatTaker);
  EXPECT_EQ(fire.mGridMarks, kGridHeatTaker);
  EXPECT_EQ(found(70, 70, kGridHeatTaker), (std::vector<Actor*>{&fire, &neighbour}));
  EXPECT_EQ(found(71, 71, kGridHeatTaker), (std::vector<Actor*>{&neighbour, &fire}));  // from the middle cell on
  EXPECT_EQ(found(72, 72, kGridHeatTaker), (std::vector<Actor*>{&fire}));  // its last cell only

  grid_.SetMarks(&fire, 0u);
  EXPECT_EQ(found(70, 70, kGridHeatTaker), (std::vector<Actor*>{&neighbour}));
  EXPECT_TRUE(found(72, 72, kGridHeatTaker).empty());
  // The kind is still listed.
  EXPECT_EQ(found(72, 72, AK_FIRE_OBJECT), (std::vector<Actor*>{&fire}));

  // Marked while out of the grid: it enters with the mark.
  EXPECT_TRUE(grid_.RemoveObject(&fire, true));
  grid_.SetMarks(&fire, kGridHeatTaker);
  grid_.AddObject(&fire);
  EXPECT_EQ(found(72, 72, kGridHeatTaker), (std::vector<Actor*>{&fire}));
}

TEST_F(GridCells, ClearEmptiesCellsButLeavesActorsRectangles) {
  TestActor& actor = Add(AK_PERSON, 5, 5, 5, 5);
  grid_.FindObjectsInRect(5, 5, 1, 1, AK_PERSON);
  grid_.Clear();
  EXPECT_FALSE(grid_.ContainsObject(&actor));
  EXPECT_EQ(grid_.GetQueryStamp(), 0);
  EXPECT_EQ(actor.mGridRect[0], 5);
}

}  // namespace
