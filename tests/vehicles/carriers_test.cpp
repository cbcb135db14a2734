// The boat transporter, the low loader and the wheel loader over the vehicle tests' world
// (suites Carriers and GlideMotion): the glide of a carried model, the install from the
// prototype's children, the landing stage, the load and unload sequences with their waits, ramp
// and winch, the unloaded vehicle from the unit catalogue and its failures, the aborts, the
// peers' events, the stored form taken mid-sequence, the delta, and the wheel loader's module.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "baselib/archive.h"
#include "game/actions/action.h"
#include "game/actors/waiting_point.h"
#include "game/objects/prototype_child.h"
#include "game/persons/person.h"
#include "game/vehicles/function_rl.h"
#include "game/vehicles/function_tfmb.h"
#include "game/vehicles/glide_motion.h"
#include "game/vehicles/vehicle_sounds.h"
#include "net/netarchive.h"
#include "tests/vehicles/vehicle_world.h"

namespace {

using vehicleworld::MakeVehiclePrototype;
using vehicleworld::VehicleTraits;

std::string CarrierUrl(const char16_t* text) {
  const BLString narrow = BLWString(text).ToNarrow();
  return narrow.GetText() != nullptr ? narrow.GetText() : "";
}

float HeadingDegrees(const eng::Mat3& rotation) {
  return std::atan2(rotation(1, 0), rotation(0, 0)) * eng::kRadToDeg;
}

class CarrierSounds : public VehicleSounds {
 public:
  int PlayLocal(const char16_t* url, const eng::Vec3& position, bool loop) override {
    (void)position;
    (void)loop;
    played.push_back(CarrierUrl(url));
    return static_cast<int>(played.size());
  }
  std::vector<std::string> played;
};

// Every place is free unless `free` says otherwise; the searches are recorded.
class RouteFinder : public SceneRouteFinder {
 public:
  bool FindFreePosition(const EGenericObject* object, eng::Vec3& point, float radius, float margin,
                        int32_t flags) const override {
    (void)object;
    (void)flags;
    searches.push_back({point, radius, margin});
    if (answers.empty()) return free;
    const bool answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  }
  void RemoveObject(EGenericObject* object) override { removed.push_back(object); }
  struct Search {
    eng::Vec3 point;
    float radius;
    float margin;
  };
  bool free = true;
  mutable std::vector<bool> answers;
  mutable std::vector<Search> searches;
  std::vector<EGenericObject*> removed;
};

// The door and carrier events in the order the host queued them, as "open 3 2.0" or "event 41".
class CarrierNetEvents : public SceneNetEvents {
 public:
  void QueueVehicleDoor(const VehicleDoor& event) override {
    log.push_back((event.type == 47 ? "open " : "close ") + std::to_string(event.doorType) + " " +
                  std::to_string(static_cast<int>(event.seconds)));
  }
  void QueueCarrierEvent(int32_t eventType, int32_t carrierId, int32_t otherId) override {
    log.push_back("event " + std::to_string(eventType));
    carriers.push_back({carrierId, otherId});
  }
  std::vector<std::string> log;
  std::vector<std::pair<int32_t, int32_t>> carriers;
};

class CarrierLookup : public PrototypeLookup {
 public:
  Prototype* GetPrototype(const BLWString& fileName) override {
    auto found = prototypes.find(fileName.ToNarrow().GetText() != nullptr ? fileName.ToNarrow().GetText() : "");
    return found != prototypes.end() ? found->second : nullptr;
  }
  std::map<std::string, Prototype*> prototypes;
};

class CarrierSession : public vehicleworld::Session {
 public:
  bool IsHostingPeers() const override { return hosting; }
  bool IsNetworkClient() const override { return client; }
  bool FindVehicleUnit(const BLString& unitName, VehicleUnitEntry& entry) const override {
    auto found = units.find(unitName.GetText() != nullptr ? unitName.GetText() : "");
    if (found == units.end()) return false;
    entry = found->second;
    return true;
  }
  bool hosting = true;
  bool client = false;
  std::map<std::string, VehicleUnitEntry> units;
};

class CarrierMission : public vehicleworld::Mission {
 public:
  void OnBoatUnloaded(EGenericObject* vehicle) override { boats.push_back(vehicle != nullptr ? vehicle->GetId() : -1); }
  void OnLowLoaderUnloaded(EGenericObject* vehicle) override {
    loaders.push_back(vehicle != nullptr ? vehicle->GetId() : -1);
  }
  std::vector<int32_t> boats;
  std::vector<int32_t> loaders;
};

constexpr float kCarrierHalf = 50.0f;

class CarrierWorld : public vehicleworld::World {
 protected:
  void SetUp() override {
    vehicleworld::World::SetUp();
    session.mission = &mission;
    SetSceneGameSession(&session);
    SetVehicleSounds(&sounds);
    SetSceneRouteFinder(&routeFinder);
    SetSceneNetEvents(&netEvents);
    SetPrototypeLookup(&lookup);
    boatModel = MakeVehiclePrototype(VehicleTraits().Name(u"fmb_anim"));
    loaderModel = MakeVehiclePrototype(VehicleTraits().Name(u"fgr_rb_dozer"));
    boatUnit = MakeVehiclePrototype(VehicleTraits().TaskType(VT_FMB).Name(u"fmb"));
    loaderUnit = MakeVehiclePrototype(VehicleTraits().TaskType(VT_RL).Name(u"rl"));
    lookup.prototypes[CarrierUrl(EVehicleFunctionTFMB::kModelPrototype)] = boatModel.get();
    lookup.prototypes[CarrierUrl(EVehicleFunctionTRL::kModelPrototype)] = loaderModel.get();
    lookup.prototypes["mod:Prototypes/Vehicles/Fire Department/fmb.zqp"] = boatUnit.get();
    lookup.prototypes["mod:Prototypes/Vehicles/TEC/rl.zqp"] = loaderUnit.get();
    SceneGameSession::VehicleUnitEntry boat;
    boat.prototypeFile = BLWString(u"mod:Prototypes/Vehicles/Fire Department/fmb.zqp");
    boat.passengers = 2;
    boat.transports = 1;
    boat.speed = 180.0f;
    session.units["FMB"] = boat;
    SceneGameSession::VehicleUnitEntry loader;
    loader.prototypeFile = BLWString(u"mod:Prototypes/Vehicles/TEC/rl.zqp");
    loader.passengers = 1;
    session.units["RL"] = loader;
  }
  void TearDown() override {
    scene.reset();
    SetPrototypeLookup(nullptr);
    SetSceneNetEvents(nullptr);
    SetSceneRouteFinder(nullptr);
    SetVehicleSounds(nullptr);
    vehicleworld::World::TearDown();
  }

