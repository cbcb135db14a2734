// The mission host of the game session: what the running mission asks of the game (the session
// that keeps it, the sound registry for its voices, the tick length for its timers, the HUD's
// game-speed window, the map's vehicles at its start). Installed while the session exists; the
// HUD's money display, navigator and derrick page answer through the do-nothing defaults until
// the in-game interface installs them.
#include "game/session/session_mission_host.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "audio/registry.h"
#include "audio/soundsystem.h"
#include "game/actors/path.h"
#include "game/actors/trigger.h"
#include "game/missions/mission.h"
#include "game/missions/mission_host.h"
#include "game/missions/mission_triggers.h"
#include "game/missions/supervisor.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/vehicles/vehicle.h"
#include "game/session/game.h"
#include "game/session/session_front_end.h"
#include "game/session/session_host.h"
#include "game/session/session_mission_services.h"

namespace {

// Has no fields: the game, scene, sound system and supervisor are looked up in the call that needs
// them. One installed object therefore serves across changes of game or scene, and a missing one
// gives a neutral answer such as null, 0 or false.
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
    // A length of 0, from a missing game or a clock that has not ticked, falls back to the
    // default, so mission timers do not advance by nothing. A clock length of 0.05 is returned as
    // it is.
    return length > 0.0f ? length : MissionHost::GetTickLength();
  }
  void RefreshGameSpeedWindow() override { GetSessionHost().RefreshGameSpeedWindow(); }
  void CloseDerrickPage() override { GetSessionFrontEnd().CloseDerrickPage(); }
  void ShowDerrickProgress(int32_t percent) override { GetSessionFrontEnd().ShowDerrickProgress(percent); }
  void ShowKalenProgress(int32_t stage) override { GetSessionFrontEnd().ShowKalenProgress(stage); }
  void ShowPrototypeHelp(const char* prototypeFile) override { GetSessionFrontEnd().ShowPrototypeHelp(prototypeFile); }
  void ShowOstrelProgress(int32_t stage) override { GetSessionFrontEnd().ShowOstrelProgress(stage); }
  // The interface refreshes its prices and budget; it answers nothing.
  int32_t RefreshMoneyDisplay(int32_t money) override {
    GetSessionFrontEnd().RefreshMoney();
    // The front end's refresh returns no value, so the answer comes from the default
    // implementation.
    return MissionHost::RefreshMoneyDisplay(money);
  }
  int32_t PlayVoice(const BLWString& file) override {
    ESoundSystem* sound = ESoundSystem::Get();
    // Without a sound system the handle is 0.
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
    // Multiplayer and freeplay games leave here with their vehicles' commands untouched.
    if (game == nullptr || scene == nullptr || game->IsMultiplayerSession() || game->IsFreeplayStyle()) return;
    const ActorList& list = scene->GetUpdateObjects();
    for (int slot = 0; slot < list.GetCount(); ++slot) {
      Actor* actor = list.Get(slot);
      if (actor == nullptr || actor->GetKind() != AK_VEHICLE) continue;
      // The cast is unchecked and relies on the kind test above; empty slots were skipped there
      // too.
      auto* vehicle = static_cast<EGenericObject*>(actor);
      if (vehicle->HasCommand("GoHomeButton")) vehicle->RemoveCommand("GoHomeButton");
    }
  }
  void ReportTriggers(EMission& mission) override {
    if (EScene* scene = EScene::Get()) ReportSceneTriggers(*scene, mission);
  }
  bool RemovesAtPathEnd(Actor* path) const override {
    const auto* found = dynamic_cast<const EPath*>(path);
    // The delete flag counts only for the forward and backward path types. A path of another type
    // answers false even with the flag set, as does a null or an actor that is no path.
    return found != nullptr && found->mDeleteAtEnd && (found->mType == EPath::kForward || found->mType == EPath::kBackward);
  }
  void GetPassengerPersons(EGenericObject* vehicle, std::vector<EPerson*>& persons) const override {
    // Cleared before the early return, so a caller reusing its vector gets an empty list and not
    // the last vehicle's passengers.
    persons.clear();
    const auto* found = dynamic_cast<const EVehicle*>(vehicle);
    const EScene* scene = EScene::Get();
    if (found == nullptr || scene == nullptr) return;
    for (const int32_t id : found->GetPassengers()) {
      if (id <= 0) continue;
      // Ids that no longer resolve, or resolve to something other than a person, are dropped. With
      // passengers 7, 0 and 12, where 12 is gone from the scene, the list holds just person 7.
      if (auto* person = dynamic_cast<EPerson*>(scene->FindGenericObject(id))) persons.push_back(person);
    }
  }
  // --- Mission services ---
  // The program's supervisor takes hints and messages; without one the session host does.
  void PlaySupervisorHint(const BLWString& textId, const BLWString& voiceFile) override {
    if (ESupervisor* supervisor = ESupervisor::Get()) {
      supervisor->PlayHint(textId, voiceFile);
    } else {
      GetSessionHost().PlaySupervisorHint(textId, voiceFile);
    }
  }
  bool IsSupervisorHintPlaying() const override {
    // Asks the same receiver that PlaySupervisorHint would pick, so the answer concerns the queue
    // the hint went to.
    if (const ESupervisor* supervisor = ESupervisor::Get()) return supervisor->IsHintPlaying();
    return GetSessionHost().IsSupervisorHintPlaying();
  }
  void QueueSupervisorMessage(const BLWString& name) override {
    if (ESupervisor* supervisor = ESupervisor::Get()) {
      supervisor->QueueMessage(name);
    } else {
      GetSessionHost().QueueSupervisorMessage(name);
    }
  }
  void SetSupervisorCutsceneMode() override { GetSessionHost().SetSupervisorCutsceneMode(); }
  void HideHudForCutscene() override { GetSessionFrontEnd().HideHud(); }
  void ShowHudAfterCutscene() override { GetSessionFrontEnd().ShowHud(); }
  void CenterMouseCursor() override { GetSessionFrontEnd().CenterMouseCursor(); }
  void HideMouseCursor() override { GetSessionFrontEnd().ShowMouseCursor(false); }
  void ShowMouseCursor() override { GetSessionFrontEnd().ShowMouseCursor(true); }
  void StartCameraFlight(const char* baseName, float speed, float startSpeed) override {
    if (EScene* scene = EScene::Get()) scene->StartCameraFlight(baseName, speed, startSpeed);
  }
  bool GetScoringRecord(int32_t (&values)[26]) const override {
    const EScene* scene = EScene::Get();
    if (scene == nullptr) return false;
    // The copy below takes its length from the scene's array, so a scene record that grew alone
    // would write past the caller's 26 values. This stops the build instead.
    static_assert(EScene::kScoringValues == 26, "the scoring record has 26 values");
    std::copy(std::begin(scene->mScoring), std::end(scene->mScoring), std::begin(values));
    return true;
  }
  int32_t GetGameTicks() const override {
    const Game* game = Game::Get();
    // Counts game ticks, while GetApplicationSeconds reads the session timer, which also runs
    // during a pause. The two are not interchangeable for timing.
    return game != nullptr ? game->GetTickCount() : 0;
  }
  double GetApplicationSeconds() const override { return GetSessionHost().GetTimerSeconds(); }
  void DispatchVehicle(EGenericObject* vehicle) override { mission_services::DispatchSupplyUnit(vehicle); }
  void DispatchVehicleOfType(int32_t vehicleType) override {
    if (const EScene* scene = EScene::Get())
      mission_services::DispatchSupplyUnit(mission_services::FindWaitingSupplyUnit(*scene, vehicleType));
  }
  EGenericObject* FindVehicleById(int32_t id) const override {
    const EScene* scene = EScene::Get();
    return scene != nullptr ? dynamic_cast<EGenericObject*>(scene->FindVehicle(id)) : nullptr;
  }
  EGenericObject* FindVehicleByName(const char* name) const override {
    const EScene* scene = EScene::Get();
    return scene != nullptr ? dynamic_cast<EGenericObject*>(scene->FindVehicleByName(name)) : nullptr;
  }
  bool IsVehicleTypeWaiting(int32_t vehicleType) const override {
    const EScene* scene = EScene::Get();
    // Uses the same search as DispatchVehicleOfType, so a true answer means that search has a unit
    // to hand over while the scene stays unchanged.
    return scene != nullptr && mission_services::FindWaitingSupplyUnit(*scene, vehicleType) != nullptr;
  }
  void RedeployLoadedTransports(int32_t kind) override {
    if (EScene* scene = EScene::Get()) mission_services::RedeployLoadedTransports(*scene, kind);
  }
  bool IsCivilVehicle(EGenericObject* object) const override {
    // The kind is tested as well because other objects can be civil too; a civil object that is no
    // vehicle gives false.
    return object != nullptr && object->GetKind() == AK_VEHICLE && object->IsCivil();
  }
  int32_t GetObjectId(EGenericObject* object) const override { return object != nullptr ? object->GetId() : -1; }
  void HoldVehicle(EGenericObject* vehicle, float seconds) override { mission_services::HoldVehicle(vehicle, seconds); }
};

