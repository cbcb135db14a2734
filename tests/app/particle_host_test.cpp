// The program's particle host: the view test against the main view's frustum, traces through
// the physics world, lights in the render world and the render objects the particle pass draws.
#include "app/particle_host_app.h"

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "app/deferred_particle_pass.h"
#include "app/engine_app.h"
#include "app/renderer_setup.h"
#include "engine/events.h"
#include "engine/render/mesh_objects.h"
#include "tests/particles/particles_test_support.h"

#include "engine/render/light.h"
#include "engine/render/render_world.h"
#include "engine/threads.h"
#include "physics/bullet_convert.h"
#include "physics/physics_manager.h"

namespace {

// A camera at the origin looking along +x.
eng::Frustum ForwardFrustum() {
  eng::Frustum frustum;
  frustum.Set({0, 0, 0}, eng::LookAtRotation({1, 0, 0}), 60.0f, 45.0f, 5.0f, 5000.0f);
  return frustum;
}

TEST(AppParticleHost, BoxesOutsideTheMainViewAreNotVisible) {
  AppParticleHost host;
  const eng::BoundingBox ahead{{990, -10, -10}, {1010, 10, 10}};
  const eng::BoundingBox behind{{-1010, -10, -10}, {-990, 10, 10}};
  const eng::BoundingBox beyond{{9000, -10, -10}, {9010, 10, 10}};
  // Without a view everything counts as seen.
  EXPECT_TRUE(host.IsBoxVisible(behind));
  const eng::Frustum frustum = ForwardFrustum();
  host.SetView(eng::LookAtRotation({1, 0, 0}), &frustum, 640, 360);
  EXPECT_TRUE(host.IsBoxVisible(ahead));
  EXPECT_FALSE(host.IsBoxVisible(behind));
  EXPECT_FALSE(host.IsBoxVisible(beyond));
  EXPECT_EQ(host.GetView().screenWidth, 640);
  EXPECT_EQ(host.GetView().screenHeight, 360);
}

// A static slab whose top face is z = 0 (game units), in the manager's world while it exists.
class Ground {
 public:
  explicit Ground(PhysicsManager& manager) : mWorld(manager.GetWorld()), mShape(btVector3(100, 100, 1)) {
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, &mShape);
    info.m_startWorldTransform = btTransform(btMatrix3x3::getIdentity(), btVector3(0, 0, -1));
    mBody = std::make_unique<btRigidBody>(info);
    mWorld->addRigidBody(mBody.get());
  }
  ~Ground() { mWorld->removeRigidBody(mBody.get()); }

 private:
  btDiscreteDynamicsWorld* mWorld;
  btBoxShape mShape;
  std::unique_ptr<btRigidBody> mBody;
};

TEST(AppParticleHost, TracesHitThePhysicsWorld) {
  PhysicsManager physics(nullptr);
  Ground ground(physics);
  AppParticleHost host;
  host.SetPhysics(&physics);
  struct Case {
    const char* what;
    eng::Vec3 from, to;
    uint32_t first, second;
    bool hit;
  };
  const Case cases[] = {
      {"falling through the ground, first mask", {10, 20, 30}, {10, 20, -30}, ~0u, 0u, true},
      {"falling through the ground, second mask", {10, 20, 30}, {10, 20, -30}, 0u, ~0u, true},
      {"both masks", {10, 20, 30}, {10, 20, -30}, ~0u, ~0u, true},
      {"above the ground", {10, 20, 30}, {10, 20, 5}, ~0u, ~0u, false},
      {"no mask tests nothing", {10, 20, 30}, {10, 20, -30}, 0u, 0u, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    eng::Vec3 normal{7, 7, 7};
    EXPECT_EQ(host.TraceLine(c.from, c.to, c.first, c.second, normal), c.hit);
    if (c.hit) {
      EXPECT_NEAR(normal.z, 1.0f, 1e-4f);
      EXPECT_NEAR(normal.x, 0.0f, 1e-4f);
    }
  }
}

TEST(AppParticleHost, NoTraceWhileAThreadedStepOwnsTheWorld) {
  eng::ThreadPool pool(1);
  PhysicsManager physics(&pool);
  Ground ground(physics);
  AppParticleHost host;
  host.SetPhysics(&physics);
  eng::Vec3 normal;
  physics.ScheduleTask(kPhysicsFixedStep);
  ASSERT_TRUE(physics.IsStepRunning());
  EXPECT_FALSE(host.TraceLine({0, 0, 30}, {0, 0, -30}, ~0u, ~0u, normal));
  physics.WaitForTask();
  EXPECT_TRUE(host.TraceLine({0, 0, 30}, {0, 0, -30}, ~0u, ~0u, normal));
}

TEST(AppParticleHost, LightsAreLightsOfTheRenderWorld) {
  AppParticleHost host;
  const int before = eng::GetRenderWorld().GetLights().GetUsedCount();
  ParticleLightSetup setup;
  setup.position = {1, 2, 3};
  setup.radius = 250.0f;
  setup.red = 255;
  setup.green = 120;
  setup.blue = 30;
  std::unique_ptr<ParticleLight> light(host.CreateLight(setup));
  ASSERT_NE(light, nullptr);
  const eng::ElementTable<eng::Light>& lights = eng::GetRenderWorld().GetLights();
  ASSERT_EQ(lights.GetUsedCount(), before + 1);
  const eng::Light* made = nullptr;
  for (int i = 0; i < lights.GetCount(); ++i)
    if (lights.Get(i) != nullptr && lights.Get(i)->GetRadius() == 250.0f) made = lights.Get(i);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetType(), eng::LightType::Point);
  // The flame's light fades steeply, so that its large radius does not light the whole view.
  EXPECT_EQ(made->GetFalloff(), eng::LightFalloff::Quadratic);
  EXPECT_EQ(made->GetColor().g, 120);
  light->SetPosition({10, 20, 30});
  EXPECT_EQ(made->GetPosition().z, 30.0f);
  light->SetEnabled(false);
  EXPECT_FALSE(made->IsEnabled());
  light.reset();
  EXPECT_EQ(lights.GetUsedCount(), before);
  // A layer whose light reaches nowhere gets none.
  setup.radius = 0.0f;
  EXPECT_EQ(host.CreateLight(setup), nullptr);
}

}  // namespace

