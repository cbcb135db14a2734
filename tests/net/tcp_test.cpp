// The TCP transport's core: frame layout, reassembly, sequence numbers, round-trip probing and the
// rate, closure order, the refusal of oversize frames and floods, and a peer that goes away while
// a send is under way. Every case runs over a socket pair and over the test's own 127.0.0.x,
// against a raw socket the test drives or a second connection; every wait has a deadline.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "net/bitstream.h"
#include "net/net_address.h"
#include "net/net_clock.h"
#include "net/tcp_connection.h"
#include "net/tcp_pools.h"

namespace nettcp {
namespace {

using Clock = std::chrono::steady_clock;
// Long enough for a loaded machine; every wait ends as soon as its condition holds.
constexpr auto kPatience = std::chrono::seconds(30);

std::vector<uint8_t> Frame(uint32_t sequence, uint32_t bits, const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> out(NetTcpFrame::kHeaderBytes);
  NetTcpFrame::WriteHeader(out.data(), sequence, bits);
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

std::vector<uint8_t> Pattern(size_t bytes, uint8_t seed) {
  std::vector<uint8_t> out(bytes);
  for (size_t i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>(seed + i * 7);
  return out;
}

// A message of `bits` bits whose bytes follow Pattern (the bits past the length cleared).
NetBitStream Message(uint32_t bits, uint8_t seed) {
  NetBitStream message;
  const std::vector<uint8_t> bytes = Pattern((bits + 7) / 8, seed);
  message.WriteBytes(bytes.data(), bits / 8);
  for (uint32_t i = bits / 8 * 8; i < bits; ++i) message.WriteBit((bytes[i / 8] & (0x80u >> (i % 8))) != 0);
  return message;
}

// The message's bytes as the wire carries them.
std::vector<uint8_t> BytesOf(const NetBitStream& message) {
  std::vector<uint8_t> out((message.GetBitLength() + 7) / 8);
  for (size_t i = 0; i < out.size(); ++i) out[i] = message.GetBlocks()[i / 32][i % 32];
  return out;
}

// Reads exactly `size` bytes before the deadline; false when the peer ends or time runs out.
bool ReadExactly(int fd, uint8_t* out, size_t size) {
  const auto deadline = Clock::now() + kPatience;
  size_t have = 0;
  while (have < size) {
    pollfd ready{fd, POLLIN, 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0 || poll(&ready, 1, static_cast<int>(left)) <= 0) return false;
    const ssize_t got = recv(fd, out + have, size - have, 0);
    if (got <= 0) return false;
    have += static_cast<size_t>(got);
  }
  return true;
}

struct RawFrame {
  uint32_t sequence = 0;
  uint32_t bits = 0;
  std::vector<uint8_t> payload;
};

bool ReadFrame(int fd, RawFrame& frame) {
  uint8_t header[8];
  if (!ReadExactly(fd, header, 8)) return false;
  frame.sequence = (uint32_t{header[0]} << 24) | (uint32_t{header[1]} << 16) | (uint32_t{header[2]} << 8) | header[3];
  frame.bits = (uint32_t{header[4]} << 24) | (uint32_t{header[5]} << 16) | (uint32_t{header[6]} << 8) | header[7];
  frame.payload.assign((frame.bits + 7) / 8, 0);
  return frame.payload.empty() || ReadExactly(fd, frame.payload.data(), frame.payload.size());
}

bool WriteAll(int fd, const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t sent = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (sent <= 0) return false;
    done += static_cast<size_t>(sent);
  }
  return true;
}

// True once the peer has ended the connection (end of file or a reset) before the deadline;
// whatever else arrives meanwhile is read and dropped.
bool SeesEnd(int fd) {
  const auto deadline = Clock::now() + kPatience;
  uint8_t sink[4096];
  while (Clock::now() < deadline) {
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, 100) <= 0) continue;
    const ssize_t got = recv(fd, sink, sizeof(sink), 0);
    if (got <= 0) return true;
  }
  return false;
}

bool WaitFor(const std::function<bool()>& condition) {
  const auto deadline = Clock::now() + kPatience;
  while (!condition()) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

// A clock the test steps; the worker reads it.
class SteppedClock final : public NetClock {
 public:
  double Seconds() const override { return now.load(); }
  std::atomic<double> now{1000.0};
};

struct Received {
  uint32_t sequence;
  uint32_t bits;
  std::vector<uint8_t> bytes;
};

// A connection that records what it is given.
class RecordingConnection final : public NetTcpConnection {
 public:
  explicit RecordingConnection(NetTcpWorker& worker) : mWorker(worker) {}
  std::vector<Received> received;
  bool closed = false;

 protected:
  void Deliver(NetBitStream& message, uint32_t sequence) override {
    received.push_back(Received{sequence, message.GetBitLength(), BytesOf(message)});
  }
  void OnClosed() override { closed = true; }
  NetTcpWorker* GetThread() override { return &mWorker; }

 private:
  NetTcpWorker& mWorker;
};

// Drains until `condition` holds or the closure is seen (then false unless the condition holds).
bool DrainUntil(RecordingConnection& connection, const std::function<bool()>& condition) {
  return WaitFor([&] {
    if (!connection.closed) connection.Drain();
    return condition() || connection.closed;
  }) && condition();
}

enum class Transport { kSocketPair, kLoopback };

// Two connected stream sockets: a socket pair, or TCP over the process's own 127.0.0.x.
bool Connect(Transport transport, int& a, int& b, NetAddress& peerOfA) {
  if (transport == Transport::kSocketPair) {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return false;
    a = fds[0];
    b = fds[1];
    peerOfA = NetAddress();
    return true;
  }
  const NetAddress own(127, 0, 0, static_cast<uint8_t>(2 + getpid() % 250), 0);
  sockaddr_in address{};
  own.ToSockAddr(address);
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  socklen_t size = sizeof(address);
  bool ok = listener >= 0 && bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
            listen(listener, 1) == 0 && getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) == 0;
  b = ok ? socket(AF_INET, SOCK_STREAM, 0) : -1;
  ok = ok && b >= 0 && connect(b, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
  sockaddr_in accepted{};
  size = sizeof(accepted);
  a = ok ? accept(listener, reinterpret_cast<sockaddr*>(&accepted), &size) : -1;
  if (listener >= 0) close(listener);
  if (a < 0) {
    if (b >= 0) close(b);
    return false;
  }
  const int on = 1;
  setsockopt(b, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
  peerOfA = NetAddress(accepted);
  return true;
}

// One worker, connections on it, and the pools and blocks in use when the test began: every
// test must give back all it took.
class TcpTest : public ::testing::TestWithParam<Transport> {
 protected:
  void SetUp() override {
    mBlocks = BLNetBlockPool::InUse();
    mPools = NetTcpPoolsInUse();
    ASSERT_TRUE(worker.Start());
  }
  void TearDown() override {
    for (auto& connection : connections) {
      connection->QueueClose();
      EXPECT_TRUE(WaitFor([&] { return connection->IsClosedOnWorker(); }));
    }
    worker.Stop();
    connections.clear();
    for (int fd : raw) close(fd);
    const NetTcpPoolUse pools = NetTcpPoolsInUse();
    EXPECT_EQ(pools.sendTasks, mPools.sendTasks);
    EXPECT_EQ(pools.sendRequests, mPools.sendRequests);
    EXPECT_EQ(pools.receivedItems, mPools.receivedItems);
    EXPECT_EQ(BLNetBlockPool::InUse(), mBlocks);
  }

  // A connection receiving on one end; the other end is returned raw.
  RecordingConnection& OpenWithRawPeer(int& peer, uint32_t frameCap = NetTcpConnection::kDefaultFrameCap) {
    int a = -1;
    NetAddress address;
    EXPECT_TRUE(Connect(GetParam(), a, peer, address));
    raw.push_back(peer);
    return Add(a, address, frameCap);
  }

  // Two connections on the two ends.
  std::pair<RecordingConnection*, RecordingConnection*> OpenPair() {
    int a = -1;
    int b = -1;
    NetAddress address;
    EXPECT_TRUE(Connect(GetParam(), a, b, address));
    RecordingConnection& first = Add(a, address, NetTcpConnection::kDefaultFrameCap);
    RecordingConnection& second = Add(b, NetAddress(), NetTcpConnection::kDefaultFrameCap);
    return {&first, &second};
  }

  RecordingConnection& Add(int socket, const NetAddress& peer, uint32_t frameCap) {
    connections.push_back(std::make_unique<RecordingConnection>(worker));
    RecordingConnection& connection = *connections.back();
    connection.SetClock(&clock);
    connection.SetFrameCap(frameCap);
    connection.Open(socket, peer, 0);
    connection.QueueStartReceive();
    return connection;
  }

  NetTcpWorker worker;
  SteppedClock clock;
  std::vector<std::unique_ptr<RecordingConnection>> connections;
  std::vector<int> raw;

 private:
  size_t mBlocks = 0;
  NetTcpPoolUse mPools;
};

INSTANTIATE_TEST_SUITE_P(Transports, TcpTest, ::testing::Values(Transport::kSocketPair, Transport::kLoopback),
                         [](const ::testing::TestParamInfo<Transport>& transport) {
                           return transport.param == Transport::kSocketPair ? std::string("SocketPair")
                                                                       : std::string("Loopback");
                         });

// ---------------------------------------------------------------------------------------------
// Frame layout

struct LayoutCase {
  uint32_t bits;
  size_t frameBytes;
  std::vector<size_t> pieces;  // sizes of the gathered pieces: the header, then the blocks
};

TEST_P(TcpTest, FramesCarryTheBitLengthAndWholeBytesInBlockPieces) {
  const LayoutCase cases[] = {
      {1, 9, {8, 1}},
      {8, 9, {8, 1}},
      {256, 40, {8, 32}},
      {257, 41, {8, 32, 1}},
      {1000, 133, {8, 32, 32, 32, 29}},
  };
  int peer = -1;
  RecordingConnection& connection = OpenWithRawPeer(peer);
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.bits);
    const NetBitStream message = Message(c.bits, static_cast<uint8_t>(c.bits));
    NetSendRequest request;
    request.message = const_cast<NetBitStream*>(&message);
    request.payloadBytes = (c.bits + 7) / 8;
    iovec pieces[16];
    const int count = NetTcpGatherPieces({&request}, 0, pieces, 16);
    request.message = nullptr;
    std::vector<size_t> sizes;
    for (int i = 0; i < count; ++i) sizes.push_back(pieces[i].iov_len);
    EXPECT_EQ(sizes, c.pieces);
    EXPECT_EQ(request.FrameBytes(), c.frameBytes);

    ASSERT_TRUE(connection.SendMessage(&message));
    RawFrame frame;
    ASSERT_TRUE(ReadFrame(peer, frame));
    EXPECT_EQ(frame.bits, c.bits);
    EXPECT_EQ(8 + frame.payload.size(), c.frameBytes);
    EXPECT_EQ(frame.payload, BytesOf(message));
  }
  EXPECT_TRUE(WaitFor([&] { return connection.GetPendingBytes() == 0; }));
}

TEST_P(TcpTest, GatheringResumesWhereAPartialSendStopped) {
  const NetBitStream message = Message(257, 3);
  NetSendRequest request;
  request.message = const_cast<NetBitStream*>(&message);
  request.payloadBytes = 33;
  NetSendRequest probe;
  const std::vector<NetSendRequest*> queue = {&request, &probe};
  struct Case {
    uint32_t sent;
    std::vector<size_t> pieces;
  };
  const Case cases[] = {{0, {8, 32, 1, 8}}, {5, {3, 32, 1, 8}}, {8, {32, 1, 8}}, {20, {20, 1, 8}}, {40, {1, 8}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sent);
    request.sent = c.sent;
    iovec pieces[16];
    const int count = NetTcpGatherPieces(queue, 0, pieces, 16);
    std::vector<size_t> sizes;
    for (int i = 0; i < count; ++i) sizes.push_back(pieces[i].iov_len);
    EXPECT_EQ(sizes, c.pieces);
    // The first piece starts at the first byte not sent.
    const uint8_t* expected = c.sent < 8 ? request.header + c.sent : message.GetBlocks()[(c.sent - 8) / 32] + (c.sent - 8) % 32;
    EXPECT_EQ(pieces[0].iov_base, expected);
  }
  // The limit on pieces is kept.
  iovec two[2];
  request.sent = 0;
  EXPECT_EQ(NetTcpGatherPieces(queue, 0, two, 2), 2);
  request.message = nullptr;
}

TEST_P(TcpTest, MessagesLargerThanTheSocketTakesLeaveInPiecesAndArriveWhole) {
  const auto pair = OpenPair();
  RecordingConnection* sender = pair.first;
  RecordingConnection* receiver = pair.second;
  // Three messages close to the frame cap, the last byte of each only in part.
  const uint32_t bits[] = {((1u << 20) - 3) * 8 + 5, (1u << 20) * 8, 700 * 1024 * 8 + 1};
  for (uint32_t i = 0; i < 3; ++i) {
    const NetBitStream message = Message(bits[i], static_cast<uint8_t>(11 * i));
    ASSERT_TRUE(sender->SendMessage(&message));
  }
  ASSERT_TRUE(DrainUntil(*receiver, [&] { return receiver->received.size() == 3; }));
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(receiver->received[i].sequence, i);
    EXPECT_EQ(receiver->received[i].bits, bits[i]);
    EXPECT_TRUE(receiver->received[i].bytes == BytesOf(Message(bits[i], static_cast<uint8_t>(11 * i)))) << i;
  }
  EXPECT_TRUE(WaitFor([&] { return sender->GetPendingBytes() == 0; }));
}

