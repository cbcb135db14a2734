/*
 * Keeps a view point as position, angles and a matrix derived from the angles, and pushes it to
 * one shared engine camera while the scene camera is active. Moves, turns, look-at changes and
 * savegame reads all end in the position and orientation setters, which do that pushing. Cameras
 * are created into a program-wide registry that owns them and finds them by name.
 */
#include "game/scene/camera_registry.h"

#include <cmath>
#include <vector>

#include "baselib/archive.h"
#include "baselib/maptree.h"
#include "engine/camera.h"
#include "game/scene/scene_cvars.h"

namespace {

// Shared by all scene cameras and not owned here; while it is null, changes are only stored.
eng::Camera* gEngineCamera = nullptr;

struct Registry {
  BLMapTree<BLString, ESceneCamera*> named;
  // Each camera has its own heap allocation, so pointers handed out stay valid when this vector
  // grows.
  std::vector<std::unique_ptr<ESceneCamera>> owned;
};

Registry& GetRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

ESceneCamera::ESceneCamera(const char* name)
    : mName(name),
      mMinHeight(static_cast<float>(zq_mincamz.GetInt())),
      mMaxHeight(static_cast<float>(zq_maxcamz.GetInt())),
      mMinPitch(zq_mincampitch.GetFloat()),
      mMaxPitch(zq_maxcampitch.GetFloat()) {}

void ESceneCamera::SetActive(bool active) {
  mActive = active;
  // Switching off sends nothing, so the engine camera keeps the last view it was given.
  if (mActive && gEngineCamera != nullptr) gEngineCamera->Set(mRotation, mPosition);
}

void ESceneCamera::SetPosition(const eng::Vec3& position) {
  mPosition = position;
  if (mActive && gEngineCamera != nullptr) gEngineCamera->Set(mRotation, mPosition);
}

void ESceneCamera::SetOrientation(float yaw, float pitch, float roll) {
  mOrientation = eng::Vec3{yaw, pitch, roll};
  mRotation = eng::EulerToMatrix(mOrientation);
  if (mActive && gEngineCamera != nullptr) gEngineCamera->SetRotation(mRotation);
}

void ESceneCamera::MoveLocal(float x, float y, float z) {
  // The stored yaw is in degrees, hence the conversion.
  const eng::Mat3 yaw = eng::RotationZ(mOrientation.x * eng::kDegToRad);
  SetPosition(mPosition + yaw * eng::Vec3{x, y, z});
}

void ESceneCamera::Rotate(float yaw, float pitch, float roll) {
  // Sums are not wrapped: yaw 350 turned by 20 is stored as 370.
  SetOrientation(mOrientation.x + yaw, mOrientation.y + pitch, mOrientation.z + roll);
}

void ESceneCamera::SetRotationMatrix(const eng::Mat3& rotation) {
  const eng::Vec3 angles = eng::MatrixToEuler(rotation);
  SetOrientation(angles.x, angles.y, angles.z);
}

eng::Vec4 ESceneCamera::GetLookAtPoint() const {
  const eng::Vec3 point = mPosition + mRotation.Column(0) * mLookAtDistance;
  return {point.x, point.y, point.z, 1.0f};
}

void ESceneCamera::SetLookAtPoint(const eng::Vec3& point) {
  // Inverse of GetLookAtPoint: with distance 2500 and forward axis (1, 0, 0), the point (3000, 0,
  // 0) puts the camera at (500, 0, 0).
  SetPosition(point - mRotation.Column(0) * mLookAtDistance);
}

bool ESceneCamera::ConsumeChanged() {
  // The mark starts raised, so the first call answers true.
  const bool changed = mChanged;
  mChanged = false;
  return changed;
}

bool ESceneCamera::SerializeTo(BLArchive& archive) {
  archive.WriteString(mName);
  archive.WriteBool(mActive);
  archive.WriteFloat(0.0f);
  archive.WriteVec3(mPosition);
  archive.WriteVec3(mOrientation);
  archive.WriteFloat(mLookAtDistance);
  archive.WriteFloat(mMinHeight);
  archive.WriteFloat(mMaxHeight);
  archive.WriteFloat(mMinPitch);
  archive.WriteFloat(mMaxPitch);
  return !archive.HasFailed();
}

bool ESceneCamera::SerializeFrom(BLArchive& archive) {
  BLString name;
  bool active = false;
  float unused = 0.0f;
  eng::Vec3 position;
  eng::Vec3 orientation;
  float values[5] = {};
  archive.ReadString(name);
  archive.ReadBool(active);
  archive.ReadFloat(unused);
  archive.ReadVec3(position);
  archive.ReadVec3(orientation);
  // Same order as written: look-at distance, minimum and maximum height, minimum and maximum
  // pitch.
  for (float& value : values) archive.ReadFloat(value);
  if (archive.HasFailed()) return false;
  bool finite = Finite(position) && Finite(orientation);
  for (const float value : values) finite = finite && std::isfinite(value);
  if (!finite) {
    archive.SetFailed();
    return false;
  }
  mName = name;
  // Set before the setters below run, since they push to the engine camera only if the flag just
  // read is true.
  mActive = active;
  mLookAtDistance = values[0];
  mMinHeight = values[1];
  mMaxHeight = values[2];
  mMinPitch = values[3];
  mMaxPitch = values[4];
  SetPosition(position);
  SetOrientation(orientation);
  return true;
}

// Pushes nothing itself; the new engine camera gets a view at the next change or activation.
void ESceneCamera::SetEngineCamera(eng::Camera* camera) { gEngineCamera = camera; }

ESceneCamera* CameraRegistry::CreateCamera(const char* name) {
  Registry& registry = GetRegistry();
  registry.owned.push_back(std::make_unique<ESceneCamera>(name));
  ESceneCamera* camera = registry.owned.back().get();
  const BLString key(name);
  // The first camera keeps a name; a later one of that name is reachable only through the returned
  // pointer.
  if (registry.named.Find(key) == nullptr) registry.named.Insert(key, camera);
  return camera;
}

ESceneCamera* CameraRegistry::FindCamera(const char* name) {
  ESceneCamera** found = GetRegistry().named.FindValue(BLString(name));
  return found != nullptr ? *found : nullptr;
}
