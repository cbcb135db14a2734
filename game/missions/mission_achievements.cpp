/*
 * Sends achievement calls through one replaceable pointer that is never null, so callers need no
 * check.
 */
#include "game/missions/mission_achievements.h"

#include "game/missions/mission_observer.h"

namespace {

MissionAchievements gDefaultMissionAchievements;
MissionAchievements* gMissionAchievements = &gDefaultMissionAchievements;

}  // namespace

void SetMissionAchievements(MissionAchievements* achievements) {
  // The pointer is not owned: an installed object must be replaced here before it is destroyed.
  gMissionAchievements = achievements != nullptr ? achievements : &gDefaultMissionAchievements;
}

MissionAchievements& GetMissionAchievements() { return *gMissionAchievements; }

void UnlockMissionAchievement(int32_t index) {
  MissionAchievements& achievements = GetMissionAchievements();
  achievements.Unlock(index);
  achievements.ShowPopup(index);
  // The observer is told even while the default is installed and shows nothing.
  GetMissionObserver().OnAchievementPopup(index);
}
