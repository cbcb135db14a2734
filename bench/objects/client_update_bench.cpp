// The client's motion update of 1,000 game objects driving along their routes against the route
// look-ups alone: the point and heading at the rear distance and the heading one step further,
// which the update asks the route for each tick. The difference per object is what the update
// adds to the route's work (speed factor, movement step with placement, tracks, shadow copy).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "bench/support/folder_main.h"
#include "game/objects/generic_object.h"
#include "game/routefinder/router_path.h"
#include "game/scene/scene_seams.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace client_update_bench {

namespace {

constexpr int kObjects = 1000;
constexpr float kRouteLength = 1.0e9f;

class TickSession : public SceneGameSession {
 public:
  bool Exists() const override { return true; }
  float GetTickLength() const override { return 0.05f; }
};

struct Drivers {
  Drivers() {
    SetSceneGameSession(&session);
    for (int k = 0; k < kObjects; ++k) {
      auto route = std::make_unique<ERouterPath>(ERouterPath::kPolyline);
      const float y = static_cast<float>(k) * 10.0f;
      route->AddNode({0.0f, y, 0.0f, 1.0f}, 0.0f, 1);
      route->AddNode({kRouteLength * 0.5f, y + 1000.0f, 0.0f, 1.0f}, 0.5f, 1);
      route->AddNode({kRouteLength, y, 0.0f, 1.0f}, 0.0f, 1);
      auto object = std::make_unique<EGenericObject>(k % 2 == 0 ? AK_OBJECT : AK_VEHICLE);
      object->mRoute = route.get();
      object->mPhysicsMode = true;
      object->mCurrentSpeed = 0.5f + static_cast<float>(k % 7) * 0.1f;
      object->mRouteRear = object->mRouteFront = static_cast<float>(k);
      object->mPosition = {0.0f, y, 0.0f};
      routes.push_back(std::move(route));
      objects.push_back(std::move(object));
    }
  }
  ~Drivers() {
    for (auto& object : objects) object->mRoute = nullptr;
    SetSceneGameSession(nullptr);
  }
  TickSession session;
  std::vector<std::unique_ptr<ERouterPath>> routes;
  std::vector<std::unique_ptr<EGenericObject>> objects;
};

Drivers& Shared() {
  static Drivers drivers;
  return drivers;
}

float UpdateAll(Drivers& all) {
  float sum = 0.0f;
  for (const auto& object : all.objects) {
    object->Update();
    sum += object->mRouteRear;
  }
  return sum;
}

// The route's share of one update: the pose at the rear distance and the heading one step on.
float LookUpAll(Drivers& all) {
  float sum = 0.0f;
  for (size_t k = 0; k < all.objects.size(); ++k) {
    const EGenericObject& object = *all.objects[k];
    eng::Vec4 point;
    float heading = 0.0f;
    all.routes[k]->GetPoseAt(object.mRouteRear, point, heading);
    sum += point.x + heading + all.routes[k]->GetDirectionAt(object.mRouteRear + 1.0f);
  }
  return sum;
}

void BM_ClientUpdate(benchmark::State& state) {
  Drivers& all = Shared();
  for (auto _ : state) benchmark::DoNotOptimize(UpdateAll(all));
  state.counters["objects"] = kObjects;
}
BENCHMARK(BM_ClientUpdate);

void BM_RouteLookUps(benchmark::State& state) {
  Drivers& all = Shared();
  for (auto _ : state) benchmark::DoNotOptimize(LookUpAll(all));
  state.counters["objects"] = kObjects;
}
BENCHMARK(BM_RouteLookUps);

// Both sides visit every object once per round, and the update moves every object on.
bool SameWork() {
  Drivers& all = Shared();
  const float before = all.objects.front()->mRouteRear;
  UpdateAll(all);
  LookUpAll(all);
  return all.objects.front()->mRouteRear > before && all.objects.size() == all.routes.size();
}

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  benchratio::Check(SameWork(), "the updates move every object and the look-ups visit each route");
  const std::vector<benchratio::Pair> pairs = {
      {"client update vs route look-ups (1,000)", "BM_ClientUpdate", "BM_RouteLookUps"}};
  return benchratio::Run(argc, argv, pairs, [](const benchratio::Reporter& reporter) {
    const double updates = reporter.Median("BM_ClientUpdate", benchratio::Clock::kCpu);
    const double lookUps = reporter.Median("BM_RouteLookUps", benchratio::Clock::kCpu);
    if (updates > 0.0 && lookUps > 0.0)
      std::printf("  cost of an update beyond the route: %.1f ns per object\n", (updates - lookUps) / kObjects * 1e9);
  });
}

}  // namespace client_update_bench
