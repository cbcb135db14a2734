/*
 * Turns the rows of the name table into command objects. A row's name is looked up among the
 * makers; the one found builds the command, and a name without a maker gives a plain ECommand. The
 * two creation functions of the registry walk the rows in ascending order, and that order decides
 * the ids. The order of the makers has no such effect, because they are found by name.
 */
#include "game/commands/command_table.h"

#include "baselib/codepage.h"
#include "game/commands/command.h"
#include "game/commands/command_names.h"
#include "game/commands/fire_commands.h"
#include "game/commands/pick_commands.h"
#include "game/commands/basket_commands.h"
#include "game/commands/rescue_commands.h"
#include "game/commands/entry_commands.h"
#include "game/commands/police_commands.h"
#include "game/commands/drone_commands.h"
#include "game/commands/tech_commands.h"
#include "game/commands/move_commands.h"

namespace {

using Maker = ECommand* (*)();

// A command class's row: the name of its row and how to make it.
struct ClassRow {
  // Must spell a name of kCommandNames, apart from case; a row with any other name is never
  // reached, since lookups start from that table. It is null in the first row, which FindMaker
  // skips.
  const char* name;
  // A plain function pointer without arguments, so anything a command needs to know at
  // construction has to be supplied inside its maker.
  Maker make;
};

// The command classes, by the name of their rows (each command's work adds its row here).
constexpr ClassRow kClassRows[] = {
    {nullptr, nullptr},
    // --- Fire-fighting commands ---
    {"Cool", &MakeCoolCommand},
    {"Extinguish", &MakeExtinguishCommand},
    {"AttachFireHose", &MakeAttachFireHoseCommand},
    {"WaterOn", &MakeWaterOnCommand},
    {"WaterOff", &MakeWaterOffCommand},
    {"StopUseCannon", &MakeStopUseCannonCommand},
    {"ShipDropWater", &MakeShipDropWaterCommand},
    {"ShipUpWater", &MakeShipUpWaterCommand},
    {"GetChainsaw", &MakeGetChainsawCommand},
    {"GetExtinguisher", &MakeGetExtinguisherCommand},
    {"GetFirehose", &MakeGetFirehoseCommand},
    {"GetFlashgrenade", &MakeGetFlashgrenadeCommand},
    {"GetJumppad", &MakeGetJumppadCommand},
    {"GetRoadBlock", &MakeGetRoadBlockCommand},
    {"GetShears", &MakeGetShearsCommand},
    {"RemoveEquipment", &MakeRemoveEquipmentCommand},
    {"UseChainSaw", &MakeUseChainSawCommand},
    {"UseShears", &MakeUseShearsCommand},
    {"UseJumppad", &MakeUseJumppadCommand},
    {"UseRoadBlock", &MakeUseRoadBlockCommand},
    {"Use", &MakeUseCommand},
    // --- Position-picking commands ---
    {"PickSendDogPosition", &MakePickSendDogPositionCommand},
    {"LetDownOnRope", &MakeLetDownOnRopeCommand},
    {"PickLetDownOnRopePosition", &MakePickLetDownOnRopePositionCommand},
    {"LetDownPolice", &MakeLetDownPoliceCommand},
    {"PickLetDownPolicePosition", &MakePickLetDownPolicePositionCommand},
    {"SendFirePlane", &MakeSendFirePlaneCommand},
    {"PickSendFirePlanePosition", &MakePickSendFirePlanePositionCommand},
    {"PickUseRoadblockPosition", &MakePickUseRoadblockPositionCommand},
    {"PickHaltPosition", &MakePickHaltPositionCommand},
    // --- Rescue and ladder commands ---
    {"CallDog", &MakeCallDogCommand},
    {"CheckVictim", &MakeCheckVictimCommand},
    {"Dive", &MakeDiveCommand},
    {"Heal", &MakeHealCommand},
    {"Lift", &MakeLiftCommand},
    {"SendDog", &MakeSendDogCommand},
    {"SendPeople", &MakeSendPeopleCommand},
    {"UnloadPerson", &MakeUnloadPersonCommand},
    {"BasketDown", &MakeBasketDownCommand},
    {"BasketUp", &MakeBasketUpCommand},
    {"EnterBasket", &MakeEnterBasketCommand},
    {"EvacuatePerson", &MakeEvacuatePersonCommand},
    {"LetDownEngineer", &MakeLetDownEngineerCommand},
    {"LiftWithRope", &MakeLiftWithRopeCommand},
    {"UnfastenPerson", &MakeUnfastenPersonCommand},
    // --- Vehicle and house entry commands ---
    {"EmptyCar", &MakeEmptyCarCommand},
    {"EnterCar", &MakeEnterCarCommand},
    {"EnterHouse", &MakeEnterHouseCommand},
    {"Evacuate", &MakeEvacuateCommand},
    {"PutInCar", &MakePutInCarCommand},
    // --- Police commands ---
    {"Aim", &MakeAimCommand},
    {"AimedShot", &MakeAimedShotCommand},
    {"AimEnd", &MakeAimEndCommand},
    {"Arrest", &MakeArrestCommand},
    {"AskPerson", &MakeAskPersonCommand},
    {"DrawWeapon", &MakeDrawWeaponCommand},
    {"DriveAwayPerson", &MakeDriveAwayPersonCommand},
    {"HolsterWeapon", &MakeHolsterWeaponCommand},
    {"LeadAway", &MakeLeadAwayCommand},
    {"Negotiate", &MakeNegotiateCommand},
    {"Redirect", &MakeRedirectCommand},
    {"ReleaseArrested", &MakeReleaseArrestedCommand},
    {"Shoot", &MakeShootCommand},
    {"Throw", &MakeThrowCommand},
    {"TutThrow", &MakeTutThrowCommand},
    // --- Drone, catching, ladder-save, police-equipment and mission-room commands ---
    {"Save", &MakeSaveCommand},
    {"GetGloves", &MakeGetGlovesCommand},
    {"GetHandcuffs", &MakeGetHandcuffsCommand},
    {"GetBarrierTape", &MakeGetBarrierTapeCommand},
    {"GetMegaphone", &MakeGetMegaphoneCommand},
    {"GetRedirectSign", &MakeGetRedirectSignCommand},
    {"CatchPerson", &MakeCatchPersonCommand},
    {"UncatchPerson", &MakeUncatchPersonCommand},
    {"SendDrone", &MakeSendDroneCommand},
    {"SendDroneFW", &MakeSendDroneFWCommand},
    {"CallDrone", &MakeCallDroneCommand},
    {"CallDroneFW", &MakeCallDroneFWCommand},
    {"M12EnterRoom", &MakeM12EnterRoomCommand},
    // --- Technical and vehicle commands ---
    {"Install", &MakeInstallCommand},
    {"Deinstall", &MakeDeinstallCommand},
    {"Drop", &MakeDropCommand},
    {"DropWithCrane", &MakeDropWithCraneCommand},
    {"LiftWithCrane", &MakeLiftWithCraneCommand},
    {"LoadUp", &MakeLoadUpCommand},
    {"Unload", &MakeUnloadCommand},
    {"UnloadVehicle", &MakeUnloadVehicleCommand},
    {"UploadVehicle", &MakeUploadVehicleCommand},
    {"PickUp", &MakePickUpCommand},
    {"Planate", &MakePlanateCommand},
    {"Pull", &MakePullCommand},
    {"StopPull", &MakeStopPullCommand},
    {"Repair", &MakeRepairCommand},
    {"LightOn", &MakeLightOnCommand},
    {"LightOff", &MakeLightOffCommand},
    {"SearchLightOn", &MakeSearchLightOnCommand},
    {"SearchLightOff", &MakeSearchLightOffCommand},
    {"ShipAnchor", &MakeShipAnchorCommand},
    // --- Movement commands ---
    {"MoveTo", &MakeMoveToCommand},
    {"FlyTo", &MakeFlyToCommand},
    {"FlyToLanding", &MakeFlyToLandingCommand},
    {"DroneFlyTo", &MakeDroneFlyToCommand},
    {"Follow", &MakeFollowCommand},
    {"GoHome", &MakeGoHomeCommand},
    {"GoHomeButton", &MakeGoHomeButtonCommand},
    {"Halt", &MakeHaltCommand},
    {"HaltVehicle", &MakeHaltVehicleCommand},
    {"Stop", &MakeStopCommand},
    {"MoveToFieldFire", &MakeMoveToFieldFireCommand},
    {"MoveToFieldSmoke", &MakeMoveToFieldSmokeCommand},
    {"MoveToFieldDummy", &MakeMoveToFieldDummyCommand},
    {"MoveToFieldHouse", &MakeMoveToFieldHouseCommand},
};

// Linear search that ignores case and returns the first match, so a second row with the same name
// would have no effect. The null test must come before the comparison because of the empty first
// row. Null means that the command has no class of its own, which callers treat as a normal
// result.
Maker FindMaker(const char* name) {
  for (const ClassRow& row : kClassRows)
    if (row.name != nullptr && BLAnsiCompareNoCase(row.name, name) == 0) return row.make;
  return nullptr;
}

}  // namespace

