// The street search: its immediate failures, matching points onto the graph, Dijkstra's choice of
// edges (closed classes, the time cost), the lane points and their side, the corner rules, the
// curved path it builds, its saved form, and Dijkstra's costs against Boost Graph's on seeded
// random city graphs.
#include "game/routefinder/street_search.h"

#include <gtest/gtest.h>

// Boost Graph's edge iterator keeps a boost::optional that GCC's optimiser takes for uninitialised
// once it is inlined into our code (a false report); the reference code here is built without it.
// Clang has no such warning (and would report the unknown group).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>
#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "baselib/archive.h"
#include "baselib/cvar.h"
#include "game/objects/generic_object.h"
#include "game/routefinder/collision_shape.h"
#include "game/routefinder/route_finder.h"
#include "game/routefinder/route_finder_console.h"
#include "game/routefinder/router_target.h"
#include "game/routefinder/street_graph.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "tests/game/routefinder/record_bytes.h"
#include "tests/support/router_scene.h"

namespace {

// Kept apart from the other ids in these tests: the streets use 1 to 31 at most and the terrain
// areas use 90.
constexpr int32_t kStreetSearchMoverId = 50;

// The fourth component is 1, as for a homogeneous position, so the tests only have to name
// coordinates.
eng::Vec4 StreetSearchP(float x, float y, float z = 0.0f) { return {x, y, z, 1.0f}; }
ETransform StreetSearchPose(float x, float y, float z = 0.0f) { return ETransform{{x, y, z}, eng::Mat3::Identity()}; }

// A scene with a route finder, its car-street graph and a car (terrain column 1) at the origin.
class StreetSearch : public routertest::RecordForms {
 protected:
  // The route finder is registered before the scene is created, and the mover joins the scene
  // last. The mover gets its id, position and terrain column before AddActor, so the scene first
  // sees it complete.
  void SetUp() override {
    routertest::RecordForms::SetUp();
    // This hands out the address of a fixture member, so TearDown has to clear it before the
    // fixture dies.
    SetSceneRouteFinder(&finder_);
    scene_ = std::make_unique<EScene>(false);
    mover_ = new EGenericObject(AK_VEHICLE);
    mover_->mID = kStreetSearchMoverId;
    mover_->mPosition = {0, 0, 0};
    mover_->mTerrainClass = TC_CAR;
    ASSERT_EQ(scene_->AddActor(mover_, false), mover_);
  }
  // Undoes SetUp in reverse: the scene and its actors go while the route finder is still
  // registered, then the registration is cleared, then the base class tears down.
  void TearDown() override {
    scene_.reset();
    SetSceneRouteFinder(nullptr);
    routertest::RecordForms::TearDown();
  }

  // Looks the graph up again on each call instead of keeping a reference, so a test may clear the
  // whole environment and carry on with the helpers.
  ERouterStreetGraph& Graph() { return *finder_.GetEnvironment().GetStreetGraph(ST_CARSTREET); }
  // A street of the world entered into the car-street graph.
  void Street(int32_t id, const std::vector<eng::Vec3>& points, const TerrainClass* cls = nullptr, float lane = 0.0f) {
    // The world has to know the street first, because the graph is given only its id. Each point
    // gets the same lane value, so a lane of 50 holds along the whole street.
    world_.AddStreet(id, points, 0, cls, std::vector<float>(points.size(), lane));
    Graph().AddStreet(id, true);
  }
  // Finds a node by position, within 0.01, because node numbers depend on the order in which
  // streets are entered. Returns -1 when no node lies there, which callers must check before using
  // it as an index.
  int NodeAt(const eng::Vec3& p) {
    for (int i = 0; i < Graph().GetNodeCount(); ++i)
      if ((Graph().GetNode(i).GetPosition() - p).Length() < 1e-2f) return i;
    return -1;
  }
  // Builds a search for the fixture's mover. Matching the two ends onto the graph happens in the
  // constructor, so streets and the mover's terrain column must be set before this call; the route
  // itself is found by a later Compute.
  std::unique_ptr<ERouterStreetSearch> Search(const eng::Vec3& from, const eng::Vec3& to, int32_t flags = 0,
                                              int32_t costMode = 0) {
    // The target is a local object that is gone once this function returns, so it serves the
    // search only during construction.
    const EPointTarget target(StreetSearchP(to.x, to.y, to.z));
    return std::make_unique<ERouterStreetSearch>(mover_, StreetSearchPose(from.x, from.y, from.z), &target, flags, ST_CARSTREET,
                                                 costMode);
  }
  // The chain's node positions.
  std::vector<eng::Vec3> ChainPoints(const ERouterStreetSearch& search) {
    std::vector<eng::Vec3> out;
    for (int32_t n : search.GetNodeChain()) out.push_back(Graph().GetNode(n).GetPosition());
    return out;
  }
  // Tells which way a route went by looking for a point that lies on one alternative only, such as
  // the detour's corner at (1000, 1000). An empty chain passes nothing and gives false.
  bool ChainPasses(const ERouterStreetSearch& search, const eng::Vec3& p) {
    for (const eng::Vec3& q : ChainPoints(search))
      if ((q - p).Length() < 1e-2f) return true;
    return false;
  }
  // The straight street of four nodes 1000 apart along x.
  void Avenue(float lane = 0.0f) { Street(1, {{0, 0, 0}, {1000, 0, 0}, {2000, 0, 0}, {3000, 0, 0}}, nullptr, lane); }

