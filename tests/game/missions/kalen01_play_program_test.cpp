// The program itself, headless with one tick a frame, plays the current edition's first campaign
// mission's start (play/kalen01_start.play) through ZUN_PLAY_SCRIPT: the mission starts on its
// map, the derrick window opens at 0 %, the new-unit hint's timer runs and the intro flight plays
// to its end, after which both objectives are there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/missions/mission_play_run.h"

namespace {

const std::string kKalen01Script = std::string(ZUN_PLAY_DIR) + "/kalen01_start.play";

TEST(Kalen01PlayProgram, TheDerrickWindowOpensAtZeroAndTheIntroFlightEndsWithBothObjectives) {
  const missionplay::Run run = missionplay::RunPlay(kKalen01Script);
  EXPECT_EQ(run.code, 0);
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines.back(), "PLAY PASSED");
  EXPECT_EQ(missionplay::Events(run),
            (std::vector<std::string>{"cutscene on", "objective MX01_OBJECTIVE_01", "objective MX01_OBJECTIVE_02",
                                      "cutscene off"}));
}

}  // namespace
