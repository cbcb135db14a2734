// CTrvDownloadScreen: the full-screen page with a message and a progress bar shown while a
// blocking download runs on the main thread. Since the download holds the frame loop, each
// change of the progress by a hundredth or more (and the final 1) draws one frame itself. The
// interface's start-up makes the one instance. Main thread only.
#pragma once

#include "baselib/blstring.h"
#include "gui/frontend/menu_screen.h"

class UIStaticBitmap;
class UIStaticText;

class CTrvDownloadScreen final : public CTrvMenuScreen {
 public:
  static constexpr const char* kLayoutFile = "base:gui/loading/download.xml";
  // The smallest change of the progress that is drawn.
  static constexpr float kProgressStep = 0.01f;
  using FrameRunner = void (*)();

  CTrvDownloadScreen();

  // The running program's screen (null while the interface has none of this class).
  static CTrvDownloadScreen* Get();
  // What draws one frame while the download blocks (null: the application's
  // UpdateAndRenderOnce).
  static void SetFrameRunner(FrameRunner runner);

  // Opens (or wakes) the page with progress 0, the cursor hidden.
  void ShowDialog() override;
  // Closes the page; the cursor shows again.
  void Close() override;

  void SetMessage(const BLWString& text);
  // Progress from 0 to 1. Nothing before the layout is loaded or while the page is not shown,
  // nor for a change below kProgressStep (1 is always shown); unless `noFrame`, one frame is
  // drawn.
  void SetProgress(float fraction, bool noFrame = false);

  float GetLastProgress() const { return mLastProgress; }
  float GetFullBarWidth() const { return mFullBarWidth; }
  bool IsActive() const { return mActive; }
  UIStaticText* GetBriefing() const { return mBriefing; }
  UIStaticBitmap* GetProgressBar() const { return mProgressBar; }

 protected:
  bool Bind(CTrvMenuBinder& bind) override;
  void Unbind() override;
  bool UsesBackground() const override { return false; }

 private:
  UIStaticText* mBriefing = nullptr;
  UIStaticBitmap* mProgressBar = nullptr;
  float mFullBarWidth = 0.0f;
  float mLastProgress = -1.0f;
  UIStaticBitmap* mBackground = nullptr;
  bool mActive = false;
};
