// Installing, turning and the light mast over the vehicle tests' world: the turntable ladder's
// supports and basket (marks on the served house, the basket's trace box, the peers' events),
// the crane's supports, the bridge layer's whole bridge at an install point (elements per
// length, the blocked area in the ticker, the point's marks), the ladder's turn (the low aim,
// the short way round, a target too close, NeedsTurn, the pitch of a direction rounding pushes
// past vertical), the light mast, the winch sound across a load and the records of every class.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "audio/registry.h"
#include "audio/soundsystem.h"
#include "baselib/devices.h"
#include "baselib/moddevice.h"
#include "game/actions/install_actions.h"
#include "game/actions/return_actions.h"
#include "game/actors/bridge_install_point.h"
#include "game/objects/open_house.h"
#include "game/objects/prototype_child.h"
#include "game/vehicles/function_blf.h"
#include "game/vehicles/function_crane.h"
#include "game/vehicles/function_rw.h"
#include "net/netarchive.h"
#include "tests/audio/audio_test_support.h"
#include "tests/game/actions/record_round_trip.h"
#include "tests/game/actions/unit_actions_test_support.h"
#include "tests/support/temp_tree.h"

namespace {

// The mission's free aim of the ladder, as the test sets it.
class InstallMission : public unitactiontest::HintMission {
 public:
  bool IsSpecialWaterMode() override { return freeAim; }
  bool freeAim = false;
};

// The host's events of the basket and of the light mast.
class InstallNetEvents : public unitactiontest::DlkEvents {
 public:
  void QueueRwLightAnimation(int32_t vehicleId, int32_t which) override {
    events.push_back(std::to_string(vehicleId) + ":mast" + std::to_string(which));
  }
};

// The route finder with a blocked bridge area when the test says so.
class InstallRouteFinder : public unitactiontest::FreeRouteFinder {
 public:
  bool HasBoxCollision(const eng::Vec3&, const eng::Vec3&, const eng::Mat3&, int32_t, int32_t) const override {
    return areaBlocked;
  }
  bool HasCollision(const EGenericObject*, const eng::Vec3&, const eng::Mat3&, int, float) const override {
    return turnBlocked;
  }
  bool areaBlocked = false;
  bool turnBlocked = false;
};

class InstallTicker : public ActionMessageTicker {
 public:
  void AddMessageForPlayer(const BLWString& text, int player, float r, float g, float b) override {
    (void)player;
    messages.emplace_back(text.ToNarrow().GetText() != nullptr ? text.ToNarrow().GetText() : "");
    colours.push_back(r + g + b);
  }
  std::vector<std::string> messages;
  std::vector<float> colours;
};

class InstallLookup : public PrototypeLookup {
 public:
  Prototype* GetPrototype(const BLWString& fileName) override {
    const BLString narrow = fileName.ToNarrow();
    auto found = prototypes.find(narrow.GetText() != nullptr ? narrow.GetText() : "");
    return found != prototypes.end() ? found->second : nullptr;
  }
  std::map<std::string, Prototype*> prototypes;
};

class Install : public unitactiontest::World {
 protected:
  void SetUp() override {
    World::SetUp();
    BridgeInstallPoint::RegisterClass();
    cursorSession.mission = &mission;
    SetSceneNetEvents(&events);
    SetSceneRouteFinder(&installRoutes);
    SetActionMessageTicker(&ticker);
    SetPrototypeLookup(&lookup);
    segmentPrototype = std::make_unique<Prototype>(0, BLWString(u"Vehicles"), BLWString(u"ponton"),
                                                   BLWString(EVehicleFunctionBLF::kSegmentPrototype));
    lookup.prototypes[BLWString(EVehicleFunctionBLF::kSegmentPrototype).ToNarrow().GetText()] = segmentPrototype.get();
  }
  void TearDown() override {
    scene.reset();
    SetPrototypeLookup(nullptr);
    SetActionMessageTicker(nullptr);
    World::TearDown();
  }

