// commandicongen: paints the command panel's button pictures and the commands' cursors into the
// build tree's media, deterministically:
//   gui/Icons/Commands/btn_action-TOKEN{_disabled,,_over,_down}.dds   64 x 64, DXT1
//   gui/Icons/Cursor/cur_TOKEN.dds                                    64 x 64, DXT5
// for every command name of the game's table and every further token the commands load, plus
// "missing.dds" in both folders. Each picture shows its token in capitals on a plate of its
// state's colour (the cursor: an arrow over a small plate). Each file is named by the token as the
// commands spell it, so that the game's lookup finds it as written instead of searching the
// folder without regard to case; a token the commands spell in two ways (a command's name and the
// token it loads after) gets a file of each spelling, both showing the first spelling met.
//
// With "--units" it paints the pictures of the unit catalogue instead: for every "unit.xml"
// below UNITS_DIR, "icon.dds" and "unit.dds" in the same folder below MEDIA_DIR/Units, and
// "icon_TAG.dds" and "unit_TAG.dds" for every tag name a variant of the file gives (an empty
// name gives "icon_.dds"). Each shows the unit's id on a plate of its department's colour.
// Beside them the unit info bar's pictures: "big.dds", the unit's portrait (96 x 96, the size the
// info bar shows it: a person of the unit's trade or a vehicle of its kind, portrait_art.cpp,
// without text; equipment's shows a figure with its id), and for personnel "icon_infobar_on.dds",
// "icon_infobar_ov.dds" and "icon_infobar_cl.dds", its seat icons; for a vehicle "info.dds"
// (128 x 160), its picture in the unit help window. The browsers' button pictures of a person or
// a vehicle ("browser_*", and a vehicle's transport slot pictures "icon_on" and the like) show
// the same art (a vehicle's below its id on the department's plate).
//
//   commandicongen MEDIA_DIR
//   commandicongen --units UNITS_DIR MEDIA_DIR
#include <squish.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/commands/command_names.h"
#include "portrait_art.h"
#include "tools/pixel_font.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSize = 64;

// Tokens the commands load besides their own names (icons and cursors share the folders' rules).
constexpr const char* kIconTokens[] = {"moveto",       "HQ",          "liftperson",    "shoot",       "arrest",
                                       "redirect",     "throw",       "chainsaw",      "extinguisher", "firehose",
                                       "grenade",      "jumppad",     "roadblock",     "cutter",      "drop",
                                       "liftwithcrane", "lighton",    "lightoff",      "evacuatebuilding", "putintocar",
                                       "evacuate",     "liftpersonrope", "gloves",     "Handcuffs",   "barrier",
                                       "megaphone",    "handheldsignal"};
constexpr const char* kCursorTokens[] = {"moveto",     "flytolanding", "calldog",      "liftperson",  "senddog",
                                         "shoot",      "aimed",        "askperson",    "leadaway",    "grenade",
                                         "throw",      "chainsaw",     "cutter",       "jumppad",     "placeroadblock",
                                         "drop",       "liftwithcrane", "planate",     "lighton",     "lightoff",
                                         "shipancor",  "aim",          "letdown",      "wateron",     "phc_evacuate",
                                         "entercar",   "basketdown",   "basketup",     "enterbasket", "evacuate",
                                         "liftpersonrope", "use_basket", "sendpeople", "releasearrested", "senddrone",
                                         "senddronefw", "calldrone",   "calldronefw",  "EnterHouse"};

using pixelfont::FindGlyph;
using pixelfont::Glyph;

struct Rgba {
  uint8_t r, g, b, a;
};

struct Picture {
  int width = kSize, height = kSize;
  std::vector<uint8_t> rgba;
  Picture() : Picture(kSize, kSize) {}
  Picture(int w, int h) : width(w), height(h), rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0) {}
  void Set(int x, int y, Rgba c) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    uint8_t* p = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
  }
  void Fill(int x0, int y0, int x1, int y1, Rgba c) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) Set(x, y, c);
  }
  Rgba Get(int x, int y) const {
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
    return Rgba{p[0], p[1], p[2], p[3]};
  }
};

