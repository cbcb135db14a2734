// The client's tick of a game object: driving along the received route (off-screen objects every
// third tick, the speed factor, the height rule, the steering angle), following the received
// state of the shadow copy (jump or step), the progress bar over the object, and a host object
// driven along a route whose deltas a client copy in the same process follows.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "baselib/archive.h"
#include "game/actors/screen_mask.h"
#include "net/netarchive.h"
#include "tests/game/objects/lifecycle_support.h"

namespace {

using objservices::Unit;

class ClientTick : public lifecycle::Fixture {
 protected:
  // A free object driving the route with its physics mode on, rear and front at `rear`.
  Unit* Driver(const ERouterPath& route, float speed, float rear = 0.0f, uint32_t kind = AK_OBJECT) {
    Unit* unit = Add(kind, {route.GetNode(0).position.x, 0.0f, route.GetNode(0).position.z}, 50.0f);
    routes_.push_back(std::make_unique<ERouterPath>(route));
    unit->mRoute = routes_.back().get();
    unit->mPhysicsMode = true;
    unit->mCurrentSpeed = speed;
    unit->mRouteRear = unit->mRouteFront = rear;
    return unit;
  }
  std::vector<std::unique_ptr<ERouterPath>> routes_;
};

// ------------------------------------------------------------------------------------------
// Route driving

TEST_F(ClientTick, OffScreenObjectsMoveEveryThirdTickByThreeSteps) {
  const ERouterPath route = StraightRoute(0.0f, 100000.0f);
  Unit* seen = Driver(route, 2.0f);
  Unit* unseen = Driver(route, 2.0f);
  const float step = 2.0f * 50.0f * host_.tickLength;  // speed × 50 × factor 1 × dt
  for (int tick = 1; tick <= 6; ++tick) {
    view_.inView = true;
    seen->ClientTick();
    view_.inView = false;
    const float before = unseen->mPosition.x;
    unseen->ClientTick();
    if (tick % 3 != 0) {
      EXPECT_EQ(unseen->mPosition.x, before) << "tick " << tick;
      EXPECT_EQ(unseen->mSkippedFrames, tick % 3) << "tick " << tick;
    } else {
      // Three steps at once, where the seen one arrived step by step.
      EXPECT_NEAR(unseen->mPosition.x - before, 3.0f * step, 1e-3f) << "tick " << tick;
      EXPECT_NEAR(unseen->mRouteRear, seen->mRouteRear, 1e-3f) << "tick " << tick;
      EXPECT_NEAR(unseen->mPosition.x, seen->mPosition.x, 1e-2f) << "tick " << tick;
      EXPECT_EQ(unseen->mSkippedFrames, 0);
    }
  }
  EXPECT_NEAR(seen->mRouteRear, 6.0f * step, 1e-3f);
}

TEST_F(ClientTick, SpeedFactorFollowsTheFrontAndStaysWithinHalfAndDouble) {
  struct Case {
    float factor, rear, front, dt, expected;
  };
  const Case cases[] = {
      {1.0f, 0.0f, 0.0f, 0.05f, 1.0f},                                       // no gap: stays
      {1.0f, 0.0f, 500.0f, 0.05f, 1.05f + (1.0f - 1.05f) * 0.5f * 0.05f},     // front ahead: faster
      {1.0f, 0.0f, 1000.0f, 1.0f, 2.0f},                                      // clamped above
      {1.0f, 1000.0f, 0.0f, 1.0f, 0.5f},                                      // clamped below
      {1.8f, 0.0f, 0.0f, 0.1f, 1.8f + (1.0f - 1.8f) * 0.5f * 0.1f},           // eases back to 1
      {0.2f, 0.0f, 0.0f, 0.05f, 0.5f},                                        // out of range in
  };
  for (const Case& c : cases) {
    const float got = EGenericObject::NextSpeedFactor(c.factor, c.rear, c.front, c.dt);
    EXPECT_NEAR(got, std::clamp(c.expected, 0.5f, 2.0f), 1e-5f) << c.factor << " " << c.front - c.rear;
    EXPECT_GE(got, 0.5f);
    EXPECT_LE(got, 2.0f);
  }
  // A front far ahead is first pulled to within 1000 of the rear... the rear is pushed to it.
  const ERouterPath route = StraightRoute(0.0f, 100000.0f);
  Unit* unit = Driver(route, 1.0f);
  unit->mRouteFront = 5000.0f;
  unit->ClientTick();
  EXPECT_NEAR(unit->mRouteFront - unit->mRouteRear, 1000.0f, 1e-3f);
  EXPECT_GT(unit->mSpeedFactor, 1.0f);
  EXPECT_LE(unit->mSpeedFactor, 2.0f);
}

TEST_F(ClientTick, RoutePointsWithin2000KeepTheObjectsHeight) {
  struct Case {
    float routeZ;
    float objectZ;
    float expected;
  };
  const Case cases[] = {{1999.0f, 0.0f, 0.0f}, {-1999.0f, 0.0f, 0.0f}, {2001.0f, 0.0f, 2001.0f},
                        {-2500.0f, 0.0f, -2500.0f}, {300.0f, 250.0f, 250.0f}};
  view_.inView = false;  // off screen the transform is set as computed, without placement
  for (const Case& c : cases) {
    Unit* unit = Driver(StraightRoute(0.0f, 10000.0f, c.routeZ), 1.0f, 100.0f);
    unit->mPosition.z = c.objectZ;
    for (int tick = 0; tick < 3; ++tick) unit->ClientTick();
    EXPECT_EQ(unit->mPosition.z, c.expected) << c.routeZ << " " << c.objectZ;
  }
}

TEST_F(ClientTick, SteeringAngleFoldsIntoPlusMinus180) {
  struct Case {
    float degrees, folded;
  };
  for (const Case c : {Case{0.0f, 0.0f}, Case{190.0f, -170.0f}, Case{-190.0f, 170.0f}, Case{180.0f, 180.0f},
                       Case{-344.0f, 16.0f}, Case{700.0f, -20.0f}})
    EXPECT_NEAR(EGenericObject::FoldDegrees(c.degrees), c.folded, 1e-3f) << c.degrees;

  // A vehicle at the end of a segment heading 3 rad, the next heading -3 rad: the short way
  // round is 2π − 6 rad to the left, not 6 rad to the right.
  ERouterPath route(ERouterPath::kPolyline);
  route.AddNode({0.0f, 0.0f, 0.0f, 1.0f}, 3.0f, 1);
  route.AddNode({1000.0f, 0.0f, 0.0f, 1.0f}, 3.0f, 1);
  route.AddNode({2000.0f, 0.0f, 0.0f, 1.0f}, -3.0f, 1);
  Unit* vehicle = Driver(route, 2.0f, 993.0f, AK_VEHICLE);  // one step of 5 to 998
  vehicle->ClientTick();
  const float expected = (2.0f * std::numbers::pi_v<float> - 6.0f) * 180.0f / std::numbers::pi_v<float>;
  EXPECT_NEAR(vehicle->mSteering, expected, 1e-2f);
  // A plain object keeps no steering.
  Unit* object = Driver(route, 2.0f, 993.0f);
  object->ClientTick();
  EXPECT_EQ(object->mSteering, 0.0f);
}

TEST_F(ClientTick, HeightOffsetFollowsTheRouteForTypes303And411Only) {
  for (int type : {303, 411, 16}) {
    Unit* vehicle = Driver(StraightRoute(0.0f, 10000.0f, 700.0f), 1.0f, 50.0f, AK_VEHICLE);
    vehicle->vehicleType = type;
    vehicle->mHeightOffset = 5.0f;
    vehicle->ClientTick();
    EXPECT_EQ(vehicle->mHeightOffset, type == 16 ? 5.0f : 700.0f) << type;
  }
}

TEST_F(ClientTick, DrivingObjectsNotFreeOrWithoutRouteDoNotMove) {
  const ERouterPath route = StraightRoute(0.0f, 10000.0f);
  Unit* contained = Driver(route, 2.0f);
  contained->mContainerID = 7;
  Unit* noMode = Driver(route, 2.0f);
  noMode->mPhysicsMode = false;
  for (Unit* unit : {contained, noMode}) {
    unit->ClientTick();
    EXPECT_EQ(unit->mPosition.x, 0.0f);
    EXPECT_EQ(unit->mRouteRear, 0.0f);
  }
}

// ------------------------------------------------------------------------------------------
// Following the received state

class Following : public ClientTick {
 protected:
  // A client object at the origin whose shadow copy holds the received position.
  Unit* Follower(const eng::Vec3& received, float speed) {
    Unit* unit = Add(AK_OBJECT, {0.0f, 0.0f, 0.0f}, 50.0f);
    shadows_.push_back(std::make_unique<Unit>(AK_OBJECT));
    shadows_.back()->mPosition = received;
    unit->mNetShadow = shadows_.back().get();
    unit->mCurrentSpeed = speed;
    return unit;
  }
  void TearDown() override {
    for (auto* node = scene_->mGenericObjects.First(); node != nullptr; node = scene_->mGenericObjects.Next(node))
      node->mValue->mNetShadow = nullptr;
    ClientTick::TearDown();
  }
  std::vector<std::unique_ptr<Unit>> shadows_;
};

TEST_F(Following, FarOrSlowJumpsElseOneStepAlongTheGround) {
  struct Case {
    eng::Vec3 received;
    float speed;
    eng::Vec3 expected;
  };
  const float step = 1.0f * 50.0f * 0.05f;  // 2.5 units a tick at speed 1
  const Case cases[] = {
      {{600.0f, 0.0f, 0.0f}, 1.0f, {600.0f, 0.0f, 0.0f}},           // beyond 500: jumps
      {{100.0f, 0.0f, 0.0f}, 0.005f, {100.0f, 0.0f, 0.0f}},         // standing: jumps
      {{2.0f, 0.0f, 0.0f}, 1.0f, {2.0f, 0.0f, 0.0f}},               // within one step: arrives
      {{300.0f, 400.0f, 0.0f}, 1.0f, {0.6f * step, 0.8f * step, 0.0f}},  // one step toward it
      {{300.0f, 0.0f, 400.0f}, 1.0f, {step, 0.0f, step * 400.0f / 300.0f}},  // divided by the ground length
      {{0.0f, 0.0f, 400.0f}, 1.0f, {0.0f, 0.0f, step}},             // straight up: by the full length
  };
  for (const Case& c : cases) {
    Unit* unit = Follower(c.received, c.speed);
    unit->ClientTick();
    EXPECT_NEAR(unit->mPosition.x, c.expected.x, 1e-3f) << c.received.x << "," << c.received.z;
    EXPECT_NEAR(unit->mPosition.y, c.expected.y, 1e-3f) << c.received.x << "," << c.received.z;
    EXPECT_NEAR(unit->mPosition.z, c.expected.z, 1e-3f) << c.received.x << "," << c.received.z;
  }
}

TEST_F(Following, RotationTurnsByTheSessionsSmoothing) {
  for (float smoothing : {1.0f, 0.5f}) {
    host_.smoothing = smoothing;
    Unit* unit = Follower({0.0f, 0.0f, 0.0f}, 1.0f);
    static_cast<EGenericObject*>(unit->mNetShadow)->mRotation = eng::RotationZ(1.0f);
    unit->ClientTick();
    const float heading = std::atan2(unit->mRotation.m[3], unit->mRotation.m[0]);
    EXPECT_NEAR(heading, smoothing, 1e-4f) << smoothing;
    EXPECT_EQ(unit->mPosition.x, 0.0f);
  }
}

// ------------------------------------------------------------------------------------------
// Progress bar

TEST_F(ClientTick, ProgressBarShowsTheShareAndHidesBelowZero) {
  Unit* unit = Add(AK_OBJECT, {1000.0f, 0.0f, 0.0f}, 50.0f);  // projects to (500, 300)
  struct Case {
    float progress;
    int fillWidth;
  };
  for (const Case c : {Case{0.0f, 0}, Case{0.5f, 20}, Case{1.0f, 40}}) {
    unit->mProgress = c.progress;
    unit->ClientTick();
    ASSERT_NE(unit->mProgressFill, nullptr);
    ASSERT_NE(unit->mProgressBack, nullptr);
    if (unit->mProgressFill != nullptr && unit->mProgressBack != nullptr) {
      EXPECT_TRUE(unit->mProgressBack->IsShown());
      EXPECT_TRUE(unit->mProgressFill->IsShown());
      EXPECT_EQ(unit->mProgressBack->GetX(), 479);
      EXPECT_EQ(unit->mProgressBack->GetWidth(), 42);
      EXPECT_EQ(unit->mProgressBack->GetHeight(), 10);
      EXPECT_EQ(unit->mProgressFill->GetX(), 480);
      EXPECT_EQ(unit->mProgressFill->GetWidth(), c.fillWidth) << c.progress;
      EXPECT_EQ(unit->mProgressFill->GetLayer(), 0);
      EXPECT_EQ(unit->mProgressBack->GetLayer(), 1);
    }
  }
  unit->mProgress = -1.0f;
  unit->ClientTick();
  EXPECT_FALSE(unit->mProgressBack->IsShown());
  EXPECT_FALSE(unit->mProgressFill->IsShown());
  // A centre that does not project hides the bar too.
  unit->mProgress = 0.3f;
  view_.projects = false;
  unit->ClientTick();
  EXPECT_FALSE(unit->mProgressBack->IsShown());
  EXPECT_FALSE(unit->mProgressFill->IsShown());
}

// ------------------------------------------------------------------------------------------
// A host object driven along a route, its deltas applied to a client copy each round

TEST_F(ClientTick, ClientCopyFollowsTheHostsDeltasToTheSamePlace) {
  const ERouterPath route = StraightRoute(0.0f, 2000.0f);
  // The host's object and the shadow copy its sender compares with.
  Unit* host = Add(AK_OBJECT, {0.0f, 0.0f, 0.0f}, 50.0f);
  Unit sent(AK_OBJECT);
  host->mNetShadow = &sent;
  ERouterPath hostRoute = route;
  host->mRoute = &hostRoute;
  host->mPhysicsMode = true;
  host->mCurrentSpeed = 3.0f;
  host->mRouteRear = host->mRouteFront = 0.0f;
  // The client's copy and the copy of the last received state.
  Unit* client = Add(AK_OBJECT, {0.0f, 0.0f, 0.0f}, 50.0f);
  Unit received(AK_OBJECT);
  client->mNetShadow = &received;
  const float dt = host_.tickLength;
  float worst = 0.0f;
  for (int tick = 0; tick < 400; ++tick) {
    // The host drives on (its movement action does so).
    const float step = host->mCurrentSpeed * 50.0f * dt;
    host->mRouteRear = host->mRouteFront = std::min(host->mRouteRear + step, route.GetLength());
    const eng::Vec4 at = route.GetPositionAt(host->mRouteRear);
    host->mPosition = {at.x, at.y, at.z};
    if (host->mRouteRear >= route.GetLength()) host->mCurrentSpeed = 0.0f;
    // Every third tick the host sends; the client reads.
    if (tick % 3 == 0) {
      BLNetArchive out;
      host->WriteDelta(out, DM_WRITE);
      BLNetArchive in(out.GetStream());
      ASSERT_TRUE(client->ReadDelta(in));
    }
    client->ClientTick();
    worst = std::max(worst, std::fabs(client->mPosition.x - host->mPosition.x));
  }
  EXPECT_LT(worst, 200.0f) << "the copy stays close behind";
  EXPECT_NEAR(client->mPosition.x, host->mPosition.x, 1.0f);
  EXPECT_NEAR(client->mPosition.y, host->mPosition.y, 1.0f);
  EXPECT_NEAR(host->mPosition.x, 2000.0f, 1e-3f);
  host->mNetShadow = nullptr;
  client->mNetShadow = nullptr;
  host->mRoute = nullptr;
}

}  // namespace
