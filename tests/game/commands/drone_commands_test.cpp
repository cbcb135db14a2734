// The drone, catching, ladder-save, police-equipment and mission-room commands over the vehicle
// tests' world: the rows' settings; CallDrone's choice of the nearest free drone; SendDrone's
// launch and the drone-out mode through deselection; the fire drone's partner; catching and the
// release of every follower; the equipment commands' targets; Save's rescue-linked person and the
// ladder given Save on itself; M12EnterRoom only in mission 12.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "game/actions/action.h"
#include "game/actions/action_list.h"
#include "game/actions/action_registry.h"
#include "game/actions/anim_actions.h"
#include "game/actions/find_path.h"
#include "game/actions/install_save_dlk.h"
#include "game/actions/small_actions.h"
#include "game/actions/towing_actions.h"
#include "game/commands/command.h"
#include "game/commands/command_cursor.h"
#include "game/commands/command_table.h"
#include "game/commands/drone_commands.h"
#include "game/missions/mission12_rooms.h"
#include "game/objects/house_prototype.h"
#include "game/objects/object.h"
#include "game/objects/open_house.h"
#include "game/objects/prototype_child.h"
#include "game/vehicles/function_dlk.h"
#include "game/vehicles/function_drones.h"
#include "tests/game/commands/command_world.h"
#include "tests/vehicles/vehicle_world.h"

namespace {

using Names = commandworld::ActionNames;

class DroneCommandScene : public commandworld::Scene {
 protected:
  void SetUp() override {
    commandworld::Scene::SetUp();
    SetCommandPanelObjectUnderCursor(false);
  }
  void TearDown() override {
    ReleaseScene();
    SetCommandPanelObjectUnderCursor(false);
    commandworld::Scene::TearDown();
  }

  EPerson* AddUnit(std::vector<const char*> commands, const eng::Vec3& at, uint32_t equipment = 0) {
    personworld::PrototypeTraits traits;
    traits.role = 2;
    traits.commands = std::move(commands);
    EPerson* person = AddPersonOf(traits, at);
    person->SetEquipment(equipment);
    return person;
  }
  EPerson* AddCivilian(const eng::Vec3& at) { return AddPersonOf(personworld::PrototypeTraits(), at); }
  // A vehicle of the type; `mount` gives it the prototype child "drone" at (-150, 0, 250).
  EVehicle* AddTyped(int32_t type, const eng::Vec3& at, std::vector<const char*> commands = {}, bool mount = false) {
    return AddVehicleOf(vehicleworld::VehicleTraits().TaskType(type).Commands(std::move(commands)), at, 50.0f,
                        [mount](VehiclePrototype& prototype) {
                          if (!mount) return;
                          auto* child = new PrototypeChild();
                          child->mName = BLWString(u"drone");
                          child->mId = 4711;
                          child->mPosition = {-150.0f, 0.0f, 250.0f, 1.0f};
                          prototype.mChildren.push_back(child);
                        });
  }
  // A free drone in flight: not controllable, attached to nothing.
  EVehicle* AddFlyingDrone(int32_t type, const eng::Vec3& at) {
    EVehicle* drone = AddTyped(type, at);
    drone->SetControllable(false, false);
    return drone;
  }
  // A drone carried by the carrier: attached and hidden.
  EVehicle* Stow(EVehicle* carrier, int32_t type) {
    EVehicle* drone = AddTyped(type, carrier->mPosition);
    carrier->AttachObject(drone);
    drone->mHiddenPosition = {drone->mPosition.x, drone->mPosition.y, drone->mPosition.z, 1.0f};
    drone->Hide();
    return drone;
  }
  // An enterable house whose entrance door stands at the height (100 and more: no ground entrance).
  EOpenHouse* AddHouse(const eng::Vec3& at, float doorHeight) {
    return AddEnterableHouse(at, doorHeight, commandworld::kUpperHouse);
  }
  static Names Enabled(const EGenericObject& unit) {
    Names names;
    for (const CommandEntry& entry : unit.GetCommandEntries())
      if (entry.mEnabled) names.emplace_back(entry.mCommand->GetName().GetText());
    std::sort(names.begin(), names.end());
    return names;
  }
};

// --- The rows ---

TEST_F(DroneCommandScene, TheRowsCarryTheirSettings) {
  struct Row {
    const char* name;
    int32_t kinds;
    uint32_t flags;
    int32_t group;
    int32_t highlight;
    int32_t clickPriority;
    int cursorPriority;
  };
  const Row rows[] = {
      {"Save", 0x2009, 0, 9, 56, 350, 2},
      {"GetGloves", -1, 0x800800, 100, -1, 0, -1},
      {"GetHandcuffs", 10, 0x800800, 100, -1, 0, -1},
      {"GetBarrierTape", -1, 0x800800, 100, -1, 0, -1},
      {"GetMegaphone", -1, 0x800800, 100, -1, 0, -1},
      {"GetRedirectSign", -1, 0x800800, 100, -1, 0, -1},
      {"CatchPerson", 16, CTF_SELF, 0, 45, 700, 1},
      {"UncatchPerson", 16, CTF_SELF, 0, -1, 700, 3},
      {"SendDrone", 8, CTF_SELF, 0, -1, 700, 2},
      {"SendDroneFW", 8, CTF_SELF, 0, -1, 700, 2},
      {"CallDrone", 8, CTF_SELF, 0, -1, 700, 2},
      {"CallDroneFW", 8, CTF_SELF, 0, -1, 700, 2},
      {"M12EnterRoom", 2, 0, 0, -1, 0, 2},
  };
  EVehicle* van = AddTyped(302, {});
  EPerson* officer = AddUnit({}, {500.0f, 0.0f, 0.0f});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ECommand& command = Command(row.name);
    EXPECT_TRUE(command_table::HasClass(command_table::FindRow(row.name)));
    EXPECT_EQ(command.mTargetKinds, row.kinds);
    EXPECT_EQ(command.mTargetFlags, row.flags);
    EXPECT_EQ(command.GetGroup(), row.group);
    EXPECT_EQ(command.mHighlightIcon, row.highlight);
    EXPECT_EQ(command.mClickPriority, row.clickPriority);
    EXPECT_EQ(command.GetCursorPriority(), row.cursorPriority);
    const bool visible = std::string(row.name) != "M12EnterRoom";
    const bool vehicleOnly = std::string(row.name) == "Save";
    EXPECT_EQ(command.CheckGroupVisibilityDispatch(van), visible);
    EXPECT_EQ(command.CheckGroupVisibilityDispatch(officer), visible && !vehicleOnly);
  }
}

