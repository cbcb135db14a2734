// Record fields of map streams, the binary memory streams and the file-backed stream.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "baselib/binarystream.h"
#include "baselib/mapstream.h"
#include "tests/baselib/vfs_test_support.h"

namespace {

namespace fs = std::filesystem;
using vfstest::ReadBytes;
using vfstest::WriteBytes;

// --- Map-stream record fields -------------------------------------------------------------

class VfsMapStream : public vfstest::VfsFixture {
 protected:
  // The base fixture must be set up before CreateDevices. The tests then reach one file by two
  // routes: through the file system as record.bin, with no device prefix, and straight on disk as
  // bin_ / "record.bin".
  void SetUp() override {
    VfsFixture::SetUp();
    CreateDevices();
  }
  // The caller owns the returned file and closes it with BLFileSystem::Close before Stored or
  // Reopen looks at the result. Opening the name again for writing replaces the earlier content,
  // which the loops that call this repeatedly depend on.
  BLFile* Create() { return BLFileSystem::Open(u"record.bin", BLFM_WRITE, false); }
  BLFile* Reopen() { return BLFileSystem::Open(u"record.bin", BLFM_READ, false); }
  // Reads the bytes from disk without going through the stream readers, so a test can pin the
  // stored layout. A round trip alone would still pass if writer and reader changed together.
  std::string Stored() { return ReadBytes(bin_ / "record.bin"); }
};

// The layout is a four-byte little-endian count, the characters, then a zero that the count leaves
// out: "abc" takes 4 + 3 + 1 = 8 bytes. Wide strings count characters, not bytes, so two
// characters take 4 + 4 + 2 = 10.
TEST_F(VfsMapStream, StringsAreCountedAndTerminated) {
  BLFile* file = Create();
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(WriteStreamString(file, BLString("")));
  EXPECT_TRUE(WriteStreamString(file, BLString("abc")));
  EXPECT_TRUE(WriteStreamWString(file, BLWString(u"")));
  EXPECT_TRUE(WriteStreamWString(file, BLWString(u"\u00C4b")));
  BLFileSystem::Close(file);
  // The explicit lengths are needed because the literals contain zeros; without them std::string
  // would stop at the first one.
  const std::string expected = std::string("\0\0\0\0\0", 5) + std::string("\3\0\0\0abc\0", 8) +
                               std::string("\0\0\0\0\0\0", 6) +
                               std::string("\2\0\0\0\xC4\0b\0\0\0", 10);
  EXPECT_EQ(Stored(), expected);

  file = Reopen();
  ASSERT_NE(file, nullptr);
  // Starts with text in it, so the empty record read next has to clear the string and not merely
  // leave it alone.
  BLString narrow("old");
  EXPECT_TRUE(ReadStreamString(file, narrow));
  EXPECT_TRUE(narrow.IsEmpty());
  EXPECT_TRUE(ReadStreamString(file, narrow));
  EXPECT_EQ(narrow, "abc");
  // Three characters plus the terminator: the buffer is sized from the stored count.
  EXPECT_EQ(narrow.GetCapacity(), 4);
  BLWString wide(u"old");
  EXPECT_TRUE(ReadStreamWString(file, wide));
  EXPECT_TRUE(wide.IsEmpty());
  EXPECT_TRUE(ReadStreamWString(file, wide));
  EXPECT_EQ(std::u16string(wide.GetText()), u"\u00C4b");
  EXPECT_FALSE(ReadStreamString(file, narrow));  // the end of the file
  BLFileSystem::Close(file);
}

TEST_F(VfsMapStream, BrokenStringsFailWithoutGoingPastTheData) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  // Both the narrow and the wide reader get each of these. The third count is 0x7FFFFFFF, where
  // doubling it for wide characters, or adding one for the terminator, overflows a signed 32-bit
  // size; the fourth is -1 when taken as signed. "abc" is a separate literal because a, b and c
  // are hex digits and would be swallowed by the \x7F escape.
  const Case cases[] = {
      {"ends after the count", std::string("\3\0\0\0", 4)},
      {"ends inside the text", std::string("\5\0\0\0ab", 6)},
      {"count beyond the file", std::string("\xFF\xFF\xFF\x7F", 4) + "abc"},
      {"count beyond any record", std::string("\xFF\xFF\xFF\xFF", 4)},
  };
  for (const Case& c : cases) {
    WriteBytes(bin_ / "record.bin", c.bytes);
    BLFile* file = Reopen();
    ASSERT_NE(file, nullptr);
    BLString narrow("kept");
    EXPECT_FALSE(ReadStreamString(file, narrow)) << c.name;
    BLFileSystem::Close(file);
    // Opened afresh because the failed narrow read may have moved the file position, and the wide
    // reader has to start at the count.
    file = Reopen();
    BLWString wide(u"kept");
    EXPECT_FALSE(ReadStreamWString(file, wide)) << c.name;
    BLFileSystem::Close(file);
  }
  // A zero inside the counted text ends it there.
  WriteBytes(bin_ / "record.bin", std::string("\5\0\0\0ab\0de\0", 10));
  BLFile* file = Reopen();
  BLString narrow;
  EXPECT_TRUE(ReadStreamString(file, narrow));
  EXPECT_EQ(narrow, "ab");
  BLFileSystem::Close(file);
  // A null file is answered with false, so callers may pass on the result of a failed open.
  EXPECT_FALSE(ReadStreamString(nullptr, narrow));
  EXPECT_FALSE(WriteStreamString(nullptr, narrow));
}

