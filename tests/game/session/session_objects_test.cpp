// The session's per-tick object pass over a scene built in code: the category counters of
// objects, vehicles and persons, the counters' order as the mission receives them, the walk that
// visits the object moving into a removed one's slot, the idle objects that skip their tick, and
// the fire turn's phases.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "baselib/cvar.h"
#include "game/objects/fire_object.h"
#include "game/objects/object.h"
#include "game/session/game.h"
#include "game/session/game_objects.h"
#include "game/session/session_cvars.h"
#include "game/session/session_host.h"
#include "game/vehicles/vehicle_function.h"
#include "tests/vehicles/vehicle_world.h"

namespace {

using namespace session_counters;

// Records every counter it is given, in order.
class CounterMission final : public EMission {
 public:
  void SetCounter(const char* name, int32_t value) override {
    order.emplace_back(name);
    values[name] = value;
  }
  int32_t Count(const char* name) const {
    auto found = values.find(name);
    return found != values.end() ? found->second : -1;
  }
  std::vector<std::string> order;
  std::map<std::string, int32_t> values;
};

// A plain object that counts its ticks; with `leaves` its first tick asks for its removal.
class CountingObject final : public EObject {
 public:
  bool Tick() override {
    ++*ticks;
    if (leaves) EScene::Get()->RemoveActorAfterTick(GetId());
    return false;
  }
  int* ticks = nullptr;
  bool leaves = false;
};

class SessionObjectsTest : public vehicleworld::World {
 protected:
  void SetUp() override {
    World::SetUp();
    SetSessionHost(&host);
    game = std::make_unique<Game>();
    mission = new CounterMission();
    game->SetMission(mission);
    civilian = personworld::MakePrototype(personworld::PrototypeTraits());
    personworld::PrototypeTraits gangsterTraits;
    gangsterTraits.role = PRT_GANGSTER;
    gangster = personworld::MakePrototype(gangsterTraits);
    personworld::PrototypeTraits dogTraits;
    dogTraits.role = PRT_SQUAD;
    dogTraits.animations = {"bark"};
    dog = personworld::MakePrototype(dogTraits);
    car = vehicleworld::MakeVehiclePrototype(vehicleworld::VehicleTraits().Transports(2).Passengers(2));
  }
  void TearDown() override {
    scene.reset();
    game.reset();
    SetSessionHost(nullptr);
    zq_firesteps.SetInt(5);
    World::TearDown();
  }
  EObject* AddPlainObject(uint32_t flags = 0) {
    auto* object = static_cast<EObject*>(scene->AddActor(new EObject(), false));
    object->mFlags = flags;
    if (!scene->IsUpdateObject(object)) scene->AddUpdateObject(object);
    return object;
  }
  // A fire object of the object, burning or out.
  void AddFire(EGenericObject* object, bool burning) {
    auto* fire = new EFireObject(eng::Vec4{0.0f, 0.0f, 0.0f, 1.0f}, 20.0f, 40.0f, "Standard");
    scene->AddActor(fire, true);
    fire->mOwner = object;
    fire->mBurning = burning;
    object->mFireObjects.push_back(fire);
  }
  EVehicle* AddCar(int32_t type) {
    EVehicle* vehicle = AddVehicle(car.get());
    vehicle->SetFunctionType(type);
    return vehicle;
  }
  void Inside(EPerson* person, EVehicle* vehicle) {
    person->SetVehicleId(vehicle->GetId());
    person->Hide();
  }
  int32_t Count(Counter counter) const { return game->GetCategoryCount(counter); }