namespace command_table {

// For example, row 10 is "Cool": its maker is found and called, and the command gets id 11 when
// the rows are created in order. Each call makes a new object, and a second object of the same
// name displaces the first in the registry.
ECommand* MakeRow(int row) {
  if (row < 0 || row >= kCommandCount) return nullptr;
  const char* name = kCommandNames[row];
  if (Maker make = FindMaker(name)) return make();
  return new ECommand(name);
}

// The range tests stand before the table access and short-circuit, so a row of -1 or kCommandCount
// gives false without reading outside kCommandNames.
bool HasClass(int row) { return row >= 0 && row < kCommandCount && FindMaker(kCommandNames[row]) != nullptr; }

// Returns a row, not an id: "moveto" gives 50, while the command's id is 51 when the table was
// created in order. The result for an unknown name, -1, can be passed on to MakeRow or HasClass,
// which reject it.
int FindRow(const char* name) {
  if (name == nullptr) return -1;
  for (int row = 0; row < kCommandCount; ++row)
    if (BLAnsiCompareNoCase(kCommandNames[row], name) == 0) return row;
  return -1;
}

}  // namespace command_table

// The returned pointers are dropped because the made commands are held by the registry, which also
// deletes them. Rows 0 to 88 must be made in this order and before any other command, or the ids
// no longer equal row + 1.
void ECommandRegistry::CreateBuiltinCommands() {
  for (int row = 0; row < kBuiltinCommandCount; ++row) command_table::MakeRow(row);
}

// Continues at row 89 directly after the built-in rows, so "Save" gets id 90 and "M12EnterRoom",
// the last row, gets 111. It makes the built-in commands itself; calling CreateBuiltinCommands
// beforehand would make them twice and shift the ids.
void ECommandRegistry::CreateAllCommands() {
  CreateBuiltinCommands();
  for (int row = kBuiltinCommandCount; row < kCommandCount; ++row) command_table::MakeRow(row);
}
