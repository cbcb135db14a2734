// particletexgen: paints the particle textures of the game's effects from nothing but this
// program (deterministic noise), so the build tree's media gets every sprite the shipped effect
// files name: soft smoke puffs, a flame sheet of 4 × 4 frames, sparks, water droplets and
// splash, steam, foam, the default spot, and the streak texture of the water jet. It also paints
// the selection highlight's icon sheet: 16 × 4 numbered badges of 64 pixels, the selection ring
// under a selected unit, and the weather
// textures: rain streaks, snow flakes, hail stones, a meteor's glow and the two dust layers of the
// sand storm.
//
// It also paints the fire hose's three strip textures: a woven red canvas (colour), the
// round of the hose with the weave's ribs (normal map, tangent space: red across the strip,
// green along it) and the wet sheen (specular), each repeating along the hose.
//
// Usage: particletexgen MEDIA_DIR
// Writes MEDIA_DIR/textures/particles/*.dds (uncompressed 32-bit with alpha),
// MEDIA_DIR/Textures/wstream.tga (32-bit with alpha),
// MEDIA_DIR/gui/icons/highlighting/highlighting_01.dds (uncompressed 32-bit, 1024 × 256),
// MEDIA_DIR/Textures/selector.dds (the selection ring, uncompressed 32-bit, 128 × 128),
// MEDIA_DIR/textures/weather/{rainmap.tga, snowmap.dds, meteor.tga, dustmap_layer0.tga,
// dustmap_layer1.tga}, MEDIA_DIR/textures/hailmap.tga, MEDIA_DIR/textures/hazemap.tga (the haze
// pass's distortion map)
// and MEDIA_DIR/textures/firehose_{c,n,s}.dds (uncompressed 32-bit, 128 × 128), and the
// helicopters' rope MEDIA_DIR/Textures/helirope.dds (uncompressed 32-bit, 32 × 128).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tools/particletexgen/texture_writer.h"

namespace {

namespace fs = std::filesystem;

using namespace texgen;

// Paints every pixel of a cell (x0, y0, size) with f(u, v) where u, v run -1..1 across it.
void PaintCell(Picture& picture, int x0, int y0, int size, const std::function<void(float, float, float*)>& f) {
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size) * 2.0f - 1.0f;
      const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size) * 2.0f - 1.0f;
      f(u, v, picture.At(x0 + x, y0 + y));
    }
}

void Set(float* p, float r, float g, float b, float a) {
  p[0] = Clamp01(r);
  p[1] = Clamp01(g);
  p[2] = Clamp01(b);
  p[3] = Clamp01(a);
}

// ---- the textures ---------------------------------------------------------------------------

// A soft round spot: white, alpha falling off smoothly to the rim.
Picture DefaultSpot() {
  Picture p(64, 64);
  PaintCell(p, 0, 0, 64, [](float u, float v, float* out) {
    const float r = std::sqrt(u * u + v * v);
    const float a = 1.0f - SmoothStep(0.0f, 1.0f, r);
    Set(out, 1, 1, 1, a * a);
  });
  return p;
}

// A billowing puff: lumpy edge from fractal noise, lighter on the upper left and darker in its
// lower right so that stacked puffs read as a volume. `wispy` thins it out (steam).
Picture Puff(uint32_t seed, bool wispy) {
  Picture p(128, 128);
  PaintCell(p, 0, 0, 128, [seed, wispy](float u, float v, float* out) {
    const float tu = u * 0.5f + 0.5f;
    const float tv = v * 0.5f + 0.5f;
    const float n = Fbm(tu, tv, 5, 4, seed);
    const float detail = Fbm(tu, tv, 4, 8, seed + 7);
    const float r = std::sqrt(u * u + v * v);
    const float edge = 1.0f - SmoothStep(0.35f, 1.0f, r + (n - 0.5f) * 0.7f);
    float density = edge * (0.55f + 0.9f * (detail - 0.3f));
    if (wispy) density = edge * SmoothStep(0.3f, 0.8f, detail) * 0.8f;
    const float light = 0.78f + 0.22f * Clamp01(0.5f - 0.35f * (u + v)) + 0.15f * (detail - 0.5f);
    Set(out, light, light, light, density);
  });
  return p;
}

