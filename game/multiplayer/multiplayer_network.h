// The game session's network link: the SessionNetwork that drives the host's MPServer and the
// client's MPClient (net/mp_session.h) and writes and reads the session's events as the network
// layer's event classes (net/mp_event.h). Outgoing plain records are written as their event
// class, filled from the record's values; a type without such a form is not sent. Received
// messages run through MPReceivePacket for their side, so a message holding an event its sender
// may not send, an unknown type or a field that fails its read is refused and its peer dropped.
// The effects of the joining, lobby and match-start events (join_events.h) and of the timing
// events (timing_events.h) are installed here, with the scene's outgoing events
// (scene_net_events.h), and nothing a client sends acts before its player has joined under a name (its hello aside);
// every other type goes to the receiver the session's layers installed for it
// (SetNetEventReceiver) with the event's fields. Without a lobby screen, the link's own lobby
// (lobby.h) follows the session after each receive step.
//
// Main thread only. The owners' callbacks run inside ReceiveMessages; an owner the session
// closes from inside them is deleted once they have returned, and reports nothing more.
#pragma once

#include <memory>

#include "game/session/session_network.h"

class MPServer;
class MPClient;
class SessionQueryChannel;
namespace Net {
class MPEvent;
}

class MultiplayerNetwork final : public SessionNetwork {
 public:
  MultiplayerNetwork();
  ~MultiplayerNetwork() override;
  MultiplayerNetwork(const MultiplayerNetwork&) = delete;
  MultiplayerNetwork& operator=(const MultiplayerNetwork&) = delete;

  // Installs the network and the event effects (false puts back the session's default).
  static void Install(MultiplayerNetwork* network);

  bool OpenServer(int port) override;
  void CloseServer() override;
  bool HasServer() const override;
  bool OpenClient(const BLString& address, int port) override;
  void CloseClient() override;
  bool HasClient() const override;
  bool IsClientConnected() const override;
  void CloseTransports() override;
  void ReceiveMessages() override;
  int GetSendBudget() const override;
  void SendToClient(int clientIndex, BLNetArchive& message) override;
  void SendToHost(const BLNetArchive& message) override;
  bool GetClientAddress(int clientIndex, BLString& address, int& port) const override;
  bool GetHostAddress(BLString& address, int& port) const override;
  void KickClient(int clientIndex, const char* textId) override;
  void WriteEvent(BLNetArchive& message, const MPEvent& event) override;
  bool ExecuteMessage(BLNetArchive& message, int senderSlot) override;
  std::unique_ptr<MPEvent> MakeObjectDataEvent(std::unique_ptr<BLNetArchive> data) override;
  // The query channel (query_channel.h): opened on the port when absent or on another port,
  // polled, and the sender of the session's queries and answers.
  void EnsureQueryChannel(int port) override;
  void PollQueryChannel() override;
  bool SendServerDescription(const std::vector<std::pair<BLString, BLString>>& description, const BLString& address,
                             int port, bool reply) override;
  // The query channel, null until the first query or hosting.
  SessionQueryChannel* GetQueryChannel() const;

  // The port the server listens on (0 without one), for a host on port 0.
  int GetServerPort() const;
  // The owners, for tests and the status line (null without one).
  MPServer* GetServer() const;
  MPClient* GetClient() const;

  // The network layer's event of a plain record's values; null for a type without such a form.
  static std::unique_ptr<Net::MPEvent> ToNetEvent(const MPEventValues& values);

 private:
  struct Owners;
  std::unique_ptr<Owners> mOwners;
  std::unique_ptr<SessionQueryChannel> mQueryChannel;
};
