// fontgen: writes the game's bitmap fonts.
//
//   fontgen FONT_FOLDER OUTPUT_FOLDER STAMP_FILE MANIFEST
//
// Each manifest line (blank lines and text after '#' are ignored) names one font:
//
//   NAME  TRUETYPE_FILE  PIXELS  [ADVANCES]
//
// and writes OUTPUT_FOLDER/Fonts/NAME.fnt (the XML form of the AngelCode bitmap-font
// description) and OUTPUT_FOLDER/Fonts/NAME.dds (one uncompressed page: white with the glyph
// coverage as alpha). The glyphs are the printable characters of Windows-1252 and, as code 0,
// the font's sign for a missing character. The game adds 6 pixels to every advance it reads
// from a ".fnt" file. ADVANCES "plain" (the default) stores each advance less 6, for text drawn
// without character spacing; "spaced" stores the font's own advances, for text whose negative
// character spacing takes the 6 pixels back (the tooltips draw with -60 % of a space: with a
// space of 4 pixels, 6 pixels less per character). Writes a stamp file when done.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/image_dds.h"
#include "engine/render/image.h"

namespace {

namespace fs = std::filesystem;

constexpr int kAdvanceExtra = 6;  // added by the game's reader
constexpr int kPadding = 1;       // empty texels around every glyph

struct FontSpec {
  std::string name;
  std::string file;
  int pixels = 0;
  int line = 0;
  int advanceLess = kAdvanceExtra;  // taken off each advance in the file
};

struct GlyphBitmap {
  std::uint32_t code = 0;
  int width = 0, height = 0;
  int left = 0, top = 0;  // FreeType's bitmap placement
  int advance = 0;
  std::vector<std::uint8_t> coverage;
  int x = 0, y = 0;  // place in the page
};

// The printable characters of Windows-1252.
std::vector<std::uint32_t> CharacterSet() {
  std::vector<std::uint32_t> codes;
  for (std::uint32_t c = 0x20; c <= 0x7e; ++c) codes.push_back(c);
  static const std::uint32_t kUpper[] = {0x20ac, 0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021, 0x02c6, 0x2030,
                                         0x0160, 0x2039, 0x0152, 0x017d, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022,
                                         0x2013, 0x2014, 0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0x017e, 0x0178};
  codes.insert(codes.end(), std::begin(kUpper), std::end(kUpper));
  for (std::uint32_t c = 0xa0; c <= 0xff; ++c) codes.push_back(c);
  std::sort(codes.begin(), codes.end());
  return codes;
}

bool ReadManifest(const std::string& path, std::vector<FontSpec>& fonts) {
  std::ifstream in(path);
  if (!in) {
    std::cerr << "fontgen: cannot read " << path << "\n";
    return false;
  }
  std::string text;
  int line = 0;
  while (std::getline(in, text)) {
    ++line;
    const std::size_t hash = text.find('#');
    if (hash != std::string::npos) text.erase(hash);
    std::istringstream words(text);
    FontSpec spec;
    if (!(words >> spec.name)) continue;
    std::string advances = "plain";
    if (!(words >> spec.file >> spec.pixels) || spec.pixels < 4 || spec.pixels > 128 ||
        (words >> advances && advances != "plain" && advances != "spaced")) {
      std::cerr << path << ":" << line << ": expected NAME FILE PIXELS [plain|spaced]\n";
      return false;
    }
    if (advances == "spaced") spec.advanceLess = 0;
    spec.line = line;
    fonts.push_back(spec);
  }
  return true;
}

bool Render(FT_Face face, FT_UInt index, std::uint32_t code, GlyphBitmap& glyph) {
  if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) return false;
  const FT_GlyphSlot slot = face->glyph;
  const FT_Bitmap& bitmap = slot->bitmap;
  if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.rows > 0) return false;
  glyph.code = code;
  glyph.width = static_cast<int>(bitmap.width);
  glyph.height = static_cast<int>(bitmap.rows);
  glyph.left = slot->bitmap_left;
  glyph.top = slot->bitmap_top;
  glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
  glyph.coverage.resize(static_cast<std::size_t>(glyph.width) * static_cast<std::size_t>(glyph.height));
  for (int row = 0; row < glyph.height; ++row) {
    const std::uint8_t* src = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
    std::copy(src, src + glyph.width, glyph.coverage.begin() + static_cast<std::ptrdiff_t>(row) * glyph.width);
  }
  return true;
}

// Places the glyphs in rows on a page of the size; false when they do not fit.
bool Pack(std::vector<GlyphBitmap*>& order, int pageWidth, int pageHeight) {
  int x = kPadding, y = kPadding, rowHeight = 0;
  for (GlyphBitmap* glyph : order) {
    if (glyph->width == 0 || glyph->height == 0) {
      glyph->x = glyph->y = 0;
      continue;
    }
    if (x + glyph->width + kPadding > pageWidth) {
      x = kPadding;
      y += rowHeight + kPadding;
      rowHeight = 0;
    }
    if (glyph->width + 2 * kPadding > pageWidth || y + glyph->height + kPadding > pageHeight) return false;
    glyph->x = x;
    glyph->y = y;
    x += glyph->width + kPadding;
    rowHeight = std::max(rowHeight, glyph->height);
  }
  return true;
}

