/*
 * Gives an on-screen element its layout attributes, hit tests, link to the tree, placement and
 * timed animations. ProcessAttribute fills mTransform from the layout, SetDefaults completes the
 * size, and the setters and Update later write to the same transform. Absolute placement is not
 * stored but worked out from the parent chain on request. The parent has to be linked before
 * attributes are read, since x, y and the alignment depend on it. The Start methods set an
 * animation up and Update moves it on by the frame time.
 */
#include "ui/element.h"

#include <strings.h>

#include <algorithm>
#include <cmath>

#include "baselib/console.h"
#include "engine/overlay/overlay.h"
#include "ui/container.h"
#include "ui/manager.h"
#include "ui/time.h"
#include "ui/values.h"

// ---------------------------------------------------------------------------------------------
// UIBase

bool UIBase::HandleAction(const UIEvent& /*event*/) { return false; }

// UIBase::ProcessAttribute, IsValidNode and the rest of the layout reading are in layout.cpp.

// ---------------------------------------------------------------------------------------------
// UIElement: attributes and defaults

bool UIElement::ProcessAttribute(const UILoadContext& context, const char* name, const char16_t* value) {
  // Inside a sub-tag the same names belong to that sub-tag, so a nested width must not change the
  // element's own.
  if (!context.IsEmpty()) return UIBase::ProcessAttribute(context, name, value);
  auto is = [name](const char* attribute) { return strcasecmp(name, attribute) == 0; };
  if (is("x") || is("y")) {
    const float v = UIParseFloat(value);
    const bool horizontal = is("x");
    // Under a screen parent the value becomes the anchor, otherwise an offset inside the parent.
    // For a child read inside its container, the parent's transform is tested before the parent's
    // own SetDefaults has run.
    if (HasScreenParent()) {
      if (horizontal)
        mTransform.SetAnchor(v, mTransform.mAnchorY);
      else
        mTransform.SetAnchor(mTransform.mAnchorX, v);
    } else {
      (horizontal ? mTransform.mOffsetX : mTransform.mOffsetY) = v;
    }
  } else if (is("left")) {
    mTransform.mLeft = UIParseFloat(value);
  } else if (is("top")) {
    mTransform.mTop = UIParseFloat(value);
  } else if (is("width")) {
    mTransform.mWidth = UIParseFloat(value);
  } else if (is("height")) {
    mTransform.mHeight = UIParseFloat(value);
  } else if (is("xend")) {
    // Uses the anchor read so far, so x has to come before xend in the tag: an anchor of 100 and
    // xend 300 give a width of 200.
    mTransform.mWidth = UIParseFloat(value) - mTransform.mAnchorX;
  } else if (is("yend")) {
    mTransform.mHeight = UIParseFloat(value) - mTransform.mAnchorY;
  } else if (is("rotation")) {
    mTransform.SetRotation(UIParseFloat(value));
  } else if (is("sleeping")) {
    mSleeping = UIParseBool(value);
  } else if (is("canbepicked")) {
    mPickable = UIParseBool(value);
  } else if (is("pickmask")) {
    mPickMaskName = BLWString(value).ToNarrow();
  } else if (is("adjustToParent")) {
    // Only noted here; SetDefaults applies it once sizes and alignments are in, whatever their
    // order in the tag.
    mAdjustToParent = UIParseBool(value);
  } else if (is("alignH")) {
    mAlignH = UIParseAlignment(value);
  } else if (is("alignV")) {
    mAlignV = UIParseAlignment(value);
  } else if (is("modulationcolor")) {
    mTransform.mColor = UIParseColor(value);
  } else {
    return UIBase::ProcessAttribute(context, name, value);
  }
  return true;
}

bool UIElement::SetDefaults() {
  // An unsized element covers more than any window.
  if (mTransform.mWidth < 0.0f) mTransform.mWidth = 3024.0f;
  // Negative means unset, while 0 is kept. Both sizes must be settled before AdjustToParent
  // computes positions from them.
  if (mTransform.mHeight < 0.0f) mTransform.mHeight = 2768.0f;
  if (mAdjustToParent) AdjustToParent();
  return true;
}

UIElement* UIElement::FindElement(const char* id) {
  return id != nullptr && strcasecmp(GetId().GetText(), id) == 0 ? this : nullptr;
}

UIDefine* UIElement::FindDefine(const char* name, bool searchParents) {
  return searchParents && mParent != nullptr ? mParent->FindDefine(name, true) : nullptr;
}

