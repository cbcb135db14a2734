// The decontamination vehicle (type 5), the evacuation transport (type 400) and the hose-connector
// tanker (type 200) over the vehicle tests' world (suites Decontamination, TransEvac and
// HoseTanker): the decontamination run with its clock, rest test, bar, sound, savegame and delta;
// the transport's ordered units, slots, rescue dog, wreck and record; the tanker's connectors,
// their questions, the vehicle's hose questions, approach point, hose removal and delta.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "baselib/archive.h"
#include "game/actions/action.h"
#include "game/actions/action_list.h"
#include "game/actions/small_actions.h"
#include "game/actions/boarding_actions.h"
#include "baselib/blstring.h"
#include "engine/math.h"
#include "game/actions/find_path.h"
#include "game/actions/move_action.h"
#include "game/actions/visibility_actions.h"
#include "game/actions/unloading_actions.h"
#include "game/actors/firehose.h"
#include "game/actors/screen_mask.h"
#include "game/objects/object.h"
#include "game/objects/object_sounds.h"
#include "game/objects/prototype_child.h"
#include "game/objects/prototype_manager.h"
#include "game/objects/selection_highlight.h"
#include "game/vehicles/function_dekon.h"
#include "game/vehicles/function_gtf.h"
#include "game/vehicles/function_transevac.h"
#include "game/vehicles/vehicle_sounds.h"
#include "net/bitstream.h"
#include "net/netarchive.h"
#include "tests/vehicles/vehicle_world.h"

namespace {

using vehicleworld::MakeVehiclePrototype;
using vehicleworld::VehicleTraits;

std::string ServiceVehiclesNarrow(const char16_t* url) {
  std::string narrow;
  for (const char16_t* c = url; c != nullptr && *c != 0; ++c) narrow += static_cast<char>(*c);
  return narrow;
}

// Hands out handles, records what plays and stops; a handle is audible until stopped.
class ServiceVehiclesSounds : public VehicleSounds {
 public:
  int PlayShared(const char16_t* url, const eng::Vec3& position) override {
    (void)position;
    played.push_back({ServiceVehiclesNarrow(url), next, false});
    return next++;
  }
  int PlaySharedLoop(const char16_t* url, const eng::Vec3& position) override {
    (void)position;
    if (off) return 0;
    played.push_back({ServiceVehiclesNarrow(url), next, true});
    return next++;
  }
  bool IsAudible(int handle) const override {
    return handle != 0 && std::find(stopped.begin(), stopped.end(), handle) == stopped.end() &&
           std::any_of(played.begin(), played.end(), [&](const Played& p) { return p.handle == handle; });
  }
  void Stop(int handle) override { stopped.push_back(handle); }
  struct Played {
    std::string url;
    int handle;
    bool loop;
  };
  int next = 31;
  bool off = false;
  std::vector<Played> played;
  std::vector<int> stopped;
};

// The vehicles' sound lists ask the same sounds: what they stop is no longer heard. Installed
// for the adapter's lifetime.
class AttachedSounds : public ObjectSounds {
 public:
  explicit AttachedSounds(ServiceVehiclesSounds& sounds) : sounds_(sounds) { SetObjectSounds(this); }
  ~AttachedSounds() override { SetObjectSounds(nullptr); }
  AttachedSounds(const AttachedSounds&) = delete;
  AttachedSounds& operator=(const AttachedSounds&) = delete;
  bool IsPlaying(uint32_t handle) const override { return sounds_.IsAudible(static_cast<int>(handle)); }
  void SetPosition(uint32_t handle, const eng::Vec3& position) override {
    (void)handle;
    (void)position;
  }
  void Stop(uint32_t handle) override { sounds_.Stop(static_cast<int>(handle)); }

 private:
  ServiceVehiclesSounds& sounds_;
};

// A screen of 800 × 600 pixels; the highlight view's projection puts every point at (400, 300).
class View : public HighlightView {
 public:
  void GetScreenSize(int& width, int& height) const override {
    width = 800;
    height = 600;
  }
  bool ProjectToScreen(const eng::Vec3& world, float& x, float& y) const override {
    projected.push_back(world);
    x = 400.0f;
    y = 300.0f;
    return onScreen;
  }
  bool onScreen = true;
  mutable std::vector<eng::Vec3> projected;
};

// The main camera at the origin looking along +x (left +y, up +z), 90 × 60 degrees.
class Application : public SceneApplication {
 public:
  bool GetMainView(SceneMainView& view) const override {
    view.position = {0.0f, 0.0f, 0.0f};
    view.rotation = eng::Mat3::Identity();
    view.fovX = 90.0f;
    view.fovY = 60.0f;
    return true;
  }
};

class Freeplay : public SceneFreeplay {
 public:
  bool IsRunning() const override { return running; }
  int32_t GetCurrentEventId() const override { return eventId; }
  bool running = false;
  int32_t eventId = -1;
};

// The transport order window's orders, answered for whatever slot is asked.
class ServiceVehiclesHud : public SceneHud {
 public:
  bool HasTransportOrderWindow() const override { return window; }
  bool GetTransportVehicleOrder(int slot, TransportVehicleOrder& order) const override {
    askedVehicleSlots.push_back(slot);
    if (slot < 0 || slot >= static_cast<int>(vehicles.size())) return false;
    order = vehicles[static_cast<size_t>(slot)];
    return true;
  }
  bool GetTransportPersonOrder(int slot, TransportPersonOrder& order) const override {
    askedPersonSlots.push_back(slot);
    if (slot < 0 || slot >= static_cast<int>(persons.size())) return false;
    order = persons[static_cast<size_t>(slot)];
    return true;
  }
  void ClearTransportOrders() override {
    vehicles.clear();
    persons.clear();
    ++clears;
  }
  bool window = true;
  std::vector<TransportVehicleOrder> vehicles;
  std::vector<TransportPersonOrder> persons;
  mutable std::vector<int> askedVehicleSlots;
  mutable std::vector<int> askedPersonSlots;
  int clears = 0;
};

class ServiceMission : public vehicleworld::Mission {
 public:
  void OnVehicleArrived(EGenericObject* vehicle) override { arrivedVehicles.push_back(vehicle->GetId()); }
  void OnPersonArrived(EPerson* person) override { arrivedPersons.push_back(person->GetId()); }
  std::vector<int32_t> arrivedVehicles;
  std::vector<int32_t> arrivedPersons;
};

class ServiceSession : public vehicleworld::Session {
 public:
  void AddPlayerScore(int player, int scoreKind) override { scores.emplace_back(player, scoreKind); }
  std::vector<std::pair<int, int>> scores;
};

// Prototypes by file name.
class ServiceVehiclesLookup : public PrototypeLookup {
 public:
  Prototype* GetPrototype(const BLWString& fileName) override {
    auto found = byName.find(fileName.ToNarrow().GetText());
    return found == byName.end() ? nullptr : found->second;
  }
  std::map<std::string, Prototype*> byName;
};

class ServiceWorld : public vehicleworld::World {
 protected:
  void SetUp() override {
    vehicleworld::World::SetUp();
    EObject::RegisterClass();
    SetVehicleSounds(&sounds);
    SetSceneHud(&hud);
    SetSceneApplication(&application);
    SetHighlightView(&view);
    SetSceneFreeplay(&freeplay);
    SetPrototypeLookup(&lookup);
    SetSceneGameSession(&session);
    session.mission = &mission;
    hud.window = false;
  }
  void TearDown() override {
    vehicleworld::World::TearDown();
    SetPrototypeLookup(nullptr);
    SetSceneFreeplay(nullptr);
    SetHighlightView(nullptr);
    SetSceneApplication(nullptr);
    SetSceneHud(nullptr);
    SetVehicleSounds(nullptr);
  }

