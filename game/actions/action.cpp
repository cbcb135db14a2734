/*
 * Implements what every action shares: typed argument slots, ownership, the saved base record and
 * the announcement of particle effects to peers. GetInfo wipes the record before naming the owner,
 * so a derived class must fill its slots after calling it. SerializeTo and SerializeFrom must keep
 * the same field order, and both go through the current scene to turn the owner into an identifier
 * and back.
 */
#include "game/actions/action.h"

#include <cmath>

#include "baselib/archive.h"
#include "engine/quaternion.h"
#include "game/actions/action_registry.h"
#include "game/objects/generic_object.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "particles/particle_effect.h"
#include "particles/particle_manager.h"

namespace {

// Every constructed action takes the next number; the first is 1.
int32_t gActionSerialCounter = 0;

// The quaternion (x, y, z, w) of a 3x3 rotation.
void RotationToQuaternion(const eng::Mat3& r, float out[4]) {
  const eng::Quaternion q = eng::Quaternion::FromMatrix(r);
  out[0] = q.x;
  out[1] = q.y;
  out[2] = q.z;
  out[3] = q.w;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// EActionInfo

void EActionInfo::Put(int slot, const Slot& value) {
  // Slots count from 1 and the array from 0: slot 1 lands in element 0, slot 8 in element 7.
  if (slot >= 1 && slot <= kSlots) mSlots[static_cast<size_t>(slot - 1)] = value;
}

const EActionInfo::Slot& EActionInfo::At(int slot) const {
  // Shared by all out-of-range reads. It holds monostate, so the typed getters fall back to null
  // or 0 and IsEmpty answers true.
  static const Slot empty;
  if (slot < 1 || slot > kSlots) return empty;
  return mSlots[static_cast<size_t>(slot - 1)];
}

EGenericObject* EActionInfo::GetObject(int slot) const {
  const auto* value = std::get_if<EGenericObject*>(&At(slot));
  return value != nullptr ? *value : nullptr;
}

int32_t EActionInfo::GetInt(int slot) const {
  // The stored type must match exactly, nothing is converted: a slot filled by SetFloat(2.0f)
  // reads as 0 here, not 2.
  const auto* value = std::get_if<int32_t>(&At(slot));
  return value != nullptr ? *value : 0;
}

float EActionInfo::GetFloat(int slot) const {
  const auto* value = std::get_if<float>(&At(slot));
  return value != nullptr ? *value : 0.0f;
}

const void* EActionInfo::GetPointer(int slot) const {
  const auto* value = std::get_if<const void*>(&At(slot));
  return value != nullptr ? *value : nullptr;
}

void EActionInfo::Clear() {
  owner = nullptr;
  for (Slot& slot : mSlots) slot = std::monostate{};
}

// ---------------------------------------------------------------------------------------------
// EAction

EAction::EAction() : mSerial(++gActionSerialCounter) {}

EAction::~EAction() = default;

bool EAction::SetOwner(EGenericObject* owner) {
  mOwner = owner;
  return true;
}

EActionInfo& EAction::GetInfo(EActionInfo& out) {
  out.Clear();
  out.owner = mOwner;
  return out;
}

bool EAction::SerializeTo(BLArchive& archive) {
  const EScene* scene = EScene::Get();
  // Without a scene the owner is written as -1, which reads back as no owner.
  const int32_t ownerId = scene != nullptr ? scene->GetGenericObjectId(mOwner) : -1;
  archive.WriteString(mLabel);
  archive.WriteInt32(ownerId);
  archive.WriteBool(mInterruptible);
  archive.WriteBool(mStarted);
  return !archive.HasFailed();
}

bool EAction::SerializeFrom(BLArchive& archive) {
  // Fields are read into locals first, so a record that breaks off leaves the action's members
  // unchanged.
  BLString label;
  int32_t ownerId = -1;
  bool interruptible = true;
  bool started = false;
  archive.ReadString(label);
  archive.ReadInt32(ownerId);
  archive.ReadBool(interruptible);
  archive.ReadBool(started);
  if (archive.HasFailed()) return false;
  if (!label.IsEmpty()) mLabel = label;
  const EScene* scene = EScene::Get();
  mOwner = scene != nullptr && ownerId >= 0 ? scene->FindGenericObject(ownerId) : nullptr;
  mInterruptible = interruptible;
  mStarted = started;
  return true;
}

void EAction::BroadcastParticleEffect(ParticleEffect& effect) {
  if (!GetSceneGameSession().IsHostingPeers()) return;
  // An effect that already has an identifier keeps it, so broadcasting it again names the same
  // effect.
  if (!effect.HasNetworkId()) {
    if (ParticleManager* particles = ParticleManager::Get()) effect.SetNetworkId(particles->NextNetworkId());
  }
  SceneNetEvents::RunParticleEffect event;
  event.networkId = effect.GetNetworkId();
  event.templateName = effect.GetName();
  const eng::Vec3& position = effect.GetPosition();
  event.position = {position.x, position.y, position.z, 1.0f};
  RotationToQuaternion(effect.GetRotationMatrix(), event.rotation);
  GetSceneNetEvents().QueueRunParticleEffect(event);
}

uint8_t FindActionTypeIdOnce(const char* className, uint8_t& cache, bool& cached) {
  if (!cached) {
    cache = EActionTypeRegistry::Get().FindByName(className);
    // A result of 0 is not kept: a name unknown now is looked up again on the next call, while a
    // nonzero id ends the lookups.
    cached = cache != 0;
  }
  return cache;
}
