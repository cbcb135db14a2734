/*
 * Keeps the lobby's rows on host and client and starts the match on the host. A host copies its
 * rows from the player records, and Update queues an announcement for each row that differs from
 * what was last announced; a client's rows are filled through SetPlayerEntry instead. AnnounceAll
 * sends the whole lobby at once. Update has to run in each step, outside the lobby too, because it
 * recognizes entry into a lobby by the change of session kind and resets the rows then.
 */
#include "game/multiplayer/lobby.h"

#include <memory>
#include <string_view>

#include "baselib/console.h"
#include "game/multiplayer/join_check.h"
#include "game/session/net_event_record.h"
#include "game/scene/session_kind.h"
#include "game/session/game.h"
#include "net/mp_events_session.h"

namespace {

MultiplayerLobby gOwnLobby;
// Borrowed and possibly null; GetLobbyLink then falls back to gOwnLobby, so its callers need no
// test.
LobbyLink* gLobby = nullptr;

bool IsLobbyKind(int kind) { return kind == session_kind::kHostLobby || kind == session_kind::kClientLobby; }

// Character for character (the strings' own comparisons ignore case).
bool SameText(const BLWString& a, const BLWString& b) {
  // With an exact comparison a change from "anna" to "Anna" counts as a difference and is
  // announced.
  return std::u16string_view(a.GetText()) == std::u16string_view(b.GetText());
}

}  // namespace

bool LobbyEntry::operator==(const LobbyEntry& other) const {
  return occupied == other.occupied && ready == other.ready && SameText(name, other.name);
}

void SetLobbyLink(LobbyLink* link) { gLobby = link; }

LobbyLink& GetLobbyLink() { return gLobby != nullptr ? *gLobby : gOwnLobby; }

MultiplayerLobby& GetOwnLobby() { return gOwnLobby; }

// ---------------------------------------------------------------------------------------------
// The lobby events' calls

void MultiplayerLobby::SetPlayerEntry(int index, const LobbyEntry& entry) {
  if (index < 0 || index >= kSlots) return;
  mEntries[static_cast<size_t>(index)] = entry;
  const Game* game = Game::Get();
  // A client finds its own row by name. The local name is cleaned first, since the host announces
  // cleaned names. The first match is kept until the next reset.
  if (mLocalSlot < 0 && game != nullptr && !entry.name.IsEmpty() &&
      SameText(entry.name, CleanPlayerName(game->GetLocalPlayerName().ToWide())))
    mLocalSlot = index;
}

void MultiplayerLobby::SetServerName(const BLWString& name) {
  mServerName = name;
  // The game keeps a narrow copy of the name, so both must be set together.
  if (Game* game = Game::Get()) game->SetServerName(name.ToNarrow());
}

void MultiplayerLobby::SetReady(int index, bool ready) {
  if (index < 0 || index >= kSlots) return;
  LobbyEntry& entry = mEntries[static_cast<size_t>(index)];
  // A flag for an empty row is ignored. Nothing is sent here: on the host the next Update sees the
  // difference and announces it.
  if (entry.occupied) entry.ready = ready;
}

void MultiplayerLobby::AnnounceAll() {
  Game* game = Game::Get();
  if (game == nullptr || game->GetSessionKind() != session_kind::kHostLobby) return;
  // Copies first, so that a player named just before the call is already in the rows.
  CopyFromPlayers(*game);
  auto name = std::make_unique<Net::MPLobbyServerNameEvent>();
  name->mServerName = game->GetServerName().ToWide();
  mServerName = name->mServerName;
  game->QueueNetEvent(std::make_unique<NetEventRecord>(std::move(name)));
  for (int index = 0; index < kSlots; ++index) {
    QueueEntry(*game, index, mEntries[static_cast<size_t>(index)]);
    // Records the row as announced; otherwise the next Update could send it a second time.
    mAnnounced[static_cast<size_t>(index)] = mEntries[static_cast<size_t>(index)];
  }
}

void MultiplayerLobby::Hide() { mShown = false; }

// ---------------------------------------------------------------------------------------------
// The lobby's step

void MultiplayerLobby::Reset() {
  mEntries = {};
  mAnnounced = {};
  mServerName = BLWString();
  mLocalSlot = -1;
  mShown = true;
}

