// The fire-fighting aircraft and the fire drone in a window on a virtual display (ctest starts
// this program under zun_xvfb_run), from the bundled prototypes on flat ground: on the left the
// aircraft passes low over a fire with its water cloud falling, on the right the fire drone hovers
// and scans, marking the two burning cars under it. The picture is saved beside the test's
// build folder as "aircraft_drones.png".
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "game/actors/drone_scan.h"
#include "game/objects/fire_object.h"
#include "game/objects/prototype.h"
#include "game/scene/camera_registry.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/function_drones.h"
#include "game/vehicles/function_lf.h"
#include "game/vehicles/vehicle.h"
#include "particles/particle_effect.h"
#include "particles/particle_manager.h"
#include "tests/support/scene_window_test.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 400;

class Application final : public SceneApplication {
 public:
  float GetFrameTime() const override { return 0.1f; }
  void GetScreenSize(float& width, float& height) const override {
    width = static_cast<float>(kWidth);
    height = static_cast<float>(kHeight);
  }
};

class AircraftDronesWindow : public testsupport::SceneWindowTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartSceneWindow("zun-aircraft-drones", kWidth, kHeight));
    EVehicle::RegisterClass();
    EFireObject::RegisterClass();
    SetSceneApplication(&application_);
    DroneScanSettings::Reset();
  }

  void TearDown() override {
    scene_.reset();
    DroneScanSettings::Reset();
    SetSceneApplication(nullptr);
    StopSceneWindow();
  }

  EVehicle* Place(const char* file, const eng::Vec3& at) { return PlaceNew<EVehicle>(file, at); }

  // A burning car: its fire object burns under a large fire.
  EVehicle* BurningCar(const eng::Vec3& at) {
    EVehicle* car = Place("mod:Prototypes/Vehicles/Civil/civilcar01.zqp", at);
    if (car == nullptr) return nullptr;
    // Its box where it stands, and its grid cells there.
    scene_->mGrid.RemoveObject(car, true);
    car->SetBox(at - eng::Vec3{210.0f, 90.0f, 0.0f}, at + eng::Vec3{210.0f, 90.0f, 150.0f});
    scene_->mGrid.AddObject(car);
    EXPECT_NE(car->mFireObject, nullptr);
    if (car->mFireObject != nullptr) car->mFireObject->mBurning = true;
    if (ParticleEffect* fire = manager_->CreateEffect("fire_large")) fire->SetPosition(at + eng::Vec3{0.0f, 0.0f, 60.0f});
    return car;
  }

  // Ticks the modules and advances the particles, the scan and the visuals by `seconds`.
  eng::Image Step(float seconds) {
    for (float t = 0.0f; t < seconds; t += kParticleStep) {
      for (EVehicle* vehicle : {plane_, drone_})
        if (vehicle != nullptr && vehicle->GetFunction() != nullptr) vehicle->GetFunction()->Update();
      manager_->Update();
      scene_->UpdateDroneScanEffects();
      session_.time += kParticleStep;
    }
    return DrawScene(seconds);
  }

  Application application_;
  EVehicle* plane_ = nullptr;
  EVehicle* drone_ = nullptr;
};

TEST_F(AircraftDronesWindow, TheWaterCloudOverAFireAndTheFireDronesMarks) {
  ASSERT_NO_FATAL_FAILURE(LookAt({200, -2900, 1400}, {200, 0, 250}));
  // The fire under the plane's path, and the plane high up, far from its target.
  ParticleEffect* fire = manager_->CreateEffect("fire_large");
  ASSERT_NE(fire, nullptr);
  fire->SetPosition({-600.0f, 0.0f, 0.0f});
  plane_ = Place("mod:Prototypes/Vehicles/Fire/firefighterplane01.zqp", {-2500.0f, 0.0f, 700.0f});
  ASSERT_NE(plane_, nullptr);
  auto* plane = dynamic_cast<EVehicleFunctionLF*>(plane_->GetFunction());
  ASSERT_NE(plane, nullptr);
  if (plane == nullptr) return;
  plane->SetDropTarget({-600.0f, 0.0f, 0.0f, 1.0f});

  drone_ = Place("mod:Prototypes/Vehicles/Fire Department/FWD.zqp", {1000.0f, 0.0f, 700.0f});
  ASSERT_NE(drone_, nullptr);
  auto* drone = dynamic_cast<EVehicleFunctionFWD*>(drone_->GetFunction());
  ASSERT_NE(drone, nullptr);
  if (drone == nullptr) return;
  EVehicle* left = BurningCar({820.0f, 220.0f, 0.0f});
  EVehicle* right = BurningCar({1200.0f, -180.0f, 0.0f});
  ASSERT_NE(left, nullptr);
  ASSERT_NE(right, nullptr);
  ASSERT_NE(scene_->mCamera, nullptr);
  scene_->mCamera->SetRotationMatrix(app.GetMainCamera().GetRotation());
  const eng::Image before = Step(0.5f);
  EXPECT_FALSE(plane->mCloudActive);
  EXPECT_TRUE(drone->GetMarks().empty());

  // The plane comes over the fire, the drone is launched and hovers.
  plane_->mPosition = {-650.0f, 0.0f, 700.0f};
  plane_->PushTransform();
  drone->SetLaunched(true);
  const eng::Image picture = Step(2.5f);
  const std::string file = std::string(ZUN_TEST_OUTPUT) + "/aircraft_drones.png";
  ASSERT_TRUE(picture.SavePng(file));
  const std::string see = "see " + file;

  EXPECT_TRUE(plane->mCloudActive);
  ASSERT_NE(plane->mCloudEffect, nullptr);
  EXPECT_TRUE(plane->mDropped);
  EXPECT_TRUE(drone->mScanning);
  ASSERT_NE(drone->GetScanEffect(), nullptr);
  EXPECT_EQ(drone->GetMarks().size(), 2u);
  EXPECT_EQ(drone->GetMarks().count(left->GetId()), 1u);
  EXPECT_EQ(drone->GetMarks().count(right->GetId()), 1u);
  // The falling water between the plane and the fire, and the scan disc under the drone.
  EXPECT_GT(ChangedBetween(before, picture, {-900, 0, 650}, {-300, 0, 100}), 300) << see;
  EXPECT_GT(ChangedBetween(before, picture, {600, -300, 0}, {1400, 300, 0}), 300) << see;
}

}  // namespace
