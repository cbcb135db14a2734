// Multiplayer session control over a scripted transport (an in-process fake peer that records
// what the session sends and delivers the reports a test scripts) and a stepped timer: the send
// cadence by game speed and kind, the time-outs of a silent host and silent clients, a leaving
// player's units, the object data chosen within the budget, the console commands and the master
// server's registration, announcements, queries and answer limit, and the patch offer.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "baselib/command.h"
#include "baselib/console.h"
#include "game/objects/actor.h"
#include "game/scene/actor_list.h"
#include "game/scene/session_kind.h"
#include "game/session/game.h"
#include "game/session/multiplayer_front_end.h"
#include "game/session/session_cvars.h"
#include "game/session/session_host.h"
#include "game/session/session_network.h"
#include "game/session/unit_catalogue.h"
#include "net/netarchive.h"
#include "tests/support/recording_console.h"
#include "tests/vehicles/vehicle_world.h"

namespace multiplayer_session_test {

// The fake peer: transports that always open, recording every send, kick and query; the
// reports a test scripts run on the session's next receive.
class ScriptedNetwork final : public SessionNetwork {
 public:
  // One recorded send of a description. Text() keeps the pairs in their given order and closes
  // each with a semicolon, so two pairs read "game=TVPELAN;alive=1;" and a test can compare the
  // whole send with one string.
  struct Query {
    std::vector<std::pair<BLString, BLString>> description;
    std::string address;
    int port = 0;
    bool reply = false;
    std::string Text() const {
      std::string text;
      for (const auto& [key, value] : description) text += std::string(key.GetText()) + "=" + value.GetText() + ";";
      return text;
    }
  };

  // The port is recorded even when refuseServer makes the call fail, and a refusal leaves
  // HasServer() false.
  bool OpenServer(int port) override {
    serverPort = port;
    server = !refuseServer;
    return server;
  }
  void CloseServer() override { server = false; }
  bool HasServer() const override { return server; }
  // Opening the client does not set `connected`; a test that needs an established connection sets
  // that field itself.
  bool OpenClient(const BLString& address, int port) override {
    hostAddress = address.GetText();
    hostPort = port;
    client = true;
    return true;
  }
  void CloseClient() override {
    client = false;
    connected = false;
  }
  bool HasClient() const override { return client; }
  bool IsClientConnected() const override { return connected; }
  int GetSendBudget() const override { return budget; }
  // Only the receiver and the length in bits are kept, so tests on outgoing messages count them or
  // compare sizes and do not decode them.
  void SendToClient(int clientIndex, BLNetArchive& message) override {
    toClients.push_back({clientIndex, message.GetStream().GetBitLength()});
  }
  void SendToHost(const BLNetArchive& message) override { toHost.push_back(message.GetStream().GetBitLength()); }
  bool GetClientAddress(int clientIndex, BLString& address, int& port) const override {
    address = "127.0.0.1";
    port = 40000 + clientIndex;
    return true;
  }
  bool GetHostAddress(BLString& address, int& port) const override {
    address = hostAddress.c_str();
    port = hostPort;
    return true;
  }
  // A kick is only recorded. The fake does not report the client as gone, so its slot stays in use
  // and the session may kick the same client again.
  void KickClient(int clientIndex, const char* textId) override { kicks.emplace_back(clientIndex, textId); }
  void CloseTransports() override {
    server = false;
    client = false;
  }
  // The script is swapped out before it runs: each step runs once, and a step that adds another
  // leaves it for the next receive instead of changing the list being walked. The counter shows
  // whether the session asked for messages at all.
  void ReceiveMessages() override {
    ++receives;
    std::vector<std::function<void()>> pending;
    pending.swap(script);
    for (auto& step : pending) step();
  }
  // Records the player slot the session passes, not the client index. The payload is ignored, so a
  // test sees which messages got through and from whom.
  bool ExecuteMessage(BLNetArchive& message, int senderSlot) override {
    (void)message;
    executedFrom.push_back(senderSlot);
    return true;
  }
  bool OpenMasterServerClient(const BLString& address, int port) override {
    masterAddress = address.GetText();
    masterPort = port;
    master = true;
    return true;
  }
  void ResetMasterServerClient() override { master = false; }
  bool HasMasterServerClient() const override { return master; }
  bool SendServerDescription(const std::vector<std::pair<BLString, BLString>>& description, const BLString& address,
                             int port, bool reply) override {
    queries.push_back(Query{description, address.GetText(), port, reply});
    return true;
  }

