/*
 * Edits a single line of text with a caret, an optional prompt and a frame that changes with the
 * element's state. Typed characters and keys change mText, RebuildShownText derives the drawn
 * string from it, and PlaceCaret then measures that string to set the caret position and the
 * scroll; the order matters, because measuring reads the drawn string. Focus opens and closes text
 * input at the manager and resets the scroll. Draw puts caret, text and frame on successive
 * layers, using the scroll and caret position left by the last PlaceCaret.
 */
#include "ui/text_edit.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "app/bitmap_manager.h"
#include "app/text_manager.h"
#include "baselib/console.h"
#include "baselib/xml.h"
#include "input/devices.h"
#include "input/inputmgr.h"
#include "ui/bitmaps.h"
#include "ui/manager.h"
#include "ui/text_format.h"
#include "ui/time.h"
#include "ui/values.h"

namespace {

// Stands between prompt and text in the shown string and takes one place there, hence the + 1
// wherever a text index is turned into a shown index. It cannot be typed, since OnChar drops codes
// below 32.
constexpr char16_t kUITextEditRawText = u'\u001b';

// The part word of a frame tag: 0 left, 1 middle ("middle" or "center"), 2 right; -1 otherwise.
int UITextEditPartFromName(const char* name) {
  if (strcasecmp(name, "left") == 0) return UITextEdit::kPartLeft;
  if (strcasecmp(name, "middle") == 0 || strcasecmp(name, "center") == 0) return UITextEdit::kPartMiddle;
  if (strcasecmp(name, "right") == 0) return UITextEdit::kPartRight;
  return -1;
}

// Caret moves and drawing must read the same clock, because IsCaretOn subtracts one from the
// other.
double UITextEditNow() { return UIGetFrameTimes().engineTime; }

bool UITextEditShiftHeld() {
  InputManager* input = InputManager::Get();
  KeyboardDevice* keyboard = input != nullptr ? input->GetKeyboard() : nullptr;
  return keyboard != nullptr && (keyboard->IsKeyDown(kKeyLShift) != 0 || keyboard->IsKeyDown(kKeyRShift) != 0);
}

}  // namespace

// SetDefaults copies this white, or the layout's colour for the normal state, to states whose
// colour is still all zero.
UITextEdit::UITextEdit() { mSets[kUIStateNormal].color = BLColor(255, 255, 255, 255); }

UITextEdit::~UITextEdit() {
  // Text input is ended while the element is still whole, so the manager is not left with it as
  // the input target.
  if (mFocused) KillFocus();
  UIReleaseElementBitmap(mCaretImage);
  for (PartSet& set : mSets) {
    UIReleaseElementBitmap(set.background);
    for (Part& part : set.parts) UIReleaseElementBitmap(part.bitmap);
  }
}

// ---------------------------------------------------------------------------------------------
// Layout

bool UITextEdit::MakeBitmap(ScreenBitmap*& bitmap, const char16_t* name) {
  // The old bitmap goes first, so naming an image twice keeps only the second, and a failed
  // creation leaves the pointer null.
  UIReleaseElementBitmap(bitmap);
  bitmap = UICreateElementBitmap(BLWString(name));
  if (bitmap != nullptr) return true;
  BLConsolePrintf("?%s '%s': Could not create bitmap '%s'", GetTypeNameOrClass(), GetId().GetText(),
                  BLWString(name).ToNarrow().GetText());
  return false;
}

