// Every action class has landed: the stand-ins that held their places are gone. This header
// still gathers the action headers that older includers found here; new code includes the
// header of the action it uses.
//
// Main thread only.
#pragma once

#include "baselib/blstring.h"
#include "engine/math.h"
#include "game/actions/action.h"
#include "game/actions/action_route.h"
// The path-following action left the stand-ins; its users still find it through this header.
#include "game/actions/find_path.h"
// The fly-to action left the stand-ins too.
#include "game/actions/fly_to.h"
// The move action and the traffic redirect actions left the stand-ins too.
#include "game/actions/move_action.h"
#include "game/actions/redirect_actions.h"
// The return to base and the arrival left the stand-ins as well.
#include "game/actions/return_actions.h"
// The animation, visibility and disappearing actions left the stand-ins too.
#include "game/actions/anim_actions.h"
#include "game/actions/visibility_actions.h"
// Extinguishing, cooling and the turntable ladder's cannon left the stand-ins too.
#include "game/actions/cannon_actions.h"
#include "game/actions/extinguish_actions.h"
// Installing, turning and the light mast left the stand-ins too.
#include "game/actions/install_actions.h"
// The rescue dog's dig left the stand-ins too.
#include "game/actions/dog_actions.h"
// Unloading persons, boats and diving left the stand-ins too.
#include "game/actions/unloading_actions.h"
// --- Doors, repairs, inspection and terrain work ---
// The engineer's repair left the stand-ins too.
#include "game/actions/technical_actions.h"
// --- end of doors, repairs, inspection and terrain work ---
// The animals' and zombies' attacks left the stand-ins too.
#include "game/actions/animal_actions.h"
// --- police interaction ---
// The fist fights, the fight with a person and drawing the gun left the stand-ins too.
#include "game/actions/fight_actions.h"
// --- end of police interaction ---
