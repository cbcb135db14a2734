// The host's vehicle function and door events on real vehicles of the shipped data: the session
// joins a raw host on the test's own loopback address as player 1 of a running match, with the
// default map loaded over the bundled prototypes; the host's create events make the vehicles
// the map lacks (the lighting vehicle, the tow truck) from their shipped prototype files, as a
// host's orders do. A transfer naming a vehicle that is no boat transporter changes nothing,
// the light mast plays "Light_on" for state 0 and "Light_off" for state 1, a door event for no
// person opens the first door of its use, and the tow truck's model follows the event's flag.
// A shipped particle object's effect frozen and let run on by the host keeps its particles on
// the client: neither event restarts it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "baselib/fsnative.h"
#include "game/missions/mission.h"
#include "game/multiplayer/multiplayer_network.h"
#include "game/objects/door_animator.h"
#include "game/objects/object.h"
#include "game/objects/prototype_child.h"
#include "game/objects/prototype_manager.h"
#include "game/objects/prototype_models.h"
#include "game/objects/vehicle_prototype.h"
#include "game/scene/escene.h"
#include "game/scene/map_file.h"
#include "game/scene/session_kind.h"
#include "game/session/game.h"
#include "game/session/session_cvars.h"
#include "game/session/session_host.h"
#include "game/vehicles/function_rw.h"
#include "game/vehicles/vehicle.h"
#include "net/mp_event.h"
#include "net/mp_events_objects.h"
#include "net/mp_events_presentation.h"
#include "net/mp_events_session.h"
#include "net/mp_session.h"
#include "net/net_startup.h"
#include "net/netarchive.h"
#include "particles/game_entities.h"
#include "particles/particle_effect.h"
#include "particles/particle_host.h"
#include "particles/particle_layer.h"
#include "particles/particle_manager.h"
#include "tests/game/commands/default_map_fixture.h"
#include "tests/game/session/raw_session_host.h"
#include "tests/support/model_host_stub.h"
#include "tests/support/temp_tree.h"
#include "tests/support/wait_for.h"

