// A small window with the drawing device for benchmarks that draw, when a display is there (run
// them under xvfb-run); without one the application stays uninitialised and nothing is drawn.
#pragma once

#include <cstdlib>

#include "engine/application.h"
#include "engine/render/device.h"
#include "engine/window.h"

namespace benchdevice {

// Opens a 320 x 240 window titled `title` on the application and the drawing device on it;
// true when the device is up.
inline bool OpenDrawingDevice(eng::Application& app, const char* title) {
  if (std::getenv("DISPLAY") == nullptr) return false;
  unsetenv("ZUN_HEADLESS");
  eng::VideoConfig config;
  config.width = 320;
  config.height = 240;
  config.vsync = false;
  config.title = title;
  return app.InitEngine(config) && app.GetWindow() != nullptr && !app.GetWindow()->IsHeadless() &&
         eng::RenderDevice::Init(app.GetWindow());
}

}  // namespace benchdevice
