#include "tests/app/x11_window.h"

#include <X11/Xlib.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace x11 {

namespace {

Window FindTopLevel(Display* display, const char* title) {
  Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (!XQueryTree(display, root, &root, &parent, &children, &count)) return 0;
  for (unsigned i = 0; i < count && !found; ++i) {
    char* name = nullptr;
    if (XFetchName(display, children[i], &name) && name) {
      if (std::strcmp(name, title) == 0) found = children[i];
      XFree(name);
    }
  }
  if (children) XFree(children);
  return found;
}

}  // namespace

bool WaitForWindow(const char* title, int timeoutMs, FoundWindow& window, std::string& error) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    error = "no X display (run under xvfb-run)";
    return false;
  }
  Window found = 0;
  for (int waited = 0; waited <= timeoutMs && !found; waited += 50) {
    found = FindTopLevel(display, title);
    if (!found) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  bool ok = false;
  XWindowAttributes attributes;
  if (!found) {
    error = std::string("no window titled ") + title;
  } else if (!XGetWindowAttributes(display, found, &attributes)) {
    error = "cannot read the window's attributes";
  } else {
    window.id = found;
    window.width = attributes.width;
    window.height = attributes.height;
    ok = true;
  }
  XCloseDisplay(display);
  return ok;
}

bool RequestClose(const FoundWindow& window, std::string& error) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    error = "no X display";
    return false;
  }
  XEvent close;
  std::memset(&close, 0, sizeof close);
  close.xclient.type = ClientMessage;
  close.xclient.window = window.id;
  close.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  close.xclient.format = 32;
  close.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  close.xclient.data.l[1] = CurrentTime;
  const bool sent = XSendEvent(display, window.id, False, NoEventMask, &close) != 0;
  XCloseDisplay(display);  // flushes the request
  if (!sent) error = "XSendEvent failed";
  return sent;
}

}  // namespace x11
