// The typed file archive: exact bytes of every value kind with and without type tags, round
// trips, bounded reads of truncated and damaged files, the sticky failure flag, the version
// check, and writing and packing that keep the old file when anything fails.
#include "baselib/archive.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "baselib/color.h"
#include "baselib/console.h"
#include "baselib/devices.h"
#include "baselib/file.h"
#include "baselib/filesystem.h"
#include "baselib/random.h"
#include "tests/support/archive_bytes.h"
#include "tests/support/file_bytes.h"

namespace {

using testsupport::AllocationWatch;
using testsupport::B;
using testsupport::Bytes;
using testsupport::Cat;
using testsupport::LE32;

// The local disk device with a budget of bytes it accepts; a write beyond the budget fails.
class BudgetDevice : public FSDeviceLocal {
 public:
  // A non-negative budget counts down with each accepted write. A write larger than what is left
  // is refused whole and drops the budget to 0, so later non-empty writes fail too. With budget
  // 10, writes of 4 and 4 leave 2, and a third of 4 returns 0.
  int Write(BLFile* file, const void* buffer, int count) override {
    if (budget >= 0) {
      if (count > budget) {
        budget = 0;
        return 0;
      }
      budget -= count;
    }
    return FSDeviceLocal::Write(file, buffer, count);
  }
  int budget = -1;  // -1: no limit
};

// Keeps every printed line.
class CaptureConsole : public BLGameConsole {
 public:
  void AddLine(const BLString& text) override { lines.emplace_back(text.GetText()); }
  // Matches the whole line, not a part of it, so an expected message must be spelled out
  // completely, including its leading '?'.
  bool Has(const std::string& line) const {
    for (const std::string& l : lines)
      if (l == line) return true;
    return false;
  }
  int CountStartingWith(const std::string& prefix) const {
    int n = 0;
    // rfind with start position 0 can only match at the very beginning, so this tests for a prefix
    // without searching the rest of the line.
    for (const std::string& l : lines) n += l.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }
  std::vector<std::string> lines;
};

// A packed state of a few opaque bytes.
class FakeState : public BLPackedState {
 public:
  // When the state does not fit, the needed size comes back and the buffer stays untouched; the
  // caller has to compare the result with the capacity it gave. The default three bytes are 9, 8,
  // 7.
  int SaveState(uint8_t* buffer, int capacity) override {
    if (saveSize > capacity) return saveSize;
    for (int i = 0; i < saveSize; ++i) buffer[i] = static_cast<uint8_t>(9 - i);
    return saveSize;
  }
  // The bytes are recorded before the verdict is returned, so a refusing state still shows what it
  // was handed, and an empty loaded after a non-empty block means this was never called.
  bool LoadState(const uint8_t* buffer, int size) override {
    loaded.assign(buffer, buffer + size);
    return accept;
  }
  int saveSize = 3;
  bool accept = true;
  Bytes loaded;
};

// Gives each test its own empty directory, a console that records messages and a disk device whose
// budget a test can lower to provoke write failures. The directory starts empty, so Entries() can
// prove that no temporary file stays behind.
class ArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X characters in place, hence the mutable string; dir_ may only be
    // set from it after the call.
    std::string pattern = std::filesystem::temp_directory_path().string() + "/zun-archive-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    BLSetConsole(&console_);
    device_ = new BudgetDevice();
  }
  void TearDown() override {
    delete device_;
    // The console is a member of the fixture, so the global pointer to it must be cleared before
    // the fixture is destroyed. The device goes first, while the console is still set.
    BLSetConsole(nullptr);
    // With an error_code remove_all reports failures there instead of throwing, so a cleanup
    // problem does not end the test run.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  std::string Path(const char* name) const { return dir_ + "/" + name; }

  // A missing file reads as no bytes, which makes a comparison with expected contents fail
  // normally. A missing and an empty file therefore look the same here; Entries() tells them
  // apart.
  Bytes ReadBytes(const std::string& path) const { return testsupport::ReadFileBytes<Bytes>(path).value_or(Bytes()); }
  // Goes through the standard library and not through the device, so the budget has no effect on
  // files that a test prepares.
  void WriteBytes(const std::string& path, const Bytes& bytes) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // The iteration order of a directory is unspecified, so callers compare the list only where a
  // single name is expected, or look at its size alone.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) names.push_back(e.path().filename());
    return names;
  }

  std::string dir_;
  CaptureConsole console_;
  BudgetDevice* device_ = nullptr;
};

// The tests pass this with a literal length of 2, and Prefix() writes the same 2 into the expected
// size field. A header of another length needs those places changed as well. The prefix is 1 + 4 +
// 2 = 7 bytes long.
const Bytes kHeader = B({'H', 'D'});
// The bytes in front of the values: flag, header size 2, header.
Bytes Prefix(bool typed) { return Cat({B({typed ? 1 : 0}), LE32(2), kHeader}); }

// IEEE single-precision bits of the floats used below.
constexpr uint32_t kF0 = 0x00000000, kF1 = 0x3F800000, kF2 = 0x40000000, kF4 = 0x40800000;
// The bit patterns are spelled out so that the expected bytes do not depend on the conversion
// under test. For -2.5 = -1.25 * 2 the sign is 1, the exponent 127 + 1 = 128 and the fraction
// 0x200000, together 0xC0200000.
constexpr uint32_t kFMinus2 = 0xC0000000, kFHalf = 0x3F000000, kFMinus2p5 = 0xC0200000;

// Each element gets a different value, so a transposed or shuffled matrix cannot pass; an identity
// matrix would hide a transposition.
eng::Mat4 CountingMat4() {
  eng::Mat4 m;
  for (int i = 0; i < 16; ++i) m.m[i] = static_cast<float>(i);
  return m;
}

// One value kind: how to write it, its tag and bytes, and how to read it back and compare.
struct ValueCase {
  const char* name;
  // Returns the archive's own count, which must equal bytes.size() in typed files too: the four
  // tag bytes are never part of it.
  std::function<int(BLArchive&)> write;
  uint32_t tag;
  Bytes bytes;
  // True only if both the returned count and the value are right. The count can differ from that
  // of the write: an empty string or block writes its 4-byte length, but reading it returns 0 and
  // leaves the destination alone.
  std::function<bool(BLArchive&)> read;
};

