// Extinguishing in a window on a virtual display (ctest starts this program under zun_xvfb_run),
// from the bundled prototypes with the default map's fire materials, the picture saved beside the
// test's build folder as "extinguish.png": half-way through the work a firefighter sprays his
// extinguisher on a burning crate and a TLF's monitor sends its jet onto another burning crate.
// Both are EActionExtinguish, stepped tick by tick with the squad role, the cannon module and the
// fire turn; the picture is taken while the crates still burn, their fire already cooled.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/render/model_entity.h"
#include "engine/render/render_world.h"
#include "game/actions/extinguish_actions.h"
#include "game/objects/fire_object.h"
#include "game/objects/material.h"
#include "game/objects/object.h"
#include "game/persons/person.h"
#include "game/persons/person_role.h"
#include "game/persons/role_squad.h"
#include "game/vehicles/function_cannon.h"
#include "game/vehicles/vehicle.h"
#include "particles/waterjet.h"
#include "tests/support/scene_window_test.h"

namespace {

constexpr int kExtinguishWidth = 960;
constexpr int kExtinguishHeight = 480;

// A running mission that lets every fire start.
class ExtinguishPictureMission : public SceneMission {
 public:
  bool Exists() const override { return true; }
};

// No sound on the virtual display.
class ExtinguishPictureSilence : public SquadSounds {
 public:
  int Play(const char16_t*, const eng::Vec3&, bool) override { return 0; }
  void Stop(int) override {}
  bool IsPlaying(int) const override { return false; }
  bool IsMuted() const override { return true; }
};

class ExtinguishWindow : public testsupport::SceneWindowTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartSceneWindow("zun-extinguish", kExtinguishWidth, kExtinguishHeight));
    EVehicle::RegisterClass();
    EPerson::RegisterClass();
    EObject::RegisterClass();
    EFireObject::RegisterClass();
    session_.time = 0.0f;
    SetSceneMission(&mission_);
    SetSquadSounds(&silence_);
    // The game's own jet environment draws the cannon's stream.
    SetVehicleJetEnvironment(nullptr);
    scene_->LoadAnimationInfos();
  }

  void TearDown() override {
    scene_.reset();
    SetVehicleJetEnvironment(nullptr);
    SetSquadSounds(nullptr);
    SetSceneMission(nullptr);
    StopSceneWindow();
  }

  // A crate of the bundled prototype whose Wood fire objects burn at full heat.
  EGenericObject* BurningCrate(const eng::Vec3& at) {
    Prototype* prototype = FindPrototype("mod:Prototypes/Objects/Misc/crate.zqp");
    if (prototype == nullptr) return nullptr;
    Actor* added = scene_->AddObjectFromPrototype(prototype, -1);
    if (added == nullptr || !IsGameObjectKind(added->GetKind())) return nullptr;
    auto* crate = static_cast<EGenericObject*>(added);
    crate->SetTransform(at, eng::Mat3{});
    crate->PushTransform();
    for (Actor* actor : crate->mFireObjects) {
      EFireObject* fire = ToFireObject(actor);
      if (fire == nullptr) continue;
      fire->Ignite();
      if (fire->mMaterial != nullptr) fire->mTemperature = fire->mMaterial->mMaxTemp;
    }
    return crate;
  }

  // Every fire object of the object that burns, and the hottest temperature among them.
  static int Burning(const EGenericObject& object, float* hottest = nullptr) {
    int burning = 0;
    float most = 0.0f;
    for (const Actor* actor : object.mFireObjects) {
      const EFireObject* fire = ToFireObject(actor);
      if (fire == nullptr || !fire->mBurning) continue;
      ++burning;
      most = std::max(most, fire->mTemperature);
    }
    if (hottest != nullptr) *hottest = most;
    return burning;
  }

  // Ticks (a twentieth of a second each): the units' actions, the firefighter's role, the
  // cannon module (unless `idleModule` is off: an idle cannon would pick the nearest fire by
  // itself), the fire turn, animations and particles.
  void Run(EPerson& firefighter, EVehicle& tlf, int ticks, bool idleModule = true) {
    for (int i = 0; i < ticks; ++i) {
      session_.time += 0.05f;
      eng::AdvanceAnimations(eng::GetRenderWorld(), nullptr, 0.05f);
      firefighter.TickActions();
      tlf.TickActions();
      firefighter.UpdateEquipmentModel();
      if (PersonRoleInfo* role = firefighter.GetRole()) role->Tick();
      EVehicleFunction* module = tlf.GetFunction();
      if (module != nullptr && (idleModule || tlf.HasActions())) module->Update();
      turn_.Tick(*scene_);
      manager_->Update();
    }
  }

  eng::Image DrawExtinguish() {
    app.GetEntities().FreeRemovedEntities();
    scene_->UpdateObjectVisuals();
    Frame();
    return Frame();
  }

  ExtinguishPictureMission mission_;
  ExtinguishPictureSilence silence_;
  FireTurn turn_;
};

