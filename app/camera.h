// Camera objects: named view transforms, one of which is the active camera. While a camera is
// active, each change of its position or orientation goes at once to the engine's main camera.
#pragma once

#include "app/singleton.h"
#include "baselib/blstring.h"
#include "baselib/maptree.h"
#include "engine/math.h"

class Camera {
 public:
  // Named "Camera%i" with a process-wide number that starts at 0.
  Camera();
  explicit Camera(const char* name);
  Camera(const Camera&) = delete;
  Camera& operator=(const Camera&) = delete;
  // Leaves the camera manager: no longer registered, no longer active.
  virtual ~Camera();

  const BLString& GetName() const { return mName; }
  virtual bool IsActive() const { return mActive; }

  // Stores the position; when active, the engine camera gets (rotation, position).
  virtual void SetPosition(const eng::Vec3& position);
  void SetPosition(float x, float y, float z) { SetPosition(eng::Vec3{x, y, z}); }
  // Stores the Euler angles (degrees) and their rotation; when active, the engine camera takes
  // the rotation and keeps its position.
  virtual void SetOrientation(const eng::Vec3& degrees);
  void SetOrientation(float yaw, float pitch, float roll) {
    SetOrientation(eng::Vec3{yaw, pitch, roll});
  }
  virtual const eng::Vec3& GetPosition() const { return mPosition; }
  virtual const eng::Vec3& GetOrientation() const { return mOrientation; }
  virtual eng::Mat3 GetRotation() const { return mRotation; }

  void MoveBy(const eng::Vec3& offset) { SetPosition(mPosition + offset); }
  void MoveBy(float x, float y, float z) { MoveBy(eng::Vec3{x, y, z}); }
  void RotateBy(const eng::Vec3& degrees) { SetOrientation(mOrientation + degrees); }
  void RotateBy(float yaw, float pitch, float roll) { RotateBy(eng::Vec3{yaw, pitch, roll}); }

  // Sets the engine camera to (rotation, position), active or not.
  void ApplyToEngine() const;

 private:
  friend class CameraManager;
  BLString mName;
  bool mActive = false;
  eng::Vec3 mPosition;
  eng::Vec3 mOrientation;
  eng::Mat3 mRotation;
};

class CameraManager : public AppSingleton<CameraManager> {
 public:
  CameraManager() = default;
  // Deletes every registered camera.
  virtual ~CameraManager();
  CameraManager(const CameraManager&) = delete;
  CameraManager& operator=(const CameraManager&) = delete;

  // Registers a camera under its name; the manager then owns it. False when the name is taken
  // (names compare without case) or the camera is null.
  bool AddCamera(Camera* camera);
  Camera* FindCamera(const char* name) const;
  int GetCameraCount() const { return mCameras.GetCount(); }

  // Makes the camera the active one (null: none). The previously active camera stops following
  // the engine camera.
  void SetActive(Camera* camera);
  Camera* GetActive() const { return mActive; }

 private:
  friend class Camera;
  // A camera that goes away leaves the registry and stops being the active one.
  void Forget(Camera* camera);

  BLMapTree<BLString, Camera*> mCameras;
  Camera* mActive = nullptr;
};
