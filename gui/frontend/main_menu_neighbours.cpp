// The running program's answers to the main menu.
#include "gui/frontend/main_menu_neighbours.h"

#include "app/app_hooks.h"
#include "app/engine_app.h"
#include "audio/manager.h"
#include "audio/microphone.h"
#include "audio/music.h"
#include "audio/registry.h"
#include "audio/stream.h"
#include "baselib/system.h"
#include "engine/render/device.h"
#include "engine/render/image.h"
#include "engine/window.h"
#include "game/missions/mission.h"
#include "game/session/campaign_progress.h"
#include "game/session/game.h"
#include "game/session/unit_catalogue.h"
#include "gui/frontend/campaign_menus.h"
#include "gui/frontend/frontend_screens.h"
#include "gui/hud/base_window.h"
#include "gui/hud/ingame_interface.h"
#include "gui/hud/interface.h"
#include "gui/hud/pause_page.h"
#include "gui/hud/supervisor_window.h"
#include "gui/hud/tutorial_pages.h"
#include "gui/hud/voice_calibration.h"
#include "net/version_query.h"
#include "ui/cursor.h"
#include "ui/manager.h"

namespace {

// The menu's music stream, found again by its id (none: 0).
int gTrvMenuMusicStream = 0;

}  // namespace

bool CTrvMainMenuNeighbours::HasCampaignProgress() const {
  // Without a campaign object the answer is false, the same as for a campaign without progress.
  const ECampaignProgress* campaign = ECampaignProgress::Get();
  return campaign != nullptr && campaign->HasProgress();
}

void CTrvMainMenuNeighbours::PauseMusicPlayer() {
  if (MusicPlayer* music = MusicPlayer::Get()) music->PauseAll();
}

void CTrvMainMenuNeighbours::ResumeMusicPlayer() {
  if (MusicPlayer* music = MusicPlayer::Get()) music->ResumeAll();
}

bool CTrvMainMenuNeighbours::StartMenuMusic(const char16_t* url) {
  // The old stream goes first, so a second start replaces the music instead of layering it. When
  // the new file then fails, the menu is silent and the stored id is 0.
  StopMenuMusic();
  AManager* audio = AManager::Get();
  if (audio == nullptr || url == nullptr) return false;
  AStream* stream = audio->CreateStream(url, ASC_VOLUME);
  if (stream == nullptr) return false;
  const ASoundRegistry* registry = ASoundRegistry::Get();
  // The volume is set before Play, so that the first audible samples already have the music level.
  // Without a registry the linear volume is 1.0; either way it is converted first, because
  // SetVolume takes the converted scale.
  stream->SetVolume(
      LinearToDSoundVolume(registry != nullptr ? registry->GetCategoryVolume(kASoundCategoryMusic) : 1.0f));
  if (!stream->Play(true)) {
    // The id is not stored yet, so StopMenuMusic could not find this stream later; it has to be
    // destroyed here.
    audio->DestroyStream(stream);
    return false;
  }
  gTrvMenuMusicStream = stream->GetId();
  return true;
}

void CTrvMainMenuNeighbours::StopMenuMusic() {
  AManager* audio = AManager::Get();
  // The stream is looked up by its id at each use and no pointer is kept, so a stream the manager
  // no longer has is skipped instead of being reached through a stale pointer.
  AStream* stream = audio != nullptr && gTrvMenuMusicStream != 0 ? audio->FindStream(gTrvMenuMusicStream) : nullptr;
  if (stream != nullptr) audio->DestroyStream(stream);
  gTrvMenuMusicStream = 0;
}

void CTrvMainMenuNeighbours::SetMenuMusicVolume(float volume) {
  AManager* audio = AManager::Get();
  AStream* stream = audio != nullptr && gTrvMenuMusicStream != 0 ? audio->FindStream(gTrvMenuMusicStream) : nullptr;
  if (stream != nullptr) stream->SetVolume(LinearToDSoundVolume(volume));
}

