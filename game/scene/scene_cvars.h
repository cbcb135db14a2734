// The scene's console variables. Every variable of the scene lives here, in one place, so that
// later scene work adds its own beside these.
//
// Camera limits (not saved in the configuration): the heights the game camera may take and the
// pitch range it keeps. A change of zq_mincamz or zq_maxcamz goes at once into the scene
// camera of a live scene; the pitches are read only when a scene camera is made.
#pragma once

#include "baselib/cvar.h"

extern BLCVar zq_mincamz;      // integer, default 1800
extern BLCVar zq_maxcamz;      // integer, default 3400
extern BLCVar zq_mincampitch;  // float, default 47
extern BLCVar zq_maxcampitch;  // float, default 55