  VehiclePrototype* VehicleProto(int32_t type, int32_t transports = 0, const char16_t* name = u"testcar") {
    vehiclePrototypes.push_back(MakeVehiclePrototype(VehicleTraits().TaskType(type).Transports(transports).Name(name)));
    return vehiclePrototypes.back().get();
  }
  PersonPrototype* PersonProto(std::vector<const char*> commands = {}) {
    personworld::PrototypeTraits traits;
    traits.role = 2;
    traits.commands = std::move(commands);
    personPrototypes.push_back(personworld::MakePrototype(traits));
    return personPrototypes.back().get();
  }
  // A plain object prototype for parts and connectors.
  Prototype* ObjectProto(const char16_t* fileName) {
    objectPrototypes.emplace_back(CreatePrototypeObject(0, BLWString(u"Objects"), BLWString(fileName), BLWString(fileName)));
    return objectPrototypes.back().get();
  }
  // A child entry of the prototype.
  static PrototypeChild* AddChild(Prototype& owner, const char16_t* name, Prototype* prototype,
                                  const eng::Vec4& position, const eng::Mat3& rotation = eng::Mat3::Identity()) {
    auto* child = new PrototypeChild();
    child->mName = BLWString(name);
    child->mPrototype = prototype;
    child->mPosition = position;
    child->mRotation = rotation;
    owner.mChildren.push_back(child);
    return child;
  }
  template <class Module>
  static Module* ModuleOf(EVehicle* vehicle) {
    return vehicle != nullptr ? dynamic_cast<Module*>(vehicle->GetFunction()) : nullptr;
  }
  static NetBitStream Store(EVehicleFunction& module) {
    BLNetArchive out;
    EXPECT_TRUE(module.SerializeTo(out));
    return out.GetStream();
  }
  static bool Load(EVehicleFunction& module, const NetBitStream& stream) {
    BLNetArchive in(stream);
    return module.SerializeFrom(in) && !in.HasFailed();
  }
  void Ticks(int count) {
    for (int i = 0; i < count; ++i) Tick();
  }

  ServiceVehiclesSounds sounds;
  ServiceVehiclesHud hud;
  Application application;
  View view;
  Freeplay freeplay;
  ServiceVehiclesLookup lookup;
  ServiceSession session;
  ServiceMission mission;
  std::vector<std::unique_ptr<VehiclePrototype>> vehiclePrototypes;
  std::vector<std::unique_ptr<PersonPrototype>> personPrototypes;
  std::vector<std::unique_ptr<Prototype>> objectPrototypes;
};

// ------------------------------------------------------------------------------------------
// Decontamination vehicle
// ------------------------------------------------------------------------------------------

class Decontamination : public ServiceWorld {
 protected:
  // The vehicle 1000 units ahead of the camera, at rest and out of physics.
  EVehicleFunctionDeKon* Vehicle() {
    dekon = AddVehicle(VehicleProto(VT_DEKON, 4), {1000.0f, 0.0f, 0.0f}, 50.0f);
    dekon->mPhysicsMode = false;
    dekon->mPhysicsResting = true;
    auto* module = ModuleOf<EVehicleFunctionDeKon>(dekon);
    EXPECT_NE(module, nullptr);
    return module;
  }
  // A contaminated person sits in a transport seat and the run (re)starts.
  EPerson* Enter(EVehicleFunctionDeKon& module) {
    EPerson* person = AddPerson(PersonProto());
    for (bool& kind : person->mContaminated) kind = true;
    EXPECT_TRUE(dekon->AddTransported(person));
    module.StartDecontamination();
    return person;
  }
  static bool Leaving(const EPerson& person) { return person.HasAction(EActionLeaveCar::kClassName); }

