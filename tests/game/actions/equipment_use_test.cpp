// Hoses, connectors and using equipment over the unit actions' world: hydrants and a
// hose-connector tanker with four connectors, hoses laid with the bends a test gives them, a car
// with a trapped person, trees, a shop with doors and a jump-pad place, and a route finder whose
// free positions and collisions the test decides.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/model.h"
#include "game/actions/equipment_use_actions.h"
#include "game/actions/extinguish_actions.h"
#include "game/actions/small_actions.h"
#include "game/actions/technical_actions.h"
#include "game/actions/unit_action_support.h"
#include "game/actors/firehose.h"
#include "game/objects/fire_object.h"
#include "game/objects/house.h"
#include "game/objects/house_prototype.h"
#include "game/objects/open_house.h"
#include "game/vehicles/function_gtf.h"
#include "net/netarchive.h"
#include "tests/game/actions/record_round_trip.h"
#include "tests/game/actions/unit_actions_test_support.h"
#include "tests/game/objects/open_house_support.h"

namespace {

// Answers prototype lookups from a map keyed by the narrow form of the file name. An unknown name
// gives null. The map borrows its pointers; the fixture's `owned` list keeps the prototypes alive.
class UsePrototypes : public PrototypeLookup {
 public:
  Prototype* GetPrototype(const BLWString& fileName) override {
    auto found = byName.find(BLString(fileName).GetText());
    return found != byName.end() ? found->second : nullptr;
  }
  std::map<std::string, Prototype*> byName;
};

// Free positions from a radius on; collisions the test lists; what was entered and removed.
class UseRoutes : public unitactiontest::FreeRouteFinder {
 public:
  // Each request is recorded before it is decided, so refused radii show up in `radii` too. With
  // `freeFrom` 250, tries at 100, 150 and 200 return false and leave the point as it was; the one
  // at 250 shifts it by `step`.
  bool FindFreePosition(const EGenericObject* object, eng::Vec3& point, float radius, float margin,
                        int32_t flags) const override {
    (void)object;
    (void)flags;
    radii.push_back(radius);
    margins.push_back(margin);
    if (radius < freeFrom) return false;
    point = point + step;
    return true;
  }
  // Position and rotation are ignored: a test lists its blockers and they are reported wherever
  // the object is tried. The list may include the asking person, which is how a test checks that
  // he does not block himself.
  void CollectCollisions(const EGenericObject* object, const eng::Vec3& position, const eng::Mat3& rotation,
                         std::vector<EGenericObject*>& out) const override {
    (void)position;
    (void)rotation;
    // The prototype is kept instead of the object, because a probe object may be gone by the time
    // the test looks. Prototypes live as long as the fixture, so comparing them stays valid.
    asked.push_back(object->GetPrototype());
    for (EGenericObject* blocker : blockers) out.push_back(blocker);
  }
  void AddObject(EGenericObject* object) override { added.push_back(object->GetPrototype()); }
  void RemoveObject(EGenericObject* object) override { removed.push_back(object->GetPrototype()); }
  // The ground lies at `groundHeight` everywhere once a test sets it.
  eng::Vec3 SnapPointToGround(const eng::Vec3& from) const override {
    // NaN stands for "not set", since 0 is a perfectly good ground height. It compares unequal
    // even to itself, hence std::isnan and not ==.
    return std::isnan(groundHeight) ? from : eng::Vec3{from.x, from.y, groundHeight};
  }
  float freeFrom = 0.0f;
  float groundHeight = std::nanf("");
  std::vector<EGenericObject*> blockers;
  mutable std::vector<const Prototype*> asked;
  std::vector<const Prototype*> added, removed;
};

// Installs its own model host, prototype lookup and route finder as the global hooks, then offers
// builders for the scenes the tests need. GoogleTest makes a new fixture for each test, so
// recorded calls and counters start empty every time.
class EquipmentUse : public unitactiontest::World {
 protected:
  void SetUp() override {
    World::SetUp();
    host.models["mod:Models/door.MODEL"] = openhouse_test::PanelModel();
    // An empty model is enough for the shop. It has no geometry to take a size from, so Shop()
    // sets the bounds by hand.
    host.models["mod:Models/shop.MODEL"] = std::make_shared<eng::Model>();
    SetPrototypeModelHost(&host);
    EHouse::RegisterClass();
    EOpenHouse::RegisterClass();
    SetPrototypeLookup(&lookup);
    SetSceneRouteFinder(&routes);
    // All five share the folder and part name and differ in their file name alone. That name,
    // converted the same way as in GetPrototype, is the key in the lookup.
    for (const char16_t* name : {equipment_use::kJumppadPrototype, equipment_use::kInflatedPadPrototype,
                                 equipment_use::kRoadblockPrototype, equipment_use::kRoadblockStayPrototype,
                                 equipment_use::kTapePrototype}) {
      owned.push_back(std::make_unique<Prototype>(0, BLWString(u"Objects"), BLWString(u"part"), BLWString(name)));
      lookup.byName[BLString(BLWString(name)).GetText()] = owned.back().get();
    }
    // The door part is not entered in the lookup: Shop() hands it to the house prototype directly.
    doorPart = std::make_unique<Prototype>(Prototype::PT_OBJECT_6, "mod:Prototypes/OpenHouses/door.zqp");
    doorPart->mModelName = u"mod:Models/door.MODEL";
  }
  void TearDown() override {
    // The order matters: hoses refer to persons and connectors, so they go before the scene, and
    // the scene goes while the lookup and the model host are still installed. Both hooks point at
    // members of this fixture and must be cleared before it is destroyed.
    if (scene != nullptr) scene->ClearHoses();
    scene.reset();
    SetPrototypeLookup(nullptr);
    SetPrototypeModelHost(nullptr);
    World::TearDown();
  }

