// The mods menu over two test mods (one made with 1.5, one for the later 2.1) and the
// achievements screen, on the shipped layouts with the main menu's neighbours replaced, on a
// stepped clock: the list and its rows, compatibility, the details, the switch with its music
// and rescan, the icons' fallback; the achievements' icons, tool tips, scrolling, looks and the
// way back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app_cvars.h"
#include "baselib/list.h"
#include "baselib/moddevice.h"
#include "baselib/modmanager.h"
#include "baselib/stringtable.h"
#include "engine/render/image.h"
#include "game/session/achievements.h"
#include "gui/frontend/achievements_menu.h"
#include "gui/frontend/download_screen.h"
#include "gui/frontend/frontend_screens.h"
#include "gui/frontend/main_menu.h"
#include "gui/frontend/main_menu_neighbours.h"
#include "gui/frontend/mods_menu.h"
#include "gui/hud/ingame_menus.h"
#include "gui/hud/interface.h"
#include "gui/hud/interface_cvars.h"
#include "gui/hud/mod_list.h"
#include "tests/ui/ui_layout_fixture.h"
#include "ui/button.h"
#include "ui/event.h"
#include "ui/static_elements.h"
#include "ui/time.h"

namespace mods_menu_test {

namespace ti = TRVInterface;

std::string Narrow(const BLWString& text) { return text.ToNarrow().GetText(); }

// The main menu's music and the screens it opens; the rest as the program's defaults.
class QuietNeighbours final : public CTrvMainMenuNeighbours {
 public:
  // A campaign in progress, no running game and no pause page put the main menu in one fixed
  // situation, so its opening doesn't depend on saves or on a game session.
  bool HasCampaignProgress() const override { return true; }
  void PauseMusicPlayer() override {}
  void ResumeMusicPlayer() override {}
  // Reports success without playing anything and counts the call, whatever the url. Tests compare
  // the count with an earlier reading, because the main menu also starts its music by itself.
  bool StartMenuMusic(const char16_t* /*url*/) override {
    ++musicStarts;
    return true;
  }
  void StopMenuMusic() override { ++musicStops; }
  // Stays false even after StartMenuMusic, so the two counters below are what tells a test that
  // music was started or stopped.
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
  bool CaptureScreen(eng::Image& /*picture*/) override { return false; }
  bool IsProgramRunning() const override { return true; }

  int musicStarts = 0, musicStops = 0;
};

// A plain function, since MenuMakers holds function pointers. The window made here lives until
// TearDown's DestroyMenus.
CTrvBaseWindow* MakeMainMenu() { return new CTrvMainMenu(); }
CTrvBaseWindow* MakeDownloadScreen() { return new CTrvDownloadScreen(); }

// The front end's screens with the main menu open and idle.
class FrontEndScreenTest : public UILayoutFixture {
 protected:
  // The order matters: element types, strings, clock, neighbours and makers are all in place
  // before CreateMenus builds the screens. A failed ASSERT leaves only this function, so a derived
  // SetUp has to ask HasFatalFailure before it goes on.
  void SetUp() override {
    UILayoutFixture::SetUp();
    ASSERT_TRUE(ti::InitElementTypes());
    ASSERT_TRUE(BLStringTable::CreateInstance()->LoadFile("base:Specs/Strings/gui.xml"));
    UISetTimeSource(&time);
    CTrvMainMenu::SetNeighbours(&neighbours);
    ti::MenuMakers makers;
    makers.mainMenu = &MakeMainMenu;
    makers.downloadScreen = &MakeDownloadScreen;
    ti::SetMenuMakers(makers);
    ASSERT_TRUE(ti::CreateMenus());
    mainMenu = CTrvMainMenu::Get();
    ASSERT_NE(mainMenu, nullptr);
    mainMenu->ShowDialog();
    ASSERT_TRUE(mainMenu->IsOpen());
    // At 0.01 s a frame the menu gets at most one second of stepped time to become idle. The bound
    // turns a menu that never settles into a failed ASSERT below instead of an endless loop.
    for (int i = 0; i < 100 && mainMenu->GetState() != CTrvMainMenu::kStateIdle; ++i) Frame();
    ASSERT_EQ(mainMenu->GetState(), CTrvMainMenu::kStateIdle);
  }
  // Takes SetUp apart again: screens are closed and destroyed first, then the static hooks are
  // cleared. The neighbours and the clock are members of this fixture, so no static pointer to
  // them may remain once the test object is gone.
  void TearDown() override {
    FrontEnd::CloseStaticScreens();
    ti::DestroyMenus();
    ti::SetMenuMakers(ti::MenuMakers{});
    ti::SetStaticScreenCloser(nullptr);
    CTrvMainMenu::SetNeighbours(nullptr);
    // AchievementsMenuTest::Open sets this global, and it would otherwise carry its look over into
    // the next test.
    tvkalen_mode_active = false;
    UISetTimeSource(nullptr);
    UILayoutFixture::TearDown();
  }

