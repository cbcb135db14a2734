// The fire-fighting aircraft (type 9) and the police and fire drones (types 303 and 411) over the
// vehicle tests' world: the water drop (once per target, around the plane, sparing aircraft,
// helicopters and the evacuation transport), the water cloud's switching, the engine sound across
// a savegame, the target's delta; the drones' wobble, the police drone's rank and the thermal
// view's choice, the fire drone's scan marks and the flying sounds; the modules' records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "baselib/archive.h"
#include "baselib/devices.h"
#include "game/actions/action.h"
#include "game/actions/action_list.h"
#include "game/actions/police_actions.h"
#include "game/actors/drone_scan.h"
#include "game/vehicles/function_drones.h"
#include "game/vehicles/function_lf.h"
#include "game/vehicles/vehicle_sounds.h"
#include "net/bitstream.h"
#include "net/netarchive.h"
#include "particles/particle_effect.h"
#include "particles/particle_manager.h"
#include "tests/vehicles/vehicle_world.h"

namespace {

using vehicleworld::MakeVehiclePrototype;
using vehicleworld::VehicleTraits;

// Cuts each UTF-16 unit down to one char, so only ASCII urls come through unchanged, which is
// enough for comparing with the plain literals below. A null url gives an empty string.
std::string Narrow(const char16_t* url) {
  std::string narrow;
  for (const char16_t* c = url; c != nullptr && *c != 0; ++c) narrow += static_cast<char>(*c);
  return narrow;
}

// Hands out new handles and records what plays, stops and moves.
class Sounds : public VehicleSounds {
 public:
  // One started sound. The handle is the very number the module got back, so a test can match a
  // module's sound field with the entry that started it.
  struct Played {
    std::string url;
    int handle;
    bool local;
    bool loop;
  };
  // Stores next before raising it, so the recorded and the returned handle agree: the first sound
  // is 41 in both places, the second 42.
  int PlayLocal(const char16_t* url, const eng::Vec3& position, bool loop) override {
    (void)position;
    played.push_back({Narrow(url), next, true, loop});
    return next++;
  }
  // The shared call has no loop argument. It is recorded as not local and looping, which keeps it
  // apart from a PlayLocal entry.
  int PlaySharedLoop(const char16_t* url, const eng::Vec3& position) override {
    (void)position;
    played.push_back({Narrow(url), next, false, true});
    return next++;
  }
  // Both ways of stopping fill the same list, so a test sees which handle was stopped but not by
  // which call.
  void StopLocal(int handle) override { stopped.push_back(handle); }
  void Stop(int handle) override { stopped.push_back(handle); }
  void Move(int handle, const eng::Vec3& position) override { moved.emplace_back(handle, position); }
  // Starts above 0 because the tests read a handle of 0 as "no sound". It is never reset, so each
  // start within a test has its own number.
  int next = 41;
  std::vector<Played> played;
  std::vector<int> stopped;
  std::vector<std::pair<int, eng::Vec3>> moved;
};

// Keeps only the last drone it was told to show. Null stands both for "never called" and for "show
// nothing", so a test that expects null has to see a drone shown first.
class Hud : public SceneHud {
 public:
  void ShowThermalView(EGenericObject* drone) override { shown = drone; }
  EGenericObject* shown = nullptr;
};

// Adds a list of water drops, target and radius, to the world's mission, whose string log of other
// calls is still there for CallsStartingWith.
class Mission : public vehicleworld::Mission {
 public:
  bool OnFirePlaneDrop(const eng::Vec4& target, float radius) override {
    drops.push_back({target, radius});
    return true;
  }
  std::vector<std::pair<eng::Vec4, float>> drops;
};

// Records score awards as (player, score kind) pairs in the order they come. The list must be
// cleared by hand when a test runs several cases.
class Session : public vehicleworld::Session {
 public:
  void AddPlayerScore(int player, int scoreKind) override { scores.emplace_back(player, scoreKind); }
  std::vector<std::pair<int, int>> scores;
};

// A plain object of the scene.
class Thing final : public EGenericObject {
 public:
  // The prototype may be null. A given one stays owned by the caller and has to outlive the
  // object.
  explicit Thing(Prototype* prototype) : EGenericObject(AK_OBJECT, prototype) {}
};

// A search, fly-up or load-up action: its class name, phase and running time.
class ProgressAction final : public EAction, public DroneActionProgress {
 public:
  // Keeps the name pointer without copying the text, so it must outlive the action. The tests pass
  // string literals.
  ProgressAction(const char* name, int32_t phase, float seconds) : mClass(name), mPhase(phase), mSeconds(seconds) {}
  uint8_t GetTypeId() const override { return 0; }
  // The name is free to choose, so this one class can pose as a search, a load-up, a fly-up or a
  // move, and the drones' reactions can be tested without running the real actions.
  const char* GetName() const override { return mClass; }
  // Never finishes, so a pushed action stays in the vehicle's list with a fixed phase and time
  // until the test clears the list or removes the vehicle.
  EActionResult Update() override { return AR_RUNNING; }
  int32_t GetDronePhase() const override { return mPhase; }
  float GetDroneRunningTime() const override { return mSeconds; }

 private:
  const char* mClass;
  int32_t mPhase;
  float mSeconds;
};

// The fixture for both groups of tests. It puts the recording sounds, HUD, session and mission in
// place of the game's, and has helpers to place vehicles, move a plane by hand and pass a module's
// record through an archive.
class AircraftWorld : public vehicleworld::World {
 protected:
  // The base world comes first, then the devices and the particle manager, and all of it before a
  // test adds a vehicle, since a module's first Update may already start a sound or a cloud.
  void SetUp() override {
    vehicleworld::World::SetUp();
    FSCreateCoreDevices();
    ParticleManager::Create();
    SetVehicleSounds(&sounds);
    SetSceneHud(&hud);
    SetSceneGameSession(&session);
    session.mission = &mission;
  }
  // The world goes first, while the sounds, the HUD and the particle manager are still there for
  // modules that let go of their sound or cloud. Only then are the global pointers cleared, as
  // they point at members of this fixture.
  void TearDown() override {
    vehicleworld::World::TearDown();
    SetSceneHud(nullptr);
    SetVehicleSounds(nullptr);
    ParticleManager::Destroy();
    FSDestroyCoreDevices();
  }

