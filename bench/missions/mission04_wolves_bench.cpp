// The winter rescue's wolf steps: 12 roaming wolves in four packs and 300 walkers on a generated
// map, both wolf steps of EMission04 (UpdateRoamingWolves and UpdateTrapWolves) once a tick for
// 10,000 ticks, the wolves asking the scene grid for the persons and vehicles near them, against a
// same-run reference that tests every person of the registry against every wolf by distance for
// as many ticks. The walkers keep out of the wolves' reach, so no wolf attacks and every wolf
// searches in every tick on both sides.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "baselib/blstring.h"
#include "bench/support/folder_main.h"
#include "game/mission_scripts/mission04.h"
#include "game/objects/person_prototype.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/scene/scene_grid.h"
#include "game/session/game.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace mission04_wolves_bench {

namespace {

constexpr int kWolfBenchWolves = 12;
constexpr int kWolfBenchPersons = 300;
constexpr int kWolfBenchTicks = 10000;
constexpr float kWolfBenchRadius = 300.0f;

uint32_t WolfBenchNext(uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return state >> 8;
}

float WolfBenchCoordinate(uint32_t& state, float from, float size) {
  return from + static_cast<float>(WolfBenchNext(state) % 100000u) / 100000.0f * size;
}

class WolfBenchWorld {
 public:
  WolfBenchWorld() {
    scene_ = std::make_unique<EScene>(false);
    game_ = std::make_unique<Game>();
    prototype_ = std::make_unique<PersonPrototype>(BLWString(u"Persons"), BLWString(u"bench"), BLWString(u"bench.zqp"));
    prototype_->mRole = PRT_CIVILIAN;
    animal_ = std::make_unique<PersonPrototype>(BLWString(u"Persons"), BLWString(u"wolf"), BLWString(u"wolf.zqp"));
    animal_->mRole = PRT_ANIMAL;
    mission_ = new EMission04();
    uint32_t state = 4711u;
    // The walkers in the west, the wolves in the forest to the east.
    for (int i = 0; i < kWolfBenchPersons; ++i)
      persons_.push_back(Place(*prototype_, u"walker", WolfBenchCoordinate(state, 0.0f, 6000.0f),
                               WolfBenchCoordinate(state, 0.0f, 12000.0f)));
    static const char16_t* const kPacks[4] = {u"WR1", u"WR2", u"WR3", u"WR4"};
    for (int i = 0; i < kWolfBenchWolves; ++i) {
      EPerson* wolf = Place(*animal_, kPacks[i % 4], WolfBenchCoordinate(state, 7000.0f, 5000.0f),
                            WolfBenchCoordinate(state, 0.0f, 12000.0f));
      wolves_.push_back(wolf);
      mission_->AddRoamingWolf(*wolf);
    }
  }
  ~WolfBenchWorld() {
    game_.reset();
    scene_.reset();
  }

  long Ours() {
    for (int tick = 0; tick < kWolfBenchTicks; ++tick) {
      mission_->UpdateRoamingWolves();
      mission_->UpdateTrapWolves();
    }
    long busy = 0;
    for (EPerson* wolf : wolves_) busy += wolf->HasActions() ? 1 : 0;
    return busy;
  }

  // Every person of the registry against every wolf, by distance and the victim test.
  long Reference() const {
    long victims = 0;
    const ActorRegistry& persons = scene_->mPersons;
    for (int tick = 0; tick < kWolfBenchTicks; ++tick) {
      for (const EPerson* wolf : wolves_) {
        const eng::Vec3& w = wolf->mPosition;
        for (auto* node = persons.First(); node != nullptr; node = persons.Next(node)) {
          const EPerson* person = ToPerson(node->mValue);
          if (person == nullptr || person == wolf) continue;
          const float dx = person->mPosition.x - w.x;
          const float dy = person->mPosition.y - w.y;
          if (dx * dx + dy * dy > kWolfBenchRadius * kWolfBenchRadius) continue;
          if (mission_->IsWolfVictim(*person)) ++victims;
        }
      }
    }
    return victims;
  }

 private:
  EPerson* Place(PersonPrototype& prototype, const char16_t* name, float x, float y) {
    auto* person = static_cast<EPerson*>(scene_->AddActor(new EPerson(&prototype), false));
    person->SetName(BLWString(name));
    person->SetPosition(x, y, 0.0f);
    SceneGrid* grid = Actor::GetSceneGrid();
    grid->RemoveObject(person, true);
    person->SetBox({x - 10.0f, y - 10.0f, 0.0f}, {x + 10.0f, y + 10.0f, 50.0f});
    grid->AddObject(person);
    return person;
  }

  std::unique_ptr<EScene> scene_;
  std::unique_ptr<Game> game_;
  std::unique_ptr<PersonPrototype> prototype_;
  std::unique_ptr<PersonPrototype> animal_;
  EMission04* mission_ = nullptr;
  std::vector<EPerson*> persons_;
  std::vector<EPerson*> wolves_;
};

WolfBenchWorld& GetWolfBenchWorld() {
  static WolfBenchWorld world;
  return world;
}

void BM_WolfStepsOurs(benchmark::State& state) {
  WolfBenchWorld& world = GetWolfBenchWorld();
  for (auto _ : state) benchmark::DoNotOptimize(world.Ours());
}
void BM_WolfStepsReference(benchmark::State& state) {
  const WolfBenchWorld& world = GetWolfBenchWorld();
  for (auto _ : state) benchmark::DoNotOptimize(world.Reference());
}
BENCHMARK(BM_WolfStepsOurs)->Name("WolfSteps/grid")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WolfStepsReference)->Name("WolfSteps/every_person_every_wolf")->Unit(benchmark::kMillisecond);

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  WolfBenchWorld& world = GetWolfBenchWorld();
  const long busy = world.Ours();
  const long victims = world.Reference();
  std::printf("wolves that found somebody: %ld; victims within reach by distance: %ld\n", busy, victims);
  benchratio::Check(busy == 0 && victims == 0, "no walker within the wolves' reach, and no wolf attacked");
  return benchratio::Run(argc, argv,
                         {{"wolf steps, 12 wolves among 300 persons, 10,000 ticks", "WolfSteps/grid",
                           "WolfSteps/every_person_every_wolf", benchratio::Clock::kCpu,
                           benchratio::GoalKind::kAtMost, 1.0}});
}

}  // namespace mission04_wolves_bench
