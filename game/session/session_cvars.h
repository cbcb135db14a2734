// The session's console variables and console commands: static objects registered with the
// console before the first frame runs. The variables are defined here in their registration
// order; zq_mp_nophysics and zq_mp_noragdolls, read by the persons themselves, live with them
// (game/persons/person.cpp). The same file holds the two fixed text tables of the session: the
// career rank titles and the gender names of the voice responses.
#pragma once

#include <cstdint>

#include "baselib/blstring.h"

class BLCVar;

extern BLCVar zq_bandwidthadaptionmethod;
extern BLCVar zq_checkpossible;
extern BLCVar zq_blackbar_height;
extern BLCVar zq_blackbar_fadetime;
extern BLCVar game_server_port;
extern BLCVar match_making_port;
extern BLCVar master_server_port;
// Empty by default: the program names no master server of its own.
extern BLCVar master_server_addr;
extern BLCVar zq_netcompression;
extern BLCVar zq_tickspersecond;
extern BLCVar zq_nettickdivider;
extern BLCVar zq_autosave;
extern BLCVar zq_autosave_time;
extern BLCVar zq_autoplaygame;
extern BLCVar zq_autoplaygame_time;
extern BLCVar zq_blkey;
extern BLCVar zq_leftclicksystem;
extern BLCVar zq_autogetequipment;
extern BLCVar zq_mptimeout;
extern BLCVar zq_playername;
extern BLCVar zq_highlightingicons;
extern BLCVar zq_freecamera;
extern BLCVar zq_difficulty;
// The game speed (1, 2 or 3; 0.001 while paused): ticks run that much more often. Its change
// handler refuses a value that is not a finite number above 0, since the tick length divides
// by it; an accepted value becomes the engine's time scale and is reported to the peers.
extern BLCVar zq_gamespeed;
extern BLCVar zq_firesteps;
extern BLCVar cheat_developerkeys;
extern BLCVar cheat_mastermode;

// zq_gamespeed's change handler: phase 1 asks (false refuses), phase 0 tells.
bool OnGameSpeedVarChanged(BLCVar* var, int phase, const BLString& text);
// Whether a text is a game speed the handler accepts, with its value.
bool ParseGameSpeed(const BLString& text, float& speed);

// A console variable's value by name, or the fallback when the program has no such variable.
float SessionCVarFloat(const char* name, float fallback);
int SessionCVarInt(const char* name, int fallback);

// The eleven career rank titles, lowest first; an index outside 0 to 10 gives the empty text.
inline constexpr int kCareerRankCount = 11;
const char16_t* GetCareerRankTitle(int rank);

// "randomlist": the largest n it accepts.
inline constexpr int kRandomListMax = 100000;
