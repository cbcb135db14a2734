// "zun -game default" in a window on a virtual display (ctest starts this test under
// zun_xvfb_run): once the map is loaded, the screenshot key is pressed as a player would (the
// first presses skip the intro videos) until three pictures of the running map are written; the
// last one, taken a few seconds into the map, is read back: a picture of the window's size of a
// lit scene from the map's start camera. A copy stays in the test's build folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <stb_image.h>

#include "tests/app/temp_home.h"
#include "tests/support/program_window.h"

namespace {

bool HasLine(const std::vector<std::string>& log, const std::string& text) {
  return std::any_of(log.begin(), log.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

struct Rgb {
  int r, g, b;
};

// The light sand colour of the houses' walls in daylight, which neither the grass, the dirt, the
// sky nor the pale street lines of the ground have in any amount.
bool IsHouseWall(const Rgb& c) {
  return c.r > 180 && c.g > 160 && c.b > 110 && c.b < 215 && c.r - c.b > 20 && c.r >= c.g;
}

TEST(DefaultMapWindow, TheStartViewIsPicturedAfterTheMapIsLoaded) {
  apptest::TempHome home;
  ASSERT_TRUE(home.IsValid());
  ASSERT_TRUE(home.WriteWindowedConfig(1024, 768));
  testsupport::ProgramWindow program(ZUN_BINARY, home.Environment(), home.SaveFolder() / "zun.log",
                                     {"-game", "default"});
  ASSERT_TRUE(program.Start());
  // The map and its ground are in before the frames run.
  ASSERT_TRUE(child::WaitForLines(
      home.SaveFolder() / "zun.log", [](const std::vector<std::string>& lines) { return HasLine(lines, "Ground of mod:/maps/default.zqm"); },
      child::kDeadline, &program.Process()));

  std::vector<std::filesystem::path> found;
  std::string error;
  program.RepeatUntil(
      [&] {
        if (x11::Focus(program.Window(), error)) (void)std::system("xdotool key --delay 100 Print");
      },
      [&] {
        found = home.Pictures();
        return found.size() >= 3;
      });
  const std::vector<std::string> log = program.Log();
  int status = 0;
  ASSERT_TRUE(program.CloseAndWait(status));
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(HasLine(log, "?Load scene failed"));
  // Every object's model is there to draw: the program's build makes the models it reads.
  EXPECT_FALSE(HasLine(log, "!Model not found"));

  ASSERT_GE(found.size(), 3u) << "too few screenshots in " << home.Root() / "pictures";
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    return std::filesystem::last_write_time(a) < std::filesystem::last_write_time(b);
  });
  const std::filesystem::path& picture = found.back();
  std::error_code ignored;
  std::filesystem::copy_file(picture, std::filesystem::path(ZUN_TEST_OUTPUT) / "default_map.png",
                             std::filesystem::copy_options::overwrite_existing, ignored);

  int width = 0;
  int height = 0;
  int channels = 0;
  unsigned char* pixels = stbi_load(picture.string().c_str(), &width, &height, &channels, 3);
  ASSERT_NE(pixels, nullptr) << picture;
  if (pixels == nullptr) return;
  EXPECT_EQ(width, 1024);
  EXPECT_EQ(height, 768);
  // The picture is a lit scene, not a black or single-coloured screen: many distinct colours.
  std::vector<bool> seen(1 << 15, false);
  int colours = 0;
  int walls = 0;
  int middleWalls = 0;
  for (int k = 0; k < width * height; ++k) {
    const Rgb c{pixels[3 * k], pixels[3 * k + 1], pixels[3 * k + 2]};
    if (IsHouseWall(c)) {
      ++walls;
      // The middle house stands in the upper middle of the start view.
      const int x = k % width;
      const int y = k / width;
      if (x >= 450 && x <= 570 && y >= 140 && y <= 260) {
        ++middleWalls;
      }
    }
    const int key = (c.r >> 3) << 10 | (c.g >> 3) << 5 | (c.b >> 3);
    if (!seen[static_cast<size_t>(key)]) {
      seen[static_cast<size_t>(key)] = true;
      ++colours;
    }
  }
  stbi_image_free(pixels);
  EXPECT_GT(colours, 500);
  // The houses are drawn: a tenth of the picture is wall (the bare ground has about 3 %), and
  // the middle house fills most of its place in the view (121 x 121 pixels).
  EXPECT_GT(walls, width * height * 7 / 100);
  EXPECT_GT(middleWalls, 121 * 121 * 6 / 10);
}

}  // namespace