// The order of the list is also the order in the file when several cases share one archive, since
// the writing and the reading loop each walk a freshly built list. An entry may be added anywhere,
// but the order must not vary between calls.
std::vector<ValueCase> ValueCases() {
  const eng::Mat4 counting = CountingMat4();
  // The lambdas capture this array and the matrix by value, because the returned cases outlive
  // this function's locals.
  const uint8_t block[3] = {1, 2, 3};
  return {
      {"Int8", [](BLArchive& a) { return a.WriteInt8(-2); }, 0, B({0xFE}),
       [](BLArchive& a) { int8_t v = 0; return a.ReadInt8(v) == 1 && v == -2; }},
      {"UInt8", [](BLArchive& a) { return a.WriteUInt8(0xAB); }, 9, B({0xAB}),
       [](BLArchive& a) { uint8_t v = 0; return a.ReadUInt8(v) == 1 && v == 0xAB; }},
      {"Int16", [](BLArchive& a) { return a.WriteInt16(-2); }, 10, B({0xFE, 0xFF}),
       [](BLArchive& a) { int16_t v = 0; return a.ReadInt16(v) == 2 && v == -2; }},
      {"UInt16", [](BLArchive& a) { return a.WriteUInt16(0x1234); }, 11, B({0x34, 0x12}),
       [](BLArchive& a) { uint16_t v = 0; return a.ReadUInt16(v) == 2 && v == 0x1234; }},
      {"Int32", [](BLArchive& a) { return a.WriteInt32(-100000); }, 2, B({0x60, 0x79, 0xFE, 0xFF}),
       [](BLArchive& a) { int32_t v = 0; return a.ReadInt32(v) == 4 && v == -100000; }},
      {"UInt32", [](BLArchive& a) { return a.WriteUInt32(0xDEADBEEF); }, 3, B({0xEF, 0xBE, 0xAD, 0xDE}),
       [](BLArchive& a) { uint32_t v = 0; return a.ReadUInt32(v) == 4 && v == 0xDEADBEEF; }},
      {"Long", [](BLArchive& a) { return a.WriteLong(0x01020304); }, 12, B({0x04, 0x03, 0x02, 0x01}),
       [](BLArchive& a) { int32_t v = 0; return a.ReadLong(v) == 4 && v == 0x01020304; }},
      {"Float", [](BLArchive& a) { return a.WriteFloat(-2.5f); }, 1, LE32(kFMinus2p5),
       [](BLArchive& a) { float v = 0; return a.ReadFloat(v) == 4 && v == -2.5f; }},
      {"BoolTrue", [](BLArchive& a) { return a.WriteBool(true); }, 6, B({0x01}),
       [](BLArchive& a) { bool v = false; return a.ReadBool(v) == 1 && v; }},
      {"BoolFalse", [](BLArchive& a) { return a.WriteBool(false); }, 6, B({0x00}),
       [](BLArchive& a) { bool v = true; return a.ReadBool(v) == 1 && !v; }},
      {"Color", [](BLArchive& a) { return a.WriteColor(BLColor(0x11, 0x22, 0x33, 0x44)); }, 16,
       B({0x11, 0x22, 0x33, 0x44}),
       [](BLArchive& a) { BLColor c; return a.ReadColor(c) == 4 && c == BLColor(0x11, 0x22, 0x33, 0x44); }},
      {"Vec3", [](BLArchive& a) { return a.WriteVec3(eng::Vec3(1.0f, -2.0f, 0.5f)); }, 5,
       Cat({LE32(kF1), LE32(kFMinus2), LE32(kFHalf)}),
       [](BLArchive& a) { eng::Vec3 v; return a.ReadVec3(v) == 12 && v == eng::Vec3(1.0f, -2.0f, 0.5f); }},
      {"Vec4", [](BLArchive& a) { return a.WriteVec4(eng::Vec4{0.0f, 1.0f, 2.0f, 4.0f}); }, 15,
       Cat({LE32(kF0), LE32(kF1), LE32(kF2), LE32(kF4)}),
       [](BLArchive& a) {
         eng::Vec4 v;
         return a.ReadVec4(v) == 16 && v.x == 0.0f && v.y == 1.0f && v.z == 2.0f && v.w == 4.0f;
       }},
      {"Mat3", [](BLArchive& a) { return a.WriteMat3(eng::Mat3()); }, 7,
       Cat({LE32(kF1), LE32(kF0), LE32(kF0), LE32(kF0), LE32(kF1), LE32(kF0), LE32(kF0), LE32(kF0),
            LE32(kF1)}),
       [](BLArchive& a) {
         eng::Mat3 m;
         // A default matrix already equals the expected one, so one element is spoiled first; a
         // read that changed nothing would otherwise pass.
         m.m[1] = 7.0f;
         return a.ReadMat3(m) == 36 && std::memcmp(m.m, eng::Mat3().m, sizeof m.m) == 0;
       }},
      {"Mat4", [counting](BLArchive& a) { return a.WriteMat4(counting); }, 8,
       Cat({LE32(0x00000000), LE32(0x3F800000), LE32(0x40000000), LE32(0x40400000),
            LE32(0x40800000), LE32(0x40A00000), LE32(0x40C00000), LE32(0x40E00000),
            LE32(0x41000000), LE32(0x41100000), LE32(0x41200000), LE32(0x41300000),
            LE32(0x41400000), LE32(0x41500000), LE32(0x41600000), LE32(0x41700000)}),
       [counting](BLArchive& a) {
         eng::Mat4 m;
         return a.ReadMat4(m) == 64 && std::memcmp(m.m, counting.m, sizeof m.m) == 0;
       }},
      {"String", [](BLArchive& a) { return a.WriteString("abc"); }, 4,
       B({0x03, 0x00, 0x00, 0x00, 'a', 'b', 'c'}),
       [](BLArchive& a) { BLString s; return a.ReadString(s) == 7 && s == "abc"; }},
      {"StringObject", [](BLArchive& a) { return a.WriteString(BLString("xy")); }, 4,
       B({0x02, 0x00, 0x00, 0x00, 'x', 'y'}),
       [](BLArchive& a) {
         // This overload allocates the string and the caller releases it with delete[]. The file
         // holds no terminator, only the length 2 and two characters, 4 + 2 = 6 bytes, so strcmp
         // also proves that reading adds one.
         char* s = nullptr;
         const bool ok = a.ReadString(&s) == 6 && s != nullptr && std::strcmp(s, "xy") == 0;
         delete[] s;
         return ok;
       }},
      {"StringNull", [](BLArchive& a) { return a.WriteString(static_cast<const char*>(nullptr)); }, 4,
       B({0x00, 0x00, 0x00, 0x00}),
       [](BLArchive& a) { BLString s("keep"); return a.ReadString(s) == 0 && s == "keep"; }},
      {"WString", [](BLArchive& a) { return a.WriteWString(u"h\u00e9\u20ac"); }, 13,
       B({0x03, 0x00, 0x00, 0x00, 0x68, 0x00, 0xE9, 0x00, 0xAC, 0x20}),
       [](BLArchive& a) { BLWString s; return a.ReadWString(s) == 10 && s == u"h\u00e9\u20ac"; }},
      {"WStringNull", [](BLArchive& a) { return a.WriteWString(static_cast<const char16_t*>(nullptr)); },
       13, B({0x00, 0x00, 0x00, 0x00}),
       [](BLArchive& a) { BLWString s(u"keep"); return a.ReadWString(s) == 0 && s == u"keep"; }},
      {"Block", [block](BLArchive& a) { return a.WriteBlock(block, 3); }, 14,
       B({0x03, 0x00, 0x00, 0x00, 0x01, 0x02, 0x03}),
       [](BLArchive& a) {
         // The second argument is the capacity, not the expected size: 8 bytes are offered, 3 are
         // stored, and the result is 4 + 3 = 7. The zero in out[3] shows that nothing is written
         // past the stored bytes.
         uint8_t out[8] = {};
         return a.ReadBlock(out, sizeof out) == 7 && out[0] == 1 && out[1] == 2 && out[2] == 3 && out[3] == 0;
       }},
      {"BlockAllocated", [block](BLArchive& a) { return a.WriteBlock(block, 2); }, 14,
       B({0x02, 0x00, 0x00, 0x00, 0x01, 0x02}),
       [](BLArchive& a) {
         uint8_t* out = nullptr;
         const bool ok = a.ReadBlock(&out) == 6 && out != nullptr && out[0] == 1 && out[1] == 2;
         delete[] out;
         return ok;
       }},
      {"BlockEmpty", [](BLArchive& a) { return a.WriteBlock(nullptr, 0); }, 14, B({0x00, 0x00, 0x00, 0x00}),
       [](BLArchive& a) {
         // The pointer starts at a marker instead of null, so the check can tell "left alone" from
         // "set to null". The result 0 is no failure here: the archive goes on reading the cases
         // that follow.
         uint8_t marker = 0;
         uint8_t* out = &marker;
         return a.ReadBlock(&out) == 0 && out == &marker;
       }},
      {"ParticleEffect",
       [](BLArchive& a) {
         // A packed state is stored like a block, with the same tag 14 and a 4-byte size, so the
         // default state gives 4 + 3 = 7 bytes.
         FakeState s;
         return a.WriteParticleEffect(s);
       },
       14, B({0x03, 0x00, 0x00, 0x00, 0x09, 0x08, 0x07}),
       [](BLArchive& a) {
         FakeState s;
         return a.ReadParticleEffect(s) == 7 && s.loaded == B({9, 8, 7});
       }},
  };
}

