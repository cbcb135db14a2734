#include "net/bitstream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// The stream's bits as a string of '0' and '1'.
std::string Bits(const NetBitStream& s) {
  std::string out;
  for (uint32_t i = 0; i < s.GetBitLength(); ++i) out.push_back(s.BitAt(i) ? '1' : '0');
  return out;
}

void WriteBitString(NetBitStream& s, const std::string& bits) {
  for (char c : bits) s.WriteBit(c == '1');
}

// Byte i of the concatenated blocks.
uint8_t ByteAt(const NetBitStream& s, uint32_t i) {
  return s.GetBlocks()[i / NetBitStream::kBlockSize][i % NetBitStream::kBlockSize];
}

// Bits of a stream held by pointer.
template <typename P>
std::string BitsOf(const P& s) {
  std::string out;
  for (uint32_t i = 0; i < s->GetBitLength(); ++i) out.push_back(s->BitAt(i) ? '1' : '0');
  return out;
}

}  // namespace

TEST(NetBitStream, ValueLayout) {
  NetBitStream s;
  WriteBitString(s, "101");
  s.WriteU16(0x1234, 16);
  EXPECT_EQ(s.GetBitLength(), 19u);
  EXPECT_EQ(Bits(s), "101" "00110100" "00010010");

  NetBitStream t;
  t.WriteU16(0xABC, 12);  // the byte 0xBC, then the four bits 1010
  EXPECT_EQ(Bits(t), "10111100" "1010");
  EXPECT_EQ(ByteAt(t, 0), 0xBC);
  EXPECT_EQ(ByteAt(t, 1), 0xA0);

  NetBitStream u;
  u.WriteU16(0x1234, 16);
  EXPECT_EQ(ByteAt(u, 0), 0x34);
  EXPECT_EQ(ByteAt(u, 1), 0x12);

  NetBitStream w;
  w.Write32(0x11223344u);
  w.Write64(0x0102030405060708ull);
  const uint8_t expected[] = {0x44, 0x33, 0x22, 0x11, 8, 7, 6, 5, 4, 3, 2, 1};
  ASSERT_EQ(w.GetBitLength(), 96u);
  for (uint32_t i = 0; i < sizeof expected; ++i) EXPECT_EQ(ByteAt(w, i), expected[i]) << i;

  // WriteBits: whole bytes, then the low n % 8 bits of the next one from the top down.
  NetBitStream b;
  const uint8_t src[] = {0xF0, 0x0D};
  b.WriteBits(src, 13);
  EXPECT_EQ(Bits(b), "11110000" "01101");
}

TEST(NetBitStream, WidthClamping) {
  NetBitStream s;
  s.WriteU8(0xFF, 0);  // nothing
  s.WriteU16(0xFFFF, 0);
  s.WriteU32(0xFFFFFFFF, 0);
  s.WriteU64(~0ull, 0);
  EXPECT_EQ(s.GetBitLength(), 0u);
  s.WriteU8(0x05, 20);  // at most 8
  EXPECT_EQ(s.GetBitLength(), 8u);
  s.WriteS8(0, 0);  // signed: 0 bits write one
  EXPECT_EQ(s.GetBitLength(), 9u);
  s.WriteS16(-1, 99);
  EXPECT_EQ(s.GetBitLength(), 25u);
  s.WriteS32(5, 40);
  EXPECT_EQ(s.GetBitLength(), 57u);
  s.WriteS64(5, 70);
  s.WriteU64(5, 70);
  EXPECT_EQ(s.GetBitLength(), 185u);
}

