// The matchmaking screen on the shipped layout over the main menu, with the program's answers
// replaced (the queries sent, the version query, the join) on a stepped clock: the connection
// type at opening and on a switch, the wait notice of the internet's version query and its
// patch offer, the refresh's interval, the details with the password edit, Enter's enabling
// and the join's request, the sort buttons, the edits' refused characters, and the ways out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baselib/cvar.h"
#include "baselib/stringtable.h"
#include "engine/render/image.h"
#include "game/session/session_cvars.h"
#include "gui/frontend/download_screen.h"
#include "gui/frontend/frontend_screens.h"
#include "gui/frontend/main_menu.h"
#include "gui/frontend/main_menu_neighbours.h"
#include "gui/frontend/matchmaking.h"
#include "gui/frontend/menu_notice.h"
#include "gui/hud/ingame_menus.h"
#include "gui/hud/interface.h"
#include "gui/hud/interface_cvars.h"
#include "gui/hud/server_list.h"
#include "net/matchmaking.h"
#include "tests/frontend/quiet_menu_neighbours.h"
#include "tests/ui/ui_layout_fixture.h"
#include "ui/button.h"
#include "ui/event.h"
#include "ui/static_elements.h"
#include "ui/text_edit.h"
#include "ui/time.h"

namespace matchmaking_test {

namespace ti = TRVInterface;

std::string Narrow(const BLWString& text) { return text.ToNarrow().GetText(); }

using frontendtest::QuietMenuNeighbours;

// What the screen sent and asked, with a version query that runs until `versionBusy` clears.
class FakeNeighbours final : public CTrvMatchmakingNeighbours {
 public:
  // Reads the UI's own frame time, so the intervals the screen measures advance with Frame() and
  // not with the wall clock.
  double GetTime() const override { return UIGetFrameTimes().engineTime; }
  void QueryLanServers(const BLString& text) override { lanQueries.emplace_back(text.GetText()); }
  void SendToMasterServer(const BLString& text) override { masterQueries.emplace_back(text.GetText()); }
  void RunMatchmakingStep() override { ++steps; }
  // Starting a query always sets versionBusy again, so a test has to clear the flag after the
  // click or opening that starts the query. Clearing it only beforehand does not end the wait.
  void StartVersionQuery() override {
    ++versionStarts;
    versionBusy = true;
  }
  void UpdateVersionQuery() override {}
  bool IsVersionQueryBusy() const override { return versionBusy; }
  // A patch is on offer exactly while patchUrl is non-empty, so a test switches the offer on by
  // setting the address alone.
  bool HasPatch() const override { return !patchUrl.empty(); }
  BLString GetPatchUrl() const override { return BLString(patchUrl.c_str()); }
  void DownloadPatch(const BLString& url) override { downloads.emplace_back(url.GetText()); }
  void ShowCursor(bool shown) override { cursorShown = shown; }
  // Each group gets its own value, 100 plus its index, so a join request with swapped groups would
  // be noticed: group 0 gives 100, group 2 gives 102.
  uint32_t GetContentValue(int group) override { return 100u + static_cast<uint32_t>(group); }
  void OpenLobbyAsClient(const TrvJoinRequest& request) override { joins.push_back(request); }
  void ShowCreateServer() override { ++createServerShown; }

