// The scene's part of a switch of modification: the fire materials and the prototypes are read
// anew, and everything of the scene that points at one of them finds it again by name, so that
// nothing keeps pointing at the destroyed data and the scene uses the new data from then on.
#include "game/actors/spawn_point.h"
#include "game/objects/fire_object.h"
#include "game/objects/generic_object.h"
#include "game/objects/object.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_child.h"
#include "game/objects/prototype_manager.h"
#include "game/scene/escene.h"
#include "game/vehicles/function_blf.h"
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

// The prototypes that vehicle function modules keep for what they make later.
void RebindVehicleFunction(EVehicle& vehicle, PrototypeLookup& lookup) {
  EVehicleFunction* function = vehicle.GetFunction();
  if (auto* bridge = dynamic_cast<EVehicleFunctionBLF*>(function))
    bridge->mSegmentPrototype = LookUpAgain(lookup, bridge->mSegmentPrototype);
  if (auto* transport = dynamic_cast<EVehicleFunctionTransEvac*>(function)) {
    transport->mDummyDoor = LookUpAgain(lookup, transport->mDummyDoor);
    if (transport->mTurbine != nullptr) RebindObject(*transport->mTurbine, lookup);
  }
}

}  // namespace

bool EScene::LoadMaterials(const char16_t* url) {
  const bool read = mMaterials.LoadMaterials(url);
  for (auto* node = mFireObjects.First(); node != nullptr; node = mFireObjects.Next(node))
    if (EFireObject* fire = ToFireObject(node->mValue)) fire->ResolveMaterial();
  return read;
}

void EScene::ReloadMaterials(const char16_t* url) {
  if (EScene* scene = Get()) scene->LoadMaterials(url);
}

void EScene::ReloadPrototypes() {
  auto* manager = dynamic_cast<PrototypeManager*>(GetPrototypeLookup());
  if (manager == nullptr) return;
  manager->Reload([] {
    if (EScene* scene = Get()) scene->RebindPrototypes();
  });
  // Without objects nothing was made from the prototypes read before.
  const EScene* scene = Get();
  if (scene == nullptr || scene->GetActorCount() == 0) manager->ReleaseRetired();
}

void EScene::RebindPrototypes() {
  PrototypeLookup* lookup = GetPrototypeLookup();
  if (lookup == nullptr) return;
  for (auto* node = mActors.First(); node != nullptr; node = mActors.Next(node)) {
    Actor* actor = node->mValue;
    if (auto* object = dynamic_cast<EGenericObject*>(actor)) RebindObject(*object, *lookup);
    if (auto* vehicle = dynamic_cast<EVehicle*>(actor)) RebindVehicleFunction(*vehicle, *lookup);
    if (auto* point = dynamic_cast<SpawnPoint*>(actor)) RebindSpawnPoint(*point, *lookup);
  }
}
