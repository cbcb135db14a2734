// The TCP transport's core: one connection that frames messages, does all its socket input and
// output on a worker thread, hands received messages to the main thread through a pair of
// queues, and measures the round trip to keep a send-rate figure.
//
// A frame is a big-endian header of two unsigned 32-bit numbers, the sequence and the payload
// length in bits, followed by ceil(length / 8) payload bytes. Data frames are numbered from 0 by
// each sender; a length of 0 marks a control frame: sequence 0 is a timing probe, 0xFFFFFFFF
// its answer. The side that probes keeps exactly one probe outstanding: every answer measures
// the round trip t and sends the next probe, and once an earlier round trip r exists the rate
// becomes trunc(rate * r / t), held within kMinRate and kMaxRate.
//
// Threads: the main thread calls every public operation; the worker (NetTcpWorker, one per
// server with all its links, one per client) runs a poll loop over its connections' sockets and
// carries out the start-receive, send and close tasks queued to it, in the order queued.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "baselib/blstring.h"
#include "net/bitstream.h"
#include "net/net_address.h"

class NetClock;
class NetTcpConnection;
struct iovec;

namespace NetTcpFrame {
inline constexpr uint32_t kHeaderBytes = 8;
// Sequences of the control frames.
inline constexpr uint32_t kProbe = 0;
inline constexpr uint32_t kAnswer = 0xFFFFFFFFu;
// The big-endian header of a frame into out[0..7].
void WriteHeader(uint8_t* out, uint32_t sequence, uint32_t bits);
}  // namespace NetTcpFrame

// What GetAddress fills in.
struct NetTcpAddressInfo {
  BLString localAddress;  // dotted text
  uint16_t localPort = 0;
  BLString remoteAddress;
  uint16_t remotePort = 0;
};

// A frame for the worker to send: a message owned by the task (none for a control frame) and
// whether that control frame is a probe (else an answer).
struct NetSendTask {
  NetSendTask(NetTcpConnection* target, NetBitStream* owned, bool isProbe)
      : connection(target), message(owned), probe(isProbe) {}
  NetTcpConnection* connection;
  NetBitStream* message;
  bool probe;
};

// A received message and its sequence; a null item in a receive queue marks the closure.
struct NetReceivedItem {
  NetReceivedItem(NetBitStream* owned, uint32_t frameSequence) : message(owned), sequence(frameSequence) {}
  NetBitStream* message;
  uint32_t sequence;
};

// A frame on its way out: the big-endian header, the message (owned, none for a control frame)
// and how many of the frame's bytes have been sent.
struct NetSendRequest {
  uint8_t header[NetTcpFrame::kHeaderBytes] = {};
  NetBitStream* message = nullptr;
  uint32_t payloadBytes = 0;
  uint32_t sent = 0;
  uint32_t FrameBytes() const { return NetTcpFrame::kHeaderBytes + payloadBytes; }
};

// Fills `pieces` (at most `max`) with what remains to be sent of the frames `queue[from..]`: each
// frame's header, then its payload as one piece per 32-byte block (the last holds the rest), from
// where its sending stopped. Answers the number of pieces.
int NetTcpGatherPieces(const std::vector<NetSendRequest*>& queue, size_t from, iovec* pieces, int max);

// Cuts a byte stream into frames: the header, then the payload into pooled 32-byte blocks, which
// the message takes over. Bytes may come in pieces of any size.
class NetTcpFrameReader {
 public:
  class Sink {
   public:
    virtual ~Sink() = default;
    // A data frame's header announces `payloadBytes`; false refuses the frame before anything is
    // allocated for it, and the reader closes.
    virtual bool AcceptFrame(uint32_t payloadBytes) = 0;
    virtual void OnControlFrame(uint32_t sequence) = 0;
    // A whole data frame; the sink owns the message.
    virtual void OnDataFrame(NetBitStream* message, uint32_t sequence) = 0;
  };

  enum State : int { kAwaitingHeader = 0, kReceivingPayload = 1, kClosed = 2 };

  explicit NetTcpFrameReader(Sink& sink);
  ~NetTcpFrameReader();
  NetTcpFrameReader(const NetTcpFrameReader&) = delete;
  NetTcpFrameReader& operator=(const NetTcpFrameReader&) = delete;

  // The largest payload a frame may announce; a larger one closes the reader. Any thread may set
  // it; it holds from the next header on.
  void SetFrameCap(uint32_t bytes) { mFrameCap.store(bytes, std::memory_order_relaxed); }
  uint32_t GetFrameCap() const { return mFrameCap.load(std::memory_order_relaxed); }

