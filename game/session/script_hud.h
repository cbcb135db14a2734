// What the mission scripts' HUD and tutorial functions (Game::ShowRadar, Game::PlayHint, ...) ask
// of the in-game HUD: its windows' show, hide and fade, highlighting and the button filter, the
// message ticker, the radar's map image, the vehicle browsers and the four tutorial windows. The
// session reaches the HUD only through this interface. Every default does nothing and answers
// "no window" (false, 0, an empty name), so a script that runs before the HUD exists, or calls
// a window the HUD has not built, changes nothing; the HUD installs its own when it creates its
// windows. Main thread only.
#pragma once

#include <string>

class ScriptHud {
 public:
  // The HUD windows a script shows, hides and fades by name.
  enum Window { kRadar, kNavigator, kInfoBar, kCommandPanel, kAmbulanceBrowser, kFireBrowser, kWindowCount };
  // The vehicle browsers a script highlights and asks about.
  enum Browser { kBrowserAmbulance, kBrowserFire };

  virtual ~ScriptHud() = default;

  // Pointer.
  // The screen point in the 1024 x 768 virtual space of the GUI; false without a GUI.
  virtual bool ScreenToVirtual(float screenX, float screenY, float& x, float& y) const {
    (void)screenX;
    (void)screenY;
    (void)x;
    (void)y;
    return false;
  }
  virtual void SetCursorHidden(bool hidden) { (void)hidden; }

  // Visibility.
  // The whole HUD hidden or shown with every option off (no slide, no objectives).
  virtual void HideHud() {}
  virtual void ShowHud() {}
  virtual void SetWindowShown(Window window, bool shown) {
    (void)window;
    (void)shown;
  }
  virtual bool IsWindowShown(Window window) const {
    (void)window;
    return false;
  }
  // The window's fade-in from the value (shown at once when it has no fade).
  virtual void FadeInWindow(Window window, float from) {
    (void)window;
    (void)from;
  }
  // The window's fade-out (closed at once when it has no fade).
  virtual void FadeOutWindow(Window window) { (void)window; }
  virtual void OpenMainMenu() {}

  // Highlighting and the button filter.
  virtual void BlinkNavigatorButtons(bool blinking) { (void)blinking; }
  virtual void BlinkBaseWindowButtons(bool blinking) { (void)blinking; }
  virtual void UnfilterBaseWindowButtons() {}
  virtual void OpenBaseWindow(int mode) { (void)mode; }
  virtual bool IsBaseWindowOpen() const { return false; }
  virtual void SetBaseWindowPeek(bool peek) { (void)peek; }
  // The base window's own second peek flag.
  virtual bool IsBaseWindowPeeking() const { return false; }
  // The pop-up menu's button of the first listed command of the name (case ignored) blinks:
  // 1 done, 0 no such command, -1 no pop-up menu.
  virtual int BlinkPopupCommand(const char* name, bool blinking) {
    (void)name;
    (void)blinking;
    return -1;
  }
  // The browser's first entry of the unit name gets the highlight flag and is redrawn.
  virtual void HighlightBrowserVehicle(Browser browser, const char* name, bool on) {
    (void)browser;
    (void)name;
    (void)on;
  }
  // The unit name of the browser's selected entry (for the current unit variant); empty without
  // a selected entry.
  virtual std::string GetBrowserSelection(Browser browser) const {
    (void)browser;
    return {};
  }
  virtual void BlinkVehicleInfoEntry(const char* name, bool blinking) {
    (void)name;
    (void)blinking;
  }
  // Button 1 or 2 of the vehicle information window.
  virtual void BlinkVehicleInfoButton(int button, bool blinking) {
    (void)button;
    (void)blinking;
  }
  virtual bool IsVehicleInfoButton2Blinking() const { return false; }
  virtual int GetVehicleInfoEntryCount() const { return 0; }
  // The four vehicle browsers fade out.
  virtual void CloseVehicleBrowsers() {}
  // While locked the department hot keys and voice commands open no browser.
  virtual void SetVehicleBrowsersLocked(bool locked) { (void)locked; }
  virtual bool AreVehicleBrowsersLocked() const { return false; }
  virtual void SetVehicleBrowsersAutoClose(bool on) { (void)on; }
  virtual void SetObjectivesText(const char* textId) { (void)textId; }
  virtual void SetBaseWindowHotKeyAllowed(bool allowed) { (void)allowed; }
  // The UI manager's button filter on or off.
  virtual void SetButtonFilter(bool on) { (void)on; }
  // The unit info bar loses its object, radar and info bar hide, the vehicle information window
  // closes, the button filter goes on.
  virtual void ResetHudForTutorial() {}

