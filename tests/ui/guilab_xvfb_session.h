// A guilab run in a window on the virtual display, for the Xvfb tests that drive it with
// xdotool: the program started with its arguments and a log, its window found and focused, the
// window's pixels read back, pictures kept in the build tree, and polling against a deadline.
// The window is closed and the program's exit checked at the end.
#pragma once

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

struct GuilabRgb {
  int r = -1, g = -1, b = -1;
};

inline bool GuilabClose(const GuilabRgb& a, const GuilabRgb& b, int tolerance = 6) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

class GuilabXvfbSession : public ::testing::Test {
 protected:
  // Starts guilab with the arguments and "--log" (tests/NAME.log), waits for its ready line and
  // its window; pictures are kept as tests/NAME_PICTURE.png.
  void Start(const std::string& name, std::vector<std::string> arguments) {
    mName = name;
    mLog = std::filesystem::path(ZUN_SHOT_DIR) / (name + ".log");
    std::filesystem::remove(mLog);
    arguments.push_back("--log");
    arguments.push_back(mLog.string());
    mProcess = child::Process(ZUN_GUILAB, {"ZUN_HEADLESS=", "ZUN_MAX_FRAMES="}, arguments);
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

  // The window's picture as rows of RGB bytes.
  bool Capture(int& width, int& height, std::vector<std::uint8_t>& rgb) {
    std::string error;
    return x11::CaptureWindow(mWindow, width, height, rgb, error);
  }
  static GuilabRgb At(const std::vector<std::uint8_t>& rgb, int width, int x, int y) {
    const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
    return GuilabRgb{rgb[at], rgb[at + 1], rgb[at + 2]};
  }
  // The window's pixel now.
  GuilabRgb Pixel(int x, int y) {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    if (!Capture(width, height, rgb) || x >= width || y >= height) return {};
    return At(rgb, width, x, y);
  }
  // Keeps the window's picture in the build tree for a look.
  void KeepPicture(const std::string& picture) {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    if (!Capture(width, height, rgb)) return;
    eng::Image image(width, height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const GuilabRgb c = At(rgb, width, x, y);
        image.SetPixel(x, y, eng::Color{static_cast<std::uint8_t>(c.r), static_cast<std::uint8_t>(c.g),
                                        static_cast<std::uint8_t>(c.b), 255});
      }
    EXPECT_TRUE(image.SavePng(std::string(ZUN_SHOT_DIR) + "/" + mName + "_" + picture + ".png"));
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
  std::string mName;
};
