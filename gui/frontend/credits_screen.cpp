/*
 * Scrolls the credits text and moves the back pair and the two side panels in and out. Bind finds
 * the elements and measures their rest positions, which both animations use as end points, so it
 * has to succeed before either one runs. A back press does not close the screen by itself:
 * PressBack records a pending action and starts the slide out, and Update closes the screen and
 * brings the main menu back once the left panel stands still.
 */
#include "gui/frontend/credits_screen.h"

#include "gui/credits_box.h"
#include "gui/frontend/main_menu.h"
#include "ui/button.h"
#include "ui/event.h"
#include "ui/time.h"

namespace {

// Fades the element and slides its x from `from` to `to` (positions relative to its parent).
void TrvCreditsSlide(UIElement* element, float alphaFrom, float alphaTo, float from, float to, float duration,
                     float delay) {
  if (element == nullptr) return;
  // The slide is given offsets from the anchor, so the anchor is taken off both ends: with an
  // anchor of 10, a move from 0 to 40 is started as -10 to 30.
  const float anchor = element->GetTransform().mAnchorX;
  element->StartFade(alphaFrom, alphaTo, duration, delay);
  element->StartSlide(from - anchor, to - anchor, duration, delay);
}

}  // namespace

CTrvCredits::CTrvCredits() : CTrvMenuScreen("CTrvCredits", kLayoutFile) {}

CTrvCredits& CTrvCredits::Get() {
  static CTrvCredits screen;
  return screen;
}

bool CTrvCredits::Bind(CTrvMenuBinder& bind) {
  mBox = bind.Required<UITrvCreditsBox>("boxCredits");
  mBack = bind.Pair(kBackButton);
  mSliderLeft = bind.Required<UIElement>("CreditsSliderLeft");
  mSliderRight = bind.Required<UIElement>("CreditsSliderRight");
  mMenu = bind.Required<UIElement>("creditsmenu");
  if (!bind.Ok()) return false;
  // Measured before PlayOpenAnimation moves the panels, since these values are where the slides
  // have to end.
  mLeftRestX = TrvMenuX(mSliderLeft);
  mRightRestX = TrvMenuX(mSliderRight);
  mButtonFullWidth = mBack.button->GetWidth();
  mMenuWidth = mMenu->GetWidth();
  Centre(mMenu);
  PlayOpenAnimation(true);
  return true;
}

void CTrvCredits::Unbind() {
  mBox = nullptr;
  mBack = TrvButtonPair{};
  mSliderLeft = nullptr;
  mSliderRight = nullptr;
  mMenu = nullptr;
}

void CTrvCredits::Close() {
  mLeftRestX = 0.0f;
  mRightRestX = 0.0f;
  mButtonFullWidth = 0.0f;
  mMenuWidth = 0.0f;
  ClearPendingAction();
  CTrvMenuScreen::Close();
}

bool CTrvCredits::IsAnimating(const UIElement* element) {
  return TrvMenuAnimating(element);
}

void CTrvCredits::PlayOpenAnimation(bool force) {
  if (mSliderLeft == nullptr) return;
  if (!force && TrvMenuX(mSliderLeft) == mLeftRestX) return;
  TrvCreditsSlide(mSliderLeft, 0.0f, 1.0f, -mSliderLeft->GetWidth(), mLeftRestX, 150.0f, 0.0f);
  CTrvMainMenu::RevealButtonPair(mBack.button, mBack.caption, mButtonFullWidth, 100.0f, 100.0f);
  TrvCreditsSlide(mSliderRight, 0.0f, 1.0f, mMenuWidth, mRightRestX, 150.0f, 50.0f);
}

void CTrvCredits::PlayCloseAnimation() {
  if (mSliderLeft == nullptr) return;
  // The left panel stops last, at 150 + 150 = 300 ms against 40 + 150 = 190 ms for the right one,
  // so Update can wait for it alone.
  TrvCreditsSlide(mSliderLeft, 1.0f, 0.0f, mLeftRestX, -mSliderLeft->GetWidth(), 150.0f, 150.0f);
  CTrvMainMenu::HideButtonPair(mBack.button, mBack.caption, mButtonFullWidth, 50.0f, 0.0f);
  TrvCreditsSlide(mSliderRight, 1.0f, 0.0f, mRightRestX, mMenuWidth, 150.0f, 40.0f);
}

void CTrvCredits::PressBack() {
  SetPendingAction(kBackButton);
  PlayCloseAnimation();
}

bool CTrvCredits::HandleEvent(const UIEvent& event) {
  // A null sender is ruled out first, as it would equal the null pair of an unbound screen.
  if (event.code == kUIEventPressed && event.sender != nullptr &&
      (event.sender == mBack.button || event.sender == mBack.caption)) {
    PressBack();
    return true;
  }
  return CTrvMenuScreen::HandleEvent(event);
}

void CTrvCredits::Back() {
  if (!IsOpen() || IsAnimating(mSliderLeft)) return;
  PressBack();
}

void CTrvCredits::Update() {
  CTrvMenuScreen::Update();
  if (!IsOpen()) return;
  if (mBox != nullptr) {
    // At 20 units per second, a smoothed frame time of 0.05 moves the top by 1 unit.
    const float top = mBox->GetTransform().mAnchorY - kScrollSpeed * UIGetFrameTimes().smoothedFrameTime;
    mBox->SetTop(top > mBox->GetHeight() ? 0.0f : top, mBox->GetTransform().mOffsetY);
  }
  if (IsActionPending() && !IsAnimating(mSliderLeft)) {
    const bool back = GetPendingAction().Is(kBackButton);
    FinishPendingAction();
    if (back) {
      Close();
      if (CTrvMainMenu* menu = CTrvMainMenu::Get()) menu->PlayOpenAnimation(true);
    } else {
      PlayOpenAnimation(false);
    }
  }
}