TEST(NetBitStream, SignedValues) {
  NetBitStream s;
  s.WriteS8(-1, 3);
  EXPECT_EQ(Bits(s), "111");
  int8_t sv = 0;
  ASSERT_TRUE(s.ReadS8(sv, 3));
  EXPECT_EQ(sv, -1);
  s.SetReadPosition(0);
  uint8_t uv = 0;
  ASSERT_TRUE(s.ReadU8(uv, 3));
  EXPECT_EQ(uv, 7);

  // A negative value out of range gets its bits from n - 1 up set: -5 in 3 bits is 111.
  NetBitStream clip;
  clip.WriteS32(-5, 3);
  EXPECT_EQ(Bits(clip), "111");
  // -4 fits: 100.
  NetBitStream fit;
  fit.WriteS16(-4, 3);
  EXPECT_EQ(Bits(fit), "100");

  // Round trips at assorted widths.
  struct Case {
    int64_t value;
    uint32_t bits;
  };
  const Case cases[] = {{0, 1},      {-1, 1},        {3, 3},           {-4, 3},
                        {127, 8},    {-128, 8},      {-300, 10},       {32767, 16},
                        {-32768, 16}, {-123456, 20}, {INT32_MIN, 32},  {INT32_MAX, 32},
                        {-5, 33},    {INT64_MIN, 64}, {INT64_MAX, 64}, {-1234567890123ll, 45}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    NetBitStream r;
    r.WriteS64(c.value, c.bits);
    EXPECT_EQ(r.GetBitLength(), c.bits);
    int64_t back = 0;
    ASSERT_TRUE(r.ReadS64(back, c.bits));
    EXPECT_EQ(back, c.value);
    if (c.bits <= 32) {
      NetBitStream r32;
      r32.WriteS32(static_cast<int32_t>(c.value), c.bits);
      int32_t b32 = 0;
      ASSERT_TRUE(r32.ReadS32(b32, c.bits));
      EXPECT_EQ(b32, c.value);
    }
    if (c.bits <= 16) {
      NetBitStream r16;
      r16.WriteS16(static_cast<int16_t>(c.value), c.bits);
      int16_t b16 = 0;
      ASSERT_TRUE(r16.ReadS16(b16, c.bits));
      EXPECT_EQ(b16, c.value);
    }
  }
}

TEST(NetBitStream, MixedRoundTrip) {
  std::mt19937 rng(1234);
  struct Item {
    int kind;
    uint32_t bits;
    uint64_t value;
  };
  std::vector<Item> items;
  NetBitStream s;
  for (int i = 0; i < 2000; ++i) {
    Item it{static_cast<int>(rng() % 6), 0, (static_cast<uint64_t>(rng()) << 32) | rng()};
    switch (it.kind) {
      case 0: it.bits = 1 + rng() % 8; it.value &= (1u << it.bits) - 1; s.WriteU8(static_cast<uint8_t>(it.value), it.bits); break;
      case 1: it.bits = 1 + rng() % 16; it.value &= (1u << it.bits) - 1; s.WriteU16(static_cast<uint16_t>(it.value), it.bits); break;
      case 2: it.bits = 1 + rng() % 32; it.value &= (it.bits == 32 ? ~0ull : (1ull << it.bits) - 1) & 0xFFFFFFFFull; s.WriteU32(static_cast<uint32_t>(it.value), it.bits); break;
      case 3: it.bits = 1 + rng() % 64; if (it.bits < 64) it.value &= (1ull << it.bits) - 1; s.WriteU64(it.value, it.bits); break;
      case 4: it.bits = 1; it.value &= 1; s.WriteBit(it.value != 0); break;
      default: it.bits = 64; s.Write64(it.value); break;
    }
    items.push_back(it);
  }
  uint32_t total = 0;
  for (const Item& it : items) total += it.bits;
  EXPECT_EQ(s.GetBitLength(), total);

  for (const Item& it : items) {
    uint64_t got = 0;
    switch (it.kind) {
      case 0: { uint8_t v; ASSERT_TRUE(s.ReadU8(v, it.bits)); got = v; break; }
      case 1: { uint16_t v; ASSERT_TRUE(s.ReadU16(v, it.bits)); got = v; break; }
      case 2: { uint32_t v; ASSERT_TRUE(s.ReadU32(v, it.bits)); got = v; break; }
      case 3: { ASSERT_TRUE(s.ReadU64(got, it.bits)); break; }
      case 4: { bool v; ASSERT_TRUE(s.ReadBit(v)); got = v ? 1 : 0; break; }
      default: { ASSERT_TRUE(s.Read64(got)); break; }
    }
    ASSERT_EQ(got, it.value);
  }
  EXPECT_EQ(s.GetUnreadBits(), 0u);
}