// Flames in 4 × 4 frames of 64 pixels: tongues licking upwards (v = -1 is the top of a cell),
// white-yellow in the core, orange to red at the edges, flickering from frame to frame.
Picture FlameSheet() {
  constexpr int kCell = 64;
  Picture p(kCell * 4, kCell * 4);
  for (int frame = 0; frame < 16; ++frame) {
    const float phase = static_cast<float>(frame) / 16.0f;
    PaintCell(p, (frame % 4) * kCell, (frame / 4) * kCell, kCell, [phase](float u, float v, float* out) {
      const float up = (1.0f - v) * 0.5f;  // 0 at the bottom, 1 at the top
      // Turbulence that rises through the frames bends and splits the tongues.
      const float n = Fbm(u * 0.5f + 0.5f, up * 0.5f - phase, 4, 4, 31);
      const float m = Fbm(u * 0.5f + 0.5f + 0.37f, up * 0.7f - phase * 2.0f, 3, 8, 47);
      const float sway = (n - 0.5f) * 1.1f * up;
      const float width = (0.85f * (1.0f - up) + 0.12f) * (0.7f + 0.6f * m);
      const float dx = std::fabs(u - sway) / width;
      float heat = Clamp01(1.0f - dx * dx) * SmoothStep(0.0f, 0.25f, up);
      heat *= 0.5f + 1.0f * m;
      heat *= 1.0f - SmoothStep(0.45f, 1.0f, up + (n - 0.5f) * 0.6f);
      // The hot middle of a flame is near white-yellow, its edges orange.
      const float core = SmoothStep(0.35f, 0.85f, heat);
      const float r = 1.0f;
      const float g = 0.35f + 0.65f * core;
      const float b = 0.06f + 0.86f * core * core;
      Set(out, r, g, b, SmoothStep(0.05f, 0.5f, heat));
    });
  }
  return p;
}

// A spark: a hot white point with a yellow glow and a faint cross of rays.
Picture Spark() {
  Picture p(32, 32);
  PaintCell(p, 0, 0, 32, [](float u, float v, float* out) {
    const float r = std::sqrt(u * u + v * v);
    const float core = std::exp(-r * r * 40.0f);
    const float glow = std::exp(-r * r * 6.0f) * 0.6f;
    const float rays = (std::exp(-u * u * 200.0f) + std::exp(-v * v * 200.0f)) * (1.0f - r) * 0.3f;
    const float a = Clamp01(core + glow + std::max(rays, 0.0f));
    Set(out, 1.0f, 0.85f + 0.15f * core, 0.5f + 0.5f * core, a);
  });
  return p;
}

// Water droplets: a scatter of small round drops, bright on their upper rim and clear inside,
// with a faint mist between them.
Picture Droplets(uint32_t seed, int drops, float spread) {
  Picture p(64, 64);
  struct Drop {
    float x, y, r;
  };
  std::vector<Drop> list;
  for (int i = 0; i < drops; ++i) {
    const float angle = Lattice(i, 1, seed) * 2.0f * kPi;
    const float dist = std::sqrt(Lattice(i, 2, seed)) * spread;
    const float size = 0.06f + 0.12f * Lattice(i, 3, seed) * (1.0f - dist);
    list.push_back({std::cos(angle) * dist, std::sin(angle) * dist, size});
  }
  PaintCell(p, 0, 0, 64, [&list](float u, float v, float* out) {
    float a = 0.25f * std::exp(-(u * u + v * v) * 3.0f);  // mist
    float bright = 0.8f;
    for (const Drop& d : list) {
      const float dx = (u - d.x) / d.r;
      const float dy = (v - d.y) / d.r;
      const float rr = dx * dx + dy * dy;
      if (rr >= 1.0f) continue;
      const float rim = SmoothStep(0.5f, 1.0f, rr) * (1.0f - SmoothStep(0.9f, 1.0f, rr));
      const float highlight = std::exp(-((dx + 0.35f) * (dx + 0.35f) + (dy + 0.35f) * (dy + 0.35f)) * 12.0f);
      a = std::max(a, 0.35f + 0.6f * rim + 0.5f * highlight);
      bright = std::max(bright, 0.85f + 0.15f * highlight);
    }
    Set(out, bright * 0.92f, bright * 0.96f, bright, a);
  });
  return p;
}

