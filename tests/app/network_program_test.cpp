// The program starts and ends the network layer: run headless for three frames, its log shows both
// announcements, and the host variable holds the machine's name.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/app/temp_home.h"
#include "tests/support/child_process.h"

namespace {

TEST(NetworkProgram, StartsAndEndsTheNetworkAndNamesTheHost) {
  apptest::TempHome home;
  ASSERT_TRUE(home.IsValid());
  std::vector<std::string> env = home.Environment();
  // The variable's listing is printed once the map named at start is loaded, well after the
  // network has started.
  env.insert(env.end(), {"ZUN_HEADLESS=1", "ZUN_MAX_FRAMES=3", "ZUN_TEST_EXEC_MAP=set net_localhostname"});
  child::Process program(ZUN_BINARY, env, {"-game", "default"});
  ASSERT_TRUE(program.IsStarted());
  int status = 0;
  ASSERT_TRUE(program.WaitForExit(child::kDeadline, status));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  char host[257] = {};
  ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
  const std::string listing = std::string("[s][r--] net_localhostname = \"") + host + "\"";
  int started = 0;
  int ended = 0;
  int named = 0;
  for (const std::string& line : home.ReadLog("zun")) {
    started += line == "Init Network...";
    ended += line == "Destroy Network...";
    named += line == listing;
    EXPECT_NE(line, "?Net::DeviceManager: no suitable network device found");
  }
  EXPECT_EQ(started, 1);
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(named, 1) << listing;
}

}  // namespace
