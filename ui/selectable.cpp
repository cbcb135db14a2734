/*
 * Gives elements a state (disabled, normal, highlighted or pressed), decides by masks whether a
 * point hits them, and reports presses, clicks and state changes to the UI manager as events. The
 * mouse handlers drop input for disabled elements and pass the rest to the virtual Press and
 * Release, which are empty in the base; DoPress and DoRelease do the work and move the state
 * through ChangeState. Mask names gathered while loading become hit records in SetDefaults, and
 * HitTest consults those records. Sensitive areas are found by a search of their own, separate
 * from the hit test.
 */
#include "ui/selectable.h"

#include <strings.h>

#include <cmath>

#include "ui/manager.h"
#include "ui/values.h"

bool UISelectable::ProcessAttribute(const UILoadContext& context, const char* name, const char16_t* value) {
  auto is = [name](const char* attribute) { return strcasecmp(name, attribute) == 0; };
  if (context.IsEmpty()) {
    if (is("selectionpriority")) {
      mPriority = UIParseInt(value);
    } else if (is("enable")) {
      // Written straight to the field, so loading a layout runs no state hook and sends no event.
      mState = UIParseBool(value) ? kUIStateNormal : kUIStateDisabled;
    } else if (is("tooltip")) {
      mTooltip = BLWString(value);
    } else if (is("hotspot")) {
      mMasks[kUIStateNormal].name = BLWString(value).ToNarrow();
    } else {
      return UIElement::ProcessAttribute(context, name, value);
    }
    return true;
  }
  const int state = UIStateFromName(context.Tag(0));
  // The normal state takes its mask from "hotspot", so an activationMask inside the normal tag
  // goes on to the base class.
  if (context.Depth() == 1 && state >= 0 && state != kUIStateNormal && is("activationMask")) {
    mMasks[state].name = BLWString(value).ToNarrow();
    return true;
  }
  return UIElement::ProcessAttribute(context, name, value);
}

bool UISelectable::IsValidNode(const UILoadContext& context) {
  if (context.Depth() == 1 && UIStateFromName(context.Tag(0)) >= 0) return true;
  return UIElement::IsValidNode(context);
}

bool UISelectable::AddActivationMask(int state, float x, float y, float width, float height) {
  if (state < 0 || state > 3) return false;
  MaskEntry& entry = mMasks[state];
  UIHitMask mask;
  mask.bitWidth = static_cast<int>(std::floor(width + 0.5f));
  mask.bitHeight = static_cast<int>(std::floor(height + 0.5f));
  mask.x = x;
  mask.y = y;
  mask.width = width;
  mask.height = height;
  // The bits pointer stays null, so the record accepts points outside its rectangle too; the
  // rectangle counts only with bit data.
  entry.records.push_back(mask);
  return true;
}

bool UISelectable::SetDefaults() {
  // Each call appends one record per named state, so running this twice would leave duplicates.
  for (int state = 0; state < 4; ++state)
    if (!mMasks[state].name.IsEmpty())
      AddActivationMask(state, 0.0f, 0.0f, GetWidth(), GetHeight());
  return UIElement::SetDefaults();
}

namespace {

// Whether the mask takes the element-local point: without bit data always; with bits, the
// point's bit inside the mask's rectangle.
bool UISelectableMaskAccepts(const UIHitMask& mask, float x, float y) {
  if (mask.bits == nullptr) return true;
  const float u = x - mask.x, v = y - mask.y;
  if (u < 0.0f || v < 0.0f || u >= mask.width || v >= mask.height) return false;
  const int bx = static_cast<int>(std::floor(u / mask.width * static_cast<float>(mask.bitWidth) + 0.5f));
  const int by = static_cast<int>(std::floor(v / mask.height * static_cast<float>(mask.bitHeight) + 0.5f));
  // Rounding may reach one past the last bit: that bit lies outside the data.
  if (bx < 0 || by < 0 || bx >= mask.bitWidth || by >= mask.bitHeight) return false;
  // Eight points share a byte, the lowest bit first: bx 10 is bit 2 of the row's second byte.
  const unsigned char byte = mask.bits[by * mask.stride + bx / 8];
  return ((byte >> (bx % 8)) & 1) != 0;
}

}  // namespace

