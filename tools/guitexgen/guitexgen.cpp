// guitexgen: paints the GUI's plain textures listed in its manifest (ui/gui_textures.txt) as
// uncompressed 32-bit DDS files with the writer the other texture generators use. Each line
// names a path below the media folder, a width, a height and one colour as RRGGBBAA, and
// optionally a shape: "arrow" paints a pointer whose tip is the top-left pixel (its hot spot
// (0, 0)) in the colour with a black outline on a transparent ground. Empty lines and lines
// starting with '#' are skipped.
//
// Usage: guitexgen MANIFEST MEDIA_DIR
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/particletexgen/texture_writer.h"

namespace {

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
    int width = 0, height = 0;
    if (!(fields >> path >> width >> height >> colour) || ((fields >> shape) && shape != "arrow") || width < 1 || height < 1 || width > 4096 ||
        height > 4096 || colour.size() != 8 || path.find("..") != std::string::npos) {
      std::fprintf(stderr, "guitexgen: %s:%d: expected 'PATH WIDTH HEIGHT RRGGBBAA [arrow]'\n", argv[1], lineNumber);
      return 1;
    }
    char* end = nullptr;
    const unsigned long rgba = std::strtoul(colour.c_str(), &end, 16);
    if (end == nullptr || *end != '\0') {
      std::fprintf(stderr, "guitexgen: %s:%d: bad colour '%s'\n", argv[1], lineNumber, colour.c_str());
      return 1;
    }
    texgen::Picture picture(width, height);
    const float channels[4] = {static_cast<float>((rgba >> 24) & 0xFF) / 255.0f,
                               static_cast<float>((rgba >> 16) & 0xFF) / 255.0f,
                               static_cast<float>((rgba >> 8) & 0xFF) / 255.0f, static_cast<float>(rgba & 0xFF) / 255.0f};
    const bool arrow = shape == "arrow";
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        float* texel = picture.At(x, y);
        if (!arrow) {
          for (int c = 0; c < 4; ++c) texel[c] = channels[c];
          continue;
        }
        const bool inside = GuiTexArrowInside(x, y, width, height);
        const bool edge = inside && (!GuiTexArrowInside(x - 1, y, width, height) ||
                                     !GuiTexArrowInside(x + 1, y, width, height) ||
                                     !GuiTexArrowInside(x, y - 1, width, height) ||
                                     !GuiTexArrowInside(x, y + 1, width, height));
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
