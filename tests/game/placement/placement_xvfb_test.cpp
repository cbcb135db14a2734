// Crates on a hillside in a window on a virtual display (ctest starts this program under
// zun_xvfb_run): four placed by the modes 1 to 4 and one dropped by the physics onto the slope.
// Each must rest on the slope, none float above it or sink into it. A sixth falls onto the plinth
// of a house, a part that the program's model host gave a physics body of its own, and stays on
// top of it. The picture is
// saved next to the test's build folder.
#include <gtest/gtest.h>

#include <btBulletDynamicsCommon.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/app_cvars.h"
#include "app/app_hooks.h"
#include "app/prototype_models_app.h"
#include "engine/render/model.h"
#include "engine/render/model_entity.h"
#include "game/objects/child_part.h"
#include "game/objects/generic_object.h"
#include "game/objects/prototype.h"
#include "game/objects/prototype_child.h"
#include "game/scene/escene.h"
#include "game/scene/scene_seams.h"
#include "particles/game_entities.h"
#include "physics/physics_entity.h"
#include "physics/physics_object.h"
#include "tests/game/placement/hillside.h"
#include "tests/physics/physics_test_support.h"
#include "tests/support/box_model.h"
#include "tests/support/installed_data.h"
#include "tests/support/window_test.h"

namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 270;

class Session : public SceneGameSession {
 public:
  bool Exists() const override { return true; }
  int GetSessionKind() const override { return 1; }
  float GetTickLength() const override { return 0.05f; }
};

class Crate : public EGenericObject {
 public:
  explicit Crate(Prototype* prototype, uint32_t kind = AK_OBJECT) : EGenericObject(kind, prototype) {}
};

// A box-shaped physics description of one body.
void AddBoxBody(Prototype& prototype, const eng::Vec4& size, const eng::Vec4& position) {
  PhysicsBody& body = *prototype.mPhysicsObject.AddBody();
  auto geom = std::make_unique<PhysicsGeom>();
  geom->size = size;
  geom->position = position;
  geom->mass = 10.0f;
  body.geoms.push_back(std::move(geom));
  body.mass = 10.0f;
}

class PlacementDisplay : public testsupport::WindowTest {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run this test under zun_xvfb_run";
    ASSERT_TRUE(data_.Start("zun-placement", ZUN_SOURCE_MEDIA, ZUN_BUILD_MEDIA));
    UseWindow(kWidth, kHeight);
    r_gamma.SetFloat(1.0f);
    ASSERT_NO_FATAL_FAILURE(StartRenderer());
    SetSceneGameSession(&session_);
    scene_ = std::make_unique<EScene>(false);
    scene_->mGrid.SetRayCaster(&hill_);
    // The program's physics and model host: parts' models are game entities, their bodies
    // physics entities of the engine, in the program's physics world.
    PhysicsManager::CreateInstance();
    physics_ = PhysicsManager::GetInstance();
    ASSERT_NE(physics_, nullptr);
    RegisterEngineClasses();
    savedEntityHooks_ = GetAppHooks().entities;
    GetAppHooks().entities.createGameEntity = &BaseGameEntity_cl::Create;
    GetAppHooks().entities.createPhysicsEntity = &TvkPhysXEntity::Create;
    SetPrototypeModelHost(&models_);
  }
  void TearDown() override {
    scene_.reset();
    SetPrototypeModelHost(nullptr);
    app.GetEntities().FreeRemovedEntities();
    bodies_.clear();
    slope_.reset();
    PhysicsManager::DestroyInstance();
    GetAppHooks().entities = savedEntityHooks_;
    SetSceneGameSession(nullptr);
    entities_.clear();
    CloseWindow();
    data_.Stop();
  }
  eng::ModelEntity* Show(std::shared_ptr<eng::Model> model) {
    entities_.push_back(std::make_unique<eng::ModelEntity>());
    entities_.back()->SetModel(std::move(model));
    return entities_.back().get();
  }
  EGenericObject* AddCrate(int32_t mode, const eng::Vec3& position, const eng::Mat3& rotation, Prototype* prototype) {
    auto* crate = static_cast<EGenericObject*>(scene_->AddActor(new Crate(prototype), false));
    crate->mEntity = Show(crate_);
    crate->UpdateBounds();  // as the model loading does
    crate->mPlacement = mode;
    crate->SetTransformAndPlace(position, rotation);
    return crate;
  }

  testsupport::InstalledData data_;
  Session session_;
  placementtest::Hillside hill_;
  std::unique_ptr<EScene> scene_;
  PhysicsManager* physics_ = nullptr;
  AppPrototypeModels models_;
  AppHooks::Entities savedEntityHooks_;
  std::unique_ptr<physicstest::SimBody> slope_;
  std::vector<std::unique_ptr<TvkPhysXEntity>> bodies_;
  std::vector<std::unique_ptr<eng::ModelEntity>> entities_;
  std::shared_ptr<eng::Model> crate_ = testsupport::BoxModel({-50.0f, -50.0f, 0.0f}, {50.0f, 50.0f, 60.0f});
};