  EPerson* Firefighter(const eng::Vec3& at, uint32_t kind) {
    EPerson* person = AddPersonAt(at);
    person->SetEquipment(static_cast<int32_t>(kind));
    return person;
  }
  // The person moved along +x of the other so that its edge distance to it is `distance`.
  void PlaceAtEdgeDistance(EPerson& person, const EGenericObject& other, float distance) {
    // The first placement only measures. If the edge distance at 400 comes out as 370 and 40 is
    // wanted, the person ends at 400 + 40 - 370 = 70. This holds as long as both places lie
    // outside the other object on its +x side, where a step along x changes the edge distance by
    // the same amount.
    Stand(person, other.mPosition + eng::Vec3{400.0f, 0.0f, 0.0f});
    const float edge = person.GetEdgeDistance2D(other);
    Stand(person, other.mPosition + eng::Vec3{400.0f + distance - edge, 0.0f, 0.0f});
  }
  EGenericObject* Hydrant(const eng::Vec3& at) {
    EGenericObject* hydrant = AddObjectAt(at);
    // The flag alone turns a plain object into a hydrant for the equipment actions.
    hydrant->mIsHydrant = true;
    return hydrant;
  }
  // A hose-connector tanker with its four connectors at (±100, ±50).
  EVehicle* Tanker(const eng::Vec3& at) {
    // The vector holds unique_ptrs, so a prototype keeps its address when a later tanker makes the
    // vector grow.
    tankerPrototypes.push_back(vehicleworld::MakeVehiclePrototype(vehicleworld::VehicleTraits().TaskType(VT_GTF)));
    VehiclePrototype* prototype = tankerPrototypes.back().get();
    // One place per connector, in the order of the names connector0 to connector3. The loop runs
    // to kConnectorCount, so the table needs at least that many entries.
    const eng::Vec4 places[] = {{-100, 50, 20, 1}, {-100, -50, 20, 1}, {100, 50, 20, 1}, {100, -50, 20, 1}};
    for (int i = 0; i < EVehicleFunctionGTF::kConnectorCount; ++i) {
      auto* child = new PrototypeChild();
      child->mName = BLString(("connector" + std::to_string(i)).c_str()).ToWide();
      child->mPrototype = partPrototype.get();
      child->mPosition = places[i];
      prototype->mChildren.push_back(child);
    }
    EVehicle* tanker = AddVehicle(prototype, at);
    // Going through VT_NONE makes the next call a real change of type, even if the vehicle already
    // took VT_GTF from its prototype.
    tanker->SetFunctionType(VT_NONE);
    tanker->SetFunctionType(VT_GTF);
    // The transform and the module's update come before the loop below, because the loop centres
    // each connector's bounds on the position it has by then.
    tanker->PushTransform();
    if (EVehicleFunction* module = tanker->GetFunction()) module->Update();
    if (EVehicleFunctionGTF* module = TankerModule(tanker)) {
      for (int i = 0; i < EVehicleFunctionGTF::kConnectorCount; ++i) {
        EGenericObject* connector = module->GetConnector(i);
        if (connector == nullptr) continue;
        const eng::Vec3 c = connector->mPosition;
        connector->SetBounds({c.x, c.y, c.z, 1.0f}, 10.0f, 10.0f, 0.0f);
      }
    }
    return tanker;
  }
  // Null when the vehicle has no function module or one of another class, so tests assert on the
  // result before they ask for connectors.
  static EVehicleFunctionGTF* TankerModule(EVehicle* tanker) {
    return dynamic_cast<EVehicleFunctionGTF*>(tanker->GetFunction());
  }
  // Lays the person's hose to the connector and gives it the bends (corner points and the two
  // waypoints of each); `id` names the hose (-1: the next).
  EFirehose* LayHose(EPerson& person, EGenericObject& connector, int knots, const eng::Vec3 corners[2],
                     const eng::Vec3 guides[4], int32_t id = -1) {
    // The scene makes the hose and the person's mHose gives access to it. A null there means that
    // none was laid, and the caller gets the null.
    scene->AddHose(&person, &connector, id);
    EFirehose* hose = person.mHose;
    if (hose == nullptr) return nullptr;
    // The bends get into the hose through its own record: the fields are written by hand in the
    // order EFirehose::SerializeFrom reads them, then loaded. A change to that record's layout has
    // to be made here as well.
    BLNetArchive record;
    record.WriteInt32(hose->GetId());
    record.WriteBool(false);
    record.WriteVec3(eng::Vec3{0, 0, 0});
    record.WriteVec3(corners[0]);
    record.WriteVec3(corners[1]);
    record.WriteVec3(person.mPosition);
    // Both ends are written with the ids they already have, so loading the record leaves the hose
    // between the same connector and person.
    record.WriteInt32(connector.GetId());
    record.WriteInt32(person.GetId());
    record.WriteVec3(eng::Vec3{0, 0, 0});
    for (int k = 0; k < EFirehose::kSegments * EFirehose::kPointsPerSegment; ++k) record.WriteVec3(eng::Vec3{});
    record.WriteVec3(person.mPosition);
    for (int k = 0; k < 4; ++k) record.WriteVec3(eng::Vec3{1, 0, 0});
    // Two corners and four waypoints are written whatever the number of bends. `knots`, written
    // next, says how many of them count, so a caller with one bend still has to fill every slot.
    for (int k = 0; k < 4; ++k) record.WriteVec3(guides[k]);
    record.WriteInt32(knots);
    for (int k = 0; k < 3; ++k) {
      record.WriteVec3(eng::Vec3{});
      record.WriteMat3(eng::Mat3::Identity());
    }
    record.WriteBool(true);
    BLNetArchive in(record.GetStream());
    // An EXPECT, as GoogleTest's ASSERT macros need a function returning void. A failed load marks
    // the test as failed but still returns the hose.
    EXPECT_TRUE(hose->SerializeFrom(in));
    return hose;
  }
  // A shop with an entrance door 1 and door 2.
  EOpenHouse* Shop(const eng::Vec3& at = {1000, 2000, 0}) {
    houses.push_back(std::make_unique<HousePrototype>(BLWString(u"OpenHouses"), BLWString(u"Shop"),
                                                      BLWString(u"mod:Prototypes/OpenHouses/shop_floor.zqp")));
    HousePrototype* prototype = houses.back().get();
    prototype->mModelName = u"mod:Models/shop.MODEL";
    const eng::Vec4 places[] = {{0, -300, 0, 1}, {300, 0, 0, 1}};
    for (int k = 0; k < 2; ++k) {
      EPrototypeDoor* door = prototype->AddDoor(doorPart.get());
      door->mId = k + 1;
      door->mEntrance = k == 0;
      door->mPosition = places[k];
    }
    // The cast is unchecked: it relies on the scene making an EOpenHouse for this prototype, the
    // class that SetUp registers.
    auto* house = static_cast<EOpenHouse*>(scene->CreateObjectFromPrototype(prototype, -1));
    house->mPosition = at;
    scene->AddActor(house, false);
    house->SetBounds({at.x, at.y, at.z, 1.0f}, 400.0f, 400.0f, 0.0f);
    return house;
  }
  // A car at the point with the named person trapped inside (hidden).
  EVehicle* CarWithTrapped(const eng::Vec3& at, EPerson*& trapped) {
    EVehicle* car = AddVehicle(nullptr, at);
    trapped = AddPersonAt(at + eng::Vec3{0, 0, 0});
    // Car and person are tied together by name alone. The counter keeps names unique, so a test
    // that builds several cars cannot free the person of an earlier one, who may still be in the
    // scene.
    const std::string name = "trapped" + std::to_string(++trappedCount);
    trapped->SetName(BLString(name.c_str()).ToWide());
    trapped->Hide();
    car->mEnclosedPerson = BLString(name.c_str()).ToWide();
    // The flag goes together with the name. Freeing clears both, and a test that wants an already
    // freed car has to clear both itself.
    car->SetFlag(OF_FLAG_0);
    return car;
  }
  EGenericObject* Tree(const eng::Vec3& at) {
    EGenericObject* tree = AddObjectAt(at);
    tree->SetFlag(OF_CUTABLE);
    return tree;
  }
  // The class name of the object's current action ("" for none).
  static std::string CurrentName(const EGenericObject& object) {
    const EAction* current = object.GetActionList().GetCurrent();
    return current != nullptr ? current->GetName() : "";
  }
  // The goals of the queued walks, head first.
  static std::vector<eng::Vec3> WalkGoals(const EGenericObject& object) {
    std::vector<eng::Vec3> goals;
    const EActionList& list = object.GetActionList();
    for (int k = 0; k < list.GetCount(); ++k) {
      eng::Vec4 goal;
      // Other queued actions, and walks that give no target point, are left out. `goal` is read
      // only after GetRouteTarget has returned true, because it is not initialised.
      if (std::string(list.GetAt(k)->GetName()) == "EActionFindPath" && list.GetAt(k)->GetRouteTarget(goal))
        goals.push_back(eng::Xyz(goal));
    }
    return goals;
  }
  // The objects of the scene made from the prototype.
  std::vector<EGenericObject*> MadeFrom(const char16_t* name) {
    std::vector<EGenericObject*> found;
    // The name must be one that SetUp registered. For another, operator[] would enter a null
    // prototype, and objects without a prototype would then count as matches.
    Prototype* prototype = lookup.byName[BLString(BLWString(name)).GetText()];
    for (auto* node = scene->mObjects.First(); node != nullptr; node = scene->mObjects.Next(node)) {
      auto* object = dynamic_cast<EGenericObject*>(node->mValue);
      if (object != nullptr && object->GetPrototype() == prototype) found.push_back(object);
    }
    return found;
  }
  // Appends the use with a target object. The result is null when the action refuses to start,
  // which several tests check for; a use that starts and then fails shows in the result of Step
  // instead.
  EActionUseEquipment* Use(EPerson& person, EGenericObject* target, int32_t value, float duration) {
    return person.PushAction<EActionUseEquipment>(APM_APPEND, target, value, duration);
  }