  // One update of every front-end screen.
  void Frame(float seconds = 0.01f) {
    // The clock moves before the update, so UpdateUI already sees the new time. Nothing animates
    // between calls, which makes frame counts in the tests repeatable.
    time.Advance(seconds);
    UpdateUI();
  }
  template <class T>
  T* Child(CTrvBaseWindow& screen, const char* name) {
    // Null when the name is missing or the element is of another type, so T must be the element's
    // real class or a base of it.
    return dynamic_cast<T*>(screen.FindElement(name));
  }
  // Counts printed lines that contain the text, not occurrences within a line. The output includes
  // what SetUp caused, so callers take a count before an action and compare with it afterwards.
  int CountPrinted(const std::string& text) {
    int count = 0;
    for (const std::string& line : Printed()) count += line.find(text) != std::string::npos ? 1 : 0;
    return count;
  }

  UIManualTimeSource time;
  QuietNeighbours neighbours;
  CTrvMainMenu* mainMenu = nullptr;
};

// ---------------------------------------------------------------------------------------------
// The mods menu

class ModsMenuTest : public FrontEndScreenTest {
 protected:
  void SetUp() override {
    FrontEndScreenTest::SetUp();
    // Without this check the code below would run against menus that were never created, since a
    // fatal failure in the base SetUp does not stop this one.
    if (HasFatalFailure()) return;
    // Kept for TearDown, because these variables are global to the test program and other tests
    // read their own paths from them.
    execDir = fs_execdir.GetWString();
    modPath = fs_modpath.GetWString();
    // Both paths and the empty active mod are set before Rescan, so that the scan looks through
    // the test mods' folder and starts from the standard game.
    fs_execdir.SetWString(BLWString(ZUN_UI_TEST_DIR "/../fixtures/"));
    fs_modpath.SetWString(u"modsmenu/");
    zq_mod.SetWString(u"");
    manager = BLModManager::CreateInstance();
    manager->Rescan();
    menu = dynamic_cast<CTrvModsMenu*>(FrontEnd::FindScreen(CTrvMainMenu::kModsMenu));
    ASSERT_NE(menu, nullptr);
  }
  void TearDown() override {
    BLModManager::DestroyInstance();
    zq_mod.SetWString(u"");
    fs_execdir.SetWString(execDir);
    fs_modpath.SetWString(modPath);
    FrontEndScreenTest::TearDown();
  }

  // An ASSERT here returns only from this helper, so callers wrap the call in
  // ASSERT_NO_FATAL_FAILURE. On failure the message carries the last printed line, if there is
  // one.
  void Open() {
    menu->ShowDialog();
    ASSERT_TRUE(menu->IsOpen()) << (Printed().empty() ? "" : Printed().back());
    Frame();
  }
  UITrvModList* List() { return menu->GetList(); }
  // The row showing the mod of that folder ("" the standard game), or null.
  UITrvModListElement* RowOf(const char* folder) {
    for (int j = 0; j < List()->GetRowCount(); ++j) {
      UITrvModListElement* row = dynamic_cast<UITrvModListElement*>(List()->GetRow(j));
      // Goes through the row's item index, since the row's position differs from it as soon as the
      // list is scrolled. With the first visible item at 1, row 0 shows item 1.
      const BLModInfo* mod = row != nullptr ? List()->GetMod(row->GetItemIndex()) : nullptr;
      // Sleeping rows are skipped because they show nothing, whatever item index they still carry.
      if (mod != nullptr && Narrow(mod->folder) == folder && !row->IsSleeping()) return row;
    }
    return nullptr;
  }
  // A null row gives a null button, while PressRelease needs a real one. Tests that go on to use a
  // row therefore check it first.
  UIGeneralButton* SelectOf(UITrvModListElement* row) {
    return row != nullptr ? dynamic_cast<UIGeneralButton*>(row->FindElement("btnSelect")) : nullptr;
  }
  UIGeneralButton* Ok() { return Child<UIGeneralButton>(*menu, "btnOk"); }
  std::string Icon(UITrvModListElement* row) {
    // Gives the name of the texture really bound to the row, so a fallback shows up as the default
    // icon's name, and a row without a bitmap as "(none)".
    auto* bitmap = dynamic_cast<UIStaticBitmap*>(row->FindElement("bmpIcon"));
    return bitmap != nullptr && bitmap->GetBitmap() != nullptr ? Narrow(bitmap->GetBitmap()->GetTextureName())
                                                               : std::string("(none)");
  }
  // A left press and release of the button, as the mouse gives them.
  void PressRelease(UIGeneralButton* button) {
    // Calls the button's own handlers, so a disabled button has to refuse the press by itself. The
    // frame afterwards lets the screens update before the test looks at them.
    button->OnLeftDown(1.0f, 1.0f);
    button->OnLeftUp(1.0f, 1.0f);
    Frame();
  }

