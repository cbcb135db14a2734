// The demonstration's play in a window under Xvfb: once the crowd has gathered and the police have
// talked to the leader, the camera slides over him and the picture "demo" shows the demonstration
// at its target: the demonstrators' dark and red clothes packed before the house in the picture's
// middle, where the meadow beside them shows hardly any. And the plunder's play on its test map:
// once the first plunderer runs off with his loot the camera slides over the ventilation truck,
// and the picture "plunder" shows its red-brown body standing in the middle.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "engine/render/image.h"
#include "tests/app/play_window.h"
#include "tests/support/child_process.h"

namespace {

// How many pixels of a rectangle are a demonstrator's clothes: nearly black, or a strong red, as
// the civilians' clothes are and the meadow (olive green and brown) is not.
int CrowdClothesPixels(const eng::Image& picture, int left, int top, int right, int bottom) {
  int count = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      const eng::Color c = picture.GetPixel(x, y);
      const bool black = std::max({c.r, c.g, c.b}) < 45;
      const bool red = c.r > 110 && c.g < 60 && c.b < 60;
      count += black || red ? 1 : 0;
    }
  }
  return count;
}

TEST(CrowdWindow, TheDemonstrationShotShowsTheCrowdAtItsTarget) {
  const std::filesystem::path output = std::filesystem::path(ZUN_TEST_OUTPUT) / "crowd_demo_shots";
  const apptest::PlayWindowRun run =
      apptest::PlayScriptInWindow(child::GameProgram(ZUN_BINARY), std::string(ZUN_FREEPLAY_PLAY_DIR) +
                                  "/crowd_demonstration.play", output, 8 * child::kDeadline, apptest::kPlayDrawInterval,
                                  12000);
  ASSERT_TRUE(run.exited) << run.logTail;
  ASSERT_EQ(run.code, 0) << run.logTail;
  const eng::Image picture = apptest::ReadPlayPicture(output / "demo.png");
  ASSERT_EQ(picture.GetWidth(), 800);
  // The crowd stands round the leader below the picture's middle, before the house's door.
  const int crowd = CrowdClothesPixels(picture, 345, 255, 455, 315);
  const int meadow = CrowdClothesPixels(picture, 450, 380, 570, 470) + CrowdClothesPixels(picture, 620, 300, 760, 420);
  EXPECT_GE(crowd, 150) << "clothes pixels at the target";
  EXPECT_LT(meadow, 40) << "clothes pixels on the meadow";
}

// How many pixels of a rectangle are the ventilation truck's red-brown paint: red well above
// green and blue, which neither the meadow, its dirt nor the street is.
int PlunderTruckPixels(const eng::Image& picture, int left, int top, int right, int bottom) {
  int count = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      const eng::Color c = picture.GetPixel(x, y);
      count += c.r > c.g + 50 && c.r > c.b + 50 ? 1 : 0;
    }
  }
  return count;
}

TEST(CrowdWindow, ThePlunderShotShowsTheOpenTruckAmongThePlunderers) {
  const std::filesystem::path output = std::filesystem::path(ZUN_TEST_OUTPUT) / "crowd_plunder_shots";
  const apptest::PlayWindowRun run =
      apptest::PlayScriptInWindow(child::GameProgram(ZUN_BINARY), std::string(ZUN_FREEPLAY_PLAY_DIR) +
                                  "/fp_plunder_shot.play", output, 8 * child::kDeadline, apptest::kPlayDrawInterval,
                                  12000);
  ASSERT_TRUE(run.exited) << run.logTail;
  ASSERT_EQ(run.code, 0) << run.logTail;
  const eng::Image picture = apptest::ReadPlayPicture(output / "plunder.png");
  ASSERT_EQ(picture.GetWidth(), 800);
  // The truck stands in the picture's middle, above the shops' roofs; the meadow west of it
  // shows none of its paint.
  const int truck = PlunderTruckPixels(picture, 335, 248, 465, 318);
  const int meadow = PlunderTruckPixels(picture, 170, 190, 320, 310) + PlunderTruckPixels(picture, 0, 200, 130, 450);
  EXPECT_GE(truck, 2000) << "truck pixels at the picture's middle";
  EXPECT_LT(meadow, 100) << "truck pixels on the meadow";
}

}  // namespace