namespace multiplayer_vehicle_events_test {
namespace {

using testsupport::WaitFor;

constexpr const char* kLighting = "mod:Prototypes/Vehicles/Fire/rw01.zqp";
constexpr const char* kTowTruck = "mod:Prototypes/Vehicles/TEC/asf.zqp";
constexpr const char* kEngine = "mod:Prototypes/Vehicles/Fire/fireengine01.zqp";
constexpr const char* kDeliveryCar = "mod:Prototypes/Vehicles/Civil/deliverycar01.zqp";

class PlainMission final : public EMission {};


using sessiontest::RawHost;
using sessiontest::SteppedHost;

// The prototypes' model host: it writes down the model file of every object entity asked for
// and makes no model (the scene runs headless); a particle object gets the emitter of the effect
// its parameters name ("EmitterFile=\"...\""), kept here until the object lets it go.
class RecordingModels final : public testsupport::ModelHostStub {
 public:
  eng::Entity* CreateModelEntity(int, const eng::Vec3&, const char*) override { return nullptr; }
  void RemoveEntity(eng::Entity* entity) override {
    std::erase_if(emitters, [entity](const std::unique_ptr<eng::Entity>& kept) { return kept.get() == entity; });
  }
  eng::Entity* CreateObjectEntity(int entityClass, const eng::Vec3& position, const char* modelFile,
                                  const char* parameters, const Prototype*) override {
    models.emplace_back(modelFile != nullptr ? modelFile : "");
    if (entityClass != 1 || parameters == nullptr) return nullptr;
    const std::string text = parameters;
    const size_t open = text.find('"');
    const size_t close = text.rfind('"');
    if (open == std::string::npos || close <= open) return nullptr;
    std::unique_ptr<eng::Entity> made = Emitter_cl::Create();
    auto* emitter = dynamic_cast<Emitter_cl*>(made.get());
    if (emitter == nullptr) return nullptr;
    emitter->SetPosition(position);
    emitter->SetVariable("EmitterFile", text.substr(open + 1, close - open - 1).c_str());
    emitter->InitFunction();
    emitters.push_back(std::move(made));
    return emitter;
  }
  std::vector<std::string> models;
  std::vector<std::unique_ptr<eng::Entity>> emitters;
};

class MultiplayerVehicleEvents : public handlemap::DefaultMapFixture {
 protected:
  void SetUp() override {
    DefaultMapFixture::SetUp();
    if (HasFatalFailure()) return;
    SetPrototypeModelHost(&models);
    net_bindip.SetString("127.0.0.1");
    game_server_port.SetInt(0);
    SetSessionHost(&host);
    MultiplayerNetwork::Install(&network);
    scene = std::make_unique<EScene>(false);
    const std::u16string map = testsupport::U16(ZUN_BUILD_MEDIA "/Maps/default/default.zqm");
    ASSERT_TRUE(LoadMapFile(*scene, map.c_str()));
    game = std::make_unique<Game>();
    game->SetMission(new PlainMission());  // the session deletes it
    rawHost = std::make_unique<RawHost>(host);
    rawServer = std::make_unique<MPServer>(0, *rawHost);
    ASSERT_TRUE(rawServer->IsListening());
    game_server_port.SetInt(rawServer->GetPort());
    game->SetLocalPlayerName("Guest");
    ASSERT_TRUE(game->StartClient("127.0.0.1"));
    ASSERT_TRUE(Pump([&] { return rawServer->GetPlayerCount() == 1 && rawHost->messages > 0; }));
    auto id = std::make_unique<Net::MPSetClientIdEvent>();
    id->mPlayer = 1;
    BLNetArchive message;
    Net::WriteSingleEvent(message, std::move(id));
    ASSERT_TRUE(rawServer->SendToSlot(0, message));
    ASSERT_TRUE(Pump([&] { return game->GetLocalPlayer() == 1; }));
    for (int player : {0, 1}) game->GetPlayer(player)->SetActive(true);
    game->OnMatchStarted();
    ASSERT_EQ(game->GetSessionKind(), session_kind::kClientMatch);
  }
  void TearDown() override {
    game.reset();
    rawServer.reset();
    rawHost.reset();
    network.CloseTransports();
    MultiplayerNetwork::Install(nullptr);
    scene.reset();
    ParticleManager::Destroy();
    SetSessionHost(nullptr);
    SetPrototypeModelHost(nullptr);
    game_server_port.SetInt(58282);
    net_bindip.SetString("");
    DefaultMapFixture::TearDown();
  }

  bool Pump(const std::function<bool()>& done) {
    return WaitFor([&] {
      game->ReceiveNetwork();
      game->SendNetwork();
      rawServer->Update();
      return done();
    });
  }
  // The events in one message, then an actor created under the marker's identifier: once it
  // shows, the events before it were executed.
  void HostSendsAndWaits(std::vector<std::unique_ptr<Net::MPEvent>> events) {
    BLNetArchive message;
    for (auto& event : events) Net::WriteSingleEvent(message, std::move(event));
    const int32_t marker = ++mMarker;
    auto create = std::make_unique<Net::MPCreateActorEvent>();
    create->mKind = AK_WAITING_POINT;
    create->mActorId = marker;
    Net::WriteSingleEvent(message, std::move(create));
    ASSERT_TRUE(rawServer->SendToSlot(0, message));
    ASSERT_TRUE(Pump([&] { return scene->FindActor(marker) != nullptr; })) << "marker " << marker;
  }
  template <class Event>
  void HostSendsAndWaits(std::unique_ptr<Event> event) {
    std::vector<std::unique_ptr<Net::MPEvent>> list;
    list.push_back(std::move(event));
    HostSendsAndWaits(std::move(list));
  }
  // The host's object of the prototype file under the identifier, made on the client by the
  // host's create event.
  EGenericObject* HostCreatesObject(const char* prototype, int32_t id) {
    auto create = std::make_unique<Net::MPCreateObjectEvent>();
    create->mObjectId = id;
    create->mPrototype = BLString(prototype);
    HostSendsAndWaits(std::move(create));
    return scene->FindGenericObject(id);
  }
  EVehicle* HostCreates(const char* prototype, int32_t id) {
    return dynamic_cast<EVehicle*>(HostCreatesObject(prototype, id));
  }
  // The first vehicle the map placed from the prototype file.
  EVehicle* MapVehicle(const char* prototype) {
    for (auto* node = scene->mVehicles.First(); node != nullptr; node = scene->mVehicles.Next(node)) {
      auto* vehicle = dynamic_cast<EVehicle*>(node->mValue);
      if (vehicle != nullptr && vehicle->GetPrototype() != nullptr &&
          vehicle->GetPrototype()->GetFileName() == BLString(prototype))
        return vehicle;
    }
    return nullptr;
  }

