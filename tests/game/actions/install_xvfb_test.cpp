// Installing and turning from the bundled prototypes in a window on a virtual display (ctest
// starts this program under zun_xvfb_run), the picture saved beside the test's build folder as
// "ladder_aim.png": the turntable ladder of "Fire/dlk01.zqp" stands on its supports before the
// burning town house and has turned, pitched and extended its ladder towards it. At the house
// when it does not burn, the turn aims at the house's object approach point, and once it has
// ended a new turn there has nothing left to do.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/render/model_entity.h"
#include "engine/render/render_world.h"
#include "game/actions/install_actions.h"
#include "game/objects/fire_object.h"
#include "game/objects/house.h"
#include "game/objects/object.h"
#include "game/vehicles/function_dlk.h"
#include "game/vehicles/vehicle.h"
#include "tests/support/scene_window_test.h"

namespace {

// A running mission, so that the house's fires may burn.
class InstallPictureMission : public SceneMission {
 public:
  bool Exists() const override { return true; }
};

constexpr int kInstallWidth = 800;
constexpr int kInstallHeight = 500;

class InstallWindow : public testsupport::SceneWindowTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartSceneWindow("zun-install", kInstallWidth, kInstallHeight));
    EVehicle::RegisterClass();
    EObject::RegisterClass();
    EHouse::RegisterClass();
    EFireObject::RegisterClass();
    session_.time = 0.0f;
    SetSceneMission(&mission_);
    scene_->LoadAnimationInfos();
  }
  void TearDown() override {
    scene_.reset();
    SetSceneMission(nullptr);
    StopSceneWindow();
  }

  InstallPictureMission mission_;

  // A game object of the prototype at the place, its fires burning when asked.
  EGenericObject* AddFromPrototype(const char* file, const eng::Vec3& at, float heading, bool burning) {
    Prototype* prototype = FindPrototype(file);
    if (prototype == nullptr) return nullptr;
    Actor* added = scene_->AddObjectFromPrototype(prototype, -1);
    if (added == nullptr || !IsGameObjectKind(added->GetKind())) return nullptr;
    auto* object = static_cast<EGenericObject*>(added);
    object->SetTransform(at, eng::EulerToMatrix({heading, 0.0f, 0.0f}));
    object->PushTransform();
    if (auto* shown = dynamic_cast<eng::ModelEntity*>(object->mEntity)) shown->SetAlwaysAnimate(true);
    for (Actor* actor : object->mFireObjects) {
      EFireObject* fire = burning ? ToFireObject(actor) : nullptr;
      if (fire == nullptr) continue;
      fire->Ignite();
      if (fire->mMaterial != nullptr) fire->mTemperature = fire->mMaterial->mMaxTemp;
    }
    return object;
  }

  // Ticks the vehicle's actions and its module, with the animations, until it has no action left.
  int RunVehicle(EVehicle& vehicle, int ticks) {
    int tick = 0;
    for (; tick < ticks && vehicle.HasActions(); ++tick) {
      session_.time += 0.05f;
      clock_.Advance(0.05f);
      eng::AdvanceAnimations(eng::GetRenderWorld(), nullptr, 0.05f);
      vehicle.TickActions();
      if (EVehicleFunction* module = vehicle.GetFunction()) module->Update();
      // The ladder's parts are not the scene's objects: their models are animated here.
      if (auto* ladder = dynamic_cast<EVehicleFunctionDLK*>(vehicle.GetFunction())) {
        for (int part = 0; part < EVehicleFunctionDLK::kPartCount; ++part) {
          const EObject* shown = ladder->GetPart(part);
          if (auto* model = shown != nullptr ? dynamic_cast<eng::ModelEntity*>(shown->mEntity) : nullptr)
            model->AdvanceAnimation(0.05f);
        }
      }
    }
    return tick;
  }
};

