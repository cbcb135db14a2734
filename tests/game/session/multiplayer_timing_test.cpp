// The timing events in one process on the test's own loopback address with a stepped game clock:
// the session hosts a match of two raw clients (which note what the host sends and answer as
// clients do), and the session plays a match as the client of a raw host. The host's tick, pings,
// time of day, speed, the turn and the network pause; and each handler's refusal of values it
// cannot use. Every wait has a deadline; an expectation that something did not happen waits
// first for a later effect of the same message.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "game/missions/mission.h"
#include "game/multiplayer/join_check.h"
#include "game/multiplayer/multiplayer_network.h"
#include "game/multiplayer/scene_net_events.h"
#include "game/multiplayer/timing_events.h"
#include "game/scene/escene.h"
#include "game/scene/session_kind.h"
#include "game/session/game.h"
#include "game/session/multiplayer_front_end.h"
#include "game/session/session_cvars.h"
#include "game/session/session_host.h"
#include "game/session/unit_catalogue.h"
#include "net/mp_event.h"
#include "net/mp_events_session.h"
#include "net/mp_session.h"
#include "net/netarchive.h"
#include "tests/support/recording_console.h"
#include "tests/support/wait_for.h"

namespace multiplayer_timing_test {
namespace {

using testsupport::WaitFor;

// The clock both ends read: the session through SessionHost, the raw peers through their reference
// to it. It stands still at 500.0 until a test changes `seconds`, so network passes cost no game
// time and measured durations come out exact.
class SteppedHost final : public SessionHost {
 public:
  double GetTimerSeconds() const override { return seconds; }
  double seconds = 500.0;
};

// The alarm window and the pause window of a HUD.
class FrontEnd final : public MultiplayerFrontEnd {
 public:
  bool IsAlarmWindowShown() const override { return alarmShown; }
  void PauseWithPauseWindow() override {
    // The base method runs first and the flag is set after it, so a test that reads pauseWindow
    // knows the window's pause path was taken and not just the speed changed.
    MultiplayerFrontEnd::PauseWithPauseWindow();
    pauseWindow = true;
  }
  void ResumeAndHidePauseWindow() override {
    MultiplayerFrontEnd::ResumeAndHidePauseWindow();
    pauseWindow = false;
  }
  bool alarmShown = true;
  bool pauseWindow = false;
};

// The running freeplay controller's "TimeActivePlayerSwitchMP".
class Freeplay final : public UnitCatalogueFreeplay {
 public:
  int32_t GetStartKind() const override { return 3; }
  int32_t GetBaseVehicleCount(const BLWString&) const override { return -1; }
  float GetDutyTime() const override { return duty; }
  // The turn length the tests count on: GetTurnSeconds() is expected to be 30 at the start of a
  // turn, and the turn test steps the clock by 29 s and then by one more.
  float duty = 30.0f;
};

// A mission that counts its ticks.
class CountingMission final : public EMission {
 public:
  // The base class's Tick is not called, so the mission simulates nothing and the counter shows
  // exactly how often the game ran a tick.
  void Tick() override { ++ticks; }
  int ticks = 0;
};

// A raw peer: the events it read (type and fields) and the last ping stamp it was sent.
class Peer final : public MPSessionLink {
 public:
  // The peer keeps a reference to the clock, so the SteppedHost must outlive it. One class serves
  // both directions: with `client` set it is a raw client, without one it is the link of the raw
  // server.
  Peer(const SteppedHost& clock, int sessionKind) : kind(sessionKind), mClock(clock) {}
  int GetBandwidthMethod() const override { return 2; }
  bool IsCompressionOn() const override { return zq_netcompression.GetBool(); }
  double GetTime() const override { return mClock.seconds; }
  int GetSessionKind() const override { return kind; }
  int CountPlayers() const override { return 1; }
  int GetMaxPlayers() const override { return 4; }
  bool HasPlayerName(int) const override { return true; }
  void OnPlayerConnected(int) override {}
  void OnPlayerLeft(int) override {}
  // Both directions carry the same event format, so a raw host decodes a client's message with the
  // same loop. The sender's number is dropped, as the raw host only ever has the one session
  // connected.
  bool OnClientMessage(int, std::unique_ptr<BLNetArchive> message) override {
    return OnHostMessage(std::move(message));
  }
  void OnConnectedToHost(bool) override {}
  bool IsLeaving() const override { return terminated; }
  void OnConnectionTerminated() override { terminated = true; }
  bool OnHostMessage(std::unique_ptr<BLNetArchive> message) override {
    // One message may hold several events, each starting with a 32-bit type. A remainder shorter
    // than that cannot start another event, so it ends the loop without counting as an error.
    while (message->GetStream().GetUnreadBits() >= 32) {
      int32_t type = -1;
      if (message->ReadInt32(type) == 0) return false;
      std::unique_ptr<Net::MPEvent> event = Net::CreateMPEvent(type);
      // An unknown type or a failed read gives the message up, since the start of the next event
      // can no longer be found. Events noted before that point stay in the list.
      if (event == nullptr || !event->Read(*message)) return false;
      Note(*event);
    }
    return true;
  }
  // Turns an event into one line, the type number followed by its fields, so tests can compare
  // plain strings: a sync event with tick 120 becomes "84 120". A type without a case here leaves
  // just its number, as in "89".
  void Note(const Net::MPEvent& event) {
    std::string line = std::to_string(event.GetType());
    char text[96];
    switch (event.GetType()) {
      case Net::MPSetClientIdEvent::kType:
        line += " " + std::to_string(static_cast<const Net::MPSetClientIdEvent&>(event).mPlayer);
        break;
      case Net::MPPingEvent::kType: {
        const auto& ping = static_cast<const Net::MPPingEvent&>(event);
        // The stamp stays out of the line because it depends on the clock; the text would
        // otherwise not be predictable. Pings and ping answers both write this field, and the
        // latest one wins.
        stamp = ping.mTimeStamp;
        for (uint16_t value : ping.mPings) line += " " + std::to_string(value);
        break;
      }
      case Net::MPAckPingEvent::kType:
        stamp = static_cast<const Net::MPAckPingEvent&>(event).mTimeStamp;
        break;
      case Net::MPUpdateSceneTimeEvent::kType: {
        const auto& time = static_cast<const Net::MPUpdateSceneTimeEvent&>(event);
        std::snprintf(text, sizeof(text), " %02d:%02d:%02d", time.mHours, time.mMinutes, time.mSeconds);
        line += text;
        break;
      }
      case Net::MPSetActivePlayerEvent::kType:
        line += " " + std::to_string(static_cast<const Net::MPSetActivePlayerEvent&>(event).mPlayer);
        break;
      case Net::MPChangeSpeedEvent::kType:
        // %g drops trailing zeros and keeps six significant digits, so 3.0f reads "3" and the
        // float nearest to 0.001 reads "0.001", which are the texts the speed test compares with.
        std::snprintf(text, sizeof(text), " %g", static_cast<double>(static_cast<const Net::MPChangeSpeedEvent&>(event).mSpeed));
        line += text;
        break;
      case Net::MPSyncEvent::kType:
        line += " " + std::to_string(static_cast<const Net::MPSyncEvent&>(event).mValue);
        break;
      default:
        break;
    }
    events.push_back(line);
  }
  // Compares whole lines over everything read so far, so a match stays true once found. To wait
  // for a repeated event, a test needs Count or another sign.
  bool Has(const std::string& line) const {
    for (const std::string& event : events)
      if (event == line) return true;
    return false;
  }
  // Counts lines that begin with the prefix. Callers end it with a space, as in "53 ", so that a
  // longer type number starting with the same digits is not counted.
  int Count(const std::string& prefix) const {
    int count = 0;
    for (const std::string& line : events) count += line.rfind(prefix, 0) == 0 ? 1 : 0;
    return count;
  }

