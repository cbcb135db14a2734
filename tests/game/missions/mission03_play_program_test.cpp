// The program itself, headless with one tick a frame, plays the third campaign mission's start
// (play/mission03_start.play) through ZUN_PLAY_SCRIPT: the mission starts on its map through the
// campaign, its three objectives are added, the units cut off beyond the gap and in the blocked
// area refuse the selection while the squad takes it, and the mission runs on.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/game/missions/mission_play_run.h"

namespace {

TEST(Mission03PlayProgram, TheMissionStartsLocksTheCutOffUnitsAndRunsOn) {
  const missionplay::Run run = missionplay::RunPlay(std::string(ZUN_PLAY_DIR) + "/mission03_start.play");
  EXPECT_EQ(run.code, 0);
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines.back(), "PLAY PASSED");
  const std::vector<std::string> events = missionplay::Events(run);
  for (const char* objective : {"objective M03_OBJECTIVE_01", "objective M03_OBJECTIVE_02", "objective M03_OBJECTIVE_03"})
    EXPECT_NE(std::find(events.begin(), events.end(), objective), events.end()) << objective;
}

}  // namespace
