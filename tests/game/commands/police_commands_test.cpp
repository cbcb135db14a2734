// The police commands over the vehicle tests' world with enterable houses, a turntable ladder and
// a mission whose range and arrest hooks the tests set: the rows' settings and the panel groups by
// what the officer leads and holds; the sharp shooter's aim, the aimed shots in front of the
// running aim, their range and the house rule; Arrest's handcuffs and suspects; DriveAwayPerson's
// tackle of a gangster, its lead of a civilian and its way in from the ladder's basket; LeadAway
// with and without the gloves; the gun drawn and holstered with what the officer held; the flash
// grenade thrown from near and far; ReleaseArrested's marker; Redirect only as a button; the
// questions and negotiations by target; the command the panel arms over a hovered person.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "baselib/console.h"
#include "game/actions/action.h"
#include "game/actions/action_list.h"
#include "game/actions/action_registry.h"
#include "game/actions/arrest_action.h"
#include "game/actions/equipment_actions.h"
#include "game/actions/fight_actions.h"
#include "game/actions/find_path.h"
#include "game/actions/move_action.h"
#include "game/actions/throw_actions.h"
#include "game/commands/command.h"
#include "game/commands/command_cursor.h"
#include "game/commands/object_handle.h"
#include "game/commands/police_commands.h"
#include "game/session/command_panel.h"
#include "game/objects/house_prototype.h"
#include "game/objects/object.h"
#include "game/objects/open_house.h"
#include "game/persons/person_role.h"
#include "game/vehicles/function_dlk.h"
#include "tests/support/recording_console.h"
#include "tests/game/commands/command_world.h"
#include "tests/vehicles/vehicle_world.h"

namespace {

using PoliceNames = commandworld::ActionNames;

// A mission whose command range and arrest override the tests set.
class PoliceMission : public vehicleworld::Mission {
 public:
  float GetCommandRange(int32_t, int32_t) override { return range; }
  bool IsCommandTargetSpecial(int32_t targetId) override { return targetId == specialTarget; }
  float range = 0.0f;
  int32_t specialTarget = -2;
};

class PoliceCommandScene : public commandworld::Scene {
 protected:
  void SetUp() override {
    commandworld::Scene::SetUp();
    vehicleSession.mission = &mission;
  }

  EPerson* AddOfRole(int32_t role, int32_t department, std::vector<const char*> commands, const eng::Vec3& at) {
    personworld::PrototypeTraits traits;
    traits.role = role;
    traits.squadType = department;
    traits.commands = std::move(commands);
    return AddPersonOf(traits, at);
  }
  // A police officer offering the commands, with the equipment in hand.
  EPerson* AddOfficer(const eng::Vec3& at, uint32_t equipment = 0, std::vector<const char*> commands = {}) {
    if (commands.empty())
      commands = {"Arrest", "LeadAway", "DriveAwayPerson", "ReleaseArrested", "DrawWeapon", "HolsterWeapon", "Shoot"};
    EPerson* officer = AddOfRole(PRT_SQUAD, 2, std::move(commands), at);
    officer->SetEquipment(static_cast<int32_t>(equipment));
    return officer;
  }
  EPerson* AddSharpShooter(const eng::Vec3& at) {
    return AddOfRole(PRT_SQUAD, 2, {"Aim", "AimedShot", "AimEnd"}, at);
  }
  EPerson* AddGangster(const eng::Vec3& at) { return AddOfRole(PRT_GANGSTER, 0, {}, at); }
  EPerson* AddCivilian(const eng::Vec3& at) { return AddOfRole(PRT_CIVILIAN, 0, {}, at); }
  // An enterable house whose entrance stands at the height (100 and more: no ground entrance).
  EOpenHouse* AddHouse(const eng::Vec3& at, float doorHeight = 0.0f) {
    return AddEnterableHouse(at, doorHeight, commandworld::kShopHouse);
  }
  static void Lead(EPerson* leader, EPerson* led) {
    leader->mCompanionID = led->GetId();
    led->mLinkedID1 = leader->GetId();
  }

