// Base library speed against the standard library, measured in the same run: string append,
// formatting and case-insensitive comparison against std::string, and the ordered map against
// std::map. Each pair is registered as "<name>/ours" and "<name>/std"; after the run one line
// per pair gives the ratio of the medians of CPU time (ours / std, below 1 means ours is faster).
// Before timing, both sides of every pair are run once and must give the same answer.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "baselib/blstring.h"
#include "baselib/maptree.h"
#include "bench/support/folder_main.h"

// The source's own names, apart from those of the other sources of its folder's program.
namespace baselib_bench {

namespace {

// ---------------------------------------------------------------------------------------------
// Reference helpers

// Case-insensitive ASCII comparison for the std::string side, as a game would write it.
int AsciiCompareNoCase(const std::string& a, const std::string& b) {
  // Only the common prefix is compared character by character. The lengths matter later, and only
  // if that prefix is equal.
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    // Through unsigned char, bytes above 127 rank after the ASCII letters whether or not plain
    // char is signed, and the difference returned below stays between -255 and 255.
    unsigned char ca = static_cast<unsigned char>(a[i]);
    unsigned char cb = static_cast<unsigned char>(b[i]);
    // Only A to Z are folded, by adding 32 ('A' 65 becomes 'a' 97), so no locale is consulted and
    // other bytes compare as they are.
    if (ca >= 'A' && ca <= 'Z') ca = static_cast<unsigned char>(ca + 32);
    if (cb >= 'A' && cb <= 'Z') cb = static_cast<unsigned char>(cb + 32);
    // The first difference decides: for "Ab" and "aC" the first letters fold to the same value,
    // then 'b' - 'c' gives -1.
    if (ca != cb) return ca - cb;
  }
  // With an equal prefix the shorter string sorts first, so "fire" comes before "Fire_engine"; two
  // empty strings are equal.
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Equality ignoring case, its own loop as the game's equality is.
bool AsciiEqualsNoCase(const std::string& a, const std::string& b) {
  // Strings of different length are settled here without reading a character, which also lets the
  // loop index both strings by one size.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char ca = static_cast<unsigned char>(a[i]);
    unsigned char cb = static_cast<unsigned char>(b[i]);
    if (ca >= 'A' && ca <= 'Z') ca = static_cast<unsigned char>(ca + 32);
    if (cb >= 'A' && cb <= 'Z') cb = static_cast<unsigned char>(cb + 32);
    if (ca != cb) return false;
  }
  return true;
}

// Ordering for the std::multimap side. Keys that differ only in case are equivalent under it,
// which is what lets an upper-case lookup find a key inserted in lower case.
struct NoCaseLess {
  bool operator()(const std::string& a, const std::string& b) const { return AsciiCompareNoCase(a, b) < 0; }
};

// Names like those of console variables and prototypes, in mixed case.
std::vector<std::string> MakeNames(int count, bool upper) {
  std::vector<std::string> names;
  names.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    // The longest name for these numbers is 20 characters of prefix and 5 digits, 26 bytes with
    // the terminator, so nothing is cut off.
    char text[64];
    // 7919 shares no factor with 100000, so the first 100,000 names are all different while their
    // numbers come out of order: 0 gives 00000, 1 gives 07919, 13 gives 102947 and so 02947. The
    // number depends on i alone, so the lists for both cases match index by index. The product
    // must fit an int, which holds for i up to 271,181.
    std::snprintf(text, sizeof text, upper ? "VEHICLE_FIRE_ENGINE_%05d" : "vehicle_fire_engine_%05d",
                  (i * 7919) % 100000);
    names.emplace_back(text);
  }
  return names;
}

// ---------------------------------------------------------------------------------------------
// Strings

BLString AppendPiecesOurs(int pieces) {
  // Nothing is reserved on either side, so the cost of growing is part of the measurement. Each
  // piece is 16 characters; 16,384 pieces make a text of 262,144.
  BLString s;
  for (int i = 0; i < pieces; ++i) s += "0123456789abcdef";
  return s;
}

std::string AppendPiecesStd(int pieces) {
  std::string s;
  for (int i = 0; i < pieces; ++i) s += "0123456789abcdef";
  return s;
}

