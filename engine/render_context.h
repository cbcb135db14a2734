// Render contexts: one view of the scene each (camera, field of view, clip planes, target size)
// with a priority that orders them within a frame, and the lists that hold them.
#pragma once

#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/color.h"

namespace eng {

class RenderContext;

// What a context draws. A context without one only clears (when asked) and triggers its
// presentation and overlay hooks.
class RenderLoop {
 public:
  virtual ~RenderLoop() = default;
  virtual void Render(RenderContext& context) = 0;
};

class RenderContext {
 public:
  explicit RenderContext(std::string name = {}) : mName(std::move(name)) {}

  const std::string& GetName() const { return mName; }

  // Lower priorities render first.
  void SetPriority(float priority) { mPriority = priority; }
  float GetPriority() const { return mPriority; }

  void SetCamera(Camera* camera) { mCamera = camera; }
  Camera* GetCamera() const { return mCamera; }

  // Angles in degrees; 0 for one of them derives it from the other and the aspect ratio.
  void SetFieldOfView(float fovX, float fovY) {
    mFovX = fovX;
    mFovY = fovY;
  }
  void GetFieldOfView(float& fovX, float& fovY) const {
    fovX = mFovX;
    fovY = mFovY;
  }
  // The field of view with both angles filled in for the context's size.
  void GetFinalFieldOfView(float& fovX, float& fovY) const;

  void SetClipPlanes(float nearClip, float farClip) {
    mNear = nearClip;
    mFar = farClip;
  }
  float GetNearClip() const { return mNear; }
  float GetFarClip() const { return mFar; }

  // The size of the target in pixels.
  void SetSize(int width, int height) {
    mWidth = width;
    mHeight = height;
  }
  int GetWidth() const { return mWidth; }
  int GetHeight() const { return mHeight; }

  void SetRenderLoop(RenderLoop* loop) { mLoop = loop; }
  RenderLoop* GetRenderLoop() const { return mLoop; }

  // Clearing of the target before the context draws.
  void SetClear(bool clear, const Color& color = {}) {
    mClear = clear;
    mClearColor = color;
  }
  bool GetClear() const { return mClear; }
  const Color& GetClearColor() const { return mClearColor; }

  // Contexts that are not enabled are skipped.
  void SetEnabled(bool enabled) { mEnabled = enabled; }
  bool IsEnabled() const { return mEnabled; }

  // A context that draws into a target of its own from nothing else of the frame (a 3D view of
  // the GUI): a frame that draws nothing else may still render it alone
  // (Application::RenderStandaloneContexts).
  void SetStandalone(bool standalone) { mStandalone = standalone; }
  bool IsStandalone() const { return mStandalone; }

  // OpenGL projection of the context (see PerspectiveMatrix).
  Mat4 GetProjectionMatrix() const;
  // The frustum of the context's camera; false (frustum untouched) without a camera.
  bool GetViewFrustum(Frustum& frustum) const;

 private:
  std::string mName;
  float mPriority = 0.0f;
  Camera* mCamera = nullptr;
  float mFovX = 0.0f, mFovY = 45.0f;
  float mNear = 5.0f, mFar = 32000.0f;
  int mWidth = 0, mHeight = 0;
  RenderLoop* mLoop = nullptr;
  bool mClear = false;
  Color mClearColor;
  bool mEnabled = true;
  bool mStandalone = false;
};

// Contexts kept in the order of their priorities (equal priorities in the order of adding).
// The list does not own them.
class RenderContextList {
 public:
  // False for null and for a context already in the list.
  bool Add(RenderContext* context);
  bool Remove(RenderContext* context);
  void RemoveAll() { mContexts.clear(); }
  bool Contains(const RenderContext* context) const;
  // Sorts again after priorities have changed.
  void Sort();

  int GetCount() const { return static_cast<int>(mContexts.size()); }
  RenderContext* Get(int index) const { return mContexts[static_cast<std::size_t>(index)]; }
  // The contexts with lowest <= priority < highest, in order.
  std::vector<RenderContext*> GetRange(float lowest, float highest) const;

 private:
  std::vector<RenderContext*> mContexts;
};

}  // namespace eng
