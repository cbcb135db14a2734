// The helicopter modules over the vehicle tests' world: the ground test and the hovering wobble,
// the rotor sound and its stored form, the dust event, the searchlight, the rope and stretcher of
// the ambulance helicopter, the landing queries, the wreck, the delta, and the camera-under-
// helicopter icon; then the rope-rescue helicopters' second rope, persons, speeds, swing, lift
// arm and strap, stored forms and delta.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "baselib/archive.h"
#include "game/actions/action.h"
#include "game/actors/waiting_point.h"
#include "game/commands/command.h"
#include "game/commands/command_cursor.h"
#include "game/commands/pick_commands.h"
#include "game/objects/object.h"
#include "game/objects/prototype_child.h"
#include "game/objects/prototype_manager.h"
#include "game/vehicles/function_heli.h"
#include "game/vehicles/vehicle_signals.h"
#include "net/bitstream.h"
#include "net/netarchive.h"
#include "tests/vehicles/vehicle_world.h"

namespace {

using vehicleworld::MakeVehiclePrototype;
using vehicleworld::VehicleTraits;

constexpr float kHalf = 50.0f;

// Sounds that play into a list: every play gets the next handle and stays audible until stopped
// or marked finished.
class HelicoptersFakeSounds : public VehicleSignalSounds {
 public:
  bool Exists(const char16_t* url) const override {
    (void)url;
    return true;
  }
  int Play(const char16_t* url, const eng::Vec3& position, bool loop) override {
    (void)position;
    played.push_back(std::string(BLWString(url).ToNarrow().GetText()) + (loop ? " loop" : " once"));
    audible.insert(next);
    return next++;
  }
  bool IsAudible(int handle) const override { return audible.count(handle) > 0; }
  void Stop(int handle) override {
    stopped.push_back(handle);
    audible.erase(handle);
  }
  void SetVolume(int handle, float volume) override { volumes[handle] = volume; }
  void SetPosition(int handle, const eng::Vec3& position) override {
    (void)handle;
    (void)position;
  }
  bool AreSoundsSuppressed() const override { return suppressed; }

  std::vector<std::string> played;
  std::vector<int> stopped;
  std::set<int> audible;
  std::map<int, float> volumes;
  int next = 11;
  bool suppressed = false;
};

// Collides for every heading but the free ones; the terrain value is one for all columns.
class FakeRouteFinder : public SceneRouteFinder {
 public:
  bool HasCollision(const EGenericObject* object, const eng::Vec3& position, const eng::Mat3& rotation, int flags,
                    float margin) const override {
    (void)object;
    (void)position;
    (void)flags;
    margins.push_back(margin);
    const eng::Vec3 forward = rotation.Column(0);
    const int heading = static_cast<int>(std::lround(std::atan2(forward.y, forward.x) * 180.0f / eng::kPi));
    tried.push_back(heading);
    return free.count(heading) == 0;
  }
  float GetTerrainValue(int32_t column, const eng::Vec3& point) const override {
    (void)point;
    columns.push_back(column);
    return terrain;
  }
  std::set<int> free;
  float terrain = 1.0f;
  mutable std::vector<int> tried;
  mutable std::vector<float> margins;
  mutable std::vector<int32_t> columns;
};

class FakeNetEvents : public SceneNetEvents {
 public:
  void QueueHeliDust(int32_t vehicleId) override { dust.push_back(vehicleId); }
  std::vector<int32_t> dust;
};

class FakeHud : public SceneHud {
 public:
  bool IsHeliIconOpen() const override { return open; }
  bool IsHeliIconHidden() const override { return hidden; }
  void OpenHeliIcon(const char* file) override {
    open = true;
    hidden = false;
    layout = file;
  }
  void SetHeliIconShown(bool shown) override { hidden = !shown; }
  void PlaceHeliIcon(float left, float top) override {
    x = left;
    y = top;
  }
  void SetHeliIconVehicle(int32_t id) override { vehicle = id; }
  bool open = false;
  bool hidden = true;
  std::string layout;
  float x = -1.0f, y = -1.0f;
  int32_t vehicle = -2;
};

class FakeApplication : public SceneApplication {
 public:
  bool GetMainView(SceneMainView& out) const override {
    if (!hasView) return false;
    out = view;
    return true;
  }
  void GetScreenSize(float& width, float& height) const override {
    width = 1000.0f;
    height = 700.0f;
  }
  SceneMainView view;
  bool hasView = true;
};

class HeliSession : public vehicleworld::Session {
 public:
  bool IsHostingPeers() const override { return hosting; }
  bool IsNetworkClient() const override { return client; }
  bool IsCutSceneCamera() const override { return cutScene; }
  int64_t GetTicksSinceStart() const override { return ticks; }
  float GetRotationSmoothing() const override { return 0.5f; }
  bool hosting = false;
  bool client = false;
  bool cutScene = false;
  int64_t ticks = 0;
};

// An action that only has a name (and a target for the follow action's record).
class NamedAction : public EAction {
 public:
  explicit NamedAction(const char* name, EGenericObject* target = nullptr) : mName(name), mTarget(target) {}
  uint8_t GetTypeId() const override { return 0; }
  const char* GetName() const override { return mName.c_str(); }
  EActionResult Update() override { return AR_RUNNING; }
  EActionInfo& GetInfo(EActionInfo& out) override {
    EAction::GetInfo(out);
    out.SetObject(1, mTarget);
    return out;
  }

 private:
  std::string mName;
  EGenericObject* mTarget;
};

class HeliWorld : public vehicleworld::World {
 protected:
  void SetUp() override {
    vehicleworld::World::SetUp();
    heliSession.mission = &vehicleMission;
    SetSceneGameSession(&heliSession);
    SetVehicleSignalSounds(&sounds);
    SetSceneRouteFinder(&routeFinder);
    SetSceneNetEvents(&netEvents);
    SetSceneHud(&hud);
    SetSceneApplication(&application);
    CameraUnderHeliIcon::ResetCache();
    // The camera stands at the origin, 100 up, looking along +x.
    application.view.position = {0.0f, 0.0f, 100.0f};
    application.view.rotation = eng::Mat3::Identity();
    application.view.fovX = 90.0f;
    application.view.fovY = 60.0f;
  }
  void TearDown() override {
    SetSceneApplication(nullptr);
    SetSceneHud(nullptr);
    SetSceneNetEvents(nullptr);
    SetSceneRouteFinder(nullptr);
    SetVehicleSignalSounds(nullptr);
    vehicleworld::World::TearDown();
  }
  Prototype* HeliPrototype(int32_t type) {
    auto& slot = prototypes[type];
    if (slot == nullptr) slot = MakeVehiclePrototype(VehicleTraits().TaskType(type).LightTypes({4}).Transports(2));
    return slot.get();
  }
  // A helicopter of the type whose box bottom is `above` over the flat ground at (x, y).
  EVehicle* AddHeli(int32_t type, float above, float x = 0.0f, float y = 0.0f) {
    return AddVehicle(HeliPrototype(type), {x, y, above + kHalf}, kHalf);
  }
  template <class Module>
  static Module* ModuleOf(EVehicle* vehicle) {
    return vehicle != nullptr ? dynamic_cast<Module*>(vehicle->GetFunction()) : nullptr;
  }
  static void SetAction(EVehicle& vehicle, const char* name, EGenericObject* target = nullptr) {
    vehicle.GetActionList().Clear();
    auto* action = new NamedAction(name, target);
    action->SetOwner(&vehicle);
    if (vehicle.GetActionList().Insert(APM_APPEND, action) == nullptr) delete action;
  }
  static NetBitStream Archive(EVehicleFunction& module) {
    BLNetArchive archive;
    EXPECT_TRUE(module.SerializeTo(archive));
    return archive.GetStream();
  }

