// The mission host of the game session: what the running mission asks of the game (the session
// that keeps it, the sound registry for its voices, the tick length for its timers, the HUD's
// game-speed window, the map's vehicles at its start). Installed while the session exists; the
// HUD's money display, navigator and derrick page answer through the do-nothing defaults until
// the in-game interface installs them.
#include "game/session/session_mission_host.h"

#include "audio/registry.h"
#include "audio/soundsystem.h"
#include "game/missions/mission.h"
#include "game/missions/mission_host.h"
#include "game/objects/generic_object.h"
#include "game/scene/escene.h"
#include "game/session/game.h"
#include "game/session/session_host.h"

namespace {

class SessionMissionHost final : public MissionHost {
 public:
  void OnMissionCreated(EMission* mission) override {
    if (Game* game = Game::Get()) game->SetMission(mission);
  }
  EMission* GetCurrentMission() const override {
    const Game* game = Game::Get();
    return game != nullptr ? game->GetMission() : nullptr;
  }
  float GetTickLength() const override {
    // The clock's tick length is known once the first tick ran.
    const Game* game = Game::Get();
    const float length = game != nullptr ? game->GetClock().tickLength : 0.0f;
    return length > 0.0f ? length : MissionHost::GetTickLength();
  }
  void RefreshGameSpeedWindow() override { GetSessionHost().RefreshGameSpeedWindow(); }
  int32_t PlayVoice(const BLWString& file) override {
    ESoundSystem* sound = ESoundSystem::Get();
    return sound != nullptr ? sound->PlaySample2D(file.GetText(), false) : 0;
  }
  bool IsVoiceAudible(int32_t handle) const override {
    const ASoundRegistry* registry = ASoundRegistry::Get();
    return registry != nullptr && registry->IsSampleAudible(handle, 0.0f, 0.0f, 0.0f);
  }
  // A single-player campaign game has no "GoHomeButton" on any vehicle.
  void PrepareSquadVehicles() override {
    const Game* game = Game::Get();
    EScene* scene = EScene::Get();
    if (game == nullptr || scene == nullptr || game->IsMultiplayerSession() || game->IsFreeplayStyle()) return;
    const ActorList& list = scene->GetUpdateObjects();
    for (int slot = 0; slot < list.GetCount(); ++slot) {
      Actor* actor = list.Get(slot);
      if (actor == nullptr || actor->GetKind() != AK_VEHICLE) continue;
      auto* vehicle = static_cast<EGenericObject*>(actor);
      if (vehicle->HasCommand("GoHomeButton")) vehicle->RemoveCommand("GoHomeButton");
    }
  }
};

SessionMissionHost gSessionMissionHost;

}  // namespace

void InstallSessionMissionHost(bool install) {
  if (install) {
    SetMissionHost(&gSessionMissionHost);
  } else if (&GetMissionHost() == &gSessionMissionHost) {
    SetMissionHost(nullptr);
  }
}
