/*
 * Shows pictures and text that take no input of their own, placing them through the element's
 * transform combined with its parent's. The bitmap element either owns its picture, when loaded by
 * name, or borrows one handed in, and a flag decides whether it is released. The text element
 * keeps the looked-up or wrapped string and measures, wraps and draws it through the shared text
 * manager, whose font and spacing have to be selected before each measurement. In both, negative
 * sizes count as unset until SetDefaults fills them from the content.
 */
#include "ui/static_elements.h"

#include <strings.h>

#include <algorithm>
#include <string>

#include "app/bitmap_manager.h"
#include "app/text_manager.h"
#include "baselib/console.h"
#include "baselib/pathcheck.h"
#include "ui/bitmaps.h"
#include "ui/manager.h"
#include "ui/text_format.h"
#include "ui/values.h"

// ---------------------------------------------------------------------------------------------
// UIStaticBitmap

UIStaticBitmap::~UIStaticBitmap() { DropBitmap(); }

// The one place where a picture is let go. It is hidden first, since a borrowed bitmap lives on
// and would otherwise stay on screen; only an owned one is released.
void UIStaticBitmap::DropBitmap() {
  if (mBitmap != nullptr) mBitmap->SetVisible(false);
  if (mOwnsBitmap)
    UIReleaseElementBitmap(mBitmap);
  else
    mBitmap = nullptr;
  mOwnsBitmap = false;
}

bool UIStaticBitmap::SetBitmap(const BLWString& name, bool resize) {
  // When the same texture is already shown, nothing is reloaded and the resize request is not
  // applied.
  if (mBitmap != nullptr && UIBitmapShowsTexture(mBitmap, name)) return true;
  // The old picture goes before the new one is loaded, so after a failure the element has none.
  DropBitmap();
  // Layouts name pictures inside the data devices only.
  ScreenBitmap* bitmap = BLUrlStaysInDevice(name.GetText()) ? UICreateElementBitmap(name) : nullptr;
  if (bitmap == nullptr) {
    BLConsolePrintf("!UIStaticBitmap::SetBitmap: failed to load '%s'", name.ToNarrow().GetText());
    return false;
  }
  // SetBitmapObject marks the bitmap as borrowed, so ownership has to be claimed after this call;
  // the other way round the bitmap would never be released.
  SetBitmapObject(bitmap, resize);
  mOwnsBitmap = true;
  return true;
}

// The element only borrows the bitmap, so the caller has to keep it alive while it is shown here.
// Null removes the current picture.
void UIStaticBitmap::SetBitmapObject(ScreenBitmap* bitmap, bool resize) {
  // The bitmap already shown keeps its owner.
  if (bitmap != mBitmap) {
    DropBitmap();
    mBitmap = bitmap;
    mOwnsBitmap = false;
  }
  if (resize && mBitmap != nullptr) mBitmap->SetSize(mImageWidth, mImageHeight);
}

void UIStaticBitmap::SetImageWidth(float width) {
  mImageWidth = width;
  if (mBitmap != nullptr) mBitmap->SetSize(mImageWidth, mImageHeight);
}

void UIStaticBitmap::SetImageHeight(float height) {
  mImageHeight = height;
  if (mBitmap != nullptr) mBitmap->SetSize(mImageWidth, mImageHeight);
}

void UIStaticBitmap::SetBitmapMode(int mode) {
  // Mode and opacity are set together, so the current opacity is passed back to keep it. Without a
  // bitmap the mode is lost, not remembered for a later one.
  if (mBitmap != nullptr) mBitmap->SetTransparency(mode, mBitmap->GetOpacity());
}

bool UIStaticBitmap::ProcessAttribute(const UILoadContext& context, const char* name, const char16_t* value) {
  if (!context.IsEmpty()) return UIElement::ProcessAttribute(context, name, value);
  auto is = [name](const char* attribute) { return strcasecmp(name, attribute) == 0; };
  if (is("image")) {
    // A missing picture is warned about; the element stays, without a bitmap.
    SetBitmap(BLWString(value), true);
  } else if (is("imagecolor")) {
    mImageColor = UIParseColor(value);
  } else if (is("imagewidth")) {
    mImageWidth = UIParseFloat(value);
  } else if (is("imageheight")) {
    mImageHeight = UIParseFloat(value);
  } else if (is("fullsize")) {
    mFullSize = UIParseBool(value);
  } else if (is("roundScreenCoordinates")) {
    mRoundScreenCoordinates = UIParseBool(value);
  } else if (is("useClipping")) {
    mUseClipping = UIParseBool(value);
  } else {
    return UIElement::ProcessAttribute(context, name, value);
  }
  return true;
}

