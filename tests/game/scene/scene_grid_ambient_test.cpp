// The ambient layer (polygons, rectangles, counts) and the visible area (outline, fill, the
// 128-unit threshold, clamping at the map edge, visible objects and visible ambience).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "grid_test_support.h"

namespace {

using gridtest::Corner;
using gridtest::Square;
using gridtest::TestActor;

TEST(GridAmbient, PolygonsOrAndClearTheirBits) {
  SceneGrid grid;
  TestActor first(AK_AMBIENT_POLYGON, {}, {});
  first.SetPolygon(Square(Corner(10) - 1.0f, Corner(10) - 1.0f, Corner(14) - 1.0f, Corner(14) - 1.0f));
  TestActor second(AK_AMBIENT_POLYGON, {}, {});
  second.SetPolygon(Square(Corner(12) - 1.0f, Corner(12) - 1.0f, Corner(16) - 1.0f, Corner(16) - 1.0f));
  grid.AddAmbientPolygon(&first, 1);
  grid.AddAmbientPolygon(&second, 4);
  EXPECT_EQ(grid.GetAmbientBits(11, 11), 1u);
  EXPECT_EQ(grid.GetAmbientBits(13, 13), 5u);
  EXPECT_EQ(grid.GetAmbientBits(15, 15), 4u);
  EXPECT_EQ(grid.GetAmbientBits(14, 10), 0u);  // its corner lies on no polygon
  grid.RemoveAmbientPolygon(&first, 1);
  EXPECT_EQ(grid.GetAmbientBits(13, 13), 4u);
  EXPECT_EQ(grid.GetAmbientBits(11, 11), 0u);
  grid.RemoveAmbientPolygon(&second, 0xFFFFFFFFu);
  EXPECT_EQ(grid.GetAmbientBits(13, 13), 0u);
}

TEST(GridAmbient, RectanglesAreClampedAndCounted) {
  SceneGrid grid;
  grid.SetAmbientBits(-5, -5, 2, 2, 0x3);      // partly outside: clamped
  grid.AssignAmbientBits(250, 250, 300, 300, 0x80000000u);
  grid.SetAmbientBits(256, 0, 300, 10, 0x1);   // wholly outside: nothing
  grid.ClearAmbientBitsInRect(0, 0, 0, 0, 0x1);
  EXPECT_EQ(grid.GetAmbientBits(0, 0), 0x2u);
  EXPECT_EQ(grid.GetAmbientBits(2, 2), 0x3u);
  EXPECT_EQ(grid.GetAmbientBits(255, 255), 0x80000000u);
  EXPECT_EQ(grid.GetAmbientBits(256, 0), 0u);
  EXPECT_EQ(grid.GetAmbientBits(-1, 0), 0u);

  std::vector<int> counts(2);
  ASSERT_TRUE(grid.CountAmbientBitsInRect(0, 0, 2, 2, counts));
  EXPECT_EQ(counts, (std::vector<int>{8, 9}));
  std::vector<int> all(32);
  ASSERT_TRUE(grid.CountAmbientBitsInRect(0, 0, 300, 300, all));
  EXPECT_EQ(all[31], 36);
  EXPECT_FALSE(grid.CountAmbientBitsInRect(-10, -10, -1, -1, counts));
  ASSERT_TRUE(grid.CountAmbientBitsInSquare({Corner(1) + 64.0f, Corner(1) + 64.0f, 0.0f}, 100.0f, counts));
  EXPECT_EQ(counts, (std::vector<int>{8, 9}));
  EXPECT_FALSE(grid.CountAmbientBitsInSquare({30000.0f, 0.0f, 0.0f}, 100.0f, counts));
  grid.ClearAmbientBits();
  EXPECT_EQ(grid.GetAmbientBits(2, 2), 0u);
}

eng::Vec4 P(float x, float y) { return {x, y, 0.0f, 1.0f}; }

class GridVisible : public ::testing::Test {
 protected:
  // The square view [-h, h]^2 around (cx, cy), corners in order around the screen.
  void View(float cx, float cy, float h) {
    grid_.UpdateVisibleArea(P(cx - h, cy - h), P(cx + h, cy - h), P(cx + h, cy + h), P(cx - h, cy + h));
  }
  int CountVisible() const {
    int n = 0;
    for (int j = 0; j <= SceneGrid::kWidth; ++j)
      for (int i = 0; i <= SceneGrid::kWidth; ++i) n += (grid_.GetVertex(i, j).marks & GV_VISIBLE) ? 1 : 0;
    return n;
  }
  bool Visible(int i, int j) const { return (grid_.GetVertex(i, j).marks & GV_VISIBLE) != 0; }

