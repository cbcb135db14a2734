// The rowdy's play in a window under Xvfb: once his first blow has announced the event, the camera
// slides over him and the picture "rowdy" shows him at his fight in the middle of the picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/render/image.h"
#include "tests/app/play_window.h"
#include "tests/support/child_process.h"

namespace {

// How many pixels of a rectangle belong to figures on the meadow: the meadow and its bare patches
// are far less blue than green, the clothes of the fighters (red shirts, dark uniforms) are not.
int AttackFigurePixels(const eng::Image& picture, int left, int top, int right, int bottom) {
  int count = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      const eng::Color c = picture.GetPixel(x, y);
      count += c.b >= c.g ? 1 : 0;
    }
  }
  return count;
}

TEST(AttackWindow, TheRowdyShotShowsHimFightingInTheMiddle) {
  const std::filesystem::path output = std::filesystem::path(ZUN_TEST_OUTPUT) / "attack_rowdy_shots";
  const apptest::PlayWindowRun run = apptest::PlayScriptInWindow(
      child::GameProgram(ZUN_BINARY), std::string(ZUN_FREEPLAY_PLAY_DIR) + "/attack_rowdy.play", output);
  ASSERT_TRUE(run.exited) << run.logTail;
  ASSERT_EQ(run.code, 0) << run.logTail;
  const eng::Image picture = apptest::ReadPlayPicture(output / "rowdy.png");
  ASSERT_EQ(picture.GetWidth(), 800);
  // The fighters in the middle; the meadow below them to the left shows no figure.
  const int middle = AttackFigurePixels(picture, 350, 250, 450, 350);
  const int meadow = AttackFigurePixels(picture, 250, 400, 350, 480);
  EXPECT_GE(middle, 200) << "figure pixels in the middle";
  EXPECT_LT(meadow, 60) << "figure pixels on the open meadow";
}

}  // namespace
