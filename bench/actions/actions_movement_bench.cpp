// Path following in the town test map: 50, 200 and 500 units (four persons to one car) are each
// ordered with EActionFindPath to a seeded free place; ticks at 20 per second run the route
// finder's frame step and every unit's action list until all have arrived (or 1,200 ticks).
// Printed: p50 and p99 of the tick's processor time once every route is found (the following
// ticks), and the share of those ticks spent in DoSmoothing (both on the steady clock, which the
// profiler's sections read).
// Next to it, DetourCrowd moves the same number of agents from the same places to the same goals
// on a navigation mesh of the same obstacles: p50 and p99 of dtCrowd::update's processor time per
// tick.
#include <benchmark/benchmark.h>

#include <recastnavigation/DetourCrowd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/routefinder/navmesh_reference.h"
#include "bench/support/folder_main.h"
#include "engine/profiling.h"
#include "game/actions/find_path.h"
#include "game/objects/generic_object.h"
#include "game/routefinder/router_environment.h"
#include "game/scene/scene_seams.h"
#include "tools/rfscenario/rfscenario_media.h"
#include "tools/rfscenario/rfscenario_scenes.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace actions_movement_bench {

namespace {

using rfscenario::Mover;

constexpr int kMaxTicks = 1200;
constexpr float kTick = 0.05f;
constexpr float kPersonSpeed = 4.0f;
constexpr float kCarSpeed = 15.0f;

// The processor time of this thread: the ticks are timed by the work they do, not by the
// machine's other load (both the route finder's tick and the crowd's run on this thread).
double Now() { return navref::ThreadCpuSeconds(); }

// The steady clock, for the share of a profiler section in the ticks: the sections read it.
double SteadyNow() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<std::size_t>(p * static_cast<double>(values.size())))];
}

// A game at 20 ticks per second.
struct TickSession : SceneGameSession {
  bool Exists() const override { return true; }
  float GetTickLength() const override { return kTick; }
};

struct Order {
  EGenericObject* unit = nullptr;
  bool person = true;
  eng::Vec3 from, to;
  float heading = 0.0f;
};

// The town test map, read from the installation beside the benchmark's folder; false, with the
// run marked failed, when it cannot be read.
bool BuildMovementTown(rfscenario::BuilderScene& scene, benchmark::State& state) {
  std::string error;
  if (rfscenario::MountInstalledMediaForProgram(error) && scene.Build("rf_town")) return true;
  state.SkipWithError((error.empty() ? scene.GetError() : error).c_str());
  return false;
}

// Seeded free places in the town's lanes, four persons to one car.
std::vector<Order> MakeOrders(rfscenario::BuilderScene& scene, int count) {
  std::mt19937 random(4242u);
  std::uniform_real_distribution<float> place(-1100.0f, 1100.0f), turn(0.0f, 6.2831853f);
  ERouterEnvironment& environment = scene.GetFinder().GetEnvironment();
  std::vector<Order> orders;
  for (int tries = 0; static_cast<int>(orders.size()) < count && tries < 1000000; ++tries) {
    const bool person = orders.size() % 5 != 4;
    const eng::Vec3 half = person ? eng::Vec3{17, 17, 55} : eng::Vec3{108, 58, 40};
    const int column = person ? 9 : 1;
    Order order{nullptr, person, {place(random), place(random), 0.0f}, {place(random), place(random), 0.0f},
                turn(random)};
    if ((order.to - order.from).Length() < 400.0f) continue;
    if (environment.HasBoxCollision(half, {order.from, eng::RotationZ(order.heading)}, column, 0) ||
        environment.HasBoxCollision(half, {order.to, eng::Mat3{}}, column, 0)) {
      continue;
    }
    order.unit = scene.AddUnit(person ? Mover::kPerson : Mover::kCar);
    if (order.unit == nullptr) continue;
    orders.push_back(order);
  }
  return orders;
}

