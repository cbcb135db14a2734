/*
 * Serves the supervisor code from the running session: pause, hosting and cut-scene state are read
 * from the current Game, voices go to the sound system and its registry, and windows, ticker and
 * replay go to a HUD window or to SessionHost. The adapter class keeps no state and looks up the
 * singletons anew on every call, so it can stay installed while games and missions come and go.
 * The one variable it depends on is the window pointer set by SetSupervisorWindowHud, which
 * decides where the window calls end up. InstallSessionSupervisorHost puts the single adapter
 * object in place and takes it out again.
 */
#include "game/session/session_supervisor.h"

#include <memory>

#include "audio/registry.h"
#include "audio/soundsystem.h"
#include "baselib/console.h"
#include "game/missions/game_camera.h"
#include "game/missions/mission.h"
#include "game/missions/supervisor.h"
#include "game/session/game.h"
#include "game/session/session_host.h"
#include "game/session/session_network.h"

namespace {

// Borrowed, not owned. The window calls below test it only for null, so it has to be set back to
// null before the window is destroyed.
SupervisorWindowHud* gSupervisorWindowHud = nullptr;

// Gives null when the game, the mission or the controller is absent, so callers have a single case
// to test.
const GameCamera* SessionSupervisorController() {
  const Game* game = Game::Get();
  const EMission* mission = game != nullptr ? game->GetMission() : nullptr;
  return mission != nullptr ? mission->GetCameraController() : nullptr;
}

class SessionSupervisorHost final : public ESupervisorHost {
 public:
  bool HasMissionController() const override { return SessionSupervisorController() != nullptr; }
  bool IsCutsceneRunning() const override {
    const GameCamera* controller = SessionSupervisorController();
    return controller != nullptr && controller->IsActive();
  }
  bool IsGamePaused() const override {
    const Game* game = Game::Get();
    return game != nullptr && game->IsPaused();
  }
  bool IsHostingPeers() const override {
    const Game* game = Game::Get();
    return game != nullptr && game->IsHostingPeers();
  }
  void SendPlayVideo(const BLString& videoFile, const BLString& voiceFile) override {
    Game* game = Game::Get();
    if (game == nullptr) return;
    // The event carries both file names as wide text, hence the conversion from the narrow
    // strings.
    MPEventValues values;
    values.type = MPE_PLAY_SUPERVISOR_VIDEO;
    values.text = BLWString(videoFile.GetText());
    values.secondText = BLWString(voiceFile.GetText());
    // MakeEvent can answer null, in which case nothing is queued; otherwise the game takes
    // ownership of the event.
    if (std::unique_ptr<MPEvent> event = GetSessionNetwork().MakeEvent(values)) game->QueueNetEvent(std::move(event));
  }
  float GetScreenWidth() const override {
    float width = 0.0f;
    float height = 0.0f;
    GetSessionHost().GetScreenSize(width, height);
    return width;
  }
  int32_t PlaySample2D(const BLWString& file) override {
    ESoundSystem* sound = ESoundSystem::Get();
    // A missing sound system is treated like a failed start: handle 0 goes through Report, which
    // logs it and returns 0.
    return Report(file, sound != nullptr ? sound->PlaySample2D(file.GetText(), false) : 0);
  }
  int32_t PlayLocalSample2D(const BLWString& file) override {
    ESoundSystem* sound = ESoundSystem::Get();
    return Report(file, sound != nullptr ? sound->PlayLocalSample2D(file.GetText(), false) : 0);
  }
  void StopSample(int32_t handle) override {
    if (ESoundSystem* sound = ESoundSystem::Get()) sound->StopSample(handle);
  }
  bool IsSampleAudible(int32_t handle) const override {
    const ASoundRegistry* registry = ASoundRegistry::Get();
    return registry != nullptr && registry->IsSampleAudible(handle, 0.0f, 0.0f, 0.0f);
  }
  void SetSampleCategory(int32_t handle, int32_t category) override {
    ASoundRegistry* registry = ASoundRegistry::Get();
    if (registry == nullptr) return;
    registry->SetSampleCategory(handle, category);
    // The volume is updated after the category is stored, so that the update works with the new
    // category.
    registry->UpdateVolume(handle);
  }
  bool HasWindow() const override {
    return gSupervisorWindowHud != nullptr || GetSessionHost().HasSupervisorWindow();
  }
  void PlayWindowVideo(const BLWString& videoFile, int32_t soundHandle) override {
    // An installed HUD window takes precedence over SessionHost. The query, pause and close
    // methods below make the same choice, so a video is paused and closed in the window that
    // played it as long as the pointer stays the same.
    if (gSupervisorWindowHud != nullptr)
      gSupervisorWindowHud->Play(videoFile, soundHandle);
    else
      GetSessionHost().PlaySupervisorWindowVideo(videoFile, soundHandle);
  }
  bool WindowHasVideo() const override {
    return gSupervisorWindowHud != nullptr ? gSupervisorWindowHud->HasVideo() : GetSessionHost().SupervisorWindowHasVideo();
  }
  bool IsWindowBusy() const override {
    return gSupervisorWindowHud != nullptr ? gSupervisorWindowHud->IsBusy() : GetSessionHost().IsSupervisorWindowBusy();
  }
  void PauseWindowVideo(bool pause) override {
    if (gSupervisorWindowHud != nullptr)
      gSupervisorWindowHud->PauseVideo(pause);
    else
      GetSessionHost().PauseSupervisorWindowVideo(pause);
  }
  void CloseWindow() override {
    if (gSupervisorWindowHud != nullptr)
      gSupervisorWindowHud->Close();
    else
      GetSessionHost().CloseSupervisorWindow();
  }
  void AddTickerText(const BLWString& textId, float first, float second, float third) override {
    GetSessionHost().AddSupervisorTickerText(textId, first, second, third);
  }
  void SetLastPresentation(const BLWString& textId, bool supervisorMessage) override {
    GetSessionHost().SetLastSupervisorPresentation(textId, supervisorMessage);
  }
  // A hint heard during a cut-scene plays through the script function, with its text shown.
  bool HasGameHint() const override { return Game::Get() != nullptr; }
  int32_t PlayGameHint(const BLString& name, int32_t oldHandle, float x, float y) override {
    return Game::PlayHint(name.GetText(), oldHandle, x, y);
  }

 private:
  // The log names every supervisor voice that starts, and warns of one that does not.
  static int32_t Report(const BLWString& file, int32_t handle) {
    if (handle != 0) {
      BLConsolePrintf("Supervisor voice %s plays (sound %d)", file.ToNarrow().GetText(), static_cast<int>(handle));
    } else {
      BLConsolePrintf("!Supervisor voice %s did not start", file.ToNarrow().GetText());
    }
    // The handle is passed through unchanged, which lets the play methods log and return in one
    // expression.
    return handle;
  }
};

// Static storage keeps the host alive beyond any one session, and its address is what identifies
// it when it is removed.
SessionSupervisorHost gSessionSupervisorHost;

}  // namespace

void SetSupervisorWindowHud(SupervisorWindowHud* window) { gSupervisorWindowHud = window; }
SupervisorWindowHud* GetSupervisorWindowHud() { return gSupervisorWindowHud; }

// Removal first compares addresses, so a host that other code has installed in the meantime stays
// in place.
void InstallSessionSupervisorHost(bool install) {
  if (install) {
    SetSupervisorHost(&gSessionSupervisorHost);
  } else if (&GetSupervisorHost() == &gSessionSupervisorHost) {
    SetSupervisorHost(nullptr);
  }
}