TEST_F(VfsMapStream, VectorsAndMatricesAreFloatsInRowOrder) {
  BLFile* file = Create();
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(WriteStreamVector(file, eng::Vec3(1.0f, -2.5f, 1e6f)));
  eng::Mat3 m;
  // Multiples of one half are exact in a float, so the comparisons after reading back can ask for
  // equality.
  for (int i = 0; i < 9; ++i) m.m[i] = static_cast<float>(i) * 0.5f;
  EXPECT_TRUE(WriteStreamMatrix(file, m));
  BLFileSystem::Close(file);
  const std::string stored = Stored();
  // Three floats for the vector and nine for the matrix: 12 + 36 bytes, with no count or padding
  // between them.
  ASSERT_EQ(stored.size(), 48u);
  float first = 0.0f;
  std::memcpy(&first, stored.data() + 4, 4);
  EXPECT_EQ(first, -2.5f);
  // Skips the 12 bytes of the vector, then five floats. Element 5 is row 1 * 3 + column 2 and
  // holds 5 * 0.5 = 2.5; column order would have put element 7, 3.5, here.
  std::memcpy(&first, stored.data() + 12 + 4 * 5, 4);
  EXPECT_EQ(first, 2.5f);  // row 1, column 2

  file = Reopen();
  eng::Vec3 v;
  eng::Mat3 back;
  EXPECT_TRUE(ReadStreamVector(file, v));
  EXPECT_EQ(v, eng::Vec3(1.0f, -2.5f, 1e6f));
  EXPECT_TRUE(ReadStreamMatrix(file, back));
  for (int i = 0; i < 9; ++i) EXPECT_EQ(back.m[i], m.m[i]);
  // All 48 bytes are used up, so a further read meets the end of the file.
  EXPECT_FALSE(ReadStreamVector(file, v));
  BLFileSystem::Close(file);

  // Numbers that are not finite make the record fail.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::string bad(12, '\0');
  std::memcpy(bad.data() + 4, &nan, 4);
  WriteBytes(bin_ / "record.bin", bad);
  file = Reopen();
  // The stored x is a valid 0 and y is the bad number. If the reader filled its output as it went,
  // x would change to 0 before the failure; the sevens show that it does not.
  v = eng::Vec3(7, 7, 7);
  EXPECT_FALSE(ReadStreamVector(file, v));
  EXPECT_EQ(v, eng::Vec3(7, 7, 7));
  BLFileSystem::Close(file);
}

