/*
 * Keeps the speed icon in step with the integer part of zq_gamespeed. mShownSpeed, the level last
 * shown or taken as shown, links the methods: Refresh starts a fade-out without changing it, and
 * SetClosed then finds the difference and calls ShowSpeed. TakeLevelQuietly updates it directly,
 * so a later closing finds nothing new to show.
 */
#include "gui/hud/game_speed_window.h"

#include "app/bitmap_manager.h"
#include "baselib/cvar.h"
#include "game/session/session_cvars.h"
#include "gui/hud/hud_bind.h"
#include "gui/hud/ingame_interface.h"
#include "gui/hud/navigator.h"
#include "ui/static_elements.h"
#include "ui/time.h"

// Starting at the current level keeps the SetClosed call in LoadLayout from showing an icon at
// once.
CTrvGameSpeedWindow::CTrvGameSpeedWindow() : mShownSpeed(CurrentLevel()) {}

// The cast drops the fraction: 2.9 counts as 2, and 0.5 counts as 0, which ShowSpeed treats as
// paused.
int CTrvGameSpeedWindow::CurrentLevel() { return static_cast<int>(zq_gamespeed.GetFloat()); }

bool CTrvGameSpeedWindow::LoadLayout() {
  mIcon = nullptr;
  if (!LoadFromFile(kLayoutFile)) return false;
  TrvLayoutBinder bind(*this, "CTrvGameSpeedWindow");
  if (!bind.Required("speedicon", mIcon)) {
    UIContainer::Clear();
    return false;
  }
  SetFade(kFadeSeconds);
  SetClosed();
  return true;
}

void CTrvGameSpeedWindow::Update() {
  CTrvBaseWindow::Update();
  // Exactly 0 means that no countdown runs; the reset at the end restores that value, so the
  // fade-out starts once and not in each later frame.
  if (mCountdown == 0.0f) return;
  mCountdown -= UIGetFrameTimes().frameTime;
  if (mCountdown <= 0.0f) {
    mCountdown = 0.0f;
    SlideOut();
  }
}

void CTrvGameSpeedWindow::SetClosed() {
  CTrvBaseWindow::SetClosed();
  Sleep();
  if (mShownSpeed != -1 && mShownSpeed != CurrentLevel()) ShowSpeed();
}

void CTrvGameSpeedWindow::ShowSpeed() {
  // Drops what is left of a normal-speed countdown, which would otherwise fade out the icon of a
  // faster speed.
  mCountdown = 0.0f;
  mShownSpeed = CurrentLevel();
  if (mShownSpeed <= 0) {
    SlideOut();
    return;
  }
  const char16_t* picture = nullptr;
  if (mShownSpeed == 1) {
    picture = u"base:gui/GameSpeedWindow/speed0.dds";
    mCountdown = kNormalSpeedSeconds;
  } else if (mShownSpeed == 2) {
    picture = u"base:gui/GameSpeedWindow/speed1.dds";
  } else if (mShownSpeed == 3) {
    picture = u"base:gui/GameSpeedWindow/speed2.dds";
  }
  // The icon takes its picture's size.
  if (mIcon != nullptr && picture != nullptr && mIcon->SetBitmap(BLWString(picture), false)) {
    float width = 0.0f;
    float height = 0.0f;
    mIcon->GetBitmap()->GetTextureSize(width, height);
    if (width > 0.0f && height > 0.0f) mIcon->SetSize(width, height);
  }
  // A window that fades in must be awake to be drawn and updated.
  if (IsOpen() && IsSleeping()) WakeUp();
  SlideIn(0.0f);
}

void CTrvGameSpeedWindow::TakeLevelQuietly() {
  const int level = CurrentLevel();
  // A faster speed's icon stands as long as the speed lasts; the normal speed's ten-second
  // notice is for the player's own changes.
  if (level >= 2 && !(mShownSpeed == level && IsShown())) ShowSpeed();
  mShownSpeed = level;
  if (CTrvNavigator* navigator = TRVInterface::gNavigator) navigator->UpdateSpeedButtons();
}

void CTrvGameSpeedWindow::Refresh() {
  // mShownSpeed keeps the old level during the fade-out; setting it here would make SetClosed see
  // no change and leave the new level unshown.
  if (mShownSpeed != CurrentLevel()) {
    if (IsShown())
      SlideOut();
    else
      ShowSpeed();
  }
  if (CTrvNavigator* navigator = TRVInterface::gNavigator) navigator->UpdateSpeedButtons();
}
