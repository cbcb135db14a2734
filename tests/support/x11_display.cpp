/*
 * Finds windows that other programs show on $DISPLAY, by process id or by title, then focuses
 * them, asks them to close, or reads their icon and pixels. A search polls the root's children
 * until one matches or the deadline passes, and the window id it stores in FoundWindow is what the
 * later calls work on. Every call opens and closes its own X connection, and failures come back as
 * false with a text in `error`. X errors arrive through a handler that belongs to the whole
 * process, so the calls are meant to run one at a time.
 */
#include "tests/support/x11_display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace x11 {

namespace {

// The last X error of this process: recorded instead of ending the program (Xlib's default).
std::atomic<int> gLastError{0};

// A later error overwrites an earlier one, which is enough for Sync: it only asks whether the code
// is still 0. Xlib ignores the value returned here.
int RecordError(Display*, XErrorEvent* event) {
  gLastError = event->error_code;
  return 0;
}

// A connection to $DISPLAY with the error handler in place; closed (and flushed) on scope exit.
class Connection {
 public:
  Connection() {
    // Handlers are process-wide, so this one stays in place after the connection is closed.
    XSetErrorHandler(RecordError);
    mDisplay = XOpenDisplay(nullptr);
  }
  ~Connection() {
    if (mDisplay) XCloseDisplay(mDisplay);
  }
  // A copy would close the same Display a second time.
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  Display* Get() const { return mDisplay; }
  // Waits for the server to answer everything sent so far; false when any of it failed.
  bool Sync() const {
    // Cleared first, so an error delivered before this call does not count. XSync returns only
    // after the server has handled every queued request, so the handler has run for all of them by
    // then.
    gLastError = 0;
    XSync(mDisplay, False);
    return gLastError == 0;
  }

 private:
  Display* mDisplay = nullptr;
};

// The process id a window carries in _NET_WM_PID; 0 when it has none or is gone.
pid_t WindowPid(Display* display, Window window) {
  const Atom property = XInternAtom(display, "_NET_WM_PID", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  pid_t pid = 0;
  // A window that vanished makes the call fail; one without the property succeeds with type None
  // and no data. Both leave pid at 0.
  if (XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                         &data) == Success &&
      data != nullptr) {
    if (type == XA_CARDINAL && format == 32 && count == 1) {
      long value = 0;
      std::memcpy(&value, data, sizeof value);  // format 32 is handed out as long
      pid = static_cast<pid_t>(value);
    }
  }
  if (data) XFree(data);
  return pid;
}

// Compares the whole WM_NAME, case included; a window without a name never matches.
bool TitleIs(Display* display, Window window, const char* title) {
  char* name = nullptr;
  bool same = false;
  if (XFetchName(display, window, &name) && name) {
    same = std::strcmp(name, title) == 0;
    XFree(name);
  }
  return same;
}

// The first shown top-level window that `matches`, with its size; false when there is none (yet).
template <class Match>
bool FindShown(const Connection& connection, Match matches, FoundWindow& found) {
  Display* display = connection.Get();
  Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
  unsigned count = 0;
  // Lists direct children of the root only, from the bottom of the stack to the top, so of several
  // matches the lowest shown one wins. A window that a window manager has put inside a frame is
  // not in this list.
  if (!XQueryTree(display, root, &root, &parent, &children, &count)) return false;
  bool ok = false;
  for (unsigned i = 0; i < count && !ok; ++i) {
    if (!matches(display, children[i])) continue;
    XWindowAttributes attributes;
    // A matching window that is not mapped yet is passed over, and a later round can still find
    // it.
    if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable) {
      found.id = children[i];
      found.width = attributes.width;
      found.height = attributes.height;
      ok = true;
    }
  }
  if (children) XFree(children);
  return ok;
}

