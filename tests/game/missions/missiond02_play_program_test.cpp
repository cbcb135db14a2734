// The program itself, headless with one tick a frame, plays the extended edition's second mission
// from its campaign entry. Its loss (play/missiond02_lose.play): nobody picks up the drowning
// persons, they weaken in the water, and the first death fails the mission for the dead. Its
// harbour (play/missiond02_harbour_shot.play, whose pictures are skipped headless): the fire boat
// comes in, empties at the landing stage while it rains, and the rain fades out after it. Its
// rescue begun (play/missiond02_rescue.play): the fire boat, free once it has emptied, picks two
// drowning persons out of the water, and the rescue helicopters land one in each landing zone.
// Its win (play/missiond02_win.play): the boat anchors at the landing stage with the rescued,
// who go ashore there, the doctor treats them, the paramedics carry them off, the fires go out,
// and the progress window's continue button wins; two runs of it play the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/game/missions/mission_play_run.h"

namespace {

const std::string kMissionD02LoseScript = std::string(ZUN_PLAY_DIR) + "/missiond02_lose.play";
const std::string kMissionD02HarbourScript = std::string(ZUN_PLAY_DIR) + "/missiond02_harbour_shot.play";
const std::string kMissionD02RescueScript = std::string(ZUN_PLAY_DIR) + "/missiond02_rescue.play";
const std::string kMissionD02WinScript = std::string(ZUN_PLAY_DIR) + "/missiond02_win.play";

TEST(MissionD02PlayProgram, NobodyPicksUpTheDrowningAndTheFirstDeathFailsTheMission) {
  // About nine minutes of play.
  const missionplay::Run run = missionplay::RunPlay(kMissionD02LoseScript, 20000);
  EXPECT_EQ(run.code, 0);
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines.back(), "PLAY PASSED");
  const std::vector<std::string> events = missionplay::Events(run);
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events[events.size() - 2], "result 2");
  EXPECT_EQ(events.back(), "fail HINT_M02D_FAIL02");
  // The weakening drowning person's hint and each timed hint once.
  for (const char* hint : {"hint HINT_M02D_04", "hint HINT_M02D_01", "hint HINT_M02D_03", "hint HINT_M02D_07",
                           "hint HINT_M02D_08"})
    EXPECT_EQ(std::count(events.begin(), events.end(), hint), 1) << hint;
  for (const char* objective : {"objective M02D_OBJECTIVE_01", "objective M02D_OBJECTIVE_02"})
    EXPECT_EQ(std::count(events.begin(), events.end(), objective), 1) << objective;
}

TEST(MissionD02PlayProgram, TheFireBoatEmptiesAtTheLandingStageWhileItRains) {
  const missionplay::Run run = missionplay::RunPlay(kMissionD02HarbourScript, 12000);
  EXPECT_EQ(run.code, 0);
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines.back(), "PLAY PASSED");
  const std::vector<std::string> events = missionplay::Events(run);
  EXPECT_EQ(std::count(events.begin(), events.end(), "result 2"), 0);
}

TEST(MissionD02PlayProgram, TheFreedFireBoatPicksUpTheDrowningAndTheHelicoptersLandOneInEachZone) {
  const missionplay::Run run = missionplay::RunPlay(kMissionD02RescueScript, 12000);
  EXPECT_EQ(run.code, 0);
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines.back(), "PLAY PASSED");
  const std::vector<std::string> events = missionplay::Events(run);
  // The boat's last free seat taken plays its hint once; the pick-up keeps the drowning hint
  // silent.
  EXPECT_EQ(std::count(events.begin(), events.end(), "hint HINT_M02D_12"), 1);
  EXPECT_EQ(std::count(events.begin(), events.end(), "hint HINT_M02D_03"), 0);
  EXPECT_EQ(std::count(events.begin(), events.end(), "result 2"), 0);
}

TEST(MissionD02PlayProgram, TheRescuedGoAshoreAreCaredForAndTheProgressWindowWinsTheSameWayTwice) {
  // About three minutes of play.
  const missionplay::Run first = missionplay::RunPlay(kMissionD02WinScript, 12000);
  EXPECT_EQ(first.code, 0);
  ASSERT_FALSE(first.lines.empty());
  EXPECT_EQ(first.lines.back(), "PLAY PASSED");
  const std::vector<std::string> events = missionplay::Events(first);
  // The fires out, then every injured person cared for, then the win.
  const std::vector<std::string> order = {"objective M02D_OBJECTIVE_01", "objective M02D_OBJECTIVE_02",
                                          "objective M02D_OBJECTIVE_02 solved",
                                          "objective M02D_OBJECTIVE_01 solved", "result 1"};
  auto at = events.begin();
  for (const std::string& event : order) {
    at = std::find(at, events.end(), event);
    ASSERT_NE(at, events.end()) << event;
    ++at;
  }
  EXPECT_EQ(events.back(), "result 1");
  EXPECT_EQ(std::count(events.begin(), events.end(), "result 2"), 0);
  // Each objective's message once: the progress window is opened once, not on every tick.
  for (const char* message : {"message HINT_M02D_OBJ_01", "message HINT_M02D_OBJ_02"})
    EXPECT_EQ(std::count(events.begin(), events.end(), message), 1) << message;
  const missionplay::Run second = missionplay::RunPlay(kMissionD02WinScript, 12000);
  EXPECT_EQ(second.code, 0);
  EXPECT_EQ(missionplay::Events(second), events);
}

}  // namespace
