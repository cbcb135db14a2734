// The car accident's play in a window under Xvfb: once the accident is staged the camera slides
// over the crashed car and the picture "crash" shows the crash site on the cross street; the play
// then goes on to its end, solved.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "engine/render/image.h"
#include "tests/app/play_window.h"
#include "tests/support/child_process.h"

namespace {

// How many pixels of a rectangle show the crashed cars: the light grey body of the accident car
// and the dark blue one of the car it hit. The meadow and the road are green and brown (more
// green than blue), and darker than the grey car.
struct TrafficCarPixels {
  int grey = 0;
  int blue = 0;
};

TrafficCarPixels TrafficCountCarPixels(const eng::Image& picture, int left, int top, int right, int bottom) {
  TrafficCarPixels count;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      const eng::Color c = picture.GetPixel(x, y);
      const int low = std::min({c.r, c.g, c.b}), high = std::max({c.r, c.g, c.b});
      if (low > 110 && high - low < 30) ++count.grey;
      if (c.b > c.g + 10 && c.b > c.r + 10) ++count.blue;
    }
  }
  return count;
}

TEST(TrafficWindow, TheCarAccidentShotShowsTheCrashSite) {
  const std::filesystem::path output = std::filesystem::path(ZUN_TEST_OUTPUT) / "traffic_crash_shots";
  // The whole clearing of the site: about five game minutes at 0.05 s a frame.
  const apptest::PlayWindowRun run =
      apptest::PlayScriptInWindow(child::GameProgram(ZUN_BINARY), std::string(ZUN_FREEPLAY_PLAY_DIR) + "/traffic_caraccident.play",
                                  output, 10 * child::kDeadline, apptest::kPlayDrawInterval, 8000);
  ASSERT_TRUE(run.exited) << run.logTail;
  ASSERT_EQ(run.code, 0) << run.logTail;
  const eng::Image picture = apptest::ReadPlayPicture(output / "crash.png");
  ASSERT_EQ(picture.GetWidth(), 800);
  // The two cars in the middle of the picture; the meadow below them on the left shows neither.
  const TrafficCarPixels site = TrafficCountCarPixels(picture, 360, 210, 480, 340);
  const TrafficCarPixels meadow = TrafficCountCarPixels(picture, 250, 340, 350, 420);
  EXPECT_GE(site.grey, 1500) << "the accident car";
  EXPECT_GE(site.blue, 1000) << "the car it hit";
  EXPECT_LT(meadow.grey + meadow.blue, 40) << "the open meadow";
}

}  // namespace
