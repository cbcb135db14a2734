/*
 * Stores a route as nodes carrying a running distance from the start, and answers questions about
 * it by that distance. Adding, appending and smoothing keep the distances cumulative, because the
 * lookups find a segment by binary search over them. Segment i runs from node i - 1 to node i, so
 * the flags, heading and curve of a segment sit at the index of the node that ends it. Edits raise
 * a shared changed flag. The archive form is written and read by two methods that must walk the
 * same fields in the same order.
 */
#include "game/routefinder/router_path.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "baselib/archive.h"
#include "baselib/console.h"
#include "baselib/utility.h"
#include "engine/color.h"
#include "engine/render/line_queue.h"
#include "engine/render/messages3d.h"
#include "game/scene/camera_registry.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"

namespace {

// Height is ignored: from (0, 0, 0) to (3, 4, 100) the distance is 5.
float GroundDistance(const eng::Vec4& a, const eng::Vec4& b) {
  const float dx = b.x - a.x, dy = b.y - a.y;
  return std::sqrt(dx * dx + dy * dy);
}

// The heading comes from the tangent at parameter 1, flattened to the ground plane. With bit 1 of
// the flags (value 2) the object moves along the tangent backwards, so it faces the opposite way.
float CurveEndHeading(const ECurve& curve, int moveFlags) {
  const eng::Vec4 tangent = curve.Derivative(1.0f);
  const float heading = VectorYawAngle({tangent.x, tangent.y, 0.0f});
  return (moveFlags & 2) != 0 ? TurnByPi(heading) : heading;
}

// The ground under a point, looked for from 50 above it; 0 without a scene.
float GroundUnder(const eng::Vec3& p) {
  EScene* scene = EScene::Get();
  return scene != nullptr ? scene->mGrid.GetGroundHeight({p.x, p.y, p.z + 50.0f}) : 0.0f;
}

}  // namespace

// 1.0 becomes about 4.14 and 4.0 becomes about 0.86. One addition or subtraction keeps the result
// in one turn only if the input already lies in one turn.
float TurnByPi(float angle) { return angle <= eng::kPi ? angle + eng::kPi : angle - eng::kPi; }

// The floats are compared exactly, without a tolerance, so FindFirstDifference reports even the
// smallest shift of a node.
bool ERouterPathNode::operator==(const ERouterPathNode& other) const {
  return position.x == other.position.x && position.y == other.position.y && position.z == other.position.z &&
         direction == other.direction && distance == other.distance && moveFlags == other.moveFlags;
}

// The other path's changed flag is not taken over: this path counts as changed even when assigned
// to itself.
void ERouterPath::Assign(const ERouterPath& other) {
  if (&other != this) {
    mType = other.mType;
    mNodes = other.mNodes;
    mCurves = other.mCurves;
  }
  mChanged = true;
}

// Going back to type 0 matters as much as dropping the nodes: an empty type lets the next Append
// adopt the type of whatever it appends.
void ERouterPath::Clear() {
  mNodes.clear();
  mCurves.clear();
  mType = kEmpty;
  mChanged = true;
}

void ERouterPath::AddNode(const eng::Vec4& position, float direction, int moveFlags) {
  ERouterPathNode node;
  node.position = position;
  node.direction = direction;
  // This must run before the push, while back() is still the previous node. The first node starts
  // the route at 0.
  node.distance = mNodes.empty() ? 0.0f : mNodes.back().distance + GroundDistance(mNodes.back().position, position);
  node.moveFlags = static_cast<uint8_t>(moveFlags);
  mNodes.push_back(node);
  // Curves are looked up by node index, so a plain node on a curve path needs a placeholder to
  // keep both arrays in step. ReplaceWithCurve refuses a path whose counts differ.
  if (IsCurvePath()) {
    ECurve degenerate;
    degenerate.SetThreePoints(position, position, position);
    mCurves.push_back(degenerate);
  }
  mChanged = true;
}

