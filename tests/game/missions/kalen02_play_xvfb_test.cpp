// The current edition's second campaign mission in a window on a virtual display plays
// play/kalen02_clouds_shot.play: the fires put out bring the gas fountain's scenes, its clouds
// drift south along their paths, and with the camera over the second cloud the picture "clouds"
// is taken. The middle of the picture shows the yellow-green gas spreading over the grass; the
// meadow away from the clouds, at the picture's lower left, has next to none of it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/render/image.h"
#include "tests/app/play_window.h"

namespace kalen02_play_xvfb_test {

// The gas: yellow-green, its red nearly as strong as its green, which the meadow's grass under
// it (green well above red) is not.
bool Gas(const eng::Color& c) { return c.g >= 140 && c.r * 10 >= c.g * 8 && c.g > c.b + 60 && c.r > c.b + 60; }

struct Share {
  int pixels = 0;
  int gas = 0;
};

// The gas pixels between the fractions of the picture's width and height.
Share Look(const eng::Image& picture, float x0, float x1, float y0, float y1) {
  Share share;
  const int left = static_cast<int>(picture.GetWidth() * x0), right = static_cast<int>(picture.GetWidth() * x1);
  const int top = static_cast<int>(picture.GetHeight() * y0), bottom = static_cast<int>(picture.GetHeight() * y1);
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) {
      ++share.pixels;
      if (Gas(picture.GetPixel(x, y))) ++share.gas;
    }
  return share;
}

TEST(Kalen02PlayWindow, TheCloudsShotShowsGasDriftingOverTheValley) {
  const std::filesystem::path output = std::filesystem::path(ZUN_TEST_OUTPUT) / "kalen02_shots";
  const apptest::PlayWindowRun run = apptest::PlayScriptInWindow(
      child::GameProgram(ZUN_BINARY), std::string(ZUN_PLAY_DIR) + "/kalen02_clouds_shot.play", output,
      12 * child::kDeadline, apptest::kPlayDrawInterval, 12000);
  ASSERT_TRUE(run.exited) << run.logTail;
  ASSERT_EQ(run.code, 0) << run.logTail;
  const eng::Image clouds = apptest::ReadPlayPicture(output / "clouds.png");
  ASSERT_GT(clouds.GetWidth(), 0);
  ASSERT_GT(clouds.GetHeight(), 0);
  // The cloud the camera is over lies in the middle of the picture.
  const Share middle = Look(clouds, 0.35f, 0.65f, 0.35f, 0.65f);
  EXPECT_GT(middle.gas * 8, middle.pixels) << "no gas in the middle of the picture (" << middle.gas << " of "
                                           << middle.pixels << " pixels)";
  // The meadow away from it, above the unit buttons at the lower left, is grass.
  const Share meadow = Look(clouds, 0.02f, 0.28f, 0.75f, 0.92f);
  EXPECT_LT(meadow.gas * 40, meadow.pixels) << "the meadow away from the cloud looks like gas (" << meadow.gas << " of "
                                            << meadow.pixels << " pixels)";
}

}  // namespace kalen02_play_xvfb_test
