// The server list of the matchmaking screen on the shipped layout: games added and updated by
// address, the sort keys shared by every list, the rule that open games come first, the
// insertion beside the selection, the rows' texts and colours, the wheel and the double press
// that asks to join.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baselib/stringtable.h"
#include "gui/hud/interface.h"
#include "gui/hud/server_list.h"
#include "net/matchmaking.h"
#include "tests/ui/ui_layout_fixture.h"
#include "ui/button.h"
#include "ui/event.h"
#include "ui/static_elements.h"
#include "ui/time.h"
#include "ui/values.h"

namespace server_list_test {

namespace ti = TRVInterface;

// The returned std::string copies the characters before the temporary made by ToNarrow() dies at
// the end of the statement, so callers may keep the result.
std::string Narrow(const BLWString& text) { return text.ToNarrow().GetText(); }

// Compares all four channels exactly, alpha included and without tolerance, so two equal tints
// with different alpha count as different colours.
bool SameColor(const BLColor& a, const BLColor& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

// The matchmaking layout in a dialog that records the join events its list sends.
class ServerListDialog final : public UIDialog {
 public:
  bool LoadLayout() override { return LoadFromFile("base:gui/Multiplayer/matchmaking.xml"); }
  // A join event is recorded and reported as handled, and everything else goes on to the base
  // dialog. The sender is kept so that a test can check which element asked to join.
  bool HandleEvent(const UIEvent& event) override {
    if (event.code == kUITrvServerListJoin) {
      joins.push_back(event.sender);
      return true;
    }
    return UIDialog::HandleEvent(event);
  }
  // Borrowed pointers in order of arrival. They are compared, not deleted, and a test clears them
  // before each sequence of presses it counts.
  std::vector<UIElement*> joins;
};

// Builds an answer with fixed values where a test has no interest in them. Mode 3 is the one shown
// as "Endless", and the nation is given in lower case so that the entry's conversion to "DE" can
// be seen. The password flag is not set here; a test that needs a protected game sets it on the
// result.
MatchmakingServer Game(const char* address, const char* name, int ping, int players = 1, int maxPlayers = 4,
                       bool running = false, const char* map = "Pelan_fp1.zqm") {
  MatchmakingServer server;
  server.address = address;
  server.serverName = name;
  server.ping = ping;
  server.gameMode = 3;
  server.playerCount = players;
  server.maxPlayers = maxPlayers;
  server.running = running;
  server.map = map;
  server.nation = "de";
  return server;
}

// Each test gets a fresh dialog and list, but the sort keys and the time source are shared beyond
// one dialog. They are therefore put back on both sides of a test, or the order left by one test
// would decide the insertions of the next.
class ServerListTest : public UILayoutFixture {
 protected:
  void SetUp() override {
    UILayoutFixture::SetUp();
    // The element types must be known before the layout is opened; the cast to UITrvServerList
    // below depends on the layout creating that class for "listServers".
    ASSERT_TRUE(ti::InitElementTypes());
    ASSERT_TRUE(BLStringTable::CreateInstance()->LoadFile("base:Specs/Strings/gui.xml"));
    UISetTimeSource(&time);
    UITrvServerList::ResetSortKeys();
    screen = new ServerListDialog();
    screen->Open(nullptr);
    list = dynamic_cast<UITrvServerList*>(screen->FindElement("listServers"));
    ASSERT_NE(list, nullptr) << "the shipped layout has the list";
    // Tests address rows 0 to 2 directly, so a layout with fewer rows has to stop here and not
    // fail later on a missing row.
    ASSERT_GE(list->GetRowCount(), 4);
  }
  // The dialog goes first, while the manual clock is still installed. The clock is a member of
  // this fixture, so the time source has to be reset before the fixture is destroyed, or a
  // dangling pointer would stay behind.
  void TearDown() override {
    UIDeleteElement(screen);
    UITrvServerList::ResetSortKeys();
    UISetTimeSource(nullptr);
    UILayoutFixture::TearDown();
  }

  // The server names in list order.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    // Reads the entries and not the rows, so the result is current without Update() and includes
    // games scrolled out of view.
    for (int i = 0; i < list->GetCount(); ++i) names.push_back(Narrow(list->GetEntry(i)->serverName));
    return names;
  }
  // j counts visible rows from the top. It equals the entry index only while the first visible
  // entry is 0; after scrolling by one, row 0 shows entry 1.
  UIListElement* Row(int j) { return list->GetRow(j); }
  template <class T>
  T* RowChild(int j, const char* id) {
    // Gives null both for an unknown id and for an element of another class. RowText()
    // dereferences the result unchecked, so its id must name a static text.
    return dynamic_cast<T*>(Row(j)->FindElement(id));
  }
  std::string RowText(int j, const char* id) { return Narrow(RowChild<UIStaticText>(j, id)->GetText()); }
  // Hands the row a press event with the button as sender, without going through the mouse or the
  // button's own state. A sleeping button can therefore be pressed too. The ASSERT leaves just
  // this helper, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
  void Press(int j, const char* button) {
    UIEvent press;
    press.code = kUIEventPressed;
    press.sender = RowChild<UIElement>(j, button);
    ASSERT_NE(press.sender, nullptr);
    EXPECT_TRUE(Row(j)->HandleEvent(press));
  }

  // Stands still until a test calls Advance(), so the gap between two presses is exact and
  // independent of the machine's speed.
  UIManualTimeSource time;
  ServerListDialog* screen = nullptr;
  UITrvServerList* list = nullptr;
};

TEST_F(ServerListTest, AnAnswerForAListedAddressUpdatesItInPlaceAndLetterCaseMakesNoOtherGame) {
  ASSERT_TRUE(list->AddOrUpdateServer(Game("10.0.0.1:5000", "Alpha", 50)));
  ASSERT_TRUE(list->AddOrUpdateServer(Game("10.0.0.2:5000", "Bravo", 80)));
  ASSERT_TRUE(list->AddOrUpdateServer(Game("host.example:5000", "Charlie", 120)));
  EXPECT_EQ(Names(), (std::vector<std::string>{"Alpha", "Bravo", "Charlie"})) << "inserted by ping";
  EXPECT_TRUE(list->IsDirty());
  list->Update();
  EXPECT_FALSE(list->IsDirty()) << "the frame's update refreshed the rows";
  EXPECT_EQ(RowText(1, "textServerName"), "Bravo");
  // Alpha's ping rises past the others: it keeps its place until the next sort.
  ASSERT_TRUE(list->AddOrUpdateServer(Game("10.0.0.1:5000", "Alpha two", 500, 2, 4)));
  EXPECT_EQ(Names(), (std::vector<std::string>{"Alpha two", "Bravo", "Charlie"}));
  // The new ping is stored at once although the entry still stands at index 0, so until the next
  // sort the list can be out of order.
  EXPECT_EQ(list->GetEntry(0)->ping, 500);
  EXPECT_EQ(list->GetEntry(0)->playerCount, 2);
  // An address in other letters is the same game.
  ASSERT_TRUE(list->AddOrUpdateServer(Game("HOST.Example:5000", "Charlie again", 120)));
  // The count stays at 3 because the address was matched without regard to case; the name of entry
  // 2 was replaced instead.
  EXPECT_EQ(list->GetCount(), 3);
  EXPECT_EQ(list->FindServer("host.EXAMPLE:5000"), 2);
  EXPECT_EQ(Names()[2], "Charlie again");
  EXPECT_EQ(list->FindServer("10.0.0.9:5000"), -1);
  list->Update();
  EXPECT_EQ(RowText(0, "textServerName"), "Alpha two");
  EXPECT_EQ(RowText(0, "textSlots"), "2/4");
  // The update is sorted by an explicit sort only.
  list->SetSortDirection(1);
  list->SetSortDirection(0);
  // The pings are now 80, 120 and 500, so direction 0, lowest first, moves the updated game from
  // the front to the end.
  EXPECT_EQ(Names(), (std::vector<std::string>{"Bravo", "Charlie again", "Alpha two"}));
  list->ClearServers();
  EXPECT_EQ(list->GetCount(), 0);
  // Clearing also marks the list dirty, so the next Update() can empty the rows that still show
  // the old games.
  EXPECT_TRUE(list->IsDirty());
}

// The cases show that a map is recognised by its whole file name in any letter case. A folder in
// front or an unlisted number gives an empty title, not the raw file name.
TEST_F(ServerListTest, TheEntryTakesTheNationInUpperCaseTheKnownMapsTitleAndNoPingWhileRunning) {
  struct Case {
    const char* map;
    const char* title;
  } const cases[] = {{"Pelan_fp1.zqm", "Pelan: Old Town"}, {"PELAN_FP2.ZQM", "Pelan: Harbour"},
                     {"pelan_fp3.zqm", "Pelan: Suburbs"},  {"Pelan_fpx.zqm", "Ostrel"},
                     {"Kalen_fp.zqm", "Kalen"},             {"Pelan_fp4.zqm", ""},
                     {"maps/Pelan_fp1.zqm", ""},            {"", ""}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.map);
    const std::string address = "10.1.0." + std::to_string(++n);
    ASSERT_TRUE(list->AddOrUpdateServer(Game(address.c_str(), "Game", 40, 1, 4, false, c.map)));
    // All cases share ping 40, so the entry is looked up by address instead of assuming where a
    // tie is inserted.
    const ServerListEntry* entry = list->GetEntry(list->FindServer(address.c_str()));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(Narrow(entry->mapTitle), c.title);
    EXPECT_EQ(Narrow(entry->nation), "DE");
  }
  // Emptied so that the started game is entry 0 and lands in row 0.
  list->ClearServers();
  ASSERT_TRUE(list->AddOrUpdateServer(Game("10.2.0.1", "Started", 40, 2, 4, true, "unknown.zqm")));
  list->Update();
  // The answer carried ping 40, but a running game is stored with -1, which the row writes as "-".
  EXPECT_EQ(list->GetEntry(0)->ping, -1);
  EXPECT_EQ(RowText(0, "textPing"), "-");
  EXPECT_EQ(RowText(0, "textMap"), "");
}

