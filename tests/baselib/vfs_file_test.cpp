// File handles: plain, compressed and scrambled files, seeking, text readers, memory copies,
// mapping, appending and replacing writes.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <memory>
#include <stdexcept>
#include <vector>

#include "tests/baselib/vfs_test_support.h"

namespace {

namespace fs = std::filesystem;
using vfstest::ReadBytes;
using vfstest::WriteBytes;

// Returns the same bytes on every run: x steps once per index, wrapping as an unsigned value, and
// the size only decides where the output stops, so Pattern(300) is the start of Pattern(5000).
// Bytes 0 to 6 are "abcdefg", 7 to 13 are noise, and 14 starts letters again at 'b', because 14 %
// 13 is 1.
std::string Pattern(int size) {
  std::string data(static_cast<size_t>(size), '\0');
  uint32_t x = 12345;
  for (int i = 0; i < size; ++i) {
    x = x * 1103515245u + 12345u;
    // Half repetitive, half noisy, so compression has work of both kinds.
    data[static_cast<size_t>(i)] = static_cast<char>((i / 7) % 2 == 0 ? 'a' + i % 13 : (x >> 16));
  }
  return data;
}

// Needs at + 3 inside the string, so callers assert the stored size first. The casts to uint8_t
// stop a negative char from spreading its sign, and the top byte becomes unsigned before its shift
// by 24 because it could reach the sign bit of an int.
uint32_t LE32(const std::string& bytes, size_t at) {
  return static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8) |
         (static_cast<uint8_t>(bytes[at + 2]) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24);
}

// Tests name files without a device, which puts them in bin_, so each one can check the raw stored
// bytes with ReadBytes as well as what a handle delivers.
class VfsFile : public vfstest::VfsFixture {
 protected:
  void SetUp() override {
    // The base class comes first, then the devices. The tests of the devices themselves change
    // folders and variables between these two steps; the file tests need no such gap.
    VfsFixture::SetUp();
    CreateDevices();
  }

  // Writes the data in the given pieces with the flags, through the local device.
  void WriteFile(const char16_t* url, const std::string& data, uint32_t flags,
                 std::initializer_list<int> pieces = {}) {
    // The helper returns void because the ASSERT macros return from the function they stand in. A
    // failed assertion here ends only the helper, and the calling test goes on.
    BLFile* file = BLFileSystem::Open(url, BLFM_WRITE, false, flags);
    ASSERT_NE(file, nullptr);
    size_t at = 0;
    // The pieces may add up to the data's size at most, since nothing here checks it. Whatever
    // they leave over goes out as one last write: {70000, 70000} of 200000 bytes leaves 60000.
    for (int piece : pieces) {
      ASSERT_EQ(file->Write(data.data() + at, piece), piece);
      at += static_cast<size_t>(piece);
    }
    const int rest = static_cast<int>(data.size() - at);
    if (rest > 0) {
      ASSERT_EQ(file->Write(data.data() + at, rest), rest);
    }
    // Commit comes before the delete because it is the call that reports whether the file was
    // completed; the delete then frees the handle.
    EXPECT_TRUE(file->Commit());
    delete file;
  }

  BLFile* OpenRead(const char16_t* url) { return BLFileSystem::Open(url, BLFM_READ, false); }

  // The file reads back as exactly the model's bytes, a read asking for more ending at its end.
  void ExpectHolds(const char16_t* url, const std::string& model) {
    BLFile* file = OpenRead(url);
    ASSERT_NE(file, nullptr);
    // The 16 spare bytes let a file that is too long show itself: the read would return more than
    // the model's size. Callers pass plain and scrambled files, for which such a short read is no
    // error; on a streamed compressed file it sets the error flag.
    std::string back(model.size() + 16, '\0');
    EXPECT_EQ(file->Read(back.data(), static_cast<int>(back.size())), static_cast<int>(model.size()));
    back.resize(model.size());
    // Comparing to a bool keeps a mismatch from printing two strings of 100000 bytes and more.
    EXPECT_TRUE(back == model);
    BLFileSystem::Close(file);
  }
};

TEST_F(VfsFile, PlainFilesHaveNoHeader) {
  const std::string data = "plain bytes\r\n\0 with a zero";
  WriteFile(u"plain.bin", data, 0);
  EXPECT_EQ(ReadBytes(bin_ / "plain.bin"), data);
  BLFile* file = OpenRead(u"plain.bin");
  ASSERT_NE(file, nullptr);
  EXPECT_FALSE(file->IsCompressed());
  EXPECT_FALSE(file->IsScrambled());
  EXPECT_EQ(file->GetSize(), static_cast<int>(data.size()));
  EXPECT_EQ(file->GetName(), u"plain.bin");
  std::string back(data.size(), '\0');
  EXPECT_EQ(file->Read(back.data(), 100), static_cast<int>(data.size()));
  EXPECT_EQ(back, data);
  // Asking a plain file for more than it holds is a short read and leaves the flag clear, unlike a
  // compressed file, where the same request counts as a failure.
  EXPECT_FALSE(file->HasError());
  BLFileSystem::Close(file);
  // BLFileSystem::Close takes the pointer by reference and clears it, so the handle must not be
  // deleted afterwards. The member Close leaves the object to its owner.
  EXPECT_EQ(file, nullptr);
}

TEST_F(VfsFile, CompressedFileWrittenInTwoWritesHoldsItsSizeAndAFinishedStream) {
  const std::string data = Pattern(300);
  WriteFile(u"packed.bin", data, BLFF_COMPRESSED, {100, 200});
  const std::string stored = ReadBytes(bin_ / "packed.bin");
  ASSERT_GT(stored.size(), 20u);
  // The header is 20 bytes, five little-endian 32-bit values: first signature, flags, unpacked
  // size, a zero and second signature. The stored data starts at byte 20.
  EXPECT_EQ(LE32(stored, 0), kBLFileSignature1);
  EXPECT_EQ(LE32(stored, 4), BLFF_COMPRESSED);
  // The size covers both writes, 100 + 200, and counts unpacked bytes. It is known only after the
  // last write, so it cannot be settled when the file is opened.
  EXPECT_EQ(LE32(stored, 8), 300u);
  EXPECT_EQ(LE32(stored, 12), 0u);
  EXPECT_EQ(LE32(stored, 16), kBLFileSignature2);
  // The stored stream is a complete zlib stream, checksum included.
  std::string plain(300, '\0');
  // For uncompress this is both input and output: the room in the target going in, the bytes
  // produced coming out.
  uLongf plainSize = 300;
  ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(plain.data()), &plainSize,
                       reinterpret_cast<const Bytef*>(stored.data() + 20), stored.size() - 20),
            Z_OK);
  EXPECT_EQ(plain, data);

  BLFile* file = OpenRead(u"packed.bin");
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(file->IsCompressed());
  EXPECT_EQ(file->GetSize(), 300);
  std::string back(300, '\0');
  EXPECT_EQ(file->Read(back.data(), 300), 300);
  EXPECT_EQ(back, data);
  EXPECT_FALSE(file->HasError());
  BLFileSystem::Close(file);
}

