// Rescue work from the bundled prototypes in a window on a virtual display (ctest starts this
// program under zun_xvfb_run), each picture checked by its pixels and saved beside the test's
// build folder:
// - "boarding_row.png": five firefighters who got out of an ambulance (type 24) standing in their
//   row beside it.
// - "treatment.png": a doctor kneeling by an injured civilian lying on the ground, healing it, the
//   medical case open on the ground beside him (its red tray showing).
// - "dog_leash.png": a rescue dog on the leash at its handler's side.
// The gas cloud's prototype makes a particle effect.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/render/model_entity.h"
#include "engine/render/render_world.h"
#include "game/actions/boarding_actions.h"
#include "game/actions/link_actions.h"
#include "game/actions/treat_actions.h"
#include "game/actions/unit_action_support.h"
#include "game/objects/object.h"
#include "game/persons/person_role.h"
#include "game/persons/person.h"
#include "game/vehicles/vehicle.h"
#include "tests/support/scene_window_test.h"

namespace {

constexpr int kRescueWidth = 640;
constexpr int kRescueHeight = 400;

class RescuePicturesWindow : public testsupport::SceneWindowTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartSceneWindow("zun-rescue-pictures", kRescueWidth, kRescueHeight));
    EVehicle::RegisterClass();
    EPerson::RegisterClass();
    EObject::RegisterClass();
  }
  void TearDown() override { StopSceneWindow(); }

  // The program animates what its view's visibility pass sees; the test has no such pass.
  static void AnimateAlways(EGenericObject& object) {
    if (auto* shown = dynamic_cast<eng::ModelEntity*>(object.mEntity)) shown->SetAlwaysAnimate(true);
  }
  // Moves the animation clock and every animated entity on, then draws.
  eng::Image DrawAnimated(float seconds) {
    clock_.Advance(seconds);
    eng::AdvanceAnimations(eng::GetRenderWorld(), nullptr, seconds);
    return DrawScene(0.0f);
  }

  // Saves the picture; the text the checks print with it.
  static std::string SaveRescuePicture(const eng::Image& picture, const char* name) {
    const std::string file = std::string(ZUN_TEST_OUTPUT) + "/" + name;
    EXPECT_TRUE(picture.SavePng(file));
    return "see " + file;
  }

  // Steps the objects' actions until none of them has any left (at most `ticks`).
  static void RunRescueActions(const std::vector<EGenericObject*>& objects, int ticks) {
    for (int tick = 0; tick < ticks; ++tick) {
      bool busy = false;
      for (EGenericObject* object : objects) {
        if (object->GetActionList().IsEmpty()) continue;
        busy = true;
        object->TickActions();
        if (auto* person = dynamic_cast<EPerson*>(object)) person->FinishAnimations();
      }
      if (!busy) return;
    }
  }
};

TEST_F(RescuePicturesWindow, FiveFirefightersStandInARowBesideTheAmbulance) {
  auto* ambulance = PlaceNew<EVehicle>("mod:Prototypes/Vehicles/Ambulance/rtw.zqp", {0.0f, 0.0f, 0.0f});
  ASSERT_NE(ambulance, nullptr);
  if (ambulance == nullptr) return;
  ASSERT_EQ(ambulance->GetFunctionType(), boarding::kRtwType);
  std::vector<EPerson*> crew;
  std::vector<EGenericObject*> stepped;
  for (int k = 0; k < 5; ++k) {
    auto* person = PlaceNew<EPerson>("mod:Prototypes/Persons/Squad/ff01.zqp", {0.0f, 0.0f, 0.0f});
    ASSERT_NE(person, nullptr);
    if (person == nullptr) return;
    // The prototype seats three and carries one: the fifth waits hidden inside all the same.
    if (!ambulance->AddPassenger(person)) ambulance->AddTransported(person);
    person->SetAttachedTo(ambulance);
    person->Hide();
    ASSERT_NE(person->PushAction<EActionLeaveCar>(APM_APPEND, static_cast<EGenericObject*>(ambulance), 5, k), nullptr);
    crew.push_back(person);
    stepped.push_back(person);
  }
  // Looking down from behind the ambulance's right side, where the row forms.
  ASSERT_NO_FATAL_FAILURE(LookAt({500, -1100, 900}, {100, -200, 40}));
  const eng::Image seated = DrawScene(0.0f);

  RunRescueActions(stepped, 200);
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    EXPECT_TRUE(crew[k]->GetActionList().IsEmpty());
    EXPECT_FALSE(crew[k]->IsHidden());
    EXPECT_LT(ambulance->FindPassengerSeat(crew[k]), 0);
  }
  const eng::Image row = DrawScene(0.05f);
  const std::string see = SaveRescuePicture(row, "boarding_row.png");
  // Each firefighter changes the picture where it stands (its body, 90 above its feet), and they
  // stand apart from each other beside the vehicle.
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    const eng::Vec3 body = crew[k]->mPosition + eng::Vec3{0.0f, 0.0f, 90.0f};
    EXPECT_GT(ChangedAround(seated, row, body, 4), 20) << see;
    const eng::Vec3 gap = crew[k]->mPosition - ambulance->mPosition;
    EXPECT_LT(gap.Length(), 700.0f) << see;
    for (int j = 0; j < k; ++j) EXPECT_GT((crew[k]->mPosition - crew[j]->mPosition).Length(), 60.0f) << see;
  }
}

