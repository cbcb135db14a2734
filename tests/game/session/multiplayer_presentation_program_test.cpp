// Two programs on loopback addresses of their own play one match on the order map: the host's
// lobby starts it once the client has joined, the host orders a fire engine to a point, and once
// it stands there the host opens the engine's first door (by its use, for no person) and plays a
// 3D sound at the map's start camera, where each machine listens. The client, watching the
// engine it was sent, sees the door open and animate, and its loopback mix holds the sound: the
// mix's peak over the second after the door opened stands far above the second before it. Each
// program's audio is OpenAL Soft's loopback device; the test ends both programs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/temp_home.h"
#include "tests/support/child_process.h"
#include "tests/support/wait_for.h"

namespace multiplayer_presentation_program {
namespace {

constexpr const char* kEngine = "mod:Prototypes/Vehicles/Fire/lf01.zqp";
constexpr const char* kSound = "mod:Audio/FX/Vehicles/CarDoorClose.wav";

bool LogHas(const std::vector<std::string>& log, const std::string& text) {
  for (const std::string& line : log)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

// The text after `prefix` on the first log line holding it; empty when there is none.
std::string LogAfter(const std::vector<std::string>& log, const std::string& prefix) {
  for (const std::string& line : log) {
    const size_t at = line.find(prefix);
    if (at != std::string::npos) return line.substr(at + prefix.size());
  }
  return "";
}

bool WaitForLog(const apptest::TempHome& home, const std::string& text, std::chrono::seconds deadline) {
  return testsupport::WaitFor([&] { return LogHas(home.ReadLog("zun"), text); }, deadline);
}

std::string LogTail(const apptest::TempHome& home, size_t count = 15) {
  const std::vector<std::string> log = home.ReadLog("zun");
  std::string tail;
  for (size_t i = log.size() > count ? log.size() - count : 0; i < log.size(); ++i) tail += "\n  " + log[i];
  return tail;
}

std::vector<std::string> Environment(const apptest::TempHome& home, const std::string& lines,
                                     const std::filesystem::path& play) {
  std::vector<std::string> env = home.Environment();
  env.push_back("ZUN_HEADLESS=1");
  env.push_back("ZUN_AUDIO_LOOPBACK=1");
  env.push_back("ZUN_FRAME_STEP=0.05");
  // Both run until the test has seen what it waits for and ends them.
  env.push_back("ZUN_MAX_FRAMES=100000000");
  env.push_back("ZUN_TEST_EXEC_MAP=" + lines);
  env.push_back("ZUN_PLAY_SCRIPT=" + play.string());
  return env;
}

TEST(MultiplayerPresentationProgram, TheHostsDoorAndSoundReachTheClientsSceneAndMix) {
  apptest::TempHome hostHome;
  apptest::TempHome clientHome;
  ASSERT_TRUE(hostHome.IsValid() && clientHome.IsValid());
  const std::string engine = kEngine;
  // The host: the match with its guest, the engine ordered to its point, then the door and the
  // sound in one tick, and on until the test ends it.
  const std::filesystem::path hostPlay = hostHome.Root() / "host.play";
  std::ofstream(hostPlay) << "until players == 2 within 3600\n"
                             "order LF at -2500 300\n"
                             "until standing " + engine + " at -2500 300 within 3600\n"
                             "run 5\n"
                             "console test_door_open " + engine + "\n"
                             "console test_sample3d " + kSound + "\n"
                             "run 36000\n";
  // The client watches the engine once it stands, so that only the host's opening counts.
  const std::filesystem::path clientPlay = clientHome.Root() / "client.play";
  std::ofstream(clientPlay) << "until players == 2 within 3600\n"
                               "until standing " + engine + " at -2500 300 within 3600\n"
                               "run 1\n"
                               "console test_watch_door " + engine + "\n"
                               "run 36000\n";
  child::Process host(child::GameProgram(ZUN_BINARY),
                      Environment(hostHome,
                                  "set net_bindip 127.0.0.2$ set game_server_port 0$ startserver Host$ "
                                  "test_lobbystart 2 3 orders",
                                  hostPlay),
                      {"-game", "default"});
  ASSERT_TRUE(host.IsStarted());
  ASSERT_TRUE(WaitForLog(hostHome, "lobby start armed for 2 players", child::kDeadline)) << LogTail(hostHome);
  const std::string port = LogAfter(hostHome.ReadLog("zun"), "server listening on port ");
  ASSERT_FALSE(port.empty());
  child::Process client(child::GameProgram(ZUN_BINARY),
                        Environment(clientHome,
                                    "set net_bindip 127.0.0.3$ set zq_playername Guest$ set game_server_port " +
                                        port + "$ startclient 127.0.0.2",
                                    clientPlay),
                        {"-game", "default"});
  ASSERT_TRUE(client.IsStarted());
  // The host opened the engine's door and played the sound under a mirrored (even) handle.
  ASSERT_TRUE(WaitForLog(hostHome, "netsample ", std::chrono::seconds(240))) << LogTail(hostHome);
  const std::vector<std::string> hostLog = hostHome.ReadLog("zun");
  ASSERT_TRUE(LogHas(hostLog, "netdoor open ")) << LogTail(hostHome);
  const int handle = std::stoi(LogAfter(hostLog, "netsample "));
  EXPECT_GT(handle, 0);
  EXPECT_EQ(handle % 2, 0) << "a host's game sound is mirrored";
  // The client saw the door open, and after a second of mixing the door still moving or open
  // and the sound in its mix.
  ASSERT_TRUE(WaitForLog(clientHome, "netwatch door ", std::chrono::seconds(120))) << LogTail(clientHome);
  const auto afterShown = [&] {
    for (const std::string& line : clientHome.ReadLog("zun"))
      if (line.find("netwatch door ") != std::string::npos && line.find(" after ") != std::string::npos) return true;
    return false;
  };
  ASSERT_TRUE(testsupport::WaitFor(afterShown, child::kDeadline)) << LogTail(clientHome);
  int before = -1;
  int after = -1;
  int state = -1;
  int watched = -1;
  for (const std::string& line : clientHome.ReadLog("zun")) {
    const size_t at = line.find("netwatch door ");
    if (at == std::string::npos) continue;
    std::istringstream words(line.substr(at + 14));
    int id = 0;
    std::string what;
    words >> id >> what;
    watched = id;
    if (what == "opening") {
      std::string word;
      words >> word >> before;
    } else {
      state = std::stoi(what);
      std::string word;
      words >> word >> after;
    }
  }
  std::cout << "client: door " << watched << " state " << state << ", mix peak before " << before << ", after "
            << after << std::endl;
  int opened = -2;
  std::istringstream(LogAfter(hostLog, "netdoor open ")) >> opened;
  EXPECT_EQ(watched, opened) << "the host's engine, under its identifier";
  EXPECT_GE(before, 0);
  EXPECT_TRUE(state == 1 || state == 3) << "the door opening or open, state " << state;
  EXPECT_GT(after, 1000) << "the sound is in the client's mix";
  EXPECT_GT(after, 4 * before + 100) << "before " << before << ", after " << after;
  EXPECT_FALSE(LogHas(clientHome.ReadLog("zun"), "refused")) << LogTail(clientHome);
  EXPECT_TRUE(host.IsRunning());
  EXPECT_TRUE(client.IsRunning());
  client.Kill();
  host.Kill();
}

}  // namespace
}  // namespace multiplayer_presentation_program
