/*
 * Implements the named cameras and their registry. A camera keeps its own position, Euler angles
 * and the matrix made from them, and its setters pass changes on to the engine camera only while
 * its active flag is set. The manager sets that flag, owns the registered cameras and is told by
 * each camera's destructor to drop its pointers to it.
 */
#include "app/camera.h"

#include "app/engine_app.h"

namespace {

int gUnnamedCameras = 0;

eng::Camera* EngineCamera() { return gApp ? &gApp->GetMainCamera() : nullptr; }

}  // namespace

Camera::Camera() : mName(BLString::FromFormat("Camera%i", gUnnamedCameras++)) {}

Camera::Camera(const char* name) : mName(name) {}

Camera::~Camera() {
  if (CameraManager* manager = CameraManager::Get()) manager->Forget(this);
}

void Camera::SetPosition(const eng::Vec3& position) {
  mPosition = position;
  if (mActive) ApplyToEngine();
}

void Camera::SetOrientation(const eng::Vec3& degrees) {
  mOrientation = degrees;
  mRotation = eng::EulerToMatrix(degrees);
  if (mActive)
    if (eng::Camera* camera = EngineCamera()) camera->SetRotation(mRotation);
}

void Camera::ApplyToEngine() const {
  if (eng::Camera* camera = EngineCamera()) camera->Set(mRotation, mPosition);
}

CameraManager::~CameraManager() {
  mActive = nullptr;
  // Take each camera out before deleting it, so that its destructor finds nothing to forget.
  while (auto* node = mCameras.First()) {
    Camera* camera = node->mValue;
    mCameras.RemoveNode(node);
    delete camera;
  }
}

bool CameraManager::AddCamera(Camera* camera) {
  if (!camera || mCameras.Find(camera->GetName())) return false;
  mCameras.Insert(camera->GetName(), camera);
  return true;
}

Camera* CameraManager::FindCamera(const char* name) const {
  Camera* const* camera = mCameras.FindValue(BLString(name));
  return camera ? *camera : nullptr;
}

// Only the flags change hands here: the engine camera keeps its transform until a setter of the
// new camera or ApplyToEngine runs.
void CameraManager::SetActive(Camera* camera) {
  if (mActive && mActive != camera) mActive->mActive = false;
  mActive = camera;
  if (camera) camera->mActive = true;
}

void CameraManager::Forget(Camera* camera) {
  if (mActive == camera) mActive = nullptr;
  // Compares pointers, not names: a camera that AddCamera refused for a duplicate name must not
  // evict its namesake.
  for (auto* node = mCameras.First(); node != nullptr; node = mCameras.Next(node)) {
    if (node->mValue == camera) {
      mCameras.RemoveNode(node);
      break;
    }
  }
}
