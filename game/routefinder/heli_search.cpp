/*
 * Finds a helicopter route as a chain of curves and then shapes its ends into take-off and
 * landing. Compute runs the whole search in one call: Search tests queued curves against the
 * obstacles in the plane, Expand replaces a blocked curve by detours around the obstacle's
 * corners, and StopShort ends the route before an obstacle that covers the target. Curves found
 * clear are stored in mClosed with the key of the curve before them, and BuildPath follows those
 * keys back to the start. Heights on the curves are measured above the ground; the ground is added
 * when poses are tested for collision.
 */
#include "game/routefinder/heli_search.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "baselib/archive.h"
#include "baselib/blstring.h"
#include "baselib/codepage.h"
#include "baselib/console.h"
#include "baselib/utility.h"
#include "game/objects/actor.h"
#include "game/objects/generic_object.h"
#include "game/routefinder/collision_shape.h"
#include "game/routefinder/route_finder.h"
#include "game/routefinder/router_polygon.h"
#include "game/routefinder/router_target.h"
#include "game/routefinder/router_world.h"
#include "game/scene/escene.h"
#include "game/scene/scene_grid.h"

// Shared by all searches. CheckHeightCurve adds one for each pose it examines.
int64_t ERouterHeliSearch::sCollisionQueries = 0;

