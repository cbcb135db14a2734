// Geometry shared by the route finder's shapes, its searches and the path-following code:
// segment distance and intersection in the ground plane, clipping, the ground outline of a
// box's corners, ground snapping, a heading transform and a triangle grow step; the waypoint
// node of the helicopter search and the reader of the local search's saved corner keys.
//
// Points are eng::Vec3 (the w of a route point is always 1). The ground plane is x-y and z is
// height; the "2D" tests read x and y only, "3D" distances use all three. The tolerances are
// fixed: the searches were tuned with them. No helper allocates, and none answers NaN for
// finite input.
#pragma once

#include <compare>
#include <cstdint>
#include <set>

#include "engine/math.h"

class BLArchive;
class ECurve;
class ECollisionObject;
class ERouterPolygon;

// The plane cross product a.x·b.y − a.y·b.x.
inline float Cross2D(const eng::Vec3& a, const eng::Vec3& b) { return a.x * b.y - a.y * b.x; }

// The smallest 2D distance between segment P0–P1 and segment Q0–Q1. A second segment of zero
// length gives the distance from that point to the first segment.
float SegmentDistance2D(const eng::Vec3& p0, const eng::Vec3& p1, const eng::Vec3& q0, const eng::Vec3& q1);

// Where segment P0–P1 meets segment Q0–Q1 in the plane: 0 none, 1 one point (written to `a`; a
// proper crossing also writes the same place on the second segment, with its own height, to
// `b`), 2 an overlapping stretch of collinear segments (its ends on the second segment in `a`
// and `b`). A crossing within a thousandth of a segment's length of an end does not count.
int IntersectSegments2D(const eng::Vec3& p0, const eng::Vec3& p1, const eng::Vec3& q0, const eng::Vec3& q1,
                        eng::Vec3& a, eng::Vec3& b);

// Whether X, collinear with A–B, lies within the segment's extent (by y when the segment is
// vertical, else by x; ends included).
bool IsInSegmentRange(const eng::Vec3& x, const eng::Vec3& a, const eng::Vec3& b);

// Whether X lies within 0.01 (3D) of A or of B.
bool IsNearSegmentEnd(const eng::Vec3& a, const eng::Vec3& b, const eng::Vec3& x);

// Whether V lies behind O seen from P: (P − O)·(V − O) < 0.
bool IsBehindPoint(const eng::Vec3& o, const eng::Vec3& p, const eng::Vec3& v);

// Where A→B meets the line C–D, kept within the segment: A for a parallel line or a meeting
// before A, B for one past B.
eng::Vec3 ClipSegmentAtLine(const eng::Vec3& a, const eng::Vec3& b, const eng::Vec3& c, const eng::Vec3& d);

// The ground outline (convex hull in x-y) of at most eight points, written to `out` (room for
// eight) starting at the point of greatest y, counter-clockwise. Points within 3.0 of a later
// point in both x and y are dropped first (the later one stays). Answers the number written:
// 0 for no points or more than eight. Works on the caller's storage only (re-entrant).
int ConvexHull2D(const eng::Vec3* points, int count, eng::Vec3* out);

// Raises the point by `offset` and puts it on the ground below (the higher of the terrain and
// the highest floor at or below the raised point). Without a scene grid the point keeps the
// raised height.
void SnapPointToGround(eng::Vec3& point, float offset);

// A route pose on the ground: point and heading in radians from the x axis.
struct ERouterPlacement {
  eng::Vec3 point;
  float heading = 0.0f;
};

// The position and rotation handed to the collision tests.
struct ETransform {
  eng::Vec3 position;
  eng::Mat3 rotation;

  // The raw form: the position as four floats (w 1) and the nine floats of the rotation, as
  // blocks of 16 and 36 bytes.
  bool WriteRaw(BLArchive& archive) const;
  // Refuses a short record or a value that is not finite, leaving the transform unchanged.
  bool ReadRaw(BLArchive& archive);
};

// The pose of an object placed at the record's point turned to its heading (a turn about z),
// then fitted to the ground the way the object (by identifier, −1 for none) is placed.
void MakeHeadingTransform(int32_t objectId, const ERouterPlacement& placement, ETransform& out);
// The same for a heading whose cosine and sine the caller has worked out (std::cos and std::sin
// of it): a check places the search's box at many points of one heading.
void MakeHeadingTransform(int32_t objectId, const eng::Vec3& point, float cosine, float sine, ETransform& out);

// Moves each corner of the triangle outward by `distance` along the sum of the unit vectors
// from the other two corners (computed from the corners before the call); a negative distance
// shrinks it.
void GrowTriangle(eng::Vec3& a, eng::Vec3& b, eng::Vec3& c, float distance);

// A node of the helicopter search's waypoint graph.
class ERouterWaypoint {
 public:
  // A free node.
  ERouterWaypoint(const eng::Vec3& position, float value);
  // A node made for a corner of an obstacle polygon (the polygon is not kept).
  ERouterWaypoint(const ERouterPolygon& polygon, int corner, const eng::Vec3& position, float value);
  virtual ~ERouterWaypoint() = default;

  int32_t mID;                 // from a process-wide counter, the first node gets 1
  std::set<int32_t> mNeighbours;
  ERouterWaypoint* mLink = nullptr;  // kept by the search
  int32_t mCorner = -1;        // −1 for a free node
  eng::Vec3 mPosition;
  float mValue = 0.0f;         // the heading in radians, or 0

 private:
  static int32_t NextID();
};

// A corner of an obstacle as the local search keys its nodes, in its saved form.
struct CornerKey {
  int32_t obstacle = 0;        // the obstacle shape's serial; 0 for none
  int32_t corner = 0;
  bool walkReverse = false;
  int32_t passage = -1;        // the passage object's identifier; −1 for none

  // Keys order by obstacle serial, corner, walk direction and passage identifier, in that order.
  friend auto operator<=>(const CornerKey&, const CornerKey&) = default;
  friend bool operator==(const CornerKey&, const CornerKey&) = default;
};

// Finds a registered shape by serial (the collision environment answers it).
class RouterShapeLookup {
 public:
  virtual ~RouterShapeLookup() = default;
  virtual const ECollisionObject* FindShape(int32_t serial) const = 0;
};

// Reads one saved corner key: obstacle serial, corner, walk-reverse flag, passage identifier.
// An obstacle the lookup does not know becomes none, and so does a passage no actor has. False
// (key unchanged) when the archive failed.
bool ReadCornerKey(BLArchive& archive, const RouterShapeLookup& shapes, CornerKey& key);
// The saved form ReadCornerKey reads.
bool WriteCornerKey(BLArchive& archive, const CornerKey& key);

// The curve parameter at an arc length exactly as `ECurve::GetParameterAtLength` finds it
// (bisection on the length from the curve's start, done within 0.2 units or after 16 lengths),
// for a walk that asks many lengths of one curve in turn: the length measured at each bisection
// step is kept per step and reused when a later question reaches the same parameter there, as
// close lengths share the first steps. Lives within one check; the curve must outlive it.
class CurveArcWalker {
 public:
  explicit CurveArcWalker(const ECurve& curve);
  float ParameterAt(float length);

 private:
  static constexpr int kSteps = 16;
  const ECurve& mCurve;
  float mParameter[kSteps];
  float mLength[kSteps];
};
