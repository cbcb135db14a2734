// The save-game list and the load/save menu on the shipped layout, over a temporary save folder
// whose savegames are written with the game's own SaveGame (a made-up running mission and
// screen picture): the order, the numbers, the files left out, the free number, the new row and
// its edit, the modification's folder; the menu's buttons, preview, load, delete, back and the
// drawing device's notifications.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/app_cvars.h"
#include "app/savegame.h"
#include "baselib/fsnative.h"
#include "baselib/moddevice.h"
#include "baselib/stringtable.h"
#include "baselib/utility.h"
#include "engine/render/device.h"
#include "engine/render/image.h"
#include "engine/render/texture.h"
#include "gui/frontend/frontend_screens.h"
#include "gui/frontend/loadsave_menu.h"
#include "gui/frontend/main_menu.h"
#include "gui/frontend/main_menu_neighbours.h"
#include "gui/frontend/menu_notice.h"
#include "gui/hud/ingame_menus.h"
#include "gui/hud/interface.h"
#include "gui/hud/interface_cvars.h"
#include "gui/hud/savegame_list.h"
#include "tests/support/temp_tree.h"
#include "tests/ui/ui_layout_fixture.h"
#include "ui/button.h"
#include "ui/event.h"
#include "ui/static_elements.h"
#include "ui/text_edit.h"
#include "ui/time.h"

namespace savegame_list_test {

namespace fs = std::filesystem;
namespace ti = TRVInterface;

// Tests the save-game list and the load/save menu against real files: each test writes savegames
// with SaveGame into a temporary folder, patches their header bytes where it needs a certain time,
// version or size, and then reads the folder through the list. The shared fixture redirects the
// save path, installs a made-up game behind the save hooks and brings the main menu to rest. One
// derived fixture loads the list alone from the menu's layout, the other opens the whole menu and
// counts its header reads. Files changed behind the file layer need its name cache cleared before
// the next Refresh.
std::string Narrow(const BLWString& text) { return text.ToNarrow().GetText(); }

// All times lie in March 2026, so a later day means a newer savegame. The conversion is checked
// with EXPECT because a fatal assertion cannot stand in a function that returns a value.
uint64_t Time(int day, int hour, int minute) {
  uint64_t time = 0;
  EXPECT_TRUE(BLDateToFileTime(2026, 3, day, hour, minute, 0, 0, time));
  return time;
}

// The running game as the savegames see it: campaign mission 4, "Harbour fire", and a screen
// picture whose every pixel is (red 200, green 100, blue 30); what the loader was asked.
struct FakeGame {
  int loadingScreens = 0;
  int finished = 0;
  // Set to false, the screenshot hook reports no picture, and the savegames written from then on
  // have no thumbnail.
  bool capture = true;
};
FakeGame* gGame = nullptr;

// Starts from an empty set of hooks, so none is left over from an earlier test; a null game stops
// there and so removes them. The hooks find the game through gGame, which therefore has to stay
// valid until InstallGame(nullptr).
void InstallGame(FakeGame* game) {
  gGame = game;
  SaveGameHooks& hooks = GetSaveGameHooks();
  hooks = SaveGameHooks{};
  if (game == nullptr) return;
  hooks.getSession = [](SaveGameSession& s) {
    s.exists = true;
    s.hasMission = true;
    s.missionIndex = 4;
    s.ticks = 1200;
  };
  hooks.findCampaignMissionName = [](int index, BLWString& name) {
    name = BLWString(u"Harbour fire");
    return index == 4;
  };
  hooks.captureScreenshot = [](eng::Image& picture) {
    if (!gGame->capture) return false;
    // Twice the 250 x 166 of the preview in both directions. One colour fills it all, so whatever
    // way the picture is scaled down, the preview can be compared exactly.
    picture = eng::Image(500, 332);
    for (int y = 0; y < 332; ++y)
      for (int x = 0; x < 500; ++x) picture.SetPixel(x, y, eng::Color{200, 100, 30, 255});
    return true;
  };
  hooks.showLoadingScreen = [](int, int, bool, const char*) { ++gGame->loadingScreens; };
  hooks.loadingFinished = [] { ++gGame->finished; };
}

// The main menu's neighbours without music, cursor or running game.
class QuietNeighbours final : public CTrvMainMenuNeighbours {
 public:
  bool HasCampaignProgress() const override { return true; }
  void PauseMusicPlayer() override {}
  void ResumeMusicPlayer() override {}
  bool StartMenuMusic(const char16_t* /*url*/) override { return true; }
  void StopMenuMusic() override { ++musicStops; }
  bool IsMenuMusicPlaying() const override { return false; }
  bool IsCursorShown() const override { return true; }
  void ShowCursor(bool /*shown*/) override {}
  bool IsSinglePlayerGameRunning() const override { return false; }
  bool IsGamePaused() const override { return false; }
  bool IsPausePageShown() const override { return false; }
  void PauseSupervisorVideo() override {}
  void ResumeSupervisorVideo() override {}
  void SleepTutorialInstruction() override {}
  void WakeTutorialInstruction() override {}
  TrvSaveFacts GetSaveFacts() const override { return {}; }
  // Gives another colour than the screenshot hook, so a test can see which picture it got: this
  // one belongs to the new row in the list, the hook's to a savegame that was written.
  bool CaptureScreen(eng::Image& picture) override {
    picture = eng::Image(250, 166);
    for (int y = 0; y < 166; ++y)
      for (int x = 0; x < 250; ++x) picture.SetPixel(x, y, eng::Color{10, 220, 90, 255});
    return true;
  }
  bool IsProgramRunning() const override { return true; }