  openhouse_test::Host host;
  UsePrototypes lookup;
  UseRoutes routes;
  // The prototypes in these lists must outlive the objects made from them. They do, because
  // TearDown resets the scene before the fixture's members are destroyed.
  std::vector<std::unique_ptr<Prototype>> owned;
  std::vector<std::unique_ptr<VehiclePrototype>> tankerPrototypes;
  std::unique_ptr<Prototype> doorPart;
  std::vector<std::unique_ptr<HousePrototype>> houses;
  int trappedCount = 0;
};

// ---------------------------------------------------------------------------------------------
// Walking with a hose

// The hose runs from the origin to bend 1 at (1000, 0) and on to bend 2 at (1000, 1000); each
// bend's waypoints lie 100 before and 150 after it along the hose.
struct BendRow {
  const char* name;
  int knots;
  eng::Vec3 target;
  std::vector<eng::Vec3> walks;  // in the order they run, the target last
};

// The move does no walking itself. In its single update it replaces itself with plain walks, and
// the test compares their goals with the row. The carrier starts beyond bend 2, so he meets the
// bends in reverse: bend 2 before bend 1, and at each the far waypoint before the near one.
TEST_F(EquipmentUse, AHoseCarrierWalksRoundOnlyTheBendsItsTargetLiesBehind) {
  const eng::Vec3 corners[2] = {{1000, 0, 0}, {1000, 1000, 0}};
  // Slots 0 and 1 belong to bend 1, slots 2 and 3 to bend 2, the waypoint before the bend first.
  const eng::Vec3 twoBends[4] = {{900, 0, 0}, {1150, 0, 0}, {1000, 900, 0}, {1000, 1150, 0}};
  // A one-bend hose: what the second bend's slots hold is no bend at all (here the origin).
  const eng::Vec3 oneBend[4] = {{900, 0, 0}, {1150, 0, 0}, {0, 0, 0}, {0, 0, 0}};
  // The target (1500, 500) shows how the bends are judged one by one: in y it is short of bend 2
  // (500 against 1000), but in x it is past bend 1 (1500 against 1000), so only bend 2's waypoints
  // are walked. (500, 100) is short of both, (1000, 2000) of neither.
  const std::vector<BendRow> rows = {
      {"behind bend 1 of two", 2, {500, 100, 0},
       {{1000, 1150, 0}, {1000, 900, 0}, {1150, 0, 0}, {900, 0, 0}, {500, 100, 0}}},
      {"behind bend 2 only", 2, {1500, 500, 0}, {{1000, 1150, 0}, {1000, 900, 0}, {1500, 500, 0}}},
      {"beyond the last bend", 2, {1000, 2000, 0}, {{1000, 2000, 0}}},
      {"behind the only bend", 1, {500, 100, 0}, {{1150, 0, 0}, {900, 0, 0}, {500, 100, 0}}},
  };
  for (const BendRow& row : rows) {
    SCOPED_TRACE(row.name);
    EPerson* person = Firefighter({1000, 1500, 0}, equipment_use::kHose);
    EGenericObject* hydrant = Hydrant({0, 0, 0});
    ASSERT_NE(LayHose(*person, *hydrant, row.knots, corners, row.knots == 2 ? twoBends : oneBend), nullptr);
    ASSERT_NE(person->PushActionMoveWithHose(APM_REPLACE, eng::Vec4{row.target.x, row.target.y, row.target.z, 1}),
              nullptr);
    EXPECT_EQ(Step(*person), AR_FINISHED);  // the walks follow
    const std::vector<eng::Vec3> goals = WalkGoals(*person);
    ASSERT_EQ(goals.size(), row.walks.size());
    for (size_t k = 0; k < goals.size(); ++k) {
      EXPECT_NEAR(goals[k].x, row.walks[k].x, 1e-3f) << k;
      EXPECT_NEAR(goals[k].y, row.walks[k].y, 1e-3f) << k;
    }
    // The hoses are cleared between rows, so a row's hydrant and carrier are not left joined when
    // the next pair is set up at the same places.
    person->GetActionList().Clear();
    scene->ClearHoses();
  }
}

// The move takes its point from the object when it starts. The object is removed before the first
// update, so the walk can have no other source for its goal. The test reads the stored point while
// the object still exists.
TEST_F(EquipmentUse, AHoseMoveToAVanishedObjectWalksToItsStoredPoint) {
  EPerson* person = Firefighter({0, 0, 0}, equipment_use::kHose);
  EGenericObject* goal = AddObjectAt({800, 300, 0});
  auto* move = person->PushAction<EActionMoveWithHose>(APM_APPEND, goal);
  ASSERT_NE(move, nullptr);
  const eng::Vec3 stored = move->GetTargetPoint();
  scene->RemoveActor(goal);
  Step(*person);
  const std::vector<eng::Vec3> goals = WalkGoals(*person);
  ASSERT_EQ(goals.size(), 1u);
  EXPECT_NEAR(goals[0].x, stored.x, 1e-3f);
  EXPECT_NEAR(goals[0].y, stored.y, 1e-3f);
  EXPECT_EQ(person->PushAction<EActionMoveWithHose>(APM_APPEND, static_cast<EGenericObject*>(nullptr)), nullptr);
}

// ---------------------------------------------------------------------------------------------
// The connector check

TEST_F(EquipmentUse, TheConnectorCheckFailsAndDropsTheQueueWhenTheTankerIsFull) {
  EVehicle* tanker = Tanker({0, 0, 0});
  EVehicleFunctionGTF* module = TankerModule(tanker);
  ASSERT_NE(module, nullptr);
  ASSERT_NE(module->GetConnector(3), nullptr);
  // One hose on each connector, every one held by a different person, leaves the tanker without a
  // free place.
  for (int i = 0; i < 4; ++i) scene->AddHose(AddPersonAt({0, 500, 0}), module->GetConnector(i), -1);
  EPerson* person = Firefighter({300, 0, 0}, equipment_use::kHose);
  ASSERT_NE(person->PushActionCheckFreeConnector(APM_APPEND, tanker), nullptr);
  // This wait would run for five seconds if the check dropped just itself. The empty list after
  // one step shows that the failure clears what was queued behind it too.
  ASSERT_NE(person->PushAction<EActionWait>(APM_APPEND, 5.0f), nullptr);
  EXPECT_EQ(Step(*person), AR_FAILED);
  EXPECT_TRUE(person->GetActionList().IsEmpty());
  EXPECT_EQ(person->PushActionCheckFreeConnector(APM_APPEND, nullptr), nullptr);
}

TEST_F(EquipmentUse, TheConnectorCheckWalksToTheTankerWhenTooFarAndChecksAgain) {
  EVehicle* tanker = Tanker({0, 0, 0});
  ASSERT_NE(TankerModule(tanker), nullptr);
  EPerson* person = Firefighter({0, 0, 0}, equipment_use::kHose);
  PlaceAtEdgeDistance(*person, *tanker, 400.0f);
  ASSERT_NE(person->PushActionCheckFreeConnector(APM_APPEND, tanker), nullptr);
  Step(*person);
  // Being too far is no failure: the check puts a walk in front and itself again at the end, so
  // the connectors are looked at once more on arrival, when another person may have taken the last
  // one.
  std::vector<std::string> names = Names(*person);
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.back(), "EActionCheckFreeConnector");
  EXPECT_NE(names.front(), "EActionCheckFreeConnector");  // the walk runs first
  person->GetActionList().Clear();
  // Beside the tanker's connector the check simply passes.
  const eng::Vec3 connector = TankerModule(tanker)->GetConnector(2)->mPosition;
  Stand(*person, {connector.x + 40.0f, connector.y, 0.0f});
  ASSERT_NE(person->PushActionCheckFreeConnector(APM_APPEND, tanker), nullptr);
  Step(*person);
  EXPECT_TRUE(person->GetActionList().IsEmpty());
}

