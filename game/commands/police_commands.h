// The police commands: arresting and leading people ("Arrest", "LeadAway", "DriveAwayPerson",
// "ReleaseArrested"), talking to them ("AskPerson", "Negotiate"), the weapons ("DrawWeapon",
// "HolsterWeapon", "Shoot", and the sharp shooter's "Aim", "AimedShot", "AimEnd"), the flash
// grenade ("Throw" and the tutorial's "TutThrow") and traffic control with the hand-held signal
// ("Redirect", a panel button only).
//
// Each command is a class of its own made by its row of the command table (command_table.cpp).
// DriveAwayPerson's "from the basket" is a keyed decision (command_decision.h): the push of a unit
// takes what the target test decided for the same unit, target and position. Main thread only.
#pragma once

class ECommand;

// The makers of the rows.
ECommand* MakeAimCommand();
ECommand* MakeAimedShotCommand();
ECommand* MakeAimEndCommand();
ECommand* MakeArrestCommand();
ECommand* MakeAskPersonCommand();
ECommand* MakeDrawWeaponCommand();
ECommand* MakeDriveAwayPersonCommand();
ECommand* MakeHolsterWeaponCommand();
ECommand* MakeLeadAwayCommand();
ECommand* MakeNegotiateCommand();
ECommand* MakeRedirectCommand();
ECommand* MakeReleaseArrestedCommand();
ECommand* MakeShootCommand();
ECommand* MakeThrowCommand();
ECommand* MakeTutThrowCommand();

// The range of an aimed shot when the mission names none (edge distance, in the ground plane).
inline constexpr float kAimedShotDefaultRange = 2048.0f;

