// The program itself, headless with one tick a frame, plays the medical scripts of
// tests/freeplay/play/ (med_*.play) through ZUN_PLAY_SCRIPT, each a case of its own so that they
// run side by side: every medical kind starts at once on the demo map at an injured, tagged
// victim that keeps its event running over a save and load; a victim of each group of kinds
// left alone dies, and after the countdown the event fails and the body goes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/temp_home.h"
#include "tests/support/child_process.h"

namespace {

struct MedPlayRun {
  int code = -1;
  std::vector<std::string> play;
  std::vector<std::string> errors;
};

// The program's play of the script: its exit code, the player's lines and the console's errors.
MedPlayRun MedPlay(const std::string& script) {
  apptest::TempHome home;
  EXPECT_TRUE(home.IsValid());
  std::vector<std::string> env = home.Environment();
  env.push_back("ZUN_HEADLESS=1");
  env.push_back("ZUN_FRAME_STEP=0.05");
  // The dying scripts play up to 25 game minutes.
  env.push_back("ZUN_MAX_FRAMES=40000");
  env.push_back(std::string("ZUN_PLAY_SCRIPT=") + ZUN_FREEPLAY_PLAY_DIR + "/" + script);
  child::Process program(ZUN_BINARY, env, {"-game", "default"});
  EXPECT_TRUE(program.IsStarted());
  MedPlayRun run;
  int status = 0;
  EXPECT_TRUE(program.WaitForExit(4 * child::kDeadline, status));
  if (WIFEXITED(status)) run.code = WEXITSTATUS(status);
  for (const std::string& line : home.ReadLog("zun")) {
    if (line.rfind("PLAY ", 0) == 0 || line.rfind("[", 0) == 0) run.play.push_back(line);
    if (line.rfind("?", 0) == 0) run.errors.push_back(line);
  }
  return run;
}

class MedicalPlay : public ::testing::TestWithParam<const char*> {};

TEST_P(MedicalPlay, TheScriptPasses) {
  const std::string script = std::string("med_") + GetParam() + ".play";
  const MedPlayRun run = MedPlay(script);
  EXPECT_EQ(run.code, 0) << ::testing::PrintToString(run.play) << ::testing::PrintToString(run.errors);
  ASSERT_FALSE(run.play.empty());
  EXPECT_EQ(run.play.back(), "PLAY PASSED");
  // The transcript names the start; a dying script also the failure.
  bool started = false, failed = false;
  for (const std::string& line : run.play) {
    started = started || line.find("] started EF") != std::string::npos;
    failed = failed || line.find("] failed EF") != std::string::npos;
  }
  EXPECT_TRUE(started) << ::testing::PrintToString(run.play);
  EXPECT_EQ(failed, script.find("_dies") != std::string::npos) << ::testing::PrintToString(run.play);
}

INSTANTIATE_TEST_SUITE_P(Kinds, MedicalPlay,
                         ::testing::Values("heartattack", "fall", "shock", "circulatorycollapse", "foodpoisoning",
                                           "stroke", "cramp", "sunstroke", "heatstroke", "slippedperson",
                                           "undercooling", "frostbite", "pneumonia", "hitbydebris", "stroke_dies",
                                           "heatstroke_dies", "hitbydebris_dies"));

}  // namespace