  // Takes the next received bytes; false once the reader is closed (a refused or oversize frame,
  // or Close), and it takes nothing more.
  bool Feed(const uint8_t* data, size_t size);
  // Awaits a header again; a payload received in part is dropped.
  void Restart();
  // For good: the blocks of a partial payload go back to their pool.
  void Close();
  State GetState() const { return mState; }

 private:
  // What a filled header or block leads to, by state; false closes the reader.
  bool OnHeaderReceived();
  bool OnPayloadBlockReceived();
  void RequestBlock();
  void ReleaseBlocks();

  Sink& mSink;
  State mState = kAwaitingHeader;
  bool (NetTcpFrameReader::*mHandlers[2])() = {&NetTcpFrameReader::OnHeaderReceived,
                                               &NetTcpFrameReader::OnPayloadBlockReceived};
  uint8_t mHeader[NetTcpFrame::kHeaderBytes] = {};
  uint32_t mSequence = 0;
  uint32_t mBits = 0;
  // The buffer being filled (the header or the current block), its size and its fill.
  uint8_t* mTarget = mHeader;
  uint32_t mWanted = NetTcpFrame::kHeaderBytes;
  uint32_t mFilled = 0;
  uint32_t mRemaining = 0;  // payload bytes not yet requested
  // The payload's blocks, taken when its header is accepted, and the one being filled.
  NetBitStream::BlockList mBlocks;
  size_t mBlockIndex = 0;
  std::atomic<uint32_t> mFrameCap{1u << 20};
};

// The worker thread of a server (shared by its links) or of a client.
class NetTcpWorker {
 public:
  NetTcpWorker();
  // Stops the thread.
  ~NetTcpWorker();
  NetTcpWorker(const NetTcpWorker&) = delete;
  NetTcpWorker& operator=(const NetTcpWorker&) = delete;

  // Starts the thread; false (and nothing started) when the system refuses. True when running.
  bool Start();
  // Ends the thread and waits for it. Tasks still queued then are finished here without any
  // input or output: closes close, sends are dropped. Later tasks are finished so at once.
  void Stop();
  bool IsRunning() const { return mThread.joinable(); }
  // True once the thread left its loop by itself (its wait failed): nothing queued runs until
  // Stop, which finishes the tasks without it.
  bool HasEnded() const { return mEnded.load(); }

 private:
  friend class NetTcpConnection;
  enum class TaskKind : uint8_t { kStartReceive, kSend, kClose };
  struct Task {
    TaskKind kind;
    NetTcpConnection* connection;
    NetSendTask* send;
  };

  void Queue(const Task& task);
  void Run();
  void RunTasks();
  void RunTask(const Task& task);
  // A task finished without the thread.
  static void Abandon(const Task& task);
  void Register(NetTcpConnection* connection);
  void Unregister(NetTcpConnection* connection);

  std::mutex mLock;
  std::vector<Task> mTasks;     // queued, guarded by mLock
  bool mWakePending = false;    // guarded by mLock
  bool mStopped = true;         // guarded by mLock
  std::vector<Task> mRunning;   // worker thread only
  std::vector<NetTcpConnection*> mConnections;  // worker thread only
  std::vector<NetTcpConnection*> mFlushes;      // worker thread only: frames queued by the batch
  std::atomic<bool> mStop{false};
  std::atomic<bool> mEnded{false};
  int mWake = -1;
  std::thread mThread;
};

class NetTcpConnection : private NetTcpFrameReader::Sink {
 public:
  static constexpr uint32_t kDefaultRate = 524288;
  static constexpr uint32_t kMinRate = 4096;
  static constexpr uint32_t kMaxRate = 16777216;
  // The largest payload a received frame may announce unless set otherwise.
  static constexpr uint32_t kDefaultFrameCap = 1u << 20;
  // More received payload than this waiting for the main thread closes the connection.
  static constexpr uint32_t kReceiveBacklogCap = 4u << 20;

  NetTcpConnection();
  // Closes a socket still open and gives back whatever is queued. Only once the worker has
  // closed the socket (IsClosedOnWorker) or the worker has stopped.
  ~NetTcpConnection() override;
  NetTcpConnection(const NetTcpConnection&) = delete;
  NetTcpConnection& operator=(const NetTcpConnection&) = delete;

  // Set-up on the main thread, on a new connection or one whose socket the worker closed (or
  // whose worker stopped): takes over a connected socket (TCP_NODELAY set) with its peer's
  // address and the initial rate figure (0 gives kDefaultRate), and starts afresh: frames are
  // numbered from 0 again, nothing is queued, no round trip is known.
  void Open(int socket, const NetAddress& peer, uint32_t rate);
  // The largest payload a received frame may announce, from the next header on.
  void SetFrameCap(uint32_t bytes) { mReader.SetFrameCap(bytes); }
  // The clock of the round trips (the steady clock by default; null puts it back); it must
  // outlive the connection.
  void SetClock(const NetClock* clock);

