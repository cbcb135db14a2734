// One simulation tick of 500 persons of every role (civilians, squad members, gangsters,
// drowning persons, animals) on a map with 2,000 active fire objects, against the game object's
// own tick of the same persons in the same run; every person is told of heat each tick and
// evaluates its stimuli on the fire turn. And the frame's marker pass over the 500 persons
// (classified, treated and selected, so that every health bar is placed) against the five
// projections alone that the pass needs per person.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "baselib/rand15.h"
#include "bench/persons/person_bench_world.h"
#include "bench/support/folder_main.h"
#include "game/actors/screen_mask.h"
#include "game/objects/fire_object.h"
#include "game/objects/person_prototype.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace person_update_bench {

using personbench::Random;
using personbench::Session;

namespace {

constexpr int kPersons = 500;
constexpr int kFires = 2000;
constexpr float kMapSize = 16000.0f;
constexpr int kFireSteps = 5;

// A projection of the world onto the screen without a camera: the cost of the marker pass
// itself, not of a view.
class PlainView : public PersonMarkerView {
 public:
  bool Project2D(const eng::Vec3& world, float& x, float& y) const override {
    x = world.x * 0.01f + 512.0f;
    y = 384.0f - world.z - world.y * 0.005f;
    return true;
  }
};

struct UpdateWorld {
  UpdateWorld() {
    BLSeedRand15(9);
    SetSceneGameSession(&session);
    SetPersonMarkerView(&view);
    EFireObject::RegisterClass();
    EPerson::RegisterClass();
    scene = std::make_unique<EScene>(false);
    const float h = kMapSize;
    scene->mGrid.UpdateVisibleArea({-h, -h, 0, 1}, {h, -h, 0, 1}, {h, h, 0, 1}, {-h, h, 0, 1});
    for (int k = 0; k < kFires; ++k) {
      const eng::Vec4 position{Random(kMapSize) - kMapSize / 2, Random(kMapSize) - kMapSize / 2, 0.0f, 1.0f};
      auto* fire = new EFireObject(position, 40.0f, 100.0f + Random(300.0f), "Standard");
      scene->AddActor(fire, false);
      fire->mActive = true;
      if (!scene->IsActiveFireObject(fire)) scene->AddActiveFireObject(fire);
    }
    const ActorList& fires = scene->GetActiveFireObjects();
    for (int32_t role = PRT_CIVILIAN; role <= PRT_ANIMAL; ++role) {
      auto prototype =
          std::make_unique<PersonPrototype>(BLWString(u"Persons"), BLWString(u"bench"), BLWString(u"bench.zqp"));
      prototype->mRole = role;
      prototype->mMaterial = "Person";
      prototypes.push_back(std::move(prototype));
    }
    for (int k = 0; k < kPersons; ++k) {
      auto* person = new EPerson(prototypes[static_cast<size_t>(k) % prototypes.size()].get());
      scene->AddActor(person, false);
      const eng::Vec3 at{Random(kMapSize) - kMapSize / 2, Random(kMapSize) - kMapSize / 2, 0.0f};
      person->mPosition = at;
      person->SetBounds({at.x, at.y, at.z + 90.0f, 1.0f}, 90.0f, 30.0f, 0.0f);
      person->SetBox(at + eng::Vec3{-30.0f, -30.0f, 0.0f}, at + eng::Vec3{30.0f, 30.0f, 180.0f});
      person->mClassified = true;
      person->mTreated = true;
      person->mSelectionMask = 1u;  // selected by the active player (no ring needed here)
      persons.push_back(person);
      sources.push_back(fires.GetCount() > 0 ? fires.Get(k % fires.GetCount()) : nullptr);
    }
  }
  ~UpdateWorld() {
    persons.clear();
    scene.reset();
    SetPersonMarkerView(nullptr);
    SetSceneGameSession(nullptr);
  }

