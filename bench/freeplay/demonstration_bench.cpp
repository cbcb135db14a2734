// The demonstration's tick: a leader at the centre of 500 civilians standing 150 units apart, all
// within the attraction radius of 5000 units, the crowd full at its 19 demonstrators and two
// officers among the others, one EFreeplay::UpdateObservers (the drawing-in walks every person
// within the radius to note the police, then the demonstrators are stepped); against a same-run
// scan of the person registry that finds the persons within the radius and tests each for the
// police. Both note the officers. Goal: the demonstration's tick at most twice as long as the
// scan.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "baselib/xml.h"
#include "bench/support/folder_main.h"
#include "game/actions/action.h"
#include "game/actors/virtual_object.h"
#include "game/actors/waiting_point.h"
#include "game/freeplay/events/crowd_events.h"
#include "game/freeplay/events/demonstration_observer.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/freeplay_observers.h"
#include "game/objects/object.h"
#include "game/objects/prototype.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/scene/polygon.h"
#include "game/session/game.h"
#include "game/session/session_host.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace demonstration_bench {

namespace {

constexpr int kDemoBenchSide = 25;  // 25 x 20 persons
constexpr int kDemoBenchRows = 20;
constexpr float kDemoBenchSpacing = 150.0f;

struct DemoBenchWorld {
  DemoBenchWorld() {
    WaitingPoint::RegisterClass();
    scene = std::make_unique<EScene>(false);
    for (const eng::Vec3& p : {eng::Vec3{-8000, -8000, 0}, eng::Vec3{8000, -8000, 0}, eng::Vec3{8000, 8000, 0},
                               eng::Vec3{-8000, 8000, 0}})
      scene->mMapOuterBoundaries.AddPoint(p, false);
    target = static_cast<EObject*>(scene->AddActor(new EObject(&thingModel), false));
    target->mPosition = {0.0f, 600.0f, 0.0f};
    target->SetName(BLWString(u"demotarget_1"));
    auto* area = static_cast<VirtualObject*>(scene->AddActor(new VirtualObject(), false));
    area->SetName(BLWString(u"demoarea_1"));
    for (const eng::Vec3& p : {eng::Vec3{-100, 300, 0}, eng::Vec3{100, 300, 0}, eng::Vec3{100, 500, 0},
                               eng::Vec3{-100, 500, 0}})
      area->mPolygon->AddPoint(p.x, p.y, p.z, false);
    for (int row = 0; row < kDemoBenchRows; ++row) {
      for (int column = 0; column < kDemoBenchSide; ++column) {
        const int index = row * kDemoBenchSide + column;
        // Two officers among the passers-by, far from the leader's end of the crowd.
        const bool officer = index == 250 || index == 499;
        auto* person = static_cast<EPerson*>(scene->AddActor(new EPerson(), false));
        person->SetRole(officer ? PRT_SQUAD : PRT_CIVILIAN, true);
        const float x = kDemoBenchSpacing * static_cast<float>(column) - 1800.0f;
        const float y = kDemoBenchSpacing * static_cast<float>(row) - 1400.0f;
        person->SetPosition(x, y, 0.0f);
        person->SetBox(eng::Vec3{x - 20.0f, y - 20.0f, 0.0f}, eng::Vec3{x + 20.0f, y + 20.0f, 180.0f});
        scene->mGrid.AddObject(person);
        persons.push_back(person);
      }
    }
    leader = persons[kDemoBenchSide * (kDemoBenchRows / 2) + kDemoBenchSide / 2];
    // The observer asks the running controller: one of a game session's own (the game owns it).
    SetSessionHost(&host);
    game = std::make_unique<Game>();
    controller = new EFreeplay();
    auto* kind = dynamic_cast<EFPDemonstration*>(controller->FindEventByType("EFPDemonstration"));
    if (kind != nullptr) {
      // The keys' defaults: the attraction radius of 5000 units and 20 demonstrators.
      BLXmlDocument document;
      document.Parse(u"<k><Enabled value=\"1\"/><AverageFrequency value=\"1\"/><Worth value=\"1\"/></k>");
      if (const BLXmlElement* keys = document.FirstChildElement()) kind->LoadParameters(*keys, true);
      kind->Init();
      radius = kind->GetMaxAttractRadius();
    }
    controller->AddObserver(new EFPObserverDemonstration(leader->GetId(), target->GetId(), area->GetId()));
    EActionInfo arrival;
    arrival.owner = leader;
    controller->GetObservers().OnActionEnd("EActionFindPath", &arrival);
    // The first tick draws the crowd in up to its maximum; from then on every tick does the same.
    controller->UpdateObservers();
  }
  ~DemoBenchWorld() {
    game.reset();
    SetSessionHost(nullptr);
  }
  DemoBenchWorld(const DemoBenchWorld&) = delete;
  DemoBenchWorld& operator=(const DemoBenchWorld&) = delete;
  const EFPObserverDemonstration* Observer() const {
    return dynamic_cast<const EFPObserverDemonstration*>(
        controller->GetObservers().FindByType(EFPObserverDemonstration::kType));
  }
  Prototype thingModel{Prototype::PT_OBJECT, "Bench"};
  std::unique_ptr<EScene> scene;
  SessionHost host;
  std::unique_ptr<Game> game;
  EFreeplay* controller = nullptr;
  std::vector<EPerson*> persons;
  EPerson* leader = nullptr;
  EObject* target = nullptr;
  float radius = 0.0f;
};

DemoBenchWorld& DemoBenchScene() {
  static DemoBenchWorld world;
  return world;
}

// The reference: the persons of the registry within the radius of the leader, each tested for
// the police as the drawing-in does.
long DemoBenchScan(const EScene& scene, const EPerson& leader, float radius) {
  long police = 0;
  std::vector<const EPerson*> found;
  for (auto* node = scene.mPersons.First(); node != nullptr; node = scene.mPersons.Next(node)) {
    const auto* person = dynamic_cast<const EPerson*>(node->mValue);
    if (person != nullptr && (person->mPosition - leader.mPosition).Length() <= radius) found.push_back(person);
  }
  for (const EPerson* person : found)
    if (person->GetRoleType() == PRT_SQUAD && !EGenericObject::IsObjectHidden(*person)) ++police;
  return police;
}

void BM_DemonstrationTick(benchmark::State& state) {
  DemoBenchWorld& world = DemoBenchScene();
  for (auto _ : state) world.controller->UpdateObservers();
  benchmark::DoNotOptimize(world.controller->GetObservers().Size());
}
void BM_RegistryScan(benchmark::State& state) {
  DemoBenchWorld& world = DemoBenchScene();
  for (auto _ : state) benchmark::DoNotOptimize(DemoBenchScan(*world.scene, *world.leader, world.radius));
}
BENCHMARK(BM_DemonstrationTick)->Name("DemonstrationTick/draw_in")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RegistryScan)->Name("DemonstrationTick/registry_scan")->Unit(benchmark::kMicrosecond);

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  DemoBenchWorld& world = DemoBenchScene();
  const EFPObserverDemonstration* observer = world.Observer();
  benchratio::Check(world.radius == 5000.0f, "the attraction radius is the key's default of 5000 units");
  benchratio::Check(observer != nullptr && observer->IsFull() && observer->CountRecords() == 19,
                    "the first tick fills the crowd to one below its maximum");
  benchratio::Check(DemoBenchScan(*world.scene, *world.leader, world.radius) == 2,
                    "both officers stand within the radius");
  world.controller->UpdateObservers();
  benchratio::Check(observer != nullptr && observer->SawPolice() && observer->CountRecords() == 19,
                    "a tick of the full crowd notes the police and keeps its demonstrators");
  return benchratio::Run(argc, argv,
                         {{"demonstration tick, 500 persons within 5000", "DemonstrationTick/draw_in",
                           "DemonstrationTick/registry_scan", benchratio::Clock::kCpu, benchratio::GoalKind::kAtMost,
                           2.0}});
}

}  // namespace demonstration_bench
