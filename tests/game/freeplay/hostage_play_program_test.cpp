// The program itself plays the gangster and culprit scripts of tests/freeplay/play/ headless on
// the demo map with the draws off, each as its own case: each of the five kinds starts at its
// sites on the map ("bank", "hostages" with their house persons, the "amok" car with its loop,
// the "sniper" spots, a patrol car for the saboteur); the amok driver, the saboteur and the
// sniper are announced (the two gangsters in a house start hidden).
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/game/freeplay/freeplay_play_program.h"

namespace {

struct HostagePlay {
  const char* script;
  // The announcement line the play must show; null for a hidden start.
  const char* started;
};

class HostagePlayProgram : public ::testing::TestWithParam<HostagePlay> {};

TEST_P(HostagePlayProgram, TheKindStartsAtItsSitesOnTheDemoMap) {
  const HostagePlay& play = GetParam();
  FspRun run = FspPlay(play.script);
  EXPECT_EQ(run.code, 0) << ::testing::PrintToString(run.play) << ::testing::PrintToString(run.errors);
  ASSERT_FALSE(run.play.empty());
  EXPECT_EQ(run.play.back(), "PLAY PASSED");
  if (play.started != nullptr) {
    bool announced = false;
    for (const std::string& line : run.play) announced = announced || line.find(play.started) != std::string::npos;
    EXPECT_TRUE(announced) << play.started;
  }
  EXPECT_TRUE(run.errors.empty()) << ::testing::PrintToString(run.errors);
}

INSTANTIATE_TEST_SUITE_P(Kinds, HostagePlayProgram,
                         ::testing::Values(HostagePlay{"hostage_bankrobbery_start.play", nullptr},
                                           HostagePlay{"hostage_hostagetaking_start.play", nullptr},
                                           HostagePlay{"hostage_amokdrive_announced.play", "started EFPAmokDrive"},
                                           HostagePlay{"hostage_saboteur_announced.play", "started EFPSaboteur"},
                                           HostagePlay{"hostage_sniper_announced.play", "started EFPSniper"}),
                         [](const ::testing::TestParamInfo<HostagePlay>& info) {
                           std::string name = info.param.script;
                           name = name.substr(8, name.find('_', 8) - 8);
                           return name;
                         });

}  // namespace