// --- The police search drone ---

// CallDrone takes the nearest free drone of the scene, whichever carrier sent it; of two at the
// same distance the lower identifier; a drone still carried, one under the player's control and
// one a script marked never.
TEST_F(DroneCommandScene, CallDroneTakesTheNearestFreeDrone) {
  EVehicle* van = AddTyped(302, {}, {"SendDrone", "CallDrone", "MoveTo"}, true);
  EVehicle* otherVan = AddTyped(302, {3000.0f, 0.0f, 0.0f}, {"SendDrone", "CallDrone", "MoveTo"}, true);
  Stow(otherVan, drone_commands::kSearchDrone);  // carried: at its van, far away
  EVehicle* first = AddFlyingDrone(drone_commands::kSearchDrone, {0.0f, 800.0f, 0.0f});
  EVehicle* tie = AddFlyingDrone(drone_commands::kSearchDrone, {0.0f, -800.0f, 0.0f});
  EXPECT_EQ(drone_commands::FindFreeDroneFor(*van), first);
  // Nearer: a fire drone; a drone the player controls and a scripted one are passed over.
  EVehicle* fireDrone = AddFlyingDrone(drone_commands::kFireDrone, {0.0f, 0.0f, 700.0f});
  EXPECT_EQ(drone_commands::FindFreeDroneFor(*van), fireDrone);
  EVehicle* controlled = AddTyped(drone_commands::kSearchDrone, {100.0f, 0.0f, 0.0f});
  ASSERT_TRUE(controlled->IsLocalPlayerUnit());
  EVehicle* scripted = AddFlyingDrone(drone_commands::kSearchDrone, {0.0f, 100.0f, 0.0f});
  scripted->mScriptFlag = 1;
  EXPECT_EQ(drone_commands::FindFreeDroneFor(*van), fireDrone);
  // The one another van sent out is taken when nearest.
  EVehicle* sentByOther = AddFlyingDrone(drone_commands::kSearchDrone, {200.0f, 0.0f, 0.0f});
  EXPECT_EQ(drone_commands::FindFreeDroneFor(*van), sentByOther);
  // Issued on the empty van: the drone flies onto it; the others stay.
  ASSERT_TRUE(Give("CallDrone", van, van));
  EXPECT_EQ(NamesOf(*sentByOther), Names{"EActionLoadUpIntoVehicle"});
  for (EVehicle* other : {first, tie, fireDrone, controlled, scripted}) EXPECT_TRUE(NamesOf(*other).empty());
  // A van that carries its drone is refused; so is a click on anything but itself.
  EXPECT_FALSE(Check("CallDrone", otherVan, otherVan));
  EXPECT_FALSE(Check("CallDrone", van, first));
  EXPECT_FALSE(Check("CallDrone", van, nullptr));
}

