// The route path's per-unit, per-tick queries: the pose at a distance (GetPoseAt) and the advance
// clamped at reversal points (ClampAdvance), on a curve path of 50 nodes and on a polyline path
// through the same nodes with the same move flags, in the same run. The table gives ns per call;
// the ratio lines give curve against polyline (the price of following curves). Before timing,
// both paths must put every node where it is.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/support/folder_main.h"
#include "game/routefinder/router_path.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace router_path_bench {

namespace {

constexpr int kNodes = 50;
constexpr int kQueries = 1024;
// A unit's advance in one tick at walking pace.
constexpr float kStep = 5.0f;

struct Paths {
  ERouterPath curve{ERouterPath::kCurve};
  ERouterPath polyline{ERouterPath::kPolyline};
  std::vector<eng::Vec4> nodes;
  std::vector<float> curveQueries, polylineQueries;

  Paths() {
    // A winding road; every seventh stretch is driven backwards (reversal points on the way).
    for (int i = 0; i < kNodes; ++i) {
      const float t = static_cast<float>(i);
      nodes.push_back({300.0f * t, 400.0f * std::sin(0.45f * t), 10.0f * std::cos(0.3f * t), 1.0f});
    }
    auto flagsOf = [](int i) { return i == 0 ? 0 : ((i / 7) % 2 == 1 ? 2 : 1); };
    curve.AddNode(nodes[0], 0.0f, 0);
    polyline.AddNode(nodes[0], 0.0f, 0);
    for (int i = 1; i < kNodes; ++i) {
      const eng::Vec4& a = nodes[static_cast<size_t>(i - 1)];
      const eng::Vec4& b = nodes[static_cast<size_t>(i)];
      // The control point off the chord, to the left, a fifth of its length.
      const float dx = b.x - a.x, dy = b.y - a.y;
      const eng::Vec4 control{(a.x + b.x) / 2 - 0.2f * dy, (a.y + b.y) / 2 + 0.2f * dx, (a.z + b.z) / 2, 1.0f};
      ECurve c;
      c.SetThreePoints(a, control, b);
      curve.AddCurveNode(b, c, flagsOf(i));
      const float heading = std::atan2(dy, dx);
      polyline.AddNode(b, heading < 0.0f ? heading + 6.2831855f : heading, flagsOf(i));
    }
    // The same fractions of each path's length, spread over the whole of it.
    for (int q = 0; q < kQueries; ++q) {
      const float f = (static_cast<float>(q) + 0.5f) / static_cast<float>(kQueries);
      curveQueries.push_back(f * curve.GetLength());
      polylineQueries.push_back(f * polyline.GetLength());
    }
  }
};

const Paths& Get() {
  static const Paths paths;
  return paths;
}

void PoseAt(benchmark::State& state, const ERouterPath& path, const std::vector<float>& queries) {
  size_t q = 0;
  eng::Vec4 position{0.0f, 0.0f, 0.0f, 1.0f};
  float direction = 0.0f;
  for (auto _ : state) {
    path.GetPoseAt(queries[q], position, direction);
    benchmark::DoNotOptimize(position);
    benchmark::DoNotOptimize(direction);
    q = (q + 1) % queries.size();
  }
}

void Advance(benchmark::State& state, const ERouterPath& path, const std::vector<float>& queries) {
  size_t q = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(path.ClampAdvance(queries[q], kStep));
    q = (q + 1) % queries.size();
  }
}

void BM_GetPoseAtCurve50(benchmark::State& state) { PoseAt(state, Get().curve, Get().curveQueries); }
void BM_GetPoseAtPolyline50(benchmark::State& state) { PoseAt(state, Get().polyline, Get().polylineQueries); }
void BM_ClampAdvanceCurve50(benchmark::State& state) { Advance(state, Get().curve, Get().curveQueries); }
void BM_ClampAdvancePolyline50(benchmark::State& state) { Advance(state, Get().polyline, Get().polylineQueries); }
BENCHMARK(BM_GetPoseAtCurve50);
BENCHMARK(BM_GetPoseAtPolyline50);
BENCHMARK(BM_ClampAdvanceCurve50);
BENCHMARK(BM_ClampAdvancePolyline50);

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  const Paths& paths = Get();
  // Both paths pass through every node, and both stop at the same reversal points.
  bool nodes = true, reversals = true;
  for (int i = 1; i < kNodes; ++i) {
    for (const ERouterPath* path : {&paths.curve, &paths.polyline}) {
      const eng::Vec4 p = path->GetPositionAt(path->GetNode(i).distance);
      const eng::Vec4& n = paths.nodes[static_cast<size_t>(i)];
      nodes = nodes && std::fabs(p.x - n.x) < 0.5f && std::fabs(p.y - n.y) < 0.5f && std::fabs(p.z - n.z) < 0.5f;
    }
    const bool curveStops = paths.curve.ClampAdvance(paths.curve.GetNode(i).distance - 1.0f, 3.0f) ==
                            paths.curve.GetNode(i).distance + 1.0f;
    const bool polylineStops = paths.polyline.ClampAdvance(paths.polyline.GetNode(i).distance - 1.0f, 3.0f) ==
                               paths.polyline.GetNode(i).distance + 1.0f;
    reversals = reversals && curveStops == polylineStops;
  }
  benchratio::Check(nodes, "both paths pass through every node");
  benchratio::Check(reversals, "both paths stop at the same reversal points");
  return benchratio::Run(argc, argv,
                         {{"GetPoseAt, curve path vs polyline", "BM_GetPoseAtCurve50", "BM_GetPoseAtPolyline50"},
                          {"ClampAdvance, curve path vs polyline", "BM_ClampAdvanceCurve50",
                           "BM_ClampAdvancePolyline50"}});
}

}  // namespace router_path_bench
