/*
 * Keeps a path's centre line, widens it into two lanes, and answers distance, position and route
 * queries on them. The points in mPoints, the widths in mLaneWidths (keyed by point identifier)
 * and mType are the source data; BuildLanes derives mLaneA and mLaneB from them, so a change to
 * these has to reach it, directly or through Refresh. The scene route finder's side flag decides
 * which lane counts as forward. Route queries pass positions to BuildRoutePath, which rounds the
 * corners with curves. Both stored forms hold only source data, and reading them rebuilds the
 * lanes.
 */
#include "game/actors/path.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "baselib/archive.h"
#include "baselib/codepage.h"
#include "baselib/console.h"
#include "baselib/geometry.h"
#include "baselib/mapstream.h"
#include "baselib/utility.h"
#include "engine/color.h"
#include "engine/render/line_queue.h"
#include "engine/profiling.h"
#include "game/actors/stream_bytes.h"
#include "game/objects/generic_object.h"
#include "game/routefinder/router_path.h"
#include "game/scene/actor_classes.h"
#include "game/scene/escene.h"
#include "game/scene/oriented_box.h"
#include "game/scene/record_versions.h"
#include "game/scene/scene_cvars.h"
#include "game/scene/scene_grid.h"
#include "game/scene/scene_seams.h"

namespace {

// Answer of the point queries when there is nothing to take a point from. It is an ordinary
// position at the origin, so the value alone does not tell a caller that the query failed.
constexpr eng::Vec4 kNoPoint{0.0f, 0.0f, 0.0f, 1.0f};

std::vector<PolygonPoint*> PointsOf(const Polygon& polygon) {
  std::vector<PolygonPoint*> out;
  out.reserve(static_cast<size_t>(polygon.GetPointCount()));
  for (const Polygon::PointNode* node = polygon.mPoints.GetHead(); node != nullptr; node = node->GetNext())
    out.push_back(node->mValue);
  return out;
}

std::vector<eng::Vec3> PositionsOf(const Polygon& polygon) {
  std::vector<eng::Vec3> out;
  out.reserve(static_cast<size_t>(polygon.GetPointCount()));
  for (const Polygon::PointNode* node = polygon.mPoints.GetHead(); node != nullptr; node = node->GetNext())
    out.push_back(node->mValue->Position());
  return out;
}

// The crossing of the ground lines a1-a2 and b1-b2 at height z, or `fallback` for parallel
// lines (or a crossing that is no number, from a zero-length segment).
eng::Vec3 Crossing(const eng::Vec3& a1, const eng::Vec3& a2, const eng::Vec3& b1, const eng::Vec3& b2, float z,
                   const eng::Vec3& fallback) {
  double x = 0.0, y = 0.0;
  if (!IntersectLines2D(a1.x, a1.y, a2.x, a2.y, b1.x, b1.y, b2.x, b2.y, x, y) || !std::isfinite(x) ||
      !std::isfinite(y)) {
    return fallback;
  }
  return {static_cast<float>(x), static_cast<float>(y), z};
}

using eng::Finite;

EPath* AsEPath(Actor* actor) { return actor != nullptr && actor->mKind == AK_PATH ? static_cast<EPath*>(actor) : nullptr; }

}  // namespace

EPath::EPath() : Actor(AK_PATH) {
  mPoints.mClosed = false;
  mLaneA.mClosed = false;
  // The lanes are derived from the centre line and rebuilt at will, so their edits stay out of the
  // undo record.
  mLaneA.mRecordUndo = false;
  mLaneB.mClosed = false;
  mLaneB.mRecordUndo = false;
}

EPath::~EPath() {
  mLaneA.Clear();
  mLaneB.Clear();
  mLaneWidths.Clear();
}

void EPath::RegisterClass() {
  RegisterActorClass(AK_PATH, []() -> Actor* { return new EPath(); });
}

// ---------------------------------------------------------------------------------------------
// Widths and lanes

bool EPath::HasStoredWidth(const PolygonPoint* point) const {
  return point != nullptr && mLaneWidths.Find(point->mPointID) != nullptr;
}

// Null means that no width is stored, which GetLaneWidth folds into 0. Refresh needs the
// difference to recognise a new point.
const float* EPath::StoredWidth(const PolygonPoint* point) const {
  return point != nullptr ? mLaneWidths.FindValue(point->mPointID) : nullptr;
}

// Width of the segment that starts at the point, 0 when none is stored. On an open path A, B, C,
// asking for C gives B's width, so the lanes end as wide as their last segment.
float EPath::GetLaneWidth(const PolygonPoint* point) const {
  if (point == nullptr) return 0.0f;
  // The last point of an open path has no segment of its own.
  if (mType != kLoop && mPoints.GetPointCount() >= 2) {
    const Polygon::PointNode* tail = mPoints.mPoints.GetTail();
    if (tail != nullptr && tail->mValue == point && tail->GetPrev() != nullptr) point = tail->GetPrev()->mValue;
  }
  const float* width = mLaneWidths.FindValue(point->mPointID);
  return width != nullptr ? *width : 0.0f;
}

// The width is stored under the point's identifier, not its index, so it stays with the point when
// others are inserted around it.
void EPath::SetLaneWidth(const PolygonPoint* point, float width) {
  if (point == nullptr) return;
  if (float* stored = mLaneWidths.FindValue(point->mPointID)) {
    *stored = width;
  } else {
    mLaneWidths.Insert(point->mPointID, width);
  }
  BuildLanes();
}

