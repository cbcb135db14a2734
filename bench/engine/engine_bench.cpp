// The cost of handing one task per frame to a worker (as the physics step is) against running
// it inline, and of the per-object conversions that the scene does every frame.
#include <benchmark/benchmark.h>

#include "engine/camera.h"
#include "engine/math.h"
#include "engine/threads.h"

namespace {

class SpinTask : public eng::Task {
 public:
  void Run() override {
    float x = 1.0f;
    for (int i = 0; i < work; ++i) x = x * 1.0000001f + 0.5f;
    benchmark::DoNotOptimize(x);
  }
  int work = 0;
};

// Reference: the same task run inline by a pool without threads.
void BM_TaskRoundTripInline(benchmark::State& state) {
  eng::ThreadPool pool(0);
  SpinTask task;
  task.work = static_cast<int>(state.range(0));
  for (auto _ : state) {
    pool.Schedule(task);
    pool.Wait(task);
  }
}
BENCHMARK(BM_TaskRoundTripInline)->Arg(0)->Arg(10000);

void BM_TaskRoundTripWorker(benchmark::State& state) {
  eng::ThreadPool pool(2);
  SpinTask task;
  task.work = static_cast<int>(state.range(0));
  for (auto _ : state) {
    pool.Schedule(task);
    pool.Wait(task);
  }
}
BENCHMARK(BM_TaskRoundTripWorker)->Arg(0)->Arg(10000)->UseRealTime();

void BM_EulerRoundTrip(benchmark::State& state) {
  eng::Vec3 angles{33.0f, -12.0f, 5.0f};
  for (auto _ : state) {
    angles = eng::MatrixToEuler(eng::EulerToMatrix(angles));
    benchmark::DoNotOptimize(angles);
  }
}
BENCHMARK(BM_EulerRoundTrip);

void BM_FrustumBoxTest(benchmark::State& state) {
  eng::Frustum frustum;
  frustum.Set({0, 0, 1800}, eng::EulerToMatrix({90, 50, 0}), 72.7f, 45.0f, 5.0f, 32000.0f);
  eng::BoundingBox box{{-100, 500, 0}, {100, 700, 200}};
  for (auto _ : state) {
    box.min.x += 0.01f;
    benchmark::DoNotOptimize(frustum.OverlapsBox(box));
  }
}
BENCHMARK(BM_FrustumBoxTest);

}  // namespace

BENCHMARK_MAIN();
