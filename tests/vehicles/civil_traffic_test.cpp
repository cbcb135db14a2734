// The taxi, bus and delivery-car modules over the vehicles' world: stops found by type, area and
// "RandomHalt", arriving, unloading, calling the civilians waiting at the stop, leaving, the car
// halts with their paths, wrecks, and the modules' archive records.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/actions/small_actions.h"
#include "game/actions/action.h"
#include "baselib/blstring.h"
#include "engine/math.h"
#include "game/actions/find_path.h"
#include "game/actions/redirect_actions.h"
#include "game/actions/anim_actions.h"
#include "game/actions/visibility_actions.h"
#include "game/actions/unloading_actions.h"
#include "game/actions/technical_actions.h"
#include "game/actors/path.h"
#include "game/actors/stopping_point.h"
#include "game/persons/person_role.h"
#include "game/scene/scene_seams.h"
#include "game/vehicles/vehicle_function.h"
#include "net/netarchive.h"
#include "tests/vehicles/vehicle_world.h"

namespace {

using vehicleworld::MakeVehiclePrototype;
using vehicleworld::VehicleTraits;

// Fixture for the tests below. A test builds stops, vehicles and civilians, then calls a module's
// Update() by hand, so one call is one tick and the state between ticks can be checked. The tests
// do not play the action lists out: ClearActions() stands for a finished drive or walk, and
// AddPassenger() or RemovePassenger() for the boarding or alighting that would go with it.
class CivilTraffic : public vehicleworld::World {
 protected:
  void SetUp() override {
    World::SetUp();
    StoppingPoint::RegisterClass();
    EPath::RegisterClass();
    // The passenger numbers matter to the tests: a single Seat() puts the taxi's or the car's one
    // passenger aboard, while the bus has room left after the three or four the bus tests seat.
    taxiPrototype = MakeVehiclePrototype(VehicleTraits().TaskType(VT_TAXI).Passengers(1));
    busPrototype = MakeVehiclePrototype(VehicleTraits().TaskType(VT_BUS).Passengers(8));
    carPrototype = MakeVehiclePrototype(VehicleTraits().TaskType(VT_DRIVER_CAR).Passengers(1));
    civilianPrototype = personworld::MakePrototype(personworld::PrototypeTraits{});
  }

  // A stop of the type at the position with a waiting point on its wait side (bus stops and
  // taxi stands).
  StoppingPoint* AddStop(int32_t type, const eng::Vec3& at, bool randomHalt = true) {
    auto* stop = static_cast<StoppingPoint*>(scene->CreateStoppingPoint());
    stop->mType = type;
    stop->mRandomHalt = randomHalt;
    stop->SetPosition({at.x, at.y, at.z, 1.0f});
    // A car halt gets no waiting point, so Queue() must not be used on one, as it dereferences
    // mWaitingPoint. For the other types the point lies 250 along y from the stop: a stop at
    // {3000, 0, 0} has it at {3000, 250, 0}.
    if (type != StoppingPoint::ST_CAR_HALT)
      stop->mWaitingPoint = AddWaitingPoint(type == StoppingPoint::ST_BUS_STOP ? WaitingPoint::WT_BUS_STOP
                                                                               : WaitingPoint::WT_TAXI_STATION,
                                            at + eng::Vec3{0, 250, 0}, 125.0f);
    return stop;
  }
  // A vehicle standing in the stop's trigger area.
  EVehicle* AddAtStop(Prototype* prototype, const StoppingPoint& stop) {
    // The trigger centre is read from the stop, so the stop must already have its position. The
    // vehicle goes to that centre, not to the stop's own position, because the modules look for
    // stops by area.
    return AddVehicle(prototype, {stop.mTriggerCentre.x, stop.mTriggerCentre.y, 0.0f});
  }
  EPerson* AddCivilian(const eng::Vec3& at) {
    EPerson* person = AddPerson(civilianPrototype.get(), at);
    person->SetRole(PRT_CIVILIAN, true);
    return person;
  }
  // A civilian queued at the stop's waiting point.
  EPerson* Queue(StoppingPoint& stop) {
    // The civilian stands exactly on the waiting point and joins its list in the order of the
    // calls. The taxi test relies on that order to tell first from second.
    EPerson* person = AddCivilian(Xyz(stop.mWaitingPoint->mPosition));
    stop.mWaitingPoint->AddPerson(person);
    return person;
  }
  EPerson* Seat(EVehicle& vehicle) {
    EPerson* person = AddCivilian(vehicle.mPosition);
    // EXPECT is used because ASSERT needs a function returning void. If the seat is refused the
    // test fails but goes on, and the person is still returned.
    EXPECT_TRUE(vehicle.AddPassenger(person));
    return person;
  }
  static eng::Vec3 Xyz(const eng::Vec4& v) { return {v.x, v.y, v.z}; }
  template <class Module>
  static Module& ModuleOf(EVehicle& vehicle) {
    auto* module = dynamic_cast<Module*>(vehicle.GetFunction());
    if (module != nullptr) return *module;
    ADD_FAILURE() << "the vehicle has another module";
    // Built at the first mismatch, one for each Module class, and shared by later mismatches. It
    // has no vehicle.
    static Module spare(nullptr, 0);
    return spare;
  }
  // Lists the action names in list order, skipping null entries, so comparing the result checks
  // the number and order of the actions as well as their kind.
  static std::vector<std::string> Names(const EGenericObject& object) {
    std::vector<std::string> names;
    const EActionList& list = object.GetActionList();
    for (int index = 0; index < list.GetCount(); ++index)
      if (const EAction* action = list.GetAt(index)) names.emplace_back(action->GetName());
    return names;
  }

