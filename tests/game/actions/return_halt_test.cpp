// The return to base, the arrival of ordered units and the halt over the vehicle tests' world:
// the exit a returning vehicle chooses by its kind, the fire plane's and the decontamination
// vehicle's rules, the retries towards a start entry point and the parking there, the vehicle
// that has nowhere to go, the report of patients that need treatment; the arrival's movement,
// its mission notification and the helicopter's landing heading; the halt's in-front and facing
// rules, its stop values and the mission's veto; and the saved records.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "net/netarchive.h"
#include "game/actions/fly_to.h"
#include "game/actions/halt_action.h"
#include "game/actions/return_actions.h"
#include "game/actions/small_actions.h"
#include "game/actors/entry_exit_point.h"
#include "game/actors/path.h"
#include "game/actors/start_entry_point.h"
#include "game/persons/person.h"
#include "game/vehicles/function_dekon.h"
#include "tests/game/actions/unit_actions_test_support.h"

namespace {

constexpr float kDegrees = 3.14159265f / 180.0f;

// A mission that counts arrivals and removals and answers the flight flag and the halt veto.
class ReturnMission : public unitactiontest::HintMission {
 public:
  void OnVehicleArrived(EGenericObject* vehicle) override { arrived.push_back(vehicle->GetId()); }
  void OnObjectRemoved(EGenericObject* object) override { removed.push_back(object->GetId()); }
  // A delivery, with whether the person was still in the scene when the mission heard of it.
  void OnUnloaded(EGenericObject* vehicle, EGenericObject* unloaded) override {
    const EScene* scene = EScene::Get();
    delivered.push_back({vehicle->GetId(), unloaded->GetId(),
                         scene != nullptr && scene->FindGenericObject(unloaded->GetId()) != nullptr});
  }
  bool IsVehicleFunctionFlag() override { return landOnArrival; }
  bool MayHalt(EGenericObject* officer, EGenericObject* object) override {
    (void)officer;
    ++haltQuestions;
    return object == nullptr || object->GetId() != refusedId;
  }
  std::vector<int32_t> arrived;
  std::vector<int32_t> removed;
  struct Delivery {
    int32_t vehicle;
    int32_t person;
    bool inScene;
  };
  std::vector<Delivery> delivered;
  bool landOnArrival = false;
  int32_t refusedId = -1;
  int haltQuestions = 0;
};

class SpecialSession : public unitactiontest::CursorSession {
 public:
  bool IsSpecialMode() const override { return special; }
  bool special = false;
};

class RecordingTicker : public ActionMessageTicker {
 public:
  void AddMessageForPlayer(const BLWString& text, int player, float r, float g, float b) override {
    (void)r;
    (void)g;
    (void)b;
    messages.push_back(text.ToNarrow().GetText());
    players.push_back(player);
  }
  std::vector<std::string> messages;
  std::vector<int> players;
};

// A vehicle that keeps the stimuli it received.
class StoppedVehicle : public EVehicle {
 public:
  using EVehicle::EVehicle;
  void OnStimulus(int kind, float value, int32_t sourceId) override {
    stimuli.push_back({kind, value, sourceId});
  }
  struct Stimulus {
    int kind;
    float value;
    int32_t source;
  };
  std::vector<Stimulus> stimuli;
};

class StoppedPerson : public EPerson {
 public:
  using EPerson::EPerson;
  void OnStimulus(int kind, float value, int32_t sourceId) override {
    stimuli.push_back({kind, value, sourceId});
  }
  std::vector<StoppedVehicle::Stimulus> stimuli;
};

class ReturnWorld : public unitactiontest::World {
 protected:
  void SetUp() override {
    unitactiontest::World::SetUp();
    session.mission = &mission;
    SetSceneGameSession(&session);
    SetActionMessageTicker(&ticker);
    StartEntryPoint::RegisterClass();
    EPath::RegisterClass();
    carPrototype = vehicleworld::MakeVehiclePrototype(vehicleworld::VehicleTraits().TaskType(kCategory));
  }
  void TearDown() override {
    SetActionMessageTicker(nullptr);
    unitactiontest::World::TearDown();
  }

  static constexpr int32_t kCategory = 3;