// The centre line's change count does not show a new type, so the refresh is forced. Turning an
// open path into a Loop also gives the last point a segment, whose width Refresh fills in if none
// is stored.
void EPath::SetType(int32_t type) {
  mType = type;
  Refresh(true);
}

void EPath::SetPoints(const Polygon& points) {
  mPoints.CopyFrom(points);
  BuildLanes();
}

// Gives a width to each segment start that lacks one, then rebuilds the lanes. The width comes
// from the point before, else from the point after, else from the default. The pass runs in line
// order, so inherited widths carry on: two new points between widths 300 and 500 both get 300.
void EPath::Refresh(bool force) {
  if (!force && mPoints.mChangeCount == mLanesChangeCount) return;
  const std::vector<PolygonPoint*> points = PointsOf(mPoints);
  const size_t n = points.size();
  const size_t withSegment = mType == kLoop ? n : (n > 0 ? n - 1 : 0);
  for (size_t i = 0; i < withSegment; ++i) {
    if (HasStoredWidth(points[i])) continue;
    const PolygonPoint* before = i > 0 ? points[i - 1] : (mType == kLoop && n > 1 ? points[n - 1] : nullptr);
    const PolygonPoint* after = i + 1 < n ? points[i + 1] : (mType == kLoop && n > 1 ? points[0] : nullptr);
    const float* neighbour = StoredWidth(before);
    if (neighbour == nullptr) neighbour = StoredWidth(after);
    mLaneWidths.Insert(points[i]->mPointID, neighbour != nullptr ? *neighbour : kDefaultLaneWidth);
  }
  BuildLanes();
  mLanesChangeCount = mPoints.mChangeCount;
}

// Makes one point in each lane for every centre point. With fewer than two points there is no
// direction to offset along, and both lanes stay empty.
void EPath::BuildLanes() {
  mLaneA.Clear();
  mLaneB.Clear();
  const std::vector<PolygonPoint*> points = PointsOf(mPoints);
  const size_t n = points.size();
  if (n < 2) return;
  const bool loop = mType == kLoop;
  const bool side = GetSceneRouteFinder().GetSideFlag();
  std::vector<eng::Vec3> at(n);
  for (size_t i = 0; i < n; ++i) at[i] = points[i]->Position();
  for (size_t i = 0; i < n; ++i) {
    const PolygonPoint* node = points[i];
    const bool hasBefore = i > 0 || loop;
    const bool hasAfter = i + 1 < n || loop;
    const size_t ib = i > 0 ? i - 1 : n - 1;
    const size_t ia = i + 1 < n ? i + 1 : 0;
    const eng::Vec3 N = at[i];
    // At the ends the missing segment takes the direction of the one there is (n >= 2).
    const eng::Vec3 P = hasBefore ? at[ib] : N - (at[ia] - N);
    const eng::Vec3 Q = hasAfter ? at[ia] : N + (N - P);
    const eng::Vec3 d1 = (N - P).Normalized();
    const eng::Vec3 d2 = (Q - N).Normalized();
    const float w1 = GetLaneWidth(hasBefore ? points[ib] : node);
    const float w2 = GetLaneWidth(node);
    // To the left in the ground plane.
    const eng::Vec3 o1{-d1.y * w1, d1.x * w1, 0.0f};
    const eng::Vec3 o2{-d2.y * w2, d2.x * w2, 0.0f};
    // A segment heading along +x with width 150 has o2 = (0, 150), so left is N + (0, 150) and
    // right is N - (0, 150).
    eng::Vec3 right = N - o2;
    eng::Vec3 left = N + o2;
    // A dot of 0.98 is a bend of about 11.5 degrees; in straighter bends the offset lines are
    // nearly parallel and their crossing is unreliable, so the plain offset stays. For P (0, 0), N
    // (1000, 0), Q (1000, 1000) and widths of 100, left is where y = 100 meets x = 900, and right
    // is (1100, -100).
    if (d1.Dot(d2) < 0.98f && hasBefore && hasAfter) {
      // A real corner: the lane point lies where the two offset segment lines cross.
      right = Crossing(P - o1, N - o1, N - o2, Q - o2, N.z, N - o2);
      left = Crossing(P + o1, N + o1, N + o2, Q + o2, N.z, N + o2);
    }
    right.z = N.z;
    left.z = N.z;
    // The lane GetPointList picks under this side flag is the one added with false, which keeps
    // the centre line's order. The flag is read again at each lookup, so the lanes fit only the
    // value they were built under.
    mLaneB.AddPoint(right, side);
    mLaneA.AddPoint(left, !side);
  }
}

Polygon* EPath::GetPointList() { return GetSceneRouteFinder().GetSideFlag() ? &mLaneA : &mLaneB; }

Polygon* EPath::GetOtherPointList() { return GetSceneRouteFinder().GetSideFlag() ? &mLaneB : &mLaneA; }

