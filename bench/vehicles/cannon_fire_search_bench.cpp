// The idle fire search of a fire boat (FLB, reach 3500) among 2,000 burning objects spread over a
// 40,000-unit square: the module's search through the scene grid against a plain scan of every
// object with the same rules (burning, not in a house, no ignored flags, nearest fighting point
// within reach), in the same run. Both must choose the same object.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/support/folder_main.h"
#include "game/objects/object.h"
#include "game/objects/prototype_child.h"
#include "game/objects/vehicle_prototype.h"
#include "game/scene/escene.h"
#include "game/vehicles/function_cannon.h"
#include "game/vehicles/vehicle.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace cannon_fire_search_bench {

namespace {

constexpr int kObjects = 2000;
constexpr float kField = 40000.0f;

class BurningObject : public EObject {
 public:
  BurningObject() : EObject(uint8_t{0}) {}
  bool IsBurning() const override { return true; }
};

struct World {
  std::unique_ptr<EScene> scene;
  std::unique_ptr<Prototype> cannonPart;
  std::unique_ptr<VehiclePrototype> boat;
  EVehicle* vehicle = nullptr;
  EVehicleFunctionCannon* cannon = nullptr;
  std::vector<EGenericObject*> objects;
};

World& Shared() {
  static World world = [] {
    World made;
    EObject::RegisterClass();
    EVehicle::RegisterClass();
    made.scene = std::make_unique<EScene>(false);
    made.cannonPart = std::make_unique<Prototype>(Prototype::PT_OBJECT, "mod:Prototypes/Objects/cannon.zqp");
    made.boat = std::make_unique<VehiclePrototype>(BLWString(u"Vehicles"), BLWString(u"flb"), BLWString(u"flb.zqp"));
    made.boat->mTaskType = VT_FLB;
    auto* child = new PrototypeChild();
    child->mName = BLWString(u"cannon");
    child->mPrototype = made.cannonPart.get();
    made.boat->mChildren.push_back(child);
    made.vehicle = static_cast<EVehicle*>(made.scene->AddActor(new EVehicle(made.boat.get()), false));
    made.vehicle->mPosition = {0.0f, 0.0f, 0.0f};
    made.cannon = dynamic_cast<EVehicleFunctionCannon*>(made.vehicle->GetFunction());
    if (made.cannon != nullptr && made.cannon->GetCannon() == nullptr) made.cannon->OnInstall();
    if (made.cannon != nullptr) made.cannon->PlaceCannon();
    // A fixed pseudo-random spread; every tenth object is inside a house or carries a flag the
    // search ignores.
    uint32_t seed = 12345u;
    auto next = [&seed] {
      seed = seed * 1664525u + 1013904223u;
      return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    for (int i = 0; i < kObjects; ++i) {
      auto* object = static_cast<EGenericObject*>(made.scene->AddActor(new BurningObject(), false));
      const eng::Vec3 at{(next() - 0.5f) * kField, (next() - 0.5f) * kField, 0.0f};
      object->mPosition = at;
      object->SetBounds({at.x, at.y, at.z, 1.0f}, 20.0f, 20.0f, 0.0f);
      made.scene->mGrid.RemoveObject(object, true);
      object->SetBox(at - eng::Vec3{20.0f, 20.0f, 20.0f}, at + eng::Vec3{20.0f, 20.0f, 20.0f});
      made.scene->mGrid.AddObject(object);
      if (i % 10 == 3) object->mOwnerHouseID = 1;
      if (i % 10 == 7) object->SetFlag(0x40000000u);
      made.objects.push_back(object);
    }
    return made;
  }();
  return world;
}

// The reference: every object of the scene looked at with the search's rules.
EGenericObject* PlainScan(const World& world) {
  const EVehicleFunctionCannon& cannon = *world.cannon;
  const EObject* part = cannon.GetCannon();
  const eng::Vec3 monitor = part != nullptr ? part->mPosition : eng::Vec3{};
  EGenericObject* best = nullptr;
  float bestDistance = cannon.mRange;
  for (EGenericObject* object : world.objects) {
    if (!object->IsBurning() || object->mOwnerHouseID != -1) continue;
    if ((object->GetFlags() & EVehicleFunctionCannon::kIgnoredObjectFlags) != 0) continue;
    eng::Vec4 point;
    object->GetApproachPoint(point, world.vehicle, 0, nullptr);
    const float distance = (eng::Vec3{point.x, point.y, point.z} - monitor).Length();
    if (distance < bestDistance) {
      bestDistance = distance;
      best = object;
    }
  }
  return best;
}

void BM_CannonFireSearch(benchmark::State& state) {
  World& world = Shared();
  for (auto _ : state) benchmark::DoNotOptimize(world.cannon->FindFire());
}
BENCHMARK(BM_CannonFireSearch);

void BM_PlainFireScan(benchmark::State& state) {
  World& world = Shared();
  for (auto _ : state) benchmark::DoNotOptimize(PlainScan(world));
}
BENCHMARK(BM_PlainFireScan);

bool SameAnswer() {
  World& world = Shared();
  if (world.cannon == nullptr || world.cannon->GetCannon() == nullptr) return false;
  EGenericObject* found = world.cannon->FindFire();
  return found != nullptr && found == PlainScan(world);
}

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  benchratio::Check(SameAnswer(), "the grid search and the plain scan choose the same burning object");
  return benchratio::Run(argc, argv,
                         {{"FLB fire search vs plain scan (2,000 burning objects)", "BM_CannonFireSearch",
                           "BM_PlainFireScan", benchratio::Clock::kCpu, benchratio::GoalKind::kAtMost, 1.0}});
}

}  // namespace cannon_fire_search_bench
