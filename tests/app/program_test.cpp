// Runs the program itself without a display.
#include <gtest/gtest.h>

#include "tests/app/child_process.h"

namespace {

TEST(Program, HeadlessRunStopsAfterTheFrameLimit) {
  const pid_t pid = child::Spawn(ZUN_BINARY, {"ZUN_HEADLESS=1", "ZUN_MAX_FRAMES=30"});
  ASSERT_GT(pid, 0);
  int status = 0;
  ASSERT_TRUE(child::WaitForExit(pid, std::chrono::seconds(60), status));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(Program, QuitSignalsStopItCleanly) {
  for (int signal : {SIGTERM, SIGINT}) {
    const pid_t pid = child::Spawn(ZUN_BINARY, {"ZUN_HEADLESS=1"});
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(child::WaitUntilCatching(pid, signal, std::chrono::seconds(30)));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // let it run some frames
    ASSERT_EQ(kill(pid, signal), 0);
    int status = 0;
    ASSERT_TRUE(child::WaitForExit(pid, std::chrono::seconds(30), status)) << signal;
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
}

}  // namespace
