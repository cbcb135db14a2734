// guilab's thermal camera and supervisor message in the whole HUD, drawn in a window on a
// virtual display. The drone takes off over civilians and a patrol car: its page opens by
// itself at the right edge and shows the green heat picture, warm shapes over a dark ground.
// A supervisor message plays its video (the officer of the operations centre talking) in the
// window at the lower right. The pictures are kept in the build tree (tests/thermal_*.png).
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "engine/render/image.h"
#include "tests/ui/guilab_shot.h"

namespace {

// The pages' picture rectangles at 1024 x 768: the thermal view under the page's headline, the
// supervisor's video below its own.
struct ThermalShotRect {
  int left, top, right, bottom;
};
constexpr ThermalShotRect kThermalShotView{800, 250, 1016, 408};
constexpr ThermalShotRect kThermalShotVideo{800, 455, 1016, 612};

eng::Image ThermalShot(const char* demo, int frames) {
  const std::string file = std::string(ZUN_SHOT_DIR) + "/thermal_" + demo + ".png";
  return guilabtest::GuilabShot(
      {"--demo", demo, "--size", "1024x768", "--frames", std::to_string(frames), "--shot", file}, file);
}

// Counts the sampled pixels of the rectangle that pass the test.
template <typename Test>
int ThermalShotCount(const eng::Image& image, const ThermalShotRect& r, Test test, int& samples) {
  int count = 0;
  samples = 0;
  for (int y = r.top; y < r.bottom; y += 4)
    for (int x = r.left; x < r.right; x += 4) {
      count += test(image.GetPixel(x, y)) ? 1 : 0;
      ++samples;
    }
  return count;
}

TEST(ThermalWindow, TheDroneOpensItsPageWithTheHeatPicture) {
  const eng::Image shot = ThermalShot("thermal", 150);
  ASSERT_EQ(shot.GetWidth(), 1024);
  int samples = 0;
  // The picture is tinted green (the darkest ground barely); the warm bodies stand out bright
  // from the dark ground.
  const int green = ThermalShotCount(
      shot, kThermalShotView, [](const eng::Color& c) { return c.g > c.r + 10 && c.g > c.b + 10; }, samples);
  const int warm = ThermalShotCount(shot, kThermalShotView, [](const eng::Color& c) { return c.g >= 100; }, samples);
  const int dark = ThermalShotCount(shot, kThermalShotView, [](const eng::Color& c) { return c.g < 60; }, samples);
  EXPECT_GT(green, samples / 3) << green << " of " << samples;
  EXPECT_GT(warm, samples / 20) << warm << " of " << samples;
  EXPECT_GT(dark, samples / 4) << dark << " of " << samples;
}

TEST(ThermalWindow, ASupervisorMessageShowsItsVideoInTheWindow) {
  const eng::Image shot = ThermalShot("supervisor", 120);
  ASSERT_EQ(shot.GetWidth(), 1024);
  int samples = 0;
  // The clip's officer: a face in skin tones before the dark wall, the centre's teal wall map
  // beside it, and no test pattern's saturated bars.
  const int skin = ThermalShotCount(
      shot, kThermalShotVideo,
      [](const eng::Color& c) { return c.r > 170 && c.r > c.g + 20 && c.g > c.b + 10 && c.b > 90; }, samples);
  const int map = ThermalShotCount(
      shot, kThermalShotVideo,
      [](const eng::Color& c) { return c.g > c.r + 30 && c.b > c.r + 40 && c.r < 80 && c.g > 60; }, samples);
  const int bars = ThermalShotCount(
      shot, kThermalShotVideo,
      [](const eng::Color& c) { return (c.r > 200) + (c.g > 200) + (c.b > 200) >= 1 && std::min({c.r, c.g, c.b}) < 40; },
      samples);
  EXPECT_GT(skin, samples / 40) << skin << " of " << samples;
  EXPECT_GT(map, samples / 20) << map << " of " << samples;
  EXPECT_LT(bars, samples / 40) << bars << " of " << samples;
}

}  // namespace
