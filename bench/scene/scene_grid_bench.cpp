// Object queries of the scene grid among 500, 5,000 and 50,000 actors at radius 256 and 1024,
// against a brute-force scan of the same actors with the same points in the same run, and the
// ground height over a bridge of 1,000 floor triangles. Before timing, the grid and the scan must
// find the same actors for every query point; the ratio lines give how many times faster the
// grid is (medians of CPU time).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "bench/support/flat_ground.h"
#include "bench/support/folder_main.h"
#include "game/objects/actor.h"
#include "game/scene/scene_grid.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace scene_grid_bench {

namespace {

constexpr int kPoints = 1024;
constexpr float kSpread = 6000.0f;  // actors stand in [-kSpread, kSpread]^2

class BenchActor : public Actor {
 public:
  BenchActor(uint32_t kind, eng::Vec3 min, eng::Vec3 max) : Actor(kind) { SetBox(min, max); }
  bool HasFloors() const override { return mesh.has_value(); }
  bool GetFloorMesh(FloorMesh& out) const override {
    if (!mesh) return false;
    out = *mesh;
    return true;
  }
  std::optional<FloorMesh> mesh;
};

using benchsupport::FlatGround;

// Persons, vehicles, objects and houses of 20 to 300 units, and the query points.
struct Crowd {
  explicit Crowd(int count) {
    std::mt19937 random(1234);
    std::uniform_real_distribution<float> where(-kSpread, kSpread);
    std::uniform_real_distribution<float> size(20.0f, 300.0f);
    const uint32_t kinds[] = {AK_PERSON, AK_VEHICLE, AK_OBJECT, AK_HOUSE};
    for (int k = 0; k < count; ++k) {
      const float x = where(random), y = where(random), w = size(random), h = size(random);
      actors.push_back(std::make_unique<BenchActor>(kinds[k % 4], eng::Vec3{x, y, 0.0f}, eng::Vec3{x + w, y + h, 100.0f}));
      grid.AddObject(actors.back().get());
    }
    for (int k = 0; k < kPoints; ++k) points.push_back({where(random), where(random), 0.0f});
  }
  SceneGrid grid;
  std::vector<std::unique_ptr<BenchActor>> actors;
  std::vector<eng::Vec3> points;
};

Crowd& TheCrowd(int count) {
  static std::map<int, std::unique_ptr<Crowd>> crowds;
  std::unique_ptr<Crowd>& crowd = crowds[count];
  if (!crowd) crowd = std::make_unique<Crowd>(count);
  return *crowd;
}

constexpr uint32_t kMask = AK_PERSON | AK_VEHICLE;

// The reference: every actor's registered rectangle against the cells of the square, as the
// grid answers.
// Its loop starts at a 64-byte boundary, so that its speed does not move with the layout of
// unrelated code: where the loop began 16 bytes past a 32-byte boundary, the same instructions
// took up to a third longer.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("align-loops=64")))
#endif
void ScanQuery(const Crowd& crowd, const eng::Vec3& p, float r, std::vector<Actor*>& found) {
  const int x0 = SceneGrid::CellIndex(p.x - r), x1 = SceneGrid::CellIndex(p.x + r);
  const int y0 = SceneGrid::CellIndex(p.y - r), y1 = SceneGrid::CellIndex(p.y + r);
  found.clear();
  for (const auto& actor : crowd.actors) {
    if ((actor->GetKind() & kMask) == 0) continue;
    if (actor->mGridRect[2] < x0 || actor->mGridRect[0] > x1 || actor->mGridRect[3] < y0 ||
        actor->mGridRect[1] > y1) {
      continue;
    }
    found.push_back(actor.get());
  }
}

void BM_FindObjects(benchmark::State& state) {
  Crowd& crowd = TheCrowd(static_cast<int>(state.range(0)));
  const float r = static_cast<float>(state.range(1));
  size_t k = 0;
  for (auto _ : state) {
    const eng::Vec3& p = crowd.points[k++ % crowd.points.size()];
    crowd.grid.FindObjects(p.x, p.y, p.z, r, kMask);
    benchmark::DoNotOptimize(crowd.grid.GetResultCount());
  }
}

void BM_BruteForce(benchmark::State& state) {
  Crowd& crowd = TheCrowd(static_cast<int>(state.range(0)));
  const float r = static_cast<float>(state.range(1));
  std::vector<Actor*> found;
  found.reserve(4096);
  size_t k = 0;
  for (auto _ : state) {
    ScanQuery(crowd, crowd.points[k++ % crowd.points.size()], r, found);
    benchmark::DoNotOptimize(found.data());
  }
}

constexpr int kCounts[] = {500, 5000, 50000};
constexpr int kRadii[] = {256, 1024};

void QueryArguments(benchmark::internal::Benchmark* b) {
  for (int count : kCounts) {
    for (int radius : kRadii) b->Args({count, radius});
  }
}
BENCHMARK(BM_FindObjects)->Apply(QueryArguments);
BENCHMARK(BM_BruteForce)->Apply(QueryArguments);

// The grid and the scan find the same actors at every query point.
void CheckAnswers() {
  std::vector<Actor*> scanned;
  for (int count : kCounts) {
    Crowd& crowd = TheCrowd(count);
    for (int radius : kRadii) {
      const float r = static_cast<float>(radius);
      bool same = true;
      for (const eng::Vec3& p : crowd.points) {
        crowd.grid.FindObjects(p.x, p.y, p.z, r, kMask);
        std::vector<Actor*> grid = crowd.grid.GetResults();
        ScanQuery(crowd, p, r, scanned);
        std::sort(grid.begin(), grid.end());
        std::sort(scanned.begin(), scanned.end());
        same = same && grid == scanned;
      }
      char what[96];
      std::snprintf(what, sizeof what, "grid and scan agree, %d actors, radius %d", count, radius);
      benchratio::Check(same, what);
    }
  }
}

// A bridge deck of 500 quads (1,000 triangles) 2,000 units long and 100 wide at height 200.
void BM_GroundHeightOnBridge(benchmark::State& state) {
  FlatGround ground;
  SceneGrid grid;
  grid.SetRayCaster(&ground);
  grid.UpdateAllVertices();
  BenchActor bridge(AK_OBJECT, {0.0f, 0.0f, 200.0f}, {2000.0f, 100.0f, 200.0f});
  FloorMesh mesh;
  for (int q = 0; q <= 500; ++q) {
    const float x = 4.0f * static_cast<float>(q);
    mesh.vertices.push_back({x, 0.0f, 200.0f});
    mesh.vertices.push_back({x, 100.0f, 200.0f});
  }
  for (uint32_t q = 0; q < 500; ++q) {
    const uint32_t a = 2 * q, b = 2 * q + 2, c = 2 * q + 3, d = 2 * q + 1;
    mesh.indices.insert(mesh.indices.end(), {a, b, c, a, c, d});
  }
  bridge.mesh = mesh;
  grid.AddObject(&bridge);
  std::mt19937 random(99);
  std::uniform_real_distribution<float> along(0.0f, 2000.0f), across(0.0f, 100.0f), height(0.0f, 400.0f);
  std::vector<eng::Vec3> points;
  for (int k = 0; k < kPoints; ++k) points.push_back({along(random), across(random), height(random)});
  size_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(grid.GetGroundHeight(points[k++ % points.size()]));
  }
}
BENCHMARK(BM_GroundHeightOnBridge);

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  CheckAnswers();
  std::vector<benchratio::Pair> pairs;
  for (int count : kCounts) {
    for (int radius : kRadii) {
      const std::string args = "/" + std::to_string(count) + "/" + std::to_string(radius);
      // Goals: 20 times the scan's speed at radius 256 among 5,000 actors, and never slower
      // than the scan.
      const double goal = (count == 5000 && radius == 256) ? 20.0 : 1.0;
      pairs.push_back({"grid query, " + std::to_string(count) + " actors, radius " + std::to_string(radius),
                       "BM_FindObjects" + args, "BM_BruteForce" + args, benchratio::Clock::kCpu,
                       benchratio::GoalKind::kSpeedupAtLeast, goal});
    }
  }
  return benchratio::Run(argc, argv, pairs);
}

}  // namespace scene_grid_bench
