// CTrvBaseWindow: the base of the HUD's windows (and of several front-end screens). A
// non-modal dialog that opens and closes in one of three modes:
//   0 at once (wakes up and sleeps),
//   1 by sliding between an open position and a closed one,
//   2 by fading its colour's alpha,
// the animations advancing by the GUI's smoothed frame time. It reports whether it counts as
// shown and stores its open state in savegames. Each window loads its own layout in LoadLayout
// and binds its elements there (gui/hud/hud_bind.h).
#pragma once

#include "ui/dialogs.h"

class BLArchive;

class CTrvBaseWindow : public UINonModalDialog {
 public:
  static constexpr int kModeInstant = 0;
  static constexpr int kModeSlide = 1;
  static constexpr int kModeFade = 2;

  CTrvBaseWindow() = default;

  // Sliding: stores the open position and the closed offset (closed − open), places the window
  // at the open position and keeps the duration; unless keepMode, mode 1 and SetOpened.
  void SetSlide(float openX, float openY, float closedX, float closedY, float duration, bool keepMode);
  // Fading: the duration, mode 2 and SetOpened.
  void SetFade(float duration);

  // Open after `delay` seconds (mode 0: at once).
  virtual void SlideIn(float delay);
  // Close (mode 0: at once); a delay still pending from SlideIn runs out first.
  virtual void SlideOut();
  // The end state of an opening.
  virtual void SetOpened();
  // The end state of a closing.
  virtual void SetClosed();
  // Opens the dialog (loading its layout when it is not open yet) and wakes it up.
  virtual void ShowDialog();
  // Closes the dialog at once.
  virtual void HideDialog();
  // Restores open or closed from a savegame: one boolean.
  virtual bool ReadState(BLArchive& archive);
  // Stores IsShown as one boolean.
  virtual bool WriteState(BLArchive& archive);
  // The front end's "back" request (a menu's way back); nothing for a HUD window.
  virtual void Back() {}

  // The dialog's update, then one step of the animation.
  void Update() override;

  // Mode 0: awake and open. Modes 1 and 2: opening or open, open, and no delay pending.
  bool IsShown() const;
  // Mode 0: false; else whether an opening or closing runs.
  bool IsSliding() const;
  // Whether the window is open (attached to a parent or the UI manager's root).
  bool IsOpen() const { return GetParent() != nullptr; }
  // The corner that centres a width × height box on the GUI's logical screen.
  static void CentreOnScreen(float width, float height, float& x, float& y);

  int GetMode() const { return mMode; }
  float GetProgress() const { return mProgress; }
  float GetRate() const { return mRate; }
  float GetDelay() const { return mDelay; }
  float GetDuration() const { return mDuration; }
  bool IsAnimating() const { return mAnimating; }
  // The window's corner relative to its parent.
  float GetPositionX() const;
  float GetPositionY() const;

 protected:
  void PlaceAt(float x, float y);
  // Moves the open position and keeps the closed one where it was; the window is placed where
  // its current progress puts it between the two.
  void MoveOpenPosition(float openX, float openY);
  // Sets the progress of a slide or fade (clamped to 0..1) and places the window by it.
  void SetSlideProgress(float progress);

 private:
  void SetAlpha(float alpha);

  int mMode = kModeInstant;
  float mOpenX = 0.0f, mOpenY = 0.0f;
  float mClosedOffsetX = 0.0f, mClosedOffsetY = 0.0f;
  float mDuration = 0.0f;
  bool mAnimating = false;
  float mRate = 1.0f;
  float mDelay = 0.0f;
  float mProgress = 0.0f;
};