  HeliSession heliSession;
  HelicoptersFakeSounds sounds;
  FakeRouteFinder routeFinder;
  FakeNetEvents netEvents;
  FakeHud hud;
  FakeApplication application;
  std::map<int32_t, std::unique_ptr<VehiclePrototype>> prototypes;
};

class Helicopters : public HeliWorld {};
class RopeHelicopters : public HeliWorld {};

// ---------------------------------------------------------------------------------------------
// Ground, wobble and rotor

// The box bottom at most 15 over the ground is standing: no wobble and no rotor loop; higher up
// the model wobbles and the rotor starts once.
TEST_F(Helicopters, FifteenAboveTheGroundIsStillOnTheGround) {
  struct Row {
    float above;
    bool onGround;
  } rows[] = {{0.0f, true}, {15.0f, true}, {15.5f, false}, {400.0f, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.above);
    sounds.played.clear();
    EVehicle* heli = AddHeli(VT_PHC, row.above);
    auto* module = ModuleOf<EVehicleFunctionHeli>(heli);
    ASSERT_NE(module, nullptr);
    if (module == nullptr) {
      continue;
    }
    EXPECT_EQ(module->IsOnGround(), row.onGround);
    module->Update();
    module->Update();
    EXPECT_EQ(module->mWobblePitch, row.onGround ? 0.0f : 2.0f * EVehicleFunctionHeli::kWobblePitchStep);
    EXPECT_EQ(sounds.played.size(), row.onGround ? 0u : 1u);
    if (!row.onGround) {
      EXPECT_EQ(sounds.played[0], "mod:Audio/FX/Vehicles/Rotor01.wav loop");
      EXPECT_EQ(sounds.volumes[module->GetSoundHandle()], 0.3f);
    }
    scene->RemoveActor(heli);
  }
}

// Pitch and roll pass their limits by less than one step before they turn; the vehicle's own
// rotation stays.
TEST_F(Helicopters, TheWobbleTurnsWithinOneStepOfItsLimits) {
  EVehicle* heli = AddHeli(VT_TV_HELI, 300.0f);
  auto* module = ModuleOf<EVehicleFunctionHeli>(heli);
  ASSERT_NE(module, nullptr);
  if (module == nullptr) {
    return;
  }
  const eng::Mat3 rotation = heli->mRotation;
  float maxPitch = 0.0f, minPitch = 0.0f, maxRoll = 0.0f, minRoll = 0.0f;
  for (int update = 0; update < 2000; ++update) {
    module->UpdateWobble();
    maxPitch = std::max(maxPitch, module->mWobblePitch);
    minPitch = std::min(minPitch, module->mWobblePitch);
    maxRoll = std::max(maxRoll, module->mWobbleRoll);
    minRoll = std::min(minRoll, module->mWobbleRoll);
  }
  EXPECT_GT(maxPitch, 3.0f);
  EXPECT_LT(maxPitch, 3.0f + 0.07f);
  EXPECT_LT(minPitch, -3.0f);
  EXPECT_GT(minPitch, -3.0f - 0.07f);
  EXPECT_GT(maxRoll, 1.6f);
  EXPECT_LT(maxRoll, 1.6f + 0.025f);
  EXPECT_LT(minRoll, -1.6f);
  EXPECT_GT(minRoll, -1.6f - 0.025f);
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(heli->mRotation.m[i], rotation.m[i]);
  }
}

// The heavy helicopter plays the "Thwrotor" set; a playing sound is replaced (a loop leaves the
// owner's sounds); suppressed output starts no rotor loop.
TEST_F(Helicopters, RotorSoundsByTypeAndSuppression) {
  EVehicle* heavy = AddHeli(VT_BH, 300.0f);
  auto* module = ModuleOf<EVehicleFunctionHeli>(heavy);
  ASSERT_NE(module, nullptr);
  if (module == nullptr) {
    return;
  }
  module->EnsureRotorSound();
  module->EnsureRotorSound();
  ASSERT_EQ(sounds.played.size(), 1u);
  EXPECT_EQ(sounds.played[0], "mod:Audio/FX/Vehicles/Thwrotor01.wav loop");
  const int loop = module->GetSoundHandle();
  module->PlaySound(module->GetLandingSound(), false);
  EXPECT_EQ(sounds.stopped, std::vector<int>{loop});
  EXPECT_EQ(sounds.played.back(), "mod:Audio/FX/Vehicles/Thwrotor03.wav once");
  EXPECT_FALSE(module->mSoundLoop);

  EVehicle* police = AddHeli(VT_PHC, 300.0f, 500.0f);
  auto* light = ModuleOf<EVehicleFunctionHeli>(police);
  ASSERT_NE(light, nullptr);
  if (light == nullptr) {
    return;
  }
  EXPECT_STREQ(light->GetLiftOffSound(), "mod:Audio/FX/Vehicles/Rotor02.wav");
  sounds.suppressed = true;
  const size_t before = sounds.played.size();
  light->EnsureRotorSound();
  EXPECT_EQ(sounds.played.size(), before);
}

