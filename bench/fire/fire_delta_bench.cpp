// The network side of fire objects. Delta asking (mode 0) over 10,000 fire objects with their
// shadow copies, half of them burning, nothing crossing a threshold (the host asks every actor
// of its sync queue each send), against a plain loop over the same values doing the same
// comparisons. And the network string registry writing and reading 200 known names (one bool
// and an index each) against a case-blind std::map lookup and a std::vector index writing and
// reading the same items.
#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <strings.h>
#include <vector>

#include "bench/support/folder_main.h"
#include "game/objects/fire_object.h"
#include "game/objects/material.h"
#include "game/scene/escene.h"
#include "net/net_string_registry.h"
#include "net/netarchive.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace fire_delta_bench {

namespace {

constexpr int kFireObjects = 10000;
// Must stay at or below 1000, because Names() takes its numbers modulo 1000 and would start to
// repeat after that.
constexpr int kNames = 200;

// ---- delta asking ----

struct DeltaWorld {
  // Each fire gets its burning flag and temperature before its shadow is made, so that the shadow
  // is taken from the finished state and a later ask finds nothing crossed. Setting them after
  // CreateNetShadow would leave differences between the two. The fires stand on a 100 by 100 grid:
  // k = 1234 lands at x = 34 * 300 = 10200 and y = 12 * 300 = 3600.
  DeltaWorld() {
    EFireObject::RegisterClass();
    scene = std::make_unique<EScene>(false);
    for (int k = 0; k < kFireObjects; ++k) {
      const eng::Vec4 position{static_cast<float>(k % 100) * 300.0f, static_cast<float>(k / 100) * 300.0f, 0.0f, 1.0f};
      auto* fire = new EFireObject(position, 40.0f, 200.0f, "Standard");
      scene->AddActor(fire, false);
      fire->mBurning = k % 2 == 0;
      fire->mTemperature = fire->mBurning ? 100.0f : 10.0f;
      scene->CreateNetShadow(fire);
      fires.push_back(fire);
    }
  }
  std::unique_ptr<EScene> scene;
  std::vector<EFireObject*> fires;
};

// Built on the first call. CheckSameAnswers makes that call before the benchmarks run, which keeps
// the building of 10,000 fires out of the timings.
DeltaWorld& World() {
  static DeltaWorld world;
  return world;
}

// The same values the delta compares, as plain records.
struct PlainFire {
  // PlainCopy fills hasMesh and ownerIsPerson with false for every record, so AskPlain passes over
  // its smut step and does run the combustion tests for fires that are not burning.
  float temperature, energy, smut;
  bool burning, active, hidden, nameChanged, hasMesh, ownerIsPerson;
  const void* material;
};
struct PlainPair {
  PlainFire now, before;
  float maxTemp, combustion;
};

// Keeps the order of World().fires, on which the pairwise check in CheckSameAnswers relies. The
// shadow and the material are dereferenced without a test, so every fire must have both. The
// records are a snapshot and don't follow later changes to the fires.
std::vector<PlainPair> PlainCopy() {
  std::vector<PlainPair> out;
  for (EFireObject* fire : World().fires) {
    const auto* shadow = static_cast<const EFireObject*>(fire->mNetShadow);
    auto plain = [](const EFireObject& f) {
      return PlainFire{f.mTemperature, f.mEnergy,          f.mSmutShown, f.mBurning,  f.mActive,
                       f.IsHidden(),   f.mNameChanged,     false,        false,       f.mMaterial};
    };
    out.push_back({plain(*fire), plain(*shadow), fire->mMaterial->mMaxTemp, fire->mMaterial->mCombustion});
  }
  return out;
}

// True for a crossing in either direction, with x itself counted as the upper side. For x = 90,
// going from 89 to 90 crosses and so does 90 to 89, but 90 to 95 does not.
bool CrossedPlain(float now, float before, float x) { return (now >= x && before < x) || (now < x && before >= x); }

// Answers 0 for no difference, 1 for a lesser one and 2 for a strong one. A 2 returns at once,
// while a 1 is only kept in result, so that a later test can still raise it to 2.
int AskPlain(const PlainPair& p) {
  const PlainFire& a = p.now;
  const PlainFire& b = p.before;
  if (a.nameChanged || a.hidden != b.hidden || a.burning != b.burning) return 2;
  int result = 0;
  // A burning fire is tested at 90% and 100% of maxTemp and at zero: with maxTemp 200 those are
  // 180, 200 and 0. One that is not burning is tested at 33% and 66% of combustion instead, unless
  // a person owns it.
  const bool temperature =
      a.burning ? CrossedPlain(a.temperature, b.temperature, 0.9f * p.maxTemp) ||
                      CrossedPlain(a.temperature, b.temperature, p.maxTemp) || CrossedPlain(a.temperature, b.temperature, 0.0f)
                : !a.ownerIsPerson && (CrossedPlain(a.temperature, b.temperature, 0.33f * p.combustion) ||
                                       CrossedPlain(a.temperature, b.temperature, 0.66f * p.combustion));
  if (temperature) result = 1;
  // Only the side of zero counts: energy falling from 0.5 to 0.1 changes nothing here, but from
  // 0.1 to 0 answers 2.
  if ((a.energy <= 0.0f) != (b.energy <= 0.0f)) return 2;
  if (a.active != b.active) return 2;
  const float d = std::fabs(a.smut - b.smut);
  // A smut difference of 0.02 or less is ignored, 0.1 gives 1 and 0.3 gives 2.
  if (a.hasMesh && d > 0.02f) {
    if (d > 0.2f) return 2;
    result = 1;
  }
  return a.material != b.material ? 2 : result;
}

void BM_FireDeltaAsk(benchmark::State& state) {
  DeltaWorld& world = World();
  BLNetArchive archive;
  for (auto _ : state) {
    int sum = 0;
    for (EFireObject* fire : world.fires) sum += fire->WriteDelta(archive, DM_ASK);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kFireObjects);
}
BENCHMARK(BM_FireDeltaAsk)->Unit(benchmark::kMicrosecond);

void BM_PlainDeltaAsk(benchmark::State& state) {
  // Copied before the timed loop, so the reference pays for the comparisons and not for collecting
  // the values.
  const std::vector<PlainPair> plain = PlainCopy();
  for (auto _ : state) {
    int sum = 0;
    for (const PlainPair& p : plain) sum += AskPlain(p);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kFireObjects);
}
BENCHMARK(BM_PlainDeltaAsk)->Unit(benchmark::kMicrosecond);

// ---- network strings ----

std::vector<std::string> Names() {
  std::vector<std::string> names;
  // The product is formed before the modulo, giving 0, 919, 838 and so on. As 919 shares no factor
  // with 1000, the 200 numbers are all different, which keeps positions in the list equal to the
  // indices in the map.
  for (int k = 0; k < kNames; ++k) names.push_back("Prototypes/Objects/Street/object_" + std::to_string(k * 7919 % 1000));
  return names;
}

// Orders names without regard to case, so two that differ only in case would be one key in the
// map.
struct CaseLess {
  bool operator()(const std::string& a, const std::string& b) const { return strcasecmp(a.c_str(), b.c_str()) < 0; }
};

// A registry that knows every name, and the messages that carry them as indices.
struct StringWorld {
  // The map index is the map's size before the insertion, so the first name gets 0 and each next
  // one the following number. This equals the name's position in names and in table only while no
  // name repeats.
  StringWorld() : names(Names()) {
    for (const std::string& name : names) {
      registry.Add(name.c_str());
      lookup.emplace(name, static_cast<int32_t>(lookup.size()));
      table.push_back(name);
    }
    // Runs after every name has been added, so that the message carries indices. Both read
    // benchmarks decode this one message.
    for (const std::string& name : names) registry.WriteString(message, name.c_str());
  }
  std::vector<std::string> names;
  NetStringRegistry registry;
  std::map<std::string, int32_t, CaseLess> lookup;
  std::vector<std::string> table;
  BLNetArchive message;
};

StringWorld& Strings() {
  static StringWorld world;
  return world;
}

void BM_RegistryWriteKnown(benchmark::State& state) {
  StringWorld& w = Strings();
  for (auto _ : state) {
    // A new archive for each iteration keeps the output from growing over the run; the map version
    // does the same, so both sides bear that cost.
    BLNetArchive out;
    for (const std::string& name : w.names) w.registry.WriteString(out, name.c_str());
    benchmark::DoNotOptimize(out.GetStream().GetBitLength());
  }
  state.SetItemsProcessed(state.iterations() * kNames);
}
BENCHMARK(BM_RegistryWriteKnown)->Unit(benchmark::kMicrosecond);

void BM_MapWriteKnown(benchmark::State& state) {
  StringWorld& w = Strings();
  for (auto _ : state) {
    BLNetArchive out;
    for (const std::string& name : w.names) {
      const auto found = w.lookup.find(name);
      // The false flag comes before the index, in the layout the registry gives a known name. The
      // lookup result is used without a test for end(), which holds because the names looked up
      // are the ones that filled the map.
      out.WriteBool(false);
      out.WriteInt32(found->second);
    }
    benchmark::DoNotOptimize(out.GetStream().GetBitLength());
  }
  state.SetItemsProcessed(state.iterations() * kNames);
}
BENCHMARK(BM_MapWriteKnown)->Unit(benchmark::kMicrosecond);

void BM_RegistryReadKnown(benchmark::State& state) {
  StringWorld& w = Strings();
  BLString text;
  for (auto _ : state) {
    // Opened again on the stored message in each iteration, so that the 200 reads start from its
    // first name every time.
    BLNetArchive in(w.message.GetStream());
    for (int k = 0; k < kNames; ++k) w.registry.ReadString(in, text);
    benchmark::DoNotOptimize(text.GetText());
  }
  state.SetItemsProcessed(state.iterations() * kNames);
}
BENCHMARK(BM_RegistryReadKnown)->Unit(benchmark::kMicrosecond);

void BM_VectorReadKnown(benchmark::State& state) {
  StringWorld& w = Strings();
  BLString text;
  for (auto _ : state) {
    BLNetArchive in(w.message.GetStream());
    for (int k = 0; k < kNames; ++k) {
      bool full = false;
      int32_t index = 0;
      // The flag's value is not used, but it has to be read to reach the index behind it.
      in.ReadBool(full);
      in.ReadInt32(index);
      // An index outside 0 to 199 leaves the text as it was.
      if (index >= 0 && index < static_cast<int32_t>(w.table.size())) text = w.table[static_cast<size_t>(index)].c_str();
    }
    benchmark::DoNotOptimize(text.GetText());
  }
  state.SetItemsProcessed(state.iterations() * kNames);
}
BENCHMARK(BM_VectorReadKnown)->Unit(benchmark::kMicrosecond);

void CheckSameAnswers() {
  // The delta's answers and the plain loop's agree (all 0 here: nothing crossed).
  const std::vector<PlainPair> plain = PlainCopy();
  BLNetArchive archive;
  bool same = true;
  // Stops asking at the first mismatch, since same is tested before the call.
  for (size_t k = 0; k < plain.size(); ++k) same = same && World().fires[k]->WriteDelta(archive, DM_ASK) == AskPlain(plain[k]);
  benchratio::Check(same, "fire delta answers and the plain loop's");
  // The registry's and the map's messages are the same bits; the read texts are the names.
  StringWorld& w = Strings();
  BLNetArchive ours, reference;
  for (const std::string& name : w.names) {
    w.registry.WriteString(ours, name.c_str());
    reference.WriteBool(false);
    reference.WriteInt32(w.lookup.find(name)->second);
  }
  // Equal lengths are only the first condition; the loop below then decodes both messages name by
  // name, one through the registry and the other with plain reads.
  bool bits = ours.GetStream().GetBitLength() == reference.GetStream().GetBitLength();
  BLNetArchive a(ours.GetStream()), b(reference.GetStream());
  for (int k = 0; bits && k < kNames; ++k) {
    BLString text;
    bits = w.registry.ReadString(a, text) && std::string(text.GetText()) == w.names[static_cast<size_t>(k)];
    // The starting values true and -1 are ones the test below rejects, so a read that left them
    // untouched could not pass as a match.
    bool flag = true;
    int32_t index = -1;
    b.ReadBool(flag);
    b.ReadInt32(index);
    bits = bits && !flag && index == k;
  }
  benchratio::Check(bits, "registry and map messages of known names");
}

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  // Comes before the timing and also builds both worlds, so no benchmark includes their
  // construction.
  CheckSameAnswers();
  // Each row finds its benchmark and its reference by registered name, so renaming a benchmark
  // function means changing the string here as well.
  return benchratio::Run(argc, argv, {
      {"fire delta ask / plain comparisons", "BM_FireDeltaAsk", "BM_PlainDeltaAsk", benchratio::Clock::kCpu,
       benchratio::GoalKind::kAtMost, 0.0},
      {"string write known / std::map", "BM_RegistryWriteKnown", "BM_MapWriteKnown", benchratio::Clock::kCpu,
       benchratio::GoalKind::kAtMost, 3.0},
      {"string read known / std::vector", "BM_RegistryReadKnown", "BM_VectorReadKnown", benchratio::Clock::kCpu,
       benchratio::GoalKind::kAtMost, 2.0},
  });
}

}  // namespace fire_delta_bench
