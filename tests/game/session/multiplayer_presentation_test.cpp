// Vehicle function, door and presentation events in one process on the test's own loopback
// address with a stepped game clock: the session joins a raw host as player 1 of a running match
// over a scene built in code and executes what the host sends: free-standing particle effects
// under the host's identifier (the known one restarted where the host says, never a second one),
// their removal, mirrored sounds attached to and taken from any game object; what a host would
// never send (an effect name leaving its folder, an odd handle, a shake that is not a number,
// a vehicle event naming something that is no vehicle) changes nothing. On the loopback audio
// device the host's mirrored sound plays under its handle until the host's stop reaches it,
// while sound names leaving their folder, odd handles and supervisor videos or voices outside
// their folders play nothing; game messages show on their player's machine or on all; the
// weather enters the host's state by name, and an unknown name changes nothing. The
// host's vehicle and presentation events go out as their network events.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <limits>
#include <memory>
#include <vector>

#include "audio/audio.h"
#include "audio/mixer.h"
#include "audio/registry.h"
#include "audio/manager.h"
#include "audio/soundsystem.h"
#include "baselib/devices.h"
#include "baselib/filesystem.h"
#include "baselib/fsnative.h"
#include "engine/timer.h"
#include "baselib/xml.h"
#include "game/freeplay/weather_manager.h"
#include "game/missions/supervisor.h"
#include "game/missions/game_camera.h"
#include "game/missions/mission.h"
#include "game/multiplayer/multiplayer_network.h"
#include "game/multiplayer/presentation_events.h"
#include "game/multiplayer/scene_net_events.h"
#include "game/scene/escene.h"
#include "game/scene/session_kind.h"
#include "game/session/game.h"
#include "game/session/session_cvars.h"
#include "game/session/session_host.h"
#include "net/mp_event.h"
#include "net/mp_events_objects.h"
#include "net/mp_events_presentation.h"
#include "net/mp_events_session.h"
#include "net/mp_session.h"
#include "net/net_startup.h"
#include "net/netarchive.h"
#include "particles/particle_effect.h"
#include "particles/particle_manager.h"
#include "tests/game/session/raw_session_host.h"
#include "tests/persons/person_world.h"
#include "tests/support/wait_for.h"

namespace multiplayer_presentation_test {
namespace {

using testsupport::WaitFor;


class PlainMission final : public EMission {};

using sessiontest::RawHost;
using sessiontest::SteppedHost;

class MultiplayerPresentationTest : public personworld::World {
 protected:
  void SetUp() override {
    personworld::World::SetUp();
    net_bindip.SetString("127.0.0.1");
    game_server_port.SetInt(0);
    SetSessionHost(&host);
    MultiplayerNetwork::Install(&network);
    game = std::make_unique<Game>();
    mission = new PlainMission();
    game->SetMission(mission);  // the session deletes it
    prototype = personworld::MakePrototype(personworld::PrototypeTraits());
    rawHost = std::make_unique<RawHost>(host);
    rawServer = std::make_unique<MPServer>(0, *rawHost);
    ASSERT_TRUE(rawServer->IsListening());
    game_server_port.SetInt(rawServer->GetPort());
    game->SetLocalPlayerName("Guest");
    ASSERT_TRUE(game->StartClient("127.0.0.1"));
    ASSERT_TRUE(Pump([&] { return rawServer->GetPlayerCount() == 1 && rawHost->messages > 0; }));
    auto id = std::make_unique<Net::MPSetClientIdEvent>();
    id->mPlayer = 1;
    HostSends(std::move(id));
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
    game_server_port.SetInt(58282);
    net_bindip.SetString("");
    personworld::World::TearDown();
  }