TEST(NetBitStream, ReadsPastTheEndFail) {
  NetBitStream s;
  s.WriteU8(0xA5, 8);
  s.WriteU8(0x3, 2);
  uint8_t b = 0;
  ASSERT_TRUE(s.ReadU8(b, 8));
  EXPECT_EQ(b, 0xA5);

  // Each failure leaves both the position and the target alone.
  uint8_t u8 = 0x11;
  uint16_t u16 = 0x2222;
  uint32_t u32 = 0x33333333;
  uint64_t u64 = 0x44;
  int8_t s8 = 0x55;
  int64_t s64 = 0x66;
  EXPECT_FALSE(s.ReadU8(u8, 3));
  EXPECT_FALSE(s.ReadU16(u16, 9));
  EXPECT_FALSE(s.Read32(u32));
  EXPECT_FALSE(s.Read64(u64));
  EXPECT_FALSE(s.ReadS8(s8, 3));
  EXPECT_FALSE(s.ReadS64(s64, 64));
  EXPECT_FALSE(s.ReadU8(u8, 0));  // n = 0 fails as well
  EXPECT_FALSE(s.ReadS8(s8, 0));
  uint8_t raw[2] = {0x77, 0x77};
  EXPECT_FALSE(s.ReadBytes(raw, 1));
  EXPECT_FALSE(s.ReadBytes(raw, 0x20000000u));  // 8 * count would overflow
  EXPECT_EQ(u8, 0x11);
  EXPECT_EQ(u16, 0x2222);
  EXPECT_EQ(u32, 0x33333333u);
  EXPECT_EQ(u64, 0x44u);
  EXPECT_EQ(s8, 0x55);
  EXPECT_EQ(s64, 0x66);
  EXPECT_EQ(raw[0], 0x77);
  EXPECT_EQ(s.GetReadPosition(), 8u);

  ASSERT_TRUE(s.ReadU8(u8, 2));
  EXPECT_EQ(u8, 3);
  bool bit = true;
  EXPECT_FALSE(s.ReadBit(bit));
  EXPECT_TRUE(bit);
  EXPECT_EQ(s.GetReadPosition(), 10u);

  NetBitStream empty;
  EXPECT_FALSE(empty.ReadBit(bit));
  EXPECT_FALSE(empty.ReadU8(u8, 1));
}

TEST(NetBitStream, ResetAndReadPosition) {
  NetBitStream s;
  s.Write32(0xDEADBEEF);
  uint32_t v = 0;
  ASSERT_TRUE(s.ReadU32(v, 16));
  s.SetReadPosition(1000);
  EXPECT_EQ(s.GetReadPosition(), 32u);
  s.SetReadPosition(8);
  ASSERT_TRUE(s.ReadU32(v, 8));
  EXPECT_EQ(v, 0xBEu);

  s.Reset(NetBitStream::kRewind);
  EXPECT_EQ(s.GetReadPosition(), 0u);
  EXPECT_EQ(s.GetBitLength(), 32u);

  for (int mode : {0, 2}) {
    NetBitStream r;
    r.WriteBytes("0123456789abcdefghijklmnopqrstuvwxyz", 36);
    const size_t blocks = r.GetBlocks().size();
    r.Reset(mode);
    EXPECT_EQ(r.GetBitLength(), 0u);
    EXPECT_EQ(r.GetReadPosition(), 0u);
    EXPECT_EQ(r.GetBlocks().size(), blocks);  // blocks are kept
    // Old content does not leak into new writes or past the new end.
    r.WriteBit(true);
    EXPECT_EQ(ByteAt(r, 0), 0x80);
    EXPECT_EQ(ByteAt(r, 1), 0x00);
  }
}