TEST_P(TcpTest, DataFramesCountFromZeroAndProbesCarryZeroWithNoLength) {
  int peer = -1;
  RecordingConnection& connection = OpenWithRawPeer(peer);
  const NetBitStream message = Message(12, 1);
  ASSERT_TRUE(connection.SendMessage(&message));
  connection.QueueProbe();
  ASSERT_TRUE(connection.SendMessage(&message));
  const uint32_t expected[][2] = {{0, 12}, {NetTcpFrame::kProbe, 0}, {1, 12}};
  for (const auto& e : expected) {
    RawFrame frame;
    ASSERT_TRUE(ReadFrame(peer, frame));
    EXPECT_EQ(frame.sequence, e[0]);
    EXPECT_EQ(frame.bits, e[1]);
  }
}

TEST_P(TcpTest, SendMessageRefusesNothingAndClosedSockets) {
  int peer = -1;
  RecordingConnection& connection = OpenWithRawPeer(peer);
  const NetBitStream empty;
  const NetBitStream one = Message(1, 0);
  EXPECT_FALSE(connection.SendMessage(nullptr));
  EXPECT_FALSE(connection.SendMessage(&empty));
  EXPECT_TRUE(connection.SendMessage(&one));
  connection.QueueClose();
  EXPECT_FALSE(connection.SendMessage(&one));
  ASSERT_TRUE(WaitFor([&] { return connection.IsClosedOnWorker(); }));
  NetTcpAddressInfo info;
  EXPECT_FALSE(connection.GetAddress(info));
  // What was queued before the close still went out, then the end.
  RawFrame frame;
  ASSERT_TRUE(ReadFrame(peer, frame));
  EXPECT_EQ(frame.bits, 1u);
  EXPECT_TRUE(SeesEnd(peer));
  // The closure is reported once.
  EXPECT_FALSE(connection.Drain());
  EXPECT_TRUE(connection.closed);
}

