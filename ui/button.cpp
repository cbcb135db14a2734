/*
 * Implements buttons whose look is a set of faces, one per state, each with its own image, text,
 * sound and child elements. Loading fills the faces, SetDefaults resolves the sizes left unset,
 * and Draw picks the face of the current state, borrowing from the normal one what it lacks. The
 * toggle button adds two faces drawn ahead of these, and the dual button copies its state to a
 * partner. Drawing methods take the next free layer number and return the one after the last they
 * used, so each result must feed the next call.
 */
#include "ui/button.h"

#include <strings.h>

#include <cmath>

#include "app/bitmap_manager.h"
#include "app/text_manager.h"
#include "audio/registry.h"
#include "baselib/console.h"
#include "baselib/stringtable.h"
#include "baselib/xml.h"
#include "ui/bitmaps.h"
#include "ui/manager.h"
#include "ui/text_format.h"
#include "ui/time.h"
#include "ui/values.h"

namespace {

// Without a sound registry the button is simply silent.
void UIButtonDefaultSound(const char16_t* name) {
  if (ASoundRegistry* registry = ASoundRegistry::Get()) registry->PlaySample2D(name, false, 0);
}
UISoundPlayer gUIButtonSoundPlayer = &UIButtonDefaultSound;

}  // namespace

void UISetSoundPlayer(UISoundPlayer player) {
  // Null brings the default back, so the pointer is never null and OnStateChanged can call it
  // unchecked.
  gUIButtonSoundPlayer = player != nullptr ? player : &UIButtonDefaultSound;
}

// ---------------------------------------------------------------------------------------------
// Faces

void UIButtonFace::ResetFace() {
  x = y = 0.0f;
  // Negative sizes mean "not given"; the SetDefaults methods replace whatever is below 1.
  width = height = -1.0f;
  UIReleaseElementBitmap(image);
  imageWidth = imageHeight = -1.0f;
  textHeight = 1.0f;
  charSpacing = 0.0f;
  hAlign = vAlign = 1;
  marginLeft = marginTop = marginRight = marginBottom = 0.0f;
}

void UIButtonFace::HideImage() {
  if (image != nullptr) image->SetVisible(false);
}

// Keeps the current bitmap when it already shows the picture. Otherwise the old one is released
// first, so a false result leaves the face without an image. An empty name just removes the image
// and counts as success.
bool UIButtonFace::SetImageNamed(const BLWString& name) {
  if (UIBitmapShowsTexture(image, name)) return true;
  UIReleaseElementBitmap(image);
  if (name.IsEmpty()) return true;
  image = UICreateElementBitmap(name);
  if (image == nullptr) return false;
  // The size is applied only when both sides are known; a new bitmap otherwise keeps the size it
  // was created with.
  if (imageWidth > 0.0f && imageHeight > 0.0f) image->SetSize(imageWidth, imageHeight);
  return true;
}

