// The current edition's third campaign mission in a window on a virtual display plays
// play/kalen03_rocket_shot.play: the bombs defused and the extremists arrested, the convoy stops
// at the big wheel and the terrorist fires, and the picture "rocket" is taken during the slow
// flight to the wheel. Between the cut-scene's cinema bars it shows the yellow rocket in the air
// and, below it and apart from it, the convoy's white vehicles it flies at.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/render/image.h"
#include "tests/app/play_window.h"

namespace kalen03_play_xvfb_test {

bool Black(const eng::Color& c) { return c.r < 16 && c.g < 16 && c.b < 16; }
// The rocket's yellow paint, lit or in shade; the trucks' cargo boxes are orange (far less
// green), the ground khaki (far more blue).
bool RocketPaint(const eng::Color& c) { return c.r >= 150 && c.g * 10 >= c.r * 7 && c.b * 4 < c.g; }
// The convoy vehicles' white cabs and bodies.
bool VehicleWhite(const eng::Color& c) {
  return c.r >= 200 && c.g >= 200 && c.b >= 195 && c.r - c.b < 30 && c.g - c.b < 30;
}

struct Spot {
  int pixels = 0;
  long sumX = 0;
  long sumY = 0;
  int top = 1 << 30;
  int bottom = -1;
  void Add(int x, int y) {
    ++pixels;
    sumX += x;
    sumY += y;
    if (y < top) top = y;
    if (y > bottom) bottom = y;
  }
  int MeanY() const { return pixels > 0 ? static_cast<int>(sumY / pixels) : -1; }
};

TEST(Kalen03PlayWindow, TheRocketShotShowsTheRocketFlyingAtTheConvoy) {
  const std::filesystem::path output = std::filesystem::path(ZUN_TEST_OUTPUT) / "kalen03_shots";
  const apptest::PlayWindowRun run = apptest::PlayScriptInWindow(
      child::GameProgram(ZUN_BINARY), std::string(ZUN_PLAY_DIR) + "/kalen03_rocket_shot.play", output,
      12 * child::kDeadline, apptest::kPlayDrawInterval, 16000);
  ASSERT_TRUE(run.exited) << run.logTail;
  ASSERT_EQ(run.code, 0) << run.logTail;
  const eng::Image picture = apptest::ReadPlayPicture(output / "rocket.png");
  ASSERT_EQ(picture.GetWidth(), 800);
  ASSERT_EQ(picture.GetHeight(), 600);
  // The cut-scene's bars above and below.
  int barPixels = 0, barBlack = 0;
  for (int y : {10, 40, 70, 530, 560, 590})
    for (int x = 0; x < picture.GetWidth(); ++x) {
      ++barPixels;
      if (Black(picture.GetPixel(x, y))) ++barBlack;
    }
  EXPECT_GT(barBlack * 10, barPixels * 9) << "no cinema bars: the picture is not of the cut-scene";
  // Between them the rocket and the convoy.
  Spot rocket, convoy;
  for (int y = 100; y < 500; ++y)
    for (int x = 0; x < picture.GetWidth(); ++x) {
      const eng::Color c = picture.GetPixel(x, y);
      if (RocketPaint(c)) rocket.Add(x, y);
      if (VehicleWhite(c)) convoy.Add(x, y);
    }
  EXPECT_GT(rocket.pixels, 300) << "the rocket is not in the picture";
  EXPECT_LT(rocket.pixels, 20000) << "too much yellow for one rocket";
  EXPECT_GT(convoy.pixels, 8000) << "the convoy's vehicles are not in the picture";
  // Still in flight: above the vehicles and clear of them.
  EXPECT_LT(rocket.bottom, convoy.top) << "the rocket has reached the convoy already (rocket down to row " << rocket.bottom
                                       << ", vehicles from row " << convoy.top << ")";
  EXPECT_LT(rocket.MeanY(), convoy.MeanY());
}

}  // namespace kalen03_play_xvfb_test