  PoliceMission mission;
};

// --- The rows' settings ---

using PoliceCommandRows = commandworld::RowsConsole;

TEST_F(PoliceCommandRows, SettingsPriorityAndGroups) {
  ECommandRegistry registry;
  ECommandRegistry::CreateAllCommands();
  struct Row {
    const char* name;
    int32_t kinds;
    uint32_t flags;
    int32_t highlight;
    int32_t group;
    bool leader;
    int32_t click;
    int priority;
    const char16_t* cursor;  // the cursor file ends with this
  } const rows[] = {
      {"Aim", 16, 0x80000000u, 51, 0, false, 600, 2, u"aim.dds"},
      {"AimedShot", 16, 0x8000040u, 48, 0, false, 0, 2, u"shoot.dds"},
      {"AimEnd", 16, 0x80000000u, 52, 0, false, 600, 2, u"aimed.dds"},
      {"Arrest", 16, 0x2A000000u, 41, 1, true, 0, 2, u"arrest.dds"},
      {"AskPerson", 16, 0x28000000u, 37, 0, false, 600, 2, u"askperson.dds"},
      {"DrawWeapon", 16, 0x80000000u, 47, 8, true, 700, 2, u"drawweapon.dds"},
      {"DriveAwayPerson", 16, 0x2A000000u, 55, 1, true, 0, 4, u"leadaway.dds"},
      {"HolsterWeapon", 16, 0x80000000u, 49, 8, false, 700, 2, u"holsterweapon.dds"},
      {"LeadAway", 16, 0x2A000000u, 55, 1, true, 0, 2, u"leadaway.dds"},
      {"Negotiate", 0x2010, 0, -1, 0, false, 700, 2, u"negotiate.dds"},
      {"Redirect", -1, 0x80000000u, -1, 17, false, 0, -1, u"redirect.dds"},
      {"ReleaseArrested", 16, 0, 46, 1, false, 600, 2, u"releasearrested.dds"},
      {"Shoot", 16, 0x8000840u, 48, 0, false, 700, 2, u"shoot.dds"},
      {"Throw", 16, 0, 50, 0, false, 600, 2, u"grenade.dds"},
      {"TutThrow", 2, 0x400u, -1, 0, false, 0, 2, u"throw.dds"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ECommand* command = ECommandRegistry::Find(row.name);
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->mTargetKinds, row.kinds);
    EXPECT_EQ(command->mTargetFlags, row.flags);
    EXPECT_EQ(command->mHighlightIcon, row.highlight);
    EXPECT_EQ(command->mGroup, row.group);
    EXPECT_EQ(command->mGroupLeader, row.leader);
    EXPECT_EQ(command->mClickPriority, row.click);
    EXPECT_EQ(command->GetCursorPriority(), row.priority);
    EXPECT_EQ(command->IsPanelOnly(), std::string(row.name) == "Redirect");
    const std::u16string cursor(command->mCursorFile.GetText() != nullptr ? command->mCursorFile.GetText() : u"");
    const std::u16string wanted(row.cursor);
    if (cursor.find(u"missing") == std::u16string::npos) {
      std::u16string lower = cursor;
      for (char16_t& c : lower) c = c < 128 ? static_cast<char16_t>(std::tolower(static_cast<int>(c))) : c;
      EXPECT_TRUE(lower.size() >= wanted.size() && lower.compare(lower.size() - wanted.size(), wanted.size(), wanted) == 0);
    }
  }
  EXPECT_TRUE(ECommandRegistry::Find("AimedShot")->mStaysArmed);
  EXPECT_TRUE(ECommandRegistry::Find("Negotiate")->mNeedsPickedTarget);
  EXPECT_TRUE(ECommandRegistry::Find("Throw")->mNeedsPickedTarget);
  EXPECT_FALSE(ECommandRegistry::Find("TutThrow")->mShowHighlight);
  EXPECT_TRUE(ECommandRegistry::Find("DrawWeapon")->mPreferredByClickScheme);
  EXPECT_TRUE(ECommandRegistry::Find("HolsterWeapon")->mPreferredByClickScheme);
}

// --- The panel slots ---

TEST_F(PoliceCommandScene, GroupOneShowsTheLeadingCommandsOrReleaseAndGroupEightByTheGun) {
  EPerson* officer = AddOfficer({0.0f, 0.0f, 0.0f});
  EPerson* civilian = AddCivilian({200.0f, 0.0f, 0.0f});
  const char* leading[] = {"Arrest", "LeadAway", "DriveAwayPerson"};
  for (const char* name : leading) EXPECT_TRUE(Command(name).CheckGroupVisibilityDispatch(officer)) << name;
  EXPECT_FALSE(Command("ReleaseArrested").CheckGroupVisibilityDispatch(officer));
  Lead(officer, civilian);
  for (const char* name : leading) EXPECT_FALSE(Command(name).CheckGroupVisibilityDispatch(officer)) << name;
  EXPECT_TRUE(Command("ReleaseArrested").CheckGroupVisibilityDispatch(officer));

  // Group 8: DrawWeapon while no real equipment is held (the gloves and the signal are none),
  // HolsterWeapon while the gun is.
  struct Case {
    uint32_t equipment;
    bool draw;
    bool holster;
  } const cases[] = {{0, true, false}, {0x200000, true, false}, {4096, true, false},
                     {0x800000, false, false}, {128, false, false}, {64, false, true}};
  for (const Case& c : cases) {
    officer->SetEquipment(static_cast<int32_t>(c.equipment));
    EXPECT_EQ(Command("DrawWeapon").CheckGroupVisibilityDispatch(officer), c.draw) << c.equipment;
    EXPECT_EQ(Command("HolsterWeapon").CheckGroupVisibilityDispatch(officer), c.holster) << c.equipment;
  }
}

// --- The sharp shooter ---

TEST_F(PoliceCommandScene, AimedShotStaysArmedAndGoesInFrontOfTheRunningAim) {
  EPerson* shooter = AddSharpShooter({0.0f, 0.0f, 0.0f});
  EPerson* first = AddGangster({800.0f, 0.0f, 0.0f});
  EPerson* second = AddGangster({0.0f, 900.0f, 0.0f});
  first->mFlags |= OF_SHOOTABLE;
  second->mFlags |= OF_SHOOTABLE;
  // Not aiming: no aimed shot, no end of aiming.
  EXPECT_FALSE(Command("AimedShot").CheckCallerDispatch(shooter));
  EXPECT_FALSE(Check("AimedShot", shooter, first));
  EXPECT_FALSE(Check("AimEnd", shooter, shooter));
  ASSERT_TRUE(Give("Aim", shooter, shooter));
  EXPECT_EQ(NamesOf(*shooter), PoliceNames{"EActionPrepareAim"});
  // Aiming already: no second aim.
  EXPECT_FALSE(Command("Aim").CheckCallerDispatch(shooter));
  EXPECT_TRUE(Command("AimedShot").CheckCallerDispatch(shooter));

  ASSERT_TRUE(Give("AimedShot", shooter, first));
  EXPECT_EQ(NamesOf(*shooter), (PoliceNames{"EActionShoot", "EActionPrepareAim"}));
  EXPECT_FALSE(Check("AimedShot", shooter, second)) << "not aiming while the shot runs";
  // The shot ends; the aim runs again and takes the next click without the button.
  shooter->GetActionList().RemoveCurrent();
  ASSERT_TRUE(Give("AimedShot", shooter, second));
  EXPECT_EQ(NamesOf(*shooter), (PoliceNames{"EActionShoot", "EActionPrepareAim"}));
  // While a shot is queued the shooter may not take aim anew.
  shooter->GetActionList().RemoveLast();
  EXPECT_FALSE(Command("Aim").CheckCallerDispatch(shooter));
  shooter->ClearActions();

  ASSERT_TRUE(Give("Aim", shooter, shooter));
  ASSERT_TRUE(Give("AimEnd", shooter, shooter));
  EXPECT_EQ(NamesOf(*shooter), PoliceNames{"EActionAimEnd"});
}

TEST_F(PoliceCommandScene, AimedShotRangeByTheMissionAndTheHouseRule) {
  EPerson* shooter = AddSharpShooter({0.0f, 0.0f, 0.0f});
  EPerson* target = AddGangster({0.0f, 0.0f, 0.0f});
  target->mFlags |= OF_SHOOTABLE;
  ASSERT_TRUE(Give("Aim", shooter, shooter));
  // Places the target so that its edge distance from the shooter is `edge`.
  Stand(*shooter, {0.0f, 0.0f, 0.0f});
  const auto at = [&](float edge) {
    Stand(*target, {1000.0f, 0.0f, 0.0f});
    const GameObject from(shooter);
    const GameObject to(target);
    const float now = from.GetEdgeDistance2D(&to);
    Stand(*target, {1000.0f + edge - now, 0.0f, 0.0f});
    EXPECT_NEAR(from.GetEdgeDistance2D(&to), edge, 0.5f);
  };
  struct Case {
    const char* what;
    float edge;
    float missionRange;
    bool accepted;
  } const cases[] = {
      {"within the default range", 2040.0f, 0.0f, true},
      {"beyond the default range", 2060.0f, 0.0f, false},
      {"beyond it, the mission reaching farther", 2060.0f, 3000.0f, true},
      {"within it, the mission reaching less", 900.0f, 500.0f, false},
  };
  for (const Case& c : cases) {
    at(c.edge);
    mission.range = c.missionRange;
    EXPECT_EQ(Check("AimedShot", shooter, target), c.accepted) << c.what;
  }
  mission.range = 0.0f;
  at(500.0f);
  ASSERT_TRUE(Check("AimedShot", shooter, target));
  // Both in the same house, or the target in another one, or the shooter in one.
  EOpenHouse* house = AddHouse({200.0f, 0.0f, 0.0f});
  EOpenHouse* other = AddHouse({600.0f, 0.0f, 0.0f});
  target->SetOpenHouse(house);
  EXPECT_FALSE(Check("AimedShot", shooter, target)) << "the target in a house, the shooter outside";
  shooter->SetOpenHouse(house);
  EXPECT_TRUE(Check("AimedShot", shooter, target)) << "both in the same house";
  target->SetOpenHouse(other);
  EXPECT_FALSE(Check("AimedShot", shooter, target)) << "in two houses";
  target->SetOpenHouse(nullptr);
  shooter->SetOpenHouse(nullptr);
}

// --- Arrest ---

TEST_F(PoliceCommandScene, ArrestNeedsExactlyTheHandcuffsAndAnUninjuredGangster) {
  EPerson* officer = AddOfficer({0.0f, 0.0f, 0.0f}, 0x800000);
  EPerson* gangster = AddGangster({300.0f, 0.0f, 0.0f});
  EPerson* civilian = AddCivilian({0.0f, 300.0f, 0.0f});
  EXPECT_TRUE(Command("Arrest").CheckCallerDispatch(officer));
  for (uint32_t equipment : {0u, 0x800000u | 64u, 64u, 0x200000u}) {
    officer->SetEquipment(static_cast<int32_t>(equipment));
    EXPECT_FALSE(Check("Arrest", officer, gangster)) << equipment;
  }
  officer->SetEquipment(0x800000);
  EXPECT_TRUE(Check("Arrest", officer, gangster));
  EXPECT_FALSE(Check("Arrest", officer, civilian));
  // The mission may name any target.
  mission.specialTarget = civilian->GetId();
  EXPECT_TRUE(Check("Arrest", officer, civilian));
  mission.specialTarget = -2;
  // Aboard a vehicle, or leading someone already, the officer arrests nobody.
  vehiclePrototypes.push_back(vehicleworld::MakeVehiclePrototype(vehicleworld::VehicleTraits().TaskType(14)));
  EVehicle* car = AddVehicle(vehiclePrototypes.back().get(), {-500.0f, 0.0f, 0.0f});
  made.push_back(car);
  officer->mVehicleId = car->GetId();
  EXPECT_FALSE(Check("Arrest", officer, gangster));
  EXPECT_FALSE(Command("Arrest").CheckCallerDispatch(officer));
  officer->mVehicleId = -1;

  ASSERT_TRUE(Give("Arrest", officer, gangster));
  EXPECT_EQ(ApproachKindOf(*officer), 25);
  auto* arrest = First<EActionArrestPerson>(*officer);
  ASSERT_NE(arrest, nullptr);
  EXPECT_EQ(arrest->GetTargetId(), gangster->GetId());
  EXPECT_TRUE(arrest->GetFight());
  EXPECT_EQ(NamesOf(*officer).back(), "EActionArrestPerson");
  // A hurt gangster is for the paramedics.
  gangster->mInjuryState = 1;
  EXPECT_FALSE(Check("Arrest", officer, gangster));
  gangster->mInjuryState = 0;
  // Through the mission's override a person of another role is arrested without the fight flag.
  mission.specialTarget = civilian->GetId();
  ASSERT_TRUE(Give("Arrest", officer, civilian));
  ASSERT_NE(First<EActionArrestPerson>(*officer), nullptr);
  EXPECT_FALSE(First<EActionArrestPerson>(*officer)->GetFight());
}

// --- DriveAwayPerson and LeadAway ---

TEST_F(PoliceCommandScene, DriveAwayPersonTacklesAGangsterAndLeadsACivilian) {
  EPerson* officer = AddOfficer({0.0f, 0.0f, 0.0f});
  EPerson* gangster = AddGangster({300.0f, 0.0f, 0.0f});
  EPerson* civilian = AddCivilian({0.0f, 300.0f, 0.0f});
  ASSERT_TRUE(Give("DriveAwayPerson", officer, gangster));
  EXPECT_EQ(NamesOf(*officer).back(), "EActionTurnTo");
  EXPECT_TRUE(Has(NamesOf(*officer), "EActionFistFight"));
  EXPECT_FALSE(Has(NamesOf(*officer), "EActionArrestPerson"));
  EXPECT_EQ(ApproachKindOf(*officer), 36);

  ASSERT_TRUE(Give("DriveAwayPerson", officer, civilian));
  EXPECT_FALSE(Has(NamesOf(*officer), "EActionFistFight"));
  auto* arrest = First<EActionArrestPerson>(*officer);
  ASSERT_NE(arrest, nullptr);
  EXPECT_FALSE(arrest->GetFight());
  EXPECT_EQ(arrest->GetTargetId(), civilian->GetId());
  EXPECT_EQ(ApproachKindOf(*officer), 36);

  // Refusals: real equipment in hand, a squad member, a hurt or drowning person, an animal.
  officer->SetEquipment(64);
  EXPECT_FALSE(Check("DriveAwayPerson", officer, civilian));
  officer->SetEquipment(0x200000);
  EXPECT_TRUE(Check("DriveAwayPerson", officer, civilian));
  officer->SetEquipment(0);
  EXPECT_FALSE(Check("DriveAwayPerson", officer, AddOfficer({-300.0f, 0.0f, 0.0f})));
  EXPECT_FALSE(Check("DriveAwayPerson", officer, AddOfRole(PRT_ANIMAL, 0, {}, {0.0f, -300.0f, 0.0f})));
  civilian->mInjuryState = 1;
  EXPECT_FALSE(Check("DriveAwayPerson", officer, civilian));
  civilian->mInjuryState = 0;
  // Into a house that can be entered only from above, not from the street.
  EOpenHouse* upper = AddHouse({0.0f, 1000.0f, 0.0f}, 300.0f);
  civilian->SetOpenHouse(upper);
  EXPECT_FALSE(Check("DriveAwayPerson", officer, civilian));
  EOpenHouse* shop = AddHouse({1000.0f, 0.0f, 0.0f});
  civilian->SetOpenHouse(shop);
  EXPECT_TRUE(Check("DriveAwayPerson", officer, civilian));
  civilian->SetOpenHouse(nullptr);
}

TEST_F(PoliceCommandScene, DriveAwayPersonFromTheRaisedBasketEntersTheHouseFirst) {
  EOpenHouse* house = AddHouse({0.0f, 1000.0f, 0.0f}, 300.0f);
  EPerson* civilian = AddCivilian({0.0f, 1000.0f, 300.0f});
  civilian->SetOpenHouse(house);
  vehiclePrototypes.push_back(vehicleworld::MakeVehiclePrototype(vehicleworld::VehicleTraits().TaskType(VT_DLK)));
  EVehicle* ladderVehicle = AddVehicle(vehiclePrototypes.back().get(), {0.0f, 400.0f, 0.0f});
  ladderVehicle->SetFunctionType(VT_NONE);
  ladderVehicle->SetFunctionType(VT_DLK);
  made.push_back(ladderVehicle);
  auto* ladder = dynamic_cast<EVehicleFunctionDLK*>(ladderVehicle->GetFunction());
  ASSERT_NE(ladder, nullptr);
  ladder->SetInstalled(true);
  ladder->SetTarget(house);
  EPerson* officer = AddOfficer({0.0f, 400.0f, 0.0f});
  ladder->SetBasketPerson(officer);
  officer->mVehicleId = ladderVehicle->GetId();

  // The basket still down: nobody is reached from it.
  EXPECT_FALSE(Check("DriveAwayPerson", officer, civilian));
  ladder->mRaised = true;
  ASSERT_TRUE(Give("DriveAwayPerson", officer, civilian));
  const PoliceNames names = NamesOf(*officer);
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.front(), "EActionEnterHouse");
  EXPECT_EQ(names.back(), "EActionArrestPerson");
  // A person in another house than the one the ladder holds is out of reach.
  EOpenHouse* other = AddHouse({2000.0f, 1000.0f, 0.0f}, 300.0f);
  civilian->SetOpenHouse(other);
  EXPECT_FALSE(Check("DriveAwayPerson", officer, civilian));
  civilian->SetOpenHouse(house);
  // A push without its target test (a script's) decides anew for its unit.
  officer->ClearActions();
  Command("DriveAwayPerson").PushActionsDispatch(officer, civilian, 0);
  EXPECT_EQ(NamesOf(*officer).front(), "EActionEnterHouse");
  ladder->SetBasketPerson(nullptr);
  officer->mVehicleId = -1;
}

