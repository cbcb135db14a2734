// The action list's step against a plain loop over the same head actions: 10,000 objects, each
// with one running action at the head of its list. The difference of the two per step is what
// the list adds (the start-hook check, the step bookkeeping, the result handling); it is printed
// per list after the ratio line.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "bench/support/folder_main.h"
#include "game/actions/action.h"
#include "game/actions/action_list.h"
#include "game/objects/actor.h"
#include "game/objects/generic_object.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace actions_bench {

namespace {

constexpr int kLists = 10000;

// Runs for ever and counts its steps.
class CountingAction : public EActionClass<CountingAction> {
 public:
  static constexpr const char* kClassName = "EBenchCountingAction";
  EActionResult Update() override {
    ++steps;
    return AR_RUNNING;
  }
  long steps = 0;
};

class BenchObject : public EGenericObject {
 public:
  BenchObject() : EGenericObject(AK_PERSON) {}
};

struct Objects {
  Objects() {
    objects.reserve(kLists);
    actions.reserve(kLists);
    for (int k = 0; k < kLists; ++k) {
      auto object = std::make_unique<BenchObject>();
      auto* action = new CountingAction();
      action->SetOwner(object.get());
      object->GetActionList().Insert(APM_APPEND, action);
      actions.push_back(action);
      objects.push_back(std::move(object));
    }
  }
  long Steps() const {
    long sum = 0;
    for (const CountingAction* action : actions) sum += action->steps;
    return sum;
  }
  std::vector<std::unique_ptr<BenchObject>> objects;
  std::vector<CountingAction*> actions;
};

Objects& Shared() {
  static Objects objects;
  return objects;
}

void StepLists(Objects& all) {
  for (const std::unique_ptr<BenchObject>& object : all.objects) object->GetActionList().Update();
}

void StepActions(Objects& all) {
  for (CountingAction* action : all.actions) benchmark::DoNotOptimize(action->Update());
}

void BM_ActionListUpdate(benchmark::State& state) {
  Objects& all = Shared();
  for (auto _ : state) StepLists(all);
  state.counters["lists"] = kLists;
}
BENCHMARK(BM_ActionListUpdate);

void BM_PlainActionLoop(benchmark::State& state) {
  Objects& all = Shared();
  for (auto _ : state) StepActions(all);
  state.counters["lists"] = kLists;
}
BENCHMARK(BM_PlainActionLoop);

// Both sides step every head action once per round.
bool SameWork() {
  Objects& all = Shared();
  const long before = all.Steps();
  StepLists(all);
  const long afterLists = all.Steps();
  StepActions(all);
  const long afterLoop = all.Steps();
  return afterLists - before == kLists && afterLoop - afterLists == kLists;
}

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  benchratio::Check(SameWork(), "the list and the plain loop step every head action once");
  const std::vector<benchratio::Pair> pairs = {
      {"action list step vs plain loop (10,000)", "BM_ActionListUpdate", "BM_PlainActionLoop"}};
  return benchratio::Run(argc, argv, pairs, [](const benchratio::Reporter& reporter) {
    const double lists = reporter.Median("BM_ActionListUpdate", benchratio::Clock::kCpu);
    const double loop = reporter.Median("BM_PlainActionLoop", benchratio::Clock::kCpu);
    if (lists > 0.0 && loop > 0.0)
      std::printf("  overhead of the list per step: %.1f ns per list (%.1f ns against %.1f ns)\n",
                  (lists - loop) / kLists * 1e9, lists / kLists * 1e9, loop / kLists * 1e9);
  });
}

}  // namespace actions_bench
