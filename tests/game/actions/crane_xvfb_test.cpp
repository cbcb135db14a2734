// The crane's lift from the bundled prototypes in a window on a virtual display (ctest starts this
// program under zun_xvfb_run), the picture saved beside the test's build folder as
// "crane_lift.png": the crane of "TEC/bkf01.zqp" stands on its supports and holds a crate of
// "Misc/crate.zqp" high on its hook.
#include <gtest/gtest.h>

#include <string>

#include "engine/render/model_entity.h"
#include "engine/render/render_world.h"
#include "game/actions/crane_actions.h"
#include "game/objects/object.h"
#include "game/vehicles/function_crane.h"
#include "game/vehicles/vehicle.h"
#include "tests/support/scene_window_test.h"

namespace {

constexpr int kCraneWidth = 800;
constexpr int kCraneHeight = 500;

class CraneWindow : public testsupport::SceneWindowTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartSceneWindow("zun-crane", kCraneWidth, kCraneHeight));
    EVehicle::RegisterClass();
    EObject::RegisterClass();
    session_.time = 0.0f;
    scene_->LoadAnimationInfos();
  }
  void TearDown() override {
    scene_.reset();
    StopSceneWindow();
  }

  EGenericObject* AddFromPrototype(const char* file, const eng::Vec3& at, float heading) {
    Prototype* prototype = FindPrototype(file);
    if (prototype == nullptr) return nullptr;
    Actor* added = scene_->AddObjectFromPrototype(prototype, -1);
    if (added == nullptr || !IsGameObjectKind(added->GetKind())) return nullptr;
    auto* object = static_cast<EGenericObject*>(added);
    object->SetTransform(at, eng::EulerToMatrix({heading, 0.0f, 0.0f}));
    object->PushTransform();
    return object;
  }

  // Ticks the crane's actions and its module until it has no action left.
  int RunCrane(EVehicle& crane, int ticks) {
    int tick = 0;
    for (; tick < ticks && crane.HasActions(); ++tick) {
      session_.time += 0.05f;
      clock_.Advance(0.05f);
      eng::AdvanceAnimations(eng::GetRenderWorld(), nullptr, 0.05f);
      crane.TickActions();
      if (EVehicleFunction* module = crane.GetFunction()) module->Update();
    }
    return tick;
  }
};

TEST_F(CraneWindow, TheCraneHoldsTheLiftedCrateHighOnItsHook) {
  // Looking north from the south-east at the crane and the crate before it.
  ASSERT_NO_FATAL_FAILURE(LookAt({1400, -2200, 1100}, {0, -600, 300}));
  auto* vehicle = static_cast<EVehicle*>(AddFromPrototype("mod:Prototypes/Vehicles/TEC/bkf01.zqp", {0, -1200, 0}, 90.0f));
  EGenericObject* crate = AddFromPrototype("mod:Prototypes/Objects/Misc/crate.zqp", {0, -300, 0}, 0.0f);
  ASSERT_NE(vehicle, nullptr);
  ASSERT_NE(crate, nullptr);
  if (vehicle == nullptr || crate == nullptr) return;
  if (EVehicleFunction* module = vehicle->GetFunction(); module != nullptr && module->mAttachedObjects.empty())
    module->OnInstall();
  auto* crane = dynamic_cast<EVehicleFunctionBKF*>(vehicle->GetFunction());
  ASSERT_NE(crane, nullptr) << "the BKF prototype has its crane module";
  if (crane == nullptr) return;
  // The bundled boom parts are short stand-ins: the boom gets the reach of a real crane.
  const float lengths[4] = {550.0f, 500.0f, 500.0f, 500.0f};
  for (int k = 0; k < 4; ++k)
    if (crane->mSectionLength[k] < lengths[k]) crane->mSectionLength[k] = lengths[k];
  crane->mSupportsOut = true;
  crane->ApplyPose();
  const float ground = crate->mPosition.z;
  const eng::Image parked = DrawScene(0.0f);

  ASSERT_NE(vehicle->PushAction<EActionLiftWithCrane>(APM_APPEND, crate), nullptr);
  RunCrane(*vehicle, 3000);
  EXPECT_FALSE(vehicle->HasActions());
  EXPECT_EQ(crane->GetLoad(), crate);
  EXPECT_GT(crate->mPosition.z, ground + 50.0f) << "the crate hangs above the ground";
  crane->ApplyPose();

  const eng::Image lifted = DrawScene(0.0f);
  const std::string file = std::string(ZUN_TEST_OUTPUT) + "/crane_lift.png";
  ASSERT_TRUE(lifted.SavePng(file));
  EXPECT_GT(ChangedAround(parked, lifted, crate->mPosition, 20), 100) << "see " << file;
}

}  // namespace
