// Stepping 200 boxes for 600 steps through the physics manager against the same scene stepped
// directly in Bullet, in the same run; prints how much the manager adds (target: under 10 %) as
// ratios of the medians of wall time (the worker variant waits on another thread). Before timing,
// both must leave the boxes where the other does.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/ratio.h"
#include "engine/threads.h"
#include "physics/physics_manager.h"

namespace {

constexpr int kBoxes = 200;
constexpr int kSteps = 600;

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

  // Where the boxes are: the sum of their coordinates.
  double PositionSum() const {
    double sum = 0.0;
    for (const auto& body : mBodies) {
      const btVector3& p = body->getCenterOfMassPosition();
      sum += p.x() + p.y() + p.z();
    }
    return sum;
  }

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
};

// The reference: a plain Bullet world with the manager's gravity and combining rules.
btScalar Average(const btCollisionObject* a, const btCollisionObject* b) {
  return (a->getFriction() + b->getFriction()) * 0.5f;
}
btScalar AverageRestitution(const btCollisionObject* a, const btCollisionObject* b) {
  return (a->getRestitution() + b->getRestitution()) * 0.5f;
}

// Runs the plain world's steps with the manager's combining rules; the boxes' position sum.
template <class Pause, class Resume>
double StepPlain(Pause pause, Resume resume) {
  const CalculateCombinedCallback friction = gCalculateCombinedFrictionCallback;
  const CalculateCombinedCallback restitution = gCalculateCombinedRestitutionCallback;
  gCalculateCombinedFrictionCallback = Average;
  gCalculateCombinedRestitutionCallback = AverageRestitution;
  double sum = 0.0;
  {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity(btVector3(0, 0, kPhysicsGravityZ));
    Scene scene(&world);
    resume();
    for (int i = 0; i < kSteps; ++i) world.stepSimulation(kPhysicsFixedStep, 0, kPhysicsFixedStep);
    pause();
    sum = scene.PositionSum();
  }
  gCalculateCombinedFrictionCallback = friction;
  gCalculateCombinedRestitutionCallback = restitution;
  return sum;
}

void BM_PlainBullet(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    benchmark::DoNotOptimize(StepPlain([&] { state.PauseTiming(); }, [&] { state.ResumeTiming(); }));
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PlainBullet)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same scene through the manager, one frame of one step at a time as the game runs it, on
// the main thread or on a worker.
template <class Pause, class Resume>
double StepManager(eng::ThreadPool* pool, Pause pause, Resume resume) {
  PhysicsManager manager(pool);
  Scene scene(manager.GetWorld());
  resume();
  for (int i = 0; i < kSteps; ++i) {
    manager.ScheduleTask(kPhysicsFixedStep);
    manager.WaitForTask();
  }
  pause();
  return scene.PositionSum();
}

void RunManager(benchmark::State& state, eng::ThreadPool* pool) {
  for (auto _ : state) {
    state.PauseTiming();
    benchmark::DoNotOptimize(StepManager(pool, [&] { state.PauseTiming(); }, [&] { state.ResumeTiming(); }));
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

}  // namespace

int main(int argc, char** argv) {
  const auto nothing = [] {};
  const double plain = StepPlain(nothing, nothing);
  const double managed = StepManager(nullptr, nothing, nothing);
  eng::ThreadPool pool(1);
  const double worker = StepManager(&pool, nothing, nothing);
  const auto near = [](double a, double b) { return std::abs(a - b) <= 1e-3 * (std::abs(a) + 1.0); };
  benchratio::Check(near(plain, managed), "the manager leaves the boxes where plain Bullet does");
  benchratio::Check(near(plain, worker), "the manager on a worker leaves the boxes where plain Bullet does");
  // The worker line includes handing each frame's step to the worker and back, which the game
  // hides behind the rendering of the frame.
  return benchratio::Run(argc, argv,
                         {
                             {"manager on the main thread / plain Bullet", "BM_ManagerMainThread/real_time",
                              "BM_PlainBullet/real_time", benchratio::Clock::kReal, benchratio::GoalKind::kAtMost, 1.10},
                             {"manager on a worker / plain Bullet", "BM_ManagerWorker/real_time",
                              "BM_PlainBullet/real_time", benchratio::Clock::kReal, benchratio::GoalKind::kAtMost, 1.10},
                         });
}
