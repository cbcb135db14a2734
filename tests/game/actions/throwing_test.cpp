// Throwing, bombs and explosives: the throws' reach and arcs, a stone that flies, lands and goes,
// the flash grenade that stuns, the bottle's burst, the bomb's fuse and its planter, and the
// records. Thrown objects fly on real Bullet bodies over a ground slab; the sound system runs on
// the loopback device, so the bursts and bangs are the generated sounds.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "baselib/cvar.h"
#include "game/actions/action_cvars.h"
#include "game/actions/bomb_actions.h"
#include "game/actions/fight_actions.h"
#include "game/actions/small_actions.h"
#include "game/actions/throw_actions.h"
#include "game/actions/visibility_actions.h"
#include "game/actors/path.h"
#include "game/actors/screen_flash.h"
#include "game/freeplay/freeplay.h"
#include "game/objects/fire_object.h"
#include "game/objects/house_prototype.h"
#include "game/objects/open_house.h"
#include "game/objects/prototype.h"
#include "net/netarchive.h"
#include "physics/physics_manager.h"
#include "physics/physics_throw.h"
#include "tests/game/actions/record_round_trip.h"
#include "tests/game/actions/sound_world.h"
#include "tests/game/placement/part_host.h"
#include "tests/physics/physics_test_support.h"
#include "tests/support/box_model.h"

