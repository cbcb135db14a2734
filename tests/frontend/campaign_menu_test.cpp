// The campaign mission list and the campaign menus of both editions on the shipped layouts, over
// the test campaign of tests/fixtures/campaignmenu/campaigns (laid out as a modification's
// campaign file: the tutorial, four base missions, two of the extended edition and two of the
// current edition)
// and a temporary save folder: which missions are open, their numbers, efficiencies and medals,
// the wheel; the menus' buttons by the selection, new campaigns with and without progress and
// the tutorial, the hand-over of a mission to the game session, the extended edition's flag,
// switching parts, continue and the highscores' mission.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/app_cvars.h"
#include "baselib/fsnative.h"
#include "baselib/moddevice.h"
#include "baselib/stringtable.h"
#include "game/missions/mission_services.h"
#include "game/session/campaign_progress.h"
#include "game/session/game.h"
#include "gui/frontend/campaign_highscore.h"
#include "gui/frontend/campaign_menus.h"
#include "gui/frontend/frontend_screens.h"
#include "gui/frontend/main_menu.h"
#include "gui/frontend/main_menu_neighbours.h"
#include "gui/frontend/menu_notice.h"
#include "gui/hud/ingame_menus.h"
#include "gui/hud/interface.h"
#include "gui/hud/interface_cvars.h"
#include "gui/hud/mission_list.h"
#include "tests/support/temp_tree.h"
#include "tests/ui/ui_layout_fixture.h"
#include "ui/button.h"
#include "ui/event.h"
#include "ui/static_elements.h"
#include "ui/time.h"

namespace campaign_menu_test {

namespace fs = std::filesystem;
namespace ti = TRVInterface;

// Copies the characters into a std::string while the narrow text is still alive, which also lets
// the test framework compare and print them.
std::string Narrow(const BLWString& text) { return text.ToNarrow().GetText(); }

// The main menu's neighbours without music, cursor or running game; the campaign's progress
// is the program's own answer.
class QuietNeighbours final : public CTrvMainMenuNeighbours {
 public:
  void PauseMusicPlayer() override {}
  void ResumeMusicPlayer() override {}
  // Reports success although nothing plays, and IsMenuMusicPlaying keeps answering false whatever
  // was started before.
  bool StartMenuMusic(const char16_t* /*url*/) override { return true; }
  void StopMenuMusic() override {}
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
};

// A plain function, because the menu makers hold a function pointer. The fixture never deletes the
// object itself; it only calls DestroyMenus in TearDown.
CTrvBaseWindow* MakeMainMenu() { return new CTrvMainMenu(); }

// A mission's stored result: efficiency in percent and medal.
struct Result {
  // The mission's number in the campaign file, not its place in a list: the first row of the
  // extended part is mission 10.
  int32_t mission;
  float efficiency;
  // 1 shows as gold, 2 as silver and 3 as bronze; other values such as 0 or 5 leave the row
  // without a medal.
  int32_t medal;
};

// The test campaign as a modification over the build tree's data, a temporary save folder, the
// game session and the front end's menus with the main menu open and idle.
class CampaignListTest : public UILayoutFixture {
 protected:
  void SetUp() override {
    UILayoutFixture::SetUp();
    // A failed ASSERT in the base class only returns from its own SetUp, so it has to be asked for
    // here before going on.
    if (HasFatalFailure()) return;
    root = testsupport::MakeTempFolder("zun-campaignmenu");
    ASSERT_FALSE(root.empty());
    // The three folders are global settings. Their old values are kept before the first one is
    // changed, so that TearDown can put them back for the tests that follow.
    savePath = fs_savepath.GetWString();
    execDir = fs_execdir.GetWString();
    modPath = fs_modpath.GetWString();
    fs_savepath.SetWString(FSWideFromNative((root.string() + "/").c_str()).c_str());
    for (const char* name : {"fixture", "nofirst"}) ASSERT_NO_FATAL_FAILURE(LayOutModification(name));
    // With the temporary folder as program folder and the relative "mods/" below, the modification
    // "fixture" resolves to root/mods/fixture, where LayOutModification has put its campaign file.
    fs_execdir.SetWString(FSWideFromNative((root.string() + "/").c_str()).c_str());
    fs_modpath.SetWString(u"mods/");
    zq_mod.SetWString(u"fixture");
    FSClearNameCache();
    tutorial = zq_tutorialenabled.GetBool();
    droneHint = zq_showFireDroneHint.GetBool();
    // Off by default here, so that a new campaign starts with the first mission of its part; with
    // the option on, the extended edition's menu would hand over mission 20 instead.
    zq_tutorialenabled = false;
    // The device has to exist before LoadCampaign, because the campaign's address begins with
    // "mod:/". The settings it depends on are already in place at this point.
    mod = std::make_unique<FSDeviceMod>();
    progress = std::make_unique<ECampaignProgress>();
    ASSERT_TRUE(progress->LoadCampaign());
    // Guards the numbers the tests rely on: missions 1 to 4, 10 and 11, 12 and 13, and the
    // tutorial 20 make nine.
    ASSERT_EQ(progress->GetMissions().size(), 9u);
    game = std::make_unique<Game>();
    ASSERT_TRUE(ti::InitElementTypes());
    ASSERT_TRUE(BLStringTable::CreateInstance()->LoadFile("base:Specs/Strings/gui.xml"));
    // From here on interface time stands still unless Frame advances it, so slides and fades take
    // the same number of frames on a slow machine as on a fast one.
    UISetTimeSource(&time);
    CTrvMainMenu::SetNeighbours(&neighbours);
    ti::MenuMakers makers;
    makers.mainMenu = &MakeMainMenu;
    // The makers must be set before CreateMenus, which needs them to build the main menu that
    // CTrvMainMenu::Get returns below.
    ti::SetMenuMakers(makers);
    ASSERT_TRUE(ti::CreateMenus());
    mainMenu = CTrvMainMenu::Get();
    ASSERT_NE(mainMenu, nullptr);
  }
  void TearDown() override {
    // Taken down roughly in reverse of SetUp: first the screens and menus, then the neighbours and
    // the time source they were given, and after those the session, the progress and the device.
    FrontEnd::CloseStaticScreens();
    ti::DestroyMenus();
    ti::SetMenuMakers(ti::MenuMakers{});
    CTrvMainMenu::SetNeighbours(nullptr);
    // This flag is global and several tests switch it, so it is put back to keep the look of one
    // test out of the next.
    tvkalen_mode_active = false;
    UISetTimeSource(nullptr);
    game.reset();
    progress.reset();
    mod.reset();
    zq_tutorialenabled = tutorial;
    zq_showFireDroneHint = droneHint;
    zq_mod.SetWString(u"");
    fs_modpath.SetWString(modPath);
    fs_execdir.SetWString(execDir);
    fs_savepath.SetWString(savePath);
    FSClearNameCache();
    UILayoutFixture::TearDown();
    // The folder goes last, when the settings no longer point into it. An empty root means that
    // none was made, and then nothing is removed.
    if (!root.empty()) testsupport::RemoveTree(root);
  }

