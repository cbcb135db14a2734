// Test helpers that act on the X display like a window manager. Kept apart from the tests
// because the X11 headers define macros that clash with GoogleTest.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace x11 {

struct FoundWindow {
  unsigned long id = 0;
  int width = 0, height = 0;
};

// Waits up to `timeoutMs` for a top-level window titled `title` on $DISPLAY.
bool WaitForWindow(const char* title, int timeoutMs, FoundWindow& window, std::string& error);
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
