// The turntable ladder in a window on a virtual display (ctest starts this program under
// zun_xvfb_run): the bundled ladder vehicle installed, raised, turned towards a house and
// extended so that its basket stands at the house's wall, while the monitor on the basket sprays
// its jet on a burning crate in front of the house. The pictures are saved beside the test's
// build folder as "turntable_ladder_supports.png" (the supports out) and "turntable_ladder.png".
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/render/model_entity.h"
#include "engine/render/render_world.h"
#include "game/objects/fire_object.h"
#include "game/objects/house.h"
#include "game/objects/object.h"
#include "game/objects/prototype.h"
#include "game/vehicles/function_dlk.h"
#include "game/vehicles/vehicle.h"
#include "particles/game_entities.h"
#include "particles/particle_manager.h"
#include "particles/waterjet.h"
#include "tests/support/scene_window_test.h"

namespace {

constexpr int kTurntableLadderWidth = 800;
constexpr int kTurntableLadderHeight = 500;
constexpr float kTurntableLadderStep = 1.0f / 30.0f;

class TurntableLadderWindow : public testsupport::SceneWindowTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartSceneWindow("zun-turntable-ladder", kTurntableLadderWidth, kTurntableLadderHeight));
    EVehicle::RegisterClass();
    EObject::RegisterClass();
    EHouse::RegisterClass();
    EFireObject::RegisterClass();
  }

  void TearDown() override { StopSceneWindow(); }

  EGenericObject* PlaceObject(const char* file, const eng::Vec3& at) {
    Prototype* prototype = FindPrototype(file);
    if (prototype == nullptr) return nullptr;
    auto* object = dynamic_cast<EGenericObject*>(scene_->AddObjectFromPrototype(prototype, -1));
    EXPECT_NE(object, nullptr) << file;
    if (object != nullptr) object->SetTransformAndPlace(at, eng::Mat3::Identity());
    return object;
  }

  // Advances the particles, the ticks and the visuals by `seconds` and draws.
  eng::Image Step(float seconds) {
    AdvanceTicks(seconds);
    return DrawScene(seconds);
  }
  // The same undrawn: the frames between the pictures.
  void Advance(float seconds) {
    AdvanceTicks(seconds);
    StepScene(seconds);
  }
  void AdvanceTicks(float seconds) {
    for (float t = 0.0f; t < seconds; t += kTurntableLadderStep) {
      manager_->Update();
      session_.time += kTurntableLadderStep;
    }
  }
};

