// Runs the program in a window on a virtual display (ctest starts this test under xvfb-run), binds
// a key to a named action through the test-only start-up lines of ZUN_TEST_EXEC, presses the key
// with xdotool as a player would, and reads the action's line in the log.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/child_process.h"
#include "tests/app/temp_home.h"
#include "tests/app/x11_window.h"

namespace {

bool Contains(const std::vector<std::string>& log, const std::string& line) {
  for (const std::string& l : log)
    if (l == line) return true;
  return false;
}

TEST(ProgramKeys, KeyPressedInTheWindowReachesTheBoundAction) {
  apptest::TempHome home;
  ASSERT_TRUE(home.IsValid());
  ASSERT_TRUE(home.WriteWindowedConfig(1280, 720));
  std::vector<std::string> env = home.Environment();
  env.push_back("ZUN_TEST_EXEC=bind TestEcho Keyboard0.K");
  const pid_t pid = child::Spawn(ZUN_BINARY, env);
  ASSERT_GT(pid, 0);
  x11::FoundWindow window;
  std::string error;
  if (!x11::WaitForWindow("Torvek Kalen", 30000, window, error)) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    FAIL() << error;
  }

  // Focus the window, then type "k" through the X server's test extension until the action has
  // seen the press and the release (the first presses may come before the window has the focus).
  const std::string id = std::to_string(window.id);
  bool reached = false;
  for (int attempt = 0; attempt < 20 && !reached; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    ASSERT_EQ(std::system(("xdotool windowfocus --sync " + id + " key --delay 100 k").c_str()), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    const std::vector<std::string> log = home.ReadLog("zun");
    reached = Contains(log, "TestEcho 1") && Contains(log, "TestEcho -1");
  }

  ASSERT_TRUE(x11::RequestClose(window, error)) << error;
  int status = 0;
  ASSERT_TRUE(child::WaitForExit(pid, std::chrono::seconds(30), status));
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(reached) << "the key never reached the action";
}

}  // namespace