TEST_F(RescuePicturesWindow, TheDoctorKneelsByThePatientWithTheCaseOpen) {
  // The persons' shared clips (kneeling, lying wounded).
  ASSERT_TRUE(scene_->LoadAnimationInfos());
  ASSERT_NO_FATAL_FAILURE(LookAt({-260, -420, 300}, {0, 0, 20}));
  const eng::Image empty = DrawScene(0.0f);
  auto* doctor = PlaceNew<EPerson>("mod:Prototypes/Persons/Squad/doctor01.zqp", {-60.0f, 0.0f, 0.0f});
  auto* patient = PlaceNew<EPerson>("mod:Prototypes/Persons/Civil/man01.zqp", {0.0f, 0.0f, 0.0f});
  ASSERT_NE(doctor, nullptr);
  ASSERT_NE(patient, nullptr);
  if (doctor == nullptr || patient == nullptr) return;
  doctor->SetRole(PRT_SQUAD, true);
  doctor->SetEquipment(treat_actions::kMedicalCase);
  // Injured, well below its full life: the doctor heals it for a while.
  patient->mInjuryState = 1;
  patient->mLife = patient->mMaxLife * 0.3f;
  patient->PlayAnimation("layingwounded01");
  auto* treat = doctor->PushAction<EActionTreatPerson>(APM_APPEND, static_cast<EGenericObject*>(patient));
  ASSERT_NE(treat, nullptr);
  // Each one-shot clip (putting the case down, kneeling) is played out at once.
  for (int tick = 0; tick < 400 && treat->GetPhase() != EActionTreatPerson::kHeal; ++tick) {
    doctor->TickActions();
    doctor->FinishAnimations();
  }
  ASSERT_EQ(treat->GetPhase(), EActionTreatPerson::kHeal);
  // A second into the healing: the kneel and the case's opening have played out.
  for (int tick = 0; tick < 20; ++tick) doctor->TickActions();
  ASSERT_TRUE(doctor->IsCurrentAction(EActionTreatPerson::kClassName));
  auto* box = dynamic_cast<EObject*>(scene_->FindActor(treat->GetCaseId()));
  ASSERT_NE(box, nullptr) << "the case lies on the ground";
  if (box == nullptr) return;
  EXPECT_EQ(doctor->GetEquipment(), 0u) << "the case left the doctor's hand";
  AnimateAlways(*doctor);
  AnimateAlways(*patient);
  AnimateAlways(*box);
  // The case's opening clip takes half a second; the doctor's kneel has played out.
  for (int frame = 0; frame < 8; ++frame) DrawAnimated(0.1f);
  const eng::Image picture = DrawAnimated(0.05f);
  const std::string see = SaveRescuePicture(picture, "treatment.png");
  EXPECT_TRUE(unit_actions::IsPlaying(*doctor, "treatinjured1")) << see;
  EXPECT_TRUE(unit_actions::IsPlaying(*box, "opening")) << see;
  // The three change the picture where they are: the kneeling doctor's chest (lower than a
  // standing man's), the patient lying on the ground and the case beside the doctor.
  EXPECT_GT(ChangedAround(empty, picture, doctor->mPosition + eng::Vec3{0.0f, 0.0f, 70.0f}, 4), 20) << see;
  EXPECT_GT(ChangedAround(empty, picture, patient->mPosition + eng::Vec3{0.0f, 0.0f, 10.0f}, 4), 20) << see;
  EXPECT_GT(ChangedAround(empty, picture, box->mPosition, 3), 10) << see;
  // The open case shows its red tray; shut, the tray is hidden inside it.
  int cx = 0, cy = 0, red = 0;
  Project(box->mPosition, cx, cy);
  for (int y = std::max(0, cy - 30); y <= std::min(kRescueHeight - 1, cy + 30); ++y) {
    for (int x = std::max(0, cx - 30); x <= std::min(kRescueWidth - 1, cx + 30); ++x) {
      const eng::Color c = picture.GetPixel(x, y);
      if (c.r > 150 && c.g < 80 && c.b < 80) ++red;
    }
  }
  EXPECT_GT(red, 15) << see;
}