// SendDrone launches the carried drone: the van keeps only CallDrone, through deselection too;
// the drone is released, placed at the mount and searches; CallDrone brings it back.
TEST_F(DroneCommandScene, SendDroneLeavesTheVanWithOnlyCallDrone) {
  EVehicle* van = AddTyped(302, {1000.0f, 0.0f, 0.0f}, {"SendDrone", "CallDrone", "MoveTo"}, true);
  van->SetPlayer(3);
  EVehicle* drone = Stow(van, drone_commands::kSearchDrone);
  drone->mScriptFlag = 1;
  // The van's entry of its drone model, where the game places it.
  van->SetChildState(4711, true);
  auto* mountPart = van->mChildren.Find(4711);
  ASSERT_NE(mountPart, nullptr);
  mountPart->mValue->offset = {-150.0f, 0.0f, 250.0f, 1.0f};
  EXPECT_TRUE(Check("SendDrone", van, van));
  EVehicle* fireVan = AddTyped(drone_commands::kFireDroneCarrier, {-1000.0f, 0.0f, 0.0f});
  Stow(fireVan, drone_commands::kFireDrone);
  // Refusals: another target, a van carrying a fire drone, a van carrying nothing.
  EXPECT_FALSE(Check("SendDrone", van, nullptr));
  EXPECT_FALSE(Check("SendDrone", van, fireVan));
  EXPECT_FALSE(Check("SendDrone", fireVan, fireVan));
  ASSERT_TRUE(Give("SendDrone", van, van));
  EXPECT_EQ(Enabled(*van), Names{"CallDrone"});
  EXPECT_EQ(NamesOf(*van), Names{"EActionUnload"});
  EXPECT_TRUE(van->mAttachedObjects.empty());
  EXPECT_LE(drone->mAttachedToID, 0);
  EXPECT_EQ(drone->GetPlayer(), 3);
  EXPECT_EQ(drone->mScriptFlag, 0);
  EXPECT_FALSE(drone->IsControllable());
  EXPECT_FALSE(drone->IsHidden());
  EXPECT_NEAR(drone->mPosition.x, 1000.0f - 150.0f, 0.01f);
  EXPECT_NEAR(drone->mPosition.z, 250.0f, 0.01f);
  EXPECT_EQ(NamesOf(*drone), Names{"EActionFindGangster"});
  auto* module = dynamic_cast<EVehicleFunctionSEKD*>(drone->GetFunction());
  ASSERT_NE(module, nullptr);
  EXPECT_TRUE(module->mLaunched);
  // Deselection leaves the drone-out mode alone.
  van->Select();
  van->Deselect();
  EXPECT_EQ(Enabled(*van), Names{"CallDrone"});
  EXPECT_FALSE(Check("SendDrone", van, van));
  van->ClearActions();
  ASSERT_TRUE(Give("CallDrone", van, van));
  EXPECT_EQ(NamesOf(*drone), Names{"EActionLoadUpIntoVehicle"});
}

// --- The fire drone ---

