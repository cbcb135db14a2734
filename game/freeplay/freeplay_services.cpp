// The freeplay controller's services for events and the map: the counts by event tag, the fire
// verdict, the removal of an event's persons, the screen and area tests, the frequency factor,
// the railway gate pick, the contamination cloud, the gates that open for their triggers, the
// fake earthquake and the map preparations of a game's start.
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "audio/soundsystem.h"
#include "baselib/codepage.h"
#include "baselib/rand15.h"
#include "game/actions/action.h"
#include "game/actions/action_list.h"
#include "game/actions/rescue_actions.h"
#include "game/actors/spawn_point.h"
#include "game/actors/trigger.h"
#include "game/actors/virtual_object.h"
#include "game/freeplay/events/industry_observer.h"
#include "game/freeplay/events/freeplay_event_helpers.h"
#include "game/freeplay/freeplay.h"
#include "game/session/unit_catalogue.h"
#include "game/freeplay/freeplay_observer.h"
#include "game/freeplay/weather_manager.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_manager.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/scene/polygon.h"
#include "game/scene/scene_seams.h"
#include "game/session/game.h"
#include "game/vehicles/vehicle.h"

namespace {

// Name prefixes of the map features the controller runs (compared in lower case).
constexpr const char* kServicesGatePrefix = "gate";
constexpr const char* kServicesNoMultiplayerPrefix = "nomp";
constexpr const char* kServicesTrafficPrefix = "traffic";
// The gate animations.
constexpr const char* kServicesGateOpen = "open";
constexpr const char* kServicesGateClose = "close";
// A projection this far beyond the screen's edges (in screen sizes) still counts as in view.
constexpr float kServicesViewMargin = 0.2f;
// The contamination cloud: its prototype, its height above the wreck, its kind (chemical).
constexpr const char16_t* kServicesGasPrototype = u"mod:Prototypes/Objects/Particles/gas01.zqp";
constexpr float kServicesCloudHeight = 50.0f;
constexpr uint32_t kServicesChemical = 1;
// The fake earthquake: a rumble lasts until the timer reaches -3; the next comes after 240 to
// 480 seconds.
constexpr float kServicesRumbleEnd = -3.0f;
constexpr float kServicesRumbleAmplitude = 5.0f;
constexpr float kServicesRumblePause = 240.0f;
constexpr const char16_t* kServicesRumbleSound = u"mod:Audio/FX/misc/earthquake_fake.wav";
// The animal role type, whose dead are not counted.
constexpr int kServicesAnimalRole = 5;

// Whether the name begins with the lower-case prefix, case ignored.
bool ServicesHasPrefix(const BLString& name, const char* prefix) {
  const char* text = name.GetText();
  for (; *prefix != 0; ++prefix, ++text) {
    if (*text == 0 || BLAnsiToLower(*text) != *prefix) return false;
  }
  return true;
}

// The name in lower case, as wide text.
BLWString ServicesLower(const BLString& name) {
  std::string lower(name.GetText());
  for (char& c : lower) c = BLAnsiToLower(c);
  return BLString(lower.c_str()).ToWide();
}

template <class Test>
int32_t ServicesCount(const ActorRegistry& registry, int32_t tag, Test test) {
  int32_t count = 0;
  for (auto* node = registry.First(); node != nullptr; node = registry.Next(node)) {
    const auto* object = static_cast<const EGenericObject*>(node->mValue);
    if (object->mEventType == tag && test(*object)) ++count;
  }
  return count;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Counts by tag

int32_t EFreeplay::CountPersons(int32_t tag) const {
  const EScene* scene = EScene::Get();
  return scene == nullptr ? 0 : ServicesCount(scene->mPersons, tag, [](const EGenericObject&) { return true; });
}

int32_t EFreeplay::CountInjuredPersons(int32_t tag) const {
  const EScene* scene = EScene::Get();
  return scene == nullptr ? 0 : ServicesCount(scene->mPersons, tag, [](const EGenericObject& o) {
    return o.GetInjuryState() > 0;
  });
}

int32_t EFreeplay::CountDeadPersons(int32_t tag) const {
  const EScene* scene = EScene::Get();
  return scene == nullptr ? 0 : ServicesCount(scene->mPersons, tag, [](const EGenericObject& o) {
    return o.GetInjuryState() == 3 && o.GetRoleType() != kServicesAnimalRole;
  });
}

int32_t EFreeplay::CountContaminatedPersons(int32_t tag) const {
  const EScene* scene = EScene::Get();
  return scene == nullptr ? 0 : ServicesCount(scene->mPersons, tag, [](const EGenericObject& o) {
    return o.GetKind() == AK_PERSON && static_cast<const EPerson&>(o).IsContaminated();
  });
}

int32_t EFreeplay::CountDestroyedVehicles(int32_t tag) const {
  const EScene* scene = EScene::Get();
  return scene == nullptr ? 0 : ServicesCount(scene->mVehicles, tag, [](const EGenericObject& o) {
    return o.GetKind() == AK_VEHICLE && static_cast<const EVehicle&>(o).IsShowingFire();
  });
}

int32_t EFreeplay::CountWrecks(int32_t tag) const {
  const EScene* scene = EScene::Get();
  return scene == nullptr ? 0
                          : ServicesCount(scene->mVehicles, tag, [](const EGenericObject& o) { return o.IsWrecked(); });
}

bool EFreeplay::DeleteEventPersons(int32_t tag) {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return true;
  // The tagged persons first: removing one changes the registry.
  std::vector<int32_t> ids;
  for (auto* node = scene->mPersons.First(); node != nullptr; node = scene->mPersons.Next(node)) {
    const auto* person = static_cast<const EGenericObject*>(node->mValue);
    if (person->mEventType == tag && person->GetKind() == AK_PERSON) ids.push_back(person->GetId());
  }
  bool all = true;
  for (const int32_t id : ids) {
    auto* person = static_cast<EPerson*>(scene->FindGenericObject(id));
    if (person == nullptr) continue;
    EGenericObject* vehicle = person->GetVehicle();
    const bool removable = vehicle != nullptr ? vehicle->IsCivil()
                                              : !person->IsLinked() && !person->IsHidden() && !person->mTreated;
    if (!removable) {
      all = false;
      continue;
    }
    // A civil car whose driver goes no longer waits for it.
    if (vehicle != nullptr && vehicle->HasFlag(1u) && vehicle->mLinkName2.GetLength() > 0) vehicle->ClearFlag(1u);
    // A person busy with an action it may not leave keeps it; the removal waits for a later call.
    const EAction* current = person->GetCurrentAction();
    if (current == nullptr || current->IsInterruptible()) fpevents::RemoveBody(*person);
  }
  return all;
}

// ---------------------------------------------------------------------------------------------
// Fire verdict

int32_t EFreeplay::CountBurningObjects(int32_t eventNumber) const {
  const auto found = mFireStatistics.find(eventNumber);
  return found != mFireStatistics.end() ? found->second.burning : 0;
}

bool EFreeplay::IsFireEventSuccessful(int32_t eventNumber) const {
  const auto found = mFireStatistics.find(eventNumber);
  if (found == mFireStatistics.end()) return true;
  const FreeplayFireStatistic& statistic = found->second;
  if (statistic.burning > 0) return false;
  if (statistic.total == 0) return true;
  return statistic.survived > 0;
}

// ---------------------------------------------------------------------------------------------
// Observers and markers

EGenericObject* EFreeplay::PickRandomRailwayGate() {
  if (mRailwayObserverCount <= 0) return nullptr;
  const int32_t pick = BLRand15() % mRailwayObserverCount;
  EFreeplayObserver* observer = mObservers.FindWatchingByType(EFreeplayObserver::kTypeRailway, pick);
  return observer != nullptr ? observer->PickRandomGate() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Frequency, view and area

float EFreeplay::GetEventFrequencyFactor() const {
  if (mMode == FPM_CAMPAIGN) return mQuestFrequencyFactor;
  const EWeatherManager* weather = EWeatherManager::Get();
  return weather != nullptr ? weather->GetRunningValues().flashFrequency : 1.0f;
}

bool EFreeplay::IsObjectInView(const EGenericObject* object) const {
  if (object == nullptr) return false;
  const eng::Vec4 position =
      object->IsHidden() ? object->mHiddenPosition
                         : eng::Vec4{object->mPosition.x, object->mPosition.y, object->mPosition.z, 1.0f};
  if (GetSceneGameSession().IsMultiplayerSession()) {
    const Game* game = Game::Get();
    return game != nullptr && game->IsNearPlayerView(position);
  }
  const SceneApplication& application = GetSceneApplication();
  float x = 0.0f, y = 0.0f;
  if (!application.ProjectToScreen(eng::Vec3(position.x, position.y, position.z), x, y)) return false;
  float width = 0.0f, height = 0.0f;
  application.GetScreenSize(width, height);
  return x >= -kServicesViewMargin * width && x <= (1.0f + kServicesViewMargin) * width &&
         y >= -kServicesViewMargin * height && y <= (1.0f + kServicesViewMargin) * height;
}

bool EFreeplay::IsInEventArea(const eng::Vec4& position) const {
  if (mMode != FPM_CAMPAIGN || mQuestEventAreas.empty()) return true;
  const EScene* scene = EScene::Get();
  if (scene == nullptr) return false;
  for (auto* node = scene->mVirtualObjects.First(); node != nullptr; node = scene->mVirtualObjects.Next(node)) {
    const auto* zone = static_cast<const VirtualObject*>(node->mValue);
    const BLWString name = zone->GetName().ToWide();
    bool named = false;
    for (const BLWString& area : mQuestEventAreas)
      named = named || BLWideCompareNoCase(name.GetText(), area.GetText()) == 0;
    if (named && zone->mPolygon != nullptr && zone->mPolygon->Contains(position.x, position.y)) return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// Contamination cloud

void EFreeplay::CreateContaminationCloud(EGenericObject* object) {
  EScene* scene = EScene::Get();
  PrototypeManager* prototypes = PrototypeManager::Get();
  if (object == nullptr || scene == nullptr || prototypes == nullptr) return;
  Prototype* prototype = prototypes->GetPrototype(BLWString(kServicesGasPrototype));
  if (prototype == nullptr) return;
  auto* cloud = static_cast<EGenericObject*>(scene->AddObjectFromPrototype(prototype, -1));
  if (cloud == nullptr) return;
  cloud->SetPosition(object->mPosition.x, object->mPosition.y, object->mPosition.z + kServicesCloudHeight);
  cloud->PushAction<EActionContaminationByVehicle>(APM_REPLACE, object, kServicesChemical,
                                                   fpevents::MetersToUnits(mSettings.contaminationRange));
}

// ---------------------------------------------------------------------------------------------
// Gates

void EFreeplay::BuildGateList() {
  mGates.clear();
  const EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  for (auto* node = scene->mGenericObjects.First(); node != nullptr; node = scene->mGenericObjects.Next(node)) {
    const auto* object = static_cast<const EGenericObject*>(node->mValue);
    if (!ServicesHasPrefix(object->GetName(), kServicesGatePrefix)) continue;
    const BLWString name = ServicesLower(object->GetName());
    for (auto* t = scene->mTriggers.First(); t != nullptr; t = scene->mTriggers.Next(t)) {
      if (ServicesLower(t->mValue->GetName()) != name) continue;
      mGates.push_back(FreeplayGate{false, false, name, object->GetId()});
      break;
    }
  }
}

void EFreeplay::UpdateGates() {
  EScene* scene = EScene::Get();
  for (FreeplayGate& gate : mGates) {
    EGenericObject* object = scene != nullptr ? scene->FindGenericObject(gate.gateId) : nullptr;
    if (gate.openRequested && !gate.open) {
      if (object != nullptr) object->SetAnimation(BLString(kServicesGateOpen), false, true, false);
      gate.open = true;
    } else if (!gate.openRequested && gate.open) {
      if (object != nullptr) object->SetAnimation(BLString(kServicesGateClose), false, true, false);
      gate.open = false;
    }
    gate.openRequested = false;
  }
}

// ---------------------------------------------------------------------------------------------
// Fake earthquake

void EFreeplay::EnableFakeEarthquake(float firstRumbleSeconds) {
  mFakeQuakeEnabled = true;
  mFakeQuakeTimer = firstRumbleSeconds;
  mFakeQuakeSoundPlayed = false;
}

float EFreeplay::FakeEarthquakeAmplitude(float timer) {
  const float amplitude = (timer - kServicesRumbleEnd) * kServicesRumbleAmplitude;
  return amplitude > 0.0f ? amplitude : 0.0f;
}

void EFreeplay::UpdateFakeEarthquake() {
  if (!mFakeQuakeEnabled) return;
  SceneGameSession& session = GetSceneGameSession();
  const float seconds = session.GetTickLength();
  mFakeQuakeTimer -= seconds;
  if (mFakeQuakeTimer > 0.0f) return;
  // The rumble: the camera shakes with the falling amplitude; its sound plays once.
  session.ShakeCamera(seconds, FakeEarthquakeAmplitude(mFakeQuakeTimer));
  if (!mFakeQuakeSoundPlayed) {
    mFakeQuakeSoundPlayed = true;
    if (ESoundSystem* sound = ESoundSystem::Get()) sound->PlaySample2D(kServicesRumbleSound, false);
  }
  if (mFakeQuakeTimer > kServicesRumbleEnd) return;
  // The next rumble, from a generator seeded from the clock.
  static std::minstd_rand clockDraw(static_cast<uint32_t>(std::random_device{}()));
  mFakeQuakeTimer = kServicesRumblePause + kServicesRumblePause * std::uniform_real_distribution<float>(0.0f, 1.0f)(clockDraw);
  mFakeQuakeSoundPlayed = false;
}

// ---------------------------------------------------------------------------------------------
// Map preparations

// The freeplay base holds every vehicle kind the catalogue offers in freeplay (none of it in the
// depot yet) unless the game set its own table: a kind outside the table cannot be ordered.
void EFreeplay::StockCatalogueVehicles() {
  const EUnitCatalogue* catalogue = EUnitCatalogue::Get();
  if (catalogue == nullptr) return;
  for (const auto& unit : catalogue->GetVehicles()) {
    const EVehicleVariant* variant = EUnitCatalogue::GetVariantForKey(*unit, 0, true);
    if (variant == nullptr || variant->mHidden || variant->mPrototype.IsEmpty()) continue;
    if (GetVehicleAllowance(variant->mPrototype) < 0) SetVehicleAllowance(variant->mPrototype, 0);
  }
}

// Every industrial site of the map gets its contamination observer. A savegame's observers come
// from its record: made here as well, they would switch the site's trigger and smoke off.
void EFreeplay::CreateIndustryObservers() {
  const EScene* scene = EScene::Get();
  if (scene == nullptr || scene->mLoadingArchive) return;
  fpevents::CreateIndustryObservers(*this);
}

void EFreeplay::DisableNoMultiplayerSpawns() {
  EScene* scene = EScene::Get();
  if (scene == nullptr || !IsMultiplayerMode()) return;
  for (auto* node = scene->mSpawnPoints.First(); node != nullptr; node = scene->mSpawnPoints.Next(node)) {
    auto* point = static_cast<SpawnPoint*>(node->mValue);
    if (ServicesHasPrefix(point->GetName(), kServicesNoMultiplayerPrefix)) point->SetActive(false, false);
  }
}

void EFreeplay::DisableTrafficTriggers() {
  EScene* scene = EScene::Get();
  // A savegame's triggers keep the states their records hold.
  if (scene == nullptr || scene->mLoadingArchive) return;
  for (auto* node = scene->mTriggers.First(); node != nullptr; node = scene->mTriggers.Next(node)) {
    auto* trigger = static_cast<Trigger*>(node->mValue);
    if (ServicesHasPrefix(trigger->GetName(), kServicesTrafficPrefix)) trigger->mActive = false;
  }
}

void EFreeplay::SwitchOnVehicleLights() {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  for (auto* node = scene->mVehicles.First(); node != nullptr; node = scene->mVehicles.Next(node)) {
    auto* vehicle = static_cast<EGenericObject*>(node->mValue);
    if (vehicle->HasLights()) vehicle->SwitchAllLightsOn();
  }
}
