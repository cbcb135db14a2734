// Opening files for reading through the local device: the flag query and the open that follows
// it share one open of the file, and every other call in between leaves each read correct.
#include <gtest/gtest.h>

#include <string>

#include "baselib/devices.h"
#include "tests/baselib/vfs_test_support.h"

namespace {

using vfstest::WriteBytes;

std::string VfsOpenPattern(int size, char seed) {
  std::string data(static_cast<size_t>(size), '\0');
  for (int i = 0; i < size; ++i) data[static_cast<size_t>(i)] = static_cast<char>(seed + (i * 7) % 19);
  return data;
}

class VfsOpen : public vfstest::VfsFixture {
 protected:
  void SetUp() override {
    VfsFixture::SetUp();
    CreateDevices();
  }

  void Write(const char16_t* url, const std::string& data, uint32_t flags) {
    BLFile* file = BLFileSystem::Open(url, BLFM_WRITE, false, flags);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->Write(data.data(), static_cast<int>(data.size())), static_cast<int>(data.size()));
    ASSERT_TRUE(file->Commit());
    delete file;
  }

  // The whole content through a read open, or "<none>".
  static std::string ReadAll(const char16_t* url) {
    BLFile* file = BLFileSystem::Open(url, BLFM_READ, false);
    if (file == nullptr) return "<none>";
    std::string data(static_cast<size_t>(file->GetSize()), '\0');
    const int n = file->Read(data.data(), file->GetSize());
    BLFileSystem::Close(file);
    return n == static_cast<int>(data.size()) ? data : "<short>";
  }
};

TEST_F(VfsOpen, EveryKindOfFileReadsTheSameAfterTheFlagQuery) {
  struct Case {
    const char16_t* url;
    uint32_t flags;
    char seed;
  };
  const Case cases[] = {
      {u"plain.bin", 0, 'a'},
      {u"packed.bin", BLFF_COMPRESSED, 'b'},
      {u"scrambled.bin", BLFF_SCRAMBLED, 'c'},
      {u"both.bin", BLFF_COMPRESSED | BLFF_SCRAMBLED, 'd'},
  };
  for (const Case& c : cases) Write(c.url, VfsOpenPattern(1500, c.seed), c.flags);
  FSDevice* device = BLFileSystem::GetDefaultDevice();
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << std::string(c.url, c.url + std::char_traits<char16_t>::length(c.url)));
      EXPECT_EQ(ReadAll(c.url), VfsOpenPattern(1500, c.seed));
      EXPECT_EQ(device->AdjustFlags(c.url, BLFM_READ, 0), c.flags);
      BLFile* file = BLFileSystem::Open(c.url, BLFM_READ, false);
      ASSERT_NE(file, nullptr);
      EXPECT_EQ(file->IsCompressed(), (c.flags & BLFF_COMPRESSED) != 0);
      EXPECT_EQ(file->GetSize(), 1500);
      BLFileSystem::Close(file);
    }
  }
}

TEST_F(VfsOpen, CallsBetweenTheQueryAndTheOpenLeaveEachReadCorrect) {
  Write(u"one.bin", VfsOpenPattern(700, 'k'), BLFF_COMPRESSED);
  Write(u"two.bin", VfsOpenPattern(900, 'p'), 0);
  FSDevice* device = BLFileSystem::GetDefaultDevice();

  // A query of another file, then both read.
  EXPECT_EQ(device->AdjustFlags(u"one.bin", BLFM_READ, 0), static_cast<uint32_t>(BLFF_COMPRESSED));
  EXPECT_EQ(device->AdjustFlags(u"two.bin", BLFM_READ, 0), 0u);
  EXPECT_EQ(ReadAll(u"one.bin"), VfsOpenPattern(700, 'k'));
  EXPECT_EQ(ReadAll(u"two.bin"), VfsOpenPattern(900, 'p'));

  // The queried file rewritten before the open: the open sees the new file.
  EXPECT_EQ(device->AdjustFlags(u"one.bin", BLFM_READ, 0), static_cast<uint32_t>(BLFF_COMPRESSED));
  Write(u"one.bin", VfsOpenPattern(300, 'x'), 0);
  EXPECT_EQ(ReadAll(u"one.bin"), VfsOpenPattern(300, 'x'));

  // A missing file, a write query and a folder answer as before.
  EXPECT_EQ(device->AdjustFlags(u"missing.bin", BLFM_READ, BLFF_COMPRESSED), 0u);
  EXPECT_EQ(ReadAll(u"missing.bin"), "<none>");
  EXPECT_EQ(device->AdjustFlags(u"two.bin", BLFM_WRITE, BLFF_SCRAMBLED), static_cast<uint32_t>(BLFF_SCRAMBLED));
  EXPECT_EQ(ReadAll(u"two.bin"), VfsOpenPattern(900, 'p'));
  WriteBytes(bin_ / "folder" / "inside.txt", "x");
  EXPECT_EQ(device->AdjustFlags(u"folder", BLFM_READ, 0), 0u);
  EXPECT_EQ(ReadAll(u"folder"), "<none>");
}

// An open for reading reads the first bytes of the file at once: files shorter than, as long as
// and longer than what it reads, read in pieces of every size, and moves from the current place
// after a partial read (the system's read pointer then stands further on).
TEST_F(VfsOpen, FilesOfEverySizeReadTheSameInPiecesAndAfterMoves) {
  const uint32_t kinds[] = {0, BLFF_COMPRESSED, BLFF_SCRAMBLED, BLFF_COMPRESSED | BLFF_SCRAMBLED};
  const int sizes[] = {1, 19, 20, 21, 4095, 16363, 16364, 16365, 16383, 16384, 16385, 70001};
  for (uint32_t flags : kinds) {
    for (int size : sizes) {
      SCOPED_TRACE(testing::Message() << "flags " << flags << ", " << size << " bytes");
      const std::string data = VfsOpenPattern(size, static_cast<char>('a' + size % 7));
      Write(u"sized.bin", data, flags);
      EXPECT_EQ(ReadAll(u"sized.bin"), data);

      for (int piece : {1, 777, 16384}) {
        BLFile* file = BLFileSystem::Open(u"sized.bin", BLFM_READ, false);
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(file->GetSize(), size);
        std::string read;
        std::string chunk(static_cast<size_t>(piece), '\0');
        for (int n; (n = file->Read(chunk.data(), piece)) > 0;) read.append(chunk.data(), static_cast<size_t>(n));
        EXPECT_EQ(read, data) << "pieces of " << piece;
        BLFileSystem::Close(file);
      }

      // A partial read, a move on from there and one back, then the rest.
      BLFile* file = BLFileSystem::Open(u"sized.bin", BLFM_READ, false);
      ASSERT_NE(file, nullptr);
      const int first = size / 3;
      std::string head(static_cast<size_t>(first), '\0');
      ASSERT_EQ(file->Read(head.data(), first), first);
      const int skip = size / 4;
      const int back = size / 8;
      EXPECT_EQ(file->Seek(skip, 2), first + skip);
      EXPECT_EQ(file->Seek(-back, 2), first + skip - back);
      const int at = first + skip - back;
      std::string rest(static_cast<size_t>(size - at), '\0');
      EXPECT_EQ(file->Read(rest.data(), size - at), size - at);
      EXPECT_EQ(rest, data.substr(static_cast<size_t>(at)));
      BLFileSystem::Close(file);
    }
  }
}

}  // namespace
