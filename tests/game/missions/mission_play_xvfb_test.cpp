// The program in a window on a virtual display of its own (ctest starts this test under
// zun_xvfb_run) plays sandbox_rain_shot.play: with the rain stopped it takes the picture "dry",
// with the rain raised by F2 to its full strength the picture "rain", both into the test's output
// folder, and ends 0. The rain's light streaks change the scene: many of its pixels differ
// clearly from the dry picture, and many are brighter in every channel. The winter rescue's start
// (mission04_start.play) takes the picture "snow" while the snow still falls after the intro and
// "clear" from the same camera once it has faded out: the white flakes brighten many pixels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/render/image.h"
#include "tests/app/play_window.h"

namespace {

TEST(MissionPlayWindow, TheRainShotAfterF2ShowsTheRain) {
  const std::filesystem::path output = std::filesystem::path(ZUN_TEST_OUTPUT) / "play_shots";
  const apptest::PlayWindowRun run =
      apptest::PlayScriptInWindow(child::GameProgram(ZUN_BINARY), std::string(ZUN_PLAY_DIR) + "/sandbox_rain_shot.play", output);
  ASSERT_TRUE(run.exited) << run.logTail;
  ASSERT_EQ(run.code, 0) << run.logTail;

  const eng::Image dry = apptest::ReadPlayPicture(output / "dry.png");
  const eng::Image rain = apptest::ReadPlayPicture(output / "rain.png");
  ASSERT_EQ(dry.GetWidth(), 800);
  ASSERT_EQ(dry.GetHeight(), 600);
  ASSERT_EQ(rain.GetWidth(), dry.GetWidth());
  ASSERT_EQ(rain.GetHeight(), dry.GetHeight());
  // Within the scene below the top bar and above the bottom panels (which slide and change
  // between the pictures): pixels whose colour moved by more than 24 levels in a channel, and
  // pixels that the rain's light streaks made brighter by more than 24 levels in every channel.
  // Rain at full strength changes some 5 % and brightens some 1 % there.
  int changed = 0;
  int brighter = 0;
  int total = 0;
  for (int y = 40; y < 420; ++y) {
    for (int x = 0; x < 770; ++x) {
      const eng::Color a = dry.GetPixel(x, y);
      const eng::Color b = rain.GetPixel(x, y);
      ++total;
      if (std::abs(a.r - b.r) > 24 || std::abs(a.g - b.g) > 24 || std::abs(a.b - b.b) > 24) ++changed;
      if (b.r - a.r > 24 && b.g - a.g > 24 && b.b - a.b > 24) ++brighter;
    }
  }
  EXPECT_GT(changed, total / 50) << "the rain left the scene as it was";
  EXPECT_GT(brighter, total / 300) << "no light streaks of rain";
}

TEST(MissionPlayWindow, TheSnowShotOfTheWinterRescueShowsTheSnowfall) {
  const std::filesystem::path output = std::filesystem::path(ZUN_TEST_OUTPUT) / "play_shots_mission04";
  const apptest::PlayWindowRun run =
      apptest::PlayScriptInWindow(child::GameProgram(ZUN_BINARY), std::string(ZUN_PLAY_DIR) + "/mission04_start.play", output);
  ASSERT_TRUE(run.exited) << run.logTail;
  ASSERT_EQ(run.code, 0) << run.logTail;

  const eng::Image snow = apptest::ReadPlayPicture(output / "snow.png");
  const eng::Image clear = apptest::ReadPlayPicture(output / "clear.png");
  ASSERT_EQ(snow.GetWidth(), clear.GetWidth());
  ASSERT_EQ(snow.GetHeight(), clear.GetHeight());
  ASSERT_GE(snow.GetHeight(), 420);
  // Within the scene below the top bar and above the bottom panels: pixels the flakes made
  // brighter by more than 24 levels in every channel. The snow still falls at some three
  // quarters of its strength there; its flakes brighten some 0.3 % of the pixels.
  int brighter = 0;
  int total = 0;
  for (int y = 40; y < 420; ++y) {
    for (int x = 0; x < 770; ++x) {
      const eng::Color a = clear.GetPixel(x, y);
      const eng::Color b = snow.GetPixel(x, y);
      ++total;
      if (b.r - a.r > 24 && b.g - a.g > 24 && b.b - a.b > 24) ++brighter;
    }
  }
  EXPECT_GT(brighter, total / 600) << "no snowflakes in the snow picture";
}

}  // namespace
