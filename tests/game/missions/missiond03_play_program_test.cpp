// The program itself, headless with one tick a frame, plays the extended edition's third mission
// from its campaign entry. Its start (play/missiond03_start.play): the opening flight, the three
// objectives, and the timed hints as their timers expire, each once and in the order of their
// times. Its loss (play/missiond03_lose.play): nobody helps "W02", whose scene fails the mission.
// Its rescues (play/missiond03_rescues.play): the fire put out, "W02" down on the jump pad, "W01"
// brought to safety and cared for, the same way in two runs. Its win (play/missiond03_win.play):
// the three persons at risk safe, twice alike and through a load with the jump pad just laid.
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

TEST(MissionD03PlayProgram, TheJumpPadTheBoatAndTheAmbulanceSaveTwoPersonsAtRiskTheSameWayTwice) {
  // Some three minutes of play.
  const missionplay::Run first = missionplay::RunPlay(kMissionD03RescuesScript, 9000);
  EXPECT_EQ(first.code, 0);
  ASSERT_FALSE(first.lines.empty());
  EXPECT_EQ(first.lines.back(), "PLAY PASSED");
  const std::vector<std::string> events = missionplay::Events(first);
  // "W02" jumped onto the pad and "W01" is in the ambulance, each once; "W03" is still ashore, so
  // objective 3 is not solved.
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

namespace {

const std::string kMissionD03WinScript = std::string(ZUN_PLAY_DIR) + "/missiond03_win.play";

TEST(MissionD03PlayProgram, ThePersonsAtRiskAllSafeWinTheMissionTwiceAlikeAndThroughALoad) {
  // The same play saved and loaded with the jump pad just laid, before "W02" leaves his house.
  // Some three minutes of play.
  const missionplay::Run first = missionplay::RunPlay(kMissionD03WinScript, 9000);
  const missionplay::Run second = missionplay::RunPlay(kMissionD03WinScript, 9000);
  const missionplay::Run reloaded =
      missionplay::RunPlayWithStepsAfter(kMissionD03WinScript, "command UseJumppad on W02_Openhouse\n",
                                         "save pad\nload pad\n", 9000);
  EXPECT_EQ(first.code, 0);
  ASSERT_FALSE(first.lines.empty());
  EXPECT_EQ(first.lines.back(), "PLAY PASSED");
  const std::vector<std::string> events = missionplay::Events(first);
  // Three rescues, "W02"'s jump the first of them; then the last objective and the win.
  EXPECT_EQ(std::count(events.begin(), events.end(), "hint HINT_M03D_07"), 3);
  EXPECT_TRUE(missionplay::InOrder(events, {"objective M03D_OBJECTIVE_02 solved", "hint HINT_M03D_07",
                                            "objective M03D_OBJECTIVE_01 solved", "objective M03D_OBJECTIVE_03 solved",
                                            "result 1"}));
  EXPECT_EQ(std::count(events.begin(), events.end(), "result 1"), 1);
  for (const std::string& event : events) EXPECT_EQ(event.find("fail"), std::string::npos) << event;
  EXPECT_EQ(second.lines, first.lines);
  EXPECT_EQ(reloaded.code, 0);
  EXPECT_EQ(missionplay::Events(reloaded), events);
  EXPECT_EQ(reloaded.lines.back(), "PLAY PASSED");
}

}  // namespace