TEST_F(VfsFile, CompressedReadersStopAtTheHeaderSize) {
  // A stream that was never finished (only sync flushes) and carries more data than the header
  // admits: readers deliver exactly the header's size.
  const std::string data = Pattern(1000);
  z_stream z{};
  ASSERT_EQ(deflateInit2(&z, 9, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY), Z_OK);
  std::string out(4096, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = 1000;
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = 4096;
  // A sync flush pushes out everything for the 1000 input bytes but writes no end mark and no
  // checksum. The 4096 bytes of room are ample, so one call is enough.
  ASSERT_EQ(deflate(&z, Z_SYNC_FLUSH), Z_OK);
  out.resize(4096 - z.avail_out);
  // The stream was not finished, for which zlib answers Z_DATA_ERROR here, so that result is no
  // sign of trouble.
  deflateEnd(&z);
  uint8_t header[20];
  // The header admits 600 of the 1000 bytes the stream carries, so the last 400 can be inflated
  // but must not be delivered.
  BLMakeFileHeader(header, BLFF_COMPRESSED, 600);
  WriteBytes(bin_ / "old.bin", std::string(reinterpret_cast<char*>(header), 20) + out);

  BLFile* file = OpenRead(u"old.bin");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->GetSize(), 600);
  std::string back(600, '\0');
  EXPECT_EQ(file->Read(back.data(), 600), 600);
  EXPECT_EQ(back, data.substr(0, 600));
  EXPECT_FALSE(file->HasError());
  // One byte more than the header admits is a failed read.
  char extra = 0;
  EXPECT_EQ(file->Read(&extra, 1), 0);
  EXPECT_TRUE(file->HasError());
  // This message depends on s_debuglevel: the next test sets it to 0 and sees no message, though
  // the error flag is still set.
  EXPECT_TRUE(console_.Printed("!Failed to read data of compressed file old.bin."));
  BLFileSystem::Close(file);
}

TEST_F(VfsFile, ReadFailuresAreSilentBelowDebugLevelOne) {
  WriteFile(u"packed.bin", "abc", BLFF_COMPRESSED);
  s_debuglevel.SetInt(0);
  BLFile* file = OpenRead(u"packed.bin");
  ASSERT_NE(file, nullptr);
  char buffer[8];
  // Three of the eight bytes exist. They are delivered and counted, and the flag is set as well,
  // so a caller must look at both the count and HasError.
  EXPECT_EQ(file->Read(buffer, 8), 3);
  EXPECT_TRUE(file->HasError());
  EXPECT_FALSE(console_.Printed("Failed to read"));
  BLFileSystem::Close(file);
}

TEST_F(VfsFile, CompressedFilesSeekBackwardsAndForwards) {
  const std::string data = Pattern(200000);  // several 64 KiB chunks of stored data
  WriteFile(u"packed.bin", data, BLFF_COMPRESSED, {70000, 70000});
  BLFile* file = OpenRead(u"packed.bin");
  ASSERT_NE(file, nullptr);
  std::string buffer(150000, '\0');
  ASSERT_EQ(file->Read(buffer.data(), 150000), 150000);
  // Deflate data can only be unpacked front to back, so going from 150000 to 10 needs a new start
  // of the stream. Byte 10 shows that the restart skipped the right number of bytes.
  EXPECT_EQ(file->Seek(10, 0), 10);
  char c = 0;
  ASSERT_EQ(file->Read(&c, 1), 1);
  EXPECT_EQ(c, data[10]);
  // A seek to the current position answers the position.
  EXPECT_EQ(file->Seek(0, 2), 11);
  EXPECT_EQ(file->Seek(11, 0), 11);
  EXPECT_EQ(file->Seek(100000, 2), 100011);
  ASSERT_EQ(file->Read(&c, 1), 1);
  EXPECT_EQ(c, data[100011]);
  // Origin 1 counts back from the end, so a positive offset moves towards the start: 0 gives
  // 200000 and 5 gives 199995. These numbers do not follow the usual SEEK_CUR and SEEK_END values
  // of the C library, so those constants must not be passed.
  EXPECT_EQ(file->Seek(0, 1), 200000);
  EXPECT_EQ(file->Seek(5, 1), 199995);
  ASSERT_EQ(file->Read(&c, 1), 1);
  EXPECT_EQ(c, data[199995]);
  EXPECT_FALSE(file->HasError());
  BLFileSystem::Close(file);
}

TEST_F(VfsFile, CompressedFilesCannotRewindWhileWriting) {
  BLFile* file = BLFileSystem::Open(u"packed.bin", BLFM_WRITE, false, BLFF_COMPRESSED);
  ASSERT_NE(file, nullptr);
  // Six bytes are written, so the forward seek by 4 ends at 10. Packed output already produced
  // cannot be altered, which is why going back to 2 is refused and the answer is still 10.
  file->WriteText("abcdef");
  EXPECT_EQ(file->Seek(4, 2), 10);  // forward: zeros are written
  EXPECT_FALSE(file->HasError());
  EXPECT_EQ(file->Seek(2, 0), 10);  // backward: refused, the position stays
  EXPECT_TRUE(file->HasError());
  EXPECT_TRUE(console_.Printed("!Can't rewind compressed file in write mode."));
  BLFileSystem::Close(file);
}

