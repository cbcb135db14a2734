// The bank robbery's play in a window under Xvfb: once the officer has arrested the robber coming
// out of the bank, the camera slides over the bank and the picture "bank" shows the police there:
// the officer's dark navy uniform by the bank's entrance below the picture's middle, where the
// open meadow at the picture's left edge shows none.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/render/image.h"
#include "tests/app/play_window.h"
#include "tests/support/child_process.h"

namespace {

// How many pixels of a rectangle are uniform navy: dark, and bluer than red and green, as the
// officers' uniforms are and the meadow (yellow-green), the bank's walls and floor are not.
int HostageNavyPixels(const eng::Image& picture, int left, int top, int right, int bottom) {
  int count = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      const eng::Color c = picture.GetPixel(x, y);
      const bool dark = c.r < 80 && c.g < 80 && c.b < 80;
      count += dark && c.b >= c.r + 10 && c.b >= c.g + 8 ? 1 : 0;
    }
  }
  return count;
}

TEST(HostageWindow, TheBankRobberyShotShowsThePoliceAtTheBank) {
  const std::filesystem::path output = std::filesystem::path(ZUN_TEST_OUTPUT) / "hostage_bank_shots";
  const apptest::PlayWindowRun run = apptest::PlayScriptInWindow(
      child::GameProgram(ZUN_BINARY), std::string(ZUN_FREEPLAY_PLAY_DIR) + "/hostage_bankrobbery.play", output);
  ASSERT_TRUE(run.exited) << run.logTail;
  ASSERT_EQ(run.code, 0) << run.logTail;
  const eng::Image picture = apptest::ReadPlayPicture(output / "bank.png");
  ASSERT_EQ(picture.GetWidth(), 800);
  // The officer stands with the robber he caught coming out, by the bank's entrance and the
  // patrol car west of it, below the picture's middle.
  const int officer = HostageNavyPixels(picture, 240, 320, 420, 420);
  const int meadow = HostageNavyPixels(picture, 0, 250, 60, 450);
  EXPECT_GE(officer, 150) << "uniform pixels in the bank";
  EXPECT_LT(meadow, 20) << "uniform pixels on the open meadow";
}

}  // namespace