  EVehicle* dekon = nullptr;
};

TEST_F(Decontamination, ANewModuleStartsWithTheClockAtZero) {
  EVehicleFunctionDeKon loose(nullptr, VT_DEKON);
  EXPECT_EQ(loose.mDeconTime, 0.0f);
  EXPECT_FALSE(loose.mDeconActive);
  EXPECT_EQ(loose.mDeconSound, 0);
  // Its record carries the zero, not whatever the memory held.
  EVehicleFunctionDeKon copy(nullptr, VT_DEKON);
  copy.mDeconTime = 7.0f;
  ASSERT_TRUE(Load(copy, Store(loose)));
  EXPECT_EQ(copy.mDeconTime, 0.0f);
}

// The run needs more than ten seconds and a vehicle at rest out of physics; until then it stays
// busy, uncontrollable, with a full bar.
TEST_F(Decontamination, TheRunEndsOnlyAfterTenSecondsAtRest) {
  struct Row {
    const char* name;
    bool physics;
    bool resting;
  };
  for (const Row& row : {Row{"at rest", false, true}, Row{"under physics", true, true}, Row{"moving", false, false}}) {
    SCOPED_TRACE(row.name);
    EVehicleFunctionDeKon* module = Vehicle();
    ASSERT_NE(module, nullptr);
    if (module == nullptr) {
      continue;
    }
    EPerson* person = Enter(*module);
    EXPECT_FALSE(dekon->mControllable);
    ASSERT_FALSE(sounds.played.empty());
    EXPECT_EQ(sounds.played.back().url, "mod:Audio/FX/Vehicles/decontaminate.wav");
    EXPECT_TRUE(sounds.played.back().loop);
    EXPECT_EQ(module->mDeconSound, sounds.played.back().handle);
    // Just under ten seconds.
    for (int i = 0; i < 199; ++i) module->Update();
    EXPECT_TRUE(module->mDeconActive);
    EXPECT_FALSE(Leaving(*person));
    dekon->mPhysicsMode = row.physics;
    dekon->mPhysicsResting = row.resting;
    for (int i = 0; i < 40; ++i) module->Update();
    const bool ends = !row.physics && row.resting;
    EXPECT_EQ(module->mDeconActive, !ends);
    EXPECT_EQ(Leaving(*person), ends);
    EXPECT_EQ(person->IsContaminated(), !ends);
    EXPECT_EQ(dekon->mControllable, ends);
    if (ends) {
      EXPECT_EQ(module->mDeconSound, 0);
      ASSERT_FALSE(sounds.stopped.empty());
      EXPECT_EQ(sounds.stopped.back(), sounds.played.back().handle);
      EXPECT_EQ(module->GetBarMask(), nullptr);
      EXPECT_EQ(module->GetFrameMask(), nullptr);
    } else {
      // The bar stays full (the share is capped at 1).
      EXPECT_FLOAT_EQ(module->GetProgress(), 1.0f);
      EScreenMask* bar = module->GetBarMask();
      ASSERT_NE(bar, nullptr);
      if (bar != nullptr) {
        EXPECT_EQ(bar->GetWidth(), 40);
      }
    }
    scene->RemoveActor(person);
    scene->RemoveActor(dekon);
  }
}

// A second person within the run restarts the clock; both leave together, the sound plays once.
TEST_F(Decontamination, TwoPersonsEnteringWithinTheRunLeaveTogether) {
  EVehicleFunctionDeKon* module = Vehicle();
  ASSERT_NE(module, nullptr);
  if (module == nullptr) {
    return;
  }
  EPerson* first = Enter(*module);
  for (int i = 0; i < 120; ++i) module->Update();  // 6 s
  EPerson* second = Enter(*module);
  EXPECT_FLOAT_EQ(module->mDeconTime, 0.0f);
  EXPECT_EQ(sounds.played.size(), 1u);
  for (int i = 0; i < 180; ++i) module->Update();  // 9 s more: 15 s after the first
  EXPECT_FALSE(Leaving(*first));
  EXPECT_FALSE(Leaving(*second));
  for (int i = 0; i < 30; ++i) module->Update();
  EXPECT_TRUE(Leaving(*first));
  EXPECT_TRUE(Leaving(*second));
  EXPECT_FALSE(first->IsContaminated());
  EXPECT_FALSE(second->IsContaminated());
}

// The sound is started only when none is heard and the sound output is on.
TEST_F(Decontamination, TheSoundStartsUnlessHeardOrSwitchedOff) {
  EVehicleFunctionDeKon* module = Vehicle();
  ASSERT_NE(module, nullptr);
  if (module == nullptr) {
    return;
  }
  sounds.off = true;
  module->StartDecontamination();
  EXPECT_EQ(module->mDeconSound, 0);
  EXPECT_TRUE(sounds.played.empty());
  sounds.off = false;
  module->mDeconSound = 99;  // a handle nobody hears any more
  module->StartDecontamination();
  ASSERT_EQ(sounds.played.size(), 1u);
  EXPECT_EQ(module->mDeconSound, sounds.played[0].handle);
}

// A save with persons inside and no run lets them out on the next tick; a saved sound handle is
// never reused: the sound starts anew.
TEST_F(Decontamination, ALoadedSaveWithOccupantsAndNoRunLetsThemOutAtOnce) {
  EVehicleFunctionDeKon* module = Vehicle();
  ASSERT_NE(module, nullptr);
  if (module == nullptr) {
    return;
  }
  EPerson* person = AddPerson(PersonProto());
  ASSERT_TRUE(dekon->AddTransported(person));
  EVehicleFunctionDeKon saved(nullptr, VT_DEKON);
  saved.mDeconTime = 3.0f;
  saved.mDeconActive = false;
  saved.mDeconSound = 0;
  ASSERT_TRUE(Load(*module, Store(saved)));
  module->Update();
  EXPECT_TRUE(Leaving(*person));

  saved.mDeconActive = true;
  saved.mDeconSound = 12345;
  ASSERT_TRUE(Load(*module, Store(saved)));
  ASSERT_EQ(sounds.played.size(), 1u);
  EXPECT_EQ(module->mDeconSound, sounds.played[0].handle);
  EXPECT_NE(module->mDeconSound, 12345);
  EXPECT_FLOAT_EQ(module->mDeconTime, 3.0f);
}

// The loop ends with its vehicle, or with the run when that ends first.
TEST_F(Decontamination, RemovingTheVehicleStopsTheLoop) {
  AttachedSounds attached(sounds);
  for (const bool runEnds : {false, true}) {
    SCOPED_TRACE(runEnds ? "run over first" : "during the run");
    sounds.stopped.clear();
    EVehicleFunctionDeKon* module = Vehicle();
    ASSERT_NE(module, nullptr);
    if (module == nullptr) return;
    Enter(*module);
    const int handle = module->mDeconSound;
    ASSERT_GT(handle, 0);
    if (runEnds) {
      for (int i = 0; i < 240; ++i) module->Update();
      ASSERT_EQ(module->mDeconSound, 0);
    }
    scene->RemoveActor(dekon);
    EXPECT_FALSE(sounds.IsAudible(handle));
    EXPECT_EQ(sounds.stopped, std::vector<int>{handle});
  }
}

// The record says whether the loop plays, never with its handle; reading it into a module with
// a loop of its own ends that loop before the new one starts.
TEST_F(Decontamination, TheRecordHoldsNoSoundHandle) {
  AttachedSounds attached(sounds);
  std::vector<std::vector<uint8_t>> records;
  for (const int32_t handle : {1, 31, 12345}) {
    EVehicleFunctionDeKon saved(nullptr, VT_DEKON);
    saved.mDeconActive = true;
    saved.mDeconSound = handle;
    NetBitStream stream = Store(saved);
    std::vector<uint8_t> bytes((stream.GetBitLength() + 7) / 8);
    stream.SetReadPosition(0);
    if (!bytes.empty()) stream.ReadBits(bytes.data(), stream.GetBitLength());
    records.push_back(bytes);
  }
  EXPECT_EQ(records[1], records[0]);
  EXPECT_EQ(records[2], records[0]);

  EVehicleFunctionDeKon* module = Vehicle();
  ASSERT_NE(module, nullptr);
  if (module == nullptr) return;
  Enter(*module);
  const int first = module->mDeconSound;
  EVehicleFunctionDeKon saved(nullptr, VT_DEKON);
  saved.mDeconActive = true;
  saved.mDeconSound = first;
  ASSERT_TRUE(Load(*module, Store(saved)));
  const int second = module->mDeconSound;
  EXPECT_NE(second, first);
  EXPECT_EQ(sounds.stopped, std::vector<int>{first});
  // Only the new loop goes with the vehicle.
  scene->RemoveActor(dekon);
  EXPECT_EQ(sounds.stopped, (std::vector<int>{first, second}));
}

// A person who is leaving already is skipped: not cleaned, no second leave action; the others
// are cleaned, sent out, their freeplay event forgotten, and a host counts the decontamination.
TEST_F(Decontamination, APersonWithAQueuedLeaveActionIsSkipped) {
  EVehicleFunctionDeKon* module = Vehicle();
  ASSERT_NE(module, nullptr);
  if (module == nullptr) {
    return;
  }
  freeplay.running = true;
  freeplay.eventId = 17;
  session.multiplayer = true;
  session.host = true;
  dekon->SetPlayer(2);
  EPerson* leaving = Enter(*module);
  ASSERT_NE(leaving->PushAction<EActionLeaveCar>(APM_APPEND, static_cast<EGenericObject*>(dekon), int32_t{-1},
                                                 int32_t{-1}),
            nullptr);
  EPerson* other = Enter(*module);
  other->mEventType = 17;
  module->FinishDecontamination();
  EXPECT_TRUE(leaving->IsContaminated());
  EXPECT_EQ(leaving->GetActionList().GetCount(), 1);
  EXPECT_FALSE(other->IsContaminated());
  EXPECT_TRUE(Leaving(*other));
  EXPECT_EQ(other->mEventType, -1);
  ASSERT_EQ(session.scores.size(), 1u);
  EXPECT_EQ(session.scores[0], std::make_pair(2, static_cast<int>(SceneGameSession::ECS_DECON)));
}

// The tick's bar comes from the camera's own projection: the anchor straight ahead lies at the
// screen's centre; the client's bar from the main view's projection.
TEST_F(Decontamination, TheBarHasTheFrameAndFillOfTheRun) {
  EVehicleFunctionDeKon* module = Vehicle();
  ASSERT_NE(module, nullptr);
  if (module == nullptr) {
    return;
  }
  // The box is 100 high around z 0: the anchor lies 0.6 × 100 above the centre, at z 60.
  Enter(*module);
  for (int i = 0; i < 100; ++i) module->Update();  // 5 s: half full
  EScreenMask* frame = module->GetFrameMask();
  EScreenMask* bar = module->GetBarMask();
  ASSERT_NE(frame, nullptr);
  ASSERT_NE(bar, nullptr);
  if (frame == nullptr || bar == nullptr) {
    return;
  }
  // The anchor 60 above the camera's axis, 1000 ahead: y = 300 - 300 × (0.06 / tan 30°).
  const int expectedY = static_cast<int>(300.0f - 300.0f * (60.0f / 1000.0f) / std::tan(30.0f * 3.14159265f / 180.0f));
  EXPECT_TRUE(frame->IsShown());
  EXPECT_EQ(frame->GetX(), 400 - 21);
  EXPECT_EQ(frame->GetY(), expectedY - 5);
  EXPECT_EQ(frame->GetWidth(), 42);
  EXPECT_EQ(frame->GetHeight(), 10);
  EXPECT_EQ(frame->GetColor(), (eng::Color{130, 130, 235, 255}));
  EXPECT_EQ(bar->GetX(), 400 - 20);
  EXPECT_NEAR(bar->GetWidth(), 20, 1);
  EXPECT_EQ(bar->GetHeight(), 8);
  EXPECT_EQ(bar->GetColor(), (eng::Color{0, 0, 220, 255}));
  // Behind the camera both hide.
  dekon->mPosition = {-1000.0f, 0.0f, 0.0f};
  dekon->SetBounds({-1000.0f, 0.0f, 0.0f, 1.0f}, 50.0f, 50.0f, 0.0f);
  dekon->SetBox({-1050.0f, -50.0f, -50.0f}, {-950.0f, 50.0f, 50.0f});
  module->Update();
  EXPECT_FALSE(frame->IsShown());
  EXPECT_FALSE(bar->IsShown());
  // The client's form: at the projected point (400, 300).
  module->UpdateOnClient();
  EXPECT_TRUE(frame->IsShown());
  EXPECT_EQ(frame->GetY(), 300 - 5);
  ASSERT_FALSE(view.projected.empty());
  EXPECT_FLOAT_EQ(view.projected.back().z, 60.0f);
  // No run: the client's masks go.
  module->mDeconActive = false;
  module->UpdateOnClient();
  EXPECT_EQ(module->GetFrameMask(), nullptr);
  EXPECT_EQ(module->GetBarMask(), nullptr);
}

// The run flag goes out at once, the time beyond half a second; the client follows and its
// vehicle's controllability is the run's negation.
TEST_F(Decontamination, TheDeltaCarriesTheRunAndItsTime) {
  EVehicleFunctionDeKon* module = Vehicle();
  ASSERT_NE(module, nullptr);
  if (module == nullptr) {
    return;
  }
  EVehicle shadowVehicle;
  shadowVehicle.SetFunctionType(VT_DEKON);
  dekon->mNetShadow = &shadowVehicle;
  BLNetArchive ask;
  EXPECT_EQ(module->WriteDelta(ask, DM_ASK), 0);
  struct Row {
    float time;
    bool active;
    int rating;
  };
  for (const Row& row : {Row{0.4f, false, 0}, Row{0.6f, false, 1}, Row{0.0f, true, 2}}) {
    module->mDeconTime = row.time;
    module->mDeconActive = row.active;
    EXPECT_EQ(module->WriteDelta(ask, DM_ASK), row.rating) << row.time;
  }
  BLNetArchive out;
  EXPECT_EQ(module->WriteDelta(out, DM_WRITE), 1);
  EXPECT_EQ(module->WriteDelta(ask, DM_ASK), 0);
  EVehicle* client = AddVehicle(VehicleProto(VT_DEKON), {0.0f, 500.0f, 0.0f});
  auto* copy = ModuleOf<EVehicleFunctionDeKon>(client);
  ASSERT_NE(copy, nullptr);
  if (copy != nullptr) {
    client->SetControllable(true, false);
    BLNetArchive in(out.GetStream());
    ASSERT_TRUE(copy->ReadDelta(in));
    EXPECT_TRUE(copy->mDeconActive);
    EXPECT_FALSE(client->mControllable);
  }
  dekon->mNetShadow = nullptr;
}

// ------------------------------------------------------------------------------------------
// Evacuation transport
// ------------------------------------------------------------------------------------------

class TransEvac : public ServiceWorld {
 protected:
  void SetUp() override {
    ServiceWorld::SetUp();
    Register(u"mod:Prototypes/Vehicles/rtw.zqp", VehicleProto(24, 0, u"rtw"));
    Register(u"mod:Prototypes/Vehicles/nef.zqp", VehicleProto(21, 0, u"nef"));
    Register(u"mod:Prototypes/Persons/medic.zqp", PersonProto());
    Register(u"mod:Prototypes/Persons/doctor.zqp", PersonProto({"Heal"}));
    Register(u"mod:Prototypes/Persons/handler.zqp", PersonProto({"SendDog"}));
    Register(EVehicle::kRescueDogPrototype, PersonProto());
  }
  void Register(const char16_t* name, Prototype* prototype) { lookup.byName[ServiceVehiclesNarrow(name)] = prototype; }
  // A transport with the turbine and the dummy door, installed.
  EVehicleFunctionTransEvac* Transport() {
    VehiclePrototype* prototype = VehicleProto(VT_TRANS_EVAC, 0, u"transevac");
    AddChild(*prototype, u"Turbine", ObjectProto(u"turbine.zqp"), {10.0f, 0.0f, 200.0f, 1.0f});
    AddChild(*prototype, u"DummyDoor", ObjectProto(u"dummydoor.zqp"), {});
    transport = AddVehicle(prototype, {500.0f, 0.0f, 0.0f});
    auto* module = ModuleOf<EVehicleFunctionTransEvac>(transport);
    EXPECT_NE(module, nullptr);
    return module;
  }
  static SceneHud::TransportVehicleOrder VehicleOrder(const char16_t* prototype, const char16_t* alternative = u"") {
    SceneHud::TransportVehicleOrder order;
    order.prototype = BLWString(prototype);
    order.alternative = BLWString(alternative);
    order.passengers = 3;
    order.transports = 1;
    order.speed = 180.0f;
    return order;
  }
  static SceneHud::TransportPersonOrder PersonOrder(const char16_t* prototype, bool known = true) {
    SceneHud::TransportPersonOrder order;
    order.prototype = BLWString(prototype);
    order.known = known;
    return order;
  }

