// The multiplayer player record and the performance monitor over a stepped session timer and a
// fake freeplay controller: the record's resets, stars kept in range, the aim's freshness, the
// star count a credit gains and the game told of it, the console dump of the active records; the
// smoothing weight, the monitor's warm-up, its three figures, the warning it chooses and shows
// once per match through the chat with the shipped texts, and the tick loop's reports.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "baselib/command.h"
#include "baselib/console.h"
#include "baselib/cvar.h"
#include "baselib/devices.h"
#include "baselib/filesystem.h"
#include "baselib/stringtable.h"
#include "engine/timer.h"
#include "game/missions/mission.h"
#include "game/scene/scene_seams.h"
#include "game/scene/session_kind.h"
#include "game/session/game.h"
#include "game/session/mp_performance_monitor.h"
#include "game/session/mp_player_info.h"
#include "game/session/session_cvars.h"
#include "game/session/session_host.h"
#include "game/session/session_network.h"
#include "game/session/unit_catalogue.h"
#include "tests/support/recording_console.h"
#include "tests/support/temp_tree.h"

namespace mp_player_test {

// The session timer the test steps, and the chat and ticker lines the session shows.
class PlayerTestHost final : public SessionHost {
 public:
  double GetTimerSeconds() const override { return seconds; }
  void ShowChatLine(const BLWString& sender, const BLWString& text) override {
    chat.push_back({sender.ToNarrow().GetText(), text.ToNarrow().GetText()});
  }
  void ShowTickerMessage(const BLWString& text) override { tickers.emplace_back(text.ToNarrow().GetText()); }
  double seconds = 100.0;
  std::vector<std::pair<std::string, std::string>> chat;
  std::vector<std::string> tickers;
};

// The freeplay controller's scoring as the records see it: `points` for ECS_EXTINGUISH (others
// `otherPoints`), star n after a score above (n + 1) x 1000.
class PlayerScoreTables final : public UnitCatalogueFreeplay {
 public:
  int32_t GetStartKind() const override { return 3; }
  int32_t GetBaseVehicleCount(const BLWString& prototype) const override {
    (void)prototype;
    return -1;
  }
  double GetDeedPoints(int32_t kind) const override {
    return kind == SceneGameSession::ECS_EXTINGUISH ? points : otherPoints;
  }
  double GetStarThreshold(int32_t stars) const override { return (stars + 1) * 1000.0; }
  double points = 10.0;
  double otherPoints = 0.0;
};

// Counts nothing: a mission for the tick loop to run.
class IdleMission final : public EMission {};

class MPPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousConsole = BLGetConsole();
    BLSetConsole(&console);
    SetSessionHost(&host);
    zq_gamespeed.SetFloat(1.0f);
    game = std::make_unique<Game>();
  }
  void TearDown() override {
    SetUnitCatalogueFreeplay(nullptr);
    game.reset();
    SetSessionNetwork(nullptr);
    SetSessionHost(nullptr);
    BLSetConsole(previousConsole);
  }

  testsupport::RecordingConsole console;
  BLConsole* previousConsole = nullptr;
  PlayerTestHost host;
  std::unique_ptr<Game> game;
};

// ---------------------------------------------------------------------------------------------
// The record

