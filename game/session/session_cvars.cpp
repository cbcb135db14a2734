/*
 * Builds the session's console variables and commands as static objects, and answers lookups of
 * variables by name and of career titles by rank. A new game speed goes through its change handler
 * in two steps: the text is judged first, and the accepted value is then passed to the session
 * host and to the running game, if there is one. The commands look up the object they act on each
 * time they run, so they can be typed before a game, scene or player exists. They return false
 * just for a refused argument or, with playmusic, for a missing game.
 */
#include "game/session/session_cvars.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "audio/ambient.h"
#include "audio/music.h"
#include "audio/registry.h"
#include "baselib/command.h"
#include "baselib/console.h"
#include "baselib/cvar.h"
#include "baselib/cvar_range.h"
#include "baselib/rand15.h"
#include "game/scene/scene_grid.h"
#include "game/session/game.h"
#include "game/session/session_host.h"

// ---------------------------------------------------------------------------------------------
// Variables, in registration order

BLCVar zq_bandwidthadaptionmethod("zq_bandwidthadaptionmethod", 1, BLCVF_SAVE);
BLCVar zq_checkpossible("zq_checkpossible", true);
BLCVar zq_blackbar_height("zq_blackbar_height", 128.0f);
BLCVar zq_blackbar_fadetime("zq_blackbar_fadetime", 1.0f);
BLCVar game_server_port("game_server_port", 58282, BLCVF_SAVE);
BLCVar match_making_port("match_making_port", 12345, BLCVF_SAVE);
// A network port is a 16-bit number.
const BLCVarRange kGameServerPortRange(game_server_port, 0.0, 65535.0);
// Ranges stand below the variables they refer to, because static objects in one file are
// constructed from top to bottom.
const BLCVarRange kMatchMakingPortRange(match_making_port, 0.0, 65535.0);
BLCVar master_server_port("master_server_port", 54322);
BLCVar master_server_addr("master_server_addr", "", BLCVF_SAVE);
BLCVar zq_netcompression("zq_netcompression", true, BLCVF_READONLY);
BLCVar zq_tickspersecond("zq_tickspersecond", 20, BLCVF_READONLY);
BLCVar zq_nettickdivider("zq_nettickdivider", 3);
BLCVar zq_autosave("zq_autosave", false);
BLCVar zq_autosave_time("zq_autosave_time", 60.0f);
BLCVar zq_autoplaygame("zq_autoplaygame", false);
BLCVar zq_autoplaygame_time("zq_autoplaygame_time", 120.0f);
BLCVar zq_blkey("zq_blkey", true);
BLCVar zq_leftclicksystem("zq_leftclicksystem", false);
BLCVar zq_autogetequipment("zq_autogetequipment", true);
BLCVar zq_mptimeout("zq_mptimeout", 15.0f, BLCVF_SAVE);
BLCVar zq_playername("zq_playername", "", BLCVF_SAVE);
BLCVar zq_highlightingicons("zq_highlightingicons", true);
BLCVar zq_freecamera("zq_freecamera", false);
BLCVar zq_difficulty("zq_difficulty", 1, BLCVF_SAVE);
// The flags are written out as 0 only to reach the handler parameter behind them, so this variable
// does not carry BLCVF_SAVE.
BLCVar zq_gamespeed("zq_gamespeed", 1.0f, 0u, &OnGameSpeedVarChanged);
BLCVar zq_firesteps("zq_firesteps", 5, BLCVF_READONLY);
BLCVar cheat_developerkeys("cheat_developerkeys", false);
BLCVar cheat_mastermode("cheat_mastermode", false);

// Writes speed only on success, so a refused text leaves the caller's value as it was. "2"
// followed by blanks gives 2 and "0.001" passes, while "2x", "0", "-1" and an empty text are
// refused.
bool ParseGameSpeed(const BLString& text, float& speed) {
  const char* begin = text.GetText();
  char* end = nullptr;
  // strtof sets errno on a range error but never clears it, so an old ERANGE would otherwise
  // refuse a good number.
  errno = 0;
  const float value = std::strtof(begin, &end);
  if (end == begin || errno == ERANGE) return false;
  while (*end == ' ' || *end == '\t') ++end;
  // strtof also reads "inf" and "nan" as numbers without a range error, hence the test for a
  // finite value.
  if (*end != '\0' || !std::isfinite(value) || !(value > 0.0f)) return false;
  speed = value;
  return true;
}

