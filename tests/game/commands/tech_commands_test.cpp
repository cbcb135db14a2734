// The technical and vehicle commands over the vehicle tests' world with a route finder whose
// collision and free-place answers the test sets: the rows' settings; Install at a house (ground
// floor refused, the upper floor with a waiting person: basket down, deinstall, drive, install)
// and the bridge layer's install point search; Deinstall only for the turntable ladder; Unload's
// collision and attached-person refusals; PickUp of own roadblocks, free jump pads and dead
// animals; Pull of a contaminated animal and Pull with a coupled hose; the search light on the
// ground and in the air; the Repair table; UploadVehicle stopping a moving low loader; ShipAnchor
// at the nearer stage point; LiftWithCrane with and without a stand position.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/actions/action.h"
#include "game/actions/action_list.h"
#include "game/actions/action_registry.h"
#include "game/actions/equipment_use_actions.h"
#include "game/actions/find_path.h"
#include "game/actions/small_actions.h"
#include "game/actors/bridge_install_point.h"
#include "game/commands/command.h"
#include "game/commands/command_cursor.h"
#include "game/commands/command_table.h"
#include "game/commands/generic_object_handle.h"
#include "game/commands/object_handle.h"
#include "game/commands/vehicle_handle.h"
#include "game/objects/house_prototype.h"
#include "game/objects/object.h"
#include "game/objects/open_house.h"
#include "game/scene/light.h"
#include "game/scene/light_description.h"
#include "game/scene/polygon.h"
#include "game/vehicles/function_crane.h"
#include "game/vehicles/function_dlk.h"
#include "game/vehicles/function_rl.h"
#include "game/vehicles/vehicle_function.h"
#include "tests/game/commands/command_world.h"
#include "tests/vehicles/vehicle_world.h"

namespace {

using TechNames = commandworld::ActionNames;

// A route finder whose collision test answers true for the objects named, and whose free-place
// search answers what the test sets.
class TechRoutes : public SceneRouteFinder {
 public:
  // The place, rotation and margin the caller passes are ignored: the answer depends on the
  // object's id alone, so a test sets a collision by naming the object. A null object collides
  // with nothing.
  bool HasCollision(const EGenericObject* object, const eng::Vec3&, const eng::Mat3&, int, float) const override {
    return object != nullptr && colliding.count(object->GetId()) != 0;
  }
  // The position is taken by reference but left unwritten. A caller told true therefore goes on
  // with the coordinates it passed in, and a test can't expect a shifted place from this search.
  bool FindFreePosition(const EGenericObject*, eng::Vec3&, float, float, int32_t) const override { return free; }
  std::set<int32_t> colliding;
  bool free = true;
};

// Every test gets the command world's scene with the routes member hooked in as the global route
// finder. The tests build a situation with the Add helpers, ask through Check or
// CheckCallerDispatch whether a command is accepted, then issue it with Give and read the names of
// the queued actions.
class TechCommandScene : public commandworld::Scene {
 protected:
  void SetUp() override {
    commandworld::Scene::SetUp();
    // The finder is registered by address, so the member has to stay registered no longer than the
    // fixture lives; TearDown takes it out again.
    SetSceneRouteFinder(&routes);
  }
  void TearDown() override {
    // The scene goes first, while the finder is still set, so that nothing released here meets a
    // null finder. After the next call no pointer to the dying fixture is left behind for the
    // following test.
    ReleaseScene();
    SetSceneRouteFinder(nullptr);
    commandworld::Scene::TearDown();
  }

  // The type decides which vehicle function the tests find behind GetFunction. Each vehicle has
  // room for two passengers and two transports; without a light list it is built with no light
  // types.
  EVehicle* AddTyped(int32_t type, const eng::Vec3& at, std::vector<int32_t> lights = {}) {
    return AddVehicleOf(
        vehicleworld::VehicleTraits().TaskType(type).Passengers(2).Transports(2).LightTypes(std::move(lights)), at);
  }
  // The command names matter beyond the commands themselves: the tests tell officers, firefighters
  // and hazmat firefighters apart by them, with the role left at squad. Animals and civilians pass
  // an empty list and another role.
  EPerson* AddUnit(std::vector<const char*> commands, const eng::Vec3& at, int32_t role = PRT_SQUAD) {
    personworld::PrototypeTraits traits;
    traits.role = role;
    traits.commands = std::move(commands);
    return AddPersonOf(traits, at);
  }
  // The box is a cube around the position with an edge of twice the half size. At {0, 500, 0} with
  // the default 40 it reaches from {-40, 460, -40} to {40, 540, 40}.
  EObject* AddThing(const eng::Vec3& at, float half = 40.0f) {
    auto* object = static_cast<EObject*>(scene->AddActor(new EObject(), false));
    object->mPosition = at;
    object->SetBox(at - eng::Vec3{half, half, half}, at + eng::Vec3{half, half, half});
    made.push_back(object);
    return object;
  }
  // An accessible enterable house whose entrance door stands at the height.
  EOpenHouse* AddHouse(const eng::Vec3& at, float doorHeight) {
    // A copy, because the options constant is shared and the change on the next line must stay
    // with this house.
    commandworld::HouseOptions shop = commandworld::kShopHouse;
    shop.asTheMapMakesIt = true;
    return AddEnterableHouse(at, doorHeight, shop);
  }
  // The box and the marker radius are set independently. The clicks of the bridge layer test are
  // measured against the radius, so two points with the same box can still differ in reach.
  BridgeInstallPoint* AddBridgePoint(const eng::Vec3& centre, float radius) {
    auto* point = static_cast<BridgeInstallPoint*>(scene->AddActor(new BridgeInstallPoint(), false));
    point->SetArea(OrientedBox(eng::Vec3{200.0f, 50.0f, 50.0f}, centre, eng::RotationZ(0.0f)));
    point->mMarkerRadius = radius;
    return point;
  }
  // The cast result is dereferenced unchecked, so the vehicle must have been made with the
  // turntable ladder's type; with another function the cast gives null. Crane has the same
  // precondition for its own type.
  static EVehicleFunctionDLK& Ladder(EVehicle* vehicle) { return *dynamic_cast<EVehicleFunctionDLK*>(vehicle->GetFunction()); }
  static EVehicleFunctionBKF& Crane(EVehicle* vehicle) { return *dynamic_cast<EVehicleFunctionBKF*>(vehicle->GetFunction()); }

