// A fire object burning on the town house's front wall with the house's smut grid, in a window on
// a virtual display (ctest starts this program under zun_xvfb_run): the flames of the shipped
// emitters and the smut patch, which darkens the wall around the fire as the smut level grows.
// Screenshots while it burns and after it was put out are saved next to the test's build folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/particle_host_app.h"
#include "baselib/moddevice.h"
#include "engine/render/mesh_object_pass.h"
#include "engine/render/model.h"
#include "engine/render/model_entity.h"
#include "game/objects/fire_object.h"
#include "game/objects/material.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "particles/particle_manager.h"
#include "particles/particle_random.h"
#include "particles/particle_render_gl.h"
#include "tests/support/file_bytes.h"
#include "tests/support/installed_data.h"
#include "tests/support/window_test.h"

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 270;
constexpr float kStep = 1.0f / 30.0f;

// The program's host with a fixed frame time, so that every run draws the same particles.
class FixedStepHost : public ParticleHost {
 public:
  explicit FixedStepHost(AppParticleHost& host) : mHost(host) {}
  float GetFrameTime() override { return kStep; }
  bool IsBoxVisible(const eng::BoundingBox& box) override { return mHost.IsBoxVisible(box); }
  ParticleLight* CreateLight(const ParticleLightSetup& setup) override { return mHost.CreateLight(setup); }
  ParticleRenderObject* CreateRenderObject(ParticleLayer& layer) override { return mHost.CreateRenderObject(layer); }
  bool HasDeferredRenderer() override { return mHost.HasDeferredRenderer(); }

 private:
  AppParticleHost& mHost;
};

class Mission : public SceneMission {
 public:
  bool Exists() const override { return true; }
};

class SmutOnTheWall : public testsupport::WindowTest {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run this test under zun_xvfb_run";
    ASSERT_TRUE(data_.Start("zun-smut", ZUN_SOURCE_MEDIA, ZUN_BUILD_MEDIA));
    // "mod:" over the base data, as the program mounts it (the smut textures are read from it).
    mod_ = std::make_unique<FSDeviceMod>();
    UseWindow(kWidth, kHeight);
    r_gamma.SetFloat(1.0f);
    ASSERT_NO_FATAL_FAILURE(StartRenderer());
    pass_ = setup->GetRendererNode()->AddComponent(std::make_unique<ParticleRenderPass>());
    world_ = setup->GetRendererNode()->AddComponent(std::make_unique<eng::MeshObjectPass>(eng::MeshObjectPass::Kind::World));
    ASSERT_NE(pass_, nullptr);
    ASSERT_NE(world_, nullptr);
    ParticleSeedRandom(2026);
    manager_ = ParticleManager::Create();
    manager_->SetHost(&host_);
    manager_->Init();
    SetSceneMission(&mission_);
    scene_ = std::make_unique<EScene>(false);
  }

  void TearDown() override {
    scene_.reset();
    SetSceneMission(nullptr);
    if (manager_ != nullptr) manager_->DestroyAll();
    ParticleManager::Destroy();
    if (setup != nullptr && setup->GetRendererNode() != nullptr) {
      if (pass_ != nullptr) setup->GetRendererNode()->RemoveComponent(pass_);
      if (world_ != nullptr) setup->GetRendererNode()->RemoveComponent(world_);
    }
    entities_.clear();
    CloseWindow();
    mod_.reset();
    data_.Stop();
  }

  void Stage(const eng::Vec3& eye, const eng::Vec3& target) {
    for (const char* name : {"models/testscene/ground.MODEL", "Models/Houses/Town/house01.model"}) {
      auto entity = std::make_unique<eng::ModelEntity>();
      entity->SetModel(eng::LoadModel(name));
      ASSERT_NE(entity->GetModel(), nullptr) << name;
      entities_.push_back(std::move(entity));
    }
    const float position[4] = {0, 0, 0, 1};
    const float direction[4] = {-0.3f, 0.6f, -0.7f, 1};
    setup->GetTimeOfDay()->SetSunState(0.6f, position, direction, 0, 0, 0);
    setup->GetRendererNode()->SetSkyColor({120, 150, 190, 255});
    app.GetMainCamera().Set(eng::LookAtRotation(target - eye), eye);
    eng::Frustum frustum;
    appHost_.SetView(app.GetMainCamera().GetRotation(), nullptr, kWidth, kHeight);
    if (app.GetMainContext().GetViewFrustum(frustum)) appHost_.SetView(app.GetMainCamera().GetRotation(), &frustum, kWidth, kHeight);
  }

  void Run(int frames) {
    for (int i = 0; i < frames; ++i) {
      turn_.Tick(*scene_);
      manager_->Update();
    }
  }

  eng::Image Shot(const char* name) {
    Frame();
    eng::Image image = Frame();
    EXPECT_TRUE(image.SavePng(std::string(ZUN_TEST_OUTPUT "/") + name + ".png"));
    return image;
  }

  // Pixels of the rectangle much darker than the same pixel before the fire.
  static int DarkPixels(const eng::Image& after, const eng::Image& before, int x0, int y0, int x1, int y1) {
    int count = 0;
    for (int y = std::max(0, y0); y < std::min(kHeight, y1); ++y)
      for (int x = std::max(0, x0); x < std::min(kWidth, x1); ++x) {
        const eng::Color a = after.GetPixel(x, y);
        const eng::Color b = before.GetPixel(x, y);
        if (a.r + a.g + a.b + 120 < b.r + b.g + b.b) ++count;
      }
    return count;
  }
  static int FirePixels(const eng::Image& after, const eng::Image& before) {
    int count = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const eng::Color a = after.GetPixel(x, y);
        const eng::Color b = before.GetPixel(x, y);
        if (a.r > b.r + 50 && a.r > a.b + 30) ++count;
      }
    return count;
  }

  testsupport::InstalledData data_;
  std::unique_ptr<FSDeviceMod> mod_;
  eng::RendererComponent* pass_ = nullptr;
  eng::RendererComponent* world_ = nullptr;
  AppParticleHost appHost_;
  FixedStepHost host_{appHost_};
  ParticleManager* manager_ = nullptr;
  Mission mission_;
  std::unique_ptr<EScene> scene_;
  FireTurn turn_;
  std::vector<std::unique_ptr<eng::ModelEntity>> entities_;
};

