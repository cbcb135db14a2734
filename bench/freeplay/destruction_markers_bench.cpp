// The freeplay controller's marker walk: one tick over 5,000 queued markers of which 1 % are due
// (the oldest), through EDestructionMarkerQueue::Update, which stops at the first marker that is
// not due, against a same-run loop that asks every marker whether it is due and checks the due
// ones. Both check the same markers; every check keeps its marker (nothing is in view, the
// surroundings say wait and are then throttled), so each tick does the same work. The markers
// are made once, outside the timing.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/support/folder_main.h"
#include "game/freeplay/destruction_marker.h"
#include "game/freeplay/destruction_marker_queue.h"
#include "game/scene/scene_seams.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace destruction_markers_bench {

namespace {

constexpr int kMarkerBenchCount = 5000;
constexpr int kMarkerBenchDue = 50;
constexpr int kMarkerBenchTicks = 100;

// The game clock the markers read.
class MarkerBenchSession final : public SceneGameSession {
 public:
  float GetGameTime() const override { return time; }
  float time = 0.0f;
};

MarkerBenchSession& MarkerBenchClock() {
  static MarkerBenchSession session;
  return session;
}

class MarkerBenchMarker final : public EDestructionMarker {
 public:
  MarkerBenchMarker() : EDestructionMarker(0, -1, eng::Vec4{0.0f, 0.0f, 0.0f, 1.0f}) {}
  int32_t CheckObject() override {
    ++checks;
    return EDestructionMarker::CheckObject();
  }
  int32_t CheckSurroundings() override { return kKeepWaiting; }
  void Apply() override {}
  long checks = 0;
};

// The oldest 1 % made at 0, the rest at 100; the ticks run at 300, when only the oldest are due.
std::vector<MarkerBenchMarker*> MakeMarkerBenchMarkers() {
  std::vector<MarkerBenchMarker*> markers;
  MarkerBenchClock().time = 0.0f;
  for (int i = 0; i < kMarkerBenchCount; ++i) {
    if (i == kMarkerBenchDue) MarkerBenchClock().time = 100.0f;
    markers.push_back(new MarkerBenchMarker());
  }
  MarkerBenchClock().time = 300.0f;
  return markers;
}

long MarkerBenchChecks(const std::vector<MarkerBenchMarker*>& markers) {
  long checks = 0;
  for (const MarkerBenchMarker* marker : markers) checks += marker->checks;
  return checks;
}

// The controller's queue holding the markers.
struct QueueWalk {
  QueueWalk() : markers(MakeMarkerBenchMarkers()) {
    queue.SetAccepting(true);
    for (MarkerBenchMarker* marker : markers) queue.Add(marker);
  }
  void Tick() { queue.Update(); }
  std::vector<MarkerBenchMarker*> markers;
  EDestructionMarkerQueue queue;
};

// The same markers in a plain vector, every one asked each tick.
struct EveryMarkerLoop {
  EveryMarkerLoop() {
    const std::vector<MarkerBenchMarker*> made = MakeMarkerBenchMarkers();
    markers.assign(made.begin(), made.end());
    all.assign(made.begin(), made.end());
  }
  ~EveryMarkerLoop() {
    for (EDestructionMarker* marker : all) delete marker;
  }
  EveryMarkerLoop(const EveryMarkerLoop&) = delete;
  EveryMarkerLoop& operator=(const EveryMarkerLoop&) = delete;
  void Tick() {
    for (EDestructionMarker* marker : all)
      if (marker->IsDue()) benchmark::DoNotOptimize(marker->Check());
  }
  std::vector<MarkerBenchMarker*> markers;
  std::vector<EDestructionMarker*> all;
};

template <typename Walk>
long CountChecks(int ticks) {
  SetSceneGameSession(&MarkerBenchClock());
  long checks = 0;
  {
    Walk walk;
    for (int tick = 0; tick < ticks; ++tick) walk.Tick();
    checks = MarkerBenchChecks(walk.markers);
  }
  SetSceneGameSession(nullptr);
  return checks;
}

template <typename Walk>
void BM_Tick(benchmark::State& state) {
  SetSceneGameSession(&MarkerBenchClock());
  {
    Walk walk;
    for (auto _ : state) walk.Tick();
  }
  SetSceneGameSession(nullptr);
}
BENCHMARK(BM_Tick<QueueWalk>)->Name("MarkerWalk/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Tick<EveryMarkerLoop>)->Name("MarkerWalk/every_marker")->Unit(benchmark::kMicrosecond);

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  benchratio::Check(CountChecks<QueueWalk>(kMarkerBenchTicks) == CountChecks<EveryMarkerLoop>(kMarkerBenchTicks) &&
                        CountChecks<QueueWalk>(kMarkerBenchTicks) == long{kMarkerBenchDue} * kMarkerBenchTicks,
                    "the walk checks the due markers the full loop checks, every tick");
  return benchratio::Run(argc, argv,
                         {{"a tick over 5,000 markers, 1 % due", "MarkerWalk/ours", "MarkerWalk/every_marker",
                           benchratio::Clock::kCpu, benchratio::GoalKind::kAtMost, 1.0}});
}

}  // namespace destruction_markers_bench
