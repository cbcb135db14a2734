// The program itself, headless on the default map: the multiplayer console commands are
// registered and answer as in a game without a network transport. The server name is kept and
// printed, the status says networking is off, joining the master server without a hosted game
// changes nothing, and a match cannot start outside a host's lobby (the line's last command,
// since a failing command ends the line). Two programs on 127.0.0.1: a host on a port of the
// system's choice and a client that joins it: a client with the player's saved name joins the
// host's lobby, a client without a name is sent away by the host's join check, and a host whose
// match has started turns a client away as busy. Five programs on loopback addresses of their
// own: three clients fill a host's places, a fifth is turned away as the game is full, and a
// client killed leaves the others running. A four-player game on the order map: the lobby starts
// it on every machine, each player orders a unit that drives to a point of its own, every
// machine shows the same objects with the same units in the same places, and a player killed
// leaves the other three playing with its units handed on.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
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

// What one machine's scene transcript ("test_net_transcript TAG") says: the objects made from
// prototypes by identifier, and the units with their places and owners.
struct SceneTranscript {
  struct Unit {
    float x = 0.0f;
    float y = 0.0f;
    int player = -1;
  };
  std::map<int, std::string> objects;
  std::map<int, Unit> units;
  bool complete = false;
};

SceneTranscript ReadTranscript(const std::vector<std::string>& log, const std::string& tag) {
  SceneTranscript transcript;
  const std::string prefix = "netscene " + tag + " ";
  for (const std::string& line : log) {
    const size_t at = line.find(prefix);
    if (at == std::string::npos) continue;
    std::istringstream words(line.substr(at + prefix.size()));
    std::string what;
    int id = 0;
    words >> what >> id;
    if (what == "object") {
      words >> transcript.objects[id];
    } else if (what == "unit") {
      SceneTranscript::Unit& unit = transcript.units[id];
      std::string word;
      words >> unit.x >> unit.y >> word >> unit.player;
    } else if (what == "end") {
      transcript.complete = static_cast<size_t>(id) == transcript.objects.size() + transcript.units.size();
    }
  }
  return transcript;
}

// The last lines of a program's log, for the message of a check that failed.
std::string LogTail(const apptest::TempHome& home, size_t count = 12) {
  const std::vector<std::string> log = home.ReadLog("zun");
  std::string tail;
  for (size_t i = log.size() > count ? log.size() - count : 0; i < log.size(); ++i) tail += "\n  " + log[i];
  return tail;
}

// The same objects, and the same units owned alike within one unit of each other.
void ExpectSameScene(const SceneTranscript& host, const SceneTranscript& other) {
  EXPECT_TRUE(other.complete);
  EXPECT_EQ(other.objects, host.objects);
  ASSERT_EQ(other.units.size(), host.units.size());
  for (const auto& [id, unit] : host.units) {
    SCOPED_TRACE("unit " + std::to_string(id));
    const auto found = other.units.find(id);
    ASSERT_NE(found, other.units.end());
    EXPECT_NEAR(found->second.x, unit.x, 1.0f);
    EXPECT_NEAR(found->second.y, unit.y, 1.0f);
    EXPECT_EQ(found->second.player, unit.player);
  }
}