  // The test campaign `name` (tests/fixtures/campaignmenu/campaigns/NAME.xml) as the campaign
  // file of the modification of that name in the temporary folder's mods.
  void LayOutModification(const char* name) {
    // The address is cut after the five characters of "mod:/", and the rest is used as a path
    // below the modification's folder. Deriving it from the constant keeps the fixture in step if
    // the address changes.
    const std::u16string url(ECampaignProgress::kCampaignUrl);
    const std::u16string device = u"mod:/";
    ASSERT_EQ(url.compare(0, device.size(), device), 0);
    const fs::path file = root / "mods" / name / fs::path(url.substr(device.size()));
    std::error_code error;
    fs::create_directories(file.parent_path(), error);
    fs::copy_file(fs::path(ZUN_UI_TEST_DIR "/../fixtures/campaignmenu/campaigns") / (std::string(name) + ".xml"), file,
                  error);
    // One check is enough for both calls: copy_file sets the error anew, and it fails too when the
    // folder could not be created.
    ASSERT_FALSE(error) << file << ": " << error.message();
  }

  // One step of the interface on the manual clock. At the default of 0.01 seconds a loop of 100
  // frames stands for one second of interface time, without any real waiting.
  void Frame(float seconds = 0.01f) {
    time.Advance(seconds);
    UpdateUI();
  }
  // Stores the results as a finished mission's result screen does.
  void Store(const std::vector<Result>& results) {
    for (const Result& r : results) {
      // The mission must be made current first, because the three calls after it don't name one.
      // Results are added to those already stored, so a test that needs a clean start calls
      // ResetProgress before this.
      progress->SetCurrentMissionIndex(r.mission);
      progress->RecordScore(1000);
      progress->RecordEfficiency(r.efficiency);
      progress->SetMedal(r.medal);
    }
    // Leaves no mission current, so that a later record can't land on the last one stored here.
    progress->SetCurrentMissionIndex(-1);
  }
  // The progress lies under the save folder in a folder named after the modification, here
  // "fixture", and not below "mods" where the campaign file is.
  fs::path ProgressFile() const { return root / "fixture" / "campaignprogress.xml"; }
  // The progress file, its zero bytes dropped (it is UTF-16; the entries read here are ASCII).
  std::string ReadProgressFile() const {
    std::ifstream file(ProgressFile(), std::ios::binary);
    std::string text;
    for (auto c = std::istreambuf_iterator<char>(file); c != std::istreambuf_iterator<char>(); ++c)
      if (*c != '\0') text += *c;
    return text;
  }

  fs::path root;
  BLWString savePath, execDir, modPath;
  bool tutorial = true, droneHint = true;
  std::unique_ptr<FSDeviceMod> mod;
  std::unique_ptr<ECampaignProgress> progress;
  std::unique_ptr<Game> game;
  UIManualTimeSource time;
  QuietNeighbours neighbours;
  CTrvMainMenu* mainMenu = nullptr;
};

// ---------------------------------------------------------------------------------------------
// The list, loaded alone from the extended edition's menu layout

class MissionListTest : public CampaignListTest {
 protected:
  void SetUp() override {
    CampaignListTest::SetUp();
    if (HasFatalFailure()) return;
    // Only the layout is loaded into the plain test dialog; no campaign menu is opened, so the
    // tests below call the list directly and nothing else fills it.
    ASSERT_TRUE(dialog->LoadFromFile(CTrvCampaignMenuOstrel::kLayoutFile));
    list = Find<UITrvMissionList>("listMissions");
    ASSERT_NE(list, nullptr);
  }
  // Counts the visible rows, not the missions: once the list is scrolled by one, row 0 shows item
  // 1.
  UIListElement* Row(int j) { return list->GetRow(j); }
  // The awake one of a row's two texts ("(both)" or "(none)" when not exactly one is awake).
  std::string Shown(int j, const char* base) {
    auto* normal = dynamic_cast<UIStaticText*>(Row(j)->FindElement((std::string(base) + "Normal").c_str()));
    auto* selected = dynamic_cast<UIStaticText*>(Row(j)->FindElement((std::string(base) + "Selected").c_str()));
    if (normal == nullptr || selected == nullptr) return "(missing)";
    // Equal sleep states mean that the row shows neither text or both on top of each other. The
    // markers end up in the compared strings, so a failure names the problem.
    if (normal->IsSleeping() == selected->IsSleeping()) return normal->IsSleeping() ? "(none)" : "(both)";
    return Narrow((normal->IsSleeping() ? selected : normal)->GetText());
  }
  // The awake medals of a row: "gold", "silver", "bronze", joined.
  std::string Medals(int j) {
    std::string awake;
    // All three are looked at instead of stopping at the first, so a row that wrongly shows two
    // medals yields "Gold+Silver" and fails the comparison.
    for (const char* medal : {"Gold", "Silver", "Bronze"})
      if (!Row(j)->FindElement((std::string("bitmapMissionMedal") + medal).c_str())->IsSleeping())
        awake += std::string(awake.empty() ? "" : "+") + medal;
    return awake.empty() ? "none" : awake;
  }
  std::vector<std::string> Listed() {
    std::vector<std::string> rows;
    // Bounded by both counts, since an item beyond the last visible row has no element to read.
    // One entry reads like "01. Alpha 87% Gold".
    for (int j = 0; j < list->GetItemCount() && j < list->GetRowCount(); ++j)
      rows.push_back(Shown(j, "textIndex") + " " + Shown(j, "textName") + " " + Shown(j, "textEfficiency") + " " +
                     Medals(j));
    return rows;
  }