namespace {

// Answers the thrown objects' prototypes by file name.
class ThrownPrototypes : public PrototypeLookup {
 public:
  Prototype* GetPrototype(const BLWString& fileName) override {
    auto found = prototypes.find(fileName.ToNarrow().GetText());
    return found != prototypes.end() ? found->second.get() : nullptr;
  }
  std::map<std::string, std::unique_ptr<Prototype>> prototypes;
};

// Notes the flash hook and answers the flash range it is given.
class FlashMission : public unitactiontest::HintMission {
 public:
  void OnFlashExplosion(EGenericObject* object, float x, float y, float z) override {
    flashes.push_back({object != nullptr ? object->GetId() : -1, x, y, z});
  }
  float GetFlashRange() override { return range; }
  struct Flash {
    int32_t id;
    float x, y, z;
  };
  std::vector<Flash> flashes;
  float range = -1.0f;
};

// A session whose started flag the test sets.
class StartedSession : public unitactiontest::CursorSession {
 public:
  bool IsGameStarted() const override { return started; }
  bool started = false;
};

// Traces down onto the house the test names.
class HouseWorld : public SceneWorld {
 public:
  bool TraceEntity(const eng::Vec3& start, const eng::Vec3& end, int filter, EntityHit& hit) override {
    (void)filter;
    traces.push_back({start, end});
    if (house == nullptr) return false;
    hit.entity = house;
    return true;
  }
  const eng::Entity* house = nullptr;
  std::vector<std::pair<eng::Vec3, eng::Vec3>> traces;
};

class Throwing : public unitactiontest::SoundWorld {
 protected:
  void SetUp() override {
    SoundWorld::SetUp();
    EOpenHouse::RegisterClass();
    EPath::RegisterClass();
    link_.hosting = true;  // the mirrored sounds are kept as events
    started.mission = &mission;
    SetSceneGameSession(&started);
    manager = std::make_unique<PhysicsManager>(nullptr);
    slab = physicstest::MakeGround(manager->GetWorld());
    host = placementtest::PartHost(manager.get(), testsupport::BoxModel({-5, -5, 0}, {5, 5, 10}));
    SetPrototypeModelHost(&host);
    for (throwing::Thrown thrown : {throwing::Thrown::kGrenade, throwing::Thrown::kMolotov, throwing::Thrown::kStone}) {
      const BLWString file(throwing::KindOf(thrown).prototype);
      auto prototype = std::make_unique<Prototype>(Prototype::PT_OBJECT, file.ToNarrow().GetText());
      prototype->mModelName = u"mod:Models/Objects/Equipment/thrown.MODEL";
      prototype->mCollision = true;
      prototype->mPhysicsObject.enabled = true;
      prototype->mPhysicsObject.isStatic = true;
      PhysicsBody& body = *prototype->mPhysicsObject.AddBody();
      auto geom = std::make_unique<PhysicsGeom>();
      geom->size = {10, 10, 10, 1};
      geom->mass = 1.0f;
      body.geoms.push_back(std::move(geom));
      body.mass = 1.0f;
      lookup.prototypes[file.ToNarrow().GetText()] = std::move(prototype);
    }
    SetPrototypeLookup(&lookup);
    SetSceneWorld(&houseWorld);
    civilianKind = Kind(PRT_CIVILIAN);
    officerKind = Kind(PRT_SQUAD);
    GetScreenFlash().Stop();
  }
  void TearDown() override {
    cheat_rizavo.SetBool(false);
    SetSceneWorld(nullptr);
    SetPrototypeLookup(nullptr);
    scene.reset();
    SetPrototypeModelHost(nullptr);
    host.bodies.clear();
    host.models.clear();
    slab.reset();
    manager.reset();
    SoundWorld::TearDown();
  }
  PersonPrototype* Kind(int32_t role) {
    personworld::PrototypeTraits traits;
    traits.role = role;
    kinds.push_back(personworld::MakePrototype(traits));
    return kinds.back().get();
  }
  EPerson* Person(PersonPrototype* kind, const eng::Vec3& at) {
    EPerson* person = AddPerson(kind, at);
    person->SetRole(kind->mRole, true);
    // The hand is found on the shown model: it stands where the person stands.
    if (person->mEntity != nullptr) person->mEntity->SetPosition(at);
    return person;
  }
  EVehicle* Car(int32_t type, const eng::Vec3& at) {
    carKinds.push_back(vehicleworld::MakeVehiclePrototype(vehicleworld::VehicleTraits().TaskType(type)));
    return AddVehicle(carKinds.back().get(), at);
  }
  EFireObject* AddFire(EGenericObject* owner, const eng::Vec3& at) {
    auto* fire = new EFireObject(eng::Vec4{at.x, at.y, at.z, 1.0f}, 20.0f, 40.0f, "Standard");
    scene->AddActor(fire, true);
    fire->mOwner = owner;
    if (owner != nullptr) owner->mFireObjects.push_back(fire);
    return fire;
  }
  // A plain object of the bottle's prototype standing at the point.
  EObject* Bottle(const eng::Vec3& at) {
    Prototype* prototype = lookup.GetPrototype(BLWString(throwing::KindOf(throwing::Thrown::kMolotov).prototype));
    auto* bottle = static_cast<EObject*>(scene->AddActor(new EObject(prototype), false));
    bottle->mPosition = at;
    scene->mGrid.RemoveObject(bottle, true);
    bottle->SetBox(at - eng::Vec3{5, 5, 0}, at + eng::Vec3{5, 5, 10});
    scene->mGrid.AddObject(bottle);
    return Ticked(*bottle, u"bottle");
  }
  // Named, the object is no longer static and gets its tick.
  template <class T>
  T* Ticked(T& object, const char16_t* name) {
    object.SetName(BLWString(name));
    object.UpdateStaticFlag();
    if (!object.IsStatic() && !scene->IsUpdateObject(&object)) scene->AddUpdateObject(&object);
    return &object;
  }
  EPath* Path(const char16_t* name, const std::vector<eng::Vec3>& points) {
    auto* path = new EPath();
    Polygon line;
    for (const eng::Vec3& p : points) line.AddPoint(p.x, p.y, p.z, false);
    path->SetPoints(line);
    path->SetName(BLWString(name));
    return static_cast<EPath*>(scene->AddActor(path, false));
  }
  // One tick of the game: a physics step of the tick's length, then every object's tick.
  void Step(int ticks = 1) {
    for (int tick = 0; tick < ticks; ++tick) {
      physicstest::RunFrames(*manager, 1, started.GetTickLength());
      Tick();
    }
  }
  int Mirrored(const char16_t* url) const {
    int n = 0;
    for (const ESoundNetEvent& event : link_.events) n += event.url.ToWide() == BLWString(url) ? 1 : 0;
    return n;
  }
  EObject* FindNamed(const char16_t* name) const {
    for (auto* node = scene->mGenericObjects.First(); node != nullptr; node = scene->mGenericObjects.Next(node))
      if (auto* object = dynamic_cast<EObject*>(node->mValue); object != nullptr && object->GetWideName() == BLWString(name))
        return object;
    return nullptr;
  }
  template <class T>
  static T* Head(EGenericObject& object) {
    return dynamic_cast<T*>(object.GetCurrentAction());
  }

