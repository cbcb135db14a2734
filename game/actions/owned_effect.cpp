#include "game/actions/owned_effect.h"

#include "baselib/archive.h"
#include "particles/particle_effect.h"
#include "particles/particle_manager.h"
#include "particles/particle_snapshot.h"

ParticleEffect* OwnedEffect::Create() {
  Release();
  ParticleManager* particles = ParticleManager::Get();
  mEffect = particles != nullptr ? particles->CreateEffect(mName) : nullptr;
  return mEffect;
}

ParticleEffect* OwnedEffect::Use(const char* name) {
  if (ParticleEffect* effect = Get()) return effect;
  ParticleManager* particles = ParticleManager::Get();
  mEffect = particles != nullptr ? particles->CreateEffect(name) : nullptr;
  return mEffect;
}

ParticleEffect* OwnedEffect::Get() const {
  const ParticleManager* particles = ParticleManager::Get();
  return mEffect != nullptr && particles != nullptr && particles->IsLive(mEffect) ? mEffect : nullptr;
}

void OwnedEffect::Release() {
  if (ParticleEffect* effect = Get()) ParticleManager::Get()->ReleaseEffect(effect);
  mEffect = nullptr;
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
  if (!ReadParticleEffectInto(archive, mName, effect)) return false;
  Release();
  mEffect = effect;
  return true;
}
