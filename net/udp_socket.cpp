/*
 * Carries property-set text as UDP datagrams over one non-blocking IPv4 socket. Send picks the
 * destination, settles the query id, stamps the time and writes header and text as one datagram.
 * Receive goes the other way: it peeks at the header for the length, reads the datagram, parses
 * the text, then either answers a query under that query's own id or matches a reply against the
 * current id. The listener is set on a successful open and cleared by Close, so Receive can call
 * it unchecked while the socket is open.
 */
#include "net/udp_socket.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "baselib/cvar.h"
#include "net/net_address.h"
#include "net/net_clock.h"
#include "net/net_pool.h"
#include "net/net_startup.h"

BLCVar net_lanqueryaddr("net_lanqueryaddr", "");

namespace {

// Made on first use and never destroyed, like the transport's pools.
NetObjectPool<NetUdpSocket>& UdpSockets() {
  static auto* pool = new NetObjectPool<NetUdpSocket>(NetPoolFill::kUdpSockets);
  return *pool;
}

// The address a send goes to; false when a named host does not resolve.
bool Destination(const char* text, uint16_t port, sockaddr_in& out) {
  NetAddress address;
  if (text != nullptr && text[0] != '\0') {
    if (!address.Set(text)) return false;
  } else {
    // The variable is only a preference: when its text does not resolve, the send falls back to
    // broadcast, whereas a host named by the caller that does not resolve makes the send fail.
    const BLString& lan = net_lanqueryaddr.GetString();
    if (lan.IsEmpty() || !address.Set(lan.GetText())) address = NetAddress(255, 255, 255, 255, 0);
  }
  address.SetPort(port);
  address.ToSockAddr(out);
  return true;
}

}  // namespace

void NetUdpSocketRelease::operator()(NetUdpSocket* socket) const {
  if (socket == nullptr) return;
  // Closed before it returns to the pool: OpenOn returns true at once for an open socket, so the
  // next user would otherwise inherit the old port and listener.
  socket->Close();
  UdpSockets().Release(socket);
}

NetUdpSocketPtr NetUdpSocket::Create() { return NetUdpSocketPtr(UdpSockets().Acquire()); }

NetUdpSocket::NetUdpSocket() {
  std::random_device seed;
  mIds.seed(seed());
}

NetUdpSocket::~NetUdpSocket() { Close(); }

void NetUdpSocket::EncodeHeader(uint16_t id, uint16_t length, bool reply, uint8_t out[kHeaderSize]) {
  // The length is masked to 15 bits so it cannot touch the reply bit. Id 0x1234 with length 5 in a
  // reply gives the bytes 12 34 80 05.
  const uint16_t kind = static_cast<uint16_t>((length & kLengthMask) | (reply ? kReplyBit : 0));
  out[0] = static_cast<uint8_t>(id >> 8);
  out[1] = static_cast<uint8_t>(id & 0xFF);
  out[2] = static_cast<uint8_t>(kind >> 8);
  out[3] = static_cast<uint8_t>(kind & 0xFF);
}

bool NetUdpSocket::Open(uint16_t port, NetUdpListener* listener, bool acceptEveryReply) {
  // Port 0 would let the system choose a port, which only OpenAnyPort allows.
  if (port == 0) return false;
  return OpenOn(port, listener, acceptEveryReply);
}

bool NetUdpSocket::OpenAnyPort(NetUdpListener* listener, bool acceptEveryReply) {
  return OpenOn(0, listener, acceptEveryReply);
}

bool NetUdpSocket::OpenOn(uint16_t port, NetUdpListener* listener, bool acceptEveryReply) {
  if (listener == nullptr) return false;
  // An open socket keeps its present port, listener and reply mode; the arguments of this call are
  // ignored.
  if (mSocket >= 0) return true;
  mSocket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  const int on = 1;
  sockaddr_in address{};
  NetBindAddress(port).ToSockAddr(address);
  // The checks stop at the first failure. Address reuse has to be set before bind, since bind is
  // what consults it.
  const bool bound = mSocket >= 0 && setsockopt(mSocket, SOL_SOCKET, SO_BROADCAST, &on, sizeof(on)) == 0 &&
                     setsockopt(mSocket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on)) == 0 &&
                     bind(mSocket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
  if (!bound) {
    Close();
    return false;
  }
  mListener = listener;
  mAcceptEveryReply = acceptEveryReply;
  return true;
}

uint16_t NetUdpSocket::GetPort() const {
  return NetLocalPort(mSocket);
}

void NetUdpSocket::Close() {
  if (mSocket >= 0) close(mSocket);
  mSocket = -1;
  mListener = nullptr;
  mQueryId = 0;
  mSendTime = 0.0;
}

double NetUdpSocket::Now() const { return (mClock != nullptr ? *mClock : NetSteadyClock()).Seconds(); }

