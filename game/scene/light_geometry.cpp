// Light geometry: the vertices of coronas, fake lights and lit polygons for the light batcher.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "baselib/geometry.h"
#include "baselib/log.h"
#include "game/scene/light.h"
#include "game/scene/light_context.h"

namespace {

// Turns a light's description and current state into world-space triangles for the batcher.
// FillGeometry chooses the writer by piece kind; coronas and fake lights are quads of two
// triangles, lit polygons are cut into n - 2 triangles. The writers do not check the room at the
// destination, so the caller must size it by GetVertexCount first. Each writer also stores the
// radius of what it wrote, measured from the light's position, and later IsVisible calls test the
// view against those radii.
void Put(LightVertex& out, const eng::Vec3& p, float u, float v, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  out = LightVertex{p.x, p.y, p.z, u, v, r, g, b, a};
}

uint8_t Scale(uint32_t color, int shift, int32_t level) {
  // Multiplying before dividing keeps precision: channel 200 at level 128 gives 25600 / 255 = 100,
  // and level 255 changes nothing. The level must lie in 0 to 255 for the result to fit the byte.
  return static_cast<uint8_t>(static_cast<int32_t>((color >> shift) & 0xFFu) * level / 255);
}

uint8_t Channel(uint32_t color, int shift) { return static_cast<uint8_t>((color >> shift) & 0xFFu); }

}  // namespace

int ELight::FillGeometry(LightVertex* destination, int kind, int index, int& primitives) {
  // Cleared first so that an unknown kind reports no triangles along with its 0 vertices.
  primitives = 0;
  int count = 0;
  if (kind == LPK_CORONA) {
    count = FillCorona(destination);
    primitives = 2;
  } else if (kind == LPK_POLYGON) {
    count = FillLitPolygon(destination, index);
    primitives = count / 3;
  } else if (kind == LPK_FAKELIGHT && !mFakeLightSuppressed) {
    count = FillFakeLight(destination);
    primitives = 2;
  } else {
    BLLogWriteText("Something wrent wrong at Lighting Rebuild");
  }
  return count;
}

bool ELight::IsVisible() {
  if (!mEnabled || !mLit || mDescription == nullptr) return false;
  const LightContext* context = GetLightContext();
  // Without a context there is no view to test, so having any piece is enough.
  if (context == nullptr) return mDescription->corona || mDescription->polygon || mDescription->radiate;
  const eng::Vec3 center = Xyz(mPosition);
  bool seen = false;
  // One piece in view makes the whole light visible, so the later tests are skipped once `seen` is
  // true. All spheres are centred on the light's position, which is why the radii must include any
  // offset of the piece.
  if (mDescription->corona) seen = context->IsSphereSeen(center, mCoronaRadius);
  if (!seen && mDescription->polygon) seen = context->IsSphereSeen(center, mPolygonRadius);
  if (!seen && mDescription->radiate) seen = context->IsSphereSeen(center, mFakeLightRadius);
  return seen;
}

void ELight::GetVertexDescriptor(LightVertexDescriptor& descriptor) const {
  // Resets every offset to -1, so attributes not set below count as absent. The numbers mirror
  // LightVertex: three floats of position, two of texture coordinates from byte 12, colour bytes
  // from 20.
  descriptor = LightVertexDescriptor();
  descriptor.stride = 24;
  descriptor.positionOffset = 0;
  descriptor.colorOffset = 20;
  descriptor.texCoordOffset[0] = 12;
}

int ELight::GetVertexCount(int kind) const {
  const PrototypeLight* d = mDescription;
  if (d == nullptr) return 0;
  if (kind == LPK_FAKELIGHT) return d->radiate ? 6 : 0;
  if (kind == LPK_CORONA) return d->corona ? 6 : 0;
  if (kind == LPK_POLYGON && d->polygon) {
    int total = 0;
    // Polygons of fewer than three points draw nothing and count nothing.
    for (const LitPolygon& polygon : d->litPolygons)
      if (polygon.points.size() >= 3) total += 3 * (static_cast<int>(polygon.points.size()) - 2);
    // This is the sum over all polygons, while FillGeometry writes one polygon per call, so it is
    // an upper bound for any index. A single five-point polygon counts 3 * 3 = 9.
    return total;
  }
  return 0;
}