// Here the distance grows by the length of the curve, not by the straight line between the nodes
// as in AddNode. With 120 at the last node and a curve 35 long, the new node stands at 155.
void ERouterPath::AddCurveNode(const eng::Vec4& position, const ECurve& curve, int moveFlags) {
  ERouterPathNode node;
  node.position = position;
  node.direction = CurveEndHeading(curve, moveFlags);
  node.distance = (mNodes.empty() ? 0.0f : mNodes.back().distance) + curve.GetCurveLength();
  node.moveFlags = static_cast<uint8_t>(moveFlags);
  mNodes.push_back(node);
  mCurves.push_back(curve);
  mChanged = true;
}

// Nodes go through AddNode or AddCurveNode instead of being copied, so their distances continue
// from this path's end whatever values they held in the other path.
void ERouterPath::Append(const ERouterPath& other, int32_t first, bool join) {
  if (other.mType == kEmpty) return;
  mChanged = true;
  if (mType == kEmpty) mType = other.mType;
  const bool polyline = mType == kPolyline || mType == kPolylineForward;
  const bool otherPolyline = other.mType == kPolyline || other.mType == kPolylineForward;
  // Both tests are needed: the first keeps curve paths and polylines apart, the second also turns
  // away a type that is neither. The two forward-only types mix freely with their flagged
  // counterparts.
  if (IsCurvePath() != other.IsCurvePath() || polyline != otherPolyline) return;
  const int32_t count = other.GetNodeCount();
  for (int32_t i = std::max(first, 0); i < count; ++i) {
    const ERouterPathNode& node = other.GetNode(i);
    if (polyline) {
      AddNode(node.position, node.direction, node.moveFlags);
    } else if (join && i == std::max(first, 0) && !mNodes.empty()) {
      // The other path's curve for this node starts at its own previous node, not where this path
      // ends. A curve through the midpoint bridges the gap in a straight line instead. It is used
      // for the first appended node only.
      const eng::Vec4 from = mNodes.back().position;
      const eng::Vec4 middle{(from.x + node.position.x) * 0.5f, (from.y + node.position.y) * 0.5f,
                             (from.z + node.position.z) * 0.5f, 1.0f};
      ECurve straight;
      straight.SetThreePoints(from, middle, node.position);
      AddCurveNode(node.position, straight, node.moveFlags);
    } else if (i < other.GetCurveCount()) {
      // A node for which the other path has no curve is left out, so no curve is read past the end
      // of its list.
      AddCurveNode(node.position, other.GetCurve(i), node.moveFlags);
    }
  }
}

void ERouterPath::Truncate(int32_t n) {
  mChanged = true;
  if (n <= 0) {
    mNodes.clear();
    mCurves.clear();
    mType = kEmpty;
    return;
  }
  // Nodes and curves are cut separately because a path can hold fewer curves than nodes. An n
  // beyond the size leaves the array alone, since resize would otherwise add blank entries.
  if (static_cast<size_t>(n) < mNodes.size()) mNodes.resize(static_cast<size_t>(n));
  if (static_cast<size_t>(n) < mCurves.size()) mCurves.resize(static_cast<size_t>(n));
}

