// The state of the game's 15-bit random numbers (baselib/rand15.h), for the savegame: seeding
// the generator with it (BLSeedRand15) goes on with the same sequence.
#pragma once

#include <cstdint>

uint32_t BLRand15State();