  BLWString execDir, modPath;
  BLModManager* manager = nullptr;
  CTrvModsMenu* menu = nullptr;
};

TEST(ModCompatibility, AModRunsWhenItsVersionPairIsNotAboveTheProgramsOne) {
  struct Case {
    int major, minor;
    bool compatible;
  };
  // The major number decides first and the minor one counts only when the majors are equal.
  // Against 2.0, version 1.9 runs because 1 < 2, 2.1 does not because 1 > 0, and 3.-1 does not
  // although its minor is below 0.
  const Case cases[] = {{2, 0, true}, {1, 5, true}, {1, 9, true}, {0, 0, true}, {2, 1, false}, {3, 0, false}, {3, -1, false}};
  for (const Case& c : cases)
    EXPECT_EQ(TrvModIsCompatible(c.major, c.minor, 2, 0), c.compatible) << c.major << "." << c.minor;
  // The entry's own test reads the program's version variables.
  const int major = zq_ver_major.GetInt(), minor = zq_ver_minor.GetInt();
  // Sets the program to 2.0, so that 1.5 is accepted and 2.1 refused whatever version the test
  // program was built with.
  zq_ver_major.SetInt(2);
  zq_ver_minor.SetInt(0);
  BLModInfo mod;
  mod.major = 1;
  mod.minor = 5;
  EXPECT_TRUE(TrvModIsCompatible(mod));
  mod.major = 2;
  mod.minor = 1;
  EXPECT_FALSE(TrvModIsCompatible(mod));
  // The checks above are EXPECTs, which carry on after a failure, so the program's own version is
  // put back in either case.
  zq_ver_major.SetInt(major);
  zq_ver_minor.SetInt(minor);
}

TEST_F(ModsMenuTest, WithoutModsTheListIsEmptyOkStaysDisabledAndNoDetailsShow) {
  // Clearing removes the standard game's entry as well as the two mods, so the expected count is 0
  // and not 1. It comes before Open because the opening fills the list from the manager.
  manager->Clear();
  ASSERT_NO_FATAL_FAILURE(Open());
  // Several updates, so that a later frame which selected a row or woke the details would be
  // noticed too.
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(List()->GetItemCount(), 0);
  EXPECT_EQ(List()->GetSelected(), -1);
  EXPECT_TRUE(Ok()->IsDisabled());
  EXPECT_TRUE(Child<UIElement>(*menu, "textAuthor")->IsSleeping());
  EXPECT_TRUE(Child<UIElement>(*menu, "textComment")->IsSleeping());
  for (int j = 0; j < List()->GetRowCount(); ++j) EXPECT_TRUE(List()->GetRow(j)->IsSleeping()) << j;
}

TEST_F(ModsMenuTest, TheListFollowsTheManagerAndALaterModsRowCanBeNeitherPressedNorDoubleClicked) {
  ASSERT_NO_FATAL_FAILURE(Open());
  // Three items from two mods: the standard game has an entry of its own, with an empty folder
  // name, and stands first.
  ASSERT_EQ(List()->GetItemCount(), 3);
  const char* order[] = {"", "classic", "later"};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Narrow(List()->GetMod(i)->folder), order[i]) << i;
  UITrvModListElement* later = RowOf("later");
  UITrvModListElement* classic = RowOf("classic");
  ASSERT_NE(later, nullptr);
  ASSERT_NE(classic, nullptr);
  EXPECT_TRUE(SelectOf(later)->IsDisabled());
  EXPECT_FALSE(SelectOf(classic)->IsDisabled());
  EXPECT_EQ(Narrow(dynamic_cast<UIStaticText*>(later->FindElement("textNameNormal"))->GetText()), "Later Fleet");

