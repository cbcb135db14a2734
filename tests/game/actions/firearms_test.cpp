// Firearms: the officer's gun, the rifle and the sharp shooter, the machine gun and the scripted
// rocket, over the unit actions' world with the sound system on the loopback device, the
// emitters of the data tree, a mission that answers and notes the shot hooks and a session that
// keeps the scores it is given. The bullets meet the objects' boxes and a physics world the
// tests script.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "baselib/rand15.h"
#include "game/actions/action_cvars.h"
#include "game/actions/anim_actions.h"
#include "game/actions/find_path.h"
#include "game/actions/firearm_actions.h"
#include "game/actions/small_actions.h"
#include "game/actions/unit_action_support.h"
#include "game/actors/path.h"
#include "game/objects/object.h"
#include "game/persons/person_role.h"
#include "game/persons/role_gangster.h"
#include "particles/particle_effect.h"
#include "particles/particle_manager.h"
#include "net/netarchive.h"
#include "tests/game/actions/record_round_trip.h"
#include "tests/game/actions/sound_world.h"

namespace {

// Answers the shot hooks as the test asks and notes every call.
class FireMission : public unitactiontest::HintMission {
 public:
  bool IsShotAllowed(EGenericObject* shooter, EGenericObject* target, const eng::Vec4* position) override {
    (void)shooter;
    allowedCalls.push_back({target != nullptr ? target->GetId() : -1, position != nullptr});
    return allow;
  }
  float GetShotHitValue(EGenericObject* shooter, EPerson* person) override {
    (void)shooter;
    (void)person;
    return hitValue;
  }
  bool IsShotEffective(EGenericObject* shooter, EGenericObject* target) override {
    (void)shooter;
    (void)target;
    return effective;
  }
  bool OnShot(EGenericObject* shooter, int32_t value) override {
    (void)shooter;
    machineGunShots.push_back(value);
    return true;
  }
  struct Call {
    int32_t target;
    bool withPoint;
  };
  bool allow = true;
  float hitValue = 0.0f;
  bool effective = true;
  std::vector<Call> allowedCalls;
  std::vector<int32_t> machineGunShots;
};

// Keeps the scores a host counts.
class ScoreSession : public unitactiontest::CursorSession {
 public:
  void AddPlayerScore(int player, int scoreKind) override { scores.push_back({player, scoreKind}); }
  struct Score {
    int player;
    int kind;
  };
  std::vector<Score> scores;
};

// An engine entity that belongs to no game object (only compared, never used).
const eng::Entity* UnknownEntity() {
  static int marker = 0;
  return reinterpret_cast<const eng::Entity*>(&marker);
}

// The physics world's hits the next traces report.
std::vector<firearms::WorldHit> gWorldHits;
void ScriptedWorldTrace(const eng::Vec3&, const eng::Vec3&, const eng::Entity*, std::vector<firearms::WorldHit>& hits) {
  hits = gWorldHits;
}

class Firearms : public unitactiontest::SoundWorld {
 protected:
  void SetUp() override {
    SoundWorld::SetUp();
    EPath::RegisterClass();
    particles = ParticleManager::Get() == nullptr ? ParticleManager::Create() : nullptr;
    SetSceneGameSession(&session);
    session.mission = &mission;
    link_.hosting = true;  // the mirrored sounds are kept as events
    gWorldHits.clear();
    firearms::SetWorldTrace(&ScriptedWorldTrace);
    officerKind = Kind(PRT_SQUAD);
    gangsterKind = Kind(PRT_GANGSTER);
    civilianKind = Kind(PRT_CIVILIAN);
    BLSeedRand15(7);
  }
  void TearDown() override {
    firearms::SetWorldTrace(nullptr);
    cheat_sharpshooterphysic.SetBool(false);
    scene.reset();
    if (particles != nullptr) ParticleManager::Destroy();
    SoundWorld::TearDown();
  }
  PersonPrototype* Kind(int32_t role) {
    personworld::PrototypeTraits traits;
    traits.role = role;
    kinds.push_back(personworld::MakePrototype(traits));
    return kinds.back().get();
  }
  // A shown person of the kind with the weapon, traced as the game traces shown persons.
  EPerson* Person(PersonPrototype* kind, const eng::Vec3& at, int32_t weapon = 0) {
    EPerson* person = AddPerson(kind, at);
    person->SetRole(kind->mRole, true);
    person->SetFlag(OF_SHOOTABLE);
    person->mTraceAccuracy = 2;
    if (weapon != 0) person->SetEquipment(weapon);
    return person;
  }
  EPerson* Officer(const eng::Vec3& at, int32_t weapon = firearms::kGun) {
    EPerson* officer = Person(officerKind, at, weapon);
    officer->SetUpgradeLevel(2);  // straight shots
    return officer;
  }
  EPerson* SharpShooter(const eng::Vec3& at) {
    EPerson* shooter = Officer(at, firearms::kRifle);
    shooter->GetRole()->mIsSharpShooter = true;
    return shooter;
  }
  EVehicle* Car(const eng::Vec3& at) {
    carKinds.push_back(vehicleworld::MakeVehiclePrototype(vehicleworld::VehicleTraits().TaskType(VT_TAXI)));
    EVehicle* car = AddVehicle(carKinds.back().get(), at, 60.0f);
    if (car->GetFunction() == nullptr) car->SetFunctionType(VT_TAXI);
    car->SetFlag(OF_SHOOTABLE);
    car->mTraceAccuracy = 7;
    return car;
  }
  int Mirrored(const char16_t* url) const {
    int n = 0;
    for (const ESoundNetEvent& event : link_.events) n += event.url.ToWide() == BLWString(url) ? 1 : 0;
    return n;
  }

