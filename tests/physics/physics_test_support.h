// Shared pieces of the physics tests: an owner that records what the physics tells it, and
// bodies made directly in the manager's world.
#pragma once

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "physics/bullet_convert.h"
#include "physics/physics_manager.h"

namespace physicstest {

// Records the contact messages it receives and counts its post-step updates.
class RecordingOwner : public PhysicsOwner {
 public:
  void MessageFunction(int id, intptr_t paramA, intptr_t paramB) override {
    ASSERT_EQ(id, kContactMessageId);
    ASSERT_EQ(paramB, kContactMessageSize);
    messages.push_back(*reinterpret_cast<const ContactMessage*>(paramA));
    if (onMessage) onMessage(messages.back());
  }
  void PostStepUpdate() override {
    ++updates;
    if (onUpdate) onUpdate();
  }

  std::vector<ContactMessage> messages;
  int updates = 0;
  std::function<void(const ContactMessage&)> onMessage;
  std::function<void()> onUpdate;
};

// A rigid body with its shape and motion state, removed from its world when it goes.
class SimBody {
 public:
  // `mass` 0 makes a static body. Position in physics units.
  SimBody(btDiscreteDynamicsWorld* world, std::unique_ptr<btCollisionShape> shape, float mass,
           const btVector3& position, const btQuaternion& rotation = btQuaternion::getIdentity())
      : mWorld(world), mShape(std::move(shape)) {
    btVector3 inertia(0, 0, 0);
    if (mass > 0.0f) mShape->calculateLocalInertia(mass, inertia);
    mMotion = std::make_unique<btDefaultMotionState>(btTransform(rotation, position));
    btRigidBody::btRigidBodyConstructionInfo info(mass, mMotion.get(), mShape.get(), inertia);
    mBody = std::make_unique<btRigidBody>(info);
    mWorld->addRigidBody(mBody.get());
  }
  ~SimBody() { mWorld->removeRigidBody(mBody.get()); }
  SimBody(const SimBody&) = delete;
  SimBody& operator=(const SimBody&) = delete;

  btRigidBody& body() { return *mBody; }
  // Position in game units.
  eng::Vec3 position() const { return FromPhysics(mBody->getWorldTransform().getOrigin()); }

 private:
  btDiscreteDynamicsWorld* mWorld;
  std::unique_ptr<btCollisionShape> mShape;
  std::unique_ptr<btDefaultMotionState> mMotion;
  std::unique_ptr<btRigidBody> mBody;
};

// A static slab whose top face is the plane z = 0, 200 × 200 physics units wide.
inline std::unique_ptr<SimBody> MakeGround(btDiscreteDynamicsWorld* world) {
  return std::make_unique<SimBody>(world, std::make_unique<btBoxShape>(btVector3(100, 100, 1)), 0.0f,
                                    btVector3(0, 0, -1));
}

// Runs `frames` frames of `seconds` each the way the application shell does.
inline void RunFrames(PhysicsManager& manager, int frames, float seconds) {
  for (int i = 0; i < frames; ++i) {
    manager.ScheduleTask(seconds);
    manager.WaitForTask();
  }
}

}  // namespace physicstest
