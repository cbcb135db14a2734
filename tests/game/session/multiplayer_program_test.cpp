// The program itself, headless on the default map: the multiplayer console commands are
// registered and answer as in a game without a network transport. The server name is kept and
// printed, the status says networking is off, joining the master server without a hosted game
// changes nothing, and a match cannot start outside a host's lobby (the line's last command,
// since a failing command ends the line). Two programs on 127.0.0.1: a host on a port of the
// system's choice and a client that joins it: a client with the player's saved name joins the
// host's lobby, a client without a name is sent away by the host's join check, and a host whose
// match has started turns a client away as busy.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/temp_home.h"
#include "tests/support/child_process.h"
#include "tests/support/wait_for.h"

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

// The text after `prefix` on the first log line holding it; empty when there is none.
std::string LogAfter(const std::vector<std::string>& log, const std::string& prefix) {
  for (const std::string& line : log) {
    const size_t at = line.find(prefix);
    if (at != std::string::npos) return line.substr(at + prefix.size());
  }
  return "";
}

// Waits (with a deadline) until the program's log holds the text.
bool WaitForLog(const apptest::TempHome& home, const std::string& text) {
  return testsupport::WaitFor([&] { return LogHas(home.ReadLog("zun"), text); }, child::kDeadline);
}

std::vector<std::string> HeadlessEnvironment(const apptest::TempHome& home, const std::string& lines) {
  std::vector<std::string> env = home.Environment();
  env.push_back("ZUN_HEADLESS=1");
  env.push_back("ZUN_FRAME_STEP=0.05");
  // Both programs run until the test has seen what it waits for and ends them. (The exec line's
  // commands are parted by "$" without spaces: a space before it would stay in the value.)
  env.push_back("ZUN_MAX_FRAMES=100000000");
  env.push_back("ZUN_TEST_EXEC_MAP=" + lines);
  return env;
}

TEST(MultiplayerProgram, AClientWithThePlayersNameJoinsTheHostsLobby) {
  apptest::TempHome hostHome;
  apptest::TempHome clientHome;
  ASSERT_TRUE(hostHome.IsValid() && clientHome.IsValid());
  child::Process host(ZUN_BINARY,
                      HeadlessEnvironment(hostHome, "mission default/default$ set net_bindip 127.0.0.1$ set "
                                                    "game_server_port 0$ startserver Host"),
                      {"-game", "default"});
  ASSERT_TRUE(host.IsStarted());
  ASSERT_TRUE(WaitForLog(hostHome, "server listening on port "));
  const std::string port = LogAfter(hostHome.ReadLog("zun"), "server listening on port ");
  ASSERT_FALSE(port.empty());
  child::Process client(ZUN_BINARY,
                        HeadlessEnvironment(clientHome, "mission default/default$ set zq_playername Guest$ set "
                                                        "game_server_port " + port + "$ startclient 127.0.0.1"),
                        {"-game", "default"});
  ASSERT_TRUE(client.IsStarted());
  ASSERT_TRUE(WaitForLog(clientHome, "Local player index is now set to 1"));
  // The hello passed the host's join checks under the saved name.
  ASSERT_TRUE(WaitForLog(hostHome, "client[0] joined"));
  EXPECT_FALSE(LogHas(hostHome.ReadLog("zun"), "client[0] refused"));
  EXPECT_FALSE(LogHas(clientHome.ReadLog("zun"), "disconnected because"));
  EXPECT_TRUE(host.IsRunning());
  EXPECT_TRUE(client.IsRunning());
}

TEST(MultiplayerProgram, AHostSendsAwayAClientWithoutANameOrDuringItsMatch) {
  struct Row {
    const char* what;
    const char* hostLines;
    const char* reason;
    bool slotGiven;
  };
  const Row rows[] = {
      {"no player name",
       "mission default/default$ set net_bindip 127.0.0.1$ set game_server_port 0$ startserver Host",
       "ID_MULTIPLAYER_DUPLICATE_NAME", true},
      {"the match has started",
       "mission default/default$ set net_bindip 127.0.0.1$ set game_server_port 0$ startserver Host$ startmatch",
       "ID_MULTIPLAYER_GAMEBUSY", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    apptest::TempHome hostHome;
    apptest::TempHome clientHome;
    ASSERT_TRUE(hostHome.IsValid() && clientHome.IsValid());
    child::Process host(ZUN_BINARY, HeadlessEnvironment(hostHome, row.hostLines), {"-game", "default"});
    ASSERT_TRUE(host.IsStarted());
    ASSERT_TRUE(WaitForLog(hostHome, "server listening on port "));
    const std::string port = LogAfter(hostHome.ReadLog("zun"), "server listening on port ");
    ASSERT_FALSE(port.empty());
    child::Process client(ZUN_BINARY,
                          HeadlessEnvironment(clientHome, "mission default/default$ set game_server_port " + port + "$ startclient 127.0.0.1"),
                          {"-game", "default"});
    ASSERT_TRUE(client.IsStarted());
    ASSERT_TRUE(WaitForLog(clientHome, "connected to server at 127.0.0.1:" + port));
    ASSERT_TRUE(WaitForLog(clientHome, std::string("disconnected because ") + row.reason));
    const std::vector<std::string> hostLog = hostHome.ReadLog("zun");
    EXPECT_EQ(LogHas(hostLog, "client[0] from 127.0.0.1:"), row.slotGiven);
    if (row.slotGiven) {
      // The host's first word to the client is its player index.
      EXPECT_TRUE(LogHas(clientHome.ReadLog("zun"), "Local player index is now set to 1"));
      ASSERT_TRUE(WaitForLog(hostHome, "client[0] disconnected"));
    }
    // Both ran on: neither ended by itself.
    EXPECT_TRUE(host.IsRunning());
    EXPECT_TRUE(client.IsRunning());
  }
}

}  // namespace
