#include "baselib/random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

// Expected values below were computed by hand from the stepping rule
// t = P0 + (P5^s0)P1 + (P6^s1)P2 + (P7^s2)P3 + (P8^s3)P4, s3' = rotl(t, 1),
// independently of this implementation.

namespace {

// A table whose step output does not depend on the state: t = P0 (all multipliers 1 and
// masks 0 with a zero state), so Next() yields rotl(P0, 1).
std::vector<uint32_t> ConstantTable(uint32_t output) {
  const uint32_t t = (output >> 1) | (output << 31);  // rotate right: rotl undoes it
  return {t, 1, 1, 1, 1, 0, 0, 0, 0};
}

}  // namespace

TEST(BLRandom, DefaultTableIsFixed) {
  const uint32_t expected[9] = {0x9E3779B9u, 0x85EBCA6Bu, 0xC2B2AE35u, 0x27D4EB2Fu, 0x165667B1u,
                                0x5BD1E995u, 0xCC9E2D51u, 0x1B873593u, 0xE6546B64u};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(BLRandom::kDefaultTable[i], expected[i]) << i;
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(BLRandom::kDefaultTable[i] & 1u, 1u) << "odd multiplier";
}

TEST(BLRandom, SequencesFromDefaultTable) {
  BLRandom zero;
  EXPECT_EQ(zero.Next(), 0x17a2bfccu);
  EXPECT_EQ(zero.Next(), 0x489d07d5u);
  EXPECT_EQ(zero.Next(), 0x2fe82d2fu);

  BLRandom r;
  r.Seed(12345);
  const uint32_t expected[] = {0xaeb3bf06u, 0x389e5309u, 0xd29866fbu, 0xf3956670u, 0xdb44fc9cu};
  for (uint32_t e : expected) EXPECT_EQ(r.Next(), e);

  // Reseeding starts over; the state holds the last four outputs after four steps.
  r.Seed(12345);
  for (int i = 0; i < 4; ++i) r.Next();
  uint32_t state[4];
  r.GetState(state);
  EXPECT_EQ(state[0], 0xaeb3bf06u);
  EXPECT_EQ(state[3], 0xf3956670u);
}

TEST(BLRandom, OwnTableStepsByHand) {
  const uint32_t table[9] = {1, 3, 5, 7, 9, 0, 0, 0, 0};
  BLRandom r(table);
  const uint32_t in[4] = {1, 2, 3, 4};
  r.SetState(in);
  // 1 + 1*3 + 2*5 + 3*7 + 4*9 = 71, rotated left: 142.
  EXPECT_EQ(r.Next(), 142u);
  // 1 + 2*3 + 3*5 + 4*7 + 142*9 = 1328, rotated left: 2656.
  EXPECT_EQ(r.Next(), 2656u);
  uint32_t out[4];
  r.GetState(out);
  EXPECT_EQ(out[0], 3u);
  EXPECT_EQ(out[1], 4u);
  EXPECT_EQ(out[2], 142u);
  EXPECT_EQ(out[3], 2656u);

  // The top bit of t wraps round into bit 0.
  const auto wrap = ConstantTable(0x00000001u);
  BLRandom w(wrap.data());
  EXPECT_EQ(w.Next(), 0x00000001u);
}

TEST(BLRandom, StateRoundTripReproducesSequence) {
  BLRandom a;
  a.Seed(987654321u);
  a.Next();
  uint32_t saved[4];
  a.GetState(saved);
  std::vector<uint32_t> first;
  for (int i = 0; i < 16; ++i) first.push_back(a.Next());

  BLRandom b;
  b.SetState(saved);
  for (uint32_t v : first) EXPECT_EQ(b.Next(), v);
}

TEST(BLRandom, SeedFromClockClearsUpperWords) {
  BLRandom r;
  const uint32_t junk[4] = {1, 2, 3, 4};
  r.SetState(junk);
  r.Seed();
  uint32_t s[4];
  r.GetState(s);
  EXPECT_EQ(s[1], 0u);
  EXPECT_EQ(s[2], 0u);
  EXPECT_EQ(s[3], 0u);
}

TEST(BLRandom, Hashes) {
  // Empty input: the hash is the first output of the zero state.
  BLRandom empty;
  empty.MixString("");
  EXPECT_EQ(empty.Next(), 0x17a2bfccu);

  BLRandom narrow;
  narrow.MixString("abc");
  EXPECT_EQ(narrow.Next(), 0xfc1f3082u);

  BLRandom wide;
  wide.MixString(u"abc");
  EXPECT_EQ(wide.Next(), 0xfc1f3082u);

  BLRandom bytes;
  bytes.MixBytes("abc", 3);
  EXPECT_EQ(bytes.Next(), 0xfc1f3082u);

  // A narrow character of 128 and above counts as negative: E9 adds 2^32 - 23 to s0,
  // while the same byte through MixBytes or as a wide character adds 0xE9.
  BLRandom signedChar;
  signedChar.MixString("\xe9");
  EXPECT_EQ(signedChar.Next(), 0x686b3548u);
  BLRandom viaMix;
  viaMix.Mix(0u - 23u);
  EXPECT_EQ(viaMix.Next(), 0x686b3548u);

  BLRandom unsignedByte;
  unsignedByte.MixBytes("\xe9", 1);
  EXPECT_EQ(unsignedByte.Next(), 0xbff280aau);
  BLRandom wideE9;
  wideE9.MixString(u"\u00e9");
  EXPECT_EQ(wideE9.Next(), 0xbff280aau);

  BLRandom wideTop;
  wideTop.MixString(u"\uffff");
  EXPECT_EQ(wideTop.Next(), 0x69f45e41u);
}

