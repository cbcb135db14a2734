// The killer bees' play in a window under Xvfb: a few seconds after the start the camera slides
// over the swarm flying along its path, and the picture "swarm" shows its cloud of dark specks in
// the middle of the picture, over the street's edge; "passed", taken from the same place once the
// swarm has flown on, shows the place without it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/render/image.h"
#include "tests/app/play_window.h"
#include "tests/support/child_process.h"

namespace {

// How many pixels of a rectangle are the swarm's dark brown specks: dark, redder than green and
// with little blue (the dim meadow of the early morning is greener or bluer, the lamp's pool bright).
int SwarmSpeckPixels(const eng::Image& picture, int left, int top, int right, int bottom) {
  int count = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      const eng::Color c = picture.GetPixel(x, y);
      count += c.r < 90 && c.r > c.g && 2 * c.b < c.r ? 1 : 0;
    }
  }
  return count;
}

TEST(SwarmWindow, TheSwarmShotShowsTheBeesOverTheStreetAndThePlaceWithoutThemOnceTheyPassed) {
  const std::filesystem::path output = std::filesystem::path(ZUN_TEST_OUTPUT) / "swarm_killerbees_shots";
  const apptest::PlayWindowRun run = apptest::PlayScriptInWindow(
      child::GameProgram(ZUN_BINARY), std::string(ZUN_FREEPLAY_PLAY_DIR) + "/swarm_killerbees.play", output);
  ASSERT_TRUE(run.exited) << run.logTail;
  ASSERT_EQ(run.code, 0) << run.logTail;
  const eng::Image swarm = apptest::ReadPlayPicture(output / "swarm.png");
  const eng::Image passed = apptest::ReadPlayPicture(output / "passed.png");
  ASSERT_EQ(swarm.GetWidth(), 800);
  ASSERT_EQ(passed.GetWidth(), 800);
  // The camera centres the swarm; the box around the middle holds its cloud.
  const int with = SwarmSpeckPixels(swarm, 340, 240, 460, 360);
  const int without = SwarmSpeckPixels(passed, 340, 240, 460, 360);
  EXPECT_GE(with, 120) << "speck pixels in the middle with the swarm";
  EXPECT_LT(without * 3, with) << "speck pixels in the middle once it passed: " << without;
}

}  // namespace