// Two answers come back: the result is false only for an unusable value, while "handled" is false
// for a name that is not a face attribute. The caller then tries its own names, so it must check
// the result first and "handled" second.
bool UIButtonFace::ReadAttribute(const char* name, const char16_t* value, const char* typeName, const char* id,
                                 bool& handled) {
  auto is = [name](const char* attribute) { return strcasecmp(name, attribute) == 0; };
  handled = true;
  if (is("x")) {
    x = UIParseFloat(value);
  } else if (is("y")) {
    y = UIParseFloat(value);
  } else if (is("width")) {
    width = UIParseFloat(value);
  } else if (is("height")) {
    height = UIParseFloat(value);
  } else if (is("image")) {
    // A repeated "image" attribute would otherwise overwrite the pointer to the earlier bitmap,
    // which would then never be released.
    UIReleaseElementBitmap(image);
    image = UICreateElementBitmap(BLWString(value));
    if (image == nullptr) {
      BLConsolePrintf("?Could not create bitmap '%s'", BLWString(value).ToNarrow().GetText());
      return false;
    }
  } else if (is("imagecolor")) {
    imageColor = UIParseColor(value);
  } else if (is("imagewidth")) {
    imageWidth = UIParseFloat(value);
  } else if (is("imageheight")) {
    imageHeight = UIParseFloat(value);
  } else if (is("text")) {
    // The given id is kept beside the text looked up from it.
    textId = BLWString(value);
    text = UILookupText(textId);
  } else if (is("font")) {
    font = BLWString(value);
  } else if (is("textHeight")) {
    const float h = UIParseFloat(value);
    // Written as a negated comparison so that a NaN is refused too.
    if (!(h >= 0.001f)) {
      BLConsolePrintf("?Invalid textHeight %f in %s '%s'", static_cast<double>(h), typeName, id);
      return false;
    }
    textHeight = h;
  } else if (is("charSpaceH")) {
    charSpacing = UIParseFloat(value);
  } else if (is("textColor")) {
    textColor = UIParseColor(value);
  } else if (is("textHAlign")) {
    hAlign = UIParseAlignment(value);
  } else if (is("textVAlign")) {
    vAlign = UIParseAlignment(value);
  } else if (is("textMarginLeft")) {
    marginLeft = UIParseFloat(value);
  } else if (is("textMarginTop")) {
    marginTop = UIParseFloat(value);
  } else if (is("textMarginRight")) {
    marginRight = UIParseFloat(value);
  } else if (is("textMarginBottom")) {
    marginBottom = UIParseFloat(value);
  } else if (is("textMarginX")) {
    // Sets both sides at once, so the order of attributes counts: a "textMarginLeft" before this
    // one is overwritten, one after it wins.
    marginLeft = marginRight = UIParseFloat(value);
  } else if (is("textMarginY")) {
    marginTop = marginBottom = UIParseFloat(value);
  } else {
    handled = false;
  }
  return true;
}

UIButtonState::UIButtonState() {
  // The children draw wherever the face puts them; only far-off parts are clipped.
  children.SetRect(0.0f, 0.0f, -1.0f, -1.0f);
  UITransform& t = children.GetTransform();
  t.mLeft = -1000.0f;
  t.mTop = -1000.0f;
  t.mWidth = 6000.0f;
  t.mHeight = 6000.0f;
}

void UIButtonState::Reset() {
  ResetFace();
  imageFullSize = false;
  wordWrap = false;
  children.Clear();
}

// ---------------------------------------------------------------------------------------------
// UIGeneralButton

UIGeneralButton::UIGeneralButton() {
  for (UIButtonState& record : mRecords) record.children.SetParent(this);
}

UIGeneralButton::~UIGeneralButton() {
  // The images are held by plain pointers, so every record, the blinking one included, gives its
  // image back here.
  for (UIButtonState& record : mRecords) {
    UIReleaseElementBitmap(record.image);
    record.children.Clear();
  }
}

bool UIGeneralButton::IsValidNode(const UILoadContext& context) {
  // "blinking" names an extra record and not a state, so it is accepted here; all other nodes are
  // left to UISelectable.
  if (context.Depth() == 1 && strcasecmp(context.Tag(0), "blinking") == 0) return true;
  return UISelectable::IsValidNode(context);
}

// Inside a state or "blinking" node the name is tried as a face attribute first, then as one of
// the record's own, and last by UISelectable. Outside such a node it goes straight to
// UISelectable.
bool UIGeneralButton::ProcessAttribute(const UILoadContext& context, const char* name, const char16_t* value) {
  if (context.Depth() == 1) {
    int index = UIStateFromName(context.Tag(0));
    if (index < 0 && strcasecmp(context.Tag(0), "blinking") == 0) index = kBlinkRecord;
    if (index >= 0) {
      UIButtonState& record = mRecords[index];
      bool handled = false;
      if (!record.ReadAttribute(name, value, GetTypeNameOrClass(), GetId().GetText(), handled)) return false;
      if (handled) return true;
      if (strcasecmp(name, "imageFullSize") == 0) {
        record.imageFullSize = UIParseBool(value);
        return true;
      }
      if (strcasecmp(name, "wordwrap") == 0) {
        record.wordWrap = true;
        return true;
      }
      if (strcasecmp(name, "sound") == 0) {
        record.sound = BLWString(value);
        return true;
      }
    }
  }
  return UISelectable::ProcessAttribute(context, name, value);
}

