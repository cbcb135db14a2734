// The program itself plays the culprit scripts of tests/freeplay/play/ headless on the demo map
// with the draws off, each as its own case: a saboteur drawn among the passers-by wrecks a patrol
// car ordered to the south-west quarter, and a sniper drawn among the gangster walkers walks to
// the nearer "sniper" spot and turns gangster there; each is announced.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/game/freeplay/freeplay_play_program.h"

namespace {

struct HostagePlay {
  const char* script;
  const char* started;
};

class HostagePlayProgram : public ::testing::TestWithParam<HostagePlay> {};

TEST_P(HostagePlayProgram, TheKindStartsOnTheDemoMapAndIsAnnounced) {
  const HostagePlay& play = GetParam();
  FspRun run = FspPlay(play.script);
  EXPECT_EQ(run.code, 0) << ::testing::PrintToString(run.play) << ::testing::PrintToString(run.errors);
  ASSERT_FALSE(run.play.empty());
  EXPECT_EQ(run.play.back(), "PLAY PASSED");
  bool announced = false;
  for (const std::string& line : run.play) announced = announced || line.find(play.started) != std::string::npos;
  EXPECT_TRUE(announced) << play.started;
  EXPECT_TRUE(run.errors.empty()) << ::testing::PrintToString(run.errors);
}

INSTANTIATE_TEST_SUITE_P(Kinds, HostagePlayProgram,
                         ::testing::Values(HostagePlay{"hostage_saboteur_announced.play", "started EFPSaboteur"},
                                           HostagePlay{"hostage_sniper_announced.play", "started EFPSniper"}),
                         [](const ::testing::TestParamInfo<HostagePlay>& kind) {
                           std::string name = kind.param.script;
                           name = name.substr(8, name.find('_', 8) - 8);
                           return name;
                         });

}  // namespace
