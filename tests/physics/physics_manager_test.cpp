// The physics manager: the step accumulator with and without the worker, contact reports and
// their delivery, materials, throw velocities, cooked meshes, ray casts, debug lines, and bodies
// that fall onto the ground and come to rest where they should.
#include <gtest/gtest.h>

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "baselib/console.h"
#include "engine/threads.h"
#include "physics/physics_manager.h"
#include "tests/physics/physics_test_support.h"
#include "tests/support/recording_console.h"

using physicstest::MakeGround;
using physicstest::RecordingOwner;
using physicstest::RunFrames;
using physicstest::SimBody;

namespace {

// Runs each test once without and once with a worker thread.
class PhysicsModes : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (GetParam()) pool_ = std::make_unique<eng::ThreadPool>(1);
    manager_ = std::make_unique<PhysicsManager>(pool_.get());
    ASSERT_EQ(manager_->IsThreaded(), GetParam());
  }
  void TearDown() override {
    bodies_.clear();
    manager_.reset();
    pool_.reset();
  }

  btDiscreteDynamicsWorld* world() { return manager_->GetWorld(); }

  SimBody& AddBody(std::unique_ptr<btCollisionShape> shape, float mass, const btVector3& position,
                    const btQuaternion& rotation = btQuaternion::getIdentity()) {
    bodies_.push_back(std::make_unique<SimBody>(world(), std::move(shape), mass, position, rotation));
    return *bodies_.back();
  }

  std::unique_ptr<eng::ThreadPool> pool_;
  std::unique_ptr<PhysicsManager> manager_;
  std::vector<std::unique_ptr<SimBody>> bodies_;
};

INSTANTIATE_TEST_SUITE_P(Step, PhysicsModes, ::testing::Values(false, true),
                         [](const auto& testInfo) { return testInfo.param ? "Worker" : "MainThread"; });

// ---- the step accumulator ---------------------------------------------------------------------

TEST_P(PhysicsModes, AccumulatesWholeFixedSteps) {
  RecordingOwner entity;
  manager_->RegisterDynamicEntity(&entity);

  struct Frame {
    float elapsed;
    int64_t steps;   // total after the frame
    float pending;   // seconds left over
  };
  const Frame frames[] = {
      {0.03f, 1, 0.0133333f},   // one step, 0.0133 s kept
      {0.01f, 2, 0.0066667f},   // 0.0233 s: one more step, about 0.0067 s kept
      {0.005f, 2, 0.0116667f},  // less than a step: nothing simulated
      {0.1f, 8, 0.0116667f},    // six whole steps in one frame
  };
  for (const Frame& f : frames) {
    manager_->ScheduleTask(f.elapsed);
    manager_->WaitForTask();
    EXPECT_EQ(manager_->GetStepCount(), f.steps) << "after " << f.elapsed;
    EXPECT_NEAR(manager_->GetPendingTime(), f.pending, 1e-5f) << "after " << f.elapsed;
  }
  // With a worker the task is scheduled every frame, so the entities follow every frame; on
  // the main thread only frames that simulated something update them.
  EXPECT_EQ(entity.updates, GetParam() ? 4 : 3);
  manager_->UnregisterDynamicEntity(&entity);
}

TEST_P(PhysicsModes, NothingRunsForNoTimeOrWhilePaused) {
  RecordingOwner entity;
  manager_->RegisterDynamicEntity(&entity);
  for (float elapsed : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(),
                        std::numeric_limits<float>::infinity()}) {
    manager_->ScheduleTask(elapsed);
    EXPECT_FALSE(manager_->IsStepRunning());
    manager_->WaitForTask();
  }
  EXPECT_EQ(entity.updates, 0);
  EXPECT_EQ(manager_->GetStepCount(), 0);

  manager_->ScheduleTask(0.01f);
  manager_->WaitForTask();
  manager_->SetPaused(true);
  EXPECT_TRUE(manager_->IsPaused());
  RunFrames(*manager_, 5, 0.1f);
  EXPECT_EQ(manager_->GetStepCount(), 0);
  EXPECT_NEAR(manager_->GetPendingTime(), 0.01f, 1e-6f);  // the remainder waits for the pause to end
  manager_->SetPaused(false);
  RunFrames(*manager_, 1, 0.01f);
  EXPECT_EQ(manager_->GetStepCount(), 1);
  manager_->UnregisterDynamicEntity(&entity);
}

TEST_P(PhysicsModes, WorldBelongsToTheWorkerWhileAStepRuns) {
  manager_->ScheduleTask(kPhysicsFixedStep);
  EXPECT_EQ(manager_->IsStepRunning(), GetParam());
  manager_->WaitForTask();
  EXPECT_FALSE(manager_->IsStepRunning());
  manager_->ScheduleTask(kPhysicsFixedStep);
  manager_->WaitForTaskDroppingMessages();
  EXPECT_FALSE(manager_->IsStepRunning());
  EXPECT_EQ(manager_->GetStepCount(), 2);
}