TEST_F(ServerListTest, ARunningGameTakesTheRunningColourAndSortsAfterEveryOpenGameWhateverTheColumn) {
  // This game would lead by name, and with 3 free slots against 1 and 2 also by slots. Its last
  // place can thus come from nothing but the running flag.
  ASSERT_TRUE(list->AddOrUpdateServer(Game("10.0.0.1", "Aardvark", 1, 1, 4, true)));
  MatchmakingServer locked = Game("10.0.0.2", "Zulu", 900, 3, 4);
  locked.password = true;
  locked.gameMode = 4;
  ASSERT_TRUE(list->AddOrUpdateServer(locked));
  ASSERT_TRUE(list->AddOrUpdateServer(Game("10.0.0.3", "Mike", 300, 2, 4)));
  for (int column = 0; column <= 5; ++column)
    for (int direction = 0; direction <= 1; ++direction) {
      SCOPED_TRACE(testing::Message() << "column " << column << " direction " << direction);
      list->SortBy(column);
      list->SetSortDirection(direction);
      EXPECT_EQ(UITrvServerList::GetSortColumn(), column);
      EXPECT_EQ(UITrvServerList::GetSortDirection(), direction);
      // Holds for both directions: reversing a column must not reverse the split between open and
      // running games.
      EXPECT_EQ(Names().back(), "Aardvark");
    }
  list->SortBy(UITrvServerList::kServerName);
  // The loop left each column at direction 1, so ascending names are asked for explicitly.
  list->SetSortDirection(0);
  list->Update();
  // Fixes the rows used below: 0 is the open game, 1 the protected one, 2 the running one. An
  // ASSERT, since the later checks mean nothing in another order.
  ASSERT_EQ(Names(), (std::vector<std::string>{"Mike", "Zulu", "Aardvark"}));
  auto* row = dynamic_cast<UITrvServerListElement*>(Row(0));
  ASSERT_NE(row, nullptr);
  EXPECT_TRUE(SameColor(row->GetOpenColor(), UIParseColor(u"ffffff")));
  EXPECT_TRUE(SameColor(row->GetRunningColor(), UIParseColor(u"808080")));
  // These four texts follow the game's state; the map text is left out because it is checked
  // against a colour of its own.
  for (const char* id : {"textServerName", "textSlots", "textGameMode", "textPing"}) {
    SCOPED_TRACE(id);
    EXPECT_TRUE(SameColor(RowChild<UIStaticText>(0, id)->GetTextColor(), row->GetOpenColor()));
    EXPECT_TRUE(SameColor(RowChild<UIStaticText>(2, id)->GetTextColor(), row->GetRunningColor()));
  }
  EXPECT_TRUE(SameColor(RowChild<UIStaticText>(2, "textMap")->GetTextColor(), UIParseColor(u"ffe0a0")))
      << "the map keeps its own colour";
  // The lock and its help show on the protected game only; the modes' texts.
  EXPECT_TRUE(RowChild<UIElement>(0, "bmpLock")->IsSleeping());
  EXPECT_TRUE(RowChild<UIElement>(0, "btnLockHelp")->IsSleeping());
  EXPECT_FALSE(RowChild<UIElement>(1, "bmpLock")->IsSleeping());
  EXPECT_FALSE(RowChild<UIElement>(1, "btnLockHelp")->IsSleeping());
  EXPECT_EQ(RowText(0, "textGameMode"), "Endless");
  EXPECT_EQ(RowText(1, "textGameMode"), "Challenge");
  EXPECT_EQ(RowText(1, "textPing"), "900");
}

