// The editing operations of Polygon and the undo steps they hand to the editor.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game/objects/actor.h"
#include "game/scene/scene_grid.h"
#include "tests/game/geometry/geometry_test_support.h"

namespace {

using geomtest::Fill;
using geomtest::Points;
using geomtest::ScopedEditor;
using geomtest::Square10;

// Turned into a std::string so that the expectations compare characters and not pointers.
std::string StepName(const UndoStep& step) { return step.GetName().GetText(); }

// With n points, at least two, a closed polygon has n edges and ends with 2n points; an open one
// has n - 1 edges and ends with 2n - 1. Below two points nothing happens and no change is counted.
TEST(PolygonEdit, SubdivisionCounts) {
  struct Case {
    int points;
    bool closed;
    int after;
  } cases[] = {{3, false, 5}, {3, true, 6}, {2, true, 4}, {2, false, 3}, {1, true, 1}, {0, true, 0}};
  const std::vector<eng::Vec3> all = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.points << (c.closed ? " closed" : " open"));
    Polygon polygon;
    Fill(polygon, std::vector<eng::Vec3>(all.begin(), all.begin() + c.points), c.closed);
    const int before = polygon.mChangeCount;
    polygon.Subdivide(false);
    EXPECT_EQ(polygon.GetPointCount(), c.after);
    // The whole subdivision counts as one change, however many points it inserts.
    EXPECT_EQ(polygon.mChangeCount, before + (c.points >= 2 ? 1 : 0));
  }
  // New points sit at the middles, after the start of their edge, with fresh identifiers.
  Polygon polygon;
  Fill(polygon, {{0, 0, 0}, {10, 0, 4}}, true);
  polygon.Subdivide(false);
  // The closing edge's middle goes to the end of the list, after the start of that edge.
  EXPECT_EQ(Points(polygon), (std::vector<eng::Vec3>{{0, 0, 0}, {5, 0, 2}, {10, 0, 4}, {5, 0, 2}}));
  // Fill gave out 0 and 1, so the two new points take 2 and 3 in list order.
  EXPECT_EQ(polygon.GetPoint(1)->mPointID, 2);
  EXPECT_EQ(polygon.GetPoint(3)->mPointID, 3);
}