TEST_P(PhysicsModes, EntitiesMayLeaveTheListWhileTheyUpdate) {
  RecordingOwner first, second;
  manager_->RegisterDynamicEntity(&first);
  manager_->RegisterDynamicEntity(&second);
  first.onUpdate = [&] { manager_->UnregisterDynamicEntity(&first); };
  RunFrames(*manager_, 2, kPhysicsFixedStep);
  EXPECT_EQ(first.updates, 1);
  EXPECT_GE(second.updates, 1);
  EXPECT_EQ(manager_->GetDynamicEntityCount(), 1);
  manager_->UnregisterDynamicEntity(&first);  // no longer on the list: ignored
  EXPECT_EQ(manager_->GetDynamicEntityCount(), 1);
  manager_->UnregisterDynamicEntity(&second);
}

// ---- contacts ---------------------------------------------------------------------------------

TEST_P(PhysicsModes, TouchingBodiesReportOnceWithPointNormalAndForce) {
  auto ground = MakeGround(world());
  RecordingOwner groundOwner, boxOwner;
  PhysicsSetOwner(ground->body(), &groundOwner, 0);
  SimBody& box = AddBody(std::make_unique<btBoxShape>(btVector3(1, 1, 1)), 10.0f, btVector3(3, 4, 2));
  PhysicsSetOwner(box.body(), &boxOwner, 0);
  PhysicsManager::SetContactReport(box.body(), kContactReportStartTouch | kContactReportForces, 0.0f);

  RunFrames(*manager_, 120, kPhysicsFixedStep);
  // The pair touches once and stays in touch: one report, to the owner of the first body.
  ASSERT_EQ(groundOwner.messages.size() + boxOwner.messages.size(), 1u);
  const ContactMessage& m = groundOwner.messages.empty() ? boxOwner.messages[0] : groundOwner.messages[0];
  const bool boxFirst = m.owners0[0] == &boxOwner;
  EXPECT_EQ(boxFirst ? m.owners1[0] : m.owners0[0], &groundOwner);
  for (int slot = 1; slot < 4; ++slot) {
    EXPECT_EQ(m.owners0[slot], nullptr);
    EXPECT_EQ(m.owners1[slot], nullptr);
  }
  EXPECT_NEAR(m.point.z, 0.0f, 2.0f);  // on the ground, in game units
  EXPECT_NEAR(m.point.x, 150.0f, 51.0f);
  EXPECT_NEAR(m.point.y, 200.0f, 51.0f);
  EXPECT_FLOAT_EQ(m.point.w, 1.0f);
  EXPECT_NEAR(std::abs(m.normal.z), 50.0f, 0.01f);  // vertical, length 50
  EXPECT_FLOAT_EQ(m.normal.w, 1.0f);
  EXPECT_GT(m.normalForce, 0.0f);
}

TEST_P(PhysicsModes, ForgottenBodiesReportTheirNextTouchAgain) {
  auto ground = MakeGround(world());
  RecordingOwner owner;
  SimBody& box = AddBody(std::make_unique<btBoxShape>(btVector3(1, 1, 1)), 1.0f, btVector3(0, 0, 1.0f));
  PhysicsSetOwner(box.body(), &owner, 0);
  PhysicsManager::SetContactReport(box.body(), kContactReportStartTouch, 0.0f);
  RunFrames(*manager_, 10, kPhysicsFixedStep);
  EXPECT_EQ(owner.messages.size(), 1u);
  // What a body about to be deleted leaves behind must not hide the first touch of a new body
  // that gets its address.
  manager_->ForgetContacts(&box.body());
  RunFrames(*manager_, 10, kPhysicsFixedStep);
  EXPECT_EQ(owner.messages.size(), 2u);
  // Switched off, the pair reports nothing.
  PhysicsManager::SetContactReport(box.body(), kContactReportOff, 0.0f);
  manager_->ForgetContacts(&box.body());
  RunFrames(*manager_, 10, kPhysicsFixedStep);
  EXPECT_EQ(owner.messages.size(), 2u);
}

TEST_P(PhysicsModes, ForceThresholdReportsOnlyHardImpacts) {
  auto ground = MakeGround(world());
  RecordingOwner soft, hard;
  SimBody& gentle = AddBody(std::make_unique<btSphereShape>(0.5f), 1.0f, btVector3(0, 0, 0.5f));
  SimBody& falling = AddBody(std::make_unique<btSphereShape>(0.5f), 1.0f, btVector3(5, 0, 20));
  PhysicsSetOwner(gentle.body(), &soft, 0);
  PhysicsSetOwner(falling.body(), &hard, 0);
  const uint32_t flags = kContactReportForces | kContactReportStartTouchForceThreshold;
  // Resting weight is about 14.7 force units; an impact from 20 units up is far above 200.
  PhysicsManager::SetContactReport(gentle.body(), flags, 200.0f);
  PhysicsManager::SetContactReport(falling.body(), flags, 200.0f);
  RunFrames(*manager_, 180, kPhysicsFixedStep);
  EXPECT_TRUE(soft.messages.empty());
  ASSERT_EQ(hard.messages.size(), 1u);
  EXPECT_GE(hard.messages[0].normalForce, 200.0f);
}

