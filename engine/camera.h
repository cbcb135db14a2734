// Cameras, projection and the view frustum. Camera space is the camera's rotated frame: x looks
// forward, y to the left and z up (the columns of its rotation, see engine/math.h). Fields of
// view are full angles in degrees.
#pragma once

#include "engine/math.h"

namespace eng {

// Camera space (x forward, y left, z up) into OpenGL eye space (x right, y up, z backwards).
inline constexpr Mat4 kCameraToEye{{0, -1, 0, 0,  //
                                    0, 0, 1, 0,   //
                                    -1, 0, 0, 0,  //
                                    0, 0, 0, 1}};

// Where a view is seen from and how it is turned.
class Camera {
 public:
  void Set(const Mat3& rotation, const Vec3& position) {
    mRotation = rotation;
    mPosition = position;
  }
  void SetPosition(const Vec3& position) { mPosition = position; }
  void SetRotation(const Mat3& rotation) { mRotation = rotation; }
  const Vec3& GetPosition() const { return mPosition; }
  const Mat3& GetRotation() const { return mRotation; }
  Vec3 GetDirection() const { return mRotation.Column(0); }

  // World into camera space.
  Mat4 GetWorldToCamera() const;
  // World into OpenGL eye space (x right, y up, looking along -z).
  Mat4 GetViewMatrix() const;

 private:
  Vec3 mPosition;
  Mat3 mRotation;
};

// Completes a field of view: a horizontal angle of 0 or less follows from the vertical one and
// the aspect ratio (width / height), and a vertical one of 0 or less from the horizontal one.
// Both 0 give a vertical angle of 45.
void ResolveFieldOfView(float fovX, float fovY, float aspect, float& outFovX, float& outFovY);

// OpenGL projection (eye space into clip space, depth -1 at the near and +1 at the far plane).
Mat4 PerspectiveMatrix(float fovX, float fovY, float nearClip, float farClip);

// The six planes that bound what a camera sees. A plane keeps (normal, d) with its inside where
// normal · p + d >= 0.
class Frustum {
 public:
  enum Plane { kNear, kFar, kLeft, kRight, kTop, kBottom, kPlaneCount };

  void Set(const Vec3& position, const Mat3& rotation, float fovX, float fovY, float nearClip,
           float farClip);

  bool Contains(const Vec3& point) const;
  bool OverlapsSphere(const Vec3& center, float radius) const;
  // Conservative: a box near a corner outside all planes together may still count as overlapping.
  bool OverlapsBox(const BoundingBox& box) const;

  const Vec3& GetNormal(Plane plane) const { return mNormal[plane]; }
  float GetDistance(Plane plane) const { return mD[plane]; }

 private:
  Vec3 mNormal[kPlaneCount];
  float mD[kPlaneCount] = {};
};

}  // namespace eng
