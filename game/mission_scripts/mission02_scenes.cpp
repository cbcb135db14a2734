// The second campaign mission's fire spread and cut-scenes: sparks carrying the fire from house to
// house, the intro's end, the two explosions at the station that bring out the hanging persons,
// the house that explodes and leaves a ruin, victims and a barricade, and the final scene with
// the arriving convoy that ends the mission in success.
#include <cstring>

#include "audio/soundsystem.h"
#include "baselib/codepage.h"
#include "baselib/console.h"
#include "baselib/cvar.h"
#include "game/actors/force_field.h"
#include "game/actors/spawn_point.h"
#include "game/actors/virtual_object.h"
#include "game/mission_scripts/mission02.h"
#include "game/missions/game_camera.h"
#include "game/objects/fire_object.h"
#include "game/objects/generic_object_flags.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_child.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/vehicle.h"

namespace {

bool ScenesSame(const char* a, const char* b) { return a != nullptr && b != nullptr && BLAnsiCompareNoCase(a, b) == 0; }

EFireObject* ScenesFireObject(Actor* actor) {
  return actor != nullptr && actor->GetKind() == AK_FIRE_OBJECT ? static_cast<EFireObject*>(actor) : nullptr;
}

// A fire object the sparks may still set alight: energy left and not yet burning.
bool ScenesIgnitable(const EFireObject& fire) { return fire.mEnergy > 0.0f && !fire.IsBurning(); }

}  // namespace

// =============================================================================================
// Sparks
// =============================================================================================

const EMission02::SparksRow (&EMission02::SparksTable())[kSparksRows] {
  static const SparksRow table[kSparksRows] = {
      {kSparksSource01, "FireObject4", {kSparksEffect01_1, kSparksEffect01_2}, "Timer_Sparks01", kSparksTarget01,
       "FireObject2", 10},
      {kSparksSource03, "FireObject1", {kSparksEffect03, -1}, "Timer_Sparks03", kSparksTarget03, "FireObject5", 11},
      {kSparksSource04, "FireObject1", {kSparksEffect04, -1}, "Timer_Sparks04", kSparksHouse04b, "FireObject5", 12},
      {kSparksSource06, "FireObject1", {kSparksEffect06, -1}, "Timer_Sparks06", kSparksTarget06, "FireObject5", 13},
      {kSparksSource07, "FireObject1", {kSparksEffect07, -1}, "Timer_Sparks07", kSparksTargetObject07b, nullptr, 14},
      {kSparksSourceObject08a, nullptr, {kSparksEffect08, -1}, "Timer_Sparks08", kSparksTargetObject08b, nullptr, 17},
      {kSparksSource09, "FireObject3", {kSparksEffect09, -1}, "Timer_Sparks09", kSparksTarget09, "FireObject2", 15},
      {kSparksSource10, "FireObject1", {kSparksEffect10_1, kSparksEffect10_2}, "Timer_Sparks10", kSparksTarget10,
       "FireObject2", 16},
  };
  return table;
}

bool EMission02::IgniteNamedFire(EGenericObject* object, const char* name) {
  if (object == nullptr) return false;
  // The ignition asks the mission again and may change the list: the found one is copied out.
  EFireObject* found = nullptr;
  for (Actor* actor : object->mFireObjects) {
    EFireObject* fire = ScenesFireObject(actor);
    if (fire != nullptr && ScenesSame(fire->GetName().GetText(), name) && ScenesIgnitable(*fire)) {
      found = fire;
      break;
    }
  }
  if (found == nullptr) return false;
  found->mBurning = true;
  found->Ignite();
  return true;
}

void EMission02::IgniteLastFire(EGenericObject* object) {
  if (object == nullptr) return;
  EFireObject* found = nullptr;
  for (Actor* actor : object->mFireObjects) {
    EFireObject* fire = ScenesFireObject(actor);
    if (fire != nullptr && ScenesIgnitable(*fire)) found = fire;
  }
  if (found != nullptr) found->Ignite();
}