  EVehicle* AddTyped(int32_t type, const eng::Vec3& at, Prototype* prototype = nullptr) {
    EVehicle* added = AddVehicle(prototype != nullptr ? prototype : carPrototype.get(), at, 50.0f);
    added->SetFunctionType(type);
    return added;
  }
  void AddExit(uint32_t medium, uint32_t vehicleType, const eng::Vec3& at) {
    auto* point = new EntryExitPoint();
    point->mExit = EntryExitPoint::kExit;
    point->mMedium = medium;
    point->mVehicleType = vehicleType;
    point->mPosition = {at.x, at.y, at.z, 1.0f};
    scene->mEntryExitPoints.AddTail(point);
  }
  StartEntryPoint* AddStartEntryPoint(const eng::Vec3& at, const eng::Vec3& direction) {
    auto* point = static_cast<StartEntryPoint*>(scene->AddActor(new StartEntryPoint(), false));
    point->mPosition = {at.x, at.y, at.z, 1.0f};
    point->mDirection = {direction.x, direction.y, direction.z, 1.0f};
    return point;
  }
  // The map is the square of half size `half` around the origin.
  void SetMapSquare(float half) {
    scene->mMapOuterBoundaries.AddPoint(-half, -half, 0.0f, false);
    scene->mMapOuterBoundaries.AddPoint(half, -half, 0.0f, false);
    scene->mMapOuterBoundaries.AddPoint(half, half, 0.0f, false);
    scene->mMapOuterBoundaries.AddPoint(-half, half, 0.0f, false);
    scene->mBoundaryEnabled = true;
  }
  // Drops the actions queued in front of the given one (the movement "ran").
  static void DropFront(EGenericObject& object, const EAction* action) {
    EActionList& list = object.GetActionList();
    while (list.GetCurrent() != nullptr && list.GetCurrent() != action) list.RemoveCurrent();
  }
  // The point the movement queued right in front of the action goes to.
  static bool MovementTarget(const EGenericObject& object, eng::Vec4& point) {
    const EActionList& list = object.GetActionList();
    for (int k = list.GetCount() - 1; k >= 0; --k)
      if (list.GetAt(k)->GetRouteTarget(point)) return true;
    return false;
  }
  static bool Has(const EGenericObject& object, const char* name) {
    for (const std::string& queued : Names(object))
      if (queued == name) return true;
    return false;
  }

  SpecialSession session;
  ReturnMission mission;
  RecordingTicker ticker;
  std::unique_ptr<VehiclePrototype> carPrototype;
};

// ---------------------------------------------------------------------------------------------
// Return to base: the exit

class ReturnExit : public ReturnWorld {};

// A road vehicle takes the nearest exit of its category even when a general one is nearer; a
// boat the water exit listed last; a helicopter the last air exit.
TEST_F(ReturnExit, TheExitFollowsTheVehicleKind) {
  struct Case {
    const char* name;
    int32_t type;
    eng::Vec3 expected;
    int32_t exitKind;
  };
  const Case cases[] = {
      {"road: own category before a nearer general exit", VT_TLF, {5000.0f, 0.0f, 0.0f}, 0},
      {"boat: the last water exit, not the nearer", VT_FLB, {-6000.0f, 0.0f, 0.0f}, 1},
      {"helicopter: the last air exit", VT_RHC, {0.0f, -7000.0f, 0.0f}, 2},
  };
  AddExit(EntryExitPoint::kMediumLand, EntryExitPoint::kAllSquadVehicles, {1000.0f, 0.0f, 0.0f});
  AddExit(EntryExitPoint::kMediumLand, kCategory, {9000.0f, 0.0f, 0.0f});
  AddExit(EntryExitPoint::kMediumLand, kCategory, {5000.0f, 0.0f, 0.0f});
  AddExit(EntryExitPoint::kMediumLand, kCategory + 1, {500.0f, 0.0f, 0.0f});
  AddExit(EntryExitPoint::kMediumSea, 0, {800.0f, 0.0f, 0.0f});
  AddExit(EntryExitPoint::kMediumSea, 0, {-6000.0f, 0.0f, 0.0f});
  AddExit(EntryExitPoint::kMediumAir, 0, {0.0f, 900.0f, 0.0f});
  AddExit(EntryExitPoint::kMediumAir, 0, {0.0f, -7000.0f, 0.0f});
  // An entry never counts.
  auto* entry = new EntryExitPoint();
  entry->mMedium = EntryExitPoint::kMediumAir;
  entry->mPosition = {0.0f, 100.0f, 0.0f, 1.0f};
  scene->mEntryExitPoints.AddTail(entry);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EVehicle* unit = AddTyped(c.type, {0.0f, 0.0f, 0.0f});
    auto* action = unit->PushAction<EActionReturnToBase>(APM_APPEND);
    ASSERT_NE(action, nullptr);
    if (action != nullptr) {
      EXPECT_EQ(Step(*unit), AR_RUNNING);
      EXPECT_FALSE(action->NeedsStart());
      EXPECT_EQ(action->GetExitKind(), c.exitKind);
      EXPECT_FLOAT_EQ(action->GetTarget().x, c.expected.x);
      EXPECT_FLOAT_EQ(action->GetTarget().y, c.expected.y);
      EXPECT_FALSE(unit->IsControllable());
      eng::Vec4 point;
      ASSERT_TRUE(MovementTarget(*unit, point));
      EXPECT_NEAR(point.x, c.expected.x, 1.0f);
      EXPECT_NEAR(point.y, c.expected.y, 1.0f);
      EXPECT_EQ(Has(*unit, "EActionFlyTo"), c.exitKind == 2);
    }
    unit->GetActionList().Clear();
    scene->RemoveActor(unit);
  }
}

