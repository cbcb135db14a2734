// Rescue from the air with the bundled prototypes in a window on a virtual display (ctest starts
// this program under zun_xvfb_run), each picture checked by its pixels and saved beside the
// test's build folder:
// - "winch.png": close by, a civilian sitting on the rescue helicopter's winch hook half-way up
//   ("winch_wide.png": the whole helicopter, saved when the person is not seen there).
// - "rappel.png": close by, a police officer half-way down the police rope helicopter's
//   rappelling rope, holding on with both hands above his head ("rappel_wide.png" likewise).
// The ropes' strips are checked by their corners and by their pixels along the rope.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/model_entity.h"
#include "engine/render/render_world.h"
#include "game/actions/house_actions.h"
#include "game/actions/rope_actions.h"
#include "game/actions/unit_action_support.h"
#include "game/objects/vehicle_prototype.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/vehicles/function_heli.h"
#include "game/vehicles/vehicle.h"
#include "tests/support/scene_window_test.h"

namespace {

constexpr int kRopeWidth = 640;
constexpr int kRopeHeight = 480;
constexpr float kHover = 900.0f;

using eng::Xyz;

class HeightRescuePictures : public testsupport::SceneWindowTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartSceneWindow("zun-height-rescue-pictures", kRopeWidth, kRopeHeight));
    EVehicle::RegisterClass();
    EPerson::RegisterClass();
    ASSERT_TRUE(scene_->LoadAnimationInfos());
  }
  void TearDown() override {
    if (scene_ != nullptr)
      for (EGenericObject* object : placed_) object->ClearActions();
    StopSceneWindow();
  }

  // The helicopter hovering `height` above the ground.
  static void Hover(EVehicle& heli, float height) {
    heli.SetPlacement(EGenericObject::kPlaceNone);
    heli.SetTransformNoGrid({heli.mPosition.x, heli.mPosition.y, height}, heli.mRotation);
    heli.SetHeightOffset(height);
    heli.PushTransform();
  }
  static void AnimateAlways(EGenericObject& object) {
    if (auto* shown = dynamic_cast<eng::ModelEntity*>(object.mEntity)) shown->SetAlwaysAnimate(true);
  }
  // One tick of the helicopter's actions and of its rope module; the persons' clips play on.
  void TickHeli(EVehicle& heli, const std::vector<EPerson*>& persons) {
    clock_.Advance(0.05f);
    eng::AdvanceAnimations(eng::GetRenderWorld(), nullptr, 0.05f);
    heli.TickActions();
    if (EVehicleFunction* module = heli.GetFunction()) module->Update();
    for (EPerson* person : persons) {
      person->TickActions();
      person->PushTransform();
    }
    heli.PushTransform();
  }
  eng::Image DrawAnimated(float seconds) {
    eng::AdvanceAnimations(eng::GetRenderWorld(), nullptr, seconds);
    return DrawScene(seconds);
  }
  static std::string SaveRopePicture(const eng::Image& picture, const char* name) {
    const std::string file = std::string(ZUN_TEST_OUTPUT) + "/" + name;
    EXPECT_TRUE(picture.SavePng(file));
    return "see " + file;
  }
  // A close look at the lower end of the rope, where the person hangs.
  eng::Image CloseLook(const eng::Vec3& end) {
    EXPECT_NO_FATAL_FAILURE(LookAt(end + eng::Vec3{220.0f, -420.0f, 60.0f}, end + eng::Vec3{0.0f, 0.0f, 60.0f}));
    return DrawAnimated(0.0f);
  }
  // The rope's strip is shown and reaches from its top down to its end.
  static void ExpectRopeStrip(const HeliRopeQuad& rope, const eng::Vec4& top, const eng::Vec4& end) {
    EXPECT_TRUE(rope.IsVisible());
    HeliRopeQuad::Vertex corners[4];
    ASSERT_TRUE(rope.GetVertices(corners));
    EXPECT_NEAR(corners[0].z, top.z, 1.0f);
    EXPECT_NEAR(corners[2].z, end.z, 1.0f);
    EXPECT_NEAR(corners[2].x, end.x, 5.0f);
    EXPECT_NEAR(corners[2].y, end.y, 5.0f);
  }

  // The rope's strip is drawn along its length, not only where its corners are: hiding it
  // changes the picture at points every 10 units up the rope from its lower end, at least at
  // `atLeast` of those in the picture (the person at the end may hide the lowest ones).
  void ExpectRopeDrawn(HeliRopeQuad& rope, const eng::Vec4& top, const eng::Vec4& bottom, const eng::Image& shown,
                       int atLeast, const std::string& see) {
    rope.SetVisible(false);
    const eng::Image hidden = DrawAnimated(0.0f);
    rope.SetVisible(true);
    const eng::Vec3 along = Xyz(top) - Xyz(bottom);
    const eng::Vec3 up = along.Normalized();
    int inPicture = 0, changed = 0;
    for (float above = 10.0f; above < along.Length(); above += 10.0f) {
      const eng::Vec3 at = Xyz(bottom) + up * above;
      int x = 0, y = 0;
      Project(at, x, y);
      if (x < 2 || x >= shown.GetWidth() - 2 || y < 2 || y >= shown.GetHeight() - 2) continue;
      ++inPicture;
      if (ChangedAround(hidden, shown, at, 2) >= 2) ++changed;
    }
    EXPECT_GE(changed, atLeast) << "of " << inPicture << " points of the rope in the picture; " << see;
  }

  std::vector<EGenericObject*> placed_;
};