Polygon* EPath::GetLane(bool withTravel) {
  // Both readers keep the type number as stored, so it can lie outside the known range. Such a
  // path has no travel lane: the point queries answer kNoPoint and GetRoutePathFrom leaves its
  // output alone.
  if (mType < kForward || mType > kPingPong) return nullptr;
  // A Backward path travels along the reverse lane.
  const bool forward = (mType == kBackward) != withTravel;
  return forward ? GetPointList() : GetOtherPointList();
}

Polygon* EPath::LineOf(int laneKind) {
  switch (laneKind) {
    case kCentreLine: return &mPoints;
    case kReverseLane: return GetOtherPointList();
    case kForwardLane: return GetPointList();
    default: return nullptr;
  }
}

// ---------------------------------------------------------------------------------------------
// Measures

bool EPath::HasPoints(const Polygon& line) const {
  if (line.GetPointCount() > 0) return true;
  BLConsolePrintf("path \"%s\" has no points.", GetName().GetText());
  return false;
}

// Returns the smallest distance, heights included, and fills the outputs that are not null.
// direction spans the whole nearest segment and is not a unit vector; entry is the point at that
// segment's end. An empty line gives kNoDistance and leaves the outputs untouched.
float EPath::MeasureLine(const Polygon& line, const eng::Vec3& position, eng::Vec3* nearest, eng::Vec3* direction,
                         PolygonPoint** entry) const {
  // Walks the point list itself: name lookups measure every path of the scene.
  const Polygon::PointNode* head = line.mPoints.GetHead();
  if (head == nullptr) return kNoDistance;
  float best = kNoDistance;
  auto measure = [&](const PolygonPoint* a, PolygonPoint* b) {
    const eng::Vec3 closest = ClosestPointOnSegment(a->Position(), b->Position(), position);
    const float distance = (closest - position).Length();
    // Strictly smaller, so of two segments equally near, as at a shared corner, the earlier one
    // wins.
    if (distance < best) {
      best = distance;
      if (nearest != nullptr) *nearest = closest;
      if (direction != nullptr) *direction = b->Position() - a->Position();
      if (entry != nullptr) *entry = b;
    }
  };
  // A single point is a segment of no length.
  if (head->GetNext() == nullptr) {
    measure(head->mValue, head->mValue);
    return best;
  }
  for (const Polygon::PointNode* node = head; node->GetNext() != nullptr; node = node->GetNext())
    measure(node->mValue, node->GetNext()->mValue);
  // A Loop also measures the segment from the last point back to the first.
  if (mType == kLoop) measure(line.mPoints.GetTail()->mValue, head->mValue);
  return best;
}

float EPath::GetDistance(const eng::Vec3& position, int laneKind, eng::Vec3* direction, PolygonPoint** entry) {
  const Polygon* line = LineOf(laneKind);
  if (line == nullptr || !HasPoints(*line)) return kNoDistance;
  return MeasureLine(*line, position, nullptr, direction, entry);
}

eng::Vec4 EPath::GetNearestPointOnPath(const eng::Vec3& position) {
  if (!HasPoints(mPoints)) return kNoPoint;
  eng::Vec3 nearest;
  MeasureLine(mPoints, position, &nearest, nullptr, nullptr);
  return Point(nearest);
}

eng::Vec4 EPath::GetNearestPointOnLane(const eng::Vec3& position, bool withTravel) {
  const Polygon* lane = GetLane(withTravel);
  if (lane == nullptr || !HasPoints(*lane)) return kNoPoint;
  eng::Vec3 nearest;
  MeasureLine(*lane, position, &nearest, nullptr, nullptr);
  return Point(nearest);
}

// Compares the points alone, not the segments between them. An empty line gives -1, and a tie
// gives the lower index.
int EPath::GetNearestPointIndex(const eng::Vec3& position) {
  if (!HasPoints(mPoints)) return -1;
  int best = -1;
  float bestDistance = 0.0f;
  int index = 0;
  for (const Polygon::PointNode* node = mPoints.mPoints.GetHead(); node != nullptr; node = node->GetNext(), ++index) {
    const float distance = (node->mValue->Position() - position).Length();
    if (best < 0 || distance < bestDistance) {
      best = index;
      bestDistance = distance;
    }
  }
  return best;
}

eng::Vec4 EPath::GetStartPoint() {
  const Polygon* lane = GetLane(true);
  if (lane == nullptr || lane->GetPointCount() == 0) return kNoPoint;
  return Point(lane->mPoints.GetHead()->mValue->Position());
}

eng::Vec4 EPath::GetEndPoint() {
  const Polygon* lane = GetLane(true);
  if (lane == nullptr || lane->GetPointCount() == 0) return kNoPoint;
  return Point(lane->mPoints.GetTail()->mValue->Position());
}

// Lane points count from 1 here. On a lane of 5 points k = 9 is cut to the fifth, while k = 0 or
// less gives kNoPoint.
eng::Vec4 EPath::GetLanePoint(int k) {
  const Polygon* lane = GetLane(true);
  if (lane == nullptr || lane->GetPointCount() == 0 || k <= 0) return kNoPoint;
  return Point(lane->GetPoint(std::min(k, lane->GetPointCount()) - 1)->Position());
}

// ---------------------------------------------------------------------------------------------
// Route paths

void EPath::BuildRoutePath(ERouterPath& out, const Polygon& points, bool stopBeforeEnd, bool loop,
                           bool enterLoop) const {
  BuildRoutePath(out, PositionsOf(points), stopBeforeEnd, loop, enterLoop);
}

