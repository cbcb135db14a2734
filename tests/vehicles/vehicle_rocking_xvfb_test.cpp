// A vehicle rocking on its springs after a stop, in a window on a virtual display (ctest starts
// this program under zun_xvfb_run): two fire engines from the bundled prototype seen from the
// side on flat ground. The left one has just stopped and is caught a quarter second into its
// rocking, its body pitched forward by about two and a half degrees; the right one stands still.
// The picture is saved beside the test's build folder as "vehicle_rocking.png".
#include <gtest/gtest.h>

#include <string>

#include "game/vehicles/vehicle.h"
#include "tests/support/scene_window_test.h"

namespace {

constexpr int kVehicleRockingWidth = 800;
constexpr int kVehicleRockingHeight = 400;

class VehicleRockingWindow : public testsupport::SceneWindowTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartSceneWindow("zun-vehicle-rocking", kVehicleRockingWidth, kVehicleRockingHeight));
    EVehicle::RegisterClass();
    // The session's clock stands at 0 here.
    session_.time = 0.0f;
  }

  void TearDown() override { StopSceneWindow(); }

  EVehicle* Place(float x) { return PlaceNew<EVehicle>("mod:Prototypes/Vehicles/Fire/fireengine01.zqp", {x, 0.0f, 0.0f}); }

  eng::Image Draw() {
    app.GetEntities().FreeRemovedEntities();
    scene_->UpdateObjectVisuals();
    Frame();
    return Frame();
  }
};

TEST_F(VehicleRockingWindow, AFireEngineCaughtMidRock) {
  ASSERT_NO_FATAL_FAILURE(LookAt({0, -2600, 250}, {0, 0, 180}));
  EVehicle* rocking = Place(-500.0f);
  EVehicle* still = Place(500.0f);
  ASSERT_NE(rocking, nullptr);
  ASSERT_NE(still, nullptr);
  const eng::Image before = Draw();

  // The left engine stops and rocks for a quarter second.
  rocking->StopPathMotion();
  ASSERT_TRUE(rocking->mRocking);
  rocking->UpdateFrame(0.25f);
  const float pitch = eng::MatrixToEuler(rocking->mEntity->GetRotationMatrix()).y;
  const float height = rocking->GetBoxMax().z - rocking->GetBoxMin().z;
  EXPECT_NEAR(pitch, EVehicle::RockingPitch(height, 0.25f), 1e-3f);
  EXPECT_GT(pitch, 1.0f);
  const eng::Image picture = Draw();
  const std::string file = std::string(ZUN_TEST_OUTPUT) + "/vehicle_rocking.png";
  ASSERT_TRUE(picture.SavePng(file));
  const std::string see = "see " + file;

  // The rocking body's ends moved on the screen (its doors and wheels with it); around the
  // still one only its flashing lights may change.
  const int moved = ChangedBetween(before, picture, {-950, 0, 400}, {-50, 0, 0});
  const int stood = ChangedBetween(before, picture, {60, 0, 400}, {940, 0, 0});
  EXPECT_GT(moved, 300) << see;
  EXPECT_LT(stood, moved / 3) << see;
}

}  // namespace
