// The game's one generator of 15-bit random numbers (0 to 32767): the linear congruential
// generator of the C runtime the game's rules were written against, kept apart from std::rand
// so that tests can seed it and no library call disturbs its sequence. Main thread only.
#pragma once

#include <cstdint>

inline constexpr int kBLRand15Max = 32767;

// Starts the sequence again from the seed (the state after start-up is seed 1).
void BLSeedRand15(uint32_t seed);
// The next number, 0 to 32767.
int BLRand15();
// The next number as a value in [a, b]: a + (r / 32767) × (b − a).
inline float BLRand15Range(float a, float b) {
  return a + (static_cast<float>(BLRand15()) / static_cast<float>(kBLRand15Max)) * (b - a);
}
