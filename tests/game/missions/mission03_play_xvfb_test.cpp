// The third campaign mission in a window on a virtual display (ctest starts this test under
// zun_xvfb_run) plays play/mission03_collapse_shot.play, started as a player starts it: the
// transport and evacuation menu's send button, then the loading page's start button. Left alone
// the hotel burns down and collapses in its cut-scene. The picture "collapse", taken in the
// collapse's second phase while the camera trembles, shows the cut-scene's black cinema bars and
// between them the hotel the camera flew to: its red roof fills a good part of the middle.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/render/image.h"
#include "tests/app/play_window.h"

namespace mission03_play_xvfb_test {

bool Black(const eng::Color& c) { return c.r < 16 && c.g < 16 && c.b < 16; }
// The hotel's red roof, lit or in shade (the sand is a pale brown, the walls beige, the smoke
// grey).
bool RoofRed(const eng::Color& c) { return c.r > 90 && c.r > 3 * c.g && c.r > 3 * c.b; }

struct Band {
  int pixels = 0;
  int black = 0;
  int roof = 0;
};

Band Look(const eng::Image& picture, int top, int bottom, int left, int right) {
  Band band;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) {
      const eng::Color c = picture.GetPixel(x, y);
      ++band.pixels;
      if (Black(c)) ++band.black;
      if (RoofRed(c)) ++band.roof;
    }
  return band;
}

TEST(Mission03PlayWindow, TheCollapseShotShowsTheHotelBetweenTheCinemaBars) {
  const std::filesystem::path output = std::filesystem::path(ZUN_TEST_OUTPUT) / "mission03_shots";
  const apptest::PlayWindowRun run = apptest::PlayScriptInWindow(
      child::GameProgram(ZUN_BINARY), std::string(ZUN_PLAY_DIR) + "/mission03_collapse_shot.play", output,
      12 * child::kDeadline, apptest::kPlayDrawInterval, 30000);
  ASSERT_TRUE(run.exited) << run.logTail;
  ASSERT_EQ(run.code, 0) << run.logTail;
  const eng::Image collapse = apptest::ReadPlayPicture(output / "collapse.png");
  ASSERT_EQ(collapse.GetWidth(), 800);
  ASSERT_EQ(collapse.GetHeight(), 600);
  const Band top = Look(collapse, 0, 40, 0, 800);
  const Band bottom = Look(collapse, 560, 600, 0, 800);
  EXPECT_GT(top.black * 10, top.pixels * 9) << "no cinema bar at the top";
  EXPECT_GT(bottom.black * 10, bottom.pixels * 9) << "no cinema bar at the bottom";
  // The scene between the bars, the hotel in its middle third.
  const Band scene = Look(collapse, 110, 490, 0, 800);
  const Band middle = Look(collapse, 110, 490, 200, 600);
  EXPECT_LT(scene.black * 2, scene.pixels) << "the scene between the bars is dark";
  EXPECT_GT(middle.roof * 10, middle.pixels) << "the hotel is not in the picture (" << middle.roof << " roof pixels)";
  EXPECT_GT(middle.roof, (scene.roof - middle.roof) * 3) << "the hotel does not stand in the middle";
}

}  // namespace mission03_play_xvfb_test
