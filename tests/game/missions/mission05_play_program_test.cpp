// The program itself, headless with one tick a frame, plays the fifth campaign mission's start
// (play/mission05_start.play) through ZUN_PLAY_SCRIPT: the mission starts from its campaign entry
// on the harbour in the rain, the intro flies in a cut-scene, the five objectives are listed at
// its end and the rain fades out; and the mission left to itself (play/mission05_drowned.play):
// the ship sinks, its crew jumps, the drowning drift into the whirlpool and the mission fails;
// and the rescue from the water (play/mission05_rescue.play): the boat fetches every drifting
// person and the ship's crew and anchors at the boat stage, from near it and from far out; the
// mission lost (play/mission05_lose.play): the transporter's boat set into the water and driven
// into the whirlpool is pulled, captured, caught and sunk, and with no boat left in service the
// mission fails; and the mission won (play/mission05_win.play).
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

TEST(Mission05PlayProgram, TheIntroFliesTheObjectivesAppearAndTheRainFadesOut) {
  const missionplay::Run run = missionplay::RunPlay(std::string(ZUN_PLAY_DIR) + "/mission05_start.play");
  EXPECT_EQ(run.code, 0);
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines.back(), "PLAY PASSED");
  const std::vector<std::string> events = missionplay::Events(run);
  const auto on = std::find(events.begin(), events.end(), "cutscene on");
  const auto listed = std::find(events.begin(), events.end(), "objective M05_OBJECTIVE_04");
  ASSERT_NE(on, events.end());
  ASSERT_NE(listed, events.end());
  EXPECT_LT(on - events.begin(), listed - events.begin());
  for (const char* objective : {"objective M05_OBJECTIVE_01", "objective M05_OBJECTIVE_05", "objective M05_OBJECTIVE_06",
                                "objective M05_OBJECTIVE_07"})
    EXPECT_EQ(std::count(events.begin(), events.end(), objective), 1) << objective;
  // The introduction's end gives the new-unit hints.
  EXPECT_NE(std::find(events.begin(), events.end(), "hint HINT_M05_NEW_UNIT_01"), events.end());
}

TEST(Mission05PlayProgram, LeftToItselfTheShipSinksItsCrewDriftsIntoTheWhirlpoolAndTheMissionFails) {
  const missionplay::Run run = missionplay::RunPlay(std::string(ZUN_PLAY_DIR) + "/mission05_drowned.play", 16000);
  EXPECT_EQ(run.code, 0);
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines.back(), "PLAY PASSED");
  const std::vector<std::string> events = missionplay::Events(run);
  EXPECT_TRUE(missionplay::InOrder(events, {"hint HINT_M05_12", "hint HINT_M05_07", "hint HINT_M05_08a",
                                            "hint HINT_M05_09", "fail TOO_MANY_DIED"}));
  // Each drowning person is announced at the trigger once: one first hint.
  EXPECT_EQ(std::count(events.begin(), events.end(), "hint HINT_M05_08a"), 1);
}

TEST(Mission05PlayProgram, TheBoatFetchesEveryoneFromTheWaterBeforeTheWhirlpoolAndAnchorsFromFarOutTheSameWayTwice) {
  const std::string script = std::string(ZUN_PLAY_DIR) + "/mission05_rescue.play";
  const missionplay::Run run = missionplay::RunPlay(script, 16000);
  EXPECT_EQ(run.code, 0);
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines.back(), "PLAY PASSED");
  const std::vector<std::string> events = missionplay::Events(run);
  // The persons adrift are all aboard before the crew jumps; the jumpers open the objective again
  // and their rescue closes it a second time. Nobody reaches the whirlpool.
  EXPECT_TRUE(missionplay::InOrder(events, {"objective M05_OBJECTIVE_06 solved", "hint HINT_M05_07",
                                            "objective M05_OBJECTIVE_06 unsolved"}));
  EXPECT_EQ(std::count(events.begin(), events.end(), "objective M05_OBJECTIVE_06 solved"), 2);
  EXPECT_EQ(events.back(), "objective M05_OBJECTIVE_06 solved");
  EXPECT_EQ(std::find(events.begin(), events.end(), "hint HINT_M05_09"), events.end());
  EXPECT_EQ(std::find(events.begin(), events.end(), "fail TOO_MANY_DIED"), events.end());
  const missionplay::Run second = missionplay::RunPlay(script, 16000);
  EXPECT_EQ(second.code, 0);
  EXPECT_EQ(missionplay::Events(second), events);
}

