// The create-server screen on the shipped layout over the main menu, with the lobby and the
// data catalogue replaced, on a stepped clock: the settings taken from their variables with
// their clamps, the selectors' steps in both looks, Create's enabling and the request it hands
// to the lobby, the server name's variable after each change, the refused characters, and Back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baselib/cvar.h"
#include "baselib/stringtable.h"
#include "engine/render/image.h"
#include "game/session/session_cvars.h"
#include "gui/frontend/create_server.h"
#include "gui/frontend/download_screen.h"
#include "gui/frontend/frontend_screens.h"
#include "gui/frontend/main_menu.h"
#include "gui/frontend/main_menu_neighbours.h"
#include "gui/hud/ingame_menus.h"
#include "gui/hud/interface.h"
#include "gui/hud/interface_cvars.h"
#include "tests/frontend/quiet_menu_neighbours.h"
#include "tests/ui/ui_layout_fixture.h"
#include "ui/button.h"
#include "ui/event.h"
#include "ui/static_elements.h"
#include "ui/text_edit.h"
#include "ui/time.h"

namespace create_server_test {

namespace ti = TRVInterface;

// The result owns its characters, so it outlives the temporary narrow string it is built from, and
// gtest prints it readably when a comparison fails.
std::string Narrow(const BLWString& text) { return text.ToNarrow().GetText(); }

using frontendtest::QuietMenuNeighbours;

// Stands in for the lobby and the matchmaking screen. It opens nothing and records the calls, so a
// test can check that a call came, how often and with which request.
class FakeNeighbours final : public CTrvCreateServerNeighbours {
 public:
  // Gives 7, 8 and 9. The values differ so that a request with two of them swapped, or one
  // repeated, doesn't pass for a right one.
  void GetContentValues(uint32_t (&values)[3]) override {
    for (int i = 0; i < 3; ++i) values[i] = 7u + static_cast<uint32_t>(i);
  }
  // Keeps a copy, because the tests read the request after the click that made it has returned.
  void OpenLobbyAsHost(const TrvHostRequest& request) override { hosts.push_back(request); }
  void ShowLobby() override { ++lobbyShown; }
  void ShowMatchmaking() override { ++matchmakingShown; }

  std::vector<TrvHostRequest> hosts;
  int lobbyShown = 0, matchmakingShown = 0;
};

CTrvBaseWindow* MakeMainMenu() { return new CTrvMainMenu(); }
CTrvBaseWindow* MakeDownloadScreen() { return new CTrvDownloadScreen(); }

class CreateServerTest : public UILayoutFixture {
 protected:
  // The factories are registered before CreateMenus, which needs them to make the menus, and the
  // string table is loaded before a test compares texts such as "4 players". A failed ASSERT here
  // keeps gtest from running the test body, so the tests can use `screen` without checking it.
  void SetUp() override {
    UILayoutFixture::SetUp();
    ASSERT_TRUE(ti::InitElementTypes());
    ASSERT_TRUE(BLStringTable::CreateInstance()->LoadFile("base:Specs/Strings/gui.xml"));
    UISetTimeSource(&time);
    CTrvMainMenu::SetNeighbours(&menuNeighbours);
    CTrvCreateServer::SetNeighbours(&fake);
    ti::MenuMakers makers;
    makers.mainMenu = &MakeMainMenu;
    makers.downloadScreen = &MakeDownloadScreen;
    ti::SetMenuMakers(makers);
    ASSERT_TRUE(ti::CreateMenus());
    CTrvMainMenu::Get()->ShowDialog();
    screen = CTrvCreateServer::Get();
    ASSERT_NE(screen, nullptr);
    zq_playername.SetString("Host");
  }
  // The variables, the edition flag and the registered pointers are global and outlive the
  // fixture. Without the resets the next test would start from the last one's settings: the
  // selector test sets nothing itself and counts on 4 players, mode 3, visibility 1 and map 0. The
  // neighbours and the time source are fixture members, so they are unregistered before they are
  // destroyed.
  void TearDown() override {
    FrontEnd::CloseStaticScreens();
    ti::DestroyMenus();
    ti::SetMenuMakers(ti::MenuMakers{});
    ti::SetStaticScreenCloser(nullptr);
    CTrvMainMenu::SetNeighbours(nullptr);
    CTrvCreateServer::SetNeighbours(nullptr);
    zq_playername.SetString("");
    zq_createserver_numplayers.SetInt(4);
    zq_createserver_servername.SetString("");
    zq_createserver_visibility.SetInt(1);
    zq_createserver_gamemode.SetInt(3);
    tpelan_multiplay_map.SetInt(0);
    tvkalen_mode_active = false;
    UISetTimeSource(nullptr);
    UILayoutFixture::TearDown();
  }