TEST_P(PhysicsModes, ReportsWithoutAFirstOwnerGoToTheSecond) {
  RecordingOwner second;
  ContactMessage message{};
  message.owners1[0] = &second;
  message.normalForce = 3.0f;
  manager_->PostContactMessage(message);
  manager_->FlushContactMessages();
  ASSERT_EQ(second.messages.size(), 1u);
  EXPECT_EQ(second.messages[0].normalForce, 3.0f);

  // A report whose bodies have no slot-0 owner at all goes nowhere.
  ContactMessage orphan{};
  orphan.owners0[1] = &second;
  manager_->PostContactMessage(orphan);
  manager_->FlushContactMessages();
  EXPECT_EQ(second.messages.size(), 1u);
}

TEST_P(PhysicsModes, ReportsOfAStepArriveBeforeOrAfterTheEntityUpdate) {
  auto ground = MakeGround(world());
  RecordingOwner owner;
  std::vector<std::string> order;
  owner.onMessage = [&](const ContactMessage&) { order.push_back("message"); };
  owner.onUpdate = [&] { order.push_back("update"); };
  SimBody& box = AddBody(std::make_unique<btBoxShape>(btVector3(1, 1, 1)), 1.0f, btVector3(0, 0, 1.0f));
  PhysicsSetOwner(box.body(), &owner, 0);
  PhysicsManager::SetContactReport(box.body(), kContactReportStartTouch, 0.0f);
  manager_->RegisterDynamicEntity(&owner);
  RunFrames(*manager_, 1, kPhysicsFixedStep);
  // Without a worker the reports come with the results, before the entities follow; with one
  // they are delivered after the entities have followed.
  const std::vector<std::string> expected =
      GetParam() ? std::vector<std::string>{"update", "message"} : std::vector<std::string>{"message", "update"};
  EXPECT_EQ(order, expected);
  manager_->UnregisterDynamicEntity(&owner);
}

#ifndef NDEBUG
TEST(PhysicsContactsDeathTest, NothingTouchesTheWorldWhileTheWorkerSteps) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  eng::ThreadPool pool(1);
  PhysicsManager manager(&pool);
  manager.ScheduleTask(kPhysicsFixedStep);
  EXPECT_DEATH(manager.GetWorld(), "in use by a running step");
  PhysicsRayHit hit;
  EXPECT_DEATH(manager.RayCast({0, 0, 100}, {0, 0, -100}, hit), "in use by a running step");
  manager.WaitForTask();
  EXPECT_NE(manager.GetWorld(), nullptr);
}
#endif

TEST(PhysicsContacts, WorkerReportsOfAnUnrenderedFrameAreDropped) {
  eng::ThreadPool pool(1);
  PhysicsManager manager(&pool);
  auto ground = MakeGround(manager.GetWorld());
  RecordingOwner owner;
  SimBody box(manager.GetWorld(), std::make_unique<btBoxShape>(btVector3(1, 1, 1)), 1.0f, btVector3(0, 0, 1.0f));
  PhysicsSetOwner(box.body(), &owner, 0);
  PhysicsManager::SetContactReport(box.body(), kContactReportStartTouch, 0.0f);
  manager.RegisterDynamicEntity(&owner);
  manager.ScheduleTask(kPhysicsFixedStep);
  manager.WaitForTaskDroppingMessages();
  EXPECT_EQ(manager.GetQueuedMessageCount(), 0);
  EXPECT_TRUE(owner.messages.empty());
  EXPECT_EQ(owner.updates, 0);
  RunFrames(manager, 10, kPhysicsFixedStep);
  EXPECT_TRUE(owner.messages.empty());  // still touching: no new start
  manager.UnregisterDynamicEntity(&owner);
}

