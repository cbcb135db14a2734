#include "game/missions/mission_achievements.h"

namespace {

MissionAchievements gDefaultMissionAchievements;
MissionAchievements* gMissionAchievements = &gDefaultMissionAchievements;

}  // namespace

void SetMissionAchievements(MissionAchievements* achievements) {
  gMissionAchievements = achievements != nullptr ? achievements : &gDefaultMissionAchievements;
}

MissionAchievements& GetMissionAchievements() { return *gMissionAchievements; }
