// The program itself plays the street-crime scripts of tests/freeplay/play/ headless on the demo
// map with the draws off, each as its own case: a running amok or a pickpocket left alone reaches
// the open end of its escape path and the event fails; police arrest a running amok, a
// pickpocket or a murderer and drive him away (the murderer's victim rescued by the ambulance); a
// car thief drives off the map, or is stopped by a patrol car on his path and arrested. Police
// ordered only after the announcement, from the west entry where bought units come in, still
// catch a pickpocket, a shoplifter, a car thief and a murderer: the offenders' ways out are long
// enough for them to get there.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "tests/game/freeplay/freeplay_play_program.h"

namespace {

// Whether the line says a vehicle's model lacks the door its crew or load opens by type: the
// generated models of the squad's vehicles have none, and the game says so and goes on.
bool CrimeIsMissingDoorReport(const std::string& line) {
  return line.rfind("?no door found for animation with door-type ", 0) == 0;
}

void CrimePlayPasses(const char* script, const char* started, std::chrono::seconds deadline = kFspPlayDeadline,
                     bool doorsReported = false) {
  FspRun run = FspPlay(script, deadline);
  if (doorsReported) std::erase_if(run.errors, CrimeIsMissingDoorReport);
  EXPECT_EQ(run.code, 0) << ::testing::PrintToString(run.play) << ::testing::PrintToString(run.errors);
  ASSERT_FALSE(run.play.empty());
  EXPECT_EQ(run.play.back(), "PLAY PASSED");
  bool announced = false;
  for (const std::string& line : run.play) announced = announced || line.find(started) != std::string::npos;
  EXPECT_TRUE(announced) << started;
  EXPECT_TRUE(run.errors.empty()) << ::testing::PrintToString(run.errors);
}

TEST(CrimePlayProgram, ARunningAmokLeftAloneGetsAwayAndTheEventFails) {
  CrimePlayPasses("crime_amok_escapes.play", "started EFPRunningAmok");
}

// A patrol car ordered to the quarter lets its crew out beside each other on the raised ground,
// an officer with handcuffs reaches the runner, fights and arrests him; the event stays open
// while the offender is held and while he sits in the car, and ends solved once the car has
// taken him home.
TEST(CrimePlayProgram, PoliceArrestARunningAmokAndDriveHimAwaySolvingTheEvent) {
  CrimePlayPasses("crime_amok_arrest.play", "started EFPRunningAmok");
}

// A civilian robs another: the theft announces the event, the thief flees as a gangster along
// the nearest escape path and, left alone, reaches its open end: the event fails.
TEST(CrimePlayProgram, APickpocketLeftAloneGetsAwayAndTheEventFails) {
  CrimePlayPasses("crime_pickpocket_escapes.play", "started EFPPickpocketing");
}

// Officers wait in the quarter with the handcuffs; the thief is caught after the theft, arrested
// (his list emptied by the arrest keeps the event open), put in the patrol car and driven away:
// the event ends solved with its point.
TEST(CrimePlayProgram, PoliceArrestAPickpocketAndDriveHimAwaySolvingTheEvent) {
  CrimePlayPasses("crime_pickpocket_arrest.play", "started EFPPickpocketing");
}

// A customer of the shop turns thief and flees: a patrol car's officer with handcuffs arrests
// him as he comes out, puts him into the car, and the car takes him home: the event, announced
// at once, stays open while he is held and ends solved once he is gone.
TEST(CrimePlayProgram, PoliceArrestAShopliftingThiefAndDriveHimAwaySolvingTheEvent) {
  CrimePlayPasses("crime_shoplifting_arrest.play", "started EFPEventShopLifting");
}

// A bomber plants a time bomb and flees: an engineer of a technical vehicle defuses the bomb
// (his use hides it and stops its fuse) while a patrol car's officer arrests the bomber, puts
// him into the car and the car takes him home: with nothing burnt the event ends solved.
TEST(CrimePlayProgram, AnEngineerDefusesTheBombAndPoliceDriveTheBomberAwaySolvingTheEvent) {
  CrimePlayPasses("crime_bomber_arrest.play", "started EFPBomber");
}

// A gangster walker steals the parked car and drives off along the car thief's path, which
// announces the event; left alone the car leaves the map at the path's end with him in it, and
// the event fails.
TEST(CrimePlayProgram, ACarThiefLeftAloneDrivesOffTheMapAndTheEventFails) {
  CrimePlayPasses("crime_cartheft_escapes.play", "started EFPEventCarTheft");
}

// A patrol car stands on the car thief's path: the getaway car runs into it and shoots at it
// until it is a wreck, and the thief leaves the car. An officer with handcuffs arrests him, a
// second patrol car takes him home, and the event, open while he is held and aboard, ends solved
// with its point.
TEST(CrimePlayProgram, PoliceStopTheStolenCarAndArrestTheThiefSolvingTheEvent) {
  CrimePlayPasses("crime_cartheft_arrest.play", "started EFPEventCarTheft");
}

// A passer-by turns murderer: he shoots a civilian and turning gangster announces the event. An
// officer with handcuffs arrests him, the patrol car takes him home; the rescue helicopter's
// doctor treats the victim, the ambulance's paramedics lift him and the ambulance takes him home.
// With the murderer gone and nobody of the event hurt, the event ends solved with its point.
TEST(CrimePlayProgram, PoliceArrestAMurdererAndHisVictimIsRescuedSolvingTheEvent) {
  CrimePlayPasses("crime_murderer_arrest.play", "started EFPBecomingMurderer", kFspPlayDeadline, true);
}

// Whether the line says the loading page found no picture of the map's own: the test maps have
// none, and the page shows its plain background.
bool CrimeIsMissingLoadingPicture(const std::string& line) {
  return line.rfind("?BLFileSystem::Open(\"base:", 0) == 0 && line.find("/bg_") != std::string::npos;
}

// The street incidents on their test map, one after another: a pickpocket left alone gets away
// along "escapepath01" and the event fails; a bomber's bomb, announced by its countdown, is
// defused by an engineer's use and the bomber is arrested; a rowdy's first blow announces him and
// he is arrested; an arsonist sets a house's fire, which announces him, the fire is put out and
// he, beaten down by the officer he set upon, is taken away. Each ends as played.
TEST(CrimePlayProgram, TheStreetIncidentsOfTheCrimeMapEndAsPlayed) {
  FspRun run = FspPlay("fp_crime.play", kFspPlayDeadline, 16000);
  std::erase_if(run.errors, CrimeIsMissingLoadingPicture);
  std::erase_if(run.errors, CrimeIsMissingDoorReport);
  EXPECT_EQ(run.code, 0) << ::testing::PrintToString(run.play) << ::testing::PrintToString(run.errors);
  ASSERT_FALSE(run.play.empty());
  EXPECT_EQ(run.play.back(), "PLAY PASSED");
  const char* const ends[] = {"failed EFPPickpocketing", "solved EFPBomber", "solved EFPRowdy", "solved EFPArsonist"};
  for (const char* end : ends) {
    bool seen = false;
    for (const std::string& line : run.play) seen = seen || line.find(end) != std::string::npos;
    EXPECT_TRUE(seen) << end;
  }
  EXPECT_TRUE(run.errors.empty()) << ::testing::PrintToString(run.errors);
}

// Police bought only once the crime is announced come in at the main street's west entry, are sent
// onto the offender's way out, take the handcuffs there and arrest him; he is driven away and the
// event ends solved. Each play asserts that no patrol car was on the map before the announcement.
// One case a kind, each a test of its own so that the plays run side by side.
struct CrimeOrderedPlay {
  const char* name;
  const char* script;
  const char* started;
  bool doorsReported;
};
void PrintTo(const CrimeOrderedPlay& value, std::ostream* out) { *out << value.script; }

class CrimeOrderedPlayProgram : public ::testing::TestWithParam<CrimeOrderedPlay> {};

TEST_P(CrimeOrderedPlayProgram, PoliceOrderedAfterTheAnnouncementCatchTheOffender) {
  const CrimeOrderedPlay& play = GetParam();
  CrimePlayPasses(play.script, play.started, kFspPlayDeadline, play.doorsReported);
}

const CrimeOrderedPlay kCrimeOrderedPlays[] = {
    {"Pickpocket", "crime_pickpocket_ordered.play", "started EFPPickpocketing", false},
    {"Shoplifter", "crime_shoplifting_ordered.play", "started EFPEventShopLifting", false},
    {"CarThief", "crime_cartheft_ordered.play", "started EFPEventCarTheft", false},
    {"Murderer", "crime_murderer_ordered.play", "started EFPBecomingMurderer", true},
};

INSTANTIATE_TEST_SUITE_P(Kinds, CrimeOrderedPlayProgram, ::testing::ValuesIn(kCrimeOrderedPlays),
                         [](const ::testing::TestParamInfo<CrimeOrderedPlay>& played) {
                           return std::string(played.param.name);
                         });

}  // namespace
