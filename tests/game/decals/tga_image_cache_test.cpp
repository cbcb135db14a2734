// The TGA image cache: one image per name whatever its case, rows turned to top-first, alpha for
// 24-bit pictures, refused kinds cached empty and reported once, and hostile headers.
#include <gtest/gtest.h>

#include <string>

#include "game/actors/tga_image_cache.h"
#include "tests/game/decals/decal_test_support.h"

namespace {

using decaltest::TgaHeader;

class TgaCache : public decaltest::DecalFixture {
 protected:
  TgaImage* Get(const std::string& file) { return TgaImageCache::Obtain()->Get(Name(file)); }
  static std::string Pixel(const TgaImage& image, int x, int y) {
    const uint8_t* p = image.GetPixels() + (static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4;
    return std::string(reinterpret_cast<const char*>(p), 4);
  }
};

TEST_F(TgaCache, TheSameNameInOtherCaseGivesTheSameImage) {
  Store("Stain_c.tga", decaltest::SolidTga(4, 2, 1, 2, 3, 4));
  TgaImage* first = Get("Stain_c.tga");
  ASSERT_FALSE(first->IsEmpty());
  EXPECT_EQ(first->width, 4);
  EXPECT_EQ(first->height, 2);
  EXPECT_EQ(first->bytesPerPixel, 4);
  TgaImage* other = TgaImageCache::Obtain()->Get(Name("Stain_c.tga").ToNarrow().ToWide());
  EXPECT_EQ(other, first);
  const std::string upper = "STAIN_C.TGA";
  // The name differs in case only in its file part; the folder is the same.
  EXPECT_EQ(TgaImageCache::Obtain()->Get(Name(upper)), first);
  EXPECT_EQ(TgaImageCache::Obtain()->GetCount(), 1);
  TgaImageCache::Obtain()->Release(first);  // nothing happens
  EXPECT_EQ(TgaImageCache::Obtain()->GetCount(), 1);
  TgaImageCache::Obtain()->Clear();
  EXPECT_EQ(TgaImageCache::Obtain()->GetCount(), 0);
}

TEST_F(TgaCache, A24BitBottomUpFileGivesItsLastRowFirstWithFullAlpha) {
  // File rows from the bottom: (A, B) then (C, D); three bytes each.
  std::string bytes = TgaHeader(2, 2, 2, 24);
  bytes += "\x01\x02\x03" "\x04\x05\x06" "\x07\x08\x09" "\x0A\x0B\x0C";
  Store("up.tga", bytes);
  const TgaImage* image = Get("up.tga");
  ASSERT_FALSE(image->IsEmpty());
  EXPECT_EQ(image->bytesPerPixel, 3);
  EXPECT_EQ(Pixel(*image, 0, 0), std::string("\x07\x08\x09\xFF"));
  EXPECT_EQ(Pixel(*image, 1, 0), std::string("\x0A\x0B\x0C\xFF"));
  EXPECT_EQ(Pixel(*image, 0, 1), std::string("\x01\x02\x03\xFF"));
  EXPECT_EQ(Pixel(*image, 1, 1), std::string("\x04\x05\x06\xFF"));
}

TEST_F(TgaCache, A32BitTopLeftFileIsCopiedRowForRow) {
  std::string bytes = TgaHeader(2, 2, 2, 32, 0x28);
  bytes += std::string("\x01\x02\x03\x10" "\x04\x05\x06\x20" "\x07\x08\x09\x30" "\x0A\x0B\x0C\x40", 16);
  Store("down.tga", bytes);
  const TgaImage* image = Get("down.tga");
  ASSERT_FALSE(image->IsEmpty());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(image->GetPixels()), 16), bytes.substr(18));
}

TEST_F(TgaCache, AnIdentificationFieldIsSkipped) {
  std::string bytes = TgaHeader(2, 1, 1, 32, 0x28, 5);
  bytes += "HELLO";
  bytes += "\x11\x22\x33\x44";
  Store("id.tga", bytes);
  const TgaImage* image = Get("id.tga");
  ASSERT_FALSE(image->IsEmpty());
  EXPECT_EQ(Pixel(*image, 0, 0), "\x11\x22\x33\x44");
}

TEST_F(TgaCache, RefusedFilesGiveAnEmptyImageAndOneMessage) {
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"rle.tga", TgaHeader(10, 2, 2, 32) + std::string(32, '\x01')},
      {"mapped.tga", TgaHeader(1, 2, 2, 8, 0, 0, 1) + std::string(3 * 256 + 4, '\x01')},
      {"grey.tga", TgaHeader(3, 2, 2, 8) + std::string(4, '\x01')},
      {"sixteen.tga", TgaHeader(2, 2, 2, 16) + std::string(8, '\x01')},
      {"header.tga", std::string("\x00\x00\x02", 3)},
      {"zero.tga", TgaHeader(2, 0, 4, 32)},
      {"missing.tga", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.bytes.empty()) Store(c.name, c.bytes);
    const TgaImage* image = Get(c.name);
    EXPECT_TRUE(image->IsEmpty());
    EXPECT_EQ(image->width, 0);
    EXPECT_EQ(image->GetPixels(), nullptr);
    // Cached: the second look-up neither reads nor reports again.
    EXPECT_EQ(Get(c.name), image);
    const std::string message = "Didn't found TGA with filename " + (dir_ / c.name).string();
    EXPECT_EQ(console_.Count(message), 1);
  }
}

TEST_F(TgaCache, HugeHeadersAreRefusedAndShortFilesZeroFilled) {
  Store("huge.tga", TgaHeader(2, 65535, 65535, 32) + std::string(64, '\x01'));
  EXPECT_TRUE(Get("huge.tga")->IsEmpty());
  Store("wide.tga", TgaHeader(2, TgaImage::kMaxSide + 1, 1, 24) + std::string(64, '\x01'));
  EXPECT_TRUE(Get("wide.tga")->IsEmpty());
  // The largest side is taken.
  Store("strip.tga", TgaHeader(2, TgaImage::kMaxSide, 1, 24) + std::string(3 * TgaImage::kMaxSide, '\x01'));
  EXPECT_EQ(Get("strip.tga")->width, TgaImage::kMaxSide);

  // 2 x 2 top-down of 32 bits with one pixel and a half: the rest stays zero.
  Store("short.tga", TgaHeader(2, 2, 2, 32, 0x28) + std::string("\x01\x02\x03\x04\x05\x06", 6));
  const TgaImage* image = Get("short.tga");
  ASSERT_FALSE(image->IsEmpty());
  EXPECT_EQ(image->width, 2);
  EXPECT_EQ(image->height, 2);
  EXPECT_EQ(Pixel(*image, 0, 0), "\x01\x02\x03\x04");
  EXPECT_EQ(Pixel(*image, 1, 0), std::string(4, '\0'));
  EXPECT_EQ(Pixel(*image, 1, 1), std::string(4, '\0'));
  // A bottom-up file fills its bottom rows first.
  Store("shortup.tga", TgaHeader(2, 1, 2, 24) + "\x01\x02\x03");
  const TgaImage* up = Get("shortup.tga");
  EXPECT_EQ(Pixel(*up, 0, 1), "\x01\x02\x03\xFF");
  EXPECT_EQ(Pixel(*up, 0, 0), std::string(4, '\0'));
}

}  // namespace
