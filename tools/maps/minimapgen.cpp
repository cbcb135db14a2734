// minimapgen: paints the minimap picture of a generated map as an uncompressed 32-bit DDS
// (256 x 256): the meadow the map's ground shows, a darker frame at the map's edge, and the
// street the map sources lay along the middle from west to east. The picture covers the map's
// square with north up. The same picture is written for every map given.
//
// Usage: minimapgen OUT.dds [OUT.dds ...]
#include <cmath>
#include <cstdio>

#include "tools/particletexgen/texture_writer.h"

namespace {

constexpr int kMinimapSize = 256;

void PaintMinimap(texgen::Picture& picture) {
  texgen::Paint(picture, [](float u, float v, float* rgba) {
    // Meadow with a gentle variation, darker towards the frame.
    const float grain = texgen::Fbm(u, v, 3, 8, 59u);
    const float edge = std::fmin(std::fmin(u, 1.0f - u), std::fmin(v, 1.0f - v));
    const float frame = texgen::SmoothStep(0.0f, 0.03f, edge);
    float r = 0.36f + 0.08f * grain;
    float g = 0.55f + 0.10f * grain;
    float b = 0.22f + 0.05f * grain;
    // The street across the middle: grey asphalt with a pale border.
    const float across = std::fabs(v - 0.5f);
    if (across < 0.012f) {
      r = g = b = 0.38f;
    } else if (across < 0.016f) {
      r = g = b = 0.72f;
    }
    rgba[0] = r * (0.6f + 0.4f * frame);
    rgba[1] = g * (0.6f + 0.4f * frame);
    rgba[2] = b * (0.6f + 0.4f * frame);
    rgba[3] = 1.0f;
  });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: minimapgen OUT.dds [OUT.dds ...]\n");
    return 2;
  }
  texgen::Picture picture(kMinimapSize, kMinimapSize);
  PaintMinimap(picture);
  for (int index = 1; index < argc; ++index) {
    const texgen::fs::path out(argv[index]);
    std::error_code ignored;
    texgen::fs::create_directories(out.parent_path(), ignored);
    if (!texgen::WriteDds(out, picture)) {
      std::fprintf(stderr, "minimapgen: cannot write %s\n", argv[index]);
      return 1;
    }
  }
  return 0;
}
