// The program itself plays the scripts of the sky's kinds (tests/freeplay/play/rain_*.play)
// headless on the demo map with the draws off, each as its own case: the freezing rain's hidden
// hail announced with its hurt, and its two hurt treated and driven off, which solves it; the
// flood's area filled with its drowning or trapped persons; its drowning brought ashore by divers
// and taken away, which solves it; its sunken car craned out, its person cut free and both taken
// away, which solves it; a flood left alone failing at the first drowned; the meteor
// shower's strike on a car, a passer-by and the burning target area, and its clearing up with the
// trapped person cut free, which solves it; none writes a "?" line but the tow truck's missing door.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/freeplay/freeplay_play_program.h"

namespace {

// The script passes, and its transcript holds the lines in this order.
void RainPlayShows(const char* script, const std::vector<std::string>& expected, int maxFrames) {
  const FspRun run = FspPlay(script, kFspPlayDeadline, maxFrames);
  EXPECT_EQ(run.code, 0) << ::testing::PrintToString(run.play) << ::testing::PrintToString(run.errors);
  ASSERT_FALSE(run.play.empty());
  EXPECT_EQ(run.play.back(), "PLAY PASSED");
  size_t next = 0;
  for (const std::string& line : run.play)
    if (next < expected.size() && line.find(expected[next]) != std::string::npos) ++next;
  EXPECT_EQ(next, expected.size()) << ::testing::PrintToString(run.play);
  EXPECT_TRUE(run.errors.empty()) << ::testing::PrintToString(run.errors);
}

// The script passes and solves the kind with its point (score 101); the only "?" line allowed is
// the tow truck's loading naming its missing door.
void RainPlaySolvesWithATow(const char* script, const std::string& kind, int maxFrames) {
  const FspRun run = FspPlay(script, kFspPlayDeadline, maxFrames);
  EXPECT_EQ(run.code, 0) << ::testing::PrintToString(run.play) << ::testing::PrintToString(run.errors);
  ASSERT_FALSE(run.play.empty());
  EXPECT_EQ(run.play.back(), "PLAY PASSED");
  const std::vector<std::string> expected = {"] started " + kind + " nr 0", "] solved " + kind + " nr 0 points 1",
                                             "score 101"};
  size_t next = 0;
  for (const std::string& line : run.play)
    if (next < expected.size() && line.find(expected[next]) != std::string::npos) ++next;
  EXPECT_EQ(next, expected.size()) << ::testing::PrintToString(run.play);
  std::vector<std::string> errors;
  for (const std::string& line : run.errors)
    if (line != "?no door found for animation with door-type 3") errors.push_back(line);
  EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
}

TEST(RainPlayProgram, TheFreezingRainHurtsPassersByAndIsAnnounced) {
  RainPlayShows("rain_freezingrain.play", {"] started EFPFreezingRain nr 0", "weather heavy rain", "PLAY PASSED"}, 2000);
}

// Two passers-by hurt by the hail are treated and driven off: solved with the kind's point.
TEST(RainPlayProgram, TheFreezingRainsHurtAreTakenAwayAndTheEventIsSolved) {
  RainPlayShows("rain_freezingrain_rescue.play",
                {"] started EFPFreezingRain nr 0", "] solved EFPFreezingRain nr 0 points 1", "PLAY PASSED"}, 30000);
}

TEST(RainPlayProgram, TheFloodFillsItsAreaWithItsPersonsInDanger) {
  RainPlayShows("rain_overflowafterrain.play", {"] started EFPOverflowAfterRain nr 0", "PLAY PASSED"}, 2000);
}

// Two divers bring the flood's drowning passers-by ashore, two doctors treat them and two
// ambulances carry them off: solved with the kind's point.
TEST(RainPlayProgram, TheFloodsDrowningAreBroughtAshoreAndTakenAwayAndTheEventIsSolved) {
  RainPlayShows("rain_overflowafterrain_rescue.play",
                {"] started EFPOverflowAfterRain nr 0", "] solved EFPOverflowAfterRain nr 0 points 1", "score 101",
                 "PLAY PASSED"},
                60000);
}

// A car sunk in the flood with a hurt person inside: a diver marks it with a buoy, a crane lifts it
// onto the bank, a firefighter cuts the person free and a tow truck takes the car away; another
// diver brings the drowning passer-by ashore, a doctor treats both and two ambulances carry them
// off: solved with the kind's point. The tow truck's loading names its missing door.
TEST(RainPlayProgram, TheFloodsSunkenCarIsCranedOutItsPersonCutFreeAndTheEventIsSolved) {
  RainPlaySolvesWithATow("rain_overflowafterrain_wreck.play", "EFPOverflowAfterRain", 60000);
}

// Nobody helps: the first drowned person fails the event, and the score stays.
TEST(RainPlayProgram, AFloodLeftAloneFailsAtTheFirstDrowned) {
  RainPlayShows("rain_overflowafterrain_drowned.play",
                {"] started EFPOverflowAfterRain nr 0", "] failed EFPOverflowAfterRain nr 0", "score 100", "PLAY PASSED"},
                24000);
}

TEST(RainPlayProgram, TheMeteorsStrikeACarAPasserByAndTheTargetArea) {
  RainPlayShows("rain_meteorshower.play", {"] started EFPMeteorShower nr 0", "weather fair", "PLAY PASSED"}, 2000);
}

// A doctor and an ambulance see to the passer-by; a crane lifts the meteor off the wreck, a
// firefighter puts the wreck out and another cuts the trapped person free, whom the doctor and a
// second ambulance see to; a tow truck takes the wreck away, and firefighters put the target area
// out: solved with the kind's point. The tow truck's loading names its missing door ("?no door
// found ...").
TEST(RainPlayProgram, TheMeteorsAreClearedAwayAndTheEventIsSolved) {
  RainPlaySolvesWithATow("rain_meteorshower_cleared.play", "EFPMeteorShower", 80000);
}

}  // namespace
