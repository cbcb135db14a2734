// The car accident's play in a window under Xvfb: once the accident is staged the camera slides
// over the crashed car and the picture "crash" shows the crash site on the cross street; the play
// then goes on to its end, solved. The broken crossing of the hazards' test map: the picture
// "crossing" shows its failed lights and a car crashed in it.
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

// How many pixels of a rectangle are burnt black (no channel above 20; the meadow in the shade
// has its green above 30).
int TrafficCountDarkPixels(const eng::Image& picture, int left, int top, int right, int bottom) {
  int count = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      const eng::Color c = picture.GetPixel(x, y);
      if (std::max({c.r, c.g, c.b}) <= 20) ++count;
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

// The broken crossing of the hazards' test map: the blinking lights and the wreck in the crossing.
TEST(TrafficWindow, TheBrokenCrossingShotShowsItsLightsAndTheCrash) {
  const std::filesystem::path output = std::filesystem::path(ZUN_TEST_OUTPUT) / "hazard_crossing_shots";
  const apptest::PlayWindowRun run =
      apptest::PlayScriptInWindow(child::GameProgram(ZUN_BINARY), std::string(ZUN_FREEPLAY_PLAY_DIR) + "/fp_hazard_shot.play",
                                  output, 10 * child::kDeadline, apptest::kPlayDrawInterval, 8000);
  ASSERT_TRUE(run.exited) << run.logTail;
  ASSERT_EQ(run.code, 0) << run.logTail;
  const eng::Image picture = apptest::ReadPlayPicture(output / "crossing.png");
  ASSERT_EQ(picture.GetWidth(), 800);
  // The broken-down car in the middle of the picture, light grey, and the car that ran into it
  // from the west beside it, burnt black; the meadow below on the left shows neither.
  const int wreck = TrafficCountDarkPixels(picture, 150, 235, 310, 320);
  const TrafficCarPixels stalled = TrafficCountCarPixels(picture, 320, 230, 490, 320);
  const int groundDark = TrafficCountDarkPixels(picture, 20, 340, 130, 420);
  const TrafficCarPixels ground = TrafficCountCarPixels(picture, 20, 340, 130, 420);
  EXPECT_GE(wreck, 4000) << "the burnt-out car that crashed";
  EXPECT_GE(stalled.grey, 3000) << "the car broken down in the crossing";
  EXPECT_LT(groundDark + ground.grey, 300) << "the open meadow";
  // The crossing's light stands at the wreck, its lamps lit yellow or off as it blinks, never
  // green: a failed light shows no green.
  int green = 0;
  for (int y = 195; y < 245; ++y) {
    for (int x = 232; x < 258; ++x) {
      const eng::Color c = picture.GetPixel(x, y);
      if (c.g > 150 && c.g > c.r + 60 && c.g > c.b + 60) ++green;
    }
  }
  EXPECT_EQ(green, 0) << "no green lamp on the failed light";
}

}  // namespace
