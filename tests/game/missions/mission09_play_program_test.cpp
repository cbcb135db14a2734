// The program itself, headless with one tick a frame, plays the ninth campaign mission's start
// from its campaign entry (play/mission09_start.play): the rain starts at 0.2, the intro flies
// in a cut-scene, and at its end the crew jumps from the ship, the crew's objective appears and
// the cloud routes run; the crew's rescue (play/mission09_boats.play): the boat fishes the three
// of them out of the water and lands them, which solves the crew's objective; a decontamination
// (play/mission09_decon.play): a contaminated firefighter boards the decontamination unit and
// the objective counts him; its truck accident (play/mission09_truck.play): a cloud reaches the truck,
// the camera follows it into the house, and the crash's fires and injured bring their objectives;
// its loss (play/mission09_lose.play): units walk into the first cloud until 25 persons are
// contaminated and the radiation is out of control; and the decontamination along the quay
// (play/mission09_quay.play): the hazardous-materials firefighters lead the ten contaminated
// civilians and dockworkers into the decontamination unit one after another and carry the two
// injured ones in, the unit moving on after each run, until the objective is solved; and the
// whole mission won (play/mission09_win.play): the crew treated on the quay and driven away, the
// contaminated decontaminated, the house the truck hit put out and the two dockworkers treated
// and driven away, the achievement shown, then result 1. Two runs of the same play give the same
// transcript, and so do the quay's and the win's plays saved and loaded halfway.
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

TEST(Mission09PlayProgram, TheRainStartsTheIntroFliesTheCrewJumpsAndTheCloudsComeTheSameWayTwice) {
  const std::string script = std::string(ZUN_PLAY_DIR) + "/mission09_start.play";
  std::vector<std::string> transcripts[2];
  for (std::vector<std::string>& events : transcripts) {
    const missionplay::Run run = missionplay::RunPlay(script);
    EXPECT_EQ(run.code, 0);
    ASSERT_FALSE(run.lines.empty());
    EXPECT_EQ(run.lines.back(), "PLAY PASSED");
    events = missionplay::Events(run);
    const auto on = std::find(events.begin(), events.end(), "cutscene on");
    const auto off = std::find(events.begin(), events.end(), "cutscene off");
    const auto crew = std::find(events.begin(), events.end(), "objective M09_OBJECTIVE_03");
    ASSERT_NE(on, events.end());
    ASSERT_NE(off, events.end());
    ASSERT_NE(crew, events.end());
    // The flight's end lists the crew's objective; the cinema bars slide out after it.
    EXPECT_LT(on - events.begin(), crew - events.begin());
    EXPECT_LT(crew - events.begin(), off - events.begin());
    // The intro's end announces the new unit.
    EXPECT_NE(std::find(events.begin(), events.end(), "hint HINT_M09_NEW_UNIT_01"), events.end());
  }
  EXPECT_EQ(transcripts[0], transcripts[1]);
}

TEST(Mission09PlayProgram, TheBoatLandsTheWholeCrewAndSolvesItsObjectiveTheSameWayTwice) {
  const std::string script = std::string(ZUN_PLAY_DIR) + "/mission09_boats.play";
  std::vector<std::string> transcripts[2];
  for (std::vector<std::string>& events : transcripts) {
    const missionplay::Run run = missionplay::RunPlay(script, 16000);
    EXPECT_EQ(run.code, 0);
    ASSERT_FALSE(run.lines.empty());
    EXPECT_EQ(run.lines.back(), "PLAY PASSED");
    events = missionplay::Events(run);
    EXPECT_EQ(std::count(events.begin(), events.end(), "objective M09_OBJECTIVE_03 solved"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "message HINT_M09_OBJ_02b"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "hint HINT_M09_11"), 0) << "a boat picked someone up";
  }
  EXPECT_EQ(transcripts[0], transcripts[1]);
}