TEST_F(VfsFile, ScrambledFilesStoreChangedBytesAndSeekToZero) {
  const std::string data = Pattern(70000);
  WriteFile(u"secret.bin", data, BLFF_SCRAMBLED);
  const std::string stored = ReadBytes(bin_ / "secret.bin");
  // Scrambling keeps the length: one stored byte per data byte, plus the 20-byte header.
  ASSERT_EQ(stored.size(), data.size() + 20);
  EXPECT_EQ(LE32(stored, 4), BLFF_SCRAMBLED);
  EXPECT_NE(stored.substr(20, 64), data.substr(0, 64));
  // The rule of the stored form: halves exchanged, then XOR with the key byte.
  for (uint32_t i : {0u, 1u, 2u, 65537u}) {
    const auto b = static_cast<uint8_t>(data[i]);
    // The key comes from the position in the data, not in the stored file. At 0 the key is 0, so
    // 'a' (0x61) is stored as 0x16 by the exchange alone. Only the low byte of the product counts,
    // so the key repeats every 256 bytes and 65537 uses the same key as 1.
    const auto expected = static_cast<uint8_t>(((b << 4) | (b >> 4)) ^
                                               static_cast<uint8_t>(i * kBLFileScrambleMultiplier));
    EXPECT_EQ(static_cast<uint8_t>(stored[20 + i]), expected) << i;
  }

  BLFile* file = OpenRead(u"secret.bin");
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(file->IsScrambled());
  EXPECT_EQ(file->GetSize(), 70000);
  std::string buffer(500, '\0');
  ASSERT_EQ(file->Read(buffer.data(), 500), 500);
  EXPECT_EQ(buffer, data.substr(0, 500));
  EXPECT_EQ(file->Seek(0, 0), 0);
  char c = 0;
  ASSERT_EQ(file->Read(&c, 1), 1);
  EXPECT_EQ(c, data[0]);
  // The key depends on the position, so a seek has to move the key along with the disk position;
  // otherwise the 500 bytes read here would come out wrong.
  EXPECT_EQ(file->Seek(66000, 0), 66000);
  ASSERT_EQ(file->Read(buffer.data(), 500), 500);
  EXPECT_EQ(buffer, data.substr(66000, 500));
  // Seeking into the header is not possible: the position stops at the data's start.
  EXPECT_EQ(file->Seek(-66510, 2), 0);
  // From data position 0 this would be stored byte 15, inside the header, so it stops at 0. The
  // seek before it went from 66500 to stored byte 10 in the same way.
  EXPECT_EQ(file->Seek(-5, 2), 0);
  // A seek the disk cannot make leaves the position.
  EXPECT_EQ(file->Seek(100, 0), 100);
  // Data position 100 is stored byte 120, and 120 - 1000 lies before the start of the file. The
  // disk refuses that, so the position stays at 100 instead of stopping at 0 as it does for
  // targets inside the header.
  EXPECT_EQ(file->Seek(-1000, 2), 100);
  BLFileSystem::Close(file);
}

TEST_F(VfsFile, ScrambledCompressedFilesRoundTrip) {
  const std::string data = Pattern(150000);
  // The writes are 1, 99999 and a remaining 50000 bytes, so neither the packing nor the key may
  // depend on where one write ends and the next begins.
  WriteFile(u"both.bin", data, BLFF_COMPRESSED | BLFF_SCRAMBLED, {1, 99999});
  BLFile* file = OpenRead(u"both.bin");
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(file->IsCompressed());
  EXPECT_TRUE(file->IsScrambled());
  std::string back(data.size(), '\0');
  EXPECT_EQ(file->Read(back.data(), 150000), 150000);
  EXPECT_EQ(back, data);
  EXPECT_EQ(file->Seek(123, 0), 123);
  char c = 0;
  ASSERT_EQ(file->Read(&c, 1), 1);
  EXPECT_EQ(c, data[123]);
  BLFileSystem::Close(file);
}

// Seek origins mean the same on every kind of file: 0 from the start, 1 back from the end,
// 2 from the current position.
TEST_F(VfsFile, SeekOriginsAreTheSameForEveryKindOfFile) {
  const std::string data = Pattern(1000);
  struct Kind {
    const char16_t* url;
    uint32_t flags;
    bool memory;
  };
  // The flags cover plain, compressed, scrambled and both together; the last two rows read from a
  // memory copy instead of the device. The trace number is the flags' value, plus 10 for a memory
  // copy.
  const Kind kinds[] = {{u"k0.bin", 0, false},
                        {u"k1.bin", BLFF_COMPRESSED, false},
                        {u"k2.bin", BLFF_SCRAMBLED, false},
                        {u"k3.bin", BLFF_COMPRESSED | BLFF_SCRAMBLED, false},
                        {u"k4.bin", 0, true},
                        {u"k5.bin", BLFF_COMPRESSED, true}};
  for (const Kind& kind : kinds) {
    WriteFile(kind.url, data, kind.flags);
    BLFile* file = OpenRead(kind.url);
    ASSERT_NE(file, nullptr);
    if (kind.memory) {
      ASSERT_TRUE(file->LoadIntoMemory());
    }
    SCOPED_TRACE(static_cast<int>(kind.flags) + (kind.memory ? 10 : 0));
    char c = 0;
    EXPECT_EQ(file->Seek(0, 1), 1000);
    EXPECT_EQ(file->Seek(4, 1), 996);
    ASSERT_EQ(file->Read(&c, 1), 1);
    EXPECT_EQ(c, data[996]);
    // Reading byte 996 moved the position to 997, so 500 back is 497. Negative offsets go back
    // from the current position, while from the end it is the positive ones that do.
    EXPECT_EQ(file->Seek(-500, 2), 497);
    ASSERT_EQ(file->Read(&c, 1), 1);
    EXPECT_EQ(c, data[497]);
    EXPECT_EQ(file->Seek(20, 0), 20);
    ASSERT_EQ(file->Read(&c, 1), 1);
    EXPECT_EQ(c, data[20]);
    EXPECT_FALSE(file->HasError());
    BLFileSystem::Close(file);
  }
}