// What the readers refuse is never written: a record holding a number that is not finite is
// refused whole, before any of its bytes reach the file.
TEST_F(VfsMapStream, NumbersThatAreNotFiniteAreNeverWritten) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas below capture nothing; it lets one
    // loop drive both writers.
    bool (*write)(BLFile* file, float bad);
  };
  const Case cases[] = {
      {"vector", [](BLFile* f, float bad) { return WriteStreamVector(f, eng::Vec3(1.0f, bad, 2.0f)); }},
      {"matrix", [](BLFile* f, float bad) {
         eng::Mat3 m;
         // The bad number sits in the last element, so a writer that checked each float just
         // before writing it would already have put eight of them in the file.
         m.m[8] = bad;
         return WriteStreamMatrix(f, m);
       }},
  };
  for (const Case& c : cases) {
    for (float bad : {nan, inf, -inf}) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(bad));
      BLFile* file = Create();
      ASSERT_NE(file, nullptr);
      // A good record on each side of the refused one: the second shows that the file still
      // accepts writes after a refusal.
      EXPECT_TRUE(WriteStreamVector(file, eng::Vec3(4, 5, 6)));
      EXPECT_FALSE(c.write(file, bad));
      EXPECT_TRUE(WriteStreamVector(file, eng::Vec3(7, 8, 9)));
      BLFileSystem::Close(file);
      // Two vectors of 12 bytes. One stray float from the refused record would make this 28 and
      // shift the second vector when it is read back.
      EXPECT_EQ(Stored().size(), 24u);
      file = Reopen();
      eng::Vec3 v;
      EXPECT_TRUE(ReadStreamVector(file, v));
      EXPECT_EQ(v, eng::Vec3(4, 5, 6));
      EXPECT_TRUE(ReadStreamVector(file, v));
      EXPECT_EQ(v, eng::Vec3(7, 8, 9));
      BLFileSystem::Close(file);
    }
  }
}

// --- Memory streams -----------------------------------------------------------------------

TEST(VfsMemoryReader, RefusesToReadPastItsEnd) {
  // The reader sees the first three bytes; the rest of the array gives a valid pointer past its end.
  const uint8_t bytes[6] = {1, 2, 3, 4, 5, 6};
  // The silent setting changes just the overflow flag; the reads fail in the same way with either
  // value.
  for (bool silent : {false, true}) {
    BLMemoryReader reader;
    reader.Attach(bytes, 3, silent);
    int16_t value = 0;
    // The low byte comes first, so the bytes 1, 2 give 0x0201.
    EXPECT_TRUE(reader.ReadInt16(value));
    EXPECT_EQ(value, 0x0201);
    value = 77;
    // One byte is left and two are needed. The failed read consumes nothing and leaves the output
    // alone, which is why the single byte 3 can still be read below.
    EXPECT_FALSE(reader.ReadInt16(value));
    EXPECT_EQ(value, 77);
    EXPECT_EQ(reader.HasOverflowed(), !silent);
    EXPECT_EQ(reader.GetRemaining(), 1);
    int8_t small = 0;
    EXPECT_TRUE(reader.ReadInt8(small));
    EXPECT_EQ(small, 3);
    uint8_t buffer[4];
    EXPECT_FALSE(reader.ReadBytes(buffer, 1));
    EXPECT_FALSE(reader.ReadBytes(buffer, -1));
    // Rewinding clears the overflow flag along with the offset.
    reader.Rewind();
    EXPECT_FALSE(reader.HasOverflowed());
    EXPECT_EQ(reader.GetOffset(), 0);
    // The offset just past the last byte is a legal position, as it is where a full read ends; one
    // further is refused.
    EXPECT_TRUE(reader.SetOffset(3));
    EXPECT_FALSE(reader.SetOffset(4));
    EXPECT_FALSE(reader.SetCursor(bytes + 4));
    // A detached reader has size 0, so reads fail by the ordinary bounds check.
    reader.Detach();
    EXPECT_EQ(reader.GetSize(), 0);
    EXPECT_FALSE(reader.ReadInt8(small));
  }
}

