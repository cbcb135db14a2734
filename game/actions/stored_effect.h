// The particle effect an action record stores (a vehicle's dust, a walker's trail): the effect's
// state when there was one, then its template name.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "baselib/archive.h"
#include "baselib/blstring.h"
#include "particles/particle_effect.h"
#include "particles/particle_manager.h"
#include "particles/particle_snapshot.h"

namespace action_reading {

// Reads the stored effect (when `hasEffect`) into a new effect of the default template, then its
// name. Without a particle manager the state is read into a scratch effect and dropped (`effect`
// is null). A failed read or a name longer than `maxNameLength` fails the archive, releases what
// was made and returns false.
inline bool ReadStoredEffect(BLArchive& archive, bool hasEffect, int32_t maxNameLength, ParticleEffect*& effect,
                             BLString& name) {
  effect = nullptr;
  if (hasEffect && !ReadParticleEffectInto(archive, "default", effect)) return false;
  ParticleManager* manager = ParticleManager::Get();
  archive.ReadString(name);
  if (archive.HasFailed() || name.GetLength() > maxNameLength) {
    archive.SetFailed();
    if (effect != nullptr && manager != nullptr) manager->ReleaseEffect(effect);
    effect = nullptr;
    return false;
  }
  return true;
}

}  // namespace action_reading