// Values written as several tagged parts.
struct CompositeCase {
  const char* name;
  std::function<int(BLArchive&)> write;
  // The sum of the parts without their tags. A packed position returns 6 in both modes, although a
  // typed file holds three parts of 4 + 2 bytes, 18 in all.
  int result;
  Bytes untagged;
  Bytes tagged;
  std::function<bool(BLArchive&)> read;
};

std::vector<CompositeCase> CompositeCases() {
  // Tags 3 and 11 are those of UInt32 and UInt16 in ValueCases(). A double is stored as two UInt32
  // parts, low half first: 1.0 is 0x3FF0000000000000, so four zero bytes come before 00 00 F0 3F.
  const Bytes t3 = LE32(3);
  // A packed position is stored as z, y, x, each cut towards zero: (5.7, -3.2, 100.9) becomes 100,
  // -3, 5, or 64 00, FD FF, 05 00. With z first, a reader knows after one part whether two more
  // follow.
  const Bytes t11 = LE32(11);
  return {
      {"Double", [](BLArchive& a) { return a.WriteDouble(1.0); }, 8,
       B({0, 0, 0, 0, 0x00, 0x00, 0xF0, 0x3F}),
       Cat({t3, B({0, 0, 0, 0}), t3, B({0x00, 0x00, 0xF0, 0x3F})}),
       [](BLArchive& a) { double v = 0; return a.ReadDouble(v) == 8 && v == 1.0; }},
      {"Random",
       [](BLArchive& a) {
         BLRandom r;
         const uint32_t state[4] = {1, 2, 3, 0xA0B0C0D0};
         r.SetState(state);
         return a.WriteRandom(r);
       },
       16, Cat({LE32(1), LE32(2), LE32(3), LE32(0xA0B0C0D0)}),
       Cat({t3, LE32(1), t3, LE32(2), t3, LE32(3), t3, LE32(0xA0B0C0D0)}),
       [](BLArchive& a) {
         BLRandom r;
         // Zeroed, and filled from the generator only after the read, so the comparison sees what
         // the archive restored and not the state that was set for writing.
         uint32_t state[4] = {};
         const bool ok = a.ReadRandom(r) == 16;
         r.GetState(state);
         return ok && state[0] == 1 && state[1] == 2 && state[2] == 3 && state[3] == 0xA0B0C0D0;
       }},
      {"PackedPosition", [](BLArchive& a) { return a.WritePackedPosition(eng::Vec3(5.7f, -3.2f, 100.9f)); }, 6,
       B({0x64, 0x00, 0xFD, 0xFF, 0x05, 0x00}),
       Cat({t11, B({0x64, 0x00}), t11, B({0xFD, 0xFF}), t11, B({0x05, 0x00})}),
       [](BLArchive& a) { eng::Vec3 p; return a.ReadPackedPosition(p) == 6 && p == eng::Vec3(5, -3, 100); }},
      {"PackedNoPosition", [](BLArchive& a) { return a.WritePackedPosition(eng::Vec3(1.0f, 65500.05f, 2.0f)); },
       2, B({0x00, 0x80}), Cat({t11, B({0x00, 0x80})}),
       [](BLArchive& a) {
         // A y of 65500.05 marks "no position" and is stored as the single part 0x8000, -32768 as
         // a signed number. The reader takes 2 bytes and stops, and rebuilds a fixed position with
         // y at 65500 and both other components at -65500.
         eng::Vec3 p;
         return a.ReadPackedPosition(p) == 2 && p == eng::Vec3(-65500.0f, 65500.0f, -65500.0f);
       }},
      // Components beyond the 16-bit range are held to +-32767, so that z can never be stored as
      // the single "no position" value and cut the following values out of step.
      {"PackedPositionHeld",
       [](BLArchive& a) { return a.WritePackedPosition(eng::Vec3(40000.0f, -40000.0f, -32768.5f)); }, 6,
       B({0x01, 0x80, 0x01, 0x80, 0xFF, 0x7F}),
       Cat({t11, B({0x01, 0x80}), t11, B({0x01, 0x80}), t11, B({0xFF, 0x7F})}),
       [](BLArchive& a) {
         // Here z = -32768.5 would be cut to -32768, the reserved 0x8000. Held to -32767 it is
         // stored as 0x8001, bytes 01 80, and all three parts are read back.
         eng::Vec3 p;
         return a.ReadPackedPosition(p) == 6 && p == eng::Vec3(32767, -32767, -32767);
       }},
  };
}

