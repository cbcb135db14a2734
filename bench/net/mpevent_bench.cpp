// The multiplayer events: one message of 1,000 mixed events (tick, force, 3D sound with a
// registry file name, physics switched on with a rotation, chat line) built, written through a
// queue and read back through the receive loop, against plain records written and read as the
// same bits with plain bit-stream calls (and the file names by a std::unordered_map index). The
// answer check compares the two messages bit for bit. Both sides start each message with empty
// string tables.
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/support/folder_main.h"
#include "net/bitstream.h"
#include "net/mp_event.h"
#include "net/mp_events_objects.h"
#include "net/mp_events_presentation.h"
#include "net/mp_events_requests.h"
#include "net/mp_events_session.h"
#include "net/net_string_registry.h"
#include "net/netarchive.h"

namespace mpevent_bench {

namespace {

// Sends the same 1,000 records through two writers and two readers and compares their time. On one
// path FillQueue turns the records into event objects, WriteOurs writes them to an archive and
// ReadOurs runs the receive loop, whose handlers count the events. On the other, WritePlain and
// ReadPlain handle the same layout field by field. CheckSameAnswers has to run before the
// benchmarks, because it installs the counting handlers as well as comparing the two messages.
constexpr int kEvents = 1000;
constexpr int kKinds = 5;
const char* const kFiles[] = {"mod:Audio/FX/siren01.wav", "mod:Audio/FX/horn.wav", "mod:Audio/FX/water.wav",
                              "mod:Audio/FX/fire01.wav", "mod:Audio/FX/engine.wav", "mod:Audio/FX/crash.wav"};

// One struct serves all five kinds: every record has all fields filled, and the writers take those
// its kind needs.
struct Plain {
  int kind;
  int32_t id;
  eng::Vec3 v;
  eng::Vec4 q;
  bool loop;
  std::string file;
  std::u16string name;
  std::u16string text;
};

std::vector<Plain> MakePlain() {
  std::vector<Plain> plain;
  for (int k = 0; k < kEvents; ++k) {
    const float f = static_cast<float>(k);
    // Record 7 has kind 2, a sound, with file 1 (horn.wav) and no loop. Sounds are records 2, 7,
    // 12, 17, 22, 27 and so on, so the first six name six different files and the other 194 repeat
    // them.
    plain.push_back({k % kKinds, k, {f, -f, 0.5f * f}, {0.0f, 0.0f, 0.7071f, 0.7071f}, k % 2 == 0,
                     kFiles[k % 6], u"Player", u"Fire in the north, send two engines"});
  }
  return plain;
}

const std::vector<Plain>& Events() {
  // Built once, on the first call from CheckSameAnswers, so the timed loops don't pay for it.
  static const std::vector<Plain> events = MakePlain();
  return events;
}

// A global because the handler receives nothing but the event; ReadOurs sets it back to zero for
// each message.
int gExecuted = 0;
void Count(Net::MPEvent&) { ++gExecuted; }

// ---- ours ----

void FillQueue(Net::MPEventQueue& queue) {
  // Allocates one event per record and hands it over to the queue, which is part of the measured
  // time. The values must agree with those in WritePlain, or the bit comparison fails.
  for (const Plain& p : Events()) {
    switch (p.kind) {
      case 0: {
        auto e = std::make_unique<Net::MPSyncEvent>();
        e->mValue = p.id;
        queue.Push(std::move(e));
        break;
      }
      case 1: {
        auto e = std::make_unique<Net::MPApplyForceEvent>();
        e->mObjectId = p.id;
        e->mForce = p.v;
        queue.Push(std::move(e));
        break;
      }
      case 2: {
        auto e = std::make_unique<Net::MPPlaySample3dEvent>();
        e->mFile = p.file.c_str();
        e->mPosition = p.v;
        e->mLoop = p.loop;
        // WritePlain derives the handle in the same way: record 7 gives 14.
        e->mHandle = 2 * p.id;
        queue.Push(std::move(e));
        break;
      }
      case 3: {
        auto e = std::make_unique<Net::MPEnablePhysicsEvent>();
        e->mObjectId = p.id;
        e->mPosition = p.v;
        e->mRotation = p.q;
        queue.Push(std::move(e));
        break;
      }
      default: {
        auto e = std::make_unique<Net::MPChatEvent>();
        e->mSenderName = p.name.c_str();
        e->mText = p.text.c_str();
        queue.Push(std::move(e));
        break;
      }
    }
  }
}

// Both ends run in one process, so each has its own table: names the host has written must not
// count as known to the client.
struct Tables {
  NetStringRegistry host;
  NetStringRegistry client;
};

Tables& StringTables() {
  static Tables tables;
  return tables;
}

std::unique_ptr<BLNetArchive> WriteOurs() {
  Tables& t = StringTables();
  // Emptied for every message, as BM_EventsPlain empties its map and list, so that both sides do
  // the same work on file names.
  t.host.Clear();
  t.host.Install();
  Net::MPEventQueue queue;
  FillQueue(queue);
  auto message = std::make_unique<BLNetArchive>();
  queue.WriteAll(*message);
  return message;
}

int ReadOurs(const BLNetArchive& message) {
  Tables& t = StringTables();
  t.client.Clear();
  t.client.Install();
  BLNetArchive in(message.GetStream());
  gExecuted = 0;
  Net::MPReceivePacket(in, -1);
  return gExecuted;
}

void BM_EventsOurs(benchmark::State& state) {
  for (auto _ : state) {
    std::unique_ptr<BLNetArchive> message = WriteOurs();
    benchmark::DoNotOptimize(ReadOurs(*message));
  }
  // Counts events and not messages, so the reported rate can be read per event.
  state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_EventsOurs)->Unit(benchmark::kMicrosecond);

// ---- plain bit-stream calls ----

void PutFloat(NetBitStream& s, float f) { s.WriteU32(std::bit_cast<uint32_t>(f), 32); }
void PutVec3(NetBitStream& s, const eng::Vec3& v) {
  PutFloat(s, v.x);
  PutFloat(s, v.y);
  PutFloat(s, v.z);
}
void PutWide(NetBitStream& s, const std::u16string& text) {
  // The length counts 16-bit units and no terminator follows: "Player" takes 32 + 6 * 16 = 128
  // bits.
  s.WriteU32(static_cast<uint32_t>(text.size()), 32);
  for (char16_t c : text) s.WriteU16(static_cast<uint16_t>(c), 16);
}

void WritePlain(NetBitStream& s, std::unordered_map<std::string, int32_t>& files) {
  // Indexed by the record's kind; ReadPlain switches on the same numbers.
  static const int32_t kTypes[kKinds] = {84, 32, 17, 28, 76};
  for (const Plain& p : Events()) {
    s.WriteS32(kTypes[p.kind], 32);
    switch (p.kind) {
      case 0: s.WriteS32(p.id, 32); break;
      case 1:
        s.WriteS32(p.id, 32);
        PutVec3(s, p.v);
        break;
      case 2: {
        // A known name costs one bit and a 32-bit index. A new one is written in full with a
        // closing zero byte: 177 bits for horn.wav with its path.
        const auto known = files.find(p.file);
        if (known != files.end()) {
          s.WriteBit(false);
          s.WriteS32(known->second, 32);
        } else {
          // The size is taken before the insertion, so the first name gets index 0, the position
          // at which ReadPlain stores it.
          files.emplace(p.file, static_cast<int32_t>(files.size()));
          s.WriteBit(true);
          for (char c : p.file) s.WriteS8(static_cast<int8_t>(c), 8);
          s.WriteS8(0, 8);
        }
        PutVec3(s, p.v);
        s.WriteBit(p.loop);
        s.WriteS32(2 * p.id, 32);
        break;
      }
      case 3:
        s.WriteS32(p.id, 32);
        PutVec3(s, p.v);
        PutFloat(s, p.q.x);
        PutFloat(s, p.q.y);
        PutFloat(s, p.q.z);
        PutFloat(s, p.q.w);
        break;
      default:
        PutWide(s, p.name);
        PutWide(s, p.text);
        break;
    }
  }
}

bool GetFloat(NetBitStream& s, float& f) {
  uint32_t bits = 0;
  const bool ok = s.ReadU32(bits, 32);
  f = std::bit_cast<float>(bits);
  return ok;
}
bool GetVec3(NetBitStream& s, eng::Vec3& v) { return GetFloat(s, v.x) && GetFloat(s, v.y) && GetFloat(s, v.z); }
bool GetWide(NetBitStream& s, std::u16string& text) {
  uint32_t n = 0;
  // The 64-bit product keeps a huge length from wrapping: 0x10000000 * 16 would be 0 in 32 bits.
  // Checking before the resize avoids a large allocation and means that the reads below have
  // enough bits.
  if (!s.ReadU32(n, 32) || n * 16ull > s.GetUnreadBits()) return false;
  text.resize(n);
  for (char16_t& c : text) {
    uint16_t u = 0;
    s.ReadU16(u, 16);
    c = static_cast<char16_t>(u);
  }
  return true;
}

int ReadPlain(NetBitStream& s, std::vector<std::string>& files) {
  int read = 0;
  Plain p{};
  int32_t type = 0;
  // Ends when no further type can be read, which is the normal end of a message.
  while (s.ReadS32(type, 32)) {
    bool ok = true;
    switch (type) {
      case 84: ok = s.ReadS32(p.id, 32); break;
      case 32: ok = s.ReadS32(p.id, 32) && GetVec3(s, p.v); break;
      case 17: {
        bool full = false;
        ok = s.ReadBit(full);
        if (full) {
          std::string text;
          int8_t c = 0;
          while ((ok = s.ReadS8(c, 8)) && c != 0) text += static_cast<char>(c);
          files.push_back(text);
          p.file = text;
        } else {
          int32_t index = 0;
          // An earlier failure is kept, and the index is checked at both ends before it is used as
          // a subscript.
          ok = ok && s.ReadS32(index, 32) && index >= 0 && index < static_cast<int32_t>(files.size());
          if (ok) p.file = files[static_cast<size_t>(index)];
        }
        ok = ok && GetVec3(s, p.v) && s.ReadBit(p.loop) && s.ReadS32(p.id, 32);
        break;
      }
      case 28:
        ok = s.ReadS32(p.id, 32) && GetVec3(s, p.v) && GetFloat(s, p.q.x) && GetFloat(s, p.q.y) &&
             GetFloat(s, p.q.z) && GetFloat(s, p.q.w);
        break;
      // Takes any other type as a chat line; the only other one WritePlain writes is 76.
      default: ok = GetWide(s, p.name) && GetWide(s, p.text); break;
    }
    // Leaves before the count goes up, so a record cut short isn't counted and the total falls
    // below kEvents.
    if (!ok) break;
    benchmark::DoNotOptimize(p);
    ++read;
  }
  return read;
}

void BM_EventsPlain(benchmark::State& state) {
  std::unordered_map<std::string, int32_t> written;
  std::vector<std::string> read;
  for (auto _ : state) {
    // Without this, no name would be written in full from the second message on.
    written.clear();
    read.clear();
    NetBitStream message;
    WritePlain(message, written);
    benchmark::DoNotOptimize(ReadPlain(message, read));
  }
  state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_EventsPlain)->Unit(benchmark::kMicrosecond);

// Ours may take at most this many times the plain calls' time: the events are allocated on both
// ends and every read field is checked (about 1.4 on the machine it was written on).
constexpr double kGoal = 2.5;

void CheckSameAnswers() {
  // Every type gets the counting handler, so executing an event costs next to nothing. The
  // handlers stay installed for the timed runs.
  for (int32_t type = 0; type < Net::kMPEventTypes; ++type) Net::SetMPEventHandler(type, &Count);
  std::unique_ptr<BLNetArchive> ours = WriteOurs();
  std::unordered_map<std::string, int32_t> written;
  NetBitStream plain;
  WritePlain(plain, written);
  bool same = ours->GetStream().GetBitLength() == plain.GetBitLength();
  // Unequal lengths skip the loop, so no bit past the end of the shorter message is read.
  for (uint32_t i = 0; same && i < plain.GetBitLength(); ++i) same = ours->GetStream().BitAt(i) == plain.BitAt(i);
  benchratio::Check(same, "the queue's message and the plain calls' message hold the same bits");
  benchratio::Check(ReadOurs(*ours) == kEvents, "the receive loop executes every event");
  std::vector<std::string> read;
  benchratio::Check(ReadPlain(plain, read) == kEvents, "the plain reader reads every event");
}

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  CheckSameAnswers();
  return benchratio::Run(
      argc, argv,
      {{"1,000 events / plain bit-stream calls", "BM_EventsOurs", "BM_EventsPlain", benchratio::Clock::kCpu,
        benchratio::GoalKind::kAtMost, kGoal}},
      [](const benchratio::Reporter& reporter) {
        const double ours = reporter.Median("BM_EventsOurs", benchratio::Clock::kCpu);
        const double plain = reporter.Median("BM_EventsPlain", benchratio::Clock::kCpu);
        // A median that isn't above zero skips the check, which also protects the division.
        if (ours > 0.0 && plain > 0.0) benchratio::Check(ours / plain <= kGoal, "events within the goal");
      });
}

}  // namespace mpevent_bench
