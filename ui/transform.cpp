/*
 * Turns an element's local rectangle, anchor, offset, rotation and colour into absolute ones and
 * draws bitmaps and text clipped to that rectangle. Combine folds the parent's values into the
 * child, so a parent must be combined before its children; DrawBitmap and DrawText then read the
 * result. Both widen a running drawn rectangle, which GetDrawnSize measures and Combine empties.
 * One shared window area decides how far screen-covering elements grow and edge-bound ones shift.
 */
#include "ui/transform.h"

#include <algorithm>
#include <cmath>

#include "app/bitmap_manager.h"
#include "app/text_manager.h"
#include "engine/overlay/overlay.h"

void UITransform::SetAnchor(float x, float y) {
  mAnchorX = x;
  mAnchorY = y;
  RebuildMatrix();
}

void UITransform::SetRotation(float degrees) {
  mRotation = degrees;
  RebuildMatrix();
}

// Overwrites the whole matrix, including a product left by Combine, so anchor and rotation must be
// set before combining. At 90 degrees c is 0 and s is -1, which maps (1, 0) to (anchorX, anchorY -
// 1).
void UITransform::RebuildMatrix() {
  // A turn by -rotation followed by the translation by the anchor.
  const float radians = -mRotation * 3.14159265358979f / 180.0f;
  const float c = std::cos(radians), s = std::sin(radians);
  const float m[9] = {c, -s, mAnchorX, s, c, mAnchorY, 0.0f, 0.0f, 1.0f};
  std::copy(m, m + 9, mMatrix);
}

namespace {

UIWindowArea gUIWindowArea;

// The rectangle grown to the whole window when it covers the logical screen.
void UICoverWindow(float& x0, float& y0, float& x1, float& y1) {
  if (!UICoversLogicalScreen(x0, y0, x1, y1)) return;
  x0 = std::min(x0, gUIWindowArea.left);
  y0 = std::min(y0, gUIWindowArea.top);
  x1 = std::max(x1, gUIWindowArea.Right());
  y1 = std::max(y1, gUIWindowArea.Bottom());
}

// How far an element kept to a screen edge moves: to the window's edge from the logical
// screen's (0 for no edge, and on an axis where the window has no band).
float UIBandShift(int edge, float windowMin, float windowMax, float screenSize) {
  if (edge == kUIEdgeMin) return std::min(windowMin, 0.0f);
  if (edge == kUIEdgeMax) return std::max(windowMax - screenSize, 0.0f);
  return 0.0f;
}

}  // namespace

void UISetWindowArea(const UIWindowArea& area) { gUIWindowArea = area; }
const UIWindowArea& UIGetWindowArea() { return gUIWindowArea; }

bool UICoversLogicalScreen(float left, float top, float right, float bottom) {
  return left <= 0.0f && top <= 0.0f && right >= eng::kGuiScreenWidth && bottom >= eng::kGuiScreenHeight;
}

