/*
 * Computes distances, crossings, clips and hulls in the ground plane, and fits points and poses to
 * the ground. The distance and crossing routines split off zero-length segments before any
 * division, handing them to the point-segment and range helpers. Crossing points carry a height
 * interpolated along their own segment, so two segments that meet in the plane may still answer
 * different heights. Ground fitting asks the scene grid or the router world, while the plane
 * geometry works on its arguments alone. The record readers fill locals and copy them out only
 * once the archive has held, and the curve walker keeps its bisection measurements from one call
 * to the next.
 */
#include "game/routefinder/router_geometry.h"

#include <cmath>

#include "baselib/archive.h"
#include "game/actors/curve.h"
#include "game/objects/actor.h"
#include "game/routefinder/router_polygon.h"
#include "game/routefinder/router_world.h"
#include "game/scene/scene_grid.h"

namespace {

float Dot2D(const eng::Vec3& a, const eng::Vec3& b) { return a.x * b.x + a.y * b.y; }

// Distance in the plane from x to the segment a–b.
float PointSegmentDistance2D(const eng::Vec3& x, const eng::Vec3& a, const eng::Vec3& b) {
  const eng::Vec3 e{b.x - a.x, b.y - a.y, 0.0f};
  const eng::Vec3 d{x.x - a.x, x.y - a.y, 0.0f};
  const float len2 = Dot2D(e, e);
  // A zero-length segment takes t = 0, which makes the answer the distance to a. Otherwise t is
  // the projection of x on the segment, clamped next so that a point past an end measures to that
  // end.
  float t = len2 > 0.0f ? Dot2D(d, e) / len2 : 0.0f;
  t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
  const float dx = d.x - t * e.x, dy = d.y - t * e.y;
  return std::sqrt(dx * dx + dy * dy);
}

// a + s·(b − a) with the height interpolated.
eng::Vec3 Lerp(const eng::Vec3& a, const eng::Vec3& b, float s) { return a + (b - a) * s; }

}  // namespace

// Finds the closest approach of the two infinite lines as fractions s = sN/sD and t = tN/tD, then
// pulls each into 0..1, recomputing the other when one is clamped. For P (0,0)–(10,0) and Q
// (12,−5)–(12,5), sN = 12000 exceeds sD = 10000, so s becomes 1 and t = 50/100; the remaining gap
// is 2.
float SegmentDistance2D(const eng::Vec3& p0, const eng::Vec3& p1, const eng::Vec3& q0, const eng::Vec3& q1) {
  const eng::Vec3 u{p1.x - p0.x, p1.y - p0.y, 0.0f};
  const eng::Vec3 v{q1.x - q0.x, q1.y - q0.y, 0.0f};
  const eng::Vec3 w{p0.x - q0.x, p0.y - q0.y, 0.0f};
  const float a = Dot2D(u, u), b = Dot2D(u, v), c = Dot2D(v, v), d = Dot2D(u, w), e = Dot2D(v, w);
  // A point for a second segment: the closest-approach steps below would divide by its length.
  if (c == 0.0f) return PointSegmentDistance2D(q0, p0, p1);
  // D is the squared cross product of the two directions, so it falls to zero as they turn
  // parallel. Below 0.01 the division by it is avoided: s is pinned to P0 and t is P0's projection
  // on Q.
  const float D = a * c - b * b;
  float sN, sD, tN, tD;
  if (D < 0.01f) {
    sN = 0.0f;
    sD = 1.0f;
    tN = e;
    tD = c;
  } else {
    sN = b * e - c * d;
    tN = a * e - b * d;
    sD = tD = D;
    if (sN < 0.0f) {
      sN = 0.0f;
      tN = e;
      tD = c;
    } else if (sN > sD) {
      sN = sD;
      tN = e + b;
      tD = c;
    }
  }
  // With t clamped to Q0, the old s no longer gives the nearest point, so s becomes the projection
  // of Q0 on P, −d/a, kept within 0..1. The branch for Q1 does the same with −d + b.
  if (tN < 0.0f) {
    tN = 0.0f;
    if (-d < 0.0f) {
      sN = 0.0f;
    } else if (-d > a) {
      sN = sD;
    } else {
      sN = -d;
      sD = a;
    }
  } else if (tN > tD) {
    tN = tD;
    if (-d + b < 0.0f) {
      sN = 0.0f;
    } else if (-d + b > a) {
      sN = sD;
    } else {
      sN = -d + b;
      sD = a;
    }
  }
  // A first segment of zero length leaves sD = a = 0: its only point is P0.
  const float s = sD != 0.0f ? sN / sD : 0.0f;
  const float t = tD != 0.0f ? tN / tD : 0.0f;
  const float rx = w.x + s * u.x - t * v.x, ry = w.y + s * u.y - t * v.y;
  return std::sqrt(rx * rx + ry * ry);
}

