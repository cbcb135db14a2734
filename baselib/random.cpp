#include "baselib/random.h"

#include <chrono>
#include <cmath>

const uint32_t BLRandom::kDefaultTable[9] = {
    0x9E3779B9u,                                      // addend
    0x85EBCA6Bu, 0xC2B2AE35u, 0x27D4EB2Fu, 0x165667B1u,  // odd multipliers
    0x5BD1E995u, 0xCC9E2D51u, 0x1B873593u, 0xE6546B64u,  // XOR masks
};

BLRandom::BLRandom(const uint32_t* table) : params_(table ? table : kDefaultTable) {}

void BLRandom::Seed() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
  Seed(static_cast<uint32_t>(ms));
}

void BLRandom::Seed(uint32_t value) {
  s_[0] = value;
  s_[1] = s_[2] = s_[3] = 0;
}

uint32_t BLRandom::Next() {
  const uint32_t* p = params_;
  const uint32_t t = p[0] + (p[5] ^ s_[0]) * p[1] + (p[6] ^ s_[1]) * p[2] +
                     (p[7] ^ s_[2]) * p[3] + (p[8] ^ s_[3]) * p[4];
  s_[0] = s_[1];
  s_[1] = s_[2];
  s_[2] = s_[3];
  s_[3] = (t << 1) | (t >> 31);
  return s_[3];
}

float BLRandom::NextFloat() {
  // The product is exact in double; rounding to float can reach 1.0 for outputs within
  // 2^-25 of 2^32, so such results are held at the largest float below 1.
  const double v = static_cast<double>(Next()) * (1.0 / 4294967296.0);
  const float f = static_cast<float>(v);
  return f < 1.0f ? f : std::nextafter(1.0f, 0.0f);
}

uint32_t BLRandom::NextInt(uint32_t n) {
  const uint32_t v = Next();
  return n != 0 ? v % n : v;
}

bool BLRandom::Chance(double p) {
  if (p >= 1.0) return true;
  const uint32_t v = Next();
  // Below 0 (or NaN) nothing passes; the threshold is p * 2^32 truncated.
  if (!(p > 0.0)) return false;
  const uint32_t threshold = static_cast<uint32_t>(static_cast<uint64_t>(p * 4294967296.0));
  return v < threshold;
}

void BLRandom::Mix(uint32_t value) {
  s_[0] += value;
  Next();
}

void BLRandom::MixBytes(const void* data, size_t count) {
  // Mix of each byte, with the state and the table in locals: through the members every byte's
  // step would store and reload them, since the bytes may alias them. The same steps as Mix.
  const auto* bytes = static_cast<const unsigned char*>(data);
  const uint32_t* p = params_;
  const uint32_t p0 = p[0], p1 = p[1], p2 = p[2], p3 = p[3], p4 = p[4];
  const uint32_t p5 = p[5], p6 = p[6], p7 = p[7], p8 = p[8];
  uint32_t s0 = s_[0], s1 = s_[1], s2 = s_[2], s3 = s_[3];
  for (size_t i = 0; i < count; ++i) {
    s0 += bytes[i];
    const uint32_t t = p0 + (p5 ^ s0) * p1 + (p6 ^ s1) * p2 + (p7 ^ s2) * p3 + (p8 ^ s3) * p4;
    s0 = s1;
    s1 = s2;
    s2 = s3;
    s3 = (t << 1) | (t >> 31);
  }
  s_[0] = s0;
  s_[1] = s1;
  s_[2] = s2;
  s_[3] = s3;
}

void BLRandom::MixString(const char* text) {
  if (!text) return;
  for (; *text; ++text) {
    Mix(static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*text))));
  }
}

void BLRandom::MixString(const char16_t* text) {
  if (!text) return;
  for (; *text; ++text) Mix(static_cast<uint32_t>(static_cast<uint16_t>(*text)));
}

void BLRandom::GetState(uint32_t out[4]) const {
  for (int i = 0; i < 4; ++i) out[i] = s_[i];
}

void BLRandom::SetState(const uint32_t in[4]) {
  for (int i = 0; i < 4; ++i) s_[i] = in[i];
}
