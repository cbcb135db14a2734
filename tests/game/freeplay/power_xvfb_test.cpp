// The blackout's shot play in a window under Xvfb: the camera over crossing 5 takes the picture
// "power_lit" before the blackout and "power_blackout" during it; the pool of light of the street
// lamp north-west of the crossing is gone from the second while the meadow around keeps its light.
// The play itself only goes on to the second picture once the crossing's lights blink. The
// tumbled trees' shot play: "tree_on_car" shows site 1's dark trunk lying across the wrecked car
// and reaching out over the meadow beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/render/image.h"
#include "tests/app/play_window.h"
#include "tests/support/child_process.h"

namespace {

// The mean brightness (r + g + b) of a rectangle of the picture.
long PowerBrightness(const eng::Image& picture, int left, int top, int right, int bottom) {
  long sum = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      const eng::Color c = picture.GetPixel(x, y);
      sum += c.r + c.g + c.b;
    }
  }
  return sum / ((right - left) * (bottom - top));
}

TEST(PowerWindow, TheBlackoutShotShowsTheStreetLampDark) {
  const std::filesystem::path output = std::filesystem::path(ZUN_TEST_OUTPUT) / "power_blackout_shots";
  const apptest::PlayWindowRun run = apptest::PlayScriptInWindow(
      child::GameProgram(ZUN_BINARY), std::string(ZUN_FREEPLAY_PLAY_DIR) + "/power_blackout_shot.play", output);
  ASSERT_TRUE(run.exited) << run.logTail;
  ASSERT_EQ(run.code, 0) << run.logTail;
  const eng::Image lit = apptest::ReadPlayPicture(output / "power_lit.png");
  const eng::Image dark = apptest::ReadPlayPicture(output / "power_blackout.png");
  ASSERT_EQ(lit.GetWidth(), 800);
  ASSERT_EQ(dark.GetWidth(), 800);
  // The lamp's pool on the ground below it, above the middle of the picture; open meadow below.
  const long poolLit = PowerBrightness(lit, 310, 205, 410, 260);
  const long poolDark = PowerBrightness(dark, 310, 205, 410, 260);
  const long meadowLit = PowerBrightness(lit, 200, 330, 300, 400);
  const long meadowDark = PowerBrightness(dark, 200, 330, 300, 400);
  EXPECT_GT(poolLit, meadowLit * 3 / 2) << "the lamp lights the ground before the blackout";
  EXPECT_LT(poolDark, poolLit * 6 / 10) << "the lamp is out";
  EXPECT_GT(meadowDark, meadowLit * 3 / 4) << "the rest of the picture keeps its light";
}

// The mean colour of a rectangle of the picture.
struct PowerMean {
  long r = 0, g = 0, b = 0;
};
PowerMean PowerColour(const eng::Image& picture, int left, int top, int right, int bottom) {
  PowerMean mean;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      const eng::Color c = picture.GetPixel(x, y);
      mean.r += c.r;
      mean.g += c.g;
      mean.b += c.b;
    }
  }
  const long count = static_cast<long>(right - left) * (bottom - top);
  return {mean.r / count, mean.g / count, mean.b / count};
}

TEST(PowerWindow, TheTumbledTreeShotShowsATrunkLyingAcrossTheWreckedCar) {
  const std::filesystem::path output = std::filesystem::path(ZUN_TEST_OUTPUT) / "storm_tree_shots";
  const apptest::PlayWindowRun run = apptest::PlayScriptInWindow(
      child::GameProgram(ZUN_BINARY), std::string(ZUN_FREEPLAY_PLAY_DIR) + "/storm_tumbledtree_shot.play", output);
  ASSERT_TRUE(run.exited) << run.logTail;
  ASSERT_EQ(run.code, 0) << run.logTail;
  const eng::Image picture = apptest::ReadPlayPicture(output / "tree_on_car.png");
  ASSERT_EQ(picture.GetWidth(), 800);
  // The camera looks down at the car in the middle of the picture: its dark body below the
  // trunk, the trunk (dark red-brown, far less green than red) across it and out over the
  // meadow on its left, where the meadow (greener than red) shows below the trunk.
  const PowerMean trunkOnCar = PowerColour(picture, 386, 271, 406, 279);
  const PowerMean car = PowerColour(picture, 386, 284, 410, 296);
  const PowerMean trunkBeside = PowerColour(picture, 366, 271, 380, 279);
  const PowerMean meadow = PowerColour(picture, 366, 284, 380, 296);
  EXPECT_LT(trunkOnCar.g * 10, trunkOnCar.r * 7) << "the trunk lies on the car";
  EXPECT_GT(car.g * 10, car.r * 7) << "the car's body shows below the trunk";
  EXPECT_LT(car.g, car.r) << "the wrecked car, not the meadow";
  EXPECT_LT(trunkBeside.g * 10, trunkBeside.r * 7) << "the trunk reaches out beside the car";
  EXPECT_GT(meadow.g, meadow.r) << "the meadow beside the car";
}

}  // namespace
