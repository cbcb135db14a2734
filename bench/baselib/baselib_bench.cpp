// Base library speed against the standard library, measured in the same run: string append,
// formatting and case-insensitive comparison against std::string, and the ordered map against
// std::map. Each pair is registered as "<name>/ours" and "<name>/std"; after the run one line
// per pair gives the ratio of the times (ours / std, below 1 means ours is faster).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "baselib/blstring.h"
#include "baselib/maptree.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Reference helpers

// Case-insensitive ASCII comparison for the std::string side, as a game would write it.
int AsciiCompareNoCase(const std::string& a, const std::string& b) {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char ca = static_cast<unsigned char>(a[i]);
    unsigned char cb = static_cast<unsigned char>(b[i]);
    if (ca >= 'A' && ca <= 'Z') ca = static_cast<unsigned char>(ca + 32);
    if (cb >= 'A' && cb <= 'Z') cb = static_cast<unsigned char>(cb + 32);
    if (ca != cb) return ca - cb;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

struct NoCaseLess {
  bool operator()(const std::string& a, const std::string& b) const { return AsciiCompareNoCase(a, b) < 0; }
};

// Names like those of console variables and prototypes, in mixed case.
std::vector<std::string> MakeNames(int count, bool upper) {
  std::vector<std::string> names;
  names.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    char text[64];
    std::snprintf(text, sizeof text, upper ? "VEHICLE_FIRE_ENGINE_%05d" : "vehicle_fire_engine_%05d",
                  (i * 7919) % 100000);
    names.emplace_back(text);
  }
  return names;
}

// ---------------------------------------------------------------------------------------------
// Strings

void AppendOurs(benchmark::State& state) {
  const int pieces = static_cast<int>(state.range(0));
  for (auto _ : state) {
    BLString s;
    for (int i = 0; i < pieces; ++i) s += "0123456789abcdef";
    benchmark::DoNotOptimize(s.GetText());
  }
  state.SetItemsProcessed(state.iterations() * pieces);
}

void AppendStd(benchmark::State& state) {
  const int pieces = static_cast<int>(state.range(0));
  for (auto _ : state) {
    std::string s;
    for (int i = 0; i < pieces; ++i) s += "0123456789abcdef";
    benchmark::DoNotOptimize(s.data());
  }
  state.SetItemsProcessed(state.iterations() * pieces);
}

void FormatOurs(benchmark::State& state) {
  int i = 0;
  for (auto _ : state) {
    ++i;
    BLString s = BLString::FromFormat("%s_%d at %.2f (%s)", "fire_engine", i, 12.5 * i, "base:/maps/town");
    benchmark::DoNotOptimize(s.GetText());
  }
  state.SetItemsProcessed(state.iterations());
}

void FormatStd(benchmark::State& state) {
  int i = 0;
  for (auto _ : state) {
    ++i;
    const int n = std::snprintf(nullptr, 0, "%s_%d at %.2f (%s)", "fire_engine", i, 12.5 * i, "base:/maps/town");
    std::string s(static_cast<std::size_t>(n), '\0');
    std::snprintf(s.data(), s.size() + 1, "%s_%d at %.2f (%s)", "fire_engine", i, 12.5 * i, "base:/maps/town");
    benchmark::DoNotOptimize(s.data());
  }
  state.SetItemsProcessed(state.iterations());
}

void CompareOurs(benchmark::State& state) {
  const std::vector<std::string> lowerText = MakeNames(256, false);
  const std::vector<std::string> upperText = MakeNames(256, true);
  std::vector<BLString> lower;
  std::vector<BLString> upper;
  for (std::size_t i = 0; i < lowerText.size(); ++i) {
    lower.emplace_back(lowerText[i].c_str());
    upper.emplace_back(upperText[(i + 1) % upperText.size()].c_str());
  }
  for (auto _ : state) {
    int equal = 0;
    for (std::size_t i = 0; i < lower.size(); ++i) {
      equal += lower[i] == upper[i] ? 1 : 0;
      equal += lower[i] < upper[i] ? 1 : 0;
    }
    benchmark::DoNotOptimize(equal);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lower.size()) * 2);
}

