// The TCP transport's pools (net/net_pool.h), each made on first use and never destroyed, like
// the block pool: a worker may give items back during exit.
#pragma once

#include <cstddef>

#include "net/net_pool.h"

struct NetSendTask;
struct NetSendRequest;
struct NetReceivedItem;
class NetTcpServer;
class NetTcpLink;
class NetTcpClient;

// The one pool of T, filled with kFill items when first asked for.
template <class T, size_t kFill>
NetObjectPool<T>& NetTcpPool() {
  static auto* pool = new NetObjectPool<T>(kFill);
  return *pool;
}

NetObjectPool<NetSendTask>& NetTcpSendTasks();
NetObjectPool<NetSendRequest>& NetTcpSendRequests();
NetObjectPool<NetReceivedItem>& NetTcpReceivedItems();
NetObjectPool<NetTcpServer>& NetTcpServers();
NetObjectPool<NetTcpLink>& NetTcpLinks();
NetObjectPool<NetTcpClient>& NetTcpClients();

// Items of the transport's pools handed out now (for diagnostics and tests).
struct NetTcpPoolUse {
  size_t sendTasks = 0;
  size_t sendRequests = 0;
  size_t receivedItems = 0;
  size_t servers = 0;
  size_t links = 0;
  size_t clients = 0;
};
NetTcpPoolUse NetTcpPoolsInUse();
