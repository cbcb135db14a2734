/*
 * Runs both ends of the TCP transport from the main thread: a server that accepts links and a
 * client that connects, with frame input and output left to a NetTcpWorker. Update accepts at most
 * one connection per call and then drains the links; Poll completes a pending connect and then
 * drains. Listener callbacks run inside those calls, or inside a stop or close. Closing keeps an
 * order: queue the close, drain up to the closed marker, and return the object to its pool once
 * the worker has closed its socket or has stopped.
 */
#include "net/tcp_transport.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include "baselib/cvar.h"
#include "net/net_address.h"
#include "net/net_pool.h"
#include "net/net_startup.h"
#include "net/tcp_pools.h"

NetObjectPool<NetTcpServer>& NetTcpServers() { return NetTcpPool<NetTcpServer, NetPoolFill::kTcpServers>(); }
NetObjectPool<NetTcpLink>& NetTcpLinks() { return NetTcpPool<NetTcpLink, NetPoolFill::kTcpLinks>(); }
NetObjectPool<NetTcpClient>& NetTcpClients() { return NetTcpPool<NetTcpClient, NetPoolFill::kTcpClients>(); }

NetTcpPoolUse NetTcpPoolsInUse() {
  return NetTcpPoolUse{NetTcpSendTasks().HandedOut(), NetTcpSendRequests().HandedOut(),
                       NetTcpReceivedItems().HandedOut(), NetTcpServers().HandedOut(),
                       NetTcpLinks().HandedOut(), NetTcpClients().HandedOut()};
}

// Stops the server before the pool takes it back, so no worker thread still holds one of its
// links.
void NetTcpServerRelease::operator()(NetTcpServer* server) const {
  if (server == nullptr) return;
  server->Stop();
  NetTcpServers().Release(server);
}

// ---------------------------------------------------------------------------------------------
// Link

bool NetTcpLink::SetListener(NetTcpLinkListener* listener, uint32_t initialRate) {
  if (listener == nullptr) return false;
  mListener = listener;
  SetRate(initialRate);
  return true;
}

void NetTcpLink::Deliver(NetBitStream& message, uint32_t sequence) {
  // Without a listener the message is dropped, yet draining goes on and still reaches the closed
  // marker.
  if (mListener != nullptr) mListener->OnReceive(message, sequence);
}

NetTcpWorker* NetTcpLink::GetThread() { return &mServer->mWorker; }

// ---------------------------------------------------------------------------------------------
// Server

NetTcpServerPtr NetTcpServer::Create() { return NetTcpServerPtr(NetTcpServers().Acquire()); }

NetTcpServer::~NetTcpServer() { Stop(); }

bool NetTcpServer::Start(uint16_t port, NetTcpServerListener* listener, bool probe, size_t maxLinks) {
  if (listener == nullptr) return false;
  // A repeated start succeeds but changes nothing: the new port, listener, probe flag and limit
  // are ignored.
  if (mStarted) return true;
  mStarted = true;
  mProbe = probe;
  mListenSocket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int on = 1;
  sockaddr_in address{};
  NetBindAddress(port).ToSockAddr(address);
  // The first failing step ends the chain. The listening socket is non-blocking so that accept4
  // cannot stall the main thread when a polled connection has vanished.
  const bool listening =
      mListenSocket >= 0 && setsockopt(mListenSocket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on)) == 0 &&
      bind(mListenSocket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 &&
      listen(mListenSocket, SOMAXCONN) == 0 && fcntl(mListenSocket, F_SETFL, O_NONBLOCK) == 0;
  if (!listening || !mWorker.Start()) {
    CloseListenSocket();
    mStarted = false;
    return false;
  }
  mListener = listener;
  mMaxLinks = maxLinks;
  return true;
}

uint16_t NetTcpServer::GetPort() const {
  return NetLocalPort(mListenSocket);
}

