// The mission's named counters: 40 counters updated by name, 20 updates a tick for 10,000 ticks
// (the names taken in turn, each update adding the tick's parity or subtracting one), through
// EMission::AddToCounter, against a std::map<std::string, int> doing the same updates in the same
// run. Both sides end with the same values. The mission finds a name's key through its cache by
// the name's address, so the string hash runs once per name.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "bench/support/folder_main.h"
#include "game/missions/mission.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace mission_counters_bench {

namespace {

constexpr int kCounterBenchTicks = 10000;
constexpr int kCounterBenchUpdatesPerTick = 20;

const std::vector<std::string>& CounterBenchNames() {
  static const std::vector<std::string> names = [] {
    const char* base[] = {"Burning Houses", "Injured Persons", "Dead Civils", "Burning Objects", "Person injuries",
                          "Person deaths",  "Burnt Vehicles",  "Squad deaths", "Contaminated Persons", "Free DLKs"};
    std::vector<std::string> out;
    for (int round = 0; round < 4; ++round) {
      for (const char* name : base) out.push_back(std::string(name) + (round == 0 ? "" : " " + std::to_string(round)));
    }
    return out;
  }();
  return names;
}

int32_t CounterBenchDelta(int tick, int update) { return (tick + update) % 3 == 0 ? -1 : (tick & 1); }

long RunMissionCounters() {
  const std::vector<std::string>& names = CounterBenchNames();
  EMission mission;
  size_t next = 0;
  for (int tick = 0; tick < kCounterBenchTicks; ++tick) {
    for (int update = 0; update < kCounterBenchUpdatesPerTick; ++update) {
      mission.AddToCounter(names[next].c_str(), CounterBenchDelta(tick, update));
      next = next + 1 == names.size() ? 0 : next + 1;
    }
  }
  long sum = 0;
  for (const std::string& name : names) sum = sum * 31 + mission.GetCounter(name.c_str());
  return sum;
}

long RunStdMapCounters() {
  const std::vector<std::string>& names = CounterBenchNames();
  std::map<std::string, int> counters;
  size_t next = 0;
  for (int tick = 0; tick < kCounterBenchTicks; ++tick) {
    for (int update = 0; update < kCounterBenchUpdatesPerTick; ++update) {
      counters[names[next].c_str()] += CounterBenchDelta(tick, update);
      next = next + 1 == names.size() ? 0 : next + 1;
    }
  }
  long sum = 0;
  for (const std::string& name : names) sum = sum * 31 + counters[name.c_str()];
  return sum;
}

void BM_MissionCounters(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(RunMissionCounters());
}
void BM_StdMapCounters(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(RunStdMapCounters());
}
BENCHMARK(BM_MissionCounters)->Name("MissionCounters/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdMapCounters)->Name("MissionCounters/std_map")->Unit(benchmark::kMillisecond);

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  benchratio::Check(RunMissionCounters() == RunStdMapCounters(), "mission counters end as the std::map's");
  return benchratio::Run(argc, argv,
                         {{"40 counters by name, 20 updates a tick, 10,000 ticks", "MissionCounters/ours",
                           "MissionCounters/std_map", benchratio::Clock::kCpu, benchratio::GoalKind::kAtMost, 1.0}});
}

}  // namespace mission_counters_bench