TEST_F(SmutOnTheWall, FlamesAndADarkeningPatch) {
  // The house's smut grid, as its prototype keeps it: 4 × 3 points on the front wall.
  const auto bytes = testsupport::ReadFileBytes<std::string>(ZUN_BUILD_MEDIA "Prototypes/Houses/Town/house01.smu");
  ASSERT_TRUE(bytes.has_value());
  ASSERT_EQ(bytes->size(), 12u * sizeof(SmutGridPoint));
  std::vector<SmutGridPoint> grid(12);
  std::memcpy(grid.data(), bytes->data(), bytes->size());

  Stage({180, -1150, 330}, {0, -500, 170});
  const eng::Image before = Shot("smut_before");

  // The "Ground floor" fire child: a fire object on the front wall with the house's smut grid.
  auto* fire = new EFireObject(eng::Vec4{0.0f, -500.0f, 150.0f, 1.0f}, 150.0f, 400.0f, "Standard");
  scene_->AddActor(fire, false);
  fire->SetSmutGrid(grid.data(), 4, 3);
  fire->SetSmutTexture("dummysmut.tga");
  ASSERT_NE(fire->mSmutTexture, nullptr);
  fire->SetShown(true);
  // The flames burn just in front of the wall, the soot lies on it.
  fire->AddSmallFireEffect("fire_small", {0, -20, -30, 1}, {0, 0, 0, 1});
  fire->AddLargeFireEffect("fire_large", {0, -20, 0, 1}, {0, 0, 0, 1});
  // A fast burn, so that the wall blackens within seconds.
  fire->mMaterial->mBurnTime = 24.0f;
  fire->Ignite();
  ASSERT_TRUE(fire->IsBurning());
  fire->mTemperature = fire->mMaterial->mMaxTemp;

  // Where the grid's middle lands in the picture.
  int cx = 0, cy = 0;
  Project({0.0f, -500.0f, 150.0f}, cx, cy);
  const int x0 = cx - 110, x1 = cx + 110, y0 = cy - 90, y1 = cy + 70;

  Run(60);
  ASSERT_NE(fire->mSmutMeshObject, nullptr);
  EXPECT_GT(fire->mSmutShown, 0.2f);
  EXPECT_LT(fire->mSmutShown, 0.7f);
  const eng::Image early = Shot("smut_early");
  EXPECT_GT(FirePixels(early, before), 150);
  const int earlyDark = DarkPixels(early, before, x0, y0, x1, y1);

  Run(150);
  EXPECT_EQ(fire->mSmutShown, 1.0f);
  // Put out: once the flames have died the blackened wall shows.
  fire->Extinguish();
  Run(150);
  EXPECT_EQ(fire->CountParticles(), 0);
  const eng::Image late = Shot("smut_late");
  const int lateDark = DarkPixels(late, before, x0, y0, x1, y1);
  EXPECT_GT(lateDark, 300);
  EXPECT_GT(lateDark, earlyDark + earlyDark / 4);
}

}  // namespace