// The children of a state node are elements of their own, created by tag with "UI" put in front: a
// "StaticBitmap" tag asks the manager for "UIStaticBitmap". A tag that yields no element is handed
// to ProcessSubElement, and only a failure there stops the loading.
bool UIGeneralButton::ProcessSubElements(UILoadContext& context, const BLXmlElement* element) {
  const int state = context.Depth() == 1 ? UIStateFromName(context.Tag(0)) : -1;
  if (state < 0) return UISelectable::ProcessSubElements(context, element);
  for (const BLXmlElement* child = element->FirstChildElement(); child != nullptr;
       child = child->NextSiblingElement()) {
    const BLString typeName = BLString("UI") + BLWString(child->GetValueText()).ToNarrow();
    UIManager* manager = UIManager::Get();
    UIElement* created = manager != nullptr ? manager->CreateElement(typeName.GetText(), true) : nullptr;
    if (created == nullptr) {
      if (!ProcessSubElement(context, child)) return false;
      continue;
    }
    // The element joins the state's group before it loads, so it already has its place in the tree
    // while reading its attributes. One that fails to load is deleted and its siblings still load.
    AddStateChild(state, created);
    if (!created->Load(child)) UIDeleteElement(created);
  }
  return true;
}

bool UIGeneralButton::PostLoad() {
  // This only warns, and only about the first such state. At drawing time a state with text but no
  // font shows the normal state's text instead.
  for (int state = 0; state < 4; ++state) {
    const UIButtonState& record = mRecords[state];
    if (!record.text.IsEmpty() && record.font.IsEmpty()) {
      BLConsolePrintf("!Text without font in state '%s' of %s '%s'", UIStateName(state), GetTypeNameOrClass(),
                      GetId().GetText());
      break;
    }
  }
  return UISelectable::PostLoad();
}

// Sizes are settled in a fixed order: the normal image gives the button its size, the button gives
// each state its size, and the state gives its image one. Each step needs the result of the one
// before.
bool UIGeneralButton::SetDefaults() {
  UITransform& t = GetTransform();
  UIButtonState& normal = mRecords[kUIStateNormal];
  if (normal.image != nullptr) {
    float w = 0.0f, h = 0.0f;
    normal.image->GetTextureSize(w, h);
    if (normal.imageWidth > 0.0f) w = normal.imageWidth;
    if (normal.imageHeight > 0.0f) h = normal.imageHeight;
    // Only a missing size is taken from the picture. With a 128 wide texture and no widths given,
    // button and image both become 128; with a button width of 200 the button stays at 200 and the
    // image is stretched to it.
    if (t.mWidth < 1.0f) t.mWidth = w;
    if (t.mHeight < 1.0f) t.mHeight = h;
    if (normal.imageWidth < 1.0f) normal.imageWidth = t.mWidth;
    if (normal.imageHeight < 1.0f) normal.imageHeight = t.mHeight;
    if (!normal.imageFullSize) normal.image->SetSize(normal.imageWidth, normal.imageHeight);
  }
  for (int state = 0; state < 4; ++state) {
    UIButtonState& record = mRecords[state];
    // A state without a width in a 200 wide button becomes 200 wide, and so does its image unless
    // "imagewidth" says otherwise.
    if (record.width < 1.0f) record.width = t.mWidth;
    if (record.height < 1.0f) record.height = t.mHeight;
    if (record.imageWidth < 1.0f) record.imageWidth = record.width;
    if (record.imageHeight < 1.0f) record.imageHeight = record.height;
    if (record.image != nullptr) record.image->SetSize(record.imageWidth, record.imageHeight);
  }
  // The base class comes last so that it sees the final size.
  return UISelectable::SetDefaults();
}