int ELight::FillCorona(LightVertex* out) {
  const LightContext* context = GetLightContext();
  const eng::Vec3 camera = context != nullptr ? context->cameraPosition : eng::Vec3{};
  const eng::Mat3 cameraRotation = context != nullptr ? context->cameraRotation : eng::Mat3{};
  const eng::Vec3 position = Xyz(mPosition);
  const float distance = (camera - position).Length();
  // The quad rolls about the camera's x axis as camera or light moves: 1000 units along x turn it
  // by one radian.
  const float angle = (position.x + position.y + camera.x + camera.y) * 0.001f;
  const eng::Vec3 up = cameraRotation * eng::Vec3{0.0f, std::sin(angle), std::cos(angle)};
  const eng::Vec3 side = cameraRotation * eng::Vec3{0.0f, std::cos(angle), -std::sin(angle)};
  const float size = mDescription != nullptr ? mDescription->coronaSize : 128.0f;
  // Growing with distance offsets perspective, so the corona keeps roughly the same size on
  // screen. Size 128 at distance 1000 with visibility 1 gives a half extent of 51.2.
  const float half = size * distance * mCoronaVisibility * 0.0004f;
  const eng::Vec3 a = up * half;
  const eng::Vec3 b = side * half;
  const eng::Vec3 p = position + Xyz(mCoronaOffset);
  const eng::Vec3 corners[4] = {p + a - b, p + a + b, p - a - b, p - a + b};
  // Clamped before the cast, since a value such as 256 would otherwise wrap to 0.
  const uint8_t alpha = static_cast<uint8_t>(std::clamp(mAlpha, 0, 255));
  const int order[6] = {0, 1, 2, 3, 2, 1};
  const float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  for (int k = 0; k < 6; ++k) Put(out[k], corners[order[k]], uv[order[k]][0], uv[order[k]][1], 255, 255, 255, alpha);
  float radius = 0.0f;
  for (const eng::Vec3& corner : corners) radius = std::max(radius, (corner - position).Length());
  // Measured to the corners from the light's position rather than the quad's centre, so the corona
  // offset is included.
  mCoronaRadius = radius;
  return 6;
}

int ELight::FillFakeLight(LightVertex* out) {
  const PrototypeLight* d = mDescription;
  if (d == nullptr) return 0;
  const eng::Vec3 position = Xyz(mPosition);
  eng::Vec3 c[4];
  const int* order;
  static constexpr int kPlainOrder[6] = {1, 0, 2, 2, 0, 3};
  // Winds opposite to the plain order. Both share one table of texture coordinates indexed by
  // vertex, which works because each order repeats its two shared corners at places 1 and 4 and at
  // 2 and 3.
  static constexpr int kBillboardOrder[6] = {1, 2, 0, 0, 2, 3};
  static constexpr float kPlainUv[6][2] = {{0, 0}, {1, 0}, {0, 1}, {0, 1}, {1, 0}, {1, 1}};
  if (!d->billboard) {
    for (int k = 0; k < 4; ++k) c[k] = mRotation * Xyz(d->corners[k]) + Xyz(mFakeLightOffset) + position;
    order = kPlainOrder;
  } else {
    eng::Vec3 q[4];
    eng::Vec3 mean;
    for (int k = 0; k < 4; ++k) {
      q[k] = mRotation * Xyz(d->corners[k]);
      mean += q[k];
    }
    // The corners turn about their own mean, so the quad faces the viewer in place instead of
    // swinging around the light.
    mean = mean / 4.0f;
    eng::Mat3 turn;
    MatrixFromAxisAngle(turn, 0.0f, 1.0f, 0.0f, static_cast<float>(std::numbers::pi / 2.0));
    for (int k = 0; k < 4; ++k) c[k] = mBillboardRotation * (turn * (q[k] - mean)) + mean + position;
    order = kBillboardOrder;
  }
  // The level dims the colour channels only; alpha stays 255.
  const int32_t level = GetColorLevel();
  const uint8_t r = Scale(d->color, 16, level), g = Scale(d->color, 8, level), b = Scale(d->color, 0, level);
  float radius = 0.0f;
  for (int k = 0; k < 6; ++k) {
    Put(out[k], c[order[k]], kPlainUv[k][0], kPlainUv[k][1], r, g, b, 255);
    radius = std::max(radius, (c[order[k]] - position).Length());
  }
  mFakeLightRadius = radius;
  return 6;
}