  ParticleManager* particles = nullptr;
  FireMission mission;
  ScoreSession session;
  std::vector<std::unique_ptr<PersonPrototype>> kinds;
  std::vector<std::unique_ptr<VehiclePrototype>> carKinds;
  PersonPrototype* officerKind = nullptr;
  PersonPrototype* gangsterKind = nullptr;
  PersonPrototype* civilianKind = nullptr;
};

// --- Set-up ------------------------------------------------------------------------------------

// A gangster's weapon comes from its role: range in steps of 50, interval in milliseconds, the
// push ten times the power but capped; a power argument replaces only the damage. The info
// record points at the live range, power and force. Nothing but a person shoots, and only at a
// target.
TEST_F(Firearms, GangsterValuesComeFromTheRoleAndOnlyPersonsShoot) {
  EPerson* gangster = Person(gangsterKind, {0, 0, 0}, firearms::kRifle);
  EPerson* officer = Officer({500, 0, 0});
  auto& role = *static_cast<PersonRoleGangster*>(gangster->GetRole());
  role.mShootRange = 18.0f;
  role.mShootFreq = 2000;
  role.mShootPower = 1200.0f;
  role.mSpread = 4.0f;
  const struct {
    int32_t power;
    float expectedPower;
  } cases[] = {{-1, 1200.0f}, {0, 1200.0f}, {300, 300.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.power);
    auto* shot = gangster->PushAction<EActionShoot>(APM_REPLACE, static_cast<EGenericObject*>(officer), c.power);
    ASSERT_NE(shot, nullptr);
    EXPECT_FLOAT_EQ(shot->GetRange(), 900.0f);
    EXPECT_FLOAT_EQ(shot->GetShotInterval(), 2.0f);
    EXPECT_FLOAT_EQ(shot->GetForce(), 10000.0f) << "capped, not 12000";
    EXPECT_FLOAT_EQ(shot->GetPower(), c.expectedPower);
    EXPECT_FLOAT_EQ(shot->GetSpread(), 4.0f);
    EXPECT_FLOAT_EQ(shot->GetTimer(), 0.1f);
    EXPECT_TRUE(shot->IsSameHouse()) << "both in no house";
    EActionInfo info;
    shot->GetInfo(info);
    EXPECT_EQ(info.GetInt(1), officer->GetId());
    *static_cast<float*>(const_cast<void*>(info.GetPointer(2))) = 640.0f;
    EXPECT_FLOAT_EQ(shot->GetRange(), 640.0f) << "the start hook changes the live value";
  }
  // An officer keeps the console's values.
  auto* own = officer->PushAction<EActionShoot>(APM_REPLACE, static_cast<EGenericObject*>(gangster), -1);
  ASSERT_NE(own, nullptr);
  EXPECT_FLOAT_EQ(own->GetRange(), zq_shooter_range.GetFloat());
  EXPECT_FLOAT_EQ(own->GetForce(), 10.0f * zq_shooter_power.GetFloat());
  EXPECT_FLOAT_EQ(own->GetApproachRange(), zq_shooter_range.GetFloat());
  EXPECT_FALSE(own->IsSameHouse());

  EObject* box = AddObjectAt({0, 500, 0});
  EActionShoot refused;
  EXPECT_FALSE(refused.Init(box, gangster, -1)) << "an object is no shooter";
  EXPECT_FALSE(refused.Init(officer, nullptr, -1)) << "no target";
  EXPECT_EQ(box->PushAction<EActionShoot>(APM_APPEND, static_cast<EGenericObject*>(gangster), -1), nullptr);
  EXPECT_FALSE(box->HasActions());
}

// --- The gun -----------------------------------------------------------------------------------

// An officer out of range does not shoot: it queues a search that stops 200 short of its range
// (at least 50) and a new shot, idles and finishes.
TEST_F(Firearms, AnOfficerOutOfRangeWalksCloserAndShootsAgain) {
  const struct {
    float range;
    float stop;
  } cases[] = {{750.0f, 550.0f}, {220.0f, 50.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.range);
    zq_shooter_range.SetFloat(c.range);
    EPerson* officer = Officer({0, 0, 0});
    EPerson* gangster = Person(gangsterKind, {960, 0, 0});  // 900 edge to edge
    auto* shot = officer->PushAction<EActionShoot>(APM_APPEND, static_cast<EGenericObject*>(gangster), -1);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(officer->GetActionList().Update(), AR_FINISHED);
    ASSERT_EQ(Names(*officer), (std::vector<std::string>{"EActionFindPath", "EActionShoot"}));
    const auto* search = dynamic_cast<EActionFindPath*>(officer->GetActionList().GetAt(0));
    ASSERT_NE(search, nullptr);
    EXPECT_FLOAT_EQ(search->GetRange(), c.stop);
    EXPECT_EQ(search->GetApproachMode(), firearms::kApproachKind);
    EXPECT_EQ(search->GetGoalObjectId(), gangster->GetId());
    EXPECT_FLOAT_EQ(gangster->mHealth, gangster->mMaxHealth) << "no shot";
    EXPECT_EQ(Mirrored(firearms::kGunSound), 0);
    officer->GetActionList().Clear();
  }
  zq_shooter_range.SetFloat(750.0f);
}

// In range, the officer turns to the target and fires after its interval: the target loses the
// power, bleeds, hears of the attack and shoots back; the shot is heard by the peers; a person
// nearby is startled; the mission's damage replaces the power.
TEST_F(Firearms, AGunShotHitsAndInjuresTheTarget) {
  EPerson* officer = Officer({0, 0, 0});
  officer->SetRotation(eng::RotationZ(eng::kPi));  // facing away
  EPerson* gangster = Person(gangsterKind, {0, 300, 0});
  EPerson* bystander = Person(civilianKind, {-200, 0, 0});
  auto* shot = officer->PushAction<EActionShoot>(APM_APPEND, static_cast<EGenericObject*>(gangster), -1);
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(Step(*officer), AR_RUNNING);
  EXPECT_NEAR(officer->mRotation.Column(0).y, 1.0f, 1e-4f) << "faces the target";
  EXPECT_FLOAT_EQ(gangster->mHealth, gangster->mMaxHealth) << "not before the interval";
  int ticks = 1;
  while (gangster->mHealth == gangster->mMaxHealth && ticks < 40) {
    Step(*officer);
    ++ticks;
  }
  EXPECT_NEAR(ticks, 19, 1) << "0.1 s after the start, then every interval";
  const float resistance = gangster->mResistance[IR_SHOT];
  EXPECT_FLOAT_EQ(gangster->mHealth, gangster->mMaxHealth - (zq_shooter_power.GetFloat() - resistance));
  EXPECT_EQ(Mirrored(firearms::kGunSound), 1);
  EXPECT_TRUE(gangster->HasStimulus(firearms::kShotStimulus) || gangster->GetInjuryState() > 0);
  EXPECT_TRUE(bystander->HasStimulus(firearms::kStartleStimulus)) << "startled";
  EXPECT_FALSE(shot->IsFirstUpdate());
  EXPECT_NEAR(shot->GetShotEnd().y, 3.0f * (gangster->GetCenter().y - officer->GetCenter().y), 0.01f)
      << "straight and tripled";
  ASSERT_EQ(mission.allowedCalls.size(), 1u);
  EXPECT_EQ(mission.allowedCalls[0].target, gangster->GetId());
  EXPECT_TRUE(mission.allowedCalls[0].withPoint);
  if (particles != nullptr) {
    ASSERT_NE(shot->GetEffect(0), nullptr) << "the gun's muzzle flash";
    EXPECT_EQ(std::string(shot->GetEffect(0)->GetName().GetText()), firearms::kGunFlash);
    ASSERT_NE(shot->GetEffect(1), nullptr);
    EXPECT_NEAR(shot->GetEffect(1)->GetPosition().y, gangster->GetBoxMin().y, 0.01f) << "blood where it hit";
  }

  // A gangster's gun takes its interval from its role: its first shot falls 0.1 s short of 2 s.
  EPerson* gunman = Person(gangsterKind, {0, -300, 0}, firearms::kGun);
  EPerson* armed = Officer({0, -600, 0});
  ASSERT_NE(gunman->PushAction<EActionShoot>(APM_APPEND, static_cast<EGenericObject*>(armed), -1), nullptr);
  int gangsterTicks = 0;
  while (armed->mHealth == armed->mMaxHealth && gangsterTicks < 60) {
    Step(*gunman);
    ++gangsterTicks;
  }
  EXPECT_NEAR(gangsterTicks, 39, 1);
  gunman->GetActionList().Clear();
  armed->GetActionList().Clear();

  // The mission's damage replaces the power.
  mission.hitValue = 35.0f;
  EPerson* second = Person(gangsterKind, {300, 0, 0});
  officer->GetActionList().Clear();
  ASSERT_NE(officer->PushAction<EActionShoot>(APM_APPEND, static_cast<EGenericObject*>(second), -1), nullptr);
  for (int k = 0; k < 20; ++k) Step(*officer);
  EXPECT_FLOAT_EQ(second->mHealth, second->mMaxHealth - (35.0f - second->mResistance[IR_SHOT]));
}

// A squad bullet injures a healthy colleague more than 150 away, and the shooter's approach range
// shrinks to the colleague's edge distance to the target; an injured colleague, or one within
// 150, is shot through and the target is hit.
TEST_F(Firearms, ASquadBulletHitsOrPassesAColleague) {
  const struct {
    const char* what;
    float colleagueX;
    bool injured;
    bool colleagueHit;
  } cases[] = {
      {"healthy colleague 240 away", 300.0f, false, true},
      {"hurt colleague", 300.0f, true, false},
      {"colleague within 150", 150.0f, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EPerson* officer = Officer({0, 0, 0});
    EPerson* colleague = Officer({c.colleagueX, 0, 0});
    if (c.injured) colleague->mInjuryState = 1;
    EPerson* gangster = Person(gangsterKind, {600, 0, 0});
    const float colleagueHealth = colleague->mHealth;
    auto* shot = officer->PushAction<EActionShoot>(APM_APPEND, static_cast<EGenericObject*>(gangster), -1);
    ASSERT_NE(shot, nullptr);
    // Up to the first shot.
    for (int k = 0; k < 40 && colleague->mHealth == colleagueHealth && gangster->mHealth == gangster->mMaxHealth; ++k)
      Step(*officer);
    EXPECT_EQ(colleague->mHealth < colleagueHealth, c.colleagueHit);
    EXPECT_EQ(gangster->mHealth < gangster->mMaxHealth, !c.colleagueHit);
    ASSERT_EQ(officer->GetCurrentAction(), shot);
    if (c.colleagueHit) {
      EXPECT_FLOAT_EQ(shot->GetApproachRange(), colleague->GetEdgeDistance2D(*gangster));
      // The next update walks the shooter past its colleague.
      EXPECT_EQ(Step(*officer), AR_FINISHED);
      EXPECT_EQ(Names(*officer), (std::vector<std::string>{"EActionFindPath", "EActionShoot"}));
    } else {
      EXPECT_FLOAT_EQ(shot->GetApproachRange(), zq_shooter_range.GetFloat());
    }
    officer->GetActionList().Clear();
    for (EPerson* p : {officer, colleague, gangster}) scene->RemoveActor(p);
  }
}

// A mission that refuses the shot ends the shooting after it, also when the bullet hit nothing.
TEST_F(Firearms, ARefusingShotHookEndsTheShootingAfterTheShot) {
  mission.allow = false;
  EPerson* officer = Officer({0, 0, 0});
  EPerson* gangster = Person(gangsterKind, {300, 0, 0});
  auto* shot = officer->PushAction<EActionShoot>(APM_APPEND, static_cast<EGenericObject*>(gangster), -1);
  ASSERT_NE(shot, nullptr);
  EActionResult result = AR_RUNNING;
  int ticks = 0;
  while (result == AR_RUNNING && ticks < 40) {
    result = officer->GetActionList().Update();
    ++ticks;
  }
  EXPECT_EQ(result, AR_FINISHED);
  EXPECT_NEAR(ticks, 19, 1);
  EXPECT_EQ(mission.allowedCalls.size(), 1u);
  EXPECT_FLOAT_EQ(gangster->mHealth, gangster->mMaxHealth) << "the refused shot does no harm";

  // A bullet that meets nothing: the hook hears of no object and no point.
  mission.allowedCalls.clear();
  gangster->SetBox({300, 0, 0}, {300, 0, 0});
  gangster->ClearBox();
  ASSERT_NE(officer->PushAction<EActionShoot>(APM_APPEND, static_cast<EGenericObject*>(gangster), -1), nullptr);
  result = AR_RUNNING;
  for (ticks = 0; result == AR_RUNNING && ticks < 40; ++ticks) result = officer->GetActionList().Update();
  EXPECT_EQ(result, AR_FINISHED);
  ASSERT_EQ(mission.allowedCalls.size(), 1u);
  EXPECT_EQ(mission.allowedCalls[0].target, -1);
  EXPECT_FALSE(mission.allowedCalls[0].withPoint);
}

// --- The rifle and the sharp shooter ---------------------------------------------------------------

// A squad sharp shooter fires on its first update whatever the distance and kills; it then kneels
// for its idle time before the action finishes. With the cheat on, its victim falls as a ragdoll
// first; the freeplay harm score follows.
TEST_F(Firearms, TheSharpShooterFiresAtOnceKillsAndKneels) {
  for (bool cheat : {false, true}) {
    SCOPED_TRACE(cheat);
    cheat_sharpshooterphysic.SetBool(cheat);
    EPerson* shooter = SharpShooter({0, 0, 0});
    EPerson* gangster = Person(gangsterKind, {2000, 0, 0});
    auto* shot = shooter->PushAction<EActionShoot>(APM_APPEND, static_cast<EGenericObject*>(gangster), -1);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(Step(*shooter), AR_RUNNING);
    EXPECT_GE(gangster->GetInjuryState(), 1) << "killed on the first update";
    EXPECT_EQ(gangster->IsRagdoll(), cheat);
    EXPECT_TRUE(shot->IsFinishing());
    EXPECT_EQ(Mirrored(firearms::kRifleSound), cheat ? 2 : 1);
    // It kneels for its idle time, and then until its muzzle flash is over.
    const int idleTicks = static_cast<int>(std::lround(zq_sharpshooter_idletime.GetFloat() / TickLength()));
    for (int k = 1; k < idleTicks; ++k) ASSERT_EQ(Step(*shooter), AR_RUNNING) << k;
    EXPECT_TRUE(unit_actions::IsPlaying(*shooter, "kneelrifleidle"));
    if (ParticleEffect* flash = shot->GetEffect(0)) {
      EXPECT_EQ(Step(*shooter), AR_RUNNING) << "the flash still plays";
      flash->Stop();
    }
    int more = 0;
    while (shooter->HasActions() && more < 3) {
      Step(*shooter);
      ++more;
    }
    EXPECT_FALSE(shooter->HasActions()) << "finished once its time is up and the flash is over";
    shooter->GetActionList().Clear();
    scene->RemoveActor(shooter);
    scene->RemoveActor(gangster);
  }
}

// The rifle's rules: the bullet runs twice the way to the target; a record of no object that is
// no world geometry hits the target; plain world geometry in front stops the bullet (the hook
// hears of no object and the point); a trace with no record at all hits nothing.
TEST_F(Firearms, TheRifleCountsAnUnnamedHitAsTheTargetButNotAnEmptyTrace) {
  const struct {
    const char* what;
    std::vector<firearms::WorldHit> world;
    bool targetTraced;
    bool hit;
    bool hookPoint;
  } cases[] = {
      {"the target's box", {}, true, true, true},
      {"an entity of no object", {{UnknownEntity(), {100, 0, 0}, 100.0f, firearms::kHitObject}}, false, true, true},
      {"a wall in front", {{nullptr, {100, 0, 0}, 100.0f, firearms::kHitWorld}}, true, false, true},
      {"nothing at all", {}, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    mission.allowedCalls.clear();
    gWorldHits = c.world;
    EPerson* officer = Officer({0, 0, 0}, firearms::kRifle);
    EPerson* gangster = Person(gangsterKind, {400, 0, 0});
    if (!c.targetTraced) gangster->ClearBox();
    auto* shot = officer->PushAction<EActionShoot>(APM_APPEND, static_cast<EGenericObject*>(gangster), -1);
    ASSERT_NE(shot, nullptr);
    for (int k = 0; k < 20; ++k) Step(*officer);
    ASSERT_EQ(mission.allowedCalls.size(), 1u);
    EXPECT_EQ(mission.allowedCalls[0].target, c.hit ? gangster->GetId() : -1);
    EXPECT_EQ(mission.allowedCalls[0].withPoint, c.hookPoint);
    const float damage = firearms::kRifleDamageFactor * zq_shooter_power.GetFloat() - gangster->mResistance[IR_SHOT];
    EXPECT_FLOAT_EQ(gangster->mHealth, c.hit ? gangster->mMaxHealth - damage : gangster->mMaxHealth);
    officer->GetActionList().Clear();
    gangster->GetActionList().Clear();
    scene->RemoveActor(officer);
    scene->RemoveActor(gangster);
  }
  gWorldHits.clear();
}

// A squad unit's shot on a hosted game that takes a civil vehicle from above a tenth of its
// energy to a tenth or below counts one ECS_CIVIL_DESTROYED for its player.
TEST_F(Firearms, ACivilVehicleShotDownToATenthCountsForThePlayer) {
  const struct {
    float energy;
    bool counts;
  } cases[] = {{300.0f, true}, {300.5f, false}, {100.0f, false}, {150.0f, true}};
  session.host = true;
  session.multiplayer = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.energy);
    session.scores.clear();
    EVehicle* car = Car({300, 0, 0});
    car->mMaxEnergy = 1000.0f;
    car->mEnergy = c.energy;
    EXPECT_EQ(firearms::DestroysCivilVehicle(*car, 200.0f), c.counts);
    EPerson* officer = Officer({0, 0, 0});
    officer->SetPlayer(3);
    ASSERT_NE(officer->PushAction<EActionShoot>(APM_APPEND, static_cast<EGenericObject*>(car), -1), nullptr);
    for (int k = 0; k < 20; ++k) Step(*officer);
    ASSERT_EQ(session.scores.size(), c.counts ? 1u : 0u);
    if (c.counts) {
      EXPECT_EQ(session.scores[0].player, 3);
      EXPECT_EQ(session.scores[0].kind, SceneGameSession::ECS_CIVIL_DESTROYED);
    }
    officer->GetActionList().Clear();
    scene->RemoveActor(officer);
    scene->RemoveActor(car);
  }
}

// A machine gunner never turns, shows no muzzle flash, tells the mission of each shot and marks
// persons with the second impact.
TEST_F(Firearms, AMachineGunnerNeverTurnsAndShowsNoFlash) {
  EPerson* gunner = Officer({0, 0, 0}, firearms::kMachineGun);
  gunner->SetRotation(eng::RotationZ(0.3f));
  const eng::Mat3 facing = gunner->mRotation;
  EPerson* gangster = Person(gangsterKind, {0, 400, 0});
  auto* shot = gunner->PushAction<EActionShoot>(APM_APPEND, static_cast<EGenericObject*>(gangster), -1);
  ASSERT_NE(shot, nullptr);
  for (int k = 0; k < 20; ++k) Step(*gunner);
  EXPECT_EQ(gunner->mRotation.Column(0).x, facing.Column(0).x);
  EXPECT_EQ(mission.machineGunShots, std::vector<int32_t>{gangster->GetId()});
  EXPECT_EQ(Mirrored(firearms::kGunSound), 1);
  EXPECT_EQ(shot->GetEffect(0), nullptr) << "no muzzle flash";
  const eng::Vec3 muzzle = facing * firearms::kMachineGunMuzzle;  // the gunner's centre is the origin
  EXPECT_NEAR(shot->GetShotStart().x, muzzle.x, 0.01f);
  if (particles != nullptr && shot->GetEffect(3) != nullptr) {
    EXPECT_FALSE(shot->GetEffect(3)->HasFinishedFlag()) << "the second impact plays";
  }
}

// --- Saved records -------------------------------------------------------------------------------

// A saved rifle shot with its muzzle flash reloads with the flash in its slot, made again by the
// slot's fixed name.
TEST_F(Firearms, TheRifleFlashReloadsByItsFixedName) {
  if (particles == nullptr && ParticleManager::Get() == nullptr) GTEST_SKIP() << "no particle manager";
  EPerson* shooter = SharpShooter({0, 0, 0});
  EPerson* gangster = Person(gangsterKind, {500, 0, 0});
  auto* shot = shooter->PushAction<EActionShoot>(APM_APPEND, static_cast<EGenericObject*>(gangster), -1);
  ASSERT_NE(shot, nullptr);
  Step(*shooter);
  ASSERT_NE(shot->GetEffect(0), nullptr);
  EXPECT_EQ(std::string(shot->GetEffect(0)->GetName().GetText()), firearms::kRifleFlash);
  BLNetArchive written;
  ASSERT_TRUE(shot->SerializeTo(written));
  BLNetArchive archive(written.GetStream());
  EActionShoot loaded;
  ASSERT_TRUE(loaded.SerializeFrom(archive));
  ASSERT_NE(loaded.GetEffect(0), nullptr);
  EXPECT_EQ(std::string(loaded.GetEffect(0)->GetName().GetText()), firearms::kGunFlash);
  EXPECT_TRUE(loaded.IsFinishing());
  EXPECT_EQ(loaded.GetTargetId(), gangster->GetId());
}

// Every record survives the round trip: a shot that fired with its four effect states, a new shot
// and one that fired without a particle manager (every cut of them fails), the rocket with and
// without a running mission.
TEST_F(Firearms, RecordsRoundTrip) {
  EPerson* officer = Officer({0, 0, 0});
  EPerson* gangster = Person(gangsterKind, {300, 0, 0});
  const auto fired = [&] {
    auto* shot = officer->PushAction<EActionShoot>(APM_APPEND, static_cast<EGenericObject*>(gangster), -1);
    for (int k = 0; k < 20; ++k) Step(*officer);
    return shot;
  };
  if (ParticleManager::Get() != nullptr) {
    EActionShoot* shot = fired();
    ASSERT_NE(shot, nullptr);
    for (int slot = 0; slot < 4; ++slot) EXPECT_NE(shot->GetEffect(slot), nullptr) << slot;
    BLNetArchive written;
    ASSERT_TRUE(shot->SerializeTo(written));
    BLNetArchive in(written.GetStream());
    EActionShoot loaded;
    ASSERT_TRUE(loaded.SerializeFrom(in));
    for (int slot = 0; slot < 4; ++slot) EXPECT_NE(loaded.GetEffect(slot), nullptr) << slot;
    EXPECT_EQ(loaded.GetTargetId(), shot->GetTargetId());
    EXPECT_FLOAT_EQ(loaded.GetTimer(), shot->GetTimer());
    EXPECT_EQ(loaded.IsFirstUpdate(), shot->IsFirstUpdate());
    EXPECT_FLOAT_EQ(loaded.GetShotEnd().x, shot->GetShotEnd().x);
    EXPECT_FLOAT_EQ(loaded.GetApproachRange(), shot->GetApproachRange());
    officer->GetActionList().Clear();
    gangster->GetActionList().Clear();
  }
  // The cuts of records with effect states are many; these go without.
  if (particles != nullptr) {
    ParticleManager::Destroy();
    particles = nullptr;
  }
  EObject* rocket = AddObjectAt({0, 0, 500});
  EActionShootRocket::Setup setup;
  setup.flightObjectIds = {4, 5};
  setup.launchObjectIds = {6};
  setup.rocketId = rocket->GetId();
  setup.targetId = gangster->GetId();
  setup.impactObjectIds = {7, 8, 9};
  setup.pathId = 11;
  using recordtest::RecordRow;
  recordtest::ExpectRecordRows(
      {
          RecordRow{"EActionShoot",
                    [&] { return officer->PushAction<EActionShoot>(APM_APPEND, static_cast<EGenericObject*>(gangster), -1); }},
          RecordRow{"EActionShoot", fired},
          RecordRow{"EActionShootRocket", [&] { return officer->PushAction<EActionShootRocket>(APM_APPEND, 2.0f, setup); }},
      },
      false);
  session.mission = nullptr;
  recordtest::ExpectRecordRows(
      {RecordRow{"EActionShootRocket", [&] { return officer->PushAction<EActionShootRocket>(APM_APPEND, 2.0f, setup); }}},
      false);
  session.mission = &mission;
}

// A rocket record's id list longer than 4096 fails the read.
TEST_F(Firearms, ARocketRecordWithTooManyIdsFails) {
  EPerson* officer = Officer({0, 0, 0});
  EActionShootRocket::Setup setup;
  setup.flightObjectIds.assign(5000, 1);
  auto* rocket = officer->PushAction<EActionShootRocket>(APM_APPEND, 1.0f, setup);
  ASSERT_NE(rocket, nullptr);
  BLNetArchive written;
  ASSERT_TRUE(rocket->SerializeTo(written));
  BLNetArchive archive(written.GetStream());
  EActionShootRocket loaded;
  EXPECT_FALSE(loaded.SerializeFrom(archive));
}

// --- The rocket --------------------------------------------------------------------------------

// The rocket arms, fires after its delay onto the path with its companions, and its impact comes
// on the first update at which its box touches the target's, without advancing the timer.
TEST_F(Firearms, TheRocketFliesAndExplodesWhenTheBoxesTouch) {
  EPerson* owner = Person(civilianKind, {0, 0, 0});
  EObject* launcher = AddObjectAt({0, 0, 0});
  EObject* rocket = AddObjectAt({0, 0, 100});
  rocket->SetBox({-10, -10, 90}, {10, 10, 110});
  rocket->Hide();
  EObject* target = AddObjectAt({1000, 0, 0});
  target->SetBox({990, -10, -10}, {1010, 10, 10});
  EObject* trail = AddObjectAt({0, 0, 100});
  trail->Hide();
  EObject* blast = AddObjectAt({1000, 0, 0});
  blast->Hide();
  auto* path = new EPath();
  Polygon line;
  line.AddPoint(0, 0, 100, false);
  line.AddPoint(1000, 0, 0, false);
  path->SetPoints(line);
  ASSERT_NE(scene->AddActor(path, false), nullptr);
  EActionShootRocket::Setup setup;
  setup.flightObjectIds = {trail->GetId()};
  setup.rocketId = rocket->GetId();
  setup.targetId = target->GetId();
  setup.launcherId = launcher->GetId();
  setup.impactObjectIds = {blast->GetId()};
  setup.pathId = path->GetId();
  auto* action = owner->PushAction<EActionShootRocket>(APM_APPEND, 0.5f, setup);
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(Step(*owner), AR_RUNNING);
  EXPECT_FALSE(action->IsArming());
  EXPECT_TRUE(unit_actions::IsPlaying(*owner, "rocketlauncher_arming"));
  int ticks = 1;
  while (action->GetPhase() == 0 && ticks < 40) {
    Step(*owner);
    ++ticks;
  }
  EXPECT_NEAR(ticks, 12, 1) << "fired once the timer exceeds the delay";
  EXPECT_FALSE(rocket->IsHidden());
  EXPECT_FALSE(trail->IsHidden());
  EXPECT_TRUE(blast->IsHidden());
  for (int k = 0; k < 3; ++k) EXPECT_EQ(Step(*owner), AR_RUNNING) << "in flight";
  // The rocket arrives: its box touches the target's face.
  rocket->SetBox({970, -10, -10}, {990, 10, 10});
  const float timer = action->GetTimer();
  EXPECT_EQ(action->Update(), AR_FINISHED);
  EXPECT_FLOAT_EQ(action->GetTimer(), timer) << "not advanced";
  owner->GetActionList().Clear();
  EXPECT_TRUE(rocket->IsHidden());
  EXPECT_FALSE(blast->IsHidden());

  // The mission forces the impact even without a rocket.
  setup.rocketId = -1;
  auto* forced = owner->PushAction<EActionShootRocket>(APM_APPEND, 10.0f, setup);
  ASSERT_NE(forced, nullptr);
  Step(*owner);
  forced->SetImpactNow(true);
  EXPECT_EQ(owner->GetActionList().Update(), AR_FINISHED);
}

}  // namespace
