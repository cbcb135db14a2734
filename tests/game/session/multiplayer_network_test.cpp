// The session's network link (game/multiplayer) in one process on 127.0.0.1, with a stepped game
// clock: the session hosts on a port of the system's choice and raw clients with stand-in
// sessions join it (their id, the hello that names them, the host's messages compressed once),
// a client that never joins and one that sends what it may not are dropped while the other goes
// on, the budget without and with a server; and the session as a client of a raw server (its
// hello with the password never in the clear, a refusal's reason, a lost host). Every wait has a
// deadline.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "baselib/console.h"
#include "baselib/cvar.h"
#include "game/multiplayer/join_check.h"
#include "game/multiplayer/join_digest.h"
#include "game/multiplayer/multiplayer_network.h"
#include "game/session/net_event_record.h"
#include "game/objects/actor.h"
#include "game/scene/actor_list.h"
#include "game/scene/session_kind.h"
#include "game/session/game.h"
#include "game/session/multiplayer_front_end.h"
#include "game/session/order_stack.h"
#include "game/session/session_cvars.h"
#include "game/session/session_host.h"
#include "net/mp_events_objects.h"
#include "net/mp_events_presentation.h"
#include "net/mp_events_requests.h"
#include "net/mp_events_session.h"
#include "net/mp_session.h"
#include "net/net_startup.h"
#include "net/net_string_registry.h"
#include "net/netarchive.h"
#include "tests/net/mp_session_fake.h"
#include "tests/support/recording_console.h"
#include "tests/support/wait_for.h"
#include "tests/vehicles/vehicle_world.h"

namespace multiplayer_network_test {
namespace {

using mpfake::FakeSession;
using mpfake::Has;
using testsupport::WaitFor;

class SteppedHost final : public SessionHost {
 public:
  double GetTimerSeconds() const override { return seconds; }
  double seconds = 500.0;
};

class Notices final : public MultiplayerFrontEnd {
 public:
  bool IsMenuNoticeShown() const override { return !shown.empty(); }
  void ShowMenuNotice(const char* textId, int value) override { shown.emplace_back(std::string(textId) + ":" + std::to_string(value)); }
  std::vector<std::string> shown;
};

struct Peer {
  FakeSession session;
  std::unique_ptr<MPClient> client;
};

class MultiplayerNetworkTest : public vehicleworld::World {
 protected:
  void SetUp() override {
    World::SetUp();
    previousConsole = BLGetConsole();
    BLSetConsole(&console);
    net_bindip.SetString("127.0.0.1");
    game_server_port.SetInt(0);
    SetSessionHost(&host);
    SetMultiplayerFrontEnd(&notices);
    MultiplayerNetwork::Install(&network);
    FakeSession::InstallJournalHandlers(true);
    game = std::make_unique<Game>();
  }
  void TearDown() override {
    peers.clear();
    rawServer.reset();
    game.reset();
    network.CloseTransports();
    MultiplayerNetwork::Install(nullptr);
    FakeSession::InstallJournalHandlers(false);
    SetMultiplayerFrontEnd(nullptr);
    SetSessionHost(nullptr);
    game_server_port.SetInt(58282);
    zq_bandwidthadaptionmethod.SetInt(1);
    net_bindip.SetString("");
    BLSetConsole(previousConsole);
    scene.reset();
    World::TearDown();
  }

  // Runs the session's receive step and every raw peer and server until `done` holds.
  bool Pump(const std::function<bool()>& done) {
    return WaitFor([&] {
      game->ReceiveNetwork();
      if (rawServer) rawServer->Update();
      for (auto& peer : peers)
        if (peer->client) peer->client->Update();
      return done();
    });
  }
  Peer& Connect() {
    peers.push_back(std::make_unique<Peer>());
    Peer& peer = *peers.back();
    peer.client = std::make_unique<MPClient>(BLString("127.0.0.1"), static_cast<uint16_t>(network.GetServerPort()), peer.session);
    return peer;
  }
  // A raw client that connected, learnt its player id and, with a name, said hello.
  Peer& Join(int player, const char16_t* name) {
    Peer& peer = Connect();
    EXPECT_TRUE(Pump([&] { return Has(peer.session.journal, "client id " + std::to_string(player)); }));
    if (name != nullptr) {
      BLNetArchive hello;
      Net::WriteSingleEvent(hello, MakeHello(name));
      EXPECT_TRUE(peer.client->Send(hello));
      EXPECT_TRUE(Pump([&] { return game->GetPlayer(player)->HasName(); }));
    }
    return peer;
  }
  static bool Terminated(const Peer& peer) { return Has(peer.session.journal, "terminated"); }
  // A hello of the program's version under the name.
  static std::unique_ptr<Net::MPHelloEvent> MakeHello(const char16_t* name) {
    auto event = std::make_unique<Net::MPHelloEvent>();
    event->mPlayerName = BLWString(name);
    const JoinVersion version = JoinVersion::OfProgram();
    event->mVersionMajor = version.major;
    event->mVersionMinor = version.minor;
    event->mVersionType = version.type;
    return event;
  }