  int kind;
  std::unique_ptr<MPClient> client;
  std::vector<std::string> events;
  // Negative until the first ping or ping answer arrives, which lets a test wait for `stamp >=
  // 0.0`.
  double stamp = -1.0;
  bool terminated = false;

 private:
  const SteppedHost& mClock;
};

// The hello carries the running program's own version, because the session that checks it is the
// same program; a test thus joins without knowing the numbers.
std::unique_ptr<Net::MPHelloEvent> MakeHello(const char16_t* name) {
  auto hello = std::make_unique<Net::MPHelloEvent>();
  hello->mPlayerName = BLWString(name);
  const JoinVersion version = JoinVersion::OfProgram();
  hello->mVersionMajor = version.major;
  hello->mVersionMinor = version.minor;
  hello->mVersionType = version.type;
  return hello;
}

std::unique_ptr<Net::MPEvent> Ack(double stamp) {
  auto ack = std::make_unique<Net::MPAckPingEvent>();
  ack->mTimeStamp = stamp;
  return ack;
}

// Owns everything a session needs and installs it in process-wide places: console, cvars, host,
// front end, freeplay and network. Those places hold pointers to this fixture's members, so
// TearDown has to take each one out before the fixture dies.
class MultiplayerTimingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousConsole = BLGetConsole();
    BLSetConsole(&console);
    net_bindip.SetString("127.0.0.1");
    // Port 0 lets the operating system choose a free port, so the tests depend on no fixed number.
    // Join asks the network afterwards which port it became.
    game_server_port.SetInt(0);
    zq_gamespeed.SetFloat(1.0f);
    SetSessionHost(&host);
    SetMultiplayerFrontEnd(&frontEnd);
    SetUnitCatalogueFreeplay(&freeplay);
    MultiplayerNetwork::Install(&network);
    // The scene and the game come last, when the services they may look up are in place.
    scene = std::make_unique<EScene>(false);
    game = std::make_unique<Game>();
  }
  void TearDown() override {
    // The raw ends go first, then the game while its network, scene and host are still installed,
    // and only after that the services themselves. Changing this order would let a destructor meet
    // something already gone.
    peers.clear();
    rawServer.reset();
    game.reset();
    network.CloseTransports();
    MultiplayerNetwork::Install(nullptr);
    scene.reset();
    SetUnitCatalogueFreeplay(nullptr);
    SetMultiplayerFrontEnd(nullptr);
    SetSessionHost(nullptr);
    // Cvars outlive the fixture, so the speed, port and bind address are put back here; otherwise
    // the next test in the process would start with this one's values.
    zq_gamespeed.SetFloat(1.0f);
    game_server_port.SetInt(58282);
    net_bindip.SetString("");
    BLSetConsole(previousConsole);
  }

