/*
 * Carries bit-stream messages over TCP as frames: a sequence number and a bit length, both
 * big-endian, then the payload. The main thread queues start, send and close tasks to a worker
 * thread, which polls the sockets of its connections and gathers outgoing frames into few send
 * calls. Received bytes go through the frame reader into pooled blocks, become messages, and wait
 * in a locked queue until Drain delivers them on the main thread; a null item there marks the
 * closure. Frames of zero bits are probes and answers, which time the round trip and adjust the
 * rate. Once a close is queued, the connection stays in the worker's hands until mClosedOnWorker
 * is set.
 */
#include "net/tcp_connection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <utility>

#include "net/net_clock.h"
#include "net/net_pool.h"
#include "net/tcp_pools.h"

namespace {

// Bytes taken from the socket per receive call.
constexpr size_t kReceiveChunk = 16384;
// Receive calls per readiness before the other connections get their turn.
constexpr int kReceiveRounds = 4;
// Pieces gathered into one send call: headers and payload blocks of the frames queued.
constexpr int kMaxGather = 128;

// Rounds up to whole bytes, so 9 bits take 2. The sum is made in 64 bits because a length near the
// top of the 32-bit range, as a peer may send, would wrap to a tiny size.
uint32_t PayloadBytes(uint32_t bits) { return static_cast<uint32_t>((static_cast<uint64_t>(bits) + 7) / 8); }

uint32_t ReadBigEndian(const uint8_t* at) {
  return (static_cast<uint32_t>(at[0]) << 24) | (static_cast<uint32_t>(at[1]) << 16) |
         (static_cast<uint32_t>(at[2]) << 8) | static_cast<uint32_t>(at[3]);
}

void WriteBigEndian(uint8_t* at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value >> 24);
  at[1] = static_cast<uint8_t>(value >> 16);
  at[2] = static_cast<uint8_t>(value >> 8);
  at[3] = static_cast<uint8_t>(value);
}

// The send request's memory goes back to its pool with the message it owned.
void Complete(NetSendRequest* request) {
  delete request->message;
  request->message = nullptr;
  NetTcpSendRequests().Release(request);
}

void ReleaseItem(NetReceivedItem* item) {
  if (item == nullptr) return;
  delete item->message;
  NetTcpReceivedItems().Release(item);
}

}  // namespace

// Lists the unsent parts of the queued frames without copying them, so the requests and their
// blocks must stay in place until the send returns. `sent` counts header and payload together:
// with an 8-byte header and 11 bytes sent, skip becomes 3 and the first piece starts 3 bytes into
// block 0. When `max` cuts a frame short, the next call goes on from the updated `sent`.
int NetTcpGatherPieces(const std::vector<NetSendRequest*>& queue, size_t from, iovec* pieces, int max) {
  int count = 0;
  for (size_t r = from; r < queue.size() && count < max; ++r) {
    NetSendRequest* request = queue[r];
    uint32_t skip = request->sent;
    if (skip < NetTcpFrame::kHeaderBytes) {
      pieces[count++] = iovec{request->header + skip, NetTcpFrame::kHeaderBytes - skip};
      skip = 0;
    } else {
      skip -= NetTcpFrame::kHeaderBytes;
    }
    if (request->message == nullptr) continue;
    const NetBitStream::BlockList& blocks = request->message->GetBlocks();
    const uint32_t total = request->payloadBytes;
    for (uint32_t b = skip / NetBitStream::kBlockSize; b * NetBitStream::kBlockSize < total && count < max; ++b) {
      const uint32_t start = b * NetBitStream::kBlockSize;
      const uint32_t begin = std::max(start, skip);
      const uint32_t end = std::min(total, start + NetBitStream::kBlockSize);
      pieces[count++] = iovec{blocks[b] + (begin - start), end - begin};
    }
  }
  return count;
}

void NetTcpFrame::WriteHeader(uint8_t* out, uint32_t sequence, uint32_t bits) {
  WriteBigEndian(out, sequence);
  WriteBigEndian(out + 4, bits);
}