TEST(VfsMemoryStreams, PackedIntegersTakeTwoOrFourBytes) {
  struct Case {
    int32_t value;
    int bytes;
  };
  // The values sit on both sides of each limit. Two bytes hold -16384 to 16383, that is 15 bits
  // with sign; four bytes hold -(1 << 30) to (1 << 30) - 1, that is 31 bits. The remaining bit
  // tells the two forms apart.
  const Case cases[] = {{0, 2},          {-1, 2},          {16383, 2},       {-16384, 2},
                        {16384, 4},      {-16385, 4},      {1000000, 4},     {-1000000, 4},
                        {(1 << 30) - 1, 4}, {-(1 << 30), 4}};
  for (const Case& c : cases) {
    uint8_t buffer[8] = {};
    BLMemoryWriter writer;
    writer.Attach(buffer, 8, false);
    ASSERT_TRUE(writer.WritePackedInt(c.value));
    EXPECT_EQ(writer.GetOffset(), c.bytes) << c.value;
    BLMemoryReader reader;
    // Attached to exactly the bytes written, so a reader that expected the longer form would fail
    // here.
    reader.Attach(buffer, writer.GetOffset(), false);
    int32_t back = 0;
    ASSERT_TRUE(reader.ReadPackedInt(back));
    EXPECT_EQ(back, c.value);
  }
  // A long form cut after its first word is not read.
  const uint8_t cut[3] = {0x00, 0x80, 0x01};
  BLMemoryReader reader;
  reader.Attach(cut, 3, false);
  int32_t value = 5;
  // The first word is 0x8000, whose top bit announces a second word. The offset stays at 0, so a
  // failed read does not leave the reader in the middle of a value.
  EXPECT_FALSE(reader.ReadPackedInt(value));
  EXPECT_EQ(value, 5);
  EXPECT_EQ(reader.GetOffset(), 0);
}

TEST(VfsMemoryStreams, PackedMagnitudesKeepSmallValuesExactly) {
  struct Case {
    int32_t value;
    int32_t back;
  };
  // Above 16383 low bits are dropped toward zero: 16399 becomes 1024 * 16 = 16384, and 32767
  // becomes 2047 * 16 = 32752. Negative values lose theirs the same way, -20001 giving -1250 * 16.
  // The last case shows the ceiling: 0x7FFFFFFF comes back as 0x7FF0 << 15 = 1073217536.
  const Case cases[] = {{0, 0},           {-5, -5},          {16383, 16383},
                        {16384, 16384},   {16399, 16384},    {32767, 32752},
                        {-20001, -20000}, {100000, 99968},   {1 << 29, 1 << 29},
                        {0x7FFFFFFF, 0x7FF0 << 15}};
  for (const Case& c : cases) {
    // Exactly two bytes, so the write would fail if a large value took a longer form.
    uint8_t buffer[2] = {};
    BLMemoryWriter writer;
    writer.Attach(buffer, 2, false);
    ASSERT_TRUE(writer.WritePackedMagnitude(c.value));
    BLMemoryReader reader;
    reader.Attach(buffer, 2, false);
    int32_t back = 0;
    ASSERT_TRUE(reader.ReadPackedMagnitude(back));
    EXPECT_EQ(back, c.back) << c.value;
  }
}

TEST(VfsMemoryStreams, AnglesAndFractions) {
  struct Case {
    float degrees;
    uint8_t stored8;
    float back8;
    uint16_t stored16;
  };
  // A turn is 256 or 65536 steps, rounded to the nearest and wrapped. One degree is 0.71 steps and
  // is stored as 1, which reads back as 1.40625; -90 is -64 steps, stored as 192 and read as 270;
  // 360 is 256 steps, which wraps to 0.
  const Case cases[] = {{0.0f, 0, 0.0f, 0},          {90.0f, 64, 90.0f, 16384},
                        {-90.0f, 192, 270.0f, 49152}, {359.0f, 255, 358.59375f, 65354},
                        {360.0f, 0, 0.0f, 0},        {1.0f, 1, 1.40625f, 182}};
  for (const Case& c : cases) {
    uint8_t buffer[3] = {};
    BLMemoryWriter writer;
    writer.Attach(buffer, 3, false);
    ASSERT_TRUE(writer.WriteAngle8(c.degrees));
    ASSERT_TRUE(writer.WriteAngle16(c.degrees));
    EXPECT_EQ(buffer[0], c.stored8) << c.degrees;
    EXPECT_EQ(buffer[1] | (buffer[2] << 8), c.stored16) << c.degrees;
    BLMemoryReader reader;
    reader.Attach(buffer, 3, false);
    float back = -1.0f;
    ASSERT_TRUE(reader.ReadAngle8(back));
    EXPECT_FLOAT_EQ(back, c.back8);
    ASSERT_TRUE(reader.ReadAngle16(back));
    // The factor is 360 / 65536, the size of one 16-bit step in degrees.
    EXPECT_FLOAT_EQ(back, c.stored16 * 0.0054931640625f);
  }
  uint8_t buffer[3] = {};
  BLMemoryWriter writer;
  writer.Attach(buffer, 3, false);
  // Fractions are scaled by 255 or 65535, not by a power of two, so 1.0 has an exact stored form.
  // 0.5 * 255 = 127.5 rounds up to 128 and therefore does not come back as exactly 0.5.
  ASSERT_TRUE(writer.WriteUnit8(0.5f));
  ASSERT_TRUE(writer.WriteUnit16(1.0f));
  EXPECT_EQ(buffer[0], 128);
  EXPECT_EQ(buffer[1] | (buffer[2] << 8), 65535);
  BLMemoryReader reader;
  reader.Attach(buffer, 3, false);
  float value = 0.0f;
  ASSERT_TRUE(reader.ReadUnit8(value));
  EXPECT_FLOAT_EQ(value, 128.0f / 255.0f);
  ASSERT_TRUE(reader.ReadUnit16(value));
  EXPECT_FLOAT_EQ(value, 1.0f);
  // Values a stored form cannot hold do not crash the writer.
  writer.Rewind();
  // Rewinding made room for these three bytes again. The checks cover success alone, not which
  // values end up stored.
  EXPECT_TRUE(writer.WriteAngle8(std::numeric_limits<float>::quiet_NaN()));
  EXPECT_TRUE(writer.WriteUnit16(1e30f));
}

