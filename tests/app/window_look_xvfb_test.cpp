// Runs the program in a window on a virtual display (its own, from the test launcher) and
// looks at the window as a player would: it carries the game's icon, and the "profiling"
// command shows the profiling page's cyan bars. Every wait has a deadline; the program is
// closed (or killed) before each test ends.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/temp_home.h"
#include "tests/support/child_process.h"
#include "tests/support/x11_display.h"

namespace {

using Clock = std::chrono::steady_clock;

// The program in a window of 800 × 600, started with extra environment entries, closed (or
// killed) when the test is done with it.
class RunningProgram {
 public:
  explicit RunningProgram(const std::vector<std::string>& extra) {
    if (!home.IsValid() || !home.WriteWindowedConfig(800, 600)) return;
    std::vector<std::string> environment = home.Environment();
    environment.insert(environment.end(), extra.begin(), extra.end());
    pid = child::Spawn(ZUN_BINARY, environment);
    if (pid > 0) found = x11::WaitForWindowOf(pid, child::kDeadline, window, error);
  }

  ~RunningProgram() {
    if (pid <= 0) return;
    int status = 0;
    if (found && x11::RequestClose(window, error) && child::WaitForExit(pid, child::kDeadline, status)) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }

  // Closes the window; true when the program then ends cleanly.
  bool Close() {
    int status = 0;
    const bool ended = found && x11::RequestClose(window, error) && child::WaitForExit(pid, child::kDeadline, status);
    if (ended) pid = -1;
    return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  apptest::TempHome home;
  pid_t pid = -1;
  bool found = false;
  x11::FoundWindow window;
  std::string error;
};

TEST(ProgramWindowLook, TheWindowCarriesTheGamesIcon) {
  RunningProgram program({});
  ASSERT_TRUE(program.found) << program.error;
  int width = 0, height = 0;
  std::vector<std::uint32_t> argb;
  std::string error;
  bool read = false;
  for (const auto deadline = Clock::now() + std::chrono::seconds(20); !read && Clock::now() < deadline;) {
    read = x11::ReadIcon(program.window, width, height, argb, error);
    if (!read) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(read) << error;
  EXPECT_EQ(width, 48);
  EXPECT_EQ(height, 48);
  // The picture of media/zun_icon.png: a red disc with a white cross, transparent corners.
  const auto at = [&](int x, int y) { return argb[static_cast<std::size_t>(y * width + x)]; };
  EXPECT_EQ(at(0, 0) >> 24, 0u) << "a transparent corner";
  EXPECT_EQ(at(24, 24), 0xFFFFFFFFu) << "the white cross in the middle";
  const std::uint32_t disc = at(8, 14);
  EXPECT_EQ(disc >> 24, 0xFFu);
  EXPECT_GT((disc >> 16) & 0xFF, 150u);
  EXPECT_LT((disc >> 8) & 0xFF, 80u);
  EXPECT_TRUE(program.Close());
}

TEST(ProgramWindowLook, TheProfilingCommandShowsItsBars) {
  RunningProgram program({"ZUN_TEST_EXEC=profiling"});
  ASSERT_TRUE(program.found) << program.error;
  // Wait for the bars: cyan pixels in the page's bar column (from x = 190, rows from y = 60). The
  // window shows before the program has started up, which on a busy machine takes its while, so
  // the wait has the suite's full deadline.
  int cyan = 0;
  std::string error;
  for (const auto deadline = Clock::now() + child::kDeadline; cyan < 40 && Clock::now() < deadline;) {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    cyan = 0;
    if (x11::CaptureWindow(program.window, width, height, rgb, error)) {
      for (int y = 60; y < std::min(height, 230); ++y)
        for (int x = 190; x < std::min(width, 400); ++x) {
          const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3];
          if (p[0] < 40 && p[1] > 215 && p[2] > 215) ++cyan;
        }
    }
    if (cyan < 40) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_GE(cyan, 40) << "no profiling bars on the screen " << error;
  EXPECT_TRUE(program.Close());
}

}  // namespace
