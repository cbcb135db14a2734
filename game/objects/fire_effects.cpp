// The particle fire effects of a fire object: the small and the large list, started by creating
// or unfreezing their instances and stopped by freezing them, so that the flames die out before
// the instances are released; and the point a unit aims at to fight the fire.
#include <cmath>

#include "baselib/console.h"
#include "game/objects/fire_object.h"
#include "game/objects/fire_object_internal.h"
#include "game/objects/generic_object.h"
#include "game/objects/material.h"
#include "particles/particle_effect.h"
#include "particles/particle_manager.h"

FireEffectSlot::FireEffectSlot(const BLString& name, const eng::Vec4& offset, const eng::Vec4& angles)
    : mName(name), mOffset(offset), mAngles(angles) {}

FireEffectSlot::~FireEffectSlot() { ReleaseInstance(); }

// Clearing the pointer makes a second call harmless, so the destructor can run after
// RemoveInstances has already released the effect. Without a manager the pointer is just dropped.
void FireEffectSlot::ReleaseInstance() {
  if (mInstance == nullptr) return;
  if (ParticleManager* manager = ParticleManager::Get()) manager->ReleaseEffect(mInstance);
  mInstance = nullptr;
}

// ---- slots ----

FireEffectSlot* EFireObject::AddEffect(BLList<FireEffectSlot*>& slots, int32_t& state, const BLString& name,
                                       const eng::Vec4& offset, const eng::Vec4& angles) {
  auto* slot = new FireEffectSlot(name, offset, angles);
  slots.AddTail(slot);
  // The template is cached now, so that starting the fire only makes instances.
  if (ParticleManager* manager = ParticleManager::Get()) manager->LoadParticleEffect(name);
  // In the other states the new slot stays without an instance until the next StartFires.
  if (state == kEffectsRunning) {
    // Fading out and starting again unfreezes the old instances and makes the new one.
    FadeOut(slots, state);
    // StartFires returns at once for a running list; the fade-out before it is needed because it
    // moves the state to kEffectsFading.
    StartFires(slots, state);
  }
  return slot;
}

bool EFireObject::RemoveEffect(BLList<FireEffectSlot*>& slots, int32_t& state, FireEffectSlot* slot) {
  // The node is found before the slot is deleted, so a slot of the other list is refused
  // untouched. Deleting the slot releases its instance at once, without fading.
  auto* node = slots.Find(slot);
  if (node == nullptr) return false;
  delete slot;
  slots.RemoveNode(node);
  // An empty list has nothing left to fade, so its state goes straight back to none.
  if (slots.IsEmpty()) state = kEffectsNone;
  return true;
}

FireEffectSlot* EFireObject::AddSmallFireEffect(const BLString& name, const eng::Vec4& offset, const eng::Vec4& angles) {
  return AddEffect(mSmallFires, mSmallFireState, name, offset, angles);
}

FireEffectSlot* EFireObject::AddLargeFireEffect(const BLString& name, const eng::Vec4& offset, const eng::Vec4& angles) {
  return AddEffect(mLargeFires, mLargeFireState, name, offset, angles);
}

bool EFireObject::RemoveSmallFireEffect(FireEffectSlot* slot) { return RemoveEffect(mSmallFires, mSmallFireState, slot); }

bool EFireObject::RemoveLargeFireEffect(FireEffectSlot* slot) { return RemoveEffect(mLargeFires, mLargeFireState, slot); }

// ---- starting, fading out, removing ----

void EFireObject::StartFires(BLList<FireEffectSlot*>& slots, int32_t& state) {
  if (state == kEffectsRunning) return;
  ParticleManager* manager = ParticleManager::Get();
  // An unlinked fire with an owner measures the effect offsets from the owner's position, any
  // other fire from its own.
  const eng::Vec3 base = mUnlinked && mOwner != nullptr ? mOwner->mPosition : Xyz(mPosition);
  for (auto* node = slots.GetHead(); node != nullptr; node = node->GetNext()) {
    FireEffectSlot* slot = node->mValue;
    // An instance still held from a fade-out is revived where it stands; position and rotation are
    // set only on newly created ones.
    if (slot->mInstance != nullptr) {
      slot->mInstance->Unfreeze();
      slot->mInstance->SetLightsVisible(true);
      continue;
    }
    if (manager == nullptr) continue;
    ParticleEffect* instance = manager->CreateEffect(slot->mName.GetText());
    // A slot can stay empty although the list becomes running, so code that walks the slots has to
    // check for a null instance.
    if (instance == nullptr) continue;
    instance->SetPosition(base + mRotation * Xyz(slot->mOffset));
    instance->SetRotationMatrix(mRotation * eng::EulerToMatrix(Xyz(slot->mAngles)));
    slot->ReleaseInstance();
    slot->mInstance = instance;
  }
  mFinished = false;
  state = kEffectsRunning;
}

// Works in two phases and has to be called repeatedly. The first call freezes the instances; later
// calls wait until no particle is left and then release them all together. With 3 and 0 live
// particles nothing is released; at 0 and 0 both instances go and the state becomes none.
void EFireObject::FadeOut(BLList<FireEffectSlot*>& slots, int32_t& state) {
  if (state == kEffectsRunning) {
    for (auto* node = slots.GetHead(); node != nullptr; node = node->GetNext()) {
      if (node->mValue->mInstance != nullptr) node->mValue->mInstance->Freeze();
    }
    state = kEffectsFading;
    return;
  }
  if (state != kEffectsFading) return;
  for (auto* node = slots.GetHead(); node != nullptr; node = node->GetNext()) {
    const ParticleEffect* instance = node->mValue->mInstance;
    if (instance != nullptr && instance->CountLiveParticles() > 0) return;
  }
  RemoveInstances(slots, state);
}

