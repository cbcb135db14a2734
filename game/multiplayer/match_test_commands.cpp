#include "game/multiplayer/match_test_commands.h"

#include <cstdio>
#include <cstdlib>

#include "baselib/blstring.h"
#include "baselib/command.h"
#include "baselib/console.h"
#include "game/multiplayer/join_check.h"
#include "game/multiplayer/lobby.h"
#include "game/objects/generic_object.h"
#include "game/objects/prototype.h"
#include "game/scene/escene.h"
#include "game/session/game.h"
#include "game/session/mp_player_info.h"
#include "game/scene/session_kind.h"

namespace {

struct ArmedStart {
  bool armed = false;
  int players = 0;
  int32_t kind = 0;
  BLWString map;
};

ArmedStart gArmedStart;

// A whole number from start to end of the text, else false.
bool WholeNumber(const BLString& text, long& value) {
  const char* begin = text.GetText();
  if (begin == nullptr || *begin == '\0') return false;
  char* end = nullptr;
  value = std::strtol(begin, &end, 10);
  return end != nullptr && *end == '\0';
}

// The players holding the lobby under a name (the host's own record included).
int NamedPlayers(const Game& game) {
  int named = 0;
  for (int slot = 0; slot < Game::kPlayerSlots; ++slot) {
    const MPPlayerInfo* player = game.GetPlayer(slot);
    if (player != nullptr && player->IsActive() && !player->GetName().IsEmpty()) ++named;
  }
  return named;
}

bool CmdTestLobbyStart(const BLString& text) {
  const BLCmdArgs args(text);
  long players = 0;
  long kind = 0;
  if (args.GetCount() != 3 || !WholeNumber(args.GetArg(0), players) || !WholeNumber(args.GetArg(1), kind)) {
    BLConsolePrintf("?usage: test_lobbystart PLAYERS KIND MAP");
    return false;
  }
  const BLWString map = args.GetArg(2).ToWide();
  if (!IsMatchMapRequest(static_cast<int32_t>(kind), static_cast<int32_t>(players), map)) {
    BLConsolePrintf("?test_lobbystart: no match of kind %ld for %ld players on '%s'", kind, players,
                    args.GetArg(2).GetText());
    return false;
  }
  const Game* game = Game::Get();
  if (game == nullptr || game->GetSessionKind() != session_kind::kHostLobby) {
    BLConsolePrintf("!lobby not running");
    return false;
  }
  gArmedStart = ArmedStart{true, static_cast<int>(players), static_cast<int32_t>(kind), map};
  BLConsolePrintf("lobby start armed for %ld players", players);
  return true;
}

bool CmdTestNetTranscript(const BLString& text) {
  const BLCmdArgs args(text);
  if (args.GetCount() != 1) {
    BLConsolePrintf("?usage: test_net_transcript TAG");
    return false;
  }
  EScene* scene = EScene::Get();
  if (scene == nullptr) {
    BLConsolePrintf("?test_net_transcript: no scene");
    return false;
  }
  const char* tag = args.GetArg(0).GetText();
  int lines = 0;
  for (auto* node = scene->mGenericObjects.First(); node != nullptr; node = scene->mGenericObjects.Next(node)) {
    const auto* object = dynamic_cast<const EGenericObject*>(node->mValue);
    const Prototype* prototype = object != nullptr ? object->GetPrototype() : nullptr;
    if (prototype == nullptr) continue;
    BLConsolePrintf("netscene %s object %d %s", tag, object->GetId(), prototype->GetFileName().GetText());
    ++lines;
  }
  for (ActorRegistry* registry : {&scene->mVehicles, &scene->mPersons}) {
    for (auto* node = registry->First(); node != nullptr; node = registry->Next(node)) {
      const auto* unit = dynamic_cast<const EGenericObject*>(node->mValue);
      if (unit == nullptr) continue;
      BLConsolePrintf("netscene %s unit %d %.1f %.1f player %d %s", tag, unit->GetId(),
                      static_cast<double>(unit->mPosition.x), static_cast<double>(unit->mPosition.y),
                      unit->GetPlayer(), unit->GetName().GetText() != nullptr ? unit->GetName().GetText() : "");
      ++lines;
    }
  }
  BLConsolePrintf("netscene %s end %d", tag, lines);
  return true;
}

BLConsoleCommand gCmdTestLobbyStart("test_lobbystart", CmdTestLobbyStart);
BLConsoleCommand gCmdTestNetTranscript("test_net_transcript", CmdTestNetTranscript);

}  // namespace

void PollTestLobbyStart() {
  if (!gArmedStart.armed) return;
  Game* game = Game::Get();
  if (game == nullptr || game->GetSessionKind() != session_kind::kHostLobby) {
    // The lobby closed otherwise (the host left): nothing is started later.
    gArmedStart = ArmedStart{};
    return;
  }
  if (NamedPlayers(*game) < gArmedStart.players) return;
  const ArmedStart start = gArmedStart;
  gArmedStart = ArmedStart{};
  if (!GetOwnLobby().StartGame(start.kind, start.map)) BLConsolePrintf("?test_lobbystart: the lobby did not start");
}
