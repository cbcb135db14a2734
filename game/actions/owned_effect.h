// A particle effect an action owns: made by its template name, released with the action, and
// stored in the action's record as a presence flag followed, when present, by the effect's state
// (read back into an effect made again by the name). The owner keeps the effect's identifier, not
// its address, and resolves it on every use: an effect the manager has let go of is gone for the
// owner too, even when a newer effect took its slot or its memory.
//
// Main thread only.
#pragma once

#include "particles/particle_effect_id.h"

class BLArchive;
class ParticleEffect;

class OwnedEffect {
 public:
  // The template name; null for an owner that is always given the name (Use).
  explicit OwnedEffect(const char* name) : mName(name) {}
  ~OwnedEffect() { Release(); }
  OwnedEffect(const OwnedEffect&) = delete;
  OwnedEffect& operator=(const OwnedEffect&) = delete;
  // A new effect (the old one released); null without a particle manager or template.
  ParticleEffect* Create();
  // The effect while the particle manager still has it, else a new one made of the template
  // `name` (the record still reads back into the owner's own name); null without a particle
  // manager or template.
  ParticleEffect* Use(const char* name);
  // The effect while the particle manager still has it.
  ParticleEffect* Get() const;
  // Takes an effect made elsewhere (by a name known only then, or read from a record) as the
  // owner's; the old one is released unless it is that effect. None for null.
  ParticleEffect* Adopt(ParticleEffect* effect);
  // Releases the owner's effect when it still lives (nothing else), and forgets it.
  void Release();
  // Stops the owner's effect (frozen first when asked) and leaves it to the particle manager,
  // which releases it once its particles are gone; the owner forgets it.
  void LetGo(bool freeze);
  void Write(BLArchive& archive) const;
  // False (the archive failed, nothing kept) for a short or refused record.
  bool Read(BLArchive& archive);

 private:
  const char* mName;
  ParticleEffectId mEffect;
};
