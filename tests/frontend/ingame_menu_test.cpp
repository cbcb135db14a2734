// The in-game menu and the game files screen on the shipped layouts, headless, with the running
// game replaced: a made-up mission (its number, end state, campaign entry, session kind), its
// pause, pause page and music, and the savegames written by the game's own save into a
// temporary save folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/app_cvars.h"
#include "app/app_hooks.h"
#include "app/session_app.h"
#include "app/savegame.h"
#include "baselib/fsnative.h"
#include "baselib/moddevice.h"
#include "baselib/stringtable.h"
#include "baselib/utility.h"
#include "engine/render/image.h"
#include "engine/render/texture.h"
#include "game/session/game.h"
#include "gui/frontend/frontend_screens.h"
#include "gui/frontend/freeplay_steps.h"
#include "gui/frontend/frontend_wiring.h"
#include "gui/frontend/game_files.h"
#include "gui/frontend/ingame_menu.h"
#include "gui/frontend/ingame_neighbours.h"
#include "gui/frontend/main_menu.h"
#include "gui/frontend/main_menu_neighbours.h"
#include "gui/frontend/menu_notice.h"
#include "gui/hud/ingame_interface.h"
#include "gui/hud/ingame_menus.h"
#include "gui/hud/interface.h"
#include "gui/hud/interface_cvars.h"
#include "gui/hud/pause_page.h"
#include "gui/hud/savegame_list.h"
#include "tests/support/temp_tree.h"
#include "tests/ui/ui_layout_fixture.h"
#include "ui/button.h"
#include "ui/event.h"
#include "ui/manager.h"
#include "ui/static_elements.h"
#include "ui/time.h"

namespace ingame_menu_test {

namespace fs = std::filesystem;
namespace ti = TRVInterface;

// The std::string copy is made before the temporary narrow string ends with the statement, so
// callers may keep the result and gtest can compare and print it.
std::string Narrow(const BLWString& text) { return text.ToNarrow().GetText(); }

// The running game as both screens see it, and what they asked of it.
struct FakeWorld {
  // The session.
  bool multiplayer = false;
  // The defaults describe a running single-player campaign mission number 4, so a test sets just
  // the fields in which its situation differs.
  bool mission = true;
  int32_t number = 4;
  // 0 means the mission is undecided; the tests use 1 and 2 for a finished one.
  int32_t endState = 0;
  // When false, HasCampaignMission denies even the current number, which is how a freeplay game
  // looks to the menu.
  bool campaignHasNumber = true;
  bool resultScreen = false;
  bool paused = false;
  bool pausePage = false;
  bool saveFails = false;
  // What was asked.
  int pauses = 0, resumes = 0;
  int musicPauses = 0, musicResumes = 0;
  // Addresses in the order they were started, so a test can tell both which track played and that
  // it was started once.
  std::vector<std::string> menuMusic;
  int menuMusicStops = 0;
  int videoPauses = 0, videoResumes = 0;
  int leaves = 0, stopAllMusic = 0, sceneSoundStops = 0;
  // -1 means that no mission was requested.
  int32_t pendingMission = -1;
  std::vector<int32_t> campaignLoads;
  int freeplayResumes = 0;
  int mainMenuShows = 0, appUpdates = 0;
  std::vector<bool> gameFiles;  // true: save mode
  // Besides counting, this ends the program for the fakes: IsProgramRunning answers false from the
  // first Quit on.
  int quits = 0;
  std::vector<std::string> loads;
  int captures = 0;
};
// Points at the running test's `world` and does not own it. The fakes and the save hooks read it
// without a null check, so SetUp sets it before installing them and TearDown clears it last.
FakeWorld* gWorld = nullptr;

// Stands in for the main menu's surroundings. It shares gWorld with FakeGameNeighbours, so a pause
// made through one is seen through the other.
class FakeMenuNeighbours final : public CTrvMainMenuNeighbours {
 public:
  bool HasCampaignProgress() const override { return true; }
  void PauseMusicPlayer() override { ++gWorld->musicPauses; }
  void ResumeMusicPlayer() override { ++gWorld->musicResumes; }
  bool StartMenuMusic(const char16_t* url) override {
    gWorld->menuMusic.push_back(Narrow(BLWString(url)));
    return true;
  }
  void StopMenuMusic() override { ++gWorld->menuMusicStops; }
  bool IsMenuMusicPlaying() const override { return false; }
  bool IsCursorShown() const override { return cursor; }
  void ShowCursor(bool shown) override { cursor = shown; }
  // A finished mission still counts as running here, because endState is not consulted; the menu
  // therefore pauses it as well, as the "finished mission" case expects.
  bool IsSinglePlayerGameRunning() const override { return gWorld->mission && !gWorld->multiplayer; }
  bool IsGamePaused() const override { return gWorld->paused; }
  // Sets the flag as well as the count, so that IsGamePaused agrees afterwards. Unlike
  // PauseWithPlainPausePage it leaves pausePage alone.
  void PauseGame() override {
    ++gWorld->pauses;
    gWorld->paused = true;
  }
  void ResumeGame() override {
    ++gWorld->resumes;
    gWorld->paused = false;
  }
  bool IsPausePageShown() const override { return gWorld->pausePage; }
  void PauseSupervisorVideo() override { ++gWorld->videoPauses; }
  void ResumeSupervisorVideo() override { ++gWorld->videoResumes; }
  void SleepTutorialInstruction() override {}
  void WakeTutorialInstruction() override {}
  // Built from the world at each call, so a test may change the mission's state between two saves
  // or two openings of the menu.
  TrvSaveFacts GetSaveFacts() const override {
    TrvSaveFacts facts;
    facts.session = true;
    facts.mission = gWorld->mission;
    facts.missionResult = gWorld->endState;
    facts.multiplayer = gWorld->multiplayer;
    return facts;
  }
  // Succeeds with one flat colour and counts the call; the count shows whether the picture was
  // taken once at opening or again later.
  bool CaptureScreen(eng::Image& picture) override {
    ++gWorld->captures;
    picture = eng::Image(250, 166);
    for (int y = 0; y < 166; ++y)
      for (int x = 0; x < 250; ++x) picture.SetPixel(x, y, eng::Color{200, 100, 30, 255});
    return true;
  }
  bool IsProgramRunning() const override { return gWorld->quits == 0; }
  void Quit() override { ++gWorld->quits; }

