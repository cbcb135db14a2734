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
//   58 the sender's aim position;
//   75 the sender's chat line, relayed by the HUD's chat to every player (SetChatReportRelay);
//   91 one of the sender's persons (or a person in the sender's vehicle) leaves the vehicle it
//      sits in and waits the sent seconds (finite, at most kMaxLeaveWaitSeconds; 0 or less: no
//      wait).
// And on a client, from its host only:
//   11 an executed order's vehicle type (the fire plane's lock starts);
//   94 an object leaves the local selection;
//   95 an object enters an empty selection, or takes the place of the one selected object;
//   76 the host's chat line with its sender's name, shown by the HUD's chat (SetChatLineShow).
// Positions that are not finite never get this far: the fields' reads refuse them.
#pragma once

#include <cstdint>

#include "baselib/blstring.h"

namespace Net {
class MPEvent;
}

namespace request_events {

// The HUD's chat, installed with it (null: chat events change nothing): the host relays a
// client's line for the sending player slot; a client shows the host's line.
using ChatReportRelay = void (*)(int32_t senderSlot, const BLWString& text);
using ChatLineShow = void (*)(const BLWString& sender, const BLWString& text);
void SetChatReportRelay(ChatReportRelay relay);
ChatReportRelay GetChatReportRelay();
void SetChatLineShow(ChatLineShow show);
ChatLineShow GetChatLineShow();

void OnCommand(Net::MPEvent& event);
void OnSelectionChanged(Net::MPEvent& event);
void OnOrder(Net::MPEvent& event);
void OnCameraMoved(Net::MPEvent& event);
void OnReportCommandPos(Net::MPEvent& event);
void OnLeaveCar(Net::MPEvent& event);
void OnAckOrder(Net::MPEvent& event);
void OnRemoveFromSelection(Net::MPEvent& event);
void OnAddToSelectionHint(Net::MPEvent& event);
void OnReportChat(Net::MPEvent& event);
void OnChat(Net::MPEvent& event);

// The longest wait a leave request may ask for after leaving, in seconds.
inline constexpr float kMaxLeaveWaitSeconds = 60.0f;

// A new message is executed: the commands already carried out in the last one are forgotten.
void BeginMessage(int senderSlot);

}  // namespace request_events
