// The generated vehicles in a window on a virtual display (ctest starts this program under
// zun_xvfb_run): every vehicle family made from its bundled prototype with the program's model
// host, with its wheels and doors as parts and its lights (blue lights on the squad vehicles,
// the lights of the civil ones parked off) drawn by the light geometry pass at dusk. The picture
// is saved beside the test's build folder as "vehicles_lineup.png"; the squad vehicles then open
// their doors of every use, drawn into "vehicles_doors_open.png".
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/render/model_entity.h"
#include "game/scene/escene.h"
#include "game/scene/light_batcher.h"
#include "game/scene/light_context.h"
#include "game/scene/light_render.h"
#include "game/scene/scene_lighting.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/vehicle.h"
#include "tests/support/image_change.h"
#include "tests/support/prototype_window_test.h"
#include "game/objects/child_part.h"

namespace {

constexpr int kVehiclesLineupWidth = 960;
constexpr int kVehiclesLineupHeight = 400;

class VehiclesLineupSession : public SceneGameSession {
 public:
  bool Exists() const override { return true; }
  int GetSessionKind() const override { return 1; }
  float GetTickLength() const override { return 0.05f; }
};

struct Spot {
  const char* file;
  float x, y;
  size_t wheels, doors;
  bool blue;
};

// Back row: the long vehicles; front row: the cars. Facing right (game +x).
const Spot kSpots[] = {
    {"Civil/bus01", -1250, 700, 4, 1, false},         {"Fire/fireengine01", 0, 700, 4, 6, true},
    {"Fire/lfkf01", 900, 700, 4, 4, true},            {"Fire/fireboat01", 1750, 700, 0, 4, true},
    {"Civil/civilcar01", -1300, -150, 4, 2, false},   {"Civil/taxi01", -720, -150, 4, 4, false},
    {"Civil/deliverycar01", -100, -150, 4, 3, false}, {"Police/police01", 560, -150, 4, 6, true},
    {"Ambulance/ambulance01", 1250, -150, 4, 3, true},
};

class VehiclesLineup : public testsupport::PrototypeWindowTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartPrototypeWindow("zun-vehicles", ZUN_SOURCE_MEDIA, ZUN_BUILD_MEDIA, kVehiclesLineupWidth, kVehiclesLineupHeight));
    EVehicle::RegisterClass();
    // A game at dusk, so that the lights show.
    SetSceneGameSession(&session_);
    scene_ = std::make_unique<EScene>(false);
    scene_->LoadAnimationInfos();
    lightPass_ = setup->GetRendererNode()->AddComponent(std::make_unique<LightGeometryPass>(batcher_));
    ASSERT_NE(lightPass_, nullptr);
    lighting_.SetTimeOfDay(21, 0, 0);
    context_.lighting = &lighting_;
    context_.batcher = &batcher_;
    context_.hour = 21;
    context_.gameSession = true;
    SetLightContext(&context_);
  }

  void TearDown() override {
    scene_.reset();
    SetLightContext(nullptr);
    SetSceneGameSession(nullptr);
    StopPrototypeWindow({lightPass_});
  }

  EVehicle* Place(const Spot& spot) {
    const std::string name = std::string("mod:Prototypes/Vehicles/") + spot.file + ".zqp";
    Prototype* prototype = prototypes_->GetPrototype(BLWString(name.c_str()));
    EXPECT_NE(prototype, nullptr) << name;
    if (prototype == nullptr) return nullptr;
    auto* vehicle = new EVehicle(prototype);
    vehicle->mPosition = {spot.x, spot.y, 0.0f};
    scene_->AddActor(vehicle, false);
    EXPECT_NE(vehicle->mEntity, nullptr) << name;
    vehicle->PushTransform();
    if (auto* shown = dynamic_cast<eng::ModelEntity*>(vehicle->mEntity)) shown->SetAlwaysAnimate(true);
    return vehicle;
  }

  eng::Image Step(float seconds) {
    clock_.Advance(seconds);
    eng::AdvanceAnimations(eng::GetRenderWorld(), nullptr, seconds);
    app.GetEntities().FreeRemovedEntities();
    context_.cameraPosition = app.GetMainCamera().GetPosition();
    context_.cameraRotation = app.GetMainCamera().GetRotation();
    for (auto* node = scene_->mVehicles.First(); node != nullptr; node = scene_->mVehicles.Next(node))
      if (auto* vehicle = ToVehicle(node->mValue)) vehicle->RefreshLights(true);
    // The objects' per-frame step of the scene's update, then the visual pass.
    scene_->StepObjectFrames(GetSceneApplication().GetFrameTime());
    scene_->UpdateObjectVisuals();
    batcher_.Build();
    setup->UpdateSun(app);
    app.SetSunIntensityFactor(0.45f);
    Frame();
    return Frame();
  }

  VehiclesLineupSession session_;
  std::unique_ptr<EScene> scene_;
  eng::RendererComponent* lightPass_ = nullptr;
  ESceneLighting lighting_;
  LightBatcher batcher_;
  LightContext context_;
};