bool CTrvMainMenuNeighbours::IsMenuMusicPlaying() const {
  const AManager* audio = AManager::Get();
  const AStream* stream = audio != nullptr && gTrvMenuMusicStream != 0 ? audio->FindStream(gTrvMenuMusicStream) : nullptr;
  return stream != nullptr && stream->IsPlaying();
}

bool CTrvMainMenuNeighbours::IsCursorShown() const {
  const UIManager* manager = UIManager::Get();
  const UICursor* cursor = manager != nullptr ? manager->GetCursor() : nullptr;
  return cursor != nullptr && cursor->IsVisible();
}

void CTrvMainMenuNeighbours::ShowCursor(bool shown) {
  UIManager* manager = UIManager::Get();
  UICursor* cursor = manager != nullptr ? manager->GetCursor() : nullptr;
  if (cursor == nullptr) return;
  if (shown)
    cursor->Show();
  else
    cursor->Hide();
}

bool CTrvMainMenuNeighbours::IsSinglePlayerGameRunning() const {
  const Game* game = Game::Get();
  // A session alone is not enough: a Game can exist without a mission, and then no single-player
  // game counts as running.
  return game != nullptr && game->GetMission() != nullptr && !game->IsMultiplayerSession();
}

bool CTrvMainMenuNeighbours::IsGamePaused() const {
  const Game* game = Game::Get();
  return game != nullptr && game->IsPaused();
}

void CTrvMainMenuNeighbours::PauseGame() {
  if (Game* game = Game::Get()) game->Pause(false, true);
}

void CTrvMainMenuNeighbours::ResumeGame() {
  if (Game* game = Game::Get()) game->Resume();
}

bool CTrvMainMenuNeighbours::IsPausePageShown() const {
  const CTrvPausePage* page = TRVInterface::gPausePage;
  // The page's existence proves nothing: it counts as shown when it hangs under a parent and is
  // awake.
  return page != nullptr && page->GetParent() != nullptr && !page->IsSleeping();
}

TrvSaveFacts CTrvMainMenuNeighbours::GetSaveFacts() const {
  TrvSaveFacts facts;
  const Game* game = Game::Get();
  // Without a session the defaults go back unchanged. Since 0 is also a real value of
  // missionResult (still running) and of startKind (endless), a reader has to test mission and
  // freeplay before using those numbers.
  if (game == nullptr) return facts;
  facts.session = true;
  const EMission* mission = game->GetMission();
  facts.mission = mission != nullptr;
  if (mission != nullptr) {
    facts.missionResult = mission->GetResult();
    facts.inputLocked = mission->IsInputLocked();
  }
  facts.multiplayer = game->IsMultiplayerSession();
  if (const UnitCatalogueFreeplay* freeplay = GetUnitCatalogueFreeplay()) {
    facts.freeplay = true;
    facts.startKind = freeplay->GetStartKind();
  }
  return facts;
}

bool CTrvMainMenuNeighbours::CaptureScreen(eng::Image& picture) {
  eng::Window* window = gApp != nullptr ? gApp->GetWindow() : nullptr;
  std::vector<std::uint8_t> rgba;
  int width = 0, height = 0;
  // The order matters: the window is tested before ReadPixels is called on it, and the sizes are
  // tested after ReadPixels had its chance to fill them. The caller's picture is untouched on each
  // false return.
  if (window == nullptr || !window->ReadPixels(rgba, width, height) || width <= 0 || height <= 0) return false;
  // Each factor is widened to size_t before the multiplication, so a large size does not overflow
  // int. A 1920 by 1080 window needs 1920 * 1080 * 4 = 8294400 bytes; a shorter buffer is refused,
  // as the copy would read past its end.
  const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  if (rgba.size() < bytes) return false;
  picture = eng::Image(width, height);
  std::copy(rgba.begin(), rgba.begin() + static_cast<std::ptrdiff_t>(bytes), picture.GetPixels());
  return true;
}

void CTrvMainMenuNeighbours::StartPatchQuery() {
  if (VersionQuery* query = VersionQuery::Get()) query->Start();
}

void CTrvMainMenuNeighbours::UpdatePatchQuery() {
  if (VersionQuery* query = VersionQuery::Get()) query->Update();
}