  // The session's network step and every raw peer and server, until `done`.
  bool Pump(const std::function<bool()>& done) {
    // Everything runs on this one thread: the session receives and sends, then the raw server and
    // the raw clients are updated, and only then is `done` asked. A message and its answer may
    // therefore need several passes. The game clock does not move here, and no ticks are run.
    return WaitFor([&] {
      game->ReceiveNetwork();
      game->SendNetwork();
      if (rawServer) rawServer->Update();
      for (auto& peer : peers)
        if (peer->client) peer->client->Update();
      return done();
    });
  }
  static void Send(Peer& peer, std::vector<std::unique_ptr<Net::MPEvent>> events) {
    BLNetArchive message;
    // All events go into one archive and so travel as one message, read in the order written.
    // Tests rely on this when they put a visible event behind one that should have no effect.
    for (auto& event : events) Net::WriteSingleEvent(message, std::move(event));
    EXPECT_TRUE(peer.client->Send(message));
  }
  static void Send(Peer& peer, std::unique_ptr<Net::MPEvent> event) {
    std::vector<std::unique_ptr<Net::MPEvent>> events;
    events.push_back(std::move(event));
    Send(peer, std::move(events));
  }
  // A raw client joined under the name as the player.
  Peer& Join(int player, const char16_t* name) {
    // The peer lives on the heap, so the returned reference stays valid when `peers` grows with
    // the next Join.
    peers.push_back(std::make_unique<Peer>(host, session_kind::kClientLobby));
    Peer& peer = *peers.back();
    peer.client =
        std::make_unique<MPClient>(BLString("127.0.0.1"), static_cast<uint16_t>(network.GetServerPort()), peer);
    // The join goes step by step: the client must have its player number, here "0 1" for player 1,
    // before it sends its hello, and its name must have reached the game before the peer counts as
    // being in a match. `player` must be the number the host hands out next.
    EXPECT_TRUE(Pump([&] { return peer.Has("0 " + std::to_string(player)); }));
    Send(peer, MakeHello(name));
    EXPECT_TRUE(Pump([&] { return game->GetPlayer(player)->HasName(); })) << "player " << player << " joins";
    peer.kind = session_kind::kClientMatch;
    return peer;
  }
  // The session hosts a running match of Anna (1) and Ben (2), sending on every pass.
  void HostMatch() {
    // The order of the joins fixes the numbers: the host is player 0, peers[0] is player 1 and
    // peers[1] is player 2.
    ASSERT_TRUE(game->StartServer("Host"));
    Join(1, u"Anna");
    Join(2, u"Ben");
    game->StartMatch();
    ASSERT_EQ(game->GetSessionKind(), session_kind::kHostMatch);
    // Pump runs no ticks, so the counter keeps this value and the clients can wait for exactly "84
    // 120".
    game->SetTickCount(120);
  }
  // Each pass moves the clock on by `step` seconds first.
  bool PumpTimed(double step, const std::function<bool()>& done) {
    // The step is part of the condition, so the time moves after a pass's network work and before
    // `done` looks. A condition on the clock can overshoot by up to one step, which is why callers
    // measure from host.seconds and not from a planned end.
    return Pump([&] {
      host.seconds += step;
      return done();
    });
  }
  // The last ping a peer was sent, as its four values.
  static std::string LastPing(const Peer& peer) {
    // Searches from the newest event back and cuts off the "13 " in front, leaving for example "0
    // 123 0 0", one value per player number. Before any ping it gives "none", which equals no
    // expected value.
    for (auto it = peer.events.rbegin(); it != peer.events.rend(); ++it)
      if (it->rfind("13 ", 0) == 0) return it->substr(3);
    return "none";
  }

  testsupport::RecordingConsole console;
  BLConsole* previousConsole = nullptr;
  SteppedHost host;
  FrontEnd frontEnd;
  Freeplay freeplay;
  MultiplayerNetwork network;
  std::unique_ptr<EScene> scene;
  std::unique_ptr<Game> game;
  std::vector<std::unique_ptr<Peer>> peers;
  std::unique_ptr<MPServer> rawServer;
};

// ---------------------------------------------------------------------------------------------
// Values

TEST(TimingValues, PingsAreRoundedAndHeldToTheirSixteenBits) {
  // The rows cover rounding on both sides of a half (123.4 to 123, 123.5 to 124) and the ends of
  // the range: negative and not-a-number give 0, and 1e9 is held to 65535 where a bare conversion
  // could not represent it.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    float ms;
    uint16_t wire;
  } rows[] = {{123.4f, 123}, {123.5f, 124}, {0.4f, 0}, {-3.0f, 0}, {nan, 0}, {65534.6f, 65535}, {1e9f, 65535}};
  for (const auto& row : rows) EXPECT_EQ(timing_events::PingToWire(row.ms), row.wire) << row.ms;
  // Arguments are now and the stamp, in seconds, and the result is in milliseconds: 0.1234 s gives
  // 123.4. A stamp half a second ahead gives 0 instead of -500.
  EXPECT_FLOAT_EQ(timing_events::MeasuredPing(10.1234, 10.0), 123.4f);
  EXPECT_EQ(timing_events::MeasuredPing(10.0, 10.5), 0.0f) << "a stamp from the future";
  EXPECT_EQ(timing_events::MeasuredPing(1e9, 0.0), 65535.0f);
}

