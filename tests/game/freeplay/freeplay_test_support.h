// Small stand-ins the freeplay tests share: a session host whose application clock the test sets,
// and an achievement pop-up host that writes down what it was asked to show.
#pragma once

#include <cstdint>
#include <vector>

#include "game/session/achievements.h"
#include "game/session/session_host.h"

namespace fptest {

class SteppedHost final : public SessionHost {
 public:
  double GetTimerSeconds() const override { return seconds; }
  double seconds = 100.0;
};

class RecordingPopup final : public AchievementPopupHost {
 public:
  void ShowAchievement(int32_t index) override { shown.push_back(index); }
  std::vector<int32_t> shown;
};

}  // namespace fptest