// ---------------------------------------------------------------------------------------------

TEST_F(ArchiveTest, EveryValueKindHasItsExactBytesWithAndWithoutTags) {
  // Runs on through both modes and both lists, so each case writes a new file and none can pass on
  // bytes left by an earlier one.
  int index = 0;
  for (bool typed : {false, true}) {
    for (const ValueCase& c : ValueCases()) {
      SCOPED_TRACE(std::string(c.name) + (typed ? " typed" : " untyped"));
      const std::string path = Path(("v" + std::to_string(index++)).c_str());
      {
        BLArchive a;
        // The mode ends up in the first byte of the file, so it is chosen before OpenWrite.
        a.SetTyped(typed);
        ASSERT_TRUE(a.OpenWrite(path.c_str(), kHeader.data(), 2, BLFM_WRITE));
        EXPECT_EQ(c.write(a), static_cast<int>(c.bytes.size()));
        EXPECT_TRUE(a.Close());
        EXPECT_FALSE(a.HasFailed());
      }
      // The tag appears only in the expected file contents, not in the count checked above. An
      // untyped Int8 adds one byte to the prefix, a typed one 4 + 1 = 5.
      const Bytes value = typed ? Cat({LE32(c.tag), c.bytes}) : c.bytes;
      EXPECT_EQ(ReadBytes(path), Cat({Prefix(typed), value}));
    }
    for (const CompositeCase& c : CompositeCases()) {
      SCOPED_TRACE(std::string(c.name) + (typed ? " typed" : " untyped"));
      const std::string path = Path(("c" + std::to_string(index++)).c_str());
      {
        BLArchive a;
        a.SetTyped(typed);
        ASSERT_TRUE(a.OpenWrite(path.c_str(), kHeader.data(), 2, BLFM_WRITE));
        EXPECT_EQ(c.write(a), c.result);
        a.Close();  // only an explicit Close keeps the written data
      }
      EXPECT_EQ(ReadBytes(path), Cat({Prefix(typed), typed ? c.tagged : c.untagged}));
    }
  }
}

TEST_F(ArchiveTest, ValuesReadBackInOrderWithAndWithoutTags) {
  for (bool typed : {false, true}) {
    SCOPED_TRACE(typed ? "typed" : "untyped");
    const std::string path = Path(typed ? "typed.bin" : "plain.bin");
    {
      BLArchive a;
      a.SetTyped(typed);
      ASSERT_TRUE(a.OpenWrite(path.c_str(), kHeader.data(), 2, BLFM_WRITE));
      // Null strings and the empty block pass this as well, because their 4-byte length field is
      // written and counted.
      for (const ValueCase& c : ValueCases()) EXPECT_GT(c.write(a), 0) << c.name;
      for (const CompositeCase& c : CompositeCases()) EXPECT_GT(c.write(a), 0) << c.name;
      EXPECT_TRUE(a.Close());
    }
    // The same file is read with the last OpenRead argument off and on, and both ways must give
    // identical results.
    for (bool memory : {false, true}) {
      BLArchive a;
      uint8_t* header = nullptr;
      int size = 0;
      ASSERT_TRUE(a.OpenRead(path.c_str(), &header, &size, BLFM_READ, memory));
      ASSERT_EQ(size, 2);
      EXPECT_EQ(Bytes(header, header + size), kHeader);
      // OpenRead allocated the header for the caller, who has to release it with delete[].
      delete[] header;
      // The reader is never told the mode; it takes it from the first byte of the file.
      EXPECT_EQ(a.IsTyped(), typed);
      // The reads must follow the order of the writes exactly. Nothing in an untyped file marks
      // where a value begins, so one wrong length would shift each value after it.
      for (const ValueCase& c : ValueCases()) EXPECT_TRUE(c.read(a)) << c.name;
      for (const CompositeCase& c : CompositeCases()) EXPECT_TRUE(c.read(a)) << c.name;
      EXPECT_FALSE(a.HasFailed());
      // The size covers the whole file, with the flag, header size and header, not just the
      // values.
      EXPECT_EQ(a.GetSize(), static_cast<int>(ReadBytes(path).size()));
    }
  }
}

