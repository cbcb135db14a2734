// The program itself, headless with one tick a frame, plays the first campaign mission's start
// (play/mission01_start.play) through ZUN_PLAY_SCRIPT: the mission starts on its map, with that
// map's own minimap picture, through the campaign, the squad drives in and the first tutorial
// hints and objectives follow in their order; saved and loaded in the objectives phase, the play
// goes on with the same transcript; and
// with the fire left burning (play/mission01_lose.play) the car blows up in a cut-scene and the
// mission fails; played through (play/mission01_win.play) it is won.
#include <gtest/gtest.h>

#include <algorithm>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/game/missions/mission_play_run.h"
#include "tests/support/temp_tree.h"

namespace {

using Mission01PlayRun = missionplay::Run;

// The log lines of maps without a minimap picture.
std::vector<std::string> MinimapMissing(const Mission01PlayRun& run) {
  std::vector<std::string> lines;
  for (const std::string& line : run.log)
    if (line.find("has no minimap picture") != std::string::npos) lines.push_back(line);
  return lines;
}

Mission01PlayRun RunMission01Play(const std::string& script, int maxFrames = 4000) {
  return missionplay::RunPlay(script, maxFrames);
}

std::vector<std::string> Mission01Events(const Mission01PlayRun& run) { return missionplay::Events(run); }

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
  // The mission's map brings its own minimap picture.
  EXPECT_TRUE(MinimapMissing(run).empty()) << testing::PrintToString(MinimapMissing(run));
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

// Played to its win as a player gives the orders (play/mission01_win.play): every tutorial hint
// plays once and in its order, the crossing's cut-scene comes between the delivery of "o1" and
// the jaws of life, and the freed man's transport solves the last objective and wins. The play
// needs the paramedic's patient seated in the ambulance, the ambulance to deliver him at its base
// outside the map area and come back empty, the fire engine's crew to fetch and use the jaws of
// life on the wreck that holds the trapped man, and "o1" hurt badly enough for the doctor's hint.
TEST(Mission01PlayProgram, TheMissionPlayedThroughIsWonWithEveryTutorialHintInOrder) {
  const Mission01PlayRun run = RunMission01Play(std::string(ZUN_PLAY_DIR) + "/mission01_win.play", 9000);
  EXPECT_EQ(run.code, 0);
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines.back(), "PLAY PASSED");
  const std::vector<std::string> events = Mission01Events(run);
  std::vector<std::string> hints;
  for (const std::string& event : events)
    if (event.rfind("hint ", 0) == 0) hints.push_back(event.substr(5));
  std::vector<std::string> expected;
  for (int i = 1; i <= 11; ++i) {
    char id[32];
    std::snprintf(id, sizeof(id), "HINT_M01_TUTORIAL_%02d", i);
    expected.push_back(id);
  }
  EXPECT_EQ(hints, expected);
  const auto at = [&](const std::string& event) { return std::find(events.begin(), events.end(), event) - events.begin(); };
  const auto crossing = std::find(events.begin() + at("hint HINT_M01_TUTORIAL_08"), events.end(), "cutscene on");
  ASSERT_NE(crossing, events.end()) << "the crossing's cut-scene after the ambulance hint";
  EXPECT_LT(crossing - events.begin(), at("hint HINT_M01_TUTORIAL_09"));
  ASSERT_LT(at("objective M01_OBJECTIVE_08 solved"), static_cast<std::ptrdiff_t>(events.size()));
  EXPECT_LT(at("objective M01_OBJECTIVE_08 solved"), at("result 1"));
  EXPECT_EQ(std::count(events.begin(), events.end(), "result 1"), 1);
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
  // A folder of its own: parallel runs (and other checkouts on the machine) never share the file.
  const std::filesystem::path folder = testsupport::MakeTempFolder("zun-mission01-halfway");
  ASSERT_FALSE(folder.empty());
  const std::filesystem::path path = folder / "halfway.play";
  std::ofstream(path) << halfway;
  const Mission01PlayRun plain = RunMission01Play(kMission01Script);
  const Mission01PlayRun reloaded = RunMission01Play(path.string());
  testsupport::RemoveTree(folder);
  EXPECT_EQ(reloaded.code, 0);
  ASSERT_FALSE(plain.lines.empty());
  EXPECT_EQ(plain.lines.back(), "PLAY PASSED");
  EXPECT_EQ(reloaded.lines, plain.lines);
}

}  // namespace