// A file longer than what an open reads first, read in pieces of every size around the pieces
// the device reads ahead, with moves from the start, the current place and the end between them:
// every byte is the file's, and a read at the end gives what is left, then nothing.
TEST_F(VfsFile, PiecesReadBetweenMovesAreTheFilesBytes) {
  const std::string data = Pattern(100000);
  for (const uint32_t flags : {0u, static_cast<uint32_t>(BLFF_SCRAMBLED)}) {
    SCOPED_TRACE(flags);
    WriteFile(u"long.bin", data, flags);
    BLFile* file = OpenRead(u"long.bin");
    ASSERT_NE(file, nullptr);
    // The sizes sit one below, at and one above 16384, with very small and much larger ones
    // between them, so reads end before, on and after the edges of what is read ahead.
    const int pieces[] = {1, 3, 12, 16383, 16384, 16385, 40000, 5, 7000, 2};
    int at = 0;
    for (int round = 0; round < 40; ++round) {
      const int piece = pieces[round % 10];
      std::string got(static_cast<size_t>(piece), '\0');
      // The model's position at decides how much a read may return. In round 5 it stands at 96384
      // and asks for 16385 bytes, so 3616 are left. The seek back by 8 then leaves round 6 just 8
      // of its 40000 bytes.
      const int want = std::min(piece, static_cast<int>(data.size()) - at);
      ASSERT_EQ(file->Read(got.data(), piece), want) << "round " << round << " at " << at;
      ASSERT_EQ(got.substr(0, static_cast<size_t>(want)), data.substr(static_cast<size_t>(at), static_cast<size_t>(want)))
          << "round " << round << " at " << at;
      at += want;
      // Rounds 1, 5, 9 and so on step back by 3 + round: round 1 goes from 4 exactly to 0. Rounds
      // that match no branch read straight on from the last position.
      if (round % 4 == 1) {
        ASSERT_EQ(file->Seek(-3 - round, 2), at - 3 - round);  // back from the current place
        at -= 3 + round;
      } else if (round % 4 == 2) {
        at = (round * 7919) % static_cast<int>(data.size());
        ASSERT_EQ(file->Seek(at, 0), at);
      } else if (round % 8 == 3) {
        at = static_cast<int>(data.size()) - 20000;
        ASSERT_EQ(file->Seek(20000, 1), at);  // from the end
      }
    }
    ASSERT_EQ(file->Seek(10, 1), static_cast<int>(data.size()) - 10);
    char tail[64] = {};
    EXPECT_EQ(file->Read(tail, 64), 10);
    EXPECT_EQ(std::string(tail, 10), data.substr(data.size() - 10));
    EXPECT_EQ(file->Read(tail, 64), 0);
    EXPECT_FALSE(file->HasError());
    BLFileSystem::Close(file);
  }
}

TEST_F(VfsFile, MemoryCopiesServeReadsAndClampSeeks) {
  const std::string data = Pattern(5000);
  WriteFile(u"packed.bin", data, BLFF_COMPRESSED);
  BLFile* file = OpenRead(u"packed.bin");
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(file->LoadIntoMemory());
  ASSERT_NE(file->GetMemoryCopy(), nullptr);
  // The copy holds the unpacked data, not the stored bytes, and it has its own position, which
  // starts at 0 after loading.
  EXPECT_EQ(std::memcmp(file->GetMemoryCopy(), data.data(), data.size()), 0);
  EXPECT_EQ(file->GetPosition(), 0);
  EXPECT_EQ(file->Seek(-10, 0), 0);
  EXPECT_EQ(file->Seek(-10, 2), 0);
  EXPECT_EQ(file->Seek(100, 0), 100);
  // 100 + 10000 lies past the end, so the position stops at 5000. A memory copy limits a seek at
  // both ends instead of failing it.
  EXPECT_EQ(file->Seek(10000, 2), 5000);
  char buffer[16];
  EXPECT_EQ(file->Read(buffer, 16), 0);
  EXPECT_EQ(file->Seek(4990, 0), 4990);
  EXPECT_EQ(file->Read(buffer, 16), 10);  // never past the data
  // The file is compressed, and two reads got less than they asked for, yet there is no error:
  // once the copy is loaded, the end of the data is an ordinary short read.
  EXPECT_FALSE(file->HasError());
  BLFileSystem::Close(file);
}

TEST_F(VfsFile, MemoryCopiesNeedAnOpenReadableFile) {
  WriteBytes(bin_ / "empty.bin", "");
  BLFile* file = OpenRead(u"empty.bin");
  ASSERT_NE(file, nullptr);
  EXPECT_FALSE(file->LoadIntoMemory());  // size 0
  BLFileSystem::Close(file);
  file = BLFileSystem::Open(u"out.bin", BLFM_WRITE, false);
  ASSERT_NE(file, nullptr);
  file->WriteText("abc");
  // A file open for writing cannot be loaded, even with bytes already written to it.
  EXPECT_FALSE(file->LoadIntoMemory());
  BLFileSystem::Close(file);
}