  int musicStops = 0;
};

CTrvBaseWindow* MakeMainMenu() { return new CTrvMainMenu(); }

// The shipped layouts over a temporary save folder, with the main menu open and idle.
class SaveListTest : public UILayoutFixture {
 protected:
  void SetUp() override {
    UILayoutFixture::SetUp();
    // A fatal assertion in the base SetUp returns from that function alone, so the derived one has
    // to look for it and stop by itself.
    if (HasFatalFailure()) return;
    root = testsupport::MakeTempFolder("zun-savelist");
    ASSERT_FALSE(root.empty());
    // The player's own path is kept before it is replaced, and TearDown writes it back. The name
    // cache is cleared after both changes, since it may hold names found under the other path.
    savePath = fs_savepath.GetWString();
    fs_savepath.SetWString(FSWideFromNative((root.string() + "/").c_str()).c_str());
    FSClearNameCache();
    zq_mod.SetWString(u"");
    screenshots = zq_make_screenshot.GetBool();
    // New rows and savegames carry a picture only while this is on, so it is forced on here and
    // its earlier value restored at the end.
    zq_make_screenshot = true;
    InstallGame(&game);
    ASSERT_TRUE(ti::InitElementTypes());
    ASSERT_TRUE(BLStringTable::CreateInstance()->LoadFile("base:Specs/Strings/gui.xml"));
    UISetTimeSource(&time);
    CTrvMainMenu::SetNeighbours(&neighbours);
    ti::MenuMakers makers;
    makers.mainMenu = &MakeMainMenu;
    ti::SetMenuMakers(makers);
    ASSERT_TRUE(ti::CreateMenus());
    mainMenu = CTrvMainMenu::Get();
    ASSERT_NE(mainMenu, nullptr);
    mainMenu->ShowDialog();
    // Up to one second for the main menu to finish its entrance, so that the tests start from a
    // menu at rest.
    for (int i = 0; i < 100 && mainMenu->GetState() != CTrvMainMenu::kStateIdle; ++i) Frame();
    ASSERT_EQ(mainMenu->GetState(), CTrvMainMenu::kStateIdle);
    // Looks the main menu up at each call instead of keeping a pointer to it, so the source stays
    // usable when the menu is gone; -1 then says that there is no picture.
    UITrvSaveGameList::SetThumbnailSource([](uint8_t* out, int& w, int& h, int& bpp) {
      CTrvMainMenu* menu = CTrvMainMenu::Get();
      return menu != nullptr ? menu->GetSaveThumbnail(out, w, h, bpp) : -1;
    });
  }
  // The list's source and the menu's header reader are static and would reach into the next test,
  // so they are reset first. The screens and menus go while their neighbours still exist, and the
  // folder is removed last, once the save path no longer points to it.
  void TearDown() override {
    UITrvSaveGameList::SetThumbnailSource(nullptr);
    CTrvLoadSaveMenu::SetHeaderReader(nullptr);
    FrontEnd::CloseStaticScreens();
    ti::DestroyMenus();
    ti::SetMenuMakers(ti::MenuMakers{});
    ti::SetStaticScreenCloser(nullptr);
    CTrvMainMenu::SetNeighbours(nullptr);
    tvkalen_mode_active = false;
    UISetTimeSource(nullptr);
    InstallGame(nullptr);
    zq_make_screenshot = screenshots;
    zq_mod.SetWString(u"");
    fs_savepath.SetWString(savePath);
    FSClearNameCache();
    UILayoutFixture::TearDown();
    if (!root.empty()) testsupport::RemoveTree(root);
  }

  void Frame(float seconds = 0.01f) {
    time.Advance(seconds);
    UpdateUI();
  }

  // A savegame written by the game at "save:NAME" (a folder of the save folder may lead the
  // name), its creation time then set to `created`.
  void Save(const std::string& name, const char16_t* comment, uint64_t created) {
    const BLWString url = BLWString(u"save:") + BLWString(name.c_str());
    ASSERT_TRUE(SaveGame(url.GetText(), comment)) << name;
    // Opened for reading and writing together, which keeps the contents; writing alone would empty
    // the savegame before the patch.
    std::fstream file(root / name, std::ios::in | std::ios::out | std::ios::binary);
    ASSERT_TRUE(file.good()) << name;
    // The header block follows the archive's flag and length: the time is its second field.
    file.seekp(5 + kSaveGameTimeOffset);
    // Puts the eight bytes of the time in place one by one, the lowest first, so the result does
    // not depend on the byte order of the machine. SaveGame stamps its own time, which a test
    // could not predict.
    for (int i = 0; i < 8; ++i) file.put(static_cast<char>((created >> (8 * i)) & 0xFF));
  }
  // A header field of a written savegame overwritten with a 32-bit value.
  void PatchHeader(const std::string& name, int offset, uint32_t value) {
    std::fstream file(root / name, std::ios::in | std::ios::out | std::ios::binary);
    ASSERT_TRUE(file.good()) << name;
    // The offsets count from the start of the header block, which begins after the same five bytes
    // that Save skips.
    file.seekp(5 + offset);
    for (int i = 0; i < 4; ++i) file.put(static_cast<char>((value >> (8 * i)) & 0xFF));
  }
  void WriteRaw(const std::string& name, const std::string& bytes) {
    fs::create_directories((root / name).parent_path());
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // when the cache is cleared and the next reader opens it.
    std::ofstream(root / name, std::ios::binary) << bytes;
    FSClearNameCache();
  }
  // Counts lines, so a text that stands twice in one line counts once.
  int CountPrinted(const std::string& text) {
    int count = 0;
    for (const std::string& line : Printed()) count += line.find(text) != std::string::npos ? 1 : 0;
    return count;
  }

  fs::path root;
  BLWString savePath;
  bool screenshots = true;
  FakeGame game;
  UIManualTimeSource time;
  QuietNeighbours neighbours;
  CTrvMainMenu* mainMenu = nullptr;
};

// ---------------------------------------------------------------------------------------------
// The list, loaded alone from the menu's layout

class SaveGameListTest : public SaveListTest {
 protected:
  // Loads the menu's layout into the fixture's dialog, which is not opened. That gives the tests
  // the list without the menu's own reactions to a selection.
  void SetUp() override {
    SaveListTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(dialog->LoadFromFile(CTrvLoadSaveMenu::kLayoutFile));
    list = Find<UITrvSaveGameList>("listSavegames");
    ASSERT_NE(list, nullptr);
  }

