// The light batcher's per-frame fill for 2,000 visible lights (street lamps with billboard
// fake lights and coronas, and windows with a lit polygon), against a plain write of the same
// number of vertices in the same run.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "game/objects/actor.h"
#include "game/scene/light.h"
#include "game/scene/light_batcher.h"
#include "game/scene/light_context.h"
#include "game/scene/scene_lighting.h"
#include "bench/support/folder_main.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace light_bench {

namespace {

constexpr int kLights = 2000;

struct LightWorld {
  LightWorld() {
    context.lighting = &lighting;
    context.batcher = &batcher;
    context.cameraPosition = {-5000.0f, 0.0f, 800.0f};
    context.hasView = true;
    context.view.SetPerspective(context.cameraPosition, eng::Mat3{}, 120.0f, 90.0f, 10.0f, 100000.0f);
    SetLightContext(&context);
    lighting.SetTimeOfDay(23, 0, 0);
    context.hour = 23;
    window.radiate = false;
    window.corona = false;
    window.polygon = true;
    LitPolygon pane;
    pane.points = {{0, 0, 0, 1}, {0, 60, 0, 1}, {0, 60, 90, 1}, {0, 0, 90, 1}};
    pane.textured = true;
    pane.color = 0x00FFE0A0u;
    window.litPolygons.push_back(pane);
    lamp.visibility = LV_AT_NIGHT;
    for (int k = 0; k < kLights; ++k) {
      const PrototypeLight* description = k % 4 == 3 ? &window : &lamp;
      lights.push_back(std::make_unique<ELight>(&owner, description));
      lights.back()->SetPosition({static_cast<float>(k % 50) * 200.0f, static_cast<float>(k / 50) * 200.0f - 4000.0f,
                                  300.0f, 1.0f});
      lights.back()->Update();
    }
  }
  ~LightWorld() {
    lights.clear();
    SetLightContext(nullptr);
  }
  int VertexCount() const {
    int total = 0;
    for (int b = 0; b < batcher.GetBatchCount(); ++b) total += batcher.GetBatch(b).vertexCount;
    return total;
  }

  ESceneLighting lighting;
  LightBatcher batcher;
  LightContext context;
  Actor owner{AK_HOUSE, 1};
  PrototypeLight lamp;
  PrototypeLight window;
  std::vector<std::unique_ptr<ELight>> lights;
};

void BM_FillBatcher(benchmark::State& state) {
  LightWorld world;
  for (auto _ : state) {
    world.batcher.Build();
    benchmark::DoNotOptimize(world.batcher.GetBatch(0).vertices.data());
  }
  state.counters["vertices"] = world.VertexCount();
  state.SetItemsProcessed(state.iterations() * kLights);
}
BENCHMARK(BM_FillBatcher)->Unit(benchmark::kMicrosecond);

// Reference: writing as many vertices as the fill writes, with no arithmetic.
void BM_PlainVertexWrite(benchmark::State& state) {
  int count = 0;
  {
    LightWorld world;
    world.batcher.Build();
    count = world.VertexCount();
  }
  std::vector<LightVertex> out(static_cast<size_t>(count));
  for (auto _ : state) {
    for (int i = 0; i < count; ++i)
      out[static_cast<size_t>(i)] = LightVertex{static_cast<float>(i), 0.0f, 0.0f, 0.0f, 1.0f, 255, 255, 255, 255};
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["vertices"] = count;
}
BENCHMARK(BM_PlainVertexWrite)->Unit(benchmark::kMicrosecond);

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  return benchratio::Run(argc, argv, {
      {"light fill / plain vertex write", "BM_FillBatcher", "BM_PlainVertexWrite", benchratio::Clock::kCpu,
       benchratio::GoalKind::kAtMost, 0.0},
  });
}

}  // namespace light_bench
