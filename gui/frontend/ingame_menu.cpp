/*
 * Runs the menu that lies over a running game: opening it pauses the game and switches to the menu
 * music, closing it undoes that. Clicks on its buttons either act at once or first ask a question
 * through the shared menu notice; the pending key stored before asking decides what a confirmed
 * answer does when it comes back as an event. Which buttons are enabled is worked out anew from
 * the game's state at every update, so opening, closing and the answers need not keep it in step.
 */
#include "gui/frontend/ingame_menu.h"

#include <cstring>

#include "baselib/console.h"

#include "gui/frontend/frontend_screens.h"
#include "gui/frontend/ingame_neighbours.h"
#include "gui/frontend/main_menu.h"
#include "gui/frontend/main_menu_neighbours.h"
#include "gui/frontend/menu_notice.h"
#include "gui/hud/ingame_menus.h"
#include "gui/hud/interface_cvars.h"
#include "ui/button.h"
#include "ui/event.h"
#include "ui/manager.h"

namespace {

// The bound buttons in one array: the menu's six, then the tutorial's three.
int TrvInGameButtonIndex(const char* name) {
  // The result is the position in mButtons, so the order of the two name arrays fixes the layout:
  // the second tutorial name gives 6 + 1 = 7. Null and unknown names give -1, which must not be
  // used as an index.
  if (name == nullptr) return -1;
  for (int i = 0; i < 6; ++i)
    if (std::strcmp(CTrvMainMenuInGame::kMenuButtons[i], name) == 0) return i;
  for (int i = 0; i < 3; ++i)
    if (std::strcmp(CTrvMainMenuInGame::kTutorialButtons[i], name) == 0) return 6 + i;
  return -1;
}

bool TrvInGameIs(const UIElement* sender, const char* name) {
  return sender != nullptr && sender->GetId() == name;
}

}  // namespace

CTrvMainMenuInGame* CTrvMainMenuInGame::Get() {
  // Null when no menu is registered or the registered object is of another type; callers have to
  // check.
  return dynamic_cast<CTrvMainMenuInGame*>(TRVInterface::gMainMenuInGame);
}

bool CTrvMainMenuInGame::Bind(CTrvMenuBinder& bind) {
  for (const char* name : kMenuButtons) mButtons[TrvInGameButtonIndex(name)] = bind.Required<UIGeneralButton>(name);
  for (const char* name : kTutorialButtons)
    mButtons[TrvInGameButtonIndex(name)] = bind.Required<UIGeneralButton>(name);
  UIElement* box = bind.Required<UIElement>("mainmenuingame");
  // Checked once after all lookups and before any button is used, since a missing element would
  // leave a null pointer behind.
  if (!bind.Ok()) return false;
  // The menu starts with its six normal buttons; ShowDialog swaps the two sets when the tutorial
  // mission runs.
  for (const char* name : kTutorialButtons) mButtons[TrvInGameButtonIndex(name)]->Sleep();
  Centre(box);
  WakeUp();
  return true;
}

void CTrvMainMenuInGame::Unbind() {
  for (UIGeneralButton*& button : mButtons) button = nullptr;
}

UIGeneralButton* CTrvMainMenuInGame::Button(const char* name) const {
  const int index = TrvInGameButtonIndex(name);
  // Null also for a known name while the menu is closed, because the pointers belong to the loaded
  // layout.
  return index >= 0 && IsOpen() ? mButtons[index] : nullptr;
}

void CTrvMainMenuInGame::ShowDialog() {
  CTrvInGameNeighbours& game = CTrvInGameNeighbours::Get();
  if (game.IsResultOrHighscoreScreenShown()) return;
  // Opened already (asleep under a sub-screen): it only wakes; what the opening paused stays so.
  if (IsOpen()) {
    // Running the full opening again would read the button filter as off, since the first opening
    // disabled it, and Close would then not switch it back on.
    WakeUp();
    return;
  }
  // A layout that does not load leaves the menu closed and the game as it was.
  CTrvMenuScreen::ShowDialog();
  // Everything below changes the game's state and is undone only by closing, so it must not run
  // for a menu that failed to open.
  if (!IsOpen()) return;
  CTrvMainMenuNeighbours& n = CTrvMainMenu::Neighbours();
  // The picture of the game for a save from the game files screen, taken before the menu is
  // drawn over it.
  CTrvMainMenu* mainMenu = CTrvMainMenu::Get();
  if (mainMenu != nullptr && CTrvMainMenu::IsSaveAllowed() && zq_make_screenshot.GetBool()) mainMenu->CaptureScreen();
  n.ShowCursor(true);
  n.PauseMusicPlayer();
  n.StartMenuMusic(kMusicFile);
  UIManager* manager = UIManager::Get();
  // Remembered before the filter is disabled, so that closing restores it only if it was on.
  mFilterWasOn = manager != nullptr && manager->IsButtonFilterOn();
  if (manager != nullptr) manager->DisableButtonFilter();
  n.PauseSupervisorVideo();
  if (n.IsSinglePlayerGameRunning() && !n.IsGamePaused()) n.PauseGame();
  n.SleepTutorialInstruction();
  // In the tutorial mission the three tutorial buttons take the place of the normal six, which
  // stay bound but asleep.
  if (game.GetMissionNumber() == kTutorialMission) {
    for (const char* name : kMenuButtons) mButtons[TrvInGameButtonIndex(name)]->Sleep();
    for (const char* name : kTutorialButtons) mButtons[TrvInGameButtonIndex(name)]->WakeUp();
  }
  // Sets the buttons before the first update, so none shows a stale state.
  UpdateButtons();
  // The game waits from here until the menu closes: the log shows its clock standing.
  BLConsolePrintf("CTrvMainMenuInGame: opened at game time %.3f s", static_cast<double>(game.GetGameTime()));
}

