// The host's effects of its clients' requests, installed by the network link
// (multiplayer_network.cpp) as the handlers of their types. Each acts only on a host, for a
// sending client, and only on what that client may do:
//   8  a command: carried out for the sender on the sender's own units; the same command (name,
//      target, position, parameter) twice in one message is carried out once, so one user action
//      gives each unit one command;
//   9  the sender's selection: rebuilt from the controllable units the sender owns, others left
//      out;
//   10 a vehicle order: checked and priced by the host's order stack for the sender;
//   12 the sender's camera: the objects its view box covers;
//   58 the sender's aim position.
// Positions that are not finite never get this far: the fields' reads refuse them.
#pragma once

namespace Net {
class MPEvent;
}

namespace request_events {

void OnCommand(Net::MPEvent& event);
void OnSelectionChanged(Net::MPEvent& event);
void OnOrder(Net::MPEvent& event);
void OnCameraMoved(Net::MPEvent& event);
void OnReportCommandPos(Net::MPEvent& event);

// A new message is executed: the commands already carried out in the last one are forgotten.
void BeginMessage(int senderSlot);

}  // namespace request_events
