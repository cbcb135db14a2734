// guilab in a window on a virtual display, driven by xdotool as a player would: the demo is
// started with a log, the test waits for "guilab: ready" and the window, moves and clicks the
// mouse, reads the window's pixels and the log, and keeps pictures for a look. Every wait polls
// against a deadline; the window is closed and the process waited for at the end.
#pragma once

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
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

struct GuilabRgb {
  int r = -1, g = -1, b = -1;
};

inline bool GuilabClose(const GuilabRgb& a, const GuilabRgb& b, int tolerance = 6) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// One picture of the window.
struct GuilabCapture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  GuilabRgb At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {};
    const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
    return GuilabRgb{rgb[at], rgb[at + 1], rgb[at + 2]};
  }
};

class GuilabWindowFixture : public ::testing::Test {
 protected:
  // Starts "guilab --demo DEMO --size 1024x768 --log FILE" and waits for it to be ready.
  void StartDemo(const std::string& demo) { Start(demo, {"--demo", demo, "--size", "1024x768"}); }
  // --- text edit and cursors ---: guilab with the arguments and "--log tests/guilab_NAME.log";
  // pictures are kept as tests/guilab_NAME_PICTURE.png.
  void Start(const std::string& name, std::vector<std::string> arguments) {
    mName = name;
    mLog = std::filesystem::path(ZUN_SHOT_DIR) / ("guilab_" + name + ".log");
    std::filesystem::remove(mLog);
    arguments.push_back("--log");
    arguments.push_back(mLog.string());
    mProcess = child::Process(child::ToolProgram(ZUN_GUILAB).c_str(), {"ZUN_HEADLESS=", "ZUN_MAX_FRAMES="}, arguments);
    ASSERT_TRUE(mProcess.IsStarted());
    ASSERT_TRUE(child::WaitForLine(mLog, "guilab: ready", child::kDeadline, &mProcess));
    std::string error;
    ASSERT_TRUE(x11::WaitForWindowOf(mProcess.Pid(), child::kDeadline, mWindow, error)) << error;
    ASSERT_TRUE(x11::Focus(mWindow, error)) << error;
  }
  void TearDown() override {
    // After a failure, what guilab logged tells which step it did not reach.
    if (HasFailure() && !mLog.empty())
      for (const std::string& line : child::ReadLines(mLog)) std::printf("guilab log: %s\n", line.c_str());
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

  // A left click at the point.
  void ClickAt(int x, int y) {
    MoveTo(x, y);
    Xdotool("click 1");
  }
  // The window's picture now (empty when it cannot be read).
  GuilabCapture Capture() {
    GuilabCapture capture;
    std::string error;
    if (!x11::CaptureWindow(mWindow, capture.width, capture.height, capture.rgb, error)) return {};
    return capture;
  }
  GuilabRgb Pixel(int x, int y) { return Capture().At(x, y); }
  // Keeps the window's picture in the build tree (tests/guilab_DEMO_NAME.png) for a look.
  void KeepPicture(const std::string& name) {
    const GuilabCapture capture = Capture();
    if (capture.width == 0) return;
    eng::Image picture(capture.width, capture.height);
    for (int y = 0; y < capture.height; ++y)
      for (int x = 0; x < capture.width; ++x) {
        const GuilabRgb c = capture.At(x, y);
        picture.SetPixel(x, y, eng::Color{static_cast<std::uint8_t>(c.r), static_cast<std::uint8_t>(c.g),
                                          static_cast<std::uint8_t>(c.b), 255});
      }
    EXPECT_TRUE(picture.SavePng(std::string(ZUN_SHOT_DIR) + "/guilab_" + mName + "_" + name + ".png"));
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
  // A line that is exactly `line`.
  bool LogShowsLine(const std::string& line) {
    return Eventually([&] {
      const std::vector<std::string> lines = child::ReadLines(mLog);
      return std::find(lines.begin(), lines.end(), line) != lines.end();
    });
  }

  child::Process mProcess;
  x11::FoundWindow mWindow;
  std::filesystem::path mLog;
  std::string mName;
};
