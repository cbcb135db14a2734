// The loading pictures are drawn on a canvas a few times the picture's size in each direction
// (twice) and averaged down, so that edges come out smooth. Every shape is given in the coordinates of a
// 128 x 96 design frame (whatever the picture's size) and blended over what lies below it.
// The four animated frames of a scene are one loop: a shape that moves takes its place from the
// loop's phase (0, 1/4, 1/2, 3/4), so that the fourth picture leads back into the first.
#include "tools/guitexgen/loading_scenes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace loadingscene {
namespace {

using texgen::Hash;
using texgen::kPi;

struct C {
  float r, g, b;
};

constexpr float kDesignW = 128.0f;
constexpr float kDesignH = 96.0f;

C Mix(C a, C b, float t) { return C{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
C Rgb(int r, int g, int b) { return C{static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f}; }
C Scale(C a, float f) { return C{a.r * f, a.g * f, a.b * f}; }

// A random number 0..1 of the integers (a, b) and the seed.
float Rand(int a, int b, uint32_t seed) { return static_cast<float>(Hash(a, b, seed) & 0xFFFFu) / 65535.0f; }

class Canvas {
 public:
  Canvas(int width, int height, int frame)
      : mSub(2), mW(width * mSub), mH(height * mSub), mFrame(frame),
        mPixels(static_cast<size_t>(mW) * static_cast<size_t>(mH), C{0, 0, 0}) {
    mSx = static_cast<float>(mW) / kDesignW;
    mSy = static_cast<float>(mH) / kDesignH;
  }

  int Frame() const { return mFrame; }
  // The loop's phase 0..1 (0 for the still picture).
  float Phase() const { return mFrame <= 0 ? 0.0f : static_cast<float>(mFrame - 1) / 4.0f; }
  // A wave of the loop: sin of the phase's angle times `cycles`, shifted by `offset`.
  float Wave(float offset, int cycles = 1) const {
    return std::sin(2.0f * kPi * (Phase() * static_cast<float>(cycles)) + offset);
  }
  // Whether a blinking light is on in this frame (two lights blinking in turn: odd and even).
  bool Blink(int which = 0) const { return ((mFrame + which) & 1) == 0; }

  // Calls `paint(x, y, colour)` for every sample in the design box; the colour it leaves is kept.
  template <typename Paint>
  void Each(float x0, float y0, float x1, float y1, const Paint& paint) {
    const int sx0 = std::max(0, static_cast<int>(std::floor(x0 * mSx)));
    const int sy0 = std::max(0, static_cast<int>(std::floor(y0 * mSy)));
    const int sx1 = std::min(mW, static_cast<int>(std::ceil(x1 * mSx)));
    const int sy1 = std::min(mH, static_cast<int>(std::ceil(y1 * mSy)));
    for (int sy = sy0; sy < sy1; ++sy)
      for (int sx = sx0; sx < sx1; ++sx) {
        const float x = (static_cast<float>(sx) + 0.5f) / mSx, y = (static_cast<float>(sy) + 0.5f) / mSy;
        paint(x, y, mPixels[static_cast<size_t>(sy) * static_cast<size_t>(mW) + static_cast<size_t>(sx)]);
      }
  }

  // Blends `colour` at `alpha` over every sample `inside` says belongs to the shape.
  template <typename Inside>
  void Shape(float x0, float y0, float x1, float y1, C colour, float alpha, const Inside& inside) {
    Each(x0, y0, x1, y1, [&](float x, float y, C& c) {
      if (inside(x, y)) c = Mix(c, colour, alpha);
    });
  }

  void Rect(float x0, float y0, float x1, float y1, C colour, float alpha = 1.0f) {
    Shape(x0, y0, x1, y1, colour, alpha, [](float, float) { return true; });
  }

  // A rectangle shaded from `top` to `bottom`.
  void Gradient(float x0, float y0, float x1, float y1, C top, C bottom) {
    Each(x0, y0, x1, y1, [&](float, float y, C& c) { c = Mix(top, bottom, std::clamp((y - y0) / std::max(y1 - y0, 0.01f), 0.0f, 1.0f)); });
  }

  void Ellipse(float cx, float cy, float rx, float ry, C colour, float alpha = 1.0f) {
    Shape(cx - rx, cy - ry, cx + rx, cy + ry, colour, alpha, [=](float x, float y) {
      const float u = (x - cx) / rx, v = (y - cy) / ry;
      return u * u + v * v <= 1.0f;
    });
  }

  void Poly(std::initializer_list<float> points, C colour, float alpha = 1.0f) { Poly(std::vector<float>(points), colour, alpha); }

  void Poly(const std::vector<float>& p, C colour, float alpha = 1.0f) {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (size_t i = 0; i + 1 < p.size(); i += 2) {
      x0 = std::min(x0, p[i]), x1 = std::max(x1, p[i]);
      y0 = std::min(y0, p[i + 1]), y1 = std::max(y1, p[i + 1]);
    }
    const size_t n = p.size() / 2;
    Shape(x0, y0, x1, y1, colour, alpha, [&](float x, float y) {
      bool inside = false;
      for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const float xi = p[2 * i], yi = p[2 * i + 1], xj = p[2 * j], yj = p[2 * j + 1];
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
      }
      return inside;
    });
  }

  void Line(float ax, float ay, float bx, float by, float width, C colour, float alpha = 1.0f) {
    const float r = width * 0.5f;
    Shape(std::min(ax, bx) - r, std::min(ay, by) - r, std::max(ax, bx) + r, std::max(ay, by) + r, colour, alpha,
          [=](float x, float y) {
            const float dx = bx - ax, dy = by - ay;
            const float length = dx * dx + dy * dy;
            const float t = length > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / length, 0.0f, 1.0f) : 0.0f;
            const float px = ax + t * dx - x, py = ay + t * dy - y;
            return px * px + py * py <= r * r;
          });
  }

  // Light added around (cx, cy), falling off to nothing at the radius.
  void Glow(float cx, float cy, float radius, C colour, float strength) {
    Each(cx - radius, cy - radius, cx + radius, cy + radius, [=](float x, float y, C& c) {
      const float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) / radius;
      if (d >= 1.0f) return;
      const float f = (1.0f - d) * (1.0f - d) * strength;
      c = C{std::min(1.0f, c.r + colour.r * f), std::min(1.0f, c.g + colour.g * f), std::min(1.0f, c.b + colour.b * f)};
    });
  }

  // A cone of light from (ax, ay) towards (bx, by), `spread` wide at its end.
  void Beam(float ax, float ay, float bx, float by, float spread, C colour, float strength) {
    const float dx = bx - ax, dy = by - ay, length = std::sqrt(dx * dx + dy * dy);
    Each(std::min(ax, bx) - spread, std::min(ay, by) - spread, std::max(ax, bx) + spread, std::max(ay, by) + spread,
         [=](float x, float y, C& c) {
           const float along = ((x - ax) * dx + (y - ay) * dy) / (length * length);
           if (along <= 0.0f || along >= 1.0f) return;
           const float across = std::fabs((x - ax) * dy - (y - ay) * dx) / length;
           const float half = 0.5f + spread * 0.5f * along;
           if (across >= half) return;
           const float f = strength * (1.0f - across / half) * (1.0f - along);
           c = C{std::min(1.0f, c.r + colour.r * f), std::min(1.0f, c.g + colour.g * f), std::min(1.0f, c.b + colour.b * f)};
         });
  }

  // Darkens the picture towards its edges.
  void Vignette(float strength) {
    Each(0, 0, kDesignW, kDesignH, [=](float x, float y, C& c) {
      const float u = x / kDesignW - 0.5f, v = y / kDesignH - 0.5f;
      c = Scale(c, 1.0f - strength * std::min(1.0f, (u * u + v * v) * 2.2f));
    });
  }

  // The samples as they stand, and a copy of them put back (of a canvas of the same size).
  const std::vector<C>& Samples() const { return mPixels; }
  void SetSamples(const std::vector<C>& samples) {
    if (samples.size() == mPixels.size()) mPixels = samples;
  }

  void Store(texgen::Picture& picture) const {
    for (int y = 0; y < picture.height; ++y)
      for (int x = 0; x < picture.width; ++x) {
        C sum{0, 0, 0};
        for (int sy = 0; sy < mSub; ++sy)
          for (int sx = 0; sx < mSub; ++sx) {
            const C& c = mPixels[static_cast<size_t>(y * mSub + sy) * static_cast<size_t>(mW) + static_cast<size_t>(x * mSub + sx)];
            sum.r += c.r, sum.g += c.g, sum.b += c.b;
          }
        float* texel = picture.At(x, y);
        const float kShare = 1.0f / static_cast<float>(mSub * mSub);
        texel[0] = std::clamp(sum.r * kShare, 0.0f, 1.0f);
        texel[1] = std::clamp(sum.g * kShare, 0.0f, 1.0f);
        texel[2] = std::clamp(sum.b * kShare, 0.0f, 1.0f);
        texel[3] = 1.0f;
      }
  }

 private:
  int mSub, mW, mH, mFrame;
  float mSx = 1, mSy = 1;
  std::vector<C> mPixels;
};

// ---------------------------------------------------------------------------------------------
// Colours

const C kFireRed = Rgb(196, 30, 24);
const C kWhite = Rgb(236, 236, 230);
const C kGlass = Rgb(110, 150, 180);
const C kTyre = Rgb(24, 24, 26);
const C kBlue = Rgb(60, 120, 255);
const C kRoad = Rgb(70, 72, 76);
const C kSmoke = Rgb(52, 50, 50);
const C kPoliceGreen = Rgb(30, 110, 70);
const C kYellow = Rgb(236, 190, 40);
const C kSteel = Rgb(150, 154, 160);

// ---------------------------------------------------------------------------------------------
// Sky, ground and weather

enum class Sky { kDay, kDusk, kNight, kRain, kSmoky, kSnow };

void PaintSky(Canvas& c, Sky sky, float horizon, uint32_t seed) {
  C top, bottom;
  switch (sky) {
    case Sky::kDay: top = Rgb(86, 140, 206), bottom = Rgb(196, 216, 232); break;
    case Sky::kDusk: top = Rgb(60, 58, 110), bottom = Rgb(236, 150, 90); break;
    case Sky::kNight: top = Rgb(8, 10, 28), bottom = Rgb(34, 40, 76); break;
    case Sky::kRain: top = Rgb(70, 76, 86), bottom = Rgb(130, 136, 144); break;
    case Sky::kSmoky: top = Rgb(60, 44, 40), bottom = Rgb(170, 110, 70); break;
    case Sky::kSnow: top = Rgb(132, 142, 160), bottom = Rgb(206, 212, 224); break;
  }
  c.Gradient(0, 0, kDesignW, horizon, top, bottom);
  if (sky == Sky::kNight) {
    for (int i = 0; i < 40; ++i) {
      const float x = Rand(i, 1, seed) * kDesignW, y = Rand(i, 2, seed) * horizon * 0.8f;
      const float twinkle = 0.5f + 0.5f * c.Wave(Rand(i, 3, seed) * 6.28f);
      c.Rect(x, y, x + 0.5f, y + 0.5f, Rgb(230, 230, 255), 0.4f + 0.5f * twinkle);
    }
    c.Ellipse(104, 14, 5, 5, Rgb(240, 236, 210));
    c.Glow(104, 14, 16, Rgb(120, 120, 150), 0.3f);
  } else {
    // Clouds drift slowly to the right through the loop.
    const float drift = c.Phase() * 8.0f;
    const C cloud = sky == Sky::kDay    ? Rgb(244, 246, 250)
                    : sky == Sky::kDusk ? Rgb(240, 170, 140)
                    : sky == Sky::kSnow ? Rgb(176, 182, 196)
                                        : Rgb(96, 100, 108);
    for (int i = 0; i < 6; ++i) {
      float x = Rand(i, 7, seed) * 150.0f - 10.0f + drift;
      const float y = 4.0f + Rand(i, 8, seed) * horizon * 0.45f;
      const float w = 8.0f + Rand(i, 9, seed) * 10.0f;
      for (int k = 0; k < 4; ++k)
        c.Ellipse(x + static_cast<float>(k) * w * 0.3f, y - (k == 1 || k == 2 ? 1.5f : 0.0f), w * 0.35f, w * 0.18f, cloud,
                  sky == Sky::kRain || sky == Sky::kSnow ? 0.8f : 0.55f);
    }
  }
}

// Rain: slanted streaks falling through the loop.
void PaintRain(Canvas& c, float alpha, uint32_t seed) {
  const float fall = c.Phase() * 24.0f;
  for (int i = 0; i < 140; ++i) {
    const float x = Rand(i, 11, seed) * 140.0f - 6.0f;
    const float y = std::fmod(Rand(i, 12, seed) * 96.0f + fall, 96.0f) - 2.0f;
    c.Line(x, y, x - 1.5f, y + 5.0f, 0.35f, Rgb(200, 210, 225), alpha);
  }
}

// Snow: flakes of a few sizes drifting down and swaying. The flakes lie in two bands of 48 rows
// each, and each band moves down its own height through the loop, so that the fourth picture
// leads back into the first.
void PaintSnow(Canvas& c, float alpha, uint32_t seed) {
  const float fall = c.Phase() * 48.0f;
  for (int i = 0; i < 90; ++i) {
    const float size = 0.3f + Rand(i, 13, seed) * 0.5f;
    const float sway = std::sin(2.0f * kPi * c.Phase() + Rand(i, 14, seed) * 6.28f) * 1.2f;
    const float x = Rand(i, 11, seed) * 132.0f - 2.0f + sway;
    const float y = std::fmod(Rand(i, 12, seed) * 48.0f + fall, 48.0f);
    for (const float band : {0.0f, 48.0f}) c.Ellipse(x, y + band, size, size, Rgb(250, 252, 255), alpha);
  }
}

