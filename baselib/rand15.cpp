/*
 * Steps one shared 32-bit state, with unsigned wraparound as the modulus, and returns bits 16 to
 * 30.
 */
#include "baselib/rand15.h"
#include "baselib/rand15_state.h"

namespace {

uint32_t gState = 1;

}  // namespace

void BLSeedRand15(uint32_t seed) { gState = seed; }

uint32_t BLRand15State() { return gState; }

int BLRand15() {
  gState = gState * 214013u + 2531011u;
  return static_cast<int>((gState >> 16) & 0x7FFFu);
}