  // Runs the owner's list until it is empty; the last result and the updates it took.
  struct Run {
    EActionResult result = AR_RUNNING;
    int updates = 0;
  };
  static Run RunToEnd(EGenericObject& owner, int cap = 2000, const std::function<void()>& each = {}) {
    Run run;
    while (!owner.GetActionList().IsEmpty() && run.updates < cap) {
      run.result = owner.GetActionList().Update();
      ++run.updates;
      if (each) each();
    }
    return run;
  }
  EVehicle* AddUnitOfType(int32_t type, VehiclePrototype* prototype, const eng::Vec3& at = {}) {
    EVehicle* unit = AddVehicle(prototype, at);
    unit->SetFunctionType(VT_NONE);
    unit->SetFunctionType(type);
    return unit;
  }
  EVehicleFunctionBKF* AddCrane() {
    cranePrototype = vehicleworld::MakeVehiclePrototype(vehicleworld::VehicleTraits().TaskType(VT_BKF));
    EVehicle* crane = AddUnitOfType(VT_BKF, cranePrototype.get(), {-2000.0f, 0.0f, 0.0f});
    return dynamic_cast<EVehicleFunctionBKF*>(crane->GetFunction());
  }
  // A bridge layer with its boat and supports, standing at the point.
  EVehicleFunctionBLF* AddBridgeLayer(const eng::Vec3& at) {
    truckPrototype = vehicleworld::MakeVehiclePrototype(
        vehicleworld::VehicleTraits().TaskType(VT_BLF).Commands({"GoHome", "MoveTo", "Install"}));
    for (const char* name : {"boat", "support1", "support2"}) {
      auto* child = new PrototypeChild();
      child->mName = BLString(name).ToWide();
      child->mPrototype = partPrototype.get();
      child->mPosition = {-150.0f, 0.0f, 40.0f, 1.0f};
      truckPrototype->mChildren.push_back(child);
    }
    EVehicle* truck = AddUnitOfType(VT_BLF, truckPrototype.get(), at);
    auto* bridge = dynamic_cast<EVehicleFunctionBLF*>(truck->GetFunction());
    if (bridge != nullptr) bridge->OnInstall();
    return bridge;
  }
  // An install point over a gap along x, `length` long, centred at y = 1000.
  BridgeInstallPoint* AddInstallPoint(float length) {
    auto* point = static_cast<BridgeInstallPoint*>(scene->CreateBridgeInstallPoint());
    point->SetArea(OrientedBox({0.5f * length, 200.0f, 50.0f}, {0.0f, 1000.0f, 0.0f}, eng::Mat3::Identity()));
    return point;
  }
  // Runs the bridge layer's action and its module together until the action ends.
  Run LayBridge(EVehicle& truck, EVehicleFunctionBLF& bridge, std::vector<int32_t>* phases = nullptr,
                int* created = nullptr) {
    Run run;
    auto* install = dynamic_cast<EActionInstall*>(truck.GetCurrentAction());
    int32_t lastPhase = -1;
    int32_t lastSegment = -1;
    while (!truck.GetActionList().IsEmpty() && run.updates < 40000) {
      run.result = truck.GetActionList().Update();
      ++run.updates;
      if (truck.GetActionList().IsEmpty()) break;
      bridge.Update();
      if (phases != nullptr && install != nullptr && install->GetPhase() != lastPhase) {
        lastPhase = install->GetPhase();
        phases->push_back(lastPhase);
      }
      if (created != nullptr && bridge.mSegmentId >= 0 && bridge.mSegmentId != lastSegment) {
        lastSegment = bridge.mSegmentId;
        ++*created;
      }
    }
    return run;
  }
  EVehicleFunctionRW* AddFloodlight(const eng::Vec3& at = {}) {
    floodPrototype = vehicleworld::MakeVehiclePrototype(vehicleworld::VehicleTraits().TaskType(VT_RW).LightTypes({4}));
    auto* child = new PrototypeChild();
    child->mType = PCT_SUPERSTRUCT;
    child->mName = BLWString(u"spotlight");
    child->mPrototype = partPrototype.get();
    child->mPosition = {10.0f, 0.0f, 150.0f, 1.0f};
    floodPrototype->mSuperstructures.push_back(child);
    EVehicle* unit = AddUnitOfType(VT_RW, floodPrototype.get(), at);
    auto* rw = dynamic_cast<EVehicleFunctionRW*>(unit->GetFunction());
    if (rw != nullptr) rw->OnInstall();
    return rw;
  }

