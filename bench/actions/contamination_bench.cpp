// One gas cloud's contamination among 500 persons beside a plain distance loop over the same
// persons, in the same run. The cloud asks the scene grid (the game's index of objects by place)
// for the persons in the square round it and offers the contamination to those within its
// radius; the reference walks all 500 and does the same offer. Every person resists fully, so
// the offers never change the world between iterations.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/support/folder_main.h"
#include "game/actions/action_registry.h"
#include "game/actions/rescue_actions.h"
#include "game/objects/object.h"
#include "game/objects/person_prototype.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/scene/scene_grid.h"
#include "game/scene/scene_seams.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace contamination_bench {

namespace {

constexpr int kPersons = 500;
constexpr float kCloudRadius = 300.0f;

class ContaminationBenchSession : public SceneGameSession {
 public:
  bool Exists() const override { return true; }
  float GetTickLength() const override { return 0.05f; }
};

struct ContaminationWorld {
  ContaminationWorld() {
    SetSceneGameSession(&session);
    EnsureActionClassesRegistered();
    EObject::RegisterClass();
    EPerson::RegisterClass();
    scene = std::make_unique<EScene>(false);
    prototype = std::make_unique<PersonPrototype>(BLWString(u"Persons"), BLWString(u"bench"), BLWString(u"bench.zqp"));
    for (int k = 0; k < kPersons; ++k) {
      const eng::Vec3 at{static_cast<float>(k % 25) * 80.0f - 1000.0f, static_cast<float>(k / 25) * 100.0f - 1000.0f,
                         0.0f};
      auto* person = static_cast<EPerson*>(scene->AddActor(new EPerson(prototype.get()), false));
      person->mPosition = at;
      person->SetBounds({at.x, at.y, at.z, 1.0f}, 30.0f, 30.0f, 0.0f);
      scene->mGrid.RemoveObject(person, true);
      person->SetBox(at - eng::Vec3{30, 30, 30}, at + eng::Vec3{30, 30, 30});
      scene->mGrid.AddObject(person);
      for (float& resistance : person->mResistance) resistance = 1.0f;
      persons.push_back(person);
    }
    cloud = static_cast<EObject*>(scene->AddActor(new EObject(), false));
    cloud->mPosition = {0.0f, 0.0f, 0.0f};
    cloud->PushAction<EActionContaminationByObject>(APM_APPEND, static_cast<EGenericObject*>(nullptr), 1u,
                                                    kCloudRadius);
  }
  ~ContaminationWorld() {
    scene.reset();
    SetSceneGameSession(nullptr);
  }

  ContaminationBenchSession session;
  std::unique_ptr<EScene> scene;
  std::unique_ptr<PersonPrototype> prototype;
  std::vector<EPerson*> persons;
  EObject* cloud = nullptr;
};

ContaminationWorld& SharedContaminationWorld() {
  static ContaminationWorld world;
  return world;
}

// The reference: every person's distance, then the same offer; the count of offers.
int PlainContaminationLoop(const std::vector<EPerson*>& persons, const eng::Vec3& at) {
  int offered = 0;
  for (EPerson* person : persons) {
    if (!person->CanBeContaminated() || (person->mPosition - at).Length() > kCloudRadius) continue;
    person->TryContaminate(1, -1);
    ++offered;
  }
  return offered;
}

void BM_GasCloudTick(benchmark::State& state) {
  ContaminationWorld& world = SharedContaminationWorld();
  for (auto _ : state) benchmark::DoNotOptimize(world.cloud->GetActionList().Update());
  state.counters["persons"] = kPersons;
}
BENCHMARK(BM_GasCloudTick);

void BM_PlainDistanceLoop(benchmark::State& state) {
  ContaminationWorld& world = SharedContaminationWorld();
  for (auto _ : state) benchmark::DoNotOptimize(PlainContaminationLoop(world.persons, world.cloud->mPosition));
  state.counters["persons"] = kPersons;
}
BENCHMARK(BM_PlainDistanceLoop);

// The grid's square round the cloud holds exactly the persons the plain loop offers to, and
// nobody catches the contamination.
bool BothSidesAgree() {
  ContaminationWorld& world = SharedContaminationWorld();
  const eng::Vec3 at = world.cloud->mPosition;
  int near = 0;
  SceneGrid& grid = world.scene->mGrid;
  if (grid.FindObjects(at.x, at.y, at.z, kCloudRadius, AK_PERSON)) {
    for (Actor* actor : grid.GetResults()) {
      const auto* person = dynamic_cast<const EPerson*>(actor);
      near += person != nullptr && (person->mPosition - at).Length() <= kCloudRadius ? 1 : 0;
    }
  }
  world.cloud->GetActionList().Update();
  bool clean = true;
  for (EPerson* person : world.persons) clean = clean && !person->IsContaminated();
  return near > 0 && near == PlainContaminationLoop(world.persons, at) && clean;
}

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  benchratio::Check(BothSidesAgree(), "the gas cloud and the plain loop reach the same persons");
  const std::vector<benchratio::Pair> pairs = {
      {"one gas cloud among 500 persons vs a plain distance loop", "BM_GasCloudTick", "BM_PlainDistanceLoop"}};
  return benchratio::Run(argc, argv, pairs);
}

}  // namespace contamination_bench
