// The UDP socket with which games find each other: a query (a property set's text) goes to one
// address or to the whole local network, and every game that answers sends back a reply carrying
// the query's identifier. Polled from the main thread; one datagram per Receive.
//
// Datagram, integers big-endian: query id (2 bytes), length and kind (2 bytes: bits 0-14 the
// payload length, at most 2048; bit 15 set in a reply), then the payload text without a NUL.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "net/property_set.h"

class BLCVar;
struct sockaddr_in;
class NetClock;
class NetUdpSocket;

// Where LAN searches go when a send names no address ("" = the broadcast address
// 255.255.255.255). Tests set a loopback address so that nothing leaves the machine.
extern BLCVar net_lanqueryaddr;

class NetUdpListener {
 public:
  virtual ~NetUdpListener() = default;
  // A reply to the current query (or any reply, with accept-every-reply); `seconds` since the
  // last Send. The sender is its dotted IPv4 address without the port.
  virtual void OnReply(const char* sender, const NetPropertySet& answer, float seconds) = 0;
  // A query: the listener appends the sets to answer with; the socket sends them, last first.
  virtual void OnQuery(const char* sender, const NetPropertySet& query, std::vector<NetPropertySetPtr>& replies) = 0;
};

struct NetUdpSocketRelease {
  void operator()(NetUdpSocket* socket) const;
};
// Closes the socket and gives it back to its pool.
using NetUdpSocketPtr = std::unique_ptr<NetUdpSocket, NetUdpSocketRelease>;

class NetUdpSocket {
 public:
  static constexpr int kMaxPayload = 2048;
  static constexpr uint16_t kReplyBit = 0x8000;
  static constexpr uint16_t kLengthMask = 0x7FFF;
  static constexpr int kHeaderSize = 4;

  static NetUdpSocketPtr Create();

  // Seeds the query-id generator from std::random_device.
  NetUdpSocket();
  ~NetUdpSocket();
  NetUdpSocket(const NetUdpSocket&) = delete;
  NetUdpSocket& operator=(const NetUdpSocket&) = delete;

  // False for a null listener or port 0; true at once when open. Otherwise a UDP socket with
  // broadcast and address reuse bound on net_bindip:port; a failing step leaves it closed.
  bool Open(uint16_t port, NetUdpListener* listener, bool acceptEveryReply);
  // The same on a port of the system's choice (GetPort tells which), as tests and searching-only
  // sides use.
  bool OpenAnyPort(NetUdpListener* listener, bool acceptEveryReply);
  int GetSocket() const { return mSocket; }
  // The port bound; 0 when closed.
  uint16_t GetPort() const;
  // Closes the socket; the query id and the time stamp go back to 0.
  void Close();
  bool IsOpen() const { return mSocket >= 0; }
  // A query to `port` at `address`: a dotted address or a name (through the installed resolver;
  // one that does not resolve sends nothing); empty sends to net_lanqueryaddr or, when that is
  // empty, the broadcast address. The text must be non-empty and shorter than 2048 bytes.
  // Unless keepQueryId is set a fresh id is drawn. False when closed, for port 0 or null
  // properties, or when the system refuses the datagram.
  bool Send(uint16_t port, const NetPropertySet* properties, const char* address, bool keepQueryId);
  // Handles at most one waiting datagram; false when closed or the socket cannot be polled or
  // read, true otherwise (also when nothing waited or a datagram was dropped).
  bool Receive();
  // A datagram (or a pending error) waits to be read.
  bool HasPending() const;
  uint16_t GetQueryId() const { return mQueryId; }
  // The clock of the time stamps (null: the steady clock); it must outlive the socket's use.
  void SetClock(const NetClock* clock) { mClock = clock; }

  // The 4 header bytes of a datagram.
  static void EncodeHeader(uint16_t id, uint16_t length, bool reply, uint8_t out[kHeaderSize]);

 private:
  bool OpenOn(uint16_t port, NetUdpListener* listener, bool acceptEveryReply);
  // Reads and drops the waiting datagram.
  void Drop();
  bool SendDatagram(const sockaddr_in& to, uint16_t id, bool reply, const BLString& text);
  double Now() const;

  int mSocket = -1;
  NetUdpListener* mListener = nullptr;
  uint16_t mQueryId = 0;
  double mSendTime = 0.0;
  bool mAcceptEveryReply = false;
  const NetClock* mClock = nullptr;
  std::mt19937 mIds;
};