TEST_F(ExtinguishWindow, HalfWayTheSprayAndTheJetReachTheBurningCrates) {
  ASSERT_NO_FATAL_FAILURE(LookAt({1900, 100, 800}, {0, 100, 80}));
  // Looking west, both units facing north (+y, to the right in the picture): the firefighter 200
  // before his crate in front, the TLF behind with its crate 900 ahead of it.
  EGenericObject* crate = BurningCrate({300, -200, 0});
  EGenericObject* crate2 = BurningCrate({-400, 600, 0});
  auto* firefighter = PlaceNew<EPerson>("mod:Prototypes/Persons/Squad/ff01.zqp", {300, -400, 0});
  auto* tlf = PlaceNew<EVehicle>("mod:Prototypes/Vehicles/Fire/tlf01.zqp", {-400, -300, 0});
  ASSERT_NE(crate, nullptr);
  ASSERT_NE(crate2, nullptr);
  ASSERT_NE(firefighter, nullptr);
  ASSERT_NE(tlf, nullptr);
  if (crate == nullptr || crate2 == nullptr || firefighter == nullptr || tlf == nullptr) return;
  firefighter->SetRotation(eng::EulerToMatrix({90.0f, 0.0f, 0.0f}));
  tlf->SetRotation(eng::EulerToMatrix({90.0f, 0.0f, 0.0f}));
  tlf->PushTransform();
  firefighter->SetRole(PRT_SQUAD, true);
  // He fetches his extinguisher from the TLF, which hands them out, standing beside it, and is put
  // back at his place before the crate.
  const eng::Vec3 place = firefighter->mPosition;
  const eng::Mat3 facing = firefighter->mRotation;
  firefighter->SetTransform({-200.0f, -300.0f, 0.0f}, facing);
  ASSERT_NE(firefighter->PushActionGetEquipment(APM_APPEND, tlf, EQUIP_EXTINGUISHER), nullptr);
  for (int tick = 0; tick < 200 && firefighter->HasActions(); ++tick) {
    session_.time += 0.05f;
    eng::AdvanceAnimations(eng::GetRenderWorld(), nullptr, 0.05f);
    firefighter->TickActions();
  }
  ASSERT_EQ(firefighter->GetEquipment(), static_cast<uint32_t>(EQUIP_EXTINGUISHER)) << "fetched from the TLF";
  firefighter->SetTransform(place, facing);
  firefighter->PushTransform();
  if (auto* shown = dynamic_cast<eng::ModelEntity*>(firefighter->mEntity)) shown->SetAlwaysAnimate(true);
  firefighter->PlayIdleAnim();
  if (EVehicleFunction* module = tlf->GetFunction(); module != nullptr && module->mAttachedObjects.empty())
    module->OnInstall();
  auto* cannon = dynamic_cast<EVehicleFunctionCannon*>(tlf->GetFunction());
  ASSERT_NE(cannon, nullptr) << "the TLF prototype has its cannon module";
  if (cannon == nullptr) return;

  // Both crates burn in full before any water (the cannon left alone: each unit fights the
  // crate it is given).
  Run(*firefighter, *tlf, 20, false);
  ASSERT_EQ(Burning(*crate), 4);
  ASSERT_EQ(Burning(*crate2), 4);
  const eng::Image before = DrawExtinguish();

  // Each with its own strength: the squad's extinguisher and the TLF's cannon.
  auto* spraying = firefighter->PushAction<EActionExtinguish>(APM_APPEND, crate, PersonRoleSquad::kExtinguisherValue);
  auto* jetting = tlf->PushAction<EActionExtinguish>(APM_APPEND, crate2, cannon->mPower);
  ASSERT_NE(spraying, nullptr);
  ASSERT_NE(jetting, nullptr);
  Run(*firefighter, *tlf, 80);

  // Half-way: both still at work on fires that still burn but no longer at full heat.
  ASSERT_TRUE(firefighter->IsCurrentAction(EActionExtinguish::kClassName));
  ASSERT_TRUE(tlf->IsCurrentAction(EActionExtinguish::kClassName));
  float hottest = 0.0f, hottest2 = 0.0f;
  EXPECT_GT(Burning(*crate, &hottest), 0);
  EXPECT_GT(Burning(*crate2, &hottest2), 0);
  auto* role = dynamic_cast<PersonRoleSquad*>(firefighter->GetRole());
  ASSERT_NE(role, nullptr);
  if (role == nullptr) return;
  EXPECT_TRUE(role->IsSprayOn());
  ASSERT_NE(cannon->GetWaterJet(), nullptr);
  EXPECT_TRUE(cannon->mAimed);
  EXPECT_TRUE(cannon->GetWaterJet()->IsActive());
  EXPECT_GT(cannon->GetWaterJet()->GetPrimitiveCount(), 0);

  const eng::Image picture = DrawExtinguish();
  const std::string file = std::string(ZUN_TEST_OUTPUT) + "/extinguish.png";
  ASSERT_TRUE(picture.SavePng(file));
  const std::string see = "see " + file;
  // The spray between the firefighter and his crate, and the jet between the TLF and the other
  // crate (the crates' own flames kept out of both boxes).
  EXPECT_GT(ChangedBetween(before, picture, {300, -370, 140}, {300, -270, 40}), 60) << see;
  EXPECT_GT(ChangedBetween(before, picture, {-400, 0, 550}, {-400, 350, 200}), 150) << see;
}

}  // namespace
