// The current edition's second campaign mission in a window on a virtual display plays
// play/kalen02_fountain_shot.play: the fires put out bring the gas fountain's scenes and then
// the magma fountains' cut-scene; while it shows the first magma fountain erupting, before its
// scrub catches fire, the picture "fountain" is taken. Between the cinema bars the lava column
// rises glowing orange out of the black rock cone; the ground away from it has none of that glow.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/render/image.h"
#include "tests/app/play_window.h"

namespace kalen02_fountain_xvfb_test {

// Glowing lava, lit or in shade: red well above green and blue far below both (the ground in
// the cut-scene's light is sandy, its green near its red; a flame is yellow).
bool Lava(const eng::Color& c) { return c.r >= 100 && c.g * 10 <= c.r * 6 && c.b * 4 < c.g + 8; }
// The cone's black rock, lit or in shade (grass in shade is greener than it is red).
bool Rock(const eng::Color& c) { return c.r < 100 && c.g < 80 && c.b < 60 && c.g < c.r + 10; }
bool Black(const eng::Color& c) { return c.r < 16 && c.g < 16 && c.b < 16; }

struct Share {
  int pixels = 0;
  int lava = 0;
  int rock = 0;
  int black = 0;
};

// The pixels of each kind between the fractions of the picture's width and height.
Share Look(const eng::Image& picture, float x0, float x1, float y0, float y1) {
  Share share;
  const int left = static_cast<int>(picture.GetWidth() * x0), right = static_cast<int>(picture.GetWidth() * x1);
  const int top = static_cast<int>(picture.GetHeight() * y0), bottom = static_cast<int>(picture.GetHeight() * y1);
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) {
      const eng::Color c = picture.GetPixel(x, y);
      ++share.pixels;
      if (Lava(c)) ++share.lava;
      if (Rock(c)) ++share.rock;
      if (Black(c)) ++share.black;
    }
  return share;
}

TEST(Kalen02PlayWindow, TheFountainShotShowsTheLavaColumnGlowingOverItsRockCone) {
  const std::filesystem::path output = std::filesystem::path(ZUN_TEST_OUTPUT) / "kalen02_fountain_shots";
  const apptest::PlayWindowRun run = apptest::PlayScriptInWindow(
      child::GameProgram(ZUN_BINARY), std::string(ZUN_PLAY_DIR) + "/kalen02_fountain_shot.play", output,
      12 * child::kDeadline, apptest::kPlayDrawInterval, 12000);
  ASSERT_TRUE(run.exited) << run.logTail;
  ASSERT_EQ(run.code, 0) << run.logTail;
  const eng::Image fountain = apptest::ReadPlayPicture(output / "fountain.png");
  ASSERT_GT(fountain.GetWidth(), 0);
  ASSERT_GT(fountain.GetHeight(), 0);
  // The cut-scene's bar along the top.
  const Share bar = Look(fountain, 0.0f, 1.0f, 0.0f, 0.1f);
  EXPECT_GT(bar.black * 10, bar.pixels * 9) << "no cinema bar at the top";
  // The lava column in the middle of the picture, a little right of its centre.
  const Share column = Look(fountain, 0.52f, 0.58f, 0.35f, 0.68f);
  EXPECT_GT(column.lava * 2, column.pixels) << "no lava column (" << column.lava << " of " << column.pixels
                                            << " pixels)";
  // The cone's rock round the column's foot, above the bottom bar.
  const Share cone = Look(fountain, 0.4f, 0.7f, 0.74f, 0.82f);
  EXPECT_GT(cone.rock * 2, cone.pixels) << "no rock cone under the lava (" << cone.rock << " of " << cone.pixels
                                        << " pixels)";
  // The ground away from it, at the left.
  const Share ground = Look(fountain, 0.02f, 0.3f, 0.25f, 0.75f);
  EXPECT_LT(ground.lava * 50, ground.pixels) << "the ground away from the fountain glows (" << ground.lava << " of "
                                             << ground.pixels << " pixels)";
}

}  // namespace kalen02_fountain_xvfb_test