// The token in lines of at most `perLine` characters, broken before capitals where a word ends,
// else where the line is full.
std::vector<std::string> Lines(const std::string& token, size_t perLine) {
  std::vector<std::string> words;
  for (size_t i = 0; i < token.size(); ++i) {
    const bool startsWord = i == 0 || (std::isupper(static_cast<unsigned char>(token[i])) &&
                                       !std::isupper(static_cast<unsigned char>(token[i - 1])));
    if (startsWord || words.empty()) words.emplace_back();
    words.back() += token[i];
  }
  std::vector<std::string> lines;
  for (std::string word : words) {
    while (!word.empty()) {
      if (!lines.empty() && lines.back().size() + word.size() <= perLine) {
        lines.back() += word;
        word.clear();
      } else if (word.size() <= perLine) {
        lines.push_back(word);
        word.clear();
      } else {
        lines.push_back(word.substr(0, perLine));
        word = word.substr(perLine);
      }
    }
  }
  return lines;
}

// Draws the text centred in the box (x0, y0)-(x1, y1), one pixel per font dot.
void DrawText(Picture& picture, const std::string& token, int x0, int y0, int x1, int y1, Rgba ink, Rgba shadow) {
  const size_t perLine = static_cast<size_t>((x1 - x0 + 1) / 6);
  const std::vector<std::string> lines = Lines(token, std::max<size_t>(perLine, 1));
  const int lineHeight = 9;
  const int height = static_cast<int>(lines.size()) * lineHeight - 2;
  int y = y0 + std::max(0, (y1 - y0 - height) / 2);
  for (const std::string& line : lines) {
    const int width = static_cast<int>(line.size()) * 6 - 1;
    int x = x0 + std::max(0, (x1 - x0 - width) / 2);
    for (char c : line) {
      if (const Glyph* glyph = FindGlyph(c)) {
        for (int row = 0; row < 7; ++row)
          for (int column = 0; column < 5; ++column)
            if ((glyph->rows[row] & (0x10 >> column)) != 0) {
              picture.Set(x + column + 1, y + row + 1, shadow);
              picture.Set(x + column, y + row, ink);
            }
      }
      x += 6;
    }
    y += lineHeight;
  }
}

// The button of a state: 0 disabled, 1 normal, 2 mouse over, 3 pressed.
Picture Button(const std::string& token, int state) {
  static constexpr Rgba kPlates[4] = {{96, 96, 96, 255}, {32, 72, 150, 255}, {56, 110, 200, 255}, {20, 44, 96, 255}};
  static constexpr Rgba kRims[4] = {{150, 150, 150, 255}, {200, 210, 230, 255}, {255, 230, 120, 255}, {120, 140, 180, 255}};
  Picture picture;
  picture.Fill(0, 0, kSize, kSize, kRims[state]);
  picture.Fill(2, 2, kSize - 2, kSize - 2, kPlates[state]);
  const int offset = state == 3 ? 1 : 0;
  const Rgba ink = state == 0 ? Rgba{190, 190, 190, 255} : Rgba{255, 255, 255, 255};
  DrawText(picture, token, 2 + offset, 3 + offset, kSize - 2, kSize - 3, ink, Rgba{0, 0, 0, 255});
  return picture;
}

// The cursor: a white arrow with a dark rim at the top-left, the token on a plate below it.
Picture Cursor(const std::string& token) {
  Picture picture;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x <= y / 2 + y / 4 && x < 16; ++x) {
      const bool rim = x == 0 || x == y / 2 + y / 4 || y == 19;
      picture.Set(x, y, rim ? Rgba{0, 0, 0, 255} : Rgba{255, 255, 255, 255});
    }
  picture.Fill(4, 22, kSize, kSize, Rgba{0, 0, 0, 160});
  DrawText(picture, token, 5, 23, kSize - 1, kSize - 1, Rgba{255, 220, 90, 255}, Rgba{0, 0, 0, 255});
  return picture;
}

