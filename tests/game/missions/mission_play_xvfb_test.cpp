// The program in a window on a virtual display of its own (ctest starts this test under
// zun_xvfb_run) plays sandbox_rain_shot.play: with the rain stopped it takes the picture "dry",
// with the rain raised by F2 to its full strength the picture "rain", both into the test's output
// folder, and ends 0. The rain's light streaks change the scene: many of its pixels differ
// clearly from the dry picture, and many are brighter in every channel.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/image.h"
#include "tests/app/temp_home.h"
#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"

namespace {

eng::Image ReadPicture(const std::filesystem::path& path) {
  const std::vector<std::uint8_t> bytes =
      testsupport::ReadFileBytes<std::vector<std::uint8_t>>(path).value_or(std::vector<std::uint8_t>());
  eng::Image picture;
  std::string error;
  EXPECT_TRUE(picture.Decode(bytes.data(), bytes.size(), error)) << path << ": " << error;
  return picture;
}

TEST(MissionPlayWindow, TheRainShotAfterF2ShowsTheRain) {
  apptest::TempHome home;
  ASSERT_TRUE(home.IsValid());
  ASSERT_TRUE(home.WriteWindowedConfig(800, 600));
  const std::filesystem::path output = std::filesystem::path(ZUN_TEST_OUTPUT) / "play_shots";
  std::error_code ignored;
  std::filesystem::remove_all(output, ignored);
  std::filesystem::create_directories(output);
  std::vector<std::string> env = home.Environment();
  env.push_back("ZUN_FRAME_STEP=0.05");
  env.push_back("ZUN_MAX_FRAMES=4000");
  env.push_back("ZUN_PLAY_SHOTS=" + output.string());
  env.push_back(std::string("ZUN_PLAY_SCRIPT=") + ZUN_PLAY_DIR + "/sandbox_rain_shot.play");
  child::Process program(ZUN_BINARY, env, {"-game", "default"});
  ASSERT_TRUE(program.IsStarted());
  int status = 0;
  // The start, the sandbox's map and some hundred drawn frames under the sanitizers.
  ASSERT_TRUE(program.WaitForExit(4 * child::kDeadline, status));
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  const std::vector<std::string> log = home.ReadLog("zun");
  std::string tail;
  for (size_t i = log.size() > 20 ? log.size() - 20 : 0; i < log.size(); ++i) tail += log[i] + "\n";
  ASSERT_EQ(WEXITSTATUS(status), 0) << tail;

  const eng::Image dry = ReadPicture(output / "dry.png");
  const eng::Image rain = ReadPicture(output / "rain.png");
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

}  // namespace