  // Makes a new prototype on each call. The vector owns it through a unique_ptr, so the returned
  // pointer stays valid when the vector grows, and it lives until after TearDown has removed the
  // vehicles.
  VehiclePrototype* Prototype(int32_t type) {
    prototypes.push_back(MakeVehiclePrototype(VehicleTraits().TaskType(type)));
    return prototypes.back().get();
  }
  EVehicle* Vehicle(int32_t type, const eng::Vec3& at, float halfSize = 100.0f) {
    return AddVehicle(Prototype(type), at, halfSize);
  }
  // A plane at the point, installed (engine on) and sent to the target.
  EVehicleFunctionLF& Plane(const eng::Vec3& at, const eng::Vec4& target) {
    // Remembers only the latest plane. FlyTo moves this one, so it has to be given the module of
    // the last plane made.
    plane = Vehicle(VT_LF, at, 50.0f);
    auto* module = dynamic_cast<EVehicleFunctionLF*>(plane->GetFunction());
    // EXPECT, not ASSERT, because gtest's ASSERT macros return without a value and this method
    // returns a reference. The static module below stands in after a failure, so the test can go
    // on to report it.
    EXPECT_NE(module, nullptr);
    static EVehicleFunctionLF none(nullptr, VT_LF);
    if (module == nullptr) return none;
    module->SetDropTarget(target);
    return *module;
  }
  // Sets the position outright and updates the module once. Nothing happens on the way between two
  // points, so each call checks exactly one distance.
  void FlyTo(EVehicleFunctionLF& module, const eng::Vec3& at) {
    plane->mPosition = at;
    module.Update();
  }
  // Returns a copy of the written stream, so the module can be changed or released afterwards
  // without touching the stored record.
  static NetBitStream Store(EVehicleFunction& module) {
    BLNetArchive out;
    EXPECT_TRUE(module.SerializeTo(out));
    return out.GetStream();
  }
  // Succeeds only if the module accepts the record and the archive itself has not failed, for
  // example by running out of data.
  static bool Load(EVehicleFunction& module, const NetBitStream& stream) {
    BLNetArchive in(stream);
    return module.SerializeFrom(in) && !in.HasFailed();
  }
  // Appends, so several calls leave the actions in the order they were pushed. The ASSERT leaves
  // only this helper, and the calling test carries on after a failure.
  static void Push(EVehicle& vehicle, const char* name, int32_t phase, float seconds) {
    ASSERT_NE(EActionList::Push(vehicle, APM_APPEND, false, std::make_unique<ProgressAction>(name, phase, seconds), {}),
              nullptr);
  }