int UIElement::FindNextTabStop(int /*current*/, int& /*best*/, UISelectable*& /*result*/) { return 0; }
int UIElement::FindPrevTabStop(int /*current*/, int& /*best*/, UISelectable*& /*result*/) { return 0; }

// ---------------------------------------------------------------------------------------------
// Hit tests and the tree

bool UIElement::PointInside(float x, float y, const UITransform& parent) const {
  UITransform combined = mTransform;
  combined.Combine(parent);
  if (!combined.Contains(x, y)) return false;
  if (mPickMask.data != nullptr) {
    // The mask rectangle is measured from the element's absolute corner and is half open: with a
    // width of 20, mx passes from 0 up to but not including 20.
    const float mx = x - combined.GetAbsoluteLeft() - mPickMask.left;
    const float my = y - combined.GetAbsoluteTop() - mPickMask.top;
    if (mx < 0.0f || my < 0.0f || mx >= mPickMask.width || my >= mPickMask.height) return false;
  }
  return true;
}

bool UIElement::HitTest(float x, float y, const UITransform& parent, UIElement** result) {
  if (!mPickable || mSleeping) return false;
  if (!PointInside(x, y, parent)) return false;
  if (result != nullptr) *result = this;
  return true;
}

bool UIElement::FindSensitiveArea(float x, float y, const UITransform& parent, bool blocked,
                                  UISensitiveArea** result) {
  if (blocked) return false;
  if (!PointInside(x, y, parent)) return false;
  // True with a null result says that the point is covered, though by no sensitive area. The false
  // answers leave result unwritten, and unlike HitTest this ignores sleeping and pickable.
  if (result != nullptr) *result = nullptr;
  return true;
}

void UIElement::Open(UIElement* parent) {
  // Runs before the element is linked, so an override still sees the previous parent. A parent
  // that is no container counts as none.
  OnOpen();
  UIContainer* container = parent != nullptr ? parent->AsContainer() : nullptr;
  if (container != nullptr) {
    container->AddChild(this);
  } else if (UIManager* manager = UIManager::Get()) {
    manager->AddRootElement(this);
  }
}

void UIElement::Close() {
  OnClose();
  if (UIManager* manager = UIManager::Get()) {
    manager->RemoveRootElement(this);
  } else if (mParent != nullptr && mParent->AsContainer() != nullptr) {
    mParent->AsContainer()->DetachChild(this);
  }
}

void UIElement::Sleep() {
  // Set before OnHidden, so an override already finds IsSleeping true. A second Sleep runs
  // OnHidden again; SetAwake checks first.
  mSleeping = true;
  OnHidden();
}

void UIElement::WakeUp() { mSleeping = false; }

bool UIElement::BringToFront() {
  UIContainer* container = mParent != nullptr ? mParent->AsContainer() : nullptr;
  return container != nullptr && container->BringChildToFront(this);
}

// ---------------------------------------------------------------------------------------------
// Placement

void UIElement::GetAbsoluteTransform(UITransform& out) const {
  // Starts from the element's own transform and combines it with the parent's absolute one, which
  // the recursion builds from the root down.
  out = mTransform;
  if (mParent == nullptr) return;
  UITransform parent;
  mParent->GetAbsoluteTransform(parent);
  out.Combine(parent);
}

void UIElement::GetAbsolutePosition(float& x, float& y) const {
  UITransform absolute;
  GetAbsoluteTransform(absolute);
  x = absolute.mAnchorX;
  y = absolute.mAnchorY;
}

bool UIElement::HasScreenParent() const {
  if (mParent == nullptr) return true;
  UITransform parent;
  mParent->GetAbsoluteTransform(parent);
  // The floats are compared exactly, so a parent one unit narrower makes its children's positions
  // relative.
  return parent.mAnchorX == 0.0f && parent.mAnchorY == 0.0f && parent.mWidth == eng::kGuiScreenWidth &&
         parent.mHeight == eng::kGuiScreenHeight;
}

void UIElement::SetLeft(float x, float offsetX) {
  mTransform.mOffsetX = offsetX;
  mTransform.SetAnchor(x, mTransform.mAnchorY);
}

void UIElement::SetTop(float y, float offsetY) {
  mTransform.mOffsetY = offsetY;
  mTransform.SetAnchor(mTransform.mAnchorX, y);
}

