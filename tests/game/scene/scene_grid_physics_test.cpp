// The grid's ray cast on the physics world hits the terrain and static geometry only: a crate
// or a ragdoll lying on the ground is not ground.
#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <memory>

#include "game/scene/physics_ray_caster.h"
#include "physics/bullet_convert.h"
#include "physics/physics_manager.h"

namespace {

struct Body {
  Body(btDiscreteDynamicsWorld* into, const btVector3& half, float mass, const eng::Vec3& at) : world(into) {
    shape = std::make_unique<btBoxShape>(half);
    btVector3 inertia(0, 0, 0);
    if (mass > 0.0f) shape->calculateLocalInertia(mass, inertia);
    motion = std::make_unique<btDefaultMotionState>(btTransform(btQuaternion::getIdentity(), ToPhysics(at)));
    body = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(mass, motion.get(), shape.get(), inertia));
    world->addRigidBody(body.get());
  }
  ~Body() { world->removeRigidBody(body.get()); }
  btDiscreteDynamicsWorld* world;
  std::unique_ptr<btBoxShape> shape;
  std::unique_ptr<btDefaultMotionState> motion;
  std::unique_ptr<btRigidBody> body;
};

TEST(GridPhysicsRay, HitsStaticGeometryAndPassesMovableBodies) {
  PhysicsManager manager(nullptr);
  // Ground slab of +-500 game units with its top at z = 100, a crate on it whose top is at 200, and
  // a static platform elsewhere whose top is at 300.
  Body ground(manager.GetWorld(), btVector3(10, 10, 1), 0.0f, {0.0f, 0.0f, 50.0f});
  Body crate(manager.GetWorld(), btVector3(1, 1, 1), 10.0f, {0.0f, 0.0f, 150.0f});
  Body platform(manager.GetWorld(), btVector3(1, 1, 1), 0.0f, {1000.0f, 0.0f, 250.0f});
  Body lift(manager.GetWorld(), btVector3(1, 1, 1), 0.0f, {2000.0f, 0.0f, 250.0f});
  lift.body->setCollisionFlags(lift.body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);

  PhysicsGridRayCaster caster(&manager);
  SceneGrid grid;
  grid.SetRayCaster(&caster);
  GridRayHit hit;
  ASSERT_TRUE(caster.CastRay({0, 0, 32000}, {0, 0, -32000}, hit));
  EXPECT_NEAR(hit.position.z, 100.0f, 0.5f);
  EXPECT_NEAR(hit.normal.z, 1.0f, 1e-4f);
  ASSERT_TRUE(caster.CastRay({1000, 0, 32000}, {1000, 0, -32000}, hit));
  EXPECT_NEAR(hit.position.z, 300.0f, 0.5f);
  EXPECT_FALSE(caster.CastRay({2000, 0, 32000}, {2000, 0, -32000}, hit));  // kinematic: movable
  EXPECT_FALSE(caster.CastRay({3000, 3000, 32000}, {3000, 3000, -32000}, hit));

  // The lattice vertex at (0, 0) takes the ground under the crate.
  EXPECT_NEAR(grid.GetTerrainHeight(0.0f, 0.0f), 100.0f, 0.5f);

  // Without a manager nothing is hit.
  PhysicsGridRayCaster none;
  if (PhysicsManager::GetInstance() == nullptr) {
    EXPECT_FALSE(none.CastRay({0, 0, 100}, {0, 0, -100}, hit));
  }
}

}  // namespace
