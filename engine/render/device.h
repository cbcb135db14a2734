// The drawing device of the renderer. Render objects (textures, targets, mesh buffers, shader
// programs, queries) touch OpenGL only while the device is available, that is while a window
// with an OpenGL context is current. Without it (headless) they keep their descriptions and
// sizes, so everything above them runs unchanged and draws nothing.
#pragma once

#include <string>

#include "engine/callback.h"

namespace eng {

class Window;

// The notifications around a reset of the renderer (a new window, resolution or quality preset):
// `OnReleaseResources` comes before the drawing device lets its resources go, so that holders of
// device-side data free it; `OnRestoreResources` comes once the renderer is built again, so that
// they allocate and fill it anew. The data's sender is the callback being triggered.
struct DeviceCallbacks {
  Callback OnReleaseResources;
  Callback OnRestoreResources;
};
DeviceCallbacks& GetDeviceCallbacks();
// Triggers the one or the other with the callback as sender.
void TriggerReleaseResources();
void TriggerRestoreResources();

class RenderDevice {
 public:
  // Makes the device available when the window has a drawing context and reads its limits.
  // Returns whether it is available. A headless window (or none) leaves it unavailable.
  static bool Init(const Window* window);
  // Back to unavailable; objects created before must have released their GPU parts.
  static void Shutdown();
  static bool IsAvailable();

  // The OpenGL version and renderer texts ("" while unavailable).
  static const std::string& GetVersionText();
  static const std::string& GetRendererText();
  // True when 16-bit float colour targets can be rendered to (always in a 3.3 core context).
  static bool SupportsFloatTargets();
  static int GetMaxTextureSize();
  // Waits until the device has finished everything it was given (for measurements).
  static void Finish();
};

}  // namespace eng
