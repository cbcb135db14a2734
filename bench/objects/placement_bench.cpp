// Placement of 2,000 crates in mode 3 ("Aligned corners") on a sloped terrain against the
// terrain-height lookups of their corners alone, in the same run. Each round moves every crate
// a little and places it again (the box's corners, the resting face, the ground's normal from
// the four ground points, the tilt and the heights again); the reference reads the heights of
// the same eight corners twice, as the placement does for its resting face before and after the
// tilt. The ratio says what the placement costs beyond its unavoidable height lookups.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench/support/folder_main.h"
#include "engine/render/mesh.h"
#include "engine/render/model.h"
#include "engine/render/model_entity.h"
#include "game/objects/generic_object.h"
#include "game/scene/scene_grid.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace placement_bench {

namespace {

constexpr int kCrates = 2000;
constexpr float kSlope = 0.2f;

// Terrain rising along x.
class Slope : public GridRayCaster {
 public:
  bool CastRay(const eng::Vec3& from, const eng::Vec3&, GridRayHit& hit) override {
    const float length = std::sqrt(kSlope * kSlope + 1.0f);
    hit.position = {from.x, from.y, kSlope * from.x, 1.0f};
    hit.normal = {-kSlope / length, 0.0f, 1.0f / length, 1.0f};
    return true;
  }
};

std::shared_ptr<eng::Model> CrateModel() {
  auto model = std::make_shared<eng::Model>();
  eng::MeshData mesh;
  for (float x : {-50.0f, 50.0f})
    for (float y : {-50.0f, 50.0f})
      for (float z : {0.0f, 60.0f}) {
        eng::Vertex vertex;
        vertex.position = {x, y, z};
        mesh.vertices.push_back(vertex);
      }
  mesh.ComputeBounds();
  model->GetMeshes().push_back(mesh);
  model->UpdateBounds();
  return model;
}

class Crate : public EGenericObject {
 public:
  Crate() : EGenericObject(AK_OBJECT) {}
};

struct Field {
  Field() {
    grid.SetRayCaster(&slope);
    Actor::SetSceneGrid(&grid);
    model = CrateModel();
    for (int k = 0; k < kCrates; ++k) {
      auto crate = std::make_unique<Crate>();
      auto entity = std::make_unique<eng::ModelEntity>();
      entity->SetModel(model);
      crate->mEntity = entity.get();
      crate->mPlacement = EGenericObject::kPlaceAlignedCorners;
      // 50 rows of 40 over 4,000 × 5,000 units of the slope.
      const eng::Vec3 at{-2000.0f + static_cast<float>(k % 40) * 100.0f, -2500.0f + static_cast<float>(k / 40) * 100.0f, 0.0f};
      crate->SetTransform(at, eng::EulerToMatrix({static_cast<float>(k % 360), 0.0f, 0.0f}));
      crate->ApplyPendingPlacement();
      crates.push_back(std::move(crate));
      entities.push_back(std::move(entity));
    }
  }
  ~Field() {
    crates.clear();
    Actor::SetSceneGrid(nullptr);
  }
  Slope slope;
  SceneGrid grid;
  std::shared_ptr<eng::Model> model;
  std::vector<std::unique_ptr<Crate>> crates;
  std::vector<std::unique_ptr<eng::ModelEntity>> entities;
  float step = 1.0f;
};

Field& Shared() {
  static Field field;
  return field;
}

// Moves every crate by a unit back or forth along y and places it.
int PlaceAll(Field& field) {
  int placed = 0;
  field.step = -field.step;
  for (const auto& crate : field.crates) {
    crate->SetPosition(crate->mPosition.x, crate->mPosition.y + field.step, crate->mPosition.z);
    crate->ApplyPendingPlacement();
    placed += crate->mPlacementPending ? 0 : 1;
  }
  return placed;
}

// The terrain heights under the eight corners of every crate, twice (before and after a tilt).
float CornerHeights(Field& field) {
  float sum = 0.0f;
  const eng::BoundingBox& box = field.model->GetBounds();
  for (const auto& crate : field.crates) {
    for (int pass = 0; pass < 2; ++pass)
      for (float x : {box.min.x, box.max.x})
        for (float y : {box.min.y, box.max.y})
          for (float z : {box.min.z, box.max.z}) {
            const eng::Vec3 corner = crate->mRotation * eng::Vec3{x, y, z} + crate->mPosition;
            sum += field.grid.GetTerrainHeight(corner.x, corner.y);
          }
  }
  return sum;
}

void BM_PlaceCratesMode3(benchmark::State& state) {
  Field& field = Shared();
  for (auto _ : state) benchmark::DoNotOptimize(PlaceAll(field));
  state.counters["crates"] = kCrates;
}
BENCHMARK(BM_PlaceCratesMode3);

void BM_CornerTerrainHeights(benchmark::State& state) {
  Field& field = Shared();
  for (auto _ : state) benchmark::DoNotOptimize(CornerHeights(field));
  state.counters["crates"] = kCrates;
}
BENCHMARK(BM_CornerTerrainHeights);

// Every crate is placed each round, and the placed crates stand on the slope (their origin
// within the slope's rise over half a crate of the terrain under it), which the heights of
// their corners also read.
bool SameWork() {
  Field& field = Shared();
  if (PlaceAll(field) != kCrates) return false;
  for (const auto& crate : field.crates)
    if (std::fabs(crate->mPosition.z - kSlope * crate->mPosition.x) > kSlope * 50.0f) return false;
  return std::isfinite(CornerHeights(field));
}

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  benchratio::Check(SameWork(), "every crate is placed on the slope and its corners are read");
  const std::vector<benchratio::Pair> pairs = {
      {"placing 2,000 crates in mode 3 vs their corners' terrain heights", "BM_PlaceCratesMode3",
       "BM_CornerTerrainHeights"}};
  return benchratio::Run(argc, argv, pairs);
}

}  // namespace placement_bench
