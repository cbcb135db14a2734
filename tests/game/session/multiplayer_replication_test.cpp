// Object replication in one process on the test's own loopback address with a stepped game
// clock: the session joins a raw host as player 1 of a running match over a scene built in code,
// and executes what the host sends: the object state block up to its first unknown object,
// created and removed actors, physics switched at a pose, forces, prototype changes, blood spots;
// what a host would never send (a prototype outside "mod:Prototypes/", a force that is not a
// number) changes nothing. The host's filling of the block by priority and budget runs over
// scripted objects; the host's scene events go out as their network events.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "baselib/cvar.h"
#include "game/actors/ground_spot.h"
#include "game/missions/mission.h"
#include "game/multiplayer/join_check.h"
#include "game/multiplayer/multiplayer_network.h"
#include "game/multiplayer/replication_events.h"
#include "game/multiplayer/scene_net_events.h"
#include "game/objects/prototype_child.h"
#include "game/scene/escene.h"
#include "game/scene/session_kind.h"
#include "game/session/game.h"
#include "game/session/session_cvars.h"
#include "game/session/session_host.h"
#include "net/mp_event.h"
#include "net/mp_events_objects.h"
#include "net/mp_events_session.h"
#include "net/mp_session.h"
#include "net/net_startup.h"
#include "net/netarchive.h"
#include "physics/physics_object.h"
#include "tests/game/session/raw_session_host.h"
#include "tests/persons/person_world.h"
#include "tests/support/wait_for.h"

namespace multiplayer_replication_test {
namespace {

using testsupport::WaitFor;

constexpr char16_t kPrototypeFile[] = u"mod:Prototypes/Persons/test.zqp";

using sessiontest::SteppedHost;

class PlainMission final : public EMission {};

// The raw host's side of the connection: the types of the events the session sent it.
class RawHost final : public sessiontest::RawHost {
 public:
  using sessiontest::RawHost::RawHost;
  bool OnClientMessage(int, std::unique_ptr<BLNetArchive> message) override {
    while (message->GetStream().GetUnreadBits() >= 32) {
      int32_t type = -1;
      if (message->ReadInt32(type) == 0) return false;
      std::unique_ptr<Net::MPEvent> event = Net::CreateMPEvent(type);
      if (event == nullptr || !event->Read(*message)) return false;
      types.push_back(type);
    }
    return true;
  }
  std::vector<int32_t> types;
};

// Hands out the test's person prototype under its one file name.
class Lookup final : public PrototypeLookup {
 public:
  Prototype* GetPrototype(const BLWString& fileName) override {
    return fileName == BLWString(kPrototypeFile) ? prototype : nullptr;
  }
  Prototype* prototype = nullptr;
};

// A person that notes its physics switches and forces, each with where it stood then.
class RecordingPerson final : public EPerson {
 public:
  using EPerson::EPerson;
  void EnablePhysics() override { calls.push_back("on" + At()); }
  void DisablePhysics() override { calls.push_back("off" + At()); }
  void ApplyImpulse(const eng::Vec3& impulse) override { calls.push_back("impulse " + Text(impulse)); }
  void ApplyForce(uint32_t body, const eng::Vec3& force, const eng::Vec3&) override {
    calls.push_back("force " + std::to_string(body) + " " + Text(force));
  }
  std::string At() const { return "@" + Text(mPosition); }
  static std::string Text(const eng::Vec3& v) {
    char text[64];
    std::snprintf(text, sizeof(text), "%g,%g,%g", static_cast<double>(v.x), static_cast<double>(v.y),
                  static_cast<double>(v.z));
    return text;
  }
  std::vector<std::string> calls;
};

// An actor whose delta is one byte, noted when read; a failing one refuses to read.
class ByteDeltaActor final : public Actor {
 public:
  explicit ByteDeltaActor(bool fails = false) : Actor(AK_UNKNOWN), mFails(fails) {}
  bool ReadDelta(BLArchive& archive) override {
    uint8_t value = 0;
    if (mFails || archive.ReadUInt8(value) == 0) return false;
    values.push_back(value);
    return true;
  }
  std::vector<uint8_t> values;

