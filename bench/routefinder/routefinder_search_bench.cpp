// The free-terrain search on a seeded corpus of 32 start and goal pairs per mover in the
// four test maps of the builder scenes (rf_field, rf_town, rf_carpark, rf_channel, read from the
// installation beside the benchmark's folder): per scene and mover the CPU time of a
// search run in 12 ms slices to its end (p50, p99), its cycles, peak nodes and open items, the
// final states and the path length over the straight distance. For persons, cars and trucks the
// same run answers the same pairs with Recast/Detour over a navigation mesh of the same shapes
// (agent radius 14 for persons, the vehicle's half width for vehicles: a lower bound of a
// vehicle's path, as it cannot turn on the spot; height 110; its build time printed apart):
// findPath with findStraightPath, and for persons the sliced search under the same 12 ms slices.
// The lines print our time and path length over Detour's; for cars, each against its goal: search
// p99 at most 2 ms CPU, path length at most 1.15 times Detour's at the median and 1.5 times at
// worst, and no search failing where Detour finds a complete corridor. Each car pair that misses
// one of these goals is listed with its poses, cycles, box placements and lengths; one whose path
// is too long also with the length the same search finds when changes of driving direction and
// reversing cost nothing extra (zq_rf_changepenalty 0, zq_rf_backfactor 1), which tells a path
// the search's costs choose over a shorter one that reverses from a path it cannot find.
// The pairs come from a seed drawn anew for each run and printed first (ZUN_BENCH_SEED=N draws
// the pairs of seed N again), so that the goals are judged on pairs the search was not tuned on.
// A search that stops at its limit (state "success with limit") ends short of its goal: it
// counts as a search that failed, and its length is left out of the length ratios.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "bench/routefinder/navmesh_reference.h"
#include "bench/support/folder_main.h"
#include "game/routefinder/local_search.h"
#include "game/routefinder/local_search_rules.h"
#include "game/routefinder/route_finder_console.h"
#include "game/routefinder/router_environment.h"
#include "game/routefinder/router_path.h"
#include "game/routefinder/router_target.h"
#include "tools/rfscenario/rfscenario_media.h"
#include "tools/rfscenario/rfscenario_scenes.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace routefinder_search_bench {

namespace {

using rfscenario::Mover;

constexpr double kSlice = 0.012;
constexpr int kPairsPerMover = 32;
// The car's goals.
constexpr double kCarP99GoalMs = 2.0;
constexpr double kCarMedianLengthGoal = 1.15;
constexpr double kCarWorstLengthGoal = 1.5;

const char* SearchBenchMet(bool met) { return benchratio::Verdict(met); }

struct Pair {
  eng::Vec3 from, to;
  float heading = 0.0f;
};

struct SceneBounds {
  eng::Vec3 lo, hi;
};

// The area the pairs are drawn in, by the test map's name ("rf_town") or the plain name a built
// scene gives as its layout ("town").
SceneBounds BoundsOf(const std::string& layout) {
  const std::string name = layout.rfind("rf_", 0) == 0 ? layout.substr(3) : layout;
  if (name == "field") return {{-2500, -2500, 0}, {2500, 2500, 0}};
  if (name == "town") return {{-1100, -1100, 0}, {1100, 1100, 0}};
  if (name == "carpark") return {{-950, -140, 0}, {950, 840, 0}};
  return {{-3000, -1000, 0}, {1500, 3000, 0}};
}

int ColumnOf(Mover mover) {
  switch (mover) {
    case Mover::kPerson: return 9;
    case Mover::kCar: return 1;
    case Mover::kTruck: return 2;
    case Mover::kBoat: return 5;
    // Helicopters take no ground searches here; their builder scene unit stands in the car's column.
    case Mover::kHelicopter: return 1;
    // Drones and drone carriers stand in the car's column of the builder scene, as there.
    case Mover::kDrone: return 1;
    case Mover::kCarrier: return 1;
  }
  return 0;
}

eng::Vec3 HalfExtentsOf(Mover mover) {
  switch (mover) {
    case Mover::kPerson: return {17, 17, 55};
    case Mover::kCar: return {108, 58, 40};
    case Mover::kTruck: return {208, 68, 75};
    case Mover::kBoat: return {158, 58, 40};
    case Mover::kHelicopter: return {58, 28, 20};
    case Mover::kDrone: return {28, 28, 10};
    case Mover::kCarrier: return {208, 68, 75};
  }
  return {};
}

// The seed of the run's pairs: ZUN_BENCH_SEED when it is a whole number, else drawn anew.
uint32_t DrawSeed() {
  const char* text = std::getenv("ZUN_BENCH_SEED");
  if (text != nullptr && *text != '\0') {
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 10);
    if (*end == '\0') return static_cast<uint32_t>(value);
    std::fprintf(stderr, "ZUN_BENCH_SEED '%s' is not a whole number; a seed is drawn\n", text);
  }
  return std::random_device{}();
}