void CTrvMainMenuInGame::Close() {
  BLConsolePrintf("CTrvMainMenuInGame: closed at game time %.3f s",
                  static_cast<double>(CTrvInGameNeighbours::Get().GetGameTime()));
  // The next save captures its picture afresh, unless the game files screen comes next: the
  // last frame still shows this menu, the picture of the game was taken when it opened.
  if (CTrvMainMenu* mainMenu = CTrvMainMenu::Get(); mainMenu != nullptr && !mKeepCapture) mainMenu->InvalidateCapture();
  // The flag counts for one closing only; the next ordinary one drops the captured picture again.
  mKeepCapture = false;
  CTrvMainMenuNeighbours& n = CTrvMainMenu::Neighbours();
  // While the pause page shows, it keeps the game and the supervisor video paused, so neither is
  // resumed below.
  const bool pausePage = n.IsPausePageShown();
  // When the program is no longer running, only the menu music is stopped; neither the game nor
  // the music player is started again.
  if (n.IsProgramRunning()) {
    if (!pausePage && n.IsSinglePlayerGameRunning()) n.ResumeGame();
    n.StopMenuMusic();
    n.ResumeMusicPlayer();
  } else {
    n.StopMenuMusic();
  }
  if (!pausePage) n.ResumeSupervisorVideo();
  CTrvMenuScreen::Close();
  if (mFilterWasOn)
    if (UIManager* manager = UIManager::Get()) manager->EnableButtonFilter();
  mFilterWasOn = false;
  n.WakeTutorialInstruction();
}

void CTrvMainMenuInGame::Back() {
  const CTrvInGameNeighbours& game = CTrvInGameNeighbours::Get();
  // End state 0 means the mission is still being played, so going back returns to it. With no
  // mission or an ended one there is no game to return to, and the quit question comes instead.
  if (game.HasMission() && game.GetMissionEndState() == 0)
    Close();
  else
    AskQuit();
}

void CTrvMainMenuInGame::SetEnabled(const char* name, bool enabled) {
  UIGeneralButton* button = Button(name);
  if (button == nullptr) return;
  // Changes the button only when its state differs, since UpdateButtons calls this at every
  // update. An unknown name or a closed menu is ignored.
  if (enabled && button->IsDisabled())
    button->Enable();
  else if (!enabled && !button->IsDisabled())
    button->Disable();
}

void CTrvMainMenuInGame::Update() {
  CTrvMenuScreen::Update();
  UpdateButtons();
}

void CTrvMainMenuInGame::UpdateButtons() {
  if (!IsOpen() || mButtons[0] == nullptr) return;
  const CTrvInGameNeighbours& game = CTrvInGameNeighbours::Get();
  if (game.IsMultiplayer()) {
    // A multiplayer game can be neither saved, loaded, restarted nor left for the main menu from
    // here; the return skips the single-player rules that would enable these again.
    for (const char* name : {"loadgames", "savegames", "menu", "restart"}) SetEnabled(name, false);
    SetEnabled("back2game", true);
    return;
  }
  for (const char* name : {"loadgames", "savegames", "menu"}) SetEnabled(name, true);
  const bool running = game.HasMission() && game.GetMissionEndState() == 0;
  SetEnabled("back2game", running);
  // A restart reloads the campaign's mission of the running number: without one (freeplay)
  // nothing would load.
  SetEnabled("restart", game.HasMission() && game.HasCampaignMission(game.GetMissionNumber()));
}

void CTrvMainMenuInGame::AskQuit() {
  CTrvMenuNotice& notice = FrontEnd::GetMenuNotice();
  // A question already on screen keeps its pending key; overwriting it would tie the player's
  // answer to the wrong action.
  if (notice.IsShowing()) return;
  const bool tutorial = CTrvInGameNeighbours::Get().GetMissionNumber() == kTutorialMission;
  // Both keys show the same question but end differently: "tut_cancel" leads to the main menu,
  // "quit" ends the program.
  NoticePending().Set(tutorial ? "tut_cancel" : "quit");
  notice.Ask(BLWString(kQuitQuestion), false, this, BLWString());
}

void CTrvMainMenuInGame::LeaveMission() {
  CTrvInGameNeighbours& game = CTrvInGameNeighbours::Get();
  game.StopAllMusic();
  game.StopSceneSounds();
  game.EndMissionToDefaultMap();
}

