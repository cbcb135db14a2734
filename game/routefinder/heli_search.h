// ERouterHeliSearch: the route search (kind 3) for helicopters. It plans a chain of curves at
// flight height (1000 above the ground, 1300 with flag 0x100) from the helicopter to its target
// that keeps clear of what stands in the air: helicopters in flight and areas named "noflight"
// (the environment's flight query). A breadth-first search over curves replaces a curve that
// passes too close to an obstacle by curves through waypoints set outward of the obstacle's
// silhouette corners. A helicopter on or near the ground gets a take-off curve first; with the
// landing-heading flag (0x40) the route ends with a landing curve. The heights of the route's
// curves are heights above the ground; the path type is 4 (curves). The whole search runs in the
// first Compute call.
//
// Every curve of the route starts where the one before it ends: the short hook that turns a
// helicopter towards a target behind it is a curve of its own (ending at a waypoint the search
// goes on from), and the connectors before the landing curve start at the end of the curve
// before them.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include "game/actors/curve.h"
#include "game/routefinder/collision_grid.h"
#include "game/routefinder/router_search.h"

class ECollisionObject;

class ERouterHeliSearch : public ERouterSearch {
 public:
  // Search flags read here.
  static constexpr int32_t kLandingHeadingFlag = 0x40;
  static constexpr int32_t kIgnoreObstaclesFlag = 0x80;
  static constexpr int32_t kHighFlightFlag = 0x100;
  static constexpr float kFlightHeight = 1000.0f;
  static constexpr float kHighFlightHeight = 1300.0f;
  // Above this height over the ground a helicopter needs no take-off curve.
  static constexpr float kAirborneHeight = 990.0f;
  // The flight query's filter and the height curves' collision margin and sample step.
  static constexpr int32_t kFlightFilter = 0x22;
  static constexpr float kCheckMargin = 5.0f;
  static constexpr float kCheckStep = 20.0f;
  static constexpr float kMaxCurveHandle = 400.0f;
  static constexpr float kMaxHeightCurveLength = 1100.0f;
  static constexpr int kHeightCurveTries = 10;

  enum HeightCurveKind : int32_t { kTakeOff = 0, kLanding = 1 };

  // A search for the helicopter from the pose to the target; the landing heading (radians) counts
  // only with the landing-heading flag and when it is 0 or more.
  ERouterHeliSearch(EGenericObject* object, const ETransform& start, const ERouterTarget* target, int32_t flags,
                    float landingHeading);
  // An empty search whose record is read next.
  ERouterHeliSearch();
  ~ERouterHeliSearch() override;

  // The common record, then start position, start yaw, landing heading, corner offset,
  // landing-heading flag, start height and no-flight mark.
  bool SerializeTo(BLArchive& archive) const override;
  // Prints "ERouterHeliSearch::SerializeFrom failed" and answers false when any value is
  // missing or damaged (the search then keeps what it had).
  bool SerializeFrom(BLArchive& archive) override;
  // The whole search, once: state 3 (route built, or start and target closer than 1) or 0.
  void Compute(double seconds) override;
  // Copies the path for state 3; a failure while a no-flight area stood in the way reads 2.
  int32_t GetResult(ERouterPath& out) override;

  // The four-point take-off or landing curve along the route curve over the length x.
  bool BuildHeightCurve(const ECurve& route, HeightCurveKind kind, float length, ECurve& out) const;
  // Tries min(x, 1100) and then half of it, at most ten times, for a curve that CheckHeightCurve
  // passes.
  bool FitHeightCurve(const ECurve& route, HeightCurveKind kind, float length, ECurve& out) const;
  // Samples the curve every 20 units at its height above the ground, with the attitude a
  // helicopter flying it would have; fails at the first sample that collides.
  bool CheckHeightCurve(const ECurve& curve, HeightCurveKind kind) const;
  // 0 when a control point but the last lies inside the obstacle's outline, else the smallest 2D
  // distance between the control polygon and the outline.
  static float CurveObstacleDistance(const ECurve& curve, ECollisionObject& obstacle);

  float GetFlightHeight() const { return (mFlags & kHighFlightFlag) != 0 ? kHighFlightHeight : kFlightHeight; }
  bool HasNoFlightMark() const { return mNoFlight; }
  float GetStartYaw() const { return mStartYaw; }
  float GetLandingHeading() const { return mLandingHeading; }
  float GetCornerOffset() const { return mCornerOffset; }
  bool HasLandingHeadingFlag() const { return mLandingFlag; }
  float GetStartHeight() const { return mStartHeight; }
  // The collision queries of the height-curve checks, summed over every search (benchmarks).
  static int64_t GetCollisionQueryCount() { return sCollisionQueries; }

 private:
  struct QueueEntry {
    int32_t from;
    int32_t to;
    int32_t curve;
    int32_t parent;
  };

  void Search();
  int32_t AddCurve(const ECurve& curve);
  int32_t AddWaypoint(const eng::Vec3& position, float value);
  void Expand(ECollisionObject& obstacle, const QueueEntry& entry);
  // The key the search ends with when it stops short of the obstacle at the target; -1 when it
  // fails.
  int32_t StopShort(ECollisionObject& obstacle, const QueueEntry& entry);
  ERouterWaypoint& WaypointOf(int32_t id) { return *mWaypoints.at(id); }
  bool BuildPath(int32_t lastKey);
  void Fail(const char* message);

  eng::Vec4 mHeliStart{0.0f, 0.0f, 0.0f, 1.0f};
  float mStartYaw = 0.0f;
  float mLandingHeading = 0.0f;
  float mCornerOffset = 0.0f;
  bool mLandingFlag = false;
  float mStartHeight = 0.0f;
  bool mNoFlight = false;

  // Working state of one Compute.
  float mClearance = 0.0f;  // u: the 2D radius + 0.5
  int32_t mTargetWaypoint = -1;
  std::map<int32_t, std::unique_ptr<ERouterWaypoint>> mWaypoints;
  std::map<int32_t, ECurve> mCurves;
  std::map<int32_t, int32_t> mClosed;
  std::deque<QueueEntry> mQueue;
  std::set<std::pair<int32_t, int32_t>> mUsedCorners;  // (shape serial, corner)
  CollisionShapeSet mObstacles;

  static int64_t sCollisionQueries;
};
