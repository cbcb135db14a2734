// The session's vehicle orders over a scene built in code with entry points, prototypes made in
// code behind a lookup, a recording HUD and a route finder whose entry collisions the test sets:
// pushing and its refusals, the arrival walk with its one delivery per tick, blocked entries, the
// fallback entry, the refund, the aircraft lock, drones, crew, equipment and dog, the mission's
// hook, the stored form and the checks of peers' orders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/actions/action.h"
#include "game/actors/entry_exit_point.h"
#include "game/objects/prototype_child.h"
#include "game/scene/map_actor_classes.h"
#include "game/scene/map_file.h"
#include "game/scene/record_versions.h"
#include "game/session/game.h"
#include "game/session/order_stack.h"
#include "baselib/devices.h"
#include "baselib/xml.h"
#include "game/session/session_host.h"
#include "game/session/unit_catalogue.h"
#include "net/netarchive.h"
#include "tests/vehicles/vehicle_world.h"

namespace {

// Drives the order stack through its public calls: a test pushes orders, runs single updates with
// Tick(), then reads the stack's active and pending lists, the vehicles in the scene, the
// mission's money and the console lines. The fixture registers its own lookup, HUD recorder, route
// finder and session host through free setter functions and resets those to null in TearDown, as
// they point into the fixture. Prototypes are keyed by the file names below, so an order, a crew
// entry and a catalogue unit meet only if they name the same file. The stack's update does not
// advance the game clock, so tests about the aircraft lock set the time by hand.
constexpr const char16_t* kFireEngine = u"mod:Prototypes/Vehicles/Fire Department/lf.zqp";
constexpr const char16_t* kPoliceCar = u"mod:Prototypes/Vehicles/Police/stw.zqp";
constexpr const char16_t* kBoat = u"mod:Prototypes/Vehicles/Fire Department/boat.zqp";
constexpr const char16_t* kHelicopter = u"mod:Prototypes/Vehicles/Police/heli.zqp";
constexpr const char16_t* kAircraft = u"mod:Prototypes/Vehicles/Fire Department/plane.zqp";
constexpr const char16_t* kFirefighter = u"mod:Prototypes/Persons/Fire Department/ff.zqp";
constexpr const char16_t* kDogLeader = u"mod:Prototypes/Persons/Ambulance/dogleader.zqp";
constexpr const char16_t* kPlainPerson = u"mod:Prototypes/Persons/Civil/plain.zqp";
// Never registered with the lookup, so a crew entry with this name meets a null prototype.
constexpr const char16_t* kMissingPerson = u"mod:Prototypes/Persons/none.zqp";

class OrderStackLookup final : public PrototypeLookup {
 public:
  // Walks the registered names and gives null for an unknown one, which is the answer that the
  // tests of missing vehicles and crew members depend on.
  Prototype* GetPrototype(const BLWString& fileName) override {
    for (auto& [name, prototype] : prototypes)
      if (BLWString(name.c_str()) == fileName) return prototype;
    return nullptr;
  }
  // Borrowed pointers: the fixture's owned list keeps the prototypes alive.
  std::map<std::u16string, Prototype*> prototypes;
};

// Stands in for the order page and turns each button call into one short text, so a test can
// compare the whole sequence of calls, such as "LF off" followed by "LF 180".
class OrderStackHudRecorder final : public OrderStackHud {
 public:
  bool HasHudPage() const override { return hudPage; }
  bool HasVehicleLists() const override { return true; }
  void SetOrderButtonEnabled(const char* unit, bool enabled) override {
    calls.push_back(std::string(unit) + (enabled ? " on" : " off"));
  }
  void SetOrderButtonCountdown(const char* unit, int32_t seconds) override {
    calls.push_back(std::string(unit) + " " + std::to_string(seconds));
  }
  // Gives each movement class its own factor, so a mix-up of classes shows in the arrival time.
  // Class 0 gives 10, class 2 would give 12.
  bool GetArrivalFactor(int32_t movementClass, float& factor) const override {
    factor = 10.0f + static_cast<float>(movementClass);
    return true;
  }
  // Keeps the arrival time alone; the size of the list tells how often a unit was announced.
  void ShowIncomingUnit(int32_t movementClass, int32_t vehicleType, int32_t crewCount, float seconds) override {
    (void)movementClass;
    (void)vehicleType;
    (void)crewCount;
    incoming.push_back(seconds);
  }
  // Off by default. Only the arrival time test turns it on; the other tests count on an order with
  // countdown 0 being due at the first tick.
  bool hudPage = false;
  std::vector<std::string> calls;
  std::vector<float> incoming;
};

class OrderStackRouteFinder final : public SceneRouteFinder {
 public:
  // Reports a collision when the asked position lies less than 1 unit from a blocked point in both
  // x and y. Height, rotation, flags and margin play no part, and neither do vehicles already
  // standing there: an entry is blocked only if a test lists it.
  bool HasCollision(const EGenericObject* object, const eng::Vec3& position, const eng::Mat3& rotation, int flags,
                    float margin) const override {
    (void)object;
    (void)rotation;
    (void)flags;
    (void)margin;
    for (const eng::Vec3& at : blocked)
      if (std::fabs(at.x - position.x) < 1.0f && std::fabs(at.y - position.y) < 1.0f) return true;
    return false;
  }
  std::vector<eng::Vec3> blocked;
};

class OrderStackMission final : public EMission {
 public:
  // Writes down the arrival first and clears the stack second, so the identifier is kept even when
  // the hook empties the stack in the middle of its own update.
  void OnVehicleArrived(EGenericObject* vehicle) override {
    arrived.push_back(vehicle->GetId());
    if (clearOnArrival != nullptr) clearOnArrival->Clear();
  }
  std::vector<int32_t> arrived;
  // Borrowed and normally null; when set, the hook ends all orders from inside the delivery that
  // called it.
  EOrderStack* clearOnArrival = nullptr;
};

class OrderStackTest : public vehicleworld::World {
 protected:
  // Builds the surroundings from the outside in: the world, then the hooks, then the game with its
  // mission, and at last the prototypes and catalogue units that orders refer to.
  void SetUp() override {
    World::SetUp();
    // Static, so both commands are built once, at the first SetUp of the process, and stay for all
    // later tests. The police car's prototype below names SendDrone among its commands.
    static personworld::Command droneCommands[] = {personworld::Command("SendDrone"),
                                                   personworld::Command("SendDroneFW")};
    (void)droneCommands;
    SetSessionHost(&host);
    SetPrototypeLookup(&lookup);
    SetOrderStackHud(&hud);
    SetSceneRouteFinder(&routeFinder);
    game = std::make_unique<Game>();
    // Handed to the game and not deleted by the fixture; the member pointer is for use while the
    // game lives.
    mission = new OrderStackMission();
    game->SetMission(mission);
    // Enough for every order at the default price of 1000. The tests of peers' orders count down
    // from this sum: 100000, 99000, 98000.
    mission->SetMoney(100000);
    // The task type links a vehicle to its entry: an AddEntry call with type 5 serves this engine,
    // one with type 14 the police car. The four seats here differ on purpose from the six in the
    // catalogue unit below, which shows which source an answer came from.
    AddVehiclePrototype(kFireEngine,
                        vehicleworld::VehicleTraits().TaskType(5).Passengers(4).Transports(1).Name(u"Fire engine LF"));
    AddVehiclePrototype(kPoliceCar,
                        vehicleworld::VehicleTraits().TaskType(14).Passengers(2).Commands({"SendDrone"}));
    AddVehiclePrototype(kBoat, vehicleworld::VehicleTraits().TaskType(10).Passengers(2));
    AddVehiclePrototype(kHelicopter, vehicleworld::VehicleTraits().TaskType(16).Passengers(2));
    // Type 9 is the one that Push parks as pending until a target is set.
    AddVehiclePrototype(kAircraft, vehicleworld::VehicleTraits().TaskType(9));
    // The drone prototypes are registered under the vehicle class's own file names, because the
    // arriving vehicle, not the order, asks for them.
    AddVehiclePrototype(EVehicle::kPoliceDronePrototype, vehicleworld::VehicleTraits().TaskType(0));
    AddVehiclePrototype(EVehicle::kFireDronePrototype, vehicleworld::VehicleTraits().TaskType(0));
    personworld::PrototypeTraits firefighter;
    firefighter.role = PRT_SQUAD;
    // The commands tell the three crew kinds apart in the arrival test: the one with Extinguish
    // gets gloves, the one with SendDog brings a dog, and the plain one gets nothing.
    firefighter.commands = {"Extinguish"};
    AddPersonPrototype(kFirefighter, firefighter);
    personworld::PrototypeTraits dogLeader;
    dogLeader.role = PRT_SQUAD;
    dogLeader.commands = {"SendDog"};
    AddPersonPrototype(kDogLeader, dogLeader);
    personworld::PrototypeTraits plain;
    plain.role = PRT_SQUAD;
    AddPersonPrototype(kPlainPerson, plain);
    personworld::PrototypeTraits dog;
    dog.role = PRT_SQUAD;
    dog.animations = {"bark"};
    AddPersonPrototype(EVehicle::kRescueDogPrototype, dog);
    // The fire engine's unit: price 1000, six seats, one transport seat, speed 35.
    // Its crew: two firefighters of the personnel unit "FF".
    catalogue = std::make_unique<EUnitCatalogue>();
    // Defines unit FF before the vehicle unit whose personnel list names it by that identifier. Of
    // the person prototypes only the firefighter's file belongs to a unit; the dog leader and the
    // plain person stay unknown to the catalogue.
    const std::string personnel =
        "<unit id=\"FF\"><campaign><missions value=\"0\">"
        "<prototype name=\"mod:Prototypes/Persons/Fire Department/ff.zqp\" /><price value=\"400\" />"
        "<space value=\"1\" /></missions></campaign></unit>";
    BLXmlDocument personnelDocument;
    ASSERT_TRUE(personnelDocument.LoadBytes(personnel.data(), personnel.size()));
    ASSERT_TRUE(
        catalogue->LoadPersonnel(personnelDocument, BLWString(u"mod:Units/Personnel/Fire Department/FF/unit.xml"), 0));
    // The speed of 35 is stored in another measure: the tests read it back as 35 / 0.9, about
    // 38.9.
    const std::string unit =
        "<unit id=\"LF\"><campaign><missions value=\"0\">"
        "<prototype name=\"mod:Prototypes/Vehicles/Fire Department/lf.zqp\" /><price value=\"1000\" />"
        "<space value=\"6\" /><loadspace value=\"1\" /><speed value=\"35\" />"
        "<personnel><unit id=\"FF\"><defaultcount value=\"2\" /></unit></personnel></missions></campaign></unit>";
    BLXmlDocument document;
    ASSERT_TRUE(document.LoadBytes(unit.data(), unit.size()));
    ASSERT_TRUE(catalogue->LoadVehicle(document, BLWString(u"mod:Units/Vehicles/Fire Department/LF/unit.xml"), 0));
  }
  // The scene goes first, while the prototypes its vehicles point to still exist; those are
  // fixture members and die after this method. The hooks are set to null before the fixture's
  // members are destroyed, or they would point at dead objects during the next test.
  void TearDown() override {
    scene.reset();
    game.reset();
    catalogue.reset();
    SetSceneRouteFinder(nullptr);
    SetOrderStackHud(nullptr);
    SetPrototypeLookup(nullptr);
    SetSessionHost(nullptr);
    World::TearDown();
  }
  void AddVehiclePrototype(const char16_t* file, const vehicleworld::VehicleTraits& traits) {
    owned.push_back(vehicleworld::MakeVehiclePrototype(traits));
    Name(*owned.back(), file);
  }
  void AddPersonPrototype(const char16_t* file, const personworld::PrototypeTraits& traits) {
    owned.push_back(personworld::MakePrototype(traits));
    Name(*owned.back(), file);
  }
  // Sets the wide and the narrow file name together, since code may read either, and registers the
  // prototype under the same text. A second prototype for one file would take the first one's
  // place in the lookup, though both stay owned.
  void Name(Prototype& prototype, const char16_t* file) {
    prototype.mFileName = file;
    prototype.mFileNameNarrow = prototype.mFileName.ToNarrow();
    lookup.prototypes[file] = &prototype;
  }
  // Deletes the points while walking the list and drops the nodes afterwards. Deleting a value
  // leaves its node intact, so GetNext() still works, and Clear() then removes the nodes that hold
  // freed pointers.
  void ClearEntries() {
    for (auto* node = scene->mEntryExitPoints.GetHead(); node != nullptr; node = node->GetNext()) delete node->mValue;
    scene->mEntryExitPoints.Clear();
  }
  // Every entry lies at y = 1000 and points along +y, so with the default length of 500 its lane
  // ends at y = 1500. Entries are told apart by x. The scene's list keeps the order of the calls,
  // and ClearEntries() frees the points.
  EntryExitPoint* AddEntry(uint32_t medium, uint32_t type, float x, bool exit = false, float length = 500.0f) {
    auto* point = new EntryExitPoint();
    point->mMedium = medium;
    point->mVehicleType = type;
    point->mExit = exit ? EntryExitPoint::kExit : EntryExitPoint::kEntry;
    point->mPosition = {x, 1000.0f, 0.0f, 1.0f};
    point->mDirection = {0.0f, 1.0f, 0.0f, 1.0f};
    point->mLength = length;
    scene->mEntryExitPoints.AddTail(point);
    return point;
  }
  // An order that is due at once, costs what the fire engine's unit costs and has a speed of its
  // own, so the unit's speed is not needed. It has no crew and no target; tests add these.
  static EVehicleOrder Order(const char16_t* prototype, int32_t price = 1000, float countdown = 0.0f) {
    EVehicleOrder order;
    order.prototype = prototype;
    order.price = price;
    order.countdown = countdown;
    order.speed = 35.0f;
    order.passengers = 4;
    order.transports = 1;
    return order;
  }
  EOrderStack& Stack() { return game->GetOrderStack(); }
  // Runs the stack alone, for 0.05 s. The scene is not updated, so a vehicle that came in still
  // stands at its entry with its actions untouched when the checks look at it.
  void Tick() { Stack().Update(0.05f); }
  // Probes the identifiers 1 to 4095 and returns the vehicles found, lowest first. Hidden ones
  // waiting at a blocked entry are included, as are drones; a vehicle with a higher identifier
  // would be missed.
  std::vector<EVehicle*> Vehicles() const {
    std::vector<EVehicle*> out;
    for (int32_t id = 1; id < 4096; ++id)
      if (auto* vehicle = dynamic_cast<EVehicle*>(scene->FindGenericObject(id))) out.push_back(vehicle);
    return out;
  }
  // With several vehicles of one prototype this is the one with the lowest identifier, so a test
  // that orders the same vehicle again must remove the old one first.
  EVehicle* VehicleOf(const char16_t* prototype) const {
    for (EVehicle* vehicle : Vehicles())
      if (vehicle->mPrototype != nullptr && vehicle->mPrototype->mFileName == prototype) return vehicle;
    return nullptr;
  }
  // Looks for the text anywhere within any console line, earlier lines of the same test included.
  // The leading "?" or "ERROR" in the texts is part of what is compared.
  bool Printed(const std::string& text) {
    const std::vector<std::string> lines = console.Lines();
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
  }
  // The names in execution order, front first, so a test can check what a vehicle does on arrival
  // without running the actions.
  static std::vector<std::string> Actions(const EGenericObject& object) {
    std::vector<std::string> names;
    const EActionList& list = object.GetActionList();
    for (int i = 0; i < list.GetCount(); ++i) names.emplace_back(list.GetAt(i)->GetName());
    return names;
  }

