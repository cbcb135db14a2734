/*
 * Shows one front-end menu, chosen by name, without the game session around it, and logs what a
 * test needs to follow. Build makes the shared menus and then prepares the data and the screen for
 * that name. Update runs the checks for whichever parts were set up, and these log changes by
 * comparing with values remembered from the previous call. Destroy takes down what was built,
 * including after a Build that failed halfway, so ownership flags and pointers are set before the
 * steps that can fail.
 */
#include "tools/guilab/guilab_menu.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "baselib/fsnative.h"
#include "baselib/moddevice.h"
#include "baselib/modmanager.h"
#include "game/freeplay/freeplay.h"
#include "game/session/campaign_progress.h"
#include "game/session/game.h"
#include "gui/frontend/frontend_screens.h"
#include "gui/frontend/highscore_dialogs.h"
#include "gui/frontend/loadsave_menu.h"
#include "gui/frontend/main_menu.h"
#include "gui/frontend/medal_reward.h"
#include "gui/frontend/menu_notice.h"
#include "gui/frontend/menu_screen.h"
#include "gui/frontend/result_neighbours.h"
#include "gui/frontend/result_screens.h"
#include "gui/hud/entity_preview.h"
#include "gui/hud/ingame_interface.h"
#include "gui/hud/ingame_menus.h"
#include "gui/hud/savegame_list.h"
#include "ui/button.h"
#include "ui/event.h"
#include "ui/manager.h"
#include "engine/render/model.h"
#include "particles/game_entities.h"
#include "ui/static_elements.h"

namespace {

// A front-end screen of the demo's own: a coloured page with one button, the owner of the
// notice's question.
class GuilabMenuScreen final : public CTrvMenuScreen {
 public:
  static constexpr const char* kLayoutFile = "base:gui/test/menu_demo.xml";
  explicit GuilabMenuScreen(std::FILE* log) : CTrvMenuScreen("GuilabMenuScreen", kLayoutFile), mLog(log) {}

  bool HandleEvent(const UIEvent& event) override {
    std::string button;
    bool confirmed = false;
    // The notice's answer is tried first; a click on the button behind the notice is only
    // considered when the event is not such an answer.
    if (TakeNoticeAnswer(event, button, confirmed)) {
      Log(std::string("answer for '") + GetScreenName() + "': " + (confirmed ? "true" : "false"));
      return true;
    }
    if (event.code == kUIEventClick && event.sender != nullptr && event.sender == mBehind) {
      Log("event 2 from 'btnBehind'");
      return true;
    }
    return CTrvMenuScreen::HandleEvent(event);
  }

 protected:
  bool Bind(CTrvMenuBinder& bind) override {
    bind.Required("btnBehind", mBehind);
    return true;
  }
  // The button belongs to the layout, so the pointer is dropped with it. The null check on the
  // sender in HandleEvent then keeps an event without a sender from matching.
  void Unbind() override { mBehind = nullptr; }

 private:
  void Log(const std::string& line) {
    if (mLog == nullptr) return;
    std::fprintf(mLog, "%s\n", line.c_str());
    std::fflush(mLog);
  }

  std::FILE* mLog;
  UIGeneralButton* mBehind = nullptr;
};

// The element's corner on the GUI's screen.
void GuilabCorner(const UIElement& element, float& x, float& y) {
  UITransform absolute;
  element.GetAbsoluteTransform(absolute);
  x = absolute.mAnchorX + absolute.mOffsetX;
  y = absolute.mAnchorY + absolute.mOffsetY;
}

// The result screens without a game: nothing runs, pauses or leaves; the map's medal thresholds
// are made up.
class GuilabResultNeighbours final : public CTrvResultNeighbours {
 public:
  bool HasRunningMission() const override { return false; }
  int32_t GetRunningMissionNumber() const override { return 1; }
  void GetMedalThresholds(int32_t& bronze, int32_t& silver, int32_t& gold) const override {
    bronze = 40000;
    silver = 80000;
    gold = 120000;
  }
  void SlideTopPanelClosed() override {}
  bool IsTopPanelSliding() const override { return false; }
  void TakeOverTicker(UIElement*) override {}
  void GiveBackTicker() override {}
  void AddTickerMessage(const BLWString&) override {}
  void ResetCursor() override {}
  void SleepTopPanel() override {}
  void PauseGame(CTrvBaseWindow*) override {}
  void ResumeGame() override {}
  void LoadMission(int32_t) override {}
  void OpenMainMenu() override {}
  void LeaveGame() override {}
  void GoToNextMission() override {}
};

// Registered by address in BuildMissionSucceeded and replaced by null in Destroy, so it must
// outlive the screens that use it.
GuilabResultNeighbours gGuilabResultNeighbours;
std::unique_ptr<ECampaignProgress> gGuilabCampaign;

}  // namespace

