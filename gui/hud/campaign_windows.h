// The windows that show how far a campaign story has come, made once by the in-game interface:
//   CTrvDerrickWindow, the derrick page: a slide-out window whose percentage counts one step
//     every 0.3 s of game frame time towards the target the current edition's missions set (no
//     step while the cut-scene camera runs);
//   CTrvKalenProgressWindow: the current edition's four survey points, the reached ones green
//     and blinking with a period of 3 s;
//   CTrvOstrelProgressWindow: the extended edition's map, alternating every 0.75 s between the
//     overview and the reached stage's picture;
//   CTrvKalenEndScreen: the picture after the current edition's last mission, which fades in,
//     waits, fades out and hands over to the main menu and the credits (about 10 s).
// Both progress windows pause a running mission while they show, and resume it on "btnContinue"
// only when their own opening paused it (a game the player had paused stays paused); then the
// running mission's hook of the window runs. What the windows ask of the running game goes
// through CTrvCampaignWindowHost (tests install their own). Main thread only.
#pragma once

#include <cstdint>

#include "gui/hud/base_window.h"

class UIStaticBitmap;
class UIStaticText;

class CTrvCampaignWindowHost {
 public:
  virtual ~CTrvCampaignWindowHost() = default;
  // The game session's frame time in seconds (0 without a session).
  virtual float GetGameFrameTime() const;
  // The running mission's cut-scene camera is active.
  virtual bool IsCutSceneRunning() const;
  // A mission is loaded, whether the game is paused, and pausing and resuming it.
  virtual bool IsMissionLoaded() const;
  virtual bool IsGamePaused() const;
  virtual void PauseGame();
  virtual void ResumeGame();
  // The running mission's hooks of the two progress windows.
  virtual void OnKalenProgressClosed();
  virtual void OnOstrelProgressClosed();
  // The end screen has closed: the campaign progress shows the main menu and the credits.
  virtual void ReturnToMainMenu();
};

// The host asked from now on (null: the running program's).
void SetCampaignWindowHost(CTrvCampaignWindowHost* host);
CTrvCampaignWindowHost& GetCampaignWindowHost();

class CTrvDerrickWindow final : public CTrvBaseWindow {
 public:
  static constexpr const char* kLayoutFile = "base:gui/derrick/derrick.xml";
  static constexpr float kStepSeconds = 0.3f;
  static constexpr float kClosedX = -91.0f;
  static constexpr float kSlideSeconds = 0.15f;

  bool LoadLayout() override;
  // Forgets the children (closing removes them).
  void Close() override;
  // The end states show the button that slides the other way.
  void SetOpened() override;
  void SetClosed() override;
  // The slide, then the steps towards the target.
  void Update() override;
  // A click of "btnOpen" or "btnClose" slides the window open or closed.
  bool HandleEvent(const UIEvent& event) override;

  // The percentage to count towards; the step timer starts again.
  void SetTarget(int32_t percent);
  // Shows the percentage (clamped to 0 to 100) in the text and the bar (at least 1 wide).
  void SetPercent(int32_t percent);
  // Slides the window open or closed with its buttons.
  void Toggle();

  int32_t GetPercent() const { return mPercent; }
  int32_t GetTarget() const { return mTarget; }
  float GetStepTimer() const { return mStepTimer; }
  float GetFullBarWidth() const { return mFullBarWidth; }
  UIStaticText* GetText() const { return mText; }
  UIStaticBitmap* GetBar() const { return mBar; }
  UIElement* GetOpenButton() const { return mOpenButton; }
  UIElement* GetCloseButton() const { return mCloseButton; }

 private:
  UIElement* mOpenButton = nullptr;
  UIElement* mCloseButton = nullptr;
  UIStaticText* mText = nullptr;
  UIStaticBitmap* mBar = nullptr;
  float mFullBarWidth = 0.0f;
  float mStepTimer = kStepSeconds;
  int32_t mPercent = 0;
  int32_t mTarget = 0;
};