  class Host final : public SessionHost {};
  Host host;
  OrderStackLookup lookup;
  OrderStackHudRecorder hud;
  OrderStackRouteFinder routeFinder;
  // Owns all prototypes that the lookup and the vehicles point to, and so must outlive the scene.
  std::vector<std::unique_ptr<Prototype>> owned;
  std::unique_ptr<EUnitCatalogue> catalogue;
  std::unique_ptr<Game> game;
  // Borrowed from the game, null until SetUp has run.
  OrderStackMission* mission = nullptr;
};

TEST_F(OrderStackTest, PushRefusesMissingPrototypesOverBudgetAndParksAircraft) {
  Stack().Push(Order(u"mod:Prototypes/Vehicles/none.zqp"));
  EXPECT_TRUE(Printed("ERROR (EOrderStack::Push()): no prototype for mod:Prototypes/Vehicles/none.zqp"));
  EXPECT_TRUE(Stack().GetActiveOrders().empty());
  // Type 9 waits for its target.
  Stack().Push(Order(kAircraft));
  // The aircraft counts as an order while it is only pending, and the count ignores letter case:
  // the name asked for differs from the registered one in case alone.
  EXPECT_EQ(Stack().GetPendingOrders().size(), 1u);
  EXPECT_TRUE(game->IsOrderPlacement());
  EXPECT_EQ(Stack().CountOrders(BLWString(u"MOD:prototypes/vehicles/fire department/PLANE.zqp")), 1);
  // The budget: above it dropped, equal to it accepted leaving nothing.
  mission->SetMoney(5000);
  // 5001 against 5000 is one too many: the order is dropped and nothing is taken. The next order
  // asks for exactly 5000 and leaves 0.
  Stack().Push(Order(kFireEngine, 5001));
  EXPECT_TRUE(Stack().GetActiveOrders().empty());
  EXPECT_EQ(mission->GetMoney(), 5000);
  Stack().Push(Order(kFireEngine, 5000));
  EXPECT_EQ(Stack().GetActiveOrders().size(), 1u);
  EXPECT_EQ(mission->GetMoney(), 0);
  // The target goes to the pending order, which is then pushed with it.
  Stack().SetTargetForPending({100.0f, 200.0f, 0.0f, 1.0f});
  // The pending list is emptied whether or not the order is then accepted. Here the aircraft costs
  // 1000 and the mission has 0, so it ends in neither list.
  EXPECT_TRUE(Stack().GetPendingOrders().empty());
  // False means that nothing was pending.
  EXPECT_FALSE(Stack().FlushPending());
  // Without money left the aircraft was dropped.
  EXPECT_EQ(Stack().GetActiveOrders().size(), 1u);
}

TEST_F(OrderStackTest, ZeroSpeedTakesTheUnitSpeedForTheArrivalTime) {
  // The arrival time is worked out for a shown order page, so this test needs the page.
  hud.hudPage = true;
  EVehicleOrder order = Order(kFireEngine);
  order.speed = 0.0f;
  Stack().Push(order);
  ASSERT_EQ(Stack().GetActiveOrders().size(), 1u);
  const EVehicleOrder& accepted = Stack().GetActiveOrders().front();
  // The unit's speed (35 / 0.9); the road factor 10 over (speed / 3.5).
  const float speed = 35.0f / 0.9f;
  // In numbers: 35 / 0.9 = 38.89, divided by 3.5 is 11.11, and 10 / 11.11 gives a countdown of 0.9
  // s. Dividing by the order's own speed of 0 would give infinity, which the check for a finite
  // value catches.
  EXPECT_FLOAT_EQ(accepted.speed, speed);
  EXPECT_TRUE(std::isfinite(accepted.countdown));
  EXPECT_NEAR(accepted.countdown, 10.0f / (speed / 3.5f), 1e-4f);
  ASSERT_EQ(hud.incoming.size(), 1u);
}

// The two entries lie 3000 apart and serve one type each, so blocking the first leaves the second
// free.
TEST_F(OrderStackTest, OneDeliveryPerTickAndBlockedEntryWaitsHidden) {
  AddEntry(EntryExitPoint::kMediumLand, 5, 0.0f);
  AddEntry(EntryExitPoint::kMediumLand, 14, 3000.0f);
  // Two orders due in one tick arrive in two ticks.
  Stack().Push(Order(kFireEngine));
  Stack().Push(Order(kFireEngine));
  // Both orders have countdown 0 and are due now, yet one stays behind: a tick ends its walk after
  // the first delivery.
  Tick();
  EXPECT_EQ(Stack().GetActiveOrders().size(), 1u);
  EXPECT_EQ(mission->arrived.size(), 1u);
  Tick();
  EXPECT_TRUE(Stack().GetActiveOrders().empty());
  EXPECT_EQ(mission->arrived.size(), 2u);
  // A blocked entry: the vehicle waits hidden, the later order of another entry arrives first.
  routeFinder.blocked.push_back({0.0f, 1000.0f, 0.0f});
  // The engine is first in the list but cannot come out. It must not use up the tick's one
  // delivery, or the police car behind it would be held up too.
  Stack().Push(Order(kFireEngine));
  Stack().Push(Order(kPoliceCar));
  Tick();
  ASSERT_EQ(Stack().GetActiveOrders().size(), 1u);
  // The vehicle is made at the first attempt and the order remembers its identifier; above 0 means
  // that a vehicle is waiting.
  const int32_t waiting = Stack().GetActiveOrders().front().waitingVehicleId;
  ASSERT_GT(waiting, 0);
  auto* hidden = dynamic_cast<EVehicle*>(scene->FindGenericObject(waiting));
  ASSERT_NE(hidden, nullptr);
  EXPECT_TRUE(hidden->IsHidden());
  ASSERT_EQ(mission->arrived.size(), 3u);
  // The third arrival is the police car; the mission does not hear of the engine while it is
  // hidden.
  EXPECT_NE(mission->arrived.back(), waiting);
  // Another try at the blocked entry must reuse the waiting vehicle. Making a new one each tick
  // would change the identifier and fill the scene with hidden engines.
  Tick();
  ASSERT_EQ(Stack().GetActiveOrders().size(), 1u);
  EXPECT_EQ(Stack().GetActiveOrders().front().waitingVehicleId, waiting);
  // Freed: the same vehicle comes out.
  routeFinder.blocked.clear();
  Tick();
  EXPECT_TRUE(Stack().GetActiveOrders().empty());
  EXPECT_EQ(mission->arrived.back(), waiting);
  EXPECT_FALSE(hidden->IsHidden());
}

TEST_F(OrderStackTest, EntryChoiceFallbackAndRefund) {
  // No entry names type 5 except the exit at 9000, so the fire engine has to fall back to the
  // entry for all squad vehicles at -2000.
  AddEntry(EntryExitPoint::kMediumLand, EntryExitPoint::kAllSquadVehicles, -2000.0f);
  AddEntry(EntryExitPoint::kMediumSea, 0, 5000.0f);
  AddEntry(EntryExitPoint::kMediumAir, 0, 7000.0f);
  AddEntry(EntryExitPoint::kMediumLand, 5, 9000.0f, true);  // an exit never takes arrivals
  const struct {
    const char16_t* prototype;
    float x;
  } rows[] = {{kFireEngine, -2000.0f}, {kBoat, 5000.0f}, {kHelicopter, 7000.0f}};
  for (const auto& row : rows) {
    SCOPED_TRACE(BLWString(row.prototype).ToNarrow().GetText());
    Stack().Push(Order(row.prototype));
    Tick();
    EVehicle* vehicle = VehicleOf(row.prototype);
    ASSERT_NE(vehicle, nullptr);
    EXPECT_FLOAT_EQ(vehicle->mPosition.x, row.x);
    ASSERT_FALSE(Actions(*vehicle).empty());
  }
  // A road vehicle drives in, an aircraft flies in, and the helicopter starts at least 1000 up
  // although its entry lies at height 0.
  EXPECT_EQ(Actions(*VehicleOf(kFireEngine)).front(), "EActionMove");
  EXPECT_EQ(Actions(*VehicleOf(kHelicopter)).front(), "EActionFlyTo");
  EXPECT_GE(VehicleOf(kHelicopter)->mPosition.z, 1000.0f);
  // No fitting entry at all: the price comes back and the line is printed.
  ClearEntries();
  // A sea entry is left so that the list is not empty: the engine must be refused because of the
  // medium, not for want of entries.
  AddEntry(EntryExitPoint::kMediumSea, 0, 5000.0f);
  mission->SetMoney(3000);
  Stack().Push(Order(kFireEngine, 1000));
  // The price is taken at Push, 3000 to 2000, and comes back at the tick that finds no entry,
  // along with the order's removal.
  EXPECT_EQ(mission->GetMoney(), 2000);
  Tick();
  EXPECT_TRUE(Stack().GetActiveOrders().empty());
  EXPECT_EQ(mission->GetMoney(), 3000);
  EXPECT_TRUE(Printed("?EOrderStack: no entry point for mod:Prototypes/Vehicles/Fire Department/lf.zqp"));
}

TEST_F(OrderStackTest, AircraftLockCountsDownAndFreesTheButton) {
  // The lock runs on the game clock, not on the time given to Update(): the five ticks below add
  // up to 0.25 s, yet the lock counts down its full 180 s.
  game->GetClock().gameTime = 10.0f;
  Stack().LockAircraftOrders(EOrderStack::kAircraftType);
  EXPECT_FLOAT_EQ(Stack().GetAircraftLockStart(), 10.0f);
  EXPECT_EQ(hud.calls, (std::vector<std::string>{"LF off"}));
  hud.calls.clear();
  // The remaining time is rounded up. Locked at 10, the clock at 10.5 leaves 179.5 and shows 180,
  // at 189.5 it leaves 0.5 and shows 1, and at 190 nothing is left, so the button comes back. The
  // button is told on each tick, hence "LF 180" twice.
  for (float t : {10.0f, 10.5f, 11.0f, 189.5f, 190.0f}) {
    game->GetClock().gameTime = t;
    Tick();
  }
  EXPECT_EQ(hud.calls, (std::vector<std::string>{"LF 180", "LF 180", "LF 179", "LF 1", "LF on"}));
  // -1 stands for no lock; 0 could not, being a possible game time.
  EXPECT_FLOAT_EQ(Stack().GetAircraftLockStart(), -1.0f);
  // Other types lock nothing.
  hud.calls.clear();
  Stack().LockAircraftOrders(5);
  EXPECT_TRUE(hud.calls.empty());
}

TEST_F(OrderStackTest, TargetOrderDrivesInThenMovesOn) {
  AddEntry(EntryExitPoint::kMediumLand, 5, 0.0f);
  EVehicleOrder order = Order(kFireEngine);
  // Sets the target in the order itself. A road vehicle with a target is not parked as pending but
  // goes straight to the active list.
  order.hasTarget = true;
  order.target = {4000.0f, 4000.0f, 0.0f, 1.0f};
  Stack().Push(order);
  Tick();
  EVehicle* vehicle = VehicleOf(kFireEngine);
  ASSERT_NE(vehicle, nullptr);
  const std::vector<std::string> actions = Actions(*vehicle);
  ASSERT_GE(actions.size(), 2u);
  EXPECT_EQ(actions.front(), "EActionMove");
  eng::Vec4 first{};
  // The first action leads to the end of the lane, 1000 + 500 = 1500, before the vehicle turns to
  // its target. Without it the vehicle would cut across from the map's edge.
  ASSERT_TRUE(vehicle->GetActionList().GetAt(0)->GetRouteTarget(first));
  EXPECT_FLOAT_EQ(first.y, 1500.0f);  // the drive-in lane of 500 along +y
  // Then on towards the chosen position.
  eng::Vec4 last{};
  ASSERT_TRUE(vehicle->GetActionList().GetAt(vehicle->GetActionList().GetCount() - 1)->GetRouteTarget(last))
      << testing::PrintToString(actions);
  EXPECT_FLOAT_EQ(last.x, 4000.0f);
  EXPECT_FLOAT_EQ(last.y, 4000.0f);
  EXPECT_FLOAT_EQ(vehicle->GetSpeed(), 35.0f / 9.0f);
}

TEST_F(OrderStackTest, AircraftRunOutStaysInsideTheMapForATargetOutsideIt) {
  AddEntry(EntryExitPoint::kMediumAir, 0, 0.0f);
  // The first and third targets lie far beyond the map in x and in y. The second is the entry
  // point itself, where the way from entry to target has length 0 and a direction taken from it
  // would divide by zero.
  for (const eng::Vec4& target : {eng::Vec4{90000.0f, 1000.0f, 0.0f, 1.0f}, eng::Vec4{0.0f, 1000.0f, 0.0f, 1.0f},
                                  eng::Vec4{3000.0f, 60000.0f, 0.0f, 1.0f}}) {
    // Removes the plane of the previous row, as VehicleOf() would find that one again. Vehicles()
    // returns its own list, so removing actors does not disturb the loop.
    for (EVehicle* old : Vehicles()) scene->RemoveActor(old);
    EVehicleOrder order = Order(kAircraft);
    Stack().Push(order);
    // Push only parks the aircraft; giving it the target moves it to the active list, ready for
    // the tick.
    Stack().SetTargetForPending(target);
    Tick();
    EVehicle* plane = VehicleOf(kAircraft);
    ASSERT_NE(plane, nullptr);
    const std::vector<std::string> actions = Actions(*plane);
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[0], "EActionFlyTo");
    EXPECT_EQ(actions[1], "EActionReturnToBase");
    eng::Vec4 end{};
    ASSERT_TRUE(plane->GetActionList().GetAt(0)->GetRouteTarget(end));
    // Checked before the bounds so that a value that is not a number is reported as such. The
    // plane's run must end within 32768 of the middle on both axes.
    EXPECT_TRUE(std::isfinite(end.x) && std::isfinite(end.y));
    EXPECT_LE(std::fabs(end.x), 32768.0f);
    EXPECT_LE(std::fabs(end.y), 32768.0f);
  }
}