void UIElement::SetWidth(float width) {
  mTransform.mWidth = width;
  Relayout();
}

void UIElement::SetHeight(float height) {
  mTransform.mHeight = height;
  Relayout();
}

void UIElement::SetSize(float width, float height) {
  mTransform.mWidth = width;
  mTransform.mHeight = height;
  Relayout();
}

void UIElement::SetRect(float left, float top, float width, float height) {
  mTransform.mLeft = left;
  mTransform.mTop = top;
  mTransform.mWidth = width;
  mTransform.mHeight = height;
  Relayout();
}

void UIElement::SetAxis(bool horizontal, float value, bool fromParentOffset, bool offsetOnly) {
  float& offset = horizontal ? mTransform.mOffsetX : mTransform.mOffsetY;
  // Inside a parent that is not the whole screen the position is relative to the parent: the
  // combined transform adds the parent's anchor and offset, so they are not copied in here.
  if (offsetOnly || (mParent != nullptr && fromParentOffset)) {
    offset = value;
    return;
  }
  // One part carries the position and the other is zeroed, so nothing stays from an earlier call:
  // 50 gives anchor 0 and offset 50 inside a smaller parent, but anchor 50 and offset 0 under a
  // screen parent.
  const bool relative = mParent != nullptr && !HasScreenParent();
  const float anchor = relative ? 0.0f : value;
  if (horizontal)
    mTransform.SetAnchor(anchor, mTransform.mAnchorY);
  else
    mTransform.SetAnchor(mTransform.mAnchorX, anchor);
  offset = relative ? value : 0.0f;
}

void UIElement::SetX(float x, bool fromParentOffset, bool offsetOnly) { SetAxis(true, x, fromParentOffset, offsetOnly); }

void UIElement::SetY(float y, bool fromParentOffset, bool offsetOnly) { SetAxis(false, y, fromParentOffset, offsetOnly); }

void UIElement::SetPosition(float x, float y) {
  SetX(x, false, false);
  SetY(y, false, false);
}

void UIElement::CenterOnScreen() {
  // The size has to be final by now, as a later change does not centre again: 400 × 200 gives
  // offsets 312 and 284.
  mTransform.mOffsetX = eng::kGuiScreenWidth / 2.0f - mTransform.mWidth / 2.0f;
  mTransform.mOffsetY = eng::kGuiScreenHeight / 2.0f - mTransform.mHeight / 2.0f;
  mTransform.SetAnchor(0.0f, 0.0f);
}

void UIElement::AdjustToParent() {
  if (!mAdjustToParent || mParent == nullptr) return;
  const float parentSize[2] = {mParent->GetWidth(), mParent->GetHeight()};
  float size[2] = {mTransform.mWidth, mTransform.mHeight};
  float position[2] = {0.0f, 0.0f};
  const int alignment[2] = {mAlignH, mAlignV};
  // For a parent of 300 and an element of 100, min gives 0, max 200, fit 0 with the size raised to
  // 300, and the default centres at 100. An element larger than its parent gets a negative
  // position at max or centred.
  for (int axis = 0; axis < 2; ++axis) {
    switch (alignment[axis]) {
      case kUIAlignMin: position[axis] = 0.0f; break;
      case kUIAlignMax: position[axis] = parentSize[axis] - size[axis]; break;
      case kUIAlignFit:
        position[axis] = 0.0f;
        size[axis] = parentSize[axis];
        break;
      default: position[axis] = (parentSize[axis] - size[axis]) / 2.0f; break;
    }
  }
  SetX(position[0], false, false);
  SetY(position[1], false, false);
  mTransform.mWidth = size[0];
  mTransform.mHeight = size[1];
  Relayout();
}

// ---------------------------------------------------------------------------------------------
// Animations

void UIElement::StartSlide(float from, float to, float duration, float delay) {
  // Written at once, so the element waits at the start position through the delay.
  mTransform.mOffsetX = from;
  if (from != to && duration > 0.0f) {
    mSlide = Slide{true, from, to, duration, std::max(0.0f, delay), to - from};
  } else {
    mSlide.active = false;
    mTransform.mOffsetX = to;
  }
  mTransform.SetAnchor(mTransform.mAnchorX, mTransform.mAnchorY);
}

