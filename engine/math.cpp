/*
 * Converts rotations between Euler angles, matrices and quaternions, and builds viewer transforms
 * and direction angles. The degree converters scale and pass on to the radian pair, where
 * MatrixToRadEuler reads back the elements RadEulerToMatrix writes, so their layout and signs must
 * change together. LookAtMatrix adds the eye to LookAtRotation, and RigidInverse undoes such a
 * transform. ToMatrix and FromMatrix both rely on Normalized to remove a wrong length. Nothing is
 * kept between calls.
 */
#include "engine/math.h"

#include <algorithm>

#include "engine/quaternion.h"

namespace eng {

Mat3 RotationX(float radians) {
  const float c = std::cos(radians), s = std::sin(radians);
  return Mat3{{1, 0, 0, 0, c, -s, 0, s, c}};
}

Mat3 RotationY(float radians) {
  const float c = std::cos(radians), s = std::sin(radians);
  // The lower-left -s sends +x to (c, 0, -s), which is why positive pitch tips forward down.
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
  // Near vertical, the four elements used for yaw and roll all shrink with cos(pitch), so atan2
  // would see little but rounding noise.
  if (cosPitch > 1e-6f)
    return {std::atan2(r(1, 0), r(0, 0)), std::atan2(-r(2, 0), cosPitch), std::atan2(r(2, 1), r(2, 2))};
  // Straight up or down yaw and roll turn about the same axis; all of it goes to yaw.
  const float pitch = r(2, 0) < 0.0f ? kPi * 0.5f : -kPi * 0.5f;
  // With roll and yaw merged, this recovers yaw - roll at pitch +90 and yaw + roll at -90.
  return {std::atan2(-r(0, 1), r(1, 1)), pitch, 0.0f};
}

Mat3 EulerToMatrix(const Vec3& degrees) { return RadEulerToMatrix(degrees * kDegToRad); }

Vec3 MatrixToEuler(const Mat3& rotation) { return MatrixToRadEuler(rotation) * kRadToDeg; }

Mat3 LookAtRotation(const Vec3& direction) {
  const Vec3 forward = direction.Normalized();
  if (forward.LengthSquared() == 0.0f) return Mat3::Identity();
  const Vec3 up{0.0f, 0.0f, 1.0f};
  // This is (-forward.y, forward.x, 0): horizontal by construction, and vanishing when forward is
  // vertical, hence the fallback below.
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
  // Transposing inverts a pure rotation only; scale or shear in the transform would give a wrong
  // result. From v = R * p + t follows p = Rᵀ * v - Rᵀ * t.
  const Mat3 inverseRotation = transform.Rotation().Transposed();
  return Mat4::FromRotationTranslation(inverseRotation, -(inverseRotation * transform.Translation()));
}

float AngleDifference(float a, float b) {
  if (a < -360.0f || a > 360.0f) a = std::fmod(a, 360.0f);
  if (b < -360.0f || b > 360.0f) b = std::fmod(b, 360.0f);
  const float d = b - a;
  // From 350 to 10, d = -340 becomes 20 and other is 340, giving 20; from 10 to 350, 340 against
  // 20 gives -20.
  const float shifted = d > 0.0f ? d : d + 360.0f;
  const float other = 360.0f - std::fabs(shifted);
  return shifted < other ? shifted : -other;
}

void DirectionToAngles(float x, float y, float z, int& roll, int& pitch, int& yaw) {
  // Slightly more than 180 / pi, so truncation keeps whole angles: asin(0.5) gives about 30.006,
  // hence 30.
  constexpr float kDegreesPerRadian = 57.30659f;
  // asin outside -1..1 is not a number, and converting that to an integer is undefined.
  auto clamp = [](float v) { return v > 1.0f ? 1.0f : v < -1.0f ? -1.0f : v; };
  y = clamp(y);
  z = clamp(z);
  // The order settles the axes: (0, -1) reaches the third case and gives 270. The angle is
  // truncated before it is added or subtracted, so (0.8, -0.6) gives 360 - 36 = 324.
  if (x >= 0.0f && y >= 0.0f) yaw = static_cast<int>(std::asin(y) * kDegreesPerRadian);
  else if (x <= 0.0f && y >= 0.0f) yaw = 180 - static_cast<int>(std::asin(y) * kDegreesPerRadian);
  else if (x <= 0.0f && y <= 0.0f) yaw = 180 + static_cast<int>(std::asin(-y) * kDegreesPerRadian);
  else yaw = 360 - static_cast<int>(std::asin(-y) * kDegreesPerRadian);
  pitch = static_cast<int>(-(std::asin(z) * kDegreesPerRadian));
  roll = 0;
}

// ---------------------------------------------------------------------------------------------
// Quaternions

Quaternion Quaternion::Normalized() const {
  const float length = std::sqrt(x * x + y * y + z * z + w * w);
  // The negated test also catches NaN, and squares that overflow to infinity end here too.
  if (!(length > 0.0f) || !std::isfinite(length)) return Quaternion{};
  return Quaternion{x / length, y / length, z / length, w / length};
}

Mat3 Quaternion::ToMatrix() const {
  const Quaternion q = Normalized();
  const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  return Mat3{{1 - 2 * (yy + zz), 2 * (xy - wz), 2 * (xz + wy),  //
               2 * (xy + wz), 1 - 2 * (xx + zz), 2 * (yz - wx),  //
               2 * (xz - wy), 2 * (yz + wx), 1 - 2 * (xx + yy)}};
}

bool Quaternion::TryToMatrix(Mat3& rotation) const {
  // ToMatrix would silently turn such values into the default rotation; here the caller learns of
  // them and `rotation` stays untouched.
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z) || !std::isfinite(w)) return false;
  const float length = std::sqrt(x * x + y * y + z * z + w * w);
  if (!(length > 1.0e-6f) || !std::isfinite(length)) return false;
  rotation = ToMatrix();
  return true;
}