void EMission02::StartSparks(int row) {
  const SparksRow& sparks = SparksTable()[row];
  EGenericObject* first = FindBound(sparks.effects[0]);
  EGenericObject* second = sparks.effects[1] != -1 ? FindBound(sparks.effects[1]) : nullptr;
  if (sparks.effects[1] == -1) {
    if (first != nullptr) first->StartEffects();
  } else if (first != nullptr && second != nullptr) {
    first->StartEffects();
    second->StartEffects();
  }
  mTimers.Add(sparks.timer, 1, mState.sparkTimes[row]);
  mTimers.Restart(sparks.timer);
  mState.eventFlags[sparks.startedFlag] = true;
}

void EMission02::SparksExpired(int row) {
  const SparksRow& sparks = SparksTable()[row];
  for (const int effect : sparks.effects) {
    if (effect == -1) continue;
    EGenericObject* object = FindBound(effect);
    if (object == nullptr) return;
    object->StopEffects();
  }
  EGenericObject* target = FindBound(sparks.target);
  if (sparks.targetFire != nullptr)
    IgniteNamedFire(target, sparks.targetFire);
  else
    IgniteLastFire(target);
}

// =============================================================================================
// Ignitions and timers
// =============================================================================================

void EMission02::CheckSceneIgnition(EGenericObject& object, const Actor* fireObject) {
  State& s = mState;
  const int32_t id = object.GetId();
  const auto is = [&s, id](int member) { return s.bound[member] != -1 && s.bound[member] == id; };
  const char* fireName = fireObject != nullptr ? fireObject->GetName().GetText() : nullptr;
  for (int row = 0; row < kSparksRows; ++row) {
    const SparksRow& sparks = SparksTable()[row];
    if (s.eventFlags[sparks.startedFlag] || !is(sparks.source)) continue;
    if (sparks.sourceFire == nullptr ? !object.IsBurning()
                                     : ScenesSame(fireName, sparks.sourceFire))
      StartSparks(row);
  }
  const int stations[2] = {kStation1, kStation2};
  for (int station = 0; station < 2; ++station) {
    if (!is(stations[station]) || s.eventFlags[kStationSceneStarted1 + station]) continue;
    s.eventFlags[kStationSceneStarted1 + station] = true;
    StartStationCutscene(station);
  }
  if (is(kExplodingBefore) && !s.eventFlags[kHouseExplosionStarted]) {
    s.eventFlags[kHouseExplosionStarted] = true;
    StartExplodingHouseCutscene();
  }
}

bool EMission02::OnSceneTimer(const char* name) {
  for (int row = 0; row < kSparksRows; ++row) {
    if (!ScenesSame(name, SparksTable()[row].timer)) continue;
    SparksExpired(row);
    return true;
  }
  for (int station = 0; station < 2; ++station) {
    if (ScenesSame(name, kTimerStationWaiting[station])) {
      EndStationCutscene(station);
      return true;
    }
    if (ScenesSame(name, kTimerStationPersonVisible[station])) {
      ShowHangingPerson(station);
      return true;
    }
  }
  if (ScenesSame(name, kTimerHouseWaiting)) {
    if (GameCamera* camera = GetCameraController())
      camera->StartLetterbox(0.0f, true, mState.explodingBlackScreenTime);
    mTimers.Add(kTimerHouseFadeOut, 1, mState.explodingBlackScreenTime);
    mTimers.Restart(kTimerHouseFadeOut);
    return true;
  }
  if (ScenesSame(name, kTimerHouseFadeOut)) {
    SwapExplodedHouse();
    return true;
  }
  if (ScenesSame(name, kTimerFinalTimeout)) {
    FinishConvoyCutscene();
    return true;
  }
  if (ScenesSame(name, kTimerMissionFinished)) {
    mState.missionFinished = true;
    return true;
  }
  return false;
}

void EMission02::PlayCameraPoint(const char* point, float seconds) {
  if (GameCamera* camera = GetCameraController()) camera->BeginCutscene(true, false);
  BeginCutscene(0.0f);
  if (EScene* scene = EScene::Get()) scene->PlayCameraPoint(BLString(point), seconds, true, false);
}

