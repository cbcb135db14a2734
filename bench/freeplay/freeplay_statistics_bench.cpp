// The freeplay controller's statistics pass (EFreeplay::UpdateStatistics, forced each time) over a
// scene of 2,000 plain objects, houses and vehicles, 400 persons and 16,384 tagged fire objects
// (besides the fire objects of the burning objects),
// against a same-run plain loop that reads the same fields of the same scene and counts them into
// local variables and a map by tag. Both give the same counts. The goal: the pass under 1 ms
// (printed in the table) and within twice the plain loop.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

#include "bench/support/folder_main.h"
#include "game/freeplay/freeplay.h"
#include "game/objects/fire_object.h"
#include "game/objects/house.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/vehicles/vehicle.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace freeplay_statistics_bench {

namespace {

constexpr int kStatBenchObjects = 2000;
constexpr int kStatBenchPersons = 400;
constexpr int kStatBenchFires = EFreeplay::kMaxStatisticFireObjects;
constexpr int kStatBenchTags = 64;

// The scene: a quarter of the objects burn, every tenth is a burning house, every twentieth a
// wreck; persons of every role and state; fire objects of 64 tags at mixed energies.
struct StatBenchWorld {
  StatBenchWorld() {
    scene = std::make_unique<EScene>(false);
    for (int i = 0; i < kStatBenchObjects; ++i) {
      Actor* actor = nullptr;
      if (i % 20 == 0) {
        auto* vehicle = new EVehicle();
        vehicle->mWreck = true;
        actor = vehicle;
      } else if (i % 10 == 0) {
        actor = new EHouse();
      } else {
        actor = new EGenericObject(AK_OBJECT);
      }
      scene->AddActor(actor, false);
      // An object burns while a fire object of its own does.
      if (i % 4 == 0) {
        auto* fire = new EFireObject(eng::Vec4{0.0f, 0.0f, 0.0f, 1.0f}, 50.0f, 100.0f, "Standard");
        scene->AddActor(fire, true);
        fire->mOwner = static_cast<EGenericObject*>(actor);
        fire->mBurning = true;
        static_cast<EGenericObject*>(actor)->mFireObjects.push_back(fire);
      }
    }
    for (int i = 0; i < kStatBenchPersons; ++i) {
      auto* person = static_cast<EPerson*>(scene->AddActor(new EPerson(), false));
      person->SetRole(i % 3 == 0 ? PRT_GANGSTER : PRT_CIVILIAN, true);
      person->mInjuryState = i % 7 == 0 ? 2 : (i % 11 == 0 ? 3 : 0);
      if (i % 5 == 0) person->SetBehaviour(2);
      if (i % 6 == 0) person->GetRole()->mEscaping = 0x40;
    }
    for (int i = 0; i < kStatBenchFires; ++i) {
      auto* fire = new EFireObject(eng::Vec4{0.0f, 0.0f, 0.0f, 1.0f}, 50.0f, 100.0f, "Standard");
      scene->AddActor(fire, true);
      if (!fire->mListed) {
        scene->AddActiveFireObject(fire);
        fire->mListed = true;
      }
      fire->mEventId = i % (kStatBenchTags + 1) - 1;
      fire->mBurning = i % 3 == 0;
      fire->mEnergy = static_cast<float>(i % 5) * 0.25f;
    }
  }
  std::unique_ptr<EScene> scene;
};

StatBenchWorld& StatBenchScene() {
  static StatBenchWorld world;
  return world;
}

// The counts both sides give.
struct StatBenchCounts {
  int burningObjects = 0;
  int burningHouses = 0;
  int wrecks = 0;
  int injured = 0;
  int dead = 0;
  int gangsters = 0;
  int flagged = 0;
  int still = 0;
  std::map<int32_t, FreeplayFireStatistic> fires;
};

StatBenchCounts StatBenchPlainLoop() {
  StatBenchCounts counts;
  const EScene& scene = *StatBenchScene().scene;
  for (auto* node = scene.mGenericObjects.First(); node != nullptr; node = scene.mGenericObjects.Next(node)) {
    const auto& object = *static_cast<const EGenericObject*>(node->mValue);
    const uint32_t kind = object.GetKind();
    if (kind == AK_OBJECT) {
      counts.burningObjects += !object.IsHidden() && object.IsBurning() ? 1 : 0;
    } else if (kind == AK_HOUSE || kind == AK_OPEN_HOUSE) {
      counts.burningHouses += !object.IsHidden() && object.IsBurning() ? 1 : 0;
    } else if (kind == AK_VEHICLE) {
      counts.wrecks += !object.IsHidden() && object.IsWrecked() ? 1 : 0;
    } else if (kind == AK_PERSON) {
      const auto& person = static_cast<const EPerson&>(object);
      const int injury = person.GetInjuryState();
      const PersonRoleInfo* role = person.GetRole();
      if (injury == 3) {
        ++counts.dead;
      } else if (injury == 1 || injury == 2) {
        ++counts.injured;
      } else if (role != nullptr && role->mType == PRT_GANGSTER) {
        if ((role->mEscaping & 0xC0) != 0) {
          ++counts.flagged;
        } else {
          ++counts.gangsters;
        }
      } else if (role != nullptr && role->mType == PRT_CIVILIAN && role->GetBehaviour() == 2) {
        ++counts.still;
      }
    }
  }
  const ActorList& fires = scene.GetActiveFireObjects();
  for (int i = 0; i < fires.GetCount() && i < kStatBenchFires; ++i) {
    const auto& fire = static_cast<const EFireObject&>(*fires.Get(i));
    if (fire.mEventId < 0) continue;
    FreeplayFireStatistic& entry = counts.fires[fire.mEventId];
    ++entry.total;
    if (fire.IsBurning()) {
      ++entry.burning;
    } else if (fire.mEnergy > 0.0f && fire.mEnergy < 1.0f) {
      ++entry.survived;
    }
  }
  return counts;
}

StatBenchCounts StatBenchOurs(EFreeplay& controller) {
  controller.ForceStatistics();
  controller.UpdateStatistics();
  StatBenchCounts counts;
  counts.burningObjects = controller.GetBurningObjectCount();
  counts.burningHouses = controller.GetBurningHouseCount();
  counts.wrecks = controller.GetWreckCount();
  counts.injured = controller.GetInjuredCount();
  counts.dead = controller.GetDeadCount();
  counts.gangsters = controller.GetGangsterCount();
  counts.flagged = controller.GetGangsterCountFlagged();
  counts.still = controller.GetCivilBehaviour2Count();
  counts.fires = controller.GetFireStatistics();
  return counts;
}

bool StatBenchSame(const StatBenchCounts& a, const StatBenchCounts& b) {
  if (a.fires.size() != b.fires.size()) return false;
  for (const auto& [tag, entry] : a.fires) {
    const auto found = b.fires.find(tag);
    if (found == b.fires.end() || found->second.total != entry.total || found->second.burning != entry.burning ||
        found->second.survived != entry.survived)
      return false;
  }
  return a.burningObjects == b.burningObjects && a.burningHouses == b.burningHouses && a.wrecks == b.wrecks &&
         a.injured == b.injured && a.dead == b.dead && a.gangsters == b.gangsters && a.flagged == b.flagged &&
         a.still == b.still && a.burningObjects > 0 && a.fires.size() == kStatBenchTags;
}

void BM_StatisticsPass(benchmark::State& state) {
  StatBenchScene();
  EFreeplay controller;
  for (auto _ : state) {
    controller.ForceStatistics();
    controller.UpdateStatistics();
    benchmark::DoNotOptimize(controller.GetWreckCount());
  }
}
BENCHMARK(BM_StatisticsPass)->Name("Statistics/ours")->Unit(benchmark::kMicrosecond);

void BM_StatisticsPlainLoop(benchmark::State& state) {
  StatBenchScene();
  for (auto _ : state) benchmark::DoNotOptimize(StatBenchPlainLoop().wrecks);
}
BENCHMARK(BM_StatisticsPlainLoop)->Name("Statistics/plain_loop")->Unit(benchmark::kMicrosecond);

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  {
    EFreeplay controller;
    benchratio::Check(StatBenchSame(StatBenchOurs(controller), StatBenchPlainLoop()),
                      "the pass counts what the plain loop counts");
  }
  return benchratio::Run(argc, argv,
                         {{"statistics over 2,000 objects, 400 persons, 16,384 fire objects", "Statistics/ours",
                           "Statistics/plain_loop", benchratio::Clock::kCpu, benchratio::GoalKind::kAtMost, 2.0}});
}

}  // namespace freeplay_statistics_bench
