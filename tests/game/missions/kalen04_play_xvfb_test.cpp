// The current edition's fourth campaign mission in a window on a virtual display plays
// play/kalen04_pool_shot.play: after the intro the camera slides over the magma pool and the
// picture "magmapool" is taken. The middle of the picture shows the pool: a good part of it
// glows orange, and its yellow-hot middle is there too (the grass around it is green, the stand-in
// of a missing model a flat magenta).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/render/image.h"
#include "tests/app/play_window.h"

namespace kalen04_play_xvfb_test {

// The pool's molten surface, lit or in shade, and its yellow-hot middle.
bool Lava(const eng::Color& c) { return c.r >= 170 && c.g >= 60 && c.g <= 190 && c.b < 100 && c.r > c.g + 40; }
bool Core(const eng::Color& c) { return c.r >= 200 && c.g >= 170 && c.b < 170 && c.r >= c.b + 60; }

TEST(Kalen04PlayWindow, ThePoolShotShowsTheGlowingMagmaPool) {
  const std::filesystem::path output = std::filesystem::path(ZUN_TEST_OUTPUT) / "kalen04_shots";
  const apptest::PlayWindowRun run = apptest::PlayScriptInWindow(
      child::GameProgram(ZUN_BINARY), std::string(ZUN_PLAY_DIR) + "/kalen04_pool_shot.play", output,
      8 * child::kDeadline, apptest::kPlayDrawInterval, 8000);
  ASSERT_TRUE(run.exited) << run.logTail;
  ASSERT_EQ(run.code, 0) << run.logTail;
  const eng::Image pool = apptest::ReadPlayPicture(output / "magmapool.png");
  ASSERT_GT(pool.GetWidth(), 0);
  ASSERT_GT(pool.GetHeight(), 0);
  // The middle of the picture, clear of the HUD's windows at its edges.
  const int left = pool.GetWidth() * 3 / 10, right = pool.GetWidth() * 7 / 10;
  const int top = pool.GetHeight() * 2 / 5, bottom = pool.GetHeight() * 13 / 20;
  int pixels = 0, lava = 0, core = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) {
      const eng::Color c = pool.GetPixel(x, y);
      ++pixels;
      if (Lava(c)) ++lava;
      if (Core(c)) ++core;
    }
  EXPECT_GT(lava * 5, pixels) << "the pool does not glow in the middle of the picture (" << lava << " of " << pixels
                              << " pixels)";
  EXPECT_GT(core * 40, pixels) << "the pool's yellow-hot middle is missing (" << core << " of " << pixels << " pixels)";
}

}  // namespace kalen04_play_xvfb_test
