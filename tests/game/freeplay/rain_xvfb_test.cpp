// The meteor shower's play in a window under Xvfb: once the meteors struck, the camera slides over
// the burning target area and the picture "meteor" shows the fire under the darkened sky.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/render/image.h"
#include "tests/app/play_window.h"
#include "tests/support/child_process.h"

namespace {

struct RainMean {
  int r = 0, g = 0, b = 0;
  int Sum() const { return r + g + b; }
};

RainMean RainMeanColour(const eng::Image& picture, int left, int top, int right, int bottom) {
  long r = 0, g = 0, b = 0, n = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      const eng::Color c = picture.GetPixel(x, y);
      r += c.r;
      g += c.g;
      b += c.b;
      ++n;
    }
  }
  return n == 0 ? RainMean{} : RainMean{static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n)};
}

// Pixels of the area that pass the test.
template <typename Test>
int RainCount(const eng::Image& picture, int left, int top, int right, int bottom, Test&& test) {
  int count = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) count += test(picture.GetPixel(x, y)) ? 1 : 0;
  return count;
}

TEST(RainWindow, TheMeteorShotShowsTheBurningStrikeUnderTheDarkenedSky) {
  const std::filesystem::path output = std::filesystem::path(ZUN_TEST_OUTPUT) / "rain_meteor_shots";
  const apptest::PlayWindowRun run = apptest::PlayScriptInWindow(
      child::GameProgram(ZUN_BINARY), std::string(ZUN_FREEPLAY_PLAY_DIR) + "/rain_meteorshower_shot.play", output);
  ASSERT_TRUE(run.exited) << run.logTail;
  ASSERT_EQ(run.code, 0) << run.logTail;
  const eng::Image fair = apptest::ReadPlayPicture(output / "fair.png");
  const eng::Image picture = apptest::ReadPlayPicture(output / "meteor.png");
  ASSERT_EQ(fair.GetWidth(), 800);
  ASSERT_EQ(picture.GetWidth(), 800);
  // The meadow left and right of the strike, clear of the panels and the fire's glow, lies dark
  // under the shower's sky, and the falling meteors draw bright white streaks over it, which the
  // picture before the shower has none of.
  for (const int left : {170, 500}) {
    const RainMean after = RainMeanColour(picture, left, 380, left + 110, 470);
    EXPECT_LT(after.Sum(), 240) << left << ": " << after.r << " " << after.g << " " << after.b;
  }
  const auto streak = [](const eng::Color& c) { return c.r > 190 && c.g > 190 && c.b > 170; };
  const int streaks = RainCount(picture, 0, 180, 330, 470, streak);
  EXPECT_GE(streaks, 100) << "meteor streak pixels";
  EXPECT_LT(RainCount(fair, 0, 180, 330, 470, streak), 20) << "no streaks before the shower";
  // The strike burns in the middle: bright orange flames.
  const auto flame = [](const eng::Color& c) { return c.r > 200 && c.g > 110 && c.b < 120 && c.r > c.b + 100; };
  const int flames = RainCount(picture, 340, 220, 520, 360, flame);
  EXPECT_GE(flames, 150) << "flame pixels at the strike";
  EXPECT_LT(RainCount(fair, 340, 220, 520, 360, flame), flames / 4) << "no fire before the shower";
}

}  // namespace