  TechRoutes routes;
};

// --- The rows' settings ---

TEST_F(TechCommandScene, EachCommandHasItsClassAndSettings) {
  // One line holds a command's whole expected configuration, in the order the loop compares it. A
  // setting changed on purpose in the command table has to be changed here as well.
  struct Row {
    const char* name;
    int32_t kinds;
    uint32_t flags;
    uint32_t flags2;
    int32_t group;
    bool leader;
    int32_t highlight;
    int32_t click;
    int cursorPriority;
    bool panelOnly;
  } const rows[] = {
      {"Install", 0x2009, 0, 0, 9, true, 2, 50, 2, false},
      {"Deinstall", 8, 0x80000000u, 0, 9, false, -1, 0, 2, false},
      {"Drop", 26, 0x80000000u, 0, 15, false, 20, 0, 2, false},
      {"DropWithCrane", -1, 0, 0, 16, false, -1, 0, 2, false},
      {"LiftWithCrane", 10, 0x200, 0, 16, true, 16, 0, 2, false},
      {"LoadUp", 10, 0x8, 0, 0, false, 16, 0, 2, false},
      {"PickUp", 26, 0, 0x4, 0, true, 16, 0, 2, false},
      {"Planate", 26, 0x4, 0, 0, false, 19, 0, 2, false},
      {"Pull", 18, 0x200000, 0, 4, true, 16, 0, 2, false},
      {"StopPull", 16, 0x80000000u, 0, 4, false, -1, 600, 2, false},
      {"Unload", 8, 0x80000000u, 0, 0, false, -1, -10, 2, false},
      {"UnloadVehicle", 8, 0x80000000u, 0, 12, true, 17, 200, 2, false},
      {"UploadVehicle", 8, 0, 0, 12, false, 18, 0, 2, false},
      {"Repair", 8, 0, 0, 0, false, 54, 600, 2, false},
      {"LightOn", 8, 0x80000000u, 0, 6, true, 10, 50, -1, true},
      {"LightOff", 8, 0x80000000u, 0, 6, false, 11, 50, -1, true},
      {"SearchLightOn", 8, 0x80000000u, 0, 10, true, 10, 200, 2, false},
      {"SearchLightOff", 8, 0x80000000u, 0, 10, false, 11, 200, 2, false},
      {"ShipAnchor", -1, 0, 0, 0, false, 7, 0, 2, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A missing class ends the test at this row, before the command is fetched and its fields are
    // read. The comparisons that follow are expectations, so one run reports all wrong settings of
    // the rows it reaches.
    ASSERT_TRUE(command_table::HasClass(command_table::FindRow(row.name)));
    ECommand& command = Command(row.name);
    EXPECT_EQ(command.mTargetKinds, row.kinds);
    EXPECT_EQ(command.mTargetFlags, row.flags);
    EXPECT_EQ(command.mTargetFlags2, row.flags2);
    EXPECT_EQ(command.mGroup, row.group);
    EXPECT_EQ(command.mGroupLeader, row.leader);
    EXPECT_EQ(command.mHighlightIcon, row.highlight);
    EXPECT_EQ(command.mClickPriority, row.click);
    EXPECT_EQ(command.GetCursorPriority(), row.cursorPriority);
    EXPECT_EQ(command.IsPanelOnly(), row.panelOnly);
  }
  // Kept apart from the rows because sharing the 0x80000000 target flag doesn't settle it:
  // Deinstall and UnloadVehicle carry that flag too and are not in this list.
  for (const char* name : {"Drop", "StopPull", "Unload", "LightOn", "LightOff", "SearchLightOn", "SearchLightOff"})
    EXPECT_TRUE(Command(name).mPreferredByClickScheme) << name;
  for (const char* name : {"DropWithCrane", "StopPull", "ShipAnchor"}) EXPECT_FALSE(Command(name).mShowHighlight) << name;
}

// --- Install and Deinstall ---

TEST_F(TechCommandScene, InstallTheLadderAtAnUpperFloorWithAWaitingPerson) {
  EVehicle* ladder = AddTyped(VT_DLK, {0.0f, 0.0f, 0.0f});
  EOpenHouse* groundFloor = AddHouse({1500.0f, 0.0f, 0.0f}, 0.0f);
  EOpenHouse* upper = AddHouse({0.0f, 1500.0f, 0.0f}, 300.0f);
  // Both houses get the enabled link of a waiting person, so the entrance height, 0 against 300,
  // is what separates the refused house from the accepted one.
  for (EOpenHouse* house : {groundFloor, upper}) {
    house->mLinkName2 = BLWString(u"waiting");
    house->mLinkEnabled2 = true;
  }
  EXPECT_TRUE(Command("Install").CheckCallerDispatch(ladder));
  EXPECT_FALSE(Check("Install", ladder, groundFloor)) << "a ground-floor entrance needs no ladder";
  // From here one condition at a time is broken and put back. Without the restoring lines the next
  // refusal could come from the condition before it and would prove nothing.
  upper->mLinkEnabled2 = false;
  EXPECT_FALSE(Check("Install", ladder, upper)) << "nobody waits at the house";
  upper->mLinkEnabled2 = true;
  upper->mFlags &= ~OF_ACCESSIBLE;
  EXPECT_FALSE(Check("Install", ladder, upper)) << "not Accessible";
  upper->mFlags |= OF_ACCESSIBLE;

  // Installed with its basket up: the basket comes down, the ladder folds, drives and installs.
  Ladder(ladder).mInstalled = true;
  // Raised is set on top of installed because the two states add different actions: the raised
  // basket asks for EActionBasketDown, the installed ladder for EActionDeinstall, and the basket
  // has to come first.
  Ladder(ladder).mRaised = true;
  EXPECT_FALSE(Check("Install", ladder, ladder)) << "installed already";
  ASSERT_TRUE(Give("Install", ladder, upper));
  TechNames names = NamesOf(*ladder);
  // Four is the least that fits: basket down, deinstall, at least one action for the drive,
  // install. The actions of the drive are not named, so their number may change without breaking
  // the test.
  ASSERT_GE(names.size(), 4u);
  EXPECT_EQ(names.front(), "EActionBasketDown");
  EXPECT_EQ(names[1], "EActionDeinstall");
  EXPECT_EQ(names.back(), "EActionInstall");
  EXPECT_EQ(std::count(names.begin(), names.end(), "EActionInstall"), 1);

  // Neither raised nor installed: straight to the house.
  ladder->ClearActions();
  // The same order to the same house, with both states cleared. Only the folding may disappear
  // from the queue; the drive and the final install have to remain.
  Ladder(ladder).mInstalled = false;
  Ladder(ladder).mRaised = false;
  ASSERT_TRUE(Give("Install", ladder, upper));
  names = NamesOf(*ladder);
  EXPECT_EQ(std::count(names.begin(), names.end(), "EActionBasketDown"), 0);
  EXPECT_EQ(std::count(names.begin(), names.end(), "EActionDeinstall"), 0);
  EXPECT_EQ(names.back(), "EActionInstall");

  // At itself: installs where it stands; a moving basket refuses any target.
  ladder->ClearActions();
  ASSERT_TRUE(Give("Install", ladder, ladder));
  EXPECT_EQ(NamesOf(*ladder), TechNames{"EActionInstall"});
  ladder->ClearActions();
  // The ladder is neither installed nor raised at this point, so the two refusals below come from
  // the movement alone. The order to itself was accepted just above in the same state otherwise.
  Ladder(ladder).mMoving = true;
  EXPECT_FALSE(Check("Install", ladder, ladder));
  EXPECT_FALSE(Check("Install", ladder, upper));
  Ladder(ladder).mMoving = false;
}

TEST_F(TechCommandScene, InstallTheBridgeLayerAtTheFirstPointThatReachesTheClick) {
  EVehicle* layer = AddTyped(VT_BLF, {0.0f, -2000.0f, 0.0f});
  EVehicle* crane = AddTyped(VT_BKF, {500.0f, -2000.0f, 0.0f});
  // The caller test looks at the scene as well as at the vehicle: the same layer is refused now
  // and accepted after the points are added. The crane stays refused even then, so its type is the
  // reason.
  EXPECT_FALSE(Command("Install").CheckCallerDispatch(layer)) << "no bridge install point";
  BridgeInstallPoint* near = AddBridgePoint({0.0f, 0.0f, 0.0f}, 200.0f);
  BridgeInstallPoint* far = AddBridgePoint({3000.0f, 0.0f, 0.0f}, 400.0f);
  EXPECT_TRUE(Command("Install").CheckCallerDispatch(layer));
  EXPECT_FALSE(Command("Install").CheckCallerDispatch(crane));
  EXPECT_FALSE(Command("Install").CheckTargetForMarker(layer, nullptr, 0)) << "the layer shows no marker";

  // The point is the expected id, which is only known at run time because the scene gives it out.
  // The near point has radius 200 at x 0, the far one radius 400 at x 3000. A click at 150 is
  // within 200 and one at exactly 200 is not; 1500 is outside both; {3300, 100} is about 316 from
  // the far centre and therefore within 400.
  struct Click {
    const char* what;
    eng::Vec3 at;
    int32_t point;  // -1: refused
  } const clicks[] = {
      {"inside the near radius", {150.0f, 0.0f, 0.0f}, near->GetId()},
      {"on the near radius", {200.0f, 0.0f, 0.0f}, -1},
      {"between the points", {1500.0f, 0.0f, 0.0f}, -1},
      {"inside the far radius", {3300.0f, 100.0f, 0.0f}, far->GetId()},
  };
  for (const Click& click : clicks) {
    SCOPED_TRACE(click.what);
    // The previous click's actions must be gone, or the last action read below could belong to it.
    layer->ClearActions();
    // The bridge layer gets no target object. The place of the click reaches the command through
    // the cursor position, which has to be set before each order.
    SetCursorPosition({click.at.x, click.at.y, click.at.z, 1.0f});
    const bool accepted = Give("Install", layer, nullptr);
    EXPECT_EQ(accepted, click.point != -1);
    if (!accepted) continue;
    // (The drive to the point's approach strip needs the game's router; the scenario runner
    // shows it on the town's bridge points.)
    ASSERT_EQ(NamesOf(*layer).back(), "EActionInstall");
    EActionInfo info;
    // The install action is the last in the list, and its info carries the id of the chosen point
    // as integer 1. This shows which point was picked, where the action's name alone would not.
    layer->GetActionList().GetAt(layer->GetActionList().GetCount() - 1)->GetInfo(info);
    EXPECT_EQ(info.GetInt(1), click.point);
  }
  // A laid point is passed over; a layer whose bridge is built is refused.
  near->mInstalled = true;
  SetCursorPosition({150.0f, 0.0f, 0.0f, 1.0f});
  EXPECT_FALSE(Check("Install", layer, nullptr));
}

TEST_F(TechCommandScene, DeinstallTakesBackOnlyTheTurntableLadder) {
  EVehicle* crane = AddTyped(VT_BKF, {0.0f, 0.0f, 0.0f});
  Crane(crane).mSupportsOut = true;
  // Being shown in the command group and being accepted are two separate answers. The crane passes
  // the first because its supports are out and fails the second, which is the difference this test
  // is about.
  EXPECT_TRUE(Command("Deinstall").CheckGroupVisibilityDispatch(crane)) << "its supports count as installed";
  EXPECT_FALSE(Check("Deinstall", crane, crane));

  EVehicle* ladder = AddTyped(VT_DLK, {1000.0f, 0.0f, 0.0f});
  EXPECT_FALSE(Check("Deinstall", ladder, ladder)) << "not installed";
  // The ladder is taken through its states one by one. Installed is needed, and a raised or a
  // moving basket each refuse on their own; the order is accepted when installed is the one state
  // left.
  Ladder(ladder).mInstalled = true;
  Ladder(ladder).mRaised = true;
  EXPECT_FALSE(Check("Deinstall", ladder, ladder)) << "the basket is up";
  Ladder(ladder).mRaised = false;
  Ladder(ladder).mMoving = true;
  EXPECT_FALSE(Check("Deinstall", ladder, ladder)) << "the basket moves";
  Ladder(ladder).mMoving = false;
  ASSERT_TRUE(Give("Deinstall", ladder, ladder));
  EXPECT_EQ(NamesOf(*ladder), TechNames{"EActionDeinstall"});
}

// --- Unload ---

TEST_F(TechCommandScene, UnloadFailsWhenOneLoadWouldCollideAndForACarriedPersonOnly) {
  EVehicle* truck = AddTyped(4, {0.0f, 0.0f, 0.0f});
  EXPECT_FALSE(Check("Unload", truck, truck)) << "nothing attached";
  EObject* first = AddThing({0.0f, 0.0f, 100.0f});
  EObject* second = AddThing({0.0f, 0.0f, 200.0f});
  // Loads are attached by id, so the objects must exist in the scene for the command to find them.
  truck->mAttachedObjects = {first->GetId(), second->GetId()};
  // It is the second load that collides while the first is free. A check that stopped after the
  // first attached object would wrongly accept the truck.
  routes.colliding = {second->GetId()};
  EXPECT_FALSE(Command("Unload").CheckCallerDispatch(truck));
  EXPECT_FALSE(Check("Unload", truck, truck));
  routes.colliding.clear();
  EXPECT_TRUE(Command("Unload").CheckCallerDispatch(truck));
  ASSERT_TRUE(Give("Unload", truck, truck));
  EXPECT_EQ(NamesOf(*truck), TechNames{"EActionUnload"});
  truck->ClearActions();
  // Both loads are detached before the next part, since that part asks what a carried person
  // counts for without any attached object.
  truck->mAttachedObjects.clear();

  // A person carried and nothing attached: Drop is offered (attachments), Unload is not.
  EPerson* carried = AddUnit({}, {0.0f, 300.0f, 0.0f}, 1);
  truck->mLinkedID1 = carried->GetId();
  EXPECT_FALSE(Check("Unload", truck, truck));
  // The group test counts the carried person as something to drop, while the full check just below
  // looks for attached objects and finds none.
  EXPECT_TRUE(Command("Drop").CheckGroupVisibilityDispatch(truck));
  EXPECT_FALSE(Check("Drop", truck, truck)) << "Drop needs attached objects";
  truck->mLinkedID1 = -1;
}

// --- PickUp ---

TEST_F(TechCommandScene, PickUpTakesOwnRoadblocksFreeJumpPadsAndDeadAnimals) {
  // Two officers with the same commands, so that a roadblock can belong to the one or the other.
  // The firefighter lacks GetRoadBlock and has the extinguishing commands instead.
  EPerson* officer = AddUnit({"GetRoadBlock", "MoveTo"}, {0.0f, 0.0f, 0.0f});
  EPerson* colleague = AddUnit({"GetRoadBlock", "MoveTo"}, {100.0f, 0.0f, 0.0f});
  EPerson* firefighter = AddUnit({"Extinguish", "GetShears", "MoveTo"}, {200.0f, 0.0f, 0.0f});
  EObject* own = AddThing({0.0f, 500.0f, 0.0f});
  own->mIsRoadBlock = true;
  // A roadblock belongs to the person whose id it holds as its companion. This entry is what
  // distinguishes the officer's own roadblock from his colleague's; the flag is the same on both.
  own->mCompanionID = officer->GetId();
  EObject* others = AddThing({100.0f, 500.0f, 0.0f});
  others->mIsRoadBlock = true;
  others->mCompanionID = colleague->GetId();
  EObject* pad = AddThing({200.0f, 500.0f, 0.0f});
  pad->mIsJumpPad = true;
  EPerson* animal = AddUnit({}, {300.0f, 500.0f, 0.0f}, PRT_ANIMAL);
  animal->mFlags |= OF_PULLABLE;
  // State 3 is the dead animal here; the same animal is set to 0 further down for the living one.
  animal->mInjuryState = 3;

  // Each kind of caller depends on its own mission counter. With one roadblock counted the officer
  // may pick up and the firefighter still may not; he has to wait for the jump pad counter.
  EXPECT_FALSE(Command("PickUp").CheckCallerDispatch(officer)) << "no roadblock installed";
  vehicleMission.AddToCounterByName("Installed Roadblocks", 1);
  EXPECT_TRUE(Command("PickUp").CheckCallerDispatch(officer));
  EXPECT_FALSE(Command("PickUp").CheckCallerDispatch(firefighter)) << "no jump pad installed";
  vehicleMission.AddToCounterByName("Installed Jumppads", 1);
  EXPECT_TRUE(Command("PickUp").CheckCallerDispatch(firefighter));

  struct Case {
    const char* what;
    EPerson* caller;
    EGenericObject* target;
    bool accepted;
  } const cases[] = {
      {"the officer's own roadblock", officer, own, true},
      {"another officer's roadblock", officer, others, false},
      {"a jump pad for the officer", officer, pad, false},
      {"a roadblock for the firefighter", firefighter, own, false},
      {"a free jump pad", firefighter, pad, true},
      {"a dead pullable animal", firefighter, animal, true},
      {"the dead animal for the officer too", officer, animal, true},
  };
  // Both counters stand at 1 by now, so a refusal in this table comes from the pairing of caller
  // and target and not from an empty counter.
  for (const Case& c : cases) EXPECT_EQ(Check("PickUp", c.caller, c.target), c.accepted) << c.what;

  // A busy jump pad is refused; real equipment in hand refuses everything.
  ASSERT_NE(pad->PushAction<EActionWait>(APM_APPEND, 5.0f), nullptr);
  EXPECT_FALSE(Check("PickUp", firefighter, pad));
  pad->ClearActions();
  firefighter->SetEquipment(EQUIP_EXTINGUISHER);
  EXPECT_FALSE(Check("PickUp", firefighter, pad));
  firefighter->SetEquipment(EQUIP_GLOVES);
  EXPECT_TRUE(Check("PickUp", firefighter, pad)) << "gloves are no real equipment";
  // The gloves are still on, but the line above showed that they don't refuse a pick-up, so the
  // refusal is due to the injury state.
  animal->mInjuryState = 0;
  EXPECT_FALSE(Check("PickUp", firefighter, animal)) << "a living animal";

  // The officer picks up his roadblock where he stands; the firefighter walks to the pad first.
  ASSERT_NE(officer->PushAction<EActionWait>(APM_APPEND, 5.0f), nullptr);
  ASSERT_TRUE(Give("PickUp", officer, own));
  // The list needs its outer parentheses: the preprocessor doesn't respect braces and would split
  // the macro's arguments at the comma. Lists of one name do without them.
  EXPECT_EQ(NamesOf(*officer), (TechNames{"EActionTurnTo", "EActionPickUp"})) << "his wait is cleared, no walk";
  ASSERT_TRUE(Give("PickUp", firefighter, pad));
  const TechNames names = NamesOf(*firefighter);
  // The first of the three actions is the walk and is left unnamed. The gloves he still wears add
  // no action of their own.
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[1], "EActionTurnTo");
  EXPECT_EQ(names[2], "EActionPickUp");
}

// --- Pull ---

TEST_F(TechCommandScene, OnlyAHazmatFirefighterPullsAContaminatedAnimal) {
  EPerson* hazmat = AddUnit({"Extinguish"}, {0.0f, 0.0f, 0.0f});
  EPerson* firefighter = AddUnit({"Extinguish", "GetShears"}, {100.0f, 0.0f, 0.0f});
  EPerson* officer = AddUnit({"Arrest"}, {200.0f, 0.0f, 0.0f});
  // The whole test rests on this reading of the commands: Extinguish without GetShears makes the
  // hazmat firefighter, and with GetShears he is an ordinary one. Were it false, the refusals
  // below would mean something else.
  ASSERT_TRUE(hazmat->IsHazmatFirefighter());
  EPerson* animal = AddUnit({}, {0.0f, 600.0f, 0.0f}, PRT_ANIMAL);
  animal->mFlags |= OF_PULLABLE;
  EPerson* victim = AddUnit({}, {300.0f, 600.0f, 0.0f}, 1);
  victim->mFlags |= OF_PULLABLE;

  // The animal is already pullable, so the flag alone is not enough even for the hazmat
  // firefighter. Contamination in the first entry of the array is what he needs.
  EXPECT_FALSE(Check("Pull", hazmat, animal)) << "not contaminated";
  animal->mContaminated[0] = true;
  EXPECT_TRUE(Check("Pull", hazmat, animal));
  EXPECT_FALSE(Check("Pull", firefighter, animal));
  EXPECT_FALSE(Check("Pull", officer, animal));
  EXPECT_TRUE(Check("Pull", officer, victim)) << "a pullable person is for anyone";
  // The counterpart for persons: the role of the puller didn't matter, but without the pullable
  // flag the victim is refused as well.
  victim->mFlags &= ~OF_PULLABLE;
  EXPECT_FALSE(Check("Pull", officer, victim));
}

TEST_F(TechCommandScene, PullWithACoupledHoseUncouplesPutsOnGlovesAndWalksWithoutIt) {
  EPerson* firefighter = AddUnit({"Extinguish", "GetShears", "GetGloves"}, {0.0f, 0.0f, 0.0f});
  // The hydrant lies on the side away from the wreck, at x -800 against 800, so the way back to
  // the coupling and the way to the target are two different walks.
  EObject* hydrant = AddThing({-800.0f, 0.0f, 0.0f});
  hydrant->mIsHydrant = true;
  firefighter->SetEquipment(EQUIP_FIREHOSE);
  scene->AddHose(firefighter, hydrant, -1);
  // Makes sure the hose really is coupled to this hydrant. Otherwise the uncoupling would be
  // missing from the queue for the wrong reason.
  ASSERT_EQ(GenericObject(firefighter).GetHoseConnection().GetId(), hydrant->GetId());
  EObject* wreck = AddThing({800.0f, 0.0f, 0.0f});
  wreck->mFlags |= OF_PULLABLE;

  ASSERT_TRUE(Give("Pull", firefighter, wreck));
  const TechNames names = NamesOf(*firefighter);
  // The order matters: he goes to the hydrant with the hose, uncouples it, fetches the gloves, and
  // only then walks to the wreck and pulls. A walk to the wreck before the uncoupling would drag
  // the hose along.
  ASSERT_EQ(names.size(), 5u) << ::testing::PrintToString(names);
  EXPECT_EQ(names[0], "EActionMoveWithHose");
  EXPECT_EQ(names[1], "EActionUseEquipment");
  EXPECT_EQ(names[2], "EActionGetEquipment");
  EXPECT_EQ(names[3], "EActionFindPath") << "the walk to the target is a plain one";
  EXPECT_EQ(names[4], "EActionPull");
  const auto* uncouple = First<EActionUseEquipment>(*firefighter);
  ASSERT_NE(uncouple, nullptr);
  EXPECT_EQ(uncouple->GetTargetId(), hydrant->GetId());
  EXPECT_FLOAT_EQ(uncouple->GetDuration(), 10.0f);
  // Give only queues the actions, and nothing has run yet. The record has to survive until the
  // uncoupling is carried out, as that action still works on the hose.
  EXPECT_NE(GenericObject(firefighter).GetHoseId(), 0) << "the hose record is kept for the uncoupling";

  // Without the command "GetGloves" no gloves are fetched.
  EPerson* plain = AddUnit({"Extinguish", "GetShears"}, {0.0f, 300.0f, 0.0f});
  // This firefighter also has no hose, so both the uncoupling and the gloves drop out, and the
  // walk and the pull remain of the five actions.
  ASSERT_TRUE(Give("Pull", plain, wreck));
  EXPECT_EQ(NamesOf(*plain), (TechNames{"EActionFindPath", "EActionPull"}));
}

// --- Search lights ---

TEST_F(TechCommandScene, SearchLightOnIsNotOfferedOnTheGroundSearchLightOffIs) {
  EVehicle* heli = AddTyped(VT_PHC, {0.0f, 0.0f, 100.0f}, {LT_SPECIAL});
  // The lines below use the first light without testing for it, so an empty list has to end the
  // test here.
  ASSERT_EQ(heli->GetLights().size(), 1u);
  ECommand& on = Command("SearchLightOn");
  ECommand& off = Command("SearchLightOff");
  heli->GetLights()[0]->SetSpecialOn(false);
  // With the light off the command belongs in the group, yet the caller test refuses it at height
  // 100. The reason is the height, as the same helicopter is accepted at 1200 below.
  EXPECT_TRUE(on.CheckGroupVisibilityDispatch(heli));
  EXPECT_FALSE(on.CheckCallerDispatch(heli)) << "standing on the ground";
  EXPECT_FALSE(Check("SearchLightOn", heli, heli));
  heli->GetLights()[0]->SetSpecialOn(true);
  EXPECT_TRUE(off.CheckGroupVisibilityDispatch(heli));
  ASSERT_TRUE(Give("SearchLightOff", heli, heli));
  EXPECT_FALSE(heli->IsSpecialLightOn());
  EXPECT_TRUE(NamesOf(*heli).empty()) << "switched directly, no action";

  // In the air it may be switched on.
  const eng::Vec3 air{0.0f, 0.0f, 1200.0f};
  // The position is a plain field, so the box has to be moved by hand along with it; left alone it
  // would still describe the helicopter at its old height.
  heli->mPosition = air;
  heli->SetBox(air - eng::Vec3{100.0f, 100.0f, 100.0f}, air + eng::Vec3{100.0f, 100.0f, 100.0f});
  EXPECT_TRUE(on.CheckCallerDispatch(heli));
  ASSERT_TRUE(Give("SearchLightOn", heli, heli));
  EXPECT_TRUE(heli->IsSpecialLightOn());
  EXPECT_FALSE(Check("SearchLightOn", heli, heli)) << "already on";
}

// --- Repair ---

TEST_F(TechCommandScene, RepairTakesDamagedSquadVehiclesOnly) {
  EPerson* engineer = AddUnit({"Repair"}, {0.0f, 0.0f, 0.0f});
  // The energy limits are open at both ends: 100 of 100 has nothing to repair, 10 is refused and
  // 10.5 accepted. For the helicopter the height decides, 100 as landed and 1500 as flying. The
  // taxi and the camera helicopter are refused at an energy that passes for the squad's vehicles.
  struct Case {
    const char* what;
    int32_t type;
    float energy;  // of 100
    float height;
    bool accepted;
  } const cases[] = {
      {"a damaged fire engine", VT_TLF, 50.0f, 100.0f, true},
      {"at full energy", VT_TLF, 100.0f, 100.0f, false},
      {"at a tenth", VT_TLF, 10.0f, 100.0f, false},
      {"just above a tenth", VT_TLF, 10.5f, 100.0f, true},
      {"a civil car", VT_TAXI, 50.0f, 100.0f, false},
      {"a landed police helicopter", VT_PHC, 50.0f, 100.0f, true},
      {"a flying police helicopter", VT_PHC, 50.0f, 1500.0f, false},
      {"a landed camera helicopter", VT_TV_HELI, 50.0f, 100.0f, false},
  };
  float x = 1000.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EVehicle* vehicle = AddTyped(c.type, {x, 0.0f, c.height});
    // Each vehicle stands 1000 further along, so that those of earlier rows, which stay in the
    // scene, don't share its place.
    x += 1000.0f;
    Vehicle handle(vehicle);
    // The maximum comes first, so that the energy set next is a share of 100 and the table's
    // numbers can be read as percentages.
    handle.SetMaxEnergy(100.0f);
    handle.SetEnergy(c.energy);
    EXPECT_EQ(Check("Repair", engineer, vehicle), c.accepted);
  }
  EVehicle* damaged = AddTyped(VT_TLF, {0.0f, 2000.0f, 0.0f});
  Vehicle(damaged).SetMaxEnergy(100.0f);
  Vehicle(damaged).SetEnergy(40.0f);
  ASSERT_TRUE(Give("Repair", engineer, damaged));
  const TechNames names = NamesOf(*engineer);
  // The first action, the walk to the vehicle, is counted but not named; the turn and the repair
  // have to follow it in this order.
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[1], "EActionTurnTo");
  EXPECT_EQ(names[2], "EActionRepair");
}