  UITrvSaveGameListElement* Row(int j) { return dynamic_cast<UITrvSaveGameListElement*>(list->GetRow(j)); }
  std::string Text(int j, const char* child) {
    auto* text = dynamic_cast<UIStaticText*>(Row(j)->FindElement(child));
    return text != nullptr ? Narrow(text->GetText()) : std::string("(none)");
  }
  bool Awake(int j, const char* child) { return !Row(j)->FindElement(child)->IsSleeping(); }
  // Reads the entries in the list's own order, so comparing the result checks the sorting along
  // with the contents.
  std::vector<std::string> Comments() {
    std::vector<std::string> comments;
    for (int i = 0; i < list->GetItemCount(); ++i) comments.push_back(Narrow(list->GetEntry(i)->header.GetComment()));
    return comments;
  }
  // The press of the row's select button reaching the row (the dialog is not open, so the
  // manager's dispatch has no window to offer it to).
  void PressRow(int j) {
    UIEvent press;
    press.code = kUIEventPressed;
    press.sender = Row(j)->FindElement("btnSelect");
    ASSERT_NE(press.sender, nullptr);
    EXPECT_TRUE(Row(j)->HandleEvent(press));
  }

  UITrvSaveGameList* list = nullptr;
};

TEST(SaveGameTimeTexts, AFileTimeGivesHourMinuteAndTheDateWithoutLeadingZeros) {
  struct Case {
    int year, month, day, hour, minute;
    const char* time;
    const char* date;
  } cases[] = {{2026, 3, 7, 9, 5, "09:05", "7.3.2026"},
               {2026, 12, 31, 23, 59, "23:59", "31.12.2026"},
               {2024, 2, 29, 0, 0, "00:00", "29.2.2024"},
               {1601, 1, 1, 12, 30, "12:30", "1.1.1601"}};
  // Hours and minutes are filled up to two digits, days and months are not. The last case lies in
  // the first hours of the Windows file time, which counts from the start of 1601, so its value
  // covers just twelve and a half hours; 29.2.2024 checks a leap day.
  for (const Case& c : cases) {
    uint64_t fileTime = 0;
    ASSERT_TRUE(BLDateToFileTime(c.year, c.month, c.day, c.hour, c.minute, 0, 0, fileTime));
    BLWString timeText, dateText;
    SaveGameTimeTexts(fileTime, timeText, dateText);
    EXPECT_EQ(Narrow(timeText), c.time) << c.date;
    EXPECT_EQ(Narrow(dateText), c.date);
  }
}

TEST_F(SaveGameListTest, SavegamesListNewestFirstNumberedFromOneWithTheirDateAndTime) {
  // The file numbers disagree with the times on purpose: by time the order is 01, 02, 00. A list
  // sorted by name in either direction would fail.
  Save("savegame00.ksv", u"Oldest", Time(1, 8, 0));
  Save("savegame01.ksv", u"Newest", Time(20, 17, 45));
  Save("savegame02.ksv", u"Middle", Time(9, 11, 3));
  list->Refresh();
  ASSERT_EQ(Comments(), (std::vector<std::string>{"Newest", "Middle", "Oldest"}));
  EXPECT_EQ(Narrow(list->GetEntry(0)->path), "save:savegame01.ksv");
  EXPECT_FALSE(list->GetEntry(0)->isNew);
  EXPECT_FALSE(list->IsEditing());
  EXPECT_EQ(list->GetSelected(), -1);
  // The number column counts in display order, not by the file names.
  const char* numbers[] = {"1", "2", "3"};
  const char* dates[] = {"20.3.2026", "9.3.2026", "1.3.2026"};
  const char* times[] = {"17:45", "11:03", "08:00"};
  for (int j = 0; j < 3; ++j) {
    SCOPED_TRACE(j);
    EXPECT_EQ(Text(j, "textNumberNormal"), numbers[j]);
    EXPECT_EQ(Text(j, "textDateNormal"), dates[j]);
    // The child is written texttimeNormal here and textTimeSelected in the selected look; a lookup
    // by name has to use each spelling as it stands.
    EXPECT_EQ(Text(j, "texttimeNormal"), times[j]);
    EXPECT_TRUE(Awake(j, "textNameNormal"));
    EXPECT_FALSE(Awake(j, "textNameSelected"));
    EXPECT_FALSE(Awake(j, "bmpSelectedBG"));
    EXPECT_FALSE(Awake(j, "editName"));
  }
  EXPECT_EQ(Text(0, "textNameNormal"), "Newest");
  // The rows past the files sleep.
  EXPECT_TRUE(list->GetRow(3)->IsSleeping());

  // A press selects: the selected look with its number and texts, no edit box.
  PressRow(1);
  EXPECT_EQ(list->GetSelected(), 1);
  EXPECT_EQ(Text(1, "textNameSelected"), "Middle");
  EXPECT_EQ(Text(1, "textNumberSelected"), "2");
  EXPECT_EQ(Text(1, "textDateSelected"), "9.3.2026");
  EXPECT_EQ(Text(1, "textTimeSelected"), "11:03");
  for (const char* child : {"textNameSelected", "textNumberSelected", "textDateSelected", "textTimeSelected", "bmpSelectedBG"})
    EXPECT_TRUE(Awake(1, child)) << child;
  for (const char* child : {"textNameNormal", "textNumberNormal", "textDateNormal", "texttimeNormal", "editName"})
    EXPECT_FALSE(Awake(1, child)) << child;
  // The row's own picture is named by its row; the data has none, which the bitmap reports.
  EXPECT_EQ(Narrow(Row(1)->GetScreenshotPath()), "base:Textures/Buffer/savegame01.dds");
  // Row 1 lists savegame02.ksv and still asks for savegame01.dds, because the picture follows the
  // row and not the file. The message is expected at least once, since how often a row tries again
  // is left open.
  EXPECT_GE(CountPrinted("failed to load 'base:Textures/Buffer/savegame00.dds'"), 1);
}

TEST_F(SaveGameListTest, FoldersDamagedAndForeignFilesAreLeftOutAndEqualTimesBothList) {
  Save("a.ksv", u"First twin", Time(5, 10, 0));
  Save("b.ksv", u"Second twin", Time(5, 10, 0));
  Save("old.ksv", u"Old version", Time(6, 10, 0));
  // An intact savegame with only its version changed, so the list has to reject it for the version
  // and not for damage.
  PatchHeader("old.ksv", kSaveGameVersionOffset, 1);
  fs::create_directories(root / "x.ksv");
  WriteRaw("damaged.ksv", std::string(64, '\x7f'));
  WriteRaw("notes.txt", "not a savegame");
  // Drops what writing the savegames printed, so the counts below belong to this Refresh alone.
  console.Clear();
  list->Refresh();
  std::vector<std::string> comments = Comments();
  // Sorted before comparing, because two entries with the same time may come in either order. What
  // matters is that neither replaces the other.
  std::sort(comments.begin(), comments.end());
  EXPECT_EQ(comments, (std::vector<std::string>{"First twin", "Second twin"}));
  // The reader says why each file is left out; the folder is no file at all.
  EXPECT_EQ(CountPrinted("Can't open file 'save:damaged.ksv'"), 1);
  EXPECT_EQ(CountPrinted("Save game 'save:old.ksv': version 1 not supported"), 1);
  EXPECT_EQ(CountPrinted("x.ksv"), 0);

  // An empty folder gives an empty list.
  for (const char* name : {"a.ksv", "b.ksv", "old.ksv", "damaged.ksv"}) fs::remove(root / name);
  FSClearNameCache();
  list->Refresh();
  EXPECT_EQ(list->GetItemCount(), 0);
}

TEST_F(SaveGameListTest, ANewSaveTakesTheFirstFreeNumberAndNoneIsOfferedWhenAllAreTaken) {
  struct Case {
    std::vector<int> present;
    int expected;  // -1: no new row
  } cases[] = {{{}, 0}, {{0, 2}, 1}, {{1, 2, 3}, 0}, {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}, 19}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    // Each case needs an empty folder, or the numbers of the case before would count as taken.
    for (const fs::directory_entry& entry : fs::directory_iterator(root)) fs::remove_all(entry.path());
    FSClearNameCache();
    for (int n : c.present) Save("savegame" + std::string(n < 10 ? "0" : "") + std::to_string(n) + ".ksv", u"x", Time(1, 1, n));
    list->Refresh();
    // The lowest gap wins, not the number after the highest: 0 and 2 give 1, and 1 to 3 give 0.
    // With 0 to 18 taken the last number, 19, is still offered.
    EXPECT_EQ(list->GetFreeSlotNumber(), c.expected);
    list->BeginNewEntry();
    ASSERT_EQ(list->GetItemCount(), static_cast<int>(c.present.size()) + 1);
    const SaveGameEntry* entry = list->GetEntry(0);
    EXPECT_TRUE(entry->isNew);
    char name[32];
    std::snprintf(name, sizeof(name), "save:savegame%02d.ksv", c.expected);
    EXPECT_EQ(Narrow(entry->path), name);
  }
}

