/*
 * Implements a box with a centre, half sizes along its own axes and a rotation, and answers
 * geometric questions about it. Most queries move the point or segment into the box's local space,
 * where the box is centred on the origin and comparing absolute coordinates with the half sizes is
 * enough. The setters keep the radii in step with the extents but only mark the world bounds as
 * outdated; UpdateBounds recomputes them from the corners. The stored forms are read completely
 * before a box is changed, so a refused read leaves it as it was.
 */
#include "game/scene/oriented_box.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "baselib/archive.h"
#include "baselib/mapstream.h"
#include "engine/render/line_queue.h"

namespace {

// Lets loops address components by number; an index other than 0 or 1 gives z.
float Axis(const eng::Vec3& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }

// The eight corners in the drawing order: 0 (−,−,−), 1 (+,−,−), 2 (+,+,−), 3 (−,+,−), then the
// same four at +z.
void Corners(const eng::Vec3& h, eng::Vec3 out[8]) {
  // The two arrays walk around the rectangle, so neighbouring corners differ in one coordinate
  // only. The edge table in DrawEdges relies on this order.
  const float xs[4] = {-h.x, h.x, h.x, -h.x};
  const float ys[4] = {-h.y, -h.y, h.y, h.y};
  for (int i = 0; i < 4; ++i) {
    out[i] = {xs[i], ys[i], -h.z};
    out[i + 4] = {xs[i], ys[i], h.z};
  }
}

void DrawEdges(const eng::Vec3 corners[8], const eng::Color& color, float width) {
  // Four edges of the lower ring, four of the upper ring, then the four that join them.
  static constexpr int kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                        {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  eng::LineQueue& lines = eng::GetLineQueue();
  for (const auto& edge : kEdges) lines.Add(corners[edge[0]], corners[edge[1]], color, width);
}

}  // namespace

// Row 2 of the rotation holds the world z part of each box axis, so the largest absolute entry
// names the axis closest to vertical and its sign the side facing up. Faces are 0 for +z, 1 for
// +y, 2 for -x, 3 for -y, 4 for +x and 5 for -z. With threshold 0.9, a box tilted by 30 degrees
// reaches only 0.866 and gives -1. On a tie x goes before y, and y before z.
int GetTopFaceIndex(const eng::Mat3& rotation, float threshold) {
  const float zx = rotation(2, 0), zy = rotation(2, 1), zz = rotation(2, 2);
  const float ax = std::fabs(zx), ay = std::fabs(zy), az = std::fabs(zz);
  if (ax >= ay && ax >= az && ax > threshold) return zx < 0.0f ? 2 : 4;
  if (ay >= ax && ay >= az && ay > threshold) return zy > 0.0f ? 1 : 3;
  if (az >= ax && az >= ay && az > threshold) return zz > 0.0f ? 0 : 5;
  return -1;
}

void DrawAxisBox(const eng::Vec3& min, const eng::Vec3& max, const eng::Color& color, float width) {
  // Corners builds a box around the origin, so the centre is added afterwards: min (0,0,0) and max
  // (4,2,2) give half sizes (2,1,1) and centre (2,1,1).
  const eng::Vec3 centre = (min + max) * 0.5f;
  eng::Vec3 corners[8];
  Corners((max - min) * 0.5f, corners);
  for (eng::Vec3& c : corners) c += centre;
  DrawEdges(corners, color, width);
}

OrientedBox::OrientedBox(const eng::Vec3& extents, const eng::Vec3& centre, const eng::Mat3& rotation)
    : mExtents(extents), mCentre(centre), mRotation(rotation) {
  ComputeRadii();
  UpdateBounds();
}

// Has to run whenever the extents change: Overlaps rejects distant boxes by mRadius, and one that
// is too small would hide real overlaps.
void OrientedBox::ComputeRadii() {
  mRadius = mExtents.Length();
  mRadius2D = std::sqrt(mExtents.x * mExtents.x + mExtents.y * mExtents.y);
}

void OrientedBox::SetPosition(const eng::Vec3& centre) {
  mCentre = centre;
  mBoundsValid = false;
}

void OrientedBox::SetRotation(const eng::Mat3& rotation) {
  mRotation = rotation;
  mBoundsValid = false;
}

void OrientedBox::SetPositionAndRotation(const eng::Vec3& centre, const eng::Mat3& rotation) {
  mCentre = centre;
  mRotation = rotation;
  mBoundsValid = false;
}

void OrientedBox::SetExtents(const eng::Vec3& extents) {
  mExtents = extents;
  ComputeRadii();
  mBoundsValid = false;
}

// Encloses the eight rotated corners in a box along the world axes. Starting from a real corner
// matters: starting from zero would draw the origin into the bounds of a box far away from it.
void OrientedBox::UpdateBounds() {
  eng::Vec3 corners[8];
  Corners(mExtents, corners);
  // Starts at corner (−hx, −hy, −hz).
  mBoundsMin = mBoundsMax = ToWorld(corners[0]);
  for (int i = 1; i < 8; ++i) {
    const eng::Vec3 w = ToWorld(corners[i]);
    mBoundsMin = {std::min(mBoundsMin.x, w.x), std::min(mBoundsMin.y, w.y), std::min(mBoundsMin.z, w.z)};
    mBoundsMax = {std::max(mBoundsMax.x, w.x), std::max(mBoundsMax.y, w.y), std::max(mBoundsMax.z, w.z)};
  }
  mBoundsValid = true;
}

// The small allowance keeps points on a face inside despite rounding in the change to local space.
bool OrientedBox::IsPointInside(const eng::Vec3& p) const {
  const eng::Vec3 l = ToLocal(p);
  return std::fabs(l.x) - 0.0001f <= mExtents.x && std::fabs(l.y) - 0.0001f <= mExtents.y &&
         std::fabs(l.z) - 0.0001f <= mExtents.z;
}

// Ignores the height along the box's own z axis, not the world's; the two differ for a tilted box.
bool OrientedBox::IsPointInside2D(const eng::Vec3& p) const {
  const eng::Vec3 l = ToLocal(p);
  return std::fabs(l.x) - 0.0001f <= mExtents.x && std::fabs(l.y) - 0.0001f <= mExtents.y;
}

// A point is on the surface when one coordinate lies within the tolerance of its half size and the
// other two do not reach beyond theirs by more than the tolerance. Without the second condition,
// points on the extended face planes would count.
bool OrientedBox::IsPointOnSurface(const eng::Vec3& p) const {
  constexpr float kTolerance = 0.01f;
  const eng::Vec3 l = ToLocal(p);
  const float ax = std::fabs(l.x), ay = std::fabs(l.y), az = std::fabs(l.z);
  const eng::Vec3& h = mExtents;
  if (std::fabs(ax - h.x) < kTolerance && ay - kTolerance <= h.y && az - kTolerance <= h.z) return true;
  if (std::fabs(ay - h.y) < kTolerance && ax - kTolerance <= h.x && az - kTolerance <= h.z) return true;
  return std::fabs(az - h.z) < kTolerance && ax - kTolerance <= h.x && ay - kTolerance <= h.y;
}

// Only axes on which the point lies outside contribute, so a point inside gives 0. For half sizes
// of 1, the local point (4, 5, 0) exceeds them by 3 and 4, and the distance is 5.
float OrientedBox::GetDistance(const eng::Vec3& p) const {
  const eng::Vec3 l = ToLocal(p);
  float sum = 0.0f;
  for (int i = 0; i < 3; ++i) {
    const float d = std::fabs(Axis(l, i)) - Axis(mExtents, i);
    if (d > 0.0f) sum += d * d;
  }
  return std::sqrt(sum);
}

// The vector from the nearest point of the box to p, zero when p is inside. With half size 2, a
// local coordinate of -5 gives -3, and 3 gives 1. The result is a difference, so it is rotated to
// world space without adding the centre.
eng::Vec3 OrientedBox::GetOutsideOffset(const eng::Vec3& p) const {
  const eng::Vec3 l = ToLocal(p);
  float e[3];
  for (int i = 0; i < 3; ++i) {
    const float li = Axis(l, i), hi = Axis(mExtents, i);
    e[i] = li < -hi ? li + hi : (li > hi ? li - hi : 0.0f);
  }
  return mRotation * eng::Vec3{e[0], e[1], e[2]};
}

// Separating axis test: two boxes are apart exactly when their projections are disjoint on one of
// 15 axes, namely three from each box and the nine cross products of their edges. The comparisons
// are strict, so boxes that just touch overlap.
bool OrientedBox::Overlaps(const OrientedBox& other) const {
  const eng::Vec3 delta = other.mCentre - mCentre;
  const float reach = mRadius + other.mRadius;
  // Cheap rejection by the enclosing spheres, compared as squares to save the root.
  if (delta.LengthSquared() > reach * reach) return false;

  // Zero-initialised: GCC 12 at -O2 cannot see that the loops below fill every entry.
  eng::Vec3 A[3], B[3];
  float a[3]{}, b[3]{}, R[3][3]{}, AR[3][3]{}, T[3]{};
  for (int i = 0; i < 3; ++i) {
    A[i] = mRotation.Column(i);
    B[i] = other.mRotation.Column(i);
    a[i] = Axis(mExtents, i);
    b[i] = Axis(other.mExtents, i);
  }
  for (int i = 0; i < 3; ++i) {
    T[i] = A[i].Dot(delta);
    for (int j = 0; j < 3; ++j) {
      R[i][j] = A[i].Dot(B[j]);
      AR[i][j] = std::fabs(R[i][j]);
    }
  }
  // The axes of this box. Two unrotated boxes with half sizes of 1 and centres 2.5 apart along x
  // pass the sphere test, since the radii add up to 3.46, but are separated here because 2.5 > 1 +
  // 1.
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(T[i]) > a[i] + b[0] * AR[i][0] + b[1] * AR[i][1] + b[2] * AR[i][2]) return false;
  }
  for (int j = 0; j < 3; ++j) {
    if (std::fabs(B[j].Dot(delta)) > b[j] + a[0] * AR[0][j] + a[1] * AR[1][j] + a[2] * AR[2][j]) return false;
  }
  // The cross products of edge i of this box and edge j of the other. An edge projects to nothing
  // on an axis perpendicular to it, so only the other two half sizes of each box appear in the
  // sum.
  for (int i = 0; i < 3; ++i) {
    const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      const float left = std::fabs(T[i2] * R[i1][j] - T[i1] * R[i2][j]);
      const float right = a[i1] * AR[i2][j] + a[i2] * AR[i1][j] + b[j1] * AR[i][j2] + b[j2] * AR[i][j1];
      if (left > right) return false;
    }
  }
  return true;
}

