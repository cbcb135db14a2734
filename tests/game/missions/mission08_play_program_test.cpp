// The program itself, headless with one tick a frame, plays the eighth campaign mission from its
// campaign entry. Its loss (play/mission08_lose.play): nobody fights the fires, the houses burn
// down one after another, and with five burnt houses the mission fails with the reason of too
// many fires; two runs of the same play give the same transcript. Its win
// (play/mission08_win.play): the jump cushions bring the trapped persons out, the rope helicopter
// brings the one hurt in her jump to the doctor, who treats her, the tourist is led away, the fire
// plane and the fire engine put the fires out, and with the achievement's popup closed the
// mission succeeds; twice alike, and the same through a save and load halfway.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/game/missions/mission_play_run.h"
#include "tests/support/temp_tree.h"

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

// Won by a player's orders: both trapped persons of the burning houses jump onto the cushions
// before the fire hurts them (no reminder of the cushion comes), one is hurt in her jump and the
// rope helicopter brings her to the doctor (no reminder of the rope comes either), the tourist is
// led away before his hint is due, the plane is sent each time it is ready again and the fires
// go out before any house burns down; the achievement shows before the win, nobody is lost. A
// second run gives the same transcript, and a run saved and loaded after the plane's first drop,
// while the helicopter flies to the hurt woman, gives the same events.
TEST(Mission08PlayProgram, APlayerSavesTheTrappedPersonsAndPutsOutTheFiresAndWinsTwiceAlikeAndThroughALoad) {
  const std::string script = std::string(ZUN_PLAY_DIR) + "/mission08_win.play";
  // Some three minutes of play.
  const missionplay::Run first = missionplay::RunPlay(script, 12000);
  const missionplay::Run second = missionplay::RunPlay(script, 12000);
  const missionplay::Run reloaded =
      missionplay::RunPlayWithStepsAfter(script, "command PickSendFirePlanePosition at 4000 1600\n",
                                         "run 5\nsave plane\nload plane\n", 12000);
  EXPECT_EQ(first.code, 0);
  ASSERT_FALSE(first.lines.empty());
  EXPECT_EQ(first.lines.back(), "PLAY PASSED");
  const std::vector<std::string> events = missionplay::Events(first);
  EXPECT_TRUE(missionplay::InOrder(events, {"cutscene off", "hint HINT_M08_03", "objective M08_OBJECTIVE_01 unsolved",
                                            "hint HINT_FIREFIGHTINGPLANE_ON", "objective M08_OBJECTIVE_02 solved",
                                            "achievement 11", "result 1"}));
  // The plane was ready again after each of its four drops but the last.
  EXPECT_EQ(std::count(events.begin(), events.end(), "hint HINT_FIREFIGHTINGPLANE_ON"), 4);
  EXPECT_EQ(std::count(events.begin(), events.end(), "result 1"), 1);
  // Only the jump hurt anyone: the injured objective, solved from the start, was taken back once
  // and solved again once she was carried off, before the win.
  EXPECT_EQ(std::count(events.begin(), events.end(), "objective M08_OBJECTIVE_01 unsolved"), 1);
  EXPECT_EQ(std::count(events.begin(), events.end(), "objective M08_OBJECTIVE_01 solved"), 2);
  const auto solvedAgain = std::find(events.rbegin(), events.rend(), "objective M08_OBJECTIVE_01 solved");
  const auto taken = std::find(events.rbegin(), events.rend(), "objective M08_OBJECTIVE_01 unsolved");
  const auto won = std::find(events.rbegin(), events.rend(), "result 1");
  EXPECT_TRUE(won < solvedAgain && solvedAgain < taken) << "objective 1 is solved again after it was taken back";
  for (const std::string& event : events) EXPECT_EQ(event.find("fail"), std::string::npos) << event;
  // No reminder of the cushion, the rope or the tourist came, and no house burnt down.
  for (const char* event : {"hint HINT_M08_04", "hint HINT_M08_13", "hint HINT_M08_14", "hint HINT_M08_11",
                            "hint HINT_M08_05"})
    EXPECT_EQ(std::count(events.begin(), events.end(), event), 0) << event;
  EXPECT_EQ(second.code, 0);
  EXPECT_EQ(second.lines, first.lines);
  EXPECT_EQ(reloaded.code, 0);
  ASSERT_FALSE(reloaded.lines.empty());
  EXPECT_EQ(reloaded.lines.back(), "PLAY PASSED");
  EXPECT_EQ(missionplay::Events(reloaded), events);
}

}  // namespace