TEST_F(SaveGameListTest, WithTwentyNumbersTakenOrTwentyFilesListedNoNewRowComesButAPickedRowEdits) {
  // Twenty numbers taken, five of them no savegames: fifteen rows, every number used.
  for (int n = 0; n < 20; ++n) {
    char name[32];
    std::snprintf(name, sizeof(name), "savegame%02d.ksv", n);
    if (n < 15)
      Save(name, u"numbered", Time(2, 1, n));
    else
      WriteRaw(name, "broken");
  }
  // Twenty listed files besides: the other way to a full list.
  for (const bool full : {false, true}) {
    SCOPED_TRACE(full);
    if (full)
      for (int n = 0; n < 5; ++n) Save("named" + std::to_string(n) + ".ksv", u"named", Time(3, 1, n));
    list->Refresh();
    // The first pass has 15 readable savegames, and five broken files that hold the numbers 15 to
    // 19 without being listed. The second adds five files under other names, so 20 rows are listed
    // as well.
    ASSERT_EQ(list->GetItemCount(), full ? 20 : 15);
    EXPECT_EQ(list->GetFreeSlotNumber(), -1);
    list->BeginNewEntry();
    // Editing begins even though no row can be added: the player may still pick an existing
    // savegame to write over, and it is the pick that brings up the edit box.
    EXPECT_TRUE(list->IsEditing());
    EXPECT_EQ(list->GetItemCount(), full ? 20 : 15) << "no new row, so nothing is overwritten unasked";
    for (int i = 0; i < list->GetItemCount(); ++i) EXPECT_FALSE(list->GetEntry(i)->isNew);
    EXPECT_EQ(list->GetSelected(), -1);
    // The picked row shows the edit box with its comment.
    PressRow(2);
    ASSERT_EQ(list->GetSelected(), 2);
    EXPECT_TRUE(Awake(2, "editName"));
    EXPECT_FALSE(Awake(2, "textNameSelected"));
    EXPECT_EQ(Narrow(Row(2)->GetEditBox()->GetText()), Narrow(list->GetEntry(2)->header.GetComment()));
    EXPECT_EQ(Narrow(list->GetEditState().text), Narrow(list->GetEntry(2)->header.GetComment()));
  }
}