TEST_F(HeightRescuePictures, ACivilianSitsOnTheWinchHookHalfWayUp) {
  auto* heli = PlaceNew<EVehicle>("mod:Prototypes/Vehicles/TEC/bh01.zqp", {0.0f, 0.0f, 0.0f});
  ASSERT_NE(heli, nullptr);
  if (heli == nullptr) return;
  ASSERT_EQ(heli->GetFunctionType(), rope_rescue::kRescueHeliType);
  Hover(*heli, kHover);
  auto* module = dynamic_cast<EVehicleFunctionBH*>(heli->GetFunction());
  ASSERT_NE(module, nullptr);
  if (module == nullptr) return;
  // The civilian stands below the lift arm.
  const eng::Vec3 below = heli->mRotation * module->GetRope2Attach();
  // Looking at the helicopter's right side from a little below its height.
  ASSERT_NO_FATAL_FAILURE(LookAt({900, -2100, 700}, {100, 0, 650}));
  const eng::Image empty = DrawScene(0.0f);
  auto* person = PlaceNew<EPerson>("mod:Prototypes/Persons/Civil/man01.zqp", {below.x, below.y, 0.0f});
  ASSERT_NE(person, nullptr);
  if (person == nullptr) return;
  person->SetRole(PRT_CIVILIAN, true);
  placed_ = {heli, person};
  AnimateAlways(*person);

  // The winch reaches a person standing within 30 of the helicopter's edge.
  ASSERT_LE(person->GetEdgeDistance2D(*heli), 30.0f);
  auto* winch = static_cast<EActionEvacuatePerson*>(heli->PushActionEvacuatePerson(APM_APPEND, person));
  ASSERT_NE(winch, nullptr);
  // Up to half-way: the hook has the person on it and is rising.
  for (int tick = 0; tick < 3000; ++tick) {
    TickHeli(*heli, {person});
    ASSERT_TRUE(heli->IsCurrentAction(EActionEvacuatePerson::kClassName)) << "tick " << tick;
    person->FinishAnimations();
    if (winch->GetState() == 6 && person->mPosition.z > kHover * 0.4f) break;
  }
  ASSERT_EQ(winch->GetState(), 6);
  EXPECT_EQ(person->mAirRescueState, 1);
  EXPECT_GT(person->mPosition.z, kHover * 0.4f);
  EXPECT_LT(person->mPosition.z, kHover - 100.0f);
  const eng::Image wide = DrawAnimated(0.05f);
  // The person in the air changes the picture where it hangs.
  EXPECT_GT(ChangedAround(empty, wide, person->mPosition + eng::Vec3{0.0f, 0.0f, 60.0f}, 5), 25)
      << SaveRopePicture(wide, "winch_wide.png");
  // The winch rope runs from the lift arm down to the hook above the person's head.
  ExpectRopeStrip(module->mRope2, module->mRope2Top, module->mRope2Bottom);
  EXPECT_LT(module->mRope2Bottom.z - person->mPosition.z, 250.0f);
  const eng::Image picture = CloseLook(Xyz(module->mRope2Bottom));
  const std::string see = SaveRopePicture(picture, "winch.png");
  ExpectRopeDrawn(module->mRope2, module->mRope2Top, module->mRope2Bottom, picture, 15, see);
  // Close by, the person fills the middle of the picture.
  EXPECT_GT(ChangedAround(wide, picture, person->mPosition + eng::Vec3{0.0f, 0.0f, 60.0f}, 20), 200) << see;
  heli->ClearActions();
}

