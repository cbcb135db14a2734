/*
 * Casts a ray through the Bullet world and returns the nearest hit on a static, non-kinematic
 * object. CastRay fetches the world at each call and answers false, leaving the hit as it was,
 * when there is no manager, no world or nothing is struck.
 */
#include "game/scene/physics_ray_caster.h"

#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>

#include "physics/bullet_convert.h"
#include "physics/physics_manager.h"

namespace {

// The closest hit among static objects only.
struct StaticRayCallback : btCollisionWorld::ClosestRayResultCallback {
  StaticRayCallback(const btVector3& from, const btVector3& to) : ClosestRayResultCallback(from, to) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    // Bullet asks this before it tests the shape, so a rejected object can neither become the
    // closest hit nor hide the ground behind it. The base test still applies the callback's
    // collision group and mask.
    return object != nullptr && object->isStaticObject() && !object->isKinematicObject() &&
           ClosestRayResultCallback::needsCollision(proxy);
  }
};

}  // namespace

bool PhysicsGridRayCaster::CastRay(const eng::Vec3& from, const eng::Vec3& to, GridRayHit& hit) {
  const PhysicsManager* manager = mManager != nullptr ? mManager : PhysicsManager::GetInstance();
  if (manager == nullptr) return false;
  btDiscreteDynamicsWorld* world = manager->GetWorld();
  if (world == nullptr) return false;
  const btVector3 start = ToPhysics(from);
  const btVector3 end = ToPhysics(to);
  StaticRayCallback result(start, end);
  world->rayTest(start, end, result);
  if (!result.hasHit()) return false;
  const eng::Vec3 position = FromPhysics(result.m_hitPointWorld);
  const eng::Vec3 normal = FromBullet(result.m_hitNormalWorld.normalized());
  hit.position = {position.x, position.y, position.z, 1.0f};
  hit.normal = {normal.x, normal.y, normal.z, 1.0f};
  return true;
}
