/*
 * Runs a sliding menu of four department buttons that open and close the matching vehicle
 * browsers. Clicks enter at HandleEvent, pass the one-element restriction, and go on to Toggle for
 * the menu itself or to OnDepartmentClicked for a browser. Separately, Update follows whose turn
 * it is and enables or disables the buttons, a state that OnDepartmentClicked checks again.
 */
#include "gui/hud/order_menu.h"

#include "engine/overlay/overlay.h"
#include "game/missions/mission.h"
#include "game/session/game.h"
#include "gui/hud/hud_bind.h"
#include "gui/hud/ingame_interface.h"
#include "gui/hud/vehicle_browser.h"
#include "ui/button.h"
#include "ui/event.h"

void CTrvOrderMenu::Clear() {
  mSlider = nullptr;
  for (UIGeneralButton*& button : mDepartments) button = nullptr;
  mOpen = nullptr;
  mClose = nullptr;
  mOnlyElement = nullptr;
  CTrvBaseWindow::Clear();
}

bool CTrvOrderMenu::LoadLayout() {
  if (!LoadFromFile(kLayoutFile)) return false;
  TrvLayoutBinder bind(*this, "CTrvOrderMenu");
  bind.Required("OrdermenuSliderDownLeft", mSlider);
  for (int i = 0; i < kDepartments; ++i) bind.Required(kDepartmentButtons[i], mDepartments[i]);
  bind.Required("btnOpen", mOpen);
  bind.Required("btnClose", mClose);
  if (!bind.Ok()) {
    // One missing name drops the names already bound too, so Update can test the first button
    // alone and then use all four.
    Clear();
    return false;
  }
  // Both slide ends share this y, so the menu moves only sideways: 150 units between x 0 and x
  // -150 in 0.15 seconds.
  const float top = eng::kGuiScreenHeight - kHeightAboveBottom;
  SetSlide(kOpenX, top, kClosedX, top, kSlideSeconds, false);
  // Kept to the lower left corner of the window (a wide window's, not the logical screen's).
  SetScreenEdges(kUIEdgeMin, kUIEdgeMax);
  mClose->Sleep();
  mOpen->WakeUp();
  return true;
}

// Without a loaded layout the button is null, and a null element means no restriction.
void CTrvOrderMenu::RestrictToFireDept() { mOnlyElement = mDepartments[0]; }

void CTrvOrderMenu::LiftRestriction() { mOnlyElement = nullptr; }

void CTrvOrderMenu::Toggle() {
  if (IsShown()) {
    SlideOut();
    if (mOpen != nullptr) mOpen->WakeUp();
    if (mClose != nullptr) mClose->Sleep();
  } else {
    SlideIn(0.0f);
    if (mOpen != nullptr) mOpen->Sleep();
    if (mClose != nullptr) mClose->WakeUp();
  }
}

void CTrvOrderMenu::OnDepartmentClicked(int department) {
  UIGeneralButton* button = GetDepartmentButton(department);
  Game* game = Game::Get();
  if (button == nullptr || game == nullptr) return;
  // Ordering is freeplay's, and waits while an order waits for its target.
  if (!game->IsFreeplayStyle() || game->GetMission() == nullptr || game->IsOrderPlacement()) return;
  CTrvVehicleBrowser* browser = TRVInterface::FindVehicleBrowser(BLWString(kDepartmentKeys[department]));
  // A click refused here leaves another department's open browser as it is and does not stop this
  // button's blinking.
  if (button->IsDisabled() || browser == nullptr || !browser->HasEntries()) return;
  for (CTrvVehicleBrowser* other : TRVInterface::gVehicleBrowsers)
    if (other != nullptr && other != browser && other->IsShown()) other->SlideOut();
  if (browser->IsShown()) {
    browser->SlideOut();
  } else {
    browser->SlideIn(0.0f);
    // The mission hears of a page only when it opens, not when the same button closes it.
    if (EMission* mission = game->GetMission()) mission->OnOrderMenuPage(department);
  }
  button->SetBlinking(false, true);
}

bool CTrvOrderMenu::HandleEvent(const UIEvent& event) {
  if (event.code != kUIEventClick || event.sender == nullptr) return CTrvBaseWindow::HandleEvent(event);
  if (mOnlyElement != nullptr) {
    if (event.sender != mOnlyElement) return true;
    // The restriction ends with the first accepted click, before the department's own checks, so
    // it stays lifted even when OnDepartmentClicked then refuses that click.
    mOnlyElement = nullptr;
  }
  if (event.sender == mOpen || event.sender == mClose) {
    Toggle();
    return true;
  }
  for (int i = 0; i < kDepartments; ++i) {
    if (mDepartments[i] != nullptr && event.sender == mDepartments[i]) {
      OnDepartmentClicked(i);
      return true;
    }
  }
  return CTrvBaseWindow::HandleEvent(event);
}

void CTrvOrderMenu::Update() {
  CTrvBaseWindow::Update();
  if (mDepartments[0] == nullptr) return;
  const Game* game = Game::Get();
  // Single-player games, and no game at all, count as on duty, so the buttons stay enabled there.
  const bool onDuty = game == nullptr || !game->IsMultiplayerSession() || game->IsLocalPlayersTurn();
  if (onDuty) {
    bool anyDisabled = false;
    for (UIGeneralButton* button : mDepartments) anyDisabled = anyDisabled || button->IsDisabled();
    if (anyDisabled)
      for (UIGeneralButton* button : mDepartments) button->Enable();
    return;
  }
  bool anyEnabled = false;
  for (UIGeneralButton* button : mDepartments) anyEnabled = anyEnabled || !button->IsDisabled();
  // With all four already disabled the rest is skipped, so a browser is closed only in the update
  // that still finds an enabled button, not in every frame of another player's turn.
  if (!anyEnabled) return;
  for (UIGeneralButton* button : mDepartments) button->Disable();
  // The first shown browser in the order ambulance, technical relief, police, fire department.
  static constexpr const char16_t* kCloseOrder[kDepartments] = {u"Ambulance", u"THW", u"Police", u"Fire Dept"};
  for (const char16_t* key : kCloseOrder) {
    CTrvVehicleBrowser* browser = TRVInterface::FindVehicleBrowser(BLWString(key));
    if (browser != nullptr && browser->IsShown()) {
      browser->SlideOut();
      break;
    }
  }
}
