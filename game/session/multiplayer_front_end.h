// What the multiplayer session control asks of the screens above the game session: the menu
// notice, the multiplayer alarm window, the vehicle ordering window, the freeplay controller's
// forced result and the download screen, behind one interface with a do-nothing default that
// the front end replaces with its own. Main thread only.
#pragma once

#include "baselib/blstring.h"

class MultiplayerFrontEnd {
 public:
  virtual ~MultiplayerFrontEnd() = default;
  // The menu notice (a text identifier, shown with the value).
  virtual bool IsMenuNoticeShown() const { return false; }
  // The menu notice holds an answer, and it was OK.
  virtual bool IsMenuNoticeAccepted() const { return false; }
  virtual void ShowMenuNotice(const char* textId, int value) {
    (void)textId;
    (void)value;
  }
  // The multiplayer alarm window that shows whose turn it is to order vehicles.
  virtual bool IsAlarmWindowShown() const { return false; }
  virtual void CloseAlarmWindow() {}
  // The player whose turn it is changed.
  virtual void OnActivePlayerChanged() {}
  // The vehicle ordering window is open.
  virtual bool IsOrderWindowOpen() const { return false; }
  // A client follows its host's pause: the game pauses and the pause window shows, or the game
  // resumes and the window hides. The default pauses and resumes the session without a window.
  virtual void PauseWithPauseWindow();
  virtual void ResumeAndHidePauseWindow();
  // The freeplay controller has decided the game (won or lost) while the match still runs.
  virtual bool HasForcedResult() const { return false; }
  // The version the version service offered ("" when none).
  virtual BLWString GetOfferedVersion() const { return BLWString(); }
  // The download screen with its text and progress (0 to 1).
  virtual void ShowDownloadScreen(const BLWString& text, float progress) {
    (void)text;
    (void)progress;
  }
};

// The installed front end (null restores the do-nothing default).
void SetMultiplayerFrontEnd(MultiplayerFrontEnd* frontEnd);
MultiplayerFrontEnd& GetMultiplayerFrontEnd();
