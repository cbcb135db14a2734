// The multiplayer lobby on the shipped layout over the main menu, with the session, the version
// query and the other screens replaced, on a stepped clock; the rows come from the network
// link's own lobby as the lobby events fill it: the host alone, a client's own row, the player
// buttons and the kick, the chat, Escape in the chat, the way back and the connection time-out;
// and the lobby finish screen's messages, the host's publishing and a client's, and the finish.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baselib/stringtable.h"
#include "engine/render/image.h"
#include "gui/frontend/create_server.h"
#include "gui/frontend/download_screen.h"
#include "gui/frontend/frontend_screens.h"
#include "game/multiplayer/freeplay_events.h"
#include "gui/frontend/lobby_finish.h"
#include "gui/frontend/lobby_screen.h"
#include "gui/frontend/main_menu.h"
#include "gui/frontend/main_menu_neighbours.h"
#include "gui/frontend/matchmaking.h"
#include "gui/hud/ingame_menus.h"
#include "gui/hud/interface.h"
#include "gui/hud/interface_cvars.h"
#include "gui/scroll_text.h"
#include "tests/frontend/quiet_menu_neighbours.h"
#include "tests/ui/ui_layout_fixture.h"
#include "ui/button.h"
#include "ui/event.h"
#include "ui/static_elements.h"
#include "ui/text_edit.h"
#include "ui/time.h"

namespace lobby_screen_test {

namespace ti = TRVInterface;

// The narrow text is a temporary, so it is copied into a std::string before it ends; expectations
// then compare by content and not by pointer.
std::string Narrow(const BLWString& text) { return text.ToNarrow().GetText(); }

using frontendtest::QuietMenuNeighbours;

// The session as the lobby sees it: hosting and joining succeed and change the kind.
class FakeNeighbours final : public CTrvLobbyNeighbours {
 public:
  // Reads the UI's frame time, which the fixture steps by hand, so the five-second time-out can be
  // tested without real waiting.
  double GetTime() const override { return UIGetFrameTimes().engineTime; }
  void StartVersionQuery() override { ++versionStarts; }
  void UpdateVersionQuery() override {}
  bool IsVersionQueryBusy() const override { return false; }
  bool IsPatchBlocking() const override { return false; }
  bool IsLoadingScreenOpen() const override { return false; }
  // Keeps only the server name, since that is what shows whether the lobby trimmed the blanks
  // before handing it on.
  void PrepareSession(const BLWString& /*playerName*/, const BLWString& /*password*/, const BLWString& server,
                      const uint32_t (&/*contentValues*/)[3], int /*maxPlayers*/) override {
    serverName = Narrow(server);
  }
  // Succeeds at once and moves the kind to 7, the value HasServer compares with; joining gives 8
  // and leaving 0, so a test can tell from the kind which call came last.
  bool HostGame(const BLWString& /*playerName*/, bool /*lanOnly*/) override {
    ++hosted;
    kind = 7;
    return true;
  }
  bool JoinGame(const std::string& address) override {
    joined.push_back(address);
    kind = 8;
    return true;
  }
  void LeaveSession() override {
    ++leaves;
    kind = 0;
  }
  int GetSessionKind() const override { return kind; }
  int CountPlayers() const override { return players; }
  bool HasServer() const override { return kind == 7; }
  // Slots count as active from 0 up: with players at 3, slots 0, 1 and 2 are active and slot 3 is
  // not. The rows' names and ready flags live in the lobby's model, so a test that adds a player
  // sets both.
  bool IsPlayerActive(int slot) const override { return slot < players; }
  void RunNetworkStep() override { ++steps; }
  void SendReady(bool ready) override { readies.push_back(ready); }
  void KickPlayer(int slot) override { kicked.push_back(slot); }
  // Joins kind and map with a blank, so one string such as "4 Pelan_fp2.zqm" checks both arguments
  // and their pairing.
  bool StartGame(int32_t startKind, const BLWString& map) override {
    starts.push_back(std::to_string(startKind) + " " + Narrow(map));
    return true;
  }
  void SendChat(const BLWString& sender, const BLWString& text) override {
    chats.push_back(Narrow(sender) + ": " + Narrow(text));
  }
  void ShowCreateServer() override { ++createServerShown; }
  void ShowMatchmaking() override { ++matchmakingShown; }
  void ShowNotice(const char* textId) override { notices.emplace_back(textId); }