NetObjectPool<NetSendTask>& NetTcpSendTasks() { return NetTcpPool<NetSendTask, NetPoolFill::kSendTasks>(); }
NetObjectPool<NetSendRequest>& NetTcpSendRequests() {
  return NetTcpPool<NetSendRequest, NetPoolFill::kSendRequests>();
}
NetObjectPool<NetReceivedItem>& NetTcpReceivedItems() {
  return NetTcpPool<NetReceivedItem, NetPoolFill::kReceivedItems>();
}

// ---------------------------------------------------------------------------------------------
// Frame reader

NetTcpFrameReader::NetTcpFrameReader(Sink& sink) : mSink(sink) {}

NetTcpFrameReader::~NetTcpFrameReader() { ReleaseBlocks(); }

// Fills the current target (the header or one block) and calls the state's handler when it is
// full. The handler sets up the next target, so one buffer may hold several frames, and a frame
// may be spread over many calls. False means that the reader is closed; the rest of the data is
// then ignored.
bool NetTcpFrameReader::Feed(const uint8_t* data, size_t size) {
  while (size > 0 && mState != kClosed) {
    const size_t take = std::min<size_t>(mWanted - mFilled, size);
    // Segments of a byte or two are common on a slow line; a call to copy them costs more.
    if (take == 1) {
      mTarget[mFilled] = *data;
    } else {
      std::memcpy(mTarget + mFilled, data, take);
    }
    mFilled += static_cast<uint32_t>(take);
    data += take;
    size -= take;
    if (mFilled == mWanted && !(this->*mHandlers[mState])()) Close();
  }
  return mState != kClosed;
}

void NetTcpFrameReader::Restart() {
  ReleaseBlocks();
  mState = kAwaitingHeader;
  mTarget = mHeader;
  mWanted = NetTcpFrame::kHeaderBytes;
  mFilled = 0;
}

void NetTcpFrameReader::Close() {
  ReleaseBlocks();
  mState = kClosed;
}

bool NetTcpFrameReader::OnHeaderReceived() {
  mSequence = ReadBigEndian(mHeader);
  mBits = ReadBigEndian(mHeader + 4);
  // After a control frame the target and the wanted size still describe the header, so this reset
  // alone makes the reader ready for the next one.
  mFilled = 0;
  if (mBits == 0) {
    mSink.OnControlFrame(mSequence);
    return true;
  }
  // The length is checked before a block is taken for it.
  const uint32_t bytes = PayloadBytes(mBits);
  // Returning false makes Feed close the reader. There is no way to skip a refused payload and
  // carry on with the frame behind it.
  if (bytes > GetFrameCap() || !mSink.AcceptFrame(bytes)) return false;
  // The payload's blocks are taken at once, under one lock of their pool.
  mState = kReceivingPayload;
  mRemaining = bytes;
  BLNetBlockPool::AcquireMany((bytes + NetBitStream::kBlockSize - 1) / NetBitStream::kBlockSize, mBlocks);
  mBlockIndex = 0;
  RequestBlock();
  return true;
}

bool NetTcpFrameReader::OnPayloadBlockReceived() {
  if (mRemaining > 0) {
    ++mBlockIndex;
    RequestBlock();
    return true;
  }
  // The message takes the filled blocks over.
  auto* message = new NetBitStream(NetBitStream::FromBlocks(std::move(mBlocks), mBits));
  const uint32_t sequence = mSequence;
  Restart();
  mSink.OnDataFrame(message, sequence);
  return true;
}

// Takes the block's share off mRemaining before the bytes arrive, so mRemaining at 0 means that
// the block being filled is the last. A payload of two and a half blocks asks for a full block,
// another full one, then a half.
void NetTcpFrameReader::RequestBlock() {
  mTarget = mBlocks[mBlockIndex];
  mWanted = std::min(NetBitStream::kBlockSize, mRemaining);
  mRemaining -= mWanted;
  mFilled = 0;
}

void NetTcpFrameReader::ReleaseBlocks() {
  BLNetBlockPool::ReleaseMany(mBlocks);
  mBlocks.clear();
}

// ---------------------------------------------------------------------------------------------
// Worker thread

NetTcpWorker::NetTcpWorker() = default;

NetTcpWorker::~NetTcpWorker() { Stop(); }