TEST_F(MPPlayerTest, AFreshRecordIsEmptyAndResetAndLeavingClearEverything) {
  MPPlayerInfo record;
  EXPECT_FALSE(record.IsActive());
  EXPECT_FALSE(record.HasName());
  EXPECT_EQ(record.GetAimPosition().w, 1.0f) << "the aim's fourth component starts at 1";
  EXPECT_EQ(record.GetStars(), 0);

  // A record in use with everything set.
  PlayerScoreTables tables;
  SetUnitCatalogueFreeplay(&tables);
  auto fill = [&] {
    record.SetActive(true);
    record.SetName(BLWString(u"Ann"));
    record.SetPing(120.0f);
    record.SetLastReceiveTime(50.0);
    record.SetNetworkPaused(true);
    record.SetMapLoaded(true);
    record.SetAim(eng::Vec4{1.0f, 2.0f, 3.0f, 1.0f});
    record.AddScore(SceneGameSession::ECS_EXTINGUISH);
    record.SetStars(4);
  };
  auto cleared = [&](const char* what) {
    SCOPED_TRACE(what);
    EXPECT_FALSE(record.IsActive());
    EXPECT_FALSE(record.HasName());
    EXPECT_EQ(record.GetPing(), 0.0f);
    EXPECT_EQ(record.GetLastReceiveTime(), 0.0);
    EXPECT_FALSE(record.IsNetworkPaused());
    EXPECT_FALSE(record.IsMapLoaded());
    EXPECT_EQ(record.GetAimTime(), 0.0);
    EXPECT_EQ(record.GetScore(), 0.0);
    EXPECT_EQ(record.GetStars(), 0);
    EXPECT_EQ(record.GetCounter(SceneGameSession::ECS_EXTINGUISH), 0);
  };
  fill();
  record.Reset();
  cleared("Reset");
  fill();
  record.SetActive(false);
  cleared("SetActive(false)");

  // ClearScore keeps the player and clears the result only.
  fill();
  record.ClearScore();
  EXPECT_TRUE(record.IsActive());
  EXPECT_EQ(std::u16string(record.GetName().GetText()), u"Ann");
  EXPECT_EQ(record.GetPing(), 120.0f);
  EXPECT_EQ(record.GetScore(), 0.0);
  EXPECT_EQ(record.GetStars(), 0);
  EXPECT_EQ(record.GetCounter(SceneGameSession::ECS_EXTINGUISH), 0);
  // Joining keeps what the record already had.
  record.SetActive(true);
  EXPECT_EQ(record.GetPing(), 120.0f);
}

TEST_F(MPPlayerTest, StarsFromTheHostStayBetweenNoneAndTwentyOne) {
  struct Row {
    int32_t given;
    int32_t kept;
  };
  MPPlayerInfo record;
  for (const Row& row : {Row{0, 0}, Row{7, 7}, Row{21, 21}, Row{22, 21}, Row{INT_MAX, 21}, Row{-1, 0},
                         Row{INT_MIN, 0}}) {
    record.SetStars(row.given);
    EXPECT_EQ(record.GetStars(), row.kept) << row.given;
  }
  // A star added by hand is told like a gained one, and the count stays in range.
  record.SetStars(21);
  record.AddStar();
  EXPECT_EQ(record.GetStars(), 21);
  EXPECT_EQ(record.GetCounter(-1), 0);
  EXPECT_EQ(record.GetCounter(MPPlayerInfo::kCounterCount), 0);
  EXPECT_STREQ(MPPlayerInfo::GetScoreKindName(SceneGameSession::ECS_AGILITY), "ECS_AGILITY");
  EXPECT_STREQ(MPPlayerInfo::GetScoreKindName(SceneGameSession::ECS_LF), "ECS_LF");
  EXPECT_STREQ(MPPlayerInfo::GetScoreKindName(SceneGameSession::ECS_CIVIL_DESTROYED), "ECS_CIVIL_DESTROYED");
  EXPECT_STREQ(MPPlayerInfo::GetScoreKindName(21), "");
}

TEST_F(MPPlayerTest, AnAimIsRecentForLessThanASecondOfTheGameClock) {
  MPPlayerInfo record;
  host.seconds = 100.0;
  record.SetAim(eng::Vec4{5.0f, 6.0f, 7.0f, 1.0f});
  EXPECT_EQ(record.GetAimTime(), 100.0);
  EXPECT_EQ(record.GetAimPosition().y, 6.0f);
  struct Row {
    double later;
    bool recent;
  };
  for (const Row& row : {Row{0.0, true}, Row{0.5, true}, Row{0.999, true}, Row{1.0, false}, Row{5.0, false}}) {
    host.seconds = 100.0 + row.later;
    EXPECT_EQ(record.HasRecentAim(), row.recent) << row.later;
  }
  // The game's report of a player's aim lands in that player's record.
  host.seconds = 200.0;
  ASSERT_TRUE(game->SetPlayerCommandPosition(2, eng::Vec4{8.0f, 9.0f, 10.0f, 1.0f}));
  EXPECT_TRUE(game->GetPlayer(2)->HasRecentAim());
  EXPECT_EQ(game->GetPlayer(2)->GetAimPosition().x, 8.0f);
  host.seconds = 201.0;
  EXPECT_FALSE(game->IsPlayerCommandPositionFresh(2));
}

