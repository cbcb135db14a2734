// The boat transporter unloading its boat at a landing stage, and the low loader setting its wheel
// loader down behind itself, from the bundled prototypes in a window on a virtual display (ctest
// starts this program under zun_xvfb_run). Three pictures of the boat are
// saved beside the test's build folder: "boat_unload_before.png" (the boat on the trailer, the
// ramp up), "boat_unload_during.png" (the ramp down, the boat gliding off the back) and
// "boat_unload_after.png" (the fire boat at the stage's far side, the trailer empty). The camera
// looks from behind the carrier's left, so that the ramp lying behind the bed faces it. The low
// loader's three are "low_loader_before.png", "low_loader_during.png" (the ramp down, the wheel
// loader rolling off the back) and "low_loader_after.png" (the ramp up again, the wheel loader
// behind the trailer).
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "game/actors/waiting_point.h"
#include "game/objects/child_part.h"
#include "game/objects/object.h"
#include "game/vehicles/function_tfmb.h"
#include "game/vehicles/vehicle.h"
#include "tests/support/scene_window_test.h"

namespace {

constexpr int kBoatUnloadWidth = 900;
constexpr int kBoatUnloadHeight = 500;
// The ramp plate's length from its hinge (the carriers' generated ramp model).
constexpr float kRampLength = 160.0f;

// The host session with the unit catalogue's boat and wheel loader: the carriers' place children
// name them.
class CatalogueSession : public testsupport::HostSession {
 public:
  bool FindVehicleUnit(const BLString& unitName, VehicleUnitEntry& entry) const override {
    const std::string name = unitName.GetText() != nullptr ? unitName.GetText() : "";
    if (name == "FMB") {
      entry.prototypeFile = BLWString(u"mod:Prototypes/Vehicles/Fire/fireboat01.zqp");
      entry.passengers = 4;
      entry.transports = 2;
      entry.speed = 900.0f;
      return true;
    }
    if (name == "RL") {
      entry.prototypeFile = BLWString(u"mod:Prototypes/Vehicles/TEC/rl01.zqp");
      entry.passengers = 1;
      return true;
    }
    return false;
  }
};

class BoatUnloadWindow : public testsupport::SceneWindowTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartSceneWindow("zun-boat-unload", kBoatUnloadWidth, kBoatUnloadHeight));
    SetSceneGameSession(&catalogue_);
    EVehicle::RegisterClass();
    EObject::RegisterClass();
    WaitingPoint::RegisterClass();
  }
  void TearDown() override { StopSceneWindow(); }

  std::string Save(const eng::Image& picture, const char* name) {
    const std::string file = std::string(ZUN_TEST_OUTPUT) + "/" + name;
    EXPECT_TRUE(picture.SavePng(file));
    return "see " + file;
  }

  // One frame of the program: the scene's update with its tick (DrawScene), preceded by the
  // objects' frame step, which the running program takes in the scene's update but which the
  // fixture's clock does not reach: it carries the entities after their movement steps and turns
  // the doors.
  eng::Image ShowFrame(float seconds) {
    scene_->StepObjectFrames(GetSceneGameSession().GetTickLength());
    return DrawScene(seconds);
  }
  // The same frame undrawn: the frames between the pictures.
  void StepFrame(float seconds) {
    scene_->StepObjectFrames(GetSceneGameSession().GetTickLength());
    StepScene(seconds);
  }

  // Where the far edge of the carrier's ramp is drawn: the ramp part's entity turned from
  // standing up (its plate reaches kRampLength up from the hinge).
  static bool RampTip(const EVehicle& carrier, eng::Vec3& hinge, eng::Vec3& tip) {
    const EPrototypeDoor* door = carrier.FindDoor(EVehicleFunctionCarrier::kRampDoor, nullptr);
    const auto* node = door != nullptr ? carrier.mDoorStates.Find(door->mId) : nullptr;
    const eng::Entity* entity = node != nullptr ? node->mValue->entity : nullptr;
    if (entity == nullptr) return false;
    hinge = entity->GetPosition();
    tip = hinge + entity->GetRotationMatrix() * eng::Vec3{0.0f, 0.0f, kRampLength};
    return true;
  }

  CatalogueSession catalogue_;
};

