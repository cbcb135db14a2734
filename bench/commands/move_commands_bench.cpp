// MoveTo as the session's issue loop gives it to a selection of 30 squad members in a scene of 300
// objects: for each unit the clicked point, the target test (the move plan) and the push; against
// plain MoveToPosition pushes of the same units to the same points. The route searches the pushes
// start are not run (the scene has no route finder of its own). The ratio shows what the plan and
// the keyed decision cost over the bare walk order. Before timing, every unit is checked to get
// its walk from both.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "baselib/rand15.h"
#include "bench/support/folder_main.h"
#include "game/actions/action_list.h"
#include "game/actions/action_registry.h"
#include "game/commands/command.h"
#include "game/commands/command_cursor.h"
#include "game/commands/generic_object_handle.h"
#include "game/objects/object.h"
#include "game/objects/person_prototype.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace move_commands_bench {

namespace {

constexpr int kMoveUnits = 30;
constexpr int kMoveObjects = 300;

struct MoveBenchSession : SceneGameSession {
  bool Exists() const override { return true; }
};

struct MoveBenchWorld {
  MoveBenchWorld() {
    BLSeedRand15(7);
    SetSceneGameSession(&session);
    EPerson::RegisterClass();
    EObject::RegisterClass();
    EnsureActionClassesRegistered();
    ECommandRegistry::CreateAllCommands();
    moveTo = ECommandRegistry::Find("MoveTo");
    scene = std::make_unique<EScene>(false);
    prototype = std::make_unique<PersonPrototype>(BLWString(u"Persons"), BLWString(u"bench"), BLWString(u"bench.zqp"));
    prototype->mMaterial = "Person";
    prototype->mCommands.emplace_back("MoveTo");
    for (int k = 0; k < kMoveObjects; ++k) {
      auto* object = new EObject();
      scene->AddActor(object, false);
      object->mPosition = {static_cast<float>(BLRand15() % 20000), static_cast<float>(BLRand15() % 20000), 0.0f};
    }
    for (int k = 0; k < kMoveUnits; ++k) {
      auto* unit = new EPerson(prototype.get());
      scene->AddActor(unit, false);
      unit->mPosition = {static_cast<float>(k) * 100.0f, 0.0f, 0.0f};
      units.push_back(unit);
      points.push_back(eng::Vec3{static_cast<float>(BLRand15() % 20000), static_cast<float>(BLRand15() % 20000), 0.0f});
    }
  }
  ~MoveBenchWorld() {
    for (EPerson* unit : units) unit->ClearActions();
    scene.reset();
    registry.reset();
    SetSceneGameSession(nullptr);
  }

  MoveBenchSession session;
  std::unique_ptr<ECommandRegistry> registry = std::make_unique<ECommandRegistry>();
  ECommand* moveTo = nullptr;
  std::unique_ptr<EScene> scene;
  std::unique_ptr<PersonPrototype> prototype;
  std::vector<EPerson*> units;
  std::vector<eng::Vec3> points;
};

std::unique_ptr<MoveBenchWorld>& TheMoveWorld() {
  static std::unique_ptr<MoveBenchWorld> world;
  if (world == nullptr) world = std::make_unique<MoveBenchWorld>();
  return world;
}

// MoveTo for every unit: the clicked point, the target test and the push. The units that got it.
int IssueMoveTo(MoveBenchWorld& world) {
  int issued = 0;
  for (size_t k = 0; k < world.units.size(); ++k) {
    const eng::Vec3& point = world.points[k];
    SetCursorPosition({point.x, point.y, point.z, 1.0f});
    if (!world.moveTo->CheckTargetFiltered(world.units[k], nullptr, 0)) continue;
    world.moveTo->PushActionsDispatch(world.units[k], nullptr, 0);
    ++issued;
  }
  return issued;
}

// The bare walk order for every unit to the same point.
int PushMoveToPosition(MoveBenchWorld& world) {
  int pushed = 0;
  for (size_t k = 0; k < world.units.size(); ++k) {
    const eng::Vec3& point = world.points[k];
    SetCursorPosition({point.x, point.y, point.z, 1.0f});
    pushed += GenericObject(world.units[k]).MoveToPosition(APM_REPLACE, point, true) != nullptr ? 1 : 0;
  }
  return pushed;
}

void BM_MoveToCheckAndPush(benchmark::State& state) {
  MoveBenchWorld& world = *TheMoveWorld();
  for (auto _ : state) benchmark::DoNotOptimize(IssueMoveTo(world));
  state.SetItemsProcessed(state.iterations() * kMoveUnits);
}
BENCHMARK(BM_MoveToCheckAndPush)->Unit(benchmark::kMicrosecond);

void BM_MoveToPositionOnly(benchmark::State& state) {
  MoveBenchWorld& world = *TheMoveWorld();
  for (auto _ : state) benchmark::DoNotOptimize(PushMoveToPosition(world));
  state.SetItemsProcessed(state.iterations() * kMoveUnits);
}
BENCHMARK(BM_MoveToPositionOnly)->Unit(benchmark::kMicrosecond);

// Both give every unit its walk.
void CheckMoves() {
  MoveBenchWorld& world = *TheMoveWorld();
  const int issued = IssueMoveTo(world);
  bool queued = true;
  for (EPerson* unit : world.units) queued = queued && unit->GetActionList().GetCount() > 0;
  const int pushed = PushMoveToPosition(world);
  benchratio::Check(issued == kMoveUnits && pushed == kMoveUnits && queued, "MoveTo and the bare push move every unit");
}

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  CheckMoves();
  const int status = benchratio::Run(argc, argv, {
      {"MoveTo check and push for 30 units among 300 objects / plain MoveToPosition pushes", "BM_MoveToCheckAndPush",
       "BM_MoveToPositionOnly", benchratio::Clock::kCpu, benchratio::GoalKind::kAtMost, 3.0},
  });
  TheMoveWorld().reset();
  return status;
}

}  // namespace move_commands_bench