TEST(PhysicsContacts, UnregisteringPurgesQueuedReportsEvenDuringDelivery) {
  eng::ThreadPool pool(1);
  PhysicsManager manager(&pool);
  RecordingOwner killer, victim, bystander;
  manager.RegisterDynamicEntity(&victim);
  auto post = [&](RecordingOwner* first, RecordingOwner* second) {
    ContactMessage m{};
    m.owners0[0] = first;
    m.owners1[0] = second;
    manager.PostContactMessage(m);
  };
  // The first report's receiver takes the victim out of the game; the victim's later reports
  // must not reach it, the others must.
  killer.onMessage = [&](const ContactMessage&) { manager.UnregisterDynamicEntity(&victim); };
  post(&killer, nullptr);
  post(&victim, nullptr);
  post(&bystander, &victim);
  post(&bystander, nullptr);
  post(nullptr, &victim);
  EXPECT_EQ(manager.GetQueuedMessageCount(), 5);
  manager.FlushContactMessages();
  EXPECT_EQ(killer.messages.size(), 1u);
  EXPECT_TRUE(victim.messages.empty());
  EXPECT_EQ(bystander.messages.size(), 1u);
  EXPECT_EQ(manager.GetQueuedMessageCount(), 0);

  // Purging with null keeps everything; purging an owner drops its reports from the queue.
  post(&bystander, nullptr);
  post(&killer, &bystander);
  manager.PurgeContactMessages(nullptr);
  EXPECT_EQ(manager.GetQueuedMessageCount(), 2);
  manager.PurgeContactMessages(&bystander);
  EXPECT_EQ(manager.GetQueuedMessageCount(), 0);
}

TEST(PhysicsContacts, OwnerTagsPickTheSlot) {
  btCollisionObject object;
  void* owners[4];
  PhysicsGetOwners(object, owners);
  for (void* o : owners) EXPECT_EQ(o, nullptr);
  alignas(8) static int things[4];
  for (int slot = 0; slot < 4; ++slot) {
    PhysicsSetOwner(object, &things[slot], slot);
    PhysicsGetOwners(object, owners);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(owners[i], i == slot ? &things[slot] : nullptr) << slot << " " << i;
  }
  EXPECT_EQ(PhysicsManager::GetContactReportFlags(object), 0u);
  PhysicsManager::SetContactReport(object, 0x182, 5.0f);
  EXPECT_EQ(PhysicsManager::GetContactReportFlags(object), 0x182u);
}

// ---- materials --------------------------------------------------------------------------------

TEST(PhysicsMaterials, SharedByCoefficientsAndClamped) {
  PhysicsManager manager(nullptr);
  EXPECT_EQ(manager.GetMaterialCount(), 2);  // the default and the one made at start-up
  EXPECT_EQ(manager.FindOrCreateMaterial(0.5f, 0.5f, 0.0f), 0);
  EXPECT_EQ(manager.FindOrCreateMaterial(0.1f, 0.3f, 0.3f), 1);
  EXPECT_EQ(manager.FindOrCreateMaterial(0.8f, 0.8f, 0.2f), 2);
  EXPECT_EQ(manager.FindOrCreateMaterial(0.8f, 0.8f, 0.2f), 2);
  EXPECT_EQ(manager.FindOrCreateMaterial(0.8f, 0.8f, 0.25f), 3);

  // Dynamic friction above 1 is stored as 1, and asking again finds that material.
  const uint16_t rough = manager.FindOrCreateMaterial(2.0f, 1.5f, 0.0f);
  EXPECT_EQ(rough, 4);
  EXPECT_FLOAT_EQ(manager.GetMaterial(rough).dynamicFriction, 1.0f);
  EXPECT_FLOAT_EQ(manager.GetMaterial(rough).staticFriction, 2.0f);
  EXPECT_EQ(manager.FindOrCreateMaterial(2.0f, 1.5f, 0.0f), rough);
  EXPECT_EQ(manager.FindOrCreateMaterial(2.0f, 1.0f, 0.0f), rough);
  EXPECT_EQ(manager.GetMaterialCount(), 5);

  // Numbers that are not finite get the default material and make none.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(manager.FindOrCreateMaterial(nan, 0.5f, 0.0f), 0);
  EXPECT_EQ(manager.FindOrCreateMaterial(0.5f, std::numeric_limits<float>::infinity(), 0.0f), 0);
  EXPECT_EQ(manager.GetMaterialCount(), 5);

  btCollisionObject object;
  manager.ApplyMaterial(object, 3);
  EXPECT_FLOAT_EQ(object.getFriction(), 0.8f);
  EXPECT_FLOAT_EQ(object.getRestitution(), 0.25f);
  EXPECT_EQ(object.getUserIndex(), 3);
  manager.ApplyMaterial(object, 999);  // unknown: the default
  EXPECT_FLOAT_EQ(object.getFriction(), 0.5f);
  EXPECT_FLOAT_EQ(object.getRestitution(), 0.0f);
}

