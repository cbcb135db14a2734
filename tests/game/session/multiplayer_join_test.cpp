// Joining a hosted game, the lobby and the match start, in one process on the test's own loopback
// address with a stepped game clock and a small data tree holding an empty multiplayer map. The
// session hosts and raw clients join it (each keeps the lobby rows the host announces); the
// session joins a raw host that sends it what a host may, and what a hostile one would. Every
// wait has a deadline; an expectation that something did not happen waits first for a later
// effect of the same or a later message.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "baselib/console.h"
#include "baselib/devices.h"
#include "baselib/filesystem.h"
#include "baselib/moddevice.h"
#include "baselib/stringtable.h"
#include "game/missions/mission.h"
#include "game/missions/mission_factory.h"
#include "game/multiplayer/join_check.h"
#include "game/multiplayer/join_digest.h"
#include "game/multiplayer/lobby.h"
#include "game/multiplayer/multiplayer_network.h"
#include "game/scene/escene.h"
#include "game/scene/map_file.h"
#include "game/scene/session_kind.h"
#include "game/session/game.h"
#include "game/session/multiplayer_front_end.h"
#include "game/session/session_cvars.h"
#include "game/session/session_host.h"
#include "net/mp_event.h"
#include "net/mp_events_session.h"
#include "net/mp_session.h"
#include "net/net_startup.h"
#include "net/netarchive.h"
#include "tests/support/recording_console.h"
#include "tests/support/temp_tree.h"
#include "tests/support/wait_for.h"

namespace multiplayer_join_test {
namespace {

using testsupport::WaitFor;

// The clock stands still until a test assigns `seconds`, so a lock of 30 s is stepped over in no
// real time and never runs out while a test waits. Chat lines are kept as narrow text so that a
// whole list can be compared with string literals.
class SteppedHost final : public SessionHost {
 public:
  double GetTimerSeconds() const override { return seconds; }
  void AddChatSystemLine(const BLWString& text) override { chat.emplace_back(text.ToNarrow().GetText()); }
  double seconds = 500.0;
  std::vector<std::string> chat;
};

// Each notice is kept as its identifier, a colon and the value, so a test expects for example
// "ID_MULTIPLAYER_KICKED:1". Once one is recorded the session is told that a notice is shown; it
// stays so until the list is cleared, as Accept does for each fresh session.
class FrontEnd final : public MultiplayerFrontEnd {
 public:
  bool IsMenuNoticeShown() const override { return !notices.empty(); }
  void ShowMenuNotice(const char* textId, int value) override {
    notices.emplace_back(std::string(textId) + ":" + std::to_string(value));
  }
  // Set by the leave test to stand for a mission that has ended, which changes the text the others
  // read.
  bool HasForcedResult() const override { return forcedResult; }
  std::vector<std::string> notices;
  bool forcedResult = false;
};

// The freeplay controller of the started games: nothing of its own.
class QuietMission final : public EMission {};

// A lobby that records the calls of the events.
class RecordingLobby final : public LobbyLink {
 public:
  // All calls go into one list in the order they came, so a test can check the order between
  // different kinds of call as well as their number.
  void SetPlayerEntry(int index, const LobbyEntry& entry) override {
    calls.push_back("entry " + std::to_string(index) + " " + Row(entry));
  }
  void SetServerName(const BLWString& name) override {
    calls.push_back(std::string("server ") + name.ToNarrow().GetText());
  }
  void SetReady(int index, bool ready) override {
    calls.push_back("ready " + std::to_string(index) + " " + (ready ? "1" : "0"));
  }
  void AnnounceAll() override { calls.emplace_back("announce all"); }
  void Hide() override { calls.emplace_back("hide"); }
  // An empty row is "-", an occupied one its name, with "+" behind it when ready: "Anna+". The
  // empty case returns first, so a name or flag left in an unoccupied entry does not show.
  static std::string Row(const LobbyEntry& entry) {
    if (!entry.occupied) return "-";
    return std::string(entry.name.ToNarrow().GetText()) + (entry.ready ? "+" : "");
  }
  std::vector<std::string> calls;
};

// Puts the four rows on one line, each closed by a bar, as in "Host+|Anna|-|-|". The host's own
// lobby and the rows a raw client recorded are compared in this form.
std::string Rows(const std::array<LobbyEntry, 4>& entries) {
  std::string text;
  for (const LobbyEntry& entry : entries) text += RecordingLobby::Row(entry) + "|";
  return text;
}

// A raw client: the host's events it read (type and main field) and the lobby rows they gave.
class Peer final : public MPSessionLink {
 public:
  // Only a reference to the clock is kept, so the SteppedHost has to outlive the peer; the fixture
  // declares `host` before everything that holds peers.
  explicit Peer(const SteppedHost& clock) : mClock(clock) {}
  int GetBandwidthMethod() const override { return 2; }
  // Read from the process-wide variable at each call, not fixed here, so a raw peer follows
  // whatever the process is set to.
  bool IsCompressionOn() const override { return zq_netcompression.GetBool(); }
  double GetTime() const override { return mClock.seconds; }
  int GetSessionKind() const override { return kind; }
  int CountPlayers() const override { return 1; }
  int GetMaxPlayers() const override { return 4; }
  bool HasPlayerName(int) const override { return true; }
  void OnPlayerConnected(int) override {}
  void OnPlayerLeft(int) override {}
  // When the peer serves as a raw host, what a client sends goes through the same reader, so
  // `events` means the same in both roles.
  bool OnClientMessage(int, std::unique_ptr<BLNetArchive> message) override {
    return OnHostMessage(std::move(message));
  }
  void OnConnectedToHost(bool success) override { connected = success; }
  bool IsLeaving() const override { return terminated; }
  void OnConnectionTerminated() override { terminated = true; }
  // A message is a run of events without a count or a length: a 32-bit type, then that event's own
  // fields. An unknown type or a failed read ends the message with false, since the start of the
  // next event can't be found; events read before it stay noted.
  bool OnHostMessage(std::unique_ptr<BLNetArchive> message) override {
    // Fewer than 32 bits can't hold another type, so a short tail is taken as the end of the
    // message and not as an error.
    while (message->GetStream().GetUnreadBits() >= 32) {
      int32_t type = -1;
      if (message->ReadInt32(type) == 0) return false;
      std::unique_ptr<Net::MPEvent> event = Net::CreateMPEvent(type);
      if (event == nullptr || !event->Read(*message)) return false;
      Note(*event);
    }
    return true;
  }
  // A line is the type's number followed by the fields the tests care about, parted by blanks: "0
  // 1" gives player index 1, "71 3 3 multiplayer" is start kind 3, three players and the map. The
  // tests match these strings literally, so a change to the format has to be made in them too.
  // Types without a case here leave the bare number, such as "73".
  void Note(const Net::MPEvent& event) {
    std::string line = std::to_string(event.GetType());
    switch (event.GetType()) {
      case Net::MPSetClientIdEvent::kType:
        line += " " + std::to_string(static_cast<const Net::MPSetClientIdEvent&>(event).mPlayer);
        break;
      case Net::MPDisconnectionReasonEvent::kType:
        line += std::string(" ") + static_cast<const Net::MPDisconnectionReasonEvent&>(event).mReason.GetText();
        break;
      case Net::MPLobbyAnnouncementEvent::kType: {
        const auto& row = static_cast<const Net::MPLobbyAnnouncementEvent&>(event);
        LobbyEntry entry{row.mOccupied, row.mPlayerName, row.mReady};
        // An empty row drops any name and ready flag it was sent with, because tests also read
        // `rows` directly and not just through its text.
        if (!row.mOccupied) entry = LobbyEntry{};
        rows[static_cast<size_t>(row.mPlayer)] = entry;
        line += " " + std::to_string(row.mPlayer) + " " + RecordingLobby::Row(entry);
        break;
      }
      case Net::MPHelloEvent::kType:
        line += std::string(" ") + static_cast<const Net::MPHelloEvent&>(event).mPlayerName.ToNarrow().GetText();
        break;
      case Net::MPLobbyServerNameEvent::kType:
        line +=
            std::string(" ") + static_cast<const Net::MPLobbyServerNameEvent&>(event).mServerName.ToNarrow().GetText();
        break;
      case Net::MPLoadMapEvent::kType: {
        const auto& load = static_cast<const Net::MPLoadMapEvent&>(event);
        line += " " + std::to_string(load.mStartKind) + " " + std::to_string(load.mPlayerCount) + " " +
                load.mMapName.ToNarrow().GetText();
        break;
      }
      case Net::MPOnPlayerDisconnectedEvent::kType: {
        const auto& left = static_cast<const Net::MPOnPlayerDisconnectedEvent&>(event);
        line += std::string(" ") + left.mTextId.GetText() + " " + std::to_string(left.mPlayer);
        break;
      }
      default:
        break;
    }
    events.push_back(line);
  }
  // Finds lines that begin with the prefix. Give the blank after the number: "69 " counts one
  // type, while "7" would count 71, 72 and 73 alike.
  int Count(const std::string& prefix) const {
    int count = 0;
    for (const std::string& line : events) count += line.rfind(prefix, 0) == 0 ? 1 : 0;
    return count;
  }
  // Compares whole lines, so a type with noted fields must be asked for with them; "73" matches
  // only because nothing is noted behind it.
  bool Has(const std::string& line) const {
    for (const std::string& event : events)
      if (event == line) return true;
    return false;
  }

