// A brawl's opponent choices in a tick: 12 brawlers standing in the punch fest's zone among 500
// persons 150 units apart, each choosing its opponent among the persons within 1500 units by the
// score (2 for a stranger, 1 more for one another brawl holds, 2 more for a squad member);
// against a same-run scan of the person registry that, for each brawler, finds the persons within
// the same reach and scores them with the same bystander test. Both choose the same opponents.
// Goal: the brawl's choices at most twice as long as the scan.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "baselib/xml.h"
#include "bench/support/folder_main.h"
#include "game/actors/virtual_object.h"
#include "game/freeplay/events/crowd_events.h"
#include "game/freeplay/events/crowd_mob_observers.h"
#include "game/freeplay/freeplay.h"
#include "game/freeplay/freeplay_observers.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/escene.h"
#include "game/scene/polygon.h"
#include "game/session/game.h"
#include "game/session/session_host.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace punch_fest_bench {

namespace {

constexpr int kPunchBenchSide = 25;  // 25 x 20 persons
constexpr int kPunchBenchRows = 20;
constexpr float kPunchBenchSpacing = 150.0f;
constexpr float kPunchBenchReach = 1500.0f;
constexpr int kPunchBenchBrawlers = 12;

struct PunchBenchWorld {
  PunchBenchWorld() {
    scene = std::make_unique<EScene>(false);
    for (const eng::Vec3& p : {eng::Vec3{-8000, -8000, 0}, eng::Vec3{8000, -8000, 0}, eng::Vec3{8000, 8000, 0},
                               eng::Vec3{-8000, 8000, 0}})
      scene->mMapOuterBoundaries.AddPoint(p, false);
    zone = static_cast<VirtualObject*>(scene->AddActor(new VirtualObject(), false));
    zone->SetName(BLWString(u"PUNCHFEST"));
    for (const eng::Vec3& p : {eng::Vec3{-400, -400, 0}, eng::Vec3{400, -400, 0}, eng::Vec3{400, 400, 0},
                               eng::Vec3{-400, 400, 0}})
      zone->mPolygon->AddPoint(p.x, p.y, p.z, false);
    for (int row = 0; row < kPunchBenchRows; ++row) {
      for (int column = 0; column < kPunchBenchSide; ++column) {
        const int index = row * kPunchBenchSide + column;
        auto* person = static_cast<EPerson*>(scene->AddActor(new EPerson(), false));
        // A few officers among the passers-by: the brawlers' favourites.
        person->SetRole(index % 50 == 7 ? PRT_SQUAD : PRT_CIVILIAN, true);
        const float x = kPunchBenchSpacing * static_cast<float>(column) - 1800.0f;
        const float y = kPunchBenchSpacing * static_cast<float>(row) - 1400.0f;
        person->SetPosition(x, y, 0.0f);
        person->SetBox(eng::Vec3{x - 20.0f, y - 20.0f, 0.0f}, eng::Vec3{x + 20.0f, y + 20.0f, 180.0f});
        scene->mGrid.AddObject(person);
        persons.push_back(person);
      }
    }
    // The observer asks the running controller: one of a game session's own (the game owns it).
    SetSessionHost(&host);
    game = std::make_unique<Game>();
    controller = new EFreeplay();
    kind = dynamic_cast<EFPPunchFest*>(controller->FindEventByType("EFPPunchFest"));
    if (kind != nullptr) {
      BLXmlDocument document;
      document.Parse(
          u"<k><Enabled value=\"1\"/><AverageFrequency value=\"1\"/><Worth value=\"1\"/>"
          u"<InfectRadius value=\"30\"/><MinPunchFestSize value=\"3\"/><MaxPunchFestSize value=\"12\"/></k>");
      if (const BLXmlElement* keys = document.FirstChildElement()) kind->LoadParameters(*keys, true);
      kind->Init();
    }
    // The brawlers: the 12 persons nearest the zone's middle, in the registry's order.
    for (EPerson* person : persons) {
      if (static_cast<int>(brawlers.size()) < kPunchBenchBrawlers && person->GetRoleType() == PRT_CIVILIAN &&
          person->mPosition.x > -400.0f && person->mPosition.x < 350.0f && person->mPosition.y > -360.0f &&
          person->mPosition.y < 260.0f)
        brawlers.push_back(person);
    }
    auto* brawl = new EFPObserverPunchFest(brawlers.front()->GetId(), zone->GetId());
    controller->AddObserver(brawl);
    observer = brawl;
  }
  ~PunchBenchWorld() {
    game.reset();
    SetSessionHost(nullptr);
  }
  PunchBenchWorld(const PunchBenchWorld&) = delete;
  PunchBenchWorld& operator=(const PunchBenchWorld&) = delete;