// Example with node distances 0, 100, 200, 300, 400, a = 1, b = 3 and a curve 150 long: node 2
// takes node 3's position at distance 250, old node 3 goes, and the last node moves from 400 to
// 350.
bool ERouterPath::ReplaceWithCurve(int32_t a, int32_t b, const ECurve& curve, int moveFlags, bool refuseIfLonger) {
  mChanged = true;
  const int32_t count = GetNodeCount();
  // Smoothing works on curve paths of one curve per node; other indices would reach past them.
  if (!IsCurvePath() || GetCurveCount() != count || a < 0 || b <= a || b >= count) return false;
  // Both lengths are measured from the start of the path, so the limit of 1.1 applies to the whole
  // route up to node b. A stretch growing from 100 to 190 at the end of a route of 1000 gives 1090
  // / 1000 = 1.09 and is accepted.
  const float before = mNodes[static_cast<size_t>(b)].distance;
  const float after = mNodes[static_cast<size_t>(a)].distance + curve.GetCurveLength();
  const float difference = after - before;
  if (difference >= 0.0f && refuseIfLonger) {
    // More than 10 % longer than the stretch it replaces (any growth from a zero length).
    const bool tooLong = before > 0.0f ? static_cast<double>(after / before) > 1.1 : after > 0.0f;
    if (tooLong) return false;
  }
  // Slot a + 1 is reused for the merged node. Its position is copied from node b, so this has to
  // happen before the erase below.
  ERouterPathNode& node = mNodes[static_cast<size_t>(a + 1)];
  node.position = mNodes[static_cast<size_t>(b)].position;
  node.direction = CurveEndHeading(curve, moveFlags);
  node.distance = after;
  node.moveFlags = static_cast<uint8_t>(moveFlags);
  mCurves[static_cast<size_t>(a + 1)] = curve;
  // Shifting the later nodes by the same amount keeps the distances cumulative. It runs before the
  // erase because b still refers to the old numbering.
  for (size_t i = static_cast<size_t>(b) + 1; i < mNodes.size(); ++i) mNodes[i].distance += difference;
  // Removes old nodes a + 2 to b. When b is a + 1 the range is empty and only the node's values
  // have changed. The curves lose the same range, which keeps one curve per node.
  mNodes.erase(mNodes.begin() + a + 2, mNodes.begin() + b + 1);
  mCurves.erase(mCurves.begin() + a + 2, mCurves.begin() + b + 1);
  return true;
}

// Types are not compared. If one path is just a longer version of the other, the result is the
// shorter count, which is the index where the extra tail begins.
int32_t ERouterPath::FindFirstDifference(const ERouterPath& other) const {
  const int32_t count = GetNodeCount();
  const int32_t otherCount = other.GetNodeCount();
  const int32_t common = std::min(count, otherCount);
  const bool curves = IsCurvePath();
  for (int32_t i = 0; i < common; ++i) {
    if (!(mNodes[static_cast<size_t>(i)] == other.mNodes[static_cast<size_t>(i)])) return i;
    if (!curves) continue;
    // A path whose curves fall short of its nodes differs where one of the two has no curve.
    const bool mine = i < GetCurveCount();
    const bool theirs = i < other.GetCurveCount();
    if (mine != theirs) return i;
    if (mine && !mCurves[static_cast<size_t>(i)].Equals(other.mCurves[static_cast<size_t>(i)])) return i;
  }
  return count == otherCount ? -1 : common;
}

float ERouterPath::GetLength() const { return mNodes.empty() ? 0.0f : mNodes.back().distance; }

// Index 0 and below give 0, and an index at or past the node count gives the full length, so
// callers need no range check.
float ERouterPath::GetDistanceAtNode(int32_t i) const {
  if (mNodes.empty() || i < 1) return 0.0f;
  if (i >= GetNodeCount()) return mNodes.back().distance;
  return mNodes[static_cast<size_t>(i - 1)].distance;
}

int32_t ERouterPath::FirstNodeReaching(float d, int32_t from) const {
  const int32_t count = GetNodeCount();
  // Returning early also keeps the search's start iterator inside the vector. With distances 0,
  // 100, 250 and from = 1, d = 100 gives node 1 and d = 100.5 gives node 2.
  if (from >= count) return count;
  // Node distances never fall along a path: the first node at or beyond d is found by halving.
  const auto it = std::lower_bound(mNodes.begin() + std::max(from, 0), mNodes.end(), d,
                                   [](const ERouterPathNode& node, float value) { return node.distance < value; });
  return static_cast<int32_t>(it - mNodes.begin());
}

// A path with a single node gives 1 for d <= 0 and 0 for d beyond its length, so callers must be
// ready for an index that has no node or no preceding node.
int32_t ERouterPath::GetSegmentIndex(float d) const {
  const int32_t count = GetNodeCount();
  if (d <= 0.0f) return 1;
  if (d >= GetLength()) return count - 1;
  return FirstNodeReaching(d, 1);
}

