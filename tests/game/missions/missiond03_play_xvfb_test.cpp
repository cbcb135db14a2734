// The extended edition's third mission in a window on a virtual display (ctest starts this test
// under zun_xvfb_run) plays play/missiond03_tram_shot.play: the picture "hanging", taken with the
// camera over the cable car's place after the opening, shows its red cabin high up (partly under
// the objectives window); the picture "tram", taken from the camera point "cutscene_tram" of its
// fall's scene, shows the cabin in the middle of the scene, tipped over in the water with the
// white foam of its splash; and the picture "fallen", taken from where "hanging" was once the
// scene is over, shows the cabin far lower, down on the water.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/render/image.h"
#include "tests/app/play_window.h"

namespace missiond03_play_xvfb_test {

// The cabin's red (0.72, 0.12, 0.1), lit or shaded.
bool CabinRed(const eng::Color& c) { return c.r >= 90 && c.r > c.g * 2 + 20 && c.r > c.b * 2 + 20; }
// The splash's and the whirl's foam: near white, brighter than the lake's glints.
bool Foam(const eng::Color& c) { return c.r >= 170 && c.g >= 185 && c.b >= 195; }

struct Counts {
  int red = 0;
  int middle = 0;   // red in the middle third of the width
  int foam = 0;     // foam within 150 pixels of the picture's centre
  int left = 800, right = -1, top = 600, bottom = -1;  // the red's extent
  int Width() const { return right - left + 1; }
  int Height() const { return bottom - top + 1; }
};

// The red in the scene between the HUD's windows (below the objectives window, left of the radar,
// above the bottom bar), the foam between the cinema bars near the middle.
Counts Count(const eng::Image& picture) {
  Counts counts;
  const int width = picture.GetWidth();
  const int height = picture.GetHeight();
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const eng::Color c = picture.GetPixel(x, y);
      const int dx = x - width / 2;
      const int dy = y - height / 2;
      if (y >= 110 && y < 490 && Foam(c) && dx * dx + dy * dy < 150 * 150) ++counts.foam;
      if (x < 140 || x >= 600 || y < 165 || y >= 480 || !CabinRed(c)) continue;
      ++counts.red;
      counts.left = std::min(counts.left, x);
      counts.right = std::max(counts.right, x);
      counts.top = std::min(counts.top, y);
      counts.bottom = std::max(counts.bottom, y);
      if (x >= width / 3 && x < width * 2 / 3) ++counts.middle;
    }
  }
  return counts;
}

TEST(MissionD03PlayWindow, TheCableCarHangsOverTheLakeAndFallsIntoItWithASplash) {
  const std::filesystem::path output = std::filesystem::path(ZUN_TEST_OUTPUT) / "missiond03_shots";
  const apptest::PlayWindowRun run = apptest::PlayScriptInWindow(
      child::GameProgram(ZUN_BINARY), std::string(ZUN_PLAY_DIR) + "/missiond03_tram_shot.play", output,
      8 * child::kDeadline, apptest::kPlayDrawInterval, 4000);
  ASSERT_TRUE(run.exited) << run.logTail;
  ASSERT_EQ(run.code, 0) << run.logTail;
  const eng::Image hanging = apptest::ReadPlayPicture(output / "hanging.png");
  const eng::Image tram = apptest::ReadPlayPicture(output / "tram.png");
  const eng::Image fallen = apptest::ReadPlayPicture(output / "fallen.png");
  ASSERT_EQ(hanging.GetWidth(), 800);
  ASSERT_EQ(tram.GetWidth(), 800);
  ASSERT_EQ(fallen.GetWidth(), 800);
  const Counts before = Count(hanging);
  const Counts during = Count(tram);
  const Counts after = Count(fallen);
  // Seen from over its place the cabin hangs high, above the middle of the picture (under the
  // objectives window); once it has fallen it lies in the middle, on the water.
  EXPECT_GT(after.red, 1500) << "no cabin on the water after the fall";
  EXPECT_GT(after.red, before.red * 4 + 500) << "the cabin hung as low before its fall (" << before.red << ")";
  // The fall's picture: the cabin, some 100 pixels wide and half under water, in the middle.
  EXPECT_GT(during.red, 2000) << "no cabin in the fall's picture";
  EXPECT_GT(during.middle, during.red * 9 / 10) << "the camera point does not look at the cabin";
  EXPECT_LT(during.red, 40000) << "more red than one cabin";
  // Tipped over onto its side and half under water it shows far lower than wide (hanging
  // upright it showed nearly as high as wide).
  EXPECT_LT(during.Height() * 10, during.Width() * 7) << "the cabin stands upright (" << during.Width() << " x "
                                                      << during.Height() << " pixels)";
  // The splash's foam beside it, which the lake around the hanging cabin does not show.
  EXPECT_GT(during.foam, 150) << "no splash in the fall's picture";
  EXPECT_GT(during.foam, before.foam * 4 + 50) << "as much white in the picture of the hanging cabin (" << before.foam << ")";
  std::printf("counts: before red %d foam %d; during red %d middle %d foam %d, %d x %d; after red %d\n", before.red,
              before.foam, during.red, during.middle, during.foam, during.Width(), during.Height(), after.red);
}

}  // namespace missiond03_play_xvfb_test