  std::unique_ptr<EScene> scene;
  SessionHost host;
  std::unique_ptr<Game> game;
  EFreeplay* controller = nullptr;
  EFPPunchFest* kind = nullptr;
  EFPObserverPunchFest* observer = nullptr;
  VirtualObject* zone = nullptr;
  std::vector<EPerson*> persons;
  std::vector<EPerson*> brawlers;
};

PunchBenchWorld& PunchBenchScene() {
  static PunchBenchWorld world;
  return world;
}

// The reference: for each brawler, the registry's persons within the reach, scored as the brawl
// scores them; the sum of the chosen identifiers.
long PunchBenchScan(const PunchBenchWorld& world, const std::vector<EPerson*>& members) {
  long chosen = 0;
  for (const EPerson* member : members) {
    const EPerson* best = nullptr;
    int32_t bestScore = -1;
    for (auto* node = world.scene->mPersons.First(); node != nullptr; node = world.scene->mPersons.Next(node)) {
      const auto* person = dynamic_cast<const EPerson*>(node->mValue);
      if (person == nullptr || person == member || (person->mPosition - member->mPosition).Length() > kPunchBenchReach ||
          !world.kind->IsSuitableBrawler(person))
        continue;
      bool inBrawl = false;
      for (int32_t id : world.observer->GetMemberIds()) inBrawl = inBrawl || id == person->GetId();
      int32_t score = inBrawl ? 0 : 2;
      if (person->GetObserverType() == EFPObserverPunchFest::kType) score += 1;
      if (person->IsSquadUnit()) score += 2;
      if (score > bestScore) {
        best = person;
        bestScore = score;
      }
    }
    if (best != nullptr) chosen += best->GetId();
  }
  return chosen;
}

long PunchBenchChoices(const PunchBenchWorld& world, const std::vector<EPerson*>& members) {
  long chosen = 0;
  for (const EPerson* member : members) {
    if (const EPerson* opponent = world.observer->ChooseOpponent(*member)) chosen += opponent->GetId();
  }
  return chosen;
}

void BM_PunchFestChoices(benchmark::State& state) {
  PunchBenchWorld& world = PunchBenchScene();
  const std::vector<EPerson*> members = world.brawlers;
  for (auto _ : state) benchmark::DoNotOptimize(PunchBenchChoices(world, members));
}
void BM_RegistryScan(benchmark::State& state) {
  PunchBenchWorld& world = PunchBenchScene();
  const std::vector<EPerson*> members = world.brawlers;
  for (auto _ : state) benchmark::DoNotOptimize(PunchBenchScan(world, members));
}
BENCHMARK(BM_PunchFestChoices)->Name("PunchFestChoices/brawl")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RegistryScan)->Name("PunchFestChoices/registry_scan")->Unit(benchmark::kMicrosecond);

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  PunchBenchWorld& world = PunchBenchScene();
  const std::vector<EPerson*> members = world.brawlers;
  benchratio::Check(world.kind != nullptr && members.size() == kPunchBenchBrawlers,
                    "12 brawlers stand in the zone");
  const long chosen = PunchBenchChoices(world, members);
  benchratio::Check(chosen > 0 && chosen == PunchBenchScan(world, members),
                    "the brawl and the scan choose the same opponents");
  return benchratio::Run(argc, argv,
                         {{"punch fest choices, 12 brawlers among 500", "PunchFestChoices/brawl",
                           "PunchFestChoices/registry_scan", benchratio::Clock::kCpu, benchratio::GoalKind::kAtMost,
                           2.0}});
}

}  // namespace punch_fest_bench