TEST_F(MPPlayerTest, ACreditGainsAtMostOneStarAndEveryStarIsToldToTheGame) {
  MPPlayerInfo& record = *game->GetPlayer(0);
  record.SetActive(true);
  record.SetName(BLWString(u"Ann"));
  // Without a freeplay controller nothing counts.
  record.AddScore(SceneGameSession::ECS_EXTINGUISH);
  EXPECT_EQ(record.GetCounter(SceneGameSession::ECS_EXTINGUISH), 0);
  EXPECT_EQ(record.GetScore(), 0.0);

  PlayerScoreTables tables;
  SetUnitCatalogueFreeplay(&tables);
  // The game tells each star on the ticker (one line per active player).
  for (int i = 0; i < 100; ++i) record.AddScore(SceneGameSession::ECS_EXTINGUISH);
  EXPECT_DOUBLE_EQ(record.GetScore(), 1000.0);
  EXPECT_EQ(record.GetStars(), 0) << "the star needs more than its threshold";
  EXPECT_TRUE(host.tickers.empty());
  record.AddScore(SceneGameSession::ECS_EXTINGUISH);
  EXPECT_EQ(record.GetStars(), 1);
  EXPECT_EQ(host.tickers.size(), 1u);
  // One credit past two thresholds: one star; the next credit the second.
  tables.otherPoints = 2000.0;
  record.AddScore(SceneGameSession::ECS_TREAT);
  EXPECT_DOUBLE_EQ(record.GetScore(), 3010.0);
  EXPECT_EQ(record.GetStars(), 2);
  tables.otherPoints = 0.0;
  record.AddScore(SceneGameSession::ECS_AGILITY);
  EXPECT_EQ(record.GetStars(), 3);
  EXPECT_EQ(host.tickers.size(), 3u) << "every star told";
  // At 21 stars deeds still count and score.
  record.SetStars(21);
  tables.points = 1.0e6;
  record.AddScore(SceneGameSession::ECS_EXTINGUISH);
  EXPECT_EQ(record.GetStars(), 21);
  EXPECT_EQ(record.GetCounter(SceneGameSession::ECS_EXTINGUISH), 102);
  EXPECT_GT(record.GetScore(), 1.0e6);
  EXPECT_EQ(host.tickers.size(), 3u);
  // A kind outside 0 to 20 changes nothing at all.
  const double score = record.GetScore();
  for (int kind : {-1, MPPlayerInfo::kCounterCount, 5000}) record.AddScore(kind);
  EXPECT_EQ(record.GetScore(), score);
  // AddStar is told too.
  record.SetStars(5);
  record.AddStar();
  EXPECT_EQ(record.GetStars(), 6);
  EXPECT_EQ(host.tickers.size(), 4u);
}

