// The turntable ladder's basket fetch in a window on a virtual display (ctest starts this program
// under zun_xvfb_run): the bundled ladder raised at a house with a firefighter in its basket who
// leads the rescued civilian beside him, both riding the raised basket. The picture is saved
// beside the test's build folder as "basket_rescue.png"; the two persons are checked by where
// they stand and by the pixels they change against the same raised basket without them.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "game/objects/house.h"
#include "game/objects/object.h"
#include "game/objects/prototype.h"
#include "game/persons/person.h"
#include "game/vehicles/function_dlk.h"
#include "game/vehicles/vehicle.h"
#include "tests/support/scene_window_test.h"

namespace {

constexpr int kBasketRescueWidth = 800;
constexpr int kBasketRescueHeight = 600;
constexpr float kBasketRescueStep = 1.0f / 30.0f;

class BasketRescuePicture : public testsupport::SceneWindowTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartSceneWindow("zun-basket-rescue", kBasketRescueWidth, kBasketRescueHeight));
    EVehicle::RegisterClass();
    EPerson::RegisterClass();
    EObject::RegisterClass();
    EHouse::RegisterClass();
    ASSERT_TRUE(scene_->LoadAnimationInfos());
  }
  void TearDown() override { StopSceneWindow(); }

  // The ladder places its basket and the basket person; the person brings the one it leads.
  static void PlaceBasket(EVehicleFunctionDLK& ladder, EPerson* leader) {
    ladder.PlaceLadderParts();
    if (leader != nullptr) {
      leader->UpdateCompanion(leader->mPosition, leader->mRotation);
      if (EGenericObject* led = leader->GetCompanion()) led->PushTransform();
      leader->PushTransform();
    }
  }
};

TEST_F(BasketRescuePicture, TheRaisedBasketCarriesTheFirefighterAndTheRescuedPerson) {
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
  auto* house = dynamic_cast<EGenericObject*>(
      scene_->AddObjectFromPrototype(FindPrototype("mod:Prototypes/Houses/Town/house01.zqp"), -1));
  ASSERT_NE(house, nullptr);
  if (house != nullptr) house->SetTransformAndPlace({-300.0f, 1500.0f, 0.0f}, eng::Mat3::Identity());

  // Installed, raised and turned a quarter to the left towards the house, extended as the unit
  // actions do; the basket stays level.
  ladder->SetInstalled(true);
  ladder->mMoving = true;
  ladder->Yaw(90.0f);
  for (int i = 0; i < 35; ++i) ladder->Pitch(-1.0f);
  while (ladder->mExtension < 500.0f) ladder->Extend(2.0f);
  ladder->mMoving = false;
  ladder->mRaised = true;
  PlaceBasket(*ladder, nullptr);
  const eng::Vec3 basket = ladder->mPlacedPosition[EVehicleFunctionDLK::kBasket];
  ASSERT_NO_FATAL_FAILURE(LookAt(basket + eng::Vec3{900.0f, -700.0f, 250.0f}, basket + eng::Vec3{0.0f, 0.0f, -60.0f}));
  const eng::Image empty = DrawScene(0.1f);

  // The firefighter stepped into the basket and leads the civilian he fetched from the house.
  auto* firefighter = PlaceNew<EPerson>("mod:Prototypes/Persons/Squad/ff01.zqp", {600.0f, -600.0f, 0.0f});
  auto* civilian = PlaceNew<EPerson>("mod:Prototypes/Persons/Civil/man01.zqp", {700.0f, -600.0f, 0.0f});
  ASSERT_NE(firefighter, nullptr);
  ASSERT_NE(civilian, nullptr);
  if (firefighter == nullptr || civilian == nullptr) {
    return;
  }
  firefighter->SetPlacement(EGenericObject::kPlaceNone);
  firefighter->SetVehicleId(vehicle->GetId());
  ladder->SetBasketPerson(firefighter);
  firefighter->SetCompanion(civilian->GetId());
  ASSERT_EQ(firefighter->GetCompanion(), civilian);
  for (int i = 0; i < 10; ++i) {
    PlaceBasket(*ladder, firefighter);
    DrawScene(kBasketRescueStep);
  }
  PlaceBasket(*ladder, firefighter);
  const eng::Image picture = DrawScene(kBasketRescueStep);
  const std::string file = std::string(ZUN_TEST_OUTPUT) + "/basket_rescue.png";
  ASSERT_TRUE(picture.SavePng(file));
  const std::string see = "see " + file;

  // Both stand in the raised basket, high above the ground: the firefighter where the basket
  // holds its person, the civilian beside him.
  const float floor = basket.z - EVehicleFunctionDLK::kPersonDrop;
  for (const EPerson* person : {firefighter, civilian}) {
    const bool isFirefighter = person == firefighter;
    SCOPED_TRACE(isFirefighter ? "firefighter" : "civilian");
    EXPECT_LT(std::hypot(person->mPosition.x - basket.x, person->mPosition.y - basket.y), 100.0f) << see;
    const float height = person->mPosition.z;
    EXPECT_NEAR(height, floor, 5.0f) << see;
    EXPECT_GT(height, 400.0f) << see;
    // Seen in the picture: the pixels around the person's middle changed from the empty basket.
    EXPECT_GT(ChangedAround(empty, picture, person->mPosition + eng::Vec3{0.0f, 0.0f, 80.0f}, 12), 20) << see;
  }
  EXPECT_EQ(ladder->GetBasketPerson(), firefighter);
  firefighter->SetCompanion(-1);
}

}  // namespace
