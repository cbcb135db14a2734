/*
 * Ties one particle effect to its owner through an identifier that is looked up in the particle
 * manager on each use. Creating, using and reading back all end in Adopt, which replaces the held
 * effect. Release destroys it, while LetGo leaves it to fade out under the manager. Without a
 * manager, lookups give null and nothing is created.
 */
#include "game/actions/owned_effect.h"

#include "baselib/archive.h"
#include "particles/particle_effect.h"
#include "particles/particle_manager.h"
#include "particles/particle_snapshot.h"

ParticleEffect* OwnedEffect::Adopt(ParticleEffect* effect) {
  // Adopting the effect already held must not reach Release, which would destroy the effect being
  // kept.
  if (effect != nullptr && effect == Get()) return effect;
  Release();
  mEffect = effect != nullptr ? effect->GetId() : ParticleEffectId{};
  return effect;
}

ParticleEffect* OwnedEffect::Create() {
  Release();
  ParticleManager* particles = ParticleManager::Get();
  return Adopt(particles != nullptr && mName != nullptr ? particles->CreateEffect(mName) : nullptr);
}

ParticleEffect* OwnedEffect::Use(const char* name) {
  if (ParticleEffect* effect = Get()) return effect;
  ParticleManager* particles = ParticleManager::Get();
  return Adopt(particles != nullptr && name != nullptr ? particles->CreateEffect(name) : nullptr);
}

ParticleEffect* OwnedEffect::Get() const {
  const ParticleManager* particles = ParticleManager::Get();
  return particles != nullptr ? particles->FindEffect(mEffect) : nullptr;
}

void OwnedEffect::Release() {
  // The manager is not tested again, because Get returns an effect only when there is one.
  if (ParticleEffect* effect = Get()) ParticleManager::Get()->ReleaseEffect(effect);
  mEffect = ParticleEffectId{};
}

void OwnedEffect::LetGo(bool freeze) {
  if (ParticleEffect* effect = Get()) {
    if (freeze) effect->Freeze();
    effect->Stop();
    effect->SetAutoRelease(true);
  }
  mEffect = ParticleEffectId{};
}

void OwnedEffect::Write(BLArchive& archive) const {
  ParticleEffect* effect = Get();
  archive.WriteBool(effect != nullptr);
  if (effect != nullptr) {
    ParticleEffectState state(*effect);
    archive.WriteParticleEffect(state);
  }
}

bool OwnedEffect::Read(BLArchive& archive) {
  bool present = false;
  archive.ReadBool(present);
  if (archive.HasFailed()) return false;
  if (!present) {
    Release();
    return true;
  }
  // The state goes into an effect made again by its name, or is read and dropped without one.
  ParticleEffect* effect = nullptr;
  // A failed read returns before Adopt, so the effect held until then is left alone.
  if (!ReadParticleEffectInto(archive, mName, effect)) return false;
  Adopt(effect);
  return true;
}
