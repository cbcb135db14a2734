#include "game/scene/scene_cvars.h"

#include "game/scene/camera_registry.h"
#include "game/scene/escene.h"

namespace {

// Copies a changed height limit into the live scene's camera.
bool OnCameraHeightChanged(BLCVar* var, int phase, const BLString& /*text*/) {
  if (phase != kBLCVarChanged) return true;
  EScene* scene = EScene::Get();
  if (scene == nullptr || scene->mCamera == nullptr) return true;
  const float value = static_cast<float>(var->GetInt());
  if (var == &zq_mincamz) scene->mCamera->SetMinHeight(value);
  if (var == &zq_maxcamz) scene->mCamera->SetMaxHeight(value);
  return true;
}

}  // namespace

BLCVar zq_mincamz("zq_mincamz", 1800, 0, &OnCameraHeightChanged);
BLCVar zq_maxcamz("zq_maxcamz", 3400, 0, &OnCameraHeightChanged);
BLCVar zq_mincampitch("zq_mincampitch", 47.0f);
BLCVar zq_maxcampitch("zq_maxcampitch", 55.0f);