TEST_F(OrderStackTest, ArrivalBringsDronesCrewEquipmentAndDog) {
  AddEntry(EntryExitPoint::kMediumLand, EntryExitPoint::kAllSquadVehicles, 0.0f);
  EVehicleOrder order = Order(kPoliceCar);
  // Four names, three persons: the missing prototype is reported and skipped, and the others move
  // up without a gap. The plain person is in no unit, which costs a console line and upgrade level
  // 0 but not the seat.
  order.crew = {kFirefighter, kMissingPerson, kDogLeader, kPlainPerson};
  Stack().Push(order);
  Tick();
  EVehicle* car = VehicleOf(kPoliceCar);
  ASSERT_NE(car, nullptr);
  // The car alone is reported to the mission; the drone, the crew and the dog come with it
  // unannounced.
  EXPECT_EQ(mission->arrived, (std::vector<int32_t>{car->GetId()}));
  EXPECT_TRUE(Printed("?Could not create crew member mod:Prototypes/Persons/none.zqp due to missing prototype"));
  EXPECT_TRUE(Printed("?Unknown Prototype mod:Prototypes/Persons/Civil/plain.zqp, using Upgradelevel 0"));
  // The drone hangs on the car.
  EVehicle* drone = VehicleOf(EVehicle::kPoliceDronePrototype);
  ASSERT_NE(drone, nullptr);
  EXPECT_EQ(drone->GetAttachedTo(), car);
  // The crew by seat with its equipment; the dog in the transport seat.
  ASSERT_EQ(car->GetPassengerCount(), 3);
  // By seat: the firefighter with gloves, then the dog leader and the plain person with nothing.
  const uint32_t expected[] = {EQUIP_GLOVES, EQUIP_NONE, EQUIP_NONE};
  for (size_t i = 0; i < 3; ++i) {
    const EPerson* person = ToPerson(scene->FindPerson(car->GetPassengers()[i]));
    ASSERT_NE(person, nullptr);
    EXPECT_EQ(person->GetEquipment(), expected[i]) << i;
    EXPECT_EQ(person->GetAttachedTo(), car);
  }
  // The dog takes a transport seat and so is not among the three passengers.
  EXPECT_EQ(car->GetTransportedCount(), 1);
  EXPECT_TRUE(car->CarriesRescueDog());
  // Ticks later nothing more arrives and the mission heard of it once.
  Tick();
  EXPECT_EQ(mission->arrived.size(), 1u);
}

