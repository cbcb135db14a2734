// DDS decoding: compressed blocks against pixels worked out by hand, uncompressed files through
// their masks, and files that are broken or hostile.
#include "engine/image_dds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/image.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Stores the value low byte first, as DDS fields are laid out: 0x1007 becomes 07 10 00 00. A short
// buffer grows to end just past the value, with any gap zero-filled, and a longer one keeps its
// length, so the same helper can build a header and patch a finished file.
void Put32(Bytes& out, std::size_t at, std::uint32_t v) {
  if (out.size() < at + 4) out.resize(at + 4);
  for (int i = 0; i < 4; ++i) out[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// A DDS header: compressed with a four-character code, or uncompressed with masks.
Bytes Header(int width, int height, const char* fourCC, int bits = 0, std::uint32_t r = 0, std::uint32_t g = 0,
             std::uint32_t b = 0, std::uint32_t a = 0, std::uint32_t pfFlags = 0) {
  // The four magic bytes plus the 124-byte header make 128, so whatever a test appends next lands
  // where the pixel data starts. Fields not set below stay zero.
  Bytes out(128, 0);
  std::memcpy(out.data(), "DDS ", 4);
  Put32(out, 4, 124);
  Put32(out, 8, 0x1007);
  // The file keeps height before width, the reverse of this function's parameters; the broken-file
  // cases patch the same offsets, 12 and 16.
  Put32(out, 12, static_cast<std::uint32_t>(height));
  Put32(out, 16, static_cast<std::uint32_t>(width));
  // The pixel format starts here with its own size; its flags, code, bit count and masks follow
  // from offset 80.
  Put32(out, 76, 32);
  if (fourCC != nullptr) {
    Put32(out, 80, 0x4);
    // Copies exactly four characters without a terminator, so the code passed in must have at
    // least four. The bit count and masks stay zero on this path.
    std::memcpy(out.data() + 84, fourCC, 4);
  } else {
    // The caller picks the flags to match its masks: the tests use 0x40 for colour, 0x2 for alpha
    // alone and 0x20000 for luminance, adding 1 where colour or luminance comes with alpha.
    Put32(out, 80, pfFlags);
    Put32(out, 88, static_cast<std::uint32_t>(bits));
    Put32(out, 92, r);
    Put32(out, 96, g);
    Put32(out, 100, b);
    Put32(out, 104, a);
  }
  return out;
}

// Keeps the low eight bits of each int, so callers can list plain literals without a cast; values
// belong in 0..255.
void Append(Bytes& out, std::initializer_list<int> bytes) {
  for (int v : bytes) out.push_back(static_cast<std::uint8_t>(v));
}

// The colour half of a block: red (0xF800) and blue (0x001F), indices per pixel (row-major,
// two bits each, pixel 0 lowest): index 0 red, 1 blue, 2 = (2 red + blue) / 3, 3 = (red + 2 blue) / 3.
void AppendRedBlueColors(Bytes& out) {
  // Both colours are stored low byte first. Red comes first and is the larger number (0xF800 >
  // 0x001F), which is what puts a DXT1 block in four-colour mode; swapping them would change what
  // indices 2 and 3 mean.
  Append(out, {0x00, 0xf8, 0x1f, 0x00});
  // Row by row: 0 1 2 3 | 3 2 1 0 | 0 0 0 0 | 1 1 1 1
  Append(out, {0b11100100, 0b00011011, 0b00000000, 0b01010101});
}

// The members are int so that literals and the int results of the scaling lambda below can fill it
// in braces without narrowing.
struct Rgba {
  int r, g, b, a;
};

// Uses EXPECT rather than ASSERT, so one wrong pixel reports all its bad channels and the caller
// carries on.
void ExpectPixel(const eng::Image& image, int x, int y, Rgba expected) {
  const eng::Color c = image.GetPixel(x, y);
  EXPECT_EQ(c.r, expected.r) << "pixel " << x << "," << y;
  EXPECT_EQ(c.g, expected.g) << "pixel " << x << "," << y;
  EXPECT_EQ(c.b, expected.b) << "pixel " << x << "," << y;
  EXPECT_EQ(c.a, expected.a) << "pixel " << x << "," << y;
}

constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kBlue{0, 0, 255, 255};
// The thirds of 255 are whole numbers (2 * 255 / 3 = 170, 255 / 3 = 85), so these expectations do
// not depend on how the decoder rounds.
constexpr Rgba kTwoThirdsRed{170, 0, 85, 255};
constexpr Rgba kTwoThirdsBlue{85, 0, 170, 255};

TEST(DdsDecoding, Dxt1FourColourBlock) {
  Bytes file = Header(4, 4, "DXT1");
  AppendRedBlueColors(file);
  eng::Image image;
  std::string error;
  ASSERT_TRUE(eng::DecodeDds(file.data(), file.size(), image, error)) << error;
  ASSERT_EQ(image.GetWidth(), 4);
  ASSERT_EQ(image.GetHeight(), 4);
  const Rgba row0[4] = {kRed, kBlue, kTwoThirdsRed, kTwoThirdsBlue};
  // The second index byte, 0b00011011, is read from its low end: 3, 2, 1, 0. A decoder that took
  // the bits from the high end would swap this row with the one above.
  const Rgba row1[4] = {kTwoThirdsBlue, kTwoThirdsRed, kBlue, kRed};
  for (int x = 0; x < 4; ++x) {
    ExpectPixel(image, x, 0, row0[x]);
    ExpectPixel(image, x, 1, row1[x]);
    ExpectPixel(image, x, 2, kRed);
    ExpectPixel(image, x, 3, kBlue);
  }
}

TEST(DdsDecoding, Dxt1ThreeColourBlockHasTransparentBlack) {
  // colour0 <= colour1: index 2 is the mean, index 3 transparent black.
  Bytes file = Header(4, 4, "DXT1");
  // The same two colours as the shared block in the opposite order: 0x001F is below 0xF800, which
  // selects the three-colour mode.
  Append(file, {0x1f, 0x00, 0x00, 0xf8});  // blue, red
  Append(file, {0b11100100, 0, 0, 0});
  eng::Image image;
  std::string error;
  ASSERT_TRUE(eng::DecodeDds(file.data(), file.size(), image, error)) << error;
  ExpectPixel(image, 0, 0, kBlue);
  ExpectPixel(image, 1, 0, kRed);
  // The mean of 0 and 255 is 127.5 and is expected cut down to 127, not rounded up to 128.
  ExpectPixel(image, 2, 0, Rgba{127, 0, 127, 255});
  ExpectPixel(image, 3, 0, Rgba{0, 0, 0, 0});
}

TEST(DdsDecoding, Dxt3ExplicitAlpha) {
  // A DXT3 block is 16 bytes, the eight alpha bytes first and the colour half after them, so the
  // order of the two appends matters.
  Bytes file = Header(4, 4, "DXT3");
  // Four bits of alpha per pixel, pixel 0 in the low nibble: row 0 gives 0, 1, 8, 15.
  Append(file, {0x10, 0xf8, 0, 0, 0, 0, 0xff, 0xff});
  AppendRedBlueColors(file);
  eng::Image image;
  std::string error;
  ASSERT_TRUE(eng::DecodeDds(file.data(), file.size(), image, error)) << error;
  ExpectPixel(image, 0, 0, Rgba{255, 0, 0, 0});
  // A nibble widens to a byte by a factor of 17: 1 gives 17, 8 gives 136 and 15 gives 255.
  ExpectPixel(image, 1, 0, Rgba{0, 0, 255, 17});
  ExpectPixel(image, 2, 0, Rgba{170, 0, 85, 136});
  ExpectPixel(image, 3, 0, Rgba{85, 0, 170, 255});
  // Row 2 has zero alpha, yet its red must survive: full transparency does not clear the colour.
  ExpectPixel(image, 0, 2, Rgba{255, 0, 0, 0});
  ExpectPixel(image, 3, 3, Rgba{0, 0, 255, 255});
}

TEST(DdsDecoding, Dxt5InterpolatedAlpha) {
  Bytes file = Header(4, 4, "DXT5");
  // alpha0 255 > alpha1 0: eight steps; index i >= 2 gives ((8 - i) * 255 + (i - 1) * 0) / 7.
  // Pixel indices (three bits each, pixel 0 lowest): row 0 = 0, 1, 2, 7; the rest 0.
  const std::uint64_t indices = 0ull | (1ull << 3) | (2ull << 6) | (7ull << 9);
  Append(file, {255, 0});
  // The 16 three-bit indices fill 48 bits, written as six bytes from the lowest up. Here they make
  // 0xE88, so the bytes are 88 0e 00 00 00 00.
  for (int i = 0; i < 6; ++i) file.push_back(static_cast<std::uint8_t>(indices >> (8 * i)));
  AppendRedBlueColors(file);
  eng::Image image;
  std::string error;
  ASSERT_TRUE(eng::DecodeDds(file.data(), file.size(), image, error)) << error;
  ExpectPixel(image, 0, 0, Rgba{255, 0, 0, 255});
  ExpectPixel(image, 1, 0, Rgba{0, 0, 255, 0});
  // 1530 / 7 is 218.57, so 218 pins down that the division truncates; rounding would give 219.
  ExpectPixel(image, 2, 0, Rgba{170, 0, 85, 218});  // 6 * 255 / 7
  ExpectPixel(image, 3, 0, Rgba{85, 0, 170, 36});   // 1 * 255 / 7
  ExpectPixel(image, 0, 3, Rgba{0, 0, 255, 255});
}

TEST(DdsDecoding, Dxt5SixStepAlphaWithEnds) {
  Bytes file = Header(4, 4, "DXT5");
  // alpha0 0 <= alpha1 200: six steps, index 6 is 0 and index 7 is 255.
  const std::uint64_t indices = 0ull | (1ull << 3) | (6ull << 6) | (7ull << 9) | (2ull << 12);
  // The order of the two end values selects the mode, just as the colour order does in DXT1. Index
  // 6 at pixel 2 sets bits 7 and 8, so this block also checks an index that crosses a byte
  // boundary.
  Append(file, {0, 200});
  for (int i = 0; i < 6; ++i) file.push_back(static_cast<std::uint8_t>(indices >> (8 * i)));
  AppendRedBlueColors(file);
  eng::Image image;
  std::string error;
  ASSERT_TRUE(eng::DecodeDds(file.data(), file.size(), image, error)) << error;
  EXPECT_EQ(image.GetPixel(0, 0).a, 0);
  EXPECT_EQ(image.GetPixel(1, 0).a, 200);
  EXPECT_EQ(image.GetPixel(2, 0).a, 0);
  EXPECT_EQ(image.GetPixel(3, 0).a, 255);
  // Pixel 4 of the block is the first of row 1, so its index sits in bits 12 to 14.
  EXPECT_EQ(image.GetPixel(0, 1).a, 40);  // (4 * 0 + 1 * 200) / 5
}

TEST(DdsDecoding, PartialBlocksAreCut) {
  // A 6 × 5 picture takes 2 × 2 blocks; only its own pixels come out.
  Bytes file = Header(6, 5, "DXT1");
  // Sizes round up to whole blocks, 6 to 8 and 5 to 8, so the file must hold all four blocks even
  // though three of them are partly outside the picture.
  for (int i = 0; i < 4; ++i) AppendRedBlueColors(file);
  eng::Image image;
  std::string error;
  ASSERT_TRUE(eng::DecodeDds(file.data(), file.size(), image, error)) << error;
  EXPECT_EQ(image.GetWidth(), 6);
  EXPECT_EQ(image.GetHeight(), 5);
  // Column 4 is the first column of the second block, so the pattern starts again at index 0; row
  // 4 does the same for the lower blocks.
  ExpectPixel(image, 4, 0, kRed);
  ExpectPixel(image, 5, 0, kBlue);
  ExpectPixel(image, 4, 4, kRed);
  ExpectPixel(image, 5, 4, kBlue);
}

TEST(DdsDecoding, UncompressedThroughMasks) {
  struct Case {
    const char* name;
    Bytes file;
    Rgba expected;
  };
  std::vector<Case> cases;
  {
    Bytes f = Header(1, 1, nullptr, 32, 0x00ff0000, 0x0000ff00, 0x000000ff, 0xff000000, 0x41);
    Append(f, {0x30, 0x20, 0x10, 0x80});  // B G R A
    cases.push_back({"A8R8G8B8", f, Rgba{0x10, 0x20, 0x30, 0x80}});
  }
  {
    Bytes f = Header(1, 1, nullptr, 24, 0x00ff0000, 0x0000ff00, 0x000000ff, 0, 0x40);
    Append(f, {0x30, 0x20, 0x10});
    // With no alpha mask the pixel is expected to be opaque.
    cases.push_back({"R8G8B8", f, Rgba{0x10, 0x20, 0x30, 255}});
  }
  {
    Bytes f = Header(1, 1, nullptr, 16, 0xf800, 0x07e0, 0x001f, 0, 0x40);
    Append(f, {0x1f, 0xf8});  // red 31, green 0, blue 31
    cases.push_back({"R5G6B5", f, Rgba{255, 0, 255, 255}});
  }
  {
    Bytes f = Header(1, 1, nullptr, 8, 0xff, 0, 0, 0, 0x20000);
    Append(f, {0x40});
    // Luminance is described by the red mask alone, and its value is repeated in all three
    // colours.
    cases.push_back({"L8", f, Rgba{0x40, 0x40, 0x40, 255}});
  }
  {
    Bytes f = Header(1, 1, nullptr, 8, 0, 0, 0, 0xff, 0x2);
    Append(f, {0x40});
    cases.push_back({"A8", f, Rgba{255, 255, 255, 0x40}});
  }
  // The trace adds the layout's name to a failure. A failed ASSERT leaves the whole test, so later
  // layouts are then not tried.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    eng::Image image;
    std::string error;
    ASSERT_TRUE(eng::DecodeDds(c.file.data(), c.file.size(), image, error)) << error;
    ExpectPixel(image, 0, 0, c.expected);
  }
}

// Every value of every channel width: an eight-bit channel reads as itself, a narrower one
// scales to 0..255 rounded to the nearest, in every position of the pixel (a 256 x 1 picture
// holds each value once per channel, the channels' values running in different orders).
TEST(DdsDecoding, EveryChannelValueScalesToTheNearestByte) {
  struct Case {
    const char* name;
    int bits;
    std::uint32_t r, g, b, a;
    std::uint32_t flags;
  };
  const Case cases[] = {
      {"A8R8G8B8", 32, 0x00ff0000, 0x0000ff00, 0x000000ff, 0xff000000, 0x41},
      {"A8B8G8R8", 32, 0x000000ff, 0x0000ff00, 0x00ff0000, 0xff000000, 0x41},
      {"X8R8G8B8", 32, 0x00ff0000, 0x0000ff00, 0x000000ff, 0, 0x40},
      {"R8G8B8", 24, 0x00ff0000, 0x0000ff00, 0x000000ff, 0, 0x40},
      {"B8G8R8", 24, 0x000000ff, 0x0000ff00, 0x00ff0000, 0, 0x40},
      {"X8B8G8R8", 32, 0x000000ff, 0x0000ff00, 0x00ff0000, 0, 0x40},
      {"R8G8B8A8", 32, 0xff000000, 0x00ff0000, 0x0000ff00, 0x000000ff, 0x41},
      {"G8 alone", 24, 0, 0x00ff00, 0, 0, 0x40},
      {"B8 and A8 in a 32-bit pixel", 32, 0, 0, 0x0000ff00, 0x00ff0000, 0x41},
      {"A4R4G4B4", 16, 0x0f00, 0x00f0, 0x000f, 0xf000, 0x41},
      {"A1R5G5B5", 16, 0x7c00, 0x03e0, 0x001f, 0x8000, 0x41},
      {"R5G6B5", 16, 0xf800, 0x07e0, 0x001f, 0, 0x40},
      {"R8 over bytes 1-2", 16, 0x0ff0, 0, 0, 0, 0x40},
      {"R3G3B2", 8, 0xe0, 0x1c, 0x03, 0, 0x40},
      {"L8", 8, 0xff, 0, 0, 0, 0x20000},
      {"A8L8", 16, 0x00ff, 0, 0, 0xff00, 0x20001},
      {"L8A8", 16, 0xff00, 0, 0, 0x00ff, 0x20001},
      {"L8 in a 32-bit pixel", 32, 0x00ff0000, 0, 0, 0, 0x20000},
      {"A8", 8, 0, 0, 0, 0xff, 0x2},
      {"A8 in a 32-bit pixel", 32, 0, 0, 0, 0xff000000, 0x2},
  };
  // Works out the expected channel on its own, for a mask whose bits are contiguous. Adding half
  // of max before dividing rounds to the nearest: five-bit 16 gives (16 * 255 + 15) / 31 = 132. An
  // eight-bit value comes back unchanged. A zero mask returns the given default first, since the
  // shift loop would find no set bit to stop at.
  const auto scaled = [](std::uint32_t pixel, std::uint32_t mask, int absent) {
    if (mask == 0) return absent;
    int shift = 0;
    while (((mask >> shift) & 1u) == 0) ++shift;
    const std::uint32_t max = mask >> shift;
    const std::uint32_t value = (pixel & mask) >> shift;
    return static_cast<int>((value * 255u + max / 2) / max);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int bytes = c.bits / 8;
    Bytes f = Header(256, 1, nullptr, c.bits, c.r, c.g, c.b, c.a, c.flags);
    std::vector<std::uint32_t> pixels;
    // The multipliers 7 and 13 are odd, so modulo 256 each byte of the pixel takes all 256 values
    // once, in an order of its own; a decoder that mixes up bytes is then caught.
    for (std::uint32_t v = 0; v < 256; ++v) {
      // Each byte of the pixel runs through its values in its own order.
      const std::uint32_t pixel = v | ((255u - v) << 8) | (((v * 7u) & 255u) << 16) | (((v * 13u + 5u) & 255u) << 24);
      pixels.push_back(pixel);
      // Writes the low bytes first and drops those above the pixel size, so a 16-bit layout uses
      // just the first two sequences.
      for (int k = 0; k < bytes; ++k) f.push_back(static_cast<std::uint8_t>(pixel >> (8 * k)));
    }
    eng::Image image;
    std::string error;
    ASSERT_TRUE(eng::DecodeDds(f.data(), f.size(), image, error)) << error;
    for (int x = 0; x < 256; ++x) {
      // Drops the high bits that were not written to the file. The 32-bit case stands apart
      // because shifting a 32-bit one by 32 is undefined.
      const std::uint32_t pixel = pixels[static_cast<std::size_t>(x)] &
                                  (c.bits == 32 ? 0xffffffffu : (1u << c.bits) - 1u);
      Rgba expected{scaled(pixel, c.r, 0), scaled(pixel, c.g, 0), scaled(pixel, c.b, 0), scaled(pixel, c.a, 255)};
      // Luminance is grey; a file of alpha alone is white.
      if ((c.flags & 0x20000u) != 0) expected.g = expected.b = expected.r = scaled(pixel, c.r, 255);
      // White applies when all three colour masks are missing. "G8 alone" has one, so its red and
      // blue stay 0.
      if (c.r == 0 && c.g == 0 && c.b == 0) expected.r = expected.g = expected.b = 255;
      ExpectPixel(image, x, 0, expected);
      // Stops at the first wrong pixel, since one decoding fault could otherwise report thousands
      // of failures across the layouts.
      if (::testing::Test::HasFailure()) return;
    }
  }
}

TEST(DdsDecoding, EncodedPicturesReadBack) {
  eng::Image picture(3, 2, eng::Color{0, 0, 0, 0});
  // Four different values, so channels exchanged between writing and reading would show.
  picture.SetPixel(0, 0, eng::Color{1, 2, 3, 4});
  picture.SetPixel(2, 1, eng::Color{250, 128, 7, 255});
  const std::vector<std::uint8_t> bytes = eng::EncodeDds(picture);
  eng::DdsInfo info;
  std::string error;
  ASSERT_TRUE(eng::ReadDdsInfo(bytes.data(), bytes.size(), info, error)) << error;
  EXPECT_EQ(info.format, eng::DdsFormat::Uncompressed);
  EXPECT_EQ(info.bitsPerPixel, 32);
  eng::Image back;
  ASSERT_TRUE(eng::DecodeDds(bytes.data(), bytes.size(), back, error)) << error;
  ExpectPixel(back, 0, 0, Rgba{1, 2, 3, 4});
  ExpectPixel(back, 2, 1, Rgba{250, 128, 7, 255});
  // This pixel was not set, so it must still carry the fill colour.
  ExpectPixel(back, 1, 1, Rgba{0, 0, 0, 0});
}

// Every pixel of pictures with an odd and an even count of pixels comes back as written (the
// layout the game writes is read two pixels at a time, with a last one on its own).
TEST(DdsDecoding, EncodedPicturesReadBackByteForByte) {
  // The pixel counts are 1, 3, 6 and 15.
  for (const auto& [width, height] : {std::pair{1, 1}, std::pair{3, 1}, std::pair{3, 2}, std::pair{5, 3}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    eng::Image picture(width, height, eng::Color{0, 0, 0, 0});
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        // At most 14, so the channels stay within 10..24, 100..114, 200..214 and 50..92: nothing
        // overflows a byte, the ranges do not overlap, and a moved pixel or swapped channel shows.
        const int i = y * width + x;
        picture.SetPixel(x, y, eng::Color{static_cast<std::uint8_t>(10 + i), static_cast<std::uint8_t>(100 + i),
                                          static_cast<std::uint8_t>(200 + i), static_cast<std::uint8_t>(50 + 3 * i)});
      }
    }
    const std::vector<std::uint8_t> bytes = eng::EncodeDds(picture);
    eng::Image back;
    std::string error;
    ASSERT_TRUE(eng::DecodeDds(bytes.data(), bytes.size(), back, error)) << error;
    ASSERT_EQ(back.GetWidth(), width);
    ASSERT_EQ(back.GetHeight(), height);
    // Four bytes per pixel. The size checks above are ASSERTs because the comparison reads this
    // many bytes from both pictures.
    const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    EXPECT_TRUE(std::equal(back.GetPixels(), back.GetPixels() + size, picture.GetPixels()));
  }
}