TEST_F(RescuePicturesWindow, TheDogWalksOnTheLeashAtTheHandlersSide) {
  ASSERT_NO_FATAL_FAILURE(LookAt({0, -400, 260}, {0, 0, 50}));
  const eng::Image empty = DrawScene(0.0f);
  auto* handler = PlaceNew<EPerson>("mod:Prototypes/Persons/Squad/doghandler01.zqp", {0.0f, 0.0f, 0.0f});
  auto* dog = PlaceNew<EPerson>("mod:Prototypes/Persons/Ambulance/rescuedog.zqp", {90.0f, 60.0f, 0.0f});
  ASSERT_NE(handler, nullptr);
  ASSERT_NE(dog, nullptr);
  if (handler == nullptr || dog == nullptr) return;
  handler->SetRole(PRT_SQUAD, true);
  dog->SetRole(PRT_SQUAD, true);
  // The handler faces the camera's right (+x); the leash holds the dog at his side.
  handler->SetRotation(eng::RotationZ(0.0f));
  ASSERT_NE(handler->PushAction<EActionLinkPerson>(APM_APPEND, static_cast<EGenericObject*>(dog), true), nullptr);
  RunRescueActions({handler}, 20);
  ASSERT_TRUE(dog->IsLinked());
  ASSERT_EQ(handler->mCompanionID, dog->GetId());
  handler->UpdateCompanion(handler->mPosition, handler->mRotation);
  const eng::Vec3 gap = dog->mPosition - handler->mPosition;
  EXPECT_NEAR(std::hypot(gap.x, gap.y), 35.0f, 1.0f);
  const eng::Image picture = DrawScene(0.05f);
  const std::string see = SaveRescuePicture(picture, "dog_leash.png");
  EXPECT_GT(ChangedAround(empty, picture, handler->mPosition + eng::Vec3{0.0f, 0.0f, 100.0f}, 4), 20) << see;
  EXPECT_GT(ChangedAround(empty, picture, dog->mPosition + eng::Vec3{0.0f, 0.0f, 25.0f}, 4), 20) << see;
  // Where the dog stood before the link is ground again.
  EXPECT_LT(ChangedAround(empty, picture, {90.0f, 60.0f, 25.0f}, 3), 10) << see;
}

TEST_F(RescuePicturesWindow, TheGasCloudPrototypeMakesAParticleEffect) {
  auto* cloud = PlaceNew<EObject>("mod:Prototypes/Objects/Particles/gas01.zqp", {0.0f, 0.0f, 50.0f});
  ASSERT_NE(cloud, nullptr);
  if (cloud == nullptr) return;
  EXPECT_TRUE(cloud->GetPrototype()->mIsParticle);
  EXPECT_NE(cloud->GetParticleEffect(), nullptr);
}

}  // namespace