TEST_F(VfsFile, ReadLineSplitsAtLineFeedsAndAlwaysTerminates) {
  for (uint32_t flags : {0u, BLFF_COMPRESSED, BLFF_SCRAMBLED}) {
    SCOPED_TRACE(flags);
    WriteFile(u"lines.txt", std::string("ab\r\ncd"), flags);
    BLFile* file = OpenRead(u"lines.txt");
    ASSERT_NE(file, nullptr);
    char buffer[16];
    // Filling the buffer with 'x' first shows that ReadLine itself writes the terminator, even
    // when it returns 0.
    std::memset(buffer, 'x', sizeof(buffer));
    // The result counts the bytes taken from the file, line end included: "ab\r\n" is 4. Both line
    // end characters become zeros in the buffer, so the text is shorter than the count.
    EXPECT_EQ(file->ReadLine(buffer, 16), 4);
    EXPECT_STREQ(buffer, "ab");
    EXPECT_EQ(buffer[2], 0);
    EXPECT_EQ(buffer[3], 0);
    std::memset(buffer, 'x', sizeof(buffer));
    EXPECT_EQ(file->ReadLine(buffer, 16), 2);
    EXPECT_STREQ(buffer, "cd");
    std::memset(buffer, 'x', sizeof(buffer));
    EXPECT_EQ(file->ReadLine(buffer, 16), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_FALSE(file->HasError());  // reading stops at the data's end
    BLFileSystem::Close(file);
  }
}

TEST_F(VfsFile, ReadLineCutsLongLinesWithoutLosingBytes) {
  WriteFile(u"long.txt", std::string("abcdef\nxy\n"), 0);
  BLFile* file = OpenRead(u"long.txt");
  ASSERT_NE(file, nullptr);
  char buffer[4];
  // With room for four, three characters and the terminator fit. The fourth byte, 'd', is no line
  // feed, so it stays in the file for the next call.
  EXPECT_EQ(file->ReadLine(buffer, 4), 3);
  EXPECT_STREQ(buffer, "abc");
  // Here the fourth byte is the line feed. It is taken and its place becomes the terminator, so
  // the result can equal the buffer's size and must not be used as an index for one more zero.
  EXPECT_EQ(file->ReadLine(buffer, 4), 4);
  EXPECT_STREQ(buffer, "def");
  EXPECT_EQ(file->ReadLine(buffer, 4), 3);
  EXPECT_STREQ(buffer, "xy");
  BLFileSystem::Close(file);
}

TEST_F(VfsFile, WideReaders) {
  BLFile* file = BLFileSystem::Open(u"wide.bin", BLFM_WRITE, false);
  ASSERT_NE(file, nullptr);
  file->WriteWideText(u"ab\r\ncd\nhello\n");
  file->WriteWideString(u"abc");
  file->WriteWString(BLWString(u"de"));
  ASSERT_TRUE(file->Commit());
  delete file;

  file = OpenRead(u"wide.bin");
  ASSERT_NE(file, nullptr);
  char16_t line[16];
  // ReadWideLine counts characters and leaves out the line end, so "ab\r\n" gives 2, where
  // ReadLine would count 4.
  EXPECT_EQ(file->ReadWideLine(line, 16), 2);
  EXPECT_EQ(std::u16string(line), u"ab");
  EXPECT_EQ(file->ReadWideLine(line, 16), 2);
  EXPECT_EQ(std::u16string(line), u"cd");
  // A buffer of 3 characters takes 2 and the terminator; the rest follows.
  EXPECT_EQ(file->ReadWideLine(line, 3), 2);
  EXPECT_EQ(std::u16string(line), u"he");
  EXPECT_EQ(file->ReadWideLine(line, 16), 3);
  EXPECT_EQ(std::u16string(line), u"llo");
  // ReadWideString and ReadWString count bytes without the terminator: three characters give 6,
  // two give 4. Only ReadWideLine returns a number of characters.
  EXPECT_EQ(file->ReadWideString(line, 16), 6);
  EXPECT_EQ(std::u16string(line), u"abc");
  BLWString text(8);
  EXPECT_EQ(file->ReadWString(text), 4);
  EXPECT_EQ(text, u"de");
  EXPECT_EQ(file->ReadWideLine(line, 16), 0);
  EXPECT_EQ(line[0], 0);
  BLFileSystem::Close(file);
}

TEST_F(VfsFile, ReadWideStringCutsWithoutLosingCharacters) {
  BLFile* file = BLFileSystem::Open(u"wide.bin", BLFM_WRITE, false);
  ASSERT_NE(file, nullptr);
  file->WriteWideString(u"abcde");
  ASSERT_TRUE(file->Commit());
  delete file;
  file = OpenRead(u"wide.bin");
  ASSERT_NE(file, nullptr);
  char16_t buffer[3];
  // A buffer of 3 takes two characters, 4 bytes, and the terminator. The next calls go on with
  // "cd" and "e", so a long string can be fetched in parts.
  EXPECT_EQ(file->ReadWideString(buffer, 3), 4);
  EXPECT_EQ(std::u16string(buffer), u"ab");
  EXPECT_EQ(file->ReadWideString(buffer, 3), 4);
  EXPECT_EQ(std::u16string(buffer), u"cd");
  EXPECT_EQ(file->ReadWideString(buffer, 3), 2);
  EXPECT_EQ(std::u16string(buffer), u"e");
  BLFileSystem::Close(file);
}

TEST_F(VfsFile, WrongModeCallsSetTheErrorFlag) {
  WriteFile(u"plain.bin", "abc", 0);
  BLFile* file = OpenRead(u"plain.bin");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->Write("x", 1), 0);
  // The flag stays set after a wrong call, and it blocks calls that would otherwise work, such as
  // the read that follows.
  EXPECT_TRUE(file->HasError());
  char c = 0;
  EXPECT_EQ(file->Read(&c, 1), 0);  // the device refuses while the flag is set
  BLFileSystem::Close(file);
  EXPECT_EQ(ReadBytes(bin_ / "plain.bin"), "abc");

  file = BLFileSystem::Open(u"out.bin", BLFM_WRITE, false);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->Read(&c, 1), 0);
  EXPECT_TRUE(file->HasError());
  BLFileSystem::Close(file);
}

TEST_F(VfsFile, BrokenCompressedFilesFailCleanly) {
  const std::string data = Pattern(5000);
  WriteFile(u"packed.bin", data, BLFF_COMPRESSED);
  std::string stored = ReadBytes(bin_ / "packed.bin");
  // Cut the stream short.
  WriteBytes(bin_ / "short.bin", stored.substr(0, stored.size() / 2));
  BLFile* file = OpenRead(u"short.bin");
  ASSERT_NE(file, nullptr);
  std::string back(5000, '\0');
  // The header is whole, so the open succeeds and the damage shows only on reading. How many bytes
  // come out first depends on the packed data, so the test asks only for fewer than 5000.
  EXPECT_LT(file->Read(back.data(), 5000), 5000);
  EXPECT_TRUE(file->HasError());
  BLFileSystem::Close(file);
  // Garbage instead of deflate data.
  WriteBytes(bin_ / "garbage.bin", stored.substr(0, 20) + std::string(200, '\x55'));
  file = OpenRead(u"garbage.bin");
  ASSERT_NE(file, nullptr);
  // A zlib stream names its method in the low four bits of its first byte, and that must be 8. The
  // byte 0x55 gives 5, so unpacking fails at once.
  EXPECT_LT(file->Read(back.data(), 5000), 5000);
  EXPECT_TRUE(file->HasError());
  BLFileSystem::Close(file);
  // A header whose size cannot be right is not opened.
  uint8_t header[20];
  BLMakeFileHeader(header, BLFF_COMPRESSED, -5);
  WriteBytes(bin_ / "negative.bin", std::string(reinterpret_cast<char*>(header), 20));
  EXPECT_EQ(OpenRead(u"negative.bin"), nullptr);
  // Twenty bytes without the signatures are plain data.
  WriteBytes(bin_ / "almost.bin", std::string(20, 'h'));
  file = OpenRead(u"almost.bin");
  ASSERT_NE(file, nullptr);
  EXPECT_FALSE(file->IsCompressed());
  // The data is exactly as long as a header. Length alone does not make a header; without the
  // signatures all 20 bytes count as content.
  EXPECT_EQ(file->GetSize(), 20);
  BLFileSystem::Close(file);
}

