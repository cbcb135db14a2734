// The session's frame update and tick loop over a stepped clock and a recording mission: how
// many ticks run at each speed and frame time, the client's catch-up, pausing, the pending
// mission, the mission result check and autosave.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "baselib/cvar.h"
#include "game/missions/mission.h"
#include "game/session/game.h"
#include "game/session/session_cvars.h"
#include "game/session/session_host.h"
#include "game/session/session_network.h"

namespace {

// The clock stands still until a test adds to seconds, so frame times are exact and repeatable.
// The other overrides only record their arguments, which lets a test check both what the session
// asked for and how often.
class TickSessionHost final : public SessionHost {
 public:
  double GetTimerSeconds() const override { return seconds; }
  void ShowMissionResult(int result) override { results.push_back(result); }
  void LoadCampaignMission(int mission, bool hudFlag) override { loaded.emplace_back(mission, hudFlag); }
  void WriteAutosave(const char* url) override { autosaves.emplace_back(url); }
  void AddPhysicsTime(float value) override { physicsTime += value; }

  double seconds = 10.0;
  std::vector<int> results;
  std::vector<std::pair<int, bool>> loaded;
  std::vector<std::string> autosaves;
  float physicsTime = 0.0f;
};

// Counts its hooks and answers the results the test sets.
class RecordingTickMission final : public EMission {
 public:
  void Tick() override { ++ticks; }
  void UpdateTriggers() override { ++objectTicks; }
  int32_t UpdateObjectives() override {
    ++objectiveUpdates;
    return objectives;
  }
  bool IsInputLocked() const override { return inputLocked; }

  int ticks = 0;
  // Counts UpdateTriggers calls, separately from Tick: a paused session can raise ticks while this
  // stays at zero.
  int objectTicks = 0;
  int objectiveUpdates = 0;
  int32_t objectives = 0;
  bool inputLocked = false;
};

// Counts the message pump's calls.
class CountingNetwork final : public SessionNetwork {
 public:
  void ReceiveMessages() override { ++received; }
  void SendMessages() override { ++sent; }
  void StartMatch() override { ++matches; }
  int received = 0;
  int sent = 0;
  int matches = 0;
};

class SessionTickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The host is installed before the Game is built and taken away only after game.reset() in
    // TearDown, so a live Game is never left without it.
    SetSessionHost(&host);
    zq_gamespeed.SetFloat(1.0f);
    game = std::make_unique<Game>();
    mission = new RecordingTickMission();
    game->SetMission(mission);
  }
  void TearDown() override {
    game.reset();
    // Console variables outlive the fixture, so a speed or autosave setting left behind would leak
    // into the next test.
    zq_gamespeed.SetFloat(1.0f);
    zq_autosave.SetBool(false);
    SetSessionHost(nullptr);
  }
  // A new session and mission, as a new test would have.
  void Restart() {
    // TearDown comes first so that no Game is using the host while it is overwritten. The fresh
    // host starts at 10 seconds with empty records, and SetUp points mission at a new object. The
    // speed is back at 1 afterwards, so callers set their own speed after this call.
    TearDown();
    host = TickSessionHost();
    SetUp();
  }
  // The first frame takes the clock's readings; the accumulator starts empty.
  void StartFrames() {
    game->SetTickTime(0.0f);
    game->Update(true);
    ASSERT_EQ(game->GetTickCount(), 0);
  }
  // Runs frames of the given lengths; answers the ticks they ran.
  int RunFrames(const std::vector<double>& frames) {
    const int32_t before = game->GetTickCount();
    for (double frame : frames) {
      // The clock moves before Update, so each Update sees exactly one frame length.
      host.seconds += frame;
      game->Update(true);
    }
    return game->GetTickCount() - before;
  }

  TickSessionHost host;
  std::unique_ptr<Game> game;
  RecordingTickMission* mission = nullptr;
};

struct TickRow {
  const char* what;
  float speed;
  double frame;
  int frames;
  // Expected ticks are real time divided by the tick interval: 60 frames of 1/60 s at speed 2 make
  // 1 s, and 1 / 0.025 is 40. Long frames count for less: a 0.2 s frame adds only 0.05 s, which at
  // speed 3 (interval 1/60 s) is 3 ticks, so five frames give 15 and not 60.
  int ticks;
};