// The asking phase has no side effects, since the value may still be refused. The telling phase
// ignores the text and reads the variable, or uses 1 when there is none.
bool OnGameSpeedVarChanged(BLCVar* var, int phase, const BLString& text) {
  float speed = 1.0f;
  if (phase == 1) return ParseGameSpeed(text, speed);
  speed = var != nullptr ? var->GetFloat() : speed;
  GetSessionHost().SetTimeScale(speed);
  if (Game* game = Game::Get()) game->OnGameSpeedChanged(speed);
  return true;
}

// The fallback also covers the time when no variable manager exists, so callers need no check of
// their own.
float SessionCVarFloat(const char* name, float fallback) {
  const BLCVarManager* manager = BLCVarManager::GetInstance();
  const BLCVar* var = manager != nullptr ? manager->Find(name) : nullptr;
  return var != nullptr ? var->GetFloat() : fallback;
}

int SessionCVarInt(const char* name, int fallback) {
  const BLCVarManager* manager = BLCVarManager::GetInstance();
  const BLCVar* var = manager != nullptr ? manager->Find(name) : nullptr;
  return var != nullptr ? var->GetInt() : fallback;
}

// ---------------------------------------------------------------------------------------------
// Fixed texts

namespace {

// The bound is given explicitly: a missing title would leave a null pointer at the end, and an
// extra one would not compile.
constexpr const char16_t* kSessionCareerRanks[kCareerRankCount] = {
    u"Deputy Group Leader",  u"Group Leader",     u"Deputy Incident Commander", u"Incident Commander",
    u"Commander",            u"Supreme Commander", u"Captain of District",      u"Chief of District",
    u"Chief of County",      u"Chief of State",    u"Minister of Torvek Management"};

}  // namespace

// Never returns null. The text is a literal, so the caller may keep the pointer and must not free
// it.
const char16_t* GetCareerRankTitle(int rank) {
  return rank >= 0 && rank < kCareerRankCount ? kSessionCareerRanks[rank] : u"";
}

// ---------------------------------------------------------------------------------------------
// Commands

