// The TCP transport's throughput and reassembly, each against a plain reference in the same run:
// - messages of 1 to 2 KB sent through one NetTcpConnection and drained from another (each on a
//   worker of its own, over a socket pair) against send and recv of the same frame bytes on a
//   socket pair by one thread, in messages per second of wall time;
// - a stream of such frames fed to the frame reader one byte per segment against copying the same
//   bytes in the same segments, in CPU time.
// Before timing both sides must carry the same bytes; a check failed or a goal missed makes the
// program exit 1.
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/folder_main.h"
#include "net/bitstream.h"
#include "net/net_address.h"
#include "net/tcp_connection.h"

namespace tcp_bench {

namespace {

constexpr int kBatch = 16;

// The payload size of message i: 1024 to 2047 bytes.
uint32_t SizeOf(int i) { return 1024u + static_cast<uint32_t>(i * 389 % 1024); }

std::vector<uint8_t> PayloadOf(int i) {
  std::vector<uint8_t> bytes(SizeOf(i));
  for (size_t b = 0; b < bytes.size(); ++b) bytes[b] = static_cast<uint8_t>(i * 31 + b * 7);
  return bytes;
}

std::vector<uint8_t> FrameOf(uint32_t sequence, const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> out(NetTcpFrame::kHeaderBytes);
  NetTcpFrame::WriteHeader(out.data(), sequence, static_cast<uint32_t>(payload.size() * 8));
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

// A connection on a worker of its own that counts and sums what it is given.
class CountingConnection final : public NetTcpConnection {
 public:
  CountingConnection() { mWorker.Start(); }
  ~CountingConnection() override {
    QueueClose();
    while (!IsClosedOnWorker()) std::this_thread::yield();
    mWorker.Stop();
  }
  uint64_t received = 0;
  uint64_t checksum = 0;
  bool closed = false;

 protected:
  void Deliver(NetBitStream& message, uint32_t) override {
    ++received;
    const uint32_t bytes = message.GetBitLength() / 8;
    const NetBitStream::BlockList& blocks = message.GetBlocks();
    for (uint32_t b = 0; b < bytes; b += 97) checksum += blocks[b / 32][b % 32];
    checksum += bytes;
  }
  void OnClosed() override { closed = true; }
  NetTcpWorker* GetThread() override { return &mWorker; }

 private:
  NetTcpWorker mWorker;
};

struct ConnectedPair {
  ConnectedPair() {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return;
    sender.Open(fds[0], NetAddress(), 0);
    receiver.Open(fds[1], NetAddress(), 0);
    sender.QueueStartReceive();
    receiver.QueueStartReceive();
    ok = true;
  }
  CountingConnection sender;
  CountingConnection receiver;
  bool ok = false;
};

std::vector<NetBitStream> Messages() {
  std::vector<NetBitStream> messages(kBatch);
  for (int i = 0; i < kBatch; ++i) {
    const std::vector<uint8_t> payload = PayloadOf(i);
    messages[static_cast<size_t>(i)].WriteBytes(payload.data(), static_cast<uint32_t>(payload.size()));
  }
  return messages;
}

// Sends one batch and drains until it has arrived; false when the connection closed.
bool BatchThroughConnections(ConnectedPair& pair, const std::vector<NetBitStream>& messages) {
  const uint64_t target = pair.receiver.received + messages.size();
  for (const NetBitStream& message : messages) pair.sender.SendMessage(&message);
  while (pair.receiver.received < target) {
    pair.receiver.Drain();
    if (pair.receiver.closed) return false;
    std::this_thread::yield();
  }
  return true;
}

// The reference: the frames' bytes sent with one send each and read back by the same thread.
bool BatchBySendRecv(const int fds[2], const std::vector<std::vector<uint8_t>>& frames, std::vector<uint8_t>& in) {
  size_t total = 0;
  for (const std::vector<uint8_t>& frame : frames) {
    if (send(fds[0], frame.data(), frame.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(frame.size())) return false;
    total += frame.size();
  }
  in.resize(total);
  size_t have = 0;
  while (have < total) {
    const ssize_t got = recv(fds[1], in.data() + have, total - have, 0);
    if (got <= 0) return false;
    have += static_cast<size_t>(got);
  }
  return true;
}

std::vector<std::vector<uint8_t>> Frames() {
  std::vector<std::vector<uint8_t>> frames;
  for (int i = 0; i < kBatch; ++i) frames.push_back(FrameOf(static_cast<uint32_t>(i), PayloadOf(i)));
  return frames;
}

void MessagesThroughConnections(benchmark::State& state) {
  ConnectedPair pair;
  const std::vector<NetBitStream> messages = Messages();
  if (!pair.ok) {
    state.SkipWithError("no socket pair");
    return;
  }
  for (auto _ : state) {
    if (!BatchThroughConnections(pair, messages)) {
      state.SkipWithError("the connection closed");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}

void MessagesBySendRecv(benchmark::State& state) {
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) {
    state.SkipWithError("no socket pair");
    return;
  }
  const std::vector<std::vector<uint8_t>> frames = Frames();
  std::vector<uint8_t> in;
  for (auto _ : state) {
    if (!BatchBySendRecv(fds, frames, in)) {
      state.SkipWithError("the socket pair failed");
      break;
    }
    benchmark::DoNotOptimize(in.data());
  }
  close(fds[0]);
  close(fds[1]);
  state.SetItemsProcessed(state.iterations() * kBatch);
}

// What the reader hands on, summed like the connection does.
class SummingSink final : public NetTcpFrameReader::Sink {
 public:
  bool AcceptFrame(uint32_t) override { return true; }
  void OnControlFrame(uint32_t) override {}
  void OnDataFrame(NetBitStream* message, uint32_t) override {
    ++received;
    checksum += message->GetBitLength();
    delete message;
  }
  uint64_t received = 0;
  uint64_t checksum = 0;
};

std::vector<uint8_t> Stream() {
  std::vector<uint8_t> stream;
  for (const std::vector<uint8_t>& frame : Frames()) stream.insert(stream.end(), frame.begin(), frame.end());
  return stream;
}

void ReassemblyOfSingleBytes(benchmark::State& state) {
  const std::vector<uint8_t> stream = Stream();
  SummingSink sink;
  NetTcpFrameReader reader(sink);
  for (auto _ : state) {
    for (const uint8_t& byte : stream) reader.Feed(&byte, 1);
  }
  benchmark::DoNotOptimize(sink.checksum);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
}

void CopyOfSingleBytes(benchmark::State& state) {
  const std::vector<uint8_t> stream = Stream();
  std::vector<uint8_t> copy(stream.size());
  for (auto _ : state) {
    for (size_t i = 0; i < stream.size(); ++i) {
      std::memcpy(copy.data() + i, stream.data() + i, 1);
      benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
}

// Both transports carry the batch's bytes; the reader cuts the stream into the batch's frames.
bool SameWork() {
  ConnectedPair pair;
  const std::vector<NetBitStream> messages = Messages();
  if (!pair.ok || !BatchThroughConnections(pair, messages)) return false;
  uint64_t expected = 0;
  for (int i = 0; i < kBatch; ++i) {
    const std::vector<uint8_t> payload = PayloadOf(i);
    for (size_t b = 0; b < payload.size(); b += 97) expected += payload[b];
    expected += payload.size();
  }
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return false;
  std::vector<uint8_t> in;
  const bool sent = BatchBySendRecv(fds, Frames(), in);
  close(fds[0]);
  close(fds[1]);
  SummingSink sink;
  NetTcpFrameReader reader(sink);
  const std::vector<uint8_t> stream = Stream();
  for (const uint8_t& byte : stream) reader.Feed(&byte, 1);
  return pair.receiver.checksum == expected && sent && in == stream && sink.received == kBatch;
}

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  benchratio::Check(SameWork(), "the connections, the plain sockets and the reader carry the same frames");
  benchmark::RegisterBenchmark("Messages/NetTcpConnection", MessagesThroughConnections)->UseRealTime();
  benchmark::RegisterBenchmark("Messages/sendrecv", MessagesBySendRecv)->UseRealTime();
  benchmark::RegisterBenchmark("Reassembly/NetTcpFrameReader", ReassemblyOfSingleBytes);
  benchmark::RegisterBenchmark("Reassembly/copy", CopyOfSingleBytes);
  // Three threads hand each message on (the sender's, its worker, the receiver's worker) where
  // the reference does all in one: five to eight times the reference on two busy cores. Taking
  // the block pool's lock once per block instead of once per message, and copying every received
  // payload, made it ten to twenty-seven.
  const std::vector<benchratio::Pair> pairs = {
      {"16 messages of 1-2 KB through two connections", "Messages/NetTcpConnection/real_time",
       "Messages/sendrecv/real_time", benchratio::Clock::kReal, benchratio::GoalKind::kAtMost, 12.0},
      // Three and a half to six times a copy of the bytes alone on two busy cores; a call into the
      // system or a lock per byte would be far beyond.
      {"reassembly of 1-byte segments", "Reassembly/NetTcpFrameReader", "Reassembly/copy", benchratio::Clock::kCpu,
       benchratio::GoalKind::kAtMost, 10.0},
  };
  return benchratio::Run(argc, argv, pairs, [&pairs](const benchratio::Reporter& reporter) {
    for (const benchratio::Pair& pair : pairs) {
      const double ours = reporter.Median(pair.ours, pair.clock);
      const double reference = reporter.Median(pair.reference, pair.clock);
      if (ours > 0.0 && reference > 0.0) benchratio::Check(ours / reference <= pair.goal, pair.label.c_str());
    }
  });
}

}  // namespace tcp_bench