// A finished rotor sound is stored as 0 and not started on loading; a playing one is started
// again under its name; a stored name that leaves its device is not played.
TEST_F(Helicopters, StoredSoundsRestartOnlyWhenPlayingAndSafe) {
  EVehicle* heli = AddHeli(VT_PHC, 300.0f);
  auto* module = ModuleOf<EVehicleFunctionHeli>(heli);
  ASSERT_NE(module, nullptr);
  if (module == nullptr) {
    return;
  }
  module->EnsureRotorSound();
  const int handle = module->GetSoundHandle();
  struct Row {
    const char* name;
    bool finished;
    bool restarts;
  } rows[] = {{"mod:Audio/FX/Vehicles/Rotor01.wav", true, false},
              {"mod:Audio/FX/Vehicles/Rotor01.wav", false, true},
              {"mod:../../etc/passwd", false, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.name) + (row.finished ? " finished" : " playing"));
    module->mSoundName = row.name;
    if (row.finished) {
      sounds.audible.erase(handle);
    } else {
      sounds.audible.insert(handle);
    }
    NetBitStream stored = Archive(*module);
    BLNetArchive reading(stored);
    bool dummyLoop = false;
    BLString name;
    int32_t storedHandle = -5;
    reading.ReadString(name);
    reading.ReadBool(dummyLoop);
    reading.ReadInt32(storedHandle);
    // The record says whether the sound still plays, never with its handle.
    EXPECT_EQ(storedHandle, row.finished ? 0 : 1) << "the handle " << handle;
    EVehicleFunctionHeli copy(heli, VT_PHC);
    const size_t before = sounds.played.size();
    BLNetArchive again(stored);
    ASSERT_TRUE(copy.SerializeFrom(again));
    EXPECT_EQ(sounds.played.size(), before + (row.restarts ? 1u : 0u));
    EXPECT_EQ(copy.GetSoundHandle() > 0, row.restarts);
    copy.Release();
  }
}

// A hosting helicopter tells its peers (event 46); a peer's event starts dust only on a
// helicopter.
TEST_F(Helicopters, DustEventsOnlyForHelicopters) {
  EVehicle* heli = AddHeli(VT_RHC, 300.0f);
  EVehicle* car = AddVehicle(HeliPrototype(VT_POLICE_SW), {900.0f, 0.0f, kHalf}, kHalf);
  auto* module = ModuleOf<EVehicleFunctionHeli>(heli);
  ASSERT_NE(module, nullptr);
  if (module == nullptr) {
    return;
  }
  module->StartDust(0.0f, 0.0f, 0.0f);
  EXPECT_TRUE(netEvents.dust.empty());
  heliSession.hosting = true;
  module->StartDust(0.0f, 0.0f, 0.0f);
  EXPECT_EQ(netEvents.dust, std::vector<int32_t>{heli->mID});
  EXPECT_TRUE(EVehicleFunctionHeli::ExecutePeerDustEvent(heli->mID));
  EXPECT_FALSE(EVehicleFunctionHeli::ExecutePeerDustEvent(car->mID));
  EXPECT_FALSE(EVehicleFunctionHeli::ExecutePeerDustEvent(123456));
}

// ---------------------------------------------------------------------------------------------
// Searchlight

// With the special light off both aim points stay at the vehicle and the aim is not sent; with
// it on the aim turns 500 ahead by at most 75 per update, or to a followed target in range.
TEST_F(Helicopters, TheSearchlightAimsOnlyWithTheSpecialLight) {
  EVehicle* heli = AddHeli(VT_PHC, 300.0f);
  auto* module = ModuleOf<EVehicleFunctionHeli>(heli);
  ASSERT_NE(module, nullptr);
  if (module == nullptr) {
    return;
  }
  heli->SetSpecialLights(false);
  scene->CreateNetShadow(heli);
  module->mLightAimTarget = {900.0f, 0.0f, 0.0f, 1.0f};
  module->UpdateSearchlight(false);
  EXPECT_EQ(module->mLightAim.x, heli->mPosition.x);
  EXPECT_EQ(module->mLightAimTarget.z, heli->mPosition.z);
  BLNetArchive ask;
  EXPECT_EQ(module->WriteDelta(ask, DM_ASK), 0);

  heli->SetSpecialLights(true);
  ASSERT_TRUE(heli->IsSpecialLightOn());
  module->UpdateSearchlight(false);
  EXPECT_FLOAT_EQ(module->mLightAimTarget.x, heli->mPosition.x + 500.0f);
  const eng::Vec3 first{module->mLightAim.x - heli->mPosition.x, module->mLightAim.y - heli->mPosition.y,
                        module->mLightAim.z - heli->mPosition.z};
  EXPECT_NEAR(std::sqrt(first.Dot(first)), 75.0f, 1e-3f);
  BLNetArchive asked;
  EXPECT_EQ(module->WriteDelta(asked, DM_ASK), 2);

  // A followed target ahead within 750 is lit; one off to the side is not.
  EPerson* ahead = AddPerson(nullptr, {600.0f, 50.0f, 0.0f});
  EPerson* aside = AddPerson(nullptr, {0.0f, 600.0f, 0.0f});
  SetAction(*heli, "EActionHeliFollow", ahead);
  module->UpdateSearchlight(false);
  EXPECT_EQ(module->mLightAimTarget.x, ahead->mPosition.x);
  SetAction(*heli, "EActionHeliFollow", aside);
  module->UpdateSearchlight(false);
  EXPECT_FLOAT_EQ(module->mLightAimTarget.x, heli->mPosition.x + 500.0f);
  scene->DropNetShadow(heli);
}

// ---------------------------------------------------------------------------------------------
// Rope and stretcher