TEST_F(ServerListTest, ThePrimaryColumnAgainChangesNothingAndAnotherBecomesPrimaryKeepingTheRestsOrder) {
  using Keys = std::vector<UITrvServerList::SortKey>;
  // Equal pings: the free slots decide, then the password flag.
  ASSERT_TRUE(list->AddOrUpdateServer(Game("a", "Bravo", 100, 3, 4)));
  ASSERT_TRUE(list->AddOrUpdateServer(Game("b", "Alpha", 100, 1, 4)));
  ASSERT_TRUE(list->AddOrUpdateServer(Game("c", "Charlie", 50, 3, 4)));
  // Charlie leads with ping 50. The other two tie at 100, where Alpha's 4 - 1 = 3 free slots beat
  // Bravo's 4 - 3 = 1.
  EXPECT_EQ(Names(), (std::vector<std::string>{"Charlie", "Alpha", "Bravo"}));
  // The primary column again: neither the keys nor the order (an update out of place stays).
  ASSERT_TRUE(list->AddOrUpdateServer(Game("c", "Charlie", 999, 3, 4)));
  // Charlie now has the highest ping but stays in front, which shows that choosing the current
  // primary column does not even sort again.
  list->SortBy(UITrvServerList::kPing);
  // Each pair is a column and its direction, most important first. After a reset the columns stand
  // in the order 0 to 5, all with direction 0.
  EXPECT_EQ(UITrvServerList::GetSortKeys(), (Keys{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}));
  EXPECT_EQ(Names(), (std::vector<std::string>{"Charlie", "Alpha", "Bravo"}));
  // The name column moves to the front; the rest keep their order.
  list->SortBy(UITrvServerList::kServerName);
  EXPECT_EQ(UITrvServerList::GetSortKeys(), (Keys{{4, 0}, {0, 0}, {1, 0}, {2, 0}, {3, 0}, {5, 0}}));
  EXPECT_EQ(Names(), (std::vector<std::string>{"Alpha", "Bravo", "Charlie"}));
  list->SetSortDirection(1);
  // The direction applies to the primary key; the keys behind it keep theirs.
  EXPECT_EQ(UITrvServerList::GetSortKeys().front(), (UITrvServerList::SortKey{4, 1}));
  EXPECT_EQ(Names(), (std::vector<std::string>{"Charlie", "Bravo", "Alpha"}));
  // The free slots: ping back in front, then slots, which now break the ping tie of a and b.
  list->SortBy(UITrvServerList::kFreeSlots);
  // Column 1 moves to the front and the name key drops to second place with its direction 1
  // intact, so it still sorts ties from Z to A.
  EXPECT_EQ(UITrvServerList::GetSortKeys(), (Keys{{1, 0}, {4, 1}, {0, 0}, {2, 0}, {3, 0}, {5, 0}}));
  // Alpha has 3 free slots, the others 1 each. The name key breaks that tie in descending order,
  // so Charlie precedes Bravo although its ping of 999 is the higher one.
  EXPECT_EQ(Names(), (std::vector<std::string>{"Alpha", "Charlie", "Bravo"})) << "more free slots first";
  // Directions other than 0 and 1 and unknown columns change nothing.
  list->SetSortDirection(2);
  // Columns run from 0 to 5, so 6 is the first value that has to be ignored.
  list->SortBy(6);
  EXPECT_EQ(UITrvServerList::GetSortKeys(), (Keys{{1, 0}, {4, 1}, {0, 0}, {2, 0}, {3, 0}, {5, 0}}));
}