  InstallMission mission;
  InstallNetEvents events;
  InstallRouteFinder installRoutes;
  InstallTicker ticker;
  InstallLookup lookup;
  std::unique_ptr<Prototype> segmentPrototype;
  std::unique_ptr<VehiclePrototype> cranePrototype;
  std::unique_ptr<VehiclePrototype> truckPrototype;
  std::unique_ptr<VehiclePrototype> floodPrototype;
};

// ---------------------------------------------------------------------------------------------
// Turntable ladder and crane supports

// Installing what is installed, and taking in what is not, ends in the first update without a
// step: the ladder and the crane alike.
TEST_F(Install, InstalledOrNotInstalledEquipmentFinishesAtOnce) {
  EVehicleFunctionDLK* ladder = AddLadder();
  ASSERT_NE(ladder, nullptr);
  EVehicle* ladderUnit = vehicle;
  EVehicleFunctionBKF* crane = AddCrane();
  ASSERT_NE(crane, nullptr);
  if (ladder == nullptr || crane == nullptr) return;
  EVehicle* craneUnit = crane->GetOwner();
  struct Row {
    const char* name;
    std::function<void()> state;
    std::function<EAction*()> push;
  };
  const Row rows[] = {
      {"installed ladder", [&] { ladder->SetInstalled(true); },
       [&] { return ladderUnit->PushAction<EActionInstall>(APM_APPEND, static_cast<EGenericObject*>(ladderUnit)); }},
      {"ladder not installed", [&] { ladder->SetInstalled(false); },
       [&] { return ladderUnit->PushAction<EActionDeinstall>(APM_APPEND); }},
      {"crane supports out", [&] { crane->mSupportsOut = true; },
       [&] { return craneUnit->PushAction<EActionInstall>(APM_APPEND, static_cast<EGenericObject*>(craneUnit)); }},
      {"crane supports in", [&] { crane->mSupportsOut = false; },
       [&] { return craneUnit->PushAction<EActionDeinstall>(APM_APPEND); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    row.state();
    EAction* action = row.push();
    ASSERT_NE(action, nullptr);
    EXPECT_FALSE(action->IsInterruptible());
    EGenericObject& owner = *action->GetOwner();
    const Run run = RunToEnd(owner);
    EXPECT_EQ(run.result, AR_FINISHED);
    EXPECT_EQ(run.updates, 1);
  }
  EXPECT_TRUE(events.events.empty());
}

// The crane's supports go out and in; a vehicle of another type, or one without a target, fails.
TEST_F(Install, CraneSupportsOutAndInAndOtherVehiclesFail) {
  EVehicleFunctionBKF* crane = AddCrane();
  ASSERT_NE(crane, nullptr);
  if (crane == nullptr) return;
  EVehicle* craneUnit = crane->GetOwner();
  ASSERT_NE(craneUnit->PushAction<EActionInstall>(APM_APPEND, static_cast<EGenericObject*>(craneUnit)), nullptr);
  EXPECT_EQ(RunToEnd(*craneUnit).result, AR_FINISHED);
  EXPECT_TRUE(crane->mSupportsOut);
  ASSERT_NE(craneUnit->PushAction<EActionDeinstall>(APM_APPEND), nullptr);
  EXPECT_EQ(RunToEnd(*craneUnit).result, AR_FINISHED);
  EXPECT_FALSE(crane->mSupportsOut);

  EVehicle* plain = AddUnitOfType(VT_RW, cranePrototype.get(), {500.0f, 0.0f, 0.0f});
  ASSERT_NE(plain->PushAction<EActionInstall>(APM_APPEND, static_cast<EGenericObject*>(plain)), nullptr);
  EXPECT_EQ(RunToEnd(*plain).result, AR_FAILED);
  ASSERT_NE(plain->PushAction<EActionDeinstall>(APM_APPEND), nullptr);
  EXPECT_EQ(RunToEnd(*plain).result, AR_FAILED);
  EXPECT_EQ(plain->PushAction<EActionInstall>(APM_APPEND, static_cast<EGenericObject*>(nullptr)), nullptr);
}

// At a house the ladder marks it as held with its own identifier, lowers its basket (the box
// 110 lower, the peers told while hosting) and on deinstallation clears the mark, raises the
// basket and takes the basket's model box again. A house beyond 1000 of the base fails.
TEST_F(Install, LadderAtAHouseMarksItAndDeinstallClearsTheMark) {
  EVehicleFunctionDLK* ladder = AddLadder();
  ASSERT_NE(ladder, nullptr);
  if (ladder == nullptr) return;
  auto* house = static_cast<EOpenHouse*>(scene->AddActor(new EOpenHouse(), false));
  house->mPosition = {500.0f, 0.0f, 0.0f};
  house->SetBounds({500.0f, 0.0f, 0.0f, 1.0f}, 100.0f, 100.0f, 0.0f);
  auto* far = static_cast<EOpenHouse*>(scene->AddActor(new EOpenHouse(), false));
  far->mPosition = {3000.0f, 0.0f, 0.0f};
  far->SetBounds({3000.0f, 0.0f, 0.0f, 1.0f}, 100.0f, 100.0f, 0.0f);

  ASSERT_NE(vehicle->PushAction<EActionInstall>(APM_APPEND, static_cast<EGenericObject*>(far)), nullptr);
  EXPECT_EQ(RunToEnd(*vehicle).result, AR_FAILED);
  EXPECT_FALSE(far->mLadderAttached);
  EXPECT_FALSE(ladder->mInstalled);

  cursorSession.hosting = true;
  const float boxBottom = ladder->mBasketTraceMin.z;
  const float boxTop = ladder->mBasketTraceMax.z;
  ASSERT_NE(vehicle->PushAction<EActionInstall>(APM_APPEND, static_cast<EGenericObject*>(house)), nullptr);
  EXPECT_EQ(RunToEnd(*vehicle).result, AR_FINISHED);
  EXPECT_TRUE(ladder->mInstalled);
  EXPECT_EQ(ladder->GetTarget(), house);
  EXPECT_TRUE(house->mLadderAttached);
  EXPECT_EQ(house->mLadderVehicleId, vehicle->GetId());
  EXPECT_FLOAT_EQ(ladder->mBasketTraceMin.z, boxBottom - 110.0f);
  EXPECT_FLOAT_EQ(ladder->mBasketTraceMax.z, boxTop - 110.0f);

  cursorSession.hosting = false;
  ASSERT_NE(vehicle->PushAction<EActionDeinstall>(APM_APPEND), nullptr);
  EXPECT_EQ(RunToEnd(*vehicle).result, AR_FINISHED);
  EXPECT_FALSE(ladder->mInstalled);
  EXPECT_EQ(ladder->GetTarget(), nullptr);
  EXPECT_FALSE(house->mLadderAttached);
  EXPECT_EQ(house->mLadderVehicleId, -1);
  EXPECT_FALSE(ladder->mMoving);
  // The parts have no model: the basket's box is the empty box again.
  EXPECT_FLOAT_EQ(ladder->mBasketTraceMin.z, 0.0f);
  EXPECT_FLOAT_EQ(ladder->mBasketTraceMax.z, 0.0f);
  // Only the lowering was told, and only while hosting.
  EXPECT_EQ(events.events, std::vector<std::string>{std::to_string(vehicle->GetId()) + ":dlk_basket_down"});
}

// ---------------------------------------------------------------------------------------------
// Bridge laying

// The bridge layer lays one element per 202 units of the point's length, walking its phases in
// order (14 and 15 never come), marks the point in progress while it works and built at the end,
// and gives the vehicle's commands back.
TEST_F(Install, BridgeElementsFollowTheLengthOfThePoint) {
  struct Row {
    float length;
    int elements;
  } rows[] = {{404.0f, 2}, {150.0f, 1}, {606.0f, 3}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.length);
    EXPECT_EQ(install_actions::BridgeElementCount(row.length), row.length < 202.0f ? 0 : row.elements);
    BridgeInstallPoint* point = AddInstallPoint(row.length);
    EVehicleFunctionBLF* bridge = AddBridgeLayer({0.0f, 1000.0f, 0.0f});
    ASSERT_NE(bridge, nullptr);
    if (bridge == nullptr) return;
    EVehicle* truck = bridge->GetOwner();
    EXPECT_EQ(truck->PushAction<EActionInstall>(APM_APPEND, static_cast<Actor*>(nullptr)), nullptr);
    EActionInstall* laying = truck->PushAction<EActionInstall>(APM_APPEND, static_cast<Actor*>(point));
    ASSERT_NE(laying, nullptr);
    EXPECT_EQ(laying->GetTargetId(), point->GetId());
    // The first update takes the point.
    ASSERT_EQ(truck->GetActionList().Update(), AR_RUNNING);
    EXPECT_TRUE(point->mBarricadesActive);
    EXPECT_EQ(bridge->GetInstallPoint(), point);
    std::vector<int32_t> phases;
    int created = 0;
    const Run run = LayBridge(*truck, *bridge, &phases, &created);
    EXPECT_EQ(run.result, AR_FINISHED);
    EXPECT_EQ(created, row.elements);
    EXPECT_TRUE(bridge->mBridgeBuilt);
    EXPECT_EQ(bridge->GetInstallPoint(), nullptr);
    EXPECT_TRUE(point->mInstalled);
    EXPECT_FALSE(point->mBarricadesActive);
    // Phases 2 to 8 once, the loop of 9 to 20 once per element, never 14 or 15.
    int loops = 0;
    for (int32_t phase : phases) {
      EXPECT_NE(phase, 14);
      EXPECT_NE(phase, 15);
      if (phase == 9) ++loops;
    }
    EXPECT_EQ(loops, row.elements);
    // A built point refuses another bridge, silently.
    ticker.messages.clear();
    ASSERT_NE(truck->PushAction<EActionInstall>(APM_APPEND, static_cast<Actor*>(point)), nullptr);
    EXPECT_EQ(RunToEnd(*truck).result, AR_FAILED);
    EXPECT_TRUE(ticker.messages.empty());
    scene->RemoveActor(truck);
    scene->RemoveActor(point);
  }
}

// A blocked area shows the hint in white to the owner's player and fails; a point in progress or
// one out of reach fails without a word.
TEST_F(Install, BridgeRefusalsAtTheInstallPoint) {
  struct Row {
    const char* name;
    bool blocked;
    bool inProgress;
    float distance;
    bool message;
  } rows[] = {{"blocked", true, false, 0.0f, true},
              {"in progress", false, true, 0.0f, false},
              {"out of reach", false, false, 5000.0f, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ticker.messages.clear();
    installRoutes.areaBlocked = row.blocked;
    BridgeInstallPoint* point = AddInstallPoint(404.0f);
    point->mBarricadesActive = row.inProgress;
    EVehicleFunctionBLF* bridge = AddBridgeLayer({row.distance, 1000.0f, 0.0f});
    ASSERT_NE(bridge, nullptr);
    if (bridge == nullptr) return;
    EVehicle* truck = bridge->GetOwner();
    ASSERT_NE(truck->PushAction<EActionInstall>(APM_APPEND, static_cast<Actor*>(point)), nullptr);
    EXPECT_EQ(RunToEnd(*truck).result, AR_FAILED);
    EXPECT_EQ(bridge->GetInstallPoint(), nullptr);
    EXPECT_FALSE(point->mInstalled);
    EXPECT_EQ(ticker.messages, row.message ? std::vector<std::string>{"ALLM_FGRB_BLOCKED"} : std::vector<std::string>{});
    if (row.message) {
      EXPECT_FLOAT_EQ(ticker.colours.back(), 3.0f);
    }
    scene->RemoveActor(truck);
    scene->RemoveActor(point);
  }
  installRoutes.areaBlocked = false;
}

// The Install command sends the bridge layer to the point's approach point of kind 23, beside end
// A. For a long point that place lies beyond the reach of the point's centre, yet the layer lays
// from there; standing neither near the centre nor near that place, it is refused.
TEST_F(Install, TheBridgeLayerLaysFromTheApproachPointItIsSentTo) {
  struct Row {
    const char* name;
    eng::Vec3 offset;  // from the approach point
    bool lays;
  } rows[] = {{"at the approach point", {0.0f, 0.0f, 0.0f}, true},
              {"a little short of it", {-40.0f, 30.0f, 0.0f}, true},
              {"far beyond it", {3000.0f, 0.0f, 0.0f}, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    BridgeInstallPoint* point = AddInstallPoint(1212.0f);
    EVehicleFunctionBLF* bridge = AddBridgeLayer({0.0f, 8000.0f, 0.0f});
    ASSERT_NE(bridge, nullptr);
    if (bridge == nullptr) return;
    EVehicle* truck = bridge->GetOwner();
    eng::Vec4 approach{0.0f, 0.0f, 0.0f, 1.0f};
    point->GetApproachPoint(approach, truck, BridgeInstallPoint::kApproachEndA, nullptr);
    const eng::Vec3 at = eng::Vec3{approach.x, approach.y, 0.0f} + row.offset;
    truck->SetPositionVector(at);
    // Measured from the centre alone the layer would be out of reach everywhere in this table.
    const eng::Vec3 centre = point->mArea.GetCentre();
    ASSERT_GT(std::hypot(at.x - centre.x, at.y - centre.y), EActionInstall::kBridgeReach * truck->GetRadius2D());
    EXPECT_EQ(install_actions::BridgeLayerInReach(*truck, *point), row.lays);
    ASSERT_NE(truck->PushAction<EActionInstall>(APM_APPEND, static_cast<Actor*>(point)), nullptr);
    if (row.lays) {
      EXPECT_EQ(truck->GetActionList().Update(), AR_RUNNING);
      EXPECT_TRUE(point->mBarricadesActive);
      EXPECT_EQ(bridge->GetInstallPoint(), point);
      truck->ClearActions();
    } else {
      EXPECT_EQ(RunToEnd(*truck).result, AR_FAILED);
      EXPECT_FALSE(point->mBarricadesActive);
    }
    scene->RemoveActor(truck);
    scene->RemoveActor(point);
  }
}

// ---------------------------------------------------------------------------------------------
// Turning the ladder

TEST_F(Install, PitchOfADirectionStaysFiniteWhereRoundingPassesVertical) {
  struct Row {
    eng::Vec3 direction;
    float pitch;
  } rows[] = {{{1.0f, 0.0f, 0.0f}, 0.0f},
              {{0.0f, 0.0f, 1.0f}, -90.0f},
              {{0.0f, 0.0f, -1.0f}, 90.0f},
              // Squared, these components fall below the smallest normal float: the vertical
              // share computes above 1.
              {{1e-25f, 0.0f, 1e-22f}, -90.0f},
              {{1e-25f, 0.0f, -1e-22f}, 90.0f}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.direction.z);
    const float pitch = install_actions::PitchOfDirection(row.direction);
    EXPECT_TRUE(std::isfinite(pitch));
    EXPECT_NEAR(pitch, row.pitch, 1e-3f);
  }
}

TEST_F(Install, YawTakesTheShortWayRound) {
  struct Row {
    float aim;
    float vehicle;
    float current;
    float yaw;
  } rows[] = {{190.0f, 0.0f, 0.0f, -170.0f},   {-170.0f, 0.0f, 100.0f, 190.0f}, {10.0f, 350.0f, 0.0f, 20.0f},
              {170.0f, 0.0f, -100.0f, -190.0f}, {90.0f, 0.0f, 0.0f, 90.0f},       {0.0f, 180.0f, -170.0f, -180.0f}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.aim) + " " + std::to_string(row.vehicle) + " " + std::to_string(row.current));
    EXPECT_FLOAT_EQ(install_actions::ShortWayYaw(row.aim, row.vehicle, row.current), row.yaw);
  }
}

// An aim 100 or more below the basket is met with pitch -30 at the minimum extension; a high one
// pitches towards it and extends by the surplus. A target behind and to the side (190 degrees
// off the heading) is reached turning to -170 in steps of -2.
TEST_F(Install, TurnAimsLowAndHighTargets) {
  EVehicleFunctionDLK* ladder = AddLadder();
  ASSERT_NE(ladder, nullptr);
  if (ladder == nullptr) return;
  const float angle = 190.5f * 3.14159265f / 180.0f;
  struct Row {
    const char* name;
    eng::Vec3 at;
    bool low;
  } rows[] = {{"low", {1200.0f, 0.0f, -600.0f}, true}, {"high", {20000.0f * std::cos(angle), 20000.0f * std::sin(angle), 3000.0f}, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EObject* target = AddObjectAt(row.at);
    auto* turn = vehicle->PushAction<EActionTurnBase>(APM_APPEND, static_cast<EGenericObject*>(target));
    ASSERT_NE(turn, nullptr);
    if (turn == nullptr) return;
    EXPECT_TRUE(turn->IsInterruptible());
    // Run to the pitch phase: the aim is computed there.
    int updates = 0;
    while (turn->GetPhase() < 2 && updates++ < 500) vehicle->GetActionList().Update();
    ASSERT_EQ(turn->GetPhase(), 2);
    if (row.low) {
      EXPECT_FLOAT_EQ(turn->GetTargetPitch(), -30.0f);
      EXPECT_FLOAT_EQ(turn->GetTargetExtension(), 30.0f);
    } else {
      // Upwards is below 0.
      EXPECT_LT(turn->GetTargetPitch(), -5.0f);
      EXPECT_FLOAT_EQ(turn->GetTargetYaw(), -170.0f);
      EXPECT_FLOAT_EQ(turn->GetTargetExtension(), ladder->GetMaxExtension());
      float before = ladder->mYaw;
      while (turn->GetPhase() == 2 && updates++ < 1000) {
        vehicle->GetActionList().Update();
        if (ladder->mYaw != before) {
          EXPECT_FLOAT_EQ(ladder->mYaw - before, -2.0f);
        }
        before = ladder->mYaw;
      }
    }
    const Run run = RunToEnd(*vehicle);
    EXPECT_EQ(run.result, AR_FINISHED);
    if (row.low) {
      EXPECT_NEAR(ladder->mPitch, -30.0f, 2.0f);
    }
    scene->RemoveActor(target);
  }
}

// A target nearer than the basket's clearance: the turn fails while the ladder serves an object
// and finishes without moving otherwise. A vanished target fails.
TEST_F(Install, TurnAtATargetTooClose) {
  EVehicleFunctionDLK* ladder = AddLadder();
  ASSERT_NE(ladder, nullptr);
  if (ladder == nullptr) return;
  EObject* near = AddObjectAt({0.0f, 0.0f, 300.0f});
  EObject* served = AddObjectAt({0.0f, 800.0f, 0.0f});
  for (bool serving : {false, true}) {
    SCOPED_TRACE(serving);
    ladder->SetTarget(serving ? served : nullptr);
    ASSERT_NE(vehicle->PushAction<EActionTurnBase>(APM_APPEND, static_cast<EGenericObject*>(near)), nullptr);
    const float pitch = ladder->mPitch;
    const float yaw = ladder->mYaw;
    EXPECT_EQ(RunToEnd(*vehicle).result, serving ? AR_FAILED : AR_FINISHED);
    EXPECT_FLOAT_EQ(ladder->mPitch, pitch);
    EXPECT_FLOAT_EQ(ladder->mYaw, yaw);
  }
  EObject* gone = AddObjectAt({900.0f, 0.0f, 300.0f});
  ASSERT_NE(vehicle->PushAction<EActionTurnBase>(APM_APPEND, static_cast<EGenericObject*>(gone)), nullptr);
  scene->RemoveActor(gone);
  EXPECT_EQ(RunToEnd(*vehicle).result, AR_FAILED);
}

TEST_F(Install, NeedsTurnTable) {
  EVehicleFunctionDLK* ladder = AddLadder();
  ASSERT_NE(ladder, nullptr);
  if (ladder == nullptr) return;
  EObject* target = AddObjectAt({900.0f, 300.0f, 400.0f});
  EPerson* walker = AddPersonAt({0.0f, -500.0f, 0.0f});
  struct Row {
    const char* name;
    std::function<EActionTurnBase*()> make;
    bool needs;
  };
  std::vector<std::unique_ptr<EActionTurnBase>> made;
  const auto make = [&](EGenericObject* owner, EGenericObject* aimed) {
    made.push_back(std::make_unique<EActionTurnBase>());
    EXPECT_TRUE(made.back()->Init(owner, aimed));
    return made.back().get();
  };
  EObject* vanishing = AddObjectAt({100.0f, 0.0f, 0.0f});
  const Row rows[] = {
      {"folded ladder, far target", [&] { return make(vehicle, target); }, true},
      {"owner no ladder", [&] { return make(walker, target); }, true},
      {"target gone",
       [&] {
         EActionTurnBase* turn = make(vehicle, vanishing);
         scene->RemoveActor(vanishing);
         return turn;
       },
       true},
      {"fully extended towards a target beyond",
       [&] {
         ladder->Extend(1000.0f);
         while (ladder->mExtension < ladder->GetMaxExtension()) ladder->Extend(2.0f);
         return make(vehicle, AddObjectAt({-20000.0f, 0.0f, 0.0f}));
       },
       false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.make()->NeedsTurn(), row.needs);
  }
  // A turn run to its end leaves the ladder pointing at the target: no second turn is needed,
  // and a new turn finishes in its first update.
  while (ladder->mExtension > 30.0f) ladder->Extend(-2.0f);
  ladder->PlaceLadderParts();
  ASSERT_NE(vehicle->PushAction<EActionTurnBase>(APM_APPEND, static_cast<EGenericObject*>(target)), nullptr);
  EXPECT_EQ(RunToEnd(*vehicle).result, AR_FINISHED);
  ladder->PlaceLadderParts();
  EXPECT_FALSE(make(vehicle, target)->NeedsTurn());
  ASSERT_NE(vehicle->PushAction<EActionTurnBase>(APM_APPEND, static_cast<EGenericObject*>(target)), nullptr);
  EXPECT_EQ(RunToEnd(*vehicle).updates, 1);
}

// The mission's free aim keeps the ladder at its extension in the retract phase; otherwise it
// retracts by 2 in each update.
TEST_F(Install, FreeAimSkipsTheRetraction) {
  EVehicleFunctionDLK* ladder = AddLadder();
  ASSERT_NE(ladder, nullptr);
  if (ladder == nullptr) return;
  EObject* target = AddObjectAt({1500.0f, 0.0f, 600.0f});
  for (bool freeAim : {false, true}) {
    SCOPED_TRACE(freeAim);
    mission.freeAim = freeAim;
    while (ladder->mExtension < 100.0f) ladder->Extend(2.0f);
    auto* turn = vehicle->PushAction<EActionTurnBase>(APM_APPEND, static_cast<EGenericObject*>(target));
    ASSERT_NE(turn, nullptr);
    if (turn == nullptr) return;
    vehicle->GetActionList().Update();
    vehicle->GetActionList().Update();
    EXPECT_EQ(turn->GetPhase(), freeAim ? 1 : 0);
    EXPECT_FLOAT_EQ(ladder->mExtension, freeAim ? 100.0f : 96.0f);
    vehicle->ClearActions();
  }
  mission.freeAim = false;
}

// ---------------------------------------------------------------------------------------------
// Light mast

// Switching on raises the mast and lights up only once it is up; switching off puts the lights
// out at once and lowers the mast. The wanted state already in force finishes at once, a
// physics-driven vehicle is not raised, the peers hear of the mast only while hosting.
TEST_F(Install, LightMastOrderAndEvents) {
  EVehicleFunctionRW* rw = AddFloodlight();
  ASSERT_NE(rw, nullptr);
  if (rw == nullptr || rw->GetSpotlight() == nullptr) return;
  EVehicle* unit = rw->GetOwner();
  const std::string id = std::to_string(unit->GetId());
  struct Row {
    const char* name;
    bool on;
    bool hosting;
    bool physics;
    int updates;
    bool lightsAfterFirst;
    bool lightsAtEnd;
    std::vector<std::string> events;
  } rows[] = {{"on", true, true, false, 2, false, true, {id + ":mast0"}},
              {"on again", true, true, false, 1, true, true, {}},
              {"off", false, false, false, 2, false, false, {}},
              {"off again", false, true, false, 1, false, false, {}},
              {"on while physics-driven", true, true, true, 1, false, false, {}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    events.events.clear();
    cursorSession.hosting = row.hosting;
    unit->mPhysicsDriven = row.physics;
    auto* light = unit->PushAction<EActionLightOn>(APM_APPEND, row.on);
    ASSERT_NE(light, nullptr);
    EXPECT_FALSE(light->IsInterruptible());
    const EActionResult first = unit->GetActionList().Update();
    EXPECT_EQ(rw->IsLightOn(), row.lightsAfterFirst);
    const Run run = RunToEnd(*unit);
    EXPECT_EQ(1 + run.updates, row.updates);
    EXPECT_EQ(run.updates == 0 ? first : run.result, AR_FINISHED);
    EXPECT_EQ(rw->IsLightOn(), row.lightsAtEnd);
    EXPECT_EQ(events.events, row.events);
  }
  unit->mPhysicsDriven = false;
  // Only a vehicle takes the action.
  EPerson* walker = AddPersonAt({0.0f, 0.0f, 0.0f});
  EXPECT_EQ(walker->PushAction<EActionLightOn>(APM_APPEND, true), nullptr);
}

// A stored install record with a phase no step has, or a negative element count, is refused (a
// bridge layer would otherwise wait in it for ever); the last phase reads.
TEST_F(Install, StoredInstallPhasesOutsideTheStepsAreRefused) {
  AddLadder();
  struct Row {
    int32_t phase;
    int32_t elements;
    bool reads;
  } rows[] = {{0, 0, true}, {24, 3, true}, {25, 0, false}, {-1, 0, false}, {9, -1, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.phase) + " " + std::to_string(row.elements));
    EActionDeinstall base;
    ASSERT_TRUE(base.Init(vehicle));
    BLNetArchive out;
    ASSERT_TRUE(base.EAction::SerializeTo(out));
    out.WriteInt32(vehicle->GetId());
    out.WriteInt32(row.phase);
    out.WriteFloat(0.5f);
    out.WriteInt32(row.elements);
    BLNetArchive in(out.GetStream());
    EActionInstall read;
    EXPECT_EQ(read.SerializeFrom(in), row.reads);
    if (row.reads) {
      EXPECT_EQ(read.GetPhase(), row.phase);
      EXPECT_EQ(read.GetElementCount(), row.elements);
      EXPECT_FLOAT_EQ(read.GetTimer(), 0.5f);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Records and the winch sound

class InstallAudioHost : public audiotest::AudioFixture {
 public:
  void Start() { SetUp(); }
  void Stop() { TearDown(); }
  void TestBody() override {}
};

class InstallSound : public Install {
 protected:
  void SetUp() override {
    audio.Start();
    Install::SetUp();
    mod = std::make_unique<FSDeviceMod>();
    ESoundSystem::Create()->Reset();
    ESoundSystem::SetSessionLink(&link);
  }
  void TearDown() override {
    Install::TearDown();
    ESoundSystem::SetSessionLink(nullptr);
    ESoundSystem::Destroy();
    mod.reset();
    audio.Stop();
  }
  static bool WinchPlays(int handle) {
    const ASample* sample = handle != 0 ? ASoundRegistry::Get()->GetSample(handle) : nullptr;
    return sample != nullptr && sample->IsPlaying();
  }
  InstallAudioHost audio;
  std::unique_ptr<FSDeviceMod> mod;
  audiotest::FakeSoundSession link;
};

// A running turn winches under a mirrored handle; read back, it winches again under a local
// handle of its own, and the end of either stops its winch. A turn that ended before the winch
// started stores none and loads quiet.
TEST_F(InstallSound, TheWinchStartsAgainLocallyAfterALoad) {
  EVehicleFunctionDLK* ladder = AddLadder();
  ASSERT_NE(ladder, nullptr);
  EObject* target = AddObjectAt({1200.0f, 400.0f, 600.0f});
  auto* turn = vehicle->PushAction<EActionTurnBase>(APM_APPEND, static_cast<EGenericObject*>(target));
  ASSERT_NE(turn, nullptr);
  if (turn == nullptr) return;
  ASSERT_EQ(vehicle->GetActionList().Update(), AR_RUNNING);
  const int32_t first = turn->GetWinchSound();
  EXPECT_NE(first, 0);
  EXPECT_TRUE(ESoundSystem::IsMirroredHandle(first));
  EXPECT_TRUE(WinchPlays(first));
  BLNetArchive out;
  ASSERT_TRUE(turn->SerializeTo(out));
  {
    EActionTurnBase loaded;
    BLNetArchive in(out.GetStream());
    ASSERT_TRUE(loaded.SerializeFrom(in));
    EXPECT_NE(loaded.GetWinchSound(), 0);
    EXPECT_NE(loaded.GetWinchSound(), first);
    EXPECT_FALSE(ESoundSystem::IsMirroredHandle(loaded.GetWinchSound()));
    EXPECT_TRUE(WinchPlays(loaded.GetWinchSound()));
    EXPECT_EQ(loaded.GetPhase(), turn->GetPhase());
    EXPECT_EQ(loaded.GetTargetId(), target->GetId());
  }
  vehicle->ClearActions();
  EXPECT_FALSE(WinchPlays(first)) << "the end of the turn stops its winch";

  EActionTurnBase quiet;
  ASSERT_TRUE(quiet.Init(vehicle, target));
  BLNetArchive quietOut;
  ASSERT_TRUE(quiet.SerializeTo(quietOut));
  EActionTurnBase quietLoaded;
  BLNetArchive quietIn(quietOut.GetStream());
  ASSERT_TRUE(quietLoaded.SerializeFrom(quietIn));
  EXPECT_EQ(quietLoaded.GetWinchSound(), 0);
}

// Every class's record survives the round trip in every archive (the running turn with its
// winch started again); a cut record fails; each class has its row of the type table.
TEST_F(InstallSound, RecordsRoundTripInEveryArchive) {
  EVehicleFunctionDLK* ladder = AddLadder();
  ASSERT_NE(ladder, nullptr);
  EVehicle* ladderUnit = vehicle;
  EObject* target = AddObjectAt({1200.0f, 400.0f, 600.0f});
  EVehicleFunctionRW* rw = AddFloodlight({0.0f, 3000.0f, 0.0f});
  ASSERT_NE(rw, nullptr);
  if (rw == nullptr) return;
  EVehicle* floodUnit = rw->GetOwner();
  struct Row {
    const char* name;
    std::function<EAction*()> push;
    int updates;
  };
  const Row rows[] = {
      {"EActionInstall",
       [&] { return ladderUnit->PushAction<EActionInstall>(APM_APPEND, static_cast<EGenericObject*>(ladderUnit)); }, 1},
      {"EActionDeinstall", [&] { return ladderUnit->PushAction<EActionDeinstall>(APM_APPEND); }, 0},
      {"EActionTurnBase",
       [&] { return ladderUnit->PushAction<EActionTurnBase>(APM_APPEND, static_cast<EGenericObject*>(target)); }, 1},
      {"EActionLightOn", [&] { return floodUnit->PushAction<EActionLightOn>(APM_APPEND, true); }, 1},
  };
  const std::filesystem::path folder = testsupport::MakeTempFolder("zun-install");
  ASSERT_FALSE(folder.empty());
  FSCreateCoreDevices();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EAction* action = row.push();
    ASSERT_NE(action, nullptr);
    EXPECT_STREQ(action->GetName(), row.name);
    EXPECT_EQ(action->GetTypeId(), EActionTypeRegistry::Get().FindByName(row.name)) << "its row of the type table";
    EGenericObject* owner = action->GetOwner();
    for (int k = 0; k < row.updates; ++k) action->Update();
    recordtest::ExpectRecordRoundTrip(*action, folder);
    owner->ClearActions();
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
