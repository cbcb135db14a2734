// Two games in windows side by side on one virtual display (ctest starts this test under
// zun_xvfb_run), each with its own home: a host on 127.0.0.2 and a client on 127.0.0.3, each
// querying the other's address on the local network. The host goes from the main menu to the
// matchmaking screen and the create-server screen, which shows its game's name (from its
// variable), and creates it; the client finds the game, joins and says it is ready, which the host's lobby shows; a chat line the
// client types shows in both lobbies; the host's start loads the map in both games, whose logs
// reach the running match's kinds (3 host, 6 client). Every wait has a deadline; both programs
// are ended before the test ends.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/temp_home.h"
#include "tests/frontend/menu_window_shot.h"
#include "tests/support/program_window.h"
#include "tests/support/wait_for.h"

namespace lobby_xvfb_test {

using menutest::CaptureUntil;

struct Shot : menutest::MenuShot {
  bool AnyWhite(int left, int top, int right, int bottom) const {
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x)
        if (White(x, y)) return true;
    return false;
  }
  bool Green(int x, int y) const { return At(x, y)[1] > At(x, y)[0] + 20 && At(x, y)[1] > At(x, y)[2] + 20; }
  // The matchmaking screen's connection type ("Local network").
  bool Matchmaking() const { return AnyWhite(800, 50, 900, 66); }
  // The first row of its list names a game.
  bool FirstRowNamed() const { return AnyWhite(412, 144, 600, 166); }
  // The first row's highlight: it is selected.
  bool FirstRowSelected() const { return At(560, 145)[2] > 0xa0 && At(560, 145)[0] < 0x60; }
  // The create-server screen's thumbnail of the first map.
  bool CreateServer() const { return Green(650, 400); }
  // The lobby's title lines, and its chat box holding a line.
  bool Lobby() const { return AnyWhite(400, 56, 700, 80) && !CreateServer() && !Matchmaking(); }
  bool ChatShown() const { return AnyWhite(400, 392, 980, 640); }
  // Slot 1's green ready lamp.
  bool SecondPlayerReady() const { return Green(856, 247); }
};

// A port the system has free on the address now.
int FreePort(const char* address, int type) {
  const int fd = socket(AF_INET, type, 0);
  sockaddr_in in{};
  in.sin_family = AF_INET;
  in.sin_port = 0;
  inet_pton(AF_INET, address, &in.sin_addr);
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&in), sizeof(in)) == 0) {
    socklen_t size = sizeof(in);
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&in), &size) == 0) port = ntohs(in.sin_port);
  }
  close(fd);
  return port;
}

bool RunCommand(const std::string& command) { return std::system(command.c_str()) == 0; }

// A left click at a point of the program's window.
bool Click(const testsupport::ProgramWindow& program, int x, int y) { return menutest::Click(program, x, y); }

// Types the text into the program's window (focused first).
bool Type(const testsupport::ProgramWindow& program, const std::string& text) {
  std::string error;
  if (!x11::Focus(program.Window(), error)) return false;
  return RunCommand("xdotool type --delay 60 '" + text + "'");
}

bool Key(const testsupport::ProgramWindow& program, const char* key) {
  std::string error;
  if (!x11::Focus(program.Window(), error)) return false;
  return RunCommand("xdotool key --delay 60 " + std::string(key));
}