TEST_F(HeightRescuePictures, AnOfficerHangsHalfWayDownTheRappellingRope) {
  // The police rope helicopter: the police helicopter's body with the rappelling rope's module.
  auto* police = dynamic_cast<VehiclePrototype*>(FindPrototype("mod:Prototypes/Vehicles/Police/phc01.zqp"));
  ASSERT_NE(police, nullptr);
  if (police == nullptr) return;
  const int32_t policeType = police->mTaskType;
  police->mTaskType = rope_rescue::kPoliceRopeHeliType;
  const int32_t policeSeats = police->mNumPassengers;
  police->mNumPassengers = 4;
  auto* heli = PlaceNew<EVehicle>("mod:Prototypes/Vehicles/Police/phc01.zqp", {0.0f, 0.0f, 0.0f});
  police->mTaskType = policeType;
  police->mNumPassengers = policeSeats;
  ASSERT_NE(heli, nullptr);
  if (heli == nullptr) return;
  Hover(*heli, kHover);
  ASSERT_NE(dynamic_cast<EVehicleFunctionSEKHC*>(heli->GetFunction()), nullptr);
  std::vector<EPerson*> officers;
  for (int k = 0; k < 2; ++k) {
    auto* officer = PlaceNew<EPerson>("mod:Prototypes/Persons/Squad/police01.zqp", {0.0f, 0.0f, 0.0f});
    ASSERT_NE(officer, nullptr);
    if (officer == nullptr) return;
    officer->SetRole(PRT_SQUAD, true);
    ASSERT_TRUE(heli->AddPassenger(officer));
    officer->SetAttachedTo(heli);
    officer->Hide();
    AnimateAlways(*officer);
    officers.push_back(officer);
  }
  placed_ = {heli, officers[0], officers[1]};
  ASSERT_NO_FATAL_FAILURE(LookAt({800, -2000, 700}, {0, 0, 600}));
  const eng::Image empty = DrawScene(0.0f);

  auto* rappel = static_cast<EActionLetDownPolice*>(heli->PushActionLetDownPolice(APM_APPEND));
  ASSERT_NE(rappel, nullptr);
  EPerson* first = officers[0];
  for (int tick = 0; tick < 3000; ++tick) {
    TickHeli(*heli, officers);
    ASSERT_TRUE(heli->IsCurrentAction(EActionLetDownPolice::kClassName)) << "tick " << tick;
    if (rappel->GetState() == 2 && first->mPosition.z < kHover * 0.55f) break;
  }
  ASSERT_EQ(rappel->GetState(), 2);
  ASSERT_EQ(rappel->GetOfficerId(), first->GetId());
  EXPECT_GT(first->mPosition.z, 150.0f);
  EXPECT_TRUE(unit_actions::IsPlaying(*first, "roping"));
  // Half a second of the clip: the hands are up on the rope (the officer's model drawn again
  // since it came out of its seat).
  AnimateAlways(*first);
  for (int frame = 0; frame < 5; ++frame) DrawAnimated(0.1f);
  const eng::Image wide = DrawAnimated(0.05f);
  EXPECT_FALSE(first->IsHidden());
  EXPECT_GT(ChangedAround(empty, wide, first->mPosition + eng::Vec3{0.0f, 0.0f, 80.0f}, 5), 25)
      << SaveRopePicture(wide, "rappel_wide.png");
  // The rope runs from the door down to the officer's hands.
  auto* rope = dynamic_cast<EVehicleFunctionSEKHC*>(heli->GetFunction());
  ASSERT_NE(rope, nullptr);
  ExpectRopeStrip(rope->mRope2, rope->mRope2Top, rope->mRope2Bottom);
  const eng::Image picture = CloseLook(Xyz(rope->mRope2Bottom));
  const std::string see = SaveRopePicture(picture, "rappel.png");
  // The lower end is behind the officer; the rope shows above his hands.
  ExpectRopeDrawn(rope->mRope2, rope->mRope2Top, rope->mRope2Bottom, picture, 4, see);
  EXPECT_GT(ChangedAround(wide, picture, first->mPosition + eng::Vec3{0.0f, 0.0f, 80.0f}, 20), 200) << see;
  heli->ClearActions();
}

}  // namespace
