// The editor's displays of force fields and volumes in a window on a virtual display (ctest
// starts this program under zun_xvfb_run): a radial field's translucent sphere, a directional
// field's arrow and a force volume's prism over the test ground. The picture is saved next to
// the test's build folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/mesh_object_pass.h"
#include "engine/render/model.h"
#include "engine/render/model_entity.h"
#include "game/actors/force_field.h"
#include "game/actors/force_volume.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "tests/support/installed_data.h"
#include "tests/support/window_test.h"

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 270;

class Editor : public SceneEditor {
 public:
  bool Exists() const override { return true; }
};

class ForceDisplays : public testsupport::WindowTest {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run this test under zun_xvfb_run";
    ASSERT_TRUE(data_.Start("zun-forces", ZUN_SOURCE_MEDIA, ZUN_BUILD_MEDIA));
    UseWindow(kWidth, kHeight);
    r_gamma.SetFloat(1.0f);
    ASSERT_NO_FATAL_FAILURE(StartRenderer());
    world_ = setup->GetRendererNode()->AddComponent(std::make_unique<eng::MeshObjectPass>(eng::MeshObjectPass::Kind::World));
    ASSERT_NE(world_, nullptr);
    SetSceneEditor(&editor_);
    scene_ = std::make_unique<EScene>(false);
  }
  void TearDown() override {
    scene_.reset();
    SetSceneEditor(nullptr);
    if (setup != nullptr && setup->GetRendererNode() != nullptr && world_ != nullptr)
      setup->GetRendererNode()->RemoveComponent(world_);
    entities_.clear();
    CloseWindow();
    data_.Stop();
  }

  // Pixels of the rectangle whose colour moved by more than 30 from the picture without displays.
  static int Changed(const eng::Image& after, const eng::Image& before, int x0, int y0, int x1, int y1) {
    int count = 0;
    for (int y = std::max(0, y0); y < std::min(kHeight, y1); ++y)
      for (int x = std::max(0, x0); x < std::min(kWidth, x1); ++x) {
        const eng::Color a = after.GetPixel(x, y);
        const eng::Color b = before.GetPixel(x, y);
        if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 30) ++count;
      }
    return count;
  }

  testsupport::InstalledData data_;
  eng::RendererComponent* world_ = nullptr;
  Editor editor_;
  std::unique_ptr<EScene> scene_;
  std::vector<std::unique_ptr<eng::ModelEntity>> entities_;
};

TEST_F(ForceDisplays, SphereArrowAndPrism) {
  auto ground = std::make_unique<eng::ModelEntity>();
  ground->SetModel(eng::LoadModel("models/testscene/ground.MODEL"));
  entities_.push_back(std::move(ground));
  const float position[4] = {0, 0, 0, 1};
  const float direction[4] = {-0.5f, 0.4f, -0.75f, 1};
  setup->GetTimeOfDay()->SetSunState(0.6f, position, direction, 0, 0, 0);
  setup->GetRendererNode()->SetSkyColor({120, 150, 190, 255});
  const eng::Vec3 eye{0.0f, -1400.0f, 700.0f};
  app.GetMainCamera().Set(eng::LookAtRotation(eng::Vec3{0.0f, 0.0f, 100.0f} - eye), eye);
  Frame();
  const eng::Image before = Frame();

  // A radial field on the left, a directional one (pointing up and right) in the middle, a
  // volume on the right.
  auto* radial = new ForceField({-450.0f, 0.0f, 150.0f, 1.0f}, 200.0f, 300.0f);
  scene_->AddActor(radial, false);
  radial->SetType(ForceField::kRadial);
  radial->SetRadius(200.0f);
  auto* gust = new ForceField({0.0f, 0.0f, 50.0f, 1.0f}, 150.0f, 350.0f);
  scene_->AddActor(gust, false);
  gust->SetDirection({0.6f, 0.0f, 0.8f, 1.0f});
  auto* volume = new ForceVolume();
  scene_->AddActor(volume, false);
  Polygon outline;
  outline.mRecordUndo = false;
  for (const eng::Vec3& p : {eng::Vec3{300, -150, 0}, eng::Vec3{600, -150, 0}, eng::Vec3{600, 150, 0}, eng::Vec3{300, 150, 0}})
    outline.AddPoint(p, false);
  volume->SetForce(200.0f);
  volume->SetHeight(250.0f);
  volume->SetPolygon(outline);
  ASSERT_NE(radial->mSphereMesh, nullptr);
  ASSERT_NE(gust->mArrowMesh, nullptr);
  ASSERT_NE(volume->mPrismMesh, nullptr);

  Frame();
  const eng::Image shown = Frame();
  EXPECT_TRUE(shown.SavePng(std::string(ZUN_TEST_OUTPUT "/force_displays.png")));
  int x = 0, y = 0;
  Project({-450.0f, 0.0f, 150.0f}, x, y);
  EXPECT_GT(Changed(shown, before, x - 20, y - 20, x + 20, y + 20), 200) << "the sphere";
  Project({0.6f * 175.0f, 0.0f, 50.0f + 0.8f * 175.0f}, x, y);  // half way up the arrow
  EXPECT_GT(Changed(shown, before, x - 30, y - 30, x + 30, y + 30), 30) << "the arrow";
  Project({450.0f, 0.0f, 125.0f}, x, y);
  EXPECT_GT(Changed(shown, before, x - 20, y - 20, x + 20, y + 20), 200) << "the prism";
}

}  // namespace
