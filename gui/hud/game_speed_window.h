// CTrvGameSpeedWindow: the icon of the current game speed (the integer value of zq_gamespeed).
// Normal speed shows "speed0" for 10 seconds of raw frame time, double and triple speed show
// "speed1" and "speed2" until the speed changes; while paused (0) the window is faded out. A
// change fades the old icon out first; the window's closing then shows the new one. Main thread
// only.
#pragma once

#include "gui/hud/base_window.h"

class UIStaticBitmap;

class CTrvGameSpeedWindow : public CTrvBaseWindow {
 public:
  static constexpr const char* kLayoutFile = "base:gui/GameSpeedWindow/GameSpeedWindow.xml";
  static constexpr float kFadeSeconds = 0.1f;
  static constexpr float kNormalSpeedSeconds = 10.0f;

  // The shown speed starts as the current level.
  CTrvGameSpeedWindow();

  // Binds "speedicon", fades in 0.1 s and ends closed. False (the window stays empty) when the
  // file or the icon is missing.
  bool LoadLayout() override;
  // The base's update; a running countdown falls by the raw frame time and at its end the
  // window fades out.
  void Update() override;
  // The base's end state, then the window sleeps; when the level changed meanwhile, it shows.
  void SetClosed() override;

  // Shows the current level's icon and fades in (a level of 0 or less fades out instead).
  void ShowSpeed();
  // After a change of the level: a shown window fades out (its closing shows the new level),
  // otherwise the level shows at once; then the navigator's speed buttons follow.
  void Refresh();
  // The level changed without the player (the pause behind the loading page ended): the window
  // takes it as shown, and the navigator's speed buttons follow. Double and triple speed show
  // their icon (it stands while the speed lasts); the normal speed's notice is not given, and a
  // window fading out goes on fading without showing anything new when it closes.
  void TakeLevelQuietly();

  // The integer value of zq_gamespeed.
  static int CurrentLevel();
  int GetShownSpeed() const { return mShownSpeed; }
  float GetCountdown() const { return mCountdown; }
  UIStaticBitmap* GetIcon() const { return mIcon; }

 private:
  UIStaticBitmap* mIcon = nullptr;
  float mCountdown = 0.0f;
  int mShownSpeed = -1;
};
