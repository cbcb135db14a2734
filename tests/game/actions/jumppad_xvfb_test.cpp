// The jump pad from the bundled prototypes in a window on a virtual display (ctest starts this
// program under zun_xvfb_run), the picture saved beside the test's build folder as "jumppad.png":
// a civilian who jumped from an upper window 400 up is in the air over the inflated pad of
// "Equipment/jumppad02.zqp", on his way down onto it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/render/model_entity.h"
#include "engine/render/render_world.h"
#include "game/actions/jump_actions.h"
#include "game/objects/object.h"
#include "game/persons/person.h"
#include "tests/support/scene_window_test.h"

namespace {

constexpr int kJumppadWidth = 640;
constexpr int kJumppadHeight = 480;

class JumppadWindow : public testsupport::SceneWindowTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartSceneWindow("zun-jumppad", kJumppadWidth, kJumppadHeight));
    EPerson::RegisterClass();
    EObject::RegisterClass();
    session_.time = 0.0f;
    scene_->LoadAnimationInfos();
  }
  void TearDown() override { StopSceneWindow(); }
};

TEST_F(JumppadWindow, AJumperIsInTheAirOverTheInflatedPad) {
  ASSERT_NO_FATAL_FAILURE(LookAt({1300, -500, 120}, {0, -100, 220}));
  Prototype* prototype = FindPrototype("mod:Prototypes/Objects/Equipment/jumppad02.zqp");
  ASSERT_NE(prototype, nullptr);
  if (prototype == nullptr) return;
  Actor* added = scene_->AddObjectFromPrototype(prototype, -1);
  ASSERT_TRUE(added != nullptr && IsGameObjectKind(added->GetKind()));
  auto* pad = static_cast<EGenericObject*>(added);
  pad->SetTransform({0.0f, 0.0f, 0.0f}, eng::Mat3{});
  pad->PushTransform();
  EXPECT_TRUE(pad->mIsJumpPad) << "the inflated pad carries the jump-pad mark";
  auto* jumper = PlaceNew<EPerson>("mod:Prototypes/Persons/Civil/man01.zqp", {0.0f, -450.0f, 0.0f});
  ASSERT_NE(jumper, nullptr);
  if (jumper == nullptr) return;
  jumper->SetPlacement(EGenericObject::kPlaceNone);
  jumper->SetHeightOffset(400.0f);
  jumper->SetTransform({0.0f, -450.0f, 400.0f}, eng::EulerToMatrix({90.0f, 0.0f, 0.0f}));
  jumper->PushTransform();
  if (auto* shown = dynamic_cast<eng::ModelEntity*>(jumper->mEntity)) shown->SetAlwaysAnimate(true);
  const eng::Image empty = DrawScene(0.0f);

  ASSERT_NE(jumper->PushAction<EActionJumpOnPad>(APM_APPEND, pad), nullptr);
  // Ticks until the jumper is over the pad, still above its top.
  const float top = pad->GetBoxMax().z;
  bool over = false;
  for (int tick = 0; tick < 400 && !over; ++tick) {
    session_.time += 0.05f;
    clock_.Advance(0.05f);
    eng::AdvanceAnimations(eng::GetRenderWorld(), nullptr, 0.05f);
    jumper->TickActions();
    over = std::hypot(jumper->mPosition.x, jumper->mPosition.y) < 150.0f && jumper->mPosition.z > top + 60.0f;
  }
  ASSERT_TRUE(over) << "at " << jumper->mPosition.x << " " << jumper->mPosition.y << " " << jumper->mPosition.z
                    << ", pad top " << top;
  jumper->PushTransform();
  const eng::Image jumping = DrawScene(0.0f);
  const std::string file = std::string(ZUN_TEST_OUTPUT) + "/jumppad.png";
  ASSERT_TRUE(jumping.SavePng(file));
  EXPECT_GT(ChangedAround(empty, jumping, jumper->mPosition + eng::Vec3{0.0f, 0.0f, 90.0f}, 25), 100) << "see " << file;
}

}  // namespace
