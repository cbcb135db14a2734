// Stepping 200 boxes for 600 steps through the physics manager against the same scene stepped
// directly in Bullet, in the same run; prints how much the manager adds as a ratio of medians
// (goal: at most 1.1). A second pair of cases gives every box an owner that follows it after each
// step and asks for contact reports: through the manager (dynamic list, reports queued and
// delivered) against plain Bullet handing the same reports to the same owners itself.
// Stepping on the main thread compares CPU time; stepping on a worker compares wall time, since
// the main thread waits for the worker. Before timing, each side runs the scene once and both
// must leave the boxes at the same heights and deliver the same number of reports.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include <algorithm>
#include <cstdio>
#include <unordered_map>
#include <utility>
#include <memory>
#include <vector>

#include "bench/support/folder_main.h"
#include "engine/threads.h"
#include "physics/physics_manager.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace physics_bench {

namespace {

constexpr int kBoxes = 200;
constexpr int kSteps = 600;

// An owner attached to a box: counts the reports it receives and reads its box's pose after each
// step, as an entity following its body does.
class BoxOwner : public PhysicsOwner {
 public:
  void MessageFunction(int id, intptr_t paramA, intptr_t) override {
    if (id != kContactMessageId) return;
    const auto* message = reinterpret_cast<const ContactMessage*>(paramA);
    force += message->normalForce;
    ++messages;
  }
  void PostStepUpdate() override {
    const btVector3& origin = body->getWorldTransform().getOrigin();
    height = origin.z() * kPhysicsInvScale;
  }
  btRigidBody* body = nullptr;
  float force = 0.0f;
  float height = 0.0f;
  int messages = 0;
};

// The boxes and the ground, added to a world and removed again when they go.
class Scene {
 public:
  explicit Scene(btDiscreteDynamicsWorld* world) : mWorld(world) {
    mGroundShape = std::make_unique<btBoxShape>(btVector3(50, 50, 1));
    mBoxShape = std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f));
    Add(mGroundShape.get(), 0.0f, btVector3(0, 0, -1));
    // Two layers of 10 × 10 boxes dropped a little apart, so that they land, topple and settle.
    for (int i = 0; i < kBoxes; ++i) {
      const int layer = i / 100, row = (i % 100) / 10, col = i % 10;
      Add(mBoxShape.get(), 1.0f,
          btVector3(static_cast<float>(col) * 1.2f + 0.1f * static_cast<float>(layer),
                    static_cast<float>(row) * 1.2f, 1.0f + 1.5f * static_cast<float>(layer)));
    }
  }
  ~Scene() {
    for (auto& body : mBodies) mWorld->removeRigidBody(body.get());
  }

  // Gives every box an owner that asks for a report when it starts touching something.
  void AttachOwners() {
    mOwners.resize(mBodies.size() - 1);
    for (std::size_t i = 1; i < mBodies.size(); ++i) {
      BoxOwner& owner = mOwners[i - 1];
      owner.body = mBodies[i].get();
      PhysicsSetOwner(*mBodies[i], &owner, 0);
      PhysicsManager::SetContactReport(*mBodies[i], kContactReportStartTouch | kContactReportForces, 0.0f);
    }
  }
  std::vector<BoxOwner>& GetOwners() { return mOwners; }

 private:
  void Add(btCollisionShape* shape, float mass, const btVector3& position) {
    btVector3 inertia(0, 0, 0);
    if (mass > 0.0f) shape->calculateLocalInertia(mass, inertia);
    mMotions.push_back(std::make_unique<btDefaultMotionState>(btTransform(btQuaternion::getIdentity(), position)));
    btRigidBody::btRigidBodyConstructionInfo info(mass, mMotions.back().get(), shape, inertia);
    info.m_friction = 0.5f;
    mBodies.push_back(std::make_unique<btRigidBody>(info));
    mWorld->addRigidBody(mBodies.back().get());
  }

  btDiscreteDynamicsWorld* mWorld;
  std::unique_ptr<btCollisionShape> mGroundShape, mBoxShape;
  std::vector<std::unique_ptr<btDefaultMotionState>> mMotions;
  std::vector<std::unique_ptr<btRigidBody>> mBodies;
  std::vector<BoxOwner> mOwners;
};