bool CTrvMainMenuInGame::IsSubScreen(const UIElement* sender) {
  // Needed because a lookup below that finds no screen would otherwise equal a null sender.
  if (sender == nullptr) return false;
  for (const char* name : {CTrvMainMenu::kOptions, CTrvMainMenu::kModsMenu, "CTrvFreeplayMenu", "CTrvFreeplayMenuKalen",
                           CTrvMainMenu::kMatchmaking, CTrvMainMenu::kCredits, CTrvMainMenu::kCampaignMenu,
                           CTrvMainMenu::kCampaignMenuPelan, "CTrvLoadSaveMenu"})
    if (FrontEnd::FindScreen(name) == sender) return true;
  return false;
}

bool CTrvMainMenuInGame::HandleEvent(const UIEvent& event) {
  std::string button;
  bool confirmed = false;
  // Comes before the other checks, because the refusal below would swallow the closing event of a
  // question that is still waiting for its answer.
  if (TakeNoticeAnswer(event, button, confirmed)) {
    OnNoticeAnswer(button, confirmed);
    return true;
  }
  // A close of the notice for this menu without a waiting question is refused.
  if (event.code == kUIEventDialogClosed && event.sender == &FrontEnd::GetMenuNotice() &&
      FrontEnd::GetMenuNotice().GetOwner() == this)
    return false;
  if (event.code == kUIEventDialogClosed && IsSubScreen(event.sender)) {
    // The menu sleeps under a sub-screen and returns when that closes; the event still goes on to
    // the base class.
    if (IsOpen()) WakeUp();
    return CTrvMenuScreen::HandleEvent(event);
  }
  if (event.code == kUIEventClick && IsOpen() && event.sender != nullptr) {
    // Compares pointers, not ids, so a button of the same name on another screen is not taken for
    // one of this menu's.
    for (const UIGeneralButton* own : mButtons)
      if (own != nullptr && own == event.sender) {
        OnClick(event.sender);
        return true;
      }
  }
  return CTrvMenuScreen::HandleEvent(event);
}

void CTrvMainMenuInGame::OnClick(const UIElement* sender) {
  CTrvInGameNeighbours& game = CTrvInGameNeighbours::Get();
  CTrvMenuNotice& notice = FrontEnd::GetMenuNotice();
  if (TrvInGameIs(sender, "back2game") || TrvInGameIs(sender, "tut_continue")) {
    Close();
  } else if (TrvInGameIs(sender, "quit") || TrvInGameIs(sender, "tut_cancel")) {
    AskQuit();
  } else if (TrvInGameIs(sender, "menu")) {
    if (notice.IsShowing()) return;
    NoticePending().Set("menu");
    notice.Ask(BLWString(kLeaveQuestion), false, this, BLWString());
  } else if (TrvInGameIs(sender, "restart")) {
    if (notice.IsShowing()) return;
    NoticePending().Set("restart");
    notice.Ask(BLWString(kRestartQuestion), false, this, BLWString());
  } else if (TrvInGameIs(sender, "savegames") || TrvInGameIs(sender, "loadgames")) {
    const bool save = TrvInGameIs(sender, "savegames");
    game.HideResultScreens();
    // Must be set before Close, which reads and clears it; otherwise the picture taken at opening
    // would be dropped before the game files screen can use it.
    mKeepCapture = true;
    Close();
    game.ShowGameFiles(save);
  } else if (TrvInGameIs(sender, "tut_skip")) {
    // Skipping asks no question: the tutorial is left, the menu closes, and the first campaign
    // mission is set as pending last.
    LeaveMission();
    Close();
    game.SetPendingCampaignMission(kFirstCampaignMission);
  }
}

void CTrvMainMenuInGame::OnNoticeAnswer(const std::string& button, bool confirmed) {
  // A declined question changes nothing and the menu stays open.
  if (!confirmed) return;
  CTrvInGameNeighbours& game = CTrvInGameNeighbours::Get();
  if (button == "menu" || button == "tut_cancel") {
    LeaveMission();
    game.ShowMainMenu();
    Close();
    game.RunApplicationUpdate();
  } else if (button == "quit") {
    CTrvMainMenu::Neighbours().Quit();
  } else if (button == "restart") {
    // Read first, while the running mission still supplies it; the steps below end that mission's
    // sounds and load it afresh.
    const int32_t number = game.GetMissionNumber();
    Sleep();
    game.StopAllMusic();
    game.StopSceneSounds();
    CTrvMainMenu::Neighbours().StopMenuMusic();
    game.ResumeFreeplayGame();
    game.LoadCampaignMission(number);
    // The game runs again and the loading screen has the screen: the sleeping menu closes
    // without resuming anything a second time, so that the next opening starts afresh.
    CTrvMenuScreen::Close();
    // The base class's Close is used above, so the filter has to be restored here as this menu's
    // own Close would do.
    if (mFilterWasOn)
      if (UIManager* manager = UIManager::Get()) manager->EnableButtonFilter();
    mFilterWasOn = false;
  }
}
