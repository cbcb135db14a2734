#include "game/freeplay/freeplay_commands.h"

#include "baselib/blstring.h"
#include "baselib/command.h"
#include "baselib/console.h"
#include "baselib/cvar.h"
#include "baselib/pathcheck.h"
#include "game/freeplay/freeplay.h"
#include "game/session/game.h"

// Registered for the cheat penalty's tuning; no running rule reads it.
BLCVar zq_fp_cheatpenalty("zq_fp_cheatpenalty", false);

namespace {

void FreeplayCmdStartInSession(int32_t startKind, const BLWString& mapName) {
  if (Game* game = Game::Get()) game->StartGame(startKind, mapName);
}

FreeplayStartHandler gFreeplayCmdStart = &FreeplayCmdStartInSession;

// The map argument: the first argument as wide text (further ones are ignored), empty without
// one. A name that would leave the map folder is refused here, before any path is built from it.
bool FreeplayCmdMapArgument(const char* command, const BLString& args, BLWString& mapName) {
  const BLCmdArgs parsed(args);
  mapName = parsed.GetCount() > 0 ? parsed.GetArg(0).ToWide() : BLWString();
  if (mapName.IsEmpty() || BLPathStaysInDevice(mapName.GetText())) return true;
  BLConsolePrintf("?%s: refusing map name '%s': it leaves the map folder", command, parsed.GetArg(0).GetText());
  return false;
}

bool FreeplayCmdStart(const char* command, const BLString& args, int32_t startKind, bool takesMap) {
  BLWString mapName;
  if (takesMap && !FreeplayCmdMapArgument(command, args, mapName)) return false;
  gFreeplayCmdStart(startKind, mapName);
  return true;
}

bool FreeplayCmdFreeplay(const BLString& args) { return FreeplayCmdStart("freeplay", args, FPM_NEVERENDING, true); }

// A challenge needs its map; without one the never-ending game starts on the default map.
bool FreeplayCmdFreeplayChallenge(const BLString& args) {
  BLWString mapName;
  if (!FreeplayCmdMapArgument("freeplayChallenge", args, mapName)) return false;
  gFreeplayCmdStart(mapName.IsEmpty() ? FPM_NEVERENDING : FPM_CHALLENGE, mapName);
  return true;
}

bool FreeplayCmdFreeplayMultiplayer(const BLString& args) {
  return FreeplayCmdStart("freeplay_mp", args, FPM_NEVERENDING_MP, true);
}

bool FreeplayCmdStartChallengeMultiplayer(const BLString& args) {
  return FreeplayCmdStart("start_challenge_mp", args, FPM_CHALLENGE_MP, false);
}

bool FreeplayCmdChallenge(const BLString& args) { return FreeplayCmdStart("challenge", args, FPM_CHALLENGE, false); }

// The general file again during a game: the overlays' values are gone until the next start.
bool FreeplayCmdReloadParameters(const BLString& /*args*/) {
  if (EFreeplay* freeplay = EFreeplay::Running()) freeplay->LoadEventParameters(true, nullptr);
  return true;
}

BLConsoleCommand gFreeplayCmdFreeplay("freeplay", FreeplayCmdFreeplay);
BLConsoleCommand gFreeplayCmdFreeplayChallenge("freeplayChallenge", FreeplayCmdFreeplayChallenge);
BLConsoleCommand gFreeplayCmdFreeplayMultiplayer("freeplay_mp", FreeplayCmdFreeplayMultiplayer);
BLConsoleCommand gFreeplayCmdStartChallengeMultiplayer("start_challenge_mp", FreeplayCmdStartChallengeMultiplayer);
BLConsoleCommand gFreeplayCmdChallenge("challenge", FreeplayCmdChallenge);
BLConsoleCommand gFreeplayCmdReloadParameters("reloadfreeplayparameters", FreeplayCmdReloadParameters);

}  // namespace

FreeplayStartHandler SetFreeplayStartHandler(FreeplayStartHandler handler) {
  const FreeplayStartHandler previous = gFreeplayCmdStart;
  gFreeplayCmdStart = handler != nullptr ? handler : &FreeplayCmdStartInSession;
  return previous;
}

void RegisterFreeplayCommands() {}