// Water from `top` down to `bottom`: a gradient with highlight strokes that move along.
void PaintWater(Canvas& c, float x0, float top, float x1, float bottom, C deep, C light, uint32_t seed) {
  c.Gradient(x0, top, x1, bottom, light, deep);
  const float shift = c.Phase() * 12.0f;
  const int rows = static_cast<int>((bottom - top) / 2.0f);
  for (int row = 0; row < rows; ++row) {
    const float y = top + 1.0f + static_cast<float>(row) * 2.0f;
    const float near = (y - top) / std::max(1.0f, bottom - top);
    for (int k = 0; k < 6; ++k) {
      const float len = 2.0f + near * 5.0f;
      float x = x0 + std::fmod(Rand(row, k, seed) * (x1 - x0) + shift * (0.5f + near), x1 - x0);
      c.Line(x, y, std::min(x1, x + len), y, 0.4f + near * 0.4f, Mix(light, Rgb(255, 255, 255), 0.4f), 0.5f);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Fire and smoke

// A fire standing on (x, base), `size` high: tongues of dark red, orange and yellow that flicker
// through the loop, with its light on what is around.
void PaintFire(Canvas& c, float x, float base, float size, uint32_t seed) {
  c.Glow(x, base - size * 0.4f, size * 2.2f, Rgb(255, 120, 30), 0.45f);
  const C layers[3] = {Rgb(200, 40, 16), Rgb(250, 130, 20), Rgb(255, 230, 110)};
  for (int layer = 0; layer < 3; ++layer) {
    const float shrink = 1.0f - static_cast<float>(layer) * 0.28f;
    for (int k = 0; k < 5; ++k) {
      const float offset = (static_cast<float>(k) - 2.0f) * size * 0.18f * shrink;
      const float flicker = 0.75f + 0.25f * c.Wave(Rand(k, layer, seed) * 6.28f + static_cast<float>(k));
      const float h = size * shrink * flicker * (k == 2 ? 1.0f : 0.55f + 0.3f * Rand(k, 5, seed));
      const float w = size * 0.16f * shrink;
      const float lean = c.Wave(static_cast<float>(k) * 1.7f) * size * 0.06f;
      c.Poly({x + offset - w, base, x + offset + w, base, x + offset + w * 0.5f + lean * 0.5f, base - h * 0.55f,
              x + offset + lean, base - h, x + offset - w * 0.5f + lean * 0.5f, base - h * 0.55f},
             layers[layer]);
    }
  }
}

// Smoke rising from (x, y): puffs growing and fading as they climb, the column leaning with the
// wind; the puffs move up one place through the loop.
void PaintSmoke(Canvas& c, float x, float y, float size, C colour, float lean, uint32_t seed, int puffs = 9) {
  const float step = size * 0.55f;
  for (int k = puffs - 1; k >= 0; --k) {
    const float t = static_cast<float>(k) + c.Phase();
    const float py = y - t * step;
    const float px = x + t * lean * step + (Rand(k, 21, seed) - 0.5f) * size * 0.3f;
    const float r = size * (0.45f + t * 0.16f);
    const float fade = 1.0f - t / static_cast<float>(puffs + 1);
    c.Ellipse(px, py, r, r * 0.8f, colour, 0.75f * fade);
  }
}

// ---------------------------------------------------------------------------------------------
// Buildings and things in the land

// A house on the ground at `base`: walls, a pitched or flat roof, windows (lit ones yellow), a
// door.
void PaintHouse(Canvas& c, float x, float base, float w, float h, C wall, C roof, bool pitched, float lit, uint32_t seed,
                bool burnt = false) {
  c.Rect(x, base - h, x + w, base, wall);
  c.Rect(x + w * 0.85f, base - h, x + w, base, Scale(wall, 0.8f));
  if (pitched)
    c.Poly({x - 1.0f, base - h, x + w + 1.0f, base - h, x + w * 0.5f, base - h - w * 0.45f}, roof);
  else
    c.Rect(x - 0.5f, base - h - 1.2f, x + w + 0.5f, base - h, roof);
  const int columns = std::max(1, static_cast<int>(w / 4.5f));
  const int rows = std::max(1, static_cast<int>((h - 4.0f) / 5.0f));
  const float cw = w / static_cast<float>(columns);
  for (int row = 0; row < rows; ++row)
    for (int col = 0; col < columns; ++col) {
      const float wx = x + static_cast<float>(col) * cw + cw * 0.25f;
      const float wy = base - h + 2.0f + static_cast<float>(row) * 5.0f;
      if (row == rows - 1 && col == columns / 2 && h > 8.0f) continue;
      const bool on = Rand(row, col, seed) < lit;
      C glass = on ? Rgb(250, 214, 120) : Mix(kGlass, wall, 0.4f);
      if (burnt) glass = Rgb(30, 24, 22);
      c.Rect(wx, wy, wx + cw * 0.5f, wy + 2.6f, glass);
    }
  if (h > 8.0f) c.Rect(x + w * 0.5f - 1.2f, base - 4.0f, x + w * 0.5f + 1.2f, base, Scale(wall, 0.45f));
}

// A row of houses with fronts of varied colours along the ground at `base`.
void PaintStreet(Canvas& c, float x0, float x1, float base, float minH, float maxH, float lit, uint32_t seed, bool pitched = true) {
  const C walls[5] = {Rgb(200, 180, 150), Rgb(180, 150, 120), Rgb(210, 200, 176), Rgb(160, 120, 96), Rgb(190, 170, 160)};
  const C roofs[3] = {Rgb(150, 64, 44), Rgb(110, 56, 40), Rgb(90, 90, 96)};
  float x = x0;
  for (int i = 0; x < x1; ++i) {
    const float w = 10.0f + Rand(i, 31, seed) * 8.0f;
    const float h = minH + Rand(i, 32, seed) * (maxH - minH);
    PaintHouse(c, x, base, w, h, walls[Hash(i, 33, seed) % 5], roofs[Hash(i, 34, seed) % 3], pitched, lit, seed + static_cast<uint32_t>(i));
    x += w + 0.8f;
  }
}

void PaintPine(Canvas& c, float x, float base, float h, C colour) {
  c.Rect(x - 0.5f, base - h * 0.2f, x + 0.5f, base, Rgb(80, 56, 36));
  for (int k = 0; k < 3; ++k) {
    const float top = base - h + static_cast<float>(k) * h * 0.22f;
    const float w = h * (0.18f + static_cast<float>(k) * 0.08f);
    c.Poly({x, top, x + w, top + h * 0.42f, x - w, top + h * 0.42f}, Scale(colour, 1.0f - static_cast<float>(k) * 0.08f));
  }
}

void PaintTree(Canvas& c, float x, float base, float h, C colour) {
  c.Rect(x - 0.6f, base - h * 0.45f, x + 0.6f, base, Rgb(90, 64, 40));
  c.Ellipse(x, base - h * 0.65f, h * 0.32f, h * 0.35f, colour);
  c.Ellipse(x - h * 0.1f, base - h * 0.75f, h * 0.18f, h * 0.16f, Mix(colour, Rgb(255, 255, 200), 0.2f));
}

void PaintPerson(Canvas& c, float x, float base, C coat, float h = 4.0f) {
  c.Rect(x - h * 0.14f, base - h * 0.75f, x + h * 0.14f, base, coat);
  c.Ellipse(x, base - h * 0.85f, h * 0.14f, h * 0.14f, Rgb(230, 190, 150));
}

// A drilling tower: a lattice of two slanted legs with cross braces, the crown on top.
void PaintDerrick(Canvas& c, float x, float base, float h, C colour) {
  const float w = h * 0.22f;
  c.Line(x - w, base, x - w * 0.2f, base - h, 1.0f, colour);
  c.Line(x + w, base, x + w * 0.2f, base - h, 1.0f, colour);
  for (int k = 0; k < 6; ++k) {
    const float t0 = static_cast<float>(k) / 6.0f, t1 = static_cast<float>(k + 1) / 6.0f;
    const float l0 = x - w + (w * 0.8f) * t0, r0 = x + w - (w * 0.8f) * t0;
    const float l1 = x - w + (w * 0.8f) * t1, r1 = x + w - (w * 0.8f) * t1;
    c.Line(l0, base - h * t0, r1, base - h * t1, 0.4f, colour);
    c.Line(r0, base - h * t0, l1, base - h * t1, 0.4f, colour);
    c.Line(l0, base - h * t0, r0, base - h * t0, 0.4f, colour);
  }
  c.Rect(x - w * 0.35f, base - h - 1.5f, x + w * 0.35f, base - h, colour);
}

// A round tank with a domed top.
void PaintTank(Canvas& c, float x, float base, float w, float h, C colour) {
  c.Rect(x, base - h, x + w, base, colour);
  c.Rect(x + w * 0.7f, base - h, x + w, base, Scale(colour, 0.8f));
  c.Rect(x + w * 0.1f, base - h, x + w * 0.25f, base, Mix(colour, Rgb(255, 255, 255), 0.3f));
  c.Ellipse(x + w * 0.5f, base - h, w * 0.5f, w * 0.15f, Mix(colour, Rgb(255, 255, 255), 0.15f));
  for (float y = base - h * 0.7f; y < base; y += h * 0.3f) c.Line(x, y, x + w, y, 0.3f, Scale(colour, 0.7f));
}

// ---------------------------------------------------------------------------------------------
// Vehicles (seen from the side, the front to the right unless `flip`)

struct Pose {
  float x, base, scale;
  bool flip = false;
  float tilt = 0.0f;  // radians, about the vehicle's middle
};

// Maps a vehicle's own coordinates (0..20 long, 0 at the road, up negative) through the pose.
std::vector<float> Place(const Pose& p, std::initializer_list<float> local) {
  std::vector<float> out;
  const float cs = std::cos(p.tilt), sn = std::sin(p.tilt);
  const float* v = local.begin();
  for (size_t i = 0; i + 1 < local.size(); i += 2) {
    float lx = v[i] - 10.0f, ly = v[i + 1];
    if (p.flip) lx = -lx;
    const float rx = lx * cs - ly * sn, ry = lx * sn + ly * cs;
    out.push_back(p.x + rx * p.scale);
    out.push_back(p.base + ry * p.scale);
  }
  return out;
}

void Wheel(Canvas& c, const Pose& p, float lx) {
  const std::vector<float> at = Place(p, {lx, -1.6f});
  c.Ellipse(at[0], at[1], 1.6f * p.scale, 1.6f * p.scale, kTyre);
  c.Ellipse(at[0], at[1], 0.7f * p.scale, 0.7f * p.scale, kSteel);
}

void LightBar(Canvas& c, const Pose& p, float lx, float ly, bool on) {
  const std::vector<float> at = Place(p, {lx, ly});
  c.Rect(at[0] - 1.0f * p.scale, at[1] - 0.5f * p.scale, at[0] + 1.0f * p.scale, at[1] + 0.4f * p.scale, on ? Rgb(150, 190, 255) : Rgb(30, 60, 160));
  if (on) c.Glow(at[0], at[1], 6.0f * p.scale, kBlue, 0.7f);
}

void PaintCar(Canvas& c, const Pose& p, C body, bool crumpled = false) {
  if (crumpled)
    c.Poly(Place(p, {1, -1.5f, 19, -1.5f, 19, -4.5f, 15, -5, 12, -6.5f, 6, -8, 3, -5, 1, -4.5f}), body);
  else
    c.Poly(Place(p, {1, -1.5f, 19, -1.5f, 19, -4.5f, 15, -5, 12, -8, 5, -8, 3, -5, 1, -4.5f}), body);
  c.Poly(Place(p, {5.6f, -5.2f, 8.2f, -5.2f, 8.2f, -7.3f, 6, -7.3f}), kGlass);
  c.Poly(Place(p, {9, -5.2f, 13.6f, -5.2f, 11.8f, -7.3f, 9, -7.3f}), kGlass);
  Wheel(c, p, 5);
  Wheel(c, p, 15);
}

// A fire engine; with `ladder` a turntable ladder on its roof.
void PaintFireEngine(Canvas& c, const Pose& p, bool ladder = true) {
  c.Poly(Place(p, {0, -1.5f, 20, -1.5f, 20, -6, 19, -9.5f, 15, -9.5f, 15, -8.5f, 0, -8.5f}), kFireRed);
  c.Poly(Place(p, {16, -6, 19.4f, -6, 18.6f, -9, 16, -9}), kGlass);
  c.Poly(Place(p, {0, -4.5f, 20, -4.5f, 20, -3.7f, 0, -3.7f}), kWhite);
  for (float x = 1.5f; x < 14.0f; x += 4.2f) c.Poly(Place(p, {x, -5.2f, x + 3.4f, -5.2f, x + 3.4f, -8, x, -8}), Scale(kFireRed, 0.82f));
  if (ladder) {
    const std::vector<float> a = Place(p, {1, -9.2f}), b = Place(p, {14, -9.6f});
    c.Line(a[0], a[1], b[0], b[1], 0.9f * p.scale, kSteel);
    for (float t = 0.1f; t < 1.0f; t += 0.15f)
      c.Line(a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t - 0.4f * p.scale, a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t + 0.4f * p.scale,
             0.3f * p.scale, Rgb(90, 90, 96));
  }
  LightBar(c, p, 17, -10, c.Blink());
  Wheel(c, p, 4);
  Wheel(c, p, 16);
}

// A turntable ladder reaching up to (tx, ty) from the truck.
void PaintTurntableLadder(Canvas& c, const Pose& p, float tx, float ty) {
  PaintFireEngine(c, p, false);
  const std::vector<float> a = Place(p, {6, -9});
  c.Line(a[0], a[1], tx, ty, 1.0f * p.scale, kSteel);
  for (float t = 0.05f; t < 1.0f; t += 0.07f) {
    const float x = a[0] + (tx - a[0]) * t, y = a[1] + (ty - a[1]) * t;
    c.Line(x - 0.4f * p.scale, y, x + 0.4f * p.scale, y, 0.25f * p.scale, Rgb(90, 90, 96));
  }
  c.Rect(tx - 1.2f * p.scale, ty - 1.4f * p.scale, tx + 1.2f * p.scale, ty, kFireRed);
}

void PaintAmbulance(Canvas& c, const Pose& p) {
  c.Poly(Place(p, {0, -1.5f, 20, -1.5f, 20, -5, 17, -6.5f, 15, -10, 0, -10}), kWhite);
  c.Poly(Place(p, {15.5f, -6.5f, 17.5f, -6.5f, 15.3f, -9.4f}), kGlass);
  c.Poly(Place(p, {0, -4.8f, 20, -4.8f, 20, -3.8f, 0, -3.8f}), Rgb(210, 36, 30));
  c.Poly(Place(p, {6.2f, -6, 7.8f, -6, 7.8f, -9, 6.2f, -9}), Rgb(210, 36, 30));
  c.Poly(Place(p, {5.5f, -6.8f, 8.5f, -6.8f, 8.5f, -8.2f, 5.5f, -8.2f}), Rgb(210, 36, 30));
  LightBar(c, p, 14, -10.4f, c.Blink());
  LightBar(c, p, 2, -10.4f, c.Blink(1));
  Wheel(c, p, 4);
  Wheel(c, p, 16);
}

void PaintPoliceCar(Canvas& c, const Pose& p) {
  PaintCar(c, p, kWhite);
  c.Poly(Place(p, {1, -2.8f, 19, -2.8f, 19, -4.2f, 1, -4.2f}), kPoliceGreen);
  LightBar(c, p, 9.5f, -8.4f, c.Blink(1));
}

void PaintTruck(Canvas& c, const Pose& p, C cab, C box) {
  c.Poly(Place(p, {0, -1.5f, 14, -1.5f, 14, -10, 0, -10}), box);
  c.Poly(Place(p, {14.5f, -1.5f, 20, -1.5f, 20, -5, 19, -8.5f, 14.5f, -8.5f}), cab);
  c.Poly(Place(p, {16, -5.5f, 19.2f, -5.5f, 18.6f, -7.8f, 16, -7.8f}), kGlass);
  Wheel(c, p, 3);
  Wheel(c, p, 7);
  Wheel(c, p, 17);
}

// A helicopter at (x, y): body, tail boom, skids; the rotor turns through the loop.
void PaintHelicopter(Canvas& c, float x, float y, float s, C body, C stripe) {
  c.Line(x - 9 * s, y - 1 * s, x - 1 * s, y, 1.4f * s, body);
  c.Poly({x - 10 * s, y - 4 * s, x - 8.5f * s, y - 4 * s, x - 8 * s, y - 0.5f * s, x - 10 * s, y - 1 * s}, body);
  c.Ellipse(x + 2 * s, y, 5 * s, 3 * s, body);
  c.Ellipse(x + 4.2f * s, y - 0.6f * s, 2.2f * s, 1.6f * s, kGlass);
  c.Rect(x - 2 * s, y + 0.4f * s, x + 6 * s, y + 1.1f * s, stripe);
  c.Line(x - 2 * s, y + 4 * s, x + 6 * s, y + 4 * s, 0.5f * s, Rgb(40, 40, 44));
  c.Line(x, y + 2.5f * s, x, y + 4 * s, 0.4f * s, Rgb(40, 40, 44));
  c.Line(x + 4 * s, y + 2.5f * s, x + 4 * s, y + 4 * s, 0.4f * s, Rgb(40, 40, 44));
  c.Rect(x + 1.5f * s, y - 4 * s, x + 2.5f * s, y - 3 * s, Rgb(40, 40, 44));
  const float span = 9.0f * s * (0.6f + 0.4f * std::fabs(c.Wave(0.4f)));
  c.Line(x + 2 * s - span, y - 4 * s, x + 2 * s + span, y - 4 * s, 0.5f * s, Rgb(30, 30, 34), 0.8f);
  c.Ellipse(x + 2 * s, y - 4 * s, 9 * s, 0.6f * s, Rgb(40, 40, 44), 0.25f);
}

// A ship in the water at `water`, its bow to the right unless `flip`; `sink` (0..1) sinks its
// stern, tilting it.
void PaintShip(Canvas& c, float x, float water, float length, C hull, float sink, bool flip = false) {
  Pose p{x, water, length / 20.0f, flip, -sink * 0.35f};
  c.Poly(Place(p, {0, 2, 20, 2, 21, -3, 0, -3}), hull);
  c.Poly(Place(p, {0, -2.4f, 21, -2.4f, 21, -3, 0, -3}), kWhite);
  c.Poly(Place(p, {2, -3, 8, -3, 8, -7, 2, -7}), kWhite);
  c.Poly(Place(p, {3, -7, 5, -7, 5, -10, 3, -10}), Rgb(60, 60, 64));
  for (float bx = 9; bx < 19; bx += 3.2f) c.Poly(Place(p, {bx, -3, bx + 3, -3, bx + 3, -5.5f, bx, -5.5f}), bx < 12 ? Rgb(200, 80, 40) : Rgb(40, 100, 170));
}

// A lifeboat or fire boat with a light.
void PaintBoat(Canvas& c, float x, float water, float s, C hull) {
  c.Poly({x - 5 * s, water - 1.5f * s, x + 6 * s, water - 1.5f * s, x + 4 * s, water + 0.8f * s, x - 4.5f * s, water + 0.8f * s}, hull);
  c.Rect(x - 2 * s, water - 4 * s, x + 2 * s, water - 1.5f * s, kWhite);
  c.Rect(x - 1.4f * s, water - 3.4f * s, x + 1.4f * s, water - 2.5f * s, kGlass);
  c.Line(x - 6 * s, water + 1.0f * s, x - 12 * s, water + 1.0f * s, 0.6f * s, Rgb(230, 240, 250), 0.6f);
  if (c.Blink()) c.Glow(x, water - 4.4f * s, 4 * s, kBlue, 0.8f);
}

// A wolf standing on `base`, facing right unless `flip`; `stride` swings its legs. With brown fur
// it is a search dog.
void PaintWolf(Canvas& c, float x, float base, float s, bool flip, float stride, C fur) {
  const float d = flip ? -1.0f : 1.0f;
  const C dark = Scale(fur, 0.6f);
  for (int k = 0; k < 4; ++k) {
    const float lx = x + d * (-2.4f + static_cast<float>(k) * 1.6f) * s;
    const float swing = ((k & 1) != 0 ? stride : -stride) * s;
    c.Line(lx, base - 2.4f * s, lx + swing * d, base, 0.55f * s, dark);
  }
  c.Line(x - d * 2.8f * s, base - 3.4f * s, x - d * 5.2f * s, base - 2.0f * s, 0.8f * s, fur);  // the tail
  c.Ellipse(x, base - 3.0f * s, 3.2f * s, 1.3f * s, fur);
  c.Ellipse(x, base - 2.4f * s, 2.4f * s, 0.6f * s, Mix(fur, kWhite, 0.4f), 0.7f);
  c.Ellipse(x + d * 3.4f * s, base - 4.1f * s, 1.2f * s, 1.0f * s, fur);
  c.Poly({x + d * 4.2f * s, base - 4.5f * s, x + d * 5.9f * s, base - 3.7f * s, x + d * 4.2f * s, base - 3.4f * s}, fur);
  c.Poly({x + d * 3.0f * s, base - 4.8f * s, x + d * 3.4f * s, base - 6.2f * s, x + d * 3.9f * s, base - 4.8f * s}, dark);
}

// A wheel loader with its bucket raised by `lift`, the bucket to the right unless the pose's flip.
void PaintWheelLoader(Canvas& c, const Pose& p, float lift) {
  const C body = Rgb(236, 176, 30);
  c.Poly(Place(p, {0, -3, 12, -3, 12, -8.5f, 2, -8.5f, 0, -6.5f}), body);
  c.Poly(Place(p, {5, -8.5f, 11, -8.5f, 11, -15, 6, -15}), body);
  c.Poly(Place(p, {6.8f, -9.4f, 10.2f, -9.4f, 10.2f, -14, 7.3f, -14}), kGlass);
  c.Poly(Place(p, {4.5f, -15, 11.6f, -15, 11.6f, -16, 4.5f, -16}), Rgb(60, 60, 64));
  const std::vector<float> a = Place(p, {11, -8}), b = Place(p, {18, -4 - lift});
  c.Line(a[0], a[1], b[0], b[1], 1.3f * p.scale, Scale(body, 0.8f));
  c.Poly(Place(p, {16, -0.8f - lift, 22.5f, -0.8f - lift, 22.5f, -6 - lift, 18, -7.5f - lift}), Rgb(70, 70, 74));
  for (const float lx : {3.5f, 14.5f}) {
    const std::vector<float> at = Place(p, {lx, -2.6f});
    c.Ellipse(at[0], at[1], 2.6f * p.scale, 2.6f * p.scale, kTyre);
    c.Ellipse(at[0], at[1], 1.1f * p.scale, 1.1f * p.scale, Rgb(200, 160, 40));
  }
  const std::vector<float> beacon = Place(p, {8, -16.6f});
  c.Ellipse(beacon[0], beacon[1], 0.6f * p.scale, 0.5f * p.scale, c.Blink() ? Rgb(255, 170, 40) : Rgb(120, 70, 20));
  if (c.Blink()) c.Glow(beacon[0], beacon[1], 5.0f * p.scale, Rgb(255, 150, 30), 0.7f);
}

// A coach for taking people away: a long white body, a row of windows, a blue band, a light bar.
void PaintCoach(Canvas& c, const Pose& p) {
  c.Poly(Place(p, {0, -1.5f, 20, -1.5f, 20, -10.5f, 19, -11.5f, 0, -11.5f}), kWhite);
  c.Poly(Place(p, {0, -4.4f, 20, -4.4f, 20, -3.4f, 0, -3.4f}), Rgb(40, 80, 170));
  for (float x = 1.2f; x < 16.0f; x += 3.0f) c.Poly(Place(p, {x, -6.5f, x + 2.4f, -6.5f, x + 2.4f, -10, x, -10}), kGlass);
  c.Poly(Place(p, {17, -5, 19.6f, -5, 19.6f, -10.4f, 17, -10.4f}), kGlass);
  LightBar(c, p, 18, -11.9f, c.Blink());
  Wheel(c, p, 3.5f);
  Wheel(c, p, 16.5f);
}

// A firefighter in a protective suit: a broad suit, a hood with a dark visor, a breathing set.
void PaintHazmat(Canvas& c, float x, float base, C suit, float h = 6.0f) {
  c.Rect(x - h * 0.2f, base - h * 0.78f, x + h * 0.2f, base, suit);
  c.Rect(x - h * 0.2f, base - h * 0.78f, x - h * 0.08f, base, Scale(suit, 0.8f));
  c.Ellipse(x, base - h * 0.86f, h * 0.18f, h * 0.17f, suit);
  c.Rect(x - h * 0.02f, base - h * 0.92f, x + h * 0.16f, base - h * 0.82f, Rgb(30, 40, 50));
}

// A person lying on the ground, the head to the right.
void PaintLyingPerson(Canvas& c, float x, float base, C coat, float h = 5.0f) {
  c.Rect(x - h * 0.5f, base - h * 0.22f, x + h * 0.3f, base, coat);
  c.Ellipse(x + h * 0.45f, base - h * 0.13f, h * 0.14f, h * 0.14f, Rgb(230, 190, 150));
}

// A person in the water up to the shoulders, arms waving in turn, a ring of spray round it.
void PaintDrowning(Canvas& c, float x, float water, float s, C coat, int which) {
  const bool up = c.Blink(which);
  c.Ellipse(x, water + 0.4f * s, 3.2f * s, 0.8f * s, Rgb(230, 240, 248), 0.55f);
  c.Rect(x - 0.9f * s, water - 1.2f * s, x + 0.9f * s, water + 0.2f * s, coat);
  c.Ellipse(x, water - 2.0f * s, 0.8f * s, 0.8f * s, Rgb(230, 190, 150));
  c.Line(x - 0.8f * s, water - 1.0f * s, x - (up ? 2.2f : 1.6f) * s, water - (up ? 4.4f : 3.0f) * s, 0.5f * s, coat);
  c.Line(x + 0.8f * s, water - 1.0f * s, x + (up ? 1.6f : 2.2f) * s, water - (up ? 3.0f : 4.4f) * s, 0.5f * s, coat);
  for (int k = 0; k < 3; ++k) {
    const float a = static_cast<float>(k) * 2.1f + c.Phase() * 6.28f;
    c.Ellipse(x + std::cos(a) * 2.4f * s, water - 0.2f * s - std::fabs(std::sin(a)) * 0.8f * s, 0.4f * s, 0.3f * s, kWhite, 0.8f);
  }
}

// Bubbles rising from (x, y) towards the surface at `water`, one place further each frame.
void PaintBubbles(Canvas& c, float x, float y, float water, uint32_t seed) {
  for (int k = 0; k < 5; ++k) {
    const float t = std::fmod(static_cast<float>(k) / 5.0f + c.Phase(), 1.0f);
    const float by = y + (water - y) * t;
    c.Ellipse(x + (Rand(k, 1, seed) - 0.5f) * 2.0f, by, 0.5f, 0.5f, Rgb(220, 236, 246), 0.7f);
  }
}

// A fire-fighting plane at (x, y) flying to the right, its tank opened by `dropping`.
void PaintFirePlane(Canvas& c, float x, float y, bool dropping) {
  c.Poly({x - 9, y, x + 8, y - 1, x + 10, y + 1, x - 8, y + 2}, kWhite);
  c.Poly({x - 9, y + 0.6f, x + 9, y - 0.2f, x + 9.6f, y + 0.8f, x - 8.6f, y + 1.4f}, kFireRed);
  c.Poly({x - 2, y + 0.5f, x + 3, y + 0.5f, x - 1, y + 6, x - 4, y + 6}, Rgb(210, 210, 214));
  c.Poly({x - 9, y, x - 7, y - 5, x - 5.5f, y}, kFireRed);
  c.Rect(x + 5, y - 0.6f, x + 7.5f, y + 0.4f, kGlass);
  if (!dropping) return;
  for (int k = 0; k < 7; ++k)
    c.Ellipse(x - 2 - static_cast<float>(k) * 2.2f, y + 3 + static_cast<float>(k) * 2.4f, 1.4f + static_cast<float>(k) * 0.6f,
              1.0f + static_cast<float>(k) * 0.5f, Rgb(220, 232, 244), 0.55f);
}

// A floodlight mast with its beam down to (tx, ty).
void PaintFloodlight(Canvas& c, float x, float base, float h, float tx, float ty, float strength) {
  c.Line(x, base, x, base - h, 0.7f, Rgb(90, 90, 96));
  c.Rect(x - 2.5f, base - h - 1.5f, x + 2.5f, base - h, Rgb(250, 250, 230));
  c.Beam(x, base - h, tx, ty, 20.0f, Rgb(255, 250, 210), strength);
}

// ---------------------------------------------------------------------------------------------
// The missions' scenes

// The crossing in the town centre: two crashed cars, smoke from a bonnet, a fire engine and an
// ambulance with turning lights, a police car, traffic lights.
void Crossing(Canvas& c) {
  PaintSky(c, Sky::kDay, 40, 1);
  PaintStreet(c, -4, 132, 52, 18, 34, 0.1f, 11);
  c.Rect(0, 52, 128, 96, Rgb(88, 90, 92));
  c.Rect(0, 52, 128, 55, Rgb(170, 166, 158));
  c.Poly({50, 55, 78, 55, 104, 96, 24, 96}, Rgb(76, 78, 80));  // the crossing road
  for (float y = 62; y < 96; y += 8) c.Rect(56 - (y - 55) * 0.1f, y, 72 + (y - 55) * 0.1f, y + 2.4f, Rgb(220, 220, 214), 0.8f);
  for (float x = 4; x < 128; x += 14) c.Rect(x, 73, x + 7, 74, Rgb(220, 220, 214), 0.7f);
  // Traffic light at the corner, blinking amber.
  c.Rect(46, 34, 47, 58, Rgb(40, 40, 44));
  c.Rect(44.5f, 34, 48.5f, 42, Rgb(30, 30, 34));
  c.Ellipse(46.5f, 38, 1.2f, 1.2f, c.Blink() ? Rgb(255, 180, 30) : Rgb(90, 60, 20));
  if (c.Blink()) c.Glow(46.5f, 38, 5, Rgb(255, 160, 30), 0.6f);
  // The wreck: two cars pushed into each other, one turned.
  PaintCar(c, Pose{60, 80, 1.5f, false, 0.18f}, Rgb(40, 80, 170), true);
  PaintCar(c, Pose{82, 78, 1.4f, true, -0.1f}, Rgb(200, 170, 40), true);
  c.Rect(64, 79, 86, 81, Rgb(40, 36, 30), 0.4f);
  for (int i = 0; i < 8; ++i) c.Rect(60.0f + Rand(i, 1, 5) * 28.0f, 81.0f + Rand(i, 2, 5) * 4.0f, 61.0f + Rand(i, 1, 5) * 28.0f, 81.6f + Rand(i, 2, 5) * 4.0f, Rgb(200, 220, 230), 0.8f);
  PaintSmoke(c, 72, 70, 4.0f, Rgb(110, 108, 104), 0.6f, 3, 7);
  PaintFire(c, 71, 74, 5.0f, 7);
  PaintFireEngine(c, Pose{24, 70, 1.5f, false});
  PaintAmbulance(c, Pose{108, 86, 1.5f, true});
  PaintPoliceCar(c, Pose{106, 64, 1.1f, true});
  PaintPerson(c, 88, 88, kWhite, 5.5f);
  PaintPerson(c, 44, 76, Rgb(50, 60, 90), 5.5f);
  PaintPerson(c, 94, 89, Rgb(236, 120, 40), 5.5f);
  c.Rect(92, 87, 101, 88.5f, Rgb(240, 240, 240));  // the stretcher
}

// Burning houses of the old quarter at dusk: fires in the windows and on the roofs, smoke
// pouring up, a turntable ladder reaching up, people in the lane.
void OldQuarterFire(Canvas& c) {
  PaintSky(c, Sky::kSmoky, 50, 2);
  PaintStreet(c, -6, 134, 72, 26, 42, 0.2f, 22);
  PaintHouse(c, 50, 72, 22, 40, Rgb(170, 130, 100), Rgb(100, 40, 30), true, 0.0f, 4, true);
  PaintHouse(c, 73, 72, 18, 34, Rgb(190, 170, 140), Rgb(120, 50, 40), true, 0.0f, 5, true);
  PaintSmoke(c, 60, 24, 9.0f, kSmoke, 0.45f, 9);
  PaintSmoke(c, 82, 32, 7.0f, Rgb(70, 64, 60), 0.5f, 10);
  PaintFire(c, 58, 34, 18.0f, 1);
  PaintFire(c, 82, 40, 13.0f, 2);
  for (int i = 0; i < 4; ++i) PaintFire(c, 55.0f + static_cast<float>(i) * 9.0f, 50.0f + static_cast<float>(i % 2) * 10.0f, 6.0f, 30 + static_cast<uint32_t>(i));
  c.Rect(0, 72, 128, 96, Rgb(96, 88, 80));
  for (int i = 0; i < 30; ++i) {
    const float x = Rand(i, 1, 8) * 128, y = 74 + Rand(i, 2, 8) * 22;
    c.Rect(x, y, x + 3, y + 1.2f, Rgb(120, 110, 100), 0.6f);  // cobbles
  }
  c.Glow(66, 70, 40, Rgb(255, 110, 30), 0.25f);
  PaintTurntableLadder(c, Pose{30, 88, 1.7f}, 52, 42);
  PaintFireEngine(c, Pose{106, 92, 1.6f, true});
  PaintPerson(c, 70, 86, Rgb(40, 40, 40), 6);
  PaintPerson(c, 75, 87, Rgb(40, 40, 40), 6);
  c.Line(72, 84, 60, 60, 0.6f, Rgb(210, 230, 255), 0.7f);  // a jet of water
  c.Line(77, 85, 78, 56, 0.6f, Rgb(210, 230, 255), 0.7f);
}

// The old town flooded by the river: houses standing in brown water, people on a roof, a boat and
// a helicopter, rain.
void Flood(Canvas& c) {
  PaintSky(c, Sky::kRain, 44, 3);
  PaintStreet(c, -4, 132, 66, 22, 38, 0.15f, 33);
  PaintCar(c, Pose{20, 70, 1.2f, false, 0.1f}, Rgb(160, 40, 40));
  PaintTree(c, 118, 70, 14, Rgb(60, 100, 50));
  PaintWater(c, 0, 62, 128, 96, Rgb(70, 60, 40), Rgb(140, 126, 96), 3);
  for (int i = 0; i < 5; ++i) {
    const float x = 10.0f + static_cast<float>(i) * 26.0f;
    c.Line(x, 62 + c.Wave(static_cast<float>(i)) * 0.6f, x + 8, 62 + c.Wave(static_cast<float>(i) + 1.0f) * 0.6f, 0.5f, Rgb(200, 190, 160), 0.7f);
  }
  c.Rect(34, 40, 50, 42, Rgb(90, 90, 96));  // a flat roof with people waiting on it
  PaintPerson(c, 39, 40, Rgb(200, 60, 40), 4.5f);
  PaintPerson(c, 44, 40, Rgb(60, 80, 160), 4);
  PaintBoat(c, 70 + c.Phase() * 6.0f, 78, 1.6f, Rgb(230, 100, 30));
  PaintHelicopter(c, 98, 20 + c.Wave(0) * 1.5f, 1.3f, kWhite, Rgb(210, 36, 30));
  c.Line(100.6f, 26 + c.Wave(0) * 1.5f, 100.6f, 46, 0.3f, Rgb(30, 30, 30));
  for (int i = 0; i < 6; ++i) {  // things drifting past
    const float x = std::fmod(Rand(i, 1, 13) * 128.0f + c.Phase() * 10.0f, 128.0f), y = 70 + Rand(i, 2, 13) * 22;
    c.Rect(x, y, x + 3, y + 1, Rgb(110, 80, 50));
  }
  PaintRain(c, 0.35f, 3);
}

// The winter rescue: a snowed-in village below the forest in falling snow, a snowbank across the
// road with a car buried in it, a wheel loader clearing it, a person buried under the snow found
// by a search dog, wolves at the forest's edge and an evacuation coach waiting.
void WinterRescue(Canvas& c) {
  PaintSky(c, Sky::kSnow, 46, 41);
  c.Poly({0, 48, 22, 38, 46, 44, 78, 32, 104, 40, 128, 36, 128, 58, 0, 58}, Rgb(214, 222, 234));  // the hills
  c.Poly({0, 52, 30, 44, 60, 50, 90, 42, 128, 48, 128, 61, 0, 61}, Rgb(196, 206, 222));
  for (int i = 0; i < 22; ++i) {
    const float x = Rand(i, 1, 41) * 70.0f - 4.0f, base = 54 + Rand(i, 2, 41) * 8, h = 9 + Rand(i, 3, 41) * 7;
    PaintPine(c, x, base, h, Rgb(34, 66, 52));
    c.Poly({x, base - h, x + h * 0.12f, base - h * 0.78f, x - h * 0.12f, base - h * 0.78f}, Rgb(240, 244, 250));  // snow on the top
    c.Rect(x - h * 0.3f, base - h * 0.4f, x + h * 0.3f, base - h * 0.36f, Rgb(236, 240, 248), 0.8f);
  }
  PaintHouse(c, 82, 60.5f, 16, 14, Rgb(190, 150, 120), Rgb(240, 244, 250), true, 0.6f, 411);
  PaintHouse(c, 101, 60.5f, 20, 17, Rgb(200, 190, 170), Rgb(236, 240, 248), true, 0.7f, 412);
  c.Gradient(0, 60, 128, 96, Rgb(214, 222, 236), Rgb(246, 248, 252));  // the snowfield
  for (int i = 0; i < 12; ++i) c.Ellipse(Rand(i, 4, 41) * 128, 64 + Rand(i, 5, 41) * 30, 6 + Rand(i, 6, 41) * 8, 1.0f, Rgb(170, 184, 210), 0.35f);
  c.Poly({66, 62, 74, 62, 98, 96, 72, 96}, Rgb(170, 176, 188));  // the cleared road
  c.Poly({68, 62, 72, 62, 86, 96, 82, 96}, Rgb(150, 156, 170), 0.5f);
  // The snowbank across the road, a car's roof and a side window showing out of it.
  PaintCar(c, Pose{80, 78, 1.3f, true, 0.05f}, Rgb(170, 40, 40));
  c.Ellipse(80, 78, 19, 6.5f, Rgb(236, 240, 248));
  c.Ellipse(80, 76, 15, 4.0f, Rgb(250, 252, 255));
  c.Ellipse(80, 81, 18, 2.0f, Rgb(180, 192, 214), 0.5f);
  c.Poly(Place(Pose{80, 78, 1.3f, true, 0.05f}, {6, -6, 12, -6, 11.5f, -8, 6.5f, -8}), Rgb(170, 40, 40));
  // The wheel loader pushing at the bank, its bucket lifting and lowering through the loop.
  PaintWheelLoader(c, Pose{52, 84, 1.3f}, 1.5f + 1.5f * c.Wave(0));
  c.Ellipse(82 - 16, 82, 3.5f, 1.6f, Rgb(250, 252, 255), 0.9f);
  // The buried person: a hand and a cap out of a mound, the dog digging, a rescuer with a probe.
  c.Ellipse(22, 88, 9, 3.0f, Rgb(244, 246, 252));
  c.Ellipse(22, 89.5f, 9, 1.2f, Rgb(180, 192, 214), 0.5f);
  c.Ellipse(21, 85.6f, 1.3f, 0.9f, Rgb(200, 40, 40));
  c.Line(24, 86, 25.5f + c.Wave(0) * 0.6f, 82.5f, 0.6f, Rgb(230, 190, 150));
  PaintWolf(c, 33, 90, 0.9f, true, 0.6f * c.Wave(0, 2), Rgb(150, 100, 56));
  for (int k = 0; k < 3; ++k) c.Ellipse(28.5f + static_cast<float>(k) * 0.8f, 86.5f - std::fabs(c.Wave(static_cast<float>(k), 2)) * 2.0f, 0.6f, 0.5f, kWhite, 0.9f);
  PaintPerson(c, 11, 92, kFireRed, 6);
  c.Line(12.5f, 87, 17, 90.5f, 0.3f, kSteel);
  // Wolves coming out of the forest, a step further each quarter of the loop.
  for (int i = 0; i < 3; ++i) {
    const float x = 8.0f + static_cast<float>(i) * 9.0f + c.Phase() * 3.0f, base = 66.0f + static_cast<float>(i % 2) * 3.0f;
    PaintWolf(c, x, base, 1.0f, false, 0.7f * c.Wave(static_cast<float>(i), 2), Rgb(116, 118, 126));
  }
  PaintCoach(c, Pose{112, 94, 1.4f, true});
  PaintSnow(c, 0.85f, 41);
}

// A harbour in the rain: a ship sinking by the stern with people on its deck, the ship that rammed
// it, a high-rise burning by the water, fire boats, divers by the sunken cars.
void HarbourInRain(Canvas& c) {
  PaintSky(c, Sky::kRain, 47, 42);
  for (int i = 0; i < 14; ++i) {  // the far shore's town, grey in the rain
    const float x = 34.0f + static_cast<float>(i) * 7.0f, h = 3 + Rand(i, 1, 42) * 8;
    c.Rect(x, 44 - h, x + 6.2f, 46, Rgb(104, 110, 118));
  }
  PaintWater(c, 0, 46, 128, 96, Rgb(20, 34, 48), Rgb(92, 104, 114), 42);
  // The quay and the burning high-rise on it.
  c.Rect(0, 56, 36, 62, Rgb(120, 120, 118));
  c.Rect(0, 62, 36, 64, Rgb(50, 50, 52));
  c.Rect(6, 8, 26, 56, Rgb(150, 156, 164));
  c.Rect(22, 8, 26, 56, Rgb(120, 126, 134));
  c.Rect(5, 6, 27, 8, Rgb(90, 94, 100));
  for (int row = 0; row < 12; ++row)
    for (int col = 0; col < 4; ++col) {
      const float x = 8.0f + static_cast<float>(col) * 4.4f, y = 10.0f + static_cast<float>(row) * 3.8f;
      const bool burnt = row >= 2 && row <= 5 && col >= 1;
      c.Rect(x, y, x + 2.6f, y + 2.2f, burnt ? Rgb(40, 26, 20) : Rgb(84, 110, 134));
    }
  PaintSmoke(c, 18, 4, 7.0f, kSmoke, 0.6f, 421, 7);
  PaintFire(c, 17, 20, 7.0f, 422);
  PaintFire(c, 21, 28, 5.0f, 423);
  // The sinking ship, tilted by its sunken stern, people on the high bow.
  const Pose ship{80, 66, 2.0f, false, -0.22f};
  PaintShip(c, 80, 66, 40, Rgb(130, 34, 30), 0.63f);
  const C vests[3] = {Rgb(255, 224, 0), Rgb(240, 240, 240), Rgb(255, 224, 0)};
  for (int i = 0; i < 3; ++i) {
    const std::vector<float> at = Place(ship, {11.0f + static_cast<float>(i) * 4.2f, -5.5f});
    PaintPerson(c, at[0], at[1], vests[i], 5);
  }
  c.Rect(58, 66, 104, 71, Rgb(60, 72, 84), 0.85f);  // the water closing over the stern
  for (int k = 0; k < 6; ++k) {
    const float x = 58.0f + static_cast<float>(k) * 4.0f + c.Wave(static_cast<float>(k)) * 1.0f;
    c.Ellipse(x, 66.5f, 2.4f, 0.7f, Rgb(220, 232, 240), 0.6f);
  }
  // The ship that rammed it, its bow pointing left, backing off through the loop.
  PaintShip(c, 122 + c.Phase() * 3.0f, 70, 30, Rgb(40, 60, 80), 0.0f, true);
  // Sunken cars under the surface by the quay, with marker buoys, divers and their bubbles.
  for (int i = 0; i < 2; ++i) {
    const float x = 16.0f + static_cast<float>(i) * 22.0f, y = 84.0f + static_cast<float>(i) * 4.0f;
    c.Ellipse(x, y, 6.5f, 2.0f, Rgb(70, 100, 96), 0.6f);
    c.Ellipse(x + 0.5f, y - 1.2f, 3.4f, 1.1f, Rgb(110, 40, 40), 0.5f);
    PaintBubbles(c, x - 2, y, y - 8, 424 + static_cast<uint32_t>(i));
    c.Line(x + 7, y - 8, x + 7, y - 10.5f, 0.3f, Rgb(60, 60, 60));
    c.Ellipse(x + 7, y - 8.4f, 1.2f, 1.2f, Rgb(240, 110, 30));
    const float bob = c.Wave(static_cast<float>(i)) * 0.4f;
    c.Rect(x + 1.8f, y - 8.2f + bob, x + 2.8f, y - 6.4f + bob, Rgb(240, 200, 30));  // a diver with his tank
    c.Ellipse(x + 3.4f, y - 7.8f + bob, 1.4f, 1.3f, Rgb(24, 24, 28));
    c.Rect(x + 3.2f, y - 8.4f + bob, x + 4.8f, y - 7.7f + bob, Rgb(90, 200, 220));
  }
  // Fire boats, one cooling the high-rise, one by the sinking ship.
  PaintBoat(c, 42 + c.Phase() * 3.0f, 72, 2.0f, kFireRed);
  c.Line(44, 64, 24, 26, 0.7f, Rgb(220, 235, 255), 0.7f);
  PaintBoat(c, 96 - c.Phase() * 3.0f, 82, 1.8f, kFireRed);
  PaintRain(c, 0.4f, 42);
}

// The chemical plant: laboratories and their terminals, a fenced chemical area where people lie
// contaminated, burning houses under a fire plane's drop, firefighters in protective suits, a
// decontamination truck with its shower tent.
void ChemicalPlant(Canvas& c) {
  PaintSky(c, Sky::kDusk, 46, 43);
  for (int i = 0; i < 2; ++i) {  // the plant's chimneys and tanks behind
    const float x = 8.0f + static_cast<float>(i) * 10.0f;
    c.Rect(x, 18, x + 3, 50, Rgb(150, 140, 130));
    c.Rect(x, 21, x + 3, 23, kFireRed);
    PaintSmoke(c, x + 1.5f, 15, 2.6f, Rgb(200, 196, 190), 0.8f, 430 + static_cast<uint32_t>(i), 6);
  }
  PaintTank(c, 28, 50, 12, 14, Rgb(200, 200, 196));
  c.Line(0, 44, 50, 44, 1.0f, Rgb(170, 120, 60));
  c.Rect(0, 46, 128, 96, Rgb(118, 120, 112));
  // The laboratories: flat white blocks with a band of windows, one burning.
  for (int i = 0; i < 2; ++i) {
    const float x = 42.0f + static_cast<float>(i) * 24.0f;
    c.Rect(x, 34, x + 20, 56, Rgb(226, 228, 224));
    c.Rect(x - 0.5f, 32.6f, x + 20.5f, 34, Rgb(110, 116, 120));
    c.Rect(x + 1.5f, 38, x + 18.5f, 43, i == 1 ? Rgb(40, 30, 26) : Rgb(90, 150, 190));
    c.Rect(x + 1.5f, 46, x + 18.5f, 50, Rgb(90, 150, 190));
    c.Rect(x + 8, 50, x + 12, 56, Rgb(80, 90, 100));
  }
  PaintSmoke(c, 78, 26, 5.0f, kSmoke, 0.5f, 433, 7);
  PaintFire(c, 78, 42, 7.0f, 434);
  // Terminals in front of the laboratories, their screens blinking.
  for (int i = 0; i < 3; ++i) {
    const float x = 44.0f + static_cast<float>(i) * 14.0f;
    c.Rect(x, 58, x + 4, 64, Rgb(70, 76, 84));
    const bool alarm = i == 1 && c.Blink();
    c.Rect(x + 0.7f, 59, x + 3.3f, 61, alarm ? Rgb(255, 60, 40) : Rgb(80, 230, 140));
    c.Glow(x + 2, 60, 3, alarm ? Rgb(255, 60, 40) : Rgb(80, 230, 140), 0.5f);
  }
  // The burning houses at the edge of the plant, and the fire plane dropping water over them.
  PaintHouse(c, 98, 58, 13, 14, Rgb(190, 170, 140), Rgb(120, 50, 40), true, 0.0f, 435, true);
  PaintHouse(c, 112, 58, 14, 18, Rgb(170, 150, 120), Rgb(100, 44, 34), true, 0.0f, 436, true);
  PaintSmoke(c, 112, 30, 5.0f, kSmoke, -0.4f, 437, 7);
  PaintFire(c, 104, 44, 7.0f, 438);
  PaintFire(c, 118, 38, 8.0f, 439);
  PaintFirePlane(c, 110 + c.Phase() * 10.0f, 17, true);
  // The chemical area: a fence round a poisoned yard with people lying and sitting in it.
  c.Rect(0, 62, 40, 84, Rgb(150, 160, 90), 0.5f);
  for (int k = 0; k < 6; ++k) {
    const float t = std::fmod(static_cast<float>(k) / 6.0f + c.Phase() * 0.5f, 1.0f);
    c.Ellipse(6 + static_cast<float>(k) * 6.0f, 72 - t * 10.0f, 6 + t * 4, 2.5f + t * 2, Rgb(190, 220, 70), 0.3f * (1.0f - t));
  }
  for (float x = 0; x < 41; x += 4) c.Line(x, 62, x, 66, 0.4f, Rgb(60, 60, 60));
  c.Line(0, 63, 40, 63, 0.25f, Rgb(90, 90, 90));
  c.Line(40, 62, 40, 84, 0.4f, Rgb(60, 60, 60));
  PaintLyingPerson(c, 10, 74, Rgb(90, 120, 60));
  PaintLyingPerson(c, 28, 80, Rgb(70, 90, 150));
  PaintPerson(c, 20, 72, Rgb(140, 60, 60), 4.5f);
  PaintPerson(c, 33, 70, Rgb(120, 130, 60), 4.5f);
  // The road in front: the decontamination truck with its tent, firefighters in suits.
  c.Rect(0, 84, 128, 96, Rgb(86, 86, 90));
  c.Rect(0, 84, 128, 85, Rgb(230, 200, 40));
  PaintTruck(c, Pose{66, 95, 1.4f}, kFireRed, Rgb(230, 230, 226));
  c.Poly({44, 95, 44, 84, 47, 82, 52, 82, 55, 84, 55, 95}, Rgb(240, 200, 40));  // the shower tent
  c.Rect(47.5f, 87, 51.5f, 95, Rgb(120, 100, 40));
  PaintHazmat(c, 28, 93, Rgb(220, 210, 60), 7);
  PaintHazmat(c, 36, 94, Rgb(220, 210, 60), 7);
  PaintHazmat(c, 92, 94, Rgb(236, 236, 230), 7);
  c.Line(94, 88, 104, 58, 0.6f, Rgb(210, 230, 255), 0.7f);
  PaintFireEngine(c, Pose{114, 95, 1.3f, true}, false);
}

// The container quay of the harbour: stacks of containers, a gantry crane, a ship, a fire among
// the containers and a fire boat.
void Harbour(Canvas& c) {
  PaintSky(c, Sky::kDay, 48, 6);
  PaintWater(c, 0, 48, 128, 96, Rgb(20, 50, 80), Rgb(70, 110, 140), 6);
  c.Rect(0, 58, 80, 70, Rgb(130, 128, 120));  // the quay
  c.Rect(0, 70, 80, 72, Rgb(60, 60, 60));
  const C boxes[5] = {Rgb(200, 70, 40), Rgb(40, 110, 170), Rgb(60, 140, 70), Rgb(220, 170, 40), Rgb(150, 150, 150)};
  for (int col = 0; col < 6; ++col)
    for (int row = 0; row < 3 - col % 2; ++row) {
      const float x = 4 + static_cast<float>(col) * 11, y = 58 - static_cast<float>(row + 1) * 5;
      const C b = boxes[Hash(col, row, 6) % 5];
      c.Rect(x, y, x + 10, y + 4.6f, b);
      for (float lx = x + 1; lx < x + 10; lx += 1.5f) c.Line(lx, y + 0.5f, lx, y + 4.1f, 0.25f, Scale(b, 0.75f));
    }
  // The gantry crane.
  c.Line(74, 70, 74, 22, 1.4f, Rgb(220, 80, 40));
  c.Line(62, 70, 62, 22, 1.4f, Rgb(220, 80, 40));
  c.Rect(40, 20, 112, 23, Rgb(220, 80, 40));
  const float trolley = 86 + c.Wave(0) * 6.0f;
  c.Rect(trolley - 2, 23, trolley + 2, 25, Rgb(60, 60, 60));
  c.Line(trolley, 25, trolley, 40, 0.3f, Rgb(30, 30, 30));
  c.Rect(trolley - 5, 40, trolley + 5, 44, boxes[1]);
  PaintShip(c, 104, 68, 40, Rgb(40, 50, 60), 0.0f);
  PaintSmoke(c, 30, 40, 6.0f, kSmoke, 0.5f, 61);
  PaintFire(c, 30, 48, 8.0f, 62);
  PaintBoat(c, 44 + c.Phase() * 8.0f, 86, 2.0f, kFireRed);
  c.Line(50, 78, 34, 52, 0.7f, Rgb(220, 235, 255), 0.7f);
}

// The motorway bridge over the valley: the bridge on its pillars, a lorry across the lanes with
// a fire, rescue vehicles on the bridge, a helicopter.
void MotorwayBridge(Canvas& c) {
  PaintSky(c, Sky::kDay, 56, 7);
  c.Poly({0, 46, 30, 40, 60, 56, 0, 70}, Rgb(90, 120, 70));
  c.Poly({70, 56, 100, 38, 128, 44, 128, 70}, Rgb(84, 114, 66));
  c.Rect(0, 64, 128, 96, Rgb(70, 110, 60));
  PaintWater(c, 40, 82, 90, 96, Rgb(40, 70, 90), Rgb(90, 130, 150), 7);
  for (int i = 0; i < 12; ++i) PaintPine(c, Rand(i, 1, 7) * 128, 70 + Rand(i, 2, 7) * 24, 8 + Rand(i, 3, 7) * 6, Rgb(40, 90, 50));
  for (float x = 14; x < 128; x += 28) c.Poly({x - 3, 48, x + 3, 48, x + 4, 86, x - 4, 86}, Rgb(170, 168, 160));
  c.Rect(0, 44, 128, 49, Rgb(190, 188, 180));
  c.Rect(0, 43, 128, 44, Rgb(120, 120, 120));
  PaintTruck(c, Pose{62, 44, 1.4f, false, -0.25f}, Rgb(40, 90, 170), Rgb(220, 220, 220));
  PaintCar(c, Pose{84, 44, 1.1f, true, 0.12f}, Rgb(150, 40, 40), true);
  PaintSmoke(c, 62, 26, 5.0f, kSmoke, 0.5f, 71);
  PaintFire(c, 62, 36, 6.0f, 72);
  PaintFireEngine(c, Pose{28, 44, 1.3f});
  PaintAmbulance(c, Pose{108, 44, 1.2f, true});
  PaintHelicopter(c, 100, 18 + c.Wave(0), 1.2f, kWhite, Rgb(210, 36, 30));
}

// The forest fire south of the reservoir: a burning hillside of pines under a wall of smoke, the
// reservoir in front, a fire plane dropping water.
void ForestFire(Canvas& c) {
  PaintSky(c, Sky::kSmoky, 50, 8);
  c.Poly({0, 56, 40, 36, 80, 46, 128, 34, 128, 72, 0, 72}, Rgb(60, 80, 40));
  for (int i = 0; i < 40; ++i) {
    const float x = Rand(i, 1, 8) * 128, base = 48 + Rand(i, 2, 8) * 24;
    PaintPine(c, x, base, 8 + Rand(i, 3, 8) * 6, Rand(i, 4, 8) < 0.4f ? Rgb(40, 30, 24) : Rgb(40, 84, 40));
  }
  for (int i = 0; i < 6; ++i) {
    const float x = 12.0f + static_cast<float>(i) * 20.0f + Rand(i, 5, 8) * 6.0f;
    const float base = 52 + Rand(i, 6, 8) * 10;
    PaintSmoke(c, x, base - 10, 6.0f, kSmoke, 0.4f, 80 + static_cast<uint32_t>(i), 7);
    PaintFire(c, x, base, 8.0f + Rand(i, 7, 8) * 4.0f, 90 + static_cast<uint32_t>(i));
  }
  PaintWater(c, 0, 72, 128, 96, Rgb(30, 50, 70), Rgb(150, 100, 70), 8);
  // The plane crosses the picture through the loop.
  const float px = 20 + c.Phase() * 60.0f;
  c.Poly({px - 8, 20, px + 8, 19, px + 10, 21, px - 8, 22}, kYellow);
  c.Poly({px - 2, 20.5f, px + 3, 20.5f, px - 1, 27, px - 4, 27}, kYellow);
  c.Poly({px - 8, 20, px - 6, 15, px - 5, 20}, kFireRed);
  for (int k = 0; k < 6; ++k) c.Ellipse(px - 4 - static_cast<float>(k) * 2.5f, 24 + static_cast<float>(k) * 2.0f, 1.5f + static_cast<float>(k) * 0.5f, 1.0f + static_cast<float>(k) * 0.4f, Rgb(220, 230, 240), 0.5f);
  PaintFireEngine(c, Pose{20, 92, 1.5f});
}

// The night train in the freight yard: wagons on the tracks, a burning tank wagon, yard lights.
void NightTrain(Canvas& c) {
  PaintSky(c, Sky::kNight, 50, 9);
  c.Rect(0, 50, 128, 96, Rgb(46, 44, 42));
  for (int t = 0; t < 3; ++t) {
    const float y = 60.0f + static_cast<float>(t) * 12.0f;
    c.Rect(0, y, 128, y + 0.8f, Rgb(130, 130, 136));
    c.Rect(0, y + 2.5f, 128, y + 3.3f, Rgb(130, 130, 136));
    for (float x = 0; x < 128; x += 3) c.Rect(x, y - 0.3f, x + 1.2f, y + 3.6f, Rgb(70, 56, 40), 0.8f);
  }
  for (int w = 0; w < 6; ++w) {
    const float x = static_cast<float>(w) * 22.0f - 4.0f;
    if (w == 3) {
      c.Rect(x + 1, 64, x + 20, 70.4f, Rgb(30, 30, 30));
      c.Ellipse(x + 10.5f, 64, 9.5f, 4.2f, Rgb(80, 84, 90));
      c.Rect(x + 1, 60, x + 20, 66, Rgb(80, 84, 90));
    } else {
      c.Rect(x + 1, 56, x + 20, 70.4f, w % 2 ? Rgb(110, 50, 36) : Rgb(60, 80, 96));
      for (float lx = x + 3; lx < x + 20; lx += 3) c.Line(lx, 57, lx, 69, 0.3f, Rgb(30, 30, 30), 0.6f);
    }
    c.Ellipse(x + 5, 71, 1.6f, 1.6f, kTyre);
    c.Ellipse(x + 16, 71, 1.6f, 1.6f, kTyre);
  }
  PaintSmoke(c, 72, 48, 6.0f, Rgb(60, 56, 54), 0.5f, 91);
  PaintFire(c, 72, 60, 11.0f, 92);
  PaintFloodlight(c, 12, 56, 36, 30, 70, 0.25f);
  PaintFloodlight(c, 118, 56, 36, 100, 70, 0.25f);
  PaintFireEngine(c, Pose{40, 92, 1.5f});
  PaintFireEngine(c, Pose{102, 92, 1.5f, true});
  c.Line(50, 84, 66, 62, 0.6f, Rgb(210, 230, 255), 0.7f);
}

// The airfield's hangar row: hangars with rounded roofs, a plane on the apron, fire in a hangar,
// the airport's fire engine, a windsock.
void Airfield(Canvas& c) {
  PaintSky(c, Sky::kDay, 56, 10);
  c.Rect(0, 56, 128, 96, Rgb(110, 140, 80));
  c.Rect(0, 66, 128, 96, Rgb(120, 120, 116));
  for (int i = 0; i < 3; ++i) {
    const float x = 4.0f + static_cast<float>(i) * 42.0f;
    c.Rect(x, 44, x + 36, 66, Rgb(170, 176, 180));
    c.Ellipse(x + 18, 44, 18, 6, Rgb(150, 156, 160));
    c.Rect(x + 6, 50, x + 30, 66, i == 1 ? Rgb(30, 24, 20) : Rgb(80, 86, 90));
    for (float lx = x + 8; lx < x + 30; lx += 4) c.Line(lx, 50, lx, 66, 0.3f, Rgb(60, 60, 60));
  }
  PaintSmoke(c, 64, 36, 7.0f, kSmoke, 0.4f, 101);
  PaintFire(c, 64, 66, 10.0f, 102);
  // The plane: body, wings, tail.
  c.Poly({20, 80, 56, 78, 60, 80, 56, 82, 20, 82}, kWhite);
  c.Poly({34, 80, 44, 80, 30, 88, 26, 88}, Rgb(210, 210, 214));
  c.Poly({20, 80, 24, 80, 20, 72, 17, 72}, Rgb(40, 80, 170));
  for (float x = 28; x < 54; x += 3) c.Rect(x, 79.5f, x + 1.2f, 80.5f, kGlass);
  // The windsock swings through the loop.
  c.Line(116, 66, 116, 50, 0.5f, Rgb(200, 200, 200));
  c.Poly({116, 50, 116, 53, 106 + c.Wave(0) * 2.0f, 53 + c.Wave(1) * 1.0f, 106 + c.Wave(0) * 2.0f, 51.5f + c.Wave(1) * 1.0f}, Rgb(240, 120, 30));
  PaintFireEngine(c, Pose{90, 90, 1.8f, true}, false);
  c.Line(80, 80, 66, 62, 0.7f, Rgb(240, 240, 240), 0.8f);  // foam from the roof monitor
}

// The river bank below the weir: the weir's white water, a person in the river, a diver's boat
// and rescuers on the bank.
void RiverRescue(Canvas& c) {
  PaintSky(c, Sky::kDay, 36, 11);
  c.Rect(0, 36, 128, 50, Rgb(80, 120, 64));
  for (int i = 0; i < 10; ++i) PaintTree(c, Rand(i, 1, 11) * 128, 46, 10 + Rand(i, 2, 11) * 6, Rgb(60, 110, 50));
  PaintWater(c, 0, 48, 128, 58, Rgb(40, 80, 100), Rgb(90, 140, 160), 11);
  PaintWater(c, 0, 58, 128, 68, Rgb(50, 100, 120), Rgb(160, 200, 214), 14);
  c.Rect(0, 56, 128, 60, Rgb(150, 146, 136));  // the weir's crest
  for (int i = 0; i < 40; ++i) {
    const float x = Rand(i, 3, 11) * 128;
    const float y = 60 + std::fmod(Rand(i, 4, 11) * 8.0f + c.Phase() * 8.0f, 8.0f);
    c.Ellipse(x, y, 2.0f, 1.0f, Rgb(240, 246, 250), 0.7f);
  }
  PaintWater(c, 0, 66, 128, 90, Rgb(30, 66, 84), Rgb(120, 170, 190), 12);
  for (int i = 0; i < 40; ++i) c.Ellipse(Rand(i, 5, 11) * 128, 67 + Rand(i, 6, 11) * 4, 2.5f, 0.8f, Rgb(240, 246, 250), 0.5f);
  const float bob = c.Wave(0) * 0.8f;
  c.Ellipse(66, 76 + bob, 1.5f, 1.5f, Rgb(230, 190, 150));
  c.Line(64, 75 + bob, 62, 72 + bob, 0.8f, Rgb(200, 60, 40));
  c.Ellipse(66, 77.5f + bob, 3.0f, 0.8f, Rgb(240, 246, 250), 0.7f);
  PaintBoat(c, 90 - c.Phase() * 6.0f, 80, 2.0f, Rgb(230, 100, 30));
  c.Rect(0, 90, 128, 96, Rgb(110, 100, 80));
  PaintPerson(c, 20, 94, Rgb(200, 40, 30), 6);
  PaintPerson(c, 26, 94, Rgb(200, 40, 30), 6);
  c.Line(26, 90, 64, 76 + bob, 0.3f, Rgb(240, 200, 60));  // the rescue line
}

// The old mill in the mill quarter: the mill house with its wheel turning in the race, its roof
// on fire.
void OldMill(Canvas& c) {
  PaintSky(c, Sky::kDusk, 50, 12);
  PaintStreet(c, -4, 40, 66, 20, 30, 0.4f, 120);
  PaintStreet(c, 96, 132, 66, 20, 30, 0.4f, 121);
  PaintHouse(c, 44, 66, 36, 30, Rgb(200, 190, 170), Rgb(120, 60, 40), true, 0.0f, 122);
  for (float x = 44; x < 80; x += 6) c.Line(x, 36, x, 66, 0.6f, Rgb(90, 60, 40));  // the timber frame
  c.Line(44, 50, 80, 50, 0.6f, Rgb(90, 60, 40));
  PaintSmoke(c, 60, 14, 7.0f, kSmoke, 0.5f, 123);
  PaintFire(c, 60, 26, 9.0f, 124);
  PaintFire(c, 70, 30, 6.0f, 125);
  PaintWater(c, 0, 66, 128, 96, Rgb(30, 56, 70), Rgb(100, 130, 140), 12);
  // The water wheel: a rim and spokes turning through the loop.
  const float wx = 88, wy = 66, r = 12;
  c.Ellipse(wx, wy, r, r, Rgb(90, 64, 40));
  c.Ellipse(wx, wy, r - 1.5f, r - 1.5f, Rgb(40, 60, 70));
  for (int k = 0; k < 8; ++k) {
    const float a = static_cast<float>(k) * kPi / 4.0f + c.Phase() * kPi / 2.0f;
    c.Line(wx, wy, wx + std::cos(a) * r, wy + std::sin(a) * r, 0.8f, Rgb(110, 80, 50));
    c.Rect(wx + std::cos(a) * r - 1.2f, wy + std::sin(a) * r - 1.2f, wx + std::cos(a) * r + 1.2f, wy + std::sin(a) * r + 1.2f, Rgb(110, 80, 50));
  }
  c.Rect(0, 86, 128, 96, Rgb(120, 110, 96));
  PaintFireEngine(c, Pose{26, 94, 1.6f});
}

// The harbour rescue at dusk in the rain: the hub on the quay burning, people drowning in the basin,
// a helicopter letting a rope down to one of them, another on the landing stage, fire boats.
void HarbourRescue(Canvas& c) {
  PaintSky(c, Sky::kRain, 48, 44);
  c.Glow(60, 40, 50, Rgb(255, 110, 40), 0.25f);
  // The hub: a long hall with a curved glass roof and a tower, burning along its roof.
  c.Rect(0, 48, 128, 58, Rgb(120, 118, 114));
  c.Rect(30, 32, 92, 50, Rgb(170, 170, 164));
  c.Ellipse(61, 32, 31, 7, Rgb(110, 140, 160));
  c.Rect(30, 32, 92, 34, Rgb(170, 170, 164));
  for (float x = 34; x < 90; x += 5) c.Line(x, 27.5f + std::fabs(x - 61) * 0.05f, x, 50, 0.3f, Rgb(90, 96, 100));
  for (int col = 0; col < 11; ++col) c.Rect(33.0f + static_cast<float>(col) * 5.2f, 38, 36.2f + static_cast<float>(col) * 5.2f, 44, col > 3 && col < 8 ? Rgb(40, 26, 20) : Rgb(250, 214, 120));
  c.Rect(92, 20, 100, 50, Rgb(150, 150, 146));
  c.Rect(93.5f, 22, 98.5f, 25, Rgb(250, 214, 120));
  PaintSmoke(c, 58, 18, 8.0f, kSmoke, 0.7f, 441, 8);
  PaintFire(c, 52, 32, 9.0f, 442);
  PaintFire(c, 66, 30, 11.0f, 443);
  PaintFire(c, 60, 42, 5.0f, 444);
  PaintAmbulance(c, Pose{14, 54, 1.1f});
  c.Rect(0, 56, 128, 58, Rgb(60, 60, 62));  // the quay's edge
  // The landing stage with a helicopter standing on it, its rotor turning.
  PaintWater(c, 0, 58, 128, 96, Rgb(18, 30, 44), Rgb(110, 90, 84), 44);
  c.Rect(100, 58, 106, 76, Rgb(120, 100, 70));
  c.Rect(100, 72, 128, 76, Rgb(130, 110, 80));
  PaintHelicopter(c, 114, 67.5f, 0.9f, Rgb(230, 200, 40), Rgb(40, 40, 44));
  // The basin: people drowning, a lifebuoy, the rescue helicopter with its rope.
  PaintDrowning(c, 24, 80, 1.7f, Rgb(200, 60, 40), 0);
  PaintDrowning(c, 46, 70, 1.4f, Rgb(60, 80, 160), 1);
  PaintDrowning(c, 70, 88, 1.8f, Rgb(230, 200, 40), 1);
  PaintDrowning(c, 86, 66, 1.3f, Rgb(90, 160, 90), 0);
  c.Ellipse(36, 84 + c.Wave(0) * 0.4f, 2.4f, 1.0f, Rgb(240, 120, 30));
  c.Ellipse(36, 84 + c.Wave(0) * 0.4f, 1.2f, 0.45f, Rgb(30, 44, 56));
  const float hover = c.Wave(0) * 1.2f;
  PaintHelicopter(c, 66, 16 + hover, 1.3f, kWhite, Rgb(210, 36, 30));
  c.Line(68.6f, 22 + hover, 70, 82, 0.3f, Rgb(30, 30, 30));
  c.Ellipse(70, 76 + hover, 4, 1.0f, Rgb(230, 240, 248), 0.35f);  // the downwash on the water
  // Fire boats cooling the hub.
  PaintBoat(c, 16 + c.Phase() * 3.0f, 66, 2.0f, kFireRed);
  c.Line(18, 58, 50, 34, 0.7f, Rgb(220, 235, 255), 0.7f);
  PaintBoat(c, 104 - c.Phase() * 3.0f, 88, 2.0f, kFireRed);
  c.Line(104, 80, 70, 36, 0.7f, Rgb(220, 235, 255), 0.7f);
  PaintRain(c, 0.4f, 44);
}

// The festival meadow by the lake: the stage with its lights, tents, a crowd, a tent on fire.
void Festival(Canvas& c) {
  PaintSky(c, Sky::kDusk, 40, 15);
  PaintWater(c, 0, 40, 128, 50, Rgb(60, 70, 110), Rgb(230, 150, 110), 15);
  c.Rect(0, 50, 128, 96, Rgb(80, 120, 50));
  c.Rect(80, 26, 124, 54, Rgb(40, 40, 46));  // the stage
  c.Rect(78, 24, 126, 27, Rgb(70, 70, 76));
  for (int k = 0; k < 4; ++k) {
    const float a = c.Wave(static_cast<float>(k) * 1.5f) * 14.0f;
    const C lights[4] = {Rgb(255, 60, 60), Rgb(60, 160, 255), Rgb(80, 255, 120), Rgb(255, 220, 60)};
    c.Beam(86 + static_cast<float>(k) * 10.0f, 27, 92 + static_cast<float>(k) * 6.0f + a, 54, 8.0f, lights[k], 0.6f);
  }
  for (int i = 0; i < 4; ++i) {
    const float x = 6.0f + static_cast<float>(i) * 17.0f;
    const C tent = i % 2 ? Rgb(230, 230, 220) : Rgb(210, 80, 50);
    c.Poly({x, 62, x + 14, 62, x + 7, 50}, i == 2 ? Rgb(60, 40, 30) : tent);
  }
  PaintSmoke(c, 47, 44, 4.0f, kSmoke, 0.5f, 151);
  PaintFire(c, 47, 62, 7.0f, 152);
  for (int i = 0; i < 120; ++i) {
    const float x = 60 + Rand(i, 1, 15) * 68, y = 58 + Rand(i, 2, 15) * 20;
    c.Rect(x, y - 1.4f - (Hash(i, 3, 15) % 4 == static_cast<uint32_t>(c.Frame() % 4) ? 0.6f : 0.0f), x + 0.9f, y, Rgb(30 + static_cast<int>(Hash(i, 4, 15) % 200), 40, 60));
  }
  PaintAmbulance(c, Pose{30, 90, 1.6f});
  PaintFireEngine(c, Pose{96, 92, 1.5f, true});
}

// The drilling platform off the beach: the platform on its legs in the sea with its tower, fire
// and black smoke; the beach hotel on the shore, fire boats.
void DrillingPlatform(Canvas& c) {
  PaintSky(c, Sky::kDusk, 56, 16);
  PaintWater(c, 0, 56, 128, 96, Rgb(20, 40, 66), Rgb(150, 110, 100), 16);
  c.Poly({0, 80, 20, 74, 40, 96, 0, 96}, Rgb(220, 200, 150));  // the beach
  PaintHouse(c, 2, 80, 20, 24, Rgb(240, 236, 220), Rgb(80, 140, 170), false, 0.6f, 160);
  for (float x = 56; x < 100; x += 10) c.Line(x, 48, x + (x < 78 ? -2.0f : 2.0f), 72, 1.4f, Rgb(200, 170, 60));
  c.Rect(50, 44, 106, 50, Rgb(100, 104, 110));
  c.Rect(54, 36, 72, 44, Rgb(220, 220, 214));
  c.Rect(90, 40, 104, 44, Rgb(200, 80, 40));
  PaintDerrick(c, 82, 44, 30, Rgb(230, 200, 60));
  c.Ellipse(100, 38, 5, 1.2f, Rgb(60, 60, 60));  // the helipad
  PaintSmoke(c, 64, 20, 8.0f, Rgb(26, 24, 24), -0.5f, 161);
  PaintFire(c, 64, 38, 12.0f, 162);
  PaintFire(c, 76, 46, 6.0f, 163);
  c.Glow(64, 64, 30, Rgb(255, 120, 40), 0.25f);  // its light on the water
  PaintBoat(c, 46 + c.Phase() * 5.0f, 78, 2.2f, kFireRed);
  PaintBoat(c, 112 - c.Phase() * 4.0f, 84, 2.0f, kFireRed);
  c.Line(52, 74, 62, 46, 0.7f, Rgb(220, 235, 255), 0.7f);
}

// The digging site by the gas fountain: an excavated pit, the gas fountain roaring up from a
// burst well head, burning huts of the camp, an excavator.
void DiggingSite(Canvas& c) {
  PaintSky(c, Sky::kSmoky, 48, 17);
  c.Rect(0, 48, 128, 96, Rgb(150, 120, 80));
  c.Poly({20, 64, 40, 56, 90, 56, 110, 64, 96, 80, 30, 80}, Rgb(110, 84, 56));  // the pit
  c.Poly({30, 80, 96, 80, 90, 74, 36, 74}, Rgb(90, 70, 46));
  // The gas fountain: a pale jet, its top burning.
  const float sway = c.Wave(0) * 1.5f;
  c.Poly({62, 74, 66, 74, 68 + sway, 30, 60 + sway, 30}, Rgb(220, 220, 200), 0.7f);
  c.Poly({63, 74, 65, 74, 66 + sway, 34, 62 + sway, 34}, Rgb(250, 250, 240), 0.8f);
  PaintSmoke(c, 64 + sway, 16, 6.0f, kSmoke, 0.4f, 171, 6);
  PaintFire(c, 64 + sway, 32, 14.0f, 172);
  // The camp's huts.
  for (int i = 0; i < 3; ++i) {
    const float x = 4.0f + static_cast<float>(i) * 14.0f + (i == 2 ? 70.0f : 0.0f);
    c.Rect(x, 84, x + 12, 92, Rgb(180, 180, 170));
    c.Rect(x, 83, x + 12, 84, Rgb(100, 100, 100));
    c.Rect(x + 2, 86, x + 5, 88, kGlass);
    if (i != 1) PaintFire(c, x + 6, 84, 5.0f, 173 + static_cast<uint32_t>(i));
  }
  // The excavator: tracks, cab and arm.
  c.Rect(96, 64, 118, 68, Rgb(40, 40, 40));
  c.Rect(100, 56, 114, 64, kYellow);
  c.Rect(108, 57, 113, 61, kGlass);
  c.Line(100, 58, 90, 50, 1.4f, kYellow);
  c.Line(90, 50, 86, 60, 1.2f, kYellow);
  c.Poly({84, 60, 89, 60, 88, 63, 84, 63}, Rgb(60, 60, 60));
  PaintFireEngine(c, Pose{40, 94, 1.4f});
  PaintPerson(c, 54, 70, Rgb(240, 140, 30), 5);
}

// Bombs at the drilling site: the derrick and pump jacks, a bomb with a blinking light by the
// pipes, hooded extremists in cover, a convoy on the road and a rocket's smoke trail.
void DrillingBombs(Canvas& c) {
  PaintSky(c, Sky::kDay, 48, 18);
  c.Rect(0, 48, 128, 96, Rgb(170, 150, 110));
  PaintDerrick(c, 30, 64, 40, Rgb(120, 120, 126));
  for (int i = 0; i < 2; ++i) {  // pump jacks nodding through the loop
    const float x = 60.0f + static_cast<float>(i) * 24.0f, base = 60;
    const float nod = c.Wave(static_cast<float>(i) * 1.6f) * 2.5f;
    c.Poly({x - 3, base, x + 3, base, x, base - 8}, Rgb(80, 80, 86));
    c.Line(x - 8, base - 8 - nod, x + 8, base - 8 + nod, 1.4f, Rgb(60, 60, 66));
    c.Ellipse(x - 8, base - 8 - nod, 2.0f, 2.5f, Rgb(60, 60, 66));
  }
  c.Line(0, 66, 128, 66, 1.0f, Rgb(110, 110, 110));
  c.Line(0, 68, 128, 68, 1.0f, Rgb(110, 110, 110));
  // The bomb: a box with wires and a blinking red light.
  c.Rect(44, 62, 52, 67, Rgb(60, 70, 50));
  c.Line(44, 63, 41, 66, 0.3f, Rgb(220, 40, 30));
  c.Line(52, 63, 55, 66, 0.3f, Rgb(40, 90, 220));
  c.Ellipse(48, 61.6f, 0.9f, 0.9f, c.Blink() ? Rgb(255, 60, 40) : Rgb(90, 20, 16));
  if (c.Blink()) c.Glow(48, 61.6f, 6, Rgb(255, 40, 20), 0.9f);
  // The extremists behind a sand wall.
  c.Ellipse(110, 64, 14, 4, Rgb(190, 170, 120));
  for (int i = 0; i < 3; ++i) {
    const float x = 102.0f + static_cast<float>(i) * 6.0f;
    c.Rect(x - 1.1f, 55, x + 1.1f, 62, Rgb(40, 40, 40));
    c.Ellipse(x, 54, 1.2f, 1.3f, Rgb(30, 30, 30));
    c.Rect(x - 0.6f, 53.6f, x + 0.6f, 54.2f, Rgb(230, 190, 150));
  }
  // The road with the convoy and the rocket's trail towards it.
  c.Rect(0, 78, 128, 92, Rgb(90, 88, 84));
  for (float x = 0; x < 128; x += 10) c.Rect(x, 84.6f, x + 5, 85.4f, Rgb(220, 220, 210));
  PaintTruck(c, Pose{30, 86, 1.4f}, Rgb(90, 100, 70), Rgb(90, 100, 70));
  PaintPoliceCar(c, Pose{58, 86, 1.2f});
  PaintTruck(c, Pose{86, 86, 1.4f}, Rgb(200, 200, 196), Rgb(170, 120, 60));
  const float t = 0.4f + c.Phase() * 0.6f;
  const float rx = 104 + (74 - 104) * t, ry = 56 + (74 - 56) * t;
  for (int k = 0; k < 8; ++k) {
    const float u = t * static_cast<float>(k) / 8.0f;
    c.Ellipse(104 + (74 - 104) * u, 56 + (74 - 56) * u, 1.0f + u * 2, 0.8f + u * 1.5f, Rgb(220, 220, 220), 0.5f);
  }
  c.Glow(rx, ry, 5, Rgb(255, 200, 80), 0.9f);
}

// Magma at the drilling site: the ground torn open, a glowing pool of magma pulsing, heat
// shimmer, trapped workers on a rig and rescuers with a crane.
void Magma(Canvas& c) {
  PaintSky(c, Sky::kSmoky, 46, 19);
  c.Rect(0, 46, 128, 96, Rgb(80, 70, 60));
  PaintDerrick(c, 96, 60, 34, Rgb(130, 130, 136));
  c.Rect(88, 60, 106, 64, Rgb(90, 90, 96));
  PaintPerson(c, 92, 60, Rgb(240, 140, 30), 4);
  PaintPerson(c, 99, 60, Rgb(240, 140, 30), 4);
  const float pulse = 0.75f + 0.25f * c.Wave(0);
  c.Ellipse(50, 74, 34, 10, Rgb(40, 30, 26));
  c.Ellipse(50, 74, 30, 8, Mix(Rgb(180, 40, 10), Rgb(255, 140, 30), pulse));
  c.Ellipse(50, 74, 18, 4.5f, Mix(Rgb(240, 110, 20), Rgb(255, 230, 120), pulse));
  for (int k = 0; k < 6; ++k) {  // cracks in the ground running out of the pool
    const float a = static_cast<float>(k) * 1.1f + 0.3f;
    c.Line(50 + std::cos(a) * 30, 74 + std::sin(a) * 8, 50 + std::cos(a) * 48, 74 + std::sin(a) * 16 + 2, 0.8f, Rgb(255, 120, 30), 0.9f);
  }
  c.Glow(50, 72, 40, Rgb(255, 90, 20), 0.4f * pulse);
  // Bubbles and bursts of the magma.
  for (int k = 0; k < 5; ++k) {
    const float x = 30 + Rand(k, 1, 19) * 40;
    const float up = std::fmod(Rand(k, 2, 19) + c.Phase(), 1.0f);
    c.Ellipse(x, 72 - up * 14, 1.4f - up, 1.4f - up, Rgb(255, 170, 50), 1.0f - up);
  }
  PaintSmoke(c, 40, 56, 7.0f, Rgb(60, 50, 46), 0.35f, 191, 8);
  PaintFire(c, 62, 72, 8.0f, 192);
  // The crane reaching towards the rig.
  c.Rect(4, 84, 34, 90, kYellow);
  c.Line(20, 84, 80, 40, 1.6f, kYellow);
  c.Line(80, 40, 80, 54 + c.Wave(0) * 2.0f, 0.3f, Rgb(30, 30, 30));
  c.Rect(77, 54 + c.Wave(0) * 2.0f, 83, 57 + c.Wave(0) * 2.0f, Rgb(220, 220, 220));
  c.Ellipse(8, 91, 2.5f, 2.5f, kTyre);
  c.Ellipse(30, 91, 2.5f, 2.5f, kTyre);
  PaintAmbulance(c, Pose{110, 92, 1.4f, true});
}

// The fire brigade's training ground: the drill tower, a practice house with a small fire, cones,
// a fire engine and firefighters practising with a hose; the station behind.
void TrainingGround(Canvas& c) {
  PaintSky(c, Sky::kDay, 48, 20);
  c.Rect(0, 48, 128, 96, Rgb(110, 150, 80));
  c.Rect(0, 64, 128, 96, Rgb(150, 150, 146));
  // The station with its red doors.
  c.Rect(70, 30, 126, 64, Rgb(200, 190, 170));
  c.Rect(68, 28, 128, 31, Rgb(120, 60, 40));
  for (int i = 0; i < 3; ++i) c.Rect(74.0f + static_cast<float>(i) * 17.0f, 44, 87.0f + static_cast<float>(i) * 17.0f, 64, kFireRed);
  c.Rect(60, 12, 70, 64, Rgb(190, 176, 150));  // the drill tower
  for (float y = 16; y < 60; y += 8) c.Rect(62, y, 68, y + 4, Rgb(60, 60, 64));
  c.Line(58, 14, 58, 64, 0.4f, kSteel);
  // The practice house.
  c.Rect(8, 40, 34, 64, Rgb(150, 140, 130));
  c.Rect(8, 38, 34, 40, Rgb(90, 90, 96));
  c.Rect(14, 46, 20, 52, Rgb(30, 26, 24));
  PaintSmoke(c, 17, 40, 3.0f, Rgb(90, 88, 86), 0.5f, 201, 7);
  PaintFire(c, 17, 52, 5.0f, 202);
  for (float x = 36; x < 110; x += 12) c.Poly({x, 72, x + 3, 72, x + 1.5f, 67}, Rgb(250, 120, 30));
  PaintFireEngine(c, Pose{86, 86, 1.7f, true});
  for (int i = 0; i < 3; ++i) PaintPerson(c, 36.0f + static_cast<float>(i) * 5.0f, 80, Rgb(40, 40, 40), 6);
  c.Line(40, 76, 20, 52, 0.6f, Rgb(210, 230, 255), 0.7f);
  c.Line(36, 80, 70, 84, 0.6f, Rgb(240, 240, 240));  // the hose
}

// ---------------------------------------------------------------------------------------------
// Maps from above

// A freeplay town seen from above: its streets, blocks of roofs, parks, the river (or the sea for
// the harbour map); cars move along the streets through the loop, the water moves, and a column
// of smoke rises from one block.
void Town(Canvas& c, int number) {
  const uint32_t seed = 500 + static_cast<uint32_t>(number);
  c.Rect(0, 0, 128, 96, Rgb(110, 140, 90));
  for (int i = 0; i < 60; ++i) c.Ellipse(Rand(i, 1, seed) * 128, Rand(i, 2, seed) * 96, 2 + Rand(i, 3, seed) * 3, 2 + Rand(i, 3, seed) * 3, Rgb(70, 110, 60), 0.6f);
  // The water: a river bending through (maps 1 to 4) or the sea along the bottom (map 5).
  auto riverY = [&](float x) { return 30.0f + static_cast<float>(number) * 8.0f + std::sin(x * 0.05f + static_cast<float>(number)) * 8.0f; };
  const bool coast = number == 5;
  const float gridX = 16.0f + Rand(1, 1, seed) * 6.0f, gridY = 14.0f + Rand(1, 2, seed) * 4.0f;
  // Blocks of houses between the streets, their roofs in rows.
  for (int by = 0; by * gridY < 96; ++by)
    for (int bx = 0; bx * gridX < 128; ++bx) {
      const float x0 = static_cast<float>(bx) * gridX + 2.0f, y0 = static_cast<float>(by) * gridY + 2.0f;
      const float kind = Rand(bx, by, seed);
      if (kind < 0.15f) {
        c.Rect(x0, y0, x0 + gridX - 4, y0 + gridY - 4, Rgb(80, 130, 70));  // a park
        for (int t = 0; t < 4; ++t) c.Ellipse(x0 + 2 + Rand(t, bx, seed) * (gridX - 8), y0 + 2 + Rand(t, by, seed) * (gridY - 8), 1.5f, 1.5f, Rgb(50, 100, 50));
        continue;
      }
      if (kind < 0.25f) continue;  // fields
      for (float hy = y0; hy + 3.5f < y0 + gridY - 4; hy += 4.5f)
        for (float hx = x0; hx + 3.5f < x0 + gridX - 4; hx += 5.0f) {
          const C roofs[4] = {Rgb(170, 80, 56), Rgb(140, 66, 50), Rgb(120, 120, 126), Rgb(180, 110, 70)};
          const C roof = roofs[Hash(static_cast<int>(hx), static_cast<int>(hy), seed) % 4];
          c.Rect(hx, hy, hx + 4, hy + 3.5f, roof);
          c.Rect(hx, hy + 1.75f, hx + 4, hy + 3.5f, Scale(roof, 0.8f));
        }
    }
  // The streets.
  for (float x = 0; x < 128; x += gridX) c.Rect(x - 1.0f, 0, x + 1.0f, 96, Rgb(90, 90, 92));
  for (float y = 0; y < 96; y += gridY) c.Rect(0, y - 1.0f, 128, y + 1.0f, Rgb(90, 90, 92));
  if (coast) {
    PaintWater(c, 0, 70, 128, 96, Rgb(30, 70, 110), Rgb(70, 120, 150), seed);
    c.Rect(0, 68, 128, 70, Rgb(200, 190, 150));
    for (int i = 0; i < 4; ++i) c.Rect(16.0f + static_cast<float>(i) * 28.0f, 70, 20.0f + static_cast<float>(i) * 28.0f, 82, Rgb(140, 140, 136));  // piers
    PaintShip(c, 60 + c.Phase() * 8.0f, 88, 30, Rgb(40, 50, 60), 0.0f);
  } else {
    for (float x = -2; x < 130; x += 0.5f) {
      const float y = riverY(x);
      c.Rect(x, y - 4.5f, x + 0.6f, y + 4.5f, Rgb(60, 110, 150));
      const float shimmer = std::fmod(x + c.Phase() * 16.0f, 16.0f);
      if (shimmer < 3.0f) c.Rect(x, y - 1.0f + std::sin(x) * 2.0f, x + 0.6f, y - 0.4f + std::sin(x) * 2.0f, Rgb(150, 190, 220), 0.6f);
    }
    for (float x = gridX * 2; x < 128; x += gridX * 3) c.Rect(x - 1.5f, riverY(x) - 6, x + 1.5f, riverY(x) + 6, Rgb(150, 150, 146));  // bridges
  }
  // Cars along the streets, one street block further each quarter of the loop.
  for (int i = 0; i < 14; ++i) {
    const bool across = (i & 1) != 0;
    const float lane = std::floor(Rand(i, 5, seed) * (across ? 96.0f / gridY : 128.0f / gridX));
    const float along = std::fmod(Rand(i, 6, seed) * 128.0f + c.Phase() * (across ? 128.0f : 96.0f) * 0.25f, across ? 128.0f : 96.0f);
    const C colours[5] = {Rgb(230, 230, 230), Rgb(200, 40, 40), Rgb(40, 80, 180), Rgb(40, 40, 44), Rgb(230, 190, 40)};
    const C car = colours[Hash(i, 7, seed) % 5];
    if (across)
      c.Rect(along, lane * gridY - 0.6f, along + 2.0f, lane * gridY + 0.6f, car);
    else
      c.Rect(lane * gridX - 0.6f, along, lane * gridX + 0.6f, along + 2.0f, car);
  }
  // A fire in one block, its smoke blown aside.
  const float fx = 30 + Rand(2, 1, seed) * 60, fy = 20 + Rand(2, 2, seed) * 30;
  PaintSmoke(c, fx, fy, 3.0f, Rgb(70, 66, 64), 1.0f, seed, 6);
  c.Ellipse(fx, fy, 1.5f + 0.4f * c.Wave(0), 1.5f + 0.4f * c.Wave(0), Rgb(255, 140, 30));
  c.Glow(fx, fy, 6, Rgb(255, 120, 30), 0.6f);
  c.Vignette(0.45f);
}

// The campaign's region seen from above: land and hills, forests, the coast in the west, a river
// and roads between the towns.
void RegionMapLand(Canvas& c, uint32_t seed) {
  c.Each(0, 0, 128, 96, [&](float x, float y, C& out) {
    const float n = texgen::ValueNoise(x / 12.0f, y / 12.0f, 64, seed) * 0.6f + texgen::ValueNoise(x / 4.0f, y / 4.0f, 64, seed + 1) * 0.4f;
    const float coast = x * 1.2f + (96.0f - y) * 0.15f - 6.0f + n * 14.0f;
    if (coast < 10.0f) {
      out = Mix(Rgb(20, 46, 80), Rgb(40, 80, 120), std::clamp(coast / 10.0f + 0.5f, 0.0f, 1.0f));
    } else {
      out = Mix(Rgb(70, 100, 56), Rgb(150, 140, 96), n);
      if (texgen::ValueNoise(x / 5.0f, y / 5.0f, 64, seed + 2) * 0.7f + n * 0.3f > 0.62f) out = Mix(out, Rgb(30, 70, 36), 0.7f);  // forests
      if (coast < 12.5f) out = Rgb(200, 186, 140);
    }
  });
  for (float x = 0; x < 128; x += 0.4f) {  // the river from the hills down to the sea
    const float y = 10.0f + x * 0.55f + std::sin(x * 0.12f) * 6.0f;
    c.Ellipse(128 - x, y, 0.8f, 0.8f, Rgb(50, 90, 130));
  }
  const float towns[6][2] = {{30, 28}, {36, 40}, {27, 38}, {60, 30}, {20, 50}, {48, 60}};
  for (int i = 0; i < 6; ++i) {
    for (int j = i + 1; j < 6; j += 2) c.Line(towns[i][0], towns[i][1], towns[j][0], towns[j][1], 0.5f, Rgb(200, 190, 150), 0.8f);
    c.Ellipse(towns[i][0], towns[i][1], 3, 2.4f, Rgb(150, 130, 120));
    for (int k = 0; k < 6; ++k) c.Rect(towns[i][0] - 2 + Rand(k, i, seed) * 4, towns[i][1] - 1.6f + Rand(k, i + 9, seed) * 3, towns[i][0] - 1.2f + Rand(k, i, seed) * 4, towns[i][1] - 1.0f + Rand(k, i + 9, seed) * 3, Rgb(190, 90, 70));
  }
  for (float x = 0; x < 128; x += 8) c.Line(x, 0, x, 96, 0.2f, Rgb(230, 230, 210), 0.25f);  // the map's grid
  for (float y = 0; y < 96; y += 8) c.Line(0, y, 128, y, 0.2f, Rgb(230, 230, 210), 0.25f);
}

// The region map with a ring at the mission's place (x, y in the page's screen).
void RegionMap(Canvas& c, float px, float py) {
  // The map is the same for every mission: it is painted once and copied for the others.
  static std::vector<C> painted;
  if (painted.size() == c.Samples().size()) {
    c.SetSamples(painted);
  } else {
    RegionMapLand(c, 700);
    painted = c.Samples();
  }
  if (px >= 0 && py >= 0) {
    const float mx = px * kDesignW / 1024.0f, my = py * kDesignH / 768.0f;
    c.Glow(mx, my, 12, Rgb(255, 200, 120), 0.35f);
    c.Shape(mx - 6, my - 6, mx + 6, my + 6, Rgb(255, 220, 120), 0.9f, [=](float x, float y) {
      const float d = std::sqrt((x - mx) * (x - mx) + (y - my) * (y - my));
      return d > 4.2f && d < 5.0f;
    });
  }
  c.Vignette(0.5f);
}

}  // namespace

bool Paint(const std::string& name, int frame, float x, float y, texgen::Picture& picture) {
  if (frame < 0 || frame > 4 || picture.width < 1 || picture.height < 1) return false;
  Canvas c(picture.width, picture.height, frame);
  using Painter = void (*)(Canvas&);
  static const std::pair<const char*, Painter> kScenes[] = {
      {"m01", Crossing},        {"m02", OldQuarterFire},  {"m03", Flood},          {"m04", WinterRescue},
      {"m05", HarbourInRain},   {"m06", Harbour},         {"m07", MotorwayBridge},
      {"m08", ForestFire},      {"m09", NightTrain},      {"m10", Airfield},       {"m11", RiverRescue},
      {"m12", OldMill},         {"m13", ChemicalPlant},   {"m14", HarbourRescue},  {"m15", Festival},
      {"m16", DrillingPlatform}, {"m17", DiggingSite},    {"m18", DrillingBombs},  {"m19", Magma},
      {"tutorial", TrainingGround},
  };
  bool painted = false;
  for (const auto& [sceneName, painter] : kScenes)
    if (name == sceneName) {
      painter(c);
      painted = true;
    }
  if (!painted && name.size() == 5 && name.rfind("town", 0) == 0 && name[4] >= '1' && name[4] <= '5') {
    Town(c, name[4] - '0');
    painted = true;
  }
  if (!painted && name == "map") {
    RegionMap(c, x, y);
    painted = true;
  }
  if (!painted) return false;
  if (frame == 0) {
    // The still background behind the page is dimmed towards its edges, so that the page's
    // boxes stand out over it.
    c.Vignette(0.6f);
  } else {
    // The animated picture's frame: a dark line round a light one.
    for (const float inset : {0.0f, 0.6f}) {
      const C line = inset == 0.0f ? Rgb(16, 24, 40) : Rgb(140, 180, 220);
      c.Rect(inset, inset, kDesignW - inset, inset + 0.6f, line);
      c.Rect(inset, kDesignH - inset - 0.6f, kDesignW - inset, kDesignH - inset, line);
      c.Rect(inset, inset, inset + 0.6f, kDesignH - inset, line);
      c.Rect(kDesignW - inset - 0.6f, inset, kDesignW - inset, kDesignH - inset, line);
    }
  }
  c.Store(picture);
  return true;
}

}  // namespace loadingscene
