// The program itself, headless with one tick a frame, plays the third campaign mission through
// ZUN_PLAY_SCRIPT: its start (play/mission03_start.play): the mission starts on its map through
// the campaign, its three objectives are added at the intro's end, the units cut off beyond the
// gap and in the blocked area refuse the selection while the squad takes it, and the mission runs
// on; the hotel left to burn (play/mission03_hotel.play): the cabin falls, the hotel collapses in
// its cut-scene and the ruin takes its place; the loss (play/mission03_lose.play): both
// doctors hurt by the gas fail the mission; and the gas switched off by the engineer
// (play/mission03_gas_off.play), after which the doctor walks through its area unhurt; and the
// win (play/mission03_win.play), played twice to one transcript.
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

// Won by a player's orders: the gas and the power switched off, the cabin's passenger brought
// down onto the jump pad, the blocking car and both loads lifted, the gap bridged and every
// injured person treated and driven away by the two ambulances, the burning hotel put out by the
// fire engine's monitor. Objectives 1 and 2 come before the win, the jump's achievement shows
// once, no failure and no hazard hint plays on the way, the hotel never burns down into its
// collapse, and a second run gives the same transcript.
TEST(Mission03PlayProgram, APlayerWinsTheMissionTheSameWayTwice) {
  const std::string script = std::string(ZUN_PLAY_DIR) + "/mission03_win.play";
  const missionplay::Run first = missionplay::RunPlay(script, 16000);
  EXPECT_EQ(first.code, 0);
  ASSERT_FALSE(first.lines.empty());
  EXPECT_EQ(first.lines.back(), "PLAY PASSED");
  const std::vector<std::string> events = missionplay::Events(first);
  const auto lifted = std::find(events.begin(), events.end(), "objective M03_OBJECTIVE_01 solved");
  const auto won = std::find(events.begin(), events.end(), "result 1");
  ASSERT_NE(lifted, events.end());
  ASSERT_NE(won, events.end());
  EXPECT_LT(lifted, won);
  const auto putOut = std::find(events.begin(), events.end(), "objective M03_OBJECTIVE_02 solved");
  ASSERT_NE(putOut, events.end());
  EXPECT_LT(putOut, won);
  EXPECT_EQ(std::count(events.begin(), events.end(), "achievement 4"), 1);
  // The cabin never fell, neither the gas nor the power hurt anyone, and the hotel was put out
  // before it burned down (no collapse hint).
  for (const char* hint : {"hint HINT_M03_14", "hint HINT_M03_06", "hint HINT_M03_18", "hint HINT_M03_00",
                           "hint HINT_M03_23"})
    EXPECT_EQ(std::find(events.begin(), events.end(), hint), events.end()) << hint;
  EXPECT_EQ(std::count_if(events.begin(), events.end(), [](const std::string& e) { return e.rfind("fail ", 0) == 0; }), 0);
  const missionplay::Run second = missionplay::RunPlay(script, 16000);
  EXPECT_EQ(second.code, 0);
  EXPECT_EQ(second.lines, first.lines);
}

}  // namespace