bool GuilabMenuDemo::BuildMissionSucceeded() {
  // Set before anything can fail, so that Destroy also undoes a half-built result screen.
  mResultScreens = true;
  CTrvResultNeighbours::Set(&gGuilabResultNeighbours);
  gGuilabCampaign = std::make_unique<ECampaignProgress>();
  if (!gGuilabCampaign->LoadCampaign()) return false;
  gGuilabCampaign->SetCurrentMissionIndex(1);
  auto* medal = new CTrvMedalReward();
  // The demo owns this window through the global pointer: Destroy closes it, deletes it and clears
  // the pointer.
  TRVInterface::gMedalReward = medal;
  medal->Prepare();
  CTrvMissionSucceeded& screen = CTrvMissionSucceeded::Get();
  screen.Prepare();
  if (!medal->IsOpen() || !screen.IsOpen()) return false;
  const EMissionResult result{0.2f, 0.5f, 0.9f, 0.75f, 62.0f, 125000, 1};
  screen.ShowResult(result, 3725, BLWString(u"UNKNOWN"));
  return screen.IsUp();
}

void GuilabMenuDemo::UpdateMissionSucceeded() {
  CTrvMissionSucceeded& screen = CTrvMissionSucceeded::Get();
  // The bars are measured only when the screen is up, and once. The flag is set before the loop,
  // so a bar that is missing then is skipped for good.
  if (!mBarsLogged && screen.IsUp()) {
    mBarsLogged = true;
    for (const char* name : {"bmpPersonDmgScale", "bmpPropertyDmgScale", "bmpTimeScale"}) {
      UIElement* bar = screen.GetChild(name);
      if (bar == nullptr) continue;
      float left = 0.0f, top = 0.0f;
      GuilabCorner(*bar, left, top);
      // The corner and the height are cut to whole numbers while the width is rounded: a left of
      // 10.9 prints 10, a width of 99.6 prints 100.
      char line[160];
      std::snprintf(line, sizeof(line), "bar %s %d %d %d %d", name, static_cast<int>(left), static_cast<int>(top),
                    static_cast<int>(bar->GetWidth() + 0.5f), static_cast<int>(bar->GetHeight()));
      Log(line);
    }
  }
  auto* medal = dynamic_cast<CTrvMedalReward*>(TRVInterface::gMedalReward);
  if (!mMedalLogged && medal != nullptr && medal->IsUp()) {
    mMedalLogged = true;
    // The entity or its model may be missing; the line is still written, with "none" as the model.
    const BaseGameEntity_cl* entity = medal->GetMedalEntity();
    const std::string model = entity != nullptr && entity->GetModel() != nullptr ? entity->GetModel()->GetName() : "none";
    Log("medal reward shown: medal " + std::to_string(medal->GetResult().medal) + ", model " + model);
    if (UIElement* preview = medal->GetPreview()) {
      float left = 0.0f, top = 0.0f;
      GuilabCorner(*preview, left, top);
      char line[160];
      std::snprintf(line, sizeof(line), "medal preview %d %d %d %d", static_cast<int>(left), static_cast<int>(top),
                    static_cast<int>(preview->GetWidth()), static_cast<int>(preview->GetHeight()));
      Log(line);
    }
  }
  // The highscore dialog that follows, once when it comes up.
  const int dialog = CTrvNewCampaignHighscore::Get().IsShowing()         ? 1
                     : CTrvShowLocalCampaignHighscore::Get().IsShowing() ? 2
                                                                         : 0;
  // Going from the new entry to the local table logs a line, as the value changes from 1 to 2.
  // Going back to 0 logs nothing but is remembered, so the next dialog is logged again.
  if (dialog != mDialogShown && dialog != 0) Log(std::string("highscore dialog: ") + (dialog == 1 ? "new" : "local"));
  mDialogShown = dialog;
}