TEST_F(OrderStackTest, StoredFormRoundTripsWithAWaitingVehicle) {
  AddEntry(EntryExitPoint::kMediumLand, 5, 0.0f);
  // Blocks the only entry so that the tick below leaves a hidden vehicle in the order, the case
  // that makes the stored form carry a vehicle record.
  routeFinder.blocked.push_back({0.0f, 1000.0f, 0.0f});
  EVehicleOrder order = Order(kFireEngine);
  order.crew = {kFirefighter, kPlainPerson};
  order.hasTarget = true;
  order.target = {1.0f, 2.0f, 3.0f, 1.0f};
  Stack().Push(order);
  // Goes to the pending list, so both lists have something to store, and the lock set below adds
  // the third part of the state.
  Stack().Push(Order(kAircraft));
  game->GetClock().gameTime = 20.0f;
  Stack().LockAircraftOrders(EOrderStack::kAircraftType);
  Tick();
  const int32_t waiting = Stack().GetActiveOrders().front().waitingVehicleId;
  ASSERT_GT(waiting, 0);
  // A savegame carries the scene archive's version, which the vehicle's record reads by.
  const auto version = static_cast<int32_t>(RecordVersion::kSceneArchive);
  BLNetArchive first;
  // The version must be set before anything is written, and the reader below has to use the same
  // one.
  first.SetVersion(version);
  ASSERT_TRUE(Stack().SerializeTo(first));
  EOrderStack copy;
  {
    // The reading archive ends with this block, so the checks after it see what the copy itself
    // holds.
    BLNetArchive in(first.GetStream());
    in.SetVersion(version);
    ASSERT_TRUE(copy.SerializeFrom(in));
  }
  ASSERT_EQ(copy.GetActiveOrders().size(), 1u);
  ASSERT_EQ(copy.GetPendingOrders().size(), 1u);
  const EVehicleOrder& read = copy.GetActiveOrders().front();
  // The identifier must survive the trip, or the restored order would lose its link to the vehicle
  // waiting in the scene.
  EXPECT_EQ(read.waitingVehicleId, waiting);
  EXPECT_EQ(read.crew.size(), 2u);
  EXPECT_TRUE(read.hasTarget);
  EXPECT_FLOAT_EQ(read.target.z, 3.0f);
  EXPECT_FLOAT_EQ(copy.GetAircraftLockStart(), 20.0f);
  // The scene's vehicle is still there, hidden, and the copy writes again.
  auto* kept = dynamic_cast<EVehicle*>(scene->FindGenericObject(waiting));
  ASSERT_NE(kept, nullptr);
  EXPECT_TRUE(kept->IsHidden());
  // A second trip, from the copy to a third stack, shows that a restored order can be stored again
  // with its waiting vehicle.
  BLNetArchive second;
  second.SetVersion(version);
  ASSERT_TRUE(copy.SerializeTo(second));
  BLNetArchive again(second.GetStream());
  again.SetVersion(version);
  EOrderStack third;
  ASSERT_TRUE(third.SerializeFrom(again));
  EXPECT_EQ(third.GetActiveOrders().front().waitingVehicleId, waiting);
  // A peer's message never carries a vehicle.
  BLNetArchive message;
  // Written as for a savegame, so the order includes its hidden vehicle. Received as a message for
  // player 1 it is turned down as a whole.
  ASSERT_TRUE(Stack().GetActiveOrders().front().SerializeTo(message));
  BLNetArchive in(message.GetStream());
  EXPECT_FALSE(Stack().ReceiveOrderMessage(in, 1));
  EXPECT_TRUE(Printed("?EVehicleOrder: an order from a peer carries a vehicle record"));
}

