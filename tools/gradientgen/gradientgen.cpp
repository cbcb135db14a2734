// gradientgen: paints the default time-of-day gradients. Each picture's horizontal axis is the
// time of day (midnight at the left edge, noon in the middle); every row is alike.
//   ambient: the colour of the ambient light (night blue, warm at dawn and dusk, neutral by day);
//   sun:     the colour of the sunlight, and in alpha the factor of its intensity (0 at night,
//            rising after sunrise at 05:00, full from mid-morning to late afternoon, falling
//            towards sunset at 21:00).
//
// Usage: gradientgen MEDIA_DIR
// Writes MEDIA_DIR/textures/ambientgradients/default.tga and textures/sungradients/default.tga.
#include <cstdio>

#include "tools/particletexgen/texture_writer.h"

namespace {

using namespace texgen;

constexpr int kWidth = 256;
constexpr int kHeight = 4;

struct Key {
  float hour;
  float rgba[4];
};

// Linear between the keys (hours 0 to 24, ascending, first at 0 and last at 24).
template <size_t N>
void Sample(const Key (&keys)[N], float hour, float* out) {
  for (size_t k = 1; k < N; ++k) {
    if (hour > keys[k].hour) continue;
    const float t = (hour - keys[k - 1].hour) / (keys[k].hour - keys[k - 1].hour);
    for (int c = 0; c < 4; ++c) out[c] = keys[k - 1].rgba[c] + (keys[k].rgba[c] - keys[k - 1].rgba[c]) * t;
    return;
  }
  for (int c = 0; c < 4; ++c) out[c] = keys[N - 1].rgba[c];
}

template <size_t N>
Picture Paint(const Key (&keys)[N]) {
  Picture p(kWidth, kHeight);
  for (int x = 0; x < kWidth; ++x) {
    const float hour = 24.0f * static_cast<float>(x) / static_cast<float>(kWidth - 1);
    float colour[4];
    Sample(keys, hour, colour);
    for (int y = 0; y < kHeight; ++y)
      for (int c = 0; c < 4; ++c) p.At(x, y)[c] = Clamp01(colour[c]);
  }
  return p;
}

constexpr Key kAmbient[] = {
    {0.0f, {0.10f, 0.12f, 0.22f, 1.0f}},  {4.5f, {0.11f, 0.13f, 0.24f, 1.0f}},
    {6.5f, {0.42f, 0.34f, 0.32f, 1.0f}},  {9.0f, {0.50f, 0.50f, 0.52f, 1.0f}},
    {17.0f, {0.50f, 0.50f, 0.52f, 1.0f}}, {19.5f, {0.44f, 0.33f, 0.28f, 1.0f}},
    {21.5f, {0.14f, 0.14f, 0.26f, 1.0f}}, {24.0f, {0.10f, 0.12f, 0.22f, 1.0f}},
};

constexpr Key kSun[] = {
    {0.0f, {0.30f, 0.30f, 0.50f, 0.0f}},  {5.0f, {0.95f, 0.45f, 0.20f, 0.0f}},
    {6.5f, {1.00f, 0.62f, 0.34f, 0.45f}}, {9.0f, {1.00f, 0.95f, 0.88f, 1.0f}},
    {16.5f, {1.00f, 0.96f, 0.90f, 1.0f}}, {19.0f, {1.00f, 0.60f, 0.30f, 0.55f}},
    {21.0f, {0.90f, 0.35f, 0.20f, 0.0f}}, {24.0f, {0.30f, 0.30f, 0.50f, 0.0f}},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gradientgen MEDIA_DIR\n");
    return 2;
  }
  const fs::path textures = fs::path(argv[1]) / "textures";
  Picture ambient = Paint(kAmbient);
  Picture sun = Paint(kSun);
  const fs::path ambientPath = textures / "ambientgradients" / "default.tga";
  const fs::path sunPath = textures / "sungradients" / "default.tga";
  if (!WriteTga(ambientPath, ambient) || !WriteTga(sunPath, sun)) {
    std::fprintf(stderr, "gradientgen: cannot write the gradients under %s\n", textures.string().c_str());
    return 1;
  }
  return 0;
}