TEST_F(SaveGameListTest, TheNewRowHasTheDefaultCommentAThumbnailNoDateAndGoesOnCancelAfterAnotherPick) {
  Save("savegame00.ksv", u"Earlier", Time(4, 9, 30));
  // A file listed once and gone at the next read: the list keeps its entry for later use.
  Save("removed.ksv", u"Removed", Time(5, 10, 15));
  list->Refresh();
  fs::remove(root / "removed.ksv");
  FSClearNameCache();
  list->Refresh();
  ASSERT_EQ(list->GetItemCount(), 1);
  list->BeginNewEntry();
  ASSERT_EQ(list->GetItemCount(), 2);
  const SaveGameEntry* entry = list->GetEntry(0);
  ASSERT_TRUE(entry->isNew);
  // Number 0 belongs to the earlier savegame, so the new row gets 1. The deleted file had no
  // number in its name and takes none.
  EXPECT_EQ(Narrow(entry->path), "save:savegame01.ksv");
  EXPECT_EQ(Narrow(entry->header.GetComment()), "Harbour fire");
  // The main menu's picture of the covered game, 250 × 166 blue-green-red.
  EXPECT_TRUE(entry->header.HasThumbnail());
  // The picture's colour is red 10, green 220, blue 90, and the header stores blue first, hence
  // 90, 220, 10.
  EXPECT_EQ(entry->header.pixels[0], 90);
  EXPECT_EQ(entry->header.pixels[1], 220);
  EXPECT_EQ(entry->header.pixels[2], 10);
  EXPECT_EQ(list->GetSelected(), 0);
  EXPECT_TRUE(Awake(0, "editName"));
  EXPECT_EQ(Narrow(Row(0)->GetEditBox()->GetText()), "Harbour fire");
  // "Harbour fire" has twelve characters, so the caret stands behind the last one and typing
  // continues the comment.
  EXPECT_EQ(list->GetEditState().caret, 12);
  EXPECT_TRUE(list->GetEditState().focused);
  EXPECT_EQ(Text(0, "textDateSelected"), "");
  EXPECT_EQ(Text(0, "textTimeSelected"), "");
  EXPECT_EQ(Text(1, "textNumberNormal"), "2");
  // A second begin changes nothing.
  list->BeginNewEntry();
  EXPECT_EQ(list->GetItemCount(), 2);

  // The player picks the older row and cancels: the new row still goes.
  PressRow(1);
  EXPECT_EQ(list->GetSelected(), 1);
  list->CancelNewEntry();
  EXPECT_FALSE(list->IsEditing());
  ASSERT_EQ(list->GetItemCount(), 1);
  EXPECT_EQ(Comments(), std::vector<std::string>{"Earlier"});
  EXPECT_FALSE(Awake(0, "editName"));
  // Cancelling without a new row must leave the list alone, or a second Cancel would take a real
  // savegame from it.
  list->CancelNewEntry();
  EXPECT_EQ(list->GetItemCount(), 1);

  // Without screenshots, or without a picture, only the bytes per pixel are set.
  for (const bool variable : {false, true}) {
    // The two passes reach the same result by different ways: first the screenshot variable is
    // off, then it is on but the source answers -1.
    zq_make_screenshot = variable;
    // The main menu without any picture of a game.
    if (variable) UITrvSaveGameList::SetThumbnailSource([](uint8_t*, int&, int&, int&) { return -1; });
    list->Refresh();
    list->BeginNewEntry();
    const SaveGameHeader& header = list->GetEntry(0)->header;
    EXPECT_EQ(header.width, 0) << variable;
    EXPECT_EQ(header.height, 0);
    EXPECT_EQ(header.bytesPerPixel, 3);
    list->CancelNewEntry();
  }
}

TEST_F(SaveGameListTest, ApplyEditTakesTheEditedCommentAndTheTimeNowAndTheSaveListsIt) {
  list->Refresh();
  list->BeginNewEntry();
  // Unchanged: false.
  const uint64_t before = BLLocalFileTimeNow();
  EXPECT_FALSE(list->ApplyEdit());
  // The false above says just that the comment did not change. The entry is accepted all the same:
  // it stops being new, and the cancel that follows does not remove it.
  EXPECT_FALSE(list->GetEntry(0)->isNew);
  EXPECT_GE(list->GetEntry(0)->header.creationTime, before);
  list->CancelNewEntry();
  EXPECT_EQ(list->GetItemCount(), 1) << "an applied entry is no new entry any more";

  list->Refresh();
  list->BeginNewEntry();
  UITextEdit* edit = Row(0)->GetEditBox();
  edit->SetText(BLWString(u"Before the bridge"));
  dialog->Update();  // the frame's update: the row copies the box into the list's edit state
  EXPECT_EQ(Narrow(list->GetEditState().text), "Before the bridge");
  EXPECT_TRUE(list->ApplyEdit());
  const SaveGameEntry* entry = list->GetEntry(0);
  EXPECT_EQ(Narrow(entry->header.GetComment()), "Before the bridge");
  // ApplyEdit changes the entry in memory; the file appears with this call, which takes path and
  // comment from the entry. Without it the next Refresh would read an empty folder.
  ASSERT_TRUE(SaveGame(entry->path.GetText(), entry->header.comment));
  list->Refresh();
  ASSERT_EQ(list->GetItemCount(), 1);
  EXPECT_EQ(Narrow(list->GetEntry(0)->header.GetComment()), "Before the bridge");
  EXPECT_TRUE(fs::exists(root / "savegame00.ksv"));
  // No selection: nothing to apply.
  EXPECT_FALSE(list->ApplyEdit());
}