  int kind = session_kind::kClientLobby;  // as a raw host: 7
  // Null for the raw host, and null again once a test resets it to drop the connection. The events
  // and rows recorded so far stay readable after that.
  std::unique_ptr<MPClient> client;
  std::vector<std::string> events;
  std::array<LobbyEntry, 4> rows{};
  bool connected = false;
  bool terminated = false;

 private:
  const SteppedHost& mClock;
};

// A hello that passes a host with the default terms.
std::unique_ptr<Net::MPHelloEvent> MakeHello(const char16_t* name) {
  auto hello = std::make_unique<Net::MPHelloEvent>();
  hello->mPlayerName = BLWString(name);
  // The version comes from the running program, the one the session under test belongs to, so the
  // hello keeps matching when the program's version changes.
  const JoinVersion version = JoinVersion::OfProgram();
  hello->mVersionMajor = version.major;
  hello->mVersionMinor = version.minor;
  hello->mVersionType = version.type;
  return hello;
}

// Owns everything a session needs around it and installs it into the process-wide hooks. Nothing
// runs in the background for the tests to rely on: the session and the raw peers move when Pump
// steps them, and the game clock moves only by hand.
class MultiplayerJoinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousConsole = BLGetConsole();
    // Replaced first, so that whatever the later steps print is recorded; the old console is put
    // back as the last act of TearDown.
    BLSetConsole(&console);
    dir = testsupport::MakeTempFolder("zun-mpjoin");
    ASSERT_FALSE(dir.empty());
    testsupport::fs::create_directories(dir / "Maps");
    local = std::make_unique<FSDeviceLocal>();
    base = std::make_unique<FSDeviceBase>();
    ASSERT_TRUE(BLFileSystem::Mount(u"base:", testsupport::U16(dir.string() + "/").c_str()));
    mod = std::make_unique<FSDeviceMod>();
    net_bindip.SetString("127.0.0.1");
    // Port 0 lets the system choose a free port, so test runs beside each other don't collide. The
    // real number is asked from the network in Connect.
    game_server_port.SetInt(0);
    // These three hooks are given pointers to members of this fixture, so TearDown has to clear
    // them before the members are destroyed.
    SetSessionHost(&host);
    SetMultiplayerFrontEnd(&frontEnd);
    MultiplayerNetwork::Install(&network);
    scene = std::make_unique<EScene>(false);
    // The empty scene is saved under Maps, where a request for the map "multiplayer" finds it;
    // without it no match start could load.
    ASSERT_TRUE(SaveMapFile(*scene, testsupport::U16((dir / "Maps" / "multiplayer.zqm").string()).c_str()));
    RegisterFreeplayCreator([](int32_t) -> EMission* { return new QuietMission(); });
    game = std::make_unique<Game>();
  }
  // Takes things down from the outside in: raw peers first, then the session, then its transports,
  // and only then the hooks and devices that the session may still use while it is destroyed.
  void TearDown() override {
    peers.clear();
    rawServer.reset();
    game.reset();
    network.CloseTransports();
    MultiplayerNetwork::Install(nullptr);
    SetLobbyLink(nullptr);
    // The session's own lobby belongs to the process and not to the fixture, so its rows would
    // otherwise carry over into the next test.
    GetOwnLobby().Reset();
    RegisterFreeplayCreator(nullptr);
    scene.reset();
    SetMultiplayerFrontEnd(nullptr);
    SetSessionHost(nullptr);
    // The console variables outlive the fixture as well; they get values here that no longer refer
    // to this test's port and address.
    game_server_port.SetInt(58282);
    net_bindip.SetString("");
    mod.reset();
    base.reset();
    local.reset();
    testsupport::RemoveTree(dir);
    BLSetConsole(previousConsole);
  }

