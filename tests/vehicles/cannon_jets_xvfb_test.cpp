// The vehicle monitors at work in a window on a virtual display (ctest starts this program under
// zun_xvfb_run): a TLF from the bundled prototype turns its roof monitor to a burning town house
// and sprays it, and a police water cannon, switched on, finds the nearest of a crowd of civilians
// and sprays him. The picture is saved beside the test's build folder as "cannon_jets.png".
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/objects/fire_object.h"
#include "game/objects/house.h"
#include "game/objects/object.h"
#include "game/objects/prototype.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/function_cannon.h"
#include "game/vehicles/vehicle.h"
#include "particles/particle_render_gl.h"
#include "particles/waterjet.h"
#include "tests/support/scene_window_test.h"

namespace {

constexpr int kCannonJetsWidth = 960;
constexpr int kCannonJetsHeight = 480;

// A running mission that lets every fire start.
class Mission : public SceneMission {
 public:
  bool Exists() const override { return true; }
};

class CannonJetsWindow : public testsupport::SceneWindowTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartSceneWindow("zun-cannon-jets", kCannonJetsWidth, kCannonJetsHeight));
    EVehicle::RegisterClass();
    EPerson::RegisterClass();
    EHouse::RegisterClass();
    EObject::RegisterClass();
    EFireObject::RegisterClass();
    // The clock starts at 0 here.
    session_.time = 0.0f;
    SetSceneMission(&mission_);
    // The game's own jet environment draws the streams.
    SetVehicleJetEnvironment(nullptr);
  }

  void TearDown() override {
    scene_.reset();
    SetVehicleJetEnvironment(nullptr);
    SetSceneMission(nullptr);
    StopSceneWindow();
  }

  EVehicle* PlaceVehicle(const char* file, const eng::Vec3& at, float heading) {
    Prototype* prototype = FindPrototype(file);
    if (prototype == nullptr) return nullptr;
    auto* vehicle = new EVehicle(prototype);
    vehicle->mPosition = at;
    vehicle->mRotation = eng::EulerToMatrix({heading, 0.0f, 0.0f});
    scene_->AddActor(vehicle, false);
    vehicle->PushTransform();
    EVehicleFunction* module = vehicle->GetFunction();
    if (module != nullptr && module->mAttachedObjects.empty()) module->OnInstall();
    return vehicle;
  }

  EGenericObject* PlaceObject(const char* file, const eng::Vec3& at, float heading) {
    Prototype* prototype = FindPrototype(file);
    if (prototype == nullptr) return nullptr;
    Actor* added = scene_->AddObjectFromPrototype(prototype, -1);
    if (added == nullptr || !IsGameObjectKind(added->GetKind())) return nullptr;
    auto* object = static_cast<EGenericObject*>(added);
    object->SetTransform(at, eng::EulerToMatrix({heading, 0.0f, 0.0f}));
    object->PushTransform();
    return object;
  }

  // Ticks of the modules (a twentieth of a second each) with particle frames.
  void Run(const std::vector<EVehicle*>& vehicles, int ticks) {
    for (int i = 0; i < ticks; ++i) {
      session_.time += 0.05f;
      for (EVehicle* vehicle : vehicles)
        if (vehicle != nullptr && vehicle->GetFunction() != nullptr) vehicle->GetFunction()->Update();
      turn_.Tick(*scene_);
      manager_->Update();
    }
  }

  eng::Image Draw() {
    app.GetEntities().FreeRemovedEntities();
    scene_->UpdateObjectVisuals();
    Frame();
    return Frame();
  }

  Mission mission_;
  FireTurn turn_;
};