// s0 and s1 are the signed distances of a and b from a plane. They must have strictly opposite
// signs, so an end lying on the plane is no crossing, and the division cannot be by zero. For s0 =
// 2 and s1 = -1, t is 2/3.
bool OrientedBox::IntersectSegmentPlane(float s0, float s1, const eng::Vec3& a, const eng::Vec3& b, eng::Vec3& out) {
  if (!(s0 * s1 < 0.0f)) return false;
  const float t = -s0 / (s1 - s0);
  out = a + (b - a) * t;
  return true;
}

// Without entry this is a plain yes or no test. With entry, a crossing strictly inside a face is
// also required, so a segment that merely grazes an edge or runs along a face can give true
// without entry and false with it.
bool OrientedBox::IntersectSegment(const eng::Vec3& p0, const eng::Vec3& p1, eng::Vec3* entry) const {
  const eng::Vec3 a = ToLocal(p0);
  const eng::Vec3 b = ToLocal(p1);
  // The segment is taken as midpoint and half vector, which allows a separating axis test with six
  // axes: the three box axes, then their cross products with the segment.
  const eng::Vec3 m = (a + b) * 0.5f;
  const eng::Vec3 v = (b - a) * 0.5f;
  const eng::Vec3& h = mExtents;
  for (int i = 0; i < 3; ++i)
    if (std::fabs(Axis(m, i)) > Axis(h, i) + std::fabs(Axis(v, i))) return false;
  if (std::fabs(m.y * v.z - m.z * v.y) > h.y * std::fabs(v.z) + h.z * std::fabs(v.y)) return false;
  if (std::fabs(m.z * v.x - m.x * v.z) > h.x * std::fabs(v.z) + h.z * std::fabs(v.x)) return false;
  if (std::fabs(m.x * v.y - m.y * v.x) > h.x * std::fabs(v.y) + h.y * std::fabs(v.x)) return false;
  if (entry == nullptr) return true;

  if (std::fabs(a.x) < h.x && std::fabs(a.y) < h.y && std::fabs(a.z) < h.z) {
    *entry = p0;
    return true;
  }
  // The face planes in the order x = −hx, y = −hy, z = −hz, x = +hx, y = +hy, z = +hz; the
  // nearest crossing strictly inside its face wins, the earlier plane on a tie.
  float best = std::numeric_limits<float>::max();
  bool found = false;
  eng::Vec3 kept;
  // For half sizes of 1 and a segment from (-3,0,0) to (3,0,0), the plane x = -1 is crossed at
  // distance 2 and x = +1 at distance 4, so the nearer one is kept.
  for (int plane = 0; plane < 6; ++plane) {
    const int axis = plane % 3;
    const float sign = plane < 3 ? 1.0f : -1.0f;  // distance to −h is l + h, to +h is l − h
    const float s0 = Axis(a, axis) + sign * Axis(h, axis);
    const float s1 = Axis(b, axis) + sign * Axis(h, axis);
    eng::Vec3 q;
    if (!IntersectSegmentPlane(s0, s1, a, b, q)) continue;
    const int u = (axis + 1) % 3, w = (axis + 2) % 3;
    // Drops crossings with the endless plane that lie outside the box's face.
    if (!(std::fabs(Axis(q, u)) < Axis(h, u) && std::fabs(Axis(q, w)) < Axis(h, w))) continue;
    const float d = (q - a).Length();
    if (d < best) {
      best = d;
      kept = q;
      found = true;
    }
  }
  if (!found) return false;
  *entry = ToWorld(kept);
  return true;
}