// ---------------------------------------------------------------------------------------------
// Coupling, uncoupling, redirecting and reservations

TEST_F(EquipmentUse, CouplingAtAHydrantLaysTheHoseAndUsingItAgainTakesItUp) {
  // At a hydrant the value's sign ends up in the hose's auxiliary flag: 0 sets it, -1 leaves it
  // clear. At a tanker the flag stays clear even with value 0, as the next test shows.
  for (int32_t value : {0, -1}) {
    SCOPED_TRACE(value);
    EGenericObject* hydrant = Hydrant({0, 0, 0});
    EPerson* person = Firefighter({0, 0, 0}, equipment_use::kHose);
    PlaceAtEdgeDistance(*person, *hydrant, 40.0f);
    EActionUseEquipment* use = Use(*person, hydrant, value, 1.0f);
    ASSERT_NE(use, nullptr);
    EXPECT_EQ(hydrant->mHoseCoupled, person->GetId());  // reserved by Init
    EXPECT_EQ(Step(*person), AR_FINISHED);
    ASSERT_NE(person->mHose, nullptr);
    EXPECT_EQ(person->mHose->GetConnector(), hydrant);
    EXPECT_EQ(hydrant->mHoseCoupled, 1);
    EXPECT_EQ(person->mHose->GetAuxFlag(), value >= 0);
    // Used again on its own hydrant: uncoupled.
    ASSERT_NE(Use(*person, hydrant, value, 1.0f), nullptr);
    EXPECT_EQ(Step(*person), AR_FINISHED);
    EXPECT_EQ(person->mHose, nullptr);
    EXPECT_EQ(hydrant->mHoseCoupled, 0);
  }
  // Too far to couple: failed, nothing laid, the reservation released with the action.
  EGenericObject* hydrant = Hydrant({3000, 0, 0});
  EPerson* far = Firefighter({0, 0, 0}, equipment_use::kHose);
  // An edge distance of 60 is out of reach where 40 was near enough. The hydrant was reserved when
  // the use started, whatever the distance, so the failure has something to give back.
  PlaceAtEdgeDistance(*far, *hydrant, 60.0f);
  ASSERT_NE(Use(*far, hydrant, 0, 1.0f), nullptr);
  EXPECT_EQ(Step(*far), AR_FAILED);
  EXPECT_EQ(far->mHose, nullptr);
  EXPECT_EQ(hydrant->mHoseCoupled, -1);
}

TEST_F(EquipmentUse, CouplingAtTheTankerTakesTheReservedConnectorAndClearsTheTankersOrders) {
  EVehicle* tanker = Tanker({0, 0, 0});
  EVehicleFunctionGTF* module = TankerModule(tanker);
  ASSERT_NE(module, nullptr);
  EPerson* person = Firefighter({0, 0, 0}, equipment_use::kHose);
  // The person stands 150 from the connector, more than the 60 that is too far at a hydrant, and
  // still couples.
  Stand(*person, module->GetConnector(0)->mPosition + eng::Vec3{0, 150, 0});
  // An order for the tanker, queued so that the test can see the coupling clear it.
  ASSERT_NE(tanker->PushAction<EActionWait>(APM_APPEND, 5.0f), nullptr);
  ASSERT_NE(Use(*person, tanker, 0, 1.0f), nullptr);
  EXPECT_EQ(module->GetConnector(0)->mHoseCoupled, person->GetId());
  EXPECT_EQ(Step(*person), AR_FINISHED);
  ASSERT_NE(person->mHose, nullptr);
  EXPECT_EQ(person->mHose->GetConnector(), module->GetConnector(0));
  EXPECT_FALSE(person->mHose->GetAuxFlag());
  EXPECT_TRUE(tanker->GetActionList().IsEmpty());
  // Used on the tanker while holding the hose: uncoupled.
  ASSERT_NE(Use(*person, tanker, 0, 1.0f), nullptr);
  EXPECT_EQ(Step(*person), AR_FINISHED);
  EXPECT_EQ(person->mHose, nullptr);
  EXPECT_EQ(module->GetConnector(0)->mHoseCoupled, 0);
}

// Both uses reserve as they are queued, before either runs and although the person is thousands of
// units away. Clearing the list has to release each of them, or the hydrant and the connector
// would stay blocked with no hose on them.
TEST_F(EquipmentUse, ReservationsOfAnUnusedCouplingAreReleasedWithTheAction) {
  EVehicle* tanker = Tanker({0, 0, 0});
  EVehicleFunctionGTF* module = TankerModule(tanker);
  ASSERT_NE(module, nullptr);
  EGenericObject* hydrant = Hydrant({2000, 0, 0});
  EPerson* person = Firefighter({5000, 0, 0}, equipment_use::kHose);
  ASSERT_NE(Use(*person, hydrant, 0, 1.0f), nullptr);
  ASSERT_NE(Use(*person, tanker, 0, 1.0f), nullptr);
  EXPECT_EQ(hydrant->mHoseCoupled, person->GetId());
  EXPECT_EQ(module->GetConnector(0)->mHoseCoupled, person->GetId());
  // A connector that is merely reserved already counts as used.
  EXPECT_FALSE(module->IsConnectorUsed(0) == false);
  person->GetActionList().Clear();
  EXPECT_EQ(hydrant->mHoseCoupled, -1);
  EXPECT_EQ(module->GetConnector(0)->mHoseCoupled, -1);
  EXPECT_TRUE(module->HasFreeConnector());
}

// At a taken hydrant the use looks for another connector, weighing the way to the fire above the
// way to the person. The fire comes from the extinguish action queued behind the use, so without
// one there is nothing to choose by.
TEST_F(EquipmentUse, ATakenHydrantSendsThePersonToTheBestFreeConnectorForItsFire) {
  EGenericObject* fire = AddObjectAt({0, 3000, 0});
  EGenericObject* taken = Hydrant({0, 0, 0});
  scene->AddHose(AddPersonAt({0, -300, 0}), taken, -1);
  EGenericObject* nearFire = Hydrant({600, 2600, 0});
  EGenericObject* nearPerson = Hydrant({300, 0, 0});
  EPerson* person = Firefighter({0, 0, 0}, equipment_use::kHose);
  PlaceAtEdgeDistance(*person, *taken, 40.0f);
  // The 7 has no meaning here. It is a value that can be recognised, to show that the redirected
  // use takes over both value and duration.
  ASSERT_NE(Use(*person, taken, 7, 1.0f), nullptr);
  ASSERT_NE(person->PushAction<EActionExtinguish>(APM_APPEND, fire, 10.0f), nullptr);
  EXPECT_EQ(Step(*person), AR_FINISHED);
  // 2 × 400 + ~2600 beats 2 × ~3000 + ~260: the walk first, then the use there.
  const std::vector<std::string> names = Names(*person);
  ASSERT_GE(names.size(), 3u);
  // Keeps the last use in the list. The list holds walks in front of it and the extinguish action
  // behind it, so the position of the use is not fixed.
  const EActionUseEquipment* next = nullptr;
  for (int k = 0; k < person->GetActionList().GetCount(); ++k)
    if (auto* use = dynamic_cast<const EActionUseEquipment*>(person->GetActionList().GetAt(k))) next = use;
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->GetTargetId(), nearFire->GetId());
  EXPECT_EQ(next->GetValue(), 7);
  EXPECT_FLOAT_EQ(next->GetDuration(), 1.0f);
  EXPECT_NE(names.front(), "EActionUseEquipment");
  EXPECT_EQ(names.back(), "EActionExtinguish");
  (void)nearPerson;
  // Without a queued fire target the redirect fails.
  EPerson* idle = Firefighter({0, 0, 0}, equipment_use::kHose);
  PlaceAtEdgeDistance(*idle, *taken, 40.0f);
  ASSERT_NE(Use(*idle, taken, 0, 1.0f), nullptr);
  EXPECT_EQ(Step(*idle), AR_FAILED);
}

