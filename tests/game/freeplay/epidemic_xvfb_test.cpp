// The smog's play in a window under Xvfb: once the fog is complete and the event announced, the
// camera slides over the first coughing person and the picture "smog" shows the town under the
// smog's yellowish fog, with the coughing persons' contamination marks in the middle.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/render/image.h"
#include "tests/app/play_window.h"
#include "tests/support/child_process.h"

namespace {

struct EpiMean {
  int r = 0, g = 0, b = 0;
};

EpiMean EpiMeanColour(const eng::Image& picture, int left, int top, int right, int bottom) {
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
  return n == 0 ? EpiMean{} : EpiMean{static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n)};
}

TEST(EpidemicWindow, TheSmogShotShowsTheTownUnderTheColouredFog) {
  const std::filesystem::path output = std::filesystem::path(ZUN_TEST_OUTPUT) / "epidemic_smog_shots";
  const apptest::PlayWindowRun run = apptest::PlayScriptInWindow(
      child::GameProgram(ZUN_BINARY), std::string(ZUN_FREEPLAY_PLAY_DIR) + "/epi_smog_shot.play", output);
  ASSERT_TRUE(run.exited) << run.logTail;
  ASSERT_EQ(run.code, 0) << run.logTail;
  const eng::Image picture = apptest::ReadPlayPicture(output / "smog.png");
  ASSERT_EQ(picture.GetWidth(), 800);
  // The ground under the fog, clear of the panels: the smog's colour (190, 170, 120) lies over it,
  // warm and yellowish where the open meadow would be green.
  const EpiMean ground = EpiMeanColour(picture, 200, 330, 580, 460);
  EXPECT_GT(ground.r, ground.b + 40) << ground.r << " " << ground.g << " " << ground.b;
  EXPECT_GE(ground.r + 5, ground.g) << ground.r << " " << ground.g << " " << ground.b;
  EXPECT_GT(ground.g, ground.b + 20) << ground.r << " " << ground.g << " " << ground.b;
  // The coughing persons in the middle carry the green marks of their biological contamination.
  int marks = 0;
  for (int y = 230; y < 320; ++y) {
    for (int x = 150; x < 600; ++x) {
      const eng::Color c = picture.GetPixel(x, y);
      marks += c.g > c.r + 50 && c.g > c.b + 50 ? 1 : 0;
    }
  }
  EXPECT_GE(marks, 40) << "contamination mark pixels over the coughing persons";
}

// The hail storm's play on the weather test map: the picture "hail", taken while the storm holds
// the weather, shows the hailstones as small bluish-grey dots over the meadow, which the picture
// "rain" of the same place in the rain alone (grey-white streaks) lacks.
int EpiHailPixels(const eng::Image& picture, int left, int top, int right, int bottom) {
  int hail = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      const eng::Color c = picture.GetPixel(x, y);
      hail += c.b > c.r + 25 && c.b > c.g + 15 && c.b > 110 ? 1 : 0;
    }
  }
  return hail;
}

TEST(EpidemicWindow, TheHailShotShowsTheStormOverTheRain) {
  const std::filesystem::path output = std::filesystem::path(ZUN_TEST_OUTPUT) / "weather_hail_shots";
  const apptest::PlayWindowRun run = apptest::PlayScriptInWindow(
      child::GameProgram(ZUN_BINARY), std::string(ZUN_FREEPLAY_PLAY_DIR) + "/fp_weather_shot.play", output);
  ASSERT_TRUE(run.exited) << run.logTail;
  ASSERT_EQ(run.code, 0) << run.logTail;
  const eng::Image rain = apptest::ReadPlayPicture(output / "rain.png");
  const eng::Image hail = apptest::ReadPlayPicture(output / "hail.png");
  ASSERT_EQ(hail.GetWidth(), 800);
  ASSERT_EQ(rain.GetWidth(), 800);
  // The meadow in the middle, clear of the panels.
  const int before = EpiHailPixels(rain, 100, 220, 590, 460);
  const int during = EpiHailPixels(hail, 100, 220, 590, 460);
  EXPECT_GT(during, before + 100) << "hailstone pixels: " << during << " against " << before << " in the rain";
}

}  // namespace
