// The 4-vectors (w = 1) that map actors keep, as the 3-vectors their records store, and back;
// and the test that a stored vector holds finite numbers.
#pragma once

#include <cmath>

#include "engine/math.h"

namespace mapvec {

inline eng::Vec3 Xyz(const eng::Vec4& v) { return {v.x, v.y, v.z}; }
inline eng::Vec4 Point(const eng::Vec3& v) { return {v.x, v.y, v.z, 1.0f}; }
inline bool Finite(const eng::Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace mapvec