// CallDroneFW's partner: the nearest free fire drone for a carrier, the nearest empty carrier for
// a drone; both wait for the stowing, uncontrollable, even when the push was refused.
TEST_F(DroneCommandScene, CallDroneFWPairsDroneAndCarrier) {
  EVehicle* carrier = AddTyped(drone_commands::kFireDroneCarrier, {});
  EVehicle* farCarrier = AddTyped(drone_commands::kFireDroneCarrier, {5000.0f, 0.0f, 0.0f});
  EVehicle* near = AddFlyingDrone(drone_commands::kFireDrone, {0.0f, 600.0f, 0.0f});
  EVehicle* far = AddFlyingDrone(drone_commands::kFireDrone, {0.0f, 1600.0f, 0.0f});
  near->SetControllable(true, false);
  EXPECT_TRUE(Check("CallDroneFW", carrier, carrier));
  EXPECT_TRUE(Check("CallDroneFW", carrier, far));
  EXPECT_TRUE(Check("CallDroneFW", near, carrier));
  EXPECT_TRUE(Check("CallDroneFW", near, near));
  EXPECT_FALSE(Check("CallDroneFW", carrier, farCarrier));
  EXPECT_FALSE(Check("CallDroneFW", carrier, nullptr));
  far->SetDestroyed(true);
  far->TurnIntoWreck();
  EXPECT_FALSE(Check("CallDroneFW", carrier, far));
  ASSERT_TRUE(Give("CallDroneFW", carrier, carrier));
  EXPECT_EQ(NamesOf(*near), Names{"EActionLoadUpIntoVehicle"});
  EXPECT_FALSE(near->IsControllable());
  EXPECT_FALSE(carrier->IsControllable());
  // A drone called to itself picks the nearer empty carrier and flies there itself.
  near->ClearActions();
  carrier->SetControllable(true, false);
  ASSERT_TRUE(Give("CallDroneFW", near, near));
  const auto* stow = dynamic_cast<const EActionLoadUpIntoVehicle*>(near->GetCurrentAction());
  ASSERT_NE(stow, nullptr);
  EXPECT_EQ(stow->GetCarrierId(), carrier->GetId());
  EXPECT_TRUE(farCarrier->IsControllable());
  // A refused push still takes control from both.
  near->ClearActions();
  near->SetControllable(true, false);
  carrier->SetControllable(true, false);
  carrier->AttachObject(far);  // the carrier is full: the drone's stowing refuses to start
  Command("CallDroneFW").PushActionsDispatch(near, carrier, 0);
  EXPECT_FALSE(near->IsControllable());
  EXPECT_FALSE(carrier->IsControllable());
  // SendDroneFW only on a carrier of a fire drone; the carrier opens and no mode is set.
  carrier->SetControllable(true, false);
  EXPECT_FALSE(Check("SendDroneFW", farCarrier, farCarrier));
  ASSERT_TRUE(Give("SendDroneFW", carrier, carrier));
  EXPECT_EQ(NamesOf(*carrier), Names{"EActionStartFWDrone"});
}

// --- Catching ---

