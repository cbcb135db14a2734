/*
 * Keeps an outline of points in a linked list, open as a line or closed as an area, and measures,
 * edits, draws and stores it. The list holds plain pointers, so the polygon itself deletes the
 * points. AddPoint and the insertions record undo before they touch the list, then grow the bounds
 * and raise mChangeCount. Contains, which is false for an open outline, underlies the distance
 * queries and the inner and outer outlines. Both readers gather a whole record in local variables
 * before they store any of it.
 */
#include "game/scene/polygon.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numeric>
#include <vector>

#include "baselib/archive.h"
#include "baselib/console.h"
#include "baselib/endian.h"
#include "baselib/file.h"
#include "baselib/filesystem.h"
#include "baselib/geometry.h"
#include "baselib/mapstream.h"
#include "baselib/utility.h"
#include "engine/profiling.h"
#include "engine/render/line_queue.h"
#include "engine/render/messages3d.h"
#include "game/scene/oriented_box.h"
#include "game/scene/record_versions.h"
#include "game/scene/scene_seams.h"

namespace {

// Finite but far beyond real coordinates: the start value of nearest searches, and the corners of
// the inverted box that stands for empty bounds.
constexpr float kFar = 1e30f;

// The successor of a node along the outline: the next point, or the first after the last.
const Polygon::PointNode* Wrap(const Polygon::PointNode* node, const Polygon::PointList& list) {
  // With a single point this returns the same node, so callers must cope with an edge of length
  // zero.
  return node->GetNext() != nullptr ? node->GetNext() : list.GetHead();
}

eng::Vec3 At(const Polygon::PointNode* node) { return node->mValue->Position(); }

float Distance2D(float ax, float ay, float bx, float by) { return std::hypot(ax - bx, ay - by); }

// Squared 3D distance from p to the segment a-b.
float SegmentDistanceSquared(const eng::Vec3& p, const eng::Vec3& a, const eng::Vec3& b) {
  const eng::Vec3 w = p - a;
  const eng::Vec3 e = b - a;
  const float we = w.Dot(e);
  // Also catches a segment whose ends coincide: e is zero, so we is 0 and the division below is
  // never reached.
  if (we <= 0.0f) return w.LengthSquared();
  const float ee = e.Dot(e);
  if (we >= ee) return (p - b).LengthSquared();
  return (w - e * (we / ee)).LengthSquared();
}

// Bytes of a stored record after its point count.
int64_t RecordTail(uint32_t version, uint32_t count) {
  // Widened to 64 bits before the multiplication, so a large count cannot wrap and pass the size
  // check. Three points of version 258 need 36 + 3 + 1 + 24 = 64 bytes: positions, colour, closed
  // flag and the two bounds corners.
  int64_t bytes = static_cast<int64_t>(count) * 12 + 3;
  if (version >= 258) bytes += 1;
  if (version >= 257) bytes += 24;
  return bytes;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Life and points

Polygon::Polygon() = default;

Polygon::~Polygon() {
  // Clears the pointer that mUndoLink leads to, so that its holder is not left pointing at a
  // destroyed polygon.
  if (mUndoLink) *mUndoLink = nullptr;
  // The points go first, because the nodes are the only way to reach them. Deleting a value leaves
  // its node intact, so GetNext still works in the loop.
  for (PointNode* node = mPoints.GetHead(); node != nullptr; node = node->GetNext()) delete node->mValue;
  mPoints.RemoveAll();
}

// The new point is not in the list yet; the caller has to link it, or nothing will delete it. IDs
// come from a running counter and do not follow the order of the outline.
PolygonPoint* Polygon::NewPoint(const eng::Vec3& position) {
  auto* point = new PolygonPoint;
  point->x = position.x;
  point->y = position.y;
  point->z = position.z;
  point->mSelected = false;
  point->mPointID = mNextPointID++;
  return point;
}

void Polygon::GrowBounds(const eng::Vec3& p) {
  mBoundsMin = {std::min(mBoundsMin.x, p.x), std::min(mBoundsMin.y, p.y), std::min(mBoundsMin.z, p.z)};
  mBoundsMax = {std::max(mBoundsMax.x, p.x), std::max(mBoundsMax.y, p.y), std::max(mBoundsMax.z, p.z)};
}

void Polygon::GrowBoundsZ(float z) {
  mBoundsMin.z = std::min(mBoundsMin.z, z);
  mBoundsMax.z = std::max(mBoundsMax.z, z);
}

// Inverted corners make the first GrowBounds take the point itself as both minimum and maximum. An
// outline without points keeps this inverted box.
void Polygon::ResetBounds() {
  mBoundsMin = {kFar, kFar, kFar};
  mBoundsMax = {-kFar, -kFar, -kFar};
}

// The value is deleted before its node, since the node holds the pointer to it. The bounds are not
// shrunk here; UpdateBounds does that.
void Polygon::FreePoint(PointNode* node) {
  delete node->mValue;
  mPoints.RemoveNode(node);
}

// Adding points only ever widens the box, so a full rebuild is what makes it tight again after
// points have moved or gone.
void Polygon::UpdateBounds() {
  ResetBounds();
  for (const PointNode* node = mPoints.GetHead(); node != nullptr; node = node->GetNext()) GrowBounds(At(node));
}

// Walks the list from the head, so the cost grows with the index. A negative index or one past the
// end gives null.
PolygonPoint* Polygon::GetPoint(int index) const {
  if (index < 0) return nullptr;
  const PointNode* node = mPoints.GetHead();
  for (int i = 0; node != nullptr && i < index; ++i) node = node->GetNext();
  return node != nullptr ? node->mValue : nullptr;
}

PolygonPoint* Polygon::AddPoint(float x, float y, float z, bool atFront) { return AddPoint(eng::Vec3{x, y, z}, atFront); }

PolygonPoint* Polygon::AddPoint(const eng::Vec3& position, bool atFront) {
  RecordUndo("Add point");
  PolygonPoint* point = NewPoint(position);
  GrowBounds(position);
  if (atFront) mPoints.AddHead(point);
  else mPoints.AddTail(point);
  ++mChangeCount;
  return point;
}

PolygonPoint* Polygon::InsertPoint(float x, float y, float z) { return InsertPoint(eng::Vec3{x, y, z}); }

PolygonPoint* Polygon::InsertPoint(const eng::Vec3& position) {
  // One point or none has no edge to split, so the point is appended. Returning before RecordUndo
  // leaves AddPoint to record the single undo step.
  if (mPoints.GetCount() < 2) return AddPoint(position, false);
  RecordUndo("Insert point");
  // The start of the nearest edge (the closing edge only for an area); the first of equals wins.
  PointNode* best = nullptr;
  float bestDistance = kFar;
  // Distances are squared and measured in 3D, so height counts in the choice of edge. The new
  // point goes behind the start of the chosen edge; for the closing edge that start is the last
  // point, which makes the new one the tail.
  for (PointNode* node = mPoints.GetHead(); node != nullptr; node = node->GetNext()) {
    const PointNode* next = node->GetNext();
    if (next == nullptr) {
      if (!mClosed) break;
      next = mPoints.GetHead();
    }
    const float d = SegmentDistanceSquared(position, At(node), At(next));
    if (d < bestDistance) {
      bestDistance = d;
      best = node;
    }
  }
  PolygonPoint* point = NewPoint(position);
  GrowBounds(position);
  // No edge is chosen when no distance compares below kFar, for instance when a coordinate is not
  // a number; the point then becomes the head.
  if (best != nullptr) mPoints.InsertAfter(best, point);
  else mPoints.AddHead(point);
  ++mChangeCount;
  return point;
}

PolygonPoint* Polygon::InsertPointAfter(PolygonPoint* after, float x, float y, float z) {
  return InsertPointAfter(after, eng::Vec3{x, y, z});
}

PolygonPoint* Polygon::InsertPointAfter(PolygonPoint* after, const eng::Vec3& position) {
  PointNode* at = after != nullptr ? mPoints.Find(after) : nullptr;
  // A null point, or one that this outline does not hold, adds nothing and records no undo step.
  if (at == nullptr) {
    ++mChangeCount;
    return nullptr;
  }
  RecordUndo("Insert point");
  PolygonPoint* point = NewPoint(position);
  GrowBounds(position);
  mPoints.InsertAfter(at, point);
  ++mChangeCount;
  return point;
}

void Polygon::Clear() {
  for (PointNode* node = mPoints.GetHead(); node != nullptr; node = node->GetNext()) delete node->mValue;
  mPoints.RemoveAll();
  ResetBounds();
  ++mChangeCount;
}

void Polygon::CopyFrom(const Polygon& other) {
  // Without this test Clear would delete the very points that are about to be copied.
  if (&other == this) return;
  Clear();
  for (const PointNode* node = other.mPoints.GetHead(); node != nullptr; node = node->GetNext())
    mPoints.AddTail(new PolygonPoint(*node->mValue));
  // The bounds are taken over rather than recomputed. Only points and bounds are copied: the
  // closed flag and the colour of this polygon stay as they are.
  mBoundsMin = other.mBoundsMin;
  mBoundsMax = other.mBoundsMax;
  ++mChangeCount;
}

// Selection is not an edit of the outline: neither this nor DeselectAllPoints raises mChangeCount
// or records undo.
void Polygon::SetPointSelected(PolygonPoint* point, bool selected) {
  if (point != nullptr) point->mSelected = selected;
}

void Polygon::DeselectAllPoints() {
  for (PointNode* node = mPoints.GetHead(); node != nullptr; node = node->GetNext()) node->mValue->mSelected = false;
}

void Polygon::MakeInnerOutline(float distance, Polygon& out) const { MakeOutline(distance, true, out); }

void Polygon::MakeOuterOutline(float distance, Polygon& out) const { MakeOutline(distance, false, out); }

// Moves each point by the distance along the line that halves its corner, in the ground plane, and
// keeps its height. The distance is that of the corner, not of the edges: at a right angle, a
// corner moved by 2 shifts its edges by about 1.41.
void Polygon::MakeOutline(float distance, bool inner, Polygon& out) const {
  // The neighbours are always the unmoved points, so the whole outline is worked out first.
  std::vector<eng::Vec3> points;
  points.reserve(static_cast<size_t>(mPoints.GetCount()));
  for (const PointNode* node = mPoints.GetHead(); node != nullptr; node = node->GetNext()) points.push_back(At(node));
  const size_t n = points.size();
  std::vector<eng::Vec3> moved;
  moved.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    const eng::Vec3& p = points[i];
    // Adding n before the subtraction keeps the unsigned index from wrapping at i = 0, where the
    // last point is the neighbour.
    const eng::Vec3& prev = points[(i + n - 1) % n];
    const eng::Vec3& next = points[(i + 1) % n];
    const eng::Vec3 toPrev = eng::Vec3{prev.x - p.x, prev.y - p.y, 0.0f}.Normalized();
    const eng::Vec3 toNext = eng::Vec3{next.x - p.x, next.y - p.y, 0.0f}.Normalized();
    const eng::Vec3 b = (toPrev + toNext).Normalized();
    const eng::Vec3 plus{p.x + distance * b.x, p.y + distance * b.y, p.z};
    const eng::Vec3 minus{p.x - distance * b.x, p.y - distance * b.y, p.z};
    // The halving line can point into or out of the area, depending on whether the corner is
    // convex, so Contains decides the side. For the corner (0, 0) of a square reaching to (10, 10)
    // and a distance of 2, plus is about (1.41, 1.41) and lies inside: the inner outline takes it,
    // the outer one takes minus.
    if (inner) moved.push_back(Contains(plus.x, plus.y) ? plus : minus);
    else moved.push_back(Contains(minus.x, minus.y) ? plus : minus);
  }
  // Cleared only after the last call of Contains, so out may be this same polygon.
  out.Clear();
  for (const eng::Vec3& p : moved) out.AddPoint(p.x, p.y, p.z, false);
}

// ---------------------------------------------------------------------------------------------
// Queries

namespace {

// Whether the edge a-b crosses the row at y (half-open in y), and at which x.
bool CrossesRow(const PolygonPoint& a, const PolygonPoint& b, float y, float& crossX) {
  // The lower end belongs to the edge and the upper does not, so a vertex where the outline passes
  // through the row counts once. A level edge matches neither case, which also keeps the division
  // below from having a zero divisor.
  if (!((a.y <= y && y < b.y) || (b.y <= y && y < a.y))) return false;
  crossX = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
  return true;
}

}  // namespace

// Counts the crossings to the right of the point; an odd number means inside. In the square from
// (0, 0) to (10, 10), the row y = 5 is crossed at x = 10 and x = 0: for x = 5 only the first lies
// beyond, so the point is inside.
bool Polygon::Contains(float x, float y) const {
  if (!mClosed || mPoints.IsEmpty()) return false;
  bool inside = false;
  for (const PointNode* node = mPoints.GetHead(); node != nullptr; node = node->GetNext()) {
    float crossX = 0.0f;
    if (CrossesRow(*node->mValue, *Wrap(node, mPoints)->mValue, y, crossX) && crossX > x) inside = !inside;
  }
  return inside;
}

// Gives the same answers as Contains for many x on one row, but walks the outline only once. The
// result has one entry of 0 or 1 for each x, and all are 0 for an open or empty outline.
void Polygon::ContainsRow(float y, const std::vector<float>& xs, std::vector<uint8_t>& inside) const {
  inside.assign(xs.size(), 0);
  if (!mClosed || mPoints.IsEmpty()) return;
  // A point is inside when an odd number of the row's crossings lie beyond it. A crossing that
  // is not a number lies beyond no point, so it is left out (it would also spoil the sort).
  std::vector<float> crossings;
  for (const PointNode* node = mPoints.GetHead(); node != nullptr; node = node->GetNext()) {
    float crossX = 0.0f;
    if (CrossesRow(*node->mValue, *Wrap(node, mPoints)->mValue, y, crossX) && !std::isnan(crossX))
      crossings.push_back(crossX);
  }
  std::sort(crossings.begin(), crossings.end());
  for (size_t k = 0; k < xs.size(); ++k) {
    if (std::isnan(xs[k])) continue;  // beyond no crossing
    // upper_bound skips crossings equal to x, matching the strict comparison in Contains. With
    // crossings 0 and 10, x = 0 has one beyond it and is inside, while x = 10 has none and is
    // outside.
    const auto beyond = crossings.end() - std::upper_bound(crossings.begin(), crossings.end(), xs[k]);
    inside[k] = static_cast<uint8_t>(beyond % 2);
  }
}

// Measures in the ground plane and includes the edge from last to first, even for an open outline.
// An outline without points gives kFar. The nearest point is written only when an edge is
// measured, so a point found inside leaves it untouched.
float Polygon::GetDistance(const eng::Vec3& p, bool edgesOnly, eng::Vec3* nearest) const {
  if (!edgesOnly && Contains(p.x, p.y)) return 0.0f;
  float best = kFar;
  for (const PointNode* node = mPoints.GetHead(); node != nullptr; node = node->GetNext()) {
    const PolygonPoint& a = *node->mValue;
    const PolygonPoint& b = *Wrap(node, mPoints)->mValue;
    const float ex = b.x - a.x, ey = b.y - a.y;
    const float len2 = ex * ex + ey * ey;
    // The position of the foot along the edge, 0 at a and 1 at b. For a = (0, 0), b = (10, 0) and
    // p = (3, 4) it is 30 / 100 = 0.3, the foot is (3, 0) and the distance 4. An edge without
    // length gets 2, which selects the end b and avoids dividing by zero.
    const float t = len2 > 0.0f ? -((a.x - p.x) * ex + (a.y - p.y) * ey) / len2 : 2.0f;
    float d, cx, cy;
    if (t >= 0.0f && t <= 1.0f) {
      cx = a.x + t * ex;
      cy = a.y + t * ey;
      d = Distance2D(p.x, p.y, cx, cy);
    } else if (t < 0.0f) {
      cx = a.x;
      cy = a.y;
      d = Distance2D(p.x, p.y, a.x, a.y);
    } else {
      cx = b.x;
      cy = b.y;
      d = Distance2D(p.x, p.y, b.x, b.y);
    }
    if (d < best) {
      best = d;
      if (nearest != nullptr) *nearest = {cx, cy, 0.0f};
    }
  }
  return best;
}

// Like GetDistance, but reports the edge instead of the nearest point, and the argument wrap, not
// mClosed, decides whether the closing edge takes part. The outputs are written only when an edge
// becomes the best, so they keep their old values when p lies inside or there is no edge.
float Polygon::GetDistanceToEdges(const eng::Vec3& p, eng::Vec3& edgeStart, bool& onLeft, bool edgesOnly, bool wrap,
                                  int* edgeIndex) const {
  if (!edgesOnly && Contains(p.x, p.y)) return 0.0f;
  const int n = mPoints.GetCount();
  float best = kFar;
  int i = 0;
  for (const PointNode* node = mPoints.GetHead(); node != nullptr; node = node->GetNext(), ++i) {
    const PointNode* next = node->GetNext();
    if (next == nullptr) {
      if (!wrap) break;
      next = mPoints.GetHead();
    }
    const PolygonPoint& a = *node->mValue;
    const PolygonPoint& b = *next->mValue;
    const float ex = b.x - a.x, ey = b.y - a.y;
    const float len2 = ex * ex + ey * ey;
    const float t = len2 > 0.0f ? -((a.x - p.x) * ex + (a.y - p.y) * ey) / len2 : 0.0f;
    float d;
    if (t > 0.0f && t < 1.0f) {
      d = Distance2D(p.x, p.y, a.x + t * ex, a.y + t * ey);
    } else if (!wrap && ((t < 0.0f && i == 0) || (t > 1.0f && i == n - 2))) {
      d = 1e6f;  // beyond an open end the line does not reach
    } else {
      d = std::min(Distance2D(p.x, p.y, a.x, a.y), Distance2D(p.x, p.y, b.x, b.y));
    }
    // A strict comparison: at a shared vertex both edges are equally near and the earlier one is
    // kept, together with its side.
    if (d < best) {
      best = d;
      edgeStart = {a.x, a.y, 0.0f};
      // The sign of the cross product of the edge and the vector to p. For a = (0, 0), b = (10, 0)
      // and p = (5, 3) it is 30, so p is on the left; a point exactly on the line counts as left
      // too.
      onLeft = ex * (p.y - a.y) - ey * (p.x - a.x) >= 0.0f;
      if (edgeIndex != nullptr) *edgeIndex = i;
    }
  }
  return best;
}

namespace {

// Walks the edges for FindNearestEdge: calls visit(first node, second node, index of the first,
// index of the second) for each edge, the closing edge only for an area, until visit answers true.
template <class Visit>
void ForEachEdge(const Polygon::PointList& points, bool closed, Visit visit) {
  int i = 0;
  for (const Polygon::PointNode* node = points.GetHead(); node != nullptr; node = node->GetNext(), ++i) {
    const Polygon::PointNode* next = node->GetNext();
    int j = i + 1;
    if (next == nullptr) {
      if (!closed) return;
      next = points.GetHead();
      // The closing edge ends at the first point, so with four points its pair of indices is 3 and
      // 0.
      j = 0;
    }
    if (visit(node, next, i, j)) return;
  }
}

// Distance from p to the segment: the foot taken along the segment in the ground plane, the
// distance measured in 3D.
float DistancePointToSegment(const eng::Vec3& p, const eng::Vec3& a, const eng::Vec3& b) {
  return (p - ClosestPointOnSegment(a, b, p)).Length();
}

}  // namespace

// Gives the indices of the edge's ends. The walk ends at the first new best below stopBelow, so a
// later edge may be nearer still; a stopBelow of 0 or less compares all edges. With fewer than two
// points the outputs stay untouched.
bool Polygon::FindNearestEdge(const eng::Vec3& p, int& first, int& second, float stopBelow) const {
  if (mPoints.GetCount() < 2) return false;
  float best = std::numeric_limits<float>::max();
  bool found = false;
  ForEachEdge(mPoints, mClosed, [&](const PointNode* a, const PointNode* b, int i, int j) {
    const float d = DistancePointToSegment(p, At(a), At(b));
    // Written as a negation so that a distance that is not a number is skipped as well.
    if (!(d < best)) return false;
    first = i;
    second = j;
    best = d;
    found = true;
    return d < stopBelow;
  });
  return found;
}

// Hands out copies of the two end points, so changing them does not change the outline. It
// compares all edges without an early stop, and the distance is set only on success.
bool Polygon::FindNearestEdge(const eng::Vec3& p, float& distance, PolygonPoint& first, PolygonPoint& second) const {
  if (mPoints.GetCount() < 2) return false;
  float best = std::numeric_limits<float>::max();
  bool found = false;
  ForEachEdge(mPoints, mClosed, [&](const PointNode* a, const PointNode* b, int, int) {
    const float d = DistancePointToSegment(p, At(a), At(b));
    if (d < best) {
      first = *a->mValue;
      second = *b->mValue;
      best = d;
      found = true;
    }
    return false;
  });
  if (found) distance = best;
  return found;
}

// Combines the other two: copies of the end points, with the early stop at the first new best
// below stopBelow.
bool Polygon::FindNearestEdge(const eng::Vec3& p, PolygonPoint& first, PolygonPoint& second, float stopBelow) const {
  if (mPoints.GetCount() < 2) return false;
  float best = std::numeric_limits<float>::max();
  bool found = false;
  ForEachEdge(mPoints, mClosed, [&](const PointNode* a, const PointNode* b, int, int) {
    const float d = DistancePointToSegment(p, At(a), At(b));
    if (!(d < best)) return false;
    first = *a->mValue;
    second = *b->mValue;
    best = d;
    found = true;
    return d < stopBelow;
  });
  return found;
}

// Picks the point nearest to the segment, not the first one along it. The point returned still
// belongs to the polygon, and null means that none lies within maxDistance.
PolygonPoint* Polygon::PickPoint(const eng::Vec3& from, const eng::Vec3& to, float maxDistance) const {
  const eng::Vec3 d = to - from;
  const float length2 = d.LengthSquared();
  PolygonPoint* best = nullptr;
  float bestDistance = 0.0f;
  for (const PointNode* node = mPoints.GetHead(); node != nullptr; node = node->GetNext()) {
    const eng::Vec3 q = At(node);
    // Clamped to the segment, so points behind the start or past the end are measured from that
    // end. A segment without length is treated as the single position from.
    const float t = length2 > 0.0f ? std::clamp((q - from).Dot(d) / length2, 0.0f, 1.0f) : 0.0f;
    const float distance = (from + d * t - q).Length();
    if (distance <= maxDistance && (best == nullptr || distance < bestDistance)) {
      best = node->mValue;
      bestDistance = distance;
    }
  }
  return best;
}

// Compares squared 3D distances, which order the points as the distances would without a square
// root. A null skip excludes nothing; null is returned when no point remains.
PolygonPoint* Polygon::FindNearestPoint(const eng::Vec3& p, const PolygonPoint* skip, const PolygonPoint* skipAlso) const {
  PolygonPoint* best = nullptr;
  float bestDistance = 0.0f;
  for (const PointNode* node = mPoints.GetHead(); node != nullptr; node = node->GetNext()) {
    if (node->mValue == skip || node->mValue == skipAlso) continue;
    const float d = (At(node) - p).LengthSquared();
    if (best == nullptr || d < bestDistance) {
      best = node->mValue;
      bestDistance = d;
    }
  }
  return best;
}

PolygonPoint* Polygon::FindPointNear(float x, float y, float z) const {
  PolygonPoint* point = FindNearestPoint(eng::Vec3{x, y, z}, nullptr);
  // The limit is squared: 400 accepts points up to and including 20 units away in 3D.
  if (point == nullptr || (point->Position() - eng::Vec3{x, y, z}).LengthSquared() > 400.0f) return nullptr;
  return point;
}

// Finds the crossing with the smallest parameter along the given segment; of equal ones the first
// edge wins. The edge from last to first is tested even for an open outline. Without a crossing t
// stays 100 and edgeIndex stays -1.
bool Polygon::FindFirstCrossing(float x1, float y1, float x2, float y2, float& t, int& edgeIndex) const {
  edgeIndex = -1;
  t = 100.0f;
  int i = 0;
  for (const PointNode* node = mPoints.GetHead(); node != nullptr; node = node->GetNext(), ++i) {
    const PolygonPoint& a = *node->mValue;
    const PolygonPoint& b = *Wrap(node, mPoints)->mValue;
    double s = 0.0, cx = 0.0, cy = 0.0;
    if (SegmentsIntersect2D(x1, y1, x2, y2, a.x, a.y, b.x, b.y, s, cx, cy) && s < t) {
      t = static_cast<float>(s);
      edgeIndex = i;
    }
  }
  return edgeIndex > -1;
}

// Appends to both arrays in step, so that entry k of one belongs to entry k of the other, and then
// sorts them together by parameter. Several outlines can therefore be collected into the same
// arrays, though edge indices do not tell which outline they came from.
bool Polygon::CollectCrossings(float x1, float y1, float x2, float y2, BLGrowArray<float>& parameters,
                               BLGrowArray<int>& edges) const {
  // Remembered because the arrays may already hold entries: the result tells whether this call
  // added a crossing.
  const int before = edges.GetUsed();
  int i = 0;
  for (const PointNode* node = mPoints.GetHead(); node != nullptr; node = node->GetNext(), ++i) {
    const PolygonPoint& a = *node->mValue;
    const PolygonPoint& b = *Wrap(node, mPoints)->mValue;
    double s = 0.0, cx = 0.0, cy = 0.0;
    if (SegmentsIntersect2D(x1, y1, x2, y2, a.x, a.y, b.x, b.y, s, cx, cy)) {
      parameters.Add(static_cast<float>(s));
      edges.Add(i);
    }
  }
  // A stable sort, entries held before included: equal parameters keep their order. Few
  // crossings are sorted in place; many are not sorted by swapping neighbours, which a damaged
  // outline crossing the segment thousands of times in reverse order would make quadratic. A
  // parameter that is not a number sorts last.
  const int count = std::min(parameters.GetUsed(), edges.GetUsed());
  // Compares by position in the array, not by value, so both sorts below can use it. Ranking
  // numbers before non-numbers gives a consistent order, which std::stable_sort requires.
  auto sortsBefore = [&parameters](int a, int b) {
    const float pa = parameters[a], pb = parameters[b];
    return pa < pb || (!std::isnan(pa) && std::isnan(pb));
  };
  constexpr int kInPlaceSort = 32;
  if (count <= kInPlaceSort) {
    // Insertion sort that swaps both arrays alike. Parameters 0.7 and 0.2 with edges 1 and 3
    // become 0.2 and 0.7 with edges 3 and 1.
    for (int k = 1; k < count; ++k)
      for (int j = k; j > 0 && sortsBefore(j, j - 1); --j) {
        std::swap(parameters[j], parameters[j - 1]);
        std::swap(edges[j], edges[j - 1]);
      }
  } else {
    // Only the indices are sorted, so the parameters that the comparison reads stay in place until
    // the order is final. The copies below then apply that order to both arrays.
    std::vector<int> order(static_cast<std::size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), sortsBefore);
    std::vector<float> sortedParameters(order.size());
    std::vector<int> sortedEdges(order.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
      sortedParameters[k] = parameters[order[k]];
      sortedEdges[k] = edges[order[k]];
    }
    for (int k = 0; k < count; ++k) {
      parameters[k] = sortedParameters[static_cast<std::size_t>(k)];
      edges[k] = sortedEdges[static_cast<std::size_t>(k)];
    }
  }
  return edges.GetUsed() > before;
}