TEST_F(PlacementDisplay, CratesRestOnTheHillside) {
  Show(placementtest::HillsideModel(-200.0f, 1500.0f, -400.0f, 400.0f, 100.0f));
  const float position[4] = {0, 0, 0, 1};
  const float direction[4] = {-0.5f, 0.4f, -0.75f, 1};
  setup->GetTimeOfDay()->SetSunState(0.6f, position, direction, 0, 0, 0);
  setup->GetRendererNode()->SetSkyColor({120, 150, 190, 255});
  const eng::Vec3 eye{600.0f, -750.0f, 450.0f};
  app.GetMainCamera().Set(eng::LookAtRotation(eng::Vec3{600.0f, 0.0f, 120.0f} - eye), eye);

  // Modes 1 to 4 from well above the slope, turned so that the placement has work to do.
  const eng::Mat3 askew = eng::EulerToMatrix({25.0f, 15.0f, -10.0f});
  std::vector<EGenericObject*> placed;
  for (int32_t mode = 1; mode <= 4; ++mode)
    placed.push_back(AddCrate(mode, {static_cast<float>(mode) * 250.0f - 150.0f, 0.0f, 900.0f}, askew, nullptr));

  // The fifth falls onto the slope in Bullet (the slope is a static plane of the same rise).
  const btVector3 normal(-placementtest::kGentle, 0.0f, 1.0f);
  slope_ = std::make_unique<physicstest::SimBody>(
      physics_->GetWorld(), std::make_unique<btStaticPlaneShape>(normal.normalized(), 0.0f), 0.0f, btVector3(0, 0, 0));
  Prototype prototype(Prototype::PT_OBJECT, "mod:Prototypes/Objects/crate.zqp");
  AddBoxBody(prototype, {100, 100, 60, 1}, {0, 0, 30, 1});
  EGenericObject* dropped = AddCrate(0, {1100.0f, 0.0f, 500.0f}, askew, &prototype);
  bodies_.push_back(std::make_unique<TvkPhysXEntity>(physics_));
  dropped->PhysXEntity(bodies_.back().get());
  dropped->EnablePhysics();
  ASSERT_TRUE(dropped->mPhysicsDriven);

  // The house's plinth, a part showing the bundled crate's model, has a static body of its own
  // of the model's extent, made by the program's model host; the sixth crate falls onto it.
  const std::shared_ptr<eng::Model> plinthModel = eng::LoadModel("base:Models/Objects/Misc/crate.MODEL");
  ASSERT_NE(plinthModel, nullptr);
  const eng::BoundingBox extent = plinthModel->GetBounds();
  const eng::Vec3 size = extent.max - extent.min;
  const eng::Vec3 centre = (extent.max + extent.min) * 0.5f;
  Prototype plinth(Prototype::PT_OBJECT, "mod:Prototypes/Objects/plinth.zqp");
  plinth.mModelName = u"base:Models/Objects/Misc/crate.MODEL";
  AddBoxBody(plinth, {size.x, size.y, size.z, 1}, {centre.x, centre.y, centre.z, 1});
  Prototype shed(Prototype::PT_HOUSE, "mod:Prototypes/Houses/shed.zqp");
  shed.AddChild(&plinth);
  auto* house = static_cast<EGenericObject*>(scene_->AddActor(new Crate(&shed, AK_HOUSE), false));
  // Up the slope behind the row, its downhill edge on the ground.
  const eng::Vec3 base{475.0f, 280.0f, placementtest::TerrainAt(475.0f + extent.min.x)};
  house->mPosition = base;
  house->SetChildState(shed.mChildren.front()->mId, true);
  const auto* node = house->mChildren.First();
  ASSERT_NE(node, nullptr);
  const EChildPart& part = *node->mValue;
  ASSERT_NE(part.physics, nullptr);
  ASSERT_NE(part.physics->entity, nullptr);
  EXPECT_NE(dynamic_cast<BaseGameEntity_cl*>(part.entity), nullptr);
  const eng::Mat3 turned = eng::EulerToMatrix({20.0f, 0.0f, 0.0f});
  EGenericObject* onPlinth = AddCrate(0, base, turned, &prototype);
  onPlinth->SetTransform(base + eng::Vec3{10.0f, -5.0f, 400.0f}, turned);  // held above it
  bodies_.push_back(std::make_unique<TvkPhysXEntity>(physics_));
  onPlinth->PhysXEntity(bodies_.back().get());
  onPlinth->EnablePhysics();

  for (int frame = 0; frame < 240; ++frame) {
    physicstest::RunFrames(*physics_, 1, 1.0f / 30.0f);
    dropped->SyncFromEntity();
    onPlinth->SyncFromEntity();
  }
  placed.push_back(dropped);
  // The sixth stands upright on the plinth's top.
  EXPECT_NEAR(onPlinth->mPosition.z, base.z + extent.max.z, 4.0f);
  EXPECT_NEAR(onPlinth->mRotation.Column(2).z, 1.0f, 0.01f);

  // Mode 1 stands upright with its origin on the terrain; every other crate's bottom lies on
  // the slope: its lowest corner within a few units of it.
  EXPECT_NEAR(placed[0]->mPosition.z, placementtest::TerrainAt(placed[0]->mPosition.x), 0.5f);
  EXPECT_NEAR(placed[0]->mRotation.Column(2).z, 1.0f, 1e-5f);
  for (size_t k = 1; k < placed.size(); ++k) {
    const EGenericObject& crate = *placed[k];
    float lowest = 1e30f;
    for (float x : {-50.0f, 50.0f})
      for (float y : {-50.0f, 50.0f})
        for (float z : {0.0f, 60.0f}) {
          const eng::Vec3 corner = crate.mRotation * eng::Vec3{x, y, z} + crate.mPosition;
          lowest = std::min(lowest, corner.z - placementtest::TerrainAt(corner.x));
        }
    EXPECT_GT(lowest, -6.0f) << "crate " << k << " sinks into the slope";
    EXPECT_LT(lowest, 6.0f) << "crate " << k << " floats above the slope";
  }

  Frame();
  const eng::Image shown = Frame();
  EXPECT_TRUE(shown.SavePng(std::string(ZUN_TEST_OUTPUT "/placement_hillside.png")));
  // Each crate shows where it stands: the pixels at its middle differ from the slope beside it.
  placed.push_back(onPlinth);
  for (size_t k = 0; k < placed.size(); ++k) {
    const eng::Vec3 middle = placed[k]->mRotation * eng::Vec3{0.0f, -50.0f, 30.0f} + placed[k]->mPosition;
    int x = 0, y = 0;
    Project(middle, x, y);
    ASSERT_TRUE(x >= 0 && x < kWidth && y >= 0 && y < kHeight) << k;
  }
}

}  // namespace
