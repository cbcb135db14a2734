// Block-compressed textures on a real device (a window on a virtual display): DXT1 and DXT5
// pictures go up as S3TC blocks and read back as libsquish decodes them, within the rounding of
// the driver's decoder; with the block upload switched off they are decompressed first and read
// back exactly; DXT files loaded for the overlay go up compressed.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/image_dds.h"
#include "engine/overlay/texture_loader.h"
#include "engine/render/device.h"
#include "engine/render/image.h"
#include "engine/render/texture.h"
#include "tests/render/s3tc_test_support.h"
#include "tests/support/window_test.h"

namespace {

using eng::TextureFormat;

// Decoders differ in how they round the interpolated palette entries (thirds, halves, sevenths).
constexpr int kTolerance = 8;

class CompressedUpload : public testsupport::WindowTest {
 protected:
  void SetUp() override {
    UseWindow(64, 64);
    StartRenderer();
  }
  void TearDown() override {
    eng::SetS3tcUploadEnabled(true);
    CloseWindow();
  }
};

TEST_F(CompressedUpload, DxtBlocksReadBackAsTheirDecoding) {
  ASSERT_TRUE(eng::IsS3tcUploadAvailable()) << "the virtual display's driver offers S3TC";
  struct Case {
    TextureFormat format;
    int width, height, levels;
  } cases[] = {{TextureFormat::Dxt1, 64, 32, 7}, {TextureFormat::Dxt5, 32, 32, 6},
               {TextureFormat::Dxt5, 20, 12, 2}, {TextureFormat::Dxt3, 16, 16, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.format) << " " << c.width << "x" << c.height);
    const eng::CompressedImage made = s3tctest::MakeBlocks(c.format, c.width, c.height, c.levels);
    eng::Texture texture("s3tc");
    ASSERT_TRUE(texture.CreateCompressed(made));
    EXPECT_TRUE(texture.IsUploadedCompressed());
    EXPECT_NE(texture.GetHandle(), 0u);
    EXPECT_EQ(texture.GetKeptBlocks(), nullptr);
    for (int level = 0; level < c.levels; ++level) {
      eng::Image back;
      ASSERT_TRUE(texture.ReadPixels(back, level)) << "level " << level;
      EXPECT_LE(s3tctest::MaxDifference(back, s3tctest::Decoded(made, level)), kTolerance) << "level " << level;
    }
  }
}

TEST_F(CompressedUpload, WithoutS3tcTheLevelsAreDecompressed) {
  eng::SetS3tcUploadEnabled(false);
  ASSERT_FALSE(eng::IsS3tcUploadAvailable());
  for (TextureFormat format : {TextureFormat::Dxt1, TextureFormat::Dxt5}) {
    const eng::CompressedImage made = s3tctest::MakeBlocks(format, 24, 16, 3);
    eng::Texture texture("decompressed");
    ASSERT_TRUE(texture.CreateCompressed(made));
    EXPECT_FALSE(texture.IsUploadedCompressed());
    EXPECT_EQ(texture.GetFormat(), format);
    for (int level = 0; level < 3; ++level) {
      eng::Image back;
      ASSERT_TRUE(texture.ReadPixels(back, level));
      EXPECT_EQ(s3tctest::MaxDifference(back, s3tctest::Decoded(made, level)), 0) << "level " << level;
    }
  }
}

TEST_F(CompressedUpload, OverlayDxtFilesGoUpCompressed) {
  char pattern[] = "/tmp/zun-s3tc-xvfb-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string folder = std::string(pattern) + "/";
  eng::AddDataDirectory(folder.c_str());
  const eng::CompressedImage made = s3tctest::MakeBlocks(TextureFormat::Dxt1, 32, 32, 6);
  const s3tctest::Bytes file = s3tctest::MakeDdsFile(made);
  {
    std::FILE* out = std::fopen((folder + "s3tc_overlay.dds").c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);
  }
  {
    const std::shared_ptr<eng::Texture> texture = eng::LoadTexture2D("s3tc_overlay.dds");
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(texture->IsUploadedCompressed());
    EXPECT_EQ(texture->GetLevelCount(), 6);
    eng::Image before, back;
    std::string error;
    ASSERT_TRUE(eng::DecodeDds(file.data(), file.size(), before, error)) << error;
    ASSERT_TRUE(texture->ReadPixels(back));
    EXPECT_LE(s3tctest::MaxDifference(before, back), kTolerance);
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