bool UIStaticBitmap::SetDefaults() {
  UITransform& t = GetTransform();
  // Sizes flow both ways: first the picture fills the element's unset size, then the element fills
  // the picture's. A 64 by 32 texture with imagewidth 128 gives an element of 128 by 32 and an
  // image height of 32.
  if (mBitmap != nullptr) {
    float width = 0.0f, height = 0.0f;
    mBitmap->GetTextureSize(width, height);
    if (mImageWidth > 0.0f) width = mImageWidth;
    if (mImageHeight > 0.0f) height = mImageHeight;
    if (t.mWidth < 0.0f) t.mWidth = width;
    if (t.mHeight < 0.0f) t.mHeight = height;
  }
  if (mImageWidth < 0.0f) mImageWidth = t.mWidth;
  if (mImageHeight < 0.0f) mImageHeight = t.mHeight;
  // Sizes the bitmap again, because "image" may have been read before "imagewidth" and
  // "imageheight".
  if (mBitmap != nullptr && !mFullSize) mBitmap->SetSize(mImageWidth, mImageHeight);
  return UIElement::SetDefaults();
}

int UIStaticBitmap::Draw(const UITransform& parent, int order) {
  if (IsSleeping() || mBitmap == nullptr) return order;
  UITransform t = GetTransform();
  t.Combine(parent);
  // Set on the combined copy, so the element's own transform keeps its clipping.
  if (!mUseClipping) t.SetUnclipped();
  const UITransform& own = GetTransform();
  t.DrawBitmap(mBitmap, own.mLeft, own.mTop, GetWidth(), GetHeight(), mImageColor, mRoundScreenCoordinates);
  mBitmap->SetLayer(order);
  return order + 1;
}

void UIStaticBitmap::OnHidden() {
  if (mBitmap != nullptr) mBitmap->SetVisible(false);
}

void UIStaticBitmap::Sleep() {
  UIElement::Sleep();
  // Draw returns early for a sleeping element and never touches the bitmap, so it has to be hidden
  // here.
  if (mBitmap != nullptr) mBitmap->SetVisible(false);
}

void UIStaticBitmap::WakeUp() {
  UIElement::WakeUp();
  if (mBitmap != nullptr) mBitmap->SetVisible(true);
}

// ---------------------------------------------------------------------------------------------
// UIStaticText: lines

float UIStaticTextFirstLineY(int vAlign, float height, float lineHeight, float lineSpacing, int lines) {
  // The block counts the spacing after the last line too. Three lines of 18 with spacing 2 make
  // 60; in a height of 100 they start at 20 when centred and at 40 at the bottom. A block taller
  // than the element starts at a negative y.
  const float block = (lineHeight + lineSpacing) * static_cast<float>(lines);
  if (vAlign == 1) return (height - block) * 0.5f;
  if (vAlign == 2) return height - block;
  return 0.0f;
}

// Returns at least one line, which is empty for empty text; a line feed at the very end adds an
// empty last line. Each round removes at least one character, so the loop ends.
std::vector<BLWString> UIStaticTextSplitLines(const BLWString& text) {
  std::vector<BLWString> lines;
  std::u16string work(text.GetText());
  for (;;) {
    const std::size_t feed = work.find(u'\n');
    const std::size_t backslash = work.find(u'\\');
    std::size_t breakAt = feed;
    std::size_t breakLength = 1;
    // A backslash and "n" break the line only while a line feed still follows.
    if (feed != std::u16string::npos && backslash < feed && backslash + 1 < work.size() &&
        work[backslash + 1] == u'n') {
      // "a\nb" written with a backslash stays one line on its own, but becomes "a" and "b" when a
      // real line feed comes later in the text.
      breakAt = backslash;
      breakLength = 2;
    }
    if (breakAt == std::u16string::npos) {
      lines.emplace_back(work.c_str());
      return lines;
    }
    lines.emplace_back(work.substr(0, breakAt).c_str());
    work.erase(0, breakAt + breakLength);
  }
}

