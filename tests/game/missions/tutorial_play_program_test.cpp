// The program itself, headless with one tick a frame, plays the tutorial as the player does
// ("mission 20" starts it through the campaign on its map): the camera lessons to the fire
// cut-scene, on to selecting the fire engine at the end of its path, and Cancel in the notice,
// which leaves for the default map.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include "tests/app/temp_home.h"
#include "tests/support/child_process.h"

namespace {

struct TutorialPlayRun {
  int code = -1;
  std::vector<std::string> lines;
  std::vector<std::string> log;
};

// A play of some thousand frames under the sanitizers on a busy machine.
constexpr std::chrono::seconds kTutorialPlayDeadline = 3 * child::kDeadline;

TutorialPlayRun RunTutorialPlay(const std::string& script) {
  apptest::TempHome home;
  EXPECT_TRUE(home.IsValid());
  std::vector<std::string> env = home.Environment();
  env.push_back("ZUN_HEADLESS=1");
  env.push_back("ZUN_FRAME_STEP=0.05");
  env.push_back("ZUN_MAX_FRAMES=6000");
  env.push_back("ZUN_PLAY_SCRIPT=" + script);
  TutorialPlayRun run;
  child::Process program(child::GameProgram(ZUN_BINARY), env, {"-game", "default"});
  EXPECT_TRUE(program.IsStarted());
  int status = 0;
  EXPECT_TRUE(program.WaitForExit(kTutorialPlayDeadline, status));
  if (WIFEXITED(status)) run.code = WEXITSTATUS(status);
  static const std::regex transcriptLine(R"(^\[\d\d:\d\d\.\d\] .*|^PLAY .*|^\?Play .*)");
  run.log = home.ReadLog("zun");
  for (const std::string& line : run.log)
    if (std::regex_match(line, transcriptLine)) run.lines.push_back(line);
  return run;
}

bool TutorialHas(const std::vector<std::string>& lines, const std::string& text) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

TEST(TutorialPlayProgram, TheCameraLessonsLeadToTheFireCutscene) {
  const TutorialPlayRun run = RunTutorialPlay(std::string(ZUN_PLAY_DIR) + "/tutorial_camera.play");
  EXPECT_EQ(run.code, 0);
  EXPECT_TRUE(TutorialHas(run.lines, "PLAY PASSED"));
  for (const char* line : {"message SUPERV_TUTORIAL_01", "message SUPERV_TUTORIAL_02", "objective TUT_OBJECTIVE_02 solved",
                           "objective TUT_OBJECTIVE_03 solved", "objective TUT_OBJECTIVE_04 solved",
                           "objective TUT_OBJECTIVE_04 removed", "hint SUPERV_TUTORIAL_08"})
    EXPECT_TRUE(TutorialHas(run.lines, line)) << line;
  EXPECT_TRUE(TutorialHas(run.log, "Starting campaign mission 20"));
  EXPECT_TRUE(TutorialHas(run.log, "Maps/Missions/tutorial.zqm"));
}

TEST(TutorialPlayProgram, CancelInTheNoticeLeavesForTheDefaultMap) {
  const TutorialPlayRun run = RunTutorialPlay(std::string(ZUN_PLAY_DIR) + "/tutorial_leave.play");
  EXPECT_EQ(run.code, 0);
  EXPECT_TRUE(TutorialHas(run.lines, "PLAY PASSED"));
  // After the tutorial's map the default map is loaded again.
  const auto tutorial = std::find_if(run.log.begin(), run.log.end(), [](const std::string& line) {
    return line.find("Maps/Missions/tutorial.zqm") != std::string::npos;
  });
  ASSERT_NE(tutorial, run.log.end());
  EXPECT_TRUE(std::any_of(tutorial, run.log.end(), [](const std::string& line) {
    return line.find("Loading Map") != std::string::npos && line.find("default/default.zqm") != std::string::npos;
  }));
}

// The first lesson that waits for the player: the fire engine arriving at the end of its path
// becomes selectable and selecting it solves its objective.
TEST(TutorialPlayProgram, SelectingTheArrivedFireEngineSolvesItsObjective) {
  const TutorialPlayRun run = RunTutorialPlay(std::string(ZUN_PLAY_DIR) + "/tutorial_fire_engine.play");
  EXPECT_EQ(run.code, 0);
  EXPECT_TRUE(TutorialHas(run.lines, "PLAY PASSED"));
  for (const char* line : {"hint SUPERV_TUTORIAL_09", "objective TUT_OBJECTIVE_05"})
    EXPECT_TRUE(TutorialHas(run.lines, line)) << line;
}

}  // namespace
