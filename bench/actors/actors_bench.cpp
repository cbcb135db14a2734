// Route curves and fire hoses. The parameter at a length (a bisection of at most 16 length
// evaluations) is timed next to one whole length, GetLengthTo (1), in the same run; the frame
// update of 100 hoses whose carriers walk is timed on its own.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench/support/folder_main.h"
#include "engine/entity.h"
#include "game/actors/curve.h"
#include "game/actors/firehose.h"
#include "game/objects/generic_object.h"
#include "game/scene/escene.h"
#include "game/scene/scene_grid.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace actors_bench {

namespace {

ECurve BendCurve() {
  ECurve curve;
  curve.SetFourPoints({0, 0, 0, 1}, {400, 900, 0, 1}, {1200, -300, 50, 1}, {1600, 600, 0, 1});
  return curve;
}

void BM_CurveParameterAtLength(benchmark::State& state) {
  const ECurve curve = BendCurve();
  const float length = curve.GetCurveLength();
  float s = 0.0f;
  for (auto _ : state) {
    s += 0.37f * length;
    if (s >= length) s -= length;
    benchmark::DoNotOptimize(curve.GetParameterAtLength(s));
  }
}
BENCHMARK(BM_CurveParameterAtLength);

void BM_CurveLengthTo1(benchmark::State& state) {
  const ECurve curve = BendCurve();
  for (auto _ : state) benchmark::DoNotOptimize(curve.GetLengthTo(1.0f));
}
BENCHMARK(BM_CurveLengthTo1);

// A rolling ground for the grid.
class WaveCaster : public GridRayCaster {
 public:
  bool CastRay(const eng::Vec3& from, const eng::Vec3&, GridRayHit& hit) override {
    hit.position = {from.x, from.y, 0.05f * from.x + 30.0f * std::sin(from.y / 200.0f), 1.0f};
    hit.normal = {0.0f, 0.0f, 1.0f, 1.0f};
    return true;
  }
};

class Carrier : public EGenericObject {
 public:
  Carrier() : EGenericObject(AK_PERSON, nullptr) {}
  eng::Entity* GetEquipmentEntity() const override { return &equipment; }
  mutable eng::Entity equipment;
};

// 100 hoses on connectors in a row, their carriers walking out and back so that knots are laid,
// taken up and segments resampled.
void BM_HoseUpdate100(benchmark::State& state) {
  EScene scene(false);
  WaveCaster caster;
  scene.mGrid.SetRayCaster(&caster);
  constexpr int kHoses = 100;
  std::vector<std::unique_ptr<EGenericObject>> connectors;
  std::vector<std::unique_ptr<Carrier>> carriers;
  std::vector<std::unique_ptr<EFirehose>> hoses;
  for (int k = 0; k < kHoses; ++k) {
    connectors.push_back(std::make_unique<EGenericObject>(AK_OBJECT, nullptr));
    connectors.back()->mPosition = {-2000.0f, -5000.0f + 100.0f * static_cast<float>(k), 0.0f};
    connectors.back()->SetBox(eng::Vec3{-20, -20, 0}, eng::Vec3{20, 20, 100});
    carriers.push_back(std::make_unique<Carrier>());
    hoses.push_back(std::make_unique<EFirehose>(-1));
    hoses.back()->SetCarrier(carriers.back().get());
    hoses.back()->SetConnector(connectors.back().get());
  }
  int frame = 0;
  for (auto _ : state) {
    const float out = 100.0f + static_cast<float>(frame % 100) * 15.0f;
    for (int k = 0; k < kHoses; ++k) {
      const eng::Vec3& at = connectors[static_cast<size_t>(k)]->mPosition;
      carriers[static_cast<size_t>(k)]->equipment.SetPosition({at.x + out, at.y + 0.2f * out, 80.0f});
      hoses[static_cast<size_t>(k)]->Update();
    }
    ++frame;
  }
  benchmark::DoNotOptimize(hoses.front()->GetKnotCount());
  hoses.clear();
}
BENCHMARK(BM_HoseUpdate100)->Unit(benchmark::kMicrosecond);

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  const ECurve curve = BendCurve();
  const float half = curve.GetParameterAtLength(0.5f * curve.GetCurveLength());
  benchratio::Check(std::fabs(curve.GetLengthTo(half) - 0.5f * curve.GetCurveLength()) < 0.2f,
                    "parameter at half the length");
  // At most 16 length evaluations and their comparisons.
  return benchratio::Run(argc, argv,
                         {{"GetParameterAtLength vs GetLengthTo(1)", "BM_CurveParameterAtLength", "BM_CurveLengthTo1",
                           benchratio::Clock::kCpu, benchratio::GoalKind::kAtMost, 17.0}});
}

}  // namespace actors_bench
