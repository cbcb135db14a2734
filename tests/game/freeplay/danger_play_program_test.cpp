// The program itself plays the persons-in-danger scripts of tests/freeplay/play/ headless on the
// demo map with the draws off, each as its own case: the quake announced at the end of its
// shaking and, in another, its houses put out and its injured taken away, the missing person
// placed and announced, the window person jumping when left alone,
// a walker near a hidden bomb who plants it and gets away, the track person talked down, the
// drowning person brought ashore and taken away, a missing person found alive by a rescue dog and
// taken away, and a dead missing person found by a rescue dog whose murderer is arrested; none
// writes a "?" line. On its own test map, the track person talked down and a sniper stopped by a
// sharp shooter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/freeplay/freeplay_play_program.h"

namespace {

void DangerPlayPasses(const char* script, const char* started, const char* tolerated = nullptr) {
  const FspRun run = FspPlay(script);
  EXPECT_EQ(run.code, 0) << ::testing::PrintToString(run.play) << ::testing::PrintToString(run.errors);
  ASSERT_FALSE(run.play.empty());
  EXPECT_EQ(run.play.back(), "PLAY PASSED");
  bool announced = false;
  for (const std::string& line : run.play) announced = announced || line.find(started) != std::string::npos;
  EXPECT_TRUE(announced) << started;
  std::vector<std::string> errors;
  for (const std::string& line : run.errors)
    if (tolerated == nullptr || line.find(tolerated) == std::string::npos) errors.push_back(line);
  EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
}

// Announced at its first fire, within the shaking.
TEST(DangerPlayProgram, TheQuakeIsAnnouncedWhileItShakes) {
  DangerPlayPasses("danger_quake.play", "started EFPEarthquake");
}

TEST(DangerPlayProgram, TheMissingPersonIsPlacedAndAnnounced) {
  DangerPlayPasses("danger_missing.play", "started EFPMissingPerson");
}

// Over its six minutes the town's traffic and walkers may find a spawn point blocked (the main
// road's, or the walkers' in the west once the camera has moved to the window), which the jumper
// has nothing to do with: those warnings alone are let through.
TEST(DangerPlayProgram, TheWindowPersonLeftAloneJumpsAndTheEventFails) {
  DangerPlayPasses("danger_window.play", "failed EFPEventSuicideWindow", "?SpawnPoint \"");
}

// The bomber's event starts hidden: the map's hidden bombs and a walker within reach of one are
// all it needs to start (the trigger step fails the play otherwise). The walker plants the bomb,
// which announces the event, and left alone gets away along its escape path: the event fails.
// The escape and the fire of the bomb, which has to burn out before the event ends, last six to
// eight game minutes: the play gets its steps' twelve minutes of frames and, on a busy machine,
// twelve program deadlines.
TEST(DangerPlayProgram, AWalkerNearAHiddenBombPlantsItAndGetsAwayLeftAlone) {
  const FspRun run = FspPlay("danger_bomber.play", 12 * child::kDeadline, 14500);
  EXPECT_EQ(run.code, 0) << ::testing::PrintToString(run.play) << ::testing::PrintToString(run.errors);
  ASSERT_FALSE(run.play.empty());
  EXPECT_EQ(run.play.back(), "PLAY PASSED");
  const std::vector<std::string> expected{"] started EFPBomber nr 0", "] failed EFPBomber nr 0"};
  size_t next = 0;
  for (const std::string& line : run.play)
    if (next < expected.size() && line.find(expected[next]) != std::string::npos) ++next;
  EXPECT_EQ(next, expected.size()) << "announced, then failed: " << ::testing::PrintToString(run.play);
  EXPECT_TRUE(run.errors.empty()) << ::testing::PrintToString(run.errors);
}

// Played by units to a solved end with the kind's point; "?" lines fail it unless they hold the
// tolerated text. A play longer than ten game minutes passes its frame limit.
void DangerPlaySolves(const char* script, const char* kind, const char* tolerated = nullptr, int maxFrames = 12000) {
  const FspRun run = FspPlay(script, kFspPlayDeadline, maxFrames);
  EXPECT_EQ(run.code, 0) << ::testing::PrintToString(run.play) << ::testing::PrintToString(run.errors);
  ASSERT_FALSE(run.play.empty());
  EXPECT_EQ(run.play.back(), "PLAY PASSED");
  const std::vector<std::string> expected{std::string("] started ") + kind + " nr ",
                                          std::string("] solved ") + kind + " nr 0 points 1"};
  size_t next = 0;
  for (const std::string& line : run.play)
    if (next < expected.size() && line.find(expected[next]) != std::string::npos) ++next;
  EXPECT_EQ(next, expected.size()) << "announced, then solved: " << ::testing::PrintToString(run.play);
  std::vector<std::string> errors;
  for (const std::string& line : run.errors)
    if (tolerated == nullptr || line.find(tolerated) == std::string::npos) errors.push_back(line);
  EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
}

// The civilian at the track path walks onto the rails and lies down; a patrol car's officer
// talks to it, and the seeded talk changes its mind: it gets up and leaves the map.
TEST(DangerPlayProgram, APoliceOfficerTalksTheTrackPersonDown) {
  DangerPlaySolves("danger_track_talkdown.play", "EFPEventSuicideTrack");
}

// A passer-by walks into the lake; a fire engine ordered with two divers brings it ashore, where
// it lies hurt; a doctor treats it and an ambulance takes it away. The fire engine's model has
// only its driver's door, and the divers leaving it report the door they lack: that line alone
// is let through.
TEST(DangerPlayProgram, DiversBringTheDrowningPersonAshoreAndAnAmbulanceTakesItAway) {
  DangerPlaySolves("danger_drowning_rescue.play", "EFPEventSuicideDrowning",
                   "?no door found for animation with door-type 2");
}

// The window person is talked down: policemen of a patrol car talk to its house through the
// megaphone until it changes its mind, and once it has left the event is solved with its point.
TEST(DangerPlayProgram, TheWindowPersonTalkedDownLeavesAndTheEventIsSolved) {
  DangerPlaySolves("danger_window_talkdown.play", "EFPEventSuicideWindow");
}

// The quake's burning house is put out by a fire engine's crew, and its hurt passer-by is treated
// by an emergency doctor and taken away by an ambulance: the event is solved with its point. The
// house burns for some game minutes: the play gets 16000 frames. The fire engine's model lacks
// doors its crew leaves by, which they report: those lines alone are let through.
TEST(DangerPlayProgram, CrewsPutOutTheQuakesHousesAndAmbulancesTakeItsInjuredAway) {
  DangerPlaySolves("danger_quake_rescue.play", "EFPEarthquake", "?no door found for animation with door-type", 16000);
}

// A rescue dog finds the missing person, placed alive and hurt with this seed, and uncovers it;
// the rescue helicopter's doctor treats it and an ambulance takes it away: the event is solved
// with its point. The helicopter's model has no door for its doctor, who reports the door he
// lacks on leaving it: that line alone is let through.
TEST(DangerPlayProgram, ADogFindsTheMissingPersonAliveAndAnAmbulanceTakesItAway) {
  DangerPlaySolves("danger_missing_rescue.play", "EFPMissingPerson", "?no door found for animation with door-type 2");
}

// A rescue dog finds the missing person, placed dead with this seed: the missing person is solved
// with half its point (none) and hands the body over to the homicide, announced next; the
// murderer is arrested and driven away, and the homicide is solved with its point. Over its
// minutes the town's traffic may find its main road blocked at the spawn point, which the events
// have nothing to do with: that warning alone is let through.
TEST(DangerPlayProgram, ADogFindsTheDeadMissingPersonAndTheArrestedMurdererSolvesTheHomicide) {
  const FspRun run = FspPlay("danger_homicide.play");
  EXPECT_EQ(run.code, 0) << ::testing::PrintToString(run.play) << ::testing::PrintToString(run.errors);
  ASSERT_FALSE(run.play.empty());
  EXPECT_EQ(run.play.back(), "PLAY PASSED");
  const std::vector<std::string> expected{"] started EFPMissingPerson nr 0", "] solved EFPMissingPerson nr 0 points 0",
                                          "] started EFPHomicide nr 1", "] solved EFPHomicide nr 1 points 1"};
  size_t next = 0;
  for (const std::string& line : run.play)
    if (next < expected.size() && line.find(expected[next]) != std::string::npos) ++next;
  EXPECT_EQ(next, expected.size()) << "found, handed over, solved: " << ::testing::PrintToString(run.play);
  std::vector<std::string> errors;
  for (const std::string& line : run.errors)
    if (line.find("SpawnPoint \"nomp_traffic_main\": Assigned path \"traffic_car_main\" is blocked.") == std::string::npos)
      errors.push_back(line);
  EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
}

// The persons in danger and the culprits on their test map: the saboteur wrecks the two fire
// engines (a count of wrecked vehicles) and is arrested and driven off; the track person talked
// down by an officer leaves the map, solved; the sniper killed by a sharp shooter's aimed shot
// lies through the dead-person countdown, his body is taken off the map and the event is lost;
// the window person jumps unhurt onto the jump cushion, is arrested and driven off, solved.
TEST(DangerPlayProgram, TheSuicideMapsCulpritsAndPersonsInDangerMeetTheirUnitsOneAfterAnother) {
  FspRun run = FspPlay("fp_suicide.play", kFspPlayDeadline, 16000);
  // The test map has no loading picture of its own: the page shows its plain background.
  std::erase_if(run.errors, [](const std::string& line) {
    return line.rfind("?BLFileSystem::Open(\"base:", 0) == 0 && line.find("/bg_") != std::string::npos;
  });
  EXPECT_EQ(run.code, 0) << ::testing::PrintToString(run.play) << ::testing::PrintToString(run.errors);
  ASSERT_FALSE(run.play.empty());
  EXPECT_EQ(run.play.back(), "PLAY PASSED");
  const std::vector<std::string> expected{"] started EFPSaboteur nr 0",       "] solved EFPEventSuicideTrack nr 1 points 1",
                                          "] started EFPSniper nr 2",         "] failed EFPSniper nr 2",
                                          "] started EFPEventSuicideWindow nr 3", "] solved EFPEventSuicideWindow nr 3 points 1"};
  size_t next = 0;
  for (const std::string& line : run.play)
    if (next < expected.size() && line.find(expected[next]) != std::string::npos) ++next;
  EXPECT_EQ(next, expected.size()) << ::testing::PrintToString(run.play);
  EXPECT_TRUE(run.errors.empty()) << ::testing::PrintToString(run.errors);
}

}  // namespace