  SteppedHost host;
  Notices notices;
  MultiplayerNetwork network;
  std::unique_ptr<Game> game;
  std::vector<std::unique_ptr<Peer>> peers;
  // A raw server for the session as a client.
  FakeSession rawHost;
  std::unique_ptr<MPServer> rawServer;
  testsupport::RecordingConsole console;
  BLConsole* previousConsole = nullptr;
};

// ---------------------------------------------------------------------------------------------
// The session as the host

TEST_F(MultiplayerNetworkTest, ClientsJoinTheHostedSessionAndGetItsMessages) {
  ASSERT_TRUE(game->StartServer("host"));
  ASSERT_NE(network.GetServerPort(), 0);
  EXPECT_EQ(game->GetSessionKind(), session_kind::kHostLobby);
  Peer& first = Join(1, u"first");
  Peer& second = Join(2, u"second");
  EXPECT_TRUE(console.Printed("client[0] from 127.0.0.1:")) << "the peer's address";
  EXPECT_STREQ(game->GetPlayer(2)->GetName().ToNarrow().GetText(), "second");
  // One lobby send reaches both joined clients, each reading the host's events.
  for (auto& peer : peers) peer->session.received.clear();
  game->SendNetwork();
  ASSERT_TRUE(Pump([&] { return !first.session.received.empty() && !second.session.received.empty(); }));
  EXPECT_EQ(first.session.received.back(), second.session.received.back());
  EXPECT_FALSE(Terminated(first));
  EXPECT_FALSE(Terminated(second));
  // A client that leaves frees its slot and its record; the next one becomes player 1 again.
  first.client.reset();
  ASSERT_TRUE(Pump([&] { return !game->GetPlayer(1)->IsActive(); }));
  Join(1, u"third");
  // Stopping the server tells the clients why.
  game->StopServer();
  ASSERT_TRUE(Pump([&] { return Terminated(second); }));
  EXPECT_TRUE(Has(second.session.journal, "reason ID_MULTIPLAYER_SERVERCLOSED"));
  EXPECT_FALSE(network.HasServer());
}

TEST_F(MultiplayerNetworkTest, AHostLeavingItsGameTellsItsClientsTheServerClosed) {
  ASSERT_TRUE(game->StartServer("host"));
  Peer& peer = Join(1, u"guest");
  game->LeaveGame(false);
  EXPECT_EQ(game->GetSessionKind(), session_kind::kSinglePlayer);
  EXPECT_FALSE(network.HasServer());
  EXPECT_FALSE(game->GetPlayer(1)->IsActive());
  ASSERT_TRUE(Pump([&] { return Terminated(peer); }));
  EXPECT_TRUE(Has(peer.session.journal, "reason ID_MULTIPLAYER_SERVERCLOSED"));
}

TEST_F(MultiplayerNetworkTest, ClientsThatNeverJoinOrSendWhatTheyMayNotAreDropped) {
  ASSERT_TRUE(game->StartServer("host"));
  Peer& joined = Join(1, u"joined");
  Peer& silent = Join(2, nullptr);
  // The join deadline runs on the game clock.
  host.seconds += 9.5;
  ASSERT_TRUE(Pump([] { return true; }));
  EXPECT_TRUE(game->GetPlayer(2)->IsActive());
  host.seconds += 0.5;
  ASSERT_TRUE(Pump([&] { return Terminated(silent) && !game->GetPlayer(2)->IsActive(); }));
  EXPECT_TRUE(Has(silent.session.journal, "reason ID_MULTIPLAYER_CONNECTION_BROKEN"));
  // A name that shows nothing is not taken: that client is sent away at once, with the
  // protocol's one reason about names.
  Peer& blank = Join(2, nullptr);
  BLNetArchive hello;
  Net::WriteSingleEvent(hello, MakeHello(u"   "));
  ASSERT_TRUE(blank.client->Send(hello));
  ASSERT_TRUE(Pump([&] { return Terminated(blank) && !game->GetPlayer(2)->IsActive(); }));
  EXPECT_TRUE(Has(blank.session.journal, "reason ID_MULTIPLAYER_DUPLICATE_NAME"));
  EXPECT_FALSE(game->GetPlayer(2)->HasName());
  // A host-only event from a joined client drops it; the host session goes on.
  Peer& other = Join(2, u"other");
  BLNetArchive bad;
  auto sync = std::make_unique<Net::MPSyncEvent>();
  sync->mValue = 1;
  Net::WriteSingleEvent(bad, std::move(sync));
  ASSERT_TRUE(joined.client->Send(bad));
  ASSERT_TRUE(Pump([&] { return Terminated(joined) && !game->GetPlayer(1)->IsActive(); }));
  EXPECT_TRUE(Has(joined.session.journal, "reason ID_MULTIPLAYER_CONNECTION_BROKEN"));
  EXPECT_TRUE(console.Printed("?message from player 1 refused"));
  EXPECT_EQ(game->GetSessionKind(), session_kind::kHostLobby);
  EXPECT_TRUE(game->GetPlayer(2)->HasName());
  EXPECT_FALSE(Terminated(other));
}

// A networked object of a fixed replication class whose delta is four bytes.
class NetObject final : public Actor {
 public:
  NetObject(int32_t id, int replication) : Actor(AK_OBJECT, id), mReplication(replication) {}
  int WriteDelta(BLArchive& archive, int mode) override {
    if (mode == DM_ASK) return mReplication;
    archive.WriteInt32(mID);
    return 1;
  }