  bool server = false;
  bool refuseServer = false;
  int serverPort = 0;
  bool client = false;
  bool connected = false;
  std::string hostAddress;
  int hostPort = 0;
  int budget = kDefaultSendBudget;
  bool master = false;
  std::string masterAddress;
  int masterPort = 0;
  int receives = 0;
  std::vector<std::pair<int, uint32_t>> toClients;
  std::vector<uint32_t> toHost;
  std::vector<std::pair<int, std::string>> kicks;
  std::vector<int> executedFrom;
  std::vector<Query> queries;
  std::vector<std::function<void()>> script;
};

// Records the notices, windows and the download screen.
class MultiplayerScreens final : public MultiplayerFrontEnd {
 public:
  // Stays true after the first notice until the test clears the list, so a test that expects a
  // second notice has to empty `notices` first.
  bool IsMenuNoticeShown() const override { return !notices.empty(); }
  // Text id and value are joined as "ID:value", which lets one string comparison check both.
  void ShowMenuNotice(const char* textId, int value) override { notices.emplace_back(std::string(textId) + ":" + std::to_string(value)); }
  bool IsAlarmWindowShown() const override { return alarmShown; }
  void CloseAlarmWindow() override { alarmShown = false; }
  bool IsOrderWindowOpen() const override { return orderWindow; }
  BLWString GetOfferedVersion() const override { return BLWString(u"2.1"); }
  void ShowDownloadScreen(const BLWString& text, float progress) override {
    download = text.ToNarrow().GetText();
    downloadProgress = progress;
  }
  std::vector<std::string> notices;
  bool alarmShown = false;
  bool orderWindow = false;
  std::string download;
  // Starts outside the progress range, so a shown progress of 0 can be told from a screen that was
  // never shown.
  float downloadProgress = -1.0f;
};

// The clock stands still until a test changes `seconds`, so time-outs can be checked at exact
// moments, such as 14.5 s against 15.0 s, without waiting.
class MultiplayerTimerHost final : public SessionHost {
 public:
  double GetTimerSeconds() const override { return seconds; }
  void AddChatSystemLine(const BLWString& text) override { chat.emplace_back(text.ToNarrow().GetText()); }
  double seconds = 1000.0;
  std::vector<std::string> chat;
};

// The fixture puts a Game on top of the vehicle world and installs the console, timer, transport
// and screens as the process-wide ones. They are plain members, so the installed pointers are
// valid only between SetUp and TearDown.
class MultiplayerTest : public vehicleworld::World {
 protected:
  // The Game is created last, when the fakes are installed and the speed is normal, so it never
  // runs against the services of another test.
  void SetUp() override {
    World::SetUp();
    previousConsole = BLGetConsole();
    BLSetConsole(&console);
    SetSessionHost(&host);
    SetSessionNetwork(&network);
    SetMultiplayerFrontEnd(&frontEnd);
    zq_gamespeed.SetFloat(1.0f);
    game = std::make_unique<Game>();
  }
  // The order matters: the Game goes first, while the fakes it may still call are installed, then
  // the global pointers are cleared before the members they point to are destroyed. The console
  // variables are process-wide and would otherwise carry one test's time-out or speed into the
  // next.
  void TearDown() override {
    game.reset();
    SetMultiplayerFrontEnd(nullptr);
    SetSessionNetwork(nullptr);
    SetSessionHost(nullptr);
    BLSetConsole(previousConsole);
    zq_gamespeed.SetFloat(1.0f);
    zq_mptimeout.SetFloat(15.0f);
    zq_nettickdivider.SetInt(3);
    master_server_addr.SetString("");
    scene.reset();
    World::TearDown();
  }
  static bool Run(const char* line) { return BLCommandRegistry::GetInstance()->Execute(line); }
  // A hosted match with the named clients in slots 1 and up.
  void HostMatch(int clients) {
    // In a helper a failed ASSERT leaves only the helper; the calling test goes on and may report
    // follow-up failures.
    ASSERT_TRUE(game->StartServer("host"));
    for (int client = 0; client < clients; ++client) {
      // Slot 0 belongs to the host, so client n plays in slot n + 1. HostMatch(2) therefore fills
      // slots 0, 1 and 2 with clients 0 and 1.
      game->OnClientConnected(client);
      game->SetPlayerName(client + 1, BLWString(u"guest"));
    }
    game->StartMatch();
  }
  // A client in a running match, its session started now.
  void ClientMatch() {
    // StartClient alone leads only to the lobby; OnMatchStarted moves the session on to the client
    // match and starts the period in which a silent host is tolerated.
    ASSERT_TRUE(game->StartClient("127.0.0.1"));
    game->OnMatchStarted();
  }
  std::vector<std::string> QueryTexts() const {
    std::vector<std::string> texts;
    for (const auto& query : network.queries) texts.push_back(query.Text());
    return texts;
  }

