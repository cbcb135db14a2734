// The current edition's second campaign mission in a window on a virtual display plays
// play/kalen02_fountain_shot.play: the fires put out bring the gas fountain's scenes and then
// the magma fountains' eruption; with the camera over the first magma fountain while its lava
// stands high, the picture "fountain" is taken. Over the black rock cone in the middle of the
// picture the lava column rises glowing orange and yellow; the meadow away from it, at the
// picture's lower left, has none of that glow.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/render/image.h"
#include "tests/app/play_window.h"

namespace kalen02_fountain_xvfb_test {

// Glowing lava: red at its full, green well below it and blue far below (the grass is green
// above red, the dry scrub and the earth are dull).
bool Lava(const eng::Color& c) { return c.r >= 200 && c.g >= 60 && c.g * 10 <= c.r * 9 && c.b * 3 < c.g && c.r > c.b + 150; }
// The cone's black rock, lit or in shade (the grass in shade is greener than it is red).
bool Rock(const eng::Color& c) { return c.r < 100 && c.g < 80 && c.b < 60 && c.g < c.r + 10; }

struct Share {
  int pixels = 0;
  int lava = 0;
  int rock = 0;
};

// The lava and rock pixels between the fractions of the picture's width and height.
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
  // The lava column above the middle of the picture, where the camera looks at the cone.
  const Share column = Look(fountain, 0.45f, 0.55f, 0.1f, 0.45f);
  EXPECT_GT(column.lava * 4, column.pixels) << "no lava over the fountain (" << column.lava << " of " << column.pixels
                                            << " pixels)";
  // The cone's rock round the column's foot.
  const Share cone = Look(fountain, 0.38f, 0.62f, 0.42f, 0.6f);
  EXPECT_GT(cone.rock * 3, cone.pixels) << "no rock cone under the lava (" << cone.rock << " of " << cone.pixels
                                         << " pixels)";
  // The meadow away from it, at the lower left.
  const Share meadow = Look(fountain, 0.02f, 0.2f, 0.75f, 0.92f);
  EXPECT_LT(meadow.lava * 50, meadow.pixels) << "the meadow away from the fountain glows (" << meadow.lava << " of "
                                             << meadow.pixels << " pixels)";
}

}  // namespace kalen02_fountain_xvfb_test
