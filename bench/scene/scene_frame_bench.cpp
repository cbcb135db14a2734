// The scene's frame headless with 2,000 moving game objects: EScene::Update (weather, time of
// day, the objects' per-frame step, spots, liquids, sounds) and EScene::UpdateObjectVisuals,
// next to the reference that only calls each object's own per-frame update, in the same run. The
// goal of the whole frame is under 2 ms without rendering; the ratio shows what the scene adds
// around the objects' own work.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench/support/folder_main.h"
#include "game/objects/generic_object.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace scene_frame_bench {

namespace {

constexpr int kObjects = 2000;
constexpr uint32_t kFrameMs = 16;

class Clock final : public SceneApplication {
 public:
  uint32_t GetTickCount() const override { return now; }
  float GetFrameTime() const override { return static_cast<float>(kFrameMs) / 1000.0f; }
  uint32_t now = 1000;
};

// A plain object that moves a little every frame (never static).
class Mover final : public EGenericObject {
 public:
  Mover() : EGenericObject(AK_OBJECT, nullptr) {}
  void UpdateStaticFlag() override { mStaticObject = false; }
  void UpdateVisuals(float dt) override { mPosition.x += dt; }
};

struct Field {
  Clock clock;
  std::unique_ptr<EScene> scene;
  std::vector<EGenericObject*> objects;
  Field() {
    SetSceneApplication(&clock);
    scene = std::make_unique<EScene>(false);
    for (int i = 0; i < kObjects; ++i) {
      auto* mover = new Mover();
      mover->mPosition = {static_cast<float>(i % 50) * 200.0f, static_cast<float>(i / 50) * 200.0f, 0.0f};
      scene->AddActor(mover, false);
      objects.push_back(mover);
    }
  }
  ~Field() {
    scene.reset();
    SetSceneApplication(nullptr);
  }
};

Field& Shared() {
  static Field field;
  return field;
}

// The objects' own per-frame work, as the scene's step runs it for each.
void StepObjects(const std::vector<EGenericObject*>& objects, float dt) {
  for (EGenericObject* object : objects) {
    object->Interpolate(dt);
    object->UpdateExtinguishBar();
    object->UpdateVisuals(dt);
  }
}

void BM_SceneFrame(benchmark::State& state) {
  Field& field = Shared();
  for (auto _ : state) {
    field.clock.now += kFrameMs;
    field.scene->Update();
    field.scene->UpdateObjectVisuals();
  }
}
BENCHMARK(BM_SceneFrame)->Unit(benchmark::kMicrosecond);

void BM_ObjectsOwnUpdate(benchmark::State& state) {
  Field& field = Shared();
  for (auto _ : state) StepObjects(field.objects, static_cast<float>(kFrameMs) / 1000.0f);
}
BENCHMARK(BM_ObjectsOwnUpdate)->Unit(benchmark::kMicrosecond);

void CheckAnswers() {
  Field& field = Shared();
  // Both move every object by one frame's step (the first frame only starts the frame's clock).
  field.scene->Update();
  const float before = field.objects.back()->mPosition.x;
  field.clock.now += kFrameMs;
  field.scene->Update();
  const float afterFrame = field.objects.back()->mPosition.x;
  StepObjects(field.objects, static_cast<float>(kFrameMs) / 1000.0f);
  const float afterReference = field.objects.back()->mPosition.x;
  benchratio::Check(field.scene->GetUpdateObjects().GetCount() == kObjects && afterFrame > before &&
                        std::abs((afterReference - afterFrame) - (afterFrame - before)) < 1e-3f,
                    "the frame and the reference step every object by the same frame time");
}

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  CheckAnswers();
  const std::vector<benchratio::Pair> pairs = {
      {"scene frame (update and visuals) with 2,000 moving objects, against their own updates", "BM_SceneFrame",
       "BM_ObjectsOwnUpdate", benchratio::Clock::kCpu, benchratio::GoalKind::kAtMost, 0.0},
  };
  return benchratio::Run(argc, argv, pairs);
}

}  // namespace scene_frame_bench
