// The effects of the joining, lobby and match-start events on the receiving machine, installed by
// the network link (multiplayer_network.cpp) as the handlers of their types:
//   host:   the hello (66, the join checks), a client's ready flag (70), its map loaded (72);
//   client: its player index (0), the host's refusal (67), a lobby row (68), the server name
//           (69), the map to load (71), the match start (73), a player who left (27).
// Each handler acts only on the side it belongs to. What a peer sends is checked before it acts:
// refusal reasons and leave texts from their lists, rows and players 0 to 3, the map request's
// kind, players and name; a host refuses a hello outside its lobby.
#pragma once

namespace Net {
class MPEvent;
}

namespace join_events {

void OnSetClientId(Net::MPEvent& event);
void OnHello(Net::MPEvent& event);
void OnDisconnectionReason(Net::MPEvent& event);
void OnLobbyAnnouncement(Net::MPEvent& event);
void OnLobbyServerName(Net::MPEvent& event);
void OnLobbyReadyState(Net::MPEvent& event);
void OnLoadMap(Net::MPEvent& event);
void OnMapLoaded(Net::MPEvent& event);
void OnStartMatch(Net::MPEvent& event);
void OnPlayerDisconnected(Net::MPEvent& event);

// The host's record of wrong passwords starts empty (a new server).
void ResetPasswordGuard();

}  // namespace join_events
