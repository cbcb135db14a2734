// The helicopter follow action over the flight tests' world: far away or on the ground it plans
// a helicopter route to the object, close by it steers and holds 1000 units of horizontal
// distance with a speed that rises slowly and brakes near its keep point, it turns on the spot
// towards the object by at most 6 degrees a tick, it ends or fails by what became of the
// object, and its record round-trips.
#include "game/actions/follow_actions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "baselib/archive.h"
#include "net/bitstream.h"
#include "net/netarchive.h"
#include "tests/game/actions/heli_test_support.h"

namespace {

using namespace helitest;  // NOLINT(google-build-using-namespace)

// A followed object whose damage and injury the test sets.
class Target : public EGenericObject {
 public:
  explicit Target(uint32_t kind) : EGenericObject(kind) {}
  bool IsSmokingVehicle() const override { return smoking; }
  int GetInjuryState() const override { return injury; }
  bool smoking = false;
  int injury = 0;
};

// Counts the close-follow hooks.
class FollowMission : public LockMission {
 public:
  void OnHeliFollow(EGenericObject* helicopter, EGenericObject* object) override {
    told.emplace_back(helicopter, object);
  }
  std::vector<std::pair<EGenericObject*, EGenericObject*>> told;
};

float Horizontal(const eng::Vec3& a, const eng::Vec3& b) { return std::hypot(a.x - b.x, a.y - b.y); }
float YawDegrees(const EGenericObject& object) { return eng::MatrixToEuler(object.mRotation).x; }

class HeliFollow : public FlyTo {
 protected:
  void SetUp() override {
    FlyTo::SetUp();
    session_.mission = &follow_mission_;
  }
  Target* AddTarget(const eng::Vec3& at, uint32_t kind = AK_VEHICLE) {
    auto* target = new Target(kind);
    target->mID = nextId_++;
    target->mPosition = at;
    EXPECT_NE(Add(target), nullptr);
    target->mBoundsRadius2D = 50.0f;
    return target;
  }
  EActionHeliFollow* Follow(Heli* heli, EGenericObject* target) {
    auto* action = heli->PushAction<EActionHeliFollow>(APM_APPEND, target);
    EXPECT_NE(action, nullptr);
    return action;
  }
  static EActionResult Tick(Heli* heli) { return heli->GetActionList().Update(); }