  std::vector<std::string> lanQueries, masterQueries, downloads;
  std::vector<TrvJoinRequest> joins;
  int steps = 0, versionStarts = 0, createServerShown = 0;
  bool versionBusy = false;
  bool cursorShown = true;
  std::string patchUrl;
};

CTrvBaseWindow* MakeMainMenu() { return new CTrvMainMenu(); }
CTrvBaseWindow* MakeDownloadScreen() { return new CTrvDownloadScreen(); }

// Mode 3 shows as "Endless game" and mode 4 as "Challenge" in the join test below. Every entry has
// 2 of 4 places taken, so entries differ only in what the arguments set.
MatchmakingServer Server(const char* address, const char* name, int ping, bool password = false,
                         bool running = false, int mode = 3) {
  MatchmakingServer server;
  server.address = address;
  server.serverName = name;
  server.ping = ping;
  server.password = password;
  server.running = running;
  server.gameMode = mode;
  server.players = "Anna, Ben";
  server.nation = "en";
  server.playerCount = 2;
  server.maxPlayers = 4;
  server.map = "Pelan_fp2.zqm";
  return server;
}

class MatchmakingTest : public UILayoutFixture {
 protected:
  // The neighbours, the clock and the makers are installed before CreateMenus, so the screens
  // already find the replacements when they are built. The two screen pointers can only be fetched
  // after that call.
  void SetUp() override {
    UILayoutFixture::SetUp();
    ASSERT_TRUE(ti::InitElementTypes());
    ASSERT_TRUE(BLStringTable::CreateInstance()->LoadFile("base:Specs/Strings/gui.xml"));
    UISetTimeSource(&time);
    time.Advance(10.0);
    // The sort keys and the patch attempt are static and outlive the screen. Without these resets
    // a column chosen or a patch offered in an earlier test would change the starting order or
    // suppress the version query here.
    UITrvServerList::ResetSortKeys();
    CTrvMatchmaking::ResetPatchAttempt();
    CTrvMainMenu::SetNeighbours(&menuNeighbours);
    CTrvMatchmaking::SetNeighbours(&fake);
    ti::MenuMakers makers;
    makers.mainMenu = &MakeMainMenu;
    makers.downloadScreen = &MakeDownloadScreen;
    ti::SetMenuMakers(makers);
    ASSERT_TRUE(ti::CreateMenus());
    mainMenu = CTrvMainMenu::Get();
    ASSERT_NE(mainMenu, nullptr);
    mainMenu->ShowDialog();
    screen = CTrvMatchmaking::Get();
    ASSERT_NE(screen, nullptr);
    zq_playername.SetString("Player");
    zq_matchmakingmode.SetInt(0);
  }
  // The program keeps plain pointers to the fixture's neighbours and clock, so they are taken back
  // here, before those members are destroyed. The menus go first, while their neighbours are still
  // installed.
  void TearDown() override {
    FrontEnd::CloseStaticScreens();
    ti::DestroyMenus();
    ti::SetMenuMakers(ti::MenuMakers{});
    ti::SetStaticScreenCloser(nullptr);
    CTrvMainMenu::SetNeighbours(nullptr);
    CTrvMatchmaking::SetNeighbours(nullptr);
    CTrvMatchmaking::ResetPatchAttempt();
    UITrvServerList::ResetSortKeys();
    // Console variables are global to the process. They are set again here so that a later test
    // does not inherit a name, or a value such as the 7 that the opening test writes to the
    // visibility.
    zq_playername.SetString("");
    zq_matchmakingmode.SetInt(1);
    zq_createserver_visibility.SetInt(1);
    tvkalen_mode_active = false;
    UISetTimeSource(nullptr);
    UILayoutFixture::TearDown();
  }

  // The clock moves before the update, so the frame already sees the new time: after Frame(1.0f)
  // the screen runs with a time one second later.
  void Frame(float seconds = 0.01f) {
    time.Advance(seconds);
    UpdateUI();
  }
  // Opens the screen on the local network (the notice of the internet does not stand in the way).
  void OpenOnLan() {
    // The variable has to be set before ShowDialog, because the opening takes the connection type
    // from it. A failed ASSERT below leaves only this helper, not the test that called it.
    zq_matchmakingmode.SetInt(0);
    screen->ShowDialog();
    ASSERT_TRUE(screen->IsOpen());
    ASSERT_EQ(screen->GetConnectionType(), CTrvMatchmaking::kLan);
  }
  UIElement* Child(const char* name) { return screen->FindElement(name); }
  // Hands the click event straight to the screen, without a mouse position or the button's own
  // state. A click on a disabled button therefore still reaches the screen's handler, which the
  // Enter test relies on.
  void Click(const char* name) {
    UIEvent click;
    click.code = kUIEventClick;
    click.sender = Child(name);
    ASSERT_NE(click.sender, nullptr) << name;
    EXPECT_TRUE(screen->HandleEvent(click)) << name;
  }
  // An element that is absent or is not a static text yields "<missing>", so the comparison fails
  // with a readable value instead of dereferencing null.
  std::string Text(const char* name) {
    auto* text = dynamic_cast<UIStaticText*>(Child(name));
    return text != nullptr ? Narrow(text->GetText()) : std::string("<missing>");
  }
  UITrvServerList& List() { return *screen->GetList(); }
  // The list only records the selection. The frame that follows lets the screen bring the details,
  // the password edit and Enter's state in line with it.
  void Select(const char* address) {
    List().SetSelected(List().FindServer(address));
    Frame();
  }