  UITrvMissionList* list = nullptr;
};

TEST(TrvFormatPercent, CutsAtThePointFromAHundredAndKeepsTwoPlacesBelowWithoutATrailingZeroPair) {
  // From 100 up the decimals are cut, so 150.75 gives 150%. Below, two places are cut rather than
  // rounded, so 99.999 gives 99.99%, and a ".00" is dropped. The float nearest 94.45 lies slightly
  // below it, yet must not come out as 94.44%. The value 1e30 is far beyond any integer type and
  // prints its exact float value.
  struct Case {
    float value;
    const char* text;
  } cases[] = {{87.0f, "87%"},      {87.5f, "87.50%"}, {100.0f, "100%"},   {99.999f, "99.99%"}, {0.0f, "0%"},
               {0.25f, "0.25%"},   {150.75f, "150%"}, {100.5f, "100%"},   {-1.0f, "-"},        {-0.01f, "-"},
               {12.05f, "12.05%"}, {94.45f, "94.45%"}, {1e30f, "1000000015047466219876688855040%"}};
  for (const Case& c : cases) EXPECT_EQ(Narrow(TrvFormatPercent(c.value)), c.text) << c.value;
  // NaN compares false with everything, so a test for negative values alone would let it through;
  // it and infinity must give the same dash as a negative value.
  EXPECT_EQ(Narrow(TrvFormatPercent(std::numeric_limits<float>::quiet_NaN())), "-");
  EXPECT_EQ(Narrow(TrvFormatPercent(std::numeric_limits<float>::infinity())), "-");
}

TEST_F(MissionListTest, EachPartListsItsMissionsInOrderUpToTheFirstWithoutAResult) {
  // The flags pick the part: both false for the base campaign, single alone for the extended
  // missions, both true for the current edition. The answer is what FillMissions must return,
  // which is 1 or 3 while that base mission is the open one, and -1 in the other cases, even where
  // Delta is listed as open.
  struct Case {
    const char* name;
    std::vector<Result> results;
    bool single, current, kalenLook;
    int32_t answer;
    std::vector<std::string> rows;
  };
  // Also used for the extended part, where it shows that results of base missions open nothing
  // there: only mission 10 is listed.
  const std::vector<Result> firstThree = {{1, 87.0f, 1}, {2, 87.5f, 2}, {3, 100.0f, 3}};
  const Case cases[] = {
      {"no result", {}, false, false, false, 1, {"01. Alpha - none"}},
      {"missions 1 and 2", {{1, 10.0f, 3}, {2, 20.0f, 0}}, false, false, false, 3,
       {"01. Alpha 10% Bronze", "02. Bravo 20% none", "03. Charlie - none"}},
      {"missions 1 to 3",
       firstThree,
       false,
       false,
       false,
       -1,
       {"01. Alpha 87% Gold", "02. Bravo 87.50% Silver", "03. Charlie 100% Bronze", "04. Delta - none"}},
      {"every base mission",
       {{1, 87.0f, 1}, {2, 87.5f, 2}, {3, 100.0f, 3}, {4, 64.0f, 0}, {10, 50.0f, 1}},
       false,
       false,
       false,
       -1,
       {"01. Alpha 87% Gold", "02. Bravo 87.50% Silver", "03. Charlie 100% Bronze", "04. Delta 64% none"}},
      {"extended, none", firstThree, true, false, false, -1, {"OSTREL 01. Ostrel One - none"}},
      {"extended, the first", {{10, 70.0f, 5}}, true, false, false, -1,
       {"OSTREL 01. Ostrel One 70% none", "OSTREL 02. Ostrel Two - none"}},
      {"current edition", {{12, 99.5f, 1}}, true, true, true, -1,
       {"Kalen 01. Kalen One 99.50% Gold", "Kalen 02. Kalen Two - none"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Store only adds results, so without this a case would inherit the missions opened by the
    // case before it.
    progress->ResetProgress(true, true, true);
    Store(c.results);
    tvkalen_mode_active = c.kalenLook;
    EXPECT_EQ(list->FillMissions(c.single, c.current), c.answer);
    EXPECT_EQ(list->GetItemCount(), static_cast<int>(c.rows.size()));
    EXPECT_EQ(Listed(), c.rows);
    EXPECT_EQ(list->GetSelected(), -1);
    // The rows past the list sleep.
    EXPECT_TRUE(Row(static_cast<int>(c.rows.size()))->IsSleeping());
    // Items are valid from 0 to the count less one; the index just past the end and a negative one
    // must both give null instead of reading outside the list.
    ASSERT_NE(list->GetItem(0), nullptr);
    EXPECT_EQ(list->GetItem(static_cast<int>(c.rows.size())), nullptr);
    EXPECT_EQ(list->GetItem(-1), nullptr);
  }
}

TEST_F(MissionListTest, WithoutAMissionAtTheFirstPositionTheBaseCampaignListsNothing) {
  // Both modifications were laid out in SetUp, so changing the name and loading again is enough to
  // replace the campaign; the count of two proves that the other file was read.
  zq_mod.SetWString(u"nofirst");
  ASSERT_TRUE(progress->LoadCampaign());
  ASSERT_EQ(progress->GetMissions().size(), 2u);
  EXPECT_EQ(list->FillMissions(false, false), -1);
  EXPECT_EQ(list->GetItemCount(), 0);
  EXPECT_TRUE(Row(0)->IsSleeping());
  // Without a campaign progress at all, nothing either.
  progress.reset();
  EXPECT_EQ(list->FillMissions(false, false), -1);
  EXPECT_EQ(list->GetItemCount(), 0);
}

TEST_F(MissionListTest, APressSelectsTheRowInTheSelectedLookWithItsBackground) {
  Store({{1, 87.0f, 1}, {2, 87.5f, 2}});
  ASSERT_EQ(list->FillMissions(false, false), 3);
  auto* select = dynamic_cast<UIGeneralButton*>(Row(1)->FindElement("btnSelect"));
  ASSERT_NE(select, nullptr);
  // The event goes straight to the row with its button as sender, so this covers the row's own
  // handling without any mouse position or hit test.
  UIEvent press;
  press.code = kUIEventPressed;
  press.sender = select;
  EXPECT_TRUE(Row(1)->HandleEvent(press));
  EXPECT_EQ(list->GetSelected(), 1);
  ASSERT_NE(list->GetSelectedItem(), nullptr);
  // Row 1 holds the second item, whose mission number is 2; selection indices start at 0 while
  // mission numbers come from the campaign file.
  EXPECT_EQ(list->GetSelectedItem()->entry.mIndex, 2);
  for (const char* child : {"textIndexSelected", "textNameSelected", "textEfficiencySelected", "bmpSelectedBG"})
    EXPECT_FALSE(Row(1)->FindElement(child)->IsSleeping()) << child;
  for (const char* child : {"textIndexNormal", "textNameNormal", "textEfficiencyNormal"})
    EXPECT_TRUE(Row(1)->FindElement(child)->IsSleeping()) << child;
  EXPECT_EQ(Shown(1, "textEfficiency"), "87.50%");
  EXPECT_TRUE(Row(0)->FindElement("bmpSelectedBG")->IsSleeping());
  // Another row: the first goes back to the normal look.
  press.sender = Row(0)->FindElement("btnSelect");
  EXPECT_TRUE(Row(0)->HandleEvent(press));
  EXPECT_EQ(list->GetSelected(), 0);
  EXPECT_TRUE(Row(1)->FindElement("bmpSelectedBG")->IsSleeping());
  EXPECT_FALSE(Row(1)->FindElement("textNameNormal")->IsSleeping());
  // The slot stays as the layout has it.
  EXPECT_FALSE(Row(0)->FindElement("bitmapMissionMedal")->IsSleeping());
}

TEST_F(MissionListTest, AWheelNotchOverTheListScrollsItByOneRow) {
  // Owns a second dialog whose list has just two rows, as scrolling needs more items than rows.
  // The destructor deletes it even when an ASSERT below leaves the test early.
  struct Owned {
    UILayoutTestDialog* dialog = new UILayoutTestDialog();
    ~Owned() { UIDeleteElement(dialog); }
  } rows;
  const bool loaded = rows.dialog->LoadFromFile("base:layouts/mission_list_rows.xml");
  // The fixture's pointer is redirected so that Row and Shown read this list. It points into the
  // local dialog and must not be used after the test body.
  list = dynamic_cast<UITrvMissionList*>(rows.dialog->FindElement("listMissions"));
  ASSERT_TRUE(loaded) << (Printed().empty() ? "" : Printed().back());
  ASSERT_NE(list, nullptr) << ::testing::PrintToString(Printed());
  ASSERT_EQ(list->GetRowCount(), 2);
  Store({{1, 10.0f, 0}, {2, 20.0f, 0}, {3, 30.0f, 0}});
  ASSERT_EQ(list->FillMissions(false, false), -1);
  ASSERT_EQ(list->GetItemCount(), 4);
  // The steps build on each other, and firstVisible is the position after each one: 0, 1, 2, 2, 1,
  // 1, 1. With four items in two rows, 2 is the last position. A value of 0 or -1 is taken without
  // moving the list, and an event from outside it is not taken.
  struct Case {
    int code;
    float value;
    bool overList;
    bool taken;
    int firstVisible;
  } cases[] = {{kUIEventWheelDown, 1.0f, true, true, 1},  {kUIEventWheelDown, 1.0f, true, true, 2},
               {kUIEventWheelDown, 0.0f, true, true, 2},  {kUIEventWheelUp, 1.0f, true, true, 1},
               {kUIEventWheelUp, 1.0f, false, false, 1}, {kUIEventWheelUp, -1.0f, true, true, 1}};
  for (const Case& c : cases) {
    UIEvent wheel;
    wheel.code = c.code;
    wheel.value = c.value;
    // The other sender is the fixture's own dialog, which isn't part of the list under test, so
    // the list has to leave that event alone.
    wheel.sender = c.overList ? Row(0)->FindElement("btnSelect") : dialog;
    EXPECT_EQ(list->HandleEvent(wheel), c.taken);
    list->Refresh(false);
    EXPECT_EQ(list->GetFirstVisible(), c.firstVisible) << c.code << " " << c.value;
  }
  EXPECT_EQ(Shown(0, "textName"), "Bravo");
}

// ---------------------------------------------------------------------------------------------
// The menus

class CampaignMenuTest : public CampaignListTest {
 protected:
  // The two looks have separate screens under separate names. The cast gives null when no such
  // screen is registered, which Open checks for.
  CTrvCampaignMenu* Menu(bool kalen) {
    return dynamic_cast<CTrvCampaignMenu*>(
        FrontEnd::FindScreen(kalen ? CTrvMainMenu::kCampaignMenu : CTrvMainMenu::kCampaignMenuPelan));
  }
  // The main menu open and idle, then the campaign menu of the look open and at rest.
  void Open(bool kalen) {
    // The look is set before either window opens, so that the main menu and the campaign menu come
    // up in the same one.
    tvkalen_mode_active = kalen;
    mainMenu->ShowDialog();
    // Waits at most one second of interface time; the check after it turns a main menu that never
    // comes to rest into a failure instead of an endless loop.
    for (int i = 0; i < 100 && mainMenu->GetState() != CTrvMainMenu::kStateIdle; ++i) Frame();
    ASSERT_EQ(mainMenu->GetState(), CTrvMainMenu::kStateIdle);
    menu = Menu(kalen);
    ASSERT_NE(menu, nullptr);
    menu->ShowDialog();
    ASSERT_TRUE(menu->IsOpen()) << (Printed().empty() ? "" : Printed().back());
    for (int i = 0; i < 100 && Animating(); ++i) Frame();
    // One more frame after the last movement has ended, so the menu is updated once with
    // everything at rest before a test uses it.
    Frame();
  }
  // The panels or the buttons still move.
  bool Animating() {
    for (const char* name : {"CampaignSliderTopLeft", "CampaignSliderDownLeft", "CampaignMissionselect",
                             "continuecampaign", "newcampaign", "startmission", "campaignostrelmissions",
                             "loadsavegame", "highscores", "campaignBack"}) {
      // A name that the open layout doesn't have is skipped, so one list of names serves both
      // menus.
      const UIElement* element = menu->FindElement(name);
      if (element != nullptr && (element->IsSliding() || element->IsFading() || element->IsResizing())) return true;
    }
    return false;
  }
  UIDualButton* Button(const char* name) { return dynamic_cast<UIDualButton*>(menu->FindElement(name)); }
  // Hands the click directly to the menu, past the button itself, so a disabled button doesn't
  // stop it. That is how the tests show that the menu itself refuses to act. The result tells only
  // whether the event was taken, not whether anything started.
  bool Click(const char* name) {
    UIEvent event;
    event.code = kUIEventClick;
    event.sender = Button(name);
    EXPECT_NE(event.sender, nullptr) << name;
    return menu->HandleEvent(event);
  }
  UIElement* RowButton(int j) { return menu->GetList()->GetRow(j)->FindElement("btnSelect"); }
  // Unlike Click, this presses and releases the row's real button just inside its corner, so the
  // selection runs through the button's own events; the frame after it lets the menu react.
  void PressRow(int j) {
    auto* select = dynamic_cast<UIGeneralButton*>(RowButton(j));
    ASSERT_NE(select, nullptr);
    select->OnLeftDown(1.0f, 1.0f);
    select->OnLeftUp(1.0f, 1.0f);
    Frame();
  }
  // Doesn't select the row: to start a mission, the row has to be picked with PressRow first.
  bool DoubleClickRow(int j) {
    UIEvent event;
    event.code = kUIEventDoubleClick;
    event.sender = RowButton(j);
    return menu->HandleEvent(event);
  }
  // Frames until no action waits (at most three seconds).
  void Settle() {
    // An action chosen by a click runs only after the panels have left, so tests call this before
    // they look at what it did.
    for (int i = 0; i < 300 && menu->IsActionPending(); ++i) Frame();
    EXPECT_FALSE(menu->IsActionPending());
  }
  void Answer(bool ok) {
    // The notice is one shared window, so the answer reaches whichever question is open at the
    // moment.
    CTrvMenuNotice& notice = FrontEnd::GetMenuNotice();
    UIEvent press;
    press.code = kUIEventClick;
    press.sender = ok ? notice.GetOk() : notice.GetCancel();
    notice.HandleEvent(press);
    Frame();
  }
  std::vector<int32_t> ListedMissions() {
    std::vector<int32_t> missions;
    // Goes over the items rather than the visible rows, so the result doesn't depend on how far
    // the list is scrolled.
    for (int i = 0; i < menu->GetList()->GetItemCount(); ++i) missions.push_back(menu->GetList()->GetItem(i)->entry.mIndex);
    return missions;
  }

  // Set by Open to the menu of the chosen look. The front end keeps the window; the helpers below
  // Open need it set.
  CTrvCampaignMenu* menu = nullptr;
};

TEST_F(CampaignMenuTest, WithoutASelectionStartAndHighscoresAreDisabledAndStartNothing) {
  for (const bool kalen : {false, true}) {
    SCOPED_TRACE(kalen ? "current edition" : "extended edition");
    // Missions 1 and 12 give the base campaign and the current edition a result each, so the menus
    // are disabled for want of a selection and not for want of missions.
    Store({{1, 80.0f, 1}, {12, 80.0f, 1}});
    ASSERT_NO_FATAL_FAILURE(Open(kalen));
    ASSERT_EQ(menu->GetList()->GetSelected(), -1);
    EXPECT_TRUE(Button("startmission")->IsDisabled());
    EXPECT_TRUE(Button("highscores")->IsDisabled());
    // Neither the captions, nor a double click on a row, start anything.
    for (const char* name : {"startmission2", "highscores2", "startmission", "highscores"}) {
      // The click counts as taken although nothing follows, so the checks that matter are the
      // pending action here and the pending mission further down.
      EXPECT_TRUE(Click(name)) << name;
      EXPECT_FALSE(menu->IsActionPending()) << name;
    }
    EXPECT_TRUE(DoubleClickRow(0));
    EXPECT_FALSE(menu->IsActionPending());
    // Another 0.3 seconds of interface time, so that a start that was merely delayed would show up
    // before the checks.
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_TRUE(menu->IsOpen());
    EXPECT_EQ(game->GetPendingMission(), 0);
    // A pick enables both.
    PressRow(0);
    EXPECT_FALSE(Button("startmission")->IsDisabled());
    EXPECT_FALSE(Button("highscores")->IsDisabled());
    // Closes without the slide, which lets the next round open the other menu from a clean state.
    menu->Close();
  }
}

TEST_F(CampaignMenuTest, ADoubleClickOnAPickedRowHandsThatMissionToTheSessionOnceThePanelsHaveLeft) {
  struct Case {
    bool kalen;
    int row;
    // The number of the mission in that row: the second base row is mission 2, while the first row
    // of the current edition is mission 12.
    int32_t mission;
  } cases[] = {{false, 1, 2}, {true, 0, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mission);
    Store({{1, 80.0f, 1}, {2, 70.0f, 2}});
    ASSERT_NO_FATAL_FAILURE(Open(c.kalen));
    PressRow(c.row);
    EXPECT_TRUE(DoubleClickRow(c.row));
    EXPECT_TRUE(menu->IsActionPending());
    Frame();
    EXPECT_EQ(game->GetPendingMission(), 0) << "nothing starts while the panels slide";
    Settle();
    EXPECT_EQ(game->GetPendingMission(), c.mission);
    EXPECT_EQ(game->GetPendingMissionArg(), 0);
    EXPECT_FALSE(menu->IsOpen());
    EXPECT_FALSE(mainMenu->IsOpen());
    // The session lives through the whole test, so the value is cleared; otherwise the next round
    // could pass on the mission left by this one. Zero stands for no mission.
    game->SetPendingMission(0, 0);
  }
}

TEST_F(CampaignMenuTest, NewCampaignStartsAtOnceWithoutProgressAndAsksWithProgress) {
  struct Case {
    bool kalen;
    bool extendedPart;  // the extended edition's menu shows its own missions
    int32_t first;      // the part's first mission
    // The results that OK must remove and those it must leave. With the extended part shown,
    // mission 10 loses its result while 1, 2 and 12 keep theirs.
    std::vector<int32_t> cleared, kept;
  } cases[] = {
      {false, false, 1, {1, 2}, {10, 12}},
      {false, true, 10, {10}, {1, 2, 12}},
      {true, false, 12, {12}, {1, 2, 10}},
  };
  CTrvMenuNotice& notice = FrontEnd::GetMenuNotice();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.first));
    // Without progress: no question, the part's first mission.
    progress->ResetProgress(true, true, true);
    // Writes the cleared state as well, so the file doesn't keep the results of the round before.
    progress->SaveProgress();
    ASSERT_FALSE(progress->HasProgress());
    ASSERT_NO_FATAL_FAILURE(Open(c.kalen));
    if (c.extendedPart) {
      Click("campaignostrelmissions2");
      Settle();
      ASSERT_TRUE(menu->IsShowingExtended());
    }
    // Put to false first, so that a true value afterwards can only come from the click.
    zq_showFireDroneHint = false;
    EXPECT_TRUE(Click("newcampaign2"));
    EXPECT_FALSE(notice.IsOpen());
    EXPECT_EQ(zq_showFireDroneHint.GetBool(), c.kalen) << "the current edition's menu sets the hint";
    Settle();
    EXPECT_EQ(game->GetPendingMission(), c.first);
    EXPECT_FALSE(menu->IsOpen());
    EXPECT_FALSE(mainMenu->IsOpen());
    game->SetPendingMission(0, 0);

    // With progress: the question; Cancel changes nothing.
    Store({{1, 80.0f, 1}, {2, 70.0f, 2}, {10, 60.0f, 3}, {12, 50.0f, 1}});
    ASSERT_TRUE(progress->HasProgress());
    ASSERT_NO_FATAL_FAILURE(Open(c.kalen));
    if (c.extendedPart) {
      Click("campaignostrelmissions");
      Settle();
    }
    // Taken before the question opens, to compare with the list after Cancel.
    const std::vector<int32_t> listed = ListedMissions();
    zq_showFireDroneHint = false;
    EXPECT_TRUE(Click("newcampaign"));
    ASSERT_TRUE(notice.IsShowing());
    EXPECT_TRUE(notice.IsModal());
    EXPECT_EQ(notice.GetOwner(), menu);
    EXPECT_EQ(Narrow(notice.GetMessage()->GetText()),
              "Do you really want to start a new campaign? The results of these missions will be lost.");
    EXPECT_EQ(Narrow(notice.GetHeader()->GetText()), "New campaign");
    EXPECT_EQ(zq_showFireDroneHint.GetBool(), c.kalen) << "set before the answer";
    // Cleared again while the question is open, which shows below that Cancel doesn't set the hint
    // a second time.
    zq_showFireDroneHint = false;
    Answer(false);
    EXPECT_FALSE(notice.IsOpen());
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_TRUE(menu->IsOpen());
    EXPECT_FALSE(menu->IsActionPending());
    EXPECT_EQ(ListedMissions(), listed);
    EXPECT_EQ(game->GetPendingMission(), 0);
    EXPECT_FALSE(zq_showFireDroneHint.GetBool());
    // An efficiency of zero or more means that the mission has a result; a negative one means that
    // it has none, which is how the cleared missions are recognised below.
    for (int32_t mission : {1, 2, 10, 12}) EXPECT_GE(progress->GetEfficiency(mission), 0.0f) << mission;

    // OK: the part's results go, its first mission starts, the progress is saved.
    EXPECT_TRUE(Click("newcampaign"));
    Answer(true);
    Settle();
    EXPECT_EQ(game->GetPendingMission(), c.first);
    for (int32_t mission : c.cleared) EXPECT_LT(progress->GetEfficiency(mission), 0.0f) << mission;
    for (int32_t mission : c.kept) EXPECT_GE(progress->GetEfficiency(mission), 0.0f) << mission;
    // The saved file keeps only the missions with a result.
    const std::string saved = ReadProgressFile();
    for (int32_t mission : c.cleared)
      EXPECT_EQ(saved.find("index=\"" + std::to_string(mission) + "\""), std::string::npos) << saved;
    for (int32_t mission : c.kept)
      EXPECT_NE(saved.find("index=\"" + std::to_string(mission) + "\""), std::string::npos) << saved;
    progress->SetCurrentMissionIndex(-1);
    game->SetPendingMission(0, 0);
  }
}

