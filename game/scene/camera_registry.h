// The scene camera and the registry of named cameras the scene makes it through.
//
// ESceneCamera holds the map's view point: position, Euler angles (yaw, pitch, roll in degrees)
// and the rotation built from them, the distance at which the view's look-at point lies, and the
// height and pitch limits the game camera controller reads. While it is active, every change of
// position or orientation goes at once to the engine camera set with SetEngineCamera (the
// application's main camera). Everything that needs the viewer's position (hose strips, debug
// curves) asks it. It is saved with the savegame.
//
// The limits start from the console variables of game/scene/scene_cvars.h: the two heights
// follow a change of zq_mincamz / zq_maxcamz into the live scene's camera, the pitches are read
// only when a camera is made.
//
// CameraRegistry owns every camera it makes, whether its name could be entered or not, and
// deletes them when the program ends.
#pragma once

#include <memory>

#include "baselib/blstring.h"
#include "engine/math.h"

class BLArchive;

namespace eng {
class Camera;
}

class ESceneCamera {
 public:
  static constexpr float kLookAtDistance = 2500.0f;

  explicit ESceneCamera(const char* name);
  ESceneCamera(const ESceneCamera&) = delete;
  ESceneCamera& operator=(const ESceneCamera&) = delete;
  virtual ~ESceneCamera() = default;

  const BLString& GetName() const { return mName; }
  virtual bool IsActive() const { return mActive; }
  // Becoming active puts the camera's view onto the engine camera.
  void SetActive(bool active);

  // Stores the position; an active camera moves the engine camera with its rotation.
  virtual void SetPosition(const eng::Vec3& position);
  void SetPosition(float x, float y, float z) { SetPosition(eng::Vec3{x, y, z}); }
  // Stores the angles (yaw, pitch, roll) and rebuilds the rotation; an active camera turns the
  // engine camera, which keeps its position.
  void SetOrientation(const eng::Vec3& degrees) { SetOrientation(degrees.x, degrees.y, degrees.z); }
  virtual void SetOrientation(float yaw, float pitch, float roll);
  const eng::Vec3& GetPositionRef() const { return mPosition; }
  const eng::Vec3& GetOrientation() const { return mOrientation; }
  const eng::Mat3& GetRotationMatrix() const { return mRotation; }
  const eng::Mat3& GetRotation() const { return mRotation; }
  // Moves by the offset turned about the vertical axis by the camera's yaw (pitch and roll play
  // no part, so the height changes only through the offset's z).
  void MoveLocal(const eng::Vec3& offset) { MoveLocal(offset.x, offset.y, offset.z); }
  virtual void MoveLocal(float x, float y, float z);
  // Adds the increments to the angles.
  void Rotate(const eng::Vec3& degrees) { Rotate(degrees.x, degrees.y, degrees.z); }
  virtual void Rotate(float yaw, float pitch, float roll);
  // Takes the angles of the rotation (the engine's conversion) and applies them.
  virtual void SetRotationMatrix(const eng::Mat3& rotation);

  // The savegame record: name, active flag, a float 0, position, orientation, look-at distance
  // and the four limits. Reading refuses a record with a float that is not finite (the archive
  // fails, nothing changes); afterwards position and orientation are applied as by their
  // setters, so an active camera moves the engine camera.
  virtual bool SerializeTo(BLArchive& archive);
  virtual bool SerializeFrom(BLArchive& archive);

  // The position (w = 1); both give the same.
  eng::Vec4 GetPosition() const { return {mPosition.x, mPosition.y, mPosition.z, 1.0f}; }
  eng::Vec4 GetOrigin() const { return GetPosition(); }
  // The point the camera looks at: the look-at distance along the forward axis (the rotation's
  // first column), w = 1.
  eng::Vec4 GetLookAtPoint() const;
  // Moves the camera, without turning it, so that it looks at the point from its distance.
  void SetLookAtPoint(const eng::Vec3& point);
  // Whether anything asked since the last call; clears the mark.
  bool ConsumeChanged();
  // Raises the mark (EScene::MarkCameraChanged).
  void MarkChanged() { mChanged = true; }

  float GetLookAtDistance() const { return mLookAtDistance; }
  void SetLookAtDistance(float distance) { mLookAtDistance = distance; }
  float GetMinHeight() const { return mMinHeight; }
  float GetMaxHeight() const { return mMaxHeight; }
  float GetMinPitch() const { return mMinPitch; }
  float GetMaxPitch() const { return mMaxPitch; }
  void SetMinHeight(float height) { mMinHeight = height; }
  void SetMaxHeight(float height) { mMaxHeight = height; }
  void SetMinPitch(float pitch) { mMinPitch = pitch; }
  void SetMaxPitch(float pitch) { mMaxPitch = pitch; }

  // The engine camera an active scene camera drives; null: none.
  static void SetEngineCamera(eng::Camera* camera);

 private:
  BLString mName;
  bool mActive = false;
  eng::Vec3 mPosition;
  eng::Vec3 mOrientation;
  eng::Mat3 mRotation;
  float mLookAtDistance = kLookAtDistance;
  float mMinHeight = 0.0f;
  float mMaxHeight = 0.0f;
  float mMinPitch = 0.0f;
  float mMaxPitch = 0.0f;
  bool mChanged = true;
};

class CameraRegistry {
 public:
  // Makes a camera and enters it under the name unless the name is taken (names compare
  // without case); either way the new camera is answered, and the registry owns it.
  static ESceneCamera* CreateCamera(const char* name);
  // The camera entered under the name, or null.
  static ESceneCamera* FindCamera(const char* name);
};