  Sounds sounds;
  Hud hud;
  Mission mission;
  Session session;
  EVehicle* plane = nullptr;
  // Owns the prototypes of the vehicles made here. As a member it is destroyed after TearDown,
  // when the world has already been taken down.
  std::vector<std::unique_ptr<VehiclePrototype>> prototypes;
};

// ------------------------------------------------------------------------------------------
// Fire-fighting aircraft
// ------------------------------------------------------------------------------------------

class FireAircraft : public AircraftWorld {};

// A module without a vehicle stays switched off, while one that belongs to a vehicle is on before
// its first Update. The sound itself only begins with that Update. At 5000 units from the target
// neither cloud nor drop gets in the way.
TEST_F(FireAircraft, ANewModuleHasTheEngineOffUntilInstalled) {
  EVehicleFunctionLF loose(nullptr, VT_LF);
  EXPECT_FALSE(loose.mEngineOn);
  EXPECT_EQ(loose.mEngineSound, 0);
  EXPECT_FLOAT_EQ(loose.mDropRadius, 750.0f);
  EVehicleFunctionLF& module = Plane({5000.0f, 0.0f, 300.0f}, {0.0f, 0.0f, 0.0f, 1.0f});
  EXPECT_TRUE(module.mEngineOn);
  module.Update();
  ASSERT_EQ(sounds.played.size(), 1u);
  EXPECT_EQ(sounds.played[0].url, "mod:Audio/FX/vehicles/Airplane01.wav");
  EXPECT_TRUE(sounds.played[0].local);
  EXPECT_TRUE(sounds.played[0].loop);
  EXPECT_EQ(module.mEngineSound, sounds.played[0].handle);
  // The sound follows the plane and is started once.
  FlyTo(module, {4000.0f, 0.0f, 300.0f});
  EXPECT_EQ(sounds.played.size(), 1u);
  ASSERT_FALSE(sounds.moved.empty());
  EXPECT_EQ(sounds.moved.back().first, module.mEngineSound);
  EXPECT_FLOAT_EQ(sounds.moved.back().second.x, 4000.0f);
  // Released: cloud and sound gone, engine off.
  const int handle = module.mEngineSound;
  // Release zeroes the sound field, which is why the handle was copied beforehand.
  module.Release();
  EXPECT_FALSE(module.mEngineOn);
  EXPECT_EQ(module.mEngineSound, 0);
  // Comparing the whole list proves that this handle was stopped exactly once and nothing else
  // with it.
  EXPECT_EQ(sounds.stopped, std::vector<int>{handle});
}

// The plane hangs 10 units from its target, well within drop range, so being hidden is the only
// thing that holds the drop back. It runs through the vehicle's Tick instead of FlyTo so that the
// vehicle's own handling of hiding takes part.
TEST_F(FireAircraft, AHiddenPlaneMakesNoSoundAndDropsNothing) {
  EVehicle* car = Vehicle(4, {0.0f, 0.0f, 0.0f});
  EVehicleFunctionLF& module = Plane({0.0f, 0.0f, 300.0f}, {10.0f, 0.0f, 0.0f, 1.0f});
  plane->Hide();
  ASSERT_TRUE(plane->IsHidden());
  plane->Tick();
  EXPECT_TRUE(sounds.played.empty());
  EXPECT_FALSE(module.mDropped);
  EXPECT_FLOAT_EQ(car->mEnergy, 5000.0f);
  plane->Show();
  // The same position now drops the water and starts the sound, which shows that the hidden tick
  // used nothing up.
  plane->Tick();
  EXPECT_TRUE(module.mDropped);
  EXPECT_EQ(sounds.played.size(), 1u);
}

// Pins the drop distance between two points at equal height: at 250 units the plane still holds
// its water, at 199 it lets go. The car stands 100 units off the target, inside the drop radius of
// 750.
TEST_F(FireAircraft, TheDropHappensOnceUntilANewTarget) {
  EVehicle* car = Vehicle(4, {100.0f, 0.0f, 0.0f});
  EVehicleFunctionLF& module = Plane({3000.0f, 0.0f, 300.0f}, {0.0f, 0.0f, 0.0f, 1.0f});
  FlyTo(module, {250.0f, 0.0f, 300.0f});
  EXPECT_FALSE(module.mDropped);
  EXPECT_FLOAT_EQ(car->mEnergy, 5000.0f);
  FlyTo(module, {199.0f, 0.0f, 300.0f});
  EXPECT_TRUE(module.mDropped);
  // 0.75 of 5000 taken; 1250 (25 %) stays above the 11 % defect line.
  EXPECT_FLOAT_EQ(car->mEnergy, 1250.0f);
  EXPECT_FALSE(car->mSmoking);
  ASSERT_EQ(mission.drops.size(), 1u);
  EXPECT_FLOAT_EQ(mission.drops[0].first.x, 0.0f);
  EXPECT_FLOAT_EQ(mission.drops[0].second, 750.0f);
  // Circling back over the target does nothing.
  for (const eng::Vec3& at : {eng::Vec3{-2000.0f, 0.0f, 300.0f}, eng::Vec3{0.0f, 10.0f, 300.0f},
                              eng::Vec3{50.0f, 0.0f, 300.0f}})
    FlyTo(module, at);
  // Two of the three points lie only 10 and 50 units from the target. Without the mDropped flag
  // the car would have been hit again.
  EXPECT_FLOAT_EQ(car->mEnergy, 1250.0f);
  EXPECT_EQ(mission.drops.size(), 1u);
  // A new target arms the next drop: this one makes the car defect.
  module.SetDropTarget({40.0f, 0.0f, 55.0f, 1.0f});
  // The setter flattens the target: a height of 55 goes in and 0 comes out.
  EXPECT_FLOAT_EQ(module.mDropTarget.z, 0.0f);
  // Setting the target is what clears the flag, and the plane can then drop again.
  EXPECT_FALSE(module.mDropped);
  FlyTo(module, {60.0f, 0.0f, 300.0f});
  EXPECT_TRUE(module.mDropped);
  // Even a cut of 0.75 from the remaining 1250 leaves just 312.5, or 6.25 % of 5000, which is
  // below the 11 % line.
  EXPECT_TRUE(car->mSmoking);
  EXPECT_EQ(mission.drops.size(), 2u);
}

// Puts ten vehicles in a row under one drop and checks which of them lose energy.
TEST_F(FireAircraft, AircraftHelicoptersAndTheEvacuationTransportAreSpared) {
  struct Case {
    int32_t type;
    bool damaged;
  };
  // The spared types follow from the list and not from being able to fly: the TV helicopter and
  // the police drone are damaged like the car and the taxi.
  const Case cases[] = {{VT_LF, false}, {VT_PHC, false},  {VT_RHC, false},       {VT_BH, false},
                        {VT_SEKHC, false}, {VT_TRANS_EVAC, false}, {4, true}, {VT_TV_HELI, true},
                        {VT_SEKD, true},   {VT_TAXI, true}};
  std::vector<std::pair<const Case*, EVehicle*>> vehicles;
  float x = -600.0f;
  for (const Case& c : cases) {
    vehicles.emplace_back(&c, Vehicle(c.type, {x, 300.0f, 0.0f}, 40.0f));
    // Steps of 120 with a half size of 40 leave gaps of 40 between the boxes. The row runs from x
    // -600 to 480 at y 300, so even the farthest vehicle is about 671 units from the plane, inside
    // the radius of 750.
    x += 120.0f;
  }
  EVehicleFunctionLF& module = Plane({3000.0f, 0.0f, 300.0f}, {0.0f, 0.0f, 0.0f, 1.0f});
  FlyTo(module, {0.0f, 0.0f, 300.0f});
  ASSERT_TRUE(module.mDropped);
  // The plane is in the middle of its own drop and is spared as well.
  EXPECT_FLOAT_EQ(plane->mEnergy, 5000.0f);
  for (const auto& [c, vehicle] : vehicles) {
    SCOPED_TRACE(c->type);
    EXPECT_FLOAT_EQ(vehicle->mEnergy, c->damaged ? 1250.0f : 5000.0f);
  }
}

// Tells the two possible centres apart by dropping 190 units short of the target, still close
// enough to trigger.
TEST_F(FireAircraft, ObjectsAreCollectedAroundThePlaneNotTheTarget) {
  auto personPrototype = personworld::MakePrototype({});
  // The plane drops at (0, 190): its square reaches y 940 and down to y -560 (cells to -640).
  EPerson* underPlane = AddPerson(personPrototype.get(), {0.0f, 900.0f, 0.0f});
  // This person is 740 units from the target but 930 from the plane, so a drop centred on the
  // target would hit them. The one at y 900 is the opposite case, 710 units from the plane and 900
  // from the target.
  EPerson* nearTarget = AddPerson(personPrototype.get(), {0.0f, -740.0f, 0.0f});
  // Outside on either reading: with its half size of 50 the car's box begins at y -850.
  EVehicle* farCar = Vehicle(4, {0.0f, -900.0f, 0.0f}, 50.0f);
  EVehicleFunctionLF& module = Plane({0.0f, 3000.0f, 300.0f}, {0.0f, 0.0f, 0.0f, 1.0f});
  FlyTo(module, {0.0f, 190.0f, 300.0f});
  ASSERT_TRUE(module.mDropped);
  // 0.75 of the person's 1000 health, cause 0.
  EXPECT_FLOAT_EQ(underPlane->mHealth, 250.0f);
  // The full list is compared, so the person must be damaged once and not once per grid cell or
  // pass.
  EXPECT_EQ(mission.CallsStartingWith("damaged:" + std::to_string(underPlane->GetId())),
            std::vector<std::string>{"damaged:" + std::to_string(underPlane->GetId()) + ":0"});
  EXPECT_FLOAT_EQ(nearTarget->mHealth, 1000.0f);
  EXPECT_FLOAT_EQ(farCar->mEnergy, 5000.0f);
  // The mission hears of the target, not of the plane's position.
  ASSERT_EQ(mission.drops.size(), 1u);
  EXPECT_FLOAT_EQ(mission.drops[0].first.y, 0.0f);
}

// Cooling happens in each kind of game, but the score is given only by the host of a multiplayer
// game, and only for the object that was burning when the water came.
TEST_F(FireAircraft, FireObjectsAreCooledAndAHostCountsTheStillBurningOnes) {
  struct Case {
    bool multiplayer;
    bool host;
    size_t scores;
  };
  for (const Case& c : {Case{false, false, 0}, Case{true, false, 0}, Case{true, true, 1}}) {
    // Gives each case its own number in a failure message: 0 for single player, 2 for a client and
    // 3 for a host.
    SCOPED_TRACE(c.multiplayer * 2 + c.host);
    session.multiplayer = c.multiplayer;
    session.host = c.host;
    session.scores.clear();
    auto* burning = static_cast<EFireObject*>(scene->AddActor(new EFireObject({50.0f, 0.0f, 0.0f, 1.0f}, 50.0f, 100.0f, "Standard"), true));
    auto* cold = static_cast<EFireObject*>(scene->AddActor(new EFireObject({-50.0f, 0.0f, 0.0f, 1.0f}, 50.0f, 100.0f, "Standard"), true));
    burning->mBurning = true;
    burning->mHeat = 200.0f;
    // Hot but not burning: it is cooled like the other one, yet it must not add a second score on
    // the host.
    cold->mHeat = 300.0f;
    EVehicleFunctionLF& module = Plane({3000.0f, 0.0f, 300.0f}, {0.0f, 0.0f, 0.0f, 1.0f});
    // The score is credited to the plane's player, so the expected pair below begins with 2.
    plane->SetPlayer(2);
    FlyTo(module, {0.0f, 0.0f, 300.0f});
    ASSERT_TRUE(module.mDropped);
    // The drop takes 1000 off the heat and does not stop at zero: 200 becomes -800, and the cold
    // object's 300 becomes -700.
    EXPECT_FLOAT_EQ(burning->mHeat, -800.0f);
    EXPECT_FLOAT_EQ(cold->mHeat, -700.0f);
    ASSERT_EQ(session.scores.size(), c.scores);
    if (c.scores == 1) {
      EXPECT_EQ(session.scores[0], std::make_pair(2, static_cast<int>(SceneGameSession::ECS_LF)));
    }
    // The scene lives through all the cases, so both objects and the plane have to go, or the next
    // drop would find them again.
    scene->RemoveActor(burning);
    scene->RemoveActor(cold);
    scene->RemoveActor(plane);
  }
}

// The cloud goes on below 1000 units and off above, and at exactly 1000 it keeps its state, so
// 1000 appears with both results in the table. Only the flat distance counts: at x 999 and 300 up
// the plane is about 1043 away in space, yet the cloud comes on.
TEST_F(FireAircraft, TheCloudSwitchesAtAThousandBothWays) {
  struct Step {
    float x;
    bool on;
  };
  // Plane and target share y 100, so the flat distance is simply the size of x. The y also keeps
  // the target from being zero, which would suppress the cloud.
  EVehicleFunctionLF& module = Plane({3000.0f, 100.0f, 300.0f}, {0.0f, 100.0f, 0.0f, 1.0f});
  // Exactly 1000 changes nothing either way.
  const Step steps[] = {{1500.0f, false}, {1000.0f, false}, {999.0f, true},  {1000.0f, true},
                        {1001.0f, false}, {1000.0f, false}, {-999.0f, true}, {-1200.0f, false}};
  ParticleEffect* last = nullptr;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.x);
    FlyTo(module, {step.x, 100.0f, 300.0f});
    EXPECT_EQ(module.mCloudActive, step.on);
    // Reads as "there is an effect exactly when the cloud is on now or has been on before".
    // Switching off must keep the effect object, and before the first switching on there must be
    // none.
    ASSERT_NE(module.mCloudEffect == nullptr, step.on || last != nullptr);
    if (module.mCloudEffect != nullptr) {
      EXPECT_TRUE(ParticleManager::Get()->IsLive(module.mCloudEffect));
      // A cloud on follows the plane; one off is frozen where it was left.
      EXPECT_EQ(module.mCloudEffect->IsFrozen(), !step.on);
      if (step.on) {
        EXPECT_FLOAT_EQ(module.mCloudEffect->GetPosition().x, step.x);
      }
      // Remembers that an effect has existed, which is what the check at the top of the next step
      // relies on.
      last = module.mCloudEffect;
    }
  }
}