// Foam: a dense cluster of small bubbles, white with thin darker rims.
Picture Foam() {
  Picture p(64, 64);
  PaintCell(p, 0, 0, 64, [](float u, float v, float* out) {
    const float r = std::sqrt(u * u + v * v);
    const float tu = u * 0.5f + 0.5f;
    const float tv = v * 0.5f + 0.5f;
    const float cells = ValueNoise(tu * 12.0f, tv * 12.0f, 12, 77);
    const float bubble = SmoothStep(0.35f, 0.6f, cells);
    const float body = 1.0f - SmoothStep(0.5f, 1.0f, r + (Fbm(tu, tv, 3, 4, 5) - 0.5f) * 0.4f);
    const float shade = 0.88f + 0.12f * bubble;
    Set(out, shade, shade, shade, body * (0.6f + 0.4f * bubble));
  });
  return p;
}

// The water stream: u runs along the stream, v across it (0.5 on the axis, 0 and 1 at the
// rims). Streaks of water along u, densest on the axis and thinning out to the rims.
Picture Stream() {
  Picture p(128, 64);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(p.width);
      const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(p.height);
      const float across = std::fabs(v - 0.5f) * 2.0f;  // 0 on the axis, 1 at the rims
      // Streaks: noise stretched along u.
      const float streak = ValueNoise(u * 4.0f, v * 24.0f, 4, 11) * 0.6f + ValueNoise(u * 8.0f, v * 48.0f, 8, 12) * 0.4f;
      const float core = 1.0f - SmoothStep(0.0f, 0.8f, across);
      const float a = Clamp01(core * (0.45f + 0.75f * streak));
      const float light = 0.82f + 0.18f * streak;
      Set(p.At(x, y), light * 0.9f, light * 0.95f, light, a);
    }
  return p;
}

// Digits 0-9 as 3 × 5 pixel glyphs, one row per entry, the high bit of 3 the left pixel.
constexpr uint8_t kDigitRows[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 2, 2, 2}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
};

// Whether the glyph of `digit` covers the point (gx, gy) of its 3 × 5 box.
bool DigitCovers(int digit, float gx, float gy) {
  if (gx < 0.0f || gy < 0.0f || gx >= 3.0f || gy >= 5.0f) return false;
  const int column = static_cast<int>(gx), row = static_cast<int>(gy);
  return (kDigitRows[digit][row] >> (2 - column) & 1) != 0;
}

// The highlight icons: 16 × 4 cells of 64 pixels, icon n at column n mod 16, row n div 16. Each
// is a round badge with a white rim, filled with a colour of its own (the hue runs along the
// row, the rows differ in shade), and its number in large white digits with a dark outline, so
// that a picture of the game shows which icon was drawn.
Picture HighlightSheet() {
  constexpr int kCell = 64;
  Picture p(16 * kCell, 4 * kCell);
  for (int icon = 0; icon < 64; ++icon) {
    const int column = icon % 16, row = icon / 16;
    const float hue = static_cast<float>(column) / 16.0f * 2.0f * kPi;
    const float shade = 0.55f + 0.15f * static_cast<float>(row);
    const float fr = shade * (0.5f + 0.5f * std::cos(hue));
    const float fg = shade * (0.5f + 0.5f * std::cos(hue - 2.0944f));
    const float fb = shade * (0.5f + 0.5f * std::cos(hue + 2.0944f));
    const std::string digits = std::to_string(icon);
    const int count = static_cast<int>(digits.size());
    // Glyph pixels of 6 × 6 texels, one pixel of space between two digits.
    constexpr float kScale = 6.0f;
    const float textWidth = (static_cast<float>(count) * 4.0f - 1.0f) * kScale;
    const float textHeight = 5.0f * kScale;
    PaintCell(p, column * kCell, row * kCell, kCell, [&](float u, float v, float* out) {
      const float r = std::sqrt(u * u + v * v);
      // Texel position inside the cell, for the digits.
      const float x = (u + 1.0f) * 0.5f * static_cast<float>(kCell) - (static_cast<float>(kCell) - textWidth) * 0.5f;
      const float y = (v + 1.0f) * 0.5f * static_cast<float>(kCell) - (static_cast<float>(kCell) - textHeight) * 0.5f;
      auto covered = [&](float px, float py) {
        for (int d = 0; d < count; ++d)
          if (DigitCovers(digits[static_cast<size_t>(d)] - '0', px / kScale - 4.0f * static_cast<float>(d), py / kScale))
            return true;
        return false;
      };
      const bool glyph = covered(x, y);
      bool outline = false;
      for (int dy = -2; dy <= 2 && !outline; ++dy)
        for (int dx = -2; dx <= 2 && !outline; ++dx) outline = covered(x + static_cast<float>(dx), y + static_cast<float>(dy));
      if (glyph) {
        Set(out, 1.0f, 1.0f, 1.0f, 1.0f);
      } else if (outline) {
        Set(out, 0.05f, 0.05f, 0.08f, 1.0f);
      } else if (r > 0.96f) {
        Set(out, 0.0f, 0.0f, 0.0f, 0.0f);
      } else if (r > 0.84f) {
        Set(out, 1.0f, 1.0f, 1.0f, 1.0f - SmoothStep(0.92f, 0.96f, r));
      } else {
        Set(out, fr, fg, fb, 0.85f);
      }
    });
  }
  return p;
}