 private:
  int mReplication;
};

TEST_F(MultiplayerNetworkTest, TheSendBudgetWithoutAndWithAServer) {
  EXPECT_EQ(network.GetSendBudget(), 524288) << "no server";
  zq_bandwidthadaptionmethod.SetInt(2);
  ASSERT_TRUE(game->StartServer("host"));
  EXPECT_EQ(network.GetSendBudget(), 1000000);
  zq_bandwidthadaptionmethod.SetInt(1);
  EXPECT_EQ(network.GetSendBudget(), 64000) << "no client, nothing pending";
  // Method 1 with 9000 bytes pending: only the object state that must go out is written.
  const int32_t congested = MPServer::ComputeSendBudget(1, {{524288, 9000}});
  EXPECT_EQ(congested, -8000);
  NetObject urgent(7, 2), optional(8, 1);
  ActorList table;
  table.Add(&optional);
  table.Add(&urgent);
  BLNetArchive data;
  EXPECT_EQ(Game::CollectObjectData(table, data, congested), 4);
  BLNetArchive reader(data.GetStream());
  int32_t id = 0;
  ASSERT_GT(reader.ReadInt32(id), 0);
  EXPECT_EQ(id, 7);
  EXPECT_EQ(optional.mSyncAge, 1) << "the optional object waits";
}

// ---------------------------------------------------------------------------------------------
// The session's records on the wire

// A record of a session layer with its own fields: a point, as the radar's ping report (type
// 92) writes it.
class PingReport final : public MPEvent {
 public:
  PingReport(float x, float y) : MPEvent(MPEventValues{.type = 92}), mX(x), mY(y) {}
  void Write(BLArchive& archive) const override {
    archive.WriteFloat(mX);
    archive.WriteFloat(mY);
  }

