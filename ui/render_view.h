// UIRenderView: an element showing a 3D view that the engine renders into a texture of its
// own each frame. The element owns a colour and a depth-stencil target of its laid-out size, a
// camera and a render context (with a render loop of the view's) in the application's context
// list, and draws the colour target as a screen bitmap in the layout. Derived views fill
// RenderContents with what they show.
//
// Without the drawing device the targets and the context keep their sizes and nothing is drawn.
#pragma once

#include <memory>

#include "engine/render_context.h"
#include "ui/element.h"

class ScreenBitmap;

namespace eng {
class Application;
class Camera;
class RenderTarget;
class Texture;
struct Mat4;
}  // namespace eng

// The application whose context list the views join and whose window clears their targets
// (null: the program's own). Tools without the game's application (guilab) install theirs.
void UIRenderViewSetApplication(eng::Application* app);
eng::Application* UIRenderViewGetApplication();

class UIRenderView : public UIElement {
 public:
  static constexpr float kDefaultFieldOfView = 45.0f;
  static constexpr float kNearClip = 5.0f;
  static constexpr float kFarClip = 32000.0f;
  static constexpr float kContextPriority = 100.0f;

  UIRenderView();
  ~UIRenderView() override;

  const char* GetTypeName() const override { return "UIRenderView"; }
  // Builds the targets (BuildTargets).
  bool PostLoad() override { return BuildTargets(); }
  int Draw(const UITransform& parent, int order) override;
  void OnHidden() override;
  void Sleep() override;
  void WakeUp() override;
  // Draws the view's content into the active context; nothing here.
  virtual void RenderContents() {}

  // Makes the targets of the element's size (truncated), the camera, the context (added to the
  // application's contexts) and the bitmap. False when the bitmap cannot be made. Later calls
  // keep what the first one made.
  bool BuildTargets();

  // The render loop's work for the context: nothing while asleep, else the colour target and
  // depth cleared (transparent black, 1, 0) and RenderContents.
  void RenderFrame(eng::RenderContext& context);

  // The context's projection with the picture's top row first in the target, as the overlay
  // reads textures (OpenGL would put it last).
  eng::Mat4 GetTargetProjection() const;

  int GetTargetWidth() const { return mTargetWidth; }
  int GetTargetHeight() const { return mTargetHeight; }
  float GetFieldOfView() const { return mFieldOfView; }
  ScreenBitmap* GetTargetBitmap() const { return mBitmap; }
  eng::RenderContext* GetRenderContext() const { return mContext.get(); }
  eng::Camera* GetCamera() const { return mCamera.get(); }
  eng::Texture* GetColorTarget() const { return mColor.get(); }
  eng::Texture* GetDepthTarget() const { return mDepth.get(); }
  eng::RenderTarget* GetRenderTarget() const { return mTarget.get(); }
  // RenderContents calls made by the render loop.
  int GetRenderedFrames() const { return mRenderedFrames; }

 protected:
  // A view with another field of view sets it before its targets are built.
  void SetFieldOfView(float degrees) { mFieldOfView = degrees; }

 private:
  class Loop final : public eng::RenderLoop {
   public:
    explicit Loop(UIRenderView& view) : mView(view) {}
    void Render(eng::RenderContext& context) override { mView.RenderFrame(context); }

   private:
    UIRenderView& mView;
  };

  ScreenBitmap* mBitmap = nullptr;
  float mFieldOfView = kDefaultFieldOfView;
  std::unique_ptr<eng::RenderContext> mContext;
  std::unique_ptr<eng::Camera> mCamera;
  std::shared_ptr<eng::Texture> mColor;
  std::shared_ptr<eng::Texture> mDepth;
  std::unique_ptr<eng::RenderTarget> mTarget;
  int mTargetWidth = 0, mTargetHeight = 0;
  Loop mLoop{*this};
  bool mInContextList = false;
  int mRenderedFrames = 0;
};
