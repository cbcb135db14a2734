// CTrvMPAlarm: the slide-out window at the right edge above the navigator in a multiplayer
// match with turns. While it is the local player's turn (alarm mode) it shows the remaining
// turn time and a button that passes the turn on; otherwise (list mode) it shows the players
// with the one whose turn it is in red. A window the player opened by hand stays open when the
// alarm ends. UpdateMultiplayerAlarm switches the modes every frame. Main thread only.
#pragma once

#include "gui/hud/base_window.h"

class UIElement;
class UIGeneralButton;
class UIStaticText;

class CTrvMPAlarm : public CTrvBaseWindow {
 public:
  static constexpr const char* kLayoutFile = "base:gui/Supervisor/MPAlarm.xml";
  static constexpr int kPlayerTexts = 4;
  // The slide: open at (W − 257, H − 347), closed at (W − 23, H − 347), in 0.2 s.
  static constexpr float kOpenInset = 257.0f;
  static constexpr float kClosedInset = 23.0f;
  static constexpr float kBottomInset = 347.0f;
  static constexpr float kSlideSeconds = 0.2f;
  // The turn length without a freeplay controller.
  static constexpr float kDefaultDutySeconds = 60.0f;

  // Loads and binds the layout; false when the file fails or a name is missing. Starts
  // closed, in list mode.
  bool LoadLayout() override;
  // The slide; while shown, the countdown (alarm mode) or once a second the player list.
  void Update() override;
  void SlideOut() override;
  // "btnClose", "btnOpen" and "btnNext"; anything else goes to the dialog.
  bool HandleEvent(const UIEvent& event) override;

  // Alarm mode: the countdown restarts and the window opens (at once while the supervisor
  // window is shown). Nothing when already in alarm mode.
  void ShowAlarm();
  // List mode: unless the player opened it, the window closes (at once while the supervisor
  // window is shown). Nothing when already in list mode.
  void HideAlarm();
  // Opens, restarts the countdown and swaps the open and close buttons.
  virtual void OpenNow();

  bool IsLoaded() const { return mLoaded; }
  bool IsAlarm() const { return mAlarm; }
  bool IsOpenedByUser() const { return mOpenedByUser; }
  float GetTimeValue() const { return mTime; }
  UIStaticText* GetCountdownText() const { return mCountdown; }
  UIStaticText* GetPlayerText(int i) const { return i >= 0 && i < kPlayerTexts ? mPlayers[i] : nullptr; }
  UIElement* GetListBox() const { return mListBox; }
  UIElement* GetAlarmBox() const { return mAlarmBox; }
  UIGeneralButton* GetOpenButton() const { return mOpenButton; }
  UIGeneralButton* GetCloseButton() const { return mCloseButton; }
  UIGeneralButton* GetNextButton() const { return mNextButton; }

  // The turn length: the freeplay controller's, 60 s without one.
  static float GetDutyTime();

 private:
  void Unbind();
  void ShowButtons(bool open);
  void RefreshPlayerList();

  UIGeneralButton* mOpenButton = nullptr;
  UIGeneralButton* mCloseButton = nullptr;
  UIGeneralButton* mNextButton = nullptr;
  UIStaticText* mCountdown = nullptr;
  float mTime = 0.0f;
  UIStaticText* mPlayers[kPlayerTexts] = {};
  UIElement* mListBox = nullptr;
  UIElement* mAlarmBox = nullptr;
  bool mAlarm = false;
  bool mOpenedByUser = false;
  // The player list was filled since list mode began (mTime then holds when).
  bool mListed = false;
  bool mLoaded = false;
};

namespace TRVInterface {

// Switches the alarm window between its modes for the running match, closes the vehicle
// browsers while the local player may not order, and refreshes the vehicle info window's order
// button. Called every frame by the navigator and when the turn passes.
void UpdateMultiplayerAlarm();
// Installs (or removes) the alarm window's answers to the multiplayer session: whether it is
// shown, its closing, and the turn's change.
void InstallMultiplayerAlarm(bool install);

}  // namespace TRVInterface
