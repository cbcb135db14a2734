// The program itself, headless with one tick a frame, plays the eighth campaign mission from its
// campaign entry. Its loss (play/mission08_lose.play): nobody fights the fires, the houses burn
// down one after another, and with five burnt houses the mission fails with the reason of too
// many fires; two runs of the same play give the same transcript.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/game/missions/mission_play_run.h"

namespace {

TEST(Mission08PlayProgram, TheFiresLeftAloneBurnFiveHousesDownAndFailTheMissionTheSameWayTwice) {
  const std::string script = std::string(ZUN_PLAY_DIR) + "/mission08_lose.play";
  std::vector<std::string> transcripts[2];
  for (std::vector<std::string>& events : transcripts) {
    // About fourteen minutes of play.
    const missionplay::Run run = missionplay::RunPlay(script, 20000);
    EXPECT_EQ(run.code, 0);
    ASSERT_FALSE(run.lines.empty());
    EXPECT_EQ(run.lines.back(), "PLAY PASSED");
    events = missionplay::Events(run);
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[events.size() - 2], "result 2");
    EXPECT_EQ(events.back(), "fail TOO_MANY_FIRES");
    for (const char* hint : {"hint HINT_M08_02", "hint HINT_M08_11", "hint HINT_FIREFIGHTINGPLANE_ON"})
      EXPECT_EQ(std::count(events.begin(), events.end(), hint), 1) << hint;
    EXPECT_EQ(std::count(events.begin(), events.end(), "objective M08_OBJECTIVE_02 solved"), 0)
        << "the fires were never all out";
  }
  EXPECT_EQ(transcripts[0], transcripts[1]);
}

}  // namespace
