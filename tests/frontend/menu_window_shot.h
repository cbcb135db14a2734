// The front end's window tests' look at the running program's window: a capture of it with the
// colour tests the menus' pictures need, saved as a PNG into the test's output folder
// (ZUN_TEST_OUTPUT), a capture repeated until it shows what a test waits for (with a deadline),
// and a left click posted at a point of the window.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/image.h"
#include "tests/support/program_window.h"

namespace menutest {

// A capture of the window.
struct MenuShot {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  const std::uint8_t* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
  bool Blue(int x, int y) const { return At(x, y)[2] > At(x, y)[0] + 30; }
  bool Violet(int x, int y) const { return At(x, y)[0] > At(x, y)[1] + 12 && At(x, y)[2] > At(x, y)[1] + 12; }
  bool White(int x, int y) const { return At(x, y)[0] > 200 && At(x, y)[1] > 200 && At(x, y)[2] > 200; }
  bool Save(const std::string& name) const {
    eng::Image picture(width, height);
    for (int i = 0; i < width * height; ++i) {
      std::uint8_t* out = picture.GetPixels() + static_cast<size_t>(i) * 4;
      for (int k = 0; k < 3; ++k) out[k] = rgb[static_cast<size_t>(i) * 3 + k];
      out[3] = 255;
    }
    return picture.SavePng(std::string(ZUN_TEST_OUTPUT) + "/" + name);
  }
};

// Captures the window until `done` holds for a capture of at least the GUI's 1024 × 768 or the
// deadline passes (or the program ends).
template <class Shot, class Done>
bool CaptureUntil(testsupport::ProgramWindow& program, Shot& shot, Done done,
                  std::chrono::milliseconds timeout = child::kDeadline) {
  std::string error;
  for (const auto end = std::chrono::steady_clock::now() + timeout;
       std::chrono::steady_clock::now() < end && program.Process().IsRunning();) {
    if (x11::CaptureWindow(program.Window(), shot.width, shot.height, shot.rgb, error) && shot.width >= 1024 &&
        shot.height >= 768 && done(shot))
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// A left click at the point of the program's window, the button held `holdSeconds`.
inline bool Click(const testsupport::ProgramWindow& program, int x, int y, double holdSeconds = 0.03) {
  const std::string command = "xdotool mousemove --window " + std::to_string(program.Window().id) + " " +
                              std::to_string(x) + " " + std::to_string(y) + " mousedown 1 sleep " +
                              std::to_string(holdSeconds) + " mouseup 1";
  return std::system(command.c_str()) == 0;
}

// The freeplay menu's first map thumbnail in the 1024 x 768 window (its right panel at (400, 60),
// the thumbnail at (370, 90) in it, 150 x 100).
inline constexpr int kFreeplayThumbX = 845, kFreeplayThumbY = 200;

// Two left presses at the point, each held `holdSeconds` with as long a gap between them: a
// double click of a game that reads the mouse once a frame (a press must last a frame to be
// seen) and runs with a fixed frame step (ZUN_FRAME_STEP), whose clock measures the 0.3 s
// between the presses. The hold that suits depends on how fast the machine draws the frames:
// callers repeating the double click pass DoubleClickHold(attempt).
inline bool DoubleClick(const testsupport::ProgramWindow& program, int x, int y, double holdSeconds = 0.06) {
  const std::string hold = std::to_string(holdSeconds);
  const std::string command = "xdotool mousemove --window " + std::to_string(program.Window().id) + " " +
                              std::to_string(x) + " " + std::to_string(y) + " mousedown 1 sleep " + hold +
                              " mouseup 1 sleep " + hold + " mousedown 1 sleep " + hold + " mouseup 1";
  return std::system(command.c_str()) == 0;
}
// The hold of the attempt'th double click: 60, 150 and 400 ms in turn.
inline double DoubleClickHold(int attempt) {
  constexpr double kHolds[] = {0.06, 0.15, 0.4};
  return kHolds[attempt % 3];
}

// Clicks the point until what it leads to shows. The game reads the mouse once a frame, so a
// press shorter than a frame of a loaded machine is never seen, and the first presses may come
// while the screen still opens and refuses them: the point is clicked again (at most six times,
// held longer each time, see DoubleClickHold) only while the window still shows what it showed
// before the press (`before`); a press that was taken is never repeated, the wait for its
// screen goes on to the deadline.
template <class Shot, class Before, class Shown>
bool ClickUntil(testsupport::ProgramWindow& program, int x, int y, Shot& shot, Before before, Shown shown) {
  std::string error;
  if (!x11::Focus(program.Window(), error)) return false;
  for (int attempt = 0; attempt < 6; ++attempt) {
    if (!Click(program, x, y, DoubleClickHold(attempt))) return false;
    if (CaptureUntil(program, shot, shown, std::chrono::seconds(10))) return true;
    Shot now;
    if (!CaptureUntil(program, now, [](const Shot&) { return true; }, std::chrono::seconds(2))) return false;
    if (!before(now)) return CaptureUntil(program, shot, shown);
  }
  return false;
}

}  // namespace menutest