TEST_F(CampaignMenuTest, TheExtendedEditionsNewCampaignStartsTheTutorialFirstWhenTheOptionAsks) {
  for (const bool extendedPart : {false, true}) {
    SCOPED_TRACE(extendedPart ? "extended missions" : "base campaign");
    // Also takes back the mark that the tutorial is done, which the first round sets, so both
    // rounds begin alike.
    progress->ResetProgress(true, true, true);
    zq_tutorialenabled = true;
    ASSERT_NO_FATAL_FAILURE(Open(false));
    if (extendedPart) {
      Click("campaignostrelmissions");
      Settle();
    }
    EXPECT_TRUE(Click("newcampaign"));
    Settle();
    // Mission 20 is the tutorial. It comes first from both parts, so the part shown makes no
    // difference while the option is on.
    EXPECT_EQ(game->GetPendingMission(), 20);
    EXPECT_EQ(game->GetPendingMissionArg(), 0);
    EXPECT_TRUE(progress->IsTutorialDone());
    EXPECT_NE(ReadProgressFile().find("<TutorialDone value=\"1\""), std::string::npos) << ReadProgressFile();
    EXPECT_FALSE(menu->IsOpen());
    EXPECT_FALSE(mainMenu->IsOpen());
    game->SetPendingMission(0, 0);
  }
  // Without the option the base campaign's first mission.
  progress->ResetProgress(true, true, true);
  // The option alone decides here: after the same reset and click the session gets mission 1 and
  // the tutorial stays marked as not done.
  zq_tutorialenabled = false;
  ASSERT_NO_FATAL_FAILURE(Open(false));
  EXPECT_TRUE(Click("newcampaign"));
  Settle();
  EXPECT_EQ(game->GetPendingMission(), 1);
  EXPECT_FALSE(progress->IsTutorialDone());
}