TEST_F(SaveGameListTest, AModificationsFolderIsListedNumberedAndWrittenAlike) {
  // The base folder holds 00 to 02 and the modification only 00. A number wrongly looked for in
  // the base folder would come out as 03 instead of 01, so the two cannot be confused.
  for (int n = 0; n < 3; ++n) Save("savegame0" + std::to_string(n) + ".ksv", u"Base game", Time(1, 1, n));
  Save("harbour/savegame00.ksv", u"Harbour mod", Time(2, 1, 0));
  zq_mod.SetWString(u"harbour");
  EXPECT_EQ(Narrow(UITrvSaveGameList::GetSaveFolder()), "save:harbour");
  list->Refresh();
  EXPECT_EQ(Comments(), std::vector<std::string>{"Harbour mod"});
  EXPECT_EQ(Narrow(list->GetEntry(0)->path), "save:harbour/savegame00.ksv");
  // The number is free in the modification's folder, and the file goes there.
  list->BeginNewEntry();
  ASSERT_EQ(list->GetItemCount(), 2);
  const BLWString path = list->GetEntry(0)->path;
  EXPECT_EQ(Narrow(path), "save:harbour/savegame01.ksv");
  ASSERT_TRUE(SaveGame(path.GetText(), nullptr));
  EXPECT_TRUE(fs::exists(root / "harbour" / "savegame01.ksv"));
  EXPECT_FALSE(fs::exists(root / "savegame03.ksv"));
  list->Refresh();
  EXPECT_EQ(list->GetItemCount(), 2);
  // A name that would leave the save device lists nothing and offers no row.
  zq_mod.SetWString(u"../outside");
  // An empty folder name stands for a modification that must not be used. Both Refresh and
  // BeginNewEntry have to respect it, otherwise a savegame could be written outside the save
  // device.
  EXPECT_TRUE(UITrvSaveGameList::GetSaveFolder().IsEmpty());
  list->Refresh();
  EXPECT_EQ(list->GetItemCount(), 0);
  list->BeginNewEntry();
  EXPECT_EQ(list->GetItemCount(), 0);
}

TEST_F(SaveGameListTest, OnlyAListedFileIsDeleted) {
  Save("savegame00.ksv", u"Kept", Time(1, 1, 0));
  Save("savegame01.ksv", u"Gone", Time(2, 1, 0));
  list->Refresh();
  list->BeginNewEntry();
  // The new row pushes the files down: index 0 is the new row, 1 is "Gone" and 2 is "Kept". The
  // valid indices therefore end at 2, and 3 is the first one outside.
  ASSERT_EQ(list->GetItemCount(), 3);
  // The new row names a file that is not there yet; out of range names nothing.
  EXPECT_FALSE(list->DeleteEntryFile(0));
  EXPECT_FALSE(list->DeleteEntryFile(3));
  EXPECT_FALSE(list->DeleteEntryFile(-1));
  EXPECT_TRUE(list->DeleteEntryFile(1));
  EXPECT_FALSE(fs::exists(root / "savegame01.ksv"));
  EXPECT_TRUE(fs::exists(root / "savegame00.ksv"));
}

// ---------------------------------------------------------------------------------------------
// The menu

int gHeaderReads = 0;
// Passes each request on to the real reader, so the menu behaves as usual while a test can count
// how often it goes to the file.
bool CountingReader(const char16_t* fileName, uint8_t* header) {
  ++gHeaderReads;
  return ReadSaveGameHeader(fileName, header);
}

class LoadSaveMenuTest : public SaveListTest {
 protected:
  void SetUp() override {
    SaveListTest::SetUp();
    if (HasFatalFailure()) return;
    menu = dynamic_cast<CTrvLoadSaveMenu*>(FrontEnd::FindScreen(CTrvLoadSaveMenu::kScreenName));
    ASSERT_NE(menu, nullptr);
    gHeaderReads = 0;
    CTrvLoadSaveMenu::SetHeaderReader(&CountingReader);
  }
  // Waits until the panels have stopped, at most 0.6 seconds, and gives one frame more, so that a
  // test begins with a menu at rest. The row pointers of an earlier opening are not valid after
  // it.
  void Open() {
    menu->ShowDialog();
    ASSERT_TRUE(menu->IsOpen()) << (Printed().empty() ? "" : Printed().back());
    for (int i = 0; i < 60 && menu->IsAnimating(); ++i) Frame();
    Frame();
  }
  UITrvSaveGameList* List() { return menu->GetList(); }
  UIDualButton* Button(const char* name) { return dynamic_cast<UIDualButton*>(menu->FindElement(name)); }
  void PressRow(int j) {
    auto* select = dynamic_cast<UIGeneralButton*>(List()->GetRow(j)->FindElement("btnSelect"));
    ASSERT_NE(select, nullptr);
    // Works the button itself with a press and a release, unlike the list's own tests, which hand
    // the row an event. The frame afterwards lets the menu notice the new selection and build its
    // preview.
    select->OnLeftDown(1.0f, 1.0f);
    select->OnLeftUp(1.0f, 1.0f);
    Frame();
  }
  bool Send(int code, UIElement* sender) {
    UIEvent event;
    event.code = code;
    event.sender = sender;
    return menu->HandleEvent(event);
  }
  // Frames until no action waits (at most two seconds).
  void Settle() {
    for (int i = 0; i < 200 && menu->IsActionPending(); ++i) Frame();
    EXPECT_FALSE(menu->IsActionPending());
  }
  // The preview picture's pixel (red, green, blue, alpha).
  std::vector<int> Preview(int x, int y) {
    const std::vector<uint8_t>& picture = menu->GetPreviewPicture();
    // The picture has 250 pixels in a row and four bytes in each. The last one, (249, 165), starts
    // at (165 x 250 + 249) x 4 = 165996 and ends with the picture's 166000 bytes. A picture too
    // short for the pixel gives an empty result, which fails the comparison.
    const std::size_t at = (static_cast<std::size_t>(y) * 250 + static_cast<std::size_t>(x)) * 4;
    if (picture.size() < at + 4) return {};
    return {picture[at], picture[at + 1], picture[at + 2], picture[at + 3]};
  }

  CTrvLoadSaveMenu* menu = nullptr;
};

