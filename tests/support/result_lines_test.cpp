// The grouped test programs' verdict lines (ZUN_TEST_RESULTS, tests/support/test_main.cpp), which
// the group launcher reads to report each test of a group's one-process run: a death test in the
// "threadsafe" style runs the program again in a child for its statement, and that child must
// leave the file to its parent. The child once opened the file afresh, emptying it, so the lines
// of the tests before were lost and every one of them ran a second time alone.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_tree.h"

namespace {

constexpr const char* kProbe = "ZUN_RESULT_LINES_PROBE";

bool InProbe() { return std::getenv(kProbe) != nullptr; }

// Runs this program on the two tests of this file with a results file, the second one's death
// test in the threadsafe style, and reads what the file holds: a line for each test in the order
// they ended, and nothing else (no bytes of an emptied start).
TEST(ResultLines, ADeathTestsChildKeepsTheLinesOfTheTestsBefore) {
  if (InProbe()) return;  // in the probe run: the test that ends before the death test
  const std::filesystem::path folder = testsupport::MakeTempFolder("zun-result-lines");
  ASSERT_FALSE(folder.empty());
  const std::filesystem::path results = folder / "run.results";
  child::Process run("/proc/self/exe", {std::string(kProbe) + "=1", "ZUN_TEST_RESULTS=" + results.string()},
                     {"--gtest_filter=ResultLines.*"});
  int status = -1;
  ASSERT_TRUE(run.IsStarted());
  ASSERT_TRUE(run.WaitForExit(child::kDeadline, status));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  const std::string bytes = testsupport::ReadFileBytes(results).value_or(std::string());
  testsupport::RemoveTree(folder);
  EXPECT_EQ(bytes,
            "PASS ResultLines.ADeathTestsChildKeepsTheLinesOfTheTestsBefore\n"
            "PASS ResultLines.AThreadsafeDeathTestInTheProbe\n");
}

// In the probe run: a death test whose child runs this program again. Outside it, it passes at
// once (the group's own run would start that child for nothing).
TEST(ResultLines, AThreadsafeDeathTestInTheProbe) {
  if (!InProbe()) return;
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::_Exit(3), ::testing::ExitedWithCode(3), "");
}

}  // namespace
