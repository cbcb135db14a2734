// Same-run ratios for the benchmarks: each benchmark source (a program of its own, or a source of
// its folder's program run in a process of its own, bench/support/folder_main.h) registers its
// pairs (our code and a reference doing the same work), runs the benchmarks through
// `benchratio::Run` and gets, after the usual table, one line per pair with the ratio of the
// medians and its goal.
//
// The median of a benchmark is taken over its repetitions (`--benchmark_repetitions=N`; with
// `--benchmark_report_aggregates_only` from the "median" aggregate), or is the one run's time
// without repetitions. Single-threaded work compares CPU time; work that waits for other
// threads compares wall time. Before timing, a program checks that both sides of each pair give
// the same answer with `benchratio::Check`; a failed check is printed and makes the program exit
// with status 1. A goal is judged with `benchratio::Verdict` (the ratio lines and the figures a
// program measures itself): a missed goal prints "NOT met" and makes the program exit with
// status 1 too, so that a run of the benchmarks fails on it (scripts/bench.sh).
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace benchratio {

enum class Clock { kCpu, kReal };

// What the ratio should reach: ours / reference at most `value` (kAtMost), or reference / ours
// at least `value` (kSpeedupAtLeast, "ours is that many times faster").
enum class GoalKind { kAtMost, kSpeedupAtLeast };

struct Pair {
  std::string label;      // printed name of the comparison
  std::string ours;       // run name of our benchmark, as the table prints it without "/repeats:N"
  std::string reference;  // run name of the reference benchmark
  Clock clock = Clock::kCpu;
  GoalKind kind = GoalKind::kAtMost;
  double goal = 0.0;  // 0: no goal, the ratio is only printed
};

// Collects the per-iteration times of every run and the "median" aggregates.
class Reporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred || run.iterations <= 0) continue;
      const double iterations = static_cast<double>(run.iterations);
      const Times times{run.cpu_accumulated_time / iterations, run.real_accumulated_time / iterations};
      const std::string name = NameOf(run);
      if (run.run_type == Run::RT_Iteration) {
        mSamples[name].push_back(times);
      } else if (run.aggregate_name == "median") {
        mMedians[name] = times;
      }
    }
  }

  // Median seconds per iteration of the named benchmark; 0 when it did not run.
  double Median(const std::string& name, Clock clock) const {
    const auto samples = mSamples.find(name);
    if (samples != mSamples.end() && !samples->second.empty()) {
      std::vector<double> values;
      for (const Times& t : samples->second) values.push_back(clock == Clock::kCpu ? t.cpu : t.real);
      std::sort(values.begin(), values.end());
      const std::size_t n = values.size();
      return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
    }
    const auto median = mMedians.find(name);
    if (median == mMedians.end()) return 0.0;
    return clock == Clock::kCpu ? median->second.cpu : median->second.real;
  }

 private:
  struct Times {
    double cpu;
    double real;
  };

  // The run's name without its repetition count, so that a pair names its benchmarks the same
  // way with or without repetitions.
  static std::string NameOf(const Run& run) {
    benchmark::BenchmarkName name = run.run_name;
    name.repetitions.clear();
    return name.str();
  }

  std::map<std::string, std::vector<Times>> mSamples;
  std::map<std::string, Times> mMedians;
};

// Records the outcome of an answer check; false checks are printed at once.
inline int& FailedChecks() {
  static int failed = 0;
  return failed;
}

inline bool Check(bool same, const char* what) {
  if (!same) {
    std::fprintf(stderr, "benchmark check failed: %s\n", what);
    ++FailedChecks();
  }
  return same;
}

// Counts the goals judged missed in this run.
inline int& MissedGoals() {
  static int missed = 0;
  return missed;
}

// The word of a goal's line, "met" or "NOT met"; a missed goal is counted.
inline const char* Verdict(bool met) {
  if (!met) ++MissedGoals();
  return met ? "met" : "NOT met";
}

// The exit status of a benchmark program: 1 after a failed check or a missed goal, else 0.
inline int ExitStatus() {
  if (MissedGoals() > 0) std::fprintf(stderr, "benchmark goals missed: %d\n", MissedGoals());
  return FailedChecks() > 0 || MissedGoals() > 0 ? 1 : 0;
}

// The ratio lines of a finished run, one per pair whose two benchmarks ran.
inline void PrintRatios(const Reporter& reporter, const std::vector<Pair>& pairs) {
  bool header = false;
  for (const Pair& pair : pairs) {
    const double ours = reporter.Median(pair.ours, pair.clock);
    const double reference = reporter.Median(pair.reference, pair.clock);
    if (ours <= 0.0 || reference <= 0.0) continue;
    if (!header) {
      std::printf("\nRatios of medians (%s)\n", "ours against the reference in the same run");
      header = true;
    }
    const char* clock = pair.clock == Clock::kCpu ? "cpu" : "wall";
    if (pair.kind == GoalKind::kAtMost) {
      const double ratio = ours / reference;
      if (pair.goal > 0.0) {
        std::printf("  %-44s ours/ref %8.3f  (%s, goal <= %.2f: %s)\n", pair.label.c_str(), ratio, clock, pair.goal,
                    Verdict(ratio <= pair.goal));
      } else {
        std::printf("  %-44s ours/ref %8.3f  (%s)\n", pair.label.c_str(), ratio, clock);
      }
    } else {
      const double speedup = reference / ours;
      if (pair.goal > 0.0) {
        std::printf("  %-44s ref/ours %8.3f  (%s, goal >= %.2f: %s)\n", pair.label.c_str(), speedup, clock, pair.goal,
                    Verdict(speedup >= pair.goal));
      } else {
        std::printf("  %-44s ref/ours %8.3f  (%s)\n", pair.label.c_str(), speedup, clock);
      }
    }
  }
  std::fflush(stdout);
}

// The main program of a comparing benchmark: runs the registered benchmarks with the command
// line's options, prints the ratio lines, then what `after` prints of the medians (when given),
// and answers the exit status (1 after a failed check, a missed goal or an unknown option).
inline int Run(int argc, char** argv, const std::vector<Pair>& pairs,
               const std::function<void(const Reporter&)>& after = {}) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (FailedChecks() > 0) return 1;
  Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  PrintRatios(reporter, pairs);
  if (after) after(reporter);
  return ExitStatus();
}

}  // namespace benchratio
