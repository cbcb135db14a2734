// The fifth campaign mission in a window on a virtual display (ctest starts this test under
// zun_xvfb_run) plays play/mission05_lose.play: the boat transporter's boat, sent into the
// whirlpool, is captured and caught, and while it tips and turns going down the camera slides
// over it. The picture "whirlpool" shows the boat in the middle of the harbour water, with the
// pale splash the whirlpool throws up around it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/render/image.h"
#include "tests/app/play_window.h"

namespace mission05_play_xvfb_test {

// The boat: its pale cabin and deck (warm: more red than blue) and its salmon roof.
bool Boat(const eng::Color& c) {
  return (c.r > 170 && c.g > 150 && c.b + 12 < c.r) || (c.r > 150 && 2 * c.r > 3 * c.g && 2 * c.r > 3 * c.b);
}
// The splash's spray: nearly white with a cold tinge (the water itself is a darker blue).
bool SplashPale(const eng::Color& c) { return c.r > 160 && c.g > 185 && c.b > 200 && c.b >= c.r; }

struct Count {
  int pixels = 0;
  int boat = 0;
  int splash = 0;
};

Count Look(const eng::Image& picture, int top, int bottom, int left, int right) {
  Count count;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) {
      const eng::Color c = picture.GetPixel(x, y);
      ++count.pixels;
      if (Boat(c)) ++count.boat;
      if (SplashPale(c)) ++count.splash;
    }
  return count;
}

TEST(Mission05PlayWindow, TheWhirlpoolShotShowsTheCaughtBoatGoingDownInItsSplash) {
  const std::filesystem::path output = std::filesystem::path(ZUN_TEST_OUTPUT) / "mission05_shots";
  const apptest::PlayWindowRun run = apptest::PlayScriptInWindow(
      child::GameProgram(ZUN_BINARY), std::string(ZUN_PLAY_DIR) + "/mission05_lose.play", output,
      12 * child::kDeadline, apptest::kPlayDrawInterval, 16000);
  ASSERT_TRUE(run.exited) << run.logTail;
  ASSERT_EQ(run.code, 0) << run.logTail;
  const eng::Image picture = apptest::ReadPlayPicture(output / "whirlpool.png");
  ASSERT_EQ(picture.GetWidth(), 800);
  ASSERT_EQ(picture.GetHeight(), 600);
  // The camera slid over the boat: the hull and the splash stand in the middle of the picture,
  // while the open water beside it (left of the middle, below the objectives window, clear of the
  // panels) shows neither.
  const Count middle = Look(picture, 170, 430, 250, 550);
  const Count water = Look(picture, 200, 420, 0, 200);
  EXPECT_GT(middle.boat, 150) << "no boat in the middle of the picture";
  EXPECT_GT(middle.splash, 100) << "no splash around the boat";
  EXPECT_LT(water.boat * 20, water.pixels) << "the open water looks like the boat";
  EXPECT_LT(water.splash * 20, water.pixels) << "the open water looks like the splash";
  EXPECT_GT(middle.boat + middle.splash, 4 * (water.boat + water.splash)) << "the middle shows nothing the water does not";
}

}  // namespace mission05_play_xvfb_test