  // The later mod's button sends nothing: no selection, no switch, the menu stays.
  PressRelease(SelectOf(later));
  // The double click is tried apart from the press, since on a compatible row it switches the mod
  // at once, without OK.
  SelectOf(later)->OnDoubleClick(1.0f, 1.0f);
  Frame();
  EXPECT_EQ(List()->GetSelected(), -1);
  EXPECT_TRUE(Ok()->IsDisabled());
  EXPECT_TRUE(menu->IsOpen());
  EXPECT_EQ(Narrow(zq_mod.GetWString()), "");

  // The classic mod's press selects it: the selected look, its author and comment, OK enabled.
  PressRelease(SelectOf(classic));
  // Index 1 is "classic" in the order checked above; -1 before it meant that nothing was selected.
  ASSERT_EQ(List()->GetSelected(), 1);
  EXPECT_EQ(menu->GetShownIndex(), 1);
  // A row holds two name texts of which one is awake at a time, so both are checked, together with
  // the background of the selected look.
  EXPECT_TRUE(classic->FindElement("textNameNormal")->IsSleeping());
  EXPECT_FALSE(classic->FindElement("textNameSelected")->IsSleeping());
  EXPECT_FALSE(classic->FindElement("bmpSelectedBG")->IsSleeping());
  auto* author = Child<UIStaticText>(*menu, "textAuthor");
  auto* comment = Child<UIStaticText>(*menu, "textComment");
  // The author line gets a caption in front of the mod's own text, while the comment is shown as
  // it is.
  EXPECT_EQ(Narrow(author->GetText()), "Author: Harbour Works");
  EXPECT_EQ(Narrow(comment->GetText()), "Older engines for the old town");
  EXPECT_FALSE(author->IsSleeping());
  EXPECT_FALSE(comment->IsSleeping());
  EXPECT_FALSE(Ok()->IsDisabled());

  // Its double click switches to it and closes the menu, with the music stopped and restarted.
  const int found = CountPrinted("mod found: classic");
  SelectOf(classic)->OnDoubleClick(1.0f, 1.0f);
  EXPECT_EQ(Narrow(zq_mod.GetWString()), "classic");
  EXPECT_FALSE(menu->IsOpen());
  EXPECT_EQ(neighbours.musicStops, 1);
  // The music does not restart within the switch but after a countdown. OnDoubleClick is called
  // here without a Frame after it, so the countdown still stands at its starting value of 2.
  EXPECT_EQ(mainMenu->GetMusicCountdown(), 2);
  // SetUp's Rescan has printed this line before, so only the difference shows the switch's own
  // scan. Exactly one more line also rules out a double scan.
  EXPECT_EQ(CountPrinted("mod found: classic"), found + 1) << "no rescan";
}

TEST_F(ModsMenuTest, ChoosingTheActiveModAgainStopsAndRestartsTheMusicAndRescans) {
  // Switching through the manager makes the mod active without the menu. The single stop expected
  // further down therefore belongs to the OK press alone.
  manager->Switch(u"classic");
  ASSERT_EQ(Narrow(zq_mod.GetWString()), "classic");
  for (int i = 0; i < 5; ++i) Frame();  // the main menu's music has started
  // The main menu has started its music by now, so the restart is measured from this count and not
  // from 0.
  const int starts = neighbours.musicStarts;
  ASSERT_NO_FATAL_FAILURE(Open());
  PressRelease(SelectOf(RowOf("classic")));
  ASSERT_FALSE(Ok()->IsDisabled());
  const int found = CountPrinted("mod found: classic");
  PressRelease(Ok());
  EXPECT_FALSE(menu->IsOpen());
  EXPECT_EQ(Narrow(zq_mod.GetWString()), "classic");
  EXPECT_EQ(neighbours.musicStops, 1);
  EXPECT_EQ(CountPrinted("mod found: classic"), found + 1);
  // PressRelease has already run one frame; these three bring the countdown of 2 to its end. A
  // count of exactly starts + 1 also shows that the music is not started again on later frames.
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(neighbours.musicStarts, starts + 1) << "the music did not start again";
  // The next opening lists the rescanned entries.
  ASSERT_NO_FATAL_FAILURE(Open());
  EXPECT_EQ(List()->GetItemCount(), 3);
  // Compares pointers, not names: the list must hold the manager's present entry and not one kept
  // from before the rescan.
  EXPECT_EQ(List()->GetMod(1), manager->FindByFolder(u"classic"));
}

