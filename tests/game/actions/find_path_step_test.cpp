// The following step of the path-following action, ticked at 20 ticks per second on scenes
// built in code: arrival, the speed profile with braking and reversing, the look-ahead collisions
// (following a slower car, making it evade, waiting for crossing traffic, obstacles the search
// knew), waiting and re-planning when blocked, smoothing joins and the dust effect.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "baselib/archive.h"
#include "game/actions/action_cvars.h"
#include "game/actions/find_path.h"
#include "game/actions/small_actions.h"
#include "game/actors/virtual_object.h"
#include "game/routefinder/route_finder.h"
#include "game/routefinder/router_search.h"
#include "game/routefinder/router_target.h"
#include "game/scene/polygon.h"
#include "game/scene/record_versions.h"
#include "game/scene/scene_grid.h"
#include "net/netarchive.h"
#include "particles/particle_effect.h"
#include "particles/particle_manager.h"
#include "tests/game/actions/actions_test_support.h"
#include "tests/support/router_scene.h"

namespace {

// A unit whose person and vehicle answers the test sets.
class StepMover : public EGenericObject {
 public:
  explicit StepMover(uint32_t kind) : EGenericObject(kind) {}
  int GetRoleType() const override { return role; }
  int GetVehicleTypeId() const override { return module; }
  bool IsCivil() const override { return civil; }
  float GetSpeed() const override { return speed; }
  int role = 0;
  int module = 0;
  bool civil = false;
  float speed = 10.0f;
};

// The route the next main search hands back, and how join searches end.
struct SearchScript {
  ERouterPath route;
  int starts = 0;
  int32_t joinState = ERouterSearch::kSuccess;
  float joinBulge = 0.0f;  // the join curve's middle moved sideways by this
  int joins = 0;
};
SearchScript gScript;

ECurve Straight(const eng::Vec3& a, const eng::Vec3& b, float bulge = 0.0f) {
  const eng::Vec3 d = b - a;
  const float length = d.Length();
  const eng::Vec3 side = length > 0.0f ? eng::Vec3{-d.y / length, d.x / length, 0.0f} : eng::Vec3{};
  ECurve curve;
  curve.SetThreePoints(Point(a), Point((a + b) * 0.5f + side * bulge), Point(b));
  return curve;
}

// A polyline through the points, each segment with its move flags (1 forwards, 2 backwards).
ERouterPath Polyline(const std::vector<eng::Vec3>& points, const std::vector<int>& flags) {
  ERouterPath path(ERouterPath::kPolyline);
  for (size_t k = 0; k < points.size(); ++k) {
    const eng::Vec3 d = k == 0 ? points[1] - points[0] : points[k] - points[k - 1];
    float heading = std::atan2(d.y, d.x);
    if (heading < 0.0f) heading += 2.0f * eng::kPi;
    path.AddNode(Point(points[k]), heading, k == 0 ? 1 : flags[k - 1]);
  }
  return path;
}

// A curve path of straight pieces through the points, driven forwards.
ERouterPath CurvePath(const std::vector<eng::Vec3>& points) {
  ERouterPath path(ERouterPath::kCurve);
  path.AddCurveNode(Point(points[0]), Straight(points[0], points[0]), 1);
  for (size_t k = 1; k < points.size(); ++k) path.AddCurveNode(Point(points[k]), Straight(points[k - 1], points[k]), 1);
  return path;
}

// The main search computes until the test finishes it; a join search (flags with 0x200) ends
// at its first slice as the script says, with one curve from its start to its target.
class ScriptedSearch : public ERouterSearch {
 public:
  ScriptedSearch(EGenericObject* object, const ETransform& start, const ERouterTarget* target, int32_t flags)
      : ERouterSearch(kLocal, object, start, target, flags), join_((flags & 0x200) != 0) {}
  explicit ScriptedSearch(int32_t kind) : ERouterSearch(kind) {}
  void Compute(double) override {
    if (!join_ || mState != kComputing) return;
    ++gScript.joins;
    mState = gScript.joinState;
    const eng::Vec3 from{mStartPosition.x, mStartPosition.y, mStartPosition.z};
    const eng::Vec4& to4 = GetTarget()->GetPoint(0);
    const eng::Vec3 to{to4.x, to4.y, to4.z};
    mPath = ERouterPath(ERouterPath::kCurve);
    mPath.AddCurveNode(Point(from), Straight(from, from), 1);
    mPath.AddCurveNode(Point(to), Straight(from, to, gScript.joinBulge), 1);
  }
  int32_t GetResult(ERouterPath& out) override {
    if (mState == kSuccess || mState == kSuccessWithLimit) out.Assign(mPath);
    return mState;
  }
  void Finish() {
    mState = kSuccess;
    mPath.Assign(gScript.route);
  }

