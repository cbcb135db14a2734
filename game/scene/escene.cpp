#include "game/scene/escene.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "audio/ambient.h"
#include "baselib/archive.h"
#include "baselib/console.h"
#include "game/actors/crosshair.h"
#include "game/actors/firehose.h"
#include "game/actors/liquid.h"
#include "game/actors/waiting_point.h"
#include "game/objects/actor.h"
#include "game/objects/fire_object.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_child.h"
#include "game/objects/prototype_manager.h"
#include "game/objects/traffic_light.h"
#include "game/persons/person.h"
#include "game/scene/actor_classes.h"
#include "game/scene/camera_registry.h"
#include "game/scene/mesh_batcher.h"
#include "game/scene/record_versions.h"
#include "game/scene/scene_lighting.h"
#include "game/scene/scene_seams.h"
#include "game/scene/terrain_class.h"
#include "game/scene/terrain_streamer.h"
#include "game/scene/voice_grid.h"
#include "game/scene/weather.h"
#include "game/vehicles/vehicle.h"
#include "game/vehicles/vehicle_function.h"
#include "net/net_string_table.h"
#include "net/netarchive.h"

namespace {

EScene* gScene = nullptr;

// The actor as a game object: one of the five kinds, made as an EGenericObject.
// A vehicle with a squad function.
bool IsSquadVehicle(Actor* actor) {
  const EGenericObject* vehicle = actor->GetKind() == AK_VEHICLE ? AsGameObject(actor) : nullptr;
  return vehicle != nullptr && !vehicle->IsCivil();
}

// Session kinds 1 and 4 replicate nothing.
bool IsReplicatingSession(const SceneGameSession& session) {
  const int kind = session.GetSessionKind();
  return session.IsMultiplayerSession() && kind != 1 && kind != 4;
}

// The hoses laid from or to a game object leaving the scene go with it; any other live hose that
// still names it lets go of it. The hoses' ends are compared, not the objects' links to their
// hose: a savegame read leaves those links empty.
void RemoveHosesAt(EScene& scene, EGenericObject& object) {
  std::vector<int32_t> ids;
  bool connector = false;
  for (auto* node = scene.mHoses.First(); node != nullptr; node = scene.mHoses.Next(node)) {
    const EFirehose* hose = node->mValue;
    connector = connector || hose->GetConnector() == &object;
    if (hose->GetCarrier() == &object || hose->GetConnector() == &object) ids.push_back(node->mKey);
  }
  if (connector) object.mHoseCoupled = 0;
  // The ends let go first: taking the hose up then touches only the end that stays.
  EFirehose::ForgetObject(&object);
  for (const int32_t id : ids) scene.RemoveHose(id);
}

// The vehicle modules list the objects shown, hidden and lit with their vehicle (a low loader's
// wheel loader, a tanker's connectors); a game object leaving the scene leaves those lists at
// once, as the vehicle asks them before the module's next tick.
// The vehicle's module, when it has one that lists attached objects.
EVehicleFunction* AttachingModule(Actor* actor) {
  const EVehicle* vehicle = ToVehicle(actor);
  EVehicleFunction* module = vehicle != nullptr ? vehicle->GetFunction() : nullptr;
  return module != nullptr && !module->mAttachedObjects.empty() ? module : nullptr;
}

void DetachFrom(Actor* vehicle, const EGenericObject& object) {
  if (EVehicleFunction* module = AttachingModule(vehicle))
    module->mAttachedObjects.remove_if([&object](const EGenericObject* attached) { return attached == &object; });
}

void DetachFromVehicles(const ActorRegistry& vehicles, const EGenericObject& object) {
  for (auto* node = vehicles.First(); node != nullptr; node = vehicles.Next(node)) DetachFrom(node->mValue, object);
}

// While a scene is cleared, the vehicles whose modules list attached objects as the clear began
// are known (each leaves the list as it is removed): an object leaving looks at those alone, not
// at every vehicle of the scene for every object.
struct ClearingAttachers {
  const EScene* scene = nullptr;
  std::vector<Actor*> vehicles;
};
ClearingAttachers* gClearingAttachers = nullptr;

ClearingAttachers* ClearingAttachersOf(const EScene* scene) {
  return gClearingAttachers != nullptr && gClearingAttachers->scene == scene ? gClearingAttachers : nullptr;
}

// A fire object leaving the scene: the game objects holding it (its owner, the unit it burns on)
// let go of it, in their lists of fire objects and as a vehicle's or person's own. A holder is
// looked for among the scene's game objects first, so that a pointer the fire object still
// keeps to one that left is never followed.
void ForgetFireObject(const ActorRegistry& objects, EFireObject& fire) {
  for (EGenericObject* holder : {fire.mOwner, fire.mUnit}) {
    if (holder == nullptr) continue;
    bool live = false;
    for (auto* node = objects.First(); node != nullptr && !live; node = objects.Next(node))
      live = node->mValue == static_cast<const Actor*>(holder);
    if (!live) continue;
    std::erase(holder->mFireObjects, static_cast<Actor*>(&fire));
    if (auto* vehicle = dynamic_cast<EVehicle*>(holder); vehicle != nullptr && vehicle->mFireObject == &fire)
      vehicle->mFireObject = nullptr;
    if (auto* person = dynamic_cast<EPerson*>(holder); person != nullptr && person->mFireObject == &fire)
      person->mFireObject = nullptr;
  }
}

// A game object leaving the scene: the fire objects it lists as its own (a house's fire
// children) leave with it, and any other fire object that names it as owner or as the unit it
// burns on lets go of it, so that no fire turn after this one reaches the deleted object. The
// editor keeps removed actors for its undo; fire objects of an object are made anew, so they
// are deleted here.
void RemoveFireObjectsOf(EScene& scene, EGenericObject& object, bool editor) {
  const std::vector<Actor*> own = std::move(object.mFireObjects);
  object.mFireObjects.clear();
  for (Actor* actor : own) {
    if (actor == nullptr || scene.FindFireObject(actor->GetId()) != actor) continue;
    if (auto* fire = dynamic_cast<EFireObject*>(actor)) {
      if (fire->mOwner == &object) fire->mOwner = nullptr;
      if (fire->mUnit == &object) fire->mUnit = nullptr;
    }
    scene.RemoveActor(actor);
    if (editor) delete actor;
  }
  for (auto* node = scene.mFireObjects.First(); node != nullptr; node = scene.mFireObjects.Next(node)) {
    auto* fire = dynamic_cast<EFireObject*>(node->mValue);
    if (fire == nullptr) continue;
    if (fire->mOwner == &object) fire->mOwner = nullptr;
    if (fire->mUnit == &object) fire->mUnit = nullptr;
  }
}

// Walks a registry in identifier order with removals only marking nodes meanwhile.
template <class Visit>
void ForEachActor(ActorRegistry& registry, Visit visit) {
  registry.SetIterating(true);
  for (auto* node = registry.First(); node != nullptr; node = registry.Next(node)) {
    if (!visit(node->mValue)) break;
  }
  registry.SetIterating(false);
}

}  // namespace