TEST_F(ModsMenuTest, CancelClosesWithoutASwitchAndOkIsRefusedForALaterMod) {
  ASSERT_NO_FATAL_FAILURE(Open());
  // OK with the later mod selected by other means (the list) does nothing.
  List()->SetSelected(2);
  // Index 2 is the later mod. Its row can't be pressed, so the selection is made on the list, and
  // the frame lets OK's state follow it.
  Frame();
  EXPECT_TRUE(Ok()->IsDisabled());
  // The event goes straight to the menu, past the disabled button, so the menu has to check the
  // version itself. It takes the event (true) and yet neither switches nor closes.
  UIEvent click;
  click.code = kUIEventClick;
  click.sender = Ok();
  EXPECT_TRUE(menu->HandleEvent(click));
  EXPECT_TRUE(menu->IsOpen());
  EXPECT_EQ(Narrow(zq_mod.GetWString()), "");
  EXPECT_EQ(neighbours.musicStops, 0);
  PressRelease(Child<UIGeneralButton>(*menu, "btnCancel"));
  EXPECT_FALSE(menu->IsOpen());
  EXPECT_EQ(Narrow(zq_mod.GetWString()), "");
  EXPECT_EQ(neighbours.musicStops, 0);
}

TEST_F(ModsMenuTest, TheMainMenusModsButtonOpensTheMenuAndItsCloseBringsTheMainMenuBack) {
  // The pair's caption as well as its button leads there, once the panels have left.
  for (const char* button : {"mods", "mods2"}) {
    SCOPED_TRACE(button);
    // Each round needs the main menu idle with its panels in place, which is why the end of the
    // loop waits for that state again.
    UIEvent click;
    click.code = kUIEventClick;
    click.sender = mainMenu->Child(button);
    ASSERT_NE(click.sender, nullptr) << "the shipped main menu has the pair";
    EXPECT_TRUE(mainMenu->HandleEvent(click));
    EXPECT_EQ(mainMenu->GetState(), CTrvMainMenu::kStateClosing);
    EXPECT_FALSE(menu->IsOpen()) << "nothing opens before the panels have left";
    // Waits for the opening instead of a fixed number of frames; the ASSERT below catches a menu
    // that has not opened after 100.
    for (int i = 0; i < 100 && !menu->IsOpen(); ++i) Frame();
    ASSERT_TRUE(menu->IsOpen()) << "the mods menu opened after the closing";
    EXPECT_TRUE(mainMenu->Child("SliderDownRight")->IsSleeping());
    EXPECT_GE(List()->GetItemCount(), 1) << "the list holds the mods found";
    // Cancel: the main menu wakes and its panels come in again.
    PressRelease(Child<UIGeneralButton>(*menu, "btnCancel"));
    EXPECT_FALSE(menu->IsOpen());
    EXPECT_FALSE(mainMenu->IsSleeping());
    EXPECT_EQ(mainMenu->GetState(), CTrvMainMenu::kStateOpening);
    for (int i = 0; i < 100 && mainMenu->GetState() != CTrvMainMenu::kStateIdle; ++i) Frame();
    // Idle is a state of the menu as a whole. The further 0.6 s give the pairs time to reach their
    // full width, and the state is checked again to show that it holds.
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_EQ(mainMenu->GetState(), CTrvMainMenu::kStateIdle);
    EXPECT_FALSE(mainMenu->Child("SliderDownRight")->IsSleeping());
    for (const char* pair : CTrvMainMenu::kLowerPairs)
      EXPECT_FLOAT_EQ(mainMenu->Child(pair)->GetWidth(), mainMenu->GetButtonFullWidth()) << pair;
  }
}