  // A carrier prototype of the type with children of those names: the place 20 above the middle
  // and the way points 150 and 300 behind it.
  VehiclePrototype* CarrierPrototype(int32_t type, const std::vector<const char16_t*>& children) {
    auto prototype = MakeVehiclePrototype(VehicleTraits().TaskType(type).Name(type == VT_TFMB ? u"tfmb" : u"trl"));
    float behind = 0.0f;
    for (const char16_t* name : children) {
      auto* child = new PrototypeChild();
      child->mName = BLWString(name);
      child->mPosition = {-behind, 0.0f, 20.0f - behind / 15.0f, 1.0f};
      prototype->mChildren.push_back(child);
      behind += 150.0f;
    }
    carriers.push_back(std::move(prototype));
    return carriers.back().get();
  }
  EVehicle* AddCarrier(int32_t type, const eng::Vec3& at = {0.0f, 0.0f, kCarrierHalf}) {
    return AddVehicle(CarrierPrototype(type, type == VT_TFMB ? std::vector<const char16_t*>{u"FMB", u"FMB1", u"FMB2"}
                                                              : std::vector<const char16_t*>{u"RL", u"RL1", u"RL2"}),
                      at, kCarrierHalf);
  }
  // A landing stage under the carrier: active, type 6, facing away from the carrier's left side.
  WaitingPoint* AddStage(bool active = true, int32_t type = WaitingPoint::WT_TFMB_LANDING,
                         const eng::Vec4& direction = {0.0f, -1.0f, 0.0f, 1.0f}) {
    WaitingPoint* stage = AddWaitingPoint(type, {0.0f, 0.0f, 0.0f}, 400.0f);
    stage->mActive = active;
    stage->mDirection = direction;
    return stage;
  }
  static EVehicleFunctionCarrier* CarrierOf(EVehicle* vehicle) {
    return vehicle != nullptr ? dynamic_cast<EVehicleFunctionCarrier*>(vehicle->GetFunction()) : nullptr;
  }
  int CountVehicles() const {
    int count = 0;
    for (auto* node = scene->mActors.First(); node != nullptr; node = scene->mActors.Next(node))
      if (ToVehicle(node->mValue) != nullptr) ++count;
    return count;
  }
  // Updates until the carrier is idle again; the number of updates, or -1 past the limit.
  static int RunToIdle(EVehicleFunctionCarrier& carrier, int limit = 3000) {
    for (int update = 1; update <= limit; ++update) {
      carrier.Update();
      if (carrier.mState == EVehicleFunctionCarrier::kIdle) return update;
    }
    return -1;
  }

