// UITransform: position, size, rotation and colour of an element, combined down the parent chain
// for drawing and hit tests. Every coordinate is in the GUI's logical screen of 1024 × 768 units
// (engine/overlay/overlay.h maps it into the window), so one unit is one "pixel" of the layout.
#pragma once

#include "baselib/color.h"

class ScreenBitmap;

// The window in the logical screen's units: wider or taller than 1024 × 768 when the window's
// shape leaves bands beside or above the pillarboxed logical screen (left or top then below 0).
// The UI manager sets it each frame; until then it is the logical screen.
struct UIWindowArea {
  float left = 0.0f, top = 0.0f, width = 1024.0f, height = 768.0f;
  float Right() const { return left + width; }
  float Bottom() const { return top + height; }
};
void UISetWindowArea(const UIWindowArea& area);
const UIWindowArea& UIGetWindowArea();
// Whether the rectangle covers the whole logical screen: a veil or a click catcher, which then
// covers the whole window, bands included.
bool UICoversLogicalScreen(float left, float top, float right, float bottom);

// The edge of the window that a window placed at an edge of the logical screen keeps to, on
// each axis: none (it stays where the logical screen puts it), the left or top edge (min) or
// the right or bottom edge (max).
enum UIScreenEdge : int { kUIEdgeNone = 0, kUIEdgeMin = -1, kUIEdgeMax = 1 };

class UITransform {
 public:
  UITransform() = default;

  // Anchors add, offsets add, the rectangle becomes the intersection of this one's absolute
  // rectangle (grown to the whole window when it covers the logical screen) with the parent's,
  // rotations add, matrices multiply, colours multiply, and the drawn bounds reset. A transform
  // kept to a screen edge moves by the width (or height) of the band beside that edge, it and
  // what lies in it, and the logical screen that clips them moves with them.
  void Combine(const UITransform& parent);

  void SetAnchor(float x, float y);
  void SetRotation(float degrees);
  float GetRotation() const { return mRotation; }
  // Absolute rectangle origin: anchor + offset + left/top.
  float GetAbsoluteLeft() const { return mAnchorX + mOffsetX + mLeft; }
  float GetAbsoluteTop() const { return mAnchorY + mOffsetY + mTop; }
  bool IsEmpty() const { return mWidth <= 0.0f || mHeight <= 0.0f; }
  // Whether the point lies in the rectangle (0 <= trunc(p - origin) < size on both axes).
  bool Contains(float x, float y) const;

  // Draws the bitmap's quad (x, y, width, height relative to anchor + offset) clipped to the
  // rectangle, tinted by `color` modulated by the transform's colour; hides the bitmap when
  // nothing of it is visible. The caller gives the bitmap its layer.
  void DrawBitmap(ScreenBitmap* bitmap, float x, float y, float width, float height, const BLColor& color,
                  bool snap) const;
  // One line of text in the box (x, y, width, height relative to anchor + offset) with the
  // font, text height (relative to the font's line height), spacings and `color` modulated by
  // the transform's colour, at the draw order; aligned horizontally and vertically (0 min,
  // 1 centre, 2 max; vertically 3 makes the text as high as the box), clipped to the rectangle
  // and turned by the rotation. The drawn bounds grow by the text's visible part.
  void DrawText(const char16_t* text, const char16_t* font, float textHeight, float charSpacing, float lineSpacing,
                const BLColor& color, int order, float x, float y, float width, float height, int hAlign,
                int vAlign) const;
  // The rectangle (-2048, -1536, 4096, 3072): nothing drawn through it is clipped.
  void SetUnclipped();
  // Maximum - minimum of the drawn bounds, each at least 0.
  void GetDrawnSize(float& width, float& height) const;
  void ResetDrawnBounds();

  float mAnchorX = 0.0f, mAnchorY = 0.0f;
  float mLeft = 0.0f, mTop = 0.0f;
  float mWidth = -1.0f, mHeight = -1.0f;
  float mRotation = 0.0f;
  float mMatrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  BLColor mColor{255, 255, 255, 255};
  mutable float mDrawnMinX = 1e8f, mDrawnMinY = 1e8f, mDrawnMaxX = -1e8f, mDrawnMaxY = -1e8f;
  float mOffsetX = 0.0f, mOffsetY = 0.0f;
  // The window edges this element keeps to (UIScreenEdge), and, in a combined transform, how far
  // it and its parents were moved for them (the logical screen's clip moves as far).
  int mScreenEdgeX = kUIEdgeNone, mScreenEdgeY = kUIEdgeNone;
  float mBandShiftX = 0.0f, mBandShiftY = 0.0f;

 private:
  void RebuildMatrix();
};