TEST_F(BoatUnloadWindow, TheBoatGlidesOffTheTrailerToTheStage) {
  ASSERT_NO_FATAL_FAILURE(LookAt({-2300, -2000, 1300}, {-600, 0, 80}));
  const eng::Image empty = DrawScene(0.05f);
  auto* carrier = PlaceNew<EVehicle>("mod:Prototypes/Vehicles/Fire Department/tfmb01.zqp", {0.0f, 0.0f, 0.0f});
  ASSERT_NE(carrier, nullptr);
  auto* module = carrier != nullptr ? dynamic_cast<EVehicleFunctionTFMB*>(carrier->GetFunction()) : nullptr;
  ASSERT_NE(module, nullptr);
  if (module == nullptr) {
    return;
  }
  // The bundled prototype's places: the boat rides on the bed, loaded.
  EXPECT_TRUE(module->IsLoaded());
  EVehicle* model = module->GetModel();
  ASSERT_NE(model, nullptr);
  // The landing stage behind the carrier, reaching back to the water.
  auto* stage = static_cast<WaitingPoint*>(scene_->CreateWaitingPoint());
  ASSERT_NE(stage, nullptr);
  stage->SetType(WaitingPoint::WT_TFMB_LANDING);
  stage->SetRadius(800.0f);
  stage->SetCatchmentRadius(800.0f);
  stage->SetPosition({-700.0f, 0.0f, 0.0f, 1.0f});
  stage->mActive = true;
  stage->SetDirection({-1.0f, 0.0f, 0.0f, 1.0f});
  EXPECT_TRUE(module->CanUnload());

  for (int tick = 0; tick < 3; ++tick) module->Update();
  const eng::Image before = ShowFrame(0.05f);
  const std::string seeBefore = Save(before, "boat_unload_before.png");
  // The boat is drawn on the bed, above the carrier's middle; the ramp stands up at the back.
  if (model != nullptr) {
    EXPECT_LT((model->mPosition - carrier->mPosition).Length(), 300.0f) << seeBefore;
    EXPECT_GT(ChangedAround(empty, before, model->mPosition + eng::Vec3{0.0f, 0.0f, 150.0f}, 10), 50) << seeBefore;
  }
  eng::Vec3 hinge, tip;
  ASSERT_TRUE(RampTip(*carrier, hinge, tip));
  EXPECT_NEAR(tip.z, hinge.z + kRampLength, 1.0f) << seeBefore;

  ASSERT_TRUE(module->Start(false, nullptr, stage->GetId()));
  const int32_t boatId = module->mUnloadedId;
  // Gliding off: the ramp is down and the boat is between the bed and the ground behind.
  for (int tick = 0; tick < 4000 && module->mState != EVehicleFunctionCarrier::kToPoint2; ++tick) {
    scene_->TickObjects();
    if (tick % 4 == 0) {
      StepFrame(0.2f);
    }
  }
  ASSERT_EQ(module->mState, EVehicleFunctionCarrier::kToPoint2);
  for (int tick = 0; tick < 6; ++tick) scene_->TickObjects();
  const eng::Image during = ShowFrame(0.5f);
  const std::string seeDuring = Save(during, "boat_unload_during.png");
  if (model != nullptr) {
    // Past the bed's back edge, lower than the bed, above the ground: its entity is drawn there,
    // at most one update behind.
    EXPECT_LT(model->mPosition.x, -550.0f) << seeDuring;
    EXPECT_GT(model->mPosition.x, -1100.0f) << seeDuring;
    EXPECT_GT(model->mPosition.z, 0.0f) << seeDuring;
    EXPECT_LT(model->mPosition.z, 110.0f) << seeDuring;
    ASSERT_NE(model->mEntity, nullptr);
    if (model->mEntity != nullptr) {
      EXPECT_LT((model->mEntity->GetPosition() - model->mPosition).Length(), 2.0f * EVehicleFunctionCarrier::kGlideSpeed)
          << seeDuring;
    }
    EXPECT_GT(ChangedAround(empty, during, model->mPosition + eng::Vec3{0.0f, 0.0f, 80.0f}, 10), 50) << seeDuring;
  }
  // The ramp has folded down behind the bed: its far edge rests on the ground behind the hinge.
  ASSERT_TRUE(RampTip(*carrier, hinge, tip));
  EXPECT_NEAR(tip.z, 0.0f, 15.0f) << seeDuring;
  EXPECT_LT(tip.x, hinge.x - 0.6f * kRampLength) << seeDuring;
  EXPECT_NEAR(tip.y, hinge.y, 1.0f) << seeDuring;

  for (int tick = 0; tick < 4000 && module->mState != EVehicleFunctionCarrier::kIdle; ++tick) {
    scene_->TickObjects();
    if (tick % 4 == 0) {
      StepFrame(0.2f);
    }
  }
  ASSERT_EQ(module->mState, EVehicleFunctionCarrier::kIdle);
  const eng::Image after = ShowFrame(0.5f);
  const std::string seeAfter = Save(after, "boat_unload_after.png");
  EXPECT_FALSE(module->IsLoaded()) << seeAfter;
  EVehicle* boat = ToVehicle(scene_->FindGenericObject(boatId));
  ASSERT_NE(boat, nullptr);
  if (boat != nullptr) {
    // At 0.7 of the stage's radius out along its direction, looking away from its centre, shown.
    EXPECT_NEAR(boat->mPosition.x, -700.0f - 560.0f, 130.0f) << seeAfter;
    EXPECT_FALSE(boat->HasFlag(OF_HIDDEN)) << seeAfter;
    EXPECT_TRUE(boat->IsControllable()) << seeAfter;
    EXPECT_GT(ChangedAround(empty, after, boat->mPosition + eng::Vec3{0.0f, 0.0f, 60.0f}, 10), 50) << seeAfter;
  }
  // The trailer's bed is empty: where the boat rode, the picture shows the carrier without it.
  if (model != nullptr) {
    EXPECT_TRUE(model->HasFlag(OF_HIDDEN)) << seeAfter;
  }
  EXPECT_GT(ChangedAround(before, after, carrier->mPosition + eng::Vec3{-120.0f, 0.0f, 200.0f}, 10), 30) << seeAfter;
  // The boat transporter leaves its ramp down after unloading: the plate is drawn on the ground
  // behind the bed, where the empty scene shows the ground.
  ASSERT_TRUE(RampTip(*carrier, hinge, tip));
  EXPECT_GT(ChangedAround(empty, after, hinge + (tip - hinge) * 0.75f, 6), 30) << seeAfter;
}