// The transporter's boat, set into the water at the stage and sent towards the whirlpool, is pulled
// in, captured and sunk; it is the mission's only boat in service, so its loss fails the mission
// in the same tick in which the wreck's hints play, and a second run gives the same transcript.
// Meanwhile the high-rise's fire, left alone, burns on and climbs to the upper floor, whose
// ignition starts the injury wave (hint 14).
TEST(Mission05PlayProgram, TheTransportersBoatLostToTheWhirlpoolFailsTheMissionTheSameWayTwice) {
  const std::string script = std::string(ZUN_PLAY_DIR) + "/mission05_lose.play";
  const missionplay::Run first = missionplay::RunPlay(script, 16000);
  EXPECT_EQ(first.code, 0);
  ASSERT_FALSE(first.lines.empty());
  EXPECT_EQ(first.lines.back(), "PLAY PASSED");
  const std::vector<std::string> events = missionplay::Events(first);
  EXPECT_TRUE(missionplay::InOrder(events, {"hint HINT_M05_10", "hint HINT_M05_11", "hint HINT_M05_14",
                                            "hint HINT_M05_01", "hint HINT_M05_SUPPLY_02", "result 2",
                                            "fail TOO_MANY_SQUAD_VEHICLES_DESTROYED"}));
  // Each whirlpool hint plays once, and nobody drowned on the way.
  EXPECT_EQ(std::count(events.begin(), events.end(), "hint HINT_M05_10"), 1);
  EXPECT_EQ(std::count(events.begin(), events.end(), "hint HINT_M05_11"), 1);
  EXPECT_EQ(std::find(events.begin(), events.end(), "fail TOO_MANY_DIED"), events.end());
  const missionplay::Run second = missionplay::RunPlay(script, 16000);
  EXPECT_EQ(second.code, 0);
  EXPECT_EQ(second.lines, first.lines);
}

// Won by a player's orders: the high-rise's two persons and the ship's crew winched up by the
// rope helicopter and set down on the quay, the persons adrift fetched by the boat before the
// whirlpool takes them, the high-rise's fires put out and the rescued treated and carried off.
// The objectives are solved in the order of the rescues, the achievement shows before the win,
// nobody is hurt by the fire or lost; a second run gives the same transcript, and a run saved and
// loaded in the ship's cut-scene (whose camera move and paused timers a savegame does not keep)
// gives the same events.
TEST(Mission05PlayProgram, APlayerWinsTheMissionTheSameWayTwiceAndThroughASaveAndLoadInTheShipsCutscene) {
  const std::string script = std::string(ZUN_PLAY_DIR) + "/mission05_win.play";
  std::ifstream file(script);
  std::stringstream text;
  text << file.rdbuf();
  std::string halfway = text.str();
  const std::string marker = "until hint HINT_M05_13 within 60\n";
  const size_t at = halfway.find(marker);
  ASSERT_NE(at, std::string::npos);
  halfway.insert(at, "until cutscene on within 30\nsave ship\nload ship\n");
  const std::filesystem::path folder = testsupport::MakeTempFolder("zun-mission05-win");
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
  EXPECT_TRUE(missionplay::InOrder(events, {"hint HINT_M05_13", "objective M05_OBJECTIVE_07 solved",
                                            "objective M05_OBJECTIVE_06 solved", "objective M05_OBJECTIVE_05 solved",
                                            "achievement 5", "objective M05_OBJECTIVE_04 solved", "result 1"}));
  // The ship's hints, held back by its cut-scene, come after it, and the timed hints run on.
  for (const char* hint : {"hint HINT_M05_16", "hint HINT_M05_06", "hint HINT_M05_02"})
    EXPECT_NE(std::find(events.begin(), events.end(), hint), events.end()) << hint;
  for (const std::string& event : events) EXPECT_EQ(event.find("fail"), std::string::npos) << event;
  for (const char* hint : {"hint HINT_M05_09", "hint HINT_M05_14", "hint HINT_M05_15", "hint HINT_M05_07"})
    EXPECT_EQ(std::find(events.begin(), events.end(), hint), events.end()) << hint;
  EXPECT_EQ(second.code, 0);
  EXPECT_EQ(second.lines, first.lines);
  EXPECT_EQ(reloaded.code, 0);
  ASSERT_FALSE(reloaded.lines.empty());
  EXPECT_EQ(reloaded.lines.back(), "PLAY PASSED");
  EXPECT_EQ(missionplay::Events(reloaded), events);
}

}  // namespace