// The refusal compares the candidate with the connector the held hose is coupled to, not with
// the hose's own identifier: a hydrant that happens to share the hose's number is still a place
// to go, and the tanker the hose hangs on is not.
TEST_F(EquipmentUse, TheRedirectRefusesOnlyTheConnectorTheHeldHoseIsCoupledTo) {
  EGenericObject* fire = AddObjectAt({0, 3000, 0});
  EGenericObject* taken = Hydrant({0, 0, 0});
  scene->AddHose(AddPersonAt({0, -300, 0}), taken, -1);
  EGenericObject* start = AddObjectAt({-2000, 0, 0});
  start->mIsHydrant = true;
  EGenericObject* sameNumber = Hydrant({200, 1000, 0});
  EPerson* person = Firefighter({0, 0, 0}, equipment_use::kHose);
  const eng::Vec3 corners[2] = {};
  const eng::Vec3 guides[4] = {};
  // The hose is given the hydrant's number on purpose. It has no bends, so zeroed corners and
  // waypoints will do, and it hangs on `start`, far away from both the person and the fire.
  EFirehose* hose = LayHose(*person, *start, 0, corners, guides, sameNumber->GetId());
  ASSERT_NE(hose, nullptr);
  ASSERT_EQ(hose->GetId(), sameNumber->GetId());
  PlaceAtEdgeDistance(*person, *taken, 40.0f);
  ASSERT_NE(Use(*person, taken, 0, 1.0f), nullptr);
  ASSERT_NE(person->PushAction<EActionExtinguish>(APM_APPEND, fire, 10.0f), nullptr);
  EXPECT_EQ(Step(*person), AR_FINISHED);
  bool sent = false;
  for (int k = 0; k < person->GetActionList().GetCount(); ++k)
    if (auto* use = dynamic_cast<const EActionUseEquipment*>(person->GetActionList().GetAt(k)))
      sent = sent || use->GetTargetId() == sameNumber->GetId();
  EXPECT_TRUE(sent);
  // The list and the hoses are cleared before their hydrants are removed below, so no hose is left
  // with a removed end.
  person->GetActionList().Clear();
  scene->ClearHoses();

  // The only candidate is the tanker the held hose is coupled to.
  scene->RemoveActor(sameNumber);
  scene->RemoveActor(start);
  scene->RemoveActor(taken);
  EVehicle* tanker = Tanker({0, 1500, 0});
  EVehicleFunctionGTF* module = TankerModule(tanker);
  ASSERT_NE(module, nullptr);
  EGenericObject* taken2 = Hydrant({0, 0, 0});
  scene->AddHose(AddPersonAt({0, -300, 0}), taken2, -1);
  EPerson* holder = Firefighter({0, 0, 0}, equipment_use::kHose);
  // Connectors 1 to 3 are still free, but the refusal covers the whole tanker. With no other
  // candidate the use fails, and the extinguish action goes with it.
  scene->AddHose(holder, module->GetConnector(0), -1);
  PlaceAtEdgeDistance(*holder, *taken2, 40.0f);
  ASSERT_NE(Use(*holder, taken2, 0, 1.0f), nullptr);
  ASSERT_NE(holder->PushAction<EActionExtinguish>(APM_APPEND, fire, 10.0f), nullptr);
  EXPECT_EQ(Step(*holder), AR_FAILED);
  EXPECT_TRUE(holder->GetActionList().IsEmpty());
}

// ---------------------------------------------------------------------------------------------
// Jaws of life

TEST_F(EquipmentUse, TheJawsOfLifeEndAtOnceOnAFreedCarAndFailWhenThePersonWalksOff) {
  EPerson* trapped = nullptr;
  EVehicle* car = CarWithTrapped({0, 0, 0}, trapped);
  EPerson* person = Firefighter({0, 0, 0}, equipment_use::kJaws);
  PlaceAtEdgeDistance(*person, *car, 50.0f);
  // A freed car has neither the name nor the flag. The use then ends in its first step, although
  // five seconds were asked for.
  car->mEnclosedPerson = BLWString();
  car->ClearFlag(OF_FLAG_0);
  ASSERT_NE(Use(*person, car, 0, 5.0f), nullptr);
  EXPECT_EQ(Step(*person), AR_FINISHED);
  // Trapped again: the cut starts, not interruptible, then the person walks off beyond 100.
  car->mEnclosedPerson = trapped->GetName().ToWide();
  car->SetFlag(OF_FLAG_0);
  EActionUseEquipment* use = Use(*person, car, 0, 5.0f);
  ASSERT_NE(use, nullptr);
  EXPECT_EQ(Step(*person), AR_RUNNING);
  EXPECT_FALSE(use->IsInterruptible());
  EXPECT_TRUE(unit_actions::IsPlaying(*person, "usescissors"));
  EXPECT_EQ(Step(*person), AR_RUNNING);
  // The distance is checked again while cutting, not just at the start. Two steps are far less
  // than the five seconds, so the car must still hold the hidden person after the failure.
  PlaceAtEdgeDistance(*person, *car, 150.0f);
  EXPECT_EQ(Step(*person), AR_FAILED);
  EXPECT_TRUE(car->HasEnclosedPerson());
  EXPECT_TRUE(trapped->IsHidden());
}

struct FreedRow {
  // `freeFrom` is the smallest radius the route finder accepts, `radii` the tries expected in
  // order, and `logged` whether the search ends without a place and writes its console line.
  float freeFrom;
  std::vector<float> radii;
  bool logged;
};