TEST_F(OrderStackTest, PeerOrdersOutsideTheirUnitAreRefused) {
  EVehicleOrder escape = Order(u"mod:../x");
  EVehicleOrder notANumber = Order(kFireEngine);
  // Every comparison with this value is false, so a check that only asks whether the speed is too
  // low or too high would let it pass.
  notANumber.speed = std::numeric_limits<float>::quiet_NaN();
  EVehicleOrder crowd = Order(kFireEngine);
  // Forty persons for a unit with six seats.
  crowd.crew.assign(40, BLWString(kFirefighter));
  EVehicleOrder withVehicle = Order(kFireEngine);
  withVehicle.waitingVehicleId = 7;
  EVehicleOrder badCrew = Order(kFireEngine);
  badCrew.crew = {BLWString(u"mod:../../etc/passwd")};
  const struct {
    const char* name;
    EVehicleOrder order;
    int32_t player;
  } rows[] = {{"escape", escape, 1},       {"nan", notANumber, 1},  {"crowd", crowd, 1},
              {"vehicle", withVehicle, 1}, {"bad crew", badCrew, 1}, {"no slot", Order(kFireEngine), 9}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_FALSE(Stack().PushForPlayer(row.order, row.player));
  }
  // Checked after all rows, together with the money: a refused order leaves no entry and costs
  // nothing.
  EXPECT_TRUE(Stack().GetActiveOrders().empty());
  EXPECT_EQ(mission->GetMoney(), 100000);
  EXPECT_TRUE(Printed("?EOrderStack: order for mod:Prototypes/Vehicles/Fire Department/lf.zqp does not fit its unit"));
  // An unknown unit: refused too; a fitting order counts for the slot and pays the catalogue's
  // price whatever price it claims (0 and more than the price alike).
  EXPECT_FALSE(Stack().PushForPlayer(Order(kPoliceCar), 1));
  EVehicleOrder fitting = Order(kFireEngine, 0);
  // The plain person belongs to no unit and is still accepted; two persons fit the six seats.
  fitting.crew = {kFirefighter, kPlainPerson};
  EXPECT_TRUE(Stack().PushForPlayer(fitting, 2));
  ASSERT_EQ(Stack().GetActiveOrders().size(), 1u);
  EXPECT_EQ(Stack().GetActiveOrders().front().player, 2);
  EXPECT_EQ(Stack().GetActiveOrders().front().price, 1000);
  EXPECT_EQ(mission->GetMoney(), 99000);
  // The claimed 5000 is ignored just as the claimed 0 was: 99000 less the unit's 1000 leaves
  // 98000.
  EXPECT_TRUE(Stack().PushForPlayer(Order(kFireEngine, 5000), 2));
  EXPECT_EQ(mission->GetMoney(), 98000);
  // A stored crew count beyond any vehicle is refused before it is read.
  BLNetArchive cut;
  // Writes an order record by hand up to its crew count, in the order in which the reader takes
  // the values. A change to the stored form has to be repeated here, or the large count would land
  // in another field.
  cut.WriteInt32(0);
  cut.WriteInt32(0);
  cut.WriteFloat(0.0f);
  cut.WriteFloat(1.0f);
  cut.WriteInt32(0);
  cut.WriteWString(BLWString(kFireEngine));
  cut.WriteUInt32(100000000u);
  BLNetArchive in(cut.GetStream());
  EVehicleOrder read;
  EXPECT_FALSE(read.SerializeFrom(in, false));
}

