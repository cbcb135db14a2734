// The program itself, headless with one tick a frame, plays the power failures' scripts of
// tests/freeplay/play/ on the demo map with the draws off: the blackout darkens the lamps and
// fails the crossing while its crimes are handled, and comes back solved at its end; in a storm
// an engineer repairs the broken power line and its burnt passer-by is taken away, solved with its
// point; left alone, the first death at the sparks loses it. The storm fells the map's three
// trees: a crane lifts the trunks, tow trucks take the freed wrecks, the trapped passer-by is
// treated and carried off, solved with its point; left alone, the trapped passer-by dies and the
// event is lost. A crashed helicopter's fires are put out and its four parts carried off by tow
// trucks, solved with its point. On the storm damage's test map the storm's casualties, and the
// disaster's casualties and burning house, are pulled from under their debris, treated and taken
// away and put out, solved with its point.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/app/temp_home.h"
#include "tests/support/child_process.h"

namespace {

struct PowerRun {
  int code = -1;
  std::vector<std::string> play;
  std::vector<std::string> errors;
};

// The program's play of the script: its exit code, the player's lines and the error lines (a
// spawn point that finds its path blocked says so with a "?" line and tries again later: the
// map's traffic, left out).
PowerRun PowerPlay(const std::string& script, int frames) {
  apptest::TempHome home;
  EXPECT_TRUE(home.IsValid());
  std::vector<std::string> env = home.Environment();
  env.push_back("ZUN_HEADLESS=1");
  env.push_back("ZUN_FRAME_STEP=0.05");
  env.push_back("ZUN_MAX_FRAMES=" + std::to_string(frames));
  env.push_back(std::string("ZUN_PLAY_SCRIPT=") + ZUN_FREEPLAY_PLAY_DIR + "/" + script);
  child::Process program(child::GameProgram(ZUN_BINARY), env, {"-game", "default"});
  EXPECT_TRUE(program.IsStarted());
  PowerRun run;
  int status = 0;
  // The play ends by itself, at the latest at its frame limit: the wait only guards against a
  // hung program.
  EXPECT_TRUE(program.WaitForExit(25 * child::kDeadline, status));
  if (WIFEXITED(status)) run.code = WEXITSTATUS(status);
  for (const std::string& line : home.ReadLog("zun")) {
    if (line.rfind("PLAY ", 0) == 0 || line.rfind("[", 0) == 0) run.play.push_back(line);
    if (line.rfind("?", 0) == 0 && line.rfind("?SpawnPoint ", 0) != 0) run.errors.push_back(line);
  }
  return run;
}

bool PowerPlayHas(const PowerRun& run, const std::string& text) {
  for (const std::string& line : run.play) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

// Whether a line of the play reads "solved KIND ... points N" with N above 0.
bool PowerSolvedWithPoints(const PowerRun& run, const std::string& kind) {
  for (const std::string& line : run.play) {
    const size_t at = line.find("solved " + kind + " ");
    const size_t points = line.find(" points ");
    if (at != std::string::npos && points != std::string::npos && std::stoi(line.substr(points + 8)) > 0) return true;
  }
  return false;
}

TEST(FreeplayPowerProgram, TheBlackoutRunsOutWhileItsCrimesAreHandledAndBringsTheLightsBack) {
  const PowerRun run = PowerPlay("power_blackout.play", 24000);
  EXPECT_EQ(run.code, 0) << ::testing::PrintToString(run.play);
  EXPECT_TRUE(PowerPlayHas(run, "solved EFPBlackout")) << ::testing::PrintToString(run.play);
  EXPECT_TRUE(PowerSolvedWithPoints(run, "EFPEventShopLifting")) << ::testing::PrintToString(run.play);
}

TEST(FreeplayPowerProgram, AnEngineerRepairsTheBrokenPowerLineAndItsBurntPasserByIsTakenAway) {
  const PowerRun run = PowerPlay("power_brokenpowerline.play", 16000);
  EXPECT_EQ(run.code, 0) << ::testing::PrintToString(run.play);
  EXPECT_TRUE(PowerSolvedWithPoints(run, "EFPBrokenPowerLine")) << ::testing::PrintToString(run.play);
  EXPECT_TRUE(run.errors.empty()) << ::testing::PrintToString(run.errors);
}

TEST(FreeplayPowerProgram, ADeathAtTheSparksLosesTheBrokenPowerLine) {
  const PowerRun run = PowerPlay("power_brokenpowerline_death.play", 30000);
  EXPECT_EQ(run.code, 0) << ::testing::PrintToString(run.play);
  EXPECT_TRUE(PowerPlayHas(run, "failed EFPBrokenPowerLine")) << ::testing::PrintToString(run.play);
  EXPECT_TRUE(run.errors.empty()) << ::testing::PrintToString(run.errors);
}

TEST(FreeplayPowerProgram, TheTumbledTreesAreLiftedTheirWrecksTowedAndTheTrappedPasserByTakenAway) {
  const PowerRun run = PowerPlay("storm_tumbledtree.play", 40000);
  EXPECT_EQ(run.code, 0) << ::testing::PrintToString(run.play);
  EXPECT_TRUE(PowerSolvedWithPoints(run, "EFPTumbledTree")) << ::testing::PrintToString(run.play);
}

// The storm damage's test map: the four passers-by hurt under the storm's debris are pulled free,
// treated and carried away one by one (and in the disaster the house it set alight put out), and
// the event is solved with its point.
struct StormDamagePlay {
  const char* script;
  const char* kind;
};

// A case reads as its kind in the test's listing.
void PrintTo(const StormDamagePlay& play, std::ostream* out) { *out << play.kind; }

class FreeplayStormDamageProgram : public ::testing::TestWithParam<StormDamagePlay> {};

TEST_P(FreeplayStormDamageProgram, TheCasualtiesArePulledFreeTreatedAndTakenAwaySolvingTheEvent) {
  const PowerRun run = PowerPlay(GetParam().script, 40000);
  EXPECT_EQ(run.code, 0) << ::testing::PrintToString(run.play);
  ASSERT_FALSE(run.play.empty());
  EXPECT_EQ(run.play.back(), "PLAY PASSED");
  EXPECT_TRUE(PowerSolvedWithPoints(run, GetParam().kind)) << ::testing::PrintToString(run.play);
}

INSTANTIATE_TEST_SUITE_P(Kinds, FreeplayStormDamageProgram,
                         ::testing::Values(StormDamagePlay{"storm_casualties.play", "EFPInjuredPersonAfterStorm"},
                                           StormDamagePlay{"storm_disaster.play", "EFPStormDisaster"}),
                         [](const ::testing::TestParamInfo<StormDamagePlay>& param) {
                           return std::string(param.param.kind);
                         });

TEST(FreeplayPowerProgram, APasserByTrappedUnderATumbledTreeDiesAndTheEventFails) {
  const PowerRun run = PowerPlay("storm_tumbledtree_death.play", 30000);
  EXPECT_EQ(run.code, 0) << ::testing::PrintToString(run.play);
  EXPECT_TRUE(PowerPlayHas(run, "failed EFPTumbledTree")) << ::testing::PrintToString(run.play);
}

TEST(FreeplayPowerProgram, TheCrashedHelicoptersFiresArePutOutAndItsPartsCarriedOff) {
  const PowerRun run = PowerPlay("storm_chopper.play", 20000);
  EXPECT_EQ(run.code, 0) << ::testing::PrintToString(run.play);
  EXPECT_TRUE(PowerSolvedWithPoints(run, "EFPChopperCrash")) << ::testing::PrintToString(run.play);
}

}  // namespace
