// zun_xvfb_run: runs one test program on a virtual display of its own and ends everything it
// started, whatever way the test ends.
//
//   zun_xvfb_run [--screen WIDTHxHEIGHTxDEPTH] [--] PROGRAM [ARGS...]
//
// - The display number is drawn at random far above the numbers xvfb-run and desktops use; Xvfb
//   takes it with its lock file (/tmp/.X<n>-lock, which xvfb-run -a respects too), and a number
//   already taken only makes the launcher draw again. The server's "ready" signal (SIGUSR1 to
//   its parent) is awaited with a deadline.
// - Only clients holding the run's random cookie may connect (an authority file in a private
//   temporary folder), and the server does not listen on TCP.
// - The test gets its own XDG_RUNTIME_DIR (mode 0700), which SDL and the GL driver want.
// - The software GL driver (llvmpipe) draws in the thread that asks it to (LP_NUM_THREADS=0)
//   unless the caller set LP_NUM_THREADS: by default it starts a drawing thread per processor
//   the process may run on, 13 on a wide machine, and handing each draw to them and waiting for
//   them costs processor time. With none the windowed tests took about 5 % less processor time
//   than with two and a fifth more wall time each; on a machine as busy as its processors, as a
//   CI run's test stage is, the processor time is what the run takes.
// - The test program runs in a process group of its own; when it ends, anything still left in
//   that group (a program the test started and did not end) is killed. Xvfb and the test die with
//   the launcher if the launcher itself is killed (ctest's timeout), and the temporary folder is
//   removed on every exit path of the launcher.
// The exit status is the test's (128 + signal when a signal ended it).
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr auto kServerDeadline = std::chrono::seconds(60);
constexpr auto kServerStopDeadline = std::chrono::seconds(10);

volatile sig_atomic_t gForwardTo = 0;  // the test's process group once it runs

void Forward(int signal) {
  if (gForwardTo > 0) kill(-gForwardTo, signal);
}

// Argument and environment arrays for execve, built before fork (the child only calls exec).
struct ExecArgs {
  explicit ExecArgs(std::vector<std::string> strings) : storage(std::move(strings)) {
    for (std::string& s : storage) pointers.push_back(s.data());
    pointers.push_back(nullptr);
  }
  char* const* Get() { return pointers.data(); }
  std::vector<std::string> storage;
  std::vector<char*> pointers;
};

ExecArgs CurrentEnvironment(const std::vector<std::pair<std::string, std::string>>& overrides) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    bool replaced = false;
    for (const auto& [name, value] : overrides)
      if (entry.rfind(name + "=", 0) == 0) replaced = true;
    if (!replaced) env.push_back(entry);
  }
  for (const auto& [name, value] : overrides) env.push_back(name + "=" + value);
  return ExecArgs(std::move(env));
}

// Writes an authority file whose one entry holds `cookie` for any display of this machine
// (family "wild", empty address and display number), in the format of Xau.
bool WriteAuthority(const std::filesystem::path& path, const std::array<unsigned char, 16>& cookie) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  auto put16 = [&](unsigned value) {
    const char bytes[2] = {static_cast<char>(value >> 8 & 0xFF), static_cast<char>(value & 0xFF)};
    file.write(bytes, 2);
  };
  auto putCounted = [&](const void* data, unsigned size) {
    put16(size);
    file.write(static_cast<const char*>(data), size);
  };
  put16(0xFFFF);          // FamilyWild
  putCounted("", 0);      // address
  putCounted("", 0);      // display number
  const char name[] = "MIT-MAGIC-COOKIE-1";
  putCounted(name, sizeof name - 1);
  putCounted(cookie.data(), static_cast<unsigned>(cookie.size()));
  file.close();
  return static_cast<bool>(file);
}

// Waits for the child to end until the deadline; true when it was reaped.
bool WaitUntil(pid_t pid, std::chrono::steady_clock::time_point deadline, int& status) {
  while (true) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return true;
    if (done < 0 && errno != EINTR) return false;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Ends the server: TERM, then KILL after a deadline, and reaps it.
void StopServer(pid_t server) {
  if (server <= 0) return;
  kill(server, SIGTERM);
  int status = 0;
  if (!WaitUntil(server, std::chrono::steady_clock::now() + kServerStopDeadline, status)) {
    kill(server, SIGKILL);
    while (waitpid(server, &status, 0) < 0 && errno == EINTR) {
    }
  }
}

// Starts Xvfb on display `display` and waits for it to accept clients: a server whose SIGUSR1 is
// ignored when it starts sends SIGUSR1 to its parent once it is ready. Answers the server's pid,
// or -1 when it ended first (the display is taken) or the deadline passed (it is then killed).
pid_t StartServer(int display, const std::string& screen, const std::string& authority,
                  std::chrono::steady_clock::time_point deadline) {
  ExecArgs args({"Xvfb", ":" + std::to_string(display), "-screen", "0", screen, "-nolisten", "tcp", "-noreset",
                 "-auth", authority});
  ExecArgs env = CurrentEnvironment({});
  sigset_t ready, previous;
  sigemptyset(&ready);
  sigaddset(&ready, SIGUSR1);
  sigprocmask(SIG_BLOCK, &ready, &previous);
  signal(SIGUSR1, SIG_DFL);  // blocked and taken with sigtimedwait, never delivered
  const pid_t launcher = getpid();
  const pid_t server = fork();
  if (server < 0) {
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    return -1;
  }
  if (server == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != launcher) _exit(127);
    signal(SIGUSR1, SIG_IGN);
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
    }
    execvpe("Xvfb", args.Get(), env.Get());
    _exit(127);
  }
  pid_t result = -1;
  while (true) {
    const timespec step{0, 50 * 1000 * 1000};
    siginfo_t info{};
    if (sigtimedwait(&ready, &info, &step) == SIGUSR1 && info.si_pid == server) {
      result = server;
      break;
    }
    int status = 0;
    if (waitpid(server, &status, WNOHANG) == server) break;  // the display is taken
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(server, SIGKILL);
      waitpid(server, &status, 0);
      break;
    }
  }
  // A server that resets announces itself again: from now on the signal means nothing here.
  signal(SIGUSR1, SIG_IGN);
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  return result;
}