void UIGeneralButton::ResetState() {
  UISelectable::ResetState();
  for (UIButtonState& record : mRecords) record.Reset();
  mBlinking = false;
}

void UIGeneralButton::SetParent(UIElement* parent) {
  UISelectable::SetParent(parent);
  // The constructor put these groups under the button itself; from here on the four state groups
  // have the button's own parent.
  for (int state = 0; state < 4; ++state) mRecords[state].children.SetParent(parent);
}

// Draws nothing and uses up no layer when the text, the font or the text manager is missing. The
// margins shrink the area: a 200 wide button with side margins of 10 leaves 180 for the text.
int UIGeneralButton::DrawFaceText(const UIButtonFace& face, const BLWString& text, const BLWString& font, bool wrap,
                                  const UITransform& absolute, int order) {
  TextManager* texts = TextManager::Get();
  if (texts == nullptr || text.IsEmpty() || font.IsEmpty()) return order;
  const UITransform& own = GetTransform();
  // Wrapped text goes directly to the text manager and needs the full position, with anchor and
  // offset added. The other branch goes through the transform and passes only the position
  // relative to it.
  const float left = absolute.mAnchorX + absolute.mOffsetX + own.mLeft + face.marginLeft;
  const float top = absolute.mAnchorY + absolute.mOffsetY + own.mTop + face.marginTop;
  const float width = GetWidth() - face.marginLeft - face.marginRight;
  const float height = GetHeight() - face.marginTop - face.marginBottom;
  texts->SetFont(font);
  texts->SetTextHeight(face.textHeight);
  texts->SetCharSpacing(face.charSpacing);
  texts->SetLineSpacing(0.0f);
  // The tint is applied to a copy; changing the face's own colour would tint it further with every
  // drawing.
  BLColor color = face.textColor;
  color.Modulate(absolute.mColor);
  texts->SetColor(color);
  const float clipX = absolute.GetAbsoluteLeft(), clipY = absolute.GetAbsoluteTop();
  if (wrap) {
    texts->DrawWrappedText(text.GetText(), order, left, top, width, clipX, clipY, absolute.mWidth, absolute.mHeight);
  } else {
    // A vertical kUIAlignFit is replaced by kUIAlignMin, while the horizontal alignment is passed
    // on as it is.
    absolute.DrawText(text.GetText(), font.GetText(), face.textHeight, face.charSpacing, 0.0f, face.textColor, order,
                      own.mLeft + face.marginLeft, own.mTop + face.marginTop, width, height, face.hAlign,
                      face.vAlign == kUIAlignFit ? kUIAlignMin : face.vAlign);
  }
  return order + 1;
}

int UIGeneralButton::DrawFaceImage(const UIButtonFace& face, const UITransform& absolute, int order, float x, float y,
                                   float width, float height) {
  if (face.image == nullptr) return order;
  // The layer has to be set before the bitmap is drawn, as DrawBitmap is not given the order.
  face.image->SetLayer(order);
  const UITransform& own = GetTransform();
  absolute.DrawBitmap(face.image, own.mLeft + x, own.mTop + y, width, height, face.imageColor, false);
  return order + 1;
}

