// The effects of the timing events on the receiving machine, installed by the network link
// (multiplayer_network.cpp) as the handlers of their types, and the host's side of the ping:
//   host:   a client's ping acknowledgement (14), its request to pass the turn (52), its network
//           pause (89) and resume (90);
//   client: the host's ping with every player's ping (13), its time of day (22), the active
//           player (51), the game speed (53) and its tick counter (84);
//   either: the diagnostic events (101, 102), which only log their value.
// Each handler acts only on the side it belongs to, and only on values it can use: an
// acknowledgement only with the stamp of the last ping the host sent, a time of day within the
// clock's ranges, a player 0 to 3, a finite speed above 0, a tick of 0 or more; the turn passes
// only at the request of the player who has it.
#pragma once

#include <cstdint>

namespace Net {
class MPEvent;
}

namespace timing_events {

void OnPing(Net::MPEvent& event);
void OnAckPing(Net::MPEvent& event);
void OnUpdateSceneTime(Net::MPEvent& event);
void OnSetActivePlayer(Net::MPEvent& event);
void OnNextActivePlayer(Net::MPEvent& event);
void OnChangeSpeed(Net::MPEvent& event);
void OnSync(Net::MPEvent& event);
void OnNetworkPaused(Net::MPEvent& event);
void OnNetworkResumed(Net::MPEvent& event);
void OnDummy(Net::MPEvent& event);

// A ping in milliseconds as the ping event carries it: rounded to the nearest whole
// millisecond, 0 to 65535 (0 for a value that is not a number).
uint16_t PingToWire(float milliseconds);
// The round trip of an acknowledged ping in milliseconds, 0 to 65535.
float MeasuredPing(double now, double stamp);

// The stamp of the ping the host sent last; a new server has sent none.
void NoteSentPing(double stamp);
void ResetSentPing();

}  // namespace timing_events
