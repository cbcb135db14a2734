// The program itself, headless with one tick a frame, plays the sixth campaign mission's start
// (play/mission06_start.play) through ZUN_PLAY_SCRIPT: the mission starts from its campaign entry
// on the market square, the squad drives in with its sirens, the intro flies in a cut-scene and
// the first objective shows the hooligans to take away; and the mission lost
// (play/mission06_lose.play): one hooligan arrested, the riot begins and the other runs off to
// the end of his escape path, twice with one transcript.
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

TEST(Mission06PlayProgram, AHooliganRunningOffToTheEndOfHisPathLosesTheMissionTwiceAlike) {
  const std::string script = std::string(ZUN_PLAY_DIR) + "/mission06_lose.play";
  const missionplay::Run first = missionplay::RunPlay(script, 16000);
  const missionplay::Run second = missionplay::RunPlay(script, 16000);
  EXPECT_EQ(first.code, 0);
  ASSERT_FALSE(first.lines.empty());
  EXPECT_EQ(first.lines.back(), "PLAY PASSED");
  EXPECT_EQ(second.lines, first.lines);
  const std::vector<std::string> events = missionplay::Events(first);
  std::vector<size_t> order;
  // The riot at the arrest's start, the fire raisers at its end, then the escape.
  for (const char* event : {"hint HINT_M06_10", "hint HINT_M06_TUTORIAL_05", "fail HINT_M06_FAIL03"}) {
    const auto found = std::find(events.begin(), events.end(), event);
    ASSERT_NE(found, events.end()) << event;
    order.push_back(static_cast<size_t>(found - events.begin()));
  }
  EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
  EXPECT_EQ(std::count(events.begin(), events.end(), "hint HINT_M06_10"), 1);
}

}  // namespace
