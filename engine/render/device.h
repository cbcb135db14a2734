// The drawing device of the renderer. Render objects (textures, targets, mesh buffers, shader
// programs, queries) touch OpenGL only while the device is available, that is while a window
// with an OpenGL context is current. Without it (headless) they keep their descriptions and
// sizes, so everything above them runs unchanged and draws nothing.
#pragma once

#include <string>

namespace eng {

class Window;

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