bool NetTcpWorker::Start() {
  if (mThread.joinable()) return true;
  // Non-blocking, so that reading the counter can never hold up the worker. The descriptor lets
  // other threads interrupt a poll that has no timeout.
  mWake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (mWake < 0) return false;
  mStop.store(false);
  mEnded.store(false);
  {
    std::lock_guard<std::mutex> guard(mLock);
    mStopped = false;
    mWakePending = false;
  }
  try {
    mThread = std::thread(&NetTcpWorker::Run, this);
  } catch (...) {
    std::lock_guard<std::mutex> guard(mLock);
    mStopped = true;
    close(mWake);
    mWake = -1;
    return false;
  }
  return true;
}

// The wake is needed because the worker may be asleep in poll and would not see mStop. The
// connection list is touched without a lock only after the join, when no other thread uses it.
// Tasks that never ran are abandoned so that their messages are freed and their sockets closed.
void NetTcpWorker::Stop() {
  if (!mThread.joinable()) return;
  std::vector<Task> left;
  {
    std::lock_guard<std::mutex> guard(mLock);
    mStop.store(true);
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(mWake, &one, sizeof(one));
  }
  mThread.join();
  {
    std::lock_guard<std::mutex> guard(mLock);
    mStopped = true;
    left.swap(mTasks);
    close(mWake);
    mWake = -1;
  }
  for (NetTcpConnection* connection : mConnections) connection->mRegistered = false;
  mConnections.clear();
  for (const Task& task : left) Abandon(task);
}

void NetTcpWorker::Queue(const Task& task) {
  {
    std::lock_guard<std::mutex> guard(mLock);
    if (!mStopped) {
      mTasks.push_back(task);
      // One wake serves all tasks queued until the worker takes the batch. Writing under the lock
      // keeps Stop from closing the descriptor in between.
      if (!mWakePending) {
        mWakePending = true;
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(mWake, &one, sizeof(one));
      }
      return;
    }
  }
  Abandon(task);
}

// Gives up what a task owns when no worker will run it: a send frees its message and its task, and
// a close is carried out on the calling thread, so the connection is still marked closed. A start
// owns nothing.
void NetTcpWorker::Abandon(const Task& task) {
  switch (task.kind) {
    case TaskKind::kStartReceive:
      break;
    case TaskKind::kSend:
      delete task.send->message;
      NetTcpSendTasks().Release(task.send);
      break;
    case TaskKind::kClose:
      task.connection->CloseSocket();
      break;
  }
}

void NetTcpWorker::Run() {
  std::vector<pollfd> fds;
  std::vector<NetTcpConnection*> polled;
  while (!mStop.load()) {
    // The poll list is built anew each round because tasks and socket events change which
    // connections receive or have something to send. A connection with neither is left out,
    // otherwise poll would keep returning for its error states.
    fds.clear();
    polled.clear();
    fds.push_back(pollfd{mWake, POLLIN, 0});
    for (NetTcpConnection* connection : mConnections) {
      const int socket = connection->GetSocket();
      if (socket < 0) continue;
      short events = 0;
      if (connection->IsReceiving()) events |= POLLIN;
      if (connection->HasOutgoing()) events |= POLLOUT;
      if (events == 0) continue;
      fds.push_back(pollfd{socket, events, 0});
      polled.push_back(connection);
    }
    // Waits without a timeout, so every change made by another thread has to come with a write to
    // mWake.
    if (poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      mEnded.store(true);
      return;
    }
    // The sockets first: the tasks may close a connection, after which it is not touched.
    for (size_t i = 1; i < fds.size(); ++i) {
      const short ready = fds[i].revents;
      if (ready == 0) continue;
      NetTcpConnection* connection = polled[i - 1];
      // Errors (a socket that is no longer one included) end up failing the send and the receive,
      // after which the socket is not polled any more.
      constexpr short kTrouble = POLLERR | POLLHUP | POLLNVAL;
      if ((ready & (POLLOUT | kTrouble)) != 0 && connection->HasOutgoing()) connection->Flush();
      if ((ready & (POLLIN | kTrouble)) != 0 && connection->IsReceiving()) connection->OnReadable();
    }
    if ((fds[0].revents & POLLIN) != 0) {
      uint64_t count = 0;
      [[maybe_unused]] const ssize_t got = read(mWake, &count, sizeof(count));
      RunTasks();
    }
  }
}