bool UITextEdit::ReadPartAttribute(Part& part, const char* name, const char16_t* value) {
  auto is = [name](const char* attribute) { return strcasecmp(name, attribute) == 0; };
  if (is("image")) return MakeBitmap(part.bitmap, value);
  if (is("width") || is("height")) {
    const float size = UIParseFloat(value);
    // With sizes under 1 refused, a size of 0 or less can stand for "not given" in SetDefaults.
    if (size < 1.0f) {
      BLConsolePrintf("?%s '%s': Invalid image %s '%s'", GetTypeNameOrClass(), GetId().GetText(),
                      is("width") ? "width" : "height", BLWString(value).ToNarrow().GetText());
      return false;
    }
    (is("width") ? part.width : part.height) = size;
    return true;
  }
  if (is("activationMask")) {
    // SetDefaults uses the name only as a switch and for its log line: a part with a mask adds its
    // whole rectangle to the activation area.
    part.mask = BLWString(value).ToNarrow();
    return true;
  }
  BLConsolePrintf("?Unknown attribute '%s' in %s '%s'", name, GetTypeNameOrClass(), GetId().GetText());
  return false;
}

bool UITextEdit::ProcessAttribute(const UILoadContext& context, const char* name, const char16_t* value) {
  auto is = [name](const char* attribute) { return strcasecmp(name, attribute) == 0; };
  const char* type = GetTypeNameOrClass();
  const char* id = GetId().GetText();
  // The depth of the context selects the target: none is the element's own tag, one is a state,
  // two is a part within a state. A tag pair that names no known part falls through to the base
  // class.
  const int state = context.IsEmpty() ? -1 : UIStateFromName(context.Tag(0));
  if (state >= 0 && context.Depth() == 2) {
    const int part = UITextEditPartFromName(context.Tag(1));
    if (part >= 0) return ReadPartAttribute(mSets[state].parts[part], name, value);
  }
  if (state >= 0 && context.Depth() == 1) {
    if (is("image")) return MakeBitmap(mSets[state].background, value);
    if (is("imagecolor")) {
      mSets[state].color = UIParseColor(value);
      return true;
    }
    return UISelectable::ProcessAttribute(context, name, value);
  }
  if (!context.IsEmpty()) return UISelectable::ProcessAttribute(context, name, value);
  if (is("font")) {
    mFont = BLWString(value);
  } else if (is("maxtextlength")) {
    mMaxLength = UIParseInt(value);
  } else if (is("textColor")) {
    mTextColor = UIParseColor(value);
  } else if (is("textHeight")) {
    const float height = UIParseFloat(value);
    if (height < 0.0f) {
      BLConsolePrintf("?%s '%s': Invalid textHeight %f", type, id, static_cast<double>(height));
      return false;
    }
    mTextHeight = height;
  } else if (is("charSpaceH")) {
    mCharSpacing = UIParseFloat(value);
  } else if (is("textHAlign")) {
    mHAlign = UIParseAlignment(value);
  } else if (is("textVAlign")) {
    mVAlign = UIParseAlignment(value);
  } else if (is("textMarginX")) {
    // Margins are kept as left, top, right, bottom. The attribute handled last wins, so
    // textMarginLeft after textMarginX changes the left side alone.
    mMargins[0] = mMargins[2] = UIParseFloat(value);
  } else if (is("textMarginY")) {
    mMargins[1] = mMargins[3] = UIParseFloat(value);
  } else if (is("textMarginLeft")) {
    mMargins[0] = UIParseFloat(value);
  } else if (is("textMarginTop")) {
    mMargins[1] = UIParseFloat(value);
  } else if (is("textMarginRight")) {
    mMargins[2] = UIParseFloat(value);
  } else if (is("textMarginBottom")) {
    mMargins[3] = UIParseFloat(value);
  } else if (is("cursorimage")) {
    return MakeBitmap(mCaretImage, value);
  } else if (is("cursorwidth") || is("cursorheight")) {
    const bool width = is("cursorwidth");
    const float size = UIParseFloat(value);
    if (size < 1.0f) {
      BLConsolePrintf("?%s '%s': Invalid %s %f", type, id, width ? "cursorWidth" : "cursorHeight",
                      static_cast<double>(size));
      return false;
    }
    (width ? mCaretWidth : mCaretHeight) = size;
  } else if (is("cursorcolor")) {
    mCaretColor = UIParseColor(value);
  } else if (is("prompt")) {
    // The layout gives an identifier that is looked up here, while SetPrompt takes the text
    // itself. The shown string follows later, in SetDefaults.
    mPrompt = UILookupText(BLWString(value));
  } else if (is("tabbing")) {
    mTabbing = UIParseBool(value);
  } else if (is("password")) {
    mPassword = UIParseBool(value);
  } else {
    return UISelectable::ProcessAttribute(context, name, value);
  }
  return true;
}

