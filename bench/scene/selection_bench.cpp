// Selecting by screen rectangle among 2,000 game objects with model boxes, next to the reference
// that only projects their centres and tests them against the same rectangle, in the same run.
// The rectangle covers a fifth of the screen: most objects miss with their centre and are then
// tested with their projected box, which is the extra work the ratio shows.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "bench/support/folder_main.h"
#include "engine/render/mesh.h"
#include "engine/render/model.h"
#include "engine/render/model_entity.h"
#include "game/objects/generic_object.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace selection_bench {

namespace {

constexpr int kObjects = 2000;
constexpr float kWidth = 1024.0f;
constexpr float kHeight = 768.0f;
constexpr float kRect[4] = {300.0f, 200.0f, 700.0f, 450.0f};

// A main view at the origin looking along +x with 90 degrees both ways.
class View final : public SceneApplication {
 public:
  void GetScreenSize(float& width, float& height) const override {
    width = kWidth;
    height = kHeight;
  }
  bool GetPickRay(float x, float y, eng::Vec3& origin, eng::Vec3& direction) const override {
    origin = eng::Vec3{0.0f, 0.0f, 0.0f};
    direction = eng::Vec3{1.0f, 1.0f - 2.0f * x / kWidth, 1.0f - 2.0f * y / kHeight}.Normalized();
    return true;
  }
  bool ProjectToScreen(const eng::Vec3& world, float& x, float& y) const override { return Project(world, x, y); }
  static bool Project(const eng::Vec3& world, float& x, float& y) {
    if (world.x < 0.001f) return false;
    x = (0.5f - 0.5f * world.y / world.x) * kWidth;
    y = (0.5f - 0.5f * world.z / world.x) * kHeight;
    return true;
  }
};

class Unit final : public EGenericObject {
 public:
  explicit Unit(uint32_t kind) : EGenericObject(kind, nullptr) {}
  ~Unit() override { mEntity = nullptr; }  // the bench owns the entities
};

struct Field {
  View view;
  std::unique_ptr<EScene> scene;
  std::vector<std::unique_ptr<eng::ModelEntity>> entities;
  std::vector<EGenericObject*> objects;
  std::vector<eng::Vec3> centres;

  Field() {
    SetSceneApplication(&view);
    scene = std::make_unique<EScene>(false);
    auto model = std::make_shared<eng::Model>();
    eng::MeshData mesh;
    eng::Vertex a;
    a.position = {-60.0f, -60.0f, 0.0f};
    eng::Vertex b;
    b.position = {60.0f, 60.0f, 120.0f};
    mesh.vertices = {a, b};
    model->GetMeshes().push_back(mesh);
    model->UpdateBounds();
    std::mt19937 random(11);
    std::uniform_real_distribution<float> depth(500.0f, 8000.0f);
    std::uniform_real_distribution<float> side(-1.2f, 1.2f);
    for (int i = 0; i < kObjects; ++i) {
      auto* unit = new Unit(AK_OBJECT);
      const float d = depth(random);
      unit->mPosition = {d, side(random) * d, side(random) * d * 0.75f};
      auto entity = std::make_unique<eng::ModelEntity>();
      entity->SetModel(model);
      unit->mEntity = entity.get();
      entities.push_back(std::move(entity));
      scene->AddActor(unit, false);
      objects.push_back(unit);
      centres.push_back(unit->mPosition);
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

int ProjectCentres(const std::vector<eng::Vec3>& centres) {
  int inside = 0;
  for (const eng::Vec3& c : centres) {
    float x = 0.0f, y = 0.0f;
    if (View::Project(c, x, y) && x >= kRect[0] && x <= kRect[2] && y >= kRect[1] && y <= kRect[3]) ++inside;
  }
  return inside;
}

void BM_SelectInRectangle(benchmark::State& state) {
  Field& field = Shared();
  for (auto _ : state) benchmark::DoNotOptimize(field.scene->SelectInRectangle(kRect[0], kRect[1], kRect[2], kRect[3]));
}
BENCHMARK(BM_SelectInRectangle);

void BM_ProjectCentres(benchmark::State& state) {
  const Field& field = Shared();
  for (auto _ : state) benchmark::DoNotOptimize(ProjectCentres(field.centres));
}
BENCHMARK(BM_ProjectCentres);

void CheckAnswers() {
  Field& field = Shared();
  field.scene->SelectInRectangle(kRect[0], kRect[1], kRect[2], kRect[3]);
  const int byCentre = ProjectCentres(field.centres);
  // Every object whose centre is inside is selected, and boxes reaching in add a few more.
  bool centresSelected = true;
  for (const EGenericObject* object : field.objects) {
    float x = 0.0f, y = 0.0f;
    const bool inside = View::Project(object->mPosition, x, y) && x >= kRect[0] && x <= kRect[2] &&
                        y >= kRect[1] && y <= kRect[3];
    centresSelected = centresSelected && (!inside || object->IsSelected());
  }
  const int selected = field.scene->GetSelection().GetCount();
  benchratio::Check(centresSelected && byCentre > 0 && selected >= byCentre && selected < kObjects,
                    "the rectangle selects every object whose centre it holds");
}

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  CheckAnswers();
  const std::vector<benchratio::Pair> pairs = {
      {"select by rectangle among 2,000 objects, against projecting their centres", "BM_SelectInRectangle",
       "BM_ProjectCentres", benchratio::Clock::kCpu, benchratio::GoalKind::kAtMost, 0.0},
  };
  return benchratio::Run(argc, argv, pairs);
}

}  // namespace selection_bench
