// The killer bees' play in a window under Xvfb: a few seconds after the start the camera slides
// over the swarm flying along its path, and the picture "swarm" shows its cloud of dark specks in
// the middle of the picture, over the street's edge.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/render/image.h"
#include "tests/app/play_window.h"
#include "tests/support/child_process.h"

namespace {

// How many pixels of a rectangle are the swarm's dark brown specks: dark, and redder than blue
// (the street's asphalt and the shadows are grey or bluish, the meadow green).
int SwarmSpeckPixels(const eng::Image& picture, int left, int top, int right, int bottom) {
  int count = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      const eng::Color c = picture.GetPixel(x, y);
      count += c.r < 110 && c.g < 100 && c.r > c.b + 12 && c.g > c.b ? 1 : 0;
    }
  }
  return count;
}

TEST(SwarmWindow, TheSwarmShotShowsTheBeesOverTheStreet) {
  const std::filesystem::path output = std::filesystem::path(ZUN_TEST_OUTPUT) / "swarm_killerbees_shots";
  const apptest::PlayWindowRun run = apptest::PlayScriptInWindow(
      child::GameProgram(ZUN_BINARY), std::string(ZUN_FREEPLAY_PLAY_DIR) + "/swarm_killerbees.play", output);
  ASSERT_TRUE(run.exited) << run.logTail;
  ASSERT_EQ(run.code, 0) << run.logTail;
  const eng::Image picture = apptest::ReadPlayPicture(output / "swarm.png");
  ASSERT_EQ(picture.GetWidth(), 800);
  const int middle = SwarmSpeckPixels(picture, 340, 240, 460, 360);
  const int corner = SwarmSpeckPixels(picture, 20, 460, 140, 580);
  EXPECT_GE(middle, 150) << "speck pixels in the middle";
  EXPECT_LT(corner, 40) << "speck pixels in the lower left corner";
}

}  // namespace