// ---- the lit layers and the deferred particle pass ------------------------------------------

namespace {

// The particle system over a temporary installation (its own test host steering the time) and a
// headless render chain with the deferred particle pass, which the program's host feeds.
class LitLayerFeed : public ptest::ParticleFixture {
 protected:
  void SetUp() override {
    ptest::ParticleFixture::SetUp();
    setenv("ZUN_HEADLESS", "1", 1);
    rememberedApp_ = gApp;
    gApp = &app_;
    r_second_gbuffer.SetBool(true);
    start_postdetail.SetInt(3);
    start_effectdetail.SetInt(3);
    RendererSetup* setup = RendererSetup::Create();
    eng::VideoConfig config;
    config.headless = true;
    config.width = 320;
    config.height = 200;
    setup->PrepareVideo(app_, config);
    ASSERT_TRUE(app_.InitEngine(config));
    ASSERT_TRUE(setup->Startup(app_));
    pass_ = setup->GetParticlePass();
    ASSERT_NE(pass_, nullptr);
    host.deferred = true;
    host.renderObjects = true;
  }
  void TearDown() override {
    if (RendererSetup* setup = RendererSetup::Get()) setup->Shutdown();
    RendererSetup::Destroy();
    app_.DeInitEngine();
    gApp = rememberedApp_;
    start_postdetail.SetInt(0);
    start_effectdetail.SetInt(0);
    eng::ClearEvents();
    ptest::ParticleFixture::TearDown();
  }

  // The first layer of a running effect of one layer of that lighting type, after a few frames.
  ParticleLayer* RunningLayer(int lightingType, bool haze, int blending) {
    ParticleEffectDesc d = PlainDesc();
    d.mLightingType = lightingType;
    d.mHaze = haze;
    d.mBlending = blending;
    d.mBirthRate = 20.0f;
    ParticleEffect* effect = manager->CreateEffectFromTemplate(MakeTemplate(d));
    for (int frame = 0; frame < 5; ++frame) manager->Update();
    return effect != nullptr ? effect->GetLayer(0) : nullptr;
  }

  EngineApp app_;
  EngineApp* rememberedApp_ = nullptr;
  DeferredParticlePass* pass_ = nullptr;
  AppParticleHost feeder_;
};


// A lit layer reaches the pass as a mesh of its quads' triangles with the layer's picture; the
// same mesh again in the next frame (the pass empties its collection every frame). Additive lit
// layers, layers of the other lighting types and haze layers are not the pass's.
TEST_F(LitLayerFeed, LitLayersReachTheDeferredParticlePass) {
  // Blending 1 draws over what lies behind, 0 adds.
  struct Case {
    const char* what;
    int lightingType;
    bool haze;
    int blending;
    bool fed;
  } cases[] = {
      {"lit by the scene's lights", kParticleLightingDeferred, false, 1, true},
      {"lit and additive (flames stay with the particle pass)", kParticleLightingDeferred, false, 0, false},
      {"unlit", 0, false, 1, false},
      {"lit by the sun", 1, false, 1, false},
      {"haze", kParticleLightingDeferred, true, 1, false},
  };
  for (const Case& c : cases) {
    ParticleLayer* layer = RunningLayer(c.lightingType, c.haze, c.blending);
    ASSERT_NE(layer, nullptr) << c.what;
    const auto* object = dynamic_cast<const ParticleMeshRenderObject*>(layer->GetRenderObject());
    ASSERT_NE(object, nullptr) << c.what;
    ASSERT_GT(object->GetQuadCount(), 0) << c.what;
    const int kept = feeder_.GetLitMeshCount();
    for (int frame = 0; frame < 2; ++frame) {
      feeder_.AddToDeferredPass(*layer);
      ASSERT_EQ(pass_->GetParticleMeshes().size(), c.fed ? 1u : 0u) << c.what;
      if (c.fed) {
        const eng::VertexMeshBuffer& mesh = *pass_->GetParticleMeshes()[0]->GetMesh();
        EXPECT_GE(mesh.GetVertexCount(), object->GetQuadCount() * 6) << c.what;
        EXPECT_EQ(mesh.GetPrimitiveCount(), object->GetQuadCount() * 2) << c.what;
        EXPECT_GE(mesh.GetDescriptor().normalOffset, 0) << c.what;
        EXPECT_NE(mesh.GetChannelTexture(0), nullptr) << c.what;
        // Never drawn by the engine's own mesh passes.
        EXPECT_EQ(pass_->GetParticleMeshes()[0]->GetVisibleBitmask(), 0u) << c.what;
      }
      pass_->Clear();
    }
    EXPECT_EQ(feeder_.GetLitMeshCount(), kept + (c.fed ? 1 : 0)) << c.what;
    manager->DestroyAll();
  }
}

}  // namespace