// ---------------------------------------------------------------------------------------------
// The session as the host

TEST_F(MultiplayerTimingTest, TheHostSendsItsTickAndMeasuresEachClientsPingFromItsOwnStamp) {
  HostMatch();
  Peer& anna = *peers[0];
  Peer& ben = *peers[1];
  // The lobby's last ping went out before the clients were named: a second on, the next.
  host.seconds += 1.0;
  ASSERT_TRUE(Pump([&] { return anna.Has("84 120") && ben.Has("84 120") && anna.stamp >= 0.0; }));
  EXPECT_EQ(LastPing(anna), "0 0 0 0");
  // Anna answers 123.4 ms after the ping was stamped.
  const double first = anna.stamp;
  // The clock is set from the stamp and then stands still, so the passes needed to deliver the
  // answer add nothing to the 123.4 ms.
  host.seconds = first + 0.1234;
  Send(anna, Ack(first));
  ASSERT_TRUE(Pump([&] { return game->GetPlayerPing(1) > 0.0f; }));
  EXPECT_NEAR(game->GetPlayerPing(1), 123.4f, 0.01f);
  // A second later everybody reads it as 123; the host's own stays 0.
  host.seconds = first + 1.5;
  // One and a half seconds after the first ping the next one is due. It carries the first client's
  // measurement at index 1, rounded from 123.4 to 123, and goes to both clients.
  ASSERT_TRUE(Pump([&] { return LastPing(anna) == "0 123 0 0" && LastPing(ben) == "0 123 0 0"; }));
  const double second = anna.stamp;
  ASSERT_GT(second, first);
  // An old stamp, an invented one and one from the future measure nothing; Anna's network pause
  // behind them shows they were executed.
  host.seconds = second + 0.5;
  // By MeasuredPing these four stamps would give 2000, 250, 65535 and 0 ms, so any of them being
  // accepted would show against the 123.4 kept from before. Half a second is also too short for a
  // new ping, so `second` stays the latest stamp.
  for (double stamp : {first, second + 0.25, second - 100.0, second + 1000.0}) {
    SCOPED_TRACE(stamp);
    std::vector<std::unique_ptr<Net::MPEvent>> events;
    events.push_back(Ack(stamp));
    events.push_back(std::make_unique<Net::MPNetworkPausedEvent>());
    Send(anna, std::move(events));
    ASSERT_TRUE(Pump([&] { return game->GetPlayer(1)->IsNetworkPaused(); }));
    EXPECT_NEAR(game->GetPlayerPing(1), 123.4f, 0.01f);
    // Cleared by hand so that the next round's wait sees a newly set flag and not the one from
    // this round.
    game->GetPlayer(1)->SetNetworkPaused(false);
  }
  // Ben's answer to the latest ping counts for Ben.
  Send(ben, Ack(second));
  // The clock still stands at second + 0.5, hence 500 ms. The stamp was noted by the other client,
  // so this also shows that one ping round uses the same stamp for both.
  ASSERT_TRUE(Pump([&] { return game->GetPlayerPing(2) > 0.0f; }));
  EXPECT_NEAR(game->GetPlayerPing(2), 500.0f, 0.01f);
  EXPECT_NEAR(game->GetPlayerPing(1), 123.4f, 0.01f);
}

// The step is measured from the time last sent, not from the previous row: 12:00:59 is 59 s after
// 12:00:00 and stays unsent, 12:01:00 is 60 s after it and goes out. 11:59:00 lies behind
// 12:01:00, and 12:02:10 is 70 s past it.
TEST_F(MultiplayerTimingTest, TheHostSendsItsTimeOfDayOncePerMinuteOfProgress) {
  HostMatch();
  Peer& anna = *peers[0];
  struct Row {
    int h, m, s;
    bool sent;
  };
  // The time last sent starts at 00:00:00.
  const Row rows[] = {{12, 0, 0, true}, {12, 0, 30, false}, {12, 0, 59, false}, {12, 1, 0, true},
                      {11, 59, 0, false}, {12, 2, 10, true}};
  for (const Row& row : rows) {
    scene->SetTimeOfDay(row.h, row.m, row.s);
    scene->SendTimeOfDayIfMoved();
  }
  // The last row is one that is sent, so its arrival is the sign that the earlier rows have been
  // dealt with and the list can be compared.
  ASSERT_TRUE(Pump([&] { return anna.Has("22 12:02:10"); }));
  std::vector<std::string> sent;
  for (const std::string& line : anna.events)
    if (line.rfind("22 ", 0) == 0) sent.push_back(line.substr(3));
  EXPECT_EQ(sent, (std::vector<std::string>{"12:00:00", "12:01:00", "12:02:10"}));
}

