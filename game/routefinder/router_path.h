// ERouterPath: the route an object travels, as every route search writes it and every movement
// follows it by distance. A value type (copying it copies every node and curve): a path type, a
// list of nodes (position, heading on arrival, distance from the start, move flags) and, for the
// curve paths (types 3 and 4), one curve per node shaping the segment that ends at it (the first
// node's curve, and that of a node added as a plain node, is degenerate).
//
// This is the part of the route path that map paths, camera flights and their stored forms use:
// building (plain and curve nodes, appending, truncating), length, point and heading at a
// distance, the segment search, the archive form with the streaming of a node range, the
// console listing and the debug drawing.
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

  // The archive form: type, node count, nodes (packed position, heading in hundredths, the
  // distance outside multiplayer sessions, move flags) and for curve paths the curves.
  bool SerializeTo(BLArchive& archive) const;
  // The same layout for nodes first .. end - 1 only (a game object streams its changed tail).
  bool SerializeRangeTo(BLArchive& archive, int32_t first, int32_t end) const;
  // Reads the layout; a negative count, a failed curve ("ERouterPath::SerializeFrom failed at
  // curve %d") or a short archive answers false.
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

  int32_t mType = kEmpty;
  std::vector<ERouterPathNode> mNodes;
  std::vector<ECurve> mCurves;
  bool mChanged = false;
};

// An angle turned by pi, kept in [0, 2 pi): add pi up to pi, else subtract it.
float TurnByPi(float angle);
