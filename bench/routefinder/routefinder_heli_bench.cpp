// Helicopter searches in the no-flight maze of the scenario runner's builder scene: 200 seeded
// flights across the maze (from the ground and from flight height, some with a landing heading)
// are searched once each. Printed: p50 and p99 of one search's time and the collision queries of
// the take-off and landing checks per search. The reference is the same searches with every
// obstacle ignored (flag 0x80) in the same run: the difference is the cost of the way round the
// no-flight areas.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "bench/support/folder_main.h"
#include "game/routefinder/heli_search.h"
#include "game/routefinder/router_target.h"
#include "tools/rfscenario/rfscenario_scenes.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace routefinder_heli_bench {

namespace {

constexpr int kFlights = 200;

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<std::size_t>(p * static_cast<double>(values.size())))];
}

struct Flight {
  eng::Vec3 from, to;
  float heading = 0.0f;
  int32_t flags = 0;
  float landing = -1.0f;
};

std::vector<Flight> MakeFlights() {
  std::mt19937 random(105u);
  std::uniform_real_distribution<float> west(-3500.0f, -2000.0f), east(2000.0f, 3500.0f), y(-3000.0f, 3000.0f),
      turn(0.0f, 6.2831853f);
  std::vector<Flight> flights;
  for (int i = 0; i < kFlights; ++i) {
    Flight f;
    f.from = {west(random), y(random), i % 2 == 0 ? 0.0f : 1000.0f};
    f.to = {east(random), y(random), 0.0f};
    f.heading = turn(random);
    if (i % 3 == 0) {
      f.flags = ERouterHeliSearch::kLandingHeadingFlag;
      f.landing = turn(random);
    }
    flights.push_back(f);
  }
  return flights;
}

void Run(benchmark::State& state, int32_t extraFlags) {
  rfscenario::BuilderScene scene;
  scene.Build("noflight");
  EGenericObject* heli = scene.AddUnit(rfscenario::Mover::kHelicopter);
  const std::vector<Flight> flights = MakeFlights();
  std::vector<double> times;
  int succeeded = 0;
  const int64_t queriesBefore = ERouterHeliSearch::GetCollisionQueryCount();
  for (auto _ : state) {
    for (const Flight& f : flights) {
      EPointTarget target({f.to.x, f.to.y, f.to.z, 1.0f});
      const double began = Now();
      ERouterHeliSearch search(heli, {f.from, eng::RotationZ(f.heading)}, &target, f.flags | extraFlags, f.landing);
      search.Compute(0.0);
      times.push_back(Now() - began);
      if (search.GetState() == ERouterSearch::kSuccess) ++succeeded;
      benchmark::DoNotOptimize(search.GetPath().GetNodeCount());
    }
  }
  const double searches = static_cast<double>(times.size());
  const double queries = static_cast<double>(ERouterHeliSearch::GetCollisionQueryCount() - queriesBefore);
  state.counters["p50_us"] = Percentile(times, 0.5) * 1e6;
  state.counters["p99_us"] = Percentile(times, 0.99) * 1e6;
  state.counters["queries_per_search"] = searches > 0.0 ? queries / searches : 0.0;
  state.counters["succeeded"] = succeeded;
  std::printf("%s: %zu searches, %d succeeded, p50 %.1f us, p99 %.1f us, %.1f collision queries per search\n",
              extraFlags != 0 ? "obstacles ignored (0x80)" : "round the no-flight areas", times.size(), succeeded,
              Percentile(times, 0.5) * 1e6, Percentile(times, 0.99) * 1e6, searches > 0.0 ? queries / searches : 0.0);
}

void BM_HeliSearch(benchmark::State& state) { Run(state, 0); }
void BM_HeliSearchObstaclesIgnored(benchmark::State& state) { Run(state, ERouterHeliSearch::kIgnoreObstaclesFlag); }

}  // namespace

BENCHMARK(BM_HeliSearch)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeliSearchObstaclesIgnored)->Iterations(1)->Unit(benchmark::kMillisecond);

ZUN_BENCH_PLAIN_MAIN()

}  // namespace routefinder_heli_bench