TEST(VfsMemoryStreams, VectorsAndDirections) {
  uint8_t buffer[64] = {};
  BLMemoryWriter writer;
  writer.Attach(buffer, 64, false);
  ASSERT_TRUE(writer.WriteDirection(eng::Vec3(0.0f, 0.0f, 0.0f)));
  // A zero vector has no direction, so its two-byte length is stored alone; other vectors add two
  // angle bytes, as the next offset shows.
  EXPECT_EQ(writer.GetOffset(), 2);
  ASSERT_TRUE(writer.WriteDirection(eng::Vec3(0.0f, 10.0f, 0.0f)));
  EXPECT_EQ(writer.GetOffset(), 6);
  EXPECT_EQ(buffer[2] | (buffer[3] << 8), 100);  // length in tenths
  EXPECT_EQ(buffer[4], 64);                       // azimuth 90 degrees
  EXPECT_EQ(buffer[5], 0);                        // elevation 0
  ASSERT_TRUE(writer.WriteDirection(eng::Vec3(0.0f, 0.0f, -3.0f)));
  ASSERT_TRUE(writer.WriteVector(eng::Vec3(1.5f, -2.0f, 3.25f)));
  // Components are rounded to whole numbers: 1.4 to 1, -20000.6 to -20001 and 2.5 to 3. The odd
  // -20001 must survive exactly; the packed magnitude form would bring it back as -20000.
  ASSERT_TRUE(writer.WritePackedVector(eng::Vec3(1.4f, -20000.6f, 2.5f)));
  // Rounded to tenths: 1.26 is stored as 13 and -0.04 as 0.
  ASSERT_TRUE(writer.WriteTenthsVector(eng::Vec3(1.26f, -0.04f, 300.0f)));

  BLMemoryReader reader;
  reader.Attach(buffer, writer.GetOffset(), false);
  eng::Vec3 v(9, 9, 9);
  ASSERT_TRUE(reader.ReadDirection(v));
  EXPECT_EQ(v, eng::Vec3());
  ASSERT_TRUE(reader.ReadDirection(v));
  // Compared with a tolerance because the vector is rebuilt from its angles, and the cosine of 90
  // degrees does not come out as exactly zero in floating point.
  EXPECT_NEAR(v.x, 0.0f, 1e-5f);
  EXPECT_NEAR(v.y, 10.0f, 1e-5f);
  EXPECT_NEAR(v.z, 0.0f, 1e-5f);
  ASSERT_TRUE(reader.ReadDirection(v));
  EXPECT_NEAR(v.z, -3.0f, 1e-5f);
  ASSERT_TRUE(reader.ReadVector(v));
  EXPECT_EQ(v, eng::Vec3(1.5f, -2.0f, 3.25f));
  ASSERT_TRUE(reader.ReadPackedVector(v));
  EXPECT_EQ(v, eng::Vec3(1.0f, -20001.0f, 3.0f));
  ASSERT_TRUE(reader.ReadTenthsVector(v));
  EXPECT_FLOAT_EQ(v.x, 1.3f);
  EXPECT_FLOAT_EQ(v.y, 0.0f);
  EXPECT_FLOAT_EQ(v.z, 300.0f);
  // Each reader consumed exactly as many bytes as its writer produced.
  EXPECT_EQ(reader.GetRemaining(), 0);
  EXPECT_FALSE(reader.ReadVector(v));
}

