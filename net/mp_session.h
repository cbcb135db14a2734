// The owners of a multiplayer session's connections, between the TCP transport
// (net/tcp_transport.h) and the game session: on the host one MPServer listening for clients
// with three client slots (slot i is player i + 1), on a client one MPClient, the connection to
// the host. They refuse connections that may not join, compress what the host sends (once per
// message, however many slots it goes to), size the host's data budget and turn the transport's
// callbacks into calls of the session, which they reach only through MPSessionLink.
//
// Every callback runs inside MPServer::Update or MPClient::Update, on the main thread.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "baselib/blstring.h"
#include "net/tcp_transport.h"

class BLNetArchive;
class MPServer;

// What the owners ask of the game session and tell it.
class MPSessionLink {
 public:
  virtual ~MPSessionLink() = default;

  // --- Settings and time ---
  // The send budget's method (0 the smallest link rate, also round-trip probing; 1 the pending
  // bytes; any other value a fixed budget).
  virtual int GetBandwidthMethod() const = 0;
  // Whether host-to-client messages are compressed (clients never compress).
  virtual bool IsCompressionOn() const = 0;
  // Seconds of the game clock.
  virtual double GetTime() const = 0;

  // --- Host side ---
  // The session kind (only the host lobby, 7, takes new clients), the occupied player records
  // (the host included) and the session's maximum of players.
  virtual int GetSessionKind() const = 0;
  virtual int CountPlayers() const = 0;
  virtual int GetMaxPlayers() const = 0;
  // Whether the player (1 to 3) has an accepted name, that is, has joined.
  virtual bool HasPlayerName(int player) const = 0;
  virtual void OnPlayerConnected(int slot) = 0;
  virtual void OnPlayerLeft(int slot) = 0;
  // Runs a client's message; false when it was refused (its peer is then dropped).
  virtual bool OnClientMessage(int player, std::unique_ptr<BLNetArchive> message) = 0;

  // --- Client side ---
  virtual void OnConnectedToHost(bool success) = 0;
  // Runs the host's message; false when it was refused (the client then leaves).
  virtual bool OnHostMessage(std::unique_ptr<BLNetArchive> message) = 0;
  // Whether the session is already leaving its game.
  virtual bool IsLeaving() const = 0;
  // The connection to the host is gone: the session leaves its game and shows the notice
  // "ID_MULTIPLAYER_CONNECTION_BROKEN" (unless one is showing already). It may delete the client.
  virtual void OnConnectionTerminated() = 0;
};

// The send budget's fixed forms, in bits of object state per host send.
inline constexpr int32_t kMPFixedSendBudget = 1000000;
inline constexpr int32_t kMPNoServerSendBudget = 524288;
// Method 1: the bytes one host send may have waiting on its links, and the budget's unit.
inline constexpr int32_t kMPPendingBytesAllowance = 8000;
// The largest frame a client link takes from its client, and a client from its host.
inline constexpr uint32_t kMPClientFrameCap = 64u << 10;
inline constexpr uint32_t kMPHostFrameCap = 1u << 20;
// Seconds after its acceptance within which a connection's player must have joined.
inline constexpr double kMPJoinDeadline = 10.0;
// Player slots of a host's clients.
inline constexpr int kMPClientSlots = 3;

// One accepted client.
class MPClientSlot final : public NetTcpLinkListener {
 public:
  MPClientSlot(NetTcpLink* link, MPServer* server, int index) : mLink(link), mServer(server), mIndex(index) {}

  // Wraps the message in an archive and hands it to the session as player index + 1; a refused
  // message drops the slot. Nothing once the slot is being dropped.
  void OnReceive(NetBitStream& message, uint32_t sequence) override;

  NetTcpLink* GetLink() const { return mLink; }
  int GetIndex() const { return mIndex; }

 private:
  friend class MPServer;

  NetTcpLink* mLink;
  MPServer* mServer;
  int mIndex;
  double mAcceptTime = 0.0;
  bool mDropping = false;
};