  // The fixture owns the prototypes and the tests pass raw pointers to them. GoogleTest makes a
  // new fixture for each test, so a test cannot see another's prototypes.
  std::unique_ptr<VehiclePrototype> taxiPrototype;
  std::unique_ptr<VehiclePrototype> busPrototype;
  std::unique_ptr<VehiclePrototype> carPrototype;
  std::unique_ptr<PersonPrototype> civilianPrototype;
};

TEST_F(CivilTraffic, FactoryMakesTheThreeModules) {
  EVehicle* taxi = AddVehicle(taxiPrototype.get());
  EVehicle* bus = AddVehicle(busPrototype.get(), {1000, 0, 0});
  EXPECT_NE(dynamic_cast<EVehicleFunctionTaxi*>(taxi->GetFunction()), nullptr);
  EXPECT_NE(dynamic_cast<EVehicleFunctionBus*>(bus->GetFunction()), nullptr);
  // The taxi is passed on purpose: the type argument decides the class of the module, not the
  // vehicle's own prototype.
  auto made = EVehicleFunction::Create(taxi, VT_DRIVER_CAR);
  EXPECT_NE(dynamic_cast<EVehicleFunctionDriverCar*>(made.get()), nullptr);
}

// One Update() both finds the stand and gives it up: mStopId is back at -1 and the stand is kept
// as the last one. Without that memory the civilian queued afterwards would be served by the
// second Update().
TEST_F(CivilTraffic, TaxiAtAnEmptyStandDrivesOn) {
  StoppingPoint* stand = AddStop(StoppingPoint::ST_TAXI_STAND, {0, 0, 0});
  EVehicle* taxi = AddAtStop(taxiPrototype.get(), *stand);
  auto& module = ModuleOf<EVehicleFunctionTaxi>(*taxi);
  module.Update();
  EXPECT_EQ(module.mStopId, -1);
  EXPECT_EQ(module.mLastStopId, stand->GetId());
  EXPECT_FALSE(taxi->HasActions());
  // The last stand is skipped while the taxi is near it.
  Queue(*stand);
  module.Update();
  EXPECT_EQ(module.mStopId, -1);
}

// Both stops have a civilian waiting, so an empty queue cannot be the reason for refusing them.
// One has the wrong type, the other is 5000 away. Unlike the empty stand, neither is remembered in
// mLastStopId.
TEST_F(CivilTraffic, StandsOfOtherTypesOrFarAwayAreNotTaken) {
  StoppingPoint* busStop = AddStop(StoppingPoint::ST_BUS_STOP, {0, 0, 0});
  Queue(*busStop);
  EVehicle* taxi = AddAtStop(taxiPrototype.get(), *busStop);
  StoppingPoint* farStand = AddStop(StoppingPoint::ST_TAXI_STAND, {5000, 0, 0});
  Queue(*farStand);
  auto& module = ModuleOf<EVehicleFunctionTaxi>(*taxi);
  module.Update();
  EXPECT_EQ(module.mStopId, -1);
  EXPECT_EQ(module.mLastStopId, -1);
}

TEST_F(CivilTraffic, TaxiLetsItsFareOutThenCallsTheFirstWaitingCivilian) {
  StoppingPoint* stand = AddStop(StoppingPoint::ST_TAXI_STAND, {0, 0, 0});
  EVehicle* taxi = AddAtStop(taxiPrototype.get(), *stand);
  auto& module = ModuleOf<EVehicleFunctionTaxi>(*taxi);
  EPerson* fare = Seat(*taxi);
  EPerson* first = Queue(*stand);
  EPerson* second = Queue(*stand);
  module.Update();
  EXPECT_EQ(module.mStopId, stand->GetId());
  EXPECT_EQ(Names(*taxi), std::vector<std::string>{"EActionFindPath"});
  // Arrived (the drive is over): the fare gets out.
  taxi->ClearActions();
  module.Update();
  EXPECT_TRUE(fare->IsCurrentAction("EActionLeaveCar"));
  EXPECT_FALSE(module.mAwaitingFare);
  // Taken out by hand, since EActionLeaveCar is not played out here. The taxi calls the next
  // civilian once its passenger is gone.
  ASSERT_TRUE(taxi->RemovePassenger(fare));
  // Next arrival tick: the first in the queue is called and leaves the queue.
  module.Update();
  EXPECT_TRUE(module.mAwaitingFare);
  EXPECT_EQ(module.mFareId, first->GetId());
  EXPECT_TRUE(first->HasAction("EActionEnterCar"));
  EXPECT_FALSE(second->HasActions());
  ASSERT_EQ(stand->mWaitingPoint->GetPersons().size(), 1u);
  EXPECT_EQ(stand->mWaitingPoint->GetPersons().front(), second);
  // While the fare walks the taxi waits; once it is only waiting the taxi leaves after 2 s,
  // back onto its standard path (the turn onto the street needs a path with two lanes).
  auto* street = static_cast<EPath*>(scene->CreatePath());
  Polygon line;
  line.AddPoint(eng::Vec3{0, 300, 0}, false);
  line.AddPoint(eng::Vec3{3000, 300, 0}, false);
  street->SetPoints(line);
  // The taxi refers to its standard path by name, so this text and mStandardPath must match. Both
  // are set before the Update() that makes the taxi leave.
  street->SetName(BLWString(u"taxiroute"));
  taxi->mStandardPath = BLWString(u"taxiroute");
  module.Update();
  EXPECT_TRUE(module.mAwaitingFare);
  // An empty action list counts as no longer walking. The taxi does not check that the civilian
  // really got in: first is not aboard here, and it leaves all the same.
  first->ClearActions();
  module.Update();
  EXPECT_FALSE(module.mAwaitingFare);
  EXPECT_EQ(module.mStopId, -1);
  EXPECT_EQ(module.mLastStopId, stand->GetId());
  EXPECT_EQ(Names(*taxi), (std::vector<std::string>{"EActionWait", "EActionBusWait", "EActionRedirectCar"}));
  const auto* wait = dynamic_cast<const EActionWait*>(taxi->GetCurrentAction());
  ASSERT_NE(wait, nullptr);
  if (wait != nullptr) {
    EXPECT_FLOAT_EQ(wait->GetDuration(), 2.0f);
  }
}

TEST_F(CivilTraffic, InjuredHeadOfTheQueueIsDroppedAndTheTaxiLeavesAtOnce) {
  StoppingPoint* stand = AddStop(StoppingPoint::ST_TAXI_STAND, {0, 0, 0});
  EVehicle* taxi = AddAtStop(taxiPrototype.get(), *stand);
  auto& module = ModuleOf<EVehicleFunctionTaxi>(*taxi);
  EPerson* hurt = Queue(*stand);
  // Set after queueing, so he is already at the head when the taxi comes. The first Update() takes
  // the stand, the second makes him the fare without giving him actions, and the third lets the
  // taxi go.
  hurt->mInjuryState = 1;
  module.Update();
  taxi->ClearActions();
  module.Update();
  // Called without walking, off the queue.
  EXPECT_EQ(module.mFareId, hurt->GetId());
  EXPECT_FALSE(hurt->HasActions());
  EXPECT_TRUE(stand->mWaitingPoint->GetPersons().empty());
  module.Update();
  EXPECT_EQ(module.mFareId, -1);
  EXPECT_EQ(module.mStopId, -1);
  const auto* wait = dynamic_cast<const EActionWait*>(taxi->GetCurrentAction());
  ASSERT_NE(wait, nullptr);
  if (wait != nullptr) {
    // Zero here, against 2 seconds after a fare who was told to walk.
    EXPECT_FLOAT_EQ(wait->GetDuration(), 0.0f);
  }
}

TEST_F(CivilTraffic, BusDrawsHowManyStayAboard) {
  std::set<int32_t> drawn;
  for (unsigned seed = 1; seed <= 60; ++seed) {
    // A fixed seed for each round makes the draws repeatable, and sixty different seeds give each
    // possible count a chance to turn up.
    BLSeedRand15(seed);
    StoppingPoint* stop = AddStop(StoppingPoint::ST_BUS_STOP, {0, 0, 0});
    EVehicle* bus = AddAtStop(busPrototype.get(), *stop);
    for (int i = 0; i < 3; ++i) Seat(*bus);
    auto& module = ModuleOf<EVehicleFunctionBus>(*bus);
    module.Update();
    ASSERT_EQ(module.mState, 1);
    // Drawn when the stop is taken, in the same Update() that moves the state from 0 to 1.
    drawn.insert(module.mCount);
    // Empties the scene so the next round's bus finds one stop and not those of earlier rounds.
    // The pointers of this round are not used after it.
    scene->Clear();
  }
  // With three aboard the draw covers 0 (everybody gets off) to 3 (nobody does). Comparing whole
  // sets catches a value out of range as well as one that is not drawn.
  EXPECT_EQ(drawn, (std::set<int32_t>{0, 1, 2, 3}));
}

TEST_F(CivilTraffic, BusWithCountThreeLetsNobodyOffThenTakesCiviliansOn) {
  StoppingPoint* stop = AddStop(StoppingPoint::ST_BUS_STOP, {0, 0, 0});
  EVehicle* bus = AddAtStop(busPrototype.get(), *stop);
  std::vector<EPerson*> aboard;
  for (int i = 0; i < 3; ++i) aboard.push_back(Seat(*bus));
  EPerson* waiting = Queue(*stop);
  auto& module = ModuleOf<EVehicleFunctionBus>(*bus);
  // Sets up an arrived bus directly, skipping the drive and the random draw. States 2 and 3 are
  // the letting off and the taking on.
  module.mState = 2;
  module.mStopId = stop->GetId();
  module.mCount = 3;
  module.Update();
  for (EPerson* person : aboard) EXPECT_FALSE(person->HasActions());
  EXPECT_EQ(module.mState, 3);
  // In state 3 the count is the number to fill up to: 3 aboard is below 8, so the waiting civilian
  // is called. With a count of 0 the bus leaves without calling anyone, which the
  // one-bus-at-a-time test uses.
  module.mCount = 8;
  module.Update();
  EXPECT_EQ(module.mPersonId, waiting->GetId());
  EXPECT_TRUE(waiting->HasAction("EActionEnterCar"));
  // The boarding civilian's wait is 5 seconds.
  const auto* wait = dynamic_cast<const EActionWait*>(waiting->GetActionList().GetAt(waiting->GetActionCount() - 1));
  ASSERT_NE(wait, nullptr);
  if (wait != nullptr) {
    EXPECT_FLOAT_EQ(wait->GetDuration(), 5.0f);
  }
  // The walk is over and the queue is empty, so the bus leaves, though it is far from eight
  // aboard.
  waiting->ClearActions();
  module.Update();
  EXPECT_EQ(module.mState, 0);
  EXPECT_EQ(module.mLastStopId, stop->GetId());
}

// Passengers leave one at a time, with mPersonId naming the one on the way out. Four aboard
// against a count of 2 means two must go, and the second is not picked before the first is out.
TEST_F(CivilTraffic, BusLetsPassengersOffDownToItsCount) {
  StoppingPoint* stop = AddStop(StoppingPoint::ST_BUS_STOP, {0, 0, 0});
  EVehicle* bus = AddAtStop(busPrototype.get(), *stop);
  for (int i = 0; i < 4; ++i) Seat(*bus);
  auto& module = ModuleOf<EVehicleFunctionBus>(*bus);
  module.mState = 2;
  module.mStopId = stop->GetId();
  module.mCount = 2;
  module.Update();
  // The module chooses who leaves, so the test finds that person by id instead of assuming a seat.
  EPerson* leaving = ToPerson(scene->FindPerson(module.mPersonId));
  ASSERT_NE(leaving, nullptr);
  if (leaving != nullptr) {
    EXPECT_TRUE(leaving->IsCurrentAction("EActionLeaveCar"));
    // While it is getting out nobody else moves.
    module.Update();
    EXPECT_EQ(module.mPersonId, leaving->GetId());
    leaving->ClearActions();
    ASSERT_TRUE(bus->RemovePassenger(leaving));
  }
  // Three aboard is still above the count of 2, so somebody must be named again.
  module.Update();
  EXPECT_NE(module.mPersonId, -1);
}

TEST_F(CivilTraffic, BusStopsNeedRandomHaltAndServeOneBusAtATime) {
  StoppingPoint* closed = AddStop(StoppingPoint::ST_BUS_STOP, {0, 0, 0}, false);
  Queue(*closed);
  EVehicle* first = AddAtStop(busPrototype.get(), *closed);
  auto& firstModule = ModuleOf<EVehicleFunctionBus>(*first);
  // Several passes, so that one refusal by chance would not be enough to pass.
  for (int i = 0; i < 5; ++i) firstModule.Update();
  EXPECT_EQ(firstModule.mState, 0);
  EXPECT_EQ(firstModule.mStopId, -1);

  StoppingPoint* open = AddStop(StoppingPoint::ST_BUS_STOP, {3000, 0, 0});
  Queue(*open);
  EVehicle* busA = AddAtStop(busPrototype.get(), *open);
  EVehicle* busB = AddAtStop(busPrototype.get(), *open);
  auto& a = ModuleOf<EVehicleFunctionBus>(*busA);
  auto& b = ModuleOf<EVehicleFunctionBus>(*busB);
  a.Update();
  EXPECT_EQ(a.mStopId, open->GetId());
  // On a bus stop the flag doubles as the free sign: the bus that takes the stop clears it, and to
  // the next bus the stop looks like the closed one above.
  EXPECT_FALSE(open->mRandomHalt);
  b.Update();
  EXPECT_EQ(b.mStopId, -1);
  // Once the first bus has left it and is 500 away, the stop is free again.
  a.mState = 3;
  // Count 0 in state 3 makes the bus leave at once, even though a civilian is still queued.
  a.mCount = 0;
  a.Update();
  EXPECT_EQ(a.mLastStopId, open->GetId());
  // About 10800 from the stop, well beyond 500. mLastStopId outlives the departure so that the
  // module still knows which stop to free; the Update() that forgets it also sets the flag back.
  busA->mPosition = {9000, 9000, 0};
  a.Update();
  EXPECT_EQ(a.mLastStopId, -1);
  EXPECT_TRUE(open->mRandomHalt);
  b.Update();
  EXPECT_EQ(b.mStopId, open->GetId());
}

TEST_F(CivilTraffic, CarHaltWithoutPathIsNeverServed) {
  StoppingPoint* halt = AddStop(StoppingPoint::ST_CAR_HALT, {0, 0, 0}, false);
  EVehicle* car = AddAtStop(carPrototype.get(), *halt);
  auto& module = ModuleOf<EVehicleFunctionDriverCar>(*car);
  for (int i = 0; i < 20; ++i) {
    // Forgetting the last stop makes the halt a candidate again on each pass; otherwise the later
    // passes would skip it and prove nothing. With RandomHalt off, chance does not explain the
    // refusal either.
    module.mLastStopId = -1;
    module.Update();
    EXPECT_EQ(module.mState, 0);
  }
  EXPECT_EQ(module.mLastStopId, halt->GetId());
}

TEST_F(CivilTraffic, RandomHaltStopsAboutHalfTheTime) {
  StoppingPoint* halt = AddStop(StoppingPoint::ST_CAR_HALT, {0, 0, 0}, true);
  auto* path = static_cast<EPath*>(scene->CreatePath());
  Polygon line;
  line.AddPoint(eng::Vec3{0, 300, 0}, false);
  line.AddPoint(eng::Vec3{300, 300, 0}, false);
  path->SetPoints(line);
  // Needed for the halt to be served at all, so that what is measured is the random choice.
  halt->mPath = path;
  EVehicle* car = AddAtStop(carPrototype.get(), *halt);
  auto& module = ModuleOf<EVehicleFunctionDriverCar>(*car);
  int halts = 0;
  constexpr int kPasses = 2000;
  for (int i = 0; i < kPasses; ++i) {
    module.mState = 0;
    module.mLastStopId = -1;
    module.Update();
    if (module.mState == 1) ++halts;
  }
  // The tolerance allows about 900 to 1100 halts in 2000 passes. The spread of a fair draw is
  // about 22 halts, so 100 off is more than four times that.
  EXPECT_NEAR(static_cast<double>(halts) / kPasses, 0.5, 0.05);
  // Without "RandomHalt" every pass halts.
  halt->mRandomHalt = false;
  module.mState = 0;
  module.mLastStopId = -1;
  module.Update();
  EXPECT_EQ(module.mState, 1);
}

// The route finder knows a person's collision box while he stands in the world, not while he
// sits in a vehicle.
class BoxesOutsideVehicles final : public SceneRouteFinder {
 public:
  // For a seated person, or an object that is no person, the answer is false and bottom is left
  // untouched.
  bool GetCollisionBottom(const EGenericObject* object, float& bottom) const override {
    const auto* person = dynamic_cast<const EPerson*>(object);
    if (person == nullptr || person->IsInContainer()) return false;
    bottom = 0.0f;
    return true;
  }
};

TEST_F(CivilTraffic, DeliveryCarDriverWalksTheHaltPathAndComesBack) {
  BoxesOutsideVehicles routeFinder;
  SetSceneRouteFinder(&routeFinder);
  // Declared after routeFinder and so destroyed before it: the scene's pointer is reset while the
  // object still exists, also when an ASSERT leaves the test early.
  struct Restore {
    ~Restore() { SetSceneRouteFinder(nullptr); }
  } restore;
  StoppingPoint* halt = AddStop(StoppingPoint::ST_CAR_HALT, {0, 0, 0}, false);
  auto* path = static_cast<EPath*>(scene->CreatePath());
  Polygon line;
  line.AddPoint(eng::Vec3{0, 300, 0}, false);
  line.AddPoint(eng::Vec3{300, 300, 0}, false);
  path->SetPoints(line);
  halt->mPath = path;
  EVehicle* car = AddAtStop(carPrototype.get(), *halt);
  auto& module = ModuleOf<EVehicleFunctionDriverCar>(*car);
  EPerson* driver = Seat(*car);
  module.mDriverId = driver->GetId();
  auto* role = dynamic_cast<PersonRoleCivilian*>(driver->GetRole());
  ASSERT_NE(role, nullptr);
  if (role == nullptr) return;
  // The link runs both ways: the module knows the driver by mDriverId, and the role knows the car.
  // Setting the car also turns the civilian into a commuter.
  role->SetCommuteVehicle(car);
  EXPECT_EQ(role->GetBehaviour(), PersonRoleCivilian::kCommuter);
  module.Update();
  EXPECT_EQ(module.mState, 1);
  module.Update();
  EXPECT_EQ(module.mState, 2);
  // States 1 and 2 passed with the drive still queued; its end is what lets the module tell the
  // driver to get out.
  car->ClearActions();
  module.Update();
  EXPECT_EQ(module.mState, 3);
  EXPECT_TRUE(driver->IsCurrentAction("EActionLeaveCar"));
  // Still seated he has no path yet: the halt's path keeps its collision mode for every walker.
  EXPECT_EQ(driver->mPath, nullptr);
  EXPECT_EQ(path->mCollisionMode, EPath::kUseRouteFinder);
  // The driver is out: he takes the halt's path, and the car waits for him.
  driver->ClearActions();
  ASSERT_TRUE(car->RemovePassenger(driver));
  module.Update();
  EXPECT_EQ(module.mState, 4);
  EXPECT_EQ(driver->mPath, path);
  EXPECT_EQ(path->mCollisionMode, EPath::kUseRouteFinder);
  module.Update();
  EXPECT_EQ(module.mState, 4);
  // The commuter's steps: the halt's path, then back to the car.
  driver->mPath = nullptr;
  role->Update();
  EXPECT_EQ(role->mCommutePathId, path->GetId());
  EXPECT_EQ(role->mStep, 1);
  // State 4 lasts until the driver is back aboard. This ends it, and the halt becomes the last
  // stop.
  ASSERT_TRUE(car->AddPassenger(driver));
  module.Update();
  EXPECT_EQ(module.mState, 0);
  EXPECT_EQ(module.mLastStopId, halt->GetId());
  // A wreck takes the car from its driver.
  module.OnWrecked();
  EXPECT_EQ(role->GetBehaviour(), PersonRoleCivilian::kStroller);
  EXPECT_EQ(role->GetCommuteVehicle(), nullptr);
}

TEST_F(CivilTraffic, WreckStopsTheCalledCivilian) {
  StoppingPoint* stand = AddStop(StoppingPoint::ST_TAXI_STAND, {0, 0, 0});
  EVehicle* taxi = AddAtStop(taxiPrototype.get(), *stand);
  auto& module = ModuleOf<EVehicleFunctionTaxi>(*taxi);
  EPerson* fare = Queue(*stand);
  module.Update();
  taxi->ClearActions();
  module.Update();
  ASSERT_EQ(module.mFareId, fare->GetId());
  // The fare already has EActionEnterCar from the second Update(). The wreck must replace it, so a
  // single wait is left, and the module must forget him.
  module.OnWrecked();
  EXPECT_EQ(module.mFareId, -1);
  EXPECT_EQ(Names(*fare), std::vector<std::string>{"EActionWait"});
}

TEST_F(CivilTraffic, DeletedStopIsForgotten) {
  StoppingPoint* stand = AddStop(StoppingPoint::ST_TAXI_STAND, {0, 0, 0});
  EVehicle* taxi = AddAtStop(taxiPrototype.get(), *stand);
  auto& module = ModuleOf<EVehicleFunctionTaxi>(*taxi);
  Queue(*stand);
  module.Update();
  ASSERT_EQ(module.mStopId, stand->GetId());
  // The module holds the stop by id, so after the removal GetStop() finds nothing and returns
  // null. The Update() that follows must cope with an mStopId whose stop is gone.
  scene->RemoveStoppingPoint(stand);
  taxi->ClearActions();
  module.Update();
  EXPECT_EQ(module.GetStop(), nullptr);
}

// A state read from the archive is checked before it is accepted: 9 makes SerializeFrom() return
// false, and mState is 0 afterwards, the state of a bus with no stop taken.
TEST_F(CivilTraffic, ArchiveRecordsRefuseBadStates) {
  EVehicle* bus = AddVehicle(busPrototype.get());
  BLNetArchive bad;
  bad.WriteBool(false);
  bad.WriteInt32(1);
  bad.WriteInt32(9);  // no such state
  for (int i = 0; i < 3; ++i) bad.WriteInt32(-1);
  auto& module = ModuleOf<EVehicleFunctionBus>(*bus);
  BLNetArchive reading(bad.GetStream());
  EXPECT_FALSE(module.SerializeFrom(reading));
  EXPECT_EQ(module.mState, 0);
}

}  // namespace
