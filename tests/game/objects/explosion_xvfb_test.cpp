// An explosion among crates in a window on a virtual display (ctest starts this program under
// zun_xvfb_run): six crates stand in a ring around a gas tank on flat ground, the tank's
// explosion pushes them through a one-tick force field, and the crates fly apart. The pictures
// before and after are saved next to the test's build folder; every crate ends farther from the
// tank than it stood, and the picture changed where the crates stood.
#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/app_cvars.h"
#include "app/app_hooks.h"
#include "app/prototype_models_app.h"
#include "engine/render/model.h"
#include "engine/render/model_entity.h"
#include "game/objects/generic_object.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_child.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "particles/game_entities.h"
#include "physics/physics_entity.h"
#include "physics/physics_object.h"
#include "tests/physics/physics_test_support.h"
#include "tests/support/box_model.h"
#include "tests/support/flat_ground.h"
#include "tests/support/installed_data.h"
#include "tests/support/window_test.h"

namespace {

constexpr int kExplosionWidth = 480;
constexpr int kExplosionHeight = 270;
// Six crates on a circle of radius 250 are 60 degrees apart, so neighbours are also 250 apart from
// centre to centre. A crate 100 wide, about 141 across its diagonal, therefore starts clear of the
// next one, and it is the blast that parts them, not an overlap.
constexpr int kCrates = 6;
constexpr float kRing = 250.0f;

// Stands in for a running game while the scene exists. Its tick of 0.05 is one and a half of the
// 1/30 physics frames that the test steps.
class Session : public SceneGameSession {
 public:
  bool Exists() const override { return true; }
  int GetSessionKind() const override { return 1; }
  float GetTickLength() const override { return 0.05f; }
};

// Gives the test an object of kind AK_OBJECT that it can make directly. The tank is one too, made
// with a null prototype.
class Crate : public EGenericObject {
 public:
  explicit Crate(Prototype* prototype) : EGenericObject(AK_OBJECT, prototype) {}
};

class ExplosionDisplay : public testsupport::WindowTest {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run this test under zun_xvfb_run";
    ASSERT_TRUE(data_.Start("zun-explosion", ZUN_SOURCE_MEDIA, ZUN_BUILD_MEDIA));
    UseWindow(kExplosionWidth, kExplosionHeight);
    r_gamma.SetFloat(1.0f);
    // A fatal check inside a helper returns from that helper alone. The wrapper makes SetUp stop
    // as well, so nothing below is built without a renderer.
    ASSERT_NO_FATAL_FAILURE(StartRenderer());
    SetSceneGameSession(&session_);
    scene_ = std::make_unique<EScene>(false);
    scene_->mGrid.SetRayCaster(&ground_);
    PhysicsManager::CreateInstance();
    physics_ = PhysicsManager::GetInstance();
    ASSERT_NE(physics_, nullptr);
    RegisterEngineClasses();
    // The hooks are global to the program. The whole entity table is saved before the next two
    // lines replace its factories, so that TearDown can put it back for the tests that follow.
    savedEntityHooks_ = GetAppHooks().entities;
    GetAppHooks().entities.createGameEntity = &BaseGameEntity_cl::Create;
    GetAppHooks().entities.createPhysicsEntity = &TvkPhysXEntity::Create;
    SetPrototypeModelHost(&models_);
    prototype_ = std::make_unique<Prototype>(Prototype::PT_OBJECT, "mod:Prototypes/Objects/crate.zqp");
    prototype_->mCollision = true;
    PhysicsBody& body = *prototype_->mPhysicsObject.AddBody();
    auto geom = std::make_unique<PhysicsGeom>();
    // The numbers mirror the crate_ model: 100 by 100 by 60, with the centre raised by 30, half
    // the height, so that the underside lies at z = 0. Change both together, or the picture and
    // the physics drift apart.
    geom->size = {100, 100, 60, 1};
    geom->position = {0, 0, 30, 1};
    geom->mass = 10.0f;
    body.geoms.push_back(std::move(geom));
    body.mass = 10.0f;
  }
  // The order matters. The scene goes first because its objects hold plain pointers to the
  // prototype, the bodies and the model entities. The bodies and the floor go next, while the
  // physics manager they were made with still exists. The model entities are cleared before the
  // window closes.
  void TearDown() override {
    scene_.reset();
    SetPrototypeModelHost(nullptr);
    app.GetEntities().FreeRemovedEntities();
    bodies_.clear();
    floor_.reset();
    PhysicsManager::DestroyInstance();
    GetAppHooks().entities = savedEntityHooks_;
    SetSceneGameSession(nullptr);
    entities_.clear();
    CloseWindow();
    data_.Stop();
  }
  // The fixture keeps ownership and hands out a plain pointer. The pointer stays valid when
  // entities_ grows, because the vector moves the unique_ptr and not the entity, and it ends when
  // TearDown clears the list.
  eng::ModelEntity* Show(std::shared_ptr<eng::Model> model) {
    entities_.push_back(std::make_unique<eng::ModelEntity>());
    entities_.back()->SetModel(std::move(model));
    return entities_.back().get();
  }
  // Places an object without going through the grid, then files it there by hand. The bounds are
  // taken once the model is attached and again after the move, so the grid sees the box at its
  // final place. The check before AddObject keeps an object from being entered twice.
  EGenericObject* AddCrate(const eng::Vec3& position, Prototype* prototype) {
    auto* crate = static_cast<EGenericObject*>(scene_->AddActor(new Crate(prototype), false));
    crate->mEntity = Show(crate_);
    crate->UpdateBounds();
    crate->SetTransformNoGrid(position, {});
    crate->UpdateBounds();
    if (!scene_->mGrid.ContainsObject(crate)) scene_->mGrid.AddObject(crate);
    return crate;
  }

