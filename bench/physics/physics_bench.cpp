// Stepping 200 boxes for 600 steps through the physics manager against the same scene stepped
// directly in Bullet, in the same run; prints how much the manager adds (target: under 10 %).
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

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

void BM_PlainBullet(benchmark::State& state) {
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
      state.ResumeTiming();
      for (int i = 0; i < kSteps; ++i) world.stepSimulation(kPhysicsFixedStep, 0, kPhysicsFixedStep);
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  gCalculateCombinedFrictionCallback = friction;
  gCalculateCombinedRestitutionCallback = restitution;
}
BENCHMARK(BM_PlainBullet)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same scene through the manager, one frame of one step at a time as the game runs it, on
// the main thread or on a worker.
void RunManager(benchmark::State& state, eng::ThreadPool* pool) {
  for (auto _ : state) {
    state.PauseTiming();
    {
      PhysicsManager manager(pool);
      Scene scene(manager.GetWorld());
      state.ResumeTiming();
      for (int i = 0; i < kSteps; ++i) {
        manager.ScheduleTask(kPhysicsFixedStep);
        manager.WaitForTask();
      }
      state.PauseTiming();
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

// Prints the usual table and keeps the mean time per iteration of each benchmark (from its
// repetitions, or from its "mean" line when only aggregates are reported).
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const std::string name = run.run_name.str();
      if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
        Sum& sum = sums[name];
        sum.seconds += run.real_accumulated_time / static_cast<double>(run.iterations);
        ++sum.count;
      } else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "mean" && run.iterations > 0) {
        means[name] = run.real_accumulated_time / static_cast<double>(run.iterations);
      }
    }
  }

  // Seconds per iteration, or 0 when the benchmark did not run.
  double Time(const std::string& name) const {
    const auto sum = sums.find(name);
    if (sum != sums.end() && sum->second.count > 0) return sum->second.seconds / sum->second.count;
    const auto mean = means.find(name);
    return mean != means.end() ? mean->second : 0.0;
  }

 private:
  struct Sum {
    double seconds = 0.0;
    int count = 0;
  };
  std::map<std::string, Sum> sums;
  std::map<std::string, double> means;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const double plain = reporter.Time("BM_PlainBullet/real_time");
  if (plain <= 0.0) return 0;
  // The worker line includes handing each frame's step to the worker and back, which the game
  // hides behind the rendering of the frame.
  for (const char* name : {"BM_ManagerMainThread/real_time", "BM_ManagerWorker/real_time"}) {
    const double time = reporter.Time(name);
    if (time <= 0.0) continue;
    const double ratio = time / plain;
    std::printf("%s / plain Bullet: %.3f (%+.1f %%, target under +10 %%)\n", name, ratio, (ratio - 1.0) * 100.0);
  }
  return 0;
}
