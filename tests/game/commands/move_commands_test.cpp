// The movement commands over the handle tests' world with two enterable houses: the rows'
// settings; MoveTo's push list for each plan mode, given by the command from inside, outside and
// between houses; the laid hose at 1199 and 1200 from its far end; the ladder that lowers its
// basket and takes in its supports before it drives, the lights mast switched off, the crane with
// a load refused; the fire fighter's clean-up; FlyTo's refusals, FlyToLanding under the E key for
// the own and a peer's order, DroneFlyTo and Follow's marker; GoHome and GoHomeButton by session
// kind, click priority and deployed parts; Halt, HaltVehicle and Stop by what the officer holds
// and does; the tutorial's field walks with their console lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "baselib/blstring.h"
#include "game/actions/action.h"
#include "game/actions/action_list.h"
#include "game/actions/action_registry.h"
#include "game/actions/return_actions.h"
#include "game/commands/command.h"
#include "game/commands/command_cursor.h"
#include "game/commands/command_keys.h"
#include "game/commands/generic_object_handle.h"
#include "game/commands/move_commands.h"
#include "game/commands/move_target.h"
#include "game/commands/object_handle.h"
#include "game/commands/person_handle.h"
#include "game/commands/vehicle_handle.h"
#include "game/actors/firehose.h"
#include "game/objects/house.h"
#include "game/objects/house_prototype.h"
#include "game/objects/object.h"
#include "game/objects/open_house.h"
#include "game/persons/person_role.h"
#include "game/scene/terrain_class.h"
#include "game/vehicles/function_crane.h"
#include "game/vehicles/function_dlk.h"
#include "game/vehicles/function_heli.h"
#include "game/vehicles/function_rw.h"
#include "game/vehicles/vehicle_function.h"
#include "tests/game/commands/command_world.h"
#include "tests/game/commands/handle_world.h"

namespace {

using MoveNames = commandworld::ActionNames;

// The air over x >= closedAirFromX is closed; helicopters may land everywhere else.
class MoveRoutes : public SceneRouteFinder {
 public:
  float GetTerrainValue(int32_t column, const eng::Vec3& point) const override {
    if (column == TC_AIRPLANE) return point.x >= closedAirFromX ? 0.0f : 1.0f;
    return 1.0f;
  }
  float closedAirFromX = 1e9f;
};

class MoveTicker : public ActionMessageTicker {
 public:
  void AddMessageForPlayer(const BLWString& text, int, float, float, float) override {
    texts.push_back(BLString(text).GetText());
  }
  std::vector<std::string> texts;
};

class MoveKeys : public SceneApplication {
 public:
  bool IsKeyDown(int keyCode) const override { return std::find(held.begin(), held.end(), keyCode) != held.end(); }
  std::vector<int> held;
};

// A mission that lets the ladder aim freely when told.
class MoveMission : public vehicleworld::Mission {
 public:
  bool IsSpecialWaterMode() override { return aimFree; }
  bool aimFree = false;
};

class MoveCommandScene : public handleworld::World, public commandworld::Orders {
 protected:
  inline static const eng::Vec3 kHouseA{5000, 5000, 0};
  inline static const eng::Vec3 kHouseB{9000, 5000, 0};

  void SetUp() override {
    handleworld::World::SetUp();
    registry = std::make_unique<ECommandRegistry>();
    ECommandRegistry::CreateAllCommands();
    EOpenHouse::RegisterClass();
    EHouse::RegisterClass();
    EnsureActionClassesRegistered();
    SetSceneRouteFinder(&routes);
    SetActionMessageTicker(&ticker);
    SetSceneApplication(&keys);
    vehicleSession.mission = &mission;
    doorPart = std::make_unique<Prototype>(Prototype::PT_OBJECT_6, "mod:Prototypes/OpenHouses/door.zqp");
    SetCursorPosition({0.0f, 0.0f, 0.0f, 1.0f});
    SetCommandPanelObjectUnderCursor(false);
  }
  void TearDown() override {
    for (EGenericObject* unit : made) unit->ClearActions();
    SetIssuingPeerCommand(false);
    SetSceneApplication(nullptr);
    SetActionMessageTicker(nullptr);
    SetSceneRouteFinder(nullptr);
    scene.reset();
    registry.reset();
    handleworld::World::TearDown();
  }

