// Engine callbacks: lists of handlers that the engine calls at fixed points of a frame.
#pragma once

#include <cstdint>
#include <vector>

namespace eng {

class Callback;
class RenderContext;
class RendererNode;

// Points inside the rendering of a context at which the render-hook callback is triggered, in
// the order in which they come.
enum RenderHook : std::uint32_t {
  kRenderHookOpaqueGeometry = 0x20,  // the context's opaque geometry is drawn
  kRenderHookDecals = 0x8000,        // decals go over the opaque geometry (the G-buffer is bound)
  kRenderHookPresent = 0x200000,     // the 3D work is done; scaled images reach the screen here
  kRenderHookOverlay = 0x800000,     // the 2D overlay (GUI, text) goes on top
};

struct CallbackData {
  Callback* sender = nullptr;            // the callback that is being triggered
  std::uint32_t renderHook = 0;          // the render-hook callback: which hook
  RenderContext* context = nullptr;      // the render-hook callback: the context being rendered
  RendererNode* rendererNode = nullptr;  // the render-begin callback: the node, or null
};

class CallbackHandler {
 public:
  virtual ~CallbackHandler() = default;
  virtual void OnHandleCallback(CallbackData& data) = 0;
};

class Callback {
 public:
  // False for null and for a handler that is already registered.
  bool Register(CallbackHandler* handler);
  // False when the handler was not registered.
  bool Deregister(CallbackHandler* handler);
  bool IsRegistered(const CallbackHandler* handler) const;
  int GetHandlerCount() const { return static_cast<int>(mHandlers.size()); }

  // Calls every handler in the order of registration. Handlers may register and deregister
  // handlers meanwhile: one deregistered before its turn is skipped, one registered is called
  // from the next trigger on.
  void Trigger(CallbackData& data);

 private:
  std::vector<CallbackHandler*> mHandlers;
};

}  // namespace eng
