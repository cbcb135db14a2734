// Two programs of the game on loopback addresses of their own play one multiplayer endless
// freeplay game on the demo map: a host on 127.0.0.2 (headless, port of the system's choice)
// plays tests/freeplay/play/mp_host.play and a client on 127.0.0.3 plays mp_client.play headless,
// or mp_client_shot.play in a window of the virtual display the test runs under (a windowed
// game's loading page holds its connection until the player begins). The host's lobby start is
// armed at its console (test_lobbystart) and starts the game once the client has joined under
// its name; both write freeplay's debug lines (zq_fp_debug), which name every kind a scheduler
// triggers. Every wait has a deadline; the programs' owners end them on every path.
#pragma once

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/app/temp_home.h"
#include "tests/support/child_process.h"
#include "tests/support/wait_for.h"

namespace fpmatch {

struct Program {
  bool exited = false;  // ended by itself within the deadline
  int code = -1;
  std::vector<std::string> log;
};


inline bool LogHas(const std::vector<std::string>& log, const std::string& text) {
  for (const std::string& line : log)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

// The text after `prefix` on the first log line holding it; empty when there is none.
inline std::string LogAfter(const std::vector<std::string>& log, const std::string& prefix) {
  for (const std::string& line : log) {
    const size_t at = line.find(prefix);
    if (at != std::string::npos) return line.substr(at + prefix.size());
  }
  return "";
}

// The last lines of a log, for the message of a check that failed.
inline std::string LogTail(const std::vector<std::string>& log, size_t count = 20) {
  std::string tail;
  for (size_t i = log.size() > count ? log.size() - count : 0; i < log.size(); ++i) tail += "\n  " + log[i];
  return tail;
}

// How many of the log's lines hold the text.
inline int LogCount(const std::vector<std::string>& log, const std::string& text) {
  int count = 0;
  for (const std::string& line : log) count += line.find(text) != std::string::npos ? 1 : 0;
  return count;
}

// The environment of a program of the match playing `play`, with its console lines.
inline std::vector<std::string> MatchEnvironment(const apptest::TempHome& home, const std::string& play,
                                                 const std::string& lines) {
  std::vector<std::string> env = home.Environment();
  env.push_back("ZUN_FRAME_STEP=0.05");
  // The plays end the programs; the deadline ends a run that goes wrong. (The exec line's
  // commands are parted by "$" without spaces: a space before it would stay in the value.)
  env.push_back("ZUN_MAX_FRAMES=100000000");
  env.push_back("ZUN_PLAY_SCRIPT=" + std::string(ZUN_FREEPLAY_PLAY_DIR) + "/" + play);
  env.push_back("ZUN_TEST_EXEC_MAP=set zq_fp_debug 1$ " + lines);
  return env;
}

// The headless host, its lobby start armed, and the port it listens on.
struct MatchHost {
  apptest::TempHome home;
  child::Process process;
  std::string port;
};

// Starts the host; false with `failure` set when its lobby start was never armed.
inline bool StartHost(const char* binary, MatchHost& host, std::string& failure) {
  if (!host.home.IsValid()) {
    failure = "no temporary home";
    return false;
  }
  std::vector<std::string> env =
      MatchEnvironment(host.home, "mp_host.play",
                       "set net_bindip 127.0.0.2$ set game_server_port 0$ startserver Host$ test_lobbystart 2 3 "
                       "Pelan_fp1.zqm");
  env.push_back("ZUN_HEADLESS=1");
  host.process = child::Process(binary, env, {"-game", "default"});
  if (!host.process.IsStarted() ||
      !testsupport::WaitFor([&] { return LogHas(host.home.ReadLog("zun"), "lobby start armed for 2 players"); },
                            child::kDeadline)) {
    failure = "the host's lobby start was never armed:" + LogTail(host.home.ReadLog("zun"));
    return false;
  }
  host.port = LogAfter(host.home.ReadLog("zun"), "server listening on port ");
  return true;
}

// The client's environment: its play, its address, its name and the host's port, which it
// connects to once the default map is loaded.
inline std::vector<std::string> ClientEnvironment(const apptest::TempHome& home, const std::string& play,
                                                  const std::string& port) {
  return MatchEnvironment(home, play,
                          "set net_bindip 127.0.0.3$ set zq_playername Guest$ set game_server_port " + port +
                              "$ startclient 127.0.0.2");
}

// Waits for the program's end until `end` (then it is ended and counts as not exited) and reads
// its log.
inline Program Finish(child::Process& process, const apptest::TempHome& home,
                      std::chrono::steady_clock::time_point end) {
  Program result;
  int status = 0;
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
  result.exited = process.WaitForExit(std::max(left, std::chrono::milliseconds(1)), status) && WIFEXITED(status);
  if (result.exited) result.code = WEXITSTATUS(status);
  result.log = home.ReadLog("zun");
  return result;
}

}  // namespace fpmatch