 private:
  bool join_ = false;
};

std::unique_ptr<ERouterSearch> MakeEmptyScripted() { return std::make_unique<ScriptedSearch>(ERouterSearch::kLocal); }
std::unique_ptr<ERouterSearch> StartScripted(EGenericObject* object, const ETransform& start,
                                             const ERouterTarget* target, int32_t flags, int32_t, int32_t) {
  if ((flags & 0x200) == 0) ++gScript.starts;
  return std::make_unique<ScriptedSearch>(object, start, target, flags);
}

// A session that counts the movement score.
class ScoreSession : public actiontest::ClockSession {
 public:
  void AddPlayerScore(int player, int scoreKind) override {
    (void)player;
    if (scoreKind == ECS_AGILITY) ++agility;
  }
  int agility = 0;
};

class FindPathStep : public actiontest::ActionFixture {
 protected:
  void SetUp() override {
    ActionFixture::SetUp();
    gScript = SearchScript{};
    for (int32_t kind : {ERouterSearch::kLocal, ERouterSearch::kStreet}) {
      const ERouteFinder::SearchKind* existing = ERouteFinder::FindSearchKind(kind);
      saved_[kind] = existing != nullptr ? *existing : ERouteFinder::SearchKind{};
      ERouteFinder::SetSearchKind(kind, {&MakeEmptyScripted, &StartScripted});
    }
    finder_ = std::make_unique<ERouteFinder>();
    SetSceneRouteFinder(finder_.get());
    world_.gameExists = true;
    score_.mission = &mission_;
    SetSceneGameSession(&score_);
  }
  void TearDown() override {
    ActionFixture::TearDown();  // the scene goes first; it still asks the route finder
    SetSceneRouteFinder(nullptr);
    finder_.reset();
    for (int32_t kind : {ERouterSearch::kLocal, ERouterSearch::kStreet}) ERouteFinder::SetSearchKind(kind, saved_[kind]);
  }

  // A unit with a collision box in the route finder, facing along x (or the heading).
  StepMover* AddMover(uint32_t kind, const eng::Vec3& at, float heading = 0.0f, float speed = 10.0f) {
    const int32_t id = nextId_++;
    routertest::SceneActor& actor = world_.Add(id, kind, at, eng::RotationZ(heading));
    actor.physics.collision = true;
    const bool person = kind == AK_PERSON;
    RouterGeom box;
    box.geomClass = 1;
    box.dimensions = person ? eng::Vec3{30.0f, 30.0f, 180.0f} : eng::Vec3{200.0f, 100.0f, 80.0f};
    box.position = {0.0f, 0.0f, box.dimensions.z / 2.0f};
    actor.physics.geoms = {box};
    auto* unit = new StepMover(kind);
    unit->mID = id;
    unit->mPosition = at;
    unit->mRotation = eng::RotationZ(heading);
    unit->speed = speed;
    unit->mPlayerUnit = true;  // a player's unit: its steps score on a host
    unit->SetBox(person ? eng::Vec3{-15, -15, 0} : eng::Vec3{-100, -50, 0},
                 person ? eng::Vec3{15, 15, 180} : eng::Vec3{100, 50, 80});
    EXPECT_EQ(scene_->AddActor(unit, false), unit);
    unit->mBoundsRadius2D = person ? 15.0f : 60.0f;
    return unit;
  }
  // Orders the unit to the route's end, hands it the route and runs the tick in which it arrives
  // (the first following step).
  EActionFindPath* Order(StepMover* unit, const ERouterPath& route) {
    const ERouterPathNode& end = route.GetNode(route.GetNodeCount() - 1);
    auto* action = unit->PushAction<EActionFindPath>(APM_APPEND, end.position.x, end.position.y, end.position.z, 0u);
    EXPECT_NE(action, nullptr);
    if (action == nullptr) return nullptr;
    action->SetNoStreet(true);
    unit->GetActionList().Update();  // plan: the search starts
    auto* search = dynamic_cast<ScriptedSearch*>(finder_->FindSearch(unit));
    EXPECT_NE(search, nullptr);
    if (search == nullptr) return nullptr;
    gScript.route.Assign(route);
    search->Finish();
    unit->GetActionList().Update();  // the route arrives: following
    if (unit->GetCurrentAction() != action) {
      ADD_FAILURE() << "the action ended in its first step";
      return nullptr;
    }
    EXPECT_EQ(action->GetState(), EActionFindPath::kFollowing);
    return action;
  }
  // Ticks the unit's list until it is empty, at most `limit` ticks; the ticks run.
  static int RunToEnd(EGenericObject& unit, int limit) {
    int ticks = 0;
    while (!unit.GetActionList().IsEmpty() && ticks < limit) {
      unit.GetActionList().Update();
      ++ticks;
    }
    return ticks;
  }