  UIManualTimeSource time;
  QuietMenuNeighbours menuNeighbours;
  FakeNeighbours fake;
  // Both pointers are fetched from the screens' Get() after CreateMenus and must not be used once
  // TearDown has called DestroyMenus.
  CTrvMainMenu* mainMenu = nullptr;
  CTrvMatchmaking* screen = nullptr;
};

TEST_F(MatchmakingTest, TheOpeningTakesTheConnectionTypeClampedAndThePlayersName) {
  struct Case {
    int mode;
    int type;
    const char* modeText;
    bool notice;
    size_t lanQueries;
  } const cases[] = {{5, 1, "Internet", true, 0}, {1, 1, "Internet", true, 0}, {0, 0, "Local network", false, 1},
                     {-3, 0, "Local network", false, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // The assignment replaces the contents in place. The screen keeps its pointer to the same
    // object, and the counters start at zero, so one version start per internet case can be
    // expected.
    fake = FakeNeighbours{};
    zq_matchmakingmode.SetInt(c.mode);
    // 7 is neither connection type, so finding 0 or 1 afterwards proves that the opening wrote
    // this variable too.
    zq_createserver_visibility.SetInt(7);
    screen->ShowDialog();
    ASSERT_TRUE(screen->IsOpen());
    EXPECT_EQ(screen->GetConnectionType(), c.type);
    EXPECT_EQ(zq_matchmakingmode.GetInt(), c.type);
    EXPECT_EQ(zq_createserver_visibility.GetInt(), c.type);
    EXPECT_EQ(Text("textMode"), c.modeText);
    EXPECT_EQ(FrontEnd::GetMenuNotice().IsShowing(), c.notice);
    EXPECT_EQ(fake.versionStarts, c.notice ? 1 : 0);
    EXPECT_EQ(fake.cursorShown, !c.notice);
    EXPECT_EQ(screen->IsWaitingForVersion(), c.notice);
    EXPECT_EQ(fake.lanQueries.size(), c.lanQueries);
    if (c.lanQueries > 0) {
      EXPECT_EQ(fake.lanQueries[0], "game=TVPELAN");
    }
    EXPECT_TRUE(fake.masterQueries.empty()) << "the internet asks for no list at opening";
    EXPECT_EQ(Narrow(screen->GetPlayerNameEdit()->GetText()), "Player");
    screen->Close();
    // The notice is a screen of its own and can still be open after the matchmaking screen closes.
    // Left open, it would spoil the next case's check that no notice shows.
    if (FrontEnd::GetMenuNotice().IsOpen()) FrontEnd::GetMenuNotice().Close();
  }
  // Without a saved name the user's name shows.
  zq_playername.SetString("");
  OpenOnLan();
  EXPECT_EQ(Narrow(screen->GetPlayerNameEdit()->GetText()), Narrow(s_username.GetWString()));
}

TEST_F(MatchmakingTest, TheInternetsVersionQueryEndsTheWaitAndASecondSwitchShowsTheNoticeAgain) {
  zq_matchmakingmode.SetInt(1);
  screen->ShowDialog();
  ASSERT_TRUE(FrontEnd::GetMenuNotice().IsShowing());
  Frame();
  EXPECT_TRUE(FrontEnd::GetMenuNotice().IsShowing()) << "the query still runs";
  EXPECT_EQ(fake.steps, 1) << "the rest of the frame runs while the query does";
  // Clearing the flag does nothing by itself; the next frame notices that the query has ended and
  // closes the notice.
  fake.versionBusy = false;
  Frame();
  EXPECT_EQ(fake.steps, 1) << "the frame ends where the query ended";
  EXPECT_FALSE(FrontEnd::GetMenuNotice().IsOpen());
  EXPECT_TRUE(fake.cursorShown);
  EXPECT_FALSE(screen->IsWaitingForVersion());
  EXPECT_TRUE(fake.downloads.empty());
  EXPECT_TRUE(fake.masterQueries.empty()) << "the query's end asks for no list";
  Frame();
  EXPECT_GT(fake.steps, 0) << "the matchmaking step runs once the wait is over";

  // Left to the local network (which asks at once), Right back to the internet: the notice
  // and the query again.
  Click("MatchmakingBtnConnectionTypeLeft");
  EXPECT_EQ(screen->GetConnectionType(), CTrvMatchmaking::kLan);
  ASSERT_EQ(fake.lanQueries.size(), 1u);
  // With two types, a step left from the local network (0) wraps round to the internet (1). The
  // first click had gone from 1 to 0.
  Click("MatchmakingBtnConnectionTypeLeft");
  EXPECT_EQ(screen->GetConnectionType(), CTrvMatchmaking::kInternet) << "the type wraps";
  EXPECT_TRUE(FrontEnd::GetMenuNotice().IsShowing());
  EXPECT_EQ(fake.versionStarts, 2);

  // This query offers a patch: it is offered once, and no later switch waits for the query.
  fake.patchUrl = "http://192.0.2.1/patch";
  // The address is set before the flag is cleared, so the offer is already there in the frame that
  // finds the query finished.
  fake.versionBusy = false;
  Frame();
  EXPECT_EQ(fake.downloads, (std::vector<std::string>{"http://192.0.2.1/patch"}));
  EXPECT_TRUE(CTrvMatchmaking::WasPatchAttempted());
  // Two steps right go from the internet to the local network and back. The start count stays at
  // 2, one for the opening and one for the earlier switch, because the patch attempt is
  // remembered.
  Click("MatchmakingBtnConnectionTypeRight");
  Click("MatchmakingBtnConnectionTypeRight");
  EXPECT_EQ(screen->GetConnectionType(), CTrvMatchmaking::kInternet);
  EXPECT_FALSE(FrontEnd::GetMenuNotice().IsOpen());
  EXPECT_EQ(fake.versionStarts, 2);
  EXPECT_FALSE(screen->IsWaitingForVersion());
}

TEST_F(MatchmakingTest, RefreshAsksAgainOnlyTwoSecondsAfterTheLastRequestAndEmptiesTheList) {
  OpenOnLan();
  ASSERT_TRUE(List().AddOrUpdateServer(Server("10.0.0.1", "Alpha", 40)));
  // The opening itself sent the first query, so the interval counts from there: this click comes
  // at 1 s and is refused, leaving both the query count and the list as they were.
  Frame(1.0f);
  Click("btnMatchmakingRefresh");
  EXPECT_EQ(fake.lanQueries.size(), 1u) << "1 s after the request";
  EXPECT_EQ(List().GetCount(), 1);
  // Now 2.05 s have passed since the opening's query. The refused click did not restart the
  // interval; had it done so, this one would come only 1.05 s later and be refused as well.
  Frame(1.05f);
  Click("btnMatchmakingRefresh2");
  EXPECT_EQ(fake.lanQueries.size(), 2u);
  EXPECT_EQ(List().GetCount(), 0);
  // On the internet the master server is asked with the modification and the language.
  fake.versionBusy = false;
  Click("MatchmakingBtnConnectionTypeRight");
  // The switch has just started a version query, which set the flag again. It must be cleared here
  // so that the next frame ends the wait and takes the notice away.
  fake.versionBusy = false;
  Frame();
  // 2.5 s is more than the two-second interval, so the refresh cannot be refused for coming too
  // early.
  Frame(2.5f);
  Click("btnMatchmakingRefresh");
  ASSERT_EQ(fake.masterQueries.size(), 1u);
  // The expected text is built from the same variables the query uses, so the test holds for
  // whatever modification and language are set.
  EXPECT_EQ(fake.masterQueries[0], "game=TVPELAN;mod=" + std::string(zq_mod.GetString().GetText()) +
                                       ";lang=" + std::string(s_language.GetString().GetText()));
}

TEST_F(MatchmakingTest, TheDetailsFollowTheSelectionAndOnlyAnOpenProtectedGameTakesAPassword) {
  OpenOnLan();
  Frame();
  EXPECT_FALSE(Child("textEmptyList")->IsSleeping()) << "the list is empty";
  EXPECT_TRUE(Child("boxServerDetails")->IsSleeping());
  screen->AddServer(Server("10.0.0.1", "Open", 40));
  screen->AddServer(Server("10.0.0.2", "Locked", 50, true));
  screen->AddServer(Server("10.0.0.3", "Locked and started", 60, true, true));
  Frame();
  EXPECT_TRUE(Child("textEmptyList")->IsSleeping());

  Select("10.0.0.2");
  EXPECT_FALSE(Child("boxServerDetails")->IsSleeping());
  EXPECT_EQ(Text("textTitleServerName"), "Locked");
  EXPECT_EQ(Text("textPlayers"), "Players: Anna, Ben");
  // The entry's nation is the lower-case "en"; the details show it in capitals.
  EXPECT_EQ(Text("textNationality"), "Language: EN");
  EXPECT_FALSE(Child("MatchmakingPasswordTitle")->IsSleeping());
  UITextEdit* password = screen->GetPasswordEdit();
  EXPECT_FALSE(password->IsDisabled());
  EXPECT_TRUE(password->IsPasswordMode());
  password->SetText(BLWString(u"secret"));

  struct Case {
    const char* address;
    const char* name;
  } const closed[] = {{"10.0.0.1", "Open"}, {"10.0.0.3", "Locked and started"}};
  // Each round goes back to the protected game and types a password first, since the round before
  // has emptied the edit. Only then does an empty edit show that the change of selection cleared
  // it.
  for (const Case& c : closed) {
    SCOPED_TRACE(c.name);
    Select("10.0.0.2");
    password->SetText(BLWString(u"secret"));
    Select(c.address);
    EXPECT_EQ(Text("textTitleServerName"), c.name);
    EXPECT_TRUE(Child("MatchmakingPasswordTitle")->IsSleeping());
    EXPECT_TRUE(password->IsDisabled());
    EXPECT_TRUE(password->GetText().IsEmpty());
  }
  // A switch of the type empties the list and the details.
  fake.versionBusy = false;
  Click("MatchmakingBtnConnectionTypeRight");
  fake.versionBusy = false;
  // Two frames are needed: the first stops where it finds the version query finished, and the
  // second runs in full and updates the details and the empty-list text.
  Frame();
  Frame();
  EXPECT_EQ(List().GetCount(), 0);
  EXPECT_TRUE(Child("boxServerDetails")->IsSleeping());
  EXPECT_FALSE(Child("textEmptyList")->IsSleeping());
}

TEST_F(MatchmakingTest, EnterNeedsAnOpenGameAndANameWithMoreThanSpacesAndJoinsWithTheRequest) {
  OpenOnLan();
  screen->AddServer(Server("10.0.0.1", "Endless", 40, true));
  screen->AddServer(Server("10.0.0.2", "Started", 50, false, true));
  screen->AddServer(Server("10.0.0.3", "Challenge", 60, false, false, 4));
  UITextEdit* name = screen->GetPlayerNameEdit();
  Frame();
  EXPECT_FALSE(screen->IsEnterEnabled()) << "nothing selected";
  struct Case {
    const char* address;
    const char16_t* name;
    bool enabled;
  } const cases[] = {{"10.0.0.1", u"Kim", true},  {"10.0.0.1", u"   ", false}, {"10.0.0.1", u"", false},
                     {"10.0.0.1", u" K ", true}, {"10.0.0.2", u"Kim", false}};
  // The cases separate the two conditions: a name of three spaces or none fails on a joinable
  // game, " K " passes because one character is not a space, and a valid name fails on a started
  // game.
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(BLWString(c.name)) + "@" + c.address);
    name->SetText(BLWString(c.name));
    Select(c.address);
    EXPECT_EQ(screen->IsEnterEnabled(), c.enabled);
    if (!c.enabled) {
      // The click reaches the handler although the button is disabled, so this checks that the
      // handler itself refuses to join.
      Click("MatchmakingBtnEnter");
      EXPECT_TRUE(fake.joins.empty());
      EXPECT_TRUE(screen->IsOpen());
    }
  }