// The mean of the points, not the centroid of the area, so closely spaced points pull it towards
// them. It need not lie inside the outline.
eng::Vec3 Polygon::GetCenter() const {
  eng::Vec3 sum;
  for (const PointNode* node = mPoints.GetHead(); node != nullptr; node = node->GetNext()) sum += At(node);
  const int n = mPoints.GetCount();
  return n > 1 ? sum / static_cast<float>(n) : sum;
}

// Sums the cross products of successive points, which gives twice the signed area. The square (0,
// 0), (10, 0), (10, 10), (0, 10) gives 0 + 100 + 100 + 0 = 200 and so runs counter-clockwise. An
// outline without area gives false.
bool Polygon::IsCounterClockwise() const {
  if (mPoints.IsEmpty()) return false;
  float s = 0.0f;
  for (const PointNode* node = mPoints.GetHead(); node != nullptr; node = node->GetNext()) {
    const PolygonPoint& a = *node->mValue;
    const PolygonPoint& b = *Wrap(node, mPoints)->mValue;
    s += a.x * b.y - a.y * b.x;
  }
  return s > 0.0f;
}

// Measured in 3D along the points from first to last; the closing edge is left out even for an
// area.
float Polygon::GetLength() const {
  float length = 0.0f;
  for (const PointNode* node = mPoints.GetHead(); node != nullptr && node->GetNext() != nullptr; node = node->GetNext())
    length += (At(node->GetNext()) - At(node)).Length();
  return length;
}

