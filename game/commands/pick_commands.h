// The position-picking commands and the fire plane: an arming command puts the unit into a
// picking mode (every other command disabled, EGenericObject::DisableOtherCommands); the picking
// command is a cursor command ("aim") that tests the place under the cursor and pushes the unit's
// actions when it is clicked; its push ends the mode (EGenericObject::CancelCommandModes).
//
// PickHaltPosition (barrier tape) and PickUseRoadblockPosition (roadblock) show a placement
// preview that follows the cursor, green where the equipment fits and red where it would collide.
// The preview is the command's own local object: made from its prototype, drawn, asked of the
// route finder and destroyed again, never entered in the scene's registries nor sent to peers.
//
// Each command is a class of its own made by its row of the command table (command_table.cpp).
// Main thread only.
#pragma once

#include "engine/math.h"

class ECommand;
class EGenericObject;
class Polygon;

// The makers of the rows.
ECommand* MakePickSendDogPositionCommand();
ECommand* MakeLetDownOnRopeCommand();
ECommand* MakePickLetDownOnRopePositionCommand();
ECommand* MakeLetDownPoliceCommand();
ECommand* MakePickLetDownPolicePositionCommand();
ECommand* MakeSendFirePlaneCommand();
ECommand* MakePickSendFirePlanePositionCommand();
ECommand* MakePickUseRoadblockPositionCommand();
ECommand* MakePickHaltPositionCommand();

// The preview prototypes.
inline constexpr const char16_t* kBarrierTapeFreePreview = u"mod:Prototypes/Objects/Equipment/barrier_tape2_green.zqp";
inline constexpr const char16_t* kBarrierTapeBlockedPreview = u"mod:Prototypes/Objects/Equipment/barrier_tape2_red.zqp";
inline constexpr const char16_t* kRoadblockPreview = u"mod:Prototypes/Objects/Equipment/roadblock02.zqp";

// The straight pass of a fire plane over a target.
struct FirePlanePass {
  eng::Vec3 direction;  // horizontal, 50000 long: the plane's far point is target + direction
  eng::Vec3 exit;       // where the plane leaves the map
};
// The pass of a plane starting at `start` (x and y used) over `target` (z 0): the direction from
// start to target, or the plane's `forward` axis when it stands on the target (then +x when that
// is vertical), and the exit point: the crossing of the path from the target to the far point with
// `boundary` inflated by `inflate` nearest to the target; without a boundary (null or no points)
// or a crossing, the far point, cut at x or y = +-32000 when it lies at +-32768 or beyond.
FirePlanePass ComputeFirePlanePass(const eng::Vec3& start, const eng::Vec3& target, const eng::Vec3& forward,
                                   const Polygon* boundary, float inflate);

// The preview's rotation for a placing unit at `unit` with the cursor at `cursor`: turned about
// the vertical axis towards the cursor when it is more than 30 units away, else `current`.
eng::Mat3 PreviewRotation(const eng::Vec3& unit, const eng::Vec3& cursor, const eng::Mat3& current);

// The placement preview a PickHaltPosition or PickUseRoadblockPosition command shows now (null:
// none, or another command), and whether it is the blocked one.
const EGenericObject* GetPlacementPreview(const ECommand& command, bool* blocked = nullptr);
