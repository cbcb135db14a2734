// The technical and vehicle commands: putting the turntable ladder or the bridge layer to work
// and taking the ladder back, crane lifting and setting down, loading and unloading transport
// vehicles, the wheel loader and its low loader, picking up (flotsam, drowning persons, own
// roadblocks and barrier tapes, free jump pads, dead animals, debris), levelling with the wheel
// loader, pulling and letting go, putting down what a unit carries, repairing a damaged vehicle,
// the lighting vehicle's mast lights, a helicopter's search light and anchoring a boat at a
// landing stage.
//
// Each command is a class of its own made by its row of the command table (command_table.cpp).
// What a target test decides for the push of the same unit (the install point, the crane's stand
// position, the drop and anchor points) is a keyed decision (command_decision.h). Main thread only.
#pragma once

class ECommand;

// The makers of the rows.
ECommand* MakeInstallCommand();
ECommand* MakeDeinstallCommand();
ECommand* MakeDropCommand();
ECommand* MakeDropWithCraneCommand();
ECommand* MakeLiftWithCraneCommand();
ECommand* MakeLoadUpCommand();
ECommand* MakeUnloadCommand();
ECommand* MakeUnloadVehicleCommand();
ECommand* MakeUploadVehicleCommand();
ECommand* MakePickUpCommand();
ECommand* MakePlanateCommand();
ECommand* MakePullCommand();
ECommand* MakeStopPullCommand();
ECommand* MakeRepairCommand();
ECommand* MakeLightOnCommand();
ECommand* MakeLightOffCommand();
ECommand* MakeSearchLightOnCommand();
ECommand* MakeSearchLightOffCommand();
ECommand* MakeShipAnchorCommand();
