/*
 * Keeps a closed outline of points and answers inside, distance, offset and crossing questions
 * about it. Changing the points also renews what is derived from them: the signed area and the
 * vectors from one point to the next. The distance queries work on those stored vectors, so code
 * that moves a point must rebuild them before asking again. Inside tests, area and turns look at x
 * and y, while distances are measured in 3D. A stored record carries points and limits, and
 * loading derives the rest.
 */
#include "game/routefinder/router_polygon.h"

#include <cmath>

#include "baselib/archive.h"
#include "baselib/geometry.h"
#include "baselib/utility.h"

void ERouterPolygon::Clear() {
  mPoints.clear();
  mEdges.clear();
  mLimits.clear();
  mArea = 0.0f;
}

// A negative count is taken as 0 and empties the polygon. Limits set earlier are dropped, because
// they belonged to the corners being replaced.
void ERouterPolygon::SetPoints(const eng::Vec3* points, int count) {
  mPoints.assign(points, points + (count > 0 ? count : 0));
  mLimits.assign(mPoints.size(), 0.0f);
  ComputeArea();
  RebuildEdges(true);
}

void ERouterPolygon::AddPoint(const eng::Vec3& point) {
  // The last edge closes the outline, so it is redirected to the new point and a new closing edge
  // is added. The very first point gets no edge, as there is nothing to join it to.
  if (mPoints.size() >= 2) {
    mEdges.back() = point - mPoints.back();
    mEdges.push_back(mPoints.front() - point);
  } else if (mPoints.size() == 1) {
    mEdges.push_back(point - mPoints.front());
    mEdges.push_back(mPoints.front() - point);
  }
  mPoints.push_back(point);
  mLimits.push_back(0.0f);
  ComputeArea();
}

void ERouterPolygon::SetLimit(int corner, float limit) {
  if (corner >= 0 && corner < GetCount()) mLimits[static_cast<size_t>(corner)] = limit;
}

void ERouterPolygon::ComputeArea() {
  const int n = GetCount();
  if (n < 3) {
    mArea = 0.0f;
    return;
  }
  // Shoelace sum over the edges. The square (0,0), (2,0), (2,2), (0,2) adds 0 + 4 + 4 + 0 = 8 and
  // gives area 4; the same points in reverse order give -4.
  float sum = 0.0f;
  for (int i = 0; i < n; ++i) {
    const eng::Vec3& a = mPoints[static_cast<size_t>(i)];
    const eng::Vec3& b = mPoints[static_cast<size_t>(Next(i))];
    sum += a.x * b.y - a.y * b.x;
  }
  mArea = 0.5f * sum;
}

void ERouterPolygon::RebuildEdges(bool resize) {
  if (resize) mEdges.resize(mPoints.size());
  // Without resizing, the smaller count bounds the loop, so neither array is overrun.
  const int n = std::min(GetCount(), static_cast<int>(mEdges.size()));
  for (int i = 0; i < n; ++i)
    mEdges[static_cast<size_t>(i)] = mPoints[static_cast<size_t>(Next(i))] - mPoints[static_cast<size_t>(i)];
}

bool ERouterPolygon::Contains(const eng::Vec3& point) const {
  const int n = GetCount();
  int winding = 0;
  for (int i = 0; i < n; ++i) {
    const eng::Vec3& a = mPoints[static_cast<size_t>(i)];
    const eng::Vec3& b = mPoints[static_cast<size_t>(Next(i))];
    // An upward edge owns its lower end but not its upper one, and a downward edge likewise. A
    // corner at y = 5 between two rising edges is therefore counted once, by the edge that starts
    // there, and level edges count nothing. Testing for a nonzero sum makes the result independent
    // of the orientation.
    if (a.y <= point.y) {
      if (point.y < b.y && SignedArea2D(a, b, point) > 0.0f) ++winding;
    } else if (b.y <= point.y && SignedArea2D(a, b, point) < 0.0f) {
      --winding;
    }
  }
  return winding != 0;
}

eng::Vec3 ERouterPolygon::NearestOnEdge(int i, const eng::Vec3& point) const {
  const eng::Vec3& a = mPoints[static_cast<size_t>(i)];
  const eng::Vec3& e = mEdges[static_cast<size_t>(i)];
  // t is the projection still scaled by the squared edge length, so it is compared with len2
  // before dividing. For a = (0,0), e = (4,0) and point (1,3), t = 4 and len2 = 16, which gives
  // (1,0). An edge of no length has t = 0 and returns its start, which keeps the division from
  // seeing a zero.
  const float t = e.x * (point.x - a.x) + e.y * (point.y - a.y);
  const float len2 = e.x * e.x + e.y * e.y;
  if (t <= 0.0f) return a;
  if (t >= len2) return mPoints[static_cast<size_t>(Next(i))];
  return a + e * (t / len2);
}