void EFireObject::RemoveInstances(BLList<FireEffectSlot*>& slots, int32_t& state) {
  if (state == kEffectsNone) return;
  for (auto* node = slots.GetHead(); node != nullptr; node = node->GetNext()) node->mValue->ReleaseInstance();
  state = kEffectsNone;
}

void EFireObject::StartSmallFire() { StartFires(mSmallFires, mSmallFireState); }
void EFireObject::StartLargeFire() { StartFires(mLargeFires, mLargeFireState); }
void EFireObject::FadeOutSmallFire() { FadeOut(mSmallFires, mSmallFireState); }
void EFireObject::FadeOutLargeFire() { FadeOut(mLargeFires, mLargeFireState); }
void EFireObject::RemoveSmallFireEffects() { RemoveInstances(mSmallFires, mSmallFireState); }
void EFireObject::RemoveLargeFireEffects() { RemoveInstances(mLargeFires, mLargeFireState); }

void EFireObject::UpdateEffects() {
  if (mMaterial == nullptr) {
    BLConsolePrintf("mMaterial missing in EFireObject::UpdateEffects()");
    return;
  }
  const float t = mTemperature;
  const float m = mMaterial->mMaxTemp;
  // At most one branch runs per call, so a change can take several updates. With a maximum of 100
  // and both lists idle, a temperature of 95 starts the large fire on the first call and the small
  // one on the second. At exactly 100 the running large fire lets the small one fade; at 50 the
  // running small fire lets the large one fade. Those fading branches are reached again on later
  // calls, which is what lets FadeOut finish its release.
  if (mLargeFireState != kEffectsRunning && t >= 0.9f * m) {
    StartLargeFire();
  } else if (mLargeFireState != kEffectsNone && t == m) {
    FadeOutSmallFire();
  } else if (mSmallFireState != kEffectsRunning && t < m) {
    StartSmallFire();
  } else if (mSmallFireState != kEffectsNone && t < 0.9f * m) {
    FadeOutLargeFire();
  }
}

// Frozen instances count too, so a fire that is dying out still reports its remaining particles.
int EFireObject::CountParticles() const {
  int count = 0;
  for (const BLList<FireEffectSlot*>* slots : {&mSmallFires, &mLargeFires}) {
    for (auto* node = slots->GetHead(); node != nullptr; node = node->GetNext()) {
      if (node->mValue->mInstance != nullptr) count += node->mValue->mInstance->CountLiveParticles();
    }
  }
  return count;
}

// ---- fire fighting ----

eng::Vec4 EFireObject::GetExtinguishPosition(eng::Vec4& out, const Actor* target, int approachType,
                                             eng::Vec4* direction) const {
  out = GetCenter();
  // Without a target the centre is the answer and the direction argument is left unwritten.
  if (target == nullptr) return out;
  const eng::Vec3 targetCentre = Xyz(target->GetCenter());
  const eng::Vec3 raw = targetCentre - Xyz(out);
  eng::Vec3 dir = raw.Normalized();
  if (direction != nullptr) *direction = eng::Vec4{dir.x, dir.y, dir.z, 0.0f};
  // Centres this close may give no usable direction; an x of 1 moves the point off the centre.
  if (raw.Length() < 0.01f) dir.x = 1.0f;
  // The default aim point lies on the side of the fire facing the target, one 2D radius from the
  // centre.
  eng::Vec3 point = Xyz(out) + dir * GetRadius2D();

  // For this approach type a burning effect replaces the default point; if none qualifies, the
  // point and direction computed above stay.
  if (approachType == 28) {
    constexpr float kNone = 1e30f;
    float best = kNone;
    // Keeps the instance with the smallest distance to the target's edge; on a tie the earlier
    // slot wins. Frozen instances are skipped because they are already dying out.
    auto nearest = [&](const BLList<FireEffectSlot*>& slots) {
      for (auto* node = slots.GetHead(); node != nullptr; node = node->GetNext()) {
        const ParticleEffect* instance = node->mValue->mInstance;
        if (instance == nullptr || instance->IsFrozen()) continue;
        const float edge = target->GetEdgeDistance2DToPoint(instance->GetPosition());
        if (edge < best) {
          point = instance->GetPosition();
          best = edge;
        }
      }
    };
    if (mLargeFireState == kEffectsRunning) nearest(mLargeFires);
    // Small flames are looked at only when no large one was found, so a large flame at distance
    // 500 is preferred to a small one at 50.
    if (best == kNone && mSmallFireState == kEffectsRunning) nearest(mSmallFires);
    if (best != kNone && direction != nullptr) {
      // The direction is worked out again because the aim point is now the effect and no longer
      // derived from the fire's centre; it still points towards the target.
      const eng::Vec3 toTarget = (targetCentre - point).Normalized();
      *direction = eng::Vec4{toTarget.x, toTarget.y, toTarget.z, 0.0f};
    }
  }
  out = Point(point);
  return out;
}