bool NetUdpSocket::SendDatagram(const sockaddr_in& to, uint16_t id, bool reply, const BLString& text) {
  const int length = text.GetLength();
  uint8_t header[kHeaderSize];
  EncodeHeader(id, static_cast<uint16_t>(length), reply, header);
  iovec pieces[2] = {{header, kHeaderSize}, {const_cast<char*>(text.GetText()), static_cast<size_t>(length)}};
  msghdr message{};
  message.msg_name = const_cast<sockaddr_in*>(&to);
  message.msg_namelen = sizeof(to);
  message.msg_iov = pieces;
  message.msg_iovlen = 2;
  // A datagram is sent whole or not at all, so anything but header plus text, including -1, counts
  // as failure.
  return sendmsg(mSocket, &message, MSG_NOSIGNAL) == kHeaderSize + length;
}

bool NetUdpSocket::Send(uint16_t port, const NetPropertySet* properties, const char* address, bool keepQueryId) {
  if (mSocket < 0 || port == 0 || properties == nullptr) return false;
  const BLString text = properties->ToString();
  if (text.GetLength() == 0 || text.GetLength() >= kMaxPayload) return false;
  sockaddr_in to{};
  if (!Destination(address, port, to)) return false;
  // Drawn only after the checks and the address lookup, so a send refused there leaves the id
  // alone and replies to the previous query still match. A kept id still gets a new time stamp
  // below.
  if (!keepQueryId) mQueryId = static_cast<uint16_t>(std::uniform_int_distribution<int>(0, 0xFFFF)(mIds));
  mSendTime = Now();
  return SendDatagram(to, mQueryId, false, text);
}

// One byte is enough: reading a datagram socket removes the whole datagram and discards what does
// not fit.
void NetUdpSocket::Drop() {
  char byte = 0;
  (void)recv(mSocket, &byte, 1, 0);
}

bool NetUdpSocket::HasPending() const {
  if (mSocket < 0) return false;
  pollfd ready{mSocket, POLLIN, 0};
  // Errors are reported by poll even though only POLLIN is asked for, so they count as pending
  // too.
  return poll(&ready, 1, 0) > 0;
}

bool NetUdpSocket::Receive() {
  if (mSocket < 0) return false;
  pollfd ready{mSocket, POLLIN, 0};
  const int polled = poll(&ready, 1, 0);
  if (polled < 0) return false;
  if (polled == 0) return true;
  if ((ready.revents & POLLIN) == 0) {
    if ((ready.revents & POLLNVAL) != 0) return false;
    // A pending error (an unreachable port reported back) is read, which clears it.
    int error = 0;
    socklen_t size = sizeof(error);
    return getsockopt(mSocket, SOL_SOCKET, SO_ERROR, &error, &size) == 0;
  }

  uint8_t header[kHeaderSize] = {};
  // Peeking leaves the datagram queued, so the payload buffer can be sized from the header before
  // the real read.
  const ssize_t peeked = recv(mSocket, header, kHeaderSize, MSG_PEEK);
  if (peeked < 0) {
    if (errno == EAGAIN || errno == EWOULDBLOCK) return true;
    Drop();
    return false;
  }
  const uint16_t kind = static_cast<uint16_t>((header[2] << 8) | header[3]);
  const int length = kind & kLengthMask;
  // The 15-bit length could announce up to 32767 bytes; above 2048 the datagram is dropped before
  // any buffer is allocated for it.
  if (peeked < kHeaderSize || length > kMaxPayload) {
    Drop();
    return true;
  }

  std::string payload(static_cast<size_t>(length), '\0');
  sockaddr_in from{};
  iovec pieces[2] = {{header, kHeaderSize}, {payload.data(), payload.size()}};
  msghdr message{};
  message.msg_name = &from;
  message.msg_namelen = sizeof(from);
  message.msg_iov = pieces;
  message.msg_iovlen = 2;
  // Reads the header a second time, now together with the payload, and removes the datagram from
  // the queue.
  const ssize_t received = recvmsg(mSocket, &message, 0);
  if (received < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EMSGSIZE;
  // Longer than announced (cut by the system), shorter than announced, or text holding a NUL.
  if ((message.msg_flags & MSG_TRUNC) != 0 || received != kHeaderSize + length) return true;
  // Parse takes a C string and would see only the text before the NUL.
  if (payload.find('\0') != std::string::npos) return true;

  NetPropertySetPtr properties = NetPropertySet::Acquire();
  if (!properties->Parse(payload.c_str())) return true;
  const uint16_t id = static_cast<uint16_t>((header[0] << 8) | header[1]);
  const BLString sender = NetAddress(from).ToStringNoPort();
  if ((kind & kReplyBit) == 0) {
    std::vector<NetPropertySetPtr> replies;
    mListener->OnQuery(sender.GetText(), *properties, replies);
    // Each reply goes to the address and port the query came from and repeats its id. Null sets
    // and texts that are empty or over 2048 bytes are skipped, and a failed send does not stop the
    // others.
    for (auto reply = replies.rbegin(); reply != replies.rend(); ++reply) {
      if (*reply == nullptr) continue;
      const BLString text = (*reply)->ToString();
      if (text.GetLength() > 0 && text.GetLength() <= kMaxPayload) SendDatagram(from, id, true, text);
    }
    return true;
  }
  // After a fresh id is drawn, late replies to the earlier query are ignored unless every reply is
  // accepted.
  if (id == mQueryId || mAcceptEveryReply)
    mListener->OnReply(sender.GetText(), *properties, static_cast<float>(Now() - mSendTime));
  return true;
}