// Only x, y and z are written. The w of the position stays as the caller set it, which is why
// GetPositionAt starts with w = 1.
void ERouterPath::GetPoseAt(float d, eng::Vec4& position, float& direction) const {
  position.x = position.y = position.z = 0.0f;
  direction = 0.0f;
  if (mNodes.empty() || mType < kPolyline || mType > kCurve) return;
  const int32_t i = GetSegmentIndex(d);
  // s is the distance travelled inside the segment. With distances 0, 100, 250 and d = 130 the
  // segment is 2 and s is 30.
  const float s = i >= 1 ? d - mNodes[static_cast<size_t>(i - 1)].distance : 0.0f;
  if (IsCurvePath()) {
    if (i >= 0 && i < GetCurveCount()) {
      const ECurve& curve = mCurves[static_cast<size_t>(i)];
      // The curve parameter does not generally advance evenly with length, so the distance has to
      // be converted before the curve is evaluated.
      const float t = curve.GetParameterAtLength(s);
      const eng::Vec4 p = curve.Evaluate(t);
      const eng::Vec4 tangent = curve.Derivative(t);
      position.x = p.x;
      position.y = p.y;
      position.z = p.z;
      direction = VectorYawAngle({tangent.x, tangent.y, 0.0f});
      if (i < GetNodeCount() && (mNodes[static_cast<size_t>(i)].moveFlags & 2) != 0) direction = TurnByPi(direction);
    } else if (!mCurves.empty()) {
      // Reached when the segment has no curve, as with d <= 0 on a path of one node. The end of
      // the last curve stands in for the position.
      const eng::Vec4 p = mCurves.back().Evaluate(1.0f);
      position.x = p.x;
      position.y = p.y;
      position.z = p.z;
      direction = mNodes.back().direction;
    }
    return;
  }
  if (i < GetNodeCount()) {
    const ERouterPathNode& end = mNodes[static_cast<size_t>(std::max(i, 0))];
    // A polyline keeps the heading of the segment's end node for its whole length; headings are
    // not blended.
    direction = end.direction;
    if (i < 1) {
      position.x = end.position.x;
      position.y = end.position.y;
      position.z = end.position.z;
      return;
    }
    const eng::Vec3 from = Xyz(mNodes[static_cast<size_t>(i - 1)].position);
    const eng::Vec3 p = from + (Xyz(end.position) - from).Normalized() * s;
    position.x = p.x;
    position.y = p.y;
    position.z = p.z;
  } else {
    position.x = mNodes.back().position.x;
    position.y = mNodes.back().position.y;
    position.z = mNodes.back().position.z;
    direction = mNodes.back().direction;
  }
}

// The end of the route belongs to no segment here: d equal to the length gives 0, while the
// forward-only types answer 1 for every d.
int ERouterPath::GetMoveFlagsAt(float d) const {
  if (mType == kPolylineForward || mType == kCurveForward) return 1;
  if (mNodes.empty() || d < 0.0f || d >= GetLength()) return 0;
  const int32_t i = FirstNodeReaching(d, 1);
  return i < GetNodeCount() ? mNodes[static_cast<size_t>(i)].moveFlags : 0;
}

