// The program itself, headless with a fixed frame step: the console command "mission sandbox"
// started on the default map makes mission 0 through the factory, loads the sandbox map and
// plays it; the mission's counters show the map's persons and its fire engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/app/temp_home.h"
#include "tests/support/child_process.h"

namespace {

bool SandboxLogHas(const std::vector<std::string>& log, const std::string& text) {
  return std::any_of(log.begin(), log.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

TEST(SandboxProgram, TheMissionCommandStartsTheSandboxOnItsMap) {
  apptest::TempHome home;
  ASSERT_TRUE(home.IsValid());
  std::vector<std::string> env = home.Environment();
  env.push_back("ZUN_HEADLESS=1");
  env.push_back("ZUN_FRAME_STEP=0.05");
  env.push_back("ZUN_MAX_FRAMES=60");
  env.push_back("ZUN_TEST_EXEC_MAP=mission sandbox $ printcounters");
  child::Process program(child::GameProgram(ZUN_BINARY), env, {"-game", "default"});
  ASSERT_TRUE(program.IsStarted());
  int status = 0;
  // Two maps load under the sanitizers: on a machine busy with other builds that can take the
  // usual deadline and more.
  ASSERT_TRUE(program.WaitForExit(2 * child::kDeadline, status));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::vector<std::string> log = home.ReadLog("zun");
  EXPECT_TRUE(SandboxLogHas(log, "Loading Map 'mod:/Maps/sandbox.zqm'"));
  // "p1", "p2" and the two firefighters; the fire engine.
  EXPECT_TRUE(SandboxLogHas(log, "Persons: 4"));
  EXPECT_TRUE(SandboxLogHas(log, "Squad Vehicles: 1"));
  EXPECT_FALSE(SandboxLogHas(log, "Map not found or is corrupted"));
  EXPECT_FALSE(SandboxLogHas(log, "?Game is not running"));
}

}  // namespace
