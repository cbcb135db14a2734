// Fire turns over 4,000 fire objects: 500 clusters of 8 spread over the map, half of each
// cluster burning at full temperature and radiating into the other half. One benchmark
// iteration is one simulation tick (a fifth of the objects take their turn). Our turn finds the
// neighbours through the scene grid; the reference runs the same turn with the neighbours found
// by a scan over every fire object.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench/support/folder_main.h"
#include "game/objects/fire_object.h"
#include "game/objects/material.h"
#include "game/scene/escene.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace fire_bench {

namespace {

constexpr int kClusters = 500;
constexpr int kPerCluster = 8;
constexpr float kClusterSpacing = 1200.0f;

struct FireWorld {
  FireWorld() {
    scene = std::make_unique<EScene>(false);
    // A material that burns without end and that nothing reaches by heat, so that the state
    // stays the same from one iteration to the next.
    Material* standard = scene->FindMaterial("Standard");
    standard->mBurnTime = 1e9f;
    standard->mCombustion = 1e30f;
    const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(kClusters))));
    for (int c = 0; c < kClusters; ++c) {
      const float cx = (static_cast<float>(c % columns) - columns / 2.0f) * kClusterSpacing;
      const float cy = (static_cast<float>(c / columns) - columns / 2.0f) * kClusterSpacing;
      for (int k = 0; k < kPerCluster; ++k) {
        const float angle = static_cast<float>(k) * 0.785398f;
        const eng::Vec4 position{cx + 120.0f * std::cos(angle), cy + 120.0f * std::sin(angle), 0.0f, 1.0f};
        auto* fire = new EFireObject(position, 40.0f, 200.0f, "Standard");
        scene->AddActor(fire, false);
        fires.push_back(fire);
      }
    }
    Reset();
  }
  // Every fire object in play; the even ones of each cluster burning at full temperature.
  void Reset() {
    for (size_t k = 0; k < fires.size(); ++k) {
      EFireObject* fire = fires[k];
      fire->AddHeat(0.0f, 0.0f, nullptr);
      fire->mHeat = 0.0f;
      fire->mEnergy = 1.0f;
      fire->mBurning = k % 2 == 0;
      fire->mTemperature = fire->mBurning ? 200.0f : 0.0f;
    }
    turn.Reset();
  }

  std::unique_ptr<EScene> scene;
  std::vector<EFireObject*> fires;
  FireTurn turn;
};

FireWorld& World() {
  static FireWorld world;
  return world;
}

// Every fire object whose box comes within the margin of the radiating one's box.
void ScanNeighbours(EFireObject& self, float margin, std::vector<Actor*>& out) {
  out.clear();
  const eng::Vec3& lo = self.GetBoxMin();
  const eng::Vec3& hi = self.GetBoxMax();
  for (EFireObject* other : World().fires) {
    if (other == &self) continue;
    const eng::Vec3& olo = other->GetBoxMin();
    const eng::Vec3& ohi = other->GetBoxMax();
    if (olo.x > hi.x + margin || ohi.x < lo.x - margin || olo.y > hi.y + margin || ohi.y < lo.y - margin) continue;
    out.push_back(other);
  }
}

void RunTicks(benchmark::State& state, EFireObject::NeighbourFinder finder) {
  FireWorld& world = World();
  world.Reset();
  EFireObject::SetNeighbourFinder(finder);
  for (auto _ : state) {
    world.turn.Tick(*world.scene);
    benchmark::ClobberMemory();
  }
  EFireObject::SetNeighbourFinder(nullptr);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(world.fires.size()) / GetFireSteps());
}

void BM_FireTickGrid(benchmark::State& state) { RunTicks(state, nullptr); }
BENCHMARK(BM_FireTickGrid)->Unit(benchmark::kMicrosecond);

void BM_FireTickScan(benchmark::State& state) { RunTicks(state, &ScanNeighbours); }
BENCHMARK(BM_FireTickScan)->Unit(benchmark::kMicrosecond);

// Both ways heat the same fire objects by the same amounts.
void CheckSameHeat() {
  FireWorld& world = World();
  auto temperatures = [&](EFireObject::NeighbourFinder finder) {
    world.Reset();
    EFireObject::SetNeighbourFinder(finder);
    for (int k = 0; k < 50; ++k) world.turn.Tick(*world.scene);
    EFireObject::SetNeighbourFinder(nullptr);
    std::vector<float> out;
    for (EFireObject* fire : world.fires) out.push_back(fire->mTemperature);
    return out;
  };
  const std::vector<float> grid = temperatures(nullptr);
  const std::vector<float> scan = temperatures(&ScanNeighbours);
  bool same = grid.size() == scan.size();
  bool heated = false;
  for (size_t k = 0; same && k < grid.size(); ++k) {
    same = std::fabs(grid[k] - scan[k]) <= 1e-3f * std::max(1.0f, std::fabs(grid[k]));
    heated = heated || (k % 2 == 1 && grid[k] > 0.0f);
  }
  benchratio::Check(same && heated, "fire temperatures with grid and scanned neighbours");
}

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  CheckSameHeat();
  return benchratio::Run(argc, argv, {
      {"fire tick, grid neighbours / scanned neighbours", "BM_FireTickGrid", "BM_FireTickScan",
       benchratio::Clock::kCpu, benchratio::GoalKind::kAtMost, 0.5},
  });
}

}  // namespace fire_bench
