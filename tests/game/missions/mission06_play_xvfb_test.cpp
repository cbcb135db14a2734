// The sixth campaign mission in a window on a virtual display (ctest starts this test under
// zun_xvfb_run) plays play/mission06_molotov_shot.play: a hooligan arrested, the first fire raiser
// stops by "molotovcar01" for the molotov cut-scene. The picture "molotov", taken while the camera
// holds at "molotov1", shows the cut-scene's black cinema bars and between them the parked cars
// with the target car in the middle and the thrower before it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/render/image.h"
#include "tests/app/play_window.h"

namespace mission06_play_xvfb_test {

bool Black(const eng::Color& c) { return c.r < 16 && c.g < 16 && c.b < 16; }
// The parked cars' blue body (the meadow is green, the persons' clothes darker or red).
bool CarBlue(const eng::Color& c) { return c.b > 120 && c.b > c.r + 60 && c.b > c.g + 30; }

struct Band {
  int pixels = 0;
  int black = 0;
  int car = 0;
};

Band Look(const eng::Image& picture, int top, int bottom, int left, int right) {
  Band band;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) {
      ++band.pixels;
      const eng::Color c = picture.GetPixel(x, y);
      if (Black(c)) ++band.black;
      if (CarBlue(c)) ++band.car;
    }
  return band;
}

TEST(Mission06PlayWindow, TheMolotovShotShowsTheThrowerAtTheCarBetweenTheCinemaBars) {
  const std::filesystem::path output = std::filesystem::path(ZUN_TEST_OUTPUT) / "mission06_shots";
  const apptest::PlayWindowRun run = apptest::PlayScriptInWindow(
      child::GameProgram(ZUN_BINARY), std::string(ZUN_PLAY_DIR) + "/mission06_molotov_shot.play", output,
      12 * child::kDeadline, apptest::kPlayDrawInterval, 30000);
  ASSERT_TRUE(run.exited) << run.logTail;
  ASSERT_EQ(run.code, 0) << run.logTail;
  const eng::Image molotov = apptest::ReadPlayPicture(output / "molotov.png");
  ASSERT_EQ(molotov.GetWidth(), 800);
  ASSERT_EQ(molotov.GetHeight(), 600);
  const Band top = Look(molotov, 0, 40, 0, 800);
  const Band bottom = Look(molotov, 560, 600, 0, 800);
  EXPECT_GT(top.black * 10, top.pixels * 9) << "no cinema bar at the top";
  EXPECT_GT(bottom.black * 10, bottom.pixels * 9) << "no cinema bar at the bottom";
  const Band scene = Look(molotov, 110, 490, 0, 800);
  EXPECT_LT(scene.black * 2, scene.pixels) << "the scene between the bars is dark";
  // The first target, "molotovcar01", stands in the middle of the picture, the thrower before it.
  const Band middle = Look(molotov, 200, 400, 300, 500);
  EXPECT_GT(middle.car * 20, middle.pixels) << "the target car is not in the middle (" << middle.car << " pixels)";
}

}  // namespace mission06_play_xvfb_test
