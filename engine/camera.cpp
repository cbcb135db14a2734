/*
 * Turns a camera's pose and opening angles into a view matrix, a projection matrix and six
 * world-space culling planes. ResolveFieldOfView supplies a missing angle, since PerspectiveMatrix
 * and Frustum::Set both need the complete pair. The overlap tests read only the stored planes, so
 * Set must run again whenever the pose, angles or clip distances change.
 */
#include "engine/camera.h"

#include <cmath>

namespace eng {

Mat4 Camera::GetWorldToCamera() const {
  return RigidInverse(Mat4::FromRotationTranslation(mRotation, mPosition));
}

Mat4 Camera::GetViewMatrix() const { return kCameraToEye * GetWorldToCamera(); }

void ResolveFieldOfView(float fovX, float fovY, float aspect, float& outFovX, float& outFovY) {
  // Written as a negation so that NaN is replaced too.
  if (!(aspect > 0.0f)) aspect = 1.0f;
  if (fovX <= 0.0f && fovY <= 0.0f) fovY = 45.0f;
  // The tangents of the half angles scale with the aspect ratio, not the angles: fovY 90 at aspect
  // 2 gives 2 * atan(1 * 2), about 126.9 degrees.
  if (fovX <= 0.0f)
    fovX = 2.0f * std::atan(std::tan(fovY * 0.5f * kDegToRad) * aspect) * kRadToDeg;
  else if (fovY <= 0.0f)
    fovY = 2.0f * std::atan(std::tan(fovX * 0.5f * kDegToRad) / aspect) * kRadToDeg;
  outFovX = fovX;
  outFovY = fovY;
}

Mat4 PerspectiveMatrix(float fovX, float fovY, float nearClip, float farClip) {
  const float sx = 1.0f / std::tan(fovX * 0.5f * kDegToRad);
  const float sy = 1.0f / std::tan(fovY * 0.5f * kDegToRad);
  // With near 1 and far 3 the third row holds -2 and -3: eye z -1 gives -1 / 1 = -1, and z -3
  // gives 3 / 3 = 1.
  const float depth = nearClip - farClip;
  return Mat4{{sx, 0, 0, 0,                                                     //
               0, sy, 0, 0,                                                     //
               0, 0, (farClip + nearClip) / depth, 2.0f * farClip * nearClip / depth,  //
               0, 0, -1, 0}};
}

void Frustum::Set(const Vec3& position, const Mat3& rotation, float fovX, float fovY,
                  float nearClip, float farClip) {
  const float tx = std::tan(fovX * 0.5f * kDegToRad);
  const float ty = std::tan(fovY * 0.5f * kDegToRad);
  // The planes in camera space: forward of the near plane, behind the far plane, and inside
  // |y| <= x * tx and |z| <= x * ty.
  const Vec3 normals[kPlaneCount] = {
      {1, 0, 0}, {-1, 0, 0}, Vec3{tx, -1, 0}.Normalized(), Vec3{tx, 1, 0}.Normalized(),
      Vec3{ty, 0, -1}.Normalized(), Vec3{ty, 0, 1}.Normalized()};
  const float distances[kPlaneCount] = {-nearClip, farClip, 0, 0, 0, 0};
  for (int i = 0; i < kPlaneCount; ++i) {
    mNormal[i] = rotation * normals[i];
    // Rebases the plane on the world origin: from x = 10, looking along +x with near 1, d is -1 -
    // 10 = -11, so the plane lies at x = 11.
    mD[i] = distances[i] - mNormal[i].Dot(position);
  }
}

bool Frustum::Contains(const Vec3& point) const { return OverlapsSphere(point, 0.0f); }

// The radius compares directly with a plane distance only because the normals have unit length,
// which needs a rotation without scale in Set.
bool Frustum::OverlapsSphere(const Vec3& center, float radius) const {
  for (int i = 0; i < kPlaneCount; ++i)
    if (mNormal[i].Dot(center) + mD[i] < -radius) return false;
  return true;
}

bool Frustum::OverlapsBox(const BoundingBox& box) const {
  for (int i = 0; i < kPlaneCount; ++i) {
    const Vec3& n = mNormal[i];
    // The box corner farthest along the plane's normal.
    const Vec3 corner{n.x >= 0 ? box.max.x : box.min.x, n.y >= 0 ? box.max.y : box.min.y,
                      n.z >= 0 ? box.max.z : box.min.z};
    // When even this corner is outside, the whole box is.
    if (n.Dot(corner) + mD[i] < 0.0f) return false;
  }
  return true;
}

}  // namespace eng
