/*
 * Runs two message windows over the game: a general notice with a text and optional buttons, and
 * an award notice that closes by itself after a while. Both need LoadLayout to succeed before they
 * can show their contents, and both are reached through the shared instances at the end. For the
 * general notice, Show or ShowQuestion picks the box, sets the modal and cancel flags and lets
 * ApplyFlags carry them out; HandleEvent and HitTest then work from that state until a button
 * closes it.
 */
#include "gui/hud/notice_dialogs.h"

#include "baselib/console.h"
#include "engine/overlay/overlay.h"
#include "game/session/game.h"
#include "gui/hud/hud_bind.h"
#include "ui/button.h"
#include "ui/event.h"
#include "ui/static_elements.h"
#include "ui/time.h"

namespace {

// An open window that sleeps counts as not visible, so the Show methods bring it up again.
bool NoticeVisible(const CTrvBaseWindow& window) { return window.IsOpen() && !window.IsSleeping(); }

void NoticeWake(UIElement* element, bool awake) {
  if (element == nullptr) return;
  if (awake)
    element->WakeUp();
  else
    element->Sleep();
}

void NoticeCancelOrderPlacement() {
  if (Game* game = Game::Get()) game->CancelOrderPlacement();
}

// The element of the id inside the box, or null.
template <class T>
T* NoticeFindIn(UIElement* box, const char* id) {
  auto* container = dynamic_cast<UIContainer*>(box);
  return container != nullptr ? dynamic_cast<T*>(container->FindElement(id)) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// CTrvNotice

void CTrvNotice::Unbind() {
  mButtonText = mPlainText = nullptr;
  mOverall = mOk = mCancelButton = nullptr;
  mModalBackground = mButtonBox = mPlainBox = nullptr;
}

bool CTrvNotice::LoadLayout() {
  Unbind();
  if (!LoadFromFile(kLayoutFile)) return false;
  TrvLayoutBinder bind(*this, "CTrvNotice");
  // Everything is bound to locals first and copied to the members only once nothing is missing.
  // The members are therefore set together or not at all, and Show can test mButtonText alone.
  UIGeneralButton* overall = nullptr;
  bind.Required("btnOverall", overall);
  UIElement* buttonBox = bind.Required<UIElement>("boxButtons");
  UIElement* plainBox = bind.Required<UIElement>("boxNoButtons");
  UIElement* background = bind.Required<UIElement>("bmpModalDialogBG");
  auto* buttonText = NoticeFindIn<UIStaticText>(buttonBox, "textMessage");
  auto* ok = NoticeFindIn<UIGeneralButton>(buttonBox, "btnOk");
  auto* cancel = NoticeFindIn<UIGeneralButton>(buttonBox, "btnCancel");
  auto* plainText = NoticeFindIn<UIStaticText>(plainBox, "textMessage");
  if (!bind.Ok() || buttonText == nullptr || ok == nullptr || cancel == nullptr || plainText == nullptr) {
    // Printed only when the binder is satisfied, that is when the gap lies inside one of the
    // boxes, which the binder does not search.
    if (bind.Ok()) BLConsolePrintf("?CTrvNotice: missing element in 'boxButtons' or 'boxNoButtons'");
    Clear();
    return false;
  }
  mOverall = overall;
  mButtonBox = buttonBox;
  mPlainBox = plainBox;
  mModalBackground = background;
  mButtonText = buttonText;
  mOk = ok;
  mCancelButton = cancel;
  mPlainText = plainText;
  // Kept so that Show can return to the layout's own font after a large notice.
  mNormalFont = mButtonText->GetFont();
  mCentreX = eng::kGuiScreenWidth / 2.0f;
  mCentreY = eng::kGuiScreenHeight / 2.0f;
  return true;
}

void CTrvNotice::Clear() {
  mLargeFont = BLWString(kLargeFont);
  Unbind();
  CTrvBaseWindow::Clear();
}

// Turns a centre into the top left corner: a box of 400 by 200 centred on (512, 384) goes to (312,
// 284).
void CTrvNotice::PlaceBox(UIElement* box, float centreY) {
  if (box == nullptr) return;
  box->SetPosition(mCentreX - box->GetWidth() / 2.0f, centreY - box->GetHeight() / 2.0f);
}

void CTrvNotice::Show(const BLWString& textId, bool modal, bool noButtons, bool large, bool showConfirm,
                      bool keepOrderPlacement) {
  // 1.
  if (!NoticeVisible(*this)) ShowDialog();
  if (mButtonText == nullptr) return;
  // 2.
  for (UIStaticText* text : {mButtonText, mPlainText}) {
    // Set on every call for both texts, because the window is reused and would otherwise keep the
    // size of the notice before.
    text->SetTextHeight(large ? 1.5f : 1.0f);
    text->SetFont(large ? mLargeFont : mNormalFont);
  }
  // 3.
  NoticeWake(mOverall, showConfirm);
  if (noButtons) {
    // 4.
    mPlainText->SetTextId(textId);
    for (UIElement* element : {static_cast<UIElement*>(mButtonBox), static_cast<UIElement*>(mOk),
                               static_cast<UIElement*>(mCancelButton), static_cast<UIElement*>(mButtonText)})
      element->Sleep();
    mPlainBox->WakeUp();
    mPlainText->WakeUp();
    PlaceBox(mPlainBox, mCentreY - kPlainRaise);
  } else {
    // 5.
    mButtonText->SetTextId(textId);
    for (UIElement* element : {static_cast<UIElement*>(mButtonBox), static_cast<UIElement*>(mOk),
                               static_cast<UIElement*>(mCancelButton), static_cast<UIElement*>(mButtonText)})
      element->WakeUp();
    mPlainBox->Sleep();
    mPlainText->Sleep();
    PlaceBox(mButtonBox, mCentreY);
  }
  // 6.
  mModal = modal;
  // The branch above may have woken the cancel button; with this flag ApplyFlags puts it back to
  // sleep. Only ShowQuestion leaves it awake.
  mCancel = false;
  ApplyFlags(keepOrderPlacement);
}

// Offers OK and Cancel. Both are exempted from the button filter, so the question can be answered
// while the filter is on.
void CTrvNotice::ShowQuestion(const BLWString& textId, bool modal) {
  if (!NoticeVisible(*this)) ShowDialog();
  if (mButtonText == nullptr) return;
  mButtonText->SetTextId(textId);
  mButtonBox->WakeUp();
  mButtonText->WakeUp();
  mOk->WakeUp();
  mPlainBox->Sleep();
  PlaceBox(mButtonBox, mCentreY);
  mModal = modal;
  mOverall->SetUnfiltered(true);
  // Asleep here, so that a question is answered by one of its two buttons and not by a click
  // elsewhere.
  mOverall->Sleep();
  mCancel = true;
  mOk->SetUnfiltered(true);
  mCancelButton->SetUnfiltered(true);
  ApplyFlags();
}

// Moves a box that is awake at once; a sleeping one takes up the new centre when it is next shown.
// LoadLayout sets the centre back to the middle of the screen.
void CTrvNotice::SetCentre(float x, float y) {
  mCentreX = x;
  mCentreY = y;
  if (mPlainBox != nullptr && !mPlainBox->IsSleeping()) PlaceBox(mPlainBox, mCentreY - kPlainRaise);
  if (mButtonBox != nullptr && !mButtonBox->IsSleeping()) PlaceBox(mButtonBox, mCentreY);
}

// Reads mCancel and mModal, so callers set both beforehand. Unless told otherwise it also ends an
// order placement in progress.
void CTrvNotice::ApplyFlags(bool keepOrderPlacement) {
  NoticeWake(mCancelButton, mCancel);
  NoticeWake(mModalBackground, mModal);
  if (!keepOrderPlacement) NoticeCancelOrderPlacement();
}

bool CTrvNotice::HandleEvent(const UIEvent& event) {
  if (event.code == kUIEventClick && event.sender != nullptr && mOk != nullptr) {
    // OK closes and resumes the game, whereas Cancel below only closes and leaves a paused game
    // paused.
    if (event.sender == mOk || event.sender == mOverall) {
      UIDialog::Close();
      if (Game* game = Game::Get()) game->Resume();
      return true;
    }
    if (event.sender == mCancelButton) {
      UIDialog::Close();
      return true;
    }
  }
  return UIContainer::HandleEvent(event);
}

bool CTrvNotice::HitTest(float x, float y, const UITransform& parent, UIElement** result) {
  if (CTrvBaseWindow::HitTest(x, y, parent, result)) return true;
  if (!mModal || IsSleeping()) return false;
  // A modal notice claims every point that its own elements did not take. The hit is reported
  // without an element, so nothing behind the notice is found.
  if (result != nullptr) *result = nullptr;
  return true;
}

// ---------------------------------------------------------------------------------------------
// CTrvAwardNoticeMP

bool CTrvAwardNoticeMP::LoadLayout() {
  mOk = nullptr;
  mNotice = nullptr;
  if (!LoadFromFile(kLayoutFile)) return false;
  TrvLayoutBinder bind(*this, "CTrvAwardNoticeMP");
  UIElement* notice = bind.Required<UIElement>("Dialog_Notice_AwardMP");
  UIGeneralButton* ok = nullptr;
  bind.Required("btnOk", ok);
  if (!bind.Ok()) {
    Clear();
    return false;
  }
  mNotice = notice;
  mOk = ok;
  float x = 0.0f, y = 0.0f;
  CentreOnScreen(mNotice->GetWidth(), mNotice->GetHeight(), x, y);
  mNotice->SetPosition(x, y);
  return true;
}

void CTrvAwardNoticeMP::Clear() {
  mOk = nullptr;
  mNotice = nullptr;
  CTrvBaseWindow::Clear();
}

void CTrvAwardNoticeMP::Show() {
  // Returns before the timer is reset, so repeated calls do not keep a visible notice up longer.
  if (NoticeVisible(*this)) return;
  ShowDialog();
  mTimeShown = 0.0f;
  NoticeCancelOrderPlacement();
}

void CTrvAwardNoticeMP::Update() {
  CTrvBaseWindow::Update();
  if (!IsOpen()) return;
  // Adds up frame times only while the window is open; Show starts the count at zero.
  mTimeShown += UIGetFrameTimes().frameTime;
  if (mTimeShown > kShownSeconds) UIDialog::Close();
}

// Unlike the general notice this one answers to the press rather than the click, and closing it
// does not resume the game.
bool CTrvAwardNoticeMP::HandleEvent(const UIEvent& event) {
  if (event.code == kUIEventPressed && event.sender != nullptr && event.sender == mOk) {
    UIDialog::Close();
    return true;
  }
  return UIContainer::HandleEvent(event);
}

namespace TRVInterface {

// Built on the first call and kept until the program ends. Callers share this one instance and
// must not delete it.
CTrvNotice& GetNotice() {
  static CTrvNotice notice;
  return notice;
}

CTrvAwardNoticeMP& GetAwardNotice() {
  static CTrvAwardNoticeMP notice;
  return notice;
}

}  // namespace TRVInterface