// Each corner becomes a curve with the corner as its control point, and straight pieces join the
// corners. With mBezierOffset 200, the points (0, 0), (1000, 0), (1000, 1000) give a line to (800,
// 0), a curve to (1000, 200), a line to (1000, 800) and a last piece to the end point, which
// stopBeforeEnd leaves out.
void EPath::BuildRoutePath(ERouterPath& out, const std::vector<eng::Vec3>& P, bool stopBeforeEnd, bool loop,
                           bool enterLoop) const {
  out.Clear();
  out.SetType(ERouterPath::kCurve);
  const size_t n = P.size();
  if (n == 0) return;
  // The corner cut of a segment, the same at both its ends.
  auto u = [this](const eng::Vec3& a, const eng::Vec3& b) {
    const eng::Vec3 d = b - a;
    const float length = d.Length();
    // Coincident points get no cut instead of a division by zero. Otherwise at most 0.4 of the
    // length goes to each end, so the two cuts never meet: a segment of 300 is cut by 120, one of
    // 1000 by the full offset of 200.
    if (!(length > 0.0f)) return eng::Vec3{};
    return d * (std::min(0.4f * length, mBezierOffset) / length);
  };
  auto curve = [&out](const eng::Vec3& from, const eng::Vec3& control, const eng::Vec3& to) {
    ECurve c;
    c.SetThreePoints(Point(from), Point(control), Point(to));
    out.AddCurveNode(Point(to), c, 1);
  };
  // Both ends are cut by the same amount, so the midpoint of a and b is also the middle of the
  // piece, and as control point it keeps the curve straight.
  auto straight = [&](const eng::Vec3& a, const eng::Vec3& b) {
    // From the end of a's corner to the start of b's corner.
    curve(a + u(a, b), (a + b) * 0.5f, b - u(a, b));
  };
  if (n == 1) {
    out.AddNode(Point(P[0]), 0.0f, 0);
    return;
  }
  // Two points have no corner, so one straight piece joins them whatever the flags say. Beyond
  // this branch n is at least 3, which enterLoop needs for P[2].
  if (n == 2) {
    out.AddNode(Point(P[0]), VectorYawAngle(P[1] - P[0]), 0);
    curve(P[0], (P[0] + P[1]) * 0.5f, P[1]);
    return;
  }
  size_t firstCorner = 1;
  // In the list GetRoutePathFrom makes for a Loop, P[n - 2] is normally the lane's last point and
  // P[1] its first, so the first heading is that of the closing segment.
  if (enterLoop) {
    // P0 is the start position, the lane follows from P1.
    out.AddNode(Point(P[0]), VectorYawAngle(u(P[n - 2], P[1])), 0);
    curve(P[0], P[1], P[1] + u(P[1], P[2]));
    straight(P[1], P[2]);
    firstCorner = 2;
  } else if (loop) {
    // A closed route begins one corner cut before P0, exactly where the last straight piece below
    // ends, so the two ends join without a gap.
    const eng::Vec3 start = P[0] - u(P[n - 1], P[0]);
    out.AddNode(Point(start), VectorYawAngle(u(P[n - 1], P[0])), 0);
    curve(start, P[0], P[0] + u(P[0], P[1]));
    straight(P[0], P[1]);
  } else {
    out.AddNode(Point(P[0]), VectorYawAngle(u(P[0], P[1])), 0);
    curve(P[0], (P[0] + P[1]) * 0.5f, P[1] - u(P[0], P[1]));
  }
  for (size_t i = firstCorner; i + 1 < n; ++i) {
    const eng::Vec3& C = P[i];
    curve(C - u(P[i - 1], C), C, C + u(C, P[i + 1]));
    straight(C, P[i + 1]);
  }
  if (stopBeforeEnd) return;
  const eng::Vec3& last = P[n - 1];
  if (loop) {
    curve(last - u(P[n - 2], last), last, last + u(last, P[0]));
    straight(last, P[0]);
  } else {
    const eng::Vec3 v = u(P[n - 2], last);
    curve(last - v, last - v * 0.5f, last);
  }
}

void EPath::GetRoutePath(ERouterPath& out, int laneKind) {
  const Polygon* line = LineOf(laneKind);
  if (line == nullptr) return;
  BuildRoutePath(out, *line, false, mPoints.mClosed, false);
}

// The route runs from the start position through the lane points from the nearest edge on. A Loop
// gets the lane's first point again at the end: with 4 points and first = 2 the list is start, p2,
// p3, p0. Without a lane or an edge, out keeps what it held.
void EPath::GetRoutePathFrom(ERouterPath& out, const eng::Vec3& start, bool withTravel) {
  const Polygon* lane = GetLane(withTravel);
  if (lane == nullptr) return;
  int first = 0, second = 0;
  if (!lane->FindNearestEdge(start, first, second, 0.0f)) return;
  const std::vector<eng::Vec3> points = PositionsOf(*lane);
  bool enterLoop = false;
  const float dx = points[0].x - start.x, dy = points[0].y - start.y;
  // Measured in the ground plane. Within the offset plus 10 units of the lane's first point (210
  // for an offset of 200) the lane is followed from that point, whichever edge was nearest.
  if (std::sqrt(dx * dx + dy * dy) < mBezierOffset + 10.0f) {
    first = 0;
    enterLoop = true;
  }
  std::vector<eng::Vec3> list;
  list.reserve(points.size() + 2);
  list.push_back(start);
  for (size_t i = static_cast<size_t>(std::max(first, 0)); i < points.size(); ++i) {
    // A lane point right at the start would make a segment without a ground direction for the
    // heading.
    if (points[i].x == start.x && points[i].y == start.y) continue;
    list.push_back(points[i]);
  }
  bool stopBeforeEnd = false;
  if (mType == kLoop) {
    list.push_back(points[0]);
    stopBeforeEnd = true;
  }
  // loop is false even for a Loop, because the list already holds the closing point.
  BuildRoutePath(out, list, stopBeforeEnd, false, enterLoop);
}