TEST(VfsMemoryStreams, Strings) {
  uint8_t buffer[64] = {};
  BLMemoryWriter writer;
  writer.Attach(buffer, 64, false);
  ASSERT_TRUE(writer.WriteString(BLString("abc")));
  ASSERT_TRUE(writer.WriteWString(BLWString(u"\u20ACx")));
  ASSERT_TRUE(writer.WriteCString("zero"));
  ASSERT_TRUE(writer.WriteBool(true));
  ASSERT_TRUE(writer.WriteUInt16FromInt(0x12345));
  // Unlike the map streams, counted strings here have a two-byte count and no terminator: 2 + 3
  // for "abc" and 2 + 2 * 2 for the wide text. The C string is four characters and its zero, then
  // one byte for the flag and two for the number.
  EXPECT_EQ(writer.GetOffset(), 5 + 6 + 5 + 1 + 2);

  BLMemoryReader reader;
  reader.Attach(buffer, writer.GetOffset(), false);
  BLString narrow;
  BLWString wide;
  char text[8];
  bool flag = false;
  int32_t number = 0;
  ASSERT_TRUE(reader.ReadString(narrow));
  EXPECT_EQ(narrow, "abc");
  ASSERT_TRUE(reader.ReadWString(wide));
  EXPECT_EQ(std::u16string(wide.GetText()), u"\u20ACx");
  ASSERT_TRUE(reader.ReadCString(text, 8));
  EXPECT_STREQ(text, "zero");
  ASSERT_TRUE(reader.ReadBool(flag));
  EXPECT_TRUE(flag);
  ASSERT_TRUE(reader.ReadUInt16ToInt(number));
  // The writer kept the low 16 bits of 0x12345.
  EXPECT_EQ(number, 0x2345);

  // A negative count fails after consuming its two bytes.
  const uint8_t negative[4] = {0xFF, 0xFF, 'a', 'b'};
  reader.Attach(negative, 4, false);
  narrow = "kept";
  EXPECT_FALSE(reader.ReadString(narrow));
  EXPECT_EQ(narrow, "kept");
  EXPECT_EQ(reader.GetOffset(), 2);
  // Characters that do not fit fail with the count consumed.
  const uint8_t tooLong[4] = {5, 0, 'a', 'b'};
  reader.Attach(tooLong, 4, false);
  EXPECT_FALSE(reader.ReadString(narrow));
  EXPECT_TRUE(reader.HasOverflowed());
  // A C string without terminator within the limit, or the stream, fails but is terminated.
  const uint8_t noZero[6] = {'a', 'b', 'c', 'd', 'e', 'f'};
  reader.Attach(noZero, 6, false);
  EXPECT_FALSE(reader.ReadCString(text, 4));
  EXPECT_STREQ(text, "abc");
  // The call before used up four bytes, d included although only three characters fitted beside
  // the terminator. This one therefore starts at e and runs into the end of the stream.
  EXPECT_FALSE(reader.ReadCString(text, 8));
  EXPECT_STREQ(text, "ef");
  // Texts longer than a count can say are refused whole.
  uint8_t big[40000];
  writer.Attach(big, 40000, false);
  // 33000 is above 32767, the largest signed 16-bit count. The 40000-byte target has room for the
  // text, so the refusal comes from the count and not from lack of space. The terminator is set by
  // hand because the buffer is filled directly.
  BLString huge(33000);
  std::memset(huge.GetBuffer(), 'x', 33000);
  huge.GetBuffer()[33000] = 0;
  EXPECT_FALSE(writer.WriteString(huge));
  EXPECT_EQ(writer.GetOffset(), 0);
  // A writer that runs out fails without writing past its end.
  uint8_t small[3] = {0, 0, 0xAA};
  // The writer is given two of the three bytes; the last one is a guard that must keep its value.
  // Both numbers below need four bytes.
  writer.Attach(small, 2, false);
  EXPECT_FALSE(writer.WriteInt32(-1));
  EXPECT_FALSE(writer.WritePackedInt(1000000));
  EXPECT_EQ(small[2], 0xAA);
  EXPECT_TRUE(writer.HasOverflowed());
}

