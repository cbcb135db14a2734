// The common target filters of the commands as the command panel and the target markers ask
// them: CheckTargetFiltered of 30 commands (target kinds, object flag bits, person and vehicle
// bits, a few self and helicopter-only cases) for 20 units against 500 objects (persons, vehicles
// and plain objects with mixed flags), against the bare kind-mask test of the same triples. The
// filters are ordered so that most triples end at a mask or flag test before any handle is made;
// the ratio shows what the rest of the filtering costs over the mask alone. Before timing, the
// filters are checked to accept some, but not all, of the triples the mask lets through.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "baselib/rand15.h"
#include "bench/support/folder_main.h"
#include "game/commands/command.h"
#include "game/commands/object_handle.h"
#include "game/objects/object.h"
#include "game/objects/person_prototype.h"
#include "game/persons/person.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/vehicle.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace check_target_bench {

namespace {

constexpr int kCommands = 30;
constexpr int kUnits = 20;
constexpr int kObjects = 500;


// A command whose own test accepts a valid target that is not the caller (a handle is made).
class BenchCommand : public ECommand {
 public:
  BenchCommand() : ECommand("BenchCommand") {}
  bool CheckTarget(const GameObject& caller, const GameObject& target, int32_t childId) override {
    (void)childId;
    return !target.IsValid() || target.mId != caller.GetId() || (mTargetFlags & CTF_SELF) != 0;
  }
};

struct Session : SceneGameSession {
  bool Exists() const override { return true; }
};

struct World {
  World() {
    BLSeedRand15(21);
    SetSceneGameSession(&session);
    EPerson::RegisterClass();
    EVehicle::RegisterClass();
    EObject::RegisterClass();
    scene = std::make_unique<EScene>(false);
    personPrototype = std::make_unique<PersonPrototype>(BLWString(u"Persons"), BLWString(u"bench"), BLWString(u"bench.zqp"));
    personPrototype->mMaterial = "Person";
    for (int k = 0; k < kUnits; ++k) {
      auto* unit = new EPerson(personPrototype.get());
      scene->AddActor(unit, false);
      units.push_back(unit);
    }
    static constexpr uint32_t kFlagChoices[] = {0,          OF_USABLE,  OF_COOLABLE | OF_ACCESSIBLE, OF_SHOOTABLE,
                                                OF_FLOTSAM, OF_PULLABLE, OF_WITH_FIREEXTINGUISHER,  0x40000000u,
                                                0x80000000u, OF_LOCKED | OF_USABLE};
    for (int k = 0; k < kObjects; ++k) {
      EGenericObject* object = nullptr;
      switch (k % 3) {
        case 0: {
          auto* person = new EPerson(personPrototype.get());
          person->mInjuryState = BLRand15() % 3;
          person->mLinked = BLRand15() % 4 == 0;
          object = person;
          break;
        }
        case 1: {
          auto* vehicle = new EVehicle();
          vehicle->mWreck = BLRand15() % 5 == 0;
          object = vehicle;
          break;
        }
        default:
          object = new EObject();
          break;
      }
      scene->AddActor(object, false);
      object->SetFlags(kFlagChoices[BLRand15() % 10]);
      object->mBurning = BLRand15() % 3 == 0;
      object->mCompanionID = BLRand15() % 4 == 0 ? 5 : -1;
      objects.push_back(object);
    }
    // Thirty commands as the game's tables mix them: mostly a kind or two and a flag or two.
    static constexpr int32_t kKinds[] = {AK_PERSON, AK_VEHICLE, AK_OBJECT | AK_HOUSE, AK_PERSON | AK_VEHICLE, -1,
                                         AK_UNKNOWN | AK_OBJECT};
    static constexpr uint32_t kFlags[] = {0,           CTF_INJURED,          CTF_USABLE,         CTF_BURNING,
                                          CTF_COOLABLE, CTF_NOT_LINKED | CTF_INJURED, CTF_VEHICLE_INTACT, CTF_SHOOTABLE,
                                          CTF_SELF,     CTF_HAS_COMPANION,    CTF_FLOTSAM | CTF_PULLABLE};
    for (int k = 0; k < kCommands; ++k) {
      auto* command = new BenchCommand();
      command->mTargetKinds = kKinds[k % 6];
      command->mTargetFlags = kFlags[k % 11];
      command->mTargetFlags2 = k % 10 == 9 ? static_cast<uint32_t>(CTF2_PICKUP) : 0u;
      commands.push_back(command);
    }
  }
  ~World() {
    registry.reset();
    scene.reset();
    SetSceneGameSession(nullptr);
  }

  Session session;
  std::unique_ptr<ECommandRegistry> registry = std::make_unique<ECommandRegistry>();
  std::unique_ptr<EScene> scene;
  std::unique_ptr<PersonPrototype> personPrototype;
  std::vector<EPerson*> units;
  std::vector<EGenericObject*> objects;
  std::vector<ECommand*> commands;
};

std::unique_ptr<World>& TheWorld() {
  static std::unique_ptr<World> world;
  if (world == nullptr) world = std::make_unique<World>();
  return world;
}

int CountFiltered(World& world) {
  int accepted = 0;
  for (ECommand* command : world.commands)
    for (EPerson* unit : world.units)
      for (EGenericObject* object : world.objects) accepted += command->CheckTargetFiltered(unit, object, 0) ? 1 : 0;
  return accepted;
}

int CountMask(World& world) {
  int accepted = 0;
  for (ECommand* command : world.commands)
    for (EPerson* unit : world.units)
      for (EGenericObject* object : world.objects) {
        benchmark::DoNotOptimize(unit);
        accepted += (static_cast<uint32_t>(command->mTargetKinds) & object->GetKind()) != 0 ? 1 : 0;
      }
  return accepted;
}

void BM_CheckTargetFiltered(benchmark::State& state) {
  World& world = *TheWorld();
  for (auto _ : state) benchmark::DoNotOptimize(CountFiltered(world));
  state.SetItemsProcessed(state.iterations() * kCommands * kUnits * kObjects);
}
BENCHMARK(BM_CheckTargetFiltered)->Unit(benchmark::kMicrosecond);

void BM_KindMaskOnly(benchmark::State& state) {
  World& world = *TheWorld();
  for (auto _ : state) benchmark::DoNotOptimize(CountMask(world));
  state.SetItemsProcessed(state.iterations() * kCommands * kUnits * kObjects);
}
BENCHMARK(BM_KindMaskOnly)->Unit(benchmark::kMicrosecond);

// The filters accept some triples and refuse most, and never more than the mask lets through.
void CheckCounts() {
  World& world = *TheWorld();
  const int filtered = CountFiltered(world);
  const int mask = CountMask(world);
  benchratio::Check(filtered > 0 && filtered < mask && mask < kCommands * kUnits * kObjects,
                    "the filters accept a part of what the kind mask lets through");
}

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  CheckCounts();
  const int status = benchratio::Run(argc, argv, {
      {"CheckTargetFiltered of 30 commands x 20 units x 500 objects / kind mask alone", "BM_CheckTargetFiltered",
       "BM_KindMaskOnly", benchratio::Clock::kCpu, benchratio::GoalKind::kAtMost, 8.0},
  });
  TheWorld().reset();
  return status;
}

}  // namespace check_target_bench
