// EPath: a named line on the map along which objects move (civil traffic, scripted vehicles,
// escaping gangsters, boats, convoys). The designer draws its centre line and gives it a type,
// a speed, a collision mode, a corner cut distance and a lane width per point. From the centre
// line the path builds two side lanes at those widths; the route finder's side flag decides
// which of them runs with the point order, so traffic keeps to its side of the road. Movements
// ask it for route paths along its centre line or a lane, with every corner rounded by a
// quadratic curve; scripts find paths by name near a position; the traffic-jam event counts
// the vehicles queued along one.
#pragma once

#include <cstdint>
#include <vector>

#include "baselib/blstring.h"
#include "baselib/maptree.h"
#include "engine/math.h"
#include "game/objects/actor.h"
#include "game/scene/polygon.h"

class ERouterPath;

class EPath : public Actor {
 public:
  enum Type : int32_t { kForward = 0, kBackward = 1, kLoop = 2, kPingPong = 3 };
  enum CollisionMode : int32_t { kUndecided = -1, kIgnore = 0, kStop = 1, kUseRouteFinder = 2 };
  // Lines measured by GetDistance and GetRoutePath.
  enum LaneKind : int { kCentreLine = 0, kReverseLane = 1, kForwardLane = 2 };
  // The answer of a measure against a line without points, and for an unknown lane kind.
  static constexpr float kNoDistance = 1e30f;
  // Width given to a point that has a segment and neither neighbour with a width.
  static constexpr float kDefaultLaneWidth = 200.0f;
  // While a game runs, read segments longer than this are split at their middle...
  static constexpr float kLongestSegment = 4000.0f;
  // ... inserting at most this many points into one path.
  static constexpr int kMaxSplitPoints = 1 << 16;

  EPath();
  ~EPath() override;

  // Makes the class known to the scene's actor table (kind 256).
  static void RegisterClass();

  // --- Stored forms ---
  bool SerializeTo(BLArchive& archive) override;
  bool SerializeFrom(BLArchive& archive) override;
  bool WriteToStream(BLFile* file) override;
  bool ReadFromStream(BLFile* file) override;

  // --- Settings ---
  // Stores the type and rebuilds the lanes.
  void SetType(int32_t type);
  // Rebuilds the lanes when forced or when the centre line changed since the last build, and
  // gives every point with a segment and no width its neighbour's width (the one before, else
  // the one after, else 200).
  void Refresh(bool force);
  void SetLaneWidth(const PolygonPoint* point, float width);
  // The stored width, 0 without one; the last point of a path that is not a Loop takes the
  // width of the point before it.
  float GetLaneWidth(const PolygonPoint* point) const;
  // Copies the points of a polygon into the centre line and rebuilds the lanes.
  void SetPoints(const Polygon& points);

  // --- Lanes ---
  // The lane whose points run in the centre line's order, and the other one.
  Polygon* GetPointList();
  Polygon* GetOtherPointList();
  // The lane for moving in the path's direction (withTravel), or the other one; null for a type
  // outside 0 to 3.
  Polygon* GetLane(bool withTravel);

  // --- Measures (3D distances to the nearest point of a line) ---
  // 1e30 for another lane kind or a line without points; `direction` receives the nearest
  // segment's end minus its start and `entry` its end point.
  float GetDistance(const eng::Vec3& position, int laneKind, eng::Vec3* direction = nullptr,
                    PolygonPoint** entry = nullptr);
  eng::Vec4 GetNearestPointOnPath(const eng::Vec3& position);
  eng::Vec4 GetNearestPointOnLane(const eng::Vec3& position, bool withTravel);
  // The index of the nearest centre-line point (the first of equals), -1 without points.
  int GetNearestPointIndex(const eng::Vec3& position);
  // The first and last point of the travel lane, (0, 0, 0, 1) without one.
  eng::Vec4 GetStartPoint();
  eng::Vec4 GetEndPoint();
  // The k-th point (from 1) of the travel lane, its last beyond its end, (0, 0, 0, 1) for k <= 0.
  eng::Vec4 GetLanePoint(int k);

  // --- Route paths ---
  // Along a line (lane kind as for GetDistance), looping round when the centre line is closed.
  void GetRoutePath(ERouterPath& out, int laneKind);
  // From a start position into the lane (see the .cpp); the output stays untouched for a type
  // outside 0 to 3 or a lane with fewer than two points.
  void GetRoutePathFrom(ERouterPath& out, const eng::Vec3& start, bool withTravel);
  // The curved route (type 4) through the points, corners cut by min(0.4 x segment, the
  // corner distance).
  void BuildRoutePath(ERouterPath& out, const std::vector<eng::Vec3>& points, bool stopBeforeEnd, bool loop,
                      bool enterLoop) const;
  void BuildRoutePath(ERouterPath& out, const Polygon& points, bool stopBeforeEnd, bool loop, bool enterLoop) const;

  // The size of the longest queue of vehicles following this path and the position of its
  // front vehicle.
  int FindLongestQueue(eng::Vec4& frontPosition);

  // --- Debug drawing ---
  // The centre line and both lanes' route paths.
  void DebugDraw(bool highlighted);
  // The centre line and the two edges of each segment at the lane widths.
  void DrawLaneEdges(bool highlighted);

  // --- Fields ---
  Polygon mPoints;  // centre line; closed exactly for a Loop
  Polygon mLaneA;   // left of the centre line, looking along the point order
  Polygon mLaneB;   // right of it
  int32_t mType = kForward;
  int32_t mCollisionMode = kUseRouteFinder;
  float mSpeed = 5.0f;
  float mBezierOffset = 200.0f;
  bool mDeleteAtEnd = true;
  bool mSpawnPath = false;
  // The centre line's change counter at the last build; -1 makes the first Refresh build.
  int32_t mLanesChangeCount = -1;
  BLMapTree<int32_t, float> mLaneWidths;  // by PolygonPoint::mPointID

 private:
  // Clears both lanes and builds them from the centre line and the widths.
  void BuildLanes();
  // The points of a line (lane kind), or null.
  Polygon* LineOf(int laneKind);
  // Whether the line has points; prints "path "%s" has no points." when not.
  bool HasPoints(const Polygon& line) const;
  float MeasureLine(const Polygon& line, const eng::Vec3& position, eng::Vec3* nearest, eng::Vec3* direction,
                    PolygonPoint** entry) const;
  // Splits segments longer than kLongestSegment; true when a point was inserted.
  bool SplitLongSegments();
  bool HasStoredWidth(const PolygonPoint* point) const;
  // The stored width of a point; null without one.
  const float* StoredWidth(const PolygonPoint* point) const;
};

// The path nearest to the position whose name equals `name` ignoring case (with `prefix`: whose
// name begins with it); null, with "?FindNearestPath: No nearest path found.", when none.
EPath* FindNearestPath(const char* name, const eng::Vec3& position, bool prefix);
EPath* FindNearestPath(const char16_t* name, const eng::Vec3& position, bool prefix);