  // Enter with a protected game: the name is kept, the request goes to the lobby in its order.
  name->SetText(BLWString(u"Kim"));
  Select("10.0.0.1");
  // The password has to be typed after the selection. The last case left an unprotected game
  // selected, for which the edit is disabled and emptied.
  screen->GetPasswordEdit()->SetText(BLWString(u"pw"));
  Click("MatchmakingBtnEnter2");
  EXPECT_EQ(Narrow(zq_playername.GetWString()), "Kim");
  ASSERT_EQ(fake.joins.size(), 1u);
  // This reference is valid only until the next join, whose push_back may move the vector's
  // elements. The checks after the second join index the vector anew.
  const TrvJoinRequest& join = fake.joins[0];
  EXPECT_EQ(Narrow(join.playerName), "Kim");
  EXPECT_EQ(Narrow(join.password), "pw");
  EXPECT_EQ(join.address, "10.0.0.1");
  EXPECT_EQ(join.contentValues[0], 100u);
  EXPECT_EQ(join.contentValues[2], 102u);
  EXPECT_FALSE(join.internet);
  EXPECT_EQ(join.maxPlayers, 4);
  EXPECT_EQ(Narrow(join.serverName), "Endless");
  EXPECT_EQ(Narrow(join.gameModeText), "Endless game");
  EXPECT_FALSE(screen->IsOpen());
  EXPECT_EQ(zq_matchmakingmode.GetInt(), 0);