int Usage() {
  std::fprintf(stderr, "usage: zun_xvfb_run [--screen WIDTHxHEIGHTxDEPTH] [--] PROGRAM [ARGS...]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string screen = "1024x768x24";
  int first = 1;
  while (first < argc && argv[first][0] == '-') {
    const std::string option = argv[first];
    if (option == "--") {
      ++first;
      break;
    }
    if (option == "--screen" && first + 1 < argc) {
      screen = argv[first + 1];
      first += 2;
      continue;
    }
    return Usage();
  }
  if (first >= argc) return Usage();

  // The private folder: runtime folder and authority file.
  char pattern[] = "/tmp/zun-xvfb-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    std::perror("zun_xvfb_run: mkdtemp");
    return 1;
  }
  const std::filesystem::path folder = pattern;
  struct Cleanup {
    std::filesystem::path path;
    ~Cleanup() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  } cleanup{folder};
  const std::filesystem::path runtime = folder / "runtime";
  const std::filesystem::path authority = folder / "Xauthority";
  if (mkdir(runtime.c_str(), 0700) != 0) {
    std::perror("zun_xvfb_run: mkdir");
    return 1;
  }
  std::array<unsigned char, 16> cookie{};
  std::random_device random;
  for (unsigned char& byte : cookie) byte = static_cast<unsigned char>(random());
  if (!WriteAuthority(authority, cookie)) {
    std::fprintf(stderr, "zun_xvfb_run: cannot write %s\n", authority.c_str());
    return 1;
  }

  // The server, on a display number of its own.
  std::mt19937 draw(random());
  std::uniform_int_distribution<int> numbers(1000, 29999);
  const auto serverDeadline = std::chrono::steady_clock::now() + kServerDeadline;
  int display = -1;
  pid_t server = -1;
  while (server < 0 && std::chrono::steady_clock::now() < serverDeadline) {
    display = numbers(draw);
    server = StartServer(display, screen, authority.string(), serverDeadline);
  }
  if (server < 0) {
    std::fprintf(stderr, "zun_xvfb_run: Xvfb did not start within %lld s\n",
                 static_cast<long long>(kServerDeadline.count()));
    return 1;
  }
  const pid_t launcher = getpid();

  // The test, in a process group of its own.
  std::vector<std::string> testArgv(argv + first, argv + argc);
  ExecArgs testArgs(testArgv);
  std::vector<std::pair<std::string, std::string>> testOverrides = {{"DISPLAY", ":" + std::to_string(display)},
                                                                    {"XAUTHORITY", authority.string()},
                                                                    {"XDG_RUNTIME_DIR", runtime.string()}};
  if (std::getenv("LP_NUM_THREADS") == nullptr) testOverrides.emplace_back("LP_NUM_THREADS", "0");
  ExecArgs testEnv = CurrentEnvironment(testOverrides);
  struct sigaction forward{};
  forward.sa_handler = Forward;
  sigemptyset(&forward.sa_mask);
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &forward, nullptr);

  const pid_t test = fork();
  if (test < 0) {
    std::perror("zun_xvfb_run: fork");
    StopServer(server);
    return 1;
  }
  if (test == 0) {
    setpgid(0, 0);
    signal(SIGUSR1, SIG_DFL);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != launcher) _exit(127);
    execvpe(testArgs.storage.front().c_str(), testArgs.Get(), testEnv.Get());
    std::fprintf(stderr, "zun_xvfb_run: cannot run %s: %s\n", testArgs.storage.front().c_str(),
                 std::strerror(errno));
    _exit(127);
  }
  setpgid(test, test);  // also from here, so the group exists before any signal is forwarded
  gForwardTo = test;

  int status = 0;
  while (waitpid(test, &status, 0) < 0) {
    if (errno != EINTR) {
      status = 0;
      break;
    }
  }
  gForwardTo = 0;
  // Whatever the test started and left running dies with its group.
  kill(-test, SIGKILL);
  StopServer(server);

  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) {
    std::fprintf(stderr, "zun_xvfb_run: the test ended by signal %d\n", WTERMSIG(status));
    return 128 + WTERMSIG(status);
  }
  return 1;
}