TEST_F(ServerListTest, TwoPressesOnARowJoinWithinThreeTenthsOfASecond) {
  // The gaps lie on either side of the limit, 0.29 and 0.31 seconds. The mixed pair shows that the
  // two buttons share one timer, so a press on one can be completed on the other.
  struct Case {
    const char* first;
    const char* second;
    float gap;
    bool joins;
  } const cases[] = {{"btnSelect", "btnSelect", 0.29f, true},
                     {"btnSelect", "btnSelect", 0.31f, false},
                     {"btnSelect", "btnDoubleSelect", 0.29f, true},
                     {"btnDoubleSelect", "btnDoubleSelect", 0.1f, true}};
  ASSERT_TRUE(list->AddOrUpdateServer(Game("10.0.0.1", "Alpha", 50)));
  ASSERT_TRUE(list->AddOrUpdateServer(Game("10.0.0.2", "Bravo", 60)));
  // Binds the rows to the entries, so that row 1 stands for entry 1 when it is pressed.
  list->Update();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << " then " << c.second << " after " << c.gap);
    // Moves far past the limit, so the last press of one case cannot pair with the first press of
    // the next.
    time.Advance(10.0f);
    screen->joins.clear();
    ASSERT_NO_FATAL_FAILURE(Press(1, c.first));
    EXPECT_TRUE(screen->joins.empty()) << "one press never joins";
    time.Advance(c.gap);
    ASSERT_NO_FATAL_FAILURE(Press(1, c.second));
    ASSERT_EQ(screen->joins.size(), c.joins ? 1u : 0u);
    if (c.joins) {
      EXPECT_EQ(screen->joins.front(), list) << "the list is the event's sender";
    }
  }
  // The select button selects the row's game and shows the highlight in its place.
  list->SetSelected(0);
  time.Advance(10.0f);
  ASSERT_NO_FATAL_FAILURE(Press(1, "btnSelect"));
  EXPECT_EQ(list->GetSelected(), 1);
  EXPECT_FALSE(RowChild<UIElement>(1, "bmpHighlight")->IsSleeping());
  // The selected row hides its select button, so what remains to be pressed there is the second
  // button.
  EXPECT_TRUE(RowChild<UIElement>(1, "btnSelect")->IsSleeping());
  EXPECT_TRUE(RowChild<UIElement>(0, "bmpHighlight")->IsSleeping());
  EXPECT_FALSE(RowChild<UIElement>(0, "btnSelect")->IsSleeping());
  // The second button joins but does not select.
  time.Advance(10.0f);
  ASSERT_NO_FATAL_FAILURE(Press(0, "btnDoubleSelect"));
  EXPECT_EQ(list->GetSelected(), 1);
}

