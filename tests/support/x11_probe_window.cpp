/*
 * Creates bare X windows and polls them for a close request, with every call going through one
 * shared display connection. Requests are synced before a window's id is returned, so helpers on
 * other connections can already find it.
 */
#include "tests/support/x11_probe_window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace x11probe {

namespace {

Display* Connection() {
  static Display* display = XOpenDisplay(nullptr);
  return display;
}

}  // namespace

unsigned long Open(int width, int height, const char* title, bool show) {
  Display* display = Connection();
  if (!display) return 0;
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(width),
                                            static_cast<unsigned>(height), 0, 0, 0);
  XStoreName(display, window, title);
  // Xlib reads format 32 property data as an array of long, even where long has 64 bits, so the
  // pid is widened first.
  const long pid = getpid();
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);
  Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(display, window, &deleteWindow, 1);
  if (show) XMapWindow(display, window);
  XSync(display, False);
  return window;
}

bool ReceivedClose(unsigned long window, int timeoutMs) {
  Display* display = Connection();
  const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    XEvent event;
    // Client messages need no XSelectInput. The check doesn't block and removes what it matches,
    // so one close request satisfies one call; a timeout of 0 returns false without looking.
    while (XCheckTypedWindowEvent(display, window, ClientMessage, &event))
      if (static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

void Close(unsigned long window) {
  XDestroyWindow(Connection(), window);
  XSync(Connection(), False);
}

}  // namespace x11probe