// ---------------------------------------------------------------------------------------------
// Queues

int EPath::FindLongestQueue(eng::Vec4& frontPosition) {
  // Collects the vehicles on this path, links each to the one right ahead, then counts how many
  // chains end at each vehicle. The largest count is the queue's length, and that vehicle's
  // position is its front. Without a grid, a lane or a matching vehicle the result is 0 and
  // frontPosition is untouched.
  SceneGrid* grid = Actor::GetSceneGrid();
  const Polygon* lane = GetPointList();
  if (grid == nullptr || lane == nullptr) return 0;
  const std::vector<eng::Vec3> points = PositionsOf(*lane);
  std::vector<EGenericObject*> vehicles;
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    const eng::Vec3 middle = (points[i] + points[i + 1]) * 0.5f;
    // The margin reaches past the segment's ends, so neighbouring searches overlap and can return
    // the same vehicle twice; the std::find below counts it once.
    const float half = (points[i + 1] - points[i]).Length() * 0.5f + 200.0f + mBezierOffset;
    if (!grid->FindObjects(middle.x, middle.y, middle.z, half, AK_VEHICLE)) continue;
    for (Actor* actor : grid->GetResults()) {
      auto* vehicle = dynamic_cast<EGenericObject*>(actor);
      if (vehicle == nullptr || std::find(vehicles.begin(), vehicles.end(), vehicle) != vehicles.end()) continue;
      const int function = vehicle->GetVehicleFunctionType();
      if (vehicle->mPhysicsMode || !vehicle->IsKinematic() || vehicle->HasMissionMark() || vehicle->mPath != this ||
          (function != 0 && function != 25)) {
        continue;
      }
      // This matters when the vehicle stays the only one, since no chains are then worked out. For
      // the other path types a single vehicle leaves frontPosition as it was.
      if (vehicles.empty() && (mType == kForward || mType == kBackward)) frontPosition = Point(vehicle->mPosition);
      vehicles.push_back(vehicle);
    }
  }
  const size_t count = vehicles.size();
  if (count < 2) return static_cast<int>(count);
  // The vehicle right ahead of each one, by index.
  std::vector<int> ahead(count, -1);
  for (size_t i = 0; i < count; ++i) {
    const EGenericObject* v = vehicles[i];
    // The point lies 250 units beyond the vehicle's radius along its first rotation axis. With a
    // radius of 250 it is 500 away, so a vehicle straight ahead counts when it is more than 100
    // and less than 900 units off. The first match by index is taken, not the nearest.
    const eng::Vec3 point = v->mPosition + v->mRotation.Column(0) * (v->GetRadius() + 250.0f);
    for (size_t j = 0; j < count; ++j) {
      if (j != i && (vehicles[j]->mPosition - point).Length() < 400.0f) {
        ahead[i] = static_cast<int>(j);
        break;
      }
    }
  }
  std::vector<int> ending(count, 0);
  for (size_t i = 0; i < count; ++i) {
    int front = static_cast<int>(i);
    // With c behind b behind a, all three walks end at a, so ending[a] is 3. Vehicles linked in a
    // ring have no front, and the limit of 100 steps ends the walk there.
    for (int step = 0; step < 100 && ahead[static_cast<size_t>(front)] >= 0; ++step)
      front = ahead[static_cast<size_t>(front)];
    ++ending[static_cast<size_t>(front)];
  }
  size_t best = 0;
  for (size_t i = 1; i < count; ++i)
    if (ending[i] > ending[best]) best = i;
  frontPosition = Point(vehicles[best]->mPosition);
  return ending[best];
}

// ---------------------------------------------------------------------------------------------
// Drawing

void EPath::DebugDraw(bool highlighted) {
  mPoints.mColor = highlighted ? PolygonColor{255, 255, 255, 255} : PolygonColor{160, 160, 160, 80};
  mPoints.DebugDraw(highlighted);
  const bool loop = mType == kLoop;
  const uint8_t r = highlighted ? 128 : 160, g = highlighted ? 255 : 160, b = highlighted ? 128 : 60;
  ERouterPath route;
  if (mLaneA.GetPointCount() > 0) {
    BuildRoutePath(route, *GetOtherPointList(), false, loop, false);
    route.DebugDraw(r, g, b, false, false, false, false, false);
  }
  if (mLaneB.GetPointCount() > 0) {
    BuildRoutePath(route, *GetPointList(), false, loop, false);
    route.DebugDraw(r, g, b, false, false, false, false, true);
  }
  if (!highlighted) return;
  const eng::Color marker{128, 255, 128, 255};
  const std::vector<eng::Vec3> points = PositionsOf(mLaneB);
  const size_t marked = loop ? points.size() : (points.empty() ? 0 : points.size() - 1);
  for (size_t i = 0; i < marked; ++i)
    DrawAxisBox(points[i] - eng::Vec3{10, 10, 10}, points[i] + eng::Vec3{10, 10, 10}, marker, 2.0f);
}

