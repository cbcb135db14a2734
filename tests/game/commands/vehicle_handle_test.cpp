// The vehicle handle and the handle lists over a scene built in code with real vehicles, their
// modules and persons: invalid handles, the smoke floor, seats in seat order, services by type,
// wrecks, enclosed persons, landing stages, module operations asked of the wrong module, and the
// lists' fills, copies, bounds and queries.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "game/actions/follow_actions.h"
#include "game/actors/bridge_install_point.h"
#include "game/actors/waiting_point.h"
#include "game/scene/oriented_box.h"
#include "game/commands/handle_list.h"
#include "game/commands/person_handle.h"
#include "game/commands/vehicle_handle.h"
#include "game/vehicles/function_dlk.h"
#include "game/vehicles/function_getaway.h"
#include "game/vehicles/function_heli.h"
#include "game/vehicles/function_rl.h"
#include "game/scene/light.h"
#include "tests/game/commands/handle_world.h"

namespace {

// Adds only a person helper to the shared world. The tests create their actors in `scene` and
// often write actor and module fields directly, so that a handle's answer can be checked against a
// known state.
class VehicleHandle : public handleworld::World {
 protected:
  // The second argument passed on is 2 for a squad person and 0 for any other role. Without `at` a
  // person stands at the origin, so a test that depends on distance or offset has to pass a
  // position.
  EPerson* AddPersonOf(int32_t role, std::vector<const char*> commands = {}, const eng::Vec3& at = {}) {
    return AddRole(role, role == PRT_SQUAD ? 2 : 0, std::move(commands), at);
  }
};

// One question for a handle: `run` joins several answers into a single string, and `answer` is the
// exact text an invalid handle must give. One table can thus serve every kind of invalid handle.
struct VehicleProbe {
  const char* name;
  std::function<std::string(Vehicle&)> run;
  std::string answer;
};

// The lambdas keep the `person` pointer, so it must outlive the returned table. The caller passes
// a valid person, so that a refusal comes from the vehicle handle and not from a bad argument.
std::vector<VehicleProbe> VehicleProbes(Person* person) {
  using H = Vehicle;
  return {
      {"IsCivil", [](H& h) { return handleworld::Bool(h.IsCivil()); }, "true"},
      {"numbers",
       [](H& h) {
         // std::to_string writes a float with six decimals, and nothing separates the answers:
         // energy "0.000000", type "0", places "0" and target "-1" join to "0.00000000-1".
         return std::to_string(h.GetEnergy()) + std::to_string(h.GetVehicleType()) +
                std::to_string(h.GetFreeTransportPlaces()) + std::to_string(h.GetBasketTargetId());
       },
       "0.00000000-1"},
      {"null texts and empty handles",
       [](H& h) {
         return handleworld::Bool(h.GetStandardPathName() == nullptr) + handleworld::Bool(h.GetFireObject().IsValid()) +
                std::to_string(h.GetPassengers().GetLength()) + std::to_string(h.GetTransported().GetLength());
       },
       "truefalse00"},
      {"answers false",
       [person](H& h) {
         // The point is an output argument too. Its x is printed last, so "1.000000" at the end
         // shows that the failed search left it alone, after the -1 for no stage.
         eng::Vec3 point{1, 2, 3};
         // The || chain stops at the first true, so "false" proves that each call in it was made
         // and refused. A true answer would also hide the calls after it.
         return handleworld::Bool(h.AddTransported(person) || h.AddPassenger(person) || h.AddEvacuee(person) ||
                                  h.ReleaseEnclosedPerson() || h.EnclosePerson("victim") ||
                                  h.SetShootingEnabled(true) || h.IsPoliceVehicle() || h.IsInstalled() ||
                                  h.IsCraneAtRest() || h.CanDropWithCrane(point)) +
                std::to_string(h.FindLandingStageAt(true, point, 0.5f)) + std::to_string(point.x);
       },
       "false-11.000000"},
      {"cargo, jets, rifle, rope and loader",
       [person](H& h) {
         // Reads as mode "0", width and widening "-1.000000" each, "false" for the chain, then the
         // two landing heights: -1 from the vector form and 0 from the coordinate form.
         return std::to_string(h.GetTrainMode()) + std::to_string(h.GetJetWidth()) +
                std::to_string(h.GetJetWidening()) +
                handleworld::Bool(h.AttachCargo(person) || h.DetachCargo(person) || h.IsRifleOut() ||
                                  h.AttachRifle() || h.HasRopeLoad() || h.IsAtFlightHeight() || h.CanPutDownInFront(person) ||
                                  h.CanLetDownEngineer(person, {1, 2, 3}) ||
                                  h.CanSetDownRopeLoad(person, 1, 2, 3) || h.GetGetawayCarState()) +
                std::to_string(h.GetLandingHeight(person, {1, 2, 3})) + std::to_string(h.GetLandingHeight(person, 1, 2, 3));
       },
       "0-1.000000-1.000000false-1.0000000.000000"},
  };
}

// --- Invalid handles -------------------------------------------------------------------------

TEST_F(VehicleHandle, EmptyRemovedAndNonVehicleHandlesAnswerTheirDefaults) {
  EVehicle* removed = AddVehicleOfType(14);
  // The handle is taken while the vehicle is still in the scene, and the removal follows. It has
  // to turn invalid by itself, since nothing resets it.
  Vehicle removedHandle(removed);
  ASSERT_TRUE(removedHandle.IsValid());
  scene->RemoveActor(removed);
  EPerson* person = AddPersonOf(PRT_CIVILIAN, {}, {500, 0, 0});
  // The name is the one the EnclosePerson probe asks for. An invalid handle that still searched
  // the scene would find this person and injure him, which the checks at the end would show.
  person->SetName(u"victim");
  Person personHandle(person);
  // The braces matter: with parentheses the line would declare a function taking a GameObject
  // parameter called `person`, not a handle.
  Vehicle onPerson{GameObject(person)};
  EXPECT_EQ(onPerson.mVehicle, nullptr);
  Vehicle empty;
  struct Case {
    const char* name;
    Vehicle* handle;
  } cases[] = {{"empty", &empty}, {"removed", &removedHandle}, {"person", &onPerson}};
  // Runs the whole table on each of the three handles, so a failure message names both the handle
  // and the probe.
  for (const Case& c : cases) {
    EXPECT_FALSE(c.handle->IsValid()) << c.name;
    for (const VehicleProbe& probe : VehicleProbes(&personHandle))
      EXPECT_EQ(probe.run(*c.handle), probe.answer) << c.name << ", " << probe.name;
  }
  EXPECT_EQ(person->mInjuryState, 0) << "nobody was enclosed";
  // The probes offered this very person as passenger, transported person and evacuee. The id -1
  // shows that none of them put him into a vehicle.
  EXPECT_EQ(person->GetVehicleId(), -1);
}

TEST_F(VehicleHandle, SeatsNeedAValidPersonAndListInSeatOrder) {
  EVehicle* vehicle = AddVehicleOfType(14);
  Vehicle handle(vehicle);
  // The capacity comes first, then the seats are written by hand below with four entries to match
  // it.
  vehicle->SetTransportCapacity(4, true);
  EPerson* first = AddPersonOf(PRT_CIVILIAN);
  EPerson* second = AddPersonOf(PRT_CIVILIAN);
  // A 0 is a free seat. Two of the four entries are 0, which gives 2 free and 2 taken, and the
  // list leaves out the gaps: `second` from seat 0 comes first, `first` from seat 2 next.
  vehicle->mTransported = {second->GetId(), 0, first->GetId(), 0};
  EXPECT_EQ(handle.GetFreeTransportPlaces(), 2);
  EXPECT_EQ(handle.GetTransportedCount(), 2);
  PersonList transported = handle.GetTransported();
  ASSERT_EQ(transported.GetLength(), 2);
  ASSERT_NE(transported.Get(0), nullptr);
  ASSERT_NE(transported.Get(1), nullptr);
  EXPECT_EQ(transported.Get(0)->mPerson, second) << "seat order, not identifier order";
  EXPECT_EQ(transported.Get(1)->mPerson, first);

  // A handle on a person that has left, or an empty one, seats nobody.
  EPerson* gone = AddPersonOf(PRT_CIVILIAN);
  Person goneHandle(gone);
  scene->RemoveActor(gone);
  Person emptyPerson;
  // The cast gives the null the same type as the other two elements, which the braced list needs
  // to deduce Person*.
  for (Person* person : {&goneHandle, &emptyPerson, static_cast<Person*>(nullptr)}) {
    EXPECT_FALSE(handle.AddTransported(person));
    EXPECT_FALSE(handle.RemoveTransported(person));
  }
  // Still 2 after the three rounds, so a refused add or remove changes no seat.
  EXPECT_EQ(handle.GetFreeTransportPlaces(), 2);
  Person third(AddPersonOf(PRT_CIVILIAN));
  // The counterpart to the refusals: a valid person does take a seat, and the free places go from
  // 2 to 1.
  EXPECT_TRUE(handle.AddTransported(&third));
  EXPECT_EQ(handle.GetFreeTransportPlaces(), 1);
}

TEST_F(VehicleHandle, SmokeKeepsItsFloorAndAWreckIsMadeOnce) {
  EVehicle* vehicle = AddVehicleOfType(8);
  Vehicle handle(vehicle);
  // Values below 0.01 are raised to it, larger ones are stored as given. NaN has its own row
  // because each ordered comparison with it is false: a plain "less than 0.01" check would let it
  // through.
  struct Row {
    float given;
    float stored;
  } rows[] = {{0.0f, 0.01f}, {-3.0f, 0.01f}, {0.01f, 0.01f}, {0.5f, 0.5f}, {std::numeric_limits<float>::quiet_NaN(), 0.01f}};
  for (const Row& row : rows) {
    handle.SetSmoke(row.given);
    EXPECT_EQ(vehicle->mSmokeLevelDuration, row.stored) << row.given;
  }

  EPerson* passenger = AddPersonOf(PRT_SQUAD);
  // The flag is set by hand before MakeWreck, so the call meets a vehicle that already is a wreck.
  // The passenger aboard must still be in the scene afterwards.
  vehicle->mWreck = true;
  vehicle->SetPassengerCapacity(2, true);
  vehicle->mPassengers = {passenger->GetId(), 0};
  // Counted right before the call, so that whatever the setup reported to the mission does not
  // matter.
  const size_t calls = vehicleMission.calls.size();
  handle.MakeWreck();
  EXPECT_EQ(vehicleMission.calls.size(), calls) << "a wreck counts nothing again";
  EXPECT_EQ(scene->FindPerson(passenger->GetId()), passenger);
  EXPECT_TRUE(handle.IsWreck());
}

TEST_F(VehicleHandle, TheServicesFollowTheVehicleType) {
  // The rows sit on both sides of several limits: 24 is medical and 25 has no service, 102 is
  // technical and 103 is not, 400 is medical and 401 is not.
  struct Row {
    int32_t type;
    const char* services;  // fire brigade, police, medical, technical
  } rows[] = {{4, "0001"},   {5, "1000"},   {13, "1000"}, {14, "0100"}, {19, "0100"}, {20, "0010"},
              {24, "0010"},  {25, "0000"},  {100, "0001"}, {102, "0001"}, {103, "0000"}, {200, "1000"},
              {300, "0100"}, {400, "0010"}, {401, "0000"}};
  for (const Row& row : rows) {
    Vehicle handle(AddVehicleOfType(row.type));
    // A bool becomes "0" or "1" here, so type 14 gives "0100": police and nothing else.
    const std::string services = std::to_string(handle.IsFireBrigadeVehicle()) + std::to_string(handle.IsPoliceVehicle()) +
                                 std::to_string(handle.IsMedicalVehicle()) + std::to_string(handle.IsTechnicalVehicle());
    EXPECT_EQ(services, row.services) << row.type;
  }
}

TEST_F(VehicleHandle, EnclosingInjuresAndHidesEveryPersonOfTheNameAndStoresItOnce) {
  // The names set below differ in letter case or by one letter. The search ignores case but
  // compares the whole name, so "Victim" finds `a` and `b` and passes over "victims".
  EPerson* a = AddPersonOf(PRT_CIVILIAN, {}, {100, 0, 0});
  EPerson* b = AddPersonOf(PRT_CIVILIAN, {}, {200, 0, 0});
  EPerson* other = AddPersonOf(PRT_CIVILIAN, {}, {300, 0, 0});
  a->SetName(u"victim");
  b->SetName(u"VICTIM");
  other->SetName(u"victims");
  EVehicle* vehicle = AddVehicleOfType(25);
  Vehicle handle(vehicle);
  // A name nobody bears fails without occupying the vehicle, so the next call can still succeed.
  EXPECT_FALSE(handle.EnclosePerson("nobody"));
  EXPECT_FALSE(handle.HasEnclosedPerson());
  EXPECT_TRUE(handle.EnclosePerson("Victim"));
  for (EPerson* person : {a, b}) {
    EXPECT_GT(person->mInjuryState, 0);
    EXPECT_TRUE(person->IsHidden());
  }
  EXPECT_EQ(other->mInjuryState, 0);
  EXPECT_FALSE(other->IsHidden());
  // The vehicle keeps the text it was given, "Victim", not the spelling of either person it
  // matched.
  EXPECT_EQ(vehicle->mEnclosedPerson.ToNarrow(), BLString("Victim"));
  // This name would match `other` exactly. The refusal comes from the vehicle being occupied, and
  // it must come before anyone is injured.
  EXPECT_FALSE(handle.EnclosePerson("victims")) << "one enclosed person at a time";
  EXPECT_EQ(other->mInjuryState, 0);
  EXPECT_TRUE(handle.ReleaseEnclosedPerson());
  EXPECT_FALSE(handle.HasEnclosedPerson());
  EXPECT_TRUE(handle.ReleaseEnclosedPerson()) << "true on a valid handle without one";
}

TEST_F(VehicleHandle, TheNearestLandingStageTakesTheTransportersOnEqualDistances) {
  Vehicle handle(AddVehicleOfType(13, {0, 0, 0}));
  // Both points are 100 from the origin and within the radius of 150, so distance cannot decide.
  // The type 6 point wins although it is added second.
  AddWaitingPoint(7, {100, 0, 0}, 150.0f);
  AddWaitingPoint(6, {0, 100, 0}, 150.0f);
  eng::Vec3 point{0, 0, 0};
  ASSERT_TRUE(handle.FindNearestLandingStage(point, 0.5f));
  // Worked out for the type 6 point at (0, 100): x = 0 + 1 × 150 × 0.5 = 75, while y stays 100.
  EXPECT_FLOAT_EQ(point.x, 75.0f) << "position + direction × radius × fraction";
  EXPECT_FLOAT_EQ(point.y, 100.0f);
  // The successful search overwrote the point, which is also the place searched from, so it is set
  // back before the next call.
  point = {0, 0, 0};
  // With false the type 7 point at (100, 0) is found instead. The fraction 0 adds no offset, so
  // the result is the point's own position.
  EXPECT_NE(handle.FindLandingStageAt(false, point, 0.0f), -1);
  EXPECT_FLOAT_EQ(point.x, 100.0f);
  EXPECT_FLOAT_EQ(point.y, 0.0f);
  // Outside every catchment radius nothing is found and the point stays.
  eng::Vec3 far{2000, 2000, 0};
  EXPECT_FALSE(handle.FindNearestLandingStage(far, 0.5f));
  EXPECT_EQ(far.x, 2000.0f);
}

TEST_F(VehicleHandle, ABridgeInstallPointIsTheFirstFreeOneStrictlyWithinItsMarker) {
  Vehicle handle(AddVehicleOfType(VT_BLF, {0, 0, 0}));
  // The points made here share one box and one place, so only their flags tell them apart.
  auto addPoint = [this](float x) {
    auto* point = static_cast<BridgeInstallPoint*>(scene->AddActor(new BridgeInstallPoint(), false));
    point->SetArea(OrientedBox({200.0f, 100.0f, 20.0f}, {x, 0.0f, 0.0f}, eng::Mat3{}));
    return point;
  };
  BridgeInstallPoint* laid = addPoint(1000.0f);
  laid->mInstalled = true;
  BridgeInstallPoint* crossed = addPoint(1000.0f);
  crossed->mOccupied = true;
  // Added last, behind an installed and an occupied point, so the search has to go past both to
  // reach it.
  BridgeInstallPoint* freePoint = addPoint(1000.0f);
  // The comparison is strict: a place at exactly the marker radius finds nothing and stays
  // unchanged.
  eng::Vec3 at{1000.0f + freePoint->mMarkerRadius, 0.0f, 0.0f};
  EXPECT_EQ(handle.FindBridgeInstallPoint(at), -1) << "exactly at the marker radius";
  EXPECT_EQ(at.x, 1000.0f + freePoint->mMarkerRadius);
  // 100 away from the points, so this find also relies on a marker radius above 100.
  float x = 1100.0f, y = 0.0f, z = 0.0f;
  EXPECT_EQ(handle.FindBridgeInstallPoint(x, y, z), freePoint->GetId());
  // On success the coordinates are overwritten with the approach point at end A, so the expected
  // values come from the install point itself and not from fixed numbers.
  eng::Vec4 approach{0.0f, 0.0f, 0.0f, 1.0f};
  freePoint->GetApproachPoint(approach, handle.mVehicle, BridgeInstallPoint::kApproachEndA, nullptr);
  EXPECT_EQ(x, approach.x);
  EXPECT_EQ(y, approach.y);
  EXPECT_EQ(Vehicle().FindBridgeInstallPoint(x, y, z), -1);
}

TEST_F(VehicleHandle, ModuleOperationsAskOnlyTheirOwnModule) {
  EVehicle* ladder = AddVehicleOfType(VT_DLK);
  Vehicle ladderHandle(ladder);
  EXPECT_EQ(ladderHandle.GetBasketTargetId(), -1) << "a ladder without a basket target";
  EXPECT_TRUE(ladderHandle.IsBasketEmpty());
  // The crane's questions on a turntable ladder answer false instead of reading the ladder as a
  // crane.
  EXPECT_FALSE(ladderHandle.IsCraneAtRest());
  // The x of 100 serves as a marker: after the refused crane calls it must still be there.
  eng::Vec3 point{100, 0, 0};
  EXPECT_FALSE(ladderHandle.CanDropWithCrane(point));
  GenericObject target(AddPersonOf(PRT_CIVILIAN, {}, {300, 0, 0}));
  EXPECT_FALSE(ladderHandle.GetCraneLiftPosition(&target, point));
  EXPECT_EQ(point.x, 100.0f);
  EXPECT_FALSE(ladderHandle.CanLiftInPlace(&target));

  EXPECT_FALSE(ladderHandle.IsShootingEnabled()) << "not a getaway car";
  EXPECT_FALSE(ladderHandle.SetShootingEnabled(true));
  Vehicle car(AddVehicleOfType(VT_GETAWAY_CAR));
  EXPECT_TRUE(car.IsShootingEnabled());
  // The result tells whether the vehicle accepted the setting, not the new state: switching off
  // returns true here.
  EXPECT_TRUE(car.SetShootingEnabled(false));
  EXPECT_FALSE(car.IsShootingEnabled());

  EXPECT_FALSE(ladderHandle.IsBucketDown());
  EXPECT_FALSE(ladderHandle.IsLightMastOn());
  EXPECT_FALSE(ladderHandle.IsHoseConnected(&target));
  EXPECT_FALSE(ladderHandle.GetHoseConnectorPosition(&target, point));
  EVehicle* loader = AddVehicleOfType(VT_RL);
  // The cast gives null if the vehicle has another module, and the ASSERT then ends the test
  // before the pointer is used.
  auto* bucket = dynamic_cast<EVehicleFunctionRL*>(loader->GetFunction());
  ASSERT_NE(bucket, nullptr);
  bucket->mBucketRaised = false;
  EXPECT_TRUE(Vehicle(loader).IsBucketDown());
  // An object that has left is placed nowhere.
  GenericObject gone(AddPersonOf(PRT_CIVILIAN, {}, {-300, 0, 0}));
  scene->RemoveActor(gone.mObject);
  EXPECT_FALSE(ladderHandle.CanPlaceUnloaded(&gone, point));
  EXPECT_FALSE(ladderHandle.CanPlaceUnloaded(nullptr, point));

  // The police helicopter's search light is its first light of type 4.
  vehiclePrototypes_.push_back(
      vehicleworld::MakeVehiclePrototype(vehicleworld::VehicleTraits().TaskType(VT_PHC).LightTypes({1, 4, 4})));
  EVehicle* helicopter = AddVehicle(vehiclePrototypes_.back().get(), {2000, 0, 0});
  helicopter->SetFunctionType(VT_PHC);
  // Guards the indexes 1 and 2 used below.
  ASSERT_EQ(helicopter->GetLights().size(), 3u);
  Vehicle heli(helicopter);
  // All lights go off first, so that each later answer depends on the single light switched on.
  for (ELight* light : helicopter->GetLights()) light->SetOn(false);
  EXPECT_FALSE(heli.IsSearchLightOn());
  helicopter->GetLights()[1]->SetOn(true);
  EXPECT_TRUE(heli.IsSearchLightOn());
  helicopter->GetLights()[1]->SetOn(false);
  // Index 2 is type 4 as well but comes after index 1, so being lit alone is not enough.
  helicopter->GetLights()[2]->SetOn(true);
  EXPECT_FALSE(heli.IsSearchLightOn()) << "only the first search light counts";
  EXPECT_FALSE(ladderHandle.IsSearchLightOn());

  // The pursued object while the helicopter follows it; none once it has left.
  EXPECT_FALSE(heli.GetFollowedObject().IsValid());
  EPerson* fugitive = AddPersonOf(PRT_GANGSTER, {}, {2500, 0, 0});
  // The object is known as soon as the action is appended; no scene step runs in between.
  ASSERT_NE(helicopter->PushAction<EActionHeliFollow>(APM_APPEND, fugitive), nullptr);
  EXPECT_EQ(heli.GetFollowedObject().mObject, fugitive);
  EXPECT_FALSE(ladderHandle.GetFollowedObject().IsValid());
  // Only the target leaves and the action is not cancelled here, so the answer has to check that
  // the object is still valid.
  scene->RemoveActor(fugitive);
  EXPECT_FALSE(heli.GetFollowedObject().IsValid());

  Vehicle evacuation(AddVehicleOfType(VT_TRANS_EVAC));
  EXPECT_TRUE(evacuation.HasFreeEvacuationPlace());
  Person stale(AddPersonOf(PRT_SQUAD));
  scene->RemoveActor(stale.mObject);
  EXPECT_FALSE(evacuation.AddEvacuee(&stale));
  EXPECT_FALSE(evacuation.AddEvacuee(nullptr));
  Person evacuee(AddPersonOf(PRT_SQUAD));
  EXPECT_TRUE(evacuation.AddEvacuee(&evacuee));
  EXPECT_FALSE(ladderHandle.AddEvacuee(&evacuee));
}

// Cargo moves with its vehicle at its offset and makes a train; the installed flags of the fire
// boat and the loader; the cannons' jets; the getaway car's rifle; the helicopters' rope load.
TEST_F(VehicleHandle, CargoJetsRifleAndRopeAskTheirOwnState) {
  Vehicle truck(AddVehicleOfType(14, {1000, 0, 0}));
  GenericObject crate(AddPersonOf(PRT_CIVILIAN, {}, {1100, 50, 0}));
  GenericObject gone(AddPersonOf(PRT_CIVILIAN, {}, {900, 0, 0}));
  scene->RemoveActor(gone.mObject);
  EXPECT_FALSE(truck.AttachCargo(&gone));
  EXPECT_FALSE(truck.AttachCargo(nullptr));
  // Neither refused cargo made a train. The mode becomes 1 with the first real cargo and 0 again
  // once it is detached.
  EXPECT_EQ(truck.GetTrainMode(), 0);
  ASSERT_TRUE(truck.AttachCargo(&crate));
  EXPECT_EQ(truck.GetTrainMode(), 1);
  // Checked with ASSERT because front() on an empty vector is undefined.
  ASSERT_EQ(truck.mVehicle->mAttachments.size(), 1u);
  EXPECT_EQ(truck.mVehicle->mAttachments.front().id, crate.GetId());
  // The offset is cargo minus vehicle: (1100, 50) - (1000, 0) = (100, 50).
  EXPECT_EQ(truck.mVehicle->mAttachments.front().offset.x, 100.0f);
  EXPECT_EQ(truck.mVehicle->mAttachments.front().offset.y, 50.0f);
  EXPECT_TRUE(truck.DetachCargo(&crate));
  EXPECT_EQ(truck.GetTrainMode(), 0);

  // The installed flag by type: the fire boat's and the loader's own flags, no other module's.
  Vehicle boat(AddVehicleOfType(VT_FMB));
  Vehicle loader(AddVehicleOfType(VT_RL));
  EXPECT_FALSE(boat.IsInstalled());
  EXPECT_FALSE(loader.IsInstalled());
  auto* boatModule = dynamic_cast<EVehicleFunctionFMB*>(boat.mVehicle->GetFunction());
  auto* loaderModule = dynamic_cast<EVehicleFunctionRL*>(loader.mVehicle->GetFunction());
  ASSERT_NE(boatModule, nullptr);
  ASSERT_NE(loaderModule, nullptr);
  // IsInstalled reads a different field for each type, `mFlag` for the boat and `mStoredFlag` for
  // the loader, so both have to be set to cover it.
  boatModule->mFlag = true;
  loaderModule->mStoredFlag = true;
  EXPECT_TRUE(boat.IsInstalled());
  EXPECT_TRUE(loader.IsInstalled());
  EXPECT_FALSE(truck.CanPutDownInFront(&crate)) << "not a loader";

  // A cannon's jet takes its width and widening; other types keep -1.
  Vehicle tanker(AddVehicleOfType(VT_TLF));
  // A real jet starts at 0 or more, which keeps it apart from the -1 of types without one.
  ASSERT_GE(tanker.GetJetWidth(), 0.0f);
  tanker.SetJetWidth(12.0f);
  tanker.SetJetWidening(150.0f);
  EXPECT_EQ(tanker.GetJetWidth(), 12.0f);
  EXPECT_EQ(tanker.GetJetWidening(), 150.0f);
  tanker.SetJetWidth(20.0f);
  EXPECT_EQ(tanker.GetJetWidening(), 150.0f) << "the width leaves the widening";
  truck.SetJetWidth(5.0f);
  EXPECT_EQ(truck.GetJetWidth(), -1.0f);

  // A getaway car whose prototype has no rifle neither attaches nor takes one out.
  Vehicle car(AddVehicleOfType(VT_GETAWAY_CAR));
  EXPECT_FALSE(car.AttachRifle());
  // This call returns nothing, so its refusal shows only in IsRifleOut.
  car.TakeOutRifle(&crate, 10.0f);
  EXPECT_FALSE(car.IsRifleOut());
  auto* getaway = dynamic_cast<EVehicleFunctionGetawayCar*>(car.mVehicle->GetFunction());
  ASSERT_NE(getaway, nullptr);
  // Set by hand, as this car cannot get there through AttachRifle. The shot state counts as out.
  getaway->mRifleState = EVehicleFunctionGetawayCar::kRifleShot;
  EXPECT_TRUE(car.IsRifleOut());
  EXPECT_FALSE(truck.IsRifleOut());
  // The car's state is its halt after the tyres burst.
  EXPECT_FALSE(car.GetGetawayCarState());
  getaway->mStopped = true;
  EXPECT_TRUE(car.GetGetawayCarState());
  EXPECT_FALSE(truck.GetGetawayCarState());

  // The helicopters' rope load; the engineer's descent is the rescue helicopter's alone.
  Vehicle heli(AddVehicleOfType(VT_PHC, {3000, 0, 0}));
  auto* heliModule = dynamic_cast<EVehicleFunctionHeli*>(heli.mVehicle->GetFunction());
  ASSERT_NE(heliModule, nullptr);
  EXPECT_FALSE(heli.HasRopeLoad());
  // The rope load is held as a person's id in the module. It stays set for the next check, so the
  // refusal to set down is not for want of a load.
  heliModule->mStretcherPersonId = crate.GetId();
  EXPECT_TRUE(heli.HasRopeLoad());
  EXPECT_FALSE(heli.CanSetDownRopeLoad(nullptr, 3000, 500, 0)) << "the police helicopter sets no load down";
  EXPECT_FALSE(heli.CanLetDownEngineer(nullptr, {3000, 500, 0})) << "not the rescue helicopter";
  // Without a route finder every place lets the helicopter land, on the flat ground; another type
  // answers -1, or 0 in the coordinate form.
  EXPECT_EQ(heli.GetLandingHeight(nullptr, {3000, 500, 0}), 0.0f);
  EXPECT_EQ(truck.GetLandingHeight(nullptr, {3000, 500, 0}), -1.0f);
  // This 0 equals the height of the flat ground above, so only the vector form's -1 tells a wrong
  // type from a landing place.
  EXPECT_EQ(truck.GetLandingHeight(nullptr, 3000, 500, 0), 0.0f);
  Vehicle rescue(AddVehicleOfType(VT_BH, {4000, 0, 0}));
  EXPECT_FALSE(rescue.CanLetDownEngineer(nullptr, {4000, 500, 0})) << "no engineer aboard";
  EXPECT_FALSE(rescue.CanSetDownRopeLoad(nullptr, {4000, 500, 0})) << "nobody at the rope";
}

// --- Handle lists ----------------------------------------------------------------------------

TEST_F(VehicleHandle, ListsFillByNameRoleAndTypeInIdentifierOrder) {
  // The squad person is created between the two civilians, so a fill by role has to skip him and
  // still keep the order.
  EPerson* civilian1 = AddPersonOf(PRT_CIVILIAN);
  EPerson* squad = AddPersonOf(PRT_SQUAD);
  EPerson* civilian2 = AddPersonOf(PRT_CIVILIAN);
  civilian1->SetName(u"Walker");
  civilian2->SetName(u"walker");
  std::vector<EVehicle*> vehicles;
  for (int32_t type : {13, 14, 16, 18, 19}) vehicles.push_back(AddVehicleOfType(type));

  // A null name filters nothing: all 3 persons are listed, and the five vehicles are not.
  PersonList all(static_cast<const char*>(nullptr));
  EXPECT_EQ(all.GetLength(), 3);
  PersonList blank("");
  EXPECT_EQ(blank.GetLength(), 3);
  PersonList walkers("WALKER");
  ASSERT_EQ(walkers.GetLength(), 2);
  EXPECT_EQ(walkers.Get(0)->mPerson, civilian1);
  EXPECT_EQ(walkers.Get(1)->mPerson, civilian2);

  // int32_t selects the fill by role. The braces are needed, since int32_t(PRT_CIVILIAN) would
  // make this a function declaration.
  PersonList civilians(int32_t{PRT_CIVILIAN});
  ASSERT_EQ(civilians.GetLength(), 2);
  EXPECT_EQ(civilians.Get(0)->mPerson, civilian1);
  EXPECT_EQ(civilians.Get(1)->mPerson, civilian2);
  civilians.FillByRole(PRT_SQUAD);
  ASSERT_EQ(civilians.GetLength(), 1);
  EXPECT_EQ(civilians.Get(0)->mPerson, squad);
  civilians.FillByName("nobody");
  EXPECT_EQ(civilians.GetLength(), 0) << "refilling drops the old handles";

  // Both limits are included: of 13, 14, 16, 18 and 19 the list takes 14, 16 and 18, which are
  // `vehicles` 1 to 3.
  VehicleList police(14, 18);
  ASSERT_EQ(police.GetLength(), 3);
  EXPECT_EQ(police.Get(0)->mVehicle, vehicles[1]);
  EXPECT_EQ(police.Get(2)->mVehicle, vehicles[3]);
  EXPECT_EQ(police.Get(-1), nullptr);
  EXPECT_EQ(police.Get(3), nullptr);
  police.Set(3, new Vehicle(vehicles[0]));
  police.Set(-1, new Vehicle(vehicles[0]));
  EXPECT_EQ(police.GetLength(), 3) << "Set outside the slots changes nothing";

  GameObjectList persons(uint32_t{AK_PERSON});
  EXPECT_EQ(persons.GetLength(), 3);
  // Two kinds joined do not mean "either": the list stays empty although the scene holds 3 persons
  // and 5 vehicles.
  GameObjectList none(uint32_t{AK_PERSON | AK_VEHICLE});
  EXPECT_EQ(none.GetLength(), 0) << "the kind must equal exactly";

  // Copies are deep: the copy keeps its handles when the original is cleared.
  VehicleList copy(police);
  // Covers the second way to copy, Assign into an existing list, next to the copy constructor.
  // Both happen before the Clear.
  VehicleList assigned;
  assigned.Assign(police);
  police.Clear();
  ASSERT_EQ(copy.GetLength(), 3);
  EXPECT_TRUE(copy.Get(1)->IsValid());
  EXPECT_EQ(assigned.GetLength(), 3);
}

TEST_F(VehicleHandle, ListQueriesSkipRemovedObjectsAndKnowPoliceUnits) {
  EPerson* civilian = AddPersonOf(PRT_CIVILIAN);
  EPerson* plainSquad = AddPersonOf(PRT_SQUAD, {"Repair"});
  GenericObjectList list;
  list.Add(GenericObject(civilian));
  list.Add(GenericObject(plainSquad));
  EXPECT_TRUE(list.HasCivilian());
  EXPECT_TRUE(list.HasSquadUnit());
  EXPECT_FALSE(list.HasPoliceUnit()) << "a squad person without the five commands";
  // 0x30 is 0x10 and 0x20 together, so the count for 0x10 accepts an object with further flags
  // set.
  civilian->mFlags = 0x30;
  EXPECT_EQ(list.CountWithFlags(0x10), 1);
  // The list still holds the handle. The queries themselves have to leave out objects that are
  // gone.
  scene->RemoveActor(civilian);
  EXPECT_FALSE(list.HasCivilian()) << "a removed object no longer counts";
  EXPECT_EQ(list.CountWithFlags(0x10), 0);

  GenericObjectList vehicles;
  // Type 19 passes IsPoliceVehicle in the service test, yet is no police unit here: the two
  // questions use different sets of types. Type 300 is in both.
  vehicles.Add(GenericObject(AddVehicleOfType(19)));
  vehicles.Add(GenericObject(AddVehicleOfType(25)));
  EXPECT_FALSE(vehicles.HasPoliceUnit()) << "type 19 is not among the police unit types";
  vehicles.Add(GenericObject(AddVehicleOfType(300)));
  EXPECT_TRUE(vehicles.HasPoliceUnit());

  GenericObjectList shooters;
  // The "Shoot" command alone makes a squad person a police unit, while "Repair" above did not.
  shooters.Add(GenericObject(AddPersonOf(PRT_SQUAD, {"Shoot"})));
  EXPECT_TRUE(shooters.HasPoliceUnit());
}

}  // namespace