  bool Pump(const std::function<bool()>& done) {
    return WaitFor([&] {
      game->ReceiveNetwork();
      game->SendNetwork();
      rawServer->Update();
      return done();
    });
  }
  void HostSends(std::unique_ptr<Net::MPEvent> event) {
    BLNetArchive message;
    Net::WriteSingleEvent(message, std::move(event));
    ASSERT_TRUE(rawServer->SendToSlot(0, message));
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
  template <class... Events>
  void HostSendsAndWaits(std::unique_ptr<Events>... events) {
    std::vector<std::unique_ptr<Net::MPEvent>> list;
    (list.push_back(std::move(events)), ...);
    HostSendsAndWaits(std::move(list));
  }
  EPerson* Person() {
    auto* person = static_cast<EPerson*>(scene->AddActor(new EPerson(prototype.get()), false));
    Stand(*person, {});
    return person;
  }
  static std::unique_ptr<Net::MPRunParticleEffectEvent> Run(int32_t id, const char* name, const eng::Vec3& at) {
    auto event = std::make_unique<Net::MPRunParticleEffectEvent>();
    event->mEffectId = id;
    event->mEffect = BLString(name);
    event->mPosition = at;
    return event;
  }
  template <class Event>
  static std::unique_ptr<Event> Sound(int32_t objectId, int32_t handle) {
    auto event = std::make_unique<Event>();
    event->mObjectId = objectId;
    event->mHandle = handle;
    return event;
  }

  SteppedHost host;
  MultiplayerNetwork network;
  std::unique_ptr<Game> game;
  EMission* mission = nullptr;
  std::unique_ptr<PersonPrototype> prototype;
  std::unique_ptr<RawHost> rawHost;
  std::unique_ptr<MPServer> rawServer;
  int32_t mMarker = 900000;
};

TEST_F(MultiplayerPresentationTest, AnEffectTheClientKnowsIsRestartedWhereTheHostSaysAndRemovedByItsIdentifier) {
  ParticleManager* particles = ParticleManager::Create();
  particles->Init();
  HostSendsAndWaits(Run(5, "fire01", {1.0f, 2.0f, 3.0f}), Run(6, "../../x", {0.0f, 0.0f, 0.0f}));
  ParticleEffect* effect = particles->FindByNetworkId(5);
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->GetPosition().z, 3.0f);
  EXPECT_EQ(particles->FindByNetworkId(6), nullptr) << "a name leaving its folder makes nothing";
  // A position that is not a number never passes the event's read; executed all the same, it
  // makes nothing either.
  auto strange = Run(7, "smoke01", {0.0f, std::numeric_limits<float>::quiet_NaN(), 0.0f});
  presentation_events::OnRunParticleEffect(*strange);
  EXPECT_EQ(particles->FindByNetworkId(7), nullptr);
  // The same identifier again: the effect moves and restarts, no second one appears.
  HostSendsAndWaits(Run(5, "fire01", {4.0f, 5.0f, 6.0f}));
  EXPECT_EQ(particles->FindByNetworkId(5), effect);
  EXPECT_EQ(effect->GetPosition().x, 4.0f);
  EXPECT_EQ(effect->GetPosition().z, 6.0f);
  auto remove = std::make_unique<Net::MPRemoveParticleEffectEvent>();
  remove->mId = 5;
  HostSendsAndWaits(std::move(remove));
  EXPECT_EQ(particles->FindByNetworkId(5), nullptr);
}

TEST_F(MultiplayerPresentationTest, MirroredSoundsAreAttachedToAndTakenFromAnyObject) {
  EPerson* person = Person();
  int index = -1;
  HostSendsAndWaits(Sound<Net::MPAttachSoundEvent>(person->mID, 4));
  EXPECT_TRUE(person->mSounds.Find(4u, index));
  // An odd handle is a local sound of the host's: its read refuses it, and executed all the
  // same it attaches nothing.
  presentation_events::OnAttachSound(*Sound<Net::MPAttachSoundEvent>(person->mID, 3));
  EXPECT_FALSE(person->mSounds.Find(3u, index));
  // A person is no vehicle: its mirrored sound is taken all the same.
  HostSendsAndWaits(Sound<Net::MPUnattachSoundEvent>(person->mID, 4));
  EXPECT_FALSE(person->mSounds.Find(4u, index));
}

TEST_F(MultiplayerPresentationTest, WhatAHostWouldNeverSendChangesNothing) {
  EPerson* person = Person();
  const eng::Vec3 at = person->mPosition;
  // Vehicle events naming a person: no module, no door, no model.
  auto transfer = std::make_unique<Net::MPStartTFMBUploadEvent>();
  transfer->mVehicleId = person->mID;
  transfer->mOtherId = person->mID;
  auto door = std::make_unique<Net::MPPlayAnimOpenDoorEvent>();
  door->mVehicleId = person->mID;
  auto light = std::make_unique<Net::MPPlayRwLightAnimationEvent>();
  light->mVehicleId = person->mID;
  auto model = std::make_unique<Net::MPChangeModelAsfEvent>();
  model->mVehicleId = person->mID;
  // Shakes beyond their bounds.
  auto longShake = std::make_unique<Net::MPStartCamShakeEvent>();
  longShake->mStrength = 1.0f;
  longShake->mDuration = 31.0f;
  HostSendsAndWaits(std::move(transfer), std::move(door), std::move(light), std::move(model), std::move(longShake));
  // A strength that is not a number never passes the read; executed all the same, nothing.
  Net::MPStartCamShakeEvent strange;
  strange.mStrength = std::numeric_limits<float>::infinity();
  strange.mDuration = 1.0f;
  presentation_events::OnCameraShake(strange);
  EXPECT_EQ(person->mPosition.x, at.x);
  GameCamera* camera = mission->GetCameraController();
  ASSERT_NE(camera, nullptr);
  EXPECT_FALSE(camera->IsShaking());
  // A shake within its bounds does reach the mission's camera.
  auto shake = std::make_unique<Net::MPStartCamShakeEvent>();
  shake->mStrength = 1.0f;
  shake->mDuration = 2.0f;
  HostSendsAndWaits(std::move(shake));
  EXPECT_TRUE(camera->IsShaking());
}

// The audio layer on OpenAL Soft's loopback device over the build tree's data ("base:" is its
// media folder, as for the game), with a clock the test steps, while it lives.
class LoopbackAudio {
 public:
  LoopbackAudio() : mCwd(std::filesystem::current_path()) {
    std::filesystem::current_path(ZUN_BINARY_DIR "/bin");
    fs_execdir.SetWString(BLWString(FSWideFromNative(ZUN_BINARY_DIR "/bin/").c_str()));
    fs_basepath.SetWString(u"../data/");
    FSClearNameCache();
    FSCreateCoreDevices();
    AMixer::SetForceLoopback(true);
    ASetAudioClock(&clock);
    started = InitAudio();
    ESoundSystem::Create()->Reset();
  }
  ~LoopbackAudio() {
    ESoundSystem::Destroy();
    DeInitAudio();
    ASetAudioClock(nullptr);
    AMixer::SetForceLoopback(false);
    FSDestroyCoreDevices();
    FSClearNameCache();
    std::filesystem::current_path(mCwd);
  }
  // Mixes `seconds` of sound in frames of 0.05 s.
  void Run(double seconds) {
    for (double t = 0.0; t < seconds; t += 0.05) {
      clock.Advance(0.05);
      UpdateAudio();
    }
  }
  eng::ManualClock clock{100.0};
  bool started = false;

