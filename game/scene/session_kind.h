// The kinds of a game session and the tests that classify them. A session is a single-player
// game (kind 0) or one of the host kinds (1, 2, 3, 7, 9, 12) and client kinds (4, 5, 6, 8, 10,
// 11) of a multiplayer game; the tests decide who simulates, who mirrors the host and who sends
// what. Each test is a pure function of the kind value; a kind outside 0 to 12 is false for
// every test except IsReplica, which is true for it.
//
// The kinds the game enters: 0 single player or no multiplayer session, 1 host loading the map,
// 3 host with a running match, 4 client loading the map, 6 client with a running match, 7 host
// lobby, 8 client lobby. 2, 5, 9, 10, 11 and 12 are only classified.
#pragma once

namespace session_kind {

inline constexpr int kSinglePlayer = 0;
inline constexpr int kHostLoading = 1;
inline constexpr int kHostMatch = 3;
inline constexpr int kClientLoading = 4;
inline constexpr int kClientMatch = 6;
inline constexpr int kHostLobby = 7;
inline constexpr int kClientLobby = 8;
inline constexpr int kHostRestart = 9;
inline constexpr int kClientRestart = 10;
inline constexpr int kLastKind = 12;

// 4, 5, 6, 8, 10, 11: no local simulation, events go to the host.
bool IsClient(int kind);
// 6, 10, 11: a client during a running match.
bool IsClientMatch(int kind);
// 3, 6, 9, 10, 11, 12: a match is in progress, host or client.
bool IsMatch(int kind);
// 1, 2, 3, 7, 9, 12: the host side.
bool IsHost(int kind);
// 1 to 12: any multiplayer state.
bool IsMultiplayer(int kind);
// 1, 4: the map is being loaded for a match.
bool IsLoading(int kind);
// 7, 8: the lobby is open.
bool IsLobby(int kind);
// 0, 1, 3, 9, 11, 12: scripts may execute commands.
bool AllowsScriptCommands(int kind);
// 0, 3, 6, 9, 10, 11, 12: a game is being played (the session ticks).
bool IsGameRunning(int kind);
// 4, 5, 6, 8, 10 and every kind outside 0 to 12: objects are driven by the host.
bool IsReplica(int kind);
// 3, 7, 9, 12: the host has peers to inform.
bool IsHostingPeers(int kind);
// 6, 8, 10, 11: a client in lobby or match.
bool IsConnectedClient(int kind);
// 6, 11: a client in a running match.
bool IsPlayingClient(int kind);

}  // namespace session_kind
