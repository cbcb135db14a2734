// The hose coupling plan's choice for 20 hose carriers over a scene of 2,000 objects (every
// tenth a free hydrant) and 200 vehicles: the scene walk and scoring (GatherHoseSources and
// ChooseHoseSource per carrier), against a plain scoring loop over a prepared list of the same
// hydrants. The scene walk is the price the plan pays for finding the sources at the moment of
// the order; both sides are checked to choose the same hydrant for every carrier before timing.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/support/folder_main.h"
#include "game/commands/hose_coupling.h"
#include "game/objects/object.h"
#include "game/scene/escene.h"
#include "game/vehicles/vehicle.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace hose_coupling_bench {

namespace {

constexpr int kHoseBenchObjects = 2000;
constexpr int kHoseBenchVehicles = 200;
constexpr int kHoseBenchCarriers = 20;

struct HoseBenchWorld {
  HoseBenchWorld() {
    EObject::RegisterClass();
    EVehicle::RegisterClass();
    scene = std::make_unique<EScene>(false);
    for (int k = 0; k < kHoseBenchObjects; ++k) {
      auto* object = static_cast<EObject*>(scene->AddActor(new EObject(), false));
      object->mPosition = {static_cast<float>(k % 50) * 97.0f, static_cast<float>(k / 50) * 89.0f, 0.0f};
      object->mIsHydrant = k % 10 == 3;
      if (object->mIsHydrant) hydrants.push_back({object->GetId(), object->mPosition});
    }
    for (int k = 0; k < kHoseBenchVehicles; ++k) {
      auto* vehicle = static_cast<EVehicle*>(scene->AddActor(new EVehicle(nullptr), false));
      vehicle->mPosition = {static_cast<float>(k % 20) * 230.0f, static_cast<float>(k / 20) * 310.0f, 0.0f};
    }
    for (int k = 0; k < kHoseBenchCarriers; ++k) {
      fires.push_back({static_cast<float>(k) * 211.0f, static_cast<float>(k % 5) * 700.0f, 0.0f});
      carriers.push_back({static_cast<float>(k) * 137.0f + 50.0f, static_cast<float>(k % 3) * 900.0f, 0.0f});
    }
  }
  std::unique_ptr<EScene> scene;
  std::vector<HoseSourceCandidate> hydrants;
  std::vector<eng::Vec3> fires;
  std::vector<eng::Vec3> carriers;
};

std::unique_ptr<HoseBenchWorld>& TheHoseWorld() {
  static std::unique_ptr<HoseBenchWorld> world = std::make_unique<HoseBenchWorld>();
  return world;
}

int64_t PlanThroughScene(const HoseBenchWorld& world) {
  int64_t sum = 0;
  std::vector<HoseSourceCandidate> objects;
  std::vector<HoseSourceCandidate> vehicles;
  for (int k = 0; k < kHoseBenchCarriers; ++k) {
    GatherHoseSources(objects, vehicles);
    sum += ChooseHoseSource(world.fires[k], world.carriers[k], nullptr, objects, vehicles).id;
  }
  return sum;
}

int64_t PlainScoring(const HoseBenchWorld& world) {
  int64_t sum = 0;
  for (int k = 0; k < kHoseBenchCarriers; ++k) {
    int32_t best = -1;
    float bestScore = 0.0f;
    for (const HoseSourceCandidate& hydrant : world.hydrants) {
      const float score = 2.0f * (world.fires[k] - hydrant.position).Length() +
                          (hydrant.position - world.carriers[k]).Length();
      if (best < 0 || score < bestScore) {
        best = hydrant.id;
        bestScore = score;
      }
    }
    sum += best;
  }
  return sum;
}

void BM_HoseCouplingPlan(benchmark::State& state) {
  const HoseBenchWorld& world = *TheHoseWorld();
  for (auto _ : state) benchmark::DoNotOptimize(PlanThroughScene(world));
  state.SetItemsProcessed(state.iterations() * kHoseBenchCarriers);
}
BENCHMARK(BM_HoseCouplingPlan)->Unit(benchmark::kMicrosecond);

void BM_PlainHydrantScoring(benchmark::State& state) {
  const HoseBenchWorld& world = *TheHoseWorld();
  for (auto _ : state) benchmark::DoNotOptimize(PlainScoring(world));
  state.SetItemsProcessed(state.iterations() * kHoseBenchCarriers);
}
BENCHMARK(BM_PlainHydrantScoring)->Unit(benchmark::kMicrosecond);

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  {
    const HoseBenchWorld& world = *TheHoseWorld();
    const int64_t planned = PlanThroughScene(world);
    benchratio::Check(planned > 0 && planned == PlainScoring(world),
                      "the plan and the plain loop choose the same hydrants");
  }
  const int status = benchratio::Run(argc, argv, {
      {"hose coupling plan for 20 carriers / plain scoring of the same hydrants", "BM_HoseCouplingPlan",
       "BM_PlainHydrantScoring", benchratio::Clock::kCpu, benchratio::GoalKind::kAtMost, 0.0},
  });
  TheHoseWorld().reset();
  return status;
}

}  // namespace hose_coupling_bench