  // The session's network step (receive, then send) and every raw peer and server, until `done`.
  bool Pump(const std::function<bool()>& done) {
    // `done` is asked after each round, so it sees what that round brought. False means the
    // deadline passed. Game::Update is not part of the round; a test that waits for a step made
    // there has to call it itself.
    return WaitFor([&] {
      game->ReceiveNetwork();
      game->SendNetwork();
      if (rawServer) rawServer->Update();
      for (auto& peer : peers)
        if (peer->client) peer->client->Update();
      return done();
    });
  }
  // The index is the one the host is expected to hand out: the host is player 0, so the first
  // client is 1. The returned reference stays valid when more peers connect, because the vector
  // holds pointers, but not past `peers.clear()`.
  Peer& Connect(int player) {
    peers.push_back(std::make_unique<Peer>(host));
    Peer& peer = *peers.back();
    peer.client =
        std::make_unique<MPClient>(BLString("127.0.0.1"), static_cast<uint16_t>(network.GetServerPort()), peer);
    // EXPECT and not ASSERT, because the fatal macros work only in functions that return void. The
    // same holds for the other helpers here that return a value.
    EXPECT_TRUE(Pump([&] { return peer.Has("0 " + std::to_string(player)); })) << "the player index " << player;
    return peer;
  }
  // All events go into one archive and so travel as one message, read in the order given. Tests
  // use this to place an event just before or just behind a hello.
  static void Send(Peer& peer, std::vector<std::unique_ptr<Net::MPEvent>> events) {
    BLNetArchive message;
    for (auto& event : events) Net::WriteSingleEvent(message, std::move(event));
    EXPECT_TRUE(peer.client->Send(message));
  }
  static void Send(Peer& peer, std::unique_ptr<Net::MPEvent> event) {
    // Filled by push_back, since an initializer list would have to copy its elements and a
    // unique_ptr can't be copied.
    std::vector<std::unique_ptr<Net::MPEvent>> events;
    events.push_back(std::move(event));
    Send(peer, std::move(events));
  }
  // A raw client that connected and joined under the name.
  Peer& Join(int player, const char16_t* name) {
    Peer& peer = Connect(player);
    Send(peer, MakeHello(name));
    // The slot has a name only after the hello passed the join checks, which makes this the sign
    // of a finished join; a connection alone leaves it unnamed.
    EXPECT_TRUE(Pump([&] { return game->GetPlayer(player)->HasName(); })) << "player " << player << " joins";
    return peer;
  }
  // Waits until the peer was sent away and answers the reasons it was given.
  std::vector<std::string> Refusals(Peer& peer) {
    // Waits for the end of the connection and not for the first reason, so that a second reason
    // would be in the list too. The tests compare against a list of exactly one.
    EXPECT_TRUE(Pump([&] { return peer.terminated; }));
    std::vector<std::string> reasons;
    // Type 67 carries the reason; the three characters cut off are the number and its blank.
    for (const std::string& line : peer.events)
      if (line.rfind("67 ", 0) == 0) reasons.push_back(line.substr(3));
    return reasons;
  }
  static std::unique_ptr<Net::MPEvent> Ready(bool ready) {
    auto event = std::make_unique<Net::MPLobbyReadyStateEvent>();
    event->mReady = ready;
    return event;
  }

  testsupport::RecordingConsole console;
  BLConsole* previousConsole = nullptr;
  testsupport::fs::path dir;
  std::unique_ptr<FSDeviceLocal> local;
  std::unique_ptr<FSDeviceBase> base;
  std::unique_ptr<FSDeviceMod> mod;
  SteppedHost host;
  FrontEnd frontEnd;
  MultiplayerNetwork network;
  std::unique_ptr<EScene> scene;
  std::unique_ptr<Game> game;
  std::vector<std::unique_ptr<Peer>> peers;
  // Used by the client tests only. It is declared after `host`, whose clock it refers to, and
  // before `rawServer`, which refers to it, so the server is destroyed first.
  Peer rawHost{host};
  std::unique_ptr<MPServer> rawServer;
};

// ---------------------------------------------------------------------------------------------
// The join checks