// CatchPerson keeps the officer catching through deselection; UncatchPerson gives his commands
// back and releases every person following him, himself too, stopping their walks and waits only.
TEST_F(DroneCommandScene, UncatchPersonReleasesEveryFollowerAndTheOfficer) {
  EPerson* officer = AddUnit({"GetMegaphone", "CatchPerson", "UncatchPerson", "PutInCar", "MoveTo", "Arrest"},
                             {0.0f, 0.0f, 0.0f}, EQUIP_MEGAPHONE);
  EPerson* other = AddUnit({"CatchPerson"}, {900.0f, 0.0f, 0.0f}, EQUIP_MEGAPHONE);
  EXPECT_FALSE(Check("CatchPerson", officer, nullptr));
  EXPECT_FALSE(Check("CatchPerson", officer, other));
  EXPECT_FALSE(Check("UncatchPerson", officer, officer));  // not catching yet
  ASSERT_TRUE(Give("CatchPerson", officer, officer));
  EXPECT_EQ(Enabled(*officer), (Names{"MoveTo", "PutInCar", "UncatchPerson"}));
  EXPECT_EQ(NamesOf(*officer), Names{"EActionTag"});
  officer->GetActionList().Update();
  EXPECT_EQ(officer->mFollowLeaderId, officer->GetId());
  officer->Select();
  officer->Deselect();
  EXPECT_EQ(Enabled(*officer), (Names{"MoveTo", "PutInCar", "UncatchPerson"}));
  // Three followers: one waiting, one walking, one busy otherwise; one follows someone else.
  EPerson* waiting = AddCivilian({100.0f, 0.0f, 0.0f});
  EPerson* walking = AddCivilian({200.0f, 0.0f, 0.0f});
  EPerson* busy = AddCivilian({300.0f, 0.0f, 0.0f});
  EPerson* elsewhere = AddCivilian({400.0f, 0.0f, 0.0f});
  for (EPerson* follower : {waiting, walking, busy}) follower->SetFollowLeader(officer->GetId());
  elsewhere->SetFollowLeader(other->GetId());
  ASSERT_NE(waiting->PushAction<EActionWait>(APM_APPEND, 10.0f), nullptr);
  ASSERT_NE(walking->PushAction<EActionFindPath>(APM_APPEND, 900.0f, 900.0f, 0.0f, 0.0f), nullptr);
  ASSERT_NE(busy->PushAction<EActionTag>(APM_APPEND, "busy"), nullptr);
  ASSERT_NE(elsewhere->PushAction<EActionWait>(APM_APPEND, 10.0f), nullptr);
  EXPECT_EQ(drone_commands::FollowersOf(officer->GetId()),
            (std::vector<int32_t>{officer->GetId(), waiting->GetId(), walking->GetId(), busy->GetId()}));
  ASSERT_TRUE(Give("UncatchPerson", officer, officer));
  EXPECT_EQ(Enabled(*officer), (Names{"Arrest", "CatchPerson", "GetMegaphone", "MoveTo", "PutInCar", "UncatchPerson"}));
  for (EPerson* released : {officer, waiting, walking, busy}) EXPECT_EQ(released->mFollowLeaderId, -1);
  EXPECT_TRUE(NamesOf(*waiting).empty());
  EXPECT_TRUE(NamesOf(*walking).empty());
  EXPECT_EQ(NamesOf(*busy), Names{"EActionTag"});
  EXPECT_EQ(elsewhere->mFollowLeaderId, other->GetId());
  EXPECT_EQ(NamesOf(*elsewhere), Names{"EActionWait"});
  // Without the megaphone, or with a companion, there is nothing to catch with.
  other->SetEquipment(0);
  EXPECT_FALSE(Check("CatchPerson", other, other));
  other->SetEquipment(EQUIP_MEGAPHONE);
  other->mCompanionID = elsewhere->GetId();
  EXPECT_FALSE(Check("CatchPerson", other, other));
  other->mCompanionID = -1;
  other->SetVehicleId(12345);
  EXPECT_TRUE(Command("CatchPerson").CheckCallerDispatch(other));
  EXPECT_FALSE(Check("CatchPerson", other, other));
  other->SetVehicleId(-1);
}

// --- Equipment out of nothing ---

// The four plain commands accept any target or none; GetGloves only the unit itself, and only
// while the panel has no object under the cursor. Each takes its kind without a source.
TEST_F(DroneCommandScene, EquipmentCommandsTargetsAndPushes) {
  struct Row {
    const char* name;
    uint32_t kind;
    bool onlySelf;
  };
  const Row rows[] = {{"GetBarrierTape", EQUIP_BARRIERTAPE, false},
                      {"GetHandcuffs", EQUIP_HANDCUFFS, false},
                      {"GetMegaphone", EQUIP_MEGAPHONE, false},
                      {"GetRedirectSign", EQUIP_REDIRECTSIGN, false},
                      {"GetGloves", EQUIP_GLOVES, true}};
  EPerson* officer = AddUnit({}, {0.0f, 0.0f, 0.0f});
  EPerson* civilian = AddCivilian({300.0f, 0.0f, 0.0f});
  EVehicle* car = AddTyped(14, {0.0f, 600.0f, 0.0f});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    officer->SetEquipment(0);
    officer->ClearActions();
    EXPECT_TRUE(Command(row.name).CheckCallerDispatch(officer));
    EXPECT_TRUE(Check(row.name, officer, officer));
    for (EGenericObject* target : {static_cast<EGenericObject*>(nullptr), static_cast<EGenericObject*>(civilian),
                                   static_cast<EGenericObject*>(car)})
      EXPECT_EQ(Check(row.name, officer, target), !row.onlySelf);
    SetCommandPanelObjectUnderCursor(true);
    EXPECT_EQ(Check(row.name, officer, officer), !row.onlySelf);
    SetCommandPanelObjectUnderCursor(false);
    // Refusals: the kind already carried, a companion, aboard a vehicle.
    officer->SetEquipment(row.kind);
    EXPECT_FALSE(Check(row.name, officer, officer));
    officer->SetEquipment(0);
    officer->mCompanionID = civilian->GetId();
    EXPECT_FALSE(Check(row.name, officer, officer));
    officer->mCompanionID = -1;
    officer->SetVehicleId(car->GetId());
    EXPECT_FALSE(Check(row.name, officer, officer));
    officer->SetVehicleId(-1);
    EXPECT_FALSE(Command(row.name).CheckCallerDispatch(car));
    ASSERT_TRUE(Give(row.name, officer, officer));
    EXPECT_EQ(NamesOf(*officer), Names{"EActionGetEquipment"});
    for (int tick = 0; tick < 200 && officer->HasActions(); ++tick) officer->GetActionList().Update();
    EXPECT_EQ(officer->GetEquipment(), row.kind);
  }
}