void EMission02::PlaySceneSound(const char16_t* sample, const eng::Vec3& position) {
  if (ESoundSystem* sound = ESoundSystem::Get()) sound->PlaySample3DAtVector(sample, position);
}

// =============================================================================================
// Camera moves and cut-scene ends
// =============================================================================================

void EMission02::OnCameraMoveFinished() {
  switch (mState.cutscenePhase) {
    case kSceneIntro:
      EndIntroFlight();
      break;
    case kSceneStation1Moving:
      BlowUpStation(0);
      break;
    case kSceneStation2Moving:
      BlowUpStation(1);
      break;
    case kSceneHouseMoving:
      BlowUpHouse();
      break;
    default:
      break;
  }
}

void EMission02::EndIntroFlight() {
  EndLetterbox(0.0f);
  if (GameCamera* camera = GetCameraController()) camera->EndCutscene(false, 0.0f);
  mState.cutscenePhase = kSceneNone;
}

bool EMission02::OnCutsceneEnd() {
  State& s = mState;
  if (!s.flags[kNewUnitAnnounced]) {
    if (s_language.GetWString() == BLWString(u"de")) {
      PlaySupervisorMessage("HINT_M02_NEW_UNIT_01");
    } else {
      for (const char* hint : {"HINT_M02_NEW_UNIT_01", "HINT_M02_NEW_UNIT_02", "HINT_M02_NEW_UNIT_03",
                               "HINT_M02_NEW_UNIT_04"})
        PlayHint(hint);
    }
    s.flags[kNewUnitAnnounced] = true;
  }
  if (s.hint19Pending) {
    s.hint19Pending = false;
    PlayHint("HINT_M02_19");
  }
  if (s.hint20Pending) {
    s.hint20Pending = false;
    PlayHint("HINT_M02_20");
  }
  return true;
}

// =============================================================================================
// The station explosions
// =============================================================================================

void EMission02::StartStationCutscene(int station) {
  PlayCameraPoint(kStationCameraPoints[station], mState.stationTransitionTime);
  mState.cutscenePhase = station == 0 ? kSceneStation1Moving : kSceneStation2Moving;
}

void EMission02::BlowUpStation(int station) {
  State& s = mState;
  mTimers.Add(kTimerStationWaiting[station], 1, s.stationWaitingTime);
  mTimers.Restart(kTimerStationWaiting[station]);
  if (EGenericObject* explosion = FindBound(station == 0 ? kStationExplosion1 : kStationExplosion2)) {
    explosion->StartEffects();
    PlaySceneSound(kStationExplosionSound, explosion->mPosition);
  }
  mTimers.Add(kTimerStationPersonVisible[station], 1, s.stationPersonVisibleTime);
  mTimers.Restart(kTimerStationPersonVisible[station]);
  s.cutscenePhase = kSceneNone;
}

void EMission02::EndStationCutscene(int station) {
  EndLetterbox(0.0f);
  if (GameCamera* camera = GetCameraController()) camera->EndCutscene(true, mState.stationTransitionTime);
  mState.cutscenePhase = station == 0 ? kSceneStation1Ended : kSceneStation2Ended;
  if (EGenericObject* explosion = FindBound(station == 0 ? kStationExplosion1 : kStationExplosion2))
    explosion->StopEffects();
}