// A target at the origin counts as no target for the cloud, even at distances far below 1000. The
// drop makes no such exception, as other tests here drop at the origin.
TEST_F(FireAircraft, AZeroTargetNeverShowsTheCloud) {
  EVehicleFunctionLF& module = Plane({3000.0f, 0.0f, 300.0f}, {0.0f, 0.0f, 0.0f, 1.0f});
  module.mDropTarget = {0.0f, 0.0f, 0.0f, 1.0f};
  for (float x : {900.0f, 300.0f, 20.0f, 0.0f}) {
    plane->mPosition = {x, 0.0f, 300.0f};
    // Calls the effects step alone, so no drop mixes with the result.
    module.UpdateEffects();
    EXPECT_FALSE(module.mCloudActive);
    EXPECT_EQ(module.mCloudEffect, nullptr);
  }
}

// A handle is only good for the run that made it, so a record can say that a sound was playing but
// the loading module must start its own.
TEST_F(FireAircraft, ASavegameTakenWithTheEngineRunningPlaysItAgainUnderANewHandle) {
  EVehicleFunctionLF& module = Plane({3000.0f, 0.0f, 300.0f}, {120.0f, -40.0f, 0.0f, 1.0f});
  // At x 900 the plane is about 781 units from the target, near enough for the cloud but too far
  // for the drop, so the record holds a running cloud and an unused drop.
  FlyTo(module, {900.0f, 0.0f, 300.0f});
  ASSERT_TRUE(module.mCloudActive);
  const int oldHandle = module.mEngineSound;
  ASSERT_GT(oldHandle, 0);
  const NetBitStream saved = Store(module);

  EVehicle* loaded = Vehicle(VT_LF, {900.0f, 0.0f, 300.0f}, 50.0f);
  auto* reader = dynamic_cast<EVehicleFunctionLF*>(loaded->GetFunction());
  ASSERT_NE(reader, nullptr);
  if (reader != nullptr) {
    // Switched off by hand, as a newly installed module is already on. The true value after
    // loading then has to come from the record.
    reader->mEngineOn = false;
    ASSERT_TRUE(Load(*reader, saved));
    EXPECT_TRUE(reader->mEngineOn);
    EXPECT_TRUE(reader->mCloudActive);
    EXPECT_FLOAT_EQ(reader->mDropTarget.x, 120.0f);
    EXPECT_FLOAT_EQ(reader->mDropTarget.y, -40.0f);
    // A new sound, not the stored handle.
    ASSERT_EQ(sounds.played.size(), 2u);
    EXPECT_EQ(sounds.played[1].url, "mod:Audio/FX/vehicles/Airplane01.wav");
    EXPECT_NE(reader->mEngineSound, oldHandle);
    EXPECT_EQ(reader->mEngineSound, sounds.played[1].handle);
    // The stored cloud comes back as the cloud of a savegame.
    ASSERT_NE(reader->mCloudEffect, nullptr);
    if (reader->mCloudEffect != nullptr) {
      EXPECT_STREQ(reader->mCloudEffect->GetName().GetText(), "airextinguish");
    }
    // The next tick moves the new sound, and starts no third.
    loaded->mPosition = {800.0f, 0.0f, 300.0f};
    reader->Update();
    // The loaded module took over the handle of the sound it started, so Update moves that one and
    // does not start another.
    EXPECT_EQ(sounds.played.size(), 2u);
    EXPECT_EQ(sounds.moved.back().first, reader->mEngineSound);
  }
  // A savegame without the sound starts none.
  module.Release();
  const NetBitStream silent = Store(module);
  EVehicle* quiet = Vehicle(VT_LF, {0.0f, 0.0f, 300.0f}, 50.0f);
  auto* quietModule = dynamic_cast<EVehicleFunctionLF*>(quiet->GetFunction());
  ASSERT_NE(quietModule, nullptr);
  if (quietModule != nullptr) {
    ASSERT_TRUE(Load(*quietModule, silent));
    EXPECT_EQ(quietModule->mEngineSound, 0);
    EXPECT_FALSE(quietModule->mEngineOn);
    // Still the two from before: one by the first plane, one by the loaded one.
    EXPECT_EQ(sounds.played.size(), 2u);
  }
}