// Solves P0 + sP·u = Q0 + sQ·v with cross products. For P (0,0)–(10,0) and Q (4,−2)–(4,6), m = 80,
// r = 32 and o = 20, giving sP = 0.4 and sQ = 0.25, the point (4,0). Below the parallel threshold
// it sorts out separate lines, single points and overlaps in turn; a single point found there
// leaves b unwritten.
int IntersectSegments2D(const eng::Vec3& p0, const eng::Vec3& p1, const eng::Vec3& q0, const eng::Vec3& q1,
                        eng::Vec3& a, eng::Vec3& b) {
  const eng::Vec3 u = p1 - p0;
  const eng::Vec3 v = q1 - q0;
  const eng::Vec3 w{p0.x - q0.x, p0.y - q0.y, 0.0f};
  const float m = Cross2D(u, v), o = Cross2D(u, w), r = Cross2D(v, w);
  if (std::fabs(m) >= 0.001f) {
    const float sP = r / m, sQ = o / m;
    if (sP < 0.001f || sP > 0.999f || sQ < 0.001f || sQ > 0.999f) return 0;
    a = Lerp(p0, p1, sP);
    b = Lerp(q0, q1, sQ);
    return 1;
  }
  // A nonzero cross product with w puts P0 off Q's line, or Q0 off P's, so parallel segments that
  // are not collinear end here. A zero-length segment makes its own product zero and leaves the
  // decision to the other one.
  if (o != 0.0f || r != 0.0f) return 0;
  if (u.x * u.x + u.y * u.y == 0.0f) {
    if (v.x * v.x + v.y * v.y == 0.0f) {
      if (!(p0 == q0)) return 0;
    } else if (!IsInSegmentRange(p0, q0, q1)) {
      return 0;
    }
    a = p0;
    return 1;
  }
  if (v.x * v.x + v.y * v.y == 0.0f) {
    if (!IsInSegmentRange(q0, p0, p1)) return 0;
    a = q0;
    return 1;
  }
  float t0, t1;
  // t0 and t1 are the positions of P0 and P1 along Q, measured on x unless Q is vertical, where
  // that would divide by zero. With P from x = 2 to 20 and Q from 0 to 10 they are 0.2 and 2; the
  // second is cut to 1, so the overlap runs from 2 to 10.
  if (v.x != 0.0f) {
    t0 = (p0.x - q0.x) / v.x;
    t1 = (p1.x - q0.x) / v.x;
  } else {
    t0 = (p0.y - q0.y) / v.y;
    t1 = (p1.y - q0.y) / v.y;
  }
  if (t0 > t1) std::swap(t0, t1);
  if (t0 > 1.0f || t1 < 0.0f) return 0;
  if (t0 < 0.001f) t0 = 0.0f;
  if (t1 > 0.999f) t1 = 1.0f;
  a = q0 + v * t0;
  // Equal parameters mean the segments only touch at one end of Q, which counts as a single point.
  if (t0 == t1) return 1;
  b = q0 + v * t1;
  return 2;
}

bool IsInSegmentRange(const eng::Vec3& x, const eng::Vec3& a, const eng::Vec3& b) {
  if (a.x == b.x) return (x.y >= a.y && x.y <= b.y) || (x.y >= b.y && x.y <= a.y);
  return (x.x >= a.x && x.x <= b.x) || (x.x >= b.x && x.x <= a.x);
}

bool IsNearSegmentEnd(const eng::Vec3& a, const eng::Vec3& b, const eng::Vec3& x) {
  constexpr float kNear2 = 0.01f * 0.01f;
  return (x - a).LengthSquared() < kNear2 || (x - b).LengthSquared() < kNear2;
}