// The fire plane leaves at once; a decontamination vehicle at work refuses; without any exit or
// start entry point the vehicle stays and gets its control back (it used to depend on where
// the map's origin lay).
TEST_F(ReturnExit, SpecialTypesAndNowhereToGo) {
  SetMapSquare(20000.0f);
  struct Case {
    const char* name;
    int32_t type;
    eng::Vec3 at;
    EActionResult result;
    bool removed;
    bool controllable;  // the end of the action gives control back
  };
  const Case cases[] = {
      {"fire plane", VT_LF, {100.0f, 0.0f, 0.0f}, AR_DONE, true, true},
      {"decontamination at work", VT_DEKON, {100.0f, 0.0f, 0.0f}, AR_FAILED, false, true},
      {"no exit, far from the origin", VT_TLF, {5000.0f, 0.0f, 0.0f}, AR_FINISHED, false, true},
      {"no exit, at the origin", VT_TLF, {0.0f, 0.0f, 0.0f}, AR_FINISHED, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mission.removed.clear();
    EVehicle* unit = AddTyped(c.type, c.at);
    unit->SetControllable(true, false);
    if (auto* dekon = dynamic_cast<EVehicleFunctionDeKon*>(unit->GetFunction())) dekon->mDeconActive = true;
    ASSERT_NE(unit->PushAction<EActionReturnToBase>(APM_APPEND), nullptr);
    EXPECT_EQ(Step(*unit), c.result);
    EXPECT_EQ(!mission.removed.empty() && mission.removed.front() == unit->GetId(), c.removed);
    EXPECT_TRUE(unit->GetActionList().IsEmpty());
    EXPECT_EQ(unit->IsControllable(), c.controllable);
    scene->RemoveActor(unit);
  }
}

TEST_F(ReturnExit, OnlyVehiclesReturn) {
  EPerson* person = AddPersonAt({0.0f, 0.0f, 0.0f});
  EXPECT_EQ(person->PushAction<EActionReturnToBase>(APM_APPEND), nullptr);
  EXPECT_TRUE(person->GetActionList().IsEmpty());
}

// A rescue helicopter carrying a patient below 0.75 of its life reports it on the ticker for its
// player; above that, or without a mission, it does not.
TEST_F(ReturnExit, APatientThatNeedsTreatmentIsReported) {
  AddExit(EntryExitPoint::kMediumAir, 0, {0.0f, 5000.0f, 0.0f});
  struct Case {
    const char* name;
    float life;
    bool withMission;
    size_t messages;
  };
  const Case cases[] = {{"below 0.75", 500.0f, true, 1}, {"above", 800.0f, true, 0}, {"no mission", 500.0f, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ticker.messages.clear();
    session.mission = c.withMission ? &mission : nullptr;
    auto prototype = vehicleworld::MakeVehiclePrototype(vehicleworld::VehicleTraits().TaskType(VT_RHC).Transports(1));
    EVehicle* unit = AddTyped(VT_RHC, {0.0f, 0.0f, 0.0f}, prototype.get());
    unit->SetTransportCapacity(1, true);
    unit->SetPlayer(2);
    EPerson* patient = AddPersonAt({0.0f, 0.0f, 0.0f});
    patient->mInjuryState = 1;
    patient->mMaxLife = 1000.0f;
    patient->mLife = c.life;
    unit->mTransported = {patient->GetId()};
    ASSERT_NE(unit->PushAction<EActionReturnToBase>(APM_APPEND), nullptr);
    Step(*unit);
    ASSERT_EQ(ticker.messages.size(), c.messages);
    if (c.messages == 1) {
      EXPECT_EQ(ticker.messages[0], "NEED_TREATMENT");  // no string table loaded: the identifier
      EXPECT_EQ(ticker.players[0], 2);
    }
    unit->mTransported.clear();
    unit->GetActionList().Clear();
    scene->RemoveActor(unit);
    scene->RemoveActor(patient);
  }
  session.mission = &mission;
}

// ---------------------------------------------------------------------------------------------
// Return to base: start entry points

class ReturnStart : public ReturnWorld {};

// Kept from its start entry point the vehicle is sent again after a 5 s wait each time; from
// the third time on it may use any terrain (class 8). An abort restores its class, control and
// blue lights.
TEST_F(ReturnStart, AKeptVehicleIsSentAgainWithAnyTerrainFromTheThirdTime) {
  SetMapSquare(20000.0f);
  StartEntryPoint* start = AddStartEntryPoint({8000.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
  AddExit(EntryExitPoint::kMediumLand, EntryExitPoint::kAllSquadVehicles, {100.0f, 0.0f, 0.0f});
  EVehicle* unit = AddTyped(VT_TLF, {0.0f, 0.0f, 0.0f});
  unit->mStartEntryPointId = start->GetId();
  unit->mTerrainClass = 2;
  auto* action = unit->PushAction<EActionReturnToBase>(APM_APPEND);
  ASSERT_NE(action, nullptr);
  if (action == nullptr) return;
  EXPECT_EQ(Step(*unit), AR_RUNNING);
  EXPECT_FLOAT_EQ(action->GetTarget().x, 8000.0f);  // the start entry point, not the exit
  const int32_t expectedClass[] = {2, 2, 8, 8};
  for (int attempt = 1; attempt <= 4; ++attempt) {
    SCOPED_TRACE(attempt);
    DropFront(*unit, action);
    EXPECT_EQ(Step(*unit), AR_RUNNING);
    EXPECT_EQ(action->GetRetries(), attempt);
    EXPECT_EQ(unit->mTerrainClass, expectedClass[attempt - 1]);
    ASSERT_EQ(Names(*unit).front(), "EActionWait");
    auto* wait = dynamic_cast<EActionWait*>(unit->GetActionList().GetCurrent());
    ASSERT_NE(wait, nullptr);
    if (wait != nullptr) {
      EXPECT_FLOAT_EQ(wait->GetDuration(), 5.0f);
    }
    eng::Vec4 point;
    ASSERT_TRUE(MovementTarget(*unit, point));
    EXPECT_NEAR(point.x, 8000.0f, 1.0f);
  }
  // The class saved is the vehicle's own, not the 8 of an earlier attempt.
  EXPECT_EQ(action->GetSavedTerrainClass(), 2);
  unit->SetBlueLights(false);
  unit->GetActionList().StopAll(true);
  EXPECT_EQ(unit->mTerrainClass, 2);
  EXPECT_TRUE(unit->IsControllable());
}

// In special mode the vehicle keeps its control and ignores its start entry point.
TEST_F(ReturnStart, SpecialModeKeepsControl) {
  session.special = true;
  StartEntryPoint* start = AddStartEntryPoint({8000.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
  AddExit(EntryExitPoint::kMediumLand, EntryExitPoint::kAllSquadVehicles, {100.0f, 0.0f, 0.0f});
  EVehicle* unit = AddTyped(VT_TLF, {0.0f, 0.0f, 0.0f});
  unit->mStartEntryPointId = start->GetId();
  unit->SetControllable(true, false);
  auto* action = unit->PushAction<EActionReturnToBase>(APM_APPEND);
  ASSERT_NE(action, nullptr);
  if (action == nullptr) return;
  Step(*unit);
  EXPECT_TRUE(unit->IsControllable());
  EXPECT_FLOAT_EQ(action->GetTarget().x, 100.0f);
}

// At its start entry point the vehicle is parked there, turned to the point's direction, and
// hidden; it stays in the scene. Off the map at an exit, a vehicle is removed.
TEST_F(ReturnStart, ParkedAtTheStartPointOrRemovedAtTheExit) {
  SetMapSquare(2000.0f);
  StartEntryPoint* start = AddStartEntryPoint({1800.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
  EVehicle* parked = AddTyped(VT_TLF, {1700.0f, 0.0f, 0.0f});
  parked->mStartEntryPointId = start->GetId();
  auto* action = parked->PushAction<EActionReturnToBase>(APM_APPEND);
  ASSERT_NE(action, nullptr);
  if (action == nullptr) return;
  Step(*parked);
  DropFront(*parked, action);
  EXPECT_EQ(Step(*parked), AR_FINISHED);
  EXPECT_FLOAT_EQ(parked->mHiddenPosition.x, 1800.0f);  // hidden: kept away, its place remembered
  EXPECT_NEAR(std::atan2(parked->mRotation.Column(0).y, parked->mRotation.Column(0).x), 90.0f * kDegrees, 1e-4f);
  EXPECT_TRUE(parked->IsHidden());
  EXPECT_TRUE(mission.removed.empty());

  AddExit(EntryExitPoint::kMediumLand, EntryExitPoint::kAllSquadVehicles, {3000.0f, 0.0f, 0.0f});
  EVehicle* leaving = AddTyped(VT_TLF, {0.0f, 0.0f, 0.0f});
  auto* leave = leaving->PushAction<EActionReturnToBase>(APM_APPEND);
  ASSERT_NE(leave, nullptr);
  if (leave == nullptr) return;
  Step(*leaving);
  // It did not get out yet: still on the map and far from the exit.
  DropFront(*leaving, leave);
  EXPECT_EQ(Step(*leaving), AR_FINISHED);
  leave = leaving->PushAction<EActionReturnToBase>(APM_APPEND);
  ASSERT_NE(leave, nullptr);
  if (leave == nullptr) return;
  Step(*leaving);
  DropFront(*leaving, leave);
  leaving->mPosition = {2990.0f, 0.0f, 0.0f};
  EXPECT_TRUE(leaving->TickActions());  // AR_DONE hides the vehicle
  ASSERT_EQ(mission.removed.size(), 1u);
  EXPECT_EQ(mission.removed[0], leaving->GetId());
  EXPECT_TRUE(leaving->IsHidden());
}

// A vehicle that leaves the map at an exit and is removed hands its transported persons over
// first: the mission hears of each while the person is still there, and the removal then finds
// the seats empty. One that did not get out, or that parks at its start entry point, delivers
// nobody here.
TEST_F(ReturnStart, AVehicleRemovedOffTheMapDeliversItsPersonsFirst) {
  SetMapSquare(2000.0f);
  AddExit(EntryExitPoint::kMediumLand, EntryExitPoint::kAllSquadVehicles, {3000.0f, 0.0f, 0.0f});
  struct Case {
    const char* name;
    float endX;       // where the drive to the exit ended
    bool startPoint;  // the vehicle came in through a start entry point
    size_t deliveries;
  };
  const Case cases[] = {
      {"left the map at the exit", 2990.0f, false, 2},
      {"stopped on the map", 500.0f, false, 0},
      {"parked at its start entry point", 2990.0f, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mission.delivered.clear();
    EVehicle* bus = AddTyped(VT_TLF, {0.0f, 0.0f, 0.0f});
    bus->SetTransportCapacity(2, true);
    EPerson* first = AddPersonAt({0.0f, 0.0f, 0.0f});
    EPerson* second = AddPersonAt({0.0f, 0.0f, 0.0f});
    ASSERT_TRUE(bus->AddTransported(first));
    ASSERT_TRUE(bus->AddTransported(second));
    if (c.startPoint) bus->mStartEntryPointId = AddStartEntryPoint({2990.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f})->GetId();
    auto* leave = bus->PushAction<EActionReturnToBase>(APM_APPEND);
    ASSERT_NE(leave, nullptr);
    if (leave == nullptr) return;
    Step(*bus);
    DropFront(*bus, leave);
    bus->mPosition = {c.endX, 0.0f, 0.0f};
    Step(*bus);
    ASSERT_EQ(mission.delivered.size(), c.deliveries);
    for (size_t k = 0; k < mission.delivered.size(); ++k) {
      EXPECT_EQ(mission.delivered[k].vehicle, bus->GetId());
      EXPECT_EQ(mission.delivered[k].person, (k == 0 ? first : second)->GetId());
      EXPECT_TRUE(mission.delivered[k].inScene);
    }
    if (c.deliveries > 0) {
      EXPECT_EQ(bus->GetTransportedCount(), 0);
    }
    bus->GetActionList().Clear();
  }
}

// ---------------------------------------------------------------------------------------------
// Arrival

class Arrival : public ReturnWorld {};

// Outside the map the vehicle waits 5 s and then drives to its arrival point; once inside the
// action ends, and its end tells the mission exactly once unless it was pushed silent.
TEST_F(Arrival, TheMissionHearsOfAnArrivalUnlessSilent) {
  SetMapSquare(2000.0f);
  for (const bool silent : {false, true}) {
    SCOPED_TRACE(silent ? "silent" : "told");
    mission.arrived.clear();
    EVehicle* unit = AddTyped(VT_TLF, {5000.0f, 0.0f, 0.0f});
    unit->mTargetPosition = {500.0f, 300.0f, 0.0f, 1.0f};
    unit->mTargetRotation = eng::RotationZ(0.5f);
    auto* action = unit->PushAction<EActionUnitArrived>(APM_APPEND, silent);
    ASSERT_NE(action, nullptr);
    if (action == nullptr) continue;
    EXPECT_EQ(Step(*unit), AR_RUNNING);
    EXPECT_EQ(Names(*unit).front(), "EActionWait");
    eng::Vec4 point;
    ASSERT_TRUE(MovementTarget(*unit, point));
    EXPECT_NEAR(point.x, 500.0f, 1.0f);
    EXPECT_NEAR(point.y, 300.0f, 1.0f);
    EXPECT_TRUE(mission.arrived.empty());
    DropFront(*unit, action);
    unit->mPosition = {500.0f, 300.0f, 0.0f};
    EXPECT_EQ(Step(*unit), AR_FINISHED);
    EXPECT_TRUE(unit->GetActionList().IsEmpty());
    EXPECT_EQ(mission.arrived.size(), silent ? 0u : 1u);
    scene->RemoveActor(unit);
  }
}

// A helicopter flies in and, told to land by the mission, lands facing its arrival heading (a
// yaw in radians that the flight must not read as degrees).
TEST_F(Arrival, AHelicopterLandsFacingItsArrivalHeading) {
  SetMapSquare(2000.0f);
  for (const bool land : {true, false}) {
    SCOPED_TRACE(land ? "lands" : "hovers");
    mission.landOnArrival = land;
    EVehicle* heli = AddTyped(VT_RHC, {0.0f, 9000.0f, 0.0f});
    heli->mTargetPosition = {100.0f, 200.0f, 0.0f, 1.0f};
    heli->mTargetRotation = eng::RotationZ(1.2f);
    auto* action = heli->PushAction<EActionUnitArrived>(APM_APPEND, false);
    ASSERT_NE(action, nullptr);
    Step(*heli);
    EXPECT_EQ(Names(*heli), (std::vector<std::string>{"EActionWait", "EActionFlyTo", "EActionUnitArrived"}));
    auto* flight = dynamic_cast<EActionFlyTo*>(heli->GetActionList().GetAt(1));
    ASSERT_NE(flight, nullptr);
    if (flight != nullptr) {
      EXPECT_EQ(flight->IsLanding(), land);
      EXPECT_NEAR(flight->GetLandingHeading(), 1.2f, 1e-4f);
      EXPECT_FLOAT_EQ(flight->GetGoal().x, 100.0f);
    }
    heli->GetActionList().Clear();
    scene->RemoveActor(heli);
  }
}

// Inside the map, without a mission, in special mode or in multiplayer nothing is driven in.
TEST_F(Arrival, NothingIsDrivenInWhereArrivalsDoNotApply) {
  SetMapSquare(2000.0f);
  struct Case {
    const char* name;
    eng::Vec3 at;
    bool mission;
    bool special;
    bool multiplayer;
  };
  const Case cases[] = {
      {"inside", {0.0f, 0.0f, 0.0f}, true, false, false},
      {"no mission", {5000.0f, 0.0f, 0.0f}, false, false, false},
      {"special mode", {5000.0f, 0.0f, 0.0f}, true, true, false},
      {"multiplayer", {5000.0f, 0.0f, 0.0f}, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    session.mission = c.mission ? &mission : nullptr;
    session.special = c.special;
    session.multiplayer = c.multiplayer;
    EVehicle* unit = AddTyped(VT_TLF, c.at);
    ASSERT_NE(unit->PushAction<EActionUnitArrived>(APM_APPEND, true), nullptr);
    EXPECT_EQ(Step(*unit), AR_FINISHED);
    EXPECT_TRUE(unit->GetActionList().IsEmpty());
    scene->RemoveActor(unit);
  }
  session.mission = &mission;
  session.special = false;
  session.multiplayer = false;
}

// ---------------------------------------------------------------------------------------------
// Halt

class Halt : public ReturnWorld {
 protected:
  StoppedVehicle* AddStopped(const eng::Vec3& at, float heading, int32_t type = VT_TLF) {
    auto* added = static_cast<StoppedVehicle*>(scene->AddActor(new StoppedVehicle(carPrototype.get()), false));
    added->mPosition = at;
    added->mRotation = eng::RotationZ(heading);
    added->SetBounds({at.x, at.y, at.z, 1.0f}, 50.0f, 50.0f, 0.0f);
    scene->mGrid.RemoveObject(added, true);
    added->SetBox(at - eng::Vec3{50.0f, 50.0f, 50.0f}, at + eng::Vec3{50.0f, 50.0f, 50.0f});
    scene->mGrid.AddObject(added);
    added->SetFunctionType(type);
    return added;
  }
  StoppedPerson* AddStoppedPerson(const eng::Vec3& at) {
    auto* added = static_cast<StoppedPerson*>(scene->AddActor(new StoppedPerson(personPrototype.get()), false));
    Stand(*added, at);
    return added;
  }
};

// Mode 1 stops only vehicles in front of the officer (angle to him above 100°) that face him
// (their axis turned more than 120° from his), never escape cars; the stop is event 4 with 100.
TEST_F(Halt, VehiclesAreStoppedOnlyInFrontAndFacingTheOfficer) {
  struct Case {
    const char* name;
    eng::Vec3 at;
    float heading;  // degrees
    int32_t type;
    bool stopped;
  };
  // The officer stands at the origin looking along +x.
  const Case cases[] = {
      {"ahead, driving at him", {400.0f, 0.0f, 0.0f}, 180.0f, VT_TLF, true},
      {"ahead, driving away", {400.0f, 0.0f, 0.0f}, 0.0f, VT_TLF, false},
      {"ahead, crossing", {400.0f, 0.0f, 0.0f}, 90.0f, VT_TLF, false},
      {"ahead, at 125 degrees", {400.0f, 0.0f, 0.0f}, 125.0f, VT_TLF, true},
      {"ahead, at 115 degrees", {400.0f, 0.0f, 0.0f}, 115.0f, VT_TLF, false},
      {"beside him", {0.0f, 400.0f, 0.0f}, 180.0f, VT_TLF, false},
      {"behind him", {-400.0f, 0.0f, 0.0f}, 180.0f, VT_TLF, false},
      {"escape car", {400.0f, 0.0f, 0.0f}, 180.0f, VT_GETAWAY_CAR, false},
  };
  EPerson* officer = AddPersonAt({0.0f, 0.0f, 0.0f});
  ASSERT_NE(officer->PushAction<EActionHalt>(APM_APPEND, 1000.0f, uint32_t{EActionHalt::kVehicles}), nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StoppedVehicle* car = AddStopped(c.at, c.heading * kDegrees, c.type);
    officer->mRotation = eng::Mat3();
    EXPECT_EQ(Step(*officer), AR_RUNNING);
    EXPECT_STREQ(officer->mAnimationName.GetText(), "stopvehicle");
    EXPECT_EQ(officer->GetEquipment(), 0x1000u);
    ASSERT_EQ(car->stimuli.size(), c.stopped ? 1u : 0u);
    if (c.stopped) {
      EXPECT_EQ(car->stimuli[0].kind, 4);
      EXPECT_FLOAT_EQ(car->stimuli[0].value, 100.0f);
      EXPECT_EQ(car->stimuli[0].source, officer->GetId());
    }
    scene->RemoveActor(car);
  }
}

// Modes 0 and 2 stop persons in front with (1 - d / radius)^2 x 300; the officer plays
// "stopperson" in mode 0.
TEST_F(Halt, ThePersonStopFallsWithDistance) {
  EPerson* officer = AddPersonAt({0.0f, 0.0f, 0.0f});
  officer->mRotation = eng::Mat3();
  ASSERT_NE(officer->PushAction<EActionHalt>(APM_APPEND, 1000.0f, uint32_t{EActionHalt::kPersons}), nullptr);
  struct Case {
    float distance;
    float value;
  };
  const Case cases[] = {{100.0f, 0.81f * 300.0f}, {500.0f, 0.25f * 300.0f}, {900.0f, 0.01f * 300.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    StoppedPerson* walker = AddStoppedPerson({c.distance, 0.0f, 0.0f});
    EXPECT_EQ(Step(*officer), AR_RUNNING);
    EXPECT_STREQ(officer->mAnimationName.GetText(), "stopperson");
    ASSERT_EQ(walker->stimuli.size(), 1u);
    EXPECT_EQ(walker->stimuli[0].kind, 4);
    EXPECT_NEAR(walker->stimuli[0].value, c.value, 0.5f);
    scene->RemoveActor(walker);
  }
  EXPECT_FLOAT_EQ(EActionHalt::PersonStopValue(1500.0f, 1000.0f), 0.0f);
  EXPECT_FLOAT_EQ(EActionHalt::PersonStopValue(0.0f, 1000.0f), 300.0f);
}

// A mission that refuses one object ends the tick there: nothing after it is stopped either.
TEST_F(Halt, AMissionRefusalEndsTheTick) {
  EPerson* officer = AddPersonAt({0.0f, 0.0f, 0.0f});
  officer->mRotation = eng::Mat3();
  StoppedPerson* first = AddStoppedPerson({300.0f, 0.0f, 0.0f});
  StoppedPerson* second = AddStoppedPerson({400.0f, 100.0f, 0.0f});
  ASSERT_NE(officer->PushAction<EActionHalt>(APM_APPEND, 1000.0f, uint32_t{EActionHalt::kBoth}), nullptr);
  Step(*officer);
  EXPECT_EQ(first->stimuli.size(), 1u);
  EXPECT_EQ(second->stimuli.size(), 1u);
  // Whichever the grid lists first is refused: the tick ends before the other.
  mission.refusedId = scene->mGrid.GetResultCount() > 0 ? scene->mGrid.GetResult(0)->GetId() : first->GetId();
  mission.haltQuestions = 0;
  Step(*officer);
  EXPECT_EQ(mission.haltQuestions, 1);
  EXPECT_EQ(first->stimuli.size() + second->stimuli.size(), 2u);
}

// The officer stopping vehicles turns towards the traffic coming along the nearest lane.
TEST_F(Halt, TheOfficerFacesTheOncomingTraffic) {
  auto* road = static_cast<EPath*>(scene->AddActor(new EPath(), false));
  Polygon line;
  line.AddPoint(-2000.0f, 100.0f, 0.0f, false);
  line.AddPoint(0.0f, 100.0f, 0.0f, false);
  line.AddPoint(2000.0f, 100.0f, 0.0f, false);
  road->SetPoints(line);
  EPerson* officer = AddPersonAt({0.0f, 0.0f, 0.0f});
  auto* halt = officer->PushAction<EActionHalt>(APM_APPEND, 500.0f, uint32_t{EActionHalt::kVehicles});
  ASSERT_NE(halt, nullptr);
  if (halt == nullptr) return;
  Step(*officer);
  // The lane's points run with the path (-x to +x): the traffic comes from -x.
  const eng::Vec3 forward = officer->mRotation.Column(0);
  EXPECT_LT(forward.x, -0.9f);
  road->SetType(EPath::kBackward);
  EXPECT_TRUE(halt->FaceTraffic());
  EXPECT_GT(officer->mRotation.Column(0).x, 0.9f);
}

// ---------------------------------------------------------------------------------------------
// Saved records

class ReturnRecords : public ReturnWorld {};

TEST_F(ReturnRecords, TheRecordsRoundTripAndACutRecordChangesNothing) {
  EVehicle* unit = AddTyped(VT_TLF, {0.0f, 0.0f, 0.0f});
  EActionReturnToBase returning;
  ASSERT_TRUE(returning.Init(unit));
  EActionHalt halt;
  ASSERT_TRUE(halt.Init(unit, 750.0f, EActionHalt::kVehicles));
  EActionUnitArrived arrived;
  ASSERT_TRUE(arrived.Init(unit, true));
  BLNetArchive archive;
  EXPECT_TRUE(returning.SerializeTo(archive));
  EXPECT_TRUE(halt.SerializeTo(archive));
  EXPECT_TRUE(arrived.SerializeTo(archive));
  BLNetArchive in(archive.GetStream());
  EActionReturnToBase returningBack;
  EActionHalt haltBack;
  EActionUnitArrived arrivedBack;
  EXPECT_TRUE(returningBack.SerializeFrom(in));
  EXPECT_TRUE(haltBack.SerializeFrom(in));
  EXPECT_TRUE(arrivedBack.SerializeFrom(in));
  EXPECT_TRUE(returningBack.NeedsStart());
  EXPECT_EQ(returningBack.GetSavedTerrainClass(), EActionReturnToBase::kNoSavedClass);
  EXPECT_FLOAT_EQ(haltBack.GetRadius(), 750.0f);
  EXPECT_EQ(haltBack.GetMode(), static_cast<uint32_t>(EActionHalt::kVehicles));
  EXPECT_TRUE(haltBack.IsStarted());
  EXPECT_TRUE(arrivedBack.IsSilent());
  EActionInfo info;
  EXPECT_FLOAT_EQ(haltBack.GetInfo(info).GetFloat(1), 750.0f);
  // A cut record: nothing read.
  EActionHalt cut;
  BLNetArchive shortArchive;
  EActionHalt written;
  EXPECT_TRUE(written.EAction::SerializeTo(shortArchive));
  shortArchive.WriteFloat(5.0f);
  BLNetArchive shortIn(shortArchive.GetStream());
  EXPECT_FALSE(cut.SerializeFrom(shortIn));
  EXPECT_FLOAT_EQ(cut.GetRadius(), 0.0f);
}

}  // namespace