// ---------------------------------------------------------------------------------------------
// UIStaticText

bool UIStaticText::ProcessAttribute(const UILoadContext& context, const char* name, const char16_t* value) {
  if (!context.IsEmpty()) return UIElement::ProcessAttribute(context, name, value);
  auto is = [name](const char* attribute) { return strcasecmp(name, attribute) == 0; };
  if (is("text")) {
    SetTextId(BLWString(value));
  } else if (is("singleLine")) {
    mSingleLine = UIParseBool(value);
  } else if (is("roundcoordinates")) {
    mRoundCoordinates = UIParseBool(value);
  } else if (is("font")) {
    mFont = BLWString(value);
  } else if (is("textheight")) {
    mTextHeight = UIParseFloat(value);
  } else if (is("charSpaceH") || is("charSpace")) {
    mCharSpacing = UIParseFloat(value);
  } else if (is("charSpaceV") || is("lineSpace")) {
    mLineSpacing = UIParseFloat(value);
  } else if (is("textHAlign")) {
    mHAlign = UIParseAlignment(value);
  } else if (is("textVAlign")) {
    mVAlign = UIParseAlignment(value);
  } else if (is("color") || is("textcolor")) {
    mTextColor = UIParseColor(value);
  } else {
    return UIElement::ProcessAttribute(context, name, value);
  }
  return true;
}

bool UIStaticText::LoadFromXml(const BLXmlElement* element) {
  if (!UIElement::LoadFromXml(element)) return false;
  // Checked after the base class has loaded, since the font arrives as an attribute during that
  // call. A text without a font fails to load.
  if (!mFont.IsEmpty()) return true;
  BLConsolePrintf("UIStaticText: No font defined for '%s'", GetId().GetText());
  return false;
}

// The text manager is shared, so its settings may be those of another text; call this before
// measuring or wrapping. False means there is no manager and nothing may be measured.
bool UIStaticText::SelectLook() const {
  TextManager* texts = TextManager::Get();
  if (texts == nullptr) return false;
  texts->SetFont(mFont);
  texts->SetTextHeight(mTextHeight);
  texts->SetCharSpacing(mCharSpacing);
  texts->SetLineSpacing(mLineSpacing);
  return true;
}

bool UIStaticText::SetDefaults() {
  UITransform& t = GetTransform();
  // The text height is relative to the font's line height: the unset sizes are measured at it.
  if (SelectLook()) {
    TextManager* texts = TextManager::Get();
    // Measures the stored text, so the text has to be set before this for an unset width to fit
    // it. An unset height becomes that of one line.
    if (t.mWidth < 0.0f) t.mWidth = texts->GetTextWidth(mText.GetText());
    if (t.mHeight < 0.0f) t.mHeight = texts->GetTextHeight();
  }
  return UIElement::SetDefaults();
}

void UIStaticText::SetText(const BLWString& text) {
  mTextId = BLWString();
  mText = text;
}

void UIStaticText::SetTextId(const BLWString& id) {
  mTextId = id;
  // Looked up once and stored; drawing uses the stored string, not the id.
  mText = UILookupText(id);
}

void UIStaticText::SetTextIdWithArgument(const BLWString& id, const BLWString& argumentId) {
  SetTextId(id);
  const int at = mText.Find(u'%');
  if (at < 0) return;
  // Removes the percent sign and the character after it, or just the sign when it ends the text.
  // "Go %s!" with an argument that resolves to "North" becomes "Go North!"; only the first
  // placeholder is replaced.
  mText.Delete(at, std::min(2, mText.GetLength() - at));
  mText.Insert(UILookupText(argumentId), at);
}

void UIStaticText::Wrap(const BLWString& text, float& height, int& lines) {
  height = 0.0f;
  lines = 0;
  BLWString wrapped;
  if (SelectLook())
    TextManager::Get()->WrapText(text.GetText(), GetWidth(), wrapped, height, lines);
  else
    wrapped = text;
  mTextId = BLWString();
  mText = wrapped;
}

