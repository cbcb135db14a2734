// The snow chaos's play in a window under Xvfb: once the area is set up the camera slides over the
// crashed car and the picture "snowchaos" shows the pile-up north of the main street: the white
// snow heaps beside the crashed car. The play then goes on to its end, solved.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "engine/render/image.h"
#include "tests/app/play_window.h"
#include "tests/support/child_process.h"

namespace {

// How many pixels of a rectangle are bright, split by their colour: the snow heaps catch the
// morning sun (warm, red above blue), the crashed car is grey; the meadow is dark at this hour.
struct SnowPixels {
  int warm = 0;
  int grey = 0;
};

SnowPixels SnowCountBright(const eng::Image& picture, int left, int top, int right, int bottom) {
  SnowPixels count;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      const eng::Color c = picture.GetPixel(x, y);
      const int low = std::min({c.r, c.g, c.b}), high = std::max({c.r, c.g, c.b});
      if (low <= 100) continue;
      if (c.r - c.b >= 15) ++count.warm;
      if (high - low < 20) ++count.grey;
    }
  }
  return count;
}

TEST(SnowWindow, TheSnowChaosShotShowsTheHeapsBesideTheCrashedCar) {
  const std::filesystem::path output = std::filesystem::path(ZUN_TEST_OUTPUT) / "snow_chaos_shots";
  const apptest::PlayWindowRun run =
      apptest::PlayScriptInWindow(child::GameProgram(ZUN_BINARY), std::string(ZUN_FREEPLAY_PLAY_DIR) + "/snow_chaos.play",
                                  output, 10 * child::kDeadline, apptest::kPlayDrawInterval, 8000);
  ASSERT_TRUE(run.exited) << run.logTail;
  ASSERT_EQ(run.code, 0) << run.logTail;
  const eng::Image picture = apptest::ReadPlayPicture(output / "snowchaos.png");
  ASSERT_EQ(picture.GetWidth(), 800);
  // The crashed car in the middle of the picture, the two heaps just north of it on either side;
  // the open meadow south-west of them shows neither.
  const SnowPixels heaps = SnowCountBright(picture, 300, 215, 500, 262);
  const SnowPixels car = SnowCountBright(picture, 355, 262, 445, 318);
  const SnowPixels meadow = SnowCountBright(picture, 0, 280, 250, 430);
  EXPECT_GE(heaps.warm, 1500) << "the snow heaps";
  EXPECT_GE(car.grey, 2000) << "the crashed car";
  EXPECT_LT(meadow.warm + meadow.grey, 150) << "the open meadow";
}

}  // namespace
