/*
 * Paints texts onto vehicle skins and stores the results as DXT1 files below the save folder.
 * Generate walks the texture list, loads each BMP into the instance's picture, draws the text of
 * the vehicle group's service, writes the DDS and has the engine reload the texture;
 * RemoveGenerated walks the same list to delete those files. Picture, pen, colour and orientation
 * belong to the instance, whereas the font and its size are shared by all instances. Drawing needs
 * LoadFont, then SetFontSize, before MeasureText or DrawText has any effect.
 */
#include "game/actors/user_vehicle_textures.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H
#include <squish.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "baselib/codepage.h"
#include "baselib/console.h"
#include "baselib/cvar.h"
#include "baselib/devices.h"
#include "baselib/file.h"
#include "baselib/filesystem.h"
#include "baselib/fsnative.h"
#include "baselib/pathcheck.h"
#include "baselib/xml.h"
#include "engine/overlay/texture_loader.h"
#include "engine/render/dxt_blocks.h"

namespace {

constexpr const char16_t* kTextureListFile = u"mod:Specs/userdeftextures.xml";
// The farthest a text's centre may lie from the picture's origin (pictures are at most 8192).
constexpr int64_t kPenLimit = 1 << 24;

// FreeType's memory, counted, so that what the faces hold can be seen (a face that is never
// released stays reachable from the library and no leak checker reports it). Each block carries
// its size in front.
constexpr std::size_t kBlockHeader = alignof(std::max_align_t);
// Counts the bytes asked for, without the block headers. It is a plain variable, so calls into
// FreeType must not run on two threads at once.
std::size_t gFontBytes = 0;

// The header is as long as the strictest alignment, not merely sizeof(long), so the pointer handed
// out is aligned as well as the one from malloc.
void* FontAlloc(FT_Memory, long size) {
  auto* block = static_cast<unsigned char*>(std::malloc(kBlockHeader + static_cast<std::size_t>(size)));
  if (block == nullptr) return nullptr;
  std::memcpy(block, &size, sizeof size);
  gFontBytes += static_cast<std::size_t>(size);
  return block + kBlockHeader;
}

void FontFree(FT_Memory, void* pointer) {
  if (pointer == nullptr) return;
  unsigned char* block = static_cast<unsigned char*>(pointer) - kBlockHeader;
  long size = 0;
  std::memcpy(&size, block, sizeof size);
  gFontBytes -= static_cast<std::size_t>(size);
  std::free(block);
}

// Relies on the size stored in the block, not on the one FreeType passes. Shrinking 100 bytes to
// 40 copies 40. If no new block can be had, the old one stays valid, as realloc callers expect.
void* FontRealloc(FT_Memory memory, long, long newSize, void* pointer) {
  void* fresh = FontAlloc(memory, newSize);
  if (fresh == nullptr) return nullptr;
  if (pointer != nullptr) {
    long oldSize = 0;
    std::memcpy(&oldSize, static_cast<unsigned char*>(pointer) - kBlockHeader, sizeof oldSize);
    std::memcpy(fresh, pointer, static_cast<std::size_t>(oldSize < newSize ? oldSize : newSize));
    FontFree(memory, pointer);
  }
  return fresh;
}

// The font state of the module, shared by every instance and kept until the program ends.
struct FontState {
  // The library keeps a pointer to this record, so it must live as long as the library does; the
  // static in Font() sees to that.
  FT_MemoryRec_ memory{nullptr, &FontAlloc, &FontFree, &FontRealloc};
  FT_Library library = nullptr;
  bool ready = false;
  FT_Face face = nullptr;
  std::vector<uint8_t> bytes;  // the font file, read through the file system; the face reads it
  BLWString name;
  int size = 0;
};

FontState& Font() {
  static FontState state;
  return state;
}

// LoadFont sets the name as its last step, so a name means that a face was made. The size is not
// covered: those who measure or draw test it themselves.
bool FontReady() { return Font().ready && Font().face != nullptr && !Font().name.IsEmpty(); }

// The group names of the texture list, in the order of the services.
constexpr const char16_t* kGroupNames[UserVehicleTextures::kServiceCount] = {u"FireDept", u"Police", u"Ambulance",
                                                                             u"TEC"};

std::string Narrow(const char16_t* text) { return BLWString(text != nullptr ? text : u"").ToNarrow().GetText(); }

int ReadInt(const BLXmlElement& element, const char* name, int absent) {
  const char16_t* text = element.Attribute(name);
  return text != nullptr ? BLXmlTextToInt(text) : absent;
}

// A missing component counts as 255, so a text without colours is white. Other values are clamped:
// -5 becomes 0 and 300 becomes 255.
uint8_t ColourComponent(const BLXmlElement& element, const char* name) {
  const int value = ReadInt(element, name, 255);
  return value < 1 ? 0 : value > 254 ? 255 : static_cast<uint8_t>(value);
}

uint32_t ReadU16(const uint8_t* p) { return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8; }
// The bytes are joined as unsigned values, since shifting a high byte into the sign bit of an int
// would overflow. FF FF FF FF gives -1.
int32_t ReadS32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}
// Lowest byte first, whatever the machine's own order: 0x1007 is stored as 07 10 00 00.
void PutU32(uint8_t* p, uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

UserVehicleTextures::UserVehicleTextures() {
  FontState& font = Font();
  // The first instance sets up the library for the whole program and later ones return here. After
  // a failure ready stays false, so the next instance tries again.
  if (font.ready || FT_New_Library(&font.memory, &font.library) != 0) return;
  // FT_New_Library, which accepts custom memory functions, registers no font drivers or renderers.
  // Without this call no face could be opened.
  FT_Add_Default_Modules(font.library);
  FT_Set_Default_Properties(font.library);
  font.ready = true;
}

UserVehicleTextures::~UserVehicleTextures() = default;

bool UserVehicleTextures::IsLibraryReady() { return Font().ready; }
const BLWString& UserVehicleTextures::GetFontName() { return Font().name; }
int UserVehicleTextures::GetFontSize() { return Font().size; }
std::size_t UserVehicleTextures::GetFontMemory() { return gFontBytes + Font().bytes.size(); }

void UserVehicleTextures::SetImage(int width, int height, std::vector<uint8_t> rgba) {
  // DrawGlyph indexes the picture by width and height alone, so a buffer of any other size is
  // refused and the previous picture stays.
  if (width < 1 || height < 1 || rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) return;
  mImage = std::move(rgba);
  mWidth = width;
  mHeight = height;
}

// --- Font -----------------------------------------------------------------------------------

bool UserVehicleTextures::LoadFont(const BLWString& name) {
  FontState& font = Font();
  if (!font.ready) return false;
  // The same name in other letter case keeps the face and its current size.
  if (!font.name.IsEmpty() && BLWideCompareNoCase(font.name.GetText(), name.GetText()) == 0) return true;
  // The face of the previous font goes now: each change would otherwise keep one more.
  if (font.face != nullptr) {
    // The face goes before its bytes do, because a memory face reads from that buffer for as long
    // as it exists.
    FT_Done_Face(font.face);
    font.face = nullptr;
  }
  // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
  std::vector<uint8_t>().swap(font.bytes);
  font.name = u"";
  // A new face has no character size yet. Zero makes MeasureText and DrawGlyph do nothing until
  // SetFontSize succeeds.
  font.size = 0;
  // The file is read through the file system (mounted folders and modifications included), so
  // the face is made from memory rather than from one native path.
  BLFile* file = BLFileSystem::Open(name.GetText(), BLFM_READ, true, 0);
  if (file == nullptr) return false;
  const int length = file->GetSize();
  font.bytes.resize(length > 0 ? static_cast<size_t>(length) : 0);
  const int read = length > 0 ? file->Read(font.bytes.data(), length) : 0;
  BLFileSystem::Close(file);
  // The face is attempted only on a completely read file. From then on font.bytes must not be
  // resized, as the face points into it.
  if (length <= 0 || read != length ||
      FT_New_Memory_Face(font.library, font.bytes.data(), static_cast<FT_Long>(length), 0, &font.face) != 0) {
    font.face = nullptr;
    std::vector<uint8_t>().swap(font.bytes);
    return false;
  }
  font.name = name;
  return true;
}

void UserVehicleTextures::SetFontSize(int size) {
  FontState& font = Font();
  // FreeType takes the size in 64ths of a point. At 96 dots per inch a size of 12 is passed as 768
  // and gives 16 pixels to the em.
  if (!FontReady() || size == font.size) return;
  // A size FreeType refuses is not remembered: the next request tries again.
  if (FT_Set_Char_Size(font.face, static_cast<FT_F26Dot6>(size) * 64, static_cast<FT_F26Dot6>(size) * 64, 96, 96) == 0)
    font.size = size;
}

int UserVehicleTextures::MeasureText(const BLWString& text) {
  FontState& font = Font();
  if (!FontReady() || font.size == 0 || text.IsEmpty()) return 0;
  int width = 0;
  for (const char16_t* c = text.GetText(); *c != 0; ++c) {
    const FT_UInt index = FT_Get_Char_Index(font.face, *c);
    if (FT_Load_Glyph(font.face, index, FT_LOAD_DEFAULT) != 0) continue;
    // Advances are in 64ths of a pixel and are cut to whole pixels glyph by glyph, just as
    // DrawGlyph moves the pen. Summing first and dividing once could give a width that differs
    // from the drawn text.
    width += static_cast<int>(font.face->glyph->advance.x / 64);
  }
  return width;
}

// The start point lies on the baseline, not at a corner of the text. The pen then carries on from
// glyph to glyph.
void UserVehicleTextures::DrawText(int x, int y, const BLWString& text) {
  mPenX = x;
  mPenY = y;
  for (const char16_t* c = text.GetText(); c != nullptr && *c != 0; ++c) DrawGlyph(*c);
}

void UserVehicleTextures::DrawGlyph(char16_t character) {
  FontState& font = Font();
  if (!FontReady() || font.size == 0) return;
  const FT_UInt index = FT_Get_Char_Index(font.face, character);
  if (FT_Load_Glyph(font.face, index, FT_LOAD_DEFAULT) != 0) return;
  FT_GlyphSlot glyph = font.face->glyph;
  if (FT_Render_Glyph(glyph, FT_RENDER_MODE_NORMAL) != 0) return;
  const FT_Bitmap& bitmap = glyph->bitmap;
  const int px = mPenX;
  const int py = mPenY;
  for (int i = 0; i < static_cast<int>(bitmap.rows); ++i) {
    for (int j = 0; j < static_cast<int>(bitmap.width); ++j) {
      const int h = glyph->bitmap_left + j;
      // Both offsets are measured from the pen: h along the text and v downwards. bitmap_top is
      // the height above the baseline, so the first rows of most letters have a negative v.
      const int v = i - glyph->bitmap_top;
      int x = 0;
      int y = 0;
      // Orientations 0 to 3 are quarter turns, and 4 to 7 are the same turns with h negated, which
      // mirrors the text. With the pen at (50, 50), h = 3 and v = -10, orientation 0 gives (53,
      // 40) and orientation 1 gives (60, 53).
      switch (mOrientation) {
        case 0: x = px + h, y = py + v; break;
        case 1: x = px - v, y = py + h; break;
        case 2: x = px - h, y = py - v; break;
        case 3: x = px + v, y = py - h; break;
        case 4: x = px - h, y = py + v; break;
        case 5: x = px - v, y = py - h; break;
        case 6: x = px + h, y = py - v; break;
        case 7: x = px + v, y = py + h; break;
        default: return;
      }
      // Clipping is done per pixel, so a text may hang over the edge of the picture and still show
      // the part that fits.
      if (x < 0 || x >= mWidth || y < 0 || y >= mHeight) continue;
      // Rows are stepped by pitch, which may be larger than the width.
      const uint8_t coverage = bitmap.buffer[i * bitmap.pitch + j];
      const double a = coverage / 255.0;
      uint8_t* pixel = &mImage[(static_cast<size_t>(y) * static_cast<size_t>(mWidth) + static_cast<size_t>(x)) * 4];
      // Coverage mixes text colour and picture, and 0.5 rounds to nearest. Coverage 51 is 0.2, so
      // 255 drawn over 100 gives 51 + 80 + 0.5, stored as 131.
      for (int k = 0; k < 3; ++k) pixel[k] = static_cast<uint8_t>(static_cast<int>(mColor[k] * a + pixel[k] * (1.0 - a) + 0.5));
      // Makes text visible where the colour key had left the picture transparent.
      pixel[3] = 255;
    }
  }
  const int ax = static_cast<int>(glyph->advance.x / 64);
  const int ay = static_cast<int>(glyph->advance.y / 64);
  // The pen moves by the same turns as the pixels, with the advance in place of h and v: an
  // advance of 10 in orientation 1 moves it 10 down. Glyphs that were clipped away advance it too.
  switch (mOrientation) {
    case 0: mPenX += ax, mPenY += ay; break;
    case 1: mPenX -= ay, mPenY += ax; break;
    case 2: mPenX -= ax, mPenY -= ay; break;
    case 3: mPenX += ay, mPenY -= ax; break;
    case 4: mPenX -= ax, mPenY += ay; break;
    case 5: mPenX -= ay, mPenY -= ax; break;
    case 6: mPenX += ax, mPenY -= ay; break;
    case 7: mPenX += ay, mPenY += ax; break;
    default: break;
  }
}

// --- Pictures -------------------------------------------------------------------------------

bool UserVehicleTextures::LoadBitmap(const BLWString& fileName) {
  // The old picture is dropped before anything can fail, so after a failed load WriteDDS finds
  // nothing to write.
  mImage.clear();
  mWidth = mHeight = 0;
  BLFile* file = BLFileSystem::Open(fileName.GetText(), BLFM_READ, true, 0);
  if (file == nullptr) return false;
  const int length = file->GetSize();
  // The file header takes 14 bytes and the info header 40. Past this test the fixed offsets read
  // below lie inside the data.
  if (length <= 54) {
    BLFileSystem::Close(file);
    return false;
  }
  std::vector<uint8_t> data(static_cast<size_t>(length));
  const int read = file->Read(data.data(), length);
  BLFileSystem::Close(file);
  if (read < length || data[0] != 'B' || data[1] != 'M') return false;

  const int64_t width = ReadS32(&data[18]);
  const int64_t height = ReadS32(&data[22]);
  const int bits = static_cast<int>(ReadU16(&data[28]));
  const uint32_t compression = static_cast<uint32_t>(ReadS32(&data[30]));
  const int64_t paletteEntries = bits == 8 ? 256 : bits == 4 ? 16 : bits == 1 ? 2 : 0;
  // Rows hold whole 32-bit words of pixels; sizes are checked in 64 bits so that no product
  // wraps around and defeats the length check.
  const int64_t rowSize = (width * bits + 31) / 32 * 4;
  const bool depthKnown = bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32;
  // The side limits are tested before the product of height and row size is formed. A 24-bit row
  // of 5 pixels takes (120 + 31) / 32 * 4 = 16 bytes. Requiring a positive height also refuses
  // bitmaps stored from the top down, which carry a negative one.
  if (width <= 0 || height <= 0 || width > kMaxBitmapSide || height > kMaxBitmapSide || !depthKnown ||
      compression != 0 || static_cast<int64_t>(length) < 54 + paletteEntries * 4 + height * rowSize)
    return false;

  uint8_t palette[256][4] = {};
  for (int64_t e = 0; e < paletteEntries; ++e) {
    const uint8_t* entry = &data[static_cast<size_t>(54 + e * 4)];
    // Palette entries are stored blue, green, red; the fourth byte is ignored and the colour is
    // made opaque.
    palette[e][0] = entry[2];
    palette[e][1] = entry[1];
    palette[e][2] = entry[0];
    palette[e][3] = 255;
  }
  // The start is computed rather than read from the header, on the premise of a 40-byte info
  // header and a full palette: for 8 bits it is 54 + 1024 = 1078.
  const size_t pixelsStart = static_cast<size_t>(54 + paletteEntries * 4);
  const int w = static_cast<int>(width);
  const int h = static_cast<int>(height);
  std::vector<uint8_t> image(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
  for (int r = 0; r < h; ++r) {
    const uint8_t* row = &data[pixelsStart + static_cast<size_t>(r) * static_cast<size_t>(rowSize)];
    // BMP rows run from the bottom up, so file row 0 lands in the last row of the picture.
    uint8_t* out = &image[static_cast<size_t>(h - 1 - r) * static_cast<size_t>(w) * 4];
    for (int j = 0; j < w; ++j, out += 4) {
      const uint8_t* colour = nullptr;
      switch (bits) {
        // The leftmost pixel is the highest bit: pixel 10 is found in byte 1, shifted right by 5.
        case 1: colour = palette[(row[j / 8] >> (7 - j % 8)) & 1]; break;
        case 4: colour = palette[j % 2 == 0 ? row[j / 2] >> 4 : row[j / 2] & 0x0F]; break;
        case 8: colour = palette[row[j]]; break;
        case 24: {
          const uint8_t* p = &row[j * 3];
          out[0] = p[2], out[1] = p[1], out[2] = p[0], out[3] = 255;
          break;
        }
        default: {
          const uint8_t* p = &row[j * 4];
          out[0] = p[2], out[1] = p[1], out[2] = p[0], out[3] = p[3];
          break;
        }
      }
      // Set for the palette depths alone; the 24 and 32 bit cases have already written their
      // pixel.
      if (colour != nullptr) std::memcpy(out, colour, 4);
    }
  }
  // The fourth byte of 32-bit bitmaps is often left at zero. If no pixel has any alpha, the
  // picture is taken as opaque. This has to come before the colour key, whose cleared alpha would
  // otherwise be filled again.
  if (bits == 32) {
    bool anyAlpha = false;
    for (size_t i = 3; i < image.size() && !anyAlpha; i += 4) anyAlpha = image[i] != 0;
    if (!anyAlpha)
      for (size_t i = 3; i < image.size(); i += 4) image[i] = 255;
  }
  // Pure blue is the colour key: those pixels become transparent black.
  for (size_t i = 0; i < image.size(); i += 4) {
    // The match is exact, so a blue of 254 stays. The colour is cleared along with the alpha,
    // which means that text edges blend with black there and not with blue.
    if (image[i] == 0 && image[i + 1] == 0 && image[i + 2] == 255) image[i + 2] = image[i + 3] = 0;
  }
  mImage = std::move(image);
  mWidth = w;
  mHeight = h;
  return true;
}

bool UserVehicleTextures::WriteDDS(const BLWString& path) {
  if (mImage.empty()) return false;
  // DXT1 packs each block of 4 by 4 pixels into 8 bytes, with sides rounded up to whole blocks:
  // 256 by 128 takes 64 * 32 * 8 = 16384 bytes.
  const int blockBytes = squish::GetStorageRequirements(mWidth, mHeight, squish::kDxt1);
  std::vector<uint8_t> out(128 + static_cast<size_t>(blockBytes), 0);
  std::memcpy(out.data(), "DDS ", 4);
  // The offsets below count from behind the four-byte magic, and the pixel data starts at 4 + 124
  // = 128. Fields not set here stay zero from the vector's fill.
  uint8_t* header = out.data() + 4;
  PutU32(header + 0, 124);      // size
  PutU32(header + 4, 0x1007);   // caps, height, width, pixel format
  PutU32(header + 8, static_cast<uint32_t>(mHeight));
  PutU32(header + 12, static_cast<uint32_t>(mWidth));
  PutU32(header + 72, 32);      // pixel format: size
  PutU32(header + 76, 5);       // alpha pixels, four-character code
  std::memcpy(header + 80, "DXT1", 4);
  PutU32(header + 88, 0x00FF0000);
  PutU32(header + 92, 0x0000FF00);
  PutU32(header + 96, 0x000000FF);
  PutU32(header + 100, 0xFF000000);
  PutU32(header + 104, 0x1000);  // texture
  eng::CompressDxtImage(mImage.data(), mWidth, mHeight, out.data() + 128, squish::kDxt1);

  BLFile* file = BLFileSystem::OpenForReplace(path.GetText(), false, 0);
  if (file == nullptr) return false;
  // Commit is reached only after a complete write, and both must succeed for the file to count as
  // written.
  const bool written = file->Write(out.data(), static_cast<int>(out.size())) == static_cast<int>(out.size()) &&
                       file->Commit();
  BLFileSystem::Close(file);
  return written;
}

// --- The texture list -----------------------------------------------------------------------

bool UserVehicleTextures::ReadTextBox(const BLXmlElement& element, TextBox& box, const char*& error) {
  static constexpr const char* kRequired[5][2] = {{"x", "?Text without x"},
                                                   {"y", "?Text without y"},
                                                   {"width", "?Text without width"},
                                                   {"height", "?Text without height"},
                                                   {"size", "?Text without size"}};
  int values[5] = {};
  // The box is filled only after all five numbers are present. The error points to a string
  // literal, so the caller has nothing to release.
  for (int i = 0; i < 5; ++i) {
    const char16_t* text = element.Attribute(kRequired[i][0]);
    if (text == nullptr) {
      error = kRequired[i][1];
      return false;
    }
    values[i] = BLXmlTextToInt(text);
  }
  box.x = values[0], box.y = values[1], box.width = values[2], box.height = values[3], box.size = values[4];
  // Puts both attributes into the one number that DrawGlyph and StartPen switch on: dir 5 with a
  // mirror gives 1 + 4 = 5. The remainder keeps its sign, so dir -1 without a mirror gives -1,
  // which StartPen refuses.
  box.orientation = ReadInt(element, "dir", 0) % 4 + (ReadInt(element, "mirror", 0) != 0 ? 4 : 0);
  box.red = ColourComponent(element, "red");
  box.green = ColourComponent(element, "green");
  box.blue = ColourComponent(element, "blue");
  error = nullptr;
  return true;
}

bool UserVehicleTextures::StartPen(int orientation, int cx, int cy, int halfWidth, int halfLine, int& x, int& y) {
  const int j = halfWidth;
  const int l = halfLine;
  switch (orientation) {
    case 0: x = cx - j, y = cy + l; return true;
    case 1: x = cx - l, y = cy - j; return true;
    case 2: x = cx + j, y = cy - l; return true;
    case 3: x = cx + l, y = cy + j; return true;
    case 4: x = cx + j, y = cy + l; return true;
    case 5: x = cx - l, y = cy + j; return true;
    case 6: x = cx - j, y = cy - l; return true;
    case 7: x = cx + l, y = cy - j; return true;
    default: return false;
  }
}

bool UserVehicleTextures::OutputNames(const BLWString& bmp, BLWString& relativeDds, BLWString& engineName) {
  // The text comes from a data file that a modification may replace: it must stay below the
  // folder it is joined to, so that no file outside the save folder is written or deleted.
  const int length = bmp.GetLength();
  if (!BLPathStaysInDevice(bmp.GetText()) || length < 5 || bmp.GetText()[length - 4] != u'.') return false;
  // Any extension of three characters is replaced: "cars/a.bmp" gives "cars/a.dds" for the save
  // folder and "mod:cars\a.dds" for the engine.
  relativeDds = bmp.Left(length - 4) + u".dds";
  engineName = BLWString(u"mod:") + relativeDds;
  engineName.Replace(u'/', u'\\');
  return true;
}

BLWString UserVehicleTextures::SaveFolder() {
  BLWString folder = fs_savepath.GetWString();
  const int length = folder.GetLength();
  // An empty path stays empty, because callers take that as having no save folder; a lone slash
  // would point to the root.
  if (length > 0 && folder.GetText()[length - 1] != u'/' && folder.GetText()[length - 1] != u'\\') folder.Append(u"/");
  return folder;
}

bool UserVehicleTextures::CreateSaveFolders(const BLWString& saveFolder, const BLWString& relative) {
  BLWString path = relative;
  path.Replace(u'\\', u'/');
  const char16_t* text = path.GetText();
  // Creates one level per slash: "a/b/c.dds" makes "a/" and then "a/b/" below the save folder. The
  // part after the last slash is the file, and a name without slashes needs no folder.
  for (int i = 1; i < path.GetLength(); ++i) {
    if (text[i] != u'/') continue;
    const BLWString folder = saveFolder + path.Left(i + 1);
    if (!FSMakeNativeFolders(FSNativeFromWide(folder.GetText()))) return false;
  }
  return true;
}

void UserVehicleTextures::RefreshEngineTexture(const BLWString& engineName) {
  eng::ReloadTexture2D(engineName.ToNarrow().GetText());
}

void UserVehicleTextures::PaintTexts(const BLXmlElement& texture, const BLWString& text) {
  for (const BLXmlElement* element = texture.FirstChildElement("text"); element != nullptr;
       element = element->NextSiblingElement("text")) {
    TextBox box;
    const char* error = nullptr;
    if (!ReadTextBox(*element, box, error)) {
      BLConsolePrintf("%s", error);
      // A faulty text is reported and left out, while the other texts of the picture are still
      // painted.
      continue;
    }
    mOrientation = box.orientation;
    mColor[0] = box.red, mColor[1] = box.green, mColor[2] = box.blue, mColor[3] = 255;
    // Must come before measuring, since both the width and the line metrics below depend on the
    // current size.
    SetFontSize(box.size);
    const int width = MeasureText(text);
    long descender = 0;
    long ascender = 0;
    if (FontReady() && Font().face->size != nullptr) {
      descender = Font().face->size->metrics.descender;
      ascender = Font().face->size->metrics.ascender;
    }
    // FreeType gives the descender as a negative number of 64ths. With -256 the descent is 3, and
    // with an ascender of 960 the ascent is 15, so halfLine is (15 - 3) / 2 = 6: the baseline lies
    // 6 pixels below the centre.
    const long descent = -((descender + 32) / 64);
    const int halfLine = static_cast<int>((((ascender + 32) / 64) - descent) / 2);
    int x = 0;
    int y = 0;
    // The centre in 64 bits, kept far off any picture but within reach of the pen's arithmetic:
    // box numbers near the ends of the int range would otherwise overflow.
    const auto centre = [](int origin, int extent) {
      const int64_t c = static_cast<int64_t>(origin) + extent / 2;
      return static_cast<int>(c < -kPenLimit ? -kPenLimit : c > kPenLimit ? kPenLimit : c);
    };
    if (!StartPen(box.orientation, centre(box.x, box.width), centre(box.y, box.height), width / 2, halfLine, x, y))
      continue;
    DrawText(x, y, text);
  }
}

namespace {

// Loads the texture list file: its root element, or null after printing why there is none.
const BLXmlElement* LoadTextureList(BLXmlDocument& document) {
  if (!document.LoadFile()) {
    BLConsolePrintf("?Could not load userdeftextures.xml");
    return nullptr;
  }
  // The element belongs to the document, so the caller has to keep the document alive while it
  // walks the list.
  const BLXmlElement* root = document.FirstChildElement();
  if (root == nullptr) BLConsolePrintf("?No root element found in userdeftextures.xml");
  return root;
}

// Calls `texture` (element, bmp text) for every texture with a "bmp" of every vehicle group
// with a name that `group` (name) accepts, printing what is missing.
template <class GroupFn, class TextureFn>
void ForEachTexture(const BLXmlElement& root, GroupFn group, TextureFn texture) {
  for (const BLXmlElement* g = root.FirstChildElement("vehiclegroup"); g != nullptr;
       g = g->NextSiblingElement("vehiclegroup")) {
    const char16_t* name = g->Attribute("name");
    if (name == nullptr) {
      BLConsolePrintf("?Vehiclegroup without name");
      continue;
    }
    // Asked once per group, ahead of its textures. Generate depends on this order, as its group
    // function leaves the service index behind for the texture function.
    if (!group(name)) continue;
    for (const BLXmlElement* t = g->FirstChildElement("texture"); t != nullptr; t = t->NextSiblingElement("texture")) {
      const char16_t* bmp = t->Attribute("bmp");
      if (bmp == nullptr) {
        BLConsolePrintf("?Texture without bmp");
        continue;
      }
      texture(*t, bmp);
    }
  }
}

}  // namespace

void UserVehicleTextures::Generate() {
  if (!Font().ready) return;
  BLXmlDocument document(kTextureListFile);
  const BLXmlElement* root = LoadTextureList(document);
  if (root == nullptr) return;
  const char16_t* fontName = root->Attribute("font");
  if (fontName == nullptr) {
    BLConsolePrintf("?No font found in root element of userdeftextures.xml");
    return;
  }
  // The result is not needed: without a font measuring and drawing do nothing, and the skins are
  // still converted and written without text.
  LoadFont(fontName);
  const BLWString saveFolder = SaveFolder();

  int service = 0;
  const auto knownGroup = [&service](const char16_t* name) {
    // The index found here stays in the captured variable and later picks the entry of mNames, so
    // mNames must follow the order of kGroupNames.
    service = 0;
    while (service < kServiceCount && BLWideCompareNoCase(name, kGroupNames[service]) != 0) ++service;
    if (service < kServiceCount) return true;
    BLConsolePrintf("?Unknown vehicle group name");
    return false;
  };
  ForEachTexture(*root, knownGroup, [&](const BLXmlElement& texture, const char16_t* bmpText) {
    const BLWString bmp(bmpText);
    BLWString relativeDds;
    BLWString engineName;
    // Read through the file system, which finds the skins in the folders mounted on "base:".
    if (!OutputNames(bmp, relativeDds, engineName) || !LoadBitmap(BLWString(u"base:") + bmp)) {
      BLConsolePrintf("?Could not load %s", Narrow(bmpText).c_str());
      return;
    }
    PaintTexts(texture, mNames[service]);
    if (saveFolder.IsEmpty() || !CreateSaveFolders(saveFolder, relativeDds)) {
      BLConsolePrintf("?Could not create save directory for %s", Narrow((BLWString(u"base:") + bmp).GetText()).c_str());
      return;
    }
    // The engine reloads only after a successful write; otherwise it keeps the texture it has.
    if (WriteDDS(saveFolder + relativeDds)) RefreshEngineTexture(engineName);
  });
}

void UserVehicleTextures::RemoveGenerated() {
  BLXmlDocument document(kTextureListFile);
  const BLXmlElement* root = LoadTextureList(document);
  if (root == nullptr) return;
  const BLWString saveFolder = SaveFolder();
  // Accepts every group that has a name, known or not, and needs no font, so removal also works
  // when FreeType could not be set up.
  ForEachTexture(*root, [](const char16_t*) { return true; }, [&](const BLXmlElement&, const char16_t* bmpText) {
    BLWString relativeDds;
    BLWString engineName;
    // Uses the same name rule as Generate, so it arrives at the same paths.
    if (!OutputNames(bmpText, relativeDds, engineName)) {
      BLConsolePrintf("?Could not load %s", Narrow(bmpText).c_str());
      return;
    }
    if (saveFolder.IsEmpty()) return;
    // Deleted before the refresh, so that the reload does not pick up the generated file again.
    BLFileSystem::Delete((saveFolder + relativeDds).GetText(), false);
    RefreshEngineTexture(engineName);
  });
}