bool WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

bool MakeFont(FT_Library library, const fs::path& fontFolder, const fs::path& outFolder, const FontSpec& spec) {
  FT_Face face = nullptr;
  const fs::path fontPath = fontFolder / spec.file;
  if (FT_New_Face(library, fontPath.c_str(), 0, &face) != 0) {
    std::cerr << "fontgen: cannot open " << fontPath << "\n";
    return false;
  }
  bool ok = FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(spec.pixels)) == 0;
  const int ascender = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
  const int lineHeight = static_cast<int>((face->size->metrics.height + 32) >> 6);

  std::vector<GlyphBitmap> glyphs;
  GlyphBitmap missing;
  if (ok && Render(face, 0, 0, missing)) glyphs.push_back(std::move(missing));
  for (std::uint32_t code : CharacterSet()) {
    const FT_UInt index = FT_Get_Char_Index(face, code);
    if (index == 0) continue;
    GlyphBitmap glyph;
    if (ok && Render(face, index, code, glyph)) glyphs.push_back(std::move(glyph));
  }
  std::string faceName = face->family_name != nullptr ? face->family_name : spec.file;
  const bool bold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
  FT_Done_Face(face);
  if (!ok || glyphs.empty()) {
    std::cerr << "fontgen: no glyphs in " << fontPath << "\n";
    return false;
  }

  // Tallest glyphs first; equal heights in code order, so the layout never depends on more
  // than the glyphs themselves.
  std::vector<GlyphBitmap*> order;
  for (GlyphBitmap& glyph : glyphs) order.push_back(&glyph);
  std::stable_sort(order.begin(), order.end(),
                   [](const GlyphBitmap* a, const GlyphBitmap* b) { return a->height > b->height; });
  int pageWidth = 64, pageHeight = 64;
  while (!Pack(order, pageWidth, pageHeight)) {
    if (pageWidth == pageHeight) pageWidth *= 2;
    else pageHeight *= 2;
    if (pageHeight > 4096) {
      std::cerr << "fontgen: " << spec.name << " does not fit on a page\n";
      return false;
    }
  }

  eng::Image page(pageWidth, pageHeight, eng::Color{255, 255, 255, 0});
  for (const GlyphBitmap& glyph : glyphs) {
    for (int row = 0; row < glyph.height; ++row)
      for (int col = 0; col < glyph.width; ++col) {
        const std::uint8_t alpha = glyph.coverage[static_cast<std::size_t>(row * glyph.width + col)];
        page.SetPixel(glyph.x + col, glyph.y + row, eng::Color{255, 255, 255, alpha});
      }
  }

  std::ostringstream xml;
  xml << "<?xml version=\"1.0\"?>\n<font>\n";
  xml << "  <info face=\"" << faceName << "\" size=\"" << spec.pixels << "\" bold=\"" << (bold ? 1 : 0)
      << "\" italic=\"0\" charset=\"\" unicode=\"1\" stretchH=\"100\" smooth=\"1\" aa=\"1\" padding=\"0,0,0,0\""
      << " spacing=\"" << kPadding << "," << kPadding << "\"/>\n";
  xml << "  <common lineHeight=\"" << lineHeight << "\" base=\"" << ascender << "\" scaleW=\"" << pageWidth
      << "\" scaleH=\"" << pageHeight << "\" pages=\"1\" packed=\"0\"/>\n";
  xml << "  <pages>\n    <page id=\"0\" file=\"" << spec.name << ".dds\"/>\n  </pages>\n";
  xml << "  <chars count=\"" << glyphs.size() << "\">\n";
  for (const GlyphBitmap& glyph : glyphs) {
    xml << "    <char id=\"" << glyph.code << "\" x=\"" << glyph.x << "\" y=\"" << glyph.y << "\" width=\""
        << glyph.width << "\" height=\"" << glyph.height << "\" xoffset=\"" << glyph.left << "\" yoffset=\""
        << (ascender - glyph.top) << "\" xadvance=\"" << (glyph.advance - spec.advanceLess)
        << "\" page=\"0\" chnl=\"15\"/>\n";
  }
  xml << "  </chars>\n</font>\n";

  const fs::path folder = outFolder / "Fonts";
  std::error_code error;
  fs::create_directories(folder, error);
  const std::vector<std::uint8_t> dds = eng::EncodeDds(page);
  if (!WriteFile(folder / (spec.name + ".fnt"), xml.str()) ||
      !WriteFile(folder / (spec.name + ".dds"), std::string(dds.begin(), dds.end()))) {
    std::cerr << "fontgen: cannot write " << spec.name << " into " << folder << "\n";
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: fontgen FONT_FOLDER OUTPUT_FOLDER STAMP_FILE MANIFEST\n";
    return 2;
  }
  std::vector<FontSpec> fonts;
  if (!ReadManifest(argv[4], fonts)) return 1;
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) {
    std::cerr << "fontgen: FreeType does not start\n";
    return 1;
  }
  bool ok = true;
  for (const FontSpec& spec : fonts) ok = MakeFont(library, argv[1], argv[2], spec) && ok;
  FT_Done_FreeType(library);
  if (!ok) return 1;
  std::ofstream stamp(argv[3], std::ios::trunc);
  stamp << "fonts\n";
  return stamp ? 0 : 1;
}
