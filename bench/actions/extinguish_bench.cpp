// Extinguishing beside waiting: 200 firefighters with extinguishers, each fighting the fire of its
// own burning object (the fire object's choice, the turn towards it, the water through the
// object's heat), against 200 units of the same kind waiting, stepped in the same run. The ratio
// says what a tick of extinguishing costs against the cheapest action there is.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/support/folder_main.h"
#include "game/actions/action_registry.h"
#include "game/actions/extinguish_actions.h"
#include "game/actions/small_actions.h"
#include "game/objects/fire_object.h"
#include "game/objects/object.h"
#include "game/objects/person_prototype.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace extinguish_bench {

namespace {

// Sizes both groups, and BothSidesRun compares its action totals with it, so each unit has to hold
// exactly one action.
constexpr int kUnits = 200;

// A minimal session that reports itself as present and gives a fixed tick length of 0.05, so a
// step doesn't depend on real time.
class ExtinguishBenchSession : public SceneGameSession {
 public:
  bool Exists() const override { return true; }
  float GetTickLength() const override { return 0.05f; }
};

// Builds the two groups in one scene. The vectors hold plain pointers for stepping and checking
// and delete nothing.
struct ExtinguishWorld {
  ExtinguishWorld() {
    SetSceneGameSession(&session);
    EnsureActionClassesRegistered();
    EFireObject::RegisterClass();
    EObject::RegisterClass();
    EPerson::RegisterClass();
    scene = std::make_unique<EScene>(false);
    prototype = std::make_unique<PersonPrototype>(BLWString(u"Persons"), BLWString(u"bench"), BLWString(u"bench.zqp"));
    for (int k = 0; k < kUnits; ++k) {
      // Lays the units out in 20 columns and 10 rows, 1000 apart: k = 27 gives x = 7000, y = 1000.
      const float x = static_cast<float>(k % 20) * 1000.0f;
      const float y = static_cast<float>(k / 20) * 1000.0f;
      EPerson* firefighter = AddPerson({x, y, 0.0f});
      firefighter->SetRole(PRT_SQUAD, true);
      firefighter->mEquipment = water_actions::kExtinguisher;
      auto* object = static_cast<EObject*>(scene->AddActor(new EObject(), false));
      object->mPosition = {x + 200.0f, y, 0.0f};
      object->SetBounds({x + 200.0f, y, 0.0f, 1.0f}, 50.0f, 50.0f, 0.0f);
      for (int f = 0; f < 3; ++f) {
        // The three fires stand at x + 180, x + 200 and x + 220, centred on the object at x + 200.
        auto* fire = new EFireObject(eng::Vec4{x + 180.0f + 20.0f * static_cast<float>(f), y, 0.0f, 1.0f}, 20.0f,
                                     40.0f, "Standard");
        scene->AddActor(fire, true);
        // The link is set in both directions by hand: the fire names its owner here, and the
        // object lists the fire below.
        fire->mOwner = object;
        fire->mBurning = true;
        object->mFireObjects.push_back(fire);
        fires.push_back(fire);
      }
      extinguishing.push_back(firefighter);
      firefighter->PushAction<EActionExtinguish>(APM_APPEND, static_cast<EGenericObject*>(object), 12.5f);
      EPerson* waiter = AddPerson({x, y + 500.0f, 0.0f});
      waiter->SetRole(PRT_SQUAD, true);
      waiter->mEquipment = water_actions::kExtinguisher;
      // The wait is long enough to outlast the run; a waiter whose action ended would leave an
      // empty list and make the reference too cheap.
      waiter->PushAction<EActionWait>(APM_APPEND, 1e9f);
      waiting.push_back(waiter);
    }
  }
  ~ExtinguishWorld() {
    // The scene has to go first, while the session is still set and the prototype its persons were
    // built with still exists. Left to member order, the prototype would be destroyed before the
    // scene.
    scene.reset();
    SetSceneGameSession(nullptr);
  }
  EPerson* AddPerson(const eng::Vec3& at) {
    auto* person = static_cast<EPerson*>(scene->AddActor(new EPerson(prototype.get()), false));
    person->mPosition = at;
    person->SetBounds({at.x, at.y, at.z, 1.0f}, 30.0f, 30.0f, 0.0f);
    return person;
  }
  static int Running(const std::vector<EPerson*>& units) {
    int running = 0;
    for (EPerson* unit : units) running += unit->GetActionList().GetCount();
    return running;
  }

  ExtinguishBenchSession session;
  std::unique_ptr<EScene> scene;
  std::unique_ptr<PersonPrototype> prototype;
  std::vector<EPerson*> extinguishing;
  std::vector<EPerson*> waiting;
  std::vector<EFireObject*> fires;
};

// Built on the first call and then shared by the check and both benchmarks, so fire heat and
// action progress carry over from one to the next.
ExtinguishWorld& SharedExtinguishWorld() {
  static ExtinguishWorld world;
  return world;
}

// Steps the action lists alone; the scene itself isn't updated, so the timings leave out its own
// work.
void StepUnits(const std::vector<EPerson*>& units) {
  for (EPerson* unit : units) unit->GetActionList().Update();
}

void BM_ExtinguishingStep(benchmark::State& state) {
  ExtinguishWorld& world = SharedExtinguishWorld();
  for (auto _ : state) StepUnits(world.extinguishing);
  state.counters["units"] = kUnits;
}
BENCHMARK(BM_ExtinguishingStep);

void BM_WaitingStep(benchmark::State& state) {
  ExtinguishWorld& world = SharedExtinguishWorld();
  for (auto _ : state) StepUnits(world.waiting);
  state.counters["units"] = kUnits;
}
BENCHMARK(BM_WaitingStep);

// Every firefighter keeps fighting (water reaches its fire) and every waiter keeps waiting.
bool BothSidesRun() {
  ExtinguishWorld& world = SharedExtinguishWorld();
  // Read before the step, because one tick must already lower the heat. The first fire belongs to
  // the first firefighter's object and stands for the rest.
  const float before = world.fires[0]->mHeat;
  StepUnits(world.extinguishing);
  StepUnits(world.waiting);
  return ExtinguishWorld::Running(world.extinguishing) == kUnits && ExtinguishWorld::Running(world.waiting) == kUnits &&
         world.fires[0]->mHeat < before;
}

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  benchratio::Check(BothSidesRun(), "200 firefighters extinguish and 200 units wait");
  // The names must match the registered benchmark functions.
  const std::vector<benchratio::Pair> pairs = {
      {"200 extinguishing vs 200 waiting, per tick", "BM_ExtinguishingStep", "BM_WaitingStep"}};
  return benchratio::Run(argc, argv, pairs);
}

}  // namespace extinguish_bench
