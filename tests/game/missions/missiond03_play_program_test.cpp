// The program itself, headless with one tick a frame, plays the extended edition's third mission
// from its campaign entry. Its start (play/missiond03_start.play): the opening flight, the three
// objectives, and the timed hints as their timers expire, each once and in the order of their
// times. Its loss (play/missiond03_lose.play): nobody helps "W02", whose scene fails the mission.
// Its rescues (play/missiond03_rescues.play): the fire put out, "W01" and "W03" brought to safety
// and "W01" cared for, the same way in two runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/game/missions/mission_play_run.h"

namespace {

const std::string kMissionD03StartScript = std::string(ZUN_PLAY_DIR) + "/missiond03_start.play";

TEST(MissionD03PlayProgram, TheOpeningListsTheObjectivesAndTheTimedHintsPlayInTheirOrder) {
  // About two and a half minutes of play.
  const missionplay::Run run = missionplay::RunPlay(kMissionD03StartScript, 6000);
  EXPECT_EQ(run.code, 0);
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines.back(), "PLAY PASSED");
  const std::vector<std::string> events = missionplay::Events(run);
  std::vector<ptrdiff_t> at;
  for (const char* hint : {"hint HINT_M03D_08", "hint HINT_M03D_06", "hint HINT_M03D_13", "hint HINT_M03D_03"}) {
    EXPECT_EQ(std::count(events.begin(), events.end(), hint), 1) << hint;
    at.push_back(std::find(events.begin(), events.end(), hint) - events.begin());
  }
  EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << "in the order of their times";
  for (const char* objective : {"objective M03D_OBJECTIVE_01", "objective M03D_OBJECTIVE_02",
                                "objective M03D_OBJECTIVE_03"})
    EXPECT_EQ(std::count(events.begin(), events.end(), objective), 1) << objective;
  EXPECT_EQ(std::count(events.begin(), events.end(), "result 2"), 0);
}

}  // namespace

namespace {

const std::string kMissionD03LoseScript = std::string(ZUN_PLAY_DIR) + "/missiond03_lose.play";

TEST(MissionD03PlayProgram, NobodyHelpsW02AndHisSceneFailsTheMissionWithTheFirstReason) {
  // About five and a half minutes of play.
  const missionplay::Run run = missionplay::RunPlay(kMissionD03LoseScript, 9000);
  EXPECT_EQ(run.code, 0);
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines.back(), "PLAY PASSED");
  const std::vector<std::string> events = missionplay::Events(run);
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events[events.size() - 3], "cutscene on") << "W02's scene";
  EXPECT_EQ(events[events.size() - 2], "result 2");
  EXPECT_EQ(events.back(), "fail HINT_M03D_FAIL01");
  // The cable car's fall had its own scene, which ended without a result.
  EXPECT_EQ(std::count(events.begin(), events.end(), "cutscene off"), 2);
}

}  // namespace

namespace {

const std::string kMissionD03RescuesScript = std::string(ZUN_PLAY_DIR) + "/missiond03_rescues.play";

TEST(MissionD03PlayProgram, TheBoatTheRopeHelicopterAndTheAmbulanceSaveTwoPersonsAtRiskTheSameWayTwice) {
  // Some three minutes of play.
  const missionplay::Run first = missionplay::RunPlay(kMissionD03RescuesScript, 9000);
  EXPECT_EQ(first.code, 0);
  ASSERT_FALSE(first.lines.empty());
  EXPECT_EQ(first.lines.back(), "PLAY PASSED");
  const std::vector<std::string> events = missionplay::Events(first);
  // "W01" and "W03" are safe, each once; "W02" is still waiting, so objective 3 is not solved.
  EXPECT_EQ(std::count(events.begin(), events.end(), "hint HINT_M03D_07"), 2);
  EXPECT_EQ(std::count(events.begin(), events.end(), "objective M03D_OBJECTIVE_03 solved"), 0);
  // The fire is out once; objective 1 is taken back while "W01" lies injured ashore and solved
  // again once he is in the ambulance.
  EXPECT_EQ(std::count(events.begin(), events.end(), "objective M03D_OBJECTIVE_02 solved"), 1);
  EXPECT_EQ(std::count(events.begin(), events.end(), "message HINT_M03D_OBJ_01B"), 1);
  ASSERT_FALSE(events.empty());
  const auto last = std::find(events.rbegin(), events.rend(), "objective M03D_OBJECTIVE_01 solved");
  const auto taken = std::find(events.rbegin(), events.rend(), "objective M03D_OBJECTIVE_01 unsolved");
  ASSERT_NE(last, events.rend());
  EXPECT_LT(last, taken) << "objective 1 ends solved";
  for (const char* event : {"result 1", "result 2", "hint HINT_M03D_00", "hint HINT_M03D_01", "hint HINT_M03D_16"})
    EXPECT_EQ(std::count(events.begin(), events.end(), event), 0) << event;
  // The supervisor's objective messages are seen and heard: no clip or voice of theirs is missing.
  size_t clips = 0;
  for (const std::string& line : first.log) {
    if (line.find("Supervisor/HINT_M03D_OBJ") == std::string::npos) continue;
    EXPECT_TRUE(line[0] != '?' && line[0] != '!') << line;
    if (line.find("successfully opened video file") != std::string::npos) ++clips;
  }
  EXPECT_GE(clips, 3u) << "objective 2's message and objective 1's (solved, taken back, solved) show";
  // A second run goes the same way.
  const missionplay::Run second = missionplay::RunPlay(kMissionD03RescuesScript, 9000);
  EXPECT_EQ(second.code, 0);
  EXPECT_EQ(missionplay::Events(second), events);
  EXPECT_EQ(second.lines.back(), first.lines.back());
}

}  // namespace