void MultiplayerLobby::Update() {
  Game* game = Game::Get();
  const int kind = game != nullptr ? game->GetSessionKind() : 0;
  // Compares with the last kind so that the reset happens once on entry, not in each step, which
  // would wipe the ready flags.
  if (kind != mLastKind && IsLobbyKind(kind)) Reset();
  // Stored before the early return: after a match the last kind is no lobby, so coming back resets
  // the rows.
  mLastKind = kind;
  if (!IsLobbyKind(kind)) return;
  if (kind == session_kind::kHostLobby) CopyFromPlayers(*game);
  for (int index = 0; index < kSlots; ++index) {
    const LobbyEntry& entry = mEntries[static_cast<size_t>(index)];
    LobbyEntry& announced = mAnnounced[static_cast<size_t>(index)];
    if (entry == announced) continue;
    // Clients record the difference too, but only a hosting kind sends it.
    announced = entry;
    if (session_kind::IsHostingPeers(kind)) QueueEntry(*game, index, entry);
  }
}

void MultiplayerLobby::CopyFromPlayers(const Game& game) {
  // The host is always player 0, so it needs no search by name.
  mLocalSlot = 0;
  for (int index = 0; index < kSlots; ++index) {
    const MPPlayerInfo* player = game.GetPlayer(index);
    LobbyEntry& entry = mEntries[static_cast<size_t>(index)];
    if (player == nullptr || !player->IsActive()) {
      // Also clears the ready flag, which would otherwise pass to the next player in this slot.
      entry = LobbyEntry{};
      continue;
    }
    entry.occupied = true;
    // Empty until the client's hello has been accepted.
    entry.name = player->GetName();
    // The host is always ready; a client's flag is the one it sent.
    if (index == 0) entry.ready = true;
  }
}

void MultiplayerLobby::QueueEntry(Game& game, int index, const LobbyEntry& entry) {
  auto event = std::make_unique<Net::MPLobbyAnnouncementEvent>();
  event->mPlayer = index;
  event->mOccupied = entry.occupied;
  // An empty row travels as its index and mOccupied alone.
  if (entry.occupied) {
    event->mPlayerName = entry.name;
    event->mReady = entry.ready;
  }
  game.QueueNetEvent(std::make_unique<NetEventRecord>(std::move(event)));
}

const LobbyEntry& MultiplayerLobby::GetEntry(int index) const {
  // Static, because the function returns a reference that must outlive the call.
  static const LobbyEntry kNone;
  return index >= 0 && index < kSlots ? mEntries[static_cast<size_t>(index)] : kNone;
}

// A ready host alone gives false, as does a host with a client that is not ready. A ready host
// with one named, ready client gives true. An occupied row still without a name can block the
// start but does not count as another player.
bool MultiplayerLobby::IsReadyToStart() const {
  bool others = false;
  for (int index = 0; index < kSlots; ++index) {
    const LobbyEntry& entry = mEntries[static_cast<size_t>(index)];
    if (!entry.occupied) continue;
    if (!entry.ready) return false;
    if (index != mLocalSlot && !entry.name.IsEmpty()) others = true;
  }
  return others;
}

// ---------------------------------------------------------------------------------------------
// The host's start of the game

bool MultiplayerLobby::StartGame(int32_t startKind, const BLWString& mapName) {
  Game* game = Game::Get();
  if (game == nullptr || game->GetSessionKind() != session_kind::kHostLobby) return false;
  const int players = game->CountPlayers();
  // Clients apply the same check to the same three values in OnLoadMap, so a request they would
  // refuse is stopped here before anything is sent or changed.
  if (!IsMatchMapRequest(startKind, players, mapName)) {
    BLConsolePrintf("?cannot start kind %d on '%s' with %d players", startKind, mapName.ToNarrow().GetText(), players);
    return false;
  }
  game->SetMatchPlayerCount(players);
  auto load = std::make_unique<Net::MPLoadMapEvent>();
  load->mStartKind = startKind;
  load->mPlayerCount = players;
  load->mMapName = mapName;
  game->QueueNetEvent(std::make_unique<NetEventRecord>(std::move(load)));
  // The clients start loading before the host's own loading holds up its frames.
  game->PumpNetwork();
  Hide();
  // From here on OnHello refuses newcomers as busy, because the session is no longer a lobby. The
  // kind is set before StartGame so that this holds during the load as well.
  game->SetSessionKind(session_kind::kHostLoading);
  game->StartGame(startKind, mapName);
  return true;
}
