// The program itself, headless with one tick a frame, plays the third campaign mission through
// ZUN_PLAY_SCRIPT: its start (play/mission03_start.play): the mission starts on its map through
// the campaign, its three objectives are added at the intro's end, the units cut off beyond the
// gap and in the blocked area refuse the selection while the squad takes it, and the mission runs
// on; the hotel left to burn (play/mission03_hotel.play): the cabin falls, the hotel collapses in
// its cut-scene and the ruin takes its place; the loss (play/mission03_lose.play): both
// doctors hurt by the gas fail the mission; and the gas switched off by the engineer
// (play/mission03_gas_off.play), after which the doctor walks through its area unhurt.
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

TEST(Mission03PlayProgram, TheHotelBurnsDownCollapsesAndLeavesItsRuin) {
  const missionplay::Run run = missionplay::RunPlay(std::string(ZUN_PLAY_DIR) + "/mission03_hotel.play", 16000);
  EXPECT_EQ(run.code, 0);
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines.back(), "PLAY PASSED");
  const std::vector<std::string> events = missionplay::Events(run);
  for (const char* event : {"hint HINT_M03_NEW_UNIT_01", "hint HINT_M03_14", "hint HINT_M03_23"})
    EXPECT_NE(std::find(events.begin(), events.end(), event), events.end()) << event;
}

TEST(Mission03PlayProgram, BothDoctorsHurtByTheGasFailTheMission) {
  const missionplay::Run run = missionplay::RunPlay(std::string(ZUN_PLAY_DIR) + "/mission03_lose.play", 8000);
  EXPECT_EQ(run.code, 0);
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines.back(), "PLAY PASSED");
  const std::vector<std::string> events = missionplay::Events(run);
  EXPECT_NE(std::find(events.begin(), events.end(), "hint HINT_M03_06"), events.end());
}

// The map's gas switch takes the engineer's "Use": once it is used the gas does no harm, so the
// doctor crosses the pipe's area unhurt and the gas hint never plays.
TEST(Mission03PlayProgram, TheEngineerSwitchesTheGasOffAndTheDoctorCrossesItsAreaUnhurt) {
  const missionplay::Run run = missionplay::RunPlay(std::string(ZUN_PLAY_DIR) + "/mission03_gas_off.play", 8000);
  EXPECT_EQ(run.code, 0);
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines.back(), "PLAY PASSED");
  const std::vector<std::string> events = missionplay::Events(run);
  EXPECT_EQ(std::find(events.begin(), events.end(), "hint HINT_M03_06"), events.end());
}

}  // namespace