  // Heat from a fire object for every person; the fire turn comes every fifth tick.
  void Heat() {
    for (size_t k = 0; k < persons.size(); ++k) persons[k]->ApplyDamage(1, 1.0f, sources[k]);
    session.fireTurn = (session.fireTurn + 1) % kFireSteps;
  }

  Session session;
  PlainView view;
  std::unique_ptr<EScene> scene;
  std::vector<std::unique_ptr<PersonPrototype>> prototypes;
  std::vector<EPerson*> persons;
  std::vector<Actor*> sources;
};

// Made on first use; main drops it before the engine's statics go.
std::unique_ptr<UpdateWorld>& WorldHolder() {
  static std::unique_ptr<UpdateWorld> world;
  return world;
}

UpdateWorld& World() {
  std::unique_ptr<UpdateWorld>& world = WorldHolder();
  if (world == nullptr) world = std::make_unique<UpdateWorld>();
  return *world;
}

void BM_PersonTick(benchmark::State& state) {
  UpdateWorld& world = World();
  for (auto _ : state) {
    world.Heat();
    for (EPerson* person : world.persons) benchmark::DoNotOptimize(person->Tick());
  }
  state.SetItemsProcessed(state.iterations() * kPersons);
}
BENCHMARK(BM_PersonTick)->Unit(benchmark::kMicrosecond);

void BM_GameObjectTick(benchmark::State& state) {
  UpdateWorld& world = World();
  for (auto _ : state) {
    world.Heat();
    for (EPerson* person : world.persons) benchmark::DoNotOptimize(person->EGenericObject::Tick());
  }
  state.SetItemsProcessed(state.iterations() * kPersons);
}
BENCHMARK(BM_GameObjectTick)->Unit(benchmark::kMicrosecond);

void BM_MarkerPass(benchmark::State& state) {
  UpdateWorld& world = World();
  for (auto _ : state) {
    for (EPerson* person : world.persons) person->UpdateMarkers();
  }
  state.SetItemsProcessed(state.iterations() * kPersons);
}
BENCHMARK(BM_MarkerPass)->Unit(benchmark::kMicrosecond);

void BM_Projections(benchmark::State& state) {
  UpdateWorld& world = World();
  const PersonMarkerView& view = GetPersonMarkerView();
  for (auto _ : state) {
    for (EPerson* person : world.persons) {
      const eng::Vec4 centre = person->GetCenter();
      const eng::Vec3& lo = person->GetBoxMin();
      const eng::Vec3& hi = person->GetBoxMax();
      const eng::Vec3 points[5] = {
          {centre.x, centre.y, centre.z}, {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z}};
      float sum = 0.0f;
      for (const eng::Vec3& point : points) {
        float x = 0.0f;
        float y = 0.0f;
        if (view.Project2D(point, x, y)) sum += x + y;
      }
      benchmark::DoNotOptimize(sum);
    }
  }
  state.SetItemsProcessed(state.iterations() * kPersons);
}
BENCHMARK(BM_Projections)->Unit(benchmark::kMicrosecond);

// The pass places every person's health bar.
void CheckBarsPlaced() {
  UpdateWorld& world = World();
  int shown = 0;
  for (EPerson* person : world.persons) {
    person->UpdateMarkers();
    if (person->mScreenMaskB != nullptr && person->mScreenMaskB->IsShown()) ++shown;
  }
  benchratio::Check(shown == kPersons, "every person's health bar is placed by the marker pass");
}

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  CheckBarsPlaced();
  const int status = benchratio::Run(argc, argv, {
      {"tick of 500 persons with 2,000 fires: person / game object", "BM_PersonTick", "BM_GameObjectTick",
       benchratio::Clock::kCpu, benchratio::GoalKind::kAtMost, 8.0},
      {"marker pass of 500 persons: pass / projections", "BM_MarkerPass", "BM_Projections", benchratio::Clock::kCpu,
       benchratio::GoalKind::kAtMost, 10.0},
  });
  WorldHolder().reset();
  return status;
}

}  // namespace person_update_bench
