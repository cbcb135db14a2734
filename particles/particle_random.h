// The random numbers of the particle simulation: one sequence of integers 0 to 32767 shared by
// every layer (main thread only). Seeding it makes a simulation repeat exactly.
#pragma once

#include <cstdint>

void ParticleSeedRandom(uint32_t seed);
// The next number, 0 to 32767.
int ParticleRand();
// The next number as 0..1.
inline float ParticleRandU() { return static_cast<float>(ParticleRand()) / 32767.0f; }
// The next number as -1..1.
inline float ParticleRandS() { return static_cast<float>(ParticleRand()) / 16383.5f - 1.0f; }