bool UITextEdit::IsValidNode(const UILoadContext& context) {
  // Has to accept the same tag pairs that ProcessAttribute reads at depth two.
  if (context.Depth() == 2 && UIStateFromName(context.Tag(0)) >= 0 && UITextEditPartFromName(context.Tag(1)) >= 0)
    return true;
  return UISelectable::IsValidNode(context);
}

bool UITextEdit::LoadFromXml(const BLXmlElement* element) {
  if (!UISelectable::LoadFromXml(element)) return false;
  // Without a font SelectFont answers 0 and Draw leaves the text out, so such a layout is refused.
  if (mFont.IsEmpty()) {
    BLConsolePrintf("?%s '%s': No font defined", GetTypeNameOrClass(), GetId().GetText());
    return false;
  }
  if (mCaretImage == nullptr) {
    BLConsolePrintf("?%s '%s': No cursor image specified", GetTypeNameOrClass(), GetId().GetText());
    return false;
  }
  return true;
}

bool UITextEdit::SetDefaults() {
  const PartSet& normal = mSets[kUIStateNormal];
  if (normal.background != nullptr) {
    float width = 0.0f, height = 0.0f;
    normal.background->GetTextureSize(width, height);
    // A negative size means unset and is taken from the normal background. This has to come before
    // the loop, which sizes all backgrounds and places the masks by the final width and height.
    if (GetWidth() < 0.0f) SetWidth(width);
    if (GetHeight() < 0.0f) SetHeight(height);
  }
  const float width = GetWidth(), height = GetHeight();
  for (int state = 0; state < 4; ++state) {
    PartSet& set = mSets[state];
    if (set.background != nullptr) set.background->SetSize(width, height);
    // All zeros means unset, so a layout cannot give a state fully transparent black; it gets the
    // normal colour instead.
    if (set.color.r == 0 && set.color.g == 0 && set.color.b == 0 && set.color.a == 0) set.color = normal.color;
    for (Part& part : set.parts) {
      if (part.bitmap == nullptr) continue;
      float w = 0.0f, h = 0.0f;
      part.bitmap->GetTextureSize(w, h);
      if (part.width <= 0.0f) part.width = w;
      if (part.height <= 0.0f) part.height = h;
    }
    const float left = set.parts[kPartLeft].bitmap != nullptr ? set.parts[kPartLeft].width : 0.0f;
    const float right = set.parts[kPartRight].bitmap != nullptr ? set.parts[kPartRight].width : 0.0f;
    // Each row is left, top, width, height. With a width of 200, a left part of 10 and a right
    // part of 20, the middle starts at 10 and is 170 wide, and the right part starts at 180. A
    // missing side part counts as 0 wide.
    const float rects[3][4] = {{0.0f, 0.0f, left, height},
                               {left, 0.0f, width - left - right, height},
                               {width - right, 0.0f, right, height}};
    for (int index = 0; index < 3; ++index) {
      const Part& part = set.parts[index];
      if (part.mask.IsEmpty()) continue;
      if (part.bitmap == nullptr) {
        BLConsolePrintf("!%s '%s': Unused activation mask '%s'", GetTypeNameOrClass(), GetId().GetText(),
                        part.mask.GetText());
        continue;
      }
      AddActivationMask(state, rects[index][0], rects[index][1], rects[index][2], rects[index][3]);
    }
  }
  if (mCaretImage != nullptr) {
    float w = 0.0f, h = 0.0f;
    mCaretImage->GetTextureSize(w, h);
    if (mCaretWidth < 0.0f) mCaretWidth = w;
    if (mCaretHeight < 0.0f) mCaretHeight = h;
  }
  // Prompt and password mode may have been read from the layout without a rebuild, so the shown
  // string is made here.
  RebuildShownText();
  return UISelectable::SetDefaults();
}