bool NetTcpServer::Update(float /*dt*/) {
  if (!mStarted) return false;
  // A limit of 0 means no limit. At the limit nothing is accepted, and new connections wait in the
  // system's listen queue; retired links no longer count.
  if (mMaxLinks == 0 || mLinks.size() < mMaxLinks) {
    pollfd ready{mListenSocket, POLLIN, 0};
    const int polled = poll(&ready, 1, 0);
    if (polled < 0) return false;
    if (polled > 0 && (ready.revents & POLLIN) != 0 && !Accept()) return false;
  }
  DrainLinks();
  ReleaseRetired(false);
  return true;
}

bool NetTcpServer::Accept() {
  sockaddr_in peer{};
  socklen_t size = sizeof(peer);
  const int socket = accept4(mListenSocket, reinterpret_cast<sockaddr*>(&peer), &size, SOCK_CLOEXEC);
  if (socket < 0) {
    // The connection went away between the poll and the accept: nothing waits after all.
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == ECONNABORTED || errno == EINTR;
  }
  const int on = 1;
  setsockopt(socket, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof(on));
  NetTcpLink* link = NetTcpLinks().Acquire(this);
  // The 0 selects kDefaultRate; the listener can still replace it through SetListener during
  // OnAccept.
  link->Open(socket, NetAddress(peer), 0);
  const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                       .count();
  // Ids strictly increase even if the clock repeats a value: with mLastId 500 and now 500, the
  // link gets 501.
  link->mId = std::max<int64_t>(now, mLastId + 1);
  mLastId = link->mId;
  mLinks.emplace(link->mId, link);
  mListener->OnAccept(link);
  // Neither is queued when the listener closed the link: its closure is reported when drained.
  link->QueueStartReceive();
  if (mProbe) link->QueueProbe();
  return true;
}

void NetTcpServer::DrainLinks() {
  for (auto at = mLinks.begin(); at != mLinks.end();) {
    NetTcpLink* link = at->second;
    if (link->Drain()) {
      ++at;
      continue;
    }
    // The link leaves the map before the callback but is retired after it, so the pointer stays
    // valid throughout OnLinkClosed.
    at = mLinks.erase(at);
    mListener->OnLinkClosed(link);
    Retire(link);
  }
}

// Parks a closed link, since its closed marker can be drained before the worker has finished with
// it; ReleaseRetired frees it later.
void NetTcpServer::Retire(NetTcpLink* link) {
  link->mListener = nullptr;
  mRetired.push_back(link);
}

void NetTcpServer::ReleaseRetired(bool all) {
  for (auto at = mRetired.begin(); at != mRetired.end();) {
    // Passing all skips the worker check, which is allowed only after the worker has stopped.
    if (all || (*at)->IsClosedOnWorker()) {
      NetTcpLinks().Release(*at);
      at = mRetired.erase(at);
    } else {
      ++at;
    }
  }
}

void NetTcpServer::CloseListenSocket() {
  if (mListenSocket >= 0) close(mListenSocket);
  mListenSocket = -1;
}

void NetTcpServer::Stop() {
  if (!mStarted) return;
  // Cleared first, so a Stop called from a listener during the draining below, or later by the
  // destructor, returns at once.
  mStarted = false;
  CloseListenSocket();
  for (const auto& [id, link] : mLinks) link->QueueClose();
  // Every close puts the link's closed marker behind what it received.
  while (!mLinks.empty()) {
    // Draining here still delivers messages received before the close and reports OnLinkClosed for
    // each link.
    DrainLinks();
    if (mLinks.empty()) break;
    // A worker whose wait failed closes nothing: its closes then run here.
    if (mWorker.HasEnded()) mWorker.Stop();
    std::this_thread::yield();
  }
  // With the worker ended no link is touched any more.
  mWorker.Stop();
  ReleaseRetired(true);
}

// ---------------------------------------------------------------------------------------------
// Client

void NetTcpClientRelease::operator()(NetTcpClient* client) const {
  if (client == nullptr) return;
  // Detached before closing, so the release triggers neither OnReceive nor OnDisconnected.
  client->DetachListener();
  client->Close();
  NetTcpClients().Release(client);
}

NetTcpClientPtr NetTcpClient::Create() { return NetTcpClientPtr(NetTcpClients().Acquire()); }

NetTcpClient::~NetTcpClient() {
  DetachListener();
  Close();
}