  EPerson* AddUnit(std::vector<const char*> commands, const eng::Vec3& at, int32_t department = 1) {
    EPerson* person = AddSquad(department, std::move(commands), at);
    made.push_back(person);
    return person;
  }
  // A vehicle of the function type with two passenger seats and two transport seats.
  EVehicle* AddTyped(int32_t type, const eng::Vec3& at = {}) {
    vehiclePrototypes_.push_back(vehicleworld::MakeVehiclePrototype(
        vehicleworld::VehicleTraits().TaskType(type).Passengers(2).Transports(2)));
    EVehicle* vehicle = AddVehicle(vehiclePrototypes_.back().get(), at);
    vehicle->SetFunctionType(type);
    made.push_back(vehicle);
    return vehicle;
  }
  // A plain house of the name (the home base's kind).
  EHouse* AddHome(const eng::Vec3& at, const char16_t* name = u"home_base") {
    auto* house = static_cast<EHouse*>(scene->AddActor(new EHouse(), false));
    house->mPosition = at;
    house->SetName(name);
    made.push_back(house);
    return house;
  }
  // An enterable house with its entrance door at the ground, its cut-away shown or not.
  EOpenHouse* AddHouse(const eng::Vec3& at, bool shown, const char16_t* name = u"shop") {
    auto prototype = std::make_unique<HousePrototype>(BLWString(u"OpenHouses"), BLWString(u"Shop"),
                                                      BLWString(u"mod:Prototypes/OpenHouses/shop.zqp"));
    EPrototypeDoor* entrance = prototype->AddDoor(doorPart.get());
    entrance->mEntrance = true;
    entrance->mPosition = {0.0f, -500.0f, 0.0f, 1.0f};
    auto* house = static_cast<EOpenHouse*>(scene->CreateObjectFromPrototype(prototype.get(), -1));
    house->mPosition = at;
    house = static_cast<EOpenHouse*>(scene->AddActor(house, false));
    house->mFlags |= OF_ACCESSIBLE;
    house->mCutawayOpen = shown;
    house->SetName(name);
    housePrototypes.push_back(std::move(prototype));
    made.push_back(house);
    return house;
  }
  EObject* AddThing(const eng::Vec3& at, const char16_t* name = nullptr) {
    auto* object = static_cast<EObject*>(scene->AddActor(new EObject(), false));
    object->mPosition = at;
    if (name != nullptr) object->SetName(name);
    made.push_back(object);
    return object;
  }

  // The target test at the clicked point, as the session makes it.
  static bool Check(const char* name, EGenericObject* caller, EGenericObject* target, const eng::Vec3& at,
                    int32_t child = 0) {
    SetCursorPosition({at.x, at.y, at.z, 1.0f});
    return Command(name).CheckTargetFiltered(caller, target, child);
  }
  // The target test and then the pushes for the unit.
  static bool Give(const char* name, EGenericObject* caller, EGenericObject* target, const eng::Vec3& at,
                   int32_t child = 0) {
    if (!Check(name, caller, target, at, child)) return false;
    Command(name).PushActionsDispatch(caller, target, child);
    return true;
  }
  static std::string Joined(const MoveNames& names) {
    std::string text;
    for (const std::string& name : names) text += name + " ";
    return text;
  }

