// The street search's lane points (each node moved sideways onto the driving lane by the lane
// offsets of its edges, corners by `zq_rf_streetmode`) and the curved path through them.
#include <algorithm>
#include <cmath>

#include "baselib/geometry.h"
#include "baselib/utility.h"
#include "game/routefinder/route_finder.h"
#include "game/routefinder/route_finder_console.h"
#include "game/routefinder/router_geometry.h"
#include "game/routefinder/street_search.h"

namespace {

// A step of zero length gives a zero direction instead of a division by zero, so two nodes at one
// place yield no sideways offset.
eng::Vec3 LaneUnit(const eng::Vec3& v) {
  const float length = v.Length();
  return length > 0.0f ? v * (1.0f / length) : eng::Vec3{0.0f, 0.0f, 0.0f};
}

eng::Vec4 Mid(const eng::Vec4& a, const eng::Vec4& b) {
  return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f, 1.0f};
}

// The heading of the step a→b in the xy plane.
float StepHeading(const eng::Vec4& a, const eng::Vec4& b) { return VectorYawAngle({b.x - a.x, b.y - a.y, 0.0f}); }

// The point r along the step from `from` towards `to`.
eng::Vec4 Along(const eng::Vec4& from, const eng::Vec4& to, float r) {
  return Point(Xyz(from) + LaneUnit(Xyz(to) - Xyz(from)) * r);
}

ECurve ThreePoints(const eng::Vec4& a, const eng::Vec4& b, const eng::Vec4& c) {
  ECurve curve;
  curve.SetThreePoints(a, b, c);
  return curve;
}

}  // namespace

// The right side is the exact negative of the left: (1, 0, 0) gives (0, 1, 0) with the flag and
// (0, -1, 0) without. z goes along with the same sign, so a sloping step yields an offset with a
// height part.
eng::Vec3 ERouterStreetSearch::Perp(const eng::Vec3& v, bool sideFlag) {
  return sideFlag ? eng::Vec3{-v.y, v.x, v.z} : eng::Vec3{v.y, -v.x, -v.z};
}

// Worked for P (0, 0), K (100, 0), N (100, 100), all lane offsets 10 and no side flag: modes 0 and
// 1 give (10, -10), mode 2 about (7.07, -7.07), mode 3 (10, 0). Any other mode leaves the point on
// K.
eng::Vec3 ERouterStreetSearch::GetCornerOffset(int mode, const eng::Vec3& p, const eng::Vec3& k, const eng::Vec3& n,
                                               float a, float b, float c, bool sideFlag) {
  const eng::Vec3 d1 = LaneUnit(k - p);
  const eng::Vec3 d2 = LaneUnit(n - k);
  switch (mode) {
    case 0: {
      // The crossing of the two offset lines; on a straight run the point beside K.
      eng::Vec3 q1 = Perp(d1, sideFlag);
      eng::Vec3 q2 = Perp(d2, sideFlag);
      q1.z = 0.0f;
      q2.z = 0.0f;
      eng::Vec3 x = k + q1 * b;
      // Nearly parallel lines cross far away or nowhere, so the crossing is tried only while the
      // product of the flat normals is below 0.9, a turn of more than about 26 degrees on level
      // ground. Otherwise, or when IntersectLines2D returns false, x stays beside K.
      if (q1.Dot(q2) < 0.9f && !(q1 == q2)) {
        const eng::Vec3 l1a = p + q1 * a;
        const eng::Vec3 l1b = k + q1 * b;
        const eng::Vec3 l2a = k + q2 * b;
        const eng::Vec3 l2b = n + q2 * c;
        double cx = 0.0;
        double cy = 0.0;
        if (IntersectLines2D(l1a.x, l1a.y, l1b.x, l1b.y, l2a.x, l2a.y, l2b.x, l2b.y, cx, cy))
          x = {static_cast<float>(cx), static_cast<float>(cy), 0.0f};
      }
      return {x.x - k.x, x.y - k.y, 0.0f};
    }
    case 1: {
      // The crossing of the line beside P along d1 with the line beside K along d2.
      const eng::Vec3 o1 = Perp(d1, sideFlag) * a;
      const eng::Vec3 o2 = Perp(d2, sideFlag) * b;
      // On level ground det is the sine of the turn, so the test below keeps the division away
      // from turns under about 6 degrees and from reversals. s then places k2 + d2 * s on the line
      // through p1 along d1.
      const float det = d2.y * d1.x - d1.y * d2.x;
      if (std::fabs(det) < 0.1f) return o1;
      const eng::Vec3 p1 = p + o1;
      const eng::Vec3 k2 = k + o2;
      const float s = (d1.x * (p1.y - k2.y) - d1.y * (p1.x - k2.x)) / det;
      return o2 + d2 * s;
    }
    case 2:
      // On an exact reversal d1 + d2 is zero and the point falls on K itself.
      return LaneUnit(Perp(d1 + d2, sideFlag)) * ((a + b) * 0.5f);
    case 3:
      return Perp(d2, sideFlag) * b;
    default:
      return {0.0f, 0.0f, 0.0f};
  }
}