  // The defaults describe a host alone before any session. Assigning a fresh FakeNeighbours
  // returns to them while the object keeps its address, so the pointer given to CTrvLobby stays
  // good.
  int kind = 0, players = 1, versionStarts = 0, hosted = 0, leaves = 0, steps = 0;
  int createServerShown = 0, matchmakingShown = 0;
  std::string serverName;
  std::vector<std::string> joined, starts, chats, notices;
  std::vector<bool> readies;
  std::vector<int> kicked;
};

CTrvBaseWindow* MakeMainMenu() { return new CTrvMainMenu(); }
CTrvBaseWindow* MakeDownloadScreen() { return new CTrvDownloadScreen(); }

LobbyEntry Entry(const char16_t* name, bool ready = false) {
  LobbyEntry entry;
  entry.occupied = true;
  entry.name = BLWString(name);
  entry.ready = ready;
  return entry;
}

// Runs the real lobby and main menu on fakes and a hand-stepped clock. The clock and the fakes are
// members handed out by address, so TearDown has to take each of them back before the fixture
// goes.
class LobbyTest : public UILayoutFixture {
 protected:
  void SetUp() override {
    UILayoutFixture::SetUp();
    ASSERT_TRUE(ti::InitElementTypes());
    ASSERT_TRUE(BLStringTable::CreateInstance()->LoadFile("base:Specs/Strings/gui.xml"));
    UISetTimeSource(&time);
    time.Advance(10.0);
    // Both sets of neighbours are in place before the menus are created and shown, so the screens
    // never run with the wrong ones.
    CTrvMainMenu::SetNeighbours(&menuNeighbours);
    CTrvLobby::SetNeighbours(&fake);
    ti::MenuMakers makers;
    makers.mainMenu = &MakeMainMenu;
    makers.downloadScreen = &MakeDownloadScreen;
    ti::SetMenuMakers(makers);
    ASSERT_TRUE(ti::CreateMenus());
    CTrvMainMenu::Get()->ShowDialog();
    // Borrowed from the created menus: it can be fetched only after CreateMenus, and the tests do
    // not delete it.
    lobby = CTrvLobby::Get();
    ASSERT_NE(lobby, nullptr);
  }
  // The screens go first and their neighbours after them, so nothing closing is left without its
  // fakes. The model is reached through a static call and outlives the test; without the Reset its
  // rows and server name would show up in the next one.
  void TearDown() override {
    FrontEnd::CloseStaticScreens();
    ti::DestroyMenus();
    ti::SetMenuMakers(ti::MenuMakers{});
    ti::SetStaticScreenCloser(nullptr);
    CTrvMainMenu::SetNeighbours(nullptr);
    CTrvLobby::SetNeighbours(nullptr);
    CTrvLobby::Model().Reset();
    UISetTimeSource(nullptr);
    UILayoutFixture::TearDown();
  }

