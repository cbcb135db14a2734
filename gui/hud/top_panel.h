// CTrvTopPanel: the panel that slides down from the top edge of the screen in three steps:
// closed (−200), half open (−150) and open (0), each change a linear slide of 0.2 seconds. It
// opens fully for a page, waits for the vehicle information window to slide away first,
// re-opens an auto-open page by itself after a delay, carries the defines and boxes that the
// objectives window, the quest box and the tips box read, and drives the message ticker's and
// the objectives window's per-frame updates. Its layout is "base:gui/BaseWindow/BaseWindow.xml".
#pragma once

#include "ui/dialogs.h"

class BLArchive;
class UIGeneralButton;

inline constexpr const char* kTrvTopPanelLayout = "base:gui/BaseWindow/BaseWindow.xml";

class CTrvTopPanel : public UINonModalDialog {
 public:
  static constexpr int kClosed = 0;
  static constexpr int kHalfOpen = 1;
  static constexpr int kOpen = 2;
  static constexpr int kTabButtons = 5;
  // The page of the freeplay quests (the one the open button and the freeplay's auto-open show)
  // and the page of the running game's tips. Tab button k opens page k.
  static constexpr int kQuestsPage = 1;
  static constexpr int kTipsPage = 2;
  static constexpr float kSlideSeconds = 0.2f;
  // The vertical position of each state, relative to the panel's parent.
  static constexpr float kStateY[3] = {-200.0f, -150.0f, 0.0f};

  // The layout file (tests give their own).
  explicit CTrvTopPanel(const char* layoutFile = kTrvTopPanelLayout) : mLayoutFile(layoutFile) {}

  // Loads the layout and binds "btnOpen", "btnClose" and "btn1" to "btn5" (disabled) and the
  // pages "page1" to "page5" (optional): the tab of a page the layout has is enabled, a tab
  // without one sleeps. False when the file fails or a required name is missing.
  bool LoadLayout() override;
  // The dialog's update, then the waiting opening, the slide, the auto-open page, and the
  // ticker's and objectives window's updates.
  void Update() override;
  // The quest box is offered the panel's events first. A click of the open button opens the
  // panel for the quests page, one of a tab for the tab's page; one of the close button slides
  // it from open back to where it rests (Slide(false)) and from half open closed.
  bool HandleEvent(const UIEvent& event) override;

  // Opens fully for the page (only records it when open already) and shows that page's
  // contents alone (none for a page the layout lacks).
  void OpenPage(int page);
  // close: slides closed (page 0). Else: half open when a half-open flag is set, closed
  // otherwise. A request for the state the panel is in (or sliding to) does nothing.
  void Slide(bool close);
  // Stops a slide and stands closed, or half open when not `closed` and a flag is set.
  void ResetPosition(bool closed);
  // Ignored when the page is the current auto-open page; the first opening follows at once.
  void SetAutoOpenPage(int page, float delay);
  void SetButtonsUnfiltered(bool on);
  void SetButtonsBlinking(bool on);
  // The interface's reset: closed at once, stored and script half-open flags cleared,
  // auto-open off.
  void ResetForNewGame();

  // The half-open flag in force (stored or script) and the page.
  bool WriteState(BLArchive& archive);
  // A page other than 0 stands open for it; else half open when the flag was set, else closed.
  bool ReadState(BLArchive& archive);

  int GetState() const { return mState; }
  bool IsSlidingPanel() const { return mSliding; }
  bool IsOpenPending() const { return mPendingOpen; }
  int GetPage() const { return mPage; }
  int GetAutoOpenPage() const { return mAutoOpenPage; }
  float GetAutoOpenDelay() const { return mAutoOpenDelay; }
  float GetAutoOpenStart() const { return mAutoOpenStart; }
  void SetScriptHalfOpen(bool on) { mScriptHalfOpen = on; }
  bool IsScriptHalfOpen() const { return mScriptHalfOpen; }
  bool IsStoredHalfOpen() const { return mStoredHalfOpen; }
  // The panel's vertical position relative to its parent.
  float GetPanelY() const;
  UIGeneralButton* GetOpenButton() const { return mOpenButton; }
  UIGeneralButton* GetCloseButton() const { return mCloseButton; }
  UIGeneralButton* GetTabButton(int index) const { return mTabs[index]; }
  // The contents of page 1 to 5 ("page1" to "page5"), null for a page the layout lacks.
  UIElement* GetPageContents(int page) const;
  // The page whose contents are awake (0: none).
  int GetShownPage() const;

 private:
  void StartSlide(int state);
  void StartOpening();
  void StandAt(int state);
  void ShowButtonsFor(int state);
  void SetPanelY(float y);
  void MoveVehicleInfo(bool afterPanel);
  void ShowPageContents(int page);
  void ForgetElements();

  const char* mLayoutFile;
  UIGeneralButton* mOpenButton = nullptr;
  UIGeneralButton* mCloseButton = nullptr;
  UIGeneralButton* mTabs[kTabButtons] = {};
  UIElement* mPages[kTabButtons] = {};
  int mState = kClosed;
  bool mSliding = false;
  bool mStoredHalfOpen = false;
  bool mPendingOpen = false;
  bool mScriptHalfOpen = false;
  float mSlideTime = 0.0f;
  float mSlideStart = kStateY[kClosed];
  float mAutoOpenStart = 0.0f;
  float mAutoOpenDelay = 0.0f;
  int mPage = 0;
  int mAutoOpenPage = 0;
};
