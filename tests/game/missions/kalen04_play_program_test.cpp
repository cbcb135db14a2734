// The program itself, headless with one tick a frame, plays the current edition's fourth campaign
// mission's start (play/kalen04_start.play) through ZUN_PLAY_SCRIPT: the mission starts from its
// campaign entry on its map, the derrick window opens at 0 %, only the chosen trapped persons
// stay, and the intro's flights play to their end with the first two objectives listed; then
// play/kalen04_cranes.play: the two cranes drive to the debris and free the four trapped persons,
// which solves objective 1 once with its supervisor message; and play/kalen04_lose.play: the
// four persons cared for, the magma cut-scene shows the eruption, and with nobody cooling the
// pool its burning rocks set the trees alight until the fires fail the mission; and
// play/kalen04_cool.play: the magma phase starts with one trapped person still to be cared for,
// and the two heat-proof cannon engines cool the pool together until it calms; and
// play/kalen04_win.play: the whole mission won, the fourth person handed over by the ambulance and
// the rocks put out while the pool stays calm, with the derrick at 100 %.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/game/missions/mission_play_run.h"

namespace {

const std::string kKalen04Script = std::string(ZUN_PLAY_DIR) + "/kalen04_start.play";
const std::string kKalen04CranesScript = std::string(ZUN_PLAY_DIR) + "/kalen04_cranes.play";
const std::string kKalen04LoseScript = std::string(ZUN_PLAY_DIR) + "/kalen04_lose.play";

TEST(Kalen04PlayProgram, OnlyTheChosenTrappedPersonsStayAndTheIntroEndsWithTheObjectives) {
  const missionplay::Run run = missionplay::RunPlay(kKalen04Script);
  EXPECT_EQ(run.code, 0);
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines.back(), "PLAY PASSED");
  const std::vector<std::string> events = missionplay::Events(run);
  const auto on = std::find(events.begin(), events.end(), "cutscene on");
  const auto off = std::find(events.begin(), events.end(), "cutscene off");
  ASSERT_NE(on, events.end());
  ASSERT_NE(off, events.end());
  EXPECT_LT(on - events.begin(), off - events.begin());
  // Listed once each, neither solved: the trapped persons wait under their debris.
  EXPECT_EQ(std::count(events.begin(), events.end(), "objective MX04_OBJECTIVE_01"), 1);
  EXPECT_EQ(std::count(events.begin(), events.end(), "objective MX04_OBJECTIVE_02"), 1);
}

TEST(Kalen04PlayProgram, TheCranesFreeTheTrappedPersonsAndSolveTheFirstObjectiveOnce) {
  const missionplay::Run run = missionplay::RunPlay(kKalen04CranesScript, 8000);
  EXPECT_EQ(run.code, 0);
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines.back(), "PLAY PASSED");
  const std::vector<std::string> events = missionplay::Events(run);
  EXPECT_EQ(std::count(events.begin(), events.end(), "objective MX04_OBJECTIVE_01 solved"), 1);
  EXPECT_EQ(std::count(events.begin(), events.end(), "message M04_tvkalen_superv_obj01"), 1);
  EXPECT_EQ(std::count(events.begin(), events.end(), "objective MX04_OBJECTIVE_02 solved"), 0)
      << "the freed persons still wait for care";
}

TEST(Kalen04PlayProgram, NobodyCoolingThePoolLetsItsFiresFailTheMissionAfterTheEruption) {
  const missionplay::Run run = missionplay::RunPlay(kKalen04LoseScript, 16000);
  EXPECT_EQ(run.code, 0);
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines.back(), "PLAY PASSED");
  const std::vector<std::string> events = missionplay::Events(run);
  // The intro's cut-scene and the magma cut-scene, then the pool turns aggressive (its message)
  // and the fires' objective comes with the first burning rock.
  EXPECT_EQ(std::count(events.begin(), events.end(), "cutscene on"), 2);
  const auto erupted = std::find(events.begin(), events.end(), "message M04_tvkalen_superv_obj03");
  const auto fires = std::find(events.begin(), events.end(), "objective MX04_OBJECTIVE_03");
  const auto failed = std::find(events.begin(), events.end(), "fail M04_tvkalen_fail05");
  ASSERT_NE(erupted, events.end());
  ASSERT_NE(fires, events.end());
  ASSERT_NE(failed, events.end()) << "the mission fails for its fires";
  EXPECT_LT(erupted - events.begin(), failed - events.begin());
  EXPECT_EQ(std::count(events.begin(), events.end(), "hint M04_tvkalen_hint09"), 0) << "the pool never calmed";
  EXPECT_EQ(std::count(events.begin(), events.end(), "result 2"), 1);
}

