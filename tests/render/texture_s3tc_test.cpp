// Block-compressed textures without a device: DDS files hand out their blocks and mip levels,
// the texture keeps them and reads back the same pixels as the decoded picture, the overlay's
// loader makes compressed textures of DXT files, and broken pictures are refused.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/image_dds.h"
#include "engine/overlay/texture_loader.h"
#include "engine/render/device.h"
#include "engine/render/dxt_blocks.h"
#include "engine/render/image.h"
#include "engine/render/texture.h"
#include "tests/render/render_test_support.h"
#include "tests/render/s3tc_test_support.h"

namespace {

using eng::TextureFormat;
using s3tctest::Bytes;

TEST(CompressedPictures, LevelSizes) {
  struct Case {
    TextureFormat format;
    int width, height;
    std::size_t bytes;
  } cases[] = {
      {TextureFormat::Dxt1, 16, 8, 4 * 2 * 8},   {TextureFormat::Dxt5, 16, 8, 4 * 2 * 16},
      {TextureFormat::Dxt3, 5, 3, 2 * 1 * 16},   {TextureFormat::Dxt1, 1, 1, 8},
      {TextureFormat::Dxt5, 0, 4, 0},            {TextureFormat::RGBA8, 4, 4, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(eng::CompressedLevelSize(c.format, c.width, c.height), c.bytes) << c.width << "x" << c.height;
  EXPECT_TRUE(eng::IsCompressedFormat(TextureFormat::Dxt3));
  EXPECT_FALSE(eng::IsCompressedFormat(TextureFormat::RGBA16F));
}

// The engine compresses and decodes DXT pictures block by block on one thread: the blocks and
// pixels are libsquish's own image functions' to the byte, for every format, with and without
// alpha, at sizes that cut blocks at the right and bottom edges, and for blocks of any bytes
// (DXT1's three-colour blocks, DXT5's six-step alpha).
TEST(CompressedPictures, BlockByBlockAsLibsquish) {
  struct Case {
    int flags;
    bool alpha;
  } cases[] = {
      {squish::kDxt1, false},
      {squish::kDxt1, true},
      {squish::kDxt1 | squish::kColourRangeFit, true},
      {squish::kDxt3, false},
      {squish::kDxt3 | squish::kColourRangeFit, true},
      {squish::kDxt5, false},
      {squish::kDxt5, true},
      {squish::kDxt5 | squish::kColourIterativeClusterFit | squish::kWeightColourByAlpha, true},
  };
  const int sizes[][2] = {{1, 1}, {3, 5}, {4, 4}, {13, 9}, {16, 8}, {33, 20}};
  std::uint32_t seed = 12345;
  for (const Case& c : cases) {
    for (const auto& size : sizes) {
      const int w = size[0], h = size[1];
      SCOPED_TRACE(testing::Message() << "flags " << c.flags << " alpha " << c.alpha << " " << w << "x" << h);
      const eng::Image picture = s3tctest::Pattern(w, h, c.alpha);
      const std::size_t bytes = static_cast<std::size_t>(squish::GetStorageRequirements(w, h, c.flags));
      Bytes expected(bytes), blocks(bytes, 0xcd);
      squish::CompressImage(picture.GetPixels(), w, h, expected.data(), c.flags);
      eng::CompressDxtImage(picture.GetPixels(), w, h, blocks.data(), c.flags);
      EXPECT_EQ(blocks, expected);

      // Compressed blocks and blocks of any bytes decode to the same pixels.
      Bytes noise(bytes);
      for (std::uint8_t& b : noise) b = static_cast<std::uint8_t>((seed = seed * 1664525u + 1013904223u) >> 24);
      for (const Bytes* source : {&expected, &noise}) {
        eng::Image reference(w, h, eng::Color{1, 2, 3, 4}), decoded(w, h, eng::Color{1, 2, 3, 4});
        squish::DecompressImage(reference.GetPixels(), w, h, source->data(), c.flags);
        eng::DecompressDxtImage(decoded.GetPixels(), w, h, source->data(), c.flags);
        EXPECT_EQ(0, std::memcmp(decoded.GetPixels(), reference.GetPixels(), static_cast<std::size_t>(w * h * 4)))
            << (source == &noise ? "any bytes" : "compressed");
      }
    }
  }
}

TEST(CompressedPictures, DdsFilesGiveTheirBlocksAndLevels) {
  for (TextureFormat format : {TextureFormat::Dxt1, TextureFormat::Dxt3, TextureFormat::Dxt5}) {
    const eng::CompressedImage made = s3tctest::MakeBlocks(format, 16, 8, 5);  // 16x8 down to 1x1
    const Bytes file = s3tctest::MakeDdsFile(made);
    eng::CompressedImage blocks;
    std::string error;
    ASSERT_TRUE(eng::ReadDdsBlocks(file.data(), file.size(), blocks, error)) << error;
    EXPECT_EQ(blocks.format, format);
    EXPECT_EQ(blocks.width, 16);
    EXPECT_EQ(blocks.height, 8);
    EXPECT_EQ(blocks.levels, made.levels);
    EXPECT_TRUE(blocks.IsValid());

    // The combined call gives the same picture as the plain decoding, and the same blocks.
    eng::Image plain, combined;
    eng::CompressedImage alongside;
    ASSERT_TRUE(eng::DecodeDds(file.data(), file.size(), plain, error)) << error;
    ASSERT_TRUE(eng::DecodeDds(file.data(), file.size(), combined, alongside, error)) << error;
    EXPECT_EQ(s3tctest::MaxDifference(plain, combined), 0);
    EXPECT_EQ(s3tctest::MaxDifference(plain, s3tctest::Decoded(made, 0)), 0);
    EXPECT_EQ(alongside.levels, made.levels);
  }
}

TEST(CompressedPictures, IncompleteAndUncompressedFiles) {
  const eng::CompressedImage made = s3tctest::MakeBlocks(TextureFormat::Dxt5, 16, 16, 5);
  std::string error;
  eng::CompressedImage blocks;
  // A file cut inside its third level keeps the two complete ones.
  Bytes cut = s3tctest::MakeDdsFile(made);
  cut.resize(128 + made.levels[0].size() + made.levels[1].size() + 5);
  ASSERT_TRUE(eng::ReadDdsBlocks(cut.data(), cut.size(), blocks, error)) << error;
  EXPECT_EQ(blocks.levels.size(), 2u);
  EXPECT_TRUE(blocks.IsValid());
  // A header naming more levels than a 16x16 picture has stops at 1x1.
  const Bytes many = s3tctest::MakeDdsFile(made, 12);
  ASSERT_TRUE(eng::ReadDdsBlocks(many.data(), many.size(), blocks, error)) << error;
  EXPECT_EQ(blocks.levels.size(), 5u);
  // A file without its first level fails and leaves the result alone.
  Bytes empty = s3tctest::MakeDdsFile(made);
  empty.resize(128 + 10);
  EXPECT_FALSE(eng::ReadDdsBlocks(empty.data(), empty.size(), blocks, error));
  EXPECT_EQ(blocks.levels.size(), 5u);
  // Uncompressed files have no blocks; the combined call still decodes them.
  const Bytes plainFile = eng::EncodeDds(s3tctest::Pattern(4, 4, true));
  EXPECT_FALSE(eng::ReadDdsBlocks(plainFile.data(), plainFile.size(), blocks, error));
  eng::Image image;
  eng::CompressedImage none;
  ASSERT_TRUE(eng::DecodeDds(plainFile.data(), plainFile.size(), image, none, error)) << error;
  EXPECT_EQ(image.GetWidth(), 4);
  EXPECT_TRUE(none.levels.empty());
}

TEST(CompressedTextures, WithoutTheDeviceTheBlocksAreKept) {
  ASSERT_FALSE(eng::RenderDevice::IsAvailable());
  EXPECT_FALSE(eng::IsS3tcUploadAvailable());
  for (TextureFormat format : {TextureFormat::Dxt1, TextureFormat::Dxt5}) {
    const eng::CompressedImage made = s3tctest::MakeBlocks(format, 12, 20, 3);
    eng::Texture texture("blocks");
    ASSERT_TRUE(texture.CreateCompressed(made));
    EXPECT_EQ(texture.GetFormat(), format);
    EXPECT_EQ(texture.GetWidth(), 12);
    EXPECT_EQ(texture.GetHeight(), 20);
    EXPECT_EQ(texture.GetLevelCount(), 3);
    EXPECT_FALSE(texture.IsUploadedCompressed());
    EXPECT_EQ(texture.GetHandle(), 0u);
    ASSERT_NE(texture.GetKeptBlocks(), nullptr);
    for (int level = 0; level < 3; ++level) {
      eng::Image back;
      ASSERT_TRUE(texture.ReadPixels(back, level));
      EXPECT_EQ(s3tctest::MaxDifference(back, s3tctest::Decoded(made, level)), 0) << "level " << level;
    }
    eng::Image back;
    EXPECT_FALSE(texture.ReadPixels(back, 3));
    texture.Release();
    EXPECT_EQ(texture.GetKeptBlocks(), nullptr);
    EXPECT_FALSE(texture.ReadPixels(back, 0));
  }
}

TEST(CompressedTextures, BrokenPicturesAreRefused) {
  const eng::CompressedImage good = s3tctest::MakeBlocks(TextureFormat::Dxt5, 8, 8, 2);
  struct Case {
    const char* what;
    eng::CompressedImage image;
  };
  std::vector<Case> cases;
  cases.push_back({"no levels", good});
  cases.back().image.levels.clear();
  cases.push_back({"short level", good});
  cases.back().image.levels[1].pop_back();
  cases.push_back({"long level", good});
  cases.back().image.levels[0].push_back(0);
  cases.push_back({"zero width", good});
  cases.back().image.width = 0;
  cases.push_back({"not compressed", good});
  cases.back().image.format = TextureFormat::RGBA8;
  cases.push_back({"format of other block size", good});
  cases.back().image.format = TextureFormat::Dxt1;
  for (const Case& c : cases) {
    eng::Texture texture;
    ASSERT_TRUE(texture.CreateCompressed(good));
    EXPECT_FALSE(c.image.IsValid()) << c.what;
    EXPECT_FALSE(texture.CreateCompressed(c.image)) << c.what;
    EXPECT_FALSE(texture.IsCreated()) << c.what;
    eng::Image out;
    EXPECT_FALSE(eng::DecompressLevel(c.image, 0, out)) << c.what;
    EXPECT_TRUE(out.IsEmpty()) << c.what;
  }
  // Plain textures are not made in a compressed format.
  eng::Texture plain;
  EXPECT_FALSE(plain.Create2D(8, 8, TextureFormat::Dxt1));
  EXPECT_FALSE(plain.CreateArray(8, 8, 2, TextureFormat::Dxt5));
  // Switching the block upload off is a choice of later uploads, never a device.
  eng::SetS3tcUploadEnabled(false);
  EXPECT_FALSE(eng::IsS3tcUploadAvailable());
  eng::SetS3tcUploadEnabled(true);
}

// A folder of its own for the loader's files, removed afterwards.
class LoadedDxtTextures : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zun-s3tc-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    folder += "/";
    files = std::make_unique<rendertest::ScopedFiles>(std::vector<std::string>{folder});
  }
  void TearDown() override {
    files.reset();
    std::filesystem::remove_all(folder);
  }
  void Write(const std::string& name, const Bytes& bytes) {
    std::FILE* file = std::fopen((folder + name).c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }

  std::string folder;
  std::unique_ptr<rendertest::ScopedFiles> files;
};

TEST_F(LoadedDxtTextures, KeepTheirBlocksAndGiveTheDecodedPixels) {
  const eng::CompressedImage made = s3tctest::MakeBlocks(TextureFormat::Dxt5, 32, 16, 6);
  const Bytes file = s3tctest::MakeDdsFile(made);
  Write("gui.dds", file);
  Write("plain.dds", eng::EncodeDds(s3tctest::Pattern(8, 4, true)));
  const std::shared_ptr<eng::Texture> texture = eng::LoadTexture2D("gui.dds");
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->GetFormat(), TextureFormat::Dxt5);
  EXPECT_EQ(texture->GetLevelCount(), 6);
  EXPECT_EQ(eng::LoadTexture2D("GUI.DDS"), texture);
  // The pixels are the ones the decoded picture had before.
  eng::Image before, back;
  std::string error;
  ASSERT_TRUE(eng::DecodeDds(file.data(), file.size(), before, error)) << error;
  ASSERT_TRUE(texture->ReadPixels(back));
  EXPECT_EQ(s3tctest::MaxDifference(before, back), 0);
  // Uncompressed files stay RGBA pictures.
  const std::shared_ptr<eng::Texture> plain = eng::LoadTexture2D("plain.dds");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->GetFormat(), TextureFormat::RGBA8);
  EXPECT_EQ(plain->GetWidth(), 8);
  // A DXT file without its blocks is reported and gives no texture.
  Bytes cut = file;
  cut.resize(140);
  Write("cut.dds", cut);
  EXPECT_EQ(eng::LoadTexture2D("cut.dds"), nullptr);
}

}  // namespace
