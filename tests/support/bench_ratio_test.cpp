// The benchmarks' same-run ratio helper (bench/support/ratio.h) decides the exit status of every
// comparing benchmark program, and a benchmark run fails on that status. Its verdict once only
// printed "NOT met" and the program still exited 0, so a missed goal passed unnoticed. The pairs
// here time nothing: each side reports a fixed manual time per iteration, so that the ratio, and
// with it the verdict, is the same on any machine and under any load.
#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "bench/support/ratio.h"

namespace {

// A benchmark that reports `seconds` of wall time for each of its iterations.
void RegisterFixed(const std::string& name, double seconds) {
  benchmark::RegisterBenchmark(name.c_str(),
                               [seconds](benchmark::State& state) {
                                 for (auto _ : state) state.SetIterationTime(seconds);
                               })
      ->UseManualTime()
      ->Iterations(3);
}

struct GoalCase {
  const char* name;  // the test's name
  const char* what;
  double ours;       // seconds per iteration
  double reference;  // seconds per iteration
  benchratio::GoalKind kind;
  double goal;
  bool sameAnswer;         // the answer check before timing
  bool measuredFigureMet;  // a figure the program judges itself (benchratio::Verdict)
  int status;              // the exit status the run answers
};

void PrintTo(const GoalCase& c, std::ostream* out) { *out << c.what; }

class BenchRatioTest : public ::testing::TestWithParam<GoalCase> {
 protected:
  void SetUp() override {
    benchratio::MissedGoals() = 0;
    benchratio::FailedChecks() = 0;
  }
  void TearDown() override {
    benchmark::ClearRegisteredBenchmarks();
    benchratio::MissedGoals() = 0;
    benchratio::FailedChecks() = 0;
  }
};

TEST_P(BenchRatioTest, TheRunsExitStatusFollowsItsGoals) {
  const GoalCase& c = GetParam();
  RegisterFixed("Ours", c.ours);
  RegisterFixed("Reference", c.reference);
  benchratio::Check(c.sameAnswer, "both sides give the same answer");
  std::string program = "bench_ratio_test";
  std::string filter = "--benchmark_filter=^(Ours|Reference)/";
  std::vector<char*> arguments{program.data(), filter.data()};
  int argc = static_cast<int>(arguments.size());
  const std::vector<benchratio::Pair> pairs{
      {"fixed pair", "Ours/iterations:3/manual_time", "Reference/iterations:3/manual_time", benchratio::Clock::kReal,
       c.kind, c.goal}};
  bool measuredJudged = false;
  const int status = benchratio::Run(argc, arguments.data(), pairs, [&](const benchratio::Reporter& reporter) {
    // The medians the pair is judged on are the manual times, so the verdict cannot drift.
    EXPECT_DOUBLE_EQ(reporter.Median("Ours/iterations:3/manual_time", benchratio::Clock::kReal), c.ours);
    EXPECT_DOUBLE_EQ(reporter.Median("Reference/iterations:3/manual_time", benchratio::Clock::kReal), c.reference);
    std::printf("measured figure: %s\n", benchratio::Verdict(c.measuredFigureMet));
    measuredJudged = true;
  });
  // A failed check stops the program before anything is timed.
  EXPECT_EQ(measuredJudged, c.sameAnswer);
  EXPECT_EQ(status, c.status) << c.what;
}

constexpr auto kAtMost = benchratio::GoalKind::kAtMost;
constexpr auto kSpeedup = benchratio::GoalKind::kSpeedupAtLeast;

INSTANTIATE_TEST_SUITE_P(
    Goals, BenchRatioTest,
    ::testing::Values(
        GoalCase{"OursFasterMeetsAtMost", "ours at half the reference, goal at most 1", 0.001, 0.002, kAtMost,
                 1.0, true, true, 0},
        GoalCase{"OursSlowerMissesAtMost", "ours at twice the reference, goal at most 1.5: missed on purpose", 0.002,
                 0.001, kAtMost, 1.5, true, true, 1},
        GoalCase{"SpeedupMeetsItsGoal", "ours 4 times faster, goal at least 3", 0.001, 0.004, kSpeedup, 3.0, true,
                 true, 0},
        GoalCase{"SpeedupMissesItsGoal", "ours 2 times faster, goal at least 3: missed on purpose", 0.001, 0.002,
                 kSpeedup, 3.0, true, true, 1},
        GoalCase{"NoGoalOnlyPrints", "no goal: the ratio is only printed", 0.003, 0.001, kAtMost, 0.0, true, true,
                 0},
        GoalCase{"MeasuredFigureMisses", "a measured figure misses its goal", 0.001, 0.002, kAtMost, 1.0, true,
                 false, 1},
        GoalCase{"AnswersDiffer", "the answers differ", 0.001, 0.002, kAtMost, 1.0, false, true, 1}),
    [](const ::testing::TestParamInfo<GoalCase>& each) { return std::string(each.param.name); });

}  // namespace
