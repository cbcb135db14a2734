// The freeplay scheduler and the counts by tag.
// 1. The worst-case draw: one EFreeplay::ChooseEvent with 89 enabled kinds that are all drawn
//    into the bag and all fail, each walking the scene's 2,000 objects in its Trigger, against a
//    same-run loop doing the 89 bare walks. Goal: the draw within 1.5 times the bare walks (and
//    below 2 ms, printed in the table).
// 2. 30 running events each asking five counts by tag over 500 persons (the controller walks the
//    person registry on every call), against a same-run index by tag built once per tick and read
//    30 × 5 times. The ratio is printed (the counts keep no index: they must stay linear and
//    allocation-free).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/support/folder_main.h"
#include "game/freeplay/events/freeplay_event.h"
#include "game/freeplay/freeplay.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace freeplay_schedule_bench {

namespace {

constexpr int kScheduleBenchKinds = 89;
constexpr int kScheduleBenchObjects = 2000;
constexpr int kScheduleBenchPersons = 500;
constexpr int kScheduleBenchEvents = 30;

// The walk every failing kind does: the scene's game objects, counting the burning ones.
int ScheduleBenchWalk(const EScene& scene) {
  int burning = 0;
  for (auto* node = scene.mGenericObjects.First(); node != nullptr; node = scene.mGenericObjects.Next(node)) {
    const auto* object = static_cast<const EGenericObject*>(node->mValue);
    if (object->mEventType == -1 && !object->IsHidden()) ++burning;
  }
  return burning;
}

// A kind that is always a candidate and never finds its place.
class ScheduleBenchKind final : public EFreeplayEvent {
 public:
  explicit ScheduleBenchKind(const char* type) : EFreeplayEvent(type) {
    mEnabled = true;
    mMayAppearAsFirstEvent = true;
    mAverageFrequency = 1.0e6f;
    mWorth = -1.0f;
  }
  float GetAverageFrequency() const override { return mAverageFrequency; }
  int32_t Trigger(eng::Vec4& place, EGenericObject*& object, bool overBudget) override {
    (void)place;
    (void)object;
    (void)overBudget;
    walked += ScheduleBenchWalk(*EScene::Get());
    return 0;
  }
  void Update() override {}
  long walked = 0;
};

struct ScheduleBenchWorld {
  ScheduleBenchWorld() {
    scene = std::make_unique<EScene>(false);
    for (int i = 0; i < kScheduleBenchObjects; ++i) scene->AddActor(new EGenericObject(AK_OBJECT), false);
    for (int i = 0; i < kScheduleBenchPersons; ++i) {
      auto* person = static_cast<EPerson*>(scene->AddActor(new EPerson(), false));
      person->SetRole(i % 9 == 0 ? PRT_ANIMAL : PRT_CIVILIAN, true);
      person->mEventType = i % (kScheduleBenchEvents + 5) - 5;
      person->mInjuryState = i % 4;
      person->mContaminated[i % 3] = i % 5 == 0;
    }
    controller = std::make_unique<EFreeplay>();
    FreeplayScheduleSettings settings;
    settings.initialEventWaitDuration = 0.0f;
    settings.minDurationBetweenEvents = -1.0f;
    controller->SetScheduleSettings(settings);
    for (int i = 0; i < kScheduleBenchKinds; ++i) {
      names.push_back("EFPBench" + std::to_string(i));
      auto* kind = new ScheduleBenchKind(names.back().c_str());
      kinds.push_back(kind);
      controller->AddEvent(kind);
    }
  }
  std::unique_ptr<EScene> scene;
  std::unique_ptr<EFreeplay> controller;
  std::vector<std::string> names;
  std::vector<ScheduleBenchKind*> kinds;
};

ScheduleBenchWorld& ScheduleBenchScene() {
  static ScheduleBenchWorld world;
  return world;
}

long ScheduleBenchWalked() {
  long walked = 0;
  for (const ScheduleBenchKind* kind : ScheduleBenchScene().kinds) walked += kind->walked;
  return walked;
}

void BM_WorstCaseDraw(benchmark::State& state) {
  ScheduleBenchWorld& world = ScheduleBenchScene();
  for (auto _ : state) {
    world.controller->ChooseEvent();
    benchmark::DoNotOptimize(world.kinds.front()->walked);
  }
}
BENCHMARK(BM_WorstCaseDraw)->Name("Draw/ours")->Unit(benchmark::kMicrosecond);

void BM_BareWalks(benchmark::State& state) {
  ScheduleBenchWorld& world = ScheduleBenchScene();
  for (auto _ : state) {
    long walked = 0;
    for (int i = 0; i < kScheduleBenchKinds; ++i) {
      // Each walk is done anew, as each kind's Trigger does it (the compiler may not keep one).
      EScene* scene = world.scene.get();
      benchmark::DoNotOptimize(scene);
      benchmark::ClobberMemory();
      walked += ScheduleBenchWalk(*scene);
    }
    benchmark::DoNotOptimize(walked);
  }
}
BENCHMARK(BM_BareWalks)->Name("Draw/bare_walks")->Unit(benchmark::kMicrosecond);

// The five counts of one event.
long ScheduleBenchCounts(const EFreeplay& controller, int32_t tag) {
  return controller.CountPersons(tag) + controller.CountInjuredPersons(tag) + controller.CountDeadPersons(tag) +
         controller.CountContaminatedPersons(tag) + controller.CountWrecks(tag);
}

void BM_CountsByWalk(benchmark::State& state) {
  ScheduleBenchWorld& world = ScheduleBenchScene();
  for (auto _ : state) {
    long total = 0;
    for (int32_t tag = 0; tag < kScheduleBenchEvents; ++tag) total += ScheduleBenchCounts(*world.controller, tag);
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_CountsByWalk)->Name("Counts/ours")->Unit(benchmark::kMicrosecond);

// The index: one pass per tick over persons and vehicles into five counts per tag.
struct ScheduleBenchIndex {
  long persons = 0, injured = 0, dead = 0, contaminated = 0, wrecks = 0;
};

long ScheduleBenchIndexed(const EScene& scene) {
  std::vector<ScheduleBenchIndex> index(kScheduleBenchEvents);
  for (auto* node = scene.mPersons.First(); node != nullptr; node = scene.mPersons.Next(node)) {
    const auto& person = *static_cast<const EPerson*>(node->mValue);
    const int32_t tag = person.mEventType;
    if (tag < 0 || tag >= kScheduleBenchEvents) continue;
    ScheduleBenchIndex& entry = index[static_cast<size_t>(tag)];
    ++entry.persons;
    if (person.GetInjuryState() > 0) ++entry.injured;
    if (person.GetInjuryState() == 3 && person.GetRoleType() != PRT_ANIMAL) ++entry.dead;
    if (person.IsContaminated()) ++entry.contaminated;
  }
  for (auto* node = scene.mVehicles.First(); node != nullptr; node = scene.mVehicles.Next(node)) {
    const auto& vehicle = *static_cast<const EGenericObject*>(node->mValue);
    const int32_t tag = vehicle.mEventType;
    if (tag >= 0 && tag < kScheduleBenchEvents && vehicle.IsWrecked()) ++index[static_cast<size_t>(tag)].wrecks;
  }
  long total = 0;
  for (int32_t tag = 0; tag < kScheduleBenchEvents; ++tag) {
    const ScheduleBenchIndex& entry = index[static_cast<size_t>(tag)];
    total += entry.persons + entry.injured + entry.dead + entry.contaminated + entry.wrecks;
  }
  return total;
}

void BM_CountsByIndex(benchmark::State& state) {
  ScheduleBenchWorld& world = ScheduleBenchScene();
  for (auto _ : state) benchmark::DoNotOptimize(ScheduleBenchIndexed(*world.scene));
}
BENCHMARK(BM_CountsByIndex)->Name("Counts/index_by_tag")->Unit(benchmark::kMicrosecond);

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  {
    ScheduleBenchWorld& world = ScheduleBenchScene();
    const long before = ScheduleBenchWalked();
    world.controller->ChooseEvent();
    const long walked = ScheduleBenchWalked() - before;
    long bare = 0;
    for (int i = 0; i < kScheduleBenchKinds; ++i) bare += ScheduleBenchWalk(*world.scene);
    benchratio::Check(walked == bare && walked > 0, "one draw tries all 89 kinds, each walking every object");
    long counted = 0;
    for (int32_t tag = 0; tag < kScheduleBenchEvents; ++tag) counted += ScheduleBenchCounts(*world.controller, tag);
    benchratio::Check(counted == ScheduleBenchIndexed(*world.scene) && counted > 0,
                      "the counts by walk give what the index gives");
  }
  return benchratio::Run(argc, argv,
                         {{"worst-case draw: 89 failing kinds over 2,000 objects", "Draw/ours", "Draw/bare_walks",
                           benchratio::Clock::kCpu, benchratio::GoalKind::kAtMost, 1.5},
                          {"30 events x 5 counts over 500 persons, against an index by tag per tick",
                           "Counts/ours", "Counts/index_by_tag", benchratio::Clock::kCpu,
                           benchratio::GoalKind::kAtMost, 0.0}});
}

}  // namespace freeplay_schedule_bench
