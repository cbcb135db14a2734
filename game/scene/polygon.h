// Polygon: a list of points, closed (an area) or open (a polyline), with its bounding box. The
// scene grid uses the point-in-polygon test, the distance to the edges and the box.
#pragma once

#include <vector>

#include "engine/math.h"

class Polygon {
 public:
  // An empty closed polygon.
  Polygon() = default;
  Polygon(std::vector<eng::Vec3> points, bool closed);

  const std::vector<eng::Vec3>& GetPoints() const { return mPoints; }
  int GetPointCount() const { return static_cast<int>(mPoints.size()); }
  bool IsClosed() const { return mClosed; }
  void SetPoints(std::vector<eng::Vec3> points, bool closed);

  // The bounding box of the points (both corners 0 for an empty polygon).
  const eng::Vec3& GetBoxMin() const { return mBoxMin; }
  const eng::Vec3& GetBoxMax() const { return mBoxMax; }

  // 2D point-in-polygon test by crossing number; false for an open or empty polygon.
  bool Contains(float x, float y) const;
  // Distance in the plane from the point to the nearest edge (the closing edge included for a
  // closed polygon), also for a point inside. `nearest` receives the nearest edge point when
  // given. 1e30 without an edge.
  float GetDistance(const eng::Vec3& point, bool edgesOnly, eng::Vec3* nearest) const;

 private:
  std::vector<eng::Vec3> mPoints;
  bool mClosed = true;
  eng::Vec3 mBoxMin;
  eng::Vec3 mBoxMax;
};