// ---- fire hose --------------------------------------------------------------------------

constexpr int kHoseSize = 128;
constexpr int kHoseRibs = 16;  // weave ribs along one repeat of the texture

// The weave at (u, v) in 0..1: ribs along the hose, crossing threads, a little fibre noise.
float HoseWeave(float u, float v) {
  const float rib = 0.5f + 0.5f * std::cos(v * 2.0f * kPi * kHoseRibs);
  const float thread = 0.5f + 0.5f * std::cos(u * 2.0f * kPi * 12.0f);
  return 0.6f * rib + 0.25f * thread + 0.15f * ValueNoise(u * 32.0f, v * 32.0f, 32, 41);
}

// Paints f(u, v) over the whole picture, u across and v along the hose.
Picture PaintHose(const std::function<void(float, float, float*)>& f) {
  Picture p(kHoseSize, kHoseSize);
  for (int y = 0; y < kHoseSize; ++y)
    for (int x = 0; x < kHoseSize; ++x)
      f((static_cast<float>(x) + 0.5f) / kHoseSize, (static_cast<float>(y) + 0.5f) / kHoseSize, p.At(x, y));
  return p;
}

Picture HoseColour() {
  return PaintHose([](float u, float v, float* out) {
    const float weave = HoseWeave(u, v);
    // Darker towards the edges, where the strip turns away.
    const float edge = 1.0f - 0.25f * std::pow(std::fabs(u * 2.0f - 1.0f), 3.0f);
    const float shade = (0.78f + 0.22f * weave) * edge;
    Set(out, 0.72f * shade, 0.1f * shade, 0.07f * shade, 1.0f);
  });
}

Picture HoseNormal() {
  return PaintHose([](float u, float v, float* out) {
    // The round of the hose across the strip, and the ribs tilting the normal along it.
    const float across = std::clamp((u * 2.0f - 1.0f) * 0.85f, -0.95f, 0.95f);
    const float along = -0.25f * std::sin(v * 2.0f * kPi * kHoseRibs);
    float nz = std::sqrt(std::max(0.05f, 1.0f - across * across - along * along));
    const float length = std::sqrt(across * across + along * along + nz * nz);
    nz /= length;
    Set(out, across / length * 0.5f + 0.5f, along / length * 0.5f + 0.5f, nz * 0.5f + 0.5f, 1.0f);
  });
}

Picture HoseSpecular() {
  return PaintHose([](float u, float v, float* out) {
    const float weave = HoseWeave(u, v);
    const float strength = 0.18f + 0.22f * weave;
    Set(out, strength, strength, strength, 0.35f);  // alpha: gloss
  });
}

// ---- the helicopters' rope --------------------------------------------------------------------