// Compresses the picture block by block, rows of blocks from the top, as squish::CompressImage
// lays them out. CompressImage itself spreads a picture's sixteen-odd rows of blocks over an
// OpenMP team, whose threads then spin between the few hundred small pictures: most of this
// program's processor time went there.
void CompressBlocks(const Picture& picture, int flags, std::vector<uint8_t>& blocks) {
  const size_t blockBytes = (flags & squish::kDxt1) != 0 ? 8 : 16;
  uint8_t* target = blocks.data();
  for (int y = 0; y < picture.height; y += 4) {
    for (int x = 0; x < picture.width; x += 4) {
      uint8_t source[16 * 4] = {};
      int mask = 0;
      for (int py = 0; py < 4; ++py) {
        for (int px = 0; px < 4; ++px) {
          if (x + px >= picture.width || y + py >= picture.height) continue;
          const Rgba c = picture.Get(x + px, y + py);
          uint8_t* pixel = source + 4 * (4 * py + px);
          pixel[0] = c.r;
          pixel[1] = c.g;
          pixel[2] = c.b;
          pixel[3] = c.a;
          mask |= 1 << (4 * py + px);
        }
      }
      squish::CompressMasked(source, mask, target, flags);
      target += blockBytes;
    }
  }
}

bool WriteDxt(const fs::path& path, const Picture& picture, bool alpha) {
  const int flags = (alpha ? squish::kDxt5 : squish::kDxt1) | squish::kColourIterativeClusterFit;
  const int bytes = squish::GetStorageRequirements(picture.width, picture.height, flags);
  std::vector<uint8_t> blocks(static_cast<size_t>(bytes));
  CompressBlocks(picture, flags, blocks);
  uint32_t header[32] = {};
  std::memcpy(&header[0], "DDS ", 4);
  header[1] = 124;                                  // header size
  header[2] = 0x1 | 0x2 | 0x4 | 0x1000 | 0x80000;  // caps, height, width, pixel format, linear size
  header[3] = static_cast<uint32_t>(picture.height);
  header[4] = static_cast<uint32_t>(picture.width);
  header[5] = static_cast<uint32_t>(bytes);
  header[19] = 32;   // pixel format size
  header[20] = 0x4;  // four-cc
  std::memcpy(&header[21], alpha ? "DXT5" : "DXT1", 4);
  header[27] = 0x1000;  // texture
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(header), sizeof(header));
  out.write(reinterpret_cast<const char*>(blocks.data()), bytes);
  return static_cast<bool>(out);
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The values of every `attribute="..."` of the elements named `element` in the text, in order.
std::vector<std::string> UnitFileAttributes(const std::string& text, const std::string& element,
                                            const std::string& attribute) {
  std::vector<std::string> values;
  const std::string open = "<" + element;
  for (size_t at = text.find(open); at != std::string::npos; at = text.find(open, at + 1)) {
    const char after = at + open.size() < text.size() ? text[at + open.size()] : '>';
    if (after != ' ' && after != '/' && after != '>' && after != '\t' && after != '\n' && after != '\r') continue;
    const size_t end = text.find('>', at);
    const std::string tag = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    const std::string key = " " + attribute + "=\"";
    const size_t value = tag.find(key);
    if (value == std::string::npos) {
      values.emplace_back();
      continue;
    }
    const size_t start = value + key.size();
    values.push_back(tag.substr(start, tag.find('"', start) - start));
  }
  return values;
}

// The department's colour of a unit folder.
Rgba DepartmentPlate(const std::string& folder) {
  Rgba plate{90, 90, 90, 255};
  if (folder.find("Fire Department") != std::string::npos) plate = Rgba{170, 30, 24, 255};
  if (folder.find("Police") != std::string::npos) plate = Rgba{24, 110, 60, 255};
  if (folder.find("Ambulance") != std::string::npos) plate = Rgba{200, 200, 196, 255};
  if (folder.find("TEC") != std::string::npos) plate = Rgba{24, 60, 150, 255};
  return plate;
}

bool IsPersonnelFolder(const std::string& folder) { return Lower(folder).rfind("personnel", 0) == 0; }

