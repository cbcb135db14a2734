/*
 * Renders a view into an offscreen texture through its own render context and shows that texture
 * as a bitmap in the layout. BuildTargets makes the textures, camera, context and bitmap once.
 * From then on the context's render loop calls RenderFrame to fill the colour texture, and Draw
 * places the bitmap. Sleep and WakeUp switch the context and the bitmap together, so a sleeping
 * view is neither rendered nor shown.
 */
#include "ui/render_view.h"

#include <algorithm>

#include "app/bitmap_manager.h"
#include "app/engine_app.h"
#include "baselib/console.h"
#include "engine/application.h"
#include "engine/camera.h"
#include "engine/math.h"
#include "engine/color.h"
#include "engine/render/texture.h"
#include "engine/window.h"
#include "ui/transform.h"

namespace {
eng::Application* gUIRenderViewApplication = nullptr;
}  // namespace

void UIRenderViewSetApplication(eng::Application* app) { gUIRenderViewApplication = app; }

eng::Application* UIRenderViewGetApplication() {
  return gUIRenderViewApplication != nullptr ? gUIRenderViewApplication : gApp;
}

UIRenderView::UIRenderView() = default;

UIRenderView::~UIRenderView() {
  // The list holds a plain pointer to the context, so the context must leave it before being
  // destroyed.
  if (mContext && mInContextList)
    if (eng::Application* app = UIRenderViewGetApplication()) app->GetContexts().Remove(mContext.get());
  if (mBitmap != nullptr)
    if (BitmapManager* bitmaps = BitmapManager::Get()) bitmaps->ReleaseBitmap(mBitmap);
  mBitmap = nullptr;
  // The target goes before the textures attached to it, and the context before the camera it
  // points to.
  if (mTarget) mTarget->Release();
  mTarget.reset();
  mDepth.reset();
  mColor.reset();
  mContext.reset();
  mCamera.reset();
}

bool UIRenderView::BuildTargets() {
  // An existing context marks the build as done even if it failed, so a later call repeats the
  // first result without trying again.
  if (mContext) return mBitmap != nullptr;
  // The layout's size in virtual units, whatever the window's size.
  // (An unset size counts as none.)
  mTargetWidth = std::max(0, static_cast<int>(GetWidth()));
  mTargetHeight = std::max(0, static_cast<int>(GetHeight()));

  mColor = std::make_shared<eng::Texture>("UIRenderView target");
  mDepth = std::make_shared<eng::Texture>("UIRenderView depth");
  const bool made = mColor->Create2D(mTargetWidth, mTargetHeight, eng::TextureFormat::RGBA8) &&
                    mDepth->Create2D(mTargetWidth, mTargetHeight, eng::TextureFormat::Depth24Stencil8);
  mTarget = std::make_unique<eng::RenderTarget>();
  if (made) {
    eng::Texture* colors[1] = {mColor.get()};
    mTarget->Create(colors, 1, mDepth.get());
  }

  mCamera = std::make_unique<eng::Camera>();
  mContext = std::make_unique<eng::RenderContext>("UIRenderView");
  mContext->SetCamera(mCamera.get());
  mContext->SetFieldOfView(0.0f, mFieldOfView);
  mContext->SetSize(mTargetWidth, mTargetHeight);
  mContext->SetClipPlanes(kNearClip, kFarClip);
  mContext->SetPriority(kContextPriority);
  mContext->SetRenderLoop(&mLoop);
  // The view draws into its own targets from the scene alone.
  mContext->SetStandalone(true);
  // A view already asleep when built starts disabled, and WakeUp enables it.
  mContext->SetEnabled(!IsSleeping());
  if (eng::Application* app = UIRenderViewGetApplication()) mInContextList = app->GetContexts().Add(mContext.get());

  BitmapManager* bitmaps = BitmapManager::Get();
  mBitmap = made && bitmaps != nullptr ? bitmaps->CreateBitmapFromTexture(mColor) : nullptr;
  if (mBitmap == nullptr) {
    BLConsolePrintf("?UIRenderView::BuildTargets(): cannot make the bitmap of a %d x %d view", mTargetWidth,
                    mTargetHeight);
    return false;
  }
  return true;
}

void UIRenderView::RenderFrame(eng::RenderContext& context) {
  if (IsSleeping()) return;
  eng::Application* app = UIRenderViewGetApplication();
  if (app != nullptr && app->GetCurrentContext() != &context) app->ActivateContext(&context);
  eng::Window* window = app != nullptr ? app->GetWindow() : nullptr;
  // Bound before the clear, so that the clear falls on the view's own target and not on the one
  // bound before.
  if (mTarget && mTarget->IsCreated()) mTarget->Bind();
  if (window != nullptr) window->Clear(eng::Color{0, 0, 0, 0}, true);
  ++mRenderedFrames;
  RenderContents();
  // The frame's other contexts draw into the window again.
  if (window != nullptr && mTarget && mTarget->IsCreated())
    eng::RenderTarget::BindWindow(window->GetWidth(), window->GetHeight());
}

eng::Mat4 UIRenderView::GetTargetProjection() const {
  eng::Mat4 flip;
  // Negates y after projection: a point at clip height 0.5 lands at -0.5. This also reverses the
  // winding of triangles, which matters to contents that cull faces.
  flip(1, 1) = -1.0f;
  return mContext ? flip * mContext->GetProjectionMatrix() : flip;
}

int UIRenderView::Draw(const UITransform& parent, int order) {
  // Returns the order unchanged when nothing is drawn, so a layer number is used up only by a
  // visible picture.
  if (IsSleeping() || mBitmap == nullptr) return order;
  UITransform t = GetTransform();
  t.Combine(parent);
  const UITransform& own = GetTransform();
  t.DrawBitmap(mBitmap, own.mLeft, own.mTop, GetWidth(), GetHeight(), BLColor(255, 255, 255, 255), false);
  mBitmap->SetLayer(order);
  return order + 1;
}

void UIRenderView::OnHidden() {
  if (mBitmap != nullptr) mBitmap->SetVisible(false);
  if (mContext) mContext->SetEnabled(false);
}

void UIRenderView::Sleep() {
  UIElement::Sleep();
  // Draw returns early for a sleeping view without hiding the bitmap, so it has to be hidden here.
  if (mBitmap != nullptr) mBitmap->SetVisible(false);
  if (mContext) mContext->SetEnabled(false);
}

void UIRenderView::WakeUp() {
  UIElement::WakeUp();
  if (mBitmap != nullptr) mBitmap->SetVisible(true);
  if (mContext) mContext->SetEnabled(true);
}
