// The program itself, headless: the console commands of freeplay are registered in the running
// game, a freeplay start through "freeplay" reads the shipped parameter files, the reload reads
// the general file again, and a map name that leaves the map folder is refused with a "?" line.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/app/temp_home.h"
#include "tests/support/child_process.h"

namespace {

TEST(FreeplayParamsProgram, TheCommandsStartFreeplayAndReadTheShippedFiles) {
  apptest::TempHome home;
  ASSERT_TRUE(home.IsValid());
  std::vector<std::string> env = home.Environment();
  env.push_back("ZUN_HEADLESS=1");
  env.push_back("ZUN_MAX_FRAMES=40");
  env.push_back("ZUN_TEST_EXEC_MAP=freeplay Tests/fp_base$ reloadfreeplayparameters$ freeplay ../x");
  child::Process program(child::GameProgram(ZUN_BINARY), env, {"-game", "default"});
  ASSERT_TRUE(program.IsStarted());
  int status = 0;
  ASSERT_TRUE(program.WaitForExit(child::kDeadline * 2, status));
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const std::vector<std::string> log = home.ReadLog("zun");
  const auto lines = [&log](const std::string& line) { return std::count(log.begin(), log.end(), line); };
  const auto containing = [&log](const std::string& text) {
    return std::count_if(log.begin(), log.end(), [&text](const std::string& line) {
      return line.find(text) != std::string::npos;
    });
  };
  // The start reads the general file and says the base test map has no map and mode files; the
  // reload reads the general file once more; the refused name (a failed command ends the line,
  // so it comes last) starts nothing.
  EXPECT_EQ(containing("?freeplay: refusing map name '../x'"), 1);
  EXPECT_EQ(containing("Loading Map 'mod:Maps/Tests/fp_base.zqm'"), 1);
  EXPECT_EQ(lines("Loading parameters for event EFPEventCigarette"), 2);
  EXPECT_EQ(lines("Loading parameters for event EFPChristmastreeBurn"), 2);
  EXPECT_EQ(containing("Missing specs xml: "), 2);
  EXPECT_EQ(containing("Error reading specs xml"), 0);
  EXPECT_EQ(containing("LoadParameters() failed"), 0);
  EXPECT_EQ(containing("Event root not found"), 0);
}

}  // namespace