// --- Save ---

class SaveScene : public DroneCommandScene {
 protected:
  void SetUp() override {
    DroneCommandScene::SetUp();
    // The upper-floor house at (0, 1000): its entrance 300 up; its waiting civilian named "waiting".
    house = AddHouse({0.0f, 1000.0f, 0.0f}, 300.0f);
    waiting = AddCivilian({0.0f, 1000.0f, 300.0f});
    waiting->SetName(BLWString(u"waiting"));
    waiting->SetOpenHouse(house);
    house->mLinkName2 = BLWString(u"waiting");
    house->mLinkEnabled2 = true;
    other = AddCivilian({50.0f, 1000.0f, 300.0f});
    other->SetOpenHouse(house);
    ladderVehicle = AddTyped(VT_DLK, {0.0f, 400.0f, 0.0f});
    ladder = dynamic_cast<EVehicleFunctionDLK*>(ladderVehicle->GetFunction());
    ASSERT_NE(ladder, nullptr);
  }

  EOpenHouse* house = nullptr;
  EPerson* waiting = nullptr;
  EPerson* other = nullptr;
  EVehicle* ladderVehicle = nullptr;
  EVehicleFunctionDLK* ladder = nullptr;
};

// Save on a person only for the one the house's rescue link names; on the house while someone
// reachable is inside and it has no ground entrance.
TEST_F(SaveScene, SaveTakesOnlyTheRescueLinkedPersonAndUpperFloorHouses) {
  EXPECT_TRUE(Command("Save").CheckCallerDispatch(ladderVehicle));
  EXPECT_TRUE(Check("Save", ladderVehicle, waiting));
  EXPECT_FALSE(Check("Save", ladderVehicle, other));
  EXPECT_TRUE(Check("Save", ladderVehicle, house));
  EXPECT_FALSE(Check("Save", ladderVehicle, nullptr));
  EVehicle* engine = AddTyped(8, {0.0f, -400.0f, 0.0f});
  EXPECT_FALSE(Command("Save").CheckCallerDispatch(engine));
  EXPECT_FALSE(Check("Save", engine, house));
  // The linked person out of reach makes the house refused too.
  waiting->SetFlag(OF_BLOCKED);
  EXPECT_FALSE(Check("Save", ladderVehicle, waiting));
  EXPECT_FALSE(Check("Save", ladderVehicle, house));
  waiting->ClearFlag(OF_BLOCKED);
  // A house on the ground is entered, not saved from.
  EOpenHouse* shop = AddHouse({3000.0f, 0.0f, 0.0f}, 0.0f);
  EPerson* shopper = AddCivilian({3000.0f, 0.0f, 0.0f});
  shopper->SetOpenHouse(shop);
  EXPECT_FALSE(Check("Save", ladderVehicle, shop));
  // Issued on the person: the ladder drives to the house and saves there.
  ASSERT_TRUE(Give("Save", ladderVehicle, waiting));
  const Names names = NamesOf(*ladderVehicle);
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.back(), "EActionInstallAndSaveWithDLK");
  EXPECT_NE(std::find(names.begin(), names.end(), "EActionFindPath"), names.end());
}