void UITextEdit::SetCaretImage(ScreenBitmap* bitmap) {
  // The element takes ownership: the destructor releases the image. Pass a different bitmap than
  // the current one, which is released before the new one is stored.
  UIReleaseElementBitmap(mCaretImage);
  mCaretImage = bitmap;
}

// ---------------------------------------------------------------------------------------------
// Text

void UITextEdit::RebuildShownText() {
  // With the prompt "Name:", the text "ab" and password mode on, the result is "Name:", the mark
  // and "**". The character at text index i stands at 5 + 1 + i.
  std::u16string shown(mPrompt.GetText());
  shown += kUITextEditRawText;
  if (mPassword)
    shown.append(static_cast<std::size_t>(mText.GetLength()), u'*');
  else
    shown += mText.GetText();
  mShownText = BLWString(shown.c_str());
}

void UITextEdit::ReplaceExcluded() {
  // Excluded characters in a text set from outside are exchanged for mReplacement, whereas OnChar
  // drops them when they are typed.
  if (mExcluded.IsEmpty()) return;
  std::u16string text(mText.GetText());
  const std::u16string excluded(mExcluded.GetText());
  bool changed = false;
  for (char16_t& c : text)
    if (excluded.find(c) != std::u16string::npos) {
      c = mReplacement;
      changed = true;
    }
  if (changed) mText = BLWString(text.c_str());
}

void UITextEdit::SetText(const BLWString& text) {
  // An equal text leaves caret and blinking untouched. No change event is sent from here; those
  // come from typing and deleting.
  if (text == mText) return;
  mText = text;
  ReplaceExcluded();
  RebuildShownText();
  // PlaceCaret and not SetCaret, which would return at once for an unchanged index, although the
  // new text can need another position, scroll or a smaller index.
  PlaceCaret(mCaret);
}

void UITextEdit::SetTextId(const BLWString& id) { SetText(UILookupText(id)); }

void UITextEdit::SetPrompt(const BLWString& prompt) {
  if (prompt == mPrompt) return;
  mPrompt = prompt;
  RebuildShownText();
  PlaceCaret(mCaret);
}

void UITextEdit::SetMaxLength(int length) {
  mMaxLength = length;
  // 0 or less is no limit: the text stays whole.
  if (length > 0 && mText.GetLength() > length) {
    // A limit of 5 turns "abcdefg" into "abcde", and a caret at 7 is then clamped to 5.
    mText = BLWString(std::u16string(mText.GetText(), static_cast<std::size_t>(length)).c_str());
    RebuildShownText();
    PlaceCaret(mCaret);
  }
}

void UITextEdit::SetExcludedCharacters(const BLWString& characters) {
  mExcluded = characters;
  ReplaceExcluded();
  RebuildShownText();
  PlaceCaret(mCaret);
}

void UITextEdit::SetPasswordMode(bool on) {
  if (on == mPassword) return;
  mPassword = on;
  // Stars and letters differ in width, so the caret is measured again although its index stays.
  RebuildShownText();
  PlaceCaret(mCaret);
}

void UITextEdit::DeleteAt(int index) {
  std::u16string text(mText.GetText());
  // The index must lie inside the text. The caret is not touched here, so the caller has to place
  // it afterwards.
  text.erase(static_cast<std::size_t>(index), 1);
  mText = BLWString(text.c_str());
  RebuildShownText();
}

// ---------------------------------------------------------------------------------------------
// Caret

float UITextEdit::SelectFont() {
  TextManager* texts = TextManager::Get();
  if (texts == nullptr || mFont.IsEmpty()) return 0.0f;
  // These settings belong to the shared text manager and other elements change them too, so this
  // must run before widths are measured. The result is the line height in virtual units, or 0
  // without a manager or font.
  texts->SetFont(mFont);
  texts->SetTextHeight(mTextHeight);
  texts->SetCharSpacing(mCharSpacing);
  texts->SetLineSpacing(0.0f);
  return UIManager::ScreenToVirtualY(texts->GetTextHeight());
}