void NetTcpWorker::RunTasks() {
  {
    std::lock_guard<std::mutex> guard(mLock);
    // The batch is swapped out so that tasks run without the lock and other threads can go on
    // queueing. mWakePending is cleared in the same locked step: a task queued later then writes a
    // new wake, without which the worker could sleep over it.
    mRunning.swap(mTasks);
    mWakePending = false;
  }
  for (const Task& task : mRunning) RunTask(task);
  mRunning.clear();
  // The frames of the batch leave together, gathered into as few sends as the socket allows.
  for (NetTcpConnection* connection : mFlushes) {
    connection->mFlushPending = false;
    connection->Flush();
  }
  mFlushes.clear();
}

void NetTcpWorker::RunTask(const Task& task) {
  NetTcpConnection* connection = task.connection;
  switch (task.kind) {
    case TaskKind::kStartReceive:
      if (connection->GetSocket() >= 0) Register(connection);
      connection->StartReceive();
      break;
    case TaskKind::kSend:
      if (connection->GetSocket() >= 0) Register(connection);
      // QueueFrame takes the message over, so only the task itself goes back to its pool here.
      connection->QueueFrame(task.send->message, task.send->probe);
      NetTcpSendTasks().Release(task.send);
      if (!connection->mFlushPending) {
        connection->mFlushPending = true;
        mFlushes.push_back(connection);
      }
      break;
    case TaskKind::kClose:
      // The connection may go back to its pool as soon as CloseSocket has marked it closed; it
      // sends what it has queued itself.
      Unregister(connection);
      // Without this removal RunTasks would flush the connection after the batch, when the main
      // thread may already have reused it.
      if (connection->mFlushPending) {
        connection->mFlushPending = false;
        mFlushes.erase(std::remove(mFlushes.begin(), mFlushes.end(), connection), mFlushes.end());
      }
      connection->CloseSocket();
      break;
  }
}

void NetTcpWorker::Register(NetTcpConnection* connection) {
  if (connection->mRegistered) return;
  connection->mRegistered = true;
  mConnections.push_back(connection);
}

void NetTcpWorker::Unregister(NetTcpConnection* connection) {
  if (!connection->mRegistered) return;
  connection->mRegistered = false;
  mConnections.erase(std::remove(mConnections.begin(), mConnections.end(), connection), mConnections.end());
}

// ---------------------------------------------------------------------------------------------
// Connection: main thread

NetTcpConnection::NetTcpConnection() { mReader.SetFrameCap(kDefaultFrameCap); }

NetTcpConnection::~NetTcpConnection() {
  const int socket = GetSocket();
  if (socket >= 0) close(socket);
  DropOutgoing();
  ReleaseQueued();
}

void NetTcpConnection::ReleaseQueued() {
  // Items before mReadHead were already released by Drain. ReleaseItem skips the null closed
  // marker that may be in either queue.
  for (size_t i = mReadHead; i < mReadQueue->size(); ++i) ReleaseItem((*mReadQueue)[i]);
  mReadQueue->clear();
  mReadHead = 0;
  std::lock_guard<std::mutex> guard(mQueueLock);
  for (NetReceivedItem* item : *mWriteQueue) ReleaseItem(item);
  mWriteQueue->clear();
}

// Prepares a new or reused connection for a socket, which it owns from here on. It resets the
// reader, the queues and flags that the worker also uses, mostly without a lock, so the worker
// must be finished with the connection first.
void NetTcpConnection::Open(int socket, const NetAddress& peer, uint32_t rate) {
  const int old = GetSocket();
  if (old >= 0 && old != socket) close(old);
  DropOutgoing();
  ReleaseQueued();
  mBacklog.store(0);
  mReader.Restart();
  mReceiving = false;
  mMarkerPut = false;
  mProbeOutstanding = false;
  mCloseQueued = false;
  mSendSequence = 0;
  mRoundTrip.store(0.0f);
  mClosedOnWorker.store(false);
  const int on = 1;
  // Small frames go out at once. A socket that is not TCP (a socket pair) refuses; it needs none.
  setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
  mSocket.store(socket);
  mPeer = peer;
  SetRate(rate);
  if (!mReceiveBuffer) mReceiveBuffer = std::make_unique<uint8_t[]>(kReceiveChunk);
}