bool CTrvMainMenuNeighbours::IsPatchQueryBusy() const {
  const VersionQuery* query = VersionQuery::Get();
  // A missing query counts as not busy, and HasPatch then gives false, so a caller that polls
  // until the query is idle finishes at once.
  return query != nullptr && query->IsBusy();
}

bool CTrvMainMenuNeighbours::HasPatch() const {
  const VersionQuery* query = VersionQuery::Get();
  return query != nullptr && query->HasPatch();
}

BLString CTrvMainMenuNeighbours::GetPatchUrl() const {
  const VersionQuery* query = VersionQuery::Get();
  return query != nullptr ? query->GetPatchUrl() : BLString();
}

void CTrvMainMenuNeighbours::DownloadPatch(const BLString& url) {
  if (Game* game = Game::Get()) game->DownloadPatch(url);
}

void CTrvMainMenuNeighbours::StartFreeplay(int32_t startKind, const BLWString& map) {
  Game* game = Game::Get();
  if (game == nullptr) return;
  game->StartGame(startKind, map);
  // A map that could not be read ends at the main menu without a mission.
  if (game->GetMission() != nullptr)
    CallHook(GetAppHooks().ground.loadForSession, Game::GetStartMapUrl(startKind, map).GetText());
}

bool CTrvMainMenuNeighbours::ShowScreen(const char* screen) {
  CTrvBaseWindow* window = FrontEnd::FindScreen(screen);
  if (window == nullptr) return false;
  window->ShowDialog();
  // ShowDialog returns nothing, so success is read from the window afterwards: a screen that
  // exists but did not open also gives false.
  return window->IsOpen();
}

bool CTrvMainMenuNeighbours::IsScreenOpen(const char* screen) const {
  const CTrvBaseWindow* window = FrontEnd::FindScreen(screen);
  return window != nullptr && window->IsOpen();
}

bool CTrvMainMenuNeighbours::StartNewCampaign(const char* screen) {
  // The cast gives null both for a missing screen and for one of another class, so one test covers
  // both.
  auto* menu = dynamic_cast<CTrvCampaignMenu*>(FrontEnd::FindScreen(screen));
  if (menu == nullptr) return false;
  menu->NewCampaign();
  return true;
}

bool CTrvMainMenuNeighbours::HasCaptureDevice() const {
  const AMicrophone* microphone = AMicrophone::Get();
  return microphone != nullptr && microphone->HasDevice();
}

void CTrvMainMenuNeighbours::ShowVoiceCalibration() { TRVInterface::GetVoiceCalibrationWindow().ShowDialog(); }

void CTrvMainMenuNeighbours::PauseSupervisorVideo() {
  CTrvSupervisorWindow* window = TRVInterface::gSupervisor;
  // Pause and resume each ask IsBusy afresh and remember nothing, so a window that stopped being
  // busy under the menu is left alone on resume.
  if (window != nullptr && window->IsBusy()) window->PauseVideo();
}

void CTrvMainMenuNeighbours::ResumeSupervisorVideo() {
  CTrvSupervisorWindow* window = TRVInterface::gSupervisor;
  if (window != nullptr && window->IsBusy()) window->ResumeVideo();
}

void CTrvMainMenuNeighbours::SleepTutorialInstruction() {
  CTrvTutorialInstruction& box = TRVInterface::GetTutorialInstruction();
  if (box.IsActive()) box.Sleep();
}

void CTrvMainMenuNeighbours::WakeTutorialInstruction() {
  CTrvTutorialInstruction& box = TRVInterface::GetTutorialInstruction();
  // The box has to remain active while it sleeps, or this test would leave it asleep.
  if (box.IsActive()) box.WakeUp();
}

bool CTrvMainMenuNeighbours::CanShowVideos() const { return eng::RenderDevice::IsAvailable(); }

void CTrvMainMenuNeighbours::ClearFrameTime() {
  if (gApp != nullptr) gApp->ClearFrameTime();
}

bool CTrvMainMenuNeighbours::IsProgramRunning() const { return BLSystem::IsRunning(); }

void CTrvMainMenuNeighbours::Quit() { BLSystem::Quit(); }
