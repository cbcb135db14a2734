// The program itself, headless on the default map: the multiplayer console commands are
// registered and answer as in a game without a network transport. The server name is kept and
// printed, the status says networking is off, joining the master server without a hosted game
// changes nothing, and a match cannot start outside a host's lobby (the line's last command,
// since a failing command ends the line). Two programs on 127.0.0.1: a host on a port of the
// system's choice and a client that joins it: a client with the player's saved name joins the
// host's lobby, a client without a name is sent away by the host's join check, and a host whose
// match has started turns a client away as busy. Five programs on loopback addresses of their
// own: three clients fill a host's places, a fifth is turned away as the game is full, and a
// client killed leaves the others running.
#include <gtest/gtest.h>

#include <memory>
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

// A host on 127.0.0.2 and clients on 127.0.0.3 to 127.0.0.5, each connecting from its own
// address (net_bindip): the three fill the host's places in turn, a fifth is turned away as the
// game is full, and a client killed frees its place while the host and the other two run on.
TEST(MultiplayerProgram, ThreeClientsOnAddressesOfTheirOwnFillTheHostAndAFifthIsTurnedAway) {
  apptest::TempHome hostHome;
  ASSERT_TRUE(hostHome.IsValid());
  child::Process host(ZUN_BINARY,
                      HeadlessEnvironment(hostHome, "mission default/default$ set net_bindip 127.0.0.2$ set "
                                                    "game_server_port 0$ startserver Host"),
                      {"-game", "default"});
  ASSERT_TRUE(host.IsStarted());
  ASSERT_TRUE(WaitForLog(hostHome, "server listening on port "));
  const std::string port = LogAfter(hostHome.ReadLog("zun"), "server listening on port ");
  ASSERT_FALSE(port.empty());
  const auto start = [&](const apptest::TempHome& home, int address, const std::string& name) {
    return child::Process(ZUN_BINARY,
                          HeadlessEnvironment(home, "mission default/default$ set net_bindip 127.0.0." +
                                                        std::to_string(address) + "$ set zq_playername " + name +
                                                        "$ set game_server_port " + port + "$ startclient 127.0.0.2"),
                          {"-game", "default"});
  };
  const char* names[] = {"Anna", "Ben", "Cleo"};
  std::vector<std::unique_ptr<apptest::TempHome>> homes;
  std::vector<child::Process> clients;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(names[i]);
    homes.push_back(std::make_unique<apptest::TempHome>());
    ASSERT_TRUE(homes.back()->IsValid());
    clients.push_back(start(*homes.back(), 3 + i, names[i]));
    ASSERT_TRUE(clients.back().IsStarted());
    const std::string slot = "client[" + std::to_string(i) + "]";
    ASSERT_TRUE(WaitForLog(hostHome, slot + " joined"));
    EXPECT_TRUE(LogHas(hostHome.ReadLog("zun"), slot + " from 127.0.0." + std::to_string(3 + i) + ":"))
        << "the client connects from its own address";
    EXPECT_TRUE(WaitForLog(*homes.back(), "Local player index is now set to " + std::to_string(i + 1)));
  }
  apptest::TempHome fifthHome;
  ASSERT_TRUE(fifthHome.IsValid());
  child::Process fifth = start(fifthHome, 6, "Dora");
  ASSERT_TRUE(fifth.IsStarted());
  ASSERT_TRUE(WaitForLog(fifthHome, "disconnected because ID_MULTIPLAYER_GAMEFULL"));
  // Ben's program ends without a word: the host frees his place, the others play on.
  clients[1].Kill();
  ASSERT_TRUE(WaitForLog(hostHome, "client[1] disconnected"));
  EXPECT_TRUE(host.IsRunning());
  for (size_t i : {size_t{0}, size_t{2}}) {
    SCOPED_TRACE(names[i]);
    EXPECT_TRUE(clients[i].IsRunning());
    EXPECT_FALSE(LogHas(homes[i]->ReadLog("zun"), "disconnected because"));
  }
  EXPECT_FALSE(LogHas(hostHome.ReadLog("zun"), "client[0] disconnected"));
  EXPECT_FALSE(LogHas(hostHome.ReadLog("zun"), "client[2] disconnected"));
}

}  // namespace
