// The program in a window on a virtual display of its own (ctest starts this test under
// zun_xvfb_run) plays startup_shot.play: an endless game on the demo map Pelan_fp1 takes the
// picture "startup" into the test's output folder and ends 0. The picture shows the map's scene
// (many colours in the middle) and the HUD's top bar.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/render/image.h"
#include "tests/app/temp_home.h"
#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"

namespace {

// The distinct colours (reduced to 32 levels a channel) in the rows from `top` to `bottom`.
size_t FsxColours(const eng::Image& picture, int top, int bottom) {
  std::set<int> colours;
  for (int y = top; y < bottom; ++y) {
    for (int x = 0; x < picture.GetWidth(); ++x) {
      const eng::Color c = picture.GetPixel(x, y);
      colours.insert(((c.r >> 3) << 10) | ((c.g >> 3) << 5) | (c.b >> 3));
    }
  }
  return colours.size();
}

TEST(FreeplayStartupWindow, TheDemoMapStartsWithTheFreeplayHud) {
  apptest::TempHome home;
  ASSERT_TRUE(home.IsValid());
  ASSERT_TRUE(home.WriteWindowedConfig(800, 600));
  const std::filesystem::path output = std::filesystem::path(ZUN_TEST_OUTPUT) / "startup_shots";
  std::error_code ignored;
  std::filesystem::remove_all(output, ignored);
  std::filesystem::create_directories(output);
  std::vector<std::string> env = home.Environment();
  env.push_back("ZUN_FRAME_STEP=0.05");
  env.push_back("ZUN_MAX_FRAMES=4000");
  env.push_back("ZUN_PLAY_SHOTS=" + output.string());
  env.push_back(std::string("ZUN_PLAY_SCRIPT=") + ZUN_FREEPLAY_PLAY_DIR + "/startup_shot.play");
  child::Process program(ZUN_BINARY, env, {"-game", "default"});
  ASSERT_TRUE(program.IsStarted());
  int status = 0;
  ASSERT_TRUE(program.WaitForExit(4 * child::kDeadline, status));
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  const std::vector<std::string> log = home.ReadLog("zun");
  std::string tail;
  for (size_t i = log.size() > 20 ? log.size() - 20 : 0; i < log.size(); ++i) tail += log[i] + "\n";
  ASSERT_EQ(WEXITSTATUS(status), 0) << tail;

  const std::vector<std::uint8_t> bytes =
      testsupport::ReadFileBytes<std::vector<std::uint8_t>>(output / "startup.png").value_or(std::vector<std::uint8_t>());
  eng::Image picture;
  std::string error;
  ASSERT_TRUE(picture.Decode(bytes.data(), bytes.size(), error)) << error;
  ASSERT_EQ(picture.GetWidth(), 800);
  ASSERT_EQ(picture.GetHeight(), 600);
  // The scene: ground, streets, houses and people give many colours; the top bar's texts and
  // icons (clock, budget, points) some more than a plain strip.
  EXPECT_GT(FsxColours(picture, 100, 450), 50u);
  EXPECT_GT(FsxColours(picture, 0, 40), 4u);
}

}  // namespace