bool GuilabMenuDemo::Build(std::FILE* log, const std::string& name, const std::string& folder) {
  if (!IsMenu(name)) return false;
  mLog = log;
  // The result tells Destroy whether the menus were made here and are to be taken down again.
  mMenusMade = TRVInterface::CreateMenus();
  if (name == "missionsucceeded") return BuildMissionSucceeded();
  if (name == "mods") {
    if (!folder.empty()) {
      // The mods folder is named relative to the executable's folder, as the installation's.
      std::error_code error;
      const std::filesystem::path exe(fs_execdir.GetWString().ToNarrow().GetText());
      // The given folder may be relative to the working directory, so it is made absolute first
      // and then expressed from the executable's folder: with the executable in /opt/game,
      // /opt/mods becomes "../mods". The slash is added when the setting is written.
      const std::filesystem::path mods = std::filesystem::relative(std::filesystem::absolute(folder), exe, error);
      if (error || mods.empty()) return false;
      fs_modpath.SetWString(FSWideFromNative((mods.generic_string() + "/").c_str()).c_str());
    }
    // Checked before CreateInstance, as afterwards there is an instance either way. Destroy
    // removes the manager only if this found none.
    mMadeModManager = BLModManager::GetInstance() == nullptr;
    BLModManager::CreateInstance()->Rescan();
    // The starting value for Update, so that only a later change of the mod is logged.
    mActiveMod = zq_mod.GetWString().ToNarrow().GetText();
    mModsMenu = dynamic_cast<CTrvMenuScreen*>(FrontEnd::FindScreen(CTrvMainMenu::kModsMenu));
    if (mModsMenu == nullptr) return false;
    mModsMenu->ShowDialog();
    mModsMenuOpen = mModsMenu->IsOpen();
    return mModsMenuOpen;
  }
  if (name == "loadsave") {
    if (!folder.empty()) {
      std::error_code error;
      const std::filesystem::path saves = std::filesystem::absolute(folder, error);
      // Making a path absolute does not test whether it exists, so the directory is checked before
      // the save path is changed.
      if (error || !std::filesystem::is_directory(saves)) return false;
      fs_savepath.SetWString(FSWideFromNative((saves.string() + "/").c_str()).c_str());
      FSClearNameCache();
    }
    mLoadSaveMenu = dynamic_cast<CTrvMenuScreen*>(FrontEnd::FindScreen(CTrvLoadSaveMenu::kScreenName));
    if (mLoadSaveMenu == nullptr) return false;
    mLoadSaveMenu->ShowDialog();
    mLoadSaveMenuOpen = mLoadSaveMenu->IsOpen();
    return mLoadSaveMenuOpen;
  }
  if (name == "newhighscore") return BuildNewHighscore(folder);
  // The remaining menu name leads here: the demo's own screen with the notice on top. The screen
  // is passed to Ask and receives the answer in its HandleEvent.
  auto* screen = new GuilabMenuScreen(log);
  mScreen = screen;
  screen->ShowDialog();
  if (!screen->IsOpen()) return false;
  screen->NoticePending().Set("btnBehind");
  CTrvMenuNotice& notice = FrontEnd::GetMenuNotice();
  notice.Ask(BLWString(u"ID_REALLY_QUIT"), true, screen, BLWString(u"ID_MENUNOTICE_DEMO_TITLE"));
  return notice.IsShowing();
}

void GuilabMenuDemo::Log(const std::string& line) {
  if (mLog == nullptr) return;
  std::fprintf(mLog, "%s\n", line.c_str());
  std::fflush(mLog);
}

bool GuilabMenuDemo::BuildNewHighscore(const std::string& folder) {
  // Owned by the demo and deleted in Destroy. Update also takes a non-null game as the sign that
  // the highscore table is to be watched.
  mGame = new Game();
  mGame->SetFreeplay(true);
  auto* freeplay = new EFreeplay(FPM_CHALLENGE);
  freeplay->SetRankingEligible(true);
  freeplay->SetScore(5000);
  mGame->SetMission(freeplay);
  if (!folder.empty()) {
    std::error_code error;
    const std::filesystem::path saves = std::filesystem::absolute(folder, error);
    if (error || !std::filesystem::is_directory(saves)) return false;
    fs_savepath.SetWString(FSWideFromNative((saves.string() + "/").c_str()).c_str());
    FSClearNameCache();
    mList.Load(FPM_CHALLENGE, 1, 3);
  }
  const struct {
    const char16_t* name;
    int32_t score;
    int32_t seconds;
  } demoRows[] = {{u"Ann", 9000, 4000}, {u"Bob", 6000, 3000}, {u"Cy", 3000, 2000}};
  // Tops the list up to three entries: an empty one gets all three rows, one loaded with two
  // entries only Ann. The 5000 points shown below lie between Bob's 6000 and Cy's 3000.
  for (const auto& row : demoRows)
    if (mList.GetCount() < 3) mList.AddEntry(BLWString(row.name), row.score, row.seconds);
  CTrvNewHighscore& entry = CTrvNewHighscore::Get();
  // The dialog is given the address of mList, so the list has to stay in place while the highscore
  // dialogs are in use.
  entry.Show(&mList, 5000, 3725, false);
  return entry.IsShowing();
}

