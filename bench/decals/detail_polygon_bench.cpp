// Building a closed 2048 x 2048 detail polygon with a 100-unit border over stepped physics ground
// (grid clipping, a ray per cell corner and cut point, a ray per vertex for its normal, merged
// flat runs) against casting the same rays directly on Bullet's world in the same run. The aim
// for the build is under 100 ms.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <utility>
#include <vector>

#include "bench/support/folder_main.h"
#include "bench/support/stepped_ground.h"
#include "game/actors/decal.h"
#include "game/actors/detail_polygon.h"
#include "physics/bullet_convert.h"
#include "physics/physics_manager.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace detail_polygon_bench {

namespace {

using benchground::TheGround;

// The program's traces, with every ray remembered.
class RecordingTraces final : public DecalServices {
 public:
  bool TraceGroundNormal(const eng::Vec3& from, const eng::Vec3& to, eng::Vec3& hit, eng::Vec3& normal) override {
    if (recording) rays.emplace_back(from, to);
    return DecalServices::TraceGroundNormal(from, to, hit, normal);
  }
  void MarkFloorTiles(const eng::Vec3&, const eng::Vec3&) override {}
  bool recording = false;
  std::vector<std::pair<eng::Vec3, eng::Vec3>> rays;
};

RecordingTraces& Traces() {
  static RecordingTraces traces;
  return traces;
}

std::unique_ptr<DetailPolygon> MakePolygon() {
  auto polygon = std::make_unique<DetailPolygon>();
  polygon->mPolygon.mRecordUndo = false;
  for (const eng::Vec3& p : {eng::Vec3{-1019, -1021, 0}, eng::Vec3{1029, -1021, 0}, eng::Vec3{1029, 1027, 0},
                             eng::Vec3{-1019, 1027, 0}})
    polygon->mPolygon.AddPoint(p, false);
  polygon->mBorderWidth = 100.0f;
  return polygon;
}

// The reference: the recorded rays, each a closest-hit ray test on the world; the hit count.
int PlainRays(btDiscreteDynamicsWorld* world) {
  int hits = 0;
  for (const auto& [from, to] : Traces().rays) {
    const btVector3 a = ToPhysics(from), b = ToPhysics(to);
    btCollisionWorld::ClosestRayResultCallback result(a, b);
    world->rayTest(a, b, result);
    hits += result.hasHit() ? 1 : 0;
  }
  return hits;
}

void BM_DetailPolygonBuild(benchmark::State& state) {
  TheGround();
  SetDecalServices(&Traces());
  auto polygon = MakePolygon();
  for (auto _ : state) {
    polygon->BuildClosedArea();
    benchmark::DoNotOptimize(polygon->mTriangles.data());
  }
  SetDecalServices(nullptr);
}
BENCHMARK(BM_DetailPolygonBuild)->Unit(benchmark::kMillisecond);

void BM_PlainBulletRays(benchmark::State& state) {
  TheGround();
  btDiscreteDynamicsWorld* world = PhysicsManager::GetInstance()->GetWorld();
  for (auto _ : state) benchmark::DoNotOptimize(PlainRays(world));
}
BENCHMARK(BM_PlainBulletRays)->Unit(benchmark::kMillisecond);

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  TheGround();
  SetDecalServices(&Traces());
  auto polygon = MakePolygon();
  Traces().recording = true;
  polygon->BuildClosedArea();
  Traces().recording = false;
  SetDecalServices(nullptr);
  std::printf("one build: %zu triangles, %zu rays\n", polygon->mTriangles.size(), Traces().rays.size());
  benchratio::Check(!polygon->mTriangles.empty() && !Traces().rays.empty(), "the polygon is built from rays");
  benchratio::Check(PlainRays(PhysicsManager::GetInstance()->GetWorld()) > 0, "the plain rays hit the ground");
  const int status = benchratio::Run(argc, argv,
                                     {{"detail polygon 2048 x 2048 build against its rays", "BM_DetailPolygonBuild",
                                       "BM_PlainBulletRays", benchratio::Clock::kCpu, benchratio::GoalKind::kAtMost,
                                       0.0}});
  polygon.reset();
  PhysicsManager::DestroyInstance();
  return status;
}

}  // namespace detail_polygon_bench
