// The host's choice of object data for one message: Game::CollectObjectData over a table of
// 16,384 networked objects (about 2 % urgent, 88 % normal with mixed relevance and waiting
// counts, the rest with nothing to send), each writing an 8-byte delta, within a 32 KiB budget;
// against sorting the same objects' priority keys in the same run. Before timing, the order in
// which the normal objects are written is checked against the sorted keys.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "baselib/rand15.h"
#include "bench/support/folder_main.h"
#include "game/objects/actor.h"
#include "game/scene/actor_list.h"
#include "game/session/game.h"
#include "net/netarchive.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace object_data_bench {

namespace {

constexpr int kObjects = 16384;
// 32 KiB of object data, in the bits the budget counts.
constexpr int kBudget = 32768 * 8;
constexpr int kDeltaBytes = 8;

class BenchNetObject final : public Actor {
 public:
  BenchNetObject(int32_t id, int replication) : Actor(AK_OBJECT, id), mReplication(replication) {}
  int WriteDelta(BLArchive& archive, int mode) override {
    if (mode == DM_ASK) return mReplication;
    for (int i = 0; i < kDeltaBytes; ++i) archive.WriteUInt8(static_cast<uint8_t>(i));
    return 1;
  }
  int mReplication;
};

struct ObjectTable {
  std::vector<std::unique_ptr<BenchNetObject>> objects;
  std::vector<int32_t> startAges;
  ActorList list;

  ObjectTable() {
    BLSeedRand15(1234);
    for (int i = 0; i < kObjects; ++i) {
      const int roll = BLRand15() % 100;
      const int replication = roll < 2 ? 2 : (roll < 90 ? 1 : 0);
      auto object = std::make_unique<BenchNetObject>(i + 1, replication);
      object->mPlayerAreaBits = BLRand15() % 4 == 0 ? 1u : 0u;
      object->mSyncAge = BLRand15() % 50;
      startAges.push_back(object->mSyncAge);
      list.Add(object.get());
      objects.push_back(std::move(object));
    }
  }
  void ResetAges() {
    for (size_t i = 0; i < objects.size(); ++i) objects[i]->mSyncAge = startAges[i];
  }
  int32_t Key(const BenchNetObject& object) const {
    return (object.mPlayerAreaBits != 0 ? -1000 : 0) - object.mSyncAge;
  }
};

ObjectTable& Table() {
  static ObjectTable table;
  return table;
}

void BM_CollectObjectData(benchmark::State& state) {
  ObjectTable& table = Table();
  int64_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    table.ResetAges();
    BLNetArchive message;
    state.ResumeTiming();
    bytes += Game::CollectObjectData(table.list, message, kBudget);
    benchmark::DoNotOptimize(message);
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
  benchmark::DoNotOptimize(bytes);
}
BENCHMARK(BM_CollectObjectData)->Unit(benchmark::kMicrosecond);

// The same keys (of the objects with something to send) sorted, smallest first.
void BM_SortSameKeys(benchmark::State& state) {
  ObjectTable& table = Table();
  table.ResetAges();
  std::vector<int64_t> keys;
  keys.reserve(kObjects);
  for (auto _ : state) {
    keys.clear();
    for (const auto& object : table.objects)
      if (object->mReplication == 1)
        keys.push_back(static_cast<int64_t>(table.Key(*object)) * kObjects + object->mID);
    std::sort(keys.begin(), keys.end());
    benchmark::DoNotOptimize(keys.data());
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_SortSameKeys)->Unit(benchmark::kMicrosecond);

// The normal objects are written in the order of their sorted keys.
void CheckSameOrder() {
  ObjectTable& table = Table();
  table.ResetAges();
  std::vector<std::pair<int32_t, int32_t>> sorted;
  for (const auto& object : table.objects)
    if (object->mReplication == 1) sorted.emplace_back(table.Key(*object), object->mID);
  std::sort(sorted.begin(), sorted.end());
  BLNetArchive message;
  Game::CollectObjectData(table.list, message, kBudget);
  BLNetArchive reader(message.GetStream());
  std::vector<int32_t> normal;
  int32_t id = 0;
  while (reader.ReadInt32(id) > 0) {
    for (int i = 0; i < kDeltaBytes; ++i) {
      uint8_t byte = 0;
      reader.ReadUInt8(byte);
    }
    if (table.objects[static_cast<size_t>(id - 1)]->mReplication == 1) normal.push_back(id);
  }
  bool same = !normal.empty() && normal.size() < sorted.size();
  for (size_t i = 0; same && i < normal.size(); ++i) same = normal[i] == sorted[i].second;
  benchratio::Check(same, "the written normal objects follow the sorted keys");
  table.ResetAges();
}

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  CheckSameOrder();
  return benchratio::Run(argc, argv, {
      {"CollectObjectData, 16384 objects: collect and write / sort the same keys", "BM_CollectObjectData",
       "BM_SortSameKeys", benchratio::Clock::kCpu, benchratio::GoalKind::kAtMost, 0.0},
  });
}

}  // namespace object_data_bench
