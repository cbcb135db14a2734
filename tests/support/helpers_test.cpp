// The shared test helpers: reading whole files, child processes owned by a test, and the launcher
// that gives a windowed test a virtual display of its own.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_tree.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class HelperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = testsupport::MakeTempFolder("zun-helpers");
    ASSERT_FALSE(root.empty());
  }
  void TearDown() override { testsupport::RemoveTree(root); }

  fs::path root;
};

// ---------------------------------------------------------------------------------------------
// Whole files

TEST_F(HelperTest, ReadFileBytesTellsMissingFilesFromEmptyOnes) {
  const std::string binary("\x00\xFFzun\r\n\x1A\x00", 9);
  testsupport::WriteBytes(root / "empty", "");
  testsupport::WriteBytes(root / "binary", binary);
  fs::create_directories(root / "folder");
  struct Case {
    const char* name;
    std::optional<std::string> expected;
  };
  for (const Case& c : {Case{"missing", std::nullopt}, Case{"folder", std::nullopt}, Case{"empty", std::string()},
                        Case{"binary", binary}}) {
    EXPECT_EQ(testsupport::ReadFileBytes(root / c.name), c.expected) << c.name;
  }
  const auto bytes = testsupport::ReadFileBytes<std::vector<std::uint8_t>>(root / "binary");
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(*bytes, std::vector<std::uint8_t>(binary.begin(), binary.end()));
}

// ---------------------------------------------------------------------------------------------
// Child processes

// True once `pid` is gone or only a zombie waiting for another parent (deadline: 60 s).
bool Ends(pid_t pid) {
  const auto end = std::chrono::steady_clock::now() + child::kDeadline;
  while (std::chrono::steady_clock::now() < end) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text)) return true;
    const size_t close = text.rfind(')');
    if (close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z') return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

TEST_F(HelperTest, AChildSeesItsOwnEnvironmentAndExitStatus) {
  setenv("ZUN_PROBE", "parent", 1);
  const fs::path out = root / "out";
  child::Process process("/bin/sh", {"ZUN_PROBE=child", "ZUN_OTHER=2"},
                         {"-c", "printf '%s %s' \"$ZUN_PROBE\" \"$ZUN_OTHER\" > '" + out.string() + "'; exit 7"});
  ASSERT_TRUE(process.IsStarted());
  int status = 0;
  ASSERT_TRUE(process.WaitForExit(child::kDeadline, status));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7);
  EXPECT_EQ(testsupport::ReadBytes(out), "child 2");
  unsetenv("ZUN_PROBE");

  EXPECT_EQ(child::Spawn((root / "no-such-program").c_str(), {}), -1);
  child::Process missing((root / "no-such-program").c_str(), {});
  EXPECT_FALSE(missing.IsStarted());
}

TEST_F(HelperTest, AChildNeverOutlivesItsOwnerOrItsDeadline) {
  pid_t pid = -1;
  {
    child::Process sleeper("/bin/sleep", {}, {"1000"});
    ASSERT_TRUE(sleeper.IsRunning());
    pid = sleeper.Pid();
  }  // a failed assertion leaves the scope the same way
  EXPECT_NE(kill(pid, 0), 0) << "the child outlived its owner";

  child::Process slow("/bin/sleep", {}, {"1000"});
  int status = 0;
  EXPECT_FALSE(slow.WaitForExit(100ms, status));
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGKILL);
  EXPECT_FALSE(slow.IsRunning());
}

TEST_F(HelperTest, WaitingForALogLineEndsWithTheLineOrWithTheProcess) {
  const fs::path log = root / "program.log";
  child::Process writer("/bin/sh", {},
                        {"-c", "sleep 0.2; echo starting >> '" + log.string() + "'; echo ready >> '" + log.string() +
                                   "'; exec sleep 1000"});
  EXPECT_TRUE(child::WaitForLine(log, "ready", child::kDeadline, &writer));
  EXPECT_TRUE(writer.IsRunning());

  // A program that ends without the line is not waited for until the deadline.
  const auto start = std::chrono::steady_clock::now();
  child::Process quitter("/bin/sh", {}, {"-c", "echo other >> '" + log.string() + "'"});
  EXPECT_FALSE(child::WaitForLine(log, "never", child::kDeadline, &quitter));
  EXPECT_LT(std::chrono::steady_clock::now() - start, child::kDeadline / 2);
}

// ---------------------------------------------------------------------------------------------
// The launcher of the windowed tests