  testsupport::RecordingConsole console;
  BLConsole* previousConsole = nullptr;
  MultiplayerTimerHost host;
  ScriptedNetwork network;
  MultiplayerScreens frontEnd;
  std::unique_ptr<Game> game;
};

// ---------------------------------------------------------------------------------------------
// Kinds and the send cadence

TEST_F(MultiplayerTest, HostingJoiningAndStoppingMoveTheSessionKind) {
  // Walks through a whole life of the session: host lobby, host match, single player, client
  // lobby, client match and single player again.
  ASSERT_TRUE(game->StartServer("Anna"));
  EXPECT_EQ(game->GetSessionKind(), session_kind::kHostLobby);
  // No port is given to StartServer, so this is the default one.
  EXPECT_EQ(network.serverPort, 58282);
  EXPECT_TRUE(game->GetPlayer(0)->IsActive());
  EXPECT_EQ(std::u16string(game->GetPlayer(0)->GetName().GetText()), u"Anna");
  // A client joins: its slot becomes active and learns its number alone, at once.
  game->OnClientConnected(1);
  // Client 1 joins without a client 0, which shows that the slot follows from the client index (1
  // + 1 = 2) and not from the order of joining.
  EXPECT_TRUE(game->GetPlayer(2)->IsActive());
  ASSERT_EQ(network.toClients.size(), 1u);
  EXPECT_EQ(network.toClients[0].first, 1);
  EXPECT_TRUE(console.Printed("client[1] from 127.0.0.1:40001 connected"));
  game->StartMatch();
  EXPECT_EQ(game->GetSessionKind(), session_kind::kHostMatch);
  EXPECT_EQ(game->GetTurnPlayer(), 0);
  game->StopServer();
  EXPECT_EQ(game->GetSessionKind(), session_kind::kSinglePlayer);
  // Stopping kicks the clients that are present with a reason text. Only client 1 joined, so there
  // is one kick and none for the empty slot 1.
  ASSERT_EQ(network.kicks.size(), 1u);
  EXPECT_EQ(network.kicks[0], (std::pair<int, std::string>{1, "ID_MULTIPLAYER_SERVERCLOSED"}));
  EXPECT_FALSE(game->GetPlayer(0)->IsActive());
  EXPECT_FALSE(network.server);

  ASSERT_TRUE(game->StartClient("10.1.2.3"));
  EXPECT_EQ(game->GetSessionKind(), session_kind::kClientLobby);
  EXPECT_EQ(network.hostAddress, "10.1.2.3");
  game->OnMatchStarted();
  EXPECT_EQ(game->GetSessionKind(), session_kind::kClientMatch);
  game->StopClient();
  EXPECT_EQ(game->GetSessionKind(), session_kind::kSinglePlayer);
}

TEST_F(MultiplayerTest, AServerThatCannotListenIsNotReportedAsStarted) {
  network.refuseServer = true;
  // The command passes the failure on: it returns false, prints no success and leaves the session
  // in single player with slot 0 inactive.
  EXPECT_FALSE(Run("startserver x"));
  EXPECT_EQ(game->GetSessionKind(), session_kind::kSinglePlayer);
  EXPECT_FALSE(console.Printed("server started"));
  EXPECT_FALSE(game->GetPlayer(0)->IsActive());
}

TEST_F(MultiplayerTest, TheHelloCarriesNameModesAndVersion) {
  game->SetLocalPlayerName("Bert");
  game->SetModeContent(4, 5, 6);
  ASSERT_TRUE(game->StartClient("127.0.0.1"));
  // A failed connection is only printed. No hello is queued, so the single event counted below
  // must come from the successful connection.
  game->OnConnectedToServer(false);
  EXPECT_TRUE(console.Printed("failed connecting to server"));
  EXPECT_TRUE(game->GetHostEventQueue().empty());
  game->OnConnectedToServer(true);
  EXPECT_TRUE(console.Printed("connected to server at 127.0.0.1:58282"));
  ASSERT_EQ(game->GetHostEventQueue().size(), 1u);
  const MPEventValues& hello = game->GetHostEventQueue().front()->GetValues();
  // The hello carries the player's name as text and the three mode values in the order in which
  // SetModeContent took them.
  EXPECT_EQ(hello.type, MPE_HELLO);
  EXPECT_EQ(std::u16string(hello.text.GetText()), u"Bert");
  EXPECT_EQ(hello.numbers[0], 4);
  EXPECT_EQ(hello.numbers[1], 5);
  EXPECT_EQ(hello.numbers[2], 6);
}

// With the divider at 3, a match at normal speed sends on ticks 3, 6 and 9. At a quarter of the
// speed every tick sends, while double speed does not stretch the interval beyond 3. A lobby sends
// on every tick.
TEST_F(MultiplayerTest, TheSendCadenceFollowsSpeedAndKind) {
  struct Row {
    float speed;
    bool match;
    std::vector<int> sendingTicks;
  };
  const Row rows[] = {
      {0.25f, true, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {1.0f, true, {3, 6, 9}},
      {2.0f, true, {3, 6, 9}},
      {1.0f, false, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
  };
  for (const Row& row : rows) {
    // Resetting before creating the next Game matters: a plain assignment would build the new one
    // while the old still existed. A fresh Game also starts without the previous row's last send
    // tick.
    game.reset();
    game = std::make_unique<Game>();
    // The fake is overwritten in place, so its address stays the same and the installed network
    // pointer remains valid.
    network = ScriptedNetwork();
    ASSERT_TRUE(game->StartServer("host"));
    game->OnClientConnected(0);
    game->SetPlayerName(1, BLWString(u"guest"));
    if (row.match) game->StartMatch();
    ASSERT_TRUE(zq_gamespeed.SetFloat(row.speed));
    // Joining and starting already send messages at once; they must not count as sends of the
    // cadence.
    network.toClients.clear();
    std::vector<int> sent;
    for (int tick = 1; tick <= 9; ++tick) {
      game->SetTickCount(tick);
      // Comparing the count before and after finds the ticks that sent, however many messages one
      // tick produces.
      const size_t before = network.toClients.size();
      game->SendNetwork();
      if (network.toClients.size() > before) {
        sent.push_back(tick);
        EXPECT_EQ(game->GetLastHostSendTick(), tick);
      }
    }
    EXPECT_EQ(sent, row.sendingTicks) << "speed " << row.speed << (row.match ? " match" : " lobby");
    zq_gamespeed.SetFloat(1.0f);
  }
}

TEST_F(MultiplayerTest, AClientSendsOnTheSameCadenceAndOnlyWhatIsQueued) {
  ClientMatch();
  for (int tick = 1; tick <= 6; ++tick) {
    game->SetTickCount(tick);
    // One event is queued on every tick, yet only two messages leave: tick 3 carries the events of
    // ticks 1 to 3 and tick 6 those of ticks 4 to 6. The queue is empty after the second send.
    game->QueueNetEventSecondary(GetSessionNetwork().MakeEvent(MPEventValues{.type = MPE_REPORT_CHAT}));
    game->SendNetwork();
  }
  EXPECT_EQ(network.toHost.size(), 2u) << "ticks 3 and 6";
  EXPECT_TRUE(game->GetHostEventQueue().empty());
  // Paused: nothing goes out, and nothing is received.
  game->PauseNetwork();
  EXPECT_EQ(network.toHost.size(), 3u) << "the pause itself is sent at once";
  EXPECT_TRUE(game->IsNetworkPaused());
  const int receives = network.receives;
  // Tick 9 would be a sending tick and an event is waiting, so the silence can only come from the
  // pause.
  game->SetTickCount(9);
  game->QueueNetEventSecondary(GetSessionNetwork().MakeEvent(MPEventValues{.type = MPE_REPORT_CHAT}));
  game->SendNetwork();
  game->ReceiveNetwork();
  EXPECT_EQ(network.toHost.size(), 3u);
  EXPECT_EQ(network.receives, receives);
}

// ---------------------------------------------------------------------------------------------
// Received messages and time-outs

TEST_F(MultiplayerTest, MessagesAreExecutedOnlyFromKnownSenders) {
  HostMatch(1);
  // Builds a new archive for each call because the session takes ownership. The one integer makes
  // it non-empty; its value plays no part.
  auto message = [] {
    auto archive = std::make_unique<BLNetArchive>();
    archive->WriteInt32(7);
    return archive;
  };
  // The packets are delivered from inside the receive. Capturing by reference works because the
  // step runs in ReceiveNetwork below, while `message` is still in scope.
  network.script.push_back([&] {
    game->OnPacketFromClient(0, message());       // slot 1: occupied
    game->OnPacketFromClient(2, message());       // slot 3: nobody there
    game->OnPacketFromClient(5, message());       // no such client
    game->OnPacketFromClient(0, std::make_unique<BLNetArchive>());  // empty
    game->OnPacketFromHost(message());            // a host message reaching a host
  });
  game->ReceiveNetwork();
  // Of five packets one is executed: client 0 is reported as slot 1. The unknown senders, the
  // empty archive and the host message are dropped without reaching ExecuteMessage.
  EXPECT_EQ(network.executedFrom, std::vector<int>{1});
}

TEST_F(MultiplayerTest, ASilentHostEndsTheClientsGameOnlyAfterTheGrace) {
  struct Row {
    float timeout;
    double silentFor;
    bool leaves;
  };
  // The limit itself counts as too long: with 15 s, 14.5 s of silence is tolerated and 15.0 s is
  // not. A setting of 1 s still tolerates 1.5 s and ends the game at 2.0 s, so very short settings
  // do not act at face value.
  const Row rows[] = {{15.0f, 14.5, false}, {15.0f, 15.0, true}, {1.0f, 1.5, false}, {1.0f, 2.0, true}};
  for (const Row& row : rows) {
    game.reset();
    game = std::make_unique<Game>();
    frontEnd.notices.clear();
    zq_mptimeout.SetFloat(row.timeout);
    // The clock runs on from row to row, so each row measures from its own start.
    const double start = host.seconds;
    ClientMatch();
    // Within the first 60 s the client never times out, however long the host is silent.
    for (double t = 0.0; t < 60.0; t += 5.0) {
      host.seconds = start + t;
      game->ReceiveNetwork();
      // The steps reach 55 s of silence, far beyond both time-outs, so only the opening period
      // keeps the client in the match.
      ASSERT_EQ(game->GetSessionKind(), session_kind::kClientMatch) << t;
    }
    // The host is heard at 61 s, then stays silent.
    host.seconds = start + 61.0;
    // The packet arrives during the receive at 61 s, which makes that moment the start of the
    // silence. With 14.5 s the next check is at 75.5 s after the start.
    network.script.push_back([&] {
      auto archive = std::make_unique<BLNetArchive>();
      archive->WriteInt32(1);
      game->OnPacketFromHost(std::move(archive));
    });
    game->ReceiveNetwork();
    host.seconds = start + 61.0 + row.silentFor;
    game->ReceiveNetwork();
    const bool left = game->GetSessionKind() == session_kind::kSinglePlayer;
    EXPECT_EQ(left, row.leaves) << row.timeout << " " << row.silentFor;
    // Leaving shows one notice that the connection broke, and a client that stays sees none. The
    // list was cleared at the top of the row, so an earlier notice cannot satisfy the check.
    EXPECT_EQ(frontEnd.notices, row.leaves ? std::vector<std::string>{"ID_MULTIPLAYER_CONNECTION_BROKEN:1"}
                                           : std::vector<std::string>{});
    host.seconds += 10.0;
  }
}

TEST_F(MultiplayerTest, ASilentClientIsDroppedByTheHost) {
  const double start = host.seconds;
  HostMatch(2);
  // At 59 s both clients have been silent for the whole match, but the opening 60 s are not over
  // and no one is kicked.
  host.seconds = start + 59.0;
  game->ReceiveNetwork();
  EXPECT_TRUE(network.kicks.empty());
  // Client 0 keeps talking, client 1 is silent.
  host.seconds = start + 70.0;
  network.script.push_back([&] {
    auto archive = std::make_unique<BLNetArchive>();
    archive->WriteInt32(1);
    game->OnPacketFromClient(0, std::move(archive));
  });
  game->ReceiveNetwork();
  // Client 1 has never spoken, yet it is not dropped at 70 s or 73.5 s. Its silence counts from
  // the last receive within the opening period, at 59 s, so the 15 s end at 74 s: 73.5 - 59 = 14.5
  // is still tolerated.
  host.seconds = start + 73.5;
  game->ReceiveNetwork();
  EXPECT_TRUE(network.kicks.empty());
  host.seconds = start + 74.0;
  game->ReceiveNetwork();
  ASSERT_EQ(network.kicks.size(), 1u);
  // At 74 s client 0 has been silent for only 4 s, since it was heard at 70 s, so client 1 alone
  // is kicked.
  EXPECT_EQ(network.kicks[0], (std::pair<int, std::string>{1, "ID_MULTIPLAYER_CONNECTION_BROKEN"}));
  // A client whose traffic is paused is never dropped.
  game->GetPlayer(1)->SetNetworkPaused(true);
  host.seconds = start + 200.0;
  game->ReceiveNetwork();
  EXPECT_EQ(network.kicks.size(), 2u) << "only slot 2 again";
  EXPECT_EQ(network.kicks[1].first, 1);
}

// ---------------------------------------------------------------------------------------------
// A leaving player

TEST_F(MultiplayerTest, ALeavingPlayersUnitsGoRoundTheOthersAndSeatedPersonsFollowTheirVehicle) {
  HostMatch(2);
  auto car = vehicleworld::MakeVehiclePrototype(vehicleworld::VehicleTraits().Transports(2).Passengers(2));
  auto civilian = personworld::MakePrototype(personworld::PrototypeTraits());
  EVehicle* first = AddVehicle(car.get());
  EVehicle* second = AddVehicle(car.get(), {500.0f, 0.0f, 0.0f});
  EPerson* walker = AddPerson(civilian.get());
  EPerson* passenger = AddPerson(civilian.get(), {500.0f, 0.0f, 0.0f});
  EPerson* runner = AddPerson(civilian.get(), {900.0f, 0.0f, 0.0f});
  EVehicle* kept = AddVehicle(car.get(), {-500.0f, 0.0f, 0.0f});
  // Five units go to slot 2, the player about to leave. `kept` belongs to slot 1 and shows that
  // other players' units stay where they are.
  for (EGenericObject* unit : std::vector<EGenericObject*>{first, second, walker, passenger, runner}) unit->SetPlayer(2);
  kept->SetPlayer(1);
  // The passenger is tied to its vehicle by id only; this is what makes it follow the vehicle's
  // new owner instead of taking a turn of its own.
  passenger->SetVehicleId(second->GetId());
  game->SetTurnPlayer(2);

  // The client index is 1, so the player leaving is slot 2 and the remaining slots 0 and 1 share
  // its units. The two vehicles alternate: the first goes to slot 0, the second to slot 1.
  game->OnClientLeft(1);  // slot 2
  EXPECT_EQ(first->GetPlayer(), 0);
  EXPECT_EQ(second->GetPlayer(), 1);
  EXPECT_EQ(kept->GetPlayer(), 1);
  EXPECT_EQ(passenger->GetPlayer(), second->GetPlayer()) << "the seated person follows its vehicle";
  // Each person's successor is the next slot after the one just given: the walker gets slot 0,
  // the passenger its vehicle's slot 1, so the runner gets slot 0 again.
  EXPECT_EQ(walker->GetPlayer(), 0);
  EXPECT_EQ(runner->GetPlayer(), 0);
  // The slot empties, the others read who left, and the turn moves on.
  EXPECT_FALSE(game->GetPlayer(2)->IsActive());
  ASSERT_EQ(host.chat.size(), 1u);
  EXPECT_EQ(host.chat[0], "ID_MULTIPLAY_LEAVE") << "a running match's text (no string table here)";
  EXPECT_TRUE(console.Printed("client[1] disconnected"));
  // Other events may be in the queue as well, so the test looks for the disconnect event anywhere
  // in it and not at a fixed place.
  bool told = false;
  for (const auto& event : game->GetEventQueue()) told = told || event->GetType() == MPE_ON_PLAYER_DISCONNECTED;
  EXPECT_TRUE(told);
  // The turn was with slot 2 and wraps round to slot 0, so it does not stay with an empty slot.
  EXPECT_EQ(game->GetTurnPlayer(), 0);
}

TEST_F(MultiplayerTest, TheOrderingTurnPassesWhenItRunsOut) {
  HostMatch(1);
  frontEnd.alarmShown = true;
  frontEnd.orderWindow = true;
  game->SetTurnPlayer(0);
  // The turn runs down by the session clock, one tick's time per call here.
  const int ticks = static_cast<int>(game->GetTurnSeconds() * 20.0f) + 1;
  // Called once before the clock moves, so that the calls in the loop each see a single step of
  // 0.05 s.
  game->UpdateActivePlayerTimer();
  // The loop stops as soon as the turn has passed; going on would run down the next player's turn
  // too.
  for (int i = 0; i < ticks && game->GetTurnPlayer() == 0; ++i) {
    host.seconds += 0.05;
    game->UpdateActivePlayerTimer();
  }
  EXPECT_EQ(game->GetTurnPlayer(), 1);
  // Only the player whose turn it is passes it.
  game->NextActivePlayer();
  EXPECT_EQ(game->GetTurnPlayer(), 1);
  game->OnNextActivePlayerRequest(3);
  EXPECT_EQ(game->GetTurnPlayer(), 1) << "a request from a slot without the turn is refused";
  game->OnNextActivePlayerRequest(1);
  // The request from slot 1 is accepted because that slot has the turn. With only slots 0 and 1
  // active the turn wraps to 0.
  EXPECT_EQ(game->GetTurnPlayer(), 0);
}

// ---------------------------------------------------------------------------------------------
// Object data

// A networked object of a fixed replication class whose delta is `bytes` bytes of its number.
class ScriptedNetObject final : public Actor {
 public:
  ScriptedNetObject(int32_t id, int replication, int bytes) : Actor(AK_OBJECT, id), mReplication(replication), mBytes(bytes) {}
  // Asked with DM_ASK, the object only names its replication class and writes nothing. In other
  // modes it writes its bytes and returns 1, or 0 when it has none. The cast keeps the low eight
  // bits of the id, so the bytes of object 500 would each be 244.
  int WriteDelta(BLArchive& archive, int mode) override {
    if (mode == DM_ASK) return mReplication;
    for (int i = 0; i < mBytes; ++i) archive.WriteUInt8(static_cast<uint8_t>(mID));
    return mBytes > 0 ? 1 : 0;
  }

 private:
  int mReplication;
  int mBytes;
};

// Collecting is a static function of an object table, so this test needs no session and no
// fixture.
TEST(MultiplayerObjectData, UrgentObjectsBeyondTheBudgetThenByPriorityTheRestWaitLonger) {
  struct Spec {
    int32_t id;
    int replication;
    bool relevant;
    int32_t waiting;
  };
  // Class 2 is urgent, 1 is queued by priority and 0 is left out. The keys in the rows are minus
  // the waiting time, less 1000 when the object is relevant to a player, and the lowest key goes
  // first. That puts 14 (-1000) before 12 (-5), 16 (-2) and 10 (0).
  const Spec specs[] = {
      {10, 1, false, 0},  // key 0: left over
      {11, 2, false, 0},  // urgent
      {12, 1, false, 5},  // key -5
      {13, 0, false, 3},  // not replicated now
      {14, 1, true, 0},   // key -1000
      {15, 2, false, 0},  // urgent
      {16, 1, false, 2},  // key -2
  };
  std::vector<std::unique_ptr<ScriptedNetObject>> objects;
  // The table holds plain pointers, while `objects` owns the entries. It is declared first and so
  // outlives the table.
  ActorList table;
  for (const Spec& spec : specs) {
    objects.push_back(std::make_unique<ScriptedNetObject>(spec.id, spec.replication, 4));
    objects.back()->mPlayerAreaBits = spec.relevant ? 1u : 0u;
    objects.back()->mSyncAge = spec.waiting;
    table.Add(objects.back().get());
  }
  // The walk ends at the first empty entry.
  ScriptedNetObject afterTheEnd(99, 2, 4);
  table.Add(nullptr);
  table.Add(&afterTheEnd);

  BLNetArchive message;
  // The budget counts bits: 8 bytes of urgent data plus 9 bytes, so three queued objects fit
  // (the last one overdraws). Counted in bytes, all four queued ones would go.
  const int written = Game::CollectObjectData(table, message, (8 + 9) * 8);
  // The result counts the delta bytes only: five objects of 4 bytes give 20. The ids written
  // before the deltas are not included.
  EXPECT_EQ(written, 5 * 4);
  std::vector<int32_t> order;
  BLNetArchive reader(message.GetStream());
  for (int i = 0; i < 5; ++i) {
    int32_t id = 0;
    // Each object is a 32-bit id followed by its delta. The delta repeats the id, so a shifted or
    // mixed-up read shows at once.
    ASSERT_GT(reader.ReadInt32(id), 0);
    order.push_back(id);
    for (int b = 0; b < 4; ++b) {
      uint8_t byte = 0;
      ASSERT_GT(reader.ReadUInt8(byte), 0);
      EXPECT_EQ(byte, static_cast<uint8_t>(id));
    }
  }
  // Nothing may remain unread: a sixth object or any trailing data would show here.
  EXPECT_EQ(reader.GetStream().GetUnreadBits(), 0u);
  // The urgent objects come first in table order, then the queued ones by rising key.
  EXPECT_EQ(order, (std::vector<int32_t>{11, 15, 14, 12, 16}));
  EXPECT_EQ(objects[0]->mSyncAge, 1) << "left over: waits one send longer";
  // Object 12 had waited 5 sends; being sent sets its age back to 0, so it loses its precedence
  // next time.
  EXPECT_EQ(objects[2]->mSyncAge, 0) << "sent";
  EXPECT_EQ(objects[3]->mSyncAge, 3) << "not replicated: untouched";

  // Over budget from the urgent ones alone: only they go, every queued object waits longer.
  BLNetArchive tight;
  // A budget of one bit does not hold back the urgent objects: both go, with 8 bytes in all, and
  // no queued object follows them.
  EXPECT_EQ(Game::CollectObjectData(table, tight, 1), 2 * 4);
  EXPECT_EQ(objects[0]->mSyncAge, 2);
  // Object 14 was sent in the first pass, which set its age to 0. Left out now, it counts up to 1,
  // although it is relevant to a player.
  EXPECT_EQ(objects[4]->mSyncAge, 1);
}

TEST_F(MultiplayerTest, ObjectDataRidesInTheHostsMessage) {
  HostMatch(1);
  ScriptedNetObject mover(500, 1, 16);
  // The queue keeps a pointer to a local object, so it has to be removed before the test ends.
  scene->AddToSyncQueue(&mover);
  network.toClients.clear();
  game->SetTickCount(3);
  game->SendNetwork();
  // Removed before the ASSERT below, which would leave the test on failure with the scene still
  // pointing to a dead object.
  scene->RemoveFromSyncQueue(&mover);
  ASSERT_EQ(network.toClients.size(), 1u);
  // The smallest possible message is 8 + 32 + 32 + 128 = 200 bits. The check is a lower bound
  // because the message may carry more than this object.
  EXPECT_GE(network.toClients[0].second, (8u + 32u + 32u + 16u * 8u)) << "type, archive length, id, delta";
}

TEST_F(MultiplayerTest, APlayersViewSquareMarksTheObjectsInsideAsRelevant) {
  ScriptedNetObject inside(600, 1, 4);
  ScriptedNetObject outside(601, 1, 4);
  // Seen from x = 100, y = 0, this box begins 3800 units away along both axes. Its nearest corner
  // is more than 5300 away in a straight line, so a circle of radius 4000 would miss it while the
  // square takes it in.
  inside.mBoxMin = {3900.0f, -3900.0f, 0.0f};
  inside.mBoxMax = {4100.0f, -3800.0f, 10.0f};
  // This box begins exactly 4000 units from the view along x and is already outside.
  outside.mBoxMin = {4100.0f, 0.0f, 0.0f};
  outside.mBoxMax = {4200.0f, 100.0f, 10.0f};
  scene->AddToSyncQueue(&inside);
  scene->AddToSyncQueue(&outside);
  EXPECT_TRUE(game->SetPlayerViewPosition(2, eng::Vec4{100.0f, 0.0f, 0.0f, 1.0f}));
  // Each slot has its own bit: slot 2 sets bit 2, value 4. Several players can therefore mark one
  // object independently.
  EXPECT_EQ(inside.mPlayerAreaBits, 1u << 2);
  EXPECT_EQ(outside.mPlayerAreaBits, 0u);
  // The view moves away: the mark goes.
  EXPECT_TRUE(game->SetPlayerViewPosition(2, eng::Vec4{-9000.0f, 0.0f, 0.0f, 1.0f}));
  EXPECT_EQ(inside.mPlayerAreaBits, 0u);
  scene->RemoveFromSyncQueue(&inside);
  scene->RemoveFromSyncQueue(&outside);
}

TEST_F(MultiplayerTest, AStarIsReportedForEveryPlayerAndTheReceptionForItsOwner) {
  HostMatch(2);
  // Hosting and joining queue events of their own, so the queue is emptied to leave only what the
  // star causes.
  game->GetEventQueue().clear();
  game->GetPlayer(1)->SetStars(2);
  game->NotifyStarGained(*game->GetPlayer(1));
  std::vector<std::pair<int, int>> reports;
  int receptions = 0;
  for (const auto& event : game->GetEventQueue()) {
    if (event->GetType() == MPE_REPORT_AWARDS) reports.emplace_back(event->GetValues().slot, event->GetValues().integer);
    if (event->GetType() == MPE_REPORT_AWARD_RECEPTION) {
      ++receptions;
      EXPECT_EQ(event->GetValues().slot, 1);
    }
  }
  // One gained star reports the star count of each of the three active slots in slot order, here
  // 0, 2 and 0, while the reception event comes once and names slot 1.
  EXPECT_EQ(reports, (std::vector<std::pair<int, int>>{{0, 0}, {1, 2}, {2, 0}}));
  EXPECT_EQ(receptions, 1);
}

// The freeplay controller's scoring tables as the session sees them: 10 points a deed of
// ECS_EXTINGUISH (other kinds `otherPoints`), star n after a score above (n + 1) × 1000.
class MultiplayerScoreTables final : public UnitCatalogueFreeplay {
 public:
  int32_t GetStartKind() const override { return 3; }
  int32_t GetBaseVehicleCount(const BLWString& prototype) const override {
    (void)prototype;
    return -1;
  }
  double GetDeedPoints(int32_t kind) const override { return kind == SceneGameSession::ECS_EXTINGUISH ? 10.0 : otherPoints; }
  // The threshold depends on the stars already held: with none the score must exceed 1000, with
  // one 2000, with two 3000.
  double GetStarThreshold(int32_t stars) const override { return (stars + 1) * 1000.0; }
  double otherPoints = 2500.0;
};

TEST_F(MultiplayerTest, ADeedScoresByTheControllersTablesAndGainsAtMostOneStarACredit) {
  HostMatch(1);
  MPPlayerInfo& guest = *game->GetPlayer(1);
  // Counts the award reports now in the queue, so the result is the number since the queue was
  // last cleared.
  auto reportsOf = [&] {
    int reports = 0;
    for (const auto& event : game->GetEventQueue()) reports += event->GetType() == MPE_REPORT_AWARDS ? 1 : 0;
    return reports;
  };
  // Without a freeplay controller a deed counts nothing.
  game->AddPlayerScore(1, SceneGameSession::ECS_EXTINGUISH);
  EXPECT_EQ(guest.GetCounter(SceneGameSession::ECS_EXTINGUISH), 0);
  EXPECT_EQ(guest.GetScore(), 0.0);

  MultiplayerScoreTables tables;
  SetUnitCatalogueFreeplay(&tables);
  // The destructor uninstalls the tables even when the test leaves early. Declared after `tables`,
  // it runs before they are destroyed, so the global pointer never refers to a dead object.
  struct TablesOut {
    ~TablesOut() { SetUnitCatalogueFreeplay(nullptr); }
  } tablesOut;
  game->GetEventQueue().clear();
  // 100 deeds reach 1000 exactly: the star needs more; the 101st gains it and every player hears.
  for (int i = 0; i < 100; ++i) game->AddPlayerScore(1, SceneGameSession::ECS_EXTINGUISH);
  EXPECT_EQ(guest.GetCounter(SceneGameSession::ECS_EXTINGUISH), 100);
  EXPECT_DOUBLE_EQ(guest.GetScore(), 1000.0);
  EXPECT_EQ(guest.GetStars(), 0);
  EXPECT_EQ(reportsOf(), 0);
  game->AddPlayerScore(1, SceneGameSession::ECS_EXTINGUISH);
  EXPECT_EQ(guest.GetStars(), 1);
  // Two reports because two slots are active: the host and the guest.
  EXPECT_EQ(reportsOf(), 2) << "one report per active player";

  // A credit that jumps past two thresholds gains one star; the next credit the following one.
  game->AddPlayerScore(1, SceneGameSession::ECS_CIVIL_HURT);
  EXPECT_DOUBLE_EQ(guest.GetScore(), 3510.0);
  EXPECT_EQ(guest.GetStars(), 2);
  tables.otherPoints = 0.0;
  // The deed is worth 0 points, yet the score of 3510 still exceeds 3000 and the third star comes
  // now. The check therefore runs on every counted deed, not only when the score changes.
  game->AddPlayerScore(1, SceneGameSession::ECS_AGILITY);
  EXPECT_EQ(guest.GetStars(), 3);
  EXPECT_EQ(guest.GetCounter(SceneGameSession::ECS_AGILITY), 1);

  // With 21 stars deeds still count and score, but no star follows.
  guest.SetStars(21);
  // A million points is far above any threshold these tables give for 21 stars, so only the upper
  // limit can hold the star back.
  tables.otherPoints = 1.0e6;
  game->GetEventQueue().clear();
  game->AddPlayerScore(1, SceneGameSession::ECS_TREAT);
  EXPECT_EQ(guest.GetStars(), 21);
  EXPECT_EQ(guest.GetCounter(SceneGameSession::ECS_TREAT), 1);
  EXPECT_GT(guest.GetScore(), 1.0e6);
  EXPECT_EQ(reportsOf(), 0);
  // 20 stars may still gain the 21st.
  guest.SetStars(20);
  game->AddPlayerScore(1, SceneGameSession::ECS_TREAT);
  EXPECT_EQ(guest.GetStars(), 21);

  // Slots outside 0 to 3 and kinds outside 0 to 20 change no record: no counter, no points.
  const MPPlayerInfo before = guest;
  auto unchanged = [&] {
    bool same = guest.GetScore() == before.GetScore() && guest.GetStars() == before.GetStars();
    for (int kind = 0; kind < MPPlayerInfo::kCounterCount; ++kind) same = same && guest.GetCounter(kind) == before.GetCounter(kind);
    return same;
  };
  game->AddPlayerScore(-1, SceneGameSession::ECS_TREAT);
  game->AddPlayerScore(4, SceneGameSession::ECS_TREAT);
  EXPECT_TRUE(unchanged());
  // -1 and 21 lie just outside the valid kinds, so an index check that is off by one would show
  // here.
  for (int kind : {-1, 21, 1000}) {
    game->AddPlayerScore(1, kind);
    EXPECT_TRUE(unchanged()) << kind;
  }
}

TEST_F(MultiplayerTest, RotationsBlendByTheInterpolationFactor) {
  const eng::Mat3 from = eng::RotationZ(0.0f);
  const eng::Mat3 to = eng::RotationZ(1.5f);
  // A fresh session is a third of the way through its steps.
  ASSERT_NEAR(game->GetInterpolationFactor(), 1.0f / 3.0f, 1e-5f);
  const eng::Mat3 blended = game->InterpolateRotation(from, to);
  const eng::Mat3 expected = eng::RotationZ(0.5f);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(blended(r, c), expected(r, c), 1e-4f) << r << c;
  // Once the steps are done the received rotation holds.
  for (int i = 0; i < 3; ++i) game->AdvanceInterpolation();
  const eng::Mat3 done = game->InterpolateRotation(from, to);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(done(r, c), to(r, c));
}

// ---------------------------------------------------------------------------------------------
// Console commands

TEST_F(MultiplayerTest, CommandsCheckTheirArgumentsAndTheKind) {
  // A null `printed` means that only the command's result is checked.
  struct Row {
    const char* line;
    bool ok;
    const char* printed;
  };
  // The rows run in order against one session: server_name first stores Firehouse and a later row
  // reads it back. netstat without a network counts as a success, since reporting that nothing is
  // active is a valid answer.
  const Row rows[] = {
      {"startserver", false, "usage: startserver [name]"},
      {"startclient a b", false, "usage: startclient [server_addr]"},
      {"stopserver now", false, "usage: stopserver"},
      {"stopclient now", false, "usage: stopclient"},
      {"netstat x", false, "usage: netstat"},
      {"server_name a b", false, "usage: server_name [servername]"},
      {"netstat", true, "networking not active"},
      {"startmatch", false, "server not running"},
      {"server_name Firehouse", true, nullptr},
      {"server_name", true, "server_name=Firehouse"},
      {"join_master_server x", false, "usage: join_master_server"},
      {"leave_master_server x", false, "usage: leave_master_server"},
      {"query_game_server a b", false, "usage: query_game_server [client query URL]"},
      {"query_master_server", false, "usage: query_master_server [client query URL]"},
  };
  for (const Row& row : rows) {
    // Cleared for each row, so a text printed by an earlier command cannot satisfy the check.
    console.Clear();
    EXPECT_EQ(Run(row.line), row.ok) << row.line;
    if (row.printed != nullptr) {
      EXPECT_TRUE(console.Printed(row.printed)) << row.line;
    }
  }
  // In a client's lobby there is no server to start a match on; in a host's match no lobby.
  ASSERT_TRUE(Run("startclient 127.0.0.1"));
  EXPECT_TRUE(console.Printed("client started"));
  console.Clear();
  EXPECT_FALSE(Run("startmatch"));
  EXPECT_TRUE(console.Printed("server not running"));
  // The fake does not connect by itself, so the connection is set by hand before netstat is asked
  // to report it.
  network.connected = true;
  console.Clear();
  EXPECT_TRUE(Run("netstat"));
  EXPECT_TRUE(console.Printed("connected to server at 127.0.0.1:58282"));
  ASSERT_TRUE(Run("stopclient"));
  ASSERT_TRUE(Run("startserver Anna"));
  game->OnClientConnected(0);
  console.Clear();
  EXPECT_TRUE(Run("netstat"));
  // The host counts as a player, so one client makes two.
  EXPECT_TRUE(console.Printed("2 players connected:"));
  EXPECT_TRUE(console.Printed("client[0] from 127.0.0.1:40000"));
  EXPECT_TRUE(Run("startmatch"));
  EXPECT_EQ(game->GetSessionKind(), session_kind::kHostMatch);
  console.Clear();
  // The server is still running, so this second start fails for another reason than in the
  // client's lobby, and the message says which.
  EXPECT_FALSE(Run("startmatch"));
  EXPECT_TRUE(console.Printed("lobby not running"));
}

// ---------------------------------------------------------------------------------------------
// Master server

TEST_F(MultiplayerTest, NoMasterServerIsContactedUntilOneIsConfigured) {
  ASSERT_TRUE(game->StartServer("host"));
  // Joining without a configured address succeeds as a command but neither registers the game nor
  // opens a connection.
  EXPECT_TRUE(Run("join_master_server"));
  EXPECT_FALSE(game->IsRegisteredWithMaster());
  EXPECT_FALSE(network.master);
  EXPECT_FALSE(game->QueryMasterServer("game=TVPELAN;alive=1"));
  // 1000 s is well beyond the 120 s between announcements, so the missing message is not merely
  // one that is not yet due.
  host.seconds += 1000.0;
  game->SendNetwork();
  EXPECT_TRUE(network.queries.empty());
}

TEST_F(MultiplayerTest, ARegisteredGameAnnouncesItselfAndUnregistersWhenStopped) {
  master_server_addr.SetString("192.0.2.10");
  // Without a hosted game joining does nothing, and succeeds.
  EXPECT_TRUE(Run("join_master_server"));
  EXPECT_FALSE(game->IsRegisteredWithMaster());
  ASSERT_TRUE(game->StartServer("host"));
  EXPECT_TRUE(Run("join_master_server"));
  EXPECT_TRUE(game->IsRegisteredWithMaster());
  EXPECT_TRUE(network.master);
  EXPECT_EQ(network.masterAddress, "192.0.2.10");
  EXPECT_EQ(network.masterPort, 54322);
  // With the connection open nothing is announced.
  host.seconds += 500.0;
  game->AnnounceToMasterServer();
  EXPECT_TRUE(network.queries.empty());
  // Leaving drops the connection only: announcements go on every 120 s.
  EXPECT_TRUE(Run("leave_master_server"));
  EXPECT_FALSE(network.master);
  // Registration outlives the connection. This state, registered but not connected, is the one in
  // which announcements are sent.
  EXPECT_TRUE(game->IsRegisteredWithMaster());
  game->AnnounceToMasterServer();
  host.seconds += 60.0;
  game->AnnounceToMasterServer();
  host.seconds += 61.0;
  game->AnnounceToMasterServer();
  // Three calls give two announcements: the first at once, none after 60 s, and the second after
  // 60 + 61 = 121 s.
  EXPECT_EQ(QueryTexts(), (std::vector<std::string>{"game=TVPELAN;alive=1;", "game=TVPELAN;alive=1;"}));
  EXPECT_EQ(network.queries[0].address, "192.0.2.10");
  EXPECT_EQ(network.queries[0].port, 54322);
  EXPECT_FALSE(network.queries[0].reply);
  game->StopServer();
  // Stopping sends a last description with alive=0 without waiting for the interval, and only then
  // is the game no longer registered.
  EXPECT_EQ(QueryTexts().back(), "game=TVPELAN;alive=0;");
  EXPECT_FALSE(game->IsRegisteredWithMaster());
}

TEST_F(MultiplayerTest, QueriesAreParsedFirstAndAnswersAreLimitedPerSender) {
  // A part needs an equals sign with a key before it. The value may be missing and empty parts
  // between semicolons are skipped, so "a=1;;b=" is sent, while "nonsense" and "=x" stop the whole
  // query.
  const struct {
    const char* text;
    bool sent;
  } rows[] = {{"game=TVPELAN;alive=1", true}, {"a=1;;b=", true}, {"nonsense", false}, {"=x", false}, {"", false}};
  for (const auto& row : rows) {
    network.queries.clear();
    EXPECT_EQ(game->QueryGameServer(row.text), row.sent) << row.text;
    EXPECT_EQ(network.queries.size(), row.sent ? 1u : 0u) << row.text;
  }
  network.queries.clear();
  ASSERT_TRUE(game->QueryGameServer("game=TVPELAN"));
  EXPECT_EQ(network.queries[0].address, "");
  EXPECT_EQ(network.queries[0].port, 12345);
  // Answers: once a second per sender.
  network.queries.clear();
  EXPECT_TRUE(game->SendMasterServerMessage("game=TVPELAN;alive=1", "192.0.2.5"));
  // Refused because no time has passed since the answer to the same address. The limit is kept for
  // each address, so the next call, to another one, goes through.
  EXPECT_FALSE(game->SendMasterServerMessage("game=TVPELAN;alive=1", "192.0.2.5"));
  EXPECT_TRUE(game->SendMasterServerMessage("game=TVPELAN;alive=1", "192.0.2.6"));
  // Exactly one second is enough for the next answer to the first address.
  host.seconds += 1.0;
  EXPECT_TRUE(game->SendMasterServerMessage("game=TVPELAN;alive=1", "192.0.2.5"));
  // Four attempts leave three records: the refused one never reaches the network. Answers are
  // marked as replies, unlike the announcements.
  ASSERT_EQ(network.queries.size(), 3u);
  EXPECT_TRUE(network.queries[0].reply);
  EXPECT_EQ(network.queries[0].address, "192.0.2.5");
  EXPECT_EQ(network.queries[0].port, 12345);
}

TEST_F(MultiplayerTest, APatchOfferIsShownAndNothingIsDownloaded) {
  game->DownloadPatch("http://example.invalid/patch.exe");
  // The version comes from the front end, which offers 2.1; the session adds the "v" and puts the
  // address into the same text.
  EXPECT_NE(frontEnd.download.find("v2.1"), std::string::npos) << frontEnd.download;
  EXPECT_NE(frontEnd.download.find("http://example.invalid/patch.exe"), std::string::npos);
  // The screen is shown with a progress of 0, which differs from the recorder's start value of -1
  // and so proves that the call was made.
  EXPECT_FLOAT_EQ(frontEnd.downloadProgress, 0.0f);
}

}  // namespace multiplayer_session_test
