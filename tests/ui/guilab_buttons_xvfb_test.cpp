// guilab's buttons demonstration in a window on a virtual display, driven by xdotool as a player
// would: hovering shows the highlighted face and the tooltip, a click shows the pressed face and
// logs the click, dragging a slider's knob moves it, and an open modal dialog dims the screen and
// keeps clicks from the buttons behind it. Pixels are read from the window and checked by colour;
// every wait polls against a deadline.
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

struct GuilabRgb {
  int r = -1, g = -1, b = -1;
};

// The demo's colours (ui/gui_textures.txt) and its grey backdrop.
constexpr GuilabRgb kGuilabNormal{0x20, 0x40, 0xc0};
constexpr GuilabRgb kGuilabHighlighted{0x20, 0xc0, 0x40};
constexpr GuilabRgb kGuilabPressed{0xc0, 0x20, 0x20};
constexpr GuilabRgb kGuilabKnob{0xe0, 0xe0, 0xe0};
constexpr GuilabRgb kGuilabBackdrop{100, 100, 100};

bool GuilabClose(const GuilabRgb& a, const GuilabRgb& b, int tolerance = 6) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// The colour dimmed by black at alpha 0x80.
GuilabRgb GuilabDimmed(const GuilabRgb& c) {
  auto dim = [](int v) { return v * (255 - 0x80) / 255; };
  return GuilabRgb{dim(c.r), dim(c.g), dim(c.b)};
}

class GuilabButtons : public ::testing::Test {
 protected:
  void SetUp() override {
    mLog = std::filesystem::path(ZUN_SHOT_DIR) / "guilab_buttons.log";
    std::filesystem::remove(mLog);
    mProcess = child::Process(ZUN_GUILAB, {"ZUN_HEADLESS=", "ZUN_MAX_FRAMES="},
                              {"--demo", "buttons", "--size", "1024x768", "--log", mLog.string()});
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

  // The window's pixel now.
  GuilabRgb Pixel(int x, int y) {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    std::string error;
    if (!x11::CaptureWindow(mWindow, width, height, rgb, error) || x >= width || y >= height) return {};
    const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
    return GuilabRgb{rgb[at], rgb[at + 1], rgb[at + 2]};
  }
  // Keeps the window's picture in the build tree (tests/guilab_buttons_NAME.png) for a look.
  void KeepPicture(const std::string& name) {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    std::string error;
    if (!x11::CaptureWindow(mWindow, width, height, rgb, error)) return;
    eng::Image picture(width, height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
        picture.SetPixel(x, y, eng::Color{rgb[at], rgb[at + 1], rgb[at + 2], 255});
      }
    EXPECT_TRUE(picture.SavePng(std::string(ZUN_SHOT_DIR) + "/guilab_buttons_" + name + ".png"));
  }
  // Polls until the condition holds or the deadline passes.
  bool Eventually(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + child::kDeadline;
    while (!done()) {
      if (!mProcess.IsRunning() || std::chrono::steady_clock::now() >= end) return done();
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    return true;
  }
  bool PixelBecomes(int x, int y, const GuilabRgb& colour) {
    const bool ok = Eventually([&] { return GuilabClose(Pixel(x, y), colour); });
    if (!ok) {
      const GuilabRgb seen = Pixel(x, y);
      ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << seen.r << "," << seen.g << "," << seen.b;
    }
    return ok;
  }
  int CountLines(const std::string& text) {
    const std::vector<std::string> lines = child::ReadLines(mLog);
    return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                          [&](const std::string& l) { return l.find(text) != std::string::npos; }));
  }
  bool LogShows(const std::string& text) {
    return Eventually([&] { return CountLines(text) > 0; });
  }

  child::Process mProcess;
  x11::FoundWindow mWindow;
  std::filesystem::path mLog;
};

TEST_F(GuilabButtons, HoverClickDragAndTheModalDialog) {
  // Over "ok" (64, 64, 160 x 48): the highlighted face, and the tooltip's dark box below right
  // of the cursor (its corner at the cursor + 24 - 3) over the face.
  MoveTo(100, 80);
  ASSERT_TRUE(PixelBecomes(70, 70, kGuilabHighlighted));
  EXPECT_TRUE(Eventually([&] {
    const GuilabRgb tip = Pixel(123, 103);
    return tip.g >= 0 && tip.g < kGuilabHighlighted.g / 2;
  })) << "no tooltip over the face";
  KeepPicture("hover");

  // Pressed: the pressed face and event 0; released: the click, event 2 with the left button.
  Xdotool("mousedown 1");
  EXPECT_TRUE(PixelBecomes(70, 70, kGuilabPressed));
  EXPECT_TRUE(LogShows("event 0 from 'ok'"));
  Xdotool("mouseup 1");
  EXPECT_TRUE(LogShows("event 2 from 'ok' button 0"));
  EXPECT_TRUE(PixelBecomes(70, 70, kGuilabHighlighted));

  // The horizontal slider (480, 64, 320 x 24) with its knob at the start (centre x 492): dragged
  // to x 640, the knob follows and the value changes.
  MoveTo(492, 76);
  ASSERT_TRUE(PixelBecomes(492, 76, kGuilabKnob));
  Xdotool("mousedown 1");
  for (int x = 520; x <= 640; x += 40) MoveTo(x, 76);
  EXPECT_TRUE(PixelBecomes(640, 76, kGuilabKnob));
  Xdotool("mouseup 1");
  EXPECT_TRUE(LogShows("event 4 from 'volume' value 0.500"));
  EXPECT_FALSE(GuilabClose(Pixel(492, 76), kGuilabKnob));

  // "open" (64, 384) opens the modal dialog: the screen behind it is dimmed.
  MoveTo(100, 400);
  ASSERT_TRUE(PixelBecomes(70, 390, kGuilabHighlighted));
  Xdotool("click 1");
  EXPECT_TRUE(LogShows("event 5 from"));
  EXPECT_TRUE(PixelBecomes(900, 700, GuilabDimmed(kGuilabBackdrop)));
  // A click on "ok" behind it reaches nothing; once the dialog's own close button shows its
  // highlighted face, the click behind has been handled.
  const int okEvents = CountLines("from 'ok'");
  MoveTo(100, 80);
  Xdotool("click 1");
  MoveTo(500, 380);
  EXPECT_TRUE(PixelBecomes(440, 366, kGuilabHighlighted));
  EXPECT_EQ(CountLines("from 'ok'"), okEvents);
  EXPECT_TRUE(GuilabClose(Pixel(70, 70), GuilabDimmed(kGuilabNormal), 8));
  KeepPicture("modal");
  // Closed, the screen is bright again.
  Xdotool("click 1");
  EXPECT_TRUE(LogShows("event 2 from 'close' button 0"));
  EXPECT_TRUE(PixelBecomes(900, 700, kGuilabBackdrop));
}

}  // namespace