TEST(DdsDecoding, BrokenFilesFailAndLeaveThePicture) {
  Bytes good = Header(8, 8, "DXT5");
  // 8 x 8 pixels are four blocks of 16 bytes, so the file has exactly the 192 bytes it needs and
  // losing one makes it too short.
  good.resize(good.size() + 4 * 16, 0);
  // Takes the bytes by value and returns the changed copy, so the base file stays intact for every
  // case and calls can be nested to patch several fields.
  auto with = [](Bytes bytes, std::size_t at, std::uint32_t value) {
    Put32(bytes, at, value);
    return bytes;
  };
  struct Case {
    const char* name;
    Bytes file;
  };
  // Each entry damages the DXT5 file in one respect or replaces it. The last two first set the
  // flags to 0x40, turning it into an uncompressed file, so that the bit count and masks are what
  // gets rejected; mask 0x10000 is one bit above a 16-bit pixel.
  std::vector<Case> cases = {
      {"empty", {}},
      {"not a DDS file", Bytes{'P', 'N', 'G', ' ', 0, 0}},
      {"header cut short", Bytes(good.begin(), good.begin() + 100)},
      {"data cut short", Bytes(good.begin(), good.end() - 1)},
      {"wrong header size", with(good, 4, 100)},
      {"wrong pixel format size", with(good, 76, 40)},
      {"zero width", with(good, 16, 0)},
      {"huge height", with(good, 12, 0x7fffffff)},
      {"unknown compression", with(good, 84, 0x31495441)},
      {"no pixel format", with(good, 80, 0)},
      {"odd pixel size", with(with(good, 80, 0x40), 88, 12)},
      {"mask outside the pixel", with(with(with(good, 80, 0x40), 88, 16), 92, 0x10000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A size and colour that the file could not produce, so any write to the picture before the
    // failure would show in the checks below.
    eng::Image image(2, 2, eng::Color{9, 9, 9, 9});
    std::string error;
    EXPECT_FALSE(eng::DecodeDds(c.file.data(), c.file.size(), image, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(image.GetWidth(), 2);
    EXPECT_EQ(image.GetPixel(1, 1).r, 9);
  }
}

}  // namespace