// A pause travels as a speed of 0.001 and a resume as the speed from before it. All changes are
// made before the first Pump, so each must be sent as its own event; sending only the latest speed
// would leave one line instead of three. A speed leaking from the lobby would show as "53 2".
TEST_F(MultiplayerTimingTest, TheHostsSpeedAndPauseReachEveryClientOnlyDuringAMatch) {
  ASSERT_TRUE(game->StartServer("Host"));
  Join(1, u"Anna");
  Join(2, u"Ben");
  zq_gamespeed.SetFloat(2.0f);  // in the lobby: nobody is told
  game->StartMatch();
  zq_gamespeed.SetFloat(3.0f);
  game->Pause(true, false);
  game->Resume();
  for (auto& peer : peers) {
    Peer& p = *peer;
    ASSERT_TRUE(Pump([&] { return p.Count("53 ") == 3; }));
    std::vector<std::string> speeds;
    for (const std::string& line : p.events)
      if (line.rfind("53 ", 0) == 0) speeds.push_back(line);
    EXPECT_EQ(speeds, (std::vector<std::string>{"53 3", "53 0.001", "53 3"})) << "the restored speed";
  }
}

// The clock starts at 500 and joining does not move it, so 529 means 29 s of the host's turn. The
// pause and the order placement each add 10 s that must not count, leaving one second.
TEST_F(MultiplayerTimingTest, TheTurnPassesEveryThirtySecondsOfUnpausedMatchTimeAndOnlyAtItsHoldersRequest) {
  HostMatch();
  Peer& anna = *peers[0];
  Peer& ben = *peers[1];
  ASSERT_EQ(game->GetTurnPlayer(), 0);
  EXPECT_EQ(game->GetTurnSeconds(), 30);
  // 29 s pass, then 10 s paused and 10 s while a fire plane's order waits for its target: the
  // turn is still the host's.
  ASSERT_TRUE(PumpTimed(0.25, [&] { return host.seconds >= 529.0; }));
  EXPECT_EQ(game->GetTurnPlayer(), 0);
  game->Pause(false, false);
  const double paused = host.seconds;
  ASSERT_TRUE(PumpTimed(0.25, [&] { return host.seconds >= paused + 10.0; }));
  game->Resume();
  game->SetOrderPlacement(true);
  const double placing = host.seconds;
  ASSERT_TRUE(PumpTimed(0.25, [&] { return host.seconds >= placing + 10.0; }));
  EXPECT_EQ(game->GetTurnPlayer(), 0);
  game->SetOrderPlacement(false);
  const double resumed = host.seconds;
  ASSERT_TRUE(PumpTimed(0.25, [&] { return game->GetTurnPlayer() != 0; }));
  EXPECT_EQ(game->GetTurnPlayer(), 1);
  // The tolerance of 0.3 covers one clock step of 0.25 s.
  EXPECT_NEAR(host.seconds - resumed, 1.0, 0.3) << "the 30th second";
  // Plain Pump from here on: with the clock standing still, the turn can change hands only through
  // a request and not by running out.
  ASSERT_TRUE(Pump([&] { return anna.Has("51 1") && ben.Has("51 1"); }));
  // Ben does not hold the turn: his request changes nothing (his network pause behind it shows
  // it was executed). Anna's passes it to Ben.
  std::vector<std::unique_ptr<Net::MPEvent>> events;
  events.push_back(std::make_unique<Net::MPNextActivePlayerEvent>());
  events.push_back(std::make_unique<Net::MPNetworkPausedEvent>());
  Send(ben, std::move(events));
  ASSERT_TRUE(Pump([&] { return game->GetPlayer(2)->IsNetworkPaused(); }));
  EXPECT_EQ(game->GetTurnPlayer(), 1);
  Send(anna, std::make_unique<Net::MPNextActivePlayerEvent>());
  ASSERT_TRUE(Pump([&] { return game->GetTurnPlayer() == 2; }));
  EXPECT_EQ(game->GetTurnSeconds(), 30) << "a new turn's time";
  ASSERT_TRUE(Pump([&] { return anna.Has("51 2"); }));
  // The host passes only its own turn.
  game->NextActivePlayer();
  EXPECT_EQ(game->GetTurnPlayer(), 2);
}

TEST_F(MultiplayerTimingTest, ANetworkPausedClientIsSparedTheTimeOutUntilItResumes) {
  HostMatch();
  Peer& anna = *peers[0];
  Peer& ben = *peers[1];
  Send(anna, std::make_unique<Net::MPNetworkPausedEvent>());
  ASSERT_TRUE(Pump([&] { return game->GetPlayer(1)->IsNetworkPaused(); }));
  // Long past the start's grace and the time-out: the silent Ben is dropped, the paused Anna is not.
  host.seconds += 200.0;
  // The peer's own link reports the end of the connection, so this checks what the client sees as
  // well as what the host decided.
  ASSERT_TRUE(Pump([&] { return ben.terminated; }));
  EXPECT_TRUE(game->GetPlayer(1)->IsActive());
  EXPECT_FALSE(anna.terminated);
  host.seconds += 200.0;
  Send(anna, std::make_unique<Net::MPNetworkResumedEvent>());
  ASSERT_TRUE(Pump([&] { return !game->GetPlayer(1)->IsNetworkPaused(); }));
  EXPECT_TRUE(game->GetPlayer(1)->IsActive()) << "its resume was heard";
  // The silence is counted from the resume: 100 s after it is enough, while the 400 s spent paused
  // did not drop the client a moment before.
  host.seconds += 100.0;
  ASSERT_TRUE(Pump([&] { return anna.terminated; })) << "silent again, now it times out";
}

