// The second campaign mission in a window on a virtual display (ctest starts this test under
// zun_xvfb_run) plays play/mission02_cat_shot.play: the turntable ladder set up at the cat's
// house, the picture "before" with the ginger cat up by its tree and the basket still down, then
// the picture "cat" once a firefighter has ridden the basket up and taken the cat. In "cat" the
// cat's ginger fur shows right against the basket's red (and the firefighter's), in "before"
// nowhere near it. And play/mission02_blast_shot.play: the fire left alone runs on to the house
// behind the station, which blows up before the camera: the picture "blast" shows the
// explosions' bright fire in front of the house, where "calm", just before, shows none.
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

// The cat's ginger fur, lit or in shade. The ladder's yellow stabilisers in shade, beside its red
// body, come as orange but carry far less blue.
bool Ginger(const eng::Color& c) {
  return c.r > 150 && c.g >= 90 && c.g <= 175 && c.b < 90 && c.b * 7 >= c.g && c.r - c.g >= 40 &&
         c.r - c.g <= 120;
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

// The explosions' fireballs: nearly white to pale yellow, far brighter than the sunlit sand (about
// 190, 160, 105) and the houses' walls; only the station's own fire beside the house comes near.
bool Fireball(const eng::Color& c) { return c.r > 250 && c.g > 230 && c.b > 150; }

// The fireball pixels of the scene between the letterbox bars.
int CountFireball(const eng::Image& picture) {
  int count = 0;
  for (int y = 110; y < 490; ++y)
    for (int x = 0; x < picture.GetWidth(); ++x)
      if (Fireball(picture.GetPixel(x, y))) ++count;
  return count;
}

TEST(Mission02PlayWindow, TheBlastShotShowsTheHouseExploding) {
  const std::filesystem::path output = std::filesystem::path(ZUN_TEST_OUTPUT) / "mission02_blast";
  const apptest::PlayWindowRun run = apptest::PlayScriptInWindow(
      child::GameProgram(ZUN_BINARY), std::string(ZUN_PLAY_DIR) + "/mission02_blast_shot.play", output,
      12 * child::kDeadline, apptest::kPlayDrawInterval, 30000);
  ASSERT_TRUE(run.exited) << run.logTail;
  ASSERT_EQ(run.code, 0) << run.logTail;
  const eng::Image calm = apptest::ReadPlayPicture(output / "calm.png");
  const eng::Image blast = apptest::ReadPlayPicture(output / "blast.png");
  ASSERT_EQ(calm.GetWidth(), 800);
  ASSERT_EQ(blast.GetWidth(), 800);
  ASSERT_EQ(calm.GetHeight(), 600);
  ASSERT_EQ(blast.GetHeight(), 600);
  const int before = CountFireball(calm);
  const int during = CountFireball(blast);
  // Before, only the burning station's flames at the side; during, the five fireballs.
  EXPECT_LT(before, 600) << "the house blows up before the camera has arrived";
  EXPECT_GT(during, 3000) << "no explosion in the picture (" << before << " fireball pixels before)";
}

}  // namespace mission02_play_xvfb_test
