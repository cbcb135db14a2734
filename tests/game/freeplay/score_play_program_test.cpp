// The program itself, headless, ends a challenge on the demo map through the quit dialog
// (tests/freeplay/play/challenge_end.play) and publishes its result from the name entry: the
// record written to the log decodes, its check value matches, it is a single-player record of
// board 16 with the finished screen's points and play time, and nothing was sent, since no
// ranking server is configured.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baselib/blstring.h"
#include "game/freeplay/score_record.h"
#include "tests/app/temp_home.h"
#include "tests/support/child_process.h"

namespace {

struct ScorePlayRun {
  bool passed = false;
  std::vector<std::string> log;
};

ScorePlayRun RunScorePlay(const std::string& name) {
  ScorePlayRun run;
  apptest::TempHome home;
  EXPECT_TRUE(home.IsValid());
  std::vector<std::string> env = home.Environment();
  env.push_back("ZUN_HEADLESS=1");
  env.push_back("ZUN_FRAME_STEP=0.05");
  env.push_back("ZUN_MAX_FRAMES=4000");
  env.push_back(std::string("ZUN_PLAY_SCRIPT=") + ZUN_FREEPLAY_PLAY_DIR + "/" + name + ".play");
  child::Process program(child::GameProgram(ZUN_BINARY), env, {"-game", "default"});
  EXPECT_TRUE(program.IsStarted());
  int status = 0;
  if (!program.WaitForExit(2 * child::kDeadline, status)) {
    ADD_FAILURE() << name << " did not end in time";
    return run;
  }
  run.log = home.ReadLog("zun");
  run.passed = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

// The text after `prefix` on the first line holding it; empty without one.
std::string After(const std::vector<std::string>& log, const std::string& prefix) {
  for (const std::string& line : log) {
    const size_t at = line.find(prefix);
    if (at != std::string::npos) return line.substr(at + prefix.size());
  }
  return std::string();
}

bool Holds(const std::vector<std::string>& log, const std::string& text) {
  for (const std::string& line : log)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

std::vector<std::string> Fields(const std::string& record, size_t count) {
  std::vector<std::string> fields;
  size_t at = 0;
  while (fields.size() + 1 < count) {
    const size_t comma = record.find(',', at);
    if (comma == std::string::npos) break;
    fields.push_back(record.substr(at, comma - at));
    at = comma + 1;
  }
  fields.push_back(record.substr(at));
  return fields;
}

TEST(ScorePlayProgram, AChallengeEndedThroughTheQuitDialogPublishesItsRecordWithoutAServer) {
  const ScorePlayRun run = RunScorePlay("challenge_end");
  EXPECT_TRUE(run.passed) << ::testing::PrintToString(run.log);
  ASSERT_TRUE(Holds(run.log, "PLAY PASSED"));
  // "Freeplay finished screen: play time 00:12:34, 130 points"
  const std::string finished = After(run.log, "Freeplay finished screen: play time ");
  ASSERT_GE(finished.size(), 9u) << ::testing::PrintToString(run.log);
  const int seconds = std::stoi(finished.substr(0, 2)) * 3600 + std::stoi(finished.substr(3, 2)) * 60 +
                      std::stoi(finished.substr(6, 2));
  const std::string points = finished.substr(10, finished.find(' ', 10) - 10);
  EXPECT_GT(seconds, 0) << finished;

  const std::string published = After(run.log, "Highscores: score record ");
  ASSERT_FALSE(published.empty()) << ::testing::PrintToString(run.log);
  for (const char c : published) ASSERT_TRUE(c >= 'a' && c <= 'z') << published;
  BLString check;
  BLString record;
  ASSERT_TRUE(DecodeScoreRecord(BLString(published.c_str()), check, record)) << published;
  EXPECT_STREQ(check.GetText(), ComputeScoreCheckValue(record).GetText());
  const std::vector<std::string> fields = Fields(record.GetText(), 11);
  ASSERT_EQ(fields.size(), 11u) << record.GetText();
  EXPECT_EQ(fields[0], "1");
  EXPECT_EQ(fields[1], "16") << "the demo map's board";
  EXPECT_EQ(fields[2], points) << record.GetText();
  EXPECT_EQ(fields[3], std::to_string(seconds)) << record.GetText();
  EXPECT_EQ(fields[6], "1");
  EXPECT_EQ(fields[10], "Tester");

  EXPECT_TRUE(Holds(run.log, "Highscores: no ranking server configured, nothing sent"));
  EXPECT_FALSE(Holds(run.log, "Highscores: sending request"));
}

}  // namespace