void AppendOurs(benchmark::State& state) {
  const int pieces = static_cast<int>(state.range(0));
  // The string is built and destroyed within each iteration, so allocation and release are timed
  // as well. Handing its text to DoNotOptimize keeps the compiler from dropping the work.
  for (auto _ : state) {
    BLString s = AppendPiecesOurs(pieces);
    benchmark::DoNotOptimize(s.GetText());
  }
  // One item is one appended piece, so the rates of the different lengths can be compared.
  state.SetItemsProcessed(state.iterations() * pieces);
}

void AppendStd(benchmark::State& state) {
  const int pieces = static_cast<int>(state.range(0));
  for (auto _ : state) {
    std::string s = AppendPiecesStd(pieces);
    benchmark::DoNotOptimize(s.data());
  }
  state.SetItemsProcessed(state.iterations() * pieces);
}

BLString FormatOnceOurs(int i) {
  // For i = 1 the text is "fire_engine_1 at 12.50 (base:/maps/town)". The format and arguments
  // must stay the same as in FormatOnceStd, since CheckAnswers compares the two texts.
  return BLString::FromFormat("%s_%d at %.2f (%s)", "fire_engine", i, 12.5 * i, "base:/maps/town");
}

// One formatting pass into a stack buffer, then the string: the work ours does for a short text.
std::string FormatOnceStd(int i) {
  char buffer[256];
  // snprintf returns the length of the full text even when it had to cut it, so n may serve as the
  // string's length only while the text fits the buffer. With any int for i it stays far below
  // 256.
  const int n = std::snprintf(buffer, sizeof buffer, "%s_%d at %.2f (%s)", "fire_engine", i, 12.5 * i, "base:/maps/town");
  return std::string(buffer, static_cast<std::size_t>(n));
}

void FormatOurs(benchmark::State& state) {
  int i = 0;
  for (auto _ : state) {
    // The number changes with every iteration, so no two passes in a row format the same text.
    ++i;
    BLString s = FormatOnceOurs(i);
    benchmark::DoNotOptimize(s.GetText());
  }
  state.SetItemsProcessed(state.iterations());
}

void FormatStd(benchmark::State& state) {
  int i = 0;
  for (auto _ : state) {
    ++i;
    std::string s = FormatOnceStd(i);
    benchmark::DoNotOptimize(s.data());
  }
  state.SetItemsProcessed(state.iterations());
}

// The names compared pairwise: lower case against the next name in upper case.
struct CompareInput {
  CompareInput() {
    const std::vector<std::string> upperText = MakeNames(256, true);
    lowerStd = MakeNames(256, false);
    // The shift by one pairs 00000 with 07919, and the modulo pairs the last name with the first.
    // The 256 names are distinct, so no pair is equal, yet all have one length and share 20
    // leading letters apart from case. A comparison therefore has to fold its way to the digits
    // before it can decide.
    for (std::size_t i = 0; i < lowerStd.size(); ++i) upperStd.push_back(upperText[(i + 1) % upperText.size()]);
    for (std::size_t i = 0; i < lowerStd.size(); ++i) {
      // Both sides are built from the same characters, so the two counts can be compared.
      lowerOurs.emplace_back(lowerStd[i].c_str());
      upperOurs.emplace_back(upperStd[i].c_str());
    }
  }
  std::vector<std::string> lowerStd, upperStd;
  std::vector<BLString> lowerOurs, upperOurs;
};

const CompareInput& TheCompareInput() {
  // Built on the first call and then shared. CheckAnswers makes that call before the benchmarks
  // run, so building it is not timed.
  static const CompareInput input;
  return input;
}

// Equal pairs plus pairs in order: the two comparisons the game makes of names.
int CountOurs(const CompareInput& in) {
  int count = 0;
  for (std::size_t i = 0; i < in.lowerOurs.size(); ++i) {
    count += in.lowerOurs[i] == in.upperOurs[i] ? 1 : 0;
    count += in.lowerOurs[i] < in.upperOurs[i] ? 1 : 0;
  }
  return count;
}