TEST_F(LoadSaveMenuTest, ASelectedRowShowsItsThumbnailAndEnablesLoadAndDeleteReadingItsHeaderOnce) {
  Save("savegame00.ksv", u"Older", Time(1, 1, 0));
  Save("savegame01.ksv", u"Newer", Time(2, 1, 0));
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_EQ(List()->GetItemCount(), 2);
  EXPECT_TRUE(Button(CTrvLoadSaveMenu::kLoad)->IsDisabled());
  EXPECT_TRUE(Button(CTrvLoadSaveMenu::kDelete)->IsDisabled());
  EXPECT_EQ(menu->GetThumb()->GetBitmap(), nullptr);
  // The list has read both files by now, and that does not go through the counting reader. What is
  // counted from here on are the menu's reads for its preview.
  EXPECT_EQ(gHeaderReads, 0);
  // The captions stay enabled beside their disabled buttons: without a row they start nothing.
  EXPECT_TRUE(Send(kUIEventClick, Button("LoadSaveBtnLoadGame2")));
  EXPECT_FALSE(menu->IsActionPending());
  EXPECT_TRUE(Send(kUIEventClick, Button("LoadSaveBtnDelete2")));
  EXPECT_FALSE(FrontEnd::GetMenuNotice().IsOpen());

  PressRow(1);
  EXPECT_FALSE(Button(CTrvLoadSaveMenu::kLoad)->IsDisabled());
  EXPECT_FALSE(Button(CTrvLoadSaveMenu::kDelete)->IsDisabled());
  EXPECT_EQ(gHeaderReads, 1);
  ASSERT_NE(menu->GetPreviewTexture(), nullptr);
  EXPECT_EQ(menu->GetPreviewTexture()->GetName(), "loadsave_preview");
  EXPECT_EQ(menu->GetPreviewTexture()->GetWidth(), 250);
  EXPECT_EQ(menu->GetPreviewTexture()->GetHeight(), 166);
  ASSERT_NE(menu->GetThumb()->GetBitmap(), nullptr);
  EXPECT_EQ(menu->GetThumb()->GetBitmap()->GetTexture(), menu->GetPreviewTexture().get());
  // The saved picture's colour, opaque.
  EXPECT_EQ(Preview(0, 0), (std::vector<int>{200, 100, 30, 255}));
  EXPECT_EQ(Preview(249, 165), (std::vector<int>{200, 100, 30, 255}));

  // The same row again, and frames after: no further read.
  PressRow(1);
  for (int i = 0; i < 5; ++i) Frame();
  // The menu reads a header when the selection changes, not in every frame or at every press.
  // Otherwise the file would be opened again and again while a row stays selected.
  EXPECT_EQ(gHeaderReads, 1);
  PressRow(0);
  EXPECT_EQ(gHeaderReads, 2);
}

TEST_F(LoadSaveMenuTest, AThumbnailOfAnotherSizeOrNoneShowsGreyAndKeepsTheButtons) {
  Save("wide.ksv", u"Wide", Time(3, 1, 0));
  // Only the width in the header changes and the pixels stay, so the menu has to compare the size
  // before it uses them: rows of 240 read as rows of 250 would give a slanted picture.
  PatchHeader("wide.ksv", kSaveGameWidthOffset, 240);
  game.capture = false;
  Save("none.ksv", u"None", Time(2, 1, 0));
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_EQ(List()->GetItemCount(), 2);
  for (int row : {0, 1}) {
    SCOPED_TRACE(row);
    PressRow(row);
    EXPECT_EQ(Preview(0, 0), (std::vector<int>{64, 64, 64, 255}));
    EXPECT_EQ(Preview(125, 80), (std::vector<int>{64, 64, 64, 255}));
    EXPECT_FALSE(Button(CTrvLoadSaveMenu::kLoad)->IsDisabled());
  }
  std::vector<uint8_t> picture;
  CTrvLoadSaveMenu::BuildPreviewPicture(nullptr, picture);
  // 250 x 166 pixels of four bytes are 166000. A null header gives the same grey as a savegame
  // without a usable thumbnail, with every fourth byte, the alpha, at 255.
  ASSERT_EQ(picture.size(), 166000u);
  for (std::size_t i = 0; i < picture.size(); ++i) ASSERT_EQ(picture[i], i % 4 == 3 ? 255 : 64) << i;
}

TEST_F(LoadSaveMenuTest, ADoubleActivationLoadsOnceWhenThePanelsHaveStoppedAndClosesTheMenus) {
  Save("savegame00.ksv", u"Load me", Time(1, 1, 0));
  ASSERT_NO_FATAL_FAILURE(Open());
  PressRow(0);
  UIElement* select = List()->GetRow(0)->FindElement("btnSelect");
  EXPECT_TRUE(Send(kUIEventDoubleClick, select));
  Frame();
  // The first activation is still waiting for the panels, so this one must be swallowed; queued as
  // a second load it would show up in the count below.
  EXPECT_TRUE(Send(kUIEventDoubleClick, select));
  EXPECT_EQ(game.loadingScreens, 0) << "nothing loads while the panels slide";
  Settle();
  EXPECT_EQ(game.loadingScreens, 1);
  EXPECT_EQ(game.finished, 1);
  EXPECT_FALSE(menu->IsOpen());
  EXPECT_FALSE(mainMenu->IsOpen());
  EXPECT_GE(neighbours.musicStops, 1);
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_EQ(game.loadingScreens, 1);
}

TEST_F(LoadSaveMenuTest, ALoadThatFailsKeepsTheMenusAndBringsThePanelsBack) {
  Save("savegame00.ksv", u"Damaged later", Time(1, 1, 0));
  ASSERT_NO_FATAL_FAILURE(Open());
  PressRow(0);
  // Damaged after the list has read it, so the row is still there and can be picked, and the
  // failure comes at the load itself.
  WriteRaw("savegame00.ksv", "no longer a savegame");
  EXPECT_TRUE(Send(kUIEventClick, Button(CTrvLoadSaveMenu::kLoad)));
  Settle();
  // The file is refused before the loading screen appears, so the menus are still there to return
  // to.
  EXPECT_EQ(game.loadingScreens, 0);
  EXPECT_TRUE(menu->IsOpen());
  EXPECT_TRUE(mainMenu->IsOpen());
  EXPECT_GE(CountPrinted("save:savegame00.ksv"), 1);
  for (int i = 0; i < 60; ++i) Frame();
  EXPECT_FALSE(menu->IsAnimating());
  EXPECT_FALSE(menu->FindElement("LoadSaveSliderTopLeft")->IsSliding());
}

