// The spawn point handle: construction, switching, position and the immediate spawn.
#include "game/commands/spawn_point_handle.h"

#include <algorithm>

#include "baselib/rand15.h"
#include "game/actors/spawn_point.h"
#include "game/commands/generic_object_handle.h"
#include "game/objects/generic_object.h"
#include "game/scene/escene.h"

namespace {

// The kind is asked before the cast; null and actors of other kinds give null.
SpawnPoint* SpawnPointHandleOf(Actor* actor) {
  return actor != nullptr && actor->GetKind() == AK_SPAWN_POINT ? dynamic_cast<SpawnPoint*>(actor) : nullptr;
}

// A weight as the walk counts it: a negative one as 0.
float SpawnPointHandleWeight(const SpawnPoint::Entry& entry) { return std::max(entry.weight, 0.0f); }

}  // namespace

SpawnPointHandle::SpawnPointHandle(SpawnPoint* spawnPoint) : GameObject(spawnPoint), mSpawnPoint(spawnPoint) {}

SpawnPointHandle::SpawnPointHandle(const SpawnPointHandle& other)
    : GameObject(other), mSpawnPoint(other.mSpawnPoint) {}

SpawnPointHandle::SpawnPointHandle(const GameObject& other)
    : GameObject(other), mSpawnPoint(other.IsValid() ? SpawnPointHandleOf(other.mObject) : nullptr) {}

SpawnPointHandle& SpawnPointHandle::operator=(const SpawnPointHandle& other) {
  if (this == &other) return *this;
  GameObject::operator=(other);
  mSpawnPoint = other.mSpawnPoint;
  return *this;
}

// The base's actor stays as it is, so a different spawn point makes the handle invalid until both
// pointers agree again.
void SpawnPointHandle::SetSpawnPointObject(Actor* actor) { mSpawnPoint = SpawnPointHandleOf(actor); }

// The typed pointer is only compared with the base's actor, after the base has confirmed that
// actor.
bool SpawnPointHandle::IsValid() const {
  return mSpawnPoint != nullptr && GameObject::IsValid() && static_cast<Actor*>(mSpawnPoint) == mObject &&
         mObject->GetKind() == AK_SPAWN_POINT;
}

SpawnPoint* SpawnPointHandle::GetSpawnPoint() const { return IsValid() ? mSpawnPoint : nullptr; }

eng::Vec3 SpawnPointHandle::GetPosition() const {
  return IsValid() ? eng::Xyz(mSpawnPoint->mPosition) : eng::Vec3{};
}

void SpawnPointHandle::GetPositionXYZ(float& x, float& y, float& z) const {
  if (!IsValid()) return;
  x = mSpawnPoint->mPosition.x;
  y = mSpawnPoint->mPosition.y;
  z = mSpawnPoint->mPosition.z;
}

void SpawnPointHandle::SetActive(bool on) {
  if (IsValid()) mSpawnPoint->SetActive(on, true);
}

// Weights 1 and 3 give S = 4. A draw of 8191 gives v = 0.9999, which does not exceed 1, so entry 0
// is chosen; 8192 gives 1.00003, so 1 is taken off and entry 1 is chosen. If all weights are 0, v
// is 0 and entry 0 is chosen.
int SpawnPointHandle::ChooseSpawnEntry(const SpawnPoint& spawnPoint, int r) {
  const std::vector<SpawnPoint::Entry>& entries = spawnPoint.GetEntries();
  const int count = static_cast<int>(entries.size());
  if (count == 0) return -1;
  if (count == 1) return 0;
  float sum = 0.0f;
  for (const SpawnPoint::Entry& entry : entries) sum += SpawnPointHandleWeight(entry);
  float v = static_cast<float>(r) / static_cast<float>(kBLRand15Max) * sum;
  int chosen = 0;
  // The bound count - 1 keeps the walk inside the list when rounding leaves v above the last
  // weight.
  while (chosen < count - 1 && v > SpawnPointHandleWeight(entries[static_cast<size_t>(chosen)])) {
    v -= SpawnPointHandleWeight(entries[static_cast<size_t>(chosen)]);
    ++chosen;
  }
  return chosen;
}

GenericObject SpawnPointHandle::Spawn(const char* name) {
  if (!IsValid() || mSpawnPoint->GetEntries().empty()) return GenericObject();
  // A single entry takes no draw, so the shared random sequence does not advance for it.
  const int chosen = ChooseSpawnEntry(*mSpawnPoint, mSpawnPoint->GetEntries().size() > 1 ? BLRand15() : 0);
  EScene* scene = EScene::Get();
  Prototype* prototype = mSpawnPoint->GetEntries()[static_cast<size_t>(chosen)].prototype;
  // A missing scene or prototype ends as a null actor and so as the empty handle below.
  Actor* actor = scene != nullptr && prototype != nullptr ? scene->AddObjectFromPrototype(prototype, -1) : nullptr;
  EGenericObject* object = AsGameObject(actor);
  if (object == nullptr) return GenericObject();
  // A null name becomes the empty name.
  object->SetName(BLWString(name != nullptr ? name : ""));
  return GenericObject(object);
}
