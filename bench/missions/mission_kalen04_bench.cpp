// The drilling site mission's aggressive magma pool: one tick of EMissionKalen04::
// UpdateAggressivePool with 500 persons and 200 vehicles standing in and around the pool's zone
// (its zone contents from the scene grid, the damage, the set of cooled and extinguished targets,
// the magma objects' cooldowns), against a same-run reference that only finds the zone's
// contents by testing every person and vehicle with Polygon::Contains. The tick does more than
// the reference (the zone's test is the box against the polygon's edges, and the damage and the
// walk over every unit's action come on top), so it may take a few times as long, never more
// than six: a tick that looked each unit up or walked the scene once per unit would miss it.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "baselib/blstring.h"
#include "bench/support/folder_main.h"
#include "game/actors/virtual_object.h"
#include "game/mission_scripts/mission_kalen04.h"
#include "game/objects/generic_object.h"
#include "game/persons/person.h"
#include "game/objects/person_prototype.h"
#include "game/objects/vehicle_prototype.h"
#include "game/scene/escene.h"
#include "game/scene/polygon.h"
#include "game/scene/scene_grid.h"
#include "game/session/game.h"
#include "game/vehicles/vehicle.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace mission_kalen04_bench {

namespace {

constexpr int kPoolBenchPersons = 500;
constexpr int kPoolBenchVehicles = 200;
constexpr float kPoolBenchAreaSize = 8000.0f;
// The zone covers the middle quarter of the area.
constexpr float kPoolBenchZoneMin = 2000.0f;
constexpr float kPoolBenchZoneMax = 6000.0f;

uint32_t PoolBenchNext(uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return state >> 8;
}

float PoolBenchCoordinate(uint32_t& state) {
  return static_cast<float>(PoolBenchNext(state) % 100000u) / 100000.0f * kPoolBenchAreaSize;
}

class PoolBenchWorld {
 public:
  PoolBenchWorld() {
    EPerson::RegisterClass();
    EVehicle::RegisterClass();
    VirtualObject::RegisterClass();
    scene_ = std::make_unique<EScene>(false);
    game_ = std::make_unique<Game>();
    personPrototype_ =
        std::make_unique<PersonPrototype>(BLWString(u"Persons"), BLWString(u"bench"), BLWString(u"bench.zqp"));
    vehiclePrototype_ =
        std::make_unique<VehiclePrototype>(BLWString(u"Vehicles"), BLWString(u"benchcar"), BLWString(u"benchcar.zqp"));
    vehiclePrototype_->mTaskType = 24;
    zone_ = static_cast<VirtualObject*>(scene_->CreateVirtualObject());
    zone_->SetName(u"magmapoolarena");
    Polygon square;
    square.AddPoint(kPoolBenchZoneMin, kPoolBenchZoneMin, 0.0f, false);
    square.AddPoint(kPoolBenchZoneMax, kPoolBenchZoneMin, 0.0f, false);
    square.AddPoint(kPoolBenchZoneMax, kPoolBenchZoneMax, 0.0f, false);
    square.AddPoint(kPoolBenchZoneMin, kPoolBenchZoneMax, 0.0f, false);
    zone_->SetPolygon(square);
    uint32_t state = 4711u;
    for (int i = 0; i < kPoolBenchPersons; ++i) {
      auto* person = static_cast<EPerson*>(scene_->AddActor(new EPerson(personPrototype_.get()), false));
      Place(person, PoolBenchCoordinate(state), PoolBenchCoordinate(state));
      units_.push_back(person);
    }
    for (int i = 0; i < kPoolBenchVehicles; ++i) {
      auto* vehicle = static_cast<EVehicle*>(scene_->AddActor(new EVehicle(vehiclePrototype_.get()), false));
      // The pool takes a tenth of the maximum a second: the bench's ticks never use it up.
      vehicle->mMaxEnergy = 1000.0f;
      vehicle->mEnergy = 1.0e7f;
      Place(vehicle, PoolBenchCoordinate(state), PoolBenchCoordinate(state));
      units_.push_back(vehicle);
    }
    mission_ = new EMissionKalen04();
    EMissionKalen04::State& s = mission_->GetState();
    s.magmaZone = zone_->GetId();
    s.magmaPhase = true;
    s.poolAggressive = true;
  }
  ~PoolBenchWorld() {
    game_.reset();
    scene_.reset();
  }

  void Ours() { mission_->UpdateAggressivePool(); }

  // Every person and vehicle tested against the zone's polygon.
  long Reference() const {
    long inside = 0;
    const Polygon& polygon = *zone_->mPolygon;
    for (const EGenericObject* unit : units_)
      if (polygon.Contains(unit->mPosition.x, unit->mPosition.y)) ++inside;
    return inside;
  }

  long FoundByZone() {
    zone_->CheckObjects(8 + 16);
    return static_cast<long>(zone_->GetFoundObjects().size());
  }

 private:
  static void Place(EGenericObject* unit, float x, float y) {
    unit->SetPosition(x, y, 0.0f);
    SceneGrid* grid = Actor::GetSceneGrid();
    grid->RemoveObject(unit, true);
    unit->SetBox({x - 10.0f, y - 10.0f, 0.0f}, {x + 10.0f, y + 10.0f, 50.0f});
    grid->AddObject(unit);
  }

  std::unique_ptr<EScene> scene_;
  std::unique_ptr<Game> game_;
  std::unique_ptr<PersonPrototype> personPrototype_;
  std::unique_ptr<VehiclePrototype> vehiclePrototype_;
  VirtualObject* zone_ = nullptr;
  EMissionKalen04* mission_ = nullptr;
  std::vector<EGenericObject*> units_;
};

PoolBenchWorld& GetPoolBenchWorld() {
  static PoolBenchWorld world;
  return world;
}

void BM_PoolTickOurs(benchmark::State& state) {
  PoolBenchWorld& world = GetPoolBenchWorld();
  for (auto _ : state) world.Ours();
}
void BM_PoolTickReference(benchmark::State& state) {
  const PoolBenchWorld& world = GetPoolBenchWorld();
  for (auto _ : state) benchmark::DoNotOptimize(world.Reference());
}
BENCHMARK(BM_PoolTickOurs)->Name("MagmaPool/tick")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PoolTickReference)->Name("MagmaPool/contains_every_unit")->Unit(benchmark::kMicrosecond);

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  PoolBenchWorld& world = GetPoolBenchWorld();
  const long reference = world.Reference();
  const long found = world.FoundByZone();
  std::printf("units in the pool's zone: %ld by the zone, %ld by the polygon\n", found, reference);
  // The zone counts a unit whose box touches it, so it finds at least those whose centre is in.
  benchratio::Check(reference > 0 && found >= reference && found < kPoolBenchPersons + kPoolBenchVehicles,
                    "the zone finds every unit standing in it and not the others");
  return benchratio::Run(argc, argv,
                         {{"aggressive pool, 500 persons and 200 vehicles, per tick", "MagmaPool/tick",
                           "MagmaPool/contains_every_unit", benchratio::Clock::kCpu, benchratio::GoalKind::kAtMost,
                           6.0}});
}

}  // namespace mission_kalen04_bench