// A person's head and shoulders, or a vehicle seen from the side, in the figure colour.
void DrawUnitFigure(Picture& picture, bool person, Rgba figure) {
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
      bool inside = false;
      if (person) {
        const float hx = fx - 32.0f, hy = fy - 22.0f;
        const float sx = (fx - 32.0f) / 22.0f, sy = (fy - 58.0f) / 20.0f;
        inside = hx * hx + hy * hy < 100.0f || (sx * sx + sy * sy < 1.0f && fy < 62.0f);
      } else {
        const bool body = fx > 7.0f && fx < 57.0f && fy > 28.0f && fy < 44.0f;
        const bool cabin = fx > 18.0f && fx < 44.0f && fy > 17.0f && fy < 30.0f;
        inside = body || cabin;
        for (const float cx : {18.0f, 46.0f}) {
          const float wx = fx - cx, wy = fy - 45.0f;
          if (wx * wx + wy * wy < 36.0f) {
            picture.Set(x, y, Rgba{16, 16, 20, 255});
            inside = false;
          }
        }
      }
      if (inside) picture.Set(x, y, figure);
    }
}

// The id in capitals on a dark band along the bottom of a 64 x 64 picture.
void IdBand(Picture& picture, const std::string& id) {
  picture.Fill(2, 50, kSize - 2, kSize - 2, Rgba{20, 20, 24, 255});
  std::string upper = id;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  DrawText(picture, upper, 3, 51, kSize - 3, kSize - 3, Rgba{255, 255, 255, 255}, Rgba{0, 0, 0, 255});
}

bool IsVehicleFolder(const std::string& folder) { return Lower(folder).rfind("vehicles", 0) == 0; }

// The size of the unit info bar's portrait slot: "big.dds" is painted at it.
constexpr int kPortraitSize = 96;

// The unit's figure (a person's head and shoulders or a vehicle) on the department's plate, the id
// on a dark band along the bottom, 64 x 64: the browsers' pictures and equipment's portrait.
Picture UnitPlatePortrait(const std::string& id, const std::string& folder) {
  const Rgba plate = DepartmentPlate(folder);
  Picture picture;
  picture.Fill(0, 0, kSize, kSize, Rgba{20, 20, 20, 255});
  picture.Fill(2, 2, kSize - 2, kSize - 2, plate);
  const bool light = plate.r > 180;
  DrawUnitFigure(picture, IsPersonnelFolder(folder), light ? Rgba{40, 60, 90, 255} : Rgba{236, 232, 220, 255});
  IdBand(picture, id);
  return picture;
}

// The unit info bar's portrait: a person's or a vehicle's art at the bar's size, equipment's
// plate picture.
Picture UnitPortrait(const std::string& id, const std::string& folder) {
  if (!IsPersonnelFolder(folder) && !IsVehicleFolder(folder)) return UnitPlatePortrait(id, folder);
  Picture picture(kPortraitSize, kPortraitSize);
  picture.rgba = portrait::PortraitArt(id, folder, kPortraitSize);
  return picture;
}

// A vehicle's picture in the unit help window ("info.dds", 128 x 160): the vehicle from the side
// in its department's colour, with a white stripe, windows, a blue light bar and two wheels,
// standing on the road under a pale sky; its id on a dark band below.
Picture UnitInfoPicture(const std::string& id, const std::string& folder) {
  constexpr int kWidth = 128, kHeight = 160;
  Picture picture(kWidth, kHeight);
  const Rgba body = DepartmentPlate(folder);
  const bool light = body.r > 180;
  const Rgba stripe = light ? Rgba{200, 40, 30, 255} : Rgba{235, 235, 230, 255};
  for (int y = 0; y < kHeight; ++y) {
    const int shade = 40 + y * 50 / 112;
    const Rgba sky{static_cast<uint8_t>(150 + shade / 2), static_cast<uint8_t>(170 + shade / 3), 205, 255};
    picture.Fill(0, y, kWidth, y + 1, y < 104 ? sky : Rgba{84, 86, 90, 255});
  }
  picture.Fill(0, 118, kWidth, 120, Rgba{200, 200, 190, 255});
  // The body, the cabin in front (right), their stripe and windows, the light bar.
  picture.Fill(8, 60, 120, 100, Rgba{30, 30, 34, 255});
  picture.Fill(10, 62, 118, 98, body);
  picture.Fill(78, 40, 118, 62, Rgba{30, 30, 34, 255});
  picture.Fill(80, 42, 116, 62, body);
  picture.Fill(86, 46, 112, 60, Rgba{120, 170, 210, 255});
  picture.Fill(10, 80, 118, 86, stripe);
  for (int x = 16; x + 14 < 76; x += 20) picture.Fill(x, 66, x + 14, 76, Rgba{120, 170, 210, 255});
  picture.Fill(90, 35, 106, 40, Rgba{40, 90, 230, 255});
  picture.Fill(92, 36, 96, 39, Rgba{150, 190, 255, 255});
  picture.Fill(113, 88, 118, 94, Rgba{250, 220, 120, 255});
  // The wheels: a dark tyre round a grey hub.
  for (const int cx : {32, 96})
    for (int y = 86; y < 120; ++y)
      for (int x = cx - 16; x < cx + 16; ++x) {
        const float dx = static_cast<float>(x) + 0.5f - static_cast<float>(cx), dy = static_cast<float>(y) + 0.5f - 104.0f;
        const float r = dx * dx + dy * dy;
        if (r < 13.0f * 13.0f) picture.Set(x, y, r < 6.0f * 6.0f ? Rgba{170, 170, 176, 255} : Rgba{22, 22, 24, 255});
      }
  picture.Fill(0, 130, kWidth, kHeight, Rgba{20, 20, 24, 255});
  std::string upper = id;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  DrawText(picture, upper, 4, 132, kWidth - 4, kHeight - 2, Rgba{255, 255, 255, 255}, Rgba{0, 0, 0, 255});
  return picture;
}

