/*
 * Collects 2D draws into one pending batch and hands it to the back end when a draw with other
 * properties arrives or the frame ends. The draw methods get their batch from Target, which
 * flushes the old one if it does not match, and End flushes what is left. Layer and transform are
 * read when a draw is made, so they must be set before it; Begin resets the transform but not the
 * layer, which carries over.
 */
#include "engine/overlay/overlay.h"

#include <algorithm>
#include <cstddef>

#include "engine/render/texture.h"

namespace eng {

namespace {

float gOverlayGamma = 1.0f;

}  // namespace

void SetOverlayGamma(float gamma) {
  // NaN and infinity fail this test and leave the old value; zero is refused because the GL back
  // end divides by the gamma.
  if (gamma > 0.0f && gamma < 1e30f) gOverlayGamma = gamma;
}

float GetOverlayGamma() { return gOverlayGamma; }

OverlayTransform GuiScreenMapping(float width, float height) {
  OverlayTransform mapping;
  // Negated comparisons, so that NaN sizes also give the identity.
  if (!(width > 0.0f) || !(height > 0.0f)) return mapping;
  // The smaller ratio keeps the whole GUI inside: 1920 × 1080 gives min(1.875, 1.40625) = 1.40625,
  // a picture 1440 wide, so offsetX = 240 and offsetY = 0.
  mapping.scale = std::min(width / kGuiScreenWidth, height / kGuiScreenHeight);
  mapping.offsetX = (width - kGuiScreenWidth * mapping.scale) * 0.5f;
  mapping.offsetY = (height - kGuiScreenHeight * mapping.scale) * 0.5f;
  return mapping;
}

void Overlay::Begin(int width, int height) {
  mBatch.vertices.clear();
  mBatchCount = 0;
  mWidth = width;
  mHeight = height;
  mTransform = OverlayTransform{};
  mDrawing = true;
  OnBegin();
}

void Overlay::End() {
  if (!mDrawing) return;
  Flush();
  OnEnd();
  mDrawing = false;
}

OverlayBatch& Overlay::Target(const Texture* texture, const OverlayState& state, const TechniquePass* pass,
                              const OverlayExtraTextures& extra) {
  // Collected vertices must go out before the fields below are overwritten, or they would be drawn
  // with the new draw's texture and state. An empty batch just takes the new properties.
  if (!mBatch.vertices.empty() && (mBatch.texture != texture || mBatch.pass != pass || !(mBatch.state == state) ||
                                   mBatch.layer != mLayer || !(mBatch.extra == extra)))
    Flush();
  mBatch.texture = texture;
  mBatch.pass = pass;
  mBatch.state = state;
  mBatch.layer = mLayer;
  mBatch.extra = extra;
  return mBatch;
}

void Overlay::Flush() {
  if (mBatch.vertices.empty()) return;
  DrawBatch(mBatch);
  ++mBatchCount;
  mBatch.vertices.clear();
}

void Overlay::DrawQuad(const Texture* texture, float x0, float y0, float x1, float y1, float s0, float t0, float s1,
                       float t1, const Color& color, const OverlayState& state, const TechniquePass* pass,
                       const OverlayExtraTextures& extra) {
  if (!mDrawing) return;
  OverlayBatch& batch = Target(texture, state, pass, extra);
  const float k = mTransform.scale;
  x0 = x0 * k + mTransform.offsetX;
  x1 = x1 * k + mTransform.offsetX;
  y0 = y0 * k + mTransform.offsetY;
  y1 = y1 * k + mTransform.offsetY;
  const OverlayVertex topLeft{x0, y0, s0, t0, color};
  const OverlayVertex topRight{x1, y0, s1, t0, color};
  const OverlayVertex bottomLeft{x0, y1, s0, t1, color};
  const OverlayVertex bottomRight{x1, y1, s1, t1, color};
  batch.vertices.insert(batch.vertices.end(), {topLeft, bottomLeft, topRight, topRight, bottomLeft, bottomRight});
}

void Overlay::DrawSolidQuad(float x0, float y0, float x1, float y1, const Color& color, const OverlayState& state) {
  DrawQuad(nullptr, x0, y0, x1, y1, 0.0f, 0.0f, 1.0f, 1.0f, color, state);
}

void Overlay::DrawTriangles(const Texture* texture, const OverlayVertex* vertices, int count,
                            const OverlayState& state, const TechniquePass* pass) {
  if (!mDrawing || vertices == nullptr || count < 3) return;
  count -= count % 3;
  OverlayBatch& batch = Target(texture, state, pass);
  const std::size_t first = batch.vertices.size();
  batch.vertices.insert(batch.vertices.end(), vertices, vertices + count);
  // Only the copies from `first` on are transformed; the caller's array and earlier draws in the
  // batch keep their positions.
  if (mTransform == OverlayTransform{}) return;
  for (std::size_t i = first; i < batch.vertices.size(); ++i) {
    batch.vertices[i].x = batch.vertices[i].x * mTransform.scale + mTransform.offsetX;
    batch.vertices[i].y = batch.vertices[i].y * mTransform.scale + mTransform.offsetY;
  }
}

void RecordingOverlay::DrawBatch(const OverlayBatch& batch) {
  Batch copy;
  copy.texture = batch.texture;
  // Copied as text, so tests can still read it after the texture is gone.
  if (batch.texture) copy.textureName = batch.texture->GetName();
  copy.pass = batch.pass;
  copy.state = batch.state;
  copy.layer = batch.layer;
  copy.extra = batch.extra;
  copy.vertices = batch.vertices;
  mBatches.push_back(std::move(copy));
}

}  // namespace eng