TEST_P(TcpTest, GetAddressGivesBothEnds) {
  int peer = -1;
  RecordingConnection& connection = OpenWithRawPeer(peer);
  NetTcpAddressInfo info;
  ASSERT_TRUE(connection.GetAddress(info));
  if (GetParam() != Transport::kLoopback) return;
  sockaddr_in remote{};
  sockaddr_in local{};
  socklen_t size = sizeof(remote);
  ASSERT_EQ(getsockname(peer, reinterpret_cast<sockaddr*>(&remote), &size), 0);
  size = sizeof(local);
  ASSERT_EQ(getpeername(peer, reinterpret_cast<sockaddr*>(&local), &size), 0);
  EXPECT_STREQ(info.localAddress.GetText(), NetAddress(local).ToStringNoPort().GetText());
  EXPECT_EQ(info.localPort, ntohs(local.sin_port));
  EXPECT_STREQ(info.remoteAddress.GetText(), NetAddress(remote).ToStringNoPort().GetText());
  EXPECT_EQ(info.remotePort, ntohs(remote.sin_port));
}

// ---------------------------------------------------------------------------------------------
// Reassembly

// What a reader without a connection hands on.
class ReaderSink final : public NetTcpFrameReader::Sink {
 public:
  bool AcceptFrame(uint32_t payloadBytes) override {
    announced.push_back(payloadBytes);
    return accept;
  }
  void OnControlFrame(uint32_t sequence) override { controls.push_back(sequence); }
  void OnDataFrame(NetBitStream* message, uint32_t sequence) override {
    received.push_back(Received{sequence, message->GetBitLength(), BytesOf(*message)});
    delete message;
  }
  bool accept = true;
  std::vector<uint32_t> announced;
  std::vector<uint32_t> controls;
  std::vector<Received> received;
};

