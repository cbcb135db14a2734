// BuildMesh of a 2048 x 2048 decal (33 x 33 vertical rays into the physics world, then normals,
// tangents and the box) against the same 1089 ray tests made directly on Bullet's world in the
// same run. The ground is a row of static boxes stepping up, so rays hit at several heights.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench/support/ratio.h"
#include "game/actors/decal.h"
#include "physics/bullet_convert.h"
#include "physics/physics_manager.h"

namespace {

constexpr float kSize = 2048.0f;

struct Ground {
  Ground() {
    PhysicsManager::CreateInstance();
    btDiscreteDynamicsWorld* world = PhysicsManager::GetInstance()->GetWorld();
    for (int i = 0; i < 8; ++i) {
      const float top = 100.0f + 40.0f * static_cast<float>(i);
      shapes.push_back(std::make_unique<btBoxShape>(ToPhysics({200.0f, 1500.0f, top / 2})));
      motions.push_back(std::make_unique<btDefaultMotionState>(
          btTransform(btQuaternion::getIdentity(), ToPhysics({-1400.0f + 400.0f * static_cast<float>(i), 0, top / 2}))));
      bodies.push_back(std::make_unique<btRigidBody>(
          btRigidBody::btRigidBodyConstructionInfo(0.0f, motions.back().get(), shapes.back().get())));
      world->addRigidBody(bodies.back().get());
    }
  }
  std::vector<std::unique_ptr<btBoxShape>> shapes;
  std::vector<std::unique_ptr<btDefaultMotionState>> motions;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
};

Ground& TheGround() {
  static Ground ground;
  return ground;
}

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

int main(int argc, char** argv) {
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
