// Vehicle damage in a window on a virtual display (ctest starts this program under
// zun_xvfb_run): three civil cars from the bundled prototype on flat ground. The left one is
// defect and smokes with its smoke level near the explosion, the middle one explodes as the
// picture is taken, and the right one exploded seconds before and stands as a wreck on its
// burned patch. The picture is saved beside the test's build folder as "vehicle_damage.png".
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/render/model_entity.h"
#include "game/actors/ground_spot.h"
#include "game/objects/prototype.h"
#include "game/vehicles/vehicle.h"
#include "particles/particle_effect.h"
#include "particles/particle_manager.h"
#include "tests/support/scene_window_test.h"

namespace {

constexpr int kVehicleDamageWidth = 800;
constexpr int kVehicleDamageHeight = 400;

class VehicleDamageWindow : public testsupport::SceneWindowTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartSceneWindow("zun-vehicle-damage", kVehicleDamageWidth, kVehicleDamageHeight));
    EVehicle::RegisterClass();
  }

  void TearDown() override { StopSceneWindow(); }

  EVehicle* Place(float x) {
    const char* file = "mod:Prototypes/Vehicles/Civil/civilcar01.zqp";
    Prototype* prototype = FindPrototype(file);
    if (prototype == nullptr) return nullptr;
    // The wreck lies on burned ground.
    prototype->mDirtSpot = true;
    return PlaceNew<EVehicle>(file, {x, 0.0f, 0.0f});
  }

  // Advances the particles and the scene's visuals by `seconds` and draws.
  eng::Image Step(float seconds) {
    for (float t = 0.0f; t < seconds; t += kParticleStep) {
      manager_->Update();
      session_.time += kParticleStep;
    }
    return DrawScene(seconds);
  }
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
  EXPECT_GT(ChangedBetween(intact, picture, {-800, 0, 700}, {-400, 0, 250}), 300) << see;
  EXPECT_GT(ChangedBetween(intact, picture, {-250, 0, 450}, {250, 0, 0}), 500) << see;
  EXPECT_GT(ChangedBetween(intact, picture, {330, -150, 0}, {870, 150, 0}), 300) << see;
  EXPECT_TRUE(smoking->mSmoking);
  EXPECT_FALSE(smoking->mWreck);
  EXPECT_TRUE(exploding->mWreck);
  EXPECT_EQ(scene_->mDirtSpots.GetCount(), 2 * spots);
}

}  // namespace
