// The program itself plays the persons-in-danger scripts of tests/freeplay/play/ headless on the
// demo map with the draws off, each as its own case: the quake announced at the end of its
// shaking, the missing person placed and announced; none writes a "?" line.
#include <gtest/gtest.h>

#include <string>

#include "tests/game/freeplay/freeplay_play_program.h"

namespace {

void DangerPlayPasses(const char* script, const char* started) {
  const FspRun run = FspPlay(script);
  EXPECT_EQ(run.code, 0) << ::testing::PrintToString(run.play) << ::testing::PrintToString(run.errors);
  ASSERT_FALSE(run.play.empty());
  EXPECT_EQ(run.play.back(), "PLAY PASSED");
  bool announced = false;
  for (const std::string& line : run.play) announced = announced || line.find(started) != std::string::npos;
  EXPECT_TRUE(announced) << started;
  EXPECT_TRUE(run.errors.empty()) << ::testing::PrintToString(run.errors);
}

TEST(DangerPlayProgram, TheQuakeIsAnnouncedAtTheEndOfItsShaking) {
  DangerPlayPasses("danger_quake.play", "started EFPEarthquake");
}

TEST(DangerPlayProgram, TheMissingPersonIsPlacedAndAnnounced) {
  DangerPlayPasses("danger_missing.play", "started EFPMissingPerson");
}

}  // namespace
