#include "game/actions/quaternion.h"

#include <cmath>

void QuaternionNormalize(eng::Vec4& q) {
  const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  if (!(length > 0.0f)) return;
  q.x /= length;
  q.y /= length;
  q.z /= length;
  q.w /= length;
}

void QuaternionFromMatrix(eng::Vec4& out, const eng::Mat3& rotation) {
  auto m = [&rotation](int r, int c) { return rotation(r, c); };
  const float trace = m(0, 0) + m(1, 1) + m(2, 2);
  if (trace + 1.0f >= 1.0f) {
    const float s = 2.0f * std::sqrt(trace + 1.0f);
    out.w = s / 4.0f;
    out.x = (m(1, 2) - m(2, 1)) / s;
    out.y = (m(2, 0) - m(0, 2)) / s;
    out.z = (m(0, 1) - m(1, 0)) / s;
  } else {
    // The largest diagonal element picks the component that is computed first (it is far from
    // zero, so dividing by s is safe).
    int i = m(1, 1) >= m(0, 0) ? 1 : 0;
    if (m(2, 2) > m(i, i)) i = 2;
    const int j = (i + 1) % 3;
    const int k = (j + 1) % 3;
    const float s = 2.0f * std::sqrt(m(i, i) - m(j, j) - m(k, k) + 1.0f);
    float q[3];
    q[i] = s / 4.0f;
    q[j] = (m(j, i) + m(i, j)) / s;
    q[k] = (m(k, i) + m(i, k)) / s;
    out.x = q[0];
    out.y = q[1];
    out.z = q[2];
    out.w = (m(j, k) - m(k, j)) / s;
  }
  QuaternionNormalize(out);
}

void QuaternionFromMatrixCopy(eng::Vec4& out, eng::Mat3 rotation) { QuaternionFromMatrix(out, rotation); }

void QuaternionToMatrix(const eng::Vec4& q, eng::Mat3& out) {
  const float x = q.x, y = q.y, z = q.z, w = q.w;
  out = eng::Mat3{{1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + z * w), 2.0f * (x * z - y * w),  //
                   2.0f * (x * y - z * w), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + x * w),  //
                   2.0f * (x * z + y * w), 2.0f * (y * z - x * w), 1.0f - 2.0f * (x * x + y * y)}};
}

void QuaternionSlerp(eng::Vec4& out, const eng::Vec4& a, const eng::Vec4& bIn, float t) {
  eng::Vec4 b = bIn;
  float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  if (d < 0.0f) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  float wa = 1.0f - t;
  float wb = t;
  if (d < 0.9999f) {
    const float theta = std::acos(d);
    const float sinTheta = std::sin(theta);
    wa = std::sin((1.0f - t) * theta) / sinTheta;
    wb = std::sin(t * theta) / sinTheta;
  }
  out = {wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w};
}
