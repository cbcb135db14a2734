// One frame's orders in the town test map: 100 civilians and 20 cars each start a free-terrain search
// and 10 helicopters a helicopter search in the same frame; frames are stepped
// (ERouteFinder::Update once each) until the last result is read. The route finder and the
// searches run on a step clock: the thread's CPU time, which also notes the time between any two
// of its readings. The scheduler reads it around each search's slice and a free-terrain search
// after each cycle, so the longest gap is the longest indivisible step of Update (one cycle of a
// free-terrain search, a whole helicopter search) measured on its own. Printed: p50, p99 and max
// of Update's CPU time per frame, the longest single step and the frames until the last result;
// the goal is p99 within 12 ms plus the longest single step, that step itself within 2 ms.
// Then each order's search runs alone, whole, and its CPU time is printed as a distribution
// (p50, p99, max) per mover: persons, cars and helicopters.
// Next to it, Detour's dtPathQueue serves the 100 civilians' requests over a navigation mesh of
// the same shapes with a per-frame iteration budget calibrated to take about as long per frame.
// Every frame time here is the thread's CPU time, so a busy machine does not lengthen it.
// A second frame loop orders 20 vehicles across the street city at once: their street searches
// run whole in the first frame; its p99 frame time is printed.
// A third gathers: a leader's EActionFollow takes 50 civilians around it in one tick, each
// queues its walk after the leader and starts its search in that tick; the frames are stepped
// until the last result, and the p99 frame time is printed next to the town frame's above.
#include <benchmark/benchmark.h>

#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/DetourPathQueue.h>

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "bench/routefinder/navmesh_reference.h"
#include "bench/support/folder_main.h"
#include "engine/timer.h"
#include "game/actions/action_registry.h"
#include "game/actions/find_path.h"
#include "game/actions/follow_actions.h"
#include "game/objects/person_prototype.h"
#include "game/persons/person.h"
#include "game/scene/scene_seams.h"
#include "game/routefinder/local_search.h"
#include "game/routefinder/router_environment.h"
#include "game/routefinder/router_path.h"
#include "game/routefinder/router_target.h"
#include "tools/rfscenario/rfscenario_media.h"
#include "tools/rfscenario/rfscenario_scenes.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace routefinder_frame_bench {

namespace {

using rfscenario::Mover;

constexpr int kCivilians = 100;
constexpr int kVehicles = 20;
constexpr int kHelicopters = 10;
constexpr int kMaxFrames = 100000;
constexpr double kBudgetMs = 12.0;


// The step clock: the thread's CPU time, noting the longest time between two readings since the
// last Reset (a reading that follows the benchmark's own code between frames is not a step).
class StepClock final : public eng::Clock {
 public:
  double Now() const override {
    const double now = navref::ThreadCpuSeconds();
    if (mLast >= 0.0) mLongest = std::max(mLongest, now - mLast);
    mLast = now;
    return now;
  }
  // Starts a frame: the next reading measures nothing.
  void BeginFrame() const { mLast = -1.0; }
  void ResetLongest() { mLongest = 0.0; }
  double GetLongest() const { return mLongest; }

 private:
  mutable double mLast = -1.0;
  mutable double mLongest = 0.0;
};

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<std::size_t>(p * static_cast<double>(values.size())))];
}

// The town frame's p99 (ms), for the gathering's line; negative until it has run.
double gTownFrameP99 = -1.0;

struct Order {
  EGenericObject* unit = nullptr;
  eng::Vec3 from, to;
  float heading = 0.0f;
  bool helicopter = false;
  bool car = false;
};

// The town test map, read from the installation beside the benchmark's folder; false, with the
// run marked failed, when it cannot be read.
bool BuildFrameTown(rfscenario::BuilderScene& scene, benchmark::State& state) {
  std::string error;
  if (rfscenario::MountInstalledMediaForProgram(error) && scene.Build("rf_town")) return true;
  state.SkipWithError((error.empty() ? scene.GetError() : error).c_str());
  return false;
}