uint32_t& RunSeed() {
  static uint32_t seed = 0;
  return seed;
}

// Seeded pairs of free places for the mover, at least 600 units apart.
std::vector<Pair> Corpus(rfscenario::BuilderScene& scene, Mover mover) {
  const SceneBounds bounds = BoundsOf(scene.GetLayout());
  std::mt19937 random(RunSeed() + static_cast<uint32_t>(mover) * 101u);
  std::uniform_real_distribution<float> x(bounds.lo.x, bounds.hi.x), y(bounds.lo.y, bounds.hi.y),
      turn(0.0f, 6.2831853f);
  ERouterEnvironment& environment = scene.GetFinder().GetEnvironment();
  const int column = ColumnOf(mover);
  auto free = [&](const eng::Vec3& p, float heading) {
    const ETransform pose{p, eng::RotationZ(heading)};
    if (environment.HasBoxCollision(HalfExtentsOf(mover), pose, column, 0)) return false;
    // A boat must stand in water, every other mover outside it.
    const bool water = environment.GetTerrainValue(5, p) > 0.0f && !(environment.GetTerrainValue(1, p) > 0.0f);
    return mover == Mover::kBoat ? water : !water || environment.GetTerrainValue(column, p) > 0.0f;
  };
  std::vector<Pair> pairs;
  for (int tries = 0; tries < 20000 && static_cast<int>(pairs.size()) < kPairsPerMover; ++tries) {
    Pair pair{{x(random), y(random), 0}, {x(random), y(random), 0}, turn(random)};
    if ((pair.to - pair.from).Length() < 600.0f) continue;
    if (!free(pair.from, pair.heading) || !free(pair.to, 0.0f)) continue;
    pairs.push_back(pair);
  }
  return pairs;
}

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const std::size_t at = std::min(values.size() - 1, static_cast<std::size_t>(p * static_cast<double>(values.size())));
  return values[at];
}

// The scene in use; released before the program's static objects go (the scene's objects
// deregister from program-wide callbacks).
std::map<std::string, std::unique_ptr<rfscenario::BuilderScene>> gScenes;

rfscenario::BuilderScene& SceneFor(const std::string& layout) {
  auto& scene = gScenes[layout];
  if (scene == nullptr) {
    // One scene at a time: the route finder and scene are program-wide.
    gScenes.clear();
    auto made = std::make_unique<rfscenario::BuilderScene>();
    std::string error;
    if (!rfscenario::MountInstalledMediaForProgram(error) || !made->Build(layout)) {
      std::fprintf(stderr, "%s: %s\n", layout.c_str(), error.empty() ? made->GetError().c_str() : error.c_str());
      std::exit(1);
    }
    return *(gScenes[layout] = std::move(made));
  }
  return *scene;
}