TEST_F(PoliceCommandScene, LeadAwayFetchesTheGlovesWhenTheOfficerHasThem) {
  EPerson* officer = AddOfficer({0.0f, 0.0f, 0.0f}, 0, {"LeadAway", "GetGloves"});
  EPerson* civilian = AddCivilian({300.0f, 0.0f, 0.0f});
  ASSERT_TRUE(Give("LeadAway", officer, civilian));
  EXPECT_EQ(NamesOf(*officer).front(), "EActionGetEquipment");
  EXPECT_EQ(ApproachKindOf(*officer), 25);
  auto* lead = First<EActionArrestPerson>(*officer);
  ASSERT_NE(lead, nullptr);
  EXPECT_FALSE(lead->GetFight());
  // Wearing the gloves already: straight to the person.
  officer->SetEquipment(0x200000);
  ASSERT_TRUE(Give("LeadAway", officer, civilian));
  EXPECT_FALSE(Has(NamesOf(*officer), "EActionGetEquipment"));
  // Gangsters are arrested, not led; a person on a helicopter's rope stays.
  EXPECT_FALSE(Check("LeadAway", officer, AddGangster({0.0f, 300.0f, 0.0f})));
  civilian->mAirRescueState = 1;
  EXPECT_FALSE(Check("LeadAway", officer, civilian));
  civilian->mAirRescueState = 5;
  EXPECT_TRUE(Check("LeadAway", officer, civilian));
  civilian->mAirRescueState = 0;
}