float UITextEdit::CaretXAt(int position, float lineHeight) {
  TextManager* texts = TextManager::Get();
  // Counts the mark as well: with a prompt of 5 characters and position 2, the first 5 + 1 + 2 = 8
  // characters are measured. The font must already be selected.
  const int promptLength = mPrompt.GetLength() + 1;
  const std::u16string shown(mShownText.GetText());
  float full = 0.0f, before = 0.0f;
  if (texts != nullptr && !mFont.IsEmpty()) {
    full = UIManager::ScreenToVirtualX(texts->GetTextWidth(shown.c_str()));
    const std::size_t count = std::min(shown.size(), static_cast<std::size_t>(promptLength + position));
    before = UIManager::ScreenToVirtualX(texts->GetTextWidth(shown.substr(0, count).c_str()));
  }
  const float inner = GetWidth() - mMargins[0] - mMargins[2];
  float start = mMargins[0];
  // With 100 units between the margins and a text 40 wide, centring starts it 30 further right and
  // right alignment 60. The width includes the prompt, so both are aligned as one.
  if (mHAlign == 1) start += (inner - full) * 0.5f;
  if (mHAlign == 2) start += inner - full;
  float x = mScroll + start + before;
  if (position > 0) {
    const float fontSize = texts != nullptr ? texts->GetPixelHeight() : lineHeight;
    // Behind a character the caret keeps a small gap: a spacing of 5 at a pixel height of 20 gives
    // 0.01 * 5 * 20 + 1.8 = 2.8. At position 0 there is none.
    x += 0.01f * mCharSpacing * fontSize + 1.8f;
  }
  return x;
}

void UITextEdit::SetCaret(int position) {
  // Clamping makes Left at the start and Right at the end arrive at the current index, where
  // nothing happens and blinking runs on.
  position = std::clamp(position, 0, mText.GetLength());
  if (position == mCaret) return;
  PlaceCaret(position);
}

void UITextEdit::PlaceCaret(int position) {
  mCaret = std::clamp(position, 0, mText.GetLength());
  // Restarts the blink period, so the caret is visible right after a move.
  mLastCaretMove = UITextEditNow();
  const float h = SelectFont();
  // The result already contains the current scroll; the steps below shift mScroll and mCaretX by
  // the same amount, which keeps the caret at its character.
  mCaretX = CaretXAt(mCaret, h);
  const float inner = GetHeight() - mMargins[1] - mMargins[3];
  mCaretY = mMargins[1];
  if (mVAlign == 1) mCaretY += (inner - h) * 0.5f;
  if (mVAlign == 2) mCaretY += inner - h;
  // The width of the character after the caret, in the shown form.
  float w = 0.0f;
  TextManager* texts = TextManager::Get();
  const std::u16string shown(mShownText.GetText());
  const std::size_t next = static_cast<std::size_t>(mPrompt.GetLength() + 1 + mCaret);
  if (texts != nullptr && !mFont.IsEmpty() && next < shown.size()) {
    const char16_t one[2] = {shown[next], 0};
    w = UIManager::ScreenToVirtualX(texts->GetTextWidth(one));
  }
  // The caret stays one line height away from the left margin, so text before it remains visible.
  // With a margin of 4, a height of 20 and the caret at 10, text and caret move right by 14, to
  // 24.
  const float leftLimit = mMargins[0] + h;
  if (mCaretX < leftLimit) {
    mScroll += leftLimit - mCaretX;
    mCaretX = leftLimit;
  }
  // Room is kept for the next character or one line height, whichever is larger. At a width of
  // 200, a right margin of 4, a reach of 20 and the caret at 190, the excess is 14: the scroll
  // falls by 14 and the caret lands on 176.
  const float reach = std::max(h, w);
  const float rightLimit = GetWidth() - mMargins[2];
  if (mCaretX + reach > rightLimit) {
    const float excess = mCaretX + reach - rightLimit;
    mScroll -= excess;
    mCaretX = rightLimit - reach;
  }
  // Left-aligned text never starts right of its margin, so a shift made for the left limit is
  // taken back here.
  if (mHAlign == 0 && mScroll > 0.0f) {
    mCaretX -= mScroll;
    mScroll = 0.0f;
  } else if (mHAlign == 2) {
    // Right-aligned text may move left by no more than the drawn caret width. A caret image of 2
    // by 16 at line height 24 is 3 wide, so a scroll of -14 becomes -3 and the caret moves right
    // by 11.
    const float drawn = mCaretHeight > 0.0f ? mCaretWidth * h / mCaretHeight : 0.0f;
    if (mScroll < -drawn) {
      mCaretX += -drawn - mScroll;
      mScroll = -drawn;
    }
  }
}

