// The freeplay controller's hook delivery: one action end handed to 200 observers through
// EFreeplayObservers::OnActionEnd (the list walk with its delivery rule and the answer rule,
// every observer of a type that hears every action end and answers 0), against a plain loop
// over a vector of the same observers calling the same virtual, in the same run. Both count the
// same calls.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/support/folder_main.h"
#include "game/actions/action.h"
#include "game/freeplay/freeplay_observer.h"
#include "game/freeplay/freeplay_observers.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace freeplay_observers_bench {

namespace {

constexpr int kDispatchBenchObservers = 200;
constexpr int kDispatchBenchEnds = 1000;

class DispatchBenchObserver final : public EFreeplayObserver {
 public:
  DispatchBenchObserver() : EFreeplayObserver(kTypeCarAccident, 0) {}
  int32_t Update() override { return 0; }
  int32_t OnActionEnd(const char* className, EActionInfo* info) override {
    (void)info;
    calls += className != nullptr ? 1 : 0;
    return 0;
  }
  long calls = 0;
};

long DispatchBenchCalls(const std::vector<DispatchBenchObserver*>& observers) {
  long calls = 0;
  for (const DispatchBenchObserver* observer : observers) calls += observer->calls;
  return calls;
}

long RunListDispatch() {
  EFreeplayObservers list;
  std::vector<DispatchBenchObserver*> observers;
  for (int i = 0; i < kDispatchBenchObservers; ++i) {
    observers.push_back(new DispatchBenchObserver());
    list.Add(observers.back());
  }
  EActionInfo info;
  long answers = 0;
  for (int end = 0; end < kDispatchBenchEnds; ++end) answers += list.OnActionEnd("EActionMove", &info);
  benchmark::DoNotOptimize(answers);
  return DispatchBenchCalls(observers);
}

long RunPlainDispatch() {
  std::vector<DispatchBenchObserver*> observers;
  for (int i = 0; i < kDispatchBenchObservers; ++i) observers.push_back(new DispatchBenchObserver());
  std::vector<EFreeplayObserver*> base(observers.begin(), observers.end());
  EActionInfo info;
  long answers = 0;
  for (int end = 0; end < kDispatchBenchEnds; ++end) {
    for (EFreeplayObserver* observer : base) {
      const int32_t answer = observer->OnActionEnd("EActionMove", &info);
      if (answer != 0) {
        answers += answer;
        break;
      }
    }
  }
  benchmark::DoNotOptimize(answers);
  const long calls = DispatchBenchCalls(observers);
  for (EFreeplayObserver* observer : base) delete observer;
  return calls;
}

void BM_ListDispatch(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(RunListDispatch());
}
void BM_PlainDispatch(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(RunPlainDispatch());
}
BENCHMARK(BM_ListDispatch)->Name("FreeplayActionEnd/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainDispatch)->Name("FreeplayActionEnd/plain_loop")->Unit(benchmark::kMicrosecond);

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  benchratio::Check(RunListDispatch() == RunPlainDispatch(), "the list reaches every observer as the plain loop does");
  return benchratio::Run(argc, argv,
                         {{"1,000 action ends to 200 observers", "FreeplayActionEnd/ours",
                           "FreeplayActionEnd/plain_loop", benchratio::Clock::kCpu, benchratio::GoalKind::kAtMost,
                           3.0}});
}

}  // namespace freeplay_observers_bench
