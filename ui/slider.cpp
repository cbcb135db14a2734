/*
 * Turns mouse positions into a value from 0 to 1 and draws a knob at the matching place on a
 * track. Loading collects sizes, bitmaps and mask names per state; SetDefaults then fills what is
 * unset, starting with the element's own size because the other sizes build on it. Drawing and
 * dragging share one geometry: the travel is the extent less the knob's length, centred on the
 * element's middle. A left press records where the knob was grabbed and the drag steps reuse that
 * offset, so a press has to come before a drag.
 */
#include "ui/slider.h"

#include <strings.h>

#include <algorithm>
#include <cmath>

#include "app/bitmap_manager.h"
#include "baselib/console.h"
#include "ui/bitmaps.h"
#include "ui/manager.h"
#include "ui/values.h"

namespace {

void UISliderHide(ScreenBitmap* bitmap) {
  if (bitmap != nullptr) bitmap->SetVisible(false);
}

// "left"/"top" the start part, "middle"/"center" the middle, "right"/"bottom" the end; -1 else.
int UISliderPartFromName(const char* name) {
  if (strcasecmp(name, "left") == 0 || strcasecmp(name, "top") == 0) return UISlider::kPartStart;
  if (strcasecmp(name, "middle") == 0 || strcasecmp(name, "center") == 0) return UISlider::kPartMiddle;
  if (strcasecmp(name, "right") == 0 || strcasecmp(name, "bottom") == 0) return UISlider::kPartEnd;
  return -1;
}

}  // namespace

// The other states keep a zero colour, which SetDefaults treats as unset and replaces with the
// normal state's colour.
UISlider::UISlider() { mSets[kUIStateNormal].backgroundColor = BLColor(255, 255, 255, 255); }

UISlider::~UISlider() {
  for (PartSet& set : mSets) {
    UIReleaseElementBitmap(set.background);
    for (PartImage& part : set.parts) UIReleaseElementBitmap(part.bitmap);
  }
}

bool UISlider::IsValidNode(const UILoadContext& context) {
  // Accepts a state tag, or a part tag directly inside a state tag; everything else is left to the
  // button.
  if (UIStateFromName(context.Tag(0)) >= 0 &&
      (context.Depth() == 1 || (context.Depth() == 2 && UISliderPartFromName(context.Tag(1)) >= 0)))
    return true;
  return UIGeneralButton::IsValidNode(context);
}

bool UISlider::ProcessAttribute(const UILoadContext& context, const char* name, const char16_t* value) {
  auto is = [name](const char* attribute) { return strcasecmp(name, attribute) == 0; };
  const char* type = GetTypeNameOrClass();
  const char* id = GetId().GetText();
  if (context.IsEmpty()) {
    const float number = UIParseFloat(value);
    if (is("extent")) {
      // Written as a negation so that NaN, for which every ordered comparison is false, is
      // rejected along with zero and negative numbers.
      if (!(number > 0.0f)) {
        BLConsolePrintf("?%s '%s': Invalid extent %f", type, id, static_cast<double>(number));
        return false;
      }
      mExtent = number;
    } else if (is("minknobsize")) {
      if (!(number >= 1.0f)) {
        BLConsolePrintf("?%s '%s': Invalid minKnobSize %f", type, id, static_cast<double>(number));
        return false;
      }
      mMinKnobSize = number;
    } else if (is("orientation")) {
      const BLString word = BLWString(value).ToNarrow();
      const char* w = word.GetText();
      if (strcasecmp(w, "horizontal") == 0 || strcasecmp(w, "horiz") == 0 || strcasecmp(w, "h") == 0) {
        mOrientation = 0;
      } else if (strcasecmp(w, "vertical") == 0 || strcasecmp(w, "vert") == 0 || strcasecmp(w, "v") == 0) {
        mOrientation = 1;
      } else {
        BLConsolePrintf("?%s '%s': Invalid orientation '%s'", type, id, w);
        return false;
      }
    } else if (is("knobWidth")) {
      if (!(number > 0.0f)) {
        BLConsolePrintf("?%s '%s': Invalid knob width %f", type, id, static_cast<double>(number));
        return false;
      }
      // mKnobWidth can later be filled from an image or changed by SetKnobFraction. The layout
      // copy keeps only an explicit size, and SetDefaults needs that distinction when it sizes the
      // knob images.
      mKnobWidth = mLayoutKnobWidth = number;
    } else if (is("knobHeight")) {
      if (!(number > 0.0f)) {
        BLConsolePrintf("?%s '%s': Invalid knob height %f", type, id, static_cast<double>(number));
        return false;
      }
      mKnobHeight = mLayoutKnobHeight = number;
    } else {
      return UIGeneralButton::ProcessAttribute(context, name, value);
    }
    return true;
  }
  const int state = UIStateFromName(context.Tag(0));
  if (state < 0) return UIGeneralButton::ProcessAttribute(context, name, value);
  PartSet& set = mSets[state];
  auto createInto = [&](ScreenBitmap*& bitmap) {
    // The previous bitmap is released first, so an attribute given twice does not leak it. After a
    // failed load the slot holds null and the attribute is reported as failed.
    UIReleaseElementBitmap(bitmap);
    bitmap = UICreateElementBitmap(BLWString(value));
    if (bitmap == nullptr) {
      BLConsolePrintf("?%s '%s': Could not create bitmap '%s'", type, id, BLWString(value).ToNarrow().GetText());
      return false;
    }
    return true;
  };
  if (context.Depth() == 1) {
    if (is("background")) return createInto(set.background);
    if (is("backgroundcolor")) {
      set.backgroundColor = UIParseColor(value);
      return true;
    }
    return UIGeneralButton::ProcessAttribute(context, name, value);
  }
  const int partIndex = context.Depth() == 2 ? UISliderPartFromName(context.Tag(1)) : -1;
  if (partIndex < 0) return UIGeneralButton::ProcessAttribute(context, name, value);
  PartImage& part = set.parts[partIndex];
  if (is("image")) return createInto(part.bitmap);
  if (is("width") || is("height")) {
    const float number = UIParseFloat(value);
    if (!(number >= 1.0f)) {
      BLConsolePrintf(is("width") ? "?%s '%s': Invalid image width '%s'" : "?%s '%s': Invalid image height '%s'", type,
                      id, BLWString(value).ToNarrow().GetText());
      return false;
    }
    (is("width") ? part.width : part.height) = number;
    return true;
  }
  if (is("activationMask")) {
    // Only the name is stored here, since the mask's rectangle depends on part and element sizes
    // that are settled in SetDefaults.
    part.mask = BLWString(value).ToNarrow();
    return true;
  }
  return UIGeneralButton::ProcessAttribute(context, name, value);
}

