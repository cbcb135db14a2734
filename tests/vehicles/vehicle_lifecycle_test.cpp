// The vehicle class: set-up with and without a prototype, speed from the unit catalogue, lights
// and controllability by type, the fire object, the destructor taking the persons inside along,
// redeployment, the enclosed person and the engineer's choice of a vehicle to repair.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/actions/action.h"
#include "game/actions/small_actions.h"
#include "tests/vehicles/vehicle_world.h"

namespace {

using vehicleworld::MakeVehiclePrototype;
using vehicleworld::VehicleTraits;

// The base World supplies what the tests share: the scene, the vehicleSession settings, the
// numbers counter and the AddVehicle, AddPerson and Stand helpers. Settings that a vehicle reads
// during set-up have to be in place before it is constructed.
class VehicleLifecycle : public vehicleworld::World {
 protected:
  // Names in queue order, so a comparison with an expected list checks the order as well as the
  // content. A null entry is skipped and leaves no gap in the result.
  static std::vector<std::string> Actions(const EVehicle& vehicle) {
    std::vector<std::string> names;
    const EActionList& list = vehicle.GetActionList();
    for (int index = 0; index < list.GetCount(); ++index)
      if (const EAction* action = list.GetAt(index)) names.emplace_back(action->GetName());
    return names;
  }
};

// The vehicle lives on the stack and never enters the scene, so these are the values that
// construction alone gives.
TEST_F(VehicleLifecycle, AVehicleWithoutPrototypeHasTheBaseModuleNoSeatsAndIsNotControllable) {
  EVehicle vehicle;
  const EVehicleFunction* module = vehicle.GetFunction();
  ASSERT_NE(module, nullptr);
  // Type 0 still has a function module, so GetFunction can be used without a prototype.
  EXPECT_EQ(vehicle.GetFunctionType(), 0);
  EXPECT_EQ(module->GetOwner(), &vehicle);
  EXPECT_EQ(vehicle.mPassengerCapacity, 0);
  EXPECT_EQ(vehicle.mTransportCapacity, 0);
  EXPECT_TRUE(vehicle.GetPassengers().empty());
  EXPECT_FALSE(vehicle.IsControllable());
  EXPECT_TRUE(vehicle.IsCivil());
  EXPECT_FALSE(vehicle.IsHelicopter());
  EXPECT_FLOAT_EQ(vehicle.GetSpeed(), 15.0f);
  EXPECT_FLOAT_EQ(vehicle.mEnergy, 5000.0f);
  EXPECT_FLOAT_EQ(vehicle.mMaxEnergy, 5000.0f);
  EXPECT_FLOAT_EQ(vehicle.mShotResistance, 0.0f);
  EXPECT_FLOAT_EQ(vehicle.mSmokeLevelDuration, 1.5f);
  EXPECT_TRUE(vehicle.mParking);
  EXPECT_EQ(vehicle.GetNumber(), -1);
  EXPECT_EQ(vehicle.mLoopSound, -1);
  EXPECT_EQ(vehicle.mStartEntryPointId, -1);
  // No number was drawn for this vehicle, which fits the -1 from GetNumber above.
  EXPECT_EQ(numbers.given, 0);
}

TEST_F(VehicleLifecycle, SetUpTakesThePrototypesValuesButKeepsCapacitiesAlreadySet) {
  auto prototype = MakeVehiclePrototype(VehicleTraits().TaskType(24).Passengers(2).Transports(1).ResistanceShot(0.4f));
  EVehicle fresh(prototype.get());
  EXPECT_EQ(fresh.mPassengerCapacity, 2);
  EXPECT_EQ(fresh.mTransportCapacity, 1);
  // One entry per seat, with 0 for a free one.
  EXPECT_EQ(fresh.GetPassengers(), std::vector<int32_t>(2, 0));
  EXPECT_FLOAT_EQ(fresh.mShotResistance, 0.4f);
  EXPECT_FLOAT_EQ(fresh.mSmokeLevelDuration, 2.5f);
  EXPECT_EQ(fresh.GetFunctionType(), 24);
  EXPECT_TRUE(fresh.IsControllable());

  // Only the passenger capacity is set beforehand. The transport capacity is still 0 and so takes
  // the prototype's 1, while the 6 wins over the prototype's 2 and also sizes the seat list.
  EVehicle preset;
  preset.mPassengerCapacity = 6;
  preset.InitFromPrototype(prototype.get());
  EXPECT_EQ(preset.mPassengerCapacity, 6);
  EXPECT_EQ(preset.GetPassengers(), std::vector<int32_t>(6, 0));
  EXPECT_EQ(preset.mTransportCapacity, 1);
}

TEST_F(VehicleLifecycle, TheSpeedComesFromTheUnitCatalogueAndFifteenWithoutAUnit) {
  // The catalogue value is 90 / 0.9 = 100 and the vehicle is expected to end at 100 / 9, about
  // 11.11, so set-up divides the catalogue speed by nine.
  vehicleSession.unitSpeeds["ambulance"] = 90.0f / 0.9f;
  struct Case {
    const char* name;
    const char16_t* prototypeName;
    int32_t taskType;
    bool inGame;
    float speed;
  };
  const Case cases[] = {
      {"a unit's speed in the catalogue's scale", u"ambulance", 24, true, 100.0f / 9.0f},
      // No unit: the fallback is the final speed, not divided again.
      {"no unit", u"nounit", 24, true, 15.0f},
      {"type 0 keeps its speed", u"ambulance", 0, true, 15.0f},
      {"outside a game", u"ambulance", 24, false, 15.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Has to come before the construction below, because the speed is already fixed when the
    // constructor returns.
    vehicleSession.exists = c.inGame;
    auto prototype = MakeVehiclePrototype(VehicleTraits().TaskType(c.taskType).Name(c.prototypeName));
    EVehicle vehicle(prototype.get());
    EXPECT_NEAR(vehicle.mSpeed, c.speed, 1e-4f);
  }
}

TEST_F(VehicleLifecycle, ControllableCivilAndHelicopterAnswersFollowTheType) {
  struct Case {
    int32_t type;
    bool civil;
    bool helicopter;
  };
  // Civil and helicopter are independent answers: type 29 is both, and 19 and 999 are neither. An
  // unlisted type such as 999 therefore counts as controllable.
  const Case cases[] = {{0, true, false},    {1, false, false},  {12, false, false}, {16, false, true},
                        {22, false, true},   {24, false, false}, {25, true, false},  {26, true, false},
                        {27, true, false},   {28, true, false},  {29, true, true},   {102, false, true},
                        {201, false, false}, {301, false, true}, {19, false, false}, {999, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    auto prototype = MakeVehiclePrototype(VehicleTraits().TaskType(c.type));
    EVehicle vehicle(prototype.get());
    EXPECT_EQ(vehicle.IsCivil(), c.civil);
    EXPECT_EQ(vehicle.IsHelicopter(), c.helicopter);
    // Holds for a freshly built vehicle only; Redeploy takes control away from a squad type too.
    EXPECT_EQ(vehicle.IsControllable(), !c.civil);
    EXPECT_EQ(vehicle.GetVehicleTypeId(), c.type);
  }
}

TEST_F(VehicleLifecycle, AfterSetUpCivilTypesParkWithEveryLightOffAndSquadTypesShowBlueLights) {
  for (int32_t type : {0, 1, 6, 12, 14, 24, 25, 26, 27, 28, 29, 201}) {
    SCOPED_TRACE(type);
    auto prototype = MakeVehiclePrototype(VehicleTraits().TaskType(type).LightTypes(std::vector<int32_t>{1, 2, 3, 4, 8, 9}));
    EVehicle vehicle(prototype.get());
    // Six light types give six lights. Without this check a vehicle that had no lights at all
    // would also answer false for the blue light.
    ASSERT_EQ(vehicle.GetLights().size(), 6u);
    // IsCivil can't replace this condition: type 29 is civil, yet it doesn't park and shows its
    // blue lights.
    const bool parked = type == 0 || (type >= 25 && type <= 28);
    EXPECT_EQ(vehicle.mParking, parked);
    EXPECT_EQ(vehicle.IsBlueLightOn(), !parked);
  }
}

TEST_F(VehicleLifecycle, AVehicleInARunningGameGetsItsFireObjectWhichLeavesWithIt) {
  auto prototype = MakeVehiclePrototype(VehicleTraits().TaskType(24));
  struct Case {
    const char* name;
    bool inGame;
    bool loading;
    uint8_t value;
    bool wantFire;
  };
  const Case cases[] = {{"game", true, false, 0, true},
                        {"no session", false, false, 0, false},
                        {"map being read", true, true, 0, false},
                        {"value 1", true, false, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vehicleSession.exists = c.inGame;
    scene->mLoadingMap = c.loading;
    auto* vehicle = new EVehicle(prototype.get(), c.value);
    // Set between construction and AddActor; the fire object is then expected at the same place, x
    // = 400.
    vehicle->mPosition = {400.0f, 100.0f, 0.0f};
    scene->AddActor(vehicle, false);
    // Reset before the assertion below, which leaves the test at once when it fails.
    scene->mLoadingMap = false;
    ASSERT_EQ(vehicle->mFireObject != nullptr, c.wantFire);
    if (c.wantFire) {
      EFireObject* fire = vehicle->mFireObject;
      EXPECT_EQ(fire->mOwner, vehicle);
      EXPECT_FLOAT_EQ(fire->mInnerRadius, 0.0f);
      EXPECT_FLOAT_EQ(fire->mPosition.x, 400.0f);
      // The fire level is the energy lost while the fire object is active.
      vehicle->mEnergy = 1250.0f;
      fire->mActive = true;
      // With a full energy of 5000, the 1250 left give 1 - 1250 / 5000 = 0.75.
      EXPECT_FLOAT_EQ(vehicle->GetFireLevel(), 0.75f);
      fire->mTemperature = 10.0f;
      EXPECT_TRUE(vehicle->HasHotFire());
      fire->mActive = false;
      EXPECT_FLOAT_EQ(vehicle->GetFireLevel(), 0.0f);
      // The temperature is still 10 here, so a hot fire needs the active flag as well as the heat.
      EXPECT_FALSE(vehicle->HasHotFire());
      // The id is read while the fire object still exists; after RemoveActor the pointer must not
      // be used.
      const int32_t fireId = fire->GetId();
      scene->RemoveActor(vehicle);
      EXPECT_EQ(scene->FindFireObject(fireId), nullptr);
    } else {
      scene->RemoveActor(vehicle);
    }
  }
}

TEST_F(VehicleLifecycle, DeletingAVehicleDeletesItsPersonsButClearingTheSceneLeavesThemToIt) {
  auto prototype = MakeVehiclePrototype(VehicleTraits().TaskType(24).Passengers(3).Transports(2));
  for (bool clearing : {false, true}) {
    SCOPED_TRACE(clearing ? "clearing" : "deleting");
    EVehicle* vehicle = AddVehicle(prototype.get());
    std::vector<int32_t> ids;
    for (int index = 0; index < 3; ++index) {
      EPerson* person = AddPerson(nullptr);
      ids.push_back(person->GetId());
      // The first two persons take seats and the third is transported, so both ways of being
      // inside are covered within the capacities of 3 and 2.
      ASSERT_TRUE(index < 2 ? vehicle->AddPassenger(person) : vehicle->AddTransported(person));
    }
    // This person belongs to no vehicle and has to survive both rounds.
    EPerson* outside = AddPerson(nullptr);
    // With the flag set, the vehicle leaves its persons alone, because a scene that is being
    // cleared removes them itself and a second deletion would hit the same objects.
    scene->mClearing = clearing;
    scene->RemoveActor(vehicle);
    scene->mClearing = false;
    for (int32_t id : ids) EXPECT_EQ(scene->FindPerson(id) != nullptr, clearing) << id;
    EXPECT_NE(scene->FindPerson(outside->GetId()), nullptr);
  }
  // A whole clear with seated persons removes each of them once.
  EVehicle* vehicle = AddVehicle(prototype.get());
  ASSERT_TRUE(vehicle->AddPassenger(AddPerson(nullptr)));
  // Six persons from this test are present: one outsider from the first round, three former
  // occupants and an outsider from the second, and the one seated just now.
  scene->Clear();
  EXPECT_EQ(scene->mPersons.GetCount(), 0);
}

TEST_F(VehicleLifecycle, RedeployReturnsToBaseAndInACampaignComesBackIntoAction) {
  struct Case {
    const char* name;
    bool freeplay;
    bool multiplayer;
    int32_t type;
    std::vector<std::string> actions;
  };
  const Case cases[] = {
      {"freeplay", true, false, 24, {"EActionReturnToBase"}},
      {"multiplayer", false, true, 24, {"EActionReturnToBase"}},
      {"campaign car",
       false,
       false,
       24,
       {"EActionReturnToBase", "EActionWait", "EActionShowIfNotColliding", "EActionFindPath", "EActionUnitArrived"}},
      {"campaign helicopter",
       false,
       false,
       22,
       {"EActionReturnToBase", "EActionWait", "EActionShowIfNotColliding", "EActionFlyTo", "EActionUnitArrived"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vehicleSession.freeplay = c.freeplay;
    vehicleSession.multiplayer = c.multiplayer;
    auto prototype = MakeVehiclePrototype(VehicleTraits().TaskType(c.type));
    EVehicle* vehicle = AddVehicle(prototype.get(), {100.0f, 0.0f, 0.0f});
    ASSERT_TRUE(vehicle->IsControllable());
    // The freeplay and multiplayer lists expected below hold no wait, so Redeploy has to drop what
    // was queued before.
    vehicle->PushAction<EActionWait>(APM_APPEND, 30.0f);
    vehicle->Redeploy();
    EXPECT_FALSE(vehicle->IsControllable());
    // The two campaign lists differ in one step: the car finds a path, the helicopter flies to its
    // goal.
    EXPECT_EQ(Actions(*vehicle), c.actions);
    scene->RemoveActor(vehicle);
  }
  vehicleSession.multiplayer = false;
}

TEST_F(VehicleLifecycle, TheEnclosedPersonIsFoundByNameOnlyWhileTheFlagIsSet) {
  EVehicle* vehicle = AddVehicle(nullptr);
  EPerson* person = AddPerson(nullptr);
  person->SetName(BLWString(u"Trapped"));
  vehicle->SetFlag(OF_FLAG_0);
  // The flag alone isn't enough: with no name set there is no enclosed person and nothing to look
  // up.
  EXPECT_FALSE(vehicle->HasEnclosedPerson());
  EXPECT_EQ(vehicle->FindLinkedObjectInScene(), nullptr);
  // Upper case on purpose: the person is called "Trapped", so the lookup has to ignore case.
  vehicle->mEnclosedPerson = BLWString(u"TRAPPED");
  EXPECT_TRUE(vehicle->HasEnclosedPerson());
  EXPECT_EQ(vehicle->FindLinkedObjectInScene(), person);
  vehicle->ClearFlag(OF_FLAG_0);
  // The name is still set, so it is the cleared flag that stops the lookup.
  EXPECT_EQ(vehicle->FindLinkedObjectInScene(), nullptr);
  // Deleted with the vehicle while the flag is set.
  vehicle->SetFlag(OF_FLAG_0);
  const int32_t id = person->GetId();
  scene->RemoveActor(vehicle);
  EXPECT_EQ(scene->FindPerson(id), nullptr);
}

TEST_F(VehicleLifecycle, AnEngineerIgnoresVehiclesBelowATenthOfTheirEnergyAndCivilOnes) {
  auto squad = MakeVehiclePrototype(VehicleTraits().TaskType(24));
  auto civil = MakeVehiclePrototype(VehicleTraits().TaskType(25));
  EPerson* engineer = AddPerson(nullptr);
  struct Spot {
    Prototype* prototype;
    eng::Vec3 position;
    float energy;
    bool wreck;
  };
  // Nearest first: each nearer one is refused for its own reason.
  const Spot spots[] = {
      {civil.get(), {100, 0, 0}, 1000.0f, false},    // civil
      {squad.get(), {200, 0, 0}, 400.0f, false},     // below a tenth
      {squad.get(), {300, 0, 0}, 5000.0f, false},    // undamaged
      {squad.get(), {400, 0, 0}, 2000.0f, true},     // a wreck
      {squad.get(), {700, 0, 0}, 2000.0f, false},    // the one
      {squad.get(), {900, 0, 0}, 1000.0f, false},    // farther
  };
  std::vector<EVehicle*> vehicles;
  for (const Spot& spot : spots) {
    EVehicle* vehicle = AddVehicle(spot.prototype, spot.position);
    // Written after AddVehicle, since set-up fills in the energy itself. A tenth of 5000 is 500:
    // the 400 falls below it, while the civil car's 1000 passes, leaving its type as the reason
    // for refusal.
    vehicle->mEnergy = spot.energy;
    vehicle->mWreck = spot.wreck;
    vehicles.push_back(vehicle);
  }
  EXPECT_EQ(engineer->FindRepairTarget(), vehicles[4]);
  vehicles[4]->mRecovering = true;
  // A vehicle already in recovery is passed over, and the choice moves on to the next one, at 900.
  EXPECT_EQ(engineer->FindRepairTarget(), vehicles[5]);
  // Nothing farther than 1000 units; nothing for an engineer in a vehicle.
  Stand(*engineer, {-400.0f, 0.0f, 0.0f});
  // From x = -400 the last candidate at 900 is 1300 units away. The nearer vehicles are within
  // reach but stay refused for their own reasons.
  EXPECT_EQ(engineer->FindRepairTarget(), nullptr);
  // Back at the origin the car at 900 is in range again, so the null below can only come from the
  // engineer's vehicle id.
  Stand(*engineer, {0.0f, 0.0f, 0.0f});
  engineer->SetVehicleId(vehicles[2]->GetId());
  EXPECT_EQ(engineer->FindRepairTarget(), nullptr);
}

}  // namespace
