// The street graph on a generated city of 400 streets of five segments each (2,000 segments),
// some of them bridges. Two pairs, each measured in the same run:
// - loading: entering every street with one deferred rebuild at the end (the batch form the map
//   reader uses) against entering each street with its own rebuild (a map of n streets then
//   rebuilds n times);
// - the crossing sweep over the city's pieces against testing every pair of pieces with the same
//   junction rules.
// - the street search's Dijkstra (best cost per node, lazy deletion, stopping at the target)
//   against Boost Graph's dijkstra_shortest_paths (stopped at the target by its visitor) on the
//   city's graph, with the same float edge lengths and the same 64 seeded start and target pairs
//   (goal: at most 1.2 times Boost's CPU time);
// - matching 64 seeded points onto the city's graph through the graph's edge grid against the
//   scan of every edge.
// Before timing, both loads must give the same graph, the sweep and the pair test the same
// crossings (those near a piece end or another crossing, which depend on where the sweep cut
// first, aside), both Dijkstras the identical cost for every pair and the grid the scan's match
// for every point.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <random>
#include <utility>
#include <vector>

// Boost Graph's edge iterator keeps a boost::optional that GCC's optimiser takes for uninitialised
// once it is inlined into our code (a false report); the reference code here is built without it.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>

#include "bench/support/folder_main.h"
#include "game/routefinder/street_graph.h"
#include "game/routefinder/street_search.h"
#include "tests/support/router_scene.h"
#include "tests/support/street_crossings.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace street_graph_bench {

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

// --- Dijkstra on the city's graph ---
constexpr int kPairs = 64;
constexpr int32_t kCarColumn = 1;
using BoostGraph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                         boost::property<boost::edge_weight_t, float>>;

struct Routes {
  ERouterStreetGraph graph;
  BoostGraph reference;
  std::vector<std::pair<int32_t, int32_t>> pairs;
  std::vector<eng::Vec3> points;

  Routes() {
    GetCity();
    LoadDeferred(graph);
    const int n = graph.GetNodeCount();
    reference = BoostGraph(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      const ERouterStreetNode& node = graph.GetNode(i);
      for (int e = 0; e < node.GetEdgeCount(); ++e) {
        const ERouterStreetEdge& edge = node.GetEdge(e);
        boost::add_edge(static_cast<size_t>(i), static_cast<size_t>(edge.mTarget),
                        StreetDijkstra::EdgeCost(edge, kCarColumn, 0), reference);
      }
    }
    std::mt19937 random(102);
    std::uniform_int_distribution<int> node(0, n - 1);
    std::uniform_real_distribution<float> place(-12000.0f, 12000.0f);
    for (int k = 0; k < kPairs; ++k) {
      pairs.emplace_back(node(random), node(random));
      points.push_back({place(random), place(random), 0.0f});
    }
  }
};

Routes& GetRoutes() {
  static Routes routes;
  return routes;
}

float OursCost(const Routes& routes, int32_t s, int32_t t) {
  std::vector<int32_t> chain;
  float cost = -1.0f;
  return StreetDijkstra::Run(routes.graph, {s}, {t}, kCarColumn, 0, chain, &cost) ? cost : -1.0f;
}

// Boost's search, stopped when the target is finished.
struct Reached {};
struct StopAt : boost::default_dijkstra_visitor {
  explicit StopAt(size_t t) : target(t) {}
  void finish_vertex(size_t v, const BoostGraph&) const {
    if (v == target) throw Reached{};
  }
  size_t target;
};