  // A stepped session timer.
  class SteppedHost final : public SessionHost {
   public:
    double GetTimerSeconds() const override { return seconds; }
    double seconds = 10.0;
  };
  SteppedHost host;
  std::unique_ptr<Game> game;
  CounterMission* mission = nullptr;
  std::unique_ptr<PersonPrototype> civilian, gangster, dog;
  std::unique_ptr<VehiclePrototype> car;
};

// The count without the ticks (what a runner that ticks the objects itself asks for before a
// command's checks) gives the mission the counters the pass gives, and ticks nothing; a bare
// object of the person kind (a route test's mover, no person) counts by its flags alone.
TEST_F(SessionObjectsTest, CountingWithoutTheTicksGivesThePassCountersAndTicksNothing) {
  int ticks = 0;
  auto* busy = static_cast<CountingObject*>(scene->AddActor(new CountingObject(), false));
  busy->ticks = &ticks;
  busy->mFlags = OF_USABLE;
  AddFire(busy, true);
  busy->UpdateStaticFlag();
  if (!scene->IsUpdateObject(busy)) scene->AddUpdateObject(busy);
  AddFire(AddPlainObject(OF_COOLABLE), false);
  AddPerson(civilian.get());
  auto* mover = static_cast<EGenericObject*>(scene->AddActor(new EGenericObject(AK_PERSON), false));
  mover->mFlags = OF_USABLE;
  if (!scene->IsUpdateObject(mover)) scene->AddUpdateObject(mover);
  game->CountObjects();
  EXPECT_EQ(ticks, 0) << "counting ticks nothing";
  const std::map<std::string, int32_t> counted = mission->values;
  EXPECT_EQ(counted.at("Persons"), 1) << "the mover is no person";
  EXPECT_EQ(counted.at("Usable Objects"), 2) << "the mover counts by its flags";
  EXPECT_EQ(counted.at("Burning Objects"), 1);
  EXPECT_EQ(counted.at("Coolable_Objects"), 1);
  game->UpdateObjects();
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(mission->values, counted);
}

TEST_F(SessionObjectsTest, ObjectsCountByFireStateAndEligibleFlags) {
  EObject* burning = AddPlainObject(OF_COOLABLE);
  AddFire(burning, true);
  EObject* burnt = AddPlainObject(OF_USABLE);
  AddFire(burnt, false);
  burnt->mObjectState = 4;
  EObject* usable = AddPlainObject(OF_USABLE | OF_CUTABLE);
  EObject* hidden = AddPlainObject(OF_USABLE | OF_HIDDEN);
  (void)usable;
  (void)hidden;
  game->UpdateObjects();
  const struct {
    Counter counter;
    int32_t expected;
  } rows[] = {
      {kObjects, 4},
      {kBurningObjects, 1},
      {kBurntObjects, 0 + 1},  // the burnt one no longer burns
      {static_cast<Counter>(kFlagAllFirst + 0), 3},  // "Usable Objects": burnt and hidden ones too
      {static_cast<Counter>(kFlagNbFirst + 0), 1},   // "Usable nb Objects": only the sound, shown one
      {kHiddenAll, 1},
      {kHiddenNb, 0},
      {kCoolableAll, 1},
      {kCoolableNb, 1},
      {kExtinguishableObjects, 1},
      {kCoolableObjects, 0},  // the coolable object burns
      {kCutableObjects, 1},
  };
  for (const auto& row : rows)
    EXPECT_EQ(Count(row.counter), row.expected) << kNames[static_cast<size_t>(row.counter)];
}

TEST_F(SessionObjectsTest, PersonsCountByRoleInjuryAndVehicle) {
  EVehicle* ambulance = AddCar(VT_NONE);
  EPerson* patient = AddPerson(civilian.get());
  patient->mInjuryState = 1;
  Inside(patient, ambulance);
  EPerson* lying = AddPerson(civilian.get());
  lying->mInjuryState = 2;
  EPerson* rescueDog = AddPerson(dog.get());
  rescueDog->mInjuryState = 3;
  EPerson* arrested = AddPerson(gangster.get());
  Inside(arrested, AddCar(VT_POLICE_SW));
  EPerson* fleeing = AddPerson(gangster.get());
  Inside(fleeing, AddCar(VT_TAXI));
  EPerson* onFoot = AddPerson(gangster.get());
  (void)onFoot;
  ASSERT_TRUE(rescueDog->IsRescueDog());
  game->UpdateObjects();
  const struct {
    Counter counter;
    int32_t expected;
  } rows[] = {
      {kPersons, 6},
      {kCivils, 2},
      {kInjuredPersons, 2},  // the patient in the shown ambulance counts
      {kInjuredCivils, 2},
      {kInjuredPersonsNotInCar, 1},
      {kDeadAnimals, 1},  // the dead rescue dog
      {kDeadSquads, 0},
      {kDeadPersons, 0},
      {kSquads, 1},
      {kGangsters, 3},
      {kGangstersNotInCar, 2},  // on foot and in the civil car; not in the police car
      {kVehicles, 3},
      {kSquadVehicles, 1},
  };
  for (const auto& row : rows)
    EXPECT_EQ(Count(row.counter), row.expected) << kNames[static_cast<size_t>(row.counter)];
  // An ambulance hidden itself hides its injured passenger from the count.
  ambulance->Hide();
  game->UpdateObjects();
  EXPECT_EQ(Count(kInjuredPersons), 1);
}

TEST_F(SessionObjectsTest, TheMissionReceivesEveryCounterInTableOrder) {
  AddPlainObject();
  game->UpdateObjects();
  ASSERT_EQ(mission->order.size(), static_cast<size_t>(kCount));
  for (size_t index = 0; index < mission->order.size(); ++index) EXPECT_EQ(mission->order[index], kNames[index]);
  EXPECT_EQ(mission->order.front(), "Objects");
  EXPECT_EQ(mission->order.back(), "Installed Barriertape");
  EXPECT_EQ(mission->Count("Coolable Objects"), 1);
  EXPECT_EQ(mission->Count("Hidden nb Objects"), 0);
  EXPECT_EQ(mission->Count("Objects"), 1);
  // Names are unique: a mission reads each by name.
  std::map<std::string, int> seen;
  for (const char* name : kNames) EXPECT_EQ(++seen[name], 1) << name;
}

TEST_F(SessionObjectsTest, AnObjectRemovedByItsTickLetsTheNextOneBeVisited) {
  // Each object has work queued so that none is skipped as idle; the first leaves on its tick,
  // and the last of the list closes the gap in its slot.
  std::vector<int> ticks(4, 0);
  std::vector<int32_t> ids;
  for (size_t index = 0; index < ticks.size(); ++index) {
    auto* object = static_cast<CountingObject*>(scene->AddActor(new CountingObject(), false));
    object->ticks = &ticks[index];
    object->leaves = index == 0;
    object->mPhysicsDriven = true;
    object->UpdateStaticFlag();
    ASSERT_FALSE(object->IsStatic());
    if (!scene->IsUpdateObject(object)) scene->AddUpdateObject(object);
    ids.push_back(object->GetId());
  }
  game->UpdateObjects();
  EXPECT_EQ(ticks, (std::vector<int>{1, 1, 1, 1}));
  EXPECT_EQ(scene->FindGenericObject(ids[0]), nullptr);
  EXPECT_EQ(Count(kObjects), 4) << "counted before it left";
  game->UpdateObjects();
  EXPECT_EQ(ticks, (std::vector<int>{1, 2, 2, 2}));
  EXPECT_EQ(Count(kObjects), 3);
}

TEST_F(SessionObjectsTest, IdlePlainObjectsSkipTheirTick) {
  int idleTicks = 0, busyTicks = 0;
  auto* idle = static_cast<CountingObject*>(scene->AddActor(new CountingObject(), false));
  idle->ticks = &idleTicks;
  auto* busy = static_cast<CountingObject*>(scene->AddActor(new CountingObject(), false));
  busy->ticks = &busyTicks;
  AddFire(busy, true);
  // Both are usable objects, so neither is static scenery.
  for (EGenericObject* object : {static_cast<EGenericObject*>(idle), static_cast<EGenericObject*>(busy)}) {
    object->mFlags = OF_USABLE;
    object->UpdateStaticFlag();
    ASSERT_FALSE(object->IsStatic());
    if (!scene->IsUpdateObject(object)) scene->AddUpdateObject(object);
  }
  game->UpdateObjects();
  EXPECT_EQ(idleTicks, 0);
  EXPECT_EQ(busyTicks, 1);
  EXPECT_EQ(Count(kObjects), 2);
}

TEST_F(SessionObjectsTest, TheFireTurnAdvancesOnePhasePerTickByFireSteps) {
  for (int steps : {5, 3}) {
    ASSERT_TRUE(zq_firesteps.SetInt(steps));
    std::vector<int> phases;
    for (int tick = 0; tick < steps + 2; ++tick) {
      game->UpdateFireObjects();
      phases.push_back(game->GetFireTurnCounter());
    }
    for (size_t index = 1; index < phases.size(); ++index)
      EXPECT_EQ(phases[index], (phases[index - 1] + 1) % steps) << steps;
  }
  EXPECT_TRUE(game->RunsFireTurn()) << "a session with a mission runs the fire turn itself";
  game->SetMission(nullptr);
  EXPECT_FALSE(game->RunsFireTurn());
}

TEST_F(SessionObjectsTest, TheFireTurnVisitsEveryFifthFireObjectFromTheNextIndex) {
  // Twelve burning fire objects far apart, in play in this order; each tick warms the ones whose
  // turn it is.
  std::vector<EFireObject*> fires;
  for (int index = 0; index < 12; ++index) {
    auto* fire = new EFireObject(eng::Vec4{5000.0f * static_cast<float>(index), 9000.0f, 0.0f, 1.0f}, 50.0f, 100.0f,
                                 "Standard");
    scene->AddActor(fire, false);
    ASSERT_NE(fire->mMaterial, nullptr);
    fire->Ignite();
    fires.push_back(fire);
  }
  ASSERT_EQ(scene->GetActiveFireObjects().GetCount(), 12);
  const std::vector<std::vector<int>> expected = {{1, 6, 11}, {2, 7}, {3, 8}, {4, 9}, {0, 5, 10}, {1, 6, 11}};
  for (const std::vector<int>& turn : expected) {
    std::vector<float> before;
    for (EFireObject* fire : fires) before.push_back(fire->mTemperature);
    game->UpdateFireObjects();
    std::vector<int> visited;
    for (size_t index = 0; index < fires.size(); ++index)
      if (fires[index]->mTemperature != before[index]) visited.push_back(static_cast<int>(index));
    EXPECT_EQ(visited, turn);
    // The cursor names the first fire object of the next turn.
    const int next = (turn.front() + 1) % 5;
    EXPECT_EQ(game->GetFireCursor(), fires[static_cast<size_t>(next)]->GetId());
  }
  // A restored cursor (a savegame's) sets where the next turn starts.
  game->SetFireCursor(fires[3]->GetId());
  std::vector<float> before;
  for (EFireObject* fire : fires) before.push_back(fire->mTemperature);
  game->UpdateFireObjects();
  std::vector<int> visited;
  for (size_t index = 0; index < fires.size(); ++index)
    if (fires[index]->mTemperature != before[index]) visited.push_back(static_cast<int>(index));
  EXPECT_EQ(visited, (std::vector<int>{3, 8}));
}

TEST_F(SessionObjectsTest, AHundredTicksOfAPopulatedSceneCountEveryUnit) {
  // 200 civilians and gangsters walking the ground and 20 cars, squad and civil.
  for (int index = 0; index < 200; ++index) {
    const eng::Vec3 at{static_cast<float>(index % 20) * 150.0f, static_cast<float>(index / 20) * 150.0f, 0.0f};
    AddPerson(index % 10 == 0 ? gangster.get() : civilian.get(), at);
  }
  for (int index = 0; index < 20; ++index) {
    EVehicle* vehicle = AddCar(index % 2 == 0 ? VT_POLICE_SW : VT_TAXI);
    vehicle->mPosition = {static_cast<float>(index) * 400.0f, -2000.0f, 0.0f};
  }
  game->SetTickTime(0.0f);
  game->Update(true);
  for (int frame = 0; frame < 100; ++frame) {
    host.seconds += 0.05;
    game->Update(true);
  }
  EXPECT_EQ(game->GetTickCount(), 100);
  EXPECT_EQ(mission->order.size(), static_cast<size_t>(100 * kCount)) << "every tick writes every counter";
  const struct {
    Counter counter;
    int32_t expected;
  } rows[] = {{kPersons, 200}, {kCivils, 180}, {kGangsters, 20}, {kVehicles, 20}, {kSquadVehicles, 10},
              {kVehiclesMoving, 0}};
  for (const auto& row : rows)
    EXPECT_EQ(Count(row.counter), row.expected) << kNames[static_cast<size_t>(row.counter)];
  // The counters after the hundredth tick, for the log.
  std::string printed;
  for (int counter = 0; counter < kCount; ++counter)
    if (Count(static_cast<Counter>(counter)) != 0)
      printed += std::string(kNames[static_cast<size_t>(counter)]) + "=" +
                 std::to_string(Count(static_cast<Counter>(counter))) + "; ";
  std::printf("after 100 ticks: %s\n", printed.c_str());
}

}  // namespace
