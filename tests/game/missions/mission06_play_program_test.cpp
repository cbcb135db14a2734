// The program itself, headless with one tick a frame, plays the sixth campaign mission's start
// (play/mission06_start.play) through ZUN_PLAY_SCRIPT: the mission starts from its campaign entry
// on the market square, the squad drives in with its sirens, the intro flies in a cut-scene and
// the first objective shows the hooligans to take away.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/game/missions/mission_play_run.h"

namespace {

TEST(Mission06PlayProgram, TheSirensSoundTheIntroFliesAndTheFirstObjectiveCountsTheHooligans) {
  const missionplay::Run run = missionplay::RunPlay(std::string(ZUN_PLAY_DIR) + "/mission06_start.play");
  EXPECT_EQ(run.code, 0);
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines.back(), "PLAY PASSED");
  const std::vector<std::string> events = missionplay::Events(run);
  const auto on = std::find(events.begin(), events.end(), "cutscene on");
  const auto listed = std::find(events.begin(), events.end(), "objective M06_OBJECTIVE_01");
  ASSERT_NE(on, events.end());
  ASSERT_NE(listed, events.end());
  EXPECT_EQ(std::count(events.begin(), events.end(), "objective M06_OBJECTIVE_01"), 1);
  // Nobody went for a hooligan: the riot has not begun.
  EXPECT_EQ(std::find(events.begin(), events.end(), "hint HINT_M06_10"), events.end());
}

}  // namespace
