// The multiplayer lobby as the session's events see it: one row (entry) per player slot, the
// calls of the lobby events behind one interface (LobbyLink), and the lobby's state without a
// screen (MultiplayerLobby), which the network link installs until a lobby screen installs
// itself.
//
// The host's lobby copies its rows from the player records (slot 0 the host, always ready), keeps
// the ready flags the clients send, announces every row that changed to the named clients and,
// when a player has joined, the whole lobby (the server name, then rows 0 to 3). A client's lobby
// holds the rows the host announced and takes as its own the row that carries exactly its own
// name. The host's start of the game sends the map to load to every client, loads it itself and
// waits in the loading kind until every named player has reported the map loaded.
//
// Main thread only.
#pragma once

#include <array>
#include <cstdint>

#include "baselib/blstring.h"

class Game;

// One lobby row: a player holds the slot, with its name and ready flag.
struct LobbyEntry {
  bool occupied = false;
  BLWString name;
  bool ready = false;

  // Equal when both flags are and the names are, character for character.
  bool operator==(const LobbyEntry& other) const;
};

// What the lobby events call on the lobby.
class LobbyLink {
 public:
  virtual ~LobbyLink() = default;
  // A client: the host announced the slot's row (index 0 to 3).
  virtual void SetPlayerEntry(int index, const LobbyEntry& entry) = 0;
  // A client: the host's server name (the host has accepted the player).
  virtual void SetServerName(const BLWString& name) = 0;
  // The host: a client's ready flag for its slot; only an occupied row changes.
  virtual void SetReady(int index, bool ready) = 0;
  // The host in its lobby (kind 7): the server name, then every row, to the clients.
  virtual void AnnounceAll() = 0;
  // The lobby closes (a client's map starts loading).
  virtual void Hide() = 0;
};

// The installed lobby (null restores the network link's own).
void SetLobbyLink(LobbyLink* link);
LobbyLink& GetLobbyLink();

class MultiplayerLobby;
// The network link's own lobby, which the network step updates while it is the installed one.
MultiplayerLobby& GetOwnLobby();

class MultiplayerLobby : public LobbyLink {
 public:
  static constexpr int kSlots = 4;

  void SetPlayerEntry(int index, const LobbyEntry& entry) override;
  void SetServerName(const BLWString& name) override;
  void SetReady(int index, bool ready) override;
  void AnnounceAll() override;
  void Hide() override;

  // Once per network step of a lobby: the rows start empty when the session enters a lobby kind
  // (7 or 8); the host copies its rows from the player records; then every row that differs
  // from the one last announced is announced (a host with peers) and noted.
  void Update();
  // Every row empty, the own row unknown, the server name empty, shown.
  void Reset();

  // The host's start of the game from its lobby (kind 7): the number of players (the host and
  // the occupied client slots) goes into the session; the map to load (start kind, players, map
  // name) goes to the clients at once; the lobby closes, the session loads (kind 1) and starts
  // the match once every named player has loaded it. False (nothing changes) outside the host's
  // lobby.
  bool StartGame(int32_t startKind, const BLWString& mapName);

  const LobbyEntry& GetEntry(int index) const;
  const std::array<LobbyEntry, kSlots>& GetEntries() const { return mEntries; }
  // The own row (0 on the host), -1 while unknown.
  int GetLocalSlot() const { return mLocalSlot; }
  const BLWString& GetServerName() const { return mServerName; }
  bool IsShown() const { return mShown; }
  // Another named player holds a row and every occupied row is ready (the host's start).
  bool IsReadyToStart() const;

 private:
  // The host's rows from the player records.
  void CopyFromPlayers(const Game& game);
  // Queues the row's announcement for the clients.
  static void QueueEntry(Game& game, int index, const LobbyEntry& entry);

  std::array<LobbyEntry, kSlots> mEntries{};
  std::array<LobbyEntry, kSlots> mAnnounced{};
  BLWString mServerName;
  int mLocalSlot = -1;
  int mLastKind = 0;
  bool mShown = true;
};
