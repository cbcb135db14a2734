// The infection observers' tick: a crowd of 600 persons standing 100 units apart, 300 of them
// infected, each with its observer (the flu epidemic's, then the swine flu's) looking for
// neighbours within 250 units through the scene grid, one EFreeplay::UpdateObservers; against a
// same-run scan of the person registry that does, for each infected person, the same tests on
// every person of the scene. The chance is 0, so that every tick does the same work; both count
// the neighbours within the radius. Goal: the observers' tick at most as long as the scan.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench/support/folder_main.h"
#include "game/freeplay/events/epidemic_events.h"
#include "game/freeplay/events/epidemic_observers.h"
#include "game/freeplay/freeplay.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace weather_observers_bench {

namespace {

constexpr int kInfectionBenchSide = 30;  // 30 x 20 persons
constexpr int kInfectionBenchRows = 20;
constexpr float kInfectionBenchSpacing = 100.0f;
constexpr float kInfectionBenchRadius = 250.0f;

struct InfectionBenchWorld {
  InfectionBenchWorld() {
    scene = std::make_unique<EScene>(false);
    for (const eng::Vec3& p : {eng::Vec3{-5000, -5000, 0}, eng::Vec3{5000, -5000, 0}, eng::Vec3{5000, 5000, 0},
                               eng::Vec3{-5000, 5000, 0}})
      scene->mMapOuterBoundaries.AddPoint(p, false);
    for (int row = 0; row < kInfectionBenchRows; ++row) {
      for (int column = 0; column < kInfectionBenchSide; ++column) {
        auto* person = static_cast<EPerson*>(scene->AddActor(new EPerson(), false));
        person->SetRole(PRT_CIVILIAN, true);
        const float x = kInfectionBenchSpacing * static_cast<float>(column) - 1500.0f;
        const float y = kInfectionBenchSpacing * static_cast<float>(row) - 1000.0f;
        person->SetPosition(x, y, 0.0f);
        person->SetBox(eng::Vec3{x - 20.0f, y - 20.0f, 0.0f}, eng::Vec3{x + 20.0f, y + 20.0f, 180.0f});
        scene->mGrid.AddObject(person);
        persons.push_back(person);
        if ((row + column) % 2 == 0) {
          person->Contaminate(2);
          infected.push_back(person);
        }
      }
    }
    controller = std::make_unique<EFreeplay>();
    fpevents::RegisterEpidemicObservers();
    for (const char* kind : {"EFPFluEpidemic", "EFPSwineFlu"}) {
      if (EFreeplayEvent* event = controller->FindEventByType(kind)) event->Init();
    }
  }
  // The observers of one kind, one per infected person (the old ones removed).
  void Observe(bool swine) {
    controller->GetObservers().Clear();
    for (const EPerson* person : infected) {
      if (swine) {
        controller->AddObserver(new EFPObserverSwineFlu(person->GetId(), 1, kInfectionBenchRadius, 0));
      } else {
        controller->AddObserver(new EFPObserverFluEpidemic(person->GetId(), 1, kInfectionBenchRadius, 0, 0.0f));
      }
    }
  }
  std::unique_ptr<EScene> scene;
  std::unique_ptr<EFreeplay> controller;
  std::vector<EPerson*> persons;
  std::vector<EPerson*> infected;
};

InfectionBenchWorld& InfectionBenchScene() {
  static InfectionBenchWorld world;
  return world;
}

// The reference: each infected person against every person of the registry, with the
// observers' tests of a neighbour.
long InfectionBenchScan(const EScene& scene, const std::vector<EPerson*>& infected) {
  long near = 0;
  for (const EPerson* source : infected) {
    for (auto* node = scene.mPersons.First(); node != nullptr; node = scene.mPersons.Next(node)) {
      const auto* person = static_cast<const EPerson*>(node->mValue);
      if (person == source || person->IsContaminated() || person->GetOpenHouse() != source->GetOpenHouse()) continue;
      if (person->IsAnimal() || person->IsRescueDog() || !(person->mResistance[IR_BIOLOGICAL] < 1.0f)) continue;
      const float dx = person->mPosition.x - source->mPosition.x, dy = person->mPosition.y - source->mPosition.y,
                  dz = person->mPosition.z - source->mPosition.z;
      if (std::sqrt(dx * dx + dy * dy + dz * dz) < kInfectionBenchRadius) ++near;
    }
  }
  return near;
}

void BM_FluTick(benchmark::State& state) {
  InfectionBenchWorld& world = InfectionBenchScene();
  world.Observe(false);
  for (auto _ : state) world.controller->UpdateObservers();
  benchmark::DoNotOptimize(world.controller->GetObservers().Size());
}
void BM_SwineFluTick(benchmark::State& state) {
  InfectionBenchWorld& world = InfectionBenchScene();
  world.Observe(true);
  for (auto _ : state) world.controller->UpdateObservers();
  benchmark::DoNotOptimize(world.controller->GetObservers().Size());
}
void BM_RegistryScan(benchmark::State& state) {
  InfectionBenchWorld& world = InfectionBenchScene();
  for (auto _ : state) benchmark::DoNotOptimize(InfectionBenchScan(*world.scene, world.infected));
}
BENCHMARK(BM_FluTick)->Name("InfectionTick/flu")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SwineFluTick)->Name("InfectionTick/swine_flu")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RegistryScan)->Name("InfectionTick/registry_scan")->Unit(benchmark::kMicrosecond);

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  InfectionBenchWorld& world = InfectionBenchScene();
  // Every infected person has neighbours within the radius, and none is infected at chance 0.
  benchratio::Check(InfectionBenchScan(*world.scene, world.infected) > static_cast<long>(world.infected.size()),
                    "the infected have neighbours within the radius");
  world.Observe(false);
  world.controller->UpdateObservers();
  benchratio::Check(world.controller->GetObservers().Size() == world.infected.size(),
                    "the flu tick keeps one observer per infected person and adds none at chance 0");
  return benchratio::Run(argc, argv,
                         {{"flu tick, 300 infected in 600", "InfectionTick/flu", "InfectionTick/registry_scan",
                           benchratio::Clock::kCpu, benchratio::GoalKind::kAtMost, 1.0},
                          {"swine flu tick, 300 infected in 600", "InfectionTick/swine_flu",
                           "InfectionTick/registry_scan", benchratio::Clock::kCpu, benchratio::GoalKind::kAtMost,
                           1.0}});
}

}  // namespace weather_observers_bench
