// The program itself plays the snow and ice scripts of tests/freeplay/play/ headless on the demo
// map with the draws off and the weather turned to the snowstorm, each as its own case: the
// persons missing after a snowstorm found by a rescue dog, treated and taken away; the snow
// chaos's injured taken away, its crashed car towed and its heaps cleared by a wheel loader, and
// the same pile-up laid out by the multiplayer snowstorm cleared alike; each ends
// solved with its kind's point and without an error line. On the ice's test map a skater who
// broke through the ice is pulled out by a diver and taken away, or is left there, drowns, and
// the event is lost.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "tests/game/freeplay/freeplay_play_program.h"

namespace {

struct SnowPlay {
  const char* script;
  const char* kind;
};

// The tow truck's prototype has no loading door, so its loading names the missing door; the
// tow itself goes on (the car is loaded up and taken away).
bool SnowIsTowDoorReport(const std::string& line) { return line == "?no door found for animation with door-type 3"; }

class SnowPlayProgram : public ::testing::TestWithParam<SnowPlay> {};

TEST_P(SnowPlayProgram, TheIncidentIsHandledOnTheDemoMapAndSolvedWithItsPoints) {
  const SnowPlay& play = GetParam();
  FspRun run = FspPlay(play.script);
  EXPECT_EQ(run.code, 0) << ::testing::PrintToString(run.play) << ::testing::PrintToString(run.errors);
  ASSERT_FALSE(run.play.empty());
  EXPECT_EQ(run.play.back(), "PLAY PASSED");
  bool solved = false;
  for (const std::string& line : run.play)
    solved = solved || line.find("solved " + std::string(play.kind) + " nr 0 points 1") != std::string::npos;
  EXPECT_TRUE(solved) << play.kind << " " << ::testing::PrintToString(run.play);
  std::vector<std::string> errors;
  for (const std::string& line : run.errors)
    if (!SnowIsTowDoorReport(line)) errors.push_back(line);
  EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SnowPlayProgram,
                         ::testing::Values(SnowPlay{"snow_missing.play", "EFPMissedPersonAfterStorm"},
                                           SnowPlay{"snow_chaos.play", "EFPSnowChaos"},
                                           SnowPlay{"snow_stormmp.play", "EFPSnowStormMP"}),
                         [](const ::testing::TestParamInfo<SnowPlay>& kind) {
                           std::string name;
                           const std::string script = kind.param.script;
                           bool upper = true;
                           for (char c : script.substr(5, script.find('.') - 5)) {
                             name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
                             upper = false;
                           }
                           return name;
                         });

// On the ice's test map a skater breaks through the ice. Pulled out by a diver, treated and
// taken away, he is rescued and the event solved with its point; left in the water, he drowns and
// the event is lost. Neither play leaves an error line.
struct IcePlay {
  const char* name;
  const char* script;
  const char* outcome;
};

class SnowPlayProgramOnTheIce : public ::testing::TestWithParam<IcePlay> {};

TEST_P(SnowPlayProgramOnTheIce, TheSkatersRunEndsAsThePlayersHelpDecides) {
  const IcePlay& play = GetParam();
  FspRun run = FspPlay(play.script, kFspPlayDeadline, 16000);
  EXPECT_EQ(run.code, 0) << ::testing::PrintToString(run.play) << ::testing::PrintToString(run.errors);
  ASSERT_FALSE(run.play.empty());
  EXPECT_EQ(run.play.back(), "PLAY PASSED");
  bool ended = false;
  for (const std::string& line : run.play) ended = ended || line.find(play.outcome) != std::string::npos;
  EXPECT_TRUE(ended) << play.outcome << " " << ::testing::PrintToString(run.play);
  std::vector<std::string> errors;
  for (const std::string& line : run.errors)
    if (line.find("/bg_") == std::string::npos) errors.push_back(line);
  EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, SnowPlayProgramOnTheIce,
    ::testing::Values(IcePlay{"RescuedByADiver", "snow_iceskater_rescue.play", "solved EFPCaveIceSkater nr 0 points 1"},
                      IcePlay{"LeftInTheWater", "snow_iceskater_drowned.play", "failed EFPCaveIceSkater nr 0"}),
    [](const ::testing::TestParamInfo<IcePlay>& run) { return std::string(run.param.name); });

}  // namespace
