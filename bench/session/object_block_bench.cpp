// A client's execution of one object state block: replication_events::ReadObjectDeltas over a
// block of 2,000 records (an identifier and an 8-byte delta each) for 2,000 actors of a scene,
// each found by its identifier and reading its own delta; against reading the same bits with
// plain bit-stream calls in the same run. Before timing, both sides are checked to read every
// record and the same bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "bench/support/folder_main.h"
#include "bench/support/ratio.h"
#include "game/multiplayer/replication_events.h"
#include "game/objects/actor.h"
#include "game/scene/escene.h"
#include "net/netarchive.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace object_block_bench {

namespace {

constexpr int kRecords = 2000;
constexpr int kDeltaBytes = 8;

// An actor whose delta is eight bytes, summed as it reads them.
class BlockActor final : public Actor {
 public:
  BlockActor() : Actor(AK_UNKNOWN) {}
  bool ReadDelta(BLArchive& archive) override {
    for (int i = 0; i < kDeltaBytes; ++i) {
      uint8_t byte = 0;
      if (archive.ReadUInt8(byte) == 0) return false;
      sum += byte;
    }
    return true;
  }
  uint64_t sum = 0;
};

struct Block {
  std::unique_ptr<EScene> scene;
  std::vector<BlockActor*> actors;
  BLNetArchive bits;

  Block() : scene(std::make_unique<EScene>(false)) {
    for (int i = 0; i < kRecords; ++i)
      actors.push_back(static_cast<BlockActor*>(scene->AddActor(new BlockActor(), false)));
    for (int i = 0; i < kRecords; ++i) {
      bits.WriteInt32(actors[static_cast<size_t>(i)]->mID);
      for (int b = 0; b < kDeltaBytes; ++b) bits.WriteUInt8(static_cast<uint8_t>(i + b));
    }
  }
  uint64_t Sum() const {
    uint64_t sum = 0;
    for (const BlockActor* actor : actors) sum += actor->sum;
    return sum;
  }
};

Block& TheBlock() {
  static Block block;
  return block;
}

// The plain reads of the same records: identifier, then the delta's bytes.
uint64_t ReadPlain(BLNetArchive& reader, int& records) {
  uint64_t sum = 0;
  records = 0;
  while (reader.GetStream().GetUnreadBits() >= 32) {
    int32_t id = 0;
    if (reader.ReadInt32(id) == 0) break;
    for (int b = 0; b < kDeltaBytes; ++b) {
      uint8_t byte = 0;
      reader.ReadUInt8(byte);
      sum += byte;
    }
    ++records;
  }
  return sum;
}

void BM_ReadObjectDeltas(benchmark::State& state) {
  Block& block = TheBlock();
  for (auto _ : state) {
    BLNetArchive reader(block.bits.GetStream());
    benchmark::DoNotOptimize(replication_events::ReadObjectDeltas(*block.scene, reader));
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_ReadObjectDeltas)->Unit(benchmark::kMicrosecond);

void BM_ReadSameBitsPlainly(benchmark::State& state) {
  Block& block = TheBlock();
  for (auto _ : state) {
    BLNetArchive reader(block.bits.GetStream());
    int records = 0;
    benchmark::DoNotOptimize(ReadPlain(reader, records));
    benchmark::DoNotOptimize(records);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_ReadSameBitsPlainly)->Unit(benchmark::kMicrosecond);

void CheckSameReads() {
  Block& block = TheBlock();
  BLNetArchive ours(block.bits.GetStream());
  const int updated = replication_events::ReadObjectDeltas(*block.scene, ours);
  BLNetArchive plain(block.bits.GetStream());
  int records = 0;
  const uint64_t sum = ReadPlain(plain, records);
  benchratio::Check(updated == kRecords && records == kRecords && block.Sum() == sum,
                    "the block's every record is read, with the same bytes");
}

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  CheckSameReads();
  // Each record costs a lookup by identifier and a virtual read beside the plain reads.
  return benchratio::Run(argc, argv, {
      {"ReadObjectDeltas, 2000 records: execute the block / plain reads of the same bits", "BM_ReadObjectDeltas",
       "BM_ReadSameBitsPlainly", benchratio::Clock::kCpu, benchratio::GoalKind::kAtMost, 3.0},
  });
}

}  // namespace object_block_bench
