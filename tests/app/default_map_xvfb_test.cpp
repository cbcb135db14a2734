// "zun -game default" in a window on a virtual display (ctest starts this test under
// zun_xvfb_run): once the map is loaded, the screenshot key is pressed as a player would (the
// first presses skip the intro videos) until three pictures of the running map are written; the
// last one, taken a few seconds into the map, is read back: a picture of the window's size of a
// lit scene from the map's start camera. The presses go on, within the deadline, until a picture
// shows the burning house's flames and smoke. A copy stays in the test's build folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <stb_image.h>

#include "tests/app/temp_home.h"
#include "tests/support/file_bytes.h"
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

// The terracotta of the houses' roof tiles in daylight: redder than the dirt, less deep than the
// fire engine's red.
bool IsRoofTile(const Rgb& c) { return c.r > 150 && c.g > 50 && c.g < 130 && c.b < 100 && c.r - c.g > 80; }

// The flames' glow: pale yellow brighter than any lit wall, roof, car or sky of the map and
// clearly warmer than white (the flames are added onto the lit roof).
bool IsFlameGlow(const Rgb& c) { return c.r >= 245 && c.g >= 195 && c.r - c.b >= 20 && c.r + c.g + c.b >= 680; }

// Smoke over the sky: darker than the sky and not green like the ground.
bool IsSmokeOverSky(const Rgb& c) { return c.r + c.g + c.b < 540 && c.b >= c.g; }

// The burning house (the left one) in the start view: its roof, where the flames burn, and the
// sky above it, where the smoke rises.
constexpr int kRoofX0 = 180, kRoofX1 = 380, kRoofY0 = 60, kRoofY1 = 200;
constexpr int kSkyX0 = 150, kSkyX1 = 450, kSkyY1 = 105;

struct FireSeen {
  bool read = false;  // the bytes were a whole picture
  int flames = 0;
  int smoke = 0;
};

// Counts the flame and smoke pixels of a picture of the window (1024 x 768) given as its PNG
// bytes; nothing when they cannot be read.
FireSeen CountFire(const std::string& png) {
  FireSeen seen;
  int width = 0;
  int height = 0;
  int channels = 0;
  unsigned char* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(png.data()),
                                                static_cast<int>(png.size()), &width, &height, &channels, 3);
  if (pixels == nullptr) return seen;
  seen.read = true;
  for (int y = 0; y < std::min(height, kRoofY1); ++y) {
    for (int x = 0; x < std::min(width, kSkyX1); ++x) {
      const size_t k = 3 * (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x));
      const Rgb c{pixels[k], pixels[k + 1], pixels[k + 2]};
      if (x >= kRoofX0 && x < kRoofX1 && y >= kRoofY0 && IsFlameGlow(c)) {
        ++seen.flames;
      }
      if (x >= kSkyX0 && y < kSkyY1 && IsSmokeOverSky(c)) {
        ++seen.smoke;
      }
    }
  }
  stbi_image_free(pixels);
  return seen;
}

// Flames and smoke show when a picture has this many of their pixels at the burning house; the
// map without fire has none of either there.
constexpr int kFlamePixels = 20;
constexpr int kSmokePixels = 100;

TEST(DefaultMapWindow, TheStartViewIsPicturedAfterTheMapIsLoaded) {
  apptest::TempHome home;
  ASSERT_TRUE(home.IsValid());
  ASSERT_TRUE(home.WriteWindowedConfig(1024, 768));
  // The map's pictures, not the intro's: the intro videos play after a map named on the command
  // line has loaded, and a screenshot key pressed meanwhile pictures the video it skips.
  std::vector<std::string> environment = home.Environment();
  environment.push_back("ZUN_SKIP_INTRO=1");
  testsupport::ProgramWindow program(ZUN_BINARY, environment, home.SaveFolder() / "zun.log",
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
  // The fire burns in the running map: pictures until one shows its flames and smoke (a slow
  // machine may need a few frames before the flames stand above the roof, and on a busy one the
  // sanitizer build draws about a frame a second or less). A frame moves the game on by at most
  // a thirtieth of a second (Game::kMaxFrameTime), so at that rate the fire grows thirty times
  // slower than on the clock: the wait allows five minutes.
  // The pictures are named by the second they are taken in, so a later press may write over one:
  // the bytes looked at are kept.
  FireSeen fire;
  std::filesystem::path fireShot;
  std::string fireBytes;
  size_t looked = 0;
  program.RepeatUntil(
      [&] {
        if (x11::Focus(program.Window(), error)) (void)std::system("xdotool key --delay 100 Print");
      },
      [&] {
        const std::vector<std::filesystem::path> pictures = home.Pictures();
        if (pictures.size() < 3 || pictures.size() == looked) return false;
        looked = pictures.size();
        fireShot = apptest::NewestPicture(pictures);
        fireBytes = testsupport::ReadFileBytes<std::string>(fireShot).value_or(std::string());
        fire = CountFire(fireBytes);
        // A picture still being written reads short: it is looked at again.
        if (!fire.read) looked = 0;
        return fire.flames >= kFlamePixels && fire.smoke >= kSmokePixels;
      },
      5 * child::kDeadline);
  const std::vector<std::string> log = program.Log();
  int status = 0;
  ASSERT_TRUE(program.CloseAndWait(status));
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(HasLine(log, "?Load scene failed"));
  // Every object's model is there to draw: the program's build makes the models it reads.
  EXPECT_FALSE(HasLine(log, "!Model not found"));
  // The traffic lights at the crossing find the stop lines the map gives them.
  EXPECT_FALSE(HasLine(log, "No virtual object"));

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
    if (IsHouseWall(c) || IsRoofTile(c)) {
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
  // The houses are drawn: a tenth of the picture is wall or roof (the bare ground has about 3 %
  // of the wall's colour), and the middle house fills most of its place in the view (121 x 121
  // pixels of roof, wall and windows).
  EXPECT_GT(walls, width * height * 7 / 100);
  EXPECT_GT(middleWalls, 121 * 121 * 6 / 10);

  // The burning house shows flames on its roof and smoke rising over it.
  ASSERT_FALSE(fireShot.empty());
  {
    std::ofstream kept(std::filesystem::path(ZUN_TEST_OUTPUT) / "default_map_fire.png", std::ios::binary | std::ios::trunc);
    kept << fireBytes;
  }
  EXPECT_GE(fire.flames, kFlamePixels) << fireShot;
  EXPECT_GE(fire.smoke, kSmokePixels) << fireShot;
}

}  // namespace