EScene* EScene::Get() { return gScene; }

EScene::EScene(bool terrainWorker) {
  BLConsoleLogPrintf("Scene: create");
  // 1. Registries, grid, lists and the other members are constructed empty.
  // 2. The identifier counter, the lighting and the terrain texture streamer.
  mLastActorId = 0;
  mSun = std::make_unique<ESceneLighting>();
  mTerrainStreamer = std::make_unique<TerrainTextureStreamer>(terrainWorker);
  BLConsoleLogPrintf("Scene: lighting and terrain texture streamer");
  // 4. The camera start and the scene camera placed there.
  mCameraStartPos = eng::Vec4{0.0f, 0.0f, 1800.0f, 1.0f};
  mCameraStartAngles = eng::Vec4{90.0f, 50.0f, 0.0f, 1.0f};
  mCamera = CameraRegistry::CreateCamera("SceneCamera");
  mCamera->SetPosition(eng::Vec3{mCameraStartPos.x, mCameraStartPos.y, mCameraStartPos.z});
  mCamera->SetOrientation(eng::Vec3{mCameraStartAngles.x, mCameraStartAngles.y, mCameraStartAngles.z});
  BLConsoleLogPrintf("Scene: camera \"%s\"", mCamera->GetName().GetText());
  // 5. The animation settings.
  mAnimationInfos.Load();
  // 6. The mesh batcher (ground marks and highlight icons, one mesh per texture), the fire
  // materials and the mission overview.
  mMeshBatcher = std::make_unique<MeshBatcher>();
  mMaterials.LoadMaterials();
  // The ambient sound areas: 32 sound slots and the three fire loops.
  CreateAmbientSounds();
  BLConsoleLogPrintf("Scene: ambient sounds");
  mMissionInfos.Load();
  // 8. Lists, loading flags, messages, flow and vehicle numbers.
  mUpdateObjects.Clear();
  mSyncQueue.Clear();
  mActiveFireObjects.Clear();
  mLoadingArchive = mLoadingMap = mMakingShadow = false;
  // Network strings start from an empty table with every scene (the game session's set-up,
  // hosting and joining will clear it themselves).
  GetNetStringTable().Clear();
  mDefaultMessageList = "Default";
  InitAnnotations();
  mVoiceGrid = std::make_unique<EVoiceGrid>(GetSceneEditor().Exists());
  mFlowDirection = eng::Vec4{1.0f, 0.0f, 0.0f, 1.0f};
  mFlowFactorAgainst = mFlowFactorAlong = 1.0f;
  mNextVehicleNumber = 1;
  mFreeVehicleNumbers = std::make_unique<BLList<int32_t>[]>(kVehicleNumberLists);
  BLConsoleLogPrintf("Scene: actor lists and vehicle numbers");
  // 9. The height map.
  mTerrainWidth = mTerrainHeight = kDefaultTerrainSize;
  const size_t heights = static_cast<size_t>(mTerrainWidth) * static_cast<size_t>(mTerrainHeight);
  mHeights = std::make_unique<uint16_t[]>(heights);
  std::fill(mHeights.get(), mHeights.get() + heights, kDefaultHeight);
  BLConsoleLogPrintf("Scene: height map %d x %d", mTerrainWidth, mTerrainHeight);
  // 10. The weather (its pass joins the renderer when the application makes the scene).
  mRain = std::make_unique<EWeatherRain>();
  mHail = std::make_unique<EWeatherHail>();
  mMeteor = std::make_unique<EWeatherMeteor>();
  mSnow = std::make_unique<EWeatherSnow>();
  mFog = std::make_unique<EWeatherFog>();
  mStorm = std::make_unique<EWeatherSandStorm>();
  mFlash = std::make_unique<EWeatherLightning>();
  mWind = std::make_unique<EWeatherWind>();
  BLConsoleLogPrintf("Scene: weather");

  if (gScene == nullptr) {
    gScene = this;
    Actor::SetSceneGrid(&mGrid);
    InstallAmbientSounds(true);
    InstallConsoleCommands(true);
  }
  BLConsoleLogPrintf("Scene: created");
}

