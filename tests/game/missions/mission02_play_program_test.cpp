// The program itself, headless with one tick a frame, plays the second campaign mission's start
// (play/mission02_start.play) through ZUN_PLAY_SCRIPT: the mission starts on its map through the
// campaign, its three objectives are added and the intro flight plays to its end; saved and
// loaded once the flight is over, the play goes on with the same transcript. And its first
// incidents (play/mission02_incidents.play): the evacuation reminder, an evacuation whose
// evacuees leave unharmed, and the cat fetched from its tree by the turntable ladder; and the
// fire spread (play/mission02_sparks.play): sparks set the next house alight; the fire left
// alone reaching the house that explodes (play/mission02_blast.play); and the mission lost with
// no order given (play/mission02_lose.play).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/game/missions/mission_play_run.h"
#include "tests/support/temp_tree.h"

namespace {

using Mission02PlayRun = missionplay::Run;

Mission02PlayRun RunMission02Play(const std::string& script) { return missionplay::RunPlay(script); }

std::vector<std::string> Mission02Events(const Mission02PlayRun& run) { return missionplay::Events(run); }

const std::string kMission02Script = std::string(ZUN_PLAY_DIR) + "/mission02_start.play";

// Nobody injured is in sight at the start (the injured of building 04 and the house explosion's
// victims are hidden), so objective 2 is solved at once with its message; the contaminated "ill"
// person keeps objective 1 open. The end of the flight announces the new unit in four hints.
// Half a minute after the flight, with no evacuation ordered, the
// supervisor reminds the player of the evacuation houses.
TEST(Mission02PlayProgram, TheObjectivesAreAddedAndTheIntroFlightPlaysToItsEnd) {
  const Mission02PlayRun run = RunMission02Play(kMission02Script);
  EXPECT_EQ(run.code, 0);
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines.back(), "PLAY PASSED");
  EXPECT_EQ(Mission02Events(run),
            (std::vector<std::string>{"cutscene on", "message HINT_M02_OBJ_03", "objective M02_OBJECTIVE_01",
                                      "objective M02_OBJECTIVE_02 solved", "objective M02_OBJECTIVE_03",
                                      "cutscene off", "hint HINT_M02_NEW_UNIT_01", "hint HINT_M02_NEW_UNIT_02",
                                      "hint HINT_M02_NEW_UNIT_03", "hint HINT_M02_NEW_UNIT_04", "hint HINT_M02_03"}));
}

// Saved and loaded after the intro flight, the play goes on with the transcript of the play
// without the save and load.
TEST(Mission02PlayProgram, ASaveAndLoadAfterTheIntroFlightLeavesTheTranscriptAsItWas) {
  std::ifstream file(kMission02Script);
  std::stringstream text;
  text << file.rdbuf();
  std::string halfway = text.str();
  const std::string marker = "select firefighter\n";
  const size_t at = halfway.find(marker);
  ASSERT_NE(at, std::string::npos);
  halfway.insert(at, "save half\nload half\n");
  // A folder of its own: parallel runs (and other checkouts on the machine) never share the file.
  const std::filesystem::path folder = testsupport::MakeTempFolder("zun-mission02-halfway");
  ASSERT_FALSE(folder.empty());
  const std::filesystem::path path = folder / "halfway.play";
  std::ofstream(path) << halfway;
  const Mission02PlayRun plain = RunMission02Play(kMission02Script);
  const Mission02PlayRun reloaded = RunMission02Play(path.string());
  testsupport::RemoveTree(folder);
  EXPECT_EQ(reloaded.code, 0);
  ASSERT_FALSE(plain.lines.empty());
  EXPECT_EQ(plain.lines.back(), "PLAY PASSED");
  EXPECT_EQ(reloaded.lines, plain.lines);
}

// The reminder plays once "Hint03Time" has passed with no evacuation ordered; the police
// helicopter evacuates "evak01" before any house burns (so no house's fire opens a spawn point
// with "HINT_M02_02"), its evacuees walk off along their path unharmed, and the ladder's basket
// brings the cat down: achievement 3, once.
TEST(Mission02PlayProgram, TheEvacuationReminderAnEvacuationAndTheCatFetchedByTheLadder) {
  const Mission02PlayRun run = missionplay::RunPlay(std::string(ZUN_PLAY_DIR) + "/mission02_incidents.play", 8000);
  EXPECT_EQ(run.code, 0);
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines.back(), "PLAY PASSED");
  const std::vector<std::string> events = Mission02Events(run);
  const auto reminder = std::find(events.begin(), events.end(), "hint HINT_M02_03");
  const auto cat = std::find(events.begin(), events.end(), "achievement 3");
  ASSERT_NE(reminder, events.end());
  ASSERT_NE(cat, events.end());
  EXPECT_LT(reminder, cat);
  EXPECT_EQ(std::count(events.begin(), events.end(), "achievement 3"), 1);
  EXPECT_EQ(std::count(events.begin(), events.end(), "hint HINT_M02_02"), 0);
  EXPECT_EQ(std::count(events.begin(), events.end(), "hint HINT_M02_03"), 1);
}