// --- File stream --------------------------------------------------------------------------

class VfsFileStream : public vfstest::VfsFixture {
 protected:
  void SetUp() override {
    VfsFixture::SetUp();
    CreateDevices();
  }
};

TEST_F(VfsFileStream, ValuesAndStringsRoundTrip) {
  // Written once plain and once compressed, while the read below passes flags 0 in both rounds:
  // the reader has to learn of the compression without being told by the caller.
  for (uint32_t flags : {0u, BLFF_COMPRESSED}) {
    BLFileStream out;
    ASSERT_TRUE(out.OpenWrite(u"save:stream.bin", false, flags));
    EXPECT_EQ(out.GetDevice(), BLFileSystem::GetDevice(u"save"));
    EXPECT_TRUE(out.WriteInt8(-3));
    EXPECT_TRUE(out.WriteUInt16(0xBEEF));
    EXPECT_TRUE(out.WriteInt32(-123456));
    EXPECT_TRUE(out.WriteString(BLString("narrow")));
    EXPECT_TRUE(out.WriteWString(BLWString(u"wide \u00E9")));
    // Closed before a second stream opens the same file, so that the written data is complete.
    out.Close();

    BLFileStream in;
    ASSERT_TRUE(in.OpenRead(u"save:stream.bin", false, 0));
    int8_t a = 0;
    uint16_t b = 0;
    int32_t c = 0;
    BLString narrow;
    BLWString wide;
    EXPECT_TRUE(in.ReadInt8(a));
    EXPECT_TRUE(in.ReadUInt16(b));
    EXPECT_TRUE(in.ReadInt32(c));
    EXPECT_TRUE(in.ReadString(narrow));
    EXPECT_TRUE(in.ReadWString(wide));
    EXPECT_EQ(a, -3);
    EXPECT_EQ(b, 0xBEEF);
    EXPECT_EQ(c, -123456);
    EXPECT_EQ(narrow, "narrow");
    EXPECT_EQ(std::u16string(wide.GetText()), u"wide \u00E9");
    EXPECT_FALSE(in.ReadInt8(a));
  }
  BLFileStream none;
  // An unknown device and a missing file on a known device both make the open return false. The
  // stream stays closed, and a read from it fails as well.
  EXPECT_FALSE(none.OpenRead(u"nodev:stream.bin", false, 0));
  EXPECT_FALSE(none.OpenRead(u"save:missing.bin", false, 0));
  int8_t value = 0;
  EXPECT_FALSE(none.ReadInt8(value));
}

TEST_F(VfsFileStream, ShortValuesAndOversizedCountsFail) {
  WriteBytes(bin_ / "short.bin", std::string("\1\2\3", 3));
  BLFileStream in;
  ASSERT_TRUE(in.OpenRead(u"short.bin", false, 0));
  int32_t value = 9;
  // Three bytes cannot fill a four-byte value; the output keeps its 9 instead of receiving a
  // partial number.
  EXPECT_FALSE(in.ReadInt32(value));
  EXPECT_EQ(value, 9);
  in.Close();
  // Read as one little-endian number the four bytes are 0x0FFFFFF0, or 268435440. It is positive,
  // so a test for negative counts would let it through; it has to be refused for exceeding what
  // the file holds.
  WriteBytes(bin_ / "count.bin", std::string("\xF0\xFF\xFF\x0F", 4) + "abc");
  ASSERT_TRUE(in.OpenRead(u"count.bin", false, 0));
  BLString text("kept");
  EXPECT_FALSE(in.ReadString(text));
  EXPECT_EQ(text, "kept");
}

}  // namespace
