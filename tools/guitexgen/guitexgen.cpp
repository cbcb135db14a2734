// guitexgen: paints the GUI's plain textures listed in its manifest (ui/gui_textures.txt) as
// uncompressed 32-bit DDS files with the writer the other texture generators use. Each line
// names a path below the media folder, a width, a height and one colour as RRGGBBAA, and
// optionally a shape: "arrow" paints a pointer whose tip is the top-left pixel (its hot spot
// (0, 0)) in the colour with a black outline on a transparent ground; "tip X Y" paints an arrow
// that points from the picture's centre to the pixel (X, Y), its tip there (the hot spot of the
// scroll-direction cursors); "panel RRGGBBAA" paints a menu button or window: the colour shaded
// from light at the top to dark at the bottom inside a border of the second colour, its corners
// rounded off (transparent); a further "left" or "right" marks the panel with a triangle in the
// border's colour pointing that way (the option rows' arrow buttons); "label RRGGBBAA" paints the
// colour with the file's own name (without its folder and ".dds") drawn in the middle in the
// second colour, as large as it fits; "scene NAME FRAME [X Y]" paints a loading page's picture
// (tools/guitexgen/loading_scenes.h: a mission's scene in one of its four animated frames or its
// still frame 0, a freeplay town or the region map with the place X, Y marked). Empty lines and
// lines starting with '#' are skipped.
//
// Usage: guitexgen MANIFEST MEDIA_DIR
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/guitexgen/loading_scenes.h"
#include "tools/particletexgen/texture_writer.h"
#include "tools/pixel_font.h"