  CarrierSession session;
  CarrierMission mission;
  CarrierSounds sounds;
  RouteFinder routeFinder;
  CarrierNetEvents netEvents;
  CarrierLookup lookup;
  std::unique_ptr<VehiclePrototype> boatModel, loaderModel, boatUnit, loaderUnit;
  std::vector<std::unique_ptr<VehiclePrototype>> carriers;
};

class GlideMotion : public CarrierWorld {};
class Carriers : public CarrierWorld {};

// ---------------------------------------------------------------------------------------------
// Glide

// Duration 0 moves by the speed per update and turns in proportion to the way covered; a
// duration blends both by time; a target within 0.001 ends at once without a move.
TEST_F(GlideMotion, StepsByTheBlendedSpeedAndTurnsWithTheWayOrTheTime) {
  struct Row {
    const char* name;
    float duration;
    float targetX;
    bool goesOn;
    float x1, heading1;  // after the first step
    float x2, heading2;  // after the second step
  } rows[] = {
      // t = 0, v = 2; then t = 2/100, v = 2.08, heading 0.02 x 90.
      {"by the way", 0.0f, 100.0f, true, 2.0f, 0.0f, 4.08f, 1.8f},
      // t = 0.05, v = 2.2, heading 4.5; then t = 0.1, v = 2.4, heading 9.
      {"over one second", 1.0f, 100.0f, true, 2.2f, 4.5f, 4.6f, 9.0f},
      {"already there", 0.0f, 0.0005f, false, 0.0f, 0.0f, 0.0f, 0.0f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EVehicle* object = AddVehicle(boatModel.get(), {0.0f, 0.0f, 0.0f}, 10.0f);
    object->mPlacement = EGenericObject::kPlaceNone;
    object->SetSpeed(2.0f);
    EGlideMotion glide;
    glide.Init({row.targetX, 0.0f, 0.0f}, eng::RotationZ(90.0f * eng::kDegToRad), 6.0f, row.duration);
    EXPECT_EQ(glide.Step(*object), row.goesOn);
    EXPECT_NEAR(object->mPosition.x, row.x1, 1e-4f);
    EXPECT_NEAR(HeadingDegrees(object->mRotation), row.heading1, 1e-3f);
    if (row.goesOn) {
      EXPECT_TRUE(glide.Step(*object));
      EXPECT_NEAR(object->mPosition.x, row.x2, 1e-4f);
      EXPECT_NEAR(HeadingDegrees(object->mRotation), row.heading2, 1e-2f);
    }
    scene->RemoveActor(object);
  }
}

// The glide ends once the way is covered: the object has passed the target, takes the end speed
// and the target rotation; a glide read back from its record goes on the same way.
TEST_F(GlideMotion, EndsPastTheTargetAndGoesOnAfterItsRecord) {
  EVehicle* object = AddVehicle(boatModel.get(), {0.0f, 0.0f, 0.0f}, 10.0f);
  EVehicle* twin = AddVehicle(boatModel.get(), {0.0f, 0.0f, 0.0f}, 10.0f);
  object->mPlacement = EGenericObject::kPlaceNone;
  twin->mPlacement = EGenericObject::kPlaceNone;
  object->SetSpeed(1.0f);
  EGlideMotion glide;
  glide.Init({0.0f, 40.0f, 30.0f}, eng::RotationZ(eng::kPi * 0.5f), 5.0f, 0.0f);
  ASSERT_TRUE(glide.Step(*object));
  ASSERT_TRUE(glide.Step(*object));
  BLNetArchive archive;
  ASSERT_TRUE(glide.SerializeTo(archive));
  EGlideMotion copy;
  BLNetArchive reader(archive.GetStream());
  ASSERT_TRUE(copy.SerializeFrom(reader));
  twin->SetTransformNoGrid(object->mPosition, object->mRotation);
  twin->mHeightOffset = object->mHeightOffset;
  int steps = 2;
  bool going = true;
  while (going && steps < 100) {
    going = glide.Step(*object);
    EXPECT_EQ(copy.Step(*twin), going);
    ++steps;
  }
  EXPECT_FALSE(going);
  EXPECT_LT(steps, 30);
  EXPECT_GT((object->mPosition - eng::Vec3{0.0f, 0.0f, 0.0f}).Length(), 50.0f);
  EXPECT_NEAR(object->mPosition.x, 0.0f, 1e-3f);
  EXPECT_EQ(object->GetSpeed(), 5.0f);
  EXPECT_NEAR(HeadingDegrees(object->mRotation), 90.0f, 1e-3f);
  EXPECT_NEAR(twin->mPosition.y, object->mPosition.y, 1e-3f);
  EXPECT_NEAR(twin->mPosition.z, object->mPosition.z, 1e-3f);
}

// A damaged record is refused and leaves the glide as it was.
TEST_F(GlideMotion, ARecordCutShortIsRefused) {
  EGlideMotion glide;
  glide.Init({1.0f, 2.0f, 3.0f}, eng::Mat3::Identity(), 5.0f, 0.0f);
  BLNetArchive archive;
  ASSERT_TRUE(glide.SerializeTo(archive));
  NetBitStream stream = archive.GetStream();
  NetBitStream shorter;
  BLNetArchive cut(stream);
  eng::Vec3 startPos;
  cut.ReadVec3(startPos);
  BLNetArchive partial;
  partial.WriteVec3(startPos);
  BLNetArchive reader(partial.GetStream());
  EGlideMotion target;
  target.Init({7.0f, 8.0f, 9.0f}, eng::Mat3::Identity(), 2.0f, 0.0f);
  EXPECT_FALSE(target.SerializeFrom(reader));
  EXPECT_EQ(target.mTargetPos.x, 7.0f);
  EXPECT_TRUE(target.mArmed);
}

// ---------------------------------------------------------------------------------------------
// Install

TEST_F(Carriers, InstallFromThePrototypesChildren) {
  struct Row {
    const char* name;
    int32_t type;
    std::vector<const char16_t*> children;
    bool loaded;
    bool placeTaken;   // the place comes from the first child
    bool point1Taken;
  } rows[] = {
      {"boat transporter", VT_TFMB, {u"FMB", u"FMB1", u"FMB2"}, true, true, true},
      {"low loader", VT_TRL, {u"rl", u"rl1", u"rl2"}, true, true, true},
      {"two children", VT_TFMB, {u"FMB", u"FMB1"}, false, false, false},
      {"a first child of another name", VT_TRL, {u"crate", u"RL1", u"RL2"}, false, false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const int before = CountVehicles();
    EVehicle* carrier = AddVehicle(CarrierPrototype(row.type, row.children), {0.0f, 0.0f, kCarrierHalf}, kCarrierHalf);
    EVehicleFunctionCarrier* module = CarrierOf(carrier);
    ASSERT_NE(module, nullptr);
    if (module == nullptr) {
      continue;
    }
    EXPECT_EQ(module->IsLoaded(), row.loaded);
    EXPECT_EQ(module->GetModel() != nullptr, row.loaded);
    EXPECT_EQ(CountVehicles(), before + (row.loaded ? 2 : 1));
    EXPECT_EQ(module->mCarryPos.z, row.placeTaken ? 20.0f : 0.0f);
    EXPECT_EQ(module->mPoint1Pos.x, row.point1Taken ? -150.0f : 0.0f);
    EXPECT_EQ(module->mState, 0);
    if (EVehicle* model = module->GetModel()) {
      EXPECT_FALSE(model->IsControllable());
      EXPECT_EQ(module->mAttachedObjects.size(), 1u);
      // Each update puts the model at its place on the carrier.
      carrier->mPosition = {500.0f, 0.0f, kCarrierHalf};
      module->Update();
      EXPECT_FLOAT_EQ(model->mPosition.x, 500.0f);
      EXPECT_FLOAT_EQ(model->mPosition.z, kCarrierHalf + 20.0f);
    }
    scene->RemoveActor(carrier);
    EXPECT_EQ(CountVehicles(), before);
  }
}

// The carried model is held by identifier: once it left the scene, the carriers find none; the
// low loader forgets it, and neither touches the removed vehicle. The removal takes it off the
// objects shown and lit with the carrier at once, before the module's next tick.
TEST_F(Carriers, AModelThatLeftTheSceneIsForgotten) {
  for (int32_t type : {VT_TFMB, VT_TRL}) {
    SCOPED_TRACE(type);
    EVehicle* carrier = AddCarrier(type);
    EVehicleFunctionCarrier* module = CarrierOf(carrier);
    ASSERT_NE(module, nullptr);
    if (module == nullptr) {
      continue;
    }
    EVehicle* model = module->GetModel();
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(module->mAttachedObjects.size(), 1u);
    scene->RemoveActor(model);
    EXPECT_TRUE(module->mAttachedObjects.empty());
    carrier->RefreshLights(true);
    carrier->SetPartsShown(true);
    EXPECT_EQ(module->GetModel(), nullptr);
    module->Update();
    module->PlacePartsFromEntity({});
    if (type == VT_TRL) {
      EXPECT_EQ(module->mModelId, -1);
    }
    EXPECT_TRUE(module->mAttachedObjects.empty());
    scene->RemoveActor(carrier);
  }
}

// The scene's network shadow copy of a carrier reads the carrier's record, so it names the same
// model; when the copy goes, the model stays.
TEST_F(Carriers, AShadowCopyLeavesTheLiveModelInTheScene) {
  EVehicle* carrier = AddCarrier(VT_TRL);
  EVehicleFunctionCarrier* module = CarrierOf(carrier);
  ASSERT_NE(module, nullptr);
  if (module == nullptr) {
    return;
  }
  const int32_t modelId = module->mModelId;
  BLNetArchive archive;
  ASSERT_TRUE(module->SerializeTo(archive));
  {
    EVehicle shadow(carrier->mPrototype, 1);
    shadow.MarkAsNetShadow();
    EVehicleFunctionCarrier* copy = CarrierOf(&shadow);
    ASSERT_NE(copy, nullptr);
    if (copy != nullptr) {
      BLNetArchive reader(archive.GetStream());
      ASSERT_TRUE(copy->SerializeFrom(reader));
      EXPECT_EQ(copy->mModelId, modelId);
    }
  }
  EXPECT_NE(scene->FindGenericObject(modelId), nullptr);
  EXPECT_EQ(module->GetModel(), scene->FindGenericObject(modelId));
}

// ---------------------------------------------------------------------------------------------
// Landing stage

TEST_F(Carriers, TheBoatTransporterNeedsAnActiveLandingStage) {
  struct Row {
    const char* name;
    bool stage;
    bool active;
    int32_t type;
    bool usable;
  } rows[] = {
      {"no stage", false, true, 0, false},
      {"inactive stage", true, false, WaitingPoint::WT_TFMB_LANDING, false},
      {"a stage of another type", true, true, WaitingPoint::WT_FMB_LANDING, false},
      {"an active landing stage", true, true, WaitingPoint::WT_TFMB_LANDING, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EVehicle* carrier = AddCarrier(VT_TFMB);
    EVehicle* boat = AddVehicle(boatUnit.get(), {100.0f, -100.0f, kCarrierHalf}, kCarrierHalf);
    WaitingPoint* stage = row.stage ? AddStage(row.active, row.type) : nullptr;
    EVehicleFunctionCarrier* module = CarrierOf(carrier);
    ASSERT_NE(module, nullptr);
    if (module == nullptr) {
      continue;
    }
    EXPECT_EQ(module->CanUnload(), row.usable);
    module->mLoaded = false;
    EXPECT_EQ(module->CanUpload(boat), row.usable);
    EXPECT_FALSE(module->CanUpload(nullptr));
    module->mLoaded = true;
    if (stage != nullptr) {
      scene->RemoveActor(stage);
    }
    scene->RemoveActor(boat);
    scene->RemoveActor(carrier);
  }
}

// A stage facing the carrier's left side refuses unloading without a word; facing away, the
// boat stands at 0.7 of the stage's radius out along its direction, looking away from its centre.
TEST_F(Carriers, AStageFacingTheCarriersSideRefusesSilently) {
  EVehicle* carrier = AddCarrier(VT_TFMB);
  WaitingPoint* stage = AddStage(true, WaitingPoint::WT_TFMB_LANDING, {0.0f, 1.0f, 0.0f, 1.0f});
  EVehicleFunctionCarrier* module = CarrierOf(carrier);
  ASSERT_NE(module, nullptr);
  if (module == nullptr) {
    return;
  }
  const int before = CountVehicles();
  EXPECT_FALSE(module->Start(false, nullptr, stage->GetId()));
  EXPECT_EQ(module->mState, 0);
  EXPECT_EQ(CountVehicles(), before);
  EXPECT_FALSE(console.Printed("TFMB"));
  stage->mDirection = {0.0f, -1.0f, 0.0f, 1.0f};
  ASSERT_TRUE(module->Start(false, nullptr, stage->GetId()));
  EXPECT_EQ(CountVehicles(), before + 1);
  ASSERT_EQ(mission.boats.size(), 1u);
  EVehicle* boat = ToVehicle(scene->FindGenericObject(module->mUnloadedId));
  ASSERT_NE(boat, nullptr);
  if (boat != nullptr) {
    EXPECT_EQ(boat->GetId(), mission.boats[0]);
    EXPECT_NEAR(boat->mPosition.y, -280.0f, 1e-3f);
    EXPECT_NEAR(HeadingDegrees(boat->mRotation), -90.0f, 1e-3f);
    EXPECT_TRUE(boat->HasFlag(OF_HIDDEN));
    EXPECT_FALSE(boat->IsControllable());
    EXPECT_EQ(boat->GetSpeed(), 20.0f);
    EXPECT_EQ(boat->mPassengerCapacity, 2);
    EXPECT_EQ(boat->mTransportCapacity, 1);
  }
}

// ---------------------------------------------------------------------------------------------
// Unloaded vehicle

// An unknown unit and a place without room each log their line and start nothing; the vehicle
// made for no room deletes itself; the carrier's actions are cleared.
TEST_F(Carriers, UnloadFailuresLogTheirLines) {
  struct Row {
    const char* name;
    int32_t type;
    bool knownUnit;
    const char* line;
    bool made;
  } rows[] = {
      {"boat of an unknown unit", VT_TFMB, false, "TFMB: Cannot unload boat, wrong ID: FMB", false},
      {"no room for the boat", VT_TFMB, true, "TFMB: No free position for boat found", true},
      {"loader of an unknown unit", VT_TRL, false, "TRL: Cannot unload wheel loader, wrong ID: RL", false},
      {"no room for the loader", VT_TRL, true, "TRL: No free position for wheel loader found", true},
  };
  WaitingPoint* stage = AddStage();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EVehicle* carrier = AddCarrier(row.type);
    EVehicleFunctionCarrier* module = CarrierOf(carrier);
    ASSERT_NE(module, nullptr);
    if (module == nullptr) {
      continue;
    }
    const auto units = session.units;
    if (!row.knownUnit) {
      session.units.clear();
    }
    routeFinder.free = false;
    const int before = CountVehicles();
    const int printed = console.Count(row.line);
    EXPECT_FALSE(module->Start(false, nullptr, stage->GetId()));
    session.units = units;
    routeFinder.free = true;
    EXPECT_EQ(console.Count(row.line), printed + 1);
    EXPECT_TRUE(module->IsLoaded());
    EXPECT_EQ(module->mState, 0);
    EXPECT_EQ(carrier->GetActionList().GetCurrent(), nullptr);
    EXPECT_EQ(CountVehicles(), before + (row.made ? 1 : 0));
    if (row.made) {
      // The newest vehicle is the one made; its head action takes it out of the scene.
      EVehicle* made = nullptr;
      for (auto* node = scene->mActors.First(); node != nullptr; node = scene->mActors.Next(node)) {
        EVehicle* vehicle = ToVehicle(node->mValue);
        if (vehicle != nullptr && (made == nullptr || vehicle->GetId() > made->GetId())) {
          made = vehicle;
        }
      }
      ASSERT_NE(made, nullptr);
      if (made != nullptr) {
        const EAction* head = made->GetActionList().GetCurrent();
        ASSERT_NE(head, nullptr);
        if (head != nullptr) {
          EXPECT_STREQ(head->GetName(), "EActionDeleteOwner");
        }
        scene->RemoveActor(made);
      }
    }
    scene->RemoveActor(carrier);
  }
}

// A multiplayer client's unloading makes nothing: the host's event names the vehicle.
TEST_F(Carriers, AClientsCreateUnloadedSucceedsAndMakesNothing) {
  for (int32_t type : {VT_TFMB, VT_TRL}) {
    SCOPED_TRACE(type);
    EVehicle* carrier = AddCarrier(type);
    EVehicleFunctionCarrier* module = CarrierOf(carrier);
    ASSERT_NE(module, nullptr);
    if (module == nullptr) {
      continue;
    }
    session.client = true;
    const int before = CountVehicles();
    int32_t id = 99;
    EXPECT_TRUE(module->CreateUnloaded(id));
    EXPECT_EQ(id, 0);
    EXPECT_EQ(CountVehicles(), before);
    session.client = false;
    scene->RemoveActor(carrier);
  }
}

// ---------------------------------------------------------------------------------------------
// Sequences

// When loading, both open the ramp at once; the low loader waits one second before its model
// moves, the boat transporter not at all. The winch sounds twice for the boat, once for the
// loader; the low loader closes its ramp at the end. Afterwards the carrier is loaded, the
// vehicle loaded is hidden and the carrier controllable again.
TEST_F(Carriers, LoadingWaitsRampAndWinchByCarrier) {
  struct Row {
    const char* name;
    int32_t type;
    int leaveStateOneAt;  // the update after which the model has left state 1
    int winches;
    std::vector<std::string> events;
  } rows[] = {
      {"boat transporter", VT_TFMB, 2, 2, {"event 37", "open 3 0"}},
      {"low loader", VT_TRL, 22, 1, {"event 41", "open 3 2", "close 3 2"}},
  };
  AddStage();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EVehicle* carrier = AddCarrier(row.type);
    EVehicleFunctionCarrier* module = CarrierOf(carrier);
    ASSERT_NE(module, nullptr);
    if (module == nullptr) {
      continue;
    }
    module->mLoaded = false;
    EVehicle* model = module->GetModel();
    ASSERT_NE(model, nullptr);
    EVehicle* unit = AddVehicle(row.type == VT_TFMB ? boatUnit.get() : loaderUnit.get(), {100.0f, -200.0f, kCarrierHalf}, kCarrierHalf);
    netEvents.log.clear();
    sounds.played.clear();
    ASSERT_TRUE(module->Start(true, unit));
    EXPECT_FALSE(carrier->IsControllable());
    EXPECT_EQ(module->mState, EVehicleFunctionCarrier::kLoadOpen);
    int left = -1;
    for (int update = 1; update <= 40 && left < 0; ++update) {
      module->Update();
      if (module->mState != EVehicleFunctionCarrier::kLoadStart && module->mState != EVehicleFunctionCarrier::kLoadOpen) {
        left = update;
      }
    }
    EXPECT_NEAR(left, row.leaveStateOneAt, 1);
    if (model != nullptr) {
      EXPECT_NEAR(model->mPosition.x, 100.0f, 10.0f);
    }
    EXPECT_TRUE(unit->IsHidden());
    EXPECT_GT(RunToIdle(*module), 0);
    EXPECT_TRUE(module->IsLoaded());
    EXPECT_TRUE(carrier->IsControllable());
    EXPECT_EQ(static_cast<int>(sounds.played.size()), row.winches);
    for (const std::string& sound : sounds.played) {
      EXPECT_EQ(sound, CarrierUrl(EVehicleFunctionCarrier::kWinchSound));
    }
    EXPECT_EQ(netEvents.log, row.events);
    if (model != nullptr) {
      EXPECT_NEAR(model->mPosition.z, kCarrierHalf + 20.0f, 1e-3f);
      EXPECT_NEAR(model->mPosition.x, 0.0f, 1e-3f);
    }
    scene->RemoveActor(unit);
    scene->RemoveActor(carrier);
  }
}

// When unloading, the boat transporter holds its boat on the trailer for five ticks before the
// ramp opens; the low loader opens at once. At the end the new vehicle shows and is
// controllable, the model hides, and the mission heard of the low loader's wheel loader.
TEST_F(Carriers, UnloadingWaitsByCarrierAndShowsTheNewVehicle) {
  struct Row {
    const char* name;
    int32_t type;
    int openAt;  // the update that opens the ramp
    std::vector<std::string> events;
  } rows[] = {
      {"boat transporter", VT_TFMB, 5, {"event 38", "open 3 0"}},
      {"low loader", VT_TRL, 1, {"event 42", "open 3 2", "close 3 2"}},
  };
  WaitingPoint* stage = AddStage();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EVehicle* carrier = AddCarrier(row.type);
    EVehicleFunctionCarrier* module = CarrierOf(carrier);
    ASSERT_NE(module, nullptr);
    if (module == nullptr) {
      continue;
    }
    EVehicle* model = module->GetModel();
    netEvents.log.clear();
    mission.loaders.clear();
    ASSERT_TRUE(module->Start(false, nullptr, stage->GetId()));
    EVehicle* unloaded = ToVehicle(scene->FindGenericObject(module->mUnloadedId));
    ASSERT_NE(unloaded, nullptr);
    if (unloaded == nullptr) {
      continue;
    }
    EXPECT_EQ(mission.loaders.size(), row.type == VT_TRL ? 1u : 0u);
    int openedAt = -1;
    for (int update = 1; update <= 10 && openedAt < 0; ++update) {
      module->Update();
      if (netEvents.log.size() > 1) {
        openedAt = update;
      }
    }
    EXPECT_NEAR(openedAt, row.openAt, 1);
    if (row.type == VT_TFMB) {
      EXPECT_GE(openedAt, 5);
    }
    EXPECT_TRUE(unloaded->HasFlag(OF_HIDDEN));
    // The model's last glide ends where the new vehicle stands.
    for (int update = 0; update < 3000 && module->mState != EVehicleFunctionCarrier::kFinish; ++update) {
      module->Update();
    }
    if (model != nullptr) {
      EXPECT_LT((model->mPosition - unloaded->mPosition).Length(), 2.0f * EVehicleFunctionCarrier::kGlideSpeed);
    }
    EXPECT_GT(RunToIdle(*module), 0);
    EXPECT_FALSE(module->IsLoaded());
    EXPECT_FALSE(unloaded->HasFlag(OF_HIDDEN));
    EXPECT_TRUE(unloaded->IsControllable());
    EXPECT_TRUE(carrier->IsControllable());
    if (model != nullptr) {
      EXPECT_TRUE(model->HasFlag(OF_HIDDEN));
    }
    EXPECT_EQ(netEvents.log, row.events);
    scene->RemoveActor(unloaded);
    scene->RemoveActor(carrier);
  }
}

// An abort while idle or finishing changes nothing; an unload abort puts the model back on its
// place and closes the ramp; the low loader's upload abort opens the ramp before closing it.
TEST_F(Carriers, AbortsInIdleOrFinishChangeNothing) {
  struct Row {
    const char* name;
    int32_t type;
    bool upload;
    int32_t state;
    std::vector<std::string> events;
  } rows[] = {
      {"boat upload idle", VT_TFMB, true, 0, {}},
      {"boat unload finishing", VT_TFMB, false, 7, {}},
      {"loader upload finishing", VT_TRL, true, 7, {}},
      {"loader unload idle", VT_TRL, false, 0, {}},
      {"boat unload running", VT_TFMB, false, 5, {"event 40", "open 3 0", "close 3 0"}},
      {"boat upload running", VT_TFMB, true, 4, {"event 39", "close 3 0"}},
      {"loader upload running", VT_TRL, true, 5, {"event 43", "open 3 2", "close 3 0"}},
      {"loader unload running", VT_TRL, false, 6, {"event 44", "open 3 2", "close 3 0"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EVehicle* carrier = AddCarrier(row.type);
    EVehicleFunctionCarrier* module = CarrierOf(carrier);
    ASSERT_NE(module, nullptr);
    if (module == nullptr) {
      continue;
    }
    module->mLoaded = !row.upload;
    module->mState = row.state;
    module->mTimer = 0.5f;
    carrier->mPosition = {0.0f, 300.0f, kCarrierHalf};
    netEvents.log.clear();
    if (row.upload) {
      module->AbortUpload(nullptr);
    } else {
      module->AbortUnload();
    }
    EXPECT_EQ(netEvents.log, row.events);
    if (row.events.empty()) {
      EXPECT_EQ(module->mState, row.state);
      EXPECT_EQ(module->mTimer, 0.5f);
    } else {
      EXPECT_EQ(module->mState, 0);
      EVehicle* model = module->GetModel();
      if (!row.upload && model != nullptr) {
        EXPECT_FLOAT_EQ(model->mPosition.y, 300.0f);
      }
    }
    scene->RemoveActor(carrier);
  }
}

// A savegame taken in the middle of unloading and read into a new carrier finishes the sequence.
TEST_F(Carriers, ASavegameTakenMidSequenceFinishesAfterLoading) {
  WaitingPoint* stage = AddStage();
  for (int32_t type : {VT_TFMB, VT_TRL}) {
    SCOPED_TRACE(type);
    EVehicle* carrier = AddCarrier(type);
    EVehicleFunctionCarrier* module = CarrierOf(carrier);
    ASSERT_NE(module, nullptr);
    if (module == nullptr) {
      continue;
    }
    ASSERT_TRUE(module->Start(false, nullptr, stage->GetId()));
    for (int update = 0; update < 12; ++update) {
      module->Update();
    }
    ASSERT_NE(module->mState, 0);
    BLNetArchive archive;
    ASSERT_TRUE(module->SerializeTo(archive));
    const int32_t modelId = module->mModelId;
    const int32_t unloadedId = module->mUnloadedId;
    // The reader's carrier comes from a map record: its own model is kept outside the scene.
    auto* loaded = static_cast<EVehicle*>(scene->AddActor(new EVehicle(carrier->mPrototype, 1), false));
    EVehicleFunctionCarrier* restored = CarrierOf(loaded);
    ASSERT_NE(restored, nullptr);
    if (restored == nullptr) {
      continue;
    }
    loaded->SetTransformNoGrid(carrier->mPosition, carrier->mRotation);
    EXPECT_EQ(restored->mModelId, EVehicleFunctionCarrier::kModelOutsideScene);
    // The first carrier leaves without its model and the vehicle it unloads.
    module->mModelId = -1;
    module->mAttachedObjects.clear();
    scene->RemoveActor(carrier);
    BLNetArchive reader(archive.GetStream());
    ASSERT_TRUE(restored->SerializeFrom(reader));
    restored->ResolveLinks();
    EXPECT_EQ(restored->mModelId, modelId);
    EXPECT_EQ(restored->mUnloadedId, unloadedId);
    EXPECT_GT(RunToIdle(*restored), 0);
    EXPECT_FALSE(restored->IsLoaded());
    EVehicle* unloaded = ToVehicle(scene->FindGenericObject(unloadedId));
    ASSERT_NE(unloaded, nullptr);
    if (unloaded != nullptr) {
      EXPECT_TRUE(unloaded->IsControllable());
      scene->RemoveActor(unloaded);
    }
    scene->RemoveActor(loaded);
  }
}

// A record whose state lies outside the sequence is refused and changes nothing.
TEST_F(Carriers, ARecordWithAnUnknownStateIsRefused) {
  EVehicle* carrier = AddCarrier(VT_TRL);
  EVehicleFunctionCarrier* module = CarrierOf(carrier);
  ASSERT_NE(module, nullptr);
  if (module == nullptr) {
    return;
  }
  module->mState = 42;
  BLNetArchive archive;
  ASSERT_TRUE(module->SerializeTo(archive));
  module->mState = 0;
  BLNetArchive reader(archive.GetStream());
  EXPECT_FALSE(module->SerializeFrom(reader));
  EXPECT_EQ(module->mState, 0);
  EXPECT_TRUE(module->IsLoaded());
}

// ---------------------------------------------------------------------------------------------
// Peers

// Events 37 to 44 act only on a carrier of the event's module and, for a start, an existing
// vehicle.
TEST_F(Carriers, PeerEventsNeedTheRightCarrierAndAVehicle) {
  AddStage();
  EVehicle* boatCarrier = AddCarrier(VT_TFMB);
  EVehicle* lowLoader = AddCarrier(VT_TRL, {0.0f, 2000.0f, kCarrierHalf});
  EVehicle* boat = AddVehicle(boatUnit.get(), {100.0f, -100.0f, kCarrierHalf}, kCarrierHalf);
  EVehicleFunctionCarrier* boatModule = CarrierOf(boatCarrier);
  EVehicleFunctionCarrier* loaderModule = CarrierOf(lowLoader);
  ASSERT_NE(boatModule, nullptr);
  ASSERT_NE(loaderModule, nullptr);
  if (boatModule == nullptr || loaderModule == nullptr) {
    return;
  }
  session.hosting = false;
  session.client = true;
  boatModule->mLoaded = false;
  loaderModule->mLoaded = false;
  struct Row {
    const char* name;
    int32_t event;
    int32_t carrier;
    int32_t other;
    bool done;
  } rows[] = {
      {"boat start on a low loader", 37, lowLoader->GetId(), boat->GetId(), false},
      {"low loader start on a boat transporter", 41, boatCarrier->GetId(), boat->GetId(), false},
      {"a carrier that is no vehicle", 37, 123456, boat->GetId(), false},
      {"a boat that does not exist", 37, boatCarrier->GetId(), 123456, false},
      {"an event of another kind", 36, boatCarrier->GetId(), boat->GetId(), false},
      {"abort on the wrong carrier", 43, boatCarrier->GetId(), -1, false},
      {"boat start", 37, boatCarrier->GetId(), boat->GetId(), true},
      {"low loader start", 41, lowLoader->GetId(), boat->GetId(), true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(EVehicleFunctionCarrier::ExecutePeerEvent(row.event, row.carrier, row.other), row.done);
  }
  EXPECT_EQ(boatModule->mState, EVehicleFunctionCarrier::kLoadOpen);
  EXPECT_EQ(loaderModule->mState, EVehicleFunctionCarrier::kLoadOpen);
  EXPECT_TRUE(EVehicleFunctionCarrier::ExecutePeerEvent(39, boatCarrier->GetId(), -1));
  EXPECT_EQ(boatModule->mState, 0);
  EXPECT_TRUE(netEvents.carriers.empty());
}

// The delta sends the carried model's identifier once; the client's carrier takes it up.
TEST_F(Carriers, TheDeltaSendsTheModelOnce) {
  EVehicle* carrier = AddCarrier(VT_TRL);
  EVehicleFunctionCarrier* module = CarrierOf(carrier);
  ASSERT_NE(module, nullptr);
  if (module == nullptr) {
    return;
  }
  EXPECT_EQ(module->WriteDelta(*std::make_unique<BLNetArchive>(), DM_ASK), 2);
  BLNetArchive archive;
  module->WriteDelta(archive, DM_WRITE);
  EXPECT_TRUE(module->mModelSent);
  EXPECT_EQ(module->WriteDelta(archive, DM_ASK), 0);
  BLNetArchive second;
  module->WriteDelta(second, DM_WRITE);
  // The client's carrier has no model of its own yet.
  session.client = true;
  EVehicle* clientCarrier = AddCarrier(VT_TRL, {0.0f, 2000.0f, kCarrierHalf});
  session.client = false;
  EVehicleFunctionCarrier* client = CarrierOf(clientCarrier);
  ASSERT_NE(client, nullptr);
  if (client == nullptr) {
    return;
  }
  EXPECT_EQ(client->GetModel(), nullptr);
  BLNetArchive reader(archive.GetStream());
  ASSERT_TRUE(client->ReadDelta(reader));
  EXPECT_EQ(client->GetModel(), module->GetModel());
  BLNetArchive quiet(second.GetStream());
  ASSERT_TRUE(client->ReadDelta(quiet));
  EXPECT_EQ(client->mModelId, module->mModelId);
  client->mModelId = -1;
  client->mAttachedObjects.clear();
}

// ---------------------------------------------------------------------------------------------
// Wheel loader

TEST_F(Carriers, TheWheelLoadersBucketWreckAndPlaceBeside) {
  EVehicle* loader = AddVehicle(loaderUnit.get(), {0.0f, 0.0f, kCarrierHalf}, kCarrierHalf);
  auto* module = dynamic_cast<EVehicleFunctionRL*>(loader->GetFunction());
  ASSERT_NE(module, nullptr);
  if (module == nullptr) {
    return;
  }
  EXPECT_TRUE(module->mBucketRaised);
  EXPECT_FALSE(module->mBucketMoving);
  EXPECT_FALSE(module->BeginBucketMove(true));
  EXPECT_TRUE(module->BeginBucketMove(false));
  EXPECT_TRUE(module->mBucketMoving);
  module->EndBucketMove(false);
  EXPECT_FALSE(module->mBucketRaised);
  EXPECT_FALSE(module->mBucketMoving);
  // Idle, it is the player's again.
  loader->SetControllable(false, false);
  module->Update();
  EXPECT_TRUE(loader->IsControllable());
  // The wreck takes the persons the dog found with it; the others stay.
  loader->SetTransportCapacity(2, true);
  EPerson* found = AddPerson(nullptr, {100.0f, 0.0f, 0.0f});
  EPerson* other = AddPerson(nullptr, {200.0f, 0.0f, 0.0f});
  found->mSquadFlag = true;
  const int32_t foundId = found->GetId();
  ASSERT_TRUE(loader->AddTransported(found));
  ASSERT_TRUE(loader->AddTransported(other));
  module->OnWrecked();
  EXPECT_EQ(scene->FindGenericObject(foundId), nullptr);
  EXPECT_EQ(loader->FindTransportSeat(other), 1);
  EXPECT_EQ(loader->GetTransportedCount(), 1);
  // The place beside: first with the object's radius, then twice that, clearance 8.
  EVehicle* crate = AddVehicle(boatModel.get(), {500.0f, 500.0f, kCarrierHalf}, 20.0f);
  routeFinder.searches.clear();
  routeFinder.answers = {false, true};
  eng::Vec3 place;
  EXPECT_TRUE(module->FindPlaceBeside(*crate, place));
  ASSERT_EQ(routeFinder.searches.size(), 2u);
  EXPECT_EQ(routeFinder.searches[0].radius, crate->GetRadius());
  EXPECT_EQ(routeFinder.searches[1].radius, 2.0f * crate->GetRadius());
  EXPECT_EQ(routeFinder.searches[0].margin, 8.0f);
  EXPECT_FLOAT_EQ(routeFinder.searches[0].point.y, crate->GetRadius() + loader->GetRadius() + 50.0f);
  routeFinder.answers = {false, false};
  EXPECT_FALSE(module->FindPlaceBeside(*crate, place));
  // The stored flag travels in the record.
  module->mStoredFlag = true;
  BLNetArchive archive;
  ASSERT_TRUE(module->SerializeTo(archive));
  module->mStoredFlag = false;
  BLNetArchive reader(archive.GetStream());
  ASSERT_TRUE(module->SerializeFrom(reader));
  EXPECT_TRUE(module->mStoredFlag);
}

}  // namespace