// Works from the points themselves and not from the stored bounds, so it is right even when those
// are out of date.
void Polygon::GetExtent2D(float& width, float& depth) const {
  width = depth = 0.0f;
  const PointNode* head = mPoints.GetHead();
  if (head == nullptr) return;
  float x0 = head->mValue->x, x1 = x0, y0 = head->mValue->y, y1 = y0;
  for (const PointNode* node = head; node != nullptr; node = node->GetNext()) {
    x0 = std::min(x0, node->mValue->x);
    x1 = std::max(x1, node->mValue->x);
    y0 = std::min(y0, node->mValue->y);
    y1 = std::max(y1, node->mValue->y);
  }
  width = x1 - x0;
  depth = y1 - y0;
}

// Tests the cross product of a-b and a-c in the ground plane. For (0, 0), (10, 0) and (10, 5) it
// is 50, a left turn. Three points in one line also give 1, while a null point gives 0.
int IsLeftTurn(const PolygonPoint* a, const PolygonPoint* b, const PolygonPoint* c) {
  if (a == nullptr || b == nullptr || c == nullptr) return 0;
  return (b->x - a->x) * (c->y - a->y) - (b->y - a->y) * (c->x - a->x) >= 0.0f ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------
// Drawing

void Polygon::DebugDraw(bool markers) {
  if (mPoints.IsEmpty()) return;
  const eng::Color edge{mColor.r, mColor.g, mColor.b, mColor.a};
  eng::LineQueue& lines = eng::GetLineQueue();
  eng::MessageQueue3D& messages = eng::GetMessageQueue3D();
  int index = 0;
  char label[16];
  for (const PointNode* node = mPoints.GetHead(); node != nullptr; node = node->GetNext(), ++index) {
    const eng::Vec3 p = At(node);
    std::snprintf(label, sizeof(label), "%i", index);
    messages.Add(p, label);
    // The lines are raised by one unit above the points, and the closing line below by two.
    if (node->GetNext() != nullptr)
      lines.Add(p + eng::Vec3{0, 0, 1}, At(node->GetNext()) + eng::Vec3{0, 0, 1}, edge, 1.0f);
    if (markers) {
      const bool selected = node->mValue->mSelected;
      DrawAxisBox(p - eng::Vec3{20, 20, 20}, p + eng::Vec3{20, 20, 20},
                  selected ? eng::Color{100, 100, 255, 255} : eng::Color{255, 255, 255, 255}, selected ? 10.0f : 1.0f);
    }
  }
  const PolygonPoint& first = *mPoints.GetHead()->mValue;
  const PolygonPoint& last = *mPoints.GetTail()->mValue;
  // A single point is both first and last, and then there is no closing line to draw.
  if (mClosed && &first != &last)
    lines.Add(last.Position() + eng::Vec3{0, 0, 2}, first.Position() + eng::Vec3{0, 0, 2}, edge, 1.0f);
}

// ---------------------------------------------------------------------------------------------
// Stored forms

bool Polygon::WriteToStream(BLFile* file) {
  if (file == nullptr) return false;
  // Rebuilt first because this form stores the bounds, and they may be wider than the points. This
  // is also why writing changes the object.
  UpdateBounds();
  bool ok = WriteStreamUInt32(file, RecordVersion::kPolygon) &&
            WriteStreamUInt32(file, static_cast<uint32_t>(mPoints.GetCount()));
  for (const PointNode* node = mPoints.GetHead(); ok && node != nullptr; node = node->GetNext())
    ok = WriteStreamVector(file, At(node));
  if (!ok) return false;
  // The order is part of the format: version, count, points, closed flag, colour, bounds. The
  // reader takes these four bytes as one and then three. Alpha is not stored. A failed write can
  // leave part of the record in the file.
  const uint8_t bytes[4] = {static_cast<uint8_t>(mClosed ? 1 : 0), mColor.r, mColor.g, mColor.b};
  return file->Write(bytes, 4) == 4 && WriteStreamVector(file, mBoundsMin) && WriteStreamVector(file, mBoundsMax);
}

bool Polygon::ReadFromStream(BLFile* file) {
  if (file == nullptr) return false;
  eng::ProfileScope profile("Polygon");
  uint32_t version = 0;
  if (!ReadStreamUInt32(file, version)) {
    BLConsolePrintf("?Polygon record is cut short");
    return false;
  }
  // Older versions are read with their missing fields filled in below; newer ones are refused,
  // since their layout is not known here.
  if (version > RecordVersion::kPolygon) {
    BLConsolePrintf("?Invalid polygon version");
    return false;
  }
  // The count is checked against the bytes left before anything is allocated, and everything
  // is read before anything is stored, so a refused record changes nothing.
  uint32_t count = 0;
  bool ok = ReadStreamUInt32(file, count) && count <= kMaxStoredPoints;
  // The size is compared only in plain read mode; otherwise kMaxStoredPoints alone limits the
  // allocation below.
  if (ok && file->GetMode() == BLFM_READ)
    ok = RecordTail(version, count) <= static_cast<int64_t>(file->GetSize()) - file->GetPosition();
  std::vector<eng::Vec3> points;
  if (ok) points.resize(count);
  for (uint32_t i = 0; ok && i < count; ++i) ok = ReadStreamVector(file, points[i]);
  // Records before version 258 have no closed flag, so the polygon keeps the one it has.
  uint8_t closed = mClosed ? 1 : 0;
  if (ok && version >= 258) ok = file->Read(&closed, 1) == 1;
  uint8_t rgb[3] = {};
  if (ok) ok = file->Read(rgb, 3) == 3;
  eng::Vec3 boxMin, boxMax;
  if (ok && version >= 257) ok = ReadStreamVector(file, boxMin) && ReadStreamVector(file, boxMax);
  if (!ok) {
    BLConsolePrintf("?Polygon record is cut short or damaged");
    return false;
  }
  for (uint32_t i = 0; i < count; ++i) {
    auto* point = new PolygonPoint;
    point->x = points[i].x;
    point->y = points[i].y;
    point->z = points[i].z;
    point->mPointID = static_cast<int32_t>(i);
    mPoints.AddTail(point);
  }
  // The IDs just given run from 0 to count - 1, so the next new point continues with count.
  mNextPointID = static_cast<int32_t>(count);
  if (version >= 258) mClosed = closed != 0;
  mColor.r = rgb[0];
  mColor.g = rgb[1];
  mColor.b = rgb[2];
  if (version >= 257) {
    mBoundsMin = boxMin;
    mBoundsMax = boxMax;
  } else {
    // Records before version 257 carry no bounds. They can be computed only now that the points
    // are in the list.
    UpdateBounds();
  }
  ++mChangeCount;
  return true;
}

// Unlike WriteToStream, this writes no version and takes the bounds as they stand without
// rebuilding them. SerializeFrom has to read the fields in exactly this order.
bool Polygon::SerializeTo(BLArchive& archive) {
  archive.WriteUInt32(static_cast<uint32_t>(mPoints.GetCount()));
  for (const PointNode* node = mPoints.GetHead(); node != nullptr; node = node->GetNext()) {
    archive.WriteFloat(node->mValue->x);
    archive.WriteFloat(node->mValue->y);
    archive.WriteFloat(node->mValue->z);
  }
  archive.WriteBool(mClosed);
  archive.WriteUInt8(mColor.r);
  archive.WriteUInt8(mColor.g);
  archive.WriteUInt8(mColor.b);
  archive.WriteVec3(mBoundsMin);
  archive.WriteVec3(mBoundsMax);
  return !archive.HasFailed();
}

bool Polygon::SerializeFrom(BLArchive& archive) {
  uint32_t count = 0;
  archive.ReadUInt32(count);
  if (archive.HasFailed()) return false;
  if (count > kMaxStoredPoints) {
    // Marking the archive as failed lets its other users see the refusal too, not only the caller
    // that checks the return value.
    archive.SetFailed();
    return false;
  }
  // Grown as the points arrive, so a count the archive cannot hold allocates nothing large.
  std::vector<eng::Vec3> points;
  for (uint32_t i = 0; i < count && !archive.HasFailed(); ++i) {
    eng::Vec3 p;
    archive.ReadFloat(p.x);
    archive.ReadFloat(p.y);
    archive.ReadFloat(p.z);
    points.push_back(p);
  }
  bool closed = mClosed;
  uint8_t rgb[3] = {};
  eng::Vec3 boxMin, boxMax;
  archive.ReadBool(closed);
  archive.ReadUInt8(rgb[0]);
  archive.ReadUInt8(rgb[1]);
  archive.ReadUInt8(rgb[2]);
  archive.ReadVec3(boxMin);
  archive.ReadVec3(boxMax);
  // One check covers all the reads above; up to here only local variables have been filled, so a
  // failure leaves the polygon as it was.
  if (archive.HasFailed()) return false;
  // A single infinite or undefined coordinate would spoil the bounds and the distance queries, so
  // one such value refuses the whole record.
  bool finite = Finite(boxMin) && Finite(boxMax);
  for (const eng::Vec3& p : points) finite = finite && Finite(p);
  if (!finite) {
    archive.SetFailed();
    return false;
  }
  // From here on nothing can be refused. The IDs restart at 0 in stored order, and the final id
  // becomes the next free one.
  int32_t id = 0;
  for (const eng::Vec3& p : points) {
    auto* point = new PolygonPoint;
    point->x = p.x;
    point->y = p.y;
    point->z = p.z;
    point->mPointID = id++;
    mPoints.AddTail(point);
  }
  mNextPointID = id;
  mClosed = closed;
  mColor.r = rgb[0];
  mColor.g = rgb[1];
  mColor.b = rgb[2];
  mBoundsMin = boxMin;
  mBoundsMax = boxMax;
  ++mChangeCount;
  return true;
}