bool UISlider::SetDefaults() {
  UITransform& t = GetTransform();
  const char* type = GetTypeNameOrClass();
  const char* id = GetId().GetText();
  // A negative size means unset. The normal background supplies it before anything else, because
  // the part rectangles, the knob fallbacks and the extent below all read the element's size.
  if (ScreenBitmap* background = mSets[kUIStateNormal].background) {
    float w = 0.0f, h = 0.0f;
    background->GetTextureSize(w, h);
    if (t.mWidth < 0.0f) t.mWidth = w;
    if (t.mHeight < 0.0f) t.mHeight = h;
  }
  const bool vertical = IsVertical();
  for (int state = 0; state < 4; ++state) {
    PartSet& set = mSets[state];
    if (set.background != nullptr) set.background->SetSize(t.mWidth, t.mHeight);
    // A state whose colour was explicitly given as all zero also counts as unset here.
    if (set.backgroundColor.IsZero()) set.backgroundColor = mSets[kUIStateNormal].backgroundColor;
    // All three parts get their sizes before the mask loop starts: the middle mask needs the size
    // of the end part, which has a higher index.
    for (PartImage& part : set.parts) {
      if (part.bitmap == nullptr) continue;
      float w = 0.0f, h = 0.0f;
      part.bitmap->GetTextureSize(w, h);
      if (!(part.width > 0.0f)) part.width = w;
      if (!(part.height > 0.0f)) part.height = h;
      part.bitmap->SetSize(part.width, part.height);
    }
    for (int index = 0; index < 3; ++index) {
      PartImage& part = set.parts[index];
      if (part.mask.IsEmpty()) continue;
      if (part.bitmap == nullptr) {
        BLConsolePrintf("!%s '%s': Unused activation mask '%s'", type, id, part.mask.GetText());
        continue;
      }
      const PartImage& start = set.parts[kPartStart];
      const PartImage& end = set.parts[kPartEnd];
      const float startW = start.bitmap != nullptr ? start.width : 0.0f;
      const float startH = start.bitmap != nullptr ? start.height : 0.0f;
      const float endW = end.bitmap != nullptr ? end.width : 0.0f;
      const float endH = end.bitmap != nullptr ? end.height : 0.0f;
      float x = 0.0f, y = 0.0f, w = part.width, h = part.height;
      if (index == kPartEnd) {
        x = t.mWidth - part.width;
        y = t.mHeight - part.height;
      } else if (index == kPartMiddle) {
        // Only the offsets along the slider count.
        x = vertical ? 0.0f : startW;
        y = vertical ? startH : 0.0f;
        // A horizontal slider of 200 by 16 with start and end parts 16 wide gets a middle mask at
        // x 16 that is 200 - 32 = 168 wide and 16 high.
        w = t.mWidth - (vertical ? 0.0f : startW + endW);
        h = t.mHeight - (vertical ? startH + endH : 0.0f);
      }
      if (!AddActivationMask(state, x, y, w, h)) return false;
    }
  }
  float imageW = 0.0f, imageH = 0.0f;
  const bool hasImage = GetNormalImageSize(imageW, imageH);
  if (mKnobWidth < 0.0f) {
    if (hasImage) {
      mKnobWidth = imageW;
    } else if (vertical) {
      // Across the track the knob can fall back to the element's own size. Along the track that
      // would leave no travel, so without an image the length must be explicit.
      mKnobWidth = t.mWidth;
    } else {
      BLConsolePrintf("?%s '%s': Explicit knob width required", type, id);
      return false;
    }
  }
  if (mKnobHeight < 0.0f) {
    if (hasImage) {
      mKnobHeight = imageH;
    } else if (!vertical) {
      mKnobHeight = t.mHeight;
    } else {
      BLConsolePrintf("?%s '%s': Explicit knob height required", type, id);
      return false;
    }
  }
  // Without an explicit extent the knob moves over the element's whole length.
  if (mExtent < 0.0f) mExtent = vertical ? t.mHeight : t.mWidth;
  if (!UIGeneralButton::SetDefaults()) return false;
  for (int state = 0; state < 4; ++state) {
    ScreenBitmap* image = GetRecord(state).image;
    if (image == nullptr) continue;
    float w = 0.0f, h = 0.0f;
    image->GetTextureSize(w, h);
    // Width and height are chosen separately: with only knobWidth in the layout, each image takes
    // that width and its own texture's height.
    image->SetSize(mLayoutKnobWidth > 0.0f ? mLayoutKnobWidth : w, mLayoutKnobHeight > 0.0f ? mLayoutKnobHeight : h);
  }
  return true;
}

