// Crossing a laid bridge: the start rules, the speeds by kind, the landing test and the wait on
// the bridge, the one-at-a-time rule between crossers, the bridge freed by a cleared crosser,
// the saved record, and a headless scene in which two vehicles cross one after the other.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "baselib/archive.h"
#include "net/netarchive.h"
#include "game/actions/cross_bridge.h"
#include "game/actions/small_actions.h"
#include "game/actions/action.h"
#include "baselib/blstring.h"
#include "engine/math.h"
#include "game/actions/find_path.h"
#include "game/actions/fly_to.h"
#include "game/actions/move_action.h"
#include "game/actions/redirect_actions.h"
#include "game/actions/return_actions.h"
#include "game/actions/visibility_actions.h"
#include "game/actions/dog_actions.h"
#include "game/actions/unloading_actions.h"
#include "game/actions/animal_actions.h"
#include "game/actors/bridge_install_point.h"
#include "game/scene/oriented_box.h"
#include "tests/game/actions/movement_test_support.h"

namespace {

using movementtest::Mover;
using movementtest::MovementFixture;
using movementtest::Yaw;
using movementtest::YawError;

// A bridge over a gap along x: box half extents (300, 100, 20) at the origin. For a unit of 2D
// radius r its ends are at x = ±(350 + 1.05 r) on the axis.
class BridgeCrossingTest : public MovementFixture {
 protected:
  BridgeInstallPoint* AddBridge(bool installed = true) {
    auto* bridge = new BridgeInstallPoint();
    EXPECT_NE(Add(bridge), nullptr);
    bridge->SetArea(OrientedBox({300.0f, 100.0f, 20.0f}, {0.0f, 0.0f, 0.0f}, eng::Mat3::Identity()));
    bridge->mInstalled = installed;
    return bridge;
  }
  static float EndX(float radius) { return 350.0f + 1.05f * radius; }
  // A unit of the kind and 2D radius standing at the point, with a box of its size.
  Mover* AddCrosser(uint32_t kind, float radius, eng::Vec3 position) {
    Mover* unit = AddMover(kind, position);
    unit->mBoundsRadius2D = radius;
    unit->SetBox({position.x - radius, position.y - radius * 0.5f, 0.0f},
                 {position.x + radius, position.y + radius * 0.5f, 2.0f * radius});
    return unit;
  }
  static std::vector<std::string> Names(const EGenericObject& unit) {
    std::vector<std::string> names;
    const EActionList& list = unit.GetActionList();
    for (int k = 0; k < list.GetCount(); ++k) names.emplace_back(list.GetAt(k)->GetName());
    return names;
  }
};

TEST_F(BridgeCrossingTest, AUnitMustStandAtAnEndOfAnInstalledBridge) {
  struct Case {
    const char* name;
    float radius;
    float offset;  // from end A outwards along the axis (end A is at +x)
    bool installed;
    bool starts;
  } cases[] = {
      {"at the end", 100.0f, 0.0f, true, true},
      {"within 1.2 radii", 100.0f, 115.0f, true, true},
      {"beyond 1.2 radii", 100.0f, 125.0f, true, false},
      {"a small unit within 50", 10.0f, 45.0f, true, true},
      {"a small unit beyond 50", 10.0f, 55.0f, true, false},
      {"a bridge not laid", 100.0f, 0.0f, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BridgeInstallPoint* bridge = AddBridge(c.installed);
    Mover* unit = AddCrosser(AK_VEHICLE, c.radius, {EndX(c.radius) + c.offset, 0.0f, 0.0f});
    ASSERT_NE(unit->PushAction<EActionCrossBridge>(APM_APPEND, bridge), nullptr);
    EXPECT_EQ(unit->GetActionList().Update(), c.starts ? AR_RUNNING : AR_FAILED);
    EXPECT_EQ(bridge->mOccupied, c.starts);
    EXPECT_EQ(unit->GetActionList().IsEmpty(), !c.starts);
    unit->GetActionList().StopAll(true);
    unit->GetActionList().Clear();
    EXPECT_FALSE(bridge->mOccupied);
    scene_->RemoveActor(unit);
    scene_->RemoveActor(bridge);
  }
  EXPECT_EQ(EActionCrossBridge().IsInterruptible(), false);
  Mover* unit = AddMover(AK_VEHICLE);
  EXPECT_EQ(unit->PushAction<EActionCrossBridge>(APM_APPEND, static_cast<BridgeInstallPoint*>(nullptr)), nullptr);
}

TEST_F(BridgeCrossingTest, AUnitOnItsWayBackToBaseSkipsToItsReturnInstead) {
  BridgeInstallPoint* bridge = AddBridge();
  Mover* unit = AddCrosser(AK_VEHICLE, 100.0f, {100.0f, 1000.0f, 0.0f});  // far from both ends
  ASSERT_NE(unit->PushAction<EActionCrossBridge>(APM_APPEND, bridge), nullptr);
  ASSERT_NE(unit->PushAction<EActionWait>(APM_APPEND, 1.0f), nullptr);
  ASSERT_NE(unit->PushAction<EActionShowIfNotColliding>(APM_APPEND), nullptr);
  ASSERT_NE(unit->PushAction<EActionReturnToBase>(APM_APPEND), nullptr);
  ASSERT_NE(unit->PushAction<EActionWait>(APM_APPEND, 2.0f), nullptr);
  EXPECT_EQ(unit->GetActionList().Update(), AR_FINISHED);
  EXPECT_EQ(Names(*unit), (std::vector<std::string>{"EActionReturnToBase", "EActionWait"}));
  EXPECT_FALSE(bridge->mOccupied);
}

struct SpeedCase {
  const char* name;
  uint32_t kind;
  bool canRun;
  int32_t partner;
  float ownSpeed;  // the game object's own speed
  float speed;     // what the crossing moves at
  float yaw;       // crossing from +x to -x: 180 faces the landing
  const char* startCall;
};

class CrossingSpeedTest : public BridgeCrossingTest, public testing::WithParamInterface<SpeedCase> {};

TEST_P(CrossingSpeedTest, EachKindCrossesAtItsSpeedFacingItsWay) {
  const SpeedCase& c = GetParam();
  BridgeInstallPoint* bridge = AddBridge();
  const float radius = 20.0f;
  Mover* unit = AddCrosser(c.kind, radius, {EndX(radius), 0.0f, 0.0f});
  unit->canRun = c.canRun;
  unit->partnerId = c.partner;
  unit->mSpeed = c.ownSpeed;
  EActionCrossBridge* cross = unit->PushAction<EActionCrossBridge>(APM_APPEND, bridge);
  ASSERT_NE(cross, nullptr);
  EXPECT_EQ(unit->GetActionList().Update(), AR_RUNNING);  // the start
  EXPECT_TRUE(unit->Called(c.startCall));
  EXPECT_TRUE(unit->mPhysicsMode);
  EXPECT_TRUE(unit->mPathMoving);
  const float before = unit->mPosition.x;
  EXPECT_EQ(unit->GetActionList().Update(), AR_RUNNING);
  // 1000 / 20 ticks per second × speed × 0.05 s.
  EXPECT_NEAR(before - unit->mPosition.x, 2.5f * c.speed, 1e-3f);
  EXPECT_FLOAT_EQ(unit->mCurrentSpeed, c.speed);
  EXPECT_LT(YawError(Yaw(unit->mRotation), c.yaw), 1e-3f);
  EXPECT_FALSE(cross->IsInterruptible());
  EActionInfo info;
  cross->GetInfo(info);
  EXPECT_FLOAT_EQ(info.GetFloat(1), -EndX(radius) - radius * 0.5f);  // the landing beyond end B
  EXPECT_FLOAT_EQ(info.GetFloat(3), c.speed);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, CrossingSpeedTest,
    testing::Values(SpeedCase{"Vehicle", AK_VEHICLE, false, -1, 10.0f, 10.0f, 180.0f, "siren"},
                    SpeedCase{"FastVehicle", AK_VEHICLE, false, -1, 14.0f, 14.0f, 180.0f, "siren"},
                    SpeedCase{"RunningPerson", AK_PERSON, true, -1, 9.0f, 4.0f, 180.0f, "run"},
                    SpeedCase{"WalkingPerson", AK_PERSON, false, -1, 9.0f, 2.0f, 180.0f, "walk"},
                    // With a partner: half the speed, walking backwards.
                    SpeedCase{"PersonWithPartner", AK_PERSON, true, 77, 9.0f, 2.0f, 0.0f, "run"},
                    SpeedCase{"WalkerWithPartner", AK_PERSON, false, 77, 9.0f, 1.0f, 0.0f, "walk"},
                    SpeedCase{"Object", AK_OBJECT, false, -1, 3.0f, 20.0f, 180.0f, "siren"}),
    [](const testing::TestParamInfo<SpeedCase>& param) { return std::string(param.param.name); });

TEST_F(BridgeCrossingTest, ABlockedLandingMakesTheCrosserWaitOnTheBridge) {
  BridgeInstallPoint* bridge = AddBridge();
  const float radius = 100.0f;
  Mover* unit = AddCrosser(AK_VEHICLE, radius, {EndX(radius), 0.0f, 0.0f});
  unit->mTerrainClass = 2;
  EActionCrossBridge* cross = unit->PushAction<EActionCrossBridge>(APM_APPEND, bridge);
  ASSERT_NE(cross, nullptr);
  unit->GetActionList().Update();  // the start
  unit->GetActionList().Update();
  const float onBridge = unit->mPosition.x;
  // The landing box: 1.25 r + 35 long, 0.6 of the model's width, its height; a quarter radius
  // and 5 back from the landing, towards the bridge.
  EXPECT_FLOAT_EQ(router_.boxHalfExtents.x, (1.25f * radius + 35.0f) * 0.5f);
  EXPECT_FLOAT_EQ(router_.boxHalfExtents.y, 0.6f * radius * 0.5f);
  EXPECT_FLOAT_EQ(router_.boxHalfExtents.z, radius);
  EXPECT_FLOAT_EQ(router_.boxCentre.x, cross->GetTarget().x + 0.25f * radius + 5.0f);
  EXPECT_EQ(router_.boxColumn, 2);

  router_.landingBlocked = true;
  router_.speedFactor = 0.0f;  // over the gap: nowhere to go
  for (int tick = 0; tick < 5; ++tick) EXPECT_EQ(unit->GetActionList().Update(), AR_RUNNING);
  EXPECT_TRUE(cross->IsWaiting());
  EXPECT_FLOAT_EQ(unit->mPosition.x, onBridge);
  EXPECT_FALSE(cross->IsInterruptible());
  EXPECT_FALSE(unit->mPhysicsMode);
  EXPECT_FLOAT_EQ(unit->mCurrentSpeed, 0.0f);
  EXPECT_TRUE(router_.IsRegistered(unit));  // an obstacle again while it stands
  router_.speedFactor = 1.0f;  // where the terrain lets it move, an order may take it away
  unit->GetActionList().Update();
  EXPECT_TRUE(cross->IsInterruptible());

  router_.landingBlocked = false;
  EXPECT_EQ(unit->GetActionList().Update(), AR_RUNNING);
  EXPECT_FALSE(cross->IsWaiting());
  EXPECT_FALSE(cross->IsInterruptible());
  EXPECT_TRUE(unit->mPhysicsMode);
  EXPECT_NEAR(onBridge - unit->mPosition.x, 25.0f, 1e-3f);
  EXPECT_TRUE(bridge->mOccupied);
  EXPECT_GT(RunUntilIdle(*unit, 200), 0);
  EXPECT_TRUE(unit->GetActionList().IsEmpty());
  EXPECT_LE(unit->mPosition.x, -EndX(radius) - radius * 0.5f);
  EXPECT_FALSE(bridge->mOccupied);
  EXPECT_FALSE(unit->mPhysicsMode);
  EXPECT_FALSE(unit->mPathMoving);
}

TEST_F(BridgeCrossingTest, ASecondCrosserWaitsInterruptiblyUntilTheFirstIsAcross) {
  BridgeInstallPoint* bridge = AddBridge();
  const float radius = 100.0f;
  Mover* first = AddCrosser(AK_VEHICLE, radius, {EndX(radius), 0.0f, 0.0f});
  Mover* second = AddCrosser(AK_VEHICLE, radius, {EndX(radius) + 40.0f, 0.0f, 0.0f});
  ASSERT_NE(first->PushAction<EActionCrossBridge>(APM_APPEND, bridge), nullptr);
  EActionCrossBridge* waiting = second->PushAction<EActionCrossBridge>(APM_APPEND, bridge);
  ASSERT_NE(waiting, nullptr);
  first->GetActionList().Update();
  second->GetActionList().Update();
  EXPECT_TRUE(waiting->IsInterruptible());
  EXPECT_TRUE(waiting->NeedsStart());

  // An order that stops the waiting crosser leaves the first one's mark on the bridge.
  EXPECT_TRUE(second->GetActionList().StopAll(true));
  second->GetActionList().Clear();
  EXPECT_TRUE(bridge->mOccupied);

  EActionCrossBridge* next = second->PushAction<EActionCrossBridge>(APM_APPEND, bridge);
  ASSERT_NE(next, nullptr);
  while (!first->GetActionList().IsEmpty()) {
    first->GetActionList().Update();
    if (first->GetActionList().IsEmpty()) {
      EXPECT_FALSE(bridge->mOccupied);  // the first is across and lets the bridge go
    }
    const float x = second->mPosition.x;
    second->GetActionList().Update();
    ASSERT_FLOAT_EQ(second->mPosition.x, x) << "the second crosser moved while the first was on the bridge";
  }
  // The tick after, the second has taken the bridge.
  EXPECT_TRUE(next->HoldsBridge());
  EXPECT_TRUE(bridge->mOccupied);
  EXPECT_FALSE(next->IsInterruptible());
  EXPECT_GT(RunUntilIdle(*second, 200), 0);
  EXPECT_FALSE(bridge->mOccupied);
  EXPECT_LE(second->mPosition.x, -EndX(radius));
}

TEST_F(BridgeCrossingTest, ClearingTheCrossersListFreesTheBridge) {
  BridgeInstallPoint* bridge = AddBridge();
  const float radius = 100.0f;
  Mover* first = AddCrosser(AK_VEHICLE, radius, {EndX(radius), 0.0f, 0.0f});
  Mover* second = AddCrosser(AK_VEHICLE, radius, {EndX(radius) + 40.0f, 0.0f, 0.0f});
  ASSERT_NE(first->PushAction<EActionCrossBridge>(APM_APPEND, bridge), nullptr);
  ASSERT_NE(second->PushAction<EActionCrossBridge>(APM_APPEND, bridge), nullptr);
  for (int tick = 0; tick < 3; ++tick) {
    first->GetActionList().Update();
    second->GetActionList().Update();
  }
  ASSERT_TRUE(bridge->mOccupied);
  // A clear destroys the actions without telling them their end.
  first->GetActionList().Clear();
  EXPECT_FALSE(bridge->mOccupied);
  second->GetActionList().Update();
  EXPECT_TRUE(bridge->mOccupied);
  // So does the removal of the crosser itself.
  scene_->RemoveActor(second);
  EXPECT_FALSE(bridge->mOccupied);
}

TEST_F(BridgeCrossingTest, TheRecordKeepsACrossingAndItsHoldOnTheBridge) {
  BridgeInstallPoint* bridge = AddBridge();
  const float radius = 100.0f;
  Mover* unit = AddCrosser(AK_VEHICLE, radius, {EndX(radius), 0.0f, 0.0f});
  EActionCrossBridge* cross = unit->PushAction<EActionCrossBridge>(APM_APPEND, bridge);
  ASSERT_NE(cross, nullptr);
  unit->GetActionList().Update();
  unit->GetActionList().Update();
  BLNetArchive out;
  ASSERT_TRUE(cross->SerializeTo(out));
  {
    EActionCrossBridge loaded;
    BLNetArchive in(out.GetStream());
    ASSERT_TRUE(loaded.SerializeFrom(in));
    EXPECT_EQ(loaded.GetBridge(), bridge);
    EXPECT_FLOAT_EQ(loaded.GetTarget().x, cross->GetTarget().x);
    EXPECT_FLOAT_EQ(loaded.GetSpeed(), 10.0f);
    EXPECT_FALSE(loaded.NeedsStart());
    EXPECT_TRUE(loaded.HoldsBridge());
    for (int k = 0; k < 9; ++k) EXPECT_FLOAT_EQ(loaded.GetOwnerRotation().m[k], cross->GetOwnerRotation().m[k]);
  }
  // The loaded copy held the bridge too and let it go with itself.
  EXPECT_FALSE(bridge->mOccupied);
  // A record naming a bridge that is gone loads without one.
  scene_->RemoveActor(bridge);
  EActionCrossBridge orphan;
  BLNetArchive again(out.GetStream());
  ASSERT_TRUE(orphan.SerializeFrom(again));
  EXPECT_EQ(orphan.GetBridge(), nullptr);
  EXPECT_FALSE(orphan.HoldsBridge());
}

// The scene as the game runs it: the scene's tick steps every unit's list. Two vehicles queued
// at one end cross one after the other and both reach the far bank.
TEST_F(BridgeCrossingTest, TwoVehiclesCrossOneBridgeOneAfterTheOther) {
  BridgeInstallPoint* bridge = AddBridge();
  const float radius = 100.0f;
  Mover* first = AddCrosser(AK_VEHICLE, radius, {EndX(radius), 0.0f, 0.0f});
  Mover* second = AddCrosser(AK_VEHICLE, radius, {EndX(radius) + 60.0f, 0.0f, 0.0f});
  ASSERT_NE(first->PushAction<EActionCrossBridge>(APM_APPEND, bridge), nullptr);
  ASSERT_NE(second->PushAction<EActionCrossBridge>(APM_APPEND, bridge), nullptr);
  int firstDone = -1;
  int secondStarted = -1;
  int tick = 0;
  for (; tick < 400 && !(first->GetActionList().IsEmpty() && second->GetActionList().IsEmpty()); ++tick) {
    const float secondX = second->mPosition.x;
    scene_->TickObjects();
    if (firstDone < 0 && first->GetActionList().IsEmpty()) firstDone = tick;
    if (secondStarted < 0 && second->mPosition.x != secondX) secondStarted = tick;
  }
  ASSERT_LT(tick, 400) << "the crossings did not end";
  ASSERT_GE(firstDone, 0);
  EXPECT_GT(secondStarted, firstDone);
  EXPECT_LE(first->mPosition.x, -EndX(radius));
  EXPECT_LE(second->mPosition.x, -EndX(radius));
  EXPECT_FALSE(bridge->mOccupied);
}

}  // namespace