TEST(Mission09PlayProgram, AContaminatedFirefighterLeavesTheDecontaminationUnitCleanTheSameWayTwice) {
  const std::string script = std::string(ZUN_PLAY_DIR) + "/mission09_decon.play";
  std::vector<std::string> transcripts[2];
  for (std::vector<std::string>& events : transcripts) {
    const missionplay::Run run = missionplay::RunPlay(script, 16000);
    EXPECT_EQ(run.code, 0);
    ASSERT_FALSE(run.lines.empty());
    EXPECT_EQ(run.lines.back(), "PLAY PASSED");
    events = missionplay::Events(run);
    const auto squad = std::find(events.begin(), events.end(), "message HINT_M09_09");
    ASSERT_NE(squad, events.end());
    EXPECT_EQ(std::count(events.begin(), events.end(), "hint HINT_M09_08"), 0);
  }
  EXPECT_EQ(transcripts[0], transcripts[1]);
}

TEST(Mission09PlayProgram, ACloudSetsTheTruckOffIntoTheHouseAndItsFiresAndInjuredBringTheirObjectivesTheSameWayTwice) {
  const std::string script = std::string(ZUN_PLAY_DIR) + "/mission09_truck.play";
  std::vector<std::string> transcripts[2];
  for (std::vector<std::string>& events : transcripts) {
    const missionplay::Run run = missionplay::RunPlay(script);
    EXPECT_EQ(run.code, 0);
    ASSERT_FALSE(run.lines.empty());
    EXPECT_EQ(run.lines.back(), "PLAY PASSED");
    events = missionplay::Events(run);
  EXPECT_TRUE(missionplay::InOrder(events, {"objective M09_OBJECTIVE_03", "objective M09_OBJECTIVE_05",
                                            "message HINT_M09_OBJ_03", "objective M09_OBJECTIVE_04"}));
    EXPECT_EQ(std::count(events.begin(), events.end(), "cutscene on"), 2) << "the intro and the truck";
    const auto routes = std::find(events.begin(), events.end(), "hint HINT_M09_03");
    const auto clear = std::find(events.begin(), events.end(), "hint HINT_M09_04");
    ASSERT_NE(routes, events.end());
    ASSERT_NE(clear, events.end());
    EXPECT_LT(routes - events.begin(), clear - events.begin()) << "the all-clear comes after the routes end";
  }
  EXPECT_EQ(transcripts[0], transcripts[1]);
}

TEST(Mission09PlayProgram, UnitsWalkedIntoTheCloudsAreContaminatedUntilTheRadiationIsOutOfControlTheSameWayTwice) {
  const std::string script = std::string(ZUN_PLAY_DIR) + "/mission09_lose.play";
  std::vector<std::string> transcripts[2];
  for (std::vector<std::string>& events : transcripts) {
    const missionplay::Run run = missionplay::RunPlay(script);
    EXPECT_EQ(run.code, 0);
    ASSERT_FALSE(run.lines.empty());
    EXPECT_EQ(run.lines.back(), "PLAY PASSED");
    events = missionplay::Events(run);
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[events.size() - 2], "result 2");
    EXPECT_EQ(events.back(), "fail RADIATION_OUT_OF_CONTROL");
    // The decontamination objective came with the first contamination, the squad's hint once.
    for (const char* line : {"objective M09_OBJECTIVE_02", "message HINT_M09_09", "hint HINT_M09_05", "hint HINT_M09_06"})
      EXPECT_EQ(std::count(events.begin(), events.end(), line), 1) << line;
  }
  EXPECT_EQ(transcripts[0], transcripts[1]);
}