  // Time moves before the update, so the update already sees the new moment. The default step is
  // small enough that a few frames stay far below the connection time-out: four of them make 0.04
  // seconds.
  void Frame(float seconds = 0.01f) {
    time.Advance(seconds);
    UpdateUI();
  }
  // The blanks around the names are deliberate, as the tests expect "Station" and "Hanna" without
  // them. Mode and map file come back in the recorded start as "4 Pelan_fp2.zqm". A failed ASSERT
  // in this helper ends only the helper, not the calling test.
  void OpenHost(const char16_t* server = u"  Station  ") {
    TrvHostRequest request;
    request.playerName = BLWString(u"  Hanna");
    request.serverName = BLWString(server);
    request.gameMode = 4;
    request.lanOnly = true;
    request.maxPlayers = 3;
    request.mapFile = "Pelan_fp2.zqm";
    lobby->OpenAsHost(request);
    lobby->ShowDialog();
    ASSERT_TRUE(lobby->IsOpen());
  }
  // The server name in this request does not count as the server having answered: the lobby still
  // times out unless the model receives a name later.
  void OpenClient() {
    TrvJoinRequest request;
    request.playerName = BLWString(u"Kim");
    request.address = "10.0.0.7";
    request.serverName = BLWString(u"Station");
    lobby->OpenAsClient(request);
    lobby->ShowDialog();
    ASSERT_TRUE(lobby->IsOpen());
  }
  UIElement* Child(const char* name) { return lobby->FindElement(name); }
  // Hands the event straight to the lobby, past the button itself, so a click arrives even where
  // the button is disabled. The lobby must therefore refuse it on its own, and must still report a
  // refused event as handled.
  void Send(const char* name, int code = kUIEventClick) {
    UIEvent event;
    event.code = code;
    event.sender = Child(name);
    ASSERT_NE(event.sender, nullptr) << name;
    EXPECT_TRUE(lobby->HandleEvent(event)) << name;
  }
  // A name that is unknown or belongs to another element type gives "<missing>", because the cast
  // yields null in both cases; the expectation then fails with a readable value.
  std::string Text(const char* name) {
    auto* text = dynamic_cast<UIStaticText*>(Child(name));
    return text != nullptr ? Narrow(text->GetText()) : std::string("<missing>");
  }

