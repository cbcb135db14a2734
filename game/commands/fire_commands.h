// The fire-fighting and equipment commands: cooling and extinguishing (with the hose coupling
// plan, the turntable ladder's preparation and the basket cannon), coupling a hose, the
// water-cannon truck's water, the basket cannon's release, the fire boat and its transporter,
// fetching and putting away equipment, the chainsaw, jaws of life, jump pad and roadblock, and
// the general use of a usable object.
//
// Each command is a class of its own made by its row of the command table (command_table.cpp).
// The decisions a target test hands to the push of the same unit (basket cannon, hose first,
// landing stage, which of boat and transporter called) are keyed decisions (command_decision.h).
// Main thread only.
#pragma once

#include "engine/math.h"

class ECommand;
class GameObject;

// The makers of the rows.
ECommand* MakeCoolCommand();
ECommand* MakeExtinguishCommand();
ECommand* MakeAttachFireHoseCommand();
ECommand* MakeWaterOnCommand();
ECommand* MakeWaterOffCommand();
ECommand* MakeStopUseCannonCommand();
ECommand* MakeShipDropWaterCommand();
ECommand* MakeShipUpWaterCommand();
ECommand* MakeGetChainsawCommand();
ECommand* MakeGetExtinguisherCommand();
ECommand* MakeGetFirehoseCommand();
ECommand* MakeGetFlashgrenadeCommand();
ECommand* MakeGetJumppadCommand();
ECommand* MakeGetRoadBlockCommand();
ECommand* MakeGetShearsCommand();
ECommand* MakeRemoveEquipmentCommand();
ECommand* MakeUseChainSawCommand();
ECommand* MakeUseShearsCommand();
ECommand* MakeUseJumppadCommand();
ECommand* MakeUseRoadBlockCommand();
ECommand* MakeUseCommand();

// The point a jump pad is carried to after it is set down at J, for the pad's rotation R (K is
// J + R * (-200, 200, 0)): 500 units from K towards J, K itself when J equals K.
eng::Vec3 JumpPadLeavePoint(const eng::Vec3& j, const eng::Vec3& k);