// --- The gun ---

TEST_F(PoliceCommandScene, DrawAndHolsterKeepWhatTheOfficerHeld) {
  EPerson* officer = AddOfficer({0.0f, 0.0f, 0.0f}, 4096);
  ASSERT_TRUE(Give("DrawWeapon", officer, officer));
  EXPECT_EQ(officer->mHolsteredEquipment, 4096);
  EXPECT_EQ(NamesOf(*officer), PoliceNames{"EActionEquipWeapon"});
  officer->ClearActions();
  // The gun in hand: no second draw; the holster gives the signal back from the officer himself.
  officer->SetEquipment(64);
  EXPECT_FALSE(Check("DrawWeapon", officer, officer));
  ASSERT_TRUE(Give("HolsterWeapon", officer, officer));
  EXPECT_EQ(NamesOf(*officer), (PoliceNames{"EActionEquipWeapon", "EActionGetEquipment"}));
  auto* fetch = First<EActionGetEquipment>(*officer);
  ASSERT_NE(fetch, nullptr);
  EXPECT_EQ(fetch->GetKind(), 4096u);
  EXPECT_FALSE(fetch->IsFromVehicle());
  EXPECT_EQ(officer->mHolsteredEquipment, 0);
  officer->ClearActions();
  // Nothing remembered: the gun only goes away.
  ASSERT_TRUE(Give("HolsterWeapon", officer, officer));
  EXPECT_EQ(NamesOf(*officer), PoliceNames{"EActionEquipWeapon"});
  officer->SetEquipment(0);
  EXPECT_FALSE(Check("HolsterWeapon", officer, officer));
}

