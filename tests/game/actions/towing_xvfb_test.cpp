// The tow truck taking up a wreck in a window on a virtual display (ctest starts this program
// under zun_xvfb_run), from the bundled prototypes, the picture saved beside the test's build
// folder as "tow_truck_loaded.png": once the wreck is hooked the truck shows its loaded model (a
// wreck on its bed, "Vehicles/TEC/asf2") and the wreck that stood beside it is gone from view.
#include <gtest/gtest.h>

#include <string>

#include "game/actions/action_list.h"
#include "game/actions/small_actions.h"
#include "game/actions/towing_actions.h"
#include "game/vehicles/vehicle.h"
#include "tests/support/scene_window_test.h"

namespace {

constexpr int kTowPictureWidth = 800;
constexpr int kTowPictureHeight = 480;

class TowTruckWindow : public testsupport::SceneWindowTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartSceneWindow("zun-tow-truck", kTowPictureWidth, kTowPictureHeight));
    EVehicle::RegisterClass();
  }
  void TearDown() override { StopSceneWindow(); }
};

TEST_F(TowTruckWindow, TheHookedWreckRidesOnTheTruckBed) {
  // Looking north at the truck's side from the south; the truck faces east (+x), the wreck
  // stands ahead of it.
  ASSERT_NO_FATAL_FAILURE(LookAt({250, -2000, 700}, {250, 0, 120}));
  auto* truck = PlaceNew<EVehicle>("mod:Prototypes/Vehicles/TEC/asf.zqp", {0.0f, 0.0f, 0.0f});
  auto* wreck = PlaceNew<EVehicle>("mod:Prototypes/Vehicles/Civil/civilcar01.zqp", {820.0f, 0.0f, 0.0f});
  ASSERT_NE(truck, nullptr);
  ASSERT_NE(wreck, nullptr);
  if (truck == nullptr || wreck == nullptr) return;
  ASSERT_EQ(truck->GetVehicleTypeId(), towing::kTowTruckType);
  wreck->SetWrecked(true);
  const eng::Image empty = DrawScene(0.0f);

  auto* load = truck->PushAction<EActionLoadUp>(APM_APPEND, static_cast<EGenericObject*>(wreck));
  ASSERT_NE(load, nullptr);
  if (load == nullptr) return;
  // The door's wait, the hook and the tag it runs first: the loading then waits in its last phase.
  for (int tick = 0; tick < 200; ++tick) {
    if (load->GetPhase() == EActionLoadUp::kLastPhase && truck->IsCurrentAction(EActionLoadUp::kClassName)) break;
    session_.time += session_.GetTickLength();
    truck->TickActions();
  }
  ASSERT_EQ(load->GetPhase(), EActionLoadUp::kLastPhase);
  EXPECT_EQ(wreck->mAttachedToID, truck->GetId());
  EXPECT_TRUE(wreck->IsHidden());

  const eng::Image loaded = DrawScene(0.0f);
  const std::string file = std::string(ZUN_TEST_OUTPUT) + "/tow_truck_loaded.png";
  ASSERT_TRUE(loaded.SavePng(file));
  const std::string see = "see " + file;
  // Over the bed, between the cabin and the lifting frame, the wreck's hull and burnt cabin now
  // rise above the bed's edge.
  EXPECT_GT(ChangedBetween(empty, loaded, {-250.0f, -130.0f, 240.0f}, {80.0f, -130.0f, 130.0f}), 300) << see;
  // The wreck's own place ahead of the truck shows the ground again.
  EXPECT_GT(ChangedBetween(empty, loaded, {680.0f, -90.0f, 130.0f}, {960.0f, -90.0f, 40.0f}), 300) << see;
}

}  // namespace
