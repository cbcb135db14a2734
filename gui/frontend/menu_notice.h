// CTrvMenuNotice: the front end's message box, one shared instance for the whole run
// (FrontEnd::GetMenuNotice). A small centred dialog with a message and one OK button, OK and
// Cancel, or no button at all (a waiting notice its caller closes). The answer is not handed to
// the caller: a press closes the dialog, the GUI framework sends the dialog-closed event (6)
// with the notice as its source to every listener, and the screen that asked knows its answer
// by the notice's owner and reads WasConfirmed. A modal notice takes every click on the screen.
// The header is bound and set but never shown. Main thread only.
#pragma once

#include "baselib/blstring.h"
#include "gui/frontend/menu_screen.h"

class UIGeneralButton;
class UIStaticBitmap;
class UIStaticText;

class CTrvMenuNotice : public CTrvMenuScreen {
 public:
  static constexpr const char* kLayoutFile = "base:gui/MainMenu/Notice.xml";
  static constexpr const char* kTwoButtonPicture = "base:gui/MainMenu/sm_textwindow.dds";
  static constexpr const char* kOneButtonPicture = "base:gui/MainMenu/sm_textwindow_01.dds";

  CTrvMenuNotice() : CTrvMenuScreen("CTrvMenuNotice", kLayoutFile) {}

  // A message with the single OK button, or with none when `hideButtons` (the caller closes
  // it). Replaces the text, buttons and owner of a notice already open.
  void Show(const BLWString& textId, bool modal, bool hideButtons, CTrvBaseWindow* owner);
  // A question with OK and Cancel, both usable under the GUI's button filter; the header text
  // is set but stays asleep. The answer keeps its last value until a button is pressed.
  void Ask(const BLWString& textId, bool modal, CTrvBaseWindow* owner, const BLWString& headerId);
  // The answer of the last question or message: true for OK.
  bool WasConfirmed() const { return mConfirmed; }
  // The owner given to the last Show or Ask (compared by the screens, never used otherwise).
  CTrvBaseWindow* GetOwner() const { return mOwner; }
  // Every text of "btnOk" becomes the string table's text of the id.
  void SetOkCaption(const BLWString& textId);

  // OK (either) or Cancel answers, closes (event 6) and puts the dialog to sleep.
  bool HandleEvent(const UIEvent& event) override;
  // A modal notice that is open and awake takes every point; a point outside its elements then
  // hits no element.
  bool HitTest(float x, float y, const UITransform& parent, UIElement** result) override;

  // Open and awake.
  bool IsShowing() const { return IsOpen() && !IsSleeping(); }
  bool IsModal() const { return mModal; }
  bool IsAnswered() const { return mAnswered; }
  bool IsTwoButtonMode() const { return mTwoButtons; }
  UIStaticText* GetMessage() const { return mMessage; }
  UIStaticText* GetHeader() const { return mHeader; }
  UIGeneralButton* GetOk() const { return mOk; }
  UIGeneralButton* GetCancel() const { return mCancel; }
  UIGeneralButton* GetOkSingle() const { return mOkSingle; }
  UIStaticBitmap* GetBackground() const { return mBackground; }
  UIElement* GetBox() const { return mBox; }

 protected:
  bool Bind(CTrvMenuBinder& bind) override;
  void Unbind() override;
  // A notice stands over a running game too: it leaves the menu video alone.
  bool UsesBackground() const override { return false; }

 private:
  void LayOutButtons();

  UIStaticText* mMessage = nullptr;
  UIStaticText* mHeader = nullptr;
  UIGeneralButton* mOk = nullptr;
  UIGeneralButton* mCancel = nullptr;
  UIGeneralButton* mOkSingle = nullptr;
  UIStaticBitmap* mBackground = nullptr;
  UIElement* mBox = nullptr;
  bool mModal = false;
  bool mAnswered = false;
  bool mTwoButtons = false;
  bool mConfirmed = false;
  CTrvBaseWindow* mOwner = nullptr;
};
