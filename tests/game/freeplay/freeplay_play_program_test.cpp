// The program itself, headless with one tick a frame, plays scripts of play/ through
// ZUN_PLAY_SCRIPT and passes with exit code 0: freeplay starts on the freeplay tests' base map,
// is saved and loaded again; the speed buttons show a loaded game's speed after its loading
// page; the destruction markers heal the markers' test map while the camera looks away.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/app/temp_home.h"
#include "tests/support/child_process.h"

namespace {

// How a play runs: the frame step, the frame limit and how long the test waits for it.
struct FreeplayPlayRun {
  const char* frameStep = "0.05";
  const char* maxFrames = "4000";
  std::chrono::milliseconds deadline = child::kDeadline;
};

// Plays play/NAME.play headless on the default map; the play's own lines ("PLAY ...") and the
// log's refusals, and whether it exited with 0.
bool RunFreeplayPlay(const std::string& name, std::vector<std::string>& play, const FreeplayPlayRun& run = {}) {
  apptest::TempHome home;
  EXPECT_TRUE(home.IsValid());
  std::vector<std::string> env = home.Environment();
  env.push_back("ZUN_HEADLESS=1");
  env.push_back(std::string("ZUN_FRAME_STEP=") + run.frameStep);
  env.push_back(std::string("ZUN_MAX_FRAMES=") + run.maxFrames);
  env.push_back(std::string("ZUN_PLAY_SCRIPT=") + ZUN_PLAY_DIR + "/" + name + ".play");
  child::Process program(child::GameProgram(ZUN_BINARY), env, {"-game", "default"});
  EXPECT_TRUE(program.IsStarted());
  int status = 0;
  if (!program.WaitForExit(run.deadline, status)) {
    ADD_FAILURE() << name << " did not end in time";
    return false;
  }
  EXPECT_TRUE(WIFEXITED(status));
  for (const std::string& line : home.ReadLog("zun"))
    if (line.rfind("PLAY ", 0) == 0 || line.rfind("?", 0) == 0) play.push_back(line);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(FreeplayPlayProgram, FreeplayOnTheBaseMapSavesLoadsAndPasses) {
  std::vector<std::string> play;
  EXPECT_TRUE(RunFreeplayPlay("fp_base", play)) << ::testing::PrintToString(play);
  ASSERT_FALSE(play.empty());
  EXPECT_EQ(play.back(), "PLAY PASSED");
}

// The loading page pauses the game while a savegame is restored, and the restore refreshes the
// speed display during that pause: after the page's begin the navigator shows double speed
// again, not the pause.
TEST(FreeplayPlayProgram, TheSpeedButtonsShowTheLoadedGamesSpeedAfterItsLoadingPage) {
  std::vector<std::string> play;
  EXPECT_TRUE(RunFreeplayPlay("fp_speed_saveload", play)) << ::testing::PrintToString(play);
  ASSERT_FALSE(play.empty());
  EXPECT_EQ(play.back(), "PLAY PASSED");
}

// About 27 minutes of game time: the dead civilian goes only after its three restarts (about a
// minute in the sanitizer build).
TEST(FreeplayPlayProgram, DestructionMarkersHealTheMapWhileNobodyLooks) {
  std::vector<std::string> play;
  EXPECT_TRUE(RunFreeplayPlay("fp_markers", play, {"0.1", "40000", 4 * child::kDeadline}))
      << ::testing::PrintToString(play);
  ASSERT_FALSE(play.empty());
  EXPECT_EQ(play.back(), "PLAY PASSED");
}

}  // namespace
