// The shipped effect files drawn by the renderer in a window on a virtual display (ctest starts
// this program under xvfb-run), loaded the way the game loads them: emitters and textures
// through the data devices of the build tree's installation, traces against a physics world
// through the program's particle host, lights in the render world. Four scenes - a burning house
// corner, a smoke column, a water jet hitting a wall and a shower of sparks - are saved next to
// the test's build folder and compared with the reference pictures in tests/particles/reference
// within a tolerance. ZUN_UPDATE_REFERENCES=1 writes the pictures of this run as the new
// references (look at them first).
#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/particle_host_app.h"
#include "baselib/console.h"
#include "baselib/cvar.h"
#include "baselib/devices.h"
#include "baselib/enginefiles.h"
#include "baselib/fsnative.h"
#include "engine/render/light.h"
#include "engine/render/model.h"
#include "engine/render/model_entity.h"
#include "particles/particle_effect.h"
#include "particles/particle_layer.h"
#include "particles/particle_manager.h"
#include "particles/particle_random.h"
#include "particles/particle_render_gl.h"
#include "particles/waterjet.h"
#include "physics/bullet_convert.h"
#include "physics/physics_manager.h"
#include "tests/support/fixed_step_particle_host.h"
#include "tests/support/installed_data.h"
#include "tests/support/reference_picture.h"
#include "tests/support/window_test.h"

namespace {

constexpr int kEffectsWidth = 480;
constexpr int kEffectsHeight = 270;
constexpr float kStep = 1.0f / 30.0f;

// The jet's world: a wall across the x axis at `wallX` (none when it is 0).
class EffectsJetWorld : public WaterJetEnvironment {
 public:
  float GetGameTime() override { return time; }
  bool FindNearestIntersection(const eng::Vec3& from, const eng::Vec3& to, WaterJetHit& hit) override {
    if (wallX == 0.0f || (from.x - wallX) * (to.x - wallX) > 0.0f || from.x == to.x) return false;
    hit.point = from + (to - from) * ((wallX - from.x) / (to.x - from.x));
    hit.object = &wallX;
    return true;
  }
  WaterJetMesh* CreateMesh() override { return new WaterJetStreamMesh(); }
  float time = 0.0f;
  float wallX = 0.0f;
};

// Mean colour of a square of the picture around (x, y).
struct Mean {
  double r = 0, g = 0, b = 0;
  double Sum() const { return r + g + b; }
};
Mean MeanAround(const eng::Image& image, int x, int y, int half) {
  Mean m;
  int n = 0;
  for (int py = std::max(0, y - half); py <= std::min(image.GetHeight() - 1, y + half); ++py)
    for (int px = std::max(0, x - half); px <= std::min(image.GetWidth() - 1, x + half); ++px) {
      const eng::Color c = image.GetPixel(px, py);
      m.r += c.r;
      m.g += c.g;
      m.b += c.b;
      ++n;
    }
  if (n > 0) {
    m.r /= n;
    m.g /= n;
    m.b /= n;
  }
  return m;
}

class ShippedEffects : public testsupport::WindowTest {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run this test under xvfb-run";
    // The data devices of the build tree's installation: bin/ beside media/.
    ASSERT_TRUE(data_.Start("zun-effects", ZUN_SOURCE_MEDIA, ZUN_BUILD_MEDIA));

    UseWindow(kEffectsWidth, kEffectsHeight);
    r_gamma.SetFloat(1.0f);
    start_shadowdetail.SetInt(3);
    ASSERT_NO_FATAL_FAILURE(StartRenderer());
    pass = setup->GetRendererNode()->AddComponent(std::make_unique<ParticleRenderPass>());
    ASSERT_NE(pass, nullptr);

    physics = std::make_unique<PhysicsManager>(nullptr);
    appHost.SetPhysics(physics.get());
    ParticleSeedRandom(2026);
    manager = ParticleManager::Create();
    manager->SetHost(&host);
    manager->Init();
  }

  void TearDown() override {
    jet.reset();
    if (manager != nullptr) manager->DestroyAll();
    ParticleManager::Destroy();
    bodies.clear();
    shapes.clear();
    physics.reset();
    if (pass != nullptr && setup != nullptr && setup->GetRendererNode() != nullptr)
      setup->GetRendererNode()->RemoveComponent(pass);
    entities.clear();
    lights.clear();
    CloseWindow();
    data_.Stop();
  }

  // A model of the test scene and, for blocks and boxes, its static body in the physics world.
  void AddModel(const char* model, const eng::Vec3& at, float scale, const eng::Vec3& halfExtents = {}) {
    auto entity = std::make_unique<eng::ModelEntity>();
    entity->SetModel(eng::LoadModel(std::string("models/testscene/") + model + ".MODEL"));
    entity->SetPosition(at);
    entity->SetScale(scale);
    entities.push_back(std::move(entity));
    if (halfExtents.x > 0.0f) {
      const eng::Vec3 centre = at + eng::Vec3{0, 0, halfExtents.z};
      AddBody(halfExtents, centre);
    }
  }

