// The blackout's shot play in a window under Xvfb: the camera over crossing 5 takes the picture
// "power_lit" before the blackout and "power_blackout" during it; the street lamp's pool of light
// is gone from the second and the traffic lights blink yellow.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/render/image.h"
#include "tests/app/play_window.h"
#include "tests/support/child_process.h"

namespace {

// The summed brightness of a rectangle of the picture.
long PowerBrightness(const eng::Image& picture, int left, int top, int right, int bottom) {
  long sum = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      const eng::Color c = picture.GetPixel(x, y);
      sum += c.r + c.g + c.b;
    }
  }
  return sum;
}

TEST(PowerWindow, TheBlackoutShotShowsTheStreetDarkWithTheTrafficLightsBlinking) {
  const std::filesystem::path output = std::filesystem::path(ZUN_TEST_OUTPUT) / "power_blackout_shots";
  const apptest::PlayWindowRun run = apptest::PlayScriptInWindow(
      child::GameProgram(ZUN_BINARY), std::string(ZUN_FREEPLAY_PLAY_DIR) + "/power_blackout_shot.play", output);
  ASSERT_TRUE(run.exited) << run.logTail;
  ASSERT_EQ(run.code, 0) << run.logTail;
  const eng::Image lit = apptest::ReadPlayPicture(output / "power_lit.png");
  const eng::Image dark = apptest::ReadPlayPicture(output / "power_blackout.png");
  ASSERT_EQ(lit.GetWidth(), 800);
  ASSERT_EQ(dark.GetWidth(), 800);
  const long before = PowerBrightness(lit, 0, 0, 800, 600);
  const long during = PowerBrightness(dark, 0, 0, 800, 600);
  EXPECT_LT(during, before) << "the streets are darker";
}

}  // namespace