  // The time moves before the update, so the update already sees the new time.
  void Frame(float seconds = 0.01f) {
    time.Advance(seconds);
    UpdateUI();
  }
  void Open() {
    screen->ShowDialog();
    ASSERT_TRUE(screen->IsOpen());
  }
  // Hands the event straight to the screen with the named element as its sender, with no mouse
  // position involved. The screen has to report the event as handled.
  void Click(const char* name) {
    UIEvent click;
    click.code = kUIEventClick;
    click.sender = screen->FindElement(name);
    ASSERT_NE(click.sender, nullptr) << name;
    EXPECT_TRUE(screen->HandleEvent(click)) << name;
  }
  // An element that is absent or no static text gives "<missing>", so the comparison fails with a
  // readable message and no null pointer is followed.
  std::string Text(const char* name) {
    auto* text = dynamic_cast<UIStaticText*>(screen->FindElement(name));
    return text != nullptr ? Narrow(text->GetText()) : std::string("<missing>");
  }

  UIManualTimeSource time;
  QuietMenuNeighbours menuNeighbours;
  FakeNeighbours fake;
  CTrvCreateServer* screen = nullptr;
};

TEST_F(CreateServerTest, TheSettingsComeFromTheirVariablesClampedAndAreWrittenBack) {
  // Values out of range don't all go to the nearest bound. Mode 7 becomes 3 although 4 is valid,
  // and map 4 becomes 0 in the Pelan look although 3 is valid; with Kalen active map 4 stays.
  // Player counts go to the nearer end, 9 to 4 and 1 to 2, as do visibilities, 5 to 1 and -2 to 0.
  struct Case {
    bool kalen;
    int mode, visibility, players, map;
    int wantMode, wantVisibility, wantPlayers, wantMap;
    const char *modeText, *visibilityText, *playersText, *mapText;
  } const cases[] = {
      {false, 7, 5, 9, 4, 3, 1, 4, 0, "Endless", "Public", "4 players", "Pelan: Old Town"},
      {false, 4, -2, 1, 3, 4, 0, 2, 3, "Challenge", "Local network only", "2 players", "Ostrel"},
      {true, 3, 1, 3, 4, 3, 1, 3, 4, "Endless", "Public", "3 players", "Kalen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " map " << c.map << (c.kalen ? " Kalen" : " Pelan"));
    // The flag and the variables are set before the screen opens, because opening is what reads
    // and clamps them.
    tvkalen_mode_active = c.kalen;
    zq_createserver_gamemode.SetInt(c.mode);
    zq_createserver_visibility.SetInt(c.visibility);
    zq_createserver_numplayers.SetInt(c.players);
    tpelan_multiplay_map.SetInt(c.map);
    zq_createserver_servername.SetString("Station");
    Open();
    // Each of the four numbers is checked twice, on the screen and in its variable, which shows
    // that the clamped value was also written back.
    EXPECT_EQ(screen->GetGameMode(), c.wantMode);
    EXPECT_EQ(zq_createserver_gamemode.GetInt(), c.wantMode);
    EXPECT_EQ(screen->GetVisibility(), c.wantVisibility);
    EXPECT_EQ(zq_createserver_visibility.GetInt(), c.wantVisibility);
    EXPECT_EQ(screen->GetPlayerCount(), c.wantPlayers);
    EXPECT_EQ(zq_createserver_numplayers.GetInt(), c.wantPlayers);
    EXPECT_EQ(screen->GetMap(), c.wantMap);
    EXPECT_EQ(tpelan_multiplay_map.GetInt(), c.wantMap);
    EXPECT_EQ(Text("textMode"), c.modeText);
    EXPECT_EQ(Text("textVisibility"), c.visibilityText);
    EXPECT_EQ(Text("textNumPlayers"), c.playersText);
    EXPECT_EQ(Text("textMap"), c.mapText);
    EXPECT_EQ(Narrow(screen->GetEdit("editServerName")->GetText()), "Station");
    EXPECT_EQ(Narrow(screen->GetEdit("editPlayerName")->GetText()), "Host");
    // The next case has to open a closed screen, so that its own variables are read.
    screen->Close();
  }
}

TEST_F(CreateServerTest, TheSelectorsStepAndWrapWithTheCurrentEditionsMapOnlyInItsLook) {
  Open();
  // The rows build on each other: each gives the whole state after its press, starting from 4
  // players, mode 3 and visibility 1. The player count runs 4, 3, 2, then wraps to 4, and forwards
  // from 4 to 2 and 3. The other two values are checked too, so a button that moves the wrong
  // selector fails.
  struct Step {
    const char* button;
    int players, mode, visibility;
  } const steps[] = {{"btnPrevNumPlayers", 3, 3, 1}, {"btnPrevNumPlayers", 2, 3, 1}, {"btnPrevNumPlayers", 4, 3, 1},
                     {"btnNextNumPlayers", 2, 3, 1}, {"btnNextNumPlayers", 3, 3, 1}, {"btnNextMode", 3, 4, 1},
                     {"btnPrevMode", 3, 3, 1},        {"btnPrevVisibility", 3, 3, 0}, {"btnNextVisibility", 3, 3, 1}};
  for (const Step& s : steps) {
    Click(s.button);
    EXPECT_EQ(screen->GetPlayerCount(), s.players) << s.button;
    EXPECT_EQ(screen->GetGameMode(), s.mode) << s.button;
    EXPECT_EQ(screen->GetVisibility(), s.visibility) << s.button;
  }
  EXPECT_EQ(zq_createserver_numplayers.GetInt(), 3);
  // The maps: four in the predecessor's look, five in the current one's.
  for (const bool kalen : {false, true}) {
    SCOPED_TRACE(kalen ? "Kalen" : "Pelan");
    tvkalen_mode_active = kalen;
    // Both looks start from map 0, so the two expected lists don't depend on where the previous
    // round stopped.
    screen->SetMap(0);
    std::vector<int> forward, backward;
    for (int i = 0; i < 5; ++i) {
      Click("btnNextMap");
      forward.push_back(screen->GetMap());
    }
    // Starts where the forward presses ended. In the Pelan look that is map 1, giving 0, 3, 2, 1,
    // 0; with Kalen it is map 0, giving 4, 3, 2, 1, 0. Both end at 0, the value expected in the
    // variable below.
    for (int i = 0; i < 5; ++i) {
      Click("btnPrevMap");
      backward.push_back(screen->GetMap());
    }
    EXPECT_EQ(forward, kalen ? (std::vector<int>{1, 2, 3, 4, 0}) : (std::vector<int>{1, 2, 3, 0, 1}));
    EXPECT_EQ(backward, kalen ? (std::vector<int>{4, 3, 2, 1, 0}) : (std::vector<int>{0, 3, 2, 1, 0}));
    EXPECT_EQ(tpelan_multiplay_map.GetInt(), 0);
  }
}

TEST_F(CreateServerTest, CreateNeedsANameWithMoreThanBlanksAndHandsTheSettingsToTheLobby) {
  Open();
  UITextEdit* name = screen->GetEdit("editPlayerName");
  name->SetText(BLWString(u"   "));
  // The enabling is read after a frame, so the screen has had an update since the text changed.
  Frame();
  EXPECT_FALSE(screen->IsCreateEnabled());
  // Called directly, past the button: the method has to refuse a blank name by itself, not rely on
  // the button being disabled.
  screen->CreateServer();
  EXPECT_TRUE(fake.hosts.empty());

  name->SetText(BLWString(u"Kim"));
  screen->GetEdit("editServerName")->SetText(BLWString());
  screen->GetEdit("editPassword")->SetText(BLWString(u"pw"));
  // From the defaults these presses give visibility 0, which arrives as lanOnly, mode 4, 3 players
  // and map 1, which arrives as the file Pelan_fp2.zqm.
  Click("btnPrevVisibility");
  Click("btnNextMode");
  Click("btnPrevNumPlayers");
  Click("btnNextMap");
  Frame();
  EXPECT_TRUE(screen->IsCreateEnabled()) << "an empty server name is allowed";
  Click("CreateServerBtnCreate2");
  EXPECT_EQ(Narrow(zq_playername.GetWString()), "Kim");
  // Has to be fatal, because the next line takes the first element.
  ASSERT_EQ(fake.hosts.size(), 1u);
  const TrvHostRequest& host = fake.hosts[0];
  EXPECT_EQ(Narrow(host.playerName), "Kim");
  EXPECT_EQ(Narrow(host.serverName), "");
  EXPECT_EQ(Narrow(host.password), "pw");
  EXPECT_EQ(host.gameMode, 4);
  EXPECT_TRUE(host.lanOnly);
  EXPECT_EQ(host.contentValues[0], 7u);
  EXPECT_EQ(host.contentValues[2], 9u);
  EXPECT_EQ(host.maxPlayers, 3);
  EXPECT_EQ(host.mapFile, "Pelan_fp2.zqm");
  EXPECT_EQ(fake.lobbyShown, 0) << "the lobby comes once the button's animation ends";
  // At most 50 frames of 0.02 s, one second in all. The bound makes a screen that doesn't close
  // fail the test instead of hanging it.
  for (int i = 0; i < 50 && screen->IsOpen(); ++i) Frame(0.02f);
  EXPECT_FALSE(screen->IsOpen());
  EXPECT_EQ(fake.lobbyShown, 1);
  EXPECT_EQ(fake.matchmakingShown, 0);
}

TEST_F(CreateServerTest, TheServerNameReachesItsVariableInTheFrameAfterEachChangeAlsoOnTheWayBack) {
  Open();
  // One second of frames passes first, so the changes below don't fall into the opening.
  for (int i = 0; i < 50; ++i) Frame(0.02f);
  UITextEdit* server = screen->GetEdit("editServerName");
  // The last text is empty on purpose: clearing the entry has to reach the variable as well.
  for (const char16_t* text : {u"Fire", u"Fire Station", u""}) {
    server->SetText(BLWString(text));
    Frame();
    EXPECT_EQ(Narrow(zq_createserver_servername.GetWString()), Narrow(BLWString(text)));
  }
  // The text changes and Back is pressed with no frame in between, so the variable can get "Last"
  // only from a frame that runs after the press.
  server->SetText(BLWString(u"Last"));
  Click("CreateServerBtnBack");
  Frame();
  EXPECT_EQ(Narrow(zq_createserver_servername.GetWString()), "Last");
  for (int i = 0; i < 50 && screen->IsOpen(); ++i) Frame(0.02f);
  EXPECT_FALSE(screen->IsOpen());
  EXPECT_EQ(fake.matchmakingShown, 1);
  EXPECT_TRUE(fake.hosts.empty());
}

TEST_F(CreateServerTest, TheThreeEntriesKeepTheirTextAndRefuseTheSeparators) {
  Open();
  for (const char* id : {"editPlayerName", "editServerName", "editPassword"}) {
    SCOPED_TRACE(id);
    UITextEdit* edit = screen->GetEdit(id);
    ASSERT_NE(edit, nullptr);
    edit->SetText(BLWString(u"ab"));
    edit->SetFocus();
    // Puts the caret behind "ab", so that an accepted character is appended and the result reads
    // "abc".
    edit->SetCaret(2);
    // The literal is split before the c because a hex escape takes every hex digit that follows:
    // written in one piece, \x1fc would be a single character. The quote, semicolon, equals sign,
    // underscore and both control characters must be dropped, and the c shows that the entry still
    // takes input afterwards.
    for (char16_t c : std::u16string(u"\";=_\x01\x1f" u"c")) edit->OnChar(c);
    EXPECT_EQ(Narrow(edit->GetText()), "abc");
  }
}

}  // namespace create_server_test
