// The two screens a campaign mission ends with. CTrvMissionFailed shows the failure's reason,
// the supervisor's failure message and offers repeat and the main menu. CTrvMissionSucceeded
// evaluates the won mission (the three rating bars with their icons, the play time, the
// efficiency), stores the result in the campaign progress, plays the supervisor's debriefing
// and offers Continue: on to the medal reward screen when a medal was won, otherwise to one of
// the campaign highscore dialogs.
//
// Both are one instance each for the whole run, opened once when the front end starts (their
// layouts load then) and afterwards only woken and put to sleep. The game asks one of them to
// show when its mission is won or lost (RequestShow); the screen shows once the HUD's top panel
// has finished sliding, pauses the game behind it and takes the HUD's message ticker over for
// the supervisor's lines until it sleeps again. The running program's side is
// CTrvResultNeighbours. Main thread only.
#pragma once

#include <cstdint>

#include "baselib/blstring.h"
#include "gui/frontend/menu_screen.h"
#include "gui/frontend/mission_result.h"

class UIStaticBitmap;
class UIStaticText;
class UIStaticVideo;

// The supervisor's message N on the screen's video: "lang:Supervisor/N.ogv"; when that does not
// play, the voice "lang:Audio/FX/voices/Supervisor/N.wav" on this machine (volume category 4)
// over one of the general videos "base:video/international_01.ogv" to "_03.ogv" for the voice's
// length. A video element that is awake already is left alone.
void TrvPlaySupervisorOnVideo(UIStaticVideo* video, const BLWString& name);
// A message name that stands for no message.
bool TrvIsNoMessage(const BLWString& name);

// What the result screens share: the layout opened once and put to sleep, the pending show,
// the ticker taken over while awake, the supervisor's video.
class CTrvResultScreen : public CTrvMenuScreen {
 public:
  using CTrvMenuScreen::CTrvMenuScreen;

  // Opens the screen (its layout loads) and puts it to sleep; the start-up's call.
  void Prepare();
  // The base window's update, then the pending showing once the top panel rests.
  void Update() override;
  bool IsPending() const { return mPending; }
  bool IsUp() const { return IsOpen() && !IsSleeping(); }
  UIStaticVideo* GetVideo() const { return mVideo; }

 protected:
  bool UsesBackground() const override { return false; }
  // The pending branch of the update.
  virtual void ShowNow() = 0;
  void SetPending(bool pending) { mPending = pending; }
  bool IsPreparing() const { return mPreparing; }
  void TakeOverTicker();
  void GiveBackTicker();
  void StopVideo();
  UIStaticVideo* mVideo = nullptr;

 private:
  bool mPending = false;
  bool mPreparing = false;
  bool mHasTicker = false;
};

class CTrvMissionFailed final : public CTrvResultScreen {
 public:
  static constexpr const char* kLayoutFile = "base:gui/MissionResult/MissionFailed.xml";
  static constexpr const char* kScreenName = "CTrvMissionFailed";

  CTrvMissionFailed() : CTrvResultScreen(kScreenName, kLayoutFile) {}
  static CTrvMissionFailed& Get();

  // The mission was lost: the top panel slides closed, the screen shows after it.
  void RequestShow();
  // Wakes; over a running mission with the ticker, the reason, the message and its playback.
  void WakeUp() override;
  // Sleeps, gives the ticker back and stops the video.
  void Sleep() override;
  bool HandleEvent(const UIEvent& event) override;

  UIStaticText* GetReason() const { return mReason; }
  UIElement* GetRepeatButton() const { return mRepeat; }
  UIElement* GetMainMenuButton() const { return mMainMenu; }

 protected:
  bool Bind(CTrvMenuBinder& bind) override;
  void Unbind() override;
  void ShowNow() override;

 private:
  UIStaticText* mReason = nullptr;
  UIElement* mRepeat = nullptr;
  UIElement* mMainMenu = nullptr;
};

class CTrvMissionSucceeded final : public CTrvResultScreen {
 public:
  static constexpr const char* kLayoutFile = "base:gui/MissionResult/MissionSucceeded.xml";
  static constexpr const char* kScreenName = "CTrvMissionSucceeded";
  // Ticks of play in a second.
  static constexpr int64_t kTicksPerSecond = 20;

  CTrvMissionSucceeded() : CTrvResultScreen(kScreenName, kLayoutFile) {}
  static CTrvMissionSucceeded& Get();

  // The mission was won: the screen shows once the top panel rests.
  void RequestShow();
  // Shows the evaluation of this result over the paused game: what the pending show does after
  // the mission's evaluation (the debriefing message, when not "UNKNOWN", on the ticker and the
  // video); the campaign progress is not touched.
  void ShowResult(const EMissionResult& result, int64_t playSeconds, const BLWString& message);
  void Sleep() override;
  bool HandleEvent(const UIEvent& event) override;

  const EMissionResult& GetResult() const { return mResult; }
  bool IsMedalNext() const { return mMedalNext; }
  float GetFullBarWidth() const { return mFullBarWidth; }
  UIElement* GetChild(const char* name);

 protected:
  bool Bind(CTrvMenuBinder& bind) override;
  void Unbind() override;
  void ShowNow() override;

 private:
  struct Bar {
    UIStaticBitmap* scale = nullptr;
    UIStaticBitmap* icon = nullptr;
  };
  void SetEvaluationBar(float rating, const Bar& bar);
  void Continue();

  Bar mTimeBar;
  Bar mPersonBar;
  Bar mPropertyBar;
  UIStaticText* mTime = nullptr;
  UIStaticText* mEfficiency = nullptr;
  float mFullBarWidth = 0.0f;
  EMissionResult mResult;
  bool mMedalNext = false;
};

// The continue of a won mission without a medal, and of the medal reward screen: the
// new-highscore dialog when the score enters the current campaign mission's table, else that
// table with no rank highlighted.
void TrvOpenCampaignHighscoreDialog(int32_t score);

// The medal reward screen's showing (the installed screen, see medal_reward.h).
void TrvShowMedalReward(const EMissionResult& result);
