// Starting a program (usually the game) as a child process for a test, waiting for it with
// deadlines, and ending it on every exit path of the test.
//
// child::Process owns the child: its destructor kills and reaps a child that is still running, so
// a failed assertion never leaves the program behind. The child also dies with the thread that
// started it (PR_SET_PDEATHSIG), so a test killed by ctest's timeout leaves nothing either.
// Waits take a deadline, never a count of attempts: a loaded machine only makes them slower.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace child {

// The deadline the windowed and program tests use for anything the program must do (start, open
// its window, react to input, end): long enough for a sanitizer build on a loaded machine.
inline constexpr std::chrono::seconds kDeadline{60};

// The game program a play starts: `built`, the game built with the test, unless the environment
// names another build's game in ZUN_GAME_PROGRAM. Continuous integration sets it to the optimised
// build's game (scripts/test.sh), which plays a script about three times faster than the
// sanitizer build's; the plays check what the game does, and the sanitizers keep watching the
// game's code through the in-process tests and the program tests that start the game without a
// play (start-up, wiring, saves, the network).
inline const char* GameProgram(const char* built) {
  const char* other = std::getenv("ZUN_GAME_PROGRAM");
  return other != nullptr && *other != '\0' ? other : built;
}

// A tool of the build that a test starts to check what it shows or prints (guilab): `built`,
// unless ZUN_GAME_PROGRAM names another build's game and that build has a tool of the same name
// beside it, as in continuous integration, where the optimised build's guilab runs a
// demonstration in about three quarters of the processor time (most of the rest is the software
// renderer's). The sanitizers keep watching the interface code through the in-process interface
// tests. tests/support/optimised_tool.sh makes the same choice
// for the tools that CTest runs directly (rfscenario).
inline std::string ToolProgram(const char* built) {
  const char* game = std::getenv("ZUN_GAME_PROGRAM");
  if (game == nullptr || *game == '\0') return built;
  const std::filesystem::path other =
      std::filesystem::path(game).parent_path() / std::filesystem::path(built).filename();
  return access(other.c_str(), X_OK) == 0 ? other.string() : std::string(built);
}

// Starts `path` with `args` and the current environment plus `extra` ("NAME=value", replacing a
// variable of that name). -1 on failure.
inline pid_t Spawn(const char* path, const std::vector<std::string>& extra,
                   const std::vector<std::string>& args = {}) {
  // Everything the child needs is built before fork: it only calls async-signal-safe functions.
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    bool replaced = false;
    for (const std::string& x : extra) {
      const size_t equals = x.find('=');
      if (equals != std::string::npos && entry.compare(0, equals + 1, x, 0, equals + 1) == 0) replaced = true;
    }
    if (!replaced) env.push_back(entry);
  }
  env.insert(env.end(), extra.begin(), extra.end());
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> argStrings{path};
  argStrings.insert(argStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : argStrings) argv.push_back(a.data());
  argv.push_back(nullptr);

  // A pipe closed on exec tells the parent whether exec worked.
  int status[2];
  if (pipe2(status, O_CLOEXEC) != 0) return -1;
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) {
    close(status[0]);
    close(status[1]);
    return -1;
  }
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    execve(path, argv.data(), envp.data());
    const int error = errno;
    [[maybe_unused]] const ssize_t written = write(status[1], &error, sizeof error);
    _exit(127);
  }
  close(status[1]);
  int error = 0;
  ssize_t got;
  while ((got = read(status[0], &error, sizeof error)) < 0 && errno == EINTR) {
  }
  close(status[0]);
  if (got > 0) {  // exec failed
    waitpid(pid, nullptr, 0);
    return -1;
  }
  return pid;
}

// Waits up to `timeout` for the child to end. False on timeout (the child is then killed and
// reaped).
inline bool WaitForExit(pid_t pid, std::chrono::milliseconds timeout, int& status) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (true) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return true;
    if (done < 0 && errno != EINTR) return false;
    if (std::chrono::steady_clock::now() >= end) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return false;
}

