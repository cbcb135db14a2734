// The street-route mode of the path-following action over a route finder whose searches the tests
// finish by hand: splitting the street route into join candidates (or giving the street up), the
// entry search (to the street, to the goal itself, or failing), the exit search, the drive over
// the three routes and the turn indicators.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "game/actions/action_cvars.h"
#include "game/actions/find_path.h"
#include "game/routefinder/route_finder.h"
#include "game/routefinder/router_search.h"
#include "game/routefinder/router_target.h"
#include "tests/game/actions/actions_test_support.h"
#include "tests/support/router_scene.h"

namespace {

// A polyline through the points, driven forwards, each node heading along its segment.
ERouterPath FindPathStreetPolyline(const std::vector<eng::Vec3>& points) {
  // A path made of polyline nodes. At least two points are needed, because the first node reads
  // points[1] to get its direction.
  ERouterPath path(ERouterPath::kPolyline);
  for (size_t k = 0; k < points.size(); ++k) {
    // The first node looks along the segment that leaves it, and each later one along the segment
    // that arrives at it. A corner node therefore still has the heading from before the turn.
    const eng::Vec3 d = k == 0 ? points[1] - points[0] : points[k] - points[k - 1];
    float heading = std::atan2(d.y, d.x);
    // atan2 gives -pi to pi; negative angles are moved up by a full turn. A segment straight down
    // the y axis gives -pi/2 and is stored as 3pi/2.
    if (heading < 0.0f) heading += 2.0f * eng::kPi;
    path.AddNode(Point(points[k]), heading, 1);
  }
  return path;
}

// Each search start as the route finder got it.
struct StreetStart {
  // The search kind, kLocal or kStreet in these tests.
  int32_t kind = 0;
  eng::Vec3 from;
  // This and the point count stay 0 when a search starts without a target.
  int32_t targetKind = 0;
  int32_t targetPoints = 0;
};
// Filled by the start functions, which are free functions and cannot reach the fixture. The order
// of entries is the order of the searches, so tests index it: 0 is the street search, 1 the search
// that follows it.
std::vector<StreetStart> gStreetStarts;

// A search that computes until the test finishes it with a state and a route.
class StreetHandSearch : public ERouterSearch {
 public:
  using ERouterSearch::ERouterSearch;
  // Does no work, so the state changes only through Finish, however often the route finder runs
  // the search.
  void Compute(double) override {}
  int32_t GetResult(ERouterPath& out) override {
    // The route is handed out only on one of the two success states. With any other state the
    // caller's path is left untouched.
    if (mState == kSuccess || mState == kSuccessWithLimit) out.Assign(mPath);
    return mState;
  }
  // Only stores the outcome. The action notices it at its next Update, so tests call that right
  // after.
  void Finish(int32_t state, const ERouterPath& route) {
    mState = state;
    mPath.Assign(route);
  }
};

// The kind is a template argument because this function takes no parameters that could carry it.
template <int32_t Kind>
std::unique_ptr<ERouterSearch> MakeEmptyStreetSearch() {
  return std::make_unique<StreetHandSearch>(Kind);
}
template <int32_t Kind>
std::unique_ptr<ERouterSearch> StartStreetHand(EGenericObject* object, const ETransform& start, const ERouterTarget* target,
                                         int32_t flags, int32_t, int32_t) {
  // The start is recorded before the search is made. Only the kind, start position and target are
  // kept; the flags go on to the search, and the last two arguments are ignored.
  gStreetStarts.push_back({Kind, start.position, target != nullptr ? target->GetKind() : 0,
                     target != nullptr ? target->GetPointCount() : 0});
  return std::make_unique<StreetHandSearch>(Kind, object, start, target, flags);
}

class Car : public EGenericObject {
 public:
  Car() : EGenericObject(AK_VEHICLE) {}
  bool IsCivil() const override { return true; }
  // The same speed on every call, whether or not the car is moving.
  float GetSpeed() const override { return 10.0f; }
};

class FindPathStreet : public actiontest::ActionFixture {
 protected:
  void SetUp() override {
    ActionFixture::SetUp();
    gStreetStarts.clear();
    for (int32_t kind : {ERouterSearch::kLocal, ERouterSearch::kStreet}) {
      const ERouteFinder::SearchKind* existing = ERouteFinder::FindSearchKind(kind);
      // A kind that is not registered is saved as an empty entry, so TearDown can write back both
      // kinds without a special case.
      saved_[kind] = existing != nullptr ? *existing : ERouteFinder::SearchKind{};
    }
    ERouteFinder::SetSearchKind(ERouterSearch::kLocal,
                                {&MakeEmptyStreetSearch<ERouterSearch::kLocal>, &StartStreetHand<ERouterSearch::kLocal>});
    ERouteFinder::SetSearchKind(ERouterSearch::kStreet,
                                {&MakeEmptyStreetSearch<ERouterSearch::kStreet>, &StartStreetHand<ERouterSearch::kStreet>});
    finder_ = std::make_unique<ERouteFinder>();
    // The scene gets a plain pointer while the fixture keeps ownership, so the pointer has to be
    // withdrawn before the finder is destroyed.
    SetSceneRouteFinder(finder_.get());
    car_ = new Car();
    car_->mPlayerUnit = true;
    car_->mPosition = {0.0f, 0.0f, 0.0f};
    ASSERT_NE(Add(car_), nullptr);
    // Half of this, 30, is the distance within which the exit test expects the end of an entry
    // route to match a street node.
    car_->mBoundsRadius2D = 60.0f;
  }
  void TearDown() override {
    ActionFixture::TearDown();  // the scene goes first; it still asks the route finder
    // Cleared before the finder is freed, so the scene is never left with a dangling pointer.
    SetSceneRouteFinder(nullptr);
    finder_.reset();
    // The search kinds are registered through static calls and outlive the fixture. Without this,
    // later tests in the same program would get the hand-finished searches.
    for (int32_t kind : {ERouterSearch::kLocal, ERouterSearch::kStreet}) ERouteFinder::SetSearchKind(kind, saved_[kind]);
  }
  // The car ordered to the goal: its street search has started.
  EActionFindPath* Order(const eng::Vec3& goal) {
    auto* action = car_->PushAction<EActionFindPath>(APM_APPEND, goal.x, goal.y, goal.z, 0u);
    EXPECT_NE(action, nullptr);
    if (action == nullptr) return nullptr;
    action->Update();
    // Counts from an empty record, so a test that orders more than once must clear gStreetStarts
    // first.
    EXPECT_EQ(gStreetStarts.size(), 1u);
    EXPECT_TRUE(action->IsStreetMode());
    return action;
  }
  void Finish(int32_t state, const ERouterPath& route) {
    auto* search = dynamic_cast<StreetHandSearch*>(finder_->FindSearch(car_));
    // Null when the car has no search or when it is of another type. The assertion leaves only
    // this helper; the calling test runs on.
    ASSERT_NE(search, nullptr);
    if (search != nullptr) search->Finish(state, route);
  }
  // Ordered to (5000, 0); the street route is handed back and split.
  EActionFindPath* OrderOverStreet(const ERouterPath& street) {
    EActionFindPath* action = Order({5000.0f, 0.0f, 0.0f});
    if (action == nullptr) return nullptr;
    Finish(ERouterSearch::kSuccess, street);
    // This single update takes the street route, splits it and starts the next search, which is
    // why two starts are on record when the helper returns.
    action->Update();
    return action;
  }