// ---------------------------------------------------------------------------------------------
// The session as a client

class MultiplayerTimingClientTest : public MultiplayerTimingTest {
 protected:
  // The raw server comes first because its real port, chosen by the system, has to be in
  // game_server_port before StartClient uses it. The rest takes the session through a client's
  // start: connected, given number 1, then put into a match directly, with players 0 to 2 set
  // active by hand because the raw host announces nobody.
  void SetUp() override {
    MultiplayerTimingTest::SetUp();
    rawHost = std::make_unique<Peer>(host, session_kind::kHostLobby);
    rawServer = std::make_unique<MPServer>(0, *rawHost);
    ASSERT_TRUE(rawServer->IsListening());
    game_server_port.SetInt(rawServer->GetPort());
    game->SetLocalPlayerName("Guest");
    ASSERT_TRUE(game->StartClient("127.0.0.1"));
    ASSERT_TRUE(Pump([&] { return rawServer->GetPlayerCount() == 1 && rawHost->Has("66"); }));
    auto id = std::make_unique<Net::MPSetClientIdEvent>();
    id->mPlayer = 1;
    HostSends(std::move(id));
    ASSERT_TRUE(Pump([&] { return game->GetLocalPlayer() == 1; }));
    for (int player : {0, 1, 2}) game->GetPlayer(player)->SetActive(true);
    game->OnMatchStarted();
    ASSERT_EQ(game->GetSessionKind(), session_kind::kClientMatch);
  }
  void TearDown() override {
    // The base frees the raw server, which refers to *rawHost, so rawHost may go only after that.
    MultiplayerTimingTest::TearDown();
    rawHost.reset();
  }
  void HostSends(std::unique_ptr<Net::MPEvent> event) {
    BLNetArchive message;
    Net::WriteSingleEvent(message, std::move(event));
    // Slot 0 is the session's connection on the raw server; its player number is 1, so the two
    // must not be mixed up.
    ASSERT_TRUE(rawServer->SendToSlot(0, message));
  }
  // The host's event, then a diagnostic event whose log line shows it was executed.
  void HostSendsAndWaits(std::unique_ptr<Net::MPEvent> event) {
    // Both events share one message, so the log line of the second proves the first was handled,
    // even if it changed nothing. The marker goes up with each call, so an older line cannot
    // satisfy the wait, and the comma at the end keeps marker 1 from matching 10.
    BLNetArchive message;
    Net::WriteSingleEvent(message, std::move(event));
    auto dummy = std::make_unique<Net::MPDummyEvent>();
    dummy->mValue = ++mMarkers;
    Net::WriteSingleEvent(message, std::move(dummy));
    ASSERT_TRUE(rawServer->SendToSlot(0, message));
    const std::string seen = "DUMMY EVENT received!  mTime = " + std::to_string(mMarkers) + ",";
    ASSERT_TRUE(Pump([&] {
      for (const std::string& line : console.Lines())
        if (line.rfind(seen, 0) == 0) return true;
      return false;
    })) << seen;
  }
  // These builders check nothing, so tests can also make events with values a handler must refuse,
  // such as tick -5 or hour 24.
  static std::unique_ptr<Net::MPEvent> Sync(int32_t tick) {
    auto sync = std::make_unique<Net::MPSyncEvent>();
    sync->mValue = tick;
    return sync;
  }
  static std::unique_ptr<Net::MPEvent> Time(int32_t h, int32_t m, int32_t s) {
    auto time = std::make_unique<Net::MPUpdateSceneTimeEvent>();
    time->mHours = h;
    time->mMinutes = m;
    time->mSeconds = s;
    return time;
  }
  static std::unique_ptr<Net::MPEvent> Speed(float speed) {
    auto change = std::make_unique<Net::MPChangeSpeedEvent>();
    change->mSpeed = speed;
    return change;
  }
  static std::unique_ptr<Net::MPEvent> Active(int32_t player) {
    auto active = std::make_unique<Net::MPSetActivePlayerEvent>();
    active->mPlayer = player;
    return active;
  }

  // Kept outside `peers` because it has no client of its own; Pump drives it through rawServer.
  std::unique_ptr<Peer> rawHost;
  int mMarkers = 0;
};