// A personnel unit's seat icon in the unit info bar ("icon_infobar_on", "_ov", "_cl": normal,
// mouse over, pressed): the figure on the seats' blue plate with a stripe of the department's
// colour at its foot.
Picture UnitSeat(const std::string& folder, int state) {
  static constexpr Rgba kPlates[3] = {{56, 86, 128, 255}, {82, 122, 174, 255}, {36, 56, 88, 255}};
  Picture picture;
  picture.Fill(0, 0, kSize, kSize, Rgba{150, 170, 200, 255});
  picture.Fill(2, 2, kSize - 2, kSize - 2, kPlates[state]);
  DrawUnitFigure(picture, true, Rgba{236, 232, 220, 255});
  picture.Fill(2, kSize - 10, kSize - 2, kSize - 2, DepartmentPlate(folder));
  return picture;
}

// The unit pictures: the id in capitals on the department's plate; the unit picture carries the
// tag below a rule.
Picture UnitPicture(const std::string& id, const std::string& tag, const std::string& folder, bool large) {
  const Rgba plate = DepartmentPlate(folder);
  const bool light = plate.r > 180;
  Picture picture;
  picture.Fill(0, 0, kSize, kSize, large ? Rgba{230, 200, 90, 255} : Rgba{20, 20, 20, 255});
  picture.Fill(2, 2, kSize - 2, kSize - 2, plate);
  std::string upper = id;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const Rgba ink = light ? Rgba{20, 20, 20, 255} : Rgba{255, 255, 255, 255};
  const Rgba shadow = light ? Rgba{255, 255, 255, 255} : Rgba{0, 0, 0, 255};
  DrawText(picture, upper, 3, 4, kSize - 3, large ? 40 : kSize - 4, ink, shadow);
  if (large) {
    picture.Fill(6, 44, kSize - 6, 45, ink);
    std::string tagText = tag;
    for (char& c : tagText) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    DrawText(picture, tagText, 3, 47, kSize - 3, kSize - 3, ink, shadow);
  }
  return picture;
}