TEST(TcpFrameReader, SplitsAndJoinsFramesWhateverThePieces) {
  // A 1-bit frame, a probe, a 3-block frame with a ragged end, an answer, a whole-block frame.
  std::vector<uint8_t> stream;
  const struct {
    uint32_t sequence;
    uint32_t bits;
  } frames[] = {{0, 1}, {NetTcpFrame::kProbe, 0}, {1, 90 * 8 + 5}, {NetTcpFrame::kAnswer, 0}, {2, 256}};
  for (const auto& f : frames) {
    std::vector<uint8_t> payload = Pattern((f.bits + 7) / 8, static_cast<uint8_t>(f.sequence));
    // The bits past the length carry noise; the message clears them.
    if (f.bits % 8 != 0) payload.back() |= static_cast<uint8_t>(0xFFu >> (f.bits % 8));
    const std::vector<uint8_t> bytes = Frame(f.sequence, f.bits, payload);
    stream.insert(stream.end(), bytes.begin(), bytes.end());
  }
  for (const size_t piece : {size_t{1}, size_t{3}, size_t{8}, size_t{33}, stream.size()}) {
    SCOPED_TRACE(piece);
    const size_t blocks = BLNetBlockPool::InUse();
    ReaderSink sink;
    {
      NetTcpFrameReader reader(sink);
      for (size_t at = 0; at < stream.size(); at += piece) {
        ASSERT_TRUE(reader.Feed(stream.data() + at, std::min(piece, stream.size() - at)));
      }
      EXPECT_EQ(reader.GetState(), NetTcpFrameReader::kAwaitingHeader);
    }
    EXPECT_EQ(sink.controls, (std::vector<uint32_t>{NetTcpFrame::kProbe, NetTcpFrame::kAnswer}));
    ASSERT_EQ(sink.received.size(), 3u);
    for (size_t i = 0, f = 0; i < sink.received.size(); ++i, ++f) {
      while (frames[f].bits == 0) ++f;
      const NetBitStream expected = Message(frames[f].bits, static_cast<uint8_t>(frames[f].sequence));
      EXPECT_EQ(sink.received[i].sequence, frames[f].sequence);
      EXPECT_EQ(sink.received[i].bits, frames[f].bits);
      EXPECT_EQ(sink.received[i].bytes, BytesOf(expected));
    }
    EXPECT_EQ(BLNetBlockPool::InUse(), blocks);
  }
}

