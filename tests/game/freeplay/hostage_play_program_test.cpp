// The program itself plays the culprit scripts of tests/freeplay/play/ headless on the demo map
// with the draws off, each as its own case. Announced: a saboteur drawn among the passers-by
// wrecks a patrol car ordered to the south-west quarter, and a sniper drawn among the gangster
// walkers walks to the nearer "sniper" spot and turns gangster there. Solved, as a player ends
// them: the hostage taker and the bank robber arrested in their houses, the amok driver's car
// stopped by a roadblock, the driver arrested and the car towed away, the saboteur and the
// sniper arrested; each culprit driven away, and the event solved with its point; the bank
// robber also once he has left the bank after his 15 seconds, arrested on his escape path. Lost:
// the hostage taker takes the flight car he was brought and drives off the map, and the sniper
// shot dead by a sharp shooter lies through the dead-person countdown.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/game/freeplay/freeplay_play_program.h"

namespace {

struct HostagePlay {
  const char* script;
  // A line the transcript must hold (the start, the end with its points).
  const char* expected;
};

// Whether the line says a vehicle's model lacks the door its crew or load opens by type: the
// generated models of the squad's vehicles have none, and the game says so and goes on.
bool HostageIsMissingDoorReport(const std::string& line) {
  return line.rfind("?no door found for animation with door-type ", 0) == 0;
}

// Whether the line says an officer found no free rotation to face the one he arrests: in the
// small houses' rooms the walls stand close, and the arrest goes on without the turn.
bool HostageIsArrestTurnReport(const std::string& line) {
  return line == "?TurnTo collision and no free position for new rotation found!";
}

// Whether the line says a roadblock was set down where its officer stands rather than on a picked
// path: the placing command always sets it down so, and the game says so and goes on.
bool HostageIsRoadblockPlacementReport(const std::string& line) { return line == "?no path found for roadblock use."; }

class HostagePlayProgram : public ::testing::TestWithParam<HostagePlay> {};

TEST_P(HostagePlayProgram, ThePlayEndsAsWritten) {
  const HostagePlay& play = GetParam();
  FspRun run = FspPlay(play.script);
  std::erase_if(run.errors, [](const std::string& line) {
    return HostageIsMissingDoorReport(line) || HostageIsArrestTurnReport(line) ||
           HostageIsRoadblockPlacementReport(line);
  });
  EXPECT_EQ(run.code, 0) << ::testing::PrintToString(run.play) << ::testing::PrintToString(run.errors);
  ASSERT_FALSE(run.play.empty());
  EXPECT_EQ(run.play.back(), "PLAY PASSED");
  bool seen = false;
  for (const std::string& line : run.play) seen = seen || line.find(play.expected) != std::string::npos;
  EXPECT_TRUE(seen) << play.expected;
  EXPECT_TRUE(run.errors.empty()) << ::testing::PrintToString(run.errors);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, HostagePlayProgram,
    ::testing::Values(HostagePlay{"hostage_saboteur_announced.play", "started EFPSaboteur"},
                      HostagePlay{"hostage_sniper_announced.play", "started EFPSniper"},
                      HostagePlay{"hostage_hostagetaking.play", "solved EFPHostageTaking nr 0 points 1"},
                      HostagePlay{"hostage_bankrobbery.play", "solved EFPBankRobbery nr 0 points 1"},
                      HostagePlay{"hostage_sniper.play", "solved EFPSniper nr 0 points 1"},
                      HostagePlay{"hostage_saboteur.play", "solved EFPSaboteur nr 0 points 1"},
                      HostagePlay{"hostage_bankescape.play", "solved EFPBankRobbery nr 0 points 1"},
                      HostagePlay{"hostage_getaway.play", "failed EFPHostageTaking nr 0"},
                      HostagePlay{"hostage_amokdrive.play", "solved EFPAmokDrive nr 0 points 1"},
                      HostagePlay{"hostage_sniper_shot.play", "failed EFPSniper nr 0"}),
    [](const ::testing::TestParamInfo<HostagePlay>& kind) {
      std::string name = kind.param.script;
      name = name.substr(8, name.find('.') - 8);
      std::erase(name, '_');
      return name;
    });

}  // namespace
