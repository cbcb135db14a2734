// The script functions the built-in commands ask, over a scene built in code with real persons and
// vehicles: a command run by name in each session kind, the flag table of the category counters,
// the single-category and actor counts, and whether a person of each unit class can board.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/ambient.h"
#include "game/actions/action.h"
#include "game/actions/action_list.h"
#include "game/actions/action_registry.h"
#include "game/commands/command.h"
#include "game/commands/command_cursor.h"
#include "game/commands/game_script.h"
#include "game/commands/generic_object_handle.h"
#include "game/commands/handle_list.h"
#include "game/commands/person_handle.h"
#include "game/missions/mission.h"
#include "game/missions/mission_host.h"
#include "game/session/game.h"
#include "tests/game/commands/handle_world.h"

namespace {

// Counts its pushes and keeps the last caller and target identifiers.
class ScriptFunctionsPushCommand final : public ECommand {
 public:
  ScriptFunctionsPushCommand() : ECommand("ScriptFunctionsPush") {}
  void PushActions(const GameObject& caller, const GameObject& target, int32_t childId) override {
    ++pushes;
    callerId = caller.GetId();
    targetId = target.GetId();
    child = childId;
  }
  int pushes = 0;
  int32_t callerId = 0;
  int32_t targetId = 0;
  int32_t child = -1;
};

// The running mission whose counters the category queries read.
class ScriptFunctionsMission final : public EMission {};

class ScriptFunctionsHost final : public MissionHost {
 public:
  EMission* GetCurrentMission() const override { return mission; }
  EMission* mission = nullptr;
};

class ScriptFunctions : public handleworld::World {
 protected:
  void SetUp() override {
    handleworld::World::SetUp();
    host.mission = &counters;
    SetMissionHost(&host);
  }
  void TearDown() override {
    SetMissionHost(nullptr);
    handleworld::World::TearDown();
  }

  // A squad member of the department offering the commands, with its fire resistance.
  EPerson* AddUnit(int32_t department, std::vector<const char*> commands, float fireResistance,
                   std::vector<const char*> animations = {}) {
    EPerson* person = AddSquad(department, std::move(commands), {}, std::move(animations));
    person->mResistance[IR_FIRE] = fireResistance;
    return person;
  }
  // A squad vehicle of the type with the free seats.
  EVehicle* AddSeats(int32_t type, int32_t passengers, int32_t transport) {
    EVehicle* vehicle = AddVehicleOfType(type);
    vehicle->SetPassengerCapacity(passengers, true);
    vehicle->SetTransportCapacity(transport, true);
    return vehicle;
  }

