/*
 * Carries a join from the hello to the start of the match, with the host's and the client's
 * handlers side by side. On the host, OnHello judges a client and names its player, after which
 * the lobby announces the rows. On the client, announcements fill both the lobby and the player
 * records, OnLoadMap loads the map and answers with a map-loaded event, and OnStartMatch begins
 * play. HostGame and ClientGame return null on the wrong side, and the handler then does nothing
 * and logs nothing.
 */
#include "game/multiplayer/join_events.h"

#include <memory>

#include "baselib/console.h"
#include "baselib/moddevice.h"
#include "baselib/text_format.h"
#include "game/multiplayer/join_check.h"
#include "game/multiplayer/join_digest.h"
#include "game/multiplayer/lobby.h"
#include "game/session/net_event_record.h"
#include "game/scene/session_kind.h"
#include "game/session/game.h"
#include "game/session/multiplayer_front_end.h"
#include "game/session/session_host.h"
#include "game/session/session_network.h"
#include "net/mp_events_session.h"

namespace join_events {
namespace {

// Keyed by address and kept apart from the players, so leaving and connecting again does not reset
// a count. It lasts until ResetPasswordGuard is called.
JoinPasswordGuard gPasswordGuard;

constexpr const char* kConnectionBroken = "ID_MULTIPLAYER_CONNECTION_BROKEN";

// The session as a host, or as a client of a multiplayer session (null otherwise).
Game* HostGame() {
  Game* game = Game::Get();
  return game != nullptr && game->IsHostSession() ? game : nullptr;
}
Game* ClientGame() {
  Game* game = Game::Get();
  if (game == nullptr || !session_kind::IsMultiplayer(game->GetSessionKind()) || game->IsHostSession()) return nullptr;
  return game;
}

// CheckJoin takes a plain function pointer that carries no context, so the game is looked up again
// here.
bool IsNameTaken(const BLWString& name) {
  const Game* game = Game::Get();
  return game != nullptr && game->IsPlayerNameTaken(name);
}

// A client leaves the game and shows why (unless a notice is up already).
void LeaveWithNotice(Game& game, const char* textId) {
  game.LeaveGame(false);
  MultiplayerFrontEnd& frontEnd = GetMultiplayerFrontEnd();
  // The first notice stays: a later reason does not replace one the player has yet to read.
  if (!frontEnd.IsMenuNoticeShown()) frontEnd.ShowMenuNotice(textId, 1);
}

// The text markup's escapes (codes 27 and 28) of a text a peer sent become "?".
BLWString WithoutEscapes(const BLWString& text) {
  BLWString clean = text;
  // One character replaces one, so the length stays the same: code 27 followed by "c" becomes
  // "?c".
  clean.ReplaceAny(u"\x1b\x1c", u'?');
  return clean;
}

}  // namespace

void ResetPasswordGuard() { gPasswordGuard.Clear(); }

// ---------------------------------------------------------------------------------------------
// The host's side

void OnHello(Net::MPEvent& event) {
  Game* game = HostGame();
  const auto& hello = static_cast<const Net::MPHelloEvent&>(event);
  const int sender = hello.GetSender();
  // Clients are players 1 and up; a sender below 1 is not a client's connection and never reaches
  // GetPlayer.
  MPPlayerInfo* player = game != nullptr && sender >= 1 ? game->GetPlayer(sender) : nullptr;
  if (player == nullptr || !player->IsActive()) return;
  // A repeated hello changes nothing (it would otherwise find its own name taken).
  if (player->HasName()) return;
  // A hello that comes after the lobby closed would hold up the match start for ever.
  if (game->GetSessionKind() != session_kind::kHostLobby) {
    // Connections count from 0 and players from 1, so player 1 is logged as client[0].
    BLConsolePrintf("client[%i] refused: %s", sender - 1, "ID_MULTIPLAYER_GAMEBUSY");
    game->KickPlayer(sender, "ID_MULTIPLAYER_GAMEBUSY");
    return;
  }
  JoinTerms terms;
  terms.version = JoinVersion::OfProgram();
  terms.modName = zq_mod.GetWString();
  terms.modeIndex = game->GetGameModeIndex();
  // Read for the same mode index that CheckJoin uses to pick the client's value; the two must go
  // together.
  terms.contentValue = static_cast<uint32_t>(game->GetModeContent(terms.modeIndex));
  // A host without a password gets an empty digest, which only a hello with an empty password
  // matches.
  terms.passwordDigest = JoinPasswordDigest(game->GetPassword().ToWide());
  BLString address;
  int port = 0;
  // The port is fetched but not used for the guard: a client that returns from another port keeps
  // its count.
  GetSessionNetwork().GetClientAddress(sender - 1, address, port);
  const double now = GetSessionHost().GetTimerSeconds();
  // Read before the check and kept, because NoteWrong below may set the lock.
  const bool locked = gPasswordGuard.IsLocked(address, now);
  BLWString name;
  const char* reason = CheckJoin(hello, terms, locked, &IsNameTaken, name);
  const bool wrongPassword = reason != nullptr && BLString(reason) == "ID_MULTIPLAYER_WRONGPASSWORD";
  // Attempts during a lock are not counted, so they cannot prolong it. A third wrong one at 50 s
  // locks until 80 s, whatever arrives in between.
  if (wrongPassword && !locked) gPasswordGuard.NoteWrong(address, now);
  // The name is checked after the password, so a name refusal proves the password right. A wrong
  // version, mod or content says nothing about it and leaves the record alone.
  if (reason == nullptr || BLString(reason) == "ID_MULTIPLAYER_DUPLICATE_NAME") gPasswordGuard.NoteRight(address);
  if (reason != nullptr) {
    BLConsolePrintf("client[%i] refused: %s", sender - 1, reason);
    game->KickPlayer(sender, reason);
    return;
  }
  // Must precede AnnounceAll, which builds the rows from the player records.
  game->SetPlayerName(sender, name);
  BLConsolePrintf("client[%i] joined", sender - 1);
  GetLobbyLink().AnnounceAll();
}

void OnLobbyReadyState(Net::MPEvent& event) {
  if (HostGame() == nullptr) return;
  const auto& ready = static_cast<const Net::MPLobbyReadyStateEvent&>(event);
  // The row comes from the connection, not from the event's data, so a client can set only its own
  // flag.
  if (ready.GetSender() >= 1) GetLobbyLink().SetReady(ready.GetSender(), ready.mReady);
}

void OnMapLoaded(Net::MPEvent& event) {
  Game* game = HostGame();
  if (game != nullptr && event.GetSender() >= 1) game->SetPlayerMapLoaded(event.GetSender());
}

// ---------------------------------------------------------------------------------------------
// The client's side

void OnSetClientId(Net::MPEvent& event) {
  if (Game* game = ClientGame()) game->SetLocalPlayer(static_cast<const Net::MPSetClientIdEvent&>(event).mPlayer);
}

void OnDisconnectionReason(Net::MPEvent& event) {
  Game* game = ClientGame();
  // Once the client is leaving, a further reason is ignored.
  if (game == nullptr || game->IsLeaving()) return;
  const BLString& sent = static_cast<const Net::MPDisconnectionReasonEvent&>(event).mReason;
  // Only the reasons a host gives are shown; any other text is a broken connection.
  const char* reason = IsDisconnectionReason(sent.GetText()) ? sent.GetText() : kConnectionBroken;
  BLConsolePrintf("disconnected because %s", reason);
  LeaveWithNotice(*game, reason);
}

void OnLobbyAnnouncement(Net::MPEvent& event) {
  Game* game = ClientGame();
  const auto& announced = static_cast<const Net::MPLobbyAnnouncementEvent&>(event);
  MPPlayerInfo* record = game != nullptr ? game->GetPlayer(announced.mPlayer) : nullptr;
  if (record == nullptr) return;
  // For an empty row the entry keeps its defaults; a name or flag sent along with it is not used.
  LobbyEntry entry;
  entry.occupied = announced.mOccupied;
  if (entry.occupied) {
    entry.name = CleanPlayerName(announced.mPlayerName);
    entry.ready = announced.mReady;
  }
  GetLobbyLink().SetPlayerEntry(announced.mPlayer, entry);
  // The record is rebuilt from the entry rather than patched, so nothing of a former player in
  // this slot remains. An occupied row whose name is empty leaves the record reset and inactive.
  record->Reset();
  if (!entry.name.IsEmpty()) {
    record->SetActive(true);
    record->SetName(entry.name);
  }
}

void OnLobbyServerName(Net::MPEvent& event) {
  if (ClientGame() == nullptr) return;
  GetLobbyLink().SetServerName(WithoutEscapes(static_cast<const Net::MPLobbyServerNameEvent&>(event).mServerName));
}

void OnLoadMap(Net::MPEvent& event) {
  Game* game = ClientGame();
  if (game == nullptr || game->IsLeaving()) return;
  const auto& load = static_cast<const Net::MPLoadMapEvent&>(event);
  // A refused request ends the session for this client instead of leaving it in a lobby whose
  // match goes on without it.
  if (!IsMatchMapRequest(load.mStartKind, load.mPlayerCount, load.mMapName)) {
    BLConsolePrintf("?refusing the host's map request (kind %d, %d players)", load.mStartKind, load.mPlayerCount);
    LeaveWithNotice(*game, kConnectionBroken);
    return;
  }
  GetLobbyLink().Hide();
  // The player count and the loading kind are set before StartGame, so that the load runs with
  // both in place.
  game->SetMatchPlayerCount(load.mPlayerCount);
  game->SetSessionKind(session_kind::kClientLoading);
  game->StartGame(load.mStartKind, load.mMapName);
  // Also after a map that could not be loaded: the host hears of it either way.
  game->QueueNetEventSecondary(std::make_unique<NetEventRecord>(std::make_unique<Net::MPMapLoadedEvent>()));
}

void OnStartMatch(Net::MPEvent& /*event*/) {
  Game* game = ClientGame();
  // A repeated start event must not start a running match again.
  if (game == nullptr || session_kind::IsMatch(game->GetSessionKind())) return;
  game->OnMatchStarted();
}

void OnPlayerDisconnected(Net::MPEvent& event) {
  Game* game = ClientGame();
  const auto& left = static_cast<const Net::MPOnPlayerDisconnectedEvent&>(event);
  MPPlayerInfo* record = game != nullptr ? game->GetPlayer(left.mPlayer) : nullptr;
  if (record == nullptr) return;
  // The text names a string-table entry, never a format of its own.
  if (!IsLeaveText(left.mTextId.GetText())) {
    BLConsolePrintf("?a player left with an unknown text; ignored");
    return;
  }
  const BLWString text = BLLookupText(left.mTextId.ToWide());
  // The line needs the player's name, so it is written before the record is reset.
  GetSessionHost().AddChatSystemLine(BLFormatText(text.GetText(), {record->GetName()}));
  record->Reset();
}

}  // namespace join_events
