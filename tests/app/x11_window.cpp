/*
 * Finds a program's window on the X display by its title, then asks it to close or reads its icon
 * or its current picture. WaitForWindow comes first, since the other three functions work on the
 * id it stores in FoundWindow. No connection is shared: each public function opens the display and
 * closes it again before returning, and the id stays usable in between because window ids belong
 * to the X server, not to a connection. Failures come back as false with a text in `error`.
 */
#include "tests/app/x11_window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace x11 {

namespace {

// A window that goes away between two requests must not end the test program (Xlib's default
// handler exits): errors are noted and the request answers false.
int NoteError(Display*, XErrorEvent*) { return 0; }

// Distance from bit 0 to the mask's lowest set bit: 0xFF00 gives 8. Zero is handled apart because
// __builtin_ctzl is undefined for it.
int Shift(unsigned long mask) { return mask != 0 ? __builtin_ctzl(mask) : 0; }

// Compares the exact title of the root window's direct children only, without descending further.
// The first match wins, and 0 means none.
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
  // The limit counts sleeps, not measured time. A timeout of 100 looks at 0, 50 and 100, so three
  // times, and a timeout of 0 still looks once.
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
  // Format 32 makes the data five longs: the protocol atom goes first, the time stamp second.
  close.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the event goes to the client that created the window. Success means
  // only that the request was sent; whether and when the window closes is up to that client.
  const bool sent = XSendEvent(display, window.id, False, NoEventMask, &close) != 0;
  XCloseDisplay(display);  // flushes the request
  if (!sent) error = "XSendEvent failed";
  return sent;
}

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
  XErrorHandler previous = XSetErrorHandler(NoteError);
  const Atom icon = XInternAtom(display, "_NET_WM_ICON", False);
  bool ok = false;
  // The length limit counts 32-bit units, so up to 4 MiB are read. The two values demanded at
  // least are the width and the height.
  if (XGetWindowProperty(display, window.id, icon, 0, 1L << 20, False, XA_CARDINAL, &type, &format, &count, &after,
                         &data) == Success &&
      data != nullptr && format == 32 && count >= 2) {
    // 32-bit properties come as longs: width, height, then width × height ARGB values.
    const unsigned long* values = reinterpret_cast<const unsigned long*>(data);
    width = static_cast<int>(values[0]);
    height = static_cast<int>(values[1]);
    const unsigned long pixels = static_cast<unsigned long>(width) * static_cast<unsigned long>(height);
    // The stored size is checked against the values received before copying: a 16 × 16 icon needs
    // 2 + 256 = 258. Further pictures behind the first are ignored.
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
  // Waits until the server has answered everything, so that a late error still meets NoteError and
  // not the handler restored next.
  XSync(display, False);
  XSetErrorHandler(previous);
  XCloseDisplay(display);
  return ok;
}

bool CaptureWindow(const FoundWindow& window, int& width, int& height, std::vector<std::uint8_t>& rgb,
                   std::string& error) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    error = "no X display";
    return false;
  }
  XErrorHandler previous = XSetErrorHandler(NoteError);
  XWindowAttributes attributes;
  bool ok = false;
  // The size is asked for anew, as the window may have been resized since it was found.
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
        // Three bytes per pixel, rows without padding: in a picture 10 wide, x = 2, y = 1 starts
        // at byte 36.
        std::uint8_t* out = &rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3];
        // The image's own masks give the channel order. With a red mask of 0xFF0000, pixel
        // 0x336699 yields red 0x33.
        out[0] = static_cast<std::uint8_t>((pixel & image->red_mask) >> Shift(image->red_mask));
        out[1] = static_cast<std::uint8_t>((pixel & image->green_mask) >> Shift(image->green_mask));
        out[2] = static_cast<std::uint8_t>((pixel & image->blue_mask) >> Shift(image->blue_mask));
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