TEST_F(SessionTickTest, TicksRunByRealTimeAtTheGameSpeed) {
  const TickRow rows[] = {
      {"speed 1: one tick per 1/20 s", 1.0f, 0.05, 20, 20},
      {"speed 3: one tick per 1/60 s", 3.0f, 1.0 / 60.0, 60, 60},
      {"speed 2 at 1/60 s frames", 2.0f, 1.0 / 60.0, 60, 40},
      {"speed 1000: one tick per 0.005 s", 1000.0f, 0.005, 100, 100},
      {"a 0.2 s frame lets one tick length in", 1.0f, 0.2, 1, 1},
      {"five 0.2 s frames at speed 3", 3.0f, 0.2, 5, 15},
      {"slow frames at speed 1", 1.0f, 0.01, 10, 2},
  };
  for (const TickRow& row : rows) {
    Restart();
    ASSERT_TRUE(zq_gamespeed.SetFloat(row.speed));
    StartFrames();
    const int ran = RunFrames(std::vector<double>(static_cast<size_t>(row.frames), row.frame));
    // One tick of slack, because lengths such as 1/60 s are not exact in binary and a tick may
    // fall just past the last frame. The checks below use the ticks that really ran, so they need
    // no such slack.
    EXPECT_NEAR(ran, row.ticks, 1) << row.what;
    EXPECT_NEAR(host.physicsTime, 0.05f * static_cast<float>(ran), 1e-3f) << row.what << ": h per tick";
    EXPECT_NEAR(game->GetClock().gameTime, 0.05f * static_cast<float>(ran), 1e-3f) << row.what;
    // The step that every rate per second is multiplied by (walks, timers, water on a fire) is
    // the same h: at triple speed a fire is fought as hard per game second as at normal speed.
    EXPECT_FLOAT_EQ(game->GetTickLength(), 0.05f) << row.what;
    // Speed shortens only the real time between ticks, down to a floor: at 1000 the quotient would
    // be 0.00005 s, so kMinTickInterval applies.
    EXPECT_NEAR(game->GetTickInterval(), std::max(0.05f / row.speed, Game::kMinTickInterval), 1e-6f) << row.what;
  }
}

TEST_F(SessionTickTest, AClientAheadOfTheHostSlowsDownThenWaits) {
  struct Row {
    int ahead;
    float factor;
  };
  game->SetSessionKind(6);
  // The rows fit a loss of 0.05 per tick beyond a lead of 5, with a floor of 0.25: 12 ahead gives
  // 1 - 7 * 0.05 = 0.65, while 25 ahead would give 0 and is held at 0.25. The interval grows to
  // match, up to 0.2 s.
  for (const Row& row : {Row{0, 1.0f}, Row{5, 1.0f}, Row{12, 0.65f}, Row{19, 0.3f}, Row{25, 0.25f}}) {
    game->SetSyncTick(100);
    game->SetTickCount(100 + row.ahead);
    EXPECT_NEAR(game->GetClientSpeedFactor(), row.factor, 1e-5f) << row.ahead;
    EXPECT_NEAR(game->GetTickInterval(), 0.05f / row.factor, 1e-5f) << row.ahead;
  }
  // Twenty ahead: no tick runs, however much time is banked.
  game->SetSyncTick(100);
  game->SetTickCount(120);
  // Half a second covers several ticks even at the slowest interval of 0.2 s, so a result of zero
  // comes from the lead and not from a lack of time.
  game->SetTickTime(0.5f);
  CountingNetwork network;
  SetSessionNetwork(&network);
  EXPECT_EQ(game->RunTicks(), 0);
  EXPECT_EQ(game->GetTickCount(), 120);
  EXPECT_EQ(mission->ticks, 0);
  EXPECT_EQ(network.received, 1) << "a waiting client still receives";
  EXPECT_EQ(network.sent, 1) << "and sends";
  // The host caught up: it runs again, receiving and sending round every tick.
  game->SetSyncTick(119);
  // No time is added here: these ticks use what the waiting call left banked.
  const int ran = game->RunTicks();
  EXPECT_GT(ran, 0);
  EXPECT_GE(network.received, 1 + ran);
  EXPECT_GE(network.sent, 1 + ran);
  // The network is a local of this test and TearDown does not unset it, so it must be detached
  // before it goes out of scope.
  SetSessionNetwork(nullptr);
}

TEST_F(SessionTickTest, PausedRunsNoTicksButMayTickTheMissionOncePerFrame) {
  StartFrames();
  game->Pause(false, false);
  EXPECT_EQ(RunFrames({0.05, 0.05, 0.05}), 0);
  EXPECT_EQ(mission->ticks, 0);
  game->SetTickMissionWhilePaused(true);
  EXPECT_EQ(RunFrames({0.05, 0.05, 0.05}), 0);
  // One mission tick for each of the three frames, although the session's own tick count did not
  // move.
  EXPECT_EQ(mission->ticks, 3);
  EXPECT_EQ(mission->objectTicks, 0);
}

TEST_F(SessionTickTest, KindsThatDoNotSimulateRunNoTicks) {
  for (int kind : {1, 2, 4, 5, 7, 8}) {
    game->SetSessionKind(kind);
    // Refilled for every kind: a full second is banked, so only the kind can keep ticks from
    // running.
    game->SetTickTime(1.0f);
    EXPECT_EQ(game->RunTicks(), 0) << kind;
  }
  game->SetSessionKind(0);
  // Kind 0 is not among the kinds above, which leaves the missing mission as the reason for zero
  // ticks.
  game->SetMission(nullptr);
  game->SetTickTime(1.0f);
  EXPECT_EQ(game->RunTicks(), 0) << "no mission";
}

