// ERouteTestPoint: a test route the editor keeps with the map: a named start pose and the target
// points routes are planned to, one path per target. The route finder writes and reads the list
// as one record of the map file:
//
//   uint32 count, then per point:
//     name          narrow string (uint32 length n, n + 1 bytes with the terminating zero)
//     has start     uint8
//     start pose    when set: position as four floats (w 1), then the nine floats of the rotation
//     targets       uint32 count, then per target its point as four floats
//     selection     int32 (−2 none, −1 the start, 0 or more a target)
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "baselib/blstring.h"
#include "game/routefinder/router_geometry.h"
#include "game/routefinder/router_path.h"
#include "game/routefinder/router_target.h"

class BLFile;

struct ERouteTestPoint {
  static constexpr int32_t kNoSelection = -2;
  static constexpr int32_t kStartSelected = -1;
  // Bounds of a map's record: points, targets per point and name length.
  static constexpr uint32_t kMaxPoints = 10000;
  static constexpr uint32_t kMaxTargets = 10000;
  static constexpr uint32_t kMaxNameLength = 1024;

  BLString name;
  bool hasStart = false;
  ETransform start{{0.0f, 0.0f, 0.0f}, eng::Mat3::Identity()};
  std::vector<std::unique_ptr<ERouterTarget>> targets;  // point targets
  std::vector<ERouterPath> paths;                       // one per target, empty until computed
  int32_t selection = kNoSelection;
  bool highlighted = false;

  // The point's record; false (nothing more written) for a target that is not a point target.
  bool Write(BLFile* file) const;
  // Reads the point's record into this one (highlighted false). Counts and the name are checked
  // against the bytes left and the bounds above, positions must be finite; false on any failure.
  bool Read(BLFile* file);
};

// The whole list's record; the writer fails at the first point that cannot be written, the
// reader replaces the list only when the whole record reads.
bool WriteRouteTestPoints(BLFile* file, const std::vector<std::unique_ptr<ERouteTestPoint>>& points);
bool ReadRouteTestPoints(BLFile* file, std::vector<std::unique_ptr<ERouteTestPoint>>& points);