TEST(TcpFrameReader, AnOversizeOrRefusedHeaderTakesNoBlockAndCloses) {
  struct Case {
    uint32_t cap;
    uint32_t bits;
    bool sinkAccepts;
    bool accepted;
  };
  const Case cases[] = {
      {1u << 20, 0xFFFFFFFFu, true, false},            // 512 MB announced
      {1u << 20, ((1u << 20) + 1) * 8, true, false},   // one byte over
      {1u << 20, (1u << 20) * 8, true, true},          // exactly the cap
      {64u << 10, ((64u << 10) * 8) + 1, true, false}, // a host's smaller cap
      {1u << 20, 64, false, false},                    // the connection's backlog refuses
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    const size_t blocks = BLNetBlockPool::InUse();
    ReaderSink sink;
    sink.accept = c.sinkAccepts;
    NetTcpFrameReader reader(sink);
    reader.SetFrameCap(c.cap);
    const std::vector<uint8_t> header = Frame(5, c.bits, {});
    EXPECT_EQ(reader.Feed(header.data(), header.size()), c.accepted);
    if (c.accepted) {
      EXPECT_EQ(reader.GetState(), NetTcpFrameReader::kReceivingPayload);
      EXPECT_EQ(BLNetBlockPool::InUse(), blocks + (c.bits / 8 + 31) / 32);  // the payload's blocks
    } else {
      EXPECT_EQ(reader.GetState(), NetTcpFrameReader::kClosed);
      EXPECT_EQ(BLNetBlockPool::InUse(), blocks);
      const uint8_t more[8] = {};
      EXPECT_FALSE(reader.Feed(more, sizeof(more)));
    }
    reader.Close();
    EXPECT_EQ(BLNetBlockPool::InUse(), blocks);
  }
}

