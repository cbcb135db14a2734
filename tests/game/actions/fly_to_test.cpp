// The fly-to action over a scene built in code, a route finder whose helicopter and free-terrain
// search kinds the tests finish by hand, and a session clock: who lands, the formation places of
// a selected group, the landing heading, the search states with the fall-back and the climb, the
// slowing behind same-direction traffic, the descent and the saved record.
#include "game/actions/fly_to.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "baselib/archive.h"
#include "game/routefinder/route_finder.h"
#include "game/routefinder/router_search.h"
#include "game/routefinder/router_target.h"
#include "net/bitstream.h"
#include "net/netarchive.h"
#include "tests/game/actions/actions_test_support.h"
#include "tests/game/actions/heli_test_support.h"
#include "tests/support/router_scene.h"

namespace {

using namespace helitest;  // NOLINT(google-build-using-namespace)

// ---------------------------------------------------------------------------------------------
// Who lands

TEST_F(FlyTo, TypesOneHundredTwoAndThreeHundredOneLandOnlyWhileInputIsLocked) {
  // A helicopter of type 16 lands when asked or when input is locked. Types 102 and 301 ignore the
  // request alone: {102, asked, unlocked} gives false, while {301, not asked, locked} gives true.
  struct Case {
    int type;
    bool asked;
    bool locked;
    bool lands;
  };
  const Case cases[] = {
      {16, true, false, true},  {16, false, false, false}, {16, false, true, true},
      {102, true, false, false}, {102, true, true, true},  {301, true, false, false},
      {301, false, true, true},
  };
  for (const Case& c : cases) {
    // The lock is shared by the whole fixture, so each row sets it again before Init. IsLanding is
    // read with no Update in between, so the choice must stand as soon as Init returns.
    mission_lock_.locked = c.locked;
    Heli* heli = AddHeli({0, 0, 0}, c.type);
    EActionFlyTo action;
    ASSERT_TRUE(action.Init(heli, 1000.0f, 0.0f, 0.0f, c.asked, 90.0f));
    EXPECT_EQ(action.IsLanding(), c.lands) << "type " << c.type << " asked " << c.asked << " locked " << c.locked;
    // Init takes the heading in degrees and the getter gives radians, so 90 becomes pi/2. This
    // holds in the rows that do not land too.
    EXPECT_NEAR(action.GetLandingHeading(), eng::kPi / 2.0f, 1e-5f);
  }
  // Only vehicles fly.
  auto* person = new EGenericObject(AK_PERSON);
  // The person joins the scene as the helicopters do, so its kind is what sets it apart when Init
  // refuses it.
  ASSERT_NE(Add(person), nullptr);
  EActionFlyTo refused;
  EXPECT_FALSE(refused.Init(person, 0.0f, 0.0f, 0.0f, false, 0.0f));
}

// ---------------------------------------------------------------------------------------------
// Formation

TEST_F(FlyTo, SelectedHelicoptersTakeTheirFormationPlaces) {
  // The offsets follow the order of selection. Slot 0 keeps the goal itself, slots 1 and 2 stand
  // one spacing to either side, and slot 3 goes 500 behind it.
  struct Case {
    const char* name;
    int count;
    bool landing;
    std::vector<std::pair<float, float>> offsets;  // sideways, backward per slot
  };
  // Landing spacing: 2 x 20 + 8 = 48.
  const Case cases[] = {
      {"three", 3, false, {{0, 0}, {400, 0}, {-400, 0}}},
      {"four", 4, false, {{0, 0}, {400, 0}, {-400, 0}, {0, 500}}},
      {"three landing", 3, true, {{0, 0}, {48, 0}, {-48, 0}}},
  };
  for (const Case& c : cases) {
    // The selection belongs to the scene and the helicopters of earlier rows stay there. Without
    // this the "four" row would start with three helicopters already selected, and the slots would
    // shift.
    scene_->DeselectAllForPlayer(0, false);
    std::vector<Heli*> helis;
    for (int i = 0; i < c.count; ++i) helis.push_back(AddHeli({0.0f, 100.0f * static_cast<float>(i), 0.0f}));
    // The whole group is selected before the first Init, so that each action finds the final
    // number of helicopters when it takes its slot.
    for (Heli* heli : helis) ASSERT_TRUE(scene_->SelectForPlayer(0, heli, false)) << c.name;
    for (int i = 0; i < c.count; ++i) {
      EActionFlyTo action;
      ASSERT_TRUE(action.Init(helis[static_cast<size_t>(i)], 5000.0f, 0.0f, 0.0f, c.landing, 0.0f));
      EXPECT_TRUE(action.IsInFormation()) << c.name;
      EXPECT_NEAR(action.GetFormationSideways(), c.offsets[static_cast<size_t>(i)].first, 1e-3f) << c.name << i;
      EXPECT_NEAR(action.GetFormationBackward(), c.offsets[static_cast<size_t>(i)].second, 1e-3f) << c.name << i;
    }
  }
}

TEST_F(FlyTo, TheFormationPointIsBehindAndBesideTheGoal) {
  // The two start at y 0 and y 100, so their centre has the same y as the goal. The line of
  // approach is then exactly +x, and the sideways offset shows in y alone.
  Heli* a = AddHeli({0, 0, 0});
  Heli* b = AddHeli({0, 100, 0});
  ASSERT_TRUE(scene_->SelectForPlayer(0, a, false));
  ASSERT_TRUE(scene_->SelectForPlayer(0, b, false));
  auto* action = b->PushAction<EActionFlyTo>(APM_APPEND, 5000.0f, 50.0f, 0.0f, false, 0.0f);
  ASSERT_NE(action, nullptr);
  if (action == nullptr) return;
  EXPECT_EQ(action->Update(), AR_RUNNING);
  // The group's centre (0, 50) looks at the goal along +x: slot 1 is 400 to the left.
  EXPECT_NEAR(action->GetGoal().x, 5000.0f, 1e-2f);
  // 50 + 400 = 450. Slot 1 has no backward share, which is why x keeps the commanded 5000.
  EXPECT_NEAR(action->GetGoal().y, 450.0f, 1e-2f);
  // A single Update has both moved the goal to the formation point and started the route search.
  EXPECT_EQ(action->GetState(), EActionFlyTo::kSearching);
}

TEST_F(FlyTo, TheLandingHeadingIsTheFirstFreeOfFourTurns) {
  // Boxes east and north-east of the landing point block the turns by 0 and 45 degrees.
  AddObstacle({5075, 0, 0}, {40, 40, 100});
  AddObstacle({5053, 53, 0}, {10, 10, 100});
  // The helicopter selected first takes slot 0, so its landing point is the commanded goal,
  // between the boxes.
  Heli* a = AddHeli({0, 0, 0});
  Heli* b = AddHeli({0, 100, 0});
  ASSERT_TRUE(scene_->SelectForPlayer(0, a, false));
  ASSERT_TRUE(scene_->SelectForPlayer(0, b, false));
  auto* action = a->PushAction<EActionFlyTo>(APM_APPEND, 5000.0f, 0.0f, 0.0f, true, 30.0f);
  ASSERT_NE(action, nullptr);
  if (action == nullptr) return;
  action->Update();
  // The turns are absolute headings: 0 and 45 are blocked, so the third one, 90 degrees, is taken.
  // The commanded 30 is not added to it.
  EXPECT_NEAR(action->GetLandingHeading(), eng::kPi / 2.0f, 1e-4f);
  // With every turn blocked the commanded heading stays.
  AddObstacle({5000, 0, 0}, {30, 30, 100});
  // The two earlier boxes are still in place, so this search meets all three. The result is the 30
  // degrees given to Init, about 0.5236 in radians.
  auto* blocked = b->PushAction<EActionFlyTo>(APM_REPLACE, 5000.0f, 0.0f, 0.0f, true, 30.0f);
  ASSERT_NE(blocked, nullptr);
  if (blocked == nullptr) return;
  blocked->Update();
  EXPECT_NEAR(blocked->GetLandingHeading(), 30.0f * eng::kPi / 180.0f, 1e-4f);
}

// ---------------------------------------------------------------------------------------------
// Searching, the fall-back and the climb

TEST_F(FlyTo, AFarRouteEndLeadsToTheFallBackAndThenToAClimbOfThreeHundred) {
  // The start height of 500 matters below: the climb height is counted from where the helicopter
  // is when both searches have failed it, so 500 + 300 = 800.
  Heli* heli = AddHeli({0, 0, 500});
  auto* action = heli->PushAction<EActionFlyTo>(APM_APPEND, 5000.0f, 0.0f, 0.0f, false, 0.0f);
  ASSERT_NE(action, nullptr);
  if (action == nullptr) return;
  EXPECT_EQ(action->Update(), AR_RUNNING);
  // The list gathers the started searches in order, so its size also shows that no extra search
  // was begun along the way.
  ASSERT_EQ(gStarts.size(), 1u);
  EXPECT_EQ(gStarts[0].kind, ERouterSearch::kHeli);
  EXPECT_EQ(gStarts[0].flags, 0);
  // The route ends 1500 short: the free-terrain search is tried.
  Finish(heli, ERouterSearch::kSuccess, {3500, 0, 0});
  EXPECT_EQ(action->Update(), AR_RUNNING);
  ASSERT_EQ(gStarts.size(), 2u);
  EXPECT_EQ(gStarts[1].kind, ERouterSearch::kLocal);
  EXPECT_TRUE(action->IsFallBackSearch());
  // A fall-back that stops short (4) far away too: climb 300 from here.
  Finish(heli, ERouterSearch::kSuccessWithLimit, {3000, 0, 0});
  EXPECT_EQ(action->Update(), AR_RUNNING);
  EXPECT_EQ(action->GetState(), EActionFlyTo::kClimbing);
  EXPECT_TRUE(action->IsClimbing());
  EXPECT_NEAR(action->GetClimbHeight(), 800.0f, 1e-3f);
  // 30 per tick until above the climb height: 11 ticks, then a climb-out search.
  int ticks = 0;
  // The limit of 100 ends the loop when the state never changes, so that such a failure shows in
  // the tick count and not as a hang.
  while (action->GetState() == EActionFlyTo::kClimbing && ticks < 100) {
    action->Update();
    ++ticks;
  }
  // After 10 ticks the helicopter is at 500 + 300 = 800, which only equals the climb height. The
  // climb ends strictly above it, so an 11th tick is needed and leaves it at 830.
  EXPECT_EQ(ticks, 11);
  EXPECT_NEAR(heli->mPosition.z, 830.0f, 1e-3f);
  ASSERT_EQ(gStarts.size(), 3u);
  EXPECT_EQ(gStarts[2].kind, ERouterSearch::kHeli);
  EXPECT_EQ(gStarts[2].flags, EActionFlyTo::kClimbOutFlags);
  // A near route now takes off (in the air: straight to flying).
  Finish(heli, ERouterSearch::kSuccess, {4500, 0, 0});
  // This route ends 500 short of the goal and is accepted, while the one ending 1500 short was
  // not.
  action->Update();
  EXPECT_EQ(action->GetState(), EActionFlyTo::kFlying);
  EXPECT_FALSE(action->IsClimbing());
}

TEST_F(FlyTo, SearchAnswersLeadToTheirStates) {
  // The number of searches includes the first one, started before the answer. The fall-back row
  // therefore expects 2 with the state still at searching, and the others stay at 1.
  struct Case {
    const char* name;
    int32_t answer;
    bool onGround;
    int32_t state;       // -1: the action finished
    int32_t searches;    // starts after the answer
  };
  const Case cases[] = {
      {"failed: climb", ERouterSearch::kFailed, false, EActionFlyTo::kClimbing, 1},
      {"no-flight area: fall-back", ERouterSearch::kFailedNoFlight, false, EActionFlyTo::kSearching, 2},
      {"near, on the ground: take-off", ERouterSearch::kSuccess, true, EActionFlyTo::kTakeOff, 1},
      {"near, in the air: fly", ERouterSearch::kSuccess, false, EActionFlyTo::kFlying, 1},
  };
  for (const Case& c : cases) {
    // The list outlives a row, so it is emptied here to let each row count its own starts.
    gStarts.clear();
    Heli* heli = AddHeli({0, 0, 0});
    heli->onGround = c.onGround;
    EActionFlyTo action;
    ASSERT_TRUE(action.Init(heli, 2000.0f, 0.0f, 0.0f, false, 0.0f));
    // This tick starts the search. The answer set by Finish is acted on only in the next Update,
    // so the three calls must keep this order.
    action.Update();
    Finish(heli, c.answer, {2000, 0, 0});
    action.Update();
    EXPECT_EQ(action.GetState(), c.state) << c.name;
    EXPECT_EQ(static_cast<int32_t>(gStarts.size()), c.searches) << c.name;
    // Sound and dust belong to the moment the take-off begins, and the same Update that reads the
    // answer has already made them.
    if (c.onGround) {
      EXPECT_EQ(heli->sounds, (std::vector<std::string>{"liftoff"})) << c.name;
      EXPECT_EQ(heli->dust.size(), 1u) << c.name;
    }
    // The action is a local object in no action list, so its end is called by hand before it goes
    // out of scope.
    action.OnEnd(true);
  }
}

// ---------------------------------------------------------------------------------------------
// Traffic and speed

TEST_F(FlyTo, SameDirectionTrafficSlowsToNinetyEightPercentOthersHold) {
  // The limit 9.8 is the other's speed of 10 times 0.98, and 20 is the unreduced limit. With
  // adjust set, slowing settles the matter and no flag comes back; without it the limit drops too,
  // but the flag is raised. Crossing traffic raises the flag and leaves the limit alone.
  struct Case {
    const char* name;
    float otherHeading;
    bool adjust;
    int32_t flags;
    float limit;
  };
  const Case cases[] = {
      {"same direction, ahead", 0.3f, true, 0, 9.8f},
      {"same direction, here", 0.3f, false, EActionFlyTo::kTrafficSlowOrHold, 9.8f},
      {"crossing", eng::kPi / 2.0f, true, EActionFlyTo::kTrafficSlowOrHold, 20.0f},
  };
  for (const Case& c : cases) {
    Heli* heli = AddHeli({0, 0, 1000});
    // Another helicopter in the air, under physics, at 10.
    const int32_t id = nextId_++;
    // The other helicopter is entered twice, as an actor of the route finder's world and as a
    // scene object. Both need the same id, position and rotation to stand for one helicopter.
    routertest::SceneActor& actor = world_.Add(id, AK_VEHICLE, {60, 0, 1000}, eng::RotationZ(c.otherHeading));
    actor.physics.collision = true;
    actor.physics.geoms = {Box({100, 40, 40}, {0, 0, 20})};
    actor.vehicle.helicopter = true;
    actor.vehicle.vehicleType = 16;
    actor.vehicle.airborne = true;
    actor.underPhysics = true;
    auto* other = new Heli();
    other->mID = id;
    other->mPosition = {60, 0, 1000};
    other->mRotation = eng::RotationZ(c.otherHeading);
    // This is the speed that the limit of 9.8 is worked out from.
    other->mCurrentSpeed = 10.0f;
    ASSERT_NE(Add(other), nullptr);
    other->SetPhysicsMode(true);
    finder_->AddObject(other);
    EActionFlyTo action;
    ASSERT_TRUE(action.Init(heli, 5000.0f, 0.0f, 1000.0f, false, 0.0f));
    EXPECT_EQ(action.CheckTraffic({0, 0, 1000}, eng::Mat3::Identity(), c.adjust), c.flags) << c.name;
    EXPECT_NEAR(action.GetSpeedLimit(), c.limit, 1e-4f) << c.name;
    // It leaves the finder before the next row puts its own helicopter on the same spot.
    finder_->RemoveObject(other);
  }
}

TEST_F(FlyTo, TheSpeedBuildsUpBrakesNearTheGoalAndIsLowForLowStarts) {
  // Start, route end and goal share y 0 and height 1000, so the flight is a straight line along x
  // and progress can be read from x alone.
  Heli* heli = AddHeli({0, 0, 1000});
  auto* action = heli->PushAction<EActionFlyTo>(APM_APPEND, 2000.0f, 0.0f, 1000.0f, false, 0.0f);
  ASSERT_NE(action, nullptr);
  if (action == nullptr) return;
  action->Update();
  Finish(heli, ERouterSearch::kSuccess, {2000, 0, 1000});
  action->Update();
  ASSERT_EQ(action->GetState(), EActionFlyTo::kFlying);
  std::vector<float> speeds;
  float lastX = heli->mPosition.x;
  int ticks = 0;
  while (action->GetState() == EActionFlyTo::kFlying && ticks < 2000) {
    // The tick that ends the action is left out, so the last speed kept is one from the flight
    // itself.
    if (action->Update() != AR_RUNNING) break;
    speeds.push_back(heli->mCurrentSpeed);
    EXPECT_GE(heli->mPosition.x, lastX);
    lastX = heli->mPosition.x;
    ++ticks;
  }
  // The check comes before front and back, which must not be called on an empty vector.
  ASSERT_GT(speeds.size(), 20u);
  // Builds up from a fifth, brakes near the goal (slowing is measured to the goal).
  EXPECT_NEAR(speeds.front(), 20.0f * 0.2f, 0.1f);
  const float peak = *std::max_element(speeds.begin(), speeds.end());
  EXPECT_NEAR(peak, 20.0f, 1e-3f);
  // The last speed has to be under 20 x 0.3 = 6, so the braking must have taken off more than two
  // thirds of the peak.
  EXPECT_LT(speeds.back(), 20.0f * 0.3f);
}

// ---------------------------------------------------------------------------------------------
// Descent and landing

TEST_F(FlyTo, TheDescentShrinksToNoLessThanFiveAndTheTouchdownIsClamped) {
  Heli* heli = AddHeli({0, 0, 1000});
  EActionFlyTo action;
  ASSERT_TRUE(action.Init(heli, 0.0f, 0.0f, 0.0f, true, 0.0f));
  // The state is set directly to skip search and flight. The goal lies straight below the
  // helicopter, so only the height changes.
  action.SetState(EActionFlyTo::kDescending);
  heli->SetPhysicsMode(true);
  // The start height goes in first, so that the first difference of neighbours is the first step
  // of the descent.
  std::vector<float> heights{heli->mPosition.z};
  int ticks = 0;
  while (action.GetState() == EActionFlyTo::kDescending && ticks < 1000) {
    action.Update();
    heights.push_back(heli->mPosition.z);
    ++ticks;
  }
  ASSERT_EQ(action.GetState(), EActionFlyTo::kLanded);
  EXPECT_EQ(heli->mPosition.z, 0.0f);
  for (size_t i = 1; i < heights.size(); ++i) {
    const float step = heights[i - 1] - heights[i];
    const float above = heights[i - 1];
    // The step is a full 30 from 500 up and shrinks in proportion below: at 250 it is 250 / 500 x
    // 30 = 15. Under about 83 the proportion would give less than 5, so 5 is used and the ground
    // is reached in a finite number of ticks.
    const float want = above >= 500.0f ? 30.0f : std::max(above / 500.0f * 30.0f, 5.0f);
    if (heights[i] > 0.0f) {
      EXPECT_NEAR(step, want, 1e-3f) << "at " << above;
    } else {
      // The last step is cut off at the ground and may be shorter than the rule gives, so only its
      // upper bound is checked.
      EXPECT_LE(step, want + 1e-3f);
    }
  }
  // Dust once, on passing 200, at ground level; the landing sound once.
  ASSERT_EQ(heli->dust.size(), 1u);
  EXPECT_EQ(heli->sounds, (std::vector<std::string>{"landing"}));
}

// ---------------------------------------------------------------------------------------------
// The saved record

TEST_F(FlyTo, TheRecordRoundTripsAndACutRecordFails) {
  Heli* heli = AddHeli({0, 0, 500});
  auto* action = heli->PushAction<EActionFlyTo>(APM_APPEND, 3000.0f, 100.0f, 0.0f, true, 45.0f);
  ASSERT_NE(action, nullptr);
  if (action == nullptr) return;
  // The action is brought past its search before saving, so that the record holds a route with
  // nodes and a later state than the first.
  action->Update();
  Finish(heli, ERouterSearch::kSuccess, {3000, 100, 0});
  action->Update();
  BLNetArchive out;
  ASSERT_TRUE(action->SerializeTo(out));
  EActionFlyTo loaded;
  BLNetArchive in(out.GetStream());
  ASSERT_TRUE(loaded.SerializeFrom(in));
  EXPECT_EQ(loaded.GetState(), action->GetState());
  EXPECT_NEAR(loaded.GetGoal().x, 3000.0f, 1e-3f);
  EXPECT_TRUE(loaded.IsLanding());
  EXPECT_NEAR(loaded.GetLandingHeading(), eng::kPi / 4.0f, 1e-5f);
  EXPECT_EQ(loaded.GetRoute().GetNodeCount(), action->GetRoute().GetNodeCount());
  EXPECT_NE(loaded.GetTarget(), nullptr);
  // Every cut record fails and changes nothing.
  const uint32_t bits = out.GetStream().GetBitLength();
  ASSERT_GT(bits, 64u);
  // Steps of 7 bits make the cuts fall at every position within a byte, inside fields as well as
  // between them.
  for (uint32_t cut = 0; cut < bits; cut += 7) {
    EActionFlyTo partial;
    NetBitStream copy(out.GetStream());
    NetBitStream shortStream;
    shortStream.AppendStream(copy, cut);
    BLNetArchive shortIn(shortStream);
    EXPECT_FALSE(partial.SerializeFrom(shortIn)) << cut;
    // The loaded values may be taken over only once the whole record has been read; a partly
    // filled action would show here as another state or a target.
    EXPECT_EQ(partial.GetState(), EActionFlyTo::kStart) << cut;
    EXPECT_EQ(partial.GetTarget(), nullptr) << cut;
  }
}

}  // namespace
