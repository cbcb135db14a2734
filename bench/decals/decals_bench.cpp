// BuildMesh of a 2048 x 2048 decal (33 x 33 vertical rays into the physics world, then normals,
// tangents and the box) against the same 1089 ray tests made directly on Bullet's world in the
// same run. The ground is a row of static boxes stepping up, so rays hit at several heights.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench/support/folder_main.h"
#include "bench/support/stepped_ground.h"
#include "game/actors/decal.h"
#include "physics/bullet_convert.h"
#include "physics/physics_manager.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace decals_bench {

namespace {

constexpr float kSize = 2048.0f;

using benchground::TheGround;

// The plain reference: the grid points of the decal, each a closest-hit ray test on the world;
// the sum of the hit heights.
float PlainRays(btDiscreteDynamicsWorld* world) {
  const int steps = static_cast<int>(kSize / EDecal::kCellSize);
  float sum = 0.0f;
  for (int r = 0; r <= steps; ++r) {
    for (int c = 0; c <= steps; ++c) {
      const float x = kSize / 2 - EDecal::kCellSize * static_cast<float>(c);
      const float y = kSize / 2 - EDecal::kCellSize * static_cast<float>(r);
      const btVector3 from = ToPhysics({x, y, EDecal::kRayTop});
      const btVector3 to = ToPhysics({x, y, EDecal::kRayBottom});
      btCollisionWorld::ClosestRayResultCallback result(from, to);
      world->rayTest(from, to, result);
      if (result.hasHit()) sum += FromPhysics(result.m_hitPointWorld).z + EDecal::kLift;
    }
  }
  return sum;
}

float DecalHeights(EDecal& decal) {
  float sum = 0.0f;
  for (const DecalVertex& v : decal.GetVertices()) sum += v.position.z;
  return sum;
}

std::unique_ptr<EDecal> MakeDecal() {
  auto decal = std::make_unique<EDecal>();
  decal->SetWidth(kSize);
  decal->SetHeight(kSize);
  return decal;
}

void BM_DecalBuildMesh(benchmark::State& state) {
  TheGround();
  auto decal = MakeDecal();
  for (auto _ : state) {
    decal->BuildMesh();
    benchmark::DoNotOptimize(decal->GetVertices().data());
  }
}
BENCHMARK(BM_DecalBuildMesh)->Unit(benchmark::kMicrosecond);

void BM_PlainBulletRays(benchmark::State& state) {
  TheGround();
  btDiscreteDynamicsWorld* world = PhysicsManager::GetInstance()->GetWorld();
  for (auto _ : state) benchmark::DoNotOptimize(PlainRays(world));
}
BENCHMARK(BM_PlainBulletRays)->Unit(benchmark::kMicrosecond);

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  TheGround();
  auto decal = MakeDecal();
  benchratio::Check(decal->BuildMesh() && decal->GetVertices().size() == 33u * 33u, "the decal's grid is 33 x 33");
  const float ours = DecalHeights(*decal);
  const float plain = PlainRays(PhysicsManager::GetInstance()->GetWorld());
  benchratio::Check(std::fabs(ours - plain) < 1.0f, "the decal's heights are the plain rays' hits lifted by 8");
  const int status = benchratio::Run(argc, argv,
                                     {{"decal 2048 x 2048 BuildMesh against plain rays", "BM_DecalBuildMesh",
                                       "BM_PlainBulletRays", benchratio::Clock::kCpu, benchratio::GoalKind::kAtMost,
                                       1.5}});
  PhysicsManager::DestroyInstance();
  return status;
}

}  // namespace decals_bench
