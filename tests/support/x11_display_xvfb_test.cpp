// The X11 helpers of the windowed tests on a virtual display: finding the shown window of a
// process, the focus, the close request, and X errors reported rather than fatal.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/x11_display.h"
#include "tests/support/x11_probe_window.h"

namespace {

using namespace std::chrono_literals;

TEST(X11Display, FindsOnlyTheShownWindowOfTheProcess) {
  const unsigned long hidden = x11probe::Open(50, 40, "hidden probe", false);
  ASSERT_NE(hidden, 0u) << "no X display";
  x11::FoundWindow window;
  std::string error;
  EXPECT_FALSE(x11::WaitForWindowOf(getpid(), 200ms, window, error));
  EXPECT_FALSE(error.empty());

  const unsigned long shown = x11probe::Open(200, 100, "shown probe", true);
  ASSERT_TRUE(x11::WaitForWindowOf(getpid(), child::kDeadline, window, error)) << error;
  EXPECT_EQ(window.id, shown);
  EXPECT_EQ(window.width, 200);
  EXPECT_EQ(window.height, 100);
  x11::FoundWindow titled;
  ASSERT_TRUE(x11::WaitForWindowTitled("shown probe", child::kDeadline, titled, error)) << error;
  EXPECT_EQ(titled.id, shown);
  EXPECT_FALSE(x11::WaitForWindowTitled("hidden probe", 200ms, titled, error));

  // A process that has ended is not waited for until the deadline.
  child::Process ended("/bin/true", {});
  const pid_t gone = ended.Pid();
  int status = 0;
  ASSERT_TRUE(ended.WaitForExit(child::kDeadline, status));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(x11::WaitForWindowOf(gone, child::kDeadline, window, error));
  EXPECT_LT(std::chrono::steady_clock::now() - start, child::kDeadline / 2);
  x11probe::Close(hidden);
  x11probe::Close(shown);
}

TEST(X11Display, FocusAndCloseReachTheWindowAndFailuresAreReported) {
  const unsigned long shown = x11probe::Open(120, 80, "focus probe", true);
  const unsigned long hidden = x11probe::Open(120, 80, "hidden focus probe", false);
  ASSERT_NE(shown, 0u) << "no X display";
  x11::FoundWindow window;
  std::string error;
  ASSERT_TRUE(x11::WaitForWindowOf(getpid(), child::kDeadline, window, error)) << error;
  EXPECT_TRUE(x11::Focus(window, error)) << error;
  ASSERT_TRUE(x11::RequestClose(window, error)) << error;
  EXPECT_TRUE(x11probe::ReceivedClose(shown, 60000));

  // X errors (a window not shown, a window that is gone) come back as failures; the test program
  // goes on.
  x11::FoundWindow notShown{hidden, 120, 80};
  EXPECT_FALSE(x11::Focus(notShown, error));
  x11probe::Close(shown);
  EXPECT_FALSE(x11::RequestClose(window, error));
  EXPECT_FALSE(x11::Focus(window, error));
  x11probe::Close(hidden);
}

}  // namespace