// What plain Bullet needs to report contacts the way the manager does: after each step, every
// touching pair with a reporting body that did not touch in the step before becomes one message
// to the first body's owner (or the second's), with the first point, its normal and the pair's
// normal force; then every owner follows its box.
class PlainReports {
 public:
  void AfterStep(btDiscreteDynamicsWorld& world, std::vector<BoxOwner>& owners) {
    btDispatcher* dispatcher = world.getDispatcher();
    mNow.clear();
    for (int i = 0; i < dispatcher->getNumManifolds(); ++i) {
      const btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(i);
      const btCollisionObject* a = manifold->getBody0();
      const btCollisionObject* b = manifold->getBody1();
      if (((PhysicsManager::GetContactReportFlags(*a) | PhysicsManager::GetContactReportFlags(*b)) &
           kContactReportStartTouch) == 0)
        continue;
      int first = -1;
      btVector3 impulse(0, 0, 0);
      for (int p = 0; p < manifold->getNumContacts(); ++p) {
        const btManifoldPoint& point = manifold->getContactPoint(p);
        if (point.getDistance() > kPhysicsSkinWidth) continue;
        if (first < 0) first = p;
        impulse += point.m_normalWorldOnB * point.getAppliedImpulse();
      }
      if (first < 0) continue;
      const auto key = a < b ? std::make_pair(a, b) : std::make_pair(b, a);
      if (!mNow.emplace(key, true).second) continue;
      if (mBefore.count(key) != 0) continue;
      ContactMessage message{};
      PhysicsGetOwners(*a, message.owners0);
      PhysicsGetOwners(*b, message.owners1);
      const btManifoldPoint& point = manifold->getContactPoint(first);
      const btVector3 at = point.getPositionWorldOnB() * kPhysicsInvScale;
      const btVector3 normal = point.m_normalWorldOnB * kPhysicsInvScale;
      message.point = {at.x(), at.y(), at.z(), 1.0f};
      message.normal = {normal.x(), normal.y(), normal.z(), 1.0f};
      message.normalForce = impulse.length() / kPhysicsFixedStep;
      void* target = message.owners0[0] != nullptr ? message.owners0[0] : message.owners1[0];
      if (target != nullptr)
        static_cast<PhysicsOwner*>(target)->MessageFunction(kContactMessageId, reinterpret_cast<intptr_t>(&message),
                                                            kContactMessageSize);
    }
    std::swap(mBefore, mNow);
    for (BoxOwner& owner : owners) owner.PostStepUpdate();
  }

 private:
  struct PairHash {
    std::size_t operator()(const std::pair<const btCollisionObject*, const btCollisionObject*>& k) const {
      return std::hash<const void*>()(k.first) * 31u ^ std::hash<const void*>()(k.second);
    }
  };
  std::unordered_map<std::pair<const btCollisionObject*, const btCollisionObject*>, bool, PairHash> mBefore, mNow;
};

// The reference: a plain Bullet world with the manager's gravity and combining rules.
btScalar Average(const btCollisionObject* a, const btCollisionObject* b) {
  return (a->getFriction() + b->getFriction()) * 0.5f;
}
btScalar AverageRestitution(const btCollisionObject* a, const btCollisionObject* b) {
  return (a->getRestitution() + b->getRestitution()) * 0.5f;
}

// `reports`: owners on every box with contact reports, handled after each step.
void RunPlainBullet(benchmark::State& state, bool reports) {
  const CalculateCombinedCallback friction = gCalculateCombinedFrictionCallback;
  const CalculateCombinedCallback restitution = gCalculateCombinedRestitutionCallback;
  gCalculateCombinedFrictionCallback = Average;
  gCalculateCombinedRestitutionCallback = AverageRestitution;
  for (auto _ : state) {
    state.PauseTiming();
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity(btVector3(0, 0, kPhysicsGravityZ));
    {
      Scene scene(&world);
      PlainReports plain;
      if (reports) scene.AttachOwners();
      state.ResumeTiming();
      for (int i = 0; i < kSteps; ++i) {
        world.stepSimulation(kPhysicsFixedStep, 0, kPhysicsFixedStep);
        if (reports) plain.AfterStep(world, scene.GetOwners());
      }
      state.PauseTiming();
      int messages = 0;
      for (const BoxOwner& owner : scene.GetOwners()) messages += owner.messages;
      benchmark::DoNotOptimize(messages);
      if (reports) state.counters["reports"] = messages;
    }
    state.ResumeTiming();
  }
  gCalculateCombinedFrictionCallback = friction;
  gCalculateCombinedRestitutionCallback = restitution;
}

void BM_PlainBullet(benchmark::State& state) { RunPlainBullet(state, false); }
BENCHMARK(BM_PlainBullet)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainBulletReports(benchmark::State& state) { RunPlainBullet(state, true); }
BENCHMARK(BM_PlainBulletReports)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same scene through the manager, one frame of one step at a time as the game runs it, on
// the main thread or on a worker.
void RunManager(benchmark::State& state, eng::ThreadPool* pool, bool reports = false) {
  for (auto _ : state) {
    state.PauseTiming();
    {
      PhysicsManager manager(pool);
      Scene scene(manager.GetWorld());
      if (reports) {
        scene.AttachOwners();
        for (BoxOwner& owner : scene.GetOwners()) manager.RegisterDynamicEntity(&owner);
      }
      state.ResumeTiming();
      for (int i = 0; i < kSteps; ++i) {
        manager.ScheduleTask(kPhysicsFixedStep);
        manager.WaitForTask();
      }
      state.PauseTiming();
      int messages = 0;
      for (BoxOwner& owner : scene.GetOwners()) {
        messages += owner.messages;
        manager.UnregisterDynamicEntity(&owner);
      }
      benchmark::DoNotOptimize(messages);
      if (reports) state.counters["reports"] = messages;
    }
    state.ResumeTiming();
  }
}