int UITextEdit::CaretFromX(float x) {
  const float h = SelectFont();
  int best = 0;
  float bestDistance = 0.0f;
  // Tries each position, the one behind the last character included. On a tie the earlier position
  // wins; x counts from the element's left edge, as CaretXAt does.
  for (int position = 0; position <= mText.GetLength(); ++position) {
    const float distance = std::fabs(CaretXAt(position, h) - x);
    if (position == 0 || distance < bestDistance) {
      best = position;
      bestDistance = distance;
    }
  }
  return best;
}

bool UITextEdit::IsCaretOn(double now) const {
  const double since = now - mLastCaretMove;
  // A clock that has gone back counts as a fresh move and shows the caret.
  if (since < 0.0) return true;
  return std::fmod(since, kUITextEditBlinkPeriod) <= kUITextEditBlinkOn;
}

// ---------------------------------------------------------------------------------------------
// Focus

void UITextEdit::SetFocus() {
  if (IsSleeping()) return;
  if (UIManager* manager = UIManager::Get()) manager->BeginTextInput(this);
  // Focus puts the caret at the start; callers that want it elsewhere must place it afterwards, as
  // Press and RestoreState do.
  PlaceCaret(0);
  mFocused = true;
}

void UITextEdit::KillFocus() {
  if (UIManager* manager = UIManager::Get()) manager->EndTextInput(this);
  mScroll = 0.0f;
  mFocused = false;
}

void UITextEdit::SaveState(UITextEditState& state) const {
  state.text = mText;
  state.caret = mCaret;
  state.replaceMark = mReplaceMark;
  state.focused = mFocused;
}

void UITextEdit::RestoreState(const UITextEditState& state) {
  // Focus is settled first because SetFocus moves the caret to 0. The saved caret comes last, once
  // the text it refers to is in place; the scroll is not saved but worked out by PlaceCaret.
  if (state.focused)
    SetFocus();
  else
    KillFocus();
  mText = state.text;
  ReplaceExcluded();
  mReplaceMark = state.replaceMark;
  RebuildShownText();
  PlaceCaret(state.caret);
}

// ---------------------------------------------------------------------------------------------
// Input

void UITextEdit::OnStateChanged(int oldState) {
  UISelectable::OnStateChanged(oldState);
  if (GetState() == kUIStatePressed && !mReadOnly && !IsSleeping()) SetFocus();
}

void UITextEdit::Press(int button) {
  if (mReadOnly) return;
  // The press may give focus through OnStateChanged, which puts the caret at 0, so the mouse
  // position is applied after it.
  DoPress(button);
  UIManager* manager = UIManager::Get();
  if (manager == nullptr) return;
  float mouseX = 0.0f, mouseY = 0.0f, left = 0.0f, top = 0.0f;
  manager->GetMousePosition(mouseX, mouseY);
  GetAbsolutePosition(left, top);
  SetCaret(CaretFromX(mouseX - left));
}

void UITextEdit::Release(int /*button*/) {
  if (!mReadOnly) DoRelease(0);
}