TEST_F(LoadSaveMenuTest, DeleteAsksAndOnlyOkRemovesTheFileAndRereadsTheFolder) {
  Save("savegame00.ksv", u"First", Time(1, 1, 0));
  Save("savegame01.ksv", u"Second", Time(2, 1, 0));
  Save("savegame02.ksv", u"Third", Time(3, 1, 0));
  ASSERT_NO_FATAL_FAILURE(Open());
  CTrvMenuNotice& notice = FrontEnd::GetMenuNotice();
  // The refusal comes first because it must leave the file in place: the second pass presses the
  // same row and deletes it.
  for (const bool ok : {false, true}) {
    SCOPED_TRACE(ok);
    PressRow(1);  // "Second"
    EXPECT_TRUE(Send(kUIEventClick, Button(CTrvLoadSaveMenu::kDelete)));
    ASSERT_TRUE(notice.IsShowing());
    EXPECT_TRUE(notice.IsModal());
    EXPECT_EQ(notice.GetOwner(), menu);
    EXPECT_EQ(Narrow(notice.GetMessage()->GetText()), "Do you really want to delete this saved game?");
    UIEvent press;
    press.code = kUIEventClick;
    press.sender = ok ? notice.GetOk() : notice.GetCancel();
    notice.HandleEvent(press);
    Frame();
    EXPECT_FALSE(notice.IsOpen());
    EXPECT_TRUE(menu->IsOpen());
    EXPECT_EQ(fs::exists(root / "savegame01.ksv"), !ok);
    EXPECT_EQ(List()->GetItemCount(), ok ? 2 : 3);
  }
  // The rows left, none selected: the buttons wait for a pick and the picture is grey.
  EXPECT_EQ(List()->GetSelected(), -1);
  EXPECT_TRUE(Button(CTrvLoadSaveMenu::kLoad)->IsDisabled());
  EXPECT_TRUE(Button(CTrvLoadSaveMenu::kDelete)->IsDisabled());
  EXPECT_EQ(Preview(0, 0), (std::vector<int>{64, 64, 64, 255}));
  // Without a selection nothing is asked.
  EXPECT_TRUE(Send(kUIEventClick, Button(CTrvLoadSaveMenu::kDelete)));
  EXPECT_FALSE(notice.IsOpen());
}

TEST_F(LoadSaveMenuTest, BackAndEscapeOpenTheCampaignMenuOfTheCurrentLook) {
  struct Case {
    bool kalen;
    bool escape;
    const char* campaign;
  } cases[] = {{false, false, CTrvMainMenu::kCampaignMenuPelan},
               {true, false, CTrvMainMenu::kCampaignMenu},
               {false, true, CTrvMainMenu::kCampaignMenuPelan},
               {true, true, CTrvMainMenu::kCampaignMenu}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.campaign) + (c.escape ? " escape" : " back"));
    // Set before the menu opens, and decides which of the two campaign menus must follow, for the
    // button and for Escape alike.
    tvkalen_mode_active = c.kalen;
    ASSERT_NO_FATAL_FAILURE(Open());
    if (c.escape)
      EXPECT_TRUE(FrontEnd::OfferEscape());
    else
      EXPECT_TRUE(Send(kUIEventClick, Button("LoadSaveBtnBack2")));
    EXPECT_TRUE(menu->IsOpen()) << "the panels slide out first";
    Settle();
    EXPECT_FALSE(menu->IsOpen());
    CTrvBaseWindow* campaign = FrontEnd::FindScreen(c.campaign);
    ASSERT_NE(campaign, nullptr);
    EXPECT_TRUE(campaign->IsOpen());
    // Closed again, so that in a later case with the same campaign menu being open proves that
    // this case opened it.
    campaign->Close();
  }
}

TEST_F(LoadSaveMenuTest, ThePreviewGoesWithTheDevicesResourcesAndWithTheMenuAndComesBack) {
  Save("savegame00.ksv", u"Shown", Time(1, 1, 0));
  ASSERT_NO_FATAL_FAILURE(Open());
  PressRow(0);
  // A weak pointer watches the texture without keeping it alive. Once it has expired, the menu and
  // its bitmap have really let go of it, as the drawing device needs before its resources are
  // released.
  std::weak_ptr<eng::Texture> texture = menu->GetPreviewTexture();
  ASSERT_FALSE(texture.expired());
  eng::TriggerReleaseResources();
  EXPECT_EQ(menu->GetThumb()->GetBitmap(), nullptr);
  EXPECT_TRUE(texture.expired()) << "nobody holds the preview any more";
  eng::TriggerRestoreResources();
  // The texture is made again after the device has returned, from the row that is still selected;
  // the frame gives the menu its turn to do so.
  Frame();
  ASSERT_NE(menu->GetPreviewTexture(), nullptr);
  EXPECT_NE(menu->GetThumb()->GetBitmap(), nullptr);
  EXPECT_EQ(Preview(10, 10), (std::vector<int>{200, 100, 30, 255}));

  texture = menu->GetPreviewTexture();
  menu->Close();
  EXPECT_TRUE(texture.expired());
  // Closing discards the list together with its rows. Tests go through List() each time and must
  // not keep a row or list pointer over a close.
  EXPECT_EQ(menu->GetList(), nullptr);
  // Opened again: the folder is read again and nothing is previewed.
  Save("savegame01.ksv", u"Added", Time(2, 1, 0));
  ASSERT_NO_FATAL_FAILURE(Open());
  EXPECT_EQ(List()->GetItemCount(), 2);
  EXPECT_EQ(menu->GetLastPreviewedRow(), -1);
}

}  // namespace savegame_list_test