// Only begins the connection and returns without waiting; Poll reports the outcome through
// OnConnected. A client that isn't idle refuses.
bool NetTcpClient::Connect(const char* host, uint16_t port, NetTcpClientListener* listener, bool probe,
                           uint32_t initialRate) {
  if (listener == nullptr || mState != kIdle || host == nullptr) return false;
  mState = kConnecting;
  mProbe = probe;
  // Dotted text is taken as it is; a name goes to the installed resolver.
  NetAddress peer;
  const bool resolved = peer.Set(host);
  peer.SetPort(port);
  // An unresolved host leaves the socket at -1, which makes the bind and connect steps below fail
  // without being tried.
  const int socket = resolved ? ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0) : -1;
  sockaddr_in address{};
  peer.ToSockAddr(address);
  // A process given an address of its own (net_bindip) connects from it too.
  sockaddr_in own{};
  NetBindAddress(0).ToSockAddr(own);
  const bool bound = socket >= 0 && (net_bindip.GetString().IsEmpty() ||
                                     bind(socket, reinterpret_cast<const sockaddr*>(&own), sizeof(own)) == 0);
  // A non-blocking connect normally fails with EINPROGRESS, which counts as begun.
  const bool begun =
      bound && (connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 ||
                errno == EINPROGRESS);
  if (!begun || !mWorker.Start()) {
    // Open has not yet taken the socket over, so it must be closed here.
    if (socket >= 0) close(socket);
    mState = kIdle;
    return false;
  }
  Open(socket, peer, initialRate);
  mListener = listener;
  return true;
}

bool NetTcpClient::Send(const NetBitStream* message) { return mState == kConnected && SendMessage(message); }

// False also covers a connect still in progress, so it doesn't by itself mean failure.
bool NetTcpClient::Poll(float /*dt*/) {
  if (mState == kIdle) return false;
  if (mState == kConnecting) {
    pollfd ready{GetSocket(), POLLOUT, 0};
    const int polled = poll(&ready, 1, 0);
    if (polled < 0) return false;
    if (polled == 0) return false;
    int error = 0;
    socklen_t size = sizeof(error);
    // A failed connect can also make the socket writable, so SO_ERROR has to confirm success.
    if ((ready.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0 ||
        getsockopt(GetSocket(), SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
      // Closing first makes the client idle, so the listener may call Connect again from
      // OnConnected(false).
      Close();
      if (mListener != nullptr) mListener->OnConnected(false);
      return false;
    }
    if ((ready.revents & POLLOUT) == 0) return false;
    mState = kConnected;
    // The worker never waits on the socket itself (it asks without blocking every time).
    fcntl(GetSocket(), F_SETFL, fcntl(GetSocket(), F_GETFL) & ~O_NONBLOCK);
    const int on = 1;
    setsockopt(GetSocket(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    if (mListener != nullptr) mListener->OnConnected(true);
    // The listener may have closed the client meanwhile.
    if (mState != kConnected) return false;
    QueueStartReceive();
    if (mProbe) QueueProbe();
  }
  return Drain();
}

void NetTcpClient::Close() {
  if (mState != kIdle) {
    // Remembered because a client still connecting has never started receiving, so there is
    // nothing to drain.
    const bool connected = mState == kConnected;
    QueueClose();
    // The closed marker comes behind everything received; OnClosed makes the client idle.
    while (connected && mState != kIdle && Drain()) {
      // A worker whose wait failed closes nothing: the close then runs here.
      if (mWorker.HasEnded()) mWorker.Stop();
      std::this_thread::yield();
    }
    mState = kIdle;
  }
  // The close task has run or runs as the worker ends.
  mWorker.Stop();
}

void NetTcpClient::Deliver(NetBitStream& message, uint32_t sequence) {
  if (mListener != nullptr) mListener->OnReceive(message, sequence);
}

void NetTcpClient::OnClosed() {
  // Idle before the callback, so a Close made from OnDisconnected skips the draining loop. The
  // QueueClose below adds nothing when Close already queued one.
  mState = kIdle;
  QueueClose();
  if (mListener != nullptr) mListener->OnDisconnected();
}