bool IsBehindPoint(const eng::Vec3& o, const eng::Vec3& p, const eng::Vec3& v) { return (p - o).Dot(v - o) < 0.0f; }

eng::Vec3 ClipSegmentAtLine(const eng::Vec3& a, const eng::Vec3& b, const eng::Vec3& c, const eng::Vec3& d) {
  const eng::Vec3 ab = b - a, cd = d - c;
  const float m = Cross2D(ab, cd);
  if (std::fabs(m) < 0.001f) return a;
  // Only the line through C and D matters, not its extent, so a meeting beyond either of them
  // still clips. Coinciding C and D give m = 0 and have already answered A.
  const float s = Cross2D(cd, a - c) / m;
  if (s <= 0.0f) return a;
  if (s >= 1.0f) return b;
  return Lerp(a, b, s);
}

// Thins the points, sorts them by angle about the highest one and walks them with a stack, popping
// each point that would make a clockwise turn. Points on a straight edge stay. The input is copied
// to kept before out is written, so both may be the same array.
int ConvexHull2D(const eng::Vec3* points, int count, eng::Vec3* out) {
  constexpr int kMaxPoints = 8;
  constexpr float kThin = 3.0f;
  if (count <= 0 || count > kMaxPoints || points == nullptr) return 0;
  eng::Vec3 kept[kMaxPoints];
  int m = 0;
  for (int i = 0; i < count; ++i) {
    bool covered = false;
    // A point is compared with later ones even if those are dropped themselves, so a chain
    // collapses: x = 0, 2, 4 at equal y leaves only 4. The last point is never covered, so m is at
    // least 1.
    for (int j = i + 1; j < count && !covered; ++j)
      covered = std::fabs(points[j].x - points[i].x) < kThin && std::fabs(points[j].y - points[i].y) < kThin;
    if (!covered) kept[m++] = points[i];
  }
  int top = 0;
  for (int i = 1; i < m; ++i)
    if (kept[i].y > kept[top].y) top = i;
  std::swap(kept[0], kept[top]);
  const eng::Vec3 pivot = kept[0];
  // Insertion sort by angle about the pivot (at most seven points; ties keep input order).
  for (int i = 2; i < m; ++i) {
    const eng::Vec3 c = kept[i];
    int j = i;
    while (j > 1 && Cross2D(c - pivot, kept[j - 1] - pivot) > 0.0f) {
      kept[j] = kept[j - 1];
      --j;
    }
    kept[j] = c;
  }
  out[0] = pivot;
  if (m == 1) return 1;
  out[1] = kept[1];
  int k = 2;
  for (int i = 2; i < m; ++i) {
    const eng::Vec3& c = kept[i];
    while (k >= 2 && Cross2D(out[k - 2] - out[k - 1], c - out[k - 1]) > 0.0f) --k;
    out[k++] = c;
  }
  return k;
}

void SnapPointToGround(eng::Vec3& point, float offset) {
  point.z += offset;
  if (SceneGrid* grid = Actor::GetSceneGrid()) point.z = grid->GetGroundHeight(point);
}

bool ETransform::WriteRaw(BLArchive& archive) const {
  const float pos[4] = {position.x, position.y, position.z, 1.0f};
  archive.WriteBlock(pos, sizeof(pos));
  archive.WriteBlock(rotation.m, sizeof(rotation.m));
  return !archive.HasFailed();
}

bool ETransform::ReadRaw(BLArchive& archive) {
  float pos[4] = {};
  eng::Mat3 rot;
  const int a = archive.ReadBlock(pos, sizeof(pos));
  const int b = archive.ReadBlock(rot.m, sizeof(rot.m));
  if (archive.HasFailed()) return false;
  // ReadBlock's answer must be four more than the payload, 20 and 40 here. A wrong size or
  // non-finite value also marks the archive failed, so a caller that checks it later sees the
  // refusal.
  bool ok = a == 4 + static_cast<int>(sizeof(pos)) && b == 4 + static_cast<int>(sizeof(rot.m));
  for (float f : pos) ok = ok && std::isfinite(f);
  for (float f : rot.m) ok = ok && std::isfinite(f);
  if (!ok) {
    archive.SetFailed();
    return false;
  }
  position = {pos[0], pos[1], pos[2]};
  rotation = rot;
  return true;
}

