// The typed archive over network bit streams: exact bits of every value kind, round trips at
// unaligned positions, truncated and hostile messages, embedded archives and compression.
#include "net/netarchive.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "baselib/color.h"
#include "baselib/random.h"
#include "tests/support/archive_bytes.h"

namespace {

using testsupport::AllocationWatch;
using testsupport::B;
using testsupport::Bytes;
using testsupport::Cat;
using testsupport::LE32;

// Rounds the bit length up to whole bytes, so 17 written bits give a 3-byte buffer. The cases
// compare the last byte in full, so they also pin its unused low bits to zero. A message without
// bits gives an empty result, and CopyBytes must then report 0.
Bytes Content(const BLNetArchive& a) {
  Bytes out((a.GetStream().GetBitLength() + 7) / 8);
  EXPECT_EQ(a.CopyBytes(out.data(), static_cast<int>(out.size())), static_cast<int>(out.size()));
  return out;
}

// A reader over the first `bits` bits of a written message.
BLNetArchive Prefix(const BLNetArchive& written, uint32_t bits) {
  // Builds a second stream from the written blocks but declares only `bits` of them, so a reader
  // hits the end of the message at any chosen bit, even inside a value.
  return BLNetArchive(NetBitStream(written.GetStream().GetBlocks(), bits));
}

class FakeState : public BLPackedState {
 public:
  int SaveState(uint8_t* buffer, int) override {
    buffer[0] = 1;
    return 1;
  }
  bool LoadState(const uint8_t*, int) override {
    ++loads;
    return true;
  }
  int loads = 0;
};

// One value kind with both directions. `write` returns the bits it produced, `bytes` is the
// message when the value is written alone into an empty archive, and `read` is true only if both
// the bit count and the value match. The truncation test also runs `read` on exhausted archives,
// so a new case must check the count and pointer before dereferencing, and must free what it got
// on both outcomes.
struct NetCase {
  const char* name;
  std::function<int(BLArchive&)> write;
  int bits;
  Bytes bytes;
  std::function<bool(BLArchive&)> read;
};

// Gives each of the 16 elements its own value, so a swapped or transposed element shows up in the
// bytes, which an identity matrix could hide.
eng::Mat4 CountingMat4() {
  eng::Mat4 m;
  for (int i = 0; i < 16; ++i) m.m[i] = static_cast<float>(i);
  return m;
}

// The table shared by the exact-bits, round-trip and truncation tests. Within a byte the first bit
// written is the highest, hence true alone gives 0x80, while multi-byte numbers go low byte first,
// so 0x1234 gives 34 12. Each call builds a fresh vector in the same order, which lets a reader
// walk the cases in step with the writer.
std::vector<NetCase> NetCases() {
  const eng::Mat4 counting = CountingMat4();
  // The lambdas capture this array and the matrix by value, because the returned cases outlive
  // this function's locals.
  const uint8_t block[3] = {1, 2, 3};
  return {
      {"Int8", [](BLArchive& a) { return a.WriteInt8(-2); }, 8, B({0xFE}),
       [](BLArchive& a) { int8_t v = 0; return a.ReadInt8(v) == 8 && v == -2; }},
      {"UInt8", [](BLArchive& a) { return a.WriteUInt8(0xAB); }, 8, B({0xAB}),
       [](BLArchive& a) { uint8_t v = 0; return a.ReadUInt8(v) == 8 && v == 0xAB; }},
      {"Int16", [](BLArchive& a) { return a.WriteInt16(-2); }, 16, B({0xFE, 0xFF}),
       [](BLArchive& a) { int16_t v = 0; return a.ReadInt16(v) == 16 && v == -2; }},
      {"UInt16", [](BLArchive& a) { return a.WriteUInt16(0x1234); }, 16, B({0x34, 0x12}),
       [](BLArchive& a) { uint16_t v = 0; return a.ReadUInt16(v) == 16 && v == 0x1234; }},
      {"Int32", [](BLArchive& a) { return a.WriteInt32(-100000); }, 32, B({0x60, 0x79, 0xFE, 0xFF}),
       [](BLArchive& a) { int32_t v = 0; return a.ReadInt32(v) == 32 && v == -100000; }},
      {"UInt32", [](BLArchive& a) { return a.WriteUInt32(0xDEADBEEF); }, 32, B({0xEF, 0xBE, 0xAD, 0xDE}),
       [](BLArchive& a) { uint32_t v = 0; return a.ReadUInt32(v) == 32 && v == 0xDEADBEEF; }},
      {"Long", [](BLArchive& a) { return a.WriteLong(0x01020304); }, 32, B({0x04, 0x03, 0x02, 0x01}),
       [](BLArchive& a) { int32_t v = 0; return a.ReadLong(v) == 32 && v == 0x01020304; }},
      {"Float", [](BLArchive& a) { return a.WriteFloat(-2.5f); }, 32, LE32(0xC0200000),
       [](BLArchive& a) { float v = 0; return a.ReadFloat(v) == 32 && v == -2.5f; }},
      {"BoolTrue", [](BLArchive& a) { return a.WriteBool(true); }, 1, B({0x80}),
       [](BLArchive& a) { bool v = false; return a.ReadBool(v) == 1 && v; }},
      {"BoolFalse", [](BLArchive& a) { return a.WriteBool(false); }, 1, B({0x00}),
       [](BLArchive& a) { bool v = true; return a.ReadBool(v) == 1 && !v; }},
      {"Color", [](BLArchive& a) { return a.WriteColor(BLColor(0x11, 0x22, 0x33, 0x44)); }, 32,
       B({0x11, 0x22, 0x33, 0x44}),
       [](BLArchive& a) { BLColor c; return a.ReadColor(c) == 32 && c == BLColor(0x11, 0x22, 0x33, 0x44); }},
      {"Vec3", [](BLArchive& a) { return a.WriteVec3(eng::Vec3(1.0f, -2.0f, 0.5f)); }, 96,
       Cat({LE32(0x3F800000), LE32(0xC0000000), LE32(0x3F000000)}),
       [](BLArchive& a) { eng::Vec3 v; return a.ReadVec3(v) == 96 && v == eng::Vec3(1.0f, -2.0f, 0.5f); }},
      {"Vec4", [](BLArchive& a) { return a.WriteVec4(eng::Vec4{0.0f, 1.0f, 2.0f, 4.0f}); }, 128,
       Cat({LE32(0), LE32(0x3F800000), LE32(0x40000000), LE32(0x40800000)}),
       [](BLArchive& a) {
         eng::Vec4 v;
         return a.ReadVec4(v) == 128 && v.x == 0.0f && v.y == 1.0f && v.z == 2.0f && v.w == 4.0f;
       }},
      {"Mat3", [](BLArchive& a) { return a.WriteMat3(eng::Mat3()); }, 288,
       Cat({LE32(0x3F800000), LE32(0), LE32(0), LE32(0), LE32(0x3F800000), LE32(0), LE32(0), LE32(0),
            LE32(0x3F800000)}),
       [](BLArchive& a) {
         eng::Mat3 m;
         // Moves the target away from the identity first; otherwise a read that stored nothing
         // would still compare equal.
         m.m[2] = 5.0f;
         return a.ReadMat3(m) == 288 && std::memcmp(m.m, eng::Mat3().m, sizeof m.m) == 0;
       }},
      {"Mat4", [counting](BLArchive& a) { return a.WriteMat4(counting); }, 512,
       Cat({LE32(0x00000000), LE32(0x3F800000), LE32(0x40000000), LE32(0x40400000),
            LE32(0x40800000), LE32(0x40A00000), LE32(0x40C00000), LE32(0x40E00000),
            LE32(0x41000000), LE32(0x41100000), LE32(0x41200000), LE32(0x41300000),
            LE32(0x41400000), LE32(0x41500000), LE32(0x41600000), LE32(0x41700000)}),
       [counting](BLArchive& a) {
         eng::Mat4 m;
         return a.ReadMat4(m) == 512 && std::memcmp(m.m, counting.m, sizeof m.m) == 0;
       }},
      {"String", [](BLArchive& a) { return a.WriteString("abc"); }, 56, Cat({LE32(3), B({'a', 'b', 'c'})}),
       [](BLArchive& a) { BLString s; return a.ReadString(s) == 56 && s == "abc"; }},
      {"StringEmpty", [](BLArchive& a) { return a.WriteString(""); }, 32, LE32(0),
       [](BLArchive& a) { BLString s("keep"); return a.ReadString(s) == 32 && s.IsEmpty(); }},
      // A null text travels as the empty text, so the reader stays in step.
      {"StringNull", [](BLArchive& a) { return a.WriteString(static_cast<const char*>(nullptr)); }, 32, LE32(0),
       [](BLArchive& a) {
         // The pointer overload allocates the text and the caller frees it with delete[]. An empty
         // text still yields a terminated one-character array rather than null.
         char* s = nullptr;
         const bool ok = a.ReadString(&s) == 32 && s != nullptr && s[0] == 0;
         delete[] s;
         return ok;
       }},
      {"StringAllocated", [](BLArchive& a) { return a.WriteString(BLString("xy")); }, 48,
       Cat({LE32(2), B({'x', 'y'})}),
       [](BLArchive& a) {
         char* s = nullptr;
         const bool ok = a.ReadString(&s) == 48 && s != nullptr && std::strcmp(s, "xy") == 0;
         delete[] s;
         return ok;
       }},
      {"WString", [](BLArchive& a) { return a.WriteWString(u"h\u00e9\u20ac"); }, 80,
       Cat({LE32(3), B({0x68, 0x00, 0xE9, 0x00, 0xAC, 0x20})}),
       [](BLArchive& a) { BLWString s; return a.ReadWString(s) == 80 && s == u"h\u00e9\u20ac"; }},
      {"WStringAllocated", [](BLArchive& a) { return a.WriteWString(BLWString(u"q")); }, 48,
       Cat({LE32(1), B({'q', 0})}),
       [](BLArchive& a) {
         // The count is in 16-bit units: one character takes 32 + 16 = 48 bits, and the terminator
         // is added on reading, not sent. The casts to BLNetArchive in this table hold because the
         // tests pass no other archive type to these lambdas.
         char16_t* s = nullptr;
         const bool ok = static_cast<BLNetArchive&>(a).ReadWString(&s) == 48 && s != nullptr &&
                         s[0] == u'q' && s[1] == 0;
         delete[] s;
         return ok;
       }},
      {"WStringNull", [](BLArchive& a) { return a.WriteWString(static_cast<const char16_t*>(nullptr)); }, 32,
       LE32(0), [](BLArchive& a) { BLWString s(u"keep"); return a.ReadWString(s) == 32 && s.IsEmpty(); }},
      {"Block", [block](BLArchive& a) { return a.WriteBlock(block, 3); }, 56, Cat({LE32(3), B({1, 2, 3})}),
       [](BLArchive& a) {
         uint8_t* p = nullptr;
         const bool ok = a.ReadBlock(&p) == 56 && p != nullptr && p[0] == 1 && p[1] == 2 && p[2] == 3;
         delete[] p;
         return ok;
       }},
      {"BlockEmpty", [](BLArchive& a) { return a.WriteBlock(nullptr, 0); }, 32, LE32(0),
       [](BLArchive& a) {
         // A block of size zero leaves the caller's pointer as it was instead of setting it to
         // null or allocating. The pointer refers to a local here, so it must not be freed.
         uint8_t marker = 0;
         uint8_t* p = &marker;
         return a.ReadBlock(&p) == 32 && p == &marker;
       }},
      {"Count", [](BLArchive& a) { return static_cast<BLNetArchive&>(a).WriteCount(-1, 8); }, 8, B({0x00}),
       [](BLArchive& a) { int32_t v = 0; return static_cast<BLNetArchive&>(a).ReadCount(v, 8) == 8 && v == -1; }},
      {"ShortCount", [](BLArchive& a) { return static_cast<BLNetArchive&>(a).WriteCount(5, 3); }, 3, B({0xC0}),
       [](BLArchive& a) { int32_t v = 0; return static_cast<BLNetArchive&>(a).ReadCount(v, 3) == 3 && v == 5; }},
      {"Bits",
       [](BLArchive& a) {
         // Whole bytes come first, then the low bits of the last one: 11 bits take all of 0xAB and
         // the low three bits of 0x05, 101, which land at the top of the next byte as 0xA0. Counts
         // differ in that they are stored plus one: 5 in three bits is 110, or 0xC0, and -1
         // becomes all zeros.
         const uint8_t data[2] = {0xAB, 0x05};
         return static_cast<BLNetArchive&>(a).WriteBits(data, 11);
       },
       11, B({0xAB, 0xA0}),
       [](BLArchive& a) {
         uint8_t high = 0;
         uint8_t low = 0;
         return a.ReadUInt8(high) == 8 && high == 0xAB &&
                static_cast<BLNetArchive&>(a).GetStream().ReadU8(low, 3) && low == 5;
       }},
      {"Double", [](BLArchive& a) { return a.WriteDouble(1.0); }, 64, Cat({LE32(0), LE32(0x3FF00000)}),
       [](BLArchive& a) { double v = 0; return a.ReadDouble(v) == 64 && v == 1.0; }},
      {"Random",
       [](BLArchive& a) {
         BLRandom r;
         // Four different words show their order on the wire; the bytes of the last one also
         // differ, which fixes the byte order within a word.
         const uint32_t state[4] = {1, 2, 3, 0xA0B0C0D0};
         r.SetState(state);
         return a.WriteRandom(r);
       },
       128, Cat({LE32(1), LE32(2), LE32(3), LE32(0xA0B0C0D0)}),
       [](BLArchive& a) {
         BLRandom r;
         uint32_t state[4] = {};
         const bool ok = a.ReadRandom(r) == 128;
         r.GetState(state);
         return ok && state[0] == 1 && state[3] == 0xA0B0C0D0;
       }},
      {"PackedPosition", [](BLArchive& a) { return a.WritePackedPosition(eng::Vec3(5.7f, -3.2f, 100.9f)); }, 48,
       B({0x64, 0x00, 0xFD, 0xFF, 0x05, 0x00}),
       [](BLArchive& a) { eng::Vec3 p; return a.ReadPackedPosition(p) == 48 && p == eng::Vec3(5, -3, 100); }},
      {"ParticleEffectSkipped",
       [](BLArchive& a) {
         // Particle effects take no bits in a network message: the write returns 0 without output,
         // and the matching read must return 0 without calling LoadState, or the reader would lose
         // step. The packed position before it travels as three 16-bit integers in the order z, y,
         // x with the fraction cut toward zero, so (5.7, -3.2, 100.9) reads back as (5, -3, 100).
         FakeState s;
         return a.WriteParticleEffect(s);
       },
       0, {},
       [](BLArchive& a) {
         FakeState s;
         return a.ReadParticleEffect(s) == 0 && s.loads == 0;
       }},
  };
}

TEST(NetArchiveTest, EveryValueKindHasItsExactBits) {
  for (const NetCase& c : NetCases()) {
    SCOPED_TRACE(c.name);
    // A new archive for each case makes the value start at bit 0, which the expected bytes assume.
    BLNetArchive a;
    EXPECT_EQ(c.write(a), c.bits);
    EXPECT_EQ(a.GetSize(), c.bits);
    EXPECT_EQ(Content(a), c.bytes);
    EXPECT_FALSE(a.HasFailed());
  }
}

TEST(NetArchiveTest, ValuesFollowEachOtherBitByBit) {
  // 1, then 0x1234 low byte first: 1 00110100 00010010.
  BLNetArchive a;
  a.WriteBool(true);
  a.WriteUInt16(0x1234);
  EXPECT_EQ(a.GetSize(), 17);
  EXPECT_EQ(Content(a), B({0x9A, 0x09, 0x00}));
}

TEST(NetArchiveTest, ValuesReadBackAtUnalignedPositions) {
  // Taken before any archive exists and compared after the inner scope has destroyed both, so a
  // block that was not returned to the pool shows as a difference.
  const size_t poolBefore = BLNetBlockPool::InUse();
  {
    BLNetArchive w;
    for (const NetCase& c : NetCases()) {
      // The one-bit markers add up, so the offset changes from case to case: the first value
      // starts at bit 1, the second at bit 10 and the third at bit 19.
      w.WriteBool(true);  // shifts every value off the byte grid
      EXPECT_EQ(c.write(w), c.bits) << c.name;
    }
    w.WriteInt32(0x5A5A5A5A);
    // The reader starts at the first bit of the stream, although the writer has already moved to
    // its end.
    BLNetArchive r(w.GetStream());
    for (const NetCase& c : NetCases()) {
      // Starts false, so a marker that reads as true proves that the previous case consumed
      // exactly its own bits.
      bool marker = false;
      EXPECT_EQ(r.ReadBool(marker), 1) << c.name;
      EXPECT_TRUE(marker) << c.name;
      EXPECT_TRUE(c.read(r)) << c.name;
    }
    int32_t last = 0;
    EXPECT_EQ(r.ReadInt32(last), 32);
    EXPECT_EQ(last, 0x5A5A5A5A);
    EXPECT_FALSE(r.HasFailed());
    // Nothing may remain: together with the closing integer this shows that the reads took as many
    // bits as the writes produced.
    EXPECT_EQ(r.GetStream().GetUnreadBits(), 0u);
  }
  EXPECT_EQ(BLNetBlockPool::InUse(), poolBefore);
}

TEST(NetArchiveTest, EveryTruncationFailsCleanly) {
  BLNetArchive w;
  for (const NetCase& c : NetCases()) {
    c.write(w);
  }
  w.WriteInt32(0x5A5A5A5A);
  const uint32_t total = w.GetStream().GetBitLength();
  // Stops one short of the full length, so at least the closing integer is always incomplete. At
  // total - 1 bits the table's values are all present and only that integer fails.
  for (uint32_t bits = 0; bits < total; ++bits) {
    SCOPED_TRACE("bits " + std::to_string(bits));
    BLNetArchive r = Prefix(w, bits);
    for (const NetCase& c : NetCases()) {
      // The result is ignored because values before the cut still succeed. What counts is that
      // later reads stay harmless and that the failure lasts until the final check.
      c.read(r);
    }
    // Starts at 1 so that the check for 0 shows a failed read clearing its output.
    int32_t last = 1;
    EXPECT_EQ(r.ReadInt32(last), 0);
    EXPECT_EQ(last, 0);
    EXPECT_TRUE(r.HasFailed());
  }
}

// Counts that the message cannot hold are refused before anything is allocated.
TEST(NetArchiveTest, HostileCountsAreRefused) {
  // `message` writes raw bits to form counts that do not match the data after them. `read` returns
  // the archive's result, or 99 if the output is not in the state expected after a failure, so one
  // comparison covers both.
  struct Case {
    const char* name;
    std::function<void(NetBitStream&)> message;
    std::function<int(BLNetArchive&)> read;
    int result;
  };
  // Expected results differ by where the read stops: the allocating string reads return -1 when
  // the 32-bit count itself is cut off, and 0 when the count arrives but asks for too much. For
  // example, a count of 2 with 8 bits left needs 16. On failure strings keep their old text and
  // pointers stay null, while a colour is reset to its default and a count becomes -1. Reading a
  // block into a fixed buffer returns 0 and fails even though the announced byte is present.
  const std::vector<Case> cases = {
      {"string count 2^32 - 1", [](NetBitStream& s) { s.WriteU32(0xFFFFFFFF, 32); s.WriteU8(1, 8); },
       [](BLNetArchive& a) { BLString s("keep"); const int n = a.ReadString(s); return s == "keep" ? n : 99; }, 0},
      {"string count one past the bits", [](NetBitStream& s) { s.WriteU32(2, 32); s.WriteU8('a', 8); },
       [](BLNetArchive& a) { char* s = nullptr; const int n = a.ReadString(&s); return s == nullptr ? n : 99; }, 0},
      {"wide count past the bits", [](NetBitStream& s) { s.WriteU32(1, 32); s.WriteU8('a', 8); },
       [](BLNetArchive& a) { BLWString s(u"keep"); const int n = a.ReadWString(s); return s == u"keep" ? n : 99; },
       0},
      {"allocated wide count past the bits", [](NetBitStream& s) { s.WriteU32(0x7FFFFFFF, 32); },
       [](BLNetArchive& a) { char16_t* s = nullptr; const int n = a.ReadWString(&s); return s == nullptr ? n : 99; },
       0},
      {"block size past the bits", [](NetBitStream& s) { s.WriteU32(0x10000000, 32); s.WriteU32(0, 32); },
       [](BLNetArchive& a) { uint8_t* p = nullptr; const int n = a.ReadBlock(&p); return p == nullptr ? n : 99; },
       0},
      {"embedded archive past the bits", [](NetBitStream& s) { s.WriteU32(40, 32); s.WriteU32(7, 32); },
       [](BLNetArchive& a) {
         // The announced 40 bits exceed the 32 that follow, so the inner archive must stay empty
         // rather than receive a partial message.
         BLNetArchive inner;
         const int n = a.ReadArchive(inner);
         return inner.GetSize() == 0 ? n : 99;
       },
       0},
      {"string without its count", [](NetBitStream& s) { s.WriteU16(1, 16); },
       [](BLNetArchive& a) { char* s = nullptr; const int n = a.ReadString(&s); return s == nullptr ? n : 99; }, -1},
      {"wide string without its count", [](NetBitStream&) {},
       [](BLNetArchive& a) { char16_t* s = nullptr; const int n = a.ReadWString(&s); return s == nullptr ? n : 99; },
       -1},
      {"block into a fixed buffer", [](NetBitStream& s) { s.WriteU32(1, 32); s.WriteU8(1, 8); },
       [](BLNetArchive& a) { uint8_t out[4] = {}; return a.ReadBlock(out, 4); }, 0},
      {"count past the bits", [](NetBitStream& s) { s.WriteU8(1, 4); },
       [](BLNetArchive& a) { int32_t v = 0; const int n = a.ReadCount(v, 8); return v == -1 ? n : 99; }, 0},
      {"colour cut", [](NetBitStream& s) { s.WriteU16(1, 16); s.WriteU8(1, 8); },
       [](BLNetArchive& a) { BLColor c(1, 2, 3, 4); const int n = a.ReadColor(c); return c == BLColor() ? n : 99; },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto stream = std::make_unique<NetBitStream>();
    c.message(*stream);
    BLNetArchive a(std::move(stream));
    // Created after the message has been built, directly before the read it is meant to measure.
    // The 4096-byte limit is far below what the large announced counts would need, such as
    // 0x10000000 bytes for the block.
    AllocationWatch watch;
    EXPECT_EQ(c.read(a), c.result);
    EXPECT_TRUE(a.HasFailed());
    if (AllocationWatch::Available()) {
      EXPECT_LT(watch.Peak(), 4096u);
    }
  }
  // Comes after the loop, so results and failure flags are checked in every build; the skip only
  // reports that the memory limit was not measured.
  if (!AllocationWatch::Available()) GTEST_SKIP() << "allocation sizes are watched in sanitizer builds only";
}

TEST(NetArchiveTest, FailureIsSticky) {
  auto stream = std::make_unique<NetBitStream>();
  stream->WriteU8(7, 8);
  BLNetArchive a(std::move(stream));
  int16_t wide = 1;
  EXPECT_EQ(a.ReadInt16(wide), 0);
  EXPECT_TRUE(a.HasFailed());
  uint8_t narrow = 1;
  EXPECT_EQ(a.ReadUInt8(narrow), 0);  // the byte is there, but the message has failed
  EXPECT_EQ(narrow, 0);
  // Failure blocks writing as well as reading, so an archive that failed on input cannot be
  // extended.
  EXPECT_EQ(a.WriteInt32(1), 0);
}

TEST(NetArchiveTest, WritingRefusesBadBlocksAndCountWidths) {
  BLNetArchive a;
  // A null pointer is refused only together with a nonzero size; the table writes null with size 0
  // as a valid empty block. The size stays 0 afterwards, so not even the count was written before
  // the refusal.
  EXPECT_EQ(a.WriteBlock(nullptr, 3), 0);
  EXPECT_TRUE(a.HasFailed());
  EXPECT_EQ(a.GetSize(), 0);
  BLNetArchive b;
  const uint8_t data[1] = {1};
  EXPECT_EQ(b.WriteBlock(data, -1), 0);
  EXPECT_TRUE(b.HasFailed());
  BLNetArchive c;
  // Widths of 0 and 33 lie just outside the range of 1 to 32 bits.
  EXPECT_EQ(c.WriteCount(1, 0), 0);
  EXPECT_EQ(c.WriteCount(1, 33), 0);
  EXPECT_TRUE(c.HasFailed());
  BLNetArchive d;
  EXPECT_EQ(d.WriteBits(nullptr, 5), 0);
  EXPECT_TRUE(d.HasFailed());
}

TEST(NetArchiveTest, ArchivesEmbedAndAppend) {
  BLNetArchive inner;
  inner.WriteInt32(7);
  inner.WriteBool(true);
  ASSERT_EQ(inner.GetSize(), 33);

  BLNetArchive outer;
  outer.WriteBool(false);
  // Embedding puts the inner length in bits before the content, 32 + 33 = 65, so ReadArchive can
  // cut it out again. Appending copies the 33 bits alone, and the reader has to know what they
  // contain.
  EXPECT_EQ(outer.WriteArchive(inner), 65);
  EXPECT_EQ(outer.AppendArchive(inner), 33);
  EXPECT_EQ(outer.GetSize(), 1 + 65 + 33);
  // 0, the count 33 low byte first, then 7 and the flag: 0 00100001 00000000 ...
  EXPECT_EQ(Content(outer)[0], 0x10);
  EXPECT_EQ(Content(outer)[1], 0x80);

  BLNetArchive r(outer.GetStream());
  bool flag = true;
  r.ReadBool(flag);
  EXPECT_FALSE(flag);
  BLNetArchive embedded;
  // Takes the count and the 33 bits out of the outer message at once, so `r` already stands at the
  // appended copy, whatever is later read from `embedded`.
  EXPECT_EQ(r.ReadArchive(embedded), 65);
  int32_t v = 0;
  bool b = false;
  EXPECT_EQ(embedded.ReadInt32(v), 32);
  EXPECT_EQ(embedded.ReadBool(b), 1);
  EXPECT_EQ(v, 7);
  EXPECT_TRUE(b);
  // The appended values are read straight from the outer archive, since no count marks where they
  // begin.
  EXPECT_EQ(r.ReadInt32(v), 32);
  EXPECT_EQ(r.ReadBool(b), 1);
  EXPECT_EQ(v, 7);
  EXPECT_FALSE(r.HasFailed());
  EXPECT_FALSE(embedded.HasFailed());
}

TEST(NetArchiveTest, CompressedMessagesExpandToTheSameValues) {
  BLNetArchive w;
  // Repeated text makes the message compressible. Each string takes 32 + 11 * 8 = 120 bits, and
  // the flag brings the total to 6001, which is not a whole number of bytes, so expanding must
  // restore the exact bit length.
  for (int i = 0; i < 50; ++i) w.WriteString("fire engine");
  w.WriteBool(true);
  const int plainBits = w.GetSize();
  EXPECT_FALSE(w.IsCompressed());
  ASSERT_TRUE(w.Compress());
  EXPECT_TRUE(w.IsCompressed());
  EXPECT_LT(w.GetSize(), plainBits);

  BLNetArchive r(w.GetStream());
  // Must come before any value is read, because until then the stream holds compressed bits.
  // Afterwards reading starts at the first value of the expanded message.
  ASSERT_TRUE(r.Decompress());
  EXPECT_EQ(r.GetSize(), plainBits);
  for (int i = 0; i < 50; ++i) {
    BLString s;
    ASSERT_EQ(r.ReadString(s), 32 + 88);
    ASSERT_EQ(s, "fire engine");
  }
  bool b = false;
  EXPECT_EQ(r.ReadBool(b), 1);
  EXPECT_TRUE(b);
  EXPECT_FALSE(r.HasFailed());

  auto garbage = std::make_unique<NetBitStream>();
  // Two bits are too few to expand, so Decompress reports false and marks the archive as failed.
  garbage->WriteU8(1, 2);
  BLNetArchive bad(std::move(garbage));
  EXPECT_FALSE(bad.Decompress());
  EXPECT_TRUE(bad.HasFailed());
  EXPECT_EQ(bad.GetSize(), 2);  // the message stays as it was
}

TEST(NetArchiveTest, FileOperationsDoNothing) {
  BLNetArchive a;
  // Opening reports success without a file or any effect on the message, so code written for
  // archives in general can call it, whereas Pack reports false.
  EXPECT_TRUE(a.OpenRead(u"x", nullptr, nullptr, 0, true));
  EXPECT_TRUE(a.OpenRead("x", nullptr, nullptr, 0, true));
  EXPECT_TRUE(a.OpenWrite(u"x", nullptr, 0, 1));
  EXPECT_TRUE(a.OpenWrite("x", nullptr, 0, 1));
  EXPECT_FALSE(a.Pack());
  EXPECT_EQ(a.GetSize(), 0);
  a.WriteUInt32(1);
  uint8_t small[3] = {9, 9, 9};
  // A buffer that is too small gets nothing at all rather than the first three bytes, and this
  // refusal does not mark the archive as failed.
  EXPECT_EQ(a.CopyBytes(small, 3), 0);  // four bytes do not fit
  EXPECT_EQ(small[0], 9);
  EXPECT_FALSE(a.HasFailed());
}

}  // namespace