  FlashMission mission;
  StartedSession started;
  std::unique_ptr<PhysicsManager> manager;
  std::unique_ptr<physicstest::SimBody> slab;
  placementtest::PartHost host{nullptr, nullptr};
  ThrownPrototypes lookup;
  HouseWorld houseWorld;
  std::vector<std::unique_ptr<PersonPrototype>> kinds;
  std::vector<std::unique_ptr<VehiclePrototype>> carKinds;
  std::vector<std::unique_ptr<HousePrototype>> housePrototypes;
  PersonPrototype* civilianKind = nullptr;
  PersonPrototype* officerKind = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Reach and arcs

TEST_F(Throwing, ThrowsAreCutToTheirReachInTheSameDirection) {
  struct Row {
    throwing::Thrown thrown;
    float asked, reached;
  };
  for (const Row& row : {Row{throwing::Thrown::kGrenade, 1500, 1000}, Row{throwing::Thrown::kGrenade, 800, 800},
                         Row{throwing::Thrown::kMolotov, 1500, 1200}, Row{throwing::Thrown::kStone, 1500, 700},
                         Row{throwing::Thrown::kStone, 600, 600}}) {
    const eng::Vec3 direction = eng::Vec3{3, 4, 0} * 0.2f;
    const eng::Vec3 cut = throwing::ClampThrow(direction * row.asked, throwing::KindOf(row.thrown).farthest);
    EXPECT_NEAR(cut.Length(), row.reached, 1e-2f) << row.asked;
    EXPECT_NEAR(cut.x / cut.Length(), 0.6f, 1e-5f);
    EXPECT_NEAR(cut.y / cut.Length(), 0.8f, 1e-5f);
  }
}

TEST_F(Throwing, TheIndoorThrowIsFlatAtTheSpeedOfTheOutdoorOne) {
  const eng::Vec3 gravity{0, 0, kPhysicsGravityZ};
  const eng::Vec3 offset{600, 0, 0};
  const eng::Vec3 outdoor = GetThrowImpulse(gravity, offset, 2.0f);
  const eng::Vec3 indoor = GetIndoorThrowImpulse(gravity, offset, 2.0f);
  const float degrees = 180.0f / 3.14159265f;
  EXPECT_NEAR(std::atan2(outdoor.z, outdoor.x) * degrees, 45.0f, 0.01f);
  EXPECT_NEAR(std::atan2(indoor.z, indoor.x) * degrees, 7.125f, 0.01f);
  EXPECT_NEAR(indoor.Length(), outdoor.Length(), 1e-3f);
  // Speed sqrt(D × g) times the mass: a body thrown so reaches D on level ground.
  const float g = std::fabs(kPhysicsGravityZ) * kPhysicsInvScale;
  EXPECT_NEAR(outdoor.Length(), std::sqrt(600.0f * g) * 2.0f, 0.01f);
}

// ---------------------------------------------------------------------------------------------
// The stone

TEST_F(Throwing, AStoneFliesToItsTargetLandsAndIsGoneAfterItsLifetime) {
  EPerson* thrower = Person(civilianKind, {0, 0, 0});
  ASSERT_NE(thrower->PushActionThrowStone(APM_APPEND, 300, 0, 0, 20.0f), nullptr);
  float highest = 0.0f;
  EObject* stone = nullptr;
  for (int tick = 0; tick < 80; ++tick) {
    Step();
    if (stone == nullptr) stone = FindNamed(u"stone");
    if (stone != nullptr) highest = std::max(highest, stone->mPosition.z);
  }
  ASSERT_NE(stone, nullptr);
  EXPECT_FALSE(thrower->HasActions());
  EXPECT_TRUE(throwing::PhysicsRuns(*stone));
  // A 45° arc: high in the air on the way, down near the target, and it touched the ground.
  EXPECT_GT(highest, 40.0f);
  EXPECT_NEAR(stone->mPosition.x, 300.0f, 80.0f);
  EXPECT_NEAR(stone->mPosition.z, 0.0f, 15.0f);
  EXPECT_TRUE(stone->mContactOccurred);
  ASSERT_TRUE(stone->IsCurrentAction("EActionWait"));
  EXPECT_TRUE(stone->IsNextAction("EActionDeleteOwner"));
  const int32_t id = stone->GetId();
  Step(20 * 20);
  EXPECT_EQ(scene->FindGenericObject(id), nullptr);
}

TEST_F(Throwing, AThrowAtTheHandDropsTheObjectThereWithoutImpulse) {
  EPerson* thrower = Person(civilianKind, {100, 100, 0});
  EObject* stone = throwing::Launch(*thrower, throwing::Thrown::kStone, thrower->mPosition, false);
  ASSERT_NE(stone, nullptr);
  ASSERT_TRUE(throwing::PhysicsRuns(*stone));
  for (float v : {stone->mPosition.x, stone->mPosition.y, stone->mPosition.z}) EXPECT_TRUE(std::isfinite(v));
  EXPECT_NEAR((stone->mPosition - thrower->mPosition).Length(), 0.0f, 1e-3f);
  Step(10);
  EXPECT_NEAR(stone->mPosition.x, 100.0f, 1.0f);
  EXPECT_NEAR(stone->mPosition.y, 100.0f, 1.0f);
}

TEST_F(Throwing, AnObjectWithoutPhysicsLiesWhereItWasPutAndSaysSo) {
  for (auto& [name, prototype] : lookup.prototypes) prototype->mCollision = false;
  EPerson* thrower = Person(civilianKind, {0, 0, 0});
  EObject* stone = throwing::Launch(*thrower, throwing::Thrown::kStone, {300, 0, 0}, false);
  ASSERT_NE(stone, nullptr);
  EXPECT_FALSE(throwing::PhysicsRuns(*stone));
  EXPECT_TRUE(console.Printed("?stone has no/wrong physics object"));
  EXPECT_NEAR(stone->mPosition.x, 5.0f, 1e-3f);
}

// ---------------------------------------------------------------------------------------------
// The flash grenade

TEST_F(Throwing, TheGrenadeStunsUninjuredCiviliansInReachAfterItsFuse) {
  EPerson* officer = Person(officerKind, {-300, 0, 0});
  officer->SetEquipment(EQUIP_FLASHGRENADE);
  EPerson* near = Person(civilianKind, {60, 60, 0});
  EPerson* hurt = Person(civilianKind, {-60, 60, 0});
  hurt->mInjuryState = 1;
  EPerson* colleague = Person(officerKind, {60, -60, 0});
  EPerson* far = Person(civilianKind, {700, 0, 0});
  // Busy with a long wait: the stun comes in front of it, the wait resumes afterwards.
  EPerson* busy = Person(civilianKind, {-60, -60, 0});
  ASSERT_NE(busy->PushAction<EActionWait>(APM_APPEND, 60.0f), nullptr);
  EVehicle* car = Car(0, {0, -150, 0});
  ASSERT_NE(officer->PushActionThrow(APM_APPEND, 0, 0, 0), nullptr);
  Step(4);
  EObject* grenade = FindNamed(u"grenade");
  ASSERT_NE(grenade, nullptr);
  ASSERT_NE(Head<EActionFlashExplosion>(*grenade), nullptr);
  Step(74);
  EXPECT_EQ(Head<EActionSetStunned>(*near), nullptr);
  EXPECT_TRUE(mission.flashes.empty());
  Step(6);
  ASSERT_EQ(mission.flashes.size(), 1u);
  EXPECT_EQ(mission.flashes[0].id, grenade->GetId());
  EXPECT_TRUE(grenade->IsHidden());
  EXPECT_NE(Head<EActionSetStunned>(*near), nullptr);
  EXPECT_EQ(Head<EActionSetStunned>(*hurt), nullptr);
  EXPECT_EQ(Head<EActionSetStunned>(*colleague), nullptr);
  EXPECT_EQ(Head<EActionSetStunned>(*far), nullptr);
  EXPECT_NE(Head<EActionSetStunned>(*busy), nullptr);
  EXPECT_TRUE(busy->IsNextAction("EActionWait"));
  EXPECT_GT(car->mEnergy, 0.0f);  // only with the cheat
  EXPECT_EQ(Mirrored(throwing::kFlashSound), 1);
  EXPECT_EQ(mission.flashes.size(), 1u);
  // The flash burns on, then the grenade's action ends.
  Step(10 * 20 + 2);
  EXPECT_FALSE(grenade->HasActions());
  EXPECT_EQ(mission.flashes.size(), 1u);
}

TEST_F(Throwing, TheMissionsRangeAndTheCheatWidenWhatTheFlashCatches) {
  mission.range = 800.0f;
  cheat_rizavo.SetBool(true);
  EObject* grenade = Bottle({0, 0, 0});  // any plain object carries the fuse
  EPerson* far = Person(civilianKind, {600, 0, 0});
  EVehicle* car = Car(0, {0, 200, 0});
  EVehicle* distant = Car(0, {0, 1500, 0});
  ASSERT_NE(grenade->PushAction<EActionFlashExplosion>(APM_REPLACE, 1.0f), nullptr);
  Step(21);
  EXPECT_NE(Head<EActionSetStunned>(*far), nullptr);
  // Damaged past repair (it burns out to a wreck), the one outside the range untouched.
  EXPECT_EQ(car->mEnergy, 0.0f);
  EXPECT_GT(distant->mEnergy, 0.0f);
}

TEST_F(Throwing, AThrowerWithoutTheGrenadeFailsAtOnce) {
  EPerson* officer = Person(officerKind, {0, 0, 0});
  ASSERT_NE(officer->PushActionThrow(APM_APPEND, 300, 0, 0), nullptr);
  officer->PushAction<EActionWait>(APM_APPEND, 5.0f);
  Step();
  EXPECT_FALSE(officer->HasActions());
  EXPECT_EQ(FindNamed(u"grenade"), nullptr);
}

// ---------------------------------------------------------------------------------------------
// The bottle

TEST_F(Throwing, AThrownBottleBurstsAtTheCarAndHeatsItsFireObjects) {
  EPerson* rioter = Person(civilianKind, {0, 0, 0});
  ASSERT_NE(rioter->mEntity, nullptr);
  rioter->mEntity->SetPosition({0, 0, 120});  // the hand above the ground
  EVehicle* car = Car(0, {400, 0, 0});
  EFireObject* fire = AddFire(car, {400, 0, 20});
  ASSERT_NE(rioter->PushActionThrowMolotov(APM_APPEND, {400, 0, 0, 1}, 4000.0f, 250.0f), nullptr);
  Step(2);
  EXPECT_EQ(rioter->GetEquipment(), static_cast<uint32_t>(EQUIP_BOTTLE));
  EObject* bottle = nullptr;
  float flown = 0.0f;  // how far it got before it burst and was hidden
  for (int tick = 0; tick < 80 && (bottle == nullptr || !bottle->IsHidden()); ++tick) {
    Step();
    if (bottle == nullptr) bottle = FindNamed(u"molotov");
    if (bottle != nullptr && !bottle->IsHidden()) flown = bottle->mPosition.x;
  }
  ASSERT_NE(bottle, nullptr);
  EXPECT_EQ(rioter->GetEquipment(), 0u);
  EXPECT_TRUE(bottle->IsHidden());
  EXPECT_GT(flown, 250.0f);
  EXPECT_FLOAT_EQ(fire->mHeat, 4000.0f);
  EXPECT_EQ(Mirrored(throwing::kMolotovSound), 1);
}

TEST_F(Throwing, TheBurstSparesHelicoptersAndInAStartedGameDemonstrators) {
  struct Row {
    bool started;
    bool demonstratorHeated;
  };
  float x = 0.0f;
  for (const Row& row : {Row{false, true}, Row{true, false}}) {
    started.started = row.started;
    x += 5000.0f;  // each row far from the others
    EObject* bottle = Bottle({x, 0, 0});
    EVehicle* heli = Car(16, {x + 100, 0, 0});
    EFireObject* heliFire = AddFire(heli, {x + 100, 0, 20});
    EVehicle* car = Car(0, {x - 100, 0, 0});
    EFireObject* carFire = AddFire(car, {x - 100, 0, 20});
    EPerson* demonstrator = Person(civilianKind, {x, 100, 0});
    demonstrator->SetName(BLWString(throwing::kDemonstratorName));
    EFireObject* demoFire = AddFire(demonstrator, {x, 100, 20});
    EPerson* rioter = Person(civilianKind, {x, -100, 0});
    rioter->SetObserverType(throwing::kRiotMobMark);
    EFireObject* rioterFire = AddFire(rioter, {x, -100, 20});
    auto* check = bottle->PushAction<EActionCheckMolotov>(APM_REPLACE, 4000.0f, 250.0f, 9);
    ASSERT_NE(check, nullptr);
    bottle->mPhysicsResting = true;  // lying still: it bursts once armed
    for (int tick = 0; tick < 60 && check->GetPhase() == 0; ++tick) Step();
    ASSERT_EQ(check->GetPhase(), 1) << row.started;
    EXPECT_EQ(heliFire->mHeat, 0.0f);
    EXPECT_EQ(carFire->mHeat, 4000.0f);
    EXPECT_EQ(carFire->mEventId, 9);
    EXPECT_EQ(demoFire->mHeat > 0.0f, row.demonstratorHeated);
    EXPECT_EQ(rioterFire->mHeat > 0.0f, row.demonstratorHeated);
  }
  EXPECT_EQ(Mirrored(throwing::kMolotovSound), 2);
}

TEST_F(Throwing, ABurstWithNothingInReachIsSilentAndTheBottleDoesNotBurstInTheHand) {
  EObject* bottle = Bottle({0, 0, 0});
  bottle->mPhysicsResting = true;  // as the switch to physics leaves it
  auto* check = bottle->PushAction<EActionCheckMolotov>(APM_REPLACE, 4000.0f, 250.0f, -1);
  ASSERT_NE(check, nullptr);
  Step();
  EXPECT_EQ(check->GetPhase(), 0);  // still in the hand: not seen moving
  Step(static_cast<int>(throwing::kMolotovArmSeconds / 0.05f));
  EXPECT_EQ(check->GetPhase(), 1);  // lying still, it bursts at the latest after the arming time
  EXPECT_TRUE(bottle->IsHidden());
  EXPECT_EQ(check->GetHeatedCount(), 0);
  EXPECT_EQ(Mirrored(throwing::kMolotovSound), 0);
  // A touch while still in the hand does not count; once it flew, a touch bursts it.
  EObject* second = Bottle({500, 0, 0});
  second->mPhysicsResting = false;
  auto* flying = second->PushAction<EActionCheckMolotov>(APM_REPLACE, 4000.0f, 250.0f, -1);
  ASSERT_NE(flying, nullptr);
  second->mContactOccurred = true;
  Step();
  EXPECT_EQ(flying->GetPhase(), 0);
  EXPECT_FALSE(second->mContactOccurred);
  second->mPosition.x += 30.0f;
  second->mContactOccurred = true;
  Step();
  EXPECT_EQ(flying->GetPhase(), 1);
}

// ---------------------------------------------------------------------------------------------
// Bombs

TEST_F(Throwing, TheBombIgnitesItsHouseHidesFiveSecondsLaterAndDelaysTheFreeplayLoss) {
  EFreeplay freeplay;
  started.mission = &freeplay;
  housePrototypes.push_back(std::make_unique<HousePrototype>(BLWString(u"OpenHouses"), BLWString(u"Shop"),
                                                             BLWString(u"mod:Prototypes/OpenHouses/shop.zqp")));
  auto* house = static_cast<EOpenHouse*>(scene->AddActor(new EOpenHouse(housePrototypes.back().get()), false));
  host.models.push_back(std::make_unique<eng::ModelEntity>());
  house->mEntity = host.models.back().get();
  houseWorld.house = house->mEntity;
  EFireObject* houseFire = AddFire(house, {0, 0, 50});
  EFireObject* lit = AddFire(house, {0, 30, 50});
  lit->mEventId = 4;
  EObject* bomb = Bottle({0, 0, 100});
  EFireObject* bombFire = AddFire(bomb, {0, 0, 100});
  ASSERT_NE(bomb->PushAction<EActionBomb>(APM_REPLACE, 1.0f, 7), nullptr);
  Step(19);
  EXPECT_FALSE(houseFire->IsBurning());
  Step(3);
  EXPECT_TRUE(houseFire->IsBurning());
  EXPECT_EQ(houseFire->mEventId, 7);
  EXPECT_EQ(lit->mEventId, 4);  // a causer it had stays
  EXPECT_TRUE(bombFire->IsBurning());
  EXPECT_EQ(bombFire->mEventId, 7);
  ASSERT_FALSE(houseWorld.traces.empty());
  EXPECT_NEAR(houseWorld.traces.back().second.z, 0.0f, 1e-3f);  // 100 below the bomb
  EXPECT_FLOAT_EQ(freeplay.GetLoseDelay(), bombs::kFreeplayLoseDelay);
  EXPECT_FALSE(freeplay.IsLoseDelayOver());
  EXPECT_FALSE(bomb->IsHidden());
  Step(5 * 20 + 2);
  EXPECT_TRUE(bomb->IsHidden());
  started.mission = &mission;
}

TEST_F(Throwing, ThePlanterSearchesAgainUntilItIsCloseThenArmsTheBombAndFlees) {
  EObject* bomb = Bottle({0, 0, 0});
  EPerson* planter = Person(civilianKind, {1000, 0, 0});
  Path(u"EscapePath_far", {{5000, 0, 0}, {6000, 0, 0}});
  Path(u"escapepath_near", {{200, 200, 0}, {400, 400, 0}});
  Path(u"street", {{0, 10, 0}, {10, 10, 0}});
  EActionPlantBomb plant;
  ASSERT_TRUE(plant.Init(planter, bomb, BLWString(u"escapepath"), 3.0f, true, 5));
  EXPECT_FALSE(plant.IsInterruptible());
  EXPECT_EQ(plant.Update(), AR_RUNNING);
  EXPECT_EQ(plant.GetPhase(), 1);
  EXPECT_TRUE(planter->HasActions());  // the walk to the bomb
  planter->ClearActions();
  // The walk ended 150 away: a path search there, at once.
  Stand(*planter, {150, 0, 0});
  EXPECT_EQ(plant.Update(), AR_RUNNING);
  EXPECT_EQ(plant.GetPhase(), 2);
  EXPECT_TRUE(planter->HasActions());  // the search
  planter->ClearActions();
  // That search ended 90 away: back to phase 1, and another search on the next update.
  Stand(*planter, {90, 0, 0});
  EXPECT_EQ(plant.Update(), AR_RUNNING);
  EXPECT_EQ(plant.GetPhase(), 1);
  EXPECT_EQ(plant.Update(), AR_RUNNING);
  EXPECT_EQ(plant.GetPhase(), 2);
  planter->ClearActions();
  Stand(*planter, {50, 0, 0});
  EXPECT_EQ(plant.Update(), AR_FINISHED);
  EXPECT_EQ(plant.GetPhase(), 4);
  EXPECT_FALSE(bomb->IsHidden());
  ASSERT_NE(Head<EActionBomb>(*bomb), nullptr);
  EXPECT_FLOAT_EQ(Head<EActionBomb>(*bomb)->GetFuse(), 3.0f);
  EXPECT_EQ(planter->GetRoleType(), PRT_GANGSTER);
  EXPECT_EQ(planter->GetEquipment(), static_cast<uint32_t>(EQUIP_GUN));
  EXPECT_EQ(planter->mEscapePath, BLWString(u"escapepath_near"));
}

// On the planter's own list the walk and the search come in front of the planting, which resumes
// when each has ended; behind it they would never run, since the planting waits for them.
TEST_F(Throwing, ThePlantersWalkAndSearchRunBeforeThePlantingResumes) {
  EObject* bomb = Bottle({0, 0, 0});
  EPerson* planter = Person(civilianKind, {1000, 0, 0});
  auto* plant = planter->PushAction<EActionPlantBomb>(APM_APPEND, bomb, BLWString(u"escapepath"), 3.0f, false, -1);
  ASSERT_NE(plant, nullptr);
  ASSERT_EQ(planter->GetCurrentAction(), plant);
  planter->GetActionList().Update();
  EXPECT_EQ(plant->GetPhase(), 1);
  EXPECT_NE(planter->GetCurrentAction(), plant);  // the walk to the bomb runs now
  EXPECT_TRUE(planter->HasAction("EActionPlantBomb"));
  // The walk ended 150 away (cut short here): the planting resumes and searches, again in front.
  while (planter->GetCurrentAction() != plant && planter->HasActions()) planter->GetActionList().RemoveCurrent();
  ASSERT_EQ(planter->GetCurrentAction(), plant);
  Stand(*planter, {150, 0, 0});
  planter->GetActionList().Update();
  EXPECT_EQ(plant->GetPhase(), 2);
  EXPECT_NE(planter->GetCurrentAction(), plant);
  EXPECT_TRUE(planter->HasAction("EActionPlantBomb"));
}

TEST_F(Throwing, APlanterWithoutAnEscapePathStaysAndSaysSo) {
  EObject* bomb = Bottle({0, 0, 0});
  EPerson* planter = Person(civilianKind, {40, 0, 0});
  EActionPlantBomb plant;
  ASSERT_TRUE(plant.Init(planter, bomb, BLWString(u"escapepath"), 3.0f, false, -1));
  EXPECT_FALSE(plant.Init(bomb, bomb, BLWString(u"escapepath"), 3.0f, false, -1));  // no person
  EXPECT_FALSE(plant.Init(planter, nullptr, BLWString(u"escapepath"), 3.0f, false, -1));
  ASSERT_TRUE(plant.Init(planter, bomb, BLWString(u"escapepath"), 3.0f, false, -1));
  plant.Update();
  planter->ClearActions();
  plant.Update();
  planter->ClearActions();
  EXPECT_EQ(plant.Update(), AR_FINISHED);
  EXPECT_TRUE(console.Printed(bombs::kNoEscapePath));
  EXPECT_EQ(planter->GetRoleType(), PRT_GANGSTER);
  EXPECT_EQ(planter->GetEquipment(), 0u);
}

// ---------------------------------------------------------------------------------------------
// The push operations the grenade and the bomb use: the stun (mode only) and the show-hide (mode and
// hide flag, shown or hidden in place). Each is refused under a ragdoll and, for the replacing modes,
// behind a head that may not be interrupted; a recorded owner gets the push record.

TEST_F(Throwing, TheStunAndShowHidePushesFollowTheStandardRules) {
  struct Row {
    const char* name;
    std::function<EGenericObject*()> owner;
    std::function<EAction*(EGenericObject&, EActionPushMode)> push;
  };
  const std::vector<Row> rows = {
      {"EActionSetStunned", [&] { return static_cast<EGenericObject*>(Person(civilianKind, {0, 0, 0})); },
       [](EGenericObject& o, EActionPushMode m) -> EAction* { return o.PushAction<EActionSetStunned>(m); }},
      {"EActionShowHide", [&] { return static_cast<EGenericObject*>(Bottle({0, 0, 0})); },
       [](EGenericObject& o, EActionPushMode m) -> EAction* { return o.PushAction<EActionShowHide>(m, true, false, 0); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EGenericObject* owner = row.owner();
    // Behind a head that may not be interrupted only the queueing modes are taken.
    EActionWait* held = owner->PushAction<EActionWait>(APM_APPEND, 30.0f);
    ASSERT_NE(held, nullptr);
    held->SetInterruptible(false);
    EXPECT_EQ(row.push(*owner, APM_REPLACE), nullptr);
    EXPECT_EQ(row.push(*owner, APM_ABORT_CURRENT), nullptr);
    EXPECT_EQ(owner->GetActionList().GetCount(), 1);
    EAction* now = row.push(*owner, APM_NOW);
    ASSERT_NE(now, nullptr);
    ASSERT_EQ(owner->GetActionList().GetCount(), 2);
    EXPECT_EQ(owner->GetActionList().GetAt(1), now);  // right after the held wait
    EXPECT_EQ(now->GetOwner(), owner);
    owner->ClearActions();
    // Under a ragdoll nothing is queued.
    owner->mRagdoll = true;
    EXPECT_EQ(row.push(*owner, APM_APPEND), nullptr);
    EXPECT_TRUE(owner->GetActionList().IsEmpty());
    owner->mRagdoll = false;
    // A recorded owner writes the push: "action", the class, the mode and the owner.
    BLNetArchive recording;
    owner->mRecordActions = true;
    owner->mRecordStream = &recording;
    ASSERT_NE(row.push(*owner, APM_APPEND), nullptr);
    owner->mRecordStream = nullptr;
    owner->mRecordActions = false;
    BLNetArchive in(recording.GetStream());
    BLString tag, className;
    int32_t mode = -1, ownerId = -1;
    in.ReadString(tag);
    in.ReadString(className);
    in.ReadInt32(mode);
    in.ReadInt32(ownerId);
    EXPECT_EQ(tag, BLString("action"));
    EXPECT_EQ(className, BLString(row.name));
    EXPECT_EQ(mode, APM_APPEND);
    EXPECT_EQ(ownerId, owner->GetId());
    owner->ClearActions();
  }
}

TEST_F(Throwing, TheShowHidePushHidesOrShowsInPlace) {
  EObject* bomb = Bottle({40, 0, 0});
  auto* hide = bomb->PushAction<EActionShowHide>(APM_APPEND, true, false, 0);
  ASSERT_NE(hide, nullptr);
  EActionInfo info;
  EXPECT_EQ(hide->GetInfo(info).GetInt(1), 1);
  Step(2);
  EXPECT_TRUE(bomb->IsHidden());
  ASSERT_NE(bomb->PushAction<EActionShowHide>(APM_APPEND, false, false, 0), nullptr);
  Step(2);
  EXPECT_FALSE(bomb->IsHidden());
  EXPECT_NEAR(bomb->mPosition.x, 40.0f, 1e-3f);  // shown where it was, not on a searched spot
}

// ---------------------------------------------------------------------------------------------
// Records and the screen flash

TEST_F(Throwing, RecordsRoundTrip) {
  EPerson* thrower = Person(civilianKind, {0, 0, 0});
  EPerson* officer = Person(officerKind, {0, 50, 0});
  officer->SetEquipment(EQUIP_FLASHGRENADE);
  EObject* bottle = Bottle({300, 0, 0});
  EObject* bomb = Bottle({0, 300, 0});
  recordtest::ExpectRecordRows(
      {
          {"EActionThrow", [&] { return officer->PushActionThrow(APM_APPEND, 100, 0, 0); }, true},
          {"EActionThrowMolotov",
           [&] { return thrower->PushActionThrowMolotov(APM_APPEND, {100, 0, 0, 1}, 4000.0f, 250.0f); }, true},
          {"EActionThrowStone", [&] { return thrower->PushActionThrowStone(APM_APPEND, 100, 0, 0, 20.0f); }, true},
          {"EActionCheckMolotov", [&] { return bottle->PushAction<EActionCheckMolotov>(APM_REPLACE, 4000.0f, 250.0f, 3); }},
          {"EActionFlashExplosion", [&] { return bottle->PushAction<EActionFlashExplosion>(APM_REPLACE, 4.0f); }, true},
          {"EActionBomb", [&] { return bomb->PushAction<EActionBomb>(APM_REPLACE, 5.0f, 3); }, true},
          {"EActionPlantBomb",
           [&] {
             return thrower->PushAction<EActionPlantBomb>(APM_APPEND, bomb, BLWString(u"escapepath"), 5.0f, true, 3);
           }},
      },
      false);
}

TEST_F(Throwing, TheScreenFlashFadesOutOverItsTime) {
  static double now = 100.0;
  ScreenFlash& flash = GetScreenFlash();
  flash.SetClock([] { return now; });
  flash.Start(1000);
  EXPECT_FLOAT_EQ(flash.GetAlpha(), 1.0f);
  now += 0.25;
  EXPECT_NEAR(flash.GetAlpha(), 0.75f, 1e-5f);
  now += 0.75;
  EXPECT_FALSE(flash.IsActive());
  EXPECT_EQ(ScreenFlash::AlphaAt(-1.0, 1000), 0.0f);
  EXPECT_EQ(ScreenFlash::AlphaAt(0.5, 0), 0.0f);
  flash.SetClock(nullptr);
  flash.Stop();
}

}  // namespace
