/*
 * Holds one global observer pointer that is never null, so callers need no check.
 */
#include "game/missions/mission_observer.h"

namespace {

MissionObserver gDeafMissionObserver;
MissionObserver* gMissionObserver = &gDeafMissionObserver;

}  // namespace

void SetMissionObserver(MissionObserver* observer) {
  // The pointer is not owned: replace it before destroying the observer.
  gMissionObserver = observer != nullptr ? observer : &gDeafMissionObserver;
}

MissionObserver& GetMissionObserver() { return *gMissionObserver; }
