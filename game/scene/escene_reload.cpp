#include "game/scene/scene_reload.h"

#include "baselib/console.h"
#include "game/actors/spawn_point.h"
#include "game/objects/fire_object.h"
#include "game/objects/generic_object.h"
#include "game/objects/object.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_child.h"
#include "game/objects/prototype_manager.h"
#include "game/scene/escene.h"
#include "game/vehicles/function_blf.h"
#include "game/vehicles/function_crane.h"
#include "game/vehicles/function_getaway.h"
#include "game/vehicles/function_heli.h"
#include "game/vehicles/function_rw.h"
#include "game/vehicles/function_transevac.h"
#include "game/vehicles/vehicle.h"

namespace {

// The prototype the lookup now has under the file name of the one given; null for none.
Prototype* LookUpAgain(PrototypeLookup& lookup, const Prototype* prototype) {
  return prototype != nullptr ? lookup.GetPrototype(prototype->mFileName) : nullptr;
}

// A game object: its prototype, and the animation entry it plays (by name; none when the new
// prototype lacks it). An object whose prototype is gone keeps the name as its missing
// prototype's, as when a map names a prototype that cannot be read.
void RebindObject(EGenericObject& object, PrototypeLookup& lookup) {
  const Prototype* old = object.mPrototype;
  if (old == nullptr) return;
  const auto* playing = static_cast<const AnimationSetting*>(object.mCurrentAnimation);
  Prototype* now = LookUpAgain(lookup, old);
  if (now == nullptr) object.mMissingPrototypeName = old->mFileName;
  object.mCurrentAnimation =
      now != nullptr && playing != nullptr ? now->GetAnimationSetting(playing->mName.GetText()) : nullptr;
  object.mPrototype = now;
}

// A spawn point's weighted list: entries whose prototype is gone are dropped; the prototypes
// found again keep their models resident, as when they were listed.
void RebindSpawnPoint(SpawnPoint& point, PrototypeLookup& lookup) {
  const Prototype* last = point.mLastPrototype;
  point.mLastPrototype = nullptr;
  std::vector<SpawnPoint::Entry> entries;
  entries.swap(point.mEntries);
  for (const SpawnPoint::Entry& entry : entries) {
    Prototype* now = LookUpAgain(lookup, entry.prototype);
    if (now == nullptr) continue;
    if (entry.prototype == last) point.mLastPrototype = now;
    point.AddEntry(now, entry.weight);
  }
}

// A part object that a vehicle function module owns outside the scene (none: nothing to do).
void RebindPart(const std::unique_ptr<EObject>& part, PrototypeLookup& lookup) {
  if (part != nullptr) RebindObject(*part, lookup);
}

// The prototypes that vehicle function modules keep for what they make later, and the part
// objects they own outside the scene.
void RebindVehicleFunction(EVehicle& vehicle, PrototypeLookup& lookup) {
  EVehicleFunction* function = vehicle.GetFunction();
  if (auto* bridge = dynamic_cast<EVehicleFunctionBLF*>(function)) {
    bridge->mSegmentPrototype = LookUpAgain(lookup, bridge->mSegmentPrototype);
    for (const std::unique_ptr<EObject>* part : {&bridge->mSupport1, &bridge->mSupport2, &bridge->mTruckBoat})
      RebindPart(*part, lookup);
  }
  if (auto* transport = dynamic_cast<EVehicleFunctionTransEvac*>(function)) {
    transport->mDummyDoor = LookUpAgain(lookup, transport->mDummyDoor);
    RebindPart(transport->mTurbine, lookup);
  }
  if (auto* heli = dynamic_cast<EVehicleFunctionRopeHeli*>(function)) {
    RebindPart(heli->mLiftArm, lookup);
    RebindPart(heli->mStrap, lookup);
  }
  if (auto* crane = dynamic_cast<EVehicleFunctionBKF*>(function))
    for (const std::unique_ptr<EObject>& part : crane->mParts) RebindPart(part, lookup);
  if (auto* light = dynamic_cast<EVehicleFunctionRW*>(function)) RebindPart(light->mSpotlight, lookup);
  if (auto* getaway = dynamic_cast<EVehicleFunctionGetawayCar*>(function)) RebindPart(getaway->mRifle, lookup);
}

}  // namespace

void ReloadSceneMaterials(const char16_t* url) {
  EScene* scene = EScene::Get();
  if (scene == nullptr) return;
  scene->LoadMaterials(url);
  for (auto* node = scene->mFireObjects.First(); node != nullptr; node = scene->mFireObjects.Next(node))
    if (EFireObject* fire = ToFireObject(node->mValue)) fire->ResolveMaterial();
}

void ReloadScenePrototypes() {
  auto* manager = dynamic_cast<PrototypeManager*>(GetPrototypeLookup());
  if (manager == nullptr) return;
  manager->Reload([] {
    if (EScene* scene = EScene::Get()) RebindScenePrototypes(*scene);
  });
  // Without objects nothing was made from the prototypes read before.
  const EScene* scene = EScene::Get();
  if (scene == nullptr || scene->GetActorCount() == 0) manager->ReleaseRetired();
}

void RebindScenePrototypes(EScene& scene) {
  PrototypeLookup* lookup = GetPrototypeLookup();
  if (lookup == nullptr) return;
  int objects = 0;
  int points = 0;
  for (auto* node = scene.mActors.First(); node != nullptr; node = scene.mActors.Next(node)) {
    Actor* actor = node->mValue;
    if (auto* object = dynamic_cast<EGenericObject*>(actor)) {
      RebindObject(*object, *lookup);
      ++objects;
    }
    if (auto* vehicle = dynamic_cast<EVehicle*>(actor)) RebindVehicleFunction(*vehicle, *lookup);
    if (auto* point = dynamic_cast<SpawnPoint*>(actor)) {
      RebindSpawnPoint(*point, *lookup);
      ++points;
    }
  }
  BLConsoleLogPrintf("Scene: prototypes found again for %d objects and %d spawn points", objects, points);
}
