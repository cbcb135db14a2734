/*
 * Serves each number from the innermost scope's generator, or from one shared generator when no
 * scope lives. Seeding and the state calls reach the shared one even inside a scope.
 */
#include "particles/particle_random.h"

#include "baselib/random.h"

namespace {

BLRandom& Generator() {
  static BLRandom generator;
  return generator;
}

// The generator of the innermost living scope, or null.
BLRandom* gScoped = nullptr;

}  // namespace

ParticleRandomScope::ParticleRandomScope(BLRandom& generator) : mOuter(gScoped) { gScoped = &generator; }

// Scopes must end in reverse order of their making.
ParticleRandomScope::~ParticleRandomScope() { gScoped = mOuter; }

void ParticleSeedRandom(uint32_t seed) { Generator().Seed(seed); }

void ParticleGetRandomState(uint32_t out[4]) { Generator().GetState(out); }

void ParticleSetRandomState(const uint32_t in[4]) { Generator().SetState(in); }

int ParticleRand() { return static_cast<int>((gScoped != nullptr ? *gScoped : Generator()).NextInt(32768u)); }
