// Selection and picking: what the session asks of the HUD and the input when the mouse selects
// units (Game::OnLeftClick, the rectangle drag, the "LeftClick" and "RightClick" actions in
// session_selection.cpp), and the two selection events a host sends its peers.
//
// The default HUD answers "nothing shown, nothing held"; the in-game HUD installs its own, tests
// install fakes. Main thread only.
#pragma once

#include <cstdint>

class EGenericObject;

// Host → clients: an object leaves the selection (integer: the object's identifier), and a
// selection hand-over (integer: the new object, second: the old one, 0 or less none).
inline constexpr int32_t MPE_REMOVE_FROM_SELECTION = 94;
inline constexpr int32_t MPE_ADD_TO_SELECTION_HINT = 95;

inline constexpr const char* kSelectionClickSound = "mod:Audio/FX/misc/Buttonklick01.wav";
inline constexpr const char* kSelectionErrorSound = "mod:Audio/FX/misc/error.wav";

class SelectionHud {
 public:
  virtual ~SelectionHud() = default;
  // A sound on this machine only, or for every player of the game.
  virtual void PlaySound(const char* file, bool allPlayers) {
    (void)file;
    (void)allPlayers;
  }
  // The full-screen video element plays and has not finished; stopping it.
  virtual bool IsVideoPlaying() const { return false; }
  virtual void StopVideo() {}
  // The mouse is over a GUI element (clicks go to the GUI).
  virtual bool IsMouseOverGui() const { return false; }
  // The command popup menu: shown, offered a click at a screen point (true when it took it),
  // closed.
  virtual bool IsPopupShown() const { return false; }
  virtual bool OfferClickToPopup(float x, float y) {
    (void)x;
    (void)y;
    return false;
  }
  virtual void ClosePopup() {}
  // The tutorial overlay window is open.
  virtual bool IsTutorialOverlayOpen() const { return false; }
  // The running mission is a tutorial of the campaign; a guided freeplay event is in progress.
  virtual bool IsTutorialMission() const { return false; }
  virtual bool IsGuidedEventRunning() const { return false; }
  // The unit information bar shows the object.
  virtual void ShowUnitInfo(EGenericObject* object) { (void)object; }
  // The HUD leaves its order-placement mode (cursor mode off, the four order windows hidden).
  virtual void LeaveOrderPlacementMode() {}
  // The game cursor's screen position in pixels (false without a mouse), the left button and
  // the modifier keys; by default read from the input manager's mouse and keyboard.
  virtual bool GetCursorPosition(float& x, float& y) const;
  virtual bool IsLeftButtonHeld() const;
  virtual bool IsCtrlHeld() const;
  virtual bool IsShiftHeld() const;
  // A UI element captures the keyboard input.
  virtual bool IsInputCaptured() const { return false; }
  // The screen size in pixels (by default r_xres × r_yres).
  virtual void GetScreenSize(float& width, float& height) const;
};
// The installed HUD (null restores the default).
void SetSelectionHud(SelectionHud* hud);
SelectionHud& GetSelectionHud();

// The named actions "LeftClick" and "RightClick" (above 0 pressed, below 0 released).
void SessionLeftClickAction(float value);
void SessionRightClickAction(float value);