TEST_F(PoliceCommandScene, ShootTurnsFirstAndNeedsAFirearmOnFoot) {
  EPerson* officer = AddOfficer({0.0f, 0.0f, 0.0f});
  EPerson* gangster = AddGangster({500.0f, 0.0f, 0.0f});
  gangster->mFlags |= OF_SHOOTABLE;
  EXPECT_FALSE(Check("Shoot", officer, gangster));
  for (int32_t equipment : {64, 128}) {
    officer->SetEquipment(equipment);
    ASSERT_TRUE(Give("Shoot", officer, gangster)) << equipment;
    EXPECT_EQ(NamesOf(*officer), (PoliceNames{"EActionTurnTo", "EActionShoot"}));
  }
  EXPECT_FALSE(Check("Shoot", officer, officer));
}

// --- The flash grenade ---

TEST_F(PoliceCommandScene, ThrowFromAfarWalksToAPointShortOfTheTargetFirst) {
  EPerson* officer = AddOfficer({0.0f, 0.0f, 0.0f}, 32, {"Throw"});
  EPerson* gangster = AddGangster({0.0f, 0.0f, 0.0f});
  struct Case {
    float distance;
    bool walks;
  } const cases[] = {{1299.0f, false}, {1300.0f, true}, {2000.0f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    gangster->mPosition = {c.distance, 0.0f, 0.0f};
    SetCursorPosition({c.distance, 0.0f, 0.0f, 1.0f});
    ASSERT_TRUE(Give("Throw", officer, gangster));
    const PoliceNames names = NamesOf(*officer);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.back(), "EActionThrow");
    EXPECT_EQ(Has(names, "EActionTurnTo"), true);
    eng::Vec3 goal{};
    EXPECT_EQ(WalkGoal(*officer, goal), c.walks);
    if (c.walks) EXPECT_NEAR(goal.x, c.distance - 950.0f, 0.5f);
    else EXPECT_EQ(names.front(), "EActionTurnTo");
    auto* thrown = First<EActionThrow>(*officer);
    ASSERT_NE(thrown, nullptr);
    EXPECT_NEAR(thrown->GetTargetPoint().x, c.distance, 0.01f);
  }
  // Only uninjured civilians and gangsters, only with the grenade in hand.
  gangster->mInjuryState = 1;
  EXPECT_FALSE(Check("Throw", officer, gangster));
  gangster->mInjuryState = 0;
  EXPECT_FALSE(Check("Throw", officer, AddOfficer({100.0f, 0.0f, 0.0f})));
  officer->SetEquipment(0);
  EXPECT_FALSE(Check("Throw", officer, gangster));
  EXPECT_FALSE(Command("Throw").CheckCallerDispatch(officer));
}