TEST_F(CampaignMenuTest, TheFirstStartOfAnExtendedMissionSavesTheExtendedFlagOnce) {
  ASSERT_FALSE(progress->IsExtensionStarted());
  // Two starts of the same mission: the first has to set and save the flag, the second finds it
  // already set and must not write the file.
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start);
    ASSERT_NO_FATAL_FAILURE(Open(false));
    Click("campaignostrelmissions");
    Settle();
    PressRow(0);
    EXPECT_TRUE(Click("startmission"));
    Settle();
    EXPECT_EQ(game->GetPendingMission(), 10);
    EXPECT_TRUE(progress->IsExtensionStarted());
    if (start == 0) {
      EXPECT_NE(ReadProgressFile().find("<OstrelStarted value=\"1\""), std::string::npos) << ReadProgressFile();
      // With the file removed, its mere existence after the second start would prove another save.
      fs::remove(ProgressFile());
    } else {
      EXPECT_FALSE(fs::exists(ProgressFile())) << "saved again";
    }
    game->SetPendingMission(0, 0);
  }
  // A base mission leaves the flag alone.
  progress->SetExtensionStarted(false);
  ASSERT_NO_FATAL_FAILURE(Open(false));
  PressRow(0);
  EXPECT_TRUE(Click("startmission2"));
  Settle();
  EXPECT_EQ(game->GetPendingMission(), 1);
  EXPECT_FALSE(progress->IsExtensionStarted());
  EXPECT_FALSE(fs::exists(ProgressFile()));
}

