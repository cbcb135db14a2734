// How the running program reaches the freeplay screens: the HUD's result screen slot and the
// training question of a starting game, the quit dialog's question and finish, and the Escape
// key of a freeplay game.
#include "app/session_app.h"
#include "baselib/blstring.h"
#include "game/freeplay/freeplay.h"
#include "game/session/game.h"
#include "gui/frontend/freeplay_menus.h"
#include "gui/frontend/freeplay_results.h"
#include "gui/frontend/freeplay_steps.h"
#include "gui/frontend/frontend_screens.h"
#include "gui/frontend/menu_notice.h"
#include "gui/hud/ingame_menus.h"
#include "ui/event.h"

namespace {

constexpr const char16_t* kTrvFinishedByUser = u"ID_FREEPLAY_FINISHED_BY_USER";
constexpr const char16_t* kTrvMissionFinished = u"ID_FREEPLAY_MISSION_FINISHED";

bool TrvFreeplayResultUp() {
  for (const CTrvBaseWindow* screen : {static_cast<const CTrvBaseWindow*>(&FrontEnd::GetFreeplayFailed()),
                                       static_cast<const CTrvBaseWindow*>(&FrontEnd::GetFreeplayFinished()),
                                       static_cast<const CTrvBaseWindow*>(&FrontEnd::GetFreeplayMPScore())})
    if (screen->IsOpen() && !screen->IsSleeping()) return true;
  return false;
}

void TrvQuitAsk(CTrvBaseWindow* owner) {
  FrontEnd::GetMenuNotice().Ask(BLWString(CTrvFreeplayQuit::kQuestion), true, owner, BLWString());
}

bool TrvQuitConfirmed(const UIEvent& event, const CTrvBaseWindow* owner) {
  const CTrvMenuNotice& notice = FrontEnd::GetMenuNotice();
  return event.sender == &notice && notice.GetOwner() == owner && notice.WasConfirmed();
}

// The freeplay controller ends the game by the player's wish; its end opens the result screens.
void TrvQuitFinish() {
  Game* game = Game::Get();
  auto* freeplay = game != nullptr ? dynamic_cast<EFreeplay*>(game->GetMission()) : nullptr;
  if (freeplay != nullptr && !freeplay->IsGameEnded())
    freeplay->FinishFreeplay(BLWString(kTrvFinishedByUser), BLWString(kTrvMissionFinished));
}

void TrvQuitLeave() {
  if (Game* game = Game::Get()) game->LeaveGame(false);
}

void TrvPauseFreeplay(CTrvBaseWindow* dialog) { PauseFreeplayGame(dialog); }

// Escape in a freeplay game: the quit dialog opens, or closes when it is up; not over a result
// screen.
void TrvToggleFreeplayQuit() {
  CTrvFreeplayQuit* quit = TRVInterface::gFreeplayQuit;
  if (quit == nullptr) return;
  if (quit->IsOpen() && !quit->IsSleeping()) {
    quit->Back();
    return;
  }
  if (TrvFreeplayResultUp()) return;
  quit->OpenQuit();
}

}  // namespace

namespace FrontEnd {

void InstallFreeplayScreenHooks(bool install) {
  if (!install) {
    TRVInterface::SetFreeplayScreenHooks({});
    CTrvFreeplayQuit::SetPort({});
    SetAppFreeplayQuitToggle(nullptr);
    return;
  }
  TRVInterface::FreeplayScreenHooks hooks;
  hooks.showResult = &ShowFreeplayResult;
  hooks.isResultUp = &TrvFreeplayResultUp;
  hooks.isTrainingEnabled = &IsFreeplayTrainingEnabled;
  TRVInterface::SetFreeplayScreenHooks(hooks);
  CTrvFreeplayQuit::Port port;
  port.pause = &TrvPauseFreeplay;
  port.resume = &ResumeFreeplayGame;
  port.ask = &TrvQuitAsk;
  port.isConfirmed = &TrvQuitConfirmed;
  port.finish = &TrvQuitFinish;
  port.leave = &TrvQuitLeave;
  CTrvFreeplayQuit::SetPort(port);
  SetAppFreeplayQuitToggle(&TrvToggleFreeplayQuit);
}

}  // namespace FrontEnd