void BM_Movement(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  TickSession session;
  SetSceneGameSession(&session);
  std::vector<double> ticks;
  double smoothing = 0.0;
  double followingSteady = 0.0;
  int arrived = 0;
  int tickCount = 0;
  std::vector<Order> orders;
  for (auto _ : state) {
    rfscenario::BuilderScene scene;
    if (!BuildMovementTown(scene, state)) return;
    orders = MakeOrders(scene, count);
    ERouteFinder& finder = scene.GetFinder();
    for (Order& order : orders) {
      order.unit->mPosition = order.from;
      order.unit->mRotation = eng::RotationZ(order.heading);
      order.unit->SetSpeed(order.person ? kPersonSpeed : kCarSpeed);
      auto* action = order.unit->PushAction<EActionFindPath>(APM_APPEND, order.to.x, order.to.y, 0.0f, 0u);
      if (action != nullptr) action->SetNoStreet(true);
    }
    ticks.clear();
    smoothing = followingSteady = 0.0;
    eng::Profiler& profiler = eng::GetProfiler();
    profiler.Reset();
    for (tickCount = 0; tickCount < kMaxTicks; ++tickCount) {
      profiler.BeginFrame();
      const double began = Now();
      const double beganSteady = SteadyNow();
      finder.Update();
      bool searching = false;
      int busy = 0;
      for (const Order& order : orders) {
        EActionList& list = order.unit->GetActionList();
        if (list.IsEmpty()) continue;
        ++busy;
        list.Update();
        const auto* action = dynamic_cast<const EActionFindPath*>(order.unit->GetCurrentAction());
        if (action != nullptr && action->GetState() != EActionFindPath::kFollowing) searching = true;
      }
      const double took = Now() - began;
      const double tookSteady = SteadyNow() - beganSteady;
      profiler.BeginFrame();
      if (busy == 0) break;
      // The following ticks: every route is there.
      if (!searching) {
        ticks.push_back(took);
        followingSteady += tookSteady;
        if (const eng::Profiler::Section* section = profiler.Find("EActionFindPath::DoSmoothing")) {
          smoothing += section->last;
        }
      }
    }
    arrived = 0;
    for (const Order& order : orders) {
      if (order.unit->GetActionList().IsEmpty()) ++arrived;
    }
  }
  SetSceneGameSession(nullptr);
  const double p50 = Percentile(ticks, 0.5) * 1000.0;
  const double p99 = Percentile(ticks, 0.99) * 1000.0;
  // The section's time over the ticks' time on the same clock, so that a busy machine slows both.
  const double share = followingSteady > 0.0 ? smoothing / followingSteady : 0.0;
  state.counters["units"] = static_cast<double>(orders.size());
  state.counters["arrived"] = arrived;
  state.counters["p50_ms"] = p50;
  state.counters["p99_ms"] = p99;
  state.counters["smoothing_share"] = share;
  std::printf("path following: %zu units, %d arrived in %d ticks; tick p50 %.3f ms, p99 %.3f ms; DoSmoothing %.1f %%\n",
              orders.size(), arrived, tickCount, p50, p99, share * 100.0);

  // DetourCrowd: the same agents from the same places to the same goals.
  rfscenario::BuilderScene scene;
  if (!BuildMovementTown(scene, state)) return;
  orders = MakeOrders(scene, count);
  navref::NavMeshReference reference;
  if (!reference.Build(scene.GetFinder().GetEnvironment(), {-1300, -1300, 0}, {1300, 1300, 0}, 9)) {
    state.SkipWithError("the navigation mesh could not be built");
    return;
  }
  dtCrowd* crowd = dtAllocCrowd();
  crowd->init(static_cast<int>(orders.size()), 60.0f, reference.GetNavMesh());
  for (const Order& order : orders) {
    dtPolyRef startRef = 0, endRef = 0;
    float start[3], end[3];
    if (!reference.Locate(order.from, startRef, start) || !reference.Locate(order.to, endRef, end)) continue;
    dtCrowdAgentParams params{};
    params.radius = order.person ? 14.0f : 60.0f;
    params.height = 110.0f;
    params.maxSpeed = (order.person ? kPersonSpeed : kCarSpeed) * 50.0f;
    params.maxAcceleration = params.maxSpeed * 20.0f;
    params.collisionQueryRange = params.radius * 12.0f;
    params.pathOptimizationRange = params.radius * 30.0f;
    params.separationWeight = 2.0f;
    params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION |
                         DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    const int agent = crowd->addAgent(start, &params);
    if (agent >= 0) crowd->requestMoveTarget(agent, endRef, end);
  }
  std::vector<double> crowdTicks;
  for (int tick = 0; tick < kMaxTicks; ++tick) {
    const double began = Now();
    crowd->update(kTick, nullptr);
    crowdTicks.push_back(Now() - began);
  }
  dtFreeCrowd(crowd);
  state.counters["crowd_p50_ms"] = Percentile(crowdTicks, 0.5) * 1000.0;
  state.counters["crowd_p99_ms"] = Percentile(crowdTicks, 0.99) * 1000.0;
  std::printf("dtCrowd::update: %zu agents, tick p50 %.3f ms, p99 %.3f ms\n", orders.size(),
              Percentile(crowdTicks, 0.5) * 1000.0, Percentile(crowdTicks, 0.99) * 1000.0);
}

BENCHMARK(BM_Movement)->Arg(50)->Arg(200)->Arg(500)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

ZUN_BENCH_PLAIN_MAIN()

}  // namespace actions_movement_bench
