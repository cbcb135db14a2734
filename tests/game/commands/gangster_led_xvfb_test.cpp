// An officer with the handcuffs and a gangster from the bundled prototypes in a window on a
// virtual display (ctest starts this program under zun_xvfb_run): the officer, standing at the
// gangster, arrests him as the command "Arrest" has him do after his walk, and leads him; the
// gangster stands at his side. The picture is saved beside the test's build folder as
// "gangster_led.png".
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/actions/arrest_action.h"
#include "game/persons/person.h"
#include "tests/support/scene_window_test.h"

namespace {

constexpr int kLedWidth = 640;
constexpr int kLedHeight = 400;

class GangsterLedWindow : public testsupport::SceneWindowTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartSceneWindow("zun-gangster-led", kLedWidth, kLedHeight));
    EPerson::RegisterClass();
  }
  void TearDown() override { StopSceneWindow(); }
};

TEST_F(GangsterLedWindow, TheArrestedGangsterIsLedAtTheOfficersSide) {
  ASSERT_NO_FATAL_FAILURE(LookAt({0, -520, 260}, {0, 0, 80}));
  const eng::Image empty = DrawScene(0.0f);
  auto* officer = PlaceNew<EPerson>("mod:Prototypes/Persons/Squad/police01.zqp", {-60.0f, 0.0f, 0.0f});
  auto* gangster = PlaceNew<EPerson>("mod:Prototypes/Persons/Gangsters/gangster01.zqp", {-10.0f, 0.0f, 0.0f});
  ASSERT_NE(officer, nullptr);
  ASSERT_NE(gangster, nullptr);
  if (officer == nullptr || gangster == nullptr) return;
  officer->SetRole(officer->GetRoleType(), true);
  // He takes his handcuffs out first, as the command "GetHandcuffs" has him do.
  ASSERT_NE(officer->PushActionGetEquipment(APM_APPEND, nullptr, EQUIP_HANDCUFFS), nullptr);
  for (int tick = 0; tick < 200 && officer->HasActions(); ++tick) {
    officer->TickActions();
    officer->FinishAnimations();
  }
  ASSERT_EQ(officer->GetEquipment() & EQUIP_HANDCUFFS, static_cast<uint32_t>(EQUIP_HANDCUFFS)) << "the handcuffs are out";
  auto* arrest = officer->PushAction<EActionArrestPerson>(APM_APPEND, static_cast<EGenericObject*>(gangster), true);
  ASSERT_NE(arrest, nullptr);
  for (int tick = 0; tick < 200 && officer->mCompanionID != gangster->GetId(); ++tick) {
    officer->TickActions();
    gangster->TickActions();
    officer->FinishAnimations();
    gangster->FinishAnimations();
  }
  ASSERT_EQ(officer->mCompanionID, gangster->GetId()) << "the officer leads the gangster";
  EXPECT_TRUE(gangster->IsLinked());
  // Led, the gangster keeps his place at the officer's side, as the object's tick puts him.
  officer->UpdateCompanion(officer->mPosition, officer->mRotation);
  officer->PushTransform();
  gangster->PushTransform();

  const eng::Image led = DrawScene(0.05f);
  const std::string file = std::string(ZUN_TEST_OUTPUT) + "/gangster_led.png";
  EXPECT_TRUE(led.SavePng(file));
  const std::string see = "see " + file;
  const eng::Vec3 gap = gangster->mPosition - officer->mPosition;
  EXPECT_NEAR(std::hypot(gap.x, gap.y), 35.0f, 1.0f) << see;
  // Both stand in the picture, at chest height.
  const eng::Vec3 officerChest = officer->mPosition + eng::Vec3{0.0f, 0.0f, 100.0f};
  const eng::Vec3 gangsterChest = gangster->mPosition + eng::Vec3{0.0f, 0.0f, 100.0f};
  EXPECT_GT(ChangedAround(empty, led, officerChest, 8), 40) << see;
  EXPECT_GT(ChangedAround(empty, led, gangsterChest, 8), 40) << see;
  officer->ClearActions();
  gangster->ClearActions();
}

}  // namespace