// Offsets each centre segment by itself, without the corner crossings of BuildLanes, so the edges
// need not meet at a bend. With widths 100 and 200 at its two points, an edge starts 100 and ends
// 200 units from the centre line.
void EPath::DrawLaneEdges(bool highlighted) {
  mPoints.mColor = highlighted ? PolygonColor{255, 255, 255, 255} : PolygonColor{160, 160, 160, 255};
  mPoints.DebugDraw(false);
  const eng::Color color{mPoints.mColor.r, mPoints.mColor.g, mPoints.mColor.b, mPoints.mColor.a};
  const std::vector<PolygonPoint*> points = PointsOf(mPoints);
  const size_t n = points.size();
  const size_t segments = n < 2 ? 0 : (mType == kLoop ? n : n - 1);
  for (size_t i = 0; i < segments; ++i) {
    const PolygonPoint* a = points[i];
    const PolygonPoint* b = points[(i + 1) % n];
    const eng::Vec3 d = b->Position() - a->Position();
    const eng::Vec3 side = eng::Vec3{-d.y, d.x, 0.0f}.Normalized();
    const float wa = GetLaneWidth(a), wb = GetLaneWidth(b);
    eng::GetLineQueue().Add(a->Position() + side * wa, b->Position() + side * wb, color, 1.0f);
    eng::GetLineQueue().Add(a->Position() - side * wa, b->Position() - side * wb, color, 1.0f);
  }
}


// ---------------------------------------------------------------------------------------------
// Lookups

namespace {

bool NameMatches(const char16_t* pathName, const char16_t* name, bool prefix) {
  if (!prefix) return BLWideCompareNoCase(pathName, name) == 0;
  for (; *name != 0; ++name, ++pathName)
    if (*pathName == 0 || BLWideToLower(*pathName) != BLWideToLower(*name)) return false;
  return true;
}

// The narrow form compares the path's name as the ANSI code page gives it, character by
// character (no converted copy per path).
bool NameMatchesNarrow(const char16_t* pathName, const char* name, bool prefix) {
  for (; *name != 0; ++name, ++pathName)
    if (*pathName == 0 || BLAnsiToLower(BLWideToAnsi(*pathName)) != BLAnsiToLower(*name)) return false;
  // The whole wanted name has matched here; unless a prefix is enough, the path's name must end at
  // the same place.
  return prefix || *pathName == 0;
}

template <class Match>
EPath* NearestPath(const eng::Vec3& position, Match matches) {
  // A path without points measures 1e30 and so is never taken.
  EPath* best = nullptr;
  float bestDistance = EPath::kNoDistance;
  // The name is tested before the distance, so only matching paths are measured. With no scene or
  // no match the result is null.
  if (EScene* scene = EScene::Get()) {
    for (auto* node = scene->mPaths.First(); node != nullptr; node = scene->mPaths.Next(node)) {
      EPath* path = AsEPath(node->mValue);
      if (path == nullptr || !matches(*path)) continue;
      const float distance = path->GetDistance(position, EPath::kCentreLine);
      if (distance < bestDistance) {
        best = path;
        bestDistance = distance;
      }
    }
  }
  if (best == nullptr) BLConsolePrintf("?FindNearestPath: No nearest path found.");
  return best;
}

}  // namespace

EPath* FindNearestPath(const char* name, const eng::Vec3& position, bool prefix) {
  const char* wanted = name != nullptr ? name : "";
  return NearestPath(position,
                     [&](const EPath& path) { return NameMatchesNarrow(path.GetWideName().GetText(), wanted, prefix); });
}

EPath* FindNearestPath(const char16_t* name, const eng::Vec3& position, bool prefix) {
  const char16_t* wanted = name != nullptr ? name : u"";
  return NearestPath(position,
                     [&](const EPath& path) { return NameMatches(path.GetWideName().GetText(), wanted, prefix); });
}

// ---------------------------------------------------------------------------------------------
// Stored forms

bool EPath::WriteToStream(BLFile* file) {
  // The field order is fixed by ReadFromStream, which gates the fields by record version. The last
  // point's width stands apart, after the speed, because it belongs to a later version (260) than
  // the other widths (258). A new field has to go at the end under a higher version.
  if (!Actor::WriteToStream(file)) return false;
  if (!WriteStreamUInt32(file, RecordVersion::kPath) || !mPoints.WriteToStream(file) ||
      !WriteStreamInt32(file, mType)) {
    return false;
  }
  const std::vector<PolygonPoint*> points = PointsOf(mPoints);
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    // A point without a stored width still writes a 0, so the reader can work out the number of
    // widths from the points.
    const float* stored = mLaneWidths.FindValue(points[i]->mPointID);
    const float width = stored != nullptr ? *stored : 0.0f;
    if (!WriteStreamBytes(file, &width, 4)) return false;
  }
  if (!WriteStreamBytes(file, &mSpeed, 4)) return false;
  if (mType == kLoop && !points.empty()) {
    const float* stored = mLaneWidths.FindValue(points.back()->mPointID);
    const float width = stored != nullptr ? *stored : 0.0f;
    if (!WriteStreamBytes(file, &width, 4)) return false;
  }
  const uint8_t deleteAtEnd = mDeleteAtEnd ? 1 : 0;
  return WriteStreamBytes(file, &deleteAtEnd, 1) && WriteStreamBytes(file, &mBezierOffset, 4) &&
         WriteStreamInt32(file, mCollisionMode);
}