  EVehicle* transport = nullptr;
};

// Nine vehicle orders load eight, thirteen person orders twelve: the window is read only up to
// its slot counts. Each unit is hidden in its slot, loses "GoHome", gets its capacities and
// speed, and the mission hears of it; the orders are emptied and the arrival sound plays once.
TEST_F(TransEvac, OrdersLoadOnlyTheWindowSlots) {
  hud.window = true;
  for (int i = 0; i < 9; ++i) hud.vehicles.push_back(VehicleOrder(u"mod:Prototypes/Vehicles/rtw.zqp"));
  for (int i = 0; i < 13; ++i) hud.persons.push_back(PersonOrder(u"mod:Prototypes/Persons/medic.zqp"));
  EVehicleFunctionTransEvac* module = Transport();
  ASSERT_NE(module, nullptr);
  if (module == nullptr) {
    return;
  }
  EXPECT_EQ(module->CountVehicles(), 8);
  EXPECT_EQ(module->CountPersons(), 12);
  EXPECT_LE(*std::max_element(hud.askedVehicleSlots.begin(), hud.askedVehicleSlots.end()), 7);
  EXPECT_LE(*std::max_element(hud.askedPersonSlots.begin(), hud.askedPersonSlots.end()), 11);
  EXPECT_EQ(scene->mVehicles.GetCount(), 9);  // the transport and eight
  EXPECT_EQ(scene->mPersons.GetCount(), 12);
  EXPECT_EQ(mission.arrivedVehicles.size(), 8u);
  EXPECT_EQ(mission.arrivedPersons.size(), 12u);
  EXPECT_GE(hud.clears, 1);
  EXPECT_TRUE(hud.vehicles.empty());
  EVehicle* carried = module->GetVehicle(0);
  ASSERT_NE(carried, nullptr);
  if (carried != nullptr) {
    EXPECT_TRUE(carried->IsHidden());
    EXPECT_EQ(carried->mPassengerCapacity, 3);
    EXPECT_EQ(carried->mTransportCapacity, 1);
    EXPECT_FLOAT_EQ(carried->mSpeed, 20.0f);
  }
  EPerson* person = module->GetPerson(11);
  ASSERT_NE(person, nullptr);
  if (person != nullptr) {
    EXPECT_TRUE(person->IsHidden());
  }
  EXPECT_EQ(module->GetVehicle(8), nullptr);
  EXPECT_EQ(module->GetPerson(12), nullptr);
  // The arrival sound plays once per loading, at the turbine.
  module->Update();
  module->Update();
  ASSERT_EQ(sounds.played.size(), 1u);
  EXPECT_EQ(sounds.played[0].url, "mod:Audio/FX/vehicles/TransEvac03.wav");
  module->LoadOrderedUnits();
  module->Update();
  EXPECT_EQ(sounds.played.size(), 2u);
}

// An alternative is taken by the draw's lowest bit, an empty one never; an unknown unit gets
// upgrade level 0 with a line; equipment follows the first ability.
TEST_F(TransEvac, AlternativesUpgradeLevelsAndEquipment) {
  hud.window = true;
  for (int i = 0; i < 7; ++i)
    hud.vehicles.push_back(VehicleOrder(u"mod:Prototypes/Vehicles/rtw.zqp", u"mod:Prototypes/Vehicles/nef.zqp"));
  hud.persons.push_back(PersonOrder(u"mod:Prototypes/Persons/doctor.zqp", false));
  hud.vehicles.push_back(VehicleOrder(u"mod:Prototypes/Vehicles/nef.zqp"));
  EVehicleFunctionTransEvac* module = Transport();
  ASSERT_NE(module, nullptr);
  if (module == nullptr) {
    return;
  }
  // Of the first seven orders some take the alternative and some not; the eighth has none.
  std::set<int> types;
  for (int i = 0; i < 7; ++i) {
    EVehicle* vehicle = module->GetVehicle(i);
    ASSERT_NE(vehicle, nullptr);
    if (vehicle != nullptr) {
      types.insert(vehicle->GetFunctionType());
    }
  }
  EXPECT_EQ(types, (std::set<int>{21, 24}));
  EVehicle* last = module->GetVehicle(7);
  ASSERT_NE(last, nullptr);
  if (last != nullptr) {
    EXPECT_EQ(last->GetFunctionType(), 21);
  }
  EPerson* doctor = module->GetPerson(0);
  ASSERT_NE(doctor, nullptr);
  if (doctor != nullptr) {
    EXPECT_EQ(doctor->mUpgradeLevel, 0);
    EXPECT_EQ(doctor->GetEquipment(), EVehicle::CrewEquipmentOf(*doctor));
  }
  EXPECT_TRUE(console.Printed("?Unknown Prototype mod:Prototypes/Persons/doctor.zqp, using Upgradelevel 0"));
}

// A handler's dog is made even when every person slot is taken: hidden, linked to the handler
// and its companion, in no slot; the handler itself stays visible in the scene.
TEST_F(TransEvac, AHandlersDogIsCreatedHiddenEvenWithFullSlots) {
  EVehicleFunctionTransEvac* module = Transport();
  ASSERT_NE(module, nullptr);
  if (module == nullptr) {
    return;
  }
  for (int i = 0; i < EVehicleFunctionTransEvac::kPersonSlots; ++i)
    ASSERT_TRUE(module->AddPerson(AddPerson(PersonProto(), {0.0f, 100.0f * static_cast<float>(i), 0.0f})));
  EXPECT_FALSE(module->AddPerson(AddPerson(PersonProto())));
  hud.window = true;
  hud.persons.push_back(PersonOrder(u"mod:Prototypes/Persons/handler.zqp"));
  module->LoadOrderedUnits();
  ASSERT_EQ(mission.arrivedPersons.size(), 1u);
  EPerson* handler = ToPerson(scene->FindPerson(mission.arrivedPersons[0]));
  ASSERT_NE(handler, nullptr);
  if (handler == nullptr) {
    return;
  }
  EXPECT_FALSE(handler->IsHidden());
  EPerson* dog = ToPerson(scene->FindPerson(handler->mCompanionID));
  ASSERT_NE(dog, nullptr);
  if (dog != nullptr) {
    EXPECT_TRUE(dog->IsHidden());
    EXPECT_TRUE(dog->mLinked);
    EXPECT_EQ(dog->mLinkedPersonId, handler->GetId());
  }
  EXPECT_EQ(module->CountPersons(), EVehicleFunctionTransEvac::kPersonSlots);
}

// A wreck deletes its cargo and counts it: three persons raise "Squad deaths" and "Person
// deaths" by three, two vehicles "Burnt Vehicles" by two; the slots and the turbine go.
TEST_F(TransEvac, AWreckedTransportCountsItsCargoDead) {
  EVehicleFunctionTransEvac* module = Transport();
  ASSERT_NE(module, nullptr);
  if (module == nullptr) {
    return;
  }
  std::vector<EGenericObject*> cargo;
  for (int i = 0; i < 3; ++i) {
    EPerson* person = AddPerson(PersonProto(), {0.0f, 100.0f * static_cast<float>(i), 0.0f});
    ASSERT_TRUE(module->AddPerson(person));
    cargo.push_back(person);
  }
  for (int i = 0; i < 2; ++i) {
    EVehicle* vehicle = AddVehicle(VehicleProto(24), {2000.0f, 500.0f * static_cast<float>(i), 0.0f});
    ASSERT_TRUE(module->AddVehicle(vehicle));
    cargo.push_back(vehicle);
  }
  ASSERT_NE(module->GetTurbine(), nullptr);
  module->OnWrecked();
  EXPECT_EQ(mission.Counter("Squad deaths"), 3);
  EXPECT_EQ(mission.Counter("Person deaths"), 3);
  EXPECT_EQ(mission.Counter("Burnt Vehicles"), 2);
  for (EGenericObject* unit : cargo) EXPECT_TRUE(unit->HasAction(EActionDeleteOwner::kClassName));
  EXPECT_EQ(module->CountPersons(), 0);
  EXPECT_EQ(module->CountVehicles(), 0);
  EXPECT_EQ(module->GetTurbine(), nullptr);
  EXPECT_TRUE(module->mAttachedObjects.empty());
}

// Slots hold identifiers: a unit that left the scene is no longer answered, and the record's
// reader leaves the slot of an identifier that names no unit empty.
TEST_F(TransEvac, SlotsForgetUnitsThatLeftTheScene) {
  EVehicleFunctionTransEvac* module = Transport();
  ASSERT_NE(module, nullptr);
  if (module == nullptr) {
    return;
  }
  EPerson* stays = AddPerson(PersonProto());
  EPerson* goes = AddPerson(PersonProto(), {300.0f, 0.0f, 0.0f});
  EVehicle* vehicle = AddVehicle(VehicleProto(24), {2000.0f, 0.0f, 0.0f});
  ASSERT_TRUE(module->AddPerson(stays));
  ASSERT_TRUE(module->AddPerson(goes));
  ASSERT_TRUE(module->AddVehicle(vehicle));
  EXPECT_FALSE(module->AddVehicle(vehicle));
  const NetBitStream record = Store(*module);
  scene->RemoveActor(goes);
  EXPECT_EQ(module->GetPerson(1), nullptr);
  EXPECT_EQ(module->CountPersons(), 1);
  EVehicleFunctionTransEvac copy(nullptr, VT_TRANS_EVAC);
  ASSERT_TRUE(Load(copy, record));
  EXPECT_EQ(copy.GetPerson(0), stays);
  EXPECT_EQ(copy.mPersons[1], -1);
  EXPECT_EQ(copy.GetVehicle(0), vehicle);
  EXPECT_TRUE(copy.RemoveVehicle(vehicle));
  EXPECT_FALSE(copy.RemoveVehicle(vehicle));
  // A record cut short changes nothing.
  BLNetArchive shortRecord;
  shortRecord.WriteInt32(5);
  EXPECT_FALSE(Load(copy, shortRecord.GetStream()));
  EXPECT_EQ(copy.GetPerson(0), stays);
}

// The turbine follows the vehicle at its child offset; the dummy door's prototype is kept.
TEST_F(TransEvac, TheTurbineFollowsTheVehicle) {
  EVehicleFunctionTransEvac* module = Transport();
  ASSERT_NE(module, nullptr);
  if (module == nullptr) {
    return;
  }
  ASSERT_NE(module->GetDummyDoor(), nullptr);
  EObject* turbine = module->GetTurbine();
  ASSERT_NE(turbine, nullptr);
  if (turbine == nullptr) {
    return;
  }
  transport->mPosition = {100.0f, 200.0f, 0.0f};
  transport->mRotation = eng::RotationZ(3.14159265f / 2.0f);
  module->Update();
  EXPECT_NEAR(turbine->mPosition.x, 100.0f, 1e-3f);
  EXPECT_NEAR(turbine->mPosition.y, 210.0f, 1e-3f);
  EXPECT_NEAR(turbine->mPosition.z, 200.0f, 1e-3f);
  // No orders window: no arrival sound after installation.
  EXPECT_TRUE(sounds.played.empty());
}

// ------------------------------------------------------------------------------------------
// Hose-connector tanker
// ------------------------------------------------------------------------------------------

class HoseTanker : public ServiceWorld {
 protected:
  // A tanker prototype with the named connectors at (0, ±y) positions of their own.
  VehiclePrototype* TankerProto(const std::vector<std::pair<const char16_t*, eng::Vec4>>& connectors) {
    VehiclePrototype* prototype = VehicleProto(VT_GTF, 0, u"gtf");
    for (const auto& [name, position] : connectors) AddChild(*prototype, name, connectorProto, position);
    return prototype;
  }
  VehiclePrototype* FourConnectors() {
    return TankerProto({{u"connector0", {-100.0f, 50.0f, 20.0f, 1.0f}},
                        {u"CONNECTOR1", {-100.0f, -50.0f, 20.0f, 1.0f}},
                        {u"connector2", {100.0f, 50.0f, 20.0f, 1.0f}},
                        {u"connector3", {100.0f, -50.0f, 20.0f, 1.0f}}});
  }
  void SetUp() override {
    ServiceWorld::SetUp();
    connectorProto = ObjectProto(u"connector.zqp");
  }
  // A tanker of the prototype standing at the point (its entity there too), after one tick of
  // its module.
  EVehicle* Tanker(Prototype* prototype, const eng::Vec3& at) {
    EVehicle* tanker = AddVehicle(prototype, at);
    tanker->PushTransform();
    if (EVehicleFunction* module = tanker->GetFunction()) module->Update();
    return tanker;
  }
  // Couples a hose of a new firefighter to the connector.
  void Couple(EGenericObject* connector) {
    ASSERT_NE(connector, nullptr);
    scene->AddHose(AddPerson(PersonProto()), connector, -1);
  }