void EMission02::ShowHangingPerson(int station) {
  State& s = mState;
  if (EGenericObject* rescuePoint = FindBound(station == 0 ? kRescuePoint1 : kRescuePoint2)) {
    rescuePoint->Show();
    rescuePoint->HideModel();
  }
  EGenericObject* building = FindBound(station == 0 ? kStation1 : kStation2);
  const Prototype* prototype = building != nullptr ? building->GetPrototype() : nullptr;
  if (prototype != nullptr && !prototype->mChildren.empty()) {
    const PrototypeChild* soot = nullptr;
    for (const PrototypeChild* child : prototype->mChildren)
      if (soot == nullptr && child != nullptr && NameIs(*child, kStationSootChild)) soot = child;
    if (soot != nullptr)
      building->SetChildStateFrom(soot, true);
    else
      // Both names are the line's arguments: a name never becomes its format.
      BLConsolePrintf("?HouseChild not found %s at house %s", kStationSootChild, building->GetName().GetText());
  }
  EPerson* person = ToPerson(FindBound(station == 0 ? kHanging1 : kHanging2));
  if (person == nullptr) return;
  person->Show();
  ++person->mLockCount;
  person->mJumpState = 1;
  person->ClearFlag(OF_BLOCKED);
  s.hint20Pending = true;
  mTimers.Add(kTimerHangingRescue[station], 1, s.hangingRescueTime);
  mTimers.Restart(kTimerHangingRescue[station]);
  mTimers.Add(kTimerHangingFallDown[station], 1, s.hangingFallDownTime);
  mTimers.Restart(kTimerHangingFallDown[station]);
}

// =============================================================================================
// The exploding house
// =============================================================================================

void EMission02::StartExplodingHouseCutscene() {
  PlayCameraPoint(kHouseCameraPoint, mState.explodingTransitionTime);
  mState.cutscenePhase = kSceneHouseMoving;
}

void EMission02::BlowUpHouse() {
  State& s = mState;
  mTimers.Add(kTimerHouseWaiting, 1, s.explodingWaitingTime);
  mTimers.Restart(kTimerHouseWaiting);
  const int explosions[5] = {kHouseExplosion1, kHouseExplosion2, kHouseExplosion3, kHouseExplosion4,
                             kHouseExplosion5};
  EGenericObject* found[5] = {};
  bool all = true;
  for (int i = 0; i < 5; ++i) all = (found[i] = FindBound(explosions[i])) != nullptr && all;
  if (all) {
    for (EGenericObject* explosion : found) explosion->StartEffects();
    PlaySceneSound(kHouseExplosionSound, found[0]->mPosition);
  }
  EGenericObject* house = FindBound(kExplodingBefore);
  EScene* scene = EScene::Get();
  if (house != nullptr && scene != nullptr) {
    ForceField blast;
    blast.mDisplay = false;
    blast.mForce = kHouseBlastForce;
    blast.mForceFactor = 1.0f;
    blast.mForceType = kHouseBlastForceType;
    blast.mRadius = kHouseBlastRadius;
    blast.mType = kHouseBlastType;
    const float halfWidth = (house->GetBoxMax().x - house->GetBoxMin().x) * 0.5f;
    blast.mPosition = {house->mPosition.x + halfWidth, house->mPosition.y, house->GetBoxMin().z, 1.0f};
    SceneGrid& grid = scene->mGrid;
    grid.FindObjects(blast.mPosition.x, blast.mPosition.y, blast.mPosition.z, blast.mRadius, AK_PERSON | AK_VEHICLE);
    // The pushes may query the grid themselves: the results are copied out first, and each is
    // looked up again by identifier.
    std::vector<int32_t> ids;
    for (Actor* actor : grid.GetResults())
      if (actor != nullptr) ids.push_back(actor->GetId());
    for (const int32_t id : ids) {
      EGenericObject* object = scene->FindGenericObject(id);
      if (object == nullptr) continue;
      if (!object->mPhysicsDriven && object->GetKind() == AK_PERSON) {
        object->ClearActions();
        object->EnablePhysics();
      }
      // A person whose prototype gives it no bodies cannot fall as a ragdoll, but the blast hurts
      // it all the same (a person's push injures by the force at its place, thrown or not).
      if (object->mPhysicsDriven || object->GetKind() == AK_PERSON) {
        object->ApplyForceFieldPush(&blast);
      } else if (EVehicle* vehicle = ToVehicle(object)) {
        eng::Vec4 force{0.0f, 0.0f, 0.0f, 1.0f};
        blast.GetForceAt({vehicle->mPosition.x, vehicle->mPosition.y, vehicle->mPosition.z, 1.0f}, force);
        vehicle->Damage(eng::Vec3{force.x, force.y, force.z}.Length());
      }
    }
  }
  s.cutscenePhase = kSceneNone;
}

