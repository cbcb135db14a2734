#include "game/scene/camera_registry.h"

#include <vector>

#include "baselib/maptree.h"
#include "engine/camera.h"

namespace {

eng::Camera* gEngineCamera = nullptr;

struct Registry {
  BLMapTree<BLString, ESceneCamera*> named;
  std::vector<std::unique_ptr<ESceneCamera>> owned;
};

Registry& GetRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

ESceneCamera::ESceneCamera(const char* name) : mName(name) {}

void ESceneCamera::SetActive(bool active) {
  mActive = active;
  if (mActive) Apply();
}

void ESceneCamera::SetPosition(const eng::Vec3& position) {
  mPosition = position;
  if (mActive) Apply();
}

void ESceneCamera::SetOrientation(const eng::Vec3& degrees) {
  mOrientation = degrees;
  mRotation = eng::EulerToMatrix(degrees);
  if (mActive) Apply();
}

void ESceneCamera::Apply() const {
  if (gEngineCamera != nullptr) gEngineCamera->Set(mRotation, mPosition);
}

void ESceneCamera::SetEngineCamera(eng::Camera* camera) { gEngineCamera = camera; }

ESceneCamera* CameraRegistry::CreateCamera(const char* name) {
  Registry& registry = GetRegistry();
  registry.owned.push_back(std::make_unique<ESceneCamera>(name));
  ESceneCamera* camera = registry.owned.back().get();
  const BLString key(name);
  if (registry.named.Find(key) == nullptr) registry.named.Insert(key, camera);
  return camera;
}

ESceneCamera* CameraRegistry::FindCamera(const char* name) {
  ESceneCamera** found = GetRegistry().named.FindValue(BLString(name));
  return found != nullptr ? *found : nullptr;
}