TEST(NetBitStream, GrowsAcrossBlocks) {
  NetBitStream s;
  std::vector<uint8_t> data(1000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 37 + 11);
  s.WriteBit(true);  // misaligned from here on
  s.WriteBytes(data.data(), static_cast<uint32_t>(data.size()));
  EXPECT_EQ(s.GetBitLength(), 8001u);
  EXPECT_EQ(s.GetBlocks().size(), (1001u + 31) / 32);
  bool first = false;
  ASSERT_TRUE(s.ReadBit(first));
  EXPECT_TRUE(first);
  std::vector<uint8_t> back(1000);
  ASSERT_TRUE(s.ReadBytes(back.data(), 1000));
  EXPECT_EQ(back, data);
}

TEST(NetBitStream, CopiesAndAppends) {
  NetBitStream a;
  WriteBitString(a, "1100101");
  a.WriteBytes("xyzxyzxyzxyzxyzxyzxyzxyzxyzxyzxyzxyzxyz", 39);
  uint8_t skip;
  ASSERT_TRUE(a.ReadU8(skip, 5));

  NetBitStream copy(a);
  EXPECT_EQ(Bits(copy), Bits(a));
  EXPECT_EQ(copy.GetReadPosition(), 0u);
  EXPECT_NE(copy.GetBlocks()[0], a.GetBlocks()[0]);

  NetBitStream assigned;
  assigned.WriteBytes("junk junk junk junk junk junk junk junk junk", 44);
  assigned = a;
  EXPECT_EQ(Bits(assigned), Bits(a));
  const NetBitStream& assignedAlias = assigned;
  assigned = assignedAlias;  // self-assignment
  EXPECT_EQ(Bits(assigned), Bits(a));

  // Moving hands the blocks over.
  NetBitStream moved(std::move(copy));
  EXPECT_EQ(Bits(moved), Bits(a));
  EXPECT_EQ(copy.GetBitLength(), 0u);  // NOLINT(bugprone-use-after-move): defined as empty
  copy.WriteBit(true);
  EXPECT_EQ(Bits(copy), "1");
  moved = std::move(copy);
  EXPECT_EQ(Bits(moved), "1");

  // From a block list: the blocks are copied; bits past the length are cleared.
  NetBitStream fromBlocks(a.GetBlocks(), 12);
  EXPECT_EQ(Bits(fromBlocks), Bits(a).substr(0, 12));
  EXPECT_EQ(ByteAt(fromBlocks, 1) & 0x0F, 0);
  // A length beyond the blocks given is cut to what they hold.
  NetBitStream::BlockList one = {a.GetBlocks()[0]};
  NetBitStream cut(one, 100000);
  EXPECT_EQ(cut.GetBitLength(), 256u);
  uint8_t ones[NetBitStream::kBlockSize];
  std::memset(ones, 0xFF, sizeof ones);
  NetBitStream fromOnes(NetBitStream::BlockList{ones}, 13);
  EXPECT_EQ(Bits(fromOnes), "1111111111111");
  EXPECT_EQ(ByteAt(fromOnes, 1), 0xF8);
  EXPECT_EQ(ByteAt(fromOnes, 2), 0x00);
  fromOnes.WriteBit(false);  // appending relies on the cleared tail
  fromOnes.WriteU8(0, 3);
  EXPECT_EQ(Bits(fromOnes), "1111111111111" "0000");
  EXPECT_EQ(BitsOf(fromOnes.Compress()->Decompress()), BitsOf(&fromOnes));
    NetBitStream none(NetBitStream::BlockList{}, 50);
  EXPECT_EQ(none.GetBitLength(), 0u);
  NetBitStream::BlockList withNull = {a.GetBlocks()[0], nullptr};
  NetBitStream stopsAtNull(withNull, 300);
  EXPECT_EQ(stopsAtNull.GetBitLength(), 256u);

  // AppendStream rewinds the other stream and appends its first n bits.
  NetBitStream dst;
  WriteBitString(dst, "01");
  NetBitStream src;
  WriteBitString(src, "111000111");
  uint8_t tmp;
  ASSERT_TRUE(src.ReadU8(tmp, 4));
  dst.AppendStream(src, 5);
  EXPECT_EQ(Bits(dst), "01" "11100");
  EXPECT_EQ(src.GetReadPosition(), 5u);
  dst.AppendStream(src, 1000);
  EXPECT_EQ(Bits(dst), "01" "11100" "111000111");
  NetBitStream empty;
  dst.AppendStream(empty, 10);
  dst.AppendStream(src, 0);
  EXPECT_EQ(dst.GetBitLength(), 16u);
  // Appending a stream to itself doubles it.
  dst.AppendStream(dst, 1000);
  EXPECT_EQ(Bits(dst), "0111100111000111" "0111100111000111");

  // CopyTo moves unread bits into another stream.
  NetBitStream from;
  WriteBitString(from, "1011001110");
  ASSERT_TRUE(from.ReadU8(tmp, 2));
  NetBitStream to;
  WriteBitString(to, "0");
  ASSERT_TRUE(from.CopyTo(to, 3));
  EXPECT_EQ(Bits(to), "0" "110");
  EXPECT_EQ(from.GetReadPosition(), 5u);
  ASSERT_TRUE(from.CopyTo(to, 1000));
  EXPECT_EQ(Bits(to), "0" "110" "01110");
  EXPECT_FALSE(from.CopyTo(to, 5));  // nothing left
  EXPECT_FALSE(from.CopyTo(to, 0));
  EXPECT_EQ(to.GetBitLength(), 9u);
}