// The pushes by the ladder's state, on the house and on the ladder itself (which has no approach
// point: it lowers its basket and packs up where it stands, then saves there).
TEST_F(SaveScene, SavePushesByTheLadderState) {
  struct Case {
    const char* what;
    bool installed;
    bool raised;
    bool atItself;
    Names expected;
  };
  const Case cases[] = {
      {"at rest, the house", false, false, false, {"EActionFindPath", "EActionInstallAndSaveWithDLK"}},
      {"installed, the house", true, false, false,
       {"EActionDeinstall", "EActionFindPath", "EActionInstallAndSaveWithDLK"}},
      {"raised, the house", true, true, false,
       {"EActionBasketDown", "EActionDeinstall", "EActionFindPath", "EActionInstallAndSaveWithDLK"}},
      {"at rest, itself", false, false, true, {"EActionInstallAndSaveWithDLK"}},
      {"installed, itself", true, false, true, {"EActionDeinstall", "EActionInstallAndSaveWithDLK"}},
      {"raised, itself", true, true, true, {"EActionBasketDown", "EActionDeinstall", "EActionInstallAndSaveWithDLK"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ladderVehicle->ClearActions();
    ladder->mInstalled = c.installed;
    ladder->mRaised = c.raised;
    EGenericObject* target = c.atItself ? static_cast<EGenericObject*>(ladderVehicle) : house;
    ASSERT_TRUE(Command("Save").CheckCallerDispatch(ladderVehicle));
    Command("Save").PushActionsDispatch(ladderVehicle, target, 0);
    Names names = NamesOf(*ladderVehicle);
    // The move to the house may be planned as several steps.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    EXPECT_EQ(names, c.expected);
    const auto* save = dynamic_cast<const EActionInstallAndSaveWithDLK*>(
        ladderVehicle->FindAction("EActionInstallAndSaveWithDLK"));
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->GetTargetId(), c.atItself ? ladderVehicle->GetId() : house->GetId());
  }
  ladderVehicle->ClearActions();
  // No module, or another vehicle's type remembered: nothing.
  EVehicle* engine = AddTyped(8, {0.0f, -400.0f, 0.0f});
  EXPECT_FALSE(Command("Save").CheckCallerDispatch(engine));
  Command("Save").PushActionsDispatch(ladderVehicle, house, 0);
  EXPECT_TRUE(NamesOf(*ladderVehicle).empty());
}

// --- Mission 12's rooms ---

TEST_F(DroneCommandScene, M12EnterRoomOnlyInMission12) {
  EPerson* officer = AddUnit({}, {0.0f, 0.0f, 0.0f});
  auto doorPrototype = std::make_unique<Prototype>(Prototype::PT_OBJECT_6, "mod:Prototypes/Objects/door.zqp");
  auto* door = static_cast<EObject*>(scene->AddActor(new EObject(doorPrototype.get()), false));
  door->mPosition = {500.0f, 0.0f, 0.0f};
  made.push_back(door);
  EXPECT_FALSE(Command("M12EnterRoom").CheckGroupVisibilityDispatch(officer));
  // Another mission, even one of index 12 that is no mission 12, and a mission 12 without the
  // door in its rooms: refused.
  EXPECT_FALSE(Check("M12EnterRoom", officer, door));
  vehicleMission.SetMissionIndex(12);
  EXPECT_FALSE(Check("M12EnterRoom", officer, door));
  EMission12 mission12;
  vehicleSession.mission = &mission12;
  EXPECT_FALSE(Check("M12EnterRoom", officer, door));
  mission12.AddRoomDoor(door->GetId(), {700.0f, 50.0f, 0.0f, 1.0f});
  EXPECT_TRUE(Check("M12EnterRoom", officer, door));
  EXPECT_FALSE(Check("M12EnterRoom", officer, nullptr));
  EXPECT_FALSE(Check("M12EnterRoom", officer, officer));
  officer->SetEquipment(EQUIP_FIREHOSE);
  EXPECT_FALSE(Check("M12EnterRoom", officer, door));
  officer->SetEquipment(0);
  ASSERT_TRUE(Give("M12EnterRoom", officer, door));
  EXPECT_FALSE(NamesOf(*officer).empty());
  // The same door once the mission is no longer 12 moves nobody.
  officer->ClearActions();
  mission12.SetMissionIndex(13);
  Command("M12EnterRoom").PushActionsDispatch(officer, door, 0);
  EXPECT_TRUE(NamesOf(*officer).empty());
  vehicleSession.mission = &vehicleMission;
  vehicleMission.SetMissionIndex(-1);
}

}  // namespace