TEST_F(TurntableLadderWindow, ARaisedLadderAtAWindowSpraysAFire) {
  ASSERT_NO_FATAL_FAILURE(LookAt({2600, -1500, 900}, {0, 700, 450}));
  Prototype* prototype = FindPrototype("mod:Prototypes/Vehicles/Fire/dlk01.zqp");
  ASSERT_NE(prototype, nullptr);
  auto* vehicle = new EVehicle(prototype);
  vehicle->mPosition = {0.0f, 0.0f, 0.0f};
  scene_->AddActor(vehicle, false);
  vehicle->PushTransform();
  auto* ladder = dynamic_cast<EVehicleFunctionDLK*>(vehicle->GetFunction());
  ASSERT_NE(ladder, nullptr);
  if (ladder == nullptr) {
    return;
  }
  // Every part came from the prototype with its model.
  for (int i = 0; i < EVehicleFunctionDLK::kPartCount; ++i) {
    EXPECT_NE(ladder->GetPart(i), nullptr) << EVehicleFunctionDLK::kPartNames[i];
  }
  EXPECT_GT(ladder->mSectionLength[0], 400.0f);
  EGenericObject* house = PlaceObject("mod:Prototypes/Houses/Town/house01.zqp", {-300.0f, 1500.0f, 0.0f});
  EGenericObject* crate = PlaceObject("mod:Prototypes/Objects/Misc/crate.zqp", {700.0f, 900.0f, 0.0f});
  ASSERT_NE(house, nullptr);
  ASSERT_NE(crate, nullptr);
  if (crate != nullptr) {
    for (Actor* actor : crate->mFireObjects) {
      if (EFireObject* fire = ToFireObject(actor)) {
        fire->Ignite();
      }
    }
  }
  ladder->PlaceLadderParts();
  const eng::Image before = Step(0.1f);
  const eng::Vec3 restBasket = ladder->mPlacedPosition[EVehicleFunctionDLK::kBasket];

  // The install's first phase: the supports slide out to both sides on the body's clip, which
  // ends after its two seconds. The feet on the near side stand out beside the body.
  vehicle->PlayAnimation("dlk_support_out");
  EXPECT_FALSE(vehicle->IsPlayingAnimationDone());
  // Advanced with no view: the install waits for the clip, so it plays on out of sight too.
  for (int i = 0; i < 50; ++i) eng::AdvanceAnimations(eng::GetRenderWorld(), nullptr, 0.05f);
  const eng::Image supports = Step(0.1f);
  EXPECT_TRUE(vehicle->IsPlayingAnimationDone());
  const std::string supportsFile = std::string(ZUN_TEST_OUTPUT) + "/turntable_ladder_supports.png";
  ASSERT_TRUE(supports.SavePng(supportsFile));
  EXPECT_GT(ChangedBetween(before, supports, {-450.0f, -230.0f, 0.0f}, {250.0f, -180.0f, 20.0f}), 30)
      << "see " << supportsFile;

  // Installed, raised, turned a quarter to the left towards the house and extended in steps of 2
  // as the unit actions do.
  ladder->SetInstalled(true);
  ladder->mMoving = true;
  ladder->Yaw(90.0f);
  for (int i = 0; i < 35; ++i) ladder->Pitch(-1.0f);
  while (ladder->mExtension < 500.0f) ladder->Extend(2.0f);
  ladder->mMoving = false;
  ladder->mRaised = true;
  ladder->mCannonInUse = true;
  ladder->SetJetTarget(crate);
  for (int i = 0; i < 40; ++i) {
    ladder->PlaceLadderParts();
    Advance(kTurntableLadderStep);
  }
  const eng::Image picture = Step(kTurntableLadderStep);
  const std::string file = std::string(ZUN_TEST_OUTPUT) + "/turntable_ladder.png";
  ASSERT_TRUE(picture.SavePng(file));
  const std::string see = "see " + file;

  // The basket went up and over to the house's side, level.
  const eng::Vec3 basket = ladder->mPlacedPosition[EVehicleFunctionDLK::kBasket];
  EXPECT_GT(basket.z, restBasket.z + 400.0f) << see;
  EXPECT_GT(basket.y, 600.0f) << see;
  EXPECT_NEAR(ladder->mPlacedRotation[EVehicleFunctionDLK::kBasket].Column(2).z, 1.0f, 1e-3f);
  // The jet runs from the monitor towards the crate and shows.
  WaterJetRenderer* jet = ladder->GetWaterJet();
  ASSERT_NE(jet, nullptr);
  if (jet != nullptr) {
    EXPECT_TRUE(jet->IsActive());
    ASSERT_GT(jet->GetPointCount(), 2);
    const eng::Vec4& mid = jet->GetPoint(jet->GetPointCount() / 2);
    EXPECT_GT(ChangedAround(before, picture, {mid.x, mid.y, mid.z}, 12), 10) << see;
  }
  // A pick on a placed part finds the vehicle's entity.
  if (EObject* basketPart = ladder->GetPart(EVehicleFunctionDLK::kBasket)) {
    auto* entity = dynamic_cast<BaseGameEntity_cl*>(basketPart->mEntity);
    ASSERT_NE(entity, nullptr);
    if (entity != nullptr) {
      EXPECT_EQ(entity->GetOwnerEntity(), vehicle->mEntity);
    }
  }
  // The raised basket shows where it now stands.
  EXPECT_GT(ChangedAround(before, picture, basket, 20), 40) << see;
}

}  // namespace