TEST_F(InstallWindow, TheInstalledLadderAimsAtTheBurningHouse) {
  // Looking north-east from the south-west at the house and the ladder before it.
  ASSERT_NO_FATAL_FAILURE(LookAt({-1500, -2300, 1500}, {0, -300, 300}));
  EGenericObject* house = AddFromPrototype("mod:Prototypes/Houses/Town/house01.zqp", {0, 0, 0}, 0.0f, true);
  auto* dlk = static_cast<EVehicle*>(
      AddFromPrototype("mod:Prototypes/Vehicles/Fire/dlk01.zqp", {0, -1000, 0}, 90.0f, false));
  ASSERT_NE(house, nullptr);
  ASSERT_NE(dlk, nullptr);
  if (house == nullptr || dlk == nullptr) return;
  EXPECT_TRUE(house->IsBurning());
  if (EVehicleFunction* module = dlk->GetFunction(); module != nullptr && module->mAttachedObjects.empty())
    module->OnInstall();
  auto* ladder = dynamic_cast<EVehicleFunctionDLK*>(dlk->GetFunction());
  ASSERT_NE(ladder, nullptr) << "the DLK prototype has its ladder module";
  if (ladder == nullptr) return;
  ASSERT_GT(ladder->GetMaxExtension(), 0.0f) << "the ladder's sections have their models";
  ladder->PlaceLadderParts();
  const eng::Image parked = DrawScene(0.0f);

  ASSERT_NE(dlk->PushAction<EActionInstall>(APM_APPEND, house), nullptr);
  ASSERT_NE(dlk->PushAction<EActionTurnBase>(APM_APPEND, house), nullptr);
  RunVehicle(*dlk, 2000);
  EXPECT_FALSE(dlk->HasActions()) << (dlk->GetCurrentAction() != nullptr ? dlk->GetCurrentAction()->GetName() : "");
  EXPECT_TRUE(ladder->mInstalled);
  EXPECT_EQ(ladder->GetTarget(), house);
  EXPECT_GT(ladder->mExtension, EActionTurnBase::kMinimumExtension);
  // The ladder points along the line from its base to the burning house's ladder approach point,
  // 90 above it, straight ahead of the vehicle.
  eng::Vec4 approach;
  house->GetApproachPoint(approach, dlk, install_actions::kHouseApproach, nullptr);
  const eng::Vec3 aim{approach.x, approach.y, approach.z + 90.0f};
  const eng::Vec3 base = install_actions::LadderBase(*dlk, *ladder);
  EXPECT_LT(ladder->mPitch, -2.0f) << "the ladder is raised";
  EXPECT_NEAR(ladder->mPitch, install_actions::PitchOfDirection(aim - base), 2.0f);
  EXPECT_NEAR(ladder->mYaw, 0.0f, 2.0f);

  const eng::Image aimed = DrawScene(0.0f);
  const std::string file = std::string(ZUN_TEST_OUTPUT) + "/ladder_aim.png";
  ASSERT_TRUE(aimed.SavePng(file));
  // The basket has left its rest over the cab for the air before the house front.
  const EObject* basket = ladder->GetPart(EVehicleFunctionDLK::kBasket);
  ASSERT_NE(basket, nullptr);
  if (basket == nullptr) return;
  EXPECT_GT(basket->mPosition.z, 330.0f);
  EXPECT_GT(ChangedAround(parked, aimed, basket->mPosition, 20), 100) << "see " << file;
}

// A house that does not burn is aimed at by its object approach point, not by the ladder's approach
// point of a burning house; NeedsTurn asks the same aim, so the aimed ladder needs no second turn.
TEST_F(InstallWindow, AnAimedLadderNeedsNoSecondTurnAtAHouseThatDoesNotBurn) {
  EGenericObject* house = AddFromPrototype("mod:Prototypes/Houses/Town/house01.zqp", {0, 0, 0}, 0.0f, false);
  auto* dlk = static_cast<EVehicle*>(
      AddFromPrototype("mod:Prototypes/Vehicles/Fire/dlk01.zqp", {0, -1000, 0}, 90.0f, false));
  ASSERT_NE(house, nullptr);
  ASSERT_NE(dlk, nullptr);
  if (house == nullptr || dlk == nullptr) return;
  ASSERT_FALSE(house->IsBurning());
  if (EVehicleFunction* module = dlk->GetFunction(); module != nullptr && module->mAttachedObjects.empty())
    module->OnInstall();
  auto* ladder = dynamic_cast<EVehicleFunctionDLK*>(dlk->GetFunction());
  ASSERT_NE(ladder, nullptr);
  if (ladder == nullptr) return;
  ladder->PlaceLadderParts();
  ASSERT_NE(dlk->PushAction<EActionTurnBase>(APM_APPEND, house), nullptr);
  RunVehicle(*dlk, 2000);
  ASSERT_FALSE(dlk->HasActions());
  EXPECT_LT(ladder->mPitch, -5.0f) << "the ladder is raised";
  EActionTurnBase probe;
  ASSERT_TRUE(probe.Init(dlk, house));
  EXPECT_FALSE(probe.NeedsTurn()) << "pitch " << ladder->mPitch << " yaw " << ladder->mYaw << " extension "
                                  << ladder->mExtension;
  ASSERT_NE(dlk->PushAction<EActionTurnBase>(APM_APPEND, house), nullptr);
  EXPECT_EQ(RunVehicle(*dlk, 100), 1);
}

}  // namespace