TEST_F(ModsMenuTest, AMissingIconOrOneThatLeavesItsDeviceShowsTheDefaultIcon) {
  struct Case {
    const char16_t* icon;
    const char* shown;
  };
  // An existing file is shown as named. A missing file, an empty name and a path with \"..\" all
  // end at the default icon, the last one with or without a device in front.
  const Case cases[] = {
      {u"base:gui/white4x4.dds", "base:gui/white4x4.dds"},
      {u"base:gui/MainMenu/no_such_icon.dds", "base:gui/MainMenu/mm_icon_moddefault.dds"},
      {u"../x.dds", "base:gui/MainMenu/mm_icon_moddefault.dds"},
      {u"base:../../x.dds", "base:gui/MainMenu/mm_icon_moddefault.dds"},
      {u"", "base:gui/MainMenu/mm_icon_moddefault.dds"},
  };
  BLList<BLModInfo*> mods;
  // Sized once and never grown afterwards, because the list receives pointers into this vector and
  // a reallocation would leave them dangling.
  std::vector<BLModInfo> entries(std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    entries[i].name = u"Test";
    entries[i].icon = cases[i].icon;
    entries[i].major = 2;
    mods.AddTail(&entries[i]);
  }
  ASSERT_NO_FATAL_FAILURE(Open());
  List()->FillMods(mods);
  // Every case needs a row of its own, as the loop below reads the icons without scrolling.
  ASSERT_GE(List()->GetRowCount(), static_cast<int>(std::size(cases)));
  for (size_t i = 0; i < std::size(cases); ++i) {
    auto* row = dynamic_cast<UITrvModListElement*>(List()->GetRow(static_cast<int>(i)));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetItemIndex(), static_cast<int>(i));
    EXPECT_EQ(Icon(row), cases[i].shown) << Narrow(BLWString(cases[i].icon));
  }
  // The entries are locals of this test while the menu lives on until TearDown, so the list is
  // emptied before they go.
  List()->FillMods(BLList<BLModInfo*>());
}

TEST_F(ModsMenuTest, TheScrollButtonsAndTheWheelMoveTheListByOneRow) {
  BLList<BLModInfo*> mods;
  std::vector<BLModInfo> entries(10);
  // Ten default entries are enough, since only their number matters here.
  for (BLModInfo& entry : entries) mods.AddTail(&entry);
  ASSERT_NO_FATAL_FAILURE(Open());
  List()->FillMods(mods);
  // With ten or more rows nothing would be left to scroll, and the checks below would say nothing
  // about the buttons.
  ASSERT_LT(List()->GetRowCount(), 10);
  PressRelease(Child<UIGeneralButton>(*menu, "btnScrollDown"));
  EXPECT_EQ(List()->GetFirstVisible(), 1);
  PressRelease(Child<UIGeneralButton>(*menu, "btnScrollUp"));
  EXPECT_EQ(List()->GetFirstVisible(), 0);
  // A notch over a row scrolls; a release (no value) is taken without scrolling.
  UIEvent wheel;
  wheel.code = kUIEventWheelDown;
  // The sender is a button inside a row, not the list itself, so the list must recognise events
  // from its descendants.
  wheel.sender = List()->GetRow(0)->FindElement("btnSelect");
  wheel.value = 0.0f;
  EXPECT_TRUE(List()->HandleEvent(wheel));
  EXPECT_EQ(List()->GetFirstVisible(), 0);
  wheel.value = 1.0f;
  EXPECT_TRUE(List()->HandleEvent(wheel));
  EXPECT_EQ(List()->GetFirstVisible(), 1);
  wheel.code = kUIEventWheelUp;
  EXPECT_TRUE(List()->HandleEvent(wheel));
  EXPECT_EQ(List()->GetFirstVisible(), 0);
  // Not over the list: not taken.
  wheel.sender = Ok();
  EXPECT_FALSE(List()->HandleEvent(wheel));
  List()->FillMods(BLList<BLModInfo*>());
}

// ---------------------------------------------------------------------------------------------
// The achievements screen

class AchievementsMenuTest : public FrontEndScreenTest {
 protected:
  void SetUp() override {
    FrontEndScreenTest::SetUp();
    if (HasFatalFailure()) return;
    screen = dynamic_cast<CTrvAchievementsMenu*>(FrontEnd::FindScreen(CTrvMainMenu::kAchievements));
    ASSERT_NE(screen, nullptr);
  }
  // The look is set before ShowDialog, because the opening binds the icons and the frame for it.
  // No frame runs here, unlike in the mods menu's Open, so a test can still catch the panels
  // moving.
  void Open(bool kalen) {
    tvkalen_mode_active = kalen;
    screen->ShowDialog();
    ASSERT_TRUE(screen->IsOpen()) << (Printed().empty() ? "" : Printed().back());
  }
  // One second of stepped time, enough for the panels to come to rest.
  void Settle() {
    for (int i = 0; i < 100; ++i) Frame();
  }
  // Hands the press to the screen directly, so it works for a hidden button too, and the result
  // tells whether the screen took the event.
  bool Press(const char* name) {
    UIEvent event;
    event.code = kUIEventPressed;
    event.sender = screen->FindElement(name);
    EXPECT_NE(event.sender, nullptr) << name;
    return screen->HandleEvent(event);
  }
  // The scroll position: 0 at the top, and below 0 by the distance scrolled down.
  float InsideTop() { return screen->FindElement("AchievementsInside")->GetTransform().mAnchorY; }
  bool Sleeping(const char* name) { return screen->FindElement(name)->IsSleeping(); }