// Works in place by adding the parent's values, so a second call on the same transform would add
// them twice. The rectangle is taken from the old anchor and offset, before those are summed.
void UITransform::Combine(const UITransform& parent) {
  const float shiftX = UIBandShift(mScreenEdgeX, gUIWindowArea.left, gUIWindowArea.Right(), eng::kGuiScreenWidth);
  const float shiftY = UIBandShift(mScreenEdgeY, gUIWindowArea.top, gUIWindowArea.Bottom(), eng::kGuiScreenHeight);
  float x0 = GetAbsoluteLeft() + parent.mAnchorX + parent.mOffsetX + shiftX;
  float y0 = GetAbsoluteTop() + parent.mAnchorY + parent.mOffsetY + shiftY;
  float x1 = x0 + mWidth, y1 = y0 + mHeight;
  float px0 = parent.GetAbsoluteLeft(), py0 = parent.GetAbsoluteTop();
  float px1 = px0 + parent.mWidth, py1 = py0 + parent.mHeight;
  mBandShiftX = parent.mBandShiftX + shiftX;
  mBandShiftY = parent.mBandShiftY + shiftY;
  if (UICoversLogicalScreen(x0, y0, x1, y1)) {
    // The grown rectangle is still cut by the parent's below, so a covering child reaches into the
    // window's bands only as far as its parent does.
    UICoverWindow(x0, y0, x1, y1);
  } else {
    // Anything else stays on the logical screen (moved with a window kept to a screen edge): a
    // window slid off it is not seen in a band.
    px0 = std::max(px0, mBandShiftX);
    py0 = std::max(py0, mBandShiftY);
    px1 = std::min(px1, eng::kGuiScreenWidth + mBandShiftX);
    py1 = std::min(py1, eng::kGuiScreenHeight + mBandShiftY);
  }
  const float left = std::max(x0, px0), top = std::max(y0, py0);
  const float right = std::min(x1, px1);
  const float bottom = std::min(y1, py1);
  mAnchorX += parent.mAnchorX;
  mAnchorY += parent.mAnchorY;
  mOffsetX += parent.mOffsetX + shiftX;
  mOffsetY += parent.mOffsetY + shiftY;
  mLeft = left - mAnchorX - mOffsetX;
  mTop = top - mAnchorY - mOffsetY;
  // Negative when child and parent do not overlap: a child from 120 to 150 in a parent ending at
  // 100 gets width -20, and Contains then rejects every point.
  mWidth = right - left;
  mHeight = bottom - top;
  mRotation += parent.mRotation;
  float product[9];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      float sum = 0.0f;
      // With the parent on the left, a point goes through the child's own matrix first, then the
      // parent's.
      for (int k = 0; k < 3; ++k) sum += parent.mMatrix[r * 3 + k] * mMatrix[k * 3 + c];
      product[r * 3 + c] = sum;
    }
  std::copy(product, product + 9, mMatrix);
  mColor.Modulate(parent.mColor);
  ResetDrawnBounds();
}

// Truncation goes towards zero, so a point less than one unit before the left or top edge still
// counts as inside. With left 10 and width 20, x 9.5 gives 0 and hits, while x 30 gives 20 and
// misses.
bool UITransform::Contains(float x, float y) const {
  const float dx = std::trunc(x - GetAbsoluteLeft());
  const float dy = std::trunc(y - GetAbsoluteTop());
  return dx >= 0.0f && dx < mWidth && dy >= 0.0f && dy < mHeight;
}

// A minimum above the maximum means nothing drawn yet: the first drawn rectangle replaces both,
// and until then GetDrawnSize clamps the negative difference to 0.
void UITransform::ResetDrawnBounds() {
  mDrawnMinX = mDrawnMinY = 1e8f;
  mDrawnMaxX = mDrawnMaxY = -1e8f;
}

void UITransform::SetUnclipped() {
  mLeft = -2048.0f - mAnchorX - mOffsetX;
  mTop = -1536.0f - mAnchorY - mOffsetY;
  mWidth = 4096.0f;
  mHeight = 3072.0f;
}

void UITransform::GetDrawnSize(float& width, float& height) const {
  width = std::max(0.0f, mDrawnMaxX - mDrawnMinX);
  height = std::max(0.0f, mDrawnMaxY - mDrawnMinY);
}