TEST_F(VfsFile, ReadingTakesTheFlagsFromTheHeader) {
  WriteFile(u"packed.bin", "abc", BLFF_COMPRESSED);
  // No flags are asked for, and the answer is what the stored header says. The open below asks for
  // the wrong flag and is corrected in the same way.
  EXPECT_EQ(BLFileSystem::GetDefaultDevice()->AdjustFlags(u"packed.bin", BLFM_READ, 0),
            BLFF_COMPRESSED);
  BLFile* file = BLFileSystem::Open(u"packed.bin", BLFM_READ, false, BLFF_SCRAMBLED);
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(file->IsCompressed());
  EXPECT_FALSE(file->IsScrambled());
  BLFileSystem::Close(file);
}

TEST_F(VfsFile, AppendingAddsToPlainFilesOnly) {
  WriteBytes(bin_ / "log.txt", "one\n");
  BLFile* file = BLFileSystem::Open(u"log.txt", BLFM_APPEND, false);
  ASSERT_NE(file, nullptr);
  // For an append, the size counts what this handle has written, not the 4 bytes already stored.
  EXPECT_EQ(file->GetSize(), 0);
  file->WriteText("two\n");
  EXPECT_EQ(file->GetSize(), 4);
  BLFileSystem::Close(file);
  EXPECT_EQ(ReadBytes(bin_ / "log.txt"), "one\ntwo\n");

  // A compressed append is refused before the stored file is touched.
  file = BLFileSystem::Open(u"log.txt", BLFM_APPEND, false, BLFF_COMPRESSED);
  // This refusal still returns a handle, with its error flag set, so a null check alone is not
  // enough. A scrambled append to an existing file, further down, returns null instead.
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(file->HasError());
  EXPECT_EQ(file->Write("x", 1), 0);
  BLFileSystem::Close(file);
  EXPECT_TRUE(console_.Printed("!Mode APPEND not allowed on compressed files."));
  EXPECT_TRUE(console_.Printed("!Failed to open compressed file."));
  EXPECT_EQ(ReadBytes(bin_ / "log.txt"), "one\ntwo\n");
  EXPECT_FALSE(fs::exists(bin_ / "new.txt"));
  file = BLFileSystem::Open(u"new.txt", BLFM_APPEND, false, BLFF_COMPRESSED);
  BLFileSystem::Close(file);
  // The refusal comes before the disk is touched, so not even an empty file appears under a new
  // name.
  EXPECT_FALSE(fs::exists(bin_ / "new.txt"));

  // A scrambled append to an existing file would break it: refused.
  EXPECT_EQ(BLFileSystem::Open(u"log.txt", BLFM_APPEND, false, BLFF_SCRAMBLED), nullptr);
  EXPECT_EQ(ReadBytes(bin_ / "log.txt"), "one\ntwo\n");
  // A new scrambled file made by appending reads back.
  file = BLFileSystem::Open(u"fresh.bin", BLFM_APPEND, false, BLFF_SCRAMBLED);
  ASSERT_NE(file, nullptr);
  file->WriteText("hidden");
  BLFileSystem::Close(file);
  file = OpenRead(u"fresh.bin");
  ASSERT_NE(file, nullptr);
  char buffer[8] = {};
  // The file did not exist, so the append could begin with a header, and the read finds the flag
  // and the six bytes.
  EXPECT_EQ(file->Read(buffer, 8), 6);
  EXPECT_STREQ(buffer, "hidden");
  BLFileSystem::Close(file);
}

// The local device gathers small writes: every seek, read, mapping and close must still see the
// bytes in the order and place they were written, for plain and scrambled files alike.
TEST_F(VfsFile, GatheredWritesLandWhereTheyWereWrittenAcrossSeeks) {
  const std::string big = Pattern(100000);  // larger than one gathering
  for (const uint32_t flags : {0u, static_cast<uint32_t>(BLFF_SCRAMBLED)}) {
    SCOPED_TRACE(flags);
    std::string model;
    BLFile* file = BLFileSystem::Open(u"gathered.bin", BLFM_WRITE, false, flags);
    ASSERT_NE(file, nullptr);
    // Many small writes, as a map's fields are written.
    for (int i = 0; i < 1000; ++i) {
      const std::string piece = "f" + std::to_string(i % 10) + "-" + std::to_string(i) + ";";
      ASSERT_EQ(file->Write(piece.data(), static_cast<int>(piece.size())), static_cast<int>(piece.size()));
      model += piece;
    }
    // The pieces have four fixed characters and one to three digits, which makes 4000 + 2890 =
    // 6890 bytes.
    const int written = static_cast<int>(model.size());
    EXPECT_EQ(file->Seek(0, 2), written);  // from where the writer stands
    EXPECT_EQ(file->Seek(100, 0), 100);
    // HELLO covers 100 to 104 and leaves the writer at 105, so 10 back is 95. Bytes still waiting
    // from before the seek must land at their own places, not at 100.
    ASSERT_EQ(file->Write("HELLO", 5), 5);
    model.replace(100, 5, "HELLO");
    EXPECT_EQ(file->Seek(-10, 2), 95);
    ASSERT_EQ(file->Write("ab", 2), 2);
    model.replace(95, 2, "ab");
    // Writing over existing bytes does not lengthen the file, so the end is still 6890. The big
    // write and "END" then bring it to 106893.
    EXPECT_EQ(file->Seek(0, 1), written);  // the end
    ASSERT_EQ(file->Write(big.data(), static_cast<int>(big.size())), static_cast<int>(big.size()));
    ASSERT_EQ(file->Write("END", 3), 3);
    model += big + "END";
    EXPECT_EQ(file->Seek(0, 2), static_cast<int>(model.size()));
    EXPECT_FALSE(file->HasError());
    BLFileSystem::Close(file);

    ExpectHolds(u"gathered.bin", model);
  }
}

