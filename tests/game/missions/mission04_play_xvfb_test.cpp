// The fourth campaign mission in a window on a virtual display (ctest starts this test under
// zun_xvfb_run) plays play/mission04_wolves_shot.play: a police officer leads two civilians into
// a wolf trap, and the picture "wolves", taken during the wolf cut-scene, shows the trap wolf
// that ran out of its spawn point beside the two roaming wolves further along its path. A wolf
// let out under the raised ground (as spawned persons once were) leaves only the two.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/image.h"
#include "tests/app/play_window.h"

namespace mission04_play_xvfb_test {

// The wolves' grey fur, lit or in shade: nearly colourless and neither black nor bright (the
// ground is brown, the cinema bars black).
bool Fur(const eng::Color& c) {
  const int high = std::max({c.r, c.g, c.b});
  const int low = std::min({c.r, c.g, c.b});
  return low > 70 && high < 225 && high - low <= 24;
}

// The side of the square cells the fur is gathered in, and the fur pixels that make a cell count.
constexpr int kCell = 12;
constexpr int kFurPerCell = 3;

// The groups of neighbouring cells with fur: one per animal standing apart from the others.
int FurGroups(const eng::Image& picture) {
  const int columns = picture.GetWidth() / kCell;
  const int rows = picture.GetHeight() / kCell;
  std::vector<int> fur(static_cast<size_t>(columns * rows), 0);
  for (int y = 0; y < rows * kCell; ++y)
    for (int x = 0; x < columns * kCell; ++x)
      if (Fur(picture.GetPixel(x, y))) ++fur[static_cast<size_t>((y / kCell) * columns + x / kCell)];
  std::vector<bool> seen(fur.size(), false);
  int groups = 0;
  for (size_t start = 0; start < fur.size(); ++start) {
    if (seen[start] || fur[start] < kFurPerCell) continue;
    ++groups;
    std::vector<size_t> open{start};
    seen[start] = true;
    while (!open.empty()) {
      const size_t cell = open.back();
      open.pop_back();
      const int cx = static_cast<int>(cell) % columns;
      const int cy = static_cast<int>(cell) / columns;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = cx + dx, ny = cy + dy;
          if (nx < 0 || ny < 0 || nx >= columns || ny >= rows) continue;
          const auto next = static_cast<size_t>(ny * columns + nx);
          if (seen[next] || fur[next] < kFurPerCell) continue;
          seen[next] = true;
          open.push_back(next);
        }
    }
  }
  return groups;
}

TEST(Mission04PlayWindow, TheWolfShotShowsTheTrapWolfBesideTheRoamingOnes) {
  const std::filesystem::path output = std::filesystem::path(ZUN_TEST_OUTPUT) / "mission04_shots";
  const apptest::PlayWindowRun run = apptest::PlayScriptInWindow(
      child::GameProgram(ZUN_BINARY), std::string(ZUN_PLAY_DIR) + "/mission04_wolves_shot.play", output,
      12 * child::kDeadline, apptest::kPlayDrawInterval, 12000);
  ASSERT_TRUE(run.exited) << run.logTail;
  ASSERT_EQ(run.code, 0) << run.logTail;
  const eng::Image wolves = apptest::ReadPlayPicture(output / "wolves.png");
  ASSERT_GT(wolves.GetWidth(), 0);
  EXPECT_GE(FurGroups(wolves), 3) << "the trap wolf is not in the picture beside the two roaming wolves";
}

}  // namespace mission04_play_xvfb_test