TEST_F(CampaignMenuTest, SwitchingPartsRefillsTheListAndSetsContinueAgain) {
  Store({{1, 80.0f, 1}, {2, 70.0f, 2}});
  ASSERT_NO_FATAL_FAILURE(Open(false));
  // The enter choreography has grown every shown button to the full width.
  EXPECT_FLOAT_EQ(menu->GetButtonFullWidth(), 260.0f);
  for (const char* name : {"continuecampaign", "newcampaign", "startmission", "campaignostrelmissions", "loadsavegame",
                           "highscores", "campaignBack"})
    EXPECT_FLOAT_EQ(Button(name)->GetWidth(), 260.0f) << name;
  const UIElement* missionSelect = menu->FindElement("CampaignMissionselect");
  // The panel's position is its anchor plus its offset, so this one value follows it while it
  // slides: 400 at rest and more while it moves away.
  const auto missionSelectX = [&] { return missionSelect->GetTransform().mAnchorX + missionSelect->GetTransform().mOffsetX; };
  EXPECT_FLOAT_EQ(missionSelectX(), 400.0f);
  EXPECT_FALSE(Button("newcampaign")->IsBlinking());
  EXPECT_EQ(ListedMissions(), (std::vector<int32_t>{1, 2, 3}));
  // Missions 1 and 2 have results, so 3 is the next one. The menu keeps this answer of the list's
  // fill, and continue starts that mission.
  EXPECT_EQ(menu->GetFillResult(), 3);
  EXPECT_FALSE(Button("continuecampaign")->IsDisabled());
  EXPECT_TRUE(Button("campaignnormalmissions")->IsSleeping());
  EXPECT_FALSE(Button("campaignostrelmissions")->IsSleeping());
  // Goes to the extended part by the caption, back, and there again by the button. The extended
  // list has no next mission to continue with, so continue has to change with each step.
  struct Step {
    const char* button;
    std::vector<int32_t> listed;
    bool continueEnabled;
    bool extended;
  } steps[] = {{"campaignostrelmissions2", {10}, false, true},
               {"campaignnormalmissions", {1, 2, 3}, true, false},
               {"campaignostrelmissions", {10}, false, true}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.button);
    // Selects a row before the switch, so that the check for no selection afterwards proves that
    // the refill dropped it.
    PressRow(0);
    Click(s.button);
    EXPECT_EQ(menu->IsShowingExtended(), s.extended);
    // Only the mission-select panel leaves; the buttons stay.
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_GT(missionSelectX(), 400.0f);
    EXPECT_FLOAT_EQ(Button("newcampaign")->GetWidth(), 260.0f);
    Settle();
    EXPECT_EQ(ListedMissions(), s.listed);
    EXPECT_EQ(menu->GetList()->GetSelected(), -1);
    EXPECT_EQ(Button("continuecampaign")->IsDisabled(), !s.continueEnabled);
    EXPECT_EQ(Button("campaignostrelmissions")->IsSleeping(), s.extended);
    EXPECT_EQ(Button("campaignostrelmissions2")->IsSleeping(), s.extended);
    EXPECT_EQ(Button("campaignnormalmissions")->IsSleeping(), !s.extended);
    EXPECT_EQ(Button("campaignnormalmissions2")->IsSleeping(), !s.extended);
    // Gives the panel 0.6 seconds to slide in again after the refill, before its resting place is
    // checked.
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_TRUE(menu->IsOpen());
    EXPECT_FALSE(missionSelect->IsSliding());
    EXPECT_FLOAT_EQ(missionSelectX(), 400.0f) << "back at rest";
  }
  // The next opening shows the base campaign again.
  menu->Close();
  ASSERT_NO_FATAL_FAILURE(Open(false));
  EXPECT_FALSE(menu->IsShowingExtended());
  EXPECT_EQ(ListedMissions(), (std::vector<int32_t>{1, 2, 3}));

  // Continue starts the campaign's next mission.
  EXPECT_TRUE(Click("continuecampaign2"));
  Settle();
  EXPECT_EQ(game->GetPendingMission(), 3);
}

