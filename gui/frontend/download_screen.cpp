/*
 * Shows how far a blocking download has come by drawing frames from inside the progress call. Bind
 * and ShowDialog put the bar back to 0; SetProgress then resizes it and runs the frame function,
 * which is the application's own frame unless SetFrameRunner has set another. The full bar width
 * is measured when the layout is bound, and each later width is a share of it.
 */
#include "gui/frontend/download_screen.h"

#include <algorithm>
#include <cmath>

#include "app/engine_app.h"
#include "gui/frontend/main_menu.h"
#include "gui/frontend/main_menu_neighbours.h"
#include "gui/hud/ingame_menus.h"
#include "ui/static_elements.h"

namespace {

CTrvDownloadScreen::FrameRunner gTrvDownloadFrame = nullptr;

void TrvDownloadProgramFrame() {
  if (gApp != nullptr) gApp->UpdateAndRenderOnce();
}

}  // namespace

CTrvDownloadScreen::CTrvDownloadScreen() : CTrvMenuScreen("CTrvDownloadScreen", kLayoutFile) {}

CTrvDownloadScreen* CTrvDownloadScreen::Get() { return dynamic_cast<CTrvDownloadScreen*>(TRVInterface::gDownloadScreen); }

void CTrvDownloadScreen::SetFrameRunner(FrameRunner runner) { gTrvDownloadFrame = runner; }

bool CTrvDownloadScreen::Bind(CTrvMenuBinder& bind) {
  mBriefing = bind.Required<UIStaticText>("briefing");
  mProgressBar = bind.Required<UIStaticBitmap>("progressbar");
  mBackground = bind.Required<UIStaticBitmap>("bmpBackground");
  UIElement* loading = bind.Required<UIElement>("loading");
  bind.Required<UIElement>("black");
  UIElement* page = bind.Required<UIElement>("downloadpage");
  if (!bind.Ok()) return false;
  Centre(mBackground);
  // Has to be read before SetProgress narrows the bar, or later widths would be shares of a
  // shrunken one.
  mFullBarWidth = mProgressBar->GetWidth();
  // -1 lies a whole 1 away from 0, so the first SetProgress(0) passes the step test.
  mLastProgress = -1.0f;
  Centre(loading);
  FillScreen(page);
  mActive = true;
  SetProgress(0.0f, true);
  return true;
}

void CTrvDownloadScreen::Unbind() {
  mBriefing = nullptr;
  mProgressBar = nullptr;
  mBackground = nullptr;
  mActive = false;
}

void CTrvDownloadScreen::ShowDialog() {
  CTrvMenuScreen::ShowDialog();
  if (!IsOpen()) return;
  mLastProgress = -1.0f;
  SetProgress(0.0f, true);
  CTrvMainMenu::Neighbours().ShowCursor(false);
}

void CTrvDownloadScreen::Close() {
  CTrvMenuScreen::Close();
  CTrvMainMenu::Neighbours().ShowCursor(true);
}

void CTrvDownloadScreen::SetMessage(const BLWString& text) {
  if (mBriefing != nullptr) mBriefing->SetText(text);
}

void CTrvDownloadScreen::SetProgress(float fraction, bool noFrame) {
  if (!mActive || !IsOpen() || IsSleeping() || mProgressBar == nullptr) return;
  // A NaN would pass both the clamp and the step test and be stored as the last progress.
  if (!std::isfinite(fraction)) return;
  fraction = std::clamp(fraction, 0.0f, 1.0f);
  if (fraction != 1.0f && std::fabs(fraction - mLastProgress) < kProgressStep) return;
  mLastProgress = fraction;
  // With a full width of 400, 0.25 gives 100; a following 0.255 is skipped, as it differs by less
  // than 0.01.
  const float width = fraction * mFullBarWidth;
  mProgressBar->SetWidth(width);
  // The bar is uncovered from the left, not stretched.
  mProgressBar->SetImageWidth(std::max(1.0f, width));
  if (!noFrame) (gTrvDownloadFrame != nullptr ? gTrvDownloadFrame : &TrvDownloadProgramFrame)();
}
