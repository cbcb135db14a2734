// Quaternion helpers of the movement actions: a glide blends its orientation, a timed turn blends
// from the start heading to the target heading, and placement actions blend poses.
//
// Rotations are 3×3 matrices whose columns are the local axes (eng::Mat3, element (r, c) at
// m[r * 3 + c]); quaternions are (x, y, z, w) in an eng::Vec4. The quaternion these functions
// take from a rotation describes the turn from the world into the local frame (the conjugate of
// the usual one), and QuaternionToMatrix turns it back into the same rotation: the pair is exact
// inverses, and interpolating such quaternions gives the same rotations as the usual form. Both
// go through the engine's conversions (engine/quaternion.h).
//
// Plain functions, no state.
#pragma once

#include "engine/math.h"

// Divides the quaternion by its length; a zero quaternion stays as it is.
void QuaternionNormalize(eng::Vec4& q);
// The normalised quaternion of the rotation.
void QuaternionFromMatrix(eng::Vec4& out, const eng::Mat3& rotation);
// The same, taken from a copy of the rotation (the caller's rotation is not looked at again).
void QuaternionFromMatrixCopy(eng::Vec4& out, eng::Mat3 rotation);
// The rotation of a unit quaternion.
void QuaternionToMatrix(const eng::Vec4& q, eng::Mat3& out);
// Spherical interpolation from a (t = 0) to b (t = 1) the short way round; nearly equal
// quaternions blend linearly. The result is not normalised; t is not clamped.
void QuaternionSlerp(eng::Vec4& out, const eng::Vec4& a, const eng::Vec4& b, float t);
