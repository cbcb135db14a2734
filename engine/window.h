// The program's window and its drawing surface. One back end opens a system window with an
// OpenGL 3.3 core context; the headless back end has neither window nor context but behaves the
// same towards the rest of the program (sizes, title, events), so that the frame loop runs
// unchanged on machines without a display.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/color.h"

namespace eng {

struct VideoConfig {
  int width = 1280;  // drawing area in pixels
  int height = 720;
  bool fullscreen = false;
  bool vsync = true;
  std::string title = "Vision Application";
  // No window and no drawing context. The environment variable ZUN_HEADLESS=1 forces it.
  bool headless = false;
};

struct DisplayMode {
  int width = 0, height = 0;
  constexpr bool operator==(const DisplayMode& o) const = default;
};

class Window {
 public:
  // Opens the window that the configuration asks for. On failure returns null and describes the
  // reason in `error`.
  static std::unique_ptr<Window> Create(const VideoConfig& config, std::string& error);

  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  virtual ~Window() = default;

  virtual bool IsHeadless() const = 0;

  // The drawing area in pixels.
  int GetWidth() const { return mWidth; }
  int GetHeight() const { return mHeight; }
  bool IsFullscreen() const { return mFullscreen; }
  const std::string& GetTitle() const { return mTitle; }

  virtual void SetTitle(const std::string& title) = 0;
  // Sets the window's icon from `width` × `height` pixels of 4 bytes each (R, G, B, A), rows
  // top to bottom. False for an empty image or when the system refuses it.
  virtual bool SetIcon(int width, int height, const std::uint8_t* rgba) = 0;
  // Full screen covers the whole desktop at its own resolution.
  virtual bool SetFullscreen(bool fullscreen) = 0;
  // Changes the size of the drawing area; a Resized event follows.
  virtual bool SetSize(int width, int height) = 0;
  virtual bool HasFocus() const = 0;
  // Sets the display gamma for red, green and blue; false when the display does not allow it.
  // The original gamma comes back when the window closes.
  virtual bool SetGamma(float gamma) = 0;
  // The distinct sizes of the 32-bit display modes whose height is at least `minHeight`.
  virtual std::vector<DisplayMode> EnumDisplayModes(int minHeight) const = 0;
  // The size of the desktop the window is on; false when there is none.
  virtual bool GetDesktopSize(int& width, int& height) const = 0;

  // Drawing. All of these do nothing without a drawing context.
  virtual void SetViewport(int x, int y, int width, int height) = 0;
  virtual void Clear(const Color& color, bool clearDepth) = 0;
  // Shows the frame drawn since the last `Present`.
  virtual void Present() = 0;
  // Reads the frame drawn so far (before `Present`) as rows of RGBA bytes, top row first.
  virtual bool ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) = 0;

  // The system's mouse pointer over the window. A picture of `width` × `height` RGBA pixels
  // (rows top to bottom) with its hot spot becomes a system cursor named by a number above 0;
  // 0 when it cannot be made. Cursor 0 is the system's own arrow. The headless window keeps the
  // state without a pointer.
  virtual int CreateCursor(int width, int height, const std::uint8_t* rgba, int hotX, int hotY);
  // Destroys a cursor this window made; the arrow comes back when it was the current one.
  virtual void DestroyCursor(int cursor);
  // Makes a cursor of this window (or 0) the pointer's picture; false for an unknown one.
  virtual bool SetCursor(int cursor);
  int GetCursor() const { return mCursor; }
  int GetCursorCount() const { return static_cast<int>(mCursors.size()); }
  virtual void ShowCursor(bool shown);
  bool IsCursorShown() const { return mCursorShown; }
  // Moves the pointer to a pixel of the drawing area.
  virtual void WarpPointer(int x, int y);
  void GetWarpedPointer(int& x, int& y) const {
    x = mWarpX;
    y = mWarpY;
  }

 protected:
  Window() = default;
  // Records a new drawing-area size and posts the Resized event.
  void Resized(int width, int height);

  int mWidth = 0;
  int mHeight = 0;
  bool mFullscreen = false;
  std::string mTitle;

 private:
  std::vector<int> mCursors;
  int mNextCursor = 1;
  int mCursor = 0;
  bool mCursorShown = true;
  int mWarpX = -1, mWarpY = -1;
};

// True when the environment variable `name` is set to a value other than "" and "0".
bool EnvironmentFlag(const char* name);

}  // namespace eng
