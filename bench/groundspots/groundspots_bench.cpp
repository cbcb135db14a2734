// The vertex fill of a frame of ground spots: 1,000 spots (blood spots, dirt spots and track
// marks in turn) spread over the scene, each asking the scene grid for its ground heights and
// normals, against the same spots filled with constant heights and an upright normal, in the same
// run. The grid's ground is flat and traced before timing, so both sides write the same bytes
// and the difference is the cost of the height and normal queries.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "bench/support/flat_ground.h"
#include "bench/support/folder_main.h"
#include "game/actors/ground_spot.h"
#include "game/scene/escene.h"
#include "game/scene/scene_grid.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace groundspots_bench {

namespace {

constexpr int kSpots = 1000;
constexpr float kGround = 0.0f;  // the shared flat ground's height

// The reference world: the same answers without the grid.
class ConstantWorld final : public GroundSpotWorld {
 public:
  float GetTerrainHeight(float, float) override { return kGround; }
  float GetGroundHeight(const eng::Vec3&) override { return kGround; }
  eng::Vec3 GetTerrainNormal(float, float) override { return {0.0f, 0.0f, 1.0f}; }
  MeshBatcher* GetBatcher() override { return nullptr; }
};

// A scene whose grid traces the flat ground, and the spots.
struct SpotWorld {
  SpotWorld() : scene(false) {
    scene.mGrid.SetRayCaster(&ground);
    for (int i = 0; i < kSpots; ++i) {
      const float x = static_cast<float>(i % 40) * 300.0f - 6000.0f;
      const float y = static_cast<float>(i / 40) * 300.0f - 3750.0f;
      switch (i % 3) {
        case 0: {
          auto spot = std::make_unique<EBloodSpot>();
          spot->Init(nullptr, x, y, kGround, 1.0f, 20.0f, 60.0f, true);
          spot->mAlpha = 1.0f;
          spots.push_back(std::move(spot));
          break;
        }
        case 1: {
          auto spot = std::make_unique<EDirtSpot>();
          spot->Init(nullptr, x, y, kGround, 1.0f, 60.0f, 60.0f);
          spots.push_back(std::move(spot));
          break;
        }
        default: {
          auto mark = std::make_unique<TrackMark>();
          mark->Init({x, y, kGround, 1.0f}, {x + 128.0f, y + 30.0f, kGround, 1.0f}, 20.0f, "footsteps.dds", i % 2 == 0,
                     60.0f);
          spots.push_back(std::move(mark));
          break;
        }
      }
    }
    vertices.resize(static_cast<size_t>(kSpots) * 6u * 48u);
    Fill();  // traces the grid's cells once
  }
  ~SpotWorld() {
    spots.clear();
    scene.mGrid.SetRayCaster(nullptr);
  }
  void Fill() {
    uint8_t* write = vertices.data();
    for (const auto& spot : spots) {
      int primitives = 0;
      write += static_cast<std::ptrdiff_t>(spot->FillVertices(write, primitives)) * 48;
    }
  }
  benchsupport::FlatGround ground;
  EScene scene;
  std::vector<std::unique_ptr<EGroundSpot>> spots;
  std::vector<uint8_t> vertices;
};

SpotWorld& World() {
  static SpotWorld* world = new SpotWorld();
  return *world;
}

void BM_FillOverGrid(benchmark::State& state) {
  SpotWorld& world = World();
  SetGroundSpotWorld(nullptr);
  for (auto _ : state) {
    world.Fill();
    benchmark::DoNotOptimize(world.vertices.data());
  }
  state.SetItemsProcessed(state.iterations() * kSpots);
}
BENCHMARK(BM_FillOverGrid)->Unit(benchmark::kMicrosecond);

void BM_FillConstantHeights(benchmark::State& state) {
  SpotWorld& world = World();
  ConstantWorld constant;
  SetGroundSpotWorld(&constant);
  for (auto _ : state) {
    world.Fill();
    benchmark::DoNotOptimize(world.vertices.data());
  }
  SetGroundSpotWorld(nullptr);
  state.SetItemsProcessed(state.iterations() * kSpots);
}
BENCHMARK(BM_FillConstantHeights)->Unit(benchmark::kMicrosecond);

// Both worlds give the same vertices.
void CheckSameVertices() {
  SpotWorld& world = World();
  world.Fill();
  const std::vector<uint8_t> overGrid = world.vertices;
  ConstantWorld constant;
  SetGroundSpotWorld(&constant);
  world.Fill();
  SetGroundSpotWorld(nullptr);
  benchratio::Check(overGrid == world.vertices, "spot vertices over the grid and with constant heights");
}

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  CheckSameVertices();
  return benchratio::Run(argc, argv, {
      {"spot fill over the grid / constant heights", "BM_FillOverGrid", "BM_FillConstantHeights",
       benchratio::Clock::kCpu, benchratio::GoalKind::kAtMost, 0.0},
  });
}

}  // namespace groundspots_bench