// The rope lets down 200 per second while a rope action runs, stops within 20 of its target, and
// its quad is 5 wide, faces the camera and repeats the texture every 50; the stretcher hangs 40
// below the end.
TEST_F(Helicopters, TheAmbulanceRopeMovesAndIsDrawnAsACameraFacingQuad) {
  EVehicle* heli = AddHeli(VT_RHC, 600.0f);
  auto* module = ModuleOf<EVehicleFunctionHeli>(heli);
  ASSERT_NE(module, nullptr);
  if (module == nullptr) {
    return;
  }
  ASSERT_TRUE(module->mRope.Exists());
  EXPECT_FALSE(module->mRope.IsVisible());
  module->LetDownRopeTo({0.0f, 0.0f, 400.0f, 1.0f});
  // Without a rope action the rope stands.
  module->Update();
  EXPECT_EQ(module->mRopeLength, 0.0f);
  SetAction(*heli, "EActionLetDownOnRope");
  module->Update();
  EXPECT_FLOAT_EQ(module->mRopeLength, 10.0f);
  for (int tick = 0; tick < 200 && !module->IsRopeAtTarget(); ++tick) module->Update();
  EXPECT_TRUE(module->IsRopeAtTarget());
  for (int tick = 0; tick < 20; ++tick) module->Update();
  EXPECT_LE(std::fabs(module->mRopeBottom.z - 400.0f), 20.0f + 10.0f);
  EXPECT_TRUE(module->mRope.IsVisible());
  EXPECT_FLOAT_EQ(module->mRopeTop.z, heli->mPosition.z + 40.0f);

  HeliRopeQuad::Vertex v[4];
  ASSERT_TRUE(module->mRope.GetVertices(v));
  const float width = std::hypot(v[1].x - v[0].x, v[1].y - v[0].y);
  EXPECT_NEAR(width, 5.0f, 1e-3f);
  // The camera looks along +x: the quad lies across y.
  EXPECT_NEAR(std::fabs(v[1].y - v[0].y), 5.0f, 1e-3f);
  EXPECT_NEAR(v[0].v, module->mRopeLength / 50.0f, 1e-4f);
  EXPECT_EQ(v[2].v, 0.0f);
  EXPECT_EQ(v[0].u, 0.0f);
  EXPECT_EQ(v[1].u, 1.0f);
  EXPECT_EQ(v[3].a, 255);

  // Pulled up with a person on the stretcher the end goes to 100 below the helicopter.
  EPerson* patient = AddPerson(nullptr, {0.0f, 0.0f, 0.0f});
  module->SetStretcherPerson(patient);
  EXPECT_TRUE(module->HasStretcherPerson());
  module->PullUpRope();
  EXPECT_EQ(module->mRopeTarget.z, heli->mPosition.z - 100.0f);
  module->PullUpRopeFully();
  EXPECT_EQ(module->mRopeTarget.z, heli->mPosition.z);
  module->HideRope();
  EXPECT_FALSE(module->mRopeOut);
  EXPECT_FALSE(module->mRope.IsVisible());
  // A person that left the scene is no stretcher person.
  scene->RemoveActor(patient);
  EXPECT_EQ(module->GetStretcherPerson(), nullptr);
}

// The wreck kills the stretcher person (cause 3), who leaves the vehicle; placement 5.
TEST_F(Helicopters, TheWreckKillsTheStretcherPerson) {
  EVehicle* heli = AddHeli(VT_RHC, 300.0f);
  auto* module = ModuleOf<EVehicleFunctionHeli>(heli);
  ASSERT_NE(module, nullptr);
  if (module == nullptr) {
    return;
  }
  EPerson* patient = AddPerson(nullptr, {100.0f, 0.0f, 0.0f});
  ASSERT_TRUE(heli->AddTransported(patient));
  module->SetStretcherPerson(patient);
  module->OnWrecked();
  EXPECT_EQ(heli->FindTransportSeat(patient), -1);
  EXPECT_EQ(patient->GetVehicleId(), -1);
  EXPECT_EQ(patient->mPosition.x, heli->mPosition.x);
  EXPECT_EQ(module->mStretcherPersonId, 0);
  EXPECT_EQ(heli->mPlacement, 5);
  bool killed = false;
  for (const std::string& call : vehicleMission.calls) {
    killed = killed || call.rfind("damaged:" + std::to_string(patient->GetId()) + ":3", 0) == 0;
  }
  EXPECT_TRUE(killed);
}

// ---------------------------------------------------------------------------------------------
// Landing queries

TEST_F(Helicopters, LandingPointsByTypeActivityAndRadius) {
  struct Row {
    const char* name;
    int32_t type;
    bool active;
    float x;  // the helicopter's offset from the point (radius 100)
    bool found;
  } rows[] = {
      {"active type 7", WaitingPoint::WT_FMB_LANDING, true, 0.0f, true},
      {"inactive type 7", WaitingPoint::WT_FMB_LANDING, false, 0.0f, false},
      {"inactive type 6", WaitingPoint::WT_TFMB_LANDING, false, 50.0f, true},
      {"active type 6", WaitingPoint::WT_TFMB_LANDING, true, 0.0f, true},
      {"outside the radius", WaitingPoint::WT_TFMB_LANDING, true, 150.0f, false},
      {"a bus stop", WaitingPoint::WT_BUS_STOP, true, 0.0f, false},
  };
  // The rows lie 2000 apart within the scene grid.
  float at = -8000.0f;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    at += 2000.0f;
    WaitingPoint* point = AddWaitingPoint(row.type, {at, 0.0f, 0.0f});
    point->mActive = row.active;
    EVehicle* heli = AddHeli(VT_PHC, 0.0f, at + row.x);
    Actor* found = heli->GetFunction()->FindLandingPoint();
    EXPECT_EQ(found, row.found ? point : nullptr);
  }
}

TEST_F(Helicopters, LandingHeadingsInOrder) {
  EVehicle* heli = AddHeli(VT_PHC, 300.0f);
  auto* module = ModuleOf<EVehicleFunctionHeli>(heli);
  ASSERT_NE(module, nullptr);
  if (module == nullptr) {
    return;
  }
  struct Row {
    std::set<int> free;
    float terrain;
    float heading;
  } rows[] = {{{135}, 1.0f, 135.0f}, {{45, 135}, 1.0f, 45.0f}, {{}, 1.0f, -1.0f}, {{0}, 0.0f, -1.0f}};
  for (const Row& row : rows) {
    routeFinder.free = row.free;
    routeFinder.terrain = row.terrain;
    routeFinder.margins.clear();
    routeFinder.columns.clear();
    EXPECT_EQ(module->FindLandingHeading(nullptr, {0.0f, 0.0f, 0.0f}), row.heading);
    // Where a heading fits, the landing height is the (flat) ground's; else -1.
    EXPECT_EQ(module->GetLandingHeight(nullptr, {0.0f, 0.0f, 40.0f}), row.heading < 0.0f ? -1.0f : 0.0f);
    ASSERT_FALSE(routeFinder.columns.empty());
    EXPECT_EQ(routeFinder.columns.front(), 12);
    for (float margin : routeFinder.margins) {
      EXPECT_EQ(margin, 8.0f);
    }
  }
}

// The special forces' place for letting an officer down: the officer on the first seat is the
// one set down there, no object being clicked, so the "squad" column and the officer's shapes on
// the ground decide; with no one aboard there is no place.
TEST_F(Helicopters, ThePoliceLetDownPlaceSetsDownTheOfficerOfTheFirstSeat) {
  EVehicle* heli = AddHeli(VT_SEKHC, 2000.0f);
  const std::unique_ptr<ECommand> pick(MakePickLetDownPolicePositionCommand());
  SetCursorPosition(eng::Vec4{500.0f, 0.0f, 0.0f, 1.0f});
  routeFinder.free = {0};
  EXPECT_FALSE(pick->CheckTargetFiltered(heli, nullptr, 0));
  EPerson* officer = AddPerson(nullptr, {100.0f, 0.0f, 0.0f});
  heli->SetPassengerCapacity(1, true);
  ASSERT_TRUE(heli->AddPassenger(officer));
  EXPECT_TRUE(pick->CheckTargetFiltered(heli, nullptr, 0));
  EXPECT_EQ(routeFinder.margins.back(), 45.0f);
  routeFinder.terrain = 0.0f;
  EXPECT_FALSE(pick->CheckTargetFiltered(heli, nullptr, 0));
  routeFinder.terrain = 1.0f;
  routeFinder.free.clear();
  EXPECT_FALSE(pick->CheckTargetFiltered(heli, nullptr, 0));
}

