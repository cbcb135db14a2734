// The program itself, headless with one tick a frame, plays the sixth campaign mission's start
// (play/mission06_start.play) through ZUN_PLAY_SCRIPT: the mission starts from its campaign entry
// on the market square, the squad drives in with its sirens, the intro flies in a cut-scene and
// the first objective shows the hooligans to take away; and the mission lost
// (play/mission06_lose.play): one hooligan arrested, the riot begins and the other runs off to
// the end of his escape path, twice with one transcript, and saved and loaded in the molotov
// cut-scene with the same transcript; and the mission won by a player's orders
// (play/mission06_win.play), twice to one transcript, and saved and loaded in the molotov
// cut-scene with the same events.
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

TEST(Mission06PlayProgram, TheSirensSoundTheIntroFliesAndTheFirstObjectiveCountsTheHooligans) {
  const missionplay::Run run = missionplay::RunPlay(std::string(ZUN_PLAY_DIR) + "/mission06_start.play");
  EXPECT_EQ(run.code, 0);
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines.back(), "PLAY PASSED");
  const std::vector<std::string> events = missionplay::Events(run);
  const auto on = std::find(events.begin(), events.end(), "cutscene on");
  const auto listed = std::find(events.begin(), events.end(), "objective M06_OBJECTIVE_01");
  ASSERT_NE(on, events.end());
  ASSERT_NE(listed, events.end());
  EXPECT_EQ(std::count(events.begin(), events.end(), "objective M06_OBJECTIVE_01"), 1);
  // Nobody went for a hooligan: the riot has not begun.
  EXPECT_EQ(std::find(events.begin(), events.end(), "hint HINT_M06_10"), events.end());
}

TEST(Mission06PlayProgram, AHooliganRunningOffToTheEndOfHisPathLosesTheMissionTwiceAlikeAndThroughALoad) {
  const std::string script = std::string(ZUN_PLAY_DIR) + "/mission06_lose.play";
  std::ifstream file(script);
  std::stringstream text;
  text << file.rdbuf();
  // The same play saved and loaded in the molotov cut-scene's first second.
  std::string reloadText = text.str();
  const std::string marker = "until cutscene on within 60\nrun 1\n";
  const size_t at = reloadText.find(marker);
  ASSERT_NE(at, std::string::npos);
  reloadText.insert(at + marker.size(), "save molotov\nload molotov\n");
  // A folder of its own: parallel runs never share the files.
  const std::filesystem::path folder = testsupport::MakeTempFolder("zun-mission06-molotov");
  ASSERT_FALSE(folder.empty());
  std::ofstream(folder / "reload.play") << reloadText;
  const missionplay::Run first = missionplay::RunPlay(script, 16000);
  const missionplay::Run second = missionplay::RunPlay(script, 16000);
  const missionplay::Run reloaded = missionplay::RunPlay((folder / "reload.play").string(), 16000);
  testsupport::RemoveTree(folder);
  EXPECT_EQ(first.code, 0);
  ASSERT_FALSE(first.lines.empty());
  EXPECT_EQ(first.lines.back(), "PLAY PASSED");
  EXPECT_EQ(second.lines, first.lines);
  EXPECT_EQ(reloaded.code, 0);
  // The reloaded game shows the same events at the same game times; only the end of the
  // cut-scene may come a few ticks apart: the cinema bars slide out by the program's own clock,
  // which the load itself moves on.
  EXPECT_EQ(missionplay::Events(reloaded), missionplay::Events(first));
  ASSERT_EQ(reloaded.lines.size(), first.lines.size());
  for (size_t i = 0; i < first.lines.size(); ++i) {
    if (first.lines[i].find("cutscene off") == std::string::npos) {
      EXPECT_EQ(reloaded.lines[i], first.lines[i]);
    }
  }
  const std::vector<std::string> events = missionplay::Events(first);
  // The riot at the arrest's start, the fire raisers at its end, then the escape.
  EXPECT_TRUE(missionplay::InOrder(events, {"hint HINT_M06_10", "hint HINT_M06_TUTORIAL_05", "fail HINT_M06_FAIL03"}));
  EXPECT_EQ(std::count(events.begin(), events.end(), "hint HINT_M06_10"), 1);
}

TEST(Mission06PlayProgram, APlayerTakesEveryOffenderAwayAndCaresForTheInjuredAndWinsTwiceAlikeAndThroughALoad) {
  const std::string script = std::string(ZUN_PLAY_DIR) + "/mission06_win.play";
  std::ifstream file(script);
  std::stringstream text;
  text << file.rdbuf();
  // The same play saved and loaded in the molotov cut-scene, once the first car burns.
  std::string reloadText = text.str();
  const std::string marker = "until actor molotovcar01 burning within 30\n";
  const size_t at = reloadText.find(marker);
  ASSERT_NE(at, std::string::npos);
  reloadText.insert(at + marker.size(), "save molotov\nload molotov\n");
  const std::filesystem::path folder = testsupport::MakeTempFolder("zun-mission06-win");
  ASSERT_FALSE(folder.empty());
  std::ofstream(folder / "reload.play") << reloadText;
  // About eight and a half minutes of play.
  const missionplay::Run first = missionplay::RunPlay(script, 14000);
  const missionplay::Run second = missionplay::RunPlay(script, 14000);
  const missionplay::Run reloaded = missionplay::RunPlay((folder / "reload.play").string(), 14000);
  testsupport::RemoveTree(folder);
  EXPECT_EQ(first.code, 0);
  ASSERT_FALSE(first.lines.empty());
  EXPECT_EQ(first.lines.back(), "PLAY PASSED");
  const std::vector<std::string> events = missionplay::Events(first);
  // The riot at the first arrest, the throw, the hooligans and the fire raisers taken, the
  // plunderers' flight, then the plunderers taken, the injured cared for and the win.
  EXPECT_TRUE(missionplay::InOrder(events, {"hint HINT_M06_10", "hint HINT_M06_15", "objective M06_OBJECTIVE_01 solved",
                                            "objective M06_OBJECTIVE_02 solved", "hint HINT_M06_18",
                                            "objective M06_OBJECTIVE_03 solved", "objective M06_OBJECTIVE_05 solved"}));
  EXPECT_EQ(std::count(events.begin(), events.end(), "result 1"), 1);
  // The roadblock went up while the plunderers were still at their trips.
  const auto roadblock = std::find(events.begin(), events.end(), "hint HINT_M06_TUTORIAL_08");
  ASSERT_NE(roadblock, events.end());
  EXPECT_TRUE(missionplay::InOrder(events, {"hint HINT_M06_TUTORIAL_08", "hint HINT_M06_18"}));
  for (const std::string& event : events) EXPECT_EQ(event.find("fail"), std::string::npos) << event;
  EXPECT_EQ(second.lines, first.lines);
  // The reloaded game shows the same events at the same game times; only the molotov
  // cut-scene's end comes later, as the load moves the cut-scene's camera anew.
  EXPECT_EQ(reloaded.code, 0);
  EXPECT_EQ(missionplay::Events(reloaded), events);
  ASSERT_EQ(reloaded.lines.size(), first.lines.size());
  for (size_t i = 0; i < first.lines.size(); ++i) {
    if (first.lines[i].find("cutscene off") == std::string::npos) {
      EXPECT_EQ(reloaded.lines[i], first.lines[i]);
    }
  }
}

}  // namespace