// The pair searched to its end in 12 ms slices; the path's length, or -1 when it found none.
float SearchLength(rfscenario::BuilderScene& scene, Mover mover, const Pair& pair) {
  EPointTarget target({pair.to.x, pair.to.y, 0.0f, 1.0f});
  ERouterLocalSearch search(scene.GetMover(mover), {pair.from, eng::RotationZ(pair.heading)}, &target, 0);
  while (search.GetState() == ERouterSearch::kComputing) search.Compute(kSlice);
  ERouterPath path;
  const int32_t result = search.GetResult(path);
  return result == ERouterSearch::kSuccess ? path.GetLength() : -1.0f;
}

// The pair's path length when a change of driving direction and reversing cost no more than
// driving on ahead; the search's own costs are restored after.
float LengthWithReversingUncharged(rfscenario::BuilderScene& scene, Mover mover, const Pair& pair) {
  const float penalty = zq_rf_changepenalty.GetFloat();
  const float factor = zq_rf_backfactor.GetFloat();
  zq_rf_changepenalty.SetFloat(0.0f);
  zq_rf_backfactor.SetFloat(1.0f);
  const float length = SearchLength(scene, mover, pair);
  zq_rf_changepenalty.SetFloat(penalty);
  zq_rf_backfactor.SetFloat(factor);
  return length;
}