  std::unique_ptr<EAchievements> store = std::make_unique<EAchievements>();
  CTrvAchievementsMenu* screen = nullptr;
};

TEST(AchievementTooltips, TheIdsOfBothLooksIncludingTheTenthOfTheClassicOne) {
  struct Case {
    int index;
    bool kalen;
    const char* id;
  };
  // The number is the index plus one, padded to two digits: 8 gives 09 and 10 gives 11. The
  // classic look's index 9 is the exception, with a zero before a number that already has two
  // digits, hence 010.
  const Case cases[] = {{0, false, "tooltip_achievement_01"}, {8, false, "tooltip_achievement_09"},
                        {9, false, "tooltip_achievement_010"}, {10, false, "tooltip_achievement_11"},
                        {37, false, "tooltip_achievement_38"}, {30, true, "tooltip_achievement_31"},
                        {37, true, "tooltip_achievement_38"}};
  for (const Case& c : cases) EXPECT_EQ(std::string(CTrvAchievementsMenu::TooltipId(c.index, c.kalen).GetText()), c.id);
}

TEST_F(AchievementsMenuTest, EachLookBindsItsIconsWithTheirTipsAndHidesTheUnearnedOnes) {
  struct Look {
    bool kalen;
    int first;
    const char* hiddenGroup;
    const char* shownGroup;
  };
  // The first look has an icon for every index, the second only from 30 on; GetIcon gives null for
  // those below.
  for (const Look& look : {Look{false, 0, "tvkalenAchievments", "tvpelanAchievments"},
                           Look{true, 30, "tvpelanAchievments", "tvkalenAchievments"}}) {
    SCOPED_TRACE(look.kalen ? "current edition" : "classic edition");
    for (const bool earned : {false, true}) {
      if (earned) {
        // Achievement 9 has an icon in the classic look alone, 31 in both. So two icons wake in
        // the first look and one in the second, where 9 falls under the null check.
        store->Unlock(9);
        store->Unlock(31);
      }
      ASSERT_NO_FATAL_FAILURE(Open(look.kalen));
      for (int i = 0; i < CTrvAchievementsMenu::kCount; ++i) {
        UISelectable* icon = screen->GetIcon(i);
        if (i < look.first) {
          EXPECT_EQ(icon, nullptr) << i;
          continue;
        }
        ASSERT_NE(icon, nullptr) << i;
        EXPECT_EQ(Narrow(icon->GetTooltip()), CTrvAchievementsMenu::TooltipId(i, look.kalen).GetText());
        // An icon is awake exactly when its achievement is earned: in the first pass all sleep, in
        // the second all but 9 and 31.
        EXPECT_EQ(icon->IsSleeping(), !(earned && (i == 9 || i == 31))) << i;
      }
      EXPECT_TRUE(Sleeping(look.hiddenGroup));
      EXPECT_FALSE(Sleeping(look.shownGroup));
      EXPECT_EQ(Sleeping("btnScrollDown"), look.kalen);
      EXPECT_EQ(Sleeping("btnScrollUp"), look.kalen);
      const char* frame = look.kalen ? "base:gui/MainMenu/Achievements/sm_achievements_violet.dds"
                                     : "base:gui/MainMenu/Achievements/sm_achievements.dds";
      auto* bitmap = Child<UIStaticBitmap>(*screen, "AchievementsFrame");
      ASSERT_NE(bitmap->GetBitmap(), nullptr);
      EXPECT_EQ(Narrow(bitmap->GetBitmap()->GetTextureName()), frame);
      screen->Close();
      // Reset comes first so that the old store is destroyed before the new one is built; a plain
      // assignment would have both alive for a moment. The new one starts with nothing unlocked.
      store.reset();
      store = std::make_unique<EAchievements>();
    }
  }
}