// Letting down needs an object; without a person the "squad" column decides; the object's
// shapes are tested with margin 45 on the ground.
TEST_F(Helicopters, LetDownChecks) {
  EVehicle* heli = AddHeli(VT_RHC, 300.0f);
  auto* module = ModuleOf<EVehicleFunctionHeli>(heli);
  ASSERT_NE(module, nullptr);
  if (module == nullptr) {
    return;
  }
  EPerson* patient = AddPerson(nullptr, {100.0f, 0.0f, 0.0f});
  EPerson* medic = AddPerson(nullptr, {200.0f, 0.0f, 0.0f});
  routeFinder.free = {0};
  EXPECT_FALSE(module->CanLetDownAt(nullptr, nullptr, {}));
  EXPECT_TRUE(module->CanLetDownAt(nullptr, patient, {}));
  routeFinder.terrain = 0.0f;
  EXPECT_FALSE(module->CanLetDownAt(nullptr, patient, {}));
  EXPECT_TRUE(module->CanLetDownAt(medic, patient, {}));
  EXPECT_EQ(routeFinder.margins.back(), 45.0f);
  routeFinder.free.clear();
  EXPECT_FALSE(module->CanLetDownAt(medic, patient, {}));
  routeFinder.free = {0};
  EXPECT_FALSE(module->CanLetDownStretcherPersonAt(medic, {}));
  module->SetStretcherPerson(patient);
  EXPECT_TRUE(module->CanLetDownStretcherPersonAt(medic, {}));
}

// ---------------------------------------------------------------------------------------------
// Delta

// Ratings against a fresh shadow copy, then a written delta carries rope, length, person and
// aim to a client, which smooths its length towards the received one.
TEST_F(Helicopters, DeltaRatingsAndClient) {
  struct Row {
    const char* change;
    void (*apply)(EVehicleFunctionHeli&);
    int rating;
  } rows[] = {
      {"nothing", [](EVehicleFunctionHeli&) {}, 0},
      {"rope length 1", [](EVehicleFunctionHeli& m) { m.mRopeLength += 1.0f; }, 0},
      {"rope length 30", [](EVehicleFunctionHeli& m) { m.mRopeLength += 30.0f; }, 1},
      {"rope length 60", [](EVehicleFunctionHeli& m) { m.mRopeLength += 60.0f; }, 2},
      {"rope out", [](EVehicleFunctionHeli& m) { m.mRopeOut = true; }, 2},
      {"stretcher person", [](EVehicleFunctionHeli& m) { m.mStretcherPersonId = 5; }, 2},
      {"aim without light", [](EVehicleFunctionHeli& m) { m.mLightAimTarget.x += 500.0f; }, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.change);
    EVehicle* heli = AddHeli(VT_RHC, 300.0f);
    auto* module = ModuleOf<EVehicleFunctionHeli>(heli);
    ASSERT_NE(module, nullptr);
    if (module == nullptr) {
      continue;
    }
    scene->CreateNetShadow(heli);
    row.apply(*module);
    BLNetArchive ask;
    EXPECT_EQ(module->WriteDelta(ask, DM_ASK), row.rating);
    scene->DropNetShadow(heli);
    scene->RemoveActor(heli);
  }

  EVehicle* host = AddHeli(VT_RHC, 300.0f);
  EVehicle* client = AddHeli(VT_RHC, 300.0f, 900.0f);
  auto* sender = ModuleOf<EVehicleFunctionHeli>(host);
  auto* receiver = ModuleOf<EVehicleFunctionHeli>(client);
  ASSERT_NE(sender, nullptr);
  ASSERT_NE(receiver, nullptr);
  if (sender == nullptr || receiver == nullptr) {
    return;
  }
  EPerson* patient = AddPerson(nullptr, {100.0f, 0.0f, 0.0f});
  scene->CreateNetShadow(host);
  scene->CreateNetShadow(client);
  host->SetSpecialLights(true);
  sender->mRopeOut = true;
  sender->mRopeLength = 250.0f;
  sender->mStretcherPersonId = patient->mID;
  sender->mLightAimTarget = {1.0f, 2.0f, 3.0f, 1.0f};
  BLNetArchive delta;
  EXPECT_EQ(sender->WriteDelta(delta, DM_WRITE), 1);
  BLNetArchive received(delta.GetStream());
  ASSERT_TRUE(receiver->ReadDelta(received));
  EXPECT_TRUE(receiver->mRopeOut);
  EXPECT_EQ(receiver->mStretcherPersonId, patient->mID);
  EXPECT_EQ(receiver->mLightAimTarget.y, 2.0f);
  // The client's live length starts from the last received (0) and moves half way per frame.
  EXPECT_EQ(receiver->mRopeLength, 0.0f);
  heliSession.client = true;
  receiver->OnOwnerUpdate();
  EXPECT_FLOAT_EQ(receiver->mRopeLength, 125.0f);
  // The host's shadow holds what was sent: nothing more to ask; the host's length is its own.
  heliSession.client = false;
  sender->OnOwnerUpdate();
  EXPECT_EQ(sender->mRopeLength, 250.0f);
  BLNetArchive ask;
  EXPECT_EQ(sender->WriteDelta(ask, DM_ASK), 0);
  scene->DropNetShadow(host);
  scene->DropNetShadow(client);
}

// The delta's exact bits against a shadow copy: a flag for each item in order, and after a set
// flag its value; an unchanged item is a lone clear flag.
TEST_F(Helicopters, DeltaBitsInOrder) {
  EVehicle* heli = AddHeli(VT_RHC, 300.0f);
  auto* module = ModuleOf<EVehicleFunctionHeli>(heli);
  ASSERT_NE(module, nullptr);
  if (module != nullptr) {
    scene->CreateNetShadow(heli);
    heli->SetSpecialLights(true);
    module->mRopeOut = true;
    module->mRopeLength += 30.0f;
    module->mLightAimTarget.x += 500.0f;
    BLNetArchive delta;
    EXPECT_EQ(module->WriteDelta(delta, DM_WRITE), 1);
    BLNetArchive expected;
    expected.WriteBool(true);
    expected.WriteBool(true);
    expected.WriteBool(true);
    expected.WriteFloat(module->mRopeLength);
    expected.WriteBool(false);
    expected.WriteBool(true);
    expected.WriteVec3({module->mLightAimTarget.x, module->mLightAimTarget.y, module->mLightAimTarget.z});
    EXPECT_EQ(vehicleworld::MessageBits(delta), vehicleworld::MessageBits(expected));
    // Written once: every flag is clear.
    BLNetArchive again;
    EXPECT_EQ(module->WriteDelta(again, DM_WRITE), 0);
    BLNetArchive cleared;
    for (int i = 0; i < 4; ++i) {
      cleared.WriteBool(false);
    }
    EXPECT_EQ(vehicleworld::MessageBits(again), vehicleworld::MessageBits(cleared));
    scene->DropNetShadow(heli);
  }
}