bool EPath::ReadFromStream(BLFile* file) {
  eng::ProfileScope scope("Path");
  if (!Actor::ReadFromStream(file)) return false;
  uint32_t version = 0;
  if (!ReadStreamUInt32(file, version)) {
    BLConsolePrintf("?Path %d: the record is cut short", mID);
    return false;
  }
  if (version > RecordVersion::kPath) {
    BLConsolePrintf("?Path %d: record version %u is newer than this program reads", mID, version);
    return false;
  }
  // Everything is read into locals and kept only when the whole record is sound.
  Polygon points;
  points.mRecordUndo = false;
  if (!points.ReadFromStream(file)) {
    BLConsolePrintf("?Path %d: the centre line is cut short or damaged", mID);
    return false;
  }
  const size_t n = static_cast<size_t>(points.GetPointCount());
  // These values stand in for fields an older record lacks. A version 259 record of 4 points gives
  // the type, 3 widths and the speed, and keeps the offset of 200 and the set delete flag.
  int32_t type = kForward;
  float speed = 5.0f, lastWidth = 0.0f, bezierOffset = 200.0f;
  uint8_t deleteAtEnd = 1;
  int32_t collisionMode = kUndecided;
  std::vector<float> widths;
  bool ok = true;
  if (version >= 257) ok = ReadStreamInt32(file, type);
  if (ok && version >= 258 && n > 1) {
    // The polygon's reader checked its count against the bytes left; so are these.
    widths.resize(n - 1);
    ok = ReadStreamBytes(file, widths.data(), static_cast<int64_t>(widths.size()) * 4);
  }
  if (ok && version >= 259) ok = ReadStreamBytes(file, &speed, 4);
  const bool lastWidthStored = version >= 260 && type == kLoop && n > 0;
  if (ok && lastWidthStored) ok = ReadStreamBytes(file, &lastWidth, 4);
  if (ok && version >= 261) ok = ReadStreamBytes(file, &deleteAtEnd, 1);
  if (ok && version >= 262) ok = ReadStreamBytes(file, &bezierOffset, 4);
  if (ok && version >= 263) ok = ReadStreamInt32(file, collisionMode);
  if (!ok) {
    BLConsolePrintf("?Path %d: the record is cut short", mID);
    return false;
  }
  // A NaN or infinite value would spread into the lane and route points made from it, so the
  // record is refused before the path's own fields are changed.
  if (!Finite(speed) || !Finite(lastWidth) || !Finite(bezierOffset) ||
      !std::all_of(widths.begin(), widths.end(), [](float w) { return Finite(w); })) {
    BLConsolePrintf("?Path %d: the record holds values that are no numbers", mID);
    return false;
  }

  mPoints.Clear();
  mPoints.CopyFrom(points);
  mPoints.mClosed = points.mClosed;
  mType = type;
  mSpeed = speed;
  mDeleteAtEnd = deleteAtEnd != 0;
  mBezierOffset = bezierOffset;
  mCollisionMode = collisionMode;
  const std::vector<PolygonPoint*> stored = PointsOf(mPoints);
  // Copied points keep their identifiers: new points must not reuse them.
  for (const PolygonPoint* point : stored) mPoints.mNextPointID = std::max(mPoints.mNextPointID, point->mPointID + 1);
  mLaneWidths.Clear();
  for (size_t i = 0; i < widths.size(); ++i) mLaneWidths.Insert(stored[i]->mPointID, widths[i]);
  if (lastWidthStored) mLaneWidths.Insert(stored.back()->mPointID, lastWidth);
  if (GetSceneEditor().Exists()) GetSceneEditor().OnPathRead(this);
  BuildLanes();
  mLanesChangeCount = mPoints.mChangeCount;
  // Only a running game without the editor splits the line; with the editor present it stays as
  // stored. Inserted points have no widths yet, so the forced Refresh lets them inherit one and
  // rebuilds the lanes.
  if (!GetSceneEditor().Exists() && GetSceneGameSession().Exists() && SplitLongSegments()) Refresh(true);
  return true;
}

namespace {

// Appends the midpoints that halve a..b until no piece is longer than `longest`, in line order,
// while the budget lasts. Halving every piece in turn gives the same points as passing over the
// line again and again, inserting a midpoint after every point whose segment is too long.
void AppendSplits(const eng::Vec3& a, const eng::Vec3& b, float longest, std::vector<eng::Vec3>& out, int& budget) {
  // The negated test also stops on a length that is no number. With longest at 2000, a segment of
  // 5000 is halved to 2500 and again to 1250, giving points at 1250, 2500 and 3750. Each call that
  // goes deeper spends one from the budget, which so limits the recursion too.
  if (!((b - a).Length() > longest) || budget <= 0) return;
  const eng::Vec3 middle = (a + b) * 0.5f;
  --budget;
  AppendSplits(a, middle, longest, out, budget);
  out.push_back(middle);
  AppendSplits(middle, b, longest, out, budget);
}

}  // namespace