// Half sizes multiply to a quarter of the face, hence the factor 4. When no face is level enough
// for the threshold the answer is -1, which callers must not take for an area.
float OrientedBox::GetTopFaceArea(float threshold) const {
  const eng::Vec3& h = mExtents;
  switch (GetTopFace(threshold)) {
    case 0:
    case 5:
      return std::fabs(4.0f * h.x * h.y);
    case 1:
    case 3:
      return std::fabs(4.0f * h.x * h.z);
    case 2:
    case 4:
      return std::fabs(4.0f * h.y * h.z);
    default:
      return -1.0f;
  }
}

void OrientedBox::DebugDraw(uint8_t c1, uint8_t c2, uint8_t c3, float width) const {
  eng::Vec3 corners[8];
  Corners(mExtents, corners);
  for (eng::Vec3& c : corners) c = ToWorld(c);
  DrawEdges(corners, eng::Color{c1, c2, c3, 255}, width);
}

// ---------------------------------------------------------------------------------------------
// Stored forms

bool OrientedBox::Write(BLFile* file) const {
  // The order of the fields is the stored format and must match Read. Writing ends at the first
  // failure, so earlier fields may already be in the file when this returns false.
  return file != nullptr && WriteStreamVector(file, mExtents) && WriteStreamVector(file, mCentre) &&
         WriteStreamMatrix(file, mRotation) && WriteStreamVector(file, mBoundsMin) &&
         WriteStreamVector(file, mBoundsMax) && std::isfinite(mRadius) &&
         WriteStreamUInt32(file, std::bit_cast<uint32_t>(mRadius));
}