TEST_F(CannonJetsWindow, ATlfSpraysABurningHouseAndAWaterCannonACrowd) {
  ASSERT_NO_FATAL_FAILURE(LookAt({0, -3600, 1500}, {0, 600, 150}));
  // The TLF on the left, the house beyond it; the water cannon on the right, side on, facing the
  // crowd.
  EVehicle* tlf = PlaceVehicle("mod:Prototypes/Vehicles/Fire/tlf01.zqp", {-1300, -300, 0}, 90.0f);
  EGenericObject* house = PlaceObject("mod:Prototypes/Houses/Town/house01.zqp", {-1300, 1400, 0}, 0.0f);
  EVehicle* waw = PlaceVehicle("mod:Prototypes/Vehicles/Police/waw01.zqp", {400, -300, 0}, 0.0f);
  ASSERT_NE(tlf, nullptr);
  ASSERT_NE(house, nullptr);
  ASSERT_NE(waw, nullptr);
  auto* cannon = dynamic_cast<EVehicleFunctionCannon*>(tlf->GetFunction());
  auto* water = dynamic_cast<EVehicleFunctionWaW*>(waw->GetFunction());
  ASSERT_NE(cannon, nullptr);
  ASSERT_NE(water, nullptr);
  if (cannon == nullptr || water == nullptr || house == nullptr) return;
  ASSERT_NE(cannon->GetCannon(), nullptr) << "the TLF prototype has its \"cannon\" child";
  ASSERT_NE(water->GetCannon(), nullptr) << "the water cannon prototype has its \"cannon\" child";

  // The house burns on its front wall.
  auto* fire = new EFireObject(eng::Vec4{-1300.0f, 1000.0f, 150.0f, 1.0f}, 150.0f, 400.0f, "Standard");
  scene_->AddActor(fire, false);
  fire->AddLargeFireEffect("fire_large", {0, 0, 10, 1}, {0, 0, 0, 1});
  fire->Ignite();
  fire->mTemperature = fire->mMaterial != nullptr ? fire->mMaterial->mMaxTemp : fire->mTemperature;

  // A crowd of civilians in front of the water cannon.
  std::vector<EGenericObject*> crowd;
  for (const eng::Vec3& at : {eng::Vec3{1150, -280, 0}, eng::Vec3{1280, -120, 0}, eng::Vec3{1300, -430, 0},
                              eng::Vec3{1420, -250, 0}, eng::Vec3{1400, -20, 0}}) {
    EGenericObject* person = PlaceObject("mod:Prototypes/Persons/Civil/man01.zqp", at, 180.0f);
    ASSERT_NE(person, nullptr);
    if (auto* civilian = dynamic_cast<EPerson*>(person)) civilian->SetRole(PRT_CIVILIAN, true);
    crowd.push_back(person);
  }
  const eng::Image before = Draw();

  cannon->SetTarget(house, house->GetId());
  water->SetActive(true);
  Run({tlf, waw}, 60);
  ASSERT_NE(cannon->GetWaterJet(), nullptr);
  ASSERT_NE(water->GetWaterJet(), nullptr);
  EXPECT_TRUE(cannon->mAimed);
  EXPECT_TRUE(cannon->GetWaterJet()->IsActive());
  EXPECT_TRUE(water->GetWaterJet()->IsActive());
  EXPECT_EQ(water->mTargetId, crowd[0]->GetId()) << "the nearest civilian";
  const eng::Image picture = Draw();
  const std::string file = std::string(ZUN_TEST_OUTPUT) + "/cannon_jets.png";
  ASSERT_TRUE(picture.SavePng(file));
  const std::string see = "see " + file;
  EXPECT_GT(cannon->GetWaterJet()->GetPrimitiveCount(), 0);
  EXPECT_GT(water->GetWaterJet()->GetPrimitiveCount(), 0);

  // Between each monitor and its target the stream shows.
  EXPECT_GT(ChangedBetween(before, picture, {-1400, 0, 500}, {-1200, 800, 0}), 200) << see;
  EXPECT_GT(ChangedBetween(before, picture, {650, -300, 450}, {1100, -300, 0}), 150) << see;
}

}  // namespace