// The browsers' and the transport menu's picture of a person or a vehicle, 64 x 64: a vehicle's
// id in capitals on a band of the department's plate along the top and below it the vehicle's
// art from the side, the plate showing beside it; a person's art (the person in the gear of the
// trade on the department's tint) filling the picture. Equipment keeps its plate picture.
Picture UnitBrowserPlate(const std::string& id, const std::string& folder) {
  if (!IsPersonnelFolder(folder) && !IsVehicleFolder(folder)) return UnitPlatePortrait(id, folder);
  const bool person = IsPersonnelFolder(folder);
  const int art = person ? kSize - 6 : 52;
  const int artX = (kSize - art) / 2, artY = person ? 3 : 12;
  const Rgba plate = DepartmentPlate(folder);
  const bool light = plate.r > 180;
  Picture picture;
  picture.Fill(0, 0, kSize, kSize, Rgba{20, 20, 20, 255});
  picture.Fill(2, 2, kSize - 2, kSize - 2, plate);
  const std::vector<uint8_t> pixels = portrait::PortraitArt(id, folder, art);
  for (int y = 0; y < art; ++y)
    for (int x = 0; x < art; ++x) {
      const uint8_t* p = &pixels[(static_cast<size_t>(y) * static_cast<size_t>(art) + static_cast<size_t>(x)) * 4];
      picture.Set(artX + x, artY + y, Rgba{p[0], p[1], p[2], 255});
    }
  if (person) return picture;
  std::string upper = id;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // One line of the id between the frame's sides: as many letters as fit.
  constexpr size_t kLetters = (kSize - 6) / 6;
  if (upper.size() > kLetters) upper.resize(kLetters);
  const Rgba ink = light ? Rgba{20, 20, 20, 255} : Rgba{255, 255, 255, 255};
  const Rgba shadow = light ? Rgba{255, 255, 255, 255} : Rgba{0, 0, 0, 255};
  DrawText(picture, upper, 3, 3, kSize - 3, 11, ink, shadow);
  return picture;
}

// A vehicle browser's or squad list's button picture of the unit in one state ("on" normal,
// "ov" mouse over, "cl" pressed, "dis" disabled): the unit's plate picture (`plate`) in a frame of
// the state's colour; disabled, the plate is greyed.
Picture UnitBrowserPicture(const Picture& plate, int state) {
  static constexpr Rgba kFrames[4] = {{20, 20, 20, 255}, {250, 210, 60, 255}, {120, 90, 20, 255}, {70, 70, 70, 255}};
  Picture picture = plate;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const bool frame = x < 3 || y < 3 || x >= kSize - 3 || y >= kSize - 3;
      if (frame) {
        picture.Set(x, y, kFrames[state]);
      } else if (state == 3) {
        const Rgba c = picture.Get(x, y);
        const int grey = (c.r + c.g + c.b) / 6 + 40;
        picture.Set(x, y, Rgba{static_cast<uint8_t>(grey), static_cast<uint8_t>(grey), static_cast<uint8_t>(grey), 255});
      }
    }
  return picture;
}

