// One simulation tick of the street: 300 civilians of every behaviour around gazer, taxi and bus
// waiting points and 30 animals of every kind, through their roles' updates, against the role
// base's own update (the plain waiting-point stop) of the same persons in the same run.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "baselib/rand15.h"
#include "bench/persons/person_bench_world.h"
#include "bench/support/folder_main.h"
#include "game/actors/waiting_point.h"
#include "game/objects/person_prototype.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace street_life_bench {

using personbench::Random;
using personbench::Session;
using personbench::Silence;

namespace {

constexpr int kCivilians = 300;
constexpr int kAnimals = 30;
constexpr float kMapSize = 8000.0f;

struct StreetWorld {
  StreetWorld() {
    BLSeedRand15(11);
    SetSceneGameSession(&session);
    SetPersonSounds(&silence);
    WaitingPoint::RegisterClass();
    EPerson::RegisterClass();
    scene = std::make_unique<EScene>(false);
    const int32_t types[] = {WaitingPoint::WT_CIVIL_WAIT, WaitingPoint::WT_GAZER_LOCATION, WaitingPoint::WT_TAXI_STATION,
                             WaitingPoint::WT_BUS_STOP, WaitingPoint::WT_GAZER_TARGET};
    for (int k = 0; k < 40; ++k) {
      auto* point = static_cast<WaitingPoint*>(scene->CreateWaitingPoint());
      point->SetType(types[k % 5]);
      point->SetRadius(150.0f);
      point->SetCatchmentRadius(600.0f);
      point->SetPosition({Random(kMapSize) - kMapSize / 2, Random(kMapSize) - kMapSize / 2, 0.0f, 1.0f});
    }
    for (int32_t role : {PRT_CIVILIAN, PRT_ANIMAL}) {
      auto prototype =
          std::make_unique<PersonPrototype>(BLWString(u"Persons"), BLWString(u"bench"), BLWString(u"bench.zqp"));
      prototype->mRole = role;
      prototype->mMaterial = "Person";
      prototypes.push_back(std::move(prototype));
    }
    for (int k = 0; k < kCivilians + kAnimals; ++k) {
      const bool animal = k >= kCivilians;
      auto* person = new EPerson(prototypes[animal ? 1 : 0].get());
      scene->AddActor(person, false);
      const eng::Vec3 at{Random(kMapSize) - kMapSize / 2, Random(kMapSize) - kMapSize / 2, 0.0f};
      person->mPosition = at;
      person->SetBounds({at.x, at.y, at.z + 90.0f, 1.0f}, 90.0f, 30.0f, 0.0f);
      scene->mGrid.RemoveObject(person, true);
      person->SetBox(at + eng::Vec3{-30.0f, -30.0f, 0.0f}, at + eng::Vec3{30.0f, 30.0f, 180.0f});
      scene->mGrid.AddObject(person);
      person->SetRole(animal ? PRT_ANIMAL : PRT_CIVILIAN, true);
      // Every behaviour but the zombie (which would kill the street) and every kind.
      person->SetBehaviour(animal ? k % 14 : (k % 9 == 7 ? 6 : k % 9));
      persons.push_back(person);
    }
  }
  ~StreetWorld() {
    persons.clear();
    scene.reset();
    SetPersonSounds(nullptr);
    SetSceneGameSession(nullptr);
  }
  // The actions the updates queued are dropped, so every tick decides again.
  void Settle() {
    for (EPerson* person : persons) person->ClearActions();
  }
  Session session;
  Silence silence;
  std::unique_ptr<EScene> scene;
  std::vector<std::unique_ptr<PersonPrototype>> prototypes;
  std::vector<EPerson*> persons;
};

std::unique_ptr<StreetWorld>& WorldHolder() {
  static std::unique_ptr<StreetWorld> world;
  return world;
}

StreetWorld& World() {
  std::unique_ptr<StreetWorld>& world = WorldHolder();
  if (world == nullptr) world = std::make_unique<StreetWorld>();
  return *world;
}

void BM_StreetRoles(benchmark::State& state) {
  StreetWorld& world = World();
  for (auto _ : state) {
    world.Settle();
    for (EPerson* person : world.persons) person->GetRole()->Update();
  }
  state.SetItemsProcessed(state.iterations() * (kCivilians + kAnimals));
}
BENCHMARK(BM_StreetRoles)->Unit(benchmark::kMicrosecond);

void BM_BaseRoles(benchmark::State& state) {
  StreetWorld& world = World();
  for (auto _ : state) {
    world.Settle();
    for (EPerson* person : world.persons) person->GetRole()->PersonRoleInfo::Update();
  }
  state.SetItemsProcessed(state.iterations() * (kCivilians + kAnimals));
}
BENCHMARK(BM_BaseRoles)->Unit(benchmark::kMicrosecond);

// Every person has its role's class.
void CheckRoles() {
  int typed = 0;
  for (EPerson* person : World().persons)
    if (dynamic_cast<PersonRoleCivilian*>(person->GetRole()) != nullptr ||
        dynamic_cast<PersonRoleAnimal*>(person->GetRole()) != nullptr)
      ++typed;
  benchratio::Check(typed == kCivilians + kAnimals, "every street person has the civilian or animal role");
}

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  CheckRoles();
  const int status = benchratio::Run(argc, argv, {
      {"street tick of 300 civilians and 30 animals: roles / base update", "BM_StreetRoles", "BM_BaseRoles",
       benchratio::Clock::kCpu, benchratio::GoalKind::kAtMost, 10.0},
  });
  WorldHolder().reset();
  return status;
}

}  // namespace street_life_bench
