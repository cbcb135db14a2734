// The host's tick of game objects against an empty virtual call per object: 2,000 objects, half
// of them with four fire objects (each tick walks them for the burn progress). The difference
// per object is what a tick costs (the action list's step, the selection ring, the burn
// progress, the contamination check and the attached sounds); it is printed after the ratio.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "bench/support/folder_main.h"
#include "game/objects/fire_object.h"
#include "game/objects/generic_object.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace objects_tick_bench {

namespace {

constexpr int kObjects = 2000;
constexpr int kFiresEach = 4;

class BenchObject : public EGenericObject {
 public:
  BenchObject() : EGenericObject(AK_OBJECT) {}
  // The reference: one virtual call that does nothing.
  virtual long Nothing() { return ++calls; }
  long calls = 0;
};

struct Objects {
  Objects() {
    for (int k = 0; k < kObjects; ++k) {
      auto object = std::make_unique<BenchObject>();
      if (k % 2 == 0) {
        for (int f = 0; f < kFiresEach; ++f) {
          auto fire = std::make_unique<EFireObject>();
          fire->mOwner = object.get();
          object->mFireObjects.push_back(fire.get());
          fires.push_back(std::move(fire));
        }
      }
      objects.push_back(std::move(object));
    }
  }
  ~Objects() {
    for (auto& object : objects) object->mFireObjects.clear();
  }
  std::vector<std::unique_ptr<BenchObject>> objects;
  std::vector<std::unique_ptr<EFireObject>> fires;
};

Objects& Shared() {
  static Objects objects;
  return objects;
}

int TickAll(Objects& all) {
  int hidden = 0;
  for (const auto& object : all.objects) hidden += object->TickObject() ? 1 : 0;
  return hidden;
}

long CallAll(Objects& all) {
  long sum = 0;
  for (const auto& object : all.objects) sum += object->Nothing();
  return sum;
}

void BM_ObjectTick(benchmark::State& state) {
  Objects& all = Shared();
  for (auto _ : state) benchmark::DoNotOptimize(TickAll(all));
  state.counters["objects"] = kObjects;
}
BENCHMARK(BM_ObjectTick);

void BM_EmptyVirtualCall(benchmark::State& state) {
  Objects& all = Shared();
  for (auto _ : state) benchmark::DoNotOptimize(CallAll(all));
  state.counters["objects"] = kObjects;
}
BENCHMARK(BM_EmptyVirtualCall);

// Both sides visit every object once per round, and no tick hides an object.
bool SameWork() {
  Objects& all = Shared();
  const long before = all.objects.front()->calls;
  const int hidden = TickAll(all);
  CallAll(all);
  return hidden == 0 && all.objects.front()->calls == before + 1;
}

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  benchratio::Check(SameWork(), "the ticks and the calls visit every object once");
  const std::vector<benchratio::Pair> pairs = {
      {"object tick vs empty virtual call (2,000)", "BM_ObjectTick", "BM_EmptyVirtualCall"}};
  return benchratio::Run(argc, argv, pairs, [](const benchratio::Reporter& reporter) {
    const double ticks = reporter.Median("BM_ObjectTick", benchratio::Clock::kCpu);
    const double calls = reporter.Median("BM_EmptyVirtualCall", benchratio::Clock::kCpu);
    if (ticks > 0.0 && calls > 0.0)
      std::printf("  cost of a tick: %.1f ns per object (%.1f ns against %.1f ns)\n", (ticks - calls) / kObjects * 1e9,
                  ticks / kObjects * 1e9, calls / kObjects * 1e9);
  });
}

}  // namespace objects_tick_bench
