// One host message of about 6 KB of events sent to three clients on 127.0.0.1 through the
// host's server (MPServer::SendToSlot, which compresses the message once in place for all three
// slots) until every client has received and expanded it, against compressing a copy of the same
// message for each slot and sending those on the same links, in the same run (wall time: the
// links' workers take part). Before timing, every client must read the message the host wrote,
// both ways; a check failed or the goal missed makes the program exit 1.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/support/folder_main.h"
#include "baselib/cvar.h"
#include "net/mp_event.h"
#include "net/mp_events_requests.h"
#include "net/mp_events_session.h"
#include "net/mp_session.h"
#include "net/net_startup.h"
#include "net/netarchive.h"

namespace mp_session_bench {

namespace {

constexpr int kClients = 3;

// A session that takes every client at once and counts what reaches it.
class CountingSession final : public MPSessionLink {
 public:
  int GetBandwidthMethod() const override { return 2; }
  bool IsCompressionOn() const override { return true; }
  double GetTime() const override { return 0.0; }
  int GetSessionKind() const override { return 7; }
  int CountPlayers() const override { return 1 + slots; }
  int GetMaxPlayers() const override { return 4; }
  bool HasPlayerName(int) const override { return true; }
  void OnPlayerConnected(int) override { ++slots; }
  void OnPlayerLeft(int) override { --slots; }
  bool OnClientMessage(int, std::unique_ptr<BLNetArchive>) override { return true; }
  void OnConnectedToHost(bool success) override { connected = success; }
  bool OnHostMessage(std::unique_ptr<BLNetArchive> message) override {
    ++received;
    lastBits = message->GetStream().GetBitLength();
    lastMessage = std::move(message);
    return true;
  }
  bool IsLeaving() const override { return false; }
  void OnConnectionTerminated() override { lost = true; }

  int slots = 0;
  bool connected = false;
  bool lost = false;
  int received = 0;
  uint32_t lastBits = 0;
  std::unique_ptr<BLNetArchive> lastMessage;
};

// The host's server with three connected clients.
struct Loopback {
  CountingSession host;
  std::unique_ptr<MPServer> server;
  CountingSession sessions[kClients];
  std::unique_ptr<MPClient> clients[kClients];

  bool Open() {
    net_bindip.SetString("127.0.0.1");
    server = std::make_unique<MPServer>(0, host);
    if (!server->IsListening()) return false;
    for (int i = 0; i < kClients; ++i)
      clients[i] = std::make_unique<MPClient>(BLString("127.0.0.1"), server->GetPort(), sessions[i]);
    for (long spin = 0; spin < 200000000L; ++spin) {
      server->Update();
      bool all = host.slots == kClients;
      for (int i = 0; i < kClients; ++i) {
        clients[i]->Update();
        all = all && sessions[i].connected;
      }
      if (all) return true;
    }
    return false;
  }
  // Polls until every client has received `count` messages; false when one was lost.
  bool WaitFor(int count) {
    for (long spin = 0; spin < 200000000L; ++spin) {
      bool all = true;
      for (int i = 0; i < kClients; ++i) {
        clients[i]->Update();
        if (sessions[i].lost) return false;
        all = all && sessions[i].received >= count;
      }
      if (all) return true;
    }
    return false;
  }
};

Loopback& Shared() {
  static Loopback* loopback = [] {
    auto* made = new Loopback();
    benchratio::Check(made->Open(), "three clients connect to the host's server");
    return made;
  }();
  return *loopback;
}

// The host's message: chat lines, syncs and camera reports, about 6 KB.
void WriteMessage(BLNetArchive& message) {
  for (int i = 0; i < 60; ++i) {
    auto sync = std::make_unique<Net::MPSyncEvent>();
    sync->mValue = i * 3;
    Net::WriteSingleEvent(message, std::move(sync));
    auto chat = std::make_unique<Net::MPChatEvent>();
    chat->mSenderName = BLWString(u"Station 4");
    chat->mText = BLWString(u"Engine 12 on scene, requesting a second ladder at the north side");
    Net::WriteSingleEvent(message, std::move(chat));
  }
}

void BM_SendCompressedOnce(benchmark::State& state) {
  Loopback& loopback = Shared();
  int expected = loopback.sessions[0].received;
  for (auto _ : state) {
    BLNetArchive message;
    WriteMessage(message);
    for (int slot = 0; slot < kClients; ++slot) loopback.server->SendToSlot(slot, message);
    ++expected;
    if (!loopback.WaitFor(expected)) state.SkipWithError("a client was lost");
  }
}
BENCHMARK(BM_SendCompressedOnce)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_SendCompressedPerSlot(benchmark::State& state) {
  Loopback& loopback = Shared();
  int expected = loopback.sessions[0].received;
  for (auto _ : state) {
    BLNetArchive message;
    WriteMessage(message);
    for (int slot = 0; slot < kClients; ++slot) {
      BLNetArchive copy(message.GetStream());
      copy.Compress();
      loopback.server->GetSlot(slot)->GetLink()->Send(&copy.GetStream());
    }
    ++expected;
    if (!loopback.WaitFor(expected)) state.SkipWithError("a client was lost");
  }
}
BENCHMARK(BM_SendCompressedPerSlot)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Compressing once may take at most this share of compressing for every slot (the clients'
// expansion and the links cost the same on both sides).
constexpr double kGoal = 0.9;

bool SameAsWritten(const Loopback& loopback, const BLNetArchive& written) {
  for (const CountingSession& session : loopback.sessions) {
    if (session.lastMessage == nullptr) return false;
    const NetBitStream& got = session.lastMessage->GetStream();
    if (got.GetBitLength() != written.GetStream().GetBitLength()) return false;
    for (uint32_t i = 0; i < got.GetBitLength(); ++i)
      if (got.BitAt(i) != written.GetStream().BitAt(i)) return false;
  }
  return true;
}

void CheckSameAnswers() {
  Loopback& loopback = Shared();
  BLNetArchive written;
  WriteMessage(written);
  BLNetArchive once;
  WriteMessage(once);
  for (int slot = 0; slot < kClients; ++slot) loopback.server->SendToSlot(slot, once);
  benchratio::Check(loopback.WaitFor(1), "every client receives the message compressed once");
  benchratio::Check(SameAsWritten(loopback, written), "the clients read what the host wrote");
  for (int slot = 0; slot < kClients; ++slot) {
    BLNetArchive copy(written.GetStream());
    copy.Compress();
    loopback.server->GetSlot(slot)->GetLink()->Send(&copy.GetStream());
  }
  benchratio::Check(loopback.WaitFor(2), "every client receives the message compressed per slot");
  benchratio::Check(SameAsWritten(loopback, written), "the clients read the same message both ways");
}

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  CheckSameAnswers();
  return benchratio::Run(
      argc, argv,
      {{"one host message to three clients: compressed once / per slot", "BM_SendCompressedOnce/real_time",
        "BM_SendCompressedPerSlot/real_time", benchratio::Clock::kReal, benchratio::GoalKind::kAtMost, kGoal}},
      [](const benchratio::Reporter& reporter) {
        const double once = reporter.Median("BM_SendCompressedOnce/real_time", benchratio::Clock::kReal);
        const double perSlot = reporter.Median("BM_SendCompressedPerSlot/real_time", benchratio::Clock::kReal);
        if (once > 0.0 && perSlot > 0.0) benchratio::Check(once / perSlot <= kGoal, "compressing once within the goal");
      });
}

}  // namespace mp_session_bench
