// The painter of the players' service names: the text elements of the texture list, the BMP
// reader, the glyph drawing, the DXT1 files below the save folder and their removal, and the
// bmp names that would leave the save folder.
#include <gtest/gtest.h>
#include <squish.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "baselib/xml.h"
#include "engine/render/dxt_blocks.h"
#include "game/actors/user_vehicle_textures.h"
#include "tests/support/install_fixture.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadBytes;
using testsupport::U16;
using testsupport::WriteBytes;

// The channels stand in the order of the painter's image bytes, so Pixel can copy four bytes
// straight in, and the defaulted comparison lets a test check a whole pixel at once. In a palette
// entry the alpha is ignored, because Bmp writes a zero there.
struct Rgba {
  uint8_t r, g, b, a;
  bool operator==(const Rgba&) const = default;
};

// Low byte first, as BMP files store numbers: 0x1234 becomes 34 12. Bits above the sixteenth are
// dropped.
void Put16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
// The low half goes first, so 0x01020304 becomes 04 03 02 01.
void Put32(std::string& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// A BMP file: the 54-byte header (width, height and depth as given), the palette, then the rows
// bottom-up, each made by `row` (file row r) and padded to whole 32-bit words.
std::string Bmp(int32_t width, int32_t height, int bits, const std::vector<Rgba>& palette,
                const std::function<std::string(int)>& row, int rows = -1) {
  // The file size field after the signature stays 0, so the pictures that load also show that the
  // reader does not insist on it.
  std::string out = "BM";
  Put32(out, 0);
  Put32(out, 0);
  // Offset of the first pixel row: 54 without a palette, 54 + 256 * 4 = 1078 with a full 8-bit
  // one.
  Put32(out, 54 + static_cast<uint32_t>(palette.size()) * 4);
  Put32(out, 40);
  // The casts keep the bit pattern, so a negative size reaches the reader as written: -2 is stored
  // as FE FF FF FF.
  Put32(out, static_cast<uint32_t>(width));
  Put32(out, static_cast<uint32_t>(height));
  Put16(out, 1);
  Put16(out, static_cast<uint32_t>(bits));
  // Zeros for compression, image size, the two resolutions and the two colour counts: an
  // uncompressed picture whose palette has the full length for its depth.
  for (int i = 0; i < 6; ++i) Put32(out, 0);
  for (const Rgba& c : palette) {
    out += static_cast<char>(c.b);
    out += static_cast<char>(c.g);
    out += static_cast<char>(c.r);
    out += '\0';
  }
  // A negative `rows` writes as many rows as the height says. Passing a count lets the header
  // promise more rows than the file holds, or gives a body to a file of negative height.
  for (int r = 0; r < (rows < 0 ? height : rows); ++r) {
    std::string bytes = row(r);
    while (bytes.size() % 4 != 0) bytes += '\0';
    out += bytes;
  }
  return out;
}

// A 24-bit picture from a colour function of (x, y), y from the top.
std::string Bmp24(int width, int height, const std::function<Rgba(int, int)>& colour) {
  return Bmp(width, height, 24, {}, [&](int r) {
    std::string bytes;
    for (int x = 0; x < width; ++x) {
      // File row 0 is the bottom of the picture: with height 32 it asks for y = 31, and the last
      // row asks for y = 0.
      const Rgba c = colour(x, height - 1 - r);
      bytes += static_cast<char>(c.b);
      bytes += static_cast<char>(c.g);
      bytes += static_cast<char>(c.r);
    }
    return bytes;
  });
}

// Adds the save folder's path and a font to the mod device fixture. The helpers write their input
// below media_ and then clear the file name cache, so the painter's next lookup meets the files as
// they are now.
class UserTexturesTest : public testsupport::ModDeviceFixture {
 protected:
  void SetUp() override {
    ModDeviceFixture::SetUp();
    // A failed ASSERT in the base class leaves only the base's SetUp, so without this check the
    // lines below would go on with paths that were never set up.
    if (HasFatalFailure()) return;
    save_ = fs::path(FSNativeFromWide(fs_savepath.GetWString().GetText()));
    // With an empty path, save_ / "out.dds" would be relative and the tests would write into the
    // working directory.
    ASSERT_FALSE(save_.empty());
    // copy_file does not create missing folders, so this has to come first.
    fs::create_directories(media_ / "Fonts");
    fs::copy_file(ZUN_DEJAVU_BOLD, media_ / "Fonts" / "Bold.ttf");
  }

  // Rows lie from the top down with four bytes a pixel: in a picture 64 wide, (2, 1) starts at
  // byte (64 + 2) * 4 = 264. Nothing checks the range, so x and y must lie inside the picture.
  Rgba Pixel(const UserVehicleTextures& painter, int x, int y) const {
    const uint8_t* p = &painter.GetImage()[(static_cast<size_t>(y) * static_cast<size_t>(painter.GetWidth()) + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }

  // Loads a BMP of these bytes from the installation; false when the reader refuses it.
  bool Load(UserVehicleTextures& painter, const std::string& bytes) {
    // Each call overwrites the same file, so a test can run many pictures through one painter.
    WriteBytes(media_ / "skin.bmp", bytes);
    FSClearNameCache();
    return painter.LoadBitmap(U16((media_ / "skin.bmp").string()).c_str());
  }

  // Wraps the body in the root element that names the font. It must run before Generate, which
  // reads this list.
  void WriteSpec(const std::string& body, const std::string& font = "mod:Fonts/Bold.ttf") {
    WriteBytes(media_ / "Specs" / "userdeftextures.xml",
               "<?xml version=\"1.0\"?>\n<textures font=\"" + font + "\">" + body + "</textures>");
    FSClearNameCache();
  }

  // Reads a text element written as XML attributes.
  bool ReadText(const std::string& attributes, UserVehicleTextures::TextBox& parsed, const char*& error) {
    // The document is a member, so the parsed element outlives this function; the next call
    // replaces it.
    document_ = std::make_unique<BLXmlDocument>();
    const std::u16string text = U16("<text " + attributes + "/>");
    document_->Parse(text.c_str());
    const BLXmlElement* element = document_->FirstChildElement();
    // Reports attributes that do not parse as a failure of their own; otherwise a test that
    // expects false would pass on a typing mistake.
    if (element == nullptr) {
      ADD_FAILURE() << attributes;
      return false;
    }
    return UserVehicleTextures::ReadTextBox(*element, parsed, error);
  }

  fs::path save_;
  std::unique_ptr<BLXmlDocument> document_;
};

// The cases pin down the arithmetic. The direction is taken modulo 4 with its sign kept (5 gives
// 1, -1 stays -1), and a mirror value other than 0 adds 4, so -1 becomes 3 and 2 becomes 6. A
// direction that is no number counts as 0. Colour channels are limited to 0..255 (300 gives 255,
// -5 gives 0), and a missing one is 255.
TEST_F(UserTexturesTest, TextElementsGiveOrientationAndColour) {
  struct Case {
    std::string attributes;
    int orientation;
    Rgba colour;
  };
  // All five required attributes, so that a case varies only direction, mirror and colour.
  const std::string box = "x=\"1\" y=\"2\" width=\"30\" height=\"40\" size=\"12\" ";
  for (const Case& c : std::vector<Case>{
           {"", 0, {255, 255, 255, 255}},
           {"dir=\"5\"", 1, {255, 255, 255, 255}},
           {"dir=\"-1\"", -1, {255, 255, 255, 255}},
           {"dir=\"-1\" mirror=\"1\"", 3, {255, 255, 255, 255}},
           {"mirror=\"1\"", 4, {255, 255, 255, 255}},
           {"dir=\"2\" mirror=\"7\"", 6, {255, 255, 255, 255}},
           {"dir=\"x3\"", 0, {255, 255, 255, 255}},
           {"red=\"300\" blue=\"0\"", 0, {255, 255, 0, 255}},
           {"red=\"0\" green=\"1\" blue=\"254\"", 0, {0, 1, 254, 255}},
           {"red=\"-5\" green=\"255\" blue=\"128\"", 0, {0, 255, 128, 255}},
       }) {
    UserVehicleTextures::TextBox parsed;
    // Starts as non-null to show that a successful read itself sets the error to null.
    const char* error = "unset";
    ASSERT_TRUE(ReadText(box + c.attributes, parsed, error)) << c.attributes;
    EXPECT_EQ(error, nullptr);
    EXPECT_EQ(parsed.orientation, c.orientation) << c.attributes;
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ((Rgba{parsed.red, parsed.green, parsed.blue, 255}), c.colour) << c.attributes;
    EXPECT_EQ(parsed.x, 1);
    EXPECT_EQ(parsed.height, 40);
    EXPECT_EQ(parsed.size, 12);
  }
  int x = 0, y = 0;
  // Valid orientations run from 0 to 7. The -1 that an unmirrored dir="-1" yields is therefore
  // refused here, as is 8.
  EXPECT_FALSE(UserVehicleTextures::StartPen(-1, 50, 50, 10, 4, x, y));
  EXPECT_FALSE(UserVehicleTextures::StartPen(8, 50, 50, 10, 4, x, y));
}

// The attributes are checked in the order x, y, width, height, size, and the first gap wins: the
// second case lacks y, width and height but reports y, the third lacks width and size but reports
// width.
TEST_F(UserTexturesTest, AMissingBoxAttributeNamesTheFirstOneMissing) {
  struct Case {
    std::string attributes;
    std::string message;
  };
  for (const Case& c : std::vector<Case>{
           {"y=\"1\" width=\"1\" height=\"1\" size=\"1\"", "?Text without x"},
           {"x=\"1\" size=\"1\"", "?Text without y"},
           {"x=\"1\" y=\"1\" height=\"1\"", "?Text without width"},
           {"x=\"1\" y=\"1\" width=\"1\" size=\"1\"", "?Text without height"},
           {"x=\"1\" y=\"1\" width=\"1\" height=\"1\"", "?Text without size"},
       }) {
    UserVehicleTextures::TextBox parsed;
    const char* error = nullptr;
    EXPECT_FALSE(ReadText(c.attributes, parsed, error));
    ASSERT_NE(error, nullptr);
    // Compared as strings, since comparing the two pointers would say nothing about the text.
    EXPECT_EQ(std::string(error), c.message);
  }
}

// Orientation 0 starts half a width left of the centre and half a line below it: (100 - 20, 60 +
// 5) = (80, 65). Orientations 1 to 3 turn that offset by quarters, so 1 gives (100 - 5, 60 - 20) =
// (95, 40). Adding 4 keeps the same baseline but starts at its other end, as 4 does at (120, 65).
TEST_F(UserTexturesTest, StartPenCentresTheTextForEachOrientation) {
  struct Case {
    int orientation;
    int x, y;
  };
  // Centre (100, 60), half width 20, half line 5.
  for (const Case& c : std::vector<Case>{{0, 80, 65}, {1, 95, 40}, {2, 120, 55}, {3, 105, 80},
                                         {4, 120, 65}, {5, 95, 80}, {6, 80, 55}, {7, 105, 40}}) {
    int x = 0, y = 0;
    ASSERT_TRUE(UserVehicleTextures::StartPen(c.orientation, 100, 60, 20, 5, x, y));
    EXPECT_EQ(x, c.x) << c.orientation;
    EXPECT_EQ(y, c.y) << c.orientation;
  }
}

// One painter takes all the pictures in turn, so each load also has to replace the size and pixels
// of the one before.
TEST_F(UserTexturesTest, LoadsEveryDepthWithPaletteRowsAndColourKey) {
  UserVehicleTextures painter;
  // 8 bits: index 200 of the palette.
  std::vector<Rgba> palette(256, Rgba{1, 2, 3, 0});
  // An index above 127 catches a reader that takes the pixel byte as signed, where 200 would
  // become -56.
  palette[200] = {10, 20, 30, 0};
  ASSERT_TRUE(Load(painter, Bmp(3, 2, 8, palette, [](int r) { return std::string(3, static_cast<char>(r == 0 ? 200 : 7)); })));
  EXPECT_EQ(Pixel(painter, 0, 1), (Rgba{10, 20, 30, 255}));  // file row 0 is the bottom row
  EXPECT_EQ(Pixel(painter, 2, 0), (Rgba{1, 2, 3, 255}));

  // 24 bits: pure blue is the colour key; one step off stays opaque.
  ASSERT_TRUE(Load(painter, Bmp24(2, 1, [](int x, int) { return x == 0 ? Rgba{0, 0, 255, 0} : Rgba{0, 0, 254, 0}; })));
  // A keyed pixel loses its colour too: all four bytes become 0, not just the alpha.
  EXPECT_EQ(Pixel(painter, 0, 0), (Rgba{0, 0, 0, 0}));
  EXPECT_EQ(Pixel(painter, 1, 0), (Rgba{0, 0, 254, 255}));

  // 32 bits: alpha kept when any is set, opaque when all are zero.
  const auto bgra = [](std::vector<Rgba> pixels) {
    // The pixels are captured by value because the parameter is gone once the outer lambda
    // returns.
    return [pixels](int) {
      std::string bytes;
      for (const Rgba& c : pixels) bytes += std::string{static_cast<char>(c.b), static_cast<char>(c.g), static_cast<char>(c.r), static_cast<char>(c.a)};
      return bytes;
    };
  };
  ASSERT_TRUE(Load(painter, Bmp(2, 1, 32, {}, bgra({{5, 6, 7, 0}, {8, 9, 10, 0}}))));
  EXPECT_EQ(Pixel(painter, 0, 0), (Rgba{5, 6, 7, 255}));
  EXPECT_EQ(Pixel(painter, 1, 0), (Rgba{8, 9, 10, 255}));
  // A single non-zero alpha in the picture is enough to make the channel count, so the first pixel
  // now keeps its 0.
  ASSERT_TRUE(Load(painter, Bmp(2, 1, 32, {}, bgra({{5, 6, 7, 0}, {8, 9, 10, 77}}))));
  EXPECT_EQ(Pixel(painter, 0, 0), (Rgba{5, 6, 7, 0}));
  EXPECT_EQ(Pixel(painter, 1, 0), (Rgba{8, 9, 10, 77}));

  // 1 bit, 33 pixels wide: the row takes 5 bytes, padded to 8; the last pixel is in byte 4.
  const std::vector<Rgba> mono = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  ASSERT_TRUE(Load(painter, Bmp(33, 2, 1, mono, [](int r) {
    // The top bit of a byte is its leftmost pixel, so 0x80 in byte 0 sets pixel 0 and 0x80 in byte
    // 4 sets pixel 32. The braces build strings that hold real zero bytes, at which a plain
    // literal would end.
    return r == 0 ? std::string{'\x80', 0, 0, 0, '\x80'} : std::string{0, 0, 0, 0, 0};
  })));
  EXPECT_EQ(Pixel(painter, 0, 1), (Rgba{255, 255, 255, 255}));
  EXPECT_EQ(Pixel(painter, 1, 1), (Rgba{0, 0, 0, 255}));
  EXPECT_EQ(Pixel(painter, 32, 1), (Rgba{255, 255, 255, 255}));
  EXPECT_EQ(Pixel(painter, 32, 0), (Rgba{0, 0, 0, 255}));

  // 4 bits: the high nibble first.
  std::vector<Rgba> sixteen(16, Rgba{0, 0, 0, 0});
  sixteen[3] = {30, 30, 30, 0};
  sixteen[12] = {120, 120, 120, 0};
  // 0x3C holds indices 3 and 12, and 0xC0 holds 12 for the third pixel; its low nibble is only
  // filler.
  ASSERT_TRUE(Load(painter, Bmp(3, 1, 4, sixteen, [](int) { return std::string{'\x3C', '\xC0'}; })));
  EXPECT_EQ(Pixel(painter, 0, 0), (Rgba{30, 30, 30, 255}));
  EXPECT_EQ(Pixel(painter, 1, 0), (Rgba{120, 120, 120, 255}));
  EXPECT_EQ(Pixel(painter, 2, 0), (Rgba{120, 120, 120, 255}));
}

// Whatever the reason for the refusal, the painter must end up with no picture: both sizes 0 and
// no pixels.
TEST_F(UserTexturesTest, RefusesBrokenAndOversizedBitmaps) {
  const auto blank = [](int width) { return [width](int) { return std::string(static_cast<size_t>(width) * 3, '\x40'); }; };
  struct Case {
    const char* what;
    std::string bytes;
  };
  // Everything else in this file is valid, so only the signature can cause the refusal.
  std::string notBm = Bmp(2, 2, 24, {}, blank(2));
  notBm[1] = 'X';
  // Where a size is at fault, the rows are still supplied so that a short file is not the reason:
  // two rows for height -2, one full row for width 8193. With rows missing, a 4 x 4 picture needs
  // 4 * 12 = 48 bytes and has 36. With the palette missing, 8 bytes of pixels follow the header
  // where 1024 of palette belong.
  const std::vector<Case> cases = {
      {"header only", std::string("BM") + std::string(52, '\0')},
      {"not BM", notBm},
      {"zero width", Bmp(0, 2, 24, {}, blank(0))},
      {"negative height", Bmp(2, -2, 24, {}, blank(2), 2)},
      {"rows missing", Bmp(4, 4, 24, {}, blank(4), 3)},
      {"palette missing", Bmp(2, 2, 8, {}, [](int) { return std::string(2, '\0'); })},
      {"16 bits", Bmp(2, 2, 16, {}, [](int) { return std::string(4, '\0'); })},
      // 2^30 rows of 16 bytes: in 32 bits the product wraps to 0 and passes a length check.
      {"height times row overflows", Bmp(4, 1 << 30, 32, {}, [](int) { return std::string(16, '\0'); }, 1)},
      {"wider than 8192", Bmp(8193, 1, 24, {}, blank(8193))},
  };
  UserVehicleTextures painter;
  for (const Case& c : cases) {
    EXPECT_FALSE(Load(painter, c.bytes)) << c.what;
    EXPECT_EQ(painter.GetWidth(), 0) << c.what;
    EXPECT_EQ(painter.GetHeight(), 0) << c.what;
    EXPECT_TRUE(painter.GetImage().empty()) << c.what;
  }
  EXPECT_FALSE(painter.LoadBitmap(u"/no/such/file.bmp"));
  // The largest accepted side still loads.
  EXPECT_TRUE(Load(painter, Bmp(8192, 1, 24, {}, blank(8192))));
}

// Drawing is clipped pixel by pixel, while the pen moves by the full advance however little of the
// glyph lands in the picture.
TEST_F(UserTexturesTest, AGlyphPixelOutsideThePictureIsDroppedWhileThePenAdvances) {
  UserVehicleTextures painter;
  ASSERT_TRUE(painter.LoadFont(u"mod:Fonts/Bold.ttf"));
  painter.SetFontSize(20);
  const int advance = painter.MeasureText(u"W");
  ASSERT_GT(advance, 10);
  // The picture starts fully transparent, so an alpha of 255 marks a pixel the glyph painted.
  painter.SetImage(8, 8, std::vector<uint8_t>(8 * 8 * 4, 0));
  // Most of the glyph lies left of and above the picture.
  painter.DrawText(-4, 4, u"W");
  EXPECT_EQ(painter.GetPenX(), -4 + advance);
  EXPECT_EQ(painter.GetPenY(), 4);
  int painted = 0;
  // Steps through the alpha bytes, the fourth of each pixel. The picture has 8 * 8 = 64 pixels, so
  // the count must be above 0 but short of all of them.
  for (size_t i = 3; i < painter.GetImage().size(); i += 4) painted += painter.GetImage()[i] == 255;
  EXPECT_GT(painted, 0);
  EXPECT_LT(painted, 64);
  // Turned a quarter (orientation 1) the pen moves down the picture instead.
  painter.SetOrientation(1);
  // This start lies wholly outside the picture, so only the pen is tested: y grows by the advance
  // and x stays.
  painter.DrawText(100, -100, u"W");
  EXPECT_EQ(painter.GetPenX(), 100);
  EXPECT_EQ(painter.GetPenY(), -100 + advance);
}

TEST_F(UserTexturesTest, CoverageBlendsTheTextColourOverThePicture) {
  UserVehicleTextures painter;
  ASSERT_TRUE(painter.LoadFont(u"mod:Fonts/Bold.ttf"));
  painter.SetFontSize(40);
  // All four bytes are 100, alpha included, so an untouched pixel can be told from a blended one,
  // which becomes opaque.
  painter.SetImage(64, 64, std::vector<uint8_t>(64 * 64 * 4, 100));
  painter.SetTextColor(250, 0, 50);
  painter.DrawText(8, 50, u"H");
  int full = 0, partial = 0;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      const Rgba p = Pixel(painter, x, y);
      // Full coverage replaces the picture's colour exactly; the edges of the strokes fall into
      // the other branch.
      if (p == Rgba{250, 0, 50, 255}) ++full;
      else if (p.r != 100 || p.a != 100) {
        // Red climbs from 100 towards 250 while green falls from 100 towards 0; half coverage
        // would give about 175 and 50.
        ++partial;
        EXPECT_EQ(p.a, 255);
        EXPECT_GE(p.r, 100);  // between the picture and the text colour
        EXPECT_LE(p.g, 100);
      }
    }
  }
  // Both kinds of pixel must occur, or the checks in the loop would never have run.
  EXPECT_GT(full, 50);
  EXPECT_GT(partial, 0);
}

TEST_F(UserTexturesTest, WritesTheDdsHeaderExactlyAndBlocksThatDecodeToThePicture) {
  UserVehicleTextures painter;
  std::vector<uint8_t> rgba(16 * 8 * 4);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) {
      uint8_t* p = &rgba[(static_cast<size_t>(y) * 16 + x) * 4];
      // Gentle slopes, because a DXT1 block stores just two colours and mixes the rest from them.
      // Within a 4 x 4 block red changes by 12 and green by 18, which fits the tolerance of 20
      // below.
      p[0] = static_cast<uint8_t>(40 + x * 4), p[1] = static_cast<uint8_t>(60 + y * 6), p[2] = 90, p[3] = 255;
    }
  painter.SetImage(16, 8, rgba);
  const fs::path file = save_ / "out.dds";
  ASSERT_TRUE(painter.WriteDDS(U16(file.string()).c_str()));
  const std::string bytes = ReadBytes(file);
  ASSERT_EQ(bytes.size(), 128u + 8u * 4 * 2);  // eight DXT1 blocks of 8 bytes
  // Each byte passes through uint8_t first; a plain char of 0x80 or more may be negative and would
  // spread its sign over the upper bits.
  const auto u32 = [&](size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) | static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24;
  };
  EXPECT_EQ(bytes.substr(0, 4), "DDS ");
  std::vector<uint32_t> expected(32, 0);
  // Fields are counted in 32-bit words after the four signature bytes: the header's size, its
  // flags, then the height before the width. Fields not set here must be 0 in the file.
  expected[0] = 124, expected[1] = 0x1007, expected[2] = 8, expected[3] = 16;
  expected[18] = 32, expected[19] = 5, expected[20] = 0x31545844;  // "DXT1"
  expected[22] = 0x00FF0000, expected[23] = 0x0000FF00, expected[24] = 0x000000FF, expected[25] = 0xFF000000;
  expected[26] = 0x1000;
  // 31 words make up the 124 header bytes; the last one starts at 4 + 30 * 4 = 124 and ends at
  // 128, where the blocks begin.
  for (size_t field = 0; field < 31; ++field) EXPECT_EQ(u32(4 + field * 4), expected[field]) << "field " << field;

  std::vector<uint8_t> decoded(rgba.size());
  eng::DecompressDxtImage(decoded.data(), 16, 8, bytes.data() + 128, squish::kDxt1);
  for (size_t i = 0; i < rgba.size(); ++i) EXPECT_NEAR(decoded[i], rgba[i], 20) << i;
}

