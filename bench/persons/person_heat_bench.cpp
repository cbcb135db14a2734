// The heat of fires as a person feels it, asked at the 256 candidate points of one search (an
// idle doctor's patients, an engineer's vehicles): our way builds the grid index of the active
// fire objects once and answers every point from it; the reference scans every fire object for
// every point, as the plain rule reads. Scenes of 0, 1,000 and 16,384 fire objects spread over a
// map of 40,000 × 40,000 units, ranges 100 to 400. Before timing, every point's sum is checked
// to be the same both ways, bit for bit.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "baselib/rand15.h"
#include "bench/persons/person_bench_world.h"
#include "bench/support/folder_main.h"
#include "game/objects/fire_object.h"
#include "game/persons/fire_heat_index.h"
#include "game/scene/escene.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace person_heat_bench {

using personbench::Random;

namespace {

constexpr int kPoints = 256;
constexpr float kMapSize = 40000.0f;
constexpr float kOwnRadius = 50.0f;

struct HeatWorld {
  explicit HeatWorld(int fires) {
    BLSeedRand15(5);
    scene = std::make_unique<EScene>(false);
    for (int k = 0; k < fires; ++k) {
      const eng::Vec4 position{Random(kMapSize) - kMapSize / 2, Random(kMapSize) - kMapSize / 2, Random(300.0f), 1.0f};
      auto* fire = new EFireObject(position, 40.0f, 100.0f + Random(300.0f), "Standard");
      scene->AddActor(fire, false);
      fire->mHeat = 10.0f + Random(1000.0f);
      fire->mActive = true;
      if (!scene->IsActiveFireObject(fire)) scene->AddActiveFireObject(fire);
    }
    // Half the points near a fire, half anywhere.
    const ActorList& active = scene->GetActiveFireObjects();
    for (int k = 0; k < kPoints; ++k) {
      const EFireObject* near = active.GetCount() > 0 && k % 2 == 0
                                    ? ToFireObject(active.Get(BLRand15() % active.GetCount()))
                                    : nullptr;
      if (near != nullptr) {
        points.push_back({near->mPosition.x + Random(600.0f) - 300.0f, near->mPosition.y + Random(600.0f) - 300.0f, 0.0f});
      } else {
        points.push_back({Random(kMapSize) - kMapSize / 2, Random(kMapSize) - kMapSize / 2, 0.0f});
      }
    }
  }
  std::unique_ptr<EScene> scene;
  std::vector<eng::Vec3> points;
};

// The worlds by fire count; main drops them before the engine's statics go.
std::map<int, std::unique_ptr<HeatWorld>>& Worlds() {
  static std::map<int, std::unique_ptr<HeatWorld>> worlds;
  return worlds;
}

HeatWorld& World(int fires) {
  std::unique_ptr<HeatWorld>& world = Worlds()[fires];
  if (world == nullptr) world = std::make_unique<HeatWorld>(fires);
  return *world;
}

void BM_HeatIndex(benchmark::State& state) {
  HeatWorld& world = World(static_cast<int>(state.range(0)));
  FireHeatIndex index;
  for (auto _ : state) {
    index.Build(world.scene->GetActiveFireObjects(), kOwnRadius);
    float sum = 0.0f;
    for (const eng::Vec3& point : world.points) sum += index.HeatAt(nullptr, point);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_HeatIndex)->Arg(0)->Arg(1000)->Arg(16384)->Unit(benchmark::kMicrosecond);

void BM_HeatScan(benchmark::State& state) {
  HeatWorld& world = World(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    float sum = 0.0f;
    for (const eng::Vec3& point : world.points)
      sum += FireHeatIndex::Scan(world.scene->GetActiveFireObjects(), nullptr, kOwnRadius, point);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_HeatScan)->Arg(0)->Arg(1000)->Arg(16384)->Unit(benchmark::kMicrosecond);

// Every point's sum is the same both ways, and some points are heated.
void CheckSameHeat() {
  for (int fires : {0, 1000, 16384}) {
    HeatWorld& world = World(fires);
    FireHeatIndex index;
    index.Build(world.scene->GetActiveFireObjects(), kOwnRadius);
    bool same = true;
    int heated = 0;
    for (const eng::Vec3& point : world.points) {
      const float scan = FireHeatIndex::Scan(world.scene->GetActiveFireObjects(), nullptr, kOwnRadius, point);
      same = same && index.HeatAt(nullptr, point) == scan;
      if (scan > 0.0f) ++heated;
    }
    char label[96];
    std::snprintf(label, sizeof(label), "heat sums of index and scan over %d fire objects", fires);
    benchratio::Check(same && (fires == 0 || heated > kPoints / 4), label);
  }
}

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  CheckSameHeat();
  const int status = benchratio::Run(argc, argv, {
      {"heat at 256 points, 0 fires: index / scan", "BM_HeatIndex/0", "BM_HeatScan/0", benchratio::Clock::kCpu,
       benchratio::GoalKind::kAtMost, 0.0},
      {"heat at 256 points, 1,000 fires: index / scan", "BM_HeatIndex/1000", "BM_HeatScan/1000",
       benchratio::Clock::kCpu, benchratio::GoalKind::kAtMost, 0.5},
      {"heat at 256 points, 16,384 fires: index / scan", "BM_HeatIndex/16384", "BM_HeatScan/16384",
       benchratio::Clock::kCpu, benchratio::GoalKind::kAtMost, 0.2},
  });
  Worlds().clear();
  return status;
}

}  // namespace person_heat_bench
