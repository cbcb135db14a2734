// Convex culling volumes: the planes of a camera frustum or of an orthographic box, with the
// tests of the visibility collectors. A plane keeps (normal, d) with its inside where
// normal · p + d >= 0.
#pragma once

#include "engine/camera.h"
#include "engine/math.h"

namespace eng {

class CullingVolume {
 public:
  static constexpr int kMaxPlanes = 6;

  // The six planes of a perspective view (as eng::Frustum builds them).
  void SetPerspective(const Vec3& position, const Mat3& rotation, float fovX, float fovY, float nearClip,
                      float farClip);
  void SetFromFrustum(const Frustum& frustum);
  // A box seen along the rotation's forward axis from `position`: `halfWidth` to the sides
  // (left axis), `halfHeight` up and down, and from `nearDistance` to `farDistance` ahead.
  void SetOrthographic(const Vec3& position, const Mat3& rotation, float halfWidth, float halfHeight,
                       float nearDistance, float farDistance);

  int GetPlaneCount() const { return mCount; }
  const Vec3& GetNormal(int plane) const { return mNormal[plane]; }
  float GetDistance(int plane) const { return mD[plane]; }

  // A sphere is outside when its centre's signed distance to some plane is below -radius.
  bool IsSphereOutside(const Vec3& center, float radius) const;
  // A box is outside when all its corners lie outside one plane.
  bool IsBoxOutside(const BoundingBox& box) const;
  bool Contains(const Vec3& point) const;

 private:
  void AddPlane(const Vec3& normal, const Vec3& pointOnPlane);

  int mCount = 0;
  Vec3 mNormal[kMaxPlanes];
  float mD[kMaxPlanes] = {};
};

// Whether a world box lies wholly outside the clip volume of a view-projection matrix: all eight
// corners beyond one of its six sides.
bool IsBoxOutsideClip(const Mat4& viewProjection, const Vec3& lo, const Vec3& hi);

}  // namespace eng
