// ERouterPolygon: the closed ground polygon every collision shape of the route finder carries
// (a box's outline, a virtual object's area, a wall of an open house). Besides its points it
// keeps the edge vectors, one offset limit per corner and its signed area, so that the searches
// ask cheaply whether a point is inside, how far a point is, where an offset corner lies and
// where a segment crosses it. Queries allocate nothing.
//
// The polygon is always closed: the last point connects back to the first. Edge i is point
// i + 1 − point i (the last edge point 0 − last point). A limit of 0 means none; a positive limit
// caps how far Offset and GetOffsetCorner move that corner. The area is the signed area in x-y,
// positive for counter-clockwise points, 0 below three points.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math.h"

class BLArchive;

class ERouterPolygon {
 public:
  // Most points a stored polygon may have.
  static constexpr int32_t kMaxStoredPoints = 1 << 20;

  void Clear();
  void SetPoints(const eng::Vec3* points, int count);
  void SetPoints(const std::vector<eng::Vec3>& points) { SetPoints(points.data(), static_cast<int>(points.size())); }
  void AddPoint(const eng::Vec3& point);
  void SetLimit(int corner, float limit);
  void ComputeArea();
  // With `resize` the edge array first takes the point count.
  void RebuildEdges(bool resize);

  // Winding test in x-y with a half-open rule: a point on a lower edge is inside, on an upper
  // edge outside.
  bool Contains(const eng::Vec3& point) const;
  // 3D distance to the nearest edge point, 0 inside (the point itself out); 1e30 when empty.
  float GetDistance(const eng::Vec3& point, eng::Vec3* nearest = nullptr) const;
  // GetDistance with the point lowered or raised to the first point's height; 0 when empty.
  float GetDistanceAtBase(const eng::Vec3& point, eng::Vec3* nearest = nullptr) const;
  int GetNearestEdge(const eng::Vec3& point) const;
  // The polygon must hold a point.
  int GetNearestVertex(const eng::Vec3& point) const;
  // The corner moved outward (for counter-clockwise points) by `distance`: where the two edges'
  // offset lines meet, or the shifted next point when the edges run in one direction.
  eng::Vec3 GetOffsetCorner(int corner, float distance, bool useLimit) const;
  // Grows the polygon by `distance` (each corner's limit capping it there): every corner moves to
  // its GetOffsetCorner point, outward whatever the orientation (z kept). A spike corner, whose
  // edges cancel, stays where it is.
  void Offset(float distance, bool useLimits);
  // The first edge, in order, that segment (ax, ay)–(bx, by) crosses (ends included), computed
  // in double precision; the crossing point is written to the outputs given.
  bool IntersectSegment(float ax, float ay, float bx, float by, float* outX = nullptr, float* outY = nullptr) const;
  // The path turns clockwise at the corner (a reflex corner of a counter-clockwise polygon).
  bool IsClockwiseTurn(int corner) const;
  // False for three points or fewer.
  bool HasClockwiseTurn() const;

  // Point count, the points (x, y, z), limit count, the limits.
  bool SerializeTo(BLArchive& archive) const;
  // Refuses (polygon unchanged) a short record, a count that is negative, above the cap or
  // beyond the bytes left, a limit count other than the point count, or a value that is not
  // finite.
  bool SerializeFrom(BLArchive& archive);

  int GetCount() const { return static_cast<int>(mPoints.size()); }
  const eng::Vec3& GetPoint(int i) const { return mPoints[static_cast<size_t>(i)]; }
  const eng::Vec3& GetEdge(int i) const { return mEdges[static_cast<size_t>(i)]; }
  float GetLimit(int i) const { return mLimits[static_cast<size_t>(i)]; }
  float GetArea() const { return mArea; }
  const std::vector<eng::Vec3>& GetPoints() const { return mPoints; }
  int Previous(int i) const { return i == 0 ? GetCount() - 1 : i - 1; }
  int Next(int i) const { return i + 1 == GetCount() ? 0 : i + 1; }

 private:
  // The corner where the offset lines of its two edges meet, `distance` to their right (the
  // shifted next point when the edges run in one direction).
  eng::Vec3 OffsetCornerBy(int corner, float distance) const;
  // The distance capped by the corner's limit when that is positive.
  float CappedDistance(int corner, float distance) const;
  // The candidate nearest point of edge i to the point.
  eng::Vec3 NearestOnEdge(int i, const eng::Vec3& point) const;

  std::vector<eng::Vec3> mPoints;
  std::vector<eng::Vec3> mEdges;
  std::vector<float> mLimits;
  float mArea = 0.0f;
};
