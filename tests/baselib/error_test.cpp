/*
 * Checks that a BLError writes one report line when it is constructed, keeps its own copies of its
 * texts, and arrives intact when the raise functions throw it. ErrorTest installs Collect as the
 * report function, which appends each line to the list behind Reported, and the tests then compare
 * that list with the expected lines. The list lives as long as the program, so SetUp empties it
 * before each test. The last test needs the default report and therefore does without the fixture.
 */
#include "baselib/error.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

std::vector<std::string>& Reported() {
  static std::vector<std::string> lines;
  return lines;
}

// Stores a copy of the text, so the pointer has to be valid only during the call.
void Collect(const char* line) { Reported().emplace_back(line); }

class ErrorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Reported().clear();
    BLSetErrorReport(&Collect);
  }
  // Null restores the default report, so later errors no longer reach the list.
  void TearDown() override { BLSetErrorReport(nullptr); }
};

struct ReportCase {
  const char* name;
  const char* message;
  int code;
  const char* file;
  int line;
  const char* expectedMessage;
  const char* expectedFile;
  const char* expectedReport;
};

// GoogleTest finds this function by its argument type and then shows the case's name in messages
// instead of the raw bytes of the structure.
void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name; }

class ErrorReport : public ErrorTest, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(ErrorReport, ConstructionWritesOneReportLine) {
  const ReportCase c = GetParam();
  BLError error(c.message, c.code, c.file, c.line);
  ASSERT_EQ(Reported().size(), 1u);
  EXPECT_EQ(Reported()[0], c.expectedReport);
  EXPECT_STREQ(error.GetMessage(), c.expectedMessage);
  EXPECT_STREQ(error.GetFile(), c.expectedFile);
  EXPECT_EQ(error.GetCode(), c.code);
  EXPECT_EQ(error.GetLine(), c.line);
}

// The code is printed in hexadecimal and the line in decimal: code 26 appears as 1a and code -1 as
// ffffffff, while line -5 stays -5. Null texts become UNKNOWN, but empty texts stay empty.
INSTANTIATE_TEST_SUITE_P(
    Lines, ErrorReport,
    ::testing::Values(
        ReportCase{"NullTexts", nullptr, 1, nullptr, 0, "UNKNOWN", "UNKNOWN", "*** EXCEPTION 1 at UNKNOWN (0): UNKNOWN"},
        ReportCase{"InvalidArraySize", "Invalid array size", 2, "ge_baselib/array", 134, "Invalid array size", "ge_baselib/array",
                   "*** EXCEPTION 2 at ge_baselib/array (134): Invalid array size"},
        ReportCase{"HexCode", "Out of memory", 26, "ge_baselib/tree", 250, "Out of memory", "ge_baselib/tree",
                   "*** EXCEPTION 1a at ge_baselib/tree (250): Out of memory"},
        ReportCase{"EmptyTextsNegativeNumbers", "", -1, "", -5, "", "", "*** EXCEPTION ffffffff at  (-5): "}),
    [](const ::testing::TestParamInfo<ReportCase>& param) { return std::string(param.param.name); });

TEST_F(ErrorTest, TextsAreOwnedCopies) {
  std::string message = "Out of memory";
  std::string file = "ge_baselib/list";
  BLError error(message.c_str(), 1, file.c_str(), 191);
  message.assign("changed");
  file.assign("changed");
  EXPECT_STREQ(error.GetMessage(), "Out of memory");
  EXPECT_STREQ(error.GetFile(), "ge_baselib/list");

  // A copy owns texts of its own and outlives the original; copying reports nothing.
  auto* original = new BLError("Out of memory", 1, "ge_baselib/list", 202);
  BLError copy(*original);
  BLError assigned(nullptr, 0, nullptr, 0);
  assigned = *original;
  // Different addresses show that the copy does not share the original's buffer, which the delete
  // below releases.
  EXPECT_NE(copy.GetMessage(), original->GetMessage());
  delete original;
  EXPECT_STREQ(copy.GetMessage(), "Out of memory");
  EXPECT_STREQ(copy.GetFile(), "ge_baselib/list");
  EXPECT_EQ(copy.GetLine(), 202);
  EXPECT_STREQ(assigned.GetFile(), "ge_baselib/list");
  EXPECT_EQ(assigned.GetCode(), 1);
  // Three objects were constructed from texts: error, original and assigned. The copy and the
  // assignment add no lines.
  EXPECT_EQ(Reported().size(), 3u);
}

TEST_F(ErrorTest, RaisePointsThrowAfterReporting) {
  try {
    BLThrowOutOfMemory("ge_baselib/cachedlist", 237);
    // Reached only if the function returns, which would break its promise to throw.
    FAIL() << "no exception";
  } catch (const BLError& error) {
    EXPECT_STREQ(error.GetMessage(), "Out of memory");
    EXPECT_EQ(error.GetCode(), kBLErrorOutOfMemory);
    EXPECT_STREQ(error.GetFile(), "ge_baselib/cachedlist");
    EXPECT_EQ(error.GetLine(), 237);
  }
  try {
    BLThrowInvalidArraySize("ge_baselib/array", 134);
    FAIL() << "no exception";
  } catch (const BLError& error) {
    EXPECT_STREQ(error.GetMessage(), "Invalid array size");
    EXPECT_EQ(error.GetCode(), kBLErrorInvalidArraySize);
  }
  ASSERT_EQ(Reported().size(), 2u);
  EXPECT_EQ(Reported()[0], "*** EXCEPTION 1 at ge_baselib/cachedlist (237): Out of memory");
  EXPECT_EQ(Reported()[1], "*** EXCEPTION 2 at ge_baselib/array (134): Invalid array size");
}

TEST(ErrorDefaultReport, GoesToStandardError) {
  // Null selects the default report, which ends its line with a newline; the lines handed to
  // Collect have none.
  BLSetErrorReport(nullptr);
  ::testing::internal::CaptureStderr();
  { BLError error("Out of memory", 1, "ge_baselib/maptree", 1017); }
  const std::string output = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(output, "*** EXCEPTION 1 at ge_baselib/maptree (1017): Out of memory\n");
}

}  // namespace
