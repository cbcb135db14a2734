// The scene grid's collecting queries against a plain scan of every actor: on random boxes that
// span cells, with query squares whose sides lie on cell borders, and at the map's edges, the
// grid must find exactly the actors the scan finds, in the scan order the queries promise (rows,
// then columns, newest registration first within the cell where the actor is first met).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "grid_test_support.h"

namespace {

using gridtest::Corner;
using gridtest::TestActor;

struct Registered {
  std::unique_ptr<TestActor> actor;
  int order = 0;  // when it was last registered
};

// The reference answer of a rectangle of cells (already clamped to the grid): every actor whose
// registered rectangle meets it and whose kind matches, ordered by the first cell it shares
// with the query, newest first within that cell.
std::vector<Actor*> Scan(const std::vector<Registered>& actors, int x0, int y0, int x1, int y1, uint32_t kinds,
                         const Actor* exclude) {
  std::vector<std::tuple<int, int, int, Actor*>> hits;
  for (const Registered& r : actors) {
    const int* rect = r.actor->mGridRect;
    if (rect[0] < 0 || r.actor.get() == exclude || (r.actor->GetKind() & kinds) == 0) continue;
    if (rect[2] < x0 || rect[0] > x1 || rect[3] < y0 || rect[1] > y1) continue;
    hits.emplace_back(std::max(rect[1], y0), std::max(rect[0], x0), -r.order, r.actor.get());
  }
  std::sort(hits.begin(), hits.end());
  std::vector<Actor*> out;
  for (const auto& hit : hits) out.push_back(std::get<3>(hit));
  return out;
}

int Clamp(int i) { return std::clamp(i, 0, SceneGrid::kWidth - 1); }

struct Scenario {
  const char* name;
  float centreLow, centreHigh;  // actors' lower corners are drawn from this range (x and y)
  float sizeHigh;               // box sizes from 1 to this
  bool snapQueries;             // query centres and radii on cell borders
  float queryLow, queryHigh;    // query centres from this range
};

class GridAgainstScan : public ::testing::TestWithParam<Scenario> {};

TEST_P(GridAgainstScan, SameActorsInTheSameOrder) {
  const Scenario& s = GetParam();
  std::mt19937 random(2024);
  std::uniform_real_distribution<float> where(s.centreLow, s.centreHigh);
  std::uniform_real_distribution<float> size(1.0f, s.sizeHigh);
  std::uniform_real_distribution<float> query(s.queryLow, s.queryHigh);
  const uint32_t kinds[] = {AK_PERSON, AK_VEHICLE, AK_OBJECT, AK_HOUSE, AK_DECAL};

  SceneGrid grid;
  std::vector<Registered> actors;
  int order = 0;
  for (int k = 0; k < 400; ++k) {
    const float x = where(random), y = where(random);
    auto actor = std::make_unique<TestActor>(kinds[k % 5], eng::Vec3{x, y, 0.0f},
                                             eng::Vec3{x + size(random), y + size(random), 10.0f});
    grid.AddObject(actor.get());
    actors.push_back({std::move(actor), ++order});
  }
  // Move some actors: removed, boxes changed, registered again (now the newest in their cells).
  for (int k = 0; k < 400; k += 7) {
    TestActor& a = *actors[static_cast<size_t>(k)].actor;
    grid.RemoveObject(&a, true);
    const float x = where(random), y = where(random);
    a.SetBox({x, y, 0.0f}, {x + size(random), y + size(random), 10.0f});
    grid.AddObject(&a);
    actors[static_cast<size_t>(k)].order = ++order;
  }

  std::uniform_int_distribution<int> cells(0, 8);
  std::uniform_int_distribution<int> pick(0, 399);
  for (int q = 0; q < 300; ++q) {
    float x = query(random), y = query(random);
    float r = static_cast<float>(cells(random)) * 64.0f + 1.0f;
    if (s.snapQueries) {
      // Centre on a cell corner, the square's sides on cell borders (or a hair inside).
      x = Corner(SceneGrid::CellIndex(x));
      y = Corner(SceneGrid::CellIndex(y));
      r = static_cast<float>(cells(random)) * 128.0f;
      if (q % 2 == 1 && r > 0.0f) r -= 0.01f;
    }
    const uint32_t mask = q % 3 == 0 ? ~0u : (kinds[q % 5] | kinds[(q + 2) % 5]);
    SCOPED_TRACE(testing::Message() << s.name << " query " << q << " at " << x << "," << y << " r " << r);

    const int qx0 = SceneGrid::CellIndex(x - r), qx1 = SceneGrid::CellIndex(x + r);
    const int qy0 = SceneGrid::CellIndex(y - r), qy1 = SceneGrid::CellIndex(y + r);
    const bool inside = !(qx0 >= SceneGrid::kWidth || qy0 >= SceneGrid::kWidth || qx1 < 0 || qy1 < 0);
    const std::vector<Actor*> expected =
        inside ? Scan(actors, Clamp(qx0), Clamp(qy0), Clamp(qx1), Clamp(qy1), mask, nullptr) : std::vector<Actor*>{};
    EXPECT_EQ(grid.FindObjects(x, y, 0.0f, r, mask), !expected.empty());
    EXPECT_EQ(grid.GetResults(), expected);
    EXPECT_EQ(grid.HasObjectInSquare(x, y, 0.0f, r, mask), !expected.empty());

    // The same cells asked by index.
    grid.FindObjectsInRect(qx0, qy0, qx1 - qx0 + 1, qy1 - qy0 + 1, mask);
    EXPECT_EQ(grid.GetResults(), expected);

    // Around an actor, leaving it out.
    TestActor& self = *actors[static_cast<size_t>(pick(random))].actor;
    const float margin = r;
    const int nx0 = SceneGrid::CellIndex(self.GetBoxMin().x - margin);
    const int ny0 = SceneGrid::CellIndex(self.GetBoxMin().y - margin);
    const int nx1 = SceneGrid::CellIndex(self.GetBoxMax().x + margin);
    const int ny1 = SceneGrid::CellIndex(self.GetBoxMax().y + margin);
    const bool nearInside = !(nx0 >= SceneGrid::kWidth || ny0 >= SceneGrid::kWidth || nx1 < 0 || ny1 < 0);
    const std::vector<Actor*> near =
        nearInside ? Scan(actors, Clamp(nx0), Clamp(ny0), Clamp(nx1), Clamp(ny1), mask, &self) : std::vector<Actor*>{};
    grid.FindObjectsNearObject(&self, margin, mask);
    EXPECT_EQ(grid.GetResults(), near);
    EXPECT_EQ(grid.AnyObjectNearObject(&self, margin, mask), !near.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Scenarios, GridAgainstScan,
    ::testing::Values(
        // Boxes up to five cells wide crowded in the middle of the map.
        Scenario{"spanning", -2000.0f, 2000.0f, 640.0f, false, -2500.0f, 2500.0f},
        // Queries whose sides fall on cell borders, among boxes of up to two cells.
        Scenario{"borders", -1500.0f, 1500.0f, 256.0f, true, -1500.0f, 1500.0f},
        // Boxes overhanging every edge of the map, queries reaching past it.
        Scenario{"edges", -17000.0f, 16300.0f, 900.0f, false, -17500.0f, 17500.0f}),
    [](const testing::TestParamInfo<Scenario>& param) { return std::string(param.param.name); });

TEST(GridRegistration, RegisteringAListedActorAgainIsStoppedInDebugBuilds) {
#ifdef NDEBUG
  GTEST_SKIP() << "the check is compiled into debug builds only";
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        SceneGrid grid;
        TestActor actor(AK_PERSON, {0.0f, 0.0f, 0.0f}, {300.0f, 10.0f, 10.0f});
        grid.AddObject(&actor);
        grid.AddObject(&actor);
      },
      "registered twice");
#endif
}

TEST(GridRegistration, RemovingAndAddingAgainListsTheActorOnce) {
  SceneGrid grid;
  TestActor actor(AK_PERSON, {0.0f, 0.0f, 0.0f}, {300.0f, 10.0f, 10.0f});
  for (int round = 0; round < 3; ++round) {
    grid.AddObject(&actor);
    for (int i = 128; i <= 130; ++i) EXPECT_EQ(grid.GetCellObjects(i, 128), (std::vector<Actor*>{&actor}));
    ASSERT_TRUE(grid.FindObjects(150.0f, 5.0f, 0.0f, 400.0f, AK_PERSON));
    EXPECT_EQ(grid.GetResultCount(), 1);
    EXPECT_TRUE(grid.RemoveObject(&actor, true));
    EXPECT_FALSE(grid.ContainsObject(&actor));
  }
}

}  // namespace
