/*
 * Resolves a context's view for drawing and keeps a list of contexts in priority order. Projection
 * and frustum both go through GetFinalFieldOfView, so they agree on the angles.
 */
#include "engine/render_context.h"

#include <algorithm>

namespace eng {

void RenderContext::GetFinalFieldOfView(float& fovX, float& fovY) const {
  // A context without a size yet counts as square, which avoids dividing by zero.
  const float aspect =
      mWidth > 0 && mHeight > 0 ? static_cast<float>(mWidth) / static_cast<float>(mHeight) : 1.0f;
  ResolveFieldOfView(mFovX, mFovY, aspect, fovX, fovY);
}

Mat4 RenderContext::GetProjectionMatrix() const {
  float fovX = 0.0f, fovY = 0.0f;
  GetFinalFieldOfView(fovX, fovY);
  return PerspectiveMatrix(fovX, fovY, mNear, mFar);
}

bool RenderContext::GetViewFrustum(Frustum& frustum) const {
  if (!mCamera) return false;
  float fovX = 0.0f, fovY = 0.0f;
  GetFinalFieldOfView(fovX, fovY);
  frustum.Set(mCamera->GetPosition(), mCamera->GetRotation(), fovX, fovY, mNear, mFar);
  return true;
}

bool RenderContextList::Add(RenderContext* context) {
  if (!context || Contains(context)) return false;
  mContexts.push_back(context);
  // Sorting on each insertion keeps the list ordered; the stable sort leaves equal priorities as
  // they were added. Changing a priority later needs a call to Sort.
  Sort();
  return true;
}

bool RenderContextList::Remove(RenderContext* context) {
  const auto it = std::find(mContexts.begin(), mContexts.end(), context);
  if (it == mContexts.end()) return false;
  // Erasing keeps the order of the rest, so no sorting is needed.
  mContexts.erase(it);
  return true;
}

bool RenderContextList::Contains(const RenderContext* context) const {
  return std::find(mContexts.begin(), mContexts.end(), context) != mContexts.end();
}

void RenderContextList::Sort() {
  std::stable_sort(mContexts.begin(), mContexts.end(), [](const RenderContext* a, const RenderContext* b) {
    return a->GetPriority() < b->GetPriority();
  });
}

std::vector<RenderContext*> RenderContextList::GetRange(float lowest, float highest) const {
  std::vector<RenderContext*> out;
  for (RenderContext* context : mContexts)
    if (context->GetPriority() >= lowest && context->GetPriority() < highest) out.push_back(context);
  return out;
}

}  // namespace eng