  bool cursor = false;
};

// Stands in for the mission, the campaign and the screens around the in-game menu. Most calls are
// just recorded; the ones that pause, resume or end a mission also change the world, so later
// questions get matching answers.
class FakeGameNeighbours final : public CTrvInGameNeighbours {
 public:
  bool IsResultOrHighscoreScreenShown() const override { return gWorld->resultScreen; }
  void HideResultScreens() override { gWorld->resultScreen = false; }
  bool IsMultiplayer() const override { return gWorld->multiplayer; }
  bool HasMission() const override { return gWorld->mission; }
  // Once EndMissionToDefaultMap has cleared `mission`, this gives -1 even though `number` still
  // holds 4.
  int32_t GetMissionNumber() const override { return gWorld->mission ? gWorld->number : -1; }
  int32_t GetMissionEndState() const override { return gWorld->endState; }
  // The made-up campaign holds at most one mission, the current one: with the defaults 4 is found
  // and 5 is not.
  bool HasCampaignMission(int32_t number) const override {
    return gWorld->campaignHasNumber && number == gWorld->number;
  }
  void StopAllMusic() override { ++gWorld->stopAllMusic; }
  void StopSceneSounds() override { ++gWorld->sceneSoundStops; }
  // Clearing the flag makes both fakes report that no mission runs, as a real leave would.
  void EndMissionToDefaultMap() override {
    ++gWorld->leaves;
    gWorld->mission = false;
  }
  void SetPendingCampaignMission(int32_t number) override { gWorld->pendingMission = number; }
  void LoadCampaignMission(int32_t number) override { gWorld->campaignLoads.push_back(number); }
  // Drops the pause page together with the pause; a restart is expected to pass through here and
  // end up unpaused.
  void ResumeFreeplayGame() override {
    ++gWorld->freeplayResumes;
    gWorld->paused = false;
    gWorld->pausePage = false;
  }
  void ShowMainMenu() override { ++gWorld->mainMenuShows; }
  void RunApplicationUpdate() override { ++gWorld->appUpdates; }
  // Notes the mode and then runs the base class's version, so the real game files screen comes up
  // and the tests can go on to use it.
  void ShowGameFiles(bool saveMode) override {
    gWorld->gameFiles.push_back(saveMode);
    CTrvInGameNeighbours::ShowGameFiles(saveMode);
  }
  // Sets two flags: `paused` for the game itself and `pausePage` for the page over it.
  // ResumeFromPausePage clears the same two.
  void PauseWithPlainPausePage() override {
    ++gWorld->pauses;
    gWorld->paused = true;
    gWorld->pausePage = true;
  }
  void ResumeFromPausePage() override {
    ++gWorld->resumes;
    gWorld->paused = false;
    gWorld->pausePage = false;
  }
  bool IsGamePaused() const override { return gWorld->paused; }
  // Reports success without loading anything, so the screen behaves as after a good load and the
  // address can be checked.
  bool LoadSavegame(const char16_t* url) override {
    gWorld->loads.push_back(Narrow(BLWString(url)));
    return true;
  }
};

// The savegames' session: campaign mission 4 with a picture of one colour; a scene that cannot
// be written when the world says so.
void InstallSaveHooks(bool install) {
  // The hooks are one shared object. Resetting it first drops whatever was set before, and with
  // `install` false that reset is the whole job.
  SaveGameHooks& hooks = GetSaveGameHooks();
  hooks = SaveGameHooks{};
  if (!install) return;
  hooks.getSession = [](SaveGameSession& s) {
    s.exists = true;
    s.hasMission = true;
    s.missionIndex = 4;
    s.ticks = 1200;
  };
  // The name is filled in for any index; the return value alone says whether the mission exists,
  // which is true for 4.
  hooks.findCampaignMissionName = [](int index, BLWString& name) {
    name = BLWString(u"Harbour fire");
    return index == 4;
  };
  // Twice the 250 by 166 preview in both directions. With a single colour, shrinking cannot change
  // a pixel, so tests can expect exactly 200, 100, 30.
  hooks.captureScreenshot = [](eng::Image& picture) {
    picture = eng::Image(500, 332);
    for (int y = 0; y < 332; ++y)
      for (int x = 0; x < 500; ++x) picture.SetPixel(x, y, eng::Color{200, 100, 30, 255});
    return true;
  };
  // Nothing is written to the archive. The flag is read at the time of the save, so a test can
  // make one save fail and the next succeed without reinstalling the hooks.
  hooks.serializeScene = [](BLArchive&) { return !gWorld->saveFails; };
}

// Plain functions, because MenuMakers takes their addresses; CreateMenus calls them to build the
// two menus under test.
CTrvBaseWindow* MakeMainMenu() { return new CTrvMainMenu(); }
CTrvBaseWindow* MakeIngameMenu() { return new CTrvMainMenuInGame(); }

// Builds the two menus and the game files screen on the real layouts and connects them to the
// fakes. The helpers send events straight to a screen and run frames on a hand-driven clock, so no
// test depends on a mouse or on real time.
class InGameTest : public UILayoutFixture {
 protected:
  void SetUp() override {
    UILayoutFixture::SetUp();
    // A failed ASSERT in the base SetUp returns from that function alone; without this check the
    // set-up would go on with a broken UI.
    if (HasFatalFailure()) return;
    gWorld = &world;
    root = testsupport::MakeTempFolder("zun-ingame");
    ASSERT_FALSE(root.empty());
    // Kept so that TearDown can give the process its own save folder back.
    savePath = fs_savepath.GetWString();
    fs_savepath.SetWString(FSWideFromNative((root.string() + "/").c_str()).c_str());
    // File names may be cached from the previous save folder; clearing them makes "save:" lookups
    // see the temporary one.
    FSClearNameCache();
    zq_mod.SetWString(u"");
    InstallSaveHooks(true);
    ASSERT_TRUE(ti::InitElementTypes());
    // The tests compare titles and questions word for word in English, so the texts must be loaded
    // before any screen shows them.
    ASSERT_TRUE(BLStringTable::CreateInstance()->LoadFile("base:Specs/Strings/gui.xml"));
    // From here UI time moves only when Frame advances it.
    UISetTimeSource(&time);
    // The neighbours and the makers are set before CreateMenus, so the menus never exist without
    // the fakes behind them.
    CTrvMainMenu::SetNeighbours(&menuNeighbours);
    CTrvInGameNeighbours::Set(&gameNeighbours);
    ti::MenuMakers makers;
    makers.mainMenu = &MakeMainMenu;
    makers.mainMenuInGame = &MakeIngameMenu;
    ti::SetMenuMakers(makers);
    ASSERT_TRUE(ti::CreateMenus());
    // A borrowed pointer: the menus are taken down by DestroyMenus, and the tests open and close
    // this one object repeatedly.
    menu = CTrvMainMenuInGame::Get();
    ASSERT_NE(menu, nullptr);
    // The game files screen as the HUD's start-up leaves it: open and asleep.
    ti::gGameFiles = new CTrvGameFiles();
    ti::gGameFiles->ShowDialog();
    ti::gGameFiles->Sleep();
    files = CTrvGameFiles::Get();
    ASSERT_NE(files, nullptr);
    ASSERT_TRUE(files->IsOpen());
  }
  void TearDown() override {
    // SetUp may have stopped at a failed ASSERT before the screen was made, hence the null check.
    if (ti::gGameFiles != nullptr) {
      if (ti::gGameFiles->IsOpen()) ti::gGameFiles->Close();
      UIDeleteElement(ti::gGameFiles);
      ti::gGameFiles = nullptr;
    }
    // The screens go first, while the neighbours are still set, since closing a menu calls them to
    // stop music and resume the game.
    FrontEnd::CloseStaticScreens();
    ti::DestroyMenus();
    ti::SetMenuMakers(ti::MenuMakers{});
    ti::SetStaticScreenCloser(nullptr);
    CTrvMainMenu::SetNeighbours(nullptr);
    CTrvInGameNeighbours::Set(nullptr);
    // The filter belongs to the UI manager, not to a menu, so a test that switched it on must not
    // leave it on for the next.
    if (UIManager* ui = UIManager::Get()) ui->DisableButtonFilter();
    UISetTimeSource(nullptr);
    InstallSaveHooks(false);
    zq_mod.SetWString(u"");
    // The old path returns and the name cache is emptied before the temporary folder is deleted,
    // so nothing still refers to files in it.
    fs_savepath.SetWString(savePath);
    FSClearNameCache();
    UILayoutFixture::TearDown();
    // An empty root means the folder was never created, and there is no tree to remove.
    if (!root.empty()) testsupport::RemoveTree(root);
    gWorld = nullptr;
  }

