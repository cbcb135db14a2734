// The program itself, headless with one tick a frame, plays scripts of play/ through
// ZUN_PLAY_SCRIPT and passes with exit code 0: freeplay starts on the freeplay tests' base map,
// is saved and loaded again; the speed buttons show a loaded game's speed after its loading
// page; the destruction markers heal the markers' test map while the camera looks away; the
// clean-up hooks mark what units and a fire did on their test map, which heals, saved halfway or
// not, to one transcript.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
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

// Plays the script file headless on the default map in the home; the play's own lines ("PLAY
// ...", and the transcript's "[...]" lines with `transcript`) and the log's refusals, and whether
// it exited with 0.
bool RunFreeplayPlayFile(const apptest::TempHome& home, const std::string& script, std::vector<std::string>& play,
                         const FreeplayPlayRun& run = {}, bool transcript = false) {
  EXPECT_TRUE(home.IsValid());
  std::vector<std::string> env = home.Environment();
  env.push_back("ZUN_HEADLESS=1");
  env.push_back(std::string("ZUN_FRAME_STEP=") + run.frameStep);
  env.push_back(std::string("ZUN_MAX_FRAMES=") + run.maxFrames);
  env.push_back(std::string("ZUN_PLAY_SCRIPT=") + script);
  child::Process program(child::GameProgram(ZUN_BINARY), env, {"-game", "default"});
  EXPECT_TRUE(program.IsStarted());
  int status = 0;
  if (!program.WaitForExit(run.deadline, status)) {
    ADD_FAILURE() << script << " did not end in time";
    return false;
  }
  EXPECT_TRUE(WIFEXITED(status));
  for (const std::string& line : home.ReadLog("zun"))
    if (line.rfind("PLAY ", 0) == 0 || line.rfind("?", 0) == 0 || (transcript && line.rfind("[", 0) == 0))
      play.push_back(line);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Plays play/NAME.play headless on the default map; the play's own lines ("PLAY ...") and the
// log's refusals, and whether it exited with 0.
bool RunFreeplayPlay(const std::string& name, std::vector<std::string>& play, const FreeplayPlayRun& run = {}) {
  apptest::TempHome home;
  return RunFreeplayPlayFile(home, std::string(ZUN_PLAY_DIR) + "/" + name + ".play", play, run);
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

// The clean-up hooks heal what the units and a fire did: the felled tree stands again, the car the
// tow truck took away is back where it was parked, the burnt house is whole and the wreck gone.
// Saved and loaded in the middle of the wait, the game plays on to the same transcript.
TEST(FreeplayPlayProgram, TheCleanUpHooksHealWhatUnitsAndFireDidAndASaveKeepsTheirTime) {
  const FreeplayPlayRun run{"0.1", "40000", 4 * child::kDeadline};
  const std::string script = std::string(ZUN_PLAY_DIR) + "/fp_cleanup.play";
  std::vector<std::string> plain;
  {
    apptest::TempHome home;
    EXPECT_TRUE(RunFreeplayPlayFile(home, script, plain, run, true)) << ::testing::PrintToString(plain);
  }
  ASSERT_FALSE(plain.empty());
  EXPECT_EQ(plain.back(), "PLAY PASSED");
  int reports = 0;
  for (const std::string& line : plain) reports += line.find("] freeplay ") != std::string::npos ? 1 : 0;
  EXPECT_EQ(reports, 3) << ::testing::PrintToString(plain);

  apptest::TempHome home;
  std::ifstream file(script);
  std::stringstream text;
  text << file.rdbuf();
  std::string saved = text.str();
  const std::string mark = "# halfway\n";
  const size_t at = saved.find(mark);
  ASSERT_NE(at, std::string::npos);
  saved.replace(at, mark.size(), "save fp_cleanup\nload fp_cleanup\n");
  const std::filesystem::path path = home.Root() / "fp_cleanup_saved.play";
  {
    std::ofstream out(path);
    out << saved;
    ASSERT_TRUE(out.good());
  }
  std::vector<std::string> loaded;
  EXPECT_TRUE(RunFreeplayPlayFile(home, path.string(), loaded, run, true)) << ::testing::PrintToString(loaded);
  // The transcripts, without the log's refusals (a load reports its loading page's pictures).
  const auto transcript = [](const std::vector<std::string>& lines) {
    std::vector<std::string> kept;
    for (const std::string& line : lines)
      if (line.rfind("?", 0) != 0) kept.push_back(line);
    return kept;
  };
  EXPECT_EQ(transcript(loaded), transcript(plain));
}

}  // namespace