  // The list's row activation joins the challenge without touching the saved name.
  OpenOnLan();
  screen->AddServer(Server("10.0.0.3", "Challenge", 60, false, false, 4));
  screen->GetPlayerNameEdit()->SetText(BLWString(u"Other"));
  Select("10.0.0.3");
  UIEvent activated;
  // A row's activation arrives as the list's own event code with the list as sender, not as a
  // button click. It fills the request with the typed name "Other", while the saved name stays
  // "Kim".
  activated.code = kUITrvServerListJoin;
  activated.sender = screen->GetList();
  EXPECT_TRUE(screen->HandleEvent(activated));
  ASSERT_EQ(fake.joins.size(), 2u);
  EXPECT_EQ(Narrow(fake.joins[1].gameModeText), "Challenge");
  EXPECT_EQ(Narrow(fake.joins[1].playerName), "Other");
  EXPECT_EQ(Narrow(zq_playername.GetWString()), "Kim");
}

TEST_F(MatchmakingTest, TheLatencySortButtonReversesTheOrderAndAnotherButtonSwitchesTheColumn) {
  OpenOnLan();
  // The pings put the names in the order Alpha (20), Charlie (50), Bravo (80). That differs from
  // the alphabetical order both forwards and reversed, so each check below can tell which column
  // and direction are in force.
  screen->AddServer(Server("10.0.0.1", "Bravo", 80));
  screen->AddServer(Server("10.0.0.2", "Alpha", 20));
  screen->AddServer(Server("10.0.0.3", "Charlie", 50));
  const auto names = [&] {
    std::vector<std::string> out;
    for (int i = 0; i < List().GetCount(); ++i) out.push_back(Narrow(List().GetEntry(i)->serverName));
    return out;
  };
  ASSERT_EQ(UITrvServerList::GetSortColumn(), UITrvServerList::kPing);
  ASSERT_EQ(names(), (std::vector<std::string>{"Alpha", "Charlie", "Bravo"}));
  Click("MatchmakingBtnSortLatency");
  EXPECT_EQ(names(), (std::vector<std::string>{"Bravo", "Charlie", "Alpha"}));
  EXPECT_EQ(UITrvServerList::GetSortDirection(), 1);
  Click("MatchmakingBtnSortLatency");
  EXPECT_EQ(names(), (std::vector<std::string>{"Alpha", "Charlie", "Bravo"}));
  // A newly chosen column starts in ascending order.
  Click("MatchmakingBtnSortServerName");
  EXPECT_EQ(UITrvServerList::GetSortColumn(), UITrvServerList::kServerName);
  EXPECT_EQ(names(), (std::vector<std::string>{"Alpha", "Bravo", "Charlie"}));
  struct Case {
    const char* button;
    int column;
  } const cases[] = {{"MatchmakingBtnSortProtected", UITrvServerList::kPassword},
                     {"MatchmakingBtnSortSlots", UITrvServerList::kFreeSlots},
                     {"MatchmakingBtnSortMission", UITrvServerList::kMapTitle},
                     {"MatchmakingBtnSortGametype", UITrvServerList::kGameMode}};
  for (const Case& c : cases) {
    Click(c.button);
    EXPECT_EQ(UITrvServerList::GetSortColumn(), c.column) << c.button;
  }
}