void BM_ManagerMainThread(benchmark::State& state) { RunManager(state, nullptr); }
BENCHMARK(BM_ManagerMainThread)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ManagerWorker(benchmark::State& state) {
  eng::ThreadPool pool(1);
  RunManager(state, &pool);
}
BENCHMARK(BM_ManagerWorker)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ManagerReports(benchmark::State& state) { RunManager(state, nullptr, true); }
BENCHMARK(BM_ManagerReports)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ManagerWorkerReports(benchmark::State& state) {
  eng::ThreadPool pool(1);
  RunManager(state, &pool, true);
}
BENCHMARK(BM_ManagerWorkerReports)->Unit(benchmark::kMillisecond)->UseRealTime();

// What one run of the scene leaves: the boxes' heights in box order (as their owners read them
// after the last step) and the reports the owners received.
struct PhysicsBenchOutcome {
  std::vector<float> heights;
  int reports = 0;
};

PhysicsBenchOutcome OutcomeOf(std::vector<BoxOwner>& owners) {
  PhysicsBenchOutcome outcome;
  for (const BoxOwner& owner : owners) {
    outcome.heights.push_back(owner.height);
    outcome.reports += owner.messages;
  }
  return outcome;
}

PhysicsBenchOutcome PlainBulletOutcome() {
  const CalculateCombinedCallback friction = gCalculateCombinedFrictionCallback;
  const CalculateCombinedCallback restitution = gCalculateCombinedRestitutionCallback;
  gCalculateCombinedFrictionCallback = Average;
  gCalculateCombinedRestitutionCallback = AverageRestitution;
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
  world.setGravity(btVector3(0, 0, kPhysicsGravityZ));
  PhysicsBenchOutcome outcome;
  {
    Scene scene(&world);
    PlainReports plain;
    scene.AttachOwners();
    for (int i = 0; i < kSteps; ++i) {
      world.stepSimulation(kPhysicsFixedStep, 0, kPhysicsFixedStep);
      plain.AfterStep(world, scene.GetOwners());
    }
    outcome = OutcomeOf(scene.GetOwners());
  }
  gCalculateCombinedFrictionCallback = friction;
  gCalculateCombinedRestitutionCallback = restitution;
  return outcome;
}

PhysicsBenchOutcome ManagerOutcome(eng::ThreadPool* pool) {
  PhysicsManager manager(pool);
  Scene scene(manager.GetWorld());
  scene.AttachOwners();
  for (BoxOwner& owner : scene.GetOwners()) manager.RegisterDynamicEntity(&owner);
  for (int i = 0; i < kSteps; ++i) {
    manager.ScheduleTask(kPhysicsFixedStep);
    manager.WaitForTask();
  }
  PhysicsBenchOutcome outcome = OutcomeOf(scene.GetOwners());
  for (BoxOwner& owner : scene.GetOwners()) manager.UnregisterDynamicEntity(&owner);
  return outcome;
}

void CheckPhysicsAnswers() {
  const PhysicsBenchOutcome plain = PlainBulletOutcome();
  std::printf("plain Bullet: %d reports, box heights %.3f to %.3f\n", plain.reports,
              static_cast<double>(*std::min_element(plain.heights.begin(), plain.heights.end())),
              static_cast<double>(*std::max_element(plain.heights.begin(), plain.heights.end())));
  benchratio::Check(plain.reports > 0, "the boxes report their contacts");
  eng::ThreadPool pool(1);
  for (eng::ThreadPool* on : {static_cast<eng::ThreadPool*>(nullptr), &pool}) {
    const PhysicsBenchOutcome managed = ManagerOutcome(on);
    std::printf("manager (%s): %d reports\n", on == nullptr ? "main thread" : "worker", managed.reports);
    benchratio::Check(managed.heights == plain.heights, "the manager leaves the boxes where plain Bullet does");
    benchratio::Check(managed.reports == plain.reports, "the manager delivers the reports plain Bullet does");
  }
}

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  CheckPhysicsAnswers();
  using benchratio::Clock;
  using benchratio::GoalKind;
  // The worker lines include handing each frame's step to the worker and back, which the game
  // hides behind the rendering of the frame.
  return benchratio::Run(argc, argv,
                         {
                             {"200 boxes, manager on the main thread against plain Bullet",
                              "BM_ManagerMainThread/real_time", "BM_PlainBullet/real_time", Clock::kCpu,
                              GoalKind::kAtMost, 1.1},
                             {"200 boxes, manager's worker against plain Bullet", "BM_ManagerWorker/real_time",
                              "BM_PlainBullet/real_time", Clock::kReal, GoalKind::kAtMost, 1.1},
                             {"200 boxes with reports, manager against plain Bullet",
                              "BM_ManagerReports/real_time", "BM_PlainBulletReports/real_time", Clock::kCpu,
                              GoalKind::kAtMost, 1.1},
                             {"200 boxes with reports, manager's worker against plain Bullet",
                              "BM_ManagerWorkerReports/real_time", "BM_PlainBulletReports/real_time", Clock::kReal,
                              GoalKind::kAtMost, 1.1},
                         });
}

}  // namespace physics_bench
