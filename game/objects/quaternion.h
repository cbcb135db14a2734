// Unit quaternions of the game objects' movement steps and network events: the engine's
// conversions from and to rotation matrices (engine/quaternion.h) and the spherical interpolation
// along the shorter arc that the movement steps blend with.
#pragma once

#include <cmath>

#include "engine/math.h"
#include "engine/quaternion.h"

namespace objquat {

// A unit quaternion (x, y, z, w) of a rotation matrix, and back: the engine's conversions.
using Quat = eng::Quaternion;

inline Quat ToQuat(const eng::Mat3& m) { return eng::Quaternion::FromMatrix(m); }

inline eng::Mat3 ToMatrix(const Quat& q) { return q.ToMatrix(); }

// The spherical interpolation from a to b along the shorter arc; linear when the two nearly agree.
inline Quat Slerp(const Quat& a, Quat b, float t) {
  float cosine = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  if (cosine < 0.0f) {
    cosine = -cosine;
    b = {-b.x, -b.y, -b.z, -b.w};
  }
  float wa = 1.0f - t;
  float wb = t;
  if (cosine < 0.9999f) {
    const float angle = std::acos(cosine);
    const float sine = std::sin(angle);
    wa = std::sin((1.0f - t) * angle) / sine;
    wb = std::sin(t * angle) / sine;
  }
  return {wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w};
}

}  // namespace objquat
