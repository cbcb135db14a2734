// The saved state of a running particle effect: a flat little-endian byte image of the effect,
// its layers, their particle slots and their child effects, so that a saved game restores an
// effect in mid-flight. ParticleEffect::WriteState / ReadState make and read the image; the
// typed archive moves it as one block through its scratch buffer (BLArchive::
// WriteParticleEffect / ReadParticleEffect with a ParticleEffectState).
#pragma once

#include <cstdint>

#include "baselib/archive.h"

class ParticleEffect;
struct ParticleEffectDesc;

// Size of the fixed trailers: the effect's after its layers, a layer's after its child slots.
inline constexpr int kParticleEffectTrailerSize = 163;
inline constexpr int kParticleLayerTrailerSize = 80;
// Bytes of one stored particle slot.
inline constexpr int kParticleRecordSize = 144;

// The bytes a descriptor takes in a layer image.
int ParticleDescriptorBlockSize(const ParticleEffectDesc& desc);

// Bytes of the effect's own random numbers after its image in an archive's block.
inline constexpr int kParticleRandomStateSize = 16;

// An effect seen by the archive as a packed state: the image, then the four words of the
// effect's own random numbers (older blocks end with the image, and the effect's numbers go on
// as they are). LoadState accepts a block only when the image and those words use every byte.
class ParticleEffectState : public BLPackedState {
 public:
  explicit ParticleEffectState(ParticleEffect& effect) : mEffect(effect) {}
  int SaveState(uint8_t* buffer, int capacity) override;
  bool LoadState(const uint8_t* buffer, int size) override;

 private:
  ParticleEffect& mEffect;
};

// Reads a stored effect's state into a new effect of the particle manager's template `name`.
// Without a manager or the template the state is read into a scratch effect and dropped
// (`effect` null). False when the archive fails; the new effect is released then.
bool ReadParticleEffectInto(BLArchive& archive, const char* name, ParticleEffect*& effect);
