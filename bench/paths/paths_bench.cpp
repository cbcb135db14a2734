// Map path lookups. FindNearestPath by prefix over 200 paths of 20 points (the name test, then
// the 3D distance to every segment of every matching path) is timed next to the same segment
// distances over plain arrays of points in the same run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "baselib/utility.h"
#include "bench/support/folder_main.h"
#include "game/actors/path.h"
#include "game/scene/escene.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace paths_bench {

namespace {

constexpr int kPaths = 200;
constexpr int kPoints = 20;

// Winding lines spread over the map.
std::vector<std::vector<eng::Vec3>> Lines() {
  std::vector<std::vector<eng::Vec3>> lines;
  for (int k = 0; k < kPaths; ++k) {
    std::vector<eng::Vec3> line;
    const float x0 = -15000.0f + 150.0f * static_cast<float>(k);
    for (int i = 0; i < kPoints; ++i) {
      const float t = static_cast<float>(i);
      line.push_back({x0 + 400.0f * std::sin(0.7f * t + static_cast<float>(k)), -12000.0f + 1200.0f * t,
                      20.0f * std::cos(t)});
    }
    lines.push_back(line);
  }
  return lines;
}

// The scene with the paths, named "Traffic<k>", made once.
class Fixture {
 public:
  Fixture() {
    EPath::RegisterClass();
    for (const std::vector<eng::Vec3>& line : lines) {
      auto* path = dynamic_cast<EPath*>(scene.CreatePath());
      path->SetName(BLWString((u"Traffic" + std::u16string(1, static_cast<char16_t>(u'A' + paths.size() % 26))).c_str()));
      path->mPoints.mRecordUndo = false;
      for (const eng::Vec3& p : line) path->mPoints.AddPoint(p, false);
      path->SetType(EPath::kForward);
      paths.push_back(path);
    }
  }
  EScene scene{false};
  std::vector<std::vector<eng::Vec3>> lines = Lines();
  std::vector<EPath*> paths;
};

Fixture& Get() {
  static Fixture fixture;
  return fixture;
}

const eng::Vec3 kQueries[] = {{1200, 300, 0}, {-9000, 4000, 10}, {14000, -11000, 0}, {-300, 9000, 0}};

// The index of the nearest line over the arrays: the first strictly smallest distance.
int NearestOverArrays(const std::vector<std::vector<eng::Vec3>>& lines, const eng::Vec3& p) {
  int best = -1;
  float bestDistance = 1e30f;
  for (size_t k = 0; k < lines.size(); ++k) {
    const std::vector<eng::Vec3>& line = lines[k];
    for (size_t i = 0; i + 1 < line.size(); ++i) {
      const float d = (ClosestPointOnSegment(line[i], line[i + 1], p) - p).Length();
      if (d < bestDistance) {
        bestDistance = d;
        best = static_cast<int>(k);
      }
    }
  }
  return best;
}

void BM_FindNearestPath200x20(benchmark::State& state) {
  Get();
  size_t q = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(FindNearestPath("traffic", kQueries[q], true));
    q = (q + 1) % 4;
  }
}
BENCHMARK(BM_FindNearestPath200x20);

void BM_SegmentDistancesOverArrays200x20(benchmark::State& state) {
  Fixture& f = Get();
  size_t q = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(NearestOverArrays(f.lines, kQueries[q]));
    q = (q + 1) % 4;
  }
}
BENCHMARK(BM_SegmentDistancesOverArrays200x20);

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  Fixture& f = Get();
  bool same = true;
  for (const eng::Vec3& q : kQueries) {
    const int index = NearestOverArrays(f.lines, q);
    same = same && index >= 0 && FindNearestPath("traffic", q, true) == f.paths[static_cast<size_t>(index)];
  }
  benchratio::Check(same, "the same nearest path");
  // The name test and the walk of the linked point lists on top of the same distances.
  return benchratio::Run(argc, argv,
                         {{"FindNearestPath vs segment distances over arrays", "BM_FindNearestPath200x20",
                           "BM_SegmentDistancesOverArrays200x20", benchratio::Clock::kCpu,
                           benchratio::GoalKind::kAtMost, 2.0}});
}

}  // namespace paths_bench
