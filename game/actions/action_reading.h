// Reading helpers the action records share: values that must be finite are checked as they are
// read, and a refused value fails the archive, so that a load never continues on garbage.
//
// Main thread only.
#pragma once

#include <cmath>
#include <cstdint>

#include "baselib/archive.h"
#include "engine/math.h"

namespace action_reading {

inline bool Finite(float v) { return std::isfinite(v); }

inline bool ReadFinite(BLArchive& archive, float& value) {
  archive.ReadFloat(value);
  if (archive.HasFailed()) return false;
  if (!Finite(value)) {
    archive.SetFailed();
    return false;
  }
  return true;
}

inline bool ReadFinite(BLArchive& archive, eng::Vec3& value) {
  archive.ReadVec3(value);
  if (archive.HasFailed()) return false;
  if (!Finite(value.x) || !Finite(value.y) || !Finite(value.z)) {
    archive.SetFailed();
    return false;
  }
  return true;
}

inline bool ReadFinite(BLArchive& archive, eng::Vec4& value) {
  archive.ReadVec4(value);
  if (archive.HasFailed()) return false;
  if (!Finite(value.x) || !Finite(value.y) || !Finite(value.z) || !Finite(value.w)) {
    archive.SetFailed();
    return false;
  }
  return true;
}

inline bool ReadFinite(BLArchive& archive, eng::Mat3& value) {
  archive.ReadMat3(value);
  if (archive.HasFailed()) return false;
  for (float v : value.m) {
    if (!Finite(v)) {
      archive.SetFailed();
      return false;
    }
  }
  return true;
}

// A phase number of an action's record: 0 to `last`; any other value fails the archive.
inline bool ReadPhase(BLArchive& archive, int32_t& phase, int32_t last) {
  archive.ReadInt32(phase);
  if (archive.HasFailed() || phase < 0 || phase > last) {
    archive.SetFailed();
    return false;
  }
  return true;
}

// A 3-vector stored for a 4-vector point (w becomes 1).
inline bool ReadFinitePoint(BLArchive& archive, eng::Vec4& point) {
  eng::Vec3 v;
  if (!ReadFinite(archive, v)) return false;
  point = {v.x, v.y, v.z, 1.0f};
  return true;
}

}  // namespace action_reading