  MoveRoutes routes;
  MoveTicker ticker;
  MoveKeys keys;
  MoveMission mission;
  std::unique_ptr<ECommandRegistry> registry;
  std::unique_ptr<Prototype> doorPart;
  std::vector<std::unique_ptr<HousePrototype>> housePrototypes;
  std::vector<EGenericObject*> made;
};

// --- The rows' settings ---

TEST_F(MoveCommandScene, RowsSettings) {
  struct Row {
    const char* name;
    int32_t kinds;
    uint32_t flags;
    int32_t highlight;
    int cursorPriority;
    bool showHighlight;
    bool preferred;
  } const rows[] = {
      {"MoveTo", 0x2047, 0, -1, 1, false, false},
      {"FlyTo", -1, 0, -1, 1, false, false},
      {"DroneFlyTo", -1, 0, -1, 1, false, false},
      {"FlyToLanding", 0x43, 0, -1, 2, false, false},
      {"Follow", 0x18, 0x8000800u, 9, 2, true, false},
      {"GoHome", 4, 0, 1, 2, true, false},
      {"GoHomeButton", 8, 0, -1, -1, false, false},
      {"Halt", 16, 0x80000000u, 43, 2, true, false},
      {"HaltVehicle", 16, 0x80000000u, 38, 2, true, true},
      {"Stop", -1, 0x80000000u, -1, 2, false, false},
      {"MoveToFieldFire", -1, 0, -1, 2, true, false},
      {"MoveToFieldSmoke", -1, 0, -1, 2, true, false},
      {"MoveToFieldDummy", -1, 0, -1, 2, true, false},
      {"MoveToFieldHouse", -1, 0, -1, 2, true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ECommand& command = Command(row.name);
    EXPECT_EQ(command.mTargetKinds, row.kinds);
    EXPECT_EQ(command.mTargetFlags, row.flags);
    EXPECT_EQ(command.mHighlightIcon, row.highlight);
    EXPECT_EQ(command.GetCursorPriority(), row.cursorPriority);
    EXPECT_EQ(command.mShowHighlight, row.showHighlight);
    EXPECT_EQ(command.mPreferredByClickScheme, row.preferred);
    EXPECT_EQ(command.mClickPriority, 0);
    EXPECT_EQ(command.mGroup, 0);
  }
  // The default movement commands are these classes.
  EXPECT_EQ(registry->GetDefaultMoveTo(), &Command("MoveTo"));
  EXPECT_EQ(registry->GetDefaultFlyTo(), &Command("FlyTo"));
  EXPECT_EQ(registry->GetDefaultFlyToLanding(), &Command("FlyToLanding"));
  EXPECT_EQ(registry->GetDefaultDroneFlyTo(), &Command("DroneFlyTo"));
}

// --- MoveTo ---

// Each plan mode given through the command: where the person is, what is clicked, and the actions
// queued in order.
TEST_F(MoveCommandScene, MoveToPushesTheWalksOfEachPlanMode) {
  EOpenHouse* a = AddHouse(kHouseA, true);
  EOpenHouse* b = AddHouse(kHouseB, true);
  EOpenHouse* closed = AddHouse({13000, 5000, 0}, false);
  const eng::Vec3 field{2000, 2000, 0};
  struct Row {
    const char* what;
    EOpenHouse* inside;
    EGenericObject* target;
    eng::Vec3 at;
    MoveNames expected;  // empty: refused
  } const rows[] = {
      {"outside to the ground", nullptr, nullptr, field, {"EActionFindPath"}},
      {"outside into a shown house", nullptr, b, kHouseB,
       {"EActionFindPath", "EActionEnterHouse", "EActionFindPath"}},
      {"outside at a closed house", nullptr, closed, {13000, 5000, 0}, {}},
      {"inside to the ground", a, nullptr, field, {"EActionFindPath", "EActionLeaveHouse", "EActionFindPath"}},
      {"inside to another shown house", a, b, kHouseB,
       {"EActionFindPath", "EActionLeaveHouse", "EActionFindPath", "EActionEnterHouse", "EActionFindPath"}},
      {"inside to a closed house", a, closed, {13000, 5000, 0}, {}},
      {"inside within its own house", a, a, kHouseA, {"EActionFindPath"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EPerson* person = AddUnit({"MoveTo"}, {1000, 1000, 0});
    if (row.inside != nullptr) person->SetOpenHouse(row.inside);
    const bool given = Give("MoveTo", person, row.target, row.at);
    EXPECT_EQ(given, !row.expected.empty());
    EXPECT_EQ(Joined(NamesOf(*person)), Joined(row.expected));
    person->ClearActions();
    person->SetOpenHouse(nullptr);
  }
}

// The plan as the push reads it: the waypoints of each mode go to the walks in order, and a plan
// of mode 0 pushes nothing.
TEST_F(MoveCommandScene, PushMovePlanWalksThroughTheWaypointsInOrder) {
  EOpenHouse* a = AddHouse(kHouseA, true);
  EOpenHouse* b = AddHouse(kHouseB, true);
  EPerson* person = AddUnit({"MoveTo"}, {1000, 1000, 0});
  GenericObject unit(person);
  MoveTarget plan;
  plan.mMode = MT_CHANGE_HOUSE;
  plan.mFirstPoint = {5000, 4500, 0};
  plan.mSecondPoint = {9000, 4500, 0};
  plan.mTargetPoint = {9100, 5100, 0};
  plan.mLeaveHouse = OpenHouse(a);
  plan.mEnterHouse = OpenHouse(b);
  PushMovePlan(unit, plan, 0);
  std::vector<eng::Vec4> goals;
  const EActionList& list = person->GetActionList();
  for (int index = 0; index < list.GetCount(); ++index) {
    eng::Vec4 goal;
    if (list.GetAt(index)->GetRouteTarget(goal)) goals.push_back(goal);
  }
  ASSERT_EQ(goals.size(), 3u);
  const eng::Vec3 expected[] = {plan.mFirstPoint, plan.mSecondPoint, plan.mTargetPoint};
  for (size_t index = 0; index < 3; ++index) {
    EXPECT_NEAR(goals[index].x, expected[index].x, 1.0f) << index;
    EXPECT_NEAR(goals[index].y, expected[index].y, 1.0f) << index;
  }
  person->ClearActions();
  plan.mMode = MT_NONE;
  PushMovePlan(unit, plan, 0);
  EXPECT_TRUE(NamesOf(*person).empty());
}

// A laid hose: the far end 1199 from the point walks with the hose; from 1200 on the carrier
// walks back to the far end, uncouples and walks on plainly.
TEST_F(MoveCommandScene, LaidHoseWalksWithItBelow1200ElseUncouplesAtTheFarEnd) {
  struct Row {
    float distance;
    MoveNames expected;
  } const rows[] = {
      {1199.0f, {"EActionMoveWithHose"}},
      {1200.0f, {"EActionMoveWithHose", "EActionUseEquipment", "EActionMove"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.distance);
    EPerson* carrier = AddUnit({"MoveTo", "Extinguish", "GetShears"}, {0, 0, 0});
    EObject* hydrant = AddThing({-500, 0, 0});
    hydrant->mIsHydrant = true;
    carrier->SetEquipment(EQUIP_FIREHOSE);
    scene->AddHose(carrier, hydrant, -1);
    ASSERT_GT(GenericObject(carrier).GetHoseId(), 0);
    ASSERT_TRUE(Give("MoveTo", carrier, nullptr, {-500.0f + row.distance, 0, 0}));
    EXPECT_EQ(Joined(NamesOf(*carrier)), Joined(row.expected));
    carrier->ClearActions();
    scene->RemoveHose(carrier->mHose != nullptr ? carrier->mHose->GetId() : -1);
  }
}

// A person dragging a laid hose does not go into a house.
TEST_F(MoveCommandScene, LaidHoseKeepsThePersonOutOfHouses) {
  EOpenHouse* b = AddHouse(kHouseB, true);
  EPerson* carrier = AddUnit({"MoveTo"}, {0, 0, 0});
  EObject* hydrant = AddThing({-500, 0, 0});
  hydrant->mIsHydrant = true;
  carrier->SetEquipment(EQUIP_FIREHOSE);
  scene->AddHose(carrier, hydrant, -1);
  EXPECT_FALSE(Check("MoveTo", carrier, b, kHouseB));
  scene->RemoveHose(carrier->mHose != nullptr ? carrier->mHose->GetId() : -1);
  EXPECT_TRUE(Check("MoveTo", carrier, b, kHouseB));
}

// Vehicles take in their parts before they drive: the basket comes down first, then the supports,
// then the drive; a crane with a load, and a ladder whose basket moves, stay.
TEST_F(MoveCommandScene, VehiclesTakeInTheirPartsBeforeTheyDrive) {
  EVehicle* ladder = AddTyped(VT_DLK, {0, 0, 0});
  auto* dlk = dynamic_cast<EVehicleFunctionDLK*>(ladder->GetFunction());
  EVehicle* crane = AddTyped(VT_BKF, {3000, 0, 0});
  auto* boom = dynamic_cast<EVehicleFunctionBKF*>(crane->GetFunction());
  EVehicle* lights = AddTyped(VT_RW, {6000, 0, 0});
  ASSERT_TRUE(dlk != nullptr && boom != nullptr);
  const eng::Vec3 field{2000, 2000, 0};

  dlk->mInstalled = true;
  dlk->mRaised = true;
  ASSERT_TRUE(Give("MoveTo", ladder, nullptr, field));
  MoveNames names = NamesOf(*ladder);
  ASSERT_GE(names.size(), 3u) << Joined(names);
  EXPECT_EQ(names[0], "EActionBasketDown");
  EXPECT_EQ(names[1], "EActionDeinstall");
  EXPECT_EQ(names.back(), "EActionFindPath");
  ladder->ClearActions();
  // Without the raised basket only the supports come in, unless the mission aims freely.
  dlk->mRaised = false;
  ASSERT_TRUE(Give("MoveTo", ladder, nullptr, field));
  EXPECT_EQ(Joined(NamesOf(*ladder)), "EActionDeinstall EActionFindPath ");
  ladder->ClearActions();
  mission.aimFree = true;
  ASSERT_TRUE(Give("MoveTo", ladder, nullptr, field));
  EXPECT_EQ(Joined(NamesOf(*ladder)), "EActionBasketDown EActionDeinstall EActionFindPath ");
  ladder->ClearActions();
  mission.aimFree = false;
  dlk->mMoving = true;
  EXPECT_FALSE(Check("MoveTo", ladder, nullptr, field));
  dlk->mMoving = false;

  boom->mSupportsOut = true;
  ASSERT_TRUE(Give("MoveTo", crane, nullptr, field));
  EXPECT_EQ(Joined(NamesOf(*crane)), "EActionDeinstall EActionFindPath ");
  crane->ClearActions();
  // A crane holding something is refused by MoveTo and by GoHome.
  EObject* load = AddThing({3100, 0, 0});
  crane->mAttachedObjects.push_back(load->GetId());
  vehicleSession.freeplay = true;
  EHouse* home = AddHome({-8000, 0, 0});
  EXPECT_FALSE(Check("MoveTo", crane, nullptr, field));
  EXPECT_FALSE(Command("GoHome").CheckCallerDispatch(crane));
  EXPECT_FALSE(Check("GoHome", crane, home, home->mPosition));
  crane->mAttachedObjects.clear();
  EXPECT_TRUE(Check("MoveTo", crane, nullptr, field));
  EXPECT_TRUE(Check("GoHome", crane, home, home->mPosition));

  // The lights mast goes off before the lighting vehicle drives.
  auto* rw = dynamic_cast<EVehicleFunctionRW*>(lights->GetFunction());
  ASSERT_NE(rw, nullptr);
  rw->SetLightOn(true);
  ASSERT_TRUE(rw->IsLightOn());
  ASSERT_TRUE(Give("MoveTo", lights, nullptr, field));
  EXPECT_EQ(Joined(NamesOf(*lights)), "EActionLightOn EActionFindPath ");
}

// The fire fighters with extinguishing gear clean up after the walks: a carried injured person is
// put down, a linked companion let go; others are left alone.
TEST_F(MoveCommandScene, FireFightersPutDownOrReleaseWhoTheyHold) {
  const eng::Vec3 field{2000, 2000, 0};
  EPerson* fighter = AddUnit({"MoveTo", "Extinguish"}, {0, 0, 0});
  ASSERT_EQ(Person(GenericObject(fighter)).GetUnitClass(), 5);
  EPerson* injured = AddCivilian({50, 0, 0});
  injured->mInjuryState = 1;
  fighter->mLinkedID1 = injured->GetId();
  ASSERT_TRUE(Give("MoveTo", fighter, nullptr, field));
  EXPECT_EQ(NamesOf(*fighter).back(), "EActionUnloadPerson");
  fighter->ClearActions();
  fighter->mLinkedID1 = -1;

  EPerson* led = AddCivilian({60, 0, 0});
  fighter->mCompanionID = led->GetId();
  led->SetLinked(true, fighter);
  ASSERT_TRUE(Give("MoveTo", fighter, nullptr, field));
  EXPECT_EQ(NamesOf(*fighter).back(), "EActionUnlinkPerson");
  EXPECT_TRUE(led->IsLinked()) << "the led person walks along until the move has ended";
  EXPECT_EQ(fighter->mCompanionID, led->GetId());
  fighter->ClearActions();

  // A doctor (squad class 12) keeps whom it leads.
  EPerson* doctor = AddUnit({"MoveTo", "Heal"}, {100, 0, 0}, 3);
  doctor->mCompanionID = led->GetId();
  ASSERT_TRUE(Give("MoveTo", doctor, nullptr, field));
  EXPECT_EQ(Joined(NamesOf(*doctor)), "EActionFindPath ");
  doctor->mCompanionID = -1;
  fighter->mCompanionID = -1;
}

// A person whose MoveTo is disabled (aiming, picking) is not a caller; vehicles always are.
TEST_F(MoveCommandScene, MoveToCallerIsAPersonWithMoveToEnabled) {
  EPerson* person = AddUnit({"MoveTo"}, {0, 0, 0});
  EVehicle* car = AddTyped(VT_TLF);
  ECommand& moveTo = Command("MoveTo");
  EXPECT_TRUE(moveTo.CheckCallerDispatch(person));
  EXPECT_TRUE(moveTo.CheckCallerDispatch(car));
  person->EnableCommand("MoveTo", false);
  EXPECT_FALSE(moveTo.CheckCallerDispatch(person));
}

// --- FlyTo, FlyToLanding, DroneFlyTo and Follow ---

TEST_F(MoveCommandScene, FlyToRefusesUnitsAndPersonsTheHelicopterServesOtherwise) {
  EVehicle* heli = AddTyped(VT_PHC, {0, 0, 0});
  EVehicle* winch = AddTyped(VT_BH, {500, 0, 0});
  EVehicle* engine = AddTyped(VT_TLF, {1000, 0, 0});
  EVehicle* taxi = AddTyped(VT_TAXI, {1500, 0, 0});
  EPerson* squad = AddUnit({}, {2000, 0, 0});
  EPerson* civilian = AddCivilian({2500, 0, 0});
  EPerson* injured = AddCivilian({3000, 0, 0});
  injured->mInjuryState = 1;
  routes.closedAirFromX = 10000.0f;
  struct Row {
    const char* what;
    EVehicle* caller;
    EGenericObject* target;
    eng::Vec3 at;
    bool accepted;
  } const rows[] = {
      {"ground", heli, nullptr, {100, 100, 0}, true},
      {"closed air", heli, nullptr, {12000, 0, 0}, false},
      {"itself", heli, heli, {0, 0, 0}, false},
      {"a fire engine", heli, engine, {1000, 0, 0}, false},
      {"a taxi", heli, taxi, {1500, 0, 0}, true},
      {"a squad member", heli, squad, {2000, 0, 0}, false},
      {"a civilian", heli, civilian, {2500, 0, 0}, true},
      {"an injured person beside the winch helicopter", winch, injured, {3000, 0, 0}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(Check("FlyTo", row.caller, row.target, row.at), row.accepted);
  }
  ASSERT_TRUE(Give("FlyTo", heli, nullptr, {100, 100, 0}));
  EXPECT_EQ(Joined(NamesOf(*heli)), "EActionFlyTo ");
}

// E or Delete held: FlyToLanding is not offered, and FlyTo takes the click. A peer's order carries
// no keys, so the host's held E never changes it.
TEST_F(MoveCommandScene, FlyToLandingStandsBackForFlyToWhileEOrDeleteIsHeld) {
  EVehicle* heli = AddTyped(VT_PHC, {0, 0, 0});
  const eng::Vec3 at{800, 800, 0};
  EXPECT_TRUE(Check("FlyToLanding", heli, nullptr, at));
  for (int key : {kCommandKeyE, kCommandKeyDelete}) {
    SCOPED_TRACE(key);
    keys.held = {key};
    EXPECT_FALSE(Check("FlyToLanding", heli, nullptr, at));
    EXPECT_TRUE(Check("FlyTo", heli, nullptr, at));
    SetIssuingPeerCommand(true);
    EXPECT_TRUE(Check("FlyToLanding", heli, nullptr, at));
    SetIssuingPeerCommand(false);
  }
  keys.held.clear();
  ASSERT_TRUE(Give("FlyToLanding", heli, nullptr, at));
  EXPECT_EQ(Joined(NamesOf(*heli)), "EActionFlyTo ");
  // The winch helicopter never lands by this order.
  EVehicle* winch = AddTyped(VT_BH, {500, 0, 0});
  EXPECT_FALSE(Check("FlyToLanding", winch, nullptr, at));
  EXPECT_FALSE(Command("FlyToLanding").CheckCallerDispatch(AddUnit({}, {0, 0, 0})));
}

TEST_F(MoveCommandScene, DroneFlyToAndFollowTargets) {
  EVehicle* drone = AddTyped(VT_PHC, {0, 0, 0});
  EObject* tower = AddThing({500, 0, 0});
  tower->SetBox({400, -100, 0}, {600, 100, 976});
  EObject* shed = AddThing({900, 0, 0});
  shed->SetBox({800, -100, 0}, {1000, 100, 975});
  EXPECT_FALSE(Check("DroneFlyTo", drone, tower, {500, 0, 0}));
  EXPECT_TRUE(Check("DroneFlyTo", drone, shed, {900, 0, 0}));
  EXPECT_TRUE(Check("DroneFlyTo", drone, nullptr, {900, 900, 0}));

  EVehicle* heli = AddTyped(VT_PHC, {0, 500, 0});
  EVehicle* getaway = AddTyped(VT_GETAWAY_CAR, {2000, 0, 0});
  EVehicle* taxi = AddTyped(VT_TAXI, {2500, 0, 0});
  EVehicle* other = AddTyped(VT_RHC, {3000, 0, 0});
  EPerson* gangster = AddRole(PRT_GANGSTER, 0, {}, {3500, 0, 0});
  made.push_back(gangster);
  EPerson* civilian = AddCivilian({4000, 0, 0});
  ECommand& follow = Command("Follow");
  EXPECT_TRUE(Check("Follow", heli, taxi, {2500, 0, 0}));
  EXPECT_FALSE(Check("Follow", heli, other, {3000, 0, 0}));  // another helicopter
  EXPECT_TRUE(Check("Follow", heli, civilian, {4000, 0, 0}));
  // The marker only over gangsters and getaway cars.
  EXPECT_TRUE(follow.CheckTargetForMarker(heli, getaway, 0));
  EXPECT_TRUE(follow.CheckTargetForMarker(heli, gangster, 0));
  EXPECT_FALSE(follow.CheckTargetForMarker(heli, taxi, 0));
  EXPECT_FALSE(follow.CheckTargetForMarker(heli, civilian, 0));
  ASSERT_TRUE(Give("Follow", heli, getaway, {2000, 0, 0}));
  EXPECT_EQ(Joined(NamesOf(*heli)), "EActionHeliFollow ");
}

// --- GoHome and GoHomeButton ---

TEST_F(MoveCommandScene, GoHomeOnlyInFreeplayWithTheAmbulancesPriority) {
  EHouse* home = AddHome({-8000, 0, 0});
  EHouse* other = AddHome({-12000, 0, 0}, u"Home_Base");
  EVehicle* ambulance = AddTyped(24, {0, 0, 0});
  EVehicle* engine = AddTyped(VT_TLF, {1000, 0, 0});
  ECommand& goHome = Command("GoHome");
  vehicleSession.freeplay = false;
  EXPECT_FALSE(goHome.CheckCallerDispatch(engine));
  vehicleSession.freeplay = true;
  EXPECT_TRUE(goHome.CheckCallerDispatch(engine));
  EXPECT_TRUE(Check("GoHome", engine, home, home->mPosition));
  EXPECT_FALSE(Check("GoHome", engine, other, other->mPosition));  // the name is compared with case
  EXPECT_EQ(goHome.mClickPriority, 0);

  EPerson* patient = AddCivilian({0, 100, 0});
  patient->mInjuryState = 1;
  const Person carried{GenericObject(patient)};
  ASSERT_TRUE(Vehicle(GenericObject(ambulance)).AddTransported(&carried));
  EXPECT_TRUE(Check("GoHome", ambulance, home, home->mPosition));
  EXPECT_EQ(goHome.mClickPriority, 105);
  EXPECT_TRUE(Check("GoHome", engine, home, home->mPosition));
  EXPECT_EQ(goHome.mClickPriority, 0);
  ASSERT_TRUE(Give("GoHome", engine, home, home->mPosition));
  EXPECT_EQ(Joined(NamesOf(*engine)), "EActionReturnToBase ");
}

TEST_F(MoveCommandScene, GoHomeTakesInDeployedPartsAndRefusesTheWinchWithARopePerson) {
  EHouse* home = AddHome({-8000, 0, 0});
  vehicleSession.freeplay = true;
  EVehicle* ladder = AddTyped(VT_DLK, {0, 0, 0});
  auto* dlk = dynamic_cast<EVehicleFunctionDLK*>(ladder->GetFunction());
  ASSERT_NE(dlk, nullptr);
  dlk->mInstalled = true;
  dlk->mRaised = true;
  ASSERT_TRUE(Give("GoHome", ladder, home, home->mPosition));
  EXPECT_EQ(Joined(NamesOf(*ladder)), "EActionBasketDown EActionDeinstall EActionReturnToBase ");
  ladder->ClearActions();
  dlk->mMoving = true;
  EXPECT_FALSE(Check("GoHome", ladder, home, home->mPosition));
  dlk->mMoving = false;
  // GoHomeButton: the same, from the panel; nothing in a multiplayer game that is not freeplay.
  dlk->mRaised = false;
  ECommand& button = Command("GoHomeButton");
  ASSERT_TRUE(button.CheckCallerDispatch(ladder));
  ASSERT_TRUE(Check("GoHomeButton", ladder, ladder, ladder->mPosition));
  button.PushActionsDispatch(ladder, ladder, 0);
  EXPECT_EQ(Joined(NamesOf(*ladder)), "EActionDeinstall EActionReturnToBase ");
  ladder->ClearActions();
  // The caller tests of a whole selection come before the pushes: each push takes in the parts of
  // its own unit, whatever the last caller test found.
  EVehicle* packed = AddTyped(VT_DLK, {1000, 0, 0});
  ASSERT_TRUE(button.CheckCallerDispatch(ladder));
  ASSERT_TRUE(button.CheckCallerDispatch(packed));
  button.PushActionsDispatch(ladder, ladder, 0);
  EXPECT_EQ(Joined(NamesOf(*ladder)), "EActionDeinstall EActionReturnToBase ");
  ladder->ClearActions();
  button.PushActionsDispatch(packed, packed, 0);
  EXPECT_EQ(Joined(NamesOf(*packed)), "EActionReturnToBase ");
  packed->ClearActions();
  // GoHome pushed without its own target test (the GoHome key, a script's order) takes in the
  // parts of the unit it is pushed for, whatever the last target test found.
  ASSERT_TRUE(Check("GoHome", packed, home, home->mPosition));
  Command("GoHome").PushActionsDispatch(ladder, home, 0);
  EXPECT_EQ(Joined(NamesOf(*ladder)), "EActionDeinstall EActionReturnToBase ");
  ladder->ClearActions();
  vehicleSession.multiplayer = true;
  vehicleSession.freeplay = false;
  button.PushActionsDispatch(ladder, ladder, 0);
  EXPECT_TRUE(NamesOf(*ladder).empty());
  vehicleSession.multiplayer = false;
  vehicleSession.freeplay = true;
  // The panel's object under the cursor keeps the button from answering a click.
  SetCommandPanelObjectUnderCursor(true);
  EXPECT_FALSE(Check("GoHomeButton", ladder, ladder, ladder->mPosition));
  SetCommandPanelObjectUnderCursor(false);

  // A winch helicopter with a person on its rope: GoHome refused, the button tells the player.
  EVehicle* winch = AddTyped(VT_BH, {2000, 0, 0});
  auto* heli = dynamic_cast<EVehicleFunctionHeli*>(winch->GetFunction());
  ASSERT_NE(heli, nullptr);
  heli->mStretcherPersonId = AddCivilian({2000, 0, 0})->GetId();
  EXPECT_FALSE(button.CheckCallerDispatch(winch));
  EXPECT_FALSE(Check("GoHome", winch, home, home->mPosition));
  ticker.texts.clear();
  button.PushActionsDispatch(winch, winch, 0);
  EXPECT_TRUE(NamesOf(*winch).empty());
  EXPECT_EQ(ticker.texts, std::vector<std::string>{"HINT_FGRT_NOBACKTOBASE"});
  heli->mStretcherPersonId = -1;
  button.PushActionsDispatch(winch, winch, 0);
  EXPECT_EQ(Joined(NamesOf(*winch)), "EActionReturnToBase ");
}

// --- Halt, HaltVehicle and Stop ---

TEST_F(MoveCommandScene, TrafficDutiesByWhatTheOfficerHoldsAndDoes) {
  EPerson* officer = AddUnit({"Halt", "HaltVehicle", "Stop", "PickHaltPosition", "MoveTo"}, {0, 0, 0}, 2);
  struct Row {
    uint32_t equipment;
    bool halt, haltVehicle;
  } const rows[] = {
      {EQUIP_NONE, false, true},         {EQUIP_REDIRECTSIGN, false, true}, {EQUIP_GLOVES, false, true},
      {EQUIP_GUN, false, false},         {EQUIP_BARRIERTAPE, true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.equipment);
    officer->SetEquipment(static_cast<int32_t>(row.equipment));
    EXPECT_EQ(Check("Halt", officer, officer, officer->mPosition), row.halt);
    EXPECT_EQ(Check("HaltVehicle", officer, officer, officer->mPosition), row.haltVehicle);
  }
  // With a companion there is no traffic duty.
  EPerson* led = AddCivilian({50, 0, 0});
  officer->mCompanionID = led->GetId();
  officer->SetEquipment(EQUIP_NONE);
  EXPECT_FALSE(Check("HaltVehicle", officer, officer, officer->mPosition));
  officer->mCompanionID = -1;

  // Halt enters the picking mode of the halt position.
  officer->SetEquipment(EQUIP_BARRIERTAPE);
  ASSERT_TRUE(Give("Halt", officer, officer, officer->mPosition));
  EXPECT_TRUE(officer->IsCommandEnabled("PickHaltPosition"));
  EXPECT_FALSE(officer->IsCommandEnabled("MoveTo"));
  officer->EnableCommand("MoveTo", true);
  officer->EnableCommand("Halt", true);
  officer->EnableCommand("HaltVehicle", true);
  officer->EnableCommand("Stop", true);

  // HaltVehicle halts traffic; Stop only with the sign while halting or redirecting.
  officer->SetEquipment(EQUIP_NONE);
  ECommand& stop = Command("Stop");
  EXPECT_FALSE(stop.CheckCallerDispatch(officer));
  ASSERT_TRUE(Give("HaltVehicle", officer, officer, officer->mPosition));
  EXPECT_EQ(Joined(NamesOf(*officer)), "EActionHalt ");
  EXPECT_FALSE(stop.CheckCallerDispatch(officer));  // no sign
  officer->SetEquipment(EQUIP_REDIRECTSIGN);
  EXPECT_TRUE(stop.CheckCallerDispatch(officer));
  EXPECT_FALSE(Check("Stop", officer, nullptr, officer->mPosition));
  ASSERT_TRUE(Give("Stop", officer, officer, officer->mPosition));
  EXPECT_EQ(Joined(NamesOf(*officer)), "EActionTag ");
  officer->ClearActions();
  EXPECT_FALSE(stop.CheckCallerDispatch(officer));
}

// --- The tutorial's field walks ---

TEST_F(MoveCommandScene, FieldWalksGoToTheirNamedObjectWithTheirConsoleLines) {
  EPerson* trainee = AddUnit({"MoveTo", "AimEnd"}, {0, 0, 0});
  EObject* fire = AddThing({1000, 2000, 0}, u"Field_Fire");
  EObject* smoke = AddThing({1500, 2000, 0}, u"field_smoke");
  EObject* dummy = AddThing({2000, 2000, 0}, u"field_dummy");
  EObject* house = AddThing({2500, 2000, 0}, u"field_house");
  EXPECT_FALSE(Check("MoveToFieldFire", trainee, smoke, smoke->mPosition));
  struct Row {
    const char* name;
    EObject* field;
    std::vector<std::string> lines;
  } const rows[] = {
      {"MoveToFieldFire", fire, {}},
      {"MoveToFieldSmoke", smoke, {"fieldsmoke"}},
      {"MoveToFieldDummy", dummy, {"fielddummy"}},
      {"MoveToFieldHouse", house, {"TargetPos: 2500 1880 0"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<int> before;
    for (const char* line : {"fieldsmoke", "fielddummy", "TargetPos: 2500 1880 0"}) before.push_back(console.Count(line));
    ASSERT_TRUE(Give(row.name, trainee, row.field, row.field->mPosition));
    int index = 0;
    for (const char* line : {"fieldsmoke", "fielddummy", "TargetPos: 2500 1880 0"}) {
      const bool expected = std::find(row.lines.begin(), row.lines.end(), line) != row.lines.end();
      EXPECT_EQ(console.Count(line) - before[static_cast<size_t>(index++)], expected ? 1 : 0) << line;
    }
    EXPECT_FALSE(NamesOf(*trainee).empty());
    trainee->ClearActions();
  }
  EXPECT_EQ(house->mTraceAccuracy, 0);
}

}  // namespace