// Runs a shell script under the launcher and gives its exit status.
int RunUnderLauncher(const std::string& script, child::Process* keep = nullptr) {
  child::Process launcher(XVFB_RUN, {}, {"--screen", "320x200x24", "--", "/bin/sh", "-c", script});
  if (!launcher.IsStarted()) return -1;
  if (keep != nullptr) {
    *keep = std::move(launcher);
    return 0;
  }
  int status = 0;
  if (!launcher.WaitForExit(child::kDeadline * 2, status)) return -2;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -3;
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text + ' ') {
    if (c == ' ' || c == '\n') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  return words;
}

TEST_F(HelperTest, LauncherGivesAPrivateDisplayAndEndsEverythingAfterwards) {
  const std::string out = (root / "out").string();
  // The display, the runtime folder with its mode, the server's pid (its lock file) and a
  // program the test leaves running.
  const std::string script =
      "n=${DISPLAY#:}; printf '%s %s %s %s ' \"$DISPLAY\" \"$XDG_RUNTIME_DIR\" "
      "\"$(stat -c %a \"$XDG_RUNTIME_DIR\")\" \"$(tr -d ' ' < /tmp/.X$n-lock)\" > '" + out +
      "'; sleep 1000 & echo $! >> '" + out + "'; exit 3";
  EXPECT_EQ(RunUnderLauncher(script), 3);
  const std::vector<std::string> words = Words(testsupport::ReadBytes(out));
  ASSERT_EQ(words.size(), 5u) << testsupport::ReadBytes(out);
  EXPECT_EQ(words[0].rfind(':', 0), 0u);
  EXPECT_EQ(words[2], "700");
  EXPECT_FALSE(fs::exists(words[1])) << "the runtime folder stays behind";
  EXPECT_TRUE(Ends(std::stoi(words[3]))) << "the server stays behind";
  EXPECT_TRUE(Ends(std::stoi(words[4]))) << "the test's own child stays behind";

  // Clients that come and go (the server resets after the last one unless told not to), on the
  // screen asked for.
  const std::string geometry = (root / "geometry").string();
  EXPECT_EQ(RunUnderLauncher("xdotool getdisplaygeometry > '" + geometry + "' && xdotool getdisplaygeometry >> '" +
                             geometry + "'"),
            0);
  EXPECT_EQ(testsupport::ReadBytes(geometry), "320 200\n320 200\n");
  EXPECT_EQ(RunUnderLauncher("exit 0"), 0);
  EXPECT_EQ(RunUnderLauncher("kill -SEGV $$"), 128 + SIGSEGV);
  child::Process usage(XVFB_RUN, {}, {"--bogus"});
  int status = 0;
  ASSERT_TRUE(usage.WaitForExit(child::kDeadline, status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
}

// The software GL driver draws in the test's own thread unless the caller chose a number of
// drawing threads: by default it starts one per processor it may use, and handing the draws to
// them costs more processor time than it saves on a busy machine.
TEST_F(HelperTest, LauncherGivesTheGlDriverNoDrawingThreadsUnlessTheCallerChose) {
  struct Case {
    const char* name;
    std::vector<std::string> launcherArgs;  // through env(1), so that the variable can be unset
    const char* expected;
  };
  const std::vector<std::string> launch = {XVFB_RUN, "--screen", "320x200x24", "--", "/bin/sh", "-c",
                                           "printf '%s' \"${LP_NUM_THREADS-unset}\" > '" + (root / "threads").string() + "'"};
  const Case cases[] = {
      {"not set", {"-u", "LP_NUM_THREADS"}, "0"},
      {"chosen", {"LP_NUM_THREADS=4"}, "4"},
      {"chosen as two", {"LP_NUM_THREADS=2"}, "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(root / "threads");
    std::vector<std::string> args = c.launcherArgs;
    args.insert(args.end(), launch.begin(), launch.end());
    child::Process launcher("/usr/bin/env", {}, args);
    ASSERT_TRUE(launcher.IsStarted());
    int status = 0;
    ASSERT_TRUE(launcher.WaitForExit(child::kDeadline * 2, status));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(testsupport::ReadBytes(root / "threads"), c.expected);
  }
}

TEST_F(HelperTest, AKilledLauncherTakesItsServerAlong) {
  const fs::path out = root / "out";
  child::Process launcher;
  ASSERT_EQ(RunUnderLauncher("n=${DISPLAY#:}; tr -d ' ' < /tmp/.X$n-lock > '" + out.string() +
                                 ".tmp'; mv '" + out.string() + ".tmp' '" + out.string() + "'; exec sleep 1000",
                             &launcher),
            0);
  ASSERT_TRUE(child::WaitForLines(
      out, [](const std::vector<std::string>& lines) { return !lines.empty(); }, child::kDeadline, &launcher));
  const pid_t server = std::stoi(testsupport::ReadBytes(out));
  launcher.Kill();  // as ctest's timeout does
  EXPECT_TRUE(Ends(server)) << "the server outlived its launcher";
}

}  // namespace
