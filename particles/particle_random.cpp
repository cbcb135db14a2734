#include "particles/particle_random.h"

#include "baselib/random.h"

namespace {

BLRandom& Generator() {
  static BLRandom generator;
  return generator;
}

}  // namespace

void ParticleSeedRandom(uint32_t seed) { Generator().Seed(seed); }

int ParticleRand() { return static_cast<int>(Generator().NextInt(32768u)); }
