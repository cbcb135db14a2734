// The four windows of the tutorial and of the missions' scripted guidance:
//   CTrvTutorialInstruction  a text box the script places (hidden again when a cut scene's
//                            supervisor voice has ended, closed when no cut scene runs);
//   CTrvTutorialMessage      a centred text with a spoken voice and an abort button, fading out
//                            over half a second once its voice has ended;
//   CTrvTutorialNotice       a question with OK and Cancel; Cancel abandons the tutorial and
//                            goes back to the default map;
//   CTrvTutorialOverlay      a full-screen picture that dims the screen.
// The mission scripts reach them through the HUD's script interface (script_hud_windows.cpp);
// the game session pauses the message's voice with the game. The instruction, the message and
// the overlay are static screens that live for the whole run; the notice is made with the HUD.
// Main thread only.
#pragma once

#include <memory>

#include "baselib/blstring.h"
#include "gui/hud/base_window.h"
#include "ui/dialogs.h"

struct ASoundSlot;
class UIGeneralButton;
class UIStaticBitmap;
class UIStaticText;

class CTrvTutorialInstruction final : public UINonModalDialog {
 public:
  static constexpr const char* kLayoutFile = "base:gui/Tutorial/TutorialInstruction.xml";
  // The box is this much higher than its text.
  static constexpr float kTextMargin = 20.0f;
  // The campaign number of the tutorial mission, in which the box stays until it is hidden.
  static constexpr int kTutorialMission = 20;

  // Binds "textInstruction". False (the box stays closed) when the file or the text is missing.
  bool LoadLayout() override;
  // Opens the box when it is closed and wakes it, shows the text, makes the box as high as the
  // text plus the margin and moves it to x and y where they are 0 or more (a negative value
  // keeps the layout's position); active, no supervisor voice seen yet.
  void Show(const BLWString& textId, float x, float y);
  // Closes the box when it is open; not active any more.
  void Hide();
  // Forgets the text, not active, deletes the children.
  void Clear() override;
  // The window's update, then the rule around cut scenes (see the source).
  void Update() override;

  bool IsActive() const { return mActive; }
  bool HasSeenVoice() const { return mVoiceSeen; }
  UIStaticText* GetText() const { return mText; }

 private:
  UIStaticText* mText = nullptr;
  bool mActive = false;
  bool mVoiceSeen = false;
};

class CTrvTutorialMessage final : public UINonModalDialog {
 public:
  static constexpr const char* kLayoutFile = "base:gui/Tutorial/tutorialmessage.xml";
  // Alpha falls by this much per second of smoothed frame time once the voice has ended.
  static constexpr float kFadeRate = 2.0f;

  CTrvTutorialMessage();
  ~CTrvTutorialMessage() override;

  // Binds "boxContents", "bmpBackground", "textMessage" and "btnAbort"; false (closed) when one
  // is missing.
  bool LoadLayout() override;
  // Opens the message with the text, sizes its box around the text (twice the text's offset
  // plus the text's width and measured height), centres the box on the logical screen (at `y`
  // instead when y >= 0), lets the abort button work under the button filter, plays the voice
  // (none for an empty name) once at the 3D sound volume, and shows the message opaque.
  void Show(const BLWString& textId, const BLWString& voice, float y);
  // With a voice: pauses it (on) or resumes it (off).
  void SetVoicePaused(bool on);
  // Forgets the four elements, releases the voice, deletes the children.
  void Clear() override;
  // The window's update; then, unless the voice still plays (or is paused), the message fades
  // and closes when it is gone.
  void Update() override;
  // A left or right press of the abort button closes the message and presses what now lies
  // under the pointer with the same button; anything else goes to the container.
  bool HandleEvent(const UIEvent& event) override;

  float GetAlpha() const { return mAlpha; }
  bool HasVoice() const;
  // The voice sample plays now.
  bool IsVoicePlaying() const;
  bool IsVoicePaused() const { return mPaused; }
  UIElement* GetContents() const { return mContents; }
  UIStaticBitmap* GetBackground() const { return mBackground; }
  UIStaticText* GetText() const { return mText; }
  UIGeneralButton* GetAbortButton() const { return mAbort; }

 private:
  UIElement* mContents = nullptr;
  UIStaticBitmap* mBackground = nullptr;
  UIStaticText* mText = nullptr;
  UIGeneralButton* mAbort = nullptr;
  // The voice's own sound slot: at most one sample, never in the sound registry's table.
  std::unique_ptr<ASoundSlot> mVoice;
  bool mPaused = false;
  float mAlpha = 1.0f;
};

class CTrvTutorialNotice final : public CTrvBaseWindow {
 public:
  static constexpr const char* kLayoutFile = "base:gui/Tutorial/TutorialNotice.xml";
  // The mission the player goes back to when he abandons the tutorial.
  static constexpr int kFirstMission = 1;

  // Binds "textMessage", "btnOk", "btnCancel", "bmpBackground" and "TutorialNotice", which is
  // centred on the screen; the notice wakes, not answered. False (closed) when one is missing.
  bool LoadLayout() override;
  // Shows the notice with the text; `modal` makes it catch every click on the screen. Its
  // buttons work under the button filter; a pending order placement is cancelled.
  void Show(const BLWString& textId, bool modal);
  bool IsAccepted() const { return mAccepted; }
  bool IsAnswered() const { return mAnswered; }
  bool IsModal() const { return mModal; }
  bool WasShown() const { return mShown; }
  bool WasClosedByOk() const { return mClosedByOk; }

  // Modal: every point hits the notice (a point over none of its elements yields no element).
  bool HitTest(float x, float y, const UITransform& parent, UIElement** result) override;
  // Clears closed-by-OK, answered and accepted.
  void ResetAnimation() override;
  // Clicks on "btnOk" (accepted, closed) and "btnCancel" (the tutorial is abandoned).
  bool HandleEvent(const UIEvent& event) override;

 private:
  void AbandonTutorial();

  UIStaticText* mText = nullptr;
  UIGeneralButton* mOk = nullptr;
  UIGeneralButton* mCancel = nullptr;
  UIElement* mBackground = nullptr;
  bool mModal = false;
  bool mAnswered = false;
  bool mShown = false;
  bool mAccepted = false;
  bool mClosedByOk = false;
};

class CTrvTutorialOverlay final : public UINonModalDialog {
 public:
  static constexpr const char* kLayoutFile = "base:gui/Tutorial/tutorialoverlay.xml";

  // Binds "bmpVisibleOverlay"; false (closed) when it is missing.
  bool LoadLayout() override;
  void Clear() override;
  // Opens the overlay when it is closed and wakes its picture; a selection rectangle being
  // dragged ends and a pending order placement is cancelled.
  void ShowOverlay();
  // Opens the overlay when it is closed and puts its picture to sleep; a pending order
  // placement is cancelled.
  void HideOverlay();
  UIElement* GetOverlayBitmap() const { return mOverlay; }

 private:
  UIElement* mOverlay = nullptr;
};

namespace TRVInterface {

// The static screens, made on first use (the instruction's is in gui/hud/interface.h);
// DestroyIngameGui closes them.
CTrvTutorialMessage& GetTutorialMessage();
CTrvTutorialOverlay& GetTutorialOverlay();
// Closes the static tutorial screens that are open.
void CloseTutorialScreens();

}  // namespace TRVInterface
