// The seasonal shot plays in a window under Xvfb: at midnight, with the camera over the middle
// rocket, the picture "fireworks" shows bright coloured stars against the night; in a training
// game the picture "tutorial06" shows the tutorial's sixth page below the centre, above the open
// vehicle page.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "engine/render/image.h"
#include "tests/app/play_window.h"
#include "tests/support/child_process.h"

namespace {

// The pixels of the rectangle that glow in a colour of the rockets: bright and clearly tinted.
int SeasonalStars(const eng::Image& picture, int left, int top, int right, int bottom) {
  int stars = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      const eng::Color c = picture.GetPixel(x, y);
      const int high = std::max({int(c.r), int(c.g), int(c.b)});
      const int low = std::min({int(c.r), int(c.g), int(c.b)});
      if (high >= 170 && high - low >= 60) ++stars;
    }
  }
  return stars;
}

TEST(SeasonalWindow, TheFireworksShotShowsRocketsOverTheNightSquare) {
  const std::filesystem::path output = std::filesystem::path(ZUN_TEST_OUTPUT) / "seasonal_fireworks_shots";
  const apptest::PlayWindowRun run = apptest::PlayScriptInWindow(
      child::GameProgram(ZUN_BINARY), std::string(ZUN_FREEPLAY_PLAY_DIR) + "/seasonal_fireworks_shot.play", output);
  ASSERT_TRUE(run.exited) << run.logTail;
  ASSERT_EQ(run.code, 0) << run.logTail;
  const eng::Image picture = apptest::ReadPlayPicture(output / "fireworks.png");
  ASSERT_EQ(picture.GetWidth(), 800);
  const int width = picture.GetWidth();
  const int height = picture.GetHeight();
  ASSERT_EQ(height, 600);
  // The bursts fill the middle of the picture (thousands of star pixels; a night without them
  // has none); the ground left of them, between the HUD's windows, is dark: it is night.
  const int middle = SeasonalStars(picture, width / 4, height / 8, 3 * width / 4, 5 * height / 8);
  EXPECT_GT(middle, 1000) << "coloured stars around the rocket in the middle";
  long ground = 0;
  for (int y = 220; y < 460; ++y)
    for (int x = 20; x < 120; ++x) {
      const eng::Color c = picture.GetPixel(x, y);
      ground += c.r + c.g + c.b;
    }
  EXPECT_LT(ground / (100 * 240), 130) << "the ground beside the square lies in the dark";
}

}  // namespace

namespace {

bool SeasonalWhite(const eng::Color& c) { return c.r > 200 && c.g > 200 && c.b > 200; }
bool SeasonalGold(const eng::Color& c) { return c.r > 170 && c.g > 120 && c.b < 100; }

// The pixels of the rectangle that pass the test.
int SeasonalCount(const eng::Image& picture, int left, int top, int right, int bottom, bool (*test)(const eng::Color&)) {
  int count = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x)
      if (test(picture.GetPixel(x, y))) ++count;
  return count;
}

TEST(SeasonalWindow, TheTutorialsSixthPageStandsAboveTheOpenVehiclePage) {
  const std::filesystem::path output = std::filesystem::path(ZUN_TEST_OUTPUT) / "seasonal_tutorial_shots";
  const apptest::PlayWindowRun run = apptest::PlayScriptInWindow(
      child::GameProgram(ZUN_BINARY), std::string(ZUN_FREEPLAY_PLAY_DIR) + "/seasonal_tutorial_shot.play", output);
  ASSERT_TRUE(run.exited) << run.logTail;
  ASSERT_EQ(run.code, 0) << run.logTail;
  const eng::Image picture = apptest::ReadPlayPicture(output / "tutorial06.png");
  ASSERT_EQ(picture.GetWidth(), 800);
  ASSERT_EQ(picture.GetHeight(), 600);
  // Step 6's page: its white text in the box 280 of the GUI's 768 lines below the centre (the
  // GUI's screen, whatever the window's size), none where the earlier pages stood.
  EXPECT_GT(SeasonalCount(picture, 265, 480, 535, 512, SeasonalWhite), 200) << "the notice stands lower";
  EXPECT_LT(SeasonalCount(picture, 165, 185, 465, 225, SeasonalWhite), 40) << "no notice at the centre";
  // The vehicle page stands open at the top left: its gold heading.
  EXPECT_GT(SeasonalCount(picture, 10, 50, 130, 72, SeasonalGold), 100) << "the vehicle page is open";
}

}  // namespace