// The rope strip of the helicopters and the bridge layer's crane ("helirope.dds", 32 × 128): a
// twisted rope of three strands, light hemp with dark grooves between the strands, its round
// darkening towards both edges of the strip (u runs across, v along the rope; the strip repeats
// every 50 units of rope).
Picture RopeTexture() {
  Picture picture(32, 128);
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(picture.width);
      const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(picture.height);
      // Three strands winding once each along the texture: a groove where the phase wraps.
      const float phase = std::fmod(3.0f * (u + v) + 3.0f, 1.0f);
      const float groove = std::pow(std::fabs(phase * 2.0f - 1.0f), 6.0f);
      const float edge = 1.0f - 0.45f * std::pow(std::fabs(u * 2.0f - 1.0f), 2.0f);
      const float shade = (0.95f - 0.55f * groove) * edge;
      Set(picture.At(x, y), 0.78f * shade, 0.7f * shade, 0.52f * shade, 1.0f);
    }
  return picture;
}

// ---- the weather textures -------------------------------------------------------------------

// Rain: a white streak along v (v = 0 at the top end, 1 at the tip), bright in the middle across
// u and fading towards both ends.
Picture RainStreak() {
  Picture p(32, 128);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(p.width) * 2.0f - 1.0f;
      const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(p.height);
      const float across = 1.0f - SmoothStep(0.0f, 1.0f, std::fabs(u));
      const float along = SmoothStep(0.0f, 0.25f, v) * (1.0f - SmoothStep(0.8f, 1.0f, v));
      Set(p.At(x, y), 0.9f, 0.95f, 1.0f, across * along);
    }
  return p;
}

// Snow: a soft white flake around the middle of the flake's triangle (u 0.5, v 0.66), with a
// lumpy rim from noise.
// The selection ring under a selected unit: a white band near the edge, soft on both sides, with
// four short gaps so that its turning shows; white so that the vertex colour tints it.
Picture SelectorRing() {
  Picture p(128, 128);
  constexpr float kPi = 3.14159265f;
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(p.width) * 2.0f - 1.0f;
      const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(p.height) * 2.0f - 1.0f;
      const float r = std::sqrt(u * u + v * v);
      const float band = SmoothStep(0.70f, 0.78f, r) * (1.0f - SmoothStep(0.90f, 0.97f, r));
      // Angle in quarter turns; the gaps sit around each quarter's middle.
      const float quarter = std::fmod(std::atan2(v, u) / (0.5f * kPi) + 4.0f, 1.0f);
      const float gap = SmoothStep(0.03f, 0.06f, std::fabs(quarter - 0.5f));
      Set(p.At(x, y), 1, 1, 1, band * gap);
    }
  return p;
}

Picture SnowFlakeSpot() {
  Picture p(64, 64);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(p.width);
      const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(p.height);
      const float du = (u - 0.5f) / 0.3f, dv = (v - 0.66f) / 0.3f;
      const float r = std::sqrt(du * du + dv * dv) * (0.85f + 0.3f * Fbm(u, v, 3, 4, 41));
      Set(p.At(x, y), 1, 1, 1, 1.0f - SmoothStep(0.3f, 1.0f, r));
    }
  return p;
}

// Hail: a small round ice stone near the corner (0, 0) of its triangle, light grey with a bright
// rim on the upper left.
Picture HailStone() {
  Picture p(32, 32);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(p.width);
      const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(p.height);
      const float du = (u - 0.33f) / 0.3f, dv = (v - 0.33f) / 0.3f;
      const float r = std::sqrt(du * du + dv * dv);
      const float light = 0.75f + 0.25f * Clamp01(1.0f - (du + dv + 1.0f) * 0.5f);
      Set(p.At(x, y), light, light, light + 0.05f, 1.0f - SmoothStep(0.7f, 1.0f, r));
    }
  return p;
}