TEST_F(OrderStackTest, ClientSendsItsOrderToTheHost) {
  game->SetSessionKind(6);
  Stack().Push(Order(kFireEngine));
  // The order must not enter the client's own stack as well, or the vehicle would arrive twice.
  EXPECT_TRUE(Stack().GetActiveOrders().empty());
  ASSERT_EQ(game->GetHostEventQueue().size(), 1u);
  // The queue holds events by their base type; the cast shows that this one carries an order.
  auto* event = dynamic_cast<MPOrderEvent*>(game->GetHostEventQueue().front().get());
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(event->GetType(), MPE_ORDER);
  EXPECT_EQ(event->GetOrder().prototype, BLWString(kFireEngine));
  // The money is the host's to take.
  EXPECT_EQ(mission->GetMoney(), 100000);
}

TEST_F(OrderStackTest, TheActivePlayersOrderPassesTheTurnAtOnce) {
  game->SetSessionKind(6);
  game->SetLocalPlayer(1);
  for (int player : {0, 1}) game->GetPlayer(player)->SetActive(true);
  // Lists the types of the queued events front to back, so the checks cover their order as well as
  // their number.
  const auto types = [&] {
    std::vector<int> seen;
    for (const auto& event : game->GetHostEventQueue()) seen.push_back(event->GetType());
    return seen;
  };
  // Another player's turn: the order goes, the turn stays.
  game->SetActivePlayerSlot(0);
  Stack().Push(Order(kFireEngine));
  EXPECT_EQ(game->GetTurnPlayer(), 0);
  EXPECT_EQ(types(), std::vector<int>{MPE_ORDER});
  // Empties the queue so that the second half sees its own events alone.
  game->GetHostEventQueue().clear();
  // The local player's turn: nobody's until the host answers the request to pass it, which goes
  // after the order (the host takes orders only from the player whose turn it is, and would
  // have passed the turn already had the request gone first).
  game->SetActivePlayerSlot(1);
  Stack().Push(Order(kFireEngine));
  EXPECT_EQ(game->GetTurnPlayer(), -1);
  EXPECT_EQ(types(), (std::vector<int>{MPE_ORDER, MPE_NEXT_ACTIVE_PLAYER}));
}