TEST_F(CampaignMenuTest, ContinueStaysDisabledInTheCurrentEditionAndWithoutProgress) {
  Store({{12, 80.0f, 1}});
  ASSERT_NO_FATAL_FAILURE(Open(true));
  // The current edition's part gives no next mission even though mission 12 has a result, so
  // continue has nothing to start.
  EXPECT_EQ(menu->GetFillResult(), -1);
  EXPECT_TRUE(Button("continuecampaign")->IsDisabled());
  EXPECT_TRUE(Click("continuecampaign2"));
  EXPECT_FALSE(menu->IsActionPending());
  menu->Close();
  // The extended edition's menu with nothing played: the list names the first mission only,
  // and new campaign blinks.
  progress->ResetProgress(true, true, true);
  ASSERT_NO_FATAL_FAILURE(Open(false));
  // The fill names mission 1, yet continue stays disabled: a next mission alone isn't enough,
  // something must have been played.
  EXPECT_EQ(menu->GetFillResult(), 1);
  EXPECT_TRUE(Button("continuecampaign")->IsDisabled());
  EXPECT_TRUE(Button("newcampaign")->IsBlinking());
  EXPECT_TRUE(Button("newcampaign2")->IsBlinking());
}

TEST_F(CampaignMenuTest, HighscoresOpensTheScreenForTheSelectedEntrysOwnMission) {
  struct Case {
    bool kalen;
    bool extendedPart;
    int row;
    // Each row is the open mission without a result at the end of its list. Row 1 leads to mission
    // 11 in the extended part and to 13 in the current edition, so neither the row nor its
    // position could be mistaken for the number.
    int32_t mission;
  } cases[] = {{false, false, 2, 3}, {false, true, 1, 11}, {true, false, 1, 13}};
  Store({{1, 80.0f, 1}, {2, 70.0f, 2}, {10, 60.0f, 3}, {12, 50.0f, 1}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mission);
    ASSERT_NO_FATAL_FAILURE(Open(c.kalen));
    if (c.extendedPart) {
      Click("campaignostrelmissions");
      Settle();
    }
    PressRow(c.row);
    EXPECT_TRUE(Click("highscores2"));
    Settle();
    EXPECT_FALSE(menu->IsOpen());
    CTrvBaseWindow* highscores = FrontEnd::FindScreen(CTrvCampaignHighscore::kScreenName);
    ASSERT_EQ(highscores, &CTrvCampaignHighscore::Get());
    EXPECT_TRUE(highscores->IsOpen());
    EXPECT_EQ(CTrvCampaignHighscore::Get().GetMission(), c.mission);
    // Its Escape (taken once its panels rest) brings the campaign menu back after they left.
    for (int i = 0; i < 300 && !CTrvCampaignHighscore::Get().IsActionPending(); ++i) {
      EXPECT_TRUE(FrontEnd::OfferEscape());
      Frame();
    }
    for (int i = 0; i < 300 && highscores->IsOpen(); ++i) Frame();
    EXPECT_FALSE(highscores->IsOpen());
    EXPECT_TRUE(menu->IsOpen());
    menu->Close();
  }
}

