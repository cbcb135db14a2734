/*
 * Announces earned achievements one at a time and holds the running mission paused meanwhile. An
 * index enters through ShowAchievement, which puts it on screen or queues it; Next moves the queue
 * on, called by the timer in Update or by the cancel button. Close forgets the bound elements,
 * which the next LoadLayout binds again, but leaves the queue alone. The pause flag links
 * ShowDialog to Close, so a game is resumed only if it was paused here.
 */
#include "gui/hud/achievement_window.h"

#include <cstdio>

#include "game/missions/mission.h"
#include "game/session/achievements.h"
#include "game/session/game.h"
#include "gui/hud/hud_bind.h"
#include "gui/hud/ingame_interface.h"
#include "ui/button.h"
#include "ui/event.h"
#include "ui/static_elements.h"
#include "ui/time.h"

namespace {

// The running mission, or null without a game or mission.
EMission* TrvAchievementMission() {
  const Game* game = Game::Get();
  return game != nullptr ? game->GetMission() : nullptr;
}

// The session's popup: the HUD's achievement window while it exists.
class TrvAchievementPopupHost final : public AchievementPopupHost {
 public:
  void ShowAchievement(int32_t index) override {
    // Without a window the achievement is dropped, not kept for later.
    if (CTrvAchievementWindow* window = TRVInterface::gAchievementWindow) window->ShowAchievement(index);
  }
  bool IsShown() const override {
    const CTrvAchievementWindow* window = TRVInterface::gAchievementWindow;
    return window != nullptr && window->IsOpen();
  }
};

// A static object, so the pointer given to SetAchievementPopupHost stays valid whether or not a
// window exists.
TrvAchievementPopupHost gTrvAchievementPopupHost;

}  // namespace

void CTrvAchievementWindow::Unbind() {
  mFrame = nullptr;
  mCancel = nullptr;
  mText = nullptr;
  mPicture = nullptr;
}

bool CTrvAchievementWindow::LoadLayout() {
  Unbind();
  if (!LoadFromFile(kLayoutFile)) return false;
  TrvLayoutBinder bind(*this, "CTrvAchievementWindow");
  mFrame = bind.Required<UIElement>("achievementwindow");
  bind.Required("btnCancel", mCancel);
  bind.Required("text", mText);
  bind.Required("bmpAchievement", mPicture);
  if (!bind.Ok()) {
    // One missing part discards the whole layout; the pointers are cleared before the elements
    // they refer to.
    Unbind();
    UIContainer::Clear();
    return false;
  }
  mFrame->CenterOnScreen();
  mText->SetText(BLWString());
  mDisplayTime = 0.0f;
  return true;
}

void CTrvAchievementWindow::ShowDialog() {
  CTrvBaseWindow::ShowDialog();
  // If the base could not open the window, returning here avoids a pause that no popup would end.
  if (!IsOpen()) return;
  // Only a running game is paused, so that closing resumes only the popup's own pause and a
  // pause the player chose outlives the popup.
  Game* game = Game::Get();
  if (game != nullptr && game->GetMission() != nullptr && !game->IsPaused()) {
    game->Pause(false, false);
    mPausedGame = true;
  }
  mDisplayTime = 0.0f;
  BringToFront();
}

void CTrvAchievementWindow::Close() {
  CTrvBaseWindow::Close();
  // The children are gone; the next show loads them again.
  Unbind();
  mShown = -1;
  if (!mPausedGame) return;
  // Cleared before the checks, so the flag does not survive a game or mission that has gone, and a
  // second Close resumes nothing.
  mPausedGame = false;
  Game* game = Game::Get();
  if (game != nullptr && game->GetMission() != nullptr && game->IsPaused()) game->Resume();
}

void CTrvAchievementWindow::Update() {
  CTrvBaseWindow::Update();
  if (!IsOpen()) return;
  mDisplayTime += UIGetFrameTimes().frameTime;
  if (mDisplayTime > kDisplaySeconds) {
    mDisplayTime = 0.0f;
    Next();
  }
}

bool CTrvAchievementWindow::HandleEvent(const UIEvent& event) {
  if (event.code == kUIEventPressed && event.sender != nullptr && event.sender == mCancel) {
    Next();
    return true;
  }
  return CTrvBaseWindow::HandleEvent(event);
}

void CTrvAchievementWindow::ShowAchievement(int32_t index) {
  if (index < 0 || index >= EAchievements::kCount) return;
  if (IsOpen()) {
    mQueue.push_back(index);
    return;
  }
  ShowDialog();
  // If the window failed to open, the index is dropped and not queued.
  if (IsOpen()) Put(index);
}

void CTrvAchievementWindow::Next() {
  if (mQueue.empty()) {
    // Closing first means the popup's own pause has ended and IsOpen is false when the mission is
    // told; an achievement raised from that call opens the popup anew.
    if (IsOpen()) Close();
    if (EMission* mission = TrvAchievementMission()) mission->OnAchievementsShown();
    return;
  }
  const int32_t index = mQueue.front();
  mQueue.pop_front();
  Put(index);
}

BLWString CTrvAchievementWindow::PictureFor(int32_t index) {
  char name[96];
  // File numbers start at 1: index 0 gives achievement_01.dds and index 37 gives
  // achievement_38.dds.
  std::snprintf(name, sizeof(name), "base:gui/MainMenu/Achievements/achievement_%02d.dds", static_cast<int>(index) + 1);
  return BLWString(name);
}

void CTrvAchievementWindow::Put(int32_t index) {
  mShown = index;
  // Every entry gets its full display time, even when the cancel button cut the previous one
  // short.
  mDisplayTime = 0.0f;
  if (mPicture != nullptr) mPicture->SetBitmap(PictureFor(index), false);
  if (mText != nullptr) {
    const EAchievements* store = EAchievements::Get();
    if (store != nullptr)
      mText->SetTextId(store->GetEntry(index).mTitleId.ToWide());
    else
      mText->SetText(BLWString());
  }
}

namespace TRVInterface {

void InstallAchievementPopup(bool install) {
  // Uninstalling acts only while this host is the installed one, so a host set by other code
  // stays.
  if (install)
    SetAchievementPopupHost(&gTrvAchievementPopupHost);
  else if (&GetAchievementPopupHost() == &gTrvAchievementPopupHost)
    SetAchievementPopupHost(nullptr);
}

}  // namespace TRVInterface