// ---------------------------------------------------------------------------------------------
// Camera-under-helicopter icon

// A helicopter above the picture is found, one in the picture or on the ground is not; the icon
// opens, is placed by the formula, hides in a cut scene, and is computed once per tick however
// many helicopters update.
TEST_F(Helicopters, TheIconPointsAtTheHelicopterAboveThePicture) {
  // 1500 ahead and 200 to the left, 2500 up: above the 30-degree half height of the view.
  EVehicle* above = AddHeli(VT_PHC, 2500.0f, 1500.0f, 200.0f);
  EVehicle* inView = AddHeli(VT_PHC, 300.0f, 1500.0f, -200.0f);
  EVehicle* grounded = AddHeli(VT_PHC, 0.0f, 1000.0f, 0.0f);
  (void)inView;
  (void)grounded;
  const CameraUnderHeliIcon::Answer answer = CameraUnderHeliIcon::Find(*scene, application.view, 1000.0f);
  EXPECT_EQ(answer.vehicleId, above->mID);
  const float lateral = 200.0f, forward = 1500.0f;
  EXPECT_NEAR(answer.x, (0.5f - 0.5f * (lateral / forward) / std::tan(eng::kPi / 4.0f)) * 1000.0f - 24.0f, 1e-2f);

  heliSession.ticks = 7;
  const int64_t before = CameraUnderHeliIcon::GetComputeCount();
  for (int update = 0; update < 3; ++update) {
    auto* module = ModuleOf<EVehicleFunctionHeli>(above);
    if (module != nullptr) {
      module->Update();
    }
  }
  EXPECT_EQ(CameraUnderHeliIcon::GetComputeCount(), before + 1);
  EXPECT_TRUE(hud.open);
  EXPECT_FALSE(hud.hidden);
  EXPECT_EQ(hud.layout, "base:gui/CameraUnderHeliIcon/cameraUnderHeli.xml");
  EXPECT_EQ(hud.vehicle, above->mID);
  EXPECT_NEAR(hud.x, answer.x, 1e-3f);

  heliSession.cutScene = true;
  heliSession.ticks = 8;
  CameraUnderHeliIcon::Refresh();
  EXPECT_TRUE(hud.hidden);
  heliSession.cutScene = false;
  heliSession.ticks = 9;
  CameraUnderHeliIcon::Refresh();
  EXPECT_FALSE(hud.hidden);
  // Gone from above the picture: hidden and pointing at none.
  above->mPosition.z = 300.0f + kHalf;
  above->SetBox(above->mPosition - eng::Vec3{kHalf, kHalf, kHalf}, above->mPosition + eng::Vec3{kHalf, kHalf, kHalf});
  heliSession.ticks = 10;
  CameraUnderHeliIcon::Refresh();
  EXPECT_TRUE(hud.hidden);
  EXPECT_EQ(hud.vehicle, -1);
}

// ---------------------------------------------------------------------------------------------
// Rope-rescue helicopters

// Type 102: a person hangs 115 below the end and the end's target lies 100 above the point;
// type 301: 40 below and the point itself.
TEST_F(RopeHelicopters, PersonsHangBelowTheSecondRopeByType) {
  struct Row {
    int32_t type;
    float below;
    float targetAbove;
  } rows[] = {{VT_BH, 115.0f, 100.0f}, {VT_SEKHC, 40.0f, 0.0f}};
  float x = -9000.0f;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.type);
    x += 3000.0f;
    EVehicle* heli = AddHeli(row.type, 800.0f, x);
    EPerson* person = AddPerson(nullptr, {x, 0.0f, 0.0f});
    auto* module = ModuleOf<EVehicleFunctionRopeHeli>(heli);
    ASSERT_NE(module, nullptr);
    if (module == nullptr) {
      continue;
    }
    const eng::Vec4 point{x, 0.0f, 10.0f, 1.0f};
    if (auto* bh = dynamic_cast<EVehicleFunctionBH*>(module)) {
      bh->LetDownRope2To(point, person);
    } else if (auto* sek = dynamic_cast<EVehicleFunctionSEKHC*>(module)) {
      sek->LetDownRope2To(point, person);
    }
    EXPECT_EQ(module->mRope2Target.z, 10.0f + row.targetAbove);
    EXPECT_EQ(module->GetRopePerson1(), person);
    module->mRope2Length = 1200.0f;  // long enough that type 301 does not swing
    module->RebuildRopes();
    EXPECT_FLOAT_EQ(person->mPosition.z, module->mRope2Bottom.z - row.below);
    EXPECT_TRUE(module->IsRope2Visible());
    // A person gone from the scene is let go.
    scene->RemoveActor(person);
    EXPECT_EQ(module->GetRopePerson1(), nullptr);
    module->RebuildRopes();
  }
}

// The second rope's speeds per type and action: 102 lets out and pulls in 200 per second; 301
// lets out 600 and pulls in 1800; an action that does not drive the rope leaves it alone.
TEST_F(RopeHelicopters, SecondRopeSpeeds) {
  struct Row {
    int32_t type;
    const char* action;
    bool down;
    float change;  // per tick of 0.05 s
  } rows[] = {
      {VT_BH, "EActionLetDownEngineer", true, 10.0f},   {VT_BH, "EActionEvacuatePerson", false, -10.0f},
      {VT_SEKHC, "EActionLetDownPolice", true, 30.0f},  {VT_SEKHC, "EActionLiftWithRope", false, -90.0f},
      {VT_SEKHC, "EActionLetDownEngineer", true, 0.0f}, {VT_BH, "EActionLetDownPolice", true, 0.0f},
  };
  float x = -9000.0f;
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.type) + " " + row.action);
    x += 3000.0f;
    EVehicle* heli = AddHeli(row.type, 1000.0f, x);
    auto* module = ModuleOf<EVehicleFunctionRopeHeli>(heli);
    ASSERT_NE(module, nullptr);
    if (module == nullptr) {
      continue;
    }
    module->mRope2Out = true;
    module->mRope2Length = 500.0f;
    module->RebuildRopes();
    module->mRope2Target = {x, 0.0f, row.down ? 0.0f : 2000.0f, 1.0f};
    SetAction(*heli, row.action);
    module->Update();
    EXPECT_FLOAT_EQ(module->mRope2Length, 500.0f + row.change);
  }
}