// Text, image and children each fall back to the normal state separately, so a highlighted state
// with nothing but an image keeps the normal text and children. Starting at order 10 with all
// three present, the text takes 10, the image 11 and the children start at 12. The given position
// and size apply to image and children, not to the text.
int UIGeneralButton::DrawState(UIButtonState& record, const UITransform& parent, int order, float x, float y,
                               float width, float height) {
  UITransform absolute = GetTransform();
  absolute.Combine(parent);
  UIButtonState& normal = mRecords[kUIStateNormal];
  // Text and font count as a pair: with either one missing, both come from the normal record,
  // along with its height, colour and margins.
  const bool own = !record.text.IsEmpty() && !record.font.IsEmpty();
  const UIButtonState& textRecord = own ? record : normal;
  order = DrawFaceText(textRecord, textRecord.text, textRecord.font, textRecord.wordWrap, absolute, order);
  const UIButtonState& imageRecord = record.image != nullptr ? record : normal;
  order = DrawFaceImage(imageRecord, absolute, order, x, y, width, height);
  UIButtonState& childRecord = record.children.GetChildCount() > 0 ? record : normal;
  if (childRecord.children.GetChildCount() == 0) return order;
  // The group is placed anew on every drawing, because the normal state's children may be drawn in
  // the area of another state.
  UITransform& placed = childRecord.children.GetTransform();
  placed.mAnchorX = placed.mAnchorY = 0.0f;
  placed.mOffsetX = GetTransform().mLeft + x;
  placed.mOffsetY = GetTransform().mTop + y;
  placed.mLeft = placed.mTop = 0.0f;
  placed.mWidth = width;
  placed.mHeight = height;
  return childRecord.children.Draw(absolute, order);
}

// Blinking shows only in the normal state. The overlay state's face is then drawn with a pulsing
// alpha, followed by the normal face at full alpha. The blinking record's image, if there is one,
// comes before both and switches on and off by the clock.
int UIGeneralButton::Draw(const UITransform& parent, int order) {
  if (IsSleeping()) return order;
  const int state = GetState();
  mBlinkPhaseOn = false;
  const bool blinkingNormal = mBlinking && state == kUIStateNormal;
  if (blinkingNormal) {
    const float t = UIGetFrameTimes().runningTime;
    BLColor color = GetColor();
    // The alpha follows the absolute sine of the running time: 0.5 gives 0.479 * 255.999, rounded
    // down to 122. The factor stays just under 256 so that the peak is 255 and still fits the
    // byte.
    color.a = static_cast<std::uint8_t>(std::floor(std::fabs(std::sin(std::fmod(t, 6.2831853f))) * 255.999f));
    SetColor(color);
    // On for the first half of every two time units: 4.5 leaves 0.5 and is on, 5.5 leaves 1.5 and
    // is off.
    mBlinkPhaseOn = std::fmod(t, 2.0f) <= 1.0f;
  }
  UIButtonState& blink = mRecords[kBlinkRecord];
  if (blink.image != nullptr) {
    if (mBlinkPhaseOn)
      order = DrawState(blink, parent, order, blink.x, blink.y, blink.width, blink.height);
    else
      blink.HideImage();
  } else {
    // Both images are hidden first, so that only the one drawn below shows.
    mRecords[kUIStateNormal].HideImage();
    mRecords[kUIStateHighlighted].HideImage();
  }
  if (blinkingNormal) {
    UIButtonState& overlay = mRecords[mBlinkOverlayState];
    order = DrawState(overlay, parent, order, overlay.x, overlay.y, overlay.width, overlay.height);
    // Full alpha has to be back before the normal face is drawn, or it would fade along with the
    // overlay.
    BLColor color = GetColor();
    color.a = 255;
    SetColor(color);
    UIButtonState& normal = mRecords[kUIStateNormal];
    return DrawState(normal, parent, order, normal.x, normal.y, normal.width, normal.height);
  }
  // A state outside the four is drawn as the normal one.
  UIButtonState& record = mRecords[state >= 0 && state < 4 ? state : kUIStateNormal];
  return DrawState(record, parent, order, record.x, record.y, record.width, record.height);
}

void UIGeneralButton::OnHidden() {
  // All records are covered, not just the current state's, since blinking can have several images
  // on show at once.
  for (UIButtonState& record : mRecords) {
    record.HideImage();
    record.children.OnHidden();
  }
}

