// watertexgen: paints the water textures the liquids use from nothing but this program
// (deterministic noise), as uncompressed 32-bit DDS files:
//   - the base picture: deep blue-green water with slow variations (it tiles);
//   - the ripple normal map: tangent-space normals of a wavy height field (it tiles; red along
//     the picture's right, green along its top, blue up);
//   - the sky panorama the surfaces reflect: longitude across the picture (it wraps), from the
//     zenith in the top row down to the horizon in the middle and the ground haze below, with
//     soft clouds.
//
// Usage: watertexgen MEDIA_DIR
// Writes MEDIA_DIR/textures/water/base/liquid6.dds, MEDIA_DIR/textures/water/normal/
// water_normal1.dds and MEDIA_DIR/textures/skyboxes/___japan_sky.dds.
#include <cmath>
#include <cstdio>
#include <functional>

#include "tools/particletexgen/texture_writer.h"

namespace {

using namespace texgen;

float Mix(float a, float b, float t) { return a + (b - a) * t; }

Picture WaterBase() {
  Picture p(256, 256);
  Paint(p, [](float u, float v, float* out) {
    const float n = Fbm(u, v, 4, 4, 901);
    const float streak = Fbm(u * 0.5f + v * 0.5f, v, 3, 8, 907);
    out[0] = Mix(0.05f, 0.12f, n);
    out[1] = Mix(0.22f, 0.36f, n * 0.7f + streak * 0.3f);
    out[2] = Mix(0.30f, 0.45f, n);
    out[3] = 1.0f;
  });
  return p;
}

// Waves: a few long swells and fine noise, all tiling over the picture.
float Waves(float u, float v) {
  const float swell = 0.5f + 0.25f * std::sin(2.0f * kPi * (2.0f * u + 3.0f * v)) +
                      0.15f * std::sin(2.0f * kPi * (5.0f * u - 2.0f * v) + 1.3f);
  return swell * 0.4f + Fbm(u, v, 4, 8, 911) * 0.6f;
}

Picture SkyPanorama() {
  Picture p(512, 256);
  Paint(p, [](float u, float v, float* out) {
    // v: 0 the zenith, 0.5 the horizon, 1 straight down.
    const float height = 1.0f - 2.0f * v;  // 1 up, 0 at the horizon, -1 down
    const float above = Clamp01(height);
    const float zenith[3] = {0.20f, 0.40f, 0.78f};
    const float horizon[3] = {0.78f, 0.86f, 0.94f};
    const float ground[3] = {0.45f, 0.50f, 0.52f};
    const float t = std::pow(above, 0.6f);
    float colour[3];
    for (int c = 0; c < 3; ++c) colour[c] = height >= 0.0f ? Mix(horizon[c], zenith[c], t) : Mix(horizon[c], ground[c], SmoothStep(0.0f, 0.2f, -height));
    // Soft clouds above the horizon, thinning towards the zenith.
    const float cloud = 0.6f * SmoothStep(0.5f, 0.85f, Fbm(u, v, 4, 16, 921)) * SmoothStep(0.0f, 0.1f, height) *
                        (1.0f - 0.6f * above);
    for (int c = 0; c < 3; ++c) out[c] = Mix(colour[c], 0.97f, cloud);
    out[3] = 1.0f;
  });
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: watertexgen MEDIA_DIR\n");
    return 2;
  }
  const fs::path textures = fs::path(argv[1]) / "textures";
  struct Output {
    fs::path path;
    std::function<Picture()> paint;
  };
  const Output outputs[] = {
      {textures / "water" / "base" / "liquid6.dds", WaterBase},
      {textures / "water" / "normal" / "water_normal1.dds", [] { return NormalMap(256, 256, 3.0f, Waves); }},
      {textures / "skyboxes" / "___japan_sky.dds", SkyPanorama},
  };
  for (const Output& output : outputs) {
    Picture picture = output.paint();
    if (!WriteDds(output.path, picture)) {
      std::fprintf(stderr, "watertexgen: cannot write %s\n", output.path.string().c_str());
      return 1;
    }
  }
  return 0;
}