// The orders map of the build's media: the fire engine (type 1) comes in at its own entry and
// drives along its lane with its crew aboard; another road vehicle takes the fallback entry.
TEST_F(OrderStackTest, FireEngineArrivesOnTheOrdersMapWithItsCrew) {
  FSDeviceLocal local;
  // The map's paths and streets are actors of the map classes.
  RegisterMapActorClasses();
  const std::string file = std::string(ZUN_BUILD_MEDIA) + "Maps/orders.zqm";
  const BLWString url = BLString(file.c_str()).ToWide();
  ASSERT_TRUE(LoadMapFile(*scene, url.GetText())) << console.Lines().back();
  constexpr const char16_t* kLf = u"mod:Prototypes/Vehicles/Fire/lf01.zqp";
  AddVehiclePrototype(kLf, vehicleworld::VehicleTraits().TaskType(1).Passengers(5).Name(u"Fire engine LF"));
  // The file is in no catalogue unit, which does not matter to a local Push; only orders from
  // peers are held to their unit.
  EVehicleOrder order = Order(kLf);
  order.passengers = 5;
  order.crew = {kFirefighter, kFirefighter, kDogLeader};
  Stack().Push(order);
  // Due in the same tick as the engine, so it comes in with the second Tick() below, after the
  // engine.
  Stack().Push(Order(kPoliceCar));
  Tick();
  EVehicle* engine = VehicleOf(kLf);
  ASSERT_NE(engine, nullptr);
  // The entry and the lane come from the map: in at x = -5800, and on to -5000, a lane 800 long.
  EXPECT_FLOAT_EQ(engine->mPosition.x, -5800.0f);
  EXPECT_FLOAT_EQ(engine->mPosition.y, 0.0f);
  ASSERT_FALSE(Actions(*engine).empty());
  eng::Vec4 lane{};
  ASSERT_TRUE(engine->GetActionList().GetAt(0)->GetRouteTarget(lane));
  EXPECT_FLOAT_EQ(lane.x, -5000.0f);
  EXPECT_EQ(engine->GetPassengerCount(), 3);
  EXPECT_TRUE(engine->CarriesRescueDog());
  std::printf("fire engine %d arrived at (%.0f, %.0f) with %d crew and %d dog\n", engine->GetId(),
              engine->mPosition.x, engine->mPosition.y, engine->GetPassengerCount(), engine->GetTransportedCount());
  Tick();
  EVehicle* car = VehicleOf(kPoliceCar);
  ASSERT_NE(car, nullptr);
  EXPECT_FLOAT_EQ(car->mPosition.y, 400.0f);  // the fallback entry, last in the map's list
  EXPECT_EQ(mission->arrived, (std::vector<int32_t>{engine->GetId(), car->GetId()}));
}