TEST_F(PoliceCommandScene, TutThrowOnlyAtTheFieldGrenadeMark) {
  EPerson* officer = AddOfficer({0.0f, 0.0f, 0.0f}, 32, {"TutThrow"});
  auto* mark = static_cast<EObject*>(scene->AddActor(new EObject(), false));
  mark->mPosition = {400.0f, 0.0f, 0.0f};
  mark->mFlags |= OF_FLOTSAM;
  made.push_back(mark);
  SetCursorPosition({400.0f, 0.0f, 0.0f, 1.0f});
  EXPECT_FALSE(Check("TutThrow", officer, mark));
  mark->SetName(BLWString(u"Field_Grenade"));
  ASSERT_TRUE(Give("TutThrow", officer, mark));
  EXPECT_EQ(NamesOf(*officer), (PoliceNames{"EActionTurnTo", "EActionThrow"}));
  mark->mFlags &= ~static_cast<uint32_t>(OF_FLOTSAM);
  EXPECT_FALSE(Check("TutThrow", officer, mark));
}

// --- Letting go, traffic, talking ---

TEST_F(PoliceCommandScene, ReleaseArrestedMarksTheLedPersonNotTheOfficer) {
  EPerson* officer = AddOfficer({0.0f, 0.0f, 0.0f});
  EPerson* civilian = AddCivilian({60.0f, 0.0f, 0.0f});
  EPerson* stranger = AddCivilian({0.0f, 300.0f, 0.0f});
  ECommand& release = Command("ReleaseArrested");
  EXPECT_FALSE(Check("ReleaseArrested", officer, officer)) << "leading nobody";
  Lead(officer, civilian);
  EXPECT_TRUE(Check("ReleaseArrested", officer, officer));
  EXPECT_TRUE(Check("ReleaseArrested", officer, civilian));
  EXPECT_FALSE(Check("ReleaseArrested", officer, stranger));
  EXPECT_FALSE(release.CheckTargetForMarker(officer, officer, 0));
  EXPECT_TRUE(release.CheckTargetForMarker(officer, civilian, 0));
  EXPECT_FALSE(release.CheckTargetForMarker(officer, stranger, 0));
  ASSERT_TRUE(Give("ReleaseArrested", officer, civilian));
  EXPECT_EQ(NamesOf(*officer), PoliceNames{"EActionUnlinkPerson"});
}

