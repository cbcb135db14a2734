#include "gui/frontend/freeplay_steps.h"

#include "audio/music.h"
#include "game/session/game.h"
#include "gui/frontend/frontend_screens.h"
#include "gui/frontend/main_menu.h"
#include "gui/hud/ingame_interface.h"
#include "gui/hud/navigator.h"
#include "gui/hud/supervisor_window.h"

namespace {

// The freeplay menus of the two edition looks, by their class names.
constexpr const char* kTrvFreeplayMenuKalen = "CTrvFreeplayMenuKalen";
constexpr const char* kTrvFreeplayMenu = "CTrvFreeplayMenu";

}  // namespace

void PauseFreeplayGame(CTrvBaseWindow* dialog) {
  if (MusicPlayer* music = MusicPlayer::Get()) music->PauseAll();
  // The game with its sounds and scene, the plain pause page and the game speed window.
  TRVInterface::HudPauseGame(true);
  CTrvSupervisorWindow* supervisor = TRVInterface::gSupervisor;
  if (supervisor != nullptr && supervisor->IsBusy()) supervisor->PauseVideo();
  if (dialog != nullptr && dialog->IsOpen()) dialog->BringToFront();
}

void ResumeFreeplayGame() {
  // The game, the pause page hidden and the game speed window.
  TRVInterface::HudResumeGame();
  CTrvSupervisorWindow* supervisor = TRVInterface::gSupervisor;
  if (supervisor != nullptr && supervisor->IsBusy()) supervisor->ResumeVideo();
  if (MusicPlayer* music = MusicPlayer::Get()) music->ResumeAll();
}

void LeaveFreeplayGame() {
  ResumeFreeplayGame();
  if (Game* game = Game::Get()) game->LeaveGame(false);
}

void LeaveFreeplayToMenu() {
  LeaveFreeplayGame();
  const bool kalen = CTrvMainMenu::IsKalenMode();
  if (CTrvBaseWindow* menu = FrontEnd::FindScreen(kalen ? kTrvFreeplayMenuKalen : kTrvFreeplayMenu))
    menu->ShowDialog();
  CTrvMainMenu::SetFrameLook(kalen);
  if (CTrvMainMenu* mainMenu = CTrvMainMenu::Get()) mainMenu->PlayCloseAnimation();
}