// Example with distances 0, 100, 200, node 1 driven forwards (1) and node 2 backwards (2): from d
// = 95 a step of 20 gives 101 instead of 115. The extra 1.0 matters, because at exactly 100 the
// lookup still finds the old segment and the object would never get into the reversed one.
float ERouterPath::ClampAdvance(float d, float step) const {
  if (mType == kPolylineForward || mType == kCurveForward) return d + step;
  if (mNodes.empty()) return 0.0f;
  if (d <= 0.0f) return step;
  const float length = GetLength();
  if (d >= length) return length;
  const int32_t count = GetNodeCount();
  // k ends the current segment, m the one where the object would arrive.
  const int32_t k = FirstNodeReaching(d, 1);
  if (k >= count) return length;
  // The search starts at k because the arrival point cannot lie in an earlier segment when the
  // step is not negative.
  const int32_t m = FirstNodeReaching(d + step, k);
  if (m >= count) return length;
  const ERouterPathNode& current = mNodes[static_cast<size_t>(k)];
  // A change of direction between the two: stop just past the reversal point.
  if (((mNodes[static_cast<size_t>(m)].moveFlags ^ current.moveFlags) & 1) != 0) return current.distance + 1.0f;
  return d + step;
}

eng::Vec4 ERouterPath::GetPositionAt(float d) const {
  eng::Vec4 position{0.0f, 0.0f, 0.0f, 1.0f};
  float direction = 0.0f;
  GetPoseAt(d, position, direction);
  return position;
}

float ERouterPath::GetDirectionAt(float d) const {
  eng::Vec4 position{0.0f, 0.0f, 0.0f, 1.0f};
  float direction = 0.0f;
  GetPoseAt(d, position, direction);
  return direction;
}

namespace {

// A direction in whole hundredths, the fraction cut off (1.239 is stored as 123). A direction
// that was read back (hundredths / 100) lies within a rounding error of whole hundredths, on
// either side: it is stored as those hundredths again, where cutting off 208.99998 lost one
// hundredth at every save of a loaded game.
int32_t RouterPathStoredDirection(float direction) {
  // 2.0899998 gives 208.99998, which is within 0.001 of 209 and is stored as 209. 1.239 gives
  // 123.9, too far from 124, and is cut to 123.
  const float hundredths = direction * 100.0f;
  const float nearest = std::round(hundredths);
  return static_cast<int32_t>(std::fabs(hundredths - nearest) < 0.001f ? nearest : hundredths);
}

}  // namespace

// The range is clamped to the existing nodes, and an empty one still writes the type and a zero
// count. Nodes keep their distances from the start of the full path, even when only a tail is
// written.
bool ERouterPath::WriteRange(BLArchive& archive, int32_t first, int32_t end) const {
  first = std::max(first, 0);
  end = std::min(end, GetNodeCount());
  const int32_t count = std::max(end - first, 0);
  // The count field is 16 bits wide and read back signed.
  if (count > kMaxStoredNodes) {
    BLConsolePrintf("?ERouterPath: %d nodes do not fit the stored form", count);
    archive.SetFailed();
    return false;
  }
  // Nothing in the stream says whether distances are present. Writer and reader each decide by
  // session kind and archive version, so both must agree on these for the fields to line up.
  const bool distances = !GetSceneGameSession().IsMultiplayerSession();
  archive.WriteUInt8(static_cast<uint8_t>(mType));
  archive.WriteUInt16(static_cast<uint16_t>(count));
  for (int32_t i = first; i < first + count; ++i) {
    const ERouterPathNode& node = mNodes[static_cast<size_t>(i)];
    archive.WritePackedPosition(Xyz(node.position));
    // A negative heading survives the unsigned cast because the reader takes the same 16 bits as
    // signed.
    archive.WriteUInt16(static_cast<uint16_t>(RouterPathStoredDirection(node.direction)));
    if (distances) archive.WriteFloat(node.distance);
    archive.WriteInt8(static_cast<int8_t>(node.moveFlags));
  }
  const bool exact = distances && archive.GetVersion() >= kExactNodesVersion;
  if (exact) {
    for (int32_t i = first; i < first + count; ++i) {
      const ERouterPathNode& node = mNodes[static_cast<size_t>(i)];
      archive.WriteVec3(Xyz(node.position));
      archive.WriteFloat(node.direction);
    }
  }
  if (IsCurvePath()) {
    // The curves get their own count since a path may have fewer curves than nodes; a range
    // starting past the last curve writes 0.
    const int32_t curves = std::max(std::min(end, GetCurveCount()) - first, 0);
    archive.WriteUInt16(static_cast<uint16_t>(curves));
    for (int32_t i = first; i < first + curves; ++i) mCurves[static_cast<size_t>(i)].SerializeTo(archive);
    // The curves' exact control points follow, as the nodes' do.
    if (exact) {
      for (int32_t i = first; i < first + curves; ++i) {
        const ECurve& curve = mCurves[static_cast<size_t>(i)];
        // No point count is written here. The reader takes it from the degree of the curve it has
        // already read, so these points have to come after all the curves.
        for (int k = 0; k <= curve.GetDegree(); ++k) archive.WriteVec3(Xyz(curve.GetPoint(k)));
      }
    }
  }
  return !archive.HasFailed();
}