// --- UploadVehicle ---

TEST_F(TechCommandScene, UploadVehicleGivenToTheWheelLoaderStopsTheMovingLowLoader) {
  EVehicle* low = AddTyped(VT_TRL, {0.0f, 0.0f, 0.0f});
  EVehicle* wheel = AddTyped(VT_RL, {0.0f, 2000.0f, 0.0f});
  ECommand& upload = Command("UploadVehicle");
  EXPECT_FALSE(upload.CheckCallerDispatch(wheel));
  // The caller test depends on the mission's count of empty low loaders. The scene already holds
  // one, but that alone did not make the command available.
  vehicleMission.AddToCounterByName("Empty FGRR_TRL", 1);
  EXPECT_TRUE(upload.CheckCallerDispatch(wheel));
  EXPECT_FALSE(Check("UploadVehicle", wheel, AddTyped(VT_TLF, {3000.0f, 0.0f, 0.0f}))) << "no low loader";

  // The wait gives the low loader something to lose: after the order its empty list shows that it
  // was stopped, which an idle vehicle could not show.
  ASSERT_NE(low->PushAction<EActionWait>(APM_APPEND, 30.0f), nullptr);
  low->mCurrentSpeed = 8.0f;
  ASSERT_TRUE(Give("UploadVehicle", wheel, low));
  EXPECT_TRUE(NamesOf(*low).empty()) << "the low loader stops";
  const TechNames names = NamesOf(*wheel);
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.back(), "EActionLoadUp");

  // Given to a standing low loader, it keeps its own actions.
  wheel->ClearActions();
  low->mCurrentSpeed = 0.0f;
  ASSERT_NE(low->PushAction<EActionWait>(APM_APPEND, 30.0f), nullptr);
  vehicleMission.AddToCounterByName("Empty FGRR_RL", 1);
  ASSERT_TRUE(Give("UploadVehicle", low, wheel));
  EXPECT_EQ(NamesOf(*low), TechNames{"EActionWait"});
  EXPECT_EQ(NamesOf(*wheel).back(), "EActionLoadUp");
}