namespace {

using pixelfont::FindGlyph;
using pixelfont::Glyph;

// Whether the pixel (x, y) of a width x height picture is ink of the name drawn centred as
// large as it fits (each font dot a square of whole pixels, at least one).
bool GuiTexLabelInk(const std::string& name, int x, int y, int width, int height) {
  if (name.empty()) return false;
  const int columns = static_cast<int>(name.size()) * 6 - 1;
  const int scale = std::max(1, std::min((width - 4) / columns, (height - 4) / 7));
  const int left = (width - columns * scale) / 2;
  const int top = (height - 7 * scale) / 2;
  if (x < left || y < top) return false;
  const int dotX = (x - left) / scale;
  const int dotY = (y - top) / scale;
  if (dotY >= 7 || dotX >= columns || dotX % 6 == 5) return false;
  const Glyph* glyph = FindGlyph(name[static_cast<size_t>(dotX / 6)]);
  return glyph != nullptr && (glyph->rows[dotY] & (0x10 >> (dotX % 6))) != 0;
}


// Whether the pixel belongs to the arrow: a triangle from the top-left tip and a slanted stem.
bool GuiTexArrowInside(int x, int y, int width, int height) {
  if (x < 0 || y < 0 || x >= width || y >= height) return false;
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  if (fy < 0.7f * h && fx <= fy * 0.62f) return true;
  const float stemTop = 0.45f * h;
  if (fy < stemTop) return false;
  const float stemLeft = 0.1f * w + (fy - stemTop) * 0.45f;
  return fx >= stemLeft && fx <= stemLeft + 0.18f * w;
}

// Whether the pixel belongs to the arrow from the centre to its tip (tx, ty): a head of 45 % of
// the picture's size with the tip at (tx, ty), and a shaft back to the centre.
bool GuiTexTipInside(int x, int y, int width, int height, int tx, int ty) {
  if (x < 0 || y < 0 || x >= width || y >= height) return false;
  const float cx = 0.5f * static_cast<float>(width - 1), cy = 0.5f * static_cast<float>(height - 1);
  float dx = static_cast<float>(tx) - cx, dy = static_cast<float>(ty) - cy;
  const float length = std::sqrt(dx * dx + dy * dy);
  if (length < 1.0f) return false;
  dx /= length;
  dy /= length;
  const float size = static_cast<float>(std::min(width, height));
  // Along the arrow back from the tip, and across it.
  const float px = static_cast<float>(x - tx), py = static_cast<float>(y - ty);
  const float along = -(px * dx + py * dy);
  const float across = std::fabs(px * -dy + py * dx);
  const float head = 0.45f * size;
  if (along >= 0.0f && along <= head && across <= 0.35f * size * (along / head) + 0.5f) return true;
  return along > head && along <= length + 0.1f * size && across <= 0.09f * size;
}

// The panel's texel at (x, y): the fill shaded by height inside a border, transparent beyond the
// rounded corners.
void GuiTexPanelTexel(int x, int y, int width, int height, const float fill[4], const float border[4], float* texel) {
  const int radius = std::max(1, std::min(width, height) / 5);
  const int borderWidth = std::max(1, std::min(width, height) / 16);
  // How far the pixel's centre lies inside the nearest corner's square, on each axis.
  const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
  const float r = static_cast<float>(radius);
  const float dx = std::max({r - px, px - (static_cast<float>(width) - r), 0.0f});
  const float dy = std::max({r - py, py - (static_cast<float>(height) - r), 0.0f});
  float edge = std::min(std::min(px, static_cast<float>(width) - px), std::min(py, static_cast<float>(height) - py));
  if (dx > 0.0f && dy > 0.0f) {
    const float distance = std::sqrt(dx * dx + dy * dy);
    if (distance > r) {
      for (int c = 0; c < 4; ++c) texel[c] = 0.0f;
      return;
    }
    edge = r - distance;
  }
  if (edge < static_cast<float>(borderWidth)) {
    for (int c = 0; c < 4; ++c) texel[c] = border[c];
    return;
  }
  const float shade = 1.3f - 0.6f * static_cast<float>(y) / static_cast<float>(std::max(1, height - 1));
  for (int c = 0; c < 3; ++c) texel[c] = std::min(1.0f, fill[c] * shade);
  texel[3] = fill[3];
}

// Whether the pixel belongs to the triangle of a panel's direction mark: its tip at 70 % (or
// 30 %) of the width and the middle of the height, its base a third of the height high at 38 %
// (or 62 %) of the width.
bool GuiTexMarkInside(int x, int y, int width, int height, bool right) {
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
  // The distance from the base towards the tip, as a share of the triangle's length.
  const float along = right ? (px - 0.38f * w) / (0.32f * w) : (0.62f * w - px) / (0.32f * w);
  if (along < 0.0f || along > 1.0f) return false;
  return std::fabs(py - 0.5f * h) <= (1.0f - along) * h / 6.0f;
}

// The colour RRGGBBAA as four channels 0..1; false when it is not eight hexadecimal digits.
bool GuiTexColour(const std::string& text, float channels[4]) {
  if (text.size() != 8) return false;
  char* end = nullptr;
  const unsigned long rgba = std::strtoul(text.c_str(), &end, 16);
  if (end == nullptr || *end != '\0') return false;
  for (int c = 0; c < 4; ++c) channels[c] = static_cast<float>((rgba >> (24 - 8 * c)) & 0xFF) / 255.0f;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: guitexgen MANIFEST MEDIA_DIR\n");
    return 2;
  }
  std::ifstream manifest(argv[1]);
  if (!manifest) {
    std::fprintf(stderr, "guitexgen: cannot read %s\n", argv[1]);
    return 1;
  }
  const texgen::fs::path media(argv[2]);
  std::string line;
  int lineNumber = 0;
  while (std::getline(manifest, line)) {
    ++lineNumber;
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string path, colour, shape;
    int width = 0, height = 0, tipX = -1, tipY = -1;
    const bool hasShape = static_cast<bool>(fields >> path >> width >> height >> colour) && static_cast<bool>(fields >> shape);
    std::string borderColour, mark, sceneName;
    int sceneFrame = -1;
    float sceneX = -1.0f, sceneY = -1.0f;
    float border[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const bool shapeOk = !hasShape || shape == "arrow" ||
                         (shape == "tip" && (fields >> tipX >> tipY) && tipX >= 0 && tipY >= 0 && tipX < width &&
                          tipY < height) ||
                         (shape == "panel" && (fields >> borderColour) && GuiTexColour(borderColour, border) &&
                          (!(fields >> mark) || mark == "left" || mark == "right")) ||
                         (shape == "label" && (fields >> borderColour) && GuiTexColour(borderColour, border)) ||
                         (shape == "scene" && (fields >> sceneName >> sceneFrame) && sceneFrame >= 0 && sceneFrame <= 4 &&
                          (!(fields >> sceneX) || (fields >> sceneY)));
    if (path.empty() || colour.empty() || !shapeOk || width < 1 || height < 1 || width > 4096 || height > 4096 ||
        colour.size() != 8 || path.find("..") != std::string::npos) {
      std::fprintf(stderr,
                   "guitexgen: %s:%d: expected 'PATH WIDTH HEIGHT RRGGBBAA [arrow | tip X Y | panel RRGGBBAA [left | right] | label RRGGBBAA | scene NAME FRAME [X Y]]'\n",
                   argv[1],
                   lineNumber);
      return 1;
    }
    float channels[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    if (!GuiTexColour(colour, channels)) {
      std::fprintf(stderr, "guitexgen: %s:%d: bad colour '%s'\n", argv[1], lineNumber, colour.c_str());
      return 1;
    }
    texgen::Picture picture(width, height);
    if (shape == "scene") {
      if (!loadingscene::Paint(sceneName, sceneFrame, sceneX, sceneY, picture)) {
        std::fprintf(stderr, "guitexgen: %s:%d: no scene '%s' with frame %d\n", argv[1], lineNumber, sceneName.c_str(), sceneFrame);
        return 1;
      }
      if (!texgen::WriteDds(media / path, picture)) {
        std::fprintf(stderr, "guitexgen: cannot write %s\n", (media / path).string().c_str());
        return 1;
      }
      continue;
    }
    // The label is the file's name without its folder and extension.
    std::string label = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
    if (const size_t dot = label.rfind('.'); dot != std::string::npos) label.resize(dot);
    const bool arrow = shape == "arrow";
    const bool tip = shape == "tip";
    const auto inShape = [&](int px, int py) {
      return tip ? GuiTexTipInside(px, py, width, height, tipX, tipY) : GuiTexArrowInside(px, py, width, height);
    };
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        float* texel = picture.At(x, y);
        if (shape == "label") {
          const bool ink = GuiTexLabelInk(label, x, y, width, height);
          for (int c = 0; c < 4; ++c) texel[c] = ink ? border[c] : channels[c];
          continue;
        }
        if (shape == "panel") {
          GuiTexPanelTexel(x, y, width, height, channels, border, texel);
          if (!mark.empty() && GuiTexMarkInside(x, y, width, height, mark == "right"))
            for (int c = 0; c < 4; ++c) texel[c] = border[c];
          continue;
        }
        if (!arrow && !tip) {
          for (int c = 0; c < 4; ++c) texel[c] = channels[c];
          continue;
        }
        const bool inside = inShape(x, y);
        const bool edge = inside && (!inShape(x - 1, y) || !inShape(x + 1, y) || !inShape(x, y - 1) || !inShape(x, y + 1));
        for (int c = 0; c < 3; ++c) texel[c] = inside && !edge ? channels[c] : 0.0f;
        texel[3] = inside ? 1.0f : 0.0f;
      }
    if (!texgen::WriteDds(media / path, picture)) {
      std::fprintf(stderr, "guitexgen: cannot write %s\n", (media / path).string().c_str());
      return 1;
    }
  }
  return 0;
}
