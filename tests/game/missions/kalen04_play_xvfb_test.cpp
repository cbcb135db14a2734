// The current edition's fourth campaign mission in a window on a virtual display plays
// play/kalen04_pool_shot.play: after the intro the camera slides over the magma pool and the
// picture "magmapool" is taken. The middle of the picture shows the pool: a good part of it
// glows orange, and its yellow-hot middle is there too (the grass around it is green, the stand-in
// of a missing model a flat magenta). Then play/kalen04_eruption_shot.play: the trapped persons
// freed and cared for, the magma cut-scene's picture "eruption" shows the erupting pool between
// the cinema bars.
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

struct Counts {
  int pixels = 0;
  int black = 0;
  int lava = 0;
  int core = 0;
};

// The share of the picture between the fractions of its width and height.
Counts Look(const eng::Image& picture, float x0, float x1, float y0, float y1) {
  Counts counts;
  const int left = static_cast<int>(picture.GetWidth() * x0), right = static_cast<int>(picture.GetWidth() * x1);
  const int top = static_cast<int>(picture.GetHeight() * y0), bottom = static_cast<int>(picture.GetHeight() * y1);
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) {
      const eng::Color c = picture.GetPixel(x, y);
      ++counts.pixels;
      if (c.r < 16 && c.g < 16 && c.b < 16) ++counts.black;
      if (Lava(c)) ++counts.lava;
      if (Core(c)) ++counts.core;
    }
  return counts;
}

TEST(Kalen04PlayWindow, TheEruptionShotShowsTheEruptingPoolBetweenTheCinemaBars) {
  const std::filesystem::path output = std::filesystem::path(ZUN_TEST_OUTPUT) / "kalen04_eruption";
  const apptest::PlayWindowRun run = apptest::PlayScriptInWindow(
      child::GameProgram(ZUN_BINARY), std::string(ZUN_PLAY_DIR) + "/kalen04_eruption_shot.play", output,
      12 * child::kDeadline, apptest::kPlayDrawInterval, 16000);
  ASSERT_TRUE(run.exited) << run.logTail;
  ASSERT_EQ(run.code, 0) << run.logTail;
  const eng::Image eruption = apptest::ReadPlayPicture(output / "eruption.png");
  ASSERT_GT(eruption.GetWidth(), 0);
  const Counts top = Look(eruption, 0.0f, 1.0f, 0.0f, 0.1f);
  const Counts bottom = Look(eruption, 0.0f, 1.0f, 0.9f, 1.0f);
  EXPECT_GT(top.black * 10, top.pixels * 9) << "no cinema bar at the top";
  EXPECT_GT(bottom.black * 10, bottom.pixels * 9) << "no cinema bar at the bottom";
  // The pool fills the middle right of the scene, glowing, with its yellow-hot middle.
  const Counts pool = Look(eruption, 0.5f, 0.9f, 0.45f, 0.7f);
  EXPECT_GT(pool.lava * 4, pool.pixels) << "the pool does not glow in the scene (" << pool.lava << " of " << pool.pixels
                                        << " pixels)";
  EXPECT_GT(pool.core * 20, pool.pixels) << "the pool's yellow-hot middle is missing (" << pool.core << " of "
                                         << pool.pixels << " pixels)";
}

}  // namespace kalen04_play_xvfb_test