void UITransform::DrawBitmap(ScreenBitmap* bitmap, float x, float y, float width, float height, const BLColor& color,
                             bool snap) const {
  if (bitmap == nullptr) return;
  // The negated comparisons also catch a NaN size, which would otherwise reach the divisions
  // below.
  if (IsEmpty() || !(width > 0.0f) || !(height > 0.0f)) {
    bitmap->SetVisible(false);
    return;
  }
  const float clipX0 = GetAbsoluteLeft(), clipY0 = GetAbsoluteTop();
  float qx0 = mAnchorX + mOffsetX + x, qy0 = mAnchorY + mOffsetY + y;
  // A fill (a texture of at most 64 × 64 texels, no picture) over the whole logical screen is a
  // veil: it covers the whole window.
  float tw = 0.0f, th = 0.0f;
  bitmap->GetTextureSize(tw, th);
  if (tw <= 64.0f && th <= 64.0f) {
    float qx1 = qx0 + width, qy1 = qy0 + height;
    UICoverWindow(qx0, qy0, qx1, qy1);
    width = qx1 - qx0;
    height = qy1 - qy0;
  }
  float vx0 = std::max(qx0, clipX0), vy0 = std::max(qy0, clipY0);
  float vx1 = std::min(qx0 + width, clipX0 + mWidth), vy1 = std::min(qy0 + height, clipY0 + mHeight);
  if (vx1 <= vx0 || vy1 <= vy0) {
    bitmap->SetVisible(false);
    return;
  }
  // The visible part of the picture, in proportion to the texture's size over the quad's.
  const float sx = tw / width, sy = th / height;
  // With a texture 256 texels wide on a quad 128 wide, sx is 2; a quad at 10 clipped at 30 starts
  // reading at texel 40.
  bitmap->SetSourceRect((vx0 - qx0) * sx, (vy0 - qy0) * sy, (vx1 - qx0) * sx, (vy1 - qy0) * sy);
  // Snapping follows the choice of the source rectangle, so it moves the quad but not the texels
  // shown. A span from 10.6 to 20.4 becomes 10 to 19, and a visible strip under one unit wide or
  // high is hidden.
  if (snap) {
    vx0 = std::floor(vx0);
    vy0 = std::floor(vy0);
    vx1 = vx0 + std::floor(vx1 - vx0);
    vy1 = vy0 + std::floor(vy1 - vy0);
    if (vx1 <= vx0 || vy1 <= vy0) {
      bitmap->SetVisible(false);
      return;
    }
  }
  bitmap->SetPosition(vx0, vy0);
  bitmap->SetDrawSize(vx1 - vx0, vy1 - vy0);
  BLColor tint = color;
  tint.Modulate(mColor);
  bitmap->SetColorRef(tint);
  bitmap->SetRotation(mRotation);
  bitmap->SetVisible(true);
  mDrawnMinX = std::min(mDrawnMinX, vx0);
  mDrawnMinY = std::min(mDrawnMinY, vy0);
  mDrawnMaxX = std::max(mDrawnMaxX, vx1);
  mDrawnMaxY = std::max(mDrawnMaxY, vy1);
}

void UITransform::DrawText(const char16_t* text, const char16_t* font, float textHeight, float charSpacing,
                           float lineSpacing, const BLColor& color, int order, float x, float y, float width,
                           float height, int hAlign, int vAlign) const {
  TextManager* texts = TextManager::Get();
  if (texts == nullptr || text == nullptr || *text == 0) return;
  texts->SetFont(BLWString(font != nullptr ? font : u""));
  BLColor tint = color;
  tint.Modulate(mColor);
  texts->SetColor(tint);
  if (vAlign == 3)
    texts->SetTextPixelHeight(height);
  else
    texts->SetTextHeight(textHeight);
  texts->SetCharSpacing(charSpacing);
  texts->SetLineSpacing(lineSpacing);
  const float lineHeight = texts->GetTextHeight();
  const float textWidth = texts->GetTextWidth(text);
  float left = mAnchorX + mOffsetX + x, top = mAnchorY + mOffsetY + y;
  // A text 60 wide in a box 100 wide moves by 20 when centred and by 40 at the right; a wider text
  // sticks out of the box, since the clip is the element's rectangle.
  if (hAlign == 1) left += (width - textWidth) * 0.5f;
  if (hAlign == 2) left += width - textWidth;
  if (vAlign == 1) top += (height - lineHeight) * 0.5f;
  if (vAlign == 2) top += height - lineHeight;
  const float clipX = GetAbsoluteLeft(), clipY = GetAbsoluteTop();
  texts->DrawText(left, top, order, mRotation, clipX, clipY, mWidth, mHeight, text);
  const float x0 = std::max(left, clipX), y0 = std::max(top, clipY);
  const float x1 = std::min(left + textWidth, clipX + mWidth), y1 = std::min(top + lineHeight, clipY + mHeight);
  if (x1 <= x0 || y1 <= y0) return;
  mDrawnMinX = std::min(mDrawnMinX, x0);
  mDrawnMinY = std::min(mDrawnMinY, y0);
  mDrawnMaxX = std::max(mDrawnMaxX, x1);
  mDrawnMaxY = std::max(mDrawnMaxY, y1);
}