// The bitmap's folders are repeated below the save folder and the ending becomes .dds. A text box
// with an error is reported and skipped, and the texture is written all the same.
TEST_F(UserTexturesTest, GenerateWritesBelowTheSaveFolderAndRemoveGeneratedDeletes) {
  WriteBytes(media_ / "vehicles" / "fire" / "truck.bmp", Bmp24(64, 32, [](int, int) { return Rgba{30, 30, 30, 0}; }));
  WriteSpec(R"(<vehiclegroup name="firedept"><texture bmp="vehicles/fire/truck.bmp">
      <text x="0" y="0" width="32" height="32"/>
      <text x="32" y="0" width="32" height="32" size="16" red="255" green="255" blue="0"/>
    </texture></vehiclegroup>)");
  // Shows that the folders found later were made by Generate.
  ASSERT_FALSE(fs::exists(save_ / "vehicles"));
  UserVehicleTextures painter;
  painter.SetName(UserVehicleTextures::kFireDept, u"AB");
  painter.Generate();
  EXPECT_TRUE(console_.Printed("?Text without size"));
  const fs::path dds = save_ / "vehicles" / "fire" / "truck.dds";
  ASSERT_TRUE(fs::is_regular_file(dds));
  // The second box is painted yellow, the first (no size) is left alone.
  int leftPainted = 0, rightPainted = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x) {
      const Rgba p = Pixel(painter, x, y);
      // The background is 30 in every channel, so high red and green with low blue can only come
      // from the yellow text.
      if (p.r > 100 && p.g > 100 && p.b < 100) ++(x < 32 ? leftPainted : rightPainted);
    }
  EXPECT_EQ(leftPainted, 0);
  EXPECT_GT(rightPainted, 20);

  painter.RemoveGenerated();
  EXPECT_FALSE(fs::exists(dds));
  // Removal takes the written file and leaves the folders made for it.
  EXPECT_TRUE(fs::is_directory(save_ / "vehicles" / "fire"));
}