void EMission02::SwapExplodedHouse() {
  State& s = mState;
  if (EGenericObject* before = FindBound(kExplodingBefore)) before->Hide();
  if (EGenericObject* after = FindBound(kExplodingAfter)) {
    after->Show();
    IgniteLastFire(after);
  }
  IgniteLastFire(FindBound(kBurningHouse));
  if (EGenericObject* glass = FindBound(kGlassBefore)) glass->Hide();
  if (EGenericObject* glass = FindBound(kGlassAfter)) glass->Show();
  EScene* scene = EScene::Get();
  for (const int32_t id : s.sceneOne)
    if (EGenericObject* object = scene != nullptr ? scene->FindGenericObject(id) : nullptr) object->Hide();
  for (const int32_t id : s.sceneTwo)
    if (EGenericObject* object = scene != nullptr ? scene->FindGenericObject(id) : nullptr) object->Show();
  for (const int32_t id : s.victims) {
    EGenericObject* victim = scene != nullptr && id != -1 ? scene->FindGenericObject(id) : nullptr;
    if (victim == nullptr) continue;
    victim->Show();
    ++s.injuredAtStart;
  }
  Actor* area = scene != nullptr && s.bound[kBarricade] != -1 ? scene->FindVirtualObject(s.bound[kBarricade]) : nullptr;
  if (auto* barricade = dynamic_cast<VirtualObject*>(area)) {
    barricade->AddTerrainClass(BLString(kBarricadeClass));
    GetSceneRouteFinder().UpdateTerrainClass(barricade);
  }
  EndExplodingHouseCutscene();
}

void EMission02::EndExplodingHouseCutscene() {
  EndLetterbox(0.0f);
  if (GameCamera* camera = GetCameraController()) camera->EndCutscene(false, 0.0f);
  mState.cutscenePhase = kSceneHouseEnded;
  mState.hint19Pending = true;
}

// =============================================================================================
// The finale
// =============================================================================================

void EMission02::StartFinalCutscene() {
  State& s = mState;
  s.finalCutsceneStarted = true;
  PlayCameraPoint(kFinalCameraPoint, s.finalTransitionTime);
  EScene* scene = EScene::Get();
  auto* spawn = scene != nullptr && s.bound[kConvoySpawn] != -1
                    ? dynamic_cast<SpawnPoint*>(scene->FindSpawnPoint(s.bound[kConvoySpawn]))
                    : nullptr;
  if (spawn == nullptr) {
    // No convoy can come: the scene ends at once instead of holding the player in it.
    FinishConvoyCutscene();
    return;
  }
  spawn->SetActive(true, true);
  mTimers.Add(kTimerFinalTimeout, 1, kFinalTimeoutSeconds);
  mTimers.Restart(kTimerFinalTimeout);
}

void EMission02::OnVehicleSpawned(EGenericObject* vehicle, const char16_t* pathName) {
  (void)vehicle;
  if (pathName == nullptr || !ScenesSame(BLWString(pathName).ToNarrow().GetText(), kConvoyPath)) return;
  State& s = mState;
  ++s.convoyArrived;
  if (s.convoyArrived == s.convoyHintCount) PlayHint("HINT_M02_23");
  if (s.convoyArrived == s.convoyEndCount) FinishConvoyCutscene();
}

void EMission02::FinishConvoyCutscene() {
  State& s = mState;
  // Once only: the convoy may complete after the time-out ended the scene.
  if (s.missionFinished || mTimers.IsRunning(kTimerMissionFinished)) return;
  mTimers.Remove(kTimerFinalTimeout);
  if (GameCamera* camera = GetCameraController()) {
    camera->StartLetterbox(0.0f, true, kFinalBlackScreenSeconds);
    camera->EndCutscene(false, 0.0f);
  }
  s.cutscenePhase = kSceneFinalEnded;
  mTimers.Add(kTimerMissionFinished, 1, s.missionFinishedTime);
  mTimers.Restart(kTimerMissionFinished);
}
