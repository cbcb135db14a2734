// The program itself, headless with one tick a frame, plays the extended edition's first mission
// from its campaign entry. Its loss (play/missiond01_lose.play): nobody fights the fires, the
// storage houses set each other alight until the tuning's limit of burning houses is reached,
// and the mission fails with that reason, the fire hints having played once each. Its terminals
// (play/missiond01_terminals.play): the engineers use the three terminals and solve the fourth
// objective. Its fires (play/missiond01_fires.play): the fire engine driven up to the storage
// houses puts them out before they reach the limit and solves the second objective.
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