// In the TEC group the good texture stands behind two faulty ones, so a texture that fails must
// not end its group. The later runs fail earlier, at the list itself and at its root element.
TEST_F(UserTexturesTest, GenerateReportsEachProblemAndGoesOn) {
  WriteBytes(media_ / "ok.bmp", Bmp24(8, 8, [](int, int) { return Rgba{1, 1, 1, 0}; }));
  WriteSpec(R"(<vehiclegroup><texture bmp="ok.bmp"/></vehiclegroup>
    <vehiclegroup name="Navy"><texture bmp="ok.bmp"/></vehiclegroup>
    <vehiclegroup name="TEC"><texture/><texture bmp="missing.bmp"/><texture bmp="ok.bmp"/></vehiclegroup>)");
  UserVehicleTextures painter;
  // No name was set for any group, yet ok.dds is expected: a texture is written even with no text
  // to paint.
  painter.Generate();
  for (const char* line : {"?Vehiclegroup without name", "?Unknown vehicle group name", "?Texture without bmp",
                           "?Could not load missing.bmp"})
    EXPECT_TRUE(console_.Printed(line)) << line;
  EXPECT_TRUE(fs::is_regular_file(save_ / "ok.dds"));

  fs::remove(media_ / "Specs" / "userdeftextures.xml");
  FSClearNameCache();
  painter.Generate();
  EXPECT_TRUE(console_.Printed("?Could not load userdeftextures.xml"));
  WriteBytes(media_ / "Specs" / "userdeftextures.xml", "<textures/>");
  FSClearNameCache();
  painter.Generate();
  EXPECT_TRUE(console_.Printed("?No font found in root element of userdeftextures.xml"));
}

