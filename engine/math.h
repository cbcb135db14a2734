// Vector and matrix types of the engine layer. Game units, z up.
// Matrices are stored row by row: element (row r, column c) is m[r * N + c], and a matrix
// transforms column vectors (v' = M * v).
//
// Rotations and Euler angles. A rotation matrix's first column is the forward axis, the second
// the left axis and the third the up axis of the rotated frame (x forward, y left, z up).
// Euler angles are (yaw, pitch, roll):
//   yaw   turns about the world z axis; positive turns forward from +x towards +y;
//   pitch turns about the frame's y (left) axis; positive tips the forward axis down;
//   roll  turns about the frame's x (forward) axis; positive raises the left axis.
// The matrix is R = Rz(yaw) * Ry(pitch) * Rx(roll), each a right-handed turn about its axis.
// `EulerToMatrix` / `MatrixToEuler` use degrees, the `Rad` variants radians. Converting back
// gives yaw and roll in (-180, 180] and pitch in [-90, 90]; at pitch +-90 the roll is 0.
#pragma once

#include <algorithm>
#include <cmath>

namespace eng {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kTwoPi = 2.0f * kPi;
inline constexpr float kDegToRad = kPi / 180.0f;
inline constexpr float kRadToDeg = 180.0f / kPi;

struct Vec2 {
  float x = 0.0f, y = 0.0f;
};

struct Vec3 {
  float x = 0.0f, y = 0.0f, z = 0.0f;

  constexpr Vec3() = default;
  constexpr Vec3(float ax, float ay, float az) : x(ax), y(ay), z(az) {}

  constexpr Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vec3& operator+=(const Vec3& o) { x += o.x; y += o.y; z += o.z; return *this; }
  Vec3& operator-=(const Vec3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  Vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
  constexpr bool operator==(const Vec3& o) const = default;

  constexpr float Dot(const Vec3& o) const { return x * o.x + y * o.y + z * o.z; }
  constexpr Vec3 Cross(const Vec3& o) const {
    return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x};
  }
  float Length() const { return std::sqrt(Dot(*this)); }
  constexpr float LengthSquared() const { return Dot(*this); }
  // Returns the unit vector; the zero vector stays zero.
  Vec3 Normalized() const {
    const float len = Length();
    return len > 0.0f ? *this / len : Vec3{};
  }
};

struct Vec4 {
  float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
};

// The x, y and z of a 4-vector, and a 3-vector as a point (w = 1): actors keep their positions
// as 4-vectors, the math works on 3-vectors.
constexpr Vec3 Xyz(const Vec4& v) { return {v.x, v.y, v.z}; }
constexpr Vec4 Point(const Vec3& v) { return {v.x, v.y, v.z, 1.0f}; }

struct Mat3 {
  float m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

