// The main of the grouped test programs. A program holds the tests of several groups (one object
// library each, see zun_test in cmake/zun.cmake); the filter "zun-files=FILE,FILE..." selects the
// tests written in those source files, given as paths below the checkout. CTest lists each
// group's tests through it, and a windowed group runs its tests with it on its own display. Any
// other filter works as GoogleTest's own. With ZUN_TEST_RESULTS set, each finished test appends a
// line "PASS|FAIL|SKIP SUITE.NAME" to that file (zun_test_batch reads it, see test_batch.cpp).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kFilesFilter = "zun-files=";

std::vector<std::string> SplitFiles(std::string_view list) {
  std::vector<std::string> files;
  while (!list.empty()) {
    const size_t comma = list.find(',');
    const std::string_view file = list.substr(0, comma);
    if (!file.empty()) files.emplace_back(file);
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return files;
}

// A test's file is the path its compiler was given: absolute, or relative to the build folder
// when a compiler cache rewrote it. Either way it ends with the path below the checkout.
bool IsFileOf(std::string_view testFile, const std::vector<std::string>& files) {
  for (const std::string& file : files) {
    if (testFile == file) return true;
    if (testFile.size() > file.size() && testFile.substr(testFile.size() - file.size()) == file &&
        testFile[testFile.size() - file.size() - 1] == '/') {
      return true;
    }
  }
  return false;
}

// Replaces a "zun-files=" filter by the names of the tests in those files. A group without tests
// gets a filter no test name matches, so that it runs nothing rather than everything.
void SelectFiles() {
  const std::string filter = GTEST_FLAG_GET(filter);
  if (filter.compare(0, kFilesFilter.size(), kFilesFilter) != 0) return;
  const std::vector<std::string> files = SplitFiles(std::string_view(filter).substr(kFilesFilter.size()));
  std::string selected;
  const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
  for (int s = 0; s < unit.total_test_suite_count(); ++s) {
    const ::testing::TestSuite& suite = *unit.GetTestSuite(s);
    for (int t = 0; t < suite.total_test_count(); ++t) {
      const ::testing::TestInfo& info = *suite.GetTestInfo(t);
      if (!IsFileOf(info.file(), files)) continue;
      if (!selected.empty()) selected += ':';
      selected += std::string(info.test_suite_name()) + "." + info.name();
    }
  }
  GTEST_FLAG_SET(filter, selected.empty() ? std::string("zun-no-test-in-these-files") : selected);
}

// Writes each test's verdict as it ends, flushed at once, so that the lines of the tests that ended
// before a crash are there too.
class ResultLines : public ::testing::EmptyTestEventListener {
 public:
  explicit ResultLines(std::FILE* file) : mFile(file) {}
  ~ResultLines() override { std::fclose(mFile); }
  ResultLines(const ResultLines&) = delete;
  ResultLines& operator=(const ResultLines&) = delete;

  void OnTestEnd(const ::testing::TestInfo& info) override {
    const ::testing::TestResult& result = *info.result();
    const char* verdict = result.Skipped() ? "SKIP" : result.Passed() ? "PASS" : "FAIL";
    std::fprintf(mFile, "%s %s.%s\n", verdict, info.test_suite_name(), info.name());
    std::fflush(mFile);
  }

 private:
  std::FILE* mFile;
};

// A death test in the "threadsafe" style runs the program again for its statement: that child
// writes no verdicts, and leaves the file alone (opening it would empty it under its parent, whose
// lines of the tests before would be lost, so each of them would run again alone).
void WriteResultLines() {
  const char* path = std::getenv("ZUN_TEST_RESULTS");
  if (path == nullptr || *path == '\0') return;
  if (!GTEST_FLAG_GET(internal_run_death_test).empty()) return;
  std::FILE* file = std::fopen(path, "w");
  if (file == nullptr) {
    std::fprintf(stderr, "cannot write the test results to %s\n", path);
    return;
  }
  ::testing::UnitTest::GetInstance()->listeners().Append(new ResultLines(file));
}

// A sound device opened without XDG_RUNTIME_DIR in the environment (OpenAL through the sound
// server's client library) makes a runtime folder of its own, a new empty /tmp/pulse-* each time:
// a whole run left about a thousand of them in /tmp, which every case-folding name lookup that
// fails walks past. A test process started without one gets a private folder (mode 0700), which
// what it starts inherits, removed when the process ends.
class PrivateRuntimeFolder {
 public:
  PrivateRuntimeFolder() {
    const char* current = std::getenv("XDG_RUNTIME_DIR");
    if (current != nullptr && *current != '\0') return;
    std::string name = (std::filesystem::temp_directory_path() / "zun-runtime-XXXXXX").string();
    if (mkdtemp(name.data()) == nullptr) return;
    mFolder = name;
    setenv("XDG_RUNTIME_DIR", mFolder.c_str(), 1);
  }
  ~PrivateRuntimeFolder() {
    if (mFolder.empty()) return;
    std::error_code error;
    std::filesystem::remove_all(mFolder, error);
  }
  PrivateRuntimeFolder(const PrivateRuntimeFolder&) = delete;
  PrivateRuntimeFolder& operator=(const PrivateRuntimeFolder&) = delete;

 private:
  std::string mFolder;
};

}  // namespace

int main(int argc, char** argv) {
  const PrivateRuntimeFolder runtime;
  ::testing::InitGoogleTest(&argc, argv);
  SelectFiles();
  WriteResultLines();
  return RUN_ALL_TESTS();
}
