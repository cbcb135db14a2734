// The program itself, headless with one tick a frame, plays the fourth campaign mission through
// ZUN_PLAY_SCRIPT (play/mission04_start.play): the intro flies through the falling snow, both
// objectives are added at its end, the units behind the snowbanks refuse the selection, and the
// snowfall fades out while the mission runs on; and left alone (play/mission04_lose.play) the
// persons out in the snow freeze at the freeze limit and the mission fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/game/missions/mission_play_run.h"

namespace {

TEST(Mission04PlayProgram, TheIntroFliesTheObjectivesComeAtItsEndAndTheSnowFadesOut) {
  const missionplay::Run run = missionplay::RunPlay(std::string(ZUN_PLAY_DIR) + "/mission04_start.play", 8000);
  EXPECT_EQ(run.code, 0);
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines.back(), "PLAY PASSED");
  const std::vector<std::string> events = missionplay::Events(run);
  for (const char* objective : {"objective M04_OBJECTIVE_01", "objective M04_OBJECTIVE_03"})
    EXPECT_NE(std::find(events.begin(), events.end(), objective), events.end()) << objective;
}

TEST(Mission04PlayProgram, NobodyActingTheEndangeredFreezeAtTheLimitAndTheMissionFails) {
  const missionplay::Run run = missionplay::RunPlay(std::string(ZUN_PLAY_DIR) + "/mission04_lose.play", 16000);
  EXPECT_EQ(run.code, 0);
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines.back(), "PLAY PASSED");
  const std::vector<std::string> events = missionplay::Events(run);
  for (const char* event : {"hint HINT_M04_03", "hint HINT_M04_04", "hint HINT_M04_05", "fail M04_TOO_MANY_FROSTBITTEN"})
    EXPECT_NE(std::find(events.begin(), events.end(), event), events.end()) << event;
}

}  // namespace