TEST(PolygonEdit, SmoothedSubdivisionBulgesOut) {
  for (bool counterClockwise : {true, false}) {
    SCOPED_TRACE(counterClockwise);
    std::vector<eng::Vec3> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    // The same square in the other direction: the outside is now on the other hand of each edge,
    // and the bulge must still point outward.
    if (!counterClockwise) square = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};
    Polygon polygon;
    Fill(polygon, square);
    polygon.Subdivide(true);
    ASSERT_EQ(polygon.GetPointCount(), 8);
    // After the subdivision the even positions hold the old corners and the odd ones the new
    // points.
    for (int i = 1; i < 8; i += 2) {
      const eng::Vec3 m = polygon.GetPoint(i)->Position();
      // 0.25 outside the middle of its side.
      const float out = std::max(std::max(-m.x, m.x - 1.0f), std::max(-m.y, m.y - 1.0f));
      // The largest overshoot past the four sides. For (0.5, -0.25) the candidates are -0.5, -0.5,
      // 0.25 and -1.25, so the result is 0.25.
      EXPECT_NEAR(out, 0.25f, 1e-5f) << i;
      // One coordinate must stay at 0.5: the point moves straight out from its side, not along it.
      EXPECT_NEAR(std::min(std::fabs(m.x - 0.5f), std::fabs(m.y - 0.5f)), 0.0f, 1e-5f) << i;
    }
  }
  // Next to an edge of no length the turn is left out instead of dividing by zero.
  Polygon repeated;
  // The first edge runs from a point to an identical one, so it has no direction from which a turn
  // could be taken.
  Fill(repeated, {{0, 0, 0}, {0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
  repeated.Subdivide(true);
  for (const eng::Vec3& p : Points(repeated)) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
  EXPECT_EQ(repeated.GetPoint(1)->Position(), eng::Vec3{});  // both turns left out
}

// The limit is √30, about 5.48 units from the line: the middle point 5 units off is dropped, the
// one 6 units off is kept. Three points on one line shrink to the first when closed, and to both
// ends when open.
TEST(PolygonEdit, OptimizeDropsNearlyCollinearPoints) {
  struct Case {
    std::vector<eng::Vec3> points;
    bool closed;
    std::vector<eng::Vec3> kept;
  } cases[] = {
      {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, true, {{0, 0, 0}}},
      {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, false, {{0, 0, 0}, {2, 0, 0}}},
      // 5 units off the line stays out of the √30 band; 6 units does not.
      {{{0, 0, 0}, {50, 5, 0}, {100, 0, 0}, {100, 100, 0}}, true, {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}}},
      {{{0, 0, 0}, {50, 6, 0}, {100, 0, 0}, {100, 100, 0}}, true,
       {{0, 0, 0}, {50, 6, 0}, {100, 0, 0}, {100, 100, 0}}},
      // An open line keeps its last point.
      {{{0, 0, 0}, {100, 0, 0}, {200, 0, 0}, {201, 0, 0}}, false, {{0, 0, 0}, {201, 0, 0}}},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    Polygon polygon;
    Fill(polygon, cases[i].points, cases[i].closed);
    polygon.Optimize();
    EXPECT_EQ(Points(polygon), cases[i].kept);
  }
  Polygon two;
  Fill(two, {{0, 0, 0}, {1, 0, 0}});
  // Two points leave nothing to drop, so the polygon returns untouched and not even the change
  // count moves.
  const int before = two.mChangeCount;
  two.Optimize();
  EXPECT_EQ(two.GetPointCount(), 2);
  EXPECT_EQ(two.mChangeCount, before);
}

TEST(PolygonEdit, RemoveMoveRotateAndMovePoint) {
  Polygon polygon;
  Fill(polygon, Square10());
  // Exactly 20 units from the nearest point removes nothing; a little nearer removes it.
  polygon.RemoveNearestPoint(10, 30, 0);
  EXPECT_EQ(polygon.GetPointCount(), 4);
  polygon.RemoveNearestPoint(10, 29.9f, 0);
  EXPECT_EQ(polygon.GetPointCount(), 3);
  EXPECT_EQ(polygon.mBoundsMax.y, 10.0f);  // the box stays
  PolygonPoint stranger;
  // A point that is not in the list removes nothing, yet the call still counts as a change. Code
  // that watches the count can therefore see a change without a difference in the points.
  int before = polygon.mChangeCount;
  polygon.RemovePoint(&stranger);
  EXPECT_EQ(polygon.GetPointCount(), 3);
  EXPECT_EQ(polygon.mChangeCount, before + 1);
  polygon.RemovePoint(polygon.GetPoint(0));
  EXPECT_EQ(polygon.GetPointCount(), 2);

  polygon.Move({1, 2, 3});
  // Left after the removals are (10, 0, 0) and (0, 10, 0); the first becomes (11, 2, 3).
  EXPECT_EQ(polygon.GetPoint(0)->Position(), (eng::Vec3{11, 2, 3}));
  EXPECT_EQ(polygon.mBoundsMin.z, 3.0f);
  // The vector is an offset and not a target: the height goes from 3 to 13.
  polygon.MovePoint(polygon.GetPoint(1), {0, 0, 10});
  EXPECT_EQ(polygon.mBoundsMax.z, 13.0f);
  EXPECT_EQ(polygon.mBoundsMin.x, 1.0f);  // recomputed from the points
  before = polygon.mChangeCount;
  // A null point is ignored before the count is touched, unlike the unknown point given to
  // RemovePoint above.
  polygon.MovePoint(nullptr, {1, 1, 1});
  EXPECT_EQ(polygon.mChangeCount, before);

  Polygon pair;
  Fill(pair, {{1, 0, 5}, {-1, 0, 5}});
  pair.Rotate(90.0f);
  // The pair is centred on the z axis, so a quarter turn counter-clockwise takes (1, 0) to (0, 1),
  // and the height keeps its 5.
  EXPECT_NEAR(pair.GetPoint(0)->x, 0.0f, 1e-6f);
  EXPECT_NEAR(pair.GetPoint(0)->y, 1.0f, 1e-6f);
  EXPECT_NEAR(pair.GetPoint(1)->y, -1.0f, 1e-6f);
  EXPECT_EQ(pair.GetPoint(1)->z, 5.0f);
  EXPECT_NEAR(pair.mBoundsMax.y, 1.0f, 1e-6f);
}

// A world whose geometry is a floor at z = 100 for x < 50 and nothing elsewhere.
class HalfFloorWorld : public SceneWorld {
 public:
  bool TraceLine(const eng::Vec3& start, const eng::Vec3& end, eng::Vec3& hit) override {
    // Recorded before the test for a miss, so a trace that finds nothing is counted as well.
    ++traces;
    lastStart = start;
    lastEnd = end;
    // A miss leaves the hit point unwritten; the caller has to go by the return value.
    if (start.x >= 50.0f) return false;
    hit = {start.x, start.y, 100.0f};
    return true;
  }
  int traces = 0;
  eng::Vec3 lastStart, lastEnd;
};

TEST(PolygonEdit, FloorByTraceAndByGroundHeight) {
  HalfFloorWorld world;
  SetSceneWorld(&world);
  Polygon polygon;
  Fill(polygon, {{0, 0, 7}, {60, 0, 8}});
  const int before = polygon.mChangeCount;
  polygon.ToFloorByTrace(1.0f);
  // The world is a local object, so the global pointer is cleared as soon as the call is done and
  // cannot outlive it.
  SetSceneWorld(nullptr);
  EXPECT_EQ(world.traces, 2);
  // The trace runs 32000 units up and down from the point's own height: 8 gives 32008 and -31992.
  EXPECT_EQ(world.lastStart, (eng::Vec3{60, 0, 32008}));
  EXPECT_EQ(world.lastEnd, (eng::Vec3{60, 0, -31992}));
  // The floor at 100 plus the clearance of 1 passed to the call.
  EXPECT_EQ(polygon.GetPoint(0)->z, 101.0f);
  EXPECT_EQ(polygon.GetPoint(1)->z, 8.0f);  // the trace missed
  EXPECT_EQ(polygon.mBoundsMax.z, 101.0f);
  EXPECT_EQ(polygon.mChangeCount, before + 1);

  // The scene grid's ground: flat terrain at its default height.
  SceneGrid grid;
  Actor::SetSceneGrid(&grid);
  // Terrain here is flat, so one sample gives the expected height for both points.
  const float ground = grid.GetGroundHeight(eng::Vec3{0, 0, 32000});
  polygon.ToFloor(2.0f);
  Actor::SetSceneGrid(nullptr);
  EXPECT_EQ(polygon.GetPoint(0)->z, ground + 2.0f);
  EXPECT_EQ(polygon.GetPoint(1)->z, ground + 2.0f);
  // The minimum of 7 dates from the first filling. Both floor operations extend the box and do not
  // shrink it, so it survives though the points have moved.
  EXPECT_EQ(polygon.mBoundsMin.z, std::min(7.0f, ground + 2.0f));  // grown in z only
}

TEST(PolygonEdit, FlattenTakesTheCentreHeight) {
  Polygon polygon;
  Fill(polygon, {{0, 0, 0}, {10, 0, 10}, {10, 10, 20}});
  polygon.Flatten();
  for (const eng::Vec3& p : Points(polygon)) EXPECT_EQ(p.z, 10.0f);
  // Unlike the floor operations, Flatten narrows the box in z: 0 to 20 becomes 10 to 10.
  EXPECT_EQ(polygon.mBoundsMin.z, 10.0f);
  EXPECT_EQ(polygon.mBoundsMax.z, 10.0f);
  Polygon empty;
  ScopedEditor editor;
  const int before = empty.mChangeCount;
  empty.Flatten();
  EXPECT_EQ(empty.mChangeCount, before + 1);
  // A fresh polygon's box is inverted, with ±1e30 as corners; flattening sets its heights to the
  // centre of no points, which is zero. The call also counts and records a step although there is
  // no point to move.
  EXPECT_EQ(empty.mBoundsMin.z, 0.0f);
  EXPECT_EQ(empty.mBoundsMax.z, 0.0f);
  ASSERT_EQ(editor.editor.steps.size(), 1u);
  EXPECT_EQ(StepName(*editor.editor.steps[0]), "Edit Polygon: Flatten");
}

TEST(PolygonUndo, EveryOperationRecordsItsStep) {
  struct Case {
    const char* name;
    void (*run)(Polygon&);
  } cases[] = {
      {"Edit Polygon: Add point", [](Polygon& p) { p.AddPoint(1, 1, 1, false); }},
      {"Edit Polygon: Insert point", [](Polygon& p) { p.InsertPoint(5, -1, 0); }},
      {"Edit Polygon: Insert point", [](Polygon& p) { p.InsertPointAfter(p.GetPoint(0), 1, 1, 1); }},
      {"Edit Polygon: Remove point", [](Polygon& p) { p.RemovePoint(p.GetPoint(1)); }},
      {"Edit Polygon: Remove point", [](Polygon& p) { p.RemoveNearestPoint(0, 0, 0); }},
      {"Edit Polygon: Move", [](Polygon& p) { p.Move({1, 0, 0}); }},
      {"Edit Polygon: Rotate", [](Polygon& p) { p.Rotate(30); }},
      {"Edit Polygon: Move point", [](Polygon& p) { p.MovePoint(p.GetPoint(2), {0, 1, 0}); }},
      {"Edit Polygon: Subdivide", [](Polygon& p) { p.Subdivide(true); }},
      {"Edit Polygon: Optimize", [](Polygon& p) { p.Optimize(); }},
      {"Edit Polygon: To Floor", [](Polygon& p) { p.ToFloor(1); }},
      {"Edit Polygon: To Floor", [](Polygon& p) { p.ToFloorByTrace(1); }},
      {"Edit Polygon: Flatten", [](Polygon& p) { p.Flatten(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Polygon polygon;
    Fill(polygon, Square10());
    // Installed after Fill, because adding a point records a step too and would spoil the count of
    // one.
    ScopedEditor editor;
    c.run(polygon);
    ASSERT_EQ(editor.editor.steps.size(), 1u);
    EXPECT_EQ(StepName(*editor.editor.steps[0]), c.name);
    EXPECT_TRUE(editor.editor.clearRedoFlags[0]);
    // The size stands for the four points from before the operation. It is the same for all rows,
    // though adding leaves five points and subdividing eight.
    EXPECT_EQ(editor.editor.steps[0]->GetSize(), 20 * 4 + 96);
  }
  // Operations whose precondition fails record nothing.
  Polygon polygon;
  // Two points are too few for Optimize, and one is too few for Subdivide. The other calls fail on
  // an unknown point, a null point, or a distance beyond the 20 unit reach.
  Fill(polygon, {{0, 0, 0}, {1, 0, 0}});
  Polygon one;
  Fill(one, {{0, 0, 0}});
  PolygonPoint stranger;
  ScopedEditor editor;
  polygon.InsertPointAfter(&stranger, 1, 1, 1);
  polygon.RemovePoint(&stranger);
  polygon.RemoveNearestPoint(100, 100, 100);
  polygon.MovePoint(nullptr, {1, 1, 1});
  polygon.Optimize();
  one.Subdivide(false);
  // Nor do polygons with recording off, nor Clear and CopyFrom.
  polygon.mRecordUndo = false;
  // Move would record a step here; the polygon's own switch suppresses it even with an editor
  // installed.
  polygon.Move({1, 1, 1});
  polygon.mRecordUndo = true;
  polygon.Clear();
  polygon.CopyFrom(one);
  EXPECT_TRUE(editor.editor.steps.empty());
}

TEST(PolygonUndo, NothingIsRecordedWithoutAnEditor) {
  Polygon polygon;
  Fill(polygon, Square10());
  polygon.Rotate(45);
  polygon.Subdivide(false);
  EXPECT_EQ(polygon.GetPointCount(), 8);  // every other effect is the same
  PolygonUndoStep step(polygon, "Rotate");
  EXPECT_EQ(StepName(step), "Edit Polygon: Rotate");
  // Without an operation name the colon is dropped too.
  PolygonUndoStep plain(polygon, nullptr);
  EXPECT_EQ(StepName(plain), "Edit Polygon");
}

// A step trades its copy with the polygon: Undo brings back the old points and leaves the moved
// ones in the step for Redo. The closed flag and colour are not part of the trade.
TEST(PolygonUndo, UndoAndRedoSwapPointsAndBoxOnly) {
  Polygon polygon;
  Fill(polygon, Square10());
  ScopedEditor editor;
  polygon.Move({100, 0, 0});
  ASSERT_EQ(editor.editor.steps.size(), 1u);
  // The reference stays good when the history grows, since the vector moves its pointers and not
  // the steps themselves.
  UndoStep& step = *editor.editor.steps[0];
  const std::vector<eng::Vec3> moved = Points(polygon);
  // Changed after the step was made: they stay as they are now.
  polygon.mClosed = false;
  polygon.mColor = {1, 2, 3, 4};
  const int before = polygon.mChangeCount;
  ASSERT_TRUE(step.Undo());
  EXPECT_EQ(Points(polygon), Square10());
  EXPECT_EQ(polygon.mBoundsMin.x, 0.0f);
  EXPECT_FALSE(polygon.mClosed);
  EXPECT_EQ(polygon.mColor.r, 1);
  // Each swap raises the change count by two, the same amount as CopyFrom.
  EXPECT_EQ(polygon.mChangeCount, before + 2);
  ASSERT_TRUE(step.Redo());
  EXPECT_EQ(Points(polygon), moved);
  EXPECT_EQ(polygon.mBoundsMin.x, 100.0f);
  EXPECT_EQ(polygon.mChangeCount, before + 4);
  // The step's size follows the copy it holds.
  polygon.AddPoint(0, 0, 0, false);
  // Just Move and AddPoint are in the history: undoing and redoing did not record steps of their
  // own. The new step holds the four points from before the addition.
  ASSERT_EQ(editor.editor.steps.size(), 2u);
  EXPECT_EQ(editor.editor.steps[1]->GetSize(), 20 * 4 + 96);
}

TEST(PolygonUndo, AStepOfADestroyedPolygonIsHarmless) {
  // The inner scope destroys the polygon while the editor and its steps live on, the situation an
  // undo history has to survive.
  ScopedEditor editor;
  {
    Polygon polygon;
    Fill(polygon, Square10());
    polygon.Rotate(10);
    polygon.Flatten();
  }
  ASSERT_EQ(editor.editor.steps.size(), 6u);  // four points added, then the two operations
  for (auto& step : editor.editor.steps) {
    auto* polygonStep = dynamic_cast<PolygonUndoStep*>(step.get());
    ASSERT_NE(polygonStep, nullptr);
    // The step learns that its polygon is gone and answers null, so Undo and Redo can refuse
    // instead of writing to a dead object.
    EXPECT_EQ(polygonStep->GetPolygon(), nullptr);
    EXPECT_FALSE(step->Undo());
    EXPECT_FALSE(step->Redo());
    // Holds for the first step as well, which was made before the polygon had any point.
    EXPECT_GT(step->GetSize(), 0);
  }
  // Destroys the steps explicitly while the editor is installed; this too must work without the
  // polygon.
  editor.editor.steps.clear();
}

}  // namespace