  SceneGrid grid_;
};

TEST_F(GridVisible, StraightDownViewMarksAFilledOutline) {
  View(0.0f, 0.0f, 1000.0f);
  // -1000 lies in vertex column 120 and 1000 in 135; the outline starts one before and ends
  // one after.
  const auto& rect = grid_.GetVisibleRect();
  EXPECT_EQ(rect[0], 119);
  EXPECT_EQ(rect[1], 119);
  EXPECT_EQ(rect[2], 136);
  EXPECT_EQ(rect[3], 136);
  for (int j = 121; j <= 134; ++j)
    for (int i = 121; i <= 134; ++i) ASSERT_TRUE(Visible(i, j)) << i << "," << j;
  EXPECT_FALSE(Visible(110, 128));
  EXPECT_FALSE(Visible(128, 140));
  EXPECT_TRUE(grid_.IsVisible({0.0f, 0.0f, 0.0f}));
  EXPECT_FALSE(grid_.IsVisible({5000.0f, 0.0f, 0.0f}));

  // Less than 128 units at every corner: nothing changes.
  const int before = CountVisible();
  View(60.0f, -60.0f, 1000.0f);  // about 85 units at each corner
  EXPECT_EQ(CountVisible(), before);
  EXPECT_EQ(grid_.GetVisibleRect(), rect);

  // A move of a cell or more replaces the marks.
  View(3000.0f, 0.0f, 1000.0f);
  EXPECT_FALSE(Visible(128, 128));
  EXPECT_TRUE(grid_.IsVisible({3000.0f, 0.0f, 0.0f}));
}

TEST_F(GridVisible, ViewBeyondTheMapEdgeIsClampedToTheInnerVertices) {
  View(0.0f, 0.0f, 20000.0f);
  EXPECT_EQ(grid_.GetVisibleRect(), (std::array<int, 4>{1, 1, 254, 254}));
  EXPECT_TRUE(Visible(1, 1));
  EXPECT_TRUE(Visible(128, 128));
  EXPECT_TRUE(Visible(254, 254));
  EXPECT_FALSE(Visible(0, 0));
  EXPECT_FALSE(Visible(256, 128));
  // A point beyond the grid uses the edge cell.
  EXPECT_FALSE(grid_.IsVisible({-30000.0f, 0.0f, 0.0f}));
  EXPECT_TRUE(grid_.IsVisible({0.0f, 0.0f, 0.0f}));
  // Clear resets the stored corners so that the same view is marked again.
  grid_.Clear();
  EXPECT_EQ(CountVisible(), 0);
  View(0.0f, 0.0f, 20000.0f);
  EXPECT_TRUE(Visible(128, 128));
}

TEST_F(GridVisible, VisibleObjectsAndVisibleAmbience) {
  View(0.0f, 0.0f, 1000.0f);
  auto cellActor = [](uint32_t kind, int i, int j) {
    return std::make_unique<TestActor>(kind, eng::Vec3{Corner(i) + 10.0f, Corner(j) + 10.0f, 0.0f},
                                       eng::Vec3{Corner(i) + 20.0f, Corner(j) + 20.0f, 5.0f});
  };
  std::vector<std::unique_ptr<TestActor>> fires;
  for (int k = 0; k < 3; ++k) {
    fires.push_back(cellActor(AK_FIRE_OBJECT, 125 + k, 125));
    fires.back()->burning = true;
  }
  fires.push_back(cellActor(AK_FIRE_OBJECT, 125, 126));  // not burning
  fires.push_back(cellActor(AK_FIRE_OBJECT, 125, 125));  // a second fire in a counted cell
  fires.back()->burning = true;
  fires.push_back(cellActor(AK_FIRE_OBJECT, 20, 20));    // out of view
  fires.back()->burning = true;
  for (auto& f : fires) grid_.AddObject(f.get());
  grid_.SetAmbientBits(125, 125, 129, 129, 0x1);
  grid_.SetAmbientBits(0, 0, 255, 255, 0x100);

  int counts[32];
  int visible = -1, burning = -1;
  ASSERT_TRUE(grid_.CountVisibleAmbience(counts, 0, visible, burning));
  // Only the vertices of the outline rectangle count.
  const auto& rect = grid_.GetVisibleRect();
  int inRect = 0;
  for (int j = rect[0]; j <= rect[2]; ++j)
    for (int i = rect[1]; i <= rect[3]; ++i) inRect += Visible(i, j) ? 1 : 0;
  EXPECT_EQ(visible, inRect);
  EXPECT_EQ(burning, 3);
  EXPECT_EQ(counts[8], visible);
  EXPECT_EQ(counts[0], 25);  // cells 125..129 squared, all inside the view
  EXPECT_EQ(counts[1], 0);

  ASSERT_TRUE(grid_.FindVisibleObjects(AK_FIRE_OBJECT));
  EXPECT_EQ(grid_.GetResultCount(), 5);
  for (Actor* a : grid_.GetResults()) EXPECT_NE(a, fires.back().get());
  EXPECT_FALSE(grid_.FindVisibleObjects(AK_PERSON));
}

// The visible objects come in scan order (rows, then columns, the newest entry first within a
// cell), each once at its first visible cell: a slanted view (not a rectangle of cells), actors
// over several cells reaching out of the view, cells holding several actors of mixed kinds, and
// empty visible cells between them.
TEST_F(GridVisible, VisibleObjectsComeInScanOrderEachOnce) {
  grid_.UpdateVisibleArea(P(-1500.0f, -900.0f), P(1700.0f, -1100.0f), P(900.0f, 1300.0f), P(-600.0f, 800.0f));
  std::vector<std::unique_ptr<TestActor>> actors;
  const uint32_t kinds[] = {AK_OBJECT, AK_PERSON, AK_FIRE_OBJECT, AK_VEHICLE};
  for (int k = 0; k < 60; ++k) {
    const int i = 112 + (k * 7) % 31;
    const int j = 110 + (k * 11) % 33;
    const int w = k % 5 == 0 ? 3 : (k % 3 == 0 ? 1 : 0);
    actors.push_back(std::make_unique<TestActor>(kinds[k % 4], eng::Vec3{Corner(i) + 5.0f, Corner(j) + 5.0f, 0.0f},
                                                 eng::Vec3{Corner(i + w) + 50.0f, Corner(j + w / 2) + 50.0f, 5.0f}));
    grid_.AddObject(actors.back().get());
  }
  for (const uint32_t asked : {uint32_t{AK_OBJECT | AK_VEHICLE}, uint32_t{AK_PERSON}, ~uint32_t{0}}) {
    std::vector<Actor*> expected;
    for (int j = 0; j < SceneGrid::kWidth; ++j) {
      for (int i = 0; i < SceneGrid::kWidth; ++i) {
        if (!Visible(i, j)) continue;
        for (Actor* actor : grid_.GetCellObjects(i, j)) {
          if ((actor->GetKind() & asked) != 0 && std::find(expected.begin(), expected.end(), actor) == expected.end())
            expected.push_back(actor);
        }
      }
    }
    ASSERT_GT(expected.size(), 5u);
    EXPECT_EQ(grid_.FindVisibleObjects(asked), true);
    EXPECT_EQ(grid_.GetResults(), expected) << asked;
  }
}

TEST_F(GridVisible, LinesMarkOneVertexPerStep) {
  grid_.MarkVisibleLine(10, 10, 20, 13);   // shallow: one per column
  int marked = 0;
  for (int i = 10; i <= 20; ++i)
    for (int j = 9; j <= 14; ++j) marked += Visible(i, j) ? 1 : 0;
  EXPECT_EQ(marked, 11);
  EXPECT_TRUE(Visible(10, 10));
  EXPECT_TRUE(Visible(20, 13));
  grid_.MarkVisibleLine(50, 60, 52, 40);   // steep, given right to left: one per row
  marked = 0;
  for (int j = 40; j <= 60; ++j)
    for (int i = 49; i <= 53; ++i) marked += Visible(i, j) ? 1 : 0;
  EXPECT_EQ(marked, 21);
  EXPECT_TRUE(Visible(52, 40));
  EXPECT_TRUE(Visible(50, 60));
}

}  // namespace