  void AddBody(const eng::Vec3& halfExtents, const eng::Vec3& centre) {
    shapes.push_back(std::make_unique<btBoxShape>(ToPhysics(halfExtents)));
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, shapes.back().get());
    info.m_startWorldTransform = btTransform(btMatrix3x3::getIdentity(), ToPhysics(centre));
    bodies.push_back(std::make_unique<btRigidBody>(info));
    physics->GetWorld()->addRigidBody(bodies.back().get());
  }

  // The ground (and its body, the top face at z = 0), the sun and the camera.
  void Stage(const eng::Vec3& eye, const eng::Vec3& target) {
    AddModel("ground", {0, 0, 0}, 1.0f);
    AddBody({3000, 3000, 10}, {0, 0, -10});
    const float position[4] = {0, 0, 0, 1};
    const float direction[4] = {-0.5f, 0.4f, -0.75f, 1};
    setup->GetTimeOfDay()->SetSunState(0.6f, position, direction, 0, 0, 0);
    setup->GetRendererNode()->SetSkyColor({120, 150, 190, 255});
    app.GetMainCamera().Set(eng::LookAtRotation(target - eye), eye);
    appHost.SetView(app.GetMainCamera().GetRotation(), nullptr, kEffectsWidth, kEffectsHeight);
    eng::Frustum frustum;
    if (app.GetMainContext().GetViewFrustum(frustum)) appHost.SetView(app.GetMainCamera().GetRotation(), &frustum, kEffectsWidth, kEffectsHeight);
  }

  ParticleEffect* Place(const char* name, const eng::Vec3& at) {
    ParticleEffect* effect = manager->CreateEffect(name);
    EXPECT_NE(effect, nullptr) << name;
    if (effect != nullptr) effect->SetPosition(at);
    return effect;
  }

  void Run(int frames) {
    for (int i = 0; i < frames; ++i) {
      jetWorld.time += kStep;
      manager->Update();
      if (jet) jet->Update();
    }
  }

  // Saves the frame, and compares it with its reference (or writes the reference when asked).
  void CheckReference(const eng::Image& frame, const std::string& name) {
    ASSERT_TRUE(frame.SavePng(std::string(ZUN_TEST_OUTPUT "/") + name + ".png"));
    const std::string reference = std::string(ZUN_SOURCE_DIR "/tests/particles/reference/") + name + ".png";
    const char* update = std::getenv("ZUN_UPDATE_REFERENCES");
    if (update != nullptr && std::string(update) == "1") {
      ASSERT_TRUE(frame.SavePng(reference));
      return;
    }
    const std::string bytes = testsupport::ReadBytes(reference);
    ASSERT_FALSE(bytes.empty()) << reference;
    eng::Image expected;
    std::string error;
    ASSERT_TRUE(expected.Decode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), error)) << error;
    const testsupport::PictureDifference d = testsupport::ComparePictures(frame, expected);
    EXPECT_LT(d.mean, 6.0) << name;
    EXPECT_LT(d.farShare, 0.04) << name;
  }

  eng::Image Shot() {
    Frame();
    return Frame();
  }

  void ProjectPoint(const eng::Vec3& p, int& x, int& y) {
    Project(p, x, y);
    x = std::clamp(x, 0, kEffectsWidth - 1);
    y = std::clamp(y, 0, kEffectsHeight - 1);
  }

  testsupport::InstalledData data_;

  eng::RendererComponent* pass = nullptr;
  std::unique_ptr<PhysicsManager> physics;
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  AppParticleHost appHost;
  testsupport::FixedStepParticleHost host{appHost, kStep};
  ParticleManager* manager = nullptr;
  EffectsJetWorld jetWorld;
  std::unique_ptr<WaterJetRenderer> jet;
  std::vector<std::unique_ptr<eng::ModelEntity>> entities;
  std::vector<std::unique_ptr<eng::Light>> lights;
};

