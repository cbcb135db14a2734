// Loading, towing, unloading, drone stowing, pulling and pushing over the unit actions' world:
// the tow truck's models, its load and drive home by game kind, the delivery off the map, the drop
// that keeps a colliding load, the wheel loader loaded by the low loader, the boat unit the
// catalogue must know, the drone's turn and descent onto its carrier, the pull of an object and
// of a contaminated animal, letting go, the push, and the records of every class.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "baselib/archive.h"
#include "game/actors/waiting_point.h"
#include "game/actions/anim_actions.h"
#include "game/actions/find_path.h"
#include "game/actions/fly_to.h"
#include "game/actions/pull_actions.h"
#include "game/actions/return_actions.h"
#include "game/actions/small_actions.h"
#include "game/actions/towing_actions.h"
#include "game/actions/visibility_actions.h"
#include "game/objects/child_part.h"
#include "game/objects/prototype_child.h"
#include "game/vehicles/function_drones.h"
#include "game/vehicles/function_tfmb.h"
#include "net/netarchive.h"
#include "tests/game/actions/record_round_trip.h"
#include "tests/game/actions/unit_actions_test_support.h"

namespace {

std::string TowingName(const EGenericObject* object) {
  return object != nullptr && object->GetName().GetText() != nullptr ? object->GetName().GetText() : "?";
}

std::vector<std::string> TowingNames(const EGenericObject& unit) {
  std::vector<std::string> names;
  const EActionList& list = unit.GetActionList();
  for (int k = 0; k < list.GetCount(); ++k) names.emplace_back(list.GetAt(k)->GetName());
  return names;
}

// Collisions and shapes as the test sets them; the free-position searches are recorded and
// answered from a list (then yes), moving the point by `shift`.
class TowingRoutes : public SceneRouteFinder {
 public:
  bool HasCollision(const EGenericObject*, const eng::Vec3&, const eng::Mat3&, int, float) const override {
    return collide;
  }
  bool FindFreePosition(const EGenericObject*, eng::Vec3& point, float radius, float, int32_t) const override {
    radii.push_back(radius);
    bool answer = true;
    if (!answers.empty()) {
      answer = answers.front();
      answers.erase(answers.begin());
    }
    if (answer) point = point + shift;
    return answer;
  }
  bool collide = false;
  eng::Vec3 shift{0.0f, 0.0f, 0.0f};
  mutable std::vector<bool> answers;
  mutable std::vector<float> radii;
};

// The hooks of this subject in the order they came.
class TowingMission : public unitactiontest::HintMission {
 public:
  void OnLoadedUp(EGenericObject* object) override { calls.push_back("loaded:" + TowingName(object)); }
  void OnUnloaded(EGenericObject* vehicle, EGenericObject* unloaded) override {
    calls.push_back("unloaded:" + TowingName(vehicle) + ":" + TowingName(unloaded));
  }
  void OnPulled(EGenericObject* object) override { calls.push_back("pulled:" + TowingName(object)); }
  void OnPullEnd(EGenericObject* object) override { calls.push_back("pullend:" + TowingName(object)); }
  void OnPickedUp(EGenericObject* object) override { calls.push_back("freed:" + TowingName(object)); }
  void OnObjectRemoved(EGenericObject* object) override { calls.push_back("removed:" + TowingName(object)); }
  int32_t OnTag(EGenericObject* unit, const char* tag) override {
    calls.push_back("tag:" + TowingName(unit) + ":" + tag);
    return 1;
  }
  std::vector<std::string> calls;
};

class TowingSession : public unitactiontest::CursorSession {
 public:
  bool FindVehicleUnit(const BLString& unitName, VehicleUnitEntry& entry) const override {
    auto found = units.find(unitName.GetText() != nullptr ? unitName.GetText() : "");
    if (found == units.end()) return false;
    entry = found->second;
    return true;
  }
  std::map<std::string, VehicleUnitEntry> units;
};

class TowingLookup : public PrototypeLookup {
 public:
  Prototype* GetPrototype(const BLWString& fileName) override {
    const BLString narrow = fileName.ToNarrow();
    auto found = byName.find(narrow.GetText() != nullptr ? narrow.GetText() : "");
    return found != byName.end() ? found->second : nullptr;
  }
  std::map<std::string, Prototype*> byName;
};

std::vector<std::pair<int32_t, int32_t>> gTowingModelEvents;
void TowingRecordModelEvent(int32_t vehicleId, int32_t loaded) { gTowingModelEvents.push_back({vehicleId, loaded}); }

class Towing : public unitactiontest::World {
 protected:
  void SetUp() override {
    World::SetUp();
    towSession.mission = &mission;
    SetSceneGameSession(&towSession);
    SetSceneRouteFinder(&routes);
    SetPrototypeLookup(&lookup);
    towing::SetModelChangeSender(&TowingRecordModelEvent);
    gTowingModelEvents.clear();
  }
  void TearDown() override {
    towing::SetModelChangeSender(nullptr);
    towing::SetUnitLookup(nullptr);
    SetPrototypeLookup(nullptr);
    scene.reset();
    World::TearDown();
  }
  EVehicle* Car(int32_t type, const char* name, const eng::Vec3& at, float half = 100.0f,
                const char16_t* model = nullptr) {
    kinds.push_back(vehicleworld::MakeVehiclePrototype(vehicleworld::VehicleTraits().TaskType(type).Transports(2)));
    if (model != nullptr) kinds.back()->mModelName = BLWString(model);
    EVehicle* car = AddVehicle(kinds.back().get(), at, half);
    car->SetName(BLString(name).ToWide());
    return car;
  }
  EVehicle* TowTruck(const eng::Vec3& at = {}) {
    return Car(towing::kTowTruckType, "truck", at, 100.0f, u"mod:Models/Vehicles/TEC/asf.MODEL");
  }
  EVehicle* Wreck(const eng::Vec3& at = {300.0f, 0.0f, 0.0f}) {
    EVehicle* wreck = Car(0, "wreck1", at);
    wreck->mWreck = true;
    return wreck;
  }
  EObject* Thing(const char* name, const eng::Vec3& at) {
    EObject* object = AddObjectAt(at);
    object->SetName(BLString(name).ToWide());
    return object;
  }
  // Steps the list while the loading (or the tag it pushed in front) runs; at most 400 ticks.
  static void RunLoading(EGenericObject& unit) {
    for (int tick = 0; tick < 400; ++tick) {
      const EAction* head = unit.GetActionList().GetCurrent();
      if (head == nullptr) return;
      const std::string name = head->GetName();
      if (name != EActionLoadUp::kClassName && name != EActionTag::kClassName) return;
      unit.GetActionList().Update();
    }
  }
  static EActionResult RunOut(EGenericObject& unit, int limit = 400) {
    EActionResult result = AR_RUNNING;
    for (int tick = 0; tick < limit && !unit.GetActionList().IsEmpty(); ++tick) result = unit.GetActionList().Update();
    return result;
  }
  void MapOfHalfSize(float half) {
    scene->mMapOuterBoundaries.AddPoint(-half, -half, 0.0f, false);
    scene->mMapOuterBoundaries.AddPoint(half, -half, 0.0f, false);
    scene->mMapOuterBoundaries.AddPoint(half, half, 0.0f, false);
    scene->mMapOuterBoundaries.AddPoint(-half, half, 0.0f, false);
  }