// Seeded free places in the town's lanes for each unit.
std::vector<Order> MakeOrders(rfscenario::BuilderScene& scene) {
  std::mt19937 random(99u);
  std::uniform_real_distribution<float> place(-1100.0f, 1100.0f), turn(0.0f, 6.2831853f);
  ERouterEnvironment& environment = scene.GetFinder().GetEnvironment();
  std::vector<Order> orders;
  auto addOrders = [&](Mover mover, int count, const eng::Vec3& half, int column) {
    for (int made = 0, tries = 0; made < count && tries < 100000; ++tries) {
      Order order{nullptr, {place(random), place(random), 0.0f}, {place(random), place(random), 0.0f}, turn(random)};
      if ((order.to - order.from).Length() < 400.0f) continue;
      if (environment.HasBoxCollision(half, {order.from, eng::RotationZ(order.heading)}, column, 0) ||
          environment.HasBoxCollision(half, {order.to, eng::Mat3{}}, column, 0))
        continue;
      order.unit = scene.AddUnit(mover);
      order.car = mover == Mover::kCar;
      orders.push_back(order);
      ++made;
    }
  };
  addOrders(Mover::kPerson, kCivilians, {17, 17, 55}, 9);
  addOrders(Mover::kCar, kVehicles, {108, 58, 40}, 1);
  // The helicopters start over the town at flight height and cross it.
  for (int i = 0; i < kHelicopters; ++i) {
    Order order{nullptr, {place(random), place(random), 1000.0f}, {place(random), place(random), 0.0f}, turn(random)};
    order.helicopter = true;
    order.unit = scene.AddUnit(Mover::kHelicopter);
    orders.push_back(order);
  }
  return orders;
}

// Starts the order's search in the route finder.
void StartOrder(ERouteFinder& finder, const Order& order, const EPointTarget* target) {
  if (order.helicopter) {
    finder.StartHeliSearch(order.unit, {order.from, eng::RotationZ(order.heading)}, target, 0, -1);
  } else {
    finder.StartLocalSearch(order.unit, {order.from, eng::RotationZ(order.heading)}, target, 0);
  }
}

constexpr double kLongestStepGoalMs = 2.0;

