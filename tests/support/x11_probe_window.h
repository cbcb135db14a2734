// A bare X window of this process for the tests of the X11 helpers (kept apart from GoogleTest
// because of the X11 headers' macros).
#pragma once

namespace x11probe {

// Opens a window of the given size and title carrying this process's id in _NET_WM_PID, shown or
// not. Answers its id (0 on failure).
unsigned long Open(int width, int height, const char* title, bool show);
// True when the window received WM_DELETE_WINDOW (waits up to `timeoutMs`).
bool ReceivedClose(unsigned long window, int timeoutMs);
// Destroys the window.
void Close(unsigned long window);

}  // namespace x11probe