TEST_F(ServerListTest, AnInsertionBeforeTheSelectionKeepsItOnItsGameAndASelectionAtTheFrontMarksTheNewEntry) {
  ASSERT_TRUE(list->AddOrUpdateServer(Game("a", "A", 100)));
  ASSERT_TRUE(list->AddOrUpdateServer(Game("b", "B", 200)));
  ASSERT_TRUE(list->AddOrUpdateServer(Game("c", "C", 300)));
  list->SetSelected(2);
  // Ping 150 goes in at index 1, before the selected index 2, so the selection must move to 3 to
  // stay on C.
  ASSERT_TRUE(list->AddOrUpdateServer(Game("d", "D", 150)));
  EXPECT_EQ(Names(), (std::vector<std::string>{"A", "D", "B", "C"}));
  EXPECT_EQ(list->GetSelected(), 3);
  EXPECT_EQ(Narrow(list->GetEntry(list->GetSelected())->serverName), "C");
  // After the selection: it stays.
  ASSERT_TRUE(list->AddOrUpdateServer(Game("e", "E", 400)));
  EXPECT_EQ(list->GetSelected(), 3);
  // A selection at 0 stays at 0 and marks the new front entry.
  list->SetSelected(0);
  // Ping 10 goes in at index 0. Here the index is not moved along, so the selection passes from A
  // to F.
  ASSERT_TRUE(list->AddOrUpdateServer(Game("f", "F", 10)));
  EXPECT_EQ(list->GetSelected(), 0);
  EXPECT_EQ(Narrow(list->GetEntry(0)->serverName), "F");
}

