// The harbour mission's cloud contamination: six radioactive clouds over a generated map with
// 500 persons and 200 vehicles, one tick of EMission09 (every cloud's square collected from the
// scene grid, its persons, vehicles and civil groups' zones handled), against a same-run
// reference that walks the scene's person and vehicle registries for every cloud and tests each
// one's position against the square. Once the first tick has contaminated the persons under the
// clouds, both do the steady work of a tick: find who is under a cloud and skip the contaminated.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "baselib/blstring.h"
#include "bench/support/folder_main.h"
#include "game/mission_scripts/mission09.h"
#include "game/objects/generic_object.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/scene/scene_grid.h"
#include "game/session/game.h"
#include "game/vehicles/vehicle.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace mission09_clouds_bench {

namespace {

constexpr int kHarbourBenchClouds = 6;
constexpr int kHarbourBenchPersons = 500;
constexpr int kHarbourBenchVehicles = 200;
constexpr float kHarbourBenchMapSize = 12000.0f;
// The contamination half-size of the shipped tuning: 24 metres.
constexpr float kHarbourBenchRadius = 1200.0f;

uint32_t HarbourBenchNext(uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return state >> 8;
}

float HarbourBenchCoordinate(uint32_t& state) {
  return static_cast<float>(HarbourBenchNext(state) % 100000u) / 100000.0f * kHarbourBenchMapSize;
}

class HarbourBenchWorld {
 public:
  HarbourBenchWorld() {
    scene_ = std::make_unique<EScene>(false);
    game_ = std::make_unique<Game>();
    mission_ = new EMission09();
    EMission09::State& s = mission_->GetState();
    s.cloudRadius = kHarbourBenchRadius;
    s.rainFinished = true;
    s.jumpDone = true;
    uint32_t state = 9090u;
    for (int i = 0; i < kHarbourBenchClouds; ++i) {
      auto* cloud = new EGenericObject(AK_OBJECT);
      Place(cloud, u"wp", HarbourBenchCoordinate(state), HarbourBenchCoordinate(state));
      s.clouds.push_back(cloud->GetId());
      clouds_.push_back(cloud);
    }
    for (int i = 0; i < kHarbourBenchPersons; ++i)
      Place(new EPerson(), u"walker", HarbourBenchCoordinate(state), HarbourBenchCoordinate(state));
    for (int i = 0; i < kHarbourBenchVehicles; ++i)
      Place(new EVehicle(), u"car", HarbourBenchCoordinate(state), HarbourBenchCoordinate(state));
    mission_->Tick();
  }
  ~HarbourBenchWorld() {
    game_.reset();
    scene_.reset();
  }

  void Ours() { mission_->Tick(); }

  // Every person and vehicle of the registries against every cloud's square; the persons under
  // a cloud that are not contaminated yet.
  long Reference() const {
    long count = 0;
    for (const EGenericObject* cloud : clouds_) {
      const eng::Vec3& c = cloud->mPosition;
      for (const ActorRegistry* registry : {&scene_->mPersons, &scene_->mVehicles}) {
        for (auto* node = registry->First(); node != nullptr; node = registry->Next(node)) {
          const auto* object = static_cast<const EGenericObject*>(node->mValue);
          const eng::Vec3& p = object->mPosition;
          if (p.x < c.x - kHarbourBenchRadius || p.x > c.x + kHarbourBenchRadius ||
              p.y < c.y - kHarbourBenchRadius || p.y > c.y + kHarbourBenchRadius)
            continue;
          const EPerson* person = ToPerson(const_cast<EGenericObject*>(object));
          if (person != nullptr && !person->mContaminated[0]) ++count;
        }
      }
    }
    return count;
  }

  // The persons inside some cloud's square and how many of them the first tick contaminated.
  void Contaminated(long& inside, long& contaminated) const {
    inside = contaminated = 0;
    for (auto* node = scene_->mPersons.First(); node != nullptr; node = scene_->mPersons.Next(node)) {
      const EPerson* person = ToPerson(node->mValue);
      if (person == nullptr) continue;
      bool under = false;
      for (const EGenericObject* cloud : clouds_) {
        const eng::Vec3& c = cloud->mPosition;
        const eng::Vec3& p = person->mPosition;
        under = under || (p.x >= c.x - kHarbourBenchRadius && p.x <= c.x + kHarbourBenchRadius &&
                          p.y >= c.y - kHarbourBenchRadius && p.y <= c.y + kHarbourBenchRadius);
      }
      if (!under) continue;
      ++inside;
      if (person->mContaminated[0]) ++contaminated;
    }
  }

 private:
  void Place(EGenericObject* object, const char16_t* name, float x, float y) {
    scene_->AddActor(object, false);
    object->SetName(BLWString(name));
    object->SetPosition(x, y, 0.0f);
    SceneGrid* grid = Actor::GetSceneGrid();
    grid->RemoveObject(object, true);
    object->SetBox({x - 10.0f, y - 10.0f, 0.0f}, {x + 10.0f, y + 10.0f, 50.0f});
    grid->AddObject(object);
  }

  std::unique_ptr<EScene> scene_;
  std::unique_ptr<Game> game_;
  EMission09* mission_ = nullptr;
  std::vector<EGenericObject*> clouds_;
};

HarbourBenchWorld& GetHarbourBenchWorld() {
  static HarbourBenchWorld world;
  return world;
}

void BM_HarbourCloudsOurs(benchmark::State& state) {
  HarbourBenchWorld& world = GetHarbourBenchWorld();
  for (auto _ : state) world.Ours();
}
void BM_HarbourCloudsReference(benchmark::State& state) {
  const HarbourBenchWorld& world = GetHarbourBenchWorld();
  for (auto _ : state) benchmark::DoNotOptimize(world.Reference());
}
BENCHMARK(BM_HarbourCloudsOurs)->Name("HarbourClouds/grid")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HarbourCloudsReference)->Name("HarbourClouds/registry_scan")->Unit(benchmark::kMicrosecond);

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  HarbourBenchWorld& world = GetHarbourBenchWorld();
  long inside = 0, contaminated = 0;
  world.Contaminated(inside, contaminated);
  std::printf("persons in a cloud's square: %ld, contaminated by the first tick: %ld\n", inside, contaminated);
  benchratio::Check(inside > 0 && contaminated == inside && world.Reference() == 0,
                    "the first tick contaminated every person in a cloud's square");
  return benchratio::Run(argc, argv,
                         {{"cloud contamination, 6 clouds over 500 persons and 200 vehicles, per tick",
                           "HarbourClouds/grid", "HarbourClouds/registry_scan", benchratio::Clock::kCpu,
                           benchratio::GoalKind::kAtMost, 1.0}});
}

}  // namespace mission09_clouds_bench
