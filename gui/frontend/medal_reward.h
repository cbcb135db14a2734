// CTrvMedalReward: the screen that celebrates a medal won in a campaign mission. The mission
// succeeded screen's Continue shows it when the result carries a medal. It shows the score, the
// map's three medal thresholds with the medals' names, the won medal's model turning in the
// preview "3DMedal", the supervisor's award line on the message ticker and the award video;
// Continue leads on to the campaign highscore dialogs. Each showing also checks the campaign's
// medal achievements.
//
// One instance, made by the HUD's start-up (the interface installs its maker), opened once and
// put to sleep, afterwards only woken and put to sleep. The medal's model is an engine entity
// of the class "BaseGameEntity_cl" that the screen owns, parked at (−100000, −100000, −100000)
// out of the world's sight, until the next showing replaces it. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "gui/frontend/result_screens.h"

class UIEntityPreview;
class BaseGameEntity_cl;

class CTrvMedalReward final : public CTrvResultScreen {
 public:
  static constexpr const char* kLayoutFile = "base:gui/MissionResult/MedalReward.xml";
  static constexpr const char* kScreenName = "CTrvMedalReward";
  static constexpr float kParkedAt = -100000.0f;

  CTrvMedalReward();
  ~CTrvMedalReward() override;
  // The screen the HUD made (null before its start-up and after its end).
  static CTrvMedalReward* Get();

  // Wakes and fills the screen for the result (over a current campaign mission: the score, the
  // thresholds, the medal's name, model and award line, the video; otherwise the texts of the
  // last showing stay), brings it to the front and checks the medal achievements.
  void ShowReward(const EMissionResult& result);
  // Sleeps: the video stops, the preview sleeps, the ticker goes back to the HUD.
  void Sleep() override;
  bool HandleEvent(const UIEvent& event) override;

  const EMissionResult& GetResult() const { return mResult; }
  UIEntityPreview* GetPreview() const { return mPreview; }
  const BaseGameEntity_cl* GetMedalEntity() const { return mMedal.get(); }
  UIElement* GetChild(const char* name) { return IsOpen() ? FindElement(name) : nullptr; }

 protected:
  bool Bind(CTrvMenuBinder& bind) override;
  void Unbind() override;
  // Never pending: it is shown by ShowReward only.
  void ShowNow() override {}

 private:
  void SetText(const char* name, const BLWString& text);
  void ShowMedal(const char* model);

  UIEntityPreview* mPreview = nullptr;
  std::unique_ptr<BaseGameEntity_cl> mMedal;
  EMissionResult mResult;
};
