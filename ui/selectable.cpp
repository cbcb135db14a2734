#include "ui/selectable.h"

int UISelectable::FindNextTabStop(int current, int& best, UISelectable*& result) {
  if (mState != kUIStateDisabled && mPriority != kNoPriority && current < mPriority && mPriority < best) {
    best = mPriority;
    result = this;
  }
  return 0;
}

int UISelectable::FindPrevTabStop(int current, int& best, UISelectable*& result) {
  if (mState != kUIStateDisabled && mPriority != kNoPriority && best <= mPriority && mPriority < current) {
    best = mPriority;
    result = this;
  }
  return 0;
}

void UISelectable::ChangeState(int state) {
  const int old = mState;
  OnStateChanging();
  mState = state;
  OnStateChanged(old);
}

void UISelectable::Enable() {
  if (mState == kUIStateDisabled) ChangeState(kUIStateNormal);
}

void UISelectable::Disable() {
  if (mState != kUIStateDisabled) ChangeState(kUIStateDisabled);
}

void UISelectable::Highlight() {
  if (mState == kUIStateNormal) ChangeState(kUIStateHighlighted);
}

void UISelectable::Unhighlight() {
  if (mState == kUIStateDisabled || mState == kUIStateNormal) return;
  if (mState == kUIStatePressed) DoRelease(0);
  ChangeState(kUIStateNormal);
}

void UISelectable::DoPress(int /*button*/) {}
void UISelectable::DoRelease(int /*button*/) {}

bool UISensitiveArea::HitTest(float x, float y, const UITransform& parent, UIElement** result) {
  if (PassesHitTest()) return false;
  return UIElement::HitTest(x, y, parent, result);
}

bool UISensitiveArea::FindSensitiveArea(float x, float y, const UITransform& parent, bool blocked,
                                        UISensitiveArea** result) {
  if (IgnoresStopFlag()) blocked = false;
  if (blocked || !PointInside(x, y, parent)) return false;
  if (result != nullptr) *result = this;
  return true;
}

UISensitiveArea& UISensitiveArea::GetPlain() {
  static UISensitiveArea plain;
  return plain;
}
