// The crane in a window on a virtual display (ctest starts this program under zun_xvfb_run): the
// bundled crane aims at a bundled car, lowers its hook, takes the car and lifts it, driven step by
// step in the order of the unit actions, and holds it in the air turned part of the way to its
// drop point. The picture is saved beside the test's build folder as "crane_lift.png".
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/render/mesh_object_pass.h"
#include "game/objects/object.h"
#include "game/objects/prototype.h"
#include "game/scene/escene.h"
#include "game/scene/mesh_batcher.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/function_crane.h"
#include "game/vehicles/vehicle.h"
#include "particles/particle_manager.h"
#include "tests/support/flat_ground.h"
#include "tests/support/image_change.h"
#include "tests/support/prototype_window_test.h"

namespace {

constexpr int kCraneLiftWidth = 800;
constexpr int kCraneLiftHeight = 500;
constexpr float kStep = 1.0f / 30.0f;

class Session : public SceneGameSession {
 public:
  bool Exists() const override { return true; }
  int GetSessionKind() const override { return 1; }
  float GetTickLength() const override { return 0.05f; }
  float GetGameTime() const override { return time; }
  float time = 100.0f;
};

class CraneLiftWindow : public testsupport::PrototypeWindowTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartPrototypeWindow("zun-crane-lift", ZUN_SOURCE_MEDIA, ZUN_BUILD_MEDIA, kCraneLiftWidth, kCraneLiftHeight));
    EVehicle::RegisterClass();
    EObject::RegisterClass();
    SetSceneGameSession(&session_);
    scene_ = std::make_unique<EScene>(false);
    scene_->mGrid.SetRayCaster(&ground_);
    scene_->mMeshBatcher->SetEnabled(true);
    world_ = AddWorldPass();
  }

  void TearDown() override {
    scene_.reset();
    SetSceneGameSession(nullptr);
    StopPrototypeWindow({world_});
    worldPass = nullptr;
  }

  EVehicle* PlaceVehicle(const char* file, const eng::Vec3& at) {
    Prototype* prototype = prototypes_->GetPrototype(BLWString(file));
    EXPECT_NE(prototype, nullptr) << file;
    if (prototype == nullptr) return nullptr;
    auto* vehicle = new EVehicle(prototype);
    vehicle->mPosition = at;
    scene_->AddActor(vehicle, false);
    vehicle->PushTransform();
    return vehicle;
  }

  eng::Image Step(float seconds) {
    for (float t = 0.0f; t < seconds; t += kStep) {
      manager_->Update();
      session_.time += kStep;
    }
    clock_.Advance(seconds);
    app.GetEntities().FreeRemovedEntities();
    scene_->UpdateObjectVisuals();
    scene_->Update();
    Frame();
    return Frame();
  }

  int Changed(const eng::Image& before, const eng::Image& after, const eng::Vec3& at, int half) {
    int x = 0, y = 0;
    Project(at, x, y);
    return testsupport::CountChangedPixels(before, after, std::max(0, x - half), std::max(0, y - half),
                                           std::min(kCraneLiftWidth - 1, x + half), std::min(kCraneLiftHeight - 1, y + half));
  }

  Session session_;
  testsupport::FlatGround ground_;
  std::unique_ptr<EScene> scene_;
  eng::MeshObjectPass* world_ = nullptr;
};

TEST_F(CraneLiftWindow, TheCraneHoldsACarInTheAir) {
  ASSERT_NO_FATAL_FAILURE(LookAt({2200, -1600, 1100}, {200, 500, 250}));
  EVehicle* vehicle = PlaceVehicle("mod:Prototypes/Vehicles/TEC/bkf01.zqp", {0.0f, 0.0f, 0.0f});
  EVehicle* car = PlaceVehicle("mod:Prototypes/Vehicles/Civil/civilcar01.zqp", {-100.0f, 1000.0f, 0.0f});
  ASSERT_NE(vehicle, nullptr);
  ASSERT_NE(car, nullptr);
  if (vehicle == nullptr || car == nullptr) {
    return;
  }
  auto* crane = dynamic_cast<EVehicleFunctionBKF*>(vehicle->GetFunction());
  ASSERT_NE(crane, nullptr);
  if (crane == nullptr) {
    return;
  }
  // Every part came from the prototype with its model; the sections' lengths from their boxes.
  for (int i = 0; i < EVehicleFunctionBKF::kPartCount; ++i) {
    EXPECT_NE(crane->GetPart(i), nullptr) << EVehicleFunctionBKF::kPartNames[i];
  }
  EXPECT_GT(crane->mSectionLength[0], 500.0f);
  EXPECT_GT(crane->GetMaxExtension(), 1000.0f);
  crane->ApplyPose();
  const eng::Image before = Step(0.1f);
  const float carBottom = car->GetBoxMin().z;

  // Aim, the hook down onto the car, attach, raise; then carry part of the way.
  const auto run = [&](auto step) {
    int ticks = 0;
    while (!step() && ticks < 3000) {
      crane->ApplyPose();
      ++ticks;
    }
    crane->ApplyPose();
    return ticks < 3000;
  };
  EXPECT_TRUE(run([&] { return crane->AimAt(car, false); }));
  eng::Vec3 hookTarget;
  ASSERT_TRUE(crane->GetHookTarget(2, car, hookTarget));
  EXPECT_TRUE(run([&] { return crane->MoveHookToHeight(hookTarget.z); }));
  crane->SetLoad(car);
  ASSERT_EQ(crane->GetLoad(), car);
  eng::Vec3 raiseTarget;
  ASSERT_TRUE(crane->GetHookTarget(0, car, raiseTarget));
  EXPECT_TRUE(run([&] { return crane->RaiseLoadStep(raiseTarget.z); }));
  eng::Vec3 carry{900.0f, 600.0f, raiseTarget.z};
  for (int i = 0; i < 30; ++i) {
    crane->MoveLoadTo(carry);
    crane->ApplyPose();
  }
  for (int i = 0; i < 10; ++i) {
    crane->ApplyPose();
    Step(kStep);
  }
  const eng::Image picture = Step(kStep);
  const std::string file = std::string(ZUN_TEST_OUTPUT) + "/crane_lift.png";
  ASSERT_TRUE(picture.SavePng(file));
  const std::string see = "see " + file;

  // The car hangs clear of the ground under the hook, and shows where it now is.
  EXPECT_GT(car->GetBoxMin().z, carBottom + 20.0f) << see;
  EXPECT_TRUE(car->HasFlag(EVehicleFunctionBKF::kCarriedFlag));
  EXPECT_TRUE(crane->GetRope(0).IsVisible() || crane->mRope >= 0.0f);
  const eng::Vec3 carCentre = (car->GetBoxMin() + car->GetBoxMax()) * 0.5f;
  EXPECT_GT(Changed(before, picture, carCentre, 20), 40) << see;
  const eng::Vec3 hook = crane->ComputePose().position[EVehicleFunctionBKF::kHook];
  EXPECT_GT(Changed(before, picture, hook, 12), 10) << see;
  crane->SetLoad(nullptr);
}

}  // namespace