TEST_F(PoliceCommandScene, RedirectIsGivenOnlyToTheOfficerWithTheSignal) {
  EPerson* officer = AddOfficer({0.0f, 0.0f, 0.0f}, 4096, {"Redirect"});
  EPerson* civilian = AddCivilian({300.0f, 0.0f, 0.0f});
  ECommand& redirect = Command("Redirect");
  EXPECT_LT(redirect.GetCursorPriority(), 0);
  EXPECT_TRUE(redirect.IsPanelOnly());
  EXPECT_TRUE(redirect.CheckCallerDispatch(officer));
  EXPECT_FALSE(Check("Redirect", officer, civilian));
  ASSERT_TRUE(Give("Redirect", officer, officer));
  EXPECT_EQ(NamesOf(*officer), PoliceNames{"EActionRedirect"});
  officer->SetEquipment(0);
  EXPECT_FALSE(redirect.CheckCallerDispatch(officer));
  EXPECT_FALSE(Check("Redirect", officer, officer));
}

TEST_F(PoliceCommandScene, AskPersonAndNegotiateByTarget) {
  EPerson* officer = AddOfficer({0.0f, 0.0f, 0.0f}, 0, {"AskPerson", "Negotiate"});
  EPerson* civilian = AddCivilian({300.0f, 0.0f, 0.0f});
  EPerson* gangster = AddGangster({0.0f, 300.0f, 0.0f});
  // No answers: nothing to ask.
  EXPECT_FALSE(Check("AskPerson", officer, civilian));
  scene->mDefaultMessageList = BLString("answers");
  scene->CreateMessageList(BLString("answers"));
  scene->AddMessage("answers", BLWString(u"He went that way."));
  civilian->mUseDefaultMessagePool = true;
  gangster->mUseDefaultMessagePool = true;
  ASSERT_TRUE(Give("AskPerson", officer, civilian));
  EXPECT_EQ(NamesOf(*officer).back(), "EActionAskPerson");
  EXPECT_EQ(ApproachKindOf(*officer), 25);
  EXPECT_FALSE(Check("AskPerson", officer, gangster));
  officer->SetEquipment(64);
  EXPECT_FALSE(Check("AskPerson", officer, civilian)) << "the gun in hand";
  officer->SetEquipment(0);

  // Negotiate: a gangster, a panicking civilian, an open house for the megaphone.
  EXPECT_FALSE(Check("Negotiate", officer, civilian));
  civilian->SetBehaviour(6);
  EXPECT_TRUE(Check("Negotiate", officer, civilian));
  ASSERT_TRUE(Give("Negotiate", officer, gangster));
  EXPECT_EQ(ApproachKindOf(*officer), 25);
  EXPECT_EQ(NamesOf(*officer).back(), "EActionNegotiate");
  EOpenHouse* house = AddHouse({1000.0f, 0.0f, 0.0f});
  EXPECT_FALSE(Check("Negotiate", officer, house));
  house->mFlags |= OF_MEGAPHONE;
  ASSERT_TRUE(Give("Negotiate", officer, house));
  EXPECT_EQ(ApproachKindOf(*officer), 15);
  gangster->mInjuryState = 1;
  EXPECT_FALSE(Check("Negotiate", officer, gangster));
  gangster->mInjuryState = 0;
}

