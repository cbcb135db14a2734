// The matchmaking screen in the running game, in a window on a virtual display (ctest starts
// this test under zun_xvfb_run): the game queries the local network from 127.0.0.3, its query
// aimed at 127.0.0.2, where this test answers as a host waiting in its lobby with a protected
// game. The main menu's multiplayer button opens the screen, the game shows up in the list, a
// click selects it and the password edit comes on; Create game shows the create-server screen. Every wait has a deadline; the program is
// ended before the test ends.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "baselib/cvar.h"
#include "net/matchmaking.h"
#include "net/net_startup.h"
#include "net/udp_socket.h"
#include "tests/app/temp_home.h"
#include "tests/frontend/menu_window_shot.h"
#include "tests/support/program_window.h"

namespace matchmaking_xvfb_test {

using menutest::Click;

// The host in its lobby with the screen open and a protected game.
class LobbyHost final : public MatchmakingHost {
 public:
  int GetSessionKind() const override { return kHostLobby; }
  bool IsLobbyScreenOpen() const override { return true; }
  bool GetDescriptionInputs(MatchmakingDescriptionInputs& out) const override {
    out = MatchmakingDescriptionInputs{};
    out.serverName = "Fire Station";
    out.serverPort = 58282;
    out.playerNames = {"Anna"};
    out.password = true;
    out.gameMode = 3;
    out.nation = "en";
    out.versionMajor = "1";
    out.versionMinor = "0";
    out.versionType = "r";
    out.playerCount = 1;
    out.maxPlayers = 4;
    out.map = "Pelan_fp1.zqm";
    return true;
  }
  std::string GetLocalMod() const override { return ""; }
  std::string GetMasterServerAddress() const override { return ""; }
  void AddServer(const MatchmakingServer& /*server*/) override {}
  double GetGameTime() const override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }
  bool SendDirectQuery(const char* /*address*/, const NetPropertySet& /*query*/) override { return false; }
};

// A capture of the window, with the shipped matchmaking layout's places in a 1024 × 768 window.
struct Shot : menutest::MenuShot {
  // White text in the first row's name column.
  bool FirstRowNamed() const { return AnyWhite(412, 144, 600, 166); }
  // The password edit's face is the enabled field's blue, not the disabled black.
  bool PasswordEditOn() const { return Blue(840, 690) && AnyWhite(388, 674, 580, 698); }
  // The create-server screen's thumbnail of the first map: its green ground.
  bool MapThumbShown() const {
    const std::uint8_t* p = At(650, 400);
    return p[1] > p[0] + 20 && p[1] > p[2] + 20;
  }
  bool AnyWhite(int left, int top, int right, int bottom) const {
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x)
        if (White(x, y)) return true;
    return false;
  }
};

constexpr int kMenuPanelX = 352, kMenuPanelY = 280;
constexpr int kMultiplayerX = 200, kMultiplayerY = 258;
constexpr int kFirstRowX = 700, kFirstRowY = 155;
constexpr int kCreateX = 190, kCreateY = 260;

// Captures until `done`, answering the game's queries meanwhile.
template <class Done>
bool CaptureAnswering(testsupport::ProgramWindow& program, MatchmakingService& host, Shot& shot, Done done,
                      std::chrono::milliseconds timeout = child::kDeadline) {
  std::string error;
  for (const auto end = std::chrono::steady_clock::now() + timeout;
       std::chrono::steady_clock::now() < end && program.Process().IsRunning();) {
    while (host.GetSocket().HasPending()) host.Update();
    if (x11::CaptureWindow(program.Window(), shot.width, shot.height, shot.rgb, error) && shot.width >= 1024 &&
        shot.height >= 768 && done(shot))
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

TEST(MatchmakingWindow, AProtectedGameOnTheLocalNetworkAppearsAndItsSelectionTakesAPassword) {
  // The host answers on 127.0.0.2, on a port of the system's choice that the game queries.
  net_bindip.SetString("127.0.0.2");
  LobbyHost lobby;
  MatchmakingService host(lobby, 0);
  net_bindip.SetString("");
  ASSERT_TRUE(host.IsOpen());
  const std::string port = std::to_string(host.GetSocket().GetPort());

  apptest::TempHome home;
  ASSERT_TRUE(home.IsValid());
  ASSERT_TRUE(home.WriteWindowedConfig(1024, 768));
  std::vector<std::string> environment = home.Environment();
  environment.push_back("ZUN_SKIP_INTRO=1");
  environment.push_back("ZUN_TEST_EXEC=set net_bindip 127.0.0.3$ set net_lanqueryaddr 127.0.0.2$ set match_making_port " +
                        port + "$ set zq_matchmakingmode 0$ set zq_playername Tester");
  testsupport::ProgramWindow program(ZUN_BINARY, environment, home.SaveFolder() / "zun.log");
  ASSERT_TRUE(program.Start());

  Shot menu;
  ASSERT_TRUE(CaptureAnswering(program, host, menu, [](const Shot& s) { return s.Blue(kMenuPanelX, kMenuPanelY); }))
      << "the main menu never showed";
  std::string error;
  ASSERT_TRUE(x11::Focus(program.Window(), error)) << error;

  // The multiplayer button (repeated until the menu has taken the press).
  Shot listed;
  bool shown = false;
  for (int attempt = 0; attempt < 5 && !shown; ++attempt) {
    ASSERT_TRUE(Click(program, kMultiplayerX, kMultiplayerY));
    shown = CaptureAnswering(program, host, listed, [](const Shot& s) { return s.FirstRowNamed(); },
                             std::chrono::seconds(6));
  }
  ASSERT_TRUE(shown) << "the host's game never showed in the list";
  EXPECT_FALSE(listed.PasswordEditOn()) << "nothing is selected yet";
  EXPECT_TRUE(listed.Save("matchmaking_list.png"));

  // A click on the row selects the game: the password edit comes on.
  Shot selected;
  bool on = false;
  for (int attempt = 0; attempt < 5 && !on; ++attempt) {
    ASSERT_TRUE(Click(program, kFirstRowX, kFirstRowY));
    on = CaptureAnswering(program, host, selected, [](const Shot& s) { return s.PasswordEditOn(); },
                          std::chrono::seconds(4));
  }
  ASSERT_TRUE(on) << "the protected game's selection left the password edit off";
  EXPECT_TRUE(selected.Save("matchmaking_selected.png"));

  // Create game leads to the create-server screen with the first map's thumbnail.
  Shot create;
  bool created = false;
  for (int attempt = 0; attempt < 5 && !created; ++attempt) {
    ASSERT_TRUE(Click(program, kCreateX, kCreateY));
    created = CaptureAnswering(program, host, create, [](const Shot& s) { return s.MapThumbShown(); },
                               std::chrono::seconds(4));
  }
  ASSERT_TRUE(created) << "the create-server screen never showed";
  EXPECT_TRUE(create.Save("matchmaking_create_server.png"));

  int status = 0;
  EXPECT_TRUE(program.CloseAndWait(status));
}

}  // namespace matchmaking_xvfb_test
