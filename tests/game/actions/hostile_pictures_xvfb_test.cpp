// Shots, throws and hostile animals with the bundled prototypes and emitters in a window on a
// virtual display (ctest starts this program under zun_xvfb_run), each picture saved beside the
// test's build folder and checked by the pixels its effects change:
// - "gun_shot.png": an officer's gun shot at a gangster, the muzzle flash at the officer's gun and
//   the blood where the bullet hit the gangster;
// - "flash_grenade.png": a flash grenade going off among civilians, who are stunned;
// - "burning_car.png": a burning bottle that burst beside a car, whose fire objects burn;
// - "bee_swarm.png": a bee swarm come down on a woman who waits and waves for help.
// The effects are drawn once and again hidden (or the scene before them), so that the persons'
// own animation does not count as the effect.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/model_entity.h"
#include "engine/render/render_world.h"
#include "game/actions/animal_actions.h"
#include "game/actions/fight_actions.h"
#include "game/actions/firearm_actions.h"
#include "game/actions/throw_actions.h"
#include "game/objects/fire_object.h"
#include "game/objects/object.h"
#include "game/persons/person.h"
#include "game/vehicles/vehicle.h"
#include "particles/particle_effect.h"
#include "tests/support/scene_window_test.h"

namespace {

constexpr int kHostileWidth = 640;
constexpr int kHostileHeight = 400;

// A running mission that lets every shot, flash and fire happen.
class HostilePictureMission : public SceneMission {
 public:
  bool Exists() const override { return true; }
};

class HostilePictures : public testsupport::SceneWindowTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartSceneWindow("zun-hostile-pictures", kHostileWidth, kHostileHeight));
    EVehicle::RegisterClass();
    EPerson::RegisterClass();
    EObject::RegisterClass();
    EFireObject::RegisterClass();
    SetSceneMission(&mission_);
    ASSERT_TRUE(scene_->LoadAnimationInfos());
  }
  void TearDown() override {
    if (scene_ != nullptr)
      for (EGenericObject* object : ticked_) object->ClearActions();
    SetSceneMission(nullptr);
    StopSceneWindow();
  }

  template <class T>
  T* Place(const char* file, const eng::Vec3& at, float heading) {
    T* object = PlaceNew<T>(file, at);
    if (object == nullptr) return nullptr;
    object->SetRotation(eng::EulerToMatrix({heading, 0.0f, 0.0f}));
    object->PushTransform();
    if (auto* shown = dynamic_cast<eng::ModelEntity*>(object->mEntity)) shown->SetAlwaysAnimate(true);
    ticked_.push_back(object);
    return object;
  }
  EPerson* PlacePerson(const char* file, const eng::Vec3& at, float heading) {
    EPerson* person = Place<EPerson>(file, at, heading);
    if (person != nullptr) person->SetRole(person->GetRoleType(), true);
    return person;
  }

  // One tick of the game: the clock, the clips, every placed object's actions, the fire turn and
  // a frame of the particles.
  void Tick(int ticks = 1) {
    for (int i = 0; i < ticks; ++i) {
      session_.time += 0.05f;
      eng::AdvanceAnimations(eng::GetRenderWorld(), nullptr, 0.05f);
      for (EGenericObject* object : ticked_) {
        object->TickActions();
        object->PushTransform();
      }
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
  static std::string Save(const eng::Image& picture, const char* name) {
    const std::string file = std::string(ZUN_TEST_OUTPUT) + "/" + name;
    EXPECT_TRUE(picture.SavePng(file));
    return "see " + file;
  }
  static int Burning(const EGenericObject& object) {
    int burning = 0;
    for (const Actor* actor : object.mFireObjects) {
      const EFireObject* fire = ToFireObject(actor);
      burning += fire != nullptr && fire->mBurning ? 1 : 0;
    }
    return burning;
  }

  HostilePictureMission mission_;
  FireTurn turn_;
  std::vector<EGenericObject*> ticked_;
};

TEST_F(HostilePictures, AGunShotShowsItsMuzzleFlashAndTheBlood) {
  ASSERT_NO_FATAL_FAILURE(LookAt({-20, -230, 140}, {0, 0, 105}));
  EPerson* officer = PlacePerson("mod:Prototypes/Persons/Squad/police01.zqp", {-110, 0, 0}, 0.0f);
  EPerson* gangster = PlacePerson("mod:Prototypes/Persons/Gangsters/gangster01.zqp", {110, 0, 0}, 180.0f);
  ASSERT_NE(officer, nullptr);
  ASSERT_NE(gangster, nullptr);
  if (officer == nullptr || gangster == nullptr) return;
  officer->SetUpgradeLevel(firearms::kSteadyUpgradeLevel);  // a straight shot
  // He draws his gun first, as the command "DrawWeapon" has him do.
  ASSERT_NE(officer->PushActionEquipWeapon(APM_APPEND, 1), nullptr);
  for (int tick = 0; tick < 100 && officer->HasActions(); ++tick) Tick();
  ASSERT_EQ(officer->GetEquipment(), static_cast<uint32_t>(firearms::kGun)) << "the gun is drawn";
  auto* shot = officer->PushAction<EActionShoot>(APM_APPEND, static_cast<EGenericObject*>(gangster), -1);
  ASSERT_NE(shot, nullptr);
  for (int tick = 0; tick < 60 && gangster->mHealth == gangster->mMaxHealth; ++tick) Tick();
  ASSERT_LT(gangster->mHealth, gangster->mMaxHealth) << "the shot hit";
  ParticleEffect* flash = shot->GetEffect(0);
  ParticleEffect* blood = shot->GetEffect(1);
  ASSERT_NE(flash, nullptr);
  ASSERT_NE(blood, nullptr);

  const eng::Image picture = Draw();
  const std::string see = Save(picture, "gun_shot.png");
  flash->SetVisible(false);
  blood->SetVisible(false);
  const eng::Image hidden = Draw();
  // The flash at the officer's gun, the blood at the gangster's side that was hit.
  EXPECT_GT(ChangedAround(hidden, picture, flash->GetPosition(), 10), 12) << see;
  EXPECT_GT(ChangedAround(hidden, picture, blood->GetPosition(), 14), 50) << see;
  EXPECT_LT(flash->GetPosition().x, 0.0f) << see;
  EXPECT_GT(blood->GetPosition().x, 50.0f) << see;
}

TEST_F(HostilePictures, AFlashGrenadeGoesOffAmongCiviliansAndStunsThem) {
  ASSERT_NO_FATAL_FAILURE(LookAt({0, -700, 300}, {0, 0, 60}));
  EObject* grenade = Place<EObject>("mod:Prototypes/Objects/Equipment/flashgrenade.zqp", {0, 0, 0}, 0.0f);
  std::vector<EPerson*> civilians;
  for (const eng::Vec3& at : {eng::Vec3{-160, 60, 0}, eng::Vec3{150, 90, 0}, eng::Vec3{40, 200, 0}})
    civilians.push_back(PlacePerson("mod:Prototypes/Persons/Civil/man01.zqp", at, 270.0f));
  ASSERT_NE(grenade, nullptr);
  for (EPerson* civilian : civilians) ASSERT_NE(civilian, nullptr);
  if (grenade == nullptr) return;
  auto* fuse = grenade->PushAction<EActionFlashExplosion>(APM_REPLACE, 1.0f);
  ASSERT_NE(fuse, nullptr);
  Tick(2);
  const eng::Image before = Draw();
  for (int tick = 0; tick < 40 && fuse->GetEffect() == nullptr; ++tick) Tick();
  ASSERT_NE(fuse->GetEffect(), nullptr) << "it went off";
  Tick(2);
  for (EPerson* civilian : civilians) EXPECT_TRUE(civilian->HasAction(EActionSetStunned::kClassName));

  const eng::Image picture = Draw();
  const std::string see = Save(picture, "flash_grenade.png");
  // A white cloud round the grenade, well above the ground.
  EXPECT_GT(ChangedBetween(before, picture, {-120, 0, 160}, {120, 0, 10}), 1500) << see;
}

TEST_F(HostilePictures, ABurningBottleSetsTheCarBesideItOnFire) {
  ASSERT_NO_FATAL_FAILURE(LookAt({500, -700, 450}, {0, 0, 60}));
  EVehicle* car = Place<EVehicle>("mod:Prototypes/Vehicles/Civil/car01.zqp", {0, 0, 0}, 0.0f);
  EObject* bottle = Place<EObject>("mod:Prototypes/Objects/Equipment/bottle.zqp", {0, -120, 0}, 0.0f);
  ASSERT_NE(car, nullptr);
  ASSERT_NE(bottle, nullptr);
  if (car == nullptr || bottle == nullptr) return;
  ASSERT_GT(car->mFireObjects.size(), 0u);
  Tick(2);
  const eng::Image before = Draw();
  // A car's fire needs more than the default 4000 and its cooling of one turn: a hotter bottle.
  auto* burst = bottle->PushAction<EActionCheckMolotov>(APM_REPLACE, 6000.0f, throwing::kMolotovRadius, -1);
  ASSERT_NE(burst, nullptr);
  // Landed and lying still: it bursts once its arming time is over.
  bottle->mContactOccurred = true;
  for (int tick = 0; tick < 100 && burst->GetPhase() == 0; ++tick) {
    bottle->mContactOccurred = true;
    Tick();
  }
  ASSERT_EQ(burst->GetPhase(), 1) << "it burst";
  EXPECT_GT(burst->GetHeatedCount(), 0);
  // The heat it left takes the car's fire objects up to burning; their flames grow a while.
  for (int tick = 0; tick < 1200 && Burning(*car) == 0; ++tick) Tick();
  ASSERT_GT(Burning(*car), 0) << "the car burns";
  Tick(60);

  const eng::Image picture = Draw();
  const std::string see = Save(picture, "burning_car.png");
  // Flames and smoke over the car.
  EXPECT_GT(ChangedBetween(before, picture, {-150, 0, 300}, {150, 0, 100}), 6000) << see;
}

TEST_F(HostilePictures, ABeeSwarmHangsOverItsWavingVictim) {
  ASSERT_NO_FATAL_FAILURE(LookAt({0, -420, 200}, {0, 0, 90}));
  EPerson* victim = PlacePerson("mod:Prototypes/Persons/Civil/woman01.zqp", {0, 0, 0}, 270.0f);
  EObject* swarm = Place<EObject>("mod:Prototypes/Objects/Misc/bees01.zqp", {500, 300, 0}, 0.0f);
  ASSERT_NE(victim, nullptr);
  ASSERT_NE(swarm, nullptr);
  if (victim == nullptr || swarm == nullptr) return;
  ASSERT_NE(swarm->GetParticleEffect(), nullptr) << "the swarm is a cloud of particles";
  swarm->SetHeightOffset(400.0f);
  swarm->SetTransformNoGrid({500, 300, 400}, swarm->mRotation);
  auto* attack = swarm->PushAction<EActionBeeAttack>(APM_REPLACE, static_cast<EGenericObject*>(victim), 5.0f, -1);
  ASSERT_NE(attack, nullptr);
  for (int tick = 0; tick < 200 && !attack->HasArrived(); ++tick) Tick();
  ASSERT_TRUE(attack->HasArrived());
  EXPECT_TRUE(victim->IsCurrentAction("EActionWait")) << "it waits for help";
  Tick(30);
  ASSERT_EQ(victim->GetInjuryState(), 0) << "not yet stung";

  const eng::Image picture = Draw();
  const std::string see = Save(picture, "bee_swarm.png");
  swarm->GetParticleEffect()->SetVisible(false);
  const eng::Image hidden = Draw();
  // The swarm round the woman, from her legs up over her head.
  EXPECT_GT(ChangedBetween(hidden, picture, {-50, 0, 170}, {50, 0, 20}), 1500) << see;
}

}  // namespace