void BM_Frame(benchmark::State& state) {
  rfscenario::BuilderScene scene;
  if (!BuildFrameTown(scene, state)) return;
  const std::vector<Order> orders = MakeOrders(scene);
  ERouteFinder& finder = scene.GetFinder();
  StepClock clock;
  finder.SetClock(&clock);
  ERouterLocalSearch::SetClock(&clock);
  std::vector<double> frames;
  int lastFrame = 0;
  clock.ResetLongest();
  for (auto _ : state) {
    frames.clear();
    std::vector<std::unique_ptr<EPointTarget>> targets;
    for (const Order& order : orders) {
      targets.push_back(std::make_unique<EPointTarget>(eng::Vec4{order.to.x, order.to.y, 0.0f, 1.0f}));
      StartOrder(finder, order, targets.back().get());
    }
    std::vector<bool> done(orders.size(), false);
    std::size_t remaining = orders.size();
    for (int frame = 1; frame <= kMaxFrames && remaining > 0; ++frame) {
      clock.BeginFrame();
      const double began = navref::ThreadCpuSeconds();
      finder.Update();
      frames.push_back(navref::ThreadCpuSeconds() - began);
      for (std::size_t i = 0; i < orders.size(); ++i) {
        if (done[i]) continue;
        ERouterPath path;
        const int32_t result = finder.GetSearchResult(orders[i].unit, path);
        if (result != ERouterSearch::kComputing) {
          done[i] = true;
          --remaining;
          lastFrame = frame;
        }
      }
    }
  }
  const double p50 = Percentile(frames, 0.5) * 1000.0;
  const double p99 = Percentile(frames, 0.99) * 1000.0;
  gTownFrameP99 = p99;
  const double longest = frames.empty() ? 0.0 : *std::max_element(frames.begin(), frames.end()) * 1000.0;
  // The longest indivisible step, timed on its own by the step clock: the scheduler checks the
  // budget only between steps, so a frame may run over by up to one step.
  const double step = clock.GetLongest() * 1000.0;
  finder.SetClock(nullptr);
  ERouterLocalSearch::SetClock(nullptr);
  state.counters["units"] = static_cast<double>(orders.size());
  state.counters["p50_ms"] = p50;
  state.counters["p99_ms"] = p99;
  state.counters["max_ms"] = longest;
  state.counters["longest_step_ms"] = step;
  state.counters["frames"] = lastFrame;
  std::printf("route finder: %zu orders, %d frames until the last result, per frame (CPU) p50 %.3f ms, p99 %.3f ms, "
              "max %.3f ms; longest single step %.3f ms (goal <= %.1f ms: %s); p99 <= %.1f ms + step = %.3f ms: %s\n",
              orders.size(), lastFrame, p50, p99, longest, step, kLongestStepGoalMs,
              benchratio::Verdict(step <= kLongestStepGoalMs), kBudgetMs, kBudgetMs + step,
              benchratio::Verdict(p99 <= kBudgetMs + step));

  // Each order's search alone, computed whole: its CPU time by mover.
  std::vector<double> cpu[3];
  const char* const kMoverNames[3] = {"persons", "cars", "helicopters"};
  for (std::size_t i = 0; i < orders.size(); ++i) {
    const Order& order = orders[i];
    const EPointTarget target(eng::Vec4{order.to.x, order.to.y, 0.0f, 1.0f});
    const double began = navref::ThreadCpuSeconds();
    StartOrder(finder, order, &target);
    ERouterSearch* search = finder.FindSearch(order.unit);
    while (search != nullptr && search->GetState() == ERouterSearch::kComputing) search->Compute(1e9);
    const double spent = navref::ThreadCpuSeconds() - began;
    ERouterPath path;
    finder.GetSearchResult(order.unit, path);
    const int kind = order.helicopter ? 2 : (order.car ? 1 : 0);
    cpu[kind].push_back(spent * 1000.0);
  }
  for (int kind = 0; kind < 3; ++kind) {
    const std::vector<double>& v = cpu[kind];
    std::printf("search CPU per %s (%zu searches, each alone and whole): p50 %.3f ms, p99 %.3f ms, max %.3f ms\n",
                kMoverNames[kind], v.size(), Percentile(v, 0.5), Percentile(v, 0.99),
                v.empty() ? 0.0 : *std::max_element(v.begin(), v.end()));
    state.counters[std::string(kMoverNames[kind]) + "_p99_ms"] = Percentile(v, 0.99);
  }

  // Detour's path queue over the same shapes, the civilians' requests only.
  navref::NavMeshReference reference;
  if (!reference.Build(finder.GetEnvironment(), {-1300, -1300, 0}, {1300, 1300, 0}, 9)) {
    state.SkipWithError("the navigation mesh could not be built");
    return;
  }
  auto runQueue = [&](int iterations, std::vector<double>& times) {
    dtPathQueue queue;
    queue.init(4096, 65535, reference.GetNavMesh());
    std::deque<int> pending;
    for (int i = 0; i < kCivilians && i < static_cast<int>(orders.size()); ++i) pending.push_back(i);
    std::vector<std::pair<int, dtPathQueueRef>> running;
    int frameCount = 0;
    static dtPolyRef path[4096];
    while ((!pending.empty() || !running.empty()) && frameCount < kMaxFrames) {
      ++frameCount;
      const double began = navref::ThreadCpuSeconds();
      while (!pending.empty()) {
        const Order& order = orders[static_cast<std::size_t>(pending.front())];
        dtPolyRef startRef = 0, endRef = 0;
        float start[3], end[3];
        if (!reference.Locate(order.from, startRef, start) || !reference.Locate(order.to, endRef, end)) {
          pending.pop_front();
          continue;
        }
        const dtPathQueueRef ref = queue.request(startRef, endRef, start, end, &reference.GetFilter());
        if (ref == DT_PATHQ_INVALID) break;
        running.emplace_back(pending.front(), ref);
        pending.pop_front();
      }
      queue.update(iterations);
      for (auto it = running.begin(); it != running.end();) {
        const dtStatus status = queue.getRequestStatus(it->second);
        if (dtStatusInProgress(status)) {
          ++it;
          continue;
        }
        int size = 0;
        queue.getPathResult(it->second, path, &size, 4096);
        it = running.erase(it);
      }
      times.push_back(navref::ThreadCpuSeconds() - began);
    }
    return frameCount;
  };
  // Calibrate the iteration budget so that a frame takes about the route finder's p50.
  int iterations = 100;
  std::vector<double> times;
  for (int round = 0; round < 6; ++round) {
    times.clear();
    runQueue(iterations, times);
    const double median = Percentile(times, 0.5) * 1000.0;
    if (median <= 0.0 || p50 <= 0.0) break;
    const double scale = std::clamp(p50 / median, 0.25, 4.0);
    iterations = std::max(1, static_cast<int>(iterations * scale));
    if (std::fabs(scale - 1.0) < 0.1) break;
  }
  times.clear();
  const int detourFrames = runQueue(iterations, times);
  state.counters["detour_iterations"] = iterations;
  state.counters["detour_p50_ms"] = Percentile(times, 0.5) * 1000.0;
  state.counters["detour_p99_ms"] = Percentile(times, 0.99) * 1000.0;
  state.counters["detour_frames"] = detourFrames;
  std::printf("dtPathQueue: %d person requests, %d iterations a frame, %d frames, per frame p50 %.3f ms, p99 %.3f "
              "ms (mesh built in %.1f ms)\n",
              std::min(kCivilians, static_cast<int>(orders.size())), iterations, detourFrames,
              Percentile(times, 0.5) * 1000.0, Percentile(times, 0.99) * 1000.0, reference.GetBuildSeconds() * 1000.0);
}