const std::string kKalen04CoolScript = std::string(ZUN_PLAY_DIR) + "/kalen04_cool.play";

TEST(Kalen04PlayProgram, TheTwoHeatProofEnginesCoolTheEruptedPoolUntilItCalmsTheSameWayTwice) {
  const missionplay::Run first = missionplay::RunPlay(kKalen04CoolScript, 16000);
  EXPECT_EQ(first.code, 0);
  ASSERT_FALSE(first.lines.empty());
  EXPECT_EQ(first.lines.back(), "PLAY PASSED");
  const std::vector<std::string> events = missionplay::Events(first);
  // Objective 1, then the eruption's supervisor message, then the calm pool's hint.
  const std::vector<std::string> order = {"message M04_tvkalen_superv_obj01", "cutscene on",
                                          "message M04_tvkalen_superv_obj03", "hint M04_tvkalen_hint09"};
  auto at = events.begin();
  for (const std::string& event : order) {
    at = std::find(at, events.end(), event);
    ASSERT_NE(at, events.end()) << event;
    ++at;
  }
  // Objective 2 stays open for the fourth person, whose care is still to come in the magma phase.
  EXPECT_EQ(std::count(events.begin(), events.end(), "objective MX04_OBJECTIVE_02 solved"), 0);
  EXPECT_EQ(std::count_if(events.begin(), events.end(), [](const std::string& e) { return e.rfind("fail ", 0) == 0; }),
            0);
  const missionplay::Run second = missionplay::RunPlay(kKalen04CoolScript, 16000);
  EXPECT_EQ(second.code, 0);
  EXPECT_EQ(second.lines, first.lines);
}

const std::string kKalen04WinScript = std::string(ZUN_PLAY_DIR) + "/kalen04_win.play";

TEST(Kalen04PlayProgram, TheMissionIsWonWithTheDerrickAtOneHundredAndTheSameWayTwice) {
  const missionplay::Run first = missionplay::RunPlay(kKalen04WinScript, 20000);
  EXPECT_EQ(first.code, 0);
  ASSERT_FALSE(first.lines.empty());
  EXPECT_EQ(first.lines.back(), "PLAY PASSED");
  const std::vector<std::string> events = missionplay::Events(first);
  // The trapped persons freed, the eruption, the calm pool, every injured person cared for and
  // every fire out, then the win; the pool never flares up again.
  const std::vector<std::string> order = {"objective MX04_OBJECTIVE_01 solved", "message M04_tvkalen_superv_obj03",
                                          "hint M04_tvkalen_hint09", "objective MX04_OBJECTIVE_02 solved",
                                          "objective MX04_OBJECTIVE_03 solved", "result 1"};
  auto at = events.begin();
  for (const std::string& event : order) {
    at = std::find(at, events.end(), event);
    ASSERT_NE(at, events.end()) << event;
    ++at;
  }
  EXPECT_EQ(std::count(events.begin(), events.end(), "hint M04_tvkalen_hint10"), 0);
  EXPECT_EQ(std::count(events.begin(), events.end(), "result 2"), 0);
  EXPECT_EQ(std::count_if(events.begin(), events.end(), [](const std::string& e) { return e.rfind("fail ", 0) == 0; }),
            0);
  const missionplay::Run second = missionplay::RunPlay(kKalen04WinScript, 20000);
  EXPECT_EQ(second.code, 0);
  EXPECT_EQ(second.lines, first.lines);
}

}  // namespace