  UIManualTimeSource time;
  QuietMenuNeighbours menuNeighbours;
  FakeNeighbours fake;
  CTrvLobby* lobby = nullptr;
};

TEST_F(LobbyTest, AHostAloneCannotStartAndIsToldNobodyElseIsThere) {
  OpenHost();
  EXPECT_EQ(fake.serverName, "Station") << "the server name without its blanks";
  EXPECT_EQ(fake.versionStarts, 0) << "a game on the local network only asks no version";
  EXPECT_TRUE(lobby->IsHostStartPending());
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(fake.hosted, 0) << "three updates pass before hosting";
  Frame();
  EXPECT_EQ(fake.hosted, 1);
  EXPECT_TRUE(Child("boxConnecting")->IsSleeping());
  EXPECT_FALSE(Child("textNoOtherPlayers")->IsSleeping());
  // The host's own row is filled by now, yet it does not count as another player.
  EXPECT_FALSE(lobby->IsStartEnabled());
  EXPECT_EQ(Narrow(lobby->GetShownEntry(0).name), "Hanna");
  EXPECT_TRUE(Text("textPlayerName0").find("Hanna") != std::string::npos);
  Send("LobbyBtnStart");
  EXPECT_TRUE(fake.starts.empty());

  // A second, not yet ready player: still no start; ready: the start loads the map.
  fake.players = 2;
  // The fake's count and the model's row are changed together, as the lobby takes the number of
  // players from one and the name and ready flag from the other.
  CTrvLobby::Model().SetPlayerEntry(1, Entry(u"Kim"));
  Frame();
  EXPECT_TRUE(Child("textNoOtherPlayers")->IsSleeping());
  EXPECT_FALSE(lobby->IsStartEnabled());
  CTrvLobby::Model().SetReady(1, true);
  Frame();
  EXPECT_TRUE(lobby->IsStartEnabled());
  // The second start button has to act like the first. Only one start is expected in the list,
  // which also proves that the earlier click on LobbyBtnStart left nothing behind.
  Send("LobbyBtnStart2");
  EXPECT_EQ(fake.starts, (std::vector<std::string>{"4 Pelan_fp2.zqm"}));
  EXPECT_FALSE(lobby->IsOpen());
}

// The near misses differ from "Kim" in one thing each: "kim" in case, "Kim " by a trailing blank.
// Taking either for the own row would make the client act on another player's slot.
TEST_F(LobbyTest, AClientTakesARowAsItsOwnOnlyForExactlyItsNameAndSendsItsReadyFlag) {
  OpenClient();
  for (int i = 0; i < 4; ++i) Frame();
  EXPECT_EQ(fake.joined, (std::vector<std::string>{"10.0.0.7"}));
  CTrvLobby::Model().SetPlayerEntry(0, Entry(u"Hanna", true));
  CTrvLobby::Model().SetPlayerEntry(1, Entry(u"kim"));
  CTrvLobby::Model().SetPlayerEntry(2, Entry(u"Kim "));
  Frame();
  EXPECT_EQ(lobby->GetLocalSlot(), -1) << "no row carries exactly the name";
  Send("LobbyBtnPlayerReady");
  EXPECT_TRUE(fake.readies.empty()) << "without an own row nothing is sent";
  CTrvLobby::Model().SetPlayerEntry(3, Entry(u"Kim"));
  Frame();
  EXPECT_EQ(lobby->GetLocalSlot(), 3);
  EXPECT_FALSE(Child("bmpHighlight3")->IsSleeping());
  Send("LobbyBtnPlayerReady");
  // The fake only records the flag and sends no answer, so the change from true to false on the
  // second click happens without any word from the host.
  Send("LobbyBtnPlayerReady");
  EXPECT_EQ(fake.readies, (std::vector<bool>{true, false}));

  // The player buttons do nothing on a client.
  Send("btnPlayer1");
  // Row 1 is occupied here, so the refusal comes from being a client and not from an empty row.
  EXPECT_EQ(lobby->GetSelectedSlot(), -1);
  EXPECT_FALSE(lobby->IsKickEnabled());
}

TEST_F(LobbyTest, TheHostPicksAnOccupiedRowToKickAndTheKickActsOnSlotsOneToThree) {
  OpenHost();
  for (int i = 0; i < 4; ++i) Frame();
  fake.players = 3;
  CTrvLobby::Model().SetPlayerEntry(1, Entry(u"Kim"));
  CTrvLobby::Model().SetPlayerEntry(2, Entry(u"Lou"));
  Frame();
  Send("btnPlayer3");
  EXPECT_EQ(lobby->GetSelectedSlot(), -1) << "an empty row";
  EXPECT_FALSE(lobby->IsKickEnabled());
  // With no row selected a kick must send nothing, not slot -1.
  Send("LobbyBtnKick");
  EXPECT_TRUE(fake.kicked.empty());
  Send("btnPlayer2");
  EXPECT_EQ(lobby->GetSelectedSlot(), 2);
  EXPECT_TRUE(lobby->IsKickEnabled());
  Send("LobbyBtnKick2");
  EXPECT_EQ(fake.kicked, (std::vector<int>{2}));
  // The kick drops the selection, so a repeated click finds no slot and kicks nobody.
  EXPECT_EQ(lobby->GetSelectedSlot(), -1);
  EXPECT_FALSE(lobby->IsKickEnabled());
}

TEST_F(LobbyTest, TheChatKeepsElevenLinesSendsNoEmptyEntryAndEscapeInItLeaves) {
  OpenClient();
  auto* chat = dynamic_cast<UITextEdit*>(Child("editChat"));
  ASSERT_NE(chat, nullptr);
  EXPECT_EQ(chat->GetMaxLength(), CTrvLobby::kChatLength);
  // Return on the still empty edit field is handled but sends no chat.
  Send("editChat", kUIEventReturn);
  EXPECT_TRUE(fake.chats.empty());
  chat->SetText(BLWString(u"hello"));
  Send("editChat", kUIEventReturn);
  EXPECT_EQ(fake.chats, (std::vector<std::string>{"Kim: hello"}));
  EXPECT_TRUE(chat->GetText().IsEmpty());
  for (int i = 0; i < 13; ++i) lobby->AddChatLine(BLWString(u"Lou"), BLString::FromFormat("line %d", i).ToWide());
  const auto& lines = lobby->GetChatLines();
  EXPECT_NE(Narrow(lines.front()).find("line 2"), std::string::npos);
  EXPECT_NE(Narrow(lines.back()).find("line 12"), std::string::npos);
  // A peer's markup never reaches the text box.
  lobby->AddChatLine(BLWString(u"Lou"), BLWString(u"\xA7(3)red\x1b"));
  EXPECT_EQ(Narrow(lobby->GetChatLines().back()).find("\xA7(3)"), std::string::npos);
  // Escape arrives as an event of the edit field, and the lobby must leave as if by its back
  // button: the session ends, so the kind is 0 again, and a client lands on the matchmaking
  // screen.
  Send("editChat", kUIEventEscape);
  EXPECT_FALSE(lobby->IsOpen());
  EXPECT_EQ(fake.matchmakingShown, 1);
  EXPECT_EQ(fake.kind, 0);
}

// One frame is too few for hosting to have begun, so this covers the way back while the start is
// still pending. A host returns to the screen it came from, whereas a client goes to matchmaking.
TEST_F(LobbyTest, LeavingBeforeHostingReturnsTheHostToTheCreateServerScreen) {
  OpenHost();
  Frame();
  ASSERT_EQ(fake.hosted, 0);
  Send("LobbyBtnBack");
  EXPECT_FALSE(lobby->IsOpen());
  EXPECT_EQ(fake.createServerShown, 1);
  EXPECT_EQ(fake.matchmakingShown, 0);
}

TEST_F(LobbyTest, AClientWithoutTheServersNameWithinFiveSecondsLeavesWithTheNotice) {
  OpenClient();
  for (int i = 0; i < 4; ++i) Frame();
  ASSERT_EQ(fake.joined.size(), 1u);
  // The join happens on the fourth frame, so this step ends 4.9 seconds after it and the next one
  // 5.1, just either side of the five-second limit.
  Frame(4.9f);
  EXPECT_TRUE(lobby->IsOpen());
  Frame(0.2f);
  EXPECT_FALSE(lobby->IsOpen());
  EXPECT_EQ(fake.notices, (std::vector<std::string>{"ID_MULTIPLAYER_SERVERNOTFOUND"}));
  EXPECT_EQ(fake.matchmakingShown, 1);

  // With the name in time the connection box goes and nothing leaves.
  fake = FakeNeighbours{};
  OpenClient();
  for (int i = 0; i < 4; ++i) Frame();
  CTrvLobby::Model().SetServerName(BLWString(u"Station"));
  Frame(1.0f);
  EXPECT_TRUE(Child("boxConnecting")->IsSleeping());
  // Seven seconds have now passed since the join, well over the limit, so only the name's arrival
  // can have stopped the time-out.
  Frame(6.0f);
  EXPECT_TRUE(lobby->IsOpen());
  EXPECT_TRUE(fake.notices.empty());
}

// ---------------------------------------------------------------------------------------------
// The lobby finish screen

class FakeFinishNeighbours final : public CTrvLobbyFinishNeighbours {
 public:
  bool IsClient() const override { return client; }
  // A client never counts as hosting, whatever the peers flag says, so a case cannot set up a
  // contradictory session.
  bool IsHostingPeers() const override { return !client && peers; }
  void ResumeNetwork() override { ++resumes; }
  bool IsModActive() const override { return mod; }
  int GetStartKind() const override { return startKind; }
  // The numbers 87 and 88 put in front keep the two kinds of queued message apart in one list,
  // which also preserves their order.
  void QueueScorePublished(const BLString& text) override { queued.push_back("87 " + std::string(text.GetText())); }
  void QueueScoreNotPublished() override { queued.emplace_back("88"); }
  void PublishScore(const BLString& text) override { published.emplace_back(text.GetText()); }
  void LeaveFreeplayGame() override { ++leaves; }
  void SendChat(const BLWString& text) override { chats.push_back(Narrow(text)); }