TEST_P(TcpTest, FramesFedOneByteAtATimeOrThreeAtOnceArriveExactly) {
  int peer = -1;
  RecordingConnection& connection = OpenWithRawPeer(peer);
  std::vector<uint8_t> three;
  for (uint32_t i = 0; i < 3; ++i) {
    const NetBitStream message = Message(40 + 100 * i, static_cast<uint8_t>(i));
    const std::vector<uint8_t> bytes = Frame(i, message.GetBitLength(), BytesOf(message));
    three.insert(three.end(), bytes.begin(), bytes.end());
  }
  // One byte per send: a segment each over TCP with no delay.
  const NetBitStream single = Message(300, 9);
  const std::vector<uint8_t> bytes = Frame(3, 300, BytesOf(single));
  for (uint8_t byte : bytes) ASSERT_TRUE(WriteAll(peer, {byte}));
  ASSERT_TRUE(WriteAll(peer, three));
  ASSERT_TRUE(DrainUntil(connection, [&] { return connection.received.size() == 4; }));
  EXPECT_EQ(connection.received[0].sequence, 3u);
  EXPECT_EQ(connection.received[0].bytes, BytesOf(single));
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(connection.received[1 + i].sequence, i);
    EXPECT_EQ(connection.received[1 + i].bits, 40 + 100 * i);
    EXPECT_EQ(connection.received[1 + i].bytes, BytesOf(Message(40 + 100 * i, static_cast<uint8_t>(i))));
  }
}

// ---------------------------------------------------------------------------------------------
// Round trips and the rate

TEST_P(TcpTest, EveryAnswerMeasuresTheRoundTripAndScalesTheRateWithinItsBounds) {
  struct Step {
    double roundTrip;  // seconds between the probe leaving and its answer
    uint32_t rate;
    float measured;  // the round trip the connection keeps
  };
  const Step steps[] = {
      {0.5, 524288, 0.5f},      // the first answer sets the round trip only
      {1.0, 262144, 1.0f},      // twice the round trip halves the rate
      {0.5, 524288, 0.5f},      // half of it doubles it
      {0.0, 524288, 0.5f},      // no time passed: nothing changes
      {500.0, 4096, 500.0f},    // a slow peer cannot drive the rate below its floor
      {0.0005, 16777216, 0.0005f},  // nor a fast one above its ceiling
  };
  int peer = -1;
  RecordingConnection& connection = OpenWithRawPeer(peer);
  connection.QueueProbe();
  RawFrame probe;
  ASSERT_TRUE(ReadFrame(peer, probe));
  for (const Step& step : steps) {
    SCOPED_TRACE(step.roundTrip);
    ASSERT_EQ(probe.sequence, NetTcpFrame::kProbe);
    ASSERT_EQ(probe.bits, 0u);
    clock.now.store(clock.now.load() + step.roundTrip);
    ASSERT_TRUE(WriteAll(peer, Frame(NetTcpFrame::kAnswer, 0, {})));
    // The next probe leaves after the measurement; the next step answers it.
    ASSERT_TRUE(ReadFrame(peer, probe));
    EXPECT_EQ(connection.GetRate(), step.rate);
    EXPECT_FLOAT_EQ(connection.GetRoundTrip(), step.measured);
  }
}