// A block given back twice, or a pointer the pool never gave out, is refused: the pool would
// otherwise hand one block to two streams.
TEST(NetBitStream, ThePoolRefusesDoubleAndForeignReleases) {
  const size_t before = BLNetBlockPool::InUse();
  uint8_t* block = BLNetBlockPool::Acquire();
  EXPECT_TRUE(BLNetBlockPool::Release(block));
  uint8_t outside[BLNetBlockPool::kBlockSize] = {};
  struct Case {
    const char* name;
    uint8_t* pointer;
  };
  const Case cases[] = {
      {"the same block again", block},
      {"memory of its own", outside},
      {"inside a block, not at its start", block + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(BLNetBlockPool::Release(c.pointer));
    EXPECT_EQ(BLNetBlockPool::InUse(), before);
  }
  // After the refused releases every block is still handed out once only.
  std::vector<uint8_t*> taken;
  for (size_t i = 0; i < BLNetBlockPool::kInitialBlocks * 3; ++i) taken.push_back(BLNetBlockPool::Acquire());
  std::vector<uint8_t*> sorted = taken;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
  for (uint8_t* b : taken) EXPECT_TRUE(BLNetBlockPool::Release(b));
  EXPECT_EQ(BLNetBlockPool::InUse(), before);
}

TEST(NetBitStream, BlocksGoBackToThePool) {
  const size_t before = BLNetBlockPool::InUse();
  {
    NetBitStream s;
    std::vector<uint8_t> data(32 * 5000, 0xAB);  // more blocks than the initial fill
    s.WriteBytes(data.data(), static_cast<uint32_t>(data.size()));
    EXPECT_EQ(BLNetBlockPool::InUse(), before + 5000);
    NetBitStream copy(s);
    EXPECT_EQ(BLNetBlockPool::InUse(), before + 10000);
  }
  EXPECT_EQ(BLNetBlockPool::InUse(), before);
  // A reused block comes back cleared.
  uint8_t* block = BLNetBlockPool::Acquire();
  for (size_t i = 0; i < BLNetBlockPool::kBlockSize; ++i) ASSERT_EQ(block[i], 0) << i;
  BLNetBlockPool::Release(block);
  BLNetBlockPool::Release(nullptr);
  EXPECT_EQ(BLNetBlockPool::InUse(), before);
}

// Blocks taken and given back many at a time are checked one by one, as single ones are.
TEST(NetBitStream, ThePoolTakesAndGivesBackManyUnderOneLock) {
  const size_t before = BLNetBlockPool::InUse();
  std::vector<uint8_t*> blocks = {nullptr};
  BLNetBlockPool::AcquireMany(BLNetBlockPool::kInitialBlocks * 2, blocks);  // appended, beyond the fill
  ASSERT_EQ(blocks.size(), BLNetBlockPool::kInitialBlocks * 2 + 1);
  EXPECT_EQ(blocks[0], nullptr);
  EXPECT_EQ(BLNetBlockPool::InUse(), before + BLNetBlockPool::kInitialBlocks * 2);
  std::vector<uint8_t*> sorted(blocks.begin() + 1, blocks.end());
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
  for (size_t i = 1; i < blocks.size(); ++i) {
    ASSERT_TRUE(std::all_of(blocks[i], blocks[i] + BLNetBlockPool::kBlockSize, [](uint8_t b) { return b == 0; }));
  }
  EXPECT_TRUE(BLNetBlockPool::ReleaseMany(blocks));  // the null entry is skipped
  EXPECT_EQ(BLNetBlockPool::InUse(), before);
  // Given back a second time: every one refused, nothing counted twice.
  EXPECT_FALSE(BLNetBlockPool::ReleaseMany(blocks));
  EXPECT_EQ(BLNetBlockPool::InUse(), before);
  BLNetBlockPool::AcquireMany(0, blocks);
  EXPECT_EQ(blocks.size(), BLNetBlockPool::kInitialBlocks * 2 + 1);
}

// A stream that takes blocks over keeps what the length covers and clears the rest: the bits of
// the last byte past the length, the last block's bytes past it, and the blocks it does not need.
TEST(NetBitStream, FromBlocksTakesTheBlocksOverAndClearsPastTheLength) {
  struct Case {
    size_t blocks;
    uint32_t bits;
    uint32_t length;  // what the stream holds
    size_t kept;      // blocks it keeps
  };
  const Case cases[] = {
      {1, 1, 1, 1}, {1, 256, 256, 1}, {2, 257, 257, 2}, {3, 260, 260, 2}, {1, 1000, 256, 1}, {2, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    const size_t before = BLNetBlockPool::InUse();
    NetBitStream::BlockList blocks;
    BLNetBlockPool::AcquireMany(c.blocks, blocks);
    for (uint8_t* block : blocks) std::memset(block, 0xFF, BLNetBlockPool::kBlockSize);
    const std::vector<uint8_t*> given = blocks;
    {
      NetBitStream s = NetBitStream::FromBlocks(std::move(blocks), c.bits);
      EXPECT_TRUE(blocks.empty());
      EXPECT_EQ(s.GetBitLength(), c.length);
      ASSERT_EQ(s.GetBlocks().size(), c.kept);
      for (size_t i = 0; i < c.kept; ++i) EXPECT_EQ(s.GetBlocks()[i], given[i]);  // not copied
      EXPECT_EQ(BLNetBlockPool::InUse(), before + c.kept);
      for (uint32_t bit = 0; bit < c.kept * NetBitStream::kBlockBits; ++bit) {
        const bool set = (s.GetBlocks()[bit / NetBitStream::kBlockBits][(bit / 8) % 32] & (0x80u >> (bit % 8))) != 0;
        ASSERT_EQ(set, bit < c.length) << bit;
      }
    }
    EXPECT_EQ(BLNetBlockPool::InUse(), before);
  }
}
