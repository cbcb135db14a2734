// The benchmarks' same-run ratio helper (bench/support/ratio.h) decides the exit status of every
// comparing benchmark program, and a benchmark run fails on that status. Its verdict once only
// printed "NOT met" and the program still exited 0, so a missed goal passed unnoticed. The pairs
// here time nothing: each side reports a fixed manual time per iteration, so that the ratio, and
// with it the verdict, is the same on any machine and under any load.
//
// The run of every benchmark program (scripts/bench.sh) reads those lines and exit statuses: the
// programs it runs here are stand-ins in a folder of their own that print what a program's run
// printed through the helper and exit with its status, so that no real benchmark runs.
#include <benchmark/benchmark.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "bench/support/ratio.h"
#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"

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

// What one stand-in benchmark program prints and answers: its run through the helper with one
// pair of fixed times (a goal met or missed), or a failed answer check.
struct StandIn {
  const char* program;  // its name in the build's bench/ folder
  double ours;
  double reference;
  double goal;  // ours / reference at most
  bool sameAnswer;
};

// The helper's run of the stand-in: its output and exit status.
std::pair<std::string, int> RunThroughHelper(const StandIn& s) {
  benchratio::MissedGoals() = 0;
  benchratio::FailedChecks() = 0;
  RegisterFixed("Ours", s.ours);
  RegisterFixed("Reference", s.reference);
  std::string program = s.program;
  std::string filter = "--benchmark_filter=^(Ours|Reference)/";
  std::vector<char*> arguments{program.data(), filter.data()};
  int argc = static_cast<int>(arguments.size());
  testing::internal::CaptureStdout();
  benchratio::Check(s.sameAnswer, "both sides give the same answer");
  const int status = benchratio::Run(argc, arguments.data(),
                                     {{"fixed pair", "Ours/iterations:3/manual_time",
                                       "Reference/iterations:3/manual_time", benchratio::Clock::kReal,
                                       benchratio::GoalKind::kAtMost, s.goal}});
  std::fflush(stdout);
  std::string output = testing::internal::GetCapturedStdout();
  benchmark::ClearRegisteredBenchmarks();
  benchratio::MissedGoals() = 0;
  benchratio::FailedChecks() = 0;
  return {std::move(output), status};
}

// The processors this test may run on, as taskset reads them ("3,5,6").
std::string AllowedProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  std::string list;
  if (sched_getaffinity(0, sizeof set, &set) != 0) return "0";
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &set)) list += (list.empty() ? "" : ",") + std::to_string(cpu);
  return list;
}

// A fresh folder below /tmp, removed with its contents at the end of the test.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = "/tmp/zun-bench-script-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) mPath = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    if (!mPath.empty()) std::filesystem::remove_all(mPath, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& Path() const { return mPath; }

 private:
  std::filesystem::path mPath;
};

struct ScriptCase {
  const char* name;
  std::vector<StandIn> programs;
  int status;          // what bench.sh answers
  const char* row;     // a row its closing table must hold
};

void PrintTo(const ScriptCase& c, std::ostream* out) { *out << c.name; }

class BenchScriptTest : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(BenchScriptTest, TheRunFailsWhenAProgramMissesOrFails) {
  const ScriptCase& c = GetParam();
  const ScratchFolder tree;
  ASSERT_FALSE(tree.Path().empty());
  const std::filesystem::path bench = tree.Path() / "build" / "bench";
  std::filesystem::create_directories(bench);
  std::vector<std::string> arguments{ZUN_BENCH_SCRIPT};
  for (const StandIn& s : c.programs) {
    const auto [output, status] = RunThroughHelper(s);
    const std::filesystem::path printed = tree.Path() / (std::string(s.program) + ".out");
    std::ofstream(printed) << output;
    const std::filesystem::path program = bench / s.program;
    std::ofstream(program) << "#!/bin/sh\ncat '" << printed.string() << "'\nexit " << status << "\n";
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    arguments.push_back(s.program);
  }
  const std::filesystem::path log = tree.Path() / "bench.log";
  std::string command = "exec bash";
  for (const std::string& argument : arguments) command += " '" + argument + "'";
  command += " >'" + log.string() + "' 2>&1";
  const int status = child::RunToExit("/bin/bash",
                                      {"ZUN_BENCH_BUILD_DIR=" + (tree.Path() / "build").string(), "ZUN_BENCH_BUILD=0",
                                       "ZUN_BENCH_REPETITIONS=1", "ZUN_BENCH_CPUS=" + AllowedProcessors()},
                                      {"-c", command});
  const auto text = testsupport::ReadFileBytes(log);
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(status, c.status) << *text;
  EXPECT_NE(text->find("=== Every ratio"), std::string::npos) << *text;
  EXPECT_NE(text->find(c.row), std::string::npos) << *text;
}

INSTANTIATE_TEST_SUITE_P(
    Runs, BenchScriptTest,
    ::testing::Values(
        ScriptCase{"EveryGoalMet", {{"met_bench", 0.001, 0.002, 1.0, true}, {"also_met_bench", 0.001, 0.001, 1.5, true}},
                   0, "bench.sh: every goal met"},
        ScriptCase{"OneGoalMissedOnPurpose",
                   {{"met_bench", 0.001, 0.002, 1.0, true}, {"missed_bench", 0.002, 0.001, 1.5, true}}, 1, "NOT met"},
        ScriptCase{"OneProgramFailsItsCheck",
                   {{"met_bench", 0.001, 0.002, 1.0, true}, {"failed_bench", 0.001, 0.002, 1.0, false}}, 1,
                   "exit status 1"}),
    [](const ::testing::TestParamInfo<ScriptCase>& each) { return std::string(each.param.name); });

}  // namespace
