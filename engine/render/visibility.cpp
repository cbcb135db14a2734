/*
 * Copies a context's view settings into the collector, as the input of the next determination.
 */
#include "engine/render/visibility.h"

#include "engine/render_context.h"

namespace eng {

void VisibilityCollector::SetFromContext(const RenderContext& context, std::uint32_t renderFlags) {
  // Flags 0x1 and 0x8000 together leave the mask 0xFA.
  mFilterMask = (renderFlags & kRenderFlagNoFilterBit0) ? 0xFEu : 0xFFu;
  if (renderFlags & kRenderFlagNoFilterBit1) mFilterMask &= ~0x2u;
  if (renderFlags & kRenderFlagNoFilterBit2) mFilterMask &= ~0x4u;
  if (renderFlags & kRenderFlagNoFilterBit3) mFilterMask &= ~0x8u;
  // Only the address is kept, so the context must outlive its use here.
  mContext = &context;
  mLodReference = &context;
  context.GetFinalFieldOfView(mFovX, mFovY);
  mNear = context.GetNearClip();
  mFar = context.GetFarClip();
  // Without a camera the previous volume stays.
  if (const Camera* camera = context.GetCamera())
    mFrustum.SetPerspective(camera->GetPosition(), camera->GetRotation(), mFovX, mFovY, mNear, mFar);
}

}  // namespace eng
