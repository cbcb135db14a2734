// The extended edition's second mission in a window on a virtual display (ctest starts this test
// under zun_xvfb_run) plays play/missiond02_harbour_shot.play: the picture "harbour", taken with
// the camera over the fire boat at the landing stage while it rains, shows the rain's light
// streaks against the picture "clear", taken from the same camera once the rain has faded out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/render/image.h"
#include "tests/app/play_window.h"

namespace missiond02_play_xvfb_test {

TEST(MissionD02PlayWindow, TheHarbourShowsTheRainOverTheFireBoatAtTheLandingStage) {
  const std::filesystem::path output = std::filesystem::path(ZUN_TEST_OUTPUT) / "missiond02_shots";
  const apptest::PlayWindowRun run = apptest::PlayScriptInWindow(
      child::GameProgram(ZUN_BINARY), std::string(ZUN_PLAY_DIR) + "/missiond02_harbour_shot.play", output,
      8 * child::kDeadline, apptest::kPlayDrawInterval, 12000);
  ASSERT_TRUE(run.exited) << run.logTail;
  ASSERT_EQ(run.code, 0) << run.logTail;
  const eng::Image harbour = apptest::ReadPlayPicture(output / "harbour.png");
  const eng::Image clear = apptest::ReadPlayPicture(output / "clear.png");
  ASSERT_EQ(harbour.GetWidth(), 800);
  ASSERT_EQ(harbour.GetHeight(), 600);
  ASSERT_EQ(clear.GetWidth(), harbour.GetWidth());
  ASSERT_EQ(clear.GetHeight(), harbour.GetHeight());
  // Within the scene below the top bar and above the bottom panels: pixels whose colour moved by
  // more than 24 levels in a channel, and pixels the rain's light streaks made brighter by more
  // than 24 levels in every channel.
  int changed = 0;
  int brighter = 0;
  int total = 0;
  for (int y = 40; y < 420; ++y) {
    for (int x = 0; x < 770; ++x) {
      const eng::Color a = clear.GetPixel(x, y);
      const eng::Color b = harbour.GetPixel(x, y);
      ++total;
      if (std::abs(a.r - b.r) > 24 || std::abs(a.g - b.g) > 24 || std::abs(a.b - b.b) > 24) ++changed;
      if (b.r - a.r > 24 && b.g - a.g > 24 && b.b - a.b > 24) ++brighter;
    }
  }
  EXPECT_GT(changed, total / 50) << "the rain left the harbour as it is without";
  EXPECT_GT(brighter, total / 300) << "no light streaks of rain over the harbour";
}

}  // namespace missiond02_play_xvfb_test
