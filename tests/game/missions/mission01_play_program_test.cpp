// The program itself, headless with one tick a frame, plays the first campaign mission's start
// (play/mission01_start.play) through ZUN_PLAY_SCRIPT: the mission starts on its map through the
// campaign, the squad drives in and the first tutorial hints and objectives follow in their
// order; saved and loaded in the objectives phase, the play goes on with the same transcript; and
// with the fire left burning (play/mission01_lose.play) the car blows up in a cut-scene and the
// mission fails.
#include <gtest/gtest.h>

#include <algorithm>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/temp_home.h"
#include "tests/support/child_process.h"

namespace {

struct Mission01PlayRun {
  int code = -1;
  std::vector<std::string> lines;
};

// A play of the mission's start runs some thousand frames; on a busy machine that takes longer
// than a plain start.
constexpr std::chrono::seconds kMission01PlayDeadline = 2 * child::kDeadline;

Mission01PlayRun RunMission01Play(const std::string& script, int maxFrames = 4000) {
  apptest::TempHome home;
  EXPECT_TRUE(home.IsValid());
  std::vector<std::string> env = home.Environment();
  env.push_back("ZUN_HEADLESS=1");
  env.push_back("ZUN_FRAME_STEP=0.05");
  env.push_back("ZUN_MAX_FRAMES=" + std::to_string(maxFrames));
  env.push_back("ZUN_PLAY_SCRIPT=" + script);
  Mission01PlayRun run;
  child::Process program(child::GameProgram(ZUN_BINARY), env, {"-game", "default"});
  EXPECT_TRUE(program.IsStarted());
  int status = 0;
  EXPECT_TRUE(program.WaitForExit(kMission01PlayDeadline, status));
  if (WIFEXITED(status)) run.code = WEXITSTATUS(status);
  static const std::regex transcriptLine(R"(^\[\d\d:\d\d\.\d\] .*|^PLAY .*|^\?Play .*)");
  for (const std::string& line : home.ReadLog("zun"))
    if (std::regex_match(line, transcriptLine)) run.lines.push_back(line);
  return run;
}

std::vector<std::string> Mission01Events(const Mission01PlayRun& run) {
  std::vector<std::string> events;
  for (const std::string& line : run.lines)
    if (line.size() > 10 && line[0] == '[') events.push_back(line.substr(10));
  return events;
}

const std::string kMission01Script = std::string(ZUN_PLAY_DIR) + "/mission01_start.play";

TEST(Mission01PlayProgram, TheSquadArrivesAndTheFirstHintsAndObjectivesFollowInOrder) {
  const Mission01PlayRun run = RunMission01Play(kMission01Script);
  EXPECT_EQ(run.code, 0);
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines.back(), "PLAY PASSED");
  EXPECT_EQ(Mission01Events(run),
            (std::vector<std::string>{"cutscene on", "hint HINT_M01_TUTORIAL_01", "hint HINT_M01_TUTORIAL_02",
                                      "objective M01_OBJECTIVE_01", "cutscene off", "hint HINT_M01_TUTORIAL_03",
                                      "objective M01_OBJECTIVE_02", "objective M01_OBJECTIVE_01 removed"}));
}

// Nobody fights the fire: the car burns down, its explosion waits for the explosion camera and
// plays in a cut-scene of its own, and the burnt-out car fails the mission with its reason.
TEST(Mission01PlayProgram, AFireLeftBurningBlowsTheCarUpInACutSceneAndFailsTheMission) {
  const Mission01PlayRun run = RunMission01Play(std::string(ZUN_PLAY_DIR) + "/mission01_lose.play", 9000);
  EXPECT_EQ(run.code, 0);
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines.back(), "PLAY PASSED");
  const std::vector<std::string> events = Mission01Events(run);
  ASSERT_GE(events.size(), 4u);
  EXPECT_EQ((std::vector<std::string>(events.end() - 4, events.end())),
            (std::vector<std::string>{"cutscene on", "result 2", "fail FAIL_M01_01", "cutscene off"}))
      << "the explosion's cut-scene, then the failure, whose result screen takes the cinema bars away";
}

// A firefighter with the fire engine's extinguisher puts the burning car out: the car came from
// the map, whose record names no fire object of its own, and gets one when the game starts its
// units (without it no water ever reached the car and it always burnt down).
TEST(Mission01PlayProgram, AFirefighterWithTheExtinguisherPutsTheBurningCarOut) {
  const Mission01PlayRun run = RunMission01Play(std::string(ZUN_PLAY_DIR) + "/mission01_extinguish.play", 6000);
  EXPECT_EQ(run.code, 0);
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines.back(), "PLAY PASSED");
  const std::vector<std::string> events = Mission01Events(run);
  EXPECT_NE(std::find(events.begin(), events.end(), "objective M01_OBJECTIVE_03 solved"), events.end());
}

// Saved and loaded once the objectives are open (before the crews get out), the play goes on
// with the transcript of the play without the save and load.
TEST(Mission01PlayProgram, ASaveAndLoadInTheObjectivesPhaseLeavesTheTranscriptAsItWas) {
  std::ifstream file(kMission01Script);
  std::stringstream text;
  text << file.rdbuf();
  std::string halfway = text.str();
  const std::string marker = "select RKLFiredepartment\n";
  const size_t at = halfway.find(marker);
  ASSERT_NE(at, std::string::npos);
  halfway.insert(at, "save half\nload half\n");
  const std::filesystem::path path = std::filesystem::temp_directory_path() / "zun_mission01_halfway.play";
  std::ofstream(path) << halfway;
  const Mission01PlayRun plain = RunMission01Play(kMission01Script);
  const Mission01PlayRun reloaded = RunMission01Play(path.string());
  std::filesystem::remove(path);
  EXPECT_EQ(reloaded.code, 0);
  ASSERT_FALSE(plain.lines.empty());
  EXPECT_EQ(plain.lines.back(), "PLAY PASSED");
  EXPECT_EQ(reloaded.lines, plain.lines);
}

}  // namespace
