// One simulation tick of 30 armed gangsters on "Attack All Persons" among 300 civilians and 60
// squad units, against the same persons with the gangsters on "Do Nothing", in the same run. Each
// shooting gangster searches its range, checks the sight angle and traces the line to every
// candidate; the line traces per tick are counted (`GetGangsterLineTraceCount`) and reported.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "baselib/rand15.h"
#include "bench/persons/person_bench_world.h"
#include "bench/support/folder_main.h"
#include "game/objects/person_prototype.h"
#include "game/persons/person.h"
#include "game/persons/role_gangster.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace gangster_shooting_bench {

using personbench::Random;
using personbench::Session;
using personbench::Silence;

namespace {

constexpr int kGangsters = 30;
constexpr int kCivilians = 300;
constexpr int kUnits = 60;
constexpr float kMapSize = 6000.0f;

struct ShootingWorld {
  ShootingWorld() {
    BLSeedRand15(13);
    SetSceneGameSession(&session);
    SetPersonSounds(&silence);
    EPerson::RegisterClass();
    scene = std::make_unique<EScene>(false);
    for (int32_t role : {PRT_CIVILIAN, PRT_SQUAD, PRT_GANGSTER}) {
      auto prototype =
          std::make_unique<PersonPrototype>(BLWString(u"Persons"), BLWString(u"bench"), BLWString(u"bench.zqp"));
      prototype->mRole = role;
      prototype->mMaterial = "Person";
      prototypes.push_back(std::move(prototype));
    }
    for (int k = 0; k < kCivilians + kUnits + kGangsters; ++k) {
      const size_t kind = k < kCivilians ? 0 : k < kCivilians + kUnits ? 1 : 2;
      auto* person = new EPerson(prototypes[kind].get());
      scene->AddActor(person, false);
      const eng::Vec3 at{Random(kMapSize) - kMapSize / 2, Random(kMapSize) - kMapSize / 2, 0.0f};
      person->mPosition = at;
      person->SetBounds({at.x, at.y, at.z + 90.0f, 1.0f}, 90.0f, 30.0f, 0.0f);
      person->SetBox(at + eng::Vec3{-30.0f, -30.0f, 0.0f}, at + eng::Vec3{30.0f, 30.0f, 180.0f});
      scene->mGrid.RemoveObject(person, true);
      scene->mGrid.AddObject(person);
      persons.push_back(person);
      if (kind == 2) {
        person->mEquipment = EQUIP_GUN;
        gangsters.push_back(person);
      }
    }
  }
  ~ShootingWorld() {
    persons.clear();
    gangsters.clear();
    scene.reset();
    SetPersonSounds(nullptr);
    SetSceneGameSession(nullptr);
  }

  // Every gangster on the behaviour with an empty action list, so that each run starts alike.
  void SetGangsters(int32_t behaviour) {
    for (EPerson* gangster : gangsters) {
      gangster->SetBehaviour(behaviour);
      gangster->GetActionList().Clear();
    }
  }
  void Tick() {
    for (EPerson* person : persons) benchmark::DoNotOptimize(person->Tick());
  }

  Session session;
  Silence silence;
  std::unique_ptr<EScene> scene;
  std::vector<std::unique_ptr<PersonPrototype>> prototypes;
  std::vector<EPerson*> persons;
  std::vector<EPerson*> gangsters;
};

// Made on first use; main drops it before the engine's statics go.
std::unique_ptr<ShootingWorld>& WorldHolder() {
  static std::unique_ptr<ShootingWorld> world;
  return world;
}

ShootingWorld& World() {
  std::unique_ptr<ShootingWorld>& world = WorldHolder();
  if (world == nullptr) world = std::make_unique<ShootingWorld>();
  return *world;
}

void RunTicks(benchmark::State& state, int32_t behaviour) {
  ShootingWorld& world = World();
  world.SetGangsters(behaviour);
  const uint64_t tracesBefore = GetGangsterLineTraceCount();
  for (auto _ : state) world.Tick();
  const uint64_t traces = GetGangsterLineTraceCount() - tracesBefore;
  state.counters["line_traces_per_tick"] =
      benchmark::Counter(static_cast<double>(traces) / static_cast<double>(state.iterations()));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(world.persons.size()));
}

void BM_ShootingGangstersTick(benchmark::State& state) { RunTicks(state, GB_ATTACK_ALL_PERSONS); }
BENCHMARK(BM_ShootingGangstersTick)->Unit(benchmark::kMicrosecond);

void BM_IdleGangstersTick(benchmark::State& state) { RunTicks(state, GB_DO_NOTHING); }
BENCHMARK(BM_IdleGangstersTick)->Unit(benchmark::kMicrosecond);

// The shooting gangsters trace lines; the idle ones trace none.
void CheckTraces() {
  ShootingWorld& world = World();
  world.SetGangsters(GB_ATTACK_ALL_PERSONS);
  uint64_t before = GetGangsterLineTraceCount();
  world.Tick();
  benchratio::Check(GetGangsterLineTraceCount() > before, "the shooting gangsters trace lines to their candidates");
  world.SetGangsters(GB_DO_NOTHING);
  before = GetGangsterLineTraceCount();
  world.Tick();
  benchratio::Check(GetGangsterLineTraceCount() == before, "gangsters on \"Do Nothing\" trace no line");
}

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  CheckTraces();
  const int status = benchratio::Run(argc, argv, {
      {"tick of 30 shooting gangsters, 300 civilians, 60 units: shooting / do nothing", "BM_ShootingGangstersTick",
       "BM_IdleGangstersTick", benchratio::Clock::kCpu, benchratio::GoalKind::kAtMost, 10.0},
  });
  WorldHolder().reset();
  return status;
}

}  // namespace gangster_shooting_bench
