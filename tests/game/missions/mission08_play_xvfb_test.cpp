// The eighth campaign mission in a window on a virtual display (ctest starts this test under
// zun_xvfb_run) plays play/mission08_firejump_shot.play: after the intro the camera stands over
// the sparks of the pair of houses "firejump2", the first of which burns from the start. The
// picture "firejump" shows the burning house on the left, its neighbour on the right and the
// sparks flying over the yard between them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/image.h"
#include "tests/app/play_window.h"

namespace mission08_play_xvfb_test {

struct Area {
  int left, top, right, bottom;
};

int Lightness(const eng::Color& c) { return c.r + c.g + c.b; }

// The sparks are small specks, each a little lighter than the sunlit sand around it: the pixels
// of the area that stand out from its usual (median) lightness.
int Specks(const eng::Image& picture, const Area& area) {
  std::vector<int> light;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) light.push_back(Lightness(picture.GetPixel(x, y)));
  std::vector<int> sorted = light;
  std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2), sorted.end());
  const int usual = sorted[sorted.size() / 2];
  return static_cast<int>(std::count_if(light.begin(), light.end(), [usual](int l) { return l > usual + 30; }));
}

// The flames: bright yellow to white (the tiled roofs are a darker orange red).
bool Flame(const eng::Color& c) { return c.r > 235 && c.g > 175; }

int Count(const eng::Image& picture, bool (*kind)(const eng::Color&), const Area& area) {
  int count = 0;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x)
      if (kind(picture.GetPixel(x, y))) ++count;
  return count;
}

TEST(Mission08PlayWindow, TheFireJumpShotShowsTheSparksBetweenTheTwoHouses) {
  const std::filesystem::path output = std::filesystem::path(ZUN_TEST_OUTPUT) / "mission08_shots";
  const apptest::PlayWindowRun run = apptest::PlayScriptInWindow(
      child::GameProgram(ZUN_BINARY), std::string(ZUN_PLAY_DIR) + "/mission08_firejump_shot.play", output,
      12 * child::kDeadline, apptest::kPlayDrawInterval, 6000);
  ASSERT_TRUE(run.exited) << run.logTail;
  ASSERT_EQ(run.code, 0) << run.logTail;
  const eng::Image picture = apptest::ReadPlayPicture(output / "firejump.png");
  ASSERT_EQ(picture.GetWidth(), 800);
  ASSERT_EQ(picture.GetHeight(), 600);
  // The camera looks at the sparks in the middle: the burning house stands left of them, the
  // one the fire would jump to right of them, and the sand of the yard lies between.
  const int burning = Count(picture, Flame, {60, 170, 330, 420});
  const int neighbour = Count(picture, Flame, {450, 180, 730, 320});
  EXPECT_GT(burning, 2000) << "the left house does not burn (" << burning << " flame pixels)";
  EXPECT_LT(neighbour * 20, burning) << "the right house's roof burns as well (" << neighbour << " flame pixels)";
  // Specks in the yard, and none on an equal patch of plain sand in front of the houses.
  const int yard = Specks(picture, {360, 240, 440, 340});
  const int sand = Specks(picture, {0, 430, 80, 530});
  EXPECT_GE(yard, 8) << "no sparks between the houses (" << yard << " specks)";
  EXPECT_GT(yard, 4 * sand) << "the sand is speckled as much without sparks (" << sand << " specks)";
}

}  // namespace mission08_play_xvfb_test
