// CTrvVoiceCalibrationWindow: the window that leads the player through setting the microphone
// level for voice commands: an instruction text ("TextDisplay" in "boxDisplayText"), the
// recording's progress bar ("progressbar") and the buttons "btnCancel", "btnOk", "btnStart",
// "btnYes" and "btnNo". One static instance for the whole run, shown from the menus with
// ShowDialog; every opening loads the layout anew, and closing deletes the elements and sets the
// state back to 0. While it is open it holds the menu background once.
//
// The steps: 0 the introduction ("btnStart" and "btnCancel"), 1 waiting for the space bar, 2 the
// space bar pressed (the recording starts the frame after), 3 recorded and waiting for the space
// bar's release, 5 the question whether to calibrate again ("btnYes" and "btnNo"). The space bar
// is read from the microphone's key source (the input manager's keyboard). The recording runs
// inside one frame, up to 5 s, while the main menu's music is stopped; the microphone reports
// its progress through OnCaptureProgress, which moves the bar (half of it by the end of a
// recording). Every exit leads to the options menu. Main thread only.
#pragma once

#include <cstdint>

#include "gui/hud/base_window.h"

class UIStaticBitmap;
class UIStaticText;

class CTrvVoiceCalibrationWindow final : public CTrvBaseWindow {
 public:
  static constexpr const char* kLayoutFile = "base:gui/MainMenu/Voice/voicemenu.xml";
  static constexpr const char16_t* kRestartBeep = u"mod:Audio/FX/misc/spacebeep.wav";
  static constexpr const char* kRestartTextId = "ID_VOICE_CALIBRATE_RESTART";
  // The steps.
  static constexpr int32_t kStateIntroduction = 0;
  static constexpr int32_t kStateWaitForSpace = 1;
  static constexpr int32_t kStateSpacePressed = 2;
  static constexpr int32_t kStateRecorded = 3;
  static constexpr int32_t kStateRestartQuestion = 5;
  // The longest recording, and the microphone volume it starts from.
  static constexpr float kRecordSeconds = 5.0f;
  static constexpr float kStartVolume = 0.5f;
  // Changes of the progress smaller than this are not shown (a full bar always is).
  static constexpr float kProgressStep = 0.01f;

  CTrvVoiceCalibrationWindow() = default;

  // Binds the eight elements, takes the full width from the bar's picture, empties the bar,
  // shown progress -1, state 0, and holds the menu background once. False (the window stays
  // closed) when the file or an element is missing.
  bool LoadLayout() override;
  // State 0, the elements deleted, then the menu background released once.
  void Clear() override;
  // Closes the window, then shows the options menu: hiding it always leads back there.
  void HideDialog() override;
  // The beep, the restart question's text, only "btnYes" and "btnNo" awake, state 5, and the
  // main menu's music asked to start again.
  void ShowRestartQuestion();
  // Shows the fraction (clamped to 0..1) on the bar; nothing while the window is closed or when
  // the change is below kProgressStep (a full bar is always shown).
  void SetLevel(float level);
  // "btnStart" and "btnYes": an empty bar, only "btnCancel" awake, step 1.
  void StartCalibration();
  // Back to the introduction: an empty bar, "btnStart" and "btnCancel", step 0.
  void ShowIntroduction();
  // "btnStart", "btnYes", "btnNo" and "btnCancel" (see the steps above).
  bool HandleEvent(const UIEvent& event) override;

  int32_t GetState() const { return mState; }
  void SetState(int32_t state) { mState = state; }
  float GetShownProgress() const { return mShownProgress; }
  float GetFullWidth() const { return mFullWidth; }
  UIStaticBitmap* GetProgressBar() const { return mProgressBar; }
  UIStaticText* GetText() const { return mText; }
  UIElement* GetButton(const char* id) const;

  // The window's update, the steps that wait for the space bar, then the menu music's countdown.
  void Update() override;

  // The microphone capture's progress callback: SetProgress on the one instance.
  static void OnCaptureProgress(float progress);

 private:
  UIElement* mCancel = nullptr;
  UIElement* mOk = nullptr;
  UIElement* mStart = nullptr;
  UIElement* mYes = nullptr;
  UIElement* mNo = nullptr;
  UIElement* mTextBox = nullptr;
  UIStaticText* mText = nullptr;
  void SetTextId(const char* id);
  void SetAwake(UIElement* element, bool awake);

  UIStaticBitmap* mProgressBar = nullptr;
  float mShownProgress = -1.0f;
  float mFullWidth = 0.0f;
  int32_t mState = 0;
};

namespace TRVInterface {

// The one calibration window (a static screen; DestroyMenus closes it).
CTrvVoiceCalibrationWindow& GetVoiceCalibrationWindow();
// The main menu's theme music is asked to start again; it starts two frames later (counted by
// TickMenuMusic, which the open menu screens call once per frame).
void RestartMenuMusic();
void TickMenuMusic();
// The frames until the requested menu music starts (0: none pending).
int GetMenuMusicCountdown();
// The main menu's own music, stopped while a recording runs and asked to start again after it;
// the front end installs them (without them the menus' soundtrack is restarted).
struct MenuMusicControl {
  void (*stop)() = nullptr;
  void (*restart)() = nullptr;
};
void SetMenuMusicControl(const MenuMusicControl& control);
// The soundtrack the menus play.
inline constexpr const char* kMenuSoundtrack = "default";

}  // namespace TRVInterface
