// The program itself plays tests/freeplay/play/fp_weather.play headless on the weather test map:
// the hail storm holds the weather's special state, wrecks parked cars out of view only, injures
// a civilian and gives the weather back; the blackout's dark crossing makes a queued car crash
// into the car broken down there. No "?" line is written but the missing loading picture's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/freeplay/freeplay_play_program.h"

namespace {

TEST(WeatherPlayProgram, TheHailTakesTheWeatherAndTheDarkCrossingMakesCarsCrash) {
  const FspRun run = FspPlay("fp_weather.play", kFspPlayDeadline, 8000);
  EXPECT_EQ(run.code, 0) << ::testing::PrintToString(run.play) << ::testing::PrintToString(run.errors);
  ASSERT_FALSE(run.play.empty());
  EXPECT_EQ(run.play.back(), "PLAY PASSED");
  // The reports in order: heavy rain, the storm's special state, heavy rain again.
  const std::vector<std::string> expected = {"weather heavy rain", "weather SpecialState", "] started EFPHail nr",
                                             "weather heavy rain", "] started EFPBlackout nr", "PLAY PASSED"};
  size_t next = 0;
  for (const std::string& line : run.play)
    if (next < expected.size() && line.find(expected[next]) != std::string::npos) ++next;
  EXPECT_EQ(next, expected.size()) << ::testing::PrintToString(run.play);
  // The test map has no loading picture of its own (its map type is none of the five towns').
  std::vector<std::string> errors;
  for (const std::string& line : run.errors)
    if (line.find("/bg_") == std::string::npos) errors.push_back(line);
  EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
}

}  // namespace