// A mission that ends the orders from its arrival hook leaves the walk nothing to remove.
TEST_F(OrderStackTest, ArrivalHookThatClearsTheStackEndsTheWalk) {
  AddEntry(EntryExitPoint::kMediumLand, 5, 0.0f);
  Stack().Push(Order(kFireEngine));
  // With 30 s to go this order would need 600 ticks, so the empty list after one tick is the
  // hook's doing.
  Stack().Push(Order(kFireEngine, 1000, 30.0f));
  mission->clearOnArrival = &Stack();
  // When the hook returns, the order just delivered is already gone with the rest. The walk must
  // neither remove it again nor go on to the next.
  Tick();
  EXPECT_EQ(mission->arrived.size(), 1u);
  EXPECT_TRUE(Stack().GetActiveOrders().empty());
  Tick();
  EXPECT_EQ(mission->arrived.size(), 1u);
}

// The running game answers the vehicles' and persons' unit questions from the catalogue: by the
// prototype's file or its own name, and nothing for a prototype no unit uses.
TEST_F(OrderStackTest, SessionAnswersUnitQuestionsFromTheCatalogue) {
  for (const char* name : {"Fire engine LF", "mod:Prototypes/Vehicles/Fire Department/lf.zqp"}) {
    SCOPED_TRACE(name);
    float speed = 0.0f;
    ASSERT_TRUE(game->FindUnitSpeed(BLString(name), speed));
    EXPECT_FLOAT_EQ(speed, 35.0f / 0.9f);
    int32_t passengers = 0;
    int32_t transports = 0;
    ASSERT_TRUE(game->FindUnitSeats(BLString(name), passengers, transports));
    // Six is the catalogue's number; the prototype itself says four.
    EXPECT_EQ(passengers, 6);
    EXPECT_EQ(transports, 1);
  }
  // A value no unit has, to show that a failed question leaves the caller's variable as it was.
  float speed = 7.0f;
  EXPECT_FALSE(game->FindUnitSpeed(BLString("testcar"), speed));
  EXPECT_FLOAT_EQ(speed, 7.0f);
  std::vector<BLString> crew;
  // The unit lists FF once with a default count of 2, and the answer names it once per person.
  ASSERT_TRUE(game->GetVehicleUnitCrew(BLString("LF"), crew));
  ASSERT_EQ(crew.size(), 2u);
  EXPECT_STREQ(crew[0].GetText(), "FF");
  EXPECT_FALSE(game->GetVehicleUnitCrew(BLString("STW"), crew));
  BLWString file;
  ASSERT_TRUE(game->GetPersonnelPrototype(BLString("FF"), file));
  EXPECT_EQ(file, BLWString(kFirefighter));
  EXPECT_FALSE(game->GetPersonnelPrototype(BLString("NONE"), file));
  EXPECT_EQ(game->GetUnitUpgradeLevel(BLString("test")), 0);
  // A catalogued crew member is known: no "Unknown Prototype" line.
  AddEntry(EntryExitPoint::kMediumLand, 5, 0.0f);
  EVehicleOrder order = Order(kFireEngine);
  // The counterpart of the plain person in the arrival test: this prototype belongs to unit FF, so
  // the arrival finds its upgrade level without complaint.
  order.crew = {kFirefighter};
  Stack().Push(order);
  Tick();
  EXPECT_FALSE(Printed("?Unknown Prototype mod:Prototypes/Persons/Fire Department/ff.zqp"));
}

}  // namespace