  // The clock moves before the update, so the UI sees the elapsed time in this same frame.
  void Frame(float seconds = 0.01f) {
    time.Advance(seconds);
    UpdateUI();
  }
  // Hands the event directly to the screen, with no hit test. A disabled or sleeping button's
  // click would get there too, which is why the tests check those states separately. The result
  // says whether the screen took the event.
  bool Click(CTrvBaseWindow* screen, UIElement* sender) {
    EXPECT_NE(sender, nullptr);
    UIEvent event;
    event.code = kUIEventClick;
    event.sender = sender;
    return screen->HandleEvent(event);
  }
  bool ClickMenu(const char* name) { return Click(menu, menu->Button(name)); }
  bool ClickFiles(const char* name) { return Click(files, files->GetButton(name)); }
  CTrvMenuNotice& Notice() { return FrontEnd::GetMenuNotice(); }
  // Empty when no notice is showing, so a comparison with an expected question fails instead of
  // matching a text left from before.
  std::string Question() { return Notice().IsShowing() ? Narrow(Notice().GetMessage()->GetText()) : std::string(); }
  // The notice's answer, as the player's click gives it.
  void Answer(bool ok) {
    ASSERT_TRUE(Notice().IsShowing());
    UIEvent press;
    press.code = kUIEventClick;
    press.sender = ok ? Notice().GetOk() : Notice().GetCancel();
    Notice().HandleEvent(press);
    // One update runs before the test looks, so its expectations see the screens after the answer
    // has been dealt with.
    Frame();
  }
  // A button that is not in the layout counts as not awake.
  bool Awake(const char* name) {
    UIGeneralButton* button = menu->Button(name);
    return button != nullptr && !button->IsSleeping();
  }
  // Looks at the disabled state alone; a button that sleeps can still count as enabled.
  // FilesEnabled asks for both.
  bool Enabled(const char* name) {
    UIGeneralButton* button = menu->Button(name);
    return button != nullptr && !button->IsDisabled();
  }
  bool FilesEnabled(const char* name) {
    UIGeneralButton* button = files->GetButton(name);
    return button != nullptr && !button->IsDisabled() && !button->IsSleeping();
  }
  // Callers wrap this in ASSERT_NO_FATAL_FAILURE, because the ASSERT inside returns from this
  // helper and not from the test.
  void OpenMenu() {
    menu->ShowDialog();
    ASSERT_TRUE(menu->IsOpen());
    Frame();
  }