TEST_F(MPPlayerTest, ShowScoresDumpsEveryActiveRecordInIndexOrder) {
  PlayerScoreTables tables;
  tables.otherPoints = 1234.0;
  SetUnitCatalogueFreeplay(&tables);
  game->GetPlayer(2)->SetActive(true);
  game->SetPlayerName(2, BLWString(u"Ben"));
  game->GetPlayer(0)->SetActive(true);
  game->SetPlayerName(0, BLWString(u"Ann"));
  game->GetPlayer(0)->AddScore(SceneGameSession::ECS_TREAT);
  game->GetPlayer(0)->AddScore(SceneGameSession::ECS_TREAT);
  game->GetPlayer(2)->AddScore(SceneGameSession::ECS_CIVIL_DESTROYED);
  game->SetPlayerName(1, BLWString(u"Cid"));  // named but not active: left out
  console.Clear();
  ASSERT_TRUE(BLCommandRegistry::GetInstance()->Execute("zq_showscores"));
  const std::vector<std::string> lines = console.Lines();
  ASSERT_EQ(lines.size(), 46u) << "two blocks of 23 lines";
  for (size_t block = 0; block < 2; ++block) {
    const size_t first = block * 23;
    EXPECT_NE(lines[first].find(block == 0 ? "Player: Ann" : "Player: Ben"), std::string::npos) << lines[first];
    EXPECT_NE(lines[first + 1].find(block == 0 ? "Score: 2468 Stars: 2" : "Score: 1234 Stars: 1"), std::string::npos)
        << lines[first + 1];
    for (int kind = 0; kind < MPPlayerInfo::kCounterCount; ++kind) {
      const int count = block == 0 ? (kind == SceneGameSession::ECS_TREAT ? 2 : 0)
                                   : (kind == SceneGameSession::ECS_CIVIL_DESTROYED ? 1 : 0);
      EXPECT_EQ(lines[first + 2 + static_cast<size_t>(kind)],
                std::string(MPPlayerInfo::GetScoreKindName(kind)) + " " + std::to_string(count));
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The performance monitor

TEST(MPSmoothing, AFigureMovesByTheRateOfTheWayPerSixtiethOfASecond) {
  struct Row {
    double rate, dt, weight;
  };
  const Row rows[] = {{0.01, 1.0 / 60.0, 0.01},
                      {0.01, 1.0 / 30.0, 1.0 - 0.99 * 0.99},
                      {0.005, 0.2, 1.0 - std::pow(0.995, 12.0)},
                      {0.01, 0.0, 0.0},
                      {0.01, -1.0, 0.0},
                      {0.0, 0.1, 0.0},
                      {-0.5, 0.1, 0.0},
                      {1.0, 0.001, 1.0},
                      {2.0, 0.1, 1.0}};
  for (const Row& row : rows)
    EXPECT_NEAR(eng::SmoothingWeight(row.rate, row.dt), row.weight, 1e-12) << row.rate << " " << row.dt;
  // Two half frames move a figure as far as one whole frame.
  const double half = eng::SmoothingWeight(0.01, 0.01);
  EXPECT_NEAR(1.0 - (1.0 - half) * (1.0 - half), eng::SmoothingWeight(0.01, 0.02), 1e-12);
}

TEST(MPSmoothing, WarningsChosenLaterRulesOverridingEarlierOnes) {
  struct Row {
    float frameRate, ping, serverTicks;
    bool host;
    const char* warning;
  };
  const Row rows[] = {
      {50.0f, 0.0f, 100.0f, false, nullptr},
      {50.0f, 600.0f, 90.0f, true, nullptr},
      {50.0f, 601.0f, 100.0f, false, "ID_MULTIPLAYER_PING"},
      {50.0f, 601.0f, 89.9f, false, "ID_MULTIPLAYER_SERVERFPS_CLIENT"},
      {14.9f, 601.0f, 89.9f, true, "ID_MULTIPLAYER_SERVERFPS_SERVER"},
      {15.0f, 0.0f, 100.0f, true, nullptr},
      {19.9f, 0.0f, 100.0f, true, nullptr},
      {19.9f, 601.0f, 89.9f, false, "ID_MULTIPLAYER_CLIENTFPS"},
      {20.0f, 0.0f, 100.0f, false, nullptr},
  };
  for (const Row& row : rows) {
    const char* chosen = MPPerformanceMonitor::ChooseWarning(row.frameRate, row.ping, row.serverTicks, row.host, 20.0f);
    EXPECT_STREQ(chosen != nullptr ? chosen : "none", row.warning != nullptr ? row.warning : "none")
        << row.frameRate << " " << row.ping << " " << row.serverTicks << " " << row.host;
  }
}

class MPMonitorTest : public MPPlayerTest {
 protected:
  void SetUp() override {
    MPPlayerTest::SetUp();
    local = std::make_unique<FSDeviceLocal>();
    base = std::make_unique<FSDeviceBase>();
    ASSERT_TRUE(BLFileSystem::Mount(u"base:", testsupport::U16(ZUN_SOURCE_MEDIA).c_str()));
    ASSERT_TRUE(BLStringTable::CreateInstance()->AddFile("base:Tables/Strings/gui.xml"));
    monitor = MPPerformanceMonitor::Create();
  }
  void TearDown() override {
    MPPerformanceMonitor::Destroy();
    BLStringTable::DestroyInstance();
    base.reset();
    local.reset();
    MPPlayerTest::TearDown();
  }
  // Frames of `frame` seconds for `seconds` of the game clock.
  void Frames(double seconds, double frame = 1.0 / 60.0) {
    const long count = std::lround(seconds / frame);
    for (long i = 0; i < count; ++i) {
      host.seconds += frame;
      monitor->Update();
    }
  }
  // A match of the kind begins and warms up.
  void BeginMatch(int kind) {
    game->SetSessionKind(kind);
    monitor->Update();
    ASSERT_TRUE(monitor->IsMatch());
    Frames(MPPerformanceMonitor::kWarmUpSeconds - 1.0);
    ASSERT_FALSE(monitor->IsWarmedUp());
    Frames(1.5);
    ASSERT_TRUE(monitor->IsWarmedUp());
  }
  static std::string Text(const char* id) { return BLStringTable::GetInstance()->Lookup(id).ToNarrow().GetText(); }
  // The chat line of a warning: an empty sender and the shipped text, and the console's line.
  void ExpectWarned(const char* id) {
    ASSERT_EQ(host.chat.size(), 1u);
    EXPECT_EQ(host.chat[0].first, "");
    EXPECT_NE(Text(id), id) << "the shipped tables have the text";
    EXPECT_EQ(host.chat[0].second, Text(id));
    EXPECT_TRUE(console.Printed("!performance warning: " + Text(id)));
    EXPECT_TRUE(monitor->HasWarned());
  }

  std::unique_ptr<FSDeviceLocal> local;
  std::unique_ptr<FSDeviceBase> base;
  MPPerformanceMonitor* monitor = nullptr;
};

TEST_F(MPMonitorTest, StallsLowerTheServerTickFigureOnlyNineInARowAndWarnOncePerMatch) {
  BeginMatch(session_kind::kClientMatch);
  // Ten and more stalls in a row: only the first nine count.
  for (int i = 0; i < 12; ++i) monitor->OnTickStalled();
  EXPECT_EQ(monitor->GetStallCount(), 12);
  EXPECT_NEAR(monitor->GetServerTicks(), 100.0 * std::pow(0.99, 9), 1e-3);
  EXPECT_NEAR(monitor->GetServerTicks(), 91.35f, 0.01f);
  Frames(1.0);
  EXPECT_TRUE(host.chat.empty()) << "above 90: no warning";
  // One tick runs between two such runs: about 83.5, and the warning comes.
  monitor->OnTickRun();
  EXPECT_EQ(monitor->GetStallCount(), 0);
  for (int i = 0; i < 10; ++i) monitor->OnTickStalled();
  EXPECT_NEAR(monitor->GetServerTicks(), 83.5f, 0.05f);
  monitor->Update();
  ExpectWarned("ID_MULTIPLAYER_SERVERFPS_CLIENT");
  // Later drops in the same match warn no more.
  for (int run = 0; run < 5; ++run) {
    monitor->OnTickRun();
    for (int i = 0; i < 9; ++i) monitor->OnTickStalled();
  }
  Frames(2.0);
  EXPECT_EQ(host.chat.size(), 1u);

  // The match ends and another begins: everything starts afresh and may warn again.
  game->SetSessionKind(session_kind::kClientLobby);
  monitor->Update();
  EXPECT_FALSE(monitor->IsMatch());
  EXPECT_FALSE(monitor->HasWarned());
  EXPECT_EQ(monitor->GetServerTicks(), 100.0f);
  EXPECT_EQ(monitor->GetFrameRate(), 50.0f);
  host.chat.clear();
  console.Clear();
  BeginMatch(session_kind::kClientMatch);
  EXPECT_EQ(monitor->GetServerTicks(), 100.0f);
  for (int run = 0; run < 2; ++run) {
    for (int i = 0; i < 9; ++i) monitor->OnTickStalled();
    monitor->OnTickRun();
  }
  Frames(0.1);
  ExpectWarned("ID_MULTIPLAYER_SERVERFPS_CLIENT");
}

TEST_F(MPMonitorTest, StallsDuringTheWarmUpWarnOnlyOnceItHasPassed) {
  game->SetSessionKind(session_kind::kClientMatch);
  monitor->Update();
  for (int run = 0; run < 3; ++run) {
    for (int i = 0; i < 9; ++i) monitor->OnTickStalled();
    monitor->OnTickRun();
  }
  Frames(MPPerformanceMonitor::kWarmUpSeconds - 0.5);
  EXPECT_TRUE(host.chat.empty());
  Frames(1.0);
  ExpectWarned("ID_MULTIPLAYER_SERVERFPS_CLIENT");
  // Outside a match the monitor watches nothing.
  MPPerformanceMonitor::Destroy();
  monitor = MPPerformanceMonitor::Create();
  game->SetSessionKind(session_kind::kSinglePlayer);
  host.chat.clear();
  for (int i = 0; i < 50; ++i) monitor->OnTickStalled();
  Frames(60.0, 0.2);
  EXPECT_FALSE(monitor->IsMatch());
  EXPECT_TRUE(host.chat.empty());
}

TEST_F(MPMonitorTest, ASlowConnectionHeldWarnsOfThePingOnceTheFigureHasRisen) {
  BeginMatch(session_kind::kClientMatch);
  ASSERT_TRUE(game->SetLocalPlayer(1));
  ASSERT_TRUE(game->SetPlayerPing(700.0f, 1));
  // The figure follows the ping by a share of the way per frame: not at once.
  Frames(1.0);
  EXPECT_GT(monitor->GetPing(), 100.0f);
  EXPECT_LT(monitor->GetPing(), 600.0f);
  EXPECT_TRUE(host.chat.empty());
  EXPECT_GT(monitor->GetFrameRate(), 50.0f) << "the frame-rate figure follows 60 frames a second";
  Frames(59.0);
  ExpectWarned("ID_MULTIPLAYER_PING");
  EXPECT_NEAR(monitor->GetFrameRate(), 60.0f, 0.5f);
  // A ping above 1000 counts as 1000: a second of frames moves the figure 1 - 0.995^60 of the
  // way to 1000.
  game->SetSessionKind(session_kind::kClientLobby);
  monitor->Update();
  ASSERT_TRUE(game->SetPlayerPing(50000.0f, 1));
  BeginMatch(session_kind::kClientMatch);
  const double before = monitor->GetPing();
  EXPECT_LT(before, 600.0);
  Frames(1.0);
  EXPECT_NEAR(monitor->GetPing(), 1000.0 - (1000.0 - before) * std::pow(0.995, 60.0), 1.0);
}

TEST_F(MPMonitorTest, SlowFramesWarnTheHostAndTheClientEachWithItsOwnText) {
  struct Row {
    int kind;
    double frame;
    const char* warning;
  };
  const Row rows[] = {{session_kind::kHostMatch, 0.1, "ID_MULTIPLAYER_SERVERFPS_SERVER"},
                      {session_kind::kHostMatch, 1.0 / 16.0, nullptr},
                      {session_kind::kClientMatch, 1.0 / 16.0, "ID_MULTIPLAYER_CLIENTFPS"},
                      {session_kind::kClientMatch, 1.0 / 30.0, nullptr}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.frame);
    SCOPED_TRACE(row.kind);
    game->SetSessionKind(session_kind::kSinglePlayer);
    monitor->Update();
    host.chat.clear();
    console.Clear();
    BeginMatch(row.kind);
    Frames(60.0, row.frame);
    if (row.warning != nullptr) {
      ExpectWarned(row.warning);
    } else {
      EXPECT_TRUE(host.chat.empty());
      EXPECT_NEAR(monitor->GetFrameRate(), 1.0 / row.frame, 0.5);
    }
  }
}

TEST_F(MPMonitorTest, TheTickLoopReportsEveryTickRunOrStalled) {
  IdleMission* mission = new IdleMission();
  game->SetMission(mission);
  SessionNetwork network;
  SetSessionNetwork(&network);
  game->SetSessionKind(session_kind::kClientMatch);
  // One tick short of waiting: that tick runs, then every further one waits for the host.
  game->SetSyncTick(100);
  game->SetTickCount(119);
  const float interval = game->GetTickInterval();
  game->SetTickTime(interval * 4.5f);
  EXPECT_EQ(game->RunTicks(), 1);
  EXPECT_EQ(monitor->GetStallCount(), 3);
  EXPECT_NEAR(monitor->GetServerTicks(), 100.0f * 0.99f * 0.99f * 0.99f, 1e-3f);
  // The host confirms: the ticks run and the stalls end.
  game->SetSyncTick(118);
  game->SetTickTime(game->GetTickInterval() * 1.5f);
  EXPECT_EQ(game->RunTicks(), 1);
  EXPECT_EQ(monitor->GetStallCount(), 0);
}

}  // namespace mp_player_test