TEST_F(AchievementsMenuTest, ScrollingMovesByOnePageWithinTheVisibleWindowInTheClassicLookOnly) {
  ASSERT_NO_FATAL_FAILURE(Open(false));
  Settle();
  const float inside = screen->FindElement("AchievementsInside")->GetHeight();
  const float window = screen->FindElement("AchievementsVisibleBox")->GetHeight();
  // Makes sure that at least one full step fits: after it the box's bottom is at inside -
  // kScrollStep, still below the window's.
  ASSERT_GT(inside, window + CTrvAchievementsMenu::kScrollStep) << "nothing to scroll in the shipped layout";
  EXPECT_FLOAT_EQ(InsideTop(), 0.0f);
  // At the top the press is taken, yet the box stays where it is.
  EXPECT_TRUE(Press("btnScrollUp"));
  EXPECT_FLOAT_EQ(InsideTop(), 0.0f);
  float previous = InsideTop();
  for (int i = 0; i < 6; ++i) {
    EXPECT_TRUE(Press("btnScrollDown"));
    const float top = InsideTop();
    // A press moves by the whole step or not at all, with no shortened last step. Once another
    // step would uncover the space under the box, the position stays the same.
    EXPECT_TRUE(top == previous || top == previous - CTrvAchievementsMenu::kScrollStep) << top;
    EXPECT_GT(inside + top, window) << "the box's bottom rose above the window's";
    previous = top;
  }
  // The loop above would also pass if nothing had moved, so this shows that at least one step was
  // made.
  EXPECT_LT(InsideTop(), 0.0f);
  // As many presses up as there were down, which is enough to return to exactly 0 however many of
  // those really moved the box.
  for (int i = 0; i < 6; ++i) {
    EXPECT_TRUE(Press("btnScrollUp"));
    const float top = InsideTop();
    EXPECT_TRUE(top == previous || top == previous + CTrvAchievementsMenu::kScrollStep) << top;
    EXPECT_LE(top, 0.0f);
    previous = top;
  }
  EXPECT_FLOAT_EQ(InsideTop(), 0.0f);
  screen->Close();

  // The current edition's look: the buttons hidden and their presses not taken.
  ASSERT_NO_FATAL_FAILURE(Open(true));
  Settle();
  EXPECT_FALSE(Press("btnScrollDown"));
  EXPECT_FALSE(Press("btnScrollUp"));
  EXPECT_FLOAT_EQ(InsideTop(), 0.0f);
}

TEST_F(AchievementsMenuTest, ABackPressWhileTheLeftPanelSlidesInClosesTheScreenOnceItStops) {
  ASSERT_NO_FATAL_FAILURE(Open(false));
  Frame();
  UIElement* left = screen->FindElement("AchievementsSliderLeft");
  // The test means something only while the panel is still moving, so this is checked before the
  // press.
  ASSERT_TRUE(left->IsSliding() || left->IsFading());
  EXPECT_TRUE(Press("btnAchievementsBack2"));
  // The press is taken but only remembered; the closing waits for the panel.
  EXPECT_TRUE(screen->IsActionPending());
  // A second press changes nothing.
  EXPECT_TRUE(Press("btnAchievementsBack"));
  int frames = 0;
  while (screen->IsOpen() && frames < 200) {
    // Checked on each pass while the screen is open, so the closing has to come in the very frame
    // in which the panel stops. The limit of 200 frames is two seconds.
    EXPECT_TRUE(left->IsSliding() || left->IsFading() || left->IsResizing()) << "still open after the panel stopped";
    Frame();
    ++frames;
  }
  EXPECT_FALSE(screen->IsOpen());
  EXPECT_GT(frames, 10) << "closed before the panel's animation ended";
  EXPECT_EQ(mainMenu->GetState(), CTrvMainMenu::kStateOpening);
  // Lets anything left over from the second press come out: it must neither reopen the screen nor
  // disturb the main menu on its way to idle.
  Settle();
  EXPECT_FALSE(screen->IsOpen());
  EXPECT_EQ(mainMenu->GetState(), CTrvMainMenu::kStateIdle);
}

TEST_F(AchievementsMenuTest, EscapeGoesBackOnlyWhileTheLeftPanelStandsStill) {
  ASSERT_NO_FATAL_FAILURE(Open(false));
  Frame();
  // Unlike a press of the back buttons, Back during the slide is dropped and not remembered, so
  // nothing is pending and the screen stays open through the next Settle.
  screen->Back();
  EXPECT_FALSE(screen->IsActionPending());
  Settle();
  // Now that the panel stands still, the escape offered through the front end is taken and leaves
  // the action pending. The frames after it carry out the closing.
  EXPECT_TRUE(FrontEnd::OfferEscape());
  EXPECT_TRUE(screen->IsActionPending());
  Settle();
  EXPECT_FALSE(screen->IsOpen());
}

}  // namespace mods_menu_test
