// The search drone sent up from its van by the command "SendDrone", from the bundled prototypes
// in a window on a virtual display (ctest starts this program under zun_xvfb_run). The drone rides
// hidden on the van's roof, the van showing it through its child "drone"; sent, it plays its
// take-off, climbs to its flying height and hovers there. The picture "drone_above_carrier.png"
// is saved beside the test's build folder: the drone high above the van, the roof empty.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "game/actions/police_actions.h"
#include "game/vehicles/function_drones.h"
#include "game/vehicles/vehicle.h"
#include "tests/game/commands/command_scene_window.h"

namespace {

constexpr int kDroneWindowWidth = 700;
constexpr int kDroneWindowHeight = 600;

class DroneCommandWindow : public CommandSceneWindow {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartCommandWindow("zun-drone-commands", kDroneWindowWidth, kDroneWindowHeight));
  }
  // One tick of the objects, drawing every eighth.
  void Step(int tick) {
    scene_->TickObjects();
    scene_->StepObjectFrames(GetSceneGameSession().GetTickLength());
    if (tick % 8 == 0) DrawScene(0.4f);
  }
};

// The search's state (0 take-off, 1 lift-off, 2 climb, ...), or -1 when the drone does not search.
int SearchState(EVehicle& drone) {
  const auto* search = dynamic_cast<const EActionFindGangster*>(drone.GetCurrentAction());
  return search != nullptr ? static_cast<int>(search->GetState()) : -1;
}

TEST_F(DroneCommandWindow, TheSentDroneClimbsAboveItsVan) {
  ASSERT_NO_FATAL_FAILURE(LookAt({-1300, -900, 900}, {0, 0, 350}));
  const eng::Image empty = DrawScene(0.05f);
  auto* van = PlaceNew<EVehicle>("mod:Prototypes/Vehicles/Police/sekdf.zqp", {0.0f, 0.0f, 0.0f});
  ASSERT_NE(van, nullptr);
  auto* drone = PlaceNew<EVehicle>("mod:Prototypes/Vehicles/Police/sekd.zqp", {0.0f, 0.0f, 0.0f});
  ASSERT_NE(drone, nullptr);
  auto* module = dynamic_cast<EVehicleFunctionSEKD*>(drone->GetFunction());
  ASSERT_NE(module, nullptr);
  // Stowed: attached to the van and hidden where the van stands; the van shows the roof model.
  van->AttachObject(drone);
  drone->mHiddenPosition = {0.0f, 0.0f, 0.0f, 1.0f};
  drone->Hide();
  const float roof = van->GetBoxMax().z;

  ECommand* send = ECommandRegistry::Find("SendDrone");
  ASSERT_NE(send, nullptr);
  ASSERT_TRUE(send->CheckTargetFiltered(van, van, 0));
  send->PushActionsDispatch(van, van, 0);
  ASSERT_TRUE(drone->IsCurrentAction(EActionFindGangster::kClassName));
  EXPECT_TRUE(module->mLaunched);

  // The take-off ends and the drone climbs well above the roof.
  const float flying = roof + 100.0f;
  int tick = 0;
  for (; tick < 600 && drone->mPosition.z < flying; ++tick) Step(tick);
  ASSERT_GE(drone->mPosition.z, flying) << "the drone stayed at " << drone->mPosition.z << " after " << tick
                                        << " ticks, search state " << SearchState(*drone);
  for (int more = 0; more < 8; ++more) Step(++tick);
  const eng::Image flown = DrawScene(0.5f);
  const std::string file = std::string(ZUN_TEST_OUTPUT) + "/drone_above_carrier.png";
  EXPECT_TRUE(flown.SavePng(file));
  const std::string see = "see " + file;
  // The drone is drawn high over the van; it flies where it was sent from.
  EXPECT_FALSE(drone->IsHidden()) << see;
  EXPECT_LT(std::hypot(drone->mPosition.x - van->mPosition.x, drone->mPosition.y - van->mPosition.y), 400.0f) << see;
  EXPECT_GT(ChangedAround(empty, flown, drone->mPosition, 8), 20) << see;
  // The van keeps only the recall.
  EXPECT_TRUE(van->IsCommandEnabled("CallDrone")) << see;
  EXPECT_FALSE(van->IsCommandEnabled("SendDrone")) << see;
}

}  // namespace
