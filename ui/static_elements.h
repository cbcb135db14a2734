// The two leaf elements nearly every window binds by name: UIStaticBitmap shows one screen
// bitmap over its rectangle, UIStaticText a literal text or the localised text of an
// identifier, on one line or broken into lines.
#pragma once

#include <vector>

#include "baselib/blstring.h"
#include "baselib/color.h"
#include "ui/element.h"

class ScreenBitmap;

class UIStaticBitmap : public UIElement {
 public:
  UIStaticBitmap() = default;
  // Releases an owned bitmap.
  ~UIStaticBitmap() override;

  const char* GetTypeName() const override { return "UIStaticBitmap"; }
  // "image", "imagecolor", "imagewidth", "imageheight", "fullsize", "roundScreenCoordinates",
  // "useClipping" on the element's own tag.
  bool ProcessAttribute(const UILoadContext& context, const char* name, const char16_t* value) override;
  // The unset sizes from the bitmap's own size and the image size.
  bool SetDefaults() override;
  int Draw(const UITransform& parent, int order) override;
  void OnHidden() override;
  void Sleep() override;
  void WakeUp() override;

  // Shows the named picture (the same name, case ignored, keeps the bitmap). A name that is no
  // device URL staying in its device, or a picture that cannot be made, logs
  // "!UIStaticBitmap::SetBitmap: failed to load '%s'", leaves the element without a bitmap
  // and answers false.
  bool SetBitmap(const BLWString& name, bool resize);
  // Shows a bitmap somebody else owns (never released here); with resize its size becomes the
  // image size.
  void SetBitmapObject(ScreenBitmap* bitmap, bool resize);
  void SetImageColor(const BLColor& color) { mImageColor = color; }
  void SetImageWidth(float width);
  void SetImageHeight(float height);
  void SetBitmapMode(int mode);

  ScreenBitmap* GetBitmap() const { return mBitmap; }
  bool OwnsBitmap() const { return mOwnsBitmap; }
  const BLColor& GetImageColor() const { return mImageColor; }
  float GetImageWidth() const { return mImageWidth; }
  float GetImageHeight() const { return mImageHeight; }

 private:
  void DropBitmap();

  bool mOwnsBitmap = false;
  ScreenBitmap* mBitmap = nullptr;
  BLColor mImageColor{255, 255, 255, 255};
  bool mFullSize = false;
  float mImageWidth = -1.0f, mImageHeight = -1.0f;
  bool mRoundScreenCoordinates = false;
  bool mUseClipping = true;
};

// Where the first line of a multi-line text starts inside a box of `height`: 0 for top
// alignment, centred for 1, at the bottom for 2, each line taking lineHeight + lineSpacing.
float UIStaticTextFirstLineY(int vAlign, float height, float lineHeight, float lineSpacing, int lines);
// The lines of a wrapped text: a line feed ends a line; a backslash followed by "n" ends one
// instead when it comes before the next line feed (so in the last line it is kept as written).
std::vector<BLWString> UIStaticTextSplitLines(const BLWString& text);

class UIStaticText : public UIElement {
 public:
  const char* GetTypeName() const override { return "UIStaticText"; }
  // "text" (an identifier), "singleLine", "roundcoordinates", "font", "textheight",
  // "charSpaceH"/"charSpace", "charSpaceV"/"lineSpace", "textHAlign", "textVAlign",
  // "color"/"textcolor" on the element's own tag.
  bool ProcessAttribute(const UILoadContext& context, const char* name, const char16_t* value) override;
  // Fails with "UIStaticText: No font defined for '%s'" when the layout gave no font.
  bool LoadFromXml(const BLXmlElement* element) override;
  // An unset height becomes the font's line height at the text height, an unset width the
  // text's width at that height.
  bool SetDefaults() override;
  int Draw(const UITransform& parent, int order) override;

  // A literal text (the identifier is cleared).
  void SetText(const BLWString& text);
  // The text of an identifier (the identifier itself without an entry).
  void SetTextId(const BLWString& id);
  // The text of `id` with its first "%" and the character after it replaced by the text of
  // `argumentId`; a text without "%" stays as it is.
  void SetTextIdWithArgument(const BLWString& id, const BLWString& argumentId);
  // Breaks the text into lines at the element's width, stores the broken text, reports its
  // height and line count and switches single-line drawing on.
  void SetWrappedText(const BLWString& text, float& height, int& lines);
  void SetWrappedTextId(const BLWString& id, float& height, int& lines);
  // As SetWrappedText, answering the line count and leaving single-line drawing as it is.
  int SetWrappedTextCount(const BLWString& text);
  float GetTextWidth();
  float GetWrappedHeight();

  void SetTextHeight(float height) { mTextHeight = height; }
  void SetCharSpacing(float spacing) { mCharSpacing = spacing; }
  void SetLineSpacing(float spacing) { mLineSpacing = spacing; }
  void SetHAlign(int alignment) { mHAlign = alignment; }
  void SetVAlign(int alignment) { mVAlign = alignment; }
  void SetTextColor(const BLColor& color) { mTextColor = color; }
  void SetSingleLine(bool single) { mSingleLine = single; }
  void SetRoundCoordinates(bool round) { mRoundCoordinates = round; }
  void SetFont(const BLWString& font) { mFont = font; }

  const BLWString& GetText() const { return mText; }
  const BLWString& GetTextId() const { return mTextId; }
  const BLWString& GetFont() const { return mFont; }
  float GetTextHeight() const { return mTextHeight; }
  float GetCharSpacing() const { return mCharSpacing; }
  int GetHAlign() const { return mHAlign; }
  int GetVAlign() const { return mVAlign; }
  bool IsSingleLine() const { return mSingleLine; }
  const BLColor& GetTextColor() const { return mTextColor; }
  float GetVisibleWidth() const { return mVisibleWidth; }
  float GetVisibleHeight() const { return mVisibleHeight; }
  // The lines the last drawing drew in multi-line mode (empty after a single-line drawing).
  const std::vector<BLWString>& GetDrawnLines() const { return mDrawnLines; }

 private:
  // Font, text height and spacings on the text manager; false without one.
  bool SelectLook() const;
  void Wrap(const BLWString& text, float& height, int& lines);

  BLWString mTextId;
  BLWString mText;
  bool mSingleLine = false;
  BLWString mFont;
  float mTextHeight = 1.0f;
  float mCharSpacing = 0.0f;
  float mLineSpacing = 0.0f;
  int mHAlign = 1;
  int mVAlign = 1;
  BLColor mTextColor{255, 255, 255, 255};
  float mVisibleWidth = 0.0f, mVisibleHeight = 0.0f;
  bool mRoundCoordinates = true;
  std::vector<BLWString> mDrawnLines;
};