int ELight::FillLitPolygon(LightVertex* out, int index) {
  const PrototypeLight* d = mDescription;
  if (d == nullptr || index < 0 || index >= static_cast<int>(d->litPolygons.size())) return 0;
  const LitPolygon& polygon = d->litPolygons[static_cast<size_t>(index)];
  const int n = static_cast<int>(polygon.points.size());
  // Fewer than three points make no triangle (and no normal): nothing to draw.
  if (n < 3) return 0;

  // Kept between calls to reuse their memory, one set per thread, so they must be cleared before
  // use.
  thread_local std::vector<eng::Vec3> points;
  thread_local std::vector<int> order;
  thread_local std::vector<int> triangles;
  points.clear();
  order.clear();
  triangles.clear();
  eng::Vec3 mean;
  for (const eng::Vec4& p : polygon.points) {
    points.push_back(Xyz(p));
    mean += Xyz(p);
  }
  mean = mean / static_cast<float>(n);
  // Textured polygons grow by a third about their mean: a point 30 units away moves to 40.
  // Triangles, texture range and radius all use the enlarged points.
  if (!d->darkLight && polygon.textured)
    for (eng::Vec3& p : points) p = mean + (p - mean) * (4.0f / 3.0f);

  // Wraps at both ends: with n = 4, index -1 gives point 3 and index 4 gives point 0.
  auto at = [&](int i) -> const eng::Vec3& { return points[static_cast<size_t>((i % n + n) % n)]; };
  eng::Vec3 normal = (at(0) - at(n - 1)).Cross(at(1) - at(n - 1)).Normalized();
  // The first corner may bend inward, so the other turns vote on the normal's direction. Starting
  // at -1 makes a tie flip it: five points cast four votes, and two against two leaves -1.
  int vote = -1;
  for (int i = 0; i <= n - 2; ++i) {
    const eng::Vec3 turn = (at(i) - at(i - 1)).Cross(at(i + 1) - at(i - 1));
    vote += turn.Dot(normal) >= 0.0f ? 1 : -1;
  }
  if (vote < 0) normal = -normal;

  // Winding from the polygon's area vector; a vertical polygon decides by x, then by y.
  eng::Vec3 area;
  // The cross products add up to twice the area vector, wherever the origin lies.
  for (int i = 0; i < n; ++i) area += at(i).Cross(at(i + 1));
  const float sign = area.z != 0.0f ? area.z : (area.x != 0.0f ? area.x : area.y);
  const bool reverse = sign < 0.0f;
  // The normal flips together with the point order, so both keep describing the same side.
  if (reverse) normal = -normal;
  for (int i = 0; i < n; ++i) order.push_back(reverse ? n - 1 - i : i);

  // Fan-like ear removal: each step takes the point after `prev` off the list.
  size_t prev = order.size() - 1;
  while (order.size() >= 3) {
    const size_t cur = (prev + 1) % order.size();
    const size_t next = (cur + 1) % order.size();
    triangles.push_back(order[prev]);
    triangles.push_back(order[cur]);
    triangles.push_back(order[next]);
    order.erase(order.begin() + static_cast<std::ptrdiff_t>(cur));
    // After the erase, index `cur` names the point that followed, which starts the next triangle.
    // A square 0 1 2 3 yields 3 0 1, then 1 2 3.
    prev = cur % order.size();
  }

  constexpr double kToDegrees = 180.0 / std::numbers::pi;
  // Rounding can push a component just past 1, where acos gives NaN, hence the clamp. A normal
  // along z gives 0 for both angles.
  const double pitch = std::acos(std::clamp(static_cast<double>(normal.x), -1.0, 1.0)) * kToDegrees - 90.0;
  const double roll = std::acos(std::clamp(static_cast<double>(normal.y), -1.0, 1.0)) * kToDegrees - 90.0;
  const eng::Mat3 frame = eng::EulerToMatrix({0.0f, static_cast<float>(pitch), static_cast<float>(roll)});
  const eng::Vec3 position = Xyz(mPosition);
  eng::Vec3 low{3.4028235e38f, 3.4028235e38f, 3.4028235e38f};
  eng::Vec3 high{-3.4028235e38f, -3.4028235e38f, -3.4028235e38f};
  for (int i : triangles) {
    const eng::Vec3 t = frame * (points[static_cast<size_t>(i)] + position);
    low = {std::min(low.x, t.x), std::min(low.y, t.y), std::min(low.z, t.z)};
    high = {std::max(high.x, t.x), std::max(high.y, t.y), std::max(high.z, t.z)};
  }
  // A zero extent is replaced by 1 to avoid dividing by zero; the coordinate is then 0 throughout.
  const float width = high.x - low.x != 0.0f ? high.x - low.x : 1.0f;
  const float height = high.y - low.y != 0.0f ? high.y - low.y : 1.0f;
  uint8_t r, g, b;
  // Dark lights use the polygon's colour as stored, independent of the light's level.
  if (d->darkLight) {
    r = Channel(polygon.color, 16);
    g = Channel(polygon.color, 8);
    b = Channel(polygon.color, 0);
  } else {
    const int32_t level = GetColorLevel();
    r = Scale(polygon.color, 16, level);
    g = Scale(polygon.color, 8, level);
    b = Scale(polygon.color, 0, level);
  }
  float radius = 0.0f;
  int written = 0;
  for (int i : triangles) {
    const eng::Vec3& p = points[static_cast<size_t>(i)];
    const eng::Vec3 world = mRotation * p + position;
    // Must be the same expression as in the extent loop, or the coordinates would leave the range
    // 0 to 1. The light's rotation is left out, so turning the object does not shift the texture.
    const eng::Vec3 t = frame * (p + position);
    Put(out[written++], world, (t.x - low.x) / width, (t.y - low.y) / height, r, g, b, 255);
    radius = std::max(radius, (world - position).Length());
  }
  mPolygonRadius = radius;
  // Boxes are stored by polygon index and the list grows on demand, so polygons may be filled in
  // any order.
  if (mPolygonBoxes.size() <= static_cast<size_t>(index)) mPolygonBoxes.resize(static_cast<size_t>(index) + 1);
  // For a rotation the transpose is the inverse. The two points are opposite corners along the
  // frame's axes, so after turning back `boxLow` need not be the smaller on every axis.
  const eng::Mat3 back = frame.Transposed();
  const eng::Vec3 boxLow = back * low, boxHigh = back * high;
  mPolygonBoxes[static_cast<size_t>(index)] = {{boxLow.x, boxLow.y, boxLow.z, 1.0f}, {boxHigh.x, boxHigh.y, boxHigh.z, 1.0f}};
  return written;
}
