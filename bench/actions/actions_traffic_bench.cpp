// Path-driven traffic: 300 cars on 30 two-lane map paths (ten cars a path, 600 apart) driven by
// EActionMove at 20 ticks per second, once in Stop mode (the look-ahead asks the collision query
// every tick) and once in Ignore mode (no query) as the reference in the same run. The collision
// query is a plain scan over the cars' positions. Printed per mode: p50 and p99 of the tick
// time, and the share of the tick spent in the collision look-ahead.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/support/folder_main.h"
#include "game/actions/move_action.h"
#include "game/actors/path.h"
#include "game/objects/generic_object.h"
#include "game/scene/escene.h"
#include "game/scene/polygon.h"
#include "game/scene/scene_seams.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace actions_traffic_bench {

namespace {

constexpr int kPaths = 30;
constexpr int kCarsPerPath = 10;
constexpr int kTicks = 200;
constexpr float kTick = 0.05f;

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<std::size_t>(p * static_cast<double>(values.size())))];
}

struct TickSession : SceneGameSession {
  bool Exists() const override { return true; }
  float GetTickLength() const override { return kTick; }
};

// The cars' collision query: every other car within 120 of the pose.
struct ScanRouteFinder : SceneRouteFinder {
  void CollectCollisions(const EGenericObject* object, const eng::Vec3& position, const eng::Mat3& rotation,
                         std::vector<EGenericObject*>& out) const override {
    (void)rotation;
    const double start = Now();
    for (EGenericObject* car : *cars) {
      if (car == object) continue;
      const float dx = car->mPosition.x - position.x, dy = car->mPosition.y - position.y;
      if (dx * dx + dy * dy < 120.0f * 120.0f) out.push_back(car);
    }
    seconds += Now() - start;
  }
  const std::vector<EGenericObject*>* cars = nullptr;
  mutable double seconds = 0.0;
};

class Car : public EGenericObject {
 public:
  Car() : EGenericObject(AK_VEHICLE) {}
};

void Traffic(benchmark::State& state) {
  const int mode = static_cast<int>(state.range(0));
  TickSession session;
  ScanRouteFinder finder;
  SetSceneGameSession(&session);
  SetSceneRouteFinder(&finder);
  std::vector<double> ticks;
  double lookAhead = 0.0, total = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    auto scene = std::make_unique<EScene>(false);
    EPath::RegisterClass();
    std::vector<EGenericObject*> cars;
    finder.cars = &cars;
    finder.seconds = 0.0;
    for (int p = 0; p < kPaths; ++p) {
      auto* path = new EPath();
      Polygon line;
      const float y = static_cast<float>(p) * 1000.0f;
      line.AddPoint(0.0f, y, 0.0f, false);
      line.AddPoint(20000.0f, y, 0.0f, false);
      line.AddPoint(20000.0f, y + 600.0f, 0.0f, false);
      path->SetPoints(line);
      path->SetType(EPath::kForward);
      path->mSpeed = 8.0f + static_cast<float>(p % 3);
      path->mCollisionMode = mode;
      scene->AddActor(path, false);
      const Polygon* lane = path->GetLane(true);
      for (int c = 0; c < kCarsPerPath; ++c) {
        auto* car = new Car();
        car->mPosition = {lane->GetPoint(0)->x + static_cast<float>(c) * 600.0f, lane->GetPoint(0)->y, 0.0f};
        scene->AddActor(car, false);
        car->SetPath(path, true, path->mSpeed + static_cast<float>(c % 2), false);
        EActionMove::PushActionMoveAlongPath(*car, APM_APPEND, path, true);
        cars.push_back(car);
      }
    }
    ticks.clear();
    state.ResumeTiming();
    for (int t = 0; t < kTicks; ++t) {
      const double start = Now();
      for (EGenericObject* car : cars) car->GetActionList().Update();
      ticks.push_back(Now() - start);
    }
    state.PauseTiming();
    for (const double s : ticks) total += s;
    lookAhead += finder.seconds;
    finder.cars = nullptr;
    scene.reset();
    state.ResumeTiming();
  }
  SetSceneRouteFinder(nullptr);
  SetSceneGameSession(nullptr);
  std::printf("traffic %s: 300 cars, tick p50 %.1f us, p99 %.1f us, collision look-ahead %.0f%% of the tick\n",
              mode == 1 ? "Stop" : "Ignore", Percentile(ticks, 0.5) * 1e6, Percentile(ticks, 0.99) * 1e6,
              total > 0.0 ? 100.0 * lookAhead / total : 0.0);
}

}  // namespace

BENCHMARK(Traffic)->Arg(EActionMove::kStop)->Arg(EActionMove::kIgnore)->Iterations(3)->Unit(benchmark::kMillisecond);
ZUN_BENCH_PLAIN_MAIN()

}  // namespace actions_traffic_bench