namespace {

bool SessionCmdPauseAmbient(const BLString& /*args*/) {
  if (EAmbientSounds* ambient = EAmbientSounds::GetSceneInstance()) ambient->Pause();
  return true;
}

bool SessionCmdResumeAmbient(const BLString& /*args*/) {
  if (EAmbientSounds* ambient = EAmbientSounds::GetSceneInstance()) ambient->Resume();
  return true;
}

bool SessionCmdPauseSounds(const BLString& /*args*/) {
  if (ASoundRegistry* sounds = ASoundRegistry::Get()) sounds->PauseAll(true);
  return true;
}

bool SessionCmdResumeSounds(const BLString& /*args*/) {
  if (ASoundRegistry* sounds = ASoundRegistry::Get()) sounds->PauseAll(false);
  return true;
}

bool SessionCmdPauseMusic(const BLString& /*args*/) {
  if (MusicPlayer* music = MusicPlayer::Get()) music->PauseAll();
  return true;
}

bool SessionCmdResumeMusic(const BLString& /*args*/) {
  if (MusicPlayer* music = MusicPlayer::Get()) music->ResumeAll();
  return true;
}

// Without a game this still counts as success. Slots may be empty or inactive, and those are
// skipped.
bool SessionCmdShowScores(const BLString& /*args*/) {
  const Game* game = Game::Get();
  if (game == nullptr) return true;
  for (int slot = 0; slot < Game::kPlayerSlots; ++slot) {
    const MPPlayerInfo* player = game->GetPlayer(slot);
    if (player != nullptr && player->IsActive()) player->Dump();
  }
  return true;
}

// The whole argument as a count 0 to kRandomListMax; false for anything else.
bool ParseRandomListCount(const BLString& args, int& count) {
  const BLCmdArgs parts(args);
  if (parts.GetCount() != 1) return false;
  const char* text = parts.GetArg(0).GetText();
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  // The range is tested while the value is still a long, so narrowing it to int below cannot
  // change it. "12x" fails because reading stopped at the x.
  if (end == text || *end != '\0' || errno == ERANGE || value < 0 || value > kRandomListMax) return false;
  count = static_cast<int>(value);
  return true;
}

// 0 to n once each, in the order of a Fisher-Yates shuffle on the game's 15-bit generator (two
// draws make a 30-bit number, enough for every n accepted).
bool SessionCmdRandomList(const BLString& args) {
  int count = 0;
  if (!ParseRandomListCount(args, count)) {
    BLConsolePrintf("?usage: randomlist n (0 to %d)", kRandomListMax);
    return false;
  }
  // One slot more than count, because n itself belongs to the list; n = 0 prints a single 0.
  std::vector<int> numbers(static_cast<size_t>(count) + 1);
  for (int i = 0; i <= count; ++i) numbers[static_cast<size_t>(i)] = i;
  // Slot i is final after its swap, and j may equal i. Since values are only swapped, none is lost
  // or doubled; slot 0 has no partner left and needs no draw.
  for (int i = count; i > 0; --i) {
    // A single draw ends at 32767, below kRandomListMax. A high part of 3 and a low part of 5 make
    // 3 * 32768 + 5 = 98309; with i = 6 the remainder by 7 is 1, so slots 6 and 1 swap.
    const uint32_t draw = (static_cast<uint32_t>(BLRand15()) << 15) | static_cast<uint32_t>(BLRand15());
    const int j = static_cast<int>(draw % static_cast<uint32_t>(i + 1));
    std::swap(numbers[static_cast<size_t>(i)], numbers[static_cast<size_t>(j)]);
  }
  for (int number : numbers) BLConsolePrintf("%d", number);
  return true;
}

bool SessionCmdFreeCamera(const BLString& /*args*/) {
  zq_freecamera.SetBool(true);
  return true;
}

bool SessionCmdGameCamera(const BLString& /*args*/) {
  zq_freecamera.SetBool(false);
  return true;
}

// The whole argument text is the soundtrack's name, blanks included. A missing music player is not
// an error, unlike a missing game.
bool SessionCmdPlayMusic(const BLString& args) {
  const Game* game = Game::Get();
  if (game == nullptr || !game->Exists()) {
    BLConsolePrintf("?Start the game first");
    return false;
  }
  if (MusicPlayer* music = MusicPlayer::Get()) music->PlaySoundtrack(args.GetText(), 0.0f);
  return true;
}

bool SessionCmdStartInterface(const BLString& /*args*/) {
  BLConsolePrintf("Init interface...");
  SessionHost& host = GetSessionHost();
  host.BuildInGameHud();
  // The scene covers the grid's square around the origin.
  constexpr float half = static_cast<float>(SceneGrid::kHalfExtent);
  // The two corners are (-half, -half) and (half, half), given once the host has been asked to
  // build the HUD.
  host.SetHudMapExtent(-half, -half, half, half);
  return true;
}

// Constructing these objects registers the commands; the string is what the user types, and the
// variable names are not used again.
BLConsoleCommand gSessionCmdPauseAmbient("zq_pauseambient", SessionCmdPauseAmbient);
BLConsoleCommand gSessionCmdResumeAmbient("zq_resumeambient", SessionCmdResumeAmbient);
BLConsoleCommand gSessionCmdPauseSounds("zq_pausesounds", SessionCmdPauseSounds);
BLConsoleCommand gSessionCmdResumeSounds("zq_resumesounds", SessionCmdResumeSounds);
BLConsoleCommand gSessionCmdPauseMusic("zq_pausemusic", SessionCmdPauseMusic);
BLConsoleCommand gSessionCmdResumeMusic("zq_resumemusic", SessionCmdResumeMusic);
BLConsoleCommand gSessionCmdShowScores("zq_showscores", SessionCmdShowScores);
// The name is accepted by the console, but no work is attached to it.
BLConsoleCommand gSessionCmdPerfSnapshot("zq_perfsnapshot", BLConsoleCommand::DoNothing);
BLConsoleCommand gSessionCmdRandomList("randomlist", SessionCmdRandomList);
BLConsoleCommand gSessionCmdFreeCamera("freecamera", SessionCmdFreeCamera);
BLConsoleCommand gSessionCmdGameCamera("gamecamera", SessionCmdGameCamera);
BLConsoleCommand gSessionCmdPlayMusic("playmusic", SessionCmdPlayMusic);
BLConsoleCommand gSessionCmdStartInterface("StartInterface", SessionCmdStartInterface);

}  // namespace