// Adding half a width to such an x leaves the int range: 2147483647 + 1073741823 does not fit in
// 32 bits. The boxes must neither paint nor keep the texture from being written.
TEST_F(UserTexturesTest, BoxNumbersAtTheEndsOfTheIntRangePaintNothing) {
  WriteBytes(media_ / "far.bmp", Bmp24(8, 8, [](int, int) { return Rgba{9, 9, 9, 0}; }));
  WriteSpec(R"(<vehiclegroup name="TEC"><texture bmp="far.bmp">
      <text x="2147483647" y="2147483647" width="2147483647" height="2147483647" size="12"/>
      <text x="-2147483648" y="0" width="-2147483648" height="8" size="12" dir="3"/>
    </texture></vehiclegroup>)");
  UserVehicleTextures painter;
  painter.SetName(UserVehicleTextures::kTec, u"WWWWWWWW");
  painter.Generate();
  // Looks at the red byte of each pixel. The text has the default white, so a painted pixel would
  // show a value above 9.
  for (size_t i = 0; i < painter.GetImage().size(); i += 4) ASSERT_EQ(painter.GetImage()[i], 9) << i;
  EXPECT_TRUE(fs::is_regular_file(save_ / "far.dds"));
}

// Covers climbing at the start and in the middle of a name, an absolute path, a drive letter, and
// a name that is nothing but the ending without its dot.
TEST_F(UserTexturesTest, BmpNamesThatLeaveTheirDeviceAreRefused) {
  // A file that a climbing name would reach from the save folder and from "base:".
  const fs::path outside = save_.parent_path() / "x.dds";
  WriteBytes(outside, "keep me");
  // A valid picture waits where the climbing name would lead, so the refusal cannot be put down to
  // a missing or broken file.
  WriteBytes(game_ / "x.bmp", Bmp24(4, 4, [](int, int) { return Rgba{1, 2, 3, 0}; }));
  WriteSpec(R"(<vehiclegroup name="Police"><texture bmp="../x.bmp"/><texture bmp="/etc/x.bmp"/>
      <texture bmp="C:\x.bmp"/><texture bmp="a/../../x.bmp"/><texture bmp="bmp"/></vehiclegroup>)");
  UserVehicleTextures painter;
  painter.Generate();
  for (const char* line : {"?Could not load ../x.bmp", "?Could not load /etc/x.bmp", "?Could not load C:\\x.bmp",
                           "?Could not load a/../../x.bmp", "?Could not load bmp"})
    EXPECT_TRUE(console_.Printed(line)) << line;
  // Removal is run as well, because the outside file must survive both steps: neither overwritten
  // by Generate nor deleted here.
  painter.RemoveGenerated();
  EXPECT_EQ(ReadBytes(outside), "keep me");
  EXPECT_FALSE(fs::exists(game_ / "x.dds"));
}