TEST_F(ShippedEffects, BurningHouseCorner) {
  // A house of two blocks side by side; the fire burns at its front corner, smoke above it.
  Stage({-620, -700, 330}, {0, 0, 150});
  AddModel("block", {0, 0, 0}, 2.0f, {60, 60, 180});
  AddModel("block", {120, 0, 0}, 2.0f, {60, 60, 180});
  const eng::Vec3 corner{-85, -85, 0};  // just outside the house's corner
  const eng::Image before = Shot();
  Place("fire", corner);
  Place("smoke", corner + eng::Vec3{0, 0, 140});
  Run(120);
  const eng::Image after = Shot();
  CheckReference(after, "effects_burning_corner");

  // Flames: bright and warm where they burn; the fire's light reddens the wall beside them.
  int x = 0, y = 0;
  ProjectPoint(corner + eng::Vec3{0, 0, 50}, x, y);
  const Mean flame = MeanAround(after, x, y, 12);
  EXPECT_GT(flame.Sum(), MeanAround(before, x, y, 12).Sum() + 120);
  EXPECT_GT(flame.r, flame.b + 20);  // warm, though its core burns white
  // Smoke: greyer and darker than the sky behind it, without a strong hue.
  ProjectPoint(corner + eng::Vec3{0, 0, 520}, x, y);
  const Mean smoke = MeanAround(after, x, y, 8);
  const Mean sky = MeanAround(before, x, y, 8);
  EXPECT_LT(smoke.b, sky.b - 15);
  EXPECT_LT(std::max({smoke.r, smoke.g, smoke.b}) - std::min({smoke.r, smoke.g, smoke.b}), 45.0);
}

TEST_F(ShippedEffects, SmokeColumn) {
  Stage({-1100, -350, 180}, {0, 0, 330});
  const eng::Image before = Shot();
  Place("smoke", {0, 0, 0});
  Run(180);
  const eng::Image after = Shot();
  CheckReference(after, "effects_smoke_column");
  // The column is grey against the sky all the way up, and wider at the top than at its foot.
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  ProjectPoint({0, 0, 150}, x0, y0);
  ProjectPoint({0, 0, 600}, x1, y1);
  for (const auto& [x, y] : {std::pair{x0, y0}, std::pair{x1, y1}}) {
    const Mean smoke = MeanAround(after, x, y, 6);
    EXPECT_GT(std::abs(smoke.Sum() - MeanAround(before, x, y, 6).Sum()), 40.0);
    // Blended in linear light, the thin parts of the column let the blue sky through: grey-blue,
    // never the sky's own colour (checked by the difference above).
    EXPECT_LT(std::max({smoke.r, smoke.g, smoke.b}) - std::min({smoke.r, smoke.g, smoke.b}), 90.0);
  }
  auto width = [&](int y) {
    int changed = 0;
    for (int x = 0; x < kEffectsWidth; ++x) {
      const eng::Color a = after.GetPixel(x, y);
      const eng::Color b = before.GetPixel(x, y);
      if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 30) ++changed;
    }
    return changed;
  };
  EXPECT_GT(width(y1), width(y0));
}

TEST_F(ShippedEffects, WaterJetHittingAWall) {
  Stage({-300, -900, 300}, {150, 0, 120});
  AddModel("block", {400, 0, 0}, 2.0f, {60, 60, 180});
  jetWorld.wallX = 340.0f;
  const eng::Image before = Shot();
  jet = std::make_unique<WaterJetRenderer>(nullptr, -1, &jetWorld);
  jet->SetStart({-300.0f, 0.0f, 120.0f});
  jet->SetTarget({600.0f, 0.0f, 150.0f});
  jet->SetElevation(10.0f);
  jet->SetActive(true);
  Run(90);
  ASSERT_EQ(jet->GetHitObject(), &jetWorld.wallX);
  const eng::Image after = Shot();
  CheckReference(after, "effects_water_jet");
  // The stream is translucent water: lighter than the ground behind it, not a saturated white,
  // and bluish rather than warm.
  const eng::Vec4& mid = jet->GetPoint(jet->GetPointCount() / 2);
  int x = 0, y = 0;
  ProjectPoint({mid.x, mid.y, mid.z}, x, y);
  const Mean water = MeanAround(after, x, y, 2);
  EXPECT_GT(water.Sum(), MeanAround(before, x, y, 2).Sum() + 20);
  EXPECT_LT(water.Sum(), 3 * 245.0);
  EXPECT_GE(water.b, water.r);
  // The splash where it lands on the wall.
  const eng::Vec4& end = jet->GetPoint(jet->GetPointCount() - 1);
  ProjectPoint({end.x, end.y, end.z}, x, y);
  EXPECT_GT(MeanAround(after, x, y, 10).Sum(), MeanAround(before, x, y, 10).Sum() + 15);
}

TEST_F(ShippedEffects, SparkShowerBouncesOffTheGround) {
  Stage({-500, -500, 250}, {0, 0, 100});
  const eng::Image before = Shot();
  Place("sparks", {0, 0, 260});
  Run(60);
  const eng::Image after = Shot();
  CheckReference(after, "effects_spark_shower");
  // Hot points: many pixels much brighter and warmer than before.
  int hot = 0;
  for (int y = 0; y < kEffectsHeight; ++y)
    for (int x = 0; x < kEffectsWidth; ++x) {
      const eng::Color a = after.GetPixel(x, y);
      const eng::Color b = before.GetPixel(x, y);
      if (a.r > b.r + 60 && a.r >= a.b) ++hot;
    }
  EXPECT_GT(hot, 150);
}

}  // namespace
