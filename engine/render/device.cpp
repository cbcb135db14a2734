/*
 * Tracks whether OpenGL may be used and keeps what the driver told about itself. Init fills one
 * shared state from the current context and Shutdown resets it, so the getters answer from memory
 * without calling OpenGL. The callbacks live apart from that state and keep their contents through
 * both calls.
 */
#include "engine/render/device.h"

#include <cstdio>
#include <set>
#include <string>

#include "engine/render/gl_internal.h"
#include "engine/render/report.h"
#include "engine/window.h"

namespace eng {

namespace {

// Read by destructors of static objects too, so it is a plain flag that is never destroyed.
bool gAvailable = false;

struct DeviceState {
  std::string version;
  std::string renderer;
  int maxTextureSize = 0;
};

// Built on first use. The text getters return references into it, so a held reference shows the
// new contents after Init or Shutdown.
DeviceState& CurrentDeviceState() {
  static DeviceState state;
  return state;
}

// glGetString answers null on an error, and a std::string must not be built from null.
std::string GlString(GLenum name) {
  const GLubyte* text = glGetString(name);
  return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

}  // namespace

bool RenderDevice::Init(const Window* window) {
  DeviceState& state = CurrentDeviceState();
  if (!window || window->IsHeadless()) {
    // A failed Init also wipes what an earlier successful one stored.
    state = DeviceState{};
    gAvailable = false;
    return false;
  }
  gAvailable = true;
  state.version = GlString(GL_VERSION);
  state.renderer = GlString(GL_RENDERER);
  GLint size = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
  state.maxTextureSize = size;
  gl::CheckErrors("RenderDevice::Init");
  return true;
}

void RenderDevice::Shutdown() {
  gAvailable = false;
  CurrentDeviceState() = DeviceState{};
}

bool RenderDevice::IsAvailable() { return gAvailable; }

const std::string& RenderDevice::GetVersionText() { return CurrentDeviceState().version; }

const std::string& RenderDevice::GetRendererText() { return CurrentDeviceState().renderer; }

bool RenderDevice::SupportsFloatTargets() { return gAvailable; }

int RenderDevice::GetMaxTextureSize() { return CurrentDeviceState().maxTextureSize; }

void RenderDevice::Finish() {
  if (gAvailable) glFinish();
}

DeviceCallbacks& GetDeviceCallbacks() {
  static DeviceCallbacks callbacks;
  return callbacks;
}

void TriggerReleaseResources() {
  CallbackData data;
  data.sender = &GetDeviceCallbacks().OnReleaseResources;
  data.sender->Trigger(data);
}

void TriggerRestoreResources() {
  CallbackData data;
  data.sender = &GetDeviceCallbacks().OnRestoreResources;
  data.sender->Trigger(data);
}

namespace gl {

bool CheckErrors(const char* where) {
  bool clean = true;
  // A lost context keeps answering errors; a bounded loop never hangs on it.
  for (int i = 0; i < 16; ++i) {
    const GLenum error = glGetError();
    if (error == GL_NO_ERROR) break;
    clean = false;
    // Shared by all calls: GL_INVALID_ENUM (0x0500) from Init gives the key
    // "RenderDevice::Init:1280". A repeat is still cleared and returns false, but is not reported
    // again.
    static std::set<std::string> reported;
    const std::string key = std::string(where) + ":" + std::to_string(error);
    if (reported.insert(key).second) Report(kReportWarning, "OpenGL error 0x%04x in %s", error, where);
  }
  return clean;
}

}  // namespace gl

}  // namespace eng
