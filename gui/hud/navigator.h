// CTrvNavigator: the slide-out window in the lower right corner of a running game. It shows the
// clock (the time of day in freeplay, the elapsed mission time otherwise), the countdown that
// missions set, the budget, the freeplay points and the numbers of injured persons and of
// gangsters, and carries the six unit-group buttons, the four game-speed buttons (pause, 1, 2,
// 3) and the menu button. Its content is recomputed every frame while a mission runs; it keeps
// no copy of the values it shows.
//
// The module also holds the HUD's shared pause and resume, the button-filter switch and the
// multiplayer alarm's per-frame check (gui/hud/mp_alarm.h). Main thread only.
#pragma once

#include "baselib/blstring.h"
#include "gui/hud/base_window.h"

class UIElement;
class UIGeneralButton;
class UIStaticText;
class UIToggleButton;
class UITrvBlinkText;

class CTrvNavigator : public CTrvBaseWindow {
 public:
  static constexpr const char* kLayoutFile = "base:gui/Navigator/navigator.xml";
  static constexpr int kGroups = 6;
  static constexpr int kSpeeds = 4;
  // The slide: open at (W − 257, H − 159), closed at (W − 23, H − 159), in 0.15 s.
  static constexpr float kOpenInset = 257.0f;
  static constexpr float kClosedInset = 23.0f;
  static constexpr float kBottomInset = 159.0f;
  static constexpr float kSlideSeconds = 0.15f;
  // The elapsed mission time is counted at a fixed rate.
  static constexpr int kTicksPerSecond = 20;

  // Loads the layout and binds every element; false (the window stays empty and closed) when
  // the file fails or a name is missing. Ends open.
  bool LoadLayout() override;
  // The slide; with a running mission the group buttons' highlight, Refresh and the
  // multiplayer alarm's check.
  void Update() override;
  // The base window's slide, then the open and close buttons swap.
  void SlideIn(float delay) override;
  void SlideOut() override;
  // The slide's end states at once; the open and close buttons follow them too.
  void SetOpened() override;
  void SetClosed() override;
  // Group, speed, menu, open and close buttons; anything else goes to the dialog.
  bool HandleEvent(const UIEvent& event) override;

  // The clock, the points (freeplay), the budget and the two counters; nothing without a
  // running mission.
  void Refresh();
  void SetCountdown(const BLString& text);
  void SetCountdownColor(float r, float g, float b);
  // The text with the thousands separator in every run of more than three digits.
  void SetPoints(const BLString& text);
  void SetPointsBlinking(bool on, float duration);
  void SetBudgetBlinking(bool on, float duration);
  void SetCountdownBlinking(bool on, float duration);
  void HideCountdownBackground(bool hide);
  // The menu, group and speed buttons and the clock and countdown tooltip areas.
  void DisableControls();
  void EnableControls();
  // A left press on speed button j (0 pause, 1 to 3 the speeds).
  void OnSpeedButton(int j);
  // The toggled speed button follows the game speed (multiplayer: only pause, while paused).
  void UpdateSpeedButtons();
  // Opens or closes the in-game menu (campaign) or the freeplay quit dialog.
  void OnMenuButton();
  void SetupForCampaign();
  void SetupForFreeplay();
  // Closes a shown window, else opens it.
  void ToggleOpen();

  bool IsLoaded() const { return mLoaded; }
  UIGeneralButton* GetOpenButton() const { return mOpenButton; }
  UIGeneralButton* GetCloseButton() const { return mCloseButton; }
  UIGeneralButton* GetMenuButton() const { return mMenuButton; }
  UIGeneralButton* GetGroupButton(int i) const { return i >= 0 && i < kGroups ? mGroupButtons[i] : nullptr; }
  UIToggleButton* GetSpeedButton(int j) const { return j >= 0 && j < kSpeeds ? mSpeedButtons[j] : nullptr; }
  UIStaticText* GetClockText() const { return mClock; }
  UIStaticText* GetSurvivorsText() const { return mSurvivors; }
  UIStaticText* GetGangsterText() const { return mGangsters; }
  UITrvBlinkText* GetCountdownText() const { return mCountdown; }
  UITrvBlinkText* GetBudgetText() const { return mBudget; }
  UITrvBlinkText* GetPointsText() const { return mPoints; }
  UIElement* GetCountdownBackground() const { return mCountdownBackground; }
  UIGeneralButton* GetClockTooltipArea() const { return mClockTooltip; }
  UIGeneralButton* GetCountdownTooltipArea() const { return mCountdownTooltip; }
  UIGeneralButton* GetBudgetTooltipArea() const { return mBudgetTooltip; }
  UIGeneralButton* GetScoreTooltipArea() const { return mScoreTooltip; }
  UIElement* GetBudgetIcon() const { return mBudgetIcon; }
  UIElement* GetPointsIcon() const { return mPointsIcon; }

 private:
  void Unbind();
  void ShowOpenButton(bool open);
  int GroupOf(const UIElement* sender) const;
  int SpeedOf(const UIElement* sender) const;

  UIGeneralButton* mOpenButton = nullptr;
  UIGeneralButton* mCloseButton = nullptr;
  UIStaticText* mSurvivors = nullptr;
  UIStaticText* mGangsters = nullptr;
  UIStaticText* mClock = nullptr;
  UITrvBlinkText* mCountdown = nullptr;
  UITrvBlinkText* mBudget = nullptr;
  UITrvBlinkText* mPoints = nullptr;
  UIGeneralButton* mMenuButton = nullptr;
  UIGeneralButton* mGroupButtons[kGroups] = {};
  UIToggleButton* mSpeedButtons[kSpeeds] = {};
  UIElement* mCountdownBackground = nullptr;
  UIGeneralButton* mClockTooltip = nullptr;
  UIGeneralButton* mCountdownTooltip = nullptr;
  UIGeneralButton* mBudgetTooltip = nullptr;
  UIGeneralButton* mScoreTooltip = nullptr;
  UIGeneralButton* mVictimsTooltip = nullptr;
  UIGeneralButton* mGangsterTooltip = nullptr;
  bool mLoaded = false;
  UIElement* mBudgetIcon = nullptr;
  UIElement* mPointsIcon = nullptr;
};

namespace TRVInterface {

// Pauses the game from the HUD and shows the pause page (without its captions with
// `hideHints`).
void HudPauseGame(bool hideHints);
// Resumes the game (at the speed it had before the pause) and hides the pause page.
void HudResumeGame();
// The UI manager's button filter (the radar's map button stays usable); ignored while a
// tutorial mission runs.
void SetHudButtonFilter(bool on);
// Whether the running mission is a tutorial mission of the campaign list.
bool IsTutorialMissionRunning();

}  // namespace TRVInterface