EScene::~EScene() {
  BLConsoleLogPrintf("Scene: destroy");
  mWind.reset();
  mFlash.reset();
  mStorm.reset();
  mFog.reset();
  mSnow.reset();
  mMeteor.reset();
  mHail.reset();
  mRain.reset();
  mTerrainStreamer.reset();
  mSun.reset();
  BLConsoleLogPrintf("Scene: terrain texture streamer and lighting deleted");
  if (gScene == this) InstallAmbientSounds(false);
  mAmbientSound.reset();  // stops and releases its sounds
  mAmbientView.reset();
  mHeights.reset();
  BLConsoleLogPrintf("Scene: height map freed");
  Clear();
  BLConsoleLogPrintf("Scene: cleared");
  mMeshBatcher.reset();
  mFreeVehicleNumbers.reset();
  BLConsoleLogPrintf("Scene: vehicle number lists freed");
  if (gScene == this) {
    InstallConsoleCommands(false);
    gScene = nullptr;
    Actor::SetSceneGrid(nullptr);
  }
  BLConsoleLogPrintf("Scene: destroyed");
}

// ---------------------------------------------------------------------------------------------
// Identifiers and registries

void EScene::AssignId(Actor* actor, bool highRange) {
  if (actor->mID == -1) {
    // A fresh identifier never names an actor already in the scene: the counter may have been
    // set back (prototype objects with a given identifier), so identifiers in use are skipped.
    int32_t id = 0;
    do {
      ++mLastActorId;
      id = mLastActorId;
      if (highRange && id < kHighIdRange) id += kHighIdRange;
    } while (mActors.Find(id) != nullptr);
    actor->mID = id;
    return;
  }
  if (highRange && actor->mID < kHighIdRange) actor->mID += kHighIdRange;
}

ActorRegistry* EScene::KindRegistry(uint32_t kind) {
  switch (kind) {
    case AK_OBJECT: return &mObjects;
    case AK_HOUSE: return &mHouses;
    case AK_PERSON: return &mPersons;
    case AK_OPEN_HOUSE: return &mOpenHouses;
    case AK_LIQUID: return &mLiquids;
    case AK_VIRTUAL_OBJECT: return &mVirtualObjects;
    case AK_FIRE_OBJECT: return &mFireObjects;
    case AK_PATH: return &mPaths;
    case AK_FORCE_FIELD: return &mForceFields;
    case AK_FORCE_VOLUME: return &mForceVolumes;
    case AK_TRIGGER: return &mTriggers;
    case AK_STREET: return &mStreets;
    case AK_SPAWN_POINT: return &mSpawnPoints;
    case AK_DETAIL_POLYGON: return &mDetailPolygons;
    case AK_WAITING_POINT: return &mWaitingPoints;
    case AK_AMBIENT_POLYGON: return &mAmbientPolygons;
    case AK_BRIDGE_INSTALL_POINT: return &mBridgeInstallPoints;
    case AK_STOPPING_POINT: return &mStoppingPoints;
    case AK_DECAL: return &mDecals;
    case AK_START_ENTRY_POINT: return &mStartEntryPoints;
    default: return nullptr;
  }
}

void EScene::EnterKindRegistries(Actor* actor, bool squadVehicles, bool onlyWhereAbsent) {
  const int32_t id = actor->mID;
  auto enter = [&](ActorRegistry& registry) {
    if (!onlyWhereAbsent || registry.Find(id) == nullptr) registry.Insert(id, actor);
  };
  const uint32_t kind = actor->GetKind();
  if (kind == AK_VEHICLE) {
    if (squadVehicles && IsSquadVehicle(actor)) enter(mSquadVehicles);
    enter(mVehicles);
  } else if (ActorRegistry* registry = KindRegistry(kind)) {
    enter(*registry);
  }
  if (EGenericObject* object = AsGameObject(actor)) {
    enter(mGenericObjects);
    ++mGenericObjectsSerial;
    object->UpdateStaticFlag();
    if (!object->IsStatic()) mUpdateObjects.Add(object);
  }
}

Actor* EScene::AddActor(Actor* actor, bool highRange) {
  if (actor == nullptr) return nullptr;
  AssignId(actor, highRange);
  if (Actor* registered = FindIn(mActors, actor->mID)) {
    // The same actor added twice stays as it is.
    if (registered != actor) delete actor;
    return registered;
  }
  mActors.Insert(actor->mID, actor);
  mActorIndex.Set(actor->mID, actor);
  EnterKindRegistries(actor, true, false);

  SceneGameSession& session = GetSceneGameSession();
  EGenericObject* object = AsGameObject(actor);
  if (session.IsHostingPeers()) {
    if (object != nullptr) {
      const Prototype* prototype = object->GetPrototype();
      GetSceneNetEvents().QueueObjectAdded(actor->mID, prototype != nullptr ? prototype->GetFileName() : BLString());
    } else {
      GetSceneNetEvents().QueueActorAdded(actor->GetKind(), actor->mID, highRange);
    }
  }

  actor->Initialize();

  if (IsReplicatingSession(session)) {
    CreateNetShadow(actor);
    actor->InitSyncState();
    if (session.IsHostSession() && !actor->IsUnqueued()) mSyncQueue.Add(actor);
  }

  SceneRouteFinder& routeFinder = GetSceneRouteFinder();
  if (object != nullptr) {
    routeFinder.AddObject(object);
  } else if (actor->GetKind() == AK_VIRTUAL_OBJECT) {
    routeFinder.AddVirtualObject(actor);
  } else if (actor->GetKind() == AK_STREET) {
    routeFinder.AddStreet(actor, true);
  }

  SceneEditor& editor = GetSceneEditor();
  if (editor.Exists()) editor.OnActorAdded(actor);
  return actor;
}