void NetTcpConnection::SetClock(const NetClock* clock) { mClock.store(clock); }

// Sends a copy, so the caller keeps its message and may change it at once. An empty message is
// refused because a bit length of 0 marks a control frame on the wire. True means queued, not
// sent.
bool NetTcpConnection::SendMessage(const NetBitStream* message) {
  if (message == nullptr || message->GetBitLength() == 0 || GetSocket() < 0 || mCloseQueued) return false;
  NetTcpWorker* worker = GetThread();
  if (worker == nullptr) return false;
  NetSendTask* task = NetTcpSendTasks().Acquire(this, new NetBitStream(*message), false);
  worker->Queue(NetTcpWorker::Task{NetTcpWorker::TaskKind::kSend, this, task});
  return true;
}

bool NetTcpConnection::GetAddress(NetTcpAddressInfo& info) const {
  const int socket = GetSocket();
  if (socket < 0) return false;
  sockaddr_in local{};
  socklen_t size = sizeof(local);
  // When the local address cannot be read or is not IPv4, a zeroed one is reported and the call
  // still succeeds.
  if (getsockname(socket, reinterpret_cast<sockaddr*>(&local), &size) != 0 || local.sin_family != AF_INET) {
    local = sockaddr_in{};
  }
  const NetAddress own(local);
  info.localAddress = own.ToStringNoPort();
  info.localPort = own.GetPort();
  info.remoteAddress = mPeer.ToStringNoPort();
  info.remotePort = mPeer.GetPort();
  return true;
}

// Takes the worker's queue by swapping pointers, so the lock is held only briefly and not during
// delivery. Messages that arrive after the swap wait for the next call. Messages queued before the
// closure are delivered first, since the null marker stands behind them; false then tells the
// caller that the connection has ended.
bool NetTcpConnection::Drain() {
  if (mReadHead >= mReadQueue->size()) {
    mReadQueue->clear();
    mReadHead = 0;
    std::lock_guard<std::mutex> guard(mQueueLock);
    std::swap(mReadQueue, mWriteQueue);
  }
  while (mReadHead < mReadQueue->size()) {
    NetReceivedItem* item = (*mReadQueue)[mReadHead++];
    if (item == nullptr) {
      OnClosed();
      return false;
    }
    const std::unique_ptr<NetBitStream> message(item->message);
    const uint32_t sequence = item->sequence;
    NetTcpReceivedItems().Release(item);
    // Gives back the room that OnDataFrame counted for this message, so that AcceptFrame can admit
    // new frames.
    mBacklog.fetch_sub(PayloadBytes(message->GetBitLength()));
    Deliver(*message, sequence);
  }
  mReadQueue->clear();
  mReadHead = 0;
  return true;
}

void NetTcpConnection::QueueStartReceive() {
  NetTcpWorker* worker = GetThread();
  if (mCloseQueued || worker == nullptr) return;
  worker->Queue(NetTcpWorker::Task{NetTcpWorker::TaskKind::kStartReceive, this, nullptr});
}

void NetTcpConnection::QueueProbe() {
  NetTcpWorker* worker = GetThread();
  if (mCloseQueued || worker == nullptr || GetSocket() < 0) return;
  NetSendTask* task = NetTcpSendTasks().Acquire(this, nullptr, true);
  worker->Queue(NetTcpWorker::Task{NetTcpWorker::TaskKind::kSend, this, task});
}

void NetTcpConnection::QueueClose() {
  NetTcpWorker* worker = GetThread();
  if (mCloseQueued) return;
  // Set before the task is queued: from here SendMessage, QueueProbe and QueueStartReceive queue
  // nothing more, so no task for this connection follows its close.
  mCloseQueued = true;
  const NetTcpWorker::Task task{NetTcpWorker::TaskKind::kClose, this, nullptr};
  if (worker != nullptr) {
    worker->Queue(task);
  } else {
    NetTcpWorker::Abandon(task);
  }
}

// ---------------------------------------------------------------------------------------------
// Connection: worker thread

double NetTcpConnection::Now() const {
  const NetClock* clock = mClock.load();
  return (clock != nullptr ? clock : &NetSteadyClock())->Seconds();
}