// --- ShipAnchor ---

TEST_F(TechCommandScene, ShipAnchorTakesTheNearerStagePoint) {
  EVehicle* boat = AddTyped(VT_FMB, {0.0f, -3000.0f, 0.0f});
  EXPECT_FALSE(Command("ShipAnchor").CheckCallerDispatch(boat)) << "no landing stage";
  // Both stages reach the click at the origin; the type-7 stage lies nearer to it, but its point
  // (0.7 of its radius out along +x) lies farther than the type-6 stage's point.
  AddWaitingPoint(7, {300.0f, 0.0f, 0.0f}, 600.0f);
  // Worked out: the type-7 point is at 300 + 0.7 * 600 = 720, the type-6 point at -500 + 0.7 * 600
  // = -80. The click at 0 is 300 and 500 from the centres, both under 600, so both stages qualify,
  // and 80 beats 720.
  AddWaitingPoint(6, {-500.0f, 0.0f, 0.0f}, 600.0f);
  EXPECT_TRUE(Command("ShipAnchor").CheckCallerDispatch(boat));
  SetCursorPosition({0.0f, 0.0f, 0.0f, 1.0f});
  ASSERT_TRUE(Give("ShipAnchor", boat, nullptr));
  const auto* drive = First<EActionFindPath>(*boat);
  ASSERT_NE(drive, nullptr);
  // A goal near 720 would mean that the stages had been compared by their centres and not by their
  // points.
  EXPECT_NEAR(drive->GetGoal().x, -80.0f, 1.0f);
  EXPECT_NEAR(drive->GetGoal().y, 0.0f, 1.0f);
  const TechNames names = NamesOf(*boat);
  ASSERT_GE(names.size(), 3u);
  EXPECT_EQ(names[names.size() - 2], "EActionEmptyBoat");
  EXPECT_EQ(names.back(), "EActionDrop");

  // Out of every stage's reach, or at a vehicle: refused.
  SetCursorPosition({5000.0f, 0.0f, 0.0f, 1.0f});
  EXPECT_FALSE(Check("ShipAnchor", boat, nullptr));
  SetCursorPosition({0.0f, 0.0f, 0.0f, 1.0f});
  EXPECT_FALSE(Check("ShipAnchor", boat, AddTyped(VT_TLF, {0.0f, 0.0f, 0.0f})));
}

