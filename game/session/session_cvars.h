// The session's console variables that the session object itself defines.
#pragma once

#include "baselib/blstring.h"

class BLCVar;

// The game speed (1, 2 or 3; 0.001 while paused): ticks run that much more often. Its change
// handler refuses a value that is not a finite number above 0, since the tick length divides
// by it; an accepted value becomes the engine's time scale and is reported to the peers.
extern BLCVar zq_gamespeed;

// zq_gamespeed's change handler: phase 1 asks (false refuses), phase 0 tells.
bool OnGameSpeedVarChanged(BLCVar* var, int phase, const BLString& text);
// Whether a text is a game speed the handler accepts, with its value.
bool ParseGameSpeed(const BLString& text, float& speed);

// A console variable's value by name, or the fallback when the program has no such variable.
float SessionCVarFloat(const char* name, float fallback);
int SessionCVarInt(const char* name, int fallback);