  testsupport::InstalledData data_;
  Session session_;
  testsupport::FlatGround ground_;
  std::unique_ptr<EScene> scene_;
  PhysicsManager* physics_ = nullptr;
  AppPrototypeModels models_;
  AppHooks::Entities savedEntityHooks_;
  std::unique_ptr<physicstest::SimBody> floor_;
  std::unique_ptr<Prototype> prototype_;
  std::vector<std::unique_ptr<TvkPhysXEntity>> bodies_;
  std::vector<std::unique_ptr<eng::ModelEntity>> entities_;
  // One model is shared by the crates and the tank. Its origin is at the bottom, so an object
  // placed at z = 0 stands on the ground.
  std::shared_ptr<eng::Model> crate_ = testsupport::BoxModel({-50.0f, -50.0f, 0.0f}, {50.0f, 50.0f, 60.0f});
};

// Measures along the ground from the origin, where the tank stands. Height is left out, so a crate
// thrown straight up does not count as farther away.
float DistanceFromCentre(const EGenericObject& object) {
  return std::sqrt(object.mPosition.x * object.mPosition.x + object.mPosition.y * object.mPosition.y);
}

TEST_F(ExplosionDisplay, CratesAreThrownApart) {
  // This box is only the visible ground, with its top at z = 0. The crates rest on the separate
  // physics floor made below.
  Show(testsupport::BoxModel({-3000.0f, -3000.0f, -20.0f}, {3000.0f, 3000.0f, 0.0f}));
  const float position[4] = {0, 0, 0, 1};
  const float direction[4] = {-0.5f, 0.4f, -0.75f, 1};
  setup->GetTimeOfDay()->SetSunState(0.6f, position, direction, 0, 0, 0);
  setup->GetRendererNode()->SetSkyColor({120, 150, 190, 255});
  const eng::Vec3 eye{0.0f, -1100.0f, 900.0f};
  app.GetMainCamera().Set(eng::LookAtRotation(eng::Vec3{0.0f, 0.0f, 0.0f} - eye), eye);
  floor_ = physicstest::MakeGround(physics_->GetWorld());

  // The gas tank in the middle (no bodies of its own) and the ring of crates on the ground.
  EGenericObject* tank = AddCrate({0.0f, 0.0f, 0.0f}, nullptr);
  std::vector<EGenericObject*> crates;
  for (int k = 0; k < kCrates; ++k) {
    // For k = 1 the angle is 60 degrees, which puts the crate at about (125, 216.5).
    const float angle = static_cast<float>(k) * 2.0f * 3.14159265f / kCrates;
    EGenericObject* crate = AddCrate({kRing * std::cos(angle), kRing * std::sin(angle), 0.0f}, prototype_.get());
    bodies_.push_back(std::make_unique<TvkPhysXEntity>(physics_));
    // The crate gets a plain pointer to a body that bodies_ owns. It must be attached before
    // physics is enabled; the check after that stops the test early if the crate would not follow
    // its body.
    crate->PhysXEntity(bodies_.back().get());
    crate->EnablePhysics();
    ASSERT_TRUE(crate->mPhysicsDriven) << k;
    crates.push_back(crate);
  }
  // Steps one frame at a time and then copies each body's place back to its crate. Without the
  // copy mPosition would stay behind the simulation, and both the distances and the projected
  // pixels are read from it.
  auto stepAll = [&](int frames) {
    for (int frame = 0; frame < frames; ++frame) {
      physicstest::RunFrames(*physics_, 1, 1.0f / 30.0f);
      for (EGenericObject* crate : crates) crate->SyncFromEntity();
    }
  };
  // Twenty frames, about 0.67 seconds, let the crates settle before their places are measured.
  stepAll(20);
  // The first frame is dropped and the second kept, here and after the blast, so both pictures are
  // taken in the same way.
  Frame();
  const eng::Image before = Frame();
  EXPECT_TRUE(before.SavePng(std::string(ZUN_TEST_OUTPUT "/explosion_before.png")));
  std::vector<float> stood;
  std::vector<std::pair<int, int>> pixels;
  for (EGenericObject* crate : crates) {
    stood.push_back(DistanceFromCentre(*crate));
    int x = 0, y = 0;
    // Aims at the middle of the crate, 30 above its origin. A point outside the window ends the
    // test, since the clamping further down would otherwise compare border pixels that have
    // nothing to do with the crate.
    Project(crate->mPosition + eng::Vec3{0.0f, 0.0f, 30.0f}, x, y);
    ASSERT_TRUE(x >= 0 && x < kExplosionWidth && y >= 0 && y < kExplosionHeight);
    pixels.emplace_back(x, y);
  }

  // A blast that throws the crates apart but keeps them in view.
  tank->ApplyExplosionForce(25000.0f, 800.0f);
  stepAll(20);
  Frame();
  const eng::Image after = Frame();
  EXPECT_TRUE(after.SavePng(std::string(ZUN_TEST_OUTPUT "/explosion_after.png")));
  // A crate that settled at 250 has to end beyond 300, so a small slide does not pass.
  for (size_t k = 0; k < crates.size(); ++k)
    EXPECT_GT(DistanceFromCentre(*crates[k]), stood[k] + 50.0f) << "crate " << k << " flew away from the tank";
  // Around each place a crate stood the picture changed (its dark side went away).
  int changed = 0;
  // Compares a patch of 25 by 17 pixels, 425 in all, around each old place. At least 21 of them
  // must differ, so a few stray pixels do not count as a change.
  for (const auto& [x, y] : pixels) {
    int differing = 0;
    for (int dy = -8; dy <= 8; ++dy)
      for (int dx = -12; dx <= 12; ++dx) {
        const int px = std::clamp(x + dx, 0, kExplosionWidth - 1);
        const int py = std::clamp(y + dy, 0, kExplosionHeight - 1);
        if (before.GetPixel(px, py) != after.GetPixel(px, py)) ++differing;
      }
    if (differing > 20) ++changed;
  }
  // Five of the six places are enough; one patch may look nearly the same in both pictures.
  EXPECT_GE(changed, kCrates - 1) << "the crates left the places where they stood";
}

}  // namespace