  // Messages and the radar.
  // A ticker message at the map position for the player slot (-1 every player).
  virtual void AddTickerMessage(const char* textId, int player, float x, float y, float z) {
    (void)textId;
    (void)player;
    (void)x;
    (void)y;
    (void)z;
  }
  virtual void SetTickerSpeed(float speed) { (void)speed; }
  virtual void SetRadarMapImage(const char* url) { (void)url; }

  // Tutorial windows and lessons.
  // The instruction window: open, close, opened (and shown when hidden) with the text, whose
  // height it answers; its height and edges; marked as shown.
  virtual bool IsInstructionOpen() const { return false; }
  virtual void CloseInstruction() {}
  virtual float OpenInstruction(const char* textId) {
    (void)textId;
    return 0.0f;
  }
  virtual void SetInstructionHeight(float height) { (void)height; }
  virtual void SetInstructionLeft(float x) { (void)x; }
  virtual void SetInstructionTop(float y) { (void)y; }
  virtual void SetInstructionShown() {}
  // The message window opened with the text: the text's height, the frame and the window's
  // width; false without the window.
  virtual bool OpenTutorialMessage(const char* textId, float& textHeight, float& frame, float& width) {
    (void)textId;
    (void)textHeight;
    (void)frame;
    (void)width;
    return false;
  }
  virtual void PlaceTutorialMessage(float left, float top, float height) {
    (void)left;
    (void)top;
    (void)height;
  }
  // The abort button reacts under the button filter; the window shows.
  virtual void UnfilterTutorialMessageAbort() {}
  // A HUD whose message window places itself, plays the voice (none for an empty name) and
  // fades out after it shows the whole message at once and answers true; the steps above are
  // then not needed.
  virtual bool ShowWholeTutorialMessage(const char* textId, const char* voice, float y) {
    (void)textId;
    (void)voice;
    (void)y;
    return false;
  }
  // The game pauses (true) and resumes (false): the message's voice follows.
  virtual void SetTutorialVoicePaused(bool paused) { (void)paused; }
  virtual void ShowTutorialMessage() {}
  virtual bool IsTutorialMessageOpen() const { return false; }
  // The overlay window and its bitmap.
  virtual bool IsTutorialOverlayOpen() const { return false; }
  virtual void OpenTutorialOverlay() {}
  virtual void SetTutorialOverlayBitmapShown(bool shown) { (void)shown; }
  virtual void CloseTutorialOverlay() {}
  // The notice window shows the text with its flag set, its result cleared and its OK and Cancel
  // buttons unfiltered.
  virtual void ShowTutorialNotice(const char* textId) { (void)textId; }
  virtual void CloseTutorialNotice() {}
  virtual bool GetTutorialNoticeResult() const { return false; }
  virtual bool IsTutorialNoticeOpen() const { return false; }
  // The answer of the notice cleared (a new game asks again).
  virtual void ResetTutorialNotice() {}

  // The windows the camera lessons bring back one by one.
  enum LessonWindow { kLessonNavigator, kLessonInfoBar, kLessonObjectives, kLessonWindowCount };
  // The window wakes and opens over the seconds (0: at once).
  virtual void OpenLessonWindow(LessonWindow window, float seconds) {
    (void)window;
    (void)seconds;
  }
  // The window's "btnOpen" and "btnClose" woken (shown) or put to sleep, each by itself.
  virtual void SetLessonWindowButtonAwake(LessonWindow window, const char* button, bool awake) {
    (void)window;
    (void)button;
    (void)awake;
  }
  // The navigator's own buttons react or not.
  virtual void SetNavigatorButtonsEnabled(bool enabled) { (void)enabled; }
  // The icon of the camera under the helicopter woken or put to sleep.
  virtual void SetHeliCameraIconAwake(bool awake) { (void)awake; }
};

// The installed HUD (null restores the do-nothing default).
void SetScriptHud(ScriptHud* hud);
ScriptHud& GetScriptHud();
