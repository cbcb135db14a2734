// The general button and its kinds: UIGeneralButton (per state an image, a text, a sound and
// child elements; blinking; the button filter's exemption), UIToggleButton (a second face that
// flips with every left press), UIButton (the plain push button) and UIDualButton (a button whose
// partner always shows the same state).
#pragma once

#include "baselib/blstring.h"
#include "baselib/color.h"
#include "ui/container.h"
#include "ui/selectable.h"

class ScreenBitmap;

// What a face (a button state or a toggle record) draws: where, its image and its text.
struct UIButtonFace {
  float x = 0.0f, y = 0.0f;
  float width = -1.0f, height = -1.0f;  // below 1: the button's size
  ScreenBitmap* image = nullptr;        // owned
  BLColor imageColor{255, 255, 255, 255};
  float imageWidth = -1.0f, imageHeight = -1.0f;  // below 1: the face's width and height
  BLWString textId, text, font;
  float textHeight = 1.0f;
  float charSpacing = 0.0f;
  BLColor textColor{255, 255, 255, 255};
  int hAlign = 1, vAlign = 1;
  float marginLeft = 0.0f, marginTop = 0.0f, marginRight = 0.0f, marginBottom = 0.0f;

  // Back to the reset values: the image is released; ids, texts, font and colours stay.
  void ResetFace();
  void HideImage();
  // Replaces the image by the named one (same name ignoring case: nothing; empty: no image).
  // False when the new one cannot be created (the face then has none).
  bool SetImageNamed(const BLWString& name);
  // The look attributes shared by both records; `handled` false for other names.
  bool ReadAttribute(const char* name, const char16_t* value, const char* typeName, const char* id, bool& handled);
};

struct UIButtonState : UIButtonFace {
  bool imageFullSize = false;
  bool wordWrap = false;
  BLWString sound;
  UIContainer children;

  UIButtonState();
  void Reset();
};

struct UIToggleState : UIButtonFace {
  bool skipDefaultPaint = false;
  void Reset() {
    ResetFace();
    skipDefaultPaint = false;
  }
  void SetImage(const BLWString& name) { SetImageNamed(name); }
};

// Plays a sample once as a 2D sound; the sound registry's by default. Tests install their own
// (null: the default again).
using UISoundPlayer = void (*)(const char16_t* name);
void UISetSoundPlayer(UISoundPlayer player);

class UIGeneralButton : public UISelectable {
 public:
  static constexpr int kBlinkRecord = 4;

  UIGeneralButton();
  ~UIGeneralButton() override;

  const char* GetTypeName() const override { return "UIGeneralButton"; }
  UIGeneralButton* AsGeneralButton() override { return this; }
  // Inside "disabled", "normal", "highlighted", "pressed" and "blinking": the record's look.
  bool ProcessAttribute(const UILoadContext& context, const char* name, const char16_t* value) override;
  bool IsValidNode(const UILoadContext& context) override;
  // Inside a state tag ("disabled" .. "pressed"), element tags become children of that state's
  // container (a child that fails to load is dropped); other tags are sub-tags as usual.
  bool ProcessSubElements(UILoadContext& context, const BLXmlElement* element) override;
  // Reports the first state with a text but no font.
  bool PostLoad() override;
  bool SetDefaults() override;
  void ResetState() override;
  void ResetAnimation() override { mBlinking = false; }
  void SetParent(UIElement* parent) override;
  int Draw(const UITransform& parent, int order) override;
  void OnHidden() override;
  bool ShowsMouseHint() override { return mShowsMouseHint; }
  void OnStateChanging() override;
  void OnStateChanged(int oldState) override;
  // Refused while the UI manager's button filter is on, unless blinking or unfiltered.
  void Press(int button) override;
  void Release(int button) override;
  bool IsBlinking() const override { return mBlinking; }
  bool IsUnfiltered() const override { return mUnfiltered; }

  // Draws the record's text, image and children (each falling back to the normal record's) at
  // (x, y, width, height) inside the button; returns the next order.
  virtual int DrawState(UIButtonState& record, const UITransform& parent, int order, float x, float y, float width,
                        float height);
  virtual void SetShowsMouseHint(bool shows) { mShowsMouseHint = shows; }

  void SetBlinking(bool on, bool /*unused*/ = false) { mBlinking = on; }
  void SetUnfiltered(bool unfiltered) { mUnfiltered = unfiltered; }
  void SetStateImage(const BLWString& name, int state);
  void SetImage(const BLWString& name);
  void SetStateImageFitted(const BLWString& name, int state);
  void SetTextAll(const BLWString& text);
  bool GetNormalImageSize(float& width, float& height) const;
  // Records 0..3 by state, 4 the blinking record.
  UIButtonState& GetRecord(int index) { return mRecords[index]; }
  // A child element shown with the state's face (the state's container owns it).
  void AddStateChild(int state, UIElement* element);
  // Whether the last Draw was in the blink's on phase.
  bool IsBlinkPhaseOn() const { return mBlinkPhaseOn; }

 protected:
  // Hides the state's image, the normal one when the state has none.
  void HideStateImage(int state);
  // The record's text with the chosen face's look inside the button's rectangle.
  virtual int DrawFaceText(const UIButtonFace& face, const BLWString& text, const BLWString& font, bool wrap,
                   const UITransform& absolute, int order);
  int DrawFaceImage(const UIButtonFace& face, const UITransform& absolute, int order, float x, float y, float width,
                    float height);

 private:
  bool mBlinking = false;
  bool mUnfiltered = false;
  bool mBlinkPhaseOn = false;
  int mBlinkOverlayState = kUIStateHighlighted;
  UIButtonState mRecords[5];
  bool mShowsMouseHint = true;
};

class UIToggleButton : public UIGeneralButton {
 public:
  const char* GetTypeName() const override { return "UIToggleButton"; }
  UIToggleButton* AsToggleButton() override { return this; }
  // Inside "false" and "true": the toggle record's look and "skipDefaultPaint".
  bool ProcessAttribute(const UILoadContext& context, const char* name, const char16_t* value) override;
  bool IsValidNode(const UILoadContext& context) override;
  bool SetDefaults() override;
  void ResetState() override;
  int Draw(const UITransform& parent, int order) override;
  void OnHidden() override;
  // A left press flips the flag, even when the button filter then refuses the press.
  void Press(int button) override;

  bool IsToggled() const { return mToggled; }
  void SetToggled(bool toggled);
  UIToggleState& GetImageSet(bool toggled) { return mToggle[toggled ? 1 : 0]; }

 private:
  bool mToggled = false;
  UIToggleState mToggle[2];
};

class UIButton : public UIGeneralButton {
 public:
  const char* GetTypeName() const override { return "UIButton"; }
};

// The partner takes every new state without running its own hooks, so a pair never recurses.
// Pairing is two-way; a dual button that goes away unlinks its partner.
class UIDualButton : public UIGeneralButton {
 public:
  ~UIDualButton() override;
  const char* GetTypeName() const override { return "UIDualButton"; }
  void OnStateChanged(int oldState) override;
  // Pairs both ways (null: unpaired).
  void SetPartner(UIDualButton* partner);
  UIDualButton* GetPartner() const { return mPartner; }

 private:
  UIDualButton* mPartner = nullptr;
};