void UIElement::StartWidthChange(float from, float to, float duration, float delay, bool keepOffset) {
  // The current offset is saved because the change may shift it; UpdateSizeChange puts it back at
  // the end.
  mWidthChange = SizeChange{false, mTransform.mOffsetX, from, to, duration, std::max(0.0f, delay), keepOffset,
                            to - from};
  mTransform.mWidth = from;
  Relayout();
  mWidthChange.active = duration > 0.0f;
}

void UIElement::StartHeightChange(float from, float to, float duration, float delay, bool keepOffset) {
  mHeightChange = SizeChange{false, mTransform.mOffsetY, from, to, duration, std::max(0.0f, delay), keepOffset,
                             to - from};
  mTransform.mHeight = from;
  Relayout();
  mHeightChange.active = duration > 0.0f;
}

void UIElement::StartFade(float from, float to, float duration, float delay) {
  from = std::clamp(from, 0.0f, 1.0f);
  to = std::clamp(to, 0.0f, 1.0f);
  // Without a positive duration nothing changes: the colour keeps its alpha and a running fade
  // goes on.
  if (!(duration > 0.0f)) return;
  // Distance is from minus to, the opposite of the other animations, so a positive one fades out.
  mFade = Fade{true, from, to, std::max(0.0f, delay), duration, from - to, from};
  mTransform.mColor.a = BLColor::ByteFromFloat(from);
}

void UIElement::UpdateSizeChange(SizeChange& change, float dt, float& offset, float& size) {
  if (!change.active) return;
  if (change.delay > 0.0f) {
    // The frame that uses up the delay moves nothing: 10 ms left and a 16 ms frame give 0, and the
    // change starts with the next frame.
    change.delay = std::max(0.0f, change.delay - dt);
    return;
  }
  // Growing from 100 to 200 over 500 ms, a 50 ms frame gives a step of -10: the size becomes 110
  // and, without keepOffset, the offset drops by 10, which holds the far edge in place.
  const float step = dt / change.duration * (change.from - change.to);
  if (!change.keepOffset) offset += step;
  size -= step;
  Relayout();
  // A step can overshoot, so the sign of distance picks the side to test; equal ends finish on the
  // first step.
  const bool reached = change.distance >= 0.0f ? size >= change.to : size <= change.to;
  if (!reached) return;
  change.active = false;
  offset = change.savedOffset;
  size = change.to;
  Relayout();
}

void UIElement::Update() {
  const float dt = UIGetFrameTimes().frameTime * 1000.0f;
  if (mSlide.active) {
    if (mSlide.delay > 0.0f) {
      mSlide.delay = std::max(0.0f, mSlide.delay - dt);
    } else {
      mTransform.mOffsetX -= dt / mSlide.duration * (mSlide.from - mSlide.to);
      const bool passed = mSlide.distance > 0.0f ? mTransform.mOffsetX >= mSlide.to : mTransform.mOffsetX <= mSlide.to;
      if (passed) {
        mTransform.mOffsetX = mSlide.to;
        mSlide.active = false;
      }
      mTransform.SetAnchor(mTransform.mAnchorX, mTransform.mAnchorY);
    }
  }
  UpdateSizeChange(mHeightChange, dt, mTransform.mOffsetY, mTransform.mHeight);
  // Shares mOffsetX with the slide: when the width change ends, its saved offset replaces what a
  // slide has written.
  UpdateSizeChange(mWidthChange, dt, mTransform.mOffsetX, mTransform.mWidth);
  if (mFade.active) {
    if (mFade.delay > 0.0f) {
      mFade.delay = std::max(0.0f, mFade.delay - dt);
    } else {
      // The alpha is carried as a float because a colour byte would lose small steps. From 1 to 0
      // over 200 ms, a 20 ms frame takes off 0.1.
      mFade.alpha = std::clamp(mFade.alpha - dt / mFade.duration * (mFade.from - mFade.to), 0.0f, 1.0f);
      mTransform.mColor.a = BLColor::ByteFromFloat(mFade.alpha);
      const bool atLimit = mFade.alpha <= 0.0f || mFade.alpha >= 1.0f || mFade.distance == 0.0f;
      const bool reached = (mFade.distance > 0.0f && mFade.alpha <= mFade.to) ||
                           (mFade.distance < 0.0f && mFade.alpha >= mFade.to);
      // A fade with equal ends has no direction for the reached test, so atLimit ends it.
      if (atLimit || reached) {
        mFade.active = false;
        mTransform.mColor.a = BLColor::ByteFromFloat(mFade.to);
      }
    }
  }
}
