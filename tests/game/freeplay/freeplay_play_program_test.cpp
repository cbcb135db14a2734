// The program itself, headless with one tick a frame, plays through ZUN_PLAY_SCRIPT and passes
// with exit code 0: fp_base.play (freeplay starts on the freeplay tests' base map, is saved and
// loaded again) and fp_markers.play (the destruction markers heal the markers' test map while
// the camera looks away).
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/app/temp_home.h"
#include "tests/support/child_process.h"

namespace {

// Plays the script headless with the frame step and the frame limit; the play's lines of the log
// and the exit code are checked by the caller's expectations.
void FppPlays(const char* script, const char* frameStep, const char* maxFrames,
              std::chrono::milliseconds deadline = child::kDeadline) {
  apptest::TempHome home;
  ASSERT_TRUE(home.IsValid());
  std::vector<std::string> env = home.Environment();
  env.push_back("ZUN_HEADLESS=1");
  env.push_back(std::string("ZUN_FRAME_STEP=") + frameStep);
  env.push_back(std::string("ZUN_MAX_FRAMES=") + maxFrames);
  env.push_back(std::string("ZUN_PLAY_SCRIPT=") + ZUN_PLAY_DIR + "/" + script);
  child::Process program(child::GameProgram(ZUN_BINARY), env, {"-game", "default"});
  ASSERT_TRUE(program.IsStarted());
  int status = 0;
  ASSERT_TRUE(program.WaitForExit(deadline, status));
  ASSERT_TRUE(WIFEXITED(status));
  std::vector<std::string> play;
  for (const std::string& line : home.ReadLog("zun"))
    if (line.rfind("PLAY ", 0) == 0 || line.rfind("?", 0) == 0) play.push_back(line);
  EXPECT_EQ(WEXITSTATUS(status), 0) << ::testing::PrintToString(play);
  ASSERT_FALSE(play.empty());
  EXPECT_EQ(play.back(), "PLAY PASSED");
}

TEST(FreeplayPlayProgram, FreeplayOnTheBaseMapSavesLoadsAndPasses) { FppPlays("fp_base.play", "0.05", "4000"); }

// About 27 minutes of game time: the dead civilian goes only after its three restarts (about a
// minute in the sanitizer build).
TEST(FreeplayPlayProgram, DestructionMarkersHealTheMapWhileNobodyLooks) {
  FppPlays("fp_markers.play", "0.1", "40000", 4 * child::kDeadline);
}

}  // namespace
