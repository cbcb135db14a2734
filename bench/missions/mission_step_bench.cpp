// The session's mission step with the base trigger report on a generated scene of 2,000 objects
// (objects, vehicles and persons) and 50 triggers, against a same-run reference that tests every
// object against every trigger polygon without the scene grid. The table's time per iteration is
// the cost of one tick (goal: below 0.5 ms).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "baselib/blstring.h"
#include "bench/support/folder_main.h"
#include "game/actors/trigger.h"
#include "game/actors/zone_prism.h"
#include "game/missions/mission.h"
#include "game/missions/mission_triggers.h"
#include "game/objects/generic_object.h"
#include "game/scene/escene.h"
#include "game/scene/polygon.h"
#include "game/scene/scene_grid.h"
#include "game/session/game.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace mission_step_bench {

namespace {

// Counts trigger reports on one generated scene in two ways and times both. The world's
// constructor places units and triggers in the scene and its grid once, from a fixed seed, and
// both sides then read that state. OursTick clears the mission's counter, runs the trigger update
// and returns what OnTrigger counted, while ReferenceTick works the total out from its own lists.
// The main function compares the totals before it starts the timed runs.
constexpr int kStepBenchObjects = 2000;
constexpr int kStepBenchTriggers = 50;
constexpr float kStepBenchMapSize = 8000.0f;
constexpr float kStepBenchTriggerSize = 400.0f;

// Backs the civil flag and the role with plain fields, so that the constructor can mix them
// freely.
class StepBenchUnit : public EGenericObject {
 public:
  explicit StepBenchUnit(uint32_t kind) : EGenericObject(kind) {}
  bool IsCivil() const override { return civil; }
  int GetRoleType() const override { return role; }
  bool civil = false;
  int role = 0;
};

// Counts the reports.
class StepBenchMission : public EMission {
 public:
  // Adds one per call whatever the arguments, so a unit reported for two triggers counts twice, as
  // in ReferenceTick.
  void OnTrigger(const char* triggerName, EGenericObject* object) override {
    (void)triggerName;
    (void)object;
    ++reports;
  }
  long reports = 0;
};

// A fixed pseudo-random sequence, so that both sides see the same scene.
uint32_t StepBenchNext(uint32_t& state) {
  // The unsigned product wraps modulo 2^32, which the sequence relies on. The shift drops the low
  // eight bits, which repeat after short periods in this type of generator, and leaves a value
  // below 2^24.
  state = state * 1664525u + 1013904223u;
  return state >> 8;
}

float StepBenchCoordinate(uint32_t& state, float range) {
  // Runs from 0 up to but not including the range: a remainder of 25000 with a range of 8000 gives
  // 2000.
  return static_cast<float>(StepBenchNext(state) % 100000u) / 100000.0f * range;
}

class StepBenchWorld {
 public:
  StepBenchWorld() {
    Trigger::RegisterClass();
    scene_ = std::make_unique<EScene>(false);
    game_ = std::make_unique<Game>();
    mission_ = new StepBenchMission();
    uint32_t state = 12345u;
    const uint32_t kinds[] = {AK_OBJECT, AK_VEHICLE, AK_PERSON};
    for (int i = 0; i < kStepBenchObjects; ++i) {
      // The divisors 3, 2, 5 and 7 share no factor, so kind, civil flag, role and name go through
      // every combination in 210 units. Unit 7 is a vehicle, not civil, with role 1 and the name
      // "target".
      auto* unit = new StepBenchUnit(kinds[i % 3]);
      unit->civil = (i % 2) == 0;
      unit->role = (i % 5) == 0 ? mission_triggers::kSquadRole : 1;
      unit->SetName(BLWString(i % 7 == 0 ? u"target" : u"other"));
      auto* added = static_cast<StepBenchUnit*>(scene_->AddActor(unit, false));
      const float x = StepBenchCoordinate(state, kStepBenchMapSize);
      const float y = StepBenchCoordinate(state, kStepBenchMapSize);
      SceneGrid* grid = Actor::GetSceneGrid();
      // The unit leaves the grid before its box changes and is added again afterwards, so that it
      // is entered with the box it keeps.
      grid->RemoveObject(added, true);
      added->SetBox({x - 20.0f, y - 20.0f, 0.0f}, {x + 20.0f, y + 20.0f, 100.0f});
      grid->AddObject(added);
      units_.push_back(added);
    }
    const int32_t filters[] = {
        mission_triggers::kObjects,
        mission_triggers::kVehicles | mission_triggers::kPersons,
        mission_triggers::kSquadVehicles | mission_triggers::kSquadPersons,
        mission_triggers::kByName | mission_triggers::kObjects | mission_triggers::kPersons,
        mission_triggers::kByName,
    };
    for (int t = 0; t < kStepBenchTriggers; ++t) {
      auto* trigger = static_cast<Trigger*>(scene_->CreateTrigger());
      trigger->SetName(BLWString(u"zone"));
      // Each filter serves ten of the fifty triggers; trigger 7 takes the third. The name filter
      // is set on all of them, also where the flags lack kByName.
      trigger->mFlags = filters[t % 5];
      trigger->mNameFilter = BLWString(u"target");
      // The range is shortened by the trigger's size to keep the polygon on the map: x stays below
      // 7600 and the right edge below 8000.
      const float x = StepBenchCoordinate(state, kStepBenchMapSize - kStepBenchTriggerSize);
      const float y = StepBenchCoordinate(state, kStepBenchMapSize - kStepBenchTriggerSize);
      Polygon& polygon = *trigger->mPolygon;
      polygon.mRecordUndo = false;
      polygon.Clear();
      // The right side is 280 high and the left 400, so the top edge slants. A unit near the top
      // right corner can lie in the trigger's box yet outside its polygon.
      for (const eng::Vec3& p : {eng::Vec3{x, y, 0.0f}, eng::Vec3{x + kStepBenchTriggerSize, y, 0.0f},
                                 eng::Vec3{x + kStepBenchTriggerSize, y + kStepBenchTriggerSize * 0.7f, 0.0f},
                                 eng::Vec3{x, y + kStepBenchTriggerSize, 0.0f}})
        polygon.AddPoint(p, false);
      SceneGrid* grid = Actor::GetSceneGrid();
      grid->RemoveObject(trigger, true);
      // The box is derived from the polygon, so this has to follow the last AddPoint.
      SetBoxFromPrism(*trigger, polygon, trigger->GetHeight());
      grid->AddObject(trigger);
      triggers_.push_back(trigger);
    }
  }
  ~StepBenchWorld() {
    game_.reset();
    scene_.reset();
  }