float ReferenceCost(Routes& routes, int32_t s, int32_t t) {
  const size_t n = boost::num_vertices(routes.reference);
  std::vector<float> distance(n, std::numeric_limits<float>::max());
  try {
    boost::dijkstra_shortest_paths(routes.reference, static_cast<size_t>(s),
                                   boost::distance_map(distance.data()).visitor(StopAt(static_cast<size_t>(t))));
  } catch (const Reached&) {
  }
  const float d = distance[static_cast<size_t>(t)];
  return d < std::numeric_limits<float>::max() / 2 ? d : -1.0f;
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

void BM_StreetDijkstra(benchmark::State& state) {
  const Routes& routes = GetRoutes();
  for (auto _ : state) {
    for (const auto& [s, t] : routes.pairs) benchmark::DoNotOptimize(OursCost(routes, s, t));
  }
}
BENCHMARK(BM_StreetDijkstra)->Unit(benchmark::kMillisecond);

void BM_BoostDijkstra(benchmark::State& state) {
  Routes& routes = GetRoutes();
  for (auto _ : state) {
    for (const auto& [s, t] : routes.pairs) benchmark::DoNotOptimize(ReferenceCost(routes, s, t));
  }
}
BENCHMARK(BM_BoostDijkstra)->Unit(benchmark::kMillisecond);

void BM_SnappingGrid(benchmark::State& state) {
  const Routes& routes = GetRoutes();
  for (auto _ : state) {
    for (const eng::Vec3& p : routes.points)
      benchmark::DoNotOptimize(ERouterStreetSearch::FindNearest(routes.graph, p).nodeA);
  }
}
BENCHMARK(BM_SnappingGrid)->Unit(benchmark::kMicrosecond);

void BM_SnappingScan(benchmark::State& state) {
  const Routes& routes = GetRoutes();
  for (auto _ : state) {
    for (const eng::Vec3& p : routes.points)
      benchmark::DoNotOptimize(ERouterStreetSearch::FindNearestByScan(routes.graph, p).nodeA);
  }
}
BENCHMARK(BM_SnappingScan)->Unit(benchmark::kMicrosecond);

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

  Routes& routes = GetRoutes();
  int mismatches = 0, reached = 0;
  for (const auto& [from, to] : routes.pairs) {
    const float ours = OursCost(routes, from, to);
    const float reference = ReferenceCost(routes, from, to);
    if (reference >= 0.0f) ++reached;
    // The same float lengths summed along a cheapest chain: the very same cost.
    if (ours != reference) ++mismatches;
  }
  std::printf("street routes: %d of %d pairs connected\n", reached, kPairs);
  benchratio::Check(mismatches == 0, "the street search's Dijkstra gives Boost Graph's costs");
  benchratio::Check(reached > 0, "some pairs are connected");
  int differentMatches = 0;
  for (const eng::Vec3& p : routes.points) {
    const ERouterStreetSearch::Nearest grid = ERouterStreetSearch::FindNearest(routes.graph, p);
    const ERouterStreetSearch::Nearest scan = ERouterStreetSearch::FindNearestByScan(routes.graph, p);
    if (grid.match != scan.match || grid.nodeA != scan.nodeA || grid.nodeB != scan.nodeB || !(grid.point == scan.point))
      ++differentMatches;
  }
  benchratio::Check(differentMatches == 0, "the edge grid matches the points as the scan does");
}

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  CheckAnswers();
  using benchratio::Clock;
  using benchratio::GoalKind;
  const std::vector<benchratio::Pair> ratios = {
      {"loading 400 streets, one deferred rebuild against a rebuild per street", "BM_LoadOneDeferredRebuild",
       "BM_LoadRebuildPerStreet/iterations:2", Clock::kCpu, GoalKind::kSpeedupAtLeast, 0.0},
      {"crossings of 2,000 segments, sweep against every pair", "BM_Sweep", "BM_EveryPair", Clock::kCpu,
       GoalKind::kSpeedupAtLeast, 0.0},
      {"64 street routes on the city, our Dijkstra against Boost Graph's", "BM_StreetDijkstra", "BM_BoostDijkstra",
       Clock::kCpu, GoalKind::kAtMost, 1.2},
      {"matching 64 points, edge grid against a scan", "BM_SnappingGrid", "BM_SnappingScan", Clock::kCpu,
       GoalKind::kSpeedupAtLeast, 0.0},
  };
  return benchratio::Run(argc, argv, ratios);
}

}  // namespace street_graph_bench
