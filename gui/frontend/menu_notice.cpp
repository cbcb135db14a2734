/*
 * Shows a message box in two forms, Show with a single button and Ask with a confirm and a cancel
 * button. Both open the dialog first, then store the mode and owner, and let LayOutButtons set the
 * buttons and picture to match. A click is recorded in mAnswered and mConfirmed before the box
 * closes.
 */
#include "gui/frontend/menu_notice.h"

#include "baselib/stringtable.h"
#include "ui/button.h"
#include "ui/event.h"
#include "ui/static_elements.h"

bool CTrvMenuNotice::Bind(CTrvMenuBinder& bind) {
  bind.Required("textMessage", mMessage);
  bind.Required("textHeader", mHeader);
  bind.Required("btnOk", mOk);
  bind.Required("btnCancel", mCancel);
  bind.Required("btnOkSingle", mOkSingle);
  bind.Required("bmpBackground", mBackground);
  bind.Required("Dialog_Notice", mBox);
  if (!bind.Ok()) return false;
  mHeader->Sleep();
  mOkSingle->Sleep();
  Centre(mBox);
  mAnswered = false;
  // Binding clears the owner, so Show and Ask assign theirs only after ShowDialog.
  mOwner = nullptr;
  return true;
}

void CTrvMenuNotice::Unbind() {
  // A null mMessage is what Show and Ask test to detect that no layout is bound.
  mMessage = mHeader = nullptr;
  mOk = mCancel = mOkSingle = nullptr;
  mBackground = nullptr;
  mBox = nullptr;
}

// Sets all three buttons for either mode, which also brings back buttons that an earlier Show had
// hidden. Ask relies on the reset of mAnswered at the end.
void CTrvMenuNotice::LayOutButtons() {
  mOk->WakeUp();
  if (mTwoButtons) {
    mCancel->WakeUp();
    mOkSingle->Sleep();
  } else {
    mOk->Sleep();
    mCancel->Sleep();
    mOkSingle->WakeUp();
  }
  mBackground->SetBitmap(BLWString(mTwoButtons ? kTwoButtonPicture : kOneButtonPicture), false);
  mAnswered = false;
}

void CTrvMenuNotice::Show(const BLWString& textId, bool modal, bool hideButtons, CTrvBaseWindow* owner) {
  ShowDialog();
  // A layout that failed leaves the notice closed: nothing is shown and no answer follows.
  if (mMessage == nullptr) return;
  mMessage->SetTextId(textId);
  mModal = modal;
  mTwoButtons = false;
  mAnswered = false;
  mConfirmed = false;
  mOwner = owner;
  LayOutButtons();
  // Has to follow LayOutButtons, which would wake the buttons again.
  if (hideButtons)
    for (UIElement* button : {mCancel, mOk, mOkSingle}) button->Sleep();
}

void CTrvMenuNotice::Ask(const BLWString& textId, bool modal, CTrvBaseWindow* owner, const BLWString& headerId) {
  ShowDialog();
  if (mMessage == nullptr) return;
  mMessage->SetTextId(textId);
  mHeader->SetTextId(headerId);
  mHeader->Sleep();
  mModal = modal;
  mTwoButtons = true;
  mOwner = owner;
  mOk->SetUnfiltered(true);
  mCancel->SetUnfiltered(true);
  LayOutButtons();
}

// Changes only the confirm button of the two-button form, and has no effect until the layout is
// bound.
void CTrvMenuNotice::SetOkCaption(const BLWString& textId) {
  if (mOk == nullptr) return;
  const BLStringTable* table = BLStringTable::GetInstance();
  const BLWString text = table != nullptr ? BLWString(table->Lookup(textId.GetText())) : textId;
  for (int state = kUIStateDisabled; state <= kUIStatePressed; ++state) mOk->GetRecord(state).textId = textId;
  mOk->SetTextAll(text);
}

bool CTrvMenuNotice::HandleEvent(const UIEvent& event) {
  if (event.code != kUIEventClick || event.sender == nullptr || mOk == nullptr) return CTrvMenuScreen::HandleEvent(event);
  if (event.sender == mOk || event.sender == mOkSingle)
    mConfirmed = true;
  else if (event.sender == mCancel)
    mConfirmed = false;
  else
    return CTrvMenuScreen::HandleEvent(event);
  mAnswered = true;
  // The owner reads the answer while the close's event 6 reaches it.
  Close();
  Sleep();
  return true;
}

bool CTrvMenuNotice::HitTest(float x, float y, const UITransform& parent, UIElement** result) {
  if (CTrvMenuScreen::HitTest(x, y, parent, result)) return true;
  // For a modal notice, a point that hits none of its elements still counts as a hit, with a null
  // element; a notice that is not modal returns false there.
  if (!mModal || !IsShowing()) return false;
  if (result != nullptr) *result = nullptr;
  return true;
}