void MakeHeadingTransform(int32_t objectId, const ERouterPlacement& placement, ETransform& out) {
  MakeHeadingTransform(objectId, placement.point, std::cos(placement.heading), std::sin(placement.heading), out);
}

void MakeHeadingTransform(int32_t objectId, const eng::Vec3& point, float cosine, float sine, ETransform& out) {
  out.position = point;
  out.rotation = eng::Mat3{{cosine, -sine, 0.0f, sine, cosine, 0.0f, 0.0f, 0.0f, 1.0f}};
  // Position and rotation must be set first, because the placement takes both from out and may
  // change them there.
  GetRouterWorld().PlaceOnGround(objectId, out.position, out.rotation);
}

// How far a corner moves depends on its angle. With corners (0,0), (10,0), (0,10) and distance 1,
// the right-angled corner goes to (−1,−1), while the sharper (10,0) goes to about (11.71,−0.71).
void GrowTriangle(eng::Vec3& a, eng::Vec3& b, eng::Vec3& c, float distance) {
  const eng::Vec3 na = a + ((a - b).Normalized() + (a - c).Normalized()) * distance;
  const eng::Vec3 nb = b + ((b - a).Normalized() + (b - c).Normalized()) * distance;
  const eng::Vec3 nc = c + ((c - a).Normalized() + (c - b).Normalized()) * distance;
  a = na;
  b = nb;
  c = nc;
}

int32_t ERouterWaypoint::NextID() {
  static int32_t counter = 0;
  return ++counter;
}

ERouterWaypoint::ERouterWaypoint(const eng::Vec3& position, float value)
    : mID(NextID()), mPosition(position), mValue(value) {}

ERouterWaypoint::ERouterWaypoint(const ERouterPolygon& polygon, int corner, const eng::Vec3& position, float value)
    : mID(NextID()), mCorner(corner), mPosition(position), mValue(value) {
  (void)polygon;
}

bool ReadCornerKey(BLArchive& archive, const RouterShapeLookup& shapes, CornerKey& key) {
  int32_t obstacle = 0, corner = 0, passage = -1;
  bool walkReverse = false;
  archive.ReadInt32(obstacle);
  archive.ReadInt32(corner);
  archive.ReadBool(walkReverse);
  archive.ReadInt32(passage);
  if (archive.HasFailed()) return false;
  // An unknown obstacle clears only this field; corner and walk direction keep the values read.
  key.obstacle = obstacle != 0 && shapes.FindShape(obstacle) != nullptr ? obstacle : 0;
  key.corner = corner;
  key.walkReverse = walkReverse;
  key.passage = passage != -1 && GetRouterWorld().GetActorKind(passage) != 0 ? passage : -1;
  return true;
}

bool WriteCornerKey(BLArchive& archive, const CornerKey& key) {
  archive.WriteInt32(key.obstacle);
  archive.WriteInt32(key.corner);
  archive.WriteBool(key.walkReverse);
  archive.WriteInt32(key.passage);
  return !archive.HasFailed();
}

CurveArcWalker::CurveArcWalker(const ECurve& curve) : mCurve(curve) {
  for (int i = 0; i < kSteps; ++i) {
    mParameter[i] = -1.0f;  // no bisection step asks a negative parameter
    mLength[i] = 0.0f;
  }
}

// Halves the parameter range by comparing measured length with the one asked for. On a curve of
// length 100 whose length grows evenly with the parameter, 30 tries 0.5, 0.25, 0.375 and so on,
// stopping at the eighth try with 30.08. Asking for 31 next repeats the first seven parameters and
// measures only one new length.
float CurveArcWalker::ParameterAt(float length) {
  if (length <= 0.0f) return 0.0f;
  if (length >= mCurve.GetCurveLength()) return 1.0f;
  float low = 0.0f;
  float high = 1.0f;
  float t = 0.5f;
  for (int step = 0; step < kSteps; ++step) {
    // The exact float comparison works because the same low and high choices produce bit-identical
    // midpoints.
    if (mParameter[step] != t) {
      mParameter[step] = t;
      mLength[step] = mCurve.GetLengthTo(t);
    }
    const float reached = mLength[step];
    if (std::fabs(reached - length) < 0.2f) return t;
    if (reached < length) {
      low = t;
    } else {
      high = t;
    }
    t = 0.5f * (low + high);
  }
  return t;
}