TEST_F(CampaignMenuTest, AStartWithoutAGameSessionKeepsTheMenuAndSaysWhy) {
  ASSERT_NO_FATAL_FAILURE(Open(false));
  // Destroyed after the menu has opened, because the session is needed only when a mission is
  // handed over.
  game.reset();
  PressRow(0);
  // Drops what opening the menu printed, so the line searched for below can only come from this
  // start.
  console.Clear();
  EXPECT_TRUE(Click("startmission"));
  Settle();
  EXPECT_TRUE(menu->IsOpen());
  EXPECT_TRUE(mainMenu->IsOpen());
  bool said = false;
  for (const std::string& line : Printed())
    said = said || line.find("CTrvCampaignMenuOstrel: no game session to start mission 1") != std::string::npos;
  EXPECT_TRUE(said) << ::testing::PrintToString(Printed());
  // The panels come back.
  for (int i = 0; i < 100 && Animating(); ++i) Frame();
  // The panel is back at its resting place of 40, so the failed start has undone the slide and the
  // menu can be used again.
  EXPECT_FLOAT_EQ(menu->FindElement("CampaignSliderTopLeft")->GetTransform().mAnchorX +
                      menu->FindElement("CampaignSliderTopLeft")->GetTransform().mOffsetX,
                  40.0f);
}

TEST_F(CampaignMenuTest, BackAndEscapeBringTheMainMenuAndLoadOpensTheLoadSaveMenu) {
  for (const bool escape : {false, true}) {
    SCOPED_TRACE(escape ? "escape" : "back");
    ASSERT_NO_FATAL_FAILURE(Open(false));
    if (escape)
      EXPECT_TRUE(FrontEnd::OfferEscape());
    else
      EXPECT_TRUE(Click("campaignBack2"));
    EXPECT_TRUE(menu->IsOpen()) << "the panels slide out first";
    Settle();
    EXPECT_FALSE(menu->IsOpen());
    EXPECT_TRUE(mainMenu->IsOpen());
    EXPECT_FALSE(mainMenu->IsSleeping());
    // The main menu is open but may still be sliding in, so the check asks for any state but
    // closed instead of idle.
    EXPECT_NE(mainMenu->GetState(), CTrvMainMenu::kStateClosed) << "the main menu's panels come in";
  }
  ASSERT_NO_FATAL_FAILURE(Open(true));
  EXPECT_TRUE(Click("loadsavegame"));
  Settle();
  EXPECT_FALSE(menu->IsOpen());
  CTrvBaseWindow* load = FrontEnd::FindScreen("CTrvLoadSaveMenu");
  ASSERT_NE(load, nullptr);
  EXPECT_TRUE(load->IsOpen());
  load->Close();
}

TEST_F(CampaignMenuTest, TheMainMenusCampaignButtonLeadsToTheMenuOrToANewCampaign) {
  // With progress the button opens the campaign menu and nothing is pending. Without it a new
  // campaign starts at once, with mission 1 or 12 by the look. The second case stores only base
  // mission 1 and still opens the current edition's menu, so progress in another part counts too.
  struct Case {
    bool kalen;
    bool withProgress;
    bool menuOpen;
    int32_t pending;
  } cases[] = {{false, true, true, 0}, {true, true, true, 0}, {false, false, false, 1}, {true, false, false, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kalen) + " " + std::to_string(c.withProgress));
    progress->ResetProgress(true, true, true);
    if (c.withProgress) Store({{1, 80.0f, 1}});
    tvkalen_mode_active = c.kalen;
    mainMenu->ShowDialog();
    for (int i = 0; i < 100 && mainMenu->GetState() != CTrvMainMenu::kStateIdle; ++i) Frame();
    UIEvent click;
    click.code = kUIEventClick;
    click.sender = mainMenu->Child("campaign");
    ASSERT_NE(click.sender, nullptr);
    EXPECT_TRUE(mainMenu->HandleEvent(click));
    // The main menu also waits for its panels to leave before it acts; two seconds of interface
    // time bound the wait.
    for (int i = 0; i < 200 && mainMenu->IsActionPending(); ++i) Frame();
    CTrvCampaignMenu* campaign = Menu(c.kalen);
    EXPECT_EQ(campaign->IsOpen(), c.menuOpen);
    EXPECT_EQ(game->GetPendingMission(), c.pending);
    // Which windows remain open depends on the case, so each is closed only when open, and the
    // next round starts from closed menus.
    if (campaign->IsOpen()) campaign->Close();
    if (mainMenu->IsOpen()) mainMenu->Close();
    game->SetPendingMission(0, 0);
  }
}

}  // namespace campaign_menu_test
