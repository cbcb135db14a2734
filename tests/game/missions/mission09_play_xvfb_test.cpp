// The ninth campaign mission in a window on a virtual display (ctest starts this test under
// zun_xvfb_run) plays play/mission09_cloud_shot.play: a radioactive cloud drifting over the quay
// stops the civil car "Left3", whose driver opens the door and gets out; a few seconds after the
// truck's scene the camera slides over the stopped car and the picture "cloud" is taken. The car
// stands in the middle of the picture; the cloud's pale yellow-green haze lies over it and the
// ground round it, and the meadow at the picture's lower left, away from the cloud, is grass.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/render/image.h"
#include "tests/app/play_window.h"

namespace mission09_play_xvfb_test {

// The haze: pale yellow-green, its red nearly as strong as its green, which the meadow's grass
// (green well above red) is not.
bool Haze(const eng::Color& c) { return c.g >= 130 && c.r * 10 >= c.g * 8 && c.g > c.b + 40 && c.r > c.b + 30; }
// The car's light blue-grey paint: blue above red, all three light.
bool Paint(const eng::Color& c) { return c.b >= 150 && c.b > c.r + 20 && c.g > c.r && c.r >= 90; }

// The pixels of the kind between the fractions of the picture's width and height, per thousand.
int PerThousand(const eng::Image& picture, bool (*kind)(const eng::Color&), float x0, float x1, float y0, float y1) {
  const int left = static_cast<int>(picture.GetWidth() * x0), right = static_cast<int>(picture.GetWidth() * x1);
  const int top = static_cast<int>(picture.GetHeight() * y0), bottom = static_cast<int>(picture.GetHeight() * y1);
  int pixels = 0;
  int found = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) {
      ++pixels;
      if (kind(picture.GetPixel(x, y))) ++found;
    }
  return pixels > 0 ? found * 1000 / pixels : 0;
}

TEST(Mission09PlayWindow, TheCloudShotShowsTheHazeOverTheStoppedCar) {
  const std::filesystem::path output = std::filesystem::path(ZUN_TEST_OUTPUT) / "mission09_shots";
  const apptest::PlayWindowRun run = apptest::PlayScriptInWindow(
      child::GameProgram(ZUN_BINARY), std::string(ZUN_PLAY_DIR) + "/mission09_cloud_shot.play", output,
      12 * child::kDeadline, apptest::kPlayDrawInterval, 8000);
  ASSERT_TRUE(run.exited) << run.logTail;
  ASSERT_EQ(run.code, 0) << run.logTail;
  const eng::Image cloud = apptest::ReadPlayPicture(output / "cloud.png");
  ASSERT_GT(cloud.GetWidth(), 0);
  ASSERT_GT(cloud.GetHeight(), 0);
  // The stopped car the camera is over, in the middle of the picture.
  const int car = PerThousand(cloud, Paint, 0.4f, 0.6f, 0.4f, 0.52f);
  EXPECT_GT(car, 300) << "no car in the middle of the picture (" << car << " per thousand)";
  // The haze over the car and the ground behind it, above the car's roof.
  const int haze = PerThousand(cloud, Haze, 0.15f, 0.75f, 0.28f, 0.4f);
  EXPECT_GT(haze, 150) << "no haze over the car (" << haze << " per thousand)";
  // The meadow in front of the car, at the lower left above the unit buttons, is grass.
  const int meadow = PerThousand(cloud, Haze, 0.02f, 0.4f, 0.65f, 0.9f);
  EXPECT_LT(meadow * 10, haze) << "the meadow away from the cloud looks like haze (" << meadow << " per thousand)";
}

}  // namespace mission09_play_xvfb_test
