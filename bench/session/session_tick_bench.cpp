// The session's per-tick object pass (its walk, the ticks it runs, the removals and the hundred
// category counters written to the mission) over 5,000 plain objects, 1,000 persons and 300
// vehicles, against a plain loop that runs the same objects' ticks in the same run. Both report
// the memory allocations per tick (the pass itself allocates none).
#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "baselib/rand15.h"
#include "bench/persons/person_bench_world.h"
#include "bench/support/ratio.h"
#include "game/missions/mission.h"
#include "game/objects/fire_object.h"
#include "game/objects/object.h"
#include "game/objects/person_prototype.h"
#include "game/objects/vehicle_prototype.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/session/game.h"
#include "game/session/game_objects.h"
#include "game/session/session_host.h"
#include "game/vehicles/vehicle.h"
#include "game/vehicles/vehicle_function.h"

// Every allocation of the program is counted, so that a tick's allocations can be read.
namespace {

std::atomic<long> gSessionBenchAllocations{0};

void* SessionBenchAllocate(std::size_t size) {
  gSessionBenchAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return SessionBenchAllocate(size); }
void* operator new[](std::size_t size) { return SessionBenchAllocate(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

using personbench::Random;
using personbench::Silence;

namespace {

constexpr int kPlainObjects = 5000;
constexpr int kBenchPersons = 1000;
constexpr int kBenchVehicles = 300;
constexpr float kBenchMapSize = 12000.0f;

// Keeps the counters in a fixed array, as a mission's counter table would.
class CounterTableMission final : public EMission {
 public:
  void SetCounter(const char* name, int32_t value) override {
    (void)name;
    values[static_cast<size_t>(next++ % session_counters::kCount)] = value;
  }
  std::array<int32_t, session_counters::kCount> values{};
  long next = 0;
};

struct SessionBenchWorld {
  SessionBenchWorld() {
    BLSeedRand15(5);
    SetSessionHost(&host);
    SetPersonSounds(&silence);
    EFireObject::RegisterClass();
    EPerson::RegisterClass();
    EVehicle::RegisterClass();
    game = std::make_unique<Game>();
    game->SetMission(new CounterTableMission());
    scene = std::make_unique<EScene>(false);
    personPrototype =
        std::make_unique<PersonPrototype>(BLWString(u"Persons"), BLWString(u"bench"), BLWString(u"bench.zqp"));
    personPrototype->mRole = PRT_CIVILIAN;
    personPrototype->mMaterial = "Person";
    vehiclePrototype =
        std::make_unique<VehiclePrototype>(BLWString(u"Vehicles"), BLWString(u"bench"), BLWString(u"bench.zqp"));
    vehiclePrototype->mMaterial = "Car";
    for (int k = 0; k < kPlainObjects; ++k) {
      auto* object = static_cast<EObject*>(scene->AddActor(new EObject(), false));
      object->mFlags = (k % 3 == 0) ? OF_USABLE : OF_SHOOTABLE;
      object->mPosition = At();
      object->UpdateStaticFlag();
      if (!scene->IsUpdateObject(object)) scene->AddUpdateObject(object);
    }
    for (int k = 0; k < kBenchPersons; ++k) {
      auto* person = static_cast<EPerson*>(scene->AddActor(new EPerson(personPrototype.get()), false));
      person->mPosition = At();
      person->SetRole(PRT_CIVILIAN, true);
      ticked.push_back(person);
      persons.push_back(person);
    }
    for (int k = 0; k < kBenchVehicles; ++k) {
      auto* vehicle = static_cast<EVehicle*>(scene->AddActor(new EVehicle(vehiclePrototype.get()), false));
      vehicle->mPosition = At();
      vehicle->SetFunctionType(k % 2 == 0 ? VT_TAXI : VT_POLICE_SW);
      ticked.push_back(vehicle);
    }
  }
  ~SessionBenchWorld() {
    ticked.clear();
    persons.clear();
    scene.reset();
    game.reset();
    SetPersonSounds(nullptr);
    SetSessionHost(nullptr);
  }
  static eng::Vec3 At() { return {Random(kBenchMapSize) - kBenchMapSize / 2, Random(kBenchMapSize) - kBenchMapSize / 2, 0.0f}; }
  // The actions the ticks queued are dropped, so every tick decides again.
  void Settle() {
    for (EPerson* person : persons) person->ClearActions();
  }
  SessionHost host;
  Silence silence;
  std::unique_ptr<Game> game;
  std::unique_ptr<EScene> scene;
  std::unique_ptr<PersonPrototype> personPrototype;
  std::unique_ptr<VehiclePrototype> vehiclePrototype;
  // The objects whose tick the pass runs (the plain objects are idle and skip theirs).
  std::vector<EGenericObject*> ticked;
  std::vector<EPerson*> persons;
};

std::unique_ptr<SessionBenchWorld>& SessionWorldHolder() {
  static std::unique_ptr<SessionBenchWorld> world;
  return world;
}

SessionBenchWorld& SessionWorld() {
  std::unique_ptr<SessionBenchWorld>& world = SessionWorldHolder();
  if (world == nullptr) world = std::make_unique<SessionBenchWorld>();
  return *world;
}

// Runs one tick of the world per iteration through `tick`, counting its allocations.
template <typename Tick>
void RunSessionBenchTicks(benchmark::State& state, Tick tick) {
  SessionBenchWorld& world = SessionWorld();
  long allocations = 0;
  for (auto _ : state) {
    world.Settle();
    const long before = gSessionBenchAllocations.load(std::memory_order_relaxed);
    tick(world);
    allocations += gSessionBenchAllocations.load(std::memory_order_relaxed) - before;
  }
  state.counters["allocs/tick"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations() * (kPlainObjects + kBenchPersons + kBenchVehicles));
}

void BM_SessionObjectPass(benchmark::State& state) {
  RunSessionBenchTicks(state, [](SessionBenchWorld& world) { world.game->UpdateObjects(); });
}
BENCHMARK(BM_SessionObjectPass)->Unit(benchmark::kMicrosecond);

void BM_PlainTickLoop(benchmark::State& state) {
  RunSessionBenchTicks(state, [](SessionBenchWorld& world) {
    for (EGenericObject* object : world.ticked) object->TickObject();
    world.scene->RemoveActorsAfterTick();
  });
}
BENCHMARK(BM_PlainTickLoop)->Unit(benchmark::kMicrosecond);

// The pass counts every unit, and the plain loop ticks exactly the units the pass ticks.
void CheckSameWork() {
  SessionBenchWorld& world = SessionWorld();
  world.game->UpdateObjects();
  const bool counted = world.game->GetCategoryCount(session_counters::kPersons) == kBenchPersons &&
                       world.game->GetCategoryCount(session_counters::kVehicles) == kBenchVehicles &&
                       world.game->GetCategoryCount(session_counters::kObjects) == kPlainObjects;
  benchratio::Check(counted, "the pass counts 5,000 objects, 1,000 persons and 300 vehicles");
  benchratio::Check(world.ticked.size() == static_cast<size_t>(kBenchPersons + kBenchVehicles),
                    "the plain loop ticks the persons and vehicles");
}

}  // namespace

int main(int argc, char** argv) {
  CheckSameWork();
  const int status = benchratio::Run(argc, argv, {
      {"object pass of 5,000 objects, 1,000 persons, 300 vehicles: pass / plain tick loop",
       "BM_SessionObjectPass", "BM_PlainTickLoop", benchratio::Clock::kCpu, benchratio::GoalKind::kAtMost, 1.5},
  });
  SessionWorldHolder().reset();
  return status;
}
