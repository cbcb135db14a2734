// The program itself, headless with one tick a frame, plays the seventh campaign mission's start
// (play/mission07_start.play) through ZUN_PLAY_SCRIPT: the mission starts from its campaign entry
// on the towers and bridges in the ice, the intro flies in a cut-scene, the two objectives are
// listed at its end and the first tutorial hint comes while the police van is still full; and the
// mission left to itself (play/mission07_lose.play), played twice to the same transcript: the
// first tower burns until a part of it is down and the mission fails; and the mission won by a
// player's orders (play/mission07_win.play), twice to one transcript, and saved and loaded once
// the first injured person is aboard the ambulance with the transcript of the play without it.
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

TEST(Mission07PlayProgram, TheIntroFliesTheObjectivesAppearAndTheFirstTutorialHintFollows) {
  const missionplay::Run run = missionplay::RunPlay(std::string(ZUN_PLAY_DIR) + "/mission07_start.play");
  EXPECT_EQ(run.code, 0);
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines.back(), "PLAY PASSED");
  const std::vector<std::string> events = missionplay::Events(run);
  EXPECT_TRUE(missionplay::InOrder(events, {"cutscene on", "objective M07_OBJECTIVE_01", "cutscene off",
                                            "hint HINT_M07_TUTORIAL_01"}));
  for (const char* objective : {"objective M07_OBJECTIVE_01", "objective M07_OBJECTIVE_02"})
    EXPECT_EQ(std::count(events.begin(), events.end(), objective), 1) << objective;
  // The walkway and the top burn from the start: nothing has caught fire a second time.
  EXPECT_EQ(std::find(events.begin(), events.end(), "hint HINT_M07_TUTORIAL_12"), events.end());
}

TEST(Mission07PlayProgram, LeftBurningTheFirstTowerFailsTheMissionTheSameWayTwice) {
  std::vector<std::string> transcripts[2];
  for (std::vector<std::string>& transcript : transcripts) {
    const missionplay::Run run = missionplay::RunPlay(std::string(ZUN_PLAY_DIR) + "/mission07_lose.play", 40000);
    EXPECT_EQ(run.code, 0);
    ASSERT_FALSE(run.lines.empty());
    EXPECT_EQ(run.lines.back(), "PLAY PASSED");
    transcript = missionplay::Events(run);
    EXPECT_NE(std::find(transcript.begin(), transcript.end(), "fail HINT_M07_FAIL01"), transcript.end());
  }
  EXPECT_EQ(transcripts[0], transcripts[1]);
}

TEST(Mission07PlayProgram, APlayerPutsOutTheTowerAndCaresForTheInjuredAndWinsTwiceAlikeAndThroughASaveAndLoad) {
  const std::string script = std::string(ZUN_PLAY_DIR) + "/mission07_win.play";
  std::ifstream file(script);
  std::stringstream text;
  text << file.rdbuf();
  std::string halfway = text.str();
  const std::string marker = "until actor injured2 treated within 120";
  const size_t at = halfway.find(marker);
  ASSERT_NE(at, std::string::npos);
  halfway.insert(at, "save aboard\nload aboard\n");
  const std::filesystem::path folder = testsupport::MakeTempFolder("zun-mission07-win");
  ASSERT_FALSE(folder.empty());
  std::ofstream(folder / "halfway.play") << halfway;
  const missionplay::Run first = missionplay::RunPlay(script, 40000);
  const missionplay::Run second = missionplay::RunPlay(script, 40000);
  const missionplay::Run reloaded = missionplay::RunPlay((folder / "halfway.play").string(), 40000);
  testsupport::RemoveTree(folder);
  EXPECT_EQ(first.code, 0);
  ASSERT_FALSE(first.lines.empty());
  EXPECT_EQ(first.lines.back(), "PLAY PASSED");
  const std::vector<std::string> events = missionplay::Events(first);
  std::vector<size_t> order;
  for (const char* event : {"hint HINT_M07_TUTORIAL_05", "hint HINT_M07_TUTORIAL_02", "objective M07_OBJECTIVE_01 solved",
                            "result 1"}) {
    const auto found = std::find(events.begin(), events.end(), event);
    ASSERT_NE(found, events.end()) << event;
    order.push_back(static_cast<size_t>(found - events.begin()));
  }
  // The cannon's hint comes with its order, the megaphone's once it is fetched, and the win last.
  EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
  EXPECT_NE(std::find(events.begin(), events.end(), "objective M07_OBJECTIVE_02 solved"), events.end());
  for (const std::string& event : events) EXPECT_EQ(event.find("fail"), std::string::npos) << event;
  EXPECT_EQ(second.lines, first.lines);
  EXPECT_EQ(reloaded.code, 0);
  EXPECT_EQ(reloaded.lines, first.lines);
}

}  // namespace