// The distance the knob's centre can cover: an extent of 200 with a knob 20 long gives 180. It is
// zero or negative once the knob fills the extent, which DragTo checks before dividing.
float UISlider::GetTravel() const { return mExtent - (IsVertical() ? mKnobHeight : mKnobWidth); }

void UISlider::GetKnobCentre(float& x, float& y) const {
  // Value 0.5 is the element's middle. With travel 180 in a width of 200, value 0 puts the centre
  // at 10 and value 1 at 190, so a knob 20 long just touches both edges.
  const float along = GetTravel() * (mValue - 0.5f);
  x = GetWidth() * 0.5f + (IsVertical() ? 0.0f : along);
  y = GetHeight() * 0.5f + (IsVertical() ? along : 0.0f);
}

void UISlider::SetValue(float value, bool notify) {
  value = std::clamp(value, 0.0f, 1.0f);
  // Dragging on beyond an end clamps to the same value each time and so sends no further events.
  if (value == mValue) return;
  // Stored before the event goes out, so a receiver that calls GetValue sees the new value.
  mValue = value;
  if (notify) SendUIEvent(kUIEventValueChanged);
}

void UISlider::SetKnobFraction(float fraction) {
  // With extent 200 and minimum 8, a fraction of 0.25 gives 50 and 0.01 gives 8. The value stays
  // as it is, but the travel changes, so the knob's centre may shift.
  const float length = std::max(mMinKnobSize, mExtent * fraction);
  (IsVertical() ? mKnobHeight : mKnobWidth) = length;
}

