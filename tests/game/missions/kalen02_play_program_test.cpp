// The program itself, headless with one tick a frame, plays the current edition's second campaign
// mission's start (play/kalen02_start.play) through ZUN_PLAY_SCRIPT: the mission starts from its
// campaign entry on its map, the derrick window opens at 0 %, the magma fountains' lava waits
// hidden and the intro flight plays to its end with the first objective listed; and its loss
// (play/kalen02_lose.play): the camp's fires left alone spread until the mission fails; and its
// scenes (play/kalen02_fountains.play): the fires put out bring the gas fountain, its clouds and
// then the magma fountains; and its win (play/kalen02_win.play): the contaminated workers treated
// and carried into the ambulance, the fountains' fires burnt out and the progress window closed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/game/missions/mission_play_run.h"

namespace {

const std::string kKalen02Script = std::string(ZUN_PLAY_DIR) + "/kalen02_start.play";

TEST(Kalen02PlayProgram, TheDerrickWindowOpensAtZeroAndTheIntroFlightEndsWithTheFirstObjective) {
  const missionplay::Run run = missionplay::RunPlay(kKalen02Script);
  EXPECT_EQ(run.code, 0);
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines.back(), "PLAY PASSED");
  const std::vector<std::string> events = missionplay::Events(run);
  const auto objective = std::find(events.begin(), events.end(), "objective MKalen_02_OBJECTIVE_01");
  const auto on = std::find(events.begin(), events.end(), "cutscene on");
  const auto off = std::find(events.begin(), events.end(), "cutscene off");
  EXPECT_NE(objective, events.end());
  ASSERT_NE(on, events.end());
  ASSERT_NE(off, events.end());
  EXPECT_LT(on - events.begin(), off - events.begin());
  EXPECT_EQ(std::count(events.begin(), events.end(), "objective MKalen_02_OBJECTIVE_01"), 1) << "listed once";
}

}  // namespace

namespace {

const std::string kKalen02LoseScript = std::string(ZUN_PLAY_DIR) + "/kalen02_lose.play";

TEST(Kalen02PlayProgram, TheCampLeftBurningFailsTheMissionWithTheCampsReason) {
  const missionplay::Run run = missionplay::RunPlay(kKalen02LoseScript);
  EXPECT_EQ(run.code, 0);
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines.back(), "PLAY PASSED");
  const std::vector<std::string> events = missionplay::Events(run);
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events[events.size() - 2], "result 2");
  EXPECT_EQ(events.back(), "fail M02_tvkalen_fail05");
  EXPECT_EQ(std::count(events.begin(), events.end(), "hint M02_tvkalen_hint07"), 1) << "the camp's hint once";
}

}  // namespace

namespace {

const std::string kKalen02FountainsScript = std::string(ZUN_PLAY_DIR) + "/kalen02_fountains.play";

TEST(Kalen02PlayProgram, TheFiresPutOutBringTheGasFountainAndThenTheMagmaFountains) {
  // About five and a half minutes of play.
  const missionplay::Run run = missionplay::RunPlay(kKalen02FountainsScript, 9000);
  EXPECT_EQ(run.code, 0);
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines.back(), "PLAY PASSED");
  const std::vector<std::string> events = missionplay::Events(run);
  // The scenes in their order: the intro, the gas fountain's cut-scene with every fire out, the
  // injured of the clouds, the magma fountains' cut-scene and the fire they light.
  const std::vector<std::string> order = {"cutscene off",
                                          "cutscene on",
                                          "objective MKalen_02_OBJECTIVE_01 solved",
                                          "message M02_tvkalen_superv_obj01",
                                          "cutscene off",
                                          "objective MKalen_02_OBJECTIVE_02",
                                          "cutscene on",
                                          "objective MKalen_02_OBJECTIVE_01 unsolved",
                                          "message M02_tvkalen_superv_obj06",
                                          "cutscene off"};
  auto at = events.begin();
  for (const std::string& event : order) {
    at = std::find(at, events.end(), event);
    ASSERT_NE(at, events.end()) << event;
    ++at;
  }
  EXPECT_EQ(std::count(events.begin(), events.end(), "message M02_tvkalen_superv_obj01"), 1);
}

}  // namespace

namespace {

const std::string kKalen02WinScript = std::string(ZUN_PLAY_DIR) + "/kalen02_win.play";

TEST(Kalen02PlayProgram, TheContaminatedWorkersCaredForAndTheFountainsBurntOutWinThroughTheProgressWindow) {
  // About ten minutes of play.
  const missionplay::Run run = missionplay::RunPlay(kKalen02WinScript, 16000);
  EXPECT_EQ(run.code, 0);
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines.back(), "PLAY PASSED");
  const std::vector<std::string> events = missionplay::Events(run);
  // The injured cared for, then every fire out in game phase 2, then the win.
  const std::vector<std::string> order = {"objective MKalen_02_OBJECTIVE_02", "objective MKalen_02_OBJECTIVE_01 unsolved",
                                          "objective MKalen_02_OBJECTIVE_02 solved",
                                          "objective MKalen_02_OBJECTIVE_01 solved", "result 1"};
  auto at = events.begin();
  for (const std::string& event : order) {
    at = std::find(at, events.end(), event);
    ASSERT_NE(at, events.end()) << event;
    ++at;
  }
  EXPECT_EQ(std::count(events.begin(), events.end(), "result 2"), 0);
}

}  // namespace
