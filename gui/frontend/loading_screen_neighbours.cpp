// The running program's answers to the loading page.
#include "app/engine_app.h"
#include "audio/manager.h"
#include "audio/music.h"
#include "audio/registry.h"
#include "audio/soundsystem.h"
#include "baselib/stringtable.h"
#include "engine/window.h"
#include "game/scene/session_kind.h"
#include "game/session/campaign_progress.h"
#include "game/session/game.h"
#include "game/session/mp_player_info.h"
#include "game/session/session_host.h"
#include "gui/frontend/main_menu.h"
#include "gui/frontend/main_menu_neighbours.h"
#include "gui/frontend/loading_screen.h"
#include "gui/hud/game_speed_window.h"
#include "gui/hud/ingame_interface.h"

// A program without a campaign progress object answers false for each number.
bool CTrvLoadingNeighbours::IsCampaignMission(int32_t number) const {
  const ECampaignProgress* campaign = ECampaignProgress::Get();
  return campaign != nullptr && campaign->FindMission(number) != nullptr;
}

BLWString CTrvLoadingNeighbours::LookupText(const BLWString& id) const {
  const BLStringTable* table = BLStringTable::GetInstance();
  // Without a string table the identifier itself comes back, so the caller still has something to
  // show.
  return table != nullptr ? BLWString(table->Lookup(id.GetText())) : id;
}

int32_t CTrvLoadingNeighbours::PlayVoice(const BLWString& url) {
  ESoundSystem* sounds = ESoundSystem::Get();
  const int handle = sounds != nullptr ? sounds->PlayLocalSample2D(url.GetText(), false) : 0;
  ASoundRegistry* registry = ASoundRegistry::Get();
  // The sound system reports failure as 0, the page expects -1. A handle the registry does not
  // know is turned into -1 as well, because the category and volume calls below work through the
  // registry.
  if (handle == 0 || registry == nullptr || !registry->IsRegistered(handle)) return -1;
  registry->SetSampleCategory(handle, kASoundCategoryVoice);
  // The category is set first, so that this volume update already runs with the voice category.
  registry->UpdateVolume(handle);
  return handle;
}

bool CTrvLoadingNeighbours::IsVoicePlaying(int32_t handle) const {
  const ASoundRegistry* registry = ASoundRegistry::Get();
  // The sample is looked up by its handle on each call and no pointer is kept. A handle without a
  // sample counts as not playing.
  const ASample* sample = registry != nullptr ? registry->GetSample(handle) : nullptr;
  return sample != nullptr && sample->IsPlaying();
}

void CTrvLoadingNeighbours::StopVoice(int32_t handle) {
  if (ESoundSystem* sounds = ESoundSystem::Get()) sounds->StopLocalSample(handle);
}

bool CTrvLoadingNeighbours::IsGamePaused() const {
  const Game* game = Game::Get();
  return game != nullptr && game->IsPaused();
}

void CTrvLoadingNeighbours::PauseGame() {
  if (Game* game = Game::Get()) game->Pause(false, false);
}

void CTrvLoadingNeighbours::ResumeGame() {
  // Resuming has to come before the speed display takes its level, or the display would read the
  // paused state again.
  if (Game* game = Game::Get()) game->Resume();
  // What the game's start or the savegame's restore refreshed while the page held its pause
  // showed the pause; the speed display takes the speed the game goes on at.
  if (CTrvGameSpeedWindow* speed = TRVInterface::gGameSpeed) speed->TakeLevelQuietly();
}

bool CTrvLoadingNeighbours::IsFreeplayStart() const {
  const Game* game = Game::Get();
  return game != nullptr && game->IsFreeplayStyle();
}

int32_t CTrvLoadingNeighbours::GetSessionKind() const {
  const Game* game = Game::Get();
  // Without a game the kind is 0, which is neither kHostLoading (1) nor kClientLoading (4).
  return game != nullptr ? game->GetSessionKind() : 0;
}

bool CTrvLoadingNeighbours::IsLocalMapLoaded() const {
  const Game* game = Game::Get();
  const MPPlayerInfo* player = game != nullptr ? game->GetPlayer(game->GetLocalPlayer()) : nullptr;
  return player != nullptr && player->IsMapLoaded();
}

bool CTrvLoadingNeighbours::AllPlayersLoaded() const {
  const Game* game = Game::Get();
  return game != nullptr && game->AllPlayersMapLoaded();
}

void CTrvLoadingNeighbours::RunNetworkStep() {
  Game* game = Game::Get();
  if (game == nullptr) return;
  // Receiving first lets the send that follows take account of what has just arrived.
  game->ReceiveNetwork();
  game->SendNetwork();
}

void CTrvLoadingNeighbours::OnBegin() {
  // The music resumes even when there is no game; the listener and the start time below need one.
  if (MusicPlayer* music = MusicPlayer::Get()) music->ResumeAll();
  Game* game = Game::Get();
  if (game == nullptr) return;
  game->UpdateSoundListener();
  // The start time is read from the session host's timer at this moment, so the time spent loading
  // and reading the briefing lies before it.
  game->SetSessionStartTime(GetSessionHost().GetTimerSeconds());
}

// Without a window there is no bar to see move: the load runs without frames of its own.
void CTrvLoadingNeighbours::RunFrame() {
  if (gApp != nullptr && !BeginsByItself()) gApp->UpdateAndRenderOnce();
}

// The cursor is switched through the main menu's neighbours, so neighbours installed there decide
// this call too.
void CTrvLoadingNeighbours::ShowCursor(bool shown) { CTrvMainMenu::Neighbours().ShowCursor(shown); }

bool CTrvLoadingNeighbours::BeginsByItself() const {
  // A missing application gives a null window, which counts the same as a headless one: the answer
  // is true.
  const eng::Window* window = gApp != nullptr ? gApp->GetWindow() : nullptr;
  return window == nullptr || window->IsHeadless();
}