 private:
  float mX;
  float mY;
};

// The same report with more fields than the network layer's class of type 92.
class MisfitReport final : public MPEvent {
 public:
  MisfitReport() : MPEvent(MPEventValues{.type = 92}) {}
  void Write(BLArchive& archive) const override {
    archive.WriteFloat(1.0f);
    archive.WriteInt32(77);
    archive.WriteInt32(5);
  }
};

std::vector<std::string> gReceived;
bool ReceivePing(BLNetArchive& message, int sender) {
  float x = 0.0f;
  float y = 0.0f;
  message.ReadFloat(x);
  message.ReadFloat(y);
  gReceived.push_back(std::to_string(sender) + ":" + std::to_string(static_cast<int>(x)) + ":" +
                      std::to_string(static_cast<int>(y)));
  return !message.HasFailed();
}

TEST_F(MultiplayerNetworkTest, TheSessionsRecordsTravelAsTheNetworkLayersEvents) {
  struct Row {
    const char* what;
    MPEventValues values;
    std::function<std::string(Net::MPEvent&)> read;
    std::string expected;
  };
  const Row rows[] = {
      {"a client's id", MPEventValues{.type = MPE_SET_CLIENT_ID, .slot = 3},
       [](Net::MPEvent& e) { return std::to_string(static_cast<Net::MPSetClientIdEvent&>(e).mPlayer); }, "3"},
      {"the host's tick", MPEventValues{.type = MPE_SYNC, .integer = 4242},
       [](Net::MPEvent& e) { return std::to_string(static_cast<Net::MPSyncEvent&>(e).mValue); }, "4242"},
      {"a chat line with its sender",
       MPEventValues{.type = MPE_CHAT, .text = BLWString(u"hose ready"), .secondText = BLWString(u"Kim")},
       [](Net::MPEvent& e) {
         auto& chat = static_cast<Net::MPChatEvent&>(e);
         return std::string(chat.mSenderName.ToNarrow().GetText()) + ": " + chat.mText.ToNarrow().GetText();
       },
       "Kim: hose ready"},
      {"a camera shake", MPEventValues{.type = MPE_START_CAM_SHAKE, .number = 2.0f, .secondNumber = 5.0f},
       [](Net::MPEvent& e) {
         auto& shake = static_cast<Net::MPStartCamShakeEvent&>(e);
         return std::to_string(static_cast<int>(shake.mDuration)) + "/" + std::to_string(static_cast<int>(shake.mStrength));
       },
       "2/5"},
      {"a client's camera", MPEventValues{.type = MPE_CAMERA_MOVED, .position = eng::Vec4{1.0f, 2.0f, 3.0f, 1.0f}},
       [](Net::MPEvent& e) {
         const eng::Vec3& p = static_cast<Net::MPCameraMovedEvent&>(e).mPosition;
         return std::to_string(static_cast<int>(p.x + p.y + p.z));
       },
       "6"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    BLNetArchive message;
    network.WriteEvent(message, MPEvent(row.values));
    BLNetArchive reader(message.GetStream());
    int32_t type = -1;
    ASSERT_GT(reader.ReadInt32(type), 0);
    EXPECT_EQ(type, row.values.type);
    std::unique_ptr<Net::MPEvent> event = Net::CreateMPEvent(type);
    ASSERT_NE(event, nullptr);
    ASSERT_TRUE(event->Read(reader));
    EXPECT_EQ(row.read(*event), row.expected);
    EXPECT_EQ(reader.GetStream().GetUnreadBits(), 0u) << "nothing but the event";
  }
  // A record without a form of the network layer is not sent at all.
  BLNetArchive unknown;
  network.WriteEvent(unknown, MPEvent(MPEventValues{.type = 8}));
  EXPECT_EQ(unknown.GetStream().GetBitLength(), 0u);
  // A session layer's own class goes out with its fields and reaches the receiver that layer
  // installed, with the sender's slot; an event its sender may not send is refused.
  SetNetEventReceiver(92, &ReceivePing);
  gReceived.clear();
  BLNetArchive request;
  network.WriteEvent(request, PingReport(77.0f, 10.0f));
  // Until its player has joined under a name, nothing a connection sends acts.
  BLNetArchive early(request.GetStream());
  EXPECT_TRUE(network.ExecuteMessage(early, 2));
  EXPECT_TRUE(gReceived.empty()) << "the request of a player without a name";
  game->GetPlayer(2)->SetActive(true);
  game->SetPlayerName(2, BLWString(u"Kim"));
  BLNetArchive received(request.GetStream());
  EXPECT_TRUE(network.ExecuteMessage(received, 2));
  EXPECT_EQ(gReceived, std::vector<std::string>{"2:77:10"});
  BLNetArchive fromHost(request.GetStream());
  EXPECT_FALSE(network.ExecuteMessage(fromHost, -1)) << "a client's request from the host";
  EXPECT_EQ(gReceived.size(), 1u);
  // A class whose fields are not the network form of its type is not sent: its receiver would
  // refuse the message and drop the sender.
  BLNetArchive misfit;
  network.WriteEvent(misfit, MisfitReport());
  EXPECT_EQ(misfit.GetStream().GetBitLength(), 0u);
  EXPECT_TRUE(console.Printed("?event type 92 does not match its network form; not sent"));
  SetNetEventReceiver(92, nullptr);
  // A client's vehicle order goes out as the network layer's order event, crew and target
  // included (its stored form is that event's form).
  EVehicleOrder order;
  order.passengers = 2;
  order.speed = 12.5f;
  order.price = 900;
  order.prototype = BLWString(u"mod:Prototypes/Vehicles/Fire/lf.zqp");
  order.crew = {BLWString(u"mod:Prototypes/Persons/a.zqp"), BLWString(u"mod:Prototypes/Persons/b.zqp")};
  order.hasTarget = true;
  order.target = eng::Vec4{-1500.0f, 300.0f, 0.0f, 1.0f};
  order.player = 1;
  BLNetArchive ordered;
  network.WriteEvent(ordered, MPOrderEvent(order));
  BLNetArchive orderReader(ordered.GetStream());
  int32_t orderType = -1;
  ASSERT_GT(orderReader.ReadInt32(orderType), 0);
  EXPECT_EQ(orderType, MPE_ORDER);
  Net::MPOrderEvent sent;
  ASSERT_TRUE(sent.Read(orderReader));
  EXPECT_EQ(orderReader.GetStream().GetUnreadBits(), 0u);
  EXPECT_EQ(sent.mValue1, 2);
  EXPECT_EQ(sent.mCost, 900);
  EXPECT_EQ(sent.mPrototype, order.prototype);
  ASSERT_EQ(sent.mNames.size(), 2u);
  EXPECT_EQ(sent.mNames[1], order.crew[1]);
  EXPECT_TRUE(sent.mFlag);
  EXPECT_FLOAT_EQ(sent.mPosition.x, -1500.0f);
  EXPECT_EQ(sent.mValue3, 1);
  EXPECT_FALSE(console.Printed("?event type 10 does not match its network form; not sent"));
  // A text of the string table goes out in full once and then as its index, and the check of the
  // record's form registers nothing a second time: the receiver, whose table grows by one text
  // with each full one, reads every name.
  const bool hadStrings = NetStringRegistry::Get() != nullptr;
  NetStringRegistry& strings = NetStringRegistry::Create();
  strings.Clear();
  const char* vehicle = "mod:Prototypes/Vehicles/Fire/lf01.zqp";
  const char* crew = "mod:Prototypes/Persons/Squad/ff01.zqp";
  const std::vector<std::pair<int32_t, const char*>> created = {{3, vehicle}, {6, crew}, {8, crew}, {10, vehicle}};
  BLNetArchive creations;
  for (const auto& [id, file] : created) {
    auto make = std::make_unique<Net::MPCreateObjectEvent>();
    make->mObjectId = id;
    make->mPrototype = file;
    network.WriteEvent(creations, NetEventRecord(std::move(make)));
  }
  EXPECT_EQ(strings.GetCount(), 2) << "each text registered once";
  strings.Clear();
  BLNetArchive creationReader(creations.GetStream());
  for (const auto& [id, file] : created) {
    SCOPED_TRACE(id);
    int32_t createType = -1;
    ASSERT_GT(creationReader.ReadInt32(createType), 0);
    EXPECT_EQ(createType, Net::MPCreateObjectEvent::kType);
    Net::MPCreateObjectEvent read;
    ASSERT_TRUE(read.Read(creationReader));
    EXPECT_EQ(read.mObjectId, id);
    EXPECT_STREQ(read.mPrototype.GetText(), file);
  }
  EXPECT_EQ(strings.GetCount(), 2);
  strings.Clear();
  if (!hadStrings) NetStringRegistry::Destroy();
}

TEST(JoinPasswordDigest, IsTheSha256OfThePrefixedPasswordAndNeverThePassword) {
  struct Row {
    std::string bytes;
    const char* digest;
  };
  // The standard's own examples, one and two blocks long, and the empty message.
  const Row rows[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
  };
  for (const Row& row : rows) {
    const std::array<uint8_t, 32> digest = Sha256(reinterpret_cast<const uint8_t*>(row.bytes.data()), row.bytes.size());
    std::string hex;
    for (uint8_t byte : digest) {
      static constexpr char kHex[] = "0123456789abcdef";
      hex += kHex[byte >> 4];
      hex += kHex[byte & 15];
    }
    EXPECT_EQ(hex, row.digest) << '"' << row.bytes << '"';
  }
  const BLString digest = JoinPasswordDigest(BLWString(u"open sesame"));
  EXPECT_EQ(digest.GetLength(), 64);
  EXPECT_EQ(std::string(digest.GetText()).find("open"), std::string::npos);
  EXPECT_STRNE(digest.GetText(), JoinPasswordDigest(BLWString(u"open sesam")).GetText());
  EXPECT_STREQ(digest.GetText(), JoinPasswordDigest(BLWString(u"Open SesamE")).GetText()) << "case is ignored";
  EXPECT_TRUE(JoinPasswordDigest(BLWString()).IsEmpty()) << "no password, no digest";
}

// ---------------------------------------------------------------------------------------------
// The session as a client

TEST_F(MultiplayerNetworkTest, AsAClientTheSessionJoinsAndLeavesWithTheHostsReason) {
  rawServer = std::make_unique<MPServer>(0, rawHost);
  ASSERT_TRUE(rawServer->IsListening());
  game_server_port.SetInt(rawServer->GetPort());
  game->SetLocalPlayerName("guest");
  game->SetPassword("open sesame");
  ASSERT_TRUE(game->StartClient("127.0.0.1"));
  EXPECT_EQ(game->GetSessionKind(), session_kind::kClientLobby);
  ASSERT_TRUE(Pump([&] { return network.IsClientConnected() && rawServer->GetPlayerCount() == 1; }));
  EXPECT_TRUE(console.Printed("connected to server at 127.0.0.1:"));
  // The hello goes out with the next send; its password is a digest, never the text.
  game->SendNetwork();
  ASSERT_TRUE(Pump([&] { return !rawHost.received.empty(); }));
  BLNetArchive hello;
  for (char bit : rawHost.received[0]) hello.GetStream().WriteBits(bit == '1' ? "\1" : "\0", 1);
  int32_t type = -1;
  ASSERT_GT(hello.ReadInt32(type), 0);
  ASSERT_EQ(type, Net::MPHelloEvent::kType);
  Net::MPHelloEvent read;
  ASSERT_TRUE(read.Read(hello));
  EXPECT_STREQ(read.mPlayerName.ToNarrow().GetText(), "guest");
  EXPECT_STREQ(read.mPassword.ToNarrow().GetText(), JoinPasswordDigest(BLWString(u"open sesame")).GetText());
  EXPECT_EQ(read.mPassword.GetLength(), 64);
  // The host's id reaches the session; its refusal makes the session leave with the reason.
  BLNetArchive id;
  auto setId = std::make_unique<Net::MPSetClientIdEvent>();
  setId->mPlayer = 1;
  Net::WriteSingleEvent(id, std::move(setId));
  ASSERT_TRUE(rawServer->SendToSlot(0, id));
  ASSERT_TRUE(Pump([&] { return game->GetLocalPlayer() == 1; }));
  rawServer->DropSlot(0, "ID_MULTIPLAYER_GAMEFULL");
  ASSERT_TRUE(Pump([&] { return game->GetSessionKind() == session_kind::kSinglePlayer; }));
  EXPECT_EQ(notices.shown, std::vector<std::string>{"ID_MULTIPLAYER_GAMEFULL:1"});
  EXPECT_FALSE(network.HasClient());
}

TEST_F(MultiplayerNetworkTest, AsAClientTheSessionLeavesWhenTheHostIsLostOrSendsWhatItMayNot) {
  struct Row {
    const char* what;
    bool hostOnlyFromClientSide;  // else the host just closes the connection
  };
  const Row rows[] = {{"the host closes the connection", false}, {"the host sends a client's event", true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    notices.shown.clear();
    game.reset();
    game = std::make_unique<Game>();
    rawServer = std::make_unique<MPServer>(0, rawHost);
    game_server_port.SetInt(rawServer->GetPort());
    ASSERT_TRUE(game->StartClient("127.0.0.1"));
    ASSERT_TRUE(Pump([&] { return network.IsClientConnected() && rawServer->GetPlayerCount() == 1; }));
    if (row.hostOnlyFromClientSide) {
      BLNetArchive message;
      auto chat = std::make_unique<Net::MPReportChatEvent>();
      chat->mText = BLWString(u"not yours");
      Net::WriteSingleEvent(message, std::move(chat));
      ASSERT_TRUE(rawServer->SendToSlot(0, message));
    } else {
      rawServer->CloseSlot(0);
    }
    ASSERT_TRUE(Pump([&] { return game->GetSessionKind() == session_kind::kSinglePlayer; }));
    EXPECT_EQ(notices.shown, std::vector<std::string>{"ID_MULTIPLAYER_CONNECTION_BROKEN:1"});
    EXPECT_TRUE(console.Printed("multiplayer session terminated"));
    ASSERT_TRUE(Pump([&] { return rawServer->GetPlayerCount() == 0; }));
    rawServer.reset();
    rawHost = FakeSession{};
  }
}

}  // namespace
}  // namespace multiplayer_network_test
