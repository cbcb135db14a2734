// The program itself, headless with one tick a frame, plays the fourth campaign mission through
// ZUN_PLAY_SCRIPT (play/mission04_start.play): the intro flies through the falling snow, both
// objectives are added at its end, the units behind the snowbanks refuse the selection, and the
// snowfall fades out while the mission runs on; and left alone (play/mission04_lose.play) the
// persons out in the snow freeze at the freeze limit and the mission fails, twice with one
// transcript, and saved and loaded between the first and the second freeze warning with the
// transcript of the play without the save and load. Played to the end by a player
// (play/mission04_win.play), the buried are found, treated and driven away, the civilians are
// evacuated and the mission is won with the achievement, twice with one transcript, and saved
// and loaded once the buried are found with the transcript of the play without it. Civilians led
// into a trap (play/mission04_trap.play) make its spawn point let a wolf out, and the first trap
// wolf is shown in the wolf cut-scene, once.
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

TEST(Mission04PlayProgram, TheIntroFliesTheObjectivesComeAtItsEndAndTheSnowFadesOut) {
  const missionplay::Run run = missionplay::RunPlay(std::string(ZUN_PLAY_DIR) + "/mission04_start.play", 8000);
  EXPECT_EQ(run.code, 0);
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines.back(), "PLAY PASSED");
  const std::vector<std::string> events = missionplay::Events(run);
  for (const char* objective : {"objective M04_OBJECTIVE_01", "objective M04_OBJECTIVE_03"})
    EXPECT_NE(std::find(events.begin(), events.end(), objective), events.end()) << objective;
}

TEST(Mission04PlayProgram, NobodyActingTheEndangeredFreezeAtTheLimitAndTheMissionFails) {
  const missionplay::Run run = missionplay::RunPlay(std::string(ZUN_PLAY_DIR) + "/mission04_lose.play", 16000);
  EXPECT_EQ(run.code, 0);
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines.back(), "PLAY PASSED");
  const std::vector<std::string> events = missionplay::Events(run);
  for (const char* event : {"hint HINT_M04_03", "hint HINT_M04_04", "hint HINT_M04_05", "fail M04_TOO_MANY_FROSTBITTEN"})
    EXPECT_NE(std::find(events.begin(), events.end(), event), events.end()) << event;
}

TEST(Mission04PlayProgram, TheLossRunsTwiceAlikeAndASaveAndLoadBetweenTheWarningsChangesNothing) {
  const std::string script = std::string(ZUN_PLAY_DIR) + "/mission04_lose.play";
  std::ifstream file(script);
  std::stringstream text;
  text << file.rdbuf();
  std::string halfway = text.str();
  const std::string marker = "until hint HINT_M04_04";
  const size_t at = halfway.find(marker);
  ASSERT_NE(at, std::string::npos);
  halfway.insert(at, "run 100\nsave half\nload half\n");
  std::string plainText = text.str();
  plainText.insert(plainText.find(marker), "run 100\n");
  // A folder of its own: parallel runs never share the files.
  const std::filesystem::path folder = testsupport::MakeTempFolder("zun-mission04-halfway");
  ASSERT_FALSE(folder.empty());
  std::ofstream(folder / "plain.play") << plainText;
  std::ofstream(folder / "halfway.play") << halfway;
  const missionplay::Run first = missionplay::RunPlay((folder / "plain.play").string(), 16000);
  const missionplay::Run second = missionplay::RunPlay((folder / "plain.play").string(), 16000);
  const missionplay::Run reloaded = missionplay::RunPlay((folder / "halfway.play").string(), 16000);
  testsupport::RemoveTree(folder);
  ASSERT_FALSE(first.lines.empty());
  EXPECT_EQ(first.lines.back(), "PLAY PASSED");
  EXPECT_EQ(second.lines, first.lines);
  EXPECT_EQ(reloaded.code, 0);
  EXPECT_EQ(reloaded.lines, first.lines);
}

TEST(Mission04PlayProgram, APlayerRescuesEveryoneAndWinsTwiceAlikeAndThroughASaveAndLoadOnceTheBuriedAreFound) {
  const std::string script = std::string(ZUN_PLAY_DIR) + "/mission04_win.play";
  std::ifstream file(script);
  std::stringstream text;
  text << file.rdbuf();
  std::string halfway = text.str();
  const std::string marker = "until actor RTW idle within 60";
  const size_t at = halfway.find(marker);
  ASSERT_NE(at, std::string::npos);
  halfway.insert(at, "save found\nload found\n");
  const std::filesystem::path folder = testsupport::MakeTempFolder("zun-mission04-win");
  ASSERT_FALSE(folder.empty());
  std::ofstream(folder / "halfway.play") << halfway;
  const missionplay::Run first = missionplay::RunPlay(script, 12000);
  const missionplay::Run second = missionplay::RunPlay(script, 12000);
  const missionplay::Run reloaded = missionplay::RunPlay((folder / "halfway.play").string(), 12000);
  testsupport::RemoveTree(folder);
  EXPECT_EQ(first.code, 0);
  ASSERT_FALSE(first.lines.empty());
  EXPECT_EQ(first.lines.back(), "PLAY PASSED");
  const std::vector<std::string> events = missionplay::Events(first);
  for (const char* event : {"objective M04_OBJECTIVE_01 solved", "objective M04_OBJECTIVE_03 solved", "achievement 6",
                            "result 1"})
    EXPECT_NE(std::find(events.begin(), events.end(), event), events.end()) << event;
  for (const std::string& event : events) EXPECT_EQ(event.find("fail"), std::string::npos) << event;
  EXPECT_EQ(second.lines, first.lines);
  EXPECT_EQ(reloaded.code, 0);
  EXPECT_EQ(reloaded.lines, first.lines);
}

TEST(Mission04PlayProgram, CiviliansLedIntoATrapBringOutAWolfShownInTheWolfCutSceneOnce) {
  const missionplay::Run run = missionplay::RunPlay(std::string(ZUN_PLAY_DIR) + "/mission04_trap.play", 8000);
  EXPECT_EQ(run.code, 0);
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines.back(), "PLAY PASSED");
  const std::vector<std::string> events = missionplay::Events(run);
  // The intro's cut-scene and the wolf's: two of each, in turn.
  EXPECT_EQ(std::count(events.begin(), events.end(), "cutscene on"), 2);
  EXPECT_EQ(std::count(events.begin(), events.end(), "cutscene off"), 2);
}

}  // namespace