  // One tick of the session's mission work: the trigger report and the mission step.
  long OursTick() {
    mission_->reports = 0;
    mission_->UpdateTriggers();
    game_->CheckMissionResult();
    return mission_->reports;
  }

  // The same reports from a walk over every object for every trigger, without the grid.
  long ReferenceTick() const {
    long reports = 0;
    for (Trigger* trigger : triggers_) {
      if (!trigger->mActive) continue;
      const int32_t bits = trigger->mFlags;
      const uint32_t kinds = mission_triggers::KindMask(bits);
      const BLString triggerName = trigger->GetName();
      // Both names are converted once per trigger, which keeps that cost out of the walk over the
      // units.
      const BLString filterName = trigger->mNameFilter.ToNarrow();
      for (StepBenchUnit* unit : units_) {
        // The kind mask is the cheapest test and goes first; a candidate is filled in only for a
        // unit that touches the zone.
        if ((unit->GetKind() & kinds) == 0) continue;
        if (!ZoneTouchesBox(*trigger->mPolygon, trigger->GetBoxMin(), trigger->GetBoxMax(), unit->GetBoxMin(),
                            unit->GetBoxMax(), ZoneEdgeTest::Lines))
          continue;
        mission_triggers::Candidate candidate;
        candidate.kind = unit->GetKind();
        candidate.civil = unit->IsCivil();
        candidate.roleType = unit->GetRoleType();
        candidate.name = unit->GetName().GetText();
        if (mission_triggers::Matches(bits, triggerName.GetText(), filterName.GetText(), candidate)) ++reports;
      }
    }
    return reports;
  }

 private:
  std::unique_ptr<EScene> scene_;
  std::unique_ptr<Game> game_;
  StepBenchMission* mission_ = nullptr;
  std::vector<StepBenchUnit*> units_;
  std::vector<Trigger*> triggers_;
};

StepBenchWorld& GetStepBenchWorld() {
  // Built on the first call and shared by the main function and both benchmarks, which fetch it
  // before their timed loops.
  static StepBenchWorld world;
  return world;
}

void BM_MissionStepOurs(benchmark::State& state) {
  StepBenchWorld& world = GetStepBenchWorld();
  for (auto _ : state) benchmark::DoNotOptimize(world.OursTick());
}
void BM_MissionStepReference(benchmark::State& state) {
  const StepBenchWorld& world = GetStepBenchWorld();
  for (auto _ : state) benchmark::DoNotOptimize(world.ReferenceTick());
}
BENCHMARK(BM_MissionStepOurs)->Name("MissionStep/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MissionStepReference)->Name("MissionStep/every_object_every_trigger")->Unit(benchmark::kMillisecond);

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  StepBenchWorld& world = GetStepBenchWorld();
  const long ours = world.OursTick();
  const long reference = world.ReferenceTick();
  std::printf("reports per tick: %ld (full walk: %ld)\n", ours, reference);
  // Compares totals, not the pairs behind them. The test for more than zero keeps two empty counts
  // from passing.
  benchratio::Check(ours == reference && ours > 0, "the trigger report matches the full walk");
  return benchratio::Run(argc, argv,
                         {{"mission step, 2,000 objects and 50 triggers, per tick", "MissionStep/ours",
                           "MissionStep/every_object_every_trigger", benchratio::Clock::kCpu,
                           benchratio::GoalKind::kAtMost, 1.0}});
}

}  // namespace mission_step_bench