Actor* EScene::AddActorToRegistries(Actor* actor, bool highRange) {
  if (actor == nullptr) return nullptr;
  AssignId(actor, highRange);
  // A second actor under a taken identifier would sit half in the registries: refuse it whole.
  if (mActors.Find(actor->mID) != nullptr) return nullptr;
  mActors.Insert(actor->mID, actor);
  mActorIndex.Set(actor->mID, actor);
  EnterKindRegistries(actor, false, true);
  return actor;
}

bool EScene::FinishRestoredActor(Actor* actor) {
  if (actor == nullptr) return true;
  actor->Initialize();
  if (GetSceneGameSession().IsMultiplayerSession()) CreateNetShadow(actor);
  EGenericObject* object = AsGameObject(actor);
  if (IsSquadVehicle(actor) && mSquadVehicles.Find(actor->mID) == nullptr)
    mSquadVehicles.Insert(actor->mID, actor);
  SceneRouteFinder& routeFinder = GetSceneRouteFinder();
  if (object != nullptr) {
    if (object->mInRouteFinder) routeFinder.AddObject(object);
  } else if (actor->GetKind() == AK_VIRTUAL_OBJECT) {
    routeFinder.AddVirtualObject(actor);
  } else if (actor->GetKind() == AK_STREET) {
    routeFinder.AddStreet(actor, true);
  }
  return true;
}

void EScene::RemoveActor(Actor* actor) {
  if (actor == nullptr) return;
  const int32_t id = actor->mID;
  EGenericObject* object = AsGameObject(actor);
  if (object != nullptr) {
    DeselectForAllPlayers(object);
    for (BLList<int32_t>& group : mSelectionGroups) {
      while (auto* node = group.Find(id)) group.RemoveNode(node);
    }
  }

  SceneGameSession& session = GetSceneGameSession();
  if (session.Exists()) {
    session.AdvanceFireCursor(actor);
    if (object != nullptr) session.OnObjectRemoved(object);
    if (session.IsHostingPeers()) GetSceneNetEvents().QueueActorRemoved(id);
  }
  // The shadow copy and the queue place go with the actor whether a session still runs or not:
  // the scene owns the copy, and the queue must not keep a pointer to a deleted actor.
  DropNetShadow(actor);
  if (!actor->IsUnqueued()) mSyncQueue.Remove(actor);

  mActors.Remove(id);
  mActorIndex.Erase(id);

  SceneRouteFinder& routeFinder = GetSceneRouteFinder();
  const uint32_t kind = actor->GetKind();
  if (kind == AK_VEHICLE) {
    mSquadVehicles.Remove(id);
    mVehicles.Remove(id);
    if (ClearingAttachers* clearing = ClearingAttachersOf(this)) std::erase(clearing->vehicles, actor);
  } else if (ActorRegistry* registry = KindRegistry(kind)) {
    registry->Remove(id);
  }
  // Waiting points list persons by pointer: a person leaving the scene leaves every list.
  if (kind == AK_PERSON) {
    for (auto* node = mWaitingPoints.First(); node != nullptr; node = mWaitingPoints.Next(node))
      if (auto* point = dynamic_cast<WaitingPoint*>(node->mValue)) point->ForgetPerson(actor);
  }
  if (object != nullptr) {
    object->LeaveOpenHouses();
    mGenericObjects.Remove(id);
    ++mGenericObjectsSerial;
    RemoveHosesAt(*this, *object);
    if (ClearingAttachers* clearing = ClearingAttachersOf(this)) {
      for (Actor* vehicle : clearing->vehicles) DetachFrom(vehicle, *object);
    } else {
      DetachFromVehicles(mVehicles, *object);
    }
    if (!mClearing) RemoveFireObjectsOf(*this, *object, GetSceneEditor().Exists());
    // Off the update list whatever the static flag says by now.
    mUpdateObjects.Remove(object);
    // A hidden object left the route finder's environment when it was hidden; a search it
    // started since is cancelled all the same, so that no search outlives its object.
    if (!object->IsHidden()) {
      routeFinder.RemoveObject(object);
    } else {
      routeFinder.CancelSearch(object);
    }
  } else if (kind == AK_VIRTUAL_OBJECT) {
    if (!actor->IsHidden()) routeFinder.RemoveVirtualObject(actor);
  } else if (kind == AK_STREET) {
    routeFinder.RemoveStreet(actor, true);
  } else if (kind == AK_FIRE_OBJECT) {
    mActiveFireObjects.Remove(actor);
    // Unless the whole scene goes (the holders may be gone already). Asked by type, not by kind:
    // a stand-in of another class may carry the fire-object kind.
    if (auto* fire = dynamic_cast<EFireObject*>(actor); fire != nullptr && !mClearing)
      ForgetFireObject(mGenericObjects, *fire);
  }

  mGrid.RemoveObject(actor, true);

  SceneEditor& editor = GetSceneEditor();
  if (editor.Exists()) {
    editor.OnActorRemoved(actor);
    return;
  }
  delete actor;
}

void EScene::RemoveLiquid(Actor* actor) {
  if (actor != nullptr) actor->Hide();
  RemoveActor(actor);
}

void EScene::RemoveDetailPolygon(Actor* actor) { RemoveActor(actor); }

