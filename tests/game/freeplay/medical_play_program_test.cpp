// The program itself, headless with one tick a frame, plays the medical scripts of
// tests/freeplay/play/ through ZUN_PLAY_SCRIPT, each a case of its own so that they run side by
// side: med_kinds.play starts every medical kind in turn in a new game on the demo map at an
// injured, tagged victim that keeps its event running over a save and load; med_dies.play leaves
// a victim of each group of kinds alone in one game, and after each countdown its event fails
// and its body goes; med_rescue.play plays a whole rescue of a heart attack by units (the rescue
// helicopter's doctor treats, the ambulance's paramedics lift and load, the ambulance goes home),
// which solves the event and raises the score by its points. Every other kind's whole rescue is
// played from one script shape, med_rescue_kind.play.in, written out for the kind: the same units
// ordered to wherever its victim lies solve its event and raise the score by its point.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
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

// The program's play of the script file in the home: its exit code, the player's lines and the
// console's errors.
MedPlayRun MedPlayIn(const apptest::TempHome& home, const std::string& path) {
  EXPECT_TRUE(home.IsValid());
  std::vector<std::string> env = home.Environment();
  env.push_back("ZUN_HEADLESS=1");
  env.push_back("ZUN_FRAME_STEP=0.05");
  // The dying scripts play up to 25 game minutes.
  env.push_back("ZUN_MAX_FRAMES=40000");
  env.push_back("ZUN_PLAY_SCRIPT=" + path);
  child::Process program(child::GameProgram(ZUN_BINARY), env, {"-game", "default"});
  EXPECT_TRUE(program.IsStarted());
  MedPlayRun run;
  int status = 0;
  // The play ends by itself, at the latest at its frame limit: the wait only guards against a hung
  // program, and allows the whole limit at 45 ms a frame (a frame of the sanitizer build takes
  // about 16 ms of a quiet core), within the test's own timeout.
  EXPECT_TRUE(program.WaitForExit(30 * child::kDeadline, status));
  if (WIFEXITED(status)) run.code = WEXITSTATUS(status);
  for (const std::string& line : home.ReadLog("zun")) {
    if (line.rfind("PLAY ", 0) == 0 || line.rfind("[", 0) == 0) run.play.push_back(line);
    if (line.rfind("?", 0) == 0) run.errors.push_back(line);
  }
  return run;
}

// The program's play of a script of the play folder.
MedPlayRun MedPlay(const std::string& script) {
  apptest::TempHome home;
  return MedPlayIn(home, std::string(ZUN_FREEPLAY_PLAY_DIR) + "/" + script);
}

// The lines of the transcript that contain the text.
int MedCountLines(const std::vector<std::string>& lines, const std::string& text) {
  int count = 0;
  for (const std::string& line : lines) {
    if (line.find(text) != std::string::npos) ++count;
  }
  return count;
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

// The whole rescue of a kind, from the one script shape with the kind's type name in place of
// "KIND": the event starts once, is solved once with the kind's point, and never fails.
class MedicalRescue : public ::testing::TestWithParam<const char*> {};

TEST_P(MedicalRescue, UnitsTreatLoadAndDriveTheVictimOffAndSolveTheEvent) {
  const std::string kind = GetParam();
  std::ifstream file(std::string(ZUN_FREEPLAY_PLAY_DIR) + "/med_rescue_kind.play.in");
  std::stringstream shape;
  shape << file.rdbuf();
  std::string script = shape.str();
  ASSERT_NE(script.find("trigger KIND"), std::string::npos) << "the script shape";
  for (size_t at = script.find("KIND"); at != std::string::npos; at = script.find("KIND", at + kind.size()))
    script.replace(at, 4, kind);
  apptest::TempHome home;
  const std::filesystem::path path = home.Root() / "med_rescue.play";
  {
    std::ofstream out(path);
    out << script;
    ASSERT_TRUE(out.good());
  }
  const MedPlayRun run = MedPlayIn(home, path.string());
  EXPECT_EQ(run.code, 0) << ::testing::PrintToString(run.play) << ::testing::PrintToString(run.errors);
  ASSERT_FALSE(run.play.empty());
  EXPECT_EQ(run.play.back(), "PLAY PASSED");
  EXPECT_EQ(MedCountLines(run.play, "] started " + kind + " nr "), 1) << ::testing::PrintToString(run.play);
  EXPECT_EQ(MedCountLines(run.play, "] solved " + kind + " nr 0 points 1"), 1) << ::testing::PrintToString(run.play);
  EXPECT_EQ(MedCountLines(run.play, "] failed EF"), 0) << ::testing::PrintToString(run.play);
}

// The kinds besides the heart attack, whose rescue med_rescue.play plays.
INSTANTIATE_TEST_SUITE_P(Kinds, MedicalRescue,
                         ::testing::Values("EFPEventFall", "EFPEventShock", "EFPEventCirculatoryCollapse",
                                           "EFPEventFoodPoisoning", "EFPEventStroke", "EFPCramp", "EFPSunStroke",
                                           "EFPHeatStroke", "EFPSlippedPerson", "EFPUnderCooling", "EFPFrostbite",
                                           "EFPPneumonia", "EFPHitByDebris"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                           return std::string(param.param);
                         });

}  // namespace
