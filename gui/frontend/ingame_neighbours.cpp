// The running program's answers to the in-game menu and the game files screen.
#include "gui/frontend/ingame_neighbours.h"

#include "app/engine_app.h"
#include "app/savegame.h"
#include "audio/music.h"
#include "game/missions/mission.h"
#include "game/scene/escene.h"
#include "game/session/campaign_progress.h"
#include "game/session/game.h"
#include "game/session/session_front_end.h"
#include "gui/frontend/freeplay_steps.h"
#include "gui/frontend/game_files.h"
#include "gui/frontend/highscore_dialogs.h"
#include "gui/frontend/main_menu.h"
#include "gui/frontend/result_screens.h"
#include "gui/hud/ingame_interface.h"
#include "gui/hud/ingame_menus.h"
#include "gui/hud/navigator.h"

namespace {

// The fallback object holds no state of its own; every answer is read from the running program
// when asked. The pointer beside it stays null until Set installs other neighbours.
CTrvInGameNeighbours gTrvInGameDefault;
CTrvInGameNeighbours* gTrvInGameNeighbours = nullptr;

// A window counts as up only while it hangs under a parent and is not asleep. Null is accepted, so
// the interface's window globals can be passed in unchecked.
bool TrvInGameAwake(const UIElement* window) {
  return window != nullptr && window->GetParent() != nullptr && !window->IsSleeping();
}

}  // namespace

// Only the pointer is kept and nothing here deletes it, so the installed object must outlive its
// use or be taken out with Set(nullptr).
void CTrvInGameNeighbours::Set(CTrvInGameNeighbours* neighbours) { gTrvInGameNeighbours = neighbours; }

// The choice is made anew on each call; a reference kept from before a Set still leads to the
// earlier object.
CTrvInGameNeighbours& CTrvInGameNeighbours::Get() {
  return gTrvInGameNeighbours != nullptr ? *gTrvInGameNeighbours : gTrvInGameDefault;
}

bool CTrvInGameNeighbours::IsResultOrHighscoreScreenShown() const {
  if (CTrvMissionSucceeded::Get().IsUp() || CTrvMissionFailed::Get().IsUp()) return true;
  if (TrvInGameAwake(TRVInterface::gMedalReward)) return true;
  if (FrontEnd::IsHighscoreDialogShown()) return true;
  for (const CTrvHudWindow* screen : TRVInterface::gFreeplayResultScreens)
    if (TrvInGameAwake(screen)) return true;
  return false;
}

void CTrvInGameNeighbours::HideResultScreens() {
  // The casts give the two different screen classes one pointer type, without which the braced
  // list could not be looped over.
  for (CTrvResultScreen* screen : {static_cast<CTrvResultScreen*>(&CTrvMissionSucceeded::Get()),
                                   static_cast<CTrvResultScreen*>(&CTrvMissionFailed::Get())})
    if (screen->IsUp()) screen->Sleep();
  if (TrvInGameAwake(TRVInterface::gMedalReward)) TRVInterface::gMedalReward->Sleep();
  for (CTrvHudWindow* screen : TRVInterface::gFreeplayResultScreens)
    if (TrvInGameAwake(screen)) screen->Sleep();
}

bool CTrvInGameNeighbours::IsMultiplayer() const {
  const Game* game = Game::Get();
  return game != nullptr && game->IsMultiplayerSession();
}

bool CTrvInGameNeighbours::HasMission() const {
  const Game* game = Game::Get();
  return game != nullptr && game->GetMission() != nullptr;
}

// -1 stands for no session as well as no mission, so it cannot match a real number such as the
// tutorial's 20.
int32_t CTrvInGameNeighbours::GetMissionNumber() const {
  const Game* game = Game::Get();
  const EMission* mission = game != nullptr ? game->GetMission() : nullptr;
  return mission != nullptr ? mission->GetMissionIndex() : -1;
}

// Without a mission this gives 0, the same as a running one; ask HasMission to tell the two apart.
int32_t CTrvInGameNeighbours::GetMissionEndState() const {
  const Game* game = Game::Get();
  const EMission* mission = game != nullptr ? game->GetMission() : nullptr;
  return mission != nullptr ? mission->GetResult() : 0;
}

bool CTrvInGameNeighbours::HasCampaignMission(int32_t number) const {
  const Game* game = Game::Get();
  // A freeplay game's controller carries no campaign number, whatever its index says.
  if (game == nullptr || game->IsFreeplayStyle()) return false;
  const ECampaignProgress* campaign = ECampaignProgress::Get();
  return campaign != nullptr && campaign->FindMission(number) != nullptr;
}

float CTrvInGameNeighbours::GetGameTime() const {
  const Game* game = Game::Get();
  return game != nullptr ? game->GetGameTime() : 0.0f;
}

void CTrvInGameNeighbours::StopAllMusic() {
  if (MusicPlayer* music = MusicPlayer::Get()) music->StopAll();
}

void CTrvInGameNeighbours::StopSceneSounds() { GetSessionFrontEnd().StopSceneSounds(); }

// The mission ends while its own scene is still loaded, and the default map replaces that scene
// last. Game and scene are checked separately, so the map is reset even when there is no session.
void CTrvInGameNeighbours::EndMissionToDefaultMap() {
  GetSessionFrontEnd().HideHud();
  StopAllMusic();
  StopSceneSounds();
  if (Game* game = Game::Get()) game->EndMission();
  if (EScene* scene = EScene::Get()) scene->LoadDefaultMap();
}

void CTrvInGameNeighbours::SetPendingCampaignMission(int32_t number) {
  if (Game* game = Game::Get()) game->SetPendingMission(number, 1);
}

// Goes straight to the campaign within this call, where SetPendingCampaignMission only leaves the
// number with the session.
void CTrvInGameNeighbours::LoadCampaignMission(int32_t number) {
  if (ECampaignProgress* campaign = ECampaignProgress::Get()) campaign->LoadMission(number, true);
}

// The leading :: picks the free function; without it the name would find this method and call
// itself without end.
void CTrvInGameNeighbours::ResumeFreeplayGame() { ::ResumeFreeplayGame(); }

void CTrvInGameNeighbours::ShowMainMenu() {
  CTrvMainMenu* menu = CTrvMainMenu::Get();
  if (menu == nullptr) return;
  // A closed menu is opened, a sleeping one woken, and one already open and awake is left as it
  // is.
  if (!menu->IsOpen())
    menu->ShowDialog();
  else if (menu->IsSleeping())
    menu->WakeUp();
}

// The update runs nested inside the caller, so interface or game state may have changed by the
// time it returns.
void CTrvInGameNeighbours::RunApplicationUpdate() {
  if (gApp != nullptr) gApp->UpdateAndRenderOnce();
}

void CTrvInGameNeighbours::ShowGameFiles(bool saveMode) {
  CTrvGameFiles* screen = CTrvGameFiles::Get();
  if (screen == nullptr) return;
  if (saveMode)
    screen->ShowSave();
  else
    screen->ShowLoad();
}

void CTrvInGameNeighbours::PauseWithPlainPausePage() { TRVInterface::HudPauseGame(true); }

void CTrvInGameNeighbours::ResumeFromPausePage() { TRVInterface::HudResumeGame(); }

bool CTrvInGameNeighbours::IsGamePaused() const {
  const Game* game = Game::Get();
  return game != nullptr && game->IsPaused();
}

bool CTrvInGameNeighbours::LoadSavegame(const char16_t* url) { return LoadGame(url); }
