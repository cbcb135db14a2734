// The session's key actions of menus and windows: Escape, the objectives, the department pages
// of the order menu, pause, quick load, chat, the video and briefing keys, the mouse wheel and the
// status-bar switch.
#include <cmath>

#include "baselib/cvar.h"
#include "game/missions/mission.h"
#include "game/session/game.h"
#include "game/session/key_actions.h"
#include "game/session/script_hud.h"
#include "game/session/session_cvars.h"
#include "game/session/session_host.h"
#include "game/session/session_selection.h"

namespace {

// The video stops and the briefing screen continues (the keys that end them).
void KeyMenuEndVideoAndBriefing() {
  KeyActionHost& host = GetKeyActionHost();
  if (host.IsVideoPlaying()) host.StopVideo();
  if (host.IsBriefingShown()) host.ContinueBriefing();
}

void KeyMenuDepartment(float value, int32_t page) {
  Game* game = Game::Get();
  KeyActionHost& host = GetKeyActionHost();
  if (game == nullptr || host.IsTransEvacMode()) return;
  // A script that locked the vehicle browsers keeps the department keys from opening them.
  if (GetScriptHud().AreVehicleBrowsersLocked()) return;
  if (game->IsInputBlocked() && !host.IsVehicleBrowserOpen()) return;
  EMission* mission = game->GetMission();
  if (mission == nullptr || mission->IsInputLocked()) return;
  if (game->IsFreeplayStyle() && host.IsOrderingBlocked()) return;
  if (value < 0.0f) host.OpenOrderMenu(page);
}

void KeyMenuClosePopupUnlessPinned(const Game& game) {
  if (!game.IsPopupMenuPinned()) GetSelectionHud().ClosePopup();
}

}  // namespace

namespace keyaction {

void SwitchMenu(float value) {
  KeyActionHost& host = GetKeyActionHost();
  Game* game = Game::Get();
  if (value >= 1.0f) {
    // An open window takes the key first.
    if (host.OfferEscapeToWindows()) return;
    if (game == nullptr || !game->Exists()) return;
    KeyMenuClosePopupUnlessPinned(*game);
    host.ShowDefaultCursor();
    const bool multiplayer = game->IsMultiplayerSession();
    if (multiplayer || !game->IsFreeplayStyle() || Game::IsCampaignMapFreeplay()) {
      host.ToggleMainIngameMenu();
      return;
    }
    IngameMenuKind kind = IngameMenuKind::kSinglePlayer;
    if (game->IsHostSession())
      kind = IngameMenuKind::kHost;
    else if (game->IsNetworkClient())
      kind = IngameMenuKind::kClient;
    host.OpenIngameMenu(kind);
    game->CancelOrderPlacement();
    if (!multiplayer && !game->IsPaused()) game->Pause(false, true);
  }
  // A release, blocked or not, does nothing.
}

void SwitchObjectives(float value) {
  Game* game = Game::Get();
  KeyActionHost& host = GetKeyActionHost();
  if (game == nullptr || game->IsInputBlocked() || game->GetMission() == nullptr || !host.HasObjectivesWindow()) return;
  if (value >= 0.0f) return;
  if (host.MayToggleObjectives()) host.ToggleObjectivesWindow();
  KeyMenuClosePopupUnlessPinned(*game);
}

void SwitchBaseFireDept(float value) { KeyMenuDepartment(value, 0); }
void SwitchBasePolice(float value) { KeyMenuDepartment(value, 1); }
void SwitchBaseAmbulance(float value) { KeyMenuDepartment(value, 2); }
void SwitchBaseTHW(float value) { KeyMenuDepartment(value, 3); }

void SwitchPause(float value) {
  Game* game = Game::Get();
  KeyActionHost& host = GetKeyActionHost();
  // Pausing blocks the input, so this key never unpauses: the pause page resumes the game.
  if (game == nullptr || game->IsInputBlocked() || game->IsNetworkClient() || host.IsVehicleBrowserOpen()) return;
  if (value < 0.0f && game->GetMission() != nullptr) {
    host.PauseWithPausePage();
    host.ShowDefaultCursor();
  }
  GetSessionHost().RefreshGameSpeedWindow();
}

void LoadGame(float value) {
  KeyActionState& state = GetKeyActionState();
  if (state.loadingGame) return;
  state.loadingGame = true;
  Game* game = Game::Get();
  if (game != nullptr && !game->IsFreeplayStyle() && !game->IsInputBlocked() && game->GetMission() != nullptr &&
      !game->GetMission()->IsInputLocked() && value < 0.0f)
    GetKeyActionHost().LoadSavegame(Game::kQuicksaveUrl);
  state.loadingGame = false;
}

void Chat(float value) {
  if (value < 0.0f) GetKeyActionHost().OpenChat();
}

void CenterCamZ(float value) {
  if (value < 0.0f) KeyMenuEndVideoAndBriefing();
}

void EnableHighlightingIcons(float value) {
  if (value >= 0.0f) return;
  KeyMenuEndVideoAndBriefing();
  const Game* game = Game::Get();
  if (game != nullptr && !game->IsInputBlocked()) GetKeyActionHost().ToggleHighlightIcons();
}

void ScrollUp(float value) { GetKeyActionHost().SendScrollEvent(1000, value); }
void ScrollDown(float value) { GetKeyActionHost().SendScrollEvent(1001, value); }

void OnToggleExtinguishBars(float value) {
  if (value >= 0.0f) return;
  if (BLCVarManager* manager = BLCVarManager::GetInstance()) {
    if (BLCVar* bars = manager->Find("e_extinguish_bars")) bars->SetBool(!bars->GetBool());
  }
  GetKeyActionHost().DropStatusBars();
}

}  // namespace keyaction