  routertest::RouterScene world_;
  std::unique_ptr<ERouteFinder> finder_;
  std::map<int32_t, ERouteFinder::SearchKind> saved_;
  Car* car_ = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Splitting the street route

TEST_F(FindPathStreet, AStreetRouteWithoutGoodJoinPointsIsGivenUpForFreeTerrain) {
  // The look-ahead reaches 0.05 x 50 x 10 x 5 x 2 = 250.
  struct Case {
    const char* name;
    std::vector<eng::Vec3> street;
    // True if an entry search towards the candidates should follow, false if a local search
    // straight to the goal should.
    bool entry;
    size_t candidates;
  } const cases[] = {
      {"every node within the look-ahead", {{0, 0, 0}, {100, 0, 0}, {240, 0, 0}}, false, 0},
      {"every join makes the trip longer", {{1000, 3000, 0}, {2000, 3000, 0}, {4000, 3000, 0}}, false, 0},
      {"the street ends 4000 from the goal", {{300, 0, 0}, {500, 0, 0}, {900, 0, 0}}, false, 0},
      {"joins 4000 away or more", {{0, 4100, 0}, {4000, 4100, 0}, {5000, 200, 0}}, false, 0},
      {"good joins: the first three beyond reach", {{0, 0, 0}, {300, 0, 0}, {1000, 0, 0}, {2000, 0, 0}, {4800, 0, 0}},
       true, 3},
  };
  // The goal is at (5000, 0), the car at the origin. In the first case the farthest node, 240,
  // lies inside 250. In the second, joining at (1000, 3000) costs about 3162 to get there, 3000
  // along the street and 3162 to the goal, against 5000 straight. In the third, the last node is
  // 4100 short of the goal. In the fourth, the nearest join is 4100 from the car. In the last,
  // node 0 is within reach, 300, 1000 and 2000 are taken, and 4800 is left out.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both resets are needed per case: Order expects exactly one start, and the previous case's
    // action would otherwise still be in the list.
    gStreetStarts.clear();
    car_->GetActionList().Clear();
    EActionFindPath* action = OrderOverStreet(FindPathStreetPolyline(c.street));
    ASSERT_NE(action, nullptr);
    if (action == nullptr) continue;
    // Must stop here on a mismatch, because the lines below index the second start.
    ASSERT_EQ(gStreetStarts.size(), 2u);
    EXPECT_EQ(gStreetStarts[0].kind, ERouterSearch::kStreet);
    EXPECT_EQ(gStreetStarts[1].kind, ERouterSearch::kLocal);
    EXPECT_EQ(action->GetCandidateNodes().size(), c.candidates);
    if (c.entry) {
      EXPECT_EQ(action->GetState(), EActionFindPath::kEntrySearch);
      EXPECT_TRUE(action->IsStreetMode());
      // The candidates and the goal itself, the goal last.
      EXPECT_EQ(gStreetStarts[1].targetKind, ERouterTarget::kPointSet);
      EXPECT_EQ(gStreetStarts[1].targetPoints, static_cast<int32_t>(c.candidates) + 1);
      const ERouterTarget* entry = action->GetEntryTarget();
      ASSERT_NE(entry, nullptr);
      if (entry != nullptr) {
        // Compared with the action's own target instead of the ordered 5000, so the check holds
        // even if the action places its goal slightly differently.
        EXPECT_NEAR(entry->GetPoint(entry->GetPointCount() - 1).x, action->GetTarget()->GetPoint(0).x, 1e-3f);
        EXPECT_TRUE(entry->HasHeading(0));
      }
    } else {
      // Giving up the street means a plain search to one point, already started in the same
      // update.
      EXPECT_EQ(action->GetState(), EActionFindPath::kSearching);
      EXPECT_FALSE(action->IsStreetMode());
      EXPECT_EQ(gStreetStarts[1].targetKind, ERouterTarget::kPoint);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The entry and exit searches

const std::vector<eng::Vec3> kStreet = {{0, 0, 0}, {300, 0, 0}, {1000, 0, 0}, {2000, 0, 0}, {4800, 0, 0}};

// The entry target includes the goal, so the search may end there instead of at a join. The street
// and exit parts are then pointless, and the entry route is driven as the only route.
TEST_F(FindPathStreet, AnEntrySearchReachingTheGoalBecomesAPlainMove) {
  EActionFindPath* action = OrderOverStreet(FindPathStreetPolyline(kStreet));
  ASSERT_NE(action, nullptr);
  if (action == nullptr) return;
  ASSERT_EQ(action->GetState(), EActionFindPath::kEntrySearch);
  const eng::Vec4 goal = action->GetTarget()->GetPoint(0);
  // The middle node at y 600 is a marker: every node of kStreet has y 0, so finding 600 in route 1
  // proves that the street route was replaced.
  Finish(ERouterSearch::kSuccess, FindPathStreetPolyline({{0, 0, 0}, {2500, 600, 0}, {goal.x, goal.y, 0}}));
  action->Update();
  EXPECT_FALSE(action->IsStreetMode());
  EXPECT_EQ(action->GetState(), EActionFindPath::kFollowing);
  EXPECT_NEAR(action->GetRoute(1).GetNode(1).position.y, 600.0f, 1e-3f) << "route 1 is now the entry route";
  EXPECT_EQ(gStreetStarts.size(), 2u) << "no exit search";
}

TEST_F(FindPathStreet, AFailedEntrySearchForbidsStreetsAndPlansAgain) {
  EActionFindPath* action = OrderOverStreet(FindPathStreetPolyline(kStreet));
  ASSERT_NE(action, nullptr);
  if (action == nullptr) return;
  // The empty route is never read, since a failed search hands nothing out.
  Finish(ERouterSearch::kFailed, ERouterPath());
  action->Update();
  EXPECT_TRUE(action->IsNoStreet());
  EXPECT_FALSE(action->IsStreetMode());
  EXPECT_EQ(action->GetState(), EActionFindPath::kSearching);
  // Street, entry, then the new local search. Had streets not been ruled out, the third start
  // could have been another street search.
  ASSERT_EQ(gStreetStarts.size(), 3u);
  EXPECT_EQ(gStreetStarts[2].kind, ERouterSearch::kLocal);
  EXPECT_EQ(gStreetStarts[2].targetKind, ERouterTarget::kPoint);
}

TEST_F(FindPathStreet, TheExitSearchStartsAtTheStreetsEndAndALongDetourDropsThePlan) {
  struct Case {
    const char* name;
    std::vector<eng::Vec3> exit;
    bool follows;
  } const cases[] = {
      {"a short exit", {{4800, 0, 0}, {5000, 0, 0}}, true},
      {"an exit longer than going straight", {{4800, 0, 0}, {4800, 6000, 0}, {5000, 0, 0}}, false},
  };
  // The short exit is 200 long. The other runs 6000 out and about 6003 back, some 12000 in all,
  // while the goal is only 5000 from the car.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gStreetStarts.clear();
    car_->GetActionList().Clear();
    EActionFindPath* action = OrderOverStreet(FindPathStreetPolyline(kStreet));
    ASSERT_NE(action, nullptr);
    if (action == nullptr) continue;
    // The entry route ends 10 from the street's second node (within half the car's radius).
    Finish(ERouterSearch::kSuccess, FindPathStreetPolyline({{0, 0, 0}, {150, 40, 0}, {305, 8, 0}}));
    action->Update();
    // An index into the street's nodes, not into the candidates: the node at 300 is candidate 0
    // but street node 1. The entry end (305, 8) is about 9.4 away from it, well under 30.
    EXPECT_EQ(action->GetChosenNode(), 1);
    ASSERT_EQ(action->GetState(), EActionFindPath::kExitSearch);
    ASSERT_EQ(gStreetStarts.size(), 3u);
    EXPECT_NEAR(gStreetStarts[2].from.x, 4800.0f, 1e-3f) << "from the street's last node";
    EXPECT_EQ(gStreetStarts[2].targetKind, ERouterTarget::kPoint);
    Finish(ERouterSearch::kSuccess, FindPathStreetPolyline(c.exit));
    action->Update();
    if (c.follows) {
      EXPECT_EQ(action->GetState(), EActionFindPath::kFollowing);
      EXPECT_TRUE(action->IsStreetMode());
      // Driving begins on the entry route, 0; the street is route 1 and the exit route 2.
      EXPECT_EQ(action->GetCurrentRoute(), 0);
    } else {
      EXPECT_EQ(action->GetState(), EActionFindPath::kSearching);
      EXPECT_FALSE(action->IsStreetMode());
      ASSERT_EQ(gStreetStarts.size(), 4u);
      EXPECT_EQ(gStreetStarts[3].kind, ERouterSearch::kLocal);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Driving the three routes

TEST_F(FindPathStreet, TheCarDrivesOntoTheStreetAlongItAndOffToTheGoal) {
  // Two right-angled corners: at (2000, 0) the street turns from +x to +y, a left, and at (2000,
  // 2000) back to +x, a right.
  const std::vector<eng::Vec3> street = {{0, 0, 0}, {300, 0, 0}, {2000, 0, 0}, {2000, 2000, 0}, {4800, 2000, 0}};
  auto* action = car_->PushAction<EActionFindPath>(APM_APPEND, 5000.0f, 2000.0f, 0.0f, 0u);
  ASSERT_NE(action, nullptr);
  if (action == nullptr) return;
  action->Update();
  Finish(ERouterSearch::kSuccess, FindPathStreetPolyline(street));
  action->Update();
  ASSERT_EQ(action->GetState(), EActionFindPath::kEntrySearch);
  Finish(ERouterSearch::kSuccess, FindPathStreetPolyline({{0, 0, 0}, {150, 30, 0}, {300, 0, 0}}));
  action->Update();
  ASSERT_EQ(action->GetState(), EActionFindPath::kExitSearch);
  const eng::Vec4 goal = action->GetTarget()->GetPoint(0);
  Finish(ERouterSearch::kSuccess, FindPathStreetPolyline({{4800, 2000, 0}, {goal.x, goal.y, 0}}));
  int ticks = 0;
  int lastRoute = 0;
  std::vector<uint32_t> sidesSeen;
  std::vector<int> routesSeen;
  // The first pass picks up the exit route finished above. The tick limit turns a car that never
  // arrives into a failed test instead of an endless loop.
  while (!car_->GetActionList().IsEmpty() && ticks < 5000) {
    car_->GetActionList().Update();
    ++ticks;
    // The list has dropped the finished action, so the pointer must not be used after this point.
    if (car_->GetActionList().IsEmpty()) break;
    EXPECT_GE(action->GetCurrentRoute(), lastRoute) << "routes are driven in order";
    lastRoute = action->GetCurrentRoute();
    // Only changes are recorded, so thousands of ticks shrink to a short sequence that can be
    // compared whole.
    if (routesSeen.empty() || routesSeen.back() != lastRoute) {
      routesSeen.push_back(lastRoute);
    }
    const uint32_t side = action->GetIndicatorSide();
    if (side != 0) {
      EXPECT_EQ(lastRoute, 1) << "the indicators are on only on the street";
    }
    if (sidesSeen.empty() || sidesSeen.back() != side) {
      sidesSeen.push_back(side);
    }
  }
  EXPECT_TRUE(car_->GetActionList().IsEmpty());
  EXPECT_EQ(routesSeen, (std::vector<int>{0, 1, 2}));
  // Off, left for the first corner, right for the second, off again.
  EXPECT_EQ(sidesSeen, (std::vector<uint32_t>{0u, 1u, 2u, 0u}));
  EXPECT_NEAR(car_->mPosition.x, goal.x, 1.0f);
  EXPECT_NEAR(car_->mPosition.y, goal.y, 1.0f);
}

TEST_F(FindPathStreet, TheIndicatorsShowATurnWithin1500AheadAndStayOn500Past) {
  struct Case {
    const char* name;
    eng::Vec3 after;  // where the street goes from its corner at (3000, 0)
    uint32_t side;    // 1 left, 2 right, 0 none
  } const cases[] = {{"left", {3000, 3000, 0}, 1u}, {"right", {3000, -3000, 0}, 2u}, {"gentle", {6000, 500, 0}, 0u}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    car_->GetActionList().Clear();
    auto* action = car_->PushAction<EActionFindPath>(APM_APPEND, c.after.x, c.after.y, 0.0f, 0u);
    ASSERT_NE(action, nullptr);
    if (action == nullptr) continue;
    // The street route is put in by hand and the action is never updated, so no search runs and
    // only the indicator logic is tested. The gentle case bends by about 9.5 degrees, too little
    // to count as a turn.
    action->GetRouteForTest(1).Assign(FindPathStreetPolyline({{0, 0, 0}, {3000, 0, 0}, c.after}));
    struct Step {
      float d;
      bool on;
    } const steps[] = {{0.0f, false}, {1400.0f, false}, {1600.0f, true}, {2999.0f, true}, {3400.0f, true},
                       {3600.0f, false}};
    // Distances along the route, with the corner at 3000. At 1400 the corner is 1600 ahead, so
    // still off; at 1600 it is 1400 ahead, so on. At 3400 it lies 400 behind, still on; at 3600 it
    // lies 600 behind, off. The steps grow as they would for a driving car.
    for (const Step& s : steps) {
      SCOPED_TRACE(s.d);
      action->UpdateIndicators(s.d);
      // For the gentle bend the side is 0, so this expects no indicator at every step.
      EXPECT_EQ(action->GetIndicatorSide(), s.on ? c.side : 0u);
    }
  }
}

}  // namespace
