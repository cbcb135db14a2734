// guitexgen: paints the GUI's plain textures listed in its manifest (ui/gui_textures.txt) as
// uncompressed 32-bit DDS files with the writer the other texture generators use. Each line
// names a path below the media folder, a width, a height and one colour as RRGGBBAA; empty lines
// and lines starting with '#' are skipped.
//
// Usage: guitexgen MANIFEST MEDIA_DIR
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/particletexgen/texture_writer.h"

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
    std::string path, colour;
    int width = 0, height = 0;
    if (!(fields >> path >> width >> height >> colour) || width < 1 || height < 1 || width > 4096 ||
        height > 4096 || colour.size() != 8 || path.find("..") != std::string::npos) {
      std::fprintf(stderr, "guitexgen: %s:%d: expected 'PATH WIDTH HEIGHT RRGGBBAA'\n", argv[1], lineNumber);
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
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        for (int c = 0; c < 4; ++c) picture.At(x, y)[c] = channels[c];
    if (!texgen::WriteDds(media / path, picture)) {
      std::fprintf(stderr, "guitexgen: cannot write %s\n", (media / path).string().c_str());
      return 1;
    }
  }
  return 0;
}