// What both progress windows share: the opening that pauses the game and the closing that
// resumes only what the opening paused.
class CTrvProgressWindow : public CTrvBaseWindow {
 public:
  // Opens the window; a loaded mission that is not paused pauses.
  void OpenWindow();
  // Closes the window; the game resumes when OpenWindow paused it and it is still paused.
  void CloseWindow();
  bool HasPausedGame() const { return mPausedGame; }

 private:
  bool mPausedGame = false;
};

class CTrvKalenProgressWindow final : public CTrvProgressWindow {
 public:
  static constexpr const char* kLayoutFile = "base:gui/KalenProgressWindow/KalenProgressWindow.xml";
  static constexpr int kPoints = 4;
  static constexpr float kBlinkSeconds = 1.5f;
  // The blink's fade (milliseconds: the points switch almost at once).
  static constexpr float kBlinkFadeMs = 1.5f;

  bool LoadLayout() override;
  void Close() override;
  void Update() override;
  // A press of "btnContinue" closes the window and runs the mission's hook.
  bool HandleEvent(const UIEvent& event) override;

  // Opens the window and fills it for the stage (0 to 3).
  void Show(int32_t stage);

  int32_t GetStage() const { return mStage; }
  // The percentage shown (25 for each reached point).
  int32_t GetTotal() const { return mTotal; }
  bool GetBlinkPhase() const { return mBlinkPhase != 0; }

 private:
  void Forget();

  UIElement* mContinue = nullptr;
  UIElement* mFrame = nullptr;
  UIStaticBitmap* mPoint[kPoints] = {};
  UIStaticBitmap* mField[kPoints] = {};
  UIStaticText* mInfo[kPoints] = {};
  UIElement* mExtra[3] = {};
  UIStaticText* mText = nullptr;
  UIStaticText* mPercentText = nullptr;
  int32_t mStage = 0;
  int32_t mTotal = 0;
  float mBlinkTimer = kBlinkSeconds;
  uint8_t mBlinkPhase = 0;
};

class CTrvOstrelProgressWindow final : public CTrvProgressWindow {
 public:
  static constexpr const char* kLayoutFile = "base:gui/OstrelProgressWindow/ostrelProgressWindow.xml";
  static constexpr int kMaps = 4;
  static constexpr float kAlternateSeconds = 0.75f;

  bool LoadLayout() override;
  void Close() override;
  void Update() override;
  // A press of "btnContinue" closes the window and runs the mission's hook.
  bool HandleEvent(const UIEvent& event) override;

  // Opens the window and fills it for the stage (0 to 2).
  void Show(int32_t stage);

  int32_t GetStage() const { return mStage; }
  float GetBlinkTimer() const { return mBlinkTimer; }

 private:
  void Forget();

  UIElement* mFrame = nullptr;
  UIElement* mContinue = nullptr;
  UIElement* mMap[kMaps] = {};
  UIStaticText* mText[kMaps] = {};
  int32_t mStage = 0;
  float mBlinkTimer = 0.0f;
};

class CTrvKalenEndScreen final : public CTrvBaseWindow {
 public:
  static constexpr const char* kLayoutFile = "base:gui/KalenEndScreen/KalenEndScreen.xml";
  static constexpr float kFadeMs = 3000.0f;
  // How long the picture fades in (phase 0), shows (phase 1) and fades out (phase 2).
  static constexpr float kPhaseSeconds[3] = {3.0f, 4.0f, 3.0f};

  bool LoadLayout() override;
  void Close() override;
  // The phases by the application's frame time.
  void Update() override;

  // Opens the screen, fades the picture in over 3 s and starts phase 0.
  void Show();

  int32_t GetPhase() const { return mPhase; }
  float GetPhaseTimer() const { return mPhaseTimer; }
  UIStaticBitmap* GetPicture() const { return mPicture; }

 private:
  UIElement* mFrame = nullptr;
  UIStaticBitmap* mPicture = nullptr;
  UIElement* mBacking = nullptr;
  int32_t mPhase = 0;
  float mPhaseTimer = 0.0f;
};