 private:
  bool mFails;
};

// A host-side object of a fixed replication answer with a delta of four bytes.
class ScriptedNetObject final : public Actor {
 public:
  ScriptedNetObject(int32_t id, int replication) : Actor(AK_OBJECT, id), mReplication(replication) {}
  int WriteDelta(BLArchive& archive, int mode) override {
    if (mode == DM_ASK) return mReplication;
    archive.WriteInt32(mID);
    return 1;
  }

 private:
  int mReplication;
};

class MultiplayerReplicationTest : public personworld::World {
 protected:
  void SetUp() override {
    personworld::World::SetUp();
    net_bindip.SetString("127.0.0.1");
    game_server_port.SetInt(0);
    SetSessionHost(&host);
    MultiplayerNetwork::Install(&network);
    game = std::make_unique<Game>();
    game->SetMission(new PlainMission());  // the session deletes it
    prototype = personworld::MakePrototype(personworld::PrototypeTraits());
    prototype->mPhysicsObject.bodies.push_back(std::make_unique<PhysicsBody>());
    lookup.prototype = prototype.get();
    SetPrototypeLookup(&lookup);
    rawHost = std::make_unique<RawHost>(host);
    rawServer = std::make_unique<MPServer>(0, *rawHost);
    ASSERT_TRUE(rawServer->IsListening());
    game_server_port.SetInt(rawServer->GetPort());
    game->SetLocalPlayerName("Guest");
    ASSERT_TRUE(game->StartClient("127.0.0.1"));
    ASSERT_TRUE(Pump([&] { return rawServer->GetPlayerCount() == 1 && !rawHost->types.empty(); }));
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
    SetPrototypeLookup(nullptr);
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
  void HostSendsAndWaits(std::unique_ptr<Net::MPEvent> event) {
    std::vector<std::unique_ptr<Net::MPEvent>> events;
    events.push_back(std::move(event));
    HostSendsAndWaits(std::move(events));
  }
  RecordingPerson* Person(const eng::Vec3& at = {}) {
    auto* person = static_cast<RecordingPerson*>(scene->AddActor(new RecordingPerson(prototype.get()), false));
    Stand(*person, at);
    return person;
  }
  template <class Event>
  static std::unique_ptr<Event> Transform(int32_t id, const eng::Vec3& at, const eng::Vec4& rotation) {
    auto event = std::make_unique<Event>();
    event->mObjectId = id;
    event->mPosition = at;
    event->mRotation = rotation;
    return event;
  }
  static std::unique_ptr<Net::MPEvent> Create(int32_t id, const char* file) {
    auto event = std::make_unique<Net::MPCreateObjectEvent>();
    event->mObjectId = id;
    event->mPrototype = BLString(file);
    return event;
  }

  SteppedHost host;
  MultiplayerNetwork network;
  std::unique_ptr<Game> game;
  std::unique_ptr<PersonPrototype> prototype;
  Lookup lookup;
  std::unique_ptr<RawHost> rawHost;
  std::unique_ptr<MPServer> rawServer;
  int32_t mMarker = 900000;
};

// A block of records for the identifiers, each with a delta byte of its own.
std::unique_ptr<Net::MPObjectDataEvent> Block(const std::vector<std::pair<int32_t, uint8_t>>& records) {
  BLNetArchive block;
  for (const auto& [id, value] : records) {
    block.WriteInt32(id);
    block.WriteUInt8(value);
  }
  auto event = std::make_unique<Net::MPObjectDataEvent>();
  event->mBlock.resize((block.GetStream().GetBitLength() + 7) / 8);
  block.CopyBytes(event->mBlock.data(), static_cast<int>(event->mBlock.size()));
  return event;
}

TEST_F(MultiplayerReplicationTest, TheStateBlockIsReadUpToItsFirstUnknownObjectOrFailedDelta) {
  auto* a = static_cast<ByteDeltaActor*>(scene->AddActor(new ByteDeltaActor(), false));
  auto* c = static_cast<ByteDeltaActor*>(scene->AddActor(new ByteDeltaActor(), false));
  auto* failing = static_cast<ByteDeltaActor*>(scene->AddActor(new ByteDeltaActor(true), false));
  const int32_t unknown = 77777;
  ASSERT_EQ(scene->FindActor(unknown), nullptr);
  HostSendsAndWaits(Block({{a->mID, 1}, {unknown, 2}, {c->mID, 3}}));
  EXPECT_EQ(a->values, std::vector<uint8_t>{1});
  EXPECT_TRUE(c->values.empty()) << "after the unknown object nothing is read";
  // The next block carries C; a failed delta ends a block too.
  HostSendsAndWaits(Block({{c->mID, 4}, {failing->mID, 5}, {a->mID, 6}}));
  EXPECT_EQ(c->values, std::vector<uint8_t>{4});
  EXPECT_EQ(a->values, std::vector<uint8_t>{1});
  // Padding below an identifier's 32 bits ends the block without a record.
  BLNetArchive padded;
  padded.WriteInt32(a->mID);
  padded.WriteUInt8(7);
  padded.WriteUInt8(0);
  BLNetArchive reader(padded.GetStream());
  EXPECT_EQ(replication_events::ReadObjectDeltas(*scene, reader), 1);
  EXPECT_EQ(a->values, (std::vector<uint8_t>{1, 7}));
}

TEST(MultiplayerObjectDataPriority, ABudgetOfZeroWritesTheUrgentOnlyAndSeenObjectsLeadUnlessSkippedAThousandTimesLess) {
  // Budget 0: only the urgent objects go; every changed one waits one send longer.
  {
    ScriptedNetObject changed(1, 1), urgent(2, 2), idle(3, 0);
    changed.mSyncAge = 4;
    ActorList table;
    for (Actor* actor : {static_cast<Actor*>(&changed), static_cast<Actor*>(&urgent), static_cast<Actor*>(&idle)})
      table.Add(actor);
    BLNetArchive block;
    Game::CollectObjectData(table, block, 0);
    BLNetArchive reader(block.GetStream());
    int32_t id = 0, payload = 0;
    ASSERT_GT(reader.ReadInt32(id), 0);
    ASSERT_GT(reader.ReadInt32(payload), 0);
    EXPECT_EQ(id, 2);
    EXPECT_EQ(reader.GetStream().GetUnreadBits(), 0u);
    EXPECT_EQ(changed.mSyncAge, 5);
    EXPECT_EQ(idle.mSyncAge, 0);
  }
  // One object fits the budget: the one seen by a client leads unless the unseen one was skipped
  // more than 1000 times more often.
  const struct {
    int32_t seenSkips;
    int32_t unseenSkips;
    int32_t first;
  } rows[] = {{0, 0, 10}, {0, 999, 10}, {5, 1004, 10}, {0, 1001, 20}, {7, 1500, 20}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.seenSkips) + " / " + std::to_string(row.unseenSkips));
    ScriptedNetObject unseen(20, 1), seen(10, 1);
    unseen.mSyncAge = row.unseenSkips;
    seen.mSyncAge = row.seenSkips;
    seen.mPlayerAreaBits = 1u << 1;
    ActorList table;
    table.Add(&unseen);
    table.Add(&seen);
    BLNetArchive block;
    Game::CollectObjectData(table, block, 1);
    BLNetArchive reader(block.GetStream());
    int32_t id = 0;
    ASSERT_GT(reader.ReadInt32(id), 0);
    EXPECT_EQ(id, row.first);
    const ScriptedNetObject& left = row.first == 10 ? unseen : seen;
    const int32_t before = row.first == 10 ? row.unseenSkips : row.seenSkips;
    EXPECT_EQ(left.mSyncAge, before + 1) << "the one left over waits longer";
  }
}

TEST_F(MultiplayerReplicationTest, CreatedAndRemovedActorsFollowTheHostWithinTheirRules) {
  RecordingPerson* existing = Person();
  const int32_t taken = existing->mID;
  std::vector<std::unique_ptr<Net::MPEvent>> events;
  events.push_back(Create(700, "mod:Prototypes/Persons/test.zqp"));
  events.push_back(Create(701, "mod:Prototypes/../../x"));
  events.push_back(Create(702, "../x"));
  events.push_back(Create(703, "base:Prototypes/Persons/test.zqp"));
  events.push_back(Create(0, "mod:Prototypes/Persons/test.zqp"));
  events.push_back(Create(taken, "mod:Prototypes/Persons/test.zqp"));
  auto actor = std::make_unique<Net::MPCreateActorEvent>();
  actor->mKind = AK_UNKNOWN;  // no class of the scene's
  actor->mActorId = 704;
  events.push_back(std::move(actor));
  auto removeUnknown = std::make_unique<Net::MPRemoveObjectEvent>();
  removeUnknown->mId = 99999;
  events.push_back(std::move(removeUnknown));
  HostSendsAndWaits(std::move(events));
  auto* created = dynamic_cast<EPerson*>(scene->FindGenericObject(700));
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(created->GetPrototype(), prototype.get());
  for (int32_t id : {701, 702, 703, 704, 0}) EXPECT_EQ(scene->FindActor(id), nullptr) << id;
  EXPECT_EQ(scene->FindActor(taken), existing) << "a taken identifier keeps its actor";
  auto remove = std::make_unique<Net::MPRemoveObjectEvent>();
  remove->mId = 700;
  HostSendsAndWaits(std::move(remove));
  EXPECT_EQ(scene->FindActor(700), nullptr);
  // A prototype change to a name outside the prototypes' folder is refused.
  auto change = std::make_unique<Net::MPChangePrototypeEvent>();
  change->mObjectId = existing->mID;
  change->mPrototype = BLString("../x");
  HostSendsAndWaits(std::move(change));
  EXPECT_EQ(existing->GetPrototype(), prototype.get());
  EXPECT_TRUE(console.Printed("?Prototype change refused for object " + std::to_string(existing->mID)));
}

TEST_F(MultiplayerReplicationTest, PhysicsSwitchesPlaceTheObjectInOrderAndForcesStayInTheirBounds) {
  RecordingPerson* person = Person({1.0f, 2.0f, 3.0f});
  const float half = std::sqrt(0.5f);
  std::vector<std::unique_ptr<Net::MPEvent>> events;
  // Off, then placed: a quarter turn about z, given unnormalised.
  events.push_back(Transform<Net::MPDisablePhysicsEvent>(person->mID, {10.0f, 20.0f, 30.0f}, {0.0f, 0.0f, 2.0f * half, 2.0f * half}));
  HostSendsAndWaits(std::move(events));
  EXPECT_EQ(person->calls, std::vector<std::string>{"off@1,2,3"});
  EXPECT_EQ(RecordingPerson::Text(person->mPosition), "10,20,30");
  EXPECT_NEAR(person->mRotation(0, 1), -1.0f, 1e-5f);
  EXPECT_NEAR(person->mRotation(1, 0), 1.0f, 1e-5f);
  // Placed first, then on; a zero quaternion keeps the rotation.
  person->calls.clear();
  HostSendsAndWaits(Transform<Net::MPEnablePhysicsEvent>(person->mID, {40.0f, 50.0f, 60.0f}, {0.0f, 0.0f, 0.0f, 0.0f}));
  EXPECT_EQ(person->calls, std::vector<std::string>{"on@40,50,60"});
  EXPECT_NEAR(person->mRotation(1, 0), 1.0f, 1e-5f);
  // Forces: the body below the body count (one), forces at most 10^7.
  person->calls.clear();
  const auto body = [&](uint32_t index, const eng::Vec3& force) {
    auto event = std::make_unique<Net::MPApplyBodyForceEvent>();
    event->mObjectId = person->mID;
    event->mBody = index;
    event->mForce = force;
    return event;
  };
  auto impulse = std::make_unique<Net::MPApplyForceEvent>();
  impulse->mObjectId = person->mID;
  impulse->mForce = {0.0f, 0.0f, 5.0f};
  auto huge = std::make_unique<Net::MPApplyForceEvent>();
  huge->mObjectId = person->mID;
  huge->mForce = {2.0e7f, 0.0f, 0.0f};
  events.clear();
  events.push_back(std::move(impulse));
  events.push_back(std::move(huge));
  events.push_back(body(0, {1.0f, 0.0f, 0.0f}));
  events.push_back(body(1, {1.0f, 0.0f, 0.0f}));
  events.push_back(body(0, {0.0f, -1.0e7f, 0.0f}));
  HostSendsAndWaits(std::move(events));
  EXPECT_EQ(person->calls, (std::vector<std::string>{"impulse 0,0,5", "force 0 1,0,0", "force 0 0,-1e+07,0"}));
  // Values the read refuses change nothing when executed without a read either.
  person->calls.clear();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::unique_ptr<Net::MPEvent> notANumber = body(0, {nan, 0.0f, 0.0f});
  replication_events::OnApplyBodyForce(*notANumber);
  auto nanImpulse = std::make_unique<Net::MPApplyForceEvent>();
  nanImpulse->mObjectId = person->mID;
  nanImpulse->mForce = {0.0f, nan, 0.0f};
  replication_events::OnApplyForce(*nanImpulse);
  auto nanPlace = Transform<Net::MPEnablePhysicsEvent>(person->mID, {nan, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f});
  replication_events::OnEnablePhysics(*nanPlace);
  EXPECT_TRUE(person->calls.empty());
  EXPECT_EQ(RecordingPerson::Text(person->mPosition), "40,50,60");
}

TEST_F(MultiplayerReplicationTest, BloodSpotsComeWithinTheirSize) {
  const int before = scene->mBloodSpots.GetCount();
  const auto spot = [](float size, float time) {
    auto event = std::make_unique<Net::MPAddBloodspotEvent>();
    event->mPosition = {5.0f, 6.0f, 0.0f};
    event->mSize = size;
    event->mTime = time;
    return event;
  };
  std::vector<std::unique_ptr<Net::MPEvent>> events;
  events.push_back(spot(4.0f, 30.0f));
  events.push_back(spot(1001.0f, 30.0f));
  events.push_back(spot(-1.0f, 30.0f));
  HostSendsAndWaits(std::move(events));
  ASSERT_EQ(scene->mBloodSpots.GetCount(), before + 1);
  const EBloodSpot* added = scene->mBloodSpots.GetTail()->mValue;
  EXPECT_FLOAT_EQ(added->mMaxSize, 10.0f);
  EXPECT_FLOAT_EQ(added->mLifetime, 30.0f);
}

// The host's scene events as their network events on the host queue.
TEST_F(MultiplayerReplicationTest, TheHostsSceneEventsGoOutAsTheirNetworkEvents) {
  SessionSceneNetEvents events;
  game->GetEventQueue().clear();
  events.QueueObjectAdded(12, BLString("mod:Prototypes/Persons/test.zqp"));
  events.QueueActorRemoved(12);
  SceneNetEvents::PhysicsSwitch at;
  at.objectId = 12;
  at.position = {1.0f, 2.0f, 3.0f, 1.0f};
  events.QueueDisablePhysics(at);
  events.QueueApplyBodyForce(12, Net::kMPMaxBodyIndex + 1, {1.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f});
  events.QueueApplyForce(12, {0.0f, 0.0f, 1.0f, 1.0f});
  events.QueueChangePrototype(12, BLWString(kPrototypeFile));
  events.QueueExplodeVehicle(13);
  std::vector<int32_t> types;
  for (const auto& event : game->GetEventQueue()) types.push_back(event->GetType());
  EXPECT_EQ(types, (std::vector<int32_t>{2, 4, 29, 32, 74, 55})) << "a body index beyond the wire's is not sent";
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
  }
}

}  // namespace
}  // namespace multiplayer_replication_test
