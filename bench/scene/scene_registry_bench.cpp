// The scene's registries among 10,000 actors: finding by identifier, and adding then removing
// an actor, against a std::map of the same keys doing the same work in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "bench/support/folder_main.h"
#include "game/objects/actor.h"
#include "game/scene/escene.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace scene_registry_bench {

namespace {

constexpr int kActors = 10000;

// Identifiers to look up: every one present, in a shuffled order.
std::vector<int32_t> LookupOrder() {
  std::vector<int32_t> ids;
  for (int32_t id = 1; id <= kActors; ++id) ids.push_back(id);
  std::mt19937 random(7);
  std::shuffle(ids.begin(), ids.end(), random);
  return ids;
}

// A scene holding kActors triggers with identifiers 1 .. kActors.
struct FilledScene {
  FilledScene() : scene(false) {
    for (int k = 0; k < kActors; ++k) scene.AddActor(new Actor(AK_TRIGGER), false);
  }
  EScene scene;
};

struct FilledMap {
  FilledMap() {
    for (int k = 0; k < kActors; ++k) {
      actors.push_back(std::make_unique<Actor>(AK_TRIGGER, k + 1));
      map.emplace(k + 1, actors.back().get());
    }
  }
  std::vector<std::unique_ptr<Actor>> actors;
  std::map<int32_t, Actor*> map;
};

void BM_SceneFind(benchmark::State& state) {
  FilledScene filled;
  const std::vector<int32_t> ids = LookupOrder();
  size_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(filled.scene.FindTrigger(ids[k]));
    k = (k + 1) % ids.size();
  }
}
BENCHMARK(BM_SceneFind);

void BM_StdMapFind(benchmark::State& state) {
  FilledMap filled;
  const std::vector<int32_t> ids = LookupOrder();
  size_t k = 0;
  for (auto _ : state) {
    auto found = filled.map.find(ids[k]);
    benchmark::DoNotOptimize(found == filled.map.end() ? nullptr : found->second);
    k = (k + 1) % ids.size();
  }
}
BENCHMARK(BM_StdMapFind);

// One actor added to the full scene (all its registries and lists) and removed again (deleted).
void BM_SceneAddRemove(benchmark::State& state) {
  FilledScene filled;
  for (auto _ : state) {
    Actor* actor = filled.scene.AddActor(new Actor(AK_TRIGGER), false);
    filled.scene.RemoveActor(actor);
  }
}
BENCHMARK(BM_SceneAddRemove);

// The same with the map: the actor allocated, entered, erased and deleted.
void BM_StdMapAddRemove(benchmark::State& state) {
  FilledMap filled;
  int32_t next = kActors;
  for (auto _ : state) {
    auto actor = std::make_unique<Actor>(AK_TRIGGER, ++next);
    filled.map.emplace(next, actor.get());
    filled.map.erase(next);
  }
}
BENCHMARK(BM_StdMapAddRemove);

}  // namespace

ZUN_BENCH_PLAIN_MAIN()

}  // namespace scene_registry_bench