  static constexpr Mat3 Identity() { return Mat3{}; }
  // The matrix whose columns are a, b and c.
  static constexpr Mat3 FromColumns(const Vec3& a, const Vec3& b, const Vec3& c) {
    return Mat3{{a.x, b.x, c.x, a.y, b.y, c.y, a.z, b.z, c.z}};
  }
  constexpr float& operator()(int r, int c) { return m[r * 3 + c]; }
  constexpr float operator()(int r, int c) const { return m[r * 3 + c]; }
  constexpr Vec3 operator*(const Vec3& v) const {
    return {m[0] * v.x + m[1] * v.y + m[2] * v.z, m[3] * v.x + m[4] * v.y + m[5] * v.z,
            m[6] * v.x + m[7] * v.y + m[8] * v.z};
  }
  constexpr Mat3 operator*(const Mat3& o) const {
    Mat3 r;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        r.m[i * 3 + j] = m[i * 3] * o.m[j] + m[i * 3 + 1] * o.m[3 + j] + m[i * 3 + 2] * o.m[6 + j];
    return r;
  }
  constexpr Mat3 Transposed() const {
    return Mat3{{m[0], m[3], m[6], m[1], m[4], m[7], m[2], m[5], m[8]}};
  }
  constexpr Vec3 Column(int c) const { return {m[c], m[3 + c], m[6 + c]}; }
  constexpr Vec3 Row(int r) const { return {m[r * 3], m[r * 3 + 1], m[r * 3 + 2]}; }
};

// Whether a number, or every component of a vector or matrix, is finite (neither infinite nor
// NaN): what a value read from a file or the network must be before it is used.
inline bool Finite(float v) { return std::isfinite(v); }
inline bool Finite(const Vec3& v) { return Finite(v.x) && Finite(v.y) && Finite(v.z); }
inline bool Finite(const Vec4& v) { return Finite(v.x) && Finite(v.y) && Finite(v.z) && Finite(v.w); }
inline bool Finite(const Mat3& m) {
  for (float f : m.m)
    if (!Finite(f)) return false;
  return true;
}

struct Mat4 {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  static constexpr Mat4 Identity() { return Mat4{}; }
  // The transform that rotates by `rotation` and then moves by `translation`.
  static constexpr Mat4 FromRotationTranslation(const Mat3& rotation, const Vec3& translation) {
    return Mat4{{rotation.m[0], rotation.m[1], rotation.m[2], translation.x,  //
                 rotation.m[3], rotation.m[4], rotation.m[5], translation.y,  //
                 rotation.m[6], rotation.m[7], rotation.m[8], translation.z,  //
                 0, 0, 0, 1}};
  }
  constexpr float& operator()(int r, int c) { return m[r * 4 + c]; }
  constexpr float operator()(int r, int c) const { return m[r * 4 + c]; }
  constexpr Mat4 operator*(const Mat4& o) const {
    Mat4 r;
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) {
        float s = 0.0f;
        for (int k = 0; k < 4; ++k) s += m[i * 4 + k] * o.m[k * 4 + j];
        r.m[i * 4 + j] = s;
      }
    return r;
  }
  constexpr Vec4 operator*(const Vec4& v) const {
    return {m[0] * v.x + m[1] * v.y + m[2] * v.z + m[3] * v.w,
            m[4] * v.x + m[5] * v.y + m[6] * v.z + m[7] * v.w,
            m[8] * v.x + m[9] * v.y + m[10] * v.z + m[11] * v.w,
            m[12] * v.x + m[13] * v.y + m[14] * v.z + m[15] * v.w};
  }
  // Transforms a point (w = 1) without the projective divide.
  constexpr Vec3 TransformPoint(const Vec3& p) const {
    return {m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3], m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
            m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]};
  }
  // Transforms a direction (w = 0).
  constexpr Vec3 TransformDirection(const Vec3& d) const {
    return {m[0] * d.x + m[1] * d.y + m[2] * d.z, m[4] * d.x + m[5] * d.y + m[6] * d.z,
            m[8] * d.x + m[9] * d.y + m[10] * d.z};
  }
  constexpr Mat4 Transposed() const {
    Mat4 r;
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) r.m[i * 4 + j] = m[j * 4 + i];
    return r;
  }
  constexpr Mat3 Rotation() const {
    return Mat3{{m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]}};
  }
  constexpr Vec3 Translation() const { return {m[3], m[7], m[11]}; }
};

// Axis-aligned box given by its minimum and maximum corner.
struct BoundingBox {
  Vec3 min, max;
};

// Widens the box to take in the point.
inline void GrowBox(BoundingBox& box, const Vec3& p) {
  box.min.x = std::min(box.min.x, p.x);
  box.min.y = std::min(box.min.y, p.y);
  box.min.z = std::min(box.min.z, p.z);
  box.max.x = std::max(box.max.x, p.x);
  box.max.y = std::max(box.max.y, p.y);
  box.max.z = std::max(box.max.z, p.z);
}

// Right-handed turns about the x, y and z axis by an angle in radians.
Mat3 RotationX(float radians);
Mat3 RotationY(float radians);
Mat3 RotationZ(float radians);

// Euler angles (yaw, pitch, roll) and rotation matrices, see the convention at the top.
Mat3 EulerToMatrix(const Vec3& degrees);
Vec3 MatrixToEuler(const Mat3& rotation);
Mat3 RadEulerToMatrix(const Vec3& radians);
Vec3 MatrixToRadEuler(const Mat3& rotation);

// The rotation whose forward axis (first column) points along `direction`, whose left axis is
// horizontal and whose up axis points upwards (no roll). A direction straight up or down keeps
// yaw 0: its left axis is +y. The zero vector gives the identity.
Mat3 LookAtRotation(const Vec3& direction);
// The transform from the frame of a viewer at `eye` looking at `target` into the world: its
// rotation is `LookAtRotation(target - eye)` and its translation is `eye`.
Mat4 LookAtMatrix(const Vec3& eye, const Vec3& target);
// The inverse of a transform made of a rotation and a translation only (such as `LookAtMatrix`
// or `Mat4::FromRotationTranslation`): world into the viewer's frame.
Mat4 RigidInverse(const Mat4& transform);

// The signed difference b − a of two angles in degrees, taken the short way round: −180 to 180
// (exactly opposite gives −180, equal angles −0). Angles beyond ±360 are reduced first.
float AngleDifference(float a, float b);

// Whole-degree angles of a unit direction: yaw 0 to 360 from the xy part (the quadrant of x and
// y decides 0-90, 180 − a, 180 + a or 360 − a, a from asin of |y|), pitch from z (negative
// looking up), roll 0; each truncated after multiplying by 57.30659. Components outside −1 to 1
// are clamped.
void DirectionToAngles(float x, float y, float z, int& roll, int& pitch, int& yaw);

}  // namespace eng
