// Pseudo-random generator that doubles as the base library's hash function.
#pragma once

#include <cstddef>
#include <cstdint>

// Four 32-bit words of state stepped by a multiply-xor recurrence with a table of nine
// parameters. Hashing: construct with the default table (zero state), mix the data in and
// take Next() as the hash. Equal table and state give equal outputs on every machine.
class BLRandom {
 public:
  // The default parameter table, shared by every generator built without one of its own.
  // P0 the addend, P1..P4 four odd multipliers, P5..P8 four XOR masks:
  //   P0 = 0x9E3779B9
  //   P1 = 0x85EBCA6B  P2 = 0xC2B2AE35  P3 = 0x27D4EB2F  P4 = 0x165667B1
  //   P5 = 0x5BD1E995  P6 = 0xCC9E2D51  P7 = 0x1B873593  P8 = 0xE6546B64
  // Hashes computed with it are compared between peers and stored in files: never change it.
  static const uint32_t kDefaultTable[9];

  // Uses the given nine-word table, or the default one when null; all state words 0.
  // The table is not copied and must outlive the generator.
  explicit BLRandom(const uint32_t* table = nullptr);

  // s0 = millisecond tick count, s1 = s2 = s3 = 0.
  void Seed();
  // s0 = value, s1 = s2 = s3 = 0.
  void Seed(uint32_t value);

  // One step; returns the new s3.
  uint32_t Next();
  // One step; the new s3 scaled to [0, 1). Never returns 1.0.
  float NextFloat();
  // One step; the new s3 modulo n. n = 0 yields the raw s3.
  uint32_t NextInt(uint32_t n);
  // True at once, without a step, when p >= 1; otherwise one step and true with probability p.
  bool Chance(double p);

  // s0 += value, then one step whose output is discarded.
  void Mix(uint32_t value);
  // Mix of each byte as an unsigned value.
  void MixBytes(const void* data, size_t count);
  // Mix of each character as a signed 8-bit value, up to the terminator.
  void MixString(const char* text);
  // Mix of each character as an unsigned 16-bit value, up to the terminator.
  void MixString(const char16_t* text);

  // Copy the four state words out or in (the parameter table is not part of the state).
  void GetState(uint32_t out[4]) const;
  void SetState(const uint32_t in[4]);

 private:
  uint32_t s_[4] = {0, 0, 0, 0};
  const uint32_t* params_;
};
