// The seventh campaign mission in a window on a virtual display (ctest starts this test under
// zun_xvfb_run) plays play/mission07_melt_shot.play: after the intro the camera stands over the
// first tower's walkway, whose fires burn from the start. The picture "melt" shows the fire in the
// middle and, below it, the pale sheets of ice that its heat has melted flat.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "engine/render/image.h"
#include "tests/app/play_window.h"

namespace mission07_play_xvfb_test {

// The flames: bright, yellow to orange.
bool Flame(const eng::Color& c) { return c.r > 200 && c.g > 110 && c.b < 120; }
// The ice: light and nearly grey, whatever the fire's light tints it (the meadow is green, the
// flames' glow yellow).
bool Ice(const eng::Color& c) {
  const int high = std::max({c.r, c.g, c.b});
  const int low = std::min({c.r, c.g, c.b});
  return low > 170 && high - low < 50;
}

int Count(const eng::Image& picture, bool (*kind)(const eng::Color&), float left, float top, float right,
          float bottom) {
  const int w = picture.GetWidth();
  const int h = picture.GetHeight();
  int count = 0;
  for (int y = static_cast<int>(top * h); y < static_cast<int>(bottom * h); ++y)
    for (int x = static_cast<int>(left * w); x < static_cast<int>(right * w); ++x)
      if (kind(picture.GetPixel(x, y))) ++count;
  return count;
}

TEST(Mission07PlayWindow, TheMeltShotShowsIceBesideTheBurningWalkway) {
  const std::filesystem::path output = std::filesystem::path(ZUN_TEST_OUTPUT) / "mission07_shots";
  const apptest::PlayWindowRun run = apptest::PlayScriptInWindow(
      child::GameProgram(ZUN_BINARY), std::string(ZUN_PLAY_DIR) + "/mission07_melt_shot.play", output,
      12 * child::kDeadline, apptest::kPlayDrawInterval, 6000);
  ASSERT_TRUE(run.exited) << run.logTail;
  ASSERT_EQ(run.code, 0) << run.logTail;
  const eng::Image melt = apptest::ReadPlayPicture(output / "melt.png");
  ASSERT_GT(melt.GetWidth(), 0);
  // The walkway's fire in the middle of the picture; the ice in the band just below the fire's
  // white core (so the core itself is not taken for ice), and hardly any at the edge.
  const int flames = Count(melt, Flame, 0.25f, 0.2f, 0.75f, 0.55f);
  const int ice = Count(melt, Ice, 0.3f, 0.475f, 0.6f, 0.53f);
  const int edgeIce = Count(melt, Ice, 0.0f, 0.6f, 0.25f, 0.85f);
  const int area = melt.GetWidth() * melt.GetHeight();
  EXPECT_GT(flames * 100, area) << "no fire in the middle (" << flames << " flame pixels)";
  EXPECT_GT(ice * 1000, area) << "no ice beside the fire (" << ice << " ice pixels)";
  EXPECT_GT(ice, edgeIce * 4) << "the ice is not beside the fire (" << edgeIce << " at the edge)";
}

}  // namespace mission07_play_xvfb_test