  RecordingModels models;
  SteppedHost host;
  MultiplayerNetwork network;
  std::unique_ptr<EScene> scene;
  std::unique_ptr<Game> game;
  std::unique_ptr<RawHost> rawHost;
  std::unique_ptr<MPServer> rawServer;
  int32_t mMarker = 900000;
};

// A transfer or abort of a boat transporter naming the map's fire engine (no boat transporter)
// with the map's delivery car as its boat: neither vehicle changes.
TEST_F(MultiplayerVehicleEvents, ACarrierEventNamingNoBoatTransporterChangesNothing) {
  EVehicle* engine = MapVehicle(kEngine);
  EVehicle* car = MapVehicle(kDeliveryCar);
  ASSERT_NE(engine, nullptr);
  ASSERT_NE(car, nullptr);
  const eng::Vec3 engineAt = engine->mPosition;
  const eng::Vec3 carAt = car->mPosition;
  const bool carHidden = car->IsHidden();
  std::vector<std::unique_ptr<Net::MPEvent>> events;
  for (auto* pair : {static_cast<Net::MPVehiclePairEvent*>(new Net::MPStartTFMBUploadEvent()),
                     static_cast<Net::MPVehiclePairEvent*>(new Net::MPStartTFMBUnloadEvent())}) {
    pair->mVehicleId = engine->GetId();
    pair->mOtherId = car->GetId();
    events.emplace_back(pair);
  }
  auto abort = std::make_unique<Net::MPAbortTFMBUploadEvent>();
  abort->mId = engine->GetId();
  events.push_back(std::move(abort));
  HostSendsAndWaits(std::move(events));
  EXPECT_EQ(engine->mPosition.x, engineAt.x);
  EXPECT_EQ(engine->mPosition.y, engineAt.y);
  EXPECT_EQ(car->mPosition.x, carAt.x);
  EXPECT_EQ(car->mPosition.y, carAt.y);
  EXPECT_EQ(car->IsHidden(), carHidden);
  EXPECT_EQ(car->GetAttachedTo(), nullptr) << "the car was not taken aboard";
}

// The lighting vehicle's module with the clips its mast starts written down (the module's seam
// for watching them: the test's scene has no models to animate).
class RecordingLighting final : public EVehicleFunctionRW {
 public:
  using EVehicleFunctionRW::EVehicleFunctionRW;
  std::vector<std::string> clips;

