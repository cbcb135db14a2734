// Two persons from the bundled prototypes in a fist fight in a window on a virtual display (ctest
// starts this program under zun_xvfb_run): a police officer has started the fight, the gangster
// has turned to face him and is held by the fight's "fistfight" placeholder, both stand where the
// picture shows them. The picture is saved beside the test's build folder as "fist_fight.png".
#include <gtest/gtest.h>

#include <string>

#include "game/actions/fight_actions.h"
#include "game/persons/person.h"
#include "tests/support/scene_window_test.h"

namespace {

constexpr int kFightWidth = 640;
constexpr int kFightHeight = 400;

class FistFightWindow : public testsupport::SceneWindowTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartSceneWindow("zun-fist-fight", kFightWidth, kFightHeight));
    EPerson::RegisterClass();
  }
  void TearDown() override { StopSceneWindow(); }
};

TEST_F(FistFightWindow, AnOfficerAndAGangsterFaceEachOtherInAFistFight) {
  ASSERT_NO_FATAL_FAILURE(LookAt({0, -500, 260}, {0, 0, 80}));
  const eng::Image empty = DrawScene(0.0f);
  auto* officer = PlaceNew<EPerson>("mod:Prototypes/Persons/Squad/police01.zqp", {-40.0f, 0.0f, 0.0f});
  auto* gangster = PlaceNew<EPerson>("mod:Prototypes/Persons/Gangsters/gangster01.zqp", {40.0f, 0.0f, 0.0f});
  ASSERT_NE(officer, nullptr);
  ASSERT_NE(gangster, nullptr);
  if (officer == nullptr || gangster == nullptr) return;
  officer->SetRole(officer->GetRoleType(), true);
  // The gangster looks away at first; the fight turns him to the officer.
  gangster->mRotation = eng::EulerToMatrix({90.0f, 0.0f, 0.0f});
  gangster->PushTransform();
  auto* fight = officer->PushAction<EActionFistFight>(APM_APPEND, static_cast<EGenericObject*>(gangster), false, 1.0f);
  ASSERT_NE(fight, nullptr);
  for (int tick = 0; tick < 40; ++tick) {
    officer->TickActions();
    gangster->TickActions();
    officer->FinishAnimations();
    gangster->FinishAnimations();
  }
  EXPECT_TRUE(officer->IsCurrentAction(EActionFistFight::kClassName));
  ASSERT_NE(gangster->GetCurrentAction(), nullptr);
  EXPECT_EQ(gangster->GetCurrentAction()->GetLabel(), BLString(brawl::kNopLabel));
  officer->PushTransform();
  gangster->PushTransform();

  const eng::Image fighting = DrawScene(0.05f);
  const std::string file = std::string(ZUN_TEST_OUTPUT) + "/fist_fight.png";
  EXPECT_TRUE(fighting.SavePng(file));
  const std::string see = "see " + file;
  // Both fighters stand in the picture, at chest height.
  EXPECT_GT(ChangedAround(empty, fighting, {-40.0f, 0.0f, 100.0f}, 8), 40) << see;
  EXPECT_GT(ChangedAround(empty, fighting, {40.0f, 0.0f, 100.0f}, 8), 40) << see;
  // They face each other.
  const eng::Vec3 officerForward = officer->mRotation * eng::Vec3{1.0f, 0.0f, 0.0f};
  const eng::Vec3 gangsterForward = gangster->mRotation * eng::Vec3{1.0f, 0.0f, 0.0f};
  EXPECT_GT(officerForward.x, 0.9f) << see;
  EXPECT_LT(gangsterForward.x, -0.9f) << "the gangster turned to the officer; " << see;
}

}  // namespace
