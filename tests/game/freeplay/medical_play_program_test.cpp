// The program itself, headless with one tick a frame, plays the medical scripts of
// tests/freeplay/play/ through ZUN_PLAY_SCRIPT, each a case of its own so that they run side by
// side: med_kinds.play starts every medical kind in turn in a new game on the demo map at an
// injured, tagged victim that keeps its event running over a save and load; med_dies.play leaves
// a victim of each group of kinds alone in one game, and after each countdown its event fails
// and its body goes; med_rescue.play plays a whole rescue of a heart attack by units (the rescue
// helicopter's doctor treats, the ambulance's paramedics lift and load, the ambulance goes home),
// which solves the event and raises the score by its points.
#include <gtest/gtest.h>

#include <ostream>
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

struct MedicalPlayCase {
  const char* script;
  int starts;    // "started" lines the transcript holds
  int failures;  // "failed" lines the transcript holds
  int solves;    // "solved" lines the transcript holds
};

void PrintTo(const MedicalPlayCase& value, std::ostream* out) { *out << value.script; }

class MedicalPlay : public ::testing::TestWithParam<MedicalPlayCase> {};

TEST_P(MedicalPlay, TheScriptPasses) {
  const MedicalPlayCase& param = GetParam();
  const MedPlayRun run = MedPlay(std::string(param.script) + ".play");
  EXPECT_EQ(run.code, 0) << ::testing::PrintToString(run.play) << ::testing::PrintToString(run.errors);
  ASSERT_FALSE(run.play.empty());
  EXPECT_EQ(run.play.back(), "PLAY PASSED");
  // The transcript names each start and each failure.
  int started = 0, failed = 0, solved = 0;
  for (const std::string& line : run.play) {
    if (line.find("] started EF") != std::string::npos) ++started;
    if (line.find("] failed EF") != std::string::npos) ++failed;
    if (line.find("] solved EF") != std::string::npos) ++solved;
  }
  EXPECT_EQ(started, param.starts) << ::testing::PrintToString(run.play);
  EXPECT_EQ(failed, param.failures) << ::testing::PrintToString(run.play);
  EXPECT_EQ(solved, param.solves) << ::testing::PrintToString(run.play);
}

INSTANTIATE_TEST_SUITE_P(Kinds, MedicalPlay,
                         ::testing::Values(MedicalPlayCase{"med_kinds", 14, 0, 0}, MedicalPlayCase{"med_dies", 3, 3, 0},
                                           MedicalPlayCase{"med_rescue", 1, 0, 1}),
                         [](const ::testing::TestParamInfo<MedicalPlayCase>& param) {
                           return std::string(param.param.script).substr(4);
                         });

}  // namespace