 protected:
  void PlaySpotlightClip(const char* clip) override {
    clips.emplace_back(clip);
    EVehicleFunctionRW::PlaySpotlightClip(clip);
  }
};

// The lighting vehicle's mast: state 0 raises it with "Light_on" and its light on, state 1
// lowers it with "Light_off" and the light off, any other state switches the light off and
// plays nothing.
TEST_F(MultiplayerVehicleEvents, TheLightMastPlaysItsClipForTheHostsState) {
  EVehicle* lighting = HostCreates(kLighting, 5001);
  ASSERT_NE(lighting, nullptr);
  ASSERT_NE(dynamic_cast<EVehicleFunctionRW*>(lighting->GetFunction()), nullptr)
      << "the shipped lighting vehicle carries its module";
  // The same module, watched: made for the vehicle and installed as the vehicle installs its own.
  auto watched = std::make_unique<RecordingLighting>(lighting, VT_RW);
  RecordingLighting* module = watched.get();
  lighting->mFunction = std::move(watched);
  module->OnInstall();
  ASSERT_NE(module->GetSpotlight(), nullptr) << "the shipped mast part";
  struct Row {
    uint8_t state;
    std::vector<std::string> clips;
    bool on;
  };
  const Row rows[] = {{0, {"Light_on"}, true}, {1, {"Light_off"}, false}, {0, {"Light_on"}, true}, {7, {}, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.state));
    module->clips.clear();
    auto light = std::make_unique<Net::MPPlayRwLightAnimationEvent>();
    light->mVehicleId = lighting->GetId();
    light->mState = row.state;
    HostSendsAndWaits(std::move(light));
    EXPECT_EQ(module->clips, row.clips);
    EXPECT_EQ(module->IsLightOn(), row.on);
  }
  // The same event naming the map's fire engine (no lighting vehicle) plays nothing anywhere.
  EVehicle* engine = MapVehicle(kEngine);
  ASSERT_NE(engine, nullptr);
  auto raise = std::make_unique<Net::MPPlayRwLightAnimationEvent>();
  raise->mVehicleId = lighting->GetId();
  HostSendsAndWaits(std::move(raise));
  ASSERT_TRUE(module->IsLightOn());
  module->clips.clear();
  auto light = std::make_unique<Net::MPPlayRwLightAnimationEvent>();
  light->mVehicleId = engine->GetId();
  light->mState = 1;
  HostSendsAndWaits(std::move(light));
  EXPECT_TRUE(module->clips.empty());
  EXPECT_TRUE(module->IsLightOn()) << "the lighting vehicle's light stays as it was";
}

// A door event for no person opens the first door of its use on the map's fire engine; a use no
// door of it has opens nothing.
TEST_F(MultiplayerVehicleEvents, ADoorEventForNoPersonOpensTheFirstDoorOfItsUse) {
  EVehicle* engine = MapVehicle(kEngine);
  ASSERT_NE(engine, nullptr);
  const auto* prototype = dynamic_cast<const VehiclePrototype*>(engine->GetPrototype());
  ASSERT_NE(prototype, nullptr);
  const EPrototypeDoor* first = nullptr;
  for (const PrototypeChild* child : prototype->mDoors)
    if (first == nullptr) first = dynamic_cast<const EPrototypeDoor*>(child);
  ASSERT_NE(first, nullptr) << "the shipped fire engine has doors";
  const EPrototypeDoor* expected = engine->FindDoor(first->mActionType, nullptr);
  ASSERT_NE(expected, nullptr);
  auto open = std::make_unique<Net::MPPlayAnimOpenDoorEvent>();
  open->mVehicleId = engine->GetId();
  open->mDoorType = first->mActionType;
  open->mValue = 1.5f;
  open->mPersonId = -1;
  HostSendsAndWaits(std::move(open));
  std::vector<int32_t> moving;
  for (const auto& [id, animator] : engine->mDoorAnims)
    if (animator != nullptr && animator->mState != DoorAnimator::kClosed) moving.push_back(id);
  EXPECT_EQ(moving, (std::vector<int32_t>{expected->mId})) << "that door alone (or its group)";
  if (!moving.empty()) {
    EXPECT_FLOAT_EQ(engine->mDoorAnims.at(moving.front())->mOpenDuration, 1.5f);
  }
  auto none = std::make_unique<Net::MPPlayAnimOpenDoorEvent>();
  none->mVehicleId = engine->GetId();
  none->mDoorType = 99;
  HostSendsAndWaits(std::move(none));
  EXPECT_TRUE(console_.Printed("?no door found for animation with door-type 99"));
  size_t stillMoving = 0;
  for (const auto& [id, animator] : engine->mDoorAnims)
    if (animator != nullptr && animator->mState != DoorAnimator::kClosed) ++stillMoving;
  EXPECT_EQ(stillMoving, moving.size()) << "no other door";
}

// The tow truck's model: the flag set loads the loaded model, the flag cleared the base name.
TEST_F(MultiplayerVehicleEvents, TheTowTrucksModelFollowsTheHostsFlag) {
  EVehicle* truck = HostCreates(kTowTruck, 5002);
  ASSERT_NE(truck, nullptr);
  for (const bool loaded : {true, false}) {
    SCOPED_TRACE(loaded);
    models.models.clear();
    auto change = std::make_unique<Net::MPChangeModelAsfEvent>();
    change->mVehicleId = truck->GetId();
    change->mAlternative = loaded;
    HostSendsAndWaits(std::move(change));
    ASSERT_FALSE(models.models.empty());
    EXPECT_EQ(models.models.front(), loaded ? "mod:Models/Vehicles/TEC/asf2.MODEL" : "mod:Models/Vehicles/TEC/asf.MODEL");
  }
}

// The particles' clock: a frame of 0.05 s.
class SteppedParticles final : public ParticleHost {
 public:
  float GetFrameTime() override { return 0.05f; }
};

// The live particles of the effect's layers.
int LiveParticles(const ParticleEffect& effect) {
  int live = 0;
  for (auto* node = effect.GetLayers().GetHead(); node != nullptr; node = node->GetNext()) live += node->mValue->GetLiveCount();
  return live;
}

// The host freezes a shipped particle object's effect and lets it run on: the client's effect
// makes no new particles while frozen and goes on from there, the same effect with the
// particles it had, never restarted.
TEST_F(MultiplayerVehicleEvents, AParticleObjectsEffectFreezesAndRunsOnWithoutARestart) {
  // The shipped emitters beside the prototypes.
  std::filesystem::copy(std::filesystem::path(ZUN_BUILD_MEDIA) / "Emitters", media_ / "Emitters",
                        std::filesystem::copy_options::recursive);
  FSClearNameCache();
  SteppedParticles clock;
  ParticleManager* particles = ParticleManager::Create();
  particles->SetHost(&clock);
  particles->Init();
  EGenericObject* fountain = HostCreatesObject("mod:Prototypes/Objects/Particles/waterfountain01.zqp", 5003);
  ASSERT_NE(fountain, nullptr);
  ParticleEffect* effect = fountain->GetParticleEffect();
  ASSERT_NE(effect, nullptr) << "the shipped fountain runs its effect";
  for (int i = 0; i < 40; ++i) particles->Update();
  const int running = LiveParticles(*effect);
  ASSERT_GT(running, 0);
  auto freeze = std::make_unique<Net::MPPauseParticleEffectEvent>();
  freeze->mId = fountain->GetId();
  HostSendsAndWaits(std::move(freeze));
  EXPECT_TRUE(effect->IsFrozen());
  for (int i = 0; i < 10; ++i) particles->Update();
  const int frozen = LiveParticles(*effect);
  EXPECT_LT(frozen, running) << "frozen: no new particles, the old ones live out their time";
  auto resume = std::make_unique<Net::MPResumeParticleEffectEvent>();
  resume->mId = fountain->GetId();
  HostSendsAndWaits(std::move(resume));
  EXPECT_FALSE(effect->IsFrozen());
  EXPECT_EQ(fountain->GetParticleEffect(), effect) << "the same effect";
  EXPECT_EQ(LiveParticles(*effect), frozen) << "its particles kept: no restart";
  for (int i = 0; i < 10; ++i) particles->Update();
  EXPECT_GT(LiveParticles(*effect), frozen) << "and it runs on";
  // The fountain goes before the particles' clock.
  scene->RemoveActor(fountain);
  particles->SetHost(nullptr);
}

}  // namespace
}  // namespace multiplayer_vehicle_events_test
