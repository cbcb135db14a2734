// The program itself, headless with one tick a frame, plays the fire kinds' scripts of
// tests/freeplay/play/ (fire_*.play) on the demo map with the draws off: each kind starts in the
// running game; a small random fire, the Christmas trees (10 December),
// an explosion, a cigarette fire and the forest fire left alone burn down and end failed; on
// Christmas Day the trees cannot start; lightning strikes something and runs, and so does a
// random fire that may take a house; a fire engine's crew with an extinguisher puts an
// explosion's fire out and solves it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/temp_home.h"
#include "tests/support/child_process.h"

namespace {

struct FireFpRun {
  int code = -1;
  std::vector<std::string> play;
};

// The program's play on the default map with the script: its exit code and the player's lines.
FireFpRun FireFpPlay(const std::string& script) {
  apptest::TempHome home;
  EXPECT_TRUE(home.IsValid());
  std::vector<std::string> env = home.Environment();
  env.push_back("ZUN_HEADLESS=1");
  env.push_back("ZUN_FRAME_STEP=0.05");
  env.push_back("ZUN_MAX_FRAMES=12000");
  env.push_back(std::string("ZUN_PLAY_SCRIPT=") + ZUN_FREEPLAY_PLAY_DIR + "/" + script);
  child::Process program(ZUN_BINARY, env, {"-game", "default"});
  EXPECT_TRUE(program.IsStarted());
  FireFpRun run;
  int status = 0;
  EXPECT_TRUE(program.WaitForExit(2 * child::kDeadline, status));
  if (WIFEXITED(status)) run.code = WEXITSTATUS(status);
  for (const std::string& line : home.ReadLog("zun")) {
    if (line.rfind("PLAY ", 0) == 0 || line.rfind("[", 0) == 0) run.play.push_back(line);
  }
  return run;
}

void FireFpExpectPassed(const char* script) {
  const FireFpRun run = FireFpPlay(script);
  EXPECT_EQ(run.code, 0) << ::testing::PrintToString(run.play);
  ASSERT_FALSE(run.play.empty());
  EXPECT_EQ(run.play.back(), "PLAY PASSED") << ::testing::PrintToString(run.play);
}

TEST(FireEventsProgram, ASmallRandomFireLeftAloneBurnsOutAndFails) { FireFpExpectPassed("fire_burnout.play"); }

TEST(FireEventsProgram, ChristmasTreesBurnInDecemberAndFailLeftAlone) {
  FireFpExpectPassed("fire_christmastree.play");
}

TEST(FireEventsProgram, ChristmasTreesStayDarkOnChristmasDay) {
  const FireFpRun run = FireFpPlay("fire_christmastree_date.play");
  ASSERT_FALSE(run.play.empty());
  EXPECT_EQ(run.play.back().rfind("PLAY FAILED", 0), 0u) << run.play.back();
  EXPECT_NE(run.play.back().find("EFPChristmastreeBurn"), std::string::npos) << run.play.back();
}

TEST(FireEventsProgram, AnExplosionBurnsAPreparedSeat) { FireFpExpectPassed("fire_bomb.play"); }

TEST(FireEventsProgram, AFireEngineCrewPutsAnExplosionsFireOutAndSolvesIt) {
  FireFpExpectPassed("fire_bomb_putout.play");
}

TEST(FireEventsProgram, AForestFireBurnsTheWood) { FireFpExpectPassed("fire_forest.play"); }

TEST(FireEventsProgram, ACigaretteSetsAnObjectNearAPasserByAlight) { FireFpExpectPassed("fire_cigarette.play"); }

TEST(FireEventsProgram, LightningStrikesSomethingOnTheMap) { FireFpExpectPassed("fire_flashstrike.play"); }

TEST(FireEventsProgram, ARandomFireStartsOnTheMap) { FireFpExpectPassed("fire_randomfire.play"); }

// Two fire engines' crews put out both Christmas trees (two extinguishers a tree, one tree after
// the other): solved with the kind's points, and the achievement 34 unlocked with its popup.
TEST(FireEventsProgram, TwoCrewsPutOutBothChristmasTreesAndSolveIt) {
  FireFpExpectPassed("fire_christmastree_putout.play");
}

// Lightning sets the sewer's blast seat alight (seed 6: no person struck); a crew with an
// extinguisher puts it out and solves the event with its points.
TEST(FireEventsProgram, AFireEngineCrewPutsOutWhatLightningSetAlight) {
  FireFpExpectPassed("fire_flashstrike_putout.play");
}

}  // namespace