 private:
  std::filesystem::path mCwd;
};

// The host's sounds on the client's loopback device: a mirrored sound plays under the host's
// handle until the host's stop reaches it; what a host would never send (a name leaving its
// folder, an odd handle, a video or voice outside the supervisor's folders) plays nothing.
TEST_F(MultiplayerPresentationTest, TheHostsSoundsPlayAndStopOnTheClientAndStrayNamesAreRefused) {
  LoopbackAudio audio;
  ASSERT_TRUE(audio.started);
  ASoundRegistry* registry = ASoundRegistry::Get();
  ASSERT_NE(registry, nullptr);
  auto play = std::make_unique<Net::MPPlaySample3dEvent>();
  play->mFile = BLString("base:Audio/Test/tone_mono16.wav");
  play->mLoop = true;
  play->mHandle = 8;
  HostSendsAndWaits(std::move(play));
  ASSERT_TRUE(registry->IsRegistered(8));
  audio.Run(0.3);
  EXPECT_GT(AMixer::Get()->GetRecentPeak(0.2), 100) << "the host's sound is in the mix";
  auto stop = std::make_unique<Net::MPStopSampleEvent>();
  stop->mHandle = 8;
  HostSendsAndWaits(std::move(stop));
  const ASample* stopped = registry->GetSample(8);
  EXPECT_TRUE(stopped == nullptr || !stopped->IsPlaying()) << "the host's stop reaches the sound";
  audio.Run(0.4);
  EXPECT_FALSE(registry->IsRegistered(8)) << "and its slot is free";
  EXPECT_LE(AMixer::Get()->GetRecentPeak(0.2), 4) << "the mix is silent again";
  // Names and handles no host sends.
  struct Row {
    const char* what;
    int type;
    const char* file;
    int32_t handle;
  };
  const Row rows[] = {
      {"a name leaving its device", 16, "base:../../x.wav", 10},
      {"a plain path leaving its folder", 17, "../../x.wav", 12},
      {"an odd handle", 16, "base:Audio/Test/tone_mono16.wav", 13},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    if (row.type == 16) {
      Net::MPPlaySample2dEvent event;
      event.mFile = BLString(row.file);
      event.mHandle = row.handle;
      presentation_events::OnSound(event);
    } else {
      Net::MPPlaySample3dEvent event;
      event.mFile = BLString(row.file);
      event.mHandle = row.handle;
      presentation_events::OnSound(event);
    }
    EXPECT_FALSE(registry->IsRegistered(row.handle));
    EXPECT_TRUE(console.Printed("?sound event " + std::to_string(row.type) + " with handle " +
                                std::to_string(row.handle) + " refused"));
  }
  // The supervisor plays only videos of its two folders, with voices of the audio folder.
  ESupervisor::Create();
  const struct {
    const char* video;
    const char* voice;
  } videos[] = {{"base:../media/video/international_01.ogv", "lang:Audio/Supervisor/v.wav"},
                {"mod:Movies/x.ogv", "lang:Audio/Supervisor/v.wav"},
                {"base:video/international_01.ogv", "base:../../x.wav"}};
  for (const auto& video : videos) {
    SCOPED_TRACE(video.video);
    auto event = std::make_unique<Net::MPPlaySupervisorVideo>();
    event->mVideo = BLString(video.video);
    event->mVoice = BLString(video.voice);
    HostSendsAndWaits(std::move(event));
    EXPECT_TRUE(console.Printed(std::string("?ESupervisor: the host's video ") + video.video + " with voice " +
                                video.voice + " is refused"));
  }
  ESupervisor::Destroy();
  EXPECT_EQ(registry->GetHandleCount(), 0) << "nothing of it plays";
}

// Game messages: every client receives them and shows those for its own player or for all.
TEST_F(MultiplayerPresentationTest, AGameMessageShowsOnlyOnItsPlayersMachineOrOnAll) {
  static std::vector<std::string> shown;
  shown.clear();
  presentation_events::SetGameMessageShow(
      [](const BLWString& textId, float, float, float) { shown.emplace_back(textId.ToNarrow().GetText()); });
  const auto message = [](int player, const char* text) {
    auto event = std::make_unique<Net::MPGameMessageEvent>();
    event->mPlayer = static_cast<int8_t>(player);
    event->mTextId = BLString(text);
    return event;
  };
  // This machine is player 1.
  HostSendsAndWaits(message(2, "ID_FOR_TWO"), message(-1, "ID_FOR_ALL"), message(1, "ID_FOR_ONE"),
                    message(0, "ID_FOR_HOST"));
  EXPECT_EQ(shown, (std::vector<std::string>{"ID_FOR_ALL", "ID_FOR_ONE"}));
  shown.clear();
  ASSERT_TRUE(game->SetLocalPlayer(2));
  HostSendsAndWaits(message(2, "ID_FOR_TWO"), message(-1, "ID_FOR_ALL"), message(1, "ID_FOR_ONE"));
  EXPECT_EQ(shown, (std::vector<std::string>{"ID_FOR_TWO", "ID_FOR_ALL"}));
  presentation_events::SetGameMessageShow(nullptr);
}

// The host's weather by state name: a state the client knows is entered with the host's wind,
// a name it does not know changes nothing, and the special weather takes the host's values.
TEST_F(MultiplayerPresentationTest, TheHostsWeatherIsEnteredByNameAndAnUnknownNameChangesNothing) {
  struct WeatherService {
    ~WeatherService() { EWeatherManager::Destroy(); }
    EWeatherManager* manager = EWeatherManager::Create();
  } service;
  EWeatherManager* weather = service.manager;
  ASSERT_NE(weather, nullptr);
  BLXmlDocument document;
  document.Parse(u"<climate initial=\"clear\"><weather name=\"clear\"/><weather name=\"wet\"><rain intensity=\"0.8\"/>"
                 u"</weather></climate>");
  ASSERT_NE(document.FirstChildElement(), nullptr);
  ASSERT_TRUE(weather->Load(*document.FirstChildElement()));
  weather->Reset(1u);
  const auto change = [](const char* state, float wind) {
    auto event = std::make_unique<Net::MPChangeWeatherEvent>();
    event->mState = BLString(state);
    event->mWindDirection = wind;
    return event;
  };
  HostSendsAndWaits(change("wet", 40.0f));
  EXPECT_EQ(std::string(weather->GetCurrentStateName().ToNarrow().GetText()), "wet");
  EXPECT_FLOAT_EQ(weather->GetCurrentState()->values.windDirection, 40.0f);
  HostSendsAndWaits(change("hurricane", 90.0f));
  EXPECT_EQ(std::string(weather->GetCurrentStateName().ToNarrow().GetText()), "wet");
  EXPECT_FLOAT_EQ(weather->GetCurrentState()->values.windDirection, 40.0f);
  auto special = std::make_unique<Net::MPEnableSpecialWeatherEvent>();
  special->mEffects[1] = 0.6f;  // hail
  HostSendsAndWaits(std::move(special));
  EXPECT_TRUE(weather->IsSpecialStateHeld());
  EXPECT_FLOAT_EQ(weather->GetCurrentState()->values.hail, 0.6f);
  EXPECT_TRUE(game->GetEventQueue().empty()) << "a client sends nothing on";
}

// The host's vehicle and presentation events as their network events on the host queue.
TEST_F(MultiplayerPresentationTest, TheHostsVehicleAndPresentationEventsGoOutAsTheirNetworkEvents) {
  SessionSceneNetEvents events;
  game->GetEventQueue().clear();
  events.QueuePlayDLKBasketAnim(12, BLString("dlk_basket_up"));
  events.QueueCarrierEvent(37, 12, 13);
  events.QueueCarrierEvent(44, 12, -1);
  events.QueueCarrierEvent(4, 12, -1);  // no carrier event
  events.QueueHeliDust(12);
  SceneNetEvents::VehicleDoor door;
  door.type = 47;
  door.vehicleId = 12;
  door.doorType = 2;
  door.seconds = 1.5f;
  events.QueueVehicleDoor(door);
  door.type = 99;
  door.name = BLWString(u"door_left");
  events.QueueVehicleDoor(door);
  events.QueueRwLightAnimation(12, 1);
  ESoundNetEvent sound;
  sound.type = kMPPlaySample3d;
  sound.url = BLString("mod:Audio/FX/a.wav");
  sound.handle = 8;
  events.QueueSoundEvent(sound);
  sound.handle = 9;  // a local sound
  events.QueueSoundEvent(sound);
  sound.type = kMPStopSample;
  sound.handle = 8;
  events.QueueSoundEvent(sound);
  events.QueueParticleEffectEvent(96, 12);
  events.QueueParticleEffectEvent(97, 12);
  SceneNetEvents::RunParticleEffect run;
  run.networkId = 3;
  run.templateName = BLString("fire01");
  events.QueueRunParticleEffect(run);
  events.QueueAttachSound(12, 8);
  events.QueueUnattachSound(12, 8);
  std::vector<int32_t> types;
  for (const auto& event : game->GetEventQueue()) types.push_back(event->GetType());
  EXPECT_EQ(types, (std::vector<int32_t>{36, 37, 44, 46, 47, 99, 50, 17, 20, 96, 97, 79, 82, 83}))
      << "an odd handle and a type of no carrier are not sent";
  // Each reads back as its network form.
  for (const auto& event : game->GetEventQueue()) {
    BLNetArchive message;
    network.WriteEvent(message, *event);
    BLNetArchive reader(message.GetStream());
    int32_t type = -1;
    ASSERT_GT(reader.ReadInt32(type), 0);
    std::unique_ptr<Net::MPEvent> read = Net::CreateMPEvent(type);
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->Read(reader)) << type;
    if (type == 50) {
      EXPECT_EQ(static_cast<Net::MPPlayRwLightAnimationEvent&>(*read).mState, 1);
    }
    if (type == 99) {
      EXPECT_EQ(static_cast<Net::MPDoorByNameEvent&>(*read).mDoorName, BLWString(u"door_left"));
    }
  }
}

}  // namespace
}  // namespace multiplayer_presentation_test