// With a person on the type 301 rope the end swings sideways with amplitude 100 - 0.1 x length:
// straight from length 1000 on.
TEST_F(RopeHelicopters, ThePoliceRopeSwingsOnlyWhenShort) {
  struct Row {
    float length;
    float swing;
  } rows[] = {{0.0f, 0.0f}, {500.0f, std::sin(5.0f) * 50.0f}, {1000.0f, 0.0f}, {1500.0f, 0.0f}};
  for (const Row& row : rows) {
    EXPECT_NEAR(EVehicleFunctionSEKHC::SwingOffset(row.length), row.swing, 1e-3f) << row.length;
  }
  EVehicle* heli = AddHeli(VT_SEKHC, 2000.0f);
  EPerson* officer = AddPerson(nullptr, {0.0f, 0.0f, 0.0f});
  auto* module = ModuleOf<EVehicleFunctionSEKHC>(heli);
  ASSERT_NE(module, nullptr);
  if (module == nullptr) {
    return;
  }
  module->LetDownRope2To({0.0f, 0.0f, 0.0f, 1.0f}, officer);
  module->mRope2Length = 1000.0f;
  module->RebuildRopes();
  EXPECT_FLOAT_EQ(module->mRope2Bottom.y, module->mRope2Top.y);
  EXPECT_FLOAT_EQ(officer->mPosition.y, module->mRope2Top.y);
  module->mRope2Length = 500.0f;
  module->RebuildRopes();
  EXPECT_NEAR(module->mRope2Bottom.y - module->mRope2Top.y, std::sin(5.0f) * 50.0f, 1e-3f);
  EXPECT_FLOAT_EQ(officer->mPosition.y, module->mRope2Bottom.y);
  // The first rope stays hidden on type 301.
  module->SetRopeVisible(true);
  EXPECT_FALSE(module->mRope.IsVisible());
  EXPECT_TRUE(module->IsRope2Visible());
  module->PullUpRope2();
  EXPECT_EQ(module->GetRopePerson1(), nullptr);
}

// The lift arm comes from the prototype's child "liftarm" with its offset; without the child
// there is none; the strap is made all the same and hidden until the second rope goes out.
TEST_F(RopeHelicopters, LiftArmFromTheChildAndTheStrapAlways) {
  PrototypeManager manager;
  Prototype* strap = manager.CreatePrototype(0, BLWString(u"ObjectChildren"), BLWString(EVehicleFunctionRopeHeli::kStrapPrototype));
  Prototype* arm = manager.CreatePrototype(0, BLWString(u"ObjectChildren"), BLWString(u"liftarm.zqp"));
  ASSERT_NE(strap, nullptr);
  ASSERT_NE(arm, nullptr);
  auto withArm = MakeVehiclePrototype(VehicleTraits().TaskType(VT_BH).Name(u"bh"));
  auto* child = new PrototypeChild();
  child->mName = BLWString(u"LiftArm");
  child->mPrototype = arm;
  child->mPosition = {10.0f, 20.0f, 30.0f, 1.0f};
  withArm->mChildren.push_back(child);
  for (VehiclePrototype* prototype : {withArm.get(), static_cast<VehiclePrototype*>(HeliPrototype(VT_BH))}) {
    const bool hasChild = prototype == withArm.get();
    SCOPED_TRACE(hasChild ? "with the child" : "without the child");
    EVehicle* heli = AddVehicle(prototype, {0.0f, 0.0f, 500.0f}, kHalf);
    auto* module = ModuleOf<EVehicleFunctionBH>(heli);
    ASSERT_NE(module, nullptr);
    if (module == nullptr) {
      continue;
    }
    EXPECT_EQ(module->GetLiftArm() != nullptr, hasChild);
    EObject* strapObject = module->GetStrap();
    ASSERT_NE(strapObject, nullptr);
    if (strapObject != nullptr) {
      EXPECT_TRUE(EGenericObject::IsObjectHidden(*strapObject));
      module->LetDownRope2To({0.0f, 0.0f, 0.0f, 1.0f}, nullptr);
      module->mRope2Length = 300.0f;
      module->RebuildRopes();
      EXPECT_FALSE(EGenericObject::IsObjectHidden(*strapObject));
      EXPECT_FLOAT_EQ(strapObject->mPosition.z, module->mRope2Bottom.z);
      module->HideRope2();
      EXPECT_TRUE(EGenericObject::IsObjectHidden(*strapObject));
    }
    module->Update();
    if (EObject* liftArm = module->GetLiftArm()) {
      EXPECT_FLOAT_EQ(liftArm->mPosition.x, heli->mPosition.x + 10.0f);
      EXPECT_FLOAT_EQ(liftArm->mPosition.z, heli->mPosition.z + 30.0f);
    }
    EXPECT_EQ(module->mAttachedObjects.size(), hasChild ? 2u : 1u);
    module->Release();
    EXPECT_TRUE(module->mAttachedObjects.empty());
    scene->RemoveActor(heli);
  }
}