void UITextEdit::OnOtherPressed(UISelectable* /*pressed*/) {
  if (UIManager* manager = UIManager::Get()) manager->EndTextInput(this);
  mScroll = 0.0f;
  mFocused = false;
}

void UITextEdit::OnChar(char16_t character) {
  // The first character after the mark was set replaces the old text. Clearing comes before the
  // length check, so a text at its limit makes room: "abc" with a limit of 3 becomes "x".
  if (mReplaceMark) {
    mReplaceMark = false;
    if (!mText.IsEmpty()) {
      mText = BLWString();
      RebuildShownText();
      PlaceCaret(0);
    }
  }
  if (character < 32) return;
  if (mMaxLength > 0 && mText.GetLength() >= mMaxLength) return;
  if (!mExcluded.IsEmpty() && std::u16string(mExcluded.GetText()).find(character) != std::u16string::npos) return;
  std::u16string text(mText.GetText());
  // Relies on the caret lying between 0 and the text length, which PlaceCaret ensures by clamping.
  text.insert(static_cast<std::size_t>(mCaret), 1, character);
  mText = BLWString(text.c_str());
  RebuildShownText();
  PlaceCaret(mCaret + 1);
  SendUIEvent(kUIEventTextChanged);
}

void UITextEdit::OnKeyDown(int key) {
  switch (key) {
    case kUITextEditKeyBackspace:
      // With the caret behind a character that one goes; at index 0, where SetFocus leaves the
      // caret, a set mark removes the whole text instead.
      if (mCaret > 0) {
        DeleteAt(mCaret - 1);
        PlaceCaret(mCaret - 1);
        SendUIEvent(kUIEventTextChanged);
      } else if (mReplaceMark && !mText.IsEmpty()) {
        mText = BLWString();
        RebuildShownText();
        PlaceCaret(0);
        SendUIEvent(kUIEventTextChanged);
      }
      mReplaceMark = false;
      return;
    case kUITextEditKeyTab: {
      if (!mTabbing) return;
      UIManager* manager = UIManager::Get();
      if (manager == nullptr) return;
      // Makes this element the starting point, so the step to the next or previous one counts from
      // here.
      manager->SetFocus(this);
      if (UITextEditShiftHeld())
        manager->FocusPrevious();
      else
        manager->FocusNext();
      return;
    }
    case kUITextEditKeyReturn:
    case kUITextEditKeyPadEnter:
      // The release comes before the event, which is sent for a read-only element too.
      if (!mReadOnly) DoRelease(0);
      SendUIEvent(kUIEventReturn);
      return;
    case kUITextEditKeyDelete:
      if (mCaret < mText.GetLength()) {
        DeleteAt(mCaret);
        // The index stays, but the text behind it has changed, so position and scroll are measured
        // again.
        PlaceCaret(mCaret);
        SendUIEvent(kUIEventTextChanged);
      }
      mReplaceMark = false;
      return;
    case kUITextEditKeyHome:
      SetCaret(0);
      // Moving the caret gives up the mark: the next character is inserted instead of replacing
      // the text.
      mReplaceMark = false;
      return;
    case kUITextEditKeyEnd:
      SetCaret(mText.GetLength());
      mReplaceMark = false;
      return;
    case kUITextEditKeyEscape:
      if (!mReadOnly) DoRelease(0);
      SendUIEvent(kUIEventEscape);
      return;
    case kUITextEditKeyLeft:
      SetCaret(mCaret - 1);
      mReplaceMark = false;
      return;
    case kUITextEditKeyRight:
      SetCaret(mCaret + 1);
      mReplaceMark = false;
      return;
    default:
      return;
  }
}

// ---------------------------------------------------------------------------------------------
// Drawing

void UITextEdit::HideFrame() {
  for (PartSet& set : mSets) {
    if (set.background != nullptr) set.background->SetVisible(false);
    for (Part& part : set.parts)
      if (part.bitmap != nullptr) part.bitmap->SetVisible(false);
  }
}