// With the host at 120, a client at 100 jumps to 120 - 5 = 115. With the host at 90, a client at
// 100 is 10 ahead, which is allowed, and may run on until 90 + 20 = 110.
TEST_F(MultiplayerTimingClientTest, AClientKeepsBetweenFiveBehindAndTwentyAheadOfItsHost) {
  auto* mission = new CountingMission();
  game->SetMission(mission);
  game->SetTickCount(100);
  HostSendsAndWaits(Sync(120));
  EXPECT_EQ(game->GetTickCount(), 115) << "too far behind: 5 behind the host";
  game->SetTickCount(100);
  HostSendsAndWaits(Sync(90));
  EXPECT_EQ(game->GetTickCount(), 100) << "ahead: kept";
  // Ticks run only while the counter is below 110.
  const int before = mission->ticks;
  for (int frame = 0; frame < 10; ++frame) {
    game->SetTickTime(1.0f);
    game->RunTicks();
  }
  EXPECT_EQ(game->GetTickCount(), 110);
  // Compared with the count from before the loop, this shows that each step of the counter from
  // 100 to 110 had a simulated tick behind it.
  EXPECT_EQ(mission->ticks - before, 10) << "ticks 100 to 109 simulated";
  game->SetMission(nullptr);
}

TEST_F(MultiplayerTimingClientTest, AClientTakesEveryPingAndEchoesTheStamp) {
  auto ping = std::make_unique<Net::MPPingEvent>();
  // An eighth of a second is exact in binary, so the echoed stamp can be compared for equality. It
  // is far from the test clock's 500, so a client that answered with its own time would be
  // noticed.
  ping->mTimeStamp = 4321.125;
  const uint16_t pings[4] = {0, 123, 45, 65535};
  for (int i = 0; i < 4; ++i) ping->mPings[i] = pings[i];
  HostSends(std::move(ping));
  ASSERT_TRUE(Pump([&] { return rawHost->Has("14"); }));
  EXPECT_EQ(rawHost->stamp, 4321.125) << "the stamp unchanged";
  for (int i = 0; i < 4; ++i) EXPECT_EQ(game->GetPlayerPing(i), static_cast<float>(pings[i])) << i;
}

// The midnight rows need the shorter way round the day: 00:00:05 is 15 s ahead of 23:59:50 and
// holds, while 23:59:50 is 15 s behind 00:00:05 and jumps forward.
TEST_F(MultiplayerTimingClientTest, AClientsClockHoldsWhileAheadOfTheHostsAndNeverRunsBackwards) {
  struct Row {
    SceneTime clock, sent, after;
    bool holds;
  };
  const Row rows[] = {
      {{8, 0, 10}, {8, 0, 5}, {8, 0, 10}, true},
      {{8, 0, 10}, {8, 0, 20}, {8, 0, 20}, false},
      {{0, 0, 5}, {23, 59, 50}, {0, 0, 5}, true},
      {{23, 59, 50}, {0, 0, 5}, {0, 0, 5}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.clock.hour) + ":" + std::to_string(row.clock.second) + " given " +
                 std::to_string(row.sent.hour) + ":" + std::to_string(row.sent.second));
    scene->SetTimeOfDay(row.clock.hour, row.clock.minute, row.clock.second);
    HostSendsAndWaits(Time(row.sent.hour, row.sent.minute, row.sent.second));
    EXPECT_EQ(scene->GetTimeOfDay(), row.after);
    if (!row.holds) continue;
    // The held clock waits for the host's time: it stands still for the difference, then runs on.
    const int32_t wait = row.clock.SecondsAfter(row.sent);
    // For 8:00:10 given 8:00:05 the wait is 5 s: advancing by 5 leaves 8:00:10 standing, and one
    // more second gives 8:00:11.
    scene->AdvanceTime(static_cast<float>(wait));
    EXPECT_EQ(scene->GetTimeOfDay(), row.after);
    scene->AdvanceTime(1.0f);
    SceneTime next = row.after;
    next.AddSeconds(1);
    EXPECT_EQ(scene->GetTimeOfDay(), next);
  }
}

TEST_F(MultiplayerTimingClientTest, TheHostsPauseShowsTheClientsPauseWindowAndItsResumeHidesIt) {
  HostSendsAndWaits(Speed(Game::kPausedSpeed));
  EXPECT_TRUE(game->IsPaused());
  EXPECT_TRUE(frontEnd.pauseWindow);
  EXPECT_FLOAT_EQ(zq_gamespeed.GetFloat(), Game::kPausedSpeed);
  HostSendsAndWaits(Speed(2.0f));
  EXPECT_FALSE(game->IsPaused());
  EXPECT_FALSE(frontEnd.pauseWindow);
  EXPECT_FLOAT_EQ(zq_gamespeed.GetFloat(), 2.0f);
  // A speed while running only changes the speed.
  HostSendsAndWaits(Speed(3.0f));
  EXPECT_FALSE(frontEnd.pauseWindow);
  EXPECT_FLOAT_EQ(zq_gamespeed.GetFloat(), 3.0f);
  // A client restarting its match takes no speed.
  game->SetSessionKind(session_kind::kClientRestart);
  // The wait for the marker matters here: it shows the speed event did arrive and was passed over,
  // so the unchanged values are not just a late message.
  HostSendsAndWaits(Speed(Game::kPausedSpeed));
  EXPECT_FALSE(game->IsPaused());
  EXPECT_FLOAT_EQ(zq_gamespeed.GetFloat(), 3.0f);
}

