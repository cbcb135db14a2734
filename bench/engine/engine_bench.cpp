// The cost of handing one task per frame to a worker (as the physics step is) against running
// it inline, and of the per-object conversions that the scene does every frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/support/folder_main.h"
#include "engine/camera.h"
#include "engine/math.h"
#include "engine/threads.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace engine_bench {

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

// Boxes of 200 units around the view, some inside the frustum and some outside, tested in turn;
// every box stays a proper box (min below max).
void BM_FrustumBoxTest(benchmark::State& state) {
  eng::Frustum frustum;
  frustum.Set({0, 0, 1800}, eng::EulerToMatrix({90, 50, 0}), 72.7f, 45.0f, 5.0f, 32000.0f);
  std::vector<eng::BoundingBox> boxes;
  for (int i = 0; i < 256; ++i) {
    const float x = static_cast<float>((i * 37) % 61 - 30) * 100.0f;
    const float y = static_cast<float>((i * 53) % 67 - 20) * 100.0f;
    boxes.push_back({{x - 100, y - 100, 0}, {x + 100, y + 100, 200}});
  }
  size_t k = 0;
  int inside = 0;
  for (auto _ : state) {
    const bool overlaps = frustum.OverlapsBox(boxes[k++ & 255]);
    inside += overlaps ? 1 : 0;
    benchmark::DoNotOptimize(overlaps);
  }
  state.counters["inside"] = benchmark::Counter(static_cast<double>(inside) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_FrustumBoxTest);

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  // The worker's round trip waits on another thread: wall time.
  return benchratio::Run(argc, argv,
                         {
                             {"task round trip, worker / inline, no work", "BM_TaskRoundTripWorker/0/real_time",
                              "BM_TaskRoundTripInline/0", benchratio::Clock::kReal, benchratio::GoalKind::kAtMost, 0.0},
                             {"task round trip, worker / inline, 10000 steps",
                              "BM_TaskRoundTripWorker/10000/real_time", "BM_TaskRoundTripInline/10000",
                              benchratio::Clock::kReal, benchratio::GoalKind::kAtMost, 0.0},
                         });
}

}  // namespace engine_bench