bool ERouterPath::SerializeTo(BLArchive& archive) const { return WriteRange(archive, 0, GetNodeCount()); }

bool ERouterPath::SerializeRangeTo(BLArchive& archive, int32_t first, int32_t end) const {
  return WriteRange(archive, first, end);
}

// The fields are read in exactly the order WriteRange puts them out; a change to one method needs
// the same change in the other.
bool ERouterPath::SerializeFrom(BLArchive& archive) {
  auto refuse = [&](const char* what, int value) {
    BLConsolePrintf("?ERouterPath::SerializeFrom: %s %d", what, value);
    archive.SetFailed();
    return false;
  };
  uint8_t type = 0;
  int16_t count = 0;
  if (archive.ReadUInt8(type) == 0 || archive.ReadInt16(count) == 0) return false;
  if (count < 0) return refuse("node count", count);
  const bool distances = !GetSceneGameSession().IsMultiplayerSession();
  // Everything is read into locals and taken only when whole; the arrays grow as values arrive,
  // so a count beyond the bytes left ends in a short read, not in a large allocation.
  std::vector<ERouterPathNode> nodes;
  nodes.reserve(static_cast<size_t>(std::min<int16_t>(count, 256)));
  for (int32_t i = 0; i < count; ++i) {
    ERouterPathNode node;
    // Multiplayer nodes carry no distance: the node keeps the one it held (0 for a new node).
    if (static_cast<size_t>(i) < mNodes.size()) node.distance = mNodes[static_cast<size_t>(i)].distance;
    eng::Vec3 p;
    int16_t direction = 0;
    int8_t flags = 0;
    // Each read runs only if the one before it succeeded, so a short archive stops at the first
    // missing field.
    bool ok = archive.ReadPackedPosition(p) != 0 && archive.ReadInt16(direction) != 0;
    if (ok && distances) ok = archive.ReadFloat(node.distance) != 0;
    if (ok) ok = archive.ReadInt8(flags) != 0;
    if (!ok) return refuse("cut short at node", i);
    if (!std::isfinite(node.distance)) return refuse("distance not finite at node", i);
    node.position = {p.x, p.y, p.z, 1.0f};
    node.direction = static_cast<float>(direction) / 100.0f;
    node.moveFlags = static_cast<uint8_t>(flags);
    nodes.push_back(node);
  }
  const bool exact = distances && archive.GetVersion() >= kExactNodesVersion;
  if (exact) {
    for (int32_t i = 0; i < count; ++i) {
      eng::Vec3 p;
      float direction = 0.0f;
      if (archive.ReadVec3(p) == 0 || archive.ReadFloat(direction) == 0) return refuse("cut short at exact node", i);
      if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) || !std::isfinite(direction))
        return refuse("exact node not finite at", i);
      // The exact values replace the rounded ones read above. Distance and move flags have no
      // second copy and stay as they are.
      ERouterPathNode& node = nodes[static_cast<size_t>(i)];
      node.position = {p.x, p.y, p.z, 1.0f};
      node.direction = direction;
    }
  }
  std::vector<ECurve> curves;
  if (type == kCurveForward || type == kCurve) {
    int16_t curveCount = 0;
    if (archive.ReadInt16(curveCount) == 0) return refuse("cut short at the curve count", count);
    if (curveCount < 0) return refuse("curve count", curveCount);
    curves.reserve(static_cast<size_t>(std::min<int16_t>(curveCount, 256)));
    for (int32_t i = 0; i < curveCount; ++i) {
      ECurve curve;
      if (!curve.SerializeFrom(archive) || curve.GetDegree() < 2) {
        BLConsolePrintf("ERouterPath::SerializeFrom failed at curve %d", i);
        archive.SetFailed();
        return false;
      }
      curves.push_back(curve);
    }
    if (exact) {
      for (size_t i = 0; i < curves.size(); ++i) {
        // Five slots cover degree 4, the highest handled below: a curve of degree n has n + 1
        // control points.
        eng::Vec4 points[5];
        const int degree = curves[i].GetDegree();
        for (int k = 0; k <= degree; ++k) {
          eng::Vec3 p;
          if (archive.ReadVec3(p) == 0) return refuse("cut short at exact curve", static_cast<int>(i));
          if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return refuse("exact curve point not finite at curve", static_cast<int>(i));
          points[k] = {p.x, p.y, p.z, 1.0f};
        }
        // Setting the points again rebuilds the curve from its exact positions in place of those
        // read with the curve itself.
        if (degree == 2) curves[i].SetThreePoints(points[0], points[1], points[2]);
        if (degree == 3) curves[i].SetFourPoints(points[0], points[1], points[2], points[3]);
        if (degree == 4) curves[i].SetFivePoints(points[0], points[1], points[2], points[3], points[4]);
      }
    }
  }
  // The members are touched only after this last check, so a failed read leaves the old route in
  // use.
  if (archive.HasFailed()) return false;
  mType = type;
  mNodes = std::move(nodes);
  mCurves = std::move(curves);
  mChanged = true;
  return true;
}