TEST(PhysicsMaterials, PairsAverageTheirCoefficients) {
  PhysicsManager manager(nullptr);
  auto ground = MakeGround(manager.GetWorld());
  manager.ApplyMaterial(ground->body(), manager.FindOrCreateMaterial(1.0f, 1.0f, 0.0f));
  // A ball of restitution 1 on a floor of restitution 0 bounces with the average, 0.5: from
  // 10 units up it comes back to about a quarter of that height.
  SimBody ball(manager.GetWorld(), std::make_unique<btSphereShape>(0.5f), 1.0f, btVector3(0, 0, 10.5f));
  manager.ApplyMaterial(ball.body(), manager.FindOrCreateMaterial(1.0f, 1.0f, 1.0f));
  float lowest = 1e9f, peakAfterBounce = 0.0f;
  bool bounced = false;
  for (int i = 0; i < 300; ++i) {
    RunFrames(manager, 1, kPhysicsFixedStep);
    const float z = ball.body().getWorldTransform().getOrigin().z();
    const float vz = ball.body().getLinearVelocity().z();
    if (!bounced && vz > 0.0f) bounced = true;
    if (!bounced) lowest = std::min(lowest, z);
    if (bounced) peakAfterBounce = std::max(peakAfterBounce, z);
    if (bounced && vz < 0.0f) break;
  }
  ASSERT_TRUE(bounced);
  EXPECT_NEAR(peakAfterBounce - 0.5f, 10.0f * 0.25f, 0.6f);
}

// ---- throws -----------------------------------------------------------------------------------

TEST(PhysicsThrows, LobAndFlatVelocities) {
  PhysicsManager manager(nullptr);
  const float g = 14.715f * 50.0f;  // 735.75 game units per second squared
  struct Case {
    eng::Vec3 offset;
    float factor;
  };
  for (const Case& c : {Case{{300, 400, 0}, 1.0f}, Case{{-120, 50, 200}, 0.5f}, Case{{0, 0, -300}, 2.0f}}) {
    const float length = c.offset.Length();
    const float speed = std::sqrt(length * g) * c.factor;
    const eng::Vec3 lobDir = eng::Vec3{c.offset.x, c.offset.y, length + c.offset.z}.Normalized();
    const eng::Vec3 flatDir =
        eng::Vec3{0.8f * c.offset.x, 0.8f * c.offset.y, 0.1f * (length + c.offset.z)}.Normalized();
    const eng::Vec4 lob = manager.ComputeLobVelocity(c.offset, c.factor);
    const eng::Vec4 flat = manager.ComputeFlatVelocity(c.offset, c.factor);
    EXPECT_NEAR(lob.x, lobDir.x * speed, 1e-2f);
    EXPECT_NEAR(lob.y, lobDir.y * speed, 1e-2f);
    EXPECT_NEAR(lob.z, lobDir.z * speed, 1e-2f);
    EXPECT_EQ(lob.w, 1.0f);
    EXPECT_NEAR(flat.x, flatDir.x * speed, 1e-2f);
    EXPECT_NEAR(flat.y, flatDir.y * speed, 1e-2f);
    EXPECT_NEAR(flat.z, flatDir.z * speed, 1e-2f);
    EXPECT_EQ(flat.w, 1.0f);
  }
  // (300, 400, 0): |offset| 500, speed sqrt(500 × 735.75) = 606.53, lob along (3, 4, 5) / sqrt 50.
  const eng::Vec4 lob = manager.ComputeLobVelocity({300, 400, 0}, 1.0f);
  EXPECT_NEAR(lob.z, 606.53f * 5.0f / std::sqrt(50.0f), 0.05f);
  // A zero offset throws with zero speed; straight down the lob direction is zero and stays so.
  const eng::Vec4 none = manager.ComputeLobVelocity({0, 0, 0}, 1.0f);
  EXPECT_EQ(none.x, 0.0f);
  EXPECT_EQ(none.z, 0.0f);
  EXPECT_EQ(none.w, 1.0f);
  const eng::Vec4 down = manager.ComputeLobVelocity({0, 0, -300}, 1.0f);
  EXPECT_EQ(down.z, 0.0f);
}

// ---- cooked meshes and ray casts --------------------------------------------------------------

// A square floor of two triangles, 400 game units wide, at height `z` (game units).
struct Floor {
  explicit Floor(float z)
      : vertices{-200, -200, z, 200, -200, z, 200, 200, z, -200, 200, z}, indices{0, 1, 2, 0, 2, 3} {}
  float vertices[12];
  uint32_t indices[6];
};

TEST(PhysicsMeshes, CookedOncePerModelAndScale) {
  PhysicsManager manager(nullptr);
  Floor floor(10.0f);
  auto first = manager.CookModelMesh("Models/Floor.model", {1, 1, 1}, floor.vertices, 4, floor.indices, 6);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->GetTriangleCount(), 2u);
  auto again = manager.CookModelMesh("models/FLOOR.model", {1, 1, 1}, floor.vertices, 4, floor.indices, 6);
  EXPECT_EQ(again, first);
  auto scaled = manager.CookModelMesh("models/floor.model", {2, 2, 1}, floor.vertices, 4, floor.indices, 6);
  ASSERT_TRUE(scaled);
  EXPECT_NE(scaled, first);
  EXPECT_EQ(manager.GetCookedMeshCount(), 2);

  // Broken data cooks nothing and is not kept.
  const uint32_t badIndices[6] = {0, 1, 2, 0, 2, 4};
  EXPECT_FALSE(manager.CookModelMesh("bad.model", {1, 1, 1}, floor.vertices, 4, badIndices, 6));
  EXPECT_FALSE(manager.CookModelMesh("bad.model", {1, 1, 1}, floor.vertices, 4, floor.indices, 5));
  EXPECT_FALSE(manager.CookModelMesh("bad.model", {1, std::numeric_limits<float>::infinity(), 1},
                                     floor.vertices, 4, floor.indices, 6));
  EXPECT_FALSE(manager.CookModelMesh("empty.model", {1, 1, 1}, floor.vertices, 4, nullptr, 0));
  EXPECT_EQ(manager.GetCookedMeshCount(), 2);
}

