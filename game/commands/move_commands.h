// The movement commands: the general "MoveTo" of persons and ground vehicles (the player's right
// click), the helicopters' "FlyTo", "FlyToLanding" and "Follow", the drones' "DroneFlyTo", the
// way back to base ("GoHome" on the home base, "GoHomeButton" on the panel), the police officer's
// traffic duties ("Halt", "HaltVehicle", "Stop") and the four tutorial walks to the exercise
// fields ("MoveToFieldFire", "MoveToFieldSmoke", "MoveToFieldDummy", "MoveToFieldHouse").
//
// Each command is a class of its own made by its row of the command table (command_table.cpp).
// MoveTo's move plan (GameScript::EvaluateMoveTarget) and FlyToLanding's landing point are keyed
// decisions (command_decision.h): the push of a unit takes what the target test decided for the
// same unit, target and position. Main thread only.
#pragma once

#include <cstdint>

class ECommand;
class GenericObject;
struct MoveTarget;

// The makers of the rows.
ECommand* MakeMoveToCommand();
ECommand* MakeFlyToCommand();
ECommand* MakeFlyToLandingCommand();
ECommand* MakeDroneFlyToCommand();
ECommand* MakeFollowCommand();
ECommand* MakeGoHomeCommand();
ECommand* MakeGoHomeButtonCommand();
ECommand* MakeHaltCommand();
ECommand* MakeHaltVehicleCommand();
ECommand* MakeStopCommand();
ECommand* MakeMoveToFieldFireCommand();
ECommand* MakeMoveToFieldSmokeCommand();
ECommand* MakeMoveToFieldDummyCommand();
ECommand* MakeMoveToFieldHouseCommand();

// A unit dragging a laid hose walks with it while the hose's far end lies nearer than this to
// the point it is sent to; from here on it goes back, uncouples and walks on without the hose.
inline constexpr float kMoveHoseReach = 1200.0f;

// Pushes what MoveTo's plan asks of the unit (the modes of MoveTargetMode, the vehicle's parts
// taken in first, the fire fighter's clean-up). `clicked` is the clicked part passed on to the
// hose's uncoupling. The benchmark and the tests call it directly; the command's push takes the
// plan its target test made.
void PushMovePlan(GenericObject& unit, const MoveTarget& plan, int32_t clicked);