// Shepperd's choice: of 4w², 4x², 4y² and 4z² (trace + 1 and 1 + 2·m(i, i) − trace) the largest
// is computed from the square root and the other three from sums and differences of the
// off-diagonal elements divided by it, which is then at least 1 and far from zero.
Quaternion Quaternion::FromMatrix(const Mat3& m) {
  if (!Finite(m)) return Quaternion{};
  const float trace = m(0, 0) + m(1, 1) + m(2, 2);
  int largest = -1;  // -1: w, else the diagonal index
  // Comparing the trace with the diagonal is enough: 4w² - 4x² = 2 * (trace - m(0, 0)). A half
  // turn about z has diagonal (-1, -1, 1) and trace -1, so z is chosen and s = 4.
  float best = trace;
  for (int i = 0; i < 3; ++i) {
    if (m(i, i) > best) {
      best = m(i, i);
      largest = i;
    }
  }
  Quaternion q;
  if (largest < 0) {
    const float s = std::sqrt(trace + 1.0f) * 2.0f;  // 4w
    q.w = 0.25f * s;
    q.x = (m(2, 1) - m(1, 2)) / s;
    q.y = (m(0, 2) - m(2, 0)) / s;
    q.z = (m(1, 0) - m(0, 1)) / s;
  } else {
    const int i = largest;
    // j and k must follow i cyclically, or the difference that gives w below changes sign.
    const int j = (i + 1) % 3;
    const int k = (j + 1) % 3;
    const float s = std::sqrt(1.0f + m(i, i) - m(j, j) - m(k, k)) * 2.0f;  // 4 of component i
    float v[3];
    v[i] = 0.25f * s;
    v[j] = (m(j, i) + m(i, j)) / s;
    v[k] = (m(k, i) + m(i, k)) / s;
    q.x = v[0];
    q.y = v[1];
    q.z = v[2];
    q.w = (m(k, j) - m(j, k)) / s;
  }
  // q and −q are the same rotation: the one with w ≥ 0 is given.
  if (q.w < 0.0f) q = Quaternion{-q.x, -q.y, -q.z, -q.w};
  return q.Normalized();
}

Quaternion Quaternion::Slerp(const Quaternion& a, const Quaternion& bIn, float t) {
  Quaternion b = bIn;
  float cosine = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  // Negating b keeps its rotation but makes the blend take the shorter arc.
  if (cosine < 0.0f) {
    b = Quaternion{-b.x, -b.y, -b.z, -b.w};
    cosine = -cosine;
  }
  float wa = 1.0f - t, wb = t;
  // Closer than about 0.032 radians the sine nears zero, so the linear weights stay; the final
  // normalising restores unit length.
  if (cosine < 0.9995f) {
    const float angle = std::acos(std::min(cosine, 1.0f));
    const float sine = std::sin(angle);
    wa = std::sin((1.0f - t) * angle) / sine;
    wb = std::sin(t * angle) / sine;
  }
  return Quaternion{wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w}.Normalized();
}

Quaternion Quaternion::FromAxisAngle(const Vec3& axis, float radians) {
  const Vec3 n = axis.Normalized();
  // Quaternions hold half the angle: a quarter turn about z gives z = w = 0.7071.
  const float s = std::sin(radians * 0.5f);
  return Quaternion{n.x * s, n.y * s, n.z * s, std::cos(radians * 0.5f)};
}

}  // namespace eng