// Writes of every size up to one gathering, mixed so that they fill it exactly, straddle its end
// and follow a write larger than it, land in their order.
TEST_F(VfsFile, WritesOfEverySizeAcrossManyGatheringsLandInTheirOrder) {
  const std::string source = Pattern(70000);
  struct Case {
    const char* name;
    // A gathering holds 65536 bytes: 65532 + 4 fills it exactly, while after 65535 only one byte
    // of the next 4 fits. The sizes of 65536 and 70000 fill or exceed it by themselves.
    std::vector<int> sizes;  // repeated until the file holds at least 300,000 bytes
  };
  const Case cases[] = {
      {"four-byte fields", {4}},
      {"odd sizes", {3, 1, 7, 4, 13}},
      {"a gathering filled to its end", {65532, 4}},
      {"one byte short of a gathering", {65535, 4, 4}},
      {"a gathering's size and more", {65536, 4, 70000, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BLFile* file = BLFileSystem::Open(u"sizes.bin", BLFM_WRITE, false);
    ASSERT_NE(file, nullptr);
    std::string model;
    for (size_t k = 0; model.size() < 300000; ++k) {
      const int size = c.sizes[k % c.sizes.size()];
      // A different start for each write makes swapped or lost pieces visible. The remainder keeps
      // from + size within the source; for a size of 70000 the divisor is 1, so the write starts
      // at 0.
      const size_t from = (k * 131) % (source.size() - static_cast<size_t>(size) + 1);
      ASSERT_EQ(file->Write(source.data() + from, size), size);
      model.append(source, from, static_cast<size_t>(size));
    }
    EXPECT_EQ(file->Seek(0, 2), static_cast<int>(model.size()));
    EXPECT_FALSE(file->HasError());
    BLFileSystem::Close(file);

    ExpectHolds(u"sizes.bin", model);
  }
}

TEST_F(VfsFile, AnAppendedFileReadsItsGatheredWritesBack) {
  WriteBytes(bin_ / "mixed.txt", "0123456789");
  BLFile* file = BLFileSystem::Open(u"mixed.txt", BLFM_APPEND, false);
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(file->Write("abc", 3), 3);
  // Seeks count from the start of the stored file, although GetSize of an appending handle counts
  // from 0. Only the first write goes to the end by itself; later ones go where the position is.
  EXPECT_EQ(file->Seek(2, 0), 2);
  char got[4] = {};
  ASSERT_EQ(file->Read(got, 3), 3);
  EXPECT_STREQ(got, "234");
  // The read of "234" ended at 5, so XY replaces "56" and the length stays 13. A read followed by
  // a write must continue from the handle's position, not from the place up to which the device
  // read ahead.
  ASSERT_EQ(file->Write("XY", 2), 2);  // over "56"
  EXPECT_EQ(file->Seek(10, 0), 10);
  ASSERT_EQ(file->Read(got, 3), 3);  // the bytes appended first
  EXPECT_STREQ(got, "abc");
  ASSERT_EQ(file->Write("Z", 1), 1);
  EXPECT_EQ(file->Seek(-2, 2), 12);
  ASSERT_EQ(file->Read(got, 2), 2);
  // The buffer still holds "abc" from the read before, and two new bytes leave its 'c' in place,
  // so the string has to be ended by hand.
  got[2] = '\0';
  EXPECT_STREQ(got, "cZ");
  EXPECT_FALSE(file->HasError());
  BLFileSystem::Close(file);
  EXPECT_EQ(ReadBytes(bin_ / "mixed.txt"), "01234XY789abcZ");
}

TEST_F(VfsFile, ReplacingWritesKeepTheOldFileUntilTheNewOneIsComplete) {
  WriteBytes(bin_ / "config.cfg", "old");
  BLFile* file = BLFileSystem::OpenForReplace(u"config.cfg", false);
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(file->IsReplacing());
  file->WriteText("new contents");
  EXPECT_EQ(ReadBytes(bin_ / "config.cfg"), "old");  // untouched while writing
  EXPECT_TRUE(file->Commit());
  delete file;
  EXPECT_EQ(ReadBytes(bin_ / "config.cfg"), "new contents");

  // An abandoned write leaves the old file and no temporary file behind.
  file = BLFileSystem::OpenForReplace(u"config.cfg", false, BLFF_COMPRESSED);
  ASSERT_NE(file, nullptr);
  file->WriteText("broken");
  file->Abandon();
  // After Abandon the write can no longer be completed: Commit returns false and the stored file
  // keeps its contents.
  EXPECT_FALSE(file->Commit());
  delete file;
  EXPECT_EQ(ReadBytes(bin_ / "config.cfg"), "new contents");
  // bin_ holds nothing but config.cfg in this test, so one entry means the temporary file is gone.
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(bin_)) ++entries;
  EXPECT_EQ(entries, 1);

  // A compressed replacing write reads back.
  file = BLFileSystem::OpenForReplace(u"config.cfg", false, BLFF_COMPRESSED);
  ASSERT_NE(file, nullptr);
  file->WriteText("packed");
  EXPECT_TRUE(file->Commit());
  BLFileSystem::Close(file);
  file = OpenRead(u"config.cfg");
  ASSERT_NE(file, nullptr);
  char buffer[8] = {};
  EXPECT_EQ(file->Read(buffer, 6), 6);
  EXPECT_STREQ(buffer, "packed");
  BLFileSystem::Close(file);

  // No folder, no file: the open fails.
  EXPECT_EQ(BLFileSystem::OpenForReplace(u"missing/config.cfg", false), nullptr);
}

// Every way a replacing write can end without Commit: the old file stays, byte for byte, and
// no temporary file is left beside it.
TEST_F(VfsFile, ReplacingWritesReplaceOnlyOnCommit) {
  struct Case {
    const char* name;
    uint32_t flags;
    // A plain function pointer, so the lambdas cannot capture anything. The handle comes by
    // reference because each ending consumes it and leaves the caller's pointer null.
    void (*end)(BLFile*& file);
  };
  const Case cases[] = {
      {"closed", 0, [](BLFile*& file) { BLFileSystem::Close(file); }},
      {"closed compressed", BLFF_COMPRESSED, [](BLFile*& file) { BLFileSystem::Close(file); }},
      {"deleted", BLFF_SCRAMBLED, [](BLFile*& file) { delete file; file = nullptr; }},
      {"Close then delete", 0, [](BLFile*& file) { file->Close(); delete file; file = nullptr; }},
      {"exception unwinding its owner", BLFF_COMPRESSED,
       [](BLFile*& file) {
         try {
           std::unique_ptr<BLFile> owner(file);
           // The owner now has the handle, so the caller's pointer is cleared before the throw.
           // Unwinding destroys the owner, and the delete it does must drop the unfinished write
           // just as a plain delete does.
           file = nullptr;
           throw std::runtime_error("the save failed midway");
         } catch (const std::runtime_error&) {
         }
       }},
  };
  const std::string old = Pattern(5000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(bin_ / "keep.ksv", old);
    BLFile* file = BLFileSystem::OpenForReplace(u"keep.ksv", false, c.flags);
    ASSERT_NE(file, nullptr);
    // Pattern gives the new data the same first 5000 bytes as the old, so the two differ in
    // length: 70000 against 5000.
    const std::string fresh = Pattern(70000);
    ASSERT_EQ(file->Write(fresh.data(), static_cast<int>(fresh.size())), static_cast<int>(fresh.size()));
    c.end(file);
    EXPECT_EQ(ReadBytes(bin_ / "keep.ksv"), old);
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(bin_)) ++entries;
    EXPECT_EQ(entries, 1);
  }
}

