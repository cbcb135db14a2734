// Conversions between the engine's math types in game units and Bullet's in physics units.
#pragma once

#include <LinearMath/btMatrix3x3.h>
#include <LinearMath/btVector3.h>

#include "engine/math.h"
#include "physics/physics_manager.h"

static_assert(sizeof(btScalar) == sizeof(float), "the physics world works in single precision");

// A position, extent, force or linear velocity into physics units.
inline btVector3 ToPhysics(const eng::Vec3& v) {
  return btVector3(v.x * kPhysicsScale, v.y * kPhysicsScale, v.z * kPhysicsScale);
}
// The same back into game units.
inline eng::Vec3 FromPhysics(const btVector3& v) {
  return {v.x() * kPhysicsInvScale, v.y() * kPhysicsInvScale, v.z() * kPhysicsInvScale};
}
// Unscaled vectors (directions, angular velocities).
inline btVector3 ToBullet(const eng::Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline eng::Vec3 FromBullet(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

// Rotations: both store rows and transform column vectors, so the elements carry over as they are.
inline btMatrix3x3 ToBullet(const eng::Mat3& m) {
  return btMatrix3x3(m.m[0], m.m[1], m.m[2], m.m[3], m.m[4], m.m[5], m.m[6], m.m[7], m.m[8]);
}
inline eng::Mat3 FromBullet(const btMatrix3x3& m) {
  eng::Mat3 r;
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) r.m[row * 3 + col] = m[row][col];
  return r;
}
