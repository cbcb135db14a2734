// An exploding gas tank's blast as the game builds it (a radial field with the quadratic falloff
// and the "GasTank" material's force and radius, on the stack) over Bullet boxes at 200, 600 and
// 900 units: the two within the radius get impulses of at least the least force that counts,
// pointing away from the blast, and move away; the one beyond gets none and stays.
#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <array>
#include <memory>
#include <vector>

#include "game/actors/force_field.h"
#include "physics/bullet_convert.h"
#include "physics/physics_manager.h"
#include "tests/physics/physics_test_support.h"

namespace {

// The "GasTank" material of media/Tables/materials.xml.
constexpr float kGasTankForce = 100000.0f;
constexpr float kGasTankRadius = 800.0f;

TEST(ForceExplosion, GasTankBlastPushesTheNearBoxesAway) {
  PhysicsManager manager(nullptr);
  const float distances[] = {200.0f, 600.0f, 900.0f};
  std::array<std::unique_ptr<physicstest::SimBody>, 3> boxes;
  for (size_t k = 0; k < boxes.size(); ++k)
    boxes[k] = std::make_unique<physicstest::SimBody>(manager.GetWorld(),
                                                      std::make_unique<btBoxShape>(btVector3(0.2f, 0.2f, 0.2f)), 10.0f,
                                                      ToPhysics(eng::Vec3{distances[k], 0.0f, 100.0f}));
  // The explosion's field: radial, quadratic, factor 1, one tick, on the stack.
  ForceField blast;
  blast.mPosition = {0.0f, 0.0f, 100.0f, 1.0f};
  blast.mType = ForceField::kRadial;
  blast.mForceType = ForceField::kQuadratic;
  blast.mForceFactor = 1.0f;
  blast.mDuration = 1;
  blast.mForce = kGasTankForce;
  blast.mRadius = kGasTankRadius;
  EXPECT_EQ(blast.mSphereMesh, nullptr);

  std::array<eng::Vec3, 3> impulses{};
  for (size_t k = 0; k < impulses.size(); ++k) {
    physicstest::SimBody* box = boxes[k].get();
    const eng::Vec3 at = box->position();
    eng::Vec4 force{0.0f, 0.0f, 0.0f, 1.0f};
    blast.GetForceAt({at.x, at.y, at.z, 1.0f}, force);
    const eng::Vec3 impulse{force.x, force.y, force.z};
    // Forces below the least that counts are ignored, as the objects do.
    if (impulse.Length() >= ForceField::kLeastForce) {
      box->body().activate(true);
      box->body().applyCentralImpulse(ToPhysics(impulse));
    }
    if (impulse.Length() >= ForceField::kLeastForce) impulses[k] = impulse;
  }
  EXPECT_GE(impulses[0].Length(), 1000.0f);
  EXPECT_GT(impulses[0].x, 0.0f);
  EXPECT_NEAR(impulses[0].x, 56250.0f, 1.0f);
  EXPECT_GE(impulses[1].Length(), 1000.0f);
  EXPECT_GT(impulses[1].x, 0.0f);
  EXPECT_EQ(impulses[2].Length(), 0.0f);

  const float before[3] = {boxes[0]->position().x, boxes[1]->position().x, boxes[2]->position().x};
  // A blast of one tick lasts through its first tick and has expired after the second.
  blast.Tick();
  EXPECT_FALSE(blast.IsExpired());
  physicstest::RunFrames(manager, 5, 1.0f / 30.0f);
  blast.Tick();
  EXPECT_TRUE(blast.IsExpired());
  EXPECT_GT(boxes[0]->position().x, before[0] + 1.0f);
  EXPECT_GT(boxes[1]->position().x, before[1]);
  EXPECT_NEAR(boxes[2]->position().x, before[2], 1e-3f);
  // The nearer box flies faster.
  EXPECT_GT(boxes[0]->body().getLinearVelocity().x(), boxes[1]->body().getLinearVelocity().x());
}

}  // namespace