// Clicks the point until the window shows what `done` waits for (a click may come before the
// screen takes clicks), within the children's deadline: on a busy machine a frame of each of the
// two programs can take seconds.
template <class Done>
bool ClickUntil(testsupport::ProgramWindow& program, int x, int y, Shot& shot, Done done) {
  const auto deadline = std::chrono::steady_clock::now() + child::kDeadline;
  do {
    if (!Click(program, x, y)) return false;
    if (CaptureUntil(program, shot, done, std::chrono::seconds(5))) return true;
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}

// The log's last lines, for a failure's message.
std::string LogTail(const testsupport::ProgramWindow& program, size_t count = 30) {
  const std::vector<std::string> lines = program.Log();
  std::string tail;
  for (size_t i = lines.size() > count ? lines.size() - count : 0; i < lines.size(); ++i) tail += lines[i] + "\n";
  return tail;
}

bool LogHas(const testsupport::ProgramWindow& program, const std::string& text) {
  for (const std::string& line : program.Log())
    if (line.find(text) != std::string::npos) return true;
  return false;
}

std::vector<std::string> GameEnvironment(const apptest::TempHome& home, const char* own, const char* other,
                                         int queryPort, int gamePort, const char* name) {
  std::vector<std::string> environment = home.Environment();
  environment.push_back("ZUN_SKIP_INTRO=1");
  environment.push_back(std::string("ZUN_TEST_EXEC=set net_bindip ") + own + "$ set net_lanqueryaddr " + other +
                        "$ set match_making_port " + std::to_string(queryPort) + "$ set game_server_port " +
                        std::to_string(gamePort) + "$ set zq_matchmakingmode 0$ set zq_playername " + name +
                        "$ set zq_createserver_servername Station");
  return environment;
}

// The main menu's multiplayer button, the matchmaking screen's create and join buttons (the
// first of the upper left panel, where the create-server screen's create button and the lobby's
// start button stand too), its first row, the lobby's ready button and its chat entry.
constexpr int kMenuPanelX = 352, kMenuPanelY = 280;
constexpr int kMultiplayerX = 200, kMultiplayerY = 258;
constexpr int kCreateX = 190, kCreateY = 260;
constexpr int kFirstButtonX = 190, kFirstButtonY = 200;
constexpr int kFirstRowX = 700, kFirstRowY = 155;
constexpr int kReadyX = 938, kReadyY = 207;
constexpr int kChatX = 690, kChatY = 667;

TEST(LobbyWindows, AHostAndAClientMeetInTheLobbyChatAndStartTheMatch) {
  const int queryPort = FreePort("127.0.0.2", SOCK_DGRAM);
  const int gamePort = FreePort("127.0.0.2", SOCK_STREAM);
  ASSERT_GT(queryPort, 0);
  ASSERT_GT(gamePort, 0);
  apptest::TempHome hostHome, clientHome;
  ASSERT_TRUE(hostHome.IsValid() && clientHome.IsValid());
  ASSERT_TRUE(hostHome.WriteWindowedConfig(1024, 768));
  ASSERT_TRUE(clientHome.WriteWindowedConfig(1024, 768));
  testsupport::ProgramWindow host(ZUN_BINARY,
                                  GameEnvironment(hostHome, "127.0.0.2", "127.0.0.3", queryPort, gamePort, "Hanna"),
                                  hostHome.SaveFolder() / "zun.log");
  testsupport::ProgramWindow client(ZUN_BINARY,
                                    GameEnvironment(clientHome, "127.0.0.3", "127.0.0.2", queryPort, gamePort, "Kim"),
                                    clientHome.SaveFolder() / "zun.log");
  ASSERT_TRUE(host.Start());
  ASSERT_TRUE(client.Start());
  ASSERT_TRUE(RunCommand("xdotool windowmove " + std::to_string(host.Window().id) + " 0 0"));
  ASSERT_TRUE(RunCommand("xdotool windowmove " + std::to_string(client.Window().id) + " 1040 0"));
  Shot shot;
  for (testsupport::ProgramWindow* program : {&host, &client})
    ASSERT_TRUE(CaptureUntil(*program, shot, [](const Shot& s) { return s.Blue(kMenuPanelX, kMenuPanelY); }))
        << "a main menu never showed";

  // The host: multiplayer, create game, a name, create.
  ASSERT_TRUE(ClickUntil(host, kMultiplayerX, kMultiplayerY, shot, [](const Shot& s) { return s.Matchmaking(); }))
      << "the host's matchmaking screen never showed";
  ASSERT_TRUE(ClickUntil(host, kCreateX, kCreateY, shot, [](const Shot& s) { return s.CreateServer(); }))
      << "the create-server screen never showed";
  // The server name comes from its variable (set at the start), which the screen shows.
  std::string error;
  Shot hostLobby;
  ASSERT_TRUE(ClickUntil(host, kFirstButtonX, kFirstButtonY, hostLobby, [](const Shot& s) { return s.Lobby(); }))
      << "the host's lobby never showed";
  ASSERT_TRUE(testsupport::WaitFor([&] { return LogHas(host, "server listening on port"); }, child::kDeadline))
      << "the host never listened";
  EXPECT_TRUE(LogHas(host, "lobby: hosting \"Station\"")) << "the typed name reached the lobby:\n" << LogTail(host, 60);
  EXPECT_TRUE(hostLobby.Save("lobby_host.png"));

  // The client: multiplayer, the host's game in the list, selected, joined, ready.
  ASSERT_TRUE(ClickUntil(client, kMultiplayerX, kMultiplayerY, shot, [](const Shot& s) { return s.FirstRowNamed(); }))
      << "the host's game never showed in the client's list";
  EXPECT_TRUE(shot.Save("lobby_client_list.png"));
  ASSERT_TRUE(ClickUntil(client, kFirstRowX, kFirstRowY, shot, [](const Shot& s) { return s.FirstRowSelected(); }))
      << "the client could not select the game";
  Shot clientLobby;
  ASSERT_TRUE(ClickUntil(client, kFirstButtonX, kFirstButtonY, clientLobby, [](const Shot& s) { return s.Lobby(); }))
      << "the client's lobby never showed; its log ends:\n" << LogTail(client);
  ASSERT_TRUE(testsupport::WaitFor([&] { return LogHas(client, "session kind 8"); }, child::kDeadline));
  Shot ready;
  ASSERT_TRUE(testsupport::WaitFor(
      [&] {
        (void)Click(client, kReadyX, kReadyY);
        return CaptureUntil(host, ready, [](const Shot& s) { return s.SecondPlayerReady(); }, std::chrono::seconds(3));
      },
      child::kDeadline))
      << "the host's lobby never showed the client ready";
  EXPECT_TRUE(ready.Save("lobby_host_ready.png"));

  // A chat line typed on the client shows in both lobbies (typed again while the host has
  // seen none: a key typed before the window takes keys goes nowhere).
  bool chatted = false;
  for (int attempt = 0; attempt < 4 && !chatted; ++attempt) {
    ASSERT_TRUE(x11::Focus(client.Window(), error)) << error;
    ASSERT_TRUE(Click(client, kChatX, kChatY));
    ASSERT_TRUE(Type(client, "hello"));
    ASSERT_TRUE(Key(client, "Return"));
    chatted = testsupport::WaitFor([&] { return LogHas(host, "ShowChatLine(Kim, "); }, std::chrono::seconds(10));
  }
  ASSERT_TRUE(chatted) << "the host never got the client's line:\n" << LogTail(host);
  Shot hostChat, clientChat;
  EXPECT_TRUE(CaptureUntil(host, hostChat, [](const Shot& s) { return s.ChatShown(); })) << "the host saw no chat";
  EXPECT_TRUE(CaptureUntil(client, clientChat, [](const Shot& s) { return s.ChatShown(); })) << "the client saw no chat";
  EXPECT_TRUE(hostChat.Save("lobby_host_chat.png"));

  // The host starts: both load the map and begin from their loading pages.
  ASSERT_TRUE(Click(host, kFirstButtonX, kFirstButtonY));
  ASSERT_TRUE(testsupport::WaitFor([&] { return LogHas(client, "session kind 4"); }, child::kDeadline))
      << "the client never started loading";
  for (testsupport::ProgramWindow* program : {&host, &client}) EXPECT_TRUE(program->BeginFromLoadingPage());
  EXPECT_TRUE(testsupport::WaitFor([&] { return LogHas(host, "session kind 3"); }, child::kDeadline));
  EXPECT_TRUE(testsupport::WaitFor([&] { return LogHas(client, "session kind 6"); }, child::kDeadline));

  int status = 0;
  EXPECT_TRUE(client.CloseAndWait(status));
  EXPECT_TRUE(host.CloseAndWait(status));
}

}  // namespace lobby_xvfb_test
