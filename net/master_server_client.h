// The hosting side's TCP connection to the master server, over which it advertises its server
// description whenever something in it changes. Reports every outcome on the console, tells the
// player once when the master server cannot be reached, reconnects 15 seconds of game clock
// after every failure or loss, and never reads what the master server sends.
#pragma once

#include <cstdint>
#include <string>

#include "net/property_set.h"
#include "net/tcp_transport.h"

class NetClock;

// Shows a notice with a single OK button unless one is open; installed by the front end.
using MasterServerNoticeHook = void (*)(const char* textId);

class MasterServerClient final : public NetTcpClientListener {
 public:
  static constexpr double kReconnectDelay = 15.0;
  static constexpr const char* kCannotConnect = "ID_MULTIPLAYER_CANTCONNECT";

  // Null puts back none (no notice is shown).
  static void SetNoticeHook(MasterServerNoticeHook hook);

  // Stores the address and connects; an empty host connects nowhere and sends nothing. The game
  // clock must outlive the client.
  MasterServerClient(const std::string& host, uint16_t port, const NetClock& gameClock);
  ~MasterServerClient() override;
  MasterServerClient(const MasterServerClient&) = delete;
  MasterServerClient& operator=(const MasterServerClient&) = delete;

  // Gives back any client and begins a new connection (no probing); when it cannot even start,
  // nothing is scheduled.
  void Connect();
  // Polls the client; reconnects once the reconnect time has come.
  void Update();
  // False unless connected; else one frame: the text's length (32 bits, low byte first) and the
  // text.
  bool Advertise(const NetPropertySet& properties);
  // After each of the host's sends: Update, then the pairs of `current` that are new or changed
  // since the last advertised description go out, and are merged into it once sent. A new
  // connection starts from nothing, so its first message carries the whole description.
  void AdvertiseChanges(const NetPropertySet& current);

  bool IsConnected() const { return mConnected; }
  bool IsReconnectPending() const { return mReconnectPending; }

  void OnConnected(bool success) override;
  void OnReceive(NetBitStream& message, uint32_t sequence) override;
  void OnDisconnected() override;

 private:
  void ScheduleReconnect();

  std::string mHost;
  uint16_t mPort;
  const NetClock& mClock;
  NetTcpClientPtr mClient;
  NetPropertySetPtr mAdvertised;
  bool mReportFailure = true;
  bool mConnected = false;
  bool mReconnectPending = false;
  double mReconnectTime = 0.0;
};
