// Particles and a water jet drawn by the renderer in a window on a virtual display (ctest starts
// this program under zun_xvfb_run): a fire, a smoke column and a water jet over the test scene's
// ground. The picture is saved next to the test's build folder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/engine_app.h"
#include "app/renderer_setup.h"
#include "engine/render/device.h"
#include "engine/render/image.h"
#include "particles/effect_template.h"
#include "particles/particle_effect.h"
#include "particles/particle_host.h"
#include "particles/particle_layer.h"
#include "particles/particle_manager.h"
#include "particles/particle_random.h"
#include "particles/particle_render.h"
#include "particles/particle_render_gl.h"
#include "particles/waterjet.h"
#include "tests/render/render_test_support.h"
#include "tests/render/test_scene.h"
#include "tests/support/window_test.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;

class DrawingHost : public ParticleHost {
 public:
  float GetFrameTime() override { return 1.0f / 30.0f; }
  ParticleRenderObject* CreateRenderObject(ParticleLayer&) override { return new ParticleMeshRenderObject(&view); }
  ParticleView view;
};

class JetWorld : public WaterJetEnvironment {
 public:
  float GetGameTime() override { return time; }
  bool FindNearestIntersection(const eng::Vec3&, const eng::Vec3&, WaterJetHit&) override { return false; }
  WaterJetMesh* CreateMesh() override { return new WaterJetStreamMesh(); }
  float time = 0.0f;
};

ParticleEffectDesc Fire() {
  ParticleEffectDesc d;
  d.mType = kParticleContinuous;
  d.mBirthRate = 40.0f;
  d.mMaxParticles = 60;
  d.mLifetime = 1.0f;
  d.mLifetimeVariation = 0.2f;
  d.mRadius = {25.0f, 25.0f, 5.0f};
  d.mDirection = {0.0f, 0.0f, 1.0f};
  d.mDirectionSpread = {0.2f, 0.2f, 0.0f};
  d.mSpeedCurve.Set(110.0f, {1.0f, 0.8f});
  d.mSizeCurve.Set(70.0f, {0.8f, 1.0f, 0.3f});
  d.mRedCurve.Set(255.0f, {1.0f, 1.0f});
  d.mGreenCurve.Set(255.0f, {0.8f, 0.35f, 0.1f});
  d.mBlueCurve.Set(255.0f, {0.3f, 0.05f});
  d.mAlphaCurve.Set(255.0f, {0.35f, 0.25f, 0.0f});
  d.mBlending = 0;
  d.mPriority = 1;
  return d;
}

ParticleEffectDesc Smoke() {
  ParticleEffectDesc d;
  d.mType = kParticleContinuous;
  d.mBirthRate = 20.0f;
  d.mMaxParticles = 80;
  d.mLifetime = 3.5f;
  d.mLifetimeVariation = 0.5f;
  d.mRadius = {30.0f, 30.0f, 5.0f};
  d.mDirection = {0.15f, 0.1f, 1.0f};
  d.mDirectionSpread = {0.15f, 0.15f, 0.0f};
  d.mSpeedCurve.Set(90.0f, {1.0f, 0.6f});
  d.mSizeCurve.Set(80.0f, {0.8f, 2.5f});
  d.mRedCurve.Set(255.0f, {0.3f, 0.45f});
  d.mGreenCurve.Set(255.0f, {0.3f, 0.45f});
  d.mBlueCurve.Set(255.0f, {0.32f, 0.47f});
  d.mAlphaCurve.Set(255.0f, {0.0f, 0.8f, 0.5f, 0.0f});
  d.mBlending = 1;
  return d;
}

class ParticleRender : public testsupport::WindowTest {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run this test under zun_xvfb_run";
    UseWindow(kWidth, kHeight);
    r_gamma.SetFloat(1.0f);
    start_shadowdetail.SetInt(3);
    ParticleSeedRandom(77);
    manager = ParticleManager::Create();
    manager->SetHost(&host);
    manager->Init();
  }

  void TearDown() override {
    jet.reset();
    if (manager != nullptr) manager->DestroyAll();
    ParticleManager::Destroy();
    templates.clear();
    if (pass != nullptr && setup != nullptr && setup->GetRendererNode() != nullptr)
      setup->GetRendererNode()->RemoveComponent(pass);
    scene.Clear();
    CloseWindow();
  }

  void Start() {
    ASSERT_NO_FATAL_FAILURE(StartRenderer());
    scene.Build(app, *setup);
    pass = setup->GetRendererNode()->AddComponent(std::make_unique<ParticleRenderPass>());
    ASSERT_NE(pass, nullptr);
    host.view.cameraRotation = app.GetMainCamera().GetRotation();
    host.view.screenWidth = kWidth;
    host.view.screenHeight = kHeight;
  }

  ParticleEffect* Place(const ParticleEffectDesc& desc, const eng::Vec3& at, bool soft = false) {
    templates.push_back(std::make_unique<ParticleEffectTemplate>("test"));
    templates.back()->SetSoft(soft);
    *templates.back()->AddLayer() = desc;
    ParticleEffect* effect = manager->CreateEffectFromTemplate(templates.back().get());
    effect->SetPosition(at);
    return effect;
  }

  eng::Color At(const eng::Image& image, const eng::Vec3& p) {
    int x = 0, y = 0;
    Project(p, x, y);
    return image.GetPixel(std::clamp(x, 0, kWidth - 1), std::clamp(y, 0, kHeight - 1));
  }

  rendertest::TestScene scene;
  eng::RendererComponent* pass = nullptr;
  DrawingHost host;
  JetWorld world;
  ParticleManager* manager = nullptr;
  std::vector<std::unique_ptr<ParticleEffectTemplate>> templates;
  std::unique_ptr<WaterJetRenderer> jet;
};