  routertest::RouterScene world_;
  std::unique_ptr<ERouteFinder> finder_;
  std::map<int32_t, ERouteFinder::SearchKind> saved_;
  ScoreSession score_;
  int32_t nextId_ = 100;
};

// ---------------------------------------------------------------------------------------------
// Arrival

struct ArrivalCase {
  const char* what;
  uint32_t kind;
  float speed;
  eng::Vec3 goal;
};

class FindPathArrival : public FindPathStep, public ::testing::WithParamInterface<ArrivalCase> {};

TEST_P(FindPathArrival, TheUnitDrivesItsRouteToTheEndAndTheActionFinishes) {
  const ArrivalCase& c = GetParam();
  StepMover* unit = AddMover(c.kind, {0.0f, 0.0f, 0.0f});
  unit->speed = c.speed;
  const eng::Vec3 corner{c.goal.x * 0.5f, c.goal.y, 0.0f};
  EActionFindPath* action = Order(unit, Polyline({{0.0f, 0.0f, 0.0f}, corner, c.goal}, {1, 1}));
  ASSERT_NE(action, nullptr);
  if (action == nullptr) return;
  const float length = action->GetRoute(1).GetLength();
  std::vector<float> travelled;
  float last = 0.0f;
  int ticks = 0;
  while (!unit->GetActionList().IsEmpty() && ticks < 2000) {
    unit->GetActionList().Update();
    ++ticks;
    const float moved = (unit->mPosition - eng::Vec3{0.0f, 0.0f, 0.0f}).Length();
    (void)moved;
    if (!unit->GetActionList().IsEmpty()) {
      EXPECT_GE(action->GetDistance(), last) << "the unit never goes back along its route";
      last = action->GetDistance();
    }
  }
  EXPECT_TRUE(unit->GetActionList().IsEmpty()) << c.what << " did not finish";
  EXPECT_NEAR(unit->mPosition.x, c.goal.x, 1.0f);
  EXPECT_NEAR(unit->mPosition.y, c.goal.y, 1.0f);
  // At most the full speed: speed x 50 x 0.05 per tick.
  EXPECT_GE(static_cast<float>(ticks), length / (c.speed * 2.5f) - 1.0f);
  EXPECT_EQ(unit->mCurrentSpeed, 0.0f) << "stopped at the end";
  EXPECT_FALSE(unit->mPathMoving);
  EXPECT_EQ(score_.agility, 0) << "the movement score counts on a host only";
}

INSTANTIATE_TEST_SUITE_P(Units, FindPathArrival,
                         ::testing::Values(ArrivalCase{"person", AK_PERSON, 6.0f, {600.0f, 300.0f, 0.0f}},
                                           ArrivalCase{"car", AK_VEHICLE, 12.0f, {1500.0f, -400.0f, 0.0f}}));

TEST_F(FindPathStep, APersonMovesAtItsSpeedAtOnceAndACarBuildsItsSpeedUp) {
  StepMover* person = AddMover(AK_PERSON, {0.0f, 0.0f, 0.0f});
  person->speed = 6.0f;
  StepMover* car = AddMover(AK_VEHICLE, {0.0f, 3000.0f, 0.0f});
  car->speed = 10.0f;
  EActionFindPath* walk = Order(person, Polyline({{0, 0, 0}, {2000, 0, 0}}, {1}));
  EActionFindPath* drive = Order(car, Polyline({{0, 3000, 0}, {3000, 3000, 0}}, {1}));
  ASSERT_NE(walk, nullptr);
  ASSERT_NE(drive, nullptr);
  if (walk == nullptr || drive == nullptr) return;
  EXPECT_FALSE(walk->IsSmoothSpeed());
  EXPECT_TRUE(drive->IsSmoothSpeed());
  EXPECT_FLOAT_EQ(walk->GetCurrentSpeed(), 6.0f);
  EXPECT_NEAR(person->mPosition.x, 6.0f * 2.5f, 1e-3f);
  EXPECT_FLOAT_EQ(drive->GetCurrentSpeed(), 0.5f) << "0.05 of its speed in the first tick";
}

// ---------------------------------------------------------------------------------------------
// Speed profile

TEST_F(FindPathStep, ACarGainsFivePercentATickBrakesOverTheLast200AndKeepsFivePercentOfItsCap) {
  StepMover* car = AddMover(AK_VEHICLE, {0.0f, 0.0f, 0.0f});
  car->speed = 10.0f;
  EActionFindPath* action = Order(car, Polyline({{0, 0, 0}, {2000, 0, 0}}, {1}));
  ASSERT_NE(action, nullptr);
  if (action == nullptr) return;
  std::vector<float> speeds{action->GetCurrentSpeed()};
  std::vector<float> left{2000.0f - action->GetDistance()};
  while (!car->GetActionList().IsEmpty() && speeds.size() < 1000) {
    const float before = action->GetDistance();
    car->GetActionList().Update();
    if (car->GetActionList().IsEmpty()) break;
    speeds.push_back(action->GetCurrentSpeed());
    left.push_back(2000.0f - before);
  }
  ASSERT_GT(speeds.size(), 40u);
  // The build-up: +0.5 a tick up to the cap of 10.
  for (size_t k = 0; k < 20; ++k) {
    EXPECT_NEAR(speeds[k], 0.5f * static_cast<float>(k + 1), 1e-4f) << "tick " << k;
  }
  bool braked = false;
  for (size_t k = 20; k < speeds.size(); ++k) {
    if (left[k] >= 200.0f) {
      EXPECT_FLOAT_EQ(speeds[k], 10.0f) << "full speed until 200 before the end";
      continue;
    }
    braked = true;
    const float expected = (std::sqrt(left[k] / 200.0f) * 0.95f + 0.05f) * 10.0f;
    EXPECT_NEAR(speeds[k], expected, 1e-3f);
    EXPECT_GE(speeds[k], 0.5f - 1e-5f) << "never below 5 % of the cap";
    EXPECT_LE(speeds[k], speeds[k - 1] + 1e-5f);
  }
  EXPECT_TRUE(braked);
  EXPECT_TRUE(car->GetActionList().IsEmpty());
}

TEST_F(FindPathStep, AtAReversalPointTheCarStopsStartsFromZeroAndReversesAtHalfSpeed) {
  StepMover* car = AddMover(AK_VEHICLE, {0.0f, 0.0f, 0.0f});
  car->speed = 10.0f;
  // Forwards to 1200, then backwards to 200.
  EActionFindPath* action = Order(car, Polyline({{0, 0, 0}, {1200, 0, 0}, {200, 0, 0}}, {1, 2}));
  ASSERT_NE(action, nullptr);
  if (action == nullptr) return;
  float forwardTop = 0.0f;
  float backwardTop = 0.0f;
  float firstBackward = -1.0f;
  bool reversingSeen = false;
  int ticks = 0;
  while (!car->GetActionList().IsEmpty() && ticks < 2000) {
    // The step from just past the reversal point on is driven backwards.
    const bool backwards = action->GetDistance() > 1200.0f + 1e-3f;
    car->GetActionList().Update();
    ++ticks;
    if (car->GetActionList().IsEmpty()) break;
    if (!backwards) {
      forwardTop = std::max(forwardTop, action->GetCurrentSpeed());
      continue;
    }
    if (firstBackward < 0.0f) firstBackward = action->GetCurrentSpeed();
    backwardTop = std::max(backwardTop, action->GetCurrentSpeed());
    reversingSeen = reversingSeen || car->mReversing;
  }
  EXPECT_TRUE(car->GetActionList().IsEmpty());
  EXPECT_FLOAT_EQ(forwardTop, 10.0f);
  EXPECT_NEAR(firstBackward, 0.5f, 1e-4f) << "restarts from 0 at the reversal point";
  EXPECT_FLOAT_EQ(backwardTop, 5.0f) << "half speed backwards";
  EXPECT_TRUE(reversingSeen);
}

// ---------------------------------------------------------------------------------------------
// Look-ahead collisions

TEST_F(FindPathStep, ASquadVehicleBehindASlowerCivilCarTakesItsSpeedAndMakesItEvade) {
  StepMover* squad = AddMover(AK_VEHICLE, {0.0f, 0.0f, 0.0f});
  squad->speed = 10.0f;
  // Met at the third look-ahead step.
  StepMover* civil = AddMover(AK_VEHICLE, {350.0f, 0.0f, 0.0f});
  civil->civil = true;
  civil->mCurrentSpeed = 4.0f;
  EActionFindPath* action = Order(squad, Polyline({{0, 0, 0}, {3000, 0, 0}}, {1}));
  ASSERT_NE(action, nullptr);
  if (action == nullptr) return;
  EXPECT_TRUE(action->IsEvadeEnabled());
  EXPECT_TRUE(civil->HasAction(EActionEvade::kClassName));
  EXPECT_FLOAT_EQ(action->GetTargetSpeed(), 4.0f) << "follows at the car's speed";
  // Farther ahead the car, now parked to step aside, is met again: the unit waits for it.
  EXPECT_TRUE(action->IsWaiting());
  // A civil vehicle with the evade queued is not asked again.
  for (int k = 0; k < 5; ++k) squad->GetActionList().Update();
  EXPECT_EQ(civil->GetActionList().GetCount(), 1);
}

struct CrossingCase {
  const char* what;
  float otherHeading;  // radians
  bool otherCivil;
  bool waits;
};

class FindPathCrossing : public FindPathStep, public ::testing::WithParamInterface<CrossingCase> {};

TEST_P(FindPathCrossing, ACarCrossingAtFortyFiveDegreesOrMoreMakesTheOwnerWait) {
  const CrossingCase& c = GetParam();
  StepMover* car = AddMover(AK_VEHICLE, {0.0f, 0.0f, 0.0f});
  car->civil = true;  // no evading: only the crossing rule
  StepMover* other = AddMover(AK_VEHICLE, {300.0f, 0.0f, 0.0f}, c.otherHeading);
  other->civil = c.otherCivil;
  other->mCurrentSpeed = 20.0f;  // faster: no following
  EActionFindPath* action = Order(car, Polyline({{0, 0, 0}, {3000, 0, 0}}, {1}));
  ASSERT_NE(action, nullptr);
  if (action == nullptr) return;
  for (int k = 0; k < 10; ++k) car->GetActionList().Update();
  EXPECT_EQ(action->IsWaiting(), c.waits) << c.what;
  if (c.waits) {
    EXPECT_LT(car->mPosition.x, 300.0f - 100.0f);
    EXPECT_EQ(car->mCurrentSpeed, 0.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(Headings, FindPathCrossing,
                         ::testing::Values(CrossingCase{"crossing at 90 degrees", eng::kPi / 2.0f, false, true},
                                           CrossingCase{"crossing at 45 degrees", eng::kPi / 4.0f + 1e-3f, false, true},
                                           CrossingCase{"coming head-on", eng::kPi, true, true},
                                           CrossingCase{"going the same way faster", 0.0f, false, false},
                                           CrossingCase{"going the same way at 40 degrees", 0.698f, false, false}));

struct KnownObstacleCase {
  const char* what;
  uint32_t placedAtTick;  // the obstacle's shape is stamped then; the plan is at tick 100
  int searches;           // searches started after 30 ticks
};

class FindPathKnownObstacle : public FindPathStep, public ::testing::WithParamInterface<KnownObstacleCase> {};

TEST_P(FindPathKnownObstacle, AnObstacleTheSearchKnewDoesNotStopTheUnit) {
  const KnownObstacleCase& c = GetParam();
  // A car left to the physics simulation standing on the route, placed before or after the plan.
  const auto placeWreck = [this] {
    StepMover* wreck = AddMover(AK_VEHICLE, {400.0f, 0.0f, 0.0f});
    wreck->mPhysicsDriven = true;
    wreck->mPhysicsMode = false;
  };
  world_.ticks = c.placedAtTick;
  if (c.placedAtTick < 100) placeWreck();
  world_.ticks = 100;
  StepMover* car = AddMover(AK_VEHICLE, {0.0f, 0.0f, 0.0f});
  car->civil = true;
  EActionFindPath* action = Order(car, Polyline({{0, 0, 0}, {3000, 0, 0}}, {1}));
  ASSERT_NE(action, nullptr);
  if (action == nullptr) return;
  world_.ticks = c.placedAtTick;
  if (c.placedAtTick >= 100) placeWreck();
  for (int k = 0; k < 30 && !car->GetActionList().IsEmpty(); ++k) car->GetActionList().Update();
  EXPECT_EQ(gScript.starts, c.searches) << c.what;
  EXPECT_FALSE(action->IsWaiting()) << c.what;
  if (c.searches == 1) {
    EXPECT_GT(car->mPosition.x, 400.0f) << "drove through the known obstacle's place";
  } else {
    EXPECT_LT(car->mPosition.x, 400.0f - 200.0f) << "stopped in front of the new one";
    EXPECT_EQ(action->GetState(), EActionFindPath::kSearching);
  }
}

INSTANTIATE_TEST_SUITE_P(Stamps, FindPathKnownObstacle,
                         ::testing::Values(KnownObstacleCase{"known when planned", 50, 1},
                                           KnownObstacleCase{"new since the plan: plan again", 150, 2}));

// ---------------------------------------------------------------------------------------------
// Blocked handling

struct BlockedCase {
  const char* what;
  float goalX;
  bool standing;    // a car moved by actions standing in the way (else one left to physics)
  bool finishes;    // the action ends instead of planning again
  int ticks;        // ticks until the second search (or the end)
};

class FindPathBlocked : public FindPathStep, public ::testing::WithParamInterface<BlockedCase> {};

TEST_P(FindPathBlocked, ABlockedUnitWaitsThenPlansAgainOrFinishesNearItsGoal) {
  const BlockedCase& c = GetParam();
  StepMover* car = AddMover(AK_VEHICLE, {0.0f, 0.0f, 0.0f}, 0.0f, 10.0f);
  car->civil = true;
  EActionFindPath* action = Order(car, Polyline({{0, 0, 0}, {c.goalX, 0, 0}}, {1}));
  ASSERT_NE(action, nullptr);
  if (action == nullptr) return;
  // The obstacle appears in front after the plan.
  world_.ticks = 10;
  StepMover* obstacle = AddMover(AK_VEHICLE, {230.0f, 0.0f, 0.0f});
  if (!c.standing) {
    obstacle->mPhysicsDriven = true;
    obstacle->mPhysicsMode = false;
  }
  obstacle->mCurrentSpeed = 0.0f;
  int ticks = 0;
  while (gScript.starts == 1 && !car->GetActionList().IsEmpty() && ticks < 200) {
    car->GetActionList().Update();
    ++ticks;
  }
  if (c.finishes) {
    EXPECT_TRUE(car->GetActionList().IsEmpty()) << c.what;
    EXPECT_EQ(gScript.starts, 1);
  } else {
    EXPECT_EQ(gScript.starts, 2) << c.what;
    EXPECT_EQ(action->GetState(), EActionFindPath::kSearching);
  }
  EXPECT_NEAR(ticks, c.ticks, 1) << c.what;
  EXPECT_LT(car->mPosition.x, 230.0f - 150.0f) << "never drove into it";
}

// zq_rf_hrrt is 0.7 s: the first blocked tick and 15 more of 0.05 s until more than 0.7 s.
INSTANTIATE_TEST_SUITE_P(Obstacles, FindPathBlocked,
                         ::testing::Values(BlockedCase{"a car standing in the way: wait, then plan again", 3000.0f,
                                                       true, false, 16},
                                           BlockedCase{"an unknown standing obstacle: plan again at once", 3000.0f,
                                                       false, false, 1},
                                           BlockedCase{"an unknown obstacle within 3 radii: finished", 170.0f, false,
                                                       true, 1},
                                           BlockedCase{"a car standing in the way within 3 radii: wait, then finished",
                                                       170.0f, true, true, 16}));

// Two units moved by actions meeting head-on far from their goals each see the other crossing
// their way and would wait for it; planned again, the way is the same. The first to look at one
// that waits for it in turn goes on, the other waits until it has passed: both arrive.
struct MeetingCase {
  const char* what;
  uint32_t firstKind;
  float firstSpeed;
};

class FindPathMeeting : public FindPathStep, public ::testing::WithParamInterface<MeetingCase> {};

TEST_P(FindPathMeeting, TwoUnitsWaitingForEachOtherHeadOnBothArrive) {
  const MeetingCase& c = GetParam();
  StepMover* first = AddMover(c.firstKind, {0.0f, 0.0f, 0.0f}, 0.0f, c.firstSpeed);
  StepMover* car = AddMover(AK_VEHICLE, {600.0f, 0.0f, 0.0f}, eng::kPi, 10.0f);
  first->civil = car->civil = true;  // no evading, no startling: only the waiting rules
  const eng::Vec3 firstGoal{3000.0f, 0.0f, 0.0f};
  const eng::Vec3 carGoal{-2400.0f, 0.0f, 0.0f};
  ASSERT_NE(Order(first, Polyline({first->mPosition, firstGoal}, {1})), nullptr);
  ASSERT_NE(Order(car, Polyline({car->mPosition, carGoal}, {1})), nullptr);
  // The unit's collision box goes where it moved; a new plan hands back the straight way again,
  // from where the unit stands.
  const auto tick = [this](StepMover* unit, const eng::Vec3& goal) {
    if (unit->GetActionList().IsEmpty()) return;
    unit->GetActionList().Update();
    routertest::SceneActor& actor = world_.Actor(unit->mID);
    actor.position = unit->mPosition;
    actor.rotation = unit->mRotation;
    finder_->UpdateObject(unit);
    if (auto* search = dynamic_cast<ScriptedSearch*>(finder_->FindSearch(unit))) {
      gScript.route.Assign(Polyline({unit->mPosition, goal}, {1}));
      search->Finish();
    }
  };
  bool waited = false;
  int ticks = 0;
  for (; ticks < 1000 && !(first->GetActionList().IsEmpty() && car->GetActionList().IsEmpty()); ++ticks) {
    tick(first, firstGoal);
    tick(car, carGoal);
    for (StepMover* unit : {first, car}) {
      const auto* path = dynamic_cast<const EActionFindPath*>(unit->GetCurrentAction());
      if (path != nullptr && path->IsWaiting()) waited = true;
    }
  }
  EXPECT_TRUE(waited) << c.what << ": the units met";
  EXPECT_TRUE(first->GetActionList().IsEmpty()) << c.what << ": stands at x " << first->mPosition.x;
  EXPECT_TRUE(car->GetActionList().IsEmpty()) << c.what << ": stands at x " << car->mPosition.x;
  EXPECT_GT(first->mPosition.x, firstGoal.x - 200.0f) << c.what;
  EXPECT_LT(car->mPosition.x, carGoal.x + 200.0f) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Units, FindPathMeeting,
                         ::testing::Values(MeetingCase{"two cars", AK_VEHICLE, 10.0f},
                                           MeetingCase{"a walker and a car", AK_PERSON, 5.0f}));

// Whom a unit waits for decides, at the other unit's next look, which of two units meeting
// head-on goes on; the other reads it before the waiting unit's own step notes it anew. A
// savegame keeps it (a loaded game once let the other one go, and the two walks went apart from
// those of the game that was saved); a record of a version before it reads as waiting for none,
// and one naming no unit and not -1 is refused and changes nothing.
TEST_F(FindPathStep, AUnitWaitingForAnotherKeepsWhomItWaitsForInItsRecord) {
  StepMover* first = AddMover(AK_VEHICLE, {0.0f, 0.0f, 0.0f}, 0.0f, 10.0f);
  StepMover* car = AddMover(AK_VEHICLE, {600.0f, 0.0f, 0.0f}, eng::kPi, 10.0f);
  first->civil = car->civil = true;
  const eng::Vec3 firstGoal{3000.0f, 0.0f, 0.0f};
  const eng::Vec3 carGoal{-2400.0f, 0.0f, 0.0f};
  ASSERT_NE(Order(first, Polyline({first->mPosition, firstGoal}, {1})), nullptr);
  ASSERT_NE(Order(car, Polyline({car->mPosition, carGoal}, {1})), nullptr);
  const auto tick = [this](StepMover* unit) {
    if (unit->GetActionList().IsEmpty()) return;
    unit->GetActionList().Update();
    routertest::SceneActor& actor = world_.Actor(unit->mID);
    actor.position = unit->mPosition;
    actor.rotation = unit->mRotation;
    finder_->UpdateObject(unit);
  };
  EActionFindPath* waiting = nullptr;
  StepMover* other = nullptr;
  for (int ticks = 0; ticks < 200 && waiting == nullptr; ++ticks) {
    tick(first);
    tick(car);
    for (StepMover* unit : {first, car}) {
      auto* path = dynamic_cast<EActionFindPath*>(unit->GetCurrentAction());
      if (waiting == nullptr && path != nullptr && path->IsWaiting() && path->GetWaitingFor() >= 0) {
        waiting = path;
        other = unit == first ? car : first;
      }
    }
  }
  ASSERT_NE(waiting, nullptr) << "the units met";
  EXPECT_EQ(waiting->GetWaitingFor(), other->mID);

  const int32_t current = static_cast<int32_t>(RecordVersion::kSceneArchive);
  const int32_t before = EActionFindPath::kWaitingForVersion - 1;
  const auto write = [waiting](BLNetArchive& out, int32_t version) {
    out.SetVersion(version);
    EXPECT_TRUE(waiting->SerializeTo(out));
  };
  for (const auto& [version, expected] : {std::pair{current, other->mID}, std::pair{before, -1}}) {
    SCOPED_TRACE(testing::Message() << "archive version " << version);
    BLNetArchive out;
    write(out, version);
    BLNetArchive in(out.GetStream());
    in.SetVersion(version);
    EActionFindPath loaded;
    ASSERT_TRUE(loaded.SerializeFrom(in));
    EXPECT_TRUE(loaded.IsWaiting());
    EXPECT_EQ(loaded.GetWaitingFor(), expected);
    BLNetArchive again;
    again.SetVersion(version);
    ASSERT_TRUE(loaded.SerializeTo(again));
    EXPECT_EQ(again.GetStream().GetBitLength(), out.GetStream().GetBitLength());
  }
  // The record of the version before, followed by a unit that cannot be one.
  BLNetArchive hostile;
  write(hostile, before);
  hostile.WriteInt32(-7);
  BLNetArchive in(hostile.GetStream());
  in.SetVersion(current);
  EActionFindPath victim;
  ASSERT_TRUE(victim.InitPoint(first, 1.0f, 2.0f, 3.0f, 0));
  EXPECT_FALSE(victim.SerializeFrom(in));
  EXPECT_TRUE(in.HasFailed());
  EXPECT_EQ(victim.GetWaitingFor(), -1);
  EXPECT_EQ(victim.GetState(), EActionFindPath::kPlan);
  EXPECT_FLOAT_EQ(victim.GetGoal().x, 1.0f);
}

// ---------------------------------------------------------------------------------------------
// Smoothing

struct SmoothingCase {
  const char* what;
  int32_t joinState;
  float bulge;
  bool joined;
};

class FindPathSmoothing : public FindPathStep, public ::testing::WithParamInterface<SmoothingCase> {};

TEST_P(FindPathSmoothing, AZigZagIsJoinedByOneCurveOnlyWhenTheSearchReachedItsTarget) {
  const SmoothingCase& c = GetParam();
  gScript.joinState = c.joinState;
  gScript.joinBulge = c.bulge;
  StepMover* car = AddMover(AK_VEHICLE, {0.0f, 0.0f, 0.0f});
  const ERouterPath zigzag = CurvePath({{0, 0, 0}, {500, 60, 0}, {1000, -60, 0}, {1500, 60, 0}, {2000, 0, 0}});
  EActionFindPath* action = Order(car, zigzag);
  ASSERT_NE(action, nullptr);
  if (action == nullptr) return;
  const float before = action->GetRoute(1).GetLength();
  action->DoSmoothing();
  EXPECT_GT(gScript.joins, 0);
  EXPECT_LE(gScript.joins, zq_rf_smoothsteps.GetInt() + 3) << "the budget is tested before each start node";
  // The unit stands on the first segment: the joins start at node 1.
  const ERouterPath& route = action->GetRoute(1);
  if (c.joined) {
    EXPECT_EQ(route.GetNodeCount(), 3) << c.what;
    EXPECT_LT(route.GetLength(), before);
  } else {
    EXPECT_EQ(route.GetNodeCount(), 5) << c.what;
    EXPECT_FLOAT_EQ(route.GetLength(), before);
  }
  // The route still ends at the goal.
  const eng::Vec4 end = route.GetPositionAt(route.GetLength());
  EXPECT_NEAR(end.x, 2000.0f, 0.5f);
  EXPECT_NEAR(end.y, 0.0f, 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Joins, FindPathSmoothing,
                         ::testing::Values(SmoothingCase{"straight join", ERouterSearch::kSuccess, 0.0f, true},
                                           SmoothingCase{"join 10 % longer", ERouterSearch::kSuccess, 1500.0f, false},
                                           SmoothingCase{"search stopped short", ERouterSearch::kSuccessWithLimit,
                                                         0.0f, false},
                                           SmoothingCase{"search failed", ERouterSearch::kFailed, 0.0f, false}));

TEST_F(FindPathStep, SmoothingSpendsItsBudgetPerTickAndNeverJoinsBehindTheUnit) {
  gScript.joinState = ERouterSearch::kFailed;
  StepMover* car = AddMover(AK_VEHICLE, {0.0f, 0.0f, 0.0f});
  std::vector<eng::Vec3> points;
  for (int k = 0; k <= 12; ++k) points.push_back({200.0f * static_cast<float>(k), k % 2 == 0 ? 0.0f : 40.0f, 0.0f});
  EActionFindPath* action = Order(car, CurvePath(points));
  ASSERT_NE(action, nullptr);
  if (action == nullptr) return;
  action->DoSmoothing();
  // The unit is on the first segment: the first sweep from node 1 tries nodes 12 down to 3 (10
  // attempts) and then stops, the budget of 5 spent before the next start node.
  EXPECT_EQ(gScript.joins, 10);
  EXPECT_EQ(action->GetSmoothFrom(), 2);
  // Once the unit is past node 3, smoothing starts there.
  for (int k = 0; k < 400 && action->GetDistance() < 700.0f; ++k) car->GetActionList().Update();
  gScript.joins = 0;
  action->DoSmoothing();
  EXPECT_GE(action->GetSmoothFrom(), 4);
}

// ---------------------------------------------------------------------------------------------
// Dust and the movement score on a host

TEST_F(FindPathStep, DustStartsOnAMarkedCellIsSentToPeersOnceAndEachStepScores) {
  ParticleManager* created = ParticleManager::Get() == nullptr ? ParticleManager::Create() : nullptr;
  score_.hostingPeers = true;
  // A dust zone over the cells from x = 0 to 1024 along y = 0.
  auto* zone = new VirtualObject();
  Polygon outline;
  for (const eng::Vec3& p : {eng::Vec3{-100, -200, 0}, eng::Vec3{1100, -200, 0}, eng::Vec3{1100, 200, 0},
                             eng::Vec3{-100, 200, 0}}) {
    outline.AddPoint(p, false);
  }
  zone->SetPolygon(outline);
  zone->mDustEffects = true;
  zone->mDustEffectFile = "dust_sand";
  ASSERT_NE(scene_->AddActor(zone, false), nullptr);
  zone->Refresh();  // enters the grid and marks its cells
  for (int i = SceneGrid::CellIndex(-100.0f); i <= SceneGrid::CellIndex(1100.0f); ++i) {
    for (int j = SceneGrid::CellIndex(-200.0f); j <= SceneGrid::CellIndex(200.0f); ++j) {
      scene_->mGrid.GetVertex(i, j).marks |= GV_DUST;
    }
  }
  StepMover* car = AddMover(AK_VEHICLE, {0.0f, 0.0f, 0.0f});
  EActionFindPath* action = Order(car, Polyline({{0, 0, 0}, {900, 0, 0}}, {1}));
  ASSERT_NE(action, nullptr);
  if (action != nullptr) {
    for (int k = 0; k < 20; ++k) car->GetActionList().Update();
    ParticleEffect* dust = action->GetDustEffect();
    ASSERT_NE(dust, nullptr);
    if (dust != nullptr) {
      EXPECT_EQ(action->GetDustEffectName(), BLString("dust_sand"));
      EXPECT_NEAR(dust->GetPosition().x, car->mPosition.x, 1e-3f) << "the effect follows the car";
    }
    EXPECT_EQ(particles_.events.size(), 1u) << "sent to peers once";
    EXPECT_EQ(score_.agility, 21) << "one point per movement step";
  }
  car->ClearActions();
  if (created != nullptr) ParticleManager::Destroy();
}

}  // namespace