TEST(PhysicsMeshes, MeshDataScalesIntoPhysicsUnits) {
  PhysicsMeshData data;
  Floor floor(10.0f);
  ASSERT_TRUE(data.FillFromMesh(floor.vertices, 4, floor.indices, 6, {2, 1, 0.5f}));
  EXPECT_EQ(data.vertexCount, 4u);
  EXPECT_EQ(data.triangleCount, 2u);
  EXPECT_FLOAT_EQ(data.vertices[0], -200 * 2 * 0.02f);
  EXPECT_FLOAT_EQ(data.vertices[1], -200 * 0.02f);
  EXPECT_FLOAT_EQ(data.vertices[2], 10 * 0.5f * 0.02f);
  float broken[12];
  std::copy(std::begin(floor.vertices), std::end(floor.vertices), broken);
  broken[7] = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(data.FillFromMesh(broken, 4, floor.indices, 6, {1, 1, 1}));
  EXPECT_EQ(data.vertexCount, 0u);
  EXPECT_TRUE(data.vertices.empty());
}

TEST(PhysicsMeshes, RayCastsHitTheCookedFloor) {
  PhysicsManager manager(nullptr);
  Floor floor(10.0f);
  auto mesh = manager.CookModelMesh("floor.model", {1, 1, 1}, floor.vertices, 4, floor.indices, 6);
  ASSERT_TRUE(mesh);
  btCollisionObject object;
  object.setCollisionShape(mesh->GetShape());
  manager.GetWorld()->addCollisionObject(&object);

  PhysicsRayHit hit;
  ASSERT_TRUE(manager.RayCast({50, -30, 32000}, {50, -30, -32000}, hit));
  EXPECT_NEAR(hit.position.x, 50.0f, 0.01f);
  EXPECT_NEAR(hit.position.y, -30.0f, 0.01f);
  EXPECT_NEAR(hit.position.z, 10.0f, 0.01f);
  EXPECT_FLOAT_EQ(hit.position.w, 1.0f);
  EXPECT_NEAR(std::abs(hit.normal.z), 1.0f, 1e-5f);
  EXPECT_NEAR(hit.distance, 31990.0f, 0.5f);
  EXPECT_EQ(hit.object, &object);

  // A miss leaves the record alone.
  PhysicsRayHit miss;
  miss.distance = -7.0f;
  EXPECT_FALSE(manager.RayCast({500, 500, 100}, {500, 500, -100}, miss));
  EXPECT_EQ(miss.distance, -7.0f);
  EXPECT_EQ(miss.object, nullptr);
  manager.GetWorld()->removeCollisionObject(&object);
}

// A hilly height field (33 x 33 samples a physics unit apart, centred on the origin) with a
// static box that can be moved over it: the remembered casts against the plain ones.
class RememberedRays : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int j = 0; j < kSamples; ++j)
      for (int i = 0; i < kSamples; ++i) heights_.push_back(1.0f + std::sin(0.7f * i) * std::cos(0.45f * j));
    shape_ = std::make_unique<btHeightfieldTerrainShape>(kSamples, kSamples, heights_.data(), 1.0f, 0.0f, 2.0f, 2,
                                                         PHY_FLOAT, false);
    field_.setCollisionShape(shape_.get());
    field_.setCollisionFlags(field_.getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
    btTransform place;
    place.setIdentity();
    place.setOrigin(btVector3(0.0f, 0.0f, 1.0f));
    field_.setWorldTransform(place);
    manager_.GetWorld()->addCollisionObject(&field_);
    manager_.RememberRayHits(&field_);
  }
  void TearDown() override {
    manager_.ForgetRayHits(&field_);
    if (field_.getBroadphaseHandle() != nullptr) manager_.GetWorld()->removeCollisionObject(&field_);
  }
  // Moves the box to a place in game units.
  void MoveBox(const eng::Vec3& position) {
    btTransform place;
    place.setIdentity();
    place.setOrigin(ToPhysics(position));
    box_.body().setWorldTransform(place);
    manager_.GetWorld()->updateSingleAabb(&box_.body());
  }
  // The remembered cast answers as the plain one does, bit for bit.
  void ExpectSameAnswer(const eng::Vec3& start, const eng::Vec3& end, const char* what) {
    SCOPED_TRACE(what);
    PhysicsRayHit plain;
    PhysicsRayHit remembered;
    const bool hitPlain = manager_.RayCast(start, end, plain);
    ASSERT_EQ(manager_.RayCastRemembered(start, end, remembered), hitPlain);
    if (!hitPlain) return;
    EXPECT_EQ(std::memcmp(&plain.position, &remembered.position, sizeof(plain.position)), 0);
    EXPECT_EQ(std::memcmp(&plain.normal, &remembered.normal, sizeof(plain.normal)), 0);
    EXPECT_EQ(plain.distance, remembered.distance);
    EXPECT_EQ(plain.object, remembered.object);
  }

  static constexpr int kSamples = 33;
  PhysicsManager manager_{nullptr};
  std::vector<float> heights_;
  std::unique_ptr<btHeightfieldTerrainShape> shape_;
  btCollisionObject field_;
  SimBody box_{manager_.GetWorld(), std::make_unique<btBoxShape>(btVector3(1, 1, 1)), 0.0f, btVector3(0, 0, -50)};
};