TEST_F(ArchiveTest, IntegerAndStringMakeTheDocumentedFile) {
  const std::string path = Path("doc.bin");
  const Bytes header = B({0xAA, 0xBB, 0xCC});
  {
    BLArchive a;
    ASSERT_TRUE(a.OpenWrite(path.c_str(), header.data(), 3, BLFM_WRITE));
    EXPECT_EQ(a.WriteInt32(7), 4);
    EXPECT_EQ(a.WriteString("abc"), 7);
    EXPECT_TRUE(a.Close());
  }
  // SetTyped is not called, so the flag is 0: an archive is untyped by default. The file has 1 + 4
  // + 3 bytes in front, then 4 for the integer and 4 + 3 for the string, 19 in all.
  EXPECT_EQ(ReadBytes(path), Cat({B({0x00}), LE32(3), header, LE32(7), LE32(3), B({'a', 'b', 'c'})}));
}

TEST_F(ArchiveTest, TypedFileSkipsWhateverTagBytesItHolds) {
  const std::string path = Path("typed.bin");
  // Neither group of four bytes in front of the values is a tag from the table. Reading steps over
  // them without comparing, so a tag does not protect against reading a value as the wrong kind.
  WriteBytes(path, Cat({B({0x01}), LE32(0), B({0xAA, 0xBB, 0xCC, 0xDD}), LE32(7), B({0x11, 0x22, 0x33, 0x44}),
                        LE32(3), B({'a', 'b', 'c'})}));
  BLArchive a;
  uint8_t* header = reinterpret_cast<uint8_t*>(&a);  // must become null: the block is empty
  int size = -1;
  ASSERT_TRUE(a.OpenRead(path.c_str(), &header, &size, BLFM_READ, true));
  EXPECT_EQ(header, nullptr);
  EXPECT_EQ(size, 0);
  int32_t v = 0;
  BLString s;
  // As with writing, the skipped tag is not counted: 4 for the integer, not 8.
  EXPECT_EQ(a.ReadInt32(v), 4);
  EXPECT_EQ(a.ReadString(s), 7);
  EXPECT_EQ(v, 7);
  EXPECT_EQ(s, "abc");
  EXPECT_FALSE(a.HasFailed());
}

// Every prefix of a valid archive either fails to open (the start is cut) or fails its reads
// with the sticky flag set; values past the cut read as zero.
TEST_F(ArchiveTest, EveryTruncationFailsCleanly) {
  for (bool typed : {false, true}) {
    const std::string full = Path("full.bin");
    {
      BLArchive a;
      a.SetTyped(typed);
      ASSERT_TRUE(a.OpenWrite(full.c_str(), kHeader.data(), 2, BLFM_WRITE));
      for (const ValueCase& c : ValueCases()) c.write(a);
      for (const CompositeCase& c : CompositeCases()) c.write(a);
      int32_t last = 0x5A5A5A5A;
      a.WriteInt32(last);
    }
    const Bytes bytes = ReadBytes(full);
    const std::string cut = Path("cut.bin");
    for (size_t length = 0; length < bytes.size(); ++length) {
      SCOPED_TRACE((typed ? "typed, length " : "untyped, length ") + std::to_string(length));
      WriteBytes(cut, Bytes(bytes.begin(), bytes.begin() + static_cast<long>(length)));
      BLArchive a;
      uint8_t* header = nullptr;
      int size = 0;
      const bool opened = a.OpenRead(cut.c_str(), &header, &size, BLFM_READ, length % 2 == 0);
      delete[] header;
      EXPECT_EQ(opened, length >= Prefix(typed).size());
      if (!opened) continue;
      for (const ValueCase& c : ValueCases()) c.read(a);
      for (const CompositeCase& c : CompositeCases()) c.read(a);
      int32_t last = 1;
      EXPECT_EQ(a.ReadInt32(last), 0);
      EXPECT_EQ(last, 0);
      EXPECT_TRUE(a.HasFailed());
    }
  }
}

TEST_F(ArchiveTest, FailureIsStickyAndReportedOnce) {
  const std::string path = Path("short.bin");
  WriteBytes(path, Cat({B({0x00}), LE32(0), B({0x01, 0x02})}));
  BLArchive a;
  // Null may be passed for the header and its size when the caller does not want them.
  ASSERT_TRUE(a.OpenRead(path.c_str(), nullptr, nullptr, BLFM_READ, true));
  int32_t v = 5;
  EXPECT_EQ(a.ReadInt32(v), 0);  // only two bytes left
  EXPECT_EQ(v, 0);
  EXPECT_TRUE(a.HasFailed());
  // Enough bytes for these, but the archive has already failed.
  uint8_t b = 7;
  // One byte would fit into the two that are left. It still reads as 0, because after the first
  // failure the archive refuses further reads and zeroes the number it was asked for.
  EXPECT_EQ(a.ReadUInt8(b), 0);
  EXPECT_EQ(b, 0);
  // Two reads have failed but one line is printed. Only the beginning with the file's path is
  // compared, so the rest of the message may change.
  EXPECT_EQ(console_.CountStartingWith("?Archive '" + path + "'"), 1);
}

