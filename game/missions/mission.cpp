#include "game/missions/mission.h"

int32_t EMission::OnActionStart(const char* className, EActionInfo* info) {
  (void)className;
  (void)info;
  return 0;
}

int32_t EMission::OnActionEnd(const char* className, EActionInfo* info) {
  (void)className;
  (void)info;
  return 0;
}

int32_t EMission::OnActionAbort(const char* className, EActionInfo* info) {
  (void)className;
  (void)info;
  return 0;
}

void EMission::OnCameraMoveFinished() {}

void EMission::OnCameraUpdate(ESceneCamera* camera) { (void)camera; }

bool EMission::LooksAlongCameraPath() { return false; }