void EScene::RemoveGenericObjectsById(BLList<int32_t>& ids) {
  for (auto* node = ids.GetHead(); node != nullptr; node = node->mNext) {
    if (EGenericObject* object = FindGenericObject(node->mValue)) RemoveActor(object);
  }
  ids.RemoveAll();
}

// ---------------------------------------------------------------------------------------------
// Creation

Actor* EScene::CreateActor(uint32_t kind, int32_t id, bool shadow) {
  Actor* actor = MakeActorOfKind(kind, shadow);
  if (actor == nullptr) return nullptr;
  actor->mID = id;
  if (shadow) actor->MarkAsNetShadow();
  return actor;
}

EGenericObject* EScene::CreateObjectFromPrototype(Prototype* prototype, int32_t id) {
  EGenericObject* object = MakeObjectOfPrototype(prototype);
  if (object == nullptr) return nullptr;
  if (id >= 0) {
    object->mID = id;
    mLastActorId = id;
  }
  return object;
}

Actor* EScene::AddObjectFromPrototype(Prototype* prototype, int32_t id) {
  EGenericObject* object = CreateObjectFromPrototype(prototype, id);
  return object != nullptr ? AddActor(object, false) : nullptr;
}

Actor* EScene::CreateAndAdd(uint32_t kind, bool highRange) {
  Actor* actor = MakeActorOfKind(kind, false);
  return actor != nullptr ? AddActor(actor, highRange) : nullptr;
}