// Follows the same fallback as DrawState: a state without its own image was showing the normal
// one, so that is the one to hide.
void UIGeneralButton::HideStateImage(int state) {
  if (state < 0 || state > 3) state = kUIStateNormal;
  UIButtonState& record = mRecords[state].image != nullptr ? mRecords[state] : mRecords[kUIStateNormal];
  record.HideImage();
}

// Has to run while GetState still gives the state being left, as that picks the image to hide.
void UIGeneralButton::OnStateChanging() { HideStateImage(GetState()); }

void UIGeneralButton::OnStateChanged(int oldState) {
  UISelectable::OnStateChanged(oldState);
  const int state = GetState();
  // The sound plays only when the state number rises: going from 0 to 1 plays the sound of state
  // 1, going back to 0 is silent.
  if (state > oldState && state >= 0 && state < 4 && !mRecords[state].sound.IsEmpty())
    gUIButtonSoundPlayer(mRecords[state].sound.GetText());
  // A press ends the blinking; it does not resume when the button returns to normal.
  if (state == kUIStatePressed) mBlinking = false;
  if (oldState >= 0 && oldState < 4) mRecords[oldState].children.OnHidden();
}

void UIGeneralButton::Press(int button) {
  UIManager* manager = UIManager::Get();
  // While the manager's button filter is on, only blinking or unfiltered buttons accept a press.
  // Release has no such check.
  if (manager != nullptr && manager->IsButtonFilterOn() && !mBlinking && !mUnfiltered) return;
  DoPress(button);
}

void UIGeneralButton::Release(int button) { DoRelease(button); }

void UIGeneralButton::SetStateImage(const BLWString& name, int state) {
  if (state < 0 || state > 3) return;
  // If the picture cannot be made, the state has no image and DrawState shows the normal one in
  // its place.
  mRecords[state].SetImageNamed(name);
}

void UIGeneralButton::SetImage(const BLWString& name) {
  // Each state gets a bitmap of its own, even though all show the same picture.
  for (int state = 0; state < 4; ++state) SetStateImage(name, state);
}

void UIGeneralButton::SetStateImageFitted(const BLWString& name, int state) {
  if (state < 0 || state > 3) return;
  SetStateImage(name, state);
  // Stretches the image to the button's present size, leaving the record's stored image size
  // unchanged.
  if (mRecords[state].image != nullptr) mRecords[state].image->SetSize(GetWidth(), GetHeight());
}

void UIGeneralButton::SetTextAll(const BLWString& text) {
  // The text is used as given, without a table lookup, and the stored text ids do not change.
  for (int state = 0; state < 4; ++state) mRecords[state].text = text;
}

// Gives the size of the texture, not the size drawn on screen. Without a normal image the two
// outputs are left untouched.
bool UIGeneralButton::GetNormalImageSize(float& width, float& height) const {
  const ScreenBitmap* image = mRecords[kUIStateNormal].image;
  if (image == nullptr) return false;
  image->GetTextureSize(width, height);
  return true;
}

void UIGeneralButton::AddStateChild(int state, UIElement* element) {
  // An element refused here is not taken over and stays with the caller.
  if (state < 0 || state > 3 || element == nullptr) return;
  mRecords[state].children.AddChildBack(element);
}

// ---------------------------------------------------------------------------------------------
// UIToggleButton

bool UIToggleButton::IsValidNode(const UILoadContext& context) {
  if (context.Depth() == 1 && (strcasecmp(context.Tag(0), "false") == 0 || strcasecmp(context.Tag(0), "true") == 0))
    return true;
  return UIGeneralButton::IsValidNode(context);
}