class MPServer final : public NetTcpServerListener {
 public:
  // Starts a transport server on the port (0: the system's choice), probing its links when the
  // budget method is 0. A failed start leaves a server without links (IsListening false).
  MPServer(uint16_t port, MPSessionLink& session);
  // Stops the transport server: every link closes and is reported through OnLinkClosed.
  ~MPServer() override;
  MPServer(const MPServer&) = delete;
  MPServer& operator=(const MPServer&) = delete;

  // Accepts and drains (every callback runs in here), then closes the connections whose player
  // has not joined kMPJoinDeadline seconds after acceptance.
  void Update();

  // Refuses with "ID_MULTIPLAYER_GAMEBUSY" outside the host lobby and with
  // "ID_MULTIPLAYER_GAMEFULL" at the maximum of players or when no slot is free; else the lowest
  // free slot takes the link and the session hears of the new player.
  void OnAccept(NetTcpLink* link) override;
  // Frees the link's slot and tells the session; a link of no slot (a refused one) is ignored.
  void OnLinkClosed(NetTcpLink* link) override;

  // Sends the message to the slot's client, compressing it in place first when compression is
  // on and it is not compressed yet; false for an empty slot or a failed send.
  bool SendToSlot(int slot, BLNetArchive& message);
  // Queues the slot's close; the slot is freed through OnLinkClosed.
  void CloseSlot(int slot);
  // Sends the reason (one MPDisconnectionReasonEvent) and closes the slot.
  void DropSlot(int slot, const char* reason);
  bool GetPeerAddress(int slot, BLString& address, int& port) const;
  int GetPlayerCount() const { return mOccupied; }
  // The port listened on (the system's choice for port 0); 0 when not listening.
  uint16_t GetPort() const;
  bool IsListening() const;
  // Bits of object state one host send may carry (see MPSessionLink::GetBandwidthMethod).
  int32_t GetSendBudget() const;
  // The budget of a method over the occupied slots' links, each its rate figure and its pending
  // bytes: 0 the smallest rate (0 without links), 1 (kMPPendingBytesAllowance less the pending
  // bytes) times 8, which may be below 0, any other kMPFixedSendBudget.
  struct LinkLoad {
    uint32_t rate = 0;
    uint32_t pendingBytes = 0;
  };
  static int32_t ComputeSendBudget(int method, const std::vector<LinkLoad>& links);
  // The slot's record, or null when it is empty.
  const MPClientSlot* GetSlot(int slot) const;

 private:
  friend class MPClientSlot;
  // Sends a refusal on a link of no slot and closes it.
  void Refuse(NetTcpLink* link, const char* reason);

  NetTcpServerPtr mServer;
  int mOccupied = 0;
  std::array<std::unique_ptr<MPClientSlot>, kMPClientSlots> mSlots{};
  uint16_t mPort = 0;
  MPSessionLink& mSession;
};

class MPClient final : public NetTcpClientListener {
 public:
  // Begins the connection to the host (dotted address or name) on the port; probes when the
  // budget method is 0. A connection that cannot even begin is reported as failed on the next
  // Update.
  MPClient(const BLString& hostAddress, uint16_t port, MPSessionLink& session);
  // Detaches the listener and closes the connection.
  ~MPClient() override;
  MPClient(const MPClient&) = delete;
  MPClient& operator=(const MPClient&) = delete;

  // Connection progress and draining (every callback runs in here).
  void Update();
  // Sends the message to the host uncompressed; false when not connected.
  bool Send(const BLNetArchive& message);
  bool GetServerAddress(BLString& address, int& port) const;
  bool IsConnected() const { return mConnected; }

  void OnConnected(bool success) override;
  // Wraps the message in an archive, expands it when compression is on and hands it to the
  // session; a message that cannot be expanded or that the session refuses ends the
  // connection for the session (MPSessionLink::OnConnectionTerminated).
  void OnReceive(NetBitStream& message, uint32_t sequence) override;
  // Unless the session is leaving already, its connection is reported terminated.
  void OnDisconnected() override;

 private:
  void Leave();

  NetTcpClientPtr mClient;
  bool mConnected = false;
  bool mStartFailed = false;
  bool mLeft = false;
  MPSessionLink& mSession;
};