// True once the process catches `signal` (its handler is installed).
inline bool CatchesSignal(pid_t pid, int signal) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("SigCgt:", 0) == 0) {
      const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
      return (mask >> (signal - 1)) & 1u;
    }
  }
  return false;
}

// Waits up to `timeout` for CatchesSignal.
inline bool WaitUntilCatching(pid_t pid, int signal, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    if (CatchesSignal(pid, signal)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// The lines of a text file, without their line feeds (none when it cannot be read).
inline std::vector<std::string> ReadLines(const std::filesystem::path& path) {
  std::vector<std::string> lines;
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line)) lines.push_back(line);
  return lines;
}

// A child process owned by the test: killed and reaped when the owner goes away still running.
class Process {
 public:
  Process() = default;
  Process(const char* path, const std::vector<std::string>& extra, const std::vector<std::string>& args = {})
      : mPid(Spawn(path, extra, args)) {}
  ~Process() { Kill(); }
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  Process(Process&& other) noexcept : mPid(std::exchange(other.mPid, -1)) {}
  Process& operator=(Process&& other) noexcept {
    if (this != &other) {
      Kill();
      mPid = std::exchange(other.mPid, -1);
    }
    return *this;
  }

  bool IsStarted() const { return mPid > 0; }
  pid_t Pid() const { return mPid; }

  // True while the child runs (it has not ended, or has ended but is not reaped yet and is not
  // reaped here).
  bool IsRunning() {
    if (mPid <= 0) return false;
    int status = 0;
    if (waitpid(mPid, &status, WNOHANG) == mPid) {
      mPid = -1;
      mStatus = status;
      mEnded = true;
      return false;
    }
    return true;
  }

  // Waits up to `timeout` for the child to end and gives its wait status. False on timeout (the
  // child is then killed and reaped, and `status` tells of the kill).
  bool WaitForExit(std::chrono::milliseconds timeout, int& status) {
    if (mPid <= 0) {
      status = mStatus;
      return mEnded;
    }
    const bool ended = child::WaitForExit(mPid, timeout, status);
    mPid = -1;
    mStatus = status;
    mEnded = ended;
    return ended;
  }

  // Sends a signal to the running child.
  bool Signal(int signal) const { return mPid > 0 && kill(mPid, signal) == 0; }

  // Kills and reaps a child that still runs.
  void Kill() {
    if (mPid <= 0) return;
    kill(mPid, SIGKILL);
    int status = 0;
    while (waitpid(mPid, &status, 0) < 0 && errno == EINTR) {
    }
    mPid = -1;
    mStatus = status;
  }

 private:
  pid_t mPid = -1;
  int mStatus = 0;
  bool mEnded = false;
};

// Runs `path` to its end, within kDeadline: its exit code; -1 when it did not start, -2 when it
// outlived the deadline (it is killed), -3 when a signal ended it.
inline int RunToExit(const char* path, const std::vector<std::string>& extra,
                     const std::vector<std::string>& args = {}) {
  Process program(path, extra, args);
  if (!program.IsStarted()) return -1;
  int status = 0;
  if (!program.WaitForExit(kDeadline, status)) return -2;
  if (!WIFEXITED(status)) return -3;
  return WEXITSTATUS(status);
}

// Waits up to `timeout` until `done` holds for the lines of `file` (a log the program writes as
// it goes). False at the deadline, or at once when `process` is given and ends first.
inline bool WaitForLines(const std::filesystem::path& file,
                         const std::function<bool(const std::vector<std::string>&)>& done,
                         std::chrono::milliseconds timeout, Process* process = nullptr) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (true) {
    if (done(ReadLines(file))) return true;
    if (process != nullptr && !process->IsRunning()) return done(ReadLines(file));
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Waits up to `timeout` for a line equal to `line` in `file`.
inline bool WaitForLine(const std::filesystem::path& file, const std::string& line,
                        std::chrono::milliseconds timeout, Process* process = nullptr) {
  return WaitForLines(
      file,
      [&](const std::vector<std::string>& lines) {
        for (const std::string& l : lines)
          if (l == line) return true;
        return false;
      },
      timeout, process);
}

}  // namespace child
