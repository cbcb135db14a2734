// "zun -game default" in a window on a virtual display, with a game started on the default map
// ("mission default/default" once the map is loaded): the running program creates the HUD, shows it when
// the game starts and draws it every frame. The screenshot key is pressed until a picture shows
// the top panel's closed strip with its amber open button over the map; a copy stays in the
// test's build folder (hud_default_map.png).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <stb_image.h>

#include "tests/app/temp_home.h"
#include "tests/support/file_bytes.h"
#include "tests/support/program_window.h"

namespace {

bool HudProgramHasLine(const std::vector<std::string>& log, const std::string& text) {
  return std::any_of(log.begin(), log.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

struct HudProgramSeen {
  bool read = false;
  int amber = 0;      // the open button's face in the panel's strip
  int mapBelow = 0;   // distinct colours of the map below the panel
};

// The open button stands at (480..544, 8..36) while the panel is closed at the top edge.
HudProgramSeen HudProgramLook(const std::string& png) {
  HudProgramSeen seen;
  int width = 0, height = 0, channels = 0;
  unsigned char* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(png.data()),
                                                static_cast<int>(png.size()), &width, &height, &channels, 3);
  if (pixels == nullptr) return seen;
  seen.read = width == 1024 && height == 768;
  std::vector<bool> colours(1 << 15, false);
  for (int y = 0; seen.read && y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::size_t k = 3 * (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x));
      const int r = pixels[k], g = pixels[k + 1], b = pixels[k + 2];
      if (x >= 482 && x < 500 && y >= 12 && y < 32 && r > 150 && r > g + 40 && b < 90) ++seen.amber;
      if (y > 300) {
        const int key = (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
        if (!colours[static_cast<std::size_t>(key)]) {
          colours[static_cast<std::size_t>(key)] = true;
          ++seen.mapBelow;
        }
      }
    }
  stbi_image_free(pixels);
  return seen;
}

TEST(HudProgram, TheTopPanelIsDrawnOverTheDefaultMapWhenAGameStarts) {
  apptest::TempHome home;
  ASSERT_TRUE(home.IsValid());
  ASSERT_TRUE(home.WriteWindowedConfig(1024, 768));
  std::vector<std::string> env = home.Environment();
  env.push_back("ZUN_TEST_EXEC_MAP=mission default/default");
  const std::filesystem::path logFile = home.SaveFolder() / "zun.log";
  testsupport::ProgramWindow program(ZUN_BINARY, env, logFile, {"-game", "default"});
  ASSERT_TRUE(program.Start());
  ASSERT_TRUE(child::WaitForLines(
      logFile, [](const std::vector<std::string>& lines) { return HudProgramHasLine(lines, "Loading Map 'mod:/Maps/default/default.zqm'"); },
      child::kDeadline, &program.Process()));

  HudProgramSeen seen;
  std::string bytes;
  std::size_t looked = 0;
  std::string error;
  program.RepeatUntil(
      [&] {
        if (x11::Focus(program.Window(), error)) (void)std::system("xdotool key --delay 100 Print");
      },
      [&] {
        const std::vector<std::filesystem::path> pictures = home.Pictures();
        if (pictures.empty() || pictures.size() == looked) return false;
        looked = pictures.size();
        const auto newest = *std::max_element(pictures.begin(), pictures.end(), [](const auto& a, const auto& b) {
          return std::filesystem::last_write_time(a) < std::filesystem::last_write_time(b);
        });
        bytes = testsupport::ReadFileBytes<std::string>(newest).value_or(std::string());
        seen = HudProgramLook(bytes);
        if (!seen.read) looked = 0;  // still being written: looked at again
        return seen.amber > 100 && seen.mapBelow > 200;
      });
  const std::vector<std::string> log = program.Log();
  int status = 0;
  ASSERT_TRUE(program.CloseAndWait(status));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_FALSE(HudProgramHasLine(log, "missing element"));
  EXPECT_FALSE(HudProgramHasLine(log, "?TRVInterface"));
  // The interface started and made the in-game HUD.
  EXPECT_FALSE(HudProgramHasLine(log, "User Interface unable to initialize"));
  EXPECT_FALSE(HudProgramHasLine(log, "Unable to initialize IngameGui"));
  EXPECT_GT(seen.amber, 100) << "no top panel in the pictures";
  EXPECT_GT(seen.mapBelow, 200) << "no map below the panel";
  if (!bytes.empty()) {
    std::FILE* out = std::fopen((std::string(ZUN_TEST_OUTPUT) + "/hud_default_map.png").c_str(), "wb");
    if (out != nullptr) {
      std::fwrite(bytes.data(), 1, bytes.size(), out);
      std::fclose(out);
    }
  }
}

}  // namespace
