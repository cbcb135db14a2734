// Rotations as unit quaternions, and the conversions between them and rotation matrices: the one
// place the game turns a matrix into a quaternion and back (skinned joints, object movement
// steps, savegame orientations and the rotations that travel to network peers).
//
// A quaternion (x, y, z vector part, w scalar part) stands for the rotation that
// Quaternion::ToMatrix gives, in engine/math.h's convention (element (r, c) at m[r * 3 + c], the
// columns the rotated axes); Quaternion::FromMatrix is its inverse for a rotation matrix. Plain
// values, no state.
#pragma once

#include "engine/math.h"

namespace eng {

struct Quaternion {
  float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;

  // Divided by its length; a quaternion without a length (zero, or not finite) gives the identity.
  Quaternion Normalized() const;
  // The rotation of the quaternion, normalised first (so a zero quaternion gives the identity).
  Mat3 ToMatrix() const;
  // The rotation of a quaternion from outside (a file, a peer): false, and `rotation` left as it
  // was, when it is not finite or has no length to speak of (a zero quaternion).
  bool TryToMatrix(Mat3& rotation) const;
  // The unit quaternion of a rotation matrix, its w not negative. The largest of the trace and
  // the diagonal picks the component computed first, so half turns (w near 0) come out as
  // exactly as quarter turns. A matrix that is not quite orthonormal (a rotation with rounding
  // drift) still gives a unit quaternion of about its rotation; one that is not
  // finite gives the identity.
  static Quaternion FromMatrix(const Mat3& rotation);
  // The shorter way between two rotations; t 0 gives a, 1 gives b.
  static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
  static Quaternion FromAxisAngle(const Vec3& axis, float radians);
};

}  // namespace eng
