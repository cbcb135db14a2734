// The digging site mission's contamination scan: 10 gas clouds drifting over a generated map with
// 500 persons, the persons the scene grid lists under each cloud's square (EMissionKalen02::
// CollectCloudContacts, once a tick in game phase 1), against a same-run reference that tests
// every person's position against every cloud's square. The grid answers by cells, so its list
// holds every person the reference finds (and may hold a few more at the square's edge).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "baselib/blstring.h"
#include "bench/support/folder_main.h"
#include "game/mission_scripts/mission_kalen02.h"
#include "game/objects/generic_object.h"
#include "game/scene/escene.h"
#include "game/scene/scene_grid.h"
#include "game/session/game.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace mission_kalen02_bench {

namespace {

constexpr int kCloudBenchClouds = 10;
constexpr int kCloudBenchPersons = 500;
constexpr float kCloudBenchMapSize = 12000.0f;
// The contamination range of the shipped tuning: 6 metres.
constexpr float kCloudBenchDistance = 300.0f;

uint32_t CloudBenchNext(uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return state >> 8;
}

float CloudBenchCoordinate(uint32_t& state) {
  return static_cast<float>(CloudBenchNext(state) % 100000u) / 100000.0f * kCloudBenchMapSize;
}

class CloudBenchWorld {
 public:
  CloudBenchWorld() {
    scene_ = std::make_unique<EScene>(false);
    game_ = std::make_unique<Game>();
    mission_ = new EMissionKalen02();
    EMissionKalen02::State& s = mission_->GetState();
    s.cloudDistance = kCloudBenchDistance;
    uint32_t state = 4242u;
    for (int i = 0; i < kCloudBenchClouds; ++i) {
      EGenericObject* cloud = Place(AK_OBJECT, CloudBenchCoordinate(state), CloudBenchCoordinate(state));
      s.clouds.push_back({cloud->GetId(), -1});
      clouds_.push_back(cloud);
    }
    for (int i = 0; i < kCloudBenchPersons; ++i)
      persons_.push_back(Place(AK_PERSON, CloudBenchCoordinate(state), CloudBenchCoordinate(state)));
  }
  ~CloudBenchWorld() {
    game_.reset();
    scene_.reset();
  }

  long Ours() {
    mission_->CollectCloudContacts(found_);
    return static_cast<long>(found_.size());
  }

  // Every person against every cloud's square.
  long Reference(std::vector<int32_t>* ids) const {
    long count = 0;
    for (const EGenericObject* cloud : clouds_) {
      const eng::Vec3& c = cloud->mPosition;
      for (const EGenericObject* person : persons_) {
        const eng::Vec3& p = person->mPosition;
        if (p.x < c.x - kCloudBenchDistance || p.x > c.x + kCloudBenchDistance || p.y < c.y - kCloudBenchDistance ||
            p.y > c.y + kCloudBenchDistance)
          continue;
        ++count;
        if (ids != nullptr) ids->push_back(person->GetId());
      }
    }
    return count;
  }

  const std::vector<int32_t>& Found() const { return found_; }

 private:
  EGenericObject* Place(uint32_t kind, float x, float y) {
    auto* object = static_cast<EGenericObject*>(scene_->AddActor(new EGenericObject(kind), false));
    object->SetName(BLWString(kind == AK_PERSON ? u"walker" : u"cloud"));
    object->SetPosition(x, y, 0.0f);
    SceneGrid* grid = Actor::GetSceneGrid();
    grid->RemoveObject(object, true);
    object->SetBox({x - 10.0f, y - 10.0f, 0.0f}, {x + 10.0f, y + 10.0f, 50.0f});
    grid->AddObject(object);
    return object;
  }

  std::unique_ptr<EScene> scene_;
  std::unique_ptr<Game> game_;
  EMissionKalen02* mission_ = nullptr;
  std::vector<EGenericObject*> clouds_;
  std::vector<EGenericObject*> persons_;
  std::vector<int32_t> found_;
};

CloudBenchWorld& GetCloudBenchWorld() {
  static CloudBenchWorld world;
  return world;
}

void BM_CloudScanOurs(benchmark::State& state) {
  CloudBenchWorld& world = GetCloudBenchWorld();
  for (auto _ : state) benchmark::DoNotOptimize(world.Ours());
}
void BM_CloudScanReference(benchmark::State& state) {
  const CloudBenchWorld& world = GetCloudBenchWorld();
  for (auto _ : state) benchmark::DoNotOptimize(world.Reference(nullptr));
}
BENCHMARK(BM_CloudScanOurs)->Name("CloudScan/grid")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CloudScanReference)->Name("CloudScan/every_person_every_cloud")->Unit(benchmark::kMicrosecond);

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  CloudBenchWorld& world = GetCloudBenchWorld();
  const long ours = world.Ours();
  std::vector<int32_t> exact;
  const long reference = world.Reference(&exact);
  std::vector<int32_t> found = world.Found();
  std::sort(found.begin(), found.end());
  std::sort(exact.begin(), exact.end());
  std::printf("persons under the clouds: %ld by the grid's cells, %ld in the squares\n", ours, reference);
  benchratio::Check(reference > 0 && std::includes(found.begin(), found.end(), exact.begin(), exact.end()),
                    "the grid's list holds every person in a cloud's square");
  return benchratio::Run(argc, argv,
                         {{"contamination scan, 10 clouds over 500 persons, per tick", "CloudScan/grid",
                           "CloudScan/every_person_every_cloud", benchratio::Clock::kCpu,
                           benchratio::GoalKind::kAtMost, 1.0}});
}

}  // namespace mission_kalen02_bench