bool OrientedBox::Read(BLFile* file) {
  eng::Vec3 extents, centre, boundsMin, boundsMax;
  eng::Mat3 rotation;
  uint32_t radiusBits = 0;
  if (file == nullptr || !ReadStreamVector(file, extents) || !ReadStreamVector(file, centre) ||
      !ReadStreamMatrix(file, rotation) || !ReadStreamVector(file, boundsMin) ||
      !ReadStreamVector(file, boundsMax) || !ReadStreamUInt32(file, radiusBits))
    return false;
  const float radius = std::bit_cast<float>(radiusBits);
  // The radius travels as raw bits, and any bit pattern can be read, including infinity and NaN,
  // which are refused here.
  if (!std::isfinite(radius)) return false;
  AssignStored(extents, centre, rotation, boundsMin, boundsMax, radius);
  return true;
}

bool OrientedBox::SerializeTo(BLArchive& archive) {
  archive.WriteVec3(mExtents);
  archive.WriteVec3(mCentre);
  archive.WriteMat3(mRotation);
  archive.WriteVec3(mBoundsMin);
  archive.WriteVec3(mBoundsMax);
  archive.WriteFloat(mRadius);
  return !archive.HasFailed();
}

bool OrientedBox::SerializeFrom(BLArchive& archive) {
  eng::Vec3 extents, centre, boundsMin, boundsMax;
  eng::Mat3 rotation;
  float radius = 0.0f;
  archive.ReadVec3(extents);
  archive.ReadVec3(centre);
  archive.ReadMat3(rotation);
  archive.ReadVec3(boundsMin);
  archive.ReadVec3(boundsMax);
  archive.ReadFloat(radius);
  // The archive is asked once after the whole group of reads; nothing has been assigned to the box
  // by then.
  if (archive.HasFailed()) return false;
  if (!Finite(extents) || !Finite(centre) || !Finite(rotation) || !Finite(boundsMin) || !Finite(boundsMax) ||
      !std::isfinite(radius)) {
    // Marks the archive as failed as well, so whoever checks only the archive learns of the
    // refusal.
    archive.SetFailed();
    return false;
  }
  AssignStored(extents, centre, rotation, boundsMin, boundsMax, radius);
  return true;
}

void OrientedBox::AssignStored(const eng::Vec3& extents, const eng::Vec3& centre, const eng::Mat3& rotation,
                               const eng::Vec3& boundsMin, const eng::Vec3& boundsMax, float radius) {
  mExtents = extents;
  mCentre = centre;
  mRotation = rotation;
  mBoundsMin = boundsMin;
  mBoundsMax = boundsMax;
  mRadius = radius;
  // The flat radius is not part of the stored forms and is derived again, whereas mRadius is taken
  // as stored.
  mRadius2D = std::sqrt(extents.x * extents.x + extents.y * extents.y);
  // The stored bounds are kept but count as outdated until UpdateBounds computes them from the box
  // itself.
  mBoundsValid = false;
}