// A compressed file's header claims the size of its data: a claim its stored bytes cannot make
// true, or one above the absolute cap, is refused before anything is allocated for it.
TEST_F(VfsFile, CompressedFilesClaimingMoreThanTheirBytesCanHoldAreRefused) {
  const std::string data = Pattern(3000);
  WriteFile(u"packed.bin", data, BLFF_COMPRESSED);
  const std::string stored = ReadBytes(bin_ / "packed.bin");
  // The bytes left after the header are what limits a claim: the size may be at most a fixed
  // multiple of them.
  const int64_t streamBytes = static_cast<int64_t>(stored.size()) - kBLFileHeaderSize;
  struct Case {
    const char* name;
    int64_t claimed;
    bool opens;
  };
  const Case cases[] = {
      {"the true size", static_cast<int64_t>(data.size()), true},
      {"the most its bytes could inflate to", streamBytes * kBLFileMaxInflationRatio, true},
      {"beyond what its bytes can inflate to", streamBytes * kBLFileMaxInflationRatio + 65, false},
      {"half a gigabyte", 512LL << 20, false},
      {"negative", -5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = stored;
    const auto claimed = static_cast<uint32_t>(c.claimed);
    // Overwrites header bytes 8 to 11, the size, lowest byte first, and leaves the stream as it
    // was. The claim -5 becomes FB FF FF FF.
    for (int i = 0; i < 4; ++i) bytes[8 + static_cast<size_t>(i)] = static_cast<char>(claimed >> (8 * i));
    WriteBytes(bin_ / "claim.bin", bytes);
    BLFile* file = OpenRead(u"claim.bin");
    // Opening judges only whether the claim is possible, so the largest possible one opens
    // although the stream holds 3000 bytes.
    EXPECT_EQ(file != nullptr, c.opens);
    if (file != nullptr) {
      EXPECT_EQ(file->GetSize(), static_cast<int>(c.claimed));
      BLFileSystem::Close(file);
    }
  }
  // The true size reads the data back whole.
  BLFile* file = OpenRead(u"packed.bin");
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(file->LoadIntoMemory());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(file->GetMemoryCopy()), data.size()), data);
  BLFileSystem::Close(file);
  // The cap itself holds for any number of stored bytes.
  EXPECT_FALSE(BLInflatedSizeIsPlausible(kBLFileMaxInflatedSize + 1, int64_t{1} << 40));
  // With 2 to the power of 40 stored bytes the ratio is no limit, so only the cap decides: the cap
  // itself passes and one byte more does not.
  EXPECT_TRUE(BLInflatedSizeIsPlausible(kBLFileMaxInflatedSize, int64_t{1} << 40));
}

TEST_F(VfsFile, MappingShowsTheStoredBytes) {
  WriteBytes(bin_ / "map.bin", "mapped bytes");
  BLFile* file = OpenRead(u"map.bin");
  ASSERT_NE(file, nullptr);
  FSMapping* mapping = file->MapFile();
  ASSERT_NE(mapping, nullptr);
  ASSERT_EQ(mapping->GetSize(), 12u);
  EXPECT_EQ(std::memcmp(mapping->GetData(), "mapped bytes", 12), 0);
  // The mapping belongs to the caller, who deletes it before closing the file it came from.
  delete mapping;
  BLFileSystem::Close(file);
  WriteBytes(bin_ / "empty.bin", "");
  file = OpenRead(u"empty.bin");
  ASSERT_NE(file, nullptr);
  // An empty file opens but has no bytes to map, so callers must expect null here even for a good
  // handle.
  EXPECT_EQ(file->MapFile(), nullptr);
  BLFileSystem::Close(file);
}

TEST_F(VfsFile, CloseIsSafeTwice) {
  BLFile* file = BLFileSystem::Open(u"twice.bin", BLFM_WRITE, false, BLFF_COMPRESSED);
  ASSERT_NE(file, nullptr);
  file->WriteText("data");
  file->Close();
  // The first Close finishes the stream and its header. The second one and the delete must not do
  // so again, or the file would no longer read back with size 4.
  file->Close();
  delete file;
  file = OpenRead(u"twice.bin");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->GetSize(), 4);
  BLFileSystem::Close(file);
}

}  // namespace
