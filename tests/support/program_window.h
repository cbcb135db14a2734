// The game started in a window for a windowed test (the test runs under zun_xvfb_run):
//
//   testsupport::ProgramWindow program(ZUN_BINARY, home.Environment(), home.SaveFolder() / "zun.log");
//   ASSERT_TRUE(program.Start());          // the log says it is ready, its window is shown
//   ... x11::Focus(program.Window(), error), xdotool, the log ...
//   ASSERT_TRUE(program.CloseAndWait(status));  // closed as a window manager does
//
// Every wait has a deadline (child::kDeadline); the window is the one carrying the program's
// process id; a program still running when the object goes away (a failed assertion) is killed
// and reaped.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/x11_display.h"

namespace testsupport {

// The log line that tells the program has started every subsystem and is about to run frames.
inline constexpr const char* kProgramReadyLine = "Init Network...";
// The loading page's log lines: its start buttons came on; it closed (the game began, or a
// console line went on to another game).
inline constexpr const char* kLoadingReadyLine = "Loading screen: ready to start";
inline constexpr const char* kLoadingClosedLine = "Loading screen closed";

class ProgramWindow {
 public:
  ProgramWindow(const char* binary, std::vector<std::string> environment, std::filesystem::path log)
      : mBinary(binary), mEnvironment(std::move(environment)), mLog(std::move(log)) {}
  // With the program's arguments ("-game", "default").
  ProgramWindow(const char* binary, std::vector<std::string> environment, std::filesystem::path log,
                std::vector<std::string> arguments)
      : mBinary(binary), mEnvironment(std::move(environment)), mLog(std::move(log)), mArguments(std::move(arguments)) {}

  // Starts the program and waits for its ready line and its shown window. A map named with
  // "-game" shows the loading page first: as a player would, the start key (Return) is pressed
  // until the page has closed, unless `atLoadingPage` leaves the program on it.
  ::testing::AssertionResult Start(bool atLoadingPage = false) {
    mProcess = child::Process(mBinary.c_str(), mEnvironment, mArguments);
    if (!mProcess.IsStarted()) return ::testing::AssertionFailure() << "cannot start " << mBinary;
    if (!child::WaitForLine(mLog, kProgramReadyLine, child::kDeadline, &mProcess))
      return ::testing::AssertionFailure() << "the program never logged \"" << kProgramReadyLine << "\" in "
                                           << mLog << (mProcess.IsRunning() ? "" : " (it ended)");
    std::string error;
    if (!x11::WaitForWindowOf(mProcess.Pid(), child::kDeadline, mWindow, error))
      return ::testing::AssertionFailure() << error;
    if (atLoadingPage || !NamesMap()) return ::testing::AssertionSuccess();
    return BeginFromLoadingPage();
  }

  // Presses the start key until the loading page has closed.
  ::testing::AssertionResult BeginFromLoadingPage() {
    const auto closed = [this] {
      for (const std::string& line : Log())
        if (line.find(kLoadingClosedLine) != std::string::npos) return true;
      return false;
    };
    std::string error;
    const bool done = RepeatUntil(
        [&] {
          if (!closed() && x11::Focus(mWindow, error)) (void)std::system("xdotool key --delay 50 Return");
        },
        closed, 3 * child::kDeadline);
    if (!done) return ::testing::AssertionFailure() << "the loading page never closed (log " << mLog << ")";
    return ::testing::AssertionSuccess();
  }

  const x11::FoundWindow& Window() const { return mWindow; }
  child::Process& Process() { return mProcess; }
  std::vector<std::string> Log() const { return child::ReadLines(mLog); }

  // Repeats `act` (a key press, say) until `done` holds or the deadline passes; the first tries
  // may come before the window has the focus or the program runs its frames.
  bool RepeatUntil(const std::function<void()>& act, const std::function<bool()>& done,
                   std::chrono::milliseconds timeout = child::kDeadline) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (true) {
      act();
      const auto settle = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
      while (std::chrono::steady_clock::now() < settle) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      if (!mProcess.IsRunning() || std::chrono::steady_clock::now() >= end) return done();
    }
  }

  // Asks the window to close and waits for the program to end; `status` is its wait status.
  ::testing::AssertionResult CloseAndWait(int& status) {
    std::string error;
    if (!x11::RequestClose(mWindow, error)) return ::testing::AssertionFailure() << error;
    if (!mProcess.WaitForExit(child::kDeadline, status))
      return ::testing::AssertionFailure() << "the program did not end after the close request";
    return ::testing::AssertionSuccess();
  }

 private:
  bool NamesMap() const {
    for (size_t i = 0; i + 1 < mArguments.size(); ++i)
      if (mArguments[i] == "-game" && !mArguments[i + 1].empty()) return true;
    return false;
  }

  std::string mBinary;
  std::vector<std::string> mEnvironment;
  std::filesystem::path mLog;
  std::vector<std::string> mArguments;
  child::Process mProcess;
  x11::FoundWindow mWindow;
};

}  // namespace testsupport