// Counts and sizes that the remaining bytes cannot hold are refused before anything is
// allocated; the destination keeps its value.
TEST_F(ArchiveTest, OversizedCountsAreRefused) {
  struct Case {
    const char* name;
    Bytes values;
    // Yields -1 if the destination was touched and the archive's count otherwise, so the single
    // comparison with 0 below checks both the refusal and the untouched destination.
    std::function<int(BLArchive&)> read;
  };
  // Each entry holds only what follows an untyped prefix with no header. The wide count 0x40000001
  // doubles to 0x80000002, beyond a signed 32-bit integer, so a check made after doubling could
  // miss it.
  const std::vector<Case> cases = {
      {"string count near 2^31", Cat({LE32(0x7FFFFFFF), B({'a', 'b'})}),
       [](BLArchive& a) { BLString s("keep"); const int n = a.ReadString(s); return s == "keep" ? n : -1; }},
      {"string count one past the data", Cat({LE32(3), B({'a', 'b'})}),
       [](BLArchive& a) { char* s = nullptr; const int n = a.ReadString(&s); return s == nullptr ? n : -1; }},
      {"negative string count", LE32(0xFFFFFFFF),
       [](BLArchive& a) { BLString s("keep"); const int n = a.ReadString(s); return s == "keep" ? n : -1; }},
      {"wide count of more characters than bytes / 2", Cat({LE32(2), B({'a', 0, 'b'})}),
       [](BLArchive& a) { BLWString s(u"keep"); const int n = a.ReadWString(s); return s == u"keep" ? n : -1; }},
      {"wide count that overflows when doubled", Cat({LE32(0x40000001), B({'a', 0})}),
       [](BLArchive& a) { BLWString s(u"keep"); const int n = a.ReadWString(s); return s == u"keep" ? n : -1; }},
      {"block larger than the caller's buffer", Cat({LE32(5), B({1, 2, 3, 4, 5})}),
       [](BLArchive& a) {
         // The five bytes are all in the file and only the caller's buffer is too small. The block
         // is refused whole: the first and last bytes stay 9, so nothing was copied up to the
         // limit.
         uint8_t out[4] = {9, 9, 9, 9};
         const int n = a.ReadBlock(out, 4);
         return out[0] == 9 && out[3] == 9 ? n : -1;
       }},
      {"allocated block past the data", Cat({LE32(0x10000000), B({1})}),
       [](BLArchive& a) { uint8_t* p = nullptr; const int n = a.ReadBlock(&p); return p == nullptr ? n : -1; }},
      {"negative block size", LE32(0x80000000),
       [](BLArchive& a) { uint8_t* p = nullptr; const int n = a.ReadBlock(&p); return p == nullptr ? n : -1; }},
      {"packed state past the data", Cat({LE32(100), B({1})}),
       [](BLArchive& a) { FakeState s; const int n = a.ReadParticleEffect(s); return s.loaded.empty() ? n : -1; }},
      {"count field itself cut", B({3, 0}),
       [](BLArchive& a) { BLString s("keep"); const int n = a.ReadString(s); return s == "keep" ? n : -1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Path("big.bin");
    WriteBytes(path, Cat({B({0x00}), LE32(0), c.values}));
    BLArchive a;
    ASSERT_TRUE(a.OpenRead(path.c_str(), nullptr, nullptr, BLFM_READ, false));
    // Started after OpenRead, so that memory taken for opening does not count. The peak then shows
    // whether a count from the file was believed: 0x10000000 alone would ask for 256 MiB.
    AllocationWatch watch;
    EXPECT_EQ(c.read(a), 0);
    EXPECT_TRUE(a.HasFailed());
    if (AllocationWatch::Available()) {
      EXPECT_LT(watch.Peak(), 4096u);
    }
  }
  // The refusals above have been checked by now in any build; the skip only reports that the
  // allocation peaks could not be measured.
  if (!AllocationWatch::Available()) GTEST_SKIP() << "allocation sizes are watched in sanitizer builds only";
}

TEST_F(ArchiveTest, PackedStateLargerThanTheScratchBufferIsRefused) {
  const std::string path = Path("state.bin");
  {
    BLArchive a;
    ASSERT_TRUE(a.OpenWrite(path.c_str(), nullptr, 0, BLFM_WRITE));
    FakeState big;
    // One byte over the limit makes SaveState return more than its capacity without filling the
    // buffer, which the archive has to take as a failure and not as a size to write.
    big.saveSize = BLArchive::kScratchSize + 1;
    EXPECT_EQ(a.WriteParticleEffect(big), 0);
    EXPECT_TRUE(a.HasFailed());
  }
  // A stored block one byte larger than the scratch buffer.
  WriteBytes(path, Cat({B({0x00}), LE32(0), LE32(BLArchive::kScratchSize + 1),
                        Bytes(BLArchive::kScratchSize + 1, 0x42)}));
  BLArchive a;
  ASSERT_TRUE(a.OpenRead(path.c_str(), nullptr, nullptr, BLFM_READ, true));
  FakeState s;
  // The file holds the complete block, so it is the scratch size that refuses it and not a
  // shortage of bytes. The empty loaded below shows that the state was never asked to load.
  EXPECT_EQ(a.ReadParticleEffect(s), 0);
  EXPECT_TRUE(s.loaded.empty());
  EXPECT_TRUE(a.HasFailed());
}

TEST_F(ArchiveTest, PackedStateThatRefusesItsBytesFailsTheLoad) {
  const std::string path = Path("state.bin");
  {
    BLArchive a;
    ASSERT_TRUE(a.OpenWrite(path.c_str(), nullptr, 0, BLFM_WRITE));
    FakeState s;
    EXPECT_EQ(a.WriteParticleEffect(s), 7);
    EXPECT_TRUE(a.Close());
  }
  BLArchive a;
  ASSERT_TRUE(a.OpenRead(path.c_str(), nullptr, nullptr, BLFM_READ, true));
  FakeState s;
  s.accept = false;
  // The block itself is whole and is read, but the state's refusal counts as a failed read: 0
  // instead of 7, with the failure flag set, so a caller that checks only the archive notices it.
  EXPECT_EQ(a.ReadParticleEffect(s), 0);
  EXPECT_TRUE(a.HasFailed());
}

TEST_F(ArchiveTest, DamagedStartIsNotOpened) {
  struct Case {
    const char* name;
    Bytes bytes;
  };
  // These cover a start that ends before or inside the 4-byte size field, and sizes the file
  // cannot satisfy: 0x7FFFFFFF with three bytes left, and 0xFFFFFFFE, which is -2 as a signed
  // number.
  const std::vector<Case> cases = {
      {"empty file", {}},
      {"flag only", B({0x00})},
      {"header size cut", B({0x00, 0x05, 0x00})},
      {"header larger than the file", Cat({B({0x00}), LE32(0x7FFFFFFF), B({1, 2, 3})})},
      {"negative header size", Cat({B({0x00}), LE32(0xFFFFFFFE)})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Path("damaged.bin");
    WriteBytes(path, c.bytes);
    for (bool memory : {false, true}) {
      BLArchive a;
      uint8_t* header = nullptr;
      // Starts at -1 so that the 0 expected below must have been stored by the failed OpenRead;
      // callers can rely on a null header and size 0 afterwards.
      int size = -1;
      EXPECT_FALSE(a.OpenRead(path.c_str(), &header, &size, BLFM_READ, memory));
      EXPECT_EQ(header, nullptr);
      EXPECT_EQ(size, 0);
      int32_t v = 3;
      EXPECT_EQ(a.ReadInt32(v), 0);
    }
  }
  BLArchive missing;
  EXPECT_FALSE(missing.OpenRead(Path("missing.bin").c_str(), nullptr, nullptr, BLFM_READ, true));
}

TEST_F(ArchiveTest, ArchiveWithoutFileAnswersZero) {
  BLArchive a;
  EXPECT_EQ(a.WriteInt32(1), 0);
  EXPECT_EQ(a.WriteString("x"), 0);
  EXPECT_TRUE(a.HasFailed());
  EXPECT_EQ(a.GetFileSize(), 0);
  EXPECT_FALSE(a.Pack());
  // A second archive is needed because the first has already failed, and its flag would hide
  // whether a read without a file sets it too.
  BLArchive b;
  float f = 1.0f;
  EXPECT_EQ(b.ReadFloat(f), 0);
  EXPECT_EQ(f, 0.0f);
  EXPECT_TRUE(b.HasFailed());
  // Closing succeeds although the archive has failed, since no file was open. After a failed write
  // to an open file Close returns false instead.
  EXPECT_TRUE(b.Close());
}

TEST_F(ArchiveTest, WritingRefusesBlocksWithoutTheirBytes) {
  const std::string path = Path("blocks.bin");
  BLArchive a;
  ASSERT_TRUE(a.OpenWrite(path.c_str(), nullptr, 0, BLFM_WRITE));
  // Null is refused only together with a size above 0; null with size 0 is the valid empty block
  // of ValueCases().
  EXPECT_EQ(a.WriteBlock(nullptr, 4), 0);
  EXPECT_TRUE(a.HasFailed());
  EXPECT_FALSE(a.Close());
  // Uses a fresh archive, as the failure of the first would make the negative size appear refused
  // whatever it did.
  BLArchive b;
  ASSERT_TRUE(b.OpenWrite(path.c_str(), nullptr, 0, BLFM_WRITE));
  const uint8_t data[1] = {1};
  EXPECT_EQ(b.WriteBlock(data, -1), 0);
  EXPECT_TRUE(b.HasFailed());
}

TEST_F(ArchiveTest, NewerRecordVersionIsRefused) {
  BLArchive a;
  // The first number is the version found, the second the newest one understood: equal and older
  // versions pass, and only a newer one sets the failure flag. No open file is needed.
  EXPECT_TRUE(a.CheckVersion(2, 2, "EScene"));
  EXPECT_TRUE(a.CheckVersion(1, 2, "EScene"));
  EXPECT_FALSE(a.HasFailed());
  EXPECT_FALSE(a.CheckVersion(3, 2, "EScene"));
  EXPECT_TRUE(a.HasFailed());
  EXPECT_TRUE(console_.Has("?EScene: version 3 is newer than this program reads (2)"));
}

TEST_F(ArchiveTest, FailedWriteKeepsTheOldFile) {
  const std::string path = Path("save.ksv");
  const Bytes old = B({'o', 'l', 'd'});
  WriteBytes(path, old);
  device_->budget = 10;
  {
    BLArchive a;
    // Opening writes the 7-byte prefix, which fits the budget of 10. The 3 bytes left cannot take
    // even the block's 4-byte size field, so it is the block that fails and not the opening.
    ASSERT_TRUE(a.OpenWrite(path.c_str(), kHeader.data(), 2, BLFM_WRITE));
    const Bytes big(100, 0x55);
    EXPECT_EQ(a.WriteBlock(big.data(), 100), 0);
    EXPECT_TRUE(a.HasFailed());
    EXPECT_EQ(a.WriteInt32(1), 0);
    EXPECT_FALSE(a.Close());
  }
  EXPECT_EQ(ReadBytes(path), old);
  // A single entry means the temporary file is gone as well, not just that the old one survived.
  EXPECT_EQ(Entries(), std::vector<std::string>{"save.ksv"});
  // Dropping an archive without Close keeps the old file just the same.
  device_->budget = 10;
  {
    BLArchive a;
    // The refused write above left the budget at 0; it had to be raised again, or opening would
    // already fail here and the drop without Close would not be tested.
    ASSERT_TRUE(a.OpenWrite(path.c_str(), kHeader.data(), 2, BLFM_WRITE));
    const Bytes big(100, 0x55);
    a.WriteBlock(big.data(), 100);
  }
  EXPECT_EQ(ReadBytes(path), old);
  EXPECT_EQ(Entries(), std::vector<std::string>{"save.ksv"});
}

// An exception thrown while a save is being written unwinds the archive: every byte written so
// far went through, but the old file stays whole and no temporary file is left.
TEST_F(ArchiveTest, AnExceptionMidSaveKeepsTheOldBytes) {
  const std::string path = Path("save.ksv");
  const Bytes old = B({'o', 'l', 'd', ' ', 's', 'a', 'v', 'e'});
  WriteBytes(path, old);
  bool thrown = false;
  try {
    // Declared inside the try block, so the exception destroys the archive before the handler
    // runs, and the checks after it see the directory as the destructor left it.
    BLArchive a;
    ASSERT_TRUE(a.OpenWrite(path.c_str(), kHeader.data(), 2, BLFM_WRITE));
    const Bytes big(200000, 0x5A);
    // The count includes the size field, 4 + 200000 = 200004. Together with the clear failure flag
    // it shows that the old file survives because Close is missing, not because a write failed.
    EXPECT_EQ(a.WriteBlock(big.data(), static_cast<int>(big.size())), 4 + static_cast<int>(big.size()));
    EXPECT_FALSE(a.HasFailed());
    throw std::runtime_error("a scene object could not be written");
  } catch (const std::runtime_error&) {
    thrown = true;
  }
  EXPECT_TRUE(thrown);
  EXPECT_EQ(ReadBytes(path), old);
  EXPECT_EQ(Entries(), std::vector<std::string>{"save.ksv"});
  // The same writes ending in Close replace the file.
  {
    BLArchive a;
    ASSERT_TRUE(a.OpenWrite(path.c_str(), kHeader.data(), 2, BLFM_WRITE));
    EXPECT_EQ(a.WriteInt32(7), 4);
    EXPECT_TRUE(a.Close());
  }
  EXPECT_EQ(ReadBytes(path), Cat({Prefix(false), LE32(7)}));
  EXPECT_EQ(Entries(), std::vector<std::string>{"save.ksv"});
}

// A replacing write has its temporary file beside the target until Close; an archive written
// in place (the running game written aside during a load) writes the named file itself, with
// nothing beside it, and Close leaves it holding what was written.
TEST_F(ArchiveTest, AnArchiveWrittenInPlaceWritesTheNamedFileItself) {
  const std::string path = Path("copy.ksv");
  WriteBytes(path, B({'o', 'l', 'd'}));
  // The second round starts with the file left by the first, which holds 7. Writing 9 this time
  // makes sure the final comparison cannot pass on those older bytes.
  for (const bool inPlace : {false, true}) {
    SCOPED_TRACE(inPlace ? "in place" : "replacing");
    BLArchive a;
    a.SetWrittenInPlace(inPlace);
    ASSERT_TRUE(a.OpenWrite(path.c_str(), kHeader.data(), 2, BLFM_WRITE));
    EXPECT_EQ(a.WriteInt32(inPlace ? 9 : 7), 4);
    // Counted while the archive is still open: the target and its temporary file when replacing,
    // the target alone in place. After Close both ways leave one file.
    EXPECT_EQ(Entries().size(), inPlace ? 1u : 2u);
    EXPECT_TRUE(a.Close());
    EXPECT_EQ(ReadBytes(path), Cat({Prefix(false), LE32(inPlace ? 9 : 7)}));
    EXPECT_EQ(Entries(), std::vector<std::string>{"copy.ksv"});
  }
}

TEST_F(ArchiveTest, PackCompressesAndReadsBack) {
  const std::string path = Path("record.bin");
  BLArchive a;
  ASSERT_TRUE(a.OpenWrite(path.c_str(), kHeader.data(), 2, BLFM_WRITE));
  // The repeating values come to 4000 bytes, and 4014 with prefix and final string, so a stored
  // size below 1000 proves that the file was really compressed.
  for (int i = 0; i < 1000; ++i) a.WriteInt32(i % 7);
  a.WriteString("end");
  // Pack also finishes the writing: no Close is called, yet the file is in place afterwards and
  // the archive is no longer writing.
  EXPECT_TRUE(a.Pack());
  EXPECT_FALSE(a.IsWriting());
  const Bytes stored = ReadBytes(path);
  ASSERT_GE(stored.size(), 20u);
  // A packed file begins with these two 32-bit words instead of the typed flag. OpenRead
  // recognises it without being told, and the reads below are the same as for a plain file.
  EXPECT_EQ(Bytes(stored.begin(), stored.begin() + 8), Cat({LE32(0x1337C0D3), LE32(1)}));
  EXPECT_LT(stored.size(), 1000u);
  EXPECT_EQ(Entries(), std::vector<std::string>{"record.bin"});

  BLArchive r;
  uint8_t* header = nullptr;
  int size = 0;
  ASSERT_TRUE(r.OpenRead(path.c_str(), &header, &size, BLFM_READ, true));
  EXPECT_EQ(Bytes(header, header + size), kHeader);
  delete[] header;
  for (int i = 0; i < 1000; ++i) {
    int32_t v = -1;
    ASSERT_EQ(r.ReadInt32(v), 4);
    ASSERT_EQ(v, i % 7);
  }
  BLString s;
  EXPECT_EQ(r.ReadString(s), 7);
  EXPECT_EQ(s, "end");
  EXPECT_FALSE(r.HasFailed());

  // Once packed the archive no longer writes, and Pack has nothing more to do.
  EXPECT_FALSE(a.Pack());
}

TEST_F(ArchiveTest, FailedPackKeepsTheWrittenFile) {
  const std::string path = Path("record.bin");
  BLArchive a;
  ASSERT_TRUE(a.OpenWrite(path.c_str(), kHeader.data(), 2, BLFM_WRITE));
  a.WriteInt32(7);
  a.WriteString("abc");
  // Lowered only after the values are written, so they are on disk already and the failure hits
  // the compressed copy alone.
  device_->budget = 0;  // the compressed copy cannot be written
  EXPECT_FALSE(a.Pack());
  EXPECT_TRUE(console_.Has("Could not write File"));
  // Close was never called, but the plain file stands complete under its own name: a failed Pack
  // costs the compression and not the data. The single entry below shows that no partial copy
  // remains.
  EXPECT_EQ(ReadBytes(path), Cat({Prefix(false), LE32(7), LE32(3), B({'a', 'b', 'c'})}));
  EXPECT_EQ(Entries(), std::vector<std::string>{"record.bin"});
}

TEST_F(ArchiveTest, BlocksAreNumberedAcrossArchives) {
  BLArchive a;
  BLArchive b;
  const uint32_t first = a.AllocBlock(16);
  // A block of size 0 still takes a number. The numbers come from one sequence shared by the
  // archives, so they must rise in the order of the calls, whichever archive makes them.
  const uint32_t second = b.AllocBlock(0);
  const uint32_t third = a.AllocBlock(8);
  EXPECT_LT(first, second);
  EXPECT_LT(second, third);
  ASSERT_NE(a.GetBlock(first), nullptr);
  // Byte 15 is the last of the 16, and a new block is expected to start out zeroed.
  EXPECT_EQ(a.GetBlock(first)[15], 0);
  EXPECT_EQ(a.GetBlock(second), nullptr);  // kept by the other archive
  // Only the named block is released: its number then finds nothing, while the third block of the
  // same archive stays available.
  a.FreeBlock(first);
  EXPECT_EQ(a.GetBlock(first), nullptr);
  EXPECT_NE(a.GetBlock(third), nullptr);
  a.FreeBlock(first);  // a second free is ignored
}

}  // namespace
