// The program in a window on a virtual display plays tutorial_camera.play: its picture "lesson"
// in the zoom lesson shows the objectives window over the top of the scene, which the picture
// "cutscene" of the fire cut-scene (the HUD put away behind the cinema bars) does not.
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

}  // namespace