// Looks before it checks the deadline, so a timeout of 0 still makes one search. With 120 ms the
// searches fall at about 0, 50, 100 and 150 ms, and the last one ends the wait.
template <class Match>
bool WaitFor(Match matches, std::chrono::milliseconds timeout, FoundWindow& window, std::string& error,
             const char* what, pid_t pid) {
  Connection connection;
  if (!connection.Get()) {
    error = "no X display (the test runs under zun_xvfb_run)";
    return false;
  }
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (true) {
    // Errors of windows that vanish while they are looked at only make this round miss.
    if (FindShown(connection, matches, window)) return true;
    // Signal 0 sends nothing and only tests that the process exists. A child that ended but was
    // not waited for still exists, so then the deadline ends the wait.
    if (pid > 0 && kill(pid, 0) != 0) {
      error = std::string("the process ended before it showed ") + what;
      return false;
    }
    if (std::chrono::steady_clock::now() >= end) {
      error = std::string("no shown window ") + what + " within the deadline";
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

}  // namespace

// `pid` must be positive: WindowPid answers 0 for a window without the property, so 0 would match
// such windows.
bool WaitForWindowOf(pid_t pid, std::chrono::milliseconds timeout, FoundWindow& window, std::string& error) {
  return WaitFor([pid](Display* display, Window w) { return WindowPid(display, w) == pid; }, timeout, window,
                 error, "of the process", pid);
}

bool WaitForWindowTitled(const char* title, std::chrono::milliseconds timeout, FoundWindow& window,
                         std::string& error) {
  // The pid of 0 turns off the check for an ended process.
  return WaitFor([title](Display* display, Window w) { return TitleIs(display, w, title); }, timeout, window,
                 error, "with that title", 0);
}

bool Focus(const FoundWindow& window, std::string& error) {
  Connection connection;
  if (!connection.Get()) {
    error = "no X display";
    return false;
  }
  // The request is only queued here; the server refuses it for a window that is not viewable, and
  // Sync brings that error back.
  XSetInputFocus(connection.Get(), window.id, RevertToParent, CurrentTime);
  if (!connection.Sync()) {
    error = "the window cannot take the focus (not shown?)";
    return false;
  }
  Window focused = 0;
  int revert = 0;
  // An accepted request does not prove that the window holds the focus, so the server is asked who
  // has it.
  XGetInputFocus(connection.Get(), &focused, &revert);
  if (focused != window.id) {
    error = "the focus went elsewhere";
    return false;
  }
  return true;
}

// True means that the server took the event for an existing window, not that the program has
// closed it; a caller that needs the window gone must wait for that itself.
bool RequestClose(const FoundWindow& window, std::string& error) {
  Connection connection;
  if (!connection.Get()) {
    error = "no X display";
    return false;
  }
  Display* display = connection.Get();
  XEvent close;
  std::memset(&close, 0, sizeof close);
  close.xclient.type = ClientMessage;
  close.xclient.window = window.id;
  close.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  close.xclient.format = 32;
  close.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  close.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the event goes to the client that created the window.
  const bool sent = XSendEvent(display, window.id, False, NoEventMask, &close) != 0;
  if (!sent || !connection.Sync()) {
    error = "the close request did not reach the window";
    return false;
  }
  return true;
}

namespace {

// Errors of the icon and capture reads are noted and the read answers false.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

// Position of the mask's lowest set bit: 0xFF0000 gives 16, 0x00FF00 gives 8. Zero is handled
// apart because __builtin_ctzl is undefined for it.
int MaskShift(unsigned long mask) { return mask != 0 ? __builtin_ctzl(mask) : 0; }

}  // namespace

bool ReadIcon(const FoundWindow& window, int& width, int& height, std::vector<std::uint32_t>& argb,
              std::string& error) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    error = "no X display";
    return false;
  }
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  XErrorHandler previous = XSetErrorHandler(IgnoreError);
  const Atom icon = XInternAtom(display, "_NET_WM_ICON", False);
  bool ok = false;
  // Reads at most 1048576 values. A 1024 × 1024 icon needs two more than that, so it arrives cut
  // off and fails the count check below.
  if (XGetWindowProperty(display, window.id, icon, 0, 1L << 20, False, XA_CARDINAL, &type, &format, &count, &after,
                         &data) == Success &&
      data != nullptr && format == 32 && count >= 2) {
    // 32-bit properties come as longs: width, height, then width × height ARGB values.
    const unsigned long* values = reinterpret_cast<const unsigned long*>(data);
    width = static_cast<int>(values[0]);
    height = static_cast<int>(values[1]);
    const unsigned long pixels = static_cast<unsigned long>(width) * static_cast<unsigned long>(height);
    // A 16 × 16 icon needs 2 + 256 = 258 values. Further icons after the first are ignored.
    if (width > 0 && height > 0 && count >= 2 + pixels) {
      argb.assign(values + 2, values + 2 + pixels);
      ok = true;
    } else {
      error = "a broken icon property";
    }
  } else {
    error = "no _NET_WM_ICON";
  }
  if (data) XFree(data);
  // Lets outstanding errors arrive while IgnoreError is still in place, before the previous
  // handler returns.
  XSync(display, False);
  XSetErrorHandler(previous);
  XCloseDisplay(display);
  return ok;
}

// The window must be shown and lie within the screen, or XGetImage fails. On failure the size and
// `rgb` keep their old values.
bool CaptureWindow(const FoundWindow& window, int& width, int& height, std::vector<std::uint8_t>& rgb,
                   std::string& error) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    error = "no X display";
    return false;
  }
  XErrorHandler previous = XSetErrorHandler(IgnoreError);
  XWindowAttributes attributes;
  bool ok = false;
  if (!XGetWindowAttributes(display, window.id, &attributes)) {
    error = "cannot read the window's attributes";
  } else if (XImage* image = XGetImage(display, window.id, 0, 0, static_cast<unsigned>(attributes.width),
                                       static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap)) {
    width = attributes.width;
    height = attributes.height;
    rgb.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const unsigned long pixel = XGetPixel(image, x, y);
        // Rows are packed without padding: at width 100, pixel (5, 2) starts at (2 × 100 + 5) × 3
        // = 615.
        std::uint8_t* out = &rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3];
        // With a red mask of 0xFF0000, pixel 0x336699 gives 0x33. Channels are not scaled, so a
        // 5-bit one yields 0 to 31.
        out[0] = static_cast<std::uint8_t>((pixel & image->red_mask) >> MaskShift(image->red_mask));
        out[1] = static_cast<std::uint8_t>((pixel & image->green_mask) >> MaskShift(image->green_mask));
        out[2] = static_cast<std::uint8_t>((pixel & image->blue_mask) >> MaskShift(image->blue_mask));
      }
    XDestroyImage(image);
    ok = true;
  } else {
    error = "XGetImage failed";
  }
  XSync(display, False);
  XSetErrorHandler(previous);
  XCloseDisplay(display);
  return ok;
}

}  // namespace x11