TEST_F(RememberedRays, AnswerAsThePlainCastWhileTheRestOfTheWorldMoves) {
  struct Ray {
    const char* what;
    eng::Vec3 start;
    eng::Vec3 end;
  };
  // Low rays across the field, a steep one, one that passes over it, one from below.
  const Ray rays[] = {
      {"across from the south-west", {-900, -800, 300}, {900, 700, -100}},
      {"across from the east", {1000, 100, 250}, {-1000, -200, -50}},
      {"straight down", {120, -340, 1000}, {120, -340, -1000}},
      {"over the field", {-900, 0, 800}, {900, 0, 700}},
      {"up from below", {200, 200, -500}, {200, 200, 500}},
  };
  for (int round = 0; round < 2; ++round)  // the second round answers from the memory
    for (const Ray& ray : rays) ExpectSameAnswer(ray.start, ray.end, ray.what);
  PhysicsRayHit hit;
  ASSERT_TRUE(manager_.RayCastRemembered(rays[2].start, rays[2].end, hit));
  EXPECT_EQ(hit.object, &field_);

  // The box stands in the way of the remembered rays: it is hit, as in a plain cast, and the
  // rays it leaves again find the ground.
  MoveBox({120, -340, 200});
  ASSERT_TRUE(manager_.RayCastRemembered(rays[2].start, rays[2].end, hit));
  EXPECT_EQ(hit.object, &box_.body());
  for (const Ray& ray : rays) ExpectSameAnswer(ray.start, ray.end, ray.what);
  MoveBox({0, 0, -5000});
  for (const Ray& ray : rays) ExpectSameAnswer(ray.start, ray.end, ray.what);

  // More rays than the memory holds, twice over: each still answers as the plain cast.
  for (int round = 0; round < 2; ++round)
    for (int k = 0; k < 12; ++k)
      ExpectSameAnswer({-900.0f + 40.0f * k, -800, 300}, {900, 700.0f - 30.0f * k, -100}, "one of many");

  // A field that left the world is no longer hit, even while it is still named.
  manager_.GetWorld()->removeCollisionObject(&field_);
  for (const Ray& ray : rays) ExpectSameAnswer(ray.start, ray.end, ray.what);
  EXPECT_FALSE(manager_.RayCastRemembered(rays[2].start, rays[2].end, hit));
}

// ---- debug drawing ----------------------------------------------------------------------------

TEST(PhysicsDebug, LinesInGameUnitsWithRedOnlyOnRequest) {
  PhysicsManager manager(nullptr);
  SimBody box(manager.GetWorld(), std::make_unique<btBoxShape>(btVector3(1, 1, 1)), 0.0f, btVector3(0, 0, 0));
  int lines = 0, red = 0;
  float reach = 0.0f;
  manager.SetDebugLineFunc([&](const eng::Vec3& a, const eng::Vec3& b, uint32_t argb, float width) {
    ++lines;
    if (argb == 0xFFFF0000u) ++red;
    EXPECT_EQ(width, 1.0f);
    reach = std::max({reach, std::abs(a.x), std::abs(b.x)});
  });
  manager.ScheduleTask(0.0f);  // drawing is off
  EXPECT_EQ(lines, 0);

  manager.SetDebugDraw(true, false);
  manager.SetPaused(true);  // lines are drawn even while paused
  manager.ScheduleTask(0.0f);
  EXPECT_GT(lines, 0);
  EXPECT_NEAR(reach, 50.0f, 0.5f);  // the box's corners, in game units
  EXPECT_EQ(red, 0);

  // A body that may never sleep is drawn in pure red, which shows only with red lines on.
  box.body().setActivationState(DISABLE_DEACTIVATION);
  lines = 0;
  manager.ScheduleTask(0.0f);
  EXPECT_EQ(lines, 0);
  manager.SetDebugDraw(true, true);
  manager.ScheduleTask(0.0f);
  EXPECT_GT(red, 0);

  manager.SetDebugDraw(false, true);
  lines = 0;
  manager.ScheduleTask(0.0f);
  EXPECT_EQ(lines, 0);
}