namespace {

float Length2D(const eng::Vec3& v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// Vectors too short to have a direction give zero instead of a division by nearly zero. A handle
// built from such a result falls onto its end point, which still makes a valid curve.
eng::Vec3 Unit3D(const eng::Vec3& v) {
  const float len = v.Length();
  return len > 1.0e-6f ? v / len : eng::Vec3{0.0f, 0.0f, 0.0f};
}

// The height is dropped before the length is taken, so the result has unit length in the plane:
// (3, 4, 12) becomes (0.6, 0.8, 0).
eng::Vec3 Unit2D(const eng::Vec3& v) {
  const float len = Length2D(v);
  return len > 1.0e-6f ? eng::Vec3{v.x / len, v.y / len, 0.0f} : eng::Vec3{0.0f, 0.0f, 0.0f};
}

// The unit tangent of the curve at t.
eng::Vec3 Tangent(const ECurve& curve, float t) { return Unit3D(Xyz(curve.Derivative(t))); }

// The first and last control points are taken as the ends of the curve. A curve of degree n has
// control points 0 to n, so GetDegree() is the index of the last one.
eng::Vec3 FirstPoint(const ECurve& curve) { return Xyz(curve.GetPoint(0)); }
eng::Vec3 LastPoint(const ECurve& curve) { return Xyz(curve.GetPoint(curve.GetDegree())); }

float TopGround(const eng::Vec3& at) {
  SceneGrid* grid = Actor::GetSceneGrid();
  return grid != nullptr ? grid->GetTopGroundHeight(at) : 0.0f;
}

ECurve ThreePoints(const eng::Vec3& a, const eng::Vec3& b, const eng::Vec3& c) {
  ECurve curve;
  curve.SetThreePoints(Point(a), Point(b), Point(c));
  return curve;
}

ECurve FourPoints(const eng::Vec3& a, const eng::Vec3& b, const eng::Vec3& c, const eng::Vec3& d) {
  ECurve curve;
  curve.SetFourPoints(Point(a), Point(b), Point(c), Point(d));
  return curve;
}

// The 2D offset from the obstacle's nearest point to the point (zero inside).
eng::Vec3 ObstacleOffset(ECollisionObject& obstacle, const eng::Vec3& point) {
  // Boxes compute the offset themselves. The height part is cleared because the route is planned
  // in the plane, where being above an obstacle does not count as clear of it.
  if (const ECollisionBox* box = obstacle.AsBox()) {
    eng::Vec3 offset = box->GetBox().GetOutsideOffset(point);
    offset.z = 0.0f;
    return offset;
  }
  const ERouterPolygon& outline = obstacle.GetOutline();
  // An outline without points gives zero as well, which callers read as being inside the obstacle.
  if (outline.GetCount() == 0 || outline.Contains(point)) return {0.0f, 0.0f, 0.0f};
  eng::Vec3 nearest;
  outline.GetDistanceAtBase(point, &nearest);
  return {point.x - nearest.x, point.y - nearest.y, 0.0f};
}

bool IsNoFlightArea(const ECollisionObject& shape) {
  return shape.GetKind() == ECollisionObject::kArea &&
         BLAnsiCompareNoCase(GetRouterWorld().GetActorName(shape.GetOwner()).GetText(), "noflight") == 0;
}

}  // namespace

// The start height is stored relative to the top ground under the helicopter: at z 150 over ground
// at 120 it is 30. mHeliStart keeps the original z for the first path node. The corner offset is
// 1.3 times the object's radius, so a radius of 10 passes corners at 13; without an object it is
// 0.
ERouterHeliSearch::ERouterHeliSearch(EGenericObject* object, const ETransform& start, const ERouterTarget* target,
                                     int32_t flags, float landingHeading)
    : ERouterSearch(kHeli, object, start, target, flags),
      mHeliStart(Point(start.position)),
      mStartYaw(MatrixYawAngle(start.rotation)),
      mLandingHeading(landingHeading),
      mCornerOffset(object != nullptr ? object->GetRadius2D() * 1.3f : 0.0f),
      mLandingFlag((flags & kLandingHeadingFlag) != 0),
      mStartHeight(start.position.z - TopGround(start.position)) {}

ERouterHeliSearch::ERouterHeliSearch() : ERouterSearch(kHeli) {}

ERouterHeliSearch::~ERouterHeliSearch() = default;

bool ERouterHeliSearch::SerializeTo(BLArchive& archive) const {
  if (!ERouterSearch::SerializeTo(archive)) return false;
  // The order has to match the reads in SerializeFrom. The queue, curves and waypoints are left
  // out because they are empty between calls of Compute, but mNoFlight is kept so that a restored
  // failure still reports its reason.
  archive.WriteVec3(Xyz(mHeliStart));
  archive.WriteFloat(mStartYaw);
  archive.WriteFloat(mLandingHeading);
  archive.WriteFloat(mCornerOffset);
  archive.WriteBool(mLandingFlag);
  archive.WriteFloat(mStartHeight);
  archive.WriteBool(mNoFlight);
  return !archive.HasFailed();
}

bool ERouterHeliSearch::SerializeFrom(BLArchive& archive) {
  if (!ERouterSearch::SerializeFrom(archive)) {
    BLConsolePrintf("ERouterHeliSearch::SerializeFrom failed");
    return false;
  }
  // Everything is read first and taken only when the whole record is there and sound.
  eng::Vec3 start;
  float yaw = 0.0f, heading = 0.0f, offset = 0.0f, height = 0.0f;
  bool landing = false, noFlight = false;
  // The chain stops at the first read that fails, and the locals after it keep their initial
  // values. Those are not used, since read is then false.
  const bool read = archive.ReadVec3(start) != 0 && archive.ReadFloat(yaw) != 0 && archive.ReadFloat(heading) != 0 &&
                    archive.ReadFloat(offset) != 0 && archive.ReadBool(landing) != 0 &&
                    archive.ReadFloat(height) != 0 && archive.ReadBool(noFlight) != 0 && !archive.HasFailed();
  // A NaN or infinity would spread through every later distance and comparison, so a single such
  // value rejects the record.
  const bool finite = std::isfinite(start.x) && std::isfinite(start.y) && std::isfinite(start.z) &&
                      std::isfinite(yaw) && std::isfinite(heading) && std::isfinite(offset) && std::isfinite(height);
  if (!read || !finite) {
    BLConsolePrintf("ERouterHeliSearch::SerializeFrom failed");
    // Marking the archive lets whoever reads on from it see that its contents can no longer be
    // relied on.
    archive.SetFailed();
    return false;
  }
  mHeliStart = Point(start);
  mStartYaw = yaw;
  mLandingHeading = heading;
  mCornerOffset = offset;
  mLandingFlag = landing;
  mStartHeight = height;
  mNoFlight = noFlight;
  return true;
}

// The path is handed over only on success; otherwise out is left alone. The special failure code
// means that a no-flight area lay in the searched box, not that it was proven to be what blocked
// the route.
int32_t ERouterHeliSearch::GetResult(ERouterPath& out) {
  if (mState == kSuccess) out.Assign(mPath);
  if (mState == kFailed && mNoFlight) return kFailedNoFlight;
  return mState;
}

// A null message fails silently, which the search uses for ordinary outcomes such as no route.
// Messages are kept for broken bookkeeping.
void ERouterHeliSearch::Fail(const char* message) {
  if (message != nullptr) BLConsolePrintf("%s", message);
  mState = kFailed;
}

int32_t ERouterHeliSearch::AddCurve(const ECurve& curve) {
  // The size serves as the next free key: 0, 1, 2 and so on. This holds because curves are not
  // removed one by one during a search, only all together at the end of Compute.
  const auto key = static_cast<int32_t>(mCurves.size());
  mCurves.emplace(key, curve);
  return key;
}

// The value is the yaw the helicopter has at this point, and curves leaving the waypoint start
// along it.
int32_t ERouterHeliSearch::AddWaypoint(const eng::Vec3& position, float value) {
  auto waypoint = std::make_unique<ERouterWaypoint>(position, value);
  // The identifier must be read before the move below empties the pointer.
  const int32_t id = waypoint->mID;
  mWaypoints.emplace(id, std::move(waypoint));
  return id;
}

void ERouterHeliSearch::Compute(double seconds) {
  (void)seconds;
  // A finished search is not run again, so its result stays as it is however often this is called.
  if (mState != kComputing) return;
  // A helicopter that left the scene is not touched: the search fails.
  if (mObject != nullptr) {
    const EScene* scene = EScene::Get();
    // The object is looked up by identifier and only the pointers are compared, so a deleted
    // object is not dereferenced. A new object that took over the identifier fails the test too.
    if (scene == nullptr || scene->FindGenericObject(mObjectId) != mObject) {
      Fail(nullptr);
      return;
    }
  }
  Search();
  // The working state is not kept between calls nor saved.
  mWaypoints.clear();
  mCurves.clear();
  mClosed.clear();
  mQueue.clear();
  mUsedCorners.clear();
  mObstacles.clear();
}

// Measures in the plane from the segments between control points, not from the curve itself, which
// makes the test cheap. An outline without points leaves the huge starting value, so it blocks
// nothing.
float ERouterHeliSearch::CurveObstacleDistance(const ECurve& curve, ECollisionObject& obstacle) {
  const ERouterPolygon& outline = obstacle.GetOutline();
  const int degree = curve.GetDegree();
  // The last control point is not tested here. A segment that enters the outline with its end has
  // to cross an edge, which the distances below pick up.
  for (int i = 0; i < degree; ++i)
    if (outline.Contains(Xyz(curve.GetPoint(i)))) return 0.0f;
  float best = 1.0e30f;
  const int n = outline.GetCount();
  for (int i = 0; i < degree; ++i) {
    const eng::Vec3 a = Xyz(curve.GetPoint(i));
    const eng::Vec3 b = Xyz(curve.GetPoint(i + 1));
    // Next wraps from the last point to the first, so the closing edge is measured too.
    for (int k = 0; k < n; ++k) best = std::min(best, SegmentDistance2D(a, b, outline.GetPoint(k), outline.GetPoint(outline.Next(k))));
  }
  return best;
}

void ERouterHeliSearch::Search() {
  const float H = GetFlightHeight();
  if (mTarget == nullptr) {
    Fail(nullptr);
    return;
  }
  const float radius = mObject != nullptr ? mObject->GetRadius2D() : 0.0f;
  // 1. Target and start points.
  eng::Vec3 T;
  if (mTarget->GetKind() == ERouterTarget::kObject) {
    T = Xyz(static_cast<const EObjectTarget&>(*mTarget).GetApproachPoint(mHeliStart, radius));
  } else if (mTarget->GetKind() == ERouterTarget::kObjectSight) {
    T = Xyz(static_cast<const EObjectSightTarget&>(*mTarget).GetApproachPoint(mObject, mHeliStart, radius));
  } else if (mTarget->GetPointCount() > 0) {
    T = Xyz(mTarget->GetPoint(0));
  } else {
    Fail(nullptr);
    return;
  }
  // From here on z means height above ground. The target gets flight height even for a landing;
  // BuildPath adds the descent later.
  T.z = H;
  const eng::Vec3 S{mHeliStart.x, mHeliStart.y, mStartHeight};
  // 2. Already there.
  const float D = Length2D(T - S);
  // Less than one unit apart in the plane counts as arrived. The search succeeds without
  // BuildPath, so no curve is added to the path.
  if (D < 1.0f) {
    mState = kSuccess;
    return;
  }
  // 3. The obstacles of the air in the box around start and target.
  mClearance = radius + 0.5f;
  const float u = mClearance;
  if (ERouteFinder* finder = ERouteFinder::Get()) {
    CollisionShapeSet candidates;
    finder->GetEnvironment().CollectCollisionObjects({std::min(S.x, T.x) - u, std::min(S.y, T.y) - u, -1.0e6f},
                                                     {std::max(S.x, T.x) + u, std::max(S.y, T.y) + u, 1.0e6f},
                                                     candidates, kFlightFilter);
    // With this flag the obstacle set stays empty, so the first curve is accepted at once.
    // No-flight areas are not noted either.
    if ((mFlags & kIgnoreObstaclesFlag) == 0) {
      for (ECollisionObject* shape : candidates) {
        // The helicopter's own shapes surround its start point and would block every curve that
        // leaves it.
        if (shape == nullptr || shape->GetOwner() == mObjectId) continue;
        if (IsNoFlightArea(*shape)) mNoFlight = true;
        mObstacles.insert(shape);
      }
    }
  }
  // 4. Start and target waypoints.
  const bool landingHeading = mLandingFlag && mLandingHeading >= 0.0f;
  const int32_t start = AddWaypoint(S, mStartYaw);
  // A negative landing heading counts as none even if the flag is set, and the waypoint then gets
  // 0. BuildPath looks only at the flag, so such a route still ends in a descent, just without a
  // set direction.
  mTargetWaypoint = AddWaypoint(T, landingHeading ? mLandingHeading : 0.0f);
  const eng::Vec3 h0 = VectorFromYaw(mStartYaw);
  const eng::Vec3 W{-h0.y, h0.x, h0.z};
  // The handle is half the distance to the target, up to the limit: 100 units give 50 if
  // kMaxCurveHandle allows it. Longer handles would make wide loops on long routes.
  const float r = std::min(0.5f * D, kMaxCurveHandle);
  const eng::Vec3 S1 = S + h0 * r;
  const eng::Vec3 toT = T - S;
  const bool behind = h0.x * toT.x + h0.y * toT.y < 0.0f;
  // 5. The first direct curve.
  int32_t from = start;
  int32_t parent = -1;
  ECurve first;
  if (landingHeading) {
    const eng::Vec3 hT = VectorFromYaw(mLandingHeading);
    if (!behind) {
      // The inner control points lie along the start heading and before the target against the
      // landing heading, so the curve leaves in the one direction and arrives in the other.
      first = FourPoints(S, S1, T - hT * r, T);
    } else {
      // A short hook turns the helicopter towards the target's side first; it is a curve of its
      // own, and the search goes on from a waypoint at its end.
      // The hook ends at flight height, as every waypoint the search goes on from.
      eng::Vec3 N = Cross2D(toT, hT) >= 0.0f ? S + h0 + W : S + h0 - W;
      N.z = H;
      const eng::Vec3 hookEnd = N - Unit2D(T - N);
      const ECurve hook = FourPoints(S, S + h0, N, hookEnd);
      const int32_t hookKey = AddCurve(hook);
      // The hook is closed at once instead of being queued. With parent -1 it is the head of the
      // chain, and BuildPath finds it as the predecessor of whatever starts at its end.
      mClosed[hookKey] = -1;
      const eng::Vec3 tangent = Tangent(hook, 1.0f);
      from = AddWaypoint(hookEnd, VectorYawAngle(tangent));
      parent = hookKey;
      first = ThreePoints(hookEnd, (hookEnd + T) * 0.5f, T);
    }
  } else if (!behind) {
    first = ThreePoints(S, S1, T);
  } else {
    // The sign selects the side towards which the second handle swings out. A target exactly
    // behind gives a cross product of zero and takes -1, so the turn has a definite side in that
    // case too.
    const float side = Cross2D(h0, toT) > 0.0f ? 1.0f : -1.0f;
    first = FourPoints(S, S1, S + W * (r * side), T);
  }
  // The link records where the waypoint wants to go. Expand removes it when the curve is blocked
  // and passes the goal on to the corner waypoints.
  WaypointOf(from).mNeighbours.insert(mTargetWaypoint);
  mQueue.push_back({from, mTargetWaypoint, AddCurve(first), parent});

  // 6. Breadth-first search.
  int32_t endKey = -1;
  bool found = false;
  while (!mQueue.empty() && !found) {
    const QueueEntry entry = mQueue.front();
    mQueue.pop_front();
    const auto curveIt = mCurves.find(entry.curve);
    if (curveIt == mCurves.end()) {
      Fail("?ERouterHeliSearch::Compute: error gettting curve");
      return;
    }
    const ECurve curve = curveIt->second;
    bool blocked = false;
    bool skip = false;
    for (ECollisionObject* obstacle : mObstacles) {
      // A distance equal to the clearance counts as free; only less than it blocks.
      if (CurveObstacleDistance(curve, *obstacle) >= u) continue;
      const eng::Vec3 targetOffset = ObstacleOffset(*obstacle, WaypointOf(mTargetWaypoint).mPosition);
      // No detour can help when the obstacle covers the target itself. The curve is then cut
      // short, unless an earlier obstacle in this loop already blocked it; in that case it is
      // dropped and the detours already queued carry on.
      if (Length2D(targetOffset) < u) {
        if (!blocked) {
          // 8. Stop short of the obstacle at the target.
          endKey = StopShort(*obstacle, entry);
          if (endKey < 0) {
            Fail(nullptr);
            return;
          }
          found = true;
        }
        skip = true;
        break;
      }
      // The loop goes on after a hit, so every obstacle that blocks this curve contributes its
      // corners, not just the first one met.
      Expand(*obstacle, entry);
      blocked = true;
    }
    if (found || skip || blocked) continue;
    // Only curves clear of all obstacles get here, so a chain in mClosed never contains a blocked
    // one.
    mClosed[entry.curve] = entry.parent;
    if (entry.to == mTargetWaypoint) {
      endKey = entry.curve;
      found = true;
      break;
    }
    const ERouterWaypoint& B = WaypointOf(entry.to);
    const std::set<int32_t> neighbours = B.mNeighbours;
    // The stored yaw is the direction in which the curve that created the waypoint arrived.
    // Leaving along it avoids a kink at the joint.
    const eng::Vec3 heading = VectorFromYaw(B.mValue);
    for (int32_t id : neighbours) {
      const eng::Vec3 Np = WaypointOf(id).mPosition;
      const float rr = std::min(0.5f * Length2D(Np - B.mPosition), kMaxCurveHandle);
      const int32_t k = AddCurve(ThreePoints(B.mPosition, B.mPosition + heading * rr, Np));
      // The curve just cleared becomes the parent, since the new one continues from its end.
      mQueue.push_back({entry.to, id, k, entry.curve});
    }
  }
  if (!found) {
    Fail(nullptr);
    return;
  }
  if (BuildPath(endKey)) mState = kSuccess;
}

void ERouterHeliSearch::Expand(ECollisionObject& obstacle, const QueueEntry& entry) {
  ERouterWaypoint& A = WaypointOf(entry.from);
  A.mNeighbours.erase(entry.to);
  const ERouterPolygon& outline = obstacle.GetOutline();
  const int n = outline.GetCount();
  const eng::Vec3 a = A.mPosition;
  const eng::Vec3 heading = VectorFromYaw(A.mValue);
  for (int i = 0; i < n; ++i) {
    // A corner is on the silhouette when one of its edges faces the waypoint and the other faces
    // away, so the two cross products differ in sign. For a unit square at the origin seen from
    // (-1, 0.5), corner (0, 0) gives -0.5 and 1 and is taken, while corner (1, 0) gives -2 and
    // -0.5 and is not. Values within 0.001 of zero count as neither side.
    const float si = Cross2D(outline.GetEdge(i), outline.GetPoint(i) - a);
    const float sp = Cross2D(outline.GetEdge(outline.Previous(i)), outline.GetPoint(i) - a);
    const bool silhouette = (sp < -0.001f && si > 0.001f) || (sp > 0.001f && si < -0.001f);
    if (!silhouette) continue;
    // Each corner of an obstacle is used once in the whole search. This keeps the number of
    // waypoints finite, so the queue runs empty when there is no route.
    if (!mUsedCorners.insert({obstacle.GetSerial(), i}).second) continue;
    eng::Vec3 C = outline.GetOffsetCorner(i, mCornerOffset, true);
    C.z = GetFlightHeight();
    const ECurve curve = ThreePoints(a, a + heading * mCornerOffset, C);
    const int32_t k = AddCurve(curve);
    const int32_t e = AddWaypoint(C, VectorYawAngle(Tangent(curve, 1.0f)));
    // The corner inherits the goal of the blocked curve, and Search heads for it once the way to
    // the corner is clear.
    WaypointOf(e).mNeighbours.insert(entry.to);
    WaypointOf(entry.from).mNeighbours.insert(e);
    // The parent is the blocked curve's parent and not the blocked curve, because the detour
    // starts at the same waypoint and takes its place.
    mQueue.push_back({entry.from, e, k, entry.parent});
  }
}

// Flies from the curve's start towards the nearest point of the obstacle and stops at 1.2 times
// the clearance. With a clearance of 10 and a distance of 50 the new curve covers 38 and ends 12
// away. If the start is already that close, the route ends with the parent curve; for the first
// curve that is -1, which Search treats as a failure.
int32_t ERouterHeliSearch::StopShort(ECollisionObject& obstacle, const QueueEntry& entry) {
  const ECurve& curve = mCurves.at(entry.curve);
  const eng::Vec3 P0 = FirstPoint(curve);
  const eng::Vec3 o = ObstacleOffset(obstacle, P0);
  const float len = Length2D(o);
  const float keep = 1.2f * mClearance;
  if (len > keep) {
    eng::Vec3 end = P0 - o * ((len - keep) / len);
    end.z = P0.z;
    const int32_t k = AddCurve(ThreePoints(P0, P0 + Tangent(curve, 0.0f), end));
    mClosed[k] = entry.parent;
    return k;
  }
  return entry.parent;
}

bool ERouterHeliSearch::BuildPath(int32_t lastKey) {
  // 9. The chain, last curve first.
  std::vector<int32_t> chain;
  for (int32_t key = lastKey; key != -1;) {
    chain.push_back(key);
    const auto it = mClosed.find(key);
    // A chain longer than the number of curves would mean a loop in the parent keys. The size test
    // ends the walk in that case.
    if (it == mClosed.end() || chain.size() > mCurves.size()) {
      Fail("?ERouterHeliSearch::Compute: error while retrieving heli path");
      return false;
    }
    key = it->second;
  }
  std::reverse(chain.begin(), chain.end());
  std::vector<ECurve> curves;
  for (int32_t key : chain) {
    const auto it = mCurves.find(key);
    if (it == mCurves.end()) {
      Fail("?ERouterHeliSearch::Compute: error while building path");
      return false;
    }
    curves.push_back(it->second);
  }
  if (curves.empty()) {
    Fail("?error getting curve");
    return false;
  }
  // 10. The path variants.
  const float hs = mHeliStart.z - TopGround(Xyz(mHeliStart));
  const ECurve& F0 = curves.front();
  const ECurve& L = curves.back();
  const size_t n = curves.size();
  std::vector<ECurve> out;
  // Four cases follow from whether the helicopter is already airborne and whether it is to land.
  // Airborne without landing keeps the curves as they are; the others replace the first curve, the
  // last curve or both by a height curve and a connector.
  if (hs > kAirborneHeight && !mLandingFlag) {
    out = curves;
  } else if (hs > kAirborneHeight) {
    ECurve G;
    // Using at most 95 percent of the last curve leaves a stretch between its start and the
    // descent for the connector.
    if (!FitHeightCurve(L, kLanding, 0.95f * L.GetCurveLength(), G)) {
      Fail(nullptr);
      return false;
    }
    const eng::Vec3 A = FirstPoint(G);
    const eng::Vec3 N = Unit2D(Xyz(G.Derivative(0.0f)));
    const eng::Vec3 L0 = FirstPoint(L);
    const float a = std::min(0.5f * (A - L0).Length(), kMaxCurveHandle);
    const eng::Vec3 h0 = VectorFromYaw(mStartYaw);
    // The last route curve is left out because the connector and the descent together cover its
    // stretch.
    out.assign(curves.begin(), curves.end() - 1);
    out.push_back(FourPoints(L0, L0 + h0 * a, A - N * a, A));
    out.push_back(G);
  } else if (!mLandingFlag) {
    ECurve K;
    if (!FitHeightCurve(F0, kTakeOff, 0.95f * F0.GetCurveLength(), K)) {
      Fail(nullptr);
      return false;
    }
    const eng::Vec3 X = LastPoint(K);
    const eng::Vec3 tX = Tangent(K, 1.0f);
    eng::Vec3 E = LastPoint(F0);
    const float r = std::min(0.5f * (E - X).Length(), kMaxCurveHandle);
    // The connector must not end lower than the climb did, or the helicopter would sink again
    // right after take-off.
    E.z = std::max(E.z, X.z);
    out.push_back(K);
    out.push_back(ThreePoints(X, X + tX * r, E));
    out.insert(out.end(), curves.begin() + 1, curves.end());
  } else {
    // With one route curve the climb and the descent share it, so each may take 45 percent: of 800
    // units at most 360 at either end, which leaves 80 or more for the connector.
    const float f = n == 1 ? 0.45f : 0.95f;
    ECurve K, G;
    if (!FitHeightCurve(F0, kTakeOff, f * F0.GetCurveLength(), K) ||
        !FitHeightCurve(L, kLanding, f * L.GetCurveLength(), G)) {
      Fail(nullptr);
      return false;
    }
    const eng::Vec3 X = LastPoint(K);
    const eng::Vec3 tX = Tangent(K, 1.0f);
    const eng::Vec3 G0 = FirstPoint(G);
    const eng::Vec3 N = Unit2D(Xyz(G.Derivative(0.0f)));
    out.push_back(K);
    if (n == 1) {
      // One route curve: take-off and landing share it, so the connector goes from the end of
      // the climb straight to the start of the descent.
      const float r = std::min(0.5f * (G0 - X).Length(), kMaxCurveHandle);
      out.push_back(FourPoints(X, X + tX * r, G0 - N * r, G0));
    } else {
      const eng::Vec3 E = LastPoint(F0);
      const float r1 = std::min(0.5f * (E - X).Length(), kMaxCurveHandle);
      out.push_back(ThreePoints(X, X + tX * r1, E));
      // The first and last curves are left out, as the climb and the descent stand in for them.
      // With just two curves nothing is inserted, and the curve before the landing connector is
      // then the connector pushed above.
      out.insert(out.end(), curves.begin() + 1, curves.end() - 1);
      // Connector 2 leaves from the end of the curve before it, along its direction.
      const ECurve& previous = out.back();
      const eng::Vec3 P = LastPoint(previous);
      const eng::Vec3 tP = Tangent(previous, 1.0f);
      const float r2 = std::min(0.5f * (G0 - P).Length(), kMaxCurveHandle);
      out.push_back(FourPoints(P, P + tP * r2, G0 - N * r2, G0));
    }
    out.push_back(G);
  }
  mPath.Clear();
  mPath.SetType(ERouterPath::kCurve);
  mPath.AddNode(mHeliStart, mStartYaw, 0);
  // Each curve adds one node at its last control point, so the path has one node more than it has
  // curves.
  for (const ECurve& curve : out) mPath.AddCurveNode(curve.GetPoint(curve.GetDegree()), curve, 1);
  return true;
}

bool ERouterHeliSearch::BuildHeightCurve(const ECurve& route, HeightCurveKind kind, float length, ECurve& out) const {
  const float H = GetFlightHeight();
  if (kind == kLanding) {
    const float total = route.GetCurveLength();
    // A length longer than the route is clamped to start at its beginning.
    const float ta = route.GetParameterAtLength(std::max(total - length, 0.0f));
    eng::Vec3 A = Xyz(route.Evaluate(ta));
    A.z = H;
    eng::Vec3 B = LastPoint(route);
    B.z = 0.0f;
    const eng::Vec3 tA = Tangent(route, ta);
    const eng::Vec3 tB = Tangent(route, 1.0f);
    const float r = std::min(0.4f * Length2D(B - A), kMaxCurveHandle);
    eng::Vec3 a1 = A + tA * r;
    a1.z = H;
    // The handle before touchdown is a fifth as long as the one at the top and sits at 0.3 of the
    // flight height. The descent thus flattens out late and meets the ground at a steep angle.
    eng::Vec3 b1 = B - tB * (0.2f * r);
    b1.z = 0.3f * H;
    out = FourPoints(A, a1, b1, B);
    return true;
  }
  const eng::Vec3 first = FirstPoint(route);
  const eng::Vec3 A{first.x, first.y, mStartHeight};
  const float tb = route.GetParameterAtLength(length);
  eng::Vec3 B = Xyz(route.Evaluate(tb));
  B.z = H;
  const eng::Vec3 tB = Tangent(route, tb);
  const float r = std::min(0.4f * Length2D(B - A), kMaxCurveHandle);
  eng::Vec3 a1 = A + VectorFromYaw(mStartYaw) * r;
  // The first handle rises 30 percent of the way from start to end height: from 0 to 100 it lies
  // at 30. The second handle stays at full height, so the climb levels off at its end.
  a1.z = 0.3f * B.z + 0.7f * A.z;
  eng::Vec3 b1 = B - tB * r;
  b1.z = B.z;
  out = FourPoints(A, a1, b1, B);
  return true;
}

// Tries a long and gentle curve first and halves the length after each collision, for example 800,
// 400, 200. Shorter curves are steeper and stay nearer to the end point, which helps between
// buildings. When all tries fail, out is untouched and the whole search fails.
bool ERouterHeliSearch::FitHeightCurve(const ECurve& route, HeightCurveKind kind, float length, ECurve& out) const {
  float x = std::min(length, kMaxHeightCurveLength);
  for (int i = 0; i < kHeightCurveTries; ++i, x *= 0.5f) {
    ECurve curve;
    if (BuildHeightCurve(route, kind, x, curve) && CheckHeightCurve(curve, kind)) {
      out = curve;
      return true;
    }
  }
  return false;
}

// Walks along the curve in fixed steps and tests the helicopter's pose at each one. The first
// collision rejects the curve; a curve without length is accepted.
bool ERouterHeliSearch::CheckHeightCurve(const ECurve& curve, HeightCurveKind kind) const {
  const float length = curve.GetCurveLength();
  if (length <= 0.0f) return true;
  const float speed = mObject != nullptr ? mObject->GetSpeed() : 0.0f;
  float v = kind == kLanding ? speed : 0.0f;
  float h = (mFlags & kHighFlightFlag) != 0 ? kHighFlightHeight : (kind == kTakeOff ? 0.0f : kFlightHeight);
  ERouteFinder* finder = ERouteFinder::Get();
  for (float s = kCheckStep;; s += kCheckStep) {
    // Speed grows with height from 30 percent at the ground to the full value at 1000; a height of
    // 500 gives 65 percent. The height is the one from the previous step, and from 1000 upwards
    // the last speed is kept.
    if (h < 1000.0f) v = speed * (0.7f * std::max(h / 1000.0f, 0.0f) + 0.3f);
    // The position is clamped to the curve's end, so the end itself is tested even if the length
    // is no multiple of the step.
    const float t = curve.GetParameterAtLength(std::min(s, length));
    eng::Vec3 P = Xyz(curve.Evaluate(t));
    // The height is saved before the ground is added: speed depends on the height above ground,
    // while the collision test needs the position in the world.
    h = P.z;
    P.z += TopGround(P);
    const float yaw = VectorYawAngle(Xyz(curve.Derivative(t))) * 180.0f / eng::kPi;
    // The nose tilts in proportion to speed, 15 degrees at full speed and 9.75 at 65 percent. An
    // object without speed stays level, which also avoids a division by zero.
    const float tilt = speed > 0.0f ? 15.0f * v / speed : 0.0f;
    const eng::Mat3 rotation = eng::EulerToMatrix({yaw, tilt, 0.0f});
    ++sCollisionQueries;
    if (finder != nullptr && mObject != nullptr && finder->HasCollision(mObject, P, rotation, kFlightFilter, kCheckMargin))
      return false;
    if (s >= length) break;
  }
  return true;
}