void CompareStd(benchmark::State& state) {
  const std::vector<std::string> lower = MakeNames(256, false);
  const std::vector<std::string> upperText = MakeNames(256, true);
  std::vector<std::string> upper;
  for (std::size_t i = 0; i < upperText.size(); ++i) upper.push_back(upperText[(i + 1) % upperText.size()]);
  for (auto _ : state) {
    int equal = 0;
    for (std::size_t i = 0; i < lower.size(); ++i) {
      equal += AsciiCompareNoCase(lower[i], upper[i]) == 0 ? 1 : 0;
      equal += AsciiCompareNoCase(lower[i], upper[i]) < 0 ? 1 : 0;
    }
    benchmark::DoNotOptimize(equal);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lower.size()) * 2);
}

// ---------------------------------------------------------------------------------------------
// Ordered map: insert every name, then find every name in the other case.

void MapStringOurs(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::vector<BLString> keys;
  std::vector<BLString> lookups;
  for (const std::string& name : MakeNames(count, false)) keys.emplace_back(name.c_str());
  for (const std::string& name : MakeNames(count, true)) lookups.emplace_back(name.c_str());
  for (auto _ : state) {
    BLMapTree<BLString, int> map;
    for (int i = 0; i < count; ++i) map.Insert(keys[static_cast<std::size_t>(i)], i);
    int found = 0;
    for (const BLString& key : lookups) found += map.Find(key) != nullptr ? 1 : 0;
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * count * 2);
}

void MapStringStd(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::vector<std::string> keys = MakeNames(count, false);
  const std::vector<std::string> lookups = MakeNames(count, true);
  for (auto _ : state) {
    std::multimap<std::string, int, NoCaseLess> map;
    for (int i = 0; i < count; ++i) map.emplace(keys[static_cast<std::size_t>(i)], i);
    int found = 0;
    for (const std::string& key : lookups) found += map.find(key) != map.end() ? 1 : 0;
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * count * 2);
}

void MapIntOurs(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    BLMapTree<int, void*> map;
    for (int i = 0; i < count; ++i) map.Insert((i * 7919) % 1000003, nullptr);
    int found = 0;
    for (int i = 0; i < count; ++i) found += map.Find((i * 7919) % 1000003) != nullptr ? 1 : 0;
    benchmark::DoNotOptimize(found);
  }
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
  }
  state.SetItemsProcessed(state.iterations() * count * 2);
}

// ---------------------------------------------------------------------------------------------
// Reporting: the console output plus one ratio line per pair.

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& reports) override {
    ConsoleReporter::ReportRuns(reports);
    for (const Run& run : reports) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
      std::string name = run.benchmark_name();
      Side side = Side::kNone;
      if (Take(name, "/ours")) side = Side::kOurs;
      else if (Take(name, "/std")) side = Side::kStd;
      if (side == Side::kNone) continue;
      Pair& pair = mPairs[name];
      (side == Side::kOurs ? pair.ours : pair.theirs) = run.GetAdjustedRealTime();
    }
  }

  void PrintRatios() const {
    std::printf("\nRatio of times, ours / std (below 1: ours is faster)\n");
    for (const auto& [name, pair] : mPairs) {
      if (pair.ours > 0 && pair.theirs > 0) std::printf("  %-32s %8.2f\n", name.c_str(), pair.ours / pair.theirs);
    }
  }

 private:
  enum class Side { kNone, kOurs, kStd };
  struct Pair {
    double ours = 0;
    double theirs = 0;
  };

  // Removes the marker from the name; false when it is not there.
  static bool Take(std::string& name, const char* marker) {
    const std::size_t at = name.find(marker);
    if (at == std::string::npos) return false;
    name.erase(at, std::char_traits<char>::length(marker));
    return true;
  }

  std::map<std::string, Pair> mPairs;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("StringAppend/ours", AppendOurs)->Arg(8)->Arg(64);
  benchmark::RegisterBenchmark("StringAppend/std", AppendStd)->Arg(8)->Arg(64);
  benchmark::RegisterBenchmark("StringFormat/ours", FormatOurs);
  benchmark::RegisterBenchmark("StringFormat/std", FormatStd);
  benchmark::RegisterBenchmark("StringCompareNoCase/ours", CompareOurs);
  benchmark::RegisterBenchmark("StringCompareNoCase/std", CompareStd);
  benchmark::RegisterBenchmark("MapStringKeys/ours", MapStringOurs)->Arg(1000);
  benchmark::RegisterBenchmark("MapStringKeys/std", MapStringStd)->Arg(1000);
  benchmark::RegisterBenchmark("MapIntKeys/ours", MapIntOurs)->Arg(1000);
  benchmark::RegisterBenchmark("MapIntKeys/std", MapIntStd)->Arg(1000);

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
