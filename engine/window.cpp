/*
 * Chooses the window back end and keeps the state that both back ends share. Create returns the
 * headless window when the configuration or the environment asks for it, and otherwise hands over
 * to CreateSdlWindow. The base class holds the size, the cursor numbers and the pointer state;
 * back ends pass size changes to Resized, which stores the new size before it posts the event.
 */
#include "engine/window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/events.h"

namespace eng {

std::unique_ptr<Window> CreateSdlWindow(const VideoConfig& config, std::string& error);

namespace {

class HeadlessWindow final : public Window {
 public:
  explicit HeadlessWindow(const VideoConfig& config) {
    // Sizes of 0 or less become 1, so the drawing area is never empty. The fields are set
    // directly, so opening posts no event.
    mWidth = config.width > 0 ? config.width : 1;
    mHeight = config.height > 0 ? config.height : 1;
    mFullscreen = config.fullscreen;
    mTitle = config.title;
  }

  bool IsHeadless() const override { return true; }
  void SetTitle(const std::string& title) override { mTitle = title; }
  bool SetIcon(int width, int height, const std::uint8_t* rgba) override {
    return width > 0 && height > 0 && rgba != nullptr;
  }
  bool SetFullscreen(bool fullscreen) override {
    mFullscreen = fullscreen;
    return true;
  }
  bool SetSize(int width, int height) override {
    if (width <= 0 || height <= 0) return false;
    Resized(width, height);
    return true;
  }
  bool HasFocus() const override { return true; }
  bool SetGamma(float) override { return false; }
  std::vector<DisplayMode> EnumDisplayModes(int) const override { return {}; }
  bool GetDesktopSize(int&, int&) const override { return false; }
  void SetViewport(int, int, int, int) override {}
  void Clear(const Color&, bool) override {}
  void Present() override {}
  bool ReadPixels(std::vector<std::uint8_t>&, int&, int&) override { return false; }
};

}  // namespace

void Window::Resized(int width, int height) {
  // An unchanged size posts nothing, so a back end may report the same size repeatedly.
  if (width == mWidth && height == mHeight) return;
  mWidth = width;
  mHeight = height;
  PostEvent(Event::Resize(width, height));
}

int Window::CreateCursor(int width, int height, const std::uint8_t* rgba, int /*hotX*/, int /*hotY*/) {
  if (width <= 0 || height <= 0 || rgba == nullptr) return 0;
  // Numbers only count up, so one kept after DestroyCursor does not come to name a later cursor.
  const int cursor = mNextCursor++;
  mCursors.push_back(cursor);
  return cursor;
}

void Window::DestroyCursor(int cursor) {
  const auto found = std::find(mCursors.begin(), mCursors.end(), cursor);
  if (found == mCursors.end()) return;
  mCursors.erase(found);
  if (mCursor == cursor) mCursor = 0;
}

bool Window::SetCursor(int cursor) {
  // 0 is never in the list and has to be let through separately. An unknown number leaves the
  // current cursor as it is.
  if (cursor != 0 && std::find(mCursors.begin(), mCursors.end(), cursor) == mCursors.end()) return false;
  mCursor = cursor;
  return true;
}

void Window::ShowCursor(bool shown) { mCursorShown = shown; }

void Window::WarpPointer(int x, int y) {
  mWarpX = x;
  mWarpY = y;
}

std::unique_ptr<Window> Window::Create(const VideoConfig& config, std::string& error) {
  error.clear();
  if (config.headless || EnvironmentFlag("ZUN_HEADLESS"))
    return std::make_unique<HeadlessWindow>(config);
  return CreateSdlWindow(config, error);
}

bool EnvironmentFlag(const char* name) {
  const char* value = std::getenv(name);
  // Only the exact text "0" switches a flag off; "false" or "00" counts as set.
  return value && *value && std::strcmp(value, "0") != 0;
}

}  // namespace eng
