// Water raised by a script every tick: a 200-point lake rebuilt at a new level (ear clipping,
// the border strip, the vertices and the lake's place in the scene grid), timed next to the ear
// clipping of the same outline alone in the same run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "baselib/array.h"
#include "baselib/utility.h"
#include "bench/support/folder_main.h"
#include "engine/render/mesh_objects.h"
#include "engine/render/technique.h"
#include "tests/support/file_bytes.h"
#include "game/actors/liquid.h"
#include "game/scene/escene.h"
#include "game/scene/polygon.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace liquid_bench {

namespace {

constexpr int kPoints = 200;

// A lake of 200 points with a wavy shore (not convex), about 3000 units across.
std::vector<eng::Vec3> Shore() {
  std::vector<eng::Vec3> points;
  for (int k = 0; k < kPoints; ++k) {
    const float a = static_cast<float>(k) * 2.0f * 3.14159265f / static_cast<float>(kPoints);
    const float r = 1500.0f + 250.0f * std::sin(7.0f * a) + 80.0f * std::sin(23.0f * a);
    points.push_back({r * std::cos(a), r * std::sin(a), 40.0f});
  }
  return points;
}

// The game's technique file, so that the lake's technique is made as in the game (headless:
// without programs).
// Answers whether the library was entered.
bool LoadTechnique() {
  const auto text = testsupport::ReadFileBytes(ZUN_SOURCE_MEDIA "shaders/liquid.shaderlib");
  auto library = std::make_unique<eng::ShaderLibrary>();
  std::string error;
  if (!text.has_value() || !library->Parse("shaders/liquid", "shaders/", *text, error)) return false;
  eng::Techniques().AddLibrary(std::move(library));
  return true;
}

class Fixture {
 public:
  Fixture() : shore(Shore()) {
    Polygon outline;
    outline.mRecordUndo = false;
    for (const eng::Vec3& p : shore) outline.AddPoint(p, false);
    lake.SetOutline(outline, true);
  }
  // Entered before the lake is made: a lake asks for its technique as it is made and, finding
  // none, does not ask again until its settings change.
  bool techniqueLoaded = LoadTechnique();
  EScene scene{false};
  std::vector<eng::Vec3> shore;
  Liquid lake;
};

Fixture& Get() {
  static Fixture fixture;
  return fixture;
}

int Triangulate(const std::vector<eng::Vec3>& shore) {
  BLGrowArray<eng::Vec3> corners;
  TriangulatePolygon(shore.data(), static_cast<int>(shore.size()), corners);
  return corners.GetUsed() / 3;
}

void BM_LakeRebuiltAtANewLevel(benchmark::State& state) {
  Fixture& f = Get();
  int tick = 0;
  for (auto _ : state) {
    f.lake.SetLevel(0.5f + 0.4f * static_cast<float>(tick++ % 2));
    benchmark::DoNotOptimize(f.lake.GetMesh()->GetVertexBytes());
  }
}
BENCHMARK(BM_LakeRebuiltAtANewLevel);

void BM_EarClippingAlone(benchmark::State& state) {
  Fixture& f = Get();
  for (auto _ : state) benchmark::DoNotOptimize(Triangulate(f.shore));
}
BENCHMARK(BM_EarClippingAlone);

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  Fixture& f = Get();
  const int triangles = Triangulate(f.shore);
  benchratio::Check(f.techniqueLoaded, "the liquid shader library reads");
  benchratio::Check(f.lake.GetTechnique() != nullptr, "the liquid technique is made");
  benchratio::Check(triangles == kPoints - 2 && static_cast<int>(f.lake.GetTriangles().size()) == triangles,
                    "the lake is filled by the same triangles");
  return benchratio::Run(argc, argv,
                         {{"lake rebuilt at a new level vs its ear clipping alone", "BM_LakeRebuiltAtANewLevel",
                           "BM_EarClippingAlone", benchratio::Clock::kCpu, benchratio::GoalKind::kAtMost, 1.5}});
}

}  // namespace liquid_bench
