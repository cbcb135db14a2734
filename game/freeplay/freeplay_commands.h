// Freeplay's console commands ("freeplay", "freeplayChallenge", "freeplay_mp",
// "start_challenge_mp", "challenge", "reloadfreeplayparameters") and its console variables
// (zq_fp_debug, zq_fp_cheatpenalty). The commands start freeplay games without the menus through
// the game session's StartGame and reread the general parameter file during a game.
#pragma once

#include <cstdint>

class BLCVar;
class BLWString;

extern BLCVar zq_fp_debug;
extern BLCVar zq_fp_cheatpenalty;

// What the start commands call with the start kind and the map name (empty for the kind's
// default map); Game::StartGame of the running session by default. Tests install their own;
// null puts the default back. Returns the one before.
using FreeplayStartHandler = void (*)(int32_t startKind, const BLWString& mapName);
FreeplayStartHandler SetFreeplayStartHandler(FreeplayStartHandler handler);

// Makes sure the commands' file is part of the program (its commands register themselves).
void RegisterFreeplayCommands();