void NetTcpConnection::SendFrame(NetBitStream* message, bool probe) {
  QueueFrame(message, probe);
  Flush();
}

// Takes ownership of the message, also when the socket is already gone. A null message makes a
// control frame: a probe when `probe` is set, otherwise an answer.
void NetTcpConnection::QueueFrame(NetBitStream* message, bool probe) {
  if (GetSocket() < 0) {
    delete message;
    return;
  }
  NetSendRequest* request = NetTcpSendRequests().Acquire();
  uint32_t sequence = 0;
  uint32_t bits = 0;
  if (message != nullptr) {
    // Only data frames use up sequence numbers; control frames carry a fixed value in that field.
    sequence = mSendSequence++;
    bits = message->GetBitLength();
    request->message = message;
    request->payloadBytes = PayloadBytes(bits);
  } else if (probe) {
    sequence = NetTcpFrame::kProbe;
    mProbeStamp = Now();
    mProbeOutstanding = true;
  } else {
    sequence = NetTcpFrame::kAnswer;
  }
  NetTcpFrame::WriteHeader(request->header, sequence, bits);
  mPending.fetch_add(request->FrameBytes());
  mOutgoing.push_back(request);
}

// Sends until the queue is empty or the socket takes no more. What is left keeps HasOutgoing true,
// so the worker polls for POLLOUT and calls again.
void NetTcpConnection::Flush() {
  const int socket = GetSocket();
  while (socket >= 0 && HasOutgoing()) {
    iovec pieces[kMaxGather];
    const int count = NetTcpGatherPieces(mOutgoing, mOutHead, pieces, kMaxGather);
    msghdr header{};
    header.msg_iov = pieces;
    header.msg_iovlen = static_cast<size_t>(count);
    // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a signal that would end
    // the process, and MSG_DONTWAIT keeps one slow peer from blocking the other connections.
    const ssize_t sent = sendmsg(socket, &header, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return;
      // The broken connection is found by its receive.
      DropOutgoing();
      return;
    }
    if (sent == 0) return;
    mPending.fetch_sub(static_cast<uint32_t>(sent));
    auto left = static_cast<size_t>(sent);
    // Spreads the bytes sent over the frames in order. With two frames of 108 bytes and 150 sent,
    // the first is completed and the second is left with `sent` at 42.
    while (left > 0 && HasOutgoing()) {
      NetSendRequest* request = mOutgoing[mOutHead];
      const uint32_t rest = request->FrameBytes() - request->sent;
      if (left < rest) {
        request->sent += static_cast<uint32_t>(left);
        break;
      }
      left -= rest;
      Complete(request);
      ++mOutHead;
    }
    if (!HasOutgoing()) {
      mOutgoing.clear();
      mOutHead = 0;
    } else if (mOutHead >= 64 && mOutHead * 2 >= mOutgoing.size()) {
      // A connection that is never quite done sending keeps its queue from growing.
      mOutgoing.erase(mOutgoing.begin(), mOutgoing.begin() + static_cast<std::ptrdiff_t>(mOutHead));
      // The head goes back to 0 with the erase, as the finished requests before it are gone.
      // Waiting until they make up half the queue keeps the cost of moving the rest low.
      mOutHead = 0;
    }
  }
}

void NetTcpConnection::DropOutgoing() {
  for (size_t r = mOutHead; r < mOutgoing.size(); ++r) {
    // Only the unsent part is still counted in mPending; Flush has already taken off the rest.
    mPending.fetch_sub(mOutgoing[r]->FrameBytes() - mOutgoing[r]->sent);
    Complete(mOutgoing[r]);
  }
  mOutgoing.clear();
  mOutHead = 0;
}

void NetTcpConnection::StartReceive() {
  // Once the closed marker is in the queue, receiving must not start again, or messages would
  // follow the marker.
  if (GetSocket() < 0 || mMarkerPut) return;
  mReader.Restart();
  mReceiving = true;
}

