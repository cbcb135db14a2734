// What the force field and the force volume share: their stored floats (finite only, both ways)
// and the label of their edit steps.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

#include "baselib/blstring.h"
#include "baselib/file.h"
#include "baselib/mapstream.h"
#include "engine/math.h"

namespace forces {

// A float of a map record; a value that is not finite is neither written nor read.
inline bool WriteFloat(BLFile* file, float value) {
  return std::isfinite(value) && WriteStreamUInt32(file, std::bit_cast<uint32_t>(value));
}
inline bool ReadFloat(BLFile* file, float& value) {
  uint32_t bits = 0;
  if (!ReadStreamUInt32(file, bits)) return false;
  value = std::bit_cast<float>(bits);
  return std::isfinite(value);
}

// "Edit <kind>: <setter>", or "Edit <kind>" without a setter's name.
inline BLString EditLabel(const char* kind, const char* name) {
  const bool named = name != nullptr && name[0] != '\0';
  return BLString::FromFormat("Edit %s%s%s", kind, named ? ": " : "", named ? name : "");
}

}  // namespace forces
