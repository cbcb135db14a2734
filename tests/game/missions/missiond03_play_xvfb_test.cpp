// The extended edition's third mission in a window on a virtual display (ctest starts this test
// under zun_xvfb_run) plays play/missiond03_tram_shot.play: the picture "hanging", taken with the
// camera over the cable car after the opening, shows its red cabin (partly under the objectives
// window), and the picture "tram", taken from the camera point "cutscene_tram" of its fall's
// scene, shows the whole cabin in the middle of the scene.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/render/image.h"
#include "tests/app/play_window.h"

namespace missiond03_play_xvfb_test {

// The cabin's red (0.72, 0.12, 0.1), lit or shaded.
bool CabinRed(const eng::Color& c) { return c.r >= 90 && c.r > c.g * 2 + 20 && c.r > c.b * 2 + 20; }
struct Counts {
  int red = 0;
  int middle = 0;  // in the middle third of the width
};

// The scene between the cinema bars and the HUD's windows.
Counts Count(const eng::Image& picture) {
  Counts counts;
  for (int y = 110; y < 490 && y < picture.GetHeight(); ++y) {
    for (int x = 0; x < picture.GetWidth(); ++x) {
      if (!CabinRed(picture.GetPixel(x, y))) continue;
      ++counts.red;
      if (x >= picture.GetWidth() / 3 && x < picture.GetWidth() * 2 / 3) ++counts.middle;
    }
  }
  return counts;
}

TEST(MissionD03PlayWindow, TheCableCarShowsOverTheLakeAndInTheSceneOfItsFall) {
  const std::filesystem::path output = std::filesystem::path(ZUN_TEST_OUTPUT) / "missiond03_shots";
  const apptest::PlayWindowRun run = apptest::PlayScriptInWindow(
      child::GameProgram(ZUN_BINARY), std::string(ZUN_PLAY_DIR) + "/missiond03_tram_shot.play", output,
      8 * child::kDeadline, apptest::kPlayDrawInterval, 4000);
  ASSERT_TRUE(run.exited) << run.logTail;
  ASSERT_EQ(run.code, 0) << run.logTail;
  const eng::Image hanging = apptest::ReadPlayPicture(output / "hanging.png");
  const eng::Image tram = apptest::ReadPlayPicture(output / "tram.png");
  ASSERT_EQ(hanging.GetWidth(), 800);
  ASSERT_EQ(tram.GetWidth(), 800);
  const Counts before = Count(hanging);
  const Counts after = Count(tram);
  EXPECT_GT(before.red, 100) << "no cabin over the lake";
  // The cabin about 100 pixels wide and 90 high in the scene's picture.
  EXPECT_GT(after.red, 4000) << "no cabin in the fall's picture";
  EXPECT_GT(after.middle, after.red * 9 / 10) << "the camera point does not look at the cabin";
  EXPECT_LT(after.red, 40000) << "more red than one cabin";
}

}  // namespace missiond03_play_xvfb_test
