// The program itself plays the epidemic scripts of tests/freeplay/play/ headless on the demo map
// with the draws off, each as its own case: the radioactive cloud drifting off the map and
// solved, and a flu epidemic left alone whose first patient dies; none writes a "?" line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/freeplay/freeplay_play_program.h"

namespace {

// The script passes, and its transcript holds the lines in this order.
void EpidemicPlayShows(const char* script, const std::vector<std::string>& expected, int maxFrames) {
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

// The cloud drifts along its path and leaves the map at its end: solved with the kind's point.
TEST(EpidemicPlayProgram, TheRadioactiveCloudDriftsOffTheMapAndTheEventIsSolved) {
  EpidemicPlayShows("epi_cloud.play",
                    {"] started EFPRadioactiveCloud nr ", "] solved EFPRadioactiveCloud nr 0 points 1"}, 26000);
}

// Nobody treats the flu's patients: the first death fails the event. The sickness takes up to
// twenty game minutes: the play gets 26000 frames.
TEST(EpidemicPlayProgram, AnUntreatedFluPatientDiesAndTheEventFails) {
  EpidemicPlayShows("epi_flu_dies.play", {"] started EFPFluEpidemic nr 0", "] failed EFPFluEpidemic nr 0"}, 26000);
}

}  // namespace
