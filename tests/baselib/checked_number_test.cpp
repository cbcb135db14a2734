// The one reader of numbers from outside: files, raw structs and archives take finite numbers
// only, leave the target as it was otherwise, and mark an archive failed.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>

#include "baselib/archive.h"
#include "baselib/checked_number.h"
#include "baselib/file.h"
#include "baselib/filesystem.h"
#include "baselib/mapstream.h"
#include "baselib/devices.h"
#include "tests/support/temp_tree.h"

namespace {

// One stored number and the verdict expected of it. The same row is put to the byte, file, vector,
// archive and matrix readers, so one with a different rule fails here.
struct CheckedNumberCase {
  const char* name;
  float stored;
  bool accepted;
};

// The largest float and the smallest denormal are finite and must pass, so the rule cannot be a
// limit on size. A refused row is later compared with the target's old value, because NaN equals
// nothing, not even itself.
const CheckedNumberCase kCheckedNumberCases[] = {
    {"zero", 0.0f, true},
    {"negative", -12.5f, true},
    {"largest", std::numeric_limits<float>::max(), true},
    {"denormal", std::numeric_limits<float>::denorm_min(), true},
    {"NaN", std::numeric_limits<float>::quiet_NaN(), false},
    {"infinity", std::numeric_limits<float>::infinity(), false},
    {"minus infinity", -std::numeric_limits<float>::infinity(), false},
};

// Shifting the bit pattern puts the least significant byte first on any host: 1.0f is 0x3F800000
// and becomes 00 00 80 3F.
void PutLE(unsigned char* out, float value) {
  const uint32_t bits = std::bit_cast<uint32_t>(value);
  for (int k = 0; k < 4; ++k) out[k] = static_cast<unsigned char>(bits >> (8 * k));
}

class CheckedNumbers : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testsupport::MakeTempFolder("zun-checked");
    ASSERT_FALSE(dir_.empty());
    device_ = new FSDeviceLocal();
  }
  // GoogleTest calls this even when SetUp stopped at its assertion; device_ is then still null,
  // which delete accepts.
  void TearDown() override {
    delete device_;
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string File(const char* name) const { return (dir_ / name).string(); }

  std::filesystem::path dir_;
  FSDeviceLocal* device_ = nullptr;
};

TEST_F(CheckedNumbers, RawBytesFilesAndArchivesShareOneRule) {
  for (const CheckedNumberCase& c : kCheckedNumberCases) {
    SCOPED_TRACE(c.name);
    unsigned char bytes[4];
    PutLE(bytes, c.stored);
    // 7 is in no row of the table, so a target that still holds it was not overwritten.
    float value = 7.0f;
    EXPECT_EQ(BLCheckedFloatFromBytes(bytes, value), c.accepted);
    EXPECT_EQ(value, c.accepted ? c.stored : 7.0f) << "a refused number leaves the target";

    // A map record: the float, then a vector holding it.
    const std::string path = File("number.bin");
    BLFile* out = BLFileSystem::Open(BLString(path.c_str()).ToWide().GetText(), BLFM_WRITE, false);
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(out->Write(bytes, 4), 4);
    // The number sits in the last component behind two zeros that pass, so a refusal has to come
    // from checking all three. The file ends up 4 + 12 = 16 bytes long.
    const unsigned char vector[12] = {0, 0, 0, 0, 0, 0, 0, 0, bytes[0], bytes[1], bytes[2], bytes[3]};
    ASSERT_EQ(out->Write(vector, 12), 12);
    BLFileSystem::Close(out);
    BLFile* in = BLFileSystem::Open(BLString(path.c_str()).ToWide().GetText(), BLFM_READ, false);
    ASSERT_NE(in, nullptr);
    float read = 7.0f;
    EXPECT_EQ(BLReadCheckedFloat(in, read), c.accepted);
    EXPECT_EQ(read, c.accepted ? c.stored : 7.0f);
    eng::Vec3 v{1.0f, 2.0f, 3.0f};
    EXPECT_EQ(ReadStreamVector(in, v), c.accepted) << "the vector reader takes the same rule";
    float beyond = 7.0f;
    // In an accepted row the two reads above have used up all 16 bytes, so this one meets the end
    // of the file.
    EXPECT_FALSE(BLReadCheckedFloat(in, beyond)) << "cut short";
    EXPECT_EQ(beyond, 7.0f);
    BLFileSystem::Close(in);

    // An archive: a float, a vector and a matrix each holding the number.
    const std::string archivePath = File("number.arc");
    {
      BLArchive write;
      ASSERT_TRUE(write.OpenWrite(archivePath.c_str(), nullptr, 0, BLFM_WRITE));
      write.WriteFloat(c.stored);
      write.WriteFloat(1.0f);
      eng::Mat3 m;
      m.m[4] = c.stored;
      write.WriteMat3(m);
      ASSERT_TRUE(write.Close());
    }
    {
      BLArchive archive;
      ASSERT_TRUE(archive.OpenRead(archivePath.c_str(), nullptr, nullptr, BLFM_READ, false));
      float f = 7.0f;
      EXPECT_EQ(BLReadCheckedFloat(archive, f), c.accepted);
      EXPECT_EQ(archive.HasFailed(), !c.accepted);
      EXPECT_EQ(f, c.accepted ? c.stored : 7.0f);
    }
    {
      // A fresh archive is needed because the one above is already marked failed in the refused
      // rows.
      BLArchive archive;
      ASSERT_TRUE(archive.OpenRead(archivePath.c_str(), nullptr, nullptr, BLFM_READ, false));
      float skipped = 0.0f;
      archive.ReadFloat(skipped);
      archive.ReadFloat(skipped);
      eng::Mat3 m;
      // 5 differs from the 1 stored in element 0. The bad number comes later, in element 4, so a 5
      // that survives shows that a refused matrix is not handed over in part.
      m.m[0] = 5.0f;
      EXPECT_EQ(BLReadCheckedMatrix(archive, m), c.accepted);
      EXPECT_EQ(archive.HasFailed(), !c.accepted);
      EXPECT_EQ(m.m[0], c.accepted ? 1.0f : 5.0f);
    }
  }
}

// Tabs and bytes from 0x80 up pass unchanged, while a newline becomes the four visible characters
// \x0A, so one text cannot spread over several log lines.
TEST(CheckedNumberTexts, LogSafeTextsEscapeControlCharactersOnly) {
  const struct {
    const char* text;
    const char* safe;
  } cases[] = {
      {"", ""},
      {"Kitchen fire", "Kitchen fire"},
      {"tab\tstays", "tab\tstays"},
      {"line\nbreak\r", "line\\x0Abreak\\x0D"},
      {"\x1b[2J\x7f", "\\x1B[2J\\x7F"},
      {"Umlaut \xc3\xa4", "Umlaut \xc3\xa4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(std::string(BLLogSafe(c.text).GetText()), c.safe);
    EXPECT_EQ(BLNeedsLogEscape(c.text), std::string(c.text) != c.safe);
  }
}

}  // namespace