// The house burning from the start carries its fire on by sparks: the next house catches fire
// within four minutes, and the mission neither ends nor fails meanwhile.
TEST(Mission02PlayProgram, SparksCarryTheFireFromABurningHouseToTheNextHouse) {
  const Mission02PlayRun run = missionplay::RunPlay(std::string(ZUN_PLAY_DIR) + "/mission02_sparks.play", 8000);
  EXPECT_EQ(run.code, 0);
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines.back(), "PLAY PASSED");
}

// With no order given the fire runs on from house to house: sparks carry it to the next house,
// it creeps into the station building beside that one (whose explosion brings out a hanging
// person) and the station's sparks set the first roof house alight, which hurts the person on its
// roof. Nobody is tended, and the dead fail the mission: result 2 with "TOO_MANY_DIED", after the
// roof person was hurt ("HINT_M02_15") and never a success.
TEST(Mission02PlayProgram, WithNoOrdersTheFireSpreadsHurtsTheRoofPersonAndTooManyDie) {
  const Mission02PlayRun run = missionplay::RunPlay(std::string(ZUN_PLAY_DIR) + "/mission02_lose.play", 30000);
  EXPECT_EQ(run.code, 0);
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines.back(), "PLAY PASSED");
  const std::vector<std::string> events = Mission02Events(run);
  const auto roof = std::find(events.begin(), events.end(), "hint HINT_M02_15");
  const auto fail = std::find(events.begin(), events.end(), "fail TOO_MANY_DIED");
  ASSERT_NE(roof, events.end());
  ASSERT_NE(fail, events.end());
  EXPECT_LT(roof, fail);
  EXPECT_EQ(std::count(events.begin(), events.end(), "hint HINT_M02_20"), 1);
  EXPECT_EQ(std::count(events.begin(), events.end(), "result 1"), 0);
}

// The fire left alone reaches the house behind the station: its cut-scene comes after the
// station's, the house blows up and after the black screen the ruin and the victims stand in its
// place; the cut-scene's end plays "HINT_M02_19" once.
TEST(Mission02PlayProgram, TheFireReachesTheHouseThatExplodesAndLeavesTheRuin) {
  const Mission02PlayRun run = missionplay::RunPlay(std::string(ZUN_PLAY_DIR) + "/mission02_blast.play", 30000);
  EXPECT_EQ(run.code, 0);
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines.back(), "PLAY PASSED");
  const std::vector<std::string> events = Mission02Events(run);
  EXPECT_EQ(std::count(events.begin(), events.end(), "cutscene on"), 3);
  EXPECT_EQ(std::count(events.begin(), events.end(), "hint HINT_M02_19"), 1);
  const auto station = std::find(events.begin(), events.end(), "hint HINT_M02_20");
  const auto house = std::find(events.begin(), events.end(), "hint HINT_M02_19");
  ASSERT_NE(station, events.end());
  EXPECT_LT(station, house);
}

// Won by a player's orders: an evacuation, the cat fetched and every sick person healed while the
// fire reaches a library. Only then does the final cut-scene begin (after the last objective is
// solved); the first convoy vehicle plays "HINT_M02_23" once, and the mission succeeds with
// nobody hurt on the way and never a failure.
TEST(Mission02PlayProgram, APlayerWinsTheMissionThroughTheConvoyFinale) {
  const Mission02PlayRun run = missionplay::RunPlay(std::string(ZUN_PLAY_DIR) + "/mission02_win.play", 12000);
  EXPECT_EQ(run.code, 0);
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines.back(), "PLAY PASSED");
  const std::vector<std::string> events = Mission02Events(run);
  const auto library = std::find(events.begin(), events.end(), "objective M02_OBJECTIVE_03 solved");
  const auto finale = std::find(library, events.end(), "cutscene on");
  const auto convoy = std::find(events.begin(), events.end(), "hint HINT_M02_23");
  const auto won = std::find(events.begin(), events.end(), "result 1");
  ASSERT_NE(library, events.end());
  ASSERT_NE(finale, events.end());
  ASSERT_NE(convoy, events.end());
  ASSERT_NE(won, events.end());
  EXPECT_LT(finale, convoy);
  EXPECT_LT(convoy, won);
  EXPECT_EQ(std::count(events.begin(), events.end(), "cutscene on"), 2);
  EXPECT_EQ(std::count(events.begin(), events.end(), "hint HINT_M02_23"), 1);
  EXPECT_EQ(std::count(events.begin(), events.end(), "achievement 3"), 1);
  EXPECT_EQ(std::count(events.begin(), events.end(), "hint HINT_M02_15"), 0);
  EXPECT_EQ(std::count_if(events.begin(), events.end(), [](const std::string& e) { return e.rfind("fail ", 0) == 0; }), 0);
}

}  // namespace