// --- The command a hovered person arms ---

// The picking ray hits the object the test names.
class PolicePickWorld final : public CommandPanelWorld {
 public:
  bool TraceScreenPoint(float, float, eng::Vec3& point, EGenericObject*& object, int32_t& childId) override {
    if (hit == nullptr) return false;
    point = hit->mPosition;
    object = hit;
    childId = 0;
    return true;
  }
  bool TerrainUnderScreenPoint(float, float, eng::Vec3&) override { return false; }
  EGenericObject* hit = nullptr;
};

// The shipped officer offers both Negotiate and Arrest (in this order, and Arrest in a group, so
// that Negotiate comes first in the panel's order at equal cursor priority). An offender who
// flees or holds a firearm is arrested by the click; a person who stays put, unarmed, is talked
// to; an officer without the handcuffs can only talk.
TEST_F(PoliceCommandScene, TheHoveredPersonArmsArrestForAFleeingOrArmedOffenderElseNegotiate) {
  enum Target { kGangster, kFleeing, kArmed, kPanicking };
  const std::vector<const char*> officerCommands = {"MoveTo",   "EnterHouse",    "Negotiate",   "Arrest",
                                                    "LeadAway", "ReleaseArrested", "AskPerson", "CatchPerson",
                                                    "UncatchPerson", "Shoot"};
  const struct {
    const char* name;
    uint32_t officerHolds;
    Target target;
    const char* armed;
  } cases[] = {
      {"handcuffs, fleeing offender", 0x800000, kFleeing, "Arrest"},
      {"handcuffs, armed offender", 0x800000, kArmed, "Arrest"},
      {"handcuffs, gangster standing still unarmed", 0x800000, kGangster, "Negotiate"},
      {"handcuffs, panicking civilian", 0x800000, kPanicking, "Negotiate"},
      {"no handcuffs, fleeing offender", 0, kFleeing, "Negotiate"},
  };
  PolicePickWorld world;
  SetCommandPanelWorld(&world);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EPerson* officer = AddOfficer({0.0f, 0.0f, 0.0f}, c.officerHolds, officerCommands);
    officer->mPlayerUnit = true;
    officer->SetControllable(true, false);
    EPerson* person = c.target == kPanicking ? AddCivilian({300.0f, 0.0f, 0.0f}) : AddGangster({300.0f, 0.0f, 0.0f});
    if (c.target == kPanicking) person->SetBehaviour(6);
    if (c.target == kFleeing) person->GetRole()->SetEscaping(true);
    if (c.target == kArmed) person->SetEquipment(static_cast<int32_t>(EQUIP_GUN));
    scene->DeselectAll(false);
    ASSERT_TRUE(scene->Select(officer, false));
    world.hit = person;
    CommandPanel panel;
    panel.CollectCommands(1.0f, 1.0f, 0.0f, false);
    ASSERT_NE(panel.GetBlinkCommand(), nullptr);
    EXPECT_EQ(std::string(panel.GetBlinkCommand()->GetName().GetText()), c.armed);
    scene->DeselectAll(false);
  }
  SetCommandPanelWorld(nullptr);
}

}  // namespace