TEST_F(ServerListTest, TheListRefusesAGameBeyondItsLimitButStillUpdatesListedOnes) {
  for (int i = 0; i < UITrvServerList::kMaxEntries; ++i) {
    // Splitting the index over two parts keeps the addresses distinct beyond 255; index 300 would
    // give 10.3.1.44.
    const std::string address = "10.3." + std::to_string(i / 256) + "." + std::to_string(i % 256);
    ASSERT_TRUE(list->AddOrUpdateServer(Game(address.c_str(), "Game", i)));
  }
  // Ping 1 would sort near the front, yet a full list turns the game away instead of dropping its
  // last entry.
  EXPECT_FALSE(list->AddOrUpdateServer(Game("10.9.9.9", "One too many", 1)));
  EXPECT_EQ(list->GetCount(), UITrvServerList::kMaxEntries);
  EXPECT_EQ(list->FindServer("10.9.9.9"), -1);
  // Index 7 was given this address above, so the call updates and succeeds although the list is
  // full.
  EXPECT_TRUE(list->AddOrUpdateServer(Game("10.3.0.7", "Updated", 7)));
  EXPECT_EQ(Narrow(list->GetEntry(list->FindServer("10.3.0.7"))->serverName), "Updated");
}

TEST_F(ServerListTest, AWheelTurnOverTheListOrARowMovesTheFirstVisibleRowByOne) {
  // Three games more than rows leave room for the steps below. Rising pings keep the entries in
  // address order.
  for (int i = 0; i < list->GetRowCount() + 3; ++i) {
    const std::string address = "10.4.0." + std::to_string(i);
    ASSERT_TRUE(list->AddOrUpdateServer(Game(address.c_str(), address.c_str(), i)));
  }
  list->Update();
  // The cases build on each other: the first visible entry goes from 0 to 1, 2, 2 and back to 1. A
  // wheel value of 0 moves nothing.
  struct Case {
    int code;
    float value;
    bool overRow;
    int firstVisible;
  } const cases[] = {{kUIEventWheelDown, 1.0f, false, 1},
                     {kUIEventWheelDown, 1.0f, true, 2},
                     {kUIEventWheelDown, 0.0f, true, 2},
                     {kUIEventWheelUp, 1.0f, true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.code << " value " << c.value << (c.overRow ? " over a row" : ""));
    UIEvent wheel;
    wheel.code = c.code;
    wheel.value = c.value;
    wheel.sender = c.overRow ? RowChild<UIElement>(0, "textServerName") : static_cast<UIElement*>(list);
    list->HandleEvent(wheel);
    EXPECT_EQ(list->GetFirstVisible(), c.firstVisible);
  }
  // Read without another Update(), so handling the wheel must itself have refilled the rows.
  EXPECT_EQ(RowText(0, "textServerName"), "10.4.0.1") << "the rows show the moved items";
  // A wheel over another element is not the list's.
  UIEvent wheel;
  wheel.code = kUIEventWheelDown;
  wheel.value = 1.0f;
  wheel.sender = screen->FindElement("textServerListTitle");
  // Returning false leaves the event to other handlers, and the position must not change.
  EXPECT_FALSE(list->HandleEvent(wheel));
  EXPECT_EQ(list->GetFirstVisible(), 1);
}

}  // namespace server_list_test
