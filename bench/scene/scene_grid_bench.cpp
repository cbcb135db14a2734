// Object queries of the scene grid among 5,000 actors at radius 256 and 1024, against a
// brute-force scan of the same actors with the same points in the same run (the ratio is
// printed), and the ground height over a bridge of 1,000 floor triangles.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "game/objects/actor.h"
#include "game/scene/scene_grid.h"

namespace {

constexpr int kActors = 5000;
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

class FlatGround : public GridRayCaster {
 public:
  bool CastRay(const eng::Vec3& from, const eng::Vec3&, GridRayHit& hit) override {
    hit.position = {from.x, from.y, 0.0f, 1.0f};
    hit.normal = {0.0f, 0.0f, 1.0f, 1.0f};
    return true;
  }
};

// 5,000 persons, vehicles and objects of 20 to 300 units, and the query points.
struct Crowd {
  Crowd() {
    std::mt19937 random(1234);
    std::uniform_real_distribution<float> where(-kSpread, kSpread);
    std::uniform_real_distribution<float> size(20.0f, 300.0f);
    const uint32_t kinds[] = {AK_PERSON, AK_VEHICLE, AK_OBJECT, AK_HOUSE};
    for (int k = 0; k < kActors; ++k) {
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

Crowd& TheCrowd() {
  static Crowd crowd;
  return crowd;
}

constexpr uint32_t kMask = AK_PERSON | AK_VEHICLE;

void BM_FindObjects(benchmark::State& state) {
  Crowd& crowd = TheCrowd();
  const float r = static_cast<float>(state.range(0));
  size_t k = 0;
  for (auto _ : state) {
    const eng::Vec3& p = crowd.points[k++ % crowd.points.size()];
    crowd.grid.FindObjects(p.x, p.y, p.z, r, kMask);
    benchmark::DoNotOptimize(crowd.grid.GetResultCount());
  }
}
BENCHMARK(BM_FindObjects)->Arg(256)->Arg(1024);

// The reference: every actor's box against the cells of the square, as the grid's answer.
void BM_BruteForce(benchmark::State& state) {
  Crowd& crowd = TheCrowd();
  const float r = static_cast<float>(state.range(0));
  std::vector<Actor*> found;
  found.reserve(512);
  size_t k = 0;
  for (auto _ : state) {
    const eng::Vec3& p = crowd.points[k++ % crowd.points.size()];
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
    benchmark::DoNotOptimize(found.data());
  }
}
BENCHMARK(BM_BruteForce)->Arg(256)->Arg(1024);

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

// Prints the usual table and keeps the time per iteration of each benchmark.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
        times[run.run_name.str()] = run.real_accumulated_time / static_cast<double>(run.iterations);
      }
    }
  }
  double Time(const std::string& name) const {
    const auto it = times.find(name);
    return it != times.end() ? it->second : 0.0;
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  for (const char* radius : {"256", "1024"}) {
    const double grid = reporter.Time(std::string("BM_FindObjects/") + radius);
    const double brute = reporter.Time(std::string("BM_BruteForce/") + radius);
    if (grid <= 0.0 || brute <= 0.0) continue;
    std::printf("radius %s: brute-force scan / grid query = %.1f\n", radius, brute / grid);
  }
  return 0;
}