TEST_P(TcpTest, AnswersWithoutAProbeOutstandingChangeNothing) {
  int peer = -1;
  RecordingConnection& connection = OpenWithRawPeer(peer);
  // An answer nobody asked for, then a probe of the peer's: the first frame back is the answer to
  // that probe, so no probe of the connection's went out.
  clock.now.store(clock.now.load() + 5.0);
  ASSERT_TRUE(WriteAll(peer, Frame(NetTcpFrame::kAnswer, 0, {})));
  ASSERT_TRUE(WriteAll(peer, Frame(NetTcpFrame::kProbe, 0, {})));
  RawFrame frame;
  ASSERT_TRUE(ReadFrame(peer, frame));
  EXPECT_EQ(frame.sequence, NetTcpFrame::kAnswer);
  EXPECT_EQ(frame.bits, 0u);
  EXPECT_EQ(connection.GetRate(), NetTcpConnection::kDefaultRate);
  EXPECT_EQ(connection.GetRoundTrip(), 0.0f);

  // A control frame of another number starts a probe, but never a second one.
  ASSERT_TRUE(WriteAll(peer, Frame(7, 0, {})));
  ASSERT_TRUE(ReadFrame(peer, frame));
  EXPECT_EQ(frame.sequence, NetTcpFrame::kProbe);
  ASSERT_TRUE(WriteAll(peer, Frame(7, 0, {})));
  ASSERT_TRUE(WriteAll(peer, Frame(NetTcpFrame::kProbe, 0, {})));
  ASSERT_TRUE(ReadFrame(peer, frame));
  EXPECT_EQ(frame.sequence, NetTcpFrame::kAnswer);
  // That probe's answer is measured (the first: the rate stays), and the next probe follows.
  clock.now.store(clock.now.load() + 0.25);
  ASSERT_TRUE(WriteAll(peer, Frame(NetTcpFrame::kAnswer, 0, {})));
  ASSERT_TRUE(ReadFrame(peer, frame));
  EXPECT_EQ(frame.sequence, NetTcpFrame::kProbe);
  EXPECT_FLOAT_EQ(connection.GetRoundTrip(), 0.25f);
  EXPECT_EQ(connection.GetRate(), NetTcpConnection::kDefaultRate);
}

TEST_P(TcpTest, TwoConnectionsProbeEachOtherAndKeepOneProbeOutstanding) {
  const auto pair = OpenPair();
  RecordingConnection* first = pair.first;
  RecordingConnection* second = pair.second;
  first->SetClock(nullptr);
  first->QueueProbe();
  // The steady clock: some round trip is measured once an answer came back.
  EXPECT_TRUE(WaitFor([&] { return first->GetRoundTrip() > 0.0f; }));
  EXPECT_EQ(second->GetRoundTrip(), 0.0f);  // the side that only answers measures nothing
  const NetBitStream message = Message(64, 4);
  ASSERT_TRUE(first->SendMessage(&message));
  ASSERT_TRUE(DrainUntil(*second, [&] { return second->received.size() == 1; }));
  EXPECT_EQ(second->received[0].sequence, 0u);  // probes take no data-frame number
}

// ---------------------------------------------------------------------------------------------
// Closure

TEST_P(TcpTest, APeerThatSendsThreeAndClosesIsDrainedInOrderBeforeTheClosure) {
  // From a raw peer in one write, and from a connection that queues its close behind them.
  {
    int peer = -1;
    RecordingConnection& connection = OpenWithRawPeer(peer);
    std::vector<uint8_t> bytes;
    for (uint32_t i = 0; i < 3; ++i) {
      const std::vector<uint8_t> frame = Frame(i, 16, {static_cast<uint8_t>(i), 0xAB});
      bytes.insert(bytes.end(), frame.begin(), frame.end());
    }
    ASSERT_TRUE(WriteAll(peer, bytes));
    shutdown(peer, SHUT_WR);
    ASSERT_TRUE(WaitFor([&] {
      connection.Drain();
      return connection.closed;
    }));
    ASSERT_EQ(connection.received.size(), 3u);
    for (uint32_t i = 0; i < 3; ++i) {
      EXPECT_EQ(connection.received[i].sequence, i);
      EXPECT_EQ(connection.received[i].bytes, (std::vector<uint8_t>{static_cast<uint8_t>(i), 0xAB}));
    }
    // The closure is seen once; nothing follows it.
    connection.closed = false;
    EXPECT_TRUE(connection.Drain());
    EXPECT_FALSE(connection.closed);
  }
  {
    const auto pair = OpenPair();
    RecordingConnection* sender = pair.first;
    RecordingConnection* receiver = pair.second;
    for (uint32_t i = 0; i < 3; ++i) {
      const NetBitStream message = Message(100 + i, static_cast<uint8_t>(i));
      ASSERT_TRUE(sender->SendMessage(&message));
    }
    sender->QueueClose();
    ASSERT_TRUE(WaitFor([&] {
      receiver->Drain();
      return receiver->closed;
    }));
    ASSERT_EQ(receiver->received.size(), 3u);
    for (uint32_t i = 0; i < 3; ++i) {
      EXPECT_EQ(receiver->received[i].sequence, i);
      EXPECT_EQ(receiver->received[i].bytes, BytesOf(Message(100 + i, static_cast<uint8_t>(i))));
    }
    // The side that closed learns of it too.
    ASSERT_TRUE(WaitFor([&] {
      sender->Drain();
      return sender->closed;
    }));
  }
}