void ERouterStreetSearch::BuildLanePoints() {
  const ERouteFinder* finder = ERouteFinder::Get();
  const bool side = finder != nullptr && finder->GetSideFlag();
  const ERouterStreetGraph* graph = Graph();
  const bool exact = (mFlags & kExactEnds) != 0;
  const size_t w = mChain.size();
  mLanePoints.clear();
  if (graph == nullptr || w < 2) return;
  const auto at = [graph](int32_t node) { return graph->GetNode(node).GetPosition(); };
  if (exact) mLanePoints.push_back(mStartPosition);
  const int mode = zq_rf_streetmode.GetInt();
  for (size_t j = 0; j < w; ++j) {
    const int32_t node = mChain[j];
    const eng::Vec3 k = at(node);
    eng::Vec3 point;
    if (j == 0) {
      const int32_t next = mChain[1];
      point = k + Perp(LaneUnit(at(next) - k), side) * GetEdgeWidth(node, next);
    } else if (j + 1 == w) {
      const int32_t previous = mChain[j - 1];
      point = k + Perp(LaneUnit(k - at(previous)), side) * GetEdgeWidth(previous, node);
    } else {
      const int32_t previous = mChain[j - 1];
      const int32_t next = mChain[j + 1];
      const float a = GetEdgeWidth(previous, node);
      const float b = GetEdgeWidth(node, next);
      // The last inner node has no edge after N; with b in place of c the second offset line of
      // mode 0 runs parallel to K→N.
      const float c = j + 2 < w ? GetEdgeWidth(next, mChain[j + 2]) : b;
      point = k + GetCornerOffset(mode, at(previous), k, at(next), a, b, c, side);
    }
    // This has to follow the sideways move, because the ground beside a node can lie at another
    // height than the node.
    SnapPointToGround(point, kGroundLift);
    mLanePoints.push_back(Point(point));
  }
  if (exact && mTarget != nullptr) {
    const eng::Vec4& goal = mTarget->GetPoint(0);
    mLanePoints.push_back({goal.x, goal.y, goal.z, 1.0f});
  }
}

void ERouterStreetSearch::BuildPath(const std::vector<eng::Vec4>& points, ERouterPath& path) {
  const size_t n = points.size();
  if (n < 2) return;
  path.Clear();
  path.SetType(ERouterPath::kCurveForward);
  const eng::Vec4& p0 = points[0];
  const eng::Vec4& p1 = points[1];
  path.AddNode(p0, StepHeading(p0, p1), 0);
  if (n == 2) {
    path.AddCurveNode(p1, ThreePoints(p0, Mid(p0, p1), p1), 1);
    return;
  }
  // Each step is rounded off over r at both ends; r is at most 200.
  std::vector<float> r(n - 1);
  // Taking at most 0.4 from either end leaves at least a fifth of the step between the roundings:
  // a step of 300 gets 120 and keeps 60, a step of 1000 is held at 200 and keeps 600.
  for (size_t k = 0; k + 1 < n; ++k)
    r[k] = std::min(0.4f * (Xyz(points[k + 1]) - Xyz(points[k])).Length(), kMaxCornerRadius);
  const auto endOf = [&](size_t k) { return Along(points[k + 1], points[k], r[k]); };
  const auto startOf = [&](size_t k) { return Along(points[k], points[k + 1], r[k]); };
  eng::Vec4 previousEnd = endOf(0);
  path.AddCurveNode(previousEnd, ThreePoints(p0, Mid(p0, p1), previousEnd), 1);
  for (size_t i = 1; i + 1 < n; ++i) {
    const eng::Vec4 s = startOf(i);
    const eng::Vec4 e = endOf(i);
    // The corner curve runs from r[i - 1] before the lane point to r[i] after it, so it is uneven
    // when the two steps differ in length. Starting at previousEnd joins it to the curve before.
    path.AddCurveNode(s, ThreePoints(previousEnd, points[i], s), 1);
    path.AddCurveNode(e, ThreePoints(s, Mid(points[i], points[i + 1]), e), 1);
    previousEnd = e;
  }
}
