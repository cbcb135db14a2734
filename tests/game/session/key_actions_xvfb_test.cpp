// "zun -game default" in a window on a virtual display (ctest starts this test under
// zun_xvfb_run): once the running map is pictured, N ("JumpToSquad") is pressed as a player
// would, each time followed by a picture; the picture after the jump shows the map's fire engine,
// the player's first unit, in the middle of the view, where the start view had it at its left
// edge. The pictures stay in the test's build
// folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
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

// The fire engine's red paint in daylight: deeper than the roof tiles, the chimneys and the dirt,
// no flame's yellow.
bool IsEngineRed(int r, int g, int b) { return r > 150 && g < 45 && b < 45; }

// The middle of the view: 300 x 240 pixels around the window's centre.
constexpr int kMiddleX0 = 362, kMiddleX1 = 662, kMiddleY0 = 264, kMiddleY1 = 504;

struct RedSpot {
  bool read = false;
  int count = 0;
  int middle = 0;  // of them in the middle of the view
  double x = 0.0;
  double y = 0.0;
};

// The centroid of the engine-red pixels of a picture given as its PNG bytes.
RedSpot FindEngineRed(const std::string& png) {
  RedSpot spot;
  int width = 0;
  int height = 0;
  int channels = 0;
  unsigned char* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(png.data()),
                                                static_cast<int>(png.size()), &width, &height, &channels, 3);
  if (pixels == nullptr) return spot;
  spot.read = true;
  double sx = 0.0;
  double sy = 0.0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const size_t k = 3 * (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x));
      if (!IsEngineRed(pixels[k], pixels[k + 1], pixels[k + 2])) continue;
      ++spot.count;
      if (x >= kMiddleX0 && x < kMiddleX1 && y >= kMiddleY0 && y < kMiddleY1) ++spot.middle;
      sx += x;
      sy += y;
    }
  }
  stbi_image_free(pixels);
  if (spot.count > 0) {
    spot.x = sx / spot.count;
    spot.y = sy / spot.count;
  }
  return spot;
}

void KeepPicture(const std::string& bytes, const char* name) {
  std::ofstream kept(std::filesystem::path(ZUN_TEST_OUTPUT) / name, std::ios::binary | std::ios::trunc);
  kept << bytes;
}

constexpr double kMiddleX = 512.0;
constexpr double kMiddleY = 384.0;
// Enough red for the engine's body; how far from the middle the start view has its red.
constexpr int kEnginePixels = 300;
constexpr double kCentredWithin = 90.0;

TEST(KeyActionsWindow, TheJumpKeyCentresTheViewOnTheFireEngine) {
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
  std::string error;
  auto press = [&](const char* key) {
    if (x11::Focus(program.Window(), error)) (void)std::system((std::string("xdotool key --delay 100 ") + key).c_str());
  };
  // The running map pictured (the first presses skip the intro videos): the start view.
  std::vector<std::filesystem::path> found;
  ASSERT_TRUE(program.RepeatUntil([&] { press("Print"); },
                                  [&] {
                                    found = home.Pictures();
                                    return found.size() >= 3;
                                  }))
      << "no pictures in " << home.Root() / "pictures";
  std::string before;
  RedSpot start;
  ASSERT_TRUE(program.RepeatUntil([] {},
                                  [&] {
                                    before = testsupport::ReadFileBytes<std::string>(apptest::NewestPicture(home.Pictures()))
                                                 .value_or(std::string());
                                    start = FindEngineRed(before);
                                    return start.read;
                                  }));
  KeepPicture(before, "key_actions_start.png");
  ASSERT_GE(start.count, kEnginePixels / 3) << "the fire engine is not in the start view";

  // N, then a picture; N again while the pictures still show the start view (a press that came
  // before the window had the focus is lost), then pictures only until the view has settled on
  // the engine: a later N would go on to the firefighters beside it, and a picture taken while
  // the view still glides there (a busy machine draws few frames) shows the engine off the middle.
  std::string after;
  RedSpot jumped;
  size_t looked = home.Pictures().size();
  bool moved = false;
  program.RepeatUntil([&] { press(moved ? "Print" : "n Print"); },
                      [&] {
                        const std::vector<std::filesystem::path> pictures = home.Pictures();
                        if (pictures.size() <= looked) return false;
                        after = testsupport::ReadFileBytes<std::string>(apptest::NewestPicture(pictures)).value_or(std::string());
                        jumped = FindEngineRed(after);
                        // A picture still being written reads short: it is looked at again.
                        if (!jumped.read) return false;
                        looked = pictures.size();
                        moved = moved || jumped.middle >= kEnginePixels / 3;
                        return jumped.middle >= kEnginePixels && jumped.middle * 10 >= jumped.count * 6;
                      });
  KeepPicture(after, "key_actions_jump.png");
  int status = 0;
  ASSERT_TRUE(program.CloseAndWait(status));
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);

  ASSERT_TRUE(jumped.read) << "no picture after the jump";
  std::printf("engine red: start %d (middle %d) at %.0f, %.0f; after the jump %d (middle %d) at %.0f, %.0f\n", start.count,
              start.middle, start.x, start.y, jumped.count, jumped.middle, jumped.x, jumped.y);
  // The start view has the engine at its left edge, nothing of its red in the middle (a walker's
  // red coat may cross it: about 30 pixels); after the jump most of the picture's red is there
  // (the rest: the firefighters' coats, the roofs' edges, the balcony house's roof behind).
  EXPECT_LT(start.middle, kEnginePixels / 3);
  EXPECT_GT(std::hypot(start.x - kMiddleX, start.y - kMiddleY), 2.0 * kCentredWithin);
  EXPECT_GE(jumped.middle, kEnginePixels);
  EXPECT_GE(jumped.middle * 10, jumped.count * 6);
}

}  // namespace