void UIStaticText::SetWrappedText(const BLWString& text, float& height, int& lines) {
  Wrap(text, height, lines);
  // The stored text already holds its breaks, so Draw must pass it on whole instead of wrapping it
  // again.
  mSingleLine = true;
}

void UIStaticText::SetWrappedTextId(const BLWString& id, float& height, int& lines) {
  SetWrappedText(UILookupText(id), height, lines);
  // Set last, because wrapping clears the id.
  mTextId = id;
}

int UIStaticText::SetWrappedTextCount(const BLWString& text) {
  float height = 0.0f;
  int lines = 0;
  // Unlike SetWrappedText this leaves mSingleLine alone, so Draw may measure and wrap the stored
  // text again.
  Wrap(text, height, lines);
  return lines;
}

float UIStaticText::GetTextWidth() {
  return SelectLook() ? TextManager::Get()->GetTextWidth(mText.GetText()) : 0.0f;
}

float UIStaticText::GetWrappedHeight() {
  float height = 0.0f;
  int lines = 0;
  if (SelectLook()) TextManager::Get()->MeasureWrappedText(mText.GetText(), GetWidth(), height, lines);
  return height;
}

int UIStaticText::Draw(const UITransform& parent, int order) {
  if (IsSleeping()) return order;
  UITransform t = GetTransform();
  t.Combine(parent);
  TextManager* texts = TextManager::Get();
  if (t.IsEmpty() || texts == nullptr) return order;
  // Snapping and links are switches of the shared manager, set here for this text and turned back
  // on at the end. A return added in between would leave them off for the texts that follow.
  if (mRoundCoordinates)
    texts->EnableSnap();
  else
    texts->DisableSnap();
  const float width = GetWidth(), height = GetHeight();
  bool single = mSingleLine;
  if (!single) {
    SelectLook();
    float measured = 0.0f;
    int lines = 0;
    texts->MeasureWrappedText(mText.GetText(), width, measured, lines);
    // Text that fits on one line takes the direct path, where DrawText handles the vertical
    // alignment itself.
    single = lines <= 1;
  }
  // Links of the text are captured only while the mouse is over it.
  const UIManager* manager = UIManager::Get();
  if (manager != nullptr && manager->GetElementUnderCursor() == this)
    texts->EnableLinks();
  else
    texts->DisableLinks();
  const UITransform& own = GetTransform();
  mDrawnLines.clear();
  if (single) {
    t.DrawText(mText.GetText(), mFont.GetText(), mTextHeight, mCharSpacing, mLineSpacing, mTextColor, order,
               own.mLeft, own.mTop, width, height, mHAlign, mVAlign);
  } else {
    SelectLook();
    const float lineHeight = texts->GetTextHeight();
    BLWString wrapped;
    float wrappedHeight = 0.0f;
    int lines = 0;
    texts->WrapText(mText.GetText(), width, wrapped, wrappedHeight, lines);
    // The vertical alignment is worked out here for the whole block, which is why each line below
    // is drawn with alignment 0. Passing mVAlign there would shift every line a second time.
    float y = UIStaticTextFirstLineY(mVAlign, height, lineHeight, mLineSpacing, lines);
    mDrawnLines = UIStaticTextSplitLines(wrapped);
    for (const BLWString& line : mDrawnLines) {
      t.DrawText(line.GetText(), mFont.GetText(), mTextHeight, mCharSpacing, mLineSpacing, mTextColor, order,
                 own.mLeft, own.mTop + y, width, height, mHAlign, 0);
      // The same step that UIStaticTextFirstLineY counts per line, so the block ends where the
      // alignment expects; change both together.
      y += lineHeight + mLineSpacing;
    }
  }
  // Read only after the last DrawText, when the transform has seen all the lines.
  t.GetDrawnSize(mVisibleWidth, mVisibleHeight);
  texts->EnableSnap();
  texts->EnableLinks();
  // All lines share one layer, so the element uses a single one however many lines it has.
  return order + 1;
}