// A meteor: a hot white head at v = 1 over a tail that cools to orange towards v = 0, brightest
// on the axis u = 0 (the texture repeats, so u = 2 meets the axis again).
Picture MeteorGlow() {
  Picture p(64, 64);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(p.width);
      const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(p.height);
      const float axis = std::min(u, 1.0f - u) * 2.0f;  // 0 on the axis, 1 between
      const float core = 1.0f - SmoothStep(0.0f, 0.6f, axis);
      const float heat = v * v;
      Set(p.At(x, y), 1.0f, 0.55f + 0.45f * heat, 0.2f + 0.8f * heat * heat, core * (0.3f + 0.7f * v));
    }
  return p;
}

// A dust layer: tiling clouds of sand, its alpha the density. The two layers differ in seed and
// scale so that they drift apart visibly.
Picture DustLayer(uint32_t seed, int cells) {
  Picture p(256, 256);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(p.width);
      const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(p.height);
      const float n = Fbm(u, v, 5, cells, seed);
      const float density = SmoothStep(0.25f, 0.8f, n);
      Set(p.At(x, y), 0.78f + 0.1f * n, 0.66f + 0.08f * n, 0.45f + 0.05f * n, 0.35f + 0.65f * density);
    }
  return p;
}

// The haze's distortion map: two tiling noise fields in red and green (0.5 is no shift), which
// the haze shader scrolls and reads as an offset of the scene behind a haze particle.
Picture HazeMap() {
  Picture p(128, 128);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(p.width);
      const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(p.height);
      Set(p.At(x, y), Fbm(u, v, 4, 4, 101), Fbm(u, v, 4, 4, 202), 0.5f, 1.0f);
    }
  return p;
}

}  // namespace

// The smut patches' soot, laid over a grid whose v runs up the wall with the fire in its middle:
// near black, densest around and above the fire (soot rises) and thinning out in soft, patchy
// edges towards the rim.
Picture SmutPatch() {
  Picture p(128, 128);
  PaintCell(p, 0, 0, 128, [](float u, float v, float* out) {
    const float tu = u * 0.5f + 0.5f;
    const float tv = v * 0.5f + 0.5f;
    const float across = u / (0.7f + 0.25f * tv);  // wider as it rises
    const float up = (tv - 0.6f) / 0.6f;
    const float r = std::sqrt(across * across + up * up);
    const float patches = Fbm(tu, tv, 5, 4, 91);
    // Nothing at the rim, so that the patch has no edge of its own.
    const float rim = 1.0f - SmoothStep(0.7f, 0.98f, std::max(std::fabs(u), std::fabs(v)));
    const float body = rim * (1.0f - SmoothStep(0.4f, 1.0f, r + (patches - 0.5f) * 0.5f));
    const float shade = 0.03f + 0.06f * Fbm(tu, tv, 4, 8, 93);
    Set(out, shade, shade * 0.95f, shade * 0.9f, body * (0.8f + 0.2f * patches));
  });
  return p;
}

// The default smut: plain black, fading out towards the edges.
Picture BlackSmut() {
  Picture p(64, 64);
  PaintCell(p, 0, 0, 64, [](float u, float v, float* out) {
    const float edge = std::max(std::fabs(u), std::fabs(v));
    Set(out, 0.0f, 0.0f, 0.0f, 1.0f - SmoothStep(0.6f, 1.0f, edge));
  });
  return p;
}

// The game camera's fade to black: plain opaque black, tinted by the mask's alpha.
Picture PlainBlack() {
  Picture p(16, 16);
  PaintCell(p, 0, 0, 16, [](float, float, float* out) { Set(out, 0.0f, 0.0f, 0.0f, 1.0f); });
  return p;
}

// The thermal camera's noise: smooth grey value noise that tiles (the moving grain laid over its
// picture).
Picture PerlinNoise() {
  Picture p(128, 128);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(p.width);
      const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(p.height);
      const float n = Fbm(u, v, 4, 8, 311);
      Set(p.At(x, y), n, n, n, 1.0f);
    }
  return p;
}

