// UITextEdit: a one-line entry field for names and passwords. It shows an optional prompt before
// the text, a blinking caret and a frame of a background and three horizontal parts per state;
// it takes the keyboard focus when pressed, accepts typed characters up to a maximum length,
// refuses a set of characters, and sends events 3 (text changed), 11 (Return) and 12 (Escape).
//
// The shown text is the prompt, the renderer's raw-text code U+001B, then the text (or as many
// "*" in password mode), so that typed "§" never becomes markup. Coordinates are the element's
// own, in the GUI's logical units.
#pragma once

#include "baselib/blstring.h"
#include "baselib/color.h"
#include "ui/selectable.h"

class ScreenBitmap;

// Input-layer key codes the field reacts to.
inline constexpr int kUITextEditKeyBackspace = 70;
inline constexpr int kUITextEditKeyTab = 71;
inline constexpr int kUITextEditKeyReturn = 75;
inline constexpr int kUITextEditKeyDelete = 84;
inline constexpr int kUITextEditKeyHome = 85;
inline constexpr int kUITextEditKeyEnd = 86;
inline constexpr int kUITextEditKeyEscape = 89;
inline constexpr int kUITextEditKeyLeft = 92;
inline constexpr int kUITextEditKeyRight = 93;
inline constexpr int kUITextEditKeyPadEnter = 157;

// The caret shows this long of every blink period after its last move.
inline constexpr double kUITextEditBlinkPeriod = 0.75;
inline constexpr double kUITextEditBlinkOn = 0.4;

// What a screen keeps of a field across rebuilding it.
struct UITextEditState {
  BLWString text;
  int caret = 0;
  bool replaceMark = true;
  bool focused = false;
};

class UITextEdit : public UISelectable {
 public:
  // Frame parts: left, middle, right.
  static constexpr int kPartLeft = 0;
  static constexpr int kPartMiddle = 1;
  static constexpr int kPartRight = 2;

  struct Part {
    ScreenBitmap* bitmap = nullptr;  // owned
    float width = -1.0f, height = -1.0f;  // -1: the bitmap's own
    BLString mask;
  };
  struct PartSet {
    ScreenBitmap* background = nullptr;  // owned
    Part parts[3];
    BLColor color{0, 0, 0, 0};  // all zero: the normal state's
  };

  UITextEdit();
  // Gives the keyboard focus back first, then releases every bitmap.
  ~UITextEdit() override;

  const char* GetTypeName() const override { return "UITextEdit"; }
  UITextEdit* AsTextEdit() override { return this; }
  bool ProcessAttribute(const UILoadContext& context, const char* name, const char16_t* value) override;
  // A state tag, and inside it "left", "middle", "center" or "right".
  bool IsValidNode(const UILoadContext& context) override;
  // Fails without a font ("No font defined") or a caret image ("No cursor image specified").
  bool LoadFromXml(const BLXmlElement* element) override;
  bool SetDefaults() override;
  int Draw(const UITransform& parent, int order) override;
  void OnHidden() override;
  void OnStateChanging() override;
  void OnStateChanged(int oldState) override;
  void Press(int button) override;
  void Release(int button) override;
  void OnChar(char16_t character) override;
  void OnKeyDown(int key) override;
  void OnOtherPressed(UISelectable* pressed) override;

  void SetText(const BLWString& text);
  void SetTextId(const BLWString& id);
  void SetPrompt(const BLWString& prompt);
  // Cuts a longer text to the new maximum; 0 or less lifts the limit and keeps the text.
  void SetMaxLength(int length);
  void SetExcludedCharacters(const BLWString& characters);
  void SetReplacementCharacter(char16_t character) { mReplacement = character; }
  void SetReadOnly(bool readOnly) { mReadOnly = readOnly; }
  void SetReplaceMark() { mReplaceMark = true; }
  void ClearReplaceMark() { mReplaceMark = false; }
  void SetTabbing() { mTabbing = true; }
  void ClearTabbing() { mTabbing = false; }
  bool GetTabbing() const { return mTabbing; }
  // Draws the text as "*" characters and places the caret on that form; the text is kept.
  void SetPasswordMode(bool on);
  bool IsPasswordMode() const { return mPassword; }
  void SetFont(const BLWString& font) { mFont = font; }
  void SetCaretImage(ScreenBitmap* bitmap);  // takes ownership

  // Takes the keyboard focus (not while asleep) with the caret at 0.
  void SetFocus();
  void KillFocus();
  void SaveState(UITextEditState& state) const;
  void RestoreState(const UITextEditState& state);

  // The caret to position p (clamped); nothing when it stands there already.
  void SetCaret(int position);
  // The caret position nearest to the element-local x (the lower one of equal distances).
  int CaretFromX(float x);

  const BLWString& GetText() const { return mText; }
  const BLWString& GetPrompt() const { return mPrompt; }
  const BLWString& GetShownText() const { return mShownText; }
  const BLWString& GetFont() const { return mFont; }
  int GetMaxLength() const { return mMaxLength; }
  bool HasReplaceMark() const { return mReplaceMark; }
  bool IsFocused() const { return mFocused; }
  bool IsReadOnly() const { return mReadOnly; }
  int GetCaret() const { return mCaret; }
  float GetCaretX() const { return mCaretX; }
  float GetCaretY() const { return mCaretY; }
  float GetScroll() const { return mScroll; }
  // Whether the caret shows at application time `now`.
  bool IsCaretOn(double now) const;
  ScreenBitmap* GetCaretBitmap() const { return mCaretImage; }
  const PartSet& GetPartSet(int state) const { return mSets[state]; }
  float GetMargin(int side) const { return mMargins[side]; }
  int GetHAlign() const { return mHAlign; }

 private:
  void RebuildShownText();
  // Places the caret at p (clamped) even when it stands there, and scrolls it into view.
  void PlaceCaret(int position);
  // Caret x for position p with the current scroll, before any scrolling.
  float CaretXAt(int position, float lineHeight);
  // Sets the field's font, height and spacing on the text renderer; its line height (0 without).
  float SelectFont();
  void ReplaceExcluded();
  void DeleteAt(int index);
  void HideFrame();
  bool ReadPartAttribute(Part& part, const char* name, const char16_t* value);
  bool MakeBitmap(ScreenBitmap*& bitmap, const char16_t* name);
  int DrawFrame(const UITransform& absolute, int order);

  BLWString mText, mPrompt, mShownText, mFont;
  BLColor mTextColor{255, 255, 255, 255};
  float mTextHeight = 1.0f;
  float mCharSpacing = 0.0f;
  int mHAlign = 0, mVAlign = 1;
  float mMargins[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // left, top, right, bottom
  int mMaxLength = 0;
  bool mReplaceMark = true;
  bool mFocused = false;
  bool mReadOnly = false;
  bool mPassword = false;
  BLWString mExcluded;
  char16_t mReplacement = u'_';
  bool mTabbing = false;
  PartSet mSets[4];
  ScreenBitmap* mCaretImage = nullptr;
  BLColor mCaretColor{255, 255, 255, 255};
  float mCaretWidth = -1.0f, mCaretHeight = -1.0f;
  int mCaret = 0;
  float mCaretX = 0.0f, mCaretY = 0.0f;
  float mScroll = 0.0f;
  double mLastCaretMove = 0.0;
};
