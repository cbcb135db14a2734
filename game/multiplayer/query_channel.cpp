/*
 * Ties a MatchmakingService to the running session: the channel owns the service, feeds it waiting
 * datagrams in Poll and sends through it. It also gathers what the service needs to know from the
 * game, the console variables and the screen hooks in gScreens. Those hooks are shared by all
 * channels, and each may be null, in which case a fallback is used or the call does nothing.
 */
#include "game/multiplayer/query_channel.h"

#include "baselib/console.h"
#include "baselib/cvar.h"
#include "baselib/moddevice.h"
#include "game/multiplayer/join_check.h"
#include "game/multiplayer/lobby.h"
#include "game/session/game.h"
#include "game/session/mp_player_info.h"
#include "game/session/session_cvars.h"
#include "game/session/session_host.h"
#include "game/session/session_network.h"
#include "net/property_set.h"

namespace {

QueryChannelScreens gScreens;

// The std::string is built before the temporary narrow string is destroyed, so the result does not
// point into freed text.
std::string Narrow(const BLWString& text) { return text.ToNarrow().GetText(); }

}  // namespace

// Replaces the whole set: a hook left null in the new one is gone even if the old one had it.
void SetQueryChannelScreens(const QueryChannelScreens& screens) { gScreens = screens; }
const QueryChannelScreens& GetQueryChannelScreens() { return gScreens; }

// A port outside 1 to 65535 is passed on as 0 instead of being cut to 16 bits, which would turn
// 70000 into 4464. A failed open is only logged; the object stays usable and its polling and
// sending calls do nothing.
SessionQueryChannel::SessionQueryChannel(int port) : mPort(port) {
  const uint16_t bound = port > 0 && port <= 65535 ? static_cast<uint16_t>(port) : 0;
  mService = std::make_unique<MatchmakingService>(*this, bound);
  if (!mService->IsOpen()) BLConsolePrintf("?SessionQueryChannel: the query port %i cannot be opened", port);
}

SessionQueryChannel::~SessionQueryChannel() = default;

bool SessionQueryChannel::IsOpen() const { return mService->IsOpen(); }

// The cap bounds the work of one call under a flood of datagrams; what is left waits for the next
// poll.
void SessionQueryChannel::Poll() {
  if (!IsOpen()) return;
  // The socket handles one datagram a call; one that waits for nothing ends the loop early.
  NetUdpSocket& socket = mService->GetSocket();
  for (int i = 0; i < kMaxDatagramsPerPoll && socket.HasPending(); ++i) mService->Update();
}

// The first property the set refuses ends the call with false, so a partial description is never
// sent.
bool SessionQueryChannel::Send(const std::vector<std::pair<BLString, BLString>>& description, const BLString& address,
                               int port, bool reply) {
  if (!IsOpen() || port < 1 || port > 65535) return false;
  NetPropertySetPtr set = NetPropertySet::Acquire();
  for (const auto& [key, value] : description)
    if (!set->Set(key.GetText(), value.GetText())) return false;
  return mService->Send(static_cast<uint16_t>(port), set.get(), address.GetText(), reply);
}

int SessionQueryChannel::GetSessionKind() const {
  const Game* game = Game::Get();
  return game != nullptr ? game->GetSessionKind() : 0;
}

// Without a screen hook, the link's own lobby counts only while it is the installed lobby link and
// is shown.
bool SessionQueryChannel::IsLobbyScreenOpen() const {
  if (gScreens.isLobbyScreenOpen != nullptr) return gScreens.isLobbyScreenOpen();
  return &GetLobbyLink() == &GetOwnLobby() && GetOwnLobby().IsShown();
}

// Returns false with the inputs untouched unless there is a game and an open server.
bool SessionQueryChannel::GetDescriptionInputs(MatchmakingDescriptionInputs& inputs) const {
  const Game* game = Game::Get();
  SessionNetwork& network = GetSessionNetwork();
  if (game == nullptr || !network.HasServer()) return false;
  // Clears what an earlier call left, as the names below are appended.
  inputs = MatchmakingDescriptionInputs{};
  inputs.serverName = game->GetServerName().GetText();
  inputs.serverPort = static_cast<uint16_t>(game_server_port.GetInt());
  for (int slot = 0; slot < 4; ++slot) {
    const MPPlayerInfo* player = game->GetPlayer(slot);
    if (player == nullptr) continue;
    // Slot 0 is listed whenever it has a player record, the others only when active and named.
    // With slot 0 filled, slot 2 active and named and slot 3 active without a name, two names
    // result. The player count below is taken from the game, not from this list.
    if (slot == 0) {
      inputs.playerNames.push_back(Narrow(player->GetName()));
    } else if (player->IsActive() && player->HasName()) {
      inputs.playerNames.push_back(Narrow(player->GetName()));
    }
  }
  inputs.password = !game->GetPassword().IsEmpty();
  inputs.gameMode = gScreens.getGameMode != nullptr ? gScreens.getGameMode() : 3;
  inputs.mod = GetLocalMod();
  inputs.nation = Narrow(s_language.GetWString());
  const JoinVersion version = JoinVersion::OfProgram();
  inputs.versionMajor = version.major.GetText();
  inputs.versionMinor = version.minor.GetText();
  inputs.versionType = version.type.GetText();
  inputs.playerCount = game->CountPlayers();
  inputs.maxPlayers = game->GetMaxPlayers();
  inputs.map = gScreens.getMapFile != nullptr ? gScreens.getMapFile() : std::string();
  return true;
}

std::string SessionQueryChannel::GetLocalMod() const { return Narrow(zq_mod.GetWString()); }

std::string SessionQueryChannel::GetMasterServerAddress() const { return master_server_addr.GetString().GetText(); }

// Without the hook a found server is dropped.
void SessionQueryChannel::AddServer(const MatchmakingServer& server) {
  if (gScreens.addServer != nullptr) gScreens.addServer(server);
}

double SessionQueryChannel::GetGameTime() const { return GetSessionHost().GetTimerSeconds(); }

// The query goes to the port in match_making_port, which need not be the one this channel was
// opened on.
bool SessionQueryChannel::SendDirectQuery(const char* address, const NetPropertySet& query) {
  if (!IsOpen()) return false;
  const int port = match_making_port.GetInt();
  if (port < 1 || port > 65535) return false;
  return mService->Send(static_cast<uint16_t>(port), &query, address, true);
}
