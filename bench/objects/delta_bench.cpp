// The network delta of moving game objects: each round moves 1,000 objects by 3 units, asks each
// whether it must be sent and writes its delta into one network archive, against writing as many
// plain values (the flags and the moved position of each object) into a network archive.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/support/folder_main.h"
#include "game/objects/object.h"
#include "net/netarchive.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace delta_bench {

namespace {

constexpr int kObjects = 1000;
// The fields of an object's delta that a move leaves unchanged write one flag each: the actor's
// three and the game object's 43 less the two that change (position and speed stay flags plus
// values).
constexpr int kFlagsPerObject = 3 + 43;

struct Objects {
  std::vector<std::unique_ptr<EObject>> objects;
  std::vector<std::unique_ptr<EObject>> shadows;
};

Objects& Shared() {
  static Objects all = [] {
    Objects made;
    for (int i = 0; i < kObjects; ++i) {
      made.objects.push_back(std::make_unique<EObject>());
      made.shadows.push_back(std::make_unique<EObject>());
      EObject& object = *made.objects.back();
      object.mID = i + 1;
      object.mPosition = {static_cast<float>(i) * 10.0f, 0.0f, 0.0f};
      object.mNetShadow = made.shadows.back().get();
      BLNetArchive first;
      object.WriteDelta(first, DM_WRITE);
    }
    return made;
  }();
  return all;
}

// One round of the delta pass; answers how many objects asked to be sent.
int DeltaRound(Objects& all, BLNetArchive& out) {
  int asked = 0;
  for (auto& object : all.objects) {
    object->mPosition.y += 3.0f;
    BLNetArchive none;
    if (object->WriteDelta(none, DM_ASK) > 0) {
      ++asked;
      object->WriteDelta(out, DM_WRITE);
    }
  }
  return asked;
}

void PlainRound(Objects& all, BLNetArchive& out) {
  for (auto& object : all.objects) {
    object->mPosition.y += 3.0f;
    for (int k = 0; k < kFlagsPerObject; ++k) out.WriteBool(k == 8);
    out.WriteVec3(object->mPosition);
  }
}

void BM_DeltaPass(benchmark::State& state) {
  Objects& all = Shared();
  for (auto _ : state) {
    BLNetArchive out;
    benchmark::DoNotOptimize(DeltaRound(all, out));
  }
}
BENCHMARK(BM_DeltaPass);

void BM_PlainValues(benchmark::State& state) {
  Objects& all = Shared();
  for (auto _ : state) {
    BLNetArchive out;
    PlainRound(all, out);
    benchmark::DoNotOptimize(out.GetStream().GetBitLength());
  }
}
BENCHMARK(BM_PlainValues);

// Every moved object asks to be sent and writes about what the plain side writes.
bool SameWork() {
  Objects& all = Shared();
  BLNetArchive delta;
  BLNetArchive plain;
  const int asked = DeltaRound(all, delta);
  PlainRound(all, plain);
  const uint32_t a = delta.GetStream().GetBitLength();
  const uint32_t b = plain.GetStream().GetBitLength();
  return asked == kObjects && a > b / 2 && a < b * 2;
}

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  benchratio::Check(SameWork(), "every moved object sends a delta about as long as its plain values");
  return benchratio::Run(argc, argv,
                         {{"delta pass vs plain values (1,000 objects)", "BM_DeltaPass", "BM_PlainValues",
                           benchratio::Clock::kCpu, benchratio::GoalKind::kAtMost, 10.0}});
}

}  // namespace delta_bench