TEST(JoinChecks, AHelloIsHeldAgainstTheHostsTermsInOrder) {
  JoinTerms terms;
  terms.version = JoinVersion{BLString("2"), BLString("0"), BLString("f")};
  terms.modName = BLWString(u"Flood");
  // With mode 1 only `mContentValues[1]` is held against the 77. The rows below that alter entries
  // 0 and 2 show that those are ignored.
  terms.modeIndex = 1;
  terms.contentValue = 77;
  terms.passwordDigest = JoinPasswordDigest(BLWString(u"Secret"));
  // Captures nothing, so the unary plus at the calls can turn it into a plain function pointer. It
  // compares exactly, which is why "anna" may join beside "Anna".
  static const auto taken = [](const BLWString& name) { return std::u16string(name.GetText()) == u"Anna"; };
  struct Row {
    const char* what;
    std::function<void(Net::MPHelloEvent&)> change;
    const char* reason;  // null: joins
    bool locked = false;
  };
  // Most rows spoil one thing in a hello that would pass. Two rows spoil two things, and the
  // reason given shows which check comes first: the version before the mod, and the password
  // before the name. A name that is empty or only blanks is answered like a taken one.
  const Row rows[] = {
      {"the host's terms", [](Net::MPHelloEvent&) {}, nullptr},
      {"another version type", [](Net::MPHelloEvent& h) { h.mVersionType = "r"; }, "ID_MULTIPLAYER_WRONGVERSION"},
      {"the version type in capitals", [](Net::MPHelloEvent& h) { h.mVersionType = "F"; }, nullptr},
      {"another minor version", [](Net::MPHelloEvent& h) { h.mVersionMinor = "1"; }, "ID_MULTIPLAYER_WRONGVERSION"},
      {"another mod", [](Net::MPHelloEvent& h) { h.mModName = BLWString(u"Storm"); }, "ID_MULTIPLAYER_WRONGMOD"},
      {"the mod in other case", [](Net::MPHelloEvent& h) { h.mModName = BLWString(u"fLOOD"); }, nullptr},
      {"the version before the mod",
       [](Net::MPHelloEvent& h) {
         h.mVersionMajor = "3";
         h.mModName = BLWString(u"Storm");
       },
       "ID_MULTIPLAYER_WRONGVERSION"},
      {"mode 1: other values of modes 0 and 2",
       [](Net::MPHelloEvent& h) {
         h.mContentValues[0] = 1;
         h.mContentValues[2] = 2;
       },
       nullptr},
      {"mode 1: another value of mode 1", [](Net::MPHelloEvent& h) { h.mContentValues[1] = 78; },
       "ID_MULTIPLAYER_CONTENTMISMATCH"},
      {"the password in other case",
       [](Net::MPHelloEvent& h) { h.mPassword = JoinPasswordDigest(BLWString(u"sECRET")).ToWide(); }, nullptr},
      {"another password",
       [](Net::MPHelloEvent& h) { h.mPassword = JoinPasswordDigest(BLWString(u"Secrets")).ToWide(); },
       "ID_MULTIPLAYER_WRONGPASSWORD"},
      {"the right password of a locked address", [](Net::MPHelloEvent&) {}, "ID_MULTIPLAYER_WRONGPASSWORD", true},
      {"a taken name", [](Net::MPHelloEvent& h) { h.mPlayerName = BLWString(u"Anna"); },
       "ID_MULTIPLAYER_DUPLICATE_NAME"},
      {"a taken name in other case", [](Net::MPHelloEvent& h) { h.mPlayerName = BLWString(u"anna"); }, nullptr},
      {"a name of blanks", [](Net::MPHelloEvent& h) { h.mPlayerName = BLWString(u"   "); },
       "ID_MULTIPLAYER_DUPLICATE_NAME"},
      {"no name", [](Net::MPHelloEvent& h) { h.mPlayerName = BLWString(); }, "ID_MULTIPLAYER_DUPLICATE_NAME"},
      {"a wrong password before a taken name",
       [](Net::MPHelloEvent& h) {
         h.mPlayerName = BLWString(u"Anna");
         // An empty password field is no digest of "Secret", so both the password and the name are
         // wrong here.
         h.mPassword = BLWString();
       },
       "ID_MULTIPLAYER_WRONGPASSWORD"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::unique_ptr<Net::MPHelloEvent> hello = MakeHello(u"Ben");
    // Overwrites the program's version with the fixed terms above, so the result does not depend
    // on the version being built.
    hello->mVersionMajor = "2";
    hello->mVersionMinor = "0";
    hello->mVersionType = "f";
    hello->mModName = BLWString(u"Flood");
    hello->mContentValues[1] = 77;
    hello->mPassword = JoinPasswordDigest(BLWString(u"Secret")).ToWide();
    // Has to come after all the matching values are set, or they would undo the row's change.
    row.change(*hello);
    BLWString name;
    const char* reason = CheckJoin(*hello, terms, row.locked, +taken, name);
    // Null becomes "joins" on both sides, so a failure names the outcome instead of printing a
    // null pointer.
    EXPECT_STREQ(reason != nullptr ? reason : "joins", row.reason != nullptr ? row.reason : "joins");
  }
  // A name is cleaned as every peer's name: the markup's escapes go, 32 characters stay.
  std::unique_ptr<Net::MPHelloEvent> hello = MakeHello(u"\x1b(1)Cleo0123456789012345678901234567890");
  hello->mVersionMajor = "2";
  hello->mVersionMinor = "0";
  hello->mVersionType = "f";
  hello->mModName = BLWString(u"Flood");
  hello->mContentValues[1] = 77;
  hello->mPassword = JoinPasswordDigest(BLWString(u"Secret")).ToWide();
  BLWString name;
  EXPECT_EQ(CheckJoin(*hello, terms, false, +taken, name), nullptr);
  // The escape becomes one "?" and counts as a character: "?(1)Cleo" is 8, and 24 digits fill up
  // the 32. The remaining digits are cut.
  EXPECT_STREQ(name.ToNarrow().GetText(), "?(1)Cleo012345678901234567890123");
}

TEST(JoinChecks, TheTextsAndMapsPeersMayName) {
  // The list is matched exactly. Below, lower case and a trailing blank are each enough to fall
  // outside it.
  for (const char* reason : {"ID_MULTIPLAYER_WRONGVERSION", "ID_MULTIPLAYER_KICKED", "ID_MULTIPLAYER_GAMEFULL"})
    EXPECT_TRUE(IsDisconnectionReason(reason)) << reason;
  for (const char* other : {"", "%s%s%n", "ID_MULTIPLAY_LEAVE", "id_multiplayer_kicked", "ID_MULTIPLAYER_KICKED "})
    EXPECT_FALSE(IsDisconnectionReason(other)) << '"' << other << '"';
  // Reasons and leave texts are separate lists: "ID_MULTIPLAY_LEAVE" was refused as a reason above
  // and is accepted here, and "ID_MULTIPLAYER_KICKED" the other way round.
  EXPECT_TRUE(IsLeaveText("ID_MULTIPLAY_LEAVE"));
  EXPECT_TRUE(IsLeaveText("ID_MULTIPLAYER_LEAVELOBBY"));
  EXPECT_FALSE(IsLeaveText("%s%s%n"));
  EXPECT_FALSE(IsLeaveText("ID_MULTIPLAYER_KICKED"));
  struct Row {
    int32_t kind;
    int32_t players;
    const char16_t* map;
    bool ok;
  };
  // Start kinds 3 and 4 pass with 2 to 4 players. A map may leave out its extension or lie in a
  // subfolder, but an empty name, a step upwards, a device prefix, an absolute path or another
  // extension is refused.
  const Row rows[] = {
      {3, 2, u"multiplayer", true},  {4, 4, u"Pelan_fpx.zqm", true}, {2, 2, u"multiplayer", false},
      {3, 1, u"multiplayer", false}, {3, 5, u"multiplayer", false},  {3, 2, u"", false},
      {3, 2, u"../x", false},        {3, 2, u"mod:Maps/x", false},   {3, 2, u"/etc/x.zqm", false},
      {3, 2, u"notes.txt", false},   {3, 2, u"sub/town.zqm", true},
  };
  for (const Row& row : rows)
    EXPECT_EQ(IsMatchMapRequest(row.kind, row.players, BLWString(row.map)), row.ok)
        << row.kind << " " << row.players << " " << BLWString(row.map).ToNarrow().GetText();
}

TEST(JoinChecks, ThreeWrongPasswordsLockTheAddressForThirtySeconds) {
  JoinPasswordGuard guard;
  const BLString address("127.0.0.5"), other("127.0.0.6");
  guard.NoteWrong(address, 100.0);
  guard.NoteWrong(address, 110.0);
  EXPECT_FALSE(guard.IsLocked(address, 111.0));
  // The third wrong one at 120 starts the lock, which therefore runs to 150: still closed at 149.9
  // and open at 150.0 exactly.
  guard.NoteWrong(address, 120.0);
  EXPECT_TRUE(guard.IsLocked(address, 120.0));
  EXPECT_TRUE(guard.IsLocked(address, 149.9));
  EXPECT_FALSE(guard.IsLocked(other, 121.0)) << "another address";
  EXPECT_FALSE(guard.IsLocked(address, 150.0)) << "30 s after the third";
  // After the lock one wrong password does not lock again; wrong ones far apart never do.
  guard.NoteWrong(address, 151.0);
  EXPECT_FALSE(guard.IsLocked(address, 152.0));
  guard.NoteWrong(other, 0.0);
  guard.NoteWrong(other, 40.0);
  guard.NoteWrong(other, 80.0);
  EXPECT_FALSE(guard.IsLocked(other, 81.0));
  // A right password clears the count.
  guard.NoteWrong(address, 160.0);
  // If this did not clear the count, the wrong ones at 151, 160 and 161 would be three within ten
  // seconds and the last check would find a lock.
  guard.NoteRight(address);
  guard.NoteWrong(address, 161.0);
  EXPECT_FALSE(guard.IsLocked(address, 162.0));
}

// ---------------------------------------------------------------------------------------------
// The session as the host

TEST_F(MultiplayerJoinTest, TheHostSendsAwayAHelloThatFailsAJoinCheckWithOneReason) {
  struct Row {
    const char* what;
    std::function<void(Net::MPHelloEvent&)> change;
    const char* reason;  // null: joins
  };
  const Row rows[] = {
      {"another version type", [](Net::MPHelloEvent& h) { h.mVersionType = "x"; }, "ID_MULTIPLAYER_WRONGVERSION"},
      {"another mod", [](Net::MPHelloEvent& h) { h.mModName = BLWString(u"Storm"); }, "ID_MULTIPLAYER_WRONGMOD"},
      {"the mode's content value", [](Net::MPHelloEvent& h) { h.mContentValues[1] = 8; },
       "ID_MULTIPLAYER_CONTENTMISMATCH"},
      {"another mode's content value", [](Net::MPHelloEvent& h) { h.mContentValues[2] = 8; }, nullptr},
      {"the password in capitals",
       [](Net::MPHelloEvent& h) { h.mPassword = JoinPasswordDigest(BLWString(u"HOSE")).ToWide(); }, nullptr},
      {"the host's name", [](Net::MPHelloEvent& h) { h.mPlayerName = BLWString(u"Host"); },
       "ID_MULTIPLAYER_DUPLICATE_NAME"},
      {"the host's name in other case", [](Net::MPHelloEvent& h) { h.mPlayerName = BLWString(u"HOST"); }, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Each row gets a new session, since a guest who joined in the row before would still hold
    // player index 1. The peers go first, then the game they were connected to.
    peers.clear();
    game.reset();
    game = std::make_unique<Game>();
    game->SetPassword("hose");
    ASSERT_TRUE(game->StartServer("Host"));
    game->SetGameModeFlags(true, false);
    // The flags above put mode 1 in force, so of these three values the 7 is the one a hello must
    // match. That is why 8 in entry 1 is refused and 8 in entry 2 joins.
    game->SetModeContent(0, 7, 0);
    Peer& peer = Connect(1);
    std::unique_ptr<Net::MPHelloEvent> hello = MakeHello(u"Guest");
    hello->mContentValues[1] = 7;
    hello->mPassword = JoinPasswordDigest(BLWString(u"hose")).ToWide();
    row.change(*hello);
    Send(peer, std::move(hello));
    if (row.reason == nullptr) {
      ASSERT_TRUE(Pump([&] { return game->GetPlayer(1)->HasName(); }));
      EXPECT_FALSE(peer.terminated);
    } else {
      EXPECT_EQ(Refusals(peer), std::vector<std::string>{row.reason});
      // The console counts connections from 0 and the players from 1, as the host is player 0:
      // client[0] is player 1. Lines of earlier rows are still recorded, but each refusing row has
      // a different reason, so an old line can't pass for a new one.
      EXPECT_TRUE(console.Printed(std::string("client[0] refused: ") + row.reason));
      ASSERT_TRUE(Pump([&] { return !game->GetPlayer(1)->IsActive(); })) << "the slot is free again";
    }
  }
}

TEST_F(MultiplayerJoinTest, AJoinIsAnnouncedOnceAndAConnectionWithoutANameActsForNobody) {
  ASSERT_TRUE(game->StartServer("Host"));
  game->SetServerName("Firehouse");
  Peer& anna = Connect(1);
  // Before its hello a connection's events are not executed.
  std::vector<std::unique_ptr<Net::MPEvent>> early;
  // Both events stand ahead of the hello in the same message. Once the name has arrived they have
  // surely been read, so the checks below show that they were dropped and not put off until the
  // join.
  early.push_back(std::make_unique<Net::MPMapLoadedEvent>());
  early.push_back(Ready(true));
  early.push_back(MakeHello(u"Anna"));
  Send(anna, std::move(early));
  ASSERT_TRUE(Pump([&] { return anna.Has("69 Firehouse") && anna.rows[1].occupied; }));
  EXPECT_FALSE(game->GetPlayer(1)->IsMapLoaded());
  EXPECT_FALSE(GetOwnLobby().GetEntry(1).ready);
  // The host's own row is ready from the start; Anna's is not, although she sent a ready flag
  // before her hello.
  EXPECT_EQ(Rows(anna.rows), "Host+|Anna|-|-|");
  // A second hello changes nothing: no second announcement. (The ready flag behind it shows it
  // was executed.)
  std::vector<std::unique_ptr<Net::MPEvent>> again;
  again.push_back(MakeHello(u"Anna2"));
  again.push_back(Ready(true));
  Send(anna, std::move(again));
  ASSERT_TRUE(Pump([&] { return anna.rows[1].ready; }));
  EXPECT_EQ(anna.Count("69 "), 1);
  EXPECT_EQ(console.Count("client[0] joined"), 1);
  EXPECT_STREQ(game->GetPlayer(1)->GetName().ToNarrow().GetText(), "Anna");
  // A client that connects and leaves before its hello: its row comes and goes, its record is
  // reset, and nobody reads that it left.
  Peer& silent = Connect(2);
  // A connection takes up its row before it has said hello, so the others see it occupied but
  // without a name.
  ASSERT_TRUE(Pump([&] { return anna.rows[2].occupied; }));
  // Destroying the client is how these tests drop a connection; the Peer stays in the list and
  // Pump passes over it.
  silent.client.reset();
  ASSERT_TRUE(Pump([&] { return !game->GetPlayer(2)->IsActive() && !anna.rows[2].occupied; }));
  EXPECT_EQ(anna.Count("27 "), 0);
  EXPECT_TRUE(host.chat.empty());
  EXPECT_TRUE(console.Printed("client[1] disconnected"));
}

TEST_F(MultiplayerJoinTest, AfterJoinsReadyFlagsAndALeaveTheLobbyIsAlikeOnEveryMachine) {
  ASSERT_TRUE(game->StartServer("Host"));
  Peer& anna = Join(1, u"Anna");
  Peer& ben = Join(2, u"Ben");
  Peer& cleo = Join(3, u"Cleo");
  Send(anna, Ready(true));
  Send(ben, Ready(true));
  // Ben takes his ready flag back, so he has to end as "Ben" and not "Ben+" on every machine.
  Send(ben, Ready(false));
  Send(cleo, Ready(true));
  // Cleo's flag must have arrived before she is dropped; otherwise the test would not show that a
  // leave clears a ready row. Anna's and Ben's flags are waited for by the comparison below.
  ASSERT_TRUE(Pump([&] { return GetOwnLobby().GetEntry(3).ready; }));
  cleo.client.reset();
  const std::string expected = "Host+|Anna+|Ben|-|";
  ASSERT_TRUE(Pump([&] {
    return Rows(GetOwnLobby().GetEntries()) == expected && Rows(anna.rows) == expected && Rows(ben.rows) == expected;
  })) << Rows(GetOwnLobby().GetEntries())
      << " / " << Rows(anna.rows) << " / " << Rows(ben.rows);
  // The others read who left (the lobby's text, without a string table its identifier).
  EXPECT_TRUE(anna.Has("27 ID_MULTIPLAYER_LEAVELOBBY 3"));
  EXPECT_TRUE(ben.Has("27 ID_MULTIPLAYER_LEAVELOBBY 3"));
  EXPECT_EQ(host.chat, std::vector<std::string>{"ID_MULTIPLAYER_LEAVELOBBY"});
  // The host starts only with everyone ready.
  EXPECT_FALSE(GetOwnLobby().IsReadyToStart());
  Send(ben, Ready(true));
  ASSERT_TRUE(Pump([&] { return GetOwnLobby().IsReadyToStart(); }));
}

TEST_F(MultiplayerJoinTest, TheMatchStartsOnceEveryNamedPlayerHasLoadedTheMap) {
  ASSERT_TRUE(game->StartServer("Host"));
  EXPECT_FALSE(GetOwnLobby().StartGame(3, BLWString(u"multiplayer"))) << "alone in the lobby";
  Peer& anna = Join(1, u"Anna");
  Peer& ben = Join(2, u"Ben");
  EXPECT_FALSE(GetOwnLobby().StartGame(3, BLWString(u"../multiplayer"))) << "a map outside the maps";
  // The host loads the map within this call, which is why the state after it is checked without
  // pumping. The match is for three: the host, Anna and Ben.
  ASSERT_TRUE(GetOwnLobby().StartGame(3, BLWString(u"multiplayer")));
  EXPECT_EQ(game->GetSessionKind(), session_kind::kHostLoading);
  EXPECT_EQ(game->GetMatchPlayerCount(), 3);
  EXPECT_TRUE(game->GetPlayer(0)->IsMapLoaded()) << "the host loaded the map";
  EXPECT_FALSE(GetOwnLobby().IsShown());
  ASSERT_TRUE(Pump([&] { return anna.Has("71 3 3 multiplayer") && ben.Has("71 3 3 multiplayer"); }));
  // One player's map is not enough.
  Send(anna, std::make_unique<Net::MPMapLoadedEvent>());
  ASSERT_TRUE(Pump([&] { return game->GetPlayer(1)->IsMapLoaded(); }));
  // The session moves on from loading only in Update, which Pump doesn't call; without this line
  // the check below would hold for any number of loaded maps.
  game->Update(false);
  EXPECT_EQ(game->GetSessionKind(), session_kind::kHostLoading);
  // A late connection is turned away busy.
  peers.push_back(std::make_unique<Peer>(host));
  Peer& late = *peers.back();
  late.client = std::make_unique<MPClient>(BLString("127.0.0.1"), static_cast<uint16_t>(network.GetServerPort()), late);
  EXPECT_EQ(Refusals(late), std::vector<std::string>{"ID_MULTIPLAYER_GAMEBUSY"});
  Send(ben, std::make_unique<Net::MPMapLoadedEvent>());
  ASSERT_TRUE(Pump([&] {
    // Called within the wait, because the round that brings Ben's message is not known beforehand.
    game->Update(false);
    return game->GetSessionKind() == session_kind::kHostMatch;
  }));
  ASSERT_TRUE(Pump([&] { return anna.Has("73") && ben.Has("73"); }));
  EXPECT_EQ(game->GetTurnPlayer(), 0);
}

TEST_F(MultiplayerJoinTest, APlayerLeavingAMatchIsReadAboutByTheOthers) {
  struct Row {
    const char* what;
    bool ended;
    const char* text;
  };
  const Row rows[] = {{"the match runs", false, "ID_MULTIPLAY_LEAVE"},
                      {"the mission has ended", true, "ID_MULTIPLAYER_LEAVELOBBY"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    peers.clear();
    host.chat.clear();
    game.reset();
    game = std::make_unique<Game>();
    // Set before each session starts, so the value of one row does not linger into the next.
    frontEnd.forcedResult = row.ended;
    ASSERT_TRUE(game->StartServer("Host"));
    Peer& anna = Join(1, u"Anna");
    Join(2, u"Ben");
    // Goes straight into the match without loading a map, as only the state at the time of leaving
    // matters here.
    game->StartMatch();
    ASSERT_EQ(game->GetSessionKind(), session_kind::kHostMatch);
    // Ben joined second, so he is `peers[1]` though his player index is 2, the number at the end
    // of the expected line.
    peers[1]->client.reset();
    ASSERT_TRUE(Pump([&] { return anna.Has(std::string("27 ") + row.text + " 2"); }));
    EXPECT_EQ(host.chat, std::vector<std::string>{row.text});
  }
}

TEST_F(MultiplayerJoinTest, AFourthWrongPasswordWithinThirtySecondsIsRefusedWithoutComparison) {
  game->SetPassword("hose");
  ASSERT_TRUE(game->StartServer("Host"));
  // Each attempt is a new connection that must end up as player 1 again. It therefore drops its
  // client and waits for the slot to be free, whether it was refused or joined.
  const auto attempt = [&](const char16_t* password) {
    Peer& peer = Connect(1);
    std::unique_ptr<Net::MPHelloEvent> hello = MakeHello(u"Guest");
    hello->mPassword = JoinPasswordDigest(BLWString(password)).ToWide();
    Send(peer, std::move(hello));
    // Waits for either outcome, so an unexpected answer is returned and compared at once instead
    // of running into the deadline.
    if (!Pump([&] { return peer.terminated || game->GetPlayer(1)->HasName(); })) return std::string("no answer");
    std::string answer = game->GetPlayer(1)->HasName() ? "joined" : Refusals(peer).at(0);
    peer.client.reset();
    EXPECT_TRUE(Pump([&] { return !game->GetPlayer(1)->IsActive(); }));
    return answer;
  };
  for (const char16_t* wrong : {u"ladder", u"pump", u"siren"}) {
    EXPECT_EQ(attempt(wrong), "ID_MULTIPLAYER_WRONGPASSWORD");
    // The wrong ones come at 500, 505 and 510 s and the clock then stands at 515. The lock runs
    // from the third, to 540.
    host.seconds += 5.0;
  }
  // The third came at 510 s.
  EXPECT_EQ(attempt(u"hose"), "ID_MULTIPLAYER_WRONGPASSWORD") << "the right one, not compared";
  // Half a second before the end. Had the refusal at 515 counted as another wrong password, the
  // lock would reach past 540 and the last attempt would fail.
  host.seconds = 539.5;
  EXPECT_EQ(attempt(u"HOSE"), "ID_MULTIPLAYER_WRONGPASSWORD") << "a refusal without comparison does not count";
  host.seconds = 540.0;
  EXPECT_EQ(attempt(u"HOSE"), "joined") << "30 s after the third";
}

// ---------------------------------------------------------------------------------------------
// The session as a client

class MultiplayerJoinClientTest : public MultiplayerJoinTest {
 protected:
  // The base goes first, because it sets the server port to 0 and installs the network; the port
  // is then pointed at the raw server's. The base's TearDown restores the port and unhooks `lobby`
  // while this class's members still exist.
  void SetUp() override {
    MultiplayerJoinTest::SetUp();
    SetLobbyLink(&lobby);
    rawHost.kind = session_kind::kHostLobby;
    rawServer = std::make_unique<MPServer>(0, rawHost);
    ASSERT_TRUE(rawServer->IsListening());
    game_server_port.SetInt(rawServer->GetPort());
    // The shipped texts of the multiplayer screens.
    ASSERT_TRUE(BLStringTable::CreateInstance()->AddFile(ZUN_SOURCE_MEDIA "Tables/Strings/gui.xml"));
  }
  void TearDown() override {
    BLStringTable::DestroyInstance();
    MultiplayerJoinTest::TearDown();
  }
  // A fresh session joins the raw host, which gives it player index 1.
  void Accept() {
    ASSERT_TRUE(Pump([&] { return rawServer->GetPlayerCount() == 0; })) << "the last connection is gone";
    game.reset();
    game = std::make_unique<Game>();
    frontEnd.notices.clear();
    lobby.calls.clear();
    rawHost.events.clear();
    game->SetLocalPlayerName("Guest");
    ASSERT_TRUE(game->StartClient("127.0.0.1"));
    ASSERT_TRUE(Pump([&] { return rawServer->GetPlayerCount() == 1 && rawHost.Has("66 Guest"); }));
    HostSends(Id());
    ASSERT_TRUE(Pump([&] { return game->GetLocalPlayer() == 1; }));
  }
  static std::unique_ptr<Net::MPEvent> Id() {
    auto id = std::make_unique<Net::MPSetClientIdEvent>();
    id->mPlayer = 1;
    return id;
  }
  // A null name makes the row an empty one; the index is not limited, so a test can send a row
  // that does not exist.
  static std::unique_ptr<Net::MPEvent> Row(int index, const char16_t* name, bool ready) {
    auto row = std::make_unique<Net::MPLobbyAnnouncementEvent>();
    row->mPlayer = index;
    row->mOccupied = name != nullptr;
    if (name != nullptr) row->mPlayerName = BLWString(name);
    row->mReady = ready;
    return row;
  }
  static std::unique_ptr<Net::MPEvent> Left(const char* textId, int player) {
    auto left = std::make_unique<Net::MPOnPlayerDisconnectedEvent>();
    left->mTextId = textId;
    left->mPlayer = player;
    return left;
  }
  static std::unique_ptr<Net::MPEvent> LoadMap(int32_t kind, int32_t players, const char16_t* map) {
    auto load = std::make_unique<Net::MPLoadMapEvent>();
    load->mStartKind = kind;
    load->mPlayerCount = players;
    load->mMapName = BLWString(map);
    return load;
  }
  static std::unique_ptr<Net::MPEvent> Reason(const char* text) {
    auto reason = std::make_unique<Net::MPDisconnectionReasonEvent>();
    reason->mReason = text;
    return reason;
  }
  void HostSends(std::unique_ptr<Net::MPEvent> event) {
    BLNetArchive message;
    Net::WriteSingleEvent(message, std::move(event));
    // The session is the raw server's only client and so sits in slot 0, although its player index
    // is 1.
    ASSERT_TRUE(rawServer->SendToSlot(0, message));
  }

  RecordingLobby lobby;
};

TEST_F(MultiplayerJoinClientTest, TheClientFollowsTheHostsLobbyAndStartsTheMatch) {
  Accept();
  auto name = std::make_unique<Net::MPLobbyServerNameEvent>();
  name->mServerName = BLWString(
      u"Fire\x1b"
      u"house");
  HostSends(std::move(name));
  HostSends(Row(0, u"Host", true));
  HostSends(Row(1, u"Guest", false));
  HostSends(Row(2, u"Ben", true));
  HostSends(Row(3, nullptr, false));
  // One call for the server's name and one for each of the four rows. The list is then compared
  // whole, so an extra call, a missing one or another order would show.
  ASSERT_TRUE(Pump([&] { return lobby.calls.size() == 5; }));
  // The escape inside the server's name arrives as "?", like the one in a player's name, so a host
  // can't bring markup into the lobby.
  EXPECT_EQ(lobby.calls, (std::vector<std::string>{"server Fire?house", "entry 0 Host+", "entry 1 Guest",
                                                   "entry 2 Ben+", "entry 3 -"}));
  EXPECT_STREQ(game->GetPlayer(2)->GetName().ToNarrow().GetText(), "Ben");
  EXPECT_TRUE(game->GetPlayer(2)->IsActive());
  EXPECT_FALSE(game->GetPlayer(3)->IsActive());
  // The host's map: the lobby closes, the client loads it and tells the host.
  HostSends(LoadMap(4, 3, u"multiplayer"));
  ASSERT_TRUE(Pump([&] { return game->GetSessionKind() == session_kind::kClientLoading; }));
  EXPECT_EQ(lobby.calls.back(), "hide");
  EXPECT_EQ(game->GetMatchPlayerCount(), 3);
  EXPECT_TRUE(game->GetPlayer(1)->IsMapLoaded());
  ASSERT_TRUE(Pump([&] { return rawHost.Has("72"); }));
  HostSends(std::make_unique<Net::MPStartMatchEvent>());
  ASSERT_TRUE(Pump([&] { return game->GetSessionKind() == session_kind::kClientMatch; }));
  EXPECT_TRUE(frontEnd.notices.empty());
  // A player who left is read about in the player's language, the name filled in.
  HostSends(Left("ID_MULTIPLAY_LEAVE", 2));
  ASSERT_TRUE(Pump([&] { return !game->GetPlayer(2)->IsActive(); }));
  // The sentence needs Ben's name, so it has to be made before his slot is cleared; the wait above
  // ends only when the slot is already inactive.
  EXPECT_EQ(host.chat, std::vector<std::string>{"Ben has left the game."});
}

TEST_F(MultiplayerJoinClientTest, AHostileHostsTextsShowNothing) {
  Accept();
  HostSends(Row(2, u"Ben", false));
  HostSends(Row(3, u"Cleo", false));
  // Cleo's row was sent last, so once she is there Ben's row has been executed as well.
  ASSERT_TRUE(Pump([&] { return game->GetPlayer(3)->IsActive(); }));
  // Texts that are not a leaving player's show nothing and change nothing; the last one shows
  // that the two before it were executed.
  HostSends(Left("%s%s%n", 2));
  // A valid reason for being sent away, but not a leave text, so it must not take Ben out of the
  // lobby.
  HostSends(Left("ID_MULTIPLAYER_KICKED", 2));
  HostSends(Left("ID_MULTIPLAYER_LEAVELOBBY", 3));
  ASSERT_TRUE(Pump([&] { return !game->GetPlayer(3)->IsActive(); }));
  EXPECT_EQ(host.chat, std::vector<std::string>{"Cleo has left the lobby."});
  EXPECT_TRUE(game->GetPlayer(2)->IsActive());
  EXPECT_EQ(game->GetSessionKind(), session_kind::kClientLobby);
}

TEST_F(MultiplayerJoinClientTest, ARefusalOrABadMapRequestMakesTheClientLeaveWithAKnownReason) {
  // This local type hides the fixture's Row helper, so the row that sends a lobby entry has to
  // call the helper by its class name.
  struct Row {
    const char* what;
    // A function and not an event, as sending takes the event over and a unique_ptr can't be
    // copied out of the table.
    std::function<std::unique_ptr<Net::MPEvent>()> event;
    const char* notice;
  };
  // Only a reason that matches the list exactly is shown as it is. One that merely contains a
  // listed identifier, and each request the client can't accept, ends in the same general notice.
  const Row rows[] = {
      {"a reason of the list", [] { return Reason("ID_MULTIPLAYER_KICKED"); }, "ID_MULTIPLAYER_KICKED"},
      {"any other reason", [] { return Reason("%s%n ID_MULTIPLAYER_KICKED"); }, "ID_MULTIPLAYER_CONNECTION_BROKEN"},
      {"a map outside the maps", [] { return LoadMap(3, 2, u"../x"); }, "ID_MULTIPLAYER_CONNECTION_BROKEN"},
      {"a map on another device", [] { return LoadMap(3, 2, u"save:x.zqm"); }, "ID_MULTIPLAYER_CONNECTION_BROKEN"},
      {"a single player's start kind", [] { return LoadMap(0, 2, u"multiplayer"); },
       "ID_MULTIPLAYER_CONNECTION_BROKEN"},
      {"one player", [] { return LoadMap(3, 1, u"multiplayer"); }, "ID_MULTIPLAYER_CONNECTION_BROKEN"},
      {"a lobby row outside 0 to 3", [] { return MultiplayerJoinClientTest::Row(4, u"Dora", true); },
       "ID_MULTIPLAYER_CONNECTION_BROKEN"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Accept();
    HostSends(row.event());
    ASSERT_TRUE(Pump([&] { return game->GetSessionKind() == session_kind::kSinglePlayer; }));
    EXPECT_EQ(frontEnd.notices, std::vector<std::string>{std::string(row.notice) + ":1"});
    // A map request that got as far as loading would have hidden the lobby. No calls at all is
    // fine too, since most rows never touch it.
    EXPECT_NE(lobby.calls.empty() ? "" : lobby.calls.back(), "hide") << "no map was loaded";
    // Leaving also closes the connection, which the next row's Accept waits for on the raw
    // server's side.
    EXPECT_FALSE(network.HasClient());
  }
  EXPECT_TRUE(console.Printed("disconnected because ID_MULTIPLAYER_CONNECTION_BROKEN"));
}

}  // namespace
}  // namespace multiplayer_join_test