// A record must be taken whole or not at all. The reader's target and radius differ from those in
// the bad records, so a field copied too early would show.
TEST_F(FireAircraft, ARecordCutShortOrNotANumberIsRefusedAndChangesNothing) {
  EVehicleFunctionLF& module = Plane({3000.0f, 0.0f, 300.0f}, {5.0f, 6.0f, 0.0f, 1.0f});
  module.mDropRadius = std::numeric_limits<float>::quiet_NaN();
  // Writing does not object to the value, and Store expects success. The refusal comes on reading.
  const NetBitStream bad = Store(module);
  module.mDropRadius = 750.0f;
  EVehicle* other = Vehicle(VT_LF, {0.0f, 0.0f, 300.0f}, 50.0f);
  auto* reader = dynamic_cast<EVehicleFunctionLF*>(other->GetFunction());
  ASSERT_NE(reader, nullptr);
  if (reader != nullptr) {
    reader->SetDropTarget({1.0f, 2.0f, 0.0f, 1.0f});
    EXPECT_FALSE(Load(*reader, bad));
    EXPECT_FLOAT_EQ(reader->mDropRadius, 750.0f);
    EXPECT_FLOAT_EQ(reader->mDropTarget.x, 1.0f);
    // Cut short after the radius.
    BLNetArchive cut;
    cut.WriteBool(true);
    cut.WriteBool(false);
    // 500 differs from the reader's 750, so the check below notices if the radius is taken over
    // before the rest of the record has been read.
    cut.WriteFloat(500.0f);
    EXPECT_FALSE(Load(*reader, cut.GetStream()));
    EXPECT_FALSE(reader->mCloudActive);
    EXPECT_FLOAT_EQ(reader->mDropRadius, 750.0f);
    EXPECT_FLOAT_EQ(reader->mDropTarget.x, 1.0f);
  }
}

// Covers the three uses of a delta: asking how urgent it is, writing it while bringing the shadow
// up to date, and reading it on a client. The shadow holds what was last sent.
TEST_F(FireAircraft, TheTargetTravelsInTheDeltaBeyondATenth) {
  EVehicleFunctionLF& host = Plane({3000.0f, 0.0f, 300.0f}, {100.0f, 200.0f, 0.0f, 1.0f});
  EVehicleFunctionLF shadow(nullptr, VT_LF);
  EVehicle shadowVehicle;
  shadowVehicle.SetFunctionType(VT_LF);
  plane->mNetShadow = &shadowVehicle;
  auto* copy = dynamic_cast<EVehicleFunctionLF*>(shadowVehicle.GetFunction());
  ASSERT_NE(copy, nullptr);
  if (copy == nullptr) return;
  // A difference of 0.05 in x is below the tenth, so asking gives 0 and nothing needs to be sent.
  copy->mDropTarget = {100.05f, 200.0f, 0.0f, 1.0f};
  BLNetArchive ask;
  EXPECT_EQ(host.WriteDelta(ask, DM_ASK), 0);
  host.SetDropTarget({100.0f, 250.0f, 0.0f, 1.0f});
  EXPECT_EQ(host.WriteDelta(ask, DM_ASK), 2);
  BLNetArchive out;
  EXPECT_EQ(host.WriteDelta(out, DM_WRITE), 1);
  // Writing also copies the target into the shadow, and that is why the next question gives 0
  // again.
  EXPECT_FLOAT_EQ(copy->mDropTarget.y, 250.0f);
  EXPECT_EQ(host.WriteDelta(ask, DM_ASK), 0);
  EVehicleFunctionLF client(nullptr, VT_LF);
  BLNetArchive in(out.GetStream());
  ASSERT_TRUE(client.ReadDelta(in));
  EXPECT_FLOAT_EQ(client.mDropTarget.x, 100.0f);
  EXPECT_FLOAT_EQ(client.mDropTarget.y, 250.0f);
  // The shadow vehicle is a local variable while the plane lives on until TearDown, so the pointer
  // must be cleared before the test ends.
  plane->mNetShadow = nullptr;
}

// ------------------------------------------------------------------------------------------
// Drones
// ------------------------------------------------------------------------------------------

class Drones : public AircraftWorld {
 protected:
  // Hands the vehicle back through the reference because the drone tests use several vehicles at
  // once and also need them to push actions or remove them. The static module only serves after a
  // failed cast.
  EVehicleFunctionSEKD& Police(EVehicle*& vehicle, const eng::Vec3& at) {
    vehicle = Vehicle(VT_SEKD, at, 30.0f);
    auto* module = dynamic_cast<EVehicleFunctionSEKD*>(vehicle->GetFunction());
    EXPECT_NE(module, nullptr);
    static EVehicleFunctionSEKD none(nullptr, VT_SEKD);
    return module != nullptr ? *module : none;
  }
  EVehicleFunctionFWD& Fire(EVehicle*& vehicle, const eng::Vec3& at) {
    vehicle = Vehicle(VT_FWD, at, 30.0f);
    auto* module = dynamic_cast<EVehicleFunctionFWD*>(vehicle->GetFunction());
    EXPECT_NE(module, nullptr);
    static EVehicleFunctionFWD none(nullptr, VT_FWD);
    return module != nullptr ? *module : none;
  }
  // An object with one fire object, burning or not, of the prototype class.
  EGenericObject* Burnable(const eng::Vec3& at, bool burning, int prototypeClass = 0) {
    auto prototype = std::make_unique<::Prototype>(prototypeClass, BLWString(u"Objects"), BLWString(u"crate"),
                                                   BLWString(u"crate.zqp"));
    auto* object = static_cast<EGenericObject*>(scene->AddActor(new Thing(prototype.get()), false));
    // The object already holds the raw pointer. Moving the unique_ptr leaves the prototype at its
    // address, and the fixture keeps it for as long as the scene needs it.
    objectPrototypes.push_back(std::move(prototype));
    object->mPosition = at;
    object->SetBox(at - eng::Vec3{20.0f, 20.0f, 20.0f}, at + eng::Vec3{20.0f, 20.0f, 20.0f});
    // The object entered the scene before it had its position and box, so it is taken out of the
    // grid and put in again to be found in the right cells.
    scene->mGrid.RemoveObject(object, true);
    scene->mGrid.AddObject(object);
    auto* fire = static_cast<EFireObject*>(scene->AddActor(new EFireObject({at.x, at.y, at.z, 1.0f}, 50.0f, 100.0f, "Standard"), true));
    // The link is made in both directions: the fire object knows its owner here, and the owner
    // lists the fire object below. The drone's scan looks for objects that have such an entry.
    fire->mOwner = object;
    fire->mBurning = burning;
    object->mFireObjects.push_back(fire);
    return object;
  }
  // The scan settings are shared by the whole program, so they are reset and then filled by hand.
  // The distances in the scan tests are chosen for this radius of 500.
  void SetUp() override {
    AircraftWorld::SetUp();
    DroneScanSettings::Reset();
    DroneScanSettings& settings = DroneScanSettings::Get();
    settings.radius = 500.0f;
    settings.duration = 2.0f;
    settings.loaded = true;
  }
  // Resets the shared settings after the world is gone, so no later test inherits these values.
  void TearDown() override {
    AircraftWorld::TearDown();
    DroneScanSettings::Reset();
  }
  std::vector<std::unique_ptr<::Prototype>> objectPrototypes;
};