// A host on 127.0.0.2 and three clients on 127.0.0.3 to 127.0.0.5 play one game on the order
// map. The host's lobby start (armed at its console, map loading included) starts it once all
// four have joined; each player orders a unit on its turn (the host first, each order passing
// the turn on), which drives to a point on the street of its own. When every unit stands at its
// point, each machine prints its scene: the same objects, the same units in the same places
// with the same owners. Ben's program is killed then: the other three play on, and Ben's units
// go to the next player, Cleo. Every play ends by itself; a deadline kills what does not.
TEST(MultiplayerProgram, FourPlayersSeeTheSameGameAndThreePlayOnWhenOneIsGone) {
  struct Player {
    const char* name;
    const char* unit;
    const char* prototype;
    int x;
  };
  const Player players[] = {{"Host", "LF", "mod:Prototypes/Vehicles/Fire/lf01.zqp", -2500},
                            {"Anna", "RTW", "mod:Prototypes/Vehicles/Ambulance/rtw.zqp", -1000},
                            {"Ben", "STW", "mod:Prototypes/Vehicles/Police/police01.zqp", 0},
                            {"Cleo", "ASF", "mod:Prototypes/Vehicles/TEC/asf.zqp", 1000}};
  constexpr int kGone = 2;
  // Each play: the match, its turn, its order, every unit at its point, the scene; then (but
  // Ben's) the game with three players, and the scene again; the host's play ends first. A headless program plays faster
  // than the clock, so the waits for what the others do, and Ben's wait for his end, are long in
  // play time: the test's own deadlines end a run that goes wrong.
  const auto play = [&](int slot) {
    std::string text = "until players == 4 within 3600\n";
    if (slot > 0) text += "until turn == " + std::to_string(slot) + " within 3600\n";
    text += std::string("order ") + players[slot].unit + " at " + std::to_string(players[slot].x) + " 300\n";
    for (const Player& player : players)
      text += std::string("until standing ") + player.prototype + " at " + std::to_string(player.x) + " 300 within 3600\n";
    // A unit counts as there within 100 of its point: the plays give the last ones time to stop
    // and their last places time to reach every machine.
    text += "run 30\nconsole test_net_transcript four\n";
    // Ben waits for the end his program is given.
    if (slot == kGone) return text + "run 36000\n";
    text += "until players == 3 within 3600\nrun 10\nconsole test_net_transcript three\n";
    // The host stays a while after its scene, which the clients print meanwhile; they end when
    // the host has gone, so no one leaves before every scene is printed.
    return text + (slot == 0 ? "run 60\n" : "until players == 0 within 36000\n");
  };
  std::vector<std::unique_ptr<apptest::TempHome>> homes;
  std::vector<child::Process> programs;
  std::string port;
  for (int slot = 0; slot < 4; ++slot) {
    SCOPED_TRACE(players[slot].name);
    homes.push_back(std::make_unique<apptest::TempHome>());
    const apptest::TempHome& home = *homes.back();
    ASSERT_TRUE(home.IsValid());
    const std::filesystem::path script = home.Root() / "player.play";
    std::ofstream(script) << play(slot);
    const std::string address = "127.0.0." + std::to_string(2 + slot);
    const std::string lines =
        slot == 0 ? "set net_bindip " + address + "$ set game_server_port 0$ startserver Host$ test_lobbystart 4 3 orders"
                  : "set net_bindip " + address + "$ set zq_playername " + players[slot].name +
                        "$ set game_server_port " + port + "$ startclient 127.0.0.2";
    std::vector<std::string> env = HeadlessEnvironment(home, lines);
    env.push_back("ZUN_PLAY_SCRIPT=" + script.string());
    programs.emplace_back(child::GameProgram(ZUN_BINARY), env, std::vector<std::string>{"-game", "default"});
    ASSERT_TRUE(programs.back().IsStarted());
    if (slot == 0) {
      ASSERT_TRUE(WaitForLog(home, "lobby start armed for 4 players"));
      port = LogAfter(home.ReadLog("zun"), "server listening on port ");
      ASSERT_FALSE(port.empty());
    } else {
      // One after the other, so that each gets the slot its play waits for the turn of.
      ASSERT_TRUE(WaitForLog(home, "Local player index is now set to " + std::to_string(slot)));
    }
  }
  // The match starts on every machine and every unit arrives within the plays' own limits.
  const auto printed = [&](int slot, const std::string& tag) {
    return testsupport::WaitFor(
        [&] { return LogHas(homes[static_cast<size_t>(slot)]->ReadLog("zun"), "netscene " + tag + " end "); },
        std::chrono::seconds(240));
  };
  for (int slot = 0; slot < 4; ++slot)
    ASSERT_TRUE(printed(slot, "four")) << players[slot].name << LogTail(*homes[static_cast<size_t>(slot)]);
  const SceneTranscript four = ReadTranscript(homes[0]->ReadLog("zun"), "four");
  ASSERT_TRUE(four.complete);
  // The host made every player's unit, with its crew, for that player.
  for (int slot = 0; slot < 4; ++slot) {
    SCOPED_TRACE(players[slot].name);
    int vehicles = 0;
    for (const auto& [id, file] : four.objects) {
      if (file != players[slot].prototype) continue;
      ++vehicles;
      EXPECT_EQ(four.units.at(id).player, slot);
      EXPECT_NEAR(four.units.at(id).x, static_cast<float>(players[slot].x), 100.0f);
    }
    EXPECT_EQ(vehicles, 1);
  }
  EXPECT_GT(four.units.size(), 4u) << "the crews came with the vehicles";
  for (int slot = 1; slot < 4; ++slot) {
    SCOPED_TRACE(players[slot].name);
    ExpectSameScene(four, ReadTranscript(homes[static_cast<size_t>(slot)]->ReadLog("zun"), "four"));
  }
  // Ben's program ends without a word.
  programs[static_cast<size_t>(kGone)].Kill();
  ASSERT_TRUE(WaitForLog(*homes[0], "client[1] disconnected"));
  for (int slot : {0, 1, 3})
    ASSERT_TRUE(printed(slot, "three")) << players[slot].name << LogTail(*homes[static_cast<size_t>(slot)]);
  const SceneTranscript three = ReadTranscript(homes[0]->ReadLog("zun"), "three");
  ASSERT_TRUE(three.complete);
  EXPECT_EQ(three.objects, four.objects) << "nothing of Ben's went with him";
  int handedOn = 0;
  for (const auto& [id, unit] : four.units) {
    if (unit.player != kGone) continue;
    ++handedOn;
    // The next player after him, Cleo, has them now.
    EXPECT_EQ(three.units.at(id).player, 3) << "unit " << id;
  }
  EXPECT_GT(handedOn, 1) << "Ben's vehicle and its crew";
  for (int slot : {1, 3}) {
    SCOPED_TRACE(players[slot].name);
    ExpectSameScene(three, ReadTranscript(homes[static_cast<size_t>(slot)]->ReadLog("zun"), "three"));
  }
  // The three plays end by themselves, each having passed.
  for (int slot : {0, 1, 3}) {
    SCOPED_TRACE(players[slot].name);
    int status = 0;
    ASSERT_TRUE(programs[static_cast<size_t>(slot)].WaitForExit(child::kDeadline, status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(LogHas(homes[static_cast<size_t>(slot)]->ReadLog("zun"), "PLAY PASSED"));
  }
}

}  // namespace
