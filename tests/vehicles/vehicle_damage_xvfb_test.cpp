// Vehicle damage in a window on a virtual display (ctest starts this program under
// zun_xvfb_run): three civil cars from the bundled prototype on flat ground. The left one is
// defect and smokes with its smoke level near the explosion, the middle one explodes as the
// picture is taken, and the right one exploded seconds before and stands as a wreck on its
// burned patch. The picture is saved beside the test's build folder as "vehicle_damage.png".
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/render/mesh_object_pass.h"
#include "engine/render/model_entity.h"
#include "game/actors/ground_spot.h"
#include "game/objects/prototype.h"
#include "game/scene/escene.h"
#include "game/scene/mesh_batcher.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/vehicle.h"
#include "particles/particle_effect.h"
#include "particles/particle_manager.h"
#include "tests/support/flat_ground.h"
#include "tests/support/image_change.h"
#include "tests/support/prototype_window_test.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 400;

class Session : public SceneGameSession {
 public:
  bool Exists() const override { return true; }
  int GetSessionKind() const override { return 1; }
  float GetTickLength() const override { return 0.05f; }
  float GetGameTime() const override { return time; }
  float time = 100.0f;
};

class VehicleDamageWindow : public testsupport::PrototypeWindowTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(
        StartPrototypeWindow("zun-vehicle-damage", ZUN_SOURCE_MEDIA, ZUN_BUILD_MEDIA, kWidth, kHeight));
    EVehicle::RegisterClass();
    SetSceneGameSession(&session_);
    scene_ = std::make_unique<EScene>(false);
    scene_->mGrid.SetRayCaster(&ground);
    scene_->mMeshBatcher->SetEnabled(true);
    world_ = AddWorldPass();
  }

  void TearDown() override {
    scene_.reset();
    SetSceneGameSession(nullptr);
    StopPrototypeWindow({world_});
    worldPass = nullptr;
  }

  EVehicle* Place(float x) {
    Prototype* prototype = prototypes_->GetPrototype(BLWString("mod:Prototypes/Vehicles/Civil/civilcar01.zqp"));
    EXPECT_NE(prototype, nullptr);
    if (prototype == nullptr) return nullptr;
    // The wreck lies on burned ground.
    prototype->mDirtSpot = true;
    auto* vehicle = new EVehicle(prototype);
    vehicle->mPosition = {x, 0.0f, 0.0f};
    scene_->AddActor(vehicle, false);
    EXPECT_NE(vehicle->mEntity, nullptr);
    vehicle->PushTransform();
    return vehicle;
  }

  // Advances the particles and the scene's visuals by `seconds` and draws.
  eng::Image Step(float seconds) {
    for (float t = 0.0f; t < seconds; t += kParticleStep) {
      manager_->Update();
      session_.time += kParticleStep;
    }
    clock_.Advance(seconds);
    app.GetEntities().FreeRemovedEntities();
    scene_->UpdateObjectVisuals();
    scene_->Update();
    Frame();
    return Frame();
  }

  int Changed(const eng::Image& before, const eng::Image& after, const eng::Vec3& low, const eng::Vec3& high) {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    Project(low, x0, y0);
    Project(high, x1, y1);
    return testsupport::CountChangedPixels(before, after, std::min(x0, x1), std::min(y0, y1), std::max(x0, x1),
                                           std::max(y0, y1));
  }

  Session session_;
  testsupport::FlatGround ground;
  std::unique_ptr<EScene> scene_;
  eng::MeshObjectPass* world_ = nullptr;
};

TEST_F(VehicleDamageWindow, ASmokingCarAnExplodingCarAndAWreckOnItsBurnedGround) {
  ASSERT_NO_FATAL_FAILURE(LookAt({0, -1500, 700}, {0, 0, 80}));
  EVehicle* smoking = Place(-600.0f);
  EVehicle* exploding = Place(0.0f);
  EVehicle* wreck = Place(600.0f);
  ASSERT_NE(smoking, nullptr);
  ASSERT_NE(exploding, nullptr);
  ASSERT_NE(wreck, nullptr);
  Step(0.0f);
  const eng::Image intact = Step(0.1f);

  // The wreck explodes first and its fireball dies down.
  ASSERT_TRUE(wreck->Explode());
  EXPECT_TRUE(wreck->mWreck);
  EXPECT_NE(wreck->mFireEffect, nullptr);
  // The burned patch (the fully burnt state lays the prototype's own patch as well).
  const int spots = scene_->mDirtSpots.GetCount();
  EXPECT_GE(spots, 1);
  // The smoking car: defect, its smoke level near the explosion.
  smoking->SetDestroyed(true);
  ASSERT_NE(smoking->mSmokeEffect, nullptr);
  EXPECT_EQ(smoking->mSmokeEffectName, BLString("carburns01"));
  smoking->mSmokeLevel = 9.0f;
  smoking->UpdateSmokeEffect();
  Step(4.0f);
  // The middle car goes up as the picture is taken.
  ASSERT_TRUE(exploding->Explode());
  const eng::Image picture = Step(0.3f);
  const std::string file = std::string(ZUN_TEST_OUTPUT) + "/vehicle_damage.png";
  ASSERT_TRUE(picture.SavePng(file));
  const std::string see = "see " + file;

  // Smoke above the defect car, the explosion over the middle one, and the wreck with its patch.
  EXPECT_GT(Changed(intact, picture, {-800, 0, 700}, {-400, 0, 250}), 300) << see;
  EXPECT_GT(Changed(intact, picture, {-250, 0, 450}, {250, 0, 0}), 500) << see;
  EXPECT_GT(Changed(intact, picture, {330, -150, 0}, {870, 150, 0}), 300) << see;
  EXPECT_TRUE(smoking->mSmoking);
  EXPECT_FALSE(smoking->mWreck);
  EXPECT_TRUE(exploding->mWreck);
  EXPECT_EQ(scene_->mDirtSpots.GetCount(), 2 * spots);
}

}  // namespace