TEST_F(SessionTickTest, APendingMissionEndsTheFrameFirst) {
  StartFrames();
  game->SetPendingMission(4, 1);
  EXPECT_EQ(RunFrames({0.05}), 0);
  EXPECT_EQ(host.loaded, (std::vector<std::pair<int, bool>>{{4, true}}));
  EXPECT_EQ(game->GetPendingMission(), 0);
  EXPECT_EQ(mission->ticks, 0);
  EXPECT_EQ(game->GetFrameCount(), 1) << "only the first frame counted";
}

TEST_F(SessionTickTest, AWinOrLossShowsItsScreenAndPauses) {
  for (int result : {1, 2}) {
    Restart();
    StartFrames();
    mission->objectives = result;
    EXPECT_EQ(RunFrames({0.05}), 1);
    EXPECT_EQ(host.results, (std::vector<int>{result}));
    EXPECT_TRUE(game->IsPaused());
    EXPECT_TRUE(game->IsInputBlocked());
    EXPECT_EQ(game->GetLastMissionResult(), result);
    // Known results are not shown again.
    game->Resume();
    // The mission still reports the same result on these frames; it equals the last one recorded,
    // so no second screen appears.
    RunFrames({0.05, 0.05});
    EXPECT_EQ(host.results.size(), 1u);
  }
  // A result member of 1 wins without the objectives.
  Restart();
  StartFrames();
  mission->SetSucceeded();
  RunFrames({0.05});
  EXPECT_EQ(host.results, (std::vector<int>{1}));
  EXPECT_EQ(mission->objectTicks, 0) << "no trigger report with a result member set";
}

TEST_F(SessionTickTest, AnInputLockedWinSchedulesTheFirstMission) {
  StartFrames();
  mission->inputLocked = true;
  mission->objectives = 1;
  RunFrames({0.05});
  EXPECT_TRUE(host.results.empty());
  EXPECT_FALSE(game->IsPaused());
  EXPECT_EQ(game->GetPendingMission(), 1);
  // The scheduled mission is loaded at the start of this frame, before any tick, which is why the
  // objectives count stays at 1.
  RunFrames({0.05});
  EXPECT_EQ(host.loaded, (std::vector<std::pair<int, bool>>{{1, true}}));
  EXPECT_EQ(mission->objectiveUpdates, 1) << "the objectives are asked once per tick";
}

TEST_F(SessionTickTest, AutosaveWaitsUntilInputIsUnblocked) {
  zq_autosave.SetBool(true);
  StartFrames();
  game->SetAutosaveCountdown(-1.0f);
  game->SetInputBlocked(true);
  RunFrames({0.05, 0.05});
  EXPECT_TRUE(host.autosaves.empty());
  game->SetInputBlocked(false);
  // Set again so that the save does not depend on what the blocked frames did to the countdown.
  game->SetAutosaveCountdown(-1.0f);
  RunFrames({0.05});
  EXPECT_EQ(host.autosaves, (std::vector<std::string>{"save:autosave.ksv"}));
  // The full value shows that the reset follows the tick's subtraction; the other order would
  // leave it 0.05 short.
  EXPECT_FLOAT_EQ(game->GetAutosaveCountdown(), zq_autosave_time.GetFloat()) << "reset after the frame's tick";
  RunFrames({0.05});
  EXPECT_EQ(host.autosaves.size(), 1u);
  EXPECT_NEAR(game->GetAutosaveCountdown(), zq_autosave_time.GetFloat() - 0.05f, 1e-4f) << "counted down by h";
}

TEST_F(SessionTickTest, PauseRemembersTheFirstSpeedAndResumeRestoresAtLeastOne) {
  struct Row {
    float speed;
    int pauses;
    float resumed;
  };
  // Speed 0.5 comes back as 1.0, the lower limit on resuming. With two pauses at 2.0, the second
  // must not store kPausedSpeed over the remembered 2.0.
  for (const Row& row : {Row{3.0f, 1, 3.0f}, Row{0.5f, 1, 1.0f}, Row{2.0f, 2, 2.0f}, Row{1.0f, 3, 1.0f}}) {
    ASSERT_TRUE(zq_gamespeed.SetFloat(row.speed));
    for (int i = 0; i < row.pauses; ++i) game->Pause(true, false);
    EXPECT_TRUE(game->IsPaused());
    EXPECT_FLOAT_EQ(zq_gamespeed.GetFloat(), Game::kPausedSpeed);
    game->Resume();
    EXPECT_FALSE(game->IsPaused());
    EXPECT_FALSE(game->IsInputBlocked());
    EXPECT_FLOAT_EQ(zq_gamespeed.GetFloat(), row.resumed) << row.speed;
  }
  // The free camera while paused: the pause window on the easy setting.
  zq_difficulty.SetInt(0);
  game->Pause(true, false);
  EXPECT_TRUE(game->IsPauseCameraFree());
  game->Resume();
  EXPECT_FALSE(game->IsPauseCameraFree());
  // Still on the easy setting, so it is the first argument that decides here.
  game->Pause(false, false);
  EXPECT_FALSE(game->IsPauseCameraFree());
  game->Resume();
  // TearDown does not restore the difficulty, so the test does it itself.
  zq_difficulty.SetInt(1);
}

}  // namespace