int CountStd(const CompareInput& in) {
  int count = 0;
  for (std::size_t i = 0; i < in.lowerStd.size(); ++i) {
    count += AsciiEqualsNoCase(in.lowerStd[i], in.upperStd[i]) ? 1 : 0;
    count += AsciiCompareNoCase(in.lowerStd[i], in.upperStd[i]) < 0 ? 1 : 0;
  }
  return count;
}

void CompareOurs(benchmark::State& state) {
  const CompareInput& input = TheCompareInput();
  for (auto _ : state) {
    int count = CountOurs(input);
    benchmark::DoNotOptimize(count);
  }
  // Each pair is compared twice, once for equality and once for order: 256 pairs give 512 items
  // per iteration.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(input.lowerStd.size()) * 2);
}

void CompareStd(benchmark::State& state) {
  const CompareInput& input = TheCompareInput();
  for (auto _ : state) {
    int count = CountStd(input);
    benchmark::DoNotOptimize(count);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(input.lowerStd.size()) * 2);
}

// ---------------------------------------------------------------------------------------------
// Ordered map: insert every name, then find every name in the other case.

void MapStringOurs(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::vector<BLString> keys;
  std::vector<BLString> lookups;
  // Keys and lookups are converted before the timed loop, which leaves only the map's own work
  // under the clock.
  for (const std::string& name : MakeNames(count, false)) keys.emplace_back(name.c_str());
  for (const std::string& name : MakeNames(count, true)) lookups.emplace_back(name.c_str());
  for (auto _ : state) {
    // A new map for each iteration makes every round insert into an empty one; its destruction is
    // timed too.
    BLMapTree<BLString, int> map;
    for (int i = 0; i < count; ++i) map.Insert(keys[static_cast<std::size_t>(i)], i);
    int found = 0;
    // The lookups are in upper case and the keys in lower case, so this reaches count only if the
    // map orders BLString keys without regard to case.
    for (const BLString& key : lookups) found += map.Find(key) != nullptr ? 1 : 0;
    benchmark::DoNotOptimize(found);
    if (found != count) state.SkipWithError("a key inserted was not found");
  }
  state.SetItemsProcessed(state.iterations() * count * 2);
}

void MapStringStd(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::vector<std::string> keys = MakeNames(count, false);
  const std::vector<std::string> lookups = MakeNames(count, true);
  for (auto _ : state) {
    // A multimap accepts equal keys, so emplace never turns one down. The names are distinct here,
    // so the map ends with count entries.
    std::multimap<std::string, int, NoCaseLess> map;
    for (int i = 0; i < count; ++i) map.emplace(keys[static_cast<std::size_t>(i)], i);
    int found = 0;
    for (const std::string& key : lookups) found += map.find(key) != map.end() ? 1 : 0;
    benchmark::DoNotOptimize(found);
    if (found != count) state.SkipWithError("a key inserted was not found");
  }
  state.SetItemsProcessed(state.iterations() * count * 2);
}

void MapIntOurs(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    BLMapTree<int, void*> map;
    // 1000003 is not a multiple of the prime 7919, so the keys do not repeat within the first
    // 1,000,003. They rise up to i = 126 (997794) and then wrap, 127 giving 5710, so they arrive
    // in short rising runs.
    for (int i = 0; i < count; ++i) map.Insert((i * 7919) % 1000003, nullptr);
    int found = 0;
    // Every stored value is null, so the count relies on Find returning a non-null pointer for a
    // key that is present, whatever its value.
    for (int i = 0; i < count; ++i) found += map.Find((i * 7919) % 1000003) != nullptr ? 1 : 0;
    benchmark::DoNotOptimize(found);
    if (found != count) state.SkipWithError("a key inserted was not found");
  }
  // Inserts and finds both count as items: 2,000 per iteration for 1,000 keys.
  state.SetItemsProcessed(state.iterations() * count * 2);
}

void MapIntStd(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    std::multimap<int, void*> map;
    for (int i = 0; i < count; ++i) map.emplace((i * 7919) % 1000003, nullptr);
    int found = 0;
    for (int i = 0; i < count; ++i) found += map.find((i * 7919) % 1000003) != map.end() ? 1 : 0;
    benchmark::DoNotOptimize(found);
    if (found != count) state.SkipWithError("a key inserted was not found");
  }
  state.SetItemsProcessed(state.iterations() * count * 2);
}

