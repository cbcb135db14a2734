// The application's bounce factor, which the particle system reads by name.
#include "baselib/cvar.h"

BLCVar r_particlebounce("r_particlebounce", 0.3f, BLCVF_SAVE);
