/*
 * Builds convex volumes from inward-facing planes and tests spheres, boxes and points against
 * them, and tests boxes directly against a clip matrix. The setters replace the whole volume. The
 * sphere and box tests reject on a single plane, so a shape near an edge or corner may pass
 * although it lies outside.
 */
#include "engine/render/culling.h"

#include <cmath>

namespace eng {

void CullingVolume::AddPlane(const Vec3& normal, const Vec3& pointOnPlane) {
  // Planes beyond the fixed capacity are dropped without a sign to the caller.
  if (mCount >= kMaxPlanes) return;
  const Vec3 n = normal.Normalized();
  mNormal[mCount] = n;
  // With normal (1, 0, 0) through x = 5, d is -5: a point at x = 7 gives 2 and is inside, one at x
  // = 3 gives -2 and is outside.
  mD[mCount] = -n.Dot(pointOnPlane);
  ++mCount;
}

void CullingVolume::SetPerspective(const Vec3& position, const Mat3& rotation, float fovX, float fovY, float nearClip,
                                   float farClip) {
  Frustum frustum;
  frustum.Set(position, rotation, fovX, fovY, nearClip, farClip);
  SetFromFrustum(frustum);
}

void CullingVolume::SetFromFrustum(const Frustum& frustum) {
  mCount = 0;
  for (int p = 0; p < Frustum::kPlaneCount; ++p) {
    mNormal[p] = frustum.GetNormal(static_cast<Frustum::Plane>(p));
    mD[p] = frustum.GetDistance(static_cast<Frustum::Plane>(p));
    ++mCount;
  }
}

void CullingVolume::SetOrthographic(const Vec3& position, const Mat3& rotation, float halfWidth, float halfHeight,
                                    float nearDistance, float farDistance) {
  mCount = 0;
  const Vec3 forward = rotation.Column(0);
  const Vec3 left = rotation.Column(1);
  const Vec3 up = rotation.Column(2);
  // Normals point into the box, so the near plane faces forward and the far plane back; the side
  // pairs follow the same rule.
  AddPlane(forward, position + forward * nearDistance);
  AddPlane(-forward, position + forward * farDistance);
  AddPlane(-left, position + left * halfWidth);
  AddPlane(left, position - left * halfWidth);
  AddPlane(-up, position + up * halfHeight);
  AddPlane(up, position - up * halfHeight);
}

bool CullingVolume::IsSphereOutside(const Vec3& center, float radius) const {
  for (int p = 0; p < mCount; ++p)
    if (mNormal[p].Dot(center) + mD[p] < -radius) return true;
  return false;
}

bool CullingVolume::IsBoxOutside(const BoundingBox& box) const {
  for (int p = 0; p < mCount; ++p) {
    const Vec3& n = mNormal[p];
    // The corner furthest along the normal: if even it is outside, the whole box is.
    const Vec3 far{n.x >= 0.0f ? box.max.x : box.min.x, n.y >= 0.0f ? box.max.y : box.min.y,
                   n.z >= 0.0f ? box.max.z : box.min.z};
    if (n.Dot(far) + mD[p] < 0.0f) return true;
  }
  return false;
}

bool CullingVolume::Contains(const Vec3& point) const {
  for (int p = 0; p < mCount; ++p)
    if (mNormal[p].Dot(point) + mD[p] < 0.0f) return false;
  return true;
}

bool IsBoxOutsideClip(const Mat4& viewProjection, const Vec3& lo, const Vec3& hi) {
  int outside[6] = {};
  for (int k = 0; k < 8; ++k) {
    // The bits of k choose the corner: k = 5 takes hi.x, lo.y and hi.z.
    const Vec4 p{(k & 1) ? hi.x : lo.x, (k & 2) ? hi.y : lo.y, (k & 4) ? hi.z : lo.z, 1.0f};
    const Vec4 c = viewProjection * p;
    // Comparing with w instead of dividing by it keeps the test valid for corners behind the
    // camera, where w can be zero or negative.
    outside[0] += c.x < -c.w ? 1 : 0;
    outside[1] += c.x > c.w ? 1 : 0;
    outside[2] += c.y < -c.w ? 1 : 0;
    outside[3] += c.y > c.w ? 1 : 0;
    outside[4] += c.z < -c.w ? 1 : 0;
    outside[5] += c.z > c.w ? 1 : 0;
  }
  // One side must reject all eight corners; corners beyond different sides may still span the
  // view.
  for (int n : outside)
    if (n == 8) return true;
  return false;
}

}  // namespace eng