// The search starts at 100 and grows by 50 up to 500. A place from 250 on takes four tries. With
// 1000 all nine are refused, the line is logged once, and the person is still freed, at the car's
// plain approach point.
TEST_F(EquipmentUse, TheFreedPersonLandsAtTheFirstRadiusWhereItFits) {
  const std::vector<FreedRow> rows = {
      {100.0f, {100.0f}, false},
      {250.0f, {100.0f, 150.0f, 200.0f, 250.0f}, false},
      {1000.0f, {100.0f, 150.0f, 200.0f, 250.0f, 300.0f, 350.0f, 400.0f, 450.0f, 500.0f}, true},
  };
  for (const FreedRow& row : rows) {
    SCOPED_TRACE(row.freeFrom);
    // The console keeps its lines across the rows, so the test compares counts from before and
    // after.
    const int loggedBefore = console.Count(equipment_use::kNoFreePositionLine);
    routes.radii.clear();
    routes.margins.clear();
    routes.freeFrom = row.freeFrom;
    // An offset that is easy to recognise: 77 in y proves that the point came back from the route
    // finder. When no radius fits, the person has to stand at the approach point with an offset of
    // 0.
    routes.step = {0.0f, 77.0f, 0.0f};
    EPerson* trapped = nullptr;
    EVehicle* car = CarWithTrapped({0, 0, 0}, trapped);
    // A bleeding person leaves one blood spot where he is freed, counted further down.
    trapped->SetBleeding(true);
    const int spotsBefore = scene->mBloodSpots.GetCount();
    EPerson* person = Firefighter({0, 0, 0}, equipment_use::kJaws);
    PlaceAtEdgeDistance(*person, *car, 50.0f);
    EActionUseEquipment* use = Use(*person, car, 0, 0.2f);
    ASSERT_NE(use, nullptr);
    EActionResult result = AR_RUNNING;
    for (int k = 0; k < 20 && result == AR_RUNNING; ++k) result = Step(*person);
    EXPECT_EQ(result, AR_FINISHED);
    EXPECT_EQ(routes.radii, row.radii);
    for (float margin : routes.margins) EXPECT_FLOAT_EQ(margin, equipment_use::kFreedClearance);
    EXPECT_EQ(console.Count(equipment_use::kNoFreePositionLine) - loggedBefore, row.logged ? 1 : 0);
    EXPECT_FALSE(trapped->IsHidden());
    EXPECT_FALSE(car->HasEnclosedPerson());
    EXPECT_FALSE(car->HasFlag(OF_FLAG_0));
    EXPECT_TRUE(car->mEnclosedPerson.IsEmpty());
    eng::Vec4 approach;
    car->GetApproachPoint(approach, trapped, equipment_use::kFreedApproach, nullptr);
    EXPECT_NEAR(trapped->mPosition.y, approach.y + (row.logged ? 0.0f : 77.0f), 1e-2f);
    EXPECT_EQ(scene->mBloodSpots.GetCount(), spotsBefore + 1);
    // The next row puts its car at the same place, so this one has to go first.
    scene->RemoveActor(car);
  }
}

// A person without a placement mode (as the bundled prototypes) stands at its height offset: one
// cut free stands on the ground where he lands, whatever height he was shut in at (a person made
// for the car keeps none of the map's), so that the paramedics who lift him find him there.
TEST_F(EquipmentUse, TheFreedPersonStandsOnTheGroundWhereHeLands) {
  routes.freeFrom = 100.0f;
  EPerson* trapped = nullptr;
  EVehicle* car = CarWithTrapped({0, 0, 0}, trapped);
  trapped->mPlacement = EGenericObject::kPlaceNone;
  // Far off the ground, so an offset that was kept by mistake would stand out.
  trapped->SetHeightOffset(1280.0f);
  EPerson* person = Firefighter({0, 0, 0}, equipment_use::kJaws);
  PlaceAtEdgeDistance(*person, *car, 50.0f);
  ASSERT_NE(Use(*person, car, 0, 0.2f), nullptr);
  EActionResult result = AR_RUNNING;
  for (int k = 0; k < 20 && result == AR_RUNNING; ++k) result = Step(*person);
  ASSERT_EQ(result, AR_FINISHED);
  ASSERT_FALSE(car->HasEnclosedPerson());
  // Works out the position from the height offset again, so the checks below cover what later
  // placements will give and not just where the action left him.
  trapped->ApplyPlacement();
  const eng::Vec3 at = trapped->mPosition;
  const float floor = scene->mGrid.GetGroundHeight(eng::Vec3{at.x, at.y, at.z + equipment_use::kFreedRaise});
  EXPECT_NEAR(trapped->mHeightOffset, floor, 1e-3f);
  EXPECT_NEAR(trapped->mPosition.z, floor, 1e-3f);
  // Guards the test itself: if the ground happened to lie near 1280, the two checks above would
  // pass even with the old height.
  EXPECT_GT(std::fabs(trapped->mPosition.z - 1280.0f), 100.0f) << "not at the height he was shut in at";
}

// ---------------------------------------------------------------------------------------------
// Saw and axe

TEST_F(EquipmentUse, AnAxeRefusesABurningTreeAndLeavesAFarDoorAlone) {
  EGenericObject* tree = Tree({0, 0, 0});
  auto* fire = new EFireObject(eng::Vec4{0, 0, 0, 1}, 50.0f, 100.0f, "Standard");
  scene->AddActor(fire, true);
  // The tree has to count as burning from both sides: the fire names its owner and is active and
  // burning, and the tree lists the fire.
  fire->mOwner = tree;
  fire->mActive = true;
  fire->mBurning = true;
  tree->mFireObjects.push_back(fire);
  EPerson* person = Firefighter({0, 0, 0}, equipment_use::kAxe);
  PlaceAtEdgeDistance(*person, *tree, 30.0f);
  ASSERT_NE(Use(*person, tree, 0, 3.0f), nullptr);
  EXPECT_EQ(Step(*person), AR_FAILED);
  // A door more than 100 away horizontally: finished without a stroke or a splinter.
  EOpenHouse* shop = Shop({0, 3000, 0});
  const eng::Vec4 door = shop->GetDoorPosition(shop->GetEntranceDoorId(), eng::Vec4{0, 0, 0, 1});
  // The door is 150 away, beyond the 100 allowed. Unlike the burning tree this is no failure: the
  // use ends as finished, so the queue behind it can go on.
  Stand(*person, {door.x + 150.0f, door.y, 0.0f});
  ASSERT_NE(Use(*person, shop, 0, 3.0f), nullptr);
  EXPECT_EQ(Step(*person), AR_FINISHED);
  EXPECT_FALSE(unit_actions::IsPlaying(*person, "useaxedoor"));
}

TEST_F(EquipmentUse, TheAxeAlternatesItsStrokesAndOnlyTheSecondSplintersThenFellsTheTree) {
  EGenericObject* tree = Tree({0, 0, 0});
  EPerson* person = Firefighter({0, 0, 0}, equipment_use::kAxe);
  PlaceAtEdgeDistance(*person, *tree, 30.0f);
  EActionUseEquipment* use = Use(*person, tree, 0, 0.5f);
  ASSERT_NE(use, nullptr);
  EXPECT_EQ(Step(*person), AR_RUNNING);
  EXPECT_TRUE(unit_actions::IsPlaying(*person, "useaxe"));
  EXPECT_TRUE(use->IsStrokeHitting());
  EXPECT_EQ(use->GetAxeSplinters(), nullptr);
  // Each finished stroke starts the other one; the hitting one brings the splinters.
  std::vector<std::string> strokes;
  EActionResult result = AR_RUNNING;
  for (int k = 0; k < 4 && result == AR_RUNNING; ++k) {
    // Ends the current stroke by hand, so the next step has to start the other one. The test need
    // not know how long the strokes last.
    person->FinishAnimations();
    result = Step(*person);
    strokes.emplace_back(unit_actions::CurrentAnimation(*person));
  }
  ASSERT_GE(strokes.size(), 2u);
  EXPECT_EQ(strokes[0], "useaxe2");
  EXPECT_EQ(strokes[1], "useaxe");
  EXPECT_FALSE(use->IsStrokeHitting() && strokes.size() == 2);
  // The strokes above do not decide when the tree falls; the duration does. The remaining steps
  // let the half second run out.
  for (int k = 0; k < 20 && result == AR_RUNNING; ++k) result = Step(*person);
  EXPECT_EQ(result, AR_FINISHED);
  // The person does not fell the tree himself: it gets an action of its own, which goes on after
  // his use has ended.
  ASSERT_FALSE(tree->GetActionList().IsEmpty());
  EXPECT_EQ(CurrentName(*tree), "EActionTreeChopped");
}