int UISlider::Draw(const UITransform& parent, int order) {
  if (IsSleeping()) return order;
  const int state = GetState() >= 0 && GetState() < 4 ? GetState() : kUIStateNormal;
  float cx = 0.0f, cy = 0.0f;
  GetKnobCentre(cx, cy);
  // GetKnobCentre gives the middle, while DrawState is handed the top left corner, hence the half
  // sizes. The knob takes its layers before the track does.
  order = DrawState(GetRecord(state), parent, order, cx - mKnobWidth * 0.5f, cy - mKnobHeight * 0.5f, mKnobWidth,
                    mKnobHeight);
  UITransform absolute = GetTransform();
  absolute.Combine(parent);
  const PartSet& set = mSets[state];
  const PartSet& normal = mSets[kUIStateNormal];
  // Falls back part by part, so a state may replace just one picture and share the others with the
  // normal state.
  auto pick = [&](int index) -> const PartImage& {
    return set.parts[index].bitmap != nullptr ? set.parts[index] : normal.parts[index];
  };
  const float left = GetTransform().mLeft, top = GetTransform().mTop;
  const float width = GetWidth(), height = GetHeight();
  auto draw = [&](ScreenBitmap* bitmap, float x, float y, float w, float h, const BLColor& color) {
    // A missing bitmap uses up no layer. This return also keeps the unset size of -1 of an absent
    // part from being drawn.
    if (bitmap == nullptr) return;
    bitmap->SetLayer(order);
    absolute.DrawBitmap(bitmap, left + x, top + y, w, h, color, false);
    ++order;
  };
  const BLColor white(255, 255, 255, 255);
  const PartImage& start = pick(kPartStart);
  const PartImage& end = pick(kPartEnd);
  const PartImage& middle = pick(kPartMiddle);
  const float startW = start.bitmap != nullptr ? start.width : 0.0f;
  const float startH = start.bitmap != nullptr ? start.height : 0.0f;
  const float endW = end.bitmap != nullptr ? end.width : 0.0f;
  const float endH = end.bitmap != nullptr ? end.height : 0.0f;
  draw(start.bitmap, 0.0f, 0.0f, start.width, start.height, white);
  draw(end.bitmap, width - end.width, height - end.height, end.width, end.height, white);
  if (IsVertical())
    draw(middle.bitmap, 0.0f, startH, width, height - startH - endH, white);
  else
    draw(middle.bitmap, startW, 0.0f, width - startW - endW, height, white);
  ScreenBitmap* background = set.background != nullptr ? set.background : normal.background;
  // The tint is the current state's own even when the bitmap is borrowed from the normal state, so
  // a state can differ by colour alone.
  draw(background, 0.0f, 0.0f, width, height, set.backgroundColor);
  // The other states' parts are not drawn this frame.
  for (int other = 0; other < 4; ++other) {
    if (other == state) continue;
    const PartSet& hidden = mSets[other];
    // A normal bitmap standing in for the current state was just drawn and must stay visible. If
    // the highlighted state has only its own middle, the normal start and end stay and the normal
    // middle is hidden.
    if (hidden.background != background) UISliderHide(hidden.background);
    for (int index = 0; index < 3; ++index)
      if (hidden.parts[index].bitmap != pick(index).bitmap) UISliderHide(hidden.parts[index].bitmap);
  }
  return order;
}

void UISlider::OnHidden() {
  UIGeneralButton::OnHidden();
  for (PartSet& set : mSets) {
    UISliderHide(set.background);
    for (PartImage& part : set.parts) UISliderHide(part.bitmap);
  }
}

void UISlider::ToLocal(float& x, float& y) const {
  // Moves the origin to the element's top left corner, the same coordinates GetKnobCentre uses.
  UITransform absolute;
  GetAbsoluteTransform(absolute);
  x -= absolute.mAnchorX + absolute.mOffsetX + GetTransform().mLeft;
  y -= absolute.mAnchorY + absolute.mOffsetY + GetTransform().mTop;
}

void UISlider::OnLeftDown(float x, float y) {
  // A disabled slider ignores the mouse like every selectable: its knob does not jump either.
  if (IsDisabled()) return;
  // Works on copies, because the button and DragTo below take the original point; DragTo converts
  // it itself, and a second conversion would subtract the origin twice.
  float lx = x, ly = y;
  ToLocal(lx, ly);
  float cx = 0.0f, cy = 0.0f;
  GetKnobCentre(cx, cy);
  const float u = lx - cx, v = ly - cy;
  if (std::fabs(u) <= mKnobWidth * 0.5f && std::fabs(v) <= mKnobHeight * 0.5f) {
    // The offset from the mouse to the knob's centre. A centre at 100 hit at 104 stores -4, so the
    // DragTo below computes the current value again and the knob does not jump.
    mGrabX = -u;
    mGrabY = -v;
  } else {
    // Off the knob there is no offset, so the DragTo below brings the knob's centre to the mouse,
    // as far as the travel allows.
    mGrabX = mGrabY = 0.0f;
  }
  UIGeneralButton::OnLeftDown(x, y);
  DragTo(x, y);
}

// Relies on the grab offset left by the last OnLeftDown.
void UISlider::Drag(float x, float y) { DragTo(x, y); }

void UISlider::DragTo(float x, float y) {
  const float travel = GetTravel();
  // Avoids dividing by zero, and by a negative travel, which would reverse the direction.
  if (travel < 0.001f) return;
  // The inverse of GetKnobCentre. With width 200, travel 180 and a grab of -4, the mouse at 113
  // gives (109 - 100) / 180 + 0.5 = 0.55. Points beyond the ends are clamped in SetValue.
  ToLocal(x, y);
  if (IsVertical())
    SetValue((y + mGrabY - GetHeight() * 0.5f) / travel + 0.5f, true);
  else
    SetValue((x + mGrabX - GetWidth() * 0.5f) / travel + 0.5f, true);
}