BENCHMARK(BM_Frame)->Iterations(1)->Unit(benchmark::kMillisecond);

// 20 vehicles ordered across the street city in one frame, from seeded points near its west edge
// to seeded points near its east edge.
void BM_StreetFrame(benchmark::State& state) {
  rfscenario::BuilderScene scene;
  scene.Build("rf_streets");
  ERouteFinder& finder = scene.GetFinder();
  std::mt19937 random(102u);
  std::uniform_real_distribution<float> y(-4500.0f, 4500.0f), x(0.0f, 800.0f);
  struct StreetOrder {
    EGenericObject* unit;
    eng::Vec3 from;
    std::unique_ptr<EPointTarget> target;
  };
  std::vector<StreetOrder> orders;
  for (int i = 0; i < kVehicles; ++i) {
    const eng::Vec3 from{-6000.0f + x(random), y(random), 0.0f};
    const eng::Vec4 to{6000.0f - x(random), y(random), 0.0f, 1.0f};
    orders.push_back({scene.AddUnit(Mover::kCar), from, std::make_unique<EPointTarget>(to)});
  }
  std::vector<double> frames;
  int lastFrame = 0;
  int routes = 0;
  for (auto _ : state) {
    frames.clear();
    routes = 0;
    for (const auto& order : orders)
      finder.StartStreetSearch(order.unit, {order.from, eng::Mat3{}}, order.target.get(), 0, ST_CARSTREET, 0);
    std::size_t remaining = orders.size();
    std::vector<bool> done(orders.size(), false);
    for (int frame = 1; frame <= kMaxFrames && remaining > 0; ++frame) {
      const double began = navref::ThreadCpuSeconds();
      finder.Update();
      frames.push_back(navref::ThreadCpuSeconds() - began);
      for (std::size_t i = 0; i < orders.size(); ++i) {
        if (done[i]) continue;
        const StreetOrder& order = orders[i];
        ERouterPath path;
        const int32_t result = finder.GetSearchResult(order.unit, path);
        if (result == ERouterSearch::kComputing) continue;
        done[i] = true;
        --remaining;
        lastFrame = frame;
        routes += result == ERouterSearch::kSuccess ? 1 : 0;
      }
    }
  }
  const double p99 = Percentile(frames, 0.99) * 1000.0;
  state.counters["p99_ms"] = p99;
  state.counters["frames"] = lastFrame;
  state.counters["routes"] = routes;
  std::printf("street city: %d vehicles ordered across, %d street routes, %d frames until the last result, per "
              "frame p99 %.3f ms\n",
              kVehicles, routes, lastFrame, p99);
}
BENCHMARK(BM_StreetFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

// The session the actions ask: 20 ticks a second.
struct GatherSession : SceneGameSession {
  bool Exists() const override { return true; }
  float GetTickLength() const override { return 0.05f; }
  float GetGameTime() const override { return static_cast<float>(ticks) * 0.05f; }
  int64_t GetTicksSinceStart() const override { return ticks; }
  int64_t ticks = 0;
};

constexpr int kGathered = 50;

// A leader south of the town block gathers 50 civilians standing around it within 240 in one
// tick: EActionFollow queues each one's walk after it, and each walk starts its search in the
// same tick. The route finder's frames then run until the last result is read.
void BM_GatherFrame(benchmark::State& state) {
  EnsureActionClassesRegistered();
  GatherSession session;
  SetSceneGameSession(&session);
  PersonPrototype civilian(BLWString(u"Persons"), BLWString(u"civilian"), BLWString(u"civilian.zqp"));
  civilian.mRole = PRT_CIVILIAN;
  std::vector<double> frames;
  int lastFrame = 0;
  int joined = 0;
  int searches = 0;
  for (auto _ : state) {
    state.PauseTiming();
    rfscenario::BuilderScene scene;
    if (!BuildFrameTown(scene, state)) return;
    ERouteFinder& finder = scene.GetFinder();
    const eng::Vec3 centre{0.0f, -1150.0f, 0.0f};
    EGenericObject* leader = scene.AddUnit(Mover::kPerson, new EPerson(&civilian));
    leader->SetTransform(centre, eng::Mat3::Identity());
    std::vector<EGenericObject*> crowd;
    std::mt19937 random(50u);
    std::uniform_real_distribution<float> angle(0.0f, 6.2831853f), distance(60.0f, 240.0f);
    for (int i = 0; i < kGathered; ++i) {
      const float a = angle(random);
      const float r = distance(random);
      EGenericObject* person = scene.AddUnit(Mover::kPerson, new EPerson(&civilian));
      person->SetTransform(centre + eng::Vec3{std::cos(a) * r, std::sin(a) * r, 0.0f}, eng::RotationZ(a));
      crowd.push_back(person);
    }
    leader->PushAction<EActionFollow>(APM_APPEND);
    frames.clear();
    state.ResumeTiming();
    // The tick: the leader's sweep, then each civilian's first step of its walk.
    ++session.ticks;
    leader->TickActions();
    for (EGenericObject* person : crowd) person->TickActions();
    joined = 0;
    searches = 0;
    for (EGenericObject* person : crowd) {
      joined += dynamic_cast<const EActionFindPath*>(person->GetCurrentAction()) != nullptr ? 1 : 0;
      searches += finder.FindSearch(person) != nullptr ? 1 : 0;
    }
    std::vector<bool> done(crowd.size(), false);
    std::size_t remaining = static_cast<std::size_t>(searches);
    for (std::size_t i = 0; i < crowd.size(); ++i) done[i] = finder.FindSearch(crowd[i]) == nullptr;
    for (int frame = 1; frame <= kMaxFrames && remaining > 0; ++frame) {
      const double began = navref::ThreadCpuSeconds();
      finder.Update();
      frames.push_back(navref::ThreadCpuSeconds() - began);
      for (std::size_t i = 0; i < crowd.size(); ++i) {
        const ERouterSearch* search = done[i] ? nullptr : finder.FindSearch(crowd[i]);
        if (search == nullptr || search->GetState() == ERouterSearch::kComputing) continue;
        done[i] = true;
        --remaining;
        lastFrame = frame;
      }
    }
    state.PauseTiming();
    for (EGenericObject* person : crowd) person->ClearActions();
    leader->ClearActions();
    state.ResumeTiming();
  }
  SetSceneGameSession(nullptr);
  const double p99 = Percentile(frames, 0.99) * 1000.0;
  state.counters["joined"] = joined;
  state.counters["searches"] = searches;
  state.counters["p99_ms"] = p99;
  state.counters["frames"] = lastFrame;
  char town[64] = "not run";
  if (gTownFrameP99 >= 0.0) std::snprintf(town, sizeof town, "%.3f ms", gTownFrameP99);
  std::printf("gathering: %d civilians joined the leader in one tick, %d searches started, %d frames until the last "
              "result, per frame p99 %.3f ms (town frame p99 %s, budget %.1f ms)\n",
              joined, searches, lastFrame, p99, town, kBudgetMs);
}
BENCHMARK(BM_GatherFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

// The frames print their own goals; no pair of this program is timed against another.
ZUN_BENCH_MAIN(int argc, char** argv) { return benchratio::Run(argc, argv, {}); }

}  // namespace routefinder_frame_bench
