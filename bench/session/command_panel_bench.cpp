// The command panel's collection as the cursor update runs it every frame: CollectCommands for 20
// selected units holding 60 commands each (in 20 groups; 40 buttons and 20 click commands, some
// disabled per unit) against a picked target object, against a plain walk of the same units'
// command tables that asks each enabled entry's caller and target tests once. The panel's
// collection adds the levels, the group representatives, the offered list and the per-command
// evaluation over the units. Before timing, both are checked to find the same commands usable on
// the target.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "baselib/rand15.h"
#include "bench/support/folder_main.h"
#include "game/commands/command.h"
#include "game/commands/object_handle.h"
#include "game/objects/person_prototype.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "game/session/command_panel.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace command_panel_bench {

namespace {

constexpr int kPanelBenchUnits = 20;
constexpr int kPanelBenchCommands = 60;
constexpr int kPanelBenchGroups = 20;

// Accepts a target other than the caller (a handle is made), as most commands' own tests do.
class PanelBenchCommand final : public ECommand {
 public:
  PanelBenchCommand(const char* name, int priority) : ECommand(name), mPriority(priority) {}
  bool CheckTarget(const GameObject& caller, const GameObject& target, int32_t childId) override {
    (void)childId;
    return target.IsValid() && target.GetId() != caller.GetId();
  }
  int GetCursorPriority() const override { return mPriority; }

 private:
  int mPriority;
};

struct PanelBenchSession : SceneGameSession {
  bool Exists() const override { return false; }  // selection takes any object, as in the editor
};

// The picked target: always the same object under the cursor.
class PanelBenchWorld final : public CommandPanelWorld {
 public:
  bool TraceScreenPoint(float x, float y, eng::Vec3& point, EGenericObject*& object, int32_t& childId) override {
    (void)x;
    (void)y;
    point = eng::Vec3{100.0f, 100.0f, 0.0f};
    object = target;
    childId = 0;
    return true;
  }
  bool TerrainUnderScreenPoint(float x, float y, eng::Vec3& point) override {
    (void)x;
    (void)y;
    point = eng::Vec3{100.0f, 100.0f, 0.0f};
    return true;
  }
  EGenericObject* target = nullptr;
};

struct PanelBenchWorldState {
  PanelBenchWorldState() {
    BLSeedRand15(17);
    SetSceneGameSession(&session);
    SetCommandPanelWorld(&world);
    EPerson::RegisterClass();
    scene = std::make_unique<EScene>(false);
    prototype = std::make_unique<PersonPrototype>(BLWString(u"Persons"), BLWString(u"bench"), BLWString(u"bench.zqp"));
    prototype->mMaterial = "Person";
    for (int k = 0; k < kPanelBenchCommands; ++k) {
      names.push_back("PanelBench" + std::to_string(k));
      auto command = std::make_unique<PanelBenchCommand>(names.back().c_str(), k % 3 == 0 ? 1 + k % 4 : -1);
      command->mGroup = k % kPanelBenchGroups;
      command->mTargetKinds = -1;
      commands.push_back(std::move(command));
    }
    for (int u = 0; u < kPanelBenchUnits; ++u) {
      auto* unit = static_cast<EPerson*>(scene->AddActor(new EPerson(prototype.get()), false));
      unit->mPlayerUnit = true;
      unit->SetControllable(true, false);
      for (int k = 0; k < kPanelBenchCommands; ++k) unit->AddCommand(names[static_cast<size_t>(k)].c_str(), BLRand15() % 5 != 0);
      scene->Select(unit, false);
      units.push_back(unit);
    }
    world.target = static_cast<EGenericObject*>(scene->AddActor(new EPerson(prototype.get()), false));
  }
  ~PanelBenchWorldState() {
    panel.reset();
    scene.reset();
    commands.clear();
    SetCommandPanelWorld(nullptr);
    SetSceneGameSession(nullptr);
  }

  PanelBenchSession session;
  PanelBenchWorld world;
  std::unique_ptr<EScene> scene;
  std::unique_ptr<PersonPrototype> prototype;
  std::vector<std::string> names;
  std::vector<std::unique_ptr<PanelBenchCommand>> commands;
  std::vector<EPerson*> units;
  std::unique_ptr<CommandPanel> panel = std::make_unique<CommandPanel>();
};

std::unique_ptr<PanelBenchWorldState>& PanelBenchHolder() {
  static std::unique_ptr<PanelBenchWorldState> world;
  return world;
}

PanelBenchWorldState& PanelBench() {
  std::unique_ptr<PanelBenchWorldState>& world = PanelBenchHolder();
  if (world == nullptr) world = std::make_unique<PanelBenchWorldState>();
  return *world;
}

// The plain walk: every unit's table, each enabled entry's caller and target tests; the commands
// usable on the target by at least one unit.
std::set<ECommand*> PlainTableWalk(PanelBenchWorldState& world) {
  std::set<ECommand*> usable;
  for (EPerson* unit : world.units) {
    for (auto* group = unit->mCommands.First(); group != nullptr; group = unit->mCommands.Next(group)) {
      for (const CommandEntry& entry : group->mValue) {
        if (!entry.mEnabled || !entry.mCommand->CheckCallerDispatch(unit)) continue;
        if (entry.mCommand->CheckTargetFiltered(unit, world.world.target, 0)) usable.insert(entry.mCommand);
      }
    }
  }
  return usable;
}

void BM_CollectCommands(benchmark::State& state) {
  PanelBenchWorldState& world = PanelBench();
  size_t offered = 0;
  for (auto _ : state) {
    offered += world.panel->CollectCommands(400.0f, 300.0f, 1.0f, false).size();
    benchmark::DoNotOptimize(offered);
  }
  state.SetItemsProcessed(state.iterations() * kPanelBenchUnits * kPanelBenchCommands);
}
BENCHMARK(BM_CollectCommands)->Unit(benchmark::kMicrosecond);

void BM_PlainCommandTableWalk(benchmark::State& state) {
  PanelBenchWorldState& world = PanelBench();
  size_t usable = 0;
  for (auto _ : state) {
    usable += PlainTableWalk(world).size();
    benchmark::DoNotOptimize(usable);
  }
  state.SetItemsProcessed(state.iterations() * kPanelBenchUnits * kPanelBenchCommands);
}
BENCHMARK(BM_PlainCommandTableWalk)->Unit(benchmark::kMicrosecond);

// Every command usable on the target in the panel's list is one the plain walk found, and the
// panel offers commands at all.
void CheckSameCommands() {
  PanelBenchWorldState& world = PanelBench();
  const std::vector<ECommand*> onTarget = world.panel->CollectCommands(400.0f, 300.0f, 1.0f, false);
  const std::set<ECommand*> walked = PlainTableWalk(world);
  const bool subset = std::all_of(onTarget.begin(), onTarget.end(),
                                  [&walked](ECommand* command) { return walked.count(command) != 0; });
  benchratio::Check(!onTarget.empty() && subset, "the panel's usable commands are among the plain walk's");
  benchratio::Check(world.panel->GetCommandCount() > 0, "the panel offers commands");
}

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  CheckSameCommands();
  const int status = benchratio::Run(argc, argv, {
      {"CollectCommands, 20 units x 60 commands: panel / plain walk of the tables", "BM_CollectCommands",
       "BM_PlainCommandTableWalk", benchratio::Clock::kCpu, benchratio::GoalKind::kAtMost, 2.0},
  });
  PanelBenchHolder().reset();
  return status;
}

}  // namespace command_panel_bench
