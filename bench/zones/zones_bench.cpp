// The trigger check of one tick: 100 triggers each asking the scene grid for the objects among
// 300 that stand in its prism, timed next to testing every object against every trigger without
// the grid (the same prism test) in the same run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench/support/folder_main.h"
#include "game/actors/trigger.h"
#include "game/actors/zone_prism.h"
#include "game/objects/actor.h"
#include "game/scene/escene.h"
#include "game/scene/polygon.h"
#include "game/scene/scene_grid.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace zones_bench {

namespace {

constexpr int kTriggers = 100;
constexpr int kObjects = 300;

class Thing : public Actor {
 public:
  Thing(const eng::Vec3& min, const eng::Vec3& max) : Actor(AK_OBJECT) { SetBox(min, max); }
};

// Triggers of 600 x 600 (a few turned as diamonds) and objects of 40 x 40 spread over the map
// on a fixed pseudo-random pattern, all in the scene's grid.
class Fixture {
 public:
  Fixture() {
    SceneGrid* grid = Actor::GetSceneGrid();
    for (int k = 0; k < kTriggers; ++k) {
      auto trigger = std::make_unique<Trigger>();
      const float x = -12000.0f + 2400.0f * static_cast<float>(k % 10) + 300.0f * std::sin(static_cast<float>(k));
      const float y = -12000.0f + 2400.0f * static_cast<float>(k / 10);
      trigger->mPolygon->mRecordUndo = false;
      if (k % 3 == 0) {
        for (const eng::Vec3& p : {eng::Vec3{x + 300, y, 0}, {x + 600, y + 300, 0}, {x + 300, y + 600, 0}, {x, y + 300, 0}})
          trigger->mPolygon->AddPoint(p, false);
      } else {
        for (const eng::Vec3& p : {eng::Vec3{x, y, 0}, {x + 600, y, 0}, {x + 600, y + 600, 0}, {x, y + 600, 0}})
          trigger->mPolygon->AddPoint(p, false);
      }
      SetBoxFromPrism(*trigger, *trigger->mPolygon, trigger->GetHeight());
      grid->AddObject(trigger.get());
      triggers.push_back(std::move(trigger));
    }
    for (int i = 0; i < kObjects; ++i) {
      const float x = -12500.0f + std::fmod(7919.0f * static_cast<float>(i), 24500.0f);
      const float y = -12500.0f + std::fmod(104729.0f * static_cast<float>(i) * 0.37f, 24500.0f);
      auto thing = std::make_unique<Thing>(eng::Vec3{x, y, 0}, eng::Vec3{x + 40, y + 40, 100});
      grid->AddObject(thing.get());
      objects.push_back(std::move(thing));
    }
  }
  EScene scene{false};
  std::vector<std::unique_ptr<Trigger>> triggers;
  std::vector<std::unique_ptr<Thing>> objects;
};

Fixture& Get() {
  static Fixture fixture;
  return fixture;
}

int CheckWithGrid(Fixture& f) {
  int found = 0;
  for (auto& trigger : f.triggers) {
    trigger->CheckObjects(AK_OBJECT);
    found += static_cast<int>(trigger->GetFoundObjects().size());
  }
  return found;
}

int CheckEveryPair(Fixture& f) {
  int found = 0;
  for (auto& trigger : f.triggers)
    for (auto& object : f.objects)
      if (ZoneTouchesBox(*trigger->mPolygon, trigger->GetBoxMin(), trigger->GetBoxMax(), object->GetBoxMin(),
                         object->GetBoxMax(), ZoneEdgeTest::Segments))
        ++found;
  return found;
}

void BM_TriggerChecksThroughTheGrid(benchmark::State& state) {
  Fixture& f = Get();
  for (auto _ : state) benchmark::DoNotOptimize(CheckWithGrid(f));
}
BENCHMARK(BM_TriggerChecksThroughTheGrid);

void BM_TriggerChecksOfEveryPair(benchmark::State& state) {
  Fixture& f = Get();
  for (auto _ : state) benchmark::DoNotOptimize(CheckEveryPair(f));
}
BENCHMARK(BM_TriggerChecksOfEveryPair);

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  Fixture& f = Get();
  const int withGrid = CheckWithGrid(f);
  const int everyPair = CheckEveryPair(f);
  benchratio::Check(withGrid == everyPair && withGrid > 0, "the same objects found");
  return benchratio::Run(argc, argv,
                         {{"trigger checks through the grid vs every pair", "BM_TriggerChecksThroughTheGrid",
                           "BM_TriggerChecksOfEveryPair", benchratio::Clock::kCpu,
                           benchratio::GoalKind::kSpeedupAtLeast, 3.0}});
}

}  // namespace zones_bench