TEST_F(EquipmentUse, TheChainsawFellsATreeWithinReachAndLeavesAFarOneStanding) {
  EGenericObject* tree = Tree({0, 0, 0});
  EPerson* person = Firefighter({0, 0, 0}, equipment_use::kChainsaw);
  // Out of reach the use finishes at once without failing, and the tree gets no action.
  PlaceAtEdgeDistance(*person, *tree, 300.0f);
  ASSERT_NE(Use(*person, tree, 0, 0.3f), nullptr);
  EXPECT_EQ(Step(*person), AR_FINISHED);
  EXPECT_TRUE(tree->GetActionList().IsEmpty());
  PlaceAtEdgeDistance(*person, *tree, 20.0f);
  ASSERT_NE(Use(*person, tree, 0, 0.3f), nullptr);
  EXPECT_EQ(Step(*person), AR_RUNNING);
  EXPECT_TRUE(unit_actions::IsPlaying(*person, "usesaw"));
  EActionResult result = AR_RUNNING;
  for (int k = 0; k < 20 && result == AR_RUNNING; ++k) result = Step(*person);
  EXPECT_EQ(result, AR_FINISHED);
  ASSERT_FALSE(tree->GetActionList().IsEmpty());
  EXPECT_EQ(CurrentName(*tree), "EActionTreeChopped");
}

// ---------------------------------------------------------------------------------------------
// Jump pad

// The test pad that decides whether the pad fits is known to the route finder only while it is
// asked about, and never to the scene.
TEST_F(EquipmentUse, TheJumpPadsTestPadStaysOutOfTheScene) {
  EOpenHouse* shop = Shop({0, 3000, 0});
  EPerson* person = Firefighter({0, 2500, 0}, equipment_use::kJumppad);
  EActionUseEquipment* use = Use(*person, shop, 0, 5.0f);
  ASSERT_NE(use, nullptr);
  EXPECT_FALSE(use->IsInterruptible());
  const size_t objectsBefore = static_cast<size_t>(scene->mObjects.GetCount());
  EXPECT_EQ(Step(*person), AR_RUNNING);
  EXPECT_TRUE(unit_actions::IsPlaying(*person, "putobj03"));
  // The test pad itself is gone by now, so its traces in the route finder are compared by
  // prototype. It was added once, removed again, and was the last object asked about.
  const Prototype* testPad = lookup.byName[BLString(BLWString(equipment_use::kInflatedPadPrototype)).GetText()];
  EXPECT_EQ(std::count(routes.added.begin(), routes.added.end(), testPad), 1);
  EXPECT_GE(std::count(routes.removed.begin(), routes.removed.end(), testPad), 1);
  ASSERT_FALSE(routes.asked.empty());
  EXPECT_EQ(routes.asked.back(), testPad);
  EXPECT_EQ(static_cast<size_t>(scene->mObjects.GetCount()), objectsBefore);
  EXPECT_TRUE(MadeFrom(equipment_use::kInflatedPadPrototype).empty());
  EXPECT_EQ(shop->mJumppadPlaced, 0);
}

// Follows the house's mJumppadPlaced: 1 once the pad lies there, 2 once it is inflated. The
// person's use ends when the pad is down; from then on the pad runs the blow-up as its own action
// and the person is free.
TEST_F(EquipmentUse, ASetDownPadInflatesOnceItsPlaceIsFreeAndSendsTheHouseOut) {
  EOpenHouse* shop = Shop({0, 3000, 0});
  EPerson* person = Firefighter({0, 2500, 0}, equipment_use::kJumppad);
  // Something beside the person stands where the pad would go: refused.
  EGenericObject* crate = AddObjectAt({0, 2400, 0});
  routes.blockers = {crate};
  ASSERT_NE(Use(*person, shop, 0, 5.0f), nullptr);
  EXPECT_EQ(Step(*person), AR_FAILED);
  // The person stands where the pad goes down, and he must not count as an obstacle to his own
  // pad.
  routes.blockers = {person};
  ASSERT_NE(Use(*person, shop, 0, 5.0f), nullptr);
  EXPECT_EQ(Step(*person), AR_RUNNING);
  person->FinishAnimations();
  EXPECT_EQ(Step(*person), AR_FINISHED);
  EXPECT_EQ(person->mEquipment, static_cast<int32_t>(equipment_use::kGloves));
  const std::vector<EGenericObject*> pads = MadeFrom(equipment_use::kJumppadPrototype);
  ASSERT_EQ(pads.size(), 1u);
  EGenericObject* pad = pads[0];
  const std::vector<EGenericObject*> inflated = MadeFrom(equipment_use::kInflatedPadPrototype);
  ASSERT_EQ(inflated.size(), 1u);
  // The inflated pad exists from the start but stays hidden until the blow-up has played. The
  // house already refers to this object, not to the pad that lies on the ground.
  EXPECT_TRUE(inflated[0]->IsHidden());
  EXPECT_EQ(shop->mJumppadPlaced, 1);
  EXPECT_EQ(shop->mJumppadId, inflated[0]->GetId());
  ASSERT_FALSE(pad->GetActionList().IsEmpty());
  auto* blowup = dynamic_cast<EActionJumppadBlowup*>(pad->GetActionList().GetCurrent());
  ASSERT_NE(blowup, nullptr);
  // While the crate stands there the pad waits.
  routes.blockers = {crate};
  // A blocked place keeps the action running in phase 0 without failing it. The place is asked
  // about again on later steps, so the blow-up starts as soon as the crate is gone.
  for (int k = 0; k < 3; ++k) EXPECT_EQ(Step(*pad), AR_RUNNING);
  EXPECT_EQ(blowup->GetPhase(), 0);
  routes.blockers.clear();
  EXPECT_EQ(Step(*pad), AR_RUNNING);
  EXPECT_EQ(blowup->GetPhase(), 1);
  EXPECT_TRUE(unit_actions::IsPlaying(*pad, "blowup"));
  pad->FinishAnimations();
  EXPECT_EQ(Step(*pad), AR_DONE);
  EXPECT_FALSE(inflated[0]->IsHidden());
  EXPECT_EQ(shop->mJumppadPlaced, 2);
  // A second pad at a house that has one set up fails to blow up.
  EGenericObject* second = AddObjectAt({0, 2500, 0});
  ASSERT_NE(second->PushAction<EActionJumppadBlowup>(APM_APPEND, static_cast<EGenericObject*>(shop)), nullptr);
  // Set after the push, because starting a blow-up writes this field itself: the next test finds 1
  // right after its push.
  shop->mJumppadPlaced = 2;
  EXPECT_EQ(Step(*second), AR_FAILED);
  // Without an open house the blow-up does not start.
  EXPECT_EQ(second->PushAction<EActionJumppadBlowup>(APM_APPEND, crate), nullptr);
}