  // A savegame written by the game at "save:NAME", its creation time then set to `created`.
  void Save(const std::string& name, const char16_t* comment, int day) {
    const BLWString url = BLWString(u"save:") + BLWString(name.c_str());
    ASSERT_TRUE(SaveGame(url.GetText(), comment)) << name;
    uint64_t created = 0;
    // The stamp is fixed at 10:00 on the given day of March 2026. The list puts newer saves first,
    // so a higher `day` means a row nearer the front.
    ASSERT_TRUE(BLDateToFileTime(2026, 3, day, 10, 0, 0, 0, created));
    std::fstream file(root / name, std::ios::in | std::ios::out | std::ios::binary);
    ASSERT_TRUE(file.good()) << name;
    // The header's offsets count from byte 5 of the file; PatchHeader adds the same 5.
    file.seekp(5 + kSaveGameTimeOffset);
    // Lowest byte first: a value of 0x0102 is written as 02 01 followed by six zero bytes.
    for (int i = 0; i < 8; ++i) file.put(static_cast<char>((created >> (8 * i)) & 0xFF));
  }
  void PatchHeader(const std::string& name, int offset, uint32_t value) {
    // Opened for reading and writing together, which keeps the existing content; opening for
    // output alone would empty the file.
    std::fstream file(root / name, std::ios::in | std::ios::out | std::ios::binary);
    ASSERT_TRUE(file.good()) << name;
    file.seekp(5 + offset);
    // Four bytes, lowest first: 240 becomes F0 00 00 00. The rest of the save stays as the game
    // wrote it.
    for (int i = 0; i < 4; ++i) file.put(static_cast<char>((value >> (8 * i)) & 0xFF));
  }
  // The whole file, unchanged by text conversion. A file that cannot be opened gives an empty
  // string.
  std::string Bytes(const std::string& name) {
    std::ifstream in(root / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Selects a row through its own btnSelect with a press event, not a click. Rows count from 0 in
  // display order, and in save mode row 0 is the new save's row.
  void PressRow(int j) {
    UIListElement* row = files->GetList()->GetRow(j);
    ASSERT_NE(row, nullptr);
    UIEvent press;
    press.code = kUIEventPressed;
    press.sender = row->FindElement("btnSelect");
    ASSERT_NE(press.sender, nullptr);
    EXPECT_TRUE(row->HandleEvent(press));
    Frame();
  }
  std::vector<int> Preview(int x, int y) {
    const std::vector<uint8_t>& picture = files->GetPreviewPicture();
    // Four bytes a pixel, rows of 250 pixels. The last pixel (249, 165) starts at (165 * 250 +
    // 249) * 4 = 165996, so a full picture has 166000 bytes.
    const std::size_t at = (static_cast<std::size_t>(y) * 250 + static_cast<std::size_t>(x)) * 4;
    // A missing or short picture gives an empty result, which fails the comparison instead of
    // reading past the end.
    if (picture.size() < at + 4) return {};
    return {picture[at], picture[at + 1], picture[at + 2], picture[at + 3]};
  }
  // Comments in display order, which makes the sorting of the list visible to a test.
  std::vector<std::string> Comments() {
    std::vector<std::string> comments;
    UITrvSaveGameList* list = files->GetList();
    for (int i = 0; i < list->GetItemCount(); ++i) comments.push_back(Narrow(list->GetEntry(i)->header.GetComment()));
    return comments;
  }

  // gWorld points at this member. Assigning a new FakeWorld to it resets the values but keeps the
  // address, so the fakes go on working.
  FakeWorld world;
  FakeMenuNeighbours menuNeighbours;
  FakeGameNeighbours gameNeighbours;
  fs::path root;
  BLWString savePath;
  UIManualTimeSource time;
  CTrvMainMenuInGame* menu = nullptr;
  CTrvGameFiles* files = nullptr;
};

// ---------------------------------------------------------------------------------------------
// The in-game menu

TEST_F(InGameTest, OpeningPausesTheSinglePlayerGameAndClosingGivesBackWhatItTook) {
  // Switched on beforehand, so the test can see the menu remember the filter, turn it off while
  // open and turn it back on at closing.
  UIManager::Get()->EnableButtonFilter();
  ASSERT_NO_FATAL_FAILURE(OpenMenu());
  EXPECT_TRUE(menuNeighbours.cursor);
  EXPECT_EQ(world.musicPauses, 1);
  EXPECT_EQ(world.menuMusic, (std::vector<std::string>{"base:Audio/Soundtracks/01_maintheme.ogg"}));
  EXPECT_TRUE(menu->WasButtonFilterOn());
  EXPECT_FALSE(UIManager::Get()->IsButtonFilterOn());
  EXPECT_EQ(world.videoPauses, 1);
  EXPECT_TRUE(world.paused);
  EXPECT_EQ(world.pauses, 1);
  for (const char* name : CTrvMainMenuInGame::kMenuButtons) EXPECT_TRUE(Awake(name)) << name;
  for (const char* name : CTrvMainMenuInGame::kTutorialButtons) EXPECT_FALSE(Awake(name)) << name;
  for (const char* name : {"savegames", "loadgames", "menu", "back2game", "restart", "quit"})
    EXPECT_TRUE(Enabled(name)) << name;
  // Opening again while open pauses nothing twice.
  menu->ShowDialog();
  EXPECT_EQ(world.musicPauses, 1);
  EXPECT_EQ(world.pauses, 1);

  EXPECT_TRUE(ClickMenu("back2game"));
  EXPECT_FALSE(menu->IsOpen());
  EXPECT_FALSE(world.paused);
  // Back in the game, the next save takes its picture afresh.
  ASSERT_NE(CTrvMainMenu::Get(), nullptr);
  EXPECT_FALSE(CTrvMainMenu::Get()->IsCaptureValid());
  EXPECT_EQ(world.menuMusicStops, 1);
  EXPECT_EQ(world.musicResumes, 1);
  EXPECT_EQ(world.videoResumes, 1);
  EXPECT_TRUE(UIManager::Get()->IsButtonFilterOn());
}

TEST_F(InGameTest, TheSessionDecidesWhatIsPausedAndWhichButtonsWork) {
  // One situation and its outcome. `disabled` names the buttons expected to be off; the remaining
  // ones in kMenuButtons must be on.
  struct Case {
    const char* name;
    bool multiplayer;
    int32_t endState;
    bool campaignHasNumber;
    bool pausePage;
    bool pausedAfterClose;
    std::vector<const char*> disabled;
  } cases[] = {
      {"single player", false, 0, true, false, false, {}},
      // Closed while the player's own pause page is up: the game stays paused.
      {"pause page up", false, 0, true, true, true, {}},
      {"finished mission", false, 1, true, false, false, {"back2game"}},
      // A freeplay game has no campaign mission of its number: nothing would reload.
      {"freeplay", false, 0, false, false, false, {"restart"}},
      // The game runs on under the menu; only back and quit are offered.
      {"multiplayer", true, 0, false, false, false, {"loadgames", "savegames", "menu", "restart"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Counts from the previous case would spoil the expectations below. The menu object itself is
    // reused from case to case.
    world = FakeWorld{};
    world.multiplayer = c.multiplayer;
    world.endState = c.endState;
    world.campaignHasNumber = c.campaignHasNumber;
    world.pausePage = c.pausePage;
    // The player's pause page implies a paused game, so the two flags are set together.
    world.paused = c.pausePage;
    ASSERT_NO_FATAL_FAILURE(OpenMenu());
    // Reads as (multiplayer or pause page) ? 0 : 1. The menu pauses a single-player game itself
    // unless the player's page already holds it.
    EXPECT_EQ(world.pauses, c.multiplayer || c.pausePage ? 0 : 1);
    // Single-player cases are paused under the menu whoever did it: with the pause page up,
    // `pauses` is 0 and `paused` is still true.
    EXPECT_EQ(world.paused, !c.multiplayer);
    for (const char* name : CTrvMainMenuInGame::kMenuButtons) {
      bool disabled = false;
      // For "finished mission" the list holds back2game alone, so `disabled` becomes true for that
      // name and stays false for the others.
      for (const char* off : c.disabled) disabled = disabled || std::string(off) == name;
      EXPECT_EQ(Enabled(name), !disabled) << name;
    }
    menu->Close();
    EXPECT_EQ(world.paused, c.pausedAfterClose);
  }
}

TEST_F(InGameTest, NothingOpensWhileAResultOrHighscoreScreenIsUp) {
  world.resultScreen = true;
  // Called directly, because OpenMenu would fail the test when the menu stays shut.
  menu->ShowDialog();
  EXPECT_FALSE(menu->IsOpen());
  EXPECT_EQ(world.pauses, 0);
  EXPECT_EQ(world.musicPauses, 0);
  EXPECT_TRUE(world.menuMusic.empty());
  // The refusal leaves nothing behind: as soon as the screen is gone, the same menu opens
  // normally.
  world.resultScreen = false;
  ASSERT_NO_FATAL_FAILURE(OpenMenu());
}

TEST_F(InGameTest, TheTutorialShowsOnlyItsThreeButtonsWhoseCancelLeadsToTheMainMenu) {
  // Set before opening, since the set of buttons shown depends on the mission's number.
  world.number = CTrvMainMenuInGame::kTutorialMission;
  ASSERT_NO_FATAL_FAILURE(OpenMenu());
  for (const char* name : CTrvMainMenuInGame::kMenuButtons) EXPECT_FALSE(Awake(name)) << name;
  for (const char* name : CTrvMainMenuInGame::kTutorialButtons) EXPECT_TRUE(Awake(name)) << name;

  // Cancelled first: the menu stays, nothing is left.
  EXPECT_TRUE(ClickMenu("tut_cancel"));
  EXPECT_EQ(Question(), "Do you really want to quit the game?");
  // The owner is the screen that receives the answer, so the notice must name this menu for the
  // question to lead anywhere.
  EXPECT_EQ(Notice().GetOwner(), menu);
  Answer(false);
  EXPECT_TRUE(menu->IsOpen());
  EXPECT_FALSE(menu->IsSleeping());
  EXPECT_EQ(world.leaves, 0);

  EXPECT_TRUE(ClickMenu("tut_cancel"));
  Answer(true);
  EXPECT_EQ(world.quits, 0) << "the tutorial's cancel leads to the main menu, not out of the program";
  EXPECT_EQ(world.leaves, 1);
  // At least once, because the way out may stop the music at more than one step; the leave and the
  // main menu must happen exactly once.
  EXPECT_GE(world.stopAllMusic, 1);
  EXPECT_EQ(world.mainMenuShows, 1);
  EXPECT_EQ(world.appUpdates, 1);
  EXPECT_FALSE(menu->IsOpen());
}

TEST_F(InGameTest, SkippingTheTutorialLeavesItForTheFirstCampaignMission) {
  world.number = CTrvMainMenuInGame::kTutorialMission;
  ASSERT_NO_FATAL_FAILURE(OpenMenu());
  EXPECT_TRUE(ClickMenu("tut_skip"));
  EXPECT_EQ(world.leaves, 1);
  // Skipping asks no question. It ends the tutorial and leaves mission 1 as the pending one, in
  // place of the initial -1.
  EXPECT_EQ(world.pendingMission, 1);
  EXPECT_FALSE(menu->IsOpen());
  EXPECT_FALSE(Notice().IsOpen());
}

TEST_F(InGameTest, EscapeReturnsToARunningMissionAndAsksTheQuitQuestionInAFinishedOne) {
  ASSERT_NO_FATAL_FAILURE(OpenMenu());
  // The front end decides which screen gets the key; the result says that one took it.
  EXPECT_TRUE(FrontEnd::OfferEscape());
  EXPECT_FALSE(menu->IsOpen());
  EXPECT_FALSE(world.paused);

  // Any value other than 0 marks the mission as decided, so there is no game to return to and
  // Escape must ask instead of closing the menu.
  world.endState = 2;
  ASSERT_NO_FATAL_FAILURE(OpenMenu());
  EXPECT_FALSE(Enabled("back2game"));
  EXPECT_TRUE(FrontEnd::OfferEscape());
  EXPECT_TRUE(menu->IsOpen());
  EXPECT_EQ(Question(), "Do you really want to quit the game?");
  // The notice takes the next Escape; the question waits.
  EXPECT_TRUE(FrontEnd::OfferEscape());
  EXPECT_TRUE(Notice().IsShowing());
  Answer(true);
  EXPECT_EQ(world.quits, 1);
  // Confirming here ends the program without first leaving the mission, unlike the tutorial's
  // cancel, which leaves and does not quit.
  EXPECT_EQ(world.leaves, 0);
}

TEST_F(InGameTest, LeavingAndRestartingAskFirstAndANoticeWithoutAQuestionIsRefused) {
  ASSERT_NO_FATAL_FAILURE(OpenMenu());
  // A close of the notice for this menu while it waits for nothing changes nothing.
  Notice().Show(BLWString(u"ID_ALREADY_PATCHED"), false, false, menu);
  // Built by hand to look like the notice reporting its own closing. The menu must answer false,
  // since it has no question open that this could settle.
  UIEvent closed;
  closed.code = kUIEventDialogClosed;
  closed.sender = &Notice();
  EXPECT_FALSE(menu->HandleEvent(closed));
  Notice().HideDialog();
  EXPECT_TRUE(menu->IsOpen());

  EXPECT_TRUE(ClickMenu("restart"));
  EXPECT_EQ(Question(), "Do you really want to start this mission again?");
  Answer(false);
  EXPECT_TRUE(world.campaignLoads.empty());
  // The cancelled question must be forgotten, so the second click asks anew and its confirmation
  // gives one load, not two.
  EXPECT_TRUE(ClickMenu("restart"));
  Answer(true);
  // The world's own mission number, 4, goes to the campaign.
  EXPECT_EQ(world.campaignLoads, (std::vector<int32_t>{4}));
  EXPECT_EQ(world.freeplayResumes, 1);
  EXPECT_FALSE(world.paused);
  EXPECT_GE(world.menuMusicStops, 1);
  // The sleeping menu is gone: the next Escape opens it afresh and pauses again.
  EXPECT_FALSE(menu->IsOpen());
  ASSERT_NO_FATAL_FAILURE(OpenMenu());
  EXPECT_TRUE(world.paused);

  EXPECT_TRUE(ClickMenu("menu"));
  EXPECT_EQ(Question(), "Do you really want to leave this mission? Progress since the last save will be lost.");
  Answer(true);
  // Still 1 after the earlier restart, so the restart itself did not go through the leave.
  EXPECT_EQ(world.leaves, 1);
  EXPECT_EQ(world.mainMenuShows, 1);
  EXPECT_FALSE(menu->IsOpen());
  EXPECT_EQ(world.quits, 0);
}

TEST_F(InGameTest, SaveAndLoadCloseTheMenuForTheGameFilesScreenInTheirMode) {
  // The captured picture is held by the main menu, although it is the in-game menu whose opening
  // takes it.
  CTrvMainMenu* mainMenu = CTrvMainMenu::Get();
  ASSERT_NE(mainMenu, nullptr);
  for (const bool save : {true, false}) {
    SCOPED_TRACE(save ? "save" : "load");
    // Reset so that both rounds can expect exactly one capture.
    world.captures = 0;
    ASSERT_NO_FATAL_FAILURE(OpenMenu());
    // The game's picture is taken as the menu opens, before the menu covers it.
    EXPECT_EQ(world.captures, 1);
    EXPECT_TRUE(mainMenu->IsCaptureValid());
    EXPECT_TRUE(ClickMenu(save ? "savegames" : "loadgames"));
    EXPECT_FALSE(menu->IsOpen());
    // The save's picture is that one, not the last frame with the menu in it.
    EXPECT_TRUE(mainMenu->IsCaptureValid());
    EXPECT_EQ(world.captures, 1);
    ASSERT_FALSE(world.gameFiles.empty());
    EXPECT_EQ(world.gameFiles.back(), save);
    EXPECT_TRUE(files->IsUp());
    EXPECT_EQ(files->GetMode(), save ? CTrvGameFiles::kModeSave : CTrvGameFiles::kModeLoad);
    // The game stays paused under the plain pause page.
    EXPECT_TRUE(world.paused);
    EXPECT_TRUE(world.pausePage);
    EXPECT_TRUE(ClickFiles("back"));
    EXPECT_FALSE(files->IsUp());
    // Back must undo the pause fully, otherwise the second round would open the menu over a game
    // that was already paused.
    EXPECT_FALSE(world.paused);
  }
}

TEST_F(InGameTest, TheProgramsGameStepWaitsUnderTheMenuOnlyOverASinglePlayerGame) {
  AppHooks hooks;
  InstallFrontEndHooks(hooks);
  ASSERT_NE(hooks.frontEnd.isIngameMenuUp, nullptr);
  // This test needs a real Game: the hook asks it for the session kind, while the fake world stays
  // single-player throughout.
  WireGameSession(hooks);
  hooks.services.gameSession.create();
  Game* game = Game::Get();
  ASSERT_NE(game, nullptr);
  EXPECT_FALSE(hooks.frontEnd.isIngameMenuUp());
  ASSERT_NO_FATAL_FAILURE(OpenMenu());
  EXPECT_TRUE(hooks.frontEnd.isIngameMenuUp());
  // Asleep under a sub-screen it holds nothing up either.
  menu->Sleep();
  EXPECT_FALSE(hooks.frontEnd.isIngameMenuUp());
  menu->WakeUp();
  // A multiplayer game runs on under it.
  game->SetSessionKind(2);
  EXPECT_FALSE(hooks.frontEnd.isIngameMenuUp());
  game->SetSessionKind(0);
  EXPECT_TRUE(hooks.frontEnd.isIngameMenuUp());
  menu->Close();
  EXPECT_FALSE(hooks.frontEnd.isIngameMenuUp());
  // Pairs with create() above; the menu is closed before the game goes away.
  hooks.services.gameSession.destroy();
}

TEST_F(InGameTest, TheFreeplayStepsPauseUnderThePlainPausePageResumeAndLeave) {
  AppHooks hooks;
  WireGameSession(hooks);
  hooks.services.gameSession.create();
  Game* game = Game::Get();
  ASSERT_NE(game, nullptr);
  // A real pause page, opened and put to sleep, because the freeplay steps wake it and send it
  // back to sleep instead of creating one.
  ti::gPausePage = new CTrvPausePage();
  ti::gPausePage->OpenDialog(nullptr);
  ti::gPausePage->Sleep();
  // Opening the menu pauses the fake world and not the real Game, so the checks on `game` below
  // show the steps' own work.
  menu->ShowDialog();
  ASSERT_TRUE(menu->IsOpen());

  PauseFreeplayGame(menu);
  EXPECT_TRUE(game->IsPaused());
  EXPECT_FALSE(ti::gPausePage->IsSleeping());
  EXPECT_TRUE(ti::gPausePage->AreCaptionsHidden()) << "the plain page: its own buttons hidden";
  ResumeFreeplayGame();
  EXPECT_FALSE(game->IsPaused());
  EXPECT_TRUE(ti::gPausePage->IsSleeping());

  // Paused again, this time without a menu, so that leaving has both a pause and a visible page to
  // clear up.
  PauseFreeplayGame(nullptr);
  LeaveFreeplayGame();
  EXPECT_FALSE(game->IsPaused());
  EXPECT_TRUE(ti::gPausePage->IsSleeping());
  EXPECT_EQ(game->GetMission(), nullptr);

  menu->Close();
  // Closed before it is deleted, and the global is cleared so that no later test finds a dangling
  // page.
  ti::gPausePage->Close();
  UIDeleteElement(ti::gPausePage);
  ti::gPausePage = nullptr;
  hooks.services.gameSession.destroy();
}

// ---------------------------------------------------------------------------------------------
// The game files screen

TEST_F(InGameTest, LoadModeListsTheFolderAndADamagedHeaderGivesAGreyPreview) {
  Save("savegame00.ksv", u"Harbour fire", 1);
  Save("savegame01.ksv", u"Damaged", 2);
  // Just the stored width changes, so the save is still listed with its comment while its picture
  // no longer fits the expected size.
  PatchHeader("savegame01.ksv", kSaveGameWidthOffset, 240);
  files->ShowLoad();
  Frame();
  EXPECT_EQ(Narrow(files->GetTitle()->GetText()), "Load a saved game");
  // Newest first: the save of day 2 comes before the one of day 1.
  EXPECT_EQ(Comments(), (std::vector<std::string>{"Damaged", "Harbour fire"}));
  // Load mode selects nothing at first, so there is no save yet for a button to act on.
  EXPECT_FALSE(FilesEnabled("load"));
  EXPECT_FALSE(FilesEnabled("save"));
  EXPECT_FALSE(FilesEnabled("delete"));

  PressRow(1);
  ASSERT_NE(files->GetPreviewTexture(), nullptr);
  EXPECT_EQ(files->GetPreviewTexture()->GetName(), "gamefiles_preview");
  EXPECT_EQ(Preview(0, 0), (std::vector<int>{200, 100, 30, 255}));
  EXPECT_EQ(Narrow(files->GetMissionText()->GetText()), "Harbour fire");
  EXPECT_EQ(Narrow(files->GetDateText()->GetText()), "1.3.2026 10:00");
  EXPECT_TRUE(FilesEnabled("load"));
  EXPECT_TRUE(FilesEnabled("delete"));
  PressRow(0);
  // The first and the last pixel are both grey, so the previous row's picture has been replaced
  // through to the end.
  EXPECT_EQ(Preview(0, 0), (std::vector<int>{64, 64, 64, 255}));
  EXPECT_EQ(Preview(249, 165), (std::vector<int>{64, 64, 64, 255}));

  // The damaged row is still selected: an unusable picture costs the preview but does not stop the
  // load.
  EXPECT_TRUE(ClickFiles("load"));
  EXPECT_EQ(world.loads.size(), 1u);
  EXPECT_FALSE(files->IsUp());
}

TEST_F(InGameTest, SaveModeOffersTheNewRowWhichSavesWithoutAskingAndCannotBeDeleted) {
  Save("savegame00.ksv", u"Existing", 1);
  // The full content is kept, so later comparisons would notice a change anywhere in the file.
  const std::string before = Bytes("savegame00.ksv");
  files->ShowSave();
  Frame();
  EXPECT_EQ(Narrow(files->GetTitle()->GetText()), "Save the game");
  UITrvSaveGameList* list = files->GetList();
  // The new save's row plus the one file.
  ASSERT_EQ(list->GetItemCount(), 2);
  ASSERT_TRUE(list->GetEntry(0)->isNew);
  EXPECT_EQ(list->GetSelected(), 0);
  EXPECT_TRUE(FilesEnabled("save"));
  EXPECT_FALSE(FilesEnabled("load"));
  EXPECT_FALSE(FilesEnabled("delete")) << "the new row has no file";

  // An existing row: delete works; saving onto it asks, and Cancel writes nothing.
  PressRow(1);
  EXPECT_TRUE(FilesEnabled("delete"));
  EXPECT_TRUE(ClickFiles("save"));
  EXPECT_EQ(Question(), "Do you really want to overwrite this saved game?");
  Answer(false);
  EXPECT_TRUE(files->IsUp());
  EXPECT_EQ(Bytes("savegame00.ksv"), before);

  // The new row saves at once, hides the screen and resumes the game.
  PressRow(0);
  EXPECT_TRUE(ClickFiles("save"));
  EXPECT_FALSE(Notice().IsOpen());
  // With savegame00 taken, the new save gets the next number.
  EXPECT_TRUE(fs::exists(root / "savegame01.ksv"));
  EXPECT_FALSE(files->IsUp());
  EXPECT_FALSE(world.paused);
  EXPECT_EQ(Bytes("savegame00.ksv"), before);

  // Onto the existing row, confirmed: it is written again.
  files->ShowSave();
  Frame();
  // Row 0 is the new row, row 1 the file just saved, and row 2 savegame00 with its stamp of 1
  // March 2026.
  PressRow(2);
  EXPECT_TRUE(ClickFiles("save"));
  Answer(true);
  EXPECT_NE(Bytes("savegame00.ksv"), before);
  EXPECT_FALSE(files->IsUp());
}

TEST_F(InGameTest, DeleteAsksKeepsEverythingOnCancelAndKeepsTheNewRowInFront) {
  Save("savegame00.ksv", u"First", 1);
  Save("savegame01.ksv", u"Second", 2);
  files->ShowSave();
  Frame();
  ASSERT_EQ(files->GetList()->GetItemCount(), 3);
  // The order is the new row, "Second" of day 2, then "First" of day 1.
  PressRow(2);  // "First"
  // Cancel comes first. The row is not pressed again before the second round, so this also shows
  // that the selection outlives a cancelled question.
  for (const bool ok : {false, true}) {
    SCOPED_TRACE(ok);
    EXPECT_TRUE(ClickFiles("delete"));
    EXPECT_EQ(Question(), "Do you really want to delete this saved game?");
    EXPECT_EQ(Notice().GetOwner(), files);
    Answer(ok);
    EXPECT_TRUE(files->IsUp());
    EXPECT_FALSE(files->IsSleeping());
    EXPECT_EQ(fs::exists(root / "savegame00.ksv"), !ok);
  }
  UITrvSaveGameList* list = files->GetList();
  ASSERT_EQ(list->GetItemCount(), 2);
  EXPECT_TRUE(list->GetEntry(0)->isNew) << "the new save's row stays at the front";
  EXPECT_EQ(Narrow(list->GetEntry(1)->header.GetComment()), "Second");
  EXPECT_TRUE(fs::exists(root / "savegame01.ksv"));
}

TEST_F(InGameTest, ASaveThatFailsKeepsTheScreenUpAndTheEarlierFileAsItWas) {
  Save("savegame00.ksv", u"Earlier", 1);
  const std::string before = Bytes("savegame00.ksv");
  // Set after Save above, which itself needs the hook to succeed.
  world.saveFails = true;
  files->ShowSave();
  Frame();
  // Onto the existing file, confirmed.
  PressRow(1);
  EXPECT_TRUE(ClickFiles("save"));
  Answer(true);
  EXPECT_TRUE(files->IsUp());
  // The game resumes only after a successful save, so here it stays paused under the screen and
  // the player can try again.
  EXPECT_TRUE(world.paused);
  EXPECT_EQ(Bytes("savegame00.ksv"), before);
  // Onto the new row: no file appears, the row stays the new one.
  PressRow(0);
  EXPECT_TRUE(ClickFiles("save"));
  EXPECT_FALSE(Notice().IsOpen());
  EXPECT_TRUE(files->IsUp());
  EXPECT_FALSE(fs::exists(root / "savegame01.ksv"));
  EXPECT_TRUE(files->GetList()->GetEntry(0)->isNew);
  // Once the save can be written, the same row saves.
  world.saveFails = false;
  // No row is pressed again: the new row stayed selected through the failure.
  EXPECT_TRUE(ClickFiles("save"));
  EXPECT_TRUE(fs::exists(root / "savegame01.ksv"));
  EXPECT_FALSE(files->IsUp());
}

TEST_F(InGameTest, BackResumesAndHidesOnlyWhileTheMissionRunsAndEscapeDoesTheSame) {
  files->ShowLoad();
  Frame();
  // ShowLoad pauses the game by itself, without the in-game menu having been open.
  EXPECT_TRUE(world.paused);
  EXPECT_TRUE(FrontEnd::OfferEscape());
  EXPECT_FALSE(files->IsUp());
  EXPECT_FALSE(world.paused);

  world.endState = 1;
  files->ShowLoad();
  Frame();
  EXPECT_TRUE(ClickFiles("back"));
  // In a decided mission Back still resumes the game, and only the hiding is left out.
  EXPECT_FALSE(world.paused);
  EXPECT_TRUE(files->IsUp()) << "a decided mission keeps the screen";
}

}  // namespace ingame_menu_test
