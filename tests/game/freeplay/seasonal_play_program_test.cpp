// The program itself, headless with one tick a frame, plays the calendar incidents' and the
// tutorial opening's scripts of tests/freeplay/play/ (seasonal_*.play) on the demo map with the
// draws off: on Halloween night the zombie is led away by the police and driven off, solved with
// its point; in the first minute of the New Year the fireworks burn out solved; a training game
// plays its opening flight in cut-scene mode and leaves it when the flight ends; the tutorial's
// first pages are confirmed with the notice's OK, its accident staged and looked at, and the
// order menu's page of its vehicle opened (step 6).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/app/temp_home.h"
#include "tests/support/child_process.h"

namespace {

struct SeasonalRun {
  int code = -1;
  std::vector<std::string> play;
};

// The program's play of a script of the play folder, for at most the frames: its exit code and
// the player's lines. The wait for the exit grows with the frames allowed.
SeasonalRun SeasonalPlay(const std::string& script, int frames = 12000) {
  apptest::TempHome home;
  EXPECT_TRUE(home.IsValid());
  std::vector<std::string> env = home.Environment();
  env.push_back("ZUN_HEADLESS=1");
  env.push_back("ZUN_FRAME_STEP=0.05");
  env.push_back("ZUN_MAX_FRAMES=" + std::to_string(frames));
  env.push_back("ZUN_PLAY_SCRIPT=" + std::string(ZUN_FREEPLAY_PLAY_DIR) + "/" + script);
  child::Process program(child::GameProgram(ZUN_BINARY), env, {"-game", "default"});
  EXPECT_TRUE(program.IsStarted());
  SeasonalRun run;
  int status = 0;
  EXPECT_TRUE(program.WaitForExit(std::min(frames / 1000, 18) * child::kDeadline, status));
  if (WIFEXITED(status)) run.code = WEXITSTATUS(status);
  for (const std::string& line : home.ReadLog("zun")) {
    if (line.rfind("PLAY ", 0) == 0 || line.rfind("[", 0) == 0) run.play.push_back(line);
  }
  return run;
}

void SeasonalExpectPassed(const char* script) {
  const SeasonalRun run = SeasonalPlay(script);
  EXPECT_EQ(run.code, 0) << ::testing::PrintToString(run.play);
  ASSERT_FALSE(run.play.empty());
  EXPECT_EQ(run.play.back(), "PLAY PASSED") << ::testing::PrintToString(run.play);
}

TEST(SeasonalEventsProgram, TheFireworksOfTheNewYearBurnOutSolved) { SeasonalExpectPassed("seasonal_fireworks.play"); }

TEST(SeasonalEventsProgram, TheHalloweenZombieIsLedAwayAndDrivenOff) { SeasonalExpectPassed("seasonal_zombie.play"); }

TEST(SeasonalEventsProgram, ATrainingGamePlaysItsOpeningFlightAndEndsTheCutscene) {
  SeasonalExpectPassed("seasonal_training.play");
}

TEST(SeasonalEventsProgram, TheTutorialsPagesAreConfirmedTheAccidentLookedAtAndTheVehiclePageOpened) {
  SeasonalExpectPassed("seasonal_tutorial.play");
}

}  // namespace
