// The second campaign mission in a window on a virtual display (ctest starts this test under
// zun_xvfb_run) plays play/mission02_cat_shot.play: the turntable ladder set up at the cat's
// house, the picture "before" with the ginger cat up by its tree and the basket still down, then
// the picture "cat" once a firefighter has ridden the basket up and taken the cat. In "cat" the
// cat's ginger fur shows right against the basket's red (and the firefighter's), in "before"
// nowhere near it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/render/image.h"
#include "tests/app/play_window.h"

namespace mission02_play_xvfb_test {

// The scene between the objectives window above and the panels below, left of the radar.
constexpr int kCatSceneLeft = 0, kCatSceneTop = 170, kCatSceneRight = 600, kCatSceneBottom = 430;
// How far from a ginger pixel a red one counts as beside it.
constexpr int kCatBeside = 12;

// The cat's ginger fur, lit or in shade.
bool Ginger(const eng::Color& c) {
  return c.r > 150 && c.g >= 90 && c.g <= 175 && c.b < 90 && c.r - c.g >= 40 && c.r - c.g <= 120;
}
// The basket's and the firefighter's bright red (the tree's trunk and the cat's dark stripes are
// darker or far less saturated).
bool BasketRed(const eng::Color& c) { return c.r > 170 && c.r > 3 * c.g && c.r > 3 * c.b; }

struct FurCount {
  int ginger = 0;  // ginger pixels in the scene
  int beside = 0;  // of them, those with red beside them
};

FurCount CountFur(const eng::Image& picture) {
  FurCount count;
  for (int y = kCatSceneTop; y < kCatSceneBottom; ++y) {
    for (int x = kCatSceneLeft; x < kCatSceneRight; ++x) {
      if (!Ginger(picture.GetPixel(x, y))) continue;
      ++count.ginger;
      bool red = false;
      for (int dy = -kCatBeside; dy <= kCatBeside && !red; ++dy)
        for (int dx = -kCatBeside; dx <= kCatBeside && !red; ++dx) {
          const int px = x + dx, py = y + dy;
          red = px >= 0 && py >= 0 && px < picture.GetWidth() && py < picture.GetHeight() &&
                BasketRed(picture.GetPixel(px, py));
        }
      if (red) ++count.beside;
    }
  }
  return count;
}

TEST(Mission02PlayWindow, TheCatShotShowsTheCatInTheLaddersBasket) {
  const std::filesystem::path output = std::filesystem::path(ZUN_TEST_OUTPUT) / "mission02_shots";
  const apptest::PlayWindowRun run = apptest::PlayScriptInWindow(
      child::GameProgram(ZUN_BINARY), std::string(ZUN_PLAY_DIR) + "/mission02_cat_shot.play", output,
      8 * child::kDeadline, apptest::kPlayDrawInterval, 6000);
  ASSERT_TRUE(run.exited) << run.logTail;
  ASSERT_EQ(run.code, 0) << run.logTail;
  const eng::Image before = apptest::ReadPlayPicture(output / "before.png");
  const eng::Image cat = apptest::ReadPlayPicture(output / "cat.png");
  ASSERT_EQ(before.GetWidth(), 800);
  ASSERT_EQ(before.GetHeight(), 600);
  ASSERT_EQ(cat.GetWidth(), 800);
  ASSERT_EQ(cat.GetHeight(), 600);
  const FurCount up = CountFur(before);
  const FurCount taken = CountFur(cat);
  // Up by its tree the cat shows, away from any red.
  EXPECT_GT(up.ginger, 20) << "the cat is not in the picture before the rescue";
  EXPECT_LT(up.beside, 3) << "the cat stands by something red before the rescue";
  // In the basket most of what shows of it is right beside the basket and the firefighter.
  EXPECT_GT(taken.beside, 10) << "no cat in the basket (" << taken.ginger << " ginger pixels in all)";
  EXPECT_GT(taken.beside * 2, taken.ginger) << "the cat shows away from the basket";
}

}  // namespace mission02_play_xvfb_test