int Sum(const eng::Color& c) { return c.r + c.g + c.b; }

TEST_F(ParticleRender, FireSmokeAndWaterJetOverTheGround) {
  Start();
  Frame();
  const eng::Image before = Frame();

  const eng::Vec3 fireAt{-250.0f, -330.0f, 0.0f};
  const eng::Vec3 smokeAt{-120.0f, 140.0f, 0.0f};
  Place(Fire(), fireAt);
  Place(Smoke(), smokeAt);
  jet = std::make_unique<WaterJetRenderer>(nullptr, -1, &world);
  jet->SetStart({-500.0f, 60.0f, 90.0f});
  jet->SetTarget({60.0f, -420.0f, 0.0f});
  jet->SetElevation(12.0f);
  jet->SetActive(true);
  for (int frame = 0; frame < 90; ++frame) {
    world.time += 1.0f / 30.0f;
    manager->Update();
    jet->Update();
  }
  ASSERT_GT(jet->GetPointCount(), 5);
  const eng::Image after = Frame();
  ASSERT_TRUE(after.SavePng(ZUN_TEST_OUTPUT "/particles_fire_smoke_jet.png"));
  ASSERT_TRUE(before.SavePng(ZUN_TEST_OUTPUT "/particles_before.png"));
  EXPECT_GE(static_cast<ParticleRenderPass*>(pass)->GetDrawnCount(), 3);

  // The fire brightens the ground where it burns, the smoke greys the view above it, and the
  // stream shows along its arc.
  const eng::Color fireBefore = At(before, fireAt + eng::Vec3{0, 0, 30});
  const eng::Color fireAfter = At(after, fireAt + eng::Vec3{0, 0, 30});
  EXPECT_GT(Sum(fireAfter), Sum(fireBefore) + 60);
  EXPECT_GE(fireAfter.r, fireAfter.b);
  const eng::Vec3 smokeTop = smokeAt + eng::Vec3{40, 30, 250};
  EXPECT_NE(Sum(At(after, smokeTop)), Sum(At(before, smokeTop)));
  const eng::Vec4& mid = jet->GetPoint(jet->GetPointCount() / 2);
  const eng::Vec3 jetMid{mid.x, mid.y, mid.z};
  EXPECT_NE(Sum(At(after, jetMid)), Sum(At(before, jetMid)));
}

// Flames of the given size (Fire() is 70 units) standing on the ground.
ParticleEffectDesc FireOfSize(float size) {
  ParticleEffectDesc d = Fire();
  const float scale = size / 70.0f;
  d.mRadius = d.mRadius * scale;
  d.mSpeedCurve.Set(110.0f * scale, {1.0f, 0.8f});
  d.mSizeCurve.Set(size, {0.8f, 1.0f, 0.3f});
  return d;
}

// How much brighter the square of `half` pixels around a point became.
int Brightening(const eng::Image& before, const eng::Image& after, int cx, int cy, int half) {
  int sum = 0;
  for (int y = std::max(0, cy - half); y <= std::min(kHeight - 1, cy + half); ++y)
    for (int x = std::max(0, cx - half); x <= std::min(kWidth - 1, cx + half); ++x)
      sum += std::max(0, Sum(after.GetPixel(x, y)) - Sum(before.GetPixel(x, y)));
  return sum;
}

// Soft flames fade only where they come close to the ground behind them, by world distance: seen
// from a game camera's distance they show about as much as hard ones beside them, as they do
// from near by. (Compared as raw depth-buffer values the soft ones vanished from afar, where the
// depth buffer's values crowd together.)
TEST_F(ParticleRender, SoftFlamesShowFromNearAndFar) {
  Start();
  struct Case {
    const char* name;
    float distance;
  };
  const Case cases[] = {{"near", 700.0f}, {"far", 5000.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    manager->DestroyAll();
    // The camera looks down at 20 degrees along +x at the ground's middle; the flames are sized
    // with the distance, so that they cover the same part of the picture.
    const eng::Vec3 target{0.0f, 0.0f, 0.0f};
    const float down = 20.0f * 3.14159265f / 180.0f;
    const eng::Vec3 eye{-c.distance * std::cos(down), 0.0f, c.distance * std::sin(down)};
    app.GetMainCamera().Set(eng::LookAtRotation(target - eye), eye);
    host.view.cameraRotation = app.GetMainCamera().GetRotation();
    Frame();
    const eng::Image before = Frame();

    const float size = 70.0f * c.distance / 700.0f;
    const eng::Vec3 hardAt{0.0f, -2.5f * size, 0.0f};
    const eng::Vec3 softAt{0.0f, 2.5f * size, 0.0f};
    Place(FireOfSize(size), hardAt, false);
    Place(FireOfSize(size), softAt, true);
    for (int frame = 0; frame < 45; ++frame) manager->Update();
    const eng::Image after = Frame();
    ASSERT_TRUE(after.SavePng(std::string(ZUN_TEST_OUTPUT "/particles_soft_") + c.name + ".png"));

    int hx = 0, hy = 0, sx = 0, sy = 0;
    Project(hardAt + eng::Vec3{0.0f, 0.0f, size * 0.6f}, hx, hy);
    Project(softAt + eng::Vec3{0.0f, 0.0f, size * 0.6f}, sx, sy);
    const int hard = Brightening(before, after, hx, hy, 30);
    const int soft = Brightening(before, after, sx, sy, 30);
    EXPECT_GT(hard, 3000);
    EXPECT_GT(soft, hard / 2) << "hard " << hard;
  }
}

}  // namespace