TEST(Mission09PlayProgram, TheFirefightersBringEveryContaminatedIntoTheMovingUnitTwiceAlikeAndThroughALoad) {
  const std::string script = std::string(ZUN_PLAY_DIR) + "/mission09_quay.play";
  // The same play saved and loaded after the fifth person has left the unit clean.
  // About eight minutes of play.
  const missionplay::Run first = missionplay::RunPlay(script, 16000);
  const missionplay::Run second = missionplay::RunPlay(script, 16000);
  const missionplay::Run reloaded =
      missionplay::RunPlayWithStepsAfter(script, "until objective M09_OBJECTIVE_02 counts 5 of 12 within 5\n",
                                         "save half\nload half\n", 16000);
  EXPECT_EQ(first.code, 0);
  ASSERT_FALSE(first.lines.empty());
  EXPECT_EQ(first.lines.back(), "PLAY PASSED");
  const std::vector<std::string> events = missionplay::Events(first);
  // The crew landed, the truck crashed and every cloud route ended before the first run.
  EXPECT_TRUE(missionplay::InOrder(events, {"objective M09_OBJECTIVE_03 solved", "objective M09_OBJECTIVE_04",
                                            "hint HINT_M09_03"}));
  for (const std::string& event : events) EXPECT_EQ(event.find("fail"), std::string::npos) << event;
  // Solved once, when the last one left the unit clean: nobody was contaminated again.
  EXPECT_EQ(std::count(events.begin(), events.end(), "objective M09_OBJECTIVE_02 solved"), 1);
  EXPECT_EQ(std::count(events.begin(), events.end(), "objective M09_OBJECTIVE_02 unsolved"), 0);
  EXPECT_TRUE(missionplay::InOrder(events, {"hint HINT_M09_03", "message HINT_M09_OBJ_01b"}));
  EXPECT_EQ(second.lines, first.lines);
  EXPECT_EQ(reloaded.code, 0);
  EXPECT_EQ(reloaded.lines, first.lines);
}

TEST(Mission09PlayProgram, TheCrewAndTheDockworkersAreTreatedAndDrivenAwayAndTheMissionIsWonTwiceAlikeAndThroughALoad) {
  const std::string script = std::string(ZUN_PLAY_DIR) + "/mission09_win.play";
  // The same play saved and loaded once everyone is clean, before the dockworkers are treated.
  // About eleven and a half minutes of play.
  const missionplay::Run first = missionplay::RunPlay(script, 20000);
  const missionplay::Run second = missionplay::RunPlay(script, 20000);
  const missionplay::Run reloaded =
      missionplay::RunPlayWithStepsAfter(script, "until objective M09_OBJECTIVE_02 solved within 5\n",
                                         "save half\nload half\n", 20000);
  EXPECT_EQ(first.code, 0);
  ASSERT_FALSE(first.lines.empty());
  EXPECT_EQ(first.lines.back(), "PLAY PASSED");
  const std::vector<std::string> events = missionplay::Events(first);
  for (const std::string& event : events) EXPECT_EQ(event.find("fail"), std::string::npos) << event;
  // The crew landed before everyone was clean; the injured were driven away after it; no civil
  // car was hit, so the achievement's window came before the win, and the win is the last event.
  EXPECT_TRUE(missionplay::InOrder(events, {"objective M09_OBJECTIVE_03 solved", "objective M09_OBJECTIVE_02 solved",
                                            "message HINT_M09_OBJ_04a", "achievement 8", "result 1"}));
  EXPECT_EQ(std::count(events.begin(), events.end(), "hint HINT_M09_14"), 0) << "a civil car was hit";
  for (const char* line : {"objective M09_OBJECTIVE_02 solved", "objective M09_OBJECTIVE_04 solved", "achievement 8",
                           "result 1"})
    EXPECT_EQ(std::count(events.begin(), events.end(), line), 1) << line;
  EXPECT_EQ(std::count(events.begin(), events.end(), "objective M09_OBJECTIVE_04 unsolved"), 0);
  EXPECT_EQ(std::count(events.begin(), events.end(), "objective M09_OBJECTIVE_05 unsolved"), 0) << "a fire came back";
  EXPECT_EQ(second.lines, first.lines);
  EXPECT_EQ(reloaded.code, 0);
  EXPECT_EQ(reloaded.lines, first.lines);
}

}  // namespace