bool UIToggleButton::ProcessAttribute(const UILoadContext& context, const char* name, const char16_t* value) {
  if (context.Depth() == 1) {
    const bool isFalse = strcasecmp(context.Tag(0), "false") == 0;
    if (isFalse || strcasecmp(context.Tag(0), "true") == 0) {
      // Record 0 is the "false" face and record 1 the "true" one, the same order Draw uses to pick
      // by mToggled.
      UIToggleState& record = mToggle[isFalse ? 0 : 1];
      bool handled = false;
      if (!record.ReadAttribute(name, value, GetTypeNameOrClass(), GetId().GetText(), handled)) return false;
      if (handled) return true;
      if (strcasecmp(name, "skipDefaultPaint") == 0) {
        record.skipDefaultPaint = UIParseBool(value);
        return true;
      }
    }
  }
  return UIGeneralButton::ProcessAttribute(context, name, value);
}

bool UIToggleButton::SetDefaults() {
  for (UIToggleState& record : mToggle) {
    if (record.width < 1.0f) record.width = GetWidth();
    if (record.height < 1.0f) record.height = GetHeight();
    if (record.image != nullptr) {
      // An image without a size of its own fills its face.
      if (record.imageWidth < 1.0f) record.imageWidth = record.width;
      if (record.imageHeight < 1.0f) record.imageHeight = record.height;
      record.image->SetSize(record.imageWidth, record.imageHeight);
    }
  }
  return UIGeneralButton::SetDefaults();
}

void UIToggleButton::ResetState() {
  UIGeneralButton::ResetState();
  for (UIToggleState& record : mToggle) record.Reset();
  mToggled = false;
}

// The toggle face takes the first layers and the ordinary state face the ones after it. With
// skipDefaultPaint set, the toggle face is all that is drawn, so blinking does not show either.
int UIToggleButton::Draw(const UITransform& parent, int order) {
  if (IsSleeping()) return order;
  UIToggleState& record = mToggle[mToggled ? 1 : 0];
  UITransform absolute = GetTransform();
  absolute.Combine(parent);
  order = DrawFaceText(record, record.text, record.font, false, absolute, order);
  order = DrawFaceImage(record, absolute, order, record.x, record.y, record.width, record.height);
  if (record.skipDefaultPaint) return order;
  return UIGeneralButton::Draw(parent, order);
}

void UIToggleButton::OnHidden() {
  UIGeneralButton::OnHidden();
  for (UIToggleState& record : mToggle) record.HideImage();
}

void UIToggleButton::Press(int button) {
  if (button == 0) {
    // Hidden before the flag flips, because the flag selects the record and Draw deals only with
    // the selected one; the old image would otherwise stay on screen.
    mToggle[mToggled ? 1 : 0].HideImage();
    mToggled = !mToggled;
  }
  UIGeneralButton::Press(button);
}

void UIToggleButton::SetToggled(bool toggled) {
  // Changes the face without going through a press. The image of the current face is hidden even
  // when the value stays the same, and the next drawing shows it again.
  mToggle[mToggled ? 1 : 0].HideImage();
  mToggled = toggled;
}

// ---------------------------------------------------------------------------------------------
// UIDualButton

UIDualButton::~UIDualButton() { SetPartner(nullptr); }

// Keeps the link mutual: whoever is a partner points back. With A paired to B and C to D,
// A.SetPartner(C) first frees B, then D, and leaves A and C pointing at each other. Null just
// dissolves the pair, which the destructor uses so that no partner keeps a pointer to a destroyed
// button.
void UIDualButton::SetPartner(UIDualButton* partner) {
  if (partner == mPartner) return;
  if (mPartner != nullptr) mPartner->mPartner = nullptr;
  mPartner = partner;
  if (partner != nullptr) {
    if (partner->mPartner != nullptr) partner->mPartner->mPartner = nullptr;
    partner->mPartner = this;
  }
}

void UIDualButton::OnStateChanged(int oldState) {
  UIGeneralButton::OnStateChanged(oldState);
  if (mPartner == nullptr) return;
  const int state = GetState();
  // The partner's old face goes as its own state change would hide it, and the new one is
  // shown by its next draw.
  mPartner->HideStateImage(mPartner->GetState());
  mPartner->HideStateImage(state);
  // Comes last, because the first hiding call above still needs the partner's old state.
  mPartner->SetStateQuietly(state);
}