// DrawFrame handles just the bitmaps of the current state and the normal ones it borrows, so those
// of the state being left must be hidden here or they would stay on screen.
void UITextEdit::OnStateChanging() { HideFrame(); }

void UITextEdit::OnHidden() {
  if (mCaretImage != nullptr) mCaretImage->SetVisible(false);
  HideFrame();
  if (UIManager* manager = UIManager::Get()) manager->EndTextInput(this);
  mFocused = false;
  mScroll = 0.0f;
}

int UITextEdit::DrawFrame(const UITransform& absolute, int order) {
  const int state = GetState() >= 0 && GetState() < 4 ? GetState() : kUIStateNormal;
  const PartSet& set = mSets[state];
  const PartSet& normal = mSets[kUIStateNormal];
  const UITransform& own = GetTransform();
  const float width = GetWidth(), height = GetHeight();
  auto pick = [&](int index) -> const Part& {
    // The fallback works part by part: a state with its own left image alone still gets middle and
    // right from the normal state, along with their widths.
    return set.parts[index].bitmap != nullptr ? set.parts[index] : normal.parts[index];
  };
  const Part& left = pick(kPartLeft);
  const Part& middle = pick(kPartMiddle);
  const Part& right = pick(kPartRight);
  const float leftWidth = left.bitmap != nullptr ? left.width : 0.0f;
  const float rightWidth = right.bitmap != nullptr ? right.width : 0.0f;
  auto draw = [&](ScreenBitmap* bitmap, float x, float w, const BLColor& color) {
    if (bitmap == nullptr) return;
    // A layer is used up only by a bitmap that exists, so the returned order depends on the parts
    // present.
    bitmap->SetLayer(order++);
    absolute.DrawBitmap(bitmap, own.mLeft + x, own.mTop, w, height, color, false);
  };
  const BLColor white(255, 255, 255, 255);
  draw(left.bitmap, 0.0f, leftWidth, white);
  draw(right.bitmap, width - rightWidth, rightWidth, white);
  draw(middle.bitmap, leftWidth, width - leftWidth - rightWidth, white);
  ScreenBitmap* background = set.background != nullptr ? set.background : normal.background;
  // The tint is that of the current state even when the bitmap is the normal one, so a state can
  // differ by colour alone.
  draw(background, 0.0f, width, set.color);
  return order;
}

int UITextEdit::Draw(const UITransform& parent, int order) {
  if (IsSleeping()) return order;
  UITransform absolute = GetTransform();
  absolute.Combine(parent);
  const float h = SelectFont();
  const UITransform& own = GetTransform();
  if (mCaretImage != nullptr) {
    if (mFocused && IsCaretOn(UITextEditNow())) {
      mCaretImage->SetLayer(order);
      // Keeps the image's proportions at the line height, with the same formula PlaceCaret uses
      // for its right-aligned limit.
      const float w = mCaretHeight > 0.0f ? mCaretWidth * h / mCaretHeight : 0.0f;
      absolute.DrawBitmap(mCaretImage, own.mLeft + mCaretX, own.mTop + mCaretY, w, h, mCaretColor, false);
    } else {
      mCaretImage->SetVisible(false);
    }
  }
  // Counts on even when the caret is off, so text and frame keep their layers while it blinks.
  ++order;
  if (!mShownText.IsEmpty() && !mFont.IsEmpty()) {
    // The left edge uses the same margin and scroll as CaretXAt; changing one without the other
    // would part the caret from its character.
    absolute.DrawText(mShownText.GetText(), mFont.GetText(), mTextHeight, mCharSpacing, 0.0f, mTextColor, order,
                      own.mLeft + mMargins[0] + mScroll, own.mTop + mMargins[1],
                      GetWidth() - mMargins[0] - mMargins[2], GetHeight() - mMargins[1] - mMargins[3], mHAlign,
                      mVAlign == kUIAlignFit ? kUIAlignMin : mVAlign);
  }
  ++order;
  // Hidden frame bitmaps of other states stay hidden; the state's parts are drawn now.
  return DrawFrame(absolute, order);
}