// Each update adds the step to the angle, and the step changes sign at the limit. One swing across
// a full degree at 0.03 takes about 34 updates, so 200 are plenty for more than three turns.
TEST_F(Drones, TheWobbleSwingsWithinHalfADegreeOnlyWhileShownAndNotUnderPhysics) {
  EVehicle* vehicle = nullptr;
  EVehicleFunctionFWD& drone = Fire(vehicle, {0.0f, 0.0f, 1000.0f});
  float lowest = 0.0f, highest = 0.0f;
  int flips = 0;
  float step = drone.mWobble.pitchStep;
  EXPECT_FLOAT_EQ(step, 0.03f);
  EXPECT_FLOAT_EQ(drone.mWobble.rollStep, 0.01f);
  for (int i = 0; i < 200; ++i) {
    drone.Update();
    lowest = std::min(lowest, drone.mWobble.pitch);
    highest = std::max(highest, drone.mWobble.pitch);
    // A changed step is the sign of a turn, so turns are counted without knowing at which update
    // they come.
    if (drone.mWobble.pitchStep != step) {
      ++flips;
      step = drone.mWobble.pitchStep;
    }
  }
  EXPECT_GT(flips, 3);
  // The angle may pass the limit by one step of 0.03, with 0.001 added for rounding. It turns
  // after crossing and is not clamped, so the highest value must also be above 0.5.
  EXPECT_LE(highest, 0.5f + 0.031f);
  EXPECT_GE(lowest, -0.5f - 0.031f);
  EXPECT_GT(highest, 0.5f);
  // Under physics both angles go back to 0.
  vehicle->mPhysicsMode = true;
  drone.Update();
  EXPECT_FLOAT_EQ(drone.mWobble.pitch, 0.0f);
  EXPECT_FLOAT_EQ(drone.mWobble.roll, 0.0f);
}