  // Members are destroyed in reverse order, so the world outlives the route finder and the scene
  // that are used with it.
  routertest::RouterScene world_;
  ERouteFinder finder_;
  std::unique_ptr<EScene> scene_;
  // Not deleted by the fixture: it is handed to the scene in SetUp. A test that removes the actor
  // must also reset this pointer.
  EGenericObject* mover_ = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Immediate failures and the object

TEST_F(StreetSearch, StartAndTargetTouchingOneNodeFailAtTheFirstCompute) {
  // The first four rows have a start and a target that share a node, so no edge lies between them
  // to be searched. In the last row the start matches the edge 0 to 1000 and the target the edge
  // 2000 to 3000, which leaves the middle edge as the route.
  struct Case {
    const char* name;
    eng::Vec3 from, to;
    int32_t state;
  } const cases[] = {
      {"one edge", {100, 0, 0}, {900, 0, 0}, ERouterSearch::kFailed},
      {"edges sharing a node", {500, 0, 0}, {1500, 0, 0}, ERouterSearch::kFailed},
      {"one node", {1000, 0, 0}, {1000, 0, 0}, ERouterSearch::kFailed},
      {"a node and an edge from it", {1000, 0, 0}, {1500, 0, 0}, ERouterSearch::kFailed},
      {"edges one apart", {100, 0, 0}, {2900, 0, 0}, ERouterSearch::kSuccess},
  };
  Avenue();
  ASSERT_EQ(Graph().GetNodeCount(), 4);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto search = Search(c.from, c.to);
    // Touching ends are not rejected at construction: the search still counts as computing, and
    // the failure appears only in Compute.
    ASSERT_EQ(search->GetState(), ERouterSearch::kComputing);
    search->Compute(0.0);
    EXPECT_EQ(search->GetState(), c.state);
    ERouterPath path;
    // GetResult reports the same state as GetState, and the path it fills has nodes only after a
    // success.
    EXPECT_EQ(search->GetResult(path), c.state);
    EXPECT_EQ(path.GetNodeCount() > 0, c.state == ERouterSearch::kSuccess);
  }
}

TEST_F(StreetSearch, AMissingObjectOrGraphEndsTheSearch) {
  // Without streets nothing matches: failed at once.
  auto empty = Search({0, 0, 0}, {2000, 0, 0});
  // With no edge to match, the constructor itself fails the search, so no Compute call is needed
  // to see it.
  EXPECT_EQ(empty->GetState(), ERouterSearch::kFailed);
  EXPECT_EQ(empty->GetStartMatch(), ERouterStreetSearch::kNoMatch);

  Avenue();
  auto search = Search({100, 0, 0}, {2900, 0, 0});
  ASSERT_EQ(search->GetState(), ERouterSearch::kComputing);
  // The search was started with a valid mover; taking the actor out of the scene between
  // construction and Compute makes it vanish under a running search.
  scene_->RemoveActor(mover_);
  mover_ = nullptr;
  search->Compute(1.0);
  // A lost mover ends in its own state, distinct from kFailed, which stands for a search that
  // found no route.
  EXPECT_EQ(search->GetState(), ERouterSearch::kFailedCanceled);
}

TEST_F(StreetSearch, TheRouteFinderRunsAStreetSearchWholeInOneFrame) {
  Avenue();
  const EPointTarget target(StreetSearchP(2900, 0));
  finder_.StartStreetSearch(mover_, StreetSearchPose(100, 0), &target, 0, ST_CARSTREET, 0);
  ASSERT_NE(finder_.FindSearch(mover_), nullptr);
  // A single Update has to carry the search from start to result; the mover is then the key under
  // which the result is fetched.
  finder_.Update();
  ERouterPath path;
  EXPECT_EQ(finder_.GetSearchResult(mover_, path), ERouterSearch::kSuccess);
  EXPECT_EQ(path.GetType(), ERouterPath::kCurveForward);
  EXPECT_GT(path.GetNodeCount(), 1);
}

// ---------------------------------------------------------------------------------------------
// Matching onto the graph

TEST_F(StreetSearch, AStreetAtThePointsHeightBeatsOneFarBelow) {
  Street(1, {{0, 0, 0}, {1000, 0, 0}});
  Street(2, {{-300, 10, 150}, {1500, 10, 150}});
  // This search is only a handle for calling FindStreetPosition, so its own start and target do
  // not matter.
  auto search = Search({0, 0, 0}, {0, 0, 0});
  int32_t a = -1, b = -1;
  // 150 above street 1 scores 150 + 1500; 10 beside street 2 scores 10.
  EXPECT_EQ(search->FindStreetPosition(StreetSearchP(500, 0, 150), a, b), ERouterStreetSearch::kOnEdge);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  // The y coordinate tells the streets apart: both nodes at 10 mean street 2, and 0 means street
  // 1.
  EXPECT_FLOAT_EQ(Graph().GetNode(a).GetPosition().y, 10.0f);
  EXPECT_FLOAT_EQ(Graph().GetNode(b).GetPosition().y, 10.0f);
  // At street 1's height it wins; at a node's exact position the match is that node.
  EXPECT_EQ(search->FindStreetPosition(StreetSearchP(500, 0, 0), a, b), ERouterStreetSearch::kOnEdge);
  EXPECT_FLOAT_EQ(Graph().GetNode(a).GetPosition().y, 0.0f);
  // The point lies 50 before the first node of street 1, so the nearest spot on that street is its
  // end and the match is a node, not an edge. Only the first output is checked then. Street 2
  // passes 10 beside the point but 150 above it, and so loses.
  EXPECT_EQ(search->FindStreetPosition(StreetSearchP(-50, 0, 0), a, b), ERouterStreetSearch::kAtNode);
  EXPECT_EQ(a, NodeAt({0, 0, 0}));
}

TEST_F(StreetSearch, TheNearestLanePointLiesBesideTheNearestStreetOnItsLane) {
  eng::Vec3 out;
  // An empty graph gives false, so a caller must test the return value before using the point.
  EXPECT_FALSE(ERouterStreetSearch::FindNearestLanePoint(Graph(), {0, 0, 0}, false, out)) << "no edges";
  Street(1, {{0, 0, 0}, {1000, 0, 0}}, nullptr, 50.0f);
  Street(2, {{0, 300, 400}, {1000, 300, 400}}, nullptr, 50.0f);
  struct Case {
    const char* name;
    eng::Vec3 q;
    bool side;
    eng::Vec3 lane;
  } const cases[] = {
      {"right of the street", {500, 30, 0}, false, {500, -50, 0}},
      {"left with the side flag", {500, 30, 0}, true, {500, 50, 0}},
      // 200 from street 2 but 400 below it: street 1, 270 away, wins.
      {"below the upper street", {500, 270, 0}, false, {500, -50, 0}},
      {"beyond the end", {1400, -10, 0}, false, {1000, -50, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The side comes from the flag and not from where the query lies: the point at y = 30 is left
    // of street 1, yet without the flag it gets the lane at y = -50. Past the end, x = 1400 is
    // clamped to the street's last node at 1000.
    ASSERT_TRUE(ERouterStreetSearch::FindNearestLanePoint(Graph(), c.q, c.side, out));
    EXPECT_NEAR(out.x, c.lane.x, 1e-3f);
    EXPECT_NEAR(out.y, c.lane.y, 1e-3f);
    EXPECT_NEAR(out.z, c.lane.z, 1e-3f);
  }
}

// ---------------------------------------------------------------------------------------------
// Dijkstra's edges

TEST_F(StreetSearch, AClosedStreetClassIsNeverDrivenAndWithoutDetourThereIsNoRoute) {
  // The class is worth 1 in general but 0 in the car column. A value of 0 closes the street to
  // that column, however short the way through it is.
  const TerrainClass* closed = world_.AddClass("closed", 1.0f, {{TC_CAR, 0.0f}});
  for (const bool detour : {true, false}) {
    SCOPED_TRACE(detour);
    // Empties the graph so that street 4 from the first round is not there in the second, which
    // must find no route.
    Graph().Clear();
    Street(1, {{0, 0, 0}, {1000, 0, 0}});
    Street(2, {{1000, 0, 0}, {2000, 0, 0}}, closed);
    Street(3, {{2000, 0, 0}, {3000, 0, 0}});
    if (detour) Street(4, {{1000, 0, 0}, {1000, 1000, 0}, {2000, 1000, 0}, {2000, 0, 0}});
    // The start lies on street 1 and the target on street 3, so the route has to get from x = 1000
    // to x = 2000, either over the closed street or round by street 4.
    auto search = Search({100, 0, 0}, {2900, 0, 0});
    search->Compute(0.0);
    if (detour) {
      EXPECT_EQ(search->GetState(), ERouterSearch::kSuccess);
      EXPECT_TRUE(ChainPasses(*search, {1000, 1000, 0}));
    } else {
      EXPECT_EQ(search->GetState(), ERouterSearch::kFailed);
    }
  }
}

// The search walks packed edges kept per mover column and cost mode: each column sees its own
// open streets, and a rebuilt graph is never searched through the edges it had before.
TEST_F(StreetSearch, EachMoverColumnSeesItsOwnStreetsAndARebuiltGraphItsNewEdges) {
  // The reverse of the closed class above: here the truck column is 0, and cars keep the general
  // value of 1.
  const TerrainClass* carsOnly = world_.AddClass("cars only", 1.0f, {{TC_TRUCK, 0.0f}});
  Street(1, {{0, 0, 0}, {1000, 0, 0}});
  Street(2, {{1000, 0, 0}, {2000, 0, 0}}, carsOnly);
  Street(3, {{2000, 0, 0}, {3000, 0, 0}});
  Street(4, {{1000, 0, 0}, {1000, 1000, 0}, {2000, 1000, 0}, {2000, 0, 0}});
  // The rows share one graph and depend on their order. Cars come back after trucks to show that
  // the edges packed for one column do not leak into the other; the last two rows run after street
  // 2 has gone, when cars must take the detour as well.
  struct Case {
    int column;
    bool streetTwoOpen;  // the short way still in the graph
    int32_t state;
    bool detour;
  } const cases[] = {
      {TC_CAR, true, ERouterSearch::kSuccess, false},   {TC_TRUCK, true, ERouterSearch::kSuccess, true},
      {TC_CAR, true, ERouterSearch::kSuccess, false},   {TC_CAR, false, ERouterSearch::kSuccess, true},
      {TC_TRUCK, false, ERouterSearch::kSuccess, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "column " << c.column << (c.streetTwoOpen ? "" : ", street 2 removed"));
    // Two rows ask for the street to be gone, so the check keeps the second from removing it
    // again.
    if (!c.streetTwoOpen && Graph().HasStreet(2)) Graph().RemoveStreet(2, true);
    // Must be set before the search is built, as the mover's column decides which streets are open
    // to it.
    mover_->mTerrainClass = c.column;
    auto search = Search({100, 0, 0}, {2900, 0, 0});
    search->Compute(0.0);
    ASSERT_EQ(search->GetState(), c.state);
    EXPECT_EQ(ChainPasses(*search, {1000, 1000, 0}), c.detour);
  }
  // Without the detour nobody gets through any more.
  Graph().RemoveStreet(4, true);
  // With streets 2 and 4 gone, nothing joins x = 1000 to x = 2000, so both columns must fail even
  // though each found a route in the rows above.
  for (const int column : {TC_CAR, TC_TRUCK}) {
    mover_->mTerrainClass = column;
    auto search = Search({100, 0, 0}, {2900, 0, 0});
    search->Compute(0.0);
    EXPECT_EQ(search->GetState(), ERouterSearch::kFailed) << column;
  }
}

// Two ways of equal length round a square: the search closes equal costs lower node first, so
// the corner with the lower node number is passed, whichever street was entered first; two
// targets at equal cost end at the lower one.
TEST_F(StreetSearch, EqualCostsAreTakenInNodeOrderWhateverTheStreetOrder) {
  const std::vector<eng::Vec3> south{{0, 0, 0}, {1000, 0, 0}, {1000, 1000, 0}};
  const std::vector<eng::Vec3> west{{0, 0, 0}, {0, 1000, 0}, {1000, 1000, 0}};
  for (const bool southFirst : {true, false}) {
    SCOPED_TRACE(southFirst ? "south street first" : "west street first");
    Graph().Clear();
    // Swapping the two lists swaps the order in which the corners are entered, and so may change
    // which of them has the lower number.
    Street(1, southFirst ? south : west);
    Street(2, southFirst ? west : south);
    const int start = NodeAt({0, 0, 0});
    const int goal = NodeAt({1000, 1000, 0});
    const int southCorner = NodeAt({1000, 0, 0});
    const int westCorner = NodeAt({0, 1000, 0});
    // NodeAt gives -1 for a missing node, which must not reach Run as a node number.
    ASSERT_TRUE(start >= 0 && goal >= 0 && southCorner >= 0 && westCorner >= 0);
    std::vector<int32_t> chain;
    float cost = -1.0f;
    ASSERT_TRUE(StreetDijkstra::Run(Graph(), {start}, {goal}, TC_CAR, 0, chain, &cost));
    EXPECT_FLOAT_EQ(cost, 2000.0f);
    // The chain runs backwards, from the goal to the start. Both ways cost 1000 + 1000 = 2000, so
    // only the node numbers can decide; taking the minimum keeps the expectation free of any
    // assumption about numbering.
    EXPECT_EQ(chain, (std::vector<int32_t>{goal, std::min(southCorner, westCorner), start}));
    // Both corners are 1000 from the start and both are targets, so the tie now lies between the
    // ends themselves.
    ASSERT_TRUE(StreetDijkstra::Run(Graph(), {start}, {southCorner, westCorner}, TC_CAR, 0, chain, &cost));
    EXPECT_EQ(chain, (std::vector<int32_t>{std::min(southCorner, westCorner), start}));
  }
}

// Sets a short road through poor terrain against a detour three times as long (3000 against 1000
// between x = 1000 and x = 2000), so the route taken shows whether the cost mode looks at terrain.
TEST_F(StreetSearch, TheTimeCostTakesTheLongerRoadThroughBetterTerrain) {
  // Low terrain value (0.1) along the direct road.
  world_.AddArea(90, {{1000, -100, -50}, {2000, -100, -50}, {2000, 100, -50}, {1000, 100, -50}}, 200.0f,
                 world_.AddClass("mud", 0.1f));
  // The area enters the terrain grid before any street is added, so it is in place whenever the
  // edges' costs are worked out.
  ECollisionVObject area(90);
  finder_.GetEnvironment().GetTerrainGrid().AddShapeExact(area);
  Street(1, {{0, 0, 0}, {1000, 0, 0}});
  Street(2, {{1000, 0, 0}, {2000, 0, 0}});
  Street(3, {{2000, 0, 0}, {3000, 0, 0}});
  Street(4, {{1000, 0, 0}, {1000, 1000, 0}, {2000, 1000, 0}, {2000, 0, 0}});
  // Only mode 1 leaves the short road; modes 0 and 2 both stay on it.
  struct Case {
    int32_t costMode;
    bool detour;
  } const cases[] = {{0, false}, {1, true}, {2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.costMode);
    auto search = Search({100, 0, 0}, {2900, 0, 0}, ERouterStreetSearch::kPathCost, c.costMode);
    search->Compute(0.0);
    ASSERT_EQ(search->GetState(), ERouterSearch::kSuccess);
    EXPECT_EQ(ChainPasses(*search, {1000, 1000, 0}), c.detour);
    // The path cost sums the time costs of the chain's edges.
    float expected = 0.0f;
    const std::vector<int32_t>& chain = search->GetNodeChain();
    // Adds up time costs in all three modes, also where the route was not chosen by time. Writing
    // the bound as i + 1 < size keeps an empty chain from wrapping the unsigned size below zero.
    for (size_t i = 0; i + 1 < chain.size(); ++i) expected += search->GetEdgeTimeCost(chain[i], chain[i + 1]);
    EXPECT_FLOAT_EQ(search->GetPathCost(), expected);
    // Without this, a cost left at zero on both sides would pass the comparison.
    EXPECT_GT(expected, 0.0f);
  }
}

// ---------------------------------------------------------------------------------------------
// Lane points, sides and corners

TEST_F(StreetSearch, ExactEndsFrameTheLanePointsOnTheSideOfTheFlag) {
  for (const bool side : {false, true}) {
    SCOPED_TRACE(side);
    world_.missionSideFlag = side;
    // Clears the whole environment so that the second round enters the avenue afresh with the
    // other side flag set.
    finder_.GetEnvironment().Clear();
    Avenue(50.0f);
    auto search = Search({0, 0, 0}, {2000, 0, 0}, ERouterStreetSearch::kExactEnds | ERouterStreetSearch::kPathCost);
    search->Compute(0.0);
    ASSERT_EQ(search->GetState(), ERouterSearch::kSuccess);
    const std::vector<eng::Vec4>& lane = search->GetLanePoints();
    ASSERT_EQ(search->GetNodeChain().size(), 3u);
    // Three chain nodes give three lane points, and the exact ends add one before and one after: 3
    // + 2 = 5.
    ASSERT_EQ(lane.size(), 5u);
    EXPECT_FLOAT_EQ(lane[0].x, 0.0f);
    EXPECT_FLOAT_EQ(lane[0].y, 0.0f);
    EXPECT_FLOAT_EQ(lane[4].x, 2000.0f);
    EXPECT_FLOAT_EQ(lane[4].y, 0.0f);
    // Driving along +x the lane lies to the left (+y) with the flag, to the right without.
    for (size_t i = 1; i <= 3; ++i) {
      // Index 0 is the exact start, so lane point i belongs to node i - 1: i = 1, 2, 3 give x = 0,
      // 1000, 2000.
      EXPECT_NEAR(lane[i].x, 1000.0f * static_cast<float>(i - 1), 1e-3f);
      EXPECT_NEAR(lane[i].y, side ? 50.0f : -50.0f, 1e-3f);
    }
    // With both flags the cost adds the two joins to the exact ends.
    EXPECT_NEAR(search->GetPathCost(), 2000.0f + 2.0f * (eng::Vec3{0, 50, lane[1].z}.Length()), 0.5f);
  }
}

TEST(StreetSearchCorners, EachModePlacesTheInnerLanePoint) {
  const eng::Vec3 p{0, 0, 0}, k{1000, 0, 0}, ahead{2000, 0, 0}, left{1000, 1000, 0};
  // The components of a vector of length 50 along the bisector of the right angle, about 35.36
  // each.
  const float h = 50.0f / std::sqrt(2.0f);
  // Each row drives from p along +x through the corner k to next, and the offset is relative to k.
  // Without the side flag the lane is on the right: (0, -50) on the way in and (50, 0) on the way
  // out after a left turn. Mode 0 takes the crossing of the two lane lines, (50, -50), and mode 3
  // only the outgoing offset, (50, 0).
  struct Case {
    const char* name;
    int mode;
    eng::Vec3 next;
    eng::Vec3 offset;
  } const cases[] = {
      {"mode 0 straight: K + b q1", 0, ahead, {0, -50, 0}},
      {"mode 0 right angle: the offset lines cross", 0, left, {50, -50, 0}},
      {"mode 1 right angle", 1, left, {50, -50, 0}},
      {"mode 1 straight: the first offset", 1, ahead, {0, -50, 0}},
      {"mode 2 bisector", 2, left, {h, -h, 0}},
      {"mode 3 outgoing side", 3, left, {50, 0, 0}},
      {"any other mode: the node", 7, left, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const eng::Vec3 got = ERouterStreetSearch::GetCornerOffset(c.mode, p, k, c.next, 50.0f, 50.0f, 50.0f, false);
    EXPECT_NEAR(got.x, c.offset.x, 1e-3f);
    EXPECT_NEAR(got.y, c.offset.y, 1e-3f);
    EXPECT_NEAR(got.z, c.offset.z, 1e-3f);
  }
  // The side flag mirrors the offset.
  const eng::Vec3 mirrored = ERouterStreetSearch::GetCornerOffset(0, p, k, ahead, 50.0f, 50.0f, 50.0f, true);
  // The same straight corner gives y = -50 in the table above, so the flag only turns the sign.
  EXPECT_NEAR(mirrored.y, 50.0f, 1e-3f);
}

TEST_F(StreetSearch, TheStreetModeVariableChoosesTheCornerRule) {
  // Found by name in the shared manager, and null if no such variable is registered.
  BLCVar* mode = BLCVarManager::GetInstance()->Find("zq_rf_streetmode");
  ASSERT_NE(mode, nullptr);
  if (mode != nullptr) {
    Street(1, {{0, 0, 0}, {1000, 0, 0}, {1000, 1000, 0}, {1000, 2000, 0}}, nullptr, 50.0f);
    for (const int m : {0, 3}) {
      SCOPED_TRACE(m);
      // Set before the search is built and run, so that the whole search works under one corner
      // rule.
      mode->SetInt(m);
      auto search = Search({0, 0, 0}, {1000, 2000, 0});
      search->Compute(0.0);
      ASSERT_EQ(search->GetState(), ERouterSearch::kSuccess);
      const std::vector<eng::Vec4>& lane = search->GetLanePoints();
      // One lane point per node: without kExactEnds no end points are added.
      ASSERT_EQ(lane.size(), 4u);
      EXPECT_NEAR(lane[1].x, 1050.0f, 1e-3f);
      // Index 1 is the corner at (1000, 0). Mode 0 puts it at (1050, -50) and mode 3 at (1050, 0),
      // so y alone shows which rule was used.
      EXPECT_NEAR(lane[1].y, m == 0 ? -50.0f : 0.0f, 1e-3f);
    }
    // The variable is shared by the whole process, so later tests must find it at 0 again.
    mode->SetInt(0);
  }
}

// ---------------------------------------------------------------------------------------------
// The path

TEST(StreetSearchPath, ThePathEndsAtTheSecondOfTwoPointsAndShortOfTheLastOfMore) {
  // For n points the path has 2 * (n - 1) nodes: 2, 4 and 6 for two, three and four points. From
  // three points on it stops before the last one: a final step of 1000 ends at 800, and a final
  // step of 100 ends at 60.
  struct Case {
    const char* name;
    std::vector<eng::Vec4> points;
    int nodes;
    eng::Vec3 end;
  } const cases[] = {
      {"two points", {StreetSearchP(0, 0), StreetSearchP(300, 0)}, 2, {300, 0, 0}},
      {"three points, long last step", {StreetSearchP(0, 0), StreetSearchP(1000, 0), StreetSearchP(1000, 1000)}, 4, {1000, 800, 0}},
      {"three points, short last step", {StreetSearchP(0, 0), StreetSearchP(1000, 0), StreetSearchP(1000, 100)}, 4, {1000, 60, 0}},
      {"four points", {StreetSearchP(0, 0), StreetSearchP(1000, 0), StreetSearchP(1000, 1000), StreetSearchP(2000, 1000)}, 6, {1800, 1000, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ERouterPath path;
    ERouterStreetSearch::BuildPath(c.points, path);
    EXPECT_EQ(path.GetType(), ERouterPath::kCurveForward);
    ASSERT_EQ(path.GetNodeCount(), c.nodes);
    const eng::Vec4& first = path.GetNode(0).position;
    EXPECT_FLOAT_EQ(first.x, 0.0f);
    const eng::Vec4& last = path.GetNode(path.GetNodeCount() - 1).position;
    EXPECT_NEAR(last.x, c.end.x, 1e-3f);
    EXPECT_NEAR(last.y, c.end.y, 1e-3f);
    // Every node after the first is reached forwards along a curve.
    for (int32_t i = 1; i < path.GetNodeCount(); ++i) EXPECT_EQ(path.GetNode(i).moveFlags, 1);
    // Asks by distance instead of by node: half way along, the path must give the same forward
    // flag as its nodes.
    EXPECT_EQ(path.GetMoveFlagsAt(path.GetLength() * 0.5f), 1);
  }
  // Fewer than two points leave the path alone.
  ERouterPath untouched(ERouterPath::kPolyline);
  // The path starts as a polyline because a successful build would turn it into kCurveForward, so
  // any touch would show in its type.
  ERouterStreetSearch::BuildPath({StreetSearchP(1, 2)}, untouched);
  EXPECT_EQ(untouched.GetType(), ERouterPath::kPolyline);
  EXPECT_EQ(untouched.GetNodeCount(), 0);
}

// ---------------------------------------------------------------------------------------------
// The saved form

TEST_F(StreetSearch, TheRecordRoundTripsAndACutRecordFailsTheLoad) {
  Avenue();
  // Uses a cost mode other than 0 and asks for the path cost, so that the loaded fields compared
  // below cannot match merely by being zero.
  auto search = Search({100, 0, 0}, {2900, 0, 0}, ERouterStreetSearch::kPathCost, 1);
  search->Compute(0.0);
  ASSERT_EQ(search->GetState(), ERouterSearch::kSuccess);
  const testsupport::Bytes bytes = WriteArchive([&](BLArchive& a) { return search->SerializeTo(a); }, true);
  ERouterStreetSearch loaded;
  ASSERT_TRUE(ReadArchive(bytes, [&](BLArchive& a) { return loaded.SerializeFrom(a); }));
  EXPECT_EQ(loaded.GetState(), ERouterSearch::kSuccess);
  EXPECT_EQ(loaded.GetStartMatch(), search->GetStartMatch());
  EXPECT_EQ(loaded.GetStartNodeA(), search->GetStartNodeA());
  EXPECT_EQ(loaded.GetStartNodeB(), search->GetStartNodeB());
  EXPECT_EQ(loaded.GetTargetMatch(), search->GetTargetMatch());
  EXPECT_EQ(loaded.GetTargetNodeA(), search->GetTargetNodeA());
  EXPECT_EQ(loaded.GetTargetNodeB(), search->GetTargetNodeB());
  EXPECT_EQ(loaded.GetCostMode(), 1);
  EXPECT_FLOAT_EQ(loaded.GetPathCost(), search->GetPathCost());
  // The path has to come out of the record too: the loaded search hands it over without having
  // computed anything.
  ERouterPath path;
  EXPECT_EQ(loaded.GetResult(path), ERouterSearch::kSuccess);
  EXPECT_EQ(path.GetNodeCount(), search->GetPath().GetNodeCount());

  // Cut anywhere within the street part (after the common part), the load fails.
  ERouterSearch& common = *search;
  // The qualified call writes only the base class's part of the record, and its length marks where
  // the street part begins.
  const testsupport::Bytes head = WriteArchive([&](BLArchive& a) { return common.ERouterSearch::SerializeTo(a); }, true);
  // Without a street part the loop below would not run once and would prove nothing.
  ASSERT_LT(head.size(), bytes.size());
  // The first cut drops the whole street part, and later ones keep four bytes more each time. The
  // bound is strict, so the complete record, which would load, is left out.
  for (size_t cut = head.size(); cut < bytes.size(); cut += 4) {
    SCOPED_TRACE(cut);
    // A new object for each cut, so nothing read from an earlier, longer or shorter record can
    // carry over.
    ERouterStreetSearch partial;
    const testsupport::Bytes shorter(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
    EXPECT_FALSE(ReadArchive(shorter, [&](BLArchive& a) { return partial.SerializeFrom(a); }));
  }
}

TEST_F(StreetSearch, ALoadedComputingSearchRunsOnTheRebuiltGraph) {
  Avenue();
  auto search = Search({100, 0, 0}, {2900, 0, 0});
  ASSERT_EQ(search->GetState(), ERouterSearch::kComputing);
  // Saved before Compute has run, so the record holds a search that still has its work ahead of
  // it.
  const testsupport::Bytes bytes = WriteArchive([&](BLArchive& a) { return search->SerializeTo(a); }, true);
  ERouterStreetSearch loaded;
  ASSERT_TRUE(ReadArchive(bytes, [&](BLArchive& a) { return loaded.SerializeFrom(a); }));
  // The loaded object never went through the constructor with mover and target; the record alone
  // must let it find the mover and go on from its matched nodes.
  loaded.Compute(0.0);
  EXPECT_EQ(loaded.GetState(), ERouterSearch::kSuccess);
  // Nodes the graph no longer has find nothing instead of reading past it.
  Graph().Clear();
  ERouterStreetSearch stale;
  ASSERT_TRUE(ReadArchive(bytes, [&](BLArchive& a) { return stale.SerializeFrom(a); }));
  // The record holds node numbers, not the graph, so after Clear they point at nothing. The mover
  // is still in the scene, which is why the result is kFailed and not kFailedCanceled.
  stale.Compute(0.0);
  EXPECT_EQ(stale.GetState(), ERouterSearch::kFailed);
}

// ---------------------------------------------------------------------------------------------
// Dijkstra against Boost Graph

TEST_F(StreetSearch, DijkstrasCostsEqualBoostGraphsOnSeededRandomCities) {
  using BoostGraph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                           boost::property<boost::edge_weight_t, double>>;
  // Low terrain value over a quarter of the city, for the time costs.
  world_.AddArea(90, {{0, 0, -50}, {4000, 0, -50}, {4000, 4000, -50}, {0, 4000, -50}}, 200.0f,
                 world_.AddClass("gravel", 0.3f));
  // The area covers x and y from 0 to 4000 while the streets spread over -4000 to 4000 both ways,
  // so some edges cross slow ground and others do not.
  ECollisionVObject area(90);
  finder_.GetEnvironment().GetTerrainGrid().AddShapeExact(area);
  // Fixed seeds make a failure repeatable with the same standard library.
  for (const unsigned seed : {1u, 7u, 42u}) {
    SCOPED_TRACE(seed);
    Graph().Clear();
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> coordinate(-4000.0f, 4000.0f);
    for (int32_t id = 1; id <= 14; ++id) {
      // Braces evaluate their elements from left to right, so x is drawn before y and the city
      // follows from the seed alone.
      const eng::Vec3 a{coordinate(rng), coordinate(rng), 0.0f};
      const eng::Vec3 b{coordinate(rng), coordinate(rng), 0.0f};
      Street(id, {a, b});
    }
    const int n = Graph().GetNodeCount();
    // The standard does not fix how a distribution turns engine output into values, so the size of
    // the city is checked instead of assumed.
    ASSERT_GT(n, 20);
    for (const int32_t costMode : {0, 1}) {
      SCOPED_TRACE(costMode);
      BoostGraph reference(static_cast<size_t>(n));
      // Copies the outgoing edges of each node into a directed Boost graph. Both sides take their
      // weights from the same EdgeCost, so a difference can come only from the search itself.
      for (int i = 0; i < n; ++i) {
        const ERouterStreetNode& node = Graph().GetNode(i);
        for (int e = 0; e < node.GetEdgeCount(); ++e) {
          const ERouterStreetEdge& edge = node.GetEdge(e);
          boost::add_edge(static_cast<size_t>(i), static_cast<size_t>(edge.mTarget),
                          static_cast<double>(StreetDijkstra::EdgeCost(edge, TC_CAR, costMode)), reference);
        }
      }
      std::uniform_int_distribution<int> pick(0, n - 1);
      int reachable = 0;
      for (int pair = 0; pair < 12; ++pair) {
        const int s = pick(rng);
        const int t = pick(rng);
        // Boost fills in the distance to each node from s, and leaves nodes it cannot reach at the
        // largest double.
        std::vector<double> distance(static_cast<size_t>(n));
        boost::dijkstra_shortest_paths(reference, static_cast<size_t>(s), boost::distance_map(distance.data()));
        std::vector<int32_t> chain;
        float cost = -1.0f;
        const bool found = StreetDijkstra::Run(Graph(), {s}, {t}, TC_CAR, costMode, chain, &cost);
        const double want = distance[static_cast<size_t>(t)];
        // Comparing against half the largest double separates that unreachable mark from real
        // costs without an exact comparison.
        const bool reached = want < std::numeric_limits<double>::max() / 2;
        EXPECT_EQ(found, reached) << s << " -> " << t;
        // A disagreement has already been reported above; the cost and the chain mean something
        // only when both sides found a route.
        if (!found || !reached) continue;
        ++reachable;
        // The allowance grows with the cost because one side sums in float and the other in
        // double: at 10000 it is 1 + 0.001. The fixed part covers s equal to t, where the cost is
        // 0.
        EXPECT_NEAR(cost, want, 1e-4 * want + 1e-3) << s << " -> " << t;
        ASSERT_FALSE(chain.empty());
        // The chain runs from the target back to the start; when both are the same node, these two
        // checks meet on it.
        EXPECT_EQ(chain.front(), t);
        EXPECT_EQ(chain.back(), s);
      }
      // If none of the drawn pairs were connected, the cost comparison above would never have run.
      EXPECT_GT(reachable, 0);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Matching through the edge grid against a scan of every edge

TEST_F(StreetSearch, TheEdgeGridMatchesEveryPointAsTheScanOfEveryEdgeDoes) {
  // Compares every field of the two answers for points on, between, above and far outside the
  // streets; the square lattice makes many equal scores, which both must break alike.
  const auto expectSame = [&](const eng::Vec3& q) {
    // The grid is the quick way to the answer and the scan the reference; both see the same graph
    // and the same point.
    const ERouterStreetSearch::Nearest grid = ERouterStreetSearch::FindNearest(Graph(), q);
    const ERouterStreetSearch::Nearest scan = ERouterStreetSearch::FindNearestByScan(Graph(), q);
    const auto text = [&] { return ::testing::Message() << q.x << " " << q.y << " " << q.z; };
    EXPECT_EQ(grid.match, scan.match) << text();
    EXPECT_EQ(grid.nodeA, scan.nodeA) << text();
    EXPECT_EQ(grid.nodeB, scan.nodeB) << text();
    EXPECT_EQ(grid.edgeFrom, scan.edgeFrom) << text();
    EXPECT_EQ(grid.edgeTo, scan.edgeTo) << text();
    // Compared exactly and not within a tolerance, so both ways must arrive at the same
    // floating-point result.
    EXPECT_TRUE(grid.point == scan.point) << text();
  };
  struct City {
    const char* name;
    unsigned seed;
    bool lattice;
  } const cities[] = {{"random streets, some raised", 3u, false}, {"random streets", 11u, false},
                      {"a lattice of equal blocks", 5u, true}};
  for (const City& city : cities) {
    SCOPED_TRACE(city.name);
    Graph().Clear();
    // The graph is empty here, so both ways must also agree on finding nothing.
    expectSame({0, 0, 0});
    std::mt19937 rng(city.seed);
    std::uniform_real_distribution<float> coordinate(-5000.0f, 5000.0f);
    int32_t id = 1;
    if (city.lattice) {
      // Seven streets each way at -3000 to 3000 in steps of 1000, which gives 7 * 7 = 49 crossings
      // and leaves id at 15.
      for (int k = -3; k <= 3; ++k) {
        const float at = 1000.0f * static_cast<float>(k);
        Street(id++, {{-3000, at, 0}, {3000, at, 0}});
        Street(id++, {{at, -3000, 0}, {at, 3000, 0}});
      }
    } else {
      for (; id <= 30; ++id) {
        // Every fifth street is raised to 400, six of the thirty, so that height counts in the
        // scores.
        const float z = id % 5 == 0 ? 400.0f : 0.0f;
        Street(id, {{coordinate(rng), coordinate(rng), z}, {coordinate(rng), coordinate(rng), z}});
      }
    }
    ASSERT_GT(Graph().GetNodeCount(), 20);
    // Reaches eight times as far as the streets do, for points well outside the area they cover;
    // the heights run from below the ground streets to above the raised ones.
    std::uniform_real_distribution<float> far(-40000.0f, 40000.0f), height(-300.0f, 700.0f);
    for (int k = 0; k < 400; ++k) expectSame({coordinate(rng), coordinate(rng), height(rng)});
    for (int k = 0; k < 50; ++k) expectSame({far(rng), far(rng), 0.0f});
    // Exactly on the nodes and half way along the lattice's blocks.
    for (int i = 0; i < Graph().GetNodeCount(); ++i) {
      const eng::Vec3& p = Graph().GetNode(i).GetPosition();
      expectSame(p);
      // On the lattice this is the middle of a block: from the node (0, 0) it is (500, 500), which
      // is 500 from all four sides, so the tie rule alone picks the edge.
      expectSame(p + eng::Vec3{500.0f, 500.0f, 0.0f});
    }
    // A street added later is found at once: the grid follows the rebuilt graph.
    Street(id, {{20000, 20000, 0}, {21000, 20000, 0}});
    // The new street lies at 20000, far beyond the earlier ones, and the query is 10 beside its
    // middle, so a grid still built for the old streets could not give this match.
    const ERouterStreetSearch::Nearest added = ERouterStreetSearch::FindNearest(Graph(), {20500, 20010, 0});
    EXPECT_EQ(added.match, ERouterStreetSearch::kOnEdge);
    expectSame({20500, 20010, 0});
  }
}

}  // namespace
