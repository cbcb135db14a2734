// A fire object burning in a window on a virtual display (ctest starts this program under
// zun_xvfb_run), with the shipped "fire_small" and "fire_large" emitters loaded through the data
// devices of the build tree's installation and drawn by the renderer: the small fire of an object
// that has just caught fire, the large fire at full temperature, and nothing once it has been put
// out and its flames have died. The pictures are saved next to the test's build folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/particle_host_app.h"
#include "engine/render/model.h"
#include "engine/render/model_entity.h"
#include "game/objects/fire_object.h"
#include "game/objects/material.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "particles/particle_manager.h"
#include "particles/particle_random.h"
#include "particles/particle_render_gl.h"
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

// A running mission that lets every fire start.
class Mission : public SceneMission {
 public:
  bool Exists() const override { return true; }
};

class BurningFireObject : public testsupport::WindowTest {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run this test under zun_xvfb_run";
    ASSERT_TRUE(data_.Start("zun-fire", ZUN_SOURCE_MEDIA, ZUN_BUILD_MEDIA));
    UseWindow(kWidth, kHeight);
    r_gamma.SetFloat(1.0f);
    ASSERT_NO_FATAL_FAILURE(StartRenderer());
    pass_ = setup->GetRendererNode()->AddComponent(std::make_unique<ParticleRenderPass>());
    ASSERT_NE(pass_, nullptr);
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
    if (pass_ != nullptr && setup != nullptr && setup->GetRendererNode() != nullptr)
      setup->GetRendererNode()->RemoveComponent(pass_);
    entities_.clear();
    CloseWindow();
    data_.Stop();
  }

  void Stage(const eng::Vec3& eye, const eng::Vec3& target) {
    auto ground = std::make_unique<eng::ModelEntity>();
    ground->SetModel(eng::LoadModel("models/testscene/ground.MODEL"));
    entities_.push_back(std::move(ground));
    const float position[4] = {0, 0, 0, 1};
    const float direction[4] = {-0.5f, 0.4f, -0.75f, 1};
    setup->GetTimeOfDay()->SetSunState(0.6f, position, direction, 0, 0, 0);
    setup->GetRendererNode()->SetSkyColor({120, 150, 190, 255});
    app.GetMainCamera().Set(eng::LookAtRotation(target - eye), eye);
    eng::Frustum frustum;
    appHost_.SetView(app.GetMainCamera().GetRotation(), nullptr, kWidth, kHeight);
    if (app.GetMainContext().GetViewFrustum(frustum)) appHost_.SetView(app.GetMainCamera().GetRotation(), &frustum, kWidth, kHeight);
  }

  // Frames of the particles, with a fire tick each (the fire object takes a turn every fifth).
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

  // Pixels much redder than the same pixel of the picture before the fire.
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
  eng::RendererComponent* pass_ = nullptr;
  AppParticleHost appHost_;
  FixedStepHost host_{appHost_};
  ParticleManager* manager_ = nullptr;
  Mission mission_;
  std::unique_ptr<EScene> scene_;
  FireTurn turn_;
  std::vector<std::unique_ptr<eng::ModelEntity>> entities_;
};

TEST_F(BurningFireObject, SmallThenLargeThenPutOut) {
  Stage({-450, -450, 260}, {0, 0, 110});
  const eng::Image before = Shot("fire_object_before");

  auto* fire = new EFireObject(eng::Vec4{0.0f, 0.0f, 0.0f, 1.0f}, 60.0f, 200.0f, "Standard");
  scene_->AddActor(fire, false);
  fire->AddSmallFireEffect("fire_small", {0, 0, 0, 1}, {0, 0, 0, 1});
  fire->AddLargeFireEffect("fire_large", {0, 0, 10, 1}, {0, 0, 0, 1});
  fire->Ignite();
  ASSERT_TRUE(fire->IsBurning());
  Run(90);
  EXPECT_EQ(fire->mSmallFireState, EFireObject::kEffectsRunning);
  EXPECT_EQ(fire->mLargeFireState, EFireObject::kEffectsNone);
  const int small = FirePixels(Shot("fire_object_small"), before);
  EXPECT_GT(small, 150);

  // At full temperature the large fire burns alone once the small flames have died.
  fire->mTemperature = fire->mMaterial->mMaxTemp;
  Run(150);
  EXPECT_EQ(fire->mLargeFireState, EFireObject::kEffectsRunning);
  EXPECT_NE(fire->mSmallFireState, EFireObject::kEffectsRunning);
  const int large = FirePixels(Shot("fire_object_large"), before);
  EXPECT_GT(large, small * 3 / 2);

  // Put out: the flames die out and the instances go.
  fire->Extinguish();
  Run(150);
  EXPECT_EQ(fire->CountParticles(), 0);
  EXPECT_EQ(fire->mSmallFireState, EFireObject::kEffectsNone);
  EXPECT_EQ(fire->mLargeFireState, EFireObject::kEffectsNone);
  EXPECT_EQ(manager_->GetLiveCount(), 0);
  EXPECT_LT(FirePixels(Shot("fire_object_out"), before), 20);
}

}  // namespace
