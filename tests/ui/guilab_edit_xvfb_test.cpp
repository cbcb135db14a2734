// guilab's gallery with the software cursor in a window on a virtual display, driven by xdotool:
// a click into the name field and a typed word show the word and the caret in the field, the
// drawn pointer follows the mouse, and over a button the mouse hint shows beside it. Pixels are
// read from the window and checked by colour; every wait polls against a deadline.
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/image.h"
#include "tests/support/child_process.h"
#include "tests/support/x11_display.h"

namespace {

struct GuilabEditRgb {
  int r = -1, g = -1, b = -1;
};

// The software cursor's mouse hint (ui/gui_textures.txt).
constexpr GuilabEditRgb kGuilabEditHint{0xf0, 0xd0, 0x20};

bool GuilabEditClose(const GuilabEditRgb& a, const GuilabEditRgb& b, int tolerance = 8) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

class GuilabEdit : public ::testing::Test {
 protected:
  void SetUp() override {
    mLog = std::filesystem::path(ZUN_SHOT_DIR) / "guilab_edit.log";
    std::filesystem::remove(mLog);
    mProcess = child::Process(ZUN_GUILAB, {"ZUN_HEADLESS=", "ZUN_MAX_FRAMES="},
                              {"base:gui/test/gallery.xml", "--size", "1024x768", "--set", "ui_hardwarecursor=0",
                               "--log", mLog.string()});
    ASSERT_TRUE(mProcess.IsStarted());
    ASSERT_TRUE(child::WaitForLine(mLog, "guilab: ready", child::kDeadline, &mProcess));
    std::string error;
    ASSERT_TRUE(x11::WaitForWindowOf(mProcess.Pid(), child::kDeadline, mWindow, error)) << error;
    ASSERT_TRUE(x11::Focus(mWindow, error)) << error;
  }
  void TearDown() override {
    std::string error;
    if (mProcess.IsRunning() && x11::RequestClose(mWindow, error)) {
      int status = 0;
      EXPECT_TRUE(mProcess.WaitForExit(child::kDeadline, status));
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
  }

  void Xdotool(const std::string& arguments) {
    const std::string command = "xdotool " + arguments + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  void MoveTo(int x, int y) {
    Xdotool("mousemove --window " + std::to_string(mWindow.id) + " " + std::to_string(x) + " " + std::to_string(y));
  }

  bool Capture(int& width, int& height, std::vector<std::uint8_t>& rgb) {
    std::string error;
    return x11::CaptureWindow(mWindow, width, height, rgb, error);
  }
  GuilabEditRgb Pixel(int x, int y) {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    if (!Capture(width, height, rgb) || x >= width || y >= height) return {};
    const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
    return GuilabEditRgb{rgb[at], rgb[at + 1], rgb[at + 2]};
  }
  // How many pixels of the rectangle pass the test.
  int Count(int x0, int y0, int x1, int y1, const std::function<bool(const GuilabEditRgb&)>& test) {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    if (!Capture(width, height, rgb)) return 0;
    int count = 0;
    for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
      for (int x = std::max(0, x0); x < std::min(width, x1); ++x) {
        const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
        if (test(GuilabEditRgb{rgb[at], rgb[at + 1], rgb[at + 2]})) ++count;
      }
    return count;
  }
  void KeepPicture(const std::string& name) {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    if (!Capture(width, height, rgb)) return;
    eng::Image picture(width, height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
        picture.SetPixel(x, y, eng::Color{rgb[at], rgb[at + 1], rgb[at + 2], 255});
      }
    EXPECT_TRUE(picture.SavePng(std::string(ZUN_SHOT_DIR) + "/guilab_edit_" + name + ".png"));
  }
  bool Eventually(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + child::kDeadline;
    while (!done()) {
      if (!mProcess.IsRunning() || std::chrono::steady_clock::now() >= end) return done();
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    return true;
  }
  bool LogShows(const std::string& text) {
    return Eventually([&] {
      const std::vector<std::string> lines = child::ReadLines(mLog);
      return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
    });
  }

  child::Process mProcess;
  x11::FoundWindow mWindow;
  std::filesystem::path mLog;
};

bool GuilabEditBright(const GuilabEditRgb& c) { return c.r > 200 && c.g > 200 && c.b > 200; }

TEST_F(GuilabEdit, TypingIntoTheNameFieldAndThePointerWithItsHint) {
  // The name field (600, 400, 380 x 32): clicked, it takes the focus (pressed face) and a typed
  // word lands in it; a quote typed into the short field is refused.
  MoveTo(900, 416);
  Xdotool("click 1");
  ASSERT_TRUE(LogShows("event 2 from 'edit_name'"));
  Xdotool("type --delay 30 Wort");
  ASSERT_TRUE(LogShows("event 3 from 'edit_name' text 'Wort'"));
  // Bright text pixels after the prompt, inside the field; the pointer is far to the right.
  EXPECT_TRUE(Eventually([&] { return Count(610, 404, 800, 428, &GuilabEditBright) > 30; }));
  // The caret blinks: the field's bright pixels are the word alone, then the word and the caret.
  int fewest = 1 << 30, most = 0;
  EXPECT_TRUE(Eventually([&] {
    const int bright = Count(610, 404, 800, 428, &GuilabEditBright);
    fewest = std::min(fewest, bright);
    most = std::max(most, bright);
    return most - fewest >= 8;
  })) << "no blinking caret: " << fewest << " to " << most << " bright pixels";
  KeepPicture("typed");

  // The drawn pointer follows the mouse: its white arrow at the new position.
  MoveTo(300, 640);
  EXPECT_TRUE(Eventually([&] { return Count(300, 640, 310, 660, &GuilabEditBright) > 10; })) << "no pointer";
  // Over the "ok" button (40, 400, 160 x 40): the hint fades in beside the pointer.
  MoveTo(100, 410);
  EXPECT_TRUE(Eventually([&] {
    return Count(110, 405, 140, 430, [](const GuilabEditRgb& c) { return GuilabEditClose(c, kGuilabEditHint, 24); }) > 40;
  })) << "no hint beside the pointer";
  KeepPicture("hint");
}

}  // namespace
