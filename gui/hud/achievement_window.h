// CTrvAchievementWindow: the popup that announces the achievements the player has just earned,
// one after the other, each for 10 seconds of raw frame time or until the cancel button is
// pressed. While it is shown a running mission is paused; the achievements that arrive
// meanwhile wait in a queue. After the last one the popup closes, the game resumes (only when
// the popup itself paused it) and the running mission hears of it (OnAchievementsShown).
//
// The window installs itself as the session's achievement popup (InstallAchievementPopup).
// Main thread only.
#pragma once

#include <cstdint>
#include <deque>

#include "baselib/blstring.h"
#include "gui/hud/base_window.h"

class UIElement;
class UIGeneralButton;
class UIStaticBitmap;
class UIStaticText;

class CTrvAchievementWindow : public CTrvBaseWindow {
 public:
  static constexpr const char* kLayoutFile = "base:gui/AchievementWindow/achievementwindow.xml";
  static constexpr float kDisplaySeconds = 10.0f;

  // Binds "achievementwindow" (centred on the screen), "btnCancel", "text" (emptied) and
  // "bmpAchievement"; false (the window stays empty) when the file or a part is missing.
  bool LoadLayout() override;
  // The base's show; a running, unpaused mission is paused (remembered as the popup's pause),
  // the display time starts and the window goes above the other windows.
  void ShowDialog() override;
  // Closes the dialog; the game resumes when the popup paused it and it is still paused.
  void Close() override;
  // The base's update; while shown, the display time runs and after 10 s the next comes.
  void Update() override;
  // The cancel button's press shows the next achievement at once.
  bool HandleEvent(const UIEvent& event) override;

  // Shows the achievement 0 to 37, or queues it while the popup is shown. Other indices are
  // ignored.
  void ShowAchievement(int32_t index);
  // The next queued achievement; with none the popup closes and the mission hears of it.
  void Next();

  // "base:gui/MainMenu/Achievements/achievement_NN.dds" for index + 1, at least two digits.
  static BLWString PictureFor(int32_t index);

  float GetDisplayTime() const { return mDisplayTime; }
  int32_t GetShownIndex() const { return mShown; }
  int GetQueuedCount() const { return static_cast<int>(mQueue.size()); }
  bool HasPausedGame() const { return mPausedGame; }
  UIStaticBitmap* GetPicture() const { return mPicture; }
  UIStaticText* GetText() const { return mText; }
  UIGeneralButton* GetCancelButton() const { return mCancel; }

 private:
  void Unbind();
  void Put(int32_t index);

  UIElement* mFrame = nullptr;
  UIGeneralButton* mCancel = nullptr;
  UIStaticText* mText = nullptr;
  UIStaticBitmap* mPicture = nullptr;
  float mDisplayTime = 0.0f;
  std::deque<int32_t> mQueue;
  int32_t mShown = -1;
  bool mPausedGame = false;
};

namespace TRVInterface {

// Makes the HUD's achievement popup (gAchievementWindow) the session's achievement popup, or
// puts the do-nothing popup back.
void InstallAchievementPopup(bool install);

}  // namespace TRVInterface
