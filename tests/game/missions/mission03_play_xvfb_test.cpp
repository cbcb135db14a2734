// The third campaign mission in a window on a virtual display (ctest starts this test under
// zun_xvfb_run) plays play/mission03_hotel.play: the burning hotel left alone burns down and
// collapses in its cut-scene. The picture "collapse", taken in the collapse's second phase from
// the hotel's camera point, shows the dust waves rising grey over the hotel and its pieces
// flying; the picture "ruin", from the same place once the cut-scene has ended, shows the ruin
// with far less dust.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/render/image.h"
#include "tests/app/play_window.h"

namespace mission03_play_xvfb_test {

// The scene between the objectives window above and the panels below.
constexpr int kSceneLeft = 0, kSceneTop = 120, kSceneRight = 800, kSceneBottom = 460;

// The collapse's dust: a light, nearly colourless grey.
bool Dust(const eng::Color& c) {
  const int high = std::max({c.r, c.g, c.b}), low = std::min({c.r, c.g, c.b});
  return low > 110 && high - low < 28;
}

int CountDust(const eng::Image& picture) {
  int count = 0;
  for (int y = kSceneTop; y < kSceneBottom; ++y)
    for (int x = kSceneLeft; x < kSceneRight; ++x)
      if (Dust(picture.GetPixel(x, y))) ++count;
  return count;
}

TEST(Mission03PlayWindow, TheCollapseShowsItsDustOverTheHotel) {
  const std::filesystem::path output = std::filesystem::path(ZUN_TEST_OUTPUT) / "mission03_shots";
  const apptest::PlayWindowRun run = apptest::PlayScriptInWindow(
      child::GameProgram(ZUN_BINARY), std::string(ZUN_PLAY_DIR) + "/mission03_hotel.play", output,
      8 * child::kDeadline, apptest::kPlayDrawInterval, 16000);
  ASSERT_TRUE(run.exited) << run.logTail;
  ASSERT_EQ(run.code, 0) << run.logTail;
  const eng::Image collapse = apptest::ReadPlayPicture(output / "collapse.png");
  const eng::Image ruin = apptest::ReadPlayPicture(output / "ruin.png");
  ASSERT_EQ(collapse.GetWidth(), 800);
  ASSERT_EQ(collapse.GetHeight(), 600);
  ASSERT_EQ(ruin.GetWidth(), 800);
  const int rising = CountDust(collapse);
  const int settled = CountDust(ruin);
  EXPECT_GT(rising, 2000) << "no dust over the collapsing hotel";
  EXPECT_GT(rising, 2 * settled) << "the collapse shows no more dust than the ruin";
}

}  // namespace mission03_play_xvfb_test
