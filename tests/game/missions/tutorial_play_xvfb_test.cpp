// The program in a window on a virtual display plays tutorial_camera.play: its picture "lesson"
// in the zoom lesson shows the objectives window over the top of the scene, which the picture
// "cutscene" of the fire cut-scene (the HUD put away behind the cinema bars) does not; and
// tutorial_win.play: with "Street_Heli" selected the landing marker shows and pulses ("landing",
// "landing_high"), where before the selection ("arrived") the ground lay bare; and
// tutorial_cranes.play: a crane of the background swings a stone on its hook over to the other
// stack ("cranes").
#include <gtest/gtest.h>

#include <algorithm>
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

// The stone-grey pixels of a rectangle: channels within 40 of each other (the sun warms the grey),
// green not above red, neither dark nor white (the grass is green, the crane blue and yellow, the
// HUD's windows dark).
int StonePixels(const eng::Image& picture, int x0, int y0, int x1, int y1) {
  int stone = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const eng::Color p = picture.GetPixel(x, y);
      const int high = std::max({p.r, p.g, p.b}), low = std::min({p.r, p.g, p.b});
      const int mean = (p.r + p.g + p.b) / 3;
      if (high - low < 40 && p.g <= p.r + 8 && mean > 90 && mean < 230) ++stone;
    }
  return stone;
}

TEST(TutorialPlayWindow, TheCraneSwingsAStoneOnItsHookOverToTheOtherStack) {
  const std::filesystem::path output = std::filesystem::path(ZUN_TEST_OUTPUT) / "tutorial_crane_shots";
  const apptest::PlayWindowRun run =
      apptest::PlayScriptInWindow(child::GameProgram(ZUN_BINARY), std::string(ZUN_PLAY_DIR) + "/tutorial_cranes.play",
                                  output, 8 * child::kDeadline, apptest::kPlayDrawInterval, 5000);
  ASSERT_TRUE(run.exited) << run.logTail;
  ASSERT_EQ(run.code, 0) << run.logTail;
  const eng::Image lift = apptest::ReadPlayPicture(output / "cranes_lift.png");
  const eng::Image carried = apptest::ReadPlayPicture(output / "cranes.png");
  for (const eng::Image* picture : {&lift, &carried}) {
    ASSERT_EQ(picture->GetWidth(), 800);
    ASSERT_EQ(picture->GetHeight(), 600);
  }
  // The camera stands over the crane in the middle of the picture; its right stack's place lies
  // up and to the right of the cab. Bare grass there while the stone is lifted on the left; the
  // stone on the hook over it once the arm has swung.
  constexpr int kLeft = 445, kTop = 160, kRight = 545, kBottom = 225;
  const int before = StonePixels(lift, kLeft, kTop, kRight, kBottom);
  const int after = StonePixels(carried, kLeft, kTop, kRight, kBottom);
  EXPECT_LT(before, 40) << "a stone stands over the right stack before the first one got there";
  EXPECT_GT(after, 150) << "no stone on the crane's hook over the right stack (" << before << " before)";
}

}  // namespace
