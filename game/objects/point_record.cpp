/*
 * Stores a number, a point and two ids in a fixed order and reads them back. Reading goes through
 * locals, so a short record or a NaN or infinite value returns false and leaves the object
 * unchanged.
 */
#include "game/objects/point_record.h"

#include <cmath>

#include "baselib/archive.h"

bool PointRecord::SerializeTo(BLArchive& archive) {
  archive.WriteFloat(mValue);
  archive.WriteVec3(eng::Vec3{mPoint.x, mPoint.y, mPoint.z});
  archive.WriteInt32(mFirstId);
  archive.WriteInt32(mSecondId);
  return true;
}

bool PointRecord::SerializeFrom(BLArchive& archive) {
  float value = 0.0f;
  eng::Vec3 point;
  int32_t first = 0;
  int32_t second = 0;
  if (archive.ReadFloat(value) == 0 || archive.ReadVec3(point) == 0 || archive.ReadInt32(first) == 0 ||
      archive.ReadInt32(second) == 0)
    return false;
  if (!std::isfinite(value) || !std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z))
    return false;
  mValue = value;
  // Only x, y and z are stored; the fourth component is set to 1.
  mPoint = {point.x, point.y, point.z, 1.0f};
  mFirstId = first;
  mSecondId = second;
  return true;
}
