// The program itself, headless on the default map: the multiplayer console commands are
// registered and answer as in a game without a network transport. The server name is kept and
// printed, the status says networking is off, joining the master server without a hosted game
// changes nothing, and a match cannot start outside a host's lobby (the line's last command,
// since a failing command ends the line).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/temp_home.h"
#include "tests/support/child_process.h"

namespace {

bool LogHas(const std::vector<std::string>& log, const std::string& text) {
  for (const std::string& line : log)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

TEST(MultiplayerProgram, TheConsoleCommandsAnswerInTheRunningGame) {
  apptest::TempHome home;
  ASSERT_TRUE(home.IsValid());
  std::vector<std::string> env = home.Environment();
  env.push_back("ZUN_HEADLESS=1");
  env.push_back("ZUN_FRAME_STEP=0.05");
  env.push_back("ZUN_MAX_FRAMES=20");
  env.push_back(
      "ZUN_TEST_EXEC_MAP=server_name Firehouse $ server_name $ netstat $ join_master_server $ startmatch");
  child::Process program(ZUN_BINARY, env, {"-game", "default"});
  ASSERT_TRUE(program.IsStarted());
  int status = 0;
  ASSERT_TRUE(program.WaitForExit(child::kDeadline, status));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::vector<std::string> log = home.ReadLog("zun");
  EXPECT_TRUE(LogHas(log, "server_name=Firehouse"));
  EXPECT_TRUE(LogHas(log, "networking not active"));
  EXPECT_TRUE(LogHas(log, "!server not running"));
  EXPECT_FALSE(LogHas(log, "master server configured")) << "no hosted game: nothing to join";
}

}  // namespace