// --- LiftWithCrane: the stand position ---

TEST_F(TechCommandScene, LiftWithCraneLiftsInPlaceWithoutAStandPosition) {
  EVehicle* crane = AddTyped(VT_BKF, {0.0f, 0.0f, 0.0f});
  // The four sections add up to 2000. The debris at 900 lies within that, the later load at 5000
  // well beyond it.
  for (int k = 0; k < 4; ++k) Crane(crane).mSectionLength[k] = 500.0f;
  EObject* debris = AddThing({900.0f, 0.0f, 40.0f});
  debris->mFlags |= OF_RECOVERABLE;
  ASSERT_TRUE(Vehicle(crane).IsCraneAtRest());

  // A stand position: supports in, drive there, lift.
  routes.free = true;
  ASSERT_TRUE(Give("LiftWithCrane", crane, debris));
  TechNames names = NamesOf(*crane);
  ASSERT_GE(names.size(), 3u) << ::testing::PrintToString(names);
  // The supports are already in and the queue still begins with the deinstall, so this action is
  // pushed for the drive whatever the state of the supports.
  EXPECT_EQ(names.front(), "EActionDeinstall");
  EXPECT_EQ(names.back(), "EActionLiftWithCrane");

  // None found (and a different object, so the crane's cached answer does not count): the crane
  // neither folds nor drives to a stale position, it lifts from where it stands.
  crane->ClearActions();
  routes.free = false;
  EObject* far = AddThing({-5000.0f, 0.0f, 40.0f});
  far->mFlags |= OF_RECOVERABLE;
  ASSERT_TRUE(Give("LiftWithCrane", crane, far));
  EXPECT_EQ(NamesOf(*crane), TechNames{"EActionLiftWithCrane"});
  // The lift itself refuses a load out of its reach.
  Tick();
  EXPECT_TRUE(NamesOf(*crane).empty());
  EXPECT_FALSE(Crane(crane).mSupportsOut);

  // Burning loads, loads for a crane holding something and intact vehicles are refused.
  // (A civil car stands with its lights disabled and counts as broken down; a squad vehicle not.)
  EVehicle* car = AddTyped(VT_TLF, {0.0f, 900.0f, 0.0f});
  car->mFlags |= OF_RECOVERABLE;
  Vehicle(car).SetMaxEnergy(100.0f);
  // Full energy refuses the vehicle and 5 of 100 makes it a wreck that may be lifted, with the
  // recoverable flag set in both cases.
  Vehicle(car).SetEnergy(100.0f);
  EXPECT_FALSE(Check("LiftWithCrane", crane, car));
  Vehicle(car).SetEnergy(5.0f);
  EXPECT_TRUE(Check("LiftWithCrane", crane, car));
  // The accepted wreck is asked about again with something on the hook, so the attached object is
  // the one thing that changed.
  crane->mAttachedObjects = {debris->GetId()};
  EXPECT_FALSE(Check("LiftWithCrane", crane, car));
  crane->mAttachedObjects.clear();
}

}  // namespace
