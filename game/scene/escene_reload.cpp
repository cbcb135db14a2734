/*
 * Carries freshly read materials and prototypes into the running scene. Materials are loaded
 * through the scene, then its fire objects resolve theirs again. For prototypes, the manager's
 * reload receives a callback that walks the scene's actors and has each object, vehicle function
 * module and spawn point look its prototypes up again. Replaced prototypes are released here only
 * when there is no scene or it has no actors.
 */
#include "game/scene/scene_reload.h"

#include "baselib/console.h"
#include "game/actors/spawn_point.h"
#include "game/objects/fire_object.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_child.h"
#include "game/objects/prototype_manager.h"
#include "game/objects/prototype_rebind.h"
#include "game/scene/escene.h"
#include "game/vehicles/vehicle.h"
#include "game/vehicles/vehicle_function.h"

namespace {

// A spawn point's weighted list: entries whose prototype is gone are dropped; the prototypes
// found again keep their models resident, as when they were listed.
void RebindSpawnPoint(SpawnPoint& point, PrototypeLookup& lookup) {
  // The old pointer is kept just to compare with the old entries; clearing the member first means
  // a dropped entry leaves no stale pointer behind.
  const Prototype* last = point.mLastPrototype;
  point.mLastPrototype = nullptr;
  std::vector<SpawnPoint::Entry> entries;
  // Swapping empties the point's list, so AddEntry can refill it while the loop walks the old
  // entries.
  entries.swap(point.mEntries);
  for (const SpawnPoint::Entry& entry : entries) {
    Prototype* now = LookUpPrototypeAgain(lookup, entry.prototype);
    if (now == nullptr) continue;
    if (entry.prototype == last) point.mLastPrototype = now;
    point.AddEntry(now, entry.weight);
  }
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
  // The cast also gives null when no lookup is installed, so either case ends here without a
  // reload.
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
    // These casts are separate tests, not alternatives: an actor matching several types gets each
    // matching step.
    if (auto* object = dynamic_cast<EGenericObject*>(actor)) {
      RebindObjectPrototype(*object, *lookup);
      ++objects;
    }
    // The prototypes and part objects that a vehicle's function module keeps.
    if (auto* vehicle = dynamic_cast<EVehicle*>(actor))
      if (EVehicleFunction* function = vehicle->GetFunction()) function->RebindPrototypes(*lookup);
    if (auto* point = dynamic_cast<SpawnPoint*>(actor)) {
      RebindSpawnPoint(*point, *lookup);
      ++points;
    }
  }
  BLConsoleLogPrintf("Scene: prototypes found again for %d objects and %d spawn points", objects, points);
}
