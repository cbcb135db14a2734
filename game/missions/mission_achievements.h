// What mission scripts ask of the player's achievements: whether one is achieved, unlocking it,
// and the in-game popup that announces it. The achievements and the HUD stand above the missions,
// so they install their own; the default knows of no achievement, unlocks nothing and shows
// nothing. Indices run from 0 to 37. Main thread only.
#pragma once

#include <cstdint>

class MissionAchievements {
 public:
  static constexpr int32_t kCount = 38;

  virtual ~MissionAchievements() = default;
  virtual bool IsAchieved(int32_t index) const {
    (void)index;
    return false;
  }
  // Unlocks the achievement (an achieved one stays as it is).
  virtual void Unlock(int32_t index) { (void)index; }
  // Shows the achievement's popup, or queues it while another popup is shown.
  virtual void ShowPopup(int32_t index) { (void)index; }
  // Whether the popup shows an achievement now.
  virtual bool IsPopupShown() const { return false; }
};

// Installs the achievements (null puts the do-nothing default back).
void SetMissionAchievements(MissionAchievements* achievements);
MissionAchievements& GetMissionAchievements();

// Unlocks the achievement and shows its popup (the mission observer hears the popup).
void UnlockMissionAchievement(int32_t index);
