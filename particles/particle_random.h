// The random numbers of the particle simulation: sequences of integers 0 to 32767 (main thread
// only). An effect of the manager draws from a generator of its own while it runs its frame
// (ParticleRandomScope), seeded from the shared sequence when the effect is made, so that what
// an effect draws does not hang on the order in which the effects run theirs; everything else
// draws from the shared sequence. Seeding it makes a simulation repeat exactly.
#pragma once

#include <cstdint>

class BLRandom;

// While one lives, the numbers come from the generator (the innermost scope's).
class ParticleRandomScope {
 public:
  explicit ParticleRandomScope(BLRandom& generator);
  ~ParticleRandomScope();
  ParticleRandomScope(const ParticleRandomScope&) = delete;
  ParticleRandomScope& operator=(const ParticleRandomScope&) = delete;

 private:
  BLRandom* mOuter;
};

void ParticleSeedRandom(uint32_t seed);
// The shared sequence's state (four words), as a savegame keeps it, and the state set again:
// the effects a loaded game makes draw what those of the saved one would have drawn.
void ParticleGetRandomState(uint32_t out[4]);
void ParticleSetRandomState(const uint32_t in[4]);
// The next number, 0 to 32767.
int ParticleRand();
// The next number as 0..1.
inline float ParticleRandU() { return static_cast<float>(ParticleRand()) / 32767.0f; }
// The next number as -1..1.
inline float ParticleRandS() { return static_cast<float>(ParticleRand()) / 16383.5f - 1.0f; }