// The rank falls by one for each second of the search. Being airborne in the search adds 100 and
// tracking another 1000: phase 4 after 20 s gives 100 - 20 = 80, phase 6 after 50 s gives 1000 +
// 100 - 50 = 1050. In phases 2 and 3 the rank is just minus the seconds, and without a search it
// is -100000.
TEST_F(Drones, ThePoliceDroneRanksBySearchPhaseAndTime) {
  struct Case {
    const char* name;
    std::vector<std::pair<int32_t, float>> search;  // at most one: phase, seconds
    float rank;
    bool searching;
    bool tracking;
  };
  const Case cases[] = {
      {"no search", {}, -100000.0f, false, false},
      {"taking off", {{2, 3.0f}}, -3.0f, false, false},
      {"phase 3", {{3, 10.0f}}, -10.0f, false, false},
      {"searching", {{4, 20.0f}}, 80.0f, true, false},
      {"tracking 50 s", {{6, 50.0f}}, 1050.0f, true, true},
      {"phase 7", {{7, 5.0f}}, 1095.0f, true, true},
      {"phase 8", {{8, 5.0f}}, 95.0f, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EVehicle* vehicle = nullptr;
    EVehicleFunctionSEKD& drone = Police(vehicle, {0.0f, 0.0f, 400.0f});
    for (const auto& [phase, seconds] : c.search) Push(*vehicle, "EActionFindGangster", phase, seconds);
    drone.Update();
    EXPECT_FLOAT_EQ(drone.mViewPriority, c.rank);
    EXPECT_EQ(drone.mSearching, c.searching);
    EXPECT_EQ(drone.mTracking, c.tracking);
    // Each case makes its own drone, and the old one must leave the scene so that it takes no part
    // in the next.
    scene->RemoveActor(vehicle);
  }
}

TEST_F(Drones, TheRealSearchTurnsThePoliceDronesCameraOnOnceItHasClimbed) {
  // The search the send command gives the drone: its camera stays off while it takes off and
  // climbs, and turns on (with the rank of a search) once it has reached its height.
  EVehicle* vehicle = nullptr;
  EVehicleFunctionSEKD& drone = Police(vehicle, {0.0f, 0.0f, 0.0f});
  EActionFindGangster* search = vehicle->PushAction<EActionFindGangster>(APM_REPLACE);
  ASSERT_NE(search, nullptr);
  drone.Update();
  EXPECT_FALSE(drone.mSearching);
  bool climbed = false;
  // The limit of 2000 rounds makes a search that never gets up fail at the checks below instead of
  // running forever.
  for (int i = 0; i < 2000 && !drone.mSearching; ++i) {
    // The search moves first, so the drone judges the state just reached. When the loop ends, both
    // still speak of the same moment, and the rank can be compared with the running time exactly.
    search->Update();
    drone.Update();
    climbed = climbed || search->GetState() == EActionFindGangster::kClimb;
    if (!drone.mSearching) {
      // While the camera is off the search may be at kHover at the latest. Together with the check
      // after the loop this fixes the switch to the first state beyond it.
      EXPECT_LE(search->GetState(), EActionFindGangster::kHover) << i;
    }
  }
  EXPECT_TRUE(climbed);
  EXPECT_TRUE(drone.mSearching);
  EXPECT_GT(search->GetState(), EActionFindGangster::kHover);
  // The rank of a search that is not tracking: 100 less the running time, without the extra 1000.
  EXPECT_FLOAT_EQ(drone.mViewPriority, 100.0f - search->GetDroneRunningTime());
  EXPECT_GT(search->GetDroneRunningTime(), 0.0f);
}

// A search counts as flying in phase 2 but not in phase 1, a load-up in phase 2 but no longer in
// phase 3. In the row with both actions the load-up in front decides, and it already sounds in
// phase 0. Other actions have no say, whatever their phase.
TEST_F(Drones, ThePoliceDroneFliesBySearchAndLoadUpPhases) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, int32_t>> actions;
    bool flying;
  };
  const Case cases[] = {
      {"idle", {}, false},
      {"search taking off", {{"EActionFindGangster", 1}}, false},
      {"search flying", {{"EActionFindGangster", 2}}, true},
      {"load-up flying", {{"EActionLoadUpIntoVehicle", 2}}, true},
      {"load-up landed", {{"EActionLoadUpIntoVehicle", 3}}, false},
      {"load-up before a search", {{"EActionLoadUpIntoVehicle", 0}, {"EActionFindGangster", 0}}, true},
      {"other action", {{"EActionMove", 5}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EVehicle* vehicle = nullptr;
    EVehicleFunctionSEKD& drone = Police(vehicle, {0.0f, 0.0f, 400.0f});
    for (const auto& [name, phase] : c.actions) Push(*vehicle, name, phase, 1.0f);
    // The recorder is shared by all cases, so what earlier drones played has to be cleared for the
    // count below.
    sounds.played.clear();
    drone.Update();
    // The second update proves that a running sound is not started again.
    drone.Update();
    EXPECT_EQ(drone.mFlyingSound != 0, c.flying);
    ASSERT_EQ(sounds.played.size(), c.flying ? 1u : 0u);
    if (c.flying) {
      EXPECT_EQ(sounds.played[0].url, "mod:Audio/FX/Vehicles/sekd_flying.wav");
      EXPECT_TRUE(sounds.played[0].loop);
    }
    // Without actions the sound stops.
    vehicle->GetActionList().Clear();
    sounds.stopped.clear();
    drone.Update();
    EXPECT_EQ(drone.mFlyingSound, 0);
    // A drone that was silent must not stop anything, so the count is 0 for those cases.
    EXPECT_EQ(sounds.stopped.size(), c.flying ? 1u : 0u);
    scene->RemoveActor(vehicle);
  }
}

// The view belongs to one drone at a time, and each police drone's Update chooses it anew among
// all of them.
TEST_F(Drones, TheThermalViewShowsTheHighestLaunchedPoliceDrone) {
  EVehicle* idle = nullptr;
  EVehicle* first = nullptr;
  EVehicle* second = nullptr;
  EVehicleFunctionSEKD& idleDrone = Police(idle, {0.0f, 0.0f, 400.0f});
  EVehicleFunctionSEKD& firstDrone = Police(first, {100.0f, 0.0f, 400.0f});
  EVehicleFunctionSEKD& secondDrone = Police(second, {200.0f, 0.0f, 400.0f});
  // A carrier and a fire drone take no part.
  Vehicle(302, {300.0f, 0.0f, 0.0f});
  // Both searches give a rank of 100 - 30 = 70, so the choice between them depends on their order
  // alone.
  Push(*first, "EActionFindGangster", 4, 30.0f);
  Push(*second, "EActionFindGangster", 4, 30.0f);
  for (EVehicleFunctionSEKD* drone : {&idleDrone, &firstDrone, &secondDrone}) drone->SetLaunched(true);
  idleDrone.Update();
  firstDrone.Update();
  secondDrone.Update();
  // Equal ranks: the first one.
  EXPECT_EQ(hud.shown, first);
  EXPECT_EQ(EVehicleFunctionSEKD::FindThermalViewDrone(), first);
  // The second tracks and ranks higher.
  second->GetActionList().Clear();
  Push(*second, "EActionFindGangster", 6, 50.0f);
  secondDrone.Update();
  EXPECT_FLOAT_EQ(secondDrone.mViewPriority, 1050.0f);
  EXPECT_EQ(hud.shown, second);
  // The highest drone back in its carrier: the view shows nothing.
  secondDrone.SetLaunched(false);
  firstDrone.Update();
  // The first drone is still launched with rank 70, but the view does not fall back to it. The
  // highest rank is picked first, and only then does it matter whether that drone is launched.
  EXPECT_EQ(hud.shown, nullptr);
  // A client has the same choice from the received values.
  secondDrone.SetLaunched(true);
  secondDrone.UpdateOnClient();
  EXPECT_EQ(hud.shown, second);
}

// The scan works from the drone at height 100. The person is about 224 units away and the burning
// object about 316, both inside 500, while the object at y 560 is about 569 away.
TEST_F(Drones, TheFireDroneMarksPersonsAndObjectsWithFireInItsRadius) {
  EVehicle* vehicle = nullptr;
  EVehicleFunctionFWD& drone = Fire(vehicle, {0.0f, 0.0f, 100.0f});
  auto personPrototype = personworld::MakePrototype({});
  EPerson* person = AddPerson(personPrototype.get(), {200.0f, 0.0f, 0.0f});
  EGenericObject* burning = Burnable({0.0f, 300.0f, 0.0f}, true);
  EGenericObject* cool = Burnable({-300.0f, 0.0f, 0.0f}, false);
  EGenericObject* classFour = Burnable({0.0f, -300.0f, 0.0f}, true, 4);
  EGenericObject* far = Burnable({0.0f, 560.0f, 0.0f}, true);
  // Near enough to be found but without a fire object, and with no prototype at all, so the scan
  // must cope with a null one.
  auto* plain = static_cast<EGenericObject*>(scene->AddActor(new Thing(nullptr), false));
  plain->mPosition = {100.0f, 100.0f, 0.0f};
  plain->SetBox({80.0f, 80.0f, -20.0f}, {120.0f, 120.0f, 20.0f});
  scene->mGrid.AddObject(plain);

  // In its carrier it does not scan.
  drone.Update();
  EXPECT_FALSE(drone.mScanning);
  EXPECT_TRUE(drone.GetMarks().empty());
  drone.SetLaunched(true);
  drone.Update();
  EXPECT_TRUE(drone.mScanning);
  ASSERT_NE(drone.GetScanEffect(), nullptr);
  EXPECT_TRUE(drone.GetScanEffect()->mPlaced);
  std::vector<int32_t> marked;
  for (const auto& [id, mark] : drone.GetMarks()) marked.push_back(id);
  // Persons and objects with fire objects (burning or not), not class 4, not the drone itself,
  // not beyond the radius in three dimensions.
  std::vector<int32_t> expected{person->GetId(), burning->GetId(), cool->GetId()};
  std::sort(expected.begin(), expected.end());
  // Only the expected list is sorted, so the marks must come out in ascending order of their ids
  // for this to hold.
  EXPECT_EQ(marked, expected);
  // The mark is also a flag on the object itself, not just an entry in the drone's list.
  EXPECT_TRUE(burning->mDroneHighlight);
  (void)classFour;
  (void)far;

  // The person walks out of the radius: its mark goes.
  Stand(*person, {700.0f, 0.0f, 0.0f});
  drone.Update();
  EXPECT_EQ(drone.GetMarks().count(person->GetId()), 0u);
  EXPECT_EQ(drone.GetMarks().size(), 2u);
}

// One update after the move has begun must clear everything: the scanning flag, the marks and the
// highlight on the object.
TEST_F(Drones, AFireDroneThatStartsAMoveStopsScanningAndDropsAllMarksAtOnce) {
  EVehicle* vehicle = nullptr;
  EVehicleFunctionFWD& drone = Fire(vehicle, {0.0f, 0.0f, 100.0f});
  EGenericObject* burning = Burnable({0.0f, 200.0f, 0.0f}, true);
  drone.SetLaunched(true);
  drone.Update();
  ASSERT_EQ(drone.GetMarks().size(), 1u);
  ASSERT_NE(drone.mFlyingSound, 0);
  Push(*vehicle, "EActionMove", 0, 0.0f);
  drone.Update();
  EXPECT_FALSE(drone.mScanning);
  EXPECT_TRUE(drone.GetMarks().empty());
  EXPECT_FALSE(burning->mDroneHighlight);
  // The scan effect object is kept when scanning ends and is only no longer placed, so the pointer
  // has to stay valid.
  ASSERT_NE(drone.GetScanEffect(), nullptr);
  EXPECT_FALSE(drone.GetScanEffect()->mPlaced);
  // Moving, it still flies and sounds.
  EXPECT_NE(drone.mFlyingSound, 0);
}

// Being launched is not enough for the sound: rising from the carrier and returning to it are
// silent, while hovering and moving are heard. A null action means the list stays empty.
TEST_F(Drones, TheFireDroneIsSilentInItsCarrierDuringFlyUpAndLoadUp) {
  struct Case {
    const char* name;
    bool launched;
    const char* action;
    bool sounding;
  };
  const Case cases[] = {
      {"in the carrier", false, nullptr, false},     {"hovering", true, nullptr, true},
      {"flying up", true, "EActionDroneFlyUp", false}, {"loading up", true, "EActionLoadUpIntoVehicle", false},
      {"moving", true, "EActionMove", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EVehicle* vehicle = nullptr;
    EVehicleFunctionFWD& drone = Fire(vehicle, {0.0f, 0.0f, 100.0f});
    drone.SetLaunched(c.launched);
    if (c.action != nullptr) Push(*vehicle, c.action, 0, 0.0f);
    sounds.played.clear();
    drone.Update();
    drone.Update();
    EXPECT_EQ(drone.mFlyingSound != 0, c.sounding);
    EXPECT_EQ(sounds.played.size(), c.sounding ? 1u : 0u);
    scene->RemoveActor(vehicle);
  }
}

// Covers the records of both drone types. The copies are loaded without ever being updated, so
// their wobble and their sound can only come from the record.
TEST_F(Drones, TheRecordsKeepTheWobbleAndStartAStoredFlyingSoundAnew) {
  EVehicle* policeVehicle = nullptr;
  EVehicleFunctionSEKD& police = Police(policeVehicle, {0.0f, 0.0f, 400.0f});
  Push(*policeVehicle, "EActionFindGangster", 4, 1.0f);
  police.Update();
  police.Update();
  ASSERT_GT(police.mFlyingSound, 0);
  const int oldPolice = police.mFlyingSound;
  EVehicle* fireVehicle = nullptr;
  EVehicleFunctionFWD& fire = Fire(fireVehicle, {500.0f, 0.0f, 1000.0f});
  fire.SetLaunched(true);
  fire.Update();
  ASSERT_GT(fire.mFlyingSound, 0);
  const int oldFire = fire.mFlyingSound;

  EVehicle* policeCopy = nullptr;
  EVehicleFunctionSEKD& policeRead = Police(policeCopy, {0.0f, 0.0f, 400.0f});
  // The copy has no search action, and still its sound starts, because the record says that one
  // was playing.
  ASSERT_TRUE(Load(policeRead, Store(police)));
  EXPECT_FLOAT_EQ(policeRead.mWobble.pitch, police.mWobble.pitch);
  EXPECT_FLOAT_EQ(policeRead.mWobble.rollStep, police.mWobble.rollStep);
  EXPECT_GT(policeRead.mFlyingSound, 0);
  EXPECT_NE(policeRead.mFlyingSound, oldPolice);
  EVehicle* fireCopy = nullptr;
  EVehicleFunctionFWD& fireRead = Fire(fireCopy, {0.0f, 0.0f, 1000.0f});
  ASSERT_TRUE(Load(fireRead, Store(fire)));
  EXPECT_TRUE(fireRead.mLaunched);
  EXPECT_GT(fireRead.mFlyingSound, 0);
  EXPECT_NE(fireRead.mFlyingSound, oldFire);
  EXPECT_FLOAT_EQ(fireRead.mWobble.roll, fire.mWobble.roll);

  // A wobble that is not a number is refused and changes nothing.
  fire.mWobble.pitch = std::numeric_limits<float>::infinity();
  const float before = fireRead.mWobble.pitch;
  // Writing infinity works, but reading refuses it just like the aircraft's bad radius, and the
  // angle loaded earlier must remain.
  EXPECT_FALSE(Load(fireRead, Store(fire)));
  EXPECT_FLOAT_EQ(fireRead.mWobble.pitch, before);
}

// A delta's rating tells how urgent it is. A rank change of 0.5 is not worth sending, 5 gives
// rating 1 and 20 gives 2, and a changed launched flag gives 2 even with the same rank.
TEST_F(Drones, TheDeltasCarryFlagsRankAndScanning) {
  EVehicle* vehicle = nullptr;
  EVehicleFunctionSEKD& police = Police(vehicle, {0.0f, 0.0f, 400.0f});
  EVehicle shadowVehicle;
  shadowVehicle.SetFunctionType(VT_SEKD);
  vehicle->mNetShadow = &shadowVehicle;
  auto* shadow = dynamic_cast<EVehicleFunctionSEKD*>(shadowVehicle.GetFunction());
  ASSERT_NE(shadow, nullptr);
  if (shadow == nullptr) return;
  struct Case {
    float rankChange;
    bool launched;
    int rating;
  };
  for (const Case& c : {Case{0.5f, false, 0}, Case{5.0f, false, 1}, Case{20.0f, false, 2}, Case{0.0f, true, 2}}) {
    SCOPED_TRACE(c.rankChange);
    // The write below is not reached until the loop is over, but each case still begins from the
    // same known shadow, so only the rank and the launched flag can differ.
    shadow->mLaunched = false;
    shadow->mSearching = false;
    shadow->mTracking = false;
    shadow->mViewPriority = EVehicleFunctionSEKD::kNoSearchPriority;
    // Around -100000 a float can still hold steps of 0.5 exactly, so the smallest case is a real
    // difference and is not lost in rounding.
    police.mViewPriority = shadow->mViewPriority + c.rankChange;
    police.mLaunched = c.launched;
    BLNetArchive ask;
    EXPECT_EQ(police.WriteDelta(ask, DM_ASK), c.rating);
  }
  police.mLaunched = true;
  police.mSearching = true;
  police.mTracking = true;
  police.mViewPriority = 1050.0f;
  BLNetArchive out;
  EXPECT_EQ(police.WriteDelta(out, DM_WRITE), 1);
  // The write has brought the shadow up to date in all four values, so nothing is left to send.
  EXPECT_EQ(police.WriteDelta(out, DM_ASK), 0);
  EVehicleFunctionSEKD client(nullptr, VT_SEKD);
  BLNetArchive in(out.GetStream());
  ASSERT_TRUE(client.ReadDelta(in));
  EXPECT_TRUE(client.mLaunched);
  EXPECT_TRUE(client.mSearching);
  EXPECT_TRUE(client.mTracking);
  EXPECT_FLOAT_EQ(client.mViewPriority, 1050.0f);
  // The shadow vehicle is local to this test, and the drone outlives it in the scene.
  vehicle->mNetShadow = nullptr;

  EVehicle* fireVehicle = nullptr;
  EVehicleFunctionFWD& fire = Fire(fireVehicle, {0.0f, 0.0f, 1000.0f});
  EVehicle fireShadowVehicle;
  fireShadowVehicle.SetFunctionType(VT_FWD);
  fireVehicle->mNetShadow = &fireShadowVehicle;
  BLNetArchive askFire;
  EXPECT_EQ(fire.WriteDelta(askFire, DM_ASK), 0);
  fire.mScanning = true;
  // The scanning flag alone is enough for the urgent rating, without any change of the launched
  // flag.
  EXPECT_EQ(fire.WriteDelta(askFire, DM_ASK), 2);
  BLNetArchive fireOut;
  EXPECT_EQ(fire.WriteDelta(fireOut, DM_WRITE), 1);
  EVehicleFunctionFWD fireClient(nullptr, VT_FWD);
  BLNetArchive fireIn(fireOut.GetStream());
  ASSERT_TRUE(fireClient.ReadDelta(fireIn));
  EXPECT_TRUE(fireClient.mScanning);
  fireVehicle->mNetShadow = nullptr;
}

}  // namespace