// The font's name, size and memory are read through static functions, so they belong to the class
// and not to one painter.
TEST_F(UserTexturesTest, SwitchingFontsKeepsOneFace) {
  // The same font data under a second name, so a switch really loads a face while the memory stays
  // comparable.
  fs::copy_file(media_ / "Fonts" / "Bold.ttf", media_ / "Fonts" / "Other.ttf");
  UserVehicleTextures painter;
  const auto load = [&painter](int i) {
    ASSERT_TRUE(painter.LoadFont(i % 2 == 0 ? u"mod:Fonts/Bold.ttf" : u"mod:Fonts/Other.ttf"));
    painter.SetFontSize(12);
    EXPECT_GT(painter.MeasureText(u"Kalen"), 0);
  };
  load(0);
  load(1);
  // Measured after one switch, with the first face already replaced.
  const std::size_t oneFace = UserVehicleTextures::GetFontMemory();
  ASSERT_GT(oneFace, 100000u);  // the font file alone is larger
  // Even numbers load Bold.ttf and odd ones Other.ttf; the loop ends on 21, so Other.ttf is
  // current for the check of the name in another case.
  for (int i = 2; i < 22; ++i) load(i);
  // Twenty more switches hold what one face held (a kept face would add the file and more).
  EXPECT_LT(UserVehicleTextures::GetFontMemory(), oneFace + oneFace / 4);
  // The same name, in another case, keeps the face and its size.
  painter.SetFontSize(29);
  ASSERT_TRUE(painter.LoadFont(u"MOD:fonts/other.TTF"));
  EXPECT_EQ(UserVehicleTextures::GetFontSize(), 29);
  // A failed load does not fall back to the old face: the name is cleared, text measures 0 and the
  // memory drops.
  EXPECT_FALSE(painter.LoadFont(u"mod:Fonts/Missing.ttf"));
  EXPECT_TRUE(UserVehicleTextures::GetFontName().IsEmpty());
  EXPECT_EQ(painter.MeasureText(u"Kalen"), 0);
  EXPECT_LT(UserVehicleTextures::GetFontMemory(), oneFace);
}

}  // namespace