void GuilabMenuDemo::UpdateNewHighscore() {
  CTrvShowLocalHighscore& table = CTrvShowLocalHighscore::Get();
  // Hiding the table rearms the log, so each showing gives one line.
  if (!table.IsShowing()) {
    mTableLogged = false;
    return;
  }
  if (mTableLogged) return;
  mTableLogged = true;
  int rows = 0;
  int highlighted = 0;
  std::string name;
  for (int i = 0; i < CTrvHighscoreDialog::kRows; ++i) {
    const CTrvHighscoreDialog::Row& row = table.GetRow(i);
    // Rows without an entry are recognised by a missing or sleeping rank and are not counted.
    if (row.rank == nullptr || row.rank->IsSleeping()) continue;
    ++rows;
    // The player's row is told by its text colour alone, and the first match wins. The position
    // counts from 1, which leaves 0 to mean that no row is highlighted.
    if (row.name->GetTextColor() == table.GetHighlightColour() && highlighted == 0) {
      highlighted = i + 1;
      name = row.name->GetText().ToNarrow().GetText();
    }
  }
  Log("local table: " + std::to_string(rows) + " rows, highlighted " + std::to_string(highlighted) + " '" + name + "'");
}

void GuilabMenuDemo::Update() {
  if (mResultScreens) UpdateMissionSucceeded();
  if (mGame != nullptr) UpdateNewHighscore();
  if (mLoadSaveMenu != nullptr) UpdateLoadSave();
  // The mods part comes last because of this return; a check added below it would run only with
  // the mods menu.
  if (mModsMenu == nullptr) return;
  const std::string active = zq_mod.GetWString().ToNarrow().GetText();
  if (active != mActiveMod) {
    mActiveMod = active;
    Log("zq_mod '" + active + "'");
  }
  // Compares with the state of the previous call, so closing logs one line, and opening the menu
  // again makes the next closing count.
  if (mModsMenuOpen && !mModsMenu->IsOpen()) Log("mods menu closed");
  mModsMenuOpen = mModsMenu->IsOpen();
}

void GuilabMenuDemo::UpdateLoadSave() {
  auto* menu = dynamic_cast<CTrvLoadSaveMenu*>(mLoadSaveMenu);
  UITrvSaveGameList* list = menu != nullptr ? menu->GetList() : nullptr;
  if (list != nullptr) {
    // The whole line is built each time and compared as text, so a renamed or reordered entry is
    // noticed as well as a changed count. Two saves with the comments A and B give "savegames 2: A
    // | B".
    std::string savegames = "savegames " + std::to_string(list->GetItemCount()) + ":";
    for (int i = 0; i < list->GetItemCount(); ++i)
      savegames += std::string(i == 0 ? " " : " | ") + list->GetEntry(i)->header.GetComment().ToNarrow().GetText();
    if (savegames != mSavegames) {
      mSavegames = savegames;
      Log(savegames);
    }
    // The index counts only while there is an entry behind it; otherwise the selection is logged
    // as -1.
    const int selected = list->GetSelectedEntry() != nullptr ? list->GetSelected() : -1;
    if (selected != mSelected) {
      mSelected = selected;
      Log("selected " + std::to_string(selected));
    }
  }
  if (mLoadSaveMenuOpen && !mLoadSaveMenu->IsOpen()) Log("loadsave menu closed");
  mLoadSaveMenuOpen = mLoadSaveMenu->IsOpen();
}

void GuilabMenuDemo::Destroy() {
  // The static screens are closed first, while the menus, the game and the score list they may
  // refer to still exist.
  FrontEnd::CloseStaticScreens();
  if (mResultScreens) {
    CTrvMissionSucceeded& screen = CTrvMissionSucceeded::Get();
    if (screen.IsOpen()) {
      screen.Sleep();
      screen.Close();
    }
    if (CTrvBaseWindow* medal = TRVInterface::gMedalReward) {
      if (medal->IsOpen()) medal->Close();
      UIDeleteElement(medal);
      TRVInterface::gMedalReward = nullptr;
    }
    // Withdrawn only after the result screen and the medal window are closed, so that both still
    // have their neighbours while closing.
    CTrvResultNeighbours::Set(nullptr);
    gGuilabCampaign.reset();
    mResultScreens = false;
  }
  if (mScreen != nullptr) {
    if (mScreen->IsOpen()) mScreen->Close();
    UIDeleteElement(mScreen);
    mScreen = nullptr;
  }
  // Only menus made by Build are destroyed; the game is deleted after them.
  if (mMenusMade) TRVInterface::DestroyMenus();
  delete mGame;
  mGame = nullptr;
  mMenusMade = false;
  // These two screens were looked up in the front end rather than created here, so they are
  // forgotten, not deleted. With both null, Update skips their checks.
  mModsMenu = nullptr;
  mLoadSaveMenu = nullptr;
  if (mMadeModManager) BLModManager::DestroyInstance();
  mMadeModManager = false;
}
