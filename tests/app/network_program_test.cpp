// The program starts and ends the network layer: run headless for three frames, its log shows both
// announcements, and the host variable holds the machine's name (copied, once the map named at
// start is loaded, into a saved variable, which the configuration written at the end shows).
// With its default settings the program asks no web service.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/app/temp_home.h"
#include "tests/support/child_process.h"

namespace {

// The configuration written at the end, with its zero bytes dropped (it is UTF-16; the entries
// read here are ASCII).
std::string ReadConfig(const apptest::TempHome& home) {
  std::ifstream file(home.SaveFolder() / "zun.cfg", std::ios::binary);
  std::string config;
  for (auto c = std::istreambuf_iterator<char>(file); c != std::istreambuf_iterator<char>(); ++c)
    if (*c != '\0') config += *c;
  return config;
}

TEST(NetworkProgram, StartsAndEndsTheNetworkAndNamesTheHost) {
  apptest::TempHome home;
  ASSERT_TRUE(home.IsValid());
  std::vector<std::string> env = home.Environment();
  env.insert(env.end(),
             {"ZUN_HEADLESS=1", "ZUN_MAX_FRAMES=3", "ZUN_TEST_EXEC_MAP=set zq_playername $net_localhostname"});
  ASSERT_EQ(child::RunToExit(ZUN_BINARY, env, {"-game", "default"}), 0);

  char host[257] = {};
  ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
  int started = 0;
  int ended = 0;
  for (const std::string& line : home.ReadLog("zun")) {
    started += line == "Init Network...";
    ended += line == "Destroy Network...";
    EXPECT_NE(line, "?Net::DeviceManager: no suitable network device found");
  }
  EXPECT_EQ(started, 1);
  EXPECT_EQ(ended, 1);

  const std::string config = ReadConfig(home);
  const std::string entry = std::string("<var name=\"zq_playername\" value=\"") + host + "\" />";
  EXPECT_NE(config.find(entry), std::string::npos) << entry;
}

TEST(NetworkProgram, DefaultSettingsAskNoWebService) {
  apptest::TempHome home;
  ASSERT_TRUE(home.IsValid());
  std::vector<std::string> env = home.Environment();
  env.insert(env.end(), {"ZUN_HEADLESS=1", "ZUN_MAX_FRAMES=30"});
  ASSERT_EQ(child::RunToExit(ZUN_BINARY, env, {}), 0);

  const std::vector<std::string> log = home.ReadLog("zun");
  ASSERT_FALSE(log.empty());
  for (const std::string& line : log) EXPECT_EQ(line.find("GDurOzoLayer"), std::string::npos) << line;
  // The version service addresses are a saved setting, empty unless the player sets them.
  EXPECT_NE(ReadConfig(home).find("<var name=\"zq_versionservices\" value=\"\" />"), std::string::npos);
}

}  // namespace