// The thermal camera's snow without a picture: fine white specks of random coverage in the
// alpha, one texel each.
Picture AlphaNoise() {
  Picture p(256, 256);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const float speck = Lattice(x, y, 977);
      Set(p.At(x, y), 1.0f, 1.0f, 1.0f, speck * speck);
    }
  return p;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: particletexgen MEDIA_DIR\n");
    return 2;
  }
  const fs::path media(argv[1]);
  const fs::path particles = media / "textures" / "particles";
  struct Output {
    const char* name;
    std::function<Picture()> paint;
  };
  const Output outputs[] = {
      {"default.dds", DefaultSpot},
      {"smoke01.dds", [] { return Puff(3, false); }},
      {"smoke02.dds", [] { return Puff(9, false); }},
      {"steam01.dds", [] { return Puff(21, true); }},
      {"fire01.dds", FlameSheet},
      {"spark01.dds", Spark},
      {"water01.dds", [] { return Droplets(5, 9, 0.7f); }},
      {"splash01.dds", [] { return Droplets(13, 16, 0.85f); }},
      {"foam01.dds", Foam},
  };
  for (const Output& output : outputs) {
    Picture picture = output.paint();
    if (!WriteDds(particles / output.name, picture)) {
      std::fprintf(stderr, "particletexgen: cannot write %s\n", (particles / output.name).string().c_str());
      return 1;
    }
  }
  Picture stream = Stream();
  const fs::path streamPath = media / "Textures" / "wstream.tga";
  if (!WriteTga(streamPath, stream)) {
    std::fprintf(stderr, "particletexgen: cannot write %s\n", streamPath.string().c_str());
    return 1;
  }
  Picture sheet = HighlightSheet();
  const fs::path sheetPath = media / "gui" / "icons" / "highlighting" / "highlighting_01.dds";
  if (!WriteDds(sheetPath, sheet)) {
    std::fprintf(stderr, "particletexgen: cannot write %s\n", sheetPath.string().c_str());
    return 1;
  }
  Picture selector = SelectorRing();
  const fs::path selectorPath = media / "Textures" / "selector.dds";
  if (!WriteDds(selectorPath, selector)) {
    std::fprintf(stderr, "particletexgen: cannot write %s\n", selectorPath.string().c_str());
    return 1;
  }
  const struct {
    const char* name;
    Picture (*paint)();
  } hose[] = {{"firehose_c.dds", HoseColour}, {"firehose_n.dds", HoseNormal}, {"firehose_s.dds", HoseSpecular}};
  for (const auto& output : hose) {
    Picture picture = output.paint();
    const fs::path path = media / "textures" / output.name;
    if (!WriteDds(path, picture)) {
      std::fprintf(stderr, "particletexgen: cannot write %s\n", path.string().c_str());
      return 1;
    }
  }
  // The helicopters' rope.
  const fs::path ropePath = media / "Textures" / "helirope.dds";
  Picture rope = RopeTexture();
  if (!WriteDds(ropePath, rope)) {
    std::fprintf(stderr, "particletexgen: cannot write %s\n", ropePath.string().c_str());
    return 1;
  }
  const fs::path weather = media / "textures" / "weather";
  struct WeatherOutput {
    fs::path path;
    std::function<Picture()> paint;
  };
  const WeatherOutput weatherOutputs[] = {
      {weather / "rainmap.tga", RainStreak},
      {weather / "snowmap.dds", SnowFlakeSpot},
      {weather / "meteor.tga", MeteorGlow},
      {weather / "dustmap_layer0.tga", [] { return DustLayer(57, 4); }},
      {weather / "dustmap_layer1.tga", [] { return DustLayer(83, 8); }},
      {media / "textures" / "hailmap.tga", HailStone},
      {media / "textures" / "hazemap.tga", HazeMap},
      {media / "Textures" / "Smut" / "dummysmut.tga", SmutPatch},
      {media / "Textures" / "Smut" / "black.dds", BlackSmut},
      {media / "Textures" / "black.dds", PlainBlack},
      {media / "vbase" / "perlinnoise.dds", PerlinNoise},
      {media / "vbase" / "AlphaNoise256.dds", AlphaNoise},
  };
  for (const WeatherOutput& output : weatherOutputs) {
    Picture picture = output.paint();
    const bool dds = output.path.extension() == ".dds";
    if (!(dds ? WriteDds(output.path, picture) : WriteTga(output.path, picture))) {
      std::fprintf(stderr, "particletexgen: cannot write %s\n", output.path.string().c_str());
      return 1;
    }
  }
  return 0;
}