bool UISelectable::HitTest(float x, float y, const UITransform& parent, UIElement** result) {
  UITransform combined = GetTransform();
  combined.Combine(parent);
  if (!combined.Contains(x, y)) return false;
  MaskEntry& current = mMasks[mState >= 0 && mState < 4 ? mState : kUIStateNormal];
  // The assignment writes through the reference, so the state's slot keeps a copy of the normal
  // name and records from then on.
  if (current.records.empty() && &current != &mMasks[kUIStateNormal]) current = mMasks[kUIStateNormal];
  if (current.records.empty()) return UIElement::HitTest(x, y, parent, result);
  const float lx = x - combined.GetAbsoluteLeft(), ly = y - combined.GetAbsoluteTop();
  for (const UIHitMask& mask : current.records)
    if (UISelectableMaskAccepts(mask, lx, ly)) return UIElement::HitTest(x, y, parent, result);
  return false;
}

void UISelectable::SendUIEvent(int code, int button) {
  UIManager* manager = UIManager::Get();
  if (manager == nullptr) return;
  UIEvent event;
  event.code = code;
  event.sender = this;
  event.button = button;
  manager->SendEvent(event);
}

void UISelectable::OnStateChanged(int /*oldState*/) { SendUIEvent(kUIEventStateChanged); }

void UISelectable::OnDoubleClick(float /*x*/, float /*y*/) {
  if (mState != kUIStateDisabled) SendUIEvent(kUIEventDoubleClick);
}
void UISelectable::OnLeftDown(float /*x*/, float /*y*/) {
  if (mState != kUIStateDisabled) Press(0);
}
void UISelectable::OnLeftUp(float /*x*/, float /*y*/) {
  if (mState != kUIStateDisabled) Release(0);
}
void UISelectable::OnMiddleDown(float /*x*/, float /*y*/) {
  if (mState != kUIStateDisabled) Press(2);
}
void UISelectable::OnMiddleUp(float /*x*/, float /*y*/) {
  if (mState != kUIStateDisabled) Release(2);
}
void UISelectable::OnRightDown(float /*x*/, float /*y*/) {
  if (mState != kUIStateDisabled) Press(1);
}
void UISelectable::OnRightUp(float /*x*/, float /*y*/) {
  if (mState != kUIStateDisabled) Release(1);
}

int UISelectable::FindNextTabStop(int current, int& best, UISelectable*& result) {
  // The caller passes the same best and result to one element after another. With current 10 and
  // best 100, the priorities 30, 20, 20 end with best 20 and the first of the two equal elements.
  if (mState != kUIStateDisabled && mPriority != kNoPriority && current < mPriority && mPriority < best) {
    best = mPriority;
    result = this;
  }
  return 0;
}

int UISelectable::FindPrevTabStop(int current, int& best, UISelectable*& result) {
  // The kNoPriority test matters when best starts at INT_MIN: the comparison admits equality, so
  // an element without a priority would otherwise pass.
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
  // A pressed element is released first, so with the base DoRelease the state goes 3, 2, 1 and a
  // click event is sent on the way.
  if (mState == kUIStatePressed) DoRelease(0);
  ChangeState(kUIStateNormal);
}

void UISelectable::DoPress(int button) {
  if (button == 1) {
    SendUIEvent(kUIEventRightPressed);
    return;
  }
  if (button == 2) {
    SendUIEvent(kUIEventMiddlePressed);
    return;
  }
  // The manager is told before mState is read, so a state change made during the call is
  // respected. A normal element then goes 1, 2, 3, and the pressed event follows both state
  // changes.
  if (UIManager* manager = UIManager::Get()) manager->NotifySelection(this);
  if (mState == kUIStateNormal) Highlight();
  if (mState == kUIStatePressed) return;
  ChangeState(kUIStatePressed);
  SendUIEvent(kUIEventPressed);
}

void UISelectable::DoRelease(int button) {
  // The test guards only the state change; the event is sent in every state.
  if (mState != kUIStateHighlighted && mState != kUIStateDisabled) ChangeState(kUIStateHighlighted);
  SendUIEvent(kUIEventClick, button);
}

bool UISensitiveArea::HitTest(float x, float y, const UITransform& parent, UIElement** result) {
  if (PassesHitTest()) return false;
  return UIElement::HitTest(x, y, parent, result);
}

bool UISensitiveArea::FindSensitiveArea(float x, float y, const UITransform& parent, bool blocked,
                                        UISensitiveArea** result) {
  // blocked is a by-value copy, so clearing it affects this area alone.
  if (IgnoresStopFlag()) blocked = false;
  if (blocked || !PointInside(x, y, parent)) return false;
  if (result != nullptr) *result = this;
  return true;
}

UISensitiveArea& UISensitiveArea::GetPlain() {
  // Created on the first call and shared by all callers, who must not delete it.
  static UISensitiveArea plain;
  return plain;
}