  ScriptFunctionsMission counters;
  ScriptFunctionsHost host;
};

// ---------------------------------------------------------------------------------------------
// Commands by name

// The kinds 0, 1, 3, 9, 11 and 12 run the command; every other kind prints the refusal and
// pushes nothing. An unknown name prints its own line; an invalid caller answers false silently.
TEST_F(ScriptFunctions, ExecuteCommandBySessionKind) {
  static ScriptFunctionsPushCommand command;
  EPerson* caller = AddCivilian();
  EPerson* target = AddCivilian();
  const GenericObject callerHandle(caller);
  const GameObject targetHandle(target);
  for (int kind = 0; kind <= 12; ++kind) {
    vehicleSession.kind = kind;
    const bool allowed = kind == 0 || kind == 1 || kind == 3 || kind == 9 || kind == 11 || kind == 12;
    const int before = command.pushes;
    const size_t mark = console.Lines().size();
    EXPECT_EQ(GameScript::ExecuteCommand("scriptfunctionspush", callerHandle, &targetHandle), allowed) << kind;
    EXPECT_EQ(command.pushes, before + (allowed ? 1 : 0)) << kind;
    const std::vector<std::string> lines = LinesSince(mark);
    if (allowed) {
      EXPECT_TRUE(lines.empty()) << kind;
      EXPECT_EQ(command.callerId, caller->GetId());
      EXPECT_EQ(command.targetId, target->GetId());
      EXPECT_EQ(command.child, 0);
    } else {
      ASSERT_EQ(lines.size(), 1u) << kind;
      EXPECT_EQ(lines[0], "Game::ExecuteCommand() not allowed in multiplayer mode");
    }
  }

  vehicleSession.kind = 0;
  // Without a target the push gets an empty handle.
  EXPECT_TRUE(GameScript::ExecuteCommandOn("ScriptFunctionsPush", callerHandle));
  EXPECT_EQ(command.targetId, 0);

  size_t mark = console.Lines().size();
  EXPECT_FALSE(GameScript::ExecuteCommand("NoSuchCommand", callerHandle, nullptr));
  EXPECT_EQ(LinesSince(mark), std::vector<std::string>{"?Unknown GameObject command 'NoSuchCommand'"});

  const int before = command.pushes;
  mark = console.Lines().size();
  EXPECT_FALSE(GameScript::ExecuteCommand("ScriptFunctionsPush", GenericObject(), nullptr));
  scene->RemoveActor(caller);
  EXPECT_FALSE(GameScript::ExecuteCommand("ScriptFunctionsPush", callerHandle, nullptr)) << "removed caller";
  EXPECT_EQ(command.pushes, before);
  EXPECT_TRUE(LinesSince(mark).empty());
}

// A command that overrides only the object form of the push (here the dog handler's sending to
// the picked place) runs by name as a click runs it: its actions are pushed. A target handle whose
// object has left the scene is refused and pushes nothing.
// The game's own commands in a registry of their own, made once the world's commands are
// registered and kept until the scene and its persons (whose command entries name its commands)
// are gone.
class ScriptFunctionsGameCommands : public ScriptFunctions {
 protected:
  void SetUp() override {
    ScriptFunctions::SetUp();
    commands = std::make_unique<ECommandRegistry>();
    ECommandRegistry::CreateAllCommands();
    EnsureActionClassesRegistered();
  }
  std::unique_ptr<ECommandRegistry> commands;
};

TEST_F(ScriptFunctionsGameCommands, ExecuteCommandRunsTheObjectFormOfThePush) {
  EPerson* handler = AddSquad(2, {"SendDog"});
  EPerson* dog = AddCivilian({100.0f, 0.0f, 0.0f});
  EPerson* bystander = AddCivilian({300.0f, 0.0f, 0.0f});
  handler->mCompanionID = dog->GetId();
  const auto names = [](const EGenericObject& unit) {
    std::vector<std::string> list;
    const EActionList& actions = unit.GetActionList();
    for (int index = 0; index < actions.GetCount(); ++index)
      if (const EAction* action = actions.GetAt(index)) list.emplace_back(action->GetName());
    return list;
  };
  const GenericObject handlerHandle(handler);
  const GameObject bystanderHandle(bystander);

  ASSERT_TRUE(GameScript::ExecuteCommand("PickSendDogPosition", handlerHandle, &bystanderHandle));
  EXPECT_EQ(names(*handler),
            (std::vector<std::string>{"EActionUnlinkPerson", "EActionSwitchAnim", "EActionWait", "EActionSwitchAnim"}));
  EXPECT_FALSE(names(*dog).empty()) << "the dog runs to the place";

  handler->ClearActions();
  scene->RemoveActor(bystander);
  const size_t mark = console.Lines().size();
  EXPECT_FALSE(GameScript::ExecuteCommand("PickSendDogPosition", handlerHandle, &bystanderHandle))
      << "removed target";
  EXPECT_TRUE(names(*handler).empty());
  EXPECT_TRUE(LinesSince(mark).empty());
}

// ---------------------------------------------------------------------------------------------
// Category counters and counts

// Each of the 21 flags reads its own two counters and no other; 0x4000 and values of several
// bits have no name and answer false even when every counter is set.
TEST_F(ScriptFunctions, TheFlagTableReadsOneCounterPerFlag) {
  for (const ScriptFlagCategory& row : kScriptFlagCategories) {
    counters.ClearCounters();
    EXPECT_FALSE(GameScript::HasObjectsWithFlag(row.flag)) << row.objects;
    counters.SetCounter(row.objects, 2);
    for (const ScriptFlagCategory& other : kScriptFlagCategories) {
      EXPECT_EQ(GameScript::HasObjectsWithFlag(other.flag), other.flag == row.flag) << row.objects << " " << other.objects;
      EXPECT_FALSE(GameScript::HasNbObjectsWithFlag(other.flag)) << row.objects << " " << other.nbObjects;
    }
    counters.ClearCounters();
    counters.SetCounter(row.nbObjects, 1);
    EXPECT_TRUE(GameScript::HasNbObjectsWithFlag(row.flag)) << row.nbObjects;
    EXPECT_FALSE(GameScript::HasObjectsWithFlag(row.flag)) << row.nbObjects;
  }
  for (const ScriptFlagCategory& row : kScriptFlagCategories) {
    counters.SetCounter(row.objects, 1);
    counters.SetCounter(row.nbObjects, 1);
  }
  for (uint32_t flag : {0x0u, 0x1u, 0x2u, 0x4000u, 0xCu, 0x1000000u, 0xFFFFFFFFu}) {
    EXPECT_FALSE(GameScript::HasObjectsWithFlag(flag)) << flag;
    EXPECT_FALSE(GameScript::HasNbObjectsWithFlag(flag)) << flag;
  }
  // A counter of 0 or below is no object.
  counters.SetCounter("Usable Objects", 0);
  EXPECT_FALSE(GameScript::HasObjectsWithFlag(0x4));
  counters.SetCounter("Usable Objects", -3);
  EXPECT_FALSE(GameScript::HasObjectsWithFlag(0x4));
  // Without a running mission every query is false.
  host.mission = nullptr;
  EXPECT_FALSE(GameScript::HasNbObjectsWithFlag(0x8));
}

TEST_F(ScriptFunctions, SingleCategoriesUninjuredPersonsAndActorCounts) {
  EXPECT_FALSE(GameScript::HasDrowningPersons());
  counters.SetCounter("Drowning", 1);
  counters.SetCounter("Free TFMB", 1);
  counters.SetCounter("Installed Barriertape", 4);
  EXPECT_TRUE(GameScript::HasDrowningPersons());
  EXPECT_TRUE(GameScript::HasFreeTFMB());
  EXPECT_TRUE(GameScript::HasInstalledBarriertape());
  EXPECT_FALSE(GameScript::HasFreeFMB());
  EXPECT_FALSE(GameScript::HasPickableAnimal());

  struct Row {
    int persons;
    int injured;
    bool uninjured;
  } rows[] = {{0, 0, false}, {3, 3, false}, {3, 2, true}, {1, 0, true}};
  for (const Row& row : rows) {
    counters.SetCounter("Persons", row.persons);
    counters.SetCounter("Injured Persons", row.injured);
    EXPECT_EQ(GameScript::HasUninjuredPersons(), row.uninjured) << row.persons << " " << row.injured;
  }

  AddCivilian();
  AddCivilian();
  AddVehicleOfType(14);
  EXPECT_EQ(GameScript::CountActors(AK_PERSON), 2);
  EXPECT_EQ(GameScript::CountActors(AK_VEHICLE), 1);
  EXPECT_EQ(GameScript::CountActors(AK_TRIGGER), 0);
  // Kinds outside the listed registries, and masks of several kinds, count nothing.
  EXPECT_EQ(GameScript::CountActors(0x100000), 0);
  EXPECT_EQ(GameScript::CountActors(AK_PERSON | AK_VEHICLE), 0);
  EXPECT_EQ(GameScript::CountActors(0), 0);
}

// ---------------------------------------------------------------------------------------------
// Boarding

// A contaminated squad member boards only a decontamination vehicle (type 5): one transport seat
// alone, two while it carries or leads someone; escorting a contaminated person needs two.
TEST_F(ScriptFunctions, ContaminationNeedsTheDecontaminationVehicle) {
  EPerson* firefighter = AddUnit(1, {"Extinguish", "GetShears"}, 3999.0f);
  EPerson* victim = AddCivilian();
  firefighter->mContaminated[1] = true;
  const GameObject unit(firefighter);
  EXPECT_FALSE(GameScript::CanEnterSomeVehicle(unit)) << "no vehicle";
  EVehicle* other = AddSeats(200, 4, 4);
  EXPECT_FALSE(GameScript::CanEnterSomeVehicle(unit)) << "only type 5 takes a contaminated unit";
  EVehicle* decon = AddSeats(5, 0, 1);
  EXPECT_TRUE(GameScript::CanEnterSomeVehicle(unit));
  firefighter->mLinkedID1 = victim->GetId();  // carries the victim
  EXPECT_FALSE(GameScript::CanEnterSomeVehicle(unit)) << "one transport seat for two";
  decon->SetTransportCapacity(2, true);
  EXPECT_TRUE(GameScript::CanEnterSomeVehicle(unit));

  // A clean unit carrying a contaminated person: two transport seats of type 5 or nothing.
  firefighter->mContaminated[1] = false;
  victim->mContaminated[0] = true;
  EXPECT_TRUE(GameScript::CanEnterSomeVehicle(unit));
  decon->SetTransportCapacity(1, true);
  EXPECT_FALSE(GameScript::CanEnterSomeVehicle(unit)) << "the type 200 vehicle does not count";
  (void)other;

  EXPECT_FALSE(GameScript::CanEnterSomeVehicle(GameObject())) << "empty handle";
  EXPECT_FALSE(GameScript::CanEnterSomeVehicle(GameObject(other))) << "not a person";
}

// Every unit class with a vehicle of a fitting type (one passenger and one transport seat free),
// alone and escorting; the classes 3 to 6 refuse while escorting, the others need the transport
// seat only where their row asks for it.
TEST_F(ScriptFunctions, EachUnitClassBoardsItsVehicleTypes) {
  struct Row {
    int unitClass;
    int32_t department;
    std::vector<const char*> commands;
    float resistance;
    std::vector<const char*> animations;
    int32_t fitting;  // a vehicle type the class boards
    int32_t other;    // a vehicle type it does not board
    bool escorting;   // the answer with a companion
  };
  const std::vector<const char*> sharpShooter = {"Aim", "GetFlashgrenade", "Shoot", "Arrest", "ScoutHouse"};
  const Row rows[] = {
      {2, 4, {"Repair", "Use"}, 0.0f, {}, 102, 14, true},
      {3, 1, {"Extinguish", "GetShears"}, 3999.0f, {}, 200, 20, false},
      {3, 1, {"Extinguish", "GetShears"}, 3999.0f, {}, 5, 20, false},
      {3, 1, {"Extinguish", "GetShears"}, 3999.0f, {}, 11, 20, false},
      {4, 1, {"Extinguish", "GetShears"}, 4000.0f, {}, 7, 14, false},
      {5, 1, {"Extinguish"}, 5000.0f, {}, 5, 3, false},
      {5, 1, {"Extinguish"}, 5000.0f, {}, 200, 3, false},
      {5, 1, {"Extinguish"}, 5000.0f, {}, 4, 3, false},
      {3, 1, {"Extinguish", "GetShears"}, 3999.0f, {}, 4, 20, false},
      {6, 1, {"Extinguish", "GetShears", "Dive"}, 5000.0f, {}, 8, 5, false},
      {6, 1, {"Extinguish", "GetShears", "Dive"}, 5000.0f, {}, 200, 5, false},
      {7, 2, {"GetFlashgrenade", "Shoot", "Arrest", "ScoutHouse"}, 0.0f, {}, 15, 17, true},
      {8, 2, sharpShooter, 0.0f, {}, 16, 15, true},
      {9, 2, {"Negotiate", "Aim", "GetFlashgrenade", "Shoot", "Arrest", "ScoutHouse"}, 0.0f, {}, 17, 20, true},
      {10, 2, {"ScoutHouse"}, 0.0f, {}, 15, 17, true},
      {11, 2, {"Arrest", "ScoutHouse"}, 0.0f, {}, 17, 18, true},
      {12, 3, {"Heal", "CallDog", "SendDog"}, 0.0f, {}, 21, 24, true},
      {13, 3, {"Heal", "CallDog", "SendDog"}, 0.0f, {"paramedicput"}, 24, 21, true},
      {14, 3, {"CallDog", "SendDog"}, 0.0f, {}, 23, 22, true},
  };
  for (const Row& row : rows) {
    const std::string what = "class " + std::to_string(row.unitClass) + " type " + std::to_string(row.fitting);
    EPerson* person = AddUnit(row.department, row.commands, row.resistance, row.animations);
    ASSERT_EQ(Person(person).GetUnitClass(), row.unitClass) << what;
    EPerson* companion = AddCivilian();
    const GameObject unit(person);

    EVehicle* wrong = AddSeats(row.other, 4, 4);
    EXPECT_FALSE(GameScript::CanEnterSomeVehicle(unit)) << what << ": only type " << row.other;
    EVehicle* vehicle = AddSeats(row.fitting, 1, 1);
    EXPECT_TRUE(GameScript::CanEnterSomeVehicle(unit)) << what;
    person->mCompanionID = companion->GetId();
    EXPECT_EQ(GameScript::CanEnterSomeVehicle(unit), row.escorting) << what << " with a companion";
    vehicle->SetPassengerCapacity(0, true);
    EXPECT_FALSE(GameScript::CanEnterSomeVehicle(unit)) << what << ": no passenger seat";

    scene->RemoveActor(vehicle);
    scene->RemoveActor(wrong);
    scene->RemoveActor(person);
    scene->RemoveActor(companion);
  }
}

// The transport seat a row asks for: a companion needs it for the classes 7, 11 and 14, a carried
// person for class 13 (which then boards the types 22, 24 and 20 only); type 12 takes anyone.
TEST_F(ScriptFunctions, CompanionsAndCarriedPersonsNeedATransportSeatWhereTheRowSays) {
  struct Row {
    const char* what;
    int32_t department;
    std::vector<const char*> commands;
    std::vector<const char*> animations;
    int32_t type;
    bool carry;  // carries rather than leads
    bool withoutTransportSeat;
  };
  const Row rows[] = {
      {"special forces lead", 2, {"GetFlashgrenade", "Shoot", "Arrest", "ScoutHouse"}, {}, 14, false, false},
      {"officer leads", 2, {"Arrest", "ScoutHouse"}, {}, 16, false, false},
      {"dog leader leads", 3, {"CallDog", "SendDog"}, {}, 23, false, false},
      {"scout leads", 2, {"ScoutHouse"}, {}, 14, false, true},
      {"paramedic carries", 3, {"Heal", "CallDog", "SendDog"}, {"paramedicput"}, 22, true, false},
      {"paramedic leads", 3, {"Heal", "CallDog", "SendDog"}, {"paramedicput"}, 21, false, false},
      {"engineer into type 12 alone", 4, {"Repair", "Use"}, {}, 12, false, false},
  };
  for (const Row& row : rows) {
    EPerson* person = AddUnit(row.department, row.commands, 0.0f, row.animations);
    EPerson* other = AddCivilian();
    (row.carry ? person->mLinkedID1 : person->mCompanionID) = other->GetId();
    EVehicle* vehicle = AddSeats(row.type, 1, 0);
    EXPECT_EQ(GameScript::CanEnterSomeVehicle(GameObject(person)), row.withoutTransportSeat) << row.what;
    vehicle->SetTransportCapacity(1, true);
    EXPECT_EQ(GameScript::CanEnterSomeVehicle(GameObject(person)), row.type != 21) << row.what;
    scene->RemoveActor(vehicle);
    scene->RemoveActor(person);
    scene->RemoveActor(other);
  }
  // Alone, the paramedic boards the types 20, 22 and 24, never 21.
  EPerson* paramedic = AddUnit(3, {"Heal", "CallDog", "SendDog"}, 0.0f, {"paramedicput"});
  AddSeats(21, 1, 0);
  EXPECT_FALSE(GameScript::CanEnterSomeVehicle(GameObject(paramedic)));
  AddSeats(20, 1, 0);
  EXPECT_TRUE(GameScript::CanEnterSomeVehicle(GameObject(paramedic)));
}

// The selection of the unit's owner player decides: a paramedic there who carries someone.
TEST_F(ScriptFunctions, SelectionHasCarryingParamedicLooksAtTheOwnersSelection) {
  vehicleSession.exists = false;  // outside a game any object may be selected
  EPerson* caller = AddUnit(1, {"Extinguish", "GetShears"}, 3999.0f);
  EPerson* paramedic = AddUnit(3, {"Heal", "CallDog", "SendDog"}, 0.0f, {"paramedicput"});
  EPerson* doctor = AddUnit(3, {"Heal", "CallDog", "SendDog"}, 0.0f);
  EPerson* victim = AddCivilian();
  caller->SetPlayer(1);
  const GameObject unit(caller);
  ASSERT_TRUE(scene->SelectForPlayer(0, paramedic, false));
  ASSERT_TRUE(scene->SelectForPlayer(1, doctor, false));
  paramedic->mLinkedID1 = victim->GetId();
  doctor->mLinkedID1 = victim->GetId();
  EXPECT_FALSE(GameScript::SelectionHasCarryingParamedic(unit)) << "player 1 has only a doctor";
  ASSERT_TRUE(scene->SelectForPlayer(1, paramedic, false));
  EXPECT_TRUE(GameScript::SelectionHasCarryingParamedic(unit));
  paramedic->mLinkedID1 = -1;
  EXPECT_FALSE(GameScript::SelectionHasCarryingParamedic(unit)) << "carries nobody";
  EXPECT_FALSE(GameScript::SelectionHasCarryingParamedic(GameObject()));
}

// The ground is searched from 150 above the point (the flat ground of this world lies at 0); the
// target is the clicked position while the session has none of its own.
TEST_F(ScriptFunctions, SnapToGroundAndTheCommandTarget) {
  for (float z : {500.0f, 0.0f, -100.0f}) {
    eng::Vec4 point{10.0f, 20.0f, z, 1.0f};
    GameScript::SnapToGround(point);
    EXPECT_FLOAT_EQ(point.z, 0.0f) << z;
    EXPECT_FLOAT_EQ(point.x, 10.0f);
    EXPECT_FLOAT_EQ(point.y, 20.0f);
  }
  const eng::Vec4 target = GameScript::GetTargetPosition();
  const eng::Vec4 cursor = GetCursorPosition();
  EXPECT_FLOAT_EQ(target.x, cursor.x);
  EXPECT_FLOAT_EQ(target.y, cursor.y);
}

// The lists: paramedics and doctors by role, game objects by type code, the selected ones, the
// grid's neighbours in the grid's own order; hiding and showing a list reaches every valid handle.
TEST_F(ScriptFunctions, ListsByRoleTypeSelectionAndNeighbourhood) {
  vehicleSession.exists = false;
  EPerson* paramedic = AddUnit(3, {"Heal", "CallDog", "SendDog"}, 0.0f, {"paramedicput"});
  EPerson* doctor = AddUnit(3, {"Heal", "CallDog", "SendDog"}, 0.0f);
  EPerson* civilian = AddCivilian({1000.0f, 0.0f, 0.0f});
  EVehicle* vehicle = AddVehicleOfType(14, {20000.0f, 0.0f, 0.0f});
  PersonList persons;
  Game::GetParamedics(persons);
  ASSERT_EQ(persons.GetLength(), 1);
  EXPECT_EQ(persons.Get(0)->GetId(), paramedic->GetId());
  Game::GetDoctors(persons);
  ASSERT_EQ(persons.GetLength(), 1);
  EXPECT_EQ(persons.Get(0)->GetId(), doctor->GetId());

  GenericObjectList objects;
  Game::GetGameObjectsByType(objects, GetTypeCodeOfKind(AK_PERSON));
  EXPECT_EQ(objects.GetLength(), 3);
  Game::GetGameObjectsByType(objects, GetTypeCodeOfKind(AK_VEHICLE));
  ASSERT_EQ(objects.GetLength(), 1);
  EXPECT_EQ(objects.Get(0)->GetId(), vehicle->GetId());
  Game::GetAllGameObjects(objects);
  EXPECT_EQ(objects.GetLength(), 4);

  scene->SelectForPlayer(0, doctor, false);
  Game::GetSelectedGameObjects(objects);
  ASSERT_EQ(objects.GetLength(), 1);
  EXPECT_EQ(objects.Get(0)->GetId(), doctor->GetId());
  EXPECT_EQ(Game::GetSelectionCount(), 1);

  // The neighbours are what the grid collects, in its order; the far vehicle is not among them.
  GameObjectList near;
  ASSERT_TRUE(Game::GetObjectsNear(GameObject(paramedic), near, 1500.0f, AK_PERSON | AK_VEHICLE));
  ASSERT_TRUE(scene->mGrid.FindObjectsNearObject(paramedic, 1500.0f, AK_PERSON | AK_VEHICLE));
  const std::vector<Actor*> expected = scene->mGrid.GetResults();
  ASSERT_EQ(near.GetLength(), static_cast<int32_t>(expected.size()));
  for (int32_t i = 0; i < near.GetLength(); ++i) {
    EXPECT_EQ(near.Get(i)->GetObject(), expected[static_cast<size_t>(i)]) << i;
    EXPECT_NE(near.Get(i)->GetId(), vehicle->GetId());
  }
  EXPECT_FALSE(Game::GetObjectsNear(GameObject(), near, 10.0f, AK_PERSON));

  Game::GetGameObjectsByType(objects, GetTypeCodeOfKind(AK_PERSON));
  scene->RemoveActor(civilian);  // a stale handle in the list is skipped
  Game::HideObjects(objects);
  EXPECT_TRUE(paramedic->IsHidden());
  EXPECT_TRUE(doctor->IsHidden());
  Game::ShowObjects(objects);
  EXPECT_FALSE(paramedic->IsHidden());
  EXPECT_FALSE(vehicle->IsHidden());
}

// Every ambient sound of the name takes the value, the case of the name ignored; others keep theirs.
TEST_F(ScriptFunctions, AmbientSoundVolumeReachesEverySpellingOfTheName) {
  if (!scene->mAmbientSound) scene->mAmbientSound = std::make_unique<EAmbientSounds>();
  EAmbientSounds& sounds = *scene->mAmbientSound;
  const int first = sounds.GetSoundCount();
  sounds.AddSound(BLWString(u"Birds.wav"));
  sounds.AddSound(BLWString(u"traffic.wav"));
  sounds.AddSound(BLWString(u"birds.WAV"));
  Game::SetAmbientSoundVolume("BIRDS.wav", 0.25f);
  Game::SetAmbientSoundVolume(nullptr, 0.5f);
  EXPECT_FLOAT_EQ(sounds.GetFactor(first), 0.25f);
  EXPECT_FLOAT_EQ(sounds.GetFactor(first + 1), 1.0f);
  EXPECT_FLOAT_EQ(sounds.GetFactor(first + 2), 0.25f);
}

}  // namespace