// Builds a copy and replaces the centre line only if points were added, which the result tells the
// caller. The budget is shared by the whole line, so an early long segment can use up what later
// ones would take.
bool EPath::SplitLongSegments() {
  const std::vector<PolygonPoint*> points = PointsOf(mPoints);
  int budget = kMaxSplitPoints;
  Polygon split;
  split.mRecordUndo = false;
  split.mClosed = mPoints.mClosed;
  bool inserted = false;
  std::vector<eng::Vec3> middles;
  for (size_t i = 0; i < points.size(); ++i) {
    // The centre line's own points keep their identifiers (and so their widths).
    split.AddPoint(points[i]->Position(), false)->mPointID = points[i]->mPointID;
    if (i + 1 == points.size()) break;
    middles.clear();
    AppendSplits(points[i]->Position(), points[i + 1]->Position(), kLongestSegment, middles, budget);
    // New identifiers come from the centre line's own counter, which ReadFromStream has raised
    // above the stored ones, so they do not take over another point's width.
    for (const eng::Vec3& middle : middles) split.AddPoint(middle, false)->mPointID = mPoints.mNextPointID++;
    inserted = inserted || !middles.empty();
  }
  if (budget <= 0) BLConsolePrintf("!Path %d: stopped splitting after %d points", mID, kMaxSplitPoints);
  if (inserted) mPoints.CopyFrom(split);
  return inserted;
}

// No path version is written here, so SerializeFrom has to read the same fields in the same order.
// Unlike the stream form, this one also carries mSpawnPath.
bool EPath::SerializeTo(BLArchive& archive) {
  if (!Actor::SerializeTo(archive) || !mPoints.SerializeTo(archive)) return false;
  archive.WriteInt32(mType);
  const std::vector<PolygonPoint*> points = PointsOf(mPoints);
  for (size_t i = 0; i + 1 < points.size(); ++i) archive.WriteFloat(GetLaneWidth(points[i]));
  archive.WriteFloat(mSpeed);
  if (mType == kLoop && !points.empty()) archive.WriteFloat(GetLaneWidth(points.back()));
  archive.WriteBool(mDeleteAtEnd);
  archive.WriteInt32(mCollisionMode);
  archive.WriteFloat(mBezierOffset);
  archive.WriteBool(mSpawnPath);
  return !archive.HasFailed();
}

bool EPath::SerializeFrom(BLArchive& archive) {
  if (!Actor::SerializeFrom(archive) || !mPoints.SerializeFrom(archive)) return false;
  int32_t type = kForward;
  archive.ReadInt32(type);
  const std::vector<PolygonPoint*> points = PointsOf(mPoints);
  // The number of widths is not stored but follows from the points, and whether a last width comes
  // after the speed follows from the type, so both are read first.
  std::vector<float> widths(points.size() > 1 ? points.size() - 1 : 0, 0.0f);
  for (float& width : widths) archive.ReadFloat(width);
  float speed = 5.0f, lastWidth = 0.0f, bezierOffset = 200.0f;
  bool deleteAtEnd = true, spawnPath = false;
  int32_t collisionMode = kUseRouteFinder;
  archive.ReadFloat(speed);
  const bool lastWidthStored = type == kLoop && !points.empty();
  if (lastWidthStored) archive.ReadFloat(lastWidth);
  archive.ReadBool(deleteAtEnd);
  archive.ReadInt32(collisionMode);
  archive.ReadFloat(bezierOffset);
  archive.ReadBool(spawnPath);
  if (archive.HasFailed()) return false;
  if (!Finite(speed) || !Finite(lastWidth) || !Finite(bezierOffset) ||
      !std::all_of(widths.begin(), widths.end(), [](float w) { return Finite(w); })) {
    // Marks the archive as well, so the failure shows there and not only in this return value.
    archive.SetFailed();
    return false;
  }
  mType = type;
  mSpeed = speed;
  mDeleteAtEnd = deleteAtEnd;
  mCollisionMode = collisionMode;
  mBezierOffset = bezierOffset;
  mSpawnPath = spawnPath;
  // With point identifiers 3, 7 and 12 the next one becomes at least 13, so a new point cannot
  // share a stored width.
  for (const PolygonPoint* point : points) mPoints.mNextPointID = std::max(mPoints.mNextPointID, point->mPointID + 1);
  for (size_t i = 0; i < widths.size(); ++i) {
    if (float* stored = mLaneWidths.FindValue(points[i]->mPointID)) {
      *stored = widths[i];
    } else {
      mLaneWidths.Insert(points[i]->mPointID, widths[i]);
    }
  }
  if (lastWidthStored) {
    if (float* stored = mLaneWidths.FindValue(points.back()->mPointID)) {
      *stored = lastWidth;
    } else {
      mLaneWidths.Insert(points.back()->mPointID, lastWidth);
    }
  }
  BuildLanes();
  // The lanes now match the points, so the next unforced Refresh has nothing to do until the line
  // changes.
  mLanesChangeCount = mPoints.mChangeCount;
  return true;
}
