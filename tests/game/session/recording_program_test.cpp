// The program itself, headless, on the default map with a fixed frame step: the first run marks
// the firefighters and records them until it ends, the second plays the recording back to its
// end; both files lie in the save folder and the playback runs as many steps as were recorded.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/app/temp_home.h"
#include "tests/support/child_process.h"

namespace {

// Runs the program on the default map with the console lines after the map load; the log's
// lines.
std::vector<std::string> RunDefaultMap(apptest::TempHome& home, const std::string& lines, int frames) {
  std::vector<std::string> env = home.Environment();
  env.push_back("ZUN_HEADLESS=1");
  env.push_back("ZUN_FRAME_STEP=0.05");
  env.push_back("ZUN_MAX_FRAMES=" + std::to_string(frames));
  env.push_back("ZUN_TEST_EXEC_MAP=" + lines);
  child::Process program(ZUN_BINARY, env, {"-game", "default"});
  EXPECT_TRUE(program.IsStarted());
  int status = 0;
  EXPECT_TRUE(program.WaitForExit(child::kDeadline, status));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  return home.ReadLog("zun");
}

// The number in the first line starting with `prefix` and ending with " steps", or -1.
int StepsIn(const std::vector<std::string>& log, const std::string& prefix) {
  for (const std::string& line : log) {
    const size_t at = line.find(prefix);
    if (at == std::string::npos) continue;
    int steps = -1;
    if (std::sscanf(line.c_str() + at + prefix.size(), "%d steps", &steps) == 1) return steps;
  }
  return -1;
}

TEST(RecordingProgram, RecordsTheDefaultMapsUnitsAndPlaysThemBack) {
  apptest::TempHome home;
  ASSERT_TRUE(home.IsValid());
  // The recording ends with the program (the session closes it).
  const std::vector<std::string> recorded = RunDefaultMap(home, "zq_recordobj firefighter $ zq_beginrecord patrol", 110);
  EXPECT_TRUE(std::filesystem::exists(home.SaveFolder() / "patrol.rec"));
  EXPECT_TRUE(std::filesystem::exists(home.SaveFolder() / "patrol.reca"));
  const int steps = StepsIn(recorded, "Recording 'save:patrol.rec' ended after ");
  EXPECT_GE(steps, 100);
  for (const std::string& line : recorded) EXPECT_NE(line.rfind("?Recording", 0), 0u) << line;

  const std::vector<std::string> played = RunDefaultMap(home, "zq_play patrol", steps + 20);
  EXPECT_EQ(StepsIn(played, "Recording played back: "), steps);
  for (const std::string& line : played) {
    EXPECT_NE(line.rfind("?Recording", 0), 0u) << line;
    EXPECT_NE(line.rfind("?Recorded action", 0), 0u) << line;
  }
}

}  // namespace
