#include "engine/window.h"

#include <cstdlib>
#include <cstring>

#include "engine/events.h"

namespace eng {

std::unique_ptr<Window> CreateSdlWindow(const VideoConfig& config, std::string& error);

namespace {

class HeadlessWindow final : public Window {
 public:
  explicit HeadlessWindow(const VideoConfig& config) {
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
  if (width == mWidth && height == mHeight) return;
  mWidth = width;
  mHeight = height;
  PostEvent(Event::Resize(width, height));
}

std::unique_ptr<Window> Window::Create(const VideoConfig& config, std::string& error) {
  error.clear();
  if (config.headless || EnvironmentFlag("ZUN_HEADLESS"))
    return std::make_unique<HeadlessWindow>(config);
  return CreateSdlWindow(config, error);
}

bool EnvironmentFlag(const char* name) {
  const char* value = std::getenv(name);
  return value && *value && std::strcmp(value, "0") != 0;
}

}  // namespace eng
