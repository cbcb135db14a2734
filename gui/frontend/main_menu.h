// CTrvMainMenu: the hub of the front end. Other screens call its shared operations: the button
// pair's reveal and hide animations, the edition look of buttons and of the menu's frame, and
// which edition look is active. Durations and delays are milliseconds. Main thread only.
#pragma once

#include "baselib/blstring.h"

class UIElement;
class UIGeneralButton;
class UIButton;
class UIDualButton;
class UIStaticBitmap;

class CTrvMainMenu {
 public:
  // How long a caption fades in when its pair is revealed, and out when it is hidden.
  static constexpr float kRevealCaptionFadeMs = 400.0f;
  static constexpr float kHideCaptionFadeMs = 100.0f;
  static constexpr const char* kFrameImage = "base:gui/MainMenu/sm_mainmenu-frame.dds";
  static constexpr const char* kVioletFrameImage = "base:gui/MainMenu/sm_mainmenu-frame_violet.dds";

  // The button grows from 0 to `fullWidth` over `duration` after `delay`, its left edge kept;
  // the caption fades in over 400 ms after the same delay. Either may be null.
  static void RevealButtonPair(UIElement* button, UIElement* caption, float fullWidth, float duration, float delay);
  // The button shrinks from `fullWidth` to 0 over `duration` after `delay`, its left edge kept;
  // the caption fades out over 100 ms after the delay. Either may be null.
  static void HideButtonPair(UIElement* button, UIElement* caption, float fullWidth, float duration, float delay);
  // The four state pictures "FOLDER NAME.dds", "_over", "_down" and "_disabled" of the button,
  // NAME by the edition look (`kalenName` in the current edition's). A null button is skipped.
  static void SetEditionButtonImages(UIButton* button, const char* folder, const char* pelanName,
                                     const char* kalenName);
  static void SetEditionButtonImages(UIDualButton* button, const char* folder, const char* pelanName,
                                     const char* kalenName);
  // The main menu's "bmpBackgroundFrame" in the violet or the plain frame (nothing while the
  // main menu has no such child).
  static void SetFrameLook(bool violet);
  // Whether the current edition's look is active (`tvkalen_mode_active`).
  static bool IsKalenMode();

  // The picture name SetEditionButtonImages gives the state (0 disabled, 1 normal,
  // 2 highlighted, 3 pressed) of the base name.
  static BLWString EditionStateImage(const BLWString& base, int state);
  // The main menu's frame picture, or null.
  static UIStaticBitmap* FindFrame();

 private:
  static void SetEditionImages(UIGeneralButton* button, const char* folder, const char* pelanName,
                               const char* kalenName);
};
