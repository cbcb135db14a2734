// Waiting with a deadline for something another thread or process brings about: the step runs
// until it holds or the deadline passes, yielding between tries; never a fixed sleep.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace testsupport {

inline constexpr auto kWaitPatience = std::chrono::seconds(30);

// True once `step` returned true; false when it still did not after `patience`.
inline bool WaitFor(const std::function<bool()>& step,
                    std::chrono::steady_clock::duration patience = kWaitPatience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (!step()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

}  // namespace testsupport
