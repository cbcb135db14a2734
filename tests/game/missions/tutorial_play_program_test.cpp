// The program itself, headless with one tick a frame, plays the tutorial as the player does
// ("mission 20" starts it through the campaign on its map): the camera lessons to the fire
// cut-scene, on to selecting the fire engine at the end of its path, every lesson to the win and
// the first campaign mission after it, and Cancel in the notice, which leaves for the default map.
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

TutorialPlayRun RunTutorialPlay(const std::string& script, int frames = 6000) {
  apptest::TempHome home;
  EXPECT_TRUE(home.IsValid());
  std::vector<std::string> env = home.Environment();
  env.push_back("ZUN_HEADLESS=1");
  env.push_back("ZUN_FRAME_STEP=0.05");
  env.push_back("ZUN_MAX_FRAMES=" + std::to_string(frames));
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

// The index of the first transcript line that ends in the text, from `from`; the lines' count
// when none does.
size_t LineEndingIn(const std::vector<std::string>& lines, const std::string& text, size_t from = 0) {
  for (size_t i = from; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.size() >= text.size() && line.compare(line.size() - text.size(), text.size(), text) == 0) return i;
  }
  return lines.size();
}

// The background runs by itself while the player only watches: a rescue helicopter's crew
// walks over, vanishes aboard and walks again once the helicopter is back from its destination;
// the special-unit helicopter flies its crew out, sets it down hidden at home and brings the next
// walk; nobody is hurt (tutorial_background.play, some eight minutes of play).
TEST(TutorialPlayProgram, TheBackgroundHelicoptersFinishTheirCyclesAndNobodyIsHurt) {
  const TutorialPlayRun run = RunTutorialPlay(std::string(ZUN_PLAY_DIR) + "/tutorial_background.play", 16000);
  EXPECT_EQ(run.code, 0);
  EXPECT_TRUE(TutorialHas(run.lines, "PLAY PASSED")) << ::testing::PrintToString(run.lines);
}

// Every lesson played by selections and commands: the tutorial adds its objectives one after the
// other and solves each after it was added (the first hose's objective is taken off the list with
// the second hose, before the burning house's timer would solve it); the closing cut-scene runs,
// and the won tutorial, its input locked, goes on to campaign mission 1 without a result screen.
TEST(TutorialPlayProgram, EveryLessonPlayedWinsAndTheFirstCampaignMissionFollows) {
  const TutorialPlayRun run = RunTutorialPlay(std::string(ZUN_PLAY_DIR) + "/tutorial_win.play", 9000);
  EXPECT_EQ(run.code, 0);
  EXPECT_TRUE(TutorialHas(run.lines, "PLAY PASSED"));
  size_t previous = 0;
  for (int n = 1; n <= 24; ++n) {
    const std::string id = std::string("objective TUT_OBJECTIVE_") + (n < 10 ? "0" : "") + std::to_string(n);
    const size_t added = LineEndingIn(run.lines, id);
    ASSERT_LT(added, run.lines.size()) << id << " was never added";
    EXPECT_GE(added, previous) << id << " was added before the objective before it";
    previous = added;
    if (n == 9) {
      EXPECT_LT(LineEndingIn(run.lines, id + " removed", added), run.lines.size()) << id;
    } else {
      EXPECT_LT(LineEndingIn(run.lines, id + " solved", added), run.lines.size()) << id << " was never solved";
    }
  }
  for (const char* line : {"hint SUPERV_TUTORIAL_25", "hint SUPERV_TUTORIAL_28", "message SUPERV_TUTORIAL_29"})
    EXPECT_LT(LineEndingIn(run.lines, line), run.lines.size()) << line;
  const size_t closing = LineEndingIn(run.lines, "message SUPERV_TUTORIAL_29");
  EXPECT_LT(LineEndingIn(run.lines, "mission 1", closing), run.lines.size());
  // No result screen: the session goes straight on to the first mission's map.
  EXPECT_FALSE(TutorialHas(run.log, "Mission won"));
  const auto tutorial = std::find_if(run.log.begin(), run.log.end(), [](const std::string& line) {
    return line.find("Maps/Missions/tutorial.zqm") != std::string::npos;
  });
  ASSERT_NE(tutorial, run.log.end());
  EXPECT_TRUE(std::any_of(tutorial, run.log.end(), [](const std::string& line) {
    return line.find("Loading Map") != std::string::npos && line.find("Maps/Missions/mission01.zqm") != std::string::npos;
  }));
}

}  // namespace
