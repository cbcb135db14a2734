// PointRecord: a stored point with a value and two identifiers, kept in lists by persons and
// freeplay observers. Its archive form is the value (float), the point (3-vector), then both
// identifiers (32-bit integers).
#pragma once

#include <cstdint>

#include "engine/math.h"
#include "game/scene/serializable.h"

class PointRecord : public ESerializable {
 public:
  bool SerializeTo(BLArchive& archive) override;
  // Reads the four members; a short record or a value that is not finite fails and leaves the
  // record as it was.
  bool SerializeFrom(BLArchive& archive) override;

  float mValue = 0.0f;
  eng::Vec4 mPoint{0.0f, 0.0f, 0.0f, 1.0f};
  int32_t mFirstId = 0;
  int32_t mSecondId = -1;
};