Actor* EScene::AddForceField(const eng::Vec4& position) {
  // Console text is Windows-1252 (0xFC is the u with diaeresis).
  BLConsolePrintf("!EScene::AddForceField aufgerufen, aber ForceFields nicht unterst\xfctzt!");
  Actor* field = MakeForceField(position, 100.0f, 100.0f);
  return field != nullptr ? AddActor(field, false) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Finding

Actor* EScene::FindIn(const ActorRegistry& registry, int32_t id) {
  Actor* const* found = registry.FindValue(id);
  return found != nullptr ? *found : nullptr;
}

EGenericObject* EScene::FindGenericObject(int32_t id) const { return AsGameObject(FindIn(mGenericObjects, id)); }

Actor* EScene::FindByName(const ActorRegistry& registry, const char* name) {
  if (name == nullptr) return nullptr;
  for (auto* node = registry.First(); node != nullptr; node = registry.Next(node)) {
    if (node->mValue->GetName() == name) return node->mValue;
  }
  return nullptr;
}

Actor* EScene::FindPathWide(const char16_t* name) const {
  for (auto* node = mPaths.First(); node != nullptr; node = mPaths.Next(node)) {
    if (node->mValue->GetWideName() == name) return node->mValue;
  }
  return nullptr;
}

Actor* EScene::FindPathByCString(const char* name) const {
  if (name == nullptr) return nullptr;
  const BLWString wide{BLString(name).ToWide()};
  return FindPathWide(wide.GetText());
}

Actor* EScene::FindPathByName(const char16_t* name) const { return name != nullptr ? FindPathWide(name) : nullptr; }

Actor* EScene::FindPathByNonEmptyName(const char16_t* name) const {
  return name != nullptr && name[0] != 0 ? FindPathWide(name) : nullptr;
}

EGenericObject* EScene::FindObjectByEntity(const eng::Entity* entity) const {
  if (entity == nullptr) return nullptr;
  for (auto* node = mGenericObjects.First(); node != nullptr; node = mGenericObjects.Next(node)) {
    EGenericObject* object = AsGameObject(node->mValue);
    if (object != nullptr && object->mEntity == entity) return object;
  }
  return nullptr;
}

int32_t EScene::IdIn(const ActorRegistry& registry, const Actor* actor) {
  if (actor == nullptr) return -1;
  for (auto* node = registry.First(); node != nullptr; node = registry.Next(node)) {
    if (node->mValue == actor) return node->mKey;
  }
  return -1;
}

int EScene::CountObjectsOfPrototype(const char* fileName) const {
  int count = 0;
  for (auto* node = mGenericObjects.First(); node != nullptr; node = mGenericObjects.Next(node)) {
    const EGenericObject* object = AsGameObject(node->mValue);
    if (object != nullptr && object->GetPrototype() != nullptr && object->GetPrototype()->GetFileName() == fileName)
      ++count;
  }
  return count;
}

int EScene::CountReadySquadVehicles(const char* fileName) const {
  int count = 0;
  for (auto* node = mSquadVehicles.First(); node != nullptr; node = mSquadVehicles.Next(node)) {
    const EGenericObject* vehicle = AsGameObject(node->mValue);
    if (vehicle == nullptr || vehicle->GetPrototype() == nullptr || !(vehicle->GetPrototype()->GetFileName() == fileName))
      continue;
    if (!vehicle->IsWrecked() && vehicle->GetEnergy() > 0.1f * vehicle->GetMaxEnergy()) ++count;
  }
  return count;
}

// ---------------------------------------------------------------------------------------------
// Network shadow copies

void EScene::CreateNetShadow(Actor* actor) {
  if (actor == nullptr) return;
  // A savegame being read keeps its loading mark after each shadow copy.
  const bool loadingArchive = mLoadingArchive;
  mMakingShadow = mLoadingArchive = true;
  Actor* shadow = CreateActor(actor->GetKind(), actor->mID, true);
  if (shadow != nullptr) {
    // The copy shares its original's prototype rather than looking it up again by name: an
    // object made from a prototype the manager does not hold keeps a copy all the same.
    auto* object = dynamic_cast<EGenericObject*>(actor);
    auto* copy = dynamic_cast<EGenericObject*>(shadow);
    if (object != nullptr && copy != nullptr) {
      copy->mPrototype = object->mPrototype;
      NoteLightBindingChanged();
    }
    BLNetArchive written;
    written.SetVersion(static_cast<int32_t>(RecordVersion::kSceneArchive));
    const bool wrote = actor->SerializeTo(written) && !written.HasFailed();
    BLNetArchive reading(written.GetStream());
    reading.SetVersion(static_cast<int32_t>(RecordVersion::kSceneArchive));
    const bool read = wrote && shadow->SerializeFrom(reading) && !reading.HasFailed();
    // The copy is filed under its original's identifier: a record naming another one is
    // refused, as the savegame reader refuses it.
    if (read && shadow->mID != actor->mID)
      BLConsolePrintf("?Shadow copy of actor %d: its record names identifier %d", actor->mID, shadow->mID);
    if (!read || shadow->mID != actor->mID) {
      BLConsolePrintf("?Shadow copy of actor %d failed", actor->mID);
      delete shadow;
    } else {
      // The old copy goes first, so that the registry holds the new one.
      DropNetShadow(actor);
      mNetShadows.Insert(actor->mID, shadow);
      actor->mNetShadow = shadow;
      actor->ClearChanges();
    }
  }
  mMakingShadow = false;
  mLoadingArchive = loadingArchive;
}

void EScene::DropNetShadow(Actor* actor) {
  if (actor == nullptr || actor->mNetShadow == nullptr) return;
  Actor* shadow = actor->mNetShadow;
  auto* node = mNetShadows.Find(actor->mID);
  if (node != nullptr && node->mValue == shadow) mNetShadows.RemoveNode(node);
  actor->mNetShadow = nullptr;
  delete shadow;
}

void EScene::CreateAllNetShadows() {
  const bool host = GetSceneGameSession().IsHostSession();
  ForEachActor(mActors, [&](Actor* actor) {
    actor->InitSyncState();
    if (host && !actor->IsUnqueued() && !mSyncQueue.Contains(actor)) mSyncQueue.Add(actor);
    CreateNetShadow(actor);
    return true;
  });
}

// ---------------------------------------------------------------------------------------------
// Crosshair, hoses and clearing

ECrosshair* EScene::CreateCrosshair() {
  mCrosshair.reset();
  const SceneApplication& application = GetSceneApplication();
  float width = 0.0f, height = 0.0f;
  application.GetScreenSize(width, height);
  mCrosshair = std::make_unique<ECrosshair>(application.GetSceneColorTexture(), width, height);
  return mCrosshair.get();
}

void EScene::TickObjects() {
  // The aiming code shows the crosshair again while a person aims.
  if (mCrosshair) mCrosshair->SetShown(false);
  // By identifier: an object's tick may remove other objects from the scene.
  std::vector<int32_t> ids;
  ids.reserve(static_cast<size_t>(mUpdateObjects.GetCount()));
  for (int slot = 0; slot < mUpdateObjects.GetCount(); ++slot) ids.push_back(mUpdateObjects.Get(slot)->GetId());
  for (int32_t id : ids) {
    EGenericObject* object = FindGenericObject(id);
    if (object == nullptr || object->IsStatic()) continue;
    object->TickObject();
  }
  // The crossings' traffic lights run their cycles.
  UpdateTrafficLightGroups(*this);
  // Then every spawn point's step (spawned objects join the game objects, not this registry).
  mSpawnPoints.SetIterating(true);
  for (auto* node = mSpawnPoints.First(); node != nullptr; node = mSpawnPoints.Next(node)) node->mValue->Update();
  mSpawnPoints.SetIterating(false);
  RemoveActorsAfterTick();
}

void EScene::RemoveActorsAfterTick() {
  // Taken first: a removal may ask for more.
  while (!mRemoveAfterTick.empty()) {
    std::vector<int32_t> ids;
    ids.swap(mRemoveAfterTick);
    for (int32_t id : ids)
      if (Actor* actor = FindActor(id)) RemoveActor(actor);
  }
}

void EScene::StartObjectsAfterLoad() {
  const SceneGameSession& session = GetSceneGameSession();
  mVehicles.SetIterating(true);
  for (auto* node = mVehicles.First(); node != nullptr; node = mVehicles.Next(node)) {
    // Vehicles take part through their terrain-mover side.
    if (auto* vehicle = dynamic_cast<TerrainMover*>(node->mValue)) ApplyStoredPath(*vehicle, session);
  }
  mVehicles.SetIterating(false);
}

void EScene::ResolveReadReferences() {
  mActors.SetIterating(true);
  for (auto* node = mActors.First(); node != nullptr; node = mActors.Next(node)) node->mValue->ResolveReadReferences();
  mActors.SetIterating(false);
}

EFirehose* EScene::FindHose(int32_t id) const {
  EFirehose* const* hose = mHoses.FindValue(id);
  return hose != nullptr ? *hose : nullptr;
}

void EScene::ClearHoses() {
  for (auto* node = mHoses.First(); node != nullptr; node = mHoses.Next(node)) delete node->mValue;
  mHoses.Clear();
}

bool EScene::Clear() {
  SceneGameSession& session = GetSceneGameSession();
  // 1-3. Fire cursor, selections, route finder.
  if (session.Exists()) session.ClearFireCursor();
  for (BLCachedList<EGenericObject*>& selection : mSelections) selection.RemoveAll();
  GetSceneRouteFinder().Reset();
  // The hoses go before the objects they link.
  ClearHoses();
  // 5. Every actor; an editor keeps removed actors, so they are deleted here.
  mClearing = true;
  ClearingAttachers attachers;
  attachers.scene = this;
  for (auto* node = mVehicles.First(); node != nullptr; node = mVehicles.Next(node))
    if (AttachingModule(node->mValue) != nullptr) attachers.vehicles.push_back(node->mValue);
  ClearingAttachers* const outer = std::exchange(gClearingAttachers, &attachers);
  while (auto* node = mActors.First()) {
    Actor* actor = node->mValue;
    RemoveActor(actor);
    if (GetSceneEditor().Exists()) delete actor;
  }
  gClearingAttachers = outer;
  mClearing = false;
  // The prototypes that a switch of modification replaced were kept for the objects just gone.
  if (auto* prototypes = dynamic_cast<PrototypeManager*>(GetPrototypeLookup())) prototypes->ReleaseRetired();
  // 6-8. Grid, boundaries, lists, registries.
  mGrid.Clear();
  mMapOuterBoundaries.Clear();
  mMapInnerBoundaries.Clear();
  mUpdateObjects.Clear();
  mSyncQueue.Clear();
  mActiveFireObjects.Clear();
  GetNetStringTable().Clear();
  for (ActorRegistry* registry :
       {&mActors, &mDecals, &mGenericObjects, &mObjects, &mVehicles, &mSquadVehicles, &mPersons, &mHouses,
        &mOpenHouses, &mLiquids, &mDetailPolygons, &mAmbientPolygons, &mVirtualObjects, &mFireObjects, &mPaths,
        &mForceFields, &mForceVolumes, &mTriggers, &mStreets, &mSpawnPoints, &mWaitingPoints,
        &mBridgeInstallPoints, &mStoppingPoints, &mStartEntryPoints, &mNetShadows}) {
    registry->Clear();
  }
  mActorIndex.Clear();
  ++mGenericObjectsSerial;
  // 8-11, 14. Traffic-light groups, ground marks, entry and exit points, messages, camera
  // points, voice locations.
  ClearAnnotations();
  // 12-13. Selection groups and vehicle numbers.
  for (BLList<int32_t>& group : mSelectionGroups) group.RemoveAll();
  mLastRecalledGroup = -1;
  mNextVehicleNumber = 1;
  if (mFreeVehicleNumbers != nullptr) {
    for (int k = 0; k < kVehicleNumberLists; ++k) mFreeVehicleNumbers[k].RemoveAll();
  }
  // 15. The batches go with the map's marks.
  mSelectionChanged = false;
  if (mMeshBatcher) mMeshBatcher->Clear();
  if (mVoiceGrid) mVoiceGrid->SetVisible(false);
  return true;
}

// ------------------------------------------------------------------------------------------
// The operations that hand on to the registries, the selection lists and the data files
// ------------------------------------------------------------------------------------------

void EScene::RemoveGenericObject(Actor* actor) { RemoveActor(actor); }
void EScene::RemoveDecal(Actor* actor) { RemoveActor(actor); }
void EScene::RemoveAmbientPolygon(Actor* actor) { RemoveActor(actor); }
void EScene::RemoveBridgeInstallPoint(Actor* actor) { RemoveActor(actor); }
void EScene::RemoveStoppingPoint(Actor* actor) { RemoveActor(actor); }
void EScene::RemoveVirtualObject(Actor* actor) { RemoveActor(actor); }
void EScene::RemoveTrigger(Actor* actor) { RemoveActor(actor); }
void EScene::RemoveFireObject(Actor* actor) { RemoveActor(actor); }
void EScene::RemovePath(Actor* actor) { RemoveActor(actor); }
void EScene::RemoveForceField(Actor* actor) { RemoveActor(actor); }
void EScene::RemoveForceVolume(Actor* actor) { RemoveActor(actor); }
void EScene::RemoveStreet(Actor* actor) { RemoveActor(actor); }
void EScene::RemoveSpawnPoint(Actor* actor) { RemoveActor(actor); }
void EScene::RemoveWaitingPoint(Actor* actor) { RemoveActor(actor); }
void EScene::RemoveStartEntryPoint(Actor* actor) { RemoveActor(actor); }
Actor* EScene::CreateDecal() { return CreateAndAdd(AK_DECAL, false); }
Actor* EScene::CreateLiquid() { return CreateAndAdd(AK_LIQUID, false); }
Actor* EScene::CreateDetailPolygon() { return CreateAndAdd(AK_DETAIL_POLYGON, false); }
Actor* EScene::CreateAmbientPolygon() { return CreateAndAdd(AK_AMBIENT_POLYGON, false); }
Actor* EScene::CreateBridgeInstallPoint() { return CreateAndAdd(AK_BRIDGE_INSTALL_POINT, false); }
Actor* EScene::CreateStoppingPoint() { return CreateAndAdd(AK_STOPPING_POINT, false); }
Actor* EScene::CreateVirtualObject() { return CreateAndAdd(AK_VIRTUAL_OBJECT, false); }
Actor* EScene::CreateTrigger() { return CreateAndAdd(AK_TRIGGER, false); }
Actor* EScene::CreatePath() { return CreateAndAdd(AK_PATH, false); }
Actor* EScene::CreateForceVolume() { return CreateAndAdd(AK_FORCE_VOLUME, false); }
Actor* EScene::CreateStreet() { return CreateAndAdd(AK_STREET, false); }
Actor* EScene::CreateSpawnPoint() { return CreateAndAdd(AK_SPAWN_POINT, false); }
Actor* EScene::CreateWaitingPoint() { return CreateAndAdd(AK_WAITING_POINT, false); }
Actor* EScene::CreateStartEntryPoint() { return CreateAndAdd(AK_START_ENTRY_POINT, false); }
Actor* EScene::CreateFireObject(bool highRange) { return CreateAndAdd(AK_FIRE_OBJECT, highRange); }
Actor* EScene::FindHouse(int32_t id) const { return FindIn(mHouses, id); }
Actor* EScene::FindOpenHouse(int32_t id) const { return FindIn(mOpenHouses, id); }
Actor* EScene::FindPerson(int32_t id) const { return FindIn(mPersons, id); }
Actor* EScene::FindVehicle(int32_t id) const { return FindIn(mVehicles, id); }
Actor* EScene::FindVehicleInSubset(int32_t id) const { return FindIn(mSquadVehicles, id); }
Actor* EScene::FindDecal(int32_t id) const { return FindIn(mDecals, id); }
Actor* EScene::FindLiquid(int32_t id) const { return FindIn(mLiquids, id); }
Actor* EScene::FindDetailPolygon(int32_t id) const { return FindIn(mDetailPolygons, id); }
Actor* EScene::FindAmbientPolygon(int32_t id) const { return FindIn(mAmbientPolygons, id); }
Actor* EScene::FindBridgeInstallPoint(int32_t id) const { return FindIn(mBridgeInstallPoints, id); }
Actor* EScene::FindStoppingPoint(int32_t id) const { return FindIn(mStoppingPoints, id); }
Actor* EScene::FindVirtualObject(int32_t id) const { return FindIn(mVirtualObjects, id); }
Actor* EScene::FindTrigger(int32_t id) const { return FindIn(mTriggers, id); }
Actor* EScene::FindFireObject(int32_t id) const { return FindIn(mFireObjects, id); }
Actor* EScene::FindPath(int32_t id) const { return FindIn(mPaths, id); }
Actor* EScene::FindForceField(int32_t id) const { return FindIn(mForceFields, id); }
Actor* EScene::FindForceVolume(int32_t id) const { return FindIn(mForceVolumes, id); }
Actor* EScene::FindStreet(int32_t id) const { return FindIn(mStreets, id); }
Actor* EScene::FindSpawnPoint(int32_t id) const { return FindIn(mSpawnPoints, id); }
Actor* EScene::FindWaitingPoint(int32_t id) const { return FindIn(mWaitingPoints, id); }
Actor* EScene::FindStartEntryPoint(int32_t id) const { return FindIn(mStartEntryPoints, id); }
Actor* EScene::FindObjectByName(const char* name) const { return FindByName(mGenericObjects, name); }
Actor* EScene::FindPersonByName(const char* name) const { return FindByName(mPersons, name); }
Actor* EScene::FindVehicleByName(const char* name) const { return FindByName(mVehicles, name); }
Actor* EScene::FindTriggerByName(const char* name) const { return FindByName(mTriggers, name); }
Actor* EScene::FindLiquidByName(const char* name) const { return FindByName(mLiquids, name); }
Actor* EScene::FindVirtualObjectByName(const char* name) const { return FindByName(mVirtualObjects, name); }
Actor* EScene::FindSpawnPointByName(const char* name) const { return FindByName(mSpawnPoints, name); }
Actor* EScene::FindWaitingPointByName(const char* name) const { return FindByName(mWaitingPoints, name); }
Actor* EScene::FindStartEntryPointByName(const char* name) const { return FindByName(mStartEntryPoints, name); }

int32_t EScene::GetActorId(const Actor* actor) const { return IdIn(mActors, actor); }
int32_t EScene::GetGenericObjectId(const Actor* actor) const { return IdIn(mGenericObjects, actor); }
const EScene::Selection& EScene::GetSelection() const { return GetPlayerSelection(GetActivePlayer()); }
bool EScene::Select(EGenericObject* object, bool acknowledge) {
  return SelectForPlayer(GetActivePlayer(), object, acknowledge);
}

bool EScene::Deselect(EGenericObject* object) { return DeselectForPlayer(GetActivePlayer(), object); }
void EScene::DeselectAll(bool undo) { DeselectAllForPlayer(GetActivePlayer(), undo); }
bool EScene::LoadMaterials(const char16_t* url) { return mMaterials.LoadMaterials(url); }
Material* EScene::FindMaterial(const char* name) const { return mMaterials.FindMaterial(name); }
Material* EScene::CreateMaterial(const char* name) { return mMaterials.AddMaterial(name); }
bool EScene::RemoveMaterial(const char* name) { return mMaterials.RemoveMaterial(name); }
bool EScene::RefileMaterial(Material* material) { return mMaterials.RefileMaterial(material); }
bool EScene::WriteMaterials() const { return mMaterials.SaveMaterials(); }
AnimationInfo* EScene::FindAnimationInfo(const char* name) const { return mAnimationInfos.Find(name); }
bool EScene::LoadAnimationInfos() { return mAnimationInfos.Load(); }
bool EScene::WriteAnimationInfos() const { return mAnimationInfos.Write(); }
bool EScene::LoadMissionInfos() { return mMissionInfos.Load(); }
bool EScene::WriteMissionInfos() const { return mMissionInfos.Write(); }
void EScene::RemoveActorAfterTick(int32_t id) { mRemoveAfterTick.push_back(id); }

bool SceneMakingShadow() {
  const EScene* scene = EScene::Get();
  return scene != nullptr && scene->IsMakingShadow();
}