  bool client = false, peers = true, mod = false;
  int startKind = 4, resumes = 0, leaves = 0;
  std::vector<std::string> queued, published, chats;
};

// Builds on the lobby's fixture because the finish screen comes from the same created menus: the
// base SetUp must run first, and the neighbours are taken back before the base TearDown destroys
// the screen.
class LobbyFinishTest : public LobbyTest {
 protected:
  void SetUp() override {
    LobbyTest::SetUp();
    CTrvLobbyFinish::SetNeighbours(&finish);
    screen = CTrvLobbyFinish::Get();
    ASSERT_NE(screen, nullptr);
  }
  void TearDown() override {
    CTrvLobbyFinish::SetNeighbours(nullptr);
    LobbyTest::TearDown();
  }
  FakeFinishNeighbours finish;
  CTrvLobbyFinish* screen = nullptr;
};

// Each row runs one game through waiting, published and not published. A host with peers publishes
// "1234" and queues "87 1234", then "88"; a host without peers publishes but queues nothing; a
// client does neither. Start kind 3 or an active mod swaps the waiting and not-published texts for
// the mission-finished one.
TEST_F(LobbyFinishTest, OnlyTheHostPublishesAndTellsItsPeersAndTheMessageFollowsTheGame) {
  struct Case {
    bool client, peers, mod;
    int startKind;
    const char* waiting;
    const char* notPublished;
    std::vector<std::string> publishedQueued, notQueued, published;
  } const cases[] = {
      {false, true, false, 4, "ID_MULTIPLAYER_WAIT_FOR_PUBLISHING_SCORE", "ID_MULTIPLAYER_SCORE_NOT_PUBLISHED",
       {"87 1234"}, {"88"}, {"1234"}},
      {false, false, false, 1, "ID_MULTIPLAYER_WAIT_FOR_PUBLISHING_SCORE", "ID_MULTIPLAYER_SCORE_NOT_PUBLISHED",
       {}, {}, {"1234"}},
      {true, false, false, 4, "ID_MULTIPLAYER_WAIT_FOR_PUBLISHING_SCORE", "ID_MULTIPLAYER_SCORE_NOT_PUBLISHED",
       {}, {}, {}},
      {false, true, false, 3, "ID_FREEPLAY_MISSION_FINISHED", "ID_FREEPLAY_MISSION_FINISHED", {"87 1234"}, {"88"},
       {"1234"}},
      {false, true, true, 4, "ID_FREEPLAY_MISSION_FINISHED", "ID_FREEPLAY_MISSION_FINISHED", {"87 1234"}, {"88"},
       {"1234"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.client ? "client" : "host") << " kind " << c.startKind << (c.mod ? " mod" : ""));
    finish = FakeFinishNeighbours{};
    finish.client = c.client;
    finish.peers = c.peers;
    finish.mod = c.mod;
    finish.startKind = c.startKind;
    screen->ShowDialog();
    ASSERT_TRUE(screen->IsOpen());
    // Opening the screen resumes the network on a client only, and exactly once.
    EXPECT_EQ(finish.resumes, c.client ? 1 : 0);
    EXPECT_EQ(Narrow(screen->GetMessageId()), c.waiting);
    screen->ScorePublished(BLString("1234"));
    EXPECT_EQ(Narrow(screen->GetMessageId()), "ID_MULTIPLAYER_SCORE_PUBLISHED");
    EXPECT_EQ(finish.queued, c.publishedQueued);
    EXPECT_EQ(finish.published, c.published) << "a client never publishes a text it received";
    // Emptied so that the next check sees only what ScoreNotPublished queues.
    finish.queued.clear();
    screen->ScoreNotPublished();
    EXPECT_EQ(Narrow(screen->GetMessageId()), c.notPublished);
    EXPECT_EQ(finish.queued, c.notQueued);
    screen->Close();
  }
}

// Drives the screen through the installed link, the way a host's message reaches it, and not by
// direct calls. The link exists only between installing and removing the receivers.
TEST_F(LobbyFinishTest, AClientToldByItsHostShowsThePublishingAndSendsNothing) {
  InstallLobbyFinishReceivers(true);
  freeplay_events::LobbyFinishLink* link = freeplay_events::GetLobbyFinishLink();
  ASSERT_NE(link, nullptr);
  struct Case {
    bool client;
    bool published;
    const char* message;
  } const cases[] = {
      {true, true, "ID_MULTIPLAYER_SCORE_PUBLISHED"},
      {true, false, "ID_MULTIPLAYER_SCORE_NOT_PUBLISHED"},
      {false, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.client ? "client" : "host") << (c.published ? " published" : " not"));
    finish = FakeFinishNeighbours{};
    finish.client = c.client;
    // A client case leaves the screen open; without this the host case after it would find it open
    // and fail.
    if (screen->IsOpen()) screen->Close();
    if (c.published)
      link->ShowScorePublished();
    else
      link->ShowScoreNotPublished();
    // The screen opens on a client with the message; the host takes none of it.
    EXPECT_EQ(screen->IsOpen(), c.client);
    // On the host the screen stays closed and its message is not looked at, so the empty text in
    // that row is never compared.
    if (c.client) {
      EXPECT_EQ(Narrow(screen->GetMessageId()), c.message);
    }
    EXPECT_TRUE(finish.published.empty()) << "nothing is published";
    EXPECT_TRUE(finish.queued.empty()) << "nothing is sent on";
  }
  if (screen->IsOpen()) screen->Close();
  InstallLobbyFinishReceivers(false);
  EXPECT_EQ(freeplay_events::GetLobbyFinishLink(), nullptr);
}

