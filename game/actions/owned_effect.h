// A particle effect an action owns: made by its template name, released with the action, and
// stored in the action's record as a presence flag followed, when present, by the effect's state
// (read back into an effect made again by the name).
//
// Main thread only.
#pragma once

class BLArchive;
class ParticleEffect;

class OwnedEffect {
 public:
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
  void Release();
  void Write(BLArchive& archive) const;
  // False (the archive failed, nothing kept) for a short or refused record.
  bool Read(BLArchive& archive);

 private:
  const char* mName;
  ParticleEffect* mEffect = nullptr;
};
