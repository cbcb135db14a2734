// The program in a window on a virtual display plays tutorial_camera.play: its picture "lesson"
// in the zoom lesson shows the objectives window over the top of the scene, which the picture
// "cutscene" of the fire cut-scene (the HUD put away behind the cinema bars) does not; and
// tutorial_win.play: with "Street_Heli" selected the landing marker shows and pulses ("landing",
// "landing_high"), where before the selection ("arrived") the ground lay bare.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/render/image.h"
#include "tests/app/play_window.h"

namespace {

TEST(TutorialPlayWindow, TheZoomLessonShowsTheObjectivesWindow) {
  const std::filesystem::path output = std::filesystem::path(ZUN_TEST_OUTPUT) / "tutorial_shots";
  const apptest::PlayWindowRun run =
      apptest::PlayScriptInWindow(child::GameProgram(ZUN_BINARY), std::string(ZUN_PLAY_DIR) + "/tutorial_camera.play",
                                  output, 8 * child::kDeadline, apptest::kPlayDrawInterval, 6000);
  ASSERT_TRUE(run.exited) << run.logTail;
  ASSERT_EQ(run.code, 0) << run.logTail;
  const eng::Image lesson = apptest::ReadPlayPicture(output / "lesson.png");
  const eng::Image cutscene = apptest::ReadPlayPicture(output / "cutscene.png");
  ASSERT_EQ(lesson.GetWidth(), 800);
  ASSERT_EQ(lesson.GetHeight(), 600);
  ASSERT_EQ(cutscene.GetWidth(), 800);
  ASSERT_EQ(cutscene.GetHeight(), 600);
  // The objectives window's strip at the top centre of the screen (676 of 1024 virtual units
  // wide, 214 high, opened down from the top): its pixels differ from the cut-scene's picture.
  int changed = 0;
  int total = 0;
  for (int y = 0; y < 40; ++y) {
    for (int x = 140; x < 660; ++x) {
      const eng::Color a = lesson.GetPixel(x, y);
      const eng::Color b = cutscene.GetPixel(x, y);
      ++total;
      if (std::abs(a.r - b.r) > 24 || std::abs(a.g - b.g) > 24 || std::abs(a.b - b.b) > 24) ++changed;
    }
  }
  EXPECT_GT(changed, total / 4) << "no objectives window over the lesson";
}

// The scene between the HUD's windows: below the objectives window, above the unit info bar and
// left of the radar.
constexpr int kSceneLeft = 0, kSceneTop = 170, kSceneRight = 600, kSceneBottom = 430;

// The pixels of the scene's rectangle with the marker water's light blue (blue above a red that
// is not dark); the meadow is brown, the helicopter white, grey, red and dark blue.
int WaterPixels(const eng::Image& picture) {
  int water = 0;
  for (int y = kSceneTop; y < kSceneBottom; ++y)
    for (int x = kSceneLeft; x < kSceneRight; ++x) {
      const eng::Color p = picture.GetPixel(x, y);
      if (p.r > 80 && p.b > p.r + 15) ++water;
    }
  return water;
}

// The pixels of the rectangle whose colour differs by more than `tolerance` in a channel.
int ChangedPixels(const eng::Image& a, const eng::Image& b, int x0, int y0, int x1, int y1, int tolerance) {
  int changed = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const eng::Color p = a.GetPixel(x, y);
      const eng::Color q = b.GetPixel(x, y);
      if (std::abs(p.r - q.r) > tolerance || std::abs(p.g - q.g) > tolerance || std::abs(p.b - q.b) > tolerance)
        ++changed;
    }
  return changed;
}

TEST(TutorialPlayWindow, TheSelectedLessonHelicopterShowsItsLandingMarkerPulsing) {
  const std::filesystem::path output = std::filesystem::path(ZUN_TEST_OUTPUT) / "tutorial_landing_shots";
  const apptest::PlayWindowRun run =
      apptest::PlayScriptInWindow(child::GameProgram(ZUN_BINARY), std::string(ZUN_PLAY_DIR) + "/tutorial_win.play",
                                  output, 12 * child::kDeadline, apptest::kPlayDrawInterval, 9000);
  ASSERT_TRUE(run.exited) << run.logTail;
  ASSERT_EQ(run.code, 0) << run.logTail;
  const eng::Image arrived = apptest::ReadPlayPicture(output / "arrived.png");
  const eng::Image landing = apptest::ReadPlayPicture(output / "landing.png");
  const eng::Image high = apptest::ReadPlayPicture(output / "landing_high.png");
  for (const eng::Image* picture : {&arrived, &landing, &high}) {
    ASSERT_EQ(picture->GetWidth(), 800);
    ASSERT_EQ(picture->GetHeight(), 600);
  }
  // Before the selection the ground by the helicopter is bare; selected, the marker water shows
  // beside it, and its level moves on between the two pictures of the selection.
  EXPECT_GT(WaterPixels(landing), WaterPixels(arrived) + 2000) << "no landing marker by the selected helicopter";
  EXPECT_GT(ChangedPixels(landing, high, kSceneLeft, kSceneTop, kSceneRight, kSceneBottom, 24), 500)
      << "the landing marker does not pulse";
}

}  // namespace