TEST_P(TcpTest, AnOversizeHeaderClosesTheConnectionWithNothingAllocated) {
  const struct {
    uint32_t cap;
    uint32_t bits;
  } cases[] = {{NetTcpConnection::kDefaultFrameCap, 0xFFFFFFFFu},
               {NetTcpConnection::kDefaultFrameCap, (NetTcpConnection::kDefaultFrameCap + 1) * 8},
               {64u << 10, (64u << 10) * 8 + 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bits);
    int peer = -1;
    RecordingConnection& connection = OpenWithRawPeer(peer, c.cap);
    // A frame within the cap first, so the reader is known to be running.
    ASSERT_TRUE(WriteAll(peer, Frame(0, 8, {0x5A})));
    ASSERT_TRUE(DrainUntil(connection, [&] { return connection.received.size() == 1; }));
    const size_t blocks = BLNetBlockPool::InUse();
    ASSERT_TRUE(WriteAll(peer, Frame(1, c.bits, {})));
    EXPECT_TRUE(SeesEnd(peer));
    EXPECT_EQ(BLNetBlockPool::InUse(), blocks);
    ASSERT_TRUE(WaitFor([&] {
      connection.Drain();
      return connection.closed;
    }));
    EXPECT_EQ(connection.received.size(), 1u);
  }
}

TEST_P(TcpTest, MoreThanTheBacklogOfUndrainedPayloadClosesTheConnection) {
  int peer = -1;
  RecordingConnection& connection = OpenWithRawPeer(peer);
  constexpr uint32_t kBytes = 64u << 10;
  constexpr uint32_t kFit = NetTcpConnection::kReceiveBacklogCap / kBytes;
  const size_t blocks = BLNetBlockPool::InUse();
  // Frames until the connection ends it; the main thread drains nothing meanwhile.
  const std::vector<uint8_t> payload = Pattern(kBytes, 1);
  bool ended = false;
  for (uint32_t i = 0; i < 2 * kFit && !ended; ++i) ended = !WriteAll(peer, Frame(i, kBytes * 8, payload));
  EXPECT_TRUE(ended || SeesEnd(peer));
  // Exactly what fits in the backlog is held: the refused frame took no block.
  ASSERT_TRUE(WaitFor([&] { return BLNetBlockPool::InUse() == blocks + size_t{kFit} * (kBytes / 32); }));
  ASSERT_TRUE(WaitFor([&] {
    connection.Drain();
    return connection.closed;
  }));
  ASSERT_EQ(connection.received.size(), kFit);
  for (uint32_t i = 0; i < kFit; ++i) EXPECT_EQ(connection.received[i].sequence, i);
  EXPECT_EQ(BLNetBlockPool::InUse(), blocks);
}

TEST_P(TcpTest, APeerGoingAwayDuringASendRaisesNoSignalAndTheClosureIsDrained) {
  // The default action of SIGPIPE ends the process: a send without MSG_NOSIGNAL would end the test.
  struct DefaultSigpipe {
    DefaultSigpipe() : previous(std::signal(SIGPIPE, SIG_DFL)) {}
    ~DefaultSigpipe() { std::signal(SIGPIPE, previous); }
    void (*previous)(int);
  } sigpipe;
  int peer = -1;
  RecordingConnection& connection = OpenWithRawPeer(peer);
  // More than the socket buffers take, so the worker is still sending when the peer goes: a whole
  // message at least stays pending.
  const NetBitStream message = Message(8u << 20, 2);
  for (int i = 0; i < 16; ++i) ASSERT_TRUE(connection.SendMessage(&message));
  ASSERT_TRUE(WaitFor([&] { return connection.GetPendingBytes() >= (1u << 20); }));
  // Unread data makes the close a reset.
  linger reset{1, 0};
  setsockopt(peer, SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
  close(peer);
  raw.pop_back();
  ASSERT_TRUE(WaitFor([&] {
    connection.Drain();
    return connection.closed;
  }));
  EXPECT_TRUE(WaitFor([&] { return connection.GetPendingBytes() == 0; }));
}

}  // namespace
}  // namespace nettcp