  TowingSession towSession;
  TowingMission mission;
  TowingRoutes routes;
  TowingLookup lookup;
  std::vector<std::unique_ptr<VehiclePrototype>> kinds;
  std::vector<std::unique_ptr<PersonPrototype>> personKinds;
};

// ---------------------------------------------------------------------------------------------
// The tow truck

// The loaded and empty model names come from the prototype's model name less its ".MODEL"; a name
// too short for that, or one that would leave its device, gives none.
TEST_F(Towing, TowTruckModelNamesDropTheEndingAndStayInTheirDevice) {
  struct Row {
    const char16_t* model;
    const char* empty;
    const char* loaded;
  } rows[] = {
      {u"mod:Models/Vehicles/TEC/asf.MODEL", "mod:Models/Vehicles/TEC/asf", "mod:Models/Vehicles/TEC/asf2"},
      {u"a.MODEL", "a", "a2"},
      {u".MODEL", "", ""},
      {u"asf", "", ""},
      {u"", "", ""},
      {u"mod:../../secret/x.MODEL", "", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(BLWString(row.model).ToNarrow().GetText());
    const BLString empty = towing::EmptyModelName(BLWString(row.model)).ToNarrow();
    const BLString loaded = towing::LoadedModelName(BLWString(row.model)).ToNarrow();
    EXPECT_STREQ(empty.GetText() != nullptr ? empty.GetText() : "", row.empty);
    EXPECT_STREQ(loaded.GetText() != nullptr ? loaded.GetText() : "", row.loaded);
  }
  // A tow truck whose model name is too short keeps its model; peers still hear of the state.
  towSession.hosting = true;
  EVehicle* truck = Car(towing::kTowTruckType, "short", {}, 100.0f, u"asf");
  towing::ChangeTowTruckModel(*truck, true);
  EXPECT_EQ(gTowingModelEvents, (std::vector<std::pair<int32_t, int32_t>>{{truck->GetId(), 1}}));
}

// In the single-player campaign a wreck without the trait is hooked, reported, tagged, and the
// truck is sent out with its load, to come back after its redeploy delay.
TEST_F(Towing, TheCampaignTowTruckLoadsTheWreckAndDrivesItHome) {
  towSession.hosting = true;
  EVehicle* truck = TowTruck();
  truck->mRedeployDelay = 30.0f;
  EVehicle* wreck = Wreck();
  EActionLoadUp* load = truck->PushAction<EActionLoadUp>(APM_APPEND, static_cast<EGenericObject*>(wreck));
  ASSERT_NE(load, nullptr);
  EXPECT_FALSE(load->IsInterruptible());
  EXPECT_EQ(truck->GetActionList().Update(), AR_RUNNING);
  EXPECT_EQ(load->GetPhase(), 1);
  EXPECT_FALSE(truck->IsControllable());
  // The hook's update puts the tag in front of the loading, which resumes after it.
  for (int tick = 0; tick < 100 && load->GetPhase() == 1; ++tick) truck->GetActionList().Update();
  EXPECT_EQ(TowingNames(*truck), (std::vector<std::string>{"EActionTag", "EActionLoadUp"}));
  RunLoading(*truck);
  EXPECT_EQ(mission.calls, (std::vector<std::string>{"loaded:wreck1", "tag:truck:loadup_wreck1"}));
  EXPECT_TRUE(wreck->IsHidden());
  EXPECT_EQ(wreck->mAttachedToID, truck->GetId());
  EXPECT_EQ(truck->mAttachedObjects, std::list<int32_t>{wreck->GetId()});
  EXPECT_EQ(gTowingModelEvents, (std::vector<std::pair<int32_t, int32_t>>{{truck->GetId(), 1}}));
  EXPECT_EQ(TowingNames(*truck),
            (std::vector<std::string>{"EActionReturnToBase", "EActionUnload", "EActionWait",
                                      "EActionShowIfNotColliding", "EActionFindPath", "EActionUnitArrived"}));
  if (truck->GetActionList().GetCount() > 2) {
    auto* wait = dynamic_cast<EActionWait*>(truck->GetActionList().GetAt(2));
    ASSERT_NE(wait, nullptr);
    EXPECT_FLOAT_EQ(wait->GetDuration(), 30.0f);
  }
  // Off the map the next unload delivers the wreck and the truck shows its empty model again.
  MapOfHalfSize(1000.0f);
  truck->mPosition = {5000.0f, 0.0f, 0.0f};
  EActionUnload* deliver = truck->PushAction<EActionUnload>(APM_NOW, -1);
  ASSERT_NE(deliver, nullptr);
  EXPECT_EQ(deliver->Update(), AR_FINISHED);
  EXPECT_TRUE(truck->mAttachedObjects.empty());
  EXPECT_EQ(wreck->mAttachedToID, 0);
  EXPECT_EQ(mission.calls.back(), "removed:wreck1");
  EXPECT_EQ(gTowingModelEvents.back(), (std::pair<int32_t, int32_t>{truck->GetId(), 0}));
}

// In freeplay, in a multiplayer game or with a "TransportWreck" load the truck keeps the load and
// stays where it is.
TEST_F(Towing, FreeplayMultiplayerOrTheTraitKeepTheLoadOnBoard) {
  struct Row {
    const char* name;
    bool freeplay;
    bool multiplayer;
    bool trait;
  } rows[] = {{"freeplay", true, false, false}, {"multiplayer", false, true, false}, {"trait", false, false, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    towSession.freeplay = row.freeplay;
    towSession.multiplayer = row.multiplayer;
    EVehicle* truck = TowTruck();
    EVehicle* wreck = Wreck();
    wreck->mTransportWreck = row.trait;
    ASSERT_NE(truck->PushAction<EActionLoadUp>(APM_APPEND, static_cast<EGenericObject*>(wreck)), nullptr);
    RunLoading(*truck);
    EXPECT_TRUE(truck->GetActionList().IsEmpty());
    EXPECT_EQ(wreck->mAttachedToID, truck->GetId());
    EXPECT_TRUE(truck->IsControllable());
    scene->RemoveActor(truck);
    scene->RemoveActor(wreck);
  }
}

// Under rigid-body physics the drive home's pushes are refused, all but the showing again.
TEST_F(Towing, UnderPhysicsOnlyTheShowingOfTheDriveHomeIsTaken) {
  EVehicle* truck = TowTruck();
  truck->mRagdoll = true;
  const eng::Vec4 home{100.0f, 0.0f, 0.0f, 1.0f};
  EXPECT_EQ(truck->PushAction<EActionReturnToBase>(APM_APPEND), nullptr);
  EXPECT_EQ(truck->PushAction<EActionUnload>(APM_APPEND, -1), nullptr);
  EXPECT_EQ(truck->PushAction<EActionFindPath>(APM_APPEND, home, 0.0f), nullptr);
  EXPECT_EQ(truck->PushAction<EActionFlyTo>(APM_APPEND, home, true, 0.0f), nullptr);
  EXPECT_EQ(truck->PushAction<EActionUnitArrived>(APM_APPEND, 1), nullptr);
  EXPECT_NE(truck->PushAction<EActionShowIfNotColliding>(APM_APPEND), nullptr);
  EXPECT_EQ(TowingNames(*truck), (std::vector<std::string>{"EActionShowIfNotColliding"}));
}

// The loading refuses a pinned, far, burning or contained load, and a truck that carries one.
TEST_F(Towing, LoadingRefusesWhatItMayNotTake) {
  struct Row {
    const char* name;
    eng::Vec3 at;
    uint32_t flags;
    bool contained;
    bool loaded;
    bool accepted;  // Init
  } rows[] = {
      {"pinned", {300, 0, 0}, OF_BLOCKED, false, false, true},
      {"for helicopters", {300, 0, 0}, OF_FLAG_30, false, false, true},
      {"beyond the tow reach", {480, 0, 0}, 0, false, false, true},
      {"beyond every loader's reach", {800, 0, 0}, 0, false, false, true},
      {"in a container", {300, 0, 0}, 0, true, false, true},
      {"a truck already loaded", {300, 0, 0}, 0, false, true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EVehicle* truck = TowTruck();
    EVehicle* wreck = Wreck(row.at);
    wreck->SetFlag(row.flags);
    if (row.contained) wreck->mContainerID = truck->GetId();
    EObject* other = Thing("other", {0, 500, 0});
    if (row.loaded) truck->AttachObject(other);
    auto* load = truck->PushAction<EActionLoadUp>(APM_APPEND, static_cast<EGenericObject*>(wreck));
    EXPECT_EQ(load != nullptr, row.accepted);
    if (load != nullptr) {
      EXPECT_EQ(RunOut(*truck), AR_FAILED);
      EXPECT_EQ(wreck->mAttachedToID, 0);
      EXPECT_TRUE(truck->IsControllable());
    }
    wreck->mContainerID = -1;
    scene->RemoveActor(truck);
    scene->RemoveActor(wreck);
    scene->RemoveActor(other);
  }
}

// A drop point that would collide keeps the load on board; a free one sets it down behind the
// truck, turned round, and the truck shows its empty model.
TEST_F(Towing, TheDropKeepsACollidingLoadOnBoard) {
  towSession.hosting = true;
  for (bool collide : {true, false}) {
    SCOPED_TRACE(collide ? "colliding" : "free");
    gTowingModelEvents.clear();
    routes.collide = collide;
    EVehicle* truck = TowTruck();
    EObject* crate = Thing("crate", {0, 0, 0});
    truck->AttachObject(crate);
    crate->Hide();
    ASSERT_NE(truck->PushActionUnload(APM_APPEND, -1), nullptr);
    EXPECT_EQ(RunOut(*truck), AR_FINISHED);
    if (collide) {
      EXPECT_EQ(truck->mAttachedObjects, std::list<int32_t>{crate->GetId()});
      EXPECT_EQ(crate->mAttachedToID, truck->GetId());
      EXPECT_TRUE(crate->IsHidden());
      EXPECT_TRUE(gTowingModelEvents.empty());
    } else {
      EXPECT_TRUE(truck->mAttachedObjects.empty());
      EXPECT_EQ(crate->mAttachedToID, 0);
      EXPECT_FALSE(crate->IsHidden());
      EXPECT_NEAR(towing::MatrixYawAngle(crate->mRotation), 3.14159265f, 1e-3f);
      EXPECT_EQ(gTowingModelEvents, (std::vector<std::pair<int32_t, int32_t>>{{truck->GetId(), 0}}));
    }
    scene->RemoveActor(truck);
    scene->RemoveActor(crate);
  }
}

// Off the map the carried persons are delivered one by one, each told to the mission.
TEST_F(Towing, OffTheMapTheTransportedPersonsAreDelivered) {
  MapOfHalfSize(1000.0f);
  EVehicle* ambulance = Car(24, "rtw", {5000.0f, 0.0f, 0.0f});
  EPerson* patient = AddPersonAt({5000.0f, 0.0f, 0.0f});
  patient->SetName(BLWString(u"patient"));
  ASSERT_TRUE(ambulance->AddTransported(patient));
  ASSERT_NE(ambulance->PushActionUnload(APM_APPEND, -1), nullptr);
  EXPECT_EQ(ambulance->GetActionList().Update(), AR_FINISHED);
  EXPECT_EQ(ambulance->GetTransportedCount(), 0);
  EXPECT_EQ(mission.calls, (std::vector<std::string>{"unloaded:rtw:patient", "removed:patient"}));
}

// ---------------------------------------------------------------------------------------------
// The carriers

// A wheel loader ordered onto the low loader is loaded by the low loader's module and deleted.
TEST_F(Towing, TheWheelLoaderOrderedOntoTheLowLoaderIsLoadedAndDeleted) {
  auto model = vehicleworld::MakeVehiclePrototype(vehicleworld::VehicleTraits().Name(u"fgr_rb_dozer"));
  lookup.byName[BLWString(EVehicleFunctionTRL::kModelPrototype).ToNarrow().GetText()] = model.get();
  kinds.push_back(vehicleworld::MakeVehiclePrototype(vehicleworld::VehicleTraits().TaskType(VT_TRL).Name(u"trl")));
  float behind = 0.0f;
  for (const char16_t* name : {u"RL", u"RL1", u"RL2"}) {
    auto* child = new PrototypeChild();
    child->mName = BLWString(name);
    child->mPosition = {-behind, 0.0f, 20.0f, 1.0f};
    kinds.back()->mChildren.push_back(child);
    behind += 150.0f;
  }
  EVehicle* lowLoader = AddVehicle(kinds.back().get(), {0.0f, 0.0f, 50.0f}, 50.0f);
  auto* module = dynamic_cast<EVehicleFunctionCarrier*>(lowLoader->GetFunction());
  ASSERT_NE(module, nullptr);
  module->mLoaded = false;
  EVehicle* wheelLoader = Car(VT_RL, "rl", {100.0f, -200.0f, 50.0f}, 50.0f);
  auto* load = wheelLoader->PushAction<EActionLoadUp>(APM_APPEND, static_cast<EGenericObject*>(lowLoader));
  ASSERT_NE(load, nullptr);
  for (int tick = 0; tick < 3000 && wheelLoader->IsCurrentAction(EActionLoadUp::kClassName); ++tick) {
    wheelLoader->GetActionList().Update();
    module->Update();
  }
  EXPECT_TRUE(module->IsLoaded());
  EXPECT_TRUE(wheelLoader->HasFlag(OF_BLOCKED));
  EXPECT_EQ(TowingNames(*wheelLoader), std::vector<std::string>{"EActionDeleteOwner"});
}

// The boat transporter unloads only a boat the unit catalogue knows.
TEST_F(Towing, TheUnknownBoatUnitFailsUnloading) {
  auto model = vehicleworld::MakeVehiclePrototype(vehicleworld::VehicleTraits().Name(u"fmb_anim"));
  lookup.byName[BLWString(EVehicleFunctionTFMB::kModelPrototype).ToNarrow().GetText()] = model.get();
  auto boat = vehicleworld::MakeVehiclePrototype(vehicleworld::VehicleTraits().TaskType(VT_FMB).Name(u"fmb"));
  lookup.byName["mod:Prototypes/Vehicles/Fire Department/fmb.zqp"] = boat.get();
  WaitingPoint* stage = AddWaitingPoint(WaitingPoint::WT_TFMB_LANDING, {0.0f, 0.0f, 0.0f}, 400.0f);
  stage->mDirection = {0.0f, -1.0f, 0.0f, 1.0f};
  kinds.push_back(vehicleworld::MakeVehiclePrototype(vehicleworld::VehicleTraits().TaskType(VT_TFMB).Name(u"tfmb")));
  float behind = 0.0f;
  for (const char16_t* name : {u"FMB", u"FMB1", u"FMB2"}) {
    auto* child = new PrototypeChild();
    child->mName = BLWString(name);
    child->mPosition = {-behind, 0.0f, 20.0f, 1.0f};
    kinds.back()->mChildren.push_back(child);
    behind += 150.0f;
  }
  for (bool known : {false, true}) {
    SCOPED_TRACE(known ? "known" : "unknown");
    towSession.units.clear();
    if (known) {
      SceneGameSession::VehicleUnitEntry entry;
      entry.prototypeFile = BLWString(u"mod:Prototypes/Vehicles/Fire Department/fmb.zqp");
      entry.passengers = 2;
      towSession.units["FMB"] = entry;
    }
    EVehicle* transporter = AddVehicle(kinds.back().get(), {0.0f, 0.0f, 50.0f}, 50.0f);
    auto* module = dynamic_cast<EVehicleFunctionCarrier*>(transporter->GetFunction());
    ASSERT_NE(module, nullptr);
    module->mLoaded = true;
    ASSERT_TRUE(module->CanUnload());
    // The landing stage comes as the action's value.
    EActionUnload* unload = transporter->PushAction<EActionUnload>(APM_APPEND, stage->GetId());
    ASSERT_NE(unload, nullptr);
    EXPECT_EQ(transporter->GetActionList().Update(), known ? AR_RUNNING : AR_FAILED);
    EXPECT_EQ(module->mState != EVehicleFunctionCarrier::kIdle, known);
    transporter->GetActionList().Clear();
    scene->RemoveActor(transporter);
  }
}

// ---------------------------------------------------------------------------------------------
// The drone

// The drone turns onto its mount's heading in steps of 0.3 rad, descends by 8 units and, below
// 150 units, ever slower down to 0.05 of that, and is stowed: hidden, attached, the carrier's
// drone model shown, the module no longer launched, both units controllable.
TEST_F(Towing, TheDroneTurnsInStepsAndLandsSlowlyOnItsCarrier) {
  kinds.push_back(vehicleworld::MakeVehiclePrototype(vehicleworld::VehicleTraits().TaskType(towing::kFireDroneCarrierType)));
  auto* mount = new PrototypeChild();
  mount->mName = BLWString(u"drone");
  mount->mPrototype = partPrototype.get();
  mount->mPosition = {0.0f, 0.0f, 150.0f, 1.0f};
  mount->mRotation = eng::RotationZ(1.0f);
  kinds.back()->mChildren.push_back(mount);
  EVehicle* carrier = AddVehicle(kinds.back().get(), {}, 100.0f);
  EVehicle* drone = Car(VT_FWD, "drone", {0.0f, 0.0f, 400.0f}, 20.0f);
  drone->SetControllable(false, false);
  auto* module = dynamic_cast<EVehicleFunctionFWD*>(drone->GetFunction());
  if (module != nullptr) module->SetLaunched(true);
  auto* stow = drone->PushAction<EActionLoadUpIntoVehicle>(APM_APPEND, static_cast<EGenericObject*>(carrier));
  ASSERT_NE(stow, nullptr);
  EXPECT_EQ(stow->Update(), AR_RUNNING);
  EXPECT_EQ(stow->GetPhase(), 1);
  EXPECT_FLOAT_EQ(stow->GetLandingHeight(), 150.0f);
  EXPECT_NEAR(stow->GetTargetYaw(), 1.0f, 1e-5f);
  std::vector<float> yaws;
  for (int step = 0; step < 10 && stow->GetPhase() == 1; ++step) {
    stow->Update();
    yaws.push_back(towing::MatrixYawAngle(drone->mRotation));
  }
  ASSERT_EQ(yaws.size(), 4u);
  const float expected[] = {0.3f, 0.6f, 0.9f, 1.0f};
  for (size_t k = 0; k < yaws.size(); ++k) EXPECT_NEAR(yaws[k], expected[k], 1e-4f) << k;
  // The descent.
  drone->mPosition.z = 400.0f;
  float last = 0.0f;
  int steps = 0;
  while (stow->GetPhase() == 2 && steps < 2000) {
    const float before = drone->mPosition.z;
    stow->Update();
    const float above = before - 150.0f;
    const float step = before - drone->mPosition.z;
    const float full = above < 150.0f ? 8.0f * (0.95f * above / 150.0f + 0.05f) : 8.0f;
    if (stow->GetPhase() == 2) {
      EXPECT_NEAR(step, full, 1e-3f) << "at " << above;
    }
    last = full;
    ++steps;
  }
  EXPECT_EQ(stow->GetPhase(), 3);
  EXPECT_FLOAT_EQ(drone->mPosition.z, 150.0f);
  EXPECT_LT(last, 0.05f * 8.0f + 0.2f);
  EXPECT_GT(last, 0.05f * 8.0f - 1e-4f);
  // The carrier stops its launch animation at once; the drone is stowed when its own is done.
  EXPECT_EQ(stow->Update(), AR_RUNNING);
  EXPECT_EQ(TowingNames(*carrier), std::vector<std::string>{"EActionSwitchAnim"});
  carrier->GetActionList().Clear();
  drone->FinishAnimations();
  EXPECT_EQ(stow->Update(), AR_FINISHED);
  EXPECT_TRUE(drone->IsHidden());
  EXPECT_EQ(drone->mAttachedToID, carrier->GetId());
  EXPECT_EQ(carrier->mAttachedObjects, std::list<int32_t>{drone->GetId()});
  EXPECT_TRUE(drone->IsControllable());
  EXPECT_TRUE(carrier->IsControllable());
  if (module != nullptr) {
    EXPECT_FALSE(module->mLaunched);
  }
  EXPECT_EQ(TowingNames(*carrier), std::vector<std::string>{"EActionSwitchAnim"});
  auto* node = carrier->mChildren.Find(mount->mId);
  if (node != nullptr && node->mValue != nullptr) {
    EXPECT_TRUE(node->mValue->visible);
    EXPECT_EQ(node->mValue->traceAccuracy, 7);
  }
}

// A vanished or wrecked carrier fails the stowing and gives the drone back to the player.
TEST_F(Towing, AWreckedCarrierFailsTheStowing) {
  EVehicle* carrier = Car(towing::kFireDroneCarrierType, "carrier", {});
  EVehicle* drone = Car(VT_FWD, "drone", {0.0f, 0.0f, 400.0f}, 20.0f);
  drone->SetControllable(false, false);
  auto* stow = drone->PushAction<EActionLoadUpIntoVehicle>(APM_APPEND, static_cast<EGenericObject*>(carrier));
  ASSERT_NE(stow, nullptr);
  carrier->mWreck = true;
  EXPECT_EQ(stow->Update(), AR_FAILED);
  EXPECT_TRUE(drone->IsControllable());
  EXPECT_EQ(drone->PushAction<EActionLoadUpIntoVehicle>(APM_APPEND, static_cast<EGenericObject*>(nullptr)), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Pulling and pushing

// A person within reach takes hold of the object (it follows as the person's pulled object, its
// linked object freed); out of reach nothing happens. Letting go sets it down at the first free
// place of the radii 50, 100, 200, 500.
TEST_F(Towing, PullAndLetGo) {
  EPerson* person = AddPersonAt({0.0f, 0.0f, 0.0f});
  EObject* far = Thing("far", {500.0f, 0.0f, 0.0f});
  ASSERT_NE(person->PushActionPull(APM_APPEND, far), nullptr);
  EXPECT_EQ(RunOut(*person), AR_FINISHED);
  EXPECT_EQ(person->mPulledObjectID, -1);
  EXPECT_TRUE(mission.calls.empty());

  EObject* trunk = Thing("trunk", {80.0f, 0.0f, 0.0f});
  EObject* crate = Thing("crate", {0.0f, 300.0f, 0.0f});
  crate->SetFlag(OF_BLOCKED);
  trunk->mLinkName = BLWString(u"crate");
  trunk->mLinkEnabled = true;
  ASSERT_NE(person->PushActionPull(APM_APPEND, trunk), nullptr);
  EXPECT_EQ(RunOut(*person), AR_FINISHED);
  EXPECT_EQ(person->mPulledObjectID, trunk->GetId());
  EXPECT_EQ(trunk->mContainerID, person->GetId());
  EXPECT_FALSE(trunk->IsHidden());
  EXPECT_FALSE(crate->HasFlag(OF_BLOCKED));
  EXPECT_FALSE(trunk->mLinkEnabled);
  EXPECT_EQ(mission.calls, (std::vector<std::string>{"pulled:trunk", "pullend:crate"}));

  routes.answers = {false, true};
  routes.shift = {0.0f, 40.0f, 0.0f};
  auto* stop = dynamic_cast<EActionStopPulling*>(person->PushActionStopPulling(APM_APPEND));
  ASSERT_NE(stop, nullptr);
  EXPECT_EQ(stop->GetPulledId(), trunk->GetId());
  EXPECT_EQ(person->GetActionList().Update(), AR_RUNNING);
  EXPECT_EQ(person->mPulledObjectID, -1);
  EXPECT_EQ(trunk->mContainerID, -1);
  person->FinishAnimations();
  EXPECT_EQ(RunOut(*person), AR_FINISHED);
  EXPECT_EQ(routes.radii, (std::vector<float>{50.0f, 100.0f}));
  EXPECT_NEAR(trunk->mPosition.y, 40.0f, 1e-3f);
}

// Only a hazmat firefighter carries off a chemically contaminated animal, which leaves the scene.
TEST_F(Towing, OnlyAHazmatFirefighterCarriesOffAContaminatedAnimal) {
  personworld::PrototypeTraits hazmat;
  hazmat.role = PRT_SQUAD;
  hazmat.commands = {"Extinguish"};
  personKinds.push_back(personworld::MakePrototype(hazmat));
  PersonPrototype* hazmatKind = personKinds.back().get();
  personworld::PrototypeTraits beast;
  beast.role = PRT_ANIMAL;
  personKinds.push_back(personworld::MakePrototype(beast));
  PersonPrototype* animalKind = personKinds.back().get();
  struct Row {
    const char* name;
    bool hazmat;
    bool contaminated;
    bool removed;
  } rows[] = {{"hazmat, contaminated", true, true, true},
              {"hazmat, clean", true, false, false},
              {"other unit, contaminated", false, true, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    mission.calls.clear();
    EPerson* unit = row.hazmat ? AddPerson(hazmatKind, {}) : AddPersonAt({});
    EPerson* animal = AddPerson(animalKind, {60.0f, 0.0f, 0.0f});
    animal->SetName(BLWString(u"dog"));
    animal->SetRole(PRT_ANIMAL, true);
    animal->mContaminated[pulling::kChemicalKind] = row.contaminated;
    ASSERT_NE(unit->PushActionPull(APM_APPEND, animal), nullptr);
    EXPECT_EQ(RunOut(*unit), AR_FINISHED);
    EXPECT_EQ(mission.calls == std::vector<std::string>{"removed:dog"}, row.removed);
    EXPECT_EQ(unit->mPulledObjectID, -1);
    scene->RemoveActor(unit);
    scene->RemoveActor(animal);
  }
}

// A push needs a person within reach; without rigid-body physics it finishes at once.
TEST_F(Towing, APushWithoutPhysicsFinishesAtOnce) {
  EPerson* person = AddPersonAt({0.0f, 0.0f, 0.0f});
  EObject* near = Thing("near", {60.0f, 0.0f, 0.0f});
  EObject* far = Thing("far", {600.0f, 0.0f, 0.0f});
  EVehicle* car = Car(0, "car", {0.0f, 400.0f, 0.0f});
  EXPECT_EQ(car->PushActionPush(APM_APPEND, near, 300.0f), nullptr);
  EXPECT_EQ(person->PushActionPush(APM_APPEND, nullptr, 300.0f), nullptr);
  ASSERT_NE(person->PushActionPush(APM_APPEND, near, 300.0f), nullptr);
  EXPECT_EQ(person->GetActionList().Update(), AR_FINISHED);
  ASSERT_NE(person->PushActionPush(APM_APPEND, far, 300.0f), nullptr);
  EXPECT_EQ(person->GetActionList().Update(), AR_FAILED);
}

// ---------------------------------------------------------------------------------------------
// Records

TEST_F(Towing, RecordsRoundTripAndOldPushRecordsTakeTheDefaultForce) {
  EVehicle* truck = TowTruck();
  EVehicle* wreck = Wreck();
  EVehicle* carrier = Car(towing::kFireDroneCarrierType, "carrier", {0.0f, 600.0f, 0.0f});
  EVehicle* drone = Car(VT_FWD, "drone", {0.0f, 600.0f, 400.0f}, 20.0f);
  EPerson* person = AddPersonAt({0.0f, -300.0f, 0.0f});
  EObject* trunk = Thing("trunk", {60.0f, -300.0f, 0.0f});
  recordtest::ExpectRecordRows(
      {{"EActionLoadUp", [&] { return truck->PushAction<EActionLoadUp>(APM_APPEND, static_cast<EGenericObject*>(wreck)); }, true},
       {"EActionUnload", [&] { return truck->PushActionUnload(APM_APPEND, 7); }, true},
       {"EActionLoadUpIntoVehicle",
        [&] { return drone->PushAction<EActionLoadUpIntoVehicle>(APM_APPEND, static_cast<EGenericObject*>(carrier)); }},
       {"EActionPull", [&] { return person->PushActionPull(APM_APPEND, trunk); }},
       {"EActionStopPulling", [&] { return person->PushActionStopPulling(APM_APPEND); }},
       {"EActionPush", [&] { return person->PushActionPush(APM_APPEND, trunk, 375.5f); }}},
      false);
  // The force is stored from version 262 on; older records take 200.
  EActionPush push;
  ASSERT_TRUE(push.Init(person, trunk, 375.5f));
  struct Row {
    int32_t version;
    float force;
  } rows[] = {{261, 200.0f}, {262, 375.5f}, {293, 375.5f}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.version);
    BLNetArchive out;
    out.SetVersion(row.version);
    ASSERT_TRUE(push.SerializeTo(out));
    BLNetArchive in(out.GetStream());
    in.SetVersion(row.version);
    EActionPush read;
    ASSERT_TRUE(read.SerializeFrom(in));
    EXPECT_EQ(read.GetTargetId(), trunk->GetId());
    EXPECT_FLOAT_EQ(read.GetForce(), row.force);
  }
  // Phases past the last and timers that are no numbers are refused.
  struct Bad {
    const char* name;
    int32_t phase;
    float timer;
  } bad[] = {{"phase 3", 3, 0.0f}, {"phase -1", -1, 0.0f}, {"timer NaN", 1, NAN}};
  for (const Bad& row : bad) {
    SCOPED_TRACE(row.name);
    BLNetArchive out;
    EActionLoadUp base;
    ASSERT_TRUE(base.EAction::SerializeTo(out));
    out.WriteInt32(wreck->GetId());
    out.WriteInt32(row.phase);
    out.WriteFloat(row.timer);
    out.WriteBool(false);
    BLNetArchive in(out.GetStream());
    EActionLoadUp read;
    EXPECT_FALSE(read.SerializeFrom(in));
  }
}

}  // namespace
