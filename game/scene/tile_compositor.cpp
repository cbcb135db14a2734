/*
 * Bakes the diffuse and normal textures of one floor tile on the CPU. Rebuild sorts the draw items
 * and runs them twice through one composition buffer: pass 0 puts colours over the enlarged base
 * image, pass 1 puts normals over a flat fill, and each result is compressed into the transfer
 * buffer before the next step. DrawDecal and DrawDetailPolygon find the texels an item covers and
 * its picture position at each, and Blend samples and mixes there. A texel covers 2 world units,
 * and drawing counts rows from the tile's low-y edge.
 */
#include "game/scene/tile_compositor.h"

#include <squish.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/objects/actor.h"
#include "game/scene/polygon.h"
#include "game/scene/scene_grid.h"

namespace {

constexpr int kCompositionSize = floortex::kTextureSize;

// Flips r into the top-first buffer: r = 0 is the last row, r = kCompositionSize - 1 the first.
// Nothing is checked here, so callers keep c and r inside the tile.
inline uint8_t* Texel(uint8_t* composition, int c, int r) {
  return composition + (static_cast<size_t>(kCompositionSize - 1 - r) * kCompositionSize + static_cast<size_t>(c)) * 4;
}

inline int RoundSample(float value) { return static_cast<int>(value + 0.5f); }

// Bilinear sample with wrap-around of all four channels (blue, green, red, alpha) at picture
// position (u, v), v counted from the bottom row; u and v are not negative.
void Sample(const TilePicture& p, float u, float v, int out[4]) {
  // Both sizes are divisors and must be at least 1, which the two drawing methods test before they
  // blend. With w = 4 and u = 3.5, x0 is 3, x1 wraps to 0 and each weighs a half.
  const int w = p.width;
  const int h = p.height;
  const int x0 = static_cast<int>(u) % w;
  const int x1 = static_cast<int>(u + 1.0f) % w;
  const int y0 = static_cast<int>(v) % h;
  const int y1 = static_cast<int>(v + 1.0f) % h;
  const float fx = u - std::floor(u);
  const float fy = v - std::floor(v);
  const auto at = [&](int x, int y) {
    return &p.pixels[(static_cast<size_t>(h - 1 - y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
  };
  const uint8_t* p00 = at(x0, y0);
  const uint8_t* p10 = at(x1, y0);
  const uint8_t* p01 = at(x0, y1);
  const uint8_t* p11 = at(x1, y1);
  for (int ch = 0; ch < 4; ++ch) {
    const float value = (1.0f - fy) * ((1.0f - fx) * p00[ch] + fx * p10[ch]) + fy * ((1.0f - fx) * p01[ch] + fx * p11[ch]);
    out[ch] = std::clamp(RoundSample(value), 0, 255);
  }
}

// Equal sizes and enough bytes let Sample use one (u, v) for both pictures without bounds checks.
// A zero size passes, since it needs no bytes, so callers test for that themselves.
bool PicturesUsable(const TileDrawItem& item) {
  if (!item.colour || !item.normal) return false;
  if (item.colour->width != item.normal->width || item.colour->height != item.normal->height) return false;
  const size_t bytes = static_cast<size_t>(std::max(item.colour->width, 0)) *
                       static_cast<size_t>(std::max(item.colour->height, 0)) * 4;
  return item.colour->pixels.size() >= bytes && item.normal->pixels.size() >= bytes;
}

// Keeps a loop bound computed in floating point within int range.
int ClampToInt(double value) { return static_cast<int>(std::clamp(value, -1.0e8, 1.0e8)); }

// Walks the buffer in 4 x 4 blocks from the top left, writing kBlockBytes for each. squish takes
// red first, so blue and red change places. `opaque` forces alpha to 255 because DXT1 can store
// texels as transparent, and the flat normal fill leaves alpha at 127.
template <int kBlockBytes>
void CompressBlocks(const uint8_t* composition, uint8_t* out, int flags, bool opaque) {
  uint8_t rgba[64];
  for (int band = 0; band < kCompositionSize / 4; ++band) {
    for (int block = 0; block < kCompositionSize / 4; ++block) {
      for (int py = 0; py < 4; ++py) {
        const uint8_t* row = composition + (static_cast<size_t>(band * 4 + py) * kCompositionSize + static_cast<size_t>(block) * 4) * 4;
        for (int px = 0; px < 4; ++px) {
          uint8_t* dst = rgba + (py * 4 + px) * 4;
          const uint8_t* src = row + px * 4;
          dst[0] = src[2];
          dst[1] = src[1];
          dst[2] = src[0];
          dst[3] = opaque ? 255 : src[3];
        }
      }
      squish::Compress(rgba, out, flags);
      out += kBlockBytes;
    }
  }
}

int CompressionFlag(TileCompression compression) {
  return compression == TileCompression::kRangeFit ? squish::kColourRangeFit : squish::kColourIterativeClusterFit;
}

}  // namespace

// In mode 1 `a` picks the branch: with b = 100, a = 64 gives 2 * 64 * 100 / 255 = 50 and a = 192
// gives 255 - 76 = 179. In the mix, c = 255 yields a and c = 0 yields b.
int BlendFloorChannel(int a, int b, int c, int mode) {
  if (mode == 1) {
    if (a >= 128) return 255 - 2 * (255 - a) * (255 - b) / 255;
    return 2 * a * b / 255;
  }
  return (a * c + b * (255 - c)) / 255;
}

float PolylineDistance(const std::vector<eng::Vec3>& points, bool closed, const eng::Vec3& p, eng::Vec3& start,
                       bool& onLeft) {
  const size_t n = points.size();
  float best = 1.0e30f;
  onLeft = false;
  if (n < 2) return best;
  const size_t edges = closed ? n : n - 1;
  for (size_t e = 0; e < edges; ++e) {
    const eng::Vec3& a = points[e];
    const eng::Vec3& b = points[(e + 1) % n];
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    const float len2 = dx * dx + dy * dy;
    // Place of p's projection along the edge, 0 at a and 1 at b. Two equal points would divide by
    // zero, so they count as the single point a.
    const float t = len2 > 0.0f ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0f;
    float d;
    if (t < 0.0f) {
      // Beyond an open end this edge is put out of reach, so a band is cut off straight there. At
      // inner corners the distance to the shared point rounds the join.
      d = (!closed && e == 0) ? 1.0e6f : std::hypot(p.x - a.x, p.y - a.y);
    } else if (t > 1.0f) {
      d = (!closed && e == edges - 1) ? 1.0e6f : std::hypot(p.x - b.x, p.y - b.y);
    } else {
      d = std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
    }
    if (d < best) {
      best = d;
      start = a;
      // Sign of the cross product: for an edge from (0, 0) to (10, 0) and p = (3, 4) it is 40, so
      // p is on the left.
      onLeft = dx * (p.y - a.y) - dy * (p.x - a.x) >= 0.0f;
    }
  }
  return best;
}

namespace {

// A polygon of the compositor's own: it may be built on the texture worker, so it never
// records undo steps.
void FillShape(Polygon& shape, const std::vector<eng::Vec3>& points, bool closed) {
  shape.mRecordUndo = false;
  shape.mClosed = closed;
  for (const eng::Vec3& p : points) shape.AddPoint(p, false);
}

}  // namespace

std::vector<eng::Vec3> OuterOutline(const std::vector<eng::Vec3>& points, bool closed, float d) {
  Polygon shape;
  FillShape(shape, points, closed);
  Polygon outline;
  outline.mRecordUndo = false;
  shape.MakeOuterOutline(d, outline);
  std::vector<eng::Vec3> out;
  out.reserve(points.size());
  for (const Polygon::PointNode* node = outline.mPoints.GetHead(); node != nullptr; node = node->GetNext())
    out.push_back(node->mValue->Position());
  return out;
}

void CollectTileDrawItems(SceneGrid& grid, int tileIndex, std::vector<TileDrawItem>& items) {
  using namespace floortex;
  items.clear();
  // The grid's rectangle query counts in cells: the tile's 16 x 16 cells.
  constexpr int kCellsPerTile = kTileSize / SceneGrid::kCellSize;
  const int cellX = (tileIndex % kTilesPerSide) * kCellsPerTile;
  const int cellY = (tileIndex / kTilesPerSide) * kCellsPerTile;
  if (!grid.FindObjectsInRect(cellX, cellY, kCellsPerTile, kCellsPerTile, AK_DECAL | AK_DETAIL_POLYGON)) return;
  grid.mResultsInUse = true;
  for (Actor* actor : grid.GetResults()) {
    const auto* source = dynamic_cast<const TileDrawItemSource*>(actor);
    if (source == nullptr) continue;
    TileDrawItem item;
    if (source->GetTileDrawItem(item)) items.push_back(std::move(item));
  }
  grid.mResultsInUse = false;
}

// ---- compositor ----

void TileCompositor::FillFromBase(const FloorImage& base, uint8_t* composition) {
  // Base pixel (i, k) -> buffer pixels (2i, 2k) .. (2i+1, 2k+1); both count rows from the top.
  const int bw = std::min(base.width, kCompositionSize / 2);
  const int bh = std::min(base.height, kCompositionSize / 2);
  // A base smaller than half the buffer fills only the top left part; the clear keeps pixels of
  // the previous pass or tile out of the rest.
  std::memset(composition, 0, static_cast<size_t>(kCompositionSize) * kCompositionSize * 4);
  for (int k = 0; k < bh; ++k) {
    const uint8_t* src = &base.pixels[static_cast<size_t>(k) * static_cast<size_t>(base.width) * 4];
    uint8_t* row0 = composition + static_cast<size_t>(2 * k) * kCompositionSize * 4;
    uint8_t* row1 = row0 + static_cast<size_t>(kCompositionSize) * 4;
    for (int i = 0; i < bw; ++i) {
      std::memcpy(row0 + i * 8, src + i * 4, 4);
      std::memcpy(row0 + i * 8 + 4, src + i * 4, 4);
    }
    std::memcpy(row1, row0, static_cast<size_t>(kCompositionSize) * 4);
  }
}

// Blue 255 with green and red 127 is the usual encoding of a normal pointing straight out of the
// surface, so undecorated floor stays flat.
void TileCompositor::FillFlatNormal(uint8_t* composition) {
  for (size_t i = 0; i < static_cast<size_t>(kCompositionSize) * kCompositionSize; ++i) {
    uint8_t* p = composition + i * 4;
    p[0] = 255;
    p[1] = 127;
    p[2] = 127;
    p[3] = 127;
  }
}

void TileCompositor::Blend(const TilePicture& colour, const TilePicture& normal, float u, float v, int pass,
                           bool keepAlpha, int blendMode, float strength, int c, int r, uint8_t* composition) {
  int col[4];
  int nrm[4];
  Sample(colour, u, v, col);
  Sample(normal, u, v, nrm);
  // The colour picture's alpha times strength is the mixing weight in both passes, so normals fade
  // where colours do. With w = 128, a source of 200 over 100 gives (200 * 128 + 127 * 100) / 255 =
  // 150.
  const int w = std::clamp(RoundSample(strength * static_cast<float>(col[3])), 0, 255);
  uint8_t* dst = Texel(composition, c, r);
  if (pass == 0) {
    for (int ch = 0; ch < 3; ++ch) {
      const int src = col[ch];
      const int d = dst[ch];
      if (blendMode == 1) {
        dst[ch] = static_cast<uint8_t>(src < 128 ? 2 * src * d / 255 : 255 - 2 * (255 - src) * (255 - d) / 255);
      } else {
        dst[ch] = static_cast<uint8_t>((src * w + (255 - w) * d) / 255);
      }
    }
    // Colour alpha is already spent as the weight, so the alpha baked into the diffuse texture
    // comes from the normal picture. keepAlpha leaves the value underneath.
    if (!keepAlpha) dst[3] = static_cast<uint8_t>(((255 - w) * dst[3] + w * nrm[3]) / 255);
  } else {
    for (int ch = 0; ch < 3; ++ch) dst[ch] = static_cast<uint8_t>(((255 - w) * dst[ch] + w * nrm[ch]) / 255);
    dst[3] = 255;
  }
}

void TileCompositor::DrawDecal(const TileDrawItem& item, int pass, int x0, int y0, uint8_t* composition) {
  if (!PicturesUsable(item)) return;
  const int w = item.colour->width;
  const int h = item.colour->height;
  if (w < 1 || h < 1) return;
  // Buffer texels per picture pixel: a decal 512 units wide with a 128 pixel picture gives 512 /
  // 128 / 2 = 2. Both are divisors later, and the negated tests reject NaN as well as zero.
  const float ix = item.width / static_cast<float>(w) / 2.0f;
  const float iy = item.length / static_cast<float>(h) / 2.0f;
  if (!(ix > 0.0f) || !(iy > 0.0f)) return;
  const float theta = item.angle;
  // Sides of the upright box around the turned decal, rounded: 100 x 50 at 90 degrees becomes 50 x
  // 100. The loops walk this box and look up a picture position for each texel, so rotation and
  // enlargement leave no holes.
  const float bwF = std::fabs(std::cos(-theta) * item.width) + std::fabs(std::sin(-theta) * item.length) + 0.5f;
  const float blF = std::fabs(std::sin(-theta) * item.width) + std::fabs(std::cos(-theta) * item.length) + 0.5f;
  if (!(bwF < 1.0e8f) || !(blF < 1.0e8f)) return;  // NaN or absurd sizes
  const int bw = static_cast<int>(bwF);
  const int bl = static_cast<int>(blF);
  const int cols = bw / 2;
  const int rows = bl / 2;
  const double col0 = (static_cast<double>(item.centreX) - bw / 2 - x0) / 2.0;
  const double row0 = (static_cast<double>(item.centreY) - bl / 2 - y0) / 2.0;
  const float cosT = std::cos(theta);
  const float sinT = std::sin(theta);
  // Only rows and columns whose truncated target can fall in the tile are visited.
  const int jBegin = std::max(0, ClampToInt(std::floor(-col0)) - 1);
  const int jEnd = std::min(cols, ClampToInt(std::ceil(kCompositionSize - col0)) + 1);
  const int iBegin = std::max(0, ClampToInt(std::floor(-row0)) - 1);
  const int iEnd = std::min(rows, ClampToInt(std::ceil(kCompositionSize - row0)) + 1);
  for (int i = iBegin; i < iEnd; ++i) {
    const float oy = static_cast<float>(i) - static_cast<float>(rows) / 2.0f;
    for (int j = jBegin; j < jEnd; ++j) {
      const float ox = static_cast<float>(j) - static_cast<float>(cols) / 2.0f;
      // Turns the offset from the box centre back by the decal's angle and scales it to picture
      // pixels. Box corners that miss the picture fail the next test, which also keeps u and v
      // non-negative for Sample.
      const float u = (cosT * ox + sinT * oy + 0.5f) / ix + static_cast<float>(w / 2);
      const float v = (cosT * oy - sinT * ox + 0.5f) / iy + static_cast<float>(h / 2);
      if (!(u >= 0.0f && u < static_cast<float>(w) && v >= 0.0f && v < static_cast<float>(h))) continue;
      const double tc = j + col0;
      const double tr = i + row0;
      // The casts below truncate towards zero: -0.5 still lands in column 0, but -1.0 would give
      // column -1, outside the tile.
      if (tc <= -1.0 || tc >= kCompositionSize || tr <= -1.0 || tr >= kCompositionSize) continue;
      Blend(*item.colour, *item.normal, u, v, pass, false, 0, 1.0f, static_cast<int>(tc), static_cast<int>(tr),
            composition);
    }
  }
}

void TileCompositor::DrawDetailPolygon(const TileDrawItem& item, int pass, int x0, int y0, uint8_t* composition) {
  if (!PicturesUsable(item) || item.points.empty()) return;
  const bool band = item.mode == 1;
  const float f = item.falloff;
  // An area with a falloff is widened by it first, so the fade lies outside the given outline.
  // With f = 64, a texel 16 units inside the widened edge gets strength 16 / 64 = 0.25.
  std::vector<eng::Vec3> shapePoints = (!band && f > 0.0f) ? OuterOutline(item.points, item.closed, f) : item.points;
  Polygon shape;
  FillShape(shape, shapePoints, item.closed);
  const eng::Vec3 lo = shape.mBoundsMin;
  const eng::Vec3 hi = shape.mBoundsMax;
  int c0 = ClampToInt((static_cast<double>(lo.x) - x0) / 2.0);
  int c1 = ClampToInt((static_cast<double>(hi.x) - x0) / 2.0);
  int r0 = ClampToInt((static_cast<double>(lo.y) - y0) / 2.0);
  int r1 = ClampToInt((static_cast<double>(hi.y) - y0) / 2.0);
  if (band) {
    const int e = ClampToInt(item.bandWidth) + ClampToInt(f);
    c0 -= e;
    r0 -= e;
    c1 += e;
    r1 += e;
  }
  // A shape wholly beside the tile collapses to an edge row or column here, not to an empty range;
  // the test on each texel then rejects it.
  c0 = std::clamp(c0, 0, kCompositionSize - 1);
  c1 = std::clamp(c1, 0, kCompositionSize - 1);
  r0 = std::clamp(r0, 0, kCompositionSize - 1);
  r1 = std::clamp(r1, 0, kCompositionSize - 1);
  const int pw = item.colour->width;
  const int ph = item.colour->height;
  const float a = -item.textureRotation * 3.14159265358979f / 180.0f;
  const float ca = std::cos(a);
  const float sa = std::sin(a);
  const float k = item.textureScale;
  const int blendMode = item.blendMode == 1 ? 1 : 0;
  const bool keepAlpha = pass == 0 && item.keepAlpha;
  for (int r = r0; r <= r1; ++r) {
    for (int c = c0; c <= c1; ++c) {
      const eng::Vec3 p{static_cast<float>(x0 + 2 * c), static_cast<float>(y0 + 2 * r), 0.0f};
      float texI;
      float texH;
      float g = 1.0f;
      if (band) {
        eng::Vec3 s;
        bool onLeft = false;
        const float d = PolylineDistance(item.points, false, p, s, onLeft);
        const float bandW = item.bandWidth + f;
        if (d > bandW) continue;
        const float sx = s.x - p.x;
        const float sy = s.y - p.y;
        // Distance along the edge by Pythagoras: with s 5 units away and d = 4 it is 3. It starts
        // again at each edge, and the max keeps rounding from handing sqrt a negative number.
        texI = std::sqrt(std::max(0.0f, sx * sx + sy * sy - d * d));
        texH = onLeft ? -d : d;
        // With bandWidth 100, f = 50 and d = 125 this gives 25 / 50 = 0.5. A zero f never divides,
        // because texels with d above bandW are already skipped.
        if (f > bandW - d) g = (bandW - d) / f;
      } else {
        if (!shape.Contains(p.x, p.y)) continue;
        texI = item.worldAligned ? p.x : p.x - lo.x;
        texH = item.worldAligned ? p.y : p.y - lo.y;
        if (f > 0.0f) {
          const float dist = shape.GetDistance(p, true, nullptr);
          if (dist < f) g = dist / f;
        }
      }
      if (pw < 1 || ph < 1) {
        uint8_t* dst = Texel(composition, c, r);
        dst[0] = dst[1] = dst[2] = dst[3] = 255;
        continue;
      }
      // World distances become picture pixels, are rotated, and lose their whole repeats. At scale
      // 2, width 256 and no rotation or offset, texI = 700 gives 350 pixels, wq = 1.367 and u =
      // 94; floor brings negative positions into range too.
      const float pp = texI / k - item.offsetB;
      const float op = texH / k + item.offsetA;
      const float wq = (sa * op + ca * pp) / static_cast<float>(pw);
      const float rq = (ca * op - sa * pp) / static_cast<float>(ph);
      // A textureScale of zero ends up here as infinity or NaN, which must not reach the integer
      // casts in Sample.
      if (!std::isfinite(wq) || !std::isfinite(rq)) continue;
      float u = (wq - std::floor(wq)) * static_cast<float>(pw);
      float v = (rq - std::floor(rq)) * static_cast<float>(ph);
      // Rounding can give exactly the size: wrap it back.
      if (!(u < static_cast<float>(pw))) u = 0.0f;
      if (!(v < static_cast<float>(ph))) v = 0.0f;
      Blend(*item.colour, *item.normal, u, v, pass, keepAlpha, blendMode, g, c, r, composition);
    }
  }
}

// A polygon with skipInDiffuse set still draws in pass 1, so it changes only the tile's normals.
void TileCompositor::DrawItem(const TileDrawItem& item, int pass, int x0, int y0, uint8_t* composition) {
  if (item.kind == TileDrawItem::kDecal) {
    DrawDecal(item, pass, x0, y0, composition);
  } else if (pass == 1 || !item.skipInDiffuse) {
    DrawDetailPolygon(item, pass, x0, y0, composition);
  }
}

void TileCompositor::CompressDxt5(const uint8_t* composition, uint8_t* out, TileCompression compression) {
  CompressBlocks<16>(composition, out, squish::kDxt5 | CompressionFlag(compression), false);
}

void TileCompositor::CompressDxt1(const uint8_t* composition, uint8_t* out, TileCompression compression) {
  CompressBlocks<8>(composition, out, squish::kDxt1 | CompressionFlag(compression), true);
}

void TileCompositor::Rebuild(int tileIndex, const FloorImage& base, std::vector<TileDrawItem> items,
                             uint8_t* composition, uint8_t* transfer, TileCompression compression) {
  using namespace floortex;
  const int x0 = (tileIndex % kTilesPerSide) * kTileSize - kHalfExtent;
  const int y0 = (tileIndex / kTilesPerSide) * kTileSize - kHalfExtent;
  // Later items cover earlier ones. A decal on layer 3 has key 4, so it covers polygons of layer 3
  // and ties with those of layer 4, where the stable sort keeps the order of the list.
  std::stable_sort(items.begin(), items.end(),
                   [](const TileDrawItem& a, const TileDrawItem& b) { return a.SortKey() < b.SortKey(); });
  FillFromBase(base, composition);
  for (const TileDrawItem& item : items) DrawItem(item, 0, x0, y0, composition);
  // Must come before FillFlatNormal, which overwrites the composition buffer that both passes
  // share.
  CompressDxt5(composition, transfer, compression);
  FillFlatNormal(composition);
  for (const TileDrawItem& item : items) DrawItem(item, 1, x0, y0, composition);
  CompressDxt1(composition, transfer + kNormalOffset, compression);
}