SessionMissionHost gSessionMissionHost;

}  // namespace

// Runs in two stages per trigger: collect the ids of the objects found, then look each one up
// again and report the matches to the mission. No pointer to a trigger or object is carried across
// an OnTrigger call, because the hook may remove either. Nothing here records earlier reports, so
// an object that is found and matches again on the next call is reported again.
void ReportSceneTriggers(EScene& scene, EMission& mission) {
  // The triggers by identifier first: a mission's OnTrigger may change the scene.
  std::vector<int32_t> triggers;
  triggers.reserve(static_cast<size_t>(scene.mTriggers.GetCount()));
  for (auto* node = scene.mTriggers.First(); node != nullptr; node = scene.mTriggers.Next(node))
    triggers.push_back(node->mKey);
  std::vector<int32_t> found;
  for (const int32_t triggerId : triggers) {
    auto* trigger = static_cast<Trigger*>(Actor::AsKind(scene.FindTrigger(triggerId), AK_TRIGGER));
    // Looked up at its turn, so a trigger removed or switched off by an earlier trigger's hook is
    // skipped. One added by a hook waits for the next call, as its key is not in the list.
    if (trigger == nullptr || !trigger->mActive) continue;
    const int32_t bits = trigger->mFlags;
    const uint32_t kinds = mission_triggers::KindMask(bits);
    // With no kind of object selected by the flags, the search of the scene is spared.
    if (kinds == 0) continue;
    // Has to come before GetFoundObjects is read, as it fills that result for the kinds asked for.
    trigger->CheckObjects(kinds);
    found.clear();
    for (const Actor* actor : trigger->GetFoundObjects()) found.push_back(actor->GetId());
    // The names are copied: the hook may rename or remove the trigger.
    const BLString triggerName = trigger->GetName();
    const BLString filterName = trigger->mNameFilter.ToNarrow();
    for (const int32_t id : found) {
      EGenericObject* object = scene.FindGenericObject(id);
      // If objects 4 and 9 were found and the hook for 4 removes 9, the lookup of 9 gives null and
      // the loop moves on.
      if (object == nullptr) continue;
      mission_triggers::Candidate candidate;
      candidate.kind = object->GetKind();
      candidate.civil = object->IsCivil();
      candidate.roleType = object->GetRoleType();
      candidate.name = object->GetName().GetText();
      // Uses the flags and names taken before the first hook ran. A hook that switches this
      // trigger off therefore does not stop the reports for its remaining objects in this pass.
      if (mission_triggers::Matches(bits, triggerName.GetText(), filterName.GetText(), candidate))
        mission.OnTrigger(triggerName.GetText(), object);
    }
  }
}

void InstallSessionMissionHost(bool install) {
  if (install) {
    SetMissionHost(&gSessionMissionHost);
  } else if (&GetMissionHost() == &gSessionMissionHost) {
    SetMissionHost(nullptr);
  }
}
