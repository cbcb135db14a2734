// The program itself, headless with one tick a frame, plays the current edition's first campaign
// mission through ZUN_PLAY_SCRIPT: its start (play/kalen01_start.play), where the mission starts
// on its map, the derrick window opens at 0 %, the new-unit hint's timer runs and the intro flight
// plays to its end, after which both objectives are there; and its loss (play/kalen01_lose.play),
// where the platform is left burning until its time runs out; and its first part played through
// (play/kalen01_rescue.play): the fires put out, the ship's crew brought ashore by the diver, the
// hotel's scene and the first patient carried into the ambulance in part two; and its win
// (play/kalen01_win.play): all sixteen patients cared for and carried away by the camp's and the
// hotel's ambulances, the progress window's "Continue" at 100 %.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/game/missions/mission_play_run.h"

namespace {

const std::string kKalen01Script = std::string(ZUN_PLAY_DIR) + "/kalen01_start.play";
const std::string kKalen01LoseScript = std::string(ZUN_PLAY_DIR) + "/kalen01_lose.play";

TEST(Kalen01PlayProgram, TheDerrickWindowOpensAtZeroAndTheIntroFlightEndsWithBothObjectives) {
  const missionplay::Run run = missionplay::RunPlay(kKalen01Script);
  EXPECT_EQ(run.code, 0);
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines.back(), "PLAY PASSED");
  EXPECT_EQ(missionplay::Events(run),
            (std::vector<std::string>{"cutscene on", "hint M01_tvkalen_hint04", "hint M01_tvkalen_hint02",
                                      "objective MX01_OBJECTIVE_01", "objective MX01_OBJECTIVE_02", "cutscene off"}))
      << "the platform and the drilling fires burn from the start";
}

// Nobody puts the platform out: once its time has run out the camera flies to it in a cut-scene,
// and the failure comes when that cut-scene is over.
TEST(Kalen01PlayProgram, APlatformLeftBurningFailsTheMissionAfterItsCutScene) {
  const missionplay::Run run = missionplay::RunPlay(kKalen01LoseScript, 9000);
  EXPECT_EQ(run.code, 0);
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines.back(), "PLAY PASSED");
  const std::vector<std::string> events = missionplay::Events(run);
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(events.end() - 3, events.end()),
            (std::vector<std::string>{"result 2", "fail M01_tvkalen_fail01", "cutscene off"}));
  EXPECT_NE(std::find(events.begin(), events.end(), "cutscene on"), events.end());
}

const std::string kKalen01RescueScript = std::string(ZUN_PLAY_DIR) + "/kalen01_rescue.play";

TEST(Kalen01PlayProgram, TheFiresPutOutAndTheCrewBroughtAshoreLeadToPartTwoWhereAPatientIsCarriedIntoTheAmbulance) {
  // About five minutes of play: the ambulance's way home through the west entry and back.
  const missionplay::Run run = missionplay::RunPlay(kKalen01RescueScript, 12000);
  EXPECT_EQ(run.code, 0);
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines.back(), "PLAY PASSED");
  const std::vector<std::string> events = missionplay::Events(run);
  // The intro, then the hotel's scene with part two's message; the platform never fails.
  const std::vector<std::string> order = {"cutscene off", "cutscene on", "message M01_tvkalen_superv_obj03",
                                          "cutscene off"};
  auto at = events.begin();
  for (const std::string& event : order) {
    at = std::find(at, events.end(), event);
    ASSERT_NE(at, events.end()) << event;
    ++at;
  }
  EXPECT_EQ(std::count(events.begin(), events.end(), "result 2"), 0);
}

const std::string kKalen01WinScript = std::string(ZUN_PLAY_DIR) + "/kalen01_win.play";

// The seven injured of the camp, the three of the crew and the six guests, who die about eight
// minutes after a doctor last saw them, all get to a hospital: the mission is won through its
// progress window, the same way in a second run.
TEST(Kalen01PlayProgram, EveryPatientCarriedAwayWinsTheMissionThroughTheProgressWindowTheSameWayTwice) {
  // About eight minutes of play.
  const missionplay::Run first = missionplay::RunPlay(kKalen01WinScript, 26000);
  EXPECT_EQ(first.code, 0);
  ASSERT_FALSE(first.lines.empty());
  EXPECT_EQ(first.lines.back(), "PLAY PASSED");
  const std::vector<std::string> events = missionplay::Events(first);
  // Part two comes with the fires of part one put out; objective 1 is solved in it, objective 2
  // when the last patient has been taken up, and the win comes last.
  const std::vector<std::string> order = {"objective MX01_OBJECTIVE_01", "objective MX01_OBJECTIVE_02",
                                          "message M01_tvkalen_superv_obj03", "objective MX01_OBJECTIVE_01 solved",
                                          "objective MX01_OBJECTIVE_02 solved", "result 1"};
  auto at = events.begin();
  for (const std::string& event : order) {
    at = std::find(at, events.end(), event);
    ASSERT_NE(at, events.end()) << event;
    ++at;
  }
  EXPECT_EQ(at, events.end()) << "something happened after the win";
  // Nobody of the crew or the guests fell below 15 % of his life, and nothing failed.
  for (const char* hint : {"hint M01_tvkalen_hint06", "hint M01_tvkalen_hint09", "hint HINT_DEFIB_DEAD"})
    EXPECT_EQ(std::find(events.begin(), events.end(), hint), events.end()) << hint;
  EXPECT_EQ(std::count_if(events.begin(), events.end(), [](const std::string& e) { return e.rfind("fail ", 0) == 0; }), 0);
  const missionplay::Run second = missionplay::RunPlay(kKalen01WinScript, 26000);
  EXPECT_EQ(second.code, 0);
  EXPECT_EQ(second.lines, first.lines);
}

}  // namespace
