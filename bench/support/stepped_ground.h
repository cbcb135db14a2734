// The stepped physics ground of the ground-projection benchmarks: eight static boxes in a row,
// each 400 units wide and 40 units higher than the one before, in the process's physics world
// (made here), so that vertical rays hit at several heights.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "physics/bullet_convert.h"
#include "physics/physics_manager.h"

namespace benchground {

struct SteppedGround {
  SteppedGround() {
    PhysicsManager::CreateInstance();
    btDiscreteDynamicsWorld* world = PhysicsManager::GetInstance()->GetWorld();
    for (int i = 0; i < 8; ++i) {
      const float top = 100.0f + 40.0f * static_cast<float>(i);
      shapes.push_back(std::make_unique<btBoxShape>(ToPhysics({200.0f, 1500.0f, top / 2})));
      motions.push_back(std::make_unique<btDefaultMotionState>(
          btTransform(btQuaternion::getIdentity(), ToPhysics({-1400.0f + 400.0f * static_cast<float>(i), 0, top / 2}))));
      bodies.push_back(std::make_unique<btRigidBody>(
          btRigidBody::btRigidBodyConstructionInfo(0.0f, motions.back().get(), shapes.back().get())));
      world->addRigidBody(bodies.back().get());
    }
  }
  std::vector<std::unique_ptr<btBoxShape>> shapes;
  std::vector<std::unique_ptr<btDefaultMotionState>> motions;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
};

// Made once for the program.
inline SteppedGround& TheGround() {
  static SteppedGround ground;
  return ground;
}

}  // namespace benchground
