// The program itself, headless with one tick a frame, plays the seventh campaign mission's start
// (play/mission07_start.play) through ZUN_PLAY_SCRIPT: the mission starts from its campaign entry
// on the towers and bridges in the ice, the intro flies in a cut-scene, the two objectives are
// listed at its end and the first tutorial hint comes while the police van is still full; and the
// mission left to itself (play/mission07_lose.play), played twice to the same transcript: the
// first tower burns until a part of it is down and the mission fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/game/missions/mission_play_run.h"

namespace {

TEST(Mission07PlayProgram, TheIntroFliesTheObjectivesAppearAndTheFirstTutorialHintFollows) {
  const missionplay::Run run = missionplay::RunPlay(std::string(ZUN_PLAY_DIR) + "/mission07_start.play");
  EXPECT_EQ(run.code, 0);
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines.back(), "PLAY PASSED");
  const std::vector<std::string> events = missionplay::Events(run);
  std::vector<size_t> order;
  for (const char* event : {"cutscene on", "objective M07_OBJECTIVE_01", "cutscene off", "hint HINT_M07_TUTORIAL_01"}) {
    const auto found = std::find(events.begin(), events.end(), event);
    ASSERT_NE(found, events.end()) << event;
    order.push_back(static_cast<size_t>(found - events.begin()));
  }
  EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
  for (const char* objective : {"objective M07_OBJECTIVE_01", "objective M07_OBJECTIVE_02"})
    EXPECT_EQ(std::count(events.begin(), events.end(), objective), 1) << objective;
  // The walkway and the top burn from the start: nothing has caught fire a second time.
  EXPECT_EQ(std::find(events.begin(), events.end(), "hint HINT_M07_TUTORIAL_12"), events.end());
}

TEST(Mission07PlayProgram, LeftBurningTheFirstTowerFailsTheMissionTheSameWayTwice) {
  std::vector<std::string> transcripts[2];
  for (std::vector<std::string>& transcript : transcripts) {
    const missionplay::Run run = missionplay::RunPlay(std::string(ZUN_PLAY_DIR) + "/mission07_lose.play", 40000);
    EXPECT_EQ(run.code, 0);
    ASSERT_FALSE(run.lines.empty());
    EXPECT_EQ(run.lines.back(), "PLAY PASSED");
    transcript = missionplay::Events(run);
    EXPECT_NE(std::find(transcript.begin(), transcript.end(), "fail HINT_M07_FAIL01"), transcript.end());
  }
  EXPECT_EQ(transcripts[0], transcripts[1]);
}

}  // namespace