TEST_F(VehiclesLineup, GeneratedVehiclesWithWheelsDoorsAndLights) {
  ASSERT_NO_FATAL_FAILURE(LookAt({250, -2700, 800}, {250, 280, 120}));
  const eng::Image empty = Step(0.0f);
  std::vector<EVehicle*> vehicles;
  for (const Spot& spot : kSpots) {
    SCOPED_TRACE(spot.file);
    EVehicle* vehicle = Place(spot);
    ASSERT_NE(vehicle, nullptr);
    vehicles.push_back(vehicle);
    EXPECT_EQ(vehicle->mWheelStates.GetCount(), static_cast<int>(spot.wheels));
    EXPECT_EQ(vehicle->mDoorStates.GetCount(), static_cast<int>(spot.doors));
    for (const auto* parts : {&vehicle->mWheelStates, &vehicle->mDoorStates})
      for (auto* node = parts->First(); node != nullptr; node = parts->Next(node)) EXPECT_NE(node->mValue->entity, nullptr);
    EXPECT_EQ(vehicle->IsBlueLightOn(), spot.blue);
    EXPECT_FALSE(vehicle->GetLights().empty());
  }
  // The LFKF raises its mast.
  EXPECT_TRUE(vehicles[2]->HasAnimation("up"));
  Step(0.0f);
  const eng::Image picture = Step(1.0f);
  const std::string file = std::string(ZUN_TEST_OUTPUT) + "/vehicles_lineup.png";
  ASSERT_TRUE(picture.SavePng(file));
  // Each vehicle shows where it stands.
  for (size_t i = 0; i < vehicles.size(); ++i) {
    const EVehicle& vehicle = *vehicles[i];
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    Project({vehicle.mPosition.x - 150.0f, vehicle.mPosition.y, 180.0f}, x0, y0);
    Project({vehicle.mPosition.x + 150.0f, vehicle.mPosition.y, 20.0f}, x1, y1);
    EXPECT_GT(testsupport::CountChangedPixels(empty, picture, x0, y0, x1, y1), 200) << kSpots[i].file << "; see " << file;
  }
  // The squad vehicles open their crew doors, lockers and loading doors: each changes where it
  // stands.
  for (size_t i = 0; i < vehicles.size(); ++i)
    if (kSpots[i].blue)
      for (int use : {1, 2, 3})
        if (vehicles[i]->FindDoor(use, nullptr) != nullptr) vehicles[i]->OpenDoor(use, 0.5f, nullptr);
  // The window's frames carry no frame time here: the doors are moved on by hand, to open.
  for (EVehicle* vehicle : vehicles) vehicle->UpdateDoorAnimations(1.0f);
  const eng::Image open = Step(0.0f);
  const std::string openFile = std::string(ZUN_TEST_OUTPUT) + "/vehicles_doors_open.png";
  ASSERT_TRUE(open.SavePng(openFile));
  for (size_t i = 0; i < vehicles.size(); ++i) {
    if (!kSpots[i].blue || vehicles[i]->mDoorStates.GetCount() == 0) continue;
    const EVehicle& vehicle = *vehicles[i];
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    Project({vehicle.mPosition.x - 400.0f, vehicle.mPosition.y, 300.0f}, x0, y0);
    Project({vehicle.mPosition.x + 400.0f, vehicle.mPosition.y, 0.0f}, x1, y1);
    EXPECT_GT(testsupport::CountChangedPixels(picture, open, x0, y0, x1, y1), 40) << kSpots[i].file << "; see " << openFile;
  }
}

}  // namespace