// ---- the single instance ----------------------------------------------------------------------

TEST(PhysicsInstance, CreatedOnceAndAnnounced) {
  testsupport::RecordingConsole console;
  BLConsole* old = BLGetConsole();
  BLSetConsole(&console);
  EXPECT_EQ(PhysicsManager::GetInstance(), nullptr);
  EXPECT_EQ(PhysicsGetWorld(), nullptr);
  InitPhysics();
  EXPECT_TRUE(console.Printed("init physx"));
  EXPECT_TRUE(console.Printed("physx initialized"));
  PhysicsManager* first = PhysicsManager::GetInstance();
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(first->IsThreaded());  // the engine's pool has no threads here
  PhysicsManager::CreateInstance();
  EXPECT_EQ(PhysicsManager::GetInstance(), first);
  EXPECT_EQ(PhysicsGetWorld(), first->GetWorld());
  PhysicsManager::DestroyInstance();
  EXPECT_EQ(PhysicsManager::GetInstance(), nullptr);
  EXPECT_EQ(PhysicsGetWorld(), nullptr);
  PhysicsManager::DestroyInstance();  // nothing left: nothing happens

  eng::WorkerThreads().SetThreadCount(1);
  PhysicsManager::CreateInstance();
  EXPECT_TRUE(PhysicsManager::GetInstance()->IsThreaded());
  PhysicsManager::DestroyInstance();
  r_physx_usethread.SetBool(false);
  PhysicsManager::CreateInstance();
  EXPECT_FALSE(PhysicsManager::GetInstance()->IsThreaded());
  PhysicsManager::DestroyInstance();
  r_physx_usethread.SetBool(true);
  eng::WorkerThreads().SetThreadCount(0);
  BLSetConsole(old);
}

// ---- bodies come to rest ----------------------------------------------------------------------

TEST_P(PhysicsModes, BoxesAndSpheresComeToRestOnTheGround) {
  auto ground = MakeGround(world());
  struct Drop {
    bool sphere;
    float size;    // half extent or radius, game units
    eng::Vec3 start;
    float restZ;   // height of the centre at rest, game units
  };
  const Drop drops[] = {
      {false, 50.0f, {0, 0, 300}, 50.0f},
      {false, 25.0f, {300, 0, 600}, 25.0f},
      {true, 25.0f, {-300, 0, 200}, 25.0f},
      {true, 60.0f, {0, 300, 900}, 60.0f},
  };
  std::vector<SimBody*> dropped;
  for (const Drop& d : drops) {
    const float s = d.size * kPhysicsScale;
    std::unique_ptr<btCollisionShape> shape;
    if (d.sphere) shape = std::make_unique<btSphereShape>(s);
    else shape = std::make_unique<btBoxShape>(btVector3(s, s, s));
    dropped.push_back(&AddBody(std::move(shape), 5.0f, ToPhysics(d.start)));
  }
  // A box dropped on its edge tips over and lies flat.
  SimBody& tilted = AddBody(std::make_unique<btBoxShape>(btVector3(1, 1, 1)), 5.0f, btVector3(-6, -6, 4),
                             btQuaternion(btVector3(1, 0, 0), 0.6f));

  RecordingOwner follower;
  eng::Vec3 followed;
  follower.onUpdate = [&] { followed = dropped[0]->position(); };
  manager_->RegisterDynamicEntity(&follower);
  RunFrames(*manager_, 300, kPhysicsFixedStep);  // five seconds
  manager_->UnregisterDynamicEntity(&follower);

  for (std::size_t i = 0; i < dropped.size(); ++i) {
    const eng::Vec3 p = dropped[i]->position();
    EXPECT_NEAR(p.z, drops[i].restZ, 1.5f) << "body " << i;
    EXPECT_NEAR(p.x, drops[i].start.x, 1.0f) << "body " << i;
    EXPECT_NEAR(p.y, drops[i].start.y, 1.0f) << "body " << i;
    EXPECT_LT(dropped[i]->body().getLinearVelocity().length(), 0.01f) << "body " << i;
  }
  EXPECT_NEAR(tilted.position().z, 50.0f, 1.5f);
  const btVector3 up = tilted.body().getWorldTransform().getBasis() * btVector3(0, 0, 1);
  EXPECT_GT(std::max({std::abs(up.x()), std::abs(up.y()), std::abs(up.z())}), 0.999f);
  EXPECT_EQ(followed, dropped[0]->position());  // the entity followed the last step
  EXPECT_EQ(follower.updates, 300);
  EXPECT_EQ(manager_->GetStepCount(), 300);
}

}  // namespace
