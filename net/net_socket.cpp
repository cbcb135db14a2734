/*
 * Wraps a POSIX socket descriptor and owns it from Create or a successful Accept until Close. A
 * server goes through Create, Bind, Listen and Accept, a client through Create and Connect. The
 * raw send and receive methods make the system calls and use errno to sort would-block from real
 * errors; the buffer forms forward to them. Connect and Poll share one poll-based wait.
 */
#include "net/net_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "baselib/console.h"
#include "net/net_address.h"

namespace {

bool WouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

// The socket's readiness within `milliseconds` (-1 while the wait fails).
int WaitForSocket(int socket, short events, int milliseconds, short& revents) {
  pollfd entry{socket, events, 0};
  int result = 0;
  // A signal that interrupts poll is no failure of the socket, so the wait is started again.
  do {
    result = poll(&entry, 1, milliseconds);
  } while (result < 0 && errno == EINTR);
  revents = entry.revents;
  return result;
}

}  // namespace

// In a destructor the virtual call reaches NetSocket's own Close, not an override in a derived
// class.
NetSocket::~NetSocket() { Close(); }

bool NetSocket::Create(int kind) {
  if (kind != kTcp && kind != kUdp) return false;
  // Comes after the kind check, so a wrong kind leaves an open socket alone; without it the old
  // descriptor would leak.
  Close();
  mSocket = socket(AF_INET, (kind == kTcp ? SOCK_STREAM : SOCK_DGRAM) | SOCK_CLOEXEC, 0);
  if (mSocket < 0) {
    BLConsolePrintf("NetSocket::Create socket with type %d returned INVALID_SOCKET", kind);
    return false;
  }
  mKind = kind;
  mBlocking = false;
  mReuseAddress = false;
  return true;
}

void NetSocket::Close() {
  if (mSocket >= 0) close(mSocket);
  // Keeps a second Close from closing a number the system may have handed out again.
  mSocket = -1;
}

bool NetSocket::Bind(const NetAddress& address) {
  sockaddr_in socketAddress{};
  address.ToSockAddr(socketAddress);
  if (bind(mSocket, reinterpret_cast<const sockaddr*>(&socketAddress), sizeof socketAddress) != 0) {
    BLConsolePrintf("NetSocket::Bind - bind returned INVALID_SOCKET errorcode: %d", errno);
    return false;
  }
  return true;
}

bool NetSocket::Connect(const NetAddress& address, bool wait, int seconds) {
  sockaddr_in socketAddress{};
  address.ToSockAddr(socketAddress);
  // On a non-blocking socket EINPROGRESS means that the connection is under way, not that it
  // failed.
  if (connect(mSocket, reinterpret_cast<const sockaddr*>(&socketAddress), sizeof socketAddress) != 0 &&
      errno != EINPROGRESS && !WouldBlock(errno)) {
    BLConsolePrintf("!NetSocket::Connect(): connect failed, error = %d\n", errno);
    return false;
  }
  if (mBlocking || !wait) return true;
  short revents = 0;
  // A socket turns writable when its connection completes. Negative `seconds` becomes a single
  // check without waiting.
  const int result = WaitForSocket(mSocket, POLLOUT, seconds < 0 ? 0 : seconds * 1000, revents);
  if (result < 0) {
    BLConsolePrintf("!NetSocket::Connect(): select failed, error = %d\n", errno);
    return false;
  }
  // Tested before POLLOUT, because a refused connection can be reported as writable too. SO_ERROR
  // then holds the reason, since connect itself has already returned.
  if (result > 0 && (revents & (POLLERR | POLLHUP)) != 0) {
    int error = 0;
    socklen_t length = sizeof error;
    getsockopt(mSocket, SOL_SOCKET, SO_ERROR, &error, &length);
    BLConsolePrintf("!NetSocket::Connect(): socket error set, error = %d\n", error);
    return false;
  }
  if (result > 0 && (revents & POLLOUT) != 0) return true;
  BLConsolePrintf("!NetSocket::Connect(): time out\n");
  return false;
}

bool NetSocket::Listen() {
  if (listen(mSocket, SOMAXCONN) != 0) {
    BLConsolePrintf("NetSocket::Listen() - listen returned SOCKET_ERROR");
    return false;
  }
  return true;
}

bool NetSocket::Accept(NetSocket& accepted, NetAddress& from) {
  sockaddr_in socketAddress{};
  socklen_t length = sizeof socketAddress;
  const int socket = accept4(mSocket, reinterpret_cast<sockaddr*>(&socketAddress), &length, SOCK_CLOEXEC);
  if (socket < 0) {
    BLConsolePrintf("NetSocket::Accept - accept returned SOCKET_ERROR");
    return false;
  }
  // The previous socket of `accepted` is given up only after accept has succeeded; a failure
  // leaves it as it was.
  accepted.Close();
  accepted.mSocket = socket;
  accepted.mKind = mKind;
  accepted.mBlocking = false;
  accepted.mReuseAddress = false;
  from = NetAddress(socketAddress);
  return true;
}

int NetSocket::ReceiveFrom(NetAddress& from, void* buffer, int size) {
  sockaddr_in socketAddress{};
  socklen_t length = sizeof socketAddress;
  // A datagram's whole length, so that one longer than the buffer is told apart (a stream
  // socket would drop the bytes instead).
  const int flags = mKind == kUdp ? MSG_TRUNC : 0;
  const ssize_t received = recvfrom(mSocket, buffer, size < 0 ? 0 : static_cast<size_t>(size), flags,
                                    reinterpret_cast<sockaddr*>(&socketAddress), &length);
  if (received < 0) {
    if (!WouldBlock(errno) && errno != ECONNRESET && errno != EMSGSIZE)
      BLConsolePrintf("Net::%s", "NetSocket::ReceiveFrom(): socket error");
    return -1;
  }
  // With MSG_TRUNC a 3000-byte datagram in a 2048-byte buffer yields 3000 here, and `from` is left
  // unchanged.
  if (received > size) return -1;  // the datagram was longer than the buffer
  from = NetAddress(socketAddress);
  return static_cast<int>(received);
}