TEST(BLRandom, NextIntStaysInRange) {
  BLRandom r;
  r.Seed(7);
  const uint32_t expected[] = {2, 5, 7, 1, 2};
  for (uint32_t e : expected) EXPECT_EQ(r.NextInt(10), e);

  BLRandom one;
  one.Seed(99);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(one.NextInt(1), 0u);

  // n = 0 would divide by zero; it yields the raw output instead.
  BLRandom a, b;
  a.Seed(5);
  b.Seed(5);
  EXPECT_EQ(a.NextInt(0), b.Next());
}

TEST(BLRandom, NextFloatStaysBelowOne) {
  const float belowOne = std::nextafter(1.0f, 0.0f);
  struct Case {
    uint32_t output;
    float expected;
  };
  const Case cases[] = {
      {0x00000000u, 0.0f},
      {0x80000000u, 0.5f},
      {0x40000000u, 0.25f},
      {0xFFFFFF7Fu, belowOne},  // rounds down on its own
      {0xFFFFFF80u, belowOne},  // exactly halfway: would round to 1.0
      {0xFFFFFFFFu, belowOne},  // would round to 1.0
  };
  for (const Case& c : cases) {
    const auto table = ConstantTable(c.output);
    BLRandom r(table.data());
    const float f = r.NextFloat();
    EXPECT_EQ(f, c.expected) << std::hex << c.output;
    EXPECT_LT(f, 1.0f);
  }

  BLRandom r;
  r.Seed(3);
  for (int i = 0; i < 10000; ++i) {
    const float f = r.NextFloat();
    ASSERT_GE(f, 0.0f);
    ASSERT_LT(f, 1.0f);
  }
}

TEST(BLRandom, Chance) {
  BLRandom r;
  r.Seed(42);
  uint32_t before[4], after[4];
  r.GetState(before);
  EXPECT_TRUE(r.Chance(1.0));
  EXPECT_TRUE(r.Chance(2.5));
  r.GetState(after);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(before[i], after[i]) << "p >= 1 takes no step";

  // p = 0 is false and takes one step.
  BLRandom ref;
  ref.Seed(42);
  EXPECT_FALSE(r.Chance(0.0));
  ref.Next();
  r.GetState(after);
  ref.GetState(before);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(before[i], after[i]);

  // The threshold is p * 2^32 truncated: 0.5 passes everything below 0x80000000.
  const auto low = ConstantTable(0x7FFFFFFFu);
  const auto high = ConstantTable(0x80000000u);
  BLRandom lowGen(low.data()), highGen(high.data());
  EXPECT_TRUE(lowGen.Chance(0.5));
  EXPECT_FALSE(highGen.Chance(0.5));

  // A negative or NaN probability never passes (but still takes its step).
  const auto zero = ConstantTable(0u);
  BLRandom z(zero.data());
  EXPECT_FALSE(z.Chance(-0.5));
  EXPECT_FALSE(z.Chance(std::nan("")));
  EXPECT_FALSE(z.Chance(0.0));  // 0 < 0 is false
}

TEST(BLRandom, NullStringsMixNothing) {
  BLRandom a, b;
  a.MixString(static_cast<const char*>(nullptr));
  a.MixString(static_cast<const char16_t*>(nullptr));
  a.MixBytes(nullptr, 0);
  EXPECT_EQ(a.Next(), b.Next());
}

// MixBytes is the same steps as Mix of each byte, for a long buffer of every byte value, from a
// state already stepped, with the default table and with an own one; the state after it too.
TEST(BLRandom, MixBytesStepsAsMixOfEachByte) {
  std::vector<unsigned char> bytes;
  for (int i = 0; i < 3000; ++i) bytes.push_back(static_cast<unsigned char>((i * 97 + i / 256) & 0xFF));
  const uint32_t own[9] = {7, 0x80000001u, 3, 0xFFFFFFFFu, 11, 0xAAAAAAAAu, 1, 0, 0x12345678u};
  for (const uint32_t* table : {static_cast<const uint32_t*>(nullptr), own}) {
    BLRandom whole(table);
    BLRandom byByte(table);
    const uint32_t start[4] = {0xDEADBEEFu, 1, 0x80000000u, 42};
    whole.SetState(start);
    byByte.SetState(start);
    whole.MixBytes(bytes.data(), bytes.size());
    for (const unsigned char b : bytes) byByte.Mix(b);
    uint32_t a[4];
    uint32_t b[4];
    whole.GetState(a);
    byByte.GetState(b);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(a[i], b[i]) << i;
    EXPECT_EQ(whole.Next(), byByte.Next());
  }
}
