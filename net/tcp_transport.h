// The public objects of the TCP transport, built on the connection core (net/tcp_connection.h):
// NetTcpServer listens on a port and turns each accepted connection into a NetTcpLink;
// NetTcpClient is one outgoing connection. Everything here runs on the main thread; received
// messages and state changes reach the game only when it polls (NetTcpServer::Update,
// NetTcpClient::Poll), through the listeners it installs. Nothing of the transport prints.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "net/tcp_connection.h"

class NetTcpLink;
class NetTcpServer;
class NetTcpClient;

class NetTcpServerListener {
 public:
  virtual ~NetTcpServerListener() = default;
  // A new link: the listener gives it a listener (SetListener) or refuses it (Close).
  virtual void OnAccept(NetTcpLink* link) = 0;
  // The link is closed and goes back to its pool when the call returns.
  virtual void OnLinkClosed(NetTcpLink* link) = 0;
};

class NetTcpLinkListener {
 public:
  virtual ~NetTcpLinkListener() = default;
  // The message is destroyed when the call returns.
  virtual void OnReceive(NetBitStream& message, uint32_t sequence) = 0;
};

class NetTcpClientListener {
 public:
  virtual ~NetTcpClientListener() = default;
  virtual void OnConnected(bool success) = 0;
  virtual void OnReceive(NetBitStream& message, uint32_t sequence) = 0;
  virtual void OnDisconnected() = 0;
};

struct NetTcpServerRelease {
  void operator()(NetTcpServer* server) const;
};
// Stops the server and gives it back to its pool.
using NetTcpServerPtr = std::unique_ptr<NetTcpServer, NetTcpServerRelease>;

struct NetTcpClientRelease {
  void operator()(NetTcpClient* client) const;
};
// Detaches the listener, closes the client and gives it back to its pool.
using NetTcpClientPtr = std::unique_ptr<NetTcpClient, NetTcpClientRelease>;

class NetTcpLink final : public NetTcpConnection {
 public:
  explicit NetTcpLink(NetTcpServer* server) : mServer(server) {}

  // False for a null listener; else stores it and sets the rate figure (0 gives kDefaultRate).
  bool SetListener(NetTcpLinkListener* listener, uint32_t initialRate);
  // The steady-clock nanoseconds at acceptance, strictly increasing per server; -1 before.
  int64_t GetId() const { return mId; }
  NetTcpServer* GetServer() const { return mServer; }
  // A copy of the message is sent; false when it is null or empty or the link is closing.
  bool Send(const NetBitStream* message) { return SendMessage(message); }
  // Queues the close; the link is reported through OnLinkClosed later.
  void Close() { QueueClose(); }

 protected:
  // To the listener, or discarded without one.
  void Deliver(NetBitStream& message, uint32_t sequence) override;
  void OnClosed() override { QueueClose(); }
  NetTcpWorker* GetThread() override;

 private:
  friend class NetTcpServer;
  // The connection's set-up, queueing and draining are the server's.
  using NetTcpConnection::Drain;
  using NetTcpConnection::IsClosedOnWorker;
  using NetTcpConnection::Open;
  using NetTcpConnection::QueueClose;
  using NetTcpConnection::QueueProbe;
  using NetTcpConnection::QueueStartReceive;
  using NetTcpConnection::SendMessage;

  NetTcpServer* mServer;
  NetTcpLinkListener* mListener = nullptr;
  int64_t mId = -1;
};

class NetTcpServer {
 public:
  static NetTcpServerPtr Create();

  NetTcpServer() = default;
  // Stops the server.
  ~NetTcpServer();
  NetTcpServer(const NetTcpServer&) = delete;
  NetTcpServer& operator=(const NetTcpServer&) = delete;

  // Listens on net_bindip:port (SO_REUSEADDR, so a restarted host binds at once; a port held by
  // a live listener still refuses) and starts the worker thread. False for a null listener or
  // when a step fails (everything undone, the server stopped); true at once when started.
  // maxLinks 0 allows any number of links; with probe set every link is probed.
  bool Start(uint16_t port, NetTcpServerListener* listener, bool probe, size_t maxLinks);
  bool IsStarted() const { return mStarted; }
  // The listening socket (-1 when stopped).
  int GetSocket() const { return mListenSocket; }
  // The port listened on (the system's choice for port 0); 0 when stopped.
  uint16_t GetPort() const;
  // Accepts one waiting connection while the link count allows, then drains every link and
  // reports the closed ones through OnLinkClosed. False, without draining, when the poll or the
  // accept fails (or the server is stopped).
  bool Update(float dt);
  // Closes the listening socket and every link, drains them until each was reported through
  // OnLinkClosed, and ends the worker thread. Nothing when stopped.
  void Stop();
  size_t GetLinkCount() const { return mLinks.size(); }

 private:
  friend class NetTcpLink;
  bool Accept();
  // Drains every link and reports the closed ones.
  void DrainLinks();
  // A link reported closed goes back to its pool once the worker has closed its socket.
  void Retire(NetTcpLink* link);
  void ReleaseRetired(bool all);
  void CloseListenSocket();

  NetTcpWorker mWorker;
  int mListenSocket = -1;
  std::map<int64_t, NetTcpLink*> mLinks;
  std::vector<NetTcpLink*> mRetired;
  size_t mMaxLinks = 0;
  NetTcpServerListener* mListener = nullptr;
  bool mStarted = false;
  bool mProbe = false;
  int64_t mLastId = -1;
};

class NetTcpClient final : public NetTcpConnection {
 public:
  enum State : int { kIdle = 0, kConnecting = 1, kConnected = 2 };

  static NetTcpClientPtr Create();

  NetTcpClient() = default;
  // Closes the client.
  ~NetTcpClient() override;

  // Begins a connection to host (dotted, or a name looked up through the installed resolver) on
  // `port` without waiting, on a worker thread of its own. False for a null listener, when not
  // idle, or when a step fails (everything undone, idle again). With probe set the connection is
  // probed once connected; initialRate 0 gives kDefaultRate. With net_bindip set the connection
  // leaves from that address (a port of the system's choice).
  bool Connect(const char* host, uint16_t port, NetTcpClientListener* listener, bool probe, uint32_t initialRate);
  // Nothing is reported any more.
  void DetachListener() { mListener = nullptr; }
  // False unless connected; else a copy of the message is sent.
  bool Send(const NetBitStream* message);
  // Connecting: when the connection is made reports OnConnected (true) and goes on as connected;
  // when it failed closes the client and reports OnConnected (false). Connected: drains (false
  // at the closure, which OnDisconnected reports). False when idle.
  bool Poll(float dt);
  // Closes the connection: when connected, drains until the closure, so messages already
  // received and OnDisconnected still come; then ends the worker thread (also after the peer
  // closed, when the client is idle already).
  void Close();
  State GetState() const { return mState; }

 protected:
  void Deliver(NetBitStream& message, uint32_t sequence) override;
  void OnClosed() override;
  NetTcpWorker* GetThread() override { return &mWorker; }

 private:
  // The connection's set-up, queueing and draining go through Connect, Send, Poll and Close.
  using NetTcpConnection::Drain;
  using NetTcpConnection::Open;
  using NetTcpConnection::QueueClose;
  using NetTcpConnection::QueueProbe;
  using NetTcpConnection::QueueStartReceive;
  using NetTcpConnection::SendMessage;

  NetTcpWorker mWorker;
  State mState = kIdle;
  NetTcpClientListener* mListener = nullptr;
  bool mProbe = false;
};
