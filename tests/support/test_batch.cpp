// zun_test_batch: runs the tests of a group of a grouped test program in one process, while CTest
// still lists, labels, times and reports every test on its own.
//
// A test process under the sanitizers costs about a CPU-second before and after its test (the
// registration and the leak scan of the game's globals), more than most tests themselves. CTest
// starts each listed test through this launcher (the programs' CROSSCOMPILING_EMULATOR, see
// zun_test_list_programs in cmake/zun.cmake) as `zun_test_batch PROGRAM ARGS...`:
// - Without ZUN_BATCH_DIR in its environment (the listing, or a test run by hand) it runs
//   PROGRAM ARGS... as it is.
// - The first test of a group (ZUN_BATCH_RUNNER=1) runs every test of its group in one process
//   (PROGRAM --gtest_filter=$ZUN_BATCH_FILES), which writes a line per finished test to a results
//   file (ZUN_TEST_RESULTS, see test_main.cpp), then keeps the process's exit status beside it.
//   The other tests of the group depend on it (cmake/zun_test_groups.cmake), so they start after.
// - Every test of the group, the first included, then takes its own result from that run: a test
//   that passed there reports so; in every other case (it failed or was skipped, the process
//   crashed, timed out or ended with any status but 0 or 1, so a leak or a sanitizer report that
//   names no test, the run belongs to another CTest run, or none was made because the first test
//   was not selected) it runs alone exactly as CTest would have run it, and that run's output and
//   status are its result. So a verdict of "passed" always comes from a clean run, and a failure
//   is always shown by a run of the test alone.
// A run is known by the CTest process that started it (the parent's process id and start time),
// so a results file left by an earlier run is never taken for this one.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr const char* kFilterFlag = "--gtest_filter=";
// How long a group's run may take before it is ended and its tests run alone.
constexpr int kDefaultBatchSeconds = 900;

const char* Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

[[noreturn]] void RunAsIs(char** args) {
  execv(args[0], args);
  std::fprintf(stderr, "zun_test_batch: cannot run %s: %s\n", args[0], std::strerror(errno));
  std::exit(127);
}

// The CTest run this test belongs to: its parent's process id and the parent's start time (the
// 22nd field of /proc/PID/stat), so that a reused process id is not taken for the same run.
std::string RunId() {
  const pid_t parent = getppid();
  std::ifstream stat("/proc/" + std::to_string(parent) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The command name (field 2) is in parentheses and may hold spaces: count fields after it.
  const size_t close = text.rfind(')');
  std::string start = "0";
  if (close != std::string::npos) {
    std::istringstream rest(text.substr(close + 1));
    std::string field;
    for (int index = 3; index <= 22 && (rest >> field); ++index) {
      if (index == 22) start = field;
    }
  }
  return std::to_string(parent) + "-" + start;
}

// The test's name as GoogleTest knows it, from the --gtest_filter= argument CTest gives.
std::string OwnTestName(int argc, char** argv) {
  for (int i = 2; i < argc; ++i) {
    if (std::strncmp(argv[i], kFilterFlag, std::strlen(kFilterFlag)) == 0) return argv[i] + std::strlen(kFilterFlag);
  }
  return {};
}

bool WriteFileAtomically(const std::filesystem::path& path, const std::string& text) {
  const std::filesystem::path part = path.string() + ".part";
  {
    std::ofstream out(part, std::ios::trunc);
    out << text;
    if (!out.flush()) return false;
  }
  std::error_code error;
  std::filesystem::rename(part, path, error);
  return !error;
}

// Removes what earlier runs left in the group's folder (results of this run are made anew).
void ClearFolder(const std::filesystem::path& folder) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    std::filesystem::remove(entry.path(), error);
  }
}

// Runs the whole group in one process with its output in a log file; returns its exit status
// (128 + signal after a signal, 124 when it ran past the deadline and was killed).
int RunGroup(const char* program, const std::string& filesFilter, const std::filesystem::path& results,
             const std::filesystem::path& log, int seconds) {
  const pid_t child = fork();
  if (child < 0) return 125;
  if (child == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    setenv("ZUN_TEST_RESULTS", results.c_str(), 1);
    const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      dup2(fd, 1);
      dup2(fd, 2);
      close(fd);
    }
    const std::string filter = std::string(kFilterFlag) + filesFilter;
    execl(program, program, filter.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) break;
    if (done < 0 && errno != EINTR) return 125;
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return 124;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 125;
}

// The test's verdict in a clean run of this CTest run's group: "PASS", else empty. A test skipped
// there runs alone, since what made it skip may have been left by another test of the group.
std::string TakeResult(const std::filesystem::path& folder, const std::string& run, const std::string& test) {
  std::ifstream status(folder / (run + ".status"));
  int exitStatus = -1;
  if (!(status >> exitStatus) || (exitStatus != 0 && exitStatus != 1)) return {};
  std::ifstream results(folder / (run + ".results"));
  std::string line;
  while (std::getline(results, line)) {
    const size_t space = line.find(' ');
    if (space == std::string::npos || line.compare(space + 1, std::string::npos, test) != 0) continue;
    const std::string verdict = line.substr(0, space);
    return verdict == "PASS" ? verdict : std::string();
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: zun_test_batch PROGRAM ARGS...\n");
    return 2;
  }
  const char* folderName = Env("ZUN_BATCH_DIR");
  const char* filesFilter = Env("ZUN_BATCH_FILES");
  const std::string test = OwnTestName(argc, argv);
  if (folderName == nullptr || filesFilter == nullptr || test.empty()) RunAsIs(argv + 1);

  const std::filesystem::path folder(folderName);
  const std::string run = RunId();
  if (Env("ZUN_BATCH_RUNNER") != nullptr) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    ClearFolder(folder);
    int seconds = kDefaultBatchSeconds;
    if (const char* limit = Env("ZUN_BATCH_SECONDS")) seconds = std::max(1, std::atoi(limit));
    const std::filesystem::path log = folder / (run + ".log");
    const int status = RunGroup(argv[1], filesFilter, folder / (run + ".results"), log, seconds);
    std::printf("zun_test_batch: the group's tests ran in one process, status %d (output in %s)\n", status,
                log.c_str());
    if (!WriteFileAtomically(folder / (run + ".status"), std::to_string(status) + "\n")) {
      std::fprintf(stderr, "zun_test_batch: cannot write the status of the group's run in %s\n", folder.c_str());
    }
  }

  const std::string verdict = TakeResult(folder, run, test);
  if (verdict == "PASS") {
    std::printf("[       OK ] %s (in its group's run)\n", test.c_str());
    return 0;
  }
  std::fflush(stdout);
  RunAsIs(argv + 1);
}
