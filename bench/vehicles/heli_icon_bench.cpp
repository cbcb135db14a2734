// The camera-under-helicopter icon among 500 vehicles of which 10 are helicopters, one of them
// flying above the picture. Each round is one game tick in which every helicopter updates its
// icon: ours computes the answer once per tick (the first helicopter's call) and the others reuse
// it; the reference computes it again for every helicopter, as each helicopter's update did
// before. Both leave the HUD pointing at the same helicopter.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/support/folder_main.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/function_heli.h"
#include "game/vehicles/vehicle.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace heli_icon_bench {

namespace {

constexpr int kVehicles = 500;
constexpr int kHelicopters = 10;

class TickSession : public SceneGameSession {
 public:
  bool Exists() const override { return true; }
  int64_t GetTicksSinceStart() const override { return ticks; }
  int64_t ticks = 0;
};

class View : public SceneApplication {
 public:
  bool GetMainView(SceneMainView& view) const override {
    view.position = {0.0f, 0.0f, 100.0f};
    view.rotation = eng::Mat3::Identity();
    view.fovX = 90.0f;
    view.fovY = 60.0f;
    return true;
  }
};

class Hud : public SceneHud {
 public:
  bool IsHeliIconOpen() const override { return true; }
  bool IsHeliIconHidden() const override { return false; }
  void SetHeliIconVehicle(int32_t id) override { vehicle = id; }
  int32_t vehicle = -2;
};

struct World {
  TickSession session;
  View view;
  Hud hud;
  std::unique_ptr<EScene> scene;
  std::vector<EVehicle*> helicopters;

  World() {
    SetSceneGameSession(&session);
    SetSceneApplication(&view);
    SetSceneHud(&hud);
    scene = std::make_unique<EScene>(false);
    for (int i = 0; i < kVehicles; ++i) {
      auto* vehicle = static_cast<EVehicle*>(scene->AddActor(new EVehicle(), false));
      const bool heli = i % (kVehicles / kHelicopters) == 0;
      // One helicopter flies above the picture; the others are in front of the camera.
      const bool above = i == 0;
      const eng::Vec3 at{500.0f + static_cast<float>(i % 50) * 40.0f, static_cast<float>(i / 50) * 40.0f - 200.0f,
                         above ? 2500.0f : (heli ? 150.0f : 0.0f)};
      vehicle->mPosition = at;
      vehicle->SetBox(at - eng::Vec3{50.0f, 50.0f, 50.0f}, at + eng::Vec3{50.0f, 50.0f, 50.0f});
      if (heli) {
        vehicle->SetFunctionType(VT_PHC);
        helicopters.push_back(vehicle);
      }
    }
  }
};

World& Shared() {
  static World world;
  return world;
}

// One tick: every helicopter refreshes the icon.
void OncePerTick(World& world) {
  ++world.session.ticks;
  for (size_t i = 0; i < world.helicopters.size(); ++i) CameraUnderHeliIcon::Refresh();
}

void OncePerHelicopter(World& world) {
  for (size_t i = 0; i < world.helicopters.size(); ++i) CameraUnderHeliIcon::RefreshNow();
}

void BM_HeliIconOncePerTick(benchmark::State& state) {
  World& world = Shared();
  for (auto _ : state) {
    OncePerTick(world);
    benchmark::DoNotOptimize(world.hud.vehicle);
  }
}
BENCHMARK(BM_HeliIconOncePerTick);

void BM_HeliIconOncePerHelicopter(benchmark::State& state) {
  World& world = Shared();
  for (auto _ : state) {
    OncePerHelicopter(world);
    benchmark::DoNotOptimize(world.hud.vehicle);
  }
}
BENCHMARK(BM_HeliIconOncePerHelicopter);

// Both point the HUD at the helicopter above the picture; the tick computes once.
bool SameWork() {
  World& world = Shared();
  const int32_t expected = world.helicopters.front()->mID;
  world.hud.vehicle = -2;
  const int64_t before = CameraUnderHeliIcon::GetComputeCount();
  OncePerTick(world);
  const bool once = CameraUnderHeliIcon::GetComputeCount() == before + 1 && world.hud.vehicle == expected;
  world.hud.vehicle = -2;
  OncePerHelicopter(world);
  return once && world.hud.vehicle == expected &&
         CameraUnderHeliIcon::GetComputeCount() == before + 1 + kHelicopters;
}

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  benchratio::Check(SameWork(), "both point the icon at the helicopter above the picture; a tick computes once");
  return benchratio::Run(argc, argv,
                         {{"icon once per tick vs once per helicopter (10 of 500 vehicles)", "BM_HeliIconOncePerTick",
                           "BM_HeliIconOncePerHelicopter", benchratio::Clock::kCpu, benchratio::GoalKind::kAtMost,
                           0.3}});
}

}  // namespace heli_icon_bench
