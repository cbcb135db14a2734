// The program itself, headless with one tick a frame, plays the extended edition's first mission
// from its campaign entry. Its loss (play/missiond01_lose.play): nobody fights the fires, the
// storage houses set each other alight until the tuning's limit of burning houses is reached,
// and the mission fails with that reason, the fire hints having played once each. Its terminals
// (play/missiond01_terminals.play): the engineers use the three terminals and solve the fourth
// objective. Its fires (play/missiond01_fires.play): the fire engine driven up to the storage
// houses puts them out before they reach the limit and solves the second objective. Its win
// (play/missiond01_win.play): fires, terminals, decontamination and the injured, then the progress
// window's Continue, twice the same way.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/game/missions/mission_play_run.h"

namespace {

const std::string kMissionD01LoseScript = std::string(ZUN_PLAY_DIR) + "/missiond01_lose.play";

TEST(MissionD01PlayProgram, TheFiresLeftAloneSpreadToTheBurningHousesLimitAndFailTheMission) {
  // About three and a half minutes of play.
  const missionplay::Run run = missionplay::RunPlay(kMissionD01LoseScript, 9000);
  EXPECT_EQ(run.code, 0);
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines.back(), "PLAY PASSED");
  const std::vector<std::string> events = missionplay::Events(run);
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events[events.size() - 2], "result 2");
  EXPECT_EQ(events.back(), "fail HINT_M01D_FAIL03");
  for (const char* hint : {"hint HINT_M01D_10", "hint HINT_M01D_11"})
    EXPECT_EQ(std::count(events.begin(), events.end(), hint), 1) << hint;
  // The four objectives are listed once each, and the fires were never all out.
  for (const char* objective : {"objective M01D_OBJECTIVE_01", "objective M01D_OBJECTIVE_02",
                                "objective M01D_OBJECTIVE_03", "objective M01D_OBJECTIVE_04"})
    EXPECT_EQ(std::count(events.begin(), events.end(), objective), 1) << objective;
  EXPECT_EQ(std::count(events.begin(), events.end(), "objective M01D_OBJECTIVE_02 solved"), 0);
}

}  // namespace

namespace {

const std::string kMissionD01TerminalsScript = std::string(ZUN_PLAY_DIR) + "/missiond01_terminals.play";

TEST(MissionD01PlayProgram, TheEngineersUseTheThreeTerminalsAndSolveTheFourthObjective) {
  const missionplay::Run run = missionplay::RunPlay(kMissionD01TerminalsScript, 6000);
  EXPECT_EQ(run.code, 0);
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines.back(), "PLAY PASSED");
  const std::vector<std::string> events = missionplay::Events(run);
  const auto off = std::find(events.begin(), events.end(), "cutscene off");
  const auto solved = std::find(events.begin(), events.end(), "objective M01D_OBJECTIVE_04 solved");
  ASSERT_NE(off, events.end());
  ASSERT_NE(solved, events.end());
  EXPECT_LT(off - events.begin(), solved - events.begin()) << "solved only once the terminals were used";
  EXPECT_EQ(std::count(events.begin(), events.end(), "objective M01D_OBJECTIVE_04 solved"), 1);
  EXPECT_EQ(std::count(events.begin(), events.end(), "message HINT_M01D_OBJ_04"), 1);
}

}  // namespace

namespace {

const std::string kMissionD01FiresScript = std::string(ZUN_PLAY_DIR) + "/missiond01_fires.play";

TEST(MissionD01PlayProgram, TheFireEngineDrivenToTheStorageHousesPutsTheirFiresOutBeforeTheLimit) {
  const missionplay::Run run = missionplay::RunPlay(kMissionD01FiresScript, 6000);
  EXPECT_EQ(run.code, 0);
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines.back(), "PLAY PASSED");
  const std::vector<std::string> events = missionplay::Events(run);
  EXPECT_EQ(std::count(events.begin(), events.end(), "objective M01D_OBJECTIVE_02 solved"), 1);
  EXPECT_EQ(std::count(events.begin(), events.end(), "result 2"), 0);
  // The fires never spread as far as the hint of the fire getting out of control.
  EXPECT_EQ(std::count(events.begin(), events.end(), "hint HINT_M01D_11"), 0);
}

}  // namespace

namespace {

const std::string kMissionD01WinScript = std::string(ZUN_PLAY_DIR) + "/missiond01_win.play";

TEST(MissionD01PlayProgram, APlayerSolvesTheFourObjectivesAndTheProgressWindowWinsTheSameWayTwice) {
  // Some six and a half minutes of play.
  const missionplay::Run first = missionplay::RunPlay(kMissionD01WinScript, 12000);
  EXPECT_EQ(first.code, 0);
  ASSERT_FALSE(first.lines.empty());
  EXPECT_EQ(first.lines.back(), "PLAY PASSED");
  const std::vector<std::string> events = missionplay::Events(first);
  ASSERT_FALSE(events.empty());
  // Each objective is solved once, the win comes after all four and is the last event.
  const auto won = std::find(events.begin(), events.end(), "result 1");
  ASSERT_NE(won, events.end());
  EXPECT_EQ(events.back(), "result 1");
  for (const char* solved : {"objective M01D_OBJECTIVE_01 solved", "objective M01D_OBJECTIVE_02 solved",
                             "objective M01D_OBJECTIVE_03 solved", "objective M01D_OBJECTIVE_04 solved"}) {
    EXPECT_EQ(std::count(events.begin(), events.end(), solved), 1) << solved;
    EXPECT_LT(std::find(events.begin(), events.end(), solved), won) << solved;
  }
  for (const char* message : {"message HINT_M01D_OBJ_01A", "message HINT_M01D_OBJ_02", "message HINT_M01D_OBJ_03A",
                              "message HINT_M01D_OBJ_04"})
    EXPECT_EQ(std::count(events.begin(), events.end(), message), 1) << message;
  // No terminal, laboratory or unit was lost, nobody of the squad got hurt, nobody died.
  for (const char* hint : {"hint HINT_M01D_00", "hint HINT_M01D_03", "hint HINT_M01D_06", "hint HINT_M01D_09",
                           "hint HINT_M01D_17", "hint HINT_M01D_18", "result 2"})
    EXPECT_EQ(std::find(events.begin(), events.end(), hint), events.end()) << hint;
  EXPECT_EQ(std::count_if(events.begin(), events.end(), [](const std::string& e) { return e.rfind("fail ", 0) == 0; }), 0);
  // A second run goes the same way. Its clock is not compared: when the fire engine's cannon
  // puts the last storage house out varies by some tenths of a second from run to run.
  const missionplay::Run second = missionplay::RunPlay(kMissionD01WinScript, 12000);
  EXPECT_EQ(second.code, 0);
  EXPECT_EQ(missionplay::Events(second), events);
  EXPECT_EQ(second.lines.back(), first.lines.back());
}

}  // namespace
