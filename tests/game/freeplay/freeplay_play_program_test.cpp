// The program itself, headless with one tick a frame, plays fp_base.play through
// ZUN_PLAY_SCRIPT: freeplay starts on the freeplay tests' base map, is saved and loaded again,
// and the play passes with exit code 0.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/temp_home.h"
#include "tests/support/child_process.h"

namespace {

TEST(FreeplayPlayProgram, FreeplayOnTheBaseMapSavesLoadsAndPasses) {
  apptest::TempHome home;
  ASSERT_TRUE(home.IsValid());
  std::vector<std::string> env = home.Environment();
  env.push_back("ZUN_HEADLESS=1");
  env.push_back("ZUN_FRAME_STEP=0.05");
  env.push_back("ZUN_MAX_FRAMES=4000");
  env.push_back(std::string("ZUN_PLAY_SCRIPT=") + ZUN_PLAY_DIR + "/fp_base.play");
  child::Process program(child::GameProgram(ZUN_BINARY), env, {"-game", "default"});
  ASSERT_TRUE(program.IsStarted());
  int status = 0;
  ASSERT_TRUE(program.WaitForExit(child::kDeadline, status));
  ASSERT_TRUE(WIFEXITED(status));
  std::vector<std::string> play;
  for (const std::string& line : home.ReadLog("zun"))
    if (line.rfind("PLAY ", 0) == 0 || line.rfind("?", 0) == 0) play.push_back(line);
  EXPECT_EQ(WEXITSTATUS(status), 0) << ::testing::PrintToString(play);
  ASSERT_FALSE(play.empty());
  EXPECT_EQ(play.back(), "PLAY PASSED");
}

}  // namespace