TEST_F(MatchmakingTest, BothEditsKeepTheirTextOnTheFirstKeyAndRefuseTheSeparators) {
  OpenOnLan();
  screen->AddServer(Server("10.0.0.1", "Locked", 40, true));
  // The password edit is enabled only while a joinable protected game is selected, so one is added
  // and selected before either edit is typed into.
  Select("10.0.0.1");
  for (UITextEdit* edit : {screen->GetPlayerNameEdit(), screen->GetPasswordEdit()}) {
    SCOPED_TRACE(Narrow(edit->GetId().ToWide()));
    edit->SetText(BLWString(u"ab"));
    edit->SetFocus();
    // The caret stands behind "ab", so an accepted character is appended. The result "abc" shows
    // both that the first key did not replace the text and that only the c got through.
    edit->SetCaret(2);
    // The literal is split before the c because a hexadecimal escape takes in every hex digit that
    // follows, and \x1fc would be a single character. Looping over a std::u16string also leaves
    // out the terminating zero that the bare array would pass to OnChar.
    for (char16_t c : std::u16string(u"\";=_\x01\x1f" u"c")) edit->OnChar(c);
    EXPECT_EQ(Narrow(edit->GetText()), "abc");
  }
}

TEST_F(MatchmakingTest, BackAndEscapeReturnToTheMainMenuAndCreateServerOpensItsScreen) {
  OpenOnLan();
  // 100 frames of 0.02 s make 2 s, which lets the panels finish sliding in. Until then the way
  // back is refused, as the Escape part below shows.
  for (int i = 0; i < 100; ++i) Frame(0.02f);
  Click("MatchmakingBtnBack");
  // The click only records where to go. The screen stays open until its panels have slid out, and
  // the main menu wakes after that.
  EXPECT_EQ(screen->GetPendingTarget(), CTrvMatchmaking::Target::kBack);
  Frame();
  EXPECT_TRUE(screen->IsOpen()) << "the panels slide out first";
  // The loop ends as soon as the screen closes and gives up after 2 s, so a slide-out that never
  // finishes fails the check below instead of hanging the test.
  for (int i = 0; i < 100 && screen->IsOpen(); ++i) Frame(0.02f);
  EXPECT_FALSE(screen->IsOpen());
  EXPECT_FALSE(mainMenu->IsSleeping());

  // Escape does the same; it is ignored while both left panels still slide in.
  OpenOnLan();
  // Called directly after the opening, without a frame in between, so the panels are still at the
  // start of their way in.
  screen->Back();
  EXPECT_EQ(screen->GetPendingTarget(), CTrvMatchmaking::Target::kNone) << "both panels animate";
  for (int i = 0; i < 100; ++i) Frame(0.02f);
  EXPECT_TRUE(FrontEnd::OfferEscape());
  EXPECT_EQ(screen->GetPendingTarget(), CTrvMatchmaking::Target::kBack);
  for (int i = 0; i < 100 && screen->IsOpen(); ++i) Frame(0.02f);
  EXPECT_FALSE(screen->IsOpen());

  // Create server: the name is kept, no slide-out, the create-server screen comes.
  OpenOnLan();
  for (int i = 0; i < 100; ++i) Frame(0.02f);
  screen->GetPlayerNameEdit()->SetText(BLWString(u"Host"));
  Click("btnCreateServer");
  EXPECT_EQ(Narrow(zq_playername.GetWString()), "Host");
  // A single frame is enough here, because this way out closes the screen without waiting for the
  // panels.
  Frame();
  EXPECT_FALSE(screen->IsOpen());
  EXPECT_EQ(fake.createServerShown, 1);
}

}  // namespace matchmaking_test