  FollowMission follow_mission_;
};

// ---------------------------------------------------------------------------------------------
// Planning or steering

// Farther than 1000, or standing on the ground, it searches a helicopter route to within
// 300 - the object's radius; near and airborne it steers directly and the mission is told.
TEST_F(HeliFollow, FarOrGroundedItSearchesNearAndAirborneItSteers) {
  struct Case {
    const char* name;
    eng::Vec3 heli;
    bool onGround;
    eng::Vec3 target;
    bool searches;
  };
  const Case cases[] = {
      {"farther than 1000", {0, 0, 500}, false, {1500, 0, 0}, true},
      {"on the ground and close", {0, 0, 0}, true, {500, 0, 0}, true},
      {"close and airborne", {0, 0, 500}, false, {800, 0, 0}, false},
      {"exactly 1000 and airborne", {0, 0, 500}, false, {1000, 0, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gStarts.clear();
    follow_mission_.told.clear();
    Heli* heli = AddHeli(c.heli);
    heli->onGround = c.onGround;
    Target* target = AddTarget(c.target);
    EActionHeliFollow* action = Follow(heli, target);
    ASSERT_NE(action, nullptr);
    if (action == nullptr) continue;
    EXPECT_EQ(Tick(heli), AR_RUNNING);
    if (c.searches) {
      EXPECT_EQ(action->GetState(), EActionFlyTo::kSearching);
      ASSERT_EQ(gStarts.size(), 1u);
      EXPECT_EQ(gStarts[0].kind, ERouterSearch::kHeli);
      EXPECT_EQ(gStarts[0].flags, 0);
      const auto* objectTarget = dynamic_cast<const EObjectTarget*>(action->GetTarget());
      ASSERT_NE(objectTarget, nullptr);
      if (objectTarget != nullptr) {
        EXPECT_FLOAT_EQ(objectTarget->GetTolerance(), 250.0f);
        EXPECT_FLOAT_EQ(objectTarget->GetApproachFactor(), 0.8f);
        EXPECT_EQ(objectTarget->GetObjectId(), target->mID);
      }
      EXPECT_TRUE(follow_mission_.told.empty());
    } else {
      EXPECT_EQ(action->GetState(), EActionHeliFollow::kCloseFollow);
      EXPECT_TRUE(gStarts.empty());
      ASSERT_EQ(follow_mission_.told.size(), 1u);
      EXPECT_EQ(follow_mission_.told[0].first, heli);
      EXPECT_EQ(follow_mission_.told[0].second, target);
    }
    heli->ClearActions();
  }
}

// Close by it holds 1000 units of horizontal distance to a standing and to a moving object,
// keeps its height, turns at most 9 degrees a tick, lets its speed rise by at most 5 % of the
// base speed a tick and brakes within 300 of the keep point.
TEST_F(HeliFollow, CloseByItKeepsAThousandWithARisingAndBrakingSpeed) {
  Heli* heli = AddHeli({0, 0, 500});
  heli->mRotation = eng::EulerToMatrix({90.0f, 0.0f, 0.0f});
  Target* target = AddTarget({400, 0, 0});
  EActionHeliFollow* action = Follow(heli, target);
  ASSERT_NE(action, nullptr);
  Tick(heli);
  ASSERT_EQ(action->GetState(), EActionHeliFollow::kCloseFollow);
  const float base = heli->speed;
  float before = heli->mCurrentSpeed;
  bool braked = false;
  auto run = [&](int ticks, const eng::Vec3& step) {
    for (int k = 0; k < ticks; ++k) {
      target->mPosition += step;
      const float d = std::fabs(Horizontal(heli->mPosition, target->mPosition) - 1000.0f);
      const float yaw = YawDegrees(*heli);
      ASSERT_EQ(Tick(heli), AR_RUNNING);
      ASSERT_EQ(action->GetState(), EActionHeliFollow::kCloseFollow) << k;
      const float speed = heli->mCurrentSpeed;
      EXPECT_LE(speed, before + 0.05f * base + 1e-4f) << k;
      if (d >= 1.0f && d < 300.0f) {
        EXPECT_LE(speed, base * (d / 300.0f * 0.8f + 0.2f) + 1e-4f) << k;
        braked = braked || speed < base - 1e-3f;
      }
      EXPECT_LE(std::fabs(eng::AngleDifference(yaw, YawDegrees(*heli))), 9.0f + 1e-3f) << k;
      EXPECT_FLOAT_EQ(heli->mPosition.z, 500.0f);
      before = speed;
    }
  };
  // The object stands: the helicopter backs off to 1000.
  run(400, {0, 0, 0});
  EXPECT_NEAR(Horizontal(heli->mPosition, target->mPosition), 1000.0f, 1.0f);
  // The object drives away along y: the helicopter follows and stays 1000 behind when it stops.
  run(200, {0, 8, 0});
  run(400, {0, 0, 0});
  EXPECT_NEAR(Horizontal(heli->mPosition, target->mPosition), 1000.0f, 1.0f);
  EXPECT_TRUE(braked);
  // It faces the object by then.
  const float wanted =
      std::atan2(target->mPosition.y - heli->mPosition.y, target->mPosition.x - heli->mPosition.x) * 180.0f / eng::kPi;
  EXPECT_NEAR(eng::AngleDifference(YawDegrees(*heli), wanted), 0.0f, 1.0f);
}

// At its keep point it turns on the spot towards the object, 6 degrees a tick at most.
TEST_F(HeliFollow, AtTheKeepPointItTurnsOnTheSpotBySixDegreesATick) {
  struct Case {
    float startYaw;
    float afterOne;
  };
  const Case cases[] = {{90.0f, 84.0f}, {3.0f, 0.0f}, {-45.0f, -39.0f}, {170.0f, 164.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.startYaw);
    Heli* heli = AddHeli({-1000, 0, 500});
    heli->mRotation = eng::EulerToMatrix({c.startYaw, 0.0f, 0.0f});
    Target* target = AddTarget({0, 0, 0});
    EActionHeliFollow* action = Follow(heli, target);
    ASSERT_NE(action, nullptr);
    Tick(heli);
    ASSERT_EQ(action != nullptr ? action->GetState() : -1, EActionHeliFollow::kCloseFollow);
    Tick(heli);
    EXPECT_NEAR(eng::AngleDifference(c.afterOne, YawDegrees(*heli)), 0.0f, 1e-3f);
    for (int k = 0; k < 40; ++k) {
      const float yaw = YawDegrees(*heli);
      Tick(heli);
      EXPECT_LE(std::fabs(eng::AngleDifference(yaw, YawDegrees(*heli))), 6.0f + 1e-3f);
    }
    EXPECT_NEAR(YawDegrees(*heli), 0.0f, 1e-2f);
    // The rotation stays orthonormal over the turns, and the helicopter did not move.
    const eng::Vec3 forward = heli->mRotation.Column(0);
    EXPECT_NEAR(forward.x * forward.x + forward.y * forward.y + forward.z * forward.z, 1.0f, 1e-4f);
    EXPECT_FLOAT_EQ(heli->mPosition.x, -1000.0f);
    heli->ClearActions();
  }
}

// ---------------------------------------------------------------------------------------------
// What becomes of the object

TEST_F(HeliFollow, TheObjectsFateEndsOrFailsThePursuit) {
  struct Case {
    const char* name;
    uint32_t kind;
    void (*spoil)(Target&);
    EActionResult result;
  };
  const Case cases[] = {
      {"hidden", AK_VEHICLE, [](Target& t) { t.SetHidden(true); }, AR_FAILED},
      {"hidden by its flags", AK_VEHICLE, [](Target& t) { t.SetFlag(OF_HIDDEN); }, AR_FAILED},
      {"a destroyed vehicle", AK_VEHICLE, [](Target& t) { t.smoking = true; }, AR_FINISHED},
      {"an injured person", AK_PERSON, [](Target& t) { t.injury = 1; }, AR_FINISHED},
      {"a person whose injury is 0", AK_PERSON, [](Target& t) { t.injury = 0; }, AR_RUNNING},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Heli* heli = AddHeli({0, 0, 500});
    Target* target = AddTarget({600, 0, 0}, c.kind);
    ASSERT_NE(Follow(heli, target), nullptr);
    EXPECT_EQ(Tick(heli), AR_RUNNING);
    c.spoil(*target);
    EXPECT_EQ(Tick(heli), c.result);
    heli->ClearActions();
  }
  // A vanished object fails it.
  Heli* heli = AddHeli({0, 0, 500});
  Target* target = AddTarget({600, 0, 0});
  ASSERT_NE(Follow(heli, target), nullptr);
  Tick(heli);
  scene_->RemoveActor(target);
  EXPECT_EQ(Tick(heli), AR_FAILED);
  // Only vehicles follow, and only something.
  EActionHeliFollow refused;
  EXPECT_FALSE(refused.Init(heli, nullptr));
  auto* person = new EGenericObject(AK_PERSON);
  ASSERT_NE(Add(person), nullptr);
  EXPECT_FALSE(refused.Init(person, heli));
}

// A finished route flight plans the pursuit anew instead of ending the action.
TEST_F(HeliFollow, AFinishedFlightPlansAgain) {
  Heli* heli = AddHeli({0, 0, 500});
  Target* target = AddTarget({3000, 0, 0});
  EActionHeliFollow* action = Follow(heli, target);
  ASSERT_NE(action, nullptr);
  Tick(heli);
  Finish(heli, ERouterSearch::kSuccess, {2900, 0, 0});
  Tick(heli);
  ASSERT_EQ(action->GetState(), EActionFlyTo::kFlying);
  // The object jumps close: the route is flown to its end, then close follow begins.
  target->mPosition = {0, 200, 0};
  int ticks = 0;
  while (action->GetState() == EActionFlyTo::kFlying && ticks < 2000) {
    ASSERT_EQ(Tick(heli), AR_RUNNING);
    ++ticks;
  }
  EXPECT_EQ(action->GetState(), EActionFlyTo::kStart);
  Tick(heli);
  EXPECT_EQ(action->GetState(), Horizontal(heli->mPosition, target->mPosition) > 1000.0f
                                    ? EActionFlyTo::kSearching
                                    : EActionHeliFollow::kCloseFollow);
}

// A plan whose free-terrain fall-back failed leaves no fall-back mark on the next plan: its far
// route leads to a fall-back search again, not to a climb.
TEST_F(HeliFollow, TheNextPlanAfterAFailedFallBackSearchesAgainWithoutClimbing) {
  Heli* heli = AddHeli({0, 0, 500});
  Target* target = AddTarget({3000, 0, 0});
  EActionHeliFollow* action = Follow(heli, target);
  ASSERT_NE(action, nullptr);
  if (action == nullptr) {
    return;
  }
  for (int plan = 1; plan <= 2; ++plan) {
    SCOPED_TRACE(plan);
    gStarts.clear();
    Tick(heli);
    ASSERT_EQ(action->GetState(), EActionFlyTo::kSearching);
    ASSERT_EQ(gStarts.size(), 1u);
    EXPECT_EQ(gStarts[0].kind, ERouterSearch::kHeli);
    EXPECT_FALSE(action->IsFallBackSearch());
    // The helicopter route ends where it starts, far from the object.
    Finish(heli, ERouterSearch::kSuccess, heli->mPosition);
    Tick(heli);
    EXPECT_EQ(action->GetState(), EActionFlyTo::kSearching) << "a far route climbs instead of falling back";
    ASSERT_EQ(gStarts.size(), 2u);
    EXPECT_EQ(gStarts[1].kind, ERouterSearch::kLocal);
    EXPECT_TRUE(action->IsFallBackSearch());
    EXPECT_FLOAT_EQ(heli->mPosition.z, 500.0f);
    Finish(heli, ERouterSearch::kFailed, heli->mPosition);
    Tick(heli);
    EXPECT_EQ(action->GetState(), EActionFlyTo::kStart);
  }
}

// An object that no plan reaches ends the pursuit after three plans in a row, and the helicopter
// climbs at most 300 (plus one rise) for each; a plan that flies starts the count again.
TEST_F(HeliFollow, AnUnreachableObjectEndsThePursuitAfterThreeFruitlessPlans) {
  struct Case {
    const char* name;
    int32_t heliResult;   // what every helicopter search answers
    int32_t localResult;  // what every fall-back search answers
    bool flyFirst;        // the first plan flies a route before the object becomes unreachable
  };
  const Case cases[] = {
      {"every search fails", ERouterSearch::kFailed, ERouterSearch::kFailed, false},
      {"far routes and failing fall-backs", ERouterSearch::kSuccess, ERouterSearch::kFailed, false},
      {"a flown plan, then failures", ERouterSearch::kFailed, ERouterSearch::kFailed, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Heli* heli = AddHeli({0, 0, 500});
    Target* target = AddTarget({3000, 0, 0});
    EActionHeliFollow* action = Follow(heli, target);
    ASSERT_NE(action, nullptr);
    if (action == nullptr) {
      continue;
    }
    bool first = c.flyFirst;
    int plans = 0;
    float base = -1.0f;  // the height where the fruitless plans begin
    float highest = 0.0f;
    int ticks = 0;
    for (; ticks < 3000 && heli->GetCurrentAction() == action; ++ticks) {
      if (action->GetState() == EActionFlyTo::kStart) {
        ++plans;
        // After the flown route the object is gone far out of reach.
        if (c.flyFirst && plans == 2) target->mPosition = {9000, 0, 0};
      }
      Tick(heli);
      highest = std::max(highest, heli->mPosition.z);
      HandSearch* search = SearchOf(heli);
      if (search == nullptr || search->GetState() != ERouterSearch::kComputing) {
        continue;
      }
      if (first) {
        // A short route towards the object that is flown to its end.
        first = false;
        Finish(heli, ERouterSearch::kSuccess, {2800, 0, 500});
        continue;
      }
      if (base < 0.0f) {
        base = heli->mPosition.z;
        highest = base;
      }
      const int32_t result = search->GetKind() == ERouterSearch::kHeli ? c.heliResult : c.localResult;
      Finish(heli, result, heli->mPosition);
    }
    EXPECT_NE(heli->GetCurrentAction(), action) << "the pursuit went on for " << ticks << " ticks";
    EXPECT_EQ(plans, c.flyFirst ? 4 : 3);
    EXPECT_LE(highest - base, 3.0f * (EActionFlyTo::kClimbRise + EActionFlyTo::kRisePerTick) + 1.0f);
  }
}

// ---------------------------------------------------------------------------------------------
// Record and record slots

TEST_F(HeliFollow, TheRecordCarriesTheObjectAndTheCloseFollowState) {
  Heli* heli = AddHeli({0, 0, 500});
  Target* target = AddTarget({700, 0, 0});
  EActionHeliFollow* action = Follow(heli, target);
  ASSERT_NE(action, nullptr);
  Tick(heli);
  ASSERT_EQ(action->GetState(), EActionHeliFollow::kCloseFollow);
  EActionInfo info;
  action->GetInfo(info);
  EXPECT_EQ(info.owner, heli);
  EXPECT_EQ(info.GetInt(1), target->mID);
  BLNetArchive out;
  ASSERT_TRUE(action->SerializeTo(out));
  EActionHeliFollow loaded;
  BLNetArchive in(out.GetStream());
  ASSERT_TRUE(loaded.SerializeFrom(in));
  EXPECT_EQ(loaded.GetState(), EActionHeliFollow::kCloseFollow);
  EXPECT_EQ(loaded.GetFollowedId(), target->mID);
  // A cut record fails and keeps no object.
  const uint32_t bits = out.GetStream().GetBitLength();
  NetBitStream copy(out.GetStream());
  NetBitStream shortStream;
  shortStream.AppendStream(copy, bits - 8);
  BLNetArchive shortIn(shortStream);
  EActionHeliFollow partial;
  EXPECT_FALSE(partial.SerializeFrom(shortIn));
  EXPECT_EQ(partial.GetFollowedId(), -1);
  // The fly-to action still refuses the follow action's own states.
  EActionFlyTo flyTo;
  BLNetArchive again(out.GetStream());
  EXPECT_FALSE(flyTo.SerializeFrom(again));
}

}  // namespace