TEST_F(EquipmentUse, AnAbortedBlowupLeavesTheHouseWithoutAPad) {
  EOpenHouse* shop = Shop({0, 3000, 0});
  EGenericObject* pad = AddObjectAt({0, 2500, 0});
  ASSERT_NE(pad->PushAction<EActionJumppadBlowup>(APM_APPEND, static_cast<EGenericObject*>(shop)), nullptr);
  // The house is claimed when the action starts, before its first step. An abort therefore has to
  // take the claim back, or the house would refuse every later pad.
  EXPECT_EQ(shop->mJumppadPlaced, 1);
  EXPECT_EQ(Step(*pad), AR_RUNNING);
  pad->GetActionList().StopAll(true);
  pad->GetActionList().Clear();
  EXPECT_EQ(shop->mJumppadPlaced, 0);
  EXPECT_EQ(shop->mJumppadId, 0);
  // The jump pad may not be used in the position form or on anything but a free open house.
  EPerson* person = Firefighter({0, 0, 0}, equipment_use::kJumppad);
  EXPECT_EQ(person->PushAction<EActionUseEquipment>(APM_APPEND, eng::Vec3{0, 0, 0}, 1.0f), nullptr);
  EXPECT_EQ(Use(*person, pad, 0, 1.0f), nullptr);
  shop->mJumppadPlaced = 2;
  EXPECT_EQ(Use(*person, shop, 0, 1.0f), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Roadblock and barrier tape

TEST_F(EquipmentUse, AnInterruptedRoadblockOrTapeLeavesNothingAndAFinishedOneLeavesObjectTwo) {
  struct PlaceRow {
    uint32_t kind;
    // `rolling` is the prototype of object 1, which plays the unrolling and is then removed;
    // `staying` is that of object 2, which remains. The tape uses one prototype for both.
    const char16_t* rolling;
    const char16_t* staying;
    const char* rollAnimation;
  };
  const PlaceRow rows[] = {
      {equipment_use::kRoadblock, equipment_use::kRoadblockPrototype, equipment_use::kRoadblockStayPrototype,
       "rollout"},
      {equipment_use::kBarrierTape, equipment_use::kTapePrototype, equipment_use::kTapePrototype, "role_out"},
  };
  for (const PlaceRow& row : rows) {
    SCOPED_TRACE(row.kind);
    EPerson* person = Firefighter({0, 0, 0}, row.kind);
    // Interrupted while putting it down.
    ASSERT_NE(person->PushAction<EActionUseEquipment>(APM_APPEND, eng::Vec3{500, 0, 0}, 1.0f), nullptr);
    EXPECT_EQ(Step(*person), AR_RUNNING);
    // Both objects exist from the first step on. With the tape the two names are the same pointer,
    // so the second count is left out; otherwise its two objects would be counted as four.
    EXPECT_EQ(MadeFrom(row.rolling).size() + (row.rolling == row.staying ? 0 : MadeFrom(row.staying).size()), 2u);
    person->GetActionList().StopAll(true);
    person->GetActionList().Clear();
    EXPECT_TRUE(MadeFrom(row.rolling).empty());
    EXPECT_TRUE(MadeFrom(row.staying).empty());
    // To the end.
    EActionUseEquipment* use = person->PushAction<EActionUseEquipment>(APM_APPEND, eng::Vec3{500, 0, 0}, 1.0f);
    ASSERT_NE(use, nullptr);
    EXPECT_EQ(Step(*person), AR_RUNNING);
    // Ids are kept because the rolling object is removed before the end. A lookup by id then gives
    // null, where a pointer would dangle.
    const int32_t staying = use->GetPlacedId(2);
    const int32_t rolling = use->GetPlacedId(1);
    EGenericObject* stay = scene->FindGenericObject(staying);
    ASSERT_NE(stay, nullptr);
    EXPECT_EQ(stay->GetCompanion(), person);
    EXPECT_EQ(Step(*person), AR_RUNNING);
    EXPECT_EQ(use->GetPhase(), 3u);
    EXPECT_TRUE(unit_actions::IsPlaying(*person, "putobj03"));
    person->FinishAnimations();
    EXPECT_EQ(Step(*person), AR_RUNNING);
    // From phase 4 on the piece has left the hand and is unrolling, so the use can no longer be
    // interrupted. In phase 3 the person is still putting it down.
    EXPECT_EQ(use->GetPhase(), 4u);
    EXPECT_FALSE(use->IsInterruptible());
    EXPECT_EQ(person->mEquipment, 0);
    EXPECT_TRUE(unit_actions::IsPlaying(*scene->FindGenericObject(rolling), row.rollAnimation));
    scene->FindGenericObject(rolling)->FinishAnimations();
    EXPECT_EQ(Step(*person), AR_FINISHED);
    EXPECT_EQ(scene->FindGenericObject(rolling), nullptr);
    ASSERT_EQ(scene->FindGenericObject(staying), stay);
    EXPECT_FALSE(stay->IsHidden());
    scene->RemoveActor(stay);
  }
}

// A person who walks with the unrolling barrier tape on raised ground: without a placement mode
// (as the bundled prototypes) its height offset is its height, so it takes the ground's, not the
// 10 a placed person keeps above the ground; a person placed on the terrain keeps the 10.
TEST_F(EquipmentUse, TheTapeWalkerStandsOnRaisedGround) {
  routes.groundHeight = 1280.0f;
  EPerson* person = Firefighter({0, 0, 1280}, equipment_use::kBarrierTape);
  person->mPlacement = EGenericObject::kPlaceNone;
  // The place handed in lies 60 above the ground (1340 against 1280). The walker keeps its x but
  // takes his height from the ground.
  equipment_use::PlaceTapeWalker(*person, eng::Vec3{100, 0, 1340}, eng::Mat3::Identity());
  EXPECT_NEAR(person->mHeightOffset, 1280.0f, 1e-3f);
  EXPECT_NEAR(person->mPosition.z, 1280.0f, 1e-3f);
  EXPECT_NEAR(person->mPosition.x, 100.0f, 1e-3f);
  person->mPlacement = EGenericObject::kPlaceCustom;
  equipment_use::PlaceTapeWalker(*person, eng::Vec3{200, 0, 1340}, eng::Mat3::Identity());
  EXPECT_NEAR(person->mHeightOffset, equipment_use::kPlacedHeightOffset, 1e-3f);
}

// ---------------------------------------------------------------------------------------------
// Records

TEST_F(EquipmentUse, RecordsSurviveTheRoundTrip) {
  EGenericObject* hydrant = Hydrant({0, 0, 0});
  EGenericObject* tree = Tree({1000, 0, 0});
  EOpenHouse* shop = Shop({0, 3000, 0});
  EPerson* hoseman = Firefighter({3000, 0, 0}, equipment_use::kHose);
  EPerson* sawyer = Firefighter({0, 0, 0}, equipment_use::kChainsaw);
  // Within the saw's reach, so the sawyer's use does not end at once when it is stepped.
  PlaceAtEdgeDistance(*sawyer, *tree, 20.0f);
  EPerson* officer = Firefighter({-3000, 0, 0}, equipment_use::kRoadblock);
  EGenericObject* pad = AddObjectAt({0, 2500, 0});
  EVehicle* tanker = Tanker({5000, 0, 0});
  // Each row pushes its action through a lambda, so an action starts when its row is handled and
  // not while the table is built. Actions that can start in more than one way have a row for each
  // form: a point or an object for the hose move, a target or a position for the use.
  recordtest::ExpectRecordRows(
      {
          {"EActionMoveWithHose", [&] { return hoseman->PushAction<EActionMoveWithHose>(APM_APPEND, 10.0f, 20.0f, 30.0f); }},
          {"EActionMoveWithHose", [&] { return hoseman->PushAction<EActionMoveWithHose>(APM_APPEND, tree); }},
          {"EActionCheckFreeConnector", [&] { return hoseman->PushAction<EActionCheckFreeConnector>(APM_APPEND, tanker); }},
          {"EActionUseEquipment", [&] { return hoseman->PushAction<EActionUseEquipment>(APM_APPEND, hydrant, 3, 1.5f); }},
          {"EActionUseEquipment", [&] { return sawyer->PushAction<EActionUseEquipment>(APM_APPEND, tree, 0, 4.0f); },
           true},
          {"EActionUseEquipment",
           [&] { return officer->PushAction<EActionUseEquipment>(APM_APPEND, eng::Vec3{10, 20, 30}, 1.0f); }, true},
          {"EActionJumppadBlowup",
           [&] { return pad->PushAction<EActionJumppadBlowup>(APM_APPEND, static_cast<EGenericObject*>(shop)); }},
      },
      false);
}

}  // namespace