// Both sides of each pair give the same answer.
void CheckAnswers() {
  // The same lengths as are registered for timing. The maps are not checked here; their benchmarks
  // compare found with count in every iteration.
  for (int pieces : {8, 64, 1024, 16384}) {
    benchratio::Check(std::string(AppendPiecesOurs(pieces).GetText()) == AppendPiecesStd(pieces), "StringAppend text");
  }
  // The numbers have one, two and five digits. Multiples of 12.5 are exact in binary (77 gives
  // 962.50, 12345 gives 154312.50), so rounding cannot make the texts differ.
  for (int i : {1, 77, 12345}) {
    benchratio::Check(std::string(FormatOnceOurs(i).GetText()) == FormatOnceStd(i), "StringFormat text");
  }
  benchratio::Check(CountOurs(TheCompareInput()) == CountStd(TheCompareInput()), "StringCompareNoCase count");
}

}  // namespace

ZUN_BENCH_MAIN(int argc, char** argv) {
  // Arg adds its value to the name, as in "StringAppend/ours/8". The table given to Run must use
  // these full names, while benchmarks registered without Arg keep the plain one.
  benchmark::RegisterBenchmark("StringAppend/ours", AppendOurs)->Arg(8)->Arg(64)->Arg(1024)->Arg(16384);
  benchmark::RegisterBenchmark("StringAppend/std", AppendStd)->Arg(8)->Arg(64)->Arg(1024)->Arg(16384);
  benchmark::RegisterBenchmark("StringFormat/ours", FormatOurs);
  benchmark::RegisterBenchmark("StringFormat/std", FormatStd);
  benchmark::RegisterBenchmark("StringCompareNoCase/ours", CompareOurs);
  benchmark::RegisterBenchmark("StringCompareNoCase/std", CompareStd);
  benchmark::RegisterBenchmark("MapStringKeys/ours", MapStringOurs)->Arg(1000);
  benchmark::RegisterBenchmark("MapStringKeys/std", MapStringStd)->Arg(1000);
  benchmark::RegisterBenchmark("MapIntKeys/ours", MapIntOurs)->Arg(1000);
  benchmark::RegisterBenchmark("MapIntKeys/std", MapIntStd)->Arg(1000);
  // Registering only records the benchmarks; they start in Run, so the answers are compared before
  // anything is timed.
  CheckAnswers();

  using benchratio::Clock;
  using benchratio::GoalKind;
  return benchratio::Run(argc, argv,
                         {
                             {"string append, 8 pieces", "StringAppend/ours/8", "StringAppend/std/8", Clock::kCpu,
                              GoalKind::kAtMost, 0.0},
                             {"string append, 64 pieces", "StringAppend/ours/64", "StringAppend/std/64", Clock::kCpu,
                              GoalKind::kAtMost, 1.2},
                             {"string append, 1,024 pieces", "StringAppend/ours/1024", "StringAppend/std/1024",
                              Clock::kCpu, GoalKind::kAtMost, 1.2},
                             {"string append, 16,384 pieces", "StringAppend/ours/16384", "StringAppend/std/16384",
                              Clock::kCpu, GoalKind::kAtMost, 1.2},
                             {"string format", "StringFormat/ours", "StringFormat/std", Clock::kCpu,
                              GoalKind::kAtMost, 0.0},
                             {"compare ignoring case", "StringCompareNoCase/ours", "StringCompareNoCase/std",
                              Clock::kCpu, GoalKind::kAtMost, 0.0},
                             {"map, 1000 string keys", "MapStringKeys/ours/1000", "MapStringKeys/std/1000",
                              Clock::kCpu, GoalKind::kAtMost, 0.0},
                             {"map, 1000 int keys", "MapIntKeys/ours/1000", "MapIntKeys/std/1000", Clock::kCpu,
                              GoalKind::kAtMost, 0.0},
                         });
}

}  // namespace baselib_bench