float ERouterPolygon::GetDistance(const eng::Vec3& point, eng::Vec3* nearest) const {
  // The inside test ignores height, so a point far above the polygon also gets distance 0.
  if (Contains(point)) {
    if (nearest != nullptr) *nearest = point;
    return 0.0f;
  }
  float best = 1e30f;
  const int n = std::min(GetCount(), static_cast<int>(mEdges.size()));
  for (int i = 0; i < n; ++i) {
    const eng::Vec3 c = NearestOnEdge(i, point);
    const float d = (point - c).Length();
    // The strict comparison keeps the first edge when two are equally near, which happens whenever
    // their shared corner is the nearest point.
    if (d < best) {
      best = d;
      if (nearest != nullptr) *nearest = c;
    }
  }
  // A single point has no edge: its distance is to the point.
  if (n == 0 && GetCount() == 1) {
    best = (point - mPoints.front()).Length();
    if (nearest != nullptr) *nearest = mPoints.front();
  }
  return best;
}

float ERouterPolygon::GetDistanceAtBase(const eng::Vec3& point, eng::Vec3* nearest) const {
  if (mPoints.empty()) return 0.0f;
  return GetDistance({point.x, point.y, mPoints.front().z}, nearest);
}

int ERouterPolygon::GetNearestEdge(const eng::Vec3& point) const {
  // Index 0 is also the answer when there is no edge, so the caller has to know that the polygon
  // is not empty.
  int bestIndex = 0;
  float best = 1e30f;
  const int n = std::min(GetCount(), static_cast<int>(mEdges.size()));
  for (int i = 0; i < n; ++i) {
    const float d = (point - NearestOnEdge(i, point)).Length();
    if (d < best) {
      best = d;
      bestIndex = i;
    }
  }
  return bestIndex;
}

int ERouterPolygon::GetNearestVertex(const eng::Vec3& point) const {
  int bestIndex = 0;
  float best = 1e30f;
  for (int i = 0; i < GetCount(); ++i) {
    const float d = (point - mPoints[static_cast<size_t>(i)]).Length();
    if (d < best) {
      best = d;
      bestIndex = i;
    }
  }
  return bestIndex;
}

eng::Vec3 ERouterPolygon::GetOffsetCorner(int corner, float distance, bool useLimit) const {
  return OffsetCornerBy(corner, useLimit ? CappedDistance(corner, distance) : distance);
}

float ERouterPolygon::CappedDistance(int corner, float distance) const {
  const float limit = mLimits[static_cast<size_t>(corner)];
  // With limit 3, a distance of 5 becomes 3 and a distance of 2 stays 2. A negative distance
  // passes unchanged, so the cap has to be applied before a sign is put on it.
  return limit > 0.0f && distance > limit ? limit : distance;
}

eng::Vec3 ERouterPolygon::OffsetCornerBy(int corner, float distance) const {
  const eng::Vec3& p = mPoints[static_cast<size_t>(corner)];
  const eng::Vec3& next = mPoints[static_cast<size_t>(Next(corner))];
  const eng::Vec3 ui = (p - mPoints[static_cast<size_t>(Previous(corner))]).Normalized();
  const eng::Vec3 uo = (next - p).Normalized();
  // q lies on the outgoing edge's offset line and s on the incoming one's, both shifted to the
  // right of the direction of travel. From (0,0) over the corner (4,0) to (4,4) with distance 1, q
  // is (5,4) and s is (4,-1).
  const eng::Vec3 q{next.x + distance * uo.y, next.y - distance * uo.x, next.z - distance * uo.z};
  const float m = ui.x * uo.y - ui.y * uo.x;
  // m is the cross product of the two directions. Near 0 the offset lines are almost parallel, and
  // dividing by it would throw the corner far away.
  if (std::fabs(m) <= 0.001f) return q;
  const eng::Vec3 s{p.x + distance * ui.y, p.y - distance * ui.x, p.z};
  // Solves for the step along the outgoing line that lands on the incoming one. In the example
  // above, m = 1 and k = -5, so the corner goes to (5,-1).
  const float k = (ui.x * (s.y - q.y) - ui.y * (s.x - q.x)) / m;
  return q + uo * k;
}

void ERouterPolygon::Offset(float distance, bool useLimits) {
  const int n = std::min(GetCount(), static_cast<int>(mEdges.size()));
  if (n == 0) return;
  // Every corner goes where GetOffsetCorner puts it, so that a grown outline and an offset corner
  // of another outline agree: each edge ends up `distance` (or the corner's limit) away from where
  // it was. GetOffsetCorner pushes to the right of the edges, outward for counter-clockwise
  // points; a clockwise polygon is pushed the other way, so that Offset grows either kind.
  const float side = mArea > 0.0f ? 1.0f : -1.0f;
  // The new corners are collected apart because OffsetCornerBy reads the neighbours from mPoints.
  // Moving points in place would compute the next corner from one already shifted.
  std::vector<eng::Vec3> moved(mPoints.begin(), mPoints.begin() + n);
  for (int i = 0; i < n; ++i) {
    const eng::Vec3& out = mEdges[static_cast<size_t>(i)];
    const eng::Vec3& in = mEdges[static_cast<size_t>(Previous(i))];
    const eng::Vec3 u = eng::Vec3{out.x, out.y, 0.0f}.Normalized();
    const eng::Vec3 v = eng::Vec3{in.x, in.y, 0.0f}.Normalized();
    // A spike (the edges turn back on each other) has no outward side: the corner stays.
    if (!((u + v).Length() > 1e-6f)) continue;
    // The cap is applied to the plain distance and the side comes afterwards, so limits also hold
    // for a clockwise polygon.
    const float h = useLimits ? CappedDistance(i, distance) : distance;
    const eng::Vec3 corner = OffsetCornerBy(i, side * h);
    moved[static_cast<size_t>(i)].x = corner.x;
    moved[static_cast<size_t>(i)].y = corner.y;
  }
  std::copy(moved.begin(), moved.end(), mPoints.begin());
  ComputeArea();
  RebuildEdges(false);
}