int PaintUnitPictures(const fs::path& units, const fs::path& media) {
  std::vector<fs::path> files;
  std::error_code error;
  for (fs::recursive_directory_iterator it(units, error), end; !error && it != end; it.increment(error))
    if (it->is_regular_file() && Lower(it->path().filename().string()) == "unit.xml") files.push_back(it->path());
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    std::string text(static_cast<size_t>(std::max<std::streamoff>(0, in.tellg())), '\0');
    in.seekg(0);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    const std::vector<std::string> ids = UnitFileAttributes(text, "unit", "id");
    const std::string id = ids.empty() ? std::string("?") : ids.front();
    const fs::path relative = fs::relative(file.parent_path(), units);
    const fs::path out = media / "Units" / relative;
    fs::create_directories(out, error);
    std::vector<std::string> suffixes = {""};
    std::vector<std::string> tags = {""};
    for (const std::string& tag : UnitFileAttributes(text, "tag", "name")) {
      if (std::find(suffixes.begin(), suffixes.end(), "_" + tag) != suffixes.end()) continue;
      suffixes.push_back("_" + tag);
      tags.push_back(tag);
    }
    const std::string unitFolder = relative.generic_string();
    bool written = WriteDxt(out / "big.dds", UnitPortrait(id, unitFolder), false);
    static constexpr const char* kSeatStates[3] = {"on", "ov", "cl"};
    for (int state = 0; state < 3 && written && IsPersonnelFolder(unitFolder); ++state)
      written = WriteDxt(out / (std::string("icon_infobar_") + kSeatStates[state] + ".dds"), UnitSeat(unitFolder, state), false);
    // The browsers' button pictures: a vehicle's "browser_on" and so on, a person's
    // "browser_<id>_on" (its portrait names the folder).
    static constexpr const char* kBrowserStates[4] = {"on", "ov", "cl", "dis"};
    const Picture platePicture = UnitBrowserPlate(id, unitFolder);
    const bool ordered = IsPersonnelFolder(unitFolder) || IsVehicleFolder(unitFolder);
    for (int state = 0; state < 4 && written && ordered; ++state) {
      const std::string name = IsPersonnelFolder(unitFolder)
                                   ? "browser_" + Lower(id) + "_" + kBrowserStates[state] + ".dds"
                                   : std::string("browser_") + kBrowserStates[state] + ".dds";
      written = WriteDxt(out / name, UnitBrowserPicture(platePicture, state), false);
    }
    // The transport and evacuation menu's slot pictures of a vehicle: "icon_on", "icon_ov", "icon_cl".
    static constexpr const char* kSlotStates[3] = {"on", "ov", "cl"};
    const bool vehicleFolder = IsVehicleFolder(unitFolder);
    for (int state = 0; state < 3 && written && vehicleFolder; ++state)
      written = WriteDxt(out / (std::string("icon_") + kSlotStates[state] + ".dds"), UnitBrowserPicture(platePicture, state), false);
    // The unit help window's picture of a vehicle.
    if (written && vehicleFolder) written = WriteDxt(out / "info.dds", UnitInfoPicture(id, unitFolder), false);
    if (!written) {
      std::fprintf(stderr, "commandicongen: cannot write the info bar pictures of %s\n", file.string().c_str());
      return 1;
    }
    for (size_t i = 0; i < suffixes.size(); ++i) {
      const std::string folder = relative.generic_string();
      if (!WriteDxt(out / ("icon" + suffixes[i] + ".dds"), UnitPicture(id, tags[i], folder, false), false) ||
          !WriteDxt(out / ("unit" + suffixes[i] + ".dds"), UnitPicture(id, tags[i], folder, true), false)) {
        std::fprintf(stderr, "commandicongen: cannot write the pictures of %s\n", file.string().c_str());
        return 1;
      }
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--units") == 0) return PaintUnitPictures(argv[2], argv[3]);
  if (argc != 2) {
    std::fprintf(stderr, "usage: commandicongen MEDIA_DIR | commandicongen --units UNITS_DIR MEDIA_DIR\n");
    return 2;
  }
  const fs::path icons = fs::path(argv[1]) / "gui" / "Icons" / "Commands";
  const fs::path cursors = fs::path(argv[1]) / "gui" / "Icons" / "Cursor";
  std::error_code error;
  fs::create_directories(icons, error);
  fs::create_directories(cursors, error);
  // Every spelling gets its own file; the spellings of one token (equal but for case) show the
  // picture of the first one met.
  std::vector<std::string> iconTokens(kCommandNames, kCommandNames + kCommandCount);
  std::vector<std::string> cursorTokens = iconTokens;
  iconTokens.insert(iconTokens.end(), std::begin(kIconTokens), std::end(kIconTokens));
  cursorTokens.insert(cursorTokens.end(), std::begin(kCursorTokens), std::end(kCursorTokens));
  static constexpr const char* kSuffixes[4] = {"_disabled", "", "_over", "_down"};
  std::set<std::string> written;
  std::map<std::string, std::string> shown;  // lower-case token -> the spelling painted
  for (const std::string& token : iconTokens) {
    if (!written.insert(token).second) continue;
    const std::string& painted = shown.emplace(Lower(token), token).first->second;
    for (int state = 0; state < 4; ++state) {
      const fs::path file = icons / ("btn_action-" + token + kSuffixes[state] + ".dds");
      if (!WriteDxt(file, Button(painted, state), false)) {
        std::fprintf(stderr, "commandicongen: cannot write %s\n", file.string().c_str());
        return 1;
      }
    }
  }
  written.clear();
  shown.clear();
  for (const std::string& token : cursorTokens) {
    if (!written.insert(token).second) continue;
    const std::string& painted = shown.emplace(Lower(token), token).first->second;
    const fs::path file = cursors / ("cur_" + token + ".dds");
    if (!WriteDxt(file, Cursor(painted), true)) {
      std::fprintf(stderr, "commandicongen: cannot write %s\n", file.string().c_str());
      return 1;
    }
  }
  if (!WriteDxt(icons / "missing.dds", Button("?", 0), false) || !WriteDxt(cursors / "missing.dds", Cursor("?"), true)) {
    std::fprintf(stderr, "commandicongen: cannot write the missing pictures\n");
    return 1;
  }
  return 0;
}