  Prototype* connectorProto = nullptr;
};

// Connectors come from the children named "connector0" to "connector3"; the module's and the
// vehicle's questions differ on missing connectors.
TEST_F(HoseTanker, ConnectorQuestionsOverChildSets) {
  struct Row {
    const char* name;
    bool onlyConnector2;
    int coupled;  // connectors with a hose, from index 0 among the existing ones
    bool moduleFree;
    int nearest;
    bool vehicleFree;
    int used;
  };
  const Row rows[] = {
      {"only connector2, free", true, 0, true, 2, true, 0},
      {"only connector2, in use", true, 1, true, -1, false, 1},
      {"four, two in use", false, 2, true, 2, true, 2},
      {"four, all in use", false, 4, false, -1, false, 4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    VehiclePrototype* prototype =
        row.onlyConnector2 ? TankerProto({{u"Connector2", {100.0f, 50.0f, 20.0f, 1.0f}}}) : FourConnectors();
    EVehicle* tanker = Tanker(prototype, {0.0f, 0.0f, 0.0f});
    auto* module = ModuleOf<EVehicleFunctionGTF>(tanker);
    ASSERT_NE(module, nullptr);
    if (module == nullptr) {
      continue;
    }
    std::vector<int> existing;
    for (int i = 0; i < 4; ++i)
      if (module->GetConnector(i) != nullptr) existing.push_back(i);
    EXPECT_EQ(existing.size(), row.onlyConnector2 ? 1u : 4u);
    if (row.onlyConnector2) {
      EXPECT_EQ(existing, std::vector<int>{2});
      EXPECT_EQ(module->FindConnectorChild(0), nullptr);
    }
    for (int i = 0; i < row.coupled; ++i) Couple(module->GetConnector(existing[static_cast<size_t>(i)]));
    EXPECT_EQ(module->HasFreeConnector(), row.moduleFree);
    EXPECT_EQ(module->GetNearestFreeConnector({200.0f, 50.0f, 20.0f, 1.0f}), row.nearest);
    EXPECT_EQ(tanker->HasFreeHoseConnector(), row.vehicleFree);
    EXPECT_EQ(tanker->CountUsedHoseConnectors(), row.used);
    EXPECT_EQ(module->GetConnector(4), nullptr);
    EXPECT_FALSE(module->IsConnectorUsed(4));
    scene->ClearHoses();
    scene->RemoveActor(tanker);
  }
}

// Two free connectors at the same distance: the lower index wins; the connectors sit at their
// offsets turned with the vehicle.
TEST_F(HoseTanker, EqualDistancesAnswerTheLowerIndexAndConnectorsFollowTheVehicle) {
  EVehicle* tanker = Tanker(FourConnectors(), {0.0f, 0.0f, 0.0f});
  auto* module = ModuleOf<EVehicleFunctionGTF>(tanker);
  ASSERT_NE(module, nullptr);
  if (module == nullptr) {
    return;
  }
  EXPECT_EQ(module->GetNearestFreeConnector({100.0f, 0.0f, 20.0f, 1.0f}), 2);
  EXPECT_EQ(module->GetNearestFreeConnector({-100.0f, 0.0f, 20.0f, 1.0f}), 0);
  EXPECT_EQ(module->GetNearestFreeConnector({0.0f, -50.0f, 20.0f, 1.0f}), 1);
  tanker->mPosition = {1000.0f, 0.0f, 0.0f};
  tanker->mRotation = eng::RotationZ(3.14159265f);
  tanker->PushTransform();
  module->Update();
  EGenericObject* connector = module->GetConnector(0);
  ASSERT_NE(connector, nullptr);
  if (connector != nullptr) {
    EXPECT_NEAR(connector->mPosition.x, 1100.0f, 1e-3f);
    EXPECT_NEAR(connector->mPosition.y, -50.0f, 1e-3f);
    EXPECT_NEAR(connector->mPosition.z, 20.0f, 1e-3f);
    EXPECT_NEAR(connector->mRotation.Column(0).x, -1.0f, 1e-5f);
  }
  // Approach type 39 leads to the free connector nearest to the person, out along its axis.
  EPerson* person = AddPerson(PersonProto(), {1300.0f, -50.0f, 0.0f}, 10.0f);
  eng::Vec4 point;
  tanker->GetApproachPoint(point, person, 39, nullptr);
  ASSERT_NE(connector, nullptr);
  if (connector != nullptr) {
    const float push = connector->GetRadius2D() + person->GetRadius2D() + 10.0f;
    EXPECT_NEAR(point.x, 1100.0f - push, 1e-2f);
    EXPECT_NEAR(point.y, -50.0f, 1e-2f);
  }
}

// No connectors for a wreck's installation, a preview vehicle or on a multiplayer client; the
// client learns them from the delta, which goes out once.
TEST_F(HoseTanker, AClientCreatesNoConnectorsAndLearnsThemFromTheDelta) {
  VehiclePrototype* prototype = FourConnectors();
  EVehicle* host = AddVehicle(prototype, {0.0f, 0.0f, 0.0f});
  auto* sender = ModuleOf<EVehicleFunctionGTF>(host);
  ASSERT_NE(sender, nullptr);
  if (sender == nullptr) {
    return;
  }
  const int objects = scene->mGenericObjects.GetCount();
  // A preview vehicle makes none.
  auto preview = std::make_unique<EVehicle>(prototype, uint8_t{1});
  auto* previewModule = ModuleOf<EVehicleFunctionGTF>(preview.get());
  ASSERT_NE(previewModule, nullptr);
  if (previewModule != nullptr) {
    EXPECT_EQ(previewModule->GetConnector(0), nullptr);
  }
  preview.reset();
  EXPECT_EQ(scene->mGenericObjects.GetCount(), objects);

  session.multiplayer = true;
  session.kind = 4;
  EVehicle* client = AddVehicle(prototype, {0.0f, 1000.0f, 0.0f});
  auto* receiver = ModuleOf<EVehicleFunctionGTF>(client);
  ASSERT_NE(receiver, nullptr);
  if (receiver == nullptr) {
    return;
  }
  EXPECT_EQ(scene->mGenericObjects.GetCount(), objects + 1);  // the client vehicle only
  for (int i = 0; i < 4; ++i) EXPECT_EQ(receiver->GetConnector(i), nullptr);
  BLNetArchive ask;
  EXPECT_EQ(sender->WriteDelta(ask, DM_ASK), 2);
  BLNetArchive out;
  EXPECT_EQ(sender->WriteDelta(out, DM_WRITE), 1);
  EXPECT_TRUE(sender->mConnectorsSent);
  EXPECT_EQ(sender->WriteDelta(ask, DM_ASK), 0);
  BLNetArchive again;
  EXPECT_EQ(sender->WriteDelta(again, DM_WRITE), 0);
  BLNetArchive in(out.GetStream());
  ASSERT_TRUE(receiver->ReadDelta(in));
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(receiver->GetConnector(i), sender->GetConnector(i)) << i;
    EXPECT_FLOAT_EQ(receiver->mConnectorPositions[i].x, sender->mConnectorPositions[i].x);
  }
  EXPECT_EQ(receiver->mAttachedObjects.size(), 4u);
  BLNetArchive empty(again.GetStream());
  EXPECT_TRUE(receiver->ReadDelta(empty));
  EXPECT_NE(receiver->GetConnector(0), nullptr);
  // Host and client share one scene here: the client lets go of the host's connectors.
  receiver->mConnectorIds.fill(-1);
  receiver->mAttachedObjects.clear();
}

// A defect tanker or a wreck loses the hoses on its used connectors; a wreck loses its connectors.
TEST_F(HoseTanker, DefectAndWreckRemoveTheHosesOnUsedConnectors) {
  EVehicle* tanker = Tanker(FourConnectors(), {0.0f, 0.0f, 0.0f});
  auto* module = ModuleOf<EVehicleFunctionGTF>(tanker);
  ASSERT_NE(module, nullptr);
  if (module == nullptr) {
    return;
  }
  Couple(module->GetConnector(1));
  Couple(module->GetConnector(3));
  ASSERT_EQ(scene->mHoses.GetCount(), 2);
  EXPECT_EQ(tanker->CountUsedHoseConnectors(), 2);
  tanker->SetDestroyed(true);
  EXPECT_EQ(scene->mHoses.GetCount(), 0);
  EXPECT_EQ(tanker->CountUsedHoseConnectors(), 0);
  EXPECT_NE(module->GetConnector(1), nullptr);
  const int32_t id = module->mConnectorIds[1];
  module->OnWrecked();
  EXPECT_EQ(scene->FindActor(id), nullptr);
  EXPECT_EQ(module->GetConnector(1), nullptr);
  EXPECT_EQ(module->mConnectorIds[1], -1);
  EXPECT_TRUE(module->mAttachedObjects.empty());
}

// Connectors are held by identifier: one deleted meanwhile is missing, not a dangling object;
// the record keeps offsets and identifiers and the reader attaches the connectors it finds.
TEST_F(HoseTanker, ConnectorsAreResolvedWhenUsedAndStoredByIdentifier) {
  EVehicle* tanker = Tanker(FourConnectors(), {0.0f, 0.0f, 0.0f});
  auto* module = ModuleOf<EVehicleFunctionGTF>(tanker);
  ASSERT_NE(module, nullptr);
  if (module == nullptr) {
    return;
  }
  EGenericObject* gone = module->GetConnector(2);
  ASSERT_NE(gone, nullptr);
  ASSERT_EQ(module->mAttachedObjects.size(), 4u);
  scene->RemoveActor(gone);
  EXPECT_EQ(module->GetConnector(2), nullptr);
  // The removal takes it off the objects shown and lit with the vehicle at once: the vehicle's
  // lights and parts are asked before the module's next tick.
  EXPECT_EQ(module->mAttachedObjects.size(), 3u);
  tanker->RefreshLights(true);
  tanker->SetPartsShown(true);
  module->Update();
  EXPECT_EQ(module->mAttachedObjects.size(), 3u);
  EXPECT_TRUE(module->HasFreeConnector());
  EXPECT_EQ(module->GetNearestFreeConnector({100.0f, 50.0f, 20.0f, 1.0f}), 3);
  const NetBitStream record = Store(*module);
  EVehicleFunctionGTF copy(nullptr, VT_GTF);
  ASSERT_TRUE(Load(copy, record));
  EXPECT_EQ(copy.GetConnector(0), module->GetConnector(0));
  EXPECT_EQ(copy.GetConnector(2), nullptr);
  EXPECT_EQ(copy.mAttachedObjects.size(), 3u);
  EXPECT_FLOAT_EQ(copy.mConnectorPositions[1].y, -50.0f);
  copy.mAttachedObjects.clear();
  copy.mConnectorIds.fill(-1);  // the copy does not own the tanker's connectors
}

}  // namespace
