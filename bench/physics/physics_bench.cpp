// Stepping 200 boxes for 600 steps through the physics manager against the same scene stepped
// directly in Bullet, in the same run; prints how much the manager adds (target: under 10 %).
// A second pair of cases gives every box an owner that follows it after each step and asks for
// contact reports: through the manager (dynamic list, reports queued and delivered) against
// plain Bullet handing the same reports to the same owners itself.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include <cstdio>
#include <map>
#include <unordered_map>
#include <utility>
#include <memory>
#include <string>
#include <vector>

#include "engine/threads.h"
#include "physics/physics_manager.h"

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
  // The worker lines include handing each frame's step to the worker and back, which the game
  // hides behind the rendering of the frame.
  const struct {
    const char* reference;
    const char* name;
  } pairs[] = {
      {"BM_PlainBullet/real_time", "BM_ManagerMainThread/real_time"},
      {"BM_PlainBullet/real_time", "BM_ManagerWorker/real_time"},
      {"BM_PlainBulletReports/real_time", "BM_ManagerReports/real_time"},
      {"BM_PlainBulletReports/real_time", "BM_ManagerWorkerReports/real_time"},
  };
  for (const auto& pair : pairs) {
    const double plain = reporter.Time(pair.reference);
    const double time = reporter.Time(pair.name);
    if (plain <= 0.0 || time <= 0.0) continue;
    const double ratio = time / plain;
    std::printf("%s / %s: %.3f (%+.1f %%, target under +10 %%)\n", pair.name, pair.reference, ratio,
                (ratio - 1.0) * 100.0);
  }
  return 0;
}