// Reads a limited number of chunks so that a busy peer cannot starve the others; poll reports the
// socket again if data is left. A result of 0 (the peer has finished sending) and any lasting
// error both end the receiving.
void NetTcpConnection::OnReadable() {
  const int socket = GetSocket();
  for (int round = 0; round < kReceiveRounds && mReceiving; ++round) {
    const ssize_t got = recv(socket, mReceiveBuffer.get(), kReceiveChunk, MSG_DONTWAIT);
    if (got > 0) {
      if (!mReader.Feed(mReceiveBuffer.get(), static_cast<size_t>(got))) {
        // A refused frame ends the connection at once (a reset when more was sent); the main
        // thread learns of it by the closed marker.
        ShutSocket(false);
        return;
      }
      // A chunk that was not filled suggests that the socket is empty, which saves a further call
      // that would probably find nothing.
      if (static_cast<size_t>(got) < kReceiveChunk) return;
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    EndReceiving();
    return;
  }
}

// Leaves the socket open: clearing mReceiving stops the polling for input, while queued frames can
// still go out.
void NetTcpConnection::EndReceiving() {
  mReader.Close();
  mReceiving = false;
  PutClosedMarker();
}

void NetTcpConnection::PutClosedMarker() {
  // Receiving can end both by a failed read and by the later close, but the main thread must see
  // one marker only.
  if (mMarkerPut) return;
  mMarkerPut = true;
  Append(nullptr);
}

void NetTcpConnection::Append(NetReceivedItem* item) {
  std::lock_guard<std::mutex> guard(mQueueLock);
  mWriteQueue->push_back(item);
}

void NetTcpConnection::ShutSocket(bool graceful) {
  const int socket = GetSocket();
  if (socket >= 0) {
    if (graceful) {
      // A single attempt that does not wait: frames the socket will not take now are dropped
      // below.
      Flush();
      shutdown(socket, SHUT_WR);
    }
    // Cleared before the close, because the system may hand the same descriptor number to another
    // socket straight away.
    mSocket.store(-1);
    close(socket);
  }
  DropOutgoing();
  // A receive under way ends with the socket: the main thread learns of the closure.
  EndReceiving();
}

void NetTcpConnection::CloseSocket() {
  ShutSocket(true);
  // The last touch: from here the main thread may give the connection back.
  mClosedOnWorker.store(true, std::memory_order_release);
}

// The sum is made in 64 bits so that it cannot wrap below the cap. Refusing a frame ends the
// connection, so the cap bounds what a main thread that drains slowly can leave in memory.
bool NetTcpConnection::AcceptFrame(uint32_t payloadBytes) {
  return static_cast<uint64_t>(mBacklog.load()) + payloadBytes <= kReceiveBacklogCap;
}

void NetTcpConnection::OnDataFrame(NetBitStream* message, uint32_t sequence) {
  // Counted before the item is queued; otherwise Drain could subtract the size first and take the
  // unsigned counter below zero.
  mBacklog.fetch_add(PayloadBytes(message->GetBitLength()));
  Append(NetTcpReceivedItems().Acquire(message, sequence));
}

// Answers a probe, starts a probe on any other value, and on an answer takes the time and sends
// the next probe. Each answer thus triggers a new measurement, with one probe out at a time.
void NetTcpConnection::OnControlFrame(uint32_t sequence) {
  if (sequence == NetTcpFrame::kProbe) {
    SendFrame(nullptr, false);
    return;
  }
  if (sequence != NetTcpFrame::kAnswer) {
    // Not a probe and not an answer: a new probe unless one is out already.
    if (!mProbeOutstanding) SendFrame(nullptr, true);
    return;
  }
  // An answer counts only for the probe outstanding.
  if (!mProbeOutstanding) return;
  mProbeOutstanding = false;
  const auto t = static_cast<float>(Now() - mProbeStamp);
  // A time of zero or less is discarded, since the next measurement would divide by it.
  if (t > 0.0f) {
    const float r = mRoundTrip.load();
    if (r > 0.0f) {
      // Scales the rate by the previous round trip over the new one: at 20000, going from 0.25 s
      // to 0.5 s gives 10000, and a shorter trip raises the rate. The first measurement has
      // nothing to compare with and is only stored.
      const double scaled = std::trunc(static_cast<double>(mRate.load()) / (static_cast<double>(t) / r));
      const double held = std::clamp(scaled, static_cast<double>(kMinRate), static_cast<double>(kMaxRate));
      mRate.store(static_cast<uint32_t>(held));
    }
    mRoundTrip.store(t);
  }
  SendFrame(nullptr, true);
}
