// ERouterPath: the route an object travels, as every route search writes it and every movement
// follows it by distance. A value type (copying it copies every node and curve): a path type, a
// list of nodes (position, heading on arrival, distance from the start, move flags) and, for the
// curve paths (types 3 and 4), one curve per node shaping the segment that ends at it (the first
// node's curve, and that of a node added as a plain node, is degenerate).
//
// Searches fill it, movement actions follow it every tick (point and heading at a distance, the
// advance clamped at reversal points), path smoothing replaces stretches of it by one curve,
// game objects send the changed tail of theirs to network clients (first difference, node
// range) and savegames store it.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math.h"
#include "game/actors/curve.h"

class BLArchive;

struct ERouterPathNode {
  eng::Vec4 position{0.0f, 0.0f, 0.0f, 1.0f};
  float direction = 0.0f;  // heading on arrival (turned by pi for a node reached backwards)
  float distance = 0.0f;   // path length from the first node
  uint8_t moveFlags = 0;   // 1 forwards, 2 backwards (reversing) along the segment ending here

  // x, y, z, direction, distance and move flags; w is not compared.
  bool operator==(const ERouterPathNode& other) const;
};

class ERouterPath {
 public:
  enum Type : int32_t {
    kEmpty = 0,
    kPolyline = 1,         // straight segments, each with its node's move flags
    kPolylineForward = 2,  // straight segments driven forwards only
    kCurveForward = 3,     // curve path driven forwards only (street searches)
    kCurve = 4,            // curve path whose segments carry their own move flags
  };
  // Most nodes the archive form can carry (its count is a signed 16-bit value).
  static constexpr int kMaxStoredNodes = 32767;
  // From this archive version on, the archive form outside multiplayer sessions follows the
  // nodes with their exact positions and headings: a loaded game's followers walk the route the
  // saved game walked, not one rounded to whole units and hundredths.
  static constexpr int32_t kExactNodesVersion = 298;

  ERouterPath() = default;
  explicit ERouterPath(int32_t type) : mType(type) {}

  // Type, nodes and curves of another path; sets the changed flag.
  void Assign(const ERouterPath& other);
  // No nodes, type 0; the changed flag is set.
  void Clear();
  void SetType(int32_t type) {
    mType = type;
    mChanged = true;
  }

  // A node at the previous node's distance plus the ground-plane distance to it; a curve path
  // also gets a degenerate curve at the position.
  void AddNode(const eng::Vec4& position, float direction, int moveFlags);
  // A node at the previous distance plus the curve's length, heading along the curve's end
  // (turned by pi when moveFlags has bit 1), with a copy of the curve.
  void AddCurveNode(const eng::Vec4& position, const ECurve& curve, int moveFlags);
  // Appends the other path's nodes from `first` on (distances recomputed). A curve path takes
  // only curve paths and a polyline only polylines; with `join` the first appended curve is a
  // straight three-point curve from this path's last node.
  void Append(const ERouterPath& other, int32_t first = 0, bool join = false);
  // Keeps the first n nodes (and curves); n <= 0 empties the path and gives it type 0.
  void Truncate(int32_t n);
  // Nodes a+1 .. b of a curve path become one node at node b's position reached along `curve`
  // (from node a); the nodes after b follow with their distances moved by the change in length.
  // With `refuseIfLonger`, a curve that makes the route up to node b more than 1.1 times as long
  // is refused. False (the path unchanged) when refused or when a and b are not
  // 0 <= a < b < node count of a curve path with one curve per node.
  bool ReplaceWithCurve(int32_t a, int32_t b, const ECurve& curve, int moveFlags, bool refuseIfLonger);

  // The last node's distance; 0 for an empty path.
  float GetLength() const;
  // The distance at which segment i starts (node i - 1's distance).
  float GetDistanceAtNode(int32_t i) const;
  // The segment holding distance d: 1 for d <= 0, node count - 1 for d >= length, else the
  // smallest i >= 1 with d <= node i's distance. The path must have a node.
  int32_t GetSegmentIndex(float d) const;
  // The point, heading and both at distance d ((0, 0, 0, 1) and 0 for an empty path).
  eng::Vec4 GetPositionAt(float d) const;
  float GetDirectionAt(float d) const;
  void GetPoseAt(float d, eng::Vec4& position, float& direction) const;
  // The move flags of the segment holding d: 1 for types 2 and 3; 0 for an empty path and for d
  // outside [0, length).
  int GetMoveFlagsAt(float d) const;
  // How far an object at d may advance by `step`: d + step, except that it stops 1.0 past the
  // end of its current segment when the segment where it would arrive is driven the other way
  // (a reversal point), and never beyond the length.
  float ClampAdvance(float d, float step) const;

  // The index of the first node (or, on curve paths, curve) that differs from the other path's;
  // -1 when none does and the counts agree, else the shorter count.
  int32_t FindFirstDifference(const ERouterPath& other) const;

  // The archive form: type, node count, nodes (packed position, heading in hundredths, the
  // distance outside multiplayer sessions, move flags), outside multiplayer sessions from
  // kExactNodesVersion on every node's exact position and heading, and for curve paths the
  // curves.
  bool SerializeTo(BLArchive& archive) const;
  // The same layout for nodes first .. end - 1 only (a game object streams its changed tail).
  bool SerializeRangeTo(BLArchive& archive, int32_t first, int32_t end) const;
  // Reads the layout (paths from peers too). A negative count, a short record, a distance that
  // is not finite, a curve whose degree is not 2 to 4 or that fails to read ("ERouterPath::
  // SerializeFrom failed at curve %d") fails the whole read: false, the archive failed and the
  // path as it was. In a multiplayer session no distances are read: the nodes keep the ones
  // they held (0 for new nodes) until an Append recomputes them.
  bool SerializeFrom(BLArchive& archive);

  // The type, nodes and curves as warning lines on the console.
  void Print() const;
  // Debug lines in the colour (see the .cpp for the heights and markers).
  void DebugDraw(uint8_t r, uint8_t g, uint8_t b, bool useNodeHeights, bool showCoordinates, bool showIndices,
                 bool relativeCurveHeights, bool showDirections) const;

  int32_t GetType() const { return mType; }
  bool IsCurvePath() const { return mType == kCurveForward || mType == kCurve; }
  int32_t GetNodeCount() const { return static_cast<int32_t>(mNodes.size()); }
  int32_t GetCurveCount() const { return static_cast<int32_t>(mCurves.size()); }
  const ERouterPathNode& GetNode(int32_t i) const { return mNodes[static_cast<size_t>(i)]; }
  const ECurve& GetCurve(int32_t i) const { return mCurves[static_cast<size_t>(i)]; }
  bool IsChanged() const { return mChanged; }
  void ClearChanged() { mChanged = false; }

 private:
  bool WriteRange(BLArchive& archive, int32_t first, int32_t end) const;
  // The smallest index i >= from with d <= node i's distance; the node count when there is none.
  int32_t FirstNodeReaching(float d, int32_t from) const;

  int32_t mType = kEmpty;
  std::vector<ERouterPathNode> mNodes;
  std::vector<ECurve> mCurves;
  bool mChanged = false;
};

// An angle turned by pi, kept in [0, 2 pi): add pi up to pi, else subtract it.
float TurnByPi(float angle);
