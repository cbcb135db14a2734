/*
 * Checks the street graph that turns street polylines into nodes and directed edges, first by
 * itself and then through the route finder's entry points. Each test fills a RouterScene with
 * streets and hands the graph identifiers; the graph takes the points from that scene, so the
 * scene has to be filled before the graph call that reads it. Segments are split into pieces, cut
 * where they cross, and their ends are merged into nodes. Small hand-made layouts pin down exact
 * counts, while seeded random layouts compare two ways of reaching the same result. The line
 * queue, the message queue and the label switch are global state, which the drawing test resets
 * around its use.
 */
#include "game/routefinder/street_graph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "baselib/cvar.h"
#include "engine/render/line_queue.h"
#include "engine/render/messages3d.h"
#include "game/objects/actor.h"
#include "game/routefinder/collision_grid.h"
#include "game/routefinder/collision_shape.h"
#include "game/routefinder/route_finder.h"
#include "game/routefinder/router_geometry.h"
#include "tests/support/router_scene.h"
#include "tests/support/street_crossings.h"

// Global switch for the node labels; a test that turns it on has to turn it off again, or later
// draws post labels too.
extern BLCVar zq_rf_showstreetpos;

namespace {

using routertest::RouterScene;

// The node at the position, or −1.
int NodeAt(const ERouterStreetGraph& graph, const eng::Vec3& p, float tolerance = 1e-3f) {
  // Returns the lowest matching index. The comparison includes the tolerance itself, so a
  // tolerance of 0 accepts a node at exactly the same position.
  for (int i = 0; i < graph.GetNodeCount(); ++i)
    if ((graph.GetNode(i).GetPosition() - p).Length() <= tolerance) return i;
  return -1;
}

// Every edge has its twin the other way, and every segment end is a node.
void ExpectConsistent(const ERouterStreetGraph& graph) {
  for (int i = 0; i < graph.GetNodeCount(); ++i) {
    const ERouterStreetNode& node = graph.GetNode(i);
    // The set catches duplicates: insert reports false when a target is already there, so two
    // nodes may share at most one edge in each direction.
    std::set<int32_t> targets;
    for (int e = 0; e < node.GetEdgeCount(); ++e) {
      const int32_t t = node.GetEdge(e).mTarget;
      EXPECT_TRUE(targets.insert(t).second) << "two edges from " << i << " to " << t;
      const ERouterStreetNode& other = graph.GetNode(t);
      bool back = false;
      for (int k = 0; k < other.GetEdgeCount(); ++k) back = back || other.GetEdge(k).mTarget == i;
      EXPECT_TRUE(back) << "no edge back from " << t << " to " << i;
    }
  }
  // With tolerance 0, the segment ends must equal a node position exactly. Ends merged into a
  // common node therefore have to be moved onto it; being merely close fails here.
  for (const ERouterStreetSegment& s : graph.GetSegments()) {
    EXPECT_NE(NodeAt(graph, s.start, 0.0f), -1);
    EXPECT_NE(NodeAt(graph, s.end, 0.0f), -1);
  }
}

// ---------------------------------------------------------------------------------------------
// Junctions

TEST(StreetGraphJunctions, CrossingsAndEndsDecideWhereStreetsJoin) {
  // The node count tells how streets met. Two streets have four ends; a crossing adds a fifth
  // node, and a merged pair of ends takes one away. "T ending over the street" does both: the
  // crossing at (400, 0) is a new node, and the end at (400, -5) merges into it, which leaves 4.
  // The T ending 30 short stays apart, because the long street has no end or crossing there to
  // merge with.
  struct Case {
    const char* name;
    std::vector<eng::Vec3> a, b;
    int nodes;
    bool connected;
  } const cases[] = {
      {"level crossing", {{0, 0, 0}, {800, 0, 0}}, {{400, -400, 0}, {400, 400, 0}}, 5, true},
      {"crossing 240 apart in height", {{0, 0, 0}, {800, 0, 0}}, {{400, -400, 240}, {400, 400, 240}}, 5, true},
      {"bridge 300 above", {{0, 0, 0}, {800, 0, 0}}, {{400, -400, 300}, {400, 400, 300}}, 4, false},
      {"T ending on the middle", {{0, 0, 0}, {800, 0, 0}}, {{400, 0, 0}, {400, 600, 0}}, 4, false},
      {"T ending short of the middle", {{0, 0, 0}, {800, 0, 0}}, {{400, 30, 0}, {400, 600, 0}}, 4, false},
      {"T ending over the street", {{0, 0, 0}, {800, 0, 0}}, {{400, -5, 0}, {400, 600, 0}}, 4, true},
      {"T ending by an end", {{0, 0, 0}, {800, 0, 0}}, {{40, 10, 0}, {40, 600, 0}}, 3, true},
      {"sharing an end", {{0, 0, 0}, {800, 0, 0}}, {{800, 0, 0}, {800, 600, 0}}, 3, true},
      // A crossing computed in floats lands a rounding step beyond the upright piece's x range.
      {"nearly upright street across", {{-300, 600, 0}, {300, 600, 0}}, {{-0.00002f, 450, 0}, {-0.000037f, 850, 0}}, 5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RouterScene scene;
    scene.AddStreet(1, c.a);
    scene.AddStreet(2, c.b);
    ERouterStreetGraph graph;
    // The second argument asks for a rebuild at once, so the nodes can be read right after the
    // call.
    graph.AddStreet(1, true);
    graph.AddStreet(2, true);
    EXPECT_EQ(graph.GetNodeCount(), c.nodes);
    EXPECT_EQ(graph.IsConnected(), c.connected);
    ExpectConsistent(graph);
  }
}

TEST(StreetGraphJunctions, LevelCrossingSharesOneNodeWithFourEdges) {
  RouterScene scene;
  scene.AddStreet(1, {{0, 0, 0}, {800, 0, 0}});
  scene.AddStreet(2, {{400, -400, 100}, {400, 400, 100}});
  ERouterStreetGraph graph;
  graph.AddStreet(1, true);
  graph.AddStreet(2, true);
  // The crossing lies on the lower piece (by y at the sweep) with that piece's height.
  int centre = -1;
  // The four street ends have one edge each, so four edges single out the crossing without relying
  // on the order of the nodes.
  for (int i = 0; i < graph.GetNodeCount(); ++i)
    if (graph.GetNode(i).GetEdgeCount() == 4) centre = i;
  ASSERT_NE(centre, -1);
  const eng::Vec3 p = graph.GetNode(centre).GetPosition();
  EXPECT_NEAR(p.x, 400.0f, 1e-3f);
  EXPECT_NEAR(p.y, 0.0f, 1e-3f);
  // Either street's height is accepted, 0 or 100, but a mean of 50 would fail.
  EXPECT_TRUE(std::fabs(p.z) < 1e-3f || std::fabs(p.z - 100.0f) < 1e-3f);
  // The crossing cuts both streets in two, hence 2 + 2 segments.
  EXPECT_EQ(graph.GetSegments().size(), 4u);
}

// ---------------------------------------------------------------------------------------------
// Pieces

TEST(StreetGraphPieces, LongSegmentsSplitAndFollowTheTerrain) {
  // An end 5 above or 9 below the terrain makes the inner ends follow it, while 20 above keeps the
  // straight line, for a bridge for instance. At x 833.33 the terrain is about 94.0 high and the
  // straight line about 97.2, 83.2 or 112.2 for the three lifts, so the two outcomes lie far
  // enough apart for the 0.01 check below.
  struct Case {
    float endLift;  // how far both ends lie above the terrain
    bool follows;
  } const cases[] = {{5.0f, true}, {-9.0f, true}, {20.0f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.endLift);
    RouterScene scene;
    scene.terrain = [](float x, float y) { return 0.1f * x + 0.05f * y + 30.0f * std::sin(x / 300.0f); };
    const eng::Vec3 a{0, 0, scene.terrain(0, 0) + c.endLift};
    const eng::Vec3 b{2500, 0, scene.terrain(2500, 0) + c.endLift};
    std::vector<ERouterStreetSegment> pieces;
    // The segment is passed from b to a on purpose: its start has the larger x, and the pieces
    // still have to come out with the smaller x first.
    ERouterStreetGraph::SplitIntoPieces({ERouterStreetSegment{b, a, 4.0f, nullptr}}, pieces);
    ASSERT_EQ(pieces.size(), 3u);
    for (size_t k = 0; k < pieces.size(); ++k) {
      EXPECT_LT(pieces[k].start.x, pieces[k].end.x) << "oriented by x";
      EXPECT_NEAR(pieces[k].end.x - pieces[k].start.x, 833.33f, 0.01f);
      EXPECT_FLOAT_EQ(pieces[k].laneOffset, 4.0f);
    }
    // Inner ends at a third and two thirds.
    for (const float x : {2500.0f / 3.0f, 5000.0f / 3.0f}) {
      // Looks a piece up by its far end instead of by index, so the order in which the pieces are
      // returned does not matter.
      const auto at = std::find_if(pieces.begin(), pieces.end(), [&](const auto& p) { return std::fabs(p.end.x - x) < 0.1f; });
      ASSERT_NE(at, pieces.end());
      const float straight = a.z + (b.z - a.z) * x / 2500.0f;
      EXPECT_NEAR(at->end.z, c.follows ? scene.terrain(at->end.x, 0) : straight, 1e-2f);
    }
  }
  // Vertical pieces are oriented by y; a 1000-unit segment stays whole.
  std::vector<ERouterStreetSegment> pieces;
  // Both ends have x 5, so x can't decide the direction and y does: the start has to become the
  // end at y -100. The length is exactly 1000, which shows that the limit itself does not split.
  ERouterStreetGraph::SplitIntoPieces({ERouterStreetSegment{{5, 900, 0}, {5, -100, 0}, 0.0f, nullptr}}, pieces);
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_FLOAT_EQ(pieces[0].start.y, -100.0f);
}

// ---------------------------------------------------------------------------------------------
// Nodes and edges

TEST(StreetGraphNodes, EndsClusterWithinTheTolerance) {
  // The tolerance is a box, not a distance: 50 in x and in y, 250 in z, with the limits themselves
  // outside. The first case merges although its ends are about 258 apart, since no single axis
  // reaches its limit. Each of the others reaches the limit on one axis and stays separate.
  struct Case {
    eng::Vec3 otherEnd;
    int nodes;
  } const cases[] = {
      {{49, 49, 249}, 3},
      {{50, 0, 0}, 4},
      {{0, 50, 0}, 4},
      {{0, 0, 250}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.otherEnd.x << "," << c.otherEnd.y << "," << c.otherEnd.z);
    RouterScene scene;
    scene.AddStreet(1, {{-600, 0, 0}, {0, 0, 0}});
    // The second street runs 700 away in y, so its far end can't merge with anything and only the
    // near ends decide the count.
    scene.AddStreet(2, {c.otherEnd, c.otherEnd + eng::Vec3{0, 700, 0}});
    ERouterStreetGraph graph;
    graph.AddStreet(1, true);
    graph.AddStreet(2, true);
    EXPECT_EQ(graph.GetNodeCount(), c.nodes);
    if (c.nodes == 3) {
      // The first street ends at the origin, so the mean of the two ends is half the other one:
      // (24.5, 24.5, 124.5).
      EXPECT_NE(NodeAt(graph, c.otherEnd * 0.5f), -1) << "merged at the mean";
    }
    ExpectConsistent(graph);
  }
}

TEST(StreetGraphNodes, FirstSegmentBetweenTwoNodesDecidesTheEdge) {
  RouterScene scene;
  const TerrainClass* road = scene.AddClass("Freely accessible", 1.0f);
  const TerrainClass* track = scene.AddClass("Track", 0.5f);
  // Streets 1 and 2 run side by side without crossing, and their ends lie within 5 of each other,
  // so both pairs merge. That leaves two segments between the same two nodes, and the single edge
  // has to take its lane offset and terrain class from street 1.
  scene.AddStreet(1, {{0, 0, 0}, {500, 0, 0}}, 0, road, {3.0f, 3.0f});
  scene.AddStreet(2, {{5, 5, 0}, {505, 2, 0}}, 0, track, {7.0f, 7.0f});
  // A street of one point gives nothing; a street of three repeats its second offset first.
  scene.AddStreet(3, {{3000, 0, 0}});
  scene.AddStreet(4, {{3000, 0, 0}, {3400, 0, 0}, {3800, 0, 0}}, 0, road, {1.0f, 2.0f, 9.0f});
  ERouterStreetGraph graph;
  for (int32_t id = 1; id <= 4; ++id) graph.AddStreet(id, true);
  // Two merged nodes from streets 1 and 2, and three from street 4.
  ASSERT_EQ(graph.GetNodeCount(), 5);
  ExpectConsistent(graph);
  const int a = NodeAt(graph, {2.5f, 2.5f, 0}), b = NodeAt(graph, {502.5f, 1.0f, 0});
  ASSERT_NE(a, -1);
  ASSERT_NE(b, -1);
  ASSERT_EQ(graph.GetNode(a).GetEdgeCount(), 1);
  const ERouterStreetEdge& edge = graph.GetNode(a).GetEdge(0);
  EXPECT_EQ(edge.mTarget, b);
  EXPECT_FLOAT_EQ(edge.mLaneOffset, 3.0f);
  EXPECT_EQ(edge.mTerrainClass, road);
  EXPECT_NEAR(edge.mLength, (graph.GetNode(b).GetPosition() - graph.GetNode(a).GetPosition()).Length(), 1e-3f);
  const int c = NodeAt(graph, {3400, 0, 0});
  ASSERT_NE(c, -1);
  // Keyed by target node, so the order of the edges is irrelevant. A missing edge fails as well,
  // since operator[] then yields 0 instead of 2. Of the offsets 1, 2 and 9, both segments end up
  // with 2.
  std::map<int32_t, float> offsets;
  for (int e = 0; e < graph.GetNode(c).GetEdgeCount(); ++e)
    offsets[graph.GetNode(c).GetEdge(e).mTarget] = graph.GetNode(c).GetEdge(e).mLaneOffset;
  EXPECT_FLOAT_EQ(offsets[NodeAt(graph, {3000, 0, 0})], 2.0f);
  EXPECT_FLOAT_EQ(offsets[NodeAt(graph, {3800, 0, 0})], 2.0f);
}

TEST(StreetGraphNodes, EdgesAverageThePositiveTerrainValuesAlongThem) {
  RouterScene scene;
  scene.AddArea(50, {{-100, -100, -50}, {500, -100, -50}, {500, 100, -50}, {-100, 100, -50}}, 200.0f,
                scene.AddClass("slow", 0.5f, {{TC_BOAT, 0.0f}}));
  ECollisionVObject area(50);
  CollisionGrid terrain;
  terrain.AddShapeExact(area);
  scene.AddStreet(1, {{0, 0, 0}, {1000, 0, 0}});
  ERouterStreetGraph graph;
  // Set before the street is added, so the grid is in place when AddStreet rebuilds the edges.
  graph.SetTerrainGrid(&terrain);
  graph.AddStreet(1, true);
  ASSERT_EQ(graph.GetNodeCount(), 2);
  // 21 samples every 1000/21 from the edge's start; those below x 500 lie in the area.
  for (int from = 0; from < 2; ++from) {
    // The two directions give different averages, because sampling includes the start but stops
    // one step before the end. From x 0, samples 0 to 10 lie in the area: (11 * 0.5 + 10) / 21 =
    // 0.738, a time cost of about 1354.8. From x 1000, samples 11 to 20 do: (10 * 0.5 + 11) / 21 =
    // 0.762, a cost of 1312.5.
    const ERouterStreetEdge& edge = graph.GetNode(from).GetEdge(0);
    float sum = 0.0f;
    int inArea = 0;
    for (int k = 0; k < 21; ++k) {
      const float x = edge.mFrom.x + (edge.mTo.x - edge.mFrom.x) * static_cast<float>(k) / 21.0f;
      const bool in = x < 500.0f;
      inArea += in ? 1 : 0;
      sum += in ? 0.5f : 1.0f;
    }
    // Makes sure the expected average really mixes both values, as a sum of free samples alone
    // would prove nothing about the area.
    EXPECT_GT(inArea, 5);
    EXPECT_NEAR(edge.mAveraged.GetColumn(TC_CAR), sum / 21.0f, 1e-5f);
    EXPECT_NEAR(edge.GetTimeCost(TC_CAR), 1000.0f / (sum / 21.0f), 1e-2f);
    // Samples of value 0 are left out: the boat column averages only the free ones.
    EXPECT_FLOAT_EQ(edge.mAveraged.GetColumn(TC_BOAT), 1.0f);
  }
  // Without a grid every value is 1.
  ERouterStreetGraph plain;
  plain.AddStreet(1, true);
  EXPECT_FLOAT_EQ(plain.GetNode(0).GetEdge(0).mAveraged.GetColumn(TC_CAR), 1.0f);
}

// ---------------------------------------------------------------------------------------------
// Streets coming and going

TEST(StreetGraphStreets, OperationsRebuildOnlyWhenSomethingChanged) {
  RouterScene scene;
  scene.AddStreet(1, {{0, 0, 0}, {500, 0, 0}});
  scene.AddStreet(2, {{2000, 0, 0}, {2500, 0, 0}});
  ERouterStreetGraph graph;
  EXPECT_TRUE(graph.IsConnected()) << "an empty graph";
  graph.AddStreet(1, true);
  graph.AddStreet(2, true);
  EXPECT_FALSE(graph.IsConnected());
  EXPECT_EQ(graph.GetRebuildCount(), 2);
  graph.RemoveStreet(7, true);
  EXPECT_EQ(graph.GetRebuildCount(), 2) << "an absent street";
  // An entered street keeps its segments on a second AddStreet; UpdateStreet replaces them.
  scene.AddStreet(2, {{500, 0, 0}, {900, 0, 0}});
  graph.AddStreet(2, true);
  EXPECT_EQ(graph.GetNodeCount(), 4);
  graph.UpdateStreet(2, true);
  // The new facts start street 2 at (500, 0), where street 1 ends, so the two share a node.
  EXPECT_EQ(graph.GetNodeCount(), 3);
  EXPECT_TRUE(graph.IsConnected());
  graph.RemoveStreet(2, false);
  // The second AddStreet and the UpdateStreet bring the count from 2 to 4. RemoveStreet with false
  // adds nothing and leaves the old nodes readable until Rebuild is called.
  EXPECT_EQ(graph.GetRebuildCount(), 4);
  EXPECT_EQ(graph.GetNodeCount(), 3) << "not rebuilt yet";
  graph.Rebuild();
  EXPECT_EQ(graph.GetNodeCount(), 2);
  // The editor keeps the connected flag up to date.
  EXPECT_FALSE(graph.GetConnectedFlag());
  // Rebuild refreshes the flag only while the editor exists. Until now it stayed false although
  // IsConnected, which works out the answer when asked, already returned true.
  scene.editorExists = true;
  graph.Rebuild();
  EXPECT_TRUE(graph.GetConnectedFlag());
  graph.Clear();
  EXPECT_EQ(graph.GetNodeCount(), 0);
  EXPECT_EQ(graph.GetStreetCount(), 0);
}

TEST(StreetGraphStreets, RebuildFromSceneKeepsEachTypeInItsGraph) {
  RouterScene scene;
  scene.AddStreet(1, {{0, 0, 0}, {500, 0, 0}}, 0);
  scene.AddStreet(2, {{0, 100, 0}, {500, 100, 0}}, 1);
  scene.AddStreet(3, {{0, 1000, 0}, {500, 1000, 0}}, 0);
  // An actor that is not a street, which the rebuild from the scene has to pass over.
  scene.Add(4, AK_HOUSE);
  ERouterStreetGraph cars, boats;
  cars.AddStreet(2, true);  // a stale entry the rebuild forgets
  cars.RebuildFromScene(0);
  boats.RebuildFromScene(1);
  EXPECT_TRUE(cars.HasStreet(1));
  EXPECT_FALSE(cars.HasStreet(2));
  EXPECT_TRUE(cars.HasStreet(3));
  EXPECT_EQ(boats.GetStreetCount(), 1);
  EXPECT_TRUE(boats.HasStreet(2));
  EXPECT_EQ(cars.GetNodeCount(), 4);
  EXPECT_EQ(boats.GetNodeCount(), 2);
}

// Random streets, some crossing, some on bridges.
void AddSeededStreets(RouterScene& scene, uint32_t seed, int count, float spread, bool bridges) {
  // A given seed repeats the same layout with the same standard library. Another library may give
  // other streets, since the standard fixes the engine's numbers but not those of the
  // distributions.
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> place(-spread, spread), step(-1500.0f, 1500.0f);
  for (int i = 0; i < count; ++i) {
    // One street in five on average lies at height 1000, far beyond the height at which crossings
    // still join. Without bridges the short circuit draws no number, so the same seed then gives a
    // different layout.
    const float z = bridges && random() % 5 == 0 ? 1000.0f : 0.0f;
    std::vector<eng::Vec3> points{{place(random), place(random), z}};
    // Gives 2 to 5 points, so a street has at least one segment.
    const int n = 2 + static_cast<int>(random() % 4);
    for (int k = 1; k < n; ++k) points.push_back(points.back() + eng::Vec3{step(random), step(random), 0.0f});
    scene.AddStreet(100 + i, points, 0, nullptr, std::vector<float>(points.size(), static_cast<float>(i % 7)));
  }
}

// Streets ending on the middle of earlier streets' segments: exactly on them, or a hundredth or
// less short of or beyond them (crossings near a piece end, which make no junction).
void AddSeededTees(RouterScene& scene, uint32_t seed, int count, int32_t firstId, int32_t earlierCount) {
  // Multiplying the seed gives a number sequence different from the one AddSeededStreets draws
  // from the same seed.
  std::mt19937 random(seed * 7919u);
  // Keeping between 0.2 and 0.8 of the segment puts the meeting point away from its ends, where a
  // shared node could come from merging instead.
  std::uniform_real_distribution<float> along(0.2f, 0.8f), step(-1200.0f, 1200.0f), miss(-0.009f, 0.009f);
  for (int i = 0; i < count; ++i) {
    // Expects streets 100 to 100 + earlierCount - 1 to be in the scene with two or more points
    // each, as the modulo below divides by the number of segments.
    const RouterStreetFacts other = scene.GetStreetFacts(100 + static_cast<int32_t>(random() % static_cast<uint32_t>(earlierCount)));
    const size_t k = random() % (other.points.size() - 1);
    const eng::Vec3 a = other.points[k], b = other.points[k + 1];
    const eng::Vec3 on = a + (b - a) * along(random);
    const eng::Vec3 from = on + eng::Vec3{step(random), step(random), 0.0f};
    const eng::Vec3 dir = (on - from) * (1.0f / (on - from).Length());
    // The miss runs along the new street's own direction: negative stops short, positive
    // overshoots. Every third street gets none and ends on the segment, up to float rounding.
    const eng::Vec3 end = on + dir * (i % 3 == 0 ? 0.0f : miss(random));
    scene.AddStreet(firstId + i, {from, end});
  }
}

TEST(StreetGraphStreets, DeferredRebuildGivesTheGraphOfARebuildPerStreet) {
  RouterScene scene;
  AddSeededStreets(scene, 5, 60, 4000.0f, true);
  ERouterStreetGraph each, deferred;
  deferred.BeginDeferredRebuilds();
  // The scene enters its streets in whatever order; the graph orders them by identifier.
  for (int i = 59; i >= 0; --i) deferred.AddStreet(100 + i, true);
  EXPECT_EQ(deferred.GetNodeCount(), 0);
  deferred.EndDeferredRebuilds();
  for (int i = 0; i < 60; ++i) each.AddStreet(100 + i, true);
  EXPECT_EQ(each.GetRebuildCount(), 60);
  EXPECT_EQ(deferred.GetRebuildCount(), 1);
  ASSERT_EQ(deferred.GetNodeCount(), each.GetNodeCount());
  for (int i = 0; i < each.GetNodeCount(); ++i) {
    const ERouterStreetNode& a = each.GetNode(i);
    const ERouterStreetNode& b = deferred.GetNode(i);
    // Exact equality, not a tolerance: both graphs have to do the same float arithmetic in the
    // same order.
    ASSERT_EQ(a.GetPosition(), b.GetPosition()) << "node " << i;
    ASSERT_EQ(a.GetEdgeCount(), b.GetEdgeCount());
    for (int e = 0; e < a.GetEdgeCount(); ++e) EXPECT_EQ(a.GetEdge(e).mTarget, b.GetEdge(e).mTarget);
  }
  ExpectConsistent(each);
}

// A lattice of 50 streets each way, 60 segments each (6,000 before the cuts), every crossing in
// the middle of a piece.
TEST(StreetGraphStreets, CityOfSixThousandSegmentsBuilds) {
  RouterScene scene;
  for (int i = 0; i < 50; ++i) {
    std::vector<eng::Vec3> across, along;
    // Points are 100 apart and the two kinds are shifted by 50, so every crossing lies exactly 50
    // from its nearest points. That is the merge limit, which is itself outside, so nothing
    // merges. A wider limit would collapse nodes and change the counts below.
    for (int k = 0; k <= 60; ++k) {
      across.push_back({100.0f * static_cast<float>(k), 100.0f * static_cast<float>(i), 0.0f});
      along.push_back({100.0f * static_cast<float>(i) + 50.0f, 100.0f * static_cast<float>(k) - 50.0f, 0.0f});
    }
    scene.AddStreet(1000 + i, across);
    scene.AddStreet(2000 + i, along);
  }
  ERouterStreetGraph graph;
  graph.BeginDeferredRebuilds();
  for (int i = 0; i < 50; ++i) {
    graph.AddStreet(1000 + i, true);
    graph.AddStreet(2000 + i, true);
  }
  graph.EndDeferredRebuilds();
  // The points of both kinds and one node per crossing: every street crosses all 50 of the other kind.
  EXPECT_EQ(graph.GetNodeCount(), 50 * 61 * 2 + 50 * 50);
  EXPECT_TRUE(graph.IsConnected());
  // Each crossing cuts two segments and so adds two: 6,000 + 5,000 = 11,000.
  EXPECT_EQ(graph.GetSegments().size(), 6000u + 2u * 50u * 50u);
}

// ---------------------------------------------------------------------------------------------
// Oracle: the sweep finds the crossings a test of every pair finds

TEST(StreetGraphOracle, SweepFindsTheCrossingsOfEveryPairTest) {
  int checked = 0, ambiguous = 0, overpasses = 0;
  for (uint32_t seed = 11; seed <= 26; ++seed) {
    SCOPED_TRACE(seed);
    RouterScene scene;
    AddSeededStreets(scene, seed, 150, 5000.0f, true);
    // Only even seeds add T ends, so the sweep is also compared on layouts without these near
    // misses.
    const int tees = seed % 2 == 0 ? 100 : 0;
    AddSeededTees(scene, seed, tees, 100 + 150, 150);
    std::vector<ERouterStreetSegment> segments, pieces, out;
    // Collects the segments of all streets in one list; the pair keys used below refer to the
    // pieces made from it.
    for (int i = 0; i < 150 + tees; ++i) ERouterStreetGraph::BuildStreetSegments(100 + i, segments);
    ERouterStreetGraph::SplitIntoPieces(segments, pieces);
    int cutTwice = 0;
    const routertest::CrossingTable swept = routertest::SweptCrossings(pieces, &out, &cutTwice);
    const routertest::CrossingTable hits = routertest::EveryPairCrossings(pieces, &overpasses);
    EXPECT_EQ(cutTwice, 0);
    const routertest::CrossingComparison comparison(pieces, hits, swept);
    auto clear = [&](const routertest::PiecePair& pair, const eng::Vec3& point) { return comparison.IsClear(pair, point); };
    // First direction: what the test of every pair finds, the sweep has to find within 0.05.
    // Crossings the comparison does not call clear are counted but not judged, since rounding may
    // decide them either way.
    for (const auto& [pair, point] : hits) {
      if (!clear(pair, point)) {
        ++ambiguous;
        continue;
      }
      ++checked;
      const auto at = swept.find(pair);
      ASSERT_NE(at, swept.end()) << "missed the crossing of " << pair.first << " and " << pair.second;
      EXPECT_LT((at->second - point).Length(), 0.05f);
    }
    // Second direction: a clear crossing cut by the sweep must also be known to the pair test, so
    // the sweep can't invent junctions.
    for (const auto& [pair, point] : swept) {
      if (clear(pair, point)) {
        EXPECT_EQ(hits.count(pair), 1u) << "the sweep cut " << pair.first << " and " << pair.second;
      }
    }
    // Each crossing cuts two pieces in two.
    EXPECT_EQ(out.size(), pieces.size() + 2 * swept.size());
  }
  // These totals keep the test from passing on empty work, for example when a change to the
  // generators leaves hardly any crossings.
  EXPECT_GT(checked, 1000);
  EXPECT_GT(overpasses, 100) << "the layouts must pass over each other too";
  // Unjudged crossings must stay below a twentieth of the judged ones: with 2,000 checked, at most
  // 99.
  EXPECT_LT(ambiguous * 20, checked);
}

// ---------------------------------------------------------------------------------------------
// The route finder's street entry points (what the scene calls)

TEST(StreetGraphRouteFinder, StreetsGoToTheGraphOfTheirType) {
  RouterScene scene;
  scene.AddStreet(1, {{0, 0, 0}, {500, 0, 0}}, ST_CARSTREET);
  scene.AddStreet(2, {{0, 300, 0}, {500, 300, 0}}, ST_WATERSTREET);
  scene.AddStreet(3, {{0, 600, 0}, {500, 600, 0}}, 7);  // no such type: no graph
  Actor car(AK_STREET, 1), water(AK_STREET, 2), odd(AK_STREET, 3);
  ERouteFinder finder;
  ERouterStreetGraph& cars = *finder.GetEnvironment().GetStreetGraph(ST_CARSTREET);
  ERouterStreetGraph& boats = *finder.GetEnvironment().GetStreetGraph(ST_WATERSTREET);
  finder.AddStreet(&car, true);
  finder.AddStreet(&water, true);
  finder.AddStreet(&odd, true);
  EXPECT_TRUE(cars.HasStreet(1));
  EXPECT_FALSE(cars.HasStreet(2));
  EXPECT_TRUE(boats.HasStreet(2));
  // A total of 2 shows that the street of type 7 went into neither graph.
  EXPECT_EQ(cars.GetStreetCount() + boats.GetStreetCount(), 2);
  EXPECT_EQ(cars.GetNodeCount(), 2);

  // A type change moves the street to the other graph, which rebuilds.
  scene.AddStreet(2, {{0, 300, 0}, {500, 300, 0}, {900, 300, 0}}, ST_CARSTREET);
  // The actor is unchanged and just names street 2; the new type comes from the scene. The update
  // therefore has to take the street out of the graph that held it before.
  finder.UpdateStreet(&water, true);
  EXPECT_FALSE(boats.HasStreet(2));
  EXPECT_EQ(boats.GetNodeCount(), 0);
  // Two nodes of street 1 and three of street 2, which runs 300 away and merges with nothing.
  EXPECT_EQ(cars.GetNodeCount(), 5);

  // The scene removes a street whose facts are gone already: it still leaves its graph.
  scene.RemoveActor(2);
  finder.RemoveStreet(&water, true);
  EXPECT_FALSE(cars.HasStreet(2));
  EXPECT_EQ(cars.GetNodeCount(), 2);

  // The connected flag is the graph's last check, kept while the editor runs.
  scene.editorExists = true;
  finder.AddStreet(&water, true);  // no facts: no segments, but entered
  finder.UpdateStreet(&car, true);
  EXPECT_TRUE(finder.IsStreetGraphConnected(ST_CARSTREET));
  // A type without a graph counts as not connected.
  EXPECT_FALSE(finder.IsStreetGraphConnected(9));
  // The references taken at the start are read again after this, so Reset has to empty the graphs
  // in place and not replace them.
  finder.Reset();
  EXPECT_EQ(cars.GetStreetCount(), 0);
  EXPECT_EQ(cars.GetNodeCount(), 0);
}

TEST(StreetGraphRouteFinder, MapBatchRebuildsEachGraphOnce) {
  RouterScene scene;
  AddSeededStreets(scene, 9, 40, 3000.0f, true);
  // Turns streets 0, 3, ... 39 into water streets, 14 of 40. Both graphs then get more than ten
  // streets, which the rebuild counts below depend on.
  for (int i = 0; i < 40; i += 3) {
    const RouterStreetFacts facts = scene.GetStreetFacts(100 + i);
    const std::vector<eng::Vec3> points(facts.points.begin(), facts.points.end());
    scene.AddStreet(100 + i, points, ST_WATERSTREET);
  }
  std::vector<std::unique_ptr<Actor>> streets;
  for (int i = 0; i < 40; ++i) streets.push_back(std::make_unique<Actor>(AK_STREET, 100 + i));
  ERouteFinder batch, each;
  // One batch covers both graphs; streets entered before EndStreetBatch leave no nodes yet.
  batch.BeginStreetBatch();
  for (const auto& street : streets) batch.AddStreet(street.get(), true);
  EXPECT_EQ(batch.GetEnvironment().GetStreetGraph(ST_CARSTREET)->GetNodeCount(), 0) << "waits for the end";
  batch.EndStreetBatch();
  for (const auto& street : streets) each.AddStreet(street.get(), true);
  for (const int32_t type : {ST_CARSTREET, ST_WATERSTREET}) {
    SCOPED_TRACE(type);
    const ERouterStreetGraph& a = *batch.GetEnvironment().GetStreetGraph(type);
    const ERouterStreetGraph& b = *each.GetEnvironment().GetStreetGraph(type);
    EXPECT_EQ(a.GetRebuildCount(), 1);
    EXPECT_GT(b.GetRebuildCount(), 10);
    ASSERT_EQ(a.GetNodeCount(), b.GetNodeCount());
    // Guards the comparison that follows, which would pass trivially on two empty graphs.
    EXPECT_GT(a.GetNodeCount(), 10);
    for (int i = 0; i < a.GetNodeCount(); ++i) ASSERT_EQ(a.GetNode(i).GetPosition(), b.GetNode(i).GetPosition());
  }
}

// ---------------------------------------------------------------------------------------------
// Debug drawing

TEST(StreetGraphDrawing, PostsEdgesAndLabels) {
  RouterScene scene;
  scene.view = true;  // a top-down view of (0, 0) .. (100, 100)
  const TerrainClass* free = scene.AddClass("Freely accessible", 1.0f);
  const TerrainClass* other = scene.AddClass("Track", 1.0f);
  scene.AddStreet(1, {{10, 10, 0}, {80, 10, 0}, {80, 80, 0}}, 0, free);
  scene.AddStreet(2, {{80, 80, 0}, {400, 80, 0}}, 0, other);  // ends off screen
  ERouterStreetGraph graph;
  graph.AddStreet(1, true);
  graph.AddStreet(2, true);
  ASSERT_EQ(graph.GetNodeCount(), 4);
  // Both queues are global, so lines or messages left by earlier code would be counted here.
  eng::GetLineQueue().Clear();
  eng::GetMessageQueue3D().Clear();
  zq_rf_showstreetpos.SetBool(true);
  graph.DebugDraw();
  zq_rf_showstreetpos.SetBool(false);
  int posts = 0, red = 0, orange = 0;
  // The lines are told apart by colour alone: white for the upright posts at nodes, red and orange
  // for edges.
  for (const eng::QueuedLine& line : eng::GetLineQueue().GetLines()) {
    EXPECT_FLOAT_EQ(line.width, 2.0f);
    if (line.color == eng::Color{255, 255, 255, 255}) {
      ++posts;
      EXPECT_FLOAT_EQ(line.to.z - line.from.z, 50.0f);
      EXPECT_FLOAT_EQ(line.from.z, 2.0f) << "lifted 2 above the terrain";
    }
    red += line.color == eng::Color{255, 0, 0, 255} ? 1 : 0;
    orange += line.color == eng::Color{255, 160, 0, 255} ? 1 : 0;
  }
  // Of the four nodes, the one at x 400 is outside the view and gets neither post nor label. Its
  // edges are still drawn, because their other end is visible.
  EXPECT_EQ(posts, 3);
  EXPECT_EQ(red, 4);     // two edges each way
  EXPECT_EQ(orange, 2);  // the street leaving the screen, both ways
  ASSERT_EQ(eng::GetMessageQueue3D().GetMessages().size(), 3u);
  // The label holds the node index and the lifted position: the node lies at height 0, the text
  // says 2.0.
  EXPECT_EQ(eng::GetMessageQueue3D().GetMessages()[0].text, "0: 10.0, 10.0, 2.0,");
  eng::GetLineQueue().Clear();
  eng::GetMessageQueue3D().Clear();
  // Draws again with the switch off: the labels must disappear.
  graph.DebugDraw();
  EXPECT_TRUE(eng::GetMessageQueue3D().GetMessages().empty()) << "labels off";
  eng::GetLineQueue().Clear();
}

}  // namespace