// The low loader opens its ramp over two seconds, rolls the wheel loader's model off the back
// and, with the real wheel loader in its place, raises the ramp again.
TEST_F(BoatUnloadWindow, TheWheelLoaderRollsOffTheLowLoader) {
  ASSERT_NO_FATAL_FAILURE(LookAt({-2300, -2000, 1300}, {-600, 0, 80}));
  const eng::Image empty = DrawScene(0.05f);
  auto* carrier = PlaceNew<EVehicle>("mod:Prototypes/Vehicles/TEC/trl01.zqp", {0.0f, 0.0f, 0.0f});
  ASSERT_NE(carrier, nullptr);
  auto* module = carrier != nullptr ? dynamic_cast<EVehicleFunctionTRL*>(carrier->GetFunction()) : nullptr;
  ASSERT_NE(module, nullptr);
  if (module == nullptr) {
    return;
  }
  EXPECT_TRUE(module->IsLoaded());
  EVehicle* model = module->GetModel();
  ASSERT_NE(model, nullptr);
  for (int tick = 0; tick < 3; ++tick) module->Update();
  const eng::Image before = ShowFrame(0.05f);
  const std::string seeBefore = Save(before, "low_loader_before.png");
  if (model != nullptr) {
    EXPECT_GT(ChangedAround(empty, before, model->mPosition + eng::Vec3{0.0f, 0.0f, 120.0f}, 10), 50) << seeBefore;
  }
  eng::Vec3 hinge, tip;
  ASSERT_TRUE(RampTip(*carrier, hinge, tip));
  EXPECT_NEAR(tip.z, hinge.z + kRampLength, 1.0f) << seeBefore;

  ASSERT_TRUE(module->Start(false, nullptr));
  const int32_t loaderId = module->mUnloadedId;
  // A frame for every tick, as the program runs at least as many frames as ticks (every fourth
  // with the scene's update, none drawn).
  const auto step = [this](int tick) {
    scene_->TickObjects();
    if (tick % 4 == 0) {
      StepFrame(0.2f);
    } else {
      scene_->StepObjectFrames(GetSceneGameSession().GetTickLength());
    }
  };
  int tick = 0;
  for (; tick < 4000 && module->mState != EVehicleFunctionCarrier::kToPoint2; ++tick) step(tick);
  ASSERT_EQ(module->mState, EVehicleFunctionCarrier::kToPoint2);
  for (int more = 0; more < 20; ++more) step(++tick);
  const eng::Image during = ShowFrame(0.5f);
  const std::string seeDuring = Save(during, "low_loader_during.png");
  if (model != nullptr) {
    // Between the first and the second way point behind the trailer, drawn where it is.
    EXPECT_LT(model->mPosition.x, -780.0f) << seeDuring;
    EXPECT_GT(model->mPosition.x, -1050.0f) << seeDuring;
    ASSERT_NE(model->mEntity, nullptr);
    if (model->mEntity != nullptr) {
      EXPECT_LT((model->mEntity->GetPosition() - model->mPosition).Length(), 2.0f * EVehicleFunctionCarrier::kGlideSpeed)
          << seeDuring;
    }
    EXPECT_GT(ChangedAround(empty, during, model->mPosition + eng::Vec3{0.0f, 0.0f, 80.0f}, 10), 50) << seeDuring;
  }
  // Two seconds have passed since the ramp began to open: it lies on the ground behind the bed.
  ASSERT_TRUE(RampTip(*carrier, hinge, tip));
  EXPECT_NEAR(tip.z, 0.0f, 15.0f) << seeDuring;
  EXPECT_LT(tip.x, hinge.x - 0.6f * kRampLength) << seeDuring;

  for (; tick < 8000 && module->mState != EVehicleFunctionCarrier::kIdle; ++tick) step(tick);
  ASSERT_EQ(module->mState, EVehicleFunctionCarrier::kIdle);
  // The ramp closes over two seconds after the wheel loader arrived.
  for (int more = 0; more < 60; ++more) step(++tick);
  const eng::Image after = ShowFrame(0.5f);
  const std::string seeAfter = Save(after, "low_loader_after.png");
  EXPECT_FALSE(module->IsLoaded()) << seeAfter;
  EVehicle* loader = ToVehicle(scene_->FindGenericObject(loaderId));
  ASSERT_NE(loader, nullptr);
  if (loader != nullptr) {
    // Behind the trailer, turned like it, shown and controllable.
    EXPECT_LT(loader->mPosition.x, carrier->mPosition.x - carrier->GetRadius2D()) << seeAfter;
    EXPECT_NEAR(loader->mPosition.y, carrier->mPosition.y, 1.0f) << seeAfter;
    EXPECT_FALSE(loader->HasFlag(OF_HIDDEN)) << seeAfter;
    EXPECT_TRUE(loader->IsControllable()) << seeAfter;
    EXPECT_GT(ChangedAround(empty, after, loader->mPosition + eng::Vec3{0.0f, 0.0f, 80.0f}, 10), 50) << seeAfter;
  }
  if (model != nullptr) {
    EXPECT_TRUE(model->HasFlag(OF_HIDDEN)) << seeAfter;
  }
  ASSERT_TRUE(RampTip(*carrier, hinge, tip));
  EXPECT_NEAR(tip.z, hinge.z + kRampLength, 1.0f) << seeAfter;
}

}  // namespace