void ERouterPath::Print() const {
  BLConsolePrintf("!pathtype: %d numNodes: %d numcurves: %d", mType, GetNodeCount(), GetCurveCount());
  for (int32_t i = 0; i < GetNodeCount(); ++i) {
    const ERouterPathNode& n = mNodes[static_cast<size_t>(i)];
    BLConsolePrintf("!node %d: pos:%.1f %.1f %.1f dir: %.1f dist: %.1f mov: %d", i, static_cast<double>(n.position.x),
         static_cast<double>(n.position.y), static_cast<double>(n.position.z), static_cast<double>(n.direction),
         static_cast<double>(n.distance), n.moveFlags);
  }
  for (int32_t i = 0; i < GetCurveCount(); ++i) {
    BLConsolePrintf("!curve %d:", i);
    mCurves[static_cast<size_t>(i)].Print();
  }
}

void ERouterPath::DebugDraw(uint8_t r, uint8_t g, uint8_t b, bool useNodeHeights, bool showCoordinates,
                            bool showIndices, bool relativeCurveHeights, bool showDirections) const {
  if (mNodes.empty()) return;
  SceneRouteFinder& routeFinder = GetSceneRouteFinder();
  eng::LineQueue& lines = eng::GetLineQueue();
  eng::MessageQueue3D& messages = eng::GetMessageQueue3D();
  const eng::Color color{r, g, b, 255};
  auto label = [&](const ERouterPathNode& node, int32_t index, float height) {
    char text[64];
    const eng::Vec3 at{node.position.x, node.position.y, height};
    if (showCoordinates) {
      std::snprintf(text, sizeof(text), "%.2f, %.2f", static_cast<double>(node.position.x),
                    static_cast<double>(node.position.y));
      messages.Add(at, text);
    }
    if (showIndices) {
      std::snprintf(text, sizeof(text), "%d", index);
      messages.Add(at, text);
    }
  };

  if (mType == kPolyline || mType == kPolylineForward) {
    // Lines float 10 above the ground. With useNodeHeights the node's z is added on top of the
    // ground height, not used in place of it.
    auto height = [&](const ERouterPathNode& node) {
      const eng::Vec3 p = Xyz(node.position);
      return GroundUnder(p) + 10.0f + (useNodeHeights ? p.z : 0.0f);
    };
    const float width = mType == kPolyline ? 1.0f : 2.0f;
    for (int32_t i = 0; i < GetNodeCount(); ++i) {
      const ERouterPathNode& node = mNodes[static_cast<size_t>(i)];
      const float h = height(node);
      if (i > 0) {
        const ERouterPathNode& before = mNodes[static_cast<size_t>(i - 1)];
        const eng::Vec3 from{before.position.x, before.position.y, height(before)};
        const eng::Vec3 to{node.position.x, node.position.y, h};
        if (useNodeHeights || routeFinder.IsSegmentOnScreen(from, to)) lines.Add(from, to, color, width);
      }
      label(node, i, h);
    }
    return;
  }
  if (!IsCurvePath()) return;

  // Samples along the path, further apart the higher the camera stands over the ground.
  float step = 20.0f;
  if (EScene* scene = EScene::Get(); scene != nullptr && scene->mCamera != nullptr) {
    const eng::Vec3& camera = scene->mCamera->GetPositionRef();
    // One unit of spacing per 60 of camera height: 3000 above the ground gives steps of 50, while
    // 600 gives 10 and is raised to 20. The upper bound and the finite test keep the loop below
    // working with a usable step.
    const float over = (camera.z - scene->mGrid.GetGroundHeight(camera)) / 60.0f;
    if (std::isfinite(over)) step = std::max(20.0f, std::min(std::floor(over), 1e6f));
  }
  auto sampleAt = [&](float d) {
    const eng::Vec4 p = GetPositionAt(d);
    const float ground = GroundUnder(Xyz(p)) + 10.0f;
    float z = 0.0f;
    if (relativeCurveHeights) {
      z = ground + (useNodeHeights ? p.z : 0.0f);
    } else {
      z = std::max(ground, p.z);
    }
    return eng::Vec3{p.x, p.y, z};
  };
  const float length = GetLength();
  eng::Vec3 previous = sampleAt(0.0f);
  // Running to length + step lets the last sample be clamped to the exact end. A length of 50 with
  // steps of 20 is sampled at 20, 40 and 50.
  for (float d = step; d < length + step; d += step) {
    const float at = std::min(d, length);
    const eng::Vec3 point = sampleAt(at);
    eng::Color c = color;
    // Reversing stretches in half the colour.
    if ((GetMoveFlagsAt(at) & 2) != 0) c = {static_cast<uint8_t>(r / 2), static_cast<uint8_t>(g / 2),
                                             static_cast<uint8_t>(b / 2), 255};
    if (useNodeHeights || routeFinder.IsSegmentOnScreen(previous, point)) lines.Add(previous, point, c, 2.0f);
    previous = point;
    if (at >= length) break;
  }
  const eng::Color marker{0x80, 0xFF, 0x80, 0xFF};
  for (int32_t i = 0; i < GetNodeCount(); ++i) {
    const ERouterPathNode& node = mNodes[static_cast<size_t>(i)];
    const float ground = GroundUnder(Xyz(node.position));
    const eng::Vec3 foot{node.position.x, node.position.y, ground};
    const eng::Vec3 top{node.position.x, node.position.y, ground + 50.0f};
    if (!routeFinder.IsSegmentOnScreen(foot, top)) continue;
    lines.Add(foot, top, marker, 1.0f);
    label(node, i, ground);
    if (showDirections) {
      const eng::Vec3 base{node.position.x, node.position.y, ground + 10.0f};
      // Two strokes 50 long run backwards from the node, 18 degrees to either side of its heading,
      // and form an arrowhead pointing along it.
      for (float turn : {0.31415928f, -0.31415928f}) {
        const eng::Vec3 back = VectorFromYaw(node.direction + turn) * -50.0f;
        lines.Add(base, base + back, color, 0.5f);
      }
    }
  }
}