bool ERouterPolygon::IntersectSegment(float ax, float ay, float bx, float by, float* outX, float* outY) const {
  const double sx = static_cast<double>(bx) - ax, sy = static_cast<double>(by) - ay;
  const double segLen2 = sx * sx + sy * sy;
  // A segment of no length has no direction, and ts below would divide by zero.
  if (segLen2 == 0.0) return false;
  const int n = GetCount();
  for (int i = 0; i < n && n >= 2; ++i) {
    const eng::Vec3& a = mPoints[static_cast<size_t>(i)];
    const eng::Vec3& b = mPoints[static_cast<size_t>(Next(i))];
    const double ex = static_cast<double>(b.x) - a.x, ey = static_cast<double>(b.y) - a.y;
    const double edgeLen2 = ex * ex + ey * ey;
    if (edgeLen2 == 0.0) continue;
    double x = 0.0, y = 0.0;
    if (!IntersectLines2D(ax, ay, bx, by, a.x, a.y, b.x, b.y, x, y)) continue;
    // The crossing is one of infinite lines, so its position is checked on both pieces, with 0 at
    // the start and 1 at the end. Edge (1,-1) to (1,1) and segment (0,0) to (4,0) meet at te = 0.5
    // and ts = 0.25, which counts.
    const double te = ((x - a.x) * ex + (y - a.y) * ey) / edgeLen2;
    const double ts = ((x - ax) * sx + (y - ay) * sy) / segLen2;
    if (te < 0.0 || te > 1.0 || ts < 0.0 || ts > 1.0) continue;
    if (outX != nullptr) *outX = static_cast<float>(x);
    if (outY != nullptr) *outY = static_cast<float>(y);
    return true;
  }
  return false;
}

bool ERouterPolygon::IsClockwiseTurn(int corner) const {
  const eng::Vec3& p = mPoints[static_cast<size_t>(corner)];
  const eng::Vec3 d1 = p - mPoints[static_cast<size_t>(Previous(corner))];
  const eng::Vec3 d2 = mPoints[static_cast<size_t>(Next(corner))] - p;
  // This is the negated cross product: going (1,0) and then (0,-1) gives 1, a clockwise turn.
  // Going straight on gives 0 and does not count.
  return d1.y * d2.x - d1.x * d2.y > 0.0f;
}

bool ERouterPolygon::HasClockwiseTurn() const {
  if (GetCount() <= 3) return false;
  for (int i = 0; i < GetCount(); ++i)
    if (IsClockwiseTurn(i)) return true;
  return false;
}

bool ERouterPolygon::SerializeTo(BLArchive& archive) const {
  archive.WriteInt32(GetCount());
  for (const eng::Vec3& p : mPoints) archive.WriteVec3(p);
  archive.WriteInt32(static_cast<int32_t>(mLimits.size()));
  for (float limit : mLimits) archive.WriteFloat(limit);
  return !archive.HasFailed();
}

bool ERouterPolygon::SerializeFrom(BLArchive& archive) {
  int32_t count = 0;
  archive.ReadInt32(count);
  if (archive.HasFailed()) return false;
  if (count < 0 || count > kMaxStoredPoints) {
    archive.SetFailed();
    return false;
  }
  // Grown as the values arrive, so a count the archive cannot hold allocates nothing large: a
  // short archive fails at its end.
  std::vector<eng::Vec3> points;
  for (int32_t i = 0; i < count && !archive.HasFailed(); ++i) {
    eng::Vec3 p;
    archive.ReadVec3(p);
    points.push_back(p);
  }
  int32_t limitCount = 0;
  archive.ReadInt32(limitCount);
  if (archive.HasFailed()) return false;
  if (limitCount != count) {
    archive.SetFailed();
    return false;
  }
  std::vector<float> limits;
  for (int32_t i = 0; i < limitCount && !archive.HasFailed(); ++i) {
    float limit = 0.0f;
    archive.ReadFloat(limit);
    limits.push_back(limit);
  }
  if (archive.HasFailed()) return false;
  bool finite = true;
  for (const eng::Vec3& p : points) finite = finite && Finite(p);
  for (float limit : limits) finite = finite && std::isfinite(limit);
  if (!finite) {
    archive.SetFailed();
    return false;
  }
  // The members change only after the whole record has been read and checked. Edges and area are
  // not stored, so they must be derived here before a query uses them.
  mPoints = std::move(points);
  mLimits = std::move(limits);
  ComputeArea();
  RebuildEdges(true);
  return true;
}
