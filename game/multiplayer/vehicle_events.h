// A client's effects of the host's vehicle function and door events, installed by the network
// link (multiplayer_network.cpp) as the handlers of their types. Each acts only on a client, for
// an event from its host, and only on a vehicle that carries the event's module:
//   36  the turntable ladder's basket and second animated part play the named clip once (a name
//       of 1 to kMaxClipName characters);
//   37 to 44  the boat transporter (37 to 40) or the low loader (41 to 44) starts loading or
//       unloading the other vehicle, or aborts;
//   45  a tow truck shows its loaded or empty model (the rule the host uses, towing_actions.h);
//   46  a helicopter starts its downwash dust;
//   47, 48, 98, 99  a door opened or closed by its use or its name, by the person or none;
//   49  the getaway car attaches its rifle;
//   50  the lighting vehicle raises (0) or lowers (1) its mast; other states switch it off.
// The host's side: the vehicles queue these through the scene's events (scene_net_events.h);
// the rifle and the tow truck's model through the senders installed here.
#pragma once

namespace Net {
class MPEvent;
}

namespace vehicle_events {

inline constexpr int kMaxClipName = 64;

void OnBasketAnimation(Net::MPEvent& event);
void OnCarrierTransfer(Net::MPEvent& event);
void OnCarrierAbort(Net::MPEvent& event);
void OnChangeModel(Net::MPEvent& event);
void OnHeliDust(Net::MPEvent& event);
void OnDoor(Net::MPEvent& event);
void OnDoorByName(Net::MPEvent& event);
void OnAddRifle(Net::MPEvent& event);
void OnLightAnimation(Net::MPEvent& event);

// Installs the host's senders of the rifle and the tow truck's model (false removes them).
void InstallSenders(bool install);

}  // namespace vehicle_events