  // Queues a copy of `message` as the next data frame; false when it is null or empty, the socket
  // is closed or its close is queued.
  bool SendMessage(const NetBitStream* message);
  // False when the socket is closed; else the local address from the system and the peer's.
  bool GetAddress(NetTcpAddressInfo& info) const;
  uint32_t GetRate() const { return mRate.load(std::memory_order_relaxed); }
  // Bytes handed to the worker and not yet sent.
  uint32_t GetPendingBytes() const { return mPending.load(std::memory_order_relaxed); }
  // The last round trip in seconds; 0 before the first answer.
  float GetRoundTrip() const { return mRoundTrip.load(std::memory_order_relaxed); }
  // Hands the received messages, in order, to Deliver. At the closed marker calls OnClosed and
  // answers false; true when everything received was handed on.
  bool Drain();

  // Tasks for the worker (main thread); none is queued once the close is.
  void QueueStartReceive();
  // Sends a timing probe, which starts the probing.
  void QueueProbe();
  void QueueClose();
  bool IsCloseQueued() const { return mCloseQueued; }
  // True once the worker closed the socket: from then on it never touches the connection.
  bool IsClosedOnWorker() const { return mClosedOnWorker.load(std::memory_order_acquire); }

 protected:
  // The rate figure; 0 gives kDefaultRate.
  void SetRate(uint32_t rate) { mRate.store(rate != 0 ? rate : kDefaultRate); }
  // The socket (-1 once closed); the main thread only polls it and sets its options.
  int GetSocket() const { return mSocket.load(std::memory_order_relaxed); }

  // Where a received message goes (it is destroyed when the call returns), what closure means,
  // and which worker serves the connection.
  virtual void Deliver(NetBitStream& message, uint32_t sequence) = 0;
  virtual void OnClosed() = 0;
  virtual NetTcpWorker* GetThread() = 0;

 private:
  friend class NetTcpWorker;

  // Worker side. SendFrame queues the frame and sends what the socket takes; QueueFrame only
  // queues it.
  void SendFrame(NetBitStream* message, bool probe);
  void QueueFrame(NetBitStream* message, bool probe);
  void StartReceive();
  void CloseSocket();
  bool HasOutgoing() const { return mOutHead < mOutgoing.size(); }
  bool IsReceiving() const { return mReceiving; }
  // Sends what the socket takes now.
  void Flush();
  // Receives what the socket holds now.
  void OnReadable();
  void DropOutgoing();
  // Closes the socket (after sending what it takes and its end, when graceful) and ends the
  // receiving with the closed marker.
  void ShutSocket(bool graceful);
  void EndReceiving();
  void PutClosedMarker();
  void Append(NetReceivedItem* item);
  // Gives back every received item still queued.
  void ReleaseQueued();
  double Now() const;

  bool AcceptFrame(uint32_t payloadBytes) override;
  void OnControlFrame(uint32_t sequence) override;
  void OnDataFrame(NetBitStream* message, uint32_t sequence) override;

  std::atomic<int> mSocket{-1};
  NetAddress mPeer;
  NetTcpFrameReader mReader{*this};
  std::unique_ptr<uint8_t[]> mReceiveBuffer;
  bool mReceiving = false;        // worker thread only
  bool mMarkerPut = false;        // worker thread only
  bool mRegistered = false;       // worker thread only
  bool mFlushPending = false;     // worker thread only
  bool mProbeOutstanding = false; // worker thread only
  bool mCloseQueued = false;      // main thread only

  std::mutex mQueueLock;
  std::vector<NetReceivedItem*> mQueues[2];
  std::vector<NetReceivedItem*>* mWriteQueue = &mQueues[0];  // guarded by mQueueLock
  std::vector<NetReceivedItem*>* mReadQueue = &mQueues[1];   // main thread
  size_t mReadHead = 0;                                      // main thread

  std::vector<NetSendRequest*> mOutgoing;  // worker thread only
  size_t mOutHead = 0;
  uint32_t mSendSequence = 0;  // worker thread only
  double mProbeStamp = 0.0;    // worker thread only
  std::atomic<const NetClock*> mClock{nullptr};

  std::atomic<float> mRoundTrip{0.0f};
  std::atomic<uint32_t> mRate{kDefaultRate};
  std::atomic<uint32_t> mPending{0};
  std::atomic<uint32_t> mBacklog{0};  // received payload bytes not yet drained
  std::atomic<bool> mClosedOnWorker{false};
};
