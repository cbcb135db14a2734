// The two small notice dialogs of a running game, each one instance for the whole run
// (TRVInterface::GetNotice, GetAwardNotice), its layout loaded when it is first opened.
//
// CTrvNotice shows a localised message in the middle of the screen: with an OK button (and
// optionally the confirming "btnOverall"), as an OK/Cancel question, or as plain text without
// buttons (30 pixels above the centre). A modal notice darkens the screen and swallows every
// click outside it. OK and "btnOverall" close it and resume the game; Cancel only closes it.
//
// CTrvAwardNoticeMP pops up in the middle of the screen when a player receives an award in a
// multiplayer game and closes itself after 4 seconds or on "btnOk".
#pragma once

#include "baselib/blstring.h"
#include "gui/hud/base_window.h"

class UIGeneralButton;
class UIStaticText;

class CTrvNotice : public CTrvBaseWindow {
 public:
  static constexpr const char* kLayoutFile = "base:gui/Notice/Notice.xml";
  static constexpr const char16_t* kLargeFont = u"base:Fonts/arial_12_bold";
  // The plain box stands this far above the centre.
  static constexpr float kPlainRaise = 30.0f;

  // Loads and binds the layout; the centre becomes the screen's; false when the file fails or a
  // name is missing.
  bool LoadLayout() override;
  // The large font name again, then the children go.
  void Clear() override;
  // OK and "btnOverall" close and resume the game, Cancel closes; all taken.
  bool HandleEvent(const UIEvent& event) override;
  // A modal notice takes every point: what hits none of its elements is handled with no element.
  bool HitTest(float x, float y, const UITransform& parent, UIElement** result) override;

  // The notice of the text id: `noButtons` shows the plain box, else the OK box; `large` uses the
  // large font at 1.5 times the text height; `showConfirm` wakes "btnOverall". A vehicle order
  // waiting for its target is dropped unless `keepOrderPlacement` (the tutorial's page that asks
  // the player to give that target).
  void Show(const BLWString& textId, bool modal, bool noButtons, bool large, bool showConfirm,
            bool keepOrderPlacement = false);
  // An OK/Cancel question whose buttons stay usable under the HUD's button filter.
  void ShowQuestion(const BLWString& textId, bool modal);
  // Moves the centre and re-centres the box that is awake.
  void SetCentre(float x, float y);
  // "btnCancel" by the cancel flag, the background by the modal flag; a vehicle order waiting for
  // its target is dropped unless `keepOrderPlacement`.
  void ApplyFlags(bool keepOrderPlacement = false);

  bool IsModal() const { return mModal; }
  bool IsCancelOffered() const { return mCancel; }
  float GetCentreX() const { return mCentreX; }
  float GetCentreY() const { return mCentreY; }
  const BLWString& GetNormalFont() const { return mNormalFont; }
  const BLWString& GetLargeFont() const { return mLargeFont; }
  UIStaticText* GetButtonText() const { return mButtonText; }
  UIStaticText* GetPlainText() const { return mPlainText; }
  UIGeneralButton* GetOk() const { return mOk; }
  UIGeneralButton* GetCancel() const { return mCancelButton; }
  UIGeneralButton* GetOverall() const { return mOverall; }
  UIElement* GetButtonBox() const { return mButtonBox; }
  UIElement* GetPlainBox() const { return mPlainBox; }
  UIElement* GetModalBackground() const { return mModalBackground; }

 private:
  void Unbind();
  void PlaceBox(UIElement* box, float centreY);

  UIStaticText* mButtonText = nullptr;
  UIStaticText* mPlainText = nullptr;
  UIGeneralButton* mOverall = nullptr;
  UIGeneralButton* mOk = nullptr;
  UIGeneralButton* mCancelButton = nullptr;
  UIElement* mModalBackground = nullptr;
  UIElement* mButtonBox = nullptr;
  UIElement* mPlainBox = nullptr;
  bool mModal = false;
  bool mCancel = false;
  float mCentreX = 512.0f;
  float mCentreY = 384.0f;
  BLWString mNormalFont;
  BLWString mLargeFont{kLargeFont};
};

class CTrvAwardNoticeMP : public CTrvBaseWindow {
 public:
  static constexpr const char* kLayoutFile = "base:gui/Notice/NoticeAwardMP.xml";
  static constexpr float kShownSeconds = 4.0f;

  // Loads the layout and centres "Dialog_Notice_AwardMP"; false when the file fails or a name
  // is missing.
  bool LoadLayout() override;
  void Clear() override;
  // Opens it (when it is not open yet) from time 0 and drops a vehicle order waiting for its
  // target.
  void Show();
  // After more than 4 seconds shown it closes.
  void Update() override;
  // "btnOk" pressed closes it.
  bool HandleEvent(const UIEvent& event) override;

  float GetTimeShown() const { return mTimeShown; }
  UIGeneralButton* GetOk() const { return mOk; }

 private:
  UIGeneralButton* mOk = nullptr;
  UIElement* mNotice = nullptr;
  float mTimeShown = 0.0f;
};

namespace TRVInterface {

// The run's notice dialogs.
CTrvNotice& GetNotice();
CTrvAwardNoticeMP& GetAwardNotice();

}  // namespace TRVInterface
