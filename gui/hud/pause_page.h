// The two full-screen layers of a running game.
//
// UITrvPage is the in-game page: the page under the HUD's windows that carries the HUD's fixed
// decoration from its layout; it sleeps and wakes with the rest of the HUD.
//
// CTrvPausePage covers the screen while the game is paused: a "pause" caption, a "click"
// caption and a button over the whole screen whose click resumes the game (never on a
// multiplayer client, which cannot resume, and not while the captions are hidden: the mission
// result screens and the HUD's pause use the page as a plain cover). While it is shown it holds
// the chat window's history and the music is paused. Main thread only.
#pragma once

#include "gui/hud/base_page.h"
#include "ui/dialogs.h"

class UIGeneralButton;
class UIElement;

class UITrvPage : public CTrvBasePage {
 public:
  static constexpr const char* kLayoutFile = "base:gui/IngamePage.xml";
  const char* GetTypeName() const override { return "UITrvPage"; }
  // The container's clear.
  void Clear() override;
  // Loads the page layout; false when it cannot be loaded (the page then does not open).
  bool LoadLayout() override;
};

class CTrvPausePage : public UIModalDialog {
 public:
  static constexpr const char* kLayoutFile = "base:gui/PausePage.xml";
  // The "pause" caption stands this far above the screen's centre.
  static constexpr float kPauseCaptionRaise = 25.0f;

  ~CTrvPausePage() override;
  // The dialog's clear; the bound elements are forgotten and the captions count as shown.
  void Clear() override;
  // "bmpPitchBlack" never shows: it sleeps before every draw.
  int Draw(const UITransform& parent, int order) override;
  void OnHidden() override;
  // The page hides: the chat window takes its history back and the music resumes.
  void Sleep() override;
  // The page shows: its captions (only "pause" on a multiplayer client), a vehicle order that
  // waits for its target is dropped, the chat history is borrowed and the music pauses.
  void WakeUp() override;
  // Loads the layout and sizes its parts to the screen; false when it cannot be loaded or a
  // part is missing (the page then does not open).
  bool LoadLayout() override;
  // A left press on "btnClickDetector" resumes the game unless the captions are hidden or
  // this machine is a multiplayer client; it counts as handled either way.
  bool HandleEvent(const UIEvent& event) override;

  // Sleeps both captions; a click then no longer resumes the game.
  void HideCaptions();
  bool AreCaptionsHidden() const { return mCaptionsHidden; }

  UIGeneralButton* GetClickDetector() const { return mClickDetector; }
  UIElement* GetClickCaption() const { return mClick; }
  UIElement* GetPauseCaption() const { return mPause; }

 private:
  void Unbind();

  UIGeneralButton* mClickDetector = nullptr;
  UIElement* mPitchBlack = nullptr;
  UIElement* mClick = nullptr;
  UIElement* mPause = nullptr;
  bool mCaptionsHidden = false;
  // The page paused the music on waking (it resumes it on sleeping only then).
  bool mMusicPaused = false;
};