// The stored form keeps the second rope, the persons by identifier and the lift arm; the
// delta carries the second rope and the persons with their positions; ratings.
TEST_F(RopeHelicopters, StoredFormAndDelta) {
  EVehicle* host = AddHeli(VT_BH, 800.0f);
  EVehicle* client = AddHeli(VT_BH, 800.0f, 900.0f);
  EPerson* first = AddPerson(nullptr, {50.0f, 0.0f, 0.0f});
  EPerson* second = AddPerson(nullptr, {60.0f, 0.0f, 0.0f});
  auto* sender = ModuleOf<EVehicleFunctionBH>(host);
  auto* receiver = ModuleOf<EVehicleFunctionBH>(client);
  ASSERT_NE(sender, nullptr);
  ASSERT_NE(receiver, nullptr);
  if (sender == nullptr || receiver == nullptr) {
    return;
  }
  // The copies are made before the changes, so that the delta has them to send.
  scene->CreateNetShadow(host);
  scene->CreateNetShadow(client);
  sender->PullUpRope2(first, second);
  sender->mRope2Length = 345.0f;
  sender->mLiftArmPosition = {1.0f, 2.0f, 3.0f, 1.0f};
  NetBitStream stored = Archive(*sender);
  BLNetArchive reading(stored);
  EVehicleFunctionBH copy(client, VT_BH);
  ASSERT_TRUE(copy.SerializeFrom(reading));
  EXPECT_TRUE(copy.mRope2Out);
  EXPECT_EQ(copy.mRope2Length, 345.0f);
  EXPECT_EQ(copy.GetRopePerson1(), first);
  EXPECT_EQ(copy.GetRopePerson2(), second);
  EXPECT_EQ(copy.mLiftArmPosition.y, 2.0f);
  // Cut anywhere, the record fails.
  NetBitStream whole(stored);
  for (uint32_t cut = 0; cut < whole.GetBitLength(); cut += 13) {
    NetBitStream part;
    part.AppendStream(whole, cut);
    BLNetArchive damaged(part);
    EVehicleFunctionBH broken(client, VT_BH);
    EXPECT_FALSE(broken.SerializeFrom(damaged)) << cut;
  }

  struct Row {
    const char* change;
    void (*apply)(EVehicleFunctionBH&);
    int rating;
  } rows[] = {
      {"nothing", [](EVehicleFunctionBH&) {}, 0},
      {"second rope out", [](EVehicleFunctionBH& m) { m.mRope2Out = true; }, 2},
      {"second rope 30", [](EVehicleFunctionBH& m) { m.mRope2Length += 30.0f; }, 1},
      {"second rope 60", [](EVehicleFunctionBH& m) { m.mRope2Length += 60.0f; }, 2},
      {"person", [](EVehicleFunctionBH& m) { m.mRopePerson2 = 3; }, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.change);
    EVehicle* heli = AddHeli(VT_BH, 800.0f, 5000.0f);
    auto* module = ModuleOf<EVehicleFunctionBH>(heli);
    ASSERT_NE(module, nullptr);
    if (module == nullptr) {
      continue;
    }
    scene->CreateNetShadow(heli);
    row.apply(*module);
    BLNetArchive ask;
    EXPECT_EQ(module->WriteDelta(ask, DM_ASK), row.rating);
    scene->DropNetShadow(heli);
    scene->RemoveActor(heli);
  }

  first->mPosition = {11.0f, 12.0f, 13.0f};
  BLNetArchive delta;
  EXPECT_EQ(sender->WriteDelta(delta, DM_WRITE), 1);
  first->mPosition = {0.0f, 0.0f, 0.0f};
  BLNetArchive received(delta.GetStream());
  ASSERT_TRUE(receiver->ReadDelta(received));
  EXPECT_TRUE(receiver->mRope2Out);
  EXPECT_EQ(receiver->GetRopePerson1(), first);
  EXPECT_EQ(receiver->GetRopePerson2(), second);
  EXPECT_EQ(first->mPosition.y, 12.0f);
  BLNetArchive ask;
  EXPECT_EQ(sender->WriteDelta(ask, DM_ASK), 0);
  // A person let go travels as -1 and clears the client's reference.
  sender->mRopePerson2 = -1;
  BLNetArchive letGo;
  EXPECT_EQ(sender->WriteDelta(letGo, DM_WRITE), 1);
  BLNetArchive letGoReceived(letGo.GetStream());
  ASSERT_TRUE(receiver->ReadDelta(letGoReceived));
  EXPECT_EQ(receiver->GetRopePerson2(), nullptr);
  // The host hides its second rope: the client's goes too.
  sender->HideRope2();
  BLNetArchive hidden;
  sender->WriteDelta(hidden, DM_WRITE);
  BLNetArchive hiddenReceived(hidden.GetStream());
  ASSERT_TRUE(receiver->ReadDelta(hiddenReceived));
  EXPECT_FALSE(receiver->mRope2Out);
  EXPECT_FALSE(receiver->IsRope2Visible());
  scene->DropNetShadow(host);
  scene->DropNetShadow(client);
}

// The rope-rescue helicopter's delta bits: the helicopter's four clear flags, then the second
// rope's flags and values, the second person before the first.
TEST_F(RopeHelicopters, DeltaBitsInOrder) {
  EVehicle* heli = AddHeli(VT_BH, 800.0f);
  EPerson* hanging = AddPerson(nullptr, {60.0f, 0.0f, 0.0f});
  auto* module = ModuleOf<EVehicleFunctionBH>(heli);
  ASSERT_NE(module, nullptr);
  if (module != nullptr) {
    scene->CreateNetShadow(heli);
    module->mRope2Out = true;
    module->mRope2Length += 60.0f;
    module->mRopePerson2 = hanging->mID;
    hanging->mPosition = {11.0f, 12.0f, 13.0f};
    BLNetArchive delta;
    EXPECT_EQ(module->WriteDelta(delta, DM_WRITE), 1);
    BLNetArchive expected;
    for (int i = 0; i < 4; ++i) {
      expected.WriteBool(false);
    }
    expected.WriteBool(true);
    expected.WriteBool(true);
    expected.WriteBool(true);
    expected.WriteFloat(module->mRope2Length);
    expected.WriteBool(true);
    expected.WriteInt32(hanging->mID);
    expected.WriteVec3(hanging->mPosition);
    expected.WriteMat3(hanging->mRotation);
    expected.WriteBool(false);
    EXPECT_EQ(vehicleworld::MessageBits(delta), vehicleworld::MessageBits(expected));
    scene->DropNetShadow(heli);
  }
}

// The engineer is the first passenger offering "Repair"; the "squad" column and the box test
// decide.
TEST_F(RopeHelicopters, EngineerLetDown) {
  EVehicle* heli = AddHeli(VT_BH, 800.0f);
  auto* module = ModuleOf<EVehicleFunctionBH>(heli);
  ASSERT_NE(module, nullptr);
  if (module == nullptr) {
    return;
  }
  // Without passengers there is no engineer.
  EXPECT_FALSE(module->CanLetDownEngineerAt(nullptr, {}));
  static personworld::Command repair("Repair");
  personworld::PrototypeTraits traits;
  traits.commands = {"Repair"};
  auto engineerPrototype = personworld::MakePrototype(traits);
  auto medicPrototype = personworld::MakePrototype(personworld::PrototypeTraits());
  EPerson* medic = AddPerson(medicPrototype.get(), {100.0f, 0.0f, 0.0f});
  EPerson* engineer = AddPerson(engineerPrototype.get(), {200.0f, 0.0f, 0.0f});
  heli->SetPassengerCapacity(2, true);
  ASSERT_TRUE(heli->AddPassenger(medic));
  EXPECT_FALSE(module->CanLetDownEngineerAt(nullptr, {}));
  ASSERT_TRUE(heli->AddPassenger(engineer));
  EXPECT_TRUE(module->CanLetDownEngineerAt(nullptr, {}));
  // The "squad" column decides.
  routeFinder.terrain = 0.0f;
  EXPECT_FALSE(module->CanLetDownEngineerAt(nullptr, {}));
  EXPECT_EQ(routeFinder.columns.back(), 10);
}

}  // namespace
