// The street graph on a generated city of 400 streets of five segments each (2,000 segments),
// some of them bridges. Two pairs, each measured in the same run:
// - loading: entering every street with one deferred rebuild at the end (the batch form the map
//   reader uses) against entering each street with its own rebuild (a map of n streets then
//   rebuilds n times);
// - the crossing sweep over the city's pieces against testing every pair of pieces with the same
//   junction rules.
// Before timing, both loads must give the same graph, and the sweep and the pair test the same
// crossings (those near a piece end or another crossing, which depend on where the sweep cut
// first, aside).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "bench/support/ratio.h"
#include "game/routefinder/street_graph.h"
#include "tests/support/router_scene.h"
#include "tests/support/street_crossings.h"

namespace {

constexpr int kStreets = 400;
constexpr int kSegmentsPerStreet = 5;
constexpr int32_t kFirstStreet = 1000;

struct City {
  routertest::RouterScene scene;
  std::vector<ERouterStreetSegment> pieces;

  City() {
    // Streets wander through a square of 24,000 units: 600 to 1,400 per segment, turning by
    // up to 40 degrees at each point; every tenth street is a bridge 600 up.
    std::mt19937 random(90);
    std::uniform_real_distribution<float> place(-12000.0f, 12000.0f), length(600.0f, 1400.0f), turn(-0.7f, 0.7f),
        heading(0.0f, 6.2831853f);
    for (int s = 0; s < kStreets; ++s) {
      const float z = s % 10 == 9 ? 600.0f : 0.0f;
      std::vector<eng::Vec3> points{{place(random), place(random), z}};
      float h = heading(random);
      for (int k = 0; k < kSegmentsPerStreet; ++k) {
        const float l = length(random);
        points.push_back(points.back() + eng::Vec3{l * std::cos(h), l * std::sin(h), 0.0f});
        h += turn(random);
      }
      scene.AddStreet(kFirstStreet + s, points, 0, nullptr, std::vector<float>(points.size(), 4.0f));
    }
    std::vector<ERouterStreetSegment> segments;
    for (int s = 0; s < kStreets; ++s) ERouterStreetGraph::BuildStreetSegments(kFirstStreet + s, segments);
    ERouterStreetGraph::SplitIntoPieces(segments, pieces);
  }
};

City& GetCity() {
  static City city;
  return city;
}

void LoadDeferred(ERouterStreetGraph& graph) {
  graph.BeginDeferredRebuilds();
  for (int s = 0; s < kStreets; ++s) graph.AddStreet(kFirstStreet + s, true);
  graph.EndDeferredRebuilds();
}

void LoadEach(ERouterStreetGraph& graph) {
  for (int s = 0; s < kStreets; ++s) graph.AddStreet(kFirstStreet + s, true);
}

size_t Sweep(const std::vector<ERouterStreetSegment>& pieces) { return routertest::SweptCrossings(pieces).size(); }

// The reference: every pair of pieces under the same junction rules.
size_t EveryPair(const std::vector<ERouterStreetSegment>& pieces) {
  return routertest::EveryPairCrossings(pieces).size();
}

void BM_LoadOneDeferredRebuild(benchmark::State& state) {
  GetCity();
  for (auto _ : state) {
    ERouterStreetGraph graph;
    LoadDeferred(graph);
    benchmark::DoNotOptimize(graph.GetNodeCount());
  }
}
BENCHMARK(BM_LoadOneDeferredRebuild)->Unit(benchmark::kMillisecond);

void BM_LoadRebuildPerStreet(benchmark::State& state) {
  GetCity();
  for (auto _ : state) {
    ERouterStreetGraph graph;
    LoadEach(graph);
    benchmark::DoNotOptimize(graph.GetNodeCount());
  }
}
BENCHMARK(BM_LoadRebuildPerStreet)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_Sweep(benchmark::State& state) {
  const City& city = GetCity();
  for (auto _ : state) benchmark::DoNotOptimize(Sweep(city.pieces));
}
BENCHMARK(BM_Sweep)->Unit(benchmark::kMillisecond);

void BM_EveryPair(benchmark::State& state) {
  const City& city = GetCity();
  for (auto _ : state) benchmark::DoNotOptimize(EveryPair(city.pieces));
}
BENCHMARK(BM_EveryPair)->Unit(benchmark::kMillisecond);

void CheckAnswers() {
  City& city = GetCity();
  ERouterStreetGraph deferred, each;
  LoadDeferred(deferred);
  LoadEach(each);
  bool same = deferred.GetNodeCount() == each.GetNodeCount();
  for (int i = 0; same && i < each.GetNodeCount(); ++i) {
    const ERouterStreetNode& a = deferred.GetNode(i);
    const ERouterStreetNode& b = each.GetNode(i);
    same = a.GetPosition() == b.GetPosition() && a.GetEdgeCount() == b.GetEdgeCount();
    for (int e = 0; same && e < a.GetEdgeCount(); ++e) same = a.GetEdge(e).mTarget == b.GetEdge(e).mTarget;
  }
  benchratio::Check(same, "one deferred rebuild gives the graph of a rebuild per street");

  const routertest::CrossingTable swept = routertest::SweptCrossings(city.pieces);
  const routertest::CrossingTable pairs = routertest::EveryPairCrossings(city.pieces);
  const routertest::CrossingComparison comparison(city.pieces, swept, pairs);
  int differ = 0, compared = 0;
  for (const auto* table : {&swept, &pairs}) {
    const auto* other = table == &swept ? &pairs : &swept;
    for (const auto& [pair, point] : *table) {
      if (!comparison.IsClear(pair, point)) continue;
      ++compared;
      differ += other->count(pair) == 0 ? 1 : 0;
    }
  }
  std::printf("city: %d streets, %zu pieces, %zu crossings cut, %d nodes\n", kStreets, city.pieces.size(),
              swept.size(), deferred.GetNodeCount());
  benchratio::Check(differ == 0, "the sweep finds the crossings of the pair test");
  benchratio::Check(compared > 200, "the city has crossings");
}

}  // namespace

int main(int argc, char** argv) {
  CheckAnswers();
  using benchratio::Clock;
  using benchratio::GoalKind;
  const std::vector<benchratio::Pair> ratios = {
      {"loading 400 streets, one deferred rebuild against a rebuild per street", "BM_LoadOneDeferredRebuild",
       "BM_LoadRebuildPerStreet/iterations:2", Clock::kCpu, GoalKind::kSpeedupAtLeast, 0.0},
      {"crossings of 2,000 segments, sweep against every pair", "BM_Sweep", "BM_EveryPair", Clock::kCpu,
       GoalKind::kSpeedupAtLeast, 0.0},
  };
  return benchratio::Run(argc, argv, ratios);
}
