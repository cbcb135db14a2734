/*
 * Normalises and blends quaternions and converts them from and to rotation matrices. Both
 * conversions flip the sign of x, y and z, so they must be used as a pair.
 */
#include "game/actions/quaternion.h"

#include <cmath>

#include "engine/quaternion.h"

void QuaternionNormalize(eng::Vec4& q) {
  const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  // Written as a negation so that a NaN length returns as well.
  if (!(length > 0.0f)) return;
  q.x /= length;
  q.y /= length;
  q.z /= length;
  q.w /= length;
}

// The engine's quaternion of the rotation, conjugated (this form's convention).
void QuaternionFromMatrix(eng::Vec4& out, const eng::Mat3& rotation) {
  const eng::Quaternion q = eng::Quaternion::FromMatrix(rotation);
  out = {-q.x, -q.y, -q.z, q.w};
}

void QuaternionFromMatrixCopy(eng::Vec4& out, eng::Mat3 rotation) { QuaternionFromMatrix(out, rotation); }

void QuaternionToMatrix(const eng::Vec4& q, eng::Mat3& out) { out = eng::Quaternion{-q.x, -q.y, -q.z, q.w}.ToMatrix(); }

void QuaternionSlerp(eng::Vec4& out, const eng::Vec4& a, const eng::Vec4& bIn, float t) {
  eng::Vec4 b = bIn;
  float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  // A quaternion and its negative are the same rotation; flipping b picks the shorter arc.
  if (d < 0.0f) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  float wa = 1.0f - t;
  float wb = t;
  // Close to 1 the sine nears zero and the division breaks down. At d = 0 and t = 0.5 both weights
  // are about 0.707.
  if (d < 0.9999f) {
    const float theta = std::acos(d);
    const float sinTheta = std::sin(theta);
    wa = std::sin((1.0f - t) * theta) / sinTheta;
    wb = std::sin(t * theta) / sinTheta;
  }
  out = {wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w};
}