int NetSocket::Receive(void* buffer, int size) {
  const ssize_t received = recv(mSocket, buffer, size < 0 ? 0 : static_cast<size_t>(size), 0);
  return received < 0 ? -1 : static_cast<int>(received);
}

bool NetSocket::SendTo(const NetAddress& to, const void* data, int length) {
  sockaddr_in socketAddress{};
  to.ToSockAddr(socketAddress);
  if (sendto(mSocket, data, length < 0 ? 0 : static_cast<size_t>(length), MSG_NOSIGNAL,
             reinterpret_cast<const sockaddr*>(&socketAddress), sizeof socketAddress) < 0 &&
      !WouldBlock(errno)) {
    BLConsolePrintf("NetSocket::SendTo(): socket error 0x%08x sending to %s", static_cast<unsigned>(errno),
                   to.ToString().GetText());
    return false;
  }
  return true;
}

bool NetSocket::Send(const void* data, int length, int& sent) {
  // MSG_NOSIGNAL turns the SIGPIPE of a broken connection, which ends the process by default, into
  // an EPIPE error.
  const ssize_t result = send(mSocket, data, length < 0 ? 0 : static_cast<size_t>(length), MSG_NOSIGNAL);
  // May be less than `length` on a stream; the caller has to send the rest itself.
  sent = result < 0 ? 0 : static_cast<int>(result);
  return result >= 0 || WouldBlock(errno);
}

bool NetSocket::Send(const void* data, int length, bool& wouldBlock) {
  const ssize_t result = send(mSocket, data, length < 0 ? 0 : static_cast<size_t>(length), MSG_NOSIGNAL);
  // A false result with `wouldBlock` set means try later; without it the error is real.
  wouldBlock = result < 0 && WouldBlock(errno);
  return result >= 0;
}

bool NetSocket::ReceiveFrom(NetAddress& from, NetMessageBuffer& buffer) {
  buffer.Clear();
  const int received = ReceiveFrom(from, buffer.GetStorage(), buffer.GetCapacity());
  // Rejects an empty datagram along with errors; the buffer then stays cleared.
  if (received < 1) return false;
  buffer.SetLength(received);
  return true;
}

bool NetSocket::Receive(NetMessageBuffer& buffer) {
  buffer.Clear();
  const int received = Receive(buffer.GetStorage(), buffer.GetCapacity());
  if (received < 0) return false;
  buffer.SetLength(received);
  return true;
}

bool NetSocket::SendTo(const NetAddress& to, const NetMessageBuffer& buffer) {
  return SendTo(to, buffer.GetData(), buffer.GetLength());
}

bool NetSocket::Send(const NetMessageBuffer& buffer) {
  int sent = 0;
  return Send(buffer.GetData(), buffer.GetLength(), sent);
}

bool NetSocket::Send(const NetMessageBuffer& buffer, bool& wouldBlock) {
  return Send(buffer.GetData(), buffer.GetLength(), wouldBlock);
}

int NetSocket::Poll(int microseconds) {
  if (mSocket < 0) return kError;  // poll() would skip a closed socket and report nothing
  short revents = 0;
  // poll counts milliseconds, so the time is rounded up: 1 becomes 1 and 1500 becomes 2. Rounding
  // down would turn a short wait into none.
  const int milliseconds = microseconds <= 0 ? 0 : (microseconds + 999) / 1000;
  const int result = WaitForSocket(mSocket, POLLIN | POLLOUT, milliseconds, revents);
  if (result < 0) return kError;
  if (result == 0) return 0;
  int bits = 0;
  if ((revents & POLLIN) != 0) bits |= kReadable;
  if ((revents & POLLOUT) != 0) bits |= kWritable;
  // poll reports these without being asked. The bits combine: unread data together with a hang-up
  // gives 1 | 4 = 5, plus 2 if the socket is also writable.
  if ((revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) bits |= kError;
  return bits;
}

bool NetSocket::SetBlocking(bool blocking) {
  const int flags = fcntl(mSocket, F_GETFL, 0);
  // Changes just the one bit and keeps the other status flags; mBlocking follows only when the
  // system accepted the change.
  if (flags < 0 || fcntl(mSocket, F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK) != 0) return false;
  mBlocking = blocking;
  return true;
}

bool NetSocket::SetReuseAddress(bool on) {
  const int value = on ? 1 : 0;
  // Affects a later Bind, so it has to be called before that.
  if (setsockopt(mSocket, SOL_SOCKET, SO_REUSEADDR, &value, sizeof value) != 0) return false;
  mReuseAddress = on;
  return true;
}

bool NetSocket::SetBroadcast(bool on) {
  const int value = on ? 1 : 0;
  return setsockopt(mSocket, SOL_SOCKET, SO_BROADCAST, &value, sizeof value) == 0;
}

bool NetSocket::GetLocalAddress(NetAddress& address) const {
  sockaddr_in socketAddress{};
  socklen_t length = sizeof socketAddress;
  if (getsockname(mSocket, reinterpret_cast<sockaddr*>(&socketAddress), &length) != 0) return false;
  address = NetAddress(socketAddress);
  return true;
}