TEST_F(LobbyFinishTest, TheChatGoesIntoTheScrollTextAndFinishAndEscapeLeaveTheGame) {
  screen->ShowDialog();
  auto* chat = dynamic_cast<UITextEdit*>(screen->FindElement("editChat"));
  auto* scroll = dynamic_cast<UITrvScrollText*>(screen->FindElement("scrollChat"));
  ASSERT_NE(chat, nullptr);
  ASSERT_NE(scroll, nullptr);
  UIEvent enter;
  enter.code = kUIEventReturn;
  enter.sender = chat;
  EXPECT_TRUE(screen->HandleEvent(enter));
  EXPECT_TRUE(finish.chats.empty());
  chat->SetText(BLWString(u"gg"));
  EXPECT_TRUE(screen->HandleEvent(enter));
  EXPECT_EQ(finish.chats, (std::vector<std::string>{"gg"}));
  screen->AddChatLine(BLWString(u"Kim"), BLWString(u"well played"));
  // One line, although "gg" was sent before: sending alone puts nothing into the scroll text, only
  // AddChatLine does.
  EXPECT_EQ(scroll->GetLineCount(), 1);
  UIEvent click;
  click.code = kUIEventClick;
  click.sender = screen->FindElement("btnFinish");
  EXPECT_TRUE(screen->HandleEvent(click));
  EXPECT_FALSE(screen->IsOpen());
  EXPECT_EQ(finish.leaves, 1);
  screen->ShowDialog();
  // Goes through the front end's general Escape handling, not the screen's own events; true means
  // that the open screen took the key. The count of leaves rises to 2 because the finish button
  // already made one.
  EXPECT_TRUE(FrontEnd::OfferEscape());
  EXPECT_FALSE(screen->IsOpen());
  EXPECT_EQ(finish.leaves, 2);
}

}  // namespace lobby_screen_test
