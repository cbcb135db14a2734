// The object handles as commands and scripts use them: IsValid and GetPosition on 10,000
// handles over a scene of 10,000 plain objects, against the same positions read through raw
// pointers (what a handle saves nobody from, and costs nothing) and through an
// std::unordered_map lookup by identifier per object (what a handle must do at least once). The
// handle looks its actor up in the scene on every call, so its price over the map is about one
// more lookup and two virtual calls. Before timing, all three sums are checked to be the same.
#include <benchmark/benchmark.h>

#include <memory>
#include <unordered_map>
#include <vector>

#include "bench/support/folder_main.h"
#include "game/commands/generic_object_handle.h"
#include "game/objects/object.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace handle_bench {

namespace {

constexpr int kHandleBenchObjects = 10000;

struct HandleBenchWorld {
  HandleBenchWorld() {
    EObject::RegisterClass();
    scene = std::make_unique<EScene>(false);
    for (int k = 0; k < kHandleBenchObjects; ++k) {
      auto* object = static_cast<EObject*>(scene->AddActor(new EObject(), false));
      object->mPosition = {static_cast<float>(k % 100) * 50.0f, static_cast<float>(k / 100) * 50.0f, 0.0f};
      object->mHeightOffset = static_cast<float>(k % 7);
      objects.push_back(object);
      handles.emplace_back(object);
      byId.emplace(object->GetId(), object);
      ids.push_back(object->GetId());
    }
  }
  ~HandleBenchWorld() {
    handles.clear();
    scene.reset();
  }

  std::unique_ptr<EScene> scene;
  std::vector<EGenericObject*> objects;
  std::vector<GenericObject> handles;
  std::unordered_map<int32_t, EGenericObject*> byId;
  std::vector<int32_t> ids;
};

std::unique_ptr<HandleBenchWorld>& TheHandleWorld() {
  static std::unique_ptr<HandleBenchWorld> world;
  if (world == nullptr) world = std::make_unique<HandleBenchWorld>();
  return world;
}

// The position a handle answers: with placement "None" the height offset is the height.
float StoredPositionSum(const EGenericObject& object) {
  const float z = object.mPlacement == EGenericObject::kPlaceNone ? object.mHeightOffset : object.mPosition.z;
  return object.mPosition.x + object.mPosition.y + z;
}

double SumThroughHandles(const HandleBenchWorld& world) {
  double sum = 0.0;
  for (const GenericObject& handle : world.handles) {
    if (!handle.IsValid()) continue;
    const eng::Vec3 p = handle.GetPosition();
    sum += p.x + p.y + p.z;
  }
  return sum;
}

double SumThroughPointers(const HandleBenchWorld& world) {
  double sum = 0.0;
  for (const EGenericObject* object : world.objects) {
    benchmark::DoNotOptimize(object);
    sum += StoredPositionSum(*object);
  }
  return sum;
}

double SumThroughMap(const HandleBenchWorld& world) {
  double sum = 0.0;
  for (int32_t id : world.ids) {
    const auto found = world.byId.find(id);
    if (found == world.byId.end()) continue;
    sum += StoredPositionSum(*found->second);
  }
  return sum;
}

void BM_HandleIsValidAndGetPosition(benchmark::State& state) {
  const HandleBenchWorld& world = *TheHandleWorld();
  for (auto _ : state) benchmark::DoNotOptimize(SumThroughHandles(world));
  state.SetItemsProcessed(state.iterations() * kHandleBenchObjects);
}
BENCHMARK(BM_HandleIsValidAndGetPosition)->Unit(benchmark::kMicrosecond);

void BM_RawPointerReads(benchmark::State& state) {
  const HandleBenchWorld& world = *TheHandleWorld();
  for (auto _ : state) benchmark::DoNotOptimize(SumThroughPointers(world));
  state.SetItemsProcessed(state.iterations() * kHandleBenchObjects);
}
BENCHMARK(BM_RawPointerReads)->Unit(benchmark::kMicrosecond);

void BM_UnorderedMapLookup(benchmark::State& state) {
  const HandleBenchWorld& world = *TheHandleWorld();
  for (auto _ : state) benchmark::DoNotOptimize(SumThroughMap(world));
  state.SetItemsProcessed(state.iterations() * kHandleBenchObjects);
}
BENCHMARK(BM_UnorderedMapLookup)->Unit(benchmark::kMicrosecond);

void CheckHandleSums() {
  const HandleBenchWorld& world = *TheHandleWorld();
  const double handles = SumThroughHandles(world);
  benchratio::Check(handles > 0.0 && handles == SumThroughPointers(world) && handles == SumThroughMap(world),
                    "handles, pointers and the map read the same positions");
}

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  CheckHandleSums();
  const int status = benchratio::Run(argc, argv, {
      {"IsValid + GetPosition on 10,000 handles / unordered_map lookup and read", "BM_HandleIsValidAndGetPosition",
       "BM_UnorderedMapLookup", benchratio::Clock::kCpu, benchratio::GoalKind::kAtMost, 4.0},
      {"IsValid + GetPosition on 10,000 handles / raw pointer reads", "BM_HandleIsValidAndGetPosition",
       "BM_RawPointerReads", benchratio::Clock::kCpu, benchratio::GoalKind::kAtMost, 0.0},
  });
  TheHandleWorld().reset();
  return status;
}

}  // namespace handle_bench
