// Test helpers that act on the X display ($DISPLAY) like a window manager or a player: find the
// window a process opened, wait until it is shown, give it the focus, ask it to close. Kept apart
// from the tests because the X11 headers define macros that clash with GoogleTest.
//
// Every call opens its own connection with an X error handler installed, so a window that goes
// away between two requests is an error the call reports, not the end of the test program. All
// waits take a deadline.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace x11 {

struct FoundWindow {
  unsigned long id = 0;
  int width = 0, height = 0;
};

// Waits up to `timeout` for a shown (mapped) top-level window of process `pid` (its _NET_WM_PID)
// on $DISPLAY. Gives up early when the process no longer exists.
bool WaitForWindowOf(pid_t pid, std::chrono::milliseconds timeout, FoundWindow& window, std::string& error);
// Waits up to `timeout` for a shown top-level window titled `title` (for windows of this process).
bool WaitForWindowTitled(const char* title, std::chrono::milliseconds timeout, FoundWindow& window,
                         std::string& error);
// Gives the window the keyboard focus and answers whether it has it afterwards.
bool Focus(const FoundWindow& window, std::string& error);
// Asks the window to close (WM_DELETE_WINDOW), as a window manager's close button does.
bool RequestClose(const FoundWindow& window, std::string& error);

// The first picture of the window's _NET_WM_ICON (what `xprop _NET_WM_ICON` lists): its size and
// ARGB pixels. False while the window has none.
bool ReadIcon(const FoundWindow& window, int& width, int& height, std::vector<std::uint32_t>& argb,
              std::string& error);

// The window's current picture as RGB rows, top row first.
bool CaptureWindow(const FoundWindow& window, int& width, int& height, std::vector<std::uint8_t>& rgb,
                   std::string& error);

}  // namespace x11