void BM_Search(benchmark::State& state, std::string layout, Mover mover) {
  rfscenario::BuilderScene& scene = SceneFor(layout);
  const std::vector<Pair> pairs = Corpus(scene, mover);
  std::vector<double> times;
  std::vector<double> ratios;
  std::map<int32_t, int> states;
  double cycles = 0.0;
  int peakNodes = 0, peakOpen = 0;
  std::vector<float> lengths(pairs.size(), -1.0f);
  // Per pair: the final state, cycles and box placements of the last run.
  std::vector<int32_t> pairStates(pairs.size(), 0), pairCycles(pairs.size(), 0);
  std::vector<int64_t> pairPlacements(pairs.size(), 0);
  for (auto _ : state) {
    times.clear();
    ratios.clear();
    states.clear();
    cycles = 0.0;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
      const Pair& pair = pairs[i];
      EPointTarget target({pair.to.x, pair.to.y, 0.0f, 1.0f});
      const int64_t placedBefore = LocalSearchRules::GetWork().placements;
      const double began = navref::ThreadCpuSeconds();
      ERouterLocalSearch search(scene.GetMover(mover), {pair.from, eng::RotationZ(pair.heading)}, &target, 0);
      while (search.GetState() == ERouterSearch::kComputing) search.Compute(kSlice);
      times.push_back(navref::ThreadCpuSeconds() - began);
      ERouterPath path;
      const int32_t result = search.GetResult(path);
      ++states[result];
      pairStates[i] = result;
      pairCycles[i] = search.GetCycles();
      pairPlacements[i] = LocalSearchRules::GetWork().placements - placedBefore;
      cycles += search.GetCycles();
      peakNodes = std::max(peakNodes, search.GetLargestNodeCount());
      peakOpen = std::max(peakOpen, search.GetLargestQueue());
      // A search stopped by its limit has a path to the nearest point it reached, not to the goal.
      if (result == ERouterSearch::kSuccess) {
        lengths[i] = path.GetLength();
        ratios.push_back(path.GetLength() / (pair.to - pair.from).Length());
      }
    }
  }
  const double p50 = Percentile(times, 0.5), p99 = Percentile(times, 0.99);
  state.counters["pairs"] = static_cast<double>(pairs.size());
  state.counters["p50_ms"] = p50 * 1000.0;
  state.counters["p99_ms"] = p99 * 1000.0;
  state.counters["cycles"] = pairs.empty() ? 0.0 : cycles / static_cast<double>(pairs.size());
  state.counters["peak_nodes"] = peakNodes;
  state.counters["peak_open"] = peakOpen;
  state.counters["success"] = states[ERouterSearch::kSuccess];
  state.counters["limit"] = states[ERouterSearch::kSuccessWithLimit];
  state.counters["failed"] = states[ERouterSearch::kFailed] + states[ERouterSearch::kFailedCanceled];
  state.counters["len_over_straight"] = Percentile(std::vector<double>(ratios.begin(), ratios.end()), 0.5);
  if (mover != Mover::kPerson && mover != Mover::kCar && mover != Mover::kTruck) return;

  // The reference: Detour over a navigation mesh of the same shapes.
  navref::NavMeshReference reference;
  const SceneBounds bounds = BoundsOf(layout);
  const float radius = mover == Mover::kPerson ? navref::kPersonAgentRadius : HalfExtentsOf(mover).y;
  if (!reference.Build(scene.GetFinder().GetEnvironment(), bounds.lo - eng::Vec3{200, 200, 0},
                       bounds.hi + eng::Vec3{200, 200, 0}, ColumnOf(mover), radius)) {
    state.SkipWithError("the navigation mesh could not be built");
    return;
  }
  std::vector<double> whole, sliced;
  std::vector<double> lengthRatios;
  int failedWhereDetourFound = 0;
  // The pairs that miss a goal are listed in the first repetition only: every repetition
  // searches the same pairs to the same paths.
  static std::set<std::string> listed;
  const bool listPairs = listed.insert(layout + "/" + rfscenario::MoverName(mover)).second;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    double began = navref::ThreadCpuSeconds();
    bool complete = false;
    const float length = reference.FindPathLength(pairs[i].from, pairs[i].to, &complete);
    whole.push_back(navref::ThreadCpuSeconds() - began);
    if (mover == Mover::kPerson) {
      int slices = 0;
      began = navref::ThreadCpuSeconds();
      reference.FindPathLengthSliced(pairs[i].from, pairs[i].to, kSlice, slices);
      sliced.push_back(navref::ThreadCpuSeconds() - began);
    }
    if (length > 0.0f && lengths[i] > 0.0f) lengthRatios.push_back(lengths[i] / length);
    const bool failedWhereFound = complete && length > 0.0f && lengths[i] < 0.0f;
    if (failedWhereFound) ++failedWhereDetourFound;
    const bool tooLong = length > 0.0f && lengths[i] > 0.0f && lengths[i] / length > kCarWorstLengthGoal;
    if (listPairs && mover == Mover::kCar && (failedWhereFound || tooLong || times[i] * 1000.0 > kCarP99GoalMs)) {
      std::printf("%s car pair %zu of seed %u misses a goal: from (%.0f, %.0f) heading %.2f to (%.0f, %.0f), state %d, %d cycles, "
                  "%lld box placements, %.3f ms CPU, length %.0f against Detour's %.0f",
                  layout.c_str(), i, RunSeed(), pairs[i].from.x, pairs[i].from.y, pairs[i].heading, pairs[i].to.x, pairs[i].to.y,
                  pairStates[i], pairCycles[i], static_cast<long long>(pairPlacements[i]), times[i] * 1000.0,
                  lengths[i], length);
      if (tooLong) {
        const float uncharged = LengthWithReversingUncharged(scene, mover, pairs[i]);
        std::printf("; with reversing uncharged %.0f (%.3f of Detour's)", uncharged, uncharged / length);
      }
      std::printf("\n");
    }
  }
  const double dt50 = Percentile(whole, 0.5);
  const double medianLength = Percentile(lengthRatios, 0.5);
  const double worstLength = lengthRatios.empty() ? 0.0 : *std::max_element(lengthRatios.begin(), lengthRatios.end());
  state.counters["detour_build_ms"] = reference.GetBuildSeconds() * 1000.0;
  state.counters["detour_p50_ms"] = dt50 * 1000.0;
  state.counters["detour_p99_ms"] = Percentile(whole, 0.99) * 1000.0;
  state.counters["time_ratio"] = dt50 > 0.0 ? p50 / dt50 : 0.0;
  state.counters["length_ratio"] = medianLength;
  state.counters["length_ratio_max"] = worstLength;
  state.counters["failed_detour_found"] = failedWhereDetourFound;
  const char* name = rfscenario::MoverName(mover);
  if (mover == Mover::kPerson) {
    state.counters["detour_sliced_p50_ms"] = Percentile(sliced, 0.5) * 1000.0;
    std::printf("%s persons: ours p50 %.3f ms CPU, Detour p50 %.3f ms (sliced %.3f ms, mesh built in %.1f ms): time "
                "ratio %.2f, path length ratio %.3f (worst %.3f)\n",
                layout.c_str(), p50 * 1000.0, dt50 * 1000.0, Percentile(sliced, 0.5) * 1000.0,
                reference.GetBuildSeconds() * 1000.0, dt50 > 0.0 ? p50 / dt50 : 0.0, medianLength, worstLength);
  } else if (mover == Mover::kCar) {
    std::printf("%s car search over %zu pairs: p50 %.3f ms, p99 %.3f ms CPU (goal p99 <= %.1f ms: %s); "
                "Detour p50 %.3f ms\n",
                layout.c_str(), pairs.size(), p50 * 1000.0, p99 * 1000.0, kCarP99GoalMs,
                SearchBenchMet(p99 * 1000.0 <= kCarP99GoalMs), dt50 * 1000.0);
    std::printf("%s car path over Detour's (%zu pairs both found): median %.3f (goal <= %.2f: %s), worst %.3f "
                "(goal <= %.2f: %s)\n",
                layout.c_str(), lengthRatios.size(), medianLength, kCarMedianLengthGoal,
                SearchBenchMet(medianLength <= kCarMedianLengthGoal), worstLength, kCarWorstLengthGoal,
                SearchBenchMet(worstLength <= kCarWorstLengthGoal));
    std::printf("%s car searches failed or stopped at their limit where Detour found a complete corridor: %d (goal 0: "
                "%s)\n",
                layout.c_str(), failedWhereDetourFound, SearchBenchMet(failedWhereDetourFound == 0));
  } else {
    std::printf("%s %s: ours p50 %.3f ms, p99 %.3f ms CPU; path over Detour's median %.3f, worst %.3f; %d failed or stopped at their "
                "limit where Detour found a complete corridor\n",
                layout.c_str(), name, p50 * 1000.0, p99 * 1000.0, medianLength, worstLength, failedWhereDetourFound);
  }
  std::fflush(stdout);
}

// Registered by the main (the folder's program registers a source's benchmarks in its own run).
void RegisterSearches() {
  const std::pair<const char*, std::vector<Mover>> scenes[] = {
      {"rf_field", {Mover::kPerson, Mover::kCar, Mover::kTruck}},
      {"rf_town", {Mover::kPerson, Mover::kCar}},
      {"rf_carpark", {Mover::kPerson, Mover::kCar}},
      {"rf_channel", {Mover::kPerson, Mover::kBoat}},
  };
  for (const auto& [layout, movers] : scenes) {
    for (const Mover mover : movers) {
      const std::string name = std::string("BM_Search/") + layout + "/" + rfscenario::MoverName(mover);
      benchmark::RegisterBenchmark(name.c_str(), BM_Search, std::string(layout), mover)
          ->Iterations(1)
          ->Unit(benchmark::kMillisecond);
    }
  }
}

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  RunSeed() = DrawSeed();
  std::printf("route pairs of seed %u (ZUN_BENCH_SEED=%u draws them again)\n", RunSeed(), RunSeed());
  std::fflush(stdout);
  RegisterSearches();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  gScenes.clear();
  benchmark::Shutdown();
  return benchratio::ExitStatus();
}

}  // namespace routefinder_search_bench
