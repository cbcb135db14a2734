/*
 * Slides the thermal page in and out and ties the camera view's sleep to it. Button clicks and the
 * view itself both go through SlideIn and SlideOut, which switch the buttons and wake or sleep the
 * view in one step.
 */
#include "gui/hud/thermal_page.h"

#include "engine/overlay/overlay.h"
#include "gui/hud/hud_bind.h"
#include "gui/hud/thermal_view.h"
#include "ui/button.h"
#include "ui/event.h"
#include "ui/static_elements.h"

void CTrvThermalViewWindow::Unbind() {
  mOpenButton = mCloseButton = mLocateButton = nullptr;
  mBackground = nullptr;
  mView = nullptr;
}

bool CTrvThermalViewWindow::LoadLayout() {
  Unbind();
  if (!LoadFromFile(kLayoutFile)) return false;
  TrvLayoutBinder bind(*this, "CTrvThermalViewWindow");
  mBackground = bind.Required<UIElement>("thermalviewbackground");
  UIThermalView* view = bind.Required<UIThermalView>("view");
  UIGeneralButton *open = nullptr, *close = nullptr, *locate = nullptr;
  bind.Required("btnOpen", open);
  bind.Required("btnClose", close);
  bind.Required("btnView", locate);
  UIStaticText* title = bind.Required<UIStaticText>("text");
  if (!bind.Ok()) {
    // Clear is not overridden here, so the pointers, including the background bound directly
    // above, are dropped explicitly.
    Unbind();
    Clear();
    return false;
  }
  mOpenButton = open;
  mCloseButton = close;
  mLocateButton = locate;
  mView = view;
  // The page starts closed. This sleep also marks the view as closed by the player, so it opens by
  // itself only after an update has found no available drone.
  mView->Sleep();
  title->SetTextId(BLWString(u"ID_HEADLINE_THERMALVIEW"));
  const float w = eng::kGuiScreenWidth;
  SetSlide(w - kOpenInset, kTop, w - kClosedInset, kTop, kSlideSeconds, false);
  // Kept to the right edge of the window, below the radar (a wide window's, not the logical screen's).
  SetScreenEdges(kUIEdgeMax, kUIEdgeMin);
  return true;
}

// Takes the page's state, not the button's: true shows the close button.
void CTrvThermalViewWindow::ShowOpen(bool open) {
  if (mOpenButton == nullptr) return;
  if (open) {
    mOpenButton->Sleep();
    mCloseButton->WakeUp();
    mView->WakeUp();
  } else {
    mOpenButton->WakeUp();
    mCloseButton->Sleep();
    mView->Sleep();
  }
}

void CTrvThermalViewWindow::SlideIn(float delay) {
  CTrvBaseWindow::SlideIn(delay);
  ShowOpen(true);
}

void CTrvThermalViewWindow::SlideOut() {
  CTrvBaseWindow::SlideOut();
  // The view's Sleep records a closing by the player; a caller closing for another reason must
  // reset that flag afterwards.
  ShowOpen(false);
}

bool CTrvThermalViewWindow::HandleEvent(const UIEvent& event) {
  if (mOpenButton != nullptr && event.code == kUIEventClick && event.sender != nullptr) {
    if (event.sender == mOpenButton || event.sender == mCloseButton) {
      // Either button toggles by the window's state, whichever was clicked.
      if (IsShown())
        SlideOut();
      else
        SlideIn(0.0f);
      return true;
    }
    if (event.sender == mLocateButton) {
      mView->LocateDrone();
      return true;
    }
  }
  return CTrvBaseWindow::HandleEvent(event);
}
