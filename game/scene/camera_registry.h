// The scene camera and the registry of named cameras the scene makes it through.
//
// ESceneCamera holds a view point: position, Euler angles (yaw, pitch, roll in degrees) and the
// rotation built from them. While it is active, every change goes at once to the engine camera
// set with SetEngineCamera (the application's main camera). The map actors' camera completes
// it with its limits and stored form.
//
// CameraRegistry owns every camera it makes, whether its name could be entered or not, and
// deletes them when the program ends.
#pragma once

#include <memory>

#include "baselib/blstring.h"
#include "engine/math.h"

namespace eng {
class Camera;
}

class ESceneCamera {
 public:
  explicit ESceneCamera(const char* name);
  ESceneCamera(const ESceneCamera&) = delete;
  ESceneCamera& operator=(const ESceneCamera&) = delete;
  virtual ~ESceneCamera() = default;

  const BLString& GetName() const { return mName; }
  bool IsActive() const { return mActive; }
  // Becoming active puts the camera's view onto the engine camera.
  void SetActive(bool active);
  void SetPosition(const eng::Vec3& position);
  void SetOrientation(const eng::Vec3& degrees);
  const eng::Vec3& GetPosition() const { return mPosition; }
  const eng::Vec3& GetOrientation() const { return mOrientation; }
  const eng::Mat3& GetRotation() const { return mRotation; }

  // The engine camera an active scene camera drives; null: none.
  static void SetEngineCamera(eng::Camera* camera);

 private:
  void Apply() const;

  BLString mName;
  bool mActive = false;
  eng::Vec3 mPosition;
  eng::Vec3 mOrientation;
  eng::Mat3 mRotation;
};

class CameraRegistry {
 public:
  // Makes a camera and enters it under the name unless the name is taken (names compare
  // without case); either way the new camera is answered, and the registry owns it.
  static ESceneCamera* CreateCamera(const char* name);
  // The camera entered under the name, or null.
  static ESceneCamera* FindCamera(const char* name);
};