TEST_F(MultiplayerTimingClientTest, AClientFollowsTheHostsTurnAndAsksForTheNextOnlyOnItsOwn) {
  HostSendsAndWaits(Active(2));
  EXPECT_EQ(game->GetTurnPlayer(), 2);
  game->NextActivePlayer();
  EXPECT_EQ(game->GetTurnPlayer(), 2) << "not the local player's turn";
  HostSendsAndWaits(Active(1));
  EXPECT_EQ(game->GetTurnPlayer(), 1);
  EXPECT_EQ(game->GetTurnSeconds(), 30);
  // The local player's turn runs out after 30 s: nobody's until the host answers.
  ASSERT_TRUE(PumpTimed(0.5, [&] { return game->GetTurnPlayer() != 1; }));
  // The client does not choose a successor itself. It gives up the turn, asks the host with event
  // "52", and stays at -1 because this raw host never answers.
  EXPECT_EQ(game->GetTurnPlayer(), -1);
  ASSERT_TRUE(Pump([&] { return rawHost->Has("52"); }));
}

TEST_F(MultiplayerTimingClientTest, ANetworkPausedClientSendsAndWaitsForNothingUntilItResumes) {
  game->PauseNetwork();
  ASSERT_TRUE(Pump([&] { return rawHost->Has("89"); })) << "the pause leaves at once";
  EXPECT_TRUE(game->IsNetworkPaused());
  host.seconds += 300.0;
  // Passes made by hand instead of Pump, since there is no event to wait for: the session gets
  // five chances to time out after 300 s of silence.
  for (int pass = 0; pass < 5; ++pass) {
    game->ReceiveNetwork();
    game->SendNetwork();
  }
  EXPECT_EQ(game->GetSessionKind(), session_kind::kClientMatch) << "no time-out while paused";
  game->ResumeNetwork();
  ASSERT_TRUE(Pump([&] { return rawHost->Has("90"); }));
  EXPECT_EQ(game->GetSessionKind(), session_kind::kClientMatch) << "the pause's silence is no time-out";
}

TEST_F(MultiplayerTimingClientTest, ValuesAClientCannotUseChangeNothing) {
  // The starting values differ from what each bad event would set, so any field that was taken
  // would show. The handlers are called directly, with no network in between, and their effect can
  // be checked at once.
  game->SetTurnPlayer(2);
  game->SetTickCount(50);
  scene->SetTimeOfDay(10, 0, 0);
  zq_gamespeed.SetFloat(1.0f);
  const float inf = std::numeric_limits<float>::infinity();
  struct Row {
    const char* what;
    // A factory and not a finished event, so the table can be copied from a plain initializer list
    // while each row still makes its own event.
    std::function<std::unique_ptr<Net::MPEvent>()> make;
    void (*handler)(Net::MPEvent&);
  };
  const auto time = [](int32_t h, int32_t m, int32_t s) { return [=] { return Time(h, m, s); }; };
  const Row rows[] = {
      {"hour 24", time(24, 0, 0), &timing_events::OnUpdateSceneTime},
      {"hour -1", time(-1, 0, 0), &timing_events::OnUpdateSceneTime},
      {"minute 60", time(12, 60, 0), &timing_events::OnUpdateSceneTime},
      {"second 60", time(12, 0, 60), &timing_events::OnUpdateSceneTime},
      {"player -1", [] { return Active(-1); }, &timing_events::OnSetActivePlayer},
      {"player 4", [] { return Active(4); }, &timing_events::OnSetActivePlayer},
      {"speed 0", [] { return Speed(0.0f); }, &timing_events::OnChangeSpeed},
      {"speed -1", [] { return Speed(-1.0f); }, &timing_events::OnChangeSpeed},
      {"speed infinite", [=] { return Speed(inf); }, &timing_events::OnChangeSpeed},
      {"speed not a number", [] { return Speed(std::numeric_limits<float>::quiet_NaN()); },
       &timing_events::OnChangeSpeed},
      {"tick -5", [] { return Sync(-5); }, &timing_events::OnSync},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::unique_ptr<Net::MPEvent> event = row.make();
    row.handler(*event);
    EXPECT_EQ(scene->GetTimeOfDay(), (SceneTime{10, 0, 0}));
    EXPECT_EQ(game->GetTurnPlayer(), 2);
    EXPECT_FLOAT_EQ(zq_gamespeed.GetFloat(), 1.0f);
    EXPECT_FALSE(game->IsPaused());
    // -1 stands for no host tick taken yet; the refused -5 must not replace it.
    EXPECT_EQ(game->GetSyncTick(), -1);
    EXPECT_EQ(game->GetTickCount(), 50);
  }
  // The same handlers with usable values act (so each row could have failed).
  timing_events::OnUpdateSceneTime(*Time(11, 0, 0));
  timing_events::OnSetActivePlayer(*Active(0));
  timing_events::OnSync(*Sync(80));
  EXPECT_EQ(scene->GetTimeOfDay(), (SceneTime{11, 0, 0}));
  EXPECT_EQ(game->GetTurnPlayer(), 0);
  // From 50 with the host at 80, the client is more than 5 behind and is moved to 80 - 5 = 75.
  EXPECT_EQ(game->GetTickCount(), 75);
}

}  // namespace
}  // namespace multiplayer_timing_test
