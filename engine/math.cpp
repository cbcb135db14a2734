#include "engine/math.h"

namespace eng {

Mat3 RotationX(float radians) {
  const float c = std::cos(radians), s = std::sin(radians);
  return Mat3{{1, 0, 0, 0, c, -s, 0, s, c}};
}

Mat3 RotationY(float radians) {
  const float c = std::cos(radians), s = std::sin(radians);
  return Mat3{{c, 0, s, 0, 1, 0, -s, 0, c}};
}

Mat3 RotationZ(float radians) {
  const float c = std::cos(radians), s = std::sin(radians);
  return Mat3{{c, -s, 0, s, c, 0, 0, 0, 1}};
}

Mat3 RadEulerToMatrix(const Vec3& radians) {
  // Rz(yaw) * Ry(pitch) * Rx(roll), written out.
  const float cy = std::cos(radians.x), sy = std::sin(radians.x);
  const float cp = std::cos(radians.y), sp = std::sin(radians.y);
  const float cr = std::cos(radians.z), sr = std::sin(radians.z);
  return Mat3{{cy * cp, cy * sp * sr - sy * cr, cy * sp * cr + sy * sr,  //
               sy * cp, sy * sp * sr + cy * cr, sy * sp * cr - cy * sr,  //
               -sp, cp * sr, cp * cr}};
}

Vec3 MatrixToRadEuler(const Mat3& r) {
  // cos(pitch) is the length of the forward axis's horizontal part.
  const float cosPitch = std::hypot(r(0, 0), r(1, 0));
  if (cosPitch > 1e-6f)
    return {std::atan2(r(1, 0), r(0, 0)), std::atan2(-r(2, 0), cosPitch), std::atan2(r(2, 1), r(2, 2))};
  // Straight up or down yaw and roll turn about the same axis; all of it goes to yaw.
  const float pitch = r(2, 0) < 0.0f ? kPi * 0.5f : -kPi * 0.5f;
  return {std::atan2(-r(0, 1), r(1, 1)), pitch, 0.0f};
}

Mat3 EulerToMatrix(const Vec3& degrees) { return RadEulerToMatrix(degrees * kDegToRad); }

Vec3 MatrixToEuler(const Mat3& rotation) { return MatrixToRadEuler(rotation) * kRadToDeg; }

Mat3 LookAtRotation(const Vec3& direction) {
  const Vec3 forward = direction.Normalized();
  if (forward.LengthSquared() == 0.0f) return Mat3::Identity();
  const Vec3 up{0.0f, 0.0f, 1.0f};
  Vec3 left = up.Cross(forward);
  if (left.LengthSquared() < 1e-12f)
    left = {0.0f, 1.0f, 0.0f};
  else
    left = left.Normalized();
  return Mat3::FromColumns(forward, left, forward.Cross(left));
}

Mat4 LookAtMatrix(const Vec3& eye, const Vec3& target) {
  return Mat4::FromRotationTranslation(LookAtRotation(target - eye), eye);
}

Mat4 RigidInverse(const Mat4& transform) {
  const Mat3 inverseRotation = transform.Rotation().Transposed();
  return Mat4::FromRotationTranslation(inverseRotation, -(inverseRotation * transform.Translation()));
}

float AngleDifference(float a, float b) {
  if (a < -360.0f || a > 360.0f) a = std::fmod(a, 360.0f);
  if (b < -360.0f || b > 360.0f) b = std::fmod(b, 360.0f);
  const float d = b - a;
  const float shifted = d > 0.0f ? d : d + 360.0f;
  const float other = 360.0f - std::fabs(shifted);
  return shifted < other ? shifted : -other;
}

void DirectionToAngles(float x, float y, float z, int& roll, int& pitch, int& yaw) {
  constexpr float kDegreesPerRadian = 57.30659f;
  // asin outside -1..1 is not a number, and converting that to an integer is undefined.
  auto clamp = [](float v) { return v > 1.0f ? 1.0f : v < -1.0f ? -1.0f : v; };
  y = clamp(y);
  z = clamp(z);
  if (x >= 0.0f && y >= 0.0f) yaw = static_cast<int>(std::asin(y) * kDegreesPerRadian);
  else if (x <= 0.0f && y >= 0.0f) yaw = 180 - static_cast<int>(std::asin(y) * kDegreesPerRadian);
  else if (x <= 0.0f && y <= 0.0f) yaw = 180 + static_cast<int>(std::asin(-y) * kDegreesPerRadian);
  else yaw = 360 - static_cast<int>(std::asin(-y) * kDegreesPerRadian);
  pitch = static_cast<int>(-(std::asin(z) * kDegreesPerRadian));
  roll = 0;
}

}  // namespace eng
